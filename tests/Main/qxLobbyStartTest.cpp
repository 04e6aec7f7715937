// A program started by a lobby with settings it cannot use ends its start-up
// with one line on standard error that says which setting and why, and exit
// code 1; no box waits for a person, a display or not.
#include "Main/qxMainState.h"
#include "Platform/platSystem.h"
#include "mainTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(LobbyStartTest, UnusableSettingsEndStartUpWithTheirLineAndExitCodeOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platSystem_SetMessageBoxHook(mainTest_PrintBox);
            platSystem_SetHeadless(false);
            setenv("VARKHOLLOW_LOBBY", "join", 1);
            setenv("VARKHOLLOW_LOBBY_PLAYER", "Bob", 1);
            setenv("VARKHOLLOW_LOBBY_ADDRESS", "10.0.0.300", 1);
            qxMainState_PlayIntro("qxmintro.san");
        },
        ::testing::ExitedWithCode(1),
        "^Varkhollow: lobby start: VARKHOLLOW_LOBBY_ADDRESS is \"10\\.0\\.0\\.300\": a join needs the host's address "
        "as a\\.b\\.c\\.d or a\\.b\\.c\\.d:port\n$");
}

} // namespace
