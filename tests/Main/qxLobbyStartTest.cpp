// A program started by a lobby with settings it cannot use ends its start-up
// with one line on standard error that says which setting and why, and exit
// code 1; on a display the line shows in a box too, as a start without the
// game's data does.
#include "Main/qxMainState.h"
#include "Platform/platSystem.h"
#include "mainTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(LobbyStartTest, UnusableSettingsEndStartUpWithTheirLineAndExitCodeOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string line = "Varkhollow: lobby start: VARKHOLLOW_LOBBY_ADDRESS is \"10\\.0\\.0\\.300\": a join needs "
                             "the host's address as a\\.b\\.c\\.d or a\\.b\\.c\\.d:port\n";
    const struct {
        bool headless;
        std::string output;
    } cases[] = {
        {true, "^" + line + "$"},
        {false, "^" + line + "BOX\\[Varkhollow\\|" + line + "\\|16\\]\n$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headless ? "without a display: the line alone" : "on a display: the line and a box");
        EXPECT_EXIT(
            {
                platSystem_SetMessageBoxHook(mainTest_PrintBox);
                platSystem_SetHeadless(c.headless);
                setenv("VARKHOLLOW_LOBBY", "join", 1);
                setenv("VARKHOLLOW_LOBBY_PLAYER", "Bob", 1);
                setenv("VARKHOLLOW_LOBBY_ADDRESS", "10.0.0.300", 1);
                qxMainState_PlayIntro("qxmintro.san");
            },
            ::testing::ExitedWithCode(1), c.output);
    }
}

} // namespace
