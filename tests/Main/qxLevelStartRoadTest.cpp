// The whole program without a display on the demo data, from the road
// script into the first level: the time each section of the level took to
// parse shows over the opening view only for a developer (-debug or
// -devMode); and an input script's step after its level step waits its ticks
// of the level's game time, which a recorded run shows from the level's first
// frame on.
#include "Engine/drevCamera.h"
#include "Engine/drevState.h"
#include "Gui/qxGUIMain.h"
#include "Main/qxConsole.h"
#include "Main/qxGame.h"
#include "Main/qxMain.h"
#include "Main/qxMainState.h"
#include "Platform/platClock.h"
#include "Platform/platWindow.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdWinApp.h"
#include "mainTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The program on the demo data with the given command line and input
// script; `onFrame` is called after each frame drawn in a level.
int RunLevel(const char* commandLine, const std::string& scriptAfterTheRoad, const char* ticks, void (*onFrame)())
{
    gMainTestRealWindow = false;
    mainTestFolder folder;
    folder.Enter("levelstart");
    platSystem_SetHeadless(true);
    platWindow_Reset();
    EXPECT_TRUE(mainTest_WriteDemoWithoutIntro(folder.root));
    const mainTestRoadScript road(folder.root, scriptAfterTheRoad);
    setenv("VARKHOLLOW_TICKS", ticks, 1);
    platClock_SetSource(mainTest_Clock);
    qxGUIMain_Reset();
    qxGame_state.screenshotCounter = 0; // an earlier recorded run in this process counted on
    static void (*frameHook)();
    frameHook = onFrame;
    qxMainState_calls.gameDrawFrame = [] {
        qxMainState_defaultCalls.gameDrawFrame();
        frameHook();
    };

    const std::string title = "levelstart-" + std::to_string(getpid());
    const int exitCode = stdWinApp_Main(0, 0, commandLine, SW_SHOWNORMAL, title.c_str());

    qxMainState_calls = qxMainState_defaultCalls;
    stdDisplay_ReleaseAll();
    qxMain_devOptions = qxDevOptions {};
    qxMainState_state = qxMainStateRec {};
    mainTest_LeaveRun(&folder);
    return exitCode;
}

// ---- The parse times ----------------------------------------------------------------

int gFrames;
int gParseLineFrames;

void LookForParseLines()
{
    gFrames++;
    for (int i = 0; i < qxConsole_state.numLines; i++) {
        const std::u16string line = qxConsole_state.aLines[i].text;
        if (line.find(u"seconds to parse section") != std::u16string::npos) {
            gParseLineFrames++;
            return;
        }
    }
}

TEST(WholeProgramLevelStartTest, SectionParseTimesShowOverTheViewOnlyWithDebugOrDevMode)
{
    const struct {
        const char* commandLine;
        bool shown;
    } cases[] = {
        {"", false}, {"-debug none", false}, {"-debug con", true}, {"-debug log", true}, {"-devMode", true},
    };
    for (const auto& c : cases) {
        gFrames = gParseLineFrames = 0;
        EXPECT_EQ(RunLevel(c.commandLine, "", "20", LookForParseLines), 0) << "'" << c.commandLine << "'";
        ASSERT_GT(gFrames, 10) << c.commandLine << ": the level ran";
        if (c.shown) {
            EXPECT_GT(gParseLineFrames, 0) << c.commandLine;
        } else {
            EXPECT_EQ(gParseLineFrames, 0) << c.commandLine;
        }
    }
}

// ---- A wait in a level ----------------------------------------------------------------

struct LevelFrame {
    uint32_t gameTicks; // of the game's 20 ms steps
    int pictures;       // recorded so far
    bool lookingUp;
};
std::vector<LevelFrame> gLevelFrames;

void NoteTheFrame()
{
    const drevCameraRec* camera = drevCamera_pCurrent;
    gLevelFrames.push_back({drevClock.totalMs / 20, qxGame_state.screenshotCounter,
                            camera && camera->eyeMatrix.look.z > 0.02f});
}

TEST(WholeProgramLevelStartTest, AStepAfterTheLevelStepWaitsItsTicksOfGameTimeFromTheLevelsFirstRecordedFrame)
{
    for (int wait : {20, 300}) {
        gLevelFrames.clear();
        const std::string script = "3000 level 1\n" + std::to_string(wait) + " hold 75\n10 release 75\n";
        EXPECT_EQ(RunLevel("-record", script, "5", NoteTheFrame), 0) << wait;
        ASSERT_FALSE(gLevelFrames.empty()) << wait;
        const LevelFrame& first = gLevelFrames.front();
        EXPECT_EQ(first.pictures, 1) << wait << ": the level's first frame is the first picture";
        EXPECT_FALSE(first.lookingUp) << wait;
        size_t up = 0;
        while (up < gLevelFrames.size() && !gLevelFrames[up].lookingUp)
            up++;
        ASSERT_LT(up, gLevelFrames.size()) << wait << ": Page Up was held";
        // The level step plays on the tick after the first frame, at most one
        // frame of -record (83 ms, about four ticks) later; Page Up then
        // tilts the view on the next frame or the one after.
        const uint32_t waited = gLevelFrames[up].gameTicks - first.gameTicks;
        EXPECT_GE(waited, (uint32_t)wait) << wait;
        EXPECT_LE(waited, (uint32_t)wait + 16) << wait;
        EXPECT_EQ(gLevelFrames[up].pictures, (int)up + 1) << wait << ": every frame of the wait was recorded";
    }
}

} // namespace
