// The span-buffer path's span fillers and depth writers against models of
// their rules: affine stepping with the biases, the perspective run plan with
// one division per run, lighting by group, width members equal to the generic
// member, the rounding word after every call, and depth cells with canaries.
#include <xmmintrin.h>

#include "Platform/platFpu.h"
#include "rendFillSpanBufTestUtil.h"

namespace {

using namespace rendSpanBufTest;

struct Group {
    const char* name;
    const rendRasterSpanBuf_SpanFillFn* members;
    int bpp;
    int lighting;
    const rendFillSpanBuf_SpanListFn* lists = nullptr; // a face's span list, member by member
};

const Group kAffineGroups[] = {
    {"Span8AffineUnlit", rendFillSpanBuf_aSpan8AffineUnlit, 8, UNLIT},
    {"Span8AffineFlat", rendFillSpanBuf_aSpan8AffineFlat, 8, FLAT},
    {"Span8AffineGouraud", rendFillSpanBuf_aSpan8AffineGouraud, 8, GOURAUD},
    {"Span16AffineUnlit", rendFillSpanBuf_aSpan16AffineUnlit, 16, UNLIT},
    {"Span16AffineFlat", rendFillSpanBuf_aSpan16AffineFlat, 16, FLAT},
    {"Span16AffineGouraud", rendFillSpanBuf_aSpan16AffineGouraud, 16, GOURAUD},
};

const Group kPerspGroups[] = {
    {"Span8PerspUnlit", rendFillSpanBuf_aSpan8PerspUnlit, 8, UNLIT, rendFillSpanBuf_Span8PerspUnlitList},
    {"Span8PerspFlat", rendFillSpanBuf_aSpan8PerspFlat, 8, FLAT, rendFillSpanBuf_Span8PerspFlatList},
    {"Span8PerspGouraud", rendFillSpanBuf_aSpan8PerspGouraud, 8, GOURAUD, rendFillSpanBuf_Span8PerspGouraudList},
    {"Span16PerspUnlit", rendFillSpanBuf_aSpan16PerspUnlit, 16, UNLIT, rendFillSpanBuf_Span16PerspUnlitList},
    {"Span16PerspFlat", rendFillSpanBuf_aSpan16PerspFlat, 16, FLAT, rendFillSpanBuf_Span16PerspFlatList},
    {"Span16PerspGouraud", rendFillSpanBuf_aSpan16PerspGouraud, 16, GOURAUD,
     rendFillSpanBuf_Span16PerspGouraudList},
};

// Members 1..6 are built for widths 8..256 (log2 3..8); member 0 takes any.
const int kMemberLog2[7] = {0, 3, 4, 5, 6, 7, 8};

class rendFillSpanBufTest : public Fixture {
protected:
    // A perspective span and gradients that keep 1/z positive along it.
    rendSpan RandomPerspSpan(int width, int height)
    {
        const int32_t count = RandI(1, std::min(100, width));
        const int32_t x = RandI(0, width - count);
        const float invZ = RandF(0.01f, 0.05f);
        const float dz = RandF(-0.3f, 0.3f) * invZ / (float)count;
        UseGradients(dz, RandF(-0.2f, 0.2f) * invZ * 16.0f, RandF(-0.2f, 0.2f) * invZ * 16.0f);
        return PerspSpan(x, count, RandI(0, height - 1), invZ, invZ * RandF(-300.0f, 300.0f),
                         invZ * RandF(-300.0f, 300.0f), RandI(-4 << 16, 70 << 16), RandI(-40000, 40000));
    }
};

// ---------------------------------------------------------------------------
// Affine members.

TEST_F(rendFillSpanBufTest, AffineMembersMatchTheModelAtEveryWidth)
{
    for (const Group& g : kAffineGroups) {
        for (int m = 0; m < 7; m++) {
            // The generic member is tried on a width no member is built for,
            // and on the widths of the members.
            const int lw = m == 0 ? 2 + (int)Rand(8) : kMemberLog2[m];
            for (int trial = 0; trial < 40; trial++) {
                UseCanvas(96, 6, g.bpp);
                UseLevel(lw, 1 + (int)Rand(7), 0, g.lighting, g.bpp);
                Canaries(0xab);
                const int32_t count = 1 + (int32_t)Rand(96);
                const int32_t x = (int32_t)Rand(97 - count);
                // Positions and steps anywhere, negative and past the texture included.
                rendSpan sp = AffineSpan(x, count, (int32_t)Rand(6), (int32_t)rng(), (int32_t)rng() >> 10,
                                         (int32_t)rng(), (int32_t)rng() >> 10, (int32_t)rng(), (int32_t)rng() >> 12);
                if (trial % 3 == 0)
                    sp.uStep = sp.vStep = 0;
                g.members[m](&sp);
                ExpectPixels(sp, AffineFiller(rendRasterSpanBuf_faceState, sp), g.bpp, g.lighting, 0xab, g.name);
            }
        }
    }
}

TEST_F(rendFillSpanBufTest, AffineBiasDecidesTheColumn)
{
    // u 2.5 texels: the bias 0x8000 reaches column 3, 0x7fff stays in column 2;
    // u -0.5 without bias is the last column.
    struct Case {
        int32_t u;
        int32_t bias;
        int column;
    } cases[] = {{0x28000, 0x8000, 3}, {0x28000, 0x7fff, 2}, {-0x8000, 0, 15}};
    for (const Group& g : kAffineGroups) {
        for (const Case& c : cases) {
            UseCanvas(32, 2, g.bpp);
            UseLevel(4, 2, 0, g.lighting, g.bpp);
            rendRasterSpanBuf_faceState.uBias = c.bias;
            rendRasterSpanBuf_faceState.vBias = 0;
            const rendSpan sp = AffineSpan(5, 1, 1, c.u, 0, 0, 0, 20 << 16, 0);
            g.members[0](&sp);
            EXPECT_EQ(Colour(g.bpp, g.lighting, flatRow, TexelOf(0, c.column, 0), 20 << 16), target.Pixel(5, 1))
                << g.name << " u " << c.u;
        }
    }
}

TEST_F(rendFillSpanBufTest, AffineGouraudLevelsWrapWithoutClamp)
{
    // From 62.9 by 0.25 per pixel: 62, 63, 63, 63, then 64.15 shows row 0.
    for (const Group& g : kAffineGroups) {
        if (g.lighting != GOURAUD)
            continue;
        UseCanvas(16, 1, g.bpp);
        UseLevel(3, 3, 0, GOURAUD, g.bpp);
        const int32_t l0 = (int32_t)(62.9 * 65536.0);
        const rendSpan sp = AffineSpan(0, 6, 0, 0, 0, 0, 0, l0, 0x4000);
        g.members[0](&sp);
        const int rows[6] = {62, 63, 63, 63, 63, 0};
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(Colour(g.bpp, FLAT, rows[i], TexelOf(0, 0, 0), 0), target.Pixel(i, 0)) << g.name << " " << i;
    }
}

// ---------------------------------------------------------------------------
// Perspective members.

TEST_F(rendFillSpanBufTest, RunPlansOfTheStatedSpans)
{
    struct Case {
        int32_t x, count;
        int lead, full, tail;
    } cases[] = {{19, 40, 13, 1, 11}, {35, 5, 5, 0, 0}, {0, 16, 0, 0, 16},
                 {0, 17, 0, 1, 1},    {20, 13, 12, 0, 1}, {10, 40, 6, 2, 2}};
    for (const Case& c : cases) {
        const pm::Plan p = pm::MakePlan(c.x, c.count);
        EXPECT_EQ(c.lead, p.first) << c.x << "," << c.count;
        EXPECT_EQ(c.full, p.blocks) << c.x << "," << c.count;
        EXPECT_EQ(c.tail, p.tail) << c.x << "," << c.count;
        // A steep plane makes every run boundary show in the texels.
        for (const Group& g : kPerspGroups) {
            UseCanvas(64, 2, g.bpp);
            UseLevel(6, 6, 0, g.lighting, g.bpp);
            UseGradients(-0.0004f, 0.05f, -0.031f);
            Canaries(0xcd);
            const rendSpan sp = PerspSpan(c.x, c.count, 1, 0.03f, 0.03f * 17.3f, 0.03f * -4.1f, 20 << 16, 30000);
            g.members[4](&sp);
            ExpectPixels(sp, PerspFiller(rendRasterSpanBuf_faceState, sp, g.bpp, g.lighting == GOURAUD), g.bpp,
                         g.lighting, 0xcd, g.name);
        }
    }
}

TEST_F(rendFillSpanBufTest, PerspectiveMembersMatchTheModel)
{
    for (const Group& g : kPerspGroups) {
        for (int trial = 0; trial < 150; trial++) {
            const int m = (int)Rand(7);
            const int lw = m == 0 ? 2 + (int)Rand(8) : kMemberLog2[m];
            UseCanvas(160, 4, g.bpp);
            UseLevel(lw, 2 + (int)Rand(7), (int)Rand(4), g.lighting, g.bpp);
            Canaries(0xcd);
            const rendSpan sp = RandomPerspSpan(160, 4);
            // Every other span drawn as a face's list of one.
            if (trial & 1)
                g.lists[m](&sp);
            else
                g.members[m](&sp);
            ExpectPixels(sp, PerspFiller(rendRasterSpanBuf_faceState, sp, g.bpp, g.lighting == GOURAUD), g.bpp,
                         g.lighting, 0xcd, g.name);
        }
    }
}

// A 16-bit span's first run takes its u step under the chop word and its v
// step under the default word. Spans are searched whose first-run v step
// floors differently under the two words and whose pixels show it (a texel
// row changes); each member and the face's list must draw the default's.
TEST_F(rendFillSpanBufTest, SixteenBitFirstRunStepsVUnderTheDefaultWord)
{
    const int first = 15, log2H = 6;
    UseCanvas(160, 1, 16);
    int found = 0;
    for (int trial = 0; trial < 2000000 && found < 3; trial++) {
        const float invZ = RandF(0.01f, 0.05f);
        const float dz = RandF(-0.2f, 0.2f) * invZ / (float)first;
        const float dvz = RandF(-8.0f, 8.0f) * invZ; // steep: steps of several texels, so a float ulp is large
        const float vz = invZ * RandF(-3000.0f, 3000.0f);
        // The first run's v as the 16-bit member computes it, under the chop word.
        const float v = pm::Mul(pm::Div(1.0f, invZ), vz);
        const float endW = pm::Add(pm::Mul(pm::FromInt(first), dz), invZ);
        const float endV = pm::Add(pm::Mul(pm::FromInt(first), dvz), vz);
        const float vEnd = pm::Mul(pm::Div(1.0f, endW), endV);
        const float r = rendRasterTables_aRecip[first];
        const int32_t dvDefault = pm::Floor((vEnd - v) * r * 65536.0f);
        const int32_t dvChop = pm::Floor(pm::Mul(pm::Mul(pm::Sub(vEnd, v), r), 65536.0f));
        if (dvDefault == dvChop)
            continue;
        UseLevel(6, log2H, 0, UNLIT, 16);
        const uint32_t start = (uint32_t)pm::Floor(v * 65536.0f) + (uint32_t)rendRasterSpanBuf_faceState.vBias;
        bool shows = false;
        for (uint32_t i = 0; i < (uint32_t)first && !shows; i++)
            shows = ((start + i * (uint32_t)dvDefault) >> 16 & ((1u << log2H) - 1)) !=
                    ((start + i * (uint32_t)dvChop) >> 16 & ((1u << log2H) - 1));
        if (!shows)
            continue;
        found++;
        for (const Group& g : kPerspGroups) {
            if (g.bpp != 16)
                continue;
            for (int drawer = 0; drawer < 2; drawer++) {
                UseLevel(6, log2H, 0, g.lighting, 16);
                UseGradients(dz, 0.3f * invZ, dvz);
                rendSpan sp = PerspSpan(1, first, 0, invZ, invZ * 7.5f, vz, 20 << 16, 3000);
                sp.next = nullptr;
                Canaries(0xcd);
                if (drawer == 0)
                    g.members[4](&sp);
                else
                    g.lists[4](&sp);
                ExpectPixels(sp, PerspFiller(rendRasterSpanBuf_faceState, sp, 16, g.lighting == GOURAUD), 16,
                             g.lighting, 0xcd, drawer == 0 ? g.name : "list");
            }
        }
    }
    ASSERT_EQ(3, found) << "no span shows the rounding of the first v step";
}

// A texel shows only the integer part of a position; spans are kept whose
// model puts some pixel within a few 1/65536 of a texel edge, so that a step
// or start one unit off (a rounding, a conversion) changes a pixel.
TEST_F(rendFillSpanBufTest, PerspectiveMembersMatchTheModelNearTexelEdges)
{
    auto nearEdge = [](uint32_t c) { return ((c + 3u) & 0xffffu) < 7u; };
    for (const Group& g : kPerspGroups) {
        int kept = 0;
        UseCanvas(160, 2, g.bpp);
        UseLevel(8, 8, 0, g.lighting, g.bpp);
        for (int trial = 0; trial < 20000 && kept < 60; trial++) {
            rendRasterSpanBuf_faceState.mipLevel = (int)Rand(2);
            const rendSpan sp = RandomPerspSpan(160, 2);
            const std::vector<Sample> model =
                PerspFiller(rendRasterSpanBuf_faceState, sp, g.bpp, g.lighting == GOURAUD);
            bool sensitive = false;
            for (const Sample& s : model)
                sensitive = sensitive || nearEdge(s.u) || nearEdge(s.v);
            if (!sensitive)
                continue;
            kept++;
            Canaries(0xcd);
            g.members[6](&sp);
            ExpectPixels(sp, model, g.bpp, g.lighting, 0xcd, g.name);
        }
        EXPECT_EQ(60, kept) << g.name;
    }
}

TEST_F(rendFillSpanBufTest, GenericMemberDrawsWhatTheWidthMemberDraws)
{
    std::vector<uint32_t> first;
    for (const Group* groups : {kAffineGroups, kPerspGroups}) {
        for (int gi = 0; gi < 6; gi++) {
            const Group& g = groups[gi];
            for (int m = 1; m < 7; m++) {
                UseCanvas(160, 2, g.bpp);
                UseLevel(kMemberLog2[m], 5, 1, g.lighting, g.bpp);
                const rendSpan sp = groups == kPerspGroups
                                        ? RandomPerspSpan(160, 2)
                                        : AffineSpan(3, 150, 1, (int32_t)rng(), 0x9876, (int32_t)rng(), -0x5432,
                                                     10 << 16, 5000);
                g.members[m](&sp);
                first.assign(160, 0);
                for (int x = 0; x < 160; x++)
                    first[x] = target.Pixel(x, sp.y);
                Canaries(0);
                g.members[0](&sp);
                for (int x = 0; x < 160; x++)
                    ASSERT_EQ(first[x], target.Pixel(x, sp.y)) << g.name << " W" << (1 << kMemberLog2[m]) << " x " << x;
            }
        }
    }
}

TEST_F(rendFillSpanBufTest, UnlitAndFlatAt16BitsAreOneComputation)
{
    for (int pair = 0; pair < 2; pair++) {
        const Group& unlit = pair ? kPerspGroups[3] : kAffineGroups[3];
        const Group& flat = pair ? kPerspGroups[4] : kAffineGroups[4];
        UseCanvas(160, 1, 16);
        UseLevel(5, 5, 0, FLAT, 16);
        const rendSpan sp = pair ? RandomPerspSpan(160, 1) : AffineSpan(0, 160, 0, 0x12345, 0x8765, 0x54321, 0x1234);
        for (int m = 0; m < 7; m++) {
            unlit.members[m == 0 ? 0 : 3](&sp);
            std::vector<uint32_t> a(160);
            for (int x = 0; x < 160; x++)
                a[x] = target.Pixel(x, 0);
            Canaries(0);
            flat.members[m == 0 ? 0 : 3](&sp);
            for (int x = 0; x < 160; x++)
                ASSERT_EQ(a[x], target.Pixel(x, 0)) << unlit.name << " x " << x;
        }
    }
}

TEST_F(rendFillSpanBufTest, PerspectiveGouraudLightsPairsOnlyIn8BitFullRuns)
{
    // A span over one full run (16..31) and a tail: at 8 bits pixels 2k and
    // 2k + 1 of the full run share a level, at 16 bits every pixel has its own.
    for (int bpp : {8, 16}) {
        const Group& g = bpp == 8 ? kPerspGroups[2] : kPerspGroups[5];
        UseCanvas(64, 1, bpp);
        UseLevel(3, 3, 0, GOURAUD, bpp);
        UseGradients(0.0f, 0.0f, 0.0f);
        // One texel everywhere; light climbs by one level per pixel from 10.
        const rendSpan sp = PerspSpan(16, 20, 0, 0.5f, 0.0f, 0.0f, 10 << 16, 1 << 16);
        g.members[0](&sp);
        const uint8_t t = TexelOf(0, 0, 0);
        for (int k = 0; k < 20; k++) {
            const int level = (bpp == 8 && k < 16) ? 10 + (k & ~1) : 10 + k;
            EXPECT_EQ(Colour(bpp, FLAT, level, t, 0), target.Pixel(16 + k, 0)) << bpp << " pixel " << k;
        }
    }
}

TEST_F(rendFillSpanBufTest, PerspectiveMembersLeaveTheDefaultRounding)
{
    const unsigned saved = _mm_getcsr();
    for (const Group& g : kPerspGroups) {
        for (unsigned mode : {(unsigned)_MM_ROUND_NEAREST}) {
            _mm_setcsr((saved & ~_MM_ROUND_MASK) | mode);
            UseCanvas(160, 2, g.bpp);
            UseLevel(5, 5, 2, g.lighting, g.bpp);
            const rendSpan sp = RandomPerspSpan(160, 2);
            g.members[0](&sp);
            EXPECT_EQ((_mm_getcsr() >> 13) & 3u, platFpu_RoundingOf(stdFpuDefault)) << g.name;
        }
    }
    _mm_setcsr(saved);
}

// After stdCore's default word changes, a span leaves the new word loaded.
TEST_F(rendFillSpanBufTest, PerspectiveMembersFollowANewDefaultWord)
{
    const uint16_t saved = stdFpuDefault;
    for (const Group& g : kPerspGroups) {
        UseCanvas(160, 2, g.bpp);
        UseLevel(5, 5, 2, g.lighting, g.bpp);
        const rendSpan sp = RandomPerspSpan(160, 2);
        g.members[0](&sp);
        for (uint16_t word : {stdFpuRoundUp, stdFpuRoundDown, saved}) {
            stdFpuDefault = word;
            g.members[0](&sp);
            EXPECT_EQ((_mm_getcsr() >> 13) & 3u, platFpu_RoundingOf(word)) << g.name;
        }
    }
    stdFpuDefault = saved;
    platFpu_SetControlWord(stdFpuDefault);
}

// ---------------------------------------------------------------------------
// Choice of member and depth writers.

TEST_F(rendFillSpanBufTest, MemberByRowLength)
{
    const struct {
        int rowLength;
        int member;
    } cases[] = {{8, 1}, {16, 2}, {32, 3}, {64, 4}, {128, 5}, {256, 6}, {4, 0}, {1, 0}, {512, 0}, {24, 0}, {0, 0}};
    for (const Group* groups : {kAffineGroups, kPerspGroups})
        for (int gi = 0; gi < 6; gi++)
            for (const auto& c : cases)
                EXPECT_EQ(groups[gi].members[c.member], rendFillSpanBuf_ChooseMember(groups[gi].members, c.rowLength))
                    << groups[gi].name << " " << c.rowLength;
}

TEST_F(rendFillSpanBufTest, DepthWritersStoreExactCellsInsideTheSpan)
{
    struct Case {
        int32_t x, count;
        float invZ;
        int32_t step;
    } cases[] = {
        {4, 1, 0.5f, 100},        // aligned single cell
        {5, 1, 0.5f, 100},        // lead cell only
        {5, 2, 0.25f, -3000},     // lead and tail
        {4, 2, 0.25f, 3000},      // one pair
        {5, 5, 0.1f, 12345},      // lead and two pairs
        {4, 5, 0.1f, -12345},     // two pairs and a tail
        {0, 80, 0.75f, 0},        // every cell equal
        {6, 3, 0.3f, -777},       // first and last pair overlap
        {9, 7, 0.3f, 4321},       // first and last four overlap
        {7, 33, 0.9999f, 70000},  // values past 16 bits after the shift wrap
        {3, 20, 0.001f, -70000},  // the 32-bit value goes negative
    };
    for (const Case& c : cases) {
        for (int zShift : {6, 5, 0, 10}) {
            // Writers: the shift-6 one, the general one, a face's list of this one span.
            for (int writer = 0; writer < 3; writer++) {
                if (writer == 0 && zShift != 6)
                    continue;
                UseCanvas(96, 3, 8, zShift);
                Canaries(0x11, 0xbeef);
                rendRasterSpanBuf_faceState.depthStep = c.step;
                rendSpan sp = PerspSpan(c.x, c.count, 1, c.invZ, 0, 0);
                sp.next = nullptr;
                if (writer == 2)
                    rendFillSpanBuf_WriteListZ(&sp);
                else
                    (writer == 0 ? rendFillSpanBuf_WriteSpanZ6 : rendFillSpanBuf_WriteSpanZ)(&sp);
                for (int y = 0; y < 3; y++)
                    for (int x = 0; x < 96; x++) {
                        const bool in = y == 1 && x >= c.x && x < c.x + c.count;
                        const uint32_t want = in ? DepthCell(c.invZ, c.step, x - c.x, zShift) : 0xbeef;
                        ASSERT_EQ(want, zbuf.Pixel(x, y)) << "x " << c.x << " count " << c.count << " shift " << zShift
                                                          << " writer " << writer << " at " << x << "," << y;
                        ASSERT_EQ(0x11u, target.Pixel(x, y));
                    }
            }
        }
    }
}

TEST_F(rendFillSpanBufTest, DepthWriterWithShift6WritesWhatTheFixedWriterWrites)
{
    UseCanvas(128, 2, 16, 6);
    for (int trial = 0; trial < 50; trial++) {
        const int32_t count = RandI(1, 120);
        rendSpan sp = PerspSpan(RandI(0, 128 - count), count, 0, RandF(0.001f, 1.0f), 0, 0);
        rendRasterSpanBuf_faceState.depthStep = RandI(-200000, 200000);
        Canaries(0, 0x5555);
        rendFillSpanBuf_WriteSpanZ6(&sp);
        std::vector<uint32_t> a(128);
        for (int x = 0; x < 128; x++)
            a[x] = zbuf.Pixel(x, 0);
        Canaries(0, 0x5555);
        rendFillSpanBuf_WriteSpanZ(&sp);
        for (int x = 0; x < 128; x++)
            ASSERT_EQ(a[x], zbuf.Pixel(x, 0)) << x;
    }
}

} // namespace
