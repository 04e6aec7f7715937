// The whole program without a display on the demo data, whose first level's
// script starts a script cutscene and ends the level while it runs: Escape in
// the next level opens the escape menu, and nothing reaches the closed level's
// script.
#include "Cog/drevCog.h"
#include "Gui/qxGUIMain.h"
#include "Main/qxMain.h"
#include "Main/qxMainState.h"
#include "Platform/platClock.h"
#include "Platform/platWindow.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdWinApp.h"
#include "genCog.h"
#include "mainTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The first level's script in place of the demo's: the same linked symbols
// (the level's cog line gives their values), a cutscene begun a moment after
// the start, and the level ended while it runs. Escape ends the cutscene.
std::string CutsceneThenEndLevelScript()
{
    return genCog_File("",
                       {"thing door1", "thing lift1", "thing guard1", "thing archer1", "sector liftlow",
                        "sector secret", "sector exitsec", "message startup", "message escaped"},
                       "startup:\n  sleep(0.1);\n  qxbegincutscene();\n  sleep(0.2);\n  qxendlevel(1);\n  return;\n"
                       "escaped:\n  qxendcutscene();\n  return;\n");
}

int gEscapesToScripts; // Escape messages sent to any script

TEST(WholeProgramLevelCloseTest, EscapeInTheLevelAfterOneEndedDuringAScriptCutsceneOpensTheEscapeMenu)
{
    gMainTestRealWindow = false;
    mainTestFolder folder;
    folder.Enter("levelclose");
    platSystem_SetHeadless(true);
    platWindow_Reset();
    ASSERT_TRUE(mainTest_WriteDemoWithoutIntro(folder.root));
    std::ofstream(folder.root + "/cog/demo1.cog") << CutsceneThenEndLevelScript();
    // Level 1 ends by itself; Return leaves its tally. The second Escape
    // goes back to the game, where the run ends.
    const mainTestRoadScript road(folder.root,
                                  "3000 level 1\n65 key Return\n3000 level 2\n20 key Escape\n20 key Escape\n");
    setenv("VARKHOLLOW_TICKS", "30", 1);
    platClock_SetSource(mainTest_Clock);
    qxGUIMain_Reset();
    mainTestStateRecorder states;
    gEscapesToScripts = 0;
    auto* const savedSend = drevCog_calls.sendMessage;
    drevCog_calls.sendMessage = [](drevCogRec* cog, int message, int senderType, int senderIndex, int sourceType,
                                   int sourceIndex, int linkId) {
        if (message == DREVCOG_MSG_ESCAPED)
            gEscapesToScripts++;
        drevCog_defaultCalls.sendMessage(cog, message, senderType, senderIndex, sourceType, sourceIndex, linkId);
    };

    const std::string title = "levelclose-" + std::to_string(getpid());
    const int exitCode = stdWinApp_Main(0, 0, "", SW_SHOWNORMAL, title.c_str());

    drevCog_calls.sendMessage = savedSend;
    qxMainState_calls = qxMainState_defaultCalls;
    stdDisplay_ReleaseAll();
    qxMainState_state = qxMainStateRec{};
    mainTest_LeaveRun(&folder);

    EXPECT_EQ(exitCode, 0);
    const auto firstLevel = std::find(gMainTestStates.begin(), gMainTestStates.end(), QXSTATE_LEVEL);
    ASSERT_NE(firstLevel, gMainTestStates.end());
    const std::vector<int> after(firstLevel, gMainTestStates.end());
    EXPECT_EQ(after, (std::vector<int>{QXSTATE_LEVEL, QXSTATE_LEAVE_FOR_CUTSCENE, QXSTATE_CUTSCENE_IN_LEVEL,
                                       QXSTATE_END_LEVEL, QXSTATE_LEVEL, QXSTATE_ESCAPE_MENU, QXSTATE_LEVEL}));
    EXPECT_EQ(gEscapesToScripts, 0) << "Escape was sent to a script of the closed level";
}

} // namespace
