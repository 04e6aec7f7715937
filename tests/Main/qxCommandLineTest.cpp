// The command line: tokens to options, and every way parsing stops (banner
// on standard error, exit code 3), the cases of a last token without its
// argument included.
#include "Main/qxMain.h"
#include "Main/qxRes.h"
#include "mainTestSupport.h"

#include <gtest/gtest.h>

#include "Engine/drevMain.h"

#include <cstring>
#include <string>

namespace {

struct CommandLineFixture : ::testing::Test {
    mainTestFolder folder;
    void SetUp() override
    {
        folder.Enter("cmdline");
        stdCore_InitDefaultHooks(qxMain_pHooks);
        qxMain_SetDefaults();
    }
    void TearDown() override
    {
        if (qxRes_state.failLog)
            qxMain_pHooks->fileClose(qxRes_state.failLog);
        qxRes_SetFailLog(0);
        qxMain_CloseDebugOutput();
        folder.Leave();
    }
};

struct OptionCase {
    const char* line;
    qxDevOptions dev;
    int fixedMs; // 0: the clock keeps its own limits
};

bool SameOptions(const qxDevOptions& a, const qxDevOptions& b) { return memcmp(&a, &b, sizeof a) == 0; }

TEST_F(CommandLineFixture, TokensSetTheirOptions)
{
    // devMode, displayConfig, windowGUI, frameRate, dispStats, noHUD, debug kind, verbose, record
    const OptionCase cases[] = {
        {"", {}, 0},
        {"-devMode", {1, 1, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"devMode", {1, 1, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"-DEVMODE", {1, 1, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"/dispStats /FRAMERATE -windowgui", {0, 0, 1, 1, 1, 0, 0, 0, 0}, 0},
        {"/displayConfig\t\t/noHUD", {0, 1, 0, 0, 0, 1, 0, 0, 0}, 0},
        {"-verbose 7", {0, 0, 0, 0, 0, 0, 0, 2, 0}, 0},
        {"-verbose -3", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"/Verbose 1", {0, 0, 0, 0, 0, 0, 0, 1, 0}, 0},
        {"/DEBUG LOG", {0, 0, 0, 0, 0, 0, 2, 0, 0}, 0},
        {"-debug con", {0, 0, 0, 0, 0, 0, 1, 0, 0}, 0},
        {"-debug log -debug none", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"-record", {0, 0, 0, 0, 0, 0, 0, 0, 1}, 83},
        {"/fixed", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 83},
    };
    for (const OptionCase& c : cases) {
        qxMain_SetDefaults();
        qxMain_ParseCommandLine(c.line);
        EXPECT_TRUE(SameOptions(qxMain_devOptions, c.dev)) << c.line;
        EXPECT_EQ(drevClock.minFrameMs, c.fixedMs ? (uint32_t)c.fixedMs : (uint32_t)DREVCLOCK_MIN_FRAME_MS) << c.line;
        EXPECT_EQ(drevClock.maxFrameMs, c.fixedMs ? (uint32_t)c.fixedMs : (uint32_t)DREVCLOCK_MAX_FRAME_MS) << c.line;
    }
}

// The program's start-up sets its defaults and then reads its command line:
// a run after one with a fixed frame keeps to the clock's own limits.
TEST_F(CommandLineFixture, DefaultsUndoTheFixedFrameOfAnEarlierRun)
{
    for (const char* earlier : {"-record", "/fixed"}) {
        qxMain_SetDefaults();
        qxMain_ParseCommandLine(earlier);
        ASSERT_EQ(drevClock.minFrameMs, (uint32_t)QXMAIN_FIXED_FRAME_MS) << earlier;
        qxMain_SetDefaults();
        qxMain_ParseCommandLine("");
        EXPECT_EQ(drevClock.minFrameMs, DREVCLOCK_MIN_FRAME_MS) << "after " << earlier;
        EXPECT_EQ(drevClock.maxFrameMs, DREVCLOCK_MAX_FRAME_MS) << "after " << earlier;
        EXPECT_EQ(qxMain_devOptions.record, 0) << "after " << earlier;
    }
}

TEST_F(CommandLineFixture, PathKeepsAtMost127Characters)
{
    std::string longPath(200, 'p');
    qxMain_ParseCommandLine(("-path " + longPath + " -noHUD").c_str());
    EXPECT_EQ(std::string(qxMain_aExtraPath), longPath.substr(0, 127));
    EXPECT_EQ(qxMain_aExtraPath[127], 0);
    EXPECT_EQ(qxMain_devOptions.noHUD, 1);
    qxMain_ParseCommandLine("/PATH extra\\data");
    EXPECT_STREQ(qxMain_aExtraPath, "extra\\data");
}

TEST_F(CommandLineFixture, FailAndCogLogOpenTheirFiles)
{
    qxMain_ParseCommandLine("-fail /coglog");
    EXPECT_NE(qxRes_state.failLog, 0);
    EXPECT_NE(qxMain_cogLog, 0);
    EXPECT_EQ(access("fail.log", F_OK), 0);
    EXPECT_EQ(access("cog.log", F_OK), 0);
}

// Standard error of a run that stops: what comes before the banner, then the
// banner itself.
std::string Stopped(const char* before)
{
    return std::string("^") + before + "\nDuskreach II: Kelvane v1\\.00d\n.*\nBuilt .*\n\n\n$";
}

struct StopCase {
    const char* line;
    const char* before; // what stderr holds ahead of the banner
};

TEST_F(CommandLineFixture, StoppingPrintsTheBannerAndExitsWithThree)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const StopCase cases[] = {
        {"-?", ""},
        {"/?", ""},
        {"-noHUD -? -bogus", ""},
        {"-debug xyz", ""},
        {"-debug", ""},
        {"-verbose", ""},
        {"-path", ""},
        {"-devMode -path", ""},
        {"/devMode", "Error in arguments\\.\n"},
        {"-bogus", "Error in arguments\\.\n"},
        {"-- -devMode", "Error in arguments\\.\n"},
        {"-fixed path", "Error in arguments\\.\n"},
    };
    for (const StopCase& c : cases)
        EXPECT_EXIT(qxMain_ParseCommandLine(c.line), ::testing::ExitedWithCode(3), Stopped(c.before)) << c.line;
}

} // namespace
