// The presenter's conversion of 8-bit pages through the palette: every index
// of every row position (row starts, 64-pixel steps, tails shorter than four
// pixels) gives its palette colour with alpha 255, rows stay within their
// width and pitch, and the words between rows are left alone. Each way of
// converting is forced in turn, so a machine with the byte permutes still
// checks the portable loop that a machine without them runs.
#include "Platform/platDisplay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// A palette whose red, green and blue differ for every index, so a word that
// took the wrong index or channel names it.
std::vector<uint8_t> TestPalette()
{
    std::vector<uint8_t> p(768);
    for (int i = 0; i < 256; ++i) {
        p[3 * i] = (uint8_t)i;
        p[3 * i + 1] = (uint8_t)(255 - i);
        p[3 * i + 2] = (uint8_t)(i * 7 + 3);
    }
    return p;
}

uint32_t ModelWord(const std::vector<uint8_t>& palette, uint8_t index)
{
    return 0xFF000000u | (uint32_t)palette[3 * index] << 16 | (uint32_t)palette[3 * index + 1] << 8 |
           palette[3 * index + 2];
}

// The run-time choice, then every path this machine has, forced.
struct Converter {
    const char* name;
    bool forced;
    platConvertPath path;
};
std::vector<Converter> Converters()
{
    std::vector<Converter> out = {{"run-time choice", false, PLAT_CONVERT_PORTABLE},
                                  {"portable", true, PLAT_CONVERT_PORTABLE}};
    if (platDisplay_HasConvertPath(PLAT_CONVERT_BYTE_PERMUTES))
        out.push_back({"byte permutes", true, PLAT_CONVERT_BYTE_PERMUTES});
    return out;
}

void Convert(const Converter& c, uint32_t* dest, int destPitch, const uint8_t* src, int srcPitch, int width,
             int height, const std::vector<uint8_t>& palette)
{
    if (c.forced)
        ASSERT_TRUE(platDisplay_ConvertRowsBy(c.path, dest, destPitch, src, srcPitch, width, height,
                                              PLAT_PIXELS_INDEXED8, palette.data()));
    else
        platDisplay_ConvertRows(dest, destPitch, src, srcPitch, width, height, PLAT_PIXELS_INDEXED8, palette.data());
}

struct ConvertCase {
    int width, height, srcPitch, destPitch;
};

TEST(PlatDisplayConvert, IndexedRowsMatchThePaletteAtEveryPosition)
{
    const ConvertCase cases[] = {
        {1, 1, 1, 1},        // a single pixel
        {3, 2, 4, 5},        // shorter than one group of four
        {63, 3, 64, 70},     // one short of a 64-pixel step
        {64, 3, 64, 64},     // exactly one step
        {67, 4, 72, 80},     // a step and a tail of three
        {200, 5, 203, 211},  // several steps, odd pitches
        {640, 4, 640, 640},  // a page row
    };
    const std::vector<uint8_t> palette = TestPalette();
    constexpr uint32_t kUntouched = 0x12345678u;
    for (const Converter& way : Converters()) {
        SCOPED_TRACE(way.name);
        for (const ConvertCase& c : cases) {
            std::vector<uint8_t> src((size_t)c.srcPitch * c.height);
            for (size_t i = 0; i < src.size(); ++i)
                src[i] = (uint8_t)(i * 37 + i / 251); // every index, in no order a lookup could guess
            std::vector<uint32_t> dest((size_t)c.destPitch * c.height + 1, kUntouched);
            Convert(way, dest.data(), c.destPitch, src.data(), c.srcPitch, c.width, c.height, palette);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.destPitch; ++x) {
                    const uint32_t got = dest[(size_t)y * c.destPitch + x];
                    if (x < c.width) {
                        const uint8_t index = src[(size_t)y * c.srcPitch + x];
                        ASSERT_EQ(ModelWord(palette, index), got)
                            << c.width << " wide: pixel " << x << " of row " << y << " (index " << (int)index << ")";
                    } else {
                        ASSERT_EQ(kUntouched, got) << c.width << " wide: word " << x << " of row " << y << " past it";
                    }
                }
            EXPECT_EQ(kUntouched, dest.back()) << c.width << " wide: the word after the last row";
        }
    }
}

TEST(PlatDisplayConvert, EveryIndexTakesItsOwnEntry)
{
    // All 256 indices in one row of a 64-pixel multiple and again shifted by
    // one, so each index is looked up both in a step and in a tail.
    const std::vector<uint8_t> palette = TestPalette();
    std::vector<uint8_t> src(2 * 257);
    for (int i = 0; i < 256; ++i) {
        src[(size_t)i] = (uint8_t)i;
        src[257 + 1 + (size_t)i] = (uint8_t)i;
    }
    for (const Converter& way : Converters()) {
        std::vector<uint32_t> dest(2 * 257);
        Convert(way, dest.data(), 257, src.data(), 257, 257, 2, palette);
        for (int i = 0; i < 256; ++i) {
            EXPECT_EQ(ModelWord(palette, (uint8_t)i), dest[(size_t)i]) << way.name << ": index " << i << " in row 0";
            EXPECT_EQ(ModelWord(palette, (uint8_t)i), dest[257 + 1 + (size_t)i])
                << way.name << ": index " << i << " in row 1";
        }
    }
}

// The portable loop is there on every processor; a path this processor lacks
// is refused without a word written.
TEST(PlatDisplayConvert, ForcedPathsAreRefusedWhereAbsent)
{
    EXPECT_TRUE(platDisplay_HasConvertPath(PLAT_CONVERT_PORTABLE));
    const std::vector<uint8_t> palette = TestPalette();
    const uint8_t src[4] = {1, 2, 3, 4};
    for (platConvertPath path : {PLAT_CONVERT_PORTABLE, PLAT_CONVERT_BYTE_PERMUTES}) {
        uint32_t dest[4] = {0, 0, 0, 0};
        const bool has = platDisplay_HasConvertPath(path);
        EXPECT_EQ(has, platDisplay_ConvertRowsBy(path, dest, 4, src, 4, 4, 1, PLAT_PIXELS_INDEXED8, palette.data()));
        EXPECT_EQ(has ? ModelWord(palette, 4) : 0u, dest[3]) << "path " << (int)path;
    }
    if (!platDisplay_HasConvertPath(PLAT_CONVERT_BYTE_PERMUTES))
        std::printf("note: no AVX-512 VBMI here; the byte-permute path is not checked on this machine\n");
}

} // namespace
