// The whole program without a display on the demo data: start-up, the intro,
// the title, the main menu's new game and the demo story's first level,
// which loads and ticks until the run's tick bound closes the window.
#include "Engine/drevMain.h"
#include "General/stdCore.h"
#include "Gui/qxGUIMain.h"
#include "Main/qxMainState.h"
#include "Platform/platClock.h"
#include "Platform/platWindow.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdWinApp.h"
#include "Win95/stdWinUtil.h"
#include "mainTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

uint32_t gFakeMs;
uint32_t FakeClock() { return gFakeMs += 3; } // every reading moves the clock on
std::vector<int> gEntered;
uint32_t gTicksAtClose;
int gVideoTicks;
int gVideoEnded;
qxMainStateSlot gSaved[QXSTATE_COUNT];
void RecordEnter(int state, int previous)
{
    gEntered.push_back(state);
    gSaved[state].enter(state, previous);
}

TEST(MainStateRoadTest, StartupReachesTheDemoStorysFirstLevelWhichTicks)
{
    mainTestFolder folder;
    folder.Enter("road");
    platSystem_SetHeadless(true);
    platWindow_Reset();
    ASSERT_TRUE(genCore_RunWriters("demo", folder.root));
    setenv("VARKHOLLOW_TICKS", "400", 1);
    platClock_SetSource(FakeClock);
    memcpy(gSaved, qxMainStateTable, sizeof gSaved);
    for (int s = 1; s < QXSTATE_COUNT; s++)
        if (qxMainStateTable[s].enter)
            qxMainStateTable[s].enter = RecordEnter;
    qxMainState_calls.gameDrawFrame = [] {};
    gVideoTicks = gVideoEnded = 0;
    gEntered.clear();
    gTicksAtClose = 0;
    qxMainState_calls.cutsceneTick = [] {
        gVideoTicks++;
        const int ended = qxMainState_defaultCalls.cutsceneTick();
        gVideoEnded += ended;
        return ended;
    };
    qxMainState_calls.closeLevel = [] {
        gTicksAtClose = drevMain_frameCount;
        drevMain_CloseLevel();
    };
    qxGUIMain_Reset();

    std::string title = "road-test-" + std::to_string(getpid());
    EXPECT_EQ(stdWinApp_Main(0, 0, "", SW_SHOWNORMAL, title.c_str()), 0);

    // The intro opened the display; the later tests start with none open.
    stdDisplay_ReleaseAll();
    memcpy(qxMainStateTable, gSaved, sizeof gSaved);
    qxMainState_calls = qxMainState_defaultCalls;
    platClock_SetSource(nullptr);
    unsetenv("VARKHOLLOW_TICKS");
    folder.Leave();
    std::error_code ignored;
    std::filesystem::remove_all(folder.root, ignored);

    EXPECT_EQ(gEntered, (std::vector<int>{QXSTATE_INTRO_VIDEO, QXSTATE_TITLE, QXSTATE_MAIN_MENU, QXSTATE_LEVEL}));
    EXPECT_STREQ(qxMainState_state.target, "demo1.qxl");
    EXPECT_GT(gTicksAtClose, 5u) << "the level's world advanced";
    EXPECT_TRUE(gBoxes.empty());
    EXPECT_EQ(gVideoEnded, 1) << "the intro played to its end";
    EXPECT_GT(gVideoTicks, 36) << "one tick per frame at least";
}

} // namespace

namespace {

TEST(MainMenuStandInTest, TheFirstShowStartsTheStoryAndALaterShowClosesTheWindow)
{
    mainTestFolder folder;
    folder.Enter("menu");
    stdPlatformHooks hooks{};
    stdCore_InitDefaultHooks(&hooks);
    stdCore_Startup(&hooks);
    platSystem_SetHeadless(true);
    platWindow_Reset();
    stdWinUtil_SetWindow(0); // no main window: the close goes to the queue
    qxGUIMain_Reset();
    qxMainState_state = qxMainStateRec{};
    qxGUIMain_Show(); // no episode here: nothing starts and nothing closes
    platMsg msg;
    EXPECT_FALSE(platWindow_PeekMessage(&msg, true));
    EXPECT_EQ(qxMainState_state.pending, 0);
    qxGUIMain_Show();
    ASSERT_TRUE(platWindow_PeekMessage(&msg, true));
    EXPECT_EQ(msg.message, (uint32_t)WM_CLOSE);
    qxGUIEsc_Show();
    EXPECT_EQ(qxMainState_state.requested, QXSTATE_MAIN_MENU);
    qxMainState_state = qxMainStateRec{};
    stdCore_Shutdown();
    folder.Leave();
}

} // namespace
