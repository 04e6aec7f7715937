// The z-buffer path's frame and untextured heads against the slow model: the
// stored depth, the test and write, coverage and side walking with 1/depth,
// the set-up choices (biases, mip level, gradient vertices), solid cells at 8
// and 16 bits per pixel, and the guarded cases.
#include <cfloat>
#include <functional>

#include "rendRasterZBufTestUtil.h"

namespace {

// A local copy with the same numbers 0..2 that SolidPixel and DrawSolid switch on.
enum Light { UNLIT, FLAT, GOURAUD };

// Pixel tables of the solid cells; f the flat row, g the gouraud level.
uint32_t SolidPixel(int bpp, Light kind, bool blend, uint8_t c, int f, int g, uint32_t dest)
{
    // At 8 bits a lit cell takes its colour through the 8-bit light table at the flat row or
    // gouraud level; a blend then mixes it with the old index.
    if (bpp == 8) {
        uint8_t src = kind == UNLIT ? c : rendTest_L8(kind == FLAT ? f : g, c);
        return blend ? rendTest_T(src, (uint8_t)dest) : src;
    }
    if (!blend)
        return rendTest_L16(kind == UNLIT ? 63 : kind == FLAT ? f : g, c);
    // A 16-bit blend lights the colour by the flat row (63 otherwise), takes its index, mixes that
    // with the old colour's index, then lights by the gouraud level (63 otherwise).
    uint8_t src = rendTest_I(rendTest_L16(kind == FLAT ? f : 63, c));
    return rendTest_L16(kind == GOURAUD ? g : 63, rendTest_T(src, rendTest_I((uint16_t)dest)));
}

// A convex polygon of n corners inside the buffer, depths in [d0, d1].
ZTestFace RandomFace(std::mt19937& rng, int n, float w, float h, float d0, float d1)
{
    std::uniform_real_distribution<float> ux(-4.0f, w + 4.0f), uy(-4.0f, h + 4.0f), ud(d0, d1), ua(0.0f, 6.2831853f);
    ZTestFace f;
    // The centre falls in about 0.2w - 2.4 .. 0.8w + 2.4, pulling faces toward the middle.
    float cx = ux(rng) * 0.6f + w * 0.2f, cy = uy(rng) * 0.6f + h * 0.2f;
    float rx = 4.0f + std::uniform_real_distribution<float>(0.0f, w * 0.5f)(rng);
    float ry = 4.0f + std::uniform_real_distribution<float>(0.0f, h * 0.5f)(rng);
    std::vector<float> angles;
    for (int i = 0; i < n; i++)
        angles.push_back(ua(rng));
    // Sorted angles keep the corners in order around the centre.
    std::sort(angles.begin(), angles.end());
    for (float a : angles) {
        // Corners are clamped inside the buffer, 0.01 short of the far edges.
        float x = std::clamp(cx + rx * std::cos(a), 0.0f, w - 0.01f);
        float y = std::clamp(cy + ry * std::sin(a), 0.0f, h - 0.01f);
        f.verts.push_back({x, y, ud(rng)});
        // One light per corner in 0..63.
        f.lights.push_back(std::uniform_real_distribution<float>(0.0f, 63.0f)(rng));
    }
    return f;
}

class ZBufSolid : public rendZBufFixture {
protected:
    // Expected buffers after drawing the model's pixels over the present ones.
    void Expect(const std::vector<ZModelPixel>& px, const std::function<uint32_t(const ZModelPixel&, uint32_t)>& colour,
                std::vector<uint32_t>* col, std::vector<uint16_t>* z)
    {
        // The expected buffers start from what the buffers hold now.
        int w = target.vb.format.width, h = target.vb.format.height;
        col->resize((size_t)w * h);
        z->resize((size_t)w * h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                (*col)[(size_t)y * w + x] = target.Pixel(x, y);
                (*z)[(size_t)y * w + x] = Z(x, y);
            }
        for (const ZModelPixel& p : px) {
            size_t i = (size_t)p.y * w + p.x;
            // The same strict test as the routines, so equal depth keeps the old pixel.
            if (p.depth > (*z)[i]) {
                (*z)[i] = p.depth;
                (*col)[i] = colour(p, (*col)[i]);
            }
        }
    }
    void Check(const std::vector<uint32_t>& col, const std::vector<uint16_t>& z, const char* what)
    {
        int w = target.vb.format.width, h = target.vb.format.height;
        int bad = 0;
        // Reporting stops after five mismatches.
        for (int y = 0; y < h && bad < 5; y++)
            for (int x = 0; x < w && bad < 5; x++) {
                if (target.Pixel(x, y) != col[(size_t)y * w + x] || Z(x, y) != z[(size_t)y * w + x]) {
                    ADD_FAILURE() << what << " at (" << x << "," << y << "): colour " << target.Pixel(x, y)
                                  << " want " << col[(size_t)y * w + x] << ", depth " << Z(x, y) << " want "
                                  << z[(size_t)y * w + x];
                    bad++;
                }
            }
    }
    void DrawSolid(Light kind, bool blend, rendDrawFace* face, float light)
    {
        switch (kind) {
        case UNLIT: blend ? rendRasterZBuf_DrawSolidUnlitBlend(face, &cel) : rendRasterZBuf_DrawSolidUnlit(face, &cel); break;
        case FLAT:
            blend ? rendRasterZBuf_DrawSolidFlatBlend(face, &cel, light) : rendRasterZBuf_DrawSolidFlat(face, &cel, light);
            break;
        case GOURAUD:
            blend ? rendRasterZBuf_DrawSolidGouraudBlend(face, &cel) : rendRasterZBuf_DrawSolidGouraud(face, &cel);
            break;
        }
    }
    // Every solid cell draws colour 0x5a unless a test changes it.
    rendCel cel{0, 0x5a, {}, 0, nullptr};
};

// A flat square over rows 4..11, columns 4..19, every vertex at one depth.
ZTestFace Square(float depth, float x0 = 4.0f, float x1 = 20.0f)
{
    ZTestFace f;
    // Covers rows ceil(4)..ceil(12)-1 = 4..11 and columns 4..19.
    f.verts = {{x0, 4.0f, depth}, {x1, 4.0f, depth}, {x1, 12.0f, depth}, {x0, 12.0f, depth}};
    return f;
}

// A stored depth of (65536 / w) >> 6 is 1024 / w rounded down: w 3 gives 341, w 100 gives 10.
TEST_F(ZBufSolid, StoredDepthIsWTimes1024RoundedDownAndNeverWraps)
{
    struct Case {
        float depth;
        uint16_t stored; // 0: never drawn over the clear
    };
    // w 1025 stores 0, which never beats the clear of 0, so nothing is drawn. 1/64 would give
    // 65536, but the clamp keeps 65472, and 1/100 is clamped the same way.
    const Case cases[] = {
        {1.0f, 1024},  {2.0f, 512},  {3.0f, 341}, {0.5f, 2048},   {100.0f, 10},
        {1024.0f, 1},  {1025.0f, 0}, {5000.0f, 0}, {1.0f / 32.0f, 32768},
        // Nearer than the buffer holds: the nearest storable value, not a wrap.
        {1.0f / 64.0f, 65472}, {1.0f / 100.0f, 65472},
    };
    for (int bpp : {8, 16}) {
        for (const Case& c : cases) {
            UseZTarget(64, 48, bpp);
            ZTestFace f = Square(c.depth);
            rendRasterZBuf_DrawSolidUnlit(f.Build(&faceMap.cmap), &cel);
            SCOPED_TRACE(c.depth);
            EXPECT_EQ(Z(4, 4), c.stored);
            EXPECT_EQ(Z(19, 11), c.stored);
            // The colour appears only where the depth beat the clear.
            EXPECT_EQ(target.Pixel(10, 8), c.stored ? SolidPixel(bpp, UNLIT, false, 0x5a, 0, 0, 0) : 0u);
            // The cells just outside the square keep the clear.
            EXPECT_EQ(Z(3, 4), 0);
            EXPECT_EQ(Z(20, 4), 0);
            EXPECT_EQ(Z(4, 12), 0);
        }
    }
}

// w 2 stores 512, which does not beat 512, so the second face changes nothing. w 1.5 stores
// floor(1024 / 1.5) = 682, which wins.
TEST_F(ZBufSolid, EqualDepthKeepsTheFirstFaceAndNearerWins)
{
    for (int bpp : {8, 16}) {
        for (bool blend : {false, true}) {
            UseZTarget(64, 48, bpp);
            ZTestFace a = Square(2.0f);
            cel.color = 1;
            rendRasterZBuf_DrawSolidUnlit(a.Build(&faceMap.cmap), &cel);
            uint32_t first = target.Pixel(8, 8);
            ZTestFace b = Square(2.0f);
            cel.color = 2;
            DrawSolid(UNLIT, blend, b.Build(&faceMap.cmap), 0);
            EXPECT_EQ(target.Pixel(8, 8), first);
            EXPECT_EQ(Z(8, 8), 512);
            ZTestFace c = Square(1.5f);
            // This face is drawn with cel.color still 2.
            rendRasterZBuf_DrawSolidUnlit(c.Build(&faceMap.cmap), &cel);
            EXPECT_EQ(target.Pixel(8, 8), SolidPixel(bpp, UNLIT, false, 2, 0, 0, 0));
            EXPECT_EQ(Z(8, 8), 682);
        }
    }
}

TEST_F(ZBufSolid, EverySolidCellMatchesTheModel)
{
    for (int bpp : {8, 16}) {
        for (Light kind : {UNLIT, FLAT, GOURAUD}) {
            for (bool blend : {false, true}) {
                for (int trial = 0; trial < 12; trial++) {
                    UseZTarget(64, 48, bpp);
                    RandomColor();
                    // Half the trials over a z-buffer that hides part of the face.
                    if (trial & 1) {
                        for (int y = 0; y < 48; y++)
                            for (int x = 0; x < 64; x++)
                                SetZ(x, y, (uint16_t)Rand(200));
                    }
                    ZTestFace f = RandomFace(rng, 3 + trial % 4, 64, 48, 5.0f, 40.0f);
                    rendDrawFace* face = f.Build(&faceMap.cmap);
                    // Light 20.7 is floored to row 20, the row that the expected colours use.
                    float light = 20.7f;
                    std::vector<uint32_t> col;
                    std::vector<uint16_t> z;
                    // The pixels and depths the face covers, without texture.
                    auto px = ZModelPixels(f, ZModelTex{}, 64, 48);
                    Expect(px,
                           [&](const ZModelPixel& p, uint32_t dest) {
                               return SolidPixel(bpp, kind, blend, 0x5a, 20, p.g, dest);
                           },
                           &col, &z);
                    DrawSolid(kind, blend, face, light);
                    SCOPED_TRACE(testing::Message() << "bpp " << bpp << " kind " << kind << " blend " << blend
                                                    << " trial " << trial);
                    Check(col, z, "solid");
                }
            }
        }
    }
}

TEST_F(ZBufSolid, OverlappingOpaqueFacesGiveOneImageInEitherOrder)
{
    for (int bpp : {8, 16}) {
        for (int trial = 0; trial < 20; trial++) {
            // Face a's depths (2..10) are all nearer than face b's (12..30), so depth alone
            // decides every shared pixel and the draw order must not matter.
            ZTestFace a = RandomFace(rng, 3 + trial % 3, 64, 48, 2.0f, 10.0f);
            ZTestFace b = RandomFace(rng, 3 + (trial + 1) % 3, 64, 48, 12.0f, 30.0f);
            std::vector<uint8_t> images[2];
            for (int order = 0; order < 2; order++) {
                UseZTarget(64, 48, bpp);
                for (int i = 0; i < 2; i++) {
                    ZTestFace& f = (i ^ order) ? b : a;
                    cel.color = (i ^ order) ? 0x33 : 0x44;
                    // A constant light keeps each face's colour the same in both orders.
                    f.lights.assign(f.verts.size(), 30.0f);
                    rendRasterZBuf_DrawSolidGouraud(f.Build(&faceMap.cmap), &cel);
                }
                // The snapshot includes the depth bytes, so both images must match in depth as
                // well as colour.
                images[order] = Snapshot();
            }
            EXPECT_EQ(images[0], images[1]) << "trial " << trial;
        }
    }
}

TEST_F(ZBufSolid, ASecondIdenticalDrawChangesNothing)
{
    for (int bpp : {8, 16}) {
        for (Light kind : {UNLIT, FLAT, GOURAUD}) {
            for (bool blend : {false, true}) {
                UseZTarget(64, 48, bpp);
                RandomColor();
                ZTestFace f = RandomFace(rng, 5, 64, 48, 3.0f, 30.0f);
                DrawSolid(kind, blend, f.Build(&faceMap.cmap), 17.0f);
                auto once = Snapshot();
                // Each pixel of the second draw has equal depth and fails the strict test, so even
                // a blend changes nothing.
                DrawSolid(kind, blend, f.Build(&faceMap.cmap), 17.0f);
                EXPECT_EQ(Snapshot(), once);
            }
        }
    }
}

TEST_F(ZBufSolid, TranslucentFaceStoresItsDepthWhereItBlends)
{
    for (int bpp : {8, 16}) {
        UseZTarget(64, 48, bpp);
        // Blending over a known old colour of 7.
        FillColor(7);
        ZTestFace glass = Square(2.0f);
        rendRasterZBuf_DrawSolidUnlitBlend(glass.Build(&faceMap.cmap), &cel);
        uint32_t blended = target.Pixel(8, 8);
        EXPECT_EQ(blended, SolidPixel(bpp, UNLIT, true, 0x5a, 0, 0, 7));
        EXPECT_EQ(Z(8, 8), 512);
        // w 4 stores 256, which loses to 512, so the blended pixel stays.
        ZTestFace behind = Square(4.0f);
        rendRasterZBuf_DrawSolidUnlit(behind.Build(&faceMap.cmap), &cel);
        EXPECT_EQ(target.Pixel(8, 8), blended);
        // w 1 stores 1024 and wins, replacing the blend with the opaque colour.
        ZTestFace front = Square(1.0f);
        rendRasterZBuf_DrawSolidUnlit(front.Build(&faceMap.cmap), &cel);
        EXPECT_EQ(target.Pixel(8, 8), SolidPixel(bpp, UNLIT, false, 0x5a, 0, 0, 0));
    }
}

TEST_F(ZBufSolid, PointsAndWireframeNeitherTestNorStoreDepth)
{
    for (int bpp : {8, 16}) {
        UseZTarget(64, 48, bpp);
        // Every depth test would fail against 0xffff, so whatever appears was drawn without one.
        FillZ(0xffff);
        const uint32_t pen = SolidPixel(bpp, UNLIT, false, 0x5a, 0, 0, 0);
        ZTestFace points;
        // x 10.9 lands on column 10.
        points.verts = {{10.9f, 3.0f, 50.0f}, {30.0f, 20.0f, 50.0f}};
        rendRasterZBuf_DrawPoints(points.Build(&faceMap.cmap), &cel);
        EXPECT_EQ(target.Pixel(10, 3), pen);
        EXPECT_EQ(target.Pixel(30, 20), pen);
        ZTestFace wire;
        wire.verts = {{5.0f, 10.0f, 50.0f}, {30.0f, 10.0f, 50.0f}, {30.0f, 30.0f, 50.0f}};
        rendRasterZBuf_DrawWireframe(wire.Build(&faceMap.cmap), &cel);
        EXPECT_EQ(target.Pixel(20, 10), pen);
        EXPECT_EQ(target.Pixel(30, 25), pen);
        for (int y = 0; y < 48; y++)
            for (int x = 0; x < 64; x++)
                ASSERT_EQ(Z(x, y), 0xffff);
    }
}

TEST_F(ZBufSolid, FlatRowsAreFlooredAndKeptOnTheTable)
{
    // Rows are floored and kept within 0..63: NaN gives 0 and infinity gives 63.
    const std::pair<float, int> cases[] = {{0.5f, 0}, {62.7f, 62}, {62.99f, 62}, {63.0f, 63},
                                           {70.0f, 63}, {-5.0f, 0},  {NAN, 0},      {INFINITY, 63}};
    for (int bpp : {8, 16}) {
        for (auto [light, row] : cases) {
            UseZTarget(64, 48, bpp);
            ZTestFace f = Square(2.0f);
            rendRasterZBuf_DrawSolidFlat(f.Build(&faceMap.cmap), &cel, light);
            EXPECT_EQ(target.Pixel(8, 8), SolidPixel(bpp, FLAT, false, 0x5a, row, 0, 0)) << light;
        }
    }
}

TEST_F(ZBufSolid, GouraudLightStepsThroughHiddenPixelsAndWrapsItsLevel)
{
    for (int bpp : {8, 16}) {
        UseZTarget(64, 48, bpp);
        // Light 0 at x = 0 rising to 64 at x = 64: level = column, and past 63 it wraps.
        ZTestFace f;
        // Rows ceil(2)..ceil(4)-1, that is rows 2 and 3, with the light rising by one level per
        // column.
        f.verts = {{0.0f, 2.0f, 2.0f}, {64.0f, 2.0f, 2.0f}, {64.0f, 4.0f, 2.0f}, {0.0f, 4.0f, 2.0f}};
        f.lights = {0.0f, 64.0f, 64.0f, 0.0f};
        // Even columns of row 2 are hidden behind 0xffff.
        for (int x = 0; x < 64; x += 2)
            SetZ(x, 2, 0xffff);
        rendRasterZBuf_DrawSolidGouraud(f.Build(&faceMap.cmap), &cel);
        // Each odd column still gets level x, so the light stepped through the hidden columns.
        for (int x = 1; x < 64; x += 2)
            EXPECT_EQ(target.Pixel(x, 2), SolidPixel(bpp, GOURAUD, false, 0x5a, 0, x, 0)) << x;
        EXPECT_EQ(target.Pixel(10, 2), 0u);
        EXPECT_EQ(Z(10, 2), 0xffff);
    }
}

TEST_F(ZBufSolid, CoverageRowsAndColumnsFollowTheCeilings)
{
    UseZTarget(64, 48, 8);
    ZTestFace f;
    f.verts = {{3.5f, 2.2f, 4.0f}, {12.0f, 2.2f, 4.0f}, {12.0f, 7.0f, 4.0f}, {3.5f, 7.0f, 4.0f}};
    rendRasterZBuf_DrawSolidUnlit(f.Build(&faceMap.cmap), &cel);
    // Rows ceil(2.2) = 3 through ceil(7) - 1 = 6, and columns ceil(3.5) = 4 through 11.
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 16; x++)
            EXPECT_EQ(Z(x, y) != 0, y >= 3 && y < 7 && x >= 4 && x < 12) << x << "," << y;
}

TEST_F(ZBufSolid, AOneRowSideStartsAtItsTopVertex)
{
    // Rows ceil(4.5)=5 .. ceil(5.5)-1: one row. The left side runs from
    // (10.2, w 1) to (14.2, w 2); moved down to the row it would start at
    // x 12.2, w 1.5, but a one-row side keeps its top vertex's own values.
    UseZTarget(64, 48, 8);
    ZTestFace f;
    f.verts = {{10.2f, 4.5f, 1.0f}, {30.0f, 4.5f, 2.0f}, {30.0f, 5.5f, 2.0f}, {14.2f, 5.5f, 0.5f}};
    rendRasterZBuf_DrawSolidUnlit(f.Build(&faceMap.cmap), &cel);
    // ceil(10.2) is 11, so column 10 stays clear.
    EXPECT_EQ(Z(10, 5), 0);
    // w 1 at x 10.2 to 0.5 at x 30 over the 19 pixels 11..29.
    float dw = (0.5f - 1.0f) * rendRasterTables_aRecip[19];
    float pre = (float)(11 * 65536 - (int32_t)std::floor(10.2f * 65536.0)) * (1.0f / 65536.0f);
    int32_t z0 = (int32_t)std::floor(((double)dw * pre + 1.0) * 65536.0);
    EXPECT_EQ(Z(11, 5), (uint16_t)(z0 >> 6));
    EXPECT_EQ(Z(11, 5), 1002);
    EXPECT_NE(Z(29, 5), 0);
    // The right edge at x 30 is excluded.
    EXPECT_EQ(Z(30, 5), 0);
    EXPECT_EQ(Z(11, 4), 0);
    EXPECT_EQ(Z(11, 6), 0);
}

TEST_F(ZBufSolid, TheRowStepsDepthByThePixelCountNotTheWidth)
{
    // Left x 0.9, right x 4.1: pixels 1..4 (n = 4), w from 1 to 0.5 over the row.
    UseZTarget(64, 48, 8);
    ZTestFace f;
    f.verts = {{0.9f, 1.0f, 1.0f}, {4.1f, 1.0f, 2.0f}, {4.1f, 2.0f, 2.0f}, {0.9f, 2.0f, 1.0f}};
    rendRasterZBuf_DrawSolidUnlit(f.Build(&faceMap.cmap), &cel);
    // The step is divided by the 4 pixels, not by the width of 3.2.
    float dw = (0.5f - 1.0f) * rendRasterTables_aRecip[4];
    int32_t zStep = (int32_t)std::floor((double)dw * 65536.0);
    // Prestep from x 0.9 to column 1.
    float pre = (float)(65536 - (int32_t)std::floor(0.9 * 65536.0)) * (1.0f / 65536.0f);
    int32_t z0 = (int32_t)std::floor(((double)dw * pre + 1.0) * 65536.0);
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(Z(1 + k, 1), (uint16_t)((z0 + k * zStep) >> 6)) << k;
}

TEST_F(ZBufSolid, OtherDepthShiftsShiftByTheCanvasValue)
{
    UseZTarget(64, 48, 16, 5);
    ZTestFace f = Square(2.0f);
    rendRasterZBuf_DrawSolidUnlit(f.Build(&faceMap.cmap), &cel);
    // At shift 5, w 2 stores 65536 / 2 >> 5 = 1024.
    EXPECT_EQ(Z(8, 8), 1024);
    // The clamp follows the shift: at shift 5 w stays below 32.
    ZTestFace n = Square(1.0f / 40.0f);
    rendRasterZBuf_DrawSolidUnlit(n.Build(&faceMap.cmap), &cel);
    EXPECT_EQ(Z(8, 8), 65472);
}

TEST_F(ZBufSolid, DegenerateAndUndrawableFacesDrawNothing)
{
    for (int bpp : {8, 16}) {
        UseZTarget(64, 48, bpp);
        auto before = Snapshot();
        // The faces cover w 0, NaN depth, a NaN x, a NaN light, corners all on one row, and a
        // negative depth.
        ZTestFace zero = Square(0.0f);
        rendRasterZBuf_DrawSolidUnlit(zero.Build(&faceMap.cmap), &cel);
        ZTestFace nanDepth = Square(NAN);
        rendRasterZBuf_DrawSolidFlat(nanDepth.Build(&faceMap.cmap), &cel, 3.0f);
        ZTestFace nanX = Square(2.0f);
        nanX.verts[1].x = NAN;
        rendRasterZBuf_DrawSolidUnlit(nanX.Build(&faceMap.cmap), &cel);
        ZTestFace nanLight = Square(2.0f);
        nanLight.lights = {1.0f, NAN, 1.0f, 1.0f};
        rendRasterZBuf_DrawSolidGouraud(nanLight.Build(&faceMap.cmap), &cel);
        ZTestFace line; // all corners on one row
        line.verts = {{1.0f, 5.0f, 1.0f}, {20.0f, 5.0f, 1.0f}, {40.0f, 5.0f, 1.0f}};
        rendRasterZBuf_DrawSolidUnlit(line.Build(&faceMap.cmap), &cel);
        ZTestFace negative = Square(-2.0f);
        rendRasterZBuf_DrawSolidUnlit(negative.Build(&faceMap.cmap), &cel);
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(ZBufSolid, MissingTablesDrawNothing)
{
    struct Case {
        int bpp;
        bool with16, withTrans, withLight8, withIndex;
        Light kind;
        bool blend;
    };
    // Each case draws without one table the cell reads: the 16-bit tables at 16 bits, translucency
    // for an 8-bit blend, the index table for a 16-bit blend, or the 8-bit light table for a lit
    // 8-bit cell.
    const Case cases[] = {
        {16, false, true, true, true, UNLIT, false},  {16, false, true, true, true, GOURAUD, true},
        {8, true, false, true, true, UNLIT, true},    {16, true, true, true, false, FLAT, true},
        {8, true, true, false, true, FLAT, false},    {8, true, true, false, true, GOURAUD, true},
    };
    for (const Case& c : cases) {
        UseZTarget(64, 48, c.bpp);
        rendTestColormap m;
        m.Init(c.with16, true);
        if (!c.withLight8)
            m.cmap.aLightLevels = nullptr;
        if (!c.withIndex)
            m.cmap.aRgbToIndex = nullptr;
        if (!c.withTrans)
            paletteMap.cmap.aTranslucency = nullptr;
        auto before = Snapshot();
        ZTestFace f = Square(2.0f);
        f.lights = {1, 2, 3, 4};
        DrawSolid(c.kind, c.blend, f.Build(&m.cmap), 5.0f);
        EXPECT_EQ(Snapshot(), before);
        paletteMap.Init();
        // Without any colormap at all, too.
        DrawSolid(c.kind, c.blend, f.Build(nullptr), 5.0f);
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(ZBufSolid, OnlyEightAndSixteenBitsWithADepthBufferAreDrawn)
{
    UseZTarget(64, 48, 8);
    // 24 bits per pixel is refused.
    target.vb.format.colorFormat.bpp = 24;
    auto before = Snapshot();
    ZTestFace f = Square(2.0f);
    rendRasterZBuf_DrawSolidUnlit(f.Build(&faceMap.cmap), &cel);
    EXPECT_EQ(Snapshot(), before);
    target.vb.format.colorFormat.bpp = 8;
    // Without a depth buffer nothing is drawn either.
    canvas.zBuffer = nullptr;
    rendRasterZBuf_DrawSolidUnlit(f.Build(&faceMap.cmap), &cel);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ZBufSolid, NoColumnLeftOfZeroOrBeyondTheCapIsTouched)
{
    // A buffer 2100 wide: the canvas cap keeps every row below column 2047.
    UseZTarget(2100, 4, 8);
    // The clip is set to the cap, so only the cap can stop the row.
    canvas.clipX1 = RENDCANVAS_MAX_WIDTH - 1;
    ZTestFace wide;
    wide.verts = {{-300.0f, 1.0f, 2.0f}, {2099.0f, 1.0f, 2.0f}, {2099.0f, 3.0f, 2.0f}, {-300.0f, 3.0f, 2.0f}};
    rendRasterZBuf_DrawSolidUnlit(wide.Build(&faceMap.cmap), &cel);
    // The part left of column 0 is clipped away, and column 0 has the depth of w 2.
    EXPECT_EQ(Z(0, 1), 512);
    EXPECT_EQ(Z(2046, 2), 512);
    EXPECT_EQ(Z(2047, 2), 0);
    EXPECT_EQ(target.Pixel(2050, 1), 0u);
    // Left of the buffer: the visible part has the depths of the whole row.
    UseZTarget(64, 48, 8);
    ZTestFace left;
    left.verts = {{-20.0f, 1.0f, 1.0f}, {20.0f, 1.0f, 2.0f}, {20.0f, 2.0f, 2.0f}, {-20.0f, 2.0f, 1.0f}};
    rendRasterZBuf_DrawSolidUnlit(left.Build(&faceMap.cmap), &cel);
    // The model steps from x -20, so matching depths show that the visible part keeps the prestep
    // of the whole row.
    auto px = ZModelPixels(left, ZModelTex{}, 64, 48);
    ASSERT_FALSE(px.empty());
    for (const ZModelPixel& p : px)
        EXPECT_EQ(Z(p.x, p.y), p.depth) << p.x;
    // The pitch padding before row 1 (the end of row 0) is untouched.
    for (size_t i = 64; i < (size_t)target.vb.format.pitch; i++)
        EXPECT_EQ(target.store[i], 0);
}

int g_asserts = 0;
// Counts calls to the assert hook.
void CountAssert(const char*, const char*, int) { g_asserts++; }

TEST_F(ZBufSolid, ANearPlaneCloserThanTheDepthBufferHoldsIsAsserted)
{
    static stdPlatformHooks hs;
    stdCore_InitDefaultHooks(&hs);
    // Platform asserts now go to CountAssert, so a failed assert is counted instead of stopping
    // the test.
    hs.assert = CountAssert;
    stdCore_Startup(&hs);
    rendFrustum frustum{};
    camera.frustum = &frustum;
    ZTestFace f = Square(2.0f);
    g_asserts = 0;
    // A near distance of 1/64 raises no assert, while 1/128 raises exactly one.
    frustum.nearDist = 1.0f / 64.0f;
    rendRasterZBuf_DrawSolidUnlit(f.Build(&faceMap.cmap), &cel);
    EXPECT_EQ(g_asserts, 0);
    frustum.nearDist = 1.0f / 128.0f;
    rendRasterZBuf_DrawSolidUnlit(f.Build(&faceMap.cmap), &cel);
    EXPECT_EQ(g_asserts, 1);
    camera.frustum = nullptr;
    // The default hooks are put back for later tests.
    stdCore_InitDefaultHooks(&hs);
    stdCore_Startup(&hs);
}

// ---------------------------------------------------------------------------
// Set-up choices, seen through the face state.

class ZBufSetup : public rendZBufFixture {
protected:
    rendTestTexture tex;
    void SetUp() override
    {
        rendZBufFixture::SetUp();
        // The texel is c + r.
        tex.Init(6, 6, 4, [](int, int c, int r) { return (uint8_t)(c + r); });
    }
    // Loads the face into the face state and runs the affine set-up.
    int SetupFace(ZTestFace& f, float minDepth)
    {
        rendDrawFace* face = f.Build(&faceMap.cmap, minDepth);
        if (!rendRasterZBuf_LoadFace(face, &tex.cel, 1))
            return -1;
        return rendRasterZBuf_SetupTexAffine(minDepth);
    }
};

TEST_F(ZBufSetup, BiasesFollowTheSignOfTheTextureGradient)
{
    struct Case {
        rendVector2 t[3];
        int32_t uBias, vBias;
    };
    // Triangle (0,0) (10,0) (0,10).
    const Case cases[] = {
        {{{0, 0}, {10, 0}, {0, 10}}, 0x8000, 0x8000},  // u right, v down
        {{{10, 10}, {0, 10}, {10, 0}}, 0x7fff, 0x7fff}, // both fall
        {{{5, 0}, {5, 0}, {5, 10}}, 0x8000, 0x8000},    // u constant: decided by y (>= 0)
        {{{5, 10}, {5, 10}, {5, 0}}, 0x8000, 0x7fff},   // u constant; v falls downward
        {{{0, 5}, {10, 5}, {0, 5}}, 0x8000, 0x8000},    // v constant along both
    };
    for (const Case& c : cases) {
        ZTestFace f;
        f.verts = {{0, 0, 1}, {10, 0, 1}, {0, 10, 1}};
        f.tex = {c.t[0], c.t[1], c.t[2]};
        ASSERT_EQ(SetupFace(f, 1.0f), 1);
        EXPECT_EQ(rendRasterZBuf_faceState.uBias, c.uBias);
        EXPECT_EQ(rendRasterZBuf_faceState.vBias, c.vBias);
    }
}

TEST_F(ZBufSetup, ATriangleTakesItsGradientVerticesInOrder)
{
    // Vertices 0, 1, 2 whatever the top and bottom: with the top at 2 the
    // gradient of u still comes from the plane of 0, 1, 2 (the only plane).
    ZTestFace f;
    f.verts = {{10, 20, 1}, {0, 30, 1}, {5, 0, 1}};
    f.tex = {{0, 0}, {-10, 0}, {-5, 0}};
    ASSERT_EQ(SetupFace(f, 1.0f), 1);
    EXPECT_EQ(rendRasterZBuf_faceState.uBias, 0x8000);
    EXPECT_EQ(rendRasterZBuf_faceState.vBias, 0x8000);
}

TEST_F(ZBufSetup, CandidatesOnTheMidLineLeaveTheVertexAfterTheTop)
{
    // A (top) = 0 at (0, 0), B (bottom) = 2 at (20, 20), mid-line x = 10.
    // Vertex 1 lies within 1.0 of the line A-B, so the search runs backwards
    // over vertex 3 alone, which is on the mid-line: C stays vertex 1. u is 0
    // along A-B; through vertex 1 it falls to the right, through 3 it grows.
    ZTestFace f;
    f.verts = {{0, 0, 1}, {10, 10.5f, 1}, {20, 20, 1}, {10, 15, 1}};
    f.tex = {{0, 0}, {1, 0}, {0, 0}, {-1, 0}};
    ASSERT_EQ(SetupFace(f, 1.0f), 1);
    EXPECT_EQ(rendRasterZBuf_faceState.uBias, 0x7fff);
    // Vertex 3 off the mid-line becomes C.
    f.verts[3].x = 14;
    ASSERT_EQ(SetupFace(f, 1.0f), 1);
    EXPECT_EQ(rendRasterZBuf_faceState.uBias, 0x8000);
}

TEST_F(ZBufSetup, MipLevelFromTheScaledNearestDepth)
{
    struct Case {
        int mips;
        float scale, depth;
        int level;
    };
    const Case cases[] = {
        {1, 1.0f, 500.0f, 0}, {2, 1.0f, 15.0f, 0}, {2, 1.0f, 25.0f, 1}, {2, 1.0f, 20.0f, 0},
        {3, 1.0f, 10.0f, 0},  {3, 1.0f, 10.5f, 1}, {3, 1.0f, 20.0f, 1}, {3, 1.0f, 90.0f, 2},
        {4, 1.0f, 40.0f, 2},  {4, 1.0f, 41.0f, 3}, {4, 2.0f, 6.0f, 1},  {4, 3.0f, 5.0f, 1},
    };
    for (const Case& c : cases) {
        tex.Init(6, 6, c.mips, [](int, int, int) { return (uint8_t)1; });
        rendCamera_SetMipScale(c.scale);
        ZTestFace f;
        f.verts = {{0, 0, 1}, {10, 0, 1}, {0, 10, 1}};
        f.tex = {{0, 0}, {10, 0}, {0, 10}};
        ASSERT_EQ(SetupFace(f, c.depth), 1);
        EXPECT_EQ(rendRasterZBuf_faceState.mipLevel, c.level) << c.mips << " " << c.scale << " " << c.depth;
    }
    rendCamera_SetMipScale(1.0f);
}

// 1/w goes from 1 at x 0 to 0.5 at x 10, so dInvZdX is -0.05.
TEST_F(ZBufSetup, PerspectiveSetUpRefusesNonFiniteGradientsAndKeepsItsDepthStep)
{
    ZTestFace f;
    f.verts = {{0, 0, 1}, {10, 0, 2}, {0, 10, 1}};
    f.tex = {{0, 0}, {10, 0}, {0, 10}};
    rendDrawFace* face = f.Build(&faceMap.cmap);
    ASSERT_EQ(rendRasterZBuf_LoadFace(face, &tex.cel, 1), 1);
    ASSERT_EQ(rendRasterZBuf_SetupTexPersp(1.0f), 1);
    const rendZBufFaceState& fs = rendRasterZBuf_faceState;
    EXPECT_FLOAT_EQ(fs.dInvZdX, -0.05f);
    EXPECT_EQ(fs.dInvZdXFixed, (int32_t)std::trunc((double)fs.dInvZdX * 65536.0));
    EXPECT_EQ(fs.uBias, 0x8000);
    // Collinear corners: k is infinite; the set-up reports it instead of
    // converting the gradient.
    ZTestFace g;
    // The corners lie on one line.
    g.verts = {{0, 0, 1}, {5, 5, 2}, {10, 10, 1}};
    g.tex = {{0, 0}, {10, 0}, {0, 10}};
    ASSERT_EQ(rendRasterZBuf_LoadFace(g.Build(&faceMap.cmap), &tex.cel, 1), 1);
    EXPECT_EQ(rendRasterZBuf_SetupTexPersp(1.0f), 0);
}

TEST_F(ZBufSetup, FillerChoiceByLevelPitch)
{
    // Pitches 8..256 pick entries 1..6; a pitch of 4, 512 or 48 (not a power of two) picks entry
    // 0.
    const std::pair<int, int> cases[] = {{8, 1}, {16, 2}, {32, 3}, {64, 4}, {128, 5}, {256, 6}, {4, 0}, {512, 0}, {48, 0}};
    for (auto [pitch, index] : cases) {
        // Only the pitch is set, so the choice depends on nothing else in the face state.
        rendRasterZBuf_faceState.texPitch = pitch;
        EXPECT_EQ(rendRasterZBuf_ChooseFiller(rendFillZBuf_aSpan8AffineFlat), rendFillZBuf_aSpan8AffineFlat[index]);
    }
}

} // namespace
