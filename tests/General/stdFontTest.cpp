// Fonts on generated "SFNT" files: glyph lookup and the default glyph, tab
// stops, the width limit, line breaking, scaling, damaged files, and the
// pixels of every drawing routine checked against the glyphs of the strip.
#include "General/stdCore.h"
#include "General/stdFont.h"
#include "Win95/stdDisplay.h"
#include "genFont.h"
#include "genText.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const uint32_t kBackground = 0xFF; // never a glyph pixel of the 8-bit test font

// Uses the pitch for rows and bpp/8 bytes per pixel. There is no bounds check, so callers keep x
// and y inside the buffer.
uint32_t PixelAt(const tVBuffer* b, int x, int y)
{
    return stdColor_ReadPixel(b->pixels + (size_t)y * b->format.pitch + (size_t)x * (b->format.colorFormat.bpp / 8),
                              b->format.colorFormat.bpp);
}

// The expected picture, painted glyph by glyph from the strip itself.
struct Picture {
    int width, height;
    std::vector<uint32_t> px;
    Picture(int w, int h, uint32_t fill) : width(w), height(h), px((size_t)w * h, fill) {}

    // Falls back to defaultChar when ch has no glyph, and paints nothing when neither has one.
    // Columns past the strip width are skipped, and keyed skips the strip's transparent pixels.
    // Pixels outside the picture are clipped. rows limits how many glyph rows are painted, to
    // match lines cut at a box bottom; the default of 1 << 20 exceeds any strip height used here.
    void Glyph(const stdFontRec* font, char16_t ch, int x, int y, bool keyed, int rows = 1 << 20)
    {
        int offset, w;
        if (!stdFont_GetGlyph(font, ch, &offset, &w) && !stdFont_GetGlyph(font, font->defaultChar, &offset, &w))
            return;
        const tVBuffer* strip = font->strip->frames[0];
        for (int gy = 0; gy < strip->format.height && gy < rows; gy++) {
            for (int gx = 0; gx < w; gx++) {
                const int sx = offset + gx;
                if (sx >= strip->format.width)
                    continue;
                const uint32_t v = PixelAt(strip, sx, gy);
                if (keyed && v == strip->transparentColor)
                    continue;
                if (x + gx >= 0 && x + gx < width && y + gy >= 0 && y + gy < height)
                    px[(size_t)(y + gy) * width + x + gx] = v;
            }
        }
    }
};

// Compares a buffer with the picture; the message names the first wrong pixel.
::testing::AssertionResult Matches(const tVBuffer* b, const Picture& p)
{
    // Every differing pixel is counted, but only the first is described, since wrong++ == 0 holds
    // just once.
    int wrong = 0;
    std::string first;
    for (int y = 0; y < p.height; y++) {
        for (int x = 0; x < p.width; x++) {
            const uint32_t have = PixelAt(b, x, y);
            const uint32_t want = p.px[(size_t)y * p.width + x];
            if (have != want && wrong++ == 0)
                first = "at (" + std::to_string(x) + ", " + std::to_string(y) + ") have " + std::to_string(have) +
                        " want " + std::to_string(want);
        }
    }
    if (!wrong)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ, first " << first;
}

struct FontFixture : ::testing::Test {
    stdPlatformHooks hooks{};
    stdFontRec* font = nullptr;
    tVBuffer* buffer = nullptr;

    // The order is: fill the defaults, route file access to the in-memory store, send error and
    // status output to the log, silence verbose output, count assertions instead of exiting, then
    // start up. The store and the log are emptied afterwards.
    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hooks);
        genText_MemInstall(&hooks);
        hooks.printError = hooks.printStatus = CaptureLog;
        hooks.printVerbose = nullptr;
        hooks.assert = CountAssert;
        stdCore_Startup(&hooks);
        genText_MemClear();
        ClearLog();
    }
    void TearDown() override
    {
        // font may still be null here. TearDown also checks that every in-memory file was closed
        // and that no assertion fired.
        stdFont_Free(font);
        if (buffer)
            stdDisplay_VBufferFree(buffer);
        EXPECT_EQ(genText_MemOpenCount(), 0);
        EXPECT_EQ(gAsserts, 0);
        genText_MemClear();
        stdCore_Shutdown();
    }
    // Scales are in thousandths, so 1000 loads unscaled. Each load overwrites the same in-memory
    // file name.
    stdFontRec* LoadSpec(const genFontSpec& spec, int xScale = 1000, int yScale = 1000)
    {
        const genBytes b = genFont_Build(spec);
        genText_MemPut("ui\\sft\\test.sft", std::string(b.begin(), b.end()));
        return stdFont_LoadScaled("ui\\sft\\test.sft", 0, 0, xScale, yScale);
    }
    // An ASSERT in a void helper returns only from the helper, so a failed load still lets the
    // caller go on.
    void UseFont(const genFontSpec& spec)
    {
        stdFont_Free(font);
        font = LoadSpec(spec);
        ASSERT_NE(font, nullptr);
    }
    // Filling with kBackground means any pixel a glyph paints differs from the fill.
    void NewBuffer(int width, int height, const stdColorFormat& format = stdColor_cfIndexed8,
                   uint32_t fill = kBackground)
    {
        if (buffer)
            stdDisplay_VBufferFree(buffer);
        stdVBufferFormat f{};
        f.width = width;
        f.height = height;
        f.colorFormat = format;
        buffer = stdDisplay_VBufferNew(&f, 0, 0, nullptr);
        ASSERT_NE(buffer, nullptr);
        stdDisplay_VBufferFill(buffer, fill, nullptr);
    }
    // Has no fallback to the default glyph. A missing character gives width 0, because GetGlyph
    // zeroes its outputs.
    int Width(char16_t ch)
    {
        int offset, w;
        stdFont_GetGlyph(font, ch, &offset, &w);
        return w;
    }
    // The advance of a glyph as drawn.
    int Advance(char16_t ch) { return Width(ch) + font->extraSpacing; }
};

// ---------------------------------------------------------------------------
// Loading, lookup and writing.

TEST_F(FontFixture, LoadsRangesGlyphsAndStrip)
{
    UseFont(genFont_TestFont(8));
    EXPECT_STREQ(font->name, "test.sft");
    EXPECT_STREQ(font->strip->name, "FONTSTRIP");
    EXPECT_EQ(font->extraSpacing, 1);
    EXPECT_EQ(font->spaceWidth, 4);
    EXPECT_EQ(font->defaultChar, u'Z');
    ASSERT_NE(font->range.next, nullptr);
    EXPECT_EQ(font->range.next->first, u'0');
    EXPECT_EQ(font->range.next->next, nullptr);
    int offset = -1, w = -1;
    EXPECT_EQ(stdFont_GetGlyph(font, u'C', &offset, &w), 1);
    // Glyphs sit side by side in the strip, so 'C' starts after the widths of A (3) and B (4):
    // offset 7.
    EXPECT_EQ(offset, 3 + 4);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(stdFont_GetGlyph(font, u'1', &offset, &w), 1);
    EXPECT_EQ(w, 6); // glyph 27
    EXPECT_EQ(stdFont_GetGlyph(font, u'a', &offset, &w), 0); // the default does not count here
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(stdFont_HasChar(font, u' '), 1);
    EXPECT_EQ(stdFont_HasChar(font, u'9'), 1);
    EXPECT_EQ(stdFont_HasChar(font, u'a'), 0);
}

TEST_F(FontFixture, WriteGivesTheGeneratorsBytes)
{
    const genFontSpec spec = genFont_TestFont(8);
    UseFont(spec);
    // Writing reproduces the generator's bytes exactly.
    ASSERT_EQ(stdFont_Write("out.sft", font), 1);
    std::string out;
    ASSERT_TRUE(genText_MemGet("out.sft", &out));
    EXPECT_EQ(genBytes(out.begin(), out.end()), genFont_Build(spec));
}

TEST_F(FontFixture, NewAndAddRangeRefuseBackwardRanges)
{
    // AddRange refuses a range whose first character is after its last. A new range is linked
    // straight after the built-in one, with zero glyph widths. Writing fails while the font has no
    // strip, and New refuses a backward range too.
    stdFontRec* made = stdFont_New(2, 5, u'?', u'a', u'z');
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(stdFont_AddRange(made, u'9', u'0'), nullptr);
    stdFontRange* r = stdFont_AddRange(made, u'0', u'9');
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(made->range.next, r);
    EXPECT_EQ(r->glyphs[9].width, 0);
    EXPECT_EQ(stdFont_Write("x.sft", made), 0); // no strip yet
    stdFont_Free(made);
    EXPECT_EQ(stdFont_New(0, 0, 0, 5, 4), nullptr);
}

TEST_F(FontFixture, BreakCharacters)
{
    // ASCII white space, the Unicode line and paragraph separators and wide spaces are break
    // characters. NUL, no-break space, hyphen and zero-width space are not.
    for (char16_t ch : {u' ', u'\t', u'\n', u'\r', u'\v', u'\f', u'\u2028', u'\u2029', u'\u3000', u'\u2003'}) {
        EXPECT_EQ(stdFont_IsBreakChar(ch), 1) << (int)ch;
    }
    for (char16_t ch : {u'a', u'\0', u'\u00a0', u'-', u'\u200b'}) {
        EXPECT_EQ(stdFont_IsBreakChar(ch), 0) << (int)ch;
    }
}

// ---------------------------------------------------------------------------
// Damaged files.

TEST_F(FontFixture, DamagedFilesAreRefused)
{
    // Every fault the generator knows must fail to load and leave at least one log message.
    for (const auto& fault : genFont_AllFaults()) {
        SCOPED_TRACE(fault.second);
        gLog.clear();
        const genBytes b = genFont_BuildFault(fault.first);
        genText_MemPut("bad.sft", std::string(b.begin(), b.end()));
        EXPECT_EQ(stdFont_Load("bad.sft", 0, 0), nullptr);
        EXPECT_FALSE(gLog.empty());
    }
}

// Mend: a range count the file cannot hold (each range takes at least 12
// bytes) is refused before any range is read; a file that does hold many
// ranges loads them all, appended at the tail.
TEST_F(FontFixture, RangeCountIsCappedByTheFileAndManyRangesLoad)
{
    const genBytes good = genFont_Build(genFont_TestFont(8));
    // The third count is one more than the rest of the file could hold at 12 bytes per range.
    const uint32_t counts[] = {0xFFFFFFFFu, 0x10000000u, (uint32_t)(good.size() - 40) / 12 + 1};
    for (uint32_t count : counts) {
        SCOPED_TRACE(count);
        genBytes b = good;
        // Writes the count low byte first into bytes 20 to 23.
        for (int i = 0; i < 4; i++)
            b[20 + i] = (uint8_t)(count >> (8 * i));
        gLog.clear();
        genText_MemPut("bad.sft", std::string(b.begin(), b.end()));
        EXPECT_EQ(stdFont_Load("bad.sft", 0, 0), nullptr);
        EXPECT_TRUE(Logged("cannot hold")) << (gLog.empty() ? "" : gLog.back());
    }

    genFontSpec many = genFont_TestFont(8);
    const auto glyph = many.ranges[0].glyphs[0];
    many.ranges.clear();
    // Builds 30000 one-character ranges, each reusing the first glyph of the test font.
    for (int ch = 0x100; ch < 0x100 + 30000; ch++)
        many.ranges.push_back(genFontRange{(uint16_t)ch, (uint16_t)ch, {glyph}});
    font = LoadSpec(many);
    ASSERT_NE(font, nullptr);
    int ranges = 0;
    // Counts from the built-in first range along the next links.
    for (const stdFontRange* r = &font->range; r; r = r->next)
        ranges++;
    EXPECT_EQ(ranges, 30000);
    EXPECT_EQ(stdFont_HasChar(font, (char16_t)(0x100 + 29999)), 1);
}

TEST_F(FontFixture, GlyphRectanglesAreCheckedAgainstTheStrip)
{
    // One pixel past the strip is refused; exactly at its edge loads.
    genFontSpec spec = genFont_TestFont(8);
    EXPECT_NE((font = LoadSpec(spec)), nullptr);
    stdFont_Free(font);
    font = nullptr;
    // Widening the last glyph of the second range by one pixel takes it past the strip; a negative
    // offset is refused as well.
    spec.ranges[1].glyphs.back().second += 1;
    EXPECT_EQ(LoadSpec(spec), nullptr);
    spec = genFont_TestFont(8);
    spec.ranges[0].glyphs[3].first = -2;
    EXPECT_EQ(LoadSpec(spec), nullptr);
}

// ---------------------------------------------------------------------------
// Scaling.

TEST_F(FontFixture, ScaledLoadRoundsHalvesUp)
{
    const genFontSpec spec = genFont_TestFont(8);
    font = LoadSpec(spec, 750, 500);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->spaceWidth, 3);  // (750 x 4 + 500) / 1000
    EXPECT_EQ(font->extraSpacing, 1); // (750 + 500) / 1000
    const stdFontRange* r = &font->range;
    for (size_t i = 0; i < spec.ranges[0].glyphs.size(); i++) {
        const auto& g = spec.ranges[0].glyphs[i];
        // Each scaled value rounds half up as (scale * value + 500) / 1000.
        EXPECT_EQ(r->glyphs[i].xOffset, (750 * g.first + 500) / 1000);
        EXPECT_EQ(r->glyphs[i].width, (750 * g.second + 500) / 1000);
    }
    // Widths 3, 4, 5, 6 become 2, 3, 4, 5.
    EXPECT_EQ(r->glyphs[0].width, 2);
    EXPECT_EQ(r->glyphs[2].width, 4);
    // A strip height of 8 scaled by 500 gives 4.
    EXPECT_EQ(font->strip->frames[0]->format.height, 4);
}

TEST_F(FontFixture, ScaledGlyphPastTheStripIsCutWhenDrawn)
{
    // 'B' at offset 0, width 3 in a 2-pixel strip: scaled by 1500 it reads
    // (width 5 at offset 0) one pixel past the 3-pixel strip.
    genFontSpec spec = genFont_TestFont(8, 2);
    spec.ranges.resize(1);
    spec.ranges[0] = genFontRange{'B', 'B', {{0, 3}}};
    spec.strip.frames[0].width = 3;
    spec.strip.frames[0].pixels = {1, 2, 3, 4, 5, 6};
    spec.strip.encoding = 0;
    font = LoadSpec(spec, 1500, 1000);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->strip->frames[0]->format.width, 4);
    EXPECT_EQ(font->range.glyphs[0].width, 5);
    NewBuffer(12, 4);
    // The returned advance counts the whole scaled width of 5, even though only the columns inside
    // the strip are painted.
    EXPECT_EQ(stdFont_Draw(buffer, font, 1, 1, 100, u"B", 0), 5 + 2);
    Picture p(12, 4, kBackground);
    p.Glyph(font, u'B', 1, 1, false);
    EXPECT_TRUE(Matches(buffer, p));
    EXPECT_EQ(PixelAt(buffer, 5, 1), kBackground); // the fifth column is past the strip
}

// Mend: a font loaded at a scale and written back loads again, with the
// spacing and strip it had and each glyph as it draws (one rounded a pixel
// past the strip is cut there).
TEST_F(FontFixture, ScaledFontWrittenBackLoadsAgain)
{
    genFontSpec past = genFont_TestFont(8, 2); // a glyph one past the strip once scaled
    past.ranges.resize(1);
    past.ranges[0] = genFontRange{'B', 'B', {{0, 3}}};
    past.strip.frames[0].width = 3;
    past.strip.frames[0].pixels = {1, 2, 3, 4, 5, 6};
    past.strip.encoding = 0;
    const struct {
        const char* name;
        genFontSpec spec;
        int xScale, yScale;
    } cases[] = {{"test font 750 x 500", genFont_TestFont(8), 750, 500},
                 {"test font 16-bit 1250 x 2000", genFont_TestFont(16), 1250, 2000},
                 {"glyph past the strip 1500 x 1000", past, 1500, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stdFontRec* scaled = LoadSpec(c.spec, c.xScale, c.yScale);
        ASSERT_NE(scaled, nullptr);
        ASSERT_EQ(stdFont_Write("again.sft", scaled), 1);
        stdFontRec* again = stdFont_Load("again.sft", 0, 0);
        EXPECT_NE(again, nullptr) << (gLog.empty() ? "" : gLog.back());
        if (again) {
            EXPECT_EQ(again->extraSpacing, scaled->extraSpacing);
            EXPECT_EQ(again->spaceWidth, scaled->spaceWidth);
            const tVBuffer* a = again->strip->frames[0];
            const tVBuffer* b = scaled->strip->frames[0];
            EXPECT_EQ(a->format.width, b->format.width);
            EXPECT_EQ(a->format.height, b->format.height);
            for (const stdFontRange *r = &again->range, *s = &scaled->range; r && s; r = r->next, s = s->next)
                for (int i = 0; i <= r->last - r->first; i++) {
                    EXPECT_EQ(r->glyphs[i].xOffset, s->glyphs[i].xOffset) << r->first + i;
                    // A reloaded glyph's width is the scaled width cut at the strip's right edge:
                    // in the third case min(5, 4 - 0) = 4.
                    EXPECT_EQ(r->glyphs[i].width,
                              std::min(s->glyphs[i].width, b->format.width - s->glyphs[i].xOffset))
                        << r->first + i;
                }
        }
        stdFont_Free(again);
        stdFont_Free(scaled);
    }
}

// ---------------------------------------------------------------------------
// One line.

TEST_F(FontFixture, DrawPaintsEachGlyphFromTheStrip)
{
    UseFont(genFont_TestFont(8));
    // Unkeyed and keyed drawing are each compared with a picture painted the same way. A space
    // advances by spaceWidth alone, while a glyph advances by its width plus extraSpacing.
    for (int keyed = 0; keyed <= 1; keyed++) {
        SCOPED_TRACE(keyed ? "keyed" : "unkeyed");
        NewBuffer(80, 12);
        const int advance = stdFont_Draw(buffer, font, 5, 2, 100, u"AB C09", keyed);
        Picture p(80, 12, kBackground);
        int x = 5;
        for (char16_t ch : std::u16string(u"AB C09")) {
            if (ch == u' ') {
                x += font->spaceWidth;
                continue;
            }
            p.Glyph(font, ch, x, 2, keyed);
            x += Advance(ch);
        }
        EXPECT_EQ(advance, x - 5);
        EXPECT_TRUE(Matches(buffer, p));
    }
}

TEST_F(FontFixture, DefaultGlyphTable)
{
    struct Case {
        const char* what;
        uint16_t defaultChar;
        bool drawsDefault;
    } cases[] = {
        {"default inside a range", u'Z', true},
        {"default outside every range", u'~', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        genFontSpec spec = genFont_TestFont(8);
        spec.defaultChar = c.defaultChar;
        UseFont(spec);
        NewBuffer(40, 10);
        // 'a' is absent. When the default is in a range, 'Z' is drawn in its place; otherwise
        // nothing is painted and the advance is extraSpacing alone, which is 1 here, as DrawChar
        // returns.
        const int advance = stdFont_Draw(buffer, font, 0, 0, 40, u"a", 0);
        Picture p(40, 10, kBackground);
        if (c.drawsDefault) {
            p.Glyph(font, u'Z', 0, 0, false);
            EXPECT_EQ(advance, Advance(u'Z'));
        } else {
            EXPECT_EQ(advance, font->extraSpacing);
        }
        EXPECT_TRUE(Matches(buffer, p));
        EXPECT_EQ(stdFont_DrawChar(buffer, font, 0, 0, u'a', 0), c.drawsDefault ? Advance(u'Z') : 1);
    }
}

// The tab width is eight space widths, with any space width below 2 taken as 2: widths 1, 0 and -3
// give 16, width 9 gives 72 per tab. Stops count from the starting x of 7. "A\tB" with width 4
// reaches 32 and then adds B's 5; eight letters already past 32 go on to 64.
TEST_F(FontFixture, TabStopsTable)
{
    struct Case {
        int spaceWidth;
        const char16_t* text;
        int advance;
    } cases[] = {
        {1, u"\tA", 16 + 4},       {4, u"\tA", 32 + 4},      {4, u"A\tB", 32 + 5},  {2, u"A\tB", 16 + 5},
        {9, u"\t\tA", 144 + 4},    {4, u"ABCDEFGH\tA", 64 + 4}, {0, u"\tA", 16 + 4}, {-3, u"\tA", 16 + 4},
    };
    for (const Case& c : cases) {
        genFontSpec spec = genFont_TestFont(8);
        spec.spaceWidth = c.spaceWidth;
        UseFont(spec);
        NewBuffer(400, 10);
        EXPECT_EQ(stdFont_Draw(buffer, font, 7, 0, 400, c.text, 0), c.advance)
            << "space " << c.spaceWidth << " text length " << std::u16string(c.text).size();
    }
}

TEST_F(FontFixture, WidthLimitIsStrict)
{
    UseFont(genFont_TestFont(8));
    // "AB": A is 3 wide (advance 4), B 4 wide: B ends at 4 + 4 = 8.
    struct Case {
        int maxWidth;
        int advance;
    } cases[] = {{8, 4}, {9, 9}, {3, 0}, {4, 4}};
    for (const Case& c : cases) {
        NewBuffer(40, 10);
        EXPECT_EQ(stdFont_Draw(buffer, font, 10, 0, c.maxWidth, u"AB", 0), c.advance) << c.maxWidth;
        Picture p(40, 10, kBackground);
        if (c.advance >= 4)
            p.Glyph(font, u'A', 10, 0, false);
        if (c.advance >= 9)
            p.Glyph(font, u'B', 14, 0, false);
        EXPECT_TRUE(Matches(buffer, p)) << c.maxWidth;
    }
    // The buffer's right edge limits too.
    NewBuffer(18, 10);
    // From x 10, a buffer 18 wide leaves 8 columns, which stops before B just as a limit of 8
    // does.
    EXPECT_EQ(stdFont_Draw(buffer, font, 10, 0, 100, u"AB", 0), 4);
}

TEST_F(FontFixture, DrawClipsAtEveryEdgeOfTheBuffer)
{
    UseFont(genFont_TestFont(8));
    NewBuffer(20, 6);
    // The negative start cuts the glyphs at the top and left edges.
    stdFont_Draw(buffer, font, -2, -3, 100, u"DC", 0);
    Picture p(20, 6, kBackground);
    p.Glyph(font, u'D', -2, -3, false);
    p.Glyph(font, u'C', -2 + Advance(u'D'), -3, false);
    EXPECT_TRUE(Matches(buffer, p));
    stdFont_DrawChar(buffer, font, 18, 4, u'H', 0); // past the right and bottom edges
    p.Glyph(font, u'H', 18, 4, false);
    EXPECT_TRUE(Matches(buffer, p));
}

TEST_F(FontFixture, DrawAsciiTakesBytesAsCharacterCodes)
{
    UseFont(genFont_TestFont(8));
    NewBuffer(40, 10);
    // The byte 0xC9 is read as character code 0xC9, which is not in the font, so 'Z' is drawn.
    const int advance = stdFont_DrawAscii(buffer, font, 0, 0, 40, "A\xC9", 0);
    Picture p(40, 10, kBackground);
    p.Glyph(font, u'A', 0, 0, false);
    p.Glyph(font, u'Z', Advance(u'A'), 0, false); // 0xC9 is not in the font
    EXPECT_EQ(advance, Advance(u'A') + Advance(u'Z'));
    EXPECT_TRUE(Matches(buffer, p));
}

TEST_F(FontFixture, SixteenBitFontsDrawIntoSixteenBitBuffersOnly)
{
    UseFont(genFont_TestFont(16, 5));
    NewBuffer(30, 6, stdColor_cfRGB565, 0x1234);
    stdFont_Draw(buffer, font, 1, 0, 30, u"KQ", 1);
    Picture p(30, 6, 0x1234);
    p.Glyph(font, u'K', 1, 0, true);
    p.Glyph(font, u'Q', 1 + Advance(u'K'), 0, true);
    EXPECT_TRUE(Matches(buffer, p));
    // An 8-bit destination would be overrun by 16-bit rows: nothing is drawn.
    NewBuffer(30, 6);
    // The full advance is still returned even though nothing is painted.
    EXPECT_EQ(stdFont_Draw(buffer, font, 1, 0, 30, u"KQ", 1), Advance(u'K') + Advance(u'Q'));
    EXPECT_TRUE(Matches(buffer, Picture(30, 6, kBackground)));
}

TEST_F(FontFixture, DrawCenteredFlags)
{
    UseFont(genFont_TestFont(8));
    const int textWidth = stdFont_TextWidth(font, u"AB");
    ASSERT_EQ(textWidth, 9);
    struct Case {
        int flags, x, y;
    } cases[] = {{0, 4, 2}, {1, 4 + (30 - 9) / 2, 2}, {2, 4, 2 + (20 - 8) / 2}, {3, 4 + 10, 2 + 6}};
    for (const Case& c : cases) {
        NewBuffer(50, 30);
        stdFont_DrawCentered(buffer, font, 4, 2, 30, 20, c.flags, u"AB", 0);
        Picture p(50, 30, kBackground);
        p.Glyph(font, u'A', c.x, c.y, false);
        p.Glyph(font, u'B', c.x + Advance(u'A'), c.y, false);
        EXPECT_TRUE(Matches(buffer, p)) << "flags " << c.flags;
    }
    // A box narrower than the text moves nothing.
    NewBuffer(50, 30);
    // The width of 5 also limits drawing: A ends at 3 and is drawn, B would end at 8 and is not.
    stdFont_DrawCentered(buffer, font, 4, 2, 5, 2, 3, u"AB", 0);
    Picture p(50, 30, kBackground);
    p.Glyph(font, u'A', 4, 2, false);
    EXPECT_TRUE(Matches(buffer, p));
}

TEST_F(FontFixture, DrawTabbedUsesTheTableThenEvenStops)
{
    UseFont(genFont_TestFont(8));
    // The table ends at 0, and its stops count from the start x of 3.
    const int stops[] = {20, 50, 0};
    NewBuffer(200, 10);
    const int reached = stdFont_DrawTabbed(buffer, font, 3, 1, 200, stops, u"A\tB\tC\tD\tE", 0);
    Picture p(200, 10, kBackground);
    p.Glyph(font, u'A', 3, 1, false);
    p.Glyph(font, u'B', 3 + 20, 1, false);
    p.Glyph(font, u'C', 3 + 50, 1, false);
    const int d = 50 + Advance(u'C') + 32; // past the table: one tab width on
    p.Glyph(font, u'D', 3 + d, 1, false);
    const int e = d + Advance(u'D') + 32;
    p.Glyph(font, u'E', 3 + e, 1, false);
    EXPECT_TRUE(Matches(buffer, p));
    EXPECT_EQ(reached, e + Advance(u'E'));
    // A stop equal to the position is taken; a trailing tab moves nothing.
    const int exact[] = {4, 0};
    // After A the position is 4, equal to the stop, so B starts there and the result is 4 + 5.
    EXPECT_EQ(stdFont_DrawTabbed(buffer, font, 3, 1, 200, exact, u"A\tB\t", 0), 4 + Advance(u'B'));
    // Without a table it is a plain line.
    EXPECT_EQ(stdFont_DrawTabbed(buffer, font, 3, 1, 200, nullptr, u"A\tB", 0), 32 + Advance(u'B'));
}

// ---------------------------------------------------------------------------
// Line breaking and blocks.

TEST_F(FontFixture, WrapLineTable)
{
    UseFont(genFont_TestFont(8));
    // Advances: A 4, B 5, C 6, D 7, E 4, F 5; space 4.
    struct Case {
        const char* what;
        const char16_t* text;
        int width;
        std::vector<int> counts; // characters per line
    } cases[] = {
        {"second word does not fit", u"ABC DEF", 20, {4, 3}},
        {"both fit", u"ABC DEF", 40, {7}},
        {"right edge reached exactly breaks", u"ABC DEF", 35, {4, 3}},
        {"one unit more fits", u"ABC DEF", 36, {7}},
        {"line feed only where needed", u"AB\nCD", 40, {5}},
        {"line feed as a break", u"AB\nCD", 12, {3, 2}},
        {"word wider than the box stays whole", u"ABCDEF AB", 10, {7, 2}},
        {"separator", u"AB\u2028CD", 12, {3, 2}},
        {"empty", u"", 10, {0}},
        {"leading blanks are a unit of their own", u"  AB", 5, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The box is x, y, width and height. The loop stops at ten lines in case a call makes no
        // progress, and each returned pointer must equal p + n.
        const stdRect rect{0, 0, c.width, 100};
        std::vector<int> counts;
        const char16_t* p = c.text;
        while (p && counts.size() < 10) {
            int n = -1;
            const char16_t* next = stdFont_WrapLine(p, font, 0, &rect, &n);
            counts.push_back(n);
            if (next) {
                EXPECT_EQ(next, p + n);
            }
            p = next;
        }
        EXPECT_EQ(counts, c.counts);
        if (c.text[0]) {
            // Each wrapped line is 1 + 8 pixels tall.
            EXPECT_EQ(stdFont_TextHeight(font, c.text, &rect), (int)c.counts.size() * (1 + 8));
        }
    }
}

TEST_F(FontFixture, WrapLineCountsFromTheGivenX)
{
    UseFont(genFont_TestFont(8));
    const stdRect rect{10, 0, 40, 100}; // right edge 50; the text is 35 wide
    int n = 0;
    // Measured from x 10, the 35-wide text ends at 45, short of 50, so it fits. From x 20 it would
    // reach 55, so only "ABC " fits.
    EXPECT_EQ(stdFont_WrapLine(u"ABC DEF", font, 10, &rect, &n), nullptr);
    EXPECT_EQ(n, 7);
    EXPECT_NE(stdFont_WrapLine(u"ABC DEF", font, 20, &rect, &n), nullptr);
    EXPECT_EQ(n, 4);
}

TEST_F(FontFixture, MeasuringTable)
{
    UseFont(genFont_TestFont(8));
    const stdRect rect{0, 0, 20, 100};
    EXPECT_EQ(stdFont_TextWidth(font, u"AB C"), 4 + 5 + 4 + 6);
    // TextWidthN measures the first n characters and stops at the end of a shorter text.
    EXPECT_EQ(stdFont_TextWidthN(font, u"AB C", 2), 9);
    EXPECT_EQ(stdFont_TextWidthN(font, u"AB", 9), 9);
    // TextWidth takes a tab as one blank of spaceWidth 4.
    EXPECT_EQ(stdFont_TextWidth(font, u"\t"), 4); // a blank here
    // The widest wrapped line at width 20 is "ABC ", which is 19 wide.
    EXPECT_EQ(stdFont_MaxLineWidth(font, u"ABC DEF", &rect), 4 + 5 + 6 + 4);
    EXPECT_EQ(stdFont_MaxLineWidth(font, u"", &rect), 0);
    EXPECT_EQ(stdFont_TextHeight(font, u"", &rect), 0);
    EXPECT_EQ(stdFont_TextHeight(font, nullptr, &rect), 0);
}

TEST_F(FontFixture, DrawWrappedPaintsLinesAndCutsAtTheBottom)
{
    UseFont(genFont_TestFont(8));
    NewBuffer(60, 30);
    // Lines at y 2 and 11; the box ends at row 14, so the second line keeps
    // three rows.
    const stdRect rect{4, 2, 20, 12};
    // The result is the number of lines drawn. The second line starts 9 rows lower, and D's
    // advance of 7 puts E at 11.
    EXPECT_EQ(stdFont_DrawWrapped(buffer, font, 4, 2, &rect, u"ABC DEF", 1), 2);
    Picture p(60, 30, kBackground);
    p.Glyph(font, u'A', 4, 2, true);
    p.Glyph(font, u'B', 8, 2, true);
    p.Glyph(font, u'C', 13, 2, true);
    p.Glyph(font, u'D', 4, 11, true, 3);
    p.Glyph(font, u'E', 11, 11, true, 3);
    p.Glyph(font, u'F', 15, 11, true, 3);
    EXPECT_TRUE(Matches(buffer, p));
}

TEST_F(FontFixture, DrawWrappedTabsCountFromTheLineStart)
{
    UseFont(genFont_TestFont(8));
    NewBuffer(100, 12);
    const stdRect rect{0, 0, 100, 12};
    // The tab counts from the line start at 7, so B lands at 7 + 32.
    stdFont_DrawWrapped(buffer, font, 7, 0, &rect, u"A\tB", 0);
    Picture p(100, 12, kBackground);
    p.Glyph(font, u'A', 7, 0, false);
    p.Glyph(font, u'B', 7 + 32, 0, false);
    EXPECT_TRUE(Matches(buffer, p));
}

TEST_F(FontFixture, DrawAlignedTable)
{
    UseFont(genFont_TestFont(8));
    // The result counts two lines, and each line is centred on its own width. Vertical centring
    // uses the two lines' height of 18: 4 + (40 - 18) / 2 = 15.
    const stdRect rect{10, 4, 20, 40};
    // Lines "ABC " (width 19) and "DEF" (width 16); line height 9.
    struct Case {
        int flags;
        int x1, x2, y1;
    } cases[] = {
        {0, 10, 10, 0},
        {1, 10 + (20 - 19) / 2, 10 + (20 - 16) / 2, 0},
        {2, 10, 10, 4 + (40 - 18) / 2},
        {3, 10 + 0, 10 + 2, 15},
    };
    for (const Case& c : cases) {
        NewBuffer(60, 60);
        EXPECT_EQ(stdFont_DrawAligned(buffer, font, 0, &rect, c.flags, u"ABC DEF", 1), 2);
        Picture p(60, 60, kBackground);
        p.Glyph(font, u'A', c.x1, c.y1, true);
        p.Glyph(font, u'B', c.x1 + 4, c.y1, true);
        p.Glyph(font, u'C', c.x1 + 9, c.y1, true);
        p.Glyph(font, u'D', c.x2, c.y1 + 9, true);
        p.Glyph(font, u'E', c.x2 + 7, c.y1 + 9, true);
        p.Glyph(font, u'F', c.x2 + 11, c.y1 + 9, true);
        EXPECT_TRUE(Matches(buffer, p)) << "flags " << c.flags;
    }
}

TEST_F(FontFixture, DrawAlignedCentredTabsUseScreenStops)
{
    UseFont(genFont_TestFont(8));
    NewBuffer(120, 12);
    // Measured width: A, tab to 32, B -> 37; left = 3 + (100 - 37) / 2 = 34.
    // Drawn: A at 34, the tab goes to screen x 64, B there.
    const stdRect rect{3, 0, 100, 12};
    stdFont_DrawAligned(buffer, font, 0, &rect, 1, u"A\tB", 0);
    Picture p(120, 12, kBackground);
    p.Glyph(font, u'A', 34, 0, false);
    p.Glyph(font, u'B', 64, 0, false);
    EXPECT_TRUE(Matches(buffer, p));
}

// ---------------------------------------------------------------------------
// A font rasterised from the system font.

TEST_F(FontFixture, RasterisedFontDrawsItsGlyphs)
{
    genFontSpec spec;
    std::string error;
    const std::string path = genFont_SystemFontPath();
    // The test is skipped when no system font is found or rasterising fails.
    if (path.empty() || !genFont_Rasterize(path, 14, {{32, 126}}, 8, &spec, &error))
        GTEST_SKIP() << "no rasterised font: " << (path.empty() ? "system font missing" : error);
    UseFont(spec);
    const int height = font->strip->frames[0]->format.height;
    EXPECT_GE(height, 12);
    EXPECT_GT(Width(u'W'), Width(u'i'));
    // Filling with 0xEE keeps the background apart from glyph pixels, so the inked count below
    // finds only painted pixels.
    NewBuffer(200, height + 4, stdColor_cfIndexed8, 0xEE);
    const std::u16string text = u"Hello, Wide World";
    const int advance = stdFont_Draw(buffer, font, 2, 2, 200, text.c_str(), 1);
    Picture p(200, height + 4, 0xEE);
    int x = 2;
    for (char16_t ch : text) {
        if (ch == u' ') {
            x += font->spaceWidth;
            continue;
        }
        p.Glyph(font, ch, x, 2, true);
        x += Advance(ch);
    }
    EXPECT_EQ(advance, x - 2);
    EXPECT_TRUE(Matches(buffer, p));
    int inked = 0;
    for (uint32_t v : p.px)
        inked += v != 0xEE;
    EXPECT_GT(inked, 50); // the glyphs hold ink
}

} // namespace
