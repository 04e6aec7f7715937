// ".bm" bitmaps over in-memory files: run-length code both ways, scaling,
// round trips against the generator's independent writer, colour keys,
// conversions, and every kind of damaged file.
#include "General/stdBitmap.h"
#include "General/stdCore.h"
#include "Win95/stdDisplay.h"
#include "genBitmap.h"
#include "genText.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The in-memory file store holds text as std::string, while the generator works in byte vectors,
// so these two helpers move a file between the two forms unchanged.
std::string AsString(const genBytes& b) { return std::string(b.begin(), b.end()); }
genBytes AsBytes(const std::string& s) { return genBytes(s.begin(), s.end()); }

// Rows are stepped by the buffer's pitch rather than by width times depth, so padded rows still
// read correctly; each pixel takes bpp/8 bytes.
uint32_t PixelAt(const tVBuffer* b, int x, int y)
{
    return stdColor_ReadPixel(b->pixels + (size_t)y * b->format.pitch + (size_t)x * (b->format.colorFormat.bpp / 8),
                              b->format.colorFormat.bpp);
}

// Generator frames are packed with no row padding; a 16-bit pixel is stored low byte first, so
// bytes 0x1F, 0xF8 read back as 0xF81F.
uint32_t SpecPixel(const genBitmapFrame& f, int bpp, int x, int y)
{
    const size_t i = (size_t)y * f.width + x;
    return bpp == 16 ? (uint32_t)(f.pixels[i * 2] | f.pixels[i * 2 + 1] << 8) : f.pixels[i];
}

// A file with one frame of the given size whose code is given byte for byte.
genBytes OneFrameFile(int encoding, int width, int height, const genBytes& code)
{
    genBitmapSpec s;
    genBitmapFrame f;
    f.width = width;
    f.height = height;
    s.frames.push_back(f);
    // The frame is given no pixels, so what the generator builds is only the layout around it, and
    // the pixel data comes from the appended code.
    genBytes b = genBitmap_Build(s);
    // The byte at offset 8 is overwritten with the encoding, so one builder serves both raw (0)
    // and run-length (1) files.
    b[8] = (uint8_t)encoding;
    b.insert(b.end(), code.begin(), code.end());
    return b;
}

// File access goes to the in-memory store, every log line is captured, and asserts are counted;
// TearDown then fails any test that left a file open or hit an assert.
struct BitmapFixture : ::testing::Test {
    stdPlatformHooks hooks{};
    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hooks);
        genText_MemInstall(&hooks);
        // All three message levels go to one capture, so Logged can find error and status lines
        // alike.
        hooks.printError = hooks.printStatus = hooks.printVerbose = CaptureLog;
        hooks.assert = CountAssert;
        stdCore_Startup(&hooks);
        // Files are cleared after startup so each test begins with an empty store and an empty
        // log.
        genText_MemClear();
        ClearLog();
    }
    void TearDown() override
    {
        EXPECT_EQ(genText_MemOpenCount(), 0);
        EXPECT_EQ(gAsserts, 0);
        genText_MemClear();
        // -1 lifts the write limit that ShortWritesFailWithMessages sets, so it cannot leak into
        // the next test.
        genText_MemLimitWrites(-1);
        stdCore_Shutdown();
    }
    // Scales are in thousandths: 1000 keeps the stored size, 500 halves it, 1500 makes it one and
    // a half times.
    stdBitmap* LoadBytes(const genBytes& b, int xScale = 1000, int yScale = 1000, const char* name = "pic.bm")
    {
        genText_MemPut(name, AsString(b));
        return stdBitmap_LoadScaled(name, 0, 0, xScale, yScale);
    }
};

// ---------------------------------------------------------------------------
// Run-length code.

TEST_F(BitmapFixture, RunLengthDecodeTable)
{
    // In the code, a byte of 0xC0 or more starts a run of (byte - 0xC0) copies of the next byte,
    // and any lower byte is one literal pixel; so 0xC3, 7 gives three 7s, while 0xC0, 5 gives
    // nothing but still uses up the 5.
    struct Case {
        const char* what;
        int width, height;
        genBytes code;
        genBytes pixels;
    } cases[] = {
        {"zero-length run consumes its value", 5, 1, {0xC3, 7, 2, 0xC0, 5, 4}, {7, 7, 7, 2, 4}},
        {"runs cross row ends", 3, 2, {0xC5, 9, 1}, {9, 9, 9, 9, 9, 1}},
        {"a run of one carries a high value", 2, 1, {0xC1, 0xC8, 0xBF}, {0xC8, 0xBF}},
        {"longest run", 63, 1, {0xFF, 4}, genBytes(63, 4)},
        {"literal bytes below C0", 4, 1, {0, 1, 0xBE, 0xBF}, {0, 1, 0xBE, 0xBF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        genBytes file = OneFrameFile(1, c.width, c.height, c.code);
        stdBitmap* bm = LoadBytes(file);
        ASSERT_NE(bm, nullptr);
        const tVBuffer* f = bm->frames[0];
        // Pixels are listed row after row, so index i sits at column i % width and row i / width;
        // in the 3 x 2 case, index 4 is (1, 1).
        for (int i = 0; i < c.width * c.height; i++) {
            EXPECT_EQ(PixelAt(f, i % c.width, i / c.width), c.pixels[i]) << "pixel " << i;
        }
        stdBitmap_Free(bm);
    }
}

TEST_F(BitmapFixture, RunLengthEncodeTable)
{
    struct Case {
        const char* what;
        genBytes row;
        genBytes code;
    } cases[] = {
        {"70 equal pixels split at 63", genBytes(70, 3), {0xC0 + 63, 3, 0xC0 + 7, 3}},
        {"single 200", {200}, {0xC1, 0xC8}},
        {"single 191", {191}, {0xBF}},
        {"single C0", {0xC0}, {0xC1, 0xC0}},
        {"pair then single", {5, 5, 6}, {0xC2, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Twice the row length is the worst case, since a lone pixel of 0xC0 or more takes two
        // bytes, as the "single 200" case shows.
        std::vector<uint8_t> out(c.row.size() * 2);
        // The return value is the number of code bytes written, which trims the buffer before it
        // is compared.
        const int n = stdBitmap_EncodeRleRow(c.row.data(), (int)c.row.size(), out.data());
        out.resize(n);
        EXPECT_EQ(out, c.code);
        // The generator's own encoder must give the same bytes, so the library and the test writer
        // cannot drift apart together.
        EXPECT_EQ(genBitmap_RleRow(c.row.data(), (int)c.row.size()), c.code);
    }
}

// Eight equal pixels in a 4 x 2 frame must be written as two runs of 4 (C4 09 twice), never as one
// run of 8 crossing the row end.
TEST_F(BitmapFixture, WrittenRunsStopAtRowEnds)
{
    genBitmapSpec s;
    s.encoding = 1;
    genBitmapFrame f;
    f.width = 4;
    f.height = 2;
    f.pixels.assign(8, 9);
    s.frames.push_back(f);
    stdBitmap* bm = LoadBytes(genBitmap_Build(s));
    ASSERT_NE(bm, nullptr);
    ASSERT_EQ(stdBitmap_Write("out.bm", bm), 1);
    std::string out;
    ASSERT_TRUE(genText_MemGet("out.bm", &out));
    // The offset skips the 128-byte file header and the frame's 8 leading bytes; the same layout
    // is counted out in FailedLoadFreesWhatItReadWithBothMessages.
    EXPECT_EQ(out.substr(128 + 8), std::string("\xC4\x09\xC4\x09", 4));
    stdBitmap_Free(bm);
}

// ---------------------------------------------------------------------------
// Round trips: the generator writes, the library reads back pixel for pixel
// and writes the very same bytes.

TEST_F(BitmapFixture, RoundTripsTable)
{
    // The cases cover one and several frames, widths past one 63-pixel run (64, 70), tall narrow
    // frames, and raw 16-bit frames.
    struct Case {
        int bpp, encoding, frames, width, height;
    } cases[] = {
        {8, 0, 1, 1, 1}, {8, 0, 3, 17, 5}, {8, 1, 1, 70, 3}, {8, 1, 3, 64, 9}, {8, 1, 2, 5, 40}, {16, 0, 1, 7, 3},
        {16, 0, 2, 33, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bpp, encoding " << c.encoding << ", " << c.frames << " x "
                                        << c.width << " x " << c.height);
        const genBitmapSpec spec = genBitmap_Sample(c.bpp, c.encoding, c.frames, c.width, c.height, 7);
        const genBytes file = genBitmap_Build(spec);
        // The path holds a directory with a backslash, and only the part after it is kept as the
        // bitmap's name.
        stdBitmap* bm = LoadBytes(file, 1000, 1000, "dir\\sample.bm");
        ASSERT_NE(bm, nullptr);
        EXPECT_STREQ(bm->name, "sample.bm");
        EXPECT_EQ(bm->encoding, spec.encoding);
        EXPECT_EQ(bm->flags, spec.flags);
        EXPECT_EQ(bm->numFrames, c.frames);
        EXPECT_EQ(bm->xPos, 3);
        EXPECT_EQ(bm->yPos, 5);
        EXPECT_EQ(bm->transparentColor, spec.transparentColor);
        // The colour format is compared byte for byte, so every channel field read from the header
        // must survive the load.
        EXPECT_EQ(memcmp(&bm->colorFormat, &spec.format, sizeof spec.format), 0);
        // Only 8-bit files carry a palette: 768 bytes, 256 RGB triples.
        EXPECT_EQ(bm->palette != nullptr, c.bpp == 8);
        if (bm->palette) {
            EXPECT_EQ(genBytes(bm->palette, bm->palette + 768), spec.palette);
        }
        for (int i = 0; i < c.frames; i++) {
            const tVBuffer* f = bm->frames[i];
            ASSERT_EQ(f->format.width, c.width);
            ASSERT_EQ(f->format.height, c.height);
            int wrong = 0;
            for (int y = 0; y < c.height; y++)
                for (int x = 0; x < c.width; x++)
                    wrong += PixelAt(f, x, y) != SpecPixel(spec.frames[i], c.bpp, x, y);
            EXPECT_EQ(wrong, 0) << "frame " << i;
            // Flag bit 0 keys every frame with the transparent colour.
            EXPECT_EQ(f->transparentColor, spec.transparentColor);
        }
        ASSERT_EQ(stdBitmap_Write("copy.bm", bm), 1);
        std::string written;
        ASSERT_TRUE(genText_MemGet("copy.bm", &written));
        // Writing the loaded bitmap back must reproduce the input file exactly, header, code and
        // palette alike.
        EXPECT_EQ(AsBytes(written), file);
        stdBitmap_Free(bm);
    }
}

TEST_F(BitmapFixture, KeyColourOnEveryFrameOnlyWithFlag)
{
    // The sample comes with its flag set and the key 0xF81F; clearing flags on the same spec must
    // leave every frame with key 0.
    genBitmapSpec spec = genBitmap_Sample(16, 0, 3, 4, 4, 1);
    stdBitmap* keyed = LoadBytes(genBitmap_Build(spec));
    ASSERT_NE(keyed, nullptr);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(keyed->frames[i]->transparentColor, 0xF81Fu);
    }
    stdBitmap_Free(keyed);
    spec.flags = 0;
    stdBitmap* plain = LoadBytes(genBitmap_Build(spec));
    ASSERT_NE(plain, nullptr);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(plain->frames[i]->transparentColor, 0u);
    }
    stdBitmap_Free(plain);
}

// ---------------------------------------------------------------------------
// Scaling.

genBitmapFrame PlaceFrame(int width, int height)
{
    // Each 16-bit pixel holds its own column in the low byte and its row in the high byte, so a
    // scaled pixel shows which source pixel it came from.
    genBitmapFrame f;
    f.width = width;
    f.height = height;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            f.pixels.push_back((uint8_t)x);
            f.pixels.push_back((uint8_t)y);
        }
    return f;
}

// The expected sources follow destination times 1000 / scale, truncated; for "1.5 along x" the 4
// columns become 6, and destinations 0 to 5 map to 0, 0.67, 1.33, 2, 2.67, 3.33, that is 0, 0, 1,
// 2, 2, 3.
TEST_F(BitmapFixture, ScalingTable)
{
    struct Case {
        const char* what;
        int width, height, xScale, yScale;
        std::vector<int> columns, rows; // source of each destination column and row
    } cases[] = {
        {"half and half", 8, 4, 500, 500, {0, 2, 4, 6}, {0, 2}},
        {"1.5 along x", 4, 2, 1500, 1000, {0, 0, 1, 2, 2, 3}, {0, 1}},
        {"1.5 along y", 1, 4, 1000, 1500, {0}, {0, 0, 1, 2, 2, 3}},
        {"three quarters", 8, 1, 750, 1000, {0, 1, 2, 4, 5, 6}, {0}},
        {"double", 2, 1, 2000, 1000, {0, 0, 1, 1}, {0}},
        {"same size", 3, 3, 1000, 1000, {0, 1, 2}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        genBitmapSpec spec;
        // A 16-bit format is needed so that both coordinate bytes of PlaceFrame fit in one pixel.
        spec.format = stdColor_cfRGB565;
        spec.frames.push_back(PlaceFrame(c.width, c.height));
        stdBitmap* bm = LoadBytes(genBitmap_Build(spec), c.xScale, c.yScale);
        ASSERT_NE(bm, nullptr);
        const tVBuffer* f = bm->frames[0];
        ASSERT_EQ(f->format.width, (int)c.columns.size());
        ASSERT_EQ(f->format.height, (int)c.rows.size());
        for (size_t y = 0; y < c.rows.size(); y++)
            for (size_t x = 0; x < c.columns.size(); x++)
                EXPECT_EQ(PixelAt(f, (int)x, (int)y), (uint32_t)(c.columns[x] | c.rows[y] << 8))
                    << "at " << x << ", " << y;
        stdBitmap_Free(bm);
    }
}

// Mend: the stored position is signed; scaled, it keeps its sign (truncated
// toward zero) and a product past 32 bits stops at the largest position.
TEST_F(BitmapFixture, ScaledPositionKeepsItsSign)
{
    // Worked cases: -3 at 500 is -1.5, giving -1; -7 at 1500 is -10.5, giving -10; 2000000000 at
    // 2000 is 4000000000, beyond INT32_MAX.
    const struct {
        int32_t x, y;
        int xScale, yScale;
        int32_t wantX, wantY;
    } cases[] = {
        {-3, -5, 1000, 1000, -3, -5},
        {-3, -5, 500, 500, -1, -2},
        {-7, 9, 1500, 2000, -10, 18},
        {2000000000, -2000000000, 2000, 2000, INT32_MAX, INT32_MIN},
    };
    for (const auto& c : cases) {
        genBitmapSpec spec = genBitmap_Sample(8, 0, 1, 4, 4, 0);
        spec.xPos = c.x;
        spec.yPos = c.y;
        stdBitmap* bm = LoadBytes(genBitmap_Build(spec), c.xScale, c.yScale);
        ASSERT_NE(bm, nullptr) << c.x << " " << c.y;
        EXPECT_EQ(bm->xPos, c.wantX) << c.x << " at " << c.xScale;
        EXPECT_EQ(bm->yPos, c.wantY) << c.y << " at " << c.yScale;
        stdBitmap_Free(bm);
    }
}

TEST_F(BitmapFixture, HalfScaleOfLargeRunLengthFrames)
{
    // 64 x 32 at 500/500: every second pixel of every second row, from the
    // first, for each frame; the palette after the frames still reads.
    const genBitmapSpec spec = genBitmap_Sample(8, 1, 2, 64, 32, 4);
    stdBitmap* bm = LoadBytes(genBitmap_Build(spec), 500, 500);
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ(bm->xPos, 1); // 3 x 500 / 1000
    EXPECT_EQ(bm->yPos, 2);
    ASSERT_NE(bm->palette, nullptr);
    EXPECT_EQ(genBytes(bm->palette, bm->palette + 768), spec.palette);
    for (int i = 0; i < 2; i++) {
        const tVBuffer* f = bm->frames[i];
        // 64 x 32 at 500/500 gives 32 x 16, and destination (x, y) comes from source (2x, 2y).
        ASSERT_EQ(f->format.width, 32);
        ASSERT_EQ(f->format.height, 16);
        int wrong = 0;
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 32; x++)
                wrong += PixelAt(f, x, y) != SpecPixel(spec.frames[i], 8, 2 * x, 2 * y);
        EXPECT_EQ(wrong, 0);
    }
    stdBitmap_Free(bm);
}

// ---------------------------------------------------------------------------
// Damaged files: null, a message, nothing left open or allocated.

TEST_F(BitmapFixture, DamagedFilesAreRefused)
{
    // Every fault the generator knows must give null and at least one log line, and TearDown then
    // checks that no file was left open.
    for (const auto& fault : genBitmap_AllFaults()) {
        SCOPED_TRACE(fault.second);
        // The log is cleared per fault so that each fault must produce a message of its own.
        gLog.clear();
        EXPECT_EQ(LoadBytes(genBitmap_BuildFault(fault.first)), nullptr);
        EXPECT_FALSE(gLog.empty());
        EXPECT_EQ(gAsserts, 0);
    }
}

TEST_F(BitmapFixture, BadSignatureAndVersionMessages)
{
    EXPECT_EQ(LoadBytes(genBitmap_BuildFault(genBitmapFault::BadMagic)), nullptr);
    EXPECT_TRUE(Logged("Error: Bad signature in header of bitmap file.\n"));
    EXPECT_EQ(LoadBytes(genBitmap_BuildFault(genBitmapFault::BadVersion)), nullptr);
    EXPECT_TRUE(Logged("Error: Bad version 69 for bitmap file\n"));
    gLog.clear();
    // This name was never put in the store, so the open fails and the name appears in the message.
    EXPECT_EQ(stdBitmap_Load("missing.bm", 0, 0), nullptr);
    EXPECT_TRUE(Logged("Error: Invalid load filename 'missing.bm'.\n"));
}

TEST_F(BitmapFixture, FailedLoadFreesWhatItReadWithBothMessages)
{
    // The second frame is damaged: the first frame is freed again.
    genBytes file = genBitmap_Build(genBitmap_Sample(8, 0, 2, 4, 4, 1));
    // The file is cut 3 bytes into the second frame's pixels: 128 header, 8 + 16 for the first 4 x
    // 4 frame, then the second frame's 8 bytes, so both freeing messages must show that the first
    // frame was released.
    file.resize(128 + 8 + 16 + 8 + 3);
    EXPECT_EQ(LoadBytes(file), nullptr);
    EXPECT_TRUE(Logged("Bitmap elements successfully freed.\n"));
    EXPECT_TRUE(Logged("Bitmap successfully freed.\n"));
}

TEST_F(BitmapFixture, RunPastFrameIsCaughtAtTheRunNotAfter)
{
    // A run of 30 into the last 4 pixels of a frame must not be written.
    EXPECT_EQ(LoadBytes(genBitmap_BuildFault(genBitmapFault::RunPastFrame)), nullptr);
    // The message gives the run's length, which shows the run was refused as a whole before any of
    // its pixels were written.
    EXPECT_TRUE(Logged("Run of 30 pixels passes the end of a bitmap frame"));
}

// Each side may be 1 to 4096; zero, negative and 4097 are refused, and 0x80000001 checks a width
// that is negative as an int.
TEST_F(BitmapFixture, SizeLimitsTable)
{
    struct Case {
        int width, height, bpp;
        bool ok;
    } cases[] = {
        {4096, 1, 8, true}, {1, 4096, 8, true}, {4097, 1, 8, false}, {1, 4097, 8, false},
        {0, 5, 8, false},   {5, 0, 8, false},   {-3, 5, 8, false},   {(int)0x80000001, 1, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        genBytes code;
        // Only sizes that should load get pixel bytes, one byte per pixel at 8 bpp.
        if (c.ok)
            code.assign((size_t)c.width * c.height * (c.bpp / 8), 1);
        stdBitmap* bm = LoadBytes(OneFrameFile(0, c.width, c.height, code));
        EXPECT_EQ(bm != nullptr, c.ok);
        stdBitmap_Free(bm);
    }
}

TEST_F(BitmapFixture, ScaledSizeOutsideLimitsIsRefused)
{
    // 4000 wide fits, but 2000/1000 makes it 8000, past 4096, and 100/1000 turns the single row
    // into 0.1, which truncates to 0 rows.
    genBytes file = genBitmap_Build(genBitmap_Sample(8, 0, 1, 4000, 1, 1));
    EXPECT_EQ(LoadBytes(file, 2000, 1000), nullptr); // 8000 wide
    EXPECT_EQ(LoadBytes(file, 1000, 100), nullptr);  // 0 rows
    stdBitmap* bm = LoadBytes(file, 1000, 1000);
    EXPECT_NE(bm, nullptr);
    stdBitmap_Free(bm);
}

// ---------------------------------------------------------------------------
// Writing.

TEST_F(BitmapFixture, ShortWritesFailWithMessages)
{
    stdBitmap* bm = LoadBytes(genBitmap_Build(genBitmap_Sample(8, 1, 1, 8, 8, 1)));
    ASSERT_NE(bm, nullptr);
    // 100 bytes is less than the 128-byte header, so the header write fails and both messages are
    // logged.
    genText_MemLimitWrites(100);
    EXPECT_EQ(stdBitmap_Write("out.bm", bm), 0);
    EXPECT_TRUE(Logged("Error: Unable to write 128 bytes to file.\n"));
    EXPECT_TRUE(Logged("Error writing to file 'out.bm'.\n"));
    // 146 bytes let the header, the frame's 8 bytes and 10 code bytes through, so the write fails
    // partway through the run-length code.
    genText_MemLimitWrites(128 + 8 + 10);
    EXPECT_EQ(stdBitmap_Write("out.bm", bm), 0);
    genText_MemLimitWrites(-1);
    EXPECT_EQ(stdBitmap_Write("out.bm", bm), 1);
    stdBitmap_Free(bm);
}

TEST_F(BitmapFixture, RunLengthWriteOfWidePixelsIsRefused)
{
    // Run-length code holds 8-bit pixels only; writing 16-bit frames that way
    // would lose half of every frame.
    stdBitmap* bm = LoadBytes(genBitmap_Build(genBitmap_Sample(16, 0, 1, 4, 4, 1)));
    ASSERT_NE(bm, nullptr);
    // Forcing run-length output onto 16-bit frames must make the write fail with 0.
    bm->encoding = STDBITMAP_ENCODING_RLE;
    EXPECT_EQ(stdBitmap_Write("out.bm", bm), 0);
    stdBitmap_Free(bm);
}

// ---------------------------------------------------------------------------
// Conversion and construction.

TEST_F(BitmapFixture, ConvertToAnotherFormatConvertsFramesAndKey)
{
    stdBitmap* bm = LoadBytes(genBitmap_Build(genBitmap_Sample(16, 0, 2, 5, 3, 2)));
    ASSERT_NE(bm, nullptr);
    // The pixel is read before conversion so the converted frame can be checked against
    // stdColor_ConvertPixel, which takes the target format, the value, then the source format.
    const uint32_t before = PixelAt(bm->frames[1], 2, 1);
    ASSERT_EQ(stdBitmap_ConvertColorFormat(&stdColor_cfRGB555, bm), 1);
    EXPECT_EQ(bm->colorFormat.greenBits, 5);
    EXPECT_EQ(PixelAt(bm->frames[1], 2, 1), stdColor_ConvertPixel(&stdColor_cfRGB555, before, &stdColor_cfRGB565));
    // The key is converted the same way as the pixels and lands both on the bitmap and on each
    // frame.
    const uint32_t key = stdColor_ConvertPixel(&stdColor_cfRGB555, 0xF81F, &stdColor_cfRGB565);
    EXPECT_EQ(bm->transparentColor, key);
    EXPECT_EQ(bm->frames[0]->transparentColor, key);
    stdBitmap_Free(bm);

    stdBitmap* indexed = LoadBytes(genBitmap_Build(genBitmap_Sample(8, 0, 1, 5, 3, 2)));
    ASSERT_NE(indexed, nullptr);
    tVBuffer* frame = indexed->frames[0];
    stdColorFormat other = stdColor_cfIndexed8;
    // Changing redBits makes the format differ from stdColor_cfIndexed8, yet the call still
    // returns 1 and keeps the same frame and the stored format.
    other.redBits = 1; // another indexed format: nothing happens
    EXPECT_EQ(stdBitmap_ConvertColorFormat(&other, indexed), 1);
    EXPECT_EQ(indexed->frames[0], frame);
    EXPECT_EQ(indexed->colorFormat.redBits, 0);
    stdBitmap_Free(indexed);
}

TEST_F(BitmapFixture, Convert24To16TakesTheTopFiveBits)
{
    stdColorFormat rgb24{STDCOLOR_RGB, 24, 8, 8, 8, 0, 8, 16, 0, 0, 0, 0, 0, 0};
    stdBitmap* bm = stdBitmap_New(1, nullptr, 0, 0, &rgb24);
    ASSERT_NE(bm, nullptr);
    stdVBufferFormat format{};
    format.width = 2;
    format.height = 1;
    format.colorFormat = rgb24;
    tVBuffer* frame = stdDisplay_VBufferNew(&format, 0, 0, nullptr);
    ASSERT_NE(frame, nullptr);
    // Worked: the first pixel's red 0xF8, green 0x80 and blue 0x18 take their top five bits,
    // giving 0x1F, 0x10 and 0x03, with red at bit 10 and green at bit 5; the second pixel gives
    // 0x01, 0x1F and 0x00.
    const uint8_t bytes[6] = {0x18, 0x80, 0xF8, /* blue, green, red */ 0x07, 0xFF, 0x08};
    memcpy(frame->pixels, bytes, 6);
    ASSERT_EQ(stdBitmap_SetFrame(bm, 0, frame), 1);
    // The bitmap was made with one frame, so slot 1 is refused with 0.
    EXPECT_EQ(stdBitmap_SetFrame(bm, 1, frame), 0);
    stdBitmap_Convert24To16(bm);
    const tVBuffer* out = bm->frames[0];
    ASSERT_EQ(out->format.colorFormat.bpp, 16);
    EXPECT_EQ(PixelAt(out, 0, 0), (uint32_t)(0x1F << 10 | 0x10 << 5 | 0x03));
    EXPECT_EQ(PixelAt(out, 1, 0), (uint32_t)(0x01 << 10 | 0x1F << 5 | 0x00));
    EXPECT_EQ(bm->colorFormat.bpp, 16);
    stdBitmap_Free(bm);
}

TEST_F(BitmapFixture, NewFromVBufferCopiesPixelsAndPaletteAndGivesBackALock)
{
    stdVBufferFormat format{};
    format.width = 3;
    format.height = 2;
    format.colorFormat = stdColor_cfIndexed8;
    uint8_t palette[768];
    for (int i = 0; i < 768; i++)
        palette[i] = (uint8_t)(i * 7);
    tVBuffer* source = stdDisplay_VBufferNew(&format, 0, 0, palette);
    ASSERT_NE(source, nullptr);
    for (int i = 0; i < 6; i++)
        source->pixels[i] = (uint8_t)(10 + i);
    stdDisplay_VBufferLock(source);
    const int locks = source->lockCount;
    // Creating the bitmap must release one lock on the source, as the lock count check that
    // follows shows.
    stdBitmap* bm = stdBitmap_NewFromVBuffer(source, 0, 0);
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ(source->lockCount, locks - 1);
    EXPECT_EQ(bm->numFrames, 1);
    EXPECT_EQ(bm->flags, STDBITMAP_PALETTE);
    ASSERT_NE(bm->palette, nullptr);
    // The palette and frame must be copies, not the caller's storage, since the source and its
    // palette are freed apart from the bitmap.
    EXPECT_NE(bm->palette, palette);
    EXPECT_EQ(memcmp(bm->palette, palette, 768), 0);
    EXPECT_NE(bm->frames[0], source);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(PixelAt(bm->frames[0], i % 3, i / 3), (uint32_t)(10 + i));
    }
    stdBitmap_Free(bm);
    stdDisplay_VBufferFree(source);
}

TEST_F(BitmapFixture, LoadIntoACallersRecord)
{
    genText_MemPut("ui\\bm\\a.bm", AsString(genBitmap_Build(genBitmap_Sample(8, 1, 1, 6, 6, 3))));
    stdBitmap record;
    // The record lives on the stack, so only its contents are freed with FreeElements, which also
    // clears frames to null; the name keeps only the part after the last backslash.
    ASSERT_EQ(stdBitmap_LoadInto("ui\\bm\\a.bm", &record, 0, 0), 1);
    EXPECT_STREQ(record.name, "a.bm");
    EXPECT_EQ(record.frames[0]->format.width, 6);
    stdBitmap_FreeElements(&record);
    EXPECT_EQ(record.frames, nullptr);
    EXPECT_EQ(stdBitmap_LoadInto("none.bm", &record, 0, 0), 0);
}

} // namespace
