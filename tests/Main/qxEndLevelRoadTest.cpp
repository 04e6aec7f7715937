// The whole program without a display on the demo data, whose first level
// ends a moment after it starts (its cutscene follows, then the tally):
// Quit on the tally, or on the powers screen after it, and Yes in the box
// that asks goes back to the main menu and starts nothing of the next level;
// No keeps the tally, and OK goes on.
#include "Gui/qxGUIDialog.h"
#include "Gui/qxGUIForce.h"
#include "Gui/qxGUIMain.h"
#include "Gui/qxGUIObjectives.h"
#include "Main/qxMain.h"
#include "Main/qxMainState.h"
#include "Platform/platClock.h"
#include "Platform/platWindow.h"
#include "Win95/stdWinApp.h"
#include "genCog.h"
#include "mainTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The first level's script in place of the demo's: the same linked symbols
// (the level's cog line gives their values), stars to spend when asked (so
// the powers screen follows the tally), and the level ended at once.
std::string EndAtOnceScript(bool stars)
{
    return genCog_File("",
                       {"thing door1", "thing lift1", "thing guard1", "thing archer1", "sector liftlow",
                        "sector secret", "sector exitsec", "thing player local", "message startup"},
                       std::string("startup:\n  sleep(0.1);\n  player = getlocalplayerthing();\n") +
                           (stars ? "  setinv(player, 17, 1);\n" : "") + "  qxendlevel(1);\n  return;\n");
}

// The demo's bins and the stars' two, which it does not use.
bool AddStarBins(const std::string& root)
{
    const std::string path = root + "/misc/items.dat";
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind("end\n");
    if (end == std::string::npos)
        return false;
    text.insert(end, "starsearned   16      0      100   0x000\nstarstospend  17      0      100   0x000\n");
    std::ofstream(path) << text;
    return true;
}

// The tally's Quit and OK, the powers screen's Quit, the box's Yes and No.
constexpr const char* kTallyQuit = "click 75 440\n";
constexpr const char* kTallyOk = "click 565 440\n";
constexpr const char* kPowersQuit = "click 50 460\n";
constexpr const char* kYes = "click 425 310\n";
constexpr const char* kNo = "click 225 310\n";

int gAsked; // boxes that asked whether to quit

bool CountedYesNo(const char16_t* title, const char16_t* text)
{
    gAsked++;
    return qxGUIDialog_YesNo(title, text);
}

TEST(WholeProgramEndLevelTest, QuitOnTheTallyOrThePowersScreenGoesToTheMainMenu)
{
    const std::vector<int> toTheMenu{QXSTATE_LEVEL, QXSTATE_LEAVE_FOR_CUTSCENE, QXSTATE_CUTSCENE_IN_LEVEL,
                                     QXSTATE_END_LEVEL, QXSTATE_MAIN_MENU};
    const std::vector<int> toLevel2{QXSTATE_LEVEL, QXSTATE_LEAVE_FOR_CUTSCENE, QXSTATE_CUTSCENE_IN_LEVEL,
                                    QXSTATE_END_LEVEL, QXSTATE_LEVEL};
    struct Case {
        const char* name;
        bool stars;
        std::vector<std::string> steps; // a wait of 20 ticks before each
        std::vector<int> states;        // from the first level on
    } cases[] = {
        {"Quit and Yes on the tally", false, {kTallyQuit, kYes}, toTheMenu},
        {"Quit and Yes on the powers screen", true, {kTallyOk, kPowersQuit, kYes}, toTheMenu},
        {"Quit and No on the tally, then OK", false, {kTallyQuit, kNo, kTallyOk}, toLevel2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gMainTestRealWindow = false;
        mainTestFolder folder;
        folder.Enter("endlevel");
        platSystem_SetHeadless(true);
        platWindow_Reset();
        ASSERT_TRUE(mainTest_WriteDemoWithoutIntro(folder.root));
        std::ofstream(folder.root + "/cog/demo1.cog") << EndAtOnceScript(c.stars);
        ASSERT_TRUE(AddStarBins(folder.root));
        std::string steps = "3000 level 1\n";
        for (const std::string& step : c.steps)
            steps += "20 " + step;
        const mainTestRoadScript road(folder.root, steps);
        setenv("VARKHOLLOW_TICKS", "30", 1);
        platClock_SetSource(mainTest_Clock);
        qxGUIMain_Reset();
        mainTestStateRecorder states;
        gAsked = 0;
        qxGUIObjectives_calls.yesNo = CountedYesNo;
        qxGUIForce_calls.yesNo = CountedYesNo;

        const std::string title = "endlevel-" + std::to_string(getpid());
        const int exitCode = stdWinApp_Main(0, 0, "", SW_SHOWNORMAL, title.c_str());

        qxGUIObjectives_calls = qxGUIObjectives_defaultCalls;
        qxGUIForce_calls = qxGUIForce_defaultCalls;
        mainTest_ForgetRun();
        mainTest_LeaveRun(&folder);

        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(gAsked, 1) << "Quit asked once";
        const auto firstLevel = std::find(gMainTestStates.begin(), gMainTestStates.end(), QXSTATE_LEVEL);
        ASSERT_NE(firstLevel, gMainTestStates.end());
        EXPECT_EQ(std::vector<int>(firstLevel, gMainTestStates.end()), c.states);
    }
}

} // namespace
