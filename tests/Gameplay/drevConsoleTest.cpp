// The engine console: command lookup and the rest of a line, the ring of
// lines, the table's capacity, and the help listing.
#include "gameplayTestUtil.h"

using namespace gptest;

namespace {

// Each test starts with a command table of capacity 64 and a ring of 16 lines. The two vectors are
// static so that the static callbacks `Record` and `Keep` can reach them without an instance.
struct drevConsoleTest : GameplayFixture {
    // One entry per handler call, formatted as name|argument|rest, with "(null)" when the handler
    // got no rest.
    static inline std::vector<std::string> ran;
    static inline std::vector<std::string> printed;

    void SetUp() override
    {
        GameplayFixture::SetUp();
        ran.clear();
        printed.clear();
        // The capacity of 64 is what lets the table test expect the sixty-fifth registration to
        // fail.
        ASSERT_EQ(drevConsole_Startup(64), 1);
        // Wide-text output goes to `KeepWide`; the narrow hook stays null here and is set only by
        // the help test.
        drevConsole_SetPrintHooks(nullptr, KeepWide);
        // Sixteen slots, so the ring test's seventeenth print wraps exactly once.
        ASSERT_EQ(drevConsole_OpenLines(16), 1);
    }
    void TearDown() override
    {
        drevConsole_CloseLines();
        drevConsole_Shutdown();
        GameplayFixture::TearDown();
    }

    // This always returns 0, so the 1 that `Run` reports for a found command comes from
    // `drevConsole_Execute` itself and not from the handler.
    static int Record(drevConsoleCmd* cmd, char* rest)
    {
        ran.push_back(std::string(cmd->name) + "|" + std::to_string(cmd->argument) + "|" + (rest ? rest : "(null)"));
        return 0;
    }
    static void Keep(const char* text) { printed.push_back(text); }

    // The line is copied into a writable buffer because `drevConsole_Execute` takes a `char*`. The
    // cases show that it lowercases the rest.
    static std::string Run(const char* line)
    {
        std::string copy = line;
        ran.clear();
        int result = drevConsole_Execute(copy.data());
        // The result is "0" alone when no handler ran, or the result followed by the first
        // recorded call.
        return std::to_string(result) + (ran.empty() ? "" : " " + ran[0]);
    }
};

TEST_F(drevConsoleTest, LinesRunTheirCommandWithTheRest)
{
    drevConsole_RegisterCommand(Record, "warp", 7);
    drevConsole_RegisterCommand(Record, "fly", 8);
    // Names match regardless of case and end at a space, comma or tab. The rest skips leading
    // separators and blank lines, then stops at the next newline, so "fly \n\nLEFT\nright" gives
    // "left". Empty and separator-only lines return 0.
    const struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"WARP 3", "1 warp|7|3"},
        {"warp,12 4", "1 warp|7|12 4"},
        {"  fly", "1 fly|8|(null)"},
        {"fly \n\nLEFT\nright", "1 fly|8|left"},
        {"warp \n", "1 warp|7|(null)"},
        {"fly\tOn", "1 fly|8|on"},
        {"", "0"},
        {" ,\t", "0"},
        {"jump 2", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.line), c.expected) << c.line;
    // Only "jump 2" prints a message; the empty and blank lines fail silently.
    EXPECT_EQ(wide.size(), 1u) << "only the unknown command reports";
    EXPECT_EQ(wide.back(), "CONSOLE COMMAND NOT RECOGNIZED");
}

TEST_F(drevConsoleTest, TheRingKeepsTheLastLinesCut)
{
    for (int i = 1; i <= 17; i++)
        drevConsole_Print(("line " + std::to_string(i)).c_str());
    EXPECT_STREQ(drevConsole_aLines[drevConsole_newest].text, "line 17");
    EXPECT_STREQ(drevConsole_aLines[drevConsole_oldest].text, "line 2");
    EXPECT_STREQ(drevConsole_aLines[1].text, "line 17") << "the 17th overwrote the oldest slot";

    std::string longLine(200, 'x');
    // The stamp is taken from the tick clock at print time, so 4321 must show up on the next line.
    gTicks = 4321;
    drevConsole_Print(longLine.c_str());
    // A 200-character line is stored cut to 127 characters.
    EXPECT_EQ(strlen(drevConsole_aLines[drevConsole_newest].text), 127u);
    EXPECT_EQ(drevConsole_aLines[drevConsole_newest].stamp, 4321u);
    // Printed text is text, never a format.
    drevConsole_Print("%s%n%d");
    EXPECT_STREQ(drevConsole_aLines[drevConsole_newest].text, "%s%n%d");
    // `drevConsole_CatchUp` marks every line as read by moving `lastRead` to the newest slot.
    drevConsole_CatchUp();
    EXPECT_EQ(drevConsole_lastRead, drevConsole_newest);
}

TEST_F(drevConsoleTest, ARingSizeOutsideOneToThirtyTwoIsRefused)
{
    drevConsole_Print("kept");
    int newest = drevConsole_newest;
    // A count of 0, a negative count or 33 is refused and leaves the ring as it was: the size
    // stays 16, `newest` doesn't move and printing still works.
    for (int count : {0, -1, 33}) {
        EXPECT_EQ(drevConsole_OpenLines(count), 0) << count;
        EXPECT_EQ(drevConsole_numLines, 16);
    }
    EXPECT_EQ(drevConsole_newest, newest);
    drevConsole_Print("still");
    EXPECT_STREQ(drevConsole_aLines[drevConsole_newest].text, "still");
    // 32 and 1 are both accepted. With one slot, each print replaces slot 0, so only "two"
    // remains.
    EXPECT_EQ(drevConsole_OpenLines(32), 1);
    EXPECT_EQ(drevConsole_OpenLines(1), 1);
    drevConsole_Print("one");
    drevConsole_Print("two");
    EXPECT_STREQ(drevConsole_aLines[0].text, "two");
}

TEST_F(drevConsoleTest, TheTableRefusesTheSixtyFifthCommand)
{
    // The engine's own commands take the first places of the table.
    for (int i = drevConsole_numCommands; i < 64; i++)
        ASSERT_EQ(drevConsole_RegisterCommand(Record, ("cmd" + std::to_string(i)).c_str(), i), 1);
    // The loop started at `drevConsole_numCommands`, so the table is now exactly full whatever the
    // engine registered at startup.
    ASSERT_EQ(drevConsole_numCommands, 64);
    EXPECT_EQ(drevConsole_RegisterCommand(Record, "extra", 0), 0);
    EXPECT_EQ(Run("cmd63"), "1 cmd63|63|(null)");
    EXPECT_EQ(Run("extra"), "0");
    // A name is cut at 31 characters.
    drevConsole_Shutdown();
    // Restarting empties the table back to the engine's own commands, which makes room for the
    // long-name check.
    ASSERT_EQ(drevConsole_Startup(64), 1);
    std::string longName(40, 'n');
    ASSERT_EQ(drevConsole_RegisterCommand(Record, longName.c_str(), 1), 1);
    // The new command is the last entry, and its stored name has only 31 characters. Looking it up
    // by the 31-character prefix finds it.
    EXPECT_EQ(strlen(drevConsole_GetCommand(drevConsole_numCommands - 1)->name), 31u);
    EXPECT_EQ(Run(longName.substr(0, 31).c_str()), "1 " + longName.substr(0, 31) + "|1|(null)");
}

TEST_F(drevConsoleTest, HelpListsFiveCommandsALine)
{
    // The engine's own commands come first; the listing pads every name to 15
    // and ends a line after five, the last line holding the rest.
    const int engine = drevConsole_numCommands;
    // `drevConsole_Help` is registered like any other handler, so it answers to whatever name it
    // is given.
    drevConsole_RegisterCommand(drevConsole_Help, "helpme", 0);
    for (int i = 0; i < 6; i++)
        drevConsole_RegisterCommand(Record, ("c" + std::to_string(i)).c_str(), 0);
    std::vector<std::string> expected = {"The following commands are available:"};
    std::string row;
    // Builds the expected listing: each name padded to 15 columns and a row closed after every
    // fifth name (i % 5 == 4). Seven names, for example, give a row of five and then a row of two.
    for (int i = 0; i < drevConsole_numCommands; i++) {
        std::string name = drevConsole_GetCommand(i)->name;
        if (i >= engine) {
            EXPECT_EQ(name, i == engine ? std::string("helpme") : "c" + std::to_string(i - engine - 1));
        }
        row += name + std::string(15 - name.size(), ' ');
        if (i % 5 == 4) {
            expected.push_back(row);
            row.clear();
        }
    }
    if (!row.empty())
        expected.push_back(row);
    // The help listing goes through the narrow hook, so `Keep` collects its lines.
    drevConsole_SetPrintHooks(Keep, nullptr);
    std::string line = "helpme";
    drevConsole_Execute(line.data());
    EXPECT_EQ(printed, expected);
    // Without the engine's commands the table would hold help and c0..c5: two lines.
    if (engine == 0) {
        ASSERT_EQ(printed.size(), 3u);
        EXPECT_EQ(printed[1], "helpme         c0             c1             c2             c3             ");
        EXPECT_EQ(printed[2], "c4             c5             ");
    }
}

} // namespace
