// The z-buffer affine heads against the slow model: all twelve heads at 8 and
// 16 bits per pixel over random faces, z-buffers and destinations, the order
// of depth test, key test and writes, the filler choice, fillers against the
// heads' own rows, mip levels and the guarded cases.
#include <algorithm>
#include <functional>

#include "rendRasterZBufTestUtil.h"

namespace {

enum Light { UNLIT, FLAT, GOURAUD };
enum Kind { OPAQUE = 0, BLEND = 1, KEYED = 2, KEYED_BLEND = 3 };

// The expected colour of one pixel the model draws. Unlit forms use light row 63, flat forms the
// row f and gouraud forms the row g. At 8 bits the opaque form returns the lit texel, the plain
// blend lights the texel and then passes it through rendTest_T with the destination, and the keyed
// blend passes the raw texel through rendTest_T before lighting it. At 16 bits every form ends in
// rendTest_L16 at the row.
uint32_t AffinePixel(int bpp, Light light, Kind kind, uint8_t t, int f, int g, uint32_t dest)
{
    // KEYED_BLEND sets both bits, so it takes both the blend path and the key path.
    bool blend = kind & BLEND, keyed = kind & KEYED;
    int row = light == UNLIT ? 63 : light == FLAT ? f : g;
    if (bpp == 8) {
        // Unlit 8-bit pixels bypass the light table, so the texel index itself is the colour.
        auto lit = [&](uint8_t i) { return light == UNLIT ? i : rendTest_L8(row, i); };
        if (!blend)
            return lit(t);
        if (!keyed)
            return rendTest_T(lit(t), (uint8_t)dest);
        // The keyed blend reverses the plain blend's order: rendTest_T comes first and the light
        // table after.
        return lit(rendTest_T(t, (uint8_t)dest));
    }
    if (!blend)
        return rendTest_L16(row, t);
    // Only the flat, unkeyed blend lights the texel and passes it through rendTest_I before
    // blending. Every other blend form blends the raw texel, and the light row is applied once,
    // after rendTest_T.
    uint8_t src = (light == FLAT && !keyed) ? rendTest_I(rendTest_L16(row, t)) : t;
    return rendTest_L16(row, rendTest_T(src, rendTest_I((uint16_t)dest)));
}

// One call shape for all twelve heads; the float is the flat light level, and only the flat heads
// read it.
typedef void (*HeadFn)(rendDrawFace*, rendCel*, float);

// Adapts the unlit and gouraud heads, which take no level, by dropping the float.
template <void (*fn)(rendDrawFace*, rendCel*)>
void NoLight(rendDrawFace* f, rendCel* c, float) { fn(f, c); }

// Indexed as kHeads[Light][Kind], so each row must list its heads in Kind order 0 to 3.
const HeadFn kHeads[3][4] = {
    {NoLight<rendRasterZBuf_DrawAffineUnlit>, NoLight<rendRasterZBuf_DrawAffineUnlitBlend>,
     NoLight<rendRasterZBuf_DrawAffineUnlitKeyed>, NoLight<rendRasterZBuf_DrawAffineUnlitKeyedBlend>},
    {rendRasterZBuf_DrawAffineFlat, rendRasterZBuf_DrawAffineFlatBlend, rendRasterZBuf_DrawAffineFlatKeyed,
     rendRasterZBuf_DrawAffineFlatKeyedBlend},
    {NoLight<rendRasterZBuf_DrawAffineGouraud>, NoLight<rendRasterZBuf_DrawAffineGouraudBlend>,
     NoLight<rendRasterZBuf_DrawAffineGouraudKeyed>, NoLight<rendRasterZBuf_DrawAffineGouraudKeyedBlend>},
};

// Texel (c, r) of a level; every fifth is 0, the colour-key hole.
uint8_t Texel(int level, int c, int r)
{
    // v lies in 0..250, so v + 1 lies in 1..251. The only 0 texels are therefore those with (c +
    // 2r) % 5 == 0; for example (0,0) and (1,2) are holes, while (1,0) gives 8. The level adds 50
    // so that mip levels differ.
    int v = (c * 7 + r * 13 + level * 50) % 251;
    return (uint8_t)((c + 2 * r) % 5 == 0 ? 0 : v + 1);
}

class ZBufAffine : public rendZBufFixture {
protected:
    rendTestTexture tex;

    void SetUp() override
    {
        rendZBufFixture::SetUp();
        // By the argument order that UseTexture uses in the perspective tests: a texture 2^5 wide,
        // 2^4 high, with three mip levels.
        tex.Init(5, 4, 3, Texel);
    }

    ZTestFace RandomFace(int corners, float d0, float d1)
    {
        // Depths fall in [d0, d1), texture positions in ±80, and light levels in [-3, 66), which
        // reaches past both ends of the 0..63 table.
        std::uniform_real_distribution<float> ud(d0, d1), ua(0.0f, 6.2831853f), ut(-80.0f, 80.0f);
        float w = (float)target.vb.format.width, h = (float)target.vb.format.height;
        float cx = std::uniform_real_distribution<float>(w * 0.2f, w * 0.8f)(rng);
        float cy = std::uniform_real_distribution<float>(h * 0.2f, h * 0.8f)(rng);
        float rx = std::uniform_real_distribution<float>(3.0f, w * 0.6f)(rng);
        float ry = std::uniform_real_distribution<float>(3.0f, h * 0.6f)(rng);
        std::vector<float> angles;
        for (int i = 0; i < corners; i++)
            angles.push_back(ua(rng));
        // Sorting the angles puts the corners in one rotational order around the centre.
        std::sort(angles.begin(), angles.end());
        ZTestFace f;
        for (float a : angles) {
            // The clamp keeps every corner inside the buffer, just short of the right and bottom
            // edges.
            f.verts.push_back({std::clamp(cx + rx * std::cos(a), 0.0f, w - 0.01f),
                               std::clamp(cy + ry * std::sin(a), 0.0f, h - 0.01f), ud(rng)});
            f.tex.push_back({ut(rng), ut(rng)});
            // Gouraud levels past 63 and below 0 wrap into the table.
            f.lights.push_back(std::uniform_real_distribution<float>(-3.0f, 66.0f)(rng));
        }
        return f;
    }

    // Draws with the head and compares both buffers with the model. via8Filler:
    // the 8-bit gouraud filler, whose light is taken per pair of pixels.
    void DrawAndCheck(ZTestFace& f, Light light, Kind kind, float level, const char* what)
    {
        int bpp = target.vb.format.colorFormat.bpp;
        rendDrawFace* face = f.Build(&faceMap.cmap);
        int w = target.vb.format.width, h = target.vb.format.height;
        // col and z copy the buffers as they were before the draw; the model then updates these
        // copies while the head updates the real buffers.
        std::vector<uint32_t> col((size_t)w * h);
        std::vector<uint16_t> z((size_t)w * h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                col[(size_t)y * w + x] = target.Pixel(x, y);
                z[(size_t)y * w + x] = Z(x, y);
            }
        // The head runs first because the model reads the mip level and the u and v biases from
        // the face state the head leaves behind, rather than choosing them again.
        kHeads[light][kind](face, &tex.cel, level);
        const rendZBufFaceState& fs = rendRasterZBuf_faceState;
        ZModelTex lv;
        lv.mip = fs.mipLevel;
        lv.texels = tex.levels[lv.mip].vb.pixels;
        lv.width = tex.levels[lv.mip].vb.format.width;
        lv.height = tex.levels[lv.mip].vb.format.height;
        lv.uBias = fs.uBias;
        lv.vBias = fs.vBias;
        // Only the 8-bit opaque gouraud head at depth shift 6 goes through the filler that holds
        // its light for two pixels. Every other case lights each pixel on its own.
        bool pairs = bpp == 8 && light == GOURAUD && kind == OPAQUE && canvas.zShift == 6;
        // A level of 40.6 gives row 40. Levels at or above 63 clamp to 63; levels below 0 are not
        // clamped here.
        int f0 = level >= 63.0f ? 63 : (int)std::floor(level);
        for (const ZModelPixel& p : ZModelPixels(f, lv, w, h, canvas.zShift)) {
            size_t i = (size_t)p.y * w + p.x;
            // A pixel draws only when its depth is strictly greater than the stored depth, so
            // drawing the same face twice cannot pass a second time.
            if (p.depth <= z[i])
                continue;
            // The key test comes after the depth test and before any write, so a hole leaves both
            // colour and depth untouched.
            if ((kind & KEYED) && p.t == 0)
                continue;
            int g = p.g;
            if (pairs) {
                // Blocks count from the first pixel drawn: a row cut at the
                // buffer's edges starts its blocks at the edge.
                int first = p.x - p.k;
                // For example, a row starting at first = -3 with n = 40 in a 64-wide buffer gives
                // skip = 3 and drawn = 37. Its full 16-pixel blocks cover the first 32 drawn
                // pixels.
                int skip = std::max(0, -first);
                int drawn = std::min(first + p.n, w) - std::max(first, 0);
                int kd = p.k - skip;
                // Inside the full blocks the drawn index is rounded down to even, so each pair
                // shares one light; past them every pixel keeps its own index. Pixel k = 8 gives
                // kd = 5, which becomes 4, so k = 7. Pixel k = 38 gives kd = 35, which stays as it
                // is.
                int k = skip + (kd < (drawn & ~15) ? (kd & ~1) : kd);
                // The 16.16 light is summed in uint32_t so that it wraps instead of overflowing a
                // signed value. The & 63 folds levels that fall outside the table back into rows 0
                // to 63.
                g = (int)(((int32_t)((uint32_t)p.l0 + (uint32_t)k * (uint32_t)p.dl)) >> 16) & 63;
            }
            z[i] = p.depth;
            // The model's own colour so far serves as the destination, so the blend forms read
            // what the model has drawn.
            col[i] = AffinePixel(bpp, light, kind, p.t, f0, g, col[i]);
        }
        int bad = 0;
        // The report stops after four mismatches.
        for (int y = 0; y < h && bad < 4; y++)
            for (int x = 0; x < w && bad < 4; x++) {
                size_t i = (size_t)y * w + x;
                if (target.Pixel(x, y) != col[i] || Z(x, y) != z[i]) {
                    ADD_FAILURE() << what << " bpp " << bpp << " light " << light << " kind " << kind << " at (" << x
                                  << "," << y << "): colour " << target.Pixel(x, y) << " want " << col[i]
                                  << ", depth " << Z(x, y) << " want " << z[i];
                    bad++;
                }
            }
    }
};

TEST_F(ZBufAffine, EveryHeadMatchesTheModel)
{
    for (int bpp : {8, 16}) {
        for (int light = 0; light < 3; light++) {
            for (int kind = 0; kind < 4; kind++) {
                for (int trial = 0; trial < 8; trial++) {
                    UseZTarget(64, 48, bpp);
                    RandomColor();
                    // Odd trials fill the depth buffer with values 0..119, so some pixels fail the
                    // depth test; even trials start with a cleared buffer.
                    if (trial & 1) {
                        for (int y = 0; y < 48; y++)
                            for (int x = 0; x < 64; x++)
                                SetZ(x, y, (uint16_t)Rand(120));
                    }
                    // Depths 4..40 reach mip levels 0, 1 and 2.
                    ZTestFace f = RandomFace(3 + trial % 3, 4.0f + 4.0f * trial, 8.0f + 4.0f * trial);
                    // A level of 40.6 selects flat row 40 in the model.
                    DrawAndCheck(f, (Light)light, (Kind)kind, 40.6f, "random");
                }
            }
        }
    }
}

TEST_F(ZBufAffine, OwnRowsAtOtherDepthShiftsMatchTheModel)
{
    for (int bpp : {8, 16}) {
        for (int light = 0; light < 3; light++) {
            // At depth shift 5 the opaque heads draw with their own rows and not with the fillers,
            // and the model follows them.
            UseZTarget(64, 48, bpp, 5);
            RandomColor();
            ZTestFace f = RandomFace(4, 3.0f, 9.0f);
            DrawAndCheck(f, (Light)light, OPAQUE, 12.0f, "shift 5");
            // The opaque head leaves its own row for this light and bpp in
            // rendRasterZBuf_pSpanFill.
            EXPECT_EQ(rendRasterZBuf_pSpanFill, bpp == 8 ? (light == 0   ? rendRasterZBuf_AffineUnlitSpan8
                                                            : light == 1 ? rendRasterZBuf_AffineFlatSpan8
                                                                         : rendRasterZBuf_AffineGouraudSpan8)
                                                         : (light == 0   ? rendRasterZBuf_AffineUnlitSpan16
                                                            : light == 1 ? rendRasterZBuf_AffineFlatSpan16
                                                                         : rendRasterZBuf_AffineGouraudSpan16));
        }
    }
}

TEST_F(ZBufAffine, OpaqueHeadsChooseTheFillerOfTheLevelWidth)
{
    struct Case {
        int log2W, bpp;
        Light light;
        rendRasterZBuf_SpanFillFn want;
    };
    // Level widths from 2^3 to 2^8 get a width-specific filler; widths 2^2 and 2^9 get the general
    // filler of their light and bpp.
    const Case cases[] = {
        {5, 8, UNLIT, rendFillZBuf_Span8AffineUnlitW32},       {3, 8, FLAT, rendFillZBuf_Span8AffineFlatW8},
        {8, 8, GOURAUD, rendFillZBuf_Span8AffineGouraudW256},  {6, 16, UNLIT, rendFillZBuf_Span16AffineUnlitW64},
        {7, 16, FLAT, rendFillZBuf_Span16AffineFlatW128},      {4, 16, GOURAUD, rendFillZBuf_Span16AffineGouraudW16},
        {2, 8, UNLIT, rendFillZBuf_Span8AffineUnlit},          {9, 16, GOURAUD, rendFillZBuf_Span16AffineGouraud},
    };
    for (const Case& c : cases) {
        UseZTarget(64, 48, c.bpp);
        // A single mip level, so the level width equals the texture width.
        tex.Init(c.log2W, 3, 1, Texel);
        ZTestFace f = RandomFace(3, 2.0f, 3.0f);
        kHeads[c.light][OPAQUE](f.Build(&faceMap.cmap), &tex.cel, 5.0f);
        EXPECT_EQ(rendRasterZBuf_pSpanFill, c.want) << c.log2W << " " << c.bpp << " " << c.light;
        // The translucent and keyed heads keep their own rows and leave the choice.
        kHeads[c.light][BLEND](f.Build(&faceMap.cmap), &tex.cel, 5.0f);
        kHeads[c.light][KEYED](f.Build(&faceMap.cmap), &tex.cel, 5.0f);
        // The blend and keyed heads must leave the pointer the opaque head set.
        EXPECT_EQ(rendRasterZBuf_pSpanFill, c.want);
    }
}

// The 8-bit gouraud filler, which shares one light between two pixels, is not listed. DrawAndCheck
// models that difference instead.
TEST_F(ZBufAffine, FillersGiveTheOwnRowsPixelsAndDepths)
{
    struct Row {
        Light light;
        int bpp;
        rendRasterZBuf_SpanFillFn own;
        rendRasterZBuf_NextSideFn left, right;
        int mask;
    };
    // The flat rows reuse the unlit side walkers and mask because the flat light does not vary
    // across the face. Only the gouraud row also steps the light.
    const int tex2 = RENDRASTERZBUF_STEP_DEPTH | RENDRASTERZBUF_STEP_TEX;
    const int lit = tex2 | RENDRASTERZBUF_STEP_LIGHT;
    const Row rows[] = {
        {UNLIT, 8, rendRasterZBuf_AffineUnlitSpan8, rendRasterZBuf_AffineUnlitNextLeft, rendRasterZBuf_AffineUnlitNextRight, tex2},
        {FLAT, 8, rendRasterZBuf_AffineFlatSpan8, rendRasterZBuf_AffineUnlitNextLeft, rendRasterZBuf_AffineUnlitNextRight, tex2},
        {UNLIT, 16, rendRasterZBuf_AffineUnlitSpan16, rendRasterZBuf_AffineUnlitNextLeft, rendRasterZBuf_AffineUnlitNextRight, tex2},
        {FLAT, 16, rendRasterZBuf_AffineFlatSpan16, rendRasterZBuf_AffineUnlitNextLeft, rendRasterZBuf_AffineUnlitNextRight, tex2},
        {GOURAUD, 16, rendRasterZBuf_AffineGouraudSpan16, rendRasterZBuf_AffineGouraudNextLeft, rendRasterZBuf_AffineGouraudNextRight, lit},
    };
    for (const Row& r : rows) {
        for (int trial = 0; trial < 10; trial++) {
            UseZTarget(64, 48, r.bpp);
            for (int y = 0; y < 48; y++)
                for (int x = 0; x < 64; x++)
                    SetZ(x, y, (uint16_t)Rand(300));
            // The snapshot holds the colour store followed by the depth store, as the copies below
            // split it.
            auto start = Snapshot();
            ZTestFace f = RandomFace(3 + trial % 4, 2.0f, 10.0f);
            kHeads[r.light][OPAQUE](f.Build(&faceMap.cmap), &tex.cel, 33.0f);
            // The opaque head must have picked a filler; if it had picked its own row, the
            // comparison below would compare the row with itself.
            ASSERT_NE(rendRasterZBuf_pSpanFill, r.own);
            auto viaFiller = Snapshot();
            // The face state stands: walk the same face with the head's own row.
            std::copy(start.begin(), start.begin() + target.store.size(), target.store.begin());
            std::copy(start.begin() + target.store.size(), start.end(), zbuf.store.begin());
            // The same step mask is given for both sides.
            rendRasterZBuf_WalkFace(r.left, r.right, r.own, r.mask, r.mask);
            EXPECT_EQ(Snapshot(), viaFiller) << "light " << r.light << " bpp " << r.bpp << " trial " << trial;
        }
    }
}

TEST_F(ZBufAffine, AKeyedHoleWritesNoDepthAndAFartherFaceShowsThrough)
{
    for (int bpp : {8, 16}) {
        for (Kind kind : {KEYED, KEYED_BLEND}) {
            UseZTarget(64, 48, bpp);
            // An 8-wide texture whose column 2 is the hole; every other texel is 9.
            tex.Init(3, 3, 1, [](int, int c, int) { return (uint8_t)(c == 2 ? 0 : 9); });
            ZTestFace nearFace;
            nearFace.verts = {{0, 0, 1.0f}, {32, 0, 1.0f}, {32, 8, 1.0f}, {0, 8, 1.0f}};
            nearFace.tex = {{0, 0}, {32, 0}, {32, 8}, {0, 8}};
            // The texture runs one unit per pixel across the face, so the holes fall at columns 2,
            // 10, 18 and 26.
            kHeads[UNLIT][kind](nearFace.Build(&faceMap.cmap), &tex.cel, 0);
            // Column 2 of every 8 is a hole: no colour, no depth.
            EXPECT_EQ(Z(2, 3), 0);
            EXPECT_EQ(target.Pixel(2, 3), 0u);
            // Depth 1 stores 65536 / 1 >> 6 = 1024 at shift 6.
            EXPECT_EQ(Z(3, 3), 1024);
            ZTestFace farFace;
            farFace.verts = {{0, 0, 4.0f}, {32, 0, 4.0f}, {32, 8, 4.0f}, {0, 8, 4.0f}};
            rendCel solid{0, 0x22, {}, 0, nullptr};
            // The solid face at depth 4 stores 65536 / 4 >> 6 = 256. That beats the empty hole
            // entry 0 but loses to 1024 at column 3.
            rendRasterZBuf_DrawSolidUnlit(farFace.Build(&faceMap.cmap), &solid);
            // The expected colour is 0x22 as the unlit model draws it: the raw index at 8 bits, or
            // light row 63 at 16 bits.
            EXPECT_EQ(target.Pixel(2, 3), AffinePixel(bpp, UNLIT, OPAQUE, 0x22, 0, 0, 0));
            EXPECT_EQ(Z(2, 3), 256);
            EXPECT_EQ(Z(10, 3), 256);
            EXPECT_EQ(Z(3, 3), 1024);
        }
    }
}

TEST_F(ZBufAffine, TranslucentPixelsStoreDepthAndHiddenOnesStayUnblended)
{
    for (int bpp : {8, 16}) {
        for (Light light : {UNLIT, FLAT, GOURAUD}) {
            UseZTarget(64, 48, bpp);
            FillColor(77);
            tex.Init(3, 3, 1, [](int, int, int) { return (uint8_t)9; });
            for (int x = 0; x < 64; x++)
                SetZ(x, 5, 2000); // row 5 lies in front of the glass
            ZTestFace glass;
            glass.verts = {{0, 0, 2.0f}, {32, 0, 2.0f}, {32, 8, 2.0f}, {0, 8, 2.0f}};
            glass.tex = {{0, 0}, {32, 0}, {32, 8}, {0, 8}};
            glass.lights = {20, 20, 20, 20};
            kHeads[light][BLEND](glass.Build(&faceMap.cmap), &tex.cel, 20.0f);
            // Glass at depth 2 stores 65536 / 2 >> 6 = 512.
            EXPECT_EQ(Z(4, 3), 512);
            EXPECT_EQ(target.Pixel(4, 3), AffinePixel(bpp, light, BLEND, 9, 20, 20, 77));
            EXPECT_EQ(target.Pixel(4, 5), 77u);
            EXPECT_EQ(Z(4, 5), 2000);
            ZTestFace behind = glass; // behind the glass: hidden
            for (auto& v : behind.verts)
                v.z = 3.0f;
            rendCel solid{0, 0x22, {}, 0, nullptr};
            // The face at depth 3 stores 341, which is less than 512. It is hidden only because
            // the translucent pixels wrote their depth, so the blended colour stays.
            rendRasterZBuf_DrawSolidUnlit(behind.Build(&faceMap.cmap), &solid);
            EXPECT_EQ(target.Pixel(4, 3), AffinePixel(bpp, light, BLEND, 9, 20, 20, 77));
        }
    }
}

TEST_F(ZBufAffine, FacesLeftOfTheBufferDrawOnlyTheirVisiblePart)
{
    // Rows start up to 30 pixels left of column 0: the fillers and rows get
    // only the columns from 0 on, with the values of the whole row.
    for (int bpp : {8, 16}) {
        for (int light = 0; light < 3; light++) {
            for (int kind = 0; kind < 4; kind++) {
                UseZTarget(64, 48, bpp);
                RandomColor();
                ZTestFace f;
                // Two corners lie left of column 0 at x -30 and -12.6. This exercises the pair
                // blocks, which start at column 0, in DrawAndCheck.
                f.verts = {{-30.0f, 2.5f, 3.0f}, {40.3f, 5.0f, 5.0f}, {20.0f, 30.2f, 4.0f}, {-12.6f, 20.0f, 2.0f}};
                f.tex = {{0, 0}, {50, 3}, {40, 60}, {-7, 33}};
                f.lights = {3, 40, 20, 62};
                DrawAndCheck(f, (Light)light, (Kind)kind, 7.0f, "left of the buffer");
            }
        }
    }
}

TEST_F(ZBufAffine, SixteenBitUnlitEqualsFlatAtFullLight)
{
    UseZTarget(64, 48, 16);
    ZTestFace f = RandomFace(5, 2.0f, 6.0f);
    // Unlit 16-bit pixels use light row 63, as AffinePixel does, so they must equal flat pixels at
    // level 63.
    rendRasterZBuf_DrawAffineUnlit(f.Build(&faceMap.cmap), &tex.cel);
    auto unlit = Snapshot();
    // A fresh target gives the flat draw the same starting buffers as the unlit one.
    UseZTarget(64, 48, 16);
    rendRasterZBuf_DrawAffineFlat(f.Build(&faceMap.cmap), &tex.cel, 63.0f);
    EXPECT_EQ(Snapshot(), unlit);
}

TEST_F(ZBufAffine, ASecondIdenticalDrawChangesNothing)
{
    for (int bpp : {8, 16}) {
        for (int light = 0; light < 3; light++) {
            for (int kind = 0; kind < 4; kind++) {
                UseZTarget(64, 48, bpp);
                RandomColor();
                ZTestFace f = RandomFace(4, 2.0f, 30.0f);
                kHeads[light][kind](f.Build(&faceMap.cmap), &tex.cel, 10.0f);
                auto once = Snapshot();
                // Every pixel of the second draw meets an equal stored depth and fails the strict
                // test, so even the blend forms cannot blend twice.
                kHeads[light][kind](f.Build(&faceMap.cmap), &tex.cel, 10.0f);
                EXPECT_EQ(Snapshot(), once);
            }
        }
    }
}

TEST_F(ZBufAffine, UndrawableTexturedFacesDrawNothing)
{
    for (int bpp : {8, 16}) {
        UseZTarget(64, 48, bpp);
        // Each call below must leave this snapshot exactly as it was.
        auto before = Snapshot();
        ZTestFace f = RandomFace(4, 2.0f, 5.0f);
        // No texture vertices, no texture, a level without texels, non-finite u.
        ZTestFace noTex = f;
        noTex.tex.clear();
        // Here the face has no texture vertices; the next call uses a cel with no levels.
        rendRasterZBuf_DrawAffineUnlit(noTex.Build(&faceMap.cmap), &tex.cel);
        rendCel bare{};
        rendRasterZBuf_DrawAffineUnlit(f.Build(&faceMap.cmap), &bare);
        ZTestFace nanU = f;
        nanU.tex[1].x = NAN;
        rendRasterZBuf_DrawAffineFlat(nanU.Build(&faceMap.cmap), &tex.cel, 4.0f);
        ZTestFace collinear;
        collinear.verts = {{1, 1, 2}, {11, 11, 3}, {21, 21, 4}};
        collinear.tex = {{0, 0}, {5, 5}, {9, 9}};
        collinear.lights = {1, 2, 3};
        rendRasterZBuf_DrawAffineGouraud(collinear.Build(&faceMap.cmap), &tex.cel);
        ZTestFace zeroDepth = f;
        zeroDepth.verts[2].z = 0.0f;
        rendRasterZBuf_DrawAffineGouraud(zeroDepth.Build(&faceMap.cmap), &tex.cel);
        uint8_t* saved = tex.levels[0].vb.pixels;
        // Level 0 loses its texels for one call and gets them back at once.
        tex.levels[0].vb.pixels = nullptr;
        rendRasterZBuf_DrawAffineUnlitKeyed(f.Build(&faceMap.cmap, 1.0f), &tex.cel);
        tex.levels[0].vb.pixels = saved;
        // Tables: no 16-bit light table / no index table / no translucency.
        rendTestColormap m;
        // Following the perspective test's use of Init, this colormap has no 16-bit tables but
        // keeps its translucency; it is only drawn with at 16 bits.
        m.Init(false, true);
        if (bpp == 16) {
            rendRasterZBuf_DrawAffineUnlit(f.Build(&m.cmap), &tex.cel);
            rendRasterZBuf_DrawAffineFlatBlend(f.Build(&m.cmap), &tex.cel, 3.0f);
        }
        m.Init(true, true);
        // Without aRgbToIndex, the 16-bit keyed blend gouraud head has no table to draw with.
        m.cmap.aRgbToIndex = nullptr;
        if (bpp == 16)
            rendRasterZBuf_DrawAffineGouraudKeyedBlend(f.Build(&m.cmap), &tex.cel);
        // Without aLightLevels, the 8-bit flat head has no table to draw with.
        m.cmap.aLightLevels = nullptr;
        if (bpp == 8)
            rendRasterZBuf_DrawAffineFlat(f.Build(&m.cmap), &tex.cel, 3.0f);
        // Blend heads take their translucency table from the palette's colormap and not from the
        // face's; Init then restores it for later tests.
        paletteMap.cmap.aTranslucency = nullptr;
        rendRasterZBuf_DrawAffineUnlitBlend(f.Build(&faceMap.cmap), &tex.cel);
        paletteMap.Init();
        // A face with no colormap at all.
        rendRasterZBuf_DrawAffineGouraud(f.Build(nullptr), &tex.cel);
        EXPECT_EQ(Snapshot(), before);
    }
}

} // namespace
