// A whole-program run without a display that takes a first run's road (a new
// player, Single player, New game) into the demo episode and then hands
// every drawn frame of a running level to the test: the test plays the level
// from there by pressing keys and placing things, and ends the run by closing
// the window. Keys reach the game's input as the input script's do.
#pragma once
#include "Gameplay/drevControl.h"
#include "Gameplay/drevPlayer.h"
#include "Gui/qxGUIMain.h"
#include "Main/qxMain.h"
#include "Engine/drevCollide.h"
#include "Engine/drevState.h"
#include "Main/qxMainState.h"
#include "Platform/platClock.h"
#include "Platform/platInput.h"
#include "Platform/platWindow.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdWinApp.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "mainTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <fstream>
#include <string>

inline int gLevelRunFrame; // frames drawn in this run's levels so far
inline void (*gLevelRunOnFrame)(int frame);

inline void mainTest_LevelRunFrame()
{
    qxMainState_defaultCalls.gameDrawFrame();
    if (qxMainState_GetState() != QXSTATE_LEVEL || !drevPlayer_pLocalThing)
        return;
    if (gLevelRunOnFrame)
        gLevelRunOnFrame(++gLevelRunFrame);
}

// A key of the game (by SDL scan code) goes down or up now.
inline void mainTest_GameKey(int sdlScancode, bool down)
{
    platInput_FakeKey(platWindow_ScanFromSdlScancode(sdlScancode), down, platClock_GetTicks());
}

// The first thing of the current world made from the template, or null.
inline drevThingRec* mainTest_ThingOfTemplate(const char* name)
{
    drevWorldRec* world = drevMain_pCurrentWorld;
    for (int i = 0; world && i <= world->lastThing; i++) {
        drevThingRec* t = &world->aThings[i];
        if (t->type && t->templateThing && strcmp(t->templateThing->name, name) == 0)
            return t;
    }
    return nullptr;
}

// Whether the level running is the episode's level file ("demo2.qxl").
inline bool mainTest_InLevel(const char* fileName)
{
    return drevMain_pCurrentWorld && strcasecmp(drevMain_pCurrentWorld->fileName, fileName) == 0;
}

// Runs the program on the demo data from the road into the episode's first
// level, calling onFrame for every frame drawn in a level (a test goes on to
// the second with qxMainState_GotoLevelNumber); the exit code. A run that
// never ends by itself stops at the bound of level ticks.
// Puts the player at `to`, found by a trace from `from` (a thing whose
// sector reaches it), looking north.
inline void mainTest_PlaceFacingNorth(drevThingRec* player, const drevThingRec* from, rendVector3 to)
{
    drevSectorRec* sector = drevCollide_TraceSector(from->sector, &from->position, &to, 0.0f);
    ASSERT_NE(sector, nullptr);
    player->position = to;
    drevThing_EnterSector(player, sector, 1);
    player->orient.look = {0.0f, 1.0f, 0.0f};
    player->orient.right = {1.0f, 0.0f, 0.0f};
    player->orient.up = {0.0f, 0.0f, 1.0f};
}

inline int mainTest_RunLevels(const char* tag, void (*onFrame)(int frame), int tickBound = 6000)
{
    gMainTestRealWindow = false;
    // A whole-program run earlier in this process leaves the control module
    // started with its handlers; a second start-up would add them again.
    drevControl_Shutdown();
    mainTestFolder folder;
    folder.Enter(tag);
    platSystem_SetHeadless(true);
    platWindow_Reset();
    if (!mainTest_WriteDemoWithoutIntro(folder.root)) {
        folder.Leave();
        return -1;
    }
    std::ofstream(folder.root + "/road.txt") << "5 key A\n2 key n\n2 key n\n2 key Return\n30 click 320 220\n"
                                                "30 key Return\n3000 level 1\n";
    setenv("VARKHOLLOW_INPUT", (folder.root + "/road.txt").c_str(), 1);
    setenv("VARKHOLLOW_TICKS", std::to_string(tickBound).c_str(), 1);
    platClock_SetSource(mainTest_Clock);
    qxGUIMain_Reset();
    gLevelRunFrame = 0;
    gLevelRunOnFrame = onFrame;
    qxMainState_calls.gameDrawFrame = mainTest_LevelRunFrame;

    const std::string title = std::string(tag) + "-" + std::to_string(getpid());
    const int exitCode = stdWinApp_Main(0, 0, "", SW_SHOWNORMAL, title.c_str());

    qxMainState_calls = qxMainState_defaultCalls;
    gLevelRunOnFrame = nullptr;
    mainTest_ForgetRun();
    folder.Leave();
    std::error_code ignored;
    std::filesystem::remove_all(folder.root, ignored);
    return exitCode;
}
