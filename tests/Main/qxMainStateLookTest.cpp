// The whole program without a display on the demo data, along the road a new
// player takes: the title, the new-player form, the setup tabs, the credits,
// Single player and New game, the first level with its HUD and message
// lines, and its escape menu's save, load, objectives, map and powers
// screens. Every text the run draws is recorded; no text shown may be a
// string key or made from one, and every text must stand out from what lies
// under it. With VARKHOLLOW_TEST_SHOTS naming a folder, each screen's first
// frame is written there as a PPM picture to look at.
#include "Engine/drevMain.h"
#include "Gui/qxGUIDisplay.h"
#include "Gui/qxGUIEsc.h"
#include "Gui/qxGUIForce.h"
#include "Gui/qxGUIKeyboard.h"
#include "Gui/qxGUILoading.h"
#include "Gui/qxGUIMain.h"
#include "Gui/qxGUIMap.h"
#include "Gui/qxGUIMouse.h"
#include "Gui/qxGUIObjectives.h"
#include "Gui/qxGUIPlayer.h"
#include "Gui/qxGUISaveLoad.h"
#include "Gui/qxGUISetup.h"
#include "Gui/qxGUISingleplayer.h"
#include "Gui/qxGUISound.h"
#include "Main/qxMainState.h"
#include "Platform/platClock.h"
#include "Platform/platDisplay.h"
#include "Platform/platWindow.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdWinApp.h"
#include "World/drevWorld.h"
#include "mainTestSupport.h"
#include "mainTestTexts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

enum : int { kScA = 4, kScD = 7, kScN = 17, kScR = 21, kScReturn = 40, kScEscape = 41 };

int gShot;
int gLevelFrames;
int gEscapes;
int gCreditTicks;

// The presented frame as a PPM picture in the shots folder, when one is named.
void Shoot(const char* what)
{
    const char* folder = std::getenv("VARKHOLLOW_TEST_SHOTS");
    int w = 0, h = 0;
    const uint32_t* frame = platDisplay_GetLastFrame(&w, &h);
    if (!folder || !frame)
        return;
    char path[4096];
    snprintf(path, sizeof path, "%s/%02d-%s.ppm", folder, gShot++, what);
    if (FILE* f = fopen(path, "wb")) {
        fprintf(f, "P6\n%d %d\n255\n", w, h);
        for (int i = 0; i < w * h; i++) {
            const unsigned char rgb[3] = {(unsigned char)(frame[i] >> 16), (unsigned char)(frame[i] >> 8),
                                          (unsigned char)frame[i]};
            fwrite(rgb, 1, 3, f);
        }
        fclose(f);
    }
}

std::map<stdMenuRec*, const char*> gNames;

void Play(stdMenuRec* menu)
{
    if (gMainTestDone[menu] == 0)
        Shoot(gNames[menu]);
    mainTest_PlayStep(menu);
}

void PlayMap(stdMenuRec* menu)
{
    qxGUIMap_Idle(menu);
    Play(menu);
}

// The title and loading screens show while a world loads: one shot of each.
void ShootProgress(float percent)
{
    qxGUILoading_OnProgress(percent);
    static int shotTitle, shotLevel;
    if (percent < 50.0f)
        shotTitle = shotLevel = 0;
    else if (qxGUILoading_state.open == QXGUILOADING_TITLE && !shotTitle++)
        Shoot("title");
    else if (qxGUILoading_state.open != QXGUILOADING_TITLE && !shotLevel++)
        Shoot("loading");
}

void ClickElement(const stdMenuElement* e) { mainTest_Click(e->x + e->width / 2, e->y + e->height / 2); }
void ClickEsc(int index) { ClickElement(&qxGUIEsc_aElements[index]); }
// A screen opened by a click takes its own click after two idle ticks.
void Wait() {}
void ClickOk() { mainTest_Click(540, 450); }

// The run reports what went wrong rather than failing in the suite's set-up:
// a set-up failure would show as skipped tests, not failed ones.
struct LookRun {
    bool dataWritten = false;
    int exitCode = -1;
    std::vector<int> states;
    bool everyScreenPlayed = true;
    std::vector<std::string> unplayed;
};

LookRun RunTheRoad()
{
    LookRun out;
    gMainTestRealWindow = false;
    mainTestFolder folder;
    folder.Enter("look");
    platSystem_SetHeadless(true);
    platWindow_Reset();
    out.dataWritten = genCore_RunWriters("demo", folder.root);
    if (!out.dataWritten) {
        folder.Leave();
        return out;
    }
    setenv("VARKHOLLOW_TICKS", "3500", 1);
    platClock_SetSource(mainTest_Clock);
    mainTestStateRecorder states;
    gShot = gLevelFrames = gEscapes = gCreditTicks = 0;
    qxMainState_calls.gameDrawFrame = [] {
        qxMainState_defaultCalls.gameDrawFrame();
        if (gLevelFrames == 6)
            Shoot("level");
        // Three visits to the escape menu, each after the level ran a while.
        if (++gLevelFrames % 40 == 0 && gEscapes < 3 && qxMainState_GetState() == QXSTATE_LEVEL) {
            gEscapes++;
            mainTest_Key(kScEscape, nullptr);
        }
    };
    qxMainState_calls.creditsTick = [] {
        qxMainState_defaultCalls.creditsTick();
        if (++gCreditTicks == 700)
            Shoot("credits");
        if (gCreditTicks == 710)
            mainTest_Key(kScEscape, nullptr);
    };
    qxMainState_calls.loadStaticWorld = [](const char* name) {
        drevWorld_SetLoadProgressHook(ShootProgress);
        return qxMainState_defaultCalls.loadStaticWorld(name);
    };
    qxGUIMain_Reset();
    gMainTestPlan = {
        {&qxGUIPlayer_newMenu, {[] { mainTest_Key(kScA, "A"); }, [] { mainTest_Key(kScN, "n"); },
                                [] { mainTest_Key(kScN, "n"); }, [] { mainTest_Key(kScReturn, nullptr); }}},
        // The setup tabs' menus are made afresh at start-up: they take their
        // steps only now.
        {&qxGUIMain_menu, {[] {
                               for (auto& entry : gMainTestPlan)
                                   entry.first->idle = Play;
                               mainTest_Click(545, 410);
                           },
                           [] { mainTest_Click(325, 410); },
                           [] { mainTest_Click(320, 220); }}},
        // Setup: each tab from the top menu, its page closed by OK (a page
        // keeps the other tabs shut).
        {&qxGUISetup_menu, {Wait, Wait, [] { mainTest_Click(80, 100); }, Wait, Wait, [] { mainTest_Click(200, 100); },
                            Wait, Wait, [] { mainTest_Click(320, 100); }, Wait, Wait, [] { mainTest_Click(440, 100); },
                            Wait, Wait, [] { mainTest_Click(560, 100); }}},
        {&qxGUIGeneral_menu, {Wait, Wait, ClickOk}},
        {&qxGUIGameplay_menu, {Wait, Wait, ClickOk}},
        {&qxGUIDisplay_menu, {Wait, Wait, ClickOk}},
        {&qxGUISound_menu, {Wait, Wait, ClickOk}},
        {&qxGUISetup_controlsMenu, {Wait, Wait, [] { mainTest_Click(110, 140); }, Wait, Wait,
                                    [] { mainTest_Click(250, 140); }, Wait, Wait, [] { mainTest_Click(530, 140); },
                                    Wait, Wait, ClickOk}},
        {&qxGUIKeyboard_menu, {Wait, Wait, ClickOk}},
        {&qxGUIMouse_menu, {Wait, Wait, ClickOk}},
        {&qxGUIControlOptions_menu, {Wait, Wait, ClickOk}},
        {&qxGUISingleplayer_choiceMenu, {[] { mainTest_Key(kScReturn, nullptr); }}},
        {&qxGUIEsc_menu, {[] { ClickEsc(QXGUIESC_EL_SAVE); }, [] { ClickEsc(QXGUIESC_EL_LOAD); },
                          [] { ClickEsc(QXGUIESC_EL_OBJECTIVES); }, [] {
                              qxGUIMap_menu.idle = PlayMap;
                              ClickEsc(QXGUIESC_EL_MAP);
                          },
                          [] { ClickEsc(QXGUIESC_EL_POWERS); }, [] { ClickEsc(QXGUIESC_EL_RETURN); }}},
        {&qxGUISaveLoad_menu, {[] { mainTest_Key(kScR, "R"); }, [] { mainTest_Key(kScD, "d"); },
                               [] { mainTest_Key(kScReturn, nullptr); }, [] { mainTest_Key(kScReturn, nullptr); }}},
        // The OK buttons are clicked in their middles, where a player clicks.
        {&qxGUIObjectives_menu, {[] { ClickElement(&qxGUIObjectives_aElements[QXGUIOBJ_EL_OK]); }}},
        {&qxGUIMap_menu, {[] {}, [] {}, [] { ClickElement(stdMenu_FindElement(&qxGUIMap_menu, 1)); }}},
        {&qxGUIForce_menu, {[] { mainTest_Key(kScReturn, nullptr); }}},
    };
    gNames = {{&qxGUIPlayer_newMenu, "newplayer"},   {&qxGUIMain_menu, "main"},
              {&qxGUISetup_menu, "setup"},           {&qxGUISetup_controlsMenu, "controls"},
              {&qxGUIGeneral_menu, "general"},       {&qxGUIGameplay_menu, "gameplay"},
              {&qxGUIDisplay_menu, "display"},       {&qxGUISound_menu, "sound"},
              {&qxGUIKeyboard_menu, "keyboard"},     {&qxGUIMouse_menu, "mouse"},
              {&qxGUIControlOptions_menu, "options"}, {&qxGUISingleplayer_choiceMenu, "single"},
              {&qxGUIEsc_menu, "escape"},            {&qxGUISaveLoad_menu, "saveload"},
              {&qxGUIObjectives_menu, "objectives"}, {&qxGUIMap_menu, "map"},
              {&qxGUIForce_menu, "powers"}};
    gMainTestDone.clear();
    for (auto& entry : gMainTestPlan)
        entry.first->idle = Play;

    const std::string title = "look-road-" + std::to_string(getpid());
    out.exitCode = stdWinApp_Main(0, 0, "", SW_SHOWNORMAL, title.c_str());
    stdDisplay_ReleaseAll();

    for (auto& entry : gMainTestPlan)
        entry.first->idle = nullptr;
    qxGUIMap_menu.idle = qxGUIMap_Idle;
    qxMainState_calls = qxMainState_defaultCalls;
    qxMainState_state = qxMainStateRec {};
    platClock_SetSource(nullptr);
    unsetenv("VARKHOLLOW_TICKS");
    folder.Leave();
    std::error_code ignored;
    std::filesystem::remove_all(folder.root, ignored);

    out.states = gMainTestStates;
    for (auto& entry : gMainTestPlan)
        if (gMainTestDone[entry.first] != entry.second.size()) {
            out.everyScreenPlayed = false;
            out.unplayed.push_back(gNames[entry.first]);
        }
    return out;
}

// One run of the road serves every check below.
class WholeProgramLookTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        recorder = new mainTestTextRecorder;
        run = RunTheRoad();
        delete recorder;
        recorder = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(run.dataWritten) << "the demo data was written";
        ASSERT_EQ(run.exitCode, 0) << "the road's run ended normally";
    }
    static inline mainTestTextRecorder* recorder;
    static inline LookRun run;
};

TEST_F(WholeProgramLookTest, TheRoadReachesEveryScreen)
{
    EXPECT_TRUE(run.everyScreenPlayed) << ::testing::PrintToString(run.unplayed);
    const std::vector<int> expected = {QXSTATE_INTRO_VIDEO, QXSTATE_TITLE,         QXSTATE_MAIN_MENU,
                                       QXSTATE_CREDITS,     QXSTATE_MAIN_MENU,     QXSTATE_LEVEL,
                                       QXSTATE_ESCAPE_MENU, QXSTATE_LEVEL,         QXSTATE_ESCAPE_MENU,
                                       QXSTATE_LEVEL,       QXSTATE_ESCAPE_MENU,   QXSTATE_LEVEL};
    EXPECT_EQ(run.states, expected);
    EXPECT_TRUE(gBoxes.empty());
}

TEST_F(WholeProgramLookTest, NoTextShownIsAStringKeyOrMadeFromOne)
{
    EXPECT_GT(gShownTexts.size(), 40u) << "the road drew the screens' texts";
    const std::vector<std::string> found = mainTest_DemoKeyTexts();
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

// The HUD's figures, the message lines, the menus' texts and the credits,
// each seen at least once, and every text drawn stands out.
TEST_F(WholeProgramLookTest, EveryDrawnTextStandsOutFromWhatLiesUnderIt)
{
    for (const char16_t* text : {u"100", u"Single Player", u"Objectives", u"Varkhollow", u"Game saved."})
        EXPECT_TRUE(gShownTexts.count(text)) << mainTest_Narrow(text) << " was drawn";
    // The credits' pale blue on black reads as clearly as the menus' gold
    // (a deep blue, the brightest the credits once had, reached only 60).
    const std::vector<std::string> faint = mainTest_FaintTexts(100.0);
    EXPECT_TRUE(faint.empty()) << ::testing::PrintToString(faint);
}

} // namespace
