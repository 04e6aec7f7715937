// The first-person view and the thing draw hook: waggle angles and the
// renderer state of the first-person pass, which of weapon mesh, blade and
// twinkles a thing gets (hidden flag x the local player's see-hidden bin x
// geometry mode), blade flicker, and twinkle timing with its picks kept
// inside the model.
#include "Engine/collideTestUtil.h"
#include "Engine/drevCamera.h"
#include "General/stdMath.h"
#include "World/drevTemplate.h"
#include "qxGameTestUtil.h"

#include <cmath>

namespace {

// Index into the local player's aBins that the draw hook checks for DREVBINSTATE_ACTIVATED; the
// branch test sets or clears that bin's flags to switch a hidden thing between its twinkles and
// its blade.
constexpr int kSeeHidden = 23;

// The saved values are taken as the fixture is built, before Enter changes them, so Leave can put
// the renderer, camera and frame globals back and no test leaks its state into the next.
struct DrawFixture {
    GameSlots slots;
    int savedMaxGeometry = rendCore_maxGeometryMode;
    drevCameraRec* savedCamera = drevCamera_pCurrent;
    uint32_t savedFrame = drevMain_frameCount;

    void Enter()
    {
        slots.Install();
        // Nothing reaches a rasteriser: the draws themselves are not under test.
        rendCore_maxGeometryMode = 0;
        // A fixed frame count lets the frame-dependent blade flicker behave the same way in every
        // test.
        drevMain_frameCount = 1;
        // Phase, rate and vector start at zero, so the first draw's phase comes only from the move
        // and rate that the test sets.
        qxPlayer_wagglePhase = 0.0f;
        qxPlayer_waggleRate = 0.0f;
        qxPlayer_waggleVector = {0, 0, 0};
    }
    void Leave()
    {
        rendCore_maxGeometryMode = savedMaxGeometry;
        drevCamera_pCurrent = savedCamera;
        drevMain_frameCount = savedFrame;
        slots.Restore();
    }
};

// One local player with an identity pose, its first-person model aimed at the fixture's povModel,
// and an eye camera focused on it: the setup under which qxPlayer_DrawPov runs its pass.
struct PovTest : ::testing::Test, DrawFixture {
    drevThingRec player{};
    drevCameraRec camera{};
    rendModel povModel{};

    void SetUp() override
    {
        Enter();
        player.type = DREVTHING_PLAYER;
        rendMatrix_Identity34(&player.orient);
        drevPlayer_pLocalThing = &player;
        drevPlayer_localNum = 0;
        drevPlayer_aPlayers[0].thing = &player;
        qxPlayer_aPlayers[0].thing = &player;
        player.playerInfo = &qxPlayer_aPlayers[0];
        qxPlayer_aPlayers[0].povModel.type = RENDTHING_MODEL;
        qxPlayer_aPlayers[0].povModel.model = &povModel;
        camera.type = DREVCAMERA_EYE;
        camera.primaryFocus = &player;
        rendMatrix_Identity34(&camera.eyeMatrix);
        drevCamera_pCurrent = &camera;
    }
    void TearDown() override
    {
        // The player record is global, and its model pointer aims at this fixture's povModel,
        // which is destroyed with the fixture; zeroing the record keeps later tests from reaching
        // it.
        memset(&qxPlayer_aPlayers[0].povModel, 0, sizeof(rendThing));
        Leave();
    }
};

TEST_F(PovTest, WaggleAngles)
{
    struct Case {
        const char* name;
        int cameraType;
        bool focusIsPlayer;
        float moved;
        float speed;
        float phaseBefore;
        float phase;
    } cases[] = {
        {"moving: phase grows by move x rate", DREVCAMERA_EYE, true, 0.01f, 0.65f, 0.0f, 10.0f},
        {"a long move counts as 0.02", DREVCAMERA_EYE, true, -0.5f, 0.65f, 5.0f, 25.0f},
        {"standing still returns to 0", DREVCAMERA_EYE, true, 0.0f, 0.65f, 40.0f, 0.0f},
        {"sine past 90 degrees, cosine kept negative", DREVCAMERA_EYE, true, 0.01f, 1.3f, 110.0f, 120.0f},
        {"a chase camera draws no first-person view", DREVCAMERA_CHASE, true, 0.01f, 0.65f, 7.0f, 7.0f},
        {"nor a camera on another thing", DREVCAMERA_EYE, false, 0.01f, 0.65f, 7.0f, 7.0f},
    };
    const rendVector3 vector = {1, 2, 3};
    drevThingRec other{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rendVector3 wiggle = {0.5f, 0.25f, 0.75f};
        // A waggle set on any thing other than the local player is ignored, so only the next call
        // counts, as the rate check after the loop confirms.
        qxPlayer_SetWaggle(&other, &wiggle, 5.0f); // not the local player: ignored
        qxPlayer_SetWaggle(&player, &vector, 1000.0f);
        camera.type = c.cameraType;
        camera.primaryFocus = c.focusIsPlayer ? &player : &other;
        // Worked phases at rate 1000: a move of 0.01 adds 10; a move of -0.5 counts as 0.02 and
        // takes 5 to 25; no move puts the phase back to 0.
        player.lastMoveDist = c.moved;
        player.physics.vel = {0, c.speed, 0};
        qxPlayer_wagglePhase = c.phaseBefore;
        // -9 marks values that must survive untouched when no first-person pass runs, and the z
        // mode of 2 set below serves the same purpose.
        qxPlayer_waggleAngles = {-9, -9, -9};
        rendCore_SetZMode(2);
        rendCore_SetSortMode(0);
        rendCore_SetRgbLighting(1);
        rendCore_SetSpanBufferMode(1);
        qxPlayer_DrawPov();
        EXPECT_NEAR(qxPlayer_wagglePhase, c.phase, 1e-4f);
        if (c.cameraType != DREVCAMERA_EYE || !c.focusIsPlayer) {
            EXPECT_EQ(qxPlayer_waggleAngles.x, -9.0f);
            EXPECT_EQ(rendCore_GetZMode(), 2);
            continue;
        }
        float s, co;
        stdMath_SinCos(c.phase, &s, &co);
        // The first angle uses the cosine with its sign forced negative, so at phase 120, where
        // the cosine is -0.5, it keeps that sign, and at phase 60 it would be flipped.
        co = -std::fabs(co);
        // At speed 0.65 this factor comes to 1, so the angles are the waggle vector (1, 2, 3)
        // times the cosine or sine; at speed 1.3 they double.
        const float k = c.speed * 1.5384615384615383f;
        EXPECT_NEAR(qxPlayer_waggleAngles.x, co * 1 * k, 1e-4f);
        EXPECT_NEAR(qxPlayer_waggleAngles.y, s * 2 * k, 1e-4f);
        EXPECT_NEAR(qxPlayer_waggleAngles.z, s * 3 * k, 1e-4f);
        rendMatrix34 expect;
        rendMatrix_BuildRotate(&expect, &qxPlayer_waggleAngles);
        EXPECT_NEAR(qxPlayer_povMatrix.look.x, expect.look.x, 1e-6f);
        EXPECT_NEAR(qxPlayer_povMatrix.up.y, expect.up.y, 1e-6f);
        // The pass runs without z-buffer, sorted by depth, without RGB light or span buffer.
        EXPECT_EQ(rendCore_GetZMode(), 0);
        EXPECT_EQ(rendCore_GetSortMode(), 2);
        EXPECT_EQ(rendCore_GetRgbLighting(), 0);
        EXPECT_EQ(rendCore_GetSpanBufferMode(), 0);
    }
    EXPECT_EQ(qxPlayer_waggleRate, 1000.0f);
}

TEST_F(PovTest, NoModelNoPass)
{
    qxPlayer_aPlayers[0].povModel.model = nullptr;
    player.lastMoveDist = 0.01f;
    qxPlayer_waggleRate = 100.0f;
    qxPlayer_DrawPov();
    EXPECT_EQ(qxPlayer_wagglePhase, 0.0f);
    qxPlayer_aPlayers[0].povModel.model = &povModel;
    qxPlayer_DrawPov();
    // With the model back, a move of 0.01 at rate 100 gives phase 1.0, which shows that the first
    // call skipped the whole pass and not only the draw.
    EXPECT_NEAR(qxPlayer_wagglePhase, 1.0f, 1e-6f);
}

TEST_F(PovTest, TheBladeIsDrawnAtNodeFiveWhenLit)
{
    // A fresh pose of six nodes; a blade object that flickers when drawn.
    rendMatrix34 nodes[6];
    for (rendMatrix34& m : nodes)
        rendMatrix_Identity34(&m);
    povModel.numNodes = 6;
    qxPlayerInfo& r = qxPlayer_aPlayers[0];
    r.povModel.aNodeMatrices = nodes;
    r.povModel.frame = rendCore_frameNumber;
    rendPolyline line{};
    r.bladeObj.type = RENDTHING_POLYLINE;
    r.bladeObj.polyline = &line;
    // Hook bit 0x1 with six nodes makes the blade flicker. Without the bit, or with five nodes so
    // that node five does not exist, the blade is not drawn and its offset stays 0.
    struct Case {
        uint32_t hook;
        int nodes;
        bool flickers;
    } cases[] = {{0x1, 6, true}, {0x0, 6, false}, {0x1, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hook);
        player.hookWord = (int32_t)c.hook;
        povModel.numNodes = c.nodes;
        line.edgeFace.texOffset.y = 0.0f;
        // A single random draw of 0 moves a drawn blade's texture offset to -64.
        gRandScript = {0};
        qxPlayer_DrawPov();
        EXPECT_NEAR(line.edgeFace.texOffset.y, c.flickers ? -64.0f : 0.0f, 1e-4f);
    }
    // The blade object and the node array aim at locals of this test; clearing them keeps those
    // pointers from outliving it.
    r.bladeObj = rendThing{};
    r.povModel.aNodeMatrices = nullptr;
}

// A blade wielder in a box room with a six-node model. Nodes 0 to 4 show a three-vertex mesh, and
// node 5 shows a second mesh whose last vertex is (0.1, 0, 0). The wielder has a dynamic record
// with twinkle counts 8 to 16 and a blade, and it is seen by a separate local player with the
// clock at 1000.
struct DrawHookTest : CollideFixture, DrawFixture {
    WielderRig rig;
    drevThingRec* h = nullptr;
    qxPlayerInfo* r = nullptr;
    drevThingRec* twinkle = nullptr;
    rendHierarchyNode nodes[6]{};
    rendMesh meshes[2]{};
    rendVector3 verts[2][3] = {{{0, 0, 0}, {0, 0.1f, 0}, {0.2f, 0, 0}}, {{0, 0, 0}, {0.05f, 0, 0}, {0.1f, 0, 0}}};
    drevThingRec localPlayer{};

    void SetUp() override
    {
        CollideFixture::SetUp();
        Enter();
        genLevel level = genLevel_BoxRoom();
        level.templates = {"+twinkle none type=debris"};
        Open(level);
        twinkle = drevTemplate_LoadByName("+twinkle");
        ASSERT_NE(twinkle, nullptr);
        h = Spawn(DREVTHING_ACTOR, DREVTHING_MOVE_NONE, V3(1, 1, 1), 0);
        rendMatrix_Identity34(&h->orient);
        rig.Attach(h);
        // Nodes 0 to 5; every node shows mesh 0 except the last, which shows mesh 1.
        for (int i = 0; i < 6; i++)
            nodes[i].meshIndex = i == 5 ? 1 : 0;
        rig.model.aNodes = nodes;
        rig.model.numGeosets = 1;
        rig.model.aGeosets[0].numMeshes = 2;
        rig.model.aGeosets[0].aMeshes = meshes;
        for (int m = 0; m < 2; m++) {
            meshes[m].numVertices = 3;
            meshes[m].aVertices = verts[m];
        }
        h->renderObj.geoset = 0;
        r = qxPlayer_NewDynamicInfo(h);
        ASSERT_NE(r, nullptr);
        r->twinkleMin = 8;
        r->twinkleMax = 16;
        qxBlade_SetupBlade(h, "edge.mat", "tip.mat", 0.01f, 0.01f, 0.1f, nullptr, nullptr, nullptr);
        drevPlayer_localNum = 0;
        drevPlayer_pLocalThing = &localPlayer;
        drevClock.totalMs = 1000;
    }
    void TearDown() override
    {
        WielderRig::Detach(h);
        Leave();
        CollideFixture::TearDown();
    }
    // Counts the live things spawned from the twinkle template, the only trace a twinkle leaves in
    // the world.
    int Twinkles()
    {
        int n = 0;
        for (int i = 0; i <= world->lastThing; i++)
            n += world->aThings[i].type != DREVTHING_FREE && world->aThings[i].templateThing == twinkle;
        return n;
    }
};

TEST_F(DrawHookTest, BranchesOverHiddenSeeHiddenAndGeometryMode)
{
    // Expected results: hidden with the bin off gives twinkles and no blade in either mode; hidden
    // with the bin on gives the blade and no twinkles; not hidden gives the blade only in geometry
    // mode 4 and never twinkles.
    struct Case {
        bool hidden;
        bool seeHidden;
        int mode;
        bool twinkles;
        bool blade;
    } cases[] = {
        {true, false, 4, true, false}, {true, false, 0, true, false}, {true, true, 0, false, true},
        {true, true, 4, false, true},  {false, false, 0, false, false}, {false, true, 0, false, false},
        {false, false, 4, false, true}, {false, true, 4, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hidden) + " bin " + std::to_string(c.seeHidden) + " mode " +
                     std::to_string(c.mode));
        h->hookWord = (int32_t)(0x1 | 0x10 | (c.hidden ? 0x20 : 0));
        drevPlayer_aPlayers[0].aBins[kSeeHidden].flags = c.seeHidden ? (uint32_t)DREVBINSTATE_ACTIVATED : 0u;
        h->renderObj.curGeometryMode = c.mode;
        h->renderObj.wantedGeometryMode = 3;
        // Each case starts with no burst pending and a zero offset, so a nonzero nextBurstMs
        // afterwards means this draw began a burst.
        r->nextBurstMs = 0;
        r->twinkling = 0;
        r->bladePolyline.edgeFace.texOffset.y = 0.0f;
        gRandScript = {0, 0, 0, 0};
        qxPlayer_DrawThingHook(h);
        EXPECT_EQ(r->nextBurstMs != 0, c.twinkles);
        // One flicker per drawn frame, however many blades: a draw of 0 moves v by -64.
        EXPECT_NEAR(r->bladePolyline.edgeFace.texOffset.y, c.blade ? -64.0f : 0.0f, 1e-4f);
        // Although wantedGeometryMode is set to 3, the current mode comes back as the case set it,
        // and the thing's orientation is left as it was.
        EXPECT_EQ(h->renderObj.curGeometryMode, c.mode);
        EXPECT_EQ(h->orient.pos.x, 0.0f);
    }
    // No blade bit: no flicker; no record or no puppet class: nothing at all.
    h->hookWord = 0;
    h->renderObj.curGeometryMode = 4;
    r->bladePolyline.edgeFace.texOffset.y = 0.0f;
    qxPlayer_DrawThingHook(h);
    EXPECT_EQ(r->bladePolyline.edgeFace.texOffset.y, 0.0f);
    // The hidden bit alone would start twinkles, so an unchanged nextBurstMs shows that a thing
    // without a puppet class is skipped entirely.
    h->hookWord = 0x20;
    h->puppetClass = nullptr;
    r->nextBurstMs = 0;
    qxPlayer_DrawThingHook(h);
    EXPECT_EQ(r->nextBurstMs, 0u);
}

TEST_F(DrawHookTest, FlickerResetsEverySixteenthFrame)
{
    // Worked flicker: a draw of 32767 steps the offset by +16 and a draw of 0 by -64. On frames 16
    // and 32 the offset is reset to 0 first, giving 16 and -64; on frames 17 and 33 the step is
    // added to 100, giving 116 and 36.
    struct Case {
        uint32_t frame;
        int draw;
        float v;
    } cases[] = {{16, 32767, 16.0f}, {17, 32767, 116.0f}, {32, 0, -64.0f}, {33, 0, 36.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        r->bladePolyline.edgeFace.texOffset.y = 100.0f;
        drevMain_frameCount = c.frame;
        gRandScript = {c.draw};
        qxBlade_Flicker(&r->bladeObj);
        EXPECT_NEAR(r->bladePolyline.edgeFace.texOffset.y, c.v, 1e-3f);
    }
}

TEST_F(DrawHookTest, TwinkleBurstsAndSteps)
{
    h->hookWord = 0x20;
    // A first draw at or below the minimum gives the minimum; each draw
    // after picks a node and a vertex.
    gRandScript = {0};
    // At clock 1000 this draw sets the next burst for 2000 and makes one twinkle at once, which
    // leaves 7 of the minimum 8.
    qxPlayer_DrawThingHook(h);
    EXPECT_EQ(r->twinkling, 1);
    EXPECT_EQ(r->nextBurstMs, 2000u);
    EXPECT_EQ(r->nextTwinkleMs, 40u);
    EXPECT_EQ(r->twinklesLeft, 7);
    EXPECT_EQ(Twinkles(), 1);
    // Frames later at the same time catch up one twinkle each, 40 ms apart, until the burst is spent.
    for (int i = 0; i < 10; i++)
        qxPlayer_DrawThingHook(h);
    // nextTwinkleMs advances by 40 per twinkle, from 40 to 320 over eight twinkles, all behind the
    // clock at 1000, so each draw makes one until the burst is spent and the last three draws make
    // none.
    EXPECT_EQ(Twinkles(), 8);
    EXPECT_EQ(r->twinkling, 0);
    EXPECT_EQ(r->nextTwinkleMs, 320u);
    // The next burst at 2000 ms: a first draw above the minimum asks for a second.
    drevClock.totalMs = 2000;
    // At exactly 2000 no burst starts yet; one starts only once the clock has passed nextBurstMs.
    qxPlayer_DrawThingHook(h);
    EXPECT_EQ(r->twinkling, 0);
    drevClock.totalMs = 2001;
    gRandScript = {32767, 16383};
    qxPlayer_DrawThingHook(h);
    EXPECT_EQ(r->nextBurstMs, 4000u);
    EXPECT_EQ(r->twinklesLeft, 6); // 7, one made at once
    // The one twinkle made at once is added to the first burst's eight.
    EXPECT_EQ(Twinkles(), 9);
}

TEST_F(DrawHookTest, TwinklePicksStayInsideTheModel)
{
    h->hookWord = 0x20;
    // Node 5 is posed at (2, 1, 1), so the last vertex of its mesh, (0.1, 0, 0), lands at x 2.1
    // and y 1.
    rig.Pose(5, V3(2, 1, 1), V3(0, 1, 0));
    // Burst draw, then a node draw and a vertex draw of exactly 1.0.
    gRandScript = {0, 32767, 32767};
    // Draws of 32767 are the top of the range; the node and vertex picks must land on the last
    // node and its last vertex, not one past them.
    qxPlayer_DrawThingHook(h);
    ASSERT_EQ(Twinkles(), 1);
    for (int i = 0; i <= world->lastThing; i++) {
        drevThingRec& t = world->aThings[i];
        if (t.type != DREVTHING_FREE && t.templateThing == twinkle) {
            EXPECT_NEAR(t.position.x, 2.1f, 1e-5f); // the last vertex of the last node's mesh
            EXPECT_NEAR(t.position.y, 1.0f, 1e-5f);
        }
    }
}

} // namespace
