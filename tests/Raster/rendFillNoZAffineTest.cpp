// The affine span fillers against a slow model of their contract: coverage,
// texel addressing with wrap-around, mip scaling and biases, lighting, the
// light-step dead zone, and the width members against the generic member.
#include <xmmintrin.h>

#include "rendRasterNoZTestUtil.h"

namespace {

// A Kind picks both the filler table through GroupOf and the lighting branch of ModelRow.
enum Kind { UNLIT, FLAT, GOURAUD };

// In each table, index 0 is the generic member and index log2W - 2 is the member for textures 1 <<
// log2W texels wide.
const rendRasterNoZ_SpanFillFn* GroupOf(Kind k)
{
    return k == UNLIT ? rendFillNoZ_aAffineUnlit : k == FLAT ? rendFillNoZ_aAffineFlat : rendFillNoZ_aAffineGouraud;
}

// Round a 16.16 x up to a whole pixel, the way the contract words it.
int64_t RoundUpFixed(int32_t x) { return (x & 0xffff) == 0 ? (int64_t)x : (((int64_t)x + 0x10000) & ~(int64_t)0xffff); }

// The division rounds toward minus infinity for positive b. For example, FloorDiv(-0x8000, 65536)
// gives -1, where C++ division would give 0, so a u of -0.5 falls in the column left of 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The model: pixel x -> value, for one row, from the face state's level.
struct ModelLevel {
    // The texels are row-major, width x height; mip shifts u and v right, and the biases are added
    // after that shift.
    const uint8_t* texels;
    int width, height;
    int mip;
    int32_t uBias, vBias;
    // flatRow is the light row that FLAT reads; GOURAUD takes its row from the interpolated light.
    int flatRow;
};

// The model covers pixels from ceil(l.x) up to but not including ceil(r.x); when count is zero or
// negative it returns nothing. Each step is the edge difference times the integer reciprocal 65536
// / count.
std::vector<std::pair<int, uint8_t>> ModelRow(const rendWalkEdge& l, const rendWalkEdge& r, const ModelLevel& lv,
                                              Kind kind)
{
    std::vector<std::pair<int, uint8_t>> out;
    int64_t xs = RoundUpFixed(l.x);
    int64_t x0 = xs >> 16, xe = RoundUpFixed(r.x) >> 16;
    int64_t count = xe - x0;
    if (count <= 0)
        return out;
    int64_t sub = xs - l.x;
    int64_t rec = 65536 / count;
    // The difference is taken in unsigned arithmetic so that it wraps instead of overflowing, then
    // scaled by rec in 64 bits.
    auto step = [&](int32_t a, int32_t b) { return (int32_t)(((int64_t)(int32_t)((uint32_t)b - (uint32_t)a) * rec) >> 16); };
    int32_t duFull = step(l.u, r.u), dvFull = step(l.v, r.v);
    int32_t du = duFull >> lv.mip, dv = dvFull >> lv.mip;
    // The start moves by the sub-pixel distance times the full step, then is shifted by the mip
    // and biased. In SubPixelStart, l.x = 10.25 gives x0 11, sub 0.75 and du 1.375, so u = 1.03 +
    // 0.5 selects column 1. Pixel 12 then reads u 2.9, column 2.
    int32_t uStart = (int32_t)((uint32_t)((int32_t)((uint32_t)(int32_t)((sub * duFull) >> 16) + (uint32_t)l.u) >> lv.mip) + (uint32_t)lv.uBias);
    int32_t vStart = (int32_t)((uint32_t)((int32_t)((uint32_t)(int32_t)((sub * dvFull) >> 16) + (uint32_t)l.v) >> lv.mip) + (uint32_t)lv.vBias);
    // Falls smaller than 1310/65536 of a level per pixel count as zero, which holds the light
    // constant; rises of any size are kept.
    int32_t dl = step(l.light, r.light);
    if (dl > -1310 && dl < 0)
        dl = 0;
    int32_t lStart = (int32_t)((uint32_t)l.light + (uint32_t)(int32_t)((sub * dl) >> 16));
    for (int64_t k = 0; k < count; k++) {
        int32_t u = (int32_t)((uint32_t)uStart + (uint32_t)k * (uint32_t)du);
        int32_t v = (int32_t)((uint32_t)vStart + (uint32_t)k * (uint32_t)dv);
        // Floor, then modulo, then add back the width for negatives. For example, u = -0.5 gives
        // -1 % 64 = -1, so column 63.
        int64_t col = FloorDiv(u, 65536) % lv.width;
        int64_t row = FloorDiv(v, 65536) % lv.height;
        if (col < 0) col += lv.width;
        if (row < 0) row += lv.height;
        uint8_t t = lv.texels[row * lv.width + col];
        uint8_t value = t;
        if (kind == FLAT)
            value = rendTest_L8(lv.flatRow, t);
        if (kind == GOURAUD) {
            int32_t light = (int32_t)((uint32_t)lStart + (uint32_t)k * (uint32_t)dl);
            // Only the 6 bits of the level's integer part are used, so a light of 64.0 reads row
            // 0.
            value = rendTest_L8((light >> 16) & 63, t);
        }
        out.push_back({(int)(x0 + k), value});
    }
    return out;
}

// The fixture fills one face state and a ModelLevel that mirrors it, so that the filler and
// ModelRow read the same texels.
class rendFillNoZAffineTest : public rendNoZFixture {
protected:
    std::vector<uint8_t> texels;
    ModelLevel level{};

    // Face state of a level log2W x log2H wide/high, reached at the given mip level.
    void UseLevel(int log2W, int log2H, int mip, int32_t uBias = 0x8000, int32_t vBias = 0x8000, int flatRow = 17)
    {
        // Each call draws new random texels, and resize may move them, so fs.pTexels is set again
        // on every call. uMask keeps u's integer bits; vMask keeps the row offset, which is v's
        // row shifted by log2W.
        int w = 1 << log2W, h = 1 << log2H;
        texels.resize((size_t)w * h);
        for (auto& t : texels)
            t = (uint8_t)Rand(256);
        rendNoZFaceState& fs = rendRasterNoZ_faceState;
        fs.pTexels = texels.data();
        fs.texPitch = w;
        fs.texShift = log2W;
        fs.uMask = (uint32_t)(w - 1) << 16;
        fs.vMask = (uint32_t)(h - 1) << log2W;
        fs.mipLevel = mip;
        fs.uBias = uBias;
        fs.vBias = vBias;
        fs.pLightRow = faceMap.cmap.aLightLevels + 256 * flatRow;
        level = {texels.data(), w, h, mip, uBias, vBias, flatRow};
    }
    // Row 0 is used because Gouraud fillers add level * 256 themselves. Call it after UseLevel,
    // which points pLightRow at flatRow.
    void UseGouraudRows() { rendRasterNoZ_faceState.pLightRow = faceMap.cmap.aLightLevels; }

    rendWalkEdge Edge(int32_t x, int32_t u, int32_t v, int32_t light, int32_t y)
    {
        rendWalkEdge e{};
        e.x = x;
        e.u = u;
        e.v = v;
        e.light = light;
        e.y = y;
        return e;
    }
    rendWalkEdge RandomEdge(int32_t x, int32_t y)
    {
        // u and v come out in [-512, 512) texels in 16.16, and light in [0, 72) levels, so some
        // lights pass 63 and wrap.
        return Edge(x, (int32_t)(rng() & 0x3ffffff) - 0x2000000, (int32_t)(rng() & 0x3ffffff) - 0x2000000,
                    (int32_t)Rand(72 << 16), y);
    }

    void Clear(uint8_t value) { std::fill(target.store.begin(), target.store.end(), value); }

    // Runs fn on the row and checks the whole buffer against the model.
    void ExpectModel(rendRasterNoZ_SpanFillFn fn, const rendWalkEdge& l, const rendWalkEdge& r, Kind kind)
    {
        // A 0xee fill marks untouched bytes. The whole store is compared, so any write outside the
        // row's span, including pitch padding, fails.
        Clear(0xee);
        std::vector<uint8_t> expect = target.store;
        for (auto [x, value] : ModelRow(l, r, level, kind))
            expect[(size_t)l.y * target.vb.format.pitch + x] = value;
        fn(&l, &r);
        ASSERT_EQ(expect, target.store) << "row " << l.y << " x " << l.x << ".." << r.x << " kind " << kind;
    }
};

TEST_F(rendFillNoZAffineTest, CoverageTableOfTheContract)
{
    UseTarget(64, 8, 8);
    UseLevel(4, 4, 0);
    struct Case {
        double left, right;
        int first, count;
    } cases[] = {
        {10.0, 13.0, 10, 3}, {10.25, 13.0, 11, 2}, {10.5, 10.75, 0, 0}, {12.0, 11.0, 0, 0},
        {10.0, 10.0, 0, 0}, {9.99, 10.01, 10, 1}, {0.0, 1.0, 0, 1},
    };
    for (const Case& c : cases) {
        for (Kind k : {UNLIT, FLAT, GOURAUD}) {
            UseLevel(4, 4, 0);
            if (k == GOURAUD)
                UseGouraudRows();
            // Across the row, u runs over 40 texels, v over 7 and light from level 5 to 9, all on
            // row 3, so each family's texel and light steps take part.
            rendWalkEdge l = Edge((int32_t)(c.left * 65536), 0, 0, 5 << 16, 3);
            rendWalkEdge r = Edge((int32_t)(c.right * 65536), 40 << 16, 7 << 16, 9 << 16, 3);
            Clear(0xee);
            GroupOf(k)[0](&l, &r);
            int written = 0, firstWritten = -1;
            for (int x = 0; x < 64; x++) {
                if (target.Pixel(x, 3) != 0xee || texels[0] == 0xee) {
                    written++;
                    if (firstWritten < 0)
                        firstWritten = x;
                }
            }
            EXPECT_EQ(c.count, written) << c.left << ".." << c.right;
            if (c.count) {
                EXPECT_EQ(c.first, firstWritten) << c.left << ".." << c.right;
            }
            // Besides the count, the whole buffer must equal the model, so the texels and lights
            // the generic member writes are checked too.
            ExpectModel(GroupOf(k)[0], l, r, k);
        }
    }
}

TEST_F(rendFillNoZAffineTest, SubPixelStartCorrectsTheTexelPosition)
{
    // 10.25 -> first pixel 11, sub 0.75: with u stepping one texel per pixel the
    // first pixel samples u = 0.75 + bias 0.5 -> column 1.
    UseTarget(64, 4, 8);
    UseLevel(4, 0, 0);
    for (int c = 0; c < 16; c++)
        texels[c] = (uint8_t)(100 + c);
    rendWalkEdge l = Edge(10 * 65536 + 0x4000, 0, 0, 0, 1);
    rendWalkEdge r = Edge(13 * 65536, 0x2c000, 0, 0, 1); // 2.75 texels over 2.75 pixels
    rendFillNoZ_Span8AffineUnlit(&l, &r);
    EXPECT_EQ(0u, target.Pixel(10, 1));
    EXPECT_EQ(101u, target.Pixel(11, 1));
    EXPECT_EQ(102u, target.Pixel(12, 1));
}

// Each member is checked against group[0] byte for byte on random levels, mips, biases, spans and
// rows, and then against the model. Index log2W - 2 selects the member made for a texture 1 <<
// log2W wide.
TEST_F(rendFillNoZAffineTest, WidthMembersWriteTheGenericMembersBytes)
{
    UseTarget(700, 6, 8);
    for (int log2W = 3; log2W <= 8; log2W++) {
        for (Kind k : {UNLIT, FLAT, GOURAUD}) {
            for (int trial = 0; trial < 40; trial++) {
                UseLevel(log2W, (int)Rand(9), (int)Rand(4), Rand(2) ? 0x8000 : 0x7fff, Rand(2) ? 0x8000 : 0x7fff);
                if (k == GOURAUD)
                    UseGouraudRows();
                int32_t x0 = (int32_t)Rand(400 << 16), x1 = x0 + (int32_t)Rand(300 << 16);
                int y = (int)Rand(6);
                rendWalkEdge l = RandomEdge(x0, y), r = RandomEdge(x1, y);
                const rendRasterNoZ_SpanFillFn* group = GroupOf(k);
                Clear(0xee);
                group[0](&l, &r);
                std::vector<uint8_t> generic = target.store;
                Clear(0xee);
                group[log2W - 2](&l, &r);
                ASSERT_EQ(generic, target.store) << "width " << (1 << log2W) << " kind " << k;
                ExpectModel(group[log2W - 2], l, r, k);
            }
        }
    }
}

// Widths of 1, 2, 4, 512 and 1024 texels have no member of their own, so only index 0 draws them.
TEST_F(rendFillNoZAffineTest, GenericMemberFollowsTheModelForOtherWidths)
{
    UseTarget(300, 4, 8);
    for (int log2W : {0, 1, 2, 9, 10}) {
        for (Kind k : {UNLIT, FLAT, GOURAUD}) {
            for (int trial = 0; trial < 20; trial++) {
                UseLevel(log2W, (int)Rand(5), (int)Rand(4));
                if (k == GOURAUD)
                    UseGouraudRows();
                int32_t x0 = (int32_t)Rand(100 << 16), x1 = x0 + (int32_t)Rand(200 << 16);
                rendWalkEdge l = RandomEdge(x0, 2), r = RandomEdge(x1, 2);
                ExpectModel(GroupOf(k)[0], l, r, k);
            }
        }
    }
}

// The level is used at mip 2 with a u bias of 0x7fff, so the model's order is exercised: the start
// and step are shifted first and the bias is added after.
TEST_F(rendFillNoZAffineTest, MipLevelScalesStartAndStepThenAddsTheBias)
{
    UseTarget(64, 4, 8);
    UseLevel(4, 4, 2, 0x7fff, 0x8000);
    for (int trial = 0; trial < 50; trial++) {
        rendWalkEdge l = RandomEdge((int32_t)Rand(20 << 16), 1), r = RandomEdge((int32_t)(30 + Rand(30)) << 16, 1);
        ExpectModel(rendFillNoZ_Span8AffineUnlitW16, l, r, UNLIT);
    }
}

TEST_F(rendFillNoZAffineTest, CoordinatesWrapBothWays)
{
    UseTarget(16, 2, 8);
    UseLevel(6, 1, 0);
    for (int c = 0; c < 64; c++)
        texels[c] = (uint8_t)c;
    // u -1.0 with the bias: -0.5 -> column 63; u 63.5 + 0.5 = 64.0 -> column 0.
    rendWalkEdge l = Edge(0, -65536, 0, 0, 0), r = Edge(1 << 16, -65536, 0, 0, 0);
    // The span from 0 to 1.0 covers pixel 0 only.
    rendFillNoZ_Span8AffineUnlitW64(&l, &r);
    EXPECT_EQ(63u, target.Pixel(0, 0));
    l.u = r.u = 63 * 65536 + 0x8000;
    rendFillNoZ_Span8AffineUnlitW64(&l, &r);
    EXPECT_EQ(0u, target.Pixel(0, 0));
}

TEST_F(rendFillNoZAffineTest, GouraudLightStepDeadZoneAndWrap)
{
    UseTarget(128, 2, 8);
    UseLevel(3, 3, 0);
    UseGouraudRows();
    std::fill(texels.begin(), texels.end(), 9);
    // 64 pixels: the step is the light difference / 64.
    struct Case {
        int32_t step;
        bool constant;
    } cases[] = {{-1309, true}, {-1310, false}, {-1, true}, {0, true}, {1, false}};
    for (const Case& c : cases) {
        int32_t start = (20 << 16) + 0x100;
        rendWalkEdge l = Edge(0, 0, 0, start, 0), r = Edge(64 << 16, 0, 0, start + c.step * 64, 0);
        Clear(0);
        rendFillNoZ_Span8AffineGouraudW8(&l, &r);
        // A stepped row's last pixel has the level of start + 63 steps. For -1310 that is (1310720
        // + 256 - 82530) >> 16 = 18. For +1 it stays 20.
        int32_t lastLevel = c.constant ? 20 : ((start + c.step * 63) >> 16);
        EXPECT_EQ(rendTest_L8(20, 9), target.Pixel(0, 0)) << c.step;
        EXPECT_EQ(rendTest_L8(lastLevel, 9), target.Pixel(63, 0)) << c.step;
        ExpectModel(rendFillNoZ_Span8AffineGouraudW8, l, r, GOURAUD);
    }
    // A light of 64.0 reads row 0.
    rendWalkEdge l = Edge(0, 0, 0, 64 << 16, 0), r = Edge(1 << 16, 0, 0, 64 << 16, 0);
    rendFillNoZ_Span8AffineGouraud(&l, &r);
    EXPECT_EQ(rendTest_L8(0, 9), target.Pixel(0, 0));
}

// A row from -20 to 3000 on a 64-pixel buffer goes through the width-32 member (index 3, matching
// log2W 5). Only pixels 0..63 of row 2 may change.
TEST_F(rendFillNoZAffineTest, RowsStayInsideTheColourBuffer)
{
    UseTarget(64, 4, 8);
    UseLevel(5, 5, 0);
    for (Kind k : {UNLIT, FLAT, GOURAUD}) {
        if (k == GOURAUD)
            UseGouraudRows();
        rendWalkEdge l = RandomEdge(-20 << 16, 2), r = RandomEdge(3000 << 16, 2);
        Clear(0xee);
        GroupOf(k)[3](&l, &r);
        // Every pixel of the row written, nothing in the pitch padding or beyond.
        auto model = ModelRow(l, r, level, k);
        for (auto [x, value] : model) {
            if (x >= 0 && x < 64) {
                EXPECT_EQ(value, target.Pixel(x, 2)) << x << " kind " << k;
            }
        }
        for (size_t i = 0; i < target.store.size(); i++) {
            size_t row = i / target.vb.format.pitch, col = i % target.vb.format.pitch;
            if (row != 2 || col >= 64) {
                ASSERT_EQ(0xee, target.store[i]) << "byte " << i;
            }
        }
        // Rows outside the buffer draw nothing.
        l.y = r.y = -1;
        GroupOf(k)[0](&l, &r);
        l.y = r.y = 4;
        GroupOf(k)[0](&l, &r);
        for (size_t i = 0; i < target.store.size(); i++) {
            if (i / target.vb.format.pitch != 2) {
                ASSERT_EQ(0xee, target.store[i]);
            }
        }
    }
}

// The 2100-pixel span goes through the width-64 member (index 4, matching log2W 6). The model
// keeps all 2100 pixels, and the filler must stop at RENDCANVAS_MAX_WIDTH.
TEST_F(rendFillNoZAffineTest, RowsNeverPassTheWidestCanvas)
{
    // A buffer wider than the reciprocal tables reach: rows end at 2047.
    UseTarget(2100, 2, 8);
    UseLevel(6, 6, 0);
    for (Kind k : {UNLIT, FLAT, GOURAUD}) {
        if (k == GOURAUD)
            UseGouraudRows();
        rendWalkEdge l = RandomEdge(0, 1), r = RandomEdge(2100 << 16, 1);
        Clear(0xee);
        GroupOf(k)[4](&l, &r);
        auto model = ModelRow(l, r, level, k);
        ASSERT_EQ(2100u, model.size());
        for (int x = 0; x < 2100; x++) {
            if (x < RENDCANVAS_MAX_WIDTH) {
                ASSERT_EQ(model[x].second, target.Pixel(x, 1)) << x;
            } else {
                ASSERT_EQ(0xeeu, target.Pixel(x, 1)) << x;
            }
        }
    }
}

// For each rounding mode set in MXCSR (nearest, up, toward zero), a width member, the generic
// member and an empty span must all leave MXCSR as it was.
TEST_F(rendFillNoZAffineTest, LeaveTheRoundingModeAlone)
{
    UseTarget(64, 4, 8);
    UseLevel(6, 6, 1);
    const unsigned saved = _mm_getcsr();
    for (unsigned mode : {0u, (unsigned)_MM_ROUND_UP, (unsigned)_MM_ROUND_TOWARD_ZERO}) {
        _mm_setcsr((saved & ~_MM_ROUND_MASK) | mode);
        for (Kind k : {UNLIT, FLAT, GOURAUD}) {
            rendWalkEdge l = RandomEdge(3 << 16, 1), r = RandomEdge(40 << 16, 1);
            GroupOf(k)[4](&l, &r);
            GroupOf(k)[0](&l, &r);
            r.x = l.x; // empty span
            GroupOf(k)[0](&l, &r);
            EXPECT_EQ((saved & ~_MM_ROUND_MASK) | mode, _mm_getcsr());
        }
    }
    // Restoring the saved word keeps the changed rounding mode from reaching later tests.
    _mm_setcsr(saved);
}

} // namespace
