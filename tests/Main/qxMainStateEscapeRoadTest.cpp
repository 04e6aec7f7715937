// The whole program on the demo data, headless and in a real window, into
// the first level and through its escape menu: save under a new name, load
// it in place, the objectives, the map and the powers, and back to the game.
// Input is pushed from each screen's idle tick, on the headless queue or as
// SDL events into the real window; the Escape key is pressed whenever the
// level has run a few frames.
#include "Engine/drevMain.h"
#include "Gui/qxGUIEsc.h"
#include "Gui/qxGUIForce.h"
#include "Gui/qxGUIMain.h"
#include "Gui/qxGUIMap.h"
#include "Gui/qxGUIObjectives.h"
#include "Gui/qxGUIPlayer.h"
#include "Gui/qxGUISaveLoad.h"
#include "Gui/qxGUISingleplayer.h"
#include "Main/qxMainState.h"
#include "Net/drevSaveGame.h"
#include "Platform/platClock.h"
#include "Platform/platWindow.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdWinApp.h"
#include "mainTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

enum : int { kScA = 4, kScD = 7, kScN = 17, kScR = 21, kScReturn = 40, kScEscape = 41 };

int gLevelFrames;
int gEscapes;
int gLoadedInPlace;

void PlayMap(stdMenuRec* menu)
{
    qxGUIMap_Idle(menu);
    mainTest_PlayStep(menu);
}

void ClickElement(const stdMenuElement* e) { mainTest_Click(e->x + e->width / 2, e->y + e->height / 2); }
// A picture button placed by its bitmap may lie under a label's rectangle:
// its corner is its own.
void ClickCorner(const stdMenuElement* e) { mainTest_Click(e->x + 2, e->y + 2); }
void ClickEsc(int index) { ClickElement(&qxGUIEsc_aElements[index]); }

// The road headless, or in a real window with SDL events.
void RunEscapeRoad(bool real)
{
    gMainTestRealWindow = real;
    mainTestFolder folder;
    folder.Enter("escroad");
    platSystem_SetHeadless(!real);
    platWindow_Reset();
    ASSERT_TRUE(genCore_RunWriters("demo", folder.root));
    // A real window reads the clock less often per tick, so its intro takes
    // more ticks to play out.
    setenv("VARKHOLLOW_TICKS", real ? "4000" : "1500", 1);
    platClock_SetSource(mainTest_Clock);
    mainTestStateRecorder states;
    gLevelFrames = gEscapes = gLoadedInPlace = 0;
    qxMainState_calls.gameDrawFrame = [] {
        // Three visits to the escape menu, each after the level ran a few
        // frames, by the Escape key as a person would.
        if (++gLevelFrames % 8 == 0 && gEscapes < 3 && qxMainState_GetState() == QXSTATE_LEVEL) {
            gEscapes++;
            mainTest_Key(kScEscape, nullptr);
        }
    };
    qxMainState_calls.requestLoadSave = [](const char* name, int remember) {
        gLoadedInPlace++;
        return qxMainState_defaultCalls.requestLoadSave(name, remember);
    };
    qxGUIMain_Reset();
    gMainTestPlan = {
        {&qxGUIPlayer_newMenu, {[] { mainTest_Key(kScA, "A"); }, [] { mainTest_Key(kScN, "n"); },
                                [] { mainTest_Key(kScN, "n"); }, [] { mainTest_Key(kScReturn, nullptr); }}},
        {&qxGUIMain_menu, {[] { mainTest_Click(320, 220); }}},
        {&qxGUISingleplayer_choiceMenu, {[] { mainTest_Key(kScReturn, nullptr); }}},
        {&qxGUIEsc_menu, {[] { ClickEsc(QXGUIESC_EL_SAVE); }, [] { ClickEsc(QXGUIESC_EL_LOAD); },
                          [] { ClickEsc(QXGUIESC_EL_OBJECTIVES); }, [] {
                              // The map's own idle routine was installed at start-up: play beside it.
                              qxGUIMap_menu.idle = PlayMap;
                              ClickEsc(QXGUIESC_EL_MAP);
                          },
                          [] { ClickEsc(QXGUIESC_EL_POWERS); }, [] { ClickEsc(QXGUIESC_EL_RETURN); }}},
        // The save form opens on the name box; the load form on the one save.
        {&qxGUISaveLoad_menu, {[] { mainTest_Key(kScR, "R"); }, [] { mainTest_Key(kScD, "d"); },
                               [] { mainTest_Key(kScReturn, nullptr); }, [] { mainTest_Key(kScReturn, nullptr); }}},
        {&qxGUIObjectives_menu, {[] { ClickCorner(&qxGUIObjectives_aElements[QXGUIOBJ_EL_OK]); }}},
        {&qxGUIMap_menu, {[] {}, [] {}, [] { ClickCorner(stdMenu_FindElement(&qxGUIMap_menu, 1)); }}},
        {&qxGUIForce_menu, {[] { mainTest_Key(kScReturn, nullptr); }}},
    };
    gMainTestDone.clear();
    for (auto& entry : gMainTestPlan)
        entry.first->idle = mainTest_PlayStep;

    const std::string title = "escape-road-" + std::to_string(getpid());
    {
        mainTestNoSoundDevice noSound(real);
        // A real window stays a window: Xvfb has no display modes to switch to.
        EXPECT_EQ(stdWinApp_Main(0, 0, real ? "-windowGUI" : "", SW_SHOWNORMAL, title.c_str()), 0);
    }
    // The intro opened the display; the later tests start with none open.
    stdDisplay_ReleaseAll();

    for (auto& entry : gMainTestPlan)
        entry.first->idle = nullptr;
    qxGUIMap_menu.idle = qxGUIMap_Idle;
    qxMainState_calls = qxMainState_defaultCalls;
    qxMainState_state = qxMainStateRec {}; // a later run in this process starts afresh
    platClock_SetSource(nullptr);
    unsetenv("VARKHOLLOW_TICKS");
    const bool saved = std::filesystem::exists(folder.root + "/player/Ann/msav0000.qxs");
    folder.Leave();
    std::error_code ignored;
    std::filesystem::remove_all(folder.root, ignored);

    for (auto& entry : gMainTestPlan)
        EXPECT_EQ(gMainTestDone[entry.first], entry.second.size()) << "a screen did not run its whole script";
    EXPECT_TRUE(saved) << "the save under a new name was written";
    EXPECT_EQ(gLoadedInPlace, 1) << "the save of the open level was loaded in place";
    const std::vector<int> expected = {QXSTATE_INTRO_VIDEO, QXSTATE_TITLE,        QXSTATE_MAIN_MENU,
                                       QXSTATE_LEVEL,       QXSTATE_ESCAPE_MENU,  QXSTATE_LEVEL,
                                       QXSTATE_ESCAPE_MENU, QXSTATE_LEVEL,        QXSTATE_ESCAPE_MENU,
                                       QXSTATE_LEVEL};
    EXPECT_EQ(gMainTestStates, expected);
    EXPECT_TRUE(gBoxes.empty());
}

TEST(WholeProgramEscapeRoadTest, SaveLoadObjectivesMapPowersAndBackToTheGame) { RunEscapeRoad(false); }

// Run under xvfb-run.
TEST(WholeProgramEscapeRoadXvfbTest, SaveLoadObjectivesMapPowersAndBackToTheGameInARealWindow)
{
    if (mainTest_NoDisplay())
        GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
    RunEscapeRoad(true);
}

} // namespace
