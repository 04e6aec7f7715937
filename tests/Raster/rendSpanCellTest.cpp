// The span-buffer path's cells: untextured cells (wireframe ends, flat and
// gouraud rows, depth written whatever the z-buffer held), textured set-ups
// and the filler they choose, colour-keyed loops that leave holes alone, and
// the mended cases (light rows kept inside the table, colormaps without a
// table, the perspective depth step, a textured face drawn as solid).
#include <functional>

#include "Raster/rendScanline.h"
#include "Render/rendCore.h"
#include "rendFillSpanBufTestUtil.h"

namespace {

using namespace rendSpanBufTest;

// Drives the span-buffer cells directly, without the span engine: one draw-list face, its vertex
// copies, a span face bound to it and a span list that the tests link by hand.
class rendSpanCellTest : public Fixture {
protected:
    rendDrawFace face{};
    std::vector<rendVector3> verts;
    std::vector<rendVector2> texVerts;
    rendSpanFace sf{};
    std::vector<rendSpan> spans;
    rendTexture bigTex{};
    rendCel cel{};

    void SetUp() override
    {
        Fixture::SetUp();
        // A 64 x 8 canvas at 8 bits per pixel; tests that need another size or depth call
        // UseCanvas again.
        UseCanvas(64, 8, 8);
        // A triangle; its depths only feed invZ and the gradient set-ups.
        UseFace({{0, 0, 10}, {40, 0, 10}, {0, 8, 10}}, {{0, 0}, {40, 0}, {0, 8}});
        cel = rendCel{};
        // 0x5a is the cel colour that the solid expectations below light and look up.
        cel.color = 0x5a;
    }
    // The face's vertex arrays point into the members verts and texVerts, so each call repoints
    // them. The span face is reset too, which drops any state from an earlier set-up. topVertex
    // and bottomVertex are set to the first and last points without looking at y, which fits the
    // triangles given here.
    void UseFace(const std::vector<rendVector3>& v, const std::vector<rendVector2>& t)
    {
        verts = v;
        texVerts = t;
        face = rendDrawFace{};
        face.numVertices = (unsigned)verts.size();
        face.aVertices = verts.data();
        face.aTexVertices = texVerts.data();
        face.colormap = &faceMap.cmap;
        face.minDepth = verts[0].z;
        for (const rendVector3& p : verts)
            face.minDepth = std::min(face.minDepth, p.z);
        face.topVertex = 0;
        face.bottomVertex = (int)verts.size() - 1;
        sf = rendSpanFace{};
        sf.face = &face;
    }
    // Links the spans into the face's list in their order.
    void UseSpans(const std::vector<rendSpan>& list)
    {
        // The spans are copied first, then linked, so the links point into the member vector;
        // nothing resizes it before the draw. An empty list gives a null head and tail.
        spans = list;
        for (size_t i = 0; i < spans.size(); i++)
            spans[i].next = i + 1 < spans.size() ? &spans[i + 1] : nullptr;
        sf.spanHead = spans.empty() ? nullptr : &spans[0];
        sf.spanTail = spans.empty() ? nullptr : &spans.back();
    }
    bool Covered(int x, int y) const
    {
        // A span covers the half-open range [x, x + count) on its own row.
        for (const rendSpan& s : spans)
            if (s.y == y && x >= s.x && x < s.x + s.count)
                return true;
        return false;
    }
    // Depth cells of every span as the depth writers compute them; every
    // other cell keeps the canary.
    void ExpectDepths(uint16_t canary, int shift, const char* what)
    {
        // When spans overlap, the later one sets the expected cell, as drawing in list order
        // would. The ASSERT stops at the first wrong cell.
        for (int y = 0; y < zbuf.vb.format.height; y++)
            for (int x = 0; x < zbuf.vb.format.width; x++) {
                uint32_t want = canary;
                for (const rendSpan& s : spans)
                    if (s.y == y && x >= s.x && x < s.x + s.count)
                        want = DepthCell(s.invZ, sf.depthStep, x - s.x, shift);
                ASSERT_EQ(want, zbuf.Pixel(x, y)) << what << " depth at " << x << "," << y;
            }
    }
};

// Every field not passed in stays zero, including next, which UseSpans links.
rendSpan SolidSpan(int32_t x, int32_t count, int32_t y, float invZ, int32_t light = 0, int32_t lightStep = 0)
{
    rendSpan s{};
    s.x = x;
    s.count = count;
    s.y = y;
    s.invZ = invZ;
    s.light = light;
    s.lightStep = lightStep;
    return s;
}

// ---------------------------------------------------------------------------
// Untextured cells.

TEST_F(rendSpanCellTest, WireframeColoursOnlyTheEndsOfEachSpan)
{
    for (int bpp : {8, 16}) {
        UseCanvas(64, 8, bpp);
        // Colour and depth canaries are set afresh for each depth, so any cell the wireframe loop
        // writes shows up.
        Canaries(0x77, 0x4444);
        rendRasterSpanBuf_SetupWireframe(&sf, &cel);
        EXPECT_EQ(rendRasterSpanBuf_DrawSpansWireframe, sf.drawSpans);
        EXPECT_EQ(rendRasterSpanBuf_EdgeSetupWireframe, sf.setupEdge);
        // A one-pixel span, a wide one, and a row broken by a nearer face.
        UseSpans({SolidSpan(3, 1, 1, 0.1f), SolidSpan(10, 6, 2, 0.1f), SolidSpan(4, 3, 5, 0.1f),
                  SolidSpan(20, 4, 5, 0.1f)});
        sf.drawSpans(&sf);
        // At 16 bits the cel colour is expected through row 63 of the 16-bit table.
        const uint32_t colour = bpp == 8 ? 0x5au : rendTest_L16(63, 0x5a);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 64; x++) {
                bool end = false;
                for (const rendSpan& s : spans)
                    end = end || (s.y == y && (x == s.x || x == s.x + s.count - 1));
                ASSERT_EQ(end ? colour : 0x77u, target.Pixel(x, y)) << bpp << " at " << x << "," << y;
                ASSERT_EQ(0x4444u, zbuf.Pixel(x, y)) << "the wireframe cell writes no depth";
            }
    }
}

TEST_F(rendSpanCellTest, SolidCellsFillTheirSpansAndOverwriteEveryDepth)
{
    struct Case {
        const char* name;
        int bpp;
        int kind; // 0 unlit, 1 flat at 40.9
        uint32_t colour;
    } cases[] = {
        {"unlit 8", 8, 0, 0x5a},
        {"flat 8", 8, 1, rendTest_L8(40, 0x5a)},
        {"unlit 16", 16, 0, rendTest_L16(63, 0x5a)},
        // The lit index goes through row 63 of the 16-bit table.
        {"flat 16", 16, 1, rendTest_L16(63, rendTest_L8(40, 0x5a))},
    };
    for (const Case& c : cases) {
        UseCanvas(64, 8, c.bpp);
        // 0xffff: nearer than anything the spans hold; written over anyway.
        Canaries(0x77, 0xffff);
        if (c.kind == 0)
            rendRasterSpanBuf_SetupSolidUnlit(&sf, &cel);
        else
            rendRasterSpanBuf_SetupSolidFlat(&sf, &cel, 40.9f);
        // The triangle from SetUp has z 10 at every vertex, so each invZ is 0.1.
        EXPECT_FLOAT_EQ(0.1f, sf.invZ[2]);
        sf.depthStep = -37; // the engine's, from the face's last row
        UseSpans({SolidSpan(0, 7, 0, 0.1f), SolidSpan(5, 1, 1, 0.2f), SolidSpan(9, 2, 3, 0.3f),
                  SolidSpan(1, 63, 7, 0.05f)});
        sf.drawSpans(&sf);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 64; x++)
                ASSERT_EQ(Covered(x, y) ? c.colour : 0x77u, target.Pixel(x, y)) << c.name << " " << x << "," << y;
        ExpectDepths(0xffff, 6, c.name);
    }
}

TEST_F(rendSpanCellTest, GouraudCellLightsEveryPixelFromItsLevel)
{
    for (int bpp : {8, 16}) {
        UseCanvas(64, 4, bpp);
        Canaries(0x77, 0);
        rendRasterSpanBuf_SetupSolidGouraud(&sf, &cel);
        sf.depthStep = 1000;
        // 63.9 is row 63; 64.0 wraps to row 0; -0.1 wraps to row 63.
        UseSpans({SolidSpan(2, 1, 0, 0.1f, (int32_t)(63.9 * 65536.0)), SolidSpan(2, 1, 1, 0.1f, 64 << 16),
                  SolidSpan(2, 1, 2, 0.1f, -6554), SolidSpan(10, 30, 3, 0.1f, 5 << 16, 0x18000)});
        sf.drawSpans(&sf);
        const int rows[3] = {63, 0, 63};
        for (int y = 0; y < 3; y++)
            EXPECT_EQ(Colour(bpp, FLAT, rows[y], 0x5a, 0), target.Pixel(2, y)) << bpp << " row " << y;
        for (int i = 0; i < 30; i++) {
            // The last span starts at 5.0 and steps by 1.5 (0x18000); pixel 3 is at 9.5, so row 9,
            // and pixel 29 reaches row 48 without wrapping.
            const int row = (int)(((uint32_t)(5 << 16) + (uint32_t)i * 0x18000u) >> 16) & 63;
            EXPECT_EQ(Colour(bpp, FLAT, row, 0x5a, 0), target.Pixel(10 + i, 3)) << bpp << " pixel " << i;
        }
        ExpectDepths(0, 6, "gouraud");
    }
}

// ---------------------------------------------------------------------------
// Textured cells.

struct TexturedCell {
    const char* name;
    void (*setup)(rendSpanFace*, rendCel*);
    void (*setupFlat)(rendSpanFace*, rendCel*, float);
    int persp;
    int lighting;
    bool keyed;
};

// Twelve cells: affine and perspective, each unlit, flat and gouraud, each with and without the
// colour key.
const TexturedCell kTexturedCells[] = {
    {"AffineUnlit", rendRasterSpanBuf_SetupAffineUnlit, nullptr, 0, UNLIT, false},
    {"AffineFlat", nullptr, rendRasterSpanBuf_SetupAffineFlat, 0, FLAT, false},
    {"AffineGouraud", rendRasterSpanBuf_SetupAffineGouraud, nullptr, 0, GOURAUD, false},
    {"PerspUnlit", rendRasterSpanBuf_SetupPerspUnlit, nullptr, 1, UNLIT, false},
    {"PerspFlat", nullptr, rendRasterSpanBuf_SetupPerspFlat, 1, FLAT, false},
    {"PerspGouraud", rendRasterSpanBuf_SetupPerspGouraud, nullptr, 1, GOURAUD, false},
    {"AffineUnlitKeyed", rendRasterSpanBuf_SetupAffineUnlitKeyed, nullptr, 0, UNLIT, true},
    {"AffineFlatKeyed", nullptr, rendRasterSpanBuf_SetupAffineFlatKeyed, 0, FLAT, true},
    {"AffineGouraudKeyed", rendRasterSpanBuf_SetupAffineGouraudKeyed, nullptr, 0, GOURAUD, true},
    {"PerspUnlitKeyed", rendRasterSpanBuf_SetupPerspUnlitKeyed, nullptr, 1, UNLIT, true},
    {"PerspFlatKeyed", nullptr, rendRasterSpanBuf_SetupPerspFlatKeyed, 1, FLAT, true},
    {"PerspGouraudKeyed", rendRasterSpanBuf_SetupPerspGouraudKeyed, nullptr, 1, GOURAUD, true},
};

// The light level reaches only the flat set-ups.
void RunSetup(const TexturedCell& c, rendSpanFace* sf, rendCel* cel, float light)
{
    if (c.setup)
        c.setup(sf, cel);
    else
        c.setupFlat(sf, cel, light);
}

// Texels of the keyed tests: every third texel is see-through, no other is 0.
uint8_t KeyedTexel(int level, int c, int r)
{
    // n is positive for the non-negative arguments used here. Column 0, row 0, level 0 gives n = 1
    // and texel 1; column 1 gives n = 6 and texel 0. An n such as 256, which would come out as 0,
    // is mapped to 1.
    const int n = c * 5 + r * 37 + level * 101 + 1;
    if (n % 3 == 0)
        return 0;
    return (uint8_t)((n & 255) ? (n & 255) : 1);
}

TEST_F(rendSpanCellTest, TexturedSetUpAddressesItsMipLevelAndPicksTheWidthMember)
{
    // 64 x 32 with four levels; nearest depth 30 with distances 10, 20, 40 is level 2.
    texture.Init(6, 5, 4, TexelOf);
    cel.texture = &texture.tex;
    UseFace({{0, 0, 30}, {40, 0, 30}, {0, 8, 30}}, {{0, 0}, {40, 0}, {0, 8}});
    for (const TexturedCell& c : kTexturedCells) {
        for (int bpp : {8, 16}) {
            UseCanvas(64, 8, bpp);
            sf = rendSpanFace{};
            sf.face = &face;
            RunSetup(c, &sf, &cel, 12.5f);
            EXPECT_EQ(2, sf.mipLevel) << c.name;
            EXPECT_EQ(4, sf.mipWidthShift) << c.name;
            EXPECT_EQ(16, sf.mipRowLength) << c.name;
            EXPECT_EQ(15u << 16, sf.uMask) << c.name;
            EXPECT_EQ(112u, sf.vMask) << c.name;
            EXPECT_EQ(texture.levels[2].vb.pixels, sf.texels) << c.name;
            EXPECT_NE(nullptr, sf.drawSpans);
            if (c.persp) {
                EXPECT_FLOAT_EQ(16.0f * sf.dUZdx, sf.uZdx16) << c.name;
                EXPECT_FLOAT_EQ(16.0f * sf.dInvZdx, sf.invZdx16) << c.name;
            }
            // Unlit cells use row 63, the flat light 12.5 gives row 12, and gouraud set-ups are
            // expected to start at row 0.
            const int row = c.lighting == UNLIT ? 63 : c.lighting == FLAT ? 12 : 0;
            // At 16 bits every cell has a 16-bit light row; at 8 bits only the lit cells are
            // checked for an 8-bit row.
            if (bpp == 16) {
                EXPECT_EQ(faceMap.cmap.aLightLevels16 + 256 * row, sf.lightRow16) << c.name;
            } else if (c.lighting != UNLIT) {
                EXPECT_EQ(faceMap.cmap.aLightLevels + 256 * row, sf.lightRow8) << c.name;
            }
            // Keyed cells are not checked for which filler they pick.
            if (c.keyed)
                continue;
            UseSpans({});
            // Cleared first, so the check below shows that drawSpans picks a filler even for an
            // empty span list.
            rendRasterSpanBuf_pSpanFill = nullptr;
            sf.drawSpans(&sf);
            const rendRasterSpanBuf_SpanFillFn* group =
                bpp == 8 ? (c.persp ? (c.lighting == UNLIT ? rendFillSpanBuf_aSpan8PerspUnlit
                                       : c.lighting == FLAT ? rendFillSpanBuf_aSpan8PerspFlat
                                                            : rendFillSpanBuf_aSpan8PerspGouraud)
                                    : (c.lighting == UNLIT ? rendFillSpanBuf_aSpan8AffineUnlit
                                       : c.lighting == FLAT ? rendFillSpanBuf_aSpan8AffineFlat
                                                            : rendFillSpanBuf_aSpan8AffineGouraud))
                         : (c.persp ? (c.lighting == UNLIT ? rendFillSpanBuf_aSpan16PerspUnlit
                                       : c.lighting == FLAT ? rendFillSpanBuf_aSpan16PerspFlat
                                                            : rendFillSpanBuf_aSpan16PerspGouraud)
                                    : (c.lighting == UNLIT ? rendFillSpanBuf_aSpan16AffineUnlit
                                       : c.lighting == FLAT ? rendFillSpanBuf_aSpan16AffineFlat
                                                            : rendFillSpanBuf_aSpan16AffineGouraud));
            EXPECT_EQ(group[2], rendRasterSpanBuf_pSpanFill) << c.name << " at " << bpp << " takes the W16 member";
        }
    }
}

TEST_F(rendSpanCellTest, WideLevelTakesTheGenericMember)
{
    // A 512-texel-wide level, which the width members of a group do not cover, so the generic
    // filler of the kind is expected instead.
    texture.Init(9, 3, 1, TexelOf);
    cel.texture = &texture.tex;
    for (int bpp : {8, 16}) {
        UseCanvas(64, 8, bpp);
        sf = rendSpanFace{};
        sf.face = &face;
        rendRasterSpanBuf_SetupPerspUnlit(&sf, &cel);
        UseSpans({});
        sf.drawSpans(&sf);
        EXPECT_EQ(bpp == 8 ? rendFillSpanBuf_Span8PerspUnlit : rendFillSpanBuf_Span16PerspUnlit,
                  rendRasterSpanBuf_pSpanFill);
    }
}

TEST_F(rendSpanCellTest, OpaqueCellsFillThroughTheFillerThenWriteDepths)
{
    // Texel 0 is an ordinary texel for an opaque face: drawn, depth written.
    texture.Init(4, 4, 1, [](int, int c, int) { return (uint8_t)(c & 1 ? 0 : 9); });
    cel.texture = &texture.tex;
    // Both depth shifts are tried, and at each one every written cell must match DepthCell.
    for (int zShift : {6, 5}) {
        for (int bpp : {8, 16}) {
            UseCanvas(64, 8, bpp, zShift);
            Canaries(0x77, 0xffff);
            sf = rendSpanFace{};
            sf.face = &face;
            rendRasterSpanBuf_SetupAffineUnlit(&sf, &cel);
            // depthStep 300, so the depths vary along the span and ExpectDepths checks each
            // column.
            sf.depthStep = 300;
            rendSpan a = AffineSpan(3, 10, 2, 0, 1 << 16, 0, 0);
            a.invZ = 0.5f;
            UseSpans({a});
            sf.drawSpans(&sf);
            for (int i = 0; i < 10; i++) {
                // The bias 0x8000 is added: column i.
                const uint8_t t = (i & 1) ? 0 : 9;
                EXPECT_EQ(bpp == 8 ? t : rendTest_L16(63, t), target.Pixel(3 + i, 2)) << i;
            }
            ExpectDepths(0xffff, zShift, "opaque");
            // At offset 0, 1/z 0.5 is 512 at shift 6 and 1024 at shift 5, that is invZ times 2 to
            // the power 16 minus shift.
            EXPECT_EQ(zShift == 6 ? 512u : 1024u, zbuf.Pixel(3, 2)) << "1/z 0.5";
        }
    }
}

TEST_F(rendSpanCellTest, KeyedCellsLeaveColourAndDepthUnderTexelZero)
{
    texture.Init(5, 5, 1, KeyedTexel);
    cel.texture = &texture.tex;
    for (const TexturedCell& c : kTexturedCells) {
        if (!c.keyed)
            continue;
        for (int bpp : {8, 16}) {
            // Twenty random spans per cell and depth, alternating depth shifts 5 and 6.
            for (int trial = 0; trial < 20; trial++) {
                UseCanvas(160, 4, bpp, trial % 2 ? 5 : 6);
                Canaries(0x77, 0xffff);
                sf = rendSpanFace{};
                sf.face = &face;
                RunSetup(c, &sf, &cel, 20.0f);
                // Matches the light level 20 handed to the flat set-ups, for the model's colour.
                flatRow = 20;
                // Spans and plane values of the span engine's kind, then the
                // gradients the loops read.
                const int32_t count = RandI(1, 100);
                rendSpan sp = c.persp ? PerspSpan(RandI(0, 160 - count), count, RandI(0, 3), 0.03f,
                                                  0.03f * RandF(-50, 50), 0.03f * RandF(-50, 50), 9 << 16, 20000)
                                      : AffineSpan(RandI(0, 160 - count), count, RandI(0, 3), (int32_t)rng(), 0x9000,
                                                   (int32_t)rng(), -0x3000, 9 << 16, 20000);
                sp.invZ = RandF(0.01f, 0.9f);
                sf.depthStep = RandI(-2000, 2000);
                // The perspective loops read the span face's x gradients and their 16-pixel steps,
                // so these are set in step with each other.
                if (c.persp) {
                    sf.dInvZdx = RandF(-1e-4f, 1e-4f);
                    sf.dUZdx = RandF(-0.03f, 0.03f);
                    sf.dVZdx = RandF(-0.03f, 0.03f);
                    sf.invZdx16 = 16.0f * sf.dInvZdx;
                    sf.uZdx16 = 16.0f * sf.dUZdx;
                    sf.vZdx16 = 16.0f * sf.dVZdx;
                }
                UseSpans({sp});
                sf.drawSpans(&sf);
                // The texture is 32 x 32, one level, before the model is built.
                log2W = 5;
                log2H = 5;
                // The model is built from the face state the draw left in
                // rendRasterSpanBuf_faceState, so it samples what the loop sampled.
                const std::vector<Sample> model = c.persp ? PerspKeyed(rendRasterSpanBuf_faceState, sp)
                                                          : AffineFiller(rendRasterSpanBuf_faceState, sp, false);
                for (int y = 0; y < 4; y++)
                    for (int x = 0; x < 160; x++) {
                        uint32_t colour = 0x77, depth = 0xffff;
                        if (y == sp.y && x >= sp.x && x < sp.x + sp.count) {
                            const Sample& s = model[x - sp.x];
                            const uint8_t t = TexelAt(texture.levels[0].vb.pixels, 5, 5, s.u, s.v);
                            // Only texels other than 0 change colour or depth; a texel 0 leaves
                            // both canaries in place.
                            if (t != 0) {
                                colour = Colour(bpp, c.lighting, 20, t, s.light);
                                depth = DepthCell(sp.invZ, sf.depthStep, x - sp.x, canvas.zShift);
                            }
                        }
                        ASSERT_EQ(colour, target.Pixel(x, y)) << c.name << " " << bpp << " at " << x << "," << y;
                        ASSERT_EQ(depth, zbuf.Pixel(x, y)) << c.name << " " << bpp << " depth at " << x << "," << y;
                    }
            }
        }
    }
}

TEST_F(rendSpanCellTest, AffineKeyedLoopsSampleWithoutTheBias)
{
    // u 2.5 texels: the keyed loop takes column 2, the opaque filler column 3.
    texture.Init(3, 3, 1, [](int, int c, int) { return (uint8_t)(c + 1); });
    cel.texture = &texture.tex;
    for (int keyed = 0; keyed < 2; keyed++) {
        Canaries(0, 0);
        sf = rendSpanFace{};
        sf.face = &face;
        (keyed ? rendRasterSpanBuf_SetupAffineUnlitKeyed : rendRasterSpanBuf_SetupAffineUnlit)(&sf, &cel);
        // The bias is set by hand after the set-up, so both cells see the same uBias.
        sf.uBias = 0x8000;
        // u 0x28000 is 2.5 texels.
        UseSpans({AffineSpan(4, 1, 0, 0x28000, 0, 0, 0)});
        sf.drawSpans(&sf);
        EXPECT_EQ(keyed ? 3u : 4u, target.Pixel(4, 0));
    }
}

// ---------------------------------------------------------------------------
// Mends.

TEST_F(rendSpanCellTest, FlatLightLevelsOutsideTheTableAreClamped)
{
    texture.Init(3, 3, 1, TexelOf);
    cel.texture = &texture.tex;
    const struct {
        float light;
        int row;
    } cases[] = {{62.99f, 62}, {63.0f, 63}, {70.0f, 63}, {1e30f, 63}, {-5.0f, 0}, {NAN, 0}};
    for (const auto& c : cases) {
        for (int bpp : {8, 16}) {
            UseCanvas(64, 8, bpp);
            sf = rendSpanFace{};
            sf.face = &face;
            rendRasterSpanBuf_SetupSolidFlat(&sf, &cel, c.light);
            // The solid flat colour stays an 8-bit index at both depths; only the textured light
            // row switches tables.
            EXPECT_EQ(rendTest_L8(c.row, 0x5a), sf.colour) << c.light;
            rendRasterSpanBuf_SetupPerspFlat(&sf, &cel, c.light);
            if (bpp == 8)
                EXPECT_EQ(faceMap.cmap.aLightLevels + 256 * c.row, sf.lightRow8) << c.light;
            else
                EXPECT_EQ(faceMap.cmap.aLightLevels16 + 256 * c.row, sf.lightRow16) << c.light;
        }
    }
}

TEST_F(rendSpanCellTest, ColormapWithoutATableColoursNothingAndReadsNoTable)
{
    // No 16-bit tables at 16 bits, no light-level table at 8 bits: every cell
    // draws without touching a table; opaque and solid faces still write the
    // depth of their spans, keyed faces (whose holes are in the texels) none.
    texture.Init(4, 4, 1, [](int, int, int) { return (uint8_t)9; });
    cel.texture = &texture.tex;
    rendTestColormap bare;
    for (int bpp : {8, 16}) {
        // Rebuilt for each depth; at 8 bits its light-level table is then removed too.
        bare.Init(false, false);
        if (bpp == 8)
            bare.cmap.aLightLevels = nullptr;
        face.colormap = &bare.cmap;
        struct Cell {
            const char* name;
            std::function<void()> setup;
            bool coloured; // at this depth without the table
            bool depth;
        } cells[] = {
            {"wireframe", [&] { rendRasterSpanBuf_SetupWireframe(&sf, &cel); }, bpp == 8, false},
            {"unlit", [&] { rendRasterSpanBuf_SetupSolidUnlit(&sf, &cel); }, bpp == 8, true},
            {"flat", [&] { rendRasterSpanBuf_SetupSolidFlat(&sf, &cel, 30.0f); }, bpp == 8, true},
            {"gouraud", [&] { rendRasterSpanBuf_SetupSolidGouraud(&sf, &cel); }, false, true},
            {"affine unlit", [&] { rendRasterSpanBuf_SetupAffineUnlit(&sf, &cel); }, bpp == 8, true},
            {"persp flat", [&] { rendRasterSpanBuf_SetupPerspFlat(&sf, &cel, 30.0f); }, false, true},
            {"persp gouraud", [&] { rendRasterSpanBuf_SetupPerspGouraud(&sf, &cel); }, false, true},
            {"affine flat keyed", [&] { rendRasterSpanBuf_SetupAffineFlatKeyed(&sf, &cel, 3.0f); }, false, false},
            {"persp unlit keyed", [&] { rendRasterSpanBuf_SetupPerspUnlitKeyed(&sf, &cel); }, bpp == 8, bpp == 8},
        };
        for (const Cell& c : cells) {
            UseCanvas(64, 8, bpp);
            Canaries(0x77, 0x4444);
            sf = rendSpanFace{};
            sf.face = &face;
            sf.lightRow8 = faceMap.cmap.aLightLevels; // stale values of the slot's last face
            sf.lightRow16 = faceMap.cmap.aLightLevels16;
            c.setup();
            // depthStep 0 puts 1/z 0.25 in every cell of the span: 256 at the canvas's shift,
            // checked at column 18 inside the span from 16 to 23.
            sf.depthStep = 0;
            UseSpans({PerspSpan(16, 8, 3, 0.25f, 0.0f, 0.0f)});
            sf.drawSpans(&sf);
            bool anyColour = false;
            for (int x = 0; x < 64; x++)
                anyColour = anyColour || target.Pixel(x, 3) != 0x77u;
            EXPECT_EQ(c.coloured, anyColour) << c.name << " at " << bpp;
            EXPECT_EQ(c.depth ? 256u : 0x4444u, zbuf.Pixel(18, 3)) << c.name << " at " << bpp;
        }
    }
}

TEST_F(rendSpanCellTest, PerspectiveDepthStepTruncatesTowardZero)
{
    // 1/z falls by 1e-5 per pixel: x 65536 is -0.655, truncated to 0 (a floor
    // would give -1 and let the depths fall along the span).
    texture.Init(4, 4, 1, TexelOf);
    cel.texture = &texture.tex;
    // Sets 1/z at x = 40 to 0.1 - 40e-5, so 1/z falls by 1e-5 per pixel from 0.1 at x = 0.
    const float z1 = 1.0f / (0.1f - 40.0f * 1e-5f);
    UseFace({{0, 0, 10}, {40, 0, z1}, {0, 8, 10}}, {{0, 0}, {16, 0}, {0, 16}});
    UseCanvas(64, 8, 8);
    Canaries(0x77, 0);
    rendRasterSpanBuf_SetupPerspUnlit(&sf, &cel);
    EXPECT_LT(sf.dInvZdx, 0.0f);
    EXPECT_GT(sf.dInvZdx * 65536.0f, -1.0f);
    // With the step 0, every depth of the span equals the first one.
    EXPECT_EQ(0, sf.depthStep);
    rendSpan sp = PerspSpan(0, 40, 0, 0.1f, 0.0f, 0.0f);
    UseSpans({sp});
    sf.drawSpans(&sf);
    const uint16_t first = DepthCell(0.1f, 0, 0, 6);
    for (int x = 0; x < 40; x++)
        ASSERT_EQ(first, zbuf.Pixel(x, 0)) << x;
}

// ---------------------------------------------------------------------------
// Through the span engine.

class rendSpanCellEngineTest : public rendSpanCellTest {
protected:
    rendMaterial material{};
    std::vector<std::vector<rendVector3>> pools;
    std::vector<std::vector<rendVector2>> texPools;

    void SetUp() override
    {
        rendSpanCellTest::SetUp();
        rendCore_maxGeometryMode = 4;
        rendCore_maxLightingMode = 3;
        rendCore_maxTextureMode = 2;
        rendCore_zMode = RENDCORE_Z_WRITE;
        rendCore_flags = 0;
        rendDrawList_numFaces = 0;
        // Room for 16 faces' vertex lists.
        pools.reserve(16);
        texPools.reserve(16);
        material = rendMaterial{};
        material.numCels = 1;
        material.apCels[0] = &cel;
        // Started after the modes and the draw list are set.
        rendScanline_Startup();
    }
    // Builds a draw-list face as AddFace does in the scanline fixture, with its own uv and the
    // fixture's colormap; the lighting mode stays 0.
    rendDrawFace* Add(const std::vector<rendVector3>& pts, const std::vector<rendVector2>& uv, int geometry,
                      int texMode)
    {
        pools.push_back(pts);
        texPools.push_back(uv);
        rendDrawFace* f = &rendDrawList_aFaces[rendDrawList_numFaces++];
        *f = rendDrawFace{};
        f->geometryMode = geometry;
        f->textureMode = texMode;
        f->numVertices = (unsigned)pts.size();
        f->aVertices = pools.back().data();
        f->aTexVertices = texPools.back().data();
        f->material = &material;
        f->celNum = -1;
        f->colormap = &faceMap.cmap;
        int top = 0, bottom = 0;
        f->minDepth = pts[0].z;
        // The top vertex has the smallest y and the bottom the largest, the first index winning
        // ties; minDepth is the smallest z.
        for (size_t i = 0; i < pts.size(); i++) {
            top = pts[i].y < pts[top].y ? (int)i : top;
            bottom = pts[i].y > pts[bottom].y ? (int)i : bottom;
            f->minDepth = std::min(f->minDepth, pts[i].z);
        }
        f->topVertex = top;
        f->bottomVertex = bottom;
        return f;
    }
    void Draw()
    {
        // Reset comes before DrawFaces, as in Flush.
        rendScanline_Reset();
        rendScanline_DrawFaces();
    }
};

TEST_F(rendSpanCellEngineTest, TexturedFaceDrawnAsSolidGetsTheDepthStepOfItsSpans)
{
    // The same slanted quad drawn once as an untextured solid face and once
    // as a perspective textured face whose cel has no texture (drawn by the
    // solid cell): the depths written must be the same.
    const std::vector<rendVector3> quad = {{4, 1, 10}, {4, 7, 10}, {60, 7, 40}, {60, 1, 40}};
    const std::vector<rendVector2> uv = {{0, 0}, {0, 8}, {8, 8}, {8, 0}};
    cel.texture = nullptr;
    cel.flags = 0;
    std::vector<uint32_t> depths[2];
    // Pass 0 uses geometry 3 with no texture; pass 1 uses geometry 4 with texture mode 1, whose
    // cel has no texture.
    for (int textured = 0; textured < 2; textured++) {
        Canaries(0x77, 0);
        // A stale depth step left in the slot by an earlier face.
        rendScanline_aSpanFaces[0].depthStep = 0x7777;
        rendDrawList_numFaces = 0;
        Add(quad, uv, textured ? 4 : 3, textured ? 1 : 0);
        Draw();
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 64; x++)
                depths[textured].push_back(zbuf.Pixel(x, y));
    }
    EXPECT_EQ(depths[0], depths[1]);
    // And the depths fall from left to right with the face.
    EXPECT_GT(zbuf.Pixel(5, 3), zbuf.Pixel(58, 3));
    EXPECT_NE(0u, zbuf.Pixel(58, 3));
}

TEST_F(rendSpanCellEngineTest, TextureMode2FacesDrawAsPerspectiveFacesDo)
{
    // Texture modes 1 and 2 take the same cells; a mode 2 face must reach the
    // perspective fillers with u/z and v/z in its spans, also when the span
    // nodes held an affine face's words before.
    texture.Init(4, 4, 1, TexelOf);
    cel.texture = &texture.tex;
    cel.flags = 0x8;
    const std::vector<rendVector3> quad = {{3, 0, 10}, {3, 8, 12}, {61, 8, 30}, {61, 0, 25}};
    const std::vector<rendVector2> uv = {{0, 0}, {0, 13}, {40, 13}, {40, 0}};
    std::vector<uint32_t> pixels[2];
    for (int bpp : {8, 16}) {
        for (int mode = 1; mode <= 2; mode++) {
            UseCanvas(64, 8, bpp);
            Canaries(0x77, 0);
            // Fill the span nodes with an affine face's words first.
            rendDrawList_numFaces = 0;
            Add(quad, {{5000, 0}, {0, 7000}, {9000, 13}, {40, 0}}, 4, 0);
            Draw();
            Canaries(0x77, 0);
            rendDrawList_numFaces = 0;
            Add(quad, uv, 4, mode);
            Draw();
            pixels[mode - 1].clear();
            for (int y = 0; y < 8; y++)
                for (int x = 0; x < 64; x++)
                    pixels[mode - 1].push_back(target.Pixel(x, y));
        }
        // Modes 1 and 2 must give the same pixels, pixel for pixel, at each depth.
        EXPECT_EQ(pixels[0], pixels[1]) << bpp;
    }
}

} // namespace
