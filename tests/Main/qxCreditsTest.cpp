// The credits screen on the headless display with a fake clock: its palette
// and fade table, the scroll, the unfaded edges, the fonts by key, the end
// and the keys.
#include "Main/qxCredits.h"
#include "Main/qxMain.h"
#include "Main/qxWin.h"
#include "Platform/platClock.h"
#include "Platform/platDisplay.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdWinApp.h"
#include "genFont.h"
#include "genText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives the credits screen through its public functions and reads back its tables, its state and
// the headless front buffer. The free tests build the palette, the fade table and the edge fade on
// plain arrays. The fixture loads two test fonts and a string table into in-memory files, points
// the platform clock at gNow and starts the display. Each fixture test calls Start, then moves
// time with After, which advances gNow and runs one qxCredits_Tick. At 40 rows a second a row
// takes 25 ms, which is why steps of 25 recur.
uint32_t gNow;
// Clock source for platClock; only the tests move it, so each tick sees an exact, repeatable time.
uint32_t Ticks() { return gNow; }

TEST(QxCreditsTablesTest, PaletteAndFadeTableFollowTheirRamps)
{
    // Three bytes per colour, red then green then blue, for 256 colours, so an entry's bytes start
    // at index*3.
    uint8_t p[768];
    qxCredits_BuildPalette(p);
    struct Entry {
        int index;
        uint8_t r, g, b;
    };
    const Entry entries[] = {{0, 0, 0, 0},       {1, 0, 0, 0},       {2, 0, 0, 0},       {57, 42, 49, 64},
                             {220, 167, 195, 253}, {221, 0, 0, 0},   {223, 0, 0, 0},     {224, 0, 0, 0},
                             {239, 81, 94, 123}, {254, 162, 189, 246}, {255, 0, 0, 0}};
    for (const Entry& e : entries) {
        EXPECT_EQ(p[e.index * 3], e.r) << e.index;
        EXPECT_EQ(p[e.index * 3 + 1], e.g) << e.index;
        EXPECT_EQ(p[e.index * 3 + 2], e.b) << e.index;
    }
    // The text's own colours read clearly on black: the brightest reaches
    // a perceived brightness of 150 (of 255), the middle of the ramp half that.
    auto brightness = [&](int i) {
        const double r = p[i * 3], g = p[i * 3 + 1], b = p[i * 3 + 2];
        // Weighted root-mean-square of the channels: for index 254 (162, 189, 246) this is about
        // 189, and for 239 (81, 94, 123) about 94.
        return std::sqrt(0.299 * r * r + 0.587 * g * g + 0.114 * b * b);
    };
    EXPECT_GE(brightness(254), 150.0);
    EXPECT_GE(brightness(239), 75.0);
    // 32 fade rows of 256 colours each; row r, colour c sits at r*256+c.
    std::vector<uint8_t> fade(32 * 256);
    qxCredits_BuildFadeTable(fade.data());
    struct Map {
        int row, colour, to;
    };
    // Row 0 and row 31 send colour 255 to different places (2 and 222), and the low colours
    // checked go to 0 in every row tried.
    const Map maps[] = {{0, 224, 2}, {0, 255, 2}, {31, 255, 222}, {16, 240, 60}, {5, 230, 8},
                        {31, 223, 0}, {31, 0, 0}, {10, 100, 0}};
    for (const Map& m : maps)
        EXPECT_EQ(fade[m.row * 256 + m.colour], m.to) << m.row << " " << m.colour;
}

TEST(QxCreditsTablesTest, EdgesFadeByRowAndSkipBlankGroups)
{
    std::vector<uint8_t> fade(32 * 256);
    qxCredits_BuildFadeTable(fade.data());
    std::vector<uint8_t> screen(640 * 480, 0);
    // Ink on the first and last row of each edge, the rows just inside the edges and a middle row.
    for (int y : {0, 31, 32, 240, 447, 448, 479}) {
        // Pixels 0 and 9 fall in the four-pixel groups 0..3 and 8..11.
        screen[(size_t)y * 640 + 0] = 255; // a group with ink
        screen[(size_t)y * 640 + 9] = 255;
    }
    // Top rows 0 to 31 use fade rows 0 to 31 in order; bottom rows 448 to 479 use them in reverse,
    // so row 479 uses fade row 0 (255 to 2) and row 448 fade row 31 (255 to 222).
    qxCredits_FadeEdges(screen.data(), 640, fade.data());
    auto at = [&](int y, int x) { return screen[(size_t)y * 640 + x]; };
    EXPECT_EQ(at(0, 0), 2);
    EXPECT_EQ(at(0, 1), 0) << "colour 0 beside ink maps to 0";
    EXPECT_EQ(at(31, 0), 222);
    EXPECT_EQ(at(479, 9), 2);
    EXPECT_EQ(at(448, 0), 222);
    // Rows 32 to 447 lie outside both edges and keep their colour.
    for (int y : {32, 240, 447})
        EXPECT_EQ(at(y, 0), 255) << y;
}

struct QxCreditsTest : ::testing::Test {
    stdPlatformHooks hooks{};
    // Saved at construction and put back in TearDown, since SetUp points qxMain_pHooks at this
    // fixture's hooks.
    stdPlatformHooks* savedHooks = qxMain_pHooks;

    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hooks);
        // Ticks are counted in milliseconds, matching gNow.
        hooks.ticksPerSecond = 1000.0f;
        // Installed before startup so that file reads come from the in-memory store that PutFont
        // and PutTable fill.
        genText_MemInstall(&hooks);
        stdCore_Startup(&hooks);
        qxMain_pHooks = &hooks;
        genText_MemClear();
        PutFont("ui\\sft\\creditlarge.sft", 24);
        PutFont("ui\\sft\\creditsmall.sft", 12);
        // The first key holds "big" in lower case, so it is set in the large font and the second
        // in the small one; the end test relies on these two entries.
        PutTable({{"title_big", 0, "Title"}, {"NAMES", 0, "Names and more names"}});
        gNow = 5000;
        platClock_SetSource(Ticks);
        platDisplay_SetDriverList(nullptr, 0);
        ASSERT_EQ(stdDisplay_Startup(), 1);
        stdWinApp_state.foreground = 1;
    }
    void TearDown() override
    {
        // A test that has already closed the screen makes this a repeated Close, which returns 0.
        qxCredits_Close();
        qxCredits_Shutdown();
        stdDisplay_ReleaseAll();
        platDisplay_Shutdown();
        platClock_SetSource(nullptr);
        qxMain_pHooks = savedHooks;
        genText_MemClear();
        stdCore_Shutdown();
    }
    static void PutFont(const char* name, int height)
    {
        // A test font 8 wide and the given height, written out as the bytes of an .sft file.
        const genBytes font = genFont_Build(genFont_TestFont(8, height));
        genText_MemPut(name, std::string(font.begin(), font.end()));
    }
    static void PutTable(const std::vector<genTextStrEntry>& entries)
    {
        genText_MemPut("ui\\credits.uni", genText_StrTable(entries));
    }
    void Start()
    {
        qxCredits_Startup("ui\\credits.uni");
        ASSERT_EQ(qxCredits_Open(), 1);
    }
    // Copies the first 640 bytes of each of count rows from first on, stepping by the buffer's
    // pitch, inside a lock.
    static std::vector<uint8_t> Rows(tVBuffer* b, int first, int count)
    {
        std::vector<uint8_t> out;
        stdDisplay_VBufferLock(b);
        for (int y = first; y < first + count; y++)
            out.insert(out.end(), b->pixels + (size_t)y * b->format.pitch, b->pixels + (size_t)y * b->format.pitch + 640);
        stdDisplay_VBufferUnlock(b);
        return out;
    }
    static std::vector<uint8_t> Screen(int first, int count) { return Rows(&stdDisplay_frontBuffer, first, count); }
    static bool Blank(const std::vector<uint8_t>& rows)
    {
        for (uint8_t v : rows)
            if (v)
                return false;
        return true;
    }
    // The clock moves on by ms, then one tick.
    static int After(uint32_t ms)
    {
        gNow += ms;
        // Returns the tick's result: 1 once the credits have ended, 0 while they run.
        return qxCredits_Tick();
    }
    int TextHeight(const stdFontRec* font, const char16_t* text)
    {
        const stdRect all{0, 0, 640, 480};
        return stdFont_TextHeight(font, text, &all);
    }
};

TEST_F(QxCreditsTest, TheTextScrollsFortyRowsASecondAndMovesUpWhole)
{
    Start();
    EXPECT_TRUE(stdDisplay_bPageFlip);
    // No time has passed since Open, so nothing has scrolled.
    EXPECT_EQ(After(0), 0);
    EXPECT_EQ(qxCredits_state.scrolled, 0);
    EXPECT_EQ(After(24), 0);
    EXPECT_EQ(qxCredits_state.scrolled, 0) << "not yet a whole row";
    After(1);
    EXPECT_EQ(qxCredits_state.scrolled, 1);
    // After adds to the running time: 25 + 1000 = 1025 ms is 41 rows, and 1025 + 4000 = 5025 ms is
    // 201.
    After(1000);
    EXPECT_EQ(qxCredits_state.scrolled, 41);
    After(4000);
    EXPECT_EQ(qxCredits_state.scrolled, 201);
    ASSERT_FALSE(Blank(Screen(32, 416))) << "the text has come in";
    // The unfaded middle moves up by the rows scrolled.
    const std::vector<uint8_t> before = Screen(64, 350);
    After(250);
    EXPECT_EQ(qxCredits_state.scrolled, 211);
    // 250 ms is 10 rows, so what was at row 64 is now at row 54.
    EXPECT_EQ(Screen(54, 350), before);
}

TEST_F(QxCreditsTest, TheTopEdgeIsRebuiltFromUnfadedRows)
{
    Start();
    After(6000); // 240 rows
    std::vector<uint8_t> fade(32 * 256);
    qxCredits_BuildFadeTable(fade.data());
    // Rows 32 to 63 are shown unfaded; after 32 more rows they are the top
    // edge, faded from the kept copy, not from already faded pixels.
    for (int step = 0; step < 8; step++) {
        const std::vector<uint8_t> unfaded = Screen(32, 32);
        // 800 ms is 32 rows, which moves what was at rows 32 to 63 up to rows 0 to 31.
        After(800);
        ASSERT_EQ(Rows(qxCredits_state.edgeBuffer, 0, 32), unfaded) << step;
        const std::vector<uint8_t> shown = Screen(0, 32);
        for (int r = 0; r < 32; r++)
            for (int x = 0; x < 640; x += 4) {
                const uint8_t* u = &unfaded[(size_t)r * 640 + x];
                // The blank test works on groups of four pixels, as in the edge fade: a blank
                // group shows 0, and an inked one maps each pixel through the fade row for its
                // screen row.
                const bool blank = !u[0] && !u[1] && !u[2] && !u[3];
                for (int k = 0; k < 4; k++)
                    ASSERT_EQ(shown[(size_t)r * 640 + x + k], blank ? 0 : fade[r * 256 + u[k]]) << r << " " << x;
            }
    }
}

TEST_F(QxCreditsTest, BigKeysUseTheLargeFont)
{
    struct Case {
        const char* key;
        bool large;
    };
    // Keys are matched as they stand: "BIG" is not "big".
    const Case cases[] = {{"HEAD_BIG", false}, {"headbig", true}, {"bigname", true}, {"NAME", false}};
    // Each case starts the screen afresh with a one-entry table and closes and shuts it down
    // before the next, so TearDown's calls on the last case are repeats.
    for (const Case& c : cases) {
        PutTable({{c.key, 0, "Some words"}});
        Start();
        // One row in, the first block's height is split between what is left and what has been
        // taken, and their sum is the text height in the font the key chose.
        After(25);
        const stdFontRec* font = c.large ? qxCredits_state.largeFont : qxCredits_state.smallFont;
        EXPECT_EQ(qxCredits_state.blockLeft + qxCredits_state.blockTaken, TextHeight(font, u"Some words")) << c.key;
        qxCredits_Close();
        qxCredits_Shutdown();
    }
}

TEST_F(QxCreditsTest, TheEndComesOneBlankScreenAfterTheLastEntry)
{
    Start();
    // The credits end once both entries and one more full screen of 480 rows have scrolled past.
    const int total = TextHeight(qxCredits_state.largeFont, u"Title") +
                      TextHeight(qxCredits_state.smallFont, u"Names and more names");
    const int endRow = total + 480;
    int row = 0;
    // Steps of 25 ms move one row each until the row before the end; each of those ticks returns
    // 0.
    while (row < endRow - 1) {
        ASSERT_EQ(After(25), 0) << row;
        row = qxCredits_state.scrolled;
    }
    EXPECT_EQ(After(25), 1);
    EXPECT_EQ(qxCredits_state.scrolled, endRow);
    EXPECT_TRUE(Blank(Screen(0, 480)));
}

TEST_F(QxCreditsTest, ALongAbsenceScrollsAtMostOneScreen)
{
    Start();
    // 2000 ms is 80 rows.
    After(2000);
    // The window was away for minutes: a whole screen at most, inside the buffers.
    EXPECT_EQ(After(300000), 1);
    EXPECT_TRUE(Blank(Screen(0, 480)));
    EXPECT_EQ(After(25), 1);
}

TEST_F(QxCreditsTest, EscapeAndCloseEndAtOnceOtherKeysDoNot)
{
    Start();
    platLResult result = 0;
    // A printable key is not taken and returns 0, while the cursor message is taken and returns 1.
    EXPECT_EQ(qxCredits_KeyHandler(0, QXWIN_MSG_CHAR, 'x', 0, &result), 0);
    EXPECT_EQ(qxCredits_KeyHandler(0, QXWIN_MSG_SETCURSOR, 0, 0, &result), 1);
    EXPECT_EQ(After(25), 0);
    // Escape as a character is taken and marks the end, which the next tick reports.
    EXPECT_EQ(qxCredits_KeyHandler(0, QXWIN_MSG_CHAR, QXWIN_VK_ESCAPE, 0, &result), 1);
    EXPECT_EQ(qxCredits_Tick(), 1);
    // The first Close closes and returns 1, and a second finds nothing open and returns 0; Open
    // then works again on the same startup.
    EXPECT_EQ(qxCredits_Close(), 1);
    EXPECT_EQ(qxCredits_Close(), 0);
    ASSERT_EQ(qxCredits_Open(), 1);
    EXPECT_EQ(After(25), 0);
    // The close message returns 0, yet the credits still end on the next tick.
    EXPECT_EQ(qxCredits_KeyHandler(0, QXWIN_MSG_CLOSE, 0, 0, &result), 0);
    EXPECT_EQ(qxCredits_Tick(), 1);
}

TEST_F(QxCreditsTest, AMissingTableOrFontRefusesToOpen)
{
    // Each pass runs its own SetUp and TearDown inside the fixture's, so every missing file gets a
    // fresh store.
    for (const char* missing : {"ui\\credits.uni", "ui\\sft\\creditlarge.sft", "ui\\sft\\creditsmall.sft"}) {
        SetUp();
        // A font file is replaced by an empty one; for the table the whole store is cleared
        // instead, which removes the fonts as well.
        genText_MemPut(missing, "");
        if (std::string(missing).find(".uni") != std::string::npos)
            genText_MemClear();
        qxCredits_Startup("ui\\credits.uni");
        if (std::string(missing).find(".uni") == std::string::npos) {
            // With only a font broken, Startup still reads the table, so the refusal comes from
            // Open.
            EXPECT_TRUE(qxCredits_state.bTable);
        }
        EXPECT_EQ(qxCredits_Open(), 0) << missing;
        EXPECT_FALSE(qxCredits_state.bOpen);
        qxCredits_Shutdown();
        TearDown();
    }
}

} // namespace
