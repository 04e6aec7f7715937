// Codec 47 against a plain model written here: blocks addressed by (x, y),
// glyphs drawn from the edge-point rule, buffers named by their role.
#include "Video/VrellCodec47.h"
#include "videoTestUtil.h"

#include <cstring>
#include <vector>

namespace {

typedef std::vector<uint8_t> Pic;

// --- the model -------------------------------------------------------------

// Side of an edge point: 0 top, 1 bottom, 2 left, 3 right, 4 inner.
int ModelSide(int x, int y, int n)
{
    // Checks y before x, so corners count as top or bottom: with n = 4, (0, 0) gives 0, (0, 3)
    // gives 1 and (3, 1) gives 3 (right).
    return y == 0 ? 0 : y == n - 1 ? 1 : x == 0 ? 2 : x == n - 1 ? 3 : 4;
}

// The set cells of glyph g of size n, as a mask.
std::vector<bool> ModelGlyph(int n, int g)
{
    // 'u' up, 'd' down, 'l' left, 'r' right, '.' only the point; row: end point, column: start point.
    static const char* rule[5] = {"uruuu", "rdddd", "udlul", "udurr", "udlr."};
    // The 4 x 4 and 8 x 8 glyphs use different edge-point tables. Each table is indexed by a 4-bit
    // point number and holds an (x, y) pair.
    const int8_t(*edge)[2] = n == 4 ? VrellGlyphEdge4 : VrellGlyphEdge8;
    // The glyph number's high nibble picks the end point i and its low nibble the start point j.
    // For example, 3 * 16 + 9 ends at point 3 and starts at point 9.
    int xi = edge[g / 16][0], yi = edge[g / 16][1], xj = edge[g % 16][0], yj = edge[g % 16][1];
    // The end point's side picks the row of rule and the start point's side picks the column. An
    // end on top (0) with a start on the bottom (1) gives rule[0][1] = 'r'.
    char dir = rule[ModelSide(xi, yi, n)][ModelSide(xj, yj, n)];
    std::vector<bool> set((size_t)n * n, false);
    // t is the larger of the two axis distances, so the loop places t + 1 points and covers both
    // end points.
    int t = std::max(std::abs(xi - xj), std::abs(yi - yj));
    for (int k = 0; k <= t; k++) {
        // Interpolates from j (k = 0) to i (k = t), rounding to nearest by adding t / 2 first. For
        // xj = 0, xi = 3, k = 1 this is (0 + 3 + 1) / 3 = 1. When t is 0 both ends are one point,
        // which also avoids dividing by zero.
        int x = t ? (xj * (t - k) + xi * k + t / 2) / t : xi;
        int y = t ? (yj * (t - k) + yi * k + t / 2) / t : yi;
        for (int yy = 0; yy < n; yy++)
            for (int xx = 0; xx < n; xx++) {
                // Every point sets its own cell. It also sets the cells from it to the block edge
                // in its direction: 'u' covers rows 0..y of column x and 'r' covers columns x..n-1
                // of row y.
                bool on = (xx == x && yy == y) || (dir == 'u' && xx == x && yy <= y) ||
                          (dir == 'd' && xx == x && yy >= y) || (dir == 'l' && yy == y && xx <= x) ||
                          (dir == 'r' && yy == y && xx >= x);
                if (on)
                    set[(size_t)yy * n + xx] = true;
            }
    }
    return set;
}

// Reference decoder for one frame. Block reads codes through in and writes only to work. prev and
// older are the motion and same-place sources, fill holds the header's four colours, and seen
// records which codes appeared.
struct Model47 {
    int w, h8;
    // All three buffers are w x h8, so blocks in the last row may extend below the shown picture.
    Pic work, prev, older;
    const uint8_t* fill;
    const uint8_t* in;
    std::vector<std::vector<bool>>* seen; // codes met at sizes 8, 4 and 2

    // Row-major with pitch w. Callers keep (x, y) inside w x h8.
    uint8_t& At(Pic& p, int x, int y) { return p[(size_t)y * w + x]; }
    // Copies an n x n square from src at (sx, sy) into work at (x, y). For motion, (sx, sy) is the
    // block position plus the vector.
    void CopyFrom(Pic& src, int x, int y, int sx, int sy, int n)
    {
        for (int r = 0; r < n; r++)
            for (int c = 0; c < n; c++)
                At(work, x + c, y + r) = At(src, sx + c, sy + r);
    }
    void Fill(int x, int y, int n, uint8_t v)
    {
        for (int r = 0; r < n; r++)
            for (int c = 0; c < n; c++)
                At(work, x + c, y + r) = v;
    }
    // Reads one code and decodes an n x n block at (x, y). It advances in past every byte the code
    // uses, so block order and byte order must match the codec's.
    void Block(int x, int y, int n)
    {
        uint8_t code = *in++;
        (*seen)[n == 8 ? 0 : n == 4 ? 1 : 2][code] = true;
        // Codes up to 0xF7 are motion at every size. At size 2, 0xFD is motion as well, so the
        // glyph branch is reached only at sizes 8 and 4.
        bool motion = code <= 0xF7 || (n == 2 && code == 0xFD);
        if (motion) {
            // The vector comes from the codec's table. Code 1 gives (-1, -43), so at a block in
            // the top row it would point above the picture.
            CopyFrom(prev, x, y, x + VrellMotionVectors[code][0], y + VrellMotionVectors[code][1], n);
        } else if (code >= 0xF8 && code <= 0xFB) {
            // 0xF8..0xFB pick one of the header's four colours. With the fills used below, 0xFA
            // gives 33.
            Fill(x, y, n, fill[code - 0xF8]);
        } else if (code == 0xFC) {
            // 0xFC copies the same place from the older picture, with no motion.
            CopyFrom(older, x, y, x, y, n);
        } else if (code == 0xFE) {
            // 0xFE takes one extra byte as the block's solid colour.
            Fill(x, y, n, *in++);
        } else if (code == 0xFD) {
            // 0xFD takes three bytes: the glyph number, the colour for set cells and the colour
            // for clear cells.
            std::vector<bool> set = ModelGlyph(n, in[0]);
            for (int r = 0; r < n; r++)
                for (int c = 0; c < n; c++)
                    At(work, x + c, y + r) = set[(size_t)r * n + c] ? in[1] : in[2];
            in += 3;
        } else if (n == 2) {
            At(work, x, y) = in[0];
            At(work, x + 1, y) = in[1];
            At(work, x, y + 1) = in[2];
            At(work, x + 1, y + 1) = in[3];
            in += 4;
        } else {
            // 0xFF at size 8 or 4 splits into quadrants. They are read top-left, top-right,
            // bottom-left, bottom-right, and each one reads its own code.
            int hn = n / 2;
            Block(x, y, hn);
            Block(x + hn, y, hn);
            Block(x, y + hn, hn);
            Block(x + hn, y + hn, hn);
        }
    }
};

// --- driving the codec -----------------------------------------------------

Pic Pattern(int w, int h, int seed)
{
    Pic p((size_t)w * h);
    for (size_t i = 0; i < p.size(); i++)
        p[i] = (uint8_t)(i * 7 + seed * 37 + i / w * 3);
    return p;
}

// Each test opens the codec for at most 320 x 240 and closes it afterwards. Clearing the display
// region means Shown sees only this test's frames.
class Codec47Test : public testing::Test {
protected:
    VideoLogCapture log;
    VrellCodecCall call{};

    void SetUp() override
    {
        call.maxWidth = 320;
        call.maxHeight = 240;
        ASSERT_EQ(VrellCodec47(VRELLCODEC_OPEN, &call), 0);
        VrellReader_display = VrellDisplayRegion{};
    }
    void TearDown() override { VrellCodec47(VRELLCODEC_CLOSE, &call); }

    // Wraps the header and data in a codec-47 object at (0, 0) with a full 320 x 240 viewport.
    // interp, when given, goes into the object with them. Returns the codec's status.
    int Decode(int w, int h, const genSan47Header& hd, const genBytes& data, uint32_t flags = 0,
               const genBytes* interp = nullptr)
    {
        genBytes obj = genSan_Object(47, 0, 0, (uint16_t)w, (uint16_t)h, genSan_Codec47(hd, interp, data));
        VrellRect view{0, 0, 320, 240};
        VrellCodecCall c{};
        c.viewport = &view;
        c.object = obj.data();
        c.size = (uint32_t)obj.size();
        c.flags = flags;
        return VrellCodec47(VRELLCODEC_DECODE, &c);
    }
    // The shown picture (w x h) from the display region.
    Pic Shown(int w, int h) { return ShownPicture(w, h); }
    // Two raw frames: afterwards previous = b and older = a.
    void Prime(int w, int h, const Pic& a, const Pic& b)
    {
        genSan47Header hd;
        hd.type = 0;
        ASSERT_EQ(Decode(w, h, hd, a), 0);
        hd.sequence = 1;
        ASSERT_EQ(Decode(w, h, hd, b), 0);
    }
};

TEST_F(Codec47Test, GlyphTablesFollowTheEdgePointRule)
{
    VrellGlyph table[256];
    for (int n : {4, 8}) {
        VrellGlyph_Build(n, table);
        for (int g = 0; g < 256; g++) {
            std::vector<bool> set = ModelGlyph(n, g);
            std::vector<int> wantSet, wantClear;
            // The tables list cells in descending index, so the expected lists are built from n *
            // n - 1 down.
            for (int c = n * n - 1; c >= 0; c--)
                (set[(size_t)c] ? wantSet : wantClear).push_back(c);
            // cells[0] / count[0] hold the set cells and cells[1] / count[1] the clear ones.
            std::vector<int> gotSet(table[g].cells[0], table[g].cells[0] + table[g].count[0]);
            std::vector<int> gotClear(table[g].cells[1], table[g].cells[1] + table[g].count[1]);
            ASSERT_EQ(gotSet, wantSet) << "n " << n << " glyph " << g;
            ASSERT_EQ(gotClear, wantClear) << "n " << n << " glyph " << g;
        }
    }
    // Two hand-checked glyphs: along the top row, and a 4 x 4 diagonal from
    // the bottom-left corner (a bottom point) to the top-right (a top point),
    // each point extended to the right.
    VrellGlyph_Build(4, table);
    EXPECT_EQ(std::vector<int>(table[3 * 16 + 0].cells[0], table[3 * 16 + 0].cells[0] + table[48].count[0]),
              (std::vector<int>{3, 2, 1, 0}));
    // Glyph 57 goes from (0, 3) to (3, 0) with t = 3 through (1, 2) and (2, 1). Rule 'r' fills row
    // 3 fully, row 2 from x = 1, row 1 from x = 2 and row 0 at x = 3, giving 15..12, 11..9, 7, 6,
    // 3.
    std::vector<int> diag(table[3 * 16 + 9].cells[0], table[3 * 16 + 9].cells[0] + table[3 * 16 + 9].count[0]);
    EXPECT_EQ(diag, (std::vector<int>{15, 14, 13, 12, 11, 10, 9, 7, 6, 3}));
}

TEST_F(Codec47Test, MotionVectorsSpotChecked)
{
    // Each row is {code, x, y}.
    const int want[][3] = {{0, 0, 0}, {1, -1, -43}, {42, 1, -14}, {127, 2, 0}, {200, 2, 10}, {251, 1, 43}, {254, 0, 0}};
    for (const auto& v : want) {
        EXPECT_EQ(VrellMotionVectors[v[0]][0], v[1]) << v[0];
        EXPECT_EQ(VrellMotionVectors[v[0]][1], v[2]) << v[0];
    }
}

TEST_F(Codec47Test, EveryBlockCodeMatchesTheModel)
{
    struct Case {
        int w, h;
        uint32_t seed;
    };
    std::vector<std::vector<bool>> seen(3, std::vector<bool>(256, false));
    // 64 x 44 has a height that is not a multiple of 8, so its last block row reaches four rows
    // below the picture.
    for (const Case& c : {Case{320, 240, 1}, Case{160, 120, 2}, Case{64, 44, 3}, Case{128, 120, 4}}) {
        SCOPED_TRACE(c.seed);
        Pic a = Pattern(c.w, c.h, (int)c.seed), b = Pattern(c.w, c.h, (int)c.seed + 9);
        Prime(c.w, c.h, a, b);
        genSan47Header hd;
        hd.sequence = 2;
        hd.type = 2;
        hd.fill[0] = 11, hd.fill[1] = 22, hd.fill[2] = 33, hd.fill[3] = 44;
        genBytes data = genSan_AllCodes47(c.w, c.h, c.seed);
        // Rounds up to a multiple of 8: 44 becomes 48.
        int h8 = (c.h + 7) & ~7;
        Model47 m{c.w, h8, Pic((size_t)c.w * h8, 0), Pic((size_t)c.w * h8, 0), Pic((size_t)c.w * h8, 0), hd.fill,
                  data.data(), &seen};
        // Every block writes all its pixels, so the work buffer's old content does not matter;
        // the rows below the picture hold the sequence-0 fill (0).
        std::copy(a.begin(), a.end(), m.older.begin());
        std::copy(b.begin(), b.end(), m.prev.begin());
        ASSERT_EQ(Decode(c.w, c.h, hd, data), 0);
        for (int y = 0; y < h8; y += 8)
            for (int x = 0; x < c.w; x += 8)
                m.Block(x, y, 8);
        // The model must consume exactly the data, which shows it split the code stream the same
        // way the codec did.
        EXPECT_EQ(m.in, data.data() + data.size());
        // Only the top w x h pixels are shown, so the rows below are left out of the comparison.
        Pic want(m.work.begin(), m.work.begin() + (long)c.w * c.h);
        ASSERT_EQ(Shown(c.w, c.h), want);
    }
    // The four cases together must exercise every code at every block size.
    for (int level = 0; level < 3; level++)
        for (int code = 0; code < 256; code++)
            EXPECT_TRUE(seen[(size_t)level][(size_t)code]) << "level " << level << " code " << code;
}

TEST_F(Codec47Test, SequenceGapLeavesThePictureUntilTheNextSequenceZero)
{
    const int w = 32, h = 16;
    Pic a = Pattern(w, h, 1), b = Pattern(w, h, 2);
    Prime(w, h, a, b);
    genSan47Header hd;
    hd.type = 2;
    hd.sequence = 3; // 2 is missing
    // One 0xFE block per 8 x 8: 32 x 16 has 4 x 2 blocks, giving 16 bytes.
    genBytes flat((size_t)(w / 8) * (h / 8) * 2);
    for (size_t i = 0; i < flat.size(); i += 2)
        flat[i] = 0xFE, flat[i + 1] = 77;
    EXPECT_EQ(Decode(w, h, hd, flat), 0);
    EXPECT_EQ(Shown(w, h), b); // the region of the frame before
    hd.sequence = 4;
    EXPECT_EQ(Decode(w, h, hd, flat), 0);
    EXPECT_EQ(Shown(w, h), b);
    hd.type = 0;
    hd.sequence = 0;
    // A raw sequence-0 frame restarts the chain, so the following sequence 1 is decoded.
    EXPECT_EQ(Decode(w, h, hd, a), 0);
    hd.type = 2;
    hd.sequence = 1;
    EXPECT_EQ(Decode(w, h, hd, flat), 0);
    EXPECT_EQ(Shown(w, h), Pic((size_t)w * h, 77));
}

TEST_F(Codec47Test, LateFramesWithRotationZeroAreSkippedButCounted)
{
    const int w = 16, h = 16;
    Pic a = Pattern(w, h, 1), b = Pattern(w, h, 2);
    Prime(w, h, a, b);
    genSan47Header hd;
    hd.sequence = 2;
    hd.type = 2;
    hd.rotation = 0;
    // 16 x 16 has four 8 x 8 blocks, one 0xFC code each.
    genBytes older(4, 0xFC); // every block from the older picture
    EXPECT_EQ(Decode(w, h, hd, older, VRELLDECODE_LATE), 1);
    EXPECT_EQ(Shown(w, h), b);
    hd.sequence = 3;
    hd.rotation = 2;
    // The skipped sequence 2 still counts, so sequence 3 is in order and is decoded.
    EXPECT_EQ(Decode(w, h, hd, older, VRELLDECODE_LATE), 0); // rotation 2 is never skipped
    // 0xFC copies the older picture, which after Prime is a.
    EXPECT_EQ(Shown(w, h), a);
    // Types 3 and 4 follow the same rule.
    for (uint8_t type : {3, 4}) {
        hd.type = type;
        hd.rotation = 0;
        hd.sequence++;
        // Types 3 and 4 carry no block data.
        EXPECT_EQ(Decode(w, h, hd, {}, VRELLDECODE_LATE), 1);
    }
}

TEST_F(Codec47Test, RotationsGiveEachBufferItsRole)
{
    const int w = 16, h = 8;
    Pic a = Pattern(w, h, 1), b = Pattern(w, h, 2), c = Pattern(w, h, 3);
    Prime(w, h, a, b); // previous b, older a
    genSan47Header hd;
    // Rotation 1: c becomes the previous picture and the work buffer takes b's place.
    hd.sequence = 2;
    hd.rotation = 1;
    EXPECT_EQ(Decode(w, h, hd, c), 0);
    hd.sequence = 3;
    hd.type = 3;
    hd.rotation = 0;
    // Type 3 with no data shows the previous picture.
    EXPECT_EQ(Decode(w, h, hd, {}), 0);
    EXPECT_EQ(Shown(w, h), c);
    hd.sequence = 4;
    hd.type = 4;
    EXPECT_EQ(Decode(w, h, hd, {}), 0);
    // Type 4 shows the older picture, which rotation 1 left as a.
    EXPECT_EQ(Shown(w, h), a);
    // Rotation 0 keeps the buffers: the next type 3 still copies c.
    hd.sequence = 5;
    hd.type = 3;
    EXPECT_EQ(Decode(w, h, hd, {}), 0);
    EXPECT_EQ(Shown(w, h), c);
}

TEST_F(Codec47Test, InterpolatedRunLengthAndSequenceZeroFills)
{
    const int w = 8, h = 6;
    genBytes table = genSan_InterpTable(genSan_Average);
    genSan47Header hd;
    hd.type = 1;
    // A 4 x 3 source for 8 x 6. The expected values put the source rows on output rows 1, 3 and 5
    // and the source pixels on odd columns. Row 0 and column 0 repeat their neighbour, and the
    // other pixels are averages: row 2 column 1 is (10 + 100) / 2 = 55, and row 2 column 2 is (55
    // + 10) / 2 = 32.
    genBytes half{10, 20, 30, 40, 100, 0, 0, 100, 50, 60, 70, 80};
    ASSERT_EQ(Decode(w, h, hd, half, 0, &table), 0);
    Pic want = {10, 10, 15, 20, 25, 30, 35, 40,   10, 10, 15, 20, 25, 30, 35, 40,
                55, 55, 32, 10, 12, 15, 42, 70,   100, 100, 50, 0, 0, 0, 50, 100,
                75, 75, 52, 30, 32, 35, 62, 90,   50, 50, 55, 60, 65, 70, 75, 80};
    EXPECT_EQ(Shown(w, h), want);
    // The table stays for later frames without one.
    hd.sequence = 1;
    // No table is passed here, so the result shows the one from the sequence-0 frame was kept.
    ASSERT_EQ(Decode(w, h, hd, half), 0);
    EXPECT_EQ(Shown(w, h), want);

    // A run-length frame stops at its byte count, even inside a run.
    hd = genSan47Header{};
    hd.type = 5;
    hd.rleCount = 10;
    hd.olderFill = 1;
    hd.previousFill = 2;
    hd.rotation = 0;
    // Marks pixel 10 of the work buffer to show that decoding writes no further than rleCount
    // bytes.
    VrellCodec47_state.pWork[10] = 123;
    // The first byte asks for a run of 9s longer than the 10-byte count, so the 0 and 5 after it
    // are never used.
    ASSERT_EQ(Decode(w, h, hd, genBytes{(15 << 1) | 1, 9, 0, 5}), 0);
    Pic shown = Shown(w, h);
    EXPECT_EQ(Pic(shown.begin(), shown.begin() + 10), Pic(10, 9));
    EXPECT_EQ(shown[10], 123); // untouched
    // Sequence 0 filled the previous and older buffers.
    hd.type = 3;
    hd.sequence = 1;
    hd.rotation = 0;
    ASSERT_EQ(Decode(w, h, hd, {}), 0);
    // The sequence-0 run-length frame filled the previous buffer with previousFill (2), and type 3
    // shows that buffer.
    EXPECT_EQ(Shown(w, h), Pic((size_t)w * h, 2));
}

TEST_F(Codec47Test, TwoByTwoCodeFdIsAMotionCopyNotAGlyph)
{
    const int w = 8, h = 8;
    Pic a = Pattern(w, h, 1), b = Pattern(w, h, 2);
    Prime(w, h, a, b);
    genSan47Header hd;
    hd.sequence = 2;
    hd.type = 2;
    // 8 x 8 split, 4 x 4 split, four 2 x 2 0xFD; the other three 4 x 4 blocks fill.
    genBytes data{0xFF, 0xFF, 0xFD, 0xFD, 0xFD, 0xFD, 0xFE, 1, 0xFE, 2, 0xFE, 3};
    ASSERT_EQ(Decode(w, h, hd, data), 0);
    Pic shown = Shown(w, h);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(shown[(size_t)y * w + x], b[(size_t)y * w + x]);
    // Pixel 4 is the first pixel of the top-right 4 x 4, filled with 1.
    EXPECT_EQ(shown[4], 1);
}

TEST_F(Codec47Test, RefusesWhatWouldLeaveItsBuffers)
{
    const int w = 16, h = 16;
    Prime(w, h, Pattern(w, h, 1), Pattern(w, h, 2));
    genSan47Header hd;
    hd.sequence = 2;
    hd.type = 2;
    struct Case {
        const char* what;
        int w, h;
        genBytes data;
    };
    const Case cases[] = {
        {"wider than opened", 328, 16, genBytes(8, 0xFE)},
        {"taller than opened", 16, 248, genBytes(8, 0xFE)},
        {"motion above the picture", w, h, genBytes{1, 0xFC, 0xFC, 0xFC}},          // (-1, -43)
        {"motion below the picture", w, h, genBytes{0xFC, 0xFC, 0xFC, 247}},        // (16, 40)
        {"data cut inside a block", w, h, genBytes{0xFE, 1, 0xFE, 2, 0xFD, 0}},    // glyph needs 3 bytes
        {"width not a multiple of 8", 12, h, genBytes(8, 0xFC)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Keeps each case's sequence next in line, so the case is decoded and refused rather than
        // skipped as a gap.
        hd.sequence = (uint16_t)(VrellCodec47_state.lastSequence + 1);
        EXPECT_EQ(Decode(c.w, c.h, hd, c.data), -1);
    }
    // A 10-byte payload is shorter than a codec-47 header.
    genBytes obj = genSan_Object(47, 0, 0, 16, 16, genBytes(10, 0)); // header cut short
    VrellCodecCall shortCall{};
    shortCall.object = obj.data();
    shortCall.size = (uint32_t)obj.size();
    EXPECT_EQ(VrellCodec47(VRELLCODEC_DECODE, &shortCall), -1);
    // A width change without a sequence-0 frame never reaches past the buffers.
    hd.sequence = 0;
    hd.type = 0;
    ASSERT_EQ(Decode(160, 8, hd, Pattern(160, 8, 1)), 0);
    hd.sequence = 1;
    hd.type = 2;
    // Each block is 0xFD, glyph 0x0F and colours 1 and 2: four bytes per 8 x 8.
    genBytes glyphs;
    for (int i = 0; i < 8 * 15; i++)
        glyphs.insert(glyphs.end(), {0xFD, 0x0F, 1, 2});
    EXPECT_EQ(Decode(8, 120, hd, glyphs), 0);
}

} // namespace
