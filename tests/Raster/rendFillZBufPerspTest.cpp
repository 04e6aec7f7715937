// The perspective z-buffer fillers against per-column models of their rules:
// run plans, spans of every awkward length over clear, hidden, equal,
// alternating and random depths, rounding of u and v per family, hidden runs,
// width members against the generic member at every mip level, and the
// rounding word on entry and exit.
#include <xmmintrin.h>

#include "rendRasterZBufPerspTestUtil.h"

using namespace zbp;

namespace {

struct Group {
    const char* name;
    // Index 0 is the generic member. Index 1 + w is the member for width 8 << w.
    const rendRasterZBuf_SpanFillFn* members;
    int bpp;
    int light;
};

const Group kGroups[] = {
    {"8 unlit", rendFillZBuf_aSpan8PerspUnlit, 8, UNLIT},
    {"8 flat", rendFillZBuf_aSpan8PerspFlat, 8, FLAT},
    {"8 gouraud", rendFillZBuf_aSpan8PerspGouraud, 8, GOURAUD},
    {"16 unlit", rendFillZBuf_aSpan16PerspUnlit, 16, UNLIT},
    {"16 flat", rendFillZBuf_aSpan16PerspFlat, 16, FLAT},
    {"16 gouraud", rendFillZBuf_aSpan16PerspGouraud, 16, GOURAUD},
};

enum ZKind { Z_CLEAR, Z_HIDDEN, Z_EQUAL, Z_ALTERNATE, Z_RANDOM };

class rendFillZBufPerspTest : public ZFixture {
protected:
    Level level;
    // Row used by the flat groups; one test raises it to 63.
    int flatRow = 21;

    // A random perspective span from x0 with n pixels on row y: 1/z positive
    // at both ends, u and v spread over several texture repeats.
    void RandomSpan(int32_t x0, int n, int y, rendWalkEdge* l, rendWalkEdge* r, float* giz, float* guz, float* gvz)
    {
        *l = rendWalkEdge{};
        *r = rendWalkEdge{};
        // The left edge lies within one pixel at or below x0, so its ceiling is x0. The right edge
        // is treated the same way for x0 + n.
        l->x = (x0 << 16) - (int32_t)Rand(65536);
        l->y = y;
        r->x = ((x0 + n) << 16) - (int32_t)Rand(65535);
        const float w0 = RandF(0.05f, 1.5f), w1 = RandF(0.05f, 1.5f);
        const float u0 = RandF(-300.0f, 300.0f), u1 = RandF(-300.0f, 300.0f);
        const float v0 = RandF(-300.0f, 300.0f), v1 = RandF(-300.0f, 300.0f);
        // Gradients are spread over n + 1 pixels. Only the left edge carries 1/z, u/z and v/z; the
        // right edge adds x and light.
        const float span = (float)n + 1.0f;
        *giz = (w1 - w0) / span;
        *guz = (u1 * w1 - u0 * w0) / span;
        *gvz = (v1 * w1 - v0 * w0) / span;
        l->invZ = w0;
        l->uOverZ = u0 * w0;
        l->vOverZ = v0 * w0;
        l->light = (int32_t)Rand(64 << 16);
        r->light = (int32_t)Rand(64 << 16);
    }

    void UseState(const Group& g, int mip, float giz, float guz, float gvz, int32_t ub = 0x8000, int32_t vb = 0x8000)
    {
        SetFaceState(level, mip, g.light, flatRow, 6, faceMap.cmap, paletteMap.cmap, giz, guz, gvz, ub, vb);
    }

    void FillZ(ZKind kind, const Group& g, const rendWalkEdge& l, const rendWalkEdge& r)
    {
        // The model gives the first column x0, the count n and the starting depth D0. From these,
        // own is the depth the span would store in that column.
        const Columns cols = ModelColumns(g.bpp == 8 ? FILLER8 : FILLER16, rendRasterZBuf_faceState, l, r, false);
        for (int y = 0; y < zbuf.vb.format.height; y++)
            for (int x = 0; x < zbuf.vb.format.width; x++) {
                uint32_t z = 0;
                int j = x - cols.x0;
                uint16_t own = 0;
                if (j >= 0 && j < cols.n)
                    own = (uint16_t)(((cols.D0 + (uint32_t)j * (uint32_t)rendRasterZBuf_faceState.dInvZdXFixed) >> 6) &
                                     0xffff);
                switch (kind) {
                case Z_CLEAR: z = 0; break;
                case Z_HIDDEN: z = 0xffff; break;
                case Z_EQUAL: z = own; break;
                // Odd columns are hidden, and even columns hold one less than the span's own
                // depth, clamped at 0.
                case Z_ALTERNATE: z = (x & 1) ? 0xffff : own ? own - 1 : 0; break;
                case Z_RANDOM: z = Rand(65536); break;
                }
                zbuf.SetPixel(x, y, z);
            }
    }

    // Runs a member and the model from the same buffers; both whole stores
    // (pads included) must agree.
    void Check(const Group& g, rendRasterZBuf_SpanFillFn fn, const rendWalkEdge& l, const rendWalkEdge& r,
               const std::string& what)
    {
        const auto colour0 = target.store;
        const auto z0 = zbuf.store;
        fn(&l, &r);
        const auto colourGot = target.store;
        const auto zGot = zbuf.store;
        // After the member runs, both stores are put back and the views are re-pointed at them, so
        // the model writes into the same starting state.
        target.store = colour0;
        zbuf.store = z0;
        target.vb.pixels = target.store.data();
        zbuf.vb.pixels = zbuf.store.data();
        ApplyModel(g.bpp == 8 ? FILLER8 : FILLER16, g.bpp, g.light, OPAQUE, flatRow, level, target, zbuf, l, r);
        ASSERT_EQ(zGot, zbuf.store) << what << ": depths";
        ASSERT_EQ(colourGot, target.store) << what << ": colours";
    }
};

TEST_F(rendFillZBufPerspTest, RunPlansCutAtMultiplesOf16)
{
    struct Case {
        int x0, n, lead, full, tail;
    } cases[] = {{19, 40, 13, 1, 11}, {31, 17, 1, 0, 16}, {35, 5, 5, 0, 0}, {0, 16, 0, 0, 16}, {0, 32, 0, 1, 16}};
    level.Init(6, 6, 0);
    for (const Case& c : cases) {
        const Plan p = MakePlan(c.x0, c.n);
        EXPECT_EQ(p.lead, c.lead);
        EXPECT_EQ(p.full, c.full);
        EXPECT_EQ(p.tail, c.tail);
        for (const Group& g : kGroups) {
            UseTarget(80, 4, g.bpp);
            for (int trial = 0; trial < 20; trial++) {
                rendWalkEdge l, r;
                float giz, guz, gvz;
                RandomSpan(c.x0, c.n, 1, &l, &r, &giz, &guz, &gvz);
                l.x = c.x0 << 16; // exactly on the column: the span is (x0, n)
                r.x = (c.x0 + c.n) << 16;
                UseState(g, trial % 4, giz, guz, gvz);
                FillZ(Z_CLEAR, g, l, r);
                FillColour();
                Check(g, g.members[0], l, r, std::string(g.name) + " plan " + std::to_string(c.x0));
            }
        }
    }
}

TEST_F(rendFillZBufPerspTest, SpansOfAwkwardLengthsOverEveryKindOfDepth)
{
    const int lengths[] = {1, 15, 16, 17, 32, 40};
    const int starts[] = {0, 3, 15, 16, 19, 31, 48};
    const ZKind kinds[] = {Z_CLEAR, Z_HIDDEN, Z_EQUAL, Z_ALTERNATE, Z_RANDOM};
    for (const Group& g : kGroups) {
        UseTarget(100, 3, g.bpp);
        level.Init(5, 4, 0);
        for (int n : lengths)
            for (int x0 : starts)
                for (ZKind kind : kinds) {
                    rendWalkEdge l, r;
                    float giz, guz, gvz;
                    RandomSpan(x0, n, 2, &l, &r, &giz, &guz, &gvz);
                    // Random mip level and biases of 0x8000 or 0x7fff for each span.
                    UseState(g, (int)Rand(4), giz, guz, gvz, Rand(2) ? 0x8000 : 0x7fff, Rand(2) ? 0x8000 : 0x7fff);
                    FillZ(kind, g, l, r);
                    FillColour();
                    Check(g, g.members[0], l, r,
                          std::string(g.name) + " n " + std::to_string(n) + " x0 " + std::to_string(x0) + " z " +
                              std::to_string(kind));
                    // Hidden and equal depths must both reject every pixel, even on a second pass
                    // over the depths the first pass left.
                    if (kind == Z_HIDDEN || kind == Z_EQUAL) {
                        // Nothing may be drawn at all.
                        const auto before = target.store;
                        g.members[0](&l, &r);
                        EXPECT_EQ(before, target.store);
                    }
                }
    }
}

TEST_F(rendFillZBufPerspTest, EightBitRoundsUVToNearestSixteenBitDown)
{
    // u = 0.49999 texel: 32767.6 in 16.16, so nearest gives column 1 once the
    // 0x8000 bias is added, floor column 0.
    level.Init(4, 4, 0);
    const float U = 32767.6f / 65536.0f;
    for (const Group& g : kGroups) {
        if (g.light != UNLIT)
            continue;
        UseTarget(40, 2, g.bpp);
        // Zero gradients keep every pixel at the left edge's values. The span is the single pixel
        // at column 3.
        UseState(g, 0, 0.0f, 0.0f, 0.0f);
        rendWalkEdge l{}, r{};
        l.x = 3 << 16;
        r.x = 4 << 16;
        l.invZ = 1.0f;
        l.uOverZ = U;
        l.vOverZ = 0.0f;
        g.members[0](&l, &r);
        const int col = g.bpp == 8 ? 1 : 0;
        const uint8_t t = level.texels[(size_t)col]; // row 0 (v 0 + 0x8000)
        EXPECT_EQ(target.Pixel(3, 0), g.bpp == 8 ? (uint32_t)t : (uint32_t)rendTest_L16(63, t)) << g.name;
    }
}

TEST_F(rendFillZBufPerspTest, OnePixelTailContinuesOrRestarts)
{
    // u = x / 3 + c with u(16) = 5.5 + 2/65536: sixteen floored steps of a
    // third leave u just under the column 6 boundary (after the 0x8000 bias),
    // the true u just over it. 16-bit members carry the stepped u into a
    // one-pixel tail; 8-bit members restart from the true u.
    level.Init(4, 4, 0);
    const double c = 5.5 + 2.0 / 65536.0 - 16.0 / 3.0;
    for (const Group& g : kGroups) {
        if (g.light != UNLIT)
            continue;
        UseTarget(40, 2, g.bpp);
        // With 1/z fixed at 1, u/z is u itself, so u = x / 3 + c.
        UseState(g, 0, 0.0f, (float)(1.0 / 3.0), 0.0f);
        rendWalkEdge l{}, r{};
        l.x = 0;
        r.x = 17 << 16; // one full run and a one-pixel tail
        l.invZ = 1.0f;
        l.uOverZ = (float)c;
        g.members[0](&l, &r);
        const int col = g.bpp == 8 ? 6 : 5;
        const uint8_t t = level.texels[(size_t)col];
        EXPECT_EQ(target.Pixel(16, 0), g.bpp == 8 ? (uint32_t)t : (uint32_t)rendTest_L16(63, t)) << g.name;
    }
}

TEST_F(rendFillZBufPerspTest, HiddenRunDoesNotShiftItsSuccessor)
{
    level.Init(6, 6, 0);
    for (const Group& g : kGroups) {
        UseTarget(80, 2, g.bpp);
        for (int trial = 0; trial < 30; trial++) {
            rendWalkEdge l, r;
            float giz, guz, gvz;
            RandomSpan(19, 40, 0, &l, &r, &giz, &guz, &gvz);
            // 19..31 is the lead run, 32..47 a full run and 48..58 the tail.
            l.x = 19 << 16;
            r.x = 59 << 16;
            UseState(g, trial % 3, giz, guz, gvz);
            // Reference: everything visible.
            FillZ(Z_CLEAR, g, l, r);
            g.members[0](&l, &r);
            std::vector<uint32_t> visible;
            for (int x = 32; x < 59; x++)
                visible.push_back(target.Pixel(x, 0));
            // The lead-in run (19..31) hidden.
            FillZ(Z_CLEAR, g, l, r);
            for (int x = 19; x < 32; x++)
                zbuf.SetPixel(x, 0, 0xffff);
            // Clears colours so hidden columns must read 0.
            target.store.assign(target.store.size(), 0);
            g.members[0](&l, &r);
            for (int x = 19; x < 32; x++)
                EXPECT_EQ(target.Pixel(x, 0), 0u);
            for (int x = 32; x < 59; x++)
                ASSERT_EQ(target.Pixel(x, 0), visible[(size_t)(x - 32)]) << g.name << " column " << x;
        }
    }
}

TEST_F(rendFillZBufPerspTest, WidthMembersMatchTheGenericMemberAtEveryMipLevel)
{
    for (const Group& g : kGroups) {
        UseTarget(120, 2, g.bpp);
        for (int w = 0; w < 6; w++) {
            const int log2W = 3 + w;
            for (int mip = 0; mip < 4; mip++) {
                // The level's height is one below its width in log2, but at least 2.
                level.Init(log2W, std::max(2, log2W - 1), mip);
                for (int trial = 0; trial < 8; trial++) {
                    rendWalkEdge l, r;
                    float giz, guz, gvz;
                    const int n = 1 + (int)Rand(100);
                    // The start keeps the span inside the 120-column target.
                    RandomSpan((int)Rand(120 - n), n, 1, &l, &r, &giz, &guz, &gvz);
                    UseState(g, mip, giz, guz, gvz);
                    FillZ(Z_RANDOM, g, l, r);
                    FillColour();
                    const auto c0 = target.store;
                    const auto z0 = zbuf.store;
                    g.members[0](&l, &r);
                    const auto cg = target.store, zg = zbuf.store;
                    target.store = c0;
                    zbuf.store = z0;
                    target.vb.pixels = target.store.data();
                    zbuf.vb.pixels = zbuf.store.data();
                    g.members[1 + w](&l, &r);
                    ASSERT_EQ(cg, target.store) << g.name << " width " << (1 << log2W) << " mip " << mip;
                    ASSERT_EQ(zg, zbuf.store);
                }
            }
        }
    }
}

TEST_F(rendFillZBufPerspTest, RoundingWordUntouchedWhenEmptyAndRestoredOtherwise)
{
    level.Init(5, 5, 0);
    const unsigned entry = _mm_getcsr();
    for (const Group& g : kGroups) {
        UseTarget(64, 2, g.bpp);
        UseState(g, 0, 0.001f, 0.01f, 0.02f);
        rendWalkEdge l{}, r{};
        l.invZ = 0.5f;
        l.uOverZ = 1.0f;
        l.vOverZ = 2.0f;
        // An empty span leaves even a foreign rounding mode alone.
        const unsigned foreign = (entry & ~(3u << 13)) | (2u << 13);
        l.x = r.x = 10 << 16;
        _mm_setcsr(foreign);
        g.members[0](&l, &r);
        const unsigned after = _mm_getcsr();
        // The entry word is restored before the check, so a failure does not leave the foreign
        // mode in place.
        _mm_setcsr(entry);
        EXPECT_EQ(after, foreign) << g.name;
        // A drawn span returns with the word it was entered with.
        r.x = 50 << 16;
        g.members[0](&l, &r);
        EXPECT_EQ(_mm_getcsr(), entry) << g.name;
        // A drawn pixel shows the span really ran with the entry word.
        EXPECT_NE(target.Pixel(20, 0), 0u);
    }
}

TEST_F(rendFillZBufPerspTest, GouraudSmallFallIsNoFall)
{
    level.Init(5, 5, 0);
    UseTarget(120, 2, 16);
    const Group& g = kGroups[5];
    UseState(g, 0, 0.0f, 0.013f, 0.007f);
    rendWalkEdge l{}, r{};
    l.x = 4 << 16;
    r.x = 104 << 16;
    l.invZ = 0.5f;
    l.light = 10 << 16;
    // Over 100 pixels, 10 to 9 is -655 a pixel, which is flattened. The check reads the light row
    // from the bits above 8.
    r.light = 9 << 16; // -655 a pixel: none
    g.members[0](&l, &r);
    for (int x = 4; x < 104; x++)
        ASSERT_EQ(target.Pixel(x, 0) >> 8, 10u) << x;
    zbuf.store.assign(zbuf.store.size(), 0);
    r.light = 8 << 16; // -1310 a pixel: kept
    g.members[0](&l, &r);
    EXPECT_EQ(target.Pixel(4, 0) >> 8, 10u);
    // At the last pixel, 10 - 99 * 0.02 = 8.02, which is row 8.
    EXPECT_EQ(target.Pixel(103, 0) >> 8, 8u);
    // Light levels wrap through 0..63.
    zbuf.store.assign(zbuf.store.size(), 0);
    // 64.5 wraps to row 0.
    l.light = r.light = (64 << 16) + 0x8000;
    g.members[0](&l, &r);
    EXPECT_EQ(target.Pixel(50, 0) >> 8, 0u);
}

TEST_F(rendFillZBufPerspTest, UnlitAndFlatAtFullLightAgreeAtSixteenBits)
{
    level.Init(6, 6, 0);
    UseTarget(80, 2, 16);
    rendWalkEdge l, r;
    float giz, guz, gvz;
    RandomSpan(7, 60, 0, &l, &r, &giz, &guz, &gvz);
    // Flat at row 63 must give the same colours as unlit at 16 bits.
    flatRow = 63;
    UseState(kGroups[3], 1, giz, guz, gvz);
    rendFillZBuf_Span16PerspUnlitW64(&l, &r);
    const auto unlit = target.store;
    zbuf.store.assign(zbuf.store.size(), 0);
    target.store.assign(target.store.size(), 0);
    UseState(kGroups[4], 1, giz, guz, gvz);
    rendFillZBuf_Span16PerspFlatW64(&l, &r);
    EXPECT_EQ(unlit, target.store);
}

} // namespace
