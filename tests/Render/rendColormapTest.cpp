// Colormaps: ".cmp" round trips for every table combination, the grey-ramp
// fallback, table alignment, the builders and the current/palette choice;
// files live in memory behind the hook table's file slots.
#include "General/stdColor.h"
#include "General/stdCore.h"
#include "Render/rendColormap.h"
#include "Render/rendCore.h"
#include "genRender.h"
#include "genText.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Str(const genBytes& b) { return std::string(b.begin(), b.end()); }

struct ColormapFixture : ::testing::Test {
    stdPlatformHooks hooks{};
    rendColormap cmap{};
    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hooks);
        genText_MemInstall(&hooks);
        hooks.printError = CaptureLog;
        hooks.printWarning = CaptureLog;
        stdCore_Startup(&hooks);
        genText_MemClear();
        gLog.clear();
        rendColormap_pCurrent = nullptr;
        rendColormap_pPalette = nullptr;
    }
    void TearDown() override
    {
        rendColormap_FreeContents(&cmap);
        rendColormap_pCurrent = nullptr;
        rendColormap_pPalette = nullptr;
        EXPECT_EQ(genText_MemOpenCount(), 0);
        genText_MemClear();
        stdCore_Shutdown();
    }
};

bool Aligned256(const void* p) { return ((uintptr_t)p & 255) == 0; }

// Each flag set is built, read, checked table by table, written back and compared with the input
// bytes. The fixture's single record is reused, so each pass frees it before the next read.
TEST_F(ColormapFixture, RoundTripKeepsEveryTableByFlags)
{
    for (uint32_t flags : {0u, 1u, 4u, 5u}) {
        SCOPED_TRACE(flags);
        const genColormapSpec spec = genColormap_Synthetic(flags);
        const genBytes bytes = genColormap_Build(spec);
        genText_MemPut("in.cmp", Str(bytes));
        // A successful read returns 1 and stores the file name unchanged here, because this path
        // has no backslash.
        ASSERT_EQ(rendColormap_Read("in.cmp", &cmap), 1);
        EXPECT_STREQ(cmap.name, "in.cmp");
        EXPECT_EQ(cmap.flags, flags);
        EXPECT_EQ(memcmp(cmap.palette, spec.palette.data(), 768), 0);
        ASSERT_NE(cmap.aLightLevels, nullptr);
        EXPECT_TRUE(Aligned256(cmap.aLightLevels));
        EXPECT_EQ(memcmp(cmap.aLightLevels, spec.light.data(), 64 * 256), 0);
        // Every colormap can feed the 16-bit drawers.
        EXPECT_NE(cmap.aLightLevels16, nullptr);
        // With bit 0 clear, neither the translucency table nor the 16-bit-to-index table exists,
        // even when bit 2 is set.
        if (flags & 1) {
            ASSERT_NE(cmap.aTranslucency, nullptr);
            EXPECT_TRUE(Aligned256(cmap.aTranslucency));
            EXPECT_EQ(memcmp(cmap.aTranslucency, spec.translucency.data(), 65536), 0);
            ASSERT_NE(cmap.aRgbToIndex, nullptr);
            // Only with bit 2 also set does the file carry the 16-bit-to-index table. Otherwise it
            // is built, so its bytes are not compared with the spec.
            if (flags & 4) {
                EXPECT_EQ(memcmp(cmap.aRgbToIndex, spec.rgb565.data(), 65536), 0);
            }
        } else {
            EXPECT_EQ(cmap.aTranslucency, nullptr);
            EXPECT_EQ(cmap.aRgbToIndex, nullptr);
        }

        ASSERT_EQ(rendColormap_Write("out.cmp", &cmap), 1);
        std::string written;
        ASSERT_TRUE(genText_MemGet("out.cmp", &written));
        ASSERT_EQ(written.size(), bytes.size());
        // The 5-5-5 table is rebuilt from the palette; all before it is the input.
        const size_t kept = (flags & 5) == 5 ? bytes.size() - 65536 : bytes.size();
        EXPECT_EQ(written.substr(0, kept), Str(bytes).substr(0, kept));
        rendColormap_FreeContents(&cmap);
        // A clean read and write must log no error or warning through the captured log.
        EXPECT_TRUE(gLog.empty());
    }
}

// The sizes follow from the offsets that the damaged-file cases use. A 64-byte header plus the
// 768-byte palette puts the light rows at 832. Adding 64 rows of 256 gives 17216, and the
// 65536-byte translucency table gives 82752. Flags 5 add two more 65536-byte tables, giving
// 213824.
TEST_F(ColormapFixture, FileLengthFollowsTheFlags)
{
    EXPECT_EQ(genColormap_Build(genColormap_Synthetic(0)).size(), 17216u);
    EXPECT_EQ(genColormap_Build(genColormap_Synthetic(4)).size(), 17216u); // bit 2 alone adds nothing
    EXPECT_EQ(genColormap_Build(genColormap_Synthetic(1)).size(), 82752u);
    EXPECT_EQ(genColormap_Build(genColormap_Synthetic(5)).size(), 213824u);
}

TEST_F(ColormapFixture, SixteenBitLightTableIsBuiltFromThePaletteTowardBlack)
{
    // Flags 4 give no translucency or 16-bit-to-index table, yet the 16-bit light table is still
    // built.
    genText_MemPut("a.cmp", Str(genColormap_Build(genColormap_Synthetic(4))));
    ASSERT_EQ(rendColormap_Read("a.cmp", &cmap), 1);
    // Entries below 32 are unlit: every row holds the packed colour.
    const auto pack = [](int r, int g, int b) { return (uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); };
    const uint8_t* p = cmap.palette;
    // Entry 10 is read from palette bytes 30 to 32 and must be identical in the first, middle and
    // last rows.
    for (int row : {0, 31, 63}) {
        EXPECT_EQ(cmap.aLightLevels16[row * 256 + 10], pack(p[30], p[31], p[32]));
    }
    // Row 0 is the target itself, row 63 one step of 1/64 toward it.
    EXPECT_EQ(cmap.aLightLevels16[0 * 256 + 200], 0);
    const int r = p[600], g = p[601], b = p[602];
    // For example, a channel of 200 becomes 200 - 3.125 = 196.875, which rounds to 197 before
    // packing. The expected value rounds each channel before the 5-6-5 truncation.
    const auto step = [](int c) { return (int)std::lrint(c - c / 64.0); };
    EXPECT_EQ(cmap.aLightLevels16[63 * 256 + 200], pack(step(r), step(g), step(b)));
}

struct BadColormapCase {
    const char* name;
    // The file is cut to cutAt - 1 bytes. Thus 1 gives an empty file, and 0 would leave the length
    // alone.
    size_t cutAt; // 0: keep the length
    bool badMagic;
};

// Every damaged variant must still read successfully (return 1) but yield the built-in grey ramp
// with exactly one log line. The damage runs from an altered first byte through truncation at each
// section boundary.
TEST_F(ColormapFixture, WrongMagicOrShortFileFallsBackToTheGreyRamp)
{
    const BadColormapCase cases[] = {
        {"wrong magic", 0, true},
        {"empty", 1, false},
        {"cut in the header", 30, false},
        {"cut in the palette", 64 + 100, false},
        {"cut in the light rows", 832 + 5000, false},
        {"cut in the translucency", 17216 + 100, false},
        {"cut in the 16-bit tables", 82752 + 65536 + 10, false},
    };
    for (const BadColormapCase& c : cases) {
        SCOPED_TRACE(c.name);
        gLog.clear();
        // Each case starts from a full flags-5 file, so the cut can land in any section, including
        // the trailing 16-bit tables.
        std::string bytes = Str(genColormap_Build(genColormap_Synthetic(5)));
        if (c.badMagic)
            bytes[0] = 'X';
        if (c.cutAt)
            bytes.resize(c.cutAt - 1);
        genText_MemPut("misc\\cmp\\bad.cmp", bytes);
        ASSERT_EQ(rendColormap_Read("misc\\cmp\\bad.cmp", &cmap), 1);
        // The fallback replaces the name as well, so the path of the damaged file is not kept.
        EXPECT_STREQ(cmap.name, "GREYRAMP.CMP");
        EXPECT_EQ(cmap.flags, 0u);
        // In the ramp, palette entry 200 is grey level 200, which is checked at byte offset 3 *
        // 200.
        EXPECT_EQ(cmap.palette[600], 200);
        EXPECT_EQ(cmap.palette[601], 200);
        EXPECT_EQ(cmap.palette[602], 200);
        EXPECT_EQ(cmap.tintRed, 1.0f);
        EXPECT_EQ(cmap.aTranslucency, nullptr);
        ASSERT_NE(cmap.aLightLevels, nullptr);
        EXPECT_TRUE(Aligned256(cmap.aLightLevels));
        // The ramp's light rows run from 0 in row 0 up to the entry itself in row 63, as entry 77
        // shows.
        EXPECT_EQ(cmap.aLightLevels[63 * 256 + 77], 77);
        EXPECT_EQ(cmap.aLightLevels[0 * 256 + 77], 0);
        EXPECT_EQ(gLog.size(), 1u);
        rendColormap_FreeContents(&cmap);
    }
}

// Mend: a tint that is not a finite number refuses the file: the grey ramp
// stands in for it, as for any damaged colormap, with a log line.
TEST_F(ColormapFixture, NonFiniteTintFallsBackToTheGreyRamp)
{
    // Each case damages one tint channel of an otherwise complete flags-5 file.
    const struct {
        const char* name;
        int channel;
        float value;
    } cases[] = {{"red nan", 0, NAN}, {"green inf", 1, INFINITY}, {"blue -inf", 2, -INFINITY}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gLog.clear();
        genColormapSpec spec = genColormap_Synthetic(5);
        spec.tint[c.channel] = c.value;
        genText_MemPut("misc\\cmp\\tint.cmp", Str(genColormap_Build(spec)));
        ASSERT_EQ(rendColormap_Read("misc\\cmp\\tint.cmp", &cmap), 1);
        EXPECT_STREQ(cmap.name, "GREYRAMP.CMP");
        // All three tints return to 1.0, not just the one that was damaged, because the whole
        // record is the fallback.
        EXPECT_EQ(cmap.tintRed, 1.0f);
        EXPECT_EQ(cmap.tintGreen, 1.0f);
        EXPECT_EQ(cmap.tintBlue, 1.0f);
        EXPECT_TRUE(Logged("not a finite number"));
        rendColormap_FreeContents(&cmap);
    }
}

TEST_F(ColormapFixture, MissingFileLeavesTheRecordAlone)
{
    // The name is preset so that any write by a failed read would show.
    strcpy(cmap.name, "kept");
    // A file that cannot be opened returns 0, unlike a damaged one, and no fallback is loaded.
    EXPECT_EQ(rendColormap_Read("none.cmp", &cmap), 0);
    EXPECT_STREQ(cmap.name, "kept");
    // The allocating loader reports the same failure as a null pointer.
    EXPECT_EQ(rendColormap_Load("none.cmp"), nullptr);
}

TEST_F(ColormapFixture, NameIsThePartAfterTheLastBackslash)
{
    genText_MemPut("misc\\cmp\\dflt.cmp", Str(genColormap_Build(genColormap_Synthetic(0))));
    // Load allocates the record, so it must be released with rendColormap_Free rather than
    // FreeContents.
    rendColormap* loaded = rendColormap_Load("misc\\cmp\\dflt.cmp");
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->name, "dflt.cmp");
    rendColormap_Free(loaded);
}

TEST_F(ColormapFixture, FreeContentsClearsThePointers)
{
    genText_MemPut("a.cmp", Str(genColormap_Build(genColormap_Synthetic(5))));
    ASSERT_EQ(rendColormap_Read("a.cmp", &cmap), 1);
    // Both the aligned table pointers and the raw blocks behind them must be cleared. Otherwise a
    // second free, or the fixture's TearDown free, would release them again.
    rendColormap_FreeContents(&cmap);
    EXPECT_EQ(cmap.aLightLevels, nullptr);
    EXPECT_EQ(cmap.pLightLevelsBlock, nullptr);
    EXPECT_EQ(cmap.aTranslucency, nullptr);
    EXPECT_EQ(cmap.pTranslucencyBlock, nullptr);
    EXPECT_EQ(cmap.aLightLevels16, nullptr);
    EXPECT_EQ(cmap.aRgbToIndex, nullptr);
    rendColormap_FreeContents(&cmap); // a second free does nothing
}

TEST_F(ColormapFixture, FirstCurrentColormapBecomesThePaletteColormap)
{
    rendColormap a{}, b{};
    // A null current colormap is accepted with 1 and does not set the palette colormap.
    EXPECT_EQ(rendColormap_SetCurrent(nullptr), 1);
    EXPECT_EQ(rendColormap_pPalette, nullptr);
    rendColormap_SetCurrent(&a);
    EXPECT_EQ(rendColormap_pCurrent, &a);
    EXPECT_EQ(rendColormap_pPalette, &a);
    // Only the first non-null current colormap is taken as the palette colormap. Later ones leave
    // it alone until it is set explicitly.
    rendColormap_SetCurrent(&b);
    EXPECT_EQ(rendColormap_pCurrent, &b);
    EXPECT_EQ(rendColormap_pPalette, &a);
    rendColormap_SetPaletteColormap(&b);
    EXPECT_EQ(rendColormap_pPalette, &b);
}

int gPaletteCalls;
int gLastAlpha;
// This stands in for the Direct3D palette hook. It counts calls and keeps the alpha passed last.
int CountPalette(const uint8_t*, uint8_t alpha)
{
    gPaletteCalls++;
    gLastAlpha = alpha;
    return 1;
}

TEST_F(ColormapFixture, PaletteGoesToTheDirect3DSideOncePerChange)
{
    gPaletteCalls = 0;
    // The previous hook and hardware switch are restored at the end, so the global state does not
    // leak into other tests.
    rendColormap_SetPaletteFn previous = rendColormap_SetD3DPaletteHook(CountPalette);
    const int previousHardware = rendCore_hardware;
    rendCore_hardware = 1;
    rendColormap a{}, b{};
    rendColormap_SetCurrent(&a);
    rendColormap_SetCurrent(&b);
    // The palette colormap changed only once (to a), so the hook ran once. Making b current does
    // not call it again.
    EXPECT_EQ(gPaletteCalls, 1);
    EXPECT_EQ(gLastAlpha, 90);
    rendColormap_SetPaletteColormap(&a); // already the palette colormap
    EXPECT_EQ(gPaletteCalls, 1);
    // A null palette colormap does not reach the hook.
    rendColormap_SetPaletteColormap(nullptr);
    EXPECT_EQ(gPaletteCalls, 1);
    rendColormap_SetPaletteColormap(&b);
    EXPECT_EQ(gPaletteCalls, 2);
    rendCore_hardware = previousHardware;
    rendColormap_SetD3DPaletteHook(previous);
}

TEST_F(ColormapFixture, SoftwareRendererKeepsThePaletteFromDirect3D)
{
    gPaletteCalls = 0;
    rendColormap_SetPaletteFn previous = rendColormap_SetD3DPaletteHook(CountPalette);
    const int previousHardware = rendCore_hardware;
    rendCore_hardware = 0;
    // With the hardware switch off, the palette colormap still changes but the hook is never
    // called.
    rendColormap a{}, b{};
    rendColormap_SetCurrent(&a);
    EXPECT_EQ(rendColormap_pPalette, &a);
    rendColormap_SetPaletteColormap(&b);
    EXPECT_EQ(rendColormap_pPalette, &b);
    EXPECT_EQ(gPaletteCalls, 0);
    rendCore_hardware = previousHardware;
    rendColormap_SetD3DPaletteHook(previous);
}

TEST_F(ColormapFixture, LightLevelsFadeTowardTheTargetAndSkipTheReservedEntries)
{
    const std::array<uint8_t, 768> palette = genColormap_DemoPalette();
    std::vector<uint8_t> table(64 * 256);
    // Target 0, 0, 0 asks for a fade toward black. A return of 1 means the table was built.
    ASSERT_EQ(rendColormap_BuildLightLevels(table.data(), palette.data(), 0, 0, 0), 1);
    // The first 32 entries are copied unchanged into every row, so they never dim.
    for (int i = 0; i < 32; i++)
        for (int row : {0, 40, 63}) {
            EXPECT_EQ(table[row * 256 + i], i);
        }
    for (int i = 32; i < 256; i++) {
        // Row 63 is full brightness: each entry maps to itself.
        EXPECT_EQ(table[63 * 256 + i], i);
        // Row 0 is the target: the darkest searchable entry, never 0 or 255.
        EXPECT_NE(table[i], 0);
        EXPECT_NE(table[i], 255);
        const uint8_t* c = &palette[3 * table[i]];
        // The chosen entry's channels sum to at most 24, so it is close to black.
        EXPECT_LE(c[0] + c[1] + c[2], 3 * 8) << i;
    }
}

TEST_F(ColormapFixture, RgbToIndexAndTranslucencyUseTheNearestSearchableEntry)
{
    // A grey palette: the nearest entry of grey level g is g, limited to 1..254.
    std::array<uint8_t, 768> grey{};
    // Entry i is grey level i, so the nearest-colour results can be read off directly.
    for (int i = 0; i < 256; i++)
        grey[3 * i] = grey[3 * i + 1] = grey[3 * i + 2] = (uint8_t)i;
    std::vector<uint8_t> table(65536);
    rendColormap_BuildRgbToIndex(table.data(), grey.data(), &rendColormap_colorFormat16);
    // Entry 0 cannot be chosen, so pure black maps to entry 1.
    EXPECT_EQ(table[0], 1);                                            // black -> 1, not 0
    EXPECT_EQ(table[0xffff], 250); // (248, 252, 248): green weighs most
    EXPECT_EQ(table[(16 << 11) | (32 << 5) | 16], 128); // (128, 128, 128)
    std::vector<uint8_t> blend(65536);
    rendColormap_BuildTranslucency(blend.data(), grey.data(), 0.5f);
    // At alpha 0.5 the result is the mean of the two greys, (100 + 200) / 2 = 150. Equal inputs
    // give themselves back.
    EXPECT_EQ(blend[100 * 256 + 200], 150);
    EXPECT_EQ(blend[10 * 256 + 10], 10);
    rendColormap_BuildTranslucency(blend.data(), grey.data(), 1.0f);
    // At alpha 1.0 the row index (the first one) wins outright. Row 255 gives 254, because 255 is
    // not searchable.
    EXPECT_EQ(blend[100 * 256 + 3], 100);
    EXPECT_EQ(blend[255 * 256 + 3], 254);
}

// The 16-bit-to-index table as the plain search makes it: every value's
// nearest entry among 1..254 over the whole palette.
std::vector<uint8_t> PlainRgbToIndex(const uint8_t* palette, const stdColorFormat& f)
{
    // Each 16-bit value is split with the format's shift and bit count, and each channel is
    // widened by its loss. The search then covers palette entries 1 to 254 (starting at byte 3),
    // and 1 is added back to turn the search's index into a palette index.
    std::vector<uint8_t> table(65536);
    for (uint32_t v = 0; v < 65536; v++) {
        const uint32_t r = ((v >> f.redShift) & ((1u << f.redBits) - 1)) << f.redLoss;
        const uint32_t g = ((v >> f.greenShift) & ((1u << f.greenBits) - 1)) << f.greenLoss;
        const uint32_t b = ((v >> f.blueShift) & ((1u << f.blueBits) - 1)) << f.blueLoss;
        table[v] = (uint8_t)(stdColor_FindClosestIndex(palette + 3, 254, (float)r, (float)g, (float)b) + 1);
    }
    return table;
}

TEST_F(ColormapFixture, RgbToIndexEqualsThePlainSearchByteForByte)
{
    // This is a 5-5-5 layout, so the fast builder is checked on a format other than its usual
    // 5-6-5 one.
    const stdColorFormat f555 = {STDCOLOR_RGB, 16, 5, 5, 5, 10, 5, 0, 3, 3, 3, 0, 0, 0};
    std::array<uint8_t, 768> noisy{}, ties{}, sparse{};
    uint32_t seed = 12345;
    // A linear congruential sequence fills the palette with repeatable noise, taking bits 16 to 23
    // of each state.
    for (uint8_t& c : noisy) {
        seed = seed * 1103515245u + 12345u;
        c = (uint8_t)(seed >> 16);
    }
    // Many entries share a colour (the first must win) and others differ
    // by one step, where rounding decides.
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++)
            ties[3 * i + c] = (uint8_t)((i / 4) * 16 + (i % 4 == 3 ? c : 0));
    // Three colours only: every block keeps many candidates.
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++)
            sparse[3 * i + c] = (uint8_t)(i % 3 == c ? 200 : 40);
    // All black, as most fuzzed files are; and 256 colours close together.
    std::array<uint8_t, 768> black{}, cluster{};
    // Entry i packs its bits as 3, 3 and 2 bits into the red, green and blue channels. That gives
    // 256 distinct colours, all within 0 to 7 per channel.
    for (int i = 0; i < 256; i++) {
        cluster[3 * i] = (uint8_t)(i & 7);
        cluster[3 * i + 1] = (uint8_t)((i >> 3) & 7);
        cluster[3 * i + 2] = (uint8_t)(i >> 6);
    }
    const struct {
        const char* name;
        std::array<uint8_t, 768> palette;
        const stdColorFormat* format;
    } cases[] = {
        {"demo 565", genColormap_DemoPalette(), &rendColormap_colorFormat16},
        {"noisy 565", noisy, &rendColormap_colorFormat16},
        {"ties 565", ties, &rendColormap_colorFormat16},
        {"sparse 565", sparse, &rendColormap_colorFormat16},
        {"black 565", black, &rendColormap_colorFormat16},
        {"cluster 565", cluster, &rendColormap_colorFormat16},
        {"demo 555", genColormap_DemoPalette(), &f555},
    };
    std::vector<uint8_t> table(65536);
    for (const auto& c : cases) {
        rendColormap_BuildRgbToIndex(table.data(), c.palette.data(), c.format);
        const std::vector<uint8_t> want = PlainRgbToIndex(c.palette.data(), *c.format);
        // The scan stops at the first differing value, so a failure reports just that value
        // together with both results.
        size_t v = 0;
        while (v < 65536 && table[v] == want[v])
            v++;
        EXPECT_EQ(v, 65536u) << c.name << ": value 0x" << std::hex << v << " gives " << std::dec
                             << (v < 65536 ? (int)table[v] : 0) << ", the plain search " << (v < 65536 ? (int)want[v] : 0);
    }
}

TEST_F(ColormapFixture, SyntheticRecordEncodesItsInputs)
{
    // Flags 5 give the record every table, including translucency and 16-bit-to-index.
    ASSERT_TRUE(genColormap_MakeSynthetic(&cmap, 5));
    EXPECT_EQ(cmap.aLightLevels[20 * 256 + 7], genColormap_SynthLight(20, 7));
    EXPECT_EQ(cmap.aTranslucency[3 * 256 + 5], genColormap_SynthBlend(3, 5));
    // A lit 16-bit colour must lead back to its own entry: row 33, entry 99 maps to 99 through the
    // 16-bit-to-index table.
    EXPECT_EQ(cmap.aRgbToIndex[cmap.aLightLevels16[33 * 256 + 99]], 99);
}

} // namespace
