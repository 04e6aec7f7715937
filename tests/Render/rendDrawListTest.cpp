// The draw list: commits and their refusals, pool edges, the automatic flush,
// the flush paths, the depth sort, and the per-face dispatchers reaching the
// right rasteriser head with the right light for every mode combination.
#include <cmath>
#include <cstring>
#include <functional>

#include "Render/rendFace.h"
#include "Render/rendMaterial.h"
#include "rendCoreTestUtil.h"

namespace {

// A material of three cels: 0 solid, 1 textured, 2 textured and keyed.
struct rendDrawListTestMaterial {
    // The keyed texture differs from this one only in RENDTEXTURE_KEYED, so the head a textured
    // cel reaches can change only in its "Keyed" part between cels 1 and 2.
    rendTexture plain = {};
    rendTexture keyed = {};
    rendCel cels[3] = {};
    rendMaterial material = {};

    // The cels point at this object's textures and the material points at its cels, so a copy of
    // the object would still point into the original; the fixture keeps it as a member, alive for
    // the whole test.
    rendDrawListTestMaterial()
    {
        keyed.flags = RENDTEXTURE_KEYED;
        // Cel 0 gets no RENDCEL_TEXTURED flag, which makes it the solid cel: a textured face that
        // names it is drawn by a solid head.
        cels[0].color = 17;
        cels[1].flags = RENDCEL_TEXTURED;
        cels[1].texture = &plain;
        cels[2].flags = RENDCEL_TEXTURED;
        cels[2].texture = &keyed;
        // Three cels give the range that cel choice clamps into: a cel number of 7 lands on cel 2.
        material.numCels = 3;
        for (int i = 0; i < 3; i++)
            material.apCels[i] = &cels[i];
    }
};

class rendDrawListTest : public rendCoreFixture {
protected:
    // Takes a face and gives it the vertices (screen x, y, depth).
    rendDrawFace* NewFace(std::initializer_list<rendVector3> vertices)
    {
        // Returns null when any pool lacks a face's reserve of entries; nothing is counted until
        // the caller commits with rendDrawList_AddFace.
        rendDrawFace* face = rendDrawList_NewFace();
        if (!face)
            return nullptr;
        int i = 0;
        for (const rendVector3& v : vertices)
            face->aVertices[i++] = v;
        return face;
    }

    // A committed textured triangle at the given depth.
    rendDrawFace* QueueTriangle(float depth, int celNum = 1)
    {
        // The right-angled corners cover distinct screen rows and columns, so the commit accepts
        // them, and with all three at one depth the face's minDepth equals the depth passed in,
        // which the sort test reads back.
        rendDrawFace* face = NewFace({{0, 0, depth}, {10, 0, depth}, {0, 10, depth}});
        if (!face)
            return nullptr;
        // Textured geometry, unlit, affine: with cel 1 this reaches the DrawAffineUnlit head of
        // whichever rasteriser family the flush picks.
        face->geometryMode = 4;
        face->lightingMode = 0;
        face->textureMode = 0;
        face->type = 0;
        face->material = &mat.material;
        face->celNum = celNum;
        face->flags = 0;
        // Mask 3 advances the vertex and texture-vertex pools but not the intensity pool; a
        // refused commit gives null so each caller's ASSERT_NE stops the test.
        return rendDrawList_AddFace(0, 3, 3) ? face : nullptr;
    }

    rendDrawListTestMaterial mat;
};

// ---------------------------------------------------------------------------
// Commit.

TEST_F(rendDrawListTest, CommitTable)
{
    // Each row gives a polygon, the commit's result and the bounds it should store; the x and y
    // bounds are the coordinates rounded up, e.g. 10.2 gives minX 11 and 8.5 gives maxY 9, and
    // -3.5 gives -3.
    const struct {
        const char* what;
        std::vector<rendVector3> vertices;
        int want;
        int minX, maxX, minY, maxY, top, bottom;
        float minDepth, maxDepth;
    } rows[] = {
        {"triangle", {{0, 0, 5}, {10, 0, 6}, {0, 10, 7}}, 1, 0, 10, 0, 10, 0, 2, 5, 7},
        {"fractional x", {{10.2f, 1, 2}, {20.0f, 1, 3}, {15, 8.5f, 4}}, 1, 11, 20, 1, 9, 0, 2, 2, 4},
        {"ties take the first", {{0, 5, 1}, {4, 3, 1}, {8, 3, 1}, {8, 9, 1}, {0, 9, 1}}, 1, 0, 8, 3, 9, 1, 3, 1, 1},
        {"negative coordinates", {{-3.5f, -2.5f, 1}, {4, -2.5f, 2}, {0, 6, 3}}, 1, -3, 4, -2, 6, 0, 2, 1, 3},
        {"one screen y", {{0, 4, 1}, {5, 4, 1}, {9, 4, 1}}, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},
        {"one screen x", {{3, 0, 1}, {3, 5, 1}, {3, 9, 1}}, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},
        {"a single point", {{3, 3, 1}}, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},
        {"not a number", {{NAN, 0, 1}, {5, 0, 1}, {0, 5, 1}}, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},
    };
    // The key is set once and must be stamped on every accepted face.
    rendCore_SetFaceKey(0x12345);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row starts on an empty list, so its face sits on the first entry of every pool,
        // which the refusal check below depends on.
        rendDrawList_Reset();
        rendDrawFace* face = rendDrawList_NewFace();
        ASSERT_NE(face, nullptr);
        for (size_t i = 0; i < r.vertices.size(); i++)
            face->aVertices[i] = r.vertices[i];
        const unsigned n = static_cast<unsigned>(r.vertices.size());
        // Mask 7 names all three pools, so a refusal must leave all three counts at zero.
        EXPECT_EQ(rendDrawList_AddFace(0, n, 7), r.want);
        if (!r.want) {
            // Refused: nothing counted, no pool advanced, the next face reuses the entries.
            EXPECT_EQ(rendDrawList_numFaces, 0);
            EXPECT_EQ(rendDrawList_numVertices, 0);
            EXPECT_EQ(rendDrawList_numTexVertices, 0);
            EXPECT_EQ(rendDrawList_numIntensities, 0);
            // After a refusal the next face is handed the very same first vertex entries.
            EXPECT_EQ(rendDrawList_NewFace()->aVertices, &rendDrawList_aVertexPool[0]);
            continue;
        }
        EXPECT_EQ(rendDrawList_numFaces, 1);
        EXPECT_EQ(face->numVertices, n);
        EXPECT_EQ(face->faceKey, 0x12345);
        EXPECT_EQ(face->minX, r.minX);
        EXPECT_EQ(face->maxX, r.maxX);
        EXPECT_EQ(face->minY, r.minY);
        EXPECT_EQ(face->maxY, r.maxY);
        // In the "ties take the first" row two corners share the top y of 3 and two share the
        // bottom y of 9: the top is corner 1 and the bottom corner 3, the first of each pair.
        EXPECT_EQ(face->topVertex, r.top);
        EXPECT_EQ(face->bottomVertex, r.bottom);
        // Depths are copied from z, so exact comparison is right: z of 5, 6, 7 give 5 and 7.
        EXPECT_EQ(face->minDepth, r.minDepth);
        EXPECT_EQ(face->maxDepth, r.maxDepth);
    }
}

TEST_F(rendDrawListTest, CommitStampsTheCurrentColormap)
{
    rendColormap cmap = {};
    // The commit copies the colormap that is current at that moment into the face.
    rendColormap_pCurrent = &cmap;
    rendDrawFace* face = QueueTriangle(1.0f);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->colormap, &cmap);
    // Cleared here because the stack colormap dies with the test.
    rendColormap_pCurrent = nullptr;
}

TEST_F(rendDrawListTest, PoolMaskAdvancesTheNamedPools)
{
    // Bit 0 of the mask names the vertex pool, bit 1 texture vertices, bit 2 intensities; each
    // named pool advances by the face's 4 corners, e.g. mask 5 gives counts 4, 0, 4.
    const struct {
        int mask;
        int wantVertices, wantTex, wantIntensities;
    } rows[] = {{0, 0, 0, 0}, {1, 4, 0, 0}, {3, 4, 4, 0}, {5, 4, 0, 4}, {7, 4, 4, 4}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mask);
        rendDrawList_Reset();
        NewFace({{0, 0, 1}, {8, 0, 1}, {8, 8, 1}, {0, 8, 1}});
        ASSERT_EQ(rendDrawList_AddFace(0, 4, r.mask), 1);
        EXPECT_EQ(rendDrawList_numVertices, r.wantVertices);
        EXPECT_EQ(rendDrawList_numTexVertices, r.wantTex);
        EXPECT_EQ(rendDrawList_numIntensities, r.wantIntensities);
        rendDrawFace* next = rendDrawList_NewFace();
        EXPECT_EQ(next, &rendDrawList_aFaces[1]);
        EXPECT_EQ(next->aVertices, &rendDrawList_aVertexPool[r.wantVertices]);
        EXPECT_EQ(next->aTexVertices, &rendDrawList_aTexVertexPool[r.wantTex]);
        EXPECT_EQ(next->aIntensities, &rendDrawList_aIntensityPool[r.wantIntensities]);
        // Red has no pool of its own: it shares the intensity entries, while green and blue use
        // their own pools at the intensity count.
        EXPECT_EQ(next->aRed, next->aIntensities);
        EXPECT_EQ(next->aGreen, &rendDrawList_aGreenPool[r.wantIntensities]);
        EXPECT_EQ(next->aBlue, &rendDrawList_aBluePool[r.wantIntensities]);
    }
}

// A face needs 32 free entries in every pool.
TEST_F(rendDrawListTest, PoolEdges)
{
    // Each pool is checked alone, with the other two left empty by the reset.
    int* counts[] = {&rendDrawList_numVertices, &rendDrawList_numTexVertices, &rendDrawList_numIntensities};
    for (int* count : counts) {
        for (int freeEntries : {28, 31, 32, 33}) {
            SCOPED_TRACE(testing::Message() << "free " << freeEntries);
            rendDrawList_Reset();
            *count = RENDDRAWLIST_POOL_SIZE - freeEntries;
            rendDrawFace* face = rendDrawList_NewFace();
            // A face is handed out only with at least 32 free entries: 28 and 31 are refused, 32
            // and 33 are accepted.
            EXPECT_EQ(face != nullptr, freeEntries >= 32);
        }
    }
    // The last face that fits can use all 32 of its entries.
    rendDrawList_Reset();
    rendDrawList_numVertices = RENDDRAWLIST_POOL_SIZE - 32;
    rendDrawFace* face = rendDrawList_NewFace();
    ASSERT_NE(face, nullptr);
    for (int i = 0; i < 32; i++)
        face->aVertices[i] = {static_cast<float>(i), static_cast<float>(i % 3), 1.0f};
    EXPECT_EQ(rendDrawList_AddFace(0, 32, 1), 1);
    // The count reaches the pool size exactly, leaving no room for another face's reserve.
    EXPECT_EQ(rendDrawList_numVertices, RENDDRAWLIST_POOL_SIZE);
    EXPECT_EQ(rendDrawList_NewFace(), nullptr);
}

// A face of more vertices than a face's reserve would run past the pools.
TEST_F(rendDrawListTest, PoolRefusesAFaceThatDoesNotFit)
{
    rendDrawList_numVertices = RENDDRAWLIST_POOL_SIZE - 32;
    rendDrawFace* face = rendDrawList_NewFace();
    ASSERT_NE(face, nullptr);
    for (int i = 0; i < 32; i++)
        face->aVertices[i] = {static_cast<float>(i), static_cast<float>(i % 3), 1.0f};
    // 33 corners exceed the face's reserve of 32 and zero corners are no polygon; both are refused
    // without moving any count.
    EXPECT_EQ(rendDrawList_AddFace(0, 33, 1), 0);
    EXPECT_EQ(rendDrawList_AddFace(0, 0, 1), 0);
    EXPECT_EQ(rendDrawList_numFaces, 0);
    EXPECT_EQ(rendDrawList_numVertices, RENDDRAWLIST_POOL_SIZE - 32);

    // A commit without a face taken first (no pool entries behind it) is refused too.
    rendDrawList_Reset();
    // A zeroed face has no pool entries behind it, so its commit is refused even though three
    // corners are named.
    std::memset(&rendDrawList_aFaces[0], 0, sizeof(rendDrawFace));
    EXPECT_EQ(rendDrawList_AddFace(0, 3, 1), 0);
}

// ---------------------------------------------------------------------------
// Queue and flush.

TEST_F(rendDrawListTest, FullQueueFlushesOnTheNextFace)
{
    // Distinct depths 1 to 1024 fill the queue to its limit without any flush.
    for (int i = 0; i < RENDDRAWLIST_MAX_FACES; i++) {
        ASSERT_NE(QueueTriangle(1.0f + i), nullptr) << i;
    }
    EXPECT_EQ(rendDrawList_numFaces, 1024);
    // Faces are only queued, never drawn, while the queue has room.
    EXPECT_EQ(rendRasterStubs_NumCalls(), 0);
    // A commit with a full queue and no face taken is refused.
    EXPECT_EQ(rendDrawList_AddFace(0, 3, 3), 0);

    // Taking a face from a full queue first flushes every queued face and then hands out entry 0
    // of the emptied pools.
    rendDrawFace* face = rendDrawList_NewFace();
    EXPECT_EQ(face, &rendDrawList_aFaces[0]);
    EXPECT_EQ(face->aVertices, &rendDrawList_aVertexPool[0]);
    EXPECT_EQ(rendDrawList_numFaces, 0);
    EXPECT_EQ(rendDrawList_facesDrawn, 1024);
    // With z mode none from the fixture, each of the 1024 faces reached the NoZ affine unlit head
    // exactly once.
    EXPECT_EQ(rendTest_CallsStartingWith("rendRasterNoZ_DrawAffineUnlit").size(), 1024u);
}

// Counts calls of the hardware hook; the matrix test zeroes it before each combination.
int rendDrawListTest_numHardwareFlushes = 0;
int rendDrawListTest_HardwareFlush()
{
    rendDrawListTest_numHardwareFlushes++;
    // Returns 1 as the success result of a flush.
    return 1;
}

// hardware x span buffer x z mode: which path takes the queue.
TEST_F(rendDrawListTest, FlushPathMatrix)
{
    // Only the flush hook is set; the fixture's teardown clears all the hooks again.
    rendCore_hardwareHooks.flushDrawList = rendDrawListTest_HardwareFlush;
    for (int hardware : {0, 1}) {
        for (int span : {0, 1, 2}) {
            for (int z : {0, 1, 2, 3}) {
                SCOPED_TRACE(testing::Message() << "hardware " << hardware << " span " << span << " z " << z);
                rendCore_hardware = hardware;
                rendCore_SetSpanBufferMode(span);
                rendCore_SetZMode(z);
                rendDrawListTest_numHardwareFlushes = 0;
                rendRasterStubs_ClearCalls();
                rendDrawList_facesDrawn = 0;
                ASSERT_NE(QueueTriangle(2.0f), nullptr);
                ASSERT_NE(QueueTriangle(3.0f), nullptr);
                rendDrawList_Flush();

                // Hardware wins over any span or z mode; without it, span mode 1 goes to the
                // scanline path, span 0 with z 0 to NoZ and span 0 with z 2 to ZBuf, while the
                // other cells (span 2, or z 1 or 3) reach none of the heads counted here.
                const bool wantHardware = hardware > 0;
                const bool wantSpan = !wantHardware && span == 1;
                const bool wantNoZ = !wantHardware && span == 0 && z == 0;
                const bool wantZBuf = !wantHardware && span == 0 && z == 2;
                EXPECT_EQ(rendDrawListTest_numHardwareFlushes, wantHardware ? 1 : 0);
                const std::vector<std::string> wantScanline =
                    wantSpan ? std::vector<std::string>{"rendScanline_Reset", "rendScanline_DrawFaces"}
                             : std::vector<std::string>{};
                EXPECT_EQ(rendTest_CallsStartingWith("rendScanline_"), wantScanline);
                EXPECT_EQ(rendTest_CallsStartingWith("rendRasterNoZ_").size(), wantNoZ ? 2u : 0u);
                EXPECT_EQ(rendTest_CallsStartingWith("rendRasterZBuf_").size(), wantZBuf ? 2u : 0u);
                // Whatever the path, the faces count as drawn and the queue empties.
                EXPECT_EQ(rendDrawList_facesDrawn, 2);
                EXPECT_EQ(rendDrawList_numFaces, 0);
                EXPECT_EQ(rendDrawList_numVertices, 0);
                EXPECT_EQ(rendDrawList_numTexVertices, 0);
            }
        }
    }
    // Put back so later tests run on the software paths.
    rendCore_hardware = 0;
}

TEST_F(rendDrawListTest, EmptyFlushDrawsNothing)
{
    rendCore_SetSpanBufferMode(1);
    // An empty queue makes no call at all, not even the scanline reset.
    rendDrawList_Flush();
    EXPECT_EQ(rendRasterStubs_NumCalls(), 0);
}

TEST_F(rendDrawListTest, ResetEmptiesWithoutDrawing)
{
    QueueTriangle(1.0f);
    // Reset reports 0 and drops the queued face, which then never counts as drawn.
    EXPECT_EQ(rendDrawList_Reset(), 0);
    EXPECT_EQ(rendDrawList_numFaces, 0);
    EXPECT_EQ(rendDrawList_numVertices, 0);
    rendDrawList_Flush();
    EXPECT_EQ(rendRasterStubs_NumCalls(), 0);
    EXPECT_EQ(rendDrawList_facesDrawn, 0);
}

TEST_F(rendDrawListTest, CompareDepthFarthestFirst)
{
    rendDrawFace a = {}, b = {};
    a.minDepth = 5.0f;
    b.minDepth = 2.0f;
    // Returns -1 when the first face is deeper, so a sort with this comparison puts larger
    // minDepth first.
    EXPECT_EQ(rendDrawList_CompareDepth(&a, &b), -1);
    EXPECT_EQ(rendDrawList_CompareDepth(&b, &a), 1);
    EXPECT_EQ(rendDrawList_CompareDepth(&a, &a), 0);
}

TEST_F(rendDrawListTest, SortModeTwoDrawsFarthestFirst)
{
    const float depths[] = {3.0f, 9.0f, 1.0f, 7.0f, NAN, 5.0f};
    for (int pass = 0; pass < 2; pass++) {
        SCOPED_TRACE(pass);
        // Sort mode 0 keeps queue order; mode 2 sorts by depth before drawing.
        rendCore_SetSortMode(pass == 0 ? 0 : 2);
        rendRasterStubs_ClearCalls();
        for (float d : depths) {
            ASSERT_NE(QueueTriangle(d), nullptr);
        }
        std::vector<float> wantOrder;
        for (float d : depths)
            wantOrder.push_back(d);
        std::vector<float> queued;
        for (int i = 0; i < rendDrawList_numFaces; i++)
            queued.push_back(rendDrawList_aFaces[i].minDepth);
        rendDrawList_Flush();
        std::vector<float> drawn;
        for (int i = 0; i < rendRasterStubs_NumCalls(); i++)
            drawn.push_back(static_cast<const rendDrawFace*>(rendRasterStubs_CallFace(i))->minDepth);
        ASSERT_EQ(drawn.size(), 6u);
        if (pass == 0) {
            for (int i = 0; i < 6; i++) {
                // NaN never equals itself, so both sides map NaN to -1 before comparing queue
                // order.
                EXPECT_EQ(std::isnan(drawn[i]) ? -1.0f : drawn[i], std::isnan(depths[i]) ? -1.0f : depths[i]);
            }
        } else {
            // Farthest first; a depth that is not a number sorts as the nearest.
            const float want[] = {9.0f, 7.0f, 5.0f, 3.0f, 1.0f};
            for (int i = 0; i < 5; i++) {
                EXPECT_EQ(drawn[i], want[i]);
            }
            EXPECT_TRUE(std::isnan(drawn[5]));
        }
    }
}

// ---------------------------------------------------------------------------
// Dispatch.

// The head the dispatch table names for a combination, or "" for none.
std::string rendDrawListTest_WantHead(const char* prefix, int g, int l, int t, bool blend, bool keyed)
{
    // Points and wireframe accept lighting 0 to 4 and ignore texture mode and blending.
    if (g == 1 || g == 2) {
        if (l < 0 || l > 4)
            return "";
        return std::string(prefix) + (g == 1 ? "DrawPoints" : "DrawWireframe");
    }
    if (g != 3 && g != 4)
        return "";
    // Solid and textured faces accept lighting 0 to 3 only; textured ones also need texture mode 0
    // (affine) or 1 (perspective).
    if (l < 0 || l > 3)
        return "";
    if (g == 4 && t != 0 && t != 1)
        return "";
    // Lighting 1 and 2 share the Flat heads; e.g. g 4, l 2, t 1, keyed and blended names
    // DrawPerspFlatKeyedBlend.
    const char* light = l == 0 ? "Unlit" : (l == 3 ? "Gouraud" : "Flat");
    std::string name = std::string(prefix) + "Draw";
    if (g == 3)
        return name + "Solid" + light + (blend ? "Blend" : "");
    return name + (t == 0 ? "Affine" : "Persp") + light + (keyed ? "Keyed" : "") + (blend ? "Blend" : "");
}

TEST_F(rendDrawListTest, EveryCombinationReachesItsHead)
{
    const struct {
        const char* prefix;
        int (*dispatch)(rendDrawFace*);
    } families[] = {{"rendRasterNoZ_", rendDrawList_DrawFaceNoZ}, {"rendRasterZBuf_", rendDrawList_DrawFaceZBuf}};
    int checked = 0;
    for (const auto& family : families) {
        // Each range runs one value past both ends of what the table accepts, so refusals are
        // checked too.
        for (int g = -1; g <= 5; g++)
            for (int l = -1; l <= 5; l++)
                for (int t = -1; t <= 2; t++)
                    for (int blend = 0; blend < 2; blend++)
                        for (int cel = 0; cel < 3; cel++) { // solid, textured, keyed
                            SCOPED_TRACE(testing::Message() << family.prefix << " g " << g << " l " << l << " t " << t
                                                            << " blend " << blend << " cel " << cel);
                            rendDrawList_Reset();
                            rendDrawFace* face = QueueTriangle(4.0f, cel);
                            ASSERT_NE(face, nullptr);
                            face->geometryMode = g;
                            face->lightingMode = l;
                            face->textureMode = t;
                            face->type = blend ? RENDFACE_TRANSLUCENT : 0;
                            face->faceLight = 0.5f;
                            face->light = 0.0f;
                            face->aIntensities[0] = face->aIntensities[1] = face->aIntensities[2] = 0.25f;
                            rendRasterStubs_ClearCalls();

                            const int got = family.dispatch(face);
                            // The dispatcher gives 0 only for geometry 0; any other mode gives 1
                            // even when it draws nothing.
                            EXPECT_EQ(got, g == 0 ? 0 : 1);
                            // A textured face on a solid cel is drawn by the solid head.
                            const int effectiveG = (g == 4 && cel == 0) ? 3 : g;
                            const std::string want =
                                rendDrawListTest_WantHead(family.prefix, effectiveG, l, t, blend, cel == 2);
                            if (want.empty()) {
                                EXPECT_EQ(rendRasterStubs_NumCalls(), 0);
                                continue;
                            }
                            ASSERT_EQ(rendRasterStubs_NumCalls(), 1);
                            EXPECT_EQ(rendRasterStubs_CallHead(0), want);
                            EXPECT_EQ(rendRasterStubs_CallFace(0), face);
                            EXPECT_EQ(rendRasterStubs_CallCel(0), mat.material.apCels[cel]);
                            // Only flat lighting on solid or textured faces passes a light level:
                            // faceLight 0.5 times 63 gives 31.5.
                            const bool flat = (effectiveG == 3 || effectiveG == 4) && (l == 1 || l == 2);
                            EXPECT_EQ(rendRasterStubs_CallHasLight(0), flat ? 1 : 0);
                            if (flat) {
                                EXPECT_FLOAT_EQ(rendRasterStubs_CallLight(0), 0.5f * 63.0f);
                            }
                            checked++;
                        }
    }
    // Guards against the loops silently checking nothing.
    EXPECT_GT(checked, 100);
}

TEST_F(rendDrawListTest, CapsApplyBeforeTheTable)
{
    // Caps lower the face's modes before the table lookup: geometry cap 3 makes a textured face
    // solid, lighting cap 0 makes Gouraud unlit, texture cap 0 makes perspective affine, and
    // geometry cap 2 makes wireframe.
    const struct {
        int maxG, maxL, maxT;
        int g, l, t;
        const char* want;
    } rows[] = {
        {3, 5, 3, 4, 0, 1, "rendRasterNoZ_DrawSolidUnlit"},
        {5, 0, 3, 4, 3, 1, "rendRasterNoZ_DrawPerspUnlit"},
        {5, 5, 0, 4, 1, 1, "rendRasterNoZ_DrawAffineFlat"},
        {2, 5, 3, 4, 1, 1, "rendRasterNoZ_DrawWireframe"},
        {5, 4, 3, 2, 5, 0, "rendRasterNoZ_DrawWireframe"}, // capped lighting 4: wireframe still drawn
        {5, 4, 3, 3, 5, 0, ""},                            // ... a solid face is not
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.want);
        rendCore_SetMaxGeometryMode(r.maxG);
        rendCore_SetMaxLightingMode(r.maxL);
        rendCore_SetMaxTextureMode(r.maxT);
        rendDrawList_Reset();
        rendRasterStubs_ClearCalls();
        rendDrawFace* face = QueueTriangle(1.0f);
        face->geometryMode = r.g;
        face->lightingMode = r.l;
        face->textureMode = r.t;
        // Returns 1 whether or not a head was reached, so the call list carries the check.
        EXPECT_EQ(rendDrawList_DrawFaceNoZ(face), 1);
        EXPECT_EQ(rendTest_CallsStartingWith("rendRaster"),
                  *r.want ? std::vector<std::string>{r.want} : std::vector<std::string>{});
    }
}

TEST_F(rendDrawListTest, CelChoice)
{
    // curCel is what a cel number of -1 selects.
    mat.material.curCel = 1;
    const struct {
        int celNum;
        int wantCel;
    } rows[] = {{0, 0}, {2, 2}, {7, 2}, {-1, 1}, {-5, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.celNum);
        rendDrawList_Reset();
        rendRasterStubs_ClearCalls();
        rendDrawFace* face = QueueTriangle(1.0f, r.celNum);
        // Wireframe draws with any cel, so every row reaches a head and reports its cel.
        face->geometryMode = 2;
        rendDrawList_DrawFaceZBuf(face);
        ASSERT_EQ(rendRasterStubs_NumCalls(), 1);
        EXPECT_EQ(rendRasterStubs_CallCel(0), mat.material.apCels[r.wantCel]);
    }
}

// Heads read the cel: a face without a material, or with a material of no
// cels, has nothing to draw with.
TEST_F(rendDrawListTest, FaceWithoutCelDrawsNothing)
{
    rendMaterial empty = {};
    for (rendMaterial* material : {static_cast<rendMaterial*>(nullptr), &empty}) {
        rendDrawList_Reset();
        rendRasterStubs_ClearCalls();
        rendDrawFace* face = QueueTriangle(1.0f);
        face->material = material;
        // Cel -1 would read the material's current cel, which neither material can give.
        face->celNum = -1;
        EXPECT_EQ(rendDrawList_DrawFaceNoZ(face), 1);
        EXPECT_EQ(rendRasterStubs_NumCalls(), 0);
    }
}

TEST_F(rendDrawListTest, LightValues)
{
    const struct {
        int renderFlags;
        int lighting;
        float faceLight, light, extraLight;
        // The level is faceLight (plus light for lighting 2) clamped to 0 to 1; with render flag
        // bit 1 the extra light then acts as a floor, not an addend: max(0.5, 1.5) gives 1.5,
        // times 63.
        float want;
    } rows[] = {
        {0x3, 1, 1.4f, 0.0f, 0.2f, 63.0f},
        {0x3, 1, -0.5f, 0.0f, 0.3f, 0.3f * 63.0f}, // 18.9
        {0x1, 1, -0.5f, 0.0f, 0.3f, 0.0f},         // extra light only with render flag bit 1
        {0x3, 1, 0.5f, 0.0f, 1.5f, 1.5f * 63.0f},  // the extra light itself is not limited
        {0x1, 2, 0.25f, 0.5f, 0.0f, 0.75f * 63.0f},
        {0x1, 2, 0.75f, 0.5f, 0.0f, 63.0f},
        {0x3, 2, -0.5f, 0.25f, 0.1f, 0.1f * 63.0f},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "lighting " << r.lighting << " face " << r.faceLight);
        rendCore_SetFlags(r.renderFlags);
        rendDrawList_Reset();
        rendRasterStubs_ClearCalls();
        rendDrawFace* face = QueueTriangle(1.0f, 0);
        face->geometryMode = 3;
        face->lightingMode = r.lighting;
        face->faceLight = r.faceLight;
        face->light = r.light;
        face->extraLight = r.extraLight;
        rendDrawList_DrawFaceNoZ(face);
        ASSERT_EQ(rendRasterStubs_NumCalls(), 1);
        EXPECT_FLOAT_EQ(rendRasterStubs_CallLight(0), r.want);
        // The level is also written back into the face.
        EXPECT_FLOAT_EQ(face->light, r.want);
    }
}

TEST_F(rendDrawListTest, PerVertexLightBecomesLevels)
{
    rendCore_SetFlags(0x3);
    rendDrawFace* face = QueueTriangle(1.0f);
    face->lightingMode = 3;
    face->faceLight = 0.25f;
    face->extraLight = 0.4f;
    // Each level is intensity plus faceLight clamped to 0 to 1, floored at the extra light: 0.5
    // gives 0.75, 1.0 gives 1.25 then 1, and -1.0 gives -0.75, then 0, then 0.4.
    const float intensities[] = {0.5f, 1.0f, -1.0f};
    for (int i = 0; i < 3; i++)
        face->aIntensities[i] = intensities[i];
    rendDrawList_DrawFaceZBuf(face);
    EXPECT_EQ(rendTest_CallsStartingWith("rendRaster"), std::vector<std::string>{"rendRasterZBuf_DrawAffineGouraud"});
    // Gouraud heads take no single level; the levels are written into the face's intensities in
    // place.
    EXPECT_EQ(rendRasterStubs_CallHasLight(0), 0);
    EXPECT_FLOAT_EQ(face->aIntensities[0], 0.75f * 63.0f);
    EXPECT_FLOAT_EQ(face->aIntensities[1], 63.0f);
    EXPECT_FLOAT_EQ(face->aIntensities[2], 0.4f * 63.0f);
}

// Own routines: called with the light level, for the combinations the table
// draws; geometry 0 gives 0.
struct rendDrawListTest_CustomCall {
    rendDrawFace* face;
    rendCel* cel;
    float light;
};
// Global so the plain function pointer can record into it; each test clears it first.
std::vector<rendDrawListTest_CustomCall> rendDrawListTest_customCalls;
void rendDrawListTest_CustomDraw(rendDrawFace* face, rendCel* cel, float light)
{
    rendDrawListTest_customCalls.push_back({face, cel, light});
}

TEST_F(rendDrawListTest, CustomFaces)
{
    // Flat rows pass the level: g 3, l 1 gives 0.5 times 63, and g 4, l 2 gives 0.5 plus light
    // 0.5, i.e. 63; other drawn modes pass 0, and modes the table refuses make no call yet still
    // return 1.
    const struct {
        int g, l, t;
        int wantResult;
        bool wantCall;
        float wantLight;
    } rows[] = {
        {0, 1, 0, 0, false, 0.0f}, {1, 4, 0, 1, true, 0.0f},   {2, 5, 0, 1, false, 0.0f},
        {3, 1, 0, 1, true, 31.5f}, {3, 3, 0, 1, true, 0.0f},   {3, 4, 0, 1, false, 0.0f},
        {4, 2, 1, 1, true, 63.0f}, {4, 0, 2, 1, false, 0.0f},  {5, 0, 0, 1, false, 0.0f},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "g " << r.g << " l " << r.l << " t " << r.t);
        rendDrawListTest_customCalls.clear();
        rendDrawList_Reset();
        rendDrawFace* face = QueueTriangle(1.0f);
        // Set straight on the committed face, whereas the flush test below passes the flag through
        // the commit.
        face->flags = RENDDRAWFACE_CUSTOM;
        face->drawFunc = rendDrawListTest_CustomDraw;
        face->geometryMode = r.g;
        face->lightingMode = r.l;
        face->textureMode = r.t;
        face->faceLight = 0.5f;
        face->light = 0.5f;
        EXPECT_EQ(rendDrawList_DrawFaceCustom(face), r.wantResult);
        ASSERT_EQ(rendDrawListTest_customCalls.size(), r.wantCall ? 1u : 0u);
        if (r.wantCall) {
            EXPECT_EQ(rendDrawListTest_customCalls[0].face, face);
            EXPECT_EQ(rendDrawListTest_customCalls[0].cel, mat.material.apCels[1]);
            EXPECT_FLOAT_EQ(rendDrawListTest_customCalls[0].light, r.wantLight);
        }
    }
}

TEST_F(rendDrawListTest, FlushSendsCustomFacesToTheirRoutine)
{
    rendDrawListTest_customCalls.clear();
    rendDrawFace* face = NewFace({{0, 0, 1}, {10, 0, 1}, {0, 10, 1}});
    face->geometryMode = 4;
    face->lightingMode = 0;
    face->textureMode = 0;
    face->material = &mat.material;
    face->celNum = 1;
    face->drawFunc = rendDrawListTest_CustomDraw;
    ASSERT_EQ(rendDrawList_AddFace(RENDDRAWFACE_CUSTOM, 3, 3), 1);
    QueueTriangle(2.0f);
    rendDrawList_Flush();
    EXPECT_EQ(rendDrawListTest_customCalls.size(), 1u);
    // The ordinary face still goes to the rasteriser; the custom one goes only to its routine.
    EXPECT_EQ(rendTest_CallsStartingWith("rendRaster"), std::vector<std::string>{"rendRasterNoZ_DrawAffineUnlit"});
}

} // namespace
