// The program without a display: a bounded number of idle ticks, then the
// window goes and the loop returns 0.
#include "General/stdCore.h"
#include "Platform/platSystem.h"
#include "Platform/platWindow.h"
#include "Win95/stdWinApp.h"
#include "Win95/stdWinUtil.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {


TEST(Main, HeadlessRunEndsAfterTheTicksAndExitsZero)
{
    platSystem_SetHeadless(true);
    platWindow_Reset();
    setenv("VARKHOLLOW_TICKS", "3", 1);
    std::string title = "main-test-" + std::to_string(getpid());
    stdWinApp_SetGameCalls(nullptr);
    EXPECT_EQ(stdWinApp_Main(0, 0, "", SW_SHOWNORMAL, title.c_str()), 0);
    EXPECT_NE(stdPlatform_pHS, nullptr);
    EXPECT_EQ(stdPlatform_pHS->alloc != nullptr, true);
    EXPECT_FALSE(platWindow_IsWindow(stdWinUtil_GetWindow()));
    EXPECT_EQ(stdWinApp_state.running, 0);
    EXPECT_EQ(stdWinApp_state.quit, 1);
    unsetenv("VARKHOLLOW_TICKS");
}

} // namespace
