// The affine z-buffered span fillers against a per-pixel model of their
// formulas: every group and member at 8 and 16 bits per pixel over spans of
// 1..40 pixels and clear, hidden, equal, alternating and random z-buffers,
// generic against fixed-width members at every mip level, the pixel range,
// light wrap and dead zone, texel wrap, and the control word.
#include <xmmintrin.h>

#include "rendRasterZBufTestUtil.h"

namespace {

// Selects the light row in Model: unlit 8-bit pixels are the raw texel and unlit 16-bit pixels use
// row 63, flat pixels use kFlatRow, and gouraud pixels take the integer part of the interpolated
// light wrapped to 0..63.
enum Light { UNLIT, FLAT, GOURAUD };

struct Group {
    int bpp;
    Light light;
    const rendRasterZBuf_SpanFillFn* members; // generic, W8 .. W256
    const char* name;
};

const Group kGroups[] = {
    {8, UNLIT, rendFillZBuf_aSpan8AffineUnlit, "Span8AffineUnlit"},
    {8, FLAT, rendFillZBuf_aSpan8AffineFlat, "Span8AffineFlat"},
    {8, GOURAUD, rendFillZBuf_aSpan8AffineGouraud, "Span8AffineGouraud"},
    {16, UNLIT, rendFillZBuf_aSpan16AffineUnlit, "Span16AffineUnlit"},
    {16, FLAT, rendFillZBuf_aSpan16AffineFlat, "Span16AffineFlat"},
    {16, GOURAUD, rendFillZBuf_aSpan16AffineGouraud, "Span16AffineGouraud"},
};

// Maps a texture level width of 8, 16, ..., 256 to the member index i + 1 for width 8 << i (64
// gives 4). Any other width gives 0, the generic member.
int MemberOfWidth(int width)
{
    for (int i = 0; i < 6; i++) {
        if ((8 << i) == width)
            return i + 1;
    }
    return 0;
}

// Division that rounds toward minus infinity for positive b: FloorDiv(-1, 65536) is -1 where C++
// division gives 0. This puts a slightly negative u in the column left of zero.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
// 16.16 fixed-point product, widened to 64 bits so the full product fits before the shift.
int32_t Mul16(int32_t a, int32_t b) { return (int32_t)(((int64_t)a * b) >> 16); }

class ZBufFill : public rendZBufFixture {
protected:
    rendTestTexture tex;
    int level = 0;
    // Light row for the flat groups; both the 8-bit and 16-bit light row pointers are offset by
    // 256 entries per row to reach it.
    static constexpr int kFlatRow = 37;

    void SetUp() override
    {
        rendZBufFixture::SetUp();
        UseZTarget(300, 8, 8);
        // A texel is c * 5 + r * 11 + lv * 77 modulo 256, so neighbouring columns, rows and levels
        // hold different values and a wrong fetch shows in the colour.
        tex.Init(8, 6, 4, [](int lv, int c, int r) { return (uint8_t)((c * 5 + r * 11 + lv * 77) & 255); });
    }

    // The face state of a face drawn from mip `lv` of the texture.
    void LoadState(const Group& g, int lv, int32_t uBias = 0x8000, int32_t vBias = 0x7fff)
    {
        // Kept so Model reads the dimensions of the same level the members sample.
        level = lv;
        rendZBufFaceState& fs = rendRasterZBuf_faceState;
        const tVBuffer& m = tex.levels[lv].vb;
        fs.mipLevel = lv;
        fs.uBias = uBias;
        fs.vBias = vBias;
        fs.pTexels = m.pixels;
        fs.texPitch = m.format.pitch;
        // Shift that places the texel row above the column bits, the log2 width of this level;
        // vMask below is positioned with it.
        fs.texShift = tex.tex.log2Width - lv;
        // Column mask of this level moved into the integer half of 16.16 u.
        fs.uMask = (uint32_t)(tex.tex.widthMask >> lv) << 16;
        fs.vMask = (uint32_t)(tex.tex.heightMask >> lv) << fs.texShift;
        // The flat 8-bit groups get the kFlatRow row preselected, and the others get the table
        // from row 0.
        fs.pLightRow = g.light == FLAT ? faceMap.cmap.aLightLevels + 256 * kFlatRow : faceMap.cmap.aLightLevels;
        // Unlit 16-bit uses row 63, which is what Model expects through rendTest_L16(63, t).
        fs.pLightRow16 = faceMap.cmap.aLightLevels16 + 256 * (g.light == UNLIT ? 63 : g.light == FLAT ? kFlatRow : 0);
    }

    // Expected row y after the member, from the formulas, over the present buffers.
    void Model(const Group& g, const rendWalkEdge& l, const rendWalkEdge& r, std::vector<uint32_t>* col,
               std::vector<uint16_t>* z)
    {
        int w = target.vb.format.width, y = l.y;
        col->resize(w);
        z->resize(w);
        for (int x = 0; x < w; x++) {
            (*col)[x] = target.Pixel(x, y);
            (*z)[x] = Z(x, y);
        }
        // Both edges are rounded up to whole pixels, so the span covers [ceil(l.x), ceil(r.x)).
        // For example, 9.25 .. 12.0 gives pixels 10 and 11, and n = 2.
        int64_t xs = ((int64_t)l.x + 0xffff) & ~(int64_t)0xffff, xe = ((int64_t)r.x + 0xffff) & ~(int64_t)0xffff;
        int64_t x0 = xs >> 16, n = (xe >> 16) - x0;
        // An empty or reversed span leaves both rows exactly as copied.
        if (n <= 0)
            return;
        // Distance from the left edge to the first pixel, in 16.16: a left edge at 9.25 gives p =
        // 49152, three quarters of a pixel.
        int32_t p = (int32_t)(xs - l.x);
        int32_t r16 = rendRasterTables_aRecip16[n];
        float gw = (r.invZ - l.invZ) * rendRasterTables_aRecip[n];
        // The depth step comes from the float reciprocal table and is then fixed to 16.16 by
        // floor. D0 advances l.invZ by p of a step.
        int32_t dD = (int32_t)std::floor(65536.0 * gw);
        int32_t D0 = (int32_t)std::floor(65536.0 * (l.invZ + (double)((float)p * (1.0f / 65536.0f)) * gw));
        const rendZBufFaceState& fs = rendRasterZBuf_faceState;
        // u and v steps are found at full resolution, then shifted down to the mip level. The
        // biases are added after that shift, so they act in level texels.
        int32_t duB = Mul16(r.u - l.u, r16), dvB = Mul16(r.v - l.v, r16);
        int32_t U0 = ((l.u + Mul16(p, duB)) >> fs.mipLevel) + fs.uBias;
        int32_t V0 = ((l.v + Mul16(p, dvB)) >> fs.mipLevel) + fs.vBias;
        int32_t du = duB >> fs.mipLevel, dv = dvB >> fs.mipLevel;
        int32_t dl = Mul16(r.light - l.light, r16);
        // Light falls smaller than 1310 a pixel become zero, while any rise is kept. For example,
        // 10 to 9 over 100 pixels gives dl = -655, so the light stays flat.
        if (dl > -1310 && dl < 0)
            dl = 0;
        int32_t L0 = l.light + Mul16(p, dl);
        int width = tex.levels[level].vb.format.width, height = tex.levels[level].vb.format.height;
        for (int64_t i = 0; i < n; i++) {
            int64_t x = x0 + i;
            // Unsigned arithmetic wraps like the members' fixed-point adds instead of overflowing
            // as signed arithmetic would.
            int32_t D = (int32_t)((uint32_t)D0 + (uint32_t)i * (uint32_t)dD);
            // The stored depth is bits 6..21 of the 16.16 1/z.
            uint16_t Zi = (uint16_t)((D >> 6) & 0xffff);
            // Only a strictly nearer depth is drawn, compared as unsigned 16 bits, so an equal
            // depth keeps the old pixel.
            if (Zi <= (*z)[x])
                continue;
            (*z)[x] = Zi;
            int32_t u = (int32_t)((uint32_t)U0 + (uint32_t)i * (uint32_t)du);
            int32_t v = (int32_t)((uint32_t)V0 + (uint32_t)i * (uint32_t)dv);
            // Floor and a positive modulo wrap both coordinates into the level. For example, u =
            // -1.0 gives the last column.
            int64_t c = ((FloorDiv(u, 65536) % width) + width) % width;
            int64_t rr = ((FloorDiv(v, 65536) % height) + height) % height;
            uint8_t t = tex.levels[level].vb.pixels[rr * width + c];
            // The 8-bit gouraud members take a block's light once per pair.
            int64_t li = (g.bpp == 8 && i < (n & ~15)) ? (i & ~1) : i;
            // Only the integer part of the light counts, wrapped to 0..63: 64.5 gives row 0 and
            // -0.5 gives row 63.
            int row = (int)(((int32_t)((uint32_t)L0 + (uint32_t)li * (uint32_t)dl) >> 16) & 63);
            if (g.bpp == 8)
                (*col)[x] = g.light == UNLIT ? t : rendTest_L8(g.light == FLAT ? kFlatRow : row, t);
            else
                (*col)[x] = rendTest_L16(g.light == UNLIT ? 63 : g.light == FLAT ? kFlatRow : row, t);
        }
    }

    void Run(const Group& g, rendRasterZBuf_SpanFillFn fn, const rendWalkEdge& l, const rendWalkEdge& r,
             const std::string& what)
    {
        std::vector<uint32_t> col;
        std::vector<uint16_t> z;
        // The model reads the buffers before the member writes them, so both start from the same
        // state.
        Model(g, l, r, &col, &z);
        auto before = Snapshot();
        fn(&l, &r);
        int bad = 0;
        // At most four mismatching pixels are reported per call.
        for (int x = 0; x < (int)col.size() && bad < 4; x++) {
            if (target.Pixel(x, l.y) != col[x] || Z(x, l.y) != z[x]) {
                ADD_FAILURE() << what << " " << g.name << " x " << x << ": colour " << target.Pixel(x, l.y) << " want "
                              << col[x] << ", depth " << Z(x, l.y) << " want " << z[x];
                bad++;
            }
        }
        // Nothing but that row changes.
        auto after = Snapshot();
        size_t rowBytes = (size_t)target.vb.format.pitch, zRow = (size_t)zbuf.vb.format.pitch;
        for (size_t i = 0; i < after.size(); i++) {
            bool inColourRow = i >= (size_t)l.y * rowBytes && i < (size_t)(l.y + 1) * rowBytes;
            // Snapshot bytes are the colour store followed by the depth store, so an index past
            // the colour store is rebased into the depth row.
            size_t zi = i - target.store.size();
            bool inZRow = i >= target.store.size() && zi >= (size_t)l.y * zRow && zi < (size_t)(l.y + 1) * zRow;
            if (!inColourRow && !inZRow && after[i] != before[i]) {
                ADD_FAILURE() << what << " " << g.name << " wrote outside its row at byte " << i;
                break;
            }
        }
    }

    // Converts coordinates to 16.16 by floor. The default row 3 is the row the tests prepare with
    // SetZRow.
    rendWalkEdge Edge(double x, float w, double u, double v, double light, int y = 3)
    {
        rendWalkEdge e{};
        e.x = (int32_t)std::floor(x * 65536.0);
        e.invZ = w;
        e.u = (int32_t)std::floor(u * 65536.0);
        e.v = (int32_t)std::floor(v * 65536.0);
        e.light = (int32_t)std::floor(light * 65536.0);
        e.y = y;
        return e;
    }

    void SetZRow(int y, const std::function<uint16_t(int x)>& f)
    {
        for (int x = 0; x < zbuf.vb.format.width; x++)
            SetZ(x, y, f(x));
    }
};

TEST_F(ZBufFill, EveryMemberMatchesTheModelOverSpansAndDepthPatterns)
{
    const int lengths[] = {1, 15, 16, 17, 32, 40, 250};
    enum Pattern { CLEAR, HIDDEN, EQUAL, ALTERNATING, RANDOM, NUM_PATTERNS };
    for (int gi = 0; gi < 6; gi++) {
        const Group& g = kGroups[gi];
        // Retargets with the group's pixel size before each group.
        UseZTarget(300, 8, g.bpp);
        for (int lv = 0; lv < 4; lv++) {
            int width = tex.levels[lv].vb.format.width;
            // Levels alternate each bias between 0x8000 and 0x7fff through bits 0 and 1 of lv.
            LoadState(g, lv, lv & 1 ? 0x7fff : 0x8000, lv & 2 ? 0x8000 : 0x7fff);
            // Tries the generic member and the member for this level's width.
            for (int member : {0, MemberOfWidth(width)}) {
                for (int len : lengths) {
                    for (int pat = 0; pat < NUM_PATTERNS; pat++) {
                        RandomColor();
                        double x0 = 5.3 + 0.1 * lv;
                        rendWalkEdge l = Edge(x0, 0.4f, -20.7 + 3 * lv, 9.2, 12.2 + lv);
                        // Odd patterns lower the right light by 40, so the gouraud groups see
                        // falls as well as rises.
                        rendWalkEdge r = Edge(x0 + len, 0.25f + 0.01f * pat, 70.1, -30.6, 60.9 - 40 * (pat & 1));
                        // The span's own depths, for the equal pattern.
                        std::vector<uint32_t> col;
                        std::vector<uint16_t> own;
                        SetZRow(3, [](int) { return (uint16_t)0; });
                        // Models the span over a cleared row to learn the depths it would write.
                        // The EQUAL pattern stores exactly those, so no pixel may pass.
                        Model(g, l, r, &col, &own);
                        switch (pat) {
                        case CLEAR: break;
                        case HIDDEN: SetZRow(3, [](int) { return (uint16_t)0xffff; }); break;
                        case EQUAL: SetZRow(3, [&](int x) { return own[x]; }); break;
                        case ALTERNATING:
                            SetZRow(3, [](int x) { return (uint16_t)(x & 1 ? 0xffff : 0); });
                            break;
                        // A narrow band of low depths, so most pixels pass but the comparison is
                        // still exercised.
                        case RANDOM: SetZRow(3, [&](int) { return (uint16_t)(500 + Rand(60)); }); break;
                        }
                        Run(g, g.members[member], l, r,
                            "level " + std::to_string(lv) + " member " + std::to_string(member) + " n " +
                                std::to_string(len) + " pattern " + std::to_string(pat));
                    }
                }
            }
        }
    }
}

TEST_F(ZBufFill, DepthsAreComparedUnsignedAcrossTheMiddleOfTheRange)
{
    // w 31.8 .. 32.2 gives stored depths either side of 0x8000, over stored
    // values either side of it too, and over 0 and 0xffff.
    for (const Group& g : kGroups) {
        for (int trial = 0; trial < 8; trial++) {
            UseZTarget(300, 8, g.bpp);
            LoadState(g, 1);
            SetZRow(3, [&](int x) {
                return (uint16_t)(x % 7 == 0 ? 0 : x % 7 == 1 ? 0xffff : 32768 - 300 + Rand(600));
            });
            rendWalkEdge l = Edge(3.5, 31.8f, 0, 0, 0), r = Edge(3.5 + 40 + trial * 9, 32.2f, 50, 9, 63);
            // Odd trials use the generic member and even trials the W128 member.
            Run(g, g.members[trial & 1 ? 0 : MemberOfWidth(128)], l, r, "middle");
        }
    }
}

TEST_F(ZBufFill, GenericAndWidthMembersDrawTheSameAtEveryLevel)
{
    for (const Group& g : kGroups) {
        UseZTarget(300, 8, g.bpp);
        for (int lv = 0; lv < 4; lv++) {
            LoadState(g, lv);
            int member = MemberOfWidth(tex.levels[lv].vb.format.width);
            ASSERT_NE(member, 0);
            for (int trial = 0; trial < 6; trial++) {
                UseZTarget(300, 8, g.bpp);
                // Random depths on row 2, the row these edges use.
                SetZRow(2, [&](int) { return (uint16_t)Rand(800); });
                double x = Rand(100) + Rand(65536) / 65536.0;
                rendWalkEdge l = Edge(x, 0.5f, Rand(2000) / 7.0 - 100, Rand(2000) / 9.0 - 100, Rand(64), 2);
                rendWalkEdge r = Edge(x + Rand(190), 0.7f, Rand(2000) / 7.0 - 100, Rand(2000) / 9.0 - 100, Rand(64), 2);
                auto start = Snapshot();
                g.members[0](&l, &r);
                auto generic = Snapshot();
                // Restores both stores from the starting snapshot, so the width member starts from
                // exactly what the generic member saw.
                std::copy(start.begin(), start.begin() + target.store.size(), target.store.begin());
                std::copy(start.begin() + target.store.size(), start.end(), zbuf.store.begin());
                g.members[member](&l, &r);
                EXPECT_EQ(Snapshot(), generic) << g.name << " level " << lv << " trial " << trial;
            }
        }
    }
}

TEST_F(ZBufFill, PixelRangeFollowsTheCeilingsOfBothEdges)
{
    struct Case {
        double left, right;
        int first, count;
    };
    // The cases are: equal edges are empty, 10..10.5 draws pixel 10, 9.25..12 draws 10 and 11, and
    // reversed edges are empty.
    const Case cases[] = {{10.0, 10.0, 10, 0}, {10.0, 10.5, 10, 1}, {9.25, 12.0, 10, 2}, {12.0, 9.0, 0, 0}};
    for (const Group& g : kGroups) {
        for (const Case& c : cases) {
            UseZTarget(300, 8, g.bpp);
            LoadState(g, 0);
            rendWalkEdge l = Edge(c.left, 0.5f, 0, 0, 0), r = Edge(c.right, 0.5f, 0, 0, 0);
            g.members[0](&l, &r);
            // A drawn pixel is detected by a nonzero depth: w = 0.5 stores 512.
            for (int x = 0; x < 20; x++)
                EXPECT_EQ(Z(x, 3) != 0, x >= c.first && x < c.first + c.count) << g.name << " " << c.left << " x " << x;
        }
    }
    // Left 9.25: p = 49152, the first depth is w + 0.75 of a pixel's step.
    UseZTarget(300, 8, 8);
    LoadState(kGroups[0], 0);
    rendWalkEdge l = Edge(9.25, 1.0f, 0, 0, 0), r = Edge(12.0, 0.5f, 0, 0, 0);
    rendFillZBuf_Span8AffineUnlit(&l, &r);
    // The step for 1.0 to 0.5 over two pixels. Pixel 10 lies 0.75 of it past the edge.
    float gw = -0.5f * rendRasterTables_aRecip[2];
    EXPECT_EQ(Z(10, 3), (uint16_t)((int32_t)std::floor(65536.0 * (1.0 + 0.75 * (double)gw)) >> 6));
}

TEST_F(ZBufFill, LightWrapsIntoTheTableAndSmallFallsAreFlat)
{
    struct Case {
        double left, right;
        int len;
        int firstRow, lastRow;
    };
    // 64.5 wraps to row 0, and -0.5 floors to -1, which wraps to row 63.
    const Case cases[] = {
        {64.5, 64.5, 10, 0, 0},   {-0.5, -0.5, 10, 63, 63},
        {10.0, 9.0, 100, 10, 10}, // dl = -655: no fall at all
        {10.0, 9.0, 40, 10, 9},   // dl = -1638 stays
    };
    // Only the gouraud groups, at 8 and 16 bits.
    for (int gi : {2, 5}) {
        const Group& g = kGroups[gi];
        for (const Case& c : cases) {
            UseZTarget(300, 8, g.bpp);
            LoadState(g, 0);
            rendWalkEdge l = Edge(2.0, 0.5f, 0, 0, c.left), r = Edge(2.0 + c.len, 0.5f, 0, 0, c.right);
            g.members[0](&l, &r);
            // u and v are zero at both ends, so every pixel samples texel 0 and only the light row
            // differs.
            uint8_t t0 = tex.levels[0].vb.pixels[0];
            auto pixel = [&](int row, uint8_t t) { return g.bpp == 8 ? rendTest_L8(row, t) : rendTest_L16(row, t); };
            EXPECT_EQ(target.Pixel(2, 3), pixel(c.firstRow, t0)) << g.name << " " << c.left;
            int xl = 2 + c.len - 1;
            uint8_t tl = tex.levels[0].vb.pixels[0];
            EXPECT_EQ(target.Pixel(xl, 3), pixel(c.lastRow, tl)) << g.name << " " << c.left << " len " << c.len;
        }
    }
}

TEST_F(ZBufFill, TexelsWrapBothWaysThroughTheMasks)
{
    // Level 2 is 64 wide: u -1.0 with the bias is texel column 63.
    for (int gi : {0, 3}) {
        const Group& g = kGroups[gi];
        UseZTarget(300, 8, g.bpp);
        // With both biases 0x8000, u = v = -1.5 becomes -1.0, which lands in the last column and
        // the last row.
        LoadState(g, 2, 0x8000, 0x8000);
        rendZBufFaceState& fs = rendRasterZBuf_faceState;
        fs.mipLevel = 0; // coordinates already at the level
        rendWalkEdge l = Edge(0.0, 0.5f, -1.5, -1.5, 0), r = Edge(1.0, 0.5f, -1.5, -1.5, 0);
        g.members[MemberOfWidth(64)](&l, &r);
        const tVBuffer& m = tex.levels[2].vb;
        uint8_t t = m.pixels[(m.format.height - 1) * 64 + 63];
        EXPECT_EQ(target.Pixel(0, 3), g.bpp == 8 ? t : rendTest_L16(63, t));
    }
}

TEST_F(ZBufFill, TheControlWordIsLeftAsFound)
{
    const unsigned saved = _mm_getcsr();
    for (const Group& g : kGroups) {
        UseZTarget(300, 8, g.bpp);
        LoadState(g, 1);
        // 0x6000 is the MXCSR rounding-control field. All four rounding modes are tried.
        for (unsigned mode : {0u, 0x2000u, 0x4000u, 0x6000u}) {
            _mm_setcsr((saved & ~0x6000u) | mode);
            rendWalkEdge l = Edge(10.0, 0.5f, 1, 2, 3), empty = Edge(10.0, 0.5f, 1, 2, 3);
            g.members[0](&l, &empty);
            EXPECT_EQ(_mm_getcsr(), (saved & ~0x6000u) | mode) << g.name << " empty span";
            rendWalkEdge r = Edge(50.3, 0.7f, 40, 20, 50);
            g.members[0](&l, &r);
            // Member 3 is W32, drawn over the same span after the generic member.
            g.members[3](&l, &r);
            EXPECT_EQ(_mm_getcsr(), (saved & ~0x6000u) | mode) << g.name << " drawn span";
        }
        // Restores the caller's control word after each group.
        _mm_setcsr(saved);
    }
}

} // namespace
