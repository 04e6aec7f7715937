// The whole program without a display on the demo data: the demo level's
// script prints its text on a message line and lights the player's blade.
#include "Gameplay/drevPlayer.h"
#include "Gui/qxGUIMain.h"
#include "Main/qxConsole.h"
#include "Main/qxMain.h"
#include "Main/qxMainState.h"
#include "Platform/platClock.h"
#include "Platform/platWindow.h"
#include "Win95/stdWinApp.h"
#include "World/drevThing.h"
#include "mainTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

uint32_t gFakeMs;
uint32_t FakeClock() { return gFakeMs += 20; }

std::string gSeenLine;
int32_t gSeenHook;

// The game's own tick, then a look at what the level's script did.
void WatchingTick()
{
    qxMainState_Tick();
    for (int i = 0; i < qxConsole_state.numLines; i++) {
        std::string text;
        for (const char16_t* p = qxConsole_state.aLines[i].text; *p; p++)
            text += (char)*p;
        if (text.find("blade hums") != std::string::npos)
            gSeenLine = text;
    }
    if (drevPlayer_pLocalThing)
        gSeenHook |= drevPlayer_pLocalThing->hookWord;
}

TEST(WholeProgramCogDemoTest, TheDemoLevelScriptShowsItsTextAndLightsTheBlade)
{
    mainTestFolder folder;
    folder.Enter("cogdemo");
    platSystem_SetHeadless(true);
    platWindow_Reset();
    ASSERT_TRUE(genCore_RunWriters("demo", folder.root));
    const mainTestRoadScript road(folder.root);
    setenv("VARKHOLLOW_TICKS", "60", 1);
    platClock_SetSource(FakeClock);
    qxGUIMain_Reset();
    gSeenLine.clear();
    gSeenHook = 0;
    const stdWinAppGameCalls calls = {qxMain_Startup, WatchingTick, qxMain_Shutdown};
    stdWinApp_SetGameCalls(&calls);

    std::string title = "cogdemo-test-" + std::to_string(getpid());
    EXPECT_EQ(stdWinApp_Main(0, 0, "-record", SW_SHOWNORMAL, title.c_str()), 0);

    stdWinApp_SetGameCalls(nullptr);
    platClock_SetSource(nullptr);
    unsetenv("VARKHOLLOW_TICKS");
    qxMain_devOptions = qxDevOptions{};
    qxMainState_state = qxMainStateRec{};
    folder.Leave();
    std::error_code ignored;
    std::filesystem::remove_all(folder.root, ignored);

    EXPECT_EQ(gSeenLine, "A blade hums awake.");
    EXPECT_EQ(gSeenHook & 0x1, 0x1) << "the blade is lit";
}

} // namespace
