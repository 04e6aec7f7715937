// Codec 48 against a plain model written here: blocks addressed by (x, y),
// the interpolated blocks built as 4 x 4 pictures from their neighbours.
#include "Video/VrellCodec48.h"
#include "videoTestUtil.h"

#include <cstring>
#include <vector>

namespace {

typedef std::vector<uint8_t> Pic;

struct Model48 {
    // pitch and h8 are the picture size rounded up to whole 8 x 8 blocks.
    int pitch, h8;
    Pic cur, ref;
    const uint8_t* T;
    const uint8_t* in;
    int selector;
    std::vector<bool>* seen;

    uint8_t& At(Pic& p, int x, int y) { return p[(size_t)y * pitch + x]; }
    // Reads a little-endian signed 16-bit value and moves in past it.
    int16_t S16()
    {
        int16_t v = (int16_t)(in[0] | in[1] << 8);
        in += 2;
        return v;
    }
    // Copies n x n from the reference at (x, y) moved by a linear offset.
    void CopyOffset(int x, int y, int n, int offset)
    {
        // Splits a linear offset into rows and columns, rounding to the nearest row. With pitch
        // 16, offset -17 gives dy = (-17 - 8) / 16 = -1 and dx = -1, and offset 20 gives dy = 1
        // and dx = 4.
        int dy = (offset + (offset < 0 ? -(pitch / 2) : pitch / 2)) / pitch; // offsets here stay within 8 pixels across
        int dx = offset - dy * pitch;
        for (int r = 0; r < n; r++)
            for (int c = 0; c < n; c++)
                At(cur, x + c, y + r) = At(ref, x + dx + c, y + dy + r);
    }
    void CopyVector(int x, int y, int n, int k)
    {
        int mx, my;
        // The vector comes from the codec's own table for this selector and index.
        VrellCodec48_Vector(selector, k, &mx, &my);
        for (int r = 0; r < n; r++)
            for (int c = 0; c < n; c++)
                At(cur, x + c, y + r) = At(ref, x + mx + c, y + my + r);
    }
    // Each cell of the 4 x 4 picture becomes a 2 x 2 pixel square of the 8 x 8 block.
    void Draw(int x, int y, const uint8_t M[4][4])
    {
        for (int r = 0; r < 8; r++)
            for (int c = 0; c < 8; c++)
                At(cur, x + c, y + r) = M[r / 2][c / 2];
    }
    // A neighbour pixel; outside the picture the given stand-in.
    uint8_t Above(int x, int y, int col, uint8_t own) { return y == 0 ? own : At(cur, x + col, y - 1); }
    // In the first column the left neighbour is the last pixel of the row above, the pixel just
    // before it in memory. Only the picture's very first pixel uses the block's own colour.
    uint8_t Left(int x, int y, int row, uint8_t own)
    {
        if (x > 0)
            return At(cur, x - 1, y + row);
        if (y + row == 0)
            return own;
        return At(cur, pitch - 1, y + row - 1);
    }
    // The first argument picks the table row (a * 256 + b), so argument order matters.
    uint8_t I(uint8_t a, uint8_t b) const { return T[a * 256 + b]; }

    void Block(int x, int y)
    {
        uint8_t code = *in++;
        (*seen)[code] = true;
        // Codes 0..0xF6 are vector indices for a whole 8 x 8 copy.
        if (code <= 0xF6) {
            CopyVector(x, y, 8, code);
        } else if (code == 0xF7) {
            for (int r = 0; r < 8; r++)
                for (int c = 0; c < 8; c++)
                    At(cur, x + c, y + r) = *in++;
        } else if (code == 0xF8 || code == 0xF9) {
            // Sixteen 2 x 2 sub-blocks in raster order. 0xF8 reads a 16-bit offset for each (32
            // bytes) and 0xF9 a vector index for each (16 bytes).
            for (int k = 0; k < 16; k++) {
                int sx = x + (k % 4) * 2, sy = y + (k / 4) * 2;
                if (code == 0xF8)
                    CopyOffset(sx, sy, 2, S16());
                else
                    CopyVector(sx, sy, 2, *in++);
            }
        } else if (code == 0xFA) {
            // 0xFA carries a 16-byte 4 x 4 picture, drawn doubled.
            uint8_t M[4][4];
            memcpy(M, in, 16);
            in += 16;
            Draw(x, y, M);
        } else if (code == 0xFB || code == 0xFC) {
            // Four 4 x 4 quadrants in raster order: 0xFB reads an offset for each and 0xFC a
            // vector index for each.
            for (int k = 0; k < 4; k++) {
                int sx = x + (k % 2) * 4, sy = y + (k / 2) * 4;
                if (code == 0xFB)
                    CopyOffset(sx, sy, 4, S16());
                else
                    CopyVector(sx, sy, 4, *in++);
            }
        } else if (code == 0xFE) {
            CopyOffset(x, y, 8, S16());
        } else if (code == 0xFD) {
            // 0xFD gives four colours for the odd cells (1, 1), (1, 3), (3, 1) and (3, 3). The
            // other cells are interpolated from these and from the pixels above and to the left.
            const uint8_t* c = in;
            in += 4;
            uint8_t M[4][4] = {};
            M[1][1] = c[0], M[1][3] = c[1], M[3][1] = c[2], M[3][3] = c[3];
            // Row 0 mixes the pixel above block columns 3 and 7 with the colour below it. In the
            // first block row the colour itself stands in for the pixel above.
            M[0][1] = I(Above(x, y, 3, c[0]), c[0]);
            M[0][3] = I(Above(x, y, 7, c[1]), c[1]);
            M[2][3] = I(c[3], c[1]);
            M[2][1] = I(c[2], c[0]);
            // Per row, column 0 mixes the left neighbour at the row's upper pixel line with column
            // 1, and column 2 mixes column 3 with column 1.
            for (int r = 0; r < 4; r++) {
                uint8_t L = Left(x, y, 2 * r, M[r][1]);
                M[r][0] = I(L, M[r][1]);
                M[r][2] = I(M[r][3], M[r][1]);
            }
            Draw(x, y, M);
        } else {
            // The remaining code, 0xFF, gives one colour for cell (3, 3). Column 3 is built down
            // from the pixel above column 7, then each row is filled from the left. For example,
            // at block (0, 0) with colour 40 and an averaging table, row 0 is all 40. Row 1 has
            // left 0, so it reads 10, 20, 30, 40.
            uint8_t c = *in++;
            uint8_t M[4][4] = {};
            uint8_t a7 = Above(x, y, 7, c);
            M[3][3] = c;
            M[1][3] = I(a7, c);
            M[0][3] = I(a7, M[1][3]);
            M[2][3] = I(c, M[1][3]);
            for (int r = 0; r < 4; r++) {
                uint8_t L = Left(x, y, 2 * r, M[r][3]);
                M[r][1] = I(L, M[r][3]);
                M[r][0] = I(L, M[r][1]);
                M[r][2] = I(M[r][3], M[r][1]);
            }
            Draw(x, y, M);
        }
    }
};

Pic Pattern(size_t n, int seed)
{
    Pic p(n);
    // Values wrap modulo 256.
    for (size_t i = 0; i < n; i++)
        p[i] = (uint8_t)(i * 11 + seed * 29 + i / 5);
    return p;
}

// A table that is not symmetric in meaning but stored symmetric: min + max / 3.
uint8_t Mix(uint8_t a, uint8_t b) { return (uint8_t)(a + b / 3); }

// The codec is opened for at most 320 x 160. Frames are rendered into a 96 x 64 bitmap whose
// pixels follow its header in one allocation.
class Codec48Test : public testing::Test {
protected:
    VideoLogCapture log;
    VrellCodecCall open{};
    VrellRenderBitmap* bitmap = nullptr;
    std::vector<uint8_t> bitmapStore;
    genBytes table = genSan_InterpTable(Mix);

    void SetUp() override
    {
        open.maxWidth = 320;
        open.maxHeight = 160;
        ASSERT_EQ(VrellCodec48(VRELLCODEC_OPEN, &open), 0);
        bitmapStore.assign(sizeof(VrellRenderBitmap) + 96 * 64, 0);
        bitmap = reinterpret_cast<VrellRenderBitmap*>(bitmapStore.data());
        bitmap->pixels = bitmapStore.data() + sizeof(VrellRenderBitmap);
        bitmap->width = 96;
        bitmap->height = 64;
        VrellReader_display = VrellDisplayRegion{};
    }
    void TearDown() override { VrellCodec48(VRELLCODEC_CLOSE, &open); }

    // Unlike codec 47, this passes a render bitmap and no viewport.
    int Decode(int w, int h, const genSan48Header& hd, const genBytes& data, uint32_t flags = 0,
               const genBytes* interp = nullptr)
    {
        genBytes obj = genSan_Object(48, 0, 0, (uint16_t)w, (uint16_t)h, genSan_Codec48(hd, interp, data));
        VrellCodecCall c{};
        c.bitmap = bitmap;
        c.object = obj.data();
        c.size = (uint32_t)obj.size();
        c.flags = flags;
        return VrellCodec48(VRELLCODEC_DECODE, &c);
    }
    Pic Shown(int w, int h) { return ShownPicture(w, h); }
    // A raw sequence-0 frame into the current buffer, loading the table.
    void Raw(int w, int h, const Pic& pic)
    {
        genSan48Header hd;
        hd.type = 0;
        hd.count = (uint32_t)pic.size();
        ASSERT_EQ(Decode(w, h, hd, pic, 0, &table), 0);
    }
};

TEST_F(Codec48Test, EveryBlockCodeMatchesTheModel)
{
    struct Case {
        int w, h, selector;
        uint32_t seed;
    };
    std::vector<bool> seen(256, false);
    for (const Case& c : {Case{320, 160, 0, 1}, Case{320, 160, 1, 2}, Case{40, 24, 0, 3}, Case{90, 60, 1, 4}}) {
        SCOPED_TRACE(c.seed);
        // For 90 x 60 this gives 96 x 64.
        int pitch = (c.w + 7) / 8 * 8, h8 = (c.h + 7) / 8 * 8;
        Pic ref = Pattern((size_t)pitch * h8, (int)c.seed);
        Raw(c.w, c.h, ref);
        // Copies the buffer that is not current, which this frame decodes into. The model starts
        // from the same content.
        Pic before(VrellCodec48_state.pBuffers + (1 - VrellCodec48_state.current) * VrellCodec48_state.bufferSize,
                   VrellCodec48_state.pBuffers + (1 - VrellCodec48_state.current) * VrellCodec48_state.bufferSize +
                       (size_t)pitch * h8);
        genSan48Header hd;
        hd.sequence = 1;
        hd.selector = (uint8_t)c.selector;
        genBytes data = genSan_AllCodes48(c.w, c.h, c.selector, c.seed);
        ASSERT_EQ(Decode(c.w, c.h, hd, data), 0);
        // The model reads the codec's loaded table directly, so both interpolate alike.
        Model48 m{pitch, h8, before, Pic(ref.begin(), ref.end()), VrellCodec48_state.interp, data.data(), c.selector, &seen};
        for (int y = 0; y < h8; y += 8)
            for (int x = 0; x < pitch; x += 8)
                m.Block(x, y);
        EXPECT_EQ(m.in, data.data() + data.size());
        Pic want((size_t)c.w * c.h);
        // The model is pitch wide and only the first w columns of each row are shown.
        for (int y = 0; y < c.h; y++)
            memcpy(&want[(size_t)y * c.w], &m.cur[(size_t)y * pitch], (size_t)c.w);
        ASSERT_EQ(Shown(c.w, c.h), want);
    }
    for (int code = 0; code < 256; code++)
        EXPECT_TRUE(seen[(size_t)code]) << "code " << code;
}

TEST_F(Codec48Test, SelectorOneVectors)
{
    int x, y;
    VrellCodec48_Vector(1, 16, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1);
    VrellCodec48_Vector(1, 8, &x, &y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, 0);
    VrellCodec48_Vector(1, 254, &x, &y);
    EXPECT_EQ(x, -17);
    EXPECT_EQ(y, -21);
}

TEST_F(Codec48Test, ParityFlagLateOddFrameSwitchesButSkips)
{
    const int w = 16, h = 16;
    Pic a = Pattern(256, 1);
    Raw(w, h, a); // buffer 0 holds a
    genSan48Header hd;
    hd.flags = 1;
    hd.sequence = 1;
    genBytes fill4(4, 0xFF);
    for (int i = 1; i < 4; i += 2)
        fill4[i] = 0;
    // 16 x 16 has four blocks, each 0xFF with colour 5.
    genBytes flat{0xFF, 5, 0xFF, 5, 0xFF, 5, 0xFF, 5};
    // Odd, late: switches to buffer 1 but decodes nothing.
    EXPECT_EQ(Decode(w, h, hd, flat, VRELLDECODE_LATE), 1);
    // The skipped frame still counts as sequence 1, so sequence 2 is in order.
    EXPECT_EQ(VrellCodec48_state.current, 1);
    EXPECT_EQ(VrellCodec48_state.lastSequence, 1);
    // Even: no switch; decodes into buffer 1 against buffer 0 (a): a motion copy of (0, 0) shows a.
    hd.sequence = 2;
    EXPECT_EQ(Decode(w, h, hd, genBytes(4, 0)), 0);
    EXPECT_EQ(VrellCodec48_state.current, 1);
    EXPECT_EQ(Shown(w, h), a);
    // Bit 5 never skips; bit 4 (blend) switches every frame.
    hd.sequence = 3;
    // 0x21 sets bits 0 and 5.
    hd.flags = 0x21;
    EXPECT_EQ(Decode(w, h, hd, flat, VRELLDECODE_LATE), 0);
    EXPECT_EQ(VrellCodec48_state.current, 0);
}

TEST_F(Codec48Test, OutOfSequenceHiddenAndBlendedFrames)
{
    const int w = 16, h = 8;
    Pic a = Pattern(128, 1);
    Raw(w, h, a);
    genSan48Header hd;
    hd.sequence = 5; // not 1: nothing is decoded, the current buffer shows unchanged
    EXPECT_EQ(Decode(w, h, hd, genBytes{0xF7}), 0);
    EXPECT_EQ(Shown(w, h), a);
    // Flag bit 1 decodes but keeps the picture on screen.
    hd.sequence = 6;
    hd.flags = 2;
    VrellReader_display = VrellDisplayRegion{};
    // Two raw blocks for 16 x 8: 0xF7 plus 64 nines, twice, making 130 bytes.
    genBytes raw{0xF7};
    raw.resize(65, 9);
    raw.push_back(0xF7);
    raw.resize(130, 9);
    EXPECT_EQ(Decode(w, h, hd, raw), 0);
    EXPECT_FALSE(VrellReader_display.pixels);
    // Flag bit 4: both buffers blended through the table into the render bitmap.
    hd.sequence = 7;
    hd.flags = 16;
    // A raw frame of 3s. The blend combines it with the earlier 9s.
    raw.assign(130, 3);
    raw[0] = raw[65] = 0xF7;
    EXPECT_EQ(Decode(w, h, hd, raw), 0);
    EXPECT_FALSE(VrellReader_display.pixels);
    EXPECT_EQ(bitmap->pixels[0], Mix(3, 9));
    // Pixel 96 + 15 is (15, 1) in the 96-wide bitmap.
    EXPECT_EQ(bitmap->pixels[96 + 15], Mix(3, 9));
    // Column 16 lies outside the 16-wide picture and is left 0.
    EXPECT_EQ(bitmap->pixels[16], 0);
}

TEST_F(Codec48Test, RunLengthRawAndInterpolatedFrames)
{
    const int w = 16, h = 8;
    genSan48Header hd;
    hd.type = 2;
    hd.count = 20;
    // The run is longer than count, so only 20 pixels become 4 and pixel 20 keeps 0.
    EXPECT_EQ(Decode(w, h, hd, genBytes{(31 << 1) | 1, 4}), 0);
    Pic shown = Shown(w, h);
    EXPECT_EQ(Pic(shown.begin(), shown.begin() + 20), Pic(20, 4));
    EXPECT_EQ(shown[20], 0);
    hd.type = 5;
    // 32 bytes make the 8 x 4 source for a 16 x 8 frame.
    genBytes half(32, 0);
    half[0] = 8;
    EXPECT_EQ(Decode(w, h, hd, half, 0, &table), 0);
    shown = Shown(w, h);
    // The first source pixel lands at row 1 column 1. Column 0 of the row repeats it, and column 2
    // mixes it with the next source pixel (0).
    EXPECT_EQ(shown[16], 8);
    EXPECT_EQ(shown[17], 8);
    EXPECT_EQ(shown[18], Mix(0, 8));
    // Row 0 repeats row 1.
    EXPECT_EQ(shown[0], 8);
}

TEST_F(Codec48Test, RefusesWhatWouldLeaveItsBuffers)
{
    Raw(16, 16, Pattern(256, 2));
    struct Case {
        const char* what;
        int w, h;
        genBytes data;
    };
    const Case cases[] = {
        {"wider than opened", 328, 8, genBytes(41, 0)},
        {"motion above the picture", 16, 16, genBytes{1, 0, 0, 0}},          // (-1, -43)
        {"explicit offset before the buffer", 16, 16, genBytes{0xFE, 0xF0, 0xFF}},
        {"explicit offset past the picture", 16, 16, genBytes{0, 0, 0, 0xFE, 0x10, 0}},
        {"sub-block index past the table", 16, 16, genBytes{0xFC, 0, 0, 0, 255}},
        {"data cut inside a raw block", 16, 16, genBytes{0xF7, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        genSan48Header hd;
        // Keeps each case next in sequence, so the case is decoded rather than ignored.
        hd.sequence = (uint16_t)(VrellCodec48_state.lastSequence + 1);
        EXPECT_EQ(Decode(c.w, c.h, hd, c.data), -1);
    }
    VrellCodec48(VRELLCODEC_CLOSE, &open);
    genSan48Header hd;
    EXPECT_EQ(Decode(16, 16, hd, {}), -1); // not open
    // Opened for 90 x 60: a 90 x 60 object's block grid (96 x 64) would not fit.
    open.maxWidth = 90;
    open.maxHeight = 60;
    ASSERT_EQ(VrellCodec48(VRELLCODEC_OPEN, &open), 0);
    EXPECT_EQ(Decode(90, 60, hd, genBytes(96, 0)), -1);
    // 88 x 56 is already 8-aligned: 11 x 7 = 77 blocks of code 0 fit.
    EXPECT_EQ(Decode(88, 56, hd, genBytes(77, 0)), 0);
}

TEST_F(Codec48Test, FirstBlockRowReadsNothingAboveThePicture)
{
    // In the first block row the pixels above are the block's own colour, and
    // so is the left neighbour of the picture's very first pixel; the other
    // left neighbours of the first column are the last pixels of the rows
    // above (here still 0). Decoded into buffer 0, a read above would fall
    // before the allocation.
    genBytes average = genSan_InterpTable(genSan_Average);
    genSan48Header hd;
    hd.type = 0;
    // Loads the averaging table with a sequence-0 frame that has no data.
    ASSERT_EQ(Decode(8, 8, hd, {}, 0, &average), 0);
    hd = genSan48Header{};
    hd.sequence = 1;
    // A raw block of zeros, which leaves the row ends the next frame reads as left neighbours at
    // 0.
    genBytes zeros(65, 0);
    zeros[0] = 0xF7;
    ASSERT_EQ(Decode(8, 8, hd, zeros), 0);
    hd.sequence = 2;
    ASSERT_EQ(Decode(8, 8, hd, genBytes{0xFF, 40}), 0);
    ASSERT_EQ(VrellCodec48_state.current, 0);
    Pic want(64, 40);
    for (int y = 2; y < 8; y++)
        for (int x = 0; x < 6; x++)
            want[(size_t)y * 8 + x] = (uint8_t)(10 * (x / 2 + 1));
    EXPECT_EQ(Shown(8, 8), want);
}

} // namespace
