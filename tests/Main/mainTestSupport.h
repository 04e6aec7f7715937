// What the game-layer tests share: a temporary working folder (the search
// path looks for "resource" and "episode" beside the program), a settings
// file of their own, and a record of the message boxes shown.
#pragma once
#include "Gui/stdMenu.h"
#include "Engine/drevCamera.h"
#include "Gameplay/drevOverlayMap.h"
#include "Gameplay/drevPlayer.h"
#include "Main/qxConsole.h"
#include "Main/qxGame.h"
#include "Main/qxMain.h"
#include "Main/qxMainState.h"
#include "Main/qxPlayer.h"
#include "Platform/platClock.h"
#include "Platform/platSettings.h"
#include "Platform/platSystem.h"
#include "Platform/platWindow.h"
#include "Render/rendCanvas.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdNet.h"
#include "World/drevThing.h"
#include "genCore.h"
#include "sdlTestEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

struct mainTestBox {
    std::string caption;
    std::string text;
    unsigned type;
};
inline std::vector<mainTestBox> gBoxes;

inline void mainTest_RecordBox(const char* caption, const char* text, unsigned type)
{
    gBoxes.push_back({caption, text, type});
}

// A box in a child that is about to exit: written to standard error so a
// death test can match it.
inline void mainTest_PrintBox(const char* caption, const char* text, unsigned type)
{
    fprintf(stderr, "BOX[%s|%s|%u]\n", caption, text, type);
    fflush(stderr);
}

// Runs the test in a fresh temporary folder with its own settings file and
// a box recorder; everything is put back afterwards.
struct mainTestFolder {
    std::string root;
    std::string oldCwd;
    void Enter(const char* tag)
    {
        char cwd[4096];
        oldCwd = getcwd(cwd, sizeof cwd) ? cwd : ".";
        root = genCore_TempDir(tag);
        ASSERT_FALSE(root.empty());
        ASSERT_EQ(chdir(root.c_str()), 0);
        platSettings_SetPath((root + "/settings.ini").c_str());
        platSystem_SetMessageBoxHook(mainTest_RecordBox);
        gBoxes.clear();
    }
    void Leave()
    {
        platSystem_SetMessageBoxHook(nullptr);
        platSystem_SetDesktopBitsPerPixel(0);
        if (!oldCwd.empty()) {
            EXPECT_EQ(chdir(oldCwd.c_str()), 0);
        }
    }
};

// After a whole-program run: the real clock and the default tick bound
// again, and the run's folder left and removed.
inline void mainTest_LeaveRun(mainTestFolder* folder)
{
    platClock_SetSource(nullptr);
    unsetenv("VARKHOLLOW_TICKS");
    folder->Leave();
    std::error_code ignored;
    std::filesystem::remove_all(folder->root, ignored);
}

// The demo data in the folder, without the intro video: the run goes
// straight on to the title.
inline bool mainTest_WriteDemoWithoutIntro(const std::string& root)
{
    if (!genCore_RunWriters("demo", root))
        return false;
    std::filesystem::remove(root + "/video/qxmintro.san");
    return true;
}

// A whole-program run with nobody at it plays the demo data's road script
// (a first run's new player, Single player, New game) to the first level,
// as the recorded runs outside the tests do, and then the steps given after
// the road; its tick bound then counts the ticks after the last step.
struct mainTestRoadScript {
    explicit mainTestRoadScript(const std::string& dataRoot, const std::string& afterTheRoad = "")
    {
        std::string path = dataRoot + "/road.txt";
        if (!afterTheRoad.empty()) {
            std::ifstream road(path);
            const std::string steps((std::istreambuf_iterator<char>(road)), std::istreambuf_iterator<char>());
            path = dataRoot + "/script.txt";
            std::ofstream(path) << steps << afterTheRoad;
        }
        setenv("VARKHOLLOW_INPUT", path.c_str(), 1);
    }
    ~mainTestRoadScript() { unsetenv("VARKHOLLOW_INPUT"); }
};

// Input for a whole-program run: on the headless queue, or, for a real
// window, into SDL's queue so that the SDL to window-message path runs.
// Positions are the game's screen coordinates.
inline bool gMainTestRealWindow;

inline void mainTest_Key(int scancode, const char* text)
{
    if (!gMainTestRealWindow) {
        platWindow_ScriptKey(scancode, true);
        if (text)
            platWindow_ScriptText(text);
        platWindow_ScriptKey(scancode, false);
        return;
    }
    sdlTest::Key((SDL_Scancode)scancode, text);
}

inline void mainTest_Click(int logicalX, int logicalY)
{
    int x = 0, y = 0;
    platWindow_ScriptLogicalToClient(logicalX, logicalY, &x, &y);
    if (!gMainTestRealWindow) {
        platWindow_ScriptMouseMove(x, y);
        platWindow_ScriptMouseButton(1, true);
        platWindow_ScriptMouseButton(1, false);
        return;
    }
    sdlTest::Click(x, y);
}

inline void mainTest_CloseWindow()
{
    if (!gMainTestRealWindow) {
        platWindow_ScriptClose();
        return;
    }
    sdlTest::PushClose();
}

// A real-window run needs a display; the headless setting overrides one.
inline bool mainTest_NoDisplay() { return !std::getenv("DISPLAY") || std::getenv("VARKHOLLOW_HEADLESS"); }

// A real-window run with the fake clock: a real sound device plays on the
// wall clock and the intro keeps to the sound it has played, so the run
// names a device that does not exist and the intro keeps to the fake clock.
struct mainTestNoSoundDevice {
    explicit mainTestNoSoundDevice(bool active) : active(active)
    {
        if (active)
            setenv("SDL_AUDIODRIVER", "no-sound-device", 1);
    }
    ~mainTestNoSoundDevice()
    {
        if (active)
            unsetenv("SDL_AUDIODRIVER");
    }
    bool active;
};

// A whole-program run's clock: every reading moves it on by 3 ms.
// A thing's blade has grown: lit, no longer growing, as long as its full length.
inline bool mainTest_BladeGrown(const drevThingRec* thing, const qxPlayerInfo* info)
{
    if (!thing || !info)
        return false;
    const uint32_t hook = (uint32_t)thing->hookWord;
    return (hook & QXHOOK_BLADE_ON) && !(hook & QXHOOK_EXTENDING) && info->fullBladeLength > 0.0f &&
           info->bladePolyline.length >= info->fullBladeLength;
}

inline uint32_t gMainTestMs;
inline uint32_t mainTest_Clock() { return gMainTestMs += 3; }

// A loop tick of a whole program that plays with another over the network
// waits for the other's next datagram about as long in real time as the
// tick took on its fake clock (2 to 50 ms); a datagram ends the wait at
// once. So while the other program is stalled (a busy machine, a level
// loading) the fake clock keeps to about real time, and the session's
// timeouts on it never take a slow peer for a silent one.
inline void mainTest_WaitForPeer(uint32_t fakeNowMs)
{
    static uint32_t lastMs;
    const uint32_t took = fakeNowMs - lastMs;
    lastMs = fakeNowMs;
    stdNet_Wait(took < 2 ? 2 : took > 50 ? 50 : (int)took);
}

// The top-level states a whole-program run enters, in order: while the
// recorder lives, each state's enter routine records its state first.
inline std::vector<int> gMainTestStates;
inline qxMainStateSlot gMainTestStateSlots[QXSTATE_COUNT];
inline void mainTest_EnterRecorded(int state, int previous)
{
    gMainTestStates.push_back(state);
    gMainTestStateSlots[state].enter(state, previous);
}
struct mainTestStateRecorder {
    mainTestStateRecorder()
    {
        memcpy(gMainTestStateSlots, qxMainStateTable, sizeof gMainTestStateSlots);
        for (int s = 1; s < QXSTATE_COUNT; s++)
            if (qxMainStateTable[s].enter)
                qxMainStateTable[s].enter = mainTest_EnterRecorded;
        gMainTestStates.clear();
    }
    ~mainTestStateRecorder() { memcpy(qxMainStateTable, gMainTestStateSlots, sizeof gMainTestStateSlots); }
};

// The input of a whole-program run: each screen's steps, played one a tick
// from the idle routine of the screen they are meant for.
inline std::map<stdMenuRec*, std::vector<void (*)()>> gMainTestPlan;
inline std::map<stdMenuRec*, size_t> gMainTestDone;
inline void mainTest_PlayStep(stdMenuRec* menu)
{
    size_t& next = gMainTestDone[menu];
    if (next < gMainTestPlan[menu].size())
        gMainTestPlan[menu][next++]();
}

// The pixels of the level's 3D view on the game's back page (8-bit), row by
// row; empty when there is no such view.
// What a whole-program run leaves behind in this process that the next run
// must not find: the display's buffers, the clock, the run's environment and
// the game's options and state.
inline void mainTest_ForgetRun()
{
    stdDisplay_ReleaseAll();
    platClock_SetSource(nullptr);
    unsetenv("VARKHOLLOW_TICKS");
    unsetenv("VARKHOLLOW_INPUT");
    qxMain_devOptions = qxDevOptions{};
    qxMainState_state = qxMainStateRec{};
}

inline std::vector<uint8_t> mainTest_ViewPixels()
{
    const rendCanvas* canvas = qxGame_state.canvas;
    tVBuffer* back = qxGame_state.backBuffer;
    const tVBuffer* b = canvas ? canvas->colorBuffer : nullptr;
    std::vector<uint8_t> out;
    const bool locked = back && stdDisplay_VBufferLock(back);
    if (b && b->pixels && b->format.colorFormat.bpp == 8) {
        // Called for every frame of a whole-program run: one allocation, not one per row.
        const int rows = canvas->clipY1 - canvas->clipY0 + 1, columns = canvas->clipX1 - canvas->clipX0 + 1;
        if (rows > 0 && columns > 0)
            out.reserve((size_t)rows * (size_t)columns);
        for (int y = canvas->clipY0; y <= canvas->clipY1; y++)
            out.insert(out.end(), b->pixels + (size_t)y * b->format.pitch + canvas->clipX0,
                       b->pixels + (size_t)y * b->format.pitch + canvas->clipX1 + 1);
    }
    if (locked)
        stdDisplay_VBufferUnlock(back);
    return out;
}

// Draws the HUD as the game does and counts the pixels of the view it
// changed: the HUD draws over the finished view, so they are the map's.
inline int mainTest_DrawHudCountingViewChanges()
{
    const std::vector<uint8_t> before = mainTest_ViewPixels();
    qxGame_defaultFrame.drawHud();
    const std::vector<uint8_t> after = mainTest_ViewPixels();
    int changed = 0;
    for (size_t i = 0; i < before.size() && i < after.size(); i++)
        changed += before[i] != after[i];
    return changed;
}

// What a player saw of looking and of the overlay map, frame by frame.
struct mainTestLookSeen {
    std::string pitches;     // the view's pitch while the player lived: Up, Down, Level, each change once
    int mapFrames = 0;
    int mostMapPixels = 0;   // the most pixels of the view the HUD changed while the map showed
    int mostOtherPixels = 0; // and while it did not
    bool mapShownAtTheEnd = false;
};

// Notes the live local player's view pitch when it changed to another of
// up, down or level.
inline void mainTest_NotePitch(mainTestLookSeen* seen)
{
    const drevCameraRec* camera = drevCamera_pCurrent;
    const drevThingRec* player = drevPlayer_pLocalThing;
    if (!camera || !player || (player->flags & DREVTHING_DEAD))
        return;
    const float z = camera->eyeMatrix.look.z;
    const char now = z > 0.5f ? 'U' : z < -0.5f ? 'D' : (z > -0.02f && z < 0.02f) ? 'L' : 0;
    if (now && (seen->pitches.empty() || seen->pitches.back() != now))
        seen->pitches.push_back(now);
}

// Draws the HUD as the game does and notes what it drew over the view.
inline void mainTest_DrawHudNotingTheMap(mainTestLookSeen* seen)
{
    const int changed = mainTest_DrawHudCountingViewChanges();
    const bool shown = drevOverlayMap_bVisible != 0;
    seen->mapFrames += shown;
    int& most = shown ? seen->mostMapPixels : seen->mostOtherPixels;
    most = std::max(most, changed);
    seen->mapShownAtTheEnd = shown;
}

// The message line that reads the text, or -1.
inline int mainTest_LineRow(const char16_t* text)
{
    for (int i = 0; i < qxConsole_state.numLines; i++)
        if (text && std::u16string(qxConsole_state.aLines[i].text) == text)
            return i;
    return -1;
}

// Whether one of the message lines over the view reads the text.
inline bool mainTest_LineShown(const char16_t* text) { return mainTest_LineRow(text) >= 0; }
