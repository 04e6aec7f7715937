// The perspective span fillers against a model of their rules: the run split,
// one division per run toward zero, light per pixel pair in full runs, width
// members identical to the generic member, the rounding word after a row.
#include <xmmintrin.h>

#include "Raster/rendPerspRun.h"
#include "Platform/platFpu.h"
#include "rendPerspModel.h"
#include "rendRasterNoZTestUtil.h"

namespace {

namespace pm = rendPerspModel;

uint8_t rendFillPerspTest_Texel(int level, int c, int r) { return (uint8_t)((c * 5 + r * 37 + level * 101 + 1) & 255); }

enum { UNLIT, FLAT, GOURAUD };

const rendRasterNoZ_SpanFillFn* rendFillPerspTest_Group(int light)
{
    return light == UNLIT ? rendFillNoZ_aPerspUnlit : light == FLAT ? rendFillNoZ_aPerspFlat : rendFillNoZ_aPerspGouraud;
}

class rendFillNoZPerspTest : public rendNoZFixture {
protected:
    rendTestTexture texture;
    int flatRow = 37;

    // A texture level log2W x log2H wide as the face state's level.
    void UseLevel(int log2W, int log2H, int mip)
    {
        texture.Init(log2W, log2H, 1, rendFillPerspTest_Texel);
        rendNoZFaceState& fs = rendRasterNoZ_faceState;
        fs.mipLevel = mip;
        fs.pTexels = texture.levels[0].vb.pixels;
        fs.texPitch = 1 << log2W;
        fs.texShift = log2W;
        fs.uMask = (uint32_t)((1 << log2W) - 1) << 16;
        fs.vMask = (uint32_t)((1 << log2H) - 1) << log2W;
        fs.uBias = 0x8000;
        fs.vBias = 0x7fff;
    }
    void UseLight(int light)
    {
        rendNoZFaceState& fs = rendRasterNoZ_faceState;
        fs.pLightRow = faceMap.cmap.aLightLevels + (light == FLAT ? 256 * flatRow : 0);
    }
    // Gradients of a plane with depth and texture that keep 1/z positive.
    void UseGradients(float dz, float duz, float dvz)
    {
        rendNoZFaceState& fs = rendRasterNoZ_faceState;
        fs.dInvZdX = dz;
        fs.dUOverZdX = duz;
        fs.dVOverZdX = dvz;
        fs.dInvZdX16 = 16.0f * dz;
        fs.dUOverZdX16 = 16.0f * duz;
        fs.dVOverZdX16 = 16.0f * dvz;
    }
    static rendWalkEdge Edge(int32_t x, int32_t y, float invZ, float uOverZ, float vOverZ, int32_t light)
    {
        rendWalkEdge e{};
        e.x = x;
        e.y = y;
        e.invZ = invZ;
        e.uOverZ = uOverZ;
        e.vOverZ = vOverZ;
        e.light = light;
        return e;
    }
    // The model's pixels of the row.
    std::vector<uint8_t> Model(int light, const rendWalkEdge& l, const rendWalkEdge& r)
    {
        const rendNoZFaceState& fs = rendRasterNoZ_faceState;
        pm::Row row = pm::Filler(fs, l, r, light == GOURAUD);
        std::vector<uint8_t> out;
        for (int k = 0; k < row.count; k++) {
            uint8_t t = pm::Texel(fs, row.samples[k]);
            if (light == UNLIT)
                out.push_back(t);
            else if (light == FLAT)
                out.push_back(fs.pLightRow[t]);
            else
                out.push_back(fs.pLightRow[pm::Level(row.lights[k]) * 256 + t]);
        }
        return out;
    }
    std::vector<uint8_t> Drawn(int y, int x0, int n)
    {
        std::vector<uint8_t> out;
        for (int i = 0; i < n; i++)
            out.push_back((uint8_t)target.Pixel(x0 + i, y));
        return out;
    }
    // A random row with a strongly perspective plane.
    void RandomRow(int maxCount, rendWalkEdge* l, rendWalkEdge* r, int y)
    {
        int count = 1 + (int)Rand((uint32_t)maxCount);
        int x0 = (int)Rand((uint32_t)(target.vb.format.width - count));
        float z = 1.0f + (float)Rand(4000) / 100.0f;
        float invZ = 1.0f / z;
        float u = ((float)Rand(20000) - 10000.0f) / 10.0f, v = ((float)Rand(20000) - 10000.0f) / 10.0f;
        float dz = invZ * ((float)Rand(2001) - 1000.0f) / 1000.0f / (float)(count + 40);
        UseGradients(dz, invZ * ((float)Rand(2001) - 1000.0f) / 250.0f, invZ * ((float)Rand(2001) - 1000.0f) / 250.0f);
        *l = Edge((x0 << 16) - (int32_t)Rand(65536), y, invZ, u * invZ, v * invZ, (int32_t)Rand(80u << 16));
        *r = Edge(((x0 + count - 1) << 16) + 1 + (int32_t)Rand(65535), y, 0, 0, 0, (int32_t)Rand(80u << 16));
    }
};

TEST(rendPerspRunPlanTest, RowsSplitIntoRunsAlignedOnSixteen)
{
    struct Case {
        int x0, count, first, blocks, tail;
    } cases[] = {
        {32, 16, 0, 0, 16}, {5, 11, 11, 0, 0},  {3, 45, 13, 1, 16}, {0, 33, 0, 2, 1}, {5, 5, 5, 0, 0},
        {7, 1, 1, 0, 0},    {16, 16, 0, 0, 16}, {16, 17, 0, 1, 1},  {32, 1, 0, 0, 1}, {3, 40, 13, 1, 11},
        {15, 2, 1, 0, 1},   {0, 1, 0, 0, 1},    {1, 2047, 15, 126, 16},
    };
    for (const Case& c : cases) {
        rendPerspRunPlan p = rendPerspRun_Plan(c.x0, c.count);
        EXPECT_EQ(p.first, c.first) << c.count << "@" << c.x0;
        EXPECT_EQ(p.blocks, c.blocks) << c.count << "@" << c.x0;
        EXPECT_EQ(p.tail, c.tail) << c.count << "@" << c.x0;
        pm::Plan m = pm::MakePlan(c.x0, c.count);
        EXPECT_EQ(m.first * 1000000 + m.blocks * 1000 + m.tail, c.first * 1000000 + c.blocks * 1000 + c.tail);
    }
}

// The run-split cases drawn by every family with a plane whose u varies
// strongly in 1/z, so a division point moved by one pixel changes texels.
TEST_F(rendFillNoZPerspTest, RunSplitCasesFollowTheModel)
{
    UseTarget(128, 4, 8);
    UseLevel(8, 8, 0);
    const int cases[][2] = {{32, 16}, {5, 11}, {3, 45}, {0, 33}, {5, 5}, {7, 1}, {16, 16}, {16, 17}, {32, 1}, {3, 40}, {15, 2}};
    for (int light = UNLIT; light <= GOURAUD; light++) {
        UseLight(light);
        for (const auto& c : cases) {
            for (int32_t sub : {0, 0x4000, 0xffff}) {
                std::fill(target.store.begin(), target.store.end(), 0xcd);
                UseGradients(-0.0011f, 0.37f, -0.21f);
                rendWalkEdge l = Edge((c[0] << 16) - sub, 1, 0.09f, 3.1f, 1.7f, 20 << 16);
                rendWalkEdge r = Edge((c[0] + c[1]) << 16, 1, 0, 0, 0, 40 << 16);
                rendFillPerspTest_Group(light)[0](&l, &r);
                EXPECT_EQ(Drawn(1, c[0], c[1]), Model(light, l, r))
                    << "family " << light << " row " << c[1] << "@" << c[0] << " sub " << sub;
                EXPECT_EQ(target.Pixel(c[0] - 1, 1), 0xcdu);
                EXPECT_EQ(target.Pixel(c[0] + c[1], 1), 0xcdu);
            }
        }
    }
}

// A 33-pixel row from x 0: the last pixel is drawn with the second full run's
// start stepped on by 16 pixels, not with a fresh division.
TEST_F(rendFillNoZPerspTest, OnePixelLastRunContinuesTheRunBefore)
{
    UseTarget(64, 2, 8);
    UseLevel(8, 8, 0);
    UseLight(UNLIT);
    // u = 2 x (1/z) / (1/z) + ... : u/z grows while 1/z falls, so u curves.
    UseGradients(-0.002f, 0.5f, 0.0f);
    rendWalkEdge l = Edge(0, 0, 0.1f, 0.0f, 0.0f, 0);
    rendWalkEdge r = Edge(33 << 16, 0, 0, 0, 0, 0);
    rendFillNoZ_Span8PerspUnlit(&l, &r);
    pm::Row row = pm::Filler(rendRasterNoZ_faceState, l, r, false);
    ASSERT_EQ(row.count, 33);
    uint32_t stepped = row.samples[31].u + (row.samples[31].u - row.samples[30].u);
    EXPECT_EQ(row.samples[32].u, stepped);
    EXPECT_EQ(target.Pixel(32, 0), pm::Texel(rendRasterNoZ_faceState, row.samples[32]));
    EXPECT_EQ(Drawn(0, 0, 33), Model(UNLIT, l, r));
}

TEST_F(rendFillNoZPerspTest, WidthMembersWriteTheGenericMembersBytes)
{
    UseTarget(700, 6, 8);
    for (int light = UNLIT; light <= GOURAUD; light++) {
        UseLight(light);
        const rendRasterNoZ_SpanFillFn* group = rendFillPerspTest_Group(light);
        for (int w = 3; w <= 8; w++) {
            for (int trial = 0; trial < 40; trial++) {
                UseLevel(w, 2 + (int)Rand(7), (int)Rand(4));
                rendRasterNoZ_faceState.uBias = Rand(2) ? 0x8000 : 0x7fff;
                rendRasterNoZ_faceState.vBias = Rand(2) ? 0x8000 : 0x7fff;
                rendWalkEdge l, r;
                RandomRow(trial < 20 ? 40 : 600, &l, &r, 2);
                std::fill(target.store.begin(), target.store.end(), 0);
                group[0](&l, &r);
                std::vector<uint8_t> generic(target.store);
                std::fill(target.store.begin(), target.store.end(), 0);
                group[w - 2](&l, &r);
                ASSERT_EQ(target.store, generic) << "family " << light << " width " << (1 << w);
                int32_t x0 = rendRasterNoZ_FirstPixel(l.x), n = rendRasterNoZ_FirstPixel(r.x) - x0;
                ASSERT_EQ(Drawn(2, x0, n), Model(light, l, r)) << "family " << light << " width " << (1 << w);
            }
        }
    }
}

// Widths no member is made for (4 and 512 texels) take the generic member,
// whose v shift comes from the level (14 and 7).
TEST_F(rendFillNoZPerspTest, GenericMemberFollowsTheModelForOtherWidths)
{
    UseTarget(400, 4, 8);
    for (int light = UNLIT; light <= GOURAUD; light++) {
        UseLight(light);
        for (int w : {2, 9}) {
            for (int trial = 0; trial < 30; trial++) {
                UseLevel(w, 1 + (int)Rand(5), (int)Rand(4));
                rendWalkEdge l, r;
                RandomRow(300, &l, &r, 1);
                rendFillPerspTest_Group(light)[0](&l, &r);
                int32_t x0 = rendRasterNoZ_FirstPixel(l.x), n = rendRasterNoZ_FirstPixel(r.x) - x0;
                ASSERT_EQ(Drawn(1, x0, n), Model(light, l, r)) << "family " << light << " width " << (1 << w);
            }
        }
    }
}

// Gouraud: falls of less than 1310/65536 level per pixel are not stepped; in
// full runs pixels 2j and 2j + 1 share their light.
TEST_F(rendFillNoZPerspTest, GouraudLightDeadZoneAndPairs)
{
    UseTarget(64, 2, 8);
    UseLevel(3, 3, 0);
    UseLight(GOURAUD);
    UseGradients(0.0f, 0.0f, 0.0f);
    const rendNoZFaceState& fs = rendRasterNoZ_faceState;
    auto levelsOf = [&](int32_t fall) {
        // 16 pixels from x 16: recip16[16] = 4096, so the step is fall / 16.
        rendWalkEdge l = Edge(16 << 16, 0, 0.5f, 0.0f, 0.0f, (10 << 16) + 100);
        rendWalkEdge r = Edge(32 << 16, 0, 0, 0, 0, (10 << 16) + 100 + fall * 16);
        rendFillNoZ_Span8PerspGouraud(&l, &r);
        EXPECT_EQ(Drawn(0, 16, 16), Model(GOURAUD, l, r));
        std::vector<int> levels;
        for (int x = 16; x < 32; x++) {
            uint8_t t = fs.pTexels[0]; // u = v = 0 everywhere on this row
            int found = -1;
            for (int g = 0; g < 64; g++)
                if (fs.pLightRow[g * 256 + t] == target.Pixel(x, 0) && found < 0)
                    found = g;
            levels.push_back(found);
        }
        return levels;
    };
    std::vector<int> held = levelsOf(-1309);
    EXPECT_EQ(held, std::vector<int>(16, 10));
    std::vector<int> stepped = levelsOf(-1310);
    EXPECT_EQ(stepped[0], 10);
    EXPECT_EQ(stepped[15], 9);

    // Pairs in a full run (x 16..31 of a 33-pixel row from 16 is one block).
    rendWalkEdge l = Edge(16 << 16, 1, 0.5f, 0.0f, 0.0f, 5 << 16);
    rendWalkEdge r = Edge(49 << 16, 1, 0, 0, 0, (5 << 16) + 33 * 40000);
    pm::Row row = pm::Filler(fs, l, r, true);
    for (int j = 0; j < 8; j++)
        EXPECT_EQ(row.lights[2 * j], row.lights[2 * j + 1]);
    rendFillNoZ_Span8PerspGouraudW8(&l, &r);
    EXPECT_EQ(Drawn(1, 16, 33), Model(GOURAUD, l, r));
    // A light of 64 or more wraps onto row 0 and up.
    rendWalkEdge hl = Edge(3 << 16, 0, 0.5f, 0.0f, 0.0f, 64 << 16);
    rendWalkEdge hr = Edge(4 << 16, 0, 0, 0, 0, 64 << 16);
    rendFillNoZ_Span8PerspGouraud(&hl, &hr);
    EXPECT_EQ(target.Pixel(3, 0), fs.pLightRow[fs.pTexels[0]]);
}

// A non-empty row leaves the default word loaded whatever was loaded before;
// an empty row touches nothing.
TEST_F(rendFillNoZPerspTest, RoundingWordAfterARow)
{
    UseTarget(64, 2, 8);
    UseLevel(4, 4, 0);
    auto rounding = [] { return (_mm_getcsr() >> 13) & 3u; };
    const unsigned def = platFpu_RoundingOf(stdFpuDefault);
    for (int light = UNLIT; light <= GOURAUD; light++) {
        UseLight(light);
        for (int m = 0; m < 7; m++) {
            UseGradients(0.001f, 0.2f, 0.1f);
            rendWalkEdge l = Edge(3 << 16, 0, 0.5f, 1.0f, 1.0f, 0);
            rendWalkEdge r = Edge(40 << 16, 0, 0, 0, 0, 0);
            platFpu_SetControlWord(stdFpuRoundUp);
            rendFillPerspTest_Group(light)[m](&l, &r);
            EXPECT_EQ(rounding(), def);
            rendWalkEdge e = Edge(10 << 16, 0, 0.5f, 1.0f, 1.0f, 0);
            rendWalkEdge e2 = Edge((9 << 16) + 5, 0, 0, 0, 0, 0);
            platFpu_SetControlWord(stdFpuRoundUp);
            rendFillPerspTest_Group(light)[m](&e, &e2);
            EXPECT_EQ(rounding(), platFpu_RoundingOf(stdFpuRoundUp));
            platFpu_SetControlWord(stdFpuChop);
            rendFillPerspTest_Group(light)[m](&e, &e);
            EXPECT_EQ(rounding(), platFpu_RoundingOf(stdFpuChop));
            platFpu_SetControlWord(stdFpuDefault);
        }
    }
}

// The words a row switches between are worked out once, and again whenever
// stdCore holds other words: after the default word changes, a row leaves the
// new one loaded.
TEST_F(rendFillNoZPerspTest, RowsFollowANewDefaultWord)
{
    UseTarget(64, 2, 8);
    UseLevel(4, 4, 0);
    UseGradients(0.001f, 0.2f, 0.1f);
    rendWalkEdge l = Edge(3 << 16, 0, 0.5f, 1.0f, 1.0f, 0);
    rendWalkEdge r = Edge(40 << 16, 0, 0, 0, 0, 0);
    const uint16_t saved = stdFpuDefault;
    for (int light = UNLIT; light <= GOURAUD; light++) {
        UseLight(light);
        rendFillPerspTest_Group(light)[0](&l, &r);
        for (uint16_t word : {stdFpuRoundUp, stdFpuRoundDown, saved}) {
            stdFpuDefault = word;
            rendFillPerspTest_Group(light)[0](&l, &r);
            EXPECT_EQ((_mm_getcsr() >> 13) & 3u, platFpu_RoundingOf(word)) << light;
        }
    }
    stdFpuDefault = saved;
    platFpu_SetControlWord(stdFpuDefault);
}

// The canvas pitch exceeds its width: the bytes past each row stay untouched,
// and a row reaching past the buffer is cut at its edge.
TEST_F(rendFillNoZPerspTest, RowsStayInsideTheColourBuffer)
{
    UseTarget(40, 3, 8);
    UseLevel(5, 5, 0);
    UseLight(FLAT);
    std::fill(target.store.begin(), target.store.end(), 0xee);
    UseGradients(0.0005f, 0.3f, 0.2f);
    rendWalkEdge l = Edge(-(7 << 16), 1, 0.5f, 1.0f, 1.0f, 0);
    rendWalkEdge r = Edge(90 << 16, 1, 0, 0, 0, 0);
    rendFillNoZ_Span8PerspFlatW32(&l, &r);
    for (int x = 0; x < 40; x++)
        EXPECT_NE(target.Pixel(x, 1), 0xeeu) << x;
    for (int i = 0; i < 24; i++)
        EXPECT_EQ(target.vb.pixels[target.vb.format.pitch + 40 + i], 0xee) << i;
    for (int x = 0; x < 40; x++) {
        EXPECT_EQ(target.Pixel(x, 0), 0xeeu);
        EXPECT_EQ(target.Pixel(x, 2), 0xeeu);
    }
}

} // namespace
