// The Direct3D flush on the recording 3D device: triangulation, vertex
// position, depth and texture scale, the colour of every light and effect
// combination, translucency and the alpha-variant latch, batches cut at the
// vertex limit, the upload retry, the texture order of z mode 2, and the
// renderer's hardware hooks.
#include <cmath>
#include <cstring>

#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Render/rendColormap.h"
#include "Render/rendCore.h"
#include "Render/rendDrawList.h"
#include "Render/rendFace.h"
#include "Render/rendMaterial.h"
#include "Win95/std3DTestUtil.h"

namespace {

using Tri = std::array<int, 3>;

// A colormap whose palette and light rows encode their inputs: entry i is
// (i, 2i, 3i) and light row r maps index i to i + r.
struct TestColormap {
    rendColormap cmap = {};
    std::vector<uint8_t> rows = std::vector<uint8_t>(RENDCOLORMAP_LIGHT_SIZE);
    TestColormap()
    {
        for (int i = 0; i < 256; i++) {
            cmap.palette[3 * i] = (uint8_t)i;
            cmap.palette[3 * i + 1] = (uint8_t)(2 * i);
            cmap.palette[3 * i + 2] = (uint8_t)(3 * i);
        }
        for (int r = 0; r < 64; r++)
            for (int i = 0; i < 256; i++)
                rows[r * 256 + i] = (uint8_t)(i + r);
        cmap.aLightLevels = rows.data();
        cmap.tintRed = cmap.tintGreen = cmap.tintBlue = 1.0f;
    }
};

// A texture of `mips` levels from a side x side 8-bit picture.
struct TestTexture {
    rendTexture texture = {};
    TestTexture(int side, int mips, bool keyed = false)
    {
        texture.numMips = mips;
        texture.flags = keyed ? RENDTEXTURE_KEYED : 0;
        for (int m = 0; m < mips; m++) {
            stdVBufferFormat format = {};
            format.width = format.height = side >> m;
            format.colorFormat = stdColor_cfIndexed8;
            texture.apMips[m] = stdDisplay_VBufferNew(&format, 0, 0, nullptr);
            std::memset(texture.apMips[m]->pixels, 3, (size_t)format.width * format.height);
        }
    }
    ~TestTexture()
    {
        std3D_PurgeTextureCache(); // an owner purges before it frees its entries
        for (int m = 0; m < texture.numMips; m++)
            stdDisplay_VBufferFree(texture.apMips[m]);
    }
};

class rendDrawListD3DTest : public std3DFixture {
protected:
    void SetUp() override
    {
        std3DFixture::SetUp();
        static stdPlatformHooks hs;
        stdCore_InitDefaultHooks(&hs);
        rendCore_Startup(&hs);
        rendCore_Close();
        rendCore_Open(1);
        rendCore_SetZMode(RENDCORE_Z_TEST_WRITE);
        rendCore_hardwareHooks = {std3D_BeginScene, std3D_EndScene, rendDrawList_FlushD3D};
        rendDrawList_Reset();
        rendColormap_pPalette = &palette.cmap;
        rendColormap_pCurrent = &palette.cmap;
        camera = rendCamera_New(90.0f, 0, 1.0f, 100.0f, 1.0f);
        rendCamera_SetCurrent(camera);
        for (int i = 0; i < 4; i++) {
            cels[i].color = 17;
            material.apCels[i] = &cels[i];
        }
        material.numCels = 4;
    }

    void TearDown() override
    {
        std3D_PurgeTextureCache(); // the textures' entries end with the test
        rendDrawList_Reset();
        rendCore_SetZMode(RENDCORE_Z_NONE);
        rendCore_SetRgbLighting(0);
        stdPalEffects_ResetEffect(&rendCore_colorEffect);
        rendCore_Close();
        rendCamera_pCurrent = nullptr;
        rendCamera_Free(camera);
        rendColormap_pPalette = nullptr;
        rendColormap_pCurrent = nullptr;
        std3DFixture::TearDown();
    }

    // Cel n draws the texture (null: solid).
    void UseTexture(int n, rendTexture* texture)
    {
        cels[n].flags = texture ? RENDCEL_TEXTURED : 0;
        cels[n].texture = texture;
    }

    // Queues a face of the given screen corners (all at one depth) with
    // texture coordinates equal to its corners.
    rendDrawFace* Queue(std::vector<std::pair<float, float>> corners, int g, int l, int cel = 0,
                        float depth = 2.0f, int type = 0)
    {
        rendDrawFace* face = rendDrawList_NewFace();
        if (!face)
            return nullptr;
        face->geometryMode = g;
        face->lightingMode = l;
        face->textureMode = 1;
        face->type = type;
        face->material = &material;
        face->celNum = cel;
        face->extraLight = 0.0f;
        face->light = 0.0f;
        face->faceLight = 0.0f;
        face->winding = 0;
        for (size_t i = 0; i < corners.size(); i++) {
            face->aVertices[i] = {corners[i].first, corners[i].second, depth};
            face->aTexVertices[i] = {corners[i].first, corners[i].second};
            face->aIntensities[i] = 0.0f;
            face->aGreen[i] = 0.0f;
            face->aBlue[i] = 0.0f;
        }
        return rendDrawList_AddFace(0, (unsigned)corners.size(), 7) ? face : nullptr;
    }

    rendDrawFace* QueueSquare(int g, int l, int cel = 0, float depth = 2.0f, int type = 0)
    {
        return Queue({{0, 0}, {16, 0}, {16, 16}, {0, 16}}, g, l, cel, depth, type);
    }

    // Every triangle drawn, in order.
    static std::vector<Tri> Triangles()
    {
        std::vector<Tri> out;
        for (const auto& e : EventsOf(PLAT3D_REC_TRIANGLES))
            for (const plat3DTriangleRecord& t : e.tris)
                out.push_back({t.v1, t.v2, t.v3});
        return out;
    }

    // The word of the first run: the states of the recording are replayed
    // onto a fresh word only where it matters, so tests read the colours
    // and the entries instead; this gives the texture handles in order.
    static std::vector<uint32_t> TextureHandles()
    {
        std::vector<uint32_t> out;
        for (const auto& e : plat3DRecord_Events())
            if (e.kind == PLAT3D_REC_STATE && e.a == PLAT3D_RS_TEXTUREHANDLE)
                out.push_back(e.b);
        return out;
    }

    int Flush()
    {
        const int result = rendDrawList_FlushD3D();
        rendDrawList_Reset();
        return result;
    }

    TestColormap palette;
    rendCamera* camera = nullptr;
    rendCel cels[4] = {};
    rendMaterial material = {};
};

// ---------------------------------------------------------------------------

TEST_F(rendDrawListD3DTest, PolygonsCloseFromBothEnds)
{
    Open({std3DTest_AlphaDevice()});
    ASSERT_NE(Queue({{0, 0}, {10, 0}, {0, 10}}, 3, 0), nullptr);
    ASSERT_NE(QueueSquare(2, 0), nullptr) << "wireframe: no vertices on this path";
    ASSERT_NE(QueueSquare(1, 0), nullptr) << "points: none either";
    ASSERT_NE(QueueSquare(3, 0), nullptr);
    ASSERT_NE(Queue({{0, 0}, {10, 0}, {12, 5}, {5, 10}, {0, 5}}, 3, 0), nullptr);
    ASSERT_EQ(Flush(), 1);
    const std::vector<Tri> want = {{2, 1, 0}, {6, 4, 3}, {6, 5, 4}, {11, 8, 7}, {11, 9, 8}, {10, 9, 11}};
    EXPECT_EQ(Triangles(), want);
    EXPECT_EQ(plat3DRecord_LastVertices().size(), 12u);
}

// A committed face of two corners has no triangle of its own: it draws
// nothing rather than name vertices beyond it, which would make the device
// refuse the whole batch.
TEST_F(rendDrawListD3DTest, FacesOfFewerThanThreeCornersDrawNothing)
{
    Open({std3DTest_AlphaDevice()});
    ASSERT_NE(Queue({{0, 0}, {10, 10}}, 3, 0), nullptr);
    ASSERT_NE(Queue({{0, 0}, {10, 0}, {0, 10}}, 3, 0), nullptr);
    ASSERT_EQ(Flush(), 1);
    EXPECT_EQ(Triangles(), (std::vector<Tri>{{2, 1, 0}}));
    EXPECT_TRUE(EventsOf(PLAT3D_REC_REJECTED).empty());
}

TEST_F(rendDrawListD3DTest, VertexPositionDepthAndTextureScale)
{
    Open({std3DTest_AlphaDevice()});
    std3D_SetTextureSizeLimits(16, 16, 256, 256); // level 1 (8 x 8) is raised to 16 x 16
    TestTexture tex(16, 2);
    UseTexture(1, &tex.texture);
    ASSERT_NE(Queue({{10.2f, 3.0f}, {20.0f, 3.5f}, {12.0f, 9.9f}}, 4, 0, 1, 2.0f), nullptr);
    ASSERT_NE(Queue({{0, 0}, {16, 0}, {0, 16}}, 4, 0, 1, 30.0f), nullptr); // beyond the second distance
    rendDrawFace* zero = Queue({{0, 0}, {16, 0}, {0, 16}}, 3, 0, 0, 2.0f);
    ASSERT_NE(zero, nullptr);
    zero->aVertices[0].z = 0.0f;
    ASSERT_EQ(Flush(), 1);
    const auto& v = plat3DRecord_LastVertices();
    ASSERT_EQ(v.size(), 9u);
    EXPECT_EQ(v[0].sx, 11.0f);
    EXPECT_EQ(v[0].sy, 3.0f);
    EXPECT_EQ(v[1].sx, 20.0f);
    EXPECT_EQ(v[1].sy, 4.0f);
    EXPECT_FLOAT_EQ(v[0].rhw, 0.5f * 0.03125f);
    EXPECT_FLOAT_EQ(v[0].sz, 0.5f / 100.0f) << "'greater': z grows with w";
    EXPECT_FLOAT_EQ(v[0].tu, 10.2f / 16.0f) << "level 0: scale 16";
    EXPECT_FLOAT_EQ(v[4].tu, 16.0f / 32.0f) << "level 1 raised to 16: scale 16 x 2";
    EXPECT_EQ(tex.texture.aD3DStates[1].loaded, 1);
    EXPECT_EQ(v[6].rhw, 0.0f) << "depth 0 gives w 0";
    EXPECT_EQ(v[6].sz, 0.0f);
    EXPECT_EQ(v[6].tu, 0.0f) << "solid faces have no texture coordinates";
    EXPECT_EQ(v[6].specular, 0u);
}

TEST_F(rendDrawListD3DTest, ColoursOfLightAndEffects)
{
    Open({std3DTest_AlphaDevice()});
    TestTexture tex(16, 1);
    UseTexture(1, &tex.texture);
    TestColormap tinted;
    tinted.cmap.tintRed = 0.5f;

    const auto red = [](uint32_t c) { return (int)(c >> 16 & 0xFF); };
    const auto green = [](uint32_t c) { return (int)(c >> 8 & 0xFF); };
    const auto blue = [](uint32_t c) { return (int)(c & 0xFF); };
    const struct {
        const char* what;
        int g, l;
        float faceLight;
        float fade;
        float tint[3];
        int filter[3];
        rendColormap* colormap;
        int r, gr, b;
    } rows[] = {
        {"unlit texture", 4, 0, 0, 1, {}, {}, nullptr, 255, 255, 255},
        {"fade 0.5", 4, 0, 0, 0.5f, {}, {}, nullptr, 127, 127, 127},
        {"tint 0.4 red", 4, 0, 0, 1, {0.4f, 0, 0}, {}, nullptr, 255, 204, 204},
        {"filter keeps red", 4, 0, 0, 1, {}, {1, 0, 0}, nullptr, 255, 0, 0},
        {"colormap tint", 4, 0, 0, 1, {}, {}, &tinted.cmap, 127, 255, 255},
        {"flat textured", 4, 1, 0.5f, 1, {}, {}, nullptr, 127, 127, 127},
        {"solid unlit: palette of the cel colour", 3, 0, 0, 1, {}, {}, nullptr, 17, 34, 51},
        {"solid flat: light row 31", 3, 1, 0.5f, 1, {}, {}, nullptr, 48, 96, 144},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        rendCore_colorEffect.fade = row.fade;
        rendCore_colorEffect.tintRed = row.tint[0];
        rendCore_colorEffect.tintGreen = row.tint[1];
        rendCore_colorEffect.tintBlue = row.tint[2];
        rendCore_colorEffect.filterRed = row.filter[0];
        rendCore_colorEffect.filterGreen = row.filter[1];
        rendCore_colorEffect.filterBlue = row.filter[2];
        rendDrawFace* face = QueueSquare(row.g, row.l, row.g == 4 ? 1 : 0);
        ASSERT_NE(face, nullptr);
        face->faceLight = row.faceLight;
        if (row.colormap)
            face->colormap = row.colormap;
        plat3DRecord_ClearEvents();
        ASSERT_EQ(Flush(), 1);
        const auto& v = plat3DRecord_LastVertices();
        ASSERT_EQ(v.size(), 4u);
        EXPECT_EQ(red(v[0].color), row.r);
        EXPECT_EQ(green(v[0].color), row.gr);
        EXPECT_EQ(blue(v[0].color), row.b);
        EXPECT_EQ(v[0].color >> 24, 255u);
        stdPalEffects_ResetEffect(&rendCore_colorEffect);
    }
}

// Mend: with RGB lighting a solid face's red channel, which shares its pool
// with the intensities, is raised once like green and blue, not twice.
TEST_F(rendDrawListD3DTest, SolidRgbLightRaisesEachChannelOnce)
{
    Open({std3DTest_AlphaDevice()});
    rendCore_SetRgbLighting(1);
    rendDrawFace* face = QueueSquare(3, 3);
    ASSERT_NE(face, nullptr);
    for (int i = 0; i < 4; i++) {
        face->aRed[i] = 0.2f;
        face->aGreen[i] = 0.4f;
        face->aBlue[i] = 0.0f;
    }
    face->faceLight = 0.1f;
    ASSERT_EQ(Flush(), 1);
    const uint32_t c = plat3DRecord_LastVertices().at(0).color;
    // Light row 0 of cel colour 17 is (17, 34, 51); the channels add 0.3,
    // 0.5 and 0.1 of 255.
    EXPECT_EQ((int)(c >> 16 & 0xFF), 17 + 77);
    EXPECT_EQ((int)(c >> 8 & 0xFF), 34 + 128);
    EXPECT_EQ((int)(c & 0xFF), 51 + 26);
}

TEST_F(rendDrawListD3DTest, TranslucencyAndTheAlphaVariantLatch)
{
    TestTexture a(16, 1), b(16, 1), keyed(16, 1, true);
    UseTexture(1, &a.texture);
    UseTexture(2, &b.texture);
    UseTexture(3, &keyed.texture);

    // Vertex alpha: alpha 90 on the vertices, opaque state sets.
    Open({std3DTest_AlphaDevice()});
    ASSERT_NE(QueueSquare(4, 0, 1, 2.0f, RENDFACE_TRANSLUCENT), nullptr);
    ASSERT_NE(QueueSquare(4, 0, 3), nullptr);
    ASSERT_EQ(Flush(), 1);
    EXPECT_EQ(plat3DRecord_LastVertices().at(0).color >> 24, 90u);
    EXPECT_EQ(plat3DRecord_LastVertices().at(4).color >> 24, 255u);
    EXPECT_EQ(a.texture.aD3DStates[0].loaded, 1);
    bool blend = false, modulateAlpha = false;
    for (const auto& e : plat3DRecord_Events()) {
        blend |= e.kind == PLAT3D_REC_STATE && e.a == PLAT3D_RS_ALPHABLENDENABLE && e.b == 1;
        modulateAlpha |= e.kind == PLAT3D_REC_STATE && e.a == PLAT3D_RS_TEXTUREMAPBLEND &&
                         e.b == PLAT3D_TBLEND_MODULATEALPHA;
    }
    EXPECT_TRUE(blend) << "bit 9 for the translucent face";
    EXPECT_TRUE(modulateAlpha) << "bit 10 for the keyed texture";
    std3D_PurgeTextureCache();
    std3D_Close();
    std3D_Shutdown();

    // No vertex alpha: the first translucent face latches the alpha sets
    // for itself and every later face of the flush, at alpha 255.
    Open({std3DTest_NoVertexAlphaDevice()});
    ASSERT_NE(QueueSquare(4, 0, 1), nullptr);
    ASSERT_NE(QueueSquare(4, 0, 1, 2.0f, RENDFACE_TRANSLUCENT), nullptr);
    ASSERT_NE(QueueSquare(4, 0, 2), nullptr);
    ASSERT_EQ(Flush(), 1);
    for (const plat3DTLVertex& v : plat3DRecord_LastVertices())
        EXPECT_EQ(v.color >> 24, 255u);
    EXPECT_EQ(a.texture.aD3DStates[0].loaded, 1) << "before the latch";
    EXPECT_EQ(a.texture.aD3DAlphaStates[0].loaded, 1);
    EXPECT_EQ(b.texture.aD3DStates[0].loaded, 0) << "after the latch";
    EXPECT_EQ(b.texture.aD3DAlphaStates[0].loaded, 1);
    EXPECT_EQ(b.texture.aD3DAlphaStates[0].alpha, 1);

    // The latch ends with the flush.
    ASSERT_NE(QueueSquare(4, 0, 2), nullptr);
    ASSERT_EQ(Flush(), 1);
    EXPECT_EQ(b.texture.aD3DStates[0].loaded, 1);
}

TEST_F(rendDrawListD3DTest, BatchesCloseBeforeTheVertexLimit)
{
    Open({std3DTest_AlphaDevice(30)});
    for (int i = 0; i < 10; i++)
        ASSERT_NE(QueueSquare(3, 0), nullptr);
    ASSERT_EQ(Flush(), 1);
    int total = 0;
    for (const auto& e : EventsOf(PLAT3D_REC_EXECUTE)) {
        EXPECT_LT(e.a, 30u);
        EXPECT_EQ(e.a % 4, 0u) << "faces are never split";
        total += (int)e.a;
    }
    EXPECT_EQ(total, 40);
    EXPECT_EQ(EventsOf(PLAT3D_REC_EXECUTE).size(), 2u) << "28 + 12";
    EXPECT_TRUE(EventsOf(PLAT3D_REC_REJECTED).empty());
}

TEST_F(rendDrawListD3DTest, UploadRetriesOnceInAFreshBatchThenGivesUp)
{
    plat3DRecord_SetTextureMemory(16 * 16 * 2); // one 16 x 16 texture
    Open({std3DTest_AlphaDevice()});
    TestTexture a(16, 1), b(16, 1), big(32, 1);
    UseTexture(1, &a.texture);
    UseTexture(2, &b.texture);
    UseTexture(3, &big.texture);
    ASSERT_NE(QueueSquare(4, 0, 1), nullptr);
    ASSERT_NE(QueueSquare(4, 0, 2), nullptr); // no room while a is in the batch: retried after it
    ASSERT_NE(QueueSquare(4, 0, 3), nullptr); // never fits
    ASSERT_NE(QueueSquare(3, 0), nullptr);    // dropped with it
    EXPECT_EQ(Flush(), 0);
    const auto executes = EventsOf(PLAT3D_REC_EXECUTE);
    ASSERT_EQ(executes.size(), 2u);
    EXPECT_EQ(executes[0].a, 4u);
    EXPECT_EQ(executes[1].a, 4u);
    // Mend: the retried face takes its first vertex in the fresh batch (not
    // the count from before the batch closed), so its triangles are drawn.
    EXPECT_EQ(Triangles().size(), 4u);
    EXPECT_TRUE(EventsOf(PLAT3D_REC_REJECTED).empty());
    EXPECT_EQ(a.texture.aD3DStates[0].loaded, 0) << "evicted for b in the retry";
    EXPECT_EQ(b.texture.aD3DStates[0].loaded, 0) << "drawn, then given up in the vain try for big";
    EXPECT_EQ(big.texture.aD3DStates[0].loaded, 0);
    EXPECT_EQ(std3D_numCachedTextures, 0);
}

TEST_F(rendDrawListD3DTest, ZModeTwoGroupsTexturesOpaqueFirst)
{
    TestTexture plain(16, 1), keyed(16, 1, true);
    UseTexture(1, &plain.texture);
    UseTexture(3, &keyed.texture);
    for (int zMode : {RENDCORE_Z_TEST_WRITE, RENDCORE_Z_NONE}) {
        SCOPED_TRACE(zMode);
        Open({std3DTest_AlphaDevice()});
        rendCore_SetZMode(zMode);
        ASSERT_NE(QueueSquare(4, 0, 3), nullptr);
        ASSERT_NE(QueueSquare(4, 0, 1), nullptr);
        ASSERT_NE(QueueSquare(4, 0, 3), nullptr);
        ASSERT_EQ(Flush(), 1);
        const uint32_t hp = plain.texture.aD3DStates[0].handle, hk = keyed.texture.aD3DStates[0].handle;
        if (zMode == RENDCORE_Z_TEST_WRITE)
            EXPECT_EQ(TextureHandles(), (std::vector<uint32_t>{hp, hk})) << "one change: opaque, then keyed";
        else
            EXPECT_EQ(TextureHandles(), (std::vector<uint32_t>{hk, hp, hk})) << "queue order";
        std3D_PurgeTextureCache();
        std3D_Close();
        std3D_Shutdown();
    }

    std3DCachedTexture low = {}, high = {};
    low.alpha = 1;
    const struct {
        std3DCachedTexture *a, *b;
        int want;
    } rows[] = {{&low, &low, 0}, {&high, &low, -1}, {&low, &high, 1}};
    for (const auto& row : rows) {
        const std3DTriangle ta = {{0, 1, 2}, 0, row.a}, tb = {{0, 1, 2}, 0, row.b};
        EXPECT_EQ(rendDrawList_CompareBatchTextures(&ta, &tb), row.want);
    }
}

TEST_F(rendDrawListD3DTest, HardwareHooksBracketTheFrame)
{
    Open({std3DTest_AlphaDevice()});
    // The palette colormap reaches the texture tables.
    rendColormap_pPalette = nullptr;
    ASSERT_EQ(rendColormap_SetPaletteColormap(&palette.cmap), 1);
    EXPECT_EQ(std3D_aPlainTable[17], (uint16_t)((17 >> 3) << 11 | (34 >> 2) << 5 | (51 >> 3)));

    stdVBufferFormat format = {};
    format.width = 64;
    format.height = 64;
    format.colorFormat = stdColor_cfRGB565;
    tVBuffer* color = stdDisplay_VBufferNew(&format, 0, 0, nullptr);
    rendCanvas* canvas = rendCanvas_New(RENDCANVAS_CLEAR_Z, color, nullptr, 0, 0, 0, 0, 6);
    rendCamera_SetCanvas(camera, canvas);
    rendCore_SetFlags(rendCore_GetFlags() | RENDCORE_CLEAR_ZBUFFER);
    plat3DRecord_ClearEvents();
    rendCore_StartFrame();
    ASSERT_NE(QueueSquare(3, 0), nullptr);
    rendCore_EndFrame();
    const auto& ev = plat3DRecord_Events();
    ASSERT_GE(ev.size(), 4u);
    EXPECT_EQ(ev[0].kind, PLAT3D_REC_CLEARZ);
    EXPECT_EQ(ev[1].kind, PLAT3D_REC_BEGINSCENE);
    EXPECT_EQ(ev[2].kind, PLAT3D_REC_EXECUTE);
    EXPECT_EQ(ev.back().kind, PLAT3D_REC_ENDSCENE);
    EXPECT_EQ(rendDrawList_numFaces, 0);
    rendCamera_SetCanvas(camera, nullptr);
    rendCanvas_Free(canvas);
    stdDisplay_VBufferFree(color);
}

} // namespace
