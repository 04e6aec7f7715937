// Tests of colour formats: the conversion table between 8-8-8, 5-6-5, 5-5-5
// and 24-bit byte order, the pixel tables with alpha, the nearest palette
// colour (ties, early stop), gamma, HSV and channels from driver masks.
#include "General/stdColor.h"
#include "General/stdCore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

class stdColorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static stdPlatformHooks hs;
        stdCore_InitDefaultHooks(&hs);
        stdCore_Startup(&hs);
    }
};

constexpr stdColorFormat kRGB888_24 = {STDCOLOR_RGB, 24, 8, 8, 8, 16, 8, 0, 0, 0, 0, 0, 0, 0};
constexpr stdColorFormat kRGB888_32 = {STDCOLOR_RGB, 32, 8, 8, 8, 16, 8, 0, 0, 0, 0, 0, 0, 0};
// Red narrower and blue wider than 5-6-5: 4-6-6 at shifts 12/6/0.
constexpr stdColorFormat kRGB466 = {STDCOLOR_RGB, 16, 4, 6, 6, 12, 6, 0, 4, 2, 2, 0, 0, 0};
constexpr stdColorFormat kRGBA1555 = {STDCOLOR_RGBA, 16, 5, 5, 5, 10, 5, 0, 3, 3, 3, 1, 15, 7};
constexpr stdColorFormat kRGBA4444 = {STDCOLOR_RGBA, 16, 4, 4, 4, 8, 4, 0, 4, 4, 4, 4, 12, 4};

TEST_F(stdColorTest, ConvertPixelTable)
{
    const struct {
        const char* what;
        const stdColorFormat* from;
        uint32_t in;
        const stdColorFormat* to;
        uint32_t out;
    } cases[] = {
        // 8-8-8 -> 5-6-5 keeps the top bits of each channel.
        {"888 to 565", &kRGB888_32, 0x00FF8040, &stdColor_cfRGB565, (0x1Fu << 11) | (0x20u << 5) | 0x08u},
        {"888 to 565 low bits dropped", &kRGB888_32, 0x00070307, &stdColor_cfRGB565, 0},
        // 5-6-5 -> 8-8-8 shifts left, no replication of the top bits.
        {"565 to 888", &stdColor_cfRGB565, 0xFFFF, &kRGB888_32, 0x00F8FCF8},
        {"565 to 888 one bit", &stdColor_cfRGB565, 0x0821, &kRGB888_32, 0x00080408},
        {"565 to 555", &stdColor_cfRGB565, 0xFFFF, &stdColor_cfRGB555, 0x7FFF},
        {"555 to 565", &stdColor_cfRGB555, 0x7FFF, &stdColor_cfRGB565, 0xFFDF},
        {"24 to 565", &kRGB888_24, 0x123456, &stdColor_cfRGB565, (0x12u >> 3) << 11 | (0x34u >> 2) << 5 | 0x56u >> 3},
        // Red narrower (5 -> 4: right), blue wider (5 -> 6: left); each channel by its own difference.
        {"565 to 466", &stdColor_cfRGB565, (0x11u << 11) | (0x2Au << 5) | 0x13u, &kRGB466,
         (0x11u >> 1) << 12 | 0x2Au << 6 | 0x13u << 1},
        // Alpha is never carried.
        {"1555 to 555", &kRGBA1555, 0xFFFF, &stdColor_cfRGB555, 0x7FFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stdColor_ConvertPixel(c.to, c.in, c.from), c.out) << c.what;
    }
}

TEST_F(stdColorTest, TwentyFourBitByteOrder)
{
    // Bytes 18, 52, 86: the value 18 x 65536 + 52 x 256 + 86, written back in the same order.
    const uint8_t src[6] = {18, 52, 86, 1, 2, 3};
    uint8_t dst[6] = {};
    stdColor_ConvertPixels(dst, &kRGB888_24, src, &kRGB888_24, 2);
    EXPECT_EQ(0, std::memcmp(src, dst, 6));
    EXPECT_EQ(stdColor_ReadPixel(src, 24), 18u * 65536 + 52u * 256 + 86u);

    uint32_t wide[2] = {};
    stdColor_ConvertPixels(wide, &kRGB888_32, src, &kRGB888_24, 2);
    EXPECT_EQ(wide[0], 0x123456u);
    EXPECT_EQ(wide[1], 0x010203u);

    // A 24-bit destination receives the most significant byte first.
    const uint32_t in32 = 0x00A0B0C0;
    uint8_t out24[3] = {};
    stdColor_ConvertPixels(out24, &kRGB888_24, &in32, &kRGB888_32, 1);
    EXPECT_EQ(out24[0], 0xA0);
    EXPECT_EQ(out24[1], 0xB0);
    EXPECT_EQ(out24[2], 0xC0);
}

TEST_F(stdColorTest, ConvertPixelsStepsByBothDepths)
{
    const uint16_t src[3] = {0xF800, 0x07E0, 0x001F};
    uint8_t dst[9];
    std::memset(dst, 0xEE, sizeof dst);
    stdColor_ConvertPixels(dst, &kRGB888_24, src, &stdColor_cfRGB565, 3);
    const uint8_t want[9] = {0xF8, 0, 0, 0, 0xFC, 0, 0, 0, 0xF8};
    EXPECT_EQ(0, std::memcmp(dst, want, 9));
}

int g_asserts;
void CountAssert(const char*, const char*, int)
{
    ++g_asserts;
}

TEST_F(stdColorTest, UnsupportedSourceDepthAsserts)
{
    stdPlatform_pHS->assert = CountAssert;
    g_asserts = 0;
    stdColorFormat odd = stdColor_cfRGB565;
    odd.bpp = 12;
    uint16_t in = 0x1234, out = 0x5555;
    stdColor_ConvertPixels(&out, &stdColor_cfRGB565, &in, &odd, 1);
    EXPECT_EQ(g_asserts, 1);
    EXPECT_EQ(out, 0x5555);
}

TEST_F(stdColorTest, PixelTables)
{
    uint8_t palette[768];
    for (int i = 0; i < 768; ++i)
        palette[i] = (uint8_t)(i * 7);
    uint16_t plain[256], keyed[256], alpha[256];
    EXPECT_EQ(stdColor_MakePixelTable(palette, plain, &stdColor_cfRGB565), 1);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(plain[i], stdColor_PaletteIndexToPixel(i, palette, &stdColor_cfRGB565)) << i;
    }
    EXPECT_EQ(plain[1], (uint16_t)((21 >> 3) << 11 | (28 >> 2) << 5 | (35 >> 3)));
    // Only the low byte of an index counts.
    EXPECT_EQ(stdColor_PaletteIndexToPixel(0x101, palette, &stdColor_cfRGB565), plain[1]);

    // 1-bit alpha at bit 15: entry 0 transparent, every other entry bit 15 set.
    stdColor_MakePixelTableKeyed(palette, keyed, &kRGBA1555);
    EXPECT_EQ(keyed[0] & 0x8000, 0);
    for (int i = 1; i < 256; ++i) {
        ASSERT_EQ(keyed[i] & 0x8000, 0x8000) << i;
    }

    stdColor_MakePixelTableAlpha(palette, alpha, &kRGBA4444, 0x80);
    EXPECT_EQ(alpha[0] >> 12, 0);
    EXPECT_EQ(alpha[7] >> 12, 0x8);
    EXPECT_EQ(alpha[7] & 0x0FFF, stdColor_PaletteIndexToPixel(7, palette, &kRGBA4444));

    // A format read from a file may carry losses and shifts past a word:
    // those channels drop out, the others still pack.
    const stdColorFormat wild = {STDCOLOR_RGBA, 16, 5, 6, 5, 11, 40, 0, 32, 2, -1, 1, 99, 7};
    EXPECT_EQ(stdColor_PaletteIndexToPixel(1, palette, &wild), 0u);
    stdColor_MakePixelTableKeyed(palette, alpha, &wild);
    EXPECT_EQ(alpha[1], 0);
    const stdColorFormat wideRed = {STDCOLOR_RGB, 16, 5, 6, 5, 11, 40, 0, 3, 2, 33, 0, 0, 0};
    EXPECT_EQ(stdColor_PaletteIndexToPixel(1, palette, &wideRed), (uint32_t)(21 >> 3) << 11);
}

TEST_F(stdColorTest, FindClosestIndex)
{
    uint8_t palette[768] = {};
    palette[3 * 2 + 0] = 200;           // entry 2: red
    palette[3 * 3 + 0] = 200;           // entry 3: the same red (a tie)
    palette[3 * 5 + 1] = 100;           // entry 5: green 100
    palette[3 * 6 + 1] = 100;           // entry 6: green 100 too
    palette[3 * 7 + 2] = 255;           // entry 7: blue

    EXPECT_EQ(stdColor_FindClosestIndex(palette, 256, 190, 0, 0), 2) << "a tie keeps the lower index";
    EXPECT_EQ(stdColor_FindClosestIndex(palette, 256, 0, 0, 250), 7);
    EXPECT_EQ(stdColor_FindClosestIndex(palette, 0, 10, 10, 10), 0);
    // Channels are weighted: blue 60 away (0.114 x 3600) is nearer than red 40 away (0.299 x 1600).
    const uint8_t weighted[6] = {40, 0, 0, 0, 0, 60};
    EXPECT_EQ(stdColor_FindClosestIndex(weighted, 2, 0, 0, 0), 1);

    // An exact match at 5 stops the search: entry 6 may hold anything after it.
    uint8_t small[3 * 7] = {};
    small[0] = 255; // entry 0 far away
    small[3 * 5 + 1] = 100;
    small[3 * 6 + 1] = 100;
    EXPECT_EQ(stdColor_FindClosestIndex(small, 7, 0, 100, 0), 5);
    // With only 6 entries readable the search must not look further than 5 on an exact match.
    EXPECT_EQ(stdColor_FindClosestIndex(small, 6, 0, 100, 0), 5);
}

TEST_F(stdColorTest, FindClosestStopsAtExactMatch)
{
    // Entries after an exact match are never read: put the palette at the
    // end of a guarded block so a read past entry 5 would be caught by ASan.
    uint8_t* block = new uint8_t[18];
    std::memset(block, 0, 18);
    block[15] = 9;
    block[16] = 9;
    block[17] = 9; // entry 5 = (9, 9, 9)
    EXPECT_EQ(stdColor_FindClosestIndex(block, 100, 9, 9, 9), 5);
    delete[] block;
}

TEST_F(stdColorTest, Gamma)
{
    uint8_t src[768], dst[768];
    for (int i = 0; i < 768; ++i)
        src[i] = (uint8_t)(i & 0xFF);
    stdColor_GammaCorrect(dst, src, 256, 1.0);
    EXPECT_EQ(0, std::memcmp(src, dst, 768));

    stdColor_GammaCorrect(dst, src, 256, 0.5);
    EXPECT_EQ(dst[64], 127); // 255 x sqrt(64/255) = 127.75
    EXPECT_EQ(dst[0], 0);
    EXPECT_EQ(dst[255], 255);

    // In place, only count triples.
    uint8_t same[6] = {64, 64, 64, 64, 64, 64};
    stdColor_GammaCorrect(same, same, 1, 0.5);
    EXPECT_EQ(same[2], 127);
    EXPECT_EQ(same[3], 64);
}

TEST_F(stdColorTest, HsvRoundTrip)
{
    float h, s, v;
    stdColor_RGBToHSV(255, 0, 0, &h, &s, &v);
    EXPECT_FLOAT_EQ(h, 0);
    EXPECT_FLOAT_EQ(s, 1);
    EXPECT_FLOAT_EQ(v, 1);
    stdColor_RGBToHSV(0, 0, 255, &h, &s, &v);
    EXPECT_FLOAT_EQ(h, 240);
    stdColor_RGBToHSV(255, 0, 128, &h, &s, &v);
    EXPECT_GT(h, 300);
    EXPECT_LT(h, 360);
    stdColor_RGBToHSV(0, 0, 0, &h, &s, &v);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(h, 0);

    float r0, g0, b0, r1, g1, b1;
    stdColor_HSVToRGB(0, 0.5f, 0.8f, &r0, &g0, &b0);
    stdColor_HSVToRGB(360, 0.5f, 0.8f, &r1, &g1, &b1);
    EXPECT_EQ(r0, r1);
    EXPECT_EQ(g0, g1);
    EXPECT_EQ(b0, b1);

    stdColor_RGBToHSV(30, 200, 90, &h, &s, &v);
    float r, g, b;
    stdColor_HSVToRGB(h, s, v, &r, &g, &b);
    EXPECT_NEAR(r, 30, 0.01);
    EXPECT_NEAR(g, 200, 0.01);
    EXPECT_NEAR(b, 90, 0.01);

    // A hue above 360 leaves the outputs as they were.
    r = g = b = -1;
    stdColor_HSVToRGB(400, 1, 1, &r, &g, &b);
    EXPECT_EQ(r, -1);
    // Grey: every channel value x 255.
    stdColor_HSVToRGB(123, 0, 0.5f, &r, &g, &b);
    EXPECT_FLOAT_EQ(r, 127.5f);
    EXPECT_FLOAT_EQ(b, 127.5f);
}

TEST_F(stdColorTest, ChannelFromMask)
{
    const struct {
        uint32_t mask;
        int bits, shift, loss;
    } cases[] = {
        {0xF800, 5, 11, 3}, {0x07E0, 6, 5, 2}, {0x001F, 5, 0, 3},
        {0x7C00, 5, 10, 3}, {0x00FF0000, 8, 16, 0}, {0x0F00, 4, 8, 4},
    };
    for (const auto& c : cases) {
        int32_t bits, shift, loss;
        stdColor_ChannelFromMask(c.mask, &bits, &shift, &loss);
        EXPECT_EQ(bits, c.bits) << std::hex << c.mask;
        EXPECT_EQ(shift, c.shift) << std::hex << c.mask;
        EXPECT_EQ(loss, c.loss) << std::hex << c.mask;
    }
}

TEST_F(stdColorTest, LoadPalette)
{
    char path[] = "/tmp/stdColorTestXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    uint8_t bytes[800];
    for (int i = 0; i < 800; ++i)
        bytes[i] = (uint8_t)(i * 3);
    ASSERT_EQ(write(fd, bytes, sizeof bytes), (ssize_t)sizeof bytes);
    close(fd);

    uint8_t palette[768] = {};
    EXPECT_EQ(stdColor_LoadPalette(path, palette), 1);
    EXPECT_EQ(0, std::memcmp(palette, bytes, 768));

    // A short file fills what it has and leaves the rest.
    FILE* f = fopen(path, "wb");
    fwrite(bytes, 1, 10, f);
    fclose(f);
    std::memset(palette, 0xAB, sizeof palette);
    EXPECT_EQ(stdColor_LoadPalette(path, palette), 1);
    EXPECT_EQ(palette[9], bytes[9]);
    EXPECT_EQ(palette[10], 0xAB);
    unlink(path);

    std::memset(palette, 0xCD, sizeof palette);
    EXPECT_EQ(stdColor_LoadPalette("/nonexistent/palette.pal", palette), 0);
    EXPECT_EQ(palette[0], 0xCD);
}

} // namespace
