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
#include "Platform/platWindow.h"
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

void PlayStep(stdMenuRec* menu)
{
    size_t& next = gNext[menu];
    if (next == 0)
        gDrawnPixels[menu] = CountDrawn();
    if (next < gSteps[menu].size())
        gSteps[menu][next++]();
}

void Key(int scancode, const char* text)
{
    platWindow_ScriptKey(scancode, true);
    if (text)
        platWindow_ScriptText(text);
    platWindow_ScriptKey(scancode, false);
}

void RecordProgress(float percent)
{
    qxGUILoading_OnProgress(percent);
    if (qxGUILoading_state.open == QXGUILOADING_TITLE)
        gTitleBars.push_back(qxGUILoading_titleMenu.elements[1].value);
}

TEST(MainStateRoadTest, FromTheTitleThroughANewPlayerAndNewGameToTheFirstLevel)
{
    mainTestFolder folder;
    folder.Enter("road");
    platSystem_SetHeadless(true);
    platWindow_Reset();
    ASSERT_TRUE(genCore_RunWriters("demo", folder.root));
    setenv("VARKHOLLOW_TICKS", "60", 1);
    platClock_SetSource(FakeClock);
    memcpy(gSaved, qxMainStateTable, sizeof gSaved);
    for (int s = 1; s < QXSTATE_COUNT; s++)
        if (qxMainStateTable[s].enter)
            qxMainStateTable[s].enter = RecordEnter;
    qxMainState_calls.gameDrawFrame = [] {};
    qxMainState_calls.closeLevel = [] {
        gTicksAtClose = drevMain_frameCount;
        drevMain_CloseLevel();
    };
    qxGUIMain_Reset();
    gSteps = {
        {&qxGUIPlayer_newMenu, {[] { Key(kScA, "A"); }, [] { Key(kScN, "n"); }, [] { Key(kScN, "n"); },
                                [] { Key(kScReturn, nullptr); }}},
        {&qxGUIMain_menu, {[] {
             platWindow_ScriptMouseMove(320, 220);
             platWindow_ScriptMouseButton(1, true);
             platWindow_ScriptMouseButton(1, false);
         }}},
        {&qxGUISingleplayer_choiceMenu, {[] { Key(kScReturn, nullptr); }}},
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

    std::string title = "road-test-" + std::to_string(getpid());
    EXPECT_EQ(stdWinApp_Main(0, 0, "", SW_SHOWNORMAL, title.c_str()), 0);

    for (auto& entry : gSteps)
        entry.first->idle = nullptr;
    memcpy(qxMainStateTable, gSaved, sizeof gSaved);
    qxMainState_calls = qxMainState_defaultCalls;
    platClock_SetSource(nullptr);
    unsetenv("VARKHOLLOW_TICKS");
    const bool madePlayer = std::filesystem::exists(folder.root + "/player/Ann/Ann.plr");
    std::ifstream settings(folder.root + "/settings.ini");
    std::stringstream settingsText;
    settingsText << settings.rdbuf();
    folder.Leave();
    std::error_code ignored;
    std::filesystem::remove_all(folder.root, ignored);

    EXPECT_TRUE(madePlayer) << "the forced new-player form made the player";
    EXPECT_NE(settingsText.str().find("Ann"), std::string::npos) << "the current player is kept for the next run";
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
}

} // namespace

