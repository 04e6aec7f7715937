// The debug console over the platform's screen model: opening, colours and
// their caching, the print channel, nested cursor hiding, centred rows and
// text windows (placement, frames, titles, wrapping and scrolling).
#include "Win95/stdConsole.h"

#include "General/stdCore.h"
#include "Platform/platConsole.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gathers everything the console sends to the terminal sink; SetUp empties it.
std::string gStream;

// Reads count characters back from the screen model, starting at column from; the defaults read
// the whole row.
std::string Row(int row, int from = 0, int count = STDCONSOLE_COLUMNS)
{
    std::string s;
    for (int x = from; x < from + count; x++)
        s.push_back(platConsole_CharAt(x, row));
    return s;
}

class stdConsoleTest : public ::testing::Test {
protected:
    stdPlatformHooks hooks{};
    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hooks);
        stdCore_Startup(&hooks);
        gStream.clear();
        // The lambda captures nothing and appends every write to the global stream.
        platConsole_SetSink([](const char* b, size_t n) { gStream.append(b, n); });
    }
    void TearDown() override
    {
        // Shutdown runs even in tests that never called Startup.
        stdConsole_Shutdown();
        platConsole_SetSink(nullptr);
    }
};

TEST_F(stdConsoleTest, OpeningBlanksTheScreenAndWritesInItsColour)
{
    ASSERT_EQ(stdConsole_Startup("Debug", 0x1F, 0), 1);
    // This is the terminal's window-title sequence carrying the console's title.
    EXPECT_NE(gStream.find("\x1b]0;Debug\x07"), std::string::npos);
    for (int y = 0; y < STDCONSOLE_ROWS; y++)
        ASSERT_EQ(Row(y), std::string(STDCONSOLE_COLUMNS, ' ')) << y;
    gStream.clear();
    stdConsole_Print("hi", 0x1F);
    EXPECT_EQ(Row(0, 0, 2), "hi");
    EXPECT_EQ(platConsole_AttributeAt(0, 0), 0x1F);
    EXPECT_EQ(gStream, "hi"); // the colour is already in force
    stdConsole_Print("!", 0x0C);
    EXPECT_EQ(platConsole_AttributeAt(2, 0), 0x0C);
    EXPECT_NE(gStream.find("\x1b[91;40m"), std::string::npos); // bright red on black
}

TEST_F(stdConsoleTest, SameColourTwiceSetsTheAttributeOnce)
{
    stdConsole_Startup("Debug", 7, 0);
    const int before = platConsole_AttributeChanges();
    stdConsole_Print("one ", 0x1F);
    stdConsole_Print("two", 0x1F);
    // The second print in the same colour adds no further attribute change.
    EXPECT_EQ(platConsole_AttributeChanges() - before, 1);
    EXPECT_NE(gStream.find("\x1b[97;44m"), std::string::npos); // white on blue
}

TEST_F(stdConsoleTest, PrintChannelWritesInGrey)
{
    stdConsole_Startup("Debug", 0x1F, 1);
    // The result is 2048 here even though the formatted text is 8 characters long.
    EXPECT_EQ(stdCore_ConsolePrint("%s=%d\nnext", "x", 5), 2048);
    EXPECT_EQ(Row(0, 0, 3), "x=5");
    EXPECT_EQ(Row(1, 0, 4), "next");
    // Text on the print channel is written with attribute 7.
    EXPECT_EQ(platConsole_AttributeAt(0, 1), 7);
}

TEST_F(stdConsoleTest, CursorHidingNests)
{
    stdConsole_Startup("Debug", 7, 0);
    int size;
    bool visible;
    stdConsole_ShowCursor(0);
    stdConsole_ShowCursor(0);
    // After two hides and one show, one hide is still outstanding, so the cursor stays hidden.
    stdConsole_ShowCursor(1);
    platConsole_GetCursorInfo(&size, &visible);
    EXPECT_FALSE(visible);
    stdConsole_ShowCursor(1);
    platConsole_GetCursorInfo(&size, &visible);
    EXPECT_TRUE(visible);
    EXPECT_EQ(size, 8);
    stdConsole_ShowCursor(1); // no count to lower: stays shown
    platConsole_GetCursorInfo(&size, &visible);
    EXPECT_TRUE(visible);
}

TEST_F(stdConsoleTest, CentredRowAndLastRowWithoutScrolling)
{
    stdConsole_Startup("Debug", 7, 0);
    // (80 - 4) / 2 = 38 is the start column. The rest of the row takes the background attribute
    // 0x10.
    stdConsole_PrintCentred(24, "abcd", 0x4F, 0x10);
    EXPECT_EQ(Row(24, 38, 4), "abcd");
    EXPECT_EQ(platConsole_AttributeAt(38, 24), 0x4F);
    EXPECT_EQ(platConsole_AttributeAt(0, 24), 0x10);
    EXPECT_EQ(platConsole_AttributeAt(79, 24), 0x10);
    EXPECT_EQ(Row(23), std::string(80, ' ')); // nothing scrolled
    // The 90 characters are cut to the 80 columns.
    stdConsole_PrintCentred(3, std::string(90, 'x').c_str(), 0x4F, 0x10);
    EXPECT_EQ(Row(3), std::string(80, 'x'));
}

TEST_F(stdConsoleTest, WindowsAreClippedToTheScreen)
{
    // A left of -5 with width 20 is clipped to columns 0 to 14, 15 wide.
    stdConsoleWindow* w = stdConsole_WindowNew(-5, 2, 20, 5, "T", 0, 0, 0, 0, 7, 7, 7, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->left, 0);
    EXPECT_EQ(w->width, 15);
    EXPECT_EQ(w->right, 14);
    stdConsole_WindowFree(w);
    // The window is cut at column 79 and row 24. The interior is 10 - 2 = 8 wide and 5 - 2 = 3
    // tall, so 24 cells.
    w = stdConsole_WindowNew(70, 20, 20, 10, "T", 0, 0, 0, 0, 7, 7, 7, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->right, 79);
    EXPECT_EQ(w->bottom, 24);
    EXPECT_EQ(w->interiorSize, 8 * 3);
    stdConsole_WindowFree(w);
    // Wholly off the screen: no window (its interior would have a negative size).
    EXPECT_EQ(stdConsole_WindowNew(-30, 0, 20, 5, "T", 0, 0, 0, 0, 7, 7, 7, 0), nullptr);
    EXPECT_EQ(stdConsole_WindowNew(90, 0, 20, 5, "T", 0, 0, 0, 0, 7, 7, 7, 0), nullptr);
}

TEST_F(stdConsoleTest, WindowFrameAndTitle)
{
    stdConsole_Startup("Debug", 7, 0);
    // Double top and right, single bottom and left, title left-aligned.
    stdConsoleWindow* w = stdConsole_WindowNew(10, 5, 20, 6, "Log", 1, 0, 0, 1, 0x07, 0x0E, 0x0F, 1);
    ASSERT_NE(w, nullptr);
    stdConsole_WindowDraw(w);
    EXPECT_EQ(w->drawn, 1);
    EXPECT_EQ((uint8_t)platConsole_CharAt(10, 5), 213);
    EXPECT_EQ((uint8_t)platConsole_CharAt(29, 5), 187);
    EXPECT_EQ((uint8_t)platConsole_CharAt(10, 10), 192);
    EXPECT_EQ((uint8_t)platConsole_CharAt(29, 10), 189);
    EXPECT_EQ((uint8_t)platConsole_CharAt(20, 5), 205);
    EXPECT_EQ((uint8_t)platConsole_CharAt(20, 10), 196);
    EXPECT_EQ((uint8_t)platConsole_CharAt(10, 7), 179);
    EXPECT_EQ((uint8_t)platConsole_CharAt(29, 7), 186);
    EXPECT_EQ((uint8_t)platConsole_CharAt(13, 5), 181);
    // The title starts at column 14, four past the left edge, between the marker bytes at columns
    // 13 and 17.
    EXPECT_EQ(Row(5, 14, 3), "Log");
    EXPECT_EQ(platConsole_AttributeAt(14, 5), 0x0F);
    EXPECT_EQ((uint8_t)platConsole_CharAt(17, 5), 198);
    // The frame uses 0x0E and the title 0x0F.
    EXPECT_EQ(platConsole_AttributeAt(10, 5), 0x0E);
    EXPECT_NE(gStream.find("\xe2\x95\x92"), std::string::npos); // 213 on the terminal
    stdConsole_WindowFree(w);
}

TEST_F(stdConsoleTest, WindowTextWrapsAndScrolls)
{
    stdConsole_Startup("Debug", 7, 0);
    // A 12 x 5 window at the origin has its interior at columns 1 to 10 and rows 1 to 3.
    stdConsoleWindow* w = stdConsole_WindowNew(0, 0, 12, 5, "", 0, 0, 0, 0, 0x02, 7, 7, 0);
    ASSERT_NE(w, nullptr);
    stdConsole_WindowDraw(w);
    // The 30 characters fill the 10 x 3 interior exactly.
    stdConsole_WindowPrint(w, "abcdefghij0123456789ABCDEFGHIJ", 1);
    EXPECT_EQ(Row(1, 1, 10), "abcdefghij");
    EXPECT_EQ(Row(2, 1, 10), "0123456789");
    EXPECT_EQ(Row(3, 1, 10), "ABCDEFGHIJ");
    EXPECT_EQ(platConsole_AttributeAt(1, 1), 0x02);
    int column, row;
    platConsole_GetCursorPos(&column, &row);
    // The cursor stops one past the last character, at column 11 on the last interior row.
    EXPECT_EQ(column, 11);
    EXPECT_EQ(row, 3);
    // The full line wraps before the line feed is seen: one empty line.
    stdConsole_WindowPrint(w, "\nfour\nfive", 0);
    // After the wrap and the two line feeds the window has scrolled: row 1 is blank, "four" sits
    // on row 2 and "five" on row 3.
    EXPECT_EQ(Row(1, 1, 10), std::string(10, ' '));
    EXPECT_EQ(Row(2, 1, 10), "four      ");
    EXPECT_EQ(Row(3, 1, 10), "five      ");
    stdConsole_WindowClearLine(w, 1);
    stdConsole_WindowRefresh(w);
    EXPECT_EQ(Row(2, 1, 10), std::string(10, ' '));
    // A width of 2 leaves no interior columns.
    stdConsoleWindow* thin = stdConsole_WindowNew(0, 10, 2, 5, "", 0, 0, 0, 0, 7, 7, 7, 0);
    stdConsole_WindowPrint(thin, "ignored", 0); // no interior: nothing
    EXPECT_EQ(thin->column, 0);
    stdConsole_WindowFree(thin);
    stdConsole_WindowFree(w);
}

} // namespace
