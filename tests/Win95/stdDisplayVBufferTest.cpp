// Tests of video buffers: lock counting, the clipping table of the copy
// (checked against a reference model that clips both the source and the
// destination), keyed copies, fills of odd sizes, colour keys, colour
// format conversion and the copies to and from display surfaces.
#include "General/stdCore.h"
#include "Win95/stdDisplay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Every buffer made through New is recorded and freed in TearDown. Forget removes a buffer whose
// place is taken by another, and stdDisplay_ReleaseAll then closes whatever device a test opened.
class stdVBufferTest : public ::testing::Test {
protected:
    std::vector<tVBuffer*> made;
    void SetUp() override
    {
        static stdPlatformHooks hs;
        stdCore_InitDefaultHooks(&hs);
        stdCore_Startup(&hs);
        // The default driver list, so OpenFullScreen finds a full-screen device at index 1.
        platDisplay_SetDriverList(nullptr, 0);
    }
    void TearDown() override
    {
        for (tVBuffer* b : made)
            stdDisplay_VBufferFree(b);
        stdDisplay_ReleaseAll();
        platDisplay_Shutdown();
    }
    tVBuffer* New(int width, int height, const stdColorFormat& cf, int surface = 0)
    {
        stdVBufferFormat f = {};
        f.width = width;
        f.height = height;
        f.colorFormat = cf;
        // A surface of 1 asks for a display surface; a refused format comes back null and is not
        // recorded.
        tVBuffer* b = stdDisplay_VBufferNew(&f, surface, 0, nullptr);
        if (b)
            made.push_back(b);
        return b;
    }
    // b must be in the record; otherwise find returns the end iterator, and erasing that is
    // undefined.
    void Forget(tVBuffer* b) { made.erase(std::find(made.begin(), made.end(), b)); }
    // Opens the full-screen device so that buffers can be surfaces.
    void OpenFullScreen()
    {
        ASSERT_EQ(stdDisplay_Startup(), 1);
        ASSERT_EQ(stdDisplay_Open(1), 1);
    }
};

uint16_t Get16(const tVBuffer* b, int x, int y)
{
    uint16_t v;
    // memcpy reads a pixel at any byte offset; rows step by the pitch in bytes and columns by two.
    std::memcpy(&v, b->pixels + y * b->format.pitch + 2 * x, 2);
    return v;
}
void Put16(tVBuffer* b, int x, int y, uint16_t v)
{
    std::memcpy(b->pixels + y * b->format.pitch + 2 * x, &v, 2);
}
// A source pixel names its own position.
uint16_t Tag(int x, int y)
{
    // Never 0 and never 0xFFFF, and distinct for every x below 200; the largest source here, 100 x
    // 50, tops out at 1 + 99 + 49 x 200 = 9900.
    return (uint16_t)(1 + x + y * 200);
}

TEST_F(stdVBufferTest, NewAndLockCounting)
{
    tVBuffer* b = New(17, 3, stdColor_cfIndexed8);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->kind, STDVBUFFER_MEMORY);
    EXPECT_EQ(b->lockCount, 1) << "memory buffers always count as locked";
    // An 8-bit buffer has no row padding: 17 bytes a row, 51 in all.
    EXPECT_EQ(b->format.pitch, 17);
    EXPECT_EQ(b->format.pitchInPixels, 17);
    EXPECT_EQ(b->format.sizeInBytes, 51);
    EXPECT_EQ(stdDisplay_VBufferLock(b), 1);
    EXPECT_EQ(b->lockCount, 2);
    EXPECT_EQ(stdDisplay_VBufferUnlock(b), 1);
    EXPECT_EQ(b->lockCount, 1);
    stdDisplay_VBufferUnlock(b);
    stdDisplay_VBufferUnlock(b);
    EXPECT_EQ(b->lockCount, 0) << "never below 0";

    tVBuffer* w = New(10, 4, stdColor_cfRGB565);
    // At two bytes a pixel the pitch is 20 bytes, still 10 pixels.
    EXPECT_EQ(w->format.pitch, 20);
    EXPECT_EQ(w->format.pitchInPixels, 10);

    // Formats no pixel routine can handle are refused.
    stdColorFormat odd = stdColor_cfRGB565;
    odd.bpp = 12;
    // Refused: 12 bits a pixel, a negative width, and 70000 x 70000, whose 4.9 billion pixels pass
    // 2^31.
    EXPECT_EQ(New(4, 4, odd), nullptr);
    EXPECT_EQ(New(-4, 4, stdColor_cfRGB565), nullptr);
    EXPECT_EQ(New(70000, 70000, stdColor_cfRGB565), nullptr);
}

TEST_F(stdVBufferTest, CopyClippingTable)
{
    // Each case copies a fresh source filled with Tag values onto a 64 x 64 destination at (x, y),
    // with or without a source rectangle. Every destination pixel is then checked against the
    // model below.
    struct Case {
        const char* what;
        int srcW, srcH, x, y;
        bool hasRect;
        stdRect rect;
    };
    const Case cases[] = {
        {"negative offsets", 100, 50, -10, -5, false, {}},
        {"past the right edge", 100, 50, 64, 0, false, {}},
        {"wholly left", 10, 10, -10, 0, false, {}},
        {"wholly above", 10, 10, 0, -10, false, {}},
        {"below the bottom", 10, 10, 0, 64, false, {}},
        {"corner overlap", 20, 20, 55, 60, false, {}},
        {"inside", 8, 8, 3, 4, false, {}},
        {"source rect inside", 30, 30, 5, 5, true, {10, 12, 6, 7}},
        {"source rect left of the source", 30, 30, 10, 10, true, {-5, -3, 20, 20}},
        {"source rect past the source", 30, 30, 0, 0, true, {20, 25, 40, 40}},
        {"source rect outside the source", 30, 30, 0, 0, true, {40, 0, 10, 10}},
        {"source rect and destination both negative", 30, 30, -4, -2, true, {-3, -1, 12, 12}},
    };
    const uint16_t kUntouched = 0xFFFF;
    for (const Case& c : cases) {
        tVBuffer* src = New(c.srcW, c.srcH, stdColor_cfRGB565);
        tVBuffer* dst = New(64, 64, stdColor_cfRGB565);
        for (int y = 0; y < c.srcH; ++y)
            for (int x = 0; x < c.srcW; ++x)
                Put16(src, x, y, Tag(x, y));
        // 0xFFFF marks the pixels the copy must leave alone; it never equals a Tag.
        stdDisplay_VBufferFill(dst, kUntouched, nullptr);
        // A null rectangle copies the whole source.
        EXPECT_EQ(stdDisplay_VBufferCopy(dst, src, c.x, c.y, c.hasRect ? &c.rect : nullptr, 0), 1) << c.what;

        // The model: dest (dx, dy) shows source (r.x + dx - x, r.y + dy - y)
        // when that lies inside the rectangle and inside the source.
        const stdRect r = c.hasRect ? c.rect : stdRect{0, 0, c.srcW, c.srcH};
        int wrong = 0;
        for (int dy = 0; dy < 64; ++dy)
            for (int dx = 0; dx < 64; ++dx) {
                // Example, 'source rect inside': rect (10, 12, 6, 7) at (5, 5) maps dest (5, 5) to
                // source (10, 12) and covers columns 5 to 10 and rows 5 to 11. In 'source rect
                // left of the source', source (0, 0) lands at (15, 13).
                const int sx = r.x + dx - c.x, sy = r.y + dy - c.y;
                const bool covered = sx >= r.x && sx < r.x + r.width && sy >= r.y && sy < r.y + r.height &&
                                     sx >= 0 && sx < c.srcW && sy >= 0 && sy < c.srcH;
                const uint16_t want = covered ? Tag(sx, sy) : kUntouched;
                // Only the first three mismatches are reported, but wrong counts them all.
                if (Get16(dst, dx, dy) != want && wrong++ < 3)
                    ADD_FAILURE() << c.what << ": dest (" << dx << "," << dy << ") is " << Get16(dst, dx, dy)
                                  << ", wanted " << want;
            }
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

TEST_F(stdVBufferTest, NegativeOffsetsCopyTheExpectedRowsAndColumns)
{
    // A 100 x 50 source to (-10, -5) of 64 x 64: source columns 10..73 reach
    // columns 0..63; source rows 5..49 reach rows 0..44 and nothing is read
    // below the source's last row.
    tVBuffer* src = New(100, 50, stdColor_cfRGB565);
    tVBuffer* dst = New(64, 64, stdColor_cfRGB565);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            Put16(src, x, y, Tag(x, y));
    stdDisplay_VBufferFill(dst, 0, nullptr);
    stdDisplay_VBufferCopy(dst, src, -10, -5, nullptr, 0);
    EXPECT_EQ(Get16(dst, 0, 0), Tag(10, 5));
    EXPECT_EQ(Get16(dst, 63, 0), Tag(73, 5));
    EXPECT_EQ(Get16(dst, 63, 44), Tag(73, 49));
    // Row 45 would need source row 50, past the last one.
    EXPECT_EQ(Get16(dst, 0, 45), 0);
}

TEST_F(stdVBufferTest, KeyedCopies)
{
    // 8 bits, key 0: the destination stays wherever the source holds 0.
    tVBuffer* s8 = New(4, 2, stdColor_cfIndexed8);
    tVBuffer* d8 = New(4, 2, stdColor_cfIndexed8);
    const uint8_t src8[8] = {0, 5, 0, 7, 9, 0, 0, 1};
    std::memcpy(s8->pixels, src8, 8);
    stdDisplay_VBufferFill(d8, 3, nullptr);
    stdDisplay_VBufferSetColorKey(s8, 0x100); // only the low 8 bits count
    // The stored key keeps all the bits it was given, even though the copy treats 0x100 as 0.
    EXPECT_EQ(s8->transparentColor, 0x100u);
    stdDisplay_VBufferCopy(d8, s8, 0, 0, nullptr, STDVBUFFER_COPY_KEYED);
    // Every 0 in the source leaves the 3 beneath it.
    const uint8_t want8[8] = {3, 5, 3, 7, 9, 3, 3, 1};
    EXPECT_EQ(std::memcmp(d8->pixels, want8, 8), 0);
    // Unkeyed copies every pixel.
    stdDisplay_VBufferCopy(d8, s8, 0, 0, nullptr, 0);
    EXPECT_EQ(std::memcmp(d8->pixels, src8, 8), 0);

    // 16 bits with a 5-6-5 key.
    tVBuffer* s16 = New(3, 1, stdColor_cfRGB565);
    tVBuffer* d16 = New(3, 1, stdColor_cfRGB565);
    // 0xF81F is the key, so only the middle 0x1234 is copied.
    Put16(s16, 0, 0, 0xF81F);
    Put16(s16, 1, 0, 0x1234);
    Put16(s16, 2, 0, 0xF81F);
    stdDisplay_VBufferFill(d16, 0x0101, nullptr);
    stdDisplay_VBufferSetColorKey(s16, 0xF81F);
    stdDisplay_VBufferCopy(d16, s16, 0, 0, nullptr, STDVBUFFER_COPY_KEYED);
    EXPECT_EQ(Get16(d16, 0, 0), 0x0101);
    EXPECT_EQ(Get16(d16, 1, 0), 0x1234);
    EXPECT_EQ(Get16(d16, 2, 0), 0x0101);

    // 32 bits.
    const stdColorFormat cf32 = {STDCOLOR_RGB, 32, 8, 8, 8, 16, 8, 0, 0, 0, 0, 0, 0, 0};
    tVBuffer* s32 = New(2, 1, cf32);
    tVBuffer* d32 = New(2, 1, cf32);
    const uint32_t px[2] = {0xDEADBEEF, 0x00000001};
    std::memcpy(s32->pixels, px, 8);
    stdDisplay_VBufferFill(d32, 0x55555555, nullptr);
    // The first pixel matches the key and is skipped; the second is copied.
    stdDisplay_VBufferSetColorKey(s32, 0xDEADBEEF);
    stdDisplay_VBufferCopy(d32, s32, 0, 0, nullptr, STDVBUFFER_COPY_KEYED);
    uint32_t got[2];
    std::memcpy(got, d32->pixels, 8);
    EXPECT_EQ(got[0], 0x55555555u);
    EXPECT_EQ(got[1], 1u);
}

TEST_F(stdVBufferTest, CopyBetweenDepthsIsRefused)
{
    tVBuffer* s = New(8, 8, stdColor_cfIndexed8);
    tVBuffer* d = New(8, 8, stdColor_cfRGB565);
    stdDisplay_VBufferFill(s, 9, nullptr);
    stdDisplay_VBufferFill(d, 0x4444, nullptr);
    // The copy still reports success, but the destination keeps 0x4444, so no pixel crosses
    // depths.
    EXPECT_EQ(stdDisplay_VBufferCopy(d, s, 0, 0, nullptr, 0), 1);
    EXPECT_EQ(Get16(d, 7, 7), 0x4444);
}

TEST_F(stdVBufferTest, FillsOfOddSizes)
{
    // 3 x 3 x 16 bits = 18 bytes, not a multiple of 4.
    tVBuffer* b16 = New(3, 3, stdColor_cfRGB565);
    EXPECT_EQ(stdDisplay_VBufferFill(b16, 0x1234, nullptr), 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(Get16(b16, x, y), 0x1234) << x << "," << y;
        }

    tVBuffer* b8 = New(7, 5, stdColor_cfIndexed8);
    stdDisplay_VBufferFill(b8, 0x1AB, nullptr); // the low byte repeated
    // Columns 1 to 5 of rows 1 to 3.
    const stdRect r = {1, 1, 5, 3};
    stdDisplay_VBufferFill(b8, 0x22, &r);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const bool in = x >= 1 && x < 6 && y >= 1 && y < 4;
            EXPECT_EQ(b8->pixels[y * 7 + x], in ? 0x22 : 0xAB) << x << "," << y;
        }

    const stdColorFormat cf32 = {STDCOLOR_RGB, 32, 8, 8, 8, 16, 8, 0, 0, 0, 0, 0, 0, 0};
    tVBuffer* b32 = New(3, 1, cf32);
    // Each 32-bit word gets the whole value; word 2 is the last.
    stdDisplay_VBufferFill(b32, 0x01020304, nullptr);
    uint32_t v[3];
    std::memcpy(v, b32->pixels, 12);
    EXPECT_EQ(v[2], 0x01020304u);

    // A rectangle reaching past the buffer is kept inside it.
    const stdRect wide = {-3, 2, 20, 10};
    EXPECT_EQ(stdDisplay_VBufferFill(b8, 0x33, &wide), 1);
    // The rectangle is clipped to columns 0 to 6 of rows 2 to 4: (6, 4) is filled, and (6, 1),
    // above the rectangle, keeps 0xAB.
    EXPECT_EQ(b8->pixels[4 * 7 + 6], 0x33);
    EXPECT_EQ(b8->pixels[1 * 7 + 6], 0xAB);
}

TEST_F(stdVBufferTest, FillsOfManyWordsKeepTheirPattern)
{
    // Rows longer than a few words, whole and from an odd pixel, with a value
    // whose two bytes differ and one whose bytes are all alike.
    tVBuffer* b16 = New(21, 3, stdColor_cfRGB565);
    EXPECT_EQ(stdDisplay_VBufferFill(b16, 0xBEEF, nullptr), 1);
    const stdRect r = {3, 1, 17, 1};
    EXPECT_EQ(stdDisplay_VBufferFill(b16, 0x0707, &r), 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 21; ++x) {
            const bool in = y == 1 && x >= 3 && x < 20;
            EXPECT_EQ(Get16(b16, x, y), in ? 0x0707 : 0xBEEF) << x << "," << y;
        }
}

TEST_F(stdVBufferTest, TwentyFourBitFillReportsFailure)
{
    const stdColorFormat cf24 = {STDCOLOR_RGB, 24, 8, 8, 8, 16, 8, 0, 0, 0, 0, 0, 0, 0};
    tVBuffer* b = New(3, 2, cf24);
    std::memset(b->pixels, 0x77, (size_t)b->format.sizeInBytes);
    // Both the plain and the synchronous fill return 0 at 24 bits, and the 0x77 preset shows that
    // neither one wrote anything.
    EXPECT_EQ(stdDisplay_VBufferFill(b, 0x123456, nullptr), 0);
    EXPECT_EQ(stdDisplay_VBufferFillSync(b, 0x123456, nullptr), 0);
    EXPECT_EQ(b->pixels[0], 0x77);
}

TEST_F(stdVBufferTest, ColorFormatConversion)
{
    tVBuffer* idx = New(4, 4, stdColor_cfIndexed8);
    stdColorFormat otherIndexed = stdColor_cfIndexed8;
    otherIndexed.redBits = 3; // still indexed
    // Indexed to indexed needs no change, whatever the channel fields say, so the same buffer
    // comes back.
    EXPECT_EQ(stdDisplay_VBufferConvertColorFormat(&otherIndexed, idx), idx);

    // Same depth: in place, same record.
    tVBuffer* b = New(2, 2, stdColor_cfRGB565);
    Put16(b, 0, 0, 0xFFFF);
    Put16(b, 1, 1, 0x07E0);
    stdDisplay_VBufferSetColorKey(b, 0xF800);
    uint8_t* pixels = b->pixels;
    tVBuffer* same = stdDisplay_VBufferConvertColorFormat(&stdColor_cfRGB555, b);
    ASSERT_EQ(same, b);
    EXPECT_EQ(same->pixels, pixels);
    // Full channels stay full: white 0xFFFF becomes 0x7FFF, green 63 (0x07E0) becomes green 31
    // (0x03E0), and the red key 0xF800 becomes 0x7C00.
    EXPECT_EQ(Get16(b, 0, 0), 0x7FFF);
    EXPECT_EQ(Get16(b, 1, 1), 0x03E0);
    EXPECT_EQ(b->transparentColor, 0x7C00u);
    EXPECT_EQ(std::memcmp(&b->format.colorFormat, &stdColor_cfRGB555, sizeof(stdColorFormat)), 0);
    // The buffer is already 5-5-5, so the same buffer comes back.
    EXPECT_EQ(stdDisplay_VBufferConvertColorFormat(&stdColor_cfRGB555, b), b);

    // Another depth: a new buffer replaces the old one.
    const stdColorFormat cf24 = {STDCOLOR_RGB, 24, 8, 8, 8, 16, 8, 0, 0, 0, 0, 0, 0, 0};
    // b leaves the record before the call because the returned buffer takes its place; only the
    // result is freed at TearDown.
    Forget(b);
    tVBuffer* wide = stdDisplay_VBufferConvertColorFormat(&cf24, b);
    ASSERT_NE(wide, nullptr);
    made.push_back(wide);
    EXPECT_EQ(wide->format.colorFormat.bpp, 24);
    // Two pixels of three bytes each.
    EXPECT_EQ(wide->format.pitch, 6);
    // Pixel (0, 0) was white, and a 5-bit 31 widens to 31 << 3 = 0xF8 with no low bits repeated;
    // likewise the key's red 31 becomes 0xF8 in the top byte, 0xF80000.
    EXPECT_EQ(wide->pixels[0], 0xF8);
    EXPECT_EQ(wide->pixels[2], 0xF8);
    EXPECT_EQ(wide->transparentColor, 0xF80000u);
}

TEST_F(stdVBufferTest, Convert8To16)
{
    uint8_t palette[768] = {};
    // Entry 5 is pure red and entry 6 pure blue, so they convert to full 5-6-5 red and full blue.
    palette[3 * 5] = 255;
    palette[3 * 6 + 2] = 255;
    tVBuffer* s = New(2, 1, stdColor_cfIndexed8);
    tVBuffer* d = New(2, 1, stdColor_cfRGB565);
    s->pixels[0] = 5;
    s->pixels[1] = 6;
    EXPECT_EQ(stdDisplay_Convert8To16(d, s, palette), 1);
    EXPECT_EQ(Get16(d, 0, 0), 0xF800);
    EXPECT_EQ(Get16(d, 1, 0), 0x001F);
}

TEST_F(stdVBufferTest, SurfaceBuffers)
{
    OpenFullScreen();
    tVBuffer* s = New(16, 8, stdColor_cfRGB565, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, STDVBUFFER_SURFACE);
    // A surface starts unlocked and has no pixel pointer until it is locked.
    EXPECT_EQ(s->lockCount, 0);
    EXPECT_EQ(s->pixels, nullptr);
    EXPECT_EQ(s->inVideoMemory, 0) << "video memory was not allowed";
    ASSERT_EQ(stdDisplay_VBufferLock(s), 1);
    EXPECT_NE(s->pixels, nullptr);
    EXPECT_EQ(s->lockCount, 1);
    EXPECT_EQ(stdDisplay_VBufferUnlock(s), 1);
    EXPECT_EQ(s->lockCount, 0);
    EXPECT_EQ(stdDisplay_VBufferUnlock(s), 1) << "unlocking an unlocked surface does nothing";

    // Fill through the blitter; a zero-sized rectangle fails.
    EXPECT_EQ(stdDisplay_VBufferFill(s, 0x1111, nullptr), 1);
    const stdRect empty = {0, 0, 0, 4};
    // A zero-width rectangle fills nothing and returns 0.
    EXPECT_EQ(stdDisplay_VBufferFill(s, 0x2222, &empty), 0);

    // Memory -> surface -> memory.
    tVBuffer* m = New(16, 8, stdColor_cfRGB565);
    stdDisplay_VBufferFill(m, 0xABCD, nullptr);
    Put16(m, 3, 2, 0x0001);
    stdDisplay_VBufferCopy(s, m, 0, 0, nullptr, 0);
    tVBuffer* back = New(16, 8, stdColor_cfRGB565);
    // Both copies lock and unlock the surface themselves: the round trip keeps every pixel and
    // leaves the lock count at 0.
    stdDisplay_VBufferCopy(back, s, 0, 0, nullptr, 0);
    EXPECT_EQ(Get16(back, 0, 0), 0xABCD);
    EXPECT_EQ(Get16(back, 3, 2), 0x0001);
    EXPECT_EQ(s->lockCount, 0);

    // A locked destination surface gets nothing.
    stdDisplay_VBufferLock(s);
    stdDisplay_VBufferFill(m, 0x0F0F, nullptr);
    stdDisplay_VBufferCopy(s, m, 0, 0, nullptr, 0);
    // The surface still holds 0xABCD from the earlier copy; reading it relies on the lock taken
    // above.
    EXPECT_EQ(Get16(s, 0, 0), 0xABCD);
    stdDisplay_VBufferUnlock(s);

    // Surface -> surface, keyed by the surface's own colour key.
    tVBuffer* s2 = New(16, 8, stdColor_cfRGB565, 1);
    stdDisplay_VBufferFill(s2, 0x7777, nullptr);
    stdDisplay_VBufferSetColorKey(s, 0xABCD);
    EXPECT_EQ(s->transparentColor, 0u) << "a surface keeps the key on the surface";
    // The 0xABCD pixels are skipped and keep 0x7777; only the 0x0001 pixel at (3, 2) is copied.
    stdDisplay_VBufferCopy(s2, s, 0, 0, nullptr, STDVBUFFER_COPY_KEYED);
    stdDisplay_VBufferLock(s2);
    EXPECT_EQ(Get16(s2, 0, 0), 0x7777);
    EXPECT_EQ(Get16(s2, 3, 2), 0x0001);
    stdDisplay_VBufferUnlock(s2);

    // A clipped surface blit.
    stdDisplay_VBufferFill(s2, 0x7777, nullptr);
    const stdRect part = {2, 1, 30, 30};
    // The rectangle (2, 1, 30, 30) is cut to source columns 2 to 15 and rows 1 to 7. At (-1, 0),
    // source (sx, sy) lands at (sx - 3, sy - 1), so column 2 falls off the left edge, and dest
    // (13, 6) and row 7 keep 0x7777.
    stdDisplay_VBufferCopy(s2, s, -1, 0, &part, 0);
    stdDisplay_VBufferLock(s2);
    EXPECT_EQ(Get16(s2, 0, 1), 0x0001); // source (3, 2)
    EXPECT_EQ(Get16(s2, 12, 6), 0xABCD); // source (15, 7), the last one
    EXPECT_EQ(Get16(s2, 13, 6), 0x7777);
    EXPECT_EQ(Get16(s2, 15, 7), 0x7777);
    stdDisplay_VBufferUnlock(s2);
}

TEST_F(stdVBufferTest, SurfacesOnlyOnAFullScreenDevice)
{
    ASSERT_EQ(stdDisplay_Startup(), 1);
    ASSERT_EQ(stdDisplay_Open(0), 1);
    // On the windowed device a surface request comes back as a memory buffer.
    tVBuffer* b = New(4, 4, stdColor_cfIndexed8, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->kind, STDVBUFFER_MEMORY);
}

} // namespace
