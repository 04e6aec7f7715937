// The whole program twice on one data folder, without a display: a first run
// (a process of its own) makes a player, starts the story and saves from the
// escape menu under a name; the program is then started again, chooses that
// player, and Single player > Load game lists the save and loads it.
// Input is pushed on the headless queue from each screen's idle tick.
#include "Gui/qxGUIEsc.h"
#include "Gui/qxGUIMain.h"
#include "Gui/qxGUIPlayer.h"
#include "Gui/qxGUISaveLoad.h"
#include "Gui/qxGUISingleplayer.h"
#include "Main/qxMainState.h"
#include "Platform/platClock.h"
#include "Platform/platWindow.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdWinApp.h"
#include "mainTestSupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

enum : int { kScD = 7, kScE = 8, kScR = 21, kScU = 24, kScReturn = 40, kScEscape = 41 };

void ClickElement(const stdMenuElement* e) { mainTest_Click(e->x + e->width / 2, e->y + e->height / 2); }
void ClickSinglePlayer() { mainTest_Click(320, 220); }

int gLevelFrames;
void (*gOnLevelFrame)(int frame);

// One run of the program on the data in the working folder with the plan
// given; its exit code.
int RunProgram(const char* tag)
{
    platSystem_SetHeadless(true);
    platWindow_Reset();
    setenv("VARKHOLLOW_TICKS", "2000", 1);
    platClock_SetSource(mainTest_Clock);
    mainTestStateRecorder states;
    gLevelFrames = 0;
    qxMainState_calls.gameDrawFrame = [] {
        if (qxMainState_GetState() == QXSTATE_LEVEL && gOnLevelFrame)
            gOnLevelFrame(++gLevelFrames);
    };
    qxGUIMain_Reset();
    gMainTestDone.clear();
    for (auto& entry : gMainTestPlan)
        entry.first->idle = mainTest_PlayStep;
    const std::string title = std::string(tag) + "-" + std::to_string(getpid());
    const int exitCode = stdWinApp_Main(0, 0, "", SW_SHOWNORMAL, title.c_str());
    stdDisplay_ReleaseAll();
    for (auto& entry : gMainTestPlan)
        entry.first->idle = nullptr;
    qxMainState_calls = qxMainState_defaultCalls;
    qxMainState_state = qxMainStateRec {}; // a later run in this process starts afresh
    platClock_SetSource(nullptr);
    unsetenv("VARKHOLLOW_TICKS");
    return exitCode;
}

// The first run: the new player "Rue", New game, and after a few frames of
// the first level the escape menu's Save under the name "Rd"; then the
// window is closed. 0 when the save was written.
int FirstRun()
{
    gMainTestPlan = {
        {&qxGUIPlayer_newMenu, {[] { mainTest_Key(kScR, "R"); }, [] { mainTest_Key(kScU, "u"); },
                                [] { mainTest_Key(kScE, "e"); }, [] { mainTest_Key(kScReturn, nullptr); }}},
        {&qxGUIMain_menu, {ClickSinglePlayer}},
        {&qxGUISingleplayer_choiceMenu, {[] { mainTest_Key(kScReturn, nullptr); }}},
        {&qxGUIEsc_menu, {[] { ClickElement(&qxGUIEsc_aElements[QXGUIESC_EL_SAVE]); }, mainTest_CloseWindow}},
        {&qxGUISaveLoad_menu, {[] { mainTest_Key(kScR, "R"); }, [] { mainTest_Key(kScD, "d"); },
                               [] { mainTest_Key(kScReturn, nullptr); }}},
    };
    gOnLevelFrame = [](int frame) {
        if (frame == 8)
            mainTest_Key(kScEscape, nullptr);
    };
    if (RunProgram("restart-first") != 0)
        return 10;
    return std::filesystem::exists("player/Rue/msav0000.qxs") ? 0 : 11;
}

std::vector<std::u16string> gListed;

TEST(WholeProgramRestartRoadTest, ASaveFromAnEarlierRunIsListedAndLoadsFromSinglePlayer)
{
    gMainTestRealWindow = false;
    mainTestFolder folder;
    folder.Enter("restart");
    ASSERT_TRUE(mainTest_WriteDemoWithoutIntro(folder.root));

    // The first run is a process of its own, so the second starts with none
    // of what the first left in memory.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(FirstRun());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "10 the first run failed, 11 it wrote no save";

    // The second run: the player chosen at start (the one the settings name),
    // Single player, the Load tab; the list is read and its row loaded.
    gListed.clear();
    gMainTestPlan = {
        {&qxGUIPlayer_chooseMenu, {[] { mainTest_Key(kScReturn, nullptr); }}},
        {&qxGUIMain_menu, {ClickSinglePlayer}},
        {&qxGUISingleplayer_choiceMenu, {[] { mainTest_Click(530, 110); }}},
        {&qxGUISaveLoad_menu, {[] {
             const stdMenuElement& list = qxGUISaveLoad_aElements[QXGUISL_EL_LIST];
             for (int i = 0; list.items && list.items[i].text; i++)
                 gListed.emplace_back(list.items[i].text);
             mainTest_Key(kScReturn, nullptr);
         }}},
    };
    gOnLevelFrame = [](int frame) {
        if (frame == 4)
            mainTest_CloseWindow();
    };
    EXPECT_EQ(RunProgram("restart-second"), 0);
    folder.Leave();
    std::error_code ignored;
    std::filesystem::remove_all(folder.root, ignored);

    EXPECT_EQ(gListed, std::vector<std::u16string> {u"Rd"}) << "the load list holds the save of the first run";
    const std::vector<int> expected = {QXSTATE_TITLE, QXSTATE_MAIN_MENU, QXSTATE_LOAD_GAME, QXSTATE_LEVEL};
    EXPECT_EQ(gMainTestStates, expected);
    EXPECT_EQ(gLevelFrames, 4) << "the loaded level ran";
    EXPECT_TRUE(gBoxes.empty());
}

} // namespace
