// Tests of the display: the device list and its limits, mode lists and their
// order, the closest device and mode scores, setting modes on the windowed
// and the full-screen device, and pages that reach the presenter (headless)
// with the right RGB values through the palette, gamma and 5-6-5.
#include "General/stdCore.h"
#include "Platform/platDisplay.h"
#include "Win95/stdDisplay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each test starts the core with default hooks, fills the ramp palette, restores the default
// driver list, clears any gamma table and enumerates devices; TearDown calls stdDisplay_ReleaseAll
// before it shuts the headless display down.
class stdDisplayTest : public ::testing::Test {
protected:
    // 256 RGB triples: red is the index, green is 255 minus it, and blue is three times it wrapped
    // to a byte (entry 100 is 100, 155, 44). Red alone differs for every entry, so a presented
    // colour tells which index reached the screen.
    uint8_t palette[768];
    void SetUp() override
    {
        static stdPlatformHooks hs;
        stdCore_InitDefaultHooks(&hs);
        stdCore_Startup(&hs);
        for (int i = 0; i < 256; ++i) {
            palette[3 * i] = (uint8_t)i;
            palette[3 * i + 1] = (uint8_t)(255 - i);
            palette[3 * i + 2] = (uint8_t)(i * 3);
        }
        // A null list with count 0 gives the default of one full-screen driver, so
        // stdDisplay_Startup reports two devices; a non-null array of count 0 leaves only the
        // windowed one.
        platDisplay_SetDriverList(nullptr, 0);
        // Some tests install gamma tables from static arrays; clearing the table here keeps one
        // from carrying into the next test.
        stdDisplay_SetGammaTable(0, nullptr);
        // The device list is built from the driver list at this call, so tests that install their
        // own driver list call stdDisplay_Startup again afterwards.
        ASSERT_EQ(stdDisplay_Startup(), 1);
    }
    void TearDown() override
    {
        stdDisplay_ReleaseAll();
        platDisplay_SetDriverList(nullptr, 0);
        platDisplay_Shutdown();
    }

    // Index of a mode of the open device.
    static int FindMode(int width, int height, int bpp, int greenBits = -1)
    {
        // Returns the first entry of the open device's list that is not Mode X and has this size
        // and depth; a greenBits of -1 accepts any green width, otherwise it tells 5-5-5 from
        // 5-6-5. Returns -1 when nothing matches.
        for (int i = 0; i < stdDisplay_numVideoModes; ++i) {
            const stdVBufferFormat& f = stdDisplay_aVideoModes[i].format;
            if (f.width == width && f.height == height && f.colorFormat.bpp == bpp &&
                (greenBits < 0 || f.colorFormat.greenBits == greenBits) && !stdDisplay_aVideoModes[i].bModeX)
                return i;
        }
        return -1;
    }

    static uint32_t Argb(uint8_t r, uint8_t g, uint8_t b)
    {
        // Alpha is always 0xFF, as in the presenter's frames.
        return 0xFF000000u | (uint32_t)r << 16 | (uint32_t)g << 8 | b;
    }
    uint32_t PaletteArgb(int index) const
    {
        // The colour an index shows through the fixture palette with no gamma.
        return Argb(palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]);
    }
    // 5-6-5 widened by repeating the top bits.
    static uint32_t Argb565(uint16_t v)
    {
        // Example: 0x1234 splits into r 2, g 17, b 20 and widens to 16, 69, 165; a full 31 or 63
        // widens to 255.
        const uint32_t r = v >> 11 & 31, g = v >> 5 & 63, b = v & 31;
        return Argb((uint8_t)(r << 3 | r >> 2), (uint8_t)(g << 2 | g >> 4), (uint8_t)(b << 3 | b >> 2));
    }

    static void Fill(tVBuffer* b, uint32_t value, int x, int y, int w, int h)
    {
        const stdRect r = {x, y, w, h};
        // An ASSERT inside a void helper only returns from the helper, so the calling test goes on
        // after a failed fill.
        ASSERT_EQ(stdDisplay_VBufferFill(b, value, &r), 1);
    }
};

TEST_F(stdDisplayTest, DeviceList)
{
    ASSERT_EQ(stdDisplay_numDevices, 2);
    const stdDisplayDevice& w = stdDisplay_aDisplayDevices[0];
    EXPECT_STREQ(w.driverName, "Window Display Device");
    EXPECT_STREQ(w.description, "DIBsection windowed display");
    EXPECT_EQ(w.caps.bDirectDraw, 0);
    EXPECT_EQ(w.caps.bPrimaryDriver, 1);
    EXPECT_EQ(w.caps.bFullScreen, 0);
    // The windowed device reports a fixed video memory total of 2000000.
    EXPECT_EQ(w.totalVideoMemory, 2000000u);
    const stdDisplayDevice& f = stdDisplay_aDisplayDevices[1];
    EXPECT_EQ(f.caps.bDirectDraw, 1);
    EXPECT_EQ(f.caps.bFullScreen, 1);
    EXPECT_EQ(f.caps.bPrimaryDriver, 1);
    // The default driver has no GUID and counts as the primary driver.
    EXPECT_EQ(f.caps.bHasGuid, 0);

    // No drivers at all: the windowed device is still entry 0.
    platDisplay_SetDriverList(nullptr, 0);
    static const platDisplayDriverDesc none[1] = {};
    // Unlike the null list, a non-null array with count 0 means no drivers at all.
    platDisplay_SetDriverList(none, 0);
    stdDisplay_Startup();
    EXPECT_EQ(stdDisplay_numDevices, 1);
    EXPECT_STREQ(stdDisplay_aDisplayDevices[0].driverName, "Window Display Device");
}

TEST_F(stdDisplayTest, SixteenDevicesAtMostAndLongNamesCut)
{
    // Static, so the descriptors and the strings they point into outlive the test body until
    // TearDown replaces the driver list.
    static std::vector<std::string> names;
    static std::vector<platDisplayDriverDesc> drivers(20);
    names.clear();
    for (int i = 0; i < 20; ++i)
        names.push_back("driver " + std::to_string(i) + std::string(i == 0 ? 200 : 0, 'x'));
    for (int i = 0; i < 20; ++i) {
        platDisplayDriverDesc& d = drivers[i];
        d = {};
        d.name = names[i].c_str();
        d.description = names[i].c_str();
        d.hasGuid = 1;
        d.guid[0] = (uint8_t)(i + 1);
    }
    platDisplay_SetDriverList(drivers.data(), 20);
    stdDisplay_Startup();
    // The windowed device plus drivers 0 to 14; drivers 15 to 19 are dropped, so the last device
    // is driver 14, with GUID byte 15.
    ASSERT_EQ(stdDisplay_numDevices, 16);
    EXPECT_EQ(std::strlen(stdDisplay_aDisplayDevices[1].driverName), 127u);
    EXPECT_STREQ(stdDisplay_aDisplayDevices[15].driverName, "driver 14");
    EXPECT_EQ(stdDisplay_aDisplayDevices[15].guid[0], 15);
    EXPECT_EQ(stdDisplay_aDisplayDevices[15].caps.bHasGuid, 1);
    // A driver with a GUID is not marked primary.
    EXPECT_EQ(stdDisplay_aDisplayDevices[15].caps.bPrimaryDriver, 0);
}

TEST_F(stdDisplayTest, WindowedModesSorted)
{
    ASSERT_EQ(stdDisplay_Open(0), 1);
    EXPECT_EQ(stdDisplay_Open(0), 0) << "a second open without a close fails";
    // Ten windowed modes: the seven 8-bit ones come first, then 320 x 240 at 16 bits; entry 9 is
    // 640 x 480 at two bytes a pixel, so its pitch is 1280 and its size is 1280 x 480 = 614400.
    ASSERT_EQ(stdDisplay_numVideoModes, 10);
    const int expected[8][3] = {{320, 200, 8}, {320, 240, 8},  {400, 400, 8},   {512, 384, 8},
                                {640, 480, 8}, {1024, 768, 8}, {1280, 1024, 8}, {320, 240, 16}};
    for (int i = 0; i < 8; ++i) {
        const stdVBufferFormat& f = stdDisplay_aVideoModes[i].format;
        EXPECT_EQ(f.width, expected[i][0]) << i;
        EXPECT_EQ(f.height, expected[i][1]) << i;
        EXPECT_EQ(f.colorFormat.bpp, expected[i][2]) << i;
    }
    EXPECT_FLOAT_EQ(stdDisplay_aVideoModes[0].aspect, 0.75f);
    EXPECT_FLOAT_EQ(stdDisplay_aVideoModes[1].aspect, 1.0f);
    EXPECT_EQ(stdDisplay_aVideoModes[9].format.width, 640);
    EXPECT_EQ(stdDisplay_aVideoModes[9].format.pitch, 1280);
    EXPECT_EQ(stdDisplay_aVideoModes[9].format.sizeInBytes, 1280 * 480);
    // The second close finds nothing open and returns 0.
    EXPECT_EQ(stdDisplay_Close(), 1);
    EXPECT_EQ(stdDisplay_Close(), 0);
    // Only devices 0 and 1 exist here, so 2 and -1 are out of range.
    EXPECT_EQ(stdDisplay_Open(2), 0);
    EXPECT_EQ(stdDisplay_Open(-1), 0);
}

TEST_F(stdDisplayTest, FullScreenModes)
{
    // Device 1 is the default full-screen driver. Its 16-bit mode must carry exactly the shared
    // 5-6-5 format record, and its 8-bit mode the shared indexed one.
    ASSERT_EQ(stdDisplay_Open(1), 1);
    const int m8 = FindMode(640, 480, 8);
    const int m16 = FindMode(640, 480, 16);
    ASSERT_GE(m8, 0);
    ASSERT_GE(m16, 0);
    const stdColorFormat& cf = stdDisplay_aVideoModes[m16].format.colorFormat;
    EXPECT_EQ(cf.colorMode, STDCOLOR_RGB);
    EXPECT_EQ(std::memcmp(&cf, &stdColor_cfRGB565, sizeof cf), 0);
    EXPECT_EQ(stdDisplay_aVideoModes[m16].format.pitchInPixels, 640);
    EXPECT_EQ(std::memcmp(&stdDisplay_aVideoModes[m8].format.colorFormat, &stdColor_cfIndexed8, sizeof cf), 0);
    // The list is kept sorted: each entry compares less than or equal to the next.
    for (int i = 1; i < stdDisplay_numVideoModes; ++i) {
        EXPECT_LE(stdDisplay_CompareModes(&stdDisplay_aVideoModes[i - 1], &stdDisplay_aVideoModes[i]), 0) << i;
    }
}

TEST_F(stdDisplayTest, SixtyFourModesAtMostAndModeX)
{
    // Static for the same reason as the driver arrays: the driver descriptor points into it after
    // the test body sets it.
    static std::vector<platDisplayModeDesc> modes;
    modes.clear();
    modes.push_back({320, 200, 320, 8, 1, 0, 0, 0, 1}); // a Mode X mode
    // Seventy normal 8-bit modes, all 200 high, with widths 320, 328 and so on up to 872.
    for (int i = 0; i < 70; ++i)
        modes.push_back({320 + 8 * i, 200, 320 + 8 * i, 8, 1, 0, 0, 0, 0});
    static platDisplayDriverDesc driver;
    driver = {};
    driver.name = "many";
    driver.description = "many modes";
    driver.modes = modes.data();
    driver.modeCount = (int)modes.size();
    platDisplay_SetDriverList(&driver, 1);
    stdDisplay_Startup();
    ASSERT_EQ(stdDisplay_Open(1), 1);
    // 71 modes are offered and 64 are kept.
    ASSERT_EQ(stdDisplay_numVideoModes, 64);
    // The Mode X pass records 320-wide modes as Mode X (the Mode X one and
    // the normal one), then the normal pass fills the list up to 64.
    int modeX = 0, widest = 0;
    for (int i = 0; i < 64; ++i) {
        modeX += stdDisplay_aVideoModes[i].bModeX;
        widest = std::max(widest, stdDisplay_aVideoModes[i].format.width);
    }
    EXPECT_EQ(modeX, 2);
    // The two Mode X entries leave 62 places for normal modes, with widths from 320 + 8 x 0 up to
    // 320 + 8 x 61 = 808.
    EXPECT_EQ(widest, 320 + 8 * 61) << "modes past the 64th are not listed";
    // Sorted: the normal 320 x 200 first, then the two Mode X copies.
    EXPECT_EQ(stdDisplay_aVideoModes[0].bModeX, 0);
    EXPECT_EQ(stdDisplay_aVideoModes[1].bModeX, 1);
    EXPECT_EQ(stdDisplay_aVideoModes[2].bModeX, 1);
    // The three 320-wide entries come first, so entry 3 has the next width, 328.
    EXPECT_EQ(stdDisplay_aVideoModes[3].format.width, 328);
}

// Builds a mode with only the Mode X flag, the size and the colour format set, and every other
// field zero.
stdVideoMode Mode(int modeX, int width, int height, const stdColorFormat& cf)
{
    stdVideoMode m = {};
    m.bModeX = modeX;
    m.format.width = width;
    m.format.height = height;
    m.format.colorFormat = cf;
    return m;
}

TEST_F(stdDisplayTest, CompareModes)
{
    // Taken together the cases give the order. Bits per pixel come first, so an 8-bit 1280 x 1024
    // sorts before a 16-bit 320 x 240. Width comes next, then height. Mode X breaks a tie last,
    // sorting after a normal mode of the same size. 5-5-5 and 5-6-5 compare equal, so channel
    // widths play no part.
    const struct {
        stdVideoMode a, b;
        int sign;
    } cases[] = {
        {Mode(1, 320, 200, stdColor_cfIndexed8), Mode(0, 320, 200, stdColor_cfIndexed8), 1},
        {Mode(1, 320, 200, stdColor_cfIndexed8), Mode(0, 640, 480, stdColor_cfIndexed8), -1},
        {Mode(0, 640, 480, stdColor_cfIndexed8), Mode(1, 320, 240, stdColor_cfIndexed8), 1},
        {Mode(0, 320, 240, stdColor_cfIndexed8), Mode(1, 320, 240, stdColor_cfIndexed8), -1},
        {Mode(0, 1280, 1024, stdColor_cfIndexed8), Mode(0, 320, 240, stdColor_cfRGB555), -1},
        {Mode(0, 640, 400, stdColor_cfIndexed8), Mode(0, 640, 480, stdColor_cfIndexed8), -1},
        {Mode(0, 512, 480, stdColor_cfIndexed8), Mode(0, 640, 200, stdColor_cfIndexed8), -1},
        {Mode(0, 640, 480, stdColor_cfRGB555), Mode(0, 640, 480, stdColor_cfRGB565), 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const int r = stdDisplay_CompareModes(&cases[i].a, &cases[i].b);
        // Only the sign of the result is specified, so it is folded to -1, 0 or 1.
        EXPECT_EQ((r > 0) - (r < 0), cases[i].sign) << i;
    }
}

TEST_F(stdDisplayTest, FindClosestMode)
{
    const stdVideoMode list[] = {
        Mode(0, 320, 200, stdColor_cfIndexed8), // 0
        Mode(0, 640, 480, stdColor_cfIndexed8), // 1
        Mode(0, 640, 400, stdColor_cfRGB555),   // 2
        Mode(0, 640, 480, stdColor_cfRGB555),   // 3
        Mode(0, 800, 600, stdColor_cfRGB565),   // 4
    };
    const struct {
        stdVideoMode wanted;
        int count;
        int index;
    } cases[] = {
        {Mode(0, 640, 480, stdColor_cfRGB565), 5, 3},   // only 5-5-5 at that size: score 4
        {Mode(0, 640, 480, stdColor_cfRGB555), 5, 3},   // exact
        {Mode(0, 640, 480, stdColor_cfIndexed8), 5, 1}, // exact
        {Mode(0, 1024, 768, stdColor_cfIndexed8), 5, 0}, // same depth, first wins on a tie
        {Mode(0, 640, 600, stdColor_cfRGB555), 5, 2},   // same width: score 3
        {Mode(0, 640, 480, stdColor_cfRGB565), 0, 0},   // no modes
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        EXPECT_EQ(stdDisplay_FindClosestMode(&cases[i].wanted, list, cases[i].count), cases[i].index) << i;
    }

    // For an 8-bit mode the channel counts do not matter.
    stdColorFormat odd = stdColor_cfIndexed8;
    odd.greenBits = 6;
    const stdVideoMode wanted = Mode(0, 640, 480, odd);
    EXPECT_EQ(stdDisplay_FindClosestMode(&wanted, list, 5), 1);
}

TEST_F(stdDisplayTest, FindClosestDevice)
{
    // Static so the driver list stays valid after the test body. Driver 0 has no GUID and no 3D;
    // driver 1 has GUID byte 9 and 3D.
    static platDisplayDriverDesc drivers[2];
    drivers[0] = {};
    drivers[0].name = drivers[0].description = "primary";
    drivers[1] = {};
    drivers[1].name = drivers[1].description = "second";
    drivers[1].hasGuid = 1;
    drivers[1].guid[0] = 9;
    drivers[1].has3D = 1;
    platDisplay_SetDriverList(drivers, 2);
    stdDisplay_Startup();
    // The windowed device plus the two drivers.
    ASSERT_EQ(stdDisplay_numDevices, 3);
    const struct {
        stdDisplayDeviceCaps wanted;
        int index;
    } cases[] = {
        {{0, 0, 0, 1, 0}, 0}, // the windowed device exactly
        {{1, 0, 0, 1, 1}, 1}, // the primary driver exactly
        {{1, 1, 1, 0, 1}, 2}, // the second driver exactly
        {{1, 0, 1, 0, 1}, 2}, // all but the GUID flag: score 4
        {{1, 1, 1, 1, 1}, 1}, // 3D differs on the primary (3), primary flag on the second (2)
        {{0, 0, 0, 0, 1}, 1}, // DirectDraw flag differs everywhere full-screen: first of the 1s
        {{1, 0, 0, 0, 0}, 0}, // full-screen differs on both drivers; windowed scores 1
    };
    // The wanted caps are positional initializers of stdDisplayDeviceCaps, so the field order of
    // that struct decides what each case asks for.
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        EXPECT_EQ(stdDisplay_FindClosestDevice(&cases[i].wanted), cases[i].index) << i;
    }
}

TEST_F(stdDisplayTest, FullScreen8BitPageFlipReachesThePresenter)
{
    ASSERT_EQ(stdDisplay_Open(1), 1);
    const int m = FindMode(640, 480, 8);
    // The last argument asks for page flipping. Here the back and front buffers are different
    // surfaces, while FullScreenWithoutPageFlip passes 0 and gets one shared surface.
    ASSERT_EQ(stdDisplay_SetMode(m, palette, 1), 1);
    // The text font height follows the mode: 24 at 640 x 480 here, and 12 in the 512 x 384 and 320
    // x 240 modes further on.
    EXPECT_EQ(stdDisplay_GetTextFontHeight(), 24);
    tVBuffer* back = &stdDisplay_backBuffer;
    EXPECT_EQ(back->kind, STDVBUFFER_SURFACE);
    EXPECT_NE(back->surface, stdDisplay_frontBuffer.surface);

    // The whole page is 7. A 3 x 2 block of 200 then covers columns 10 to 12 of rows 20 and 21, so
    // (12, 21) is inside it and (13, 21) is just past it.
    Fill(back, 7, 0, 0, 640, 480);
    Fill(back, 200, 10, 20, 3, 2);
    // Each Flip presents exactly one frame.
    const uint32_t presents = platDisplay_GetPresentCount();
    ASSERT_EQ(stdDisplay_Flip(), 1);
    EXPECT_EQ(platDisplay_GetPresentCount(), presents + 1);
    int w = 0, h = 0;
    const uint32_t* frame = platDisplay_GetLastFrame(&w, &h);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    EXPECT_EQ(frame[0], PaletteArgb(7));
    EXPECT_EQ(frame[20 * 640 + 10], PaletteArgb(200));
    EXPECT_EQ(frame[21 * 640 + 12], PaletteArgb(200));
    EXPECT_EQ(frame[21 * 640 + 13], PaletteArgb(7));
    EXPECT_EQ(frame[479 * 640 + 639], PaletteArgb(7));

    // Real flipping: the new back page is the old front page (cleared at SetMode).
    ASSERT_EQ(stdDisplay_VBufferLock(back), 1);
    // Pixel 0 is 0, not 7, so the pages were swapped rather than copied; after the next flip,
    // pixel 1 likewise shows index 0 and not the 7 drawn on the other page.
    EXPECT_EQ(back->pixels[0], 0);
    back->pixels[0] = 9;
    stdDisplay_VBufferUnlock(back);
    ASSERT_EQ(stdDisplay_Flip(), 1);
    frame = platDisplay_GetLastFrame(&w, &h);
    EXPECT_EQ(frame[0], PaletteArgb(9));
    EXPECT_EQ(frame[1], PaletteArgb(0));

    // A new palette shows at once; gamma goes through the current palette.
    uint8_t other[768];
    std::memset(other, 0, sizeof other);
    // Entry 9's red byte sits at 3 x 9 = 27. SetPalette presents again at once, so the last frame
    // changes without a Flip.
    other[27] = 255; // entry 9 red
    ASSERT_EQ(stdDisplay_SetPalette(other), 1);
    frame = platDisplay_GetLastFrame(&w, &h);
    EXPECT_EQ(frame[0], Argb(255, 0, 0));

    // A gamma level without a table still puts the master palette on screen.
    EXPECT_EQ(stdDisplay_SetGammaLevel(0), 0);
    EXPECT_EQ(std::memcmp(stdDisplay_GetPalette(), palette, 768), 0);
    frame = platDisplay_GetLastFrame(&w, &h);
    EXPECT_EQ(frame[0], PaletteArgb(9));
    ASSERT_EQ(stdDisplay_SetPalette(other), 1);

    // Level n uses table entry n - 1, so level 2 picks 0.5. The corrected palette is built from
    // the palette given to SetMode, not from 'other'.
    static double gamma[2] = {1.0, 0.5};
    stdDisplay_SetGammaTable(2, gamma);
    ASSERT_EQ(stdDisplay_SetGammaLevel(2), 1);
    uint8_t corrected[768];
    stdColor_GammaCorrect(corrected, palette, 256, 0.5);
    EXPECT_EQ(std::memcmp(stdDisplay_GetPalette(), corrected, 768), 0);
    frame = platDisplay_GetLastFrame(&w, &h);
    // Pixel 1 holds index 0 and pixel 0 holds index 9, whose corrected colour starts at byte 27.
    EXPECT_EQ(frame[1], Argb(corrected[0], corrected[1], corrected[2]));
    EXPECT_EQ(frame[0], Argb(corrected[27], corrected[28], corrected[29]));
    EXPECT_EQ(stdDisplay_SetGammaLevel(3), 0) << "a level past the table is refused";
    // The refused level leaves the level 2 palette in place.
    EXPECT_EQ(std::memcmp(stdDisplay_GetPalette(), corrected, 768), 0);
}

TEST_F(stdDisplayTest, FullScreen565PageReachesThePresenter)
{
    ASSERT_EQ(stdDisplay_Open(1), 1);
    const int m = FindMode(640, 480, 16);
    // An RGB mode needs no palette, so null is passed.
    ASSERT_EQ(stdDisplay_SetMode(m, nullptr, 1), 1);
    EXPECT_EQ(stdDisplay_SetPalette(palette), 0) << "no palette in an RGB mode";
    tVBuffer* back = &stdDisplay_backBuffer;
    // Full 5-6-5 channels widen to 255: 0xF800 is pure red and 0x07E0 pure green, and (104, 102)
    // is the far corner of the 5 x 5 green block. 0x1234 checks the widening of partial values to
    // 16, 69, 165.
    Fill(back, 0xF800, 0, 0, 640, 480);
    Fill(back, 0x07E0, 100, 100, 5, 5);
    Fill(back, 0x1234, 639, 479, 1, 1);
    ASSERT_EQ(stdDisplay_Flip(), 1);
    int w, h;
    const uint32_t* frame = platDisplay_GetLastFrame(&w, &h);
    ASSERT_EQ(w, 640);
    EXPECT_EQ(frame[0], Argb(255, 0, 0));
    EXPECT_EQ(frame[102 * 640 + 104], Argb(0, 255, 0));
    EXPECT_EQ(frame[479 * 640 + 639], Argb565(0x1234));
}

TEST_F(stdDisplayTest, FullScreenWithoutPageFlip)
{
    ASSERT_EQ(stdDisplay_Open(1), 1);
    ASSERT_EQ(stdDisplay_SetMode(FindMode(512, 384, 8), palette, 0), 1);
    EXPECT_EQ(stdDisplay_GetTextFontHeight(), 12);
    EXPECT_EQ(stdDisplay_backBuffer.surface, stdDisplay_frontBuffer.surface) << "frames draw onto the visible page";
    Fill(&stdDisplay_backBuffer, 3, 0, 0, 512, 384);
    ASSERT_EQ(stdDisplay_Flip(), 1);
    int w, h;
    const uint32_t* frame = platDisplay_GetLastFrame(&w, &h);
    EXPECT_EQ(w, 512);
    EXPECT_EQ(frame[5], PaletteArgb(3));
    // Mode changes release the previous pages.
    ASSERT_EQ(stdDisplay_SetMode(FindMode(640, 480, 8), palette, 1), 1);
    // After ClearMode there are no pages, so Flip returns 0.
    EXPECT_EQ(stdDisplay_ClearMode(), 1);
    EXPECT_EQ(stdDisplay_Flip(), 0);
}

TEST_F(stdDisplayTest, Windowed8BitAnd565)
{
    ASSERT_EQ(stdDisplay_Open(0), 1);
    ASSERT_EQ(stdDisplay_SetMode(FindMode(320, 240, 8), palette, 0), 1);
    EXPECT_EQ(stdDisplay_GetTextFontHeight(), 12);
    // The windowed front buffer lives in memory, and the back buffer counts as locked once, like
    // every memory buffer.
    EXPECT_EQ(stdDisplay_frontBuffer.kind, STDVBUFFER_MEMORY);
    EXPECT_EQ(stdDisplay_backBuffer.lockCount, 1);
    // The windowed device has no vertical blank to wait for and returns -1.
    EXPECT_EQ(stdDisplay_WaitVBlank(), -1);
    Fill(&stdDisplay_backBuffer, 42, 0, 0, 320, 240);
    ASSERT_EQ(stdDisplay_Flip(), 1);
    int w, h;
    const uint32_t* frame = platDisplay_GetLastFrame(&w, &h);
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 240);
    EXPECT_EQ(frame[320 * 100 + 7], PaletteArgb(42));

    platHdc windowDc, memoryDc;
    platHbitmap dib;
    uint8_t* pixels;
    // The GDI pixel pointer is the back buffer's own pixel block.
    ASSERT_EQ(stdDisplay_GetWindowedGdi(&windowDc, &memoryDc, &dib, &pixels), 1);
    EXPECT_EQ(pixels, stdDisplay_backBuffer.pixels);

    // Yellow text in the nearest palette colour.
    palette[3 * 77] = 255;
    palette[3 * 77 + 1] = 255;
    palette[3 * 77 + 2] = 0;
    ASSERT_EQ(stdDisplay_SetPalette(palette), 1);
    // Only entry 77 is pure yellow, because in the ramp red 255 comes only with green 0, so the
    // text is drawn in index 77. Pixel 0 lies above and to the left of the text at (4, 4) and
    // keeps 42.
    ASSERT_EQ(stdDisplay_DrawText("HI", 4, 4), 1);
    int yellow = 0;
    for (int i = 0; i < 320 * 240; ++i)
        yellow += pixels[i] == 77;
    EXPECT_GT(yellow, 10);
    EXPECT_EQ(pixels[0], 42);

    // greenBits 6 picks the windowed 5-6-5 mode.
    ASSERT_EQ(stdDisplay_SetMode(FindMode(640, 480, 16, 6), nullptr, 0), 1);
    const stdColorFormat& cf = stdDisplay_curVideoMode.format.colorFormat;
    ASSERT_EQ(cf.greenBits, 6);
    Fill(&stdDisplay_backBuffer, 0x001F, 0, 0, 640, 480);
    Fill(&stdDisplay_backBuffer, 0xFFFF, 1, 0, 1, 1);
    ASSERT_EQ(stdDisplay_Flip(), 1);
    frame = platDisplay_GetLastFrame(&w, &h);
    ASSERT_EQ(w, 640);
    // 0x001F is full blue and 0xFFFF is full white.
    EXPECT_EQ(frame[0], Argb(0, 0, 255));
    EXPECT_EQ(frame[1], Argb(255, 255, 255));
    EXPECT_EQ(stdDisplay_SetPalette(palette), 0);

    // 5-5-5: the section is shown through its own masks.
    ASSERT_EQ(stdDisplay_SetMode(FindMode(640, 480, 16, 5), nullptr, 0), 1);
    ASSERT_EQ(stdDisplay_curVideoMode.format.colorFormat.greenBits, 5);
    // 0x03E0 is full green in 5-5-5, but in 5-6-5 it would read as green 31 of 63, about 125, so
    // 255 shows that the 5-5-5 masks were used.
    Fill(&stdDisplay_backBuffer, 0x03E0, 0, 0, 640, 480);
    stdDisplay_Flip();
    frame = platDisplay_GetLastFrame(&w, &h);
    EXPECT_EQ(frame[0], Argb(0, 255, 0));
}

TEST_F(stdDisplayTest, PaletteRangeTextAndSuspend)
{
    ASSERT_EQ(stdDisplay_Open(0), 1);
    ASSERT_EQ(stdDisplay_SetMode(FindMode(320, 200, 8), palette, 0), 1);
    Fill(&stdDisplay_backBuffer, 10, 0, 0, 320, 200);
    const uint8_t two[6] = {1, 2, 3, 4, 5, 6};
    // Entries 10 and 11 become (1, 2, 3) and (4, 5, 6), so byte 33 is entry 11's red. Starting at
    // 255, two entries would pass the 256th.
    ASSERT_EQ(stdDisplay_SetPaletteRange(two, 10, 2), 1);
    EXPECT_EQ(stdDisplay_SetPaletteRange(two, 255, 2), 0) << "a range past entry 255";
    int w, h;
    const uint32_t* frame = platDisplay_GetLastFrame(&w, &h);
    EXPECT_EQ(frame[0], Argb(1, 2, 3)) << "the range reaches the window at once";
    EXPECT_EQ(stdDisplay_GetPalette()[33], 4);
    // The windowed mode and device are given up before the full-screen device opens.
    stdDisplay_ClearMode();
    stdDisplay_Close();

    // Full-screen text lands on the back page in the nearest colour to yellow.
    ASSERT_EQ(stdDisplay_Open(1), 1);
    // Entry 200 was (200, 55, 88) and becomes pure yellow, the only one in the palette.
    palette[3 * 200] = 255;
    palette[3 * 200 + 1] = 255;
    palette[3 * 200 + 2] = 0;
    ASSERT_EQ(stdDisplay_SetMode(FindMode(640, 480, 8), palette, 1), 1);
    ASSERT_EQ(stdDisplay_DrawText("Ok", 0, 0), 1);
    tVBuffer* back = &stdDisplay_backBuffer;
    ASSERT_EQ(stdDisplay_VBufferLock(back), 1);
    int yellow = 0;
    // Scans the first 24 x 24 pixels, one font height, stepping rows by the locked page's pitch.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            yellow += back->pixels[y * back->format.pitch + x] == 200;
    stdDisplay_VBufferUnlock(back);
    EXPECT_GT(yellow, 20);

    // Suspending clears and shows an empty page; resuming takes the level back.
    stdDisplay_Suspend();
    frame = platDisplay_GetLastFrame(&w, &h);
    EXPECT_EQ(frame[0], PaletteArgb(0));
    // Suspending drops to the normal cooperative level.
    EXPECT_EQ(platDisplay_GetCooperativeLevel(stdDisplay_GetDirectDraw()), (uint32_t)PLAT_COOP_NORMAL);
    stdDisplay_Resume();
    EXPECT_EQ(platDisplay_GetCooperativeLevel(stdDisplay_GetDirectDraw()),
              (uint32_t)(PLAT_COOP_EXCLUSIVE | PLAT_COOP_FULLSCREEN));
}

TEST_F(stdDisplayTest, GammaPaletteWithoutAMode)
{
    EXPECT_EQ(stdDisplay_SetGammaLevel(1), 0) << "no table";
    static double gamma[1] = {0.5};
    stdDisplay_SetGammaTable(1, gamma);
    uint8_t out[768];
    // Level 0 copies the palette unchanged.
    EXPECT_EQ(stdDisplay_GammaCorrectPalette(out, palette, 0, 0), 1);
    EXPECT_EQ(std::memcmp(out, palette, 768), 0);
    EXPECT_EQ(stdDisplay_GammaCorrectPalette(out, palette, 0, 1), 1);
    // Index 64's red through gamma 0.5: 255 x (64 / 255)^0.5 is about 127.7, and the table gives
    // 127.
    EXPECT_EQ(out[3 * 64], 127);
    EXPECT_EQ(stdDisplay_GammaCorrectPalette(out, palette, 0, 5), 0) << "a level past the table";
    // The refused level still writes the uncorrected palette into out.
    EXPECT_EQ(std::memcmp(out, palette, 768), 0);
    EXPECT_EQ(stdDisplay_SetGammaLevel(1), 1);
    // While level 1 is active a new master palette is corrected before it is shown; level 0 gives
    // the master palette back unchanged.
    stdDisplay_SetMasterPalette(palette);
    EXPECT_EQ(stdDisplay_GetPalette()[3 * 64], 127);
    stdDisplay_SetGammaLevel(0);
    EXPECT_EQ(std::memcmp(stdDisplay_GetPalette(), palette, 768), 0);
}

} // namespace
