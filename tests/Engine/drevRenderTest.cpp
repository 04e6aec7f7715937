// The world renderer on generated levels: the portal walk's visible list
// and clip frustums, dynamic vertex lighting, the flash and the infra-red
// view, the faces the passes queue, and whole frames of the demo level
// compared with the committed golden frames (rewritten only by
// `vkgen goldens <folder>`).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Ai/drevAI.h"
#include "Cog/drevCog.h"
#include "Engine/drevCamera.h"
#include "Engine/drevMain.h"
#include "Engine/drevRender.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdMath.h"
#include "Render/rendCamera.h"
#include "Platform/platFile.h"
#include "Platform/platRandom.h"
#include "Render/rendCanvas.h"
#include "Render/rendClip.h"
#include "Render/rendCore.h"
#include "Render/rendDrawList.h"
#include "Render/rendLight.h"
#include "Render/rendMaterial.h"
#include "Render/rendModel.h"
#include "World/drevArchLighting.h"
#include "World/drevThing.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/worldTestUtil.h"
#include "genWorldFrame.h"

namespace {

// Faces that reach the span buffer are copied here before it draws them.
std::vector<rendDrawFace> gSpanFaces;
// The span buffer's own drawFaces hook, saved by SetUp before the capture replaces it and put back
// by TearDown; CaptureSpanFaces calls it so each frame is still drawn.
void (*gRealSpanDraw)() = nullptr;
// Copies every face now queued in the draw list, the first rendDrawList_numFaces entries, into
// gSpanFaces, then hands over to the saved hook. SetUp stores that hook before installing this
// function, and the order matters because this function calls through the saved pointer.
void CaptureSpanFaces()
{
    for (int i = 0; i < rendDrawList_numFaces; i++)
        gSpanFaces.push_back(rendDrawList_aFaces[i]);
    gRealSpanDraw();
}

// A yaw of -90 degrees, which looks down the chains of rooms toward growing x: from room 0 the
// walk reaches rooms 1, 2 and on in order, while from room 2 rooms 0 and 1 lie behind the eye.
const rendVector3 kLookAlongX = {0.0f, -90.0f, 0.0f};

// Each test loads a generated level through the engine fixture, draws into a target of golden size
// and reads the renderer's globals and the faces copied from the span buffer; SlotSpies lets a
// test swap call slots and restores them.
struct WorldRenderTest : EngineFixture, SlotSpies {
    genSceneTarget target;
    // Colour depth of the current target, 8 or 16, set only by MakeTarget.
    int bpp = 16;
    void SetUp() override
    {
        // The engine fixture comes first, then the renderer starts, is reopened on device 0 with
        // the three hardware hooks set to null, the camera starts (it must return 1) and a 16-bit
        // target is attached.
        EngineFixture::SetUp();
        rendCore_Startup(&hooks);
        rendCore_Close();
        rendCore_Open(0);
        rendCore_hardwareHooks = {nullptr, nullptr, nullptr};
        ASSERT_EQ(drevCamera_Startup(), 1);
        MakeTarget(16);
        gSpanFaces.clear();
        // Save the real hook before the capture replaces it; reversing these two lines would make
        // CaptureSpanFaces call itself.
        gRealSpanDraw = rendDrawList_spanBuf.drawFaces;
        rendDrawList_spanBuf.drawFaces = CaptureSpanFaces;
    }
    void TearDown() override
    {
        // Teardown runs in roughly the reverse order of SetUp: the span hook and spies go back
        // first, and the camera is closed and shut down before the target it draws into is freed.
        rendDrawList_spanBuf.drawFaces = gRealSpanDraw;
        RestoreSpies();
        drevCamera_Close();
        drevCamera_Shutdown();
        genScene_FreeTarget(&target);
        rendDrawList_Reset();
        // The portal distance limit is a global that the limit test raises to 100; resetting it to
        // 0 gives the next test the value that test treats as the starting one.
        drevRender_portalDistanceLimit = 0.0f;
        rendCore_Close();
        // The renderer keeps the platform table of its start-up: the next
        // test starts it again with its own.
        rendCore_Shutdown();
        EngineFixture::TearDown();
    }
    void MakeTarget(int depth)
    {
        // Close the camera first because it was attached to the target about to be freed. If the
        // new target cannot be made, ASSERT_TRUE returns from this function only, and the calling
        // test goes on with no target attached.
        drevCamera_Close();
        genScene_FreeTarget(&target);
        bpp = depth;
        ASSERT_TRUE(genScene_NewTarget(&target, GENSCENE_GOLDEN_WIDTH, GENSCENE_GOLDEN_HEIGHT, depth));
        genWorldFrame_Attach(&target);
    }
    drevWorldRec* World() { return drevMain_pCurrentWorld; }
    drevSectorRec* Sector(int i) { return &World()->aSectors[i]; }
    // Draws one frame of the loaded world from a view.
    void Look(int sector, rendVector3 eye, rendVector3 angles, uint32_t flags = DREVRENDER_VERTEX_LIGHT)
    {
        // Empties the capture so FacesTagged sees this frame's faces only. The view is named
        // "test"; the final 0 is the fill colour that the golden test passes as its canary.
        gSpanFaces.clear();
        ASSERT_TRUE(genWorldFrame_Place({"test", sector, eye, angles}));
        genWorldFrame_Draw(&target, flags, 0);
    }
    std::vector<int> VisibleIndices()
    {
        // Indices of the listed sectors in the order the walk listed them, so tests can compare
        // the order as well as the set.
        std::vector<int> out;
        for (int i = 0; i < drevRender_numVisibleSectors; i++)
            out.push_back((int)drevRender_aVisibleSectors[i]->index);
        return out;
    }
    bool IsVisible(int sector)
    {
        for (int i = 0; i < drevRender_numVisibleSectors; i++)
            if ((int)drevRender_aVisibleSectors[i]->index == sector)
                return true;
        return false;
    }
    // The captured face of the surface whose own extra light is the tag.
    std::vector<rendDrawFace> FacesTagged(float tag)
    {
        // The tests give a surface a tiny, distinct extra light (for example 0.001 times its
        // index, or 0.007) and find its face by that value in faceLight. The 1e-6 tolerance keeps
        // tags that are only 0.001 apart from matching each other.
        std::vector<rendDrawFace> out;
        for (const rendDrawFace& f : gSpanFaces)
            if (fabsf(f.faceLight - tag) < 1e-6f)
                out.push_back(f);
        return out;
    }
};

void ExpectSameFrustum(const rendFrustum& a, const rendFrustum& b)
{
    // EXPECT_FLOAT_EQ allows a few units in the last place, so frustums built by the same
    // arithmetic compare equal.
    EXPECT_FLOAT_EQ(a.leftSlope, b.leftSlope);
    EXPECT_FLOAT_EQ(a.rightSlope, b.rightSlope);
    EXPECT_FLOAT_EQ(a.topSlope, b.topSlope);
    EXPECT_FLOAT_EQ(a.bottomSlope, b.bottomSlope);
}

TEST_F(WorldRenderTest, WalkListsTheSectorsInTheOrderReachedEachInsideItsOpening)
{
    // A row of five rooms looked along from room 0: all five are listed in the order reached, and
    // each one's right slope is strictly smaller than its parent's, since every opening can only
    // narrow the view.
    ASSERT_NE(Load(genLevel_Chain(5)), nullptr);
    Look(0, {0.5f, 1.0f, 1.0f}, kLookAlongX);
    EXPECT_EQ(VisibleIndices(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(drevRender_numSectorsDrawn, 5);
    EXPECT_EQ(drevRender_numThingSectors, 5);
    for (int i = 1; i < 5; i++) {
        EXPECT_LT(drevRender_aVisibleSectors[i]->clipFrustum->rightSlope,
                  drevRender_aVisibleSectors[i - 1]->clipFrustum->rightSlope);
        EXPECT_TRUE(drevRender_aVisibleSectors[i]->flags & DREVSECTOR_SEEN);
    }
    // Looking away, only the rooms the eye stands in and beside are walked.
    Look(2, {5.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(VisibleIndices(), (std::vector<int>{2}));
}

// A level file's vertex may be no number or beyond any range: the opening it
// bounds projects to a box held at the int range, and the walk goes on.
TEST_F(WorldRenderTest, OpeningsWithVerticesBeyondAnyRangeAreWalkedWithoutFault)
{
    // The vertex count is taken once; each pass rebuilds the level so that only the one vertex's y
    // holds the bad value.
    const size_t numVertices = genLevel_Chain(2).vertices.size();
    // NaN, a huge finite value and negative infinity; each is tried at every vertex and from two
    // eye positions.
    for (float bad : {NAN, 3e38f, -INFINITY}) {
        for (size_t v = 0; v < numVertices; v++) {
            genLevel level = genLevel_Chain(2);
            level.vertices[v][1] = bad;
            ASSERT_NE(Load(level), nullptr);
            for (float x : {0.5f, 1.5f}) {
                Look(0, {x, 1.0f, 1.0f}, kLookAlongX);
                ASSERT_FALSE(VisibleIndices().empty());
                // Whatever the bad vertex does to the opening, the walk must still start from the
                // camera's own sector, listed first.
                EXPECT_EQ(VisibleIndices()[0], 0) << bad << " at vertex " << v;
            }
            drevMain_CloseLevel();
        }
    }
}

TEST_F(WorldRenderTest, VisibleListHoldsAtMost128SectorsAndStopsTheWalkThere)
{
    // Two hundred slices 0.25 wide in a row, so far more sectors are in view than the list can
    // hold.
    ASSERT_NE(Load(genLevel_Slices(200, 0.25f)), nullptr);
    Look(0, {0.1f, 1.0f, 1.0f}, kLookAlongX);
    ASSERT_EQ(drevRender_numVisibleSectors, DREVRENDER_MAX_VISIBLE);
    EXPECT_EQ(drevRender_aVisibleSectors[127]->index, 127u);
    // The 129th was reached but neither listed nor walked through.
    EXPECT_EQ(Sector(128)->visitStamp, drevMain_visitStamp);
    EXPECT_NE(Sector(129)->visitStamp, drevMain_visitStamp);
}

TEST_F(WorldRenderTest, PortalCutByTheNearPlaneIsWalkedWithTheWholeParentFrustum)
{
    genLevel level = genLevel_Chain(2);
    // The opening is dressed with material 0 (wall.mat) and face type 0, which per the next test
    // is the one kind of opening that blocks the view.
    genLevel_DressPortal(&level, 0, 1, 0, 0); // opaque wall texture
    level.adjoins[0].flags = 0x2;             // and not marked as seen through
    ASSERT_NE(Load(level), nullptr);
    // From the middle of room 0 the dressed opening hides room 1. With the eye 0.005 short of the
    // opening at x = 2, room 1 is listed and clipped by the camera's whole frustum.
    Look(0, {1.0f, 1.0f, 1.0f}, kLookAlongX);
    EXPECT_FALSE(IsVisible(1));
    Look(0, {2.0f - 0.005f, 1.0f, 1.0f}, kLookAlongX);
    ASSERT_TRUE(IsVisible(1));
    ExpectSameFrustum(*Sector(1)->clipFrustum, *drevCamera_pCurrent->camera3D.frustum);
}

TEST_F(WorldRenderTest, OnlyAnOpaqueUnkeyedTexturedPortalBlocksTheView)
{
    // material indexes level.materials (-1 for none), faceType 0x2 marks the face translucent, and
    // geometry is set on both faces of the opening.
    struct Case {
        const char* what;
        int material;
        uint32_t faceType;
        int geometry;
        bool seen;
        int deferred; // portal faces left for the translucent pass
    };
    // Only the first row blocks the view: a keyed or translucent face lets the walk through and
    // leaves one face for the translucent pass, while geometry 0 or no material lets it through
    // with nothing deferred.
    const Case cases[] = {
        {"opaque texture", 0, 0, 4, false, 0},  {"keyed texture", 2, 0, 4, true, 1},
        {"translucent", 0, 0x2, 4, true, 1},    {"geometry 0", 0, 0, 0, true, 0},
        {"no material", -1, 0, 4, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        genLevel level = genLevel_Chain(2);
        level.materials = {"wall.mat", "solid.mat", "keyed.mat"};
        genLevel_DressPortal(&level, 0, 1, c.material, c.faceType);
        // Every surface with an adjoin is changed, so both faces of the opening get the same
        // geometry.
        for (genLevelSurface& s : level.surfaces)
            if (s.adjoin >= 0)
                s.geometry = c.geometry;
        ASSERT_NE(Load(level), nullptr);
        Look(0, {0.5f, 1.0f, 1.0f}, kLookAlongX);
        EXPECT_EQ(IsVisible(1), c.seen);
        EXPECT_EQ(drevRender_numTranslucentSurfaces, c.deferred);
        // Each case loads a fresh level, so the previous one is closed first.
        drevMain_CloseLevel();
    }
}

TEST_F(WorldRenderTest, SectorReachedAgainIsListedOnceAndClippedAgainstTheWholeView)
{
    // Four rooms in a square: the far corner is seen past both neighbours.
    genLevel level;
    // Four 2x2x2 boxes, a and b along x and c and d above them along y; d touches both b and c.
    const int a = genLevel_AddBox(&level, {0, 0, 0}, {2, 2, 2});
    const int b = genLevel_AddBox(&level, {2, 0, 0}, {4, 2, 2});
    const int c = genLevel_AddBox(&level, {0, 2, 0}, {2, 4, 2});
    const int d = genLevel_AddBox(&level, {2, 2, 0}, {4, 4, 2});
    genLevel_JoinAlongX(&level, a, b);
    genLevel_JoinAlongX(&level, c, d);
    genLevel_JoinAlongY(&level, a, c);
    genLevel_JoinAlongY(&level, b, d);
    ASSERT_NE(Load(level), nullptr);
    // From near a's far corner, looking 45 degrees between the two rows, d is reached through both
    // b and c.
    Look(a, {0.3f, 0.3f, 1.0f}, {0.0f, -45.0f, 0.0f});
    const std::vector<int> seen = VisibleIndices();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), d), 1);
    // a, b, c and d each appear once.
    EXPECT_EQ(seen.size(), 4u);
    // These are pointer comparisons: d, reached a second time, is clipped by the camera's own
    // frustum, while b keeps a narrowed frustum of its own.
    EXPECT_EQ(Sector(d)->clipFrustum, drevCamera_pCurrent->camera3D.frustum);
    EXPECT_NE(Sector(b)->clipFrustum, drevCamera_pCurrent->camera3D.frustum);
}

TEST_F(WorldRenderTest, PortalDistanceLimitAtItsStartValueKeepsTheViewInTheCamerasSector)
{
    ASSERT_NE(Load(genLevel_Chain(3)), nullptr);
    // With DREVRENDER_PORTAL_LIMIT and the limit at 0, only room 0 is listed; raising the limit to
    // 100 lets the walk reach rooms 1 and 2 along the same view.
    Look(0, {0.5f, 1.0f, 1.0f}, kLookAlongX, DREVRENDER_PORTAL_LIMIT);
    EXPECT_EQ(VisibleIndices(), (std::vector<int>{0}));
    drevRender_portalDistanceLimit = 100.0f;
    Look(0, {0.5f, 1.0f, 1.0f}, kLookAlongX, DREVRENDER_PORTAL_LIMIT);
    EXPECT_EQ(VisibleIndices(), (std::vector<int>{0, 1, 2}));
}

TEST_F(WorldRenderTest, NearbyRoomsBehindTheEyeLendTheirThingsByDistance)
{
    // Looking down the row from room 2: rooms 1 and 0 lie behind the eye.
    for (auto [half, listed] : {std::pair{0.2f, true}, {0.5f, false}}) {
        SCOPED_TRACE(half);
        genLevel level = genLevel_Chain(4);
        // The first two adjoins get the distance under test; the expected lists below show room 1
        // is lent at 0.2 and 0.5, room 0 only at 0.2.
        level.adjoins[0].distance = level.adjoins[1].distance = half; // rooms 0 and 1
        ASSERT_NE(Load(level), nullptr);
        Look(2, {4.1f, 1.0f, 1.0f}, kLookAlongX);
        // Only rooms 2 and 3 lie in view; rooms behind the eye join just the thing list.
        EXPECT_EQ(VisibleIndices(), (std::vector<int>{2, 3}));
        std::vector<int> things;
        for (int i = 0; i < drevRender_numThingSectors; i++)
            things.push_back((int)drevRender_aThingSectors[i]->index);
        // The thing list starts with the visible rooms in order, then adds rooms behind the eye in
        // the order they were reached.
        EXPECT_EQ(things, listed ? (std::vector<int>{2, 3, 1, 0}) : (std::vector<int>{2, 3, 1}));
        EXPECT_EQ(Sector(0)->visitStamp, drevMain_visitStamp); // visited either way
        drevMain_CloseLevel();
    }
}

TEST_F(WorldRenderTest, VertexLightAddsEachLightInRangeUntilFull)
{
    ASSERT_NE(Load(genLevel_BoxRoom()), nullptr);
    // Lights the vertices by hand: a new visit stamp starts a frame, the camera's lights are
    // replaced by three, and sector 0 alone is put in the visible list.
    ASSERT_TRUE(genWorldFrame_Place({"t", 0, {1, 1, 1}, {0, 0, 0}}));
    rendCamera* cam = &drevCamera_pCurrent->camera3D;
    drevMain_NextVisitStamp();
    rendCamera_ClearLights(cam);
    rendLight lights[3];
    const rendVector3 at[3] = {{0.2f, 0.2f, 0.2f}, {0.0f, 0.0f, 0.5f}, {0.1f, 0.0f, 0.0f}};
    const float intensity[3] = {0.9f, 0.6f, 0.9f};
    for (int i = 0; i < 3; i++) {
        rendLight_Init(&lights[i]);
        lights[i].intensity = intensity[i];
        rendCamera_AddLight(cam, &lights[i], &at[i]);
    }
    drevRender_aVisibleSectors[0] = Sector(0);
    drevRender_numVisibleSectors = 1;
    drevRender_LightVertices();
    const drevWorldRec* w = World();
    // Model of the expected light: lights are taken in order while the total is below 1; a light
    // within intensity / 0.8 of the vertex adds intensity - 0.8 * distance. For a vertex at the
    // origin, the first light at distance 0.346 adds 0.623, the second at 0.5 adds 0.2 (total
    // 0.823), and the third at 0.1 adds 0.82, giving 1.643. The light that crosses 1 is added in
    // full.
    for (int v = 0; v < 8; v++) {
        float want = 0.0f;
        for (int i = 0; i < 3 && want < 1.0f; i++) {
            const rendVector3& p = w->aVertices[v];
            const float d = sqrtf((p.x - at[i].x) * (p.x - at[i].x) + (p.y - at[i].y) * (p.y - at[i].y) +
                                  (p.z - at[i].z) * (p.z - at[i].z));
            if (d < intensity[i] / 0.8f)
                want += intensity[i] - d * 0.8f;
        }
        EXPECT_NEAR(drevRender_aVertexIntensities[v], want, 1e-5f) << "vertex " << v;
    }
    EXPECT_GT(drevRender_aVertexIntensities[0], 1.0f); // not limited here
    // Lit once per frame: a second pass in the same frame changes nothing.
    lights[0].intensity = 0.0f;
    const float before = drevRender_aVertexIntensities[0];
    drevRender_LightVertices();
    EXPECT_EQ(drevRender_aVertexIntensities[0], before);
}

TEST_F(WorldRenderTest, FlashDecaysTowardZeroAndEndsWhereItWouldCross)
{
    // Level -0.5 and rate 1 start a flash. A decay of 0.25 moves the level toward zero to -0.25; a
    // further 0.3 would pass zero, so the flash ends with level and rate both 0.
    drevRender_WorldFlash(-0.5f, 1.0f);
    ASSERT_TRUE(drevRender_flash.bActive);
    drevRender_DecayFlash(0.25f);
    EXPECT_FLOAT_EQ(drevRender_flash.level, -0.25f);
    drevRender_DecayFlash(0.3f);
    EXPECT_FALSE(drevRender_flash.bActive);
    EXPECT_EQ(drevRender_flash.level, 0.0f);
    EXPECT_EQ(drevRender_flash.rate, 0.0f);
    // A zero level, a zero rate or a negative rate starts no flash.
    for (auto [level, rate] : {std::pair{0.0f, 1.0f}, {0.5f, 0.0f}, {0.5f, -1.0f}}) {
        drevRender_WorldFlash(level, rate);
        EXPECT_FALSE(drevRender_flash.bActive) << level << " " << rate;
    }
    // The infra-red levels are held to 0..1: -1 becomes 0 and 2 becomes 1.
    drevRender_EnableIRMode(-1.0f, 2.0f);
    EXPECT_EQ(drevRender_irMode.sectorLight, 0.0f);
    EXPECT_EQ(drevRender_irMode.thingLight, 1.0f);
    drevRender_DisableIRMode();
    EXPECT_FALSE(drevRender_irMode.bOn);
}

TEST_F(WorldRenderTest, InfraRedViewAndFlashSetTheSurfacesExtraLight)
{
    genLevel level;
    genLevel_AddBox(&level, {0, 0, 0}, {4, 2, 2});
    level.sectors[0].extraLight = 0.1f;
    for (genLevelSurface& s : level.surfaces)
        s.light = {{0.2f, 0, 0, 0}, {0.6f, 0, 0, 0}, {0.2f, 0, 0, 0}, {0.6f, 0, 0, 0}};
    ASSERT_NE(Load(level), nullptr);
    drevRender_EnableIRMode(0.3f, 0.7f);
    Look(0, {0.2f, 1.0f, 1.0f}, kLookAlongX);
    ASSERT_FALSE(gSpanFaces.empty());
    for (const rendDrawFace& f : gSpanFaces) {
        // In the infra-red view every face takes the view's sector light of 0.3 in place of the
        // room's 0.1, and carries no face light.
        EXPECT_FLOAT_EQ(f.extraLight, 0.3f);
        EXPECT_LE(f.lightingMode, 2);
        EXPECT_EQ(f.light, 0.0f);
    }
    drevRender_DisableIRMode();
    // A flash adds to the room's extra light until it has decayed.
    drevRender_WorldFlash(0.5f, 0.1f);
    Look(0, {0.2f, 1.0f, 1.0f}, kLookAlongX);
    for (const rendDrawFace& f : gSpanFaces) {
        // A flash of 0.5 adds to the room's 0.1, giving 0.6, and the uneven corners keep mode 3.
        EXPECT_NEAR(f.extraLight, 0.6f, 1e-5f);
        EXPECT_EQ(f.lightingMode, 3);
    }
    // A flash of 2 pushes the extra light past 1; it is held at 1, and the faces switch to mode 0.
    drevRender_WorldFlash(2.0f, 0.1f);
    Look(0, {0.2f, 1.0f, 1.0f}, kLookAlongX);
    for (const rendDrawFace& f : gSpanFaces) {
        EXPECT_EQ(f.extraLight, 1.0f);
        EXPECT_EQ(f.lightingMode, 0); // full light on the default colormap
    }
    // The flash is a global, so it is cleared here rather than left to decay into later tests.
    drevRender_flash = {};
}

// A level's or a script's light level that is no number is dark: it is not
// carried on into the faces the rasteriser lights.
TEST_F(WorldRenderTest, LightLevelsThatAreNoNumberAreDark)
{
    genLevel level;
    genLevel_AddBox(&level, {0, 0, 0}, {4, 2, 2});
    level.sectors[0].extraLight = NAN;
    ASSERT_NE(Load(level), nullptr);
    // The loader keeps the level's NaN as it is; the renderer must turn it into 0 when it builds
    // faces.
    ASSERT_TRUE(std::isnan(drevMain_pCurrentWorld->aSectors[0].extraLight)) << "the level file's own value";
    Look(0, {0.2f, 1.0f, 1.0f}, kLookAlongX);
    ASSERT_FALSE(gSpanFaces.empty());
    for (const rendDrawFace& f : gSpanFaces)
        EXPECT_EQ(f.extraLight, 0.0f);
    // NaN and infinity for the infra-red levels end up as 0 and 1, the same values the range
    // limits give.
    drevRender_EnableIRMode(NAN, INFINITY);
    EXPECT_EQ(drevRender_irMode.sectorLight, 0.0f);
    EXPECT_EQ(drevRender_irMode.thingLight, 1.0f);
    Look(0, {0.2f, 1.0f, 1.0f}, kLookAlongX);
    for (const rendDrawFace& f : gSpanFaces)
        EXPECT_EQ(f.extraLight, 0.0f);
    drevRender_DisableIRMode();
}

TEST_F(WorldRenderTest, EvenlyLitSurfacesDropPerVertexLight)
{
    // A long room seen from one end: the far wall and the four sides, each
    // tagged by its own extra light.
    genLevel level;
    genLevel_AddBox(&level, {0, 0, 0}, {4, 2, 2});
    struct Case {
        int surface;
        std::array<float, 4> light;
        int mode;
        float faceLight;
    };
    // Each row gives a surface's four corner lights and the expected mode: all at 1 gives mode 0,
    // all at 0 gives mode 1, even light gives mode 2 with that light (0.4 and 0.41 still count as
    // even), and uneven light gives mode 3. The -1 face light is never read because only mode 2
    // checks the light.
    const Case cases[] = {
        {1, {1.0f, 1.0f, 1.0f, 1.0f}, 0, 0.0f},    {2, {0.0f, 0.0f, 0.0f, 0.0f}, 1, 0.0f},
        {3, {0.4f, 0.4f, 0.4f, 0.4f}, 2, 0.4f},    {4, {0.4f, 0.41f, 0.4f, 0.41f}, 2, 0.4f},
        {5, {0.2f, 0.6f, 0.2f, 0.6f}, 3, -1.0f},
    };
    for (const Case& c : cases) {
        genLevelSurface& s = level.surfaces[c.surface];
        // Surface n gets extra light 0.001 * n, its tag for FacesTagged.
        s.extraLight = 0.001f * (float)c.surface;
        for (float v : c.light)
            s.light.push_back({v, 0, 0, 0});
    }
    ASSERT_NE(Load(level), nullptr);
    // Flags 0 turn off dynamic vertex lighting, so only the level's corner lights decide the mode.
    Look(0, {0.2f, 1.0f, 1.0f}, kLookAlongX, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.surface);
        const std::vector<rendDrawFace> f = FacesTagged(0.001f * (float)c.surface);
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(f[0].lightingMode, c.mode);
        // Clipping interpolates the corner light: the side walls' first
        // corners lie between their corners' values.
        if (c.mode == 2) {
            // Clipping can move a face's first corner between corners, so with corners of 0.4 and
            // 0.41 the light is only within 1/64 of 0.4.
            EXPECT_NEAR(f[0].light, c.faceLight, 1.0f / 64.0f);
        }
    }
}

TEST_F(WorldRenderTest, PassesSetTheFaceLightBeforeTestingIt)
{
    // A flat-lit wall must not inherit the light a draw-list slot kept from
    // an earlier face.
    genLevel level;
    genLevel_AddBox(&level, {0, 0, 0}, {4, 2, 2});
    // Surface 1 is flat-lit (lighting 2) and tagged 0.007 so its face can be found.
    level.surfaces[1].lighting = 2;
    level.surfaces[1].extraLight = 0.007f;
    ASSERT_NE(Load(level), nullptr);
    // Every draw-list slot starts with a light of 5, so a pass that tested the light before
    // setting it would carry the 5 into the face.
    for (rendDrawFace& f : rendDrawList_aFaces)
        f.light = 5.0f;
    Look(0, {0.2f, 1.0f, 1.0f}, kLookAlongX, 0);
    const std::vector<rendDrawFace> f = FacesTagged(0.007f);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].lightingMode, 1);
    EXPECT_EQ(f[0].light, 0.0f);
}

TEST_F(WorldRenderTest, TriangulatedSurfacesKeepTheirCorners)
{
    genLevel level;
    genLevel_AddBox(&level, {0, 0, 0}, {4, 2, 2});
    level.surfaces[1].extraLight = 0.003f;
    ASSERT_NE(Load(level), nullptr);
    Look(0, {0.2f, 1.0f, 1.0f}, kLookAlongX, 0);
    // Without the triangle flag the far wall arrives as one quad; its four screen corners are kept
    // to check the triangles against.
    const std::vector<rendDrawFace> whole = FacesTagged(0.003f);
    ASSERT_EQ(whole.size(), 1u);
    ASSERT_EQ(whole[0].numVertices, 4u);
    std::vector<rendVector3> corners(whole[0].aVertices, whole[0].aVertices + 4);
    Look(0, {0.2f, 1.0f, 1.0f}, kLookAlongX, DREVRENDER_TRIANGLES);
    const std::vector<rendDrawFace> tris = FacesTagged(0.003f);
    // With DREVRENDER_TRIANGLES the same wall arrives as two triangles whose corners are the
    // quad's own, picked as listed below.
    ASSERT_EQ(tris.size(), 2u);
    // A quad becomes (0, 1, 3) and (1, 2, 3).
    const int want[2][3] = {{0, 1, 3}, {1, 2, 3}};
    for (int t = 0; t < 2; t++) {
        ASSERT_EQ(tris[t].numVertices, 3u);
        for (int k = 0; k < 3; k++) {
            EXPECT_FLOAT_EQ(tris[t].aVertices[k].x, corners[want[t][k]].x);
            EXPECT_FLOAT_EQ(tris[t].aVertices[k].y, corners[want[t][k]].y);
        }
    }
}

// The intensities the model's mesh draws with, seen from the draw hook.
const float* gDrawnIntensities;
const float* gOwnIntensities;

TEST_F(WorldRenderTest, ArchLightingIsUsedOnlyWhenItMatchesTheModel)
{
    genLevel level;
    genLevel_AddBox(&level, {0, 0, 0}, {4, 2, 2});
    level.models = {"crate.3do"};
    level.bArchLighting = true;
    const std::array<float, 4> lit = {0.9f, 0.1f, 0.2f, 0.3f};
    // Three arch objects: one with a single mesh of 8 entries, one with a single mesh of 3, and
    // one with two meshes of 8 and 1. Only the first matches the crate well enough to be used.
    level.archObjects = {{true, {{true, std::vector<std::array<float, 4>>(8, lit)}}},
                         {true, {{true, std::vector<std::array<float, 4>>(3, lit)}}},
                         {true, {{true, std::vector<std::array<float, 4>>(8, lit)}, {true, {lit}}}}};
    level.templates = {"crate none type=cog move=none model3d=crate.3do thingflags=0x200008"};
    for (int i = 0; i < 3; i++)
        level.things.push_back({i, "crate", "c" + std::to_string(i), {3.0f, 1.0f, 1.0f}, {}, 0, i, ""});
    ASSERT_NE(Load(level), nullptr);
    drevWorldRec* w = World();
    ASSERT_EQ(w->numArchObjects, 3);
    struct Case {
        int object;
        bool archLit;
    };
    for (const Case c : {Case{0, true}, Case{1, false}, Case{2, false}}) {
        SCOPED_TRACE(c.object);
        // Only the thing with this object stands in the room.
        for (int i = 0; i < 3; i++)
            w->aThings[i].flags = i == c.object ? (w->aThings[i].flags & ~DREVTHING_HIDDEN)
                                                : (w->aThings[i].flags | DREVTHING_HIDDEN);
        const rendModel* model = w->aThings[c.object].renderObj.model;
        ASSERT_NE(model, nullptr);
        gOwnIntensities = model->aGeosets[0].aMeshes[0].aBaseIntensities;
        gDrawnIntensities = nullptr;
        // The unary plus turns the captureless lambda into a plain function pointer. The hook
        // records which intensity array the mesh holds while the thing is drawn.
        drevRender_SetDrawHook(+[](drevThingRec* t) {
            gDrawnIntensities = t->renderObj.model->aGeosets[0].aMeshes[0].aBaseIntensities;
        });
        Look(0, {0.2f, 1.0f, 1.0f}, kLookAlongX, 0);
        drevRender_SetDrawHook(nullptr);
        EXPECT_EQ(drevRender_numSectorThingsDrawn, 1);
        if (c.archLit)
            EXPECT_EQ(gDrawnIntensities, w->aArchObjects[c.object].aMeshes[0].aIntensity);
        else
            EXPECT_EQ(gDrawnIntensities, gOwnIntensities);
        // After the frame the model points at its own array again, whichever array was drawn.
        EXPECT_EQ(model->aGeosets[0].aMeshes[0].aBaseIntensities, gOwnIntensities);
    }
}

// Counts of message 9 that the spies see sent to sectors and to things.
int gSightedSectors, gSightedThings;
TEST_F(WorldRenderTest, ThingPassDrawsEightSpritesAtMostAndTheDeferredThingLast)
{
    genLevel level;
    genLevel_AddBox(&level, {0, 0, 0}, {4, 2, 2});
    // The cog link on the room lets it receive the sighted message.
    level.sectors[0].flags = DREVSECTOR_COG_LINKED;
    level.sprites = {"torch.spr"};
    level.models = {"crate.3do"};
    level.templates = {"lamp none type=cog move=none sprite=torch.spr light=0.5 thingflags=0x401",
                       "crate none type=cog move=none model3d=crate.3do"};
    for (int i = 0; i < 10; i++)
        level.things.push_back({i, "lamp", "l" + std::to_string(i), {3.0f, 0.2f + 0.18f * (float)i, 1.0f}, {}, 0, -1, ""});
    level.things.push_back({10, "crate", "first", {3.5f, 0.5f, 0.5f}, {}, 0, -1, "thingflags=0x80000000"});
    level.things.push_back({11, "crate", "second", {3.5f, 1.5f, 0.5f}, {}, 0, -1, "thingflags=0x80000000"});
    ASSERT_NE(Load(level), nullptr);
    // The spies count only message 9, leaving every other message ignored.
    Spy(&drevCog_calls.sendToSector,
        +[](drevSectorRec*, drevThingRec*, int message) { gSightedSectors += message == 9; });
    Spy(&drevCog_calls.sendToThing, +[](drevThingRec*, drevThingRec*, int message) { gSightedThings += message == 9; });
    gSightedSectors = gSightedThings = 0;
    // Two frames are drawn, so a sighting sent again in the second frame would raise the counts.
    for (int frame = 0; frame < 2; frame++)
        Look(0, {0.2f, 1.0f, 1.0f}, kLookAlongX, DREVRENDER_VERTEX_LIGHT);
    EXPECT_EQ(drevRender_numSprites, 10);
    // Eight sprites and the one deferred crate; the other crate gave way.
    EXPECT_EQ(drevRender_numThingsDrawn, 9);
    // The second crate was drawn in this frame, while the first still carries the seen flag from
    // an earlier draw.
    EXPECT_EQ(World()->aThings[11].lastDrawnFrame, (int32_t)drevMain_frameCount);
    EXPECT_NE(World()->aThings[10].flags & DREVTHING_SEEN, 0u);
    // Lights of the frame: every lamp, sprite or not.
    EXPECT_EQ(drevRender_numLights, 10);
    // The room and the eight lamps drawn are sighted once each.
    EXPECT_EQ(gSightedSectors, 1);
    EXPECT_EQ(gSightedThings, 8);
    // Spies are restored here as well as in TearDown.
    RestoreSpies();
}

// ---- Whole frames -------------------------------------------------------------

uint32_t PixelOf(const genSceneImage& img, int x, int y)
{
    // At 8 bits a pixel is one byte; at 16 bits it is two bytes with the low byte first, so the
    // bytes 0x1F and 0xF8 read as 0xF81F.
    const size_t i = (size_t)y * (size_t)img.width + (size_t)x;
    if (img.bpp == 8)
        return img.pixels[i];
    return (uint32_t)img.pixels[2 * i] | ((uint32_t)img.pixels[2 * i + 1] << 8);
}

TEST_F(WorldRenderTest, DemoFramesMatchTheGoldenFrames)
{
    // Seeding first means every draw that takes numbers from platRandom repeats the sequence the
    // goldens were drawn with.
    platRandom_Seed(GENWORLDFRAME_SEED);
    ASSERT_NE(Load(genLevel_Halls(), "demo.qxl"), nullptr);
    const std::string dir = std::string(VK_TESTS_SOURCE_DIR) + "/Raster/golden";
    for (int depth : {8, 16}) {
        // Each depth gets a fresh target, and the camera is reattached to it before the views are
        // drawn.
        MakeTarget(depth);
        for (const genWorldView& view : genWorldFrame_Views()) {
            for (const genWorldPath& path : genWorldFrame_Paths()) {
                const std::string name = genWorldFrame_GoldenName(view, path, depth);
                SCOPED_TRACE(name);
                // Golden frames are drawn through the real span hook, without copying faces into
                // gSpanFaces.
                rendDrawList_spanBuf.drawFaces = gRealSpanDraw;
                ASSERT_TRUE(genWorldFrame_Place(view));
                // A colour no face produces shows any pixel left unwritten
                // (at 8 bits every index is some light row's colour).
                const uint32_t canary = depth == 8 ? 0u : 0xF81Fu;
                genWorldFrame_Draw(&target, path.flags, canary);
                const genSceneImage drawn = genScene_Capture(target.color);
                std::string text;
                ASSERT_TRUE(platFile_ReadAll((dir + "/" + name).c_str(), text))
                    << "missing golden (vkgen goldens <folder>)";
                genSceneImage golden;
                ASSERT_TRUE(genScene_DecodeImage(genBytes(text.begin(), text.end()), &golden));
                ASSERT_EQ(golden.width, drawn.width);
                ASSERT_EQ(golden.height, drawn.height);
                int differing = 0, unwritten = 0;
                for (int y = 0; y < drawn.height; y++)
                    for (int x = 0; x < drawn.width; x++) {
                        // Both counts cover every pixel, so a failure reports how much of the
                        // frame differs, not just the first difference.
                        differing += PixelOf(golden, x, y) != PixelOf(drawn, x, y);
                        unwritten += PixelOf(drawn, x, y) == canary;
                    }
                EXPECT_EQ(differing, 0);
                // The unwritten count is checked at 16 bits only, because at 8 bits the canary 0
                // is also a colour faces can produce.
                if (depth == 16) {
                    EXPECT_EQ(unwritten, 0);
                }
            }
        }
    }
}

// A visible explosion with the flash flag adds its colour, faded by its
// distance from the eye, to the player's screen once.
TEST(ExplosionFlashTest, AVisibleExplosionFlashesTheScreenOnceFainterWithDistance)
{
    // Registering the game hooks connects the flash to the player's palette call, which the next
    // lines replace with a recorder.
    drevMain_RegisterGameHooks(); // the flash reaches the player's palette
    // Static so the captureless lambda below can reach it without capturing.
    static std::vector<int> added;
    added.clear();
    auto* const savedAdd = drevPlayer_calls.addDynamicAdd;
    drevPlayer_calls.addDynamicAdd = [](int r, int g, int b) { added.insert(added.end(), {r, g, b}); };
    rendCamera camera {};
    // An identity view with attenuation 0.1; the current camera is saved so it can be restored at
    // the end.
    camera.viewMatrix = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    camera.attenuation = 0.1f;
    rendCamera* const savedCamera = rendCamera_pCurrent;
    rendCamera_pCurrent = &camera;

    drevThingRec near {};
    near.type = DREVTHING_EXPLOSION;
    near.explosion.typeFlags = 0x100;
    near.explosion.flashRGB[0] = 200;
    near.explosion.flashRGB[1] = 100;
    near.position = {0.0f, 10.0f, 0.0f};
    drevRender_DrawThing(&near);
    // If the distance to (0, 10, 0) is 10: 300 * 0.013020833 is 3.906, minus 1 is 2.906, times 0.1
    // gives 0.2906. Red becomes (int)(58.125 + 0.5) = 58, green 29, and blue stays 0.
    const float x = (300 * 0.013020833f - 0.1f * stdMath_Dist3D1(0.0f, 10.0f, 0.0f)) * 0.1f;
    EXPECT_EQ(added, (std::vector<int>{(int)(200 * x + 0.5f), (int)(100 * x + 0.5f), 0}));
    // The flash flag is cleared once used, so the second draw adds nothing.
    EXPECT_EQ(near.explosion.typeFlags & 0x100, 0u);
    drevRender_DrawThing(&near);
    EXPECT_EQ(added.size(), 3u) << "the flash happens once";

    // Far enough that the distance outweighs the colour: no flash, flag used up all the same.
    drevThingRec far = near;
    far.explosion.typeFlags = 0x100;
    far.position = {0.0f, 100.0f, 0.0f};
    drevRender_DrawThing(&far);
    EXPECT_EQ(added.size(), 3u);
    EXPECT_EQ(far.explosion.typeFlags & 0x100, 0u);

    rendCamera_pCurrent = savedCamera;
    drevPlayer_calls.addDynamicAdd = savedAdd;
}

} // namespace

namespace {

// Lights of a sector's things: a thing's own light at its position, an
// actor's head light (flag 0x4) at its offset turned with the actor, and an
// actor's point light where gameplay put it; in that order, 32 at most.
TEST(ThingLightTest, ThingsActorsHeadsAndPointLightsJoinTheFrameInOrder)
{
    rendCamera camera {};
    // Attenuation 0.4 and far attenuation 0.8 on a stack camera, made current for the test and
    // restored at the end.
    camera.attenuation = 0.4f;
    camera.farAttenuation = 0.8f;
    rendCamera* const savedCamera = rendCamera_pCurrent;
    rendCamera_pCurrent = &camera;
    // The actor looks along -x: its head light one unit ahead sits at x - 1.
    const rendMatrix34 facingMinusX = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 0}};
    const rendVector3 at = {1, 2, 3}, ahead = {0, 2, 3}, placed = {5, 6, 7};
    struct Light {
        float intensity;
        rendVector3 pos;
    };
    struct Case {
        const char* what;
        int type;
        uint32_t flags, typeFlags;
        float own, head, point;
        std::vector<Light> want;
    };
    // Flag 0x1 lets a thing give light and 0x11 adds hiding; typeFlags 0x4 turns on the head
    // light. A lamp gives only its own light, an actor gives its head and point lights, and a
    // player can give all three, in that order.
    const Case cases[] = {
        {"a lamp", DREVTHING_COG, 0x1, 0, 0.5f, 0, 0, {{0.5f, at}}},
        {"head light on", DREVTHING_ACTOR, 0x1, 0x4, 0, 0.7f, 0, {{0.7f, ahead}}},
        {"head light off", DREVTHING_ACTOR, 0x1, 0, 0, 0.7f, 0, {}},
        {"point light", DREVTHING_ACTOR, 0x1, 0, 0, 0, 0.6f, {{0.6f, placed}}},
        {"a player's three", DREVTHING_PLAYER, 0x1, 0x4, 0.2f, 0.7f, 0.6f, {{0.2f, at}, {0.7f, ahead}, {0.6f, placed}}},
        {"no point light on a lamp", DREVTHING_COG, 0x1, 0, 0, 0, 0.6f, {}},
        {"gives no light", DREVTHING_ACTOR, 0, 0x4, 0.2f, 0.7f, 0.6f, {}},
        {"hidden", DREVTHING_ACTOR, 0x11, 0x4, 0.2f, 0.7f, 0.6f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drevThingRec thing {};
        thing.type = c.type;
        thing.flags = c.flags;
        thing.position = at;
        thing.orient = facingMinusX;
        thing.lightIntensity = c.own;
        // Actor fields are filled only on actors and players; the lamp case sets just the point
        // intensity, to show it is ignored on a cog thing.
        if (c.type != DREVTHING_COG) {
            thing.actor.typeFlags = c.typeFlags;
            thing.actor.lightOffset = {0, 1, 0};
            thing.actor.lightIntensity = c.head;
            thing.actor.pointLightPos = placed;
            thing.actor.pointLightIntensity = c.point;
        } else if (c.point > 0.0f) {
            // The same bytes belong to another part on other things.
            thing.actor.pointLightIntensity = c.point;
        }
        drevSectorRec sector {};
        // A sector holding the one thing; the global count and the camera's lights are emptied so
        // each case counts only its own lights.
        sector.firstThing = &thing;
        rendCamera_ClearLights(&camera);
        drevRender_numLights = 0;
        // 0x80012 is passed unchanged to every call in this test.
        drevRender_GatherSectorLights(&sector, 0x80012);
        ASSERT_EQ(drevRender_numLights, (int)c.want.size());
        ASSERT_EQ(camera.numLights, c.want.size());
        for (size_t i = 0; i < c.want.size(); i++) {
            EXPECT_FLOAT_EQ(camera.aLights[i]->intensity, c.want[i].intensity) << i;
            EXPECT_NEAR(camera.aLightPositions[i].x, c.want[i].pos.x, 1e-6f) << i;
            EXPECT_NEAR(camera.aLightPositions[i].y, c.want[i].pos.y, 1e-6f) << i;
            EXPECT_NEAR(camera.aLightPositions[i].z, c.want[i].pos.z, 1e-6f) << i;
        }
    }

    // Twenty players of two lights each: the frame keeps the first 32.
    std::vector<drevThingRec> players(20);
    drevSectorRec crowd {};
    for (size_t i = 0; i < players.size(); i++) {
        drevThingRec& p = players[i];
        p.type = DREVTHING_PLAYER;
        p.flags = 0x1;
        p.lightIntensity = 0.1f;
        p.actor.pointLightIntensity = 0.3f;
        p.nextInSector = i + 1 < players.size() ? &players[i + 1] : nullptr;
    }
    crowd.firstThing = &players[0];
    rendCamera_ClearLights(&camera);
    drevRender_numLights = 0;
    drevRender_GatherSectorLights(&crowd, 0x80012);
    EXPECT_EQ(drevRender_numLights, DREVRENDER_MAX_LIGHTS);
    EXPECT_EQ(camera.numLights, (unsigned)DREVRENDER_MAX_LIGHTS);
    // The global count and the camera's light pointers into this stack data are cleared before the
    // camera is restored, so no later test sees them.
    rendCamera_ClearLights(&camera);
    drevRender_numLights = 0;
    rendCamera_pCurrent = savedCamera;
}

// An AI actor's block is woken when the actor is first drawn, and only then.
TEST(ThingSightedTest, FirstDrawingWakesAnAIActorOnce)
{
    drevMain_RegisterGameHooks(); // the AI hears that its actor was seen
    struct Case {
        const char* what;
        int control;
        uint32_t flags;
        uint32_t modeAfter;
    };
    // Asleep and turning to start with: only an AI-controlled actor drawn for the first time loses
    // the asleep bit; an actor already seen or not under AI keeps both bits.
    const Case cases[] = {
        {"unseen AI actor", DREVTHING_CONTROL_AI, 0, DREVAI_MODE_TURNING},
        {"already seen", DREVTHING_CONTROL_AI, DREVTHING_SEEN, DREVAI_MODE_ASLEEP | DREVAI_MODE_TURNING},
        {"not AI-controlled", 0, 0, DREVAI_MODE_ASLEEP | DREVAI_MODE_TURNING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drevAIActor block {};
        block.mode = DREVAI_MODE_ASLEEP | DREVAI_MODE_TURNING;
        drevThingRec thing {};
        thing.type = DREVTHING_ACTOR;
        thing.controlType = c.control;
        thing.flags = c.flags;
        thing.aiActor = &block;
        drevRender_DrawThing(&thing);
        EXPECT_EQ(block.mode, c.modeAfter);
        // The seen flag is set in every case, and it is what makes a later draw leave the block
        // alone.
        EXPECT_NE(thing.flags & DREVTHING_SEEN, 0u);
    }
    // An AI-controlled thing without a block is simply marked seen.
    drevThingRec lone {};
    lone.controlType = DREVTHING_CONTROL_AI;
    drevRender_DrawThing(&lone);
    EXPECT_NE(lone.flags & DREVTHING_SEEN, 0u);
}

} // namespace
