// The whole program without a display on the demo data: start-up, the intro,
// the title with its progress bar, the main menu's forced new player, Single
// player and New game, the loading screen and the demo story's first level,
// which loads and ticks until the run's tick bound closes the window. Input
// is pushed on the headless queue from each screen's idle tick.
#include "Engine/drevMain.h"
#include "General/stdCore.h"
#include "Gui/qxGUI.h"
#include "Gui/qxGUILoading.h"
#include "Gui/qxGUIMain.h"
#include "Gui/qxGUIPlayer.h"
#include "Gui/qxGUISingleplayer.h"
#include "World/drevWorld.h"
#include "Main/qxMainState.h"
#include "Platform/platClock.h"
#include "Platform/platDisplay.h"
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
#include <fstream>
#include <map>
#include <sstream>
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
const qxMainStateCalls& gSavedCalls = qxMainState_defaultCalls;
void RecordEnter(int state, int previous)
{
    gEntered.push_back(state);
    gSaved[state].enter(state, previous);
}


enum : int { kScA = 4, kScN = 17, kScReturn = 40 };

// The steps each screen's idle tick plays, one per tick, and what the
// screen showed when its first step ran.
std::map<stdMenuRec*, std::vector<void (*)()>> gSteps;
std::map<stdMenuRec*, size_t> gNext;
std::map<stdMenuRec*, int> gDrawnPixels;
std::vector<int> gTitleBars;

int CountDrawn()
{
    tVBuffer* front = &stdDisplay_frontBuffer;
    if (!stdDisplay_VBufferLock(front))
        return 0;
    int drawn = 0;
    for (int y = 0; y < front->format.height; y++)
        for (int x = 0; x < front->format.width; x++)
            drawn += front->pixels[(size_t)y * front->format.pitch + x] != 0;
    stdDisplay_VBufferUnlock(front);
    return drawn;
}

int CountShown();

void PlayStep(stdMenuRec* menu)
{
    size_t& next = gNext[menu];
    if (next == 0)
        gDrawnPixels[menu] = CountShown();
    if (next < gSteps[menu].size())
        gSteps[menu][next++]();
}

// What the person sees: the window's own pixels for the real window, the
// presented page without one. The number of pixels that are not black.
int CountShown()
{
    if (!gMainTestRealWindow)
        return CountDrawn();
    static std::vector<uint32_t> pixels(640 * 480);
    if (!platDisplay_ReadWindowPixels(pixels.data(), 640, 480))
        return 0;
    int shown = 0;
    for (uint32_t p : pixels)
        shown += (p & 0xFFFFFF) != 0;
    return shown;
}

void RecordProgress(float percent)
{
    qxGUILoading_OnProgress(percent);
    if (qxGUILoading_state.open == QXGUILOADING_TITLE)
        gTitleBars.push_back(qxGUILoading_titleMenu.elements[1].value);
}

struct RoadResult {
    int exitCode = -1;
    bool madePlayer = false;
    std::string settings;
};

// The program on the demo data with the main menu's steps given; the new
// player "Ann" is made on the forced form first.
RoadResult RunRoad(bool real, std::vector<void (*)()> mainMenuSteps)
{
    RoadResult out;
    gMainTestRealWindow = real;
    gEntered.clear();
    gTicksAtClose = 0;
    mainTestFolder folder;
    folder.Enter("road");
    platSystem_SetHeadless(!real);
    platWindow_Reset();
    EXPECT_TRUE(genCore_RunWriters("demo", folder.root));
    // A real window reads the clock less often per tick, so its intro takes
    // more ticks to play out.
    setenv("VARKHOLLOW_TICKS", real ? "4000" : "400", 1);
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
    gSteps = {
        {&qxGUIPlayer_newMenu, {[] { mainTest_Key(kScA, "A"); }, [] { mainTest_Key(kScN, "n"); },
                                [] { mainTest_Key(kScN, "n"); }, [] { mainTest_Key(kScReturn, nullptr); }}},
        {&qxGUIMain_menu, mainMenuSteps},
        {&qxGUISingleplayer_choiceMenu, {[] { mainTest_Key(kScReturn, nullptr); }}},
    };
    gNext.clear();
    gDrawnPixels.clear();
    gTitleBars.clear();
    for (auto& entry : gSteps)
        entry.first->idle = PlayStep;
    // The loading screens install their hook; this one watches it.
    qxMainState_calls.loadStaticWorld = [](const char* name) {
        drevWorld_SetLoadProgressHook(RecordProgress);
        return gSavedCalls.loadStaticWorld(name);
    };

    mainTestNoSoundDevice noSound(real);
    std::string title = "road-test-" + std::to_string(getpid());
    // A real window stays a window: Xvfb has no display modes to switch to.
    out.exitCode = stdWinApp_Main(0, 0, real ? "-windowGUI" : "", SW_SHOWNORMAL, title.c_str());

    // The intro opened the display; the later tests start with none open.
    stdDisplay_ReleaseAll();
    for (auto& entry : gSteps)
        entry.first->idle = nullptr;
    memcpy(qxMainStateTable, gSaved, sizeof gSaved);
    qxMainState_calls = qxMainState_defaultCalls;
    platClock_SetSource(nullptr);
    unsetenv("VARKHOLLOW_TICKS");
    out.madePlayer = std::filesystem::exists(folder.root + "/player/Ann/Ann.plr");
    std::ifstream settings(folder.root + "/settings.ini");
    std::stringstream settingsText;
    settingsText << settings.rdbuf();
    out.settings = settingsText.str();
    folder.Leave();
    std::error_code ignored;
    std::filesystem::remove_all(folder.root, ignored);
    return out;
}

void ClickSinglePlayer() { mainTest_Click(320, 220); }

void ExpectTheWholeRoad(const RoadResult& road)
{
    EXPECT_EQ(road.exitCode, 0);
    EXPECT_TRUE(road.madePlayer) << "the forced new-player form made the player";
    EXPECT_NE(road.settings.find("Ann"), std::string::npos) << "the current player is kept for the next run";
    for (auto& entry : gSteps) {
        EXPECT_EQ(gNext[entry.first], entry.second.size()) << "every screen ran its script";
        EXPECT_GT(gDrawnPixels[entry.first], 1000) << "the screen was drawn";
    }
    ASSERT_FALSE(gTitleBars.empty());
    EXPECT_EQ(gTitleBars.front(), 5);
    EXPECT_GT(qxGUILoading_levelMenu.elements[1].value, 0) << "the level screen's bar moved";
    EXPECT_EQ(gEntered, (std::vector<int>{QXSTATE_INTRO_VIDEO, QXSTATE_TITLE, QXSTATE_MAIN_MENU, QXSTATE_LEVEL}));
    EXPECT_STREQ(qxMainState_state.target, "demo1.qxl");
    EXPECT_GT(gTicksAtClose, 5u) << "the level's world advanced";
    EXPECT_TRUE(gBoxes.empty());
    EXPECT_EQ(gVideoEnded, 1) << "the intro played to its end";
    EXPECT_GT(gVideoTicks, 36) << "one tick per frame at least";
}

TEST(WholeProgramRoadTest, FromTheTitleThroughANewPlayerAndNewGameToTheFirstLevel)
{
    ExpectTheWholeRoad(RunRoad(false, {ClickSinglePlayer}));
}

TEST(WholeProgramRoadTest, ClosingTheWindowOnTheMainMenuEndsTheProgramAndKeepsThePlayer)
{
    const RoadResult road = RunRoad(false, {mainTest_CloseWindow});
    EXPECT_EQ(road.exitCode, 0);
    EXPECT_EQ(gEntered, (std::vector<int>{QXSTATE_INTRO_VIDEO, QXSTATE_TITLE, QXSTATE_MAIN_MENU}));
    EXPECT_NE(road.settings.find("playerShortName"), std::string::npos);
    EXPECT_NE(road.settings.find("Ann"), std::string::npos);
}

// The same road in a real window, with SDL events (run under xvfb-run).
TEST(WholeProgramRoadXvfbTest, FromTheTitleToTheFirstLevelInARealWindow)
{
    if (mainTest_NoDisplay())
        GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
    ExpectTheWholeRoad(RunRoad(true, {ClickSinglePlayer}));
}

TEST(WholeProgramRoadXvfbTest, ClosingTheRealWindowOnTheMainMenuExitsZero)
{
    if (mainTest_NoDisplay())
        GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
    const RoadResult road = RunRoad(true, {mainTest_CloseWindow});
    EXPECT_EQ(road.exitCode, 0);
    EXPECT_NE(road.settings.find("playerShortName"), std::string::npos);
}

} // namespace

