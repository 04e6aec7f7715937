// The hit search and the collision move: search flags across three rooms,
// face contacts handed out before edge contacts at the same distance, the
// caps of hits, sectors and nested searches, then the responses (a bouncing
// ball, a corner crease, a move that needs a fifth pass, a door crushing a
// crate, sight through visible and passable adjoins) and carried moves over
// an attachment loop.
#include "collideTestUtil.h"

#include "Engine/drevCamera.h"
#include "Engine/drevIntersect.h"
#include "Engine/drevPathMove.h"
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Render/rendCore.h"
#include "Render/rendModel.h"
#include "Render/rendThing.h"
#include "Platform/platRandom.h"

#include <cmath>

namespace {

using CollideTest = CollideFixture;

struct HitRec {
    uint32_t flags;
    float distance;
    drevSurfaceRec* surface;
};

std::vector<HitRec> SearchAll(drevSectorRec* sector, rendVector3 start, rendVector3 dir, float dist, float r,
                              uint32_t flags, drevThingRec* mover = nullptr)
{
    std::vector<HitRec> hits;
    drevCollide_Search(sector, mover, &start, &dir, dist, r, flags);
    while (drevCollideHit* hit = drevCollide_NextHit())
        hits.push_back({hit->flags, hit->distance, hit->surface});
    drevCollide_EndSearch();
    return hits;
}

std::string Describe(const std::vector<HitRec>& hits)
{
    std::string out;
    char buf[48];
    for (const HitRec& h : hits) {
        snprintf(buf, sizeof buf, "%x@%.2f ", h.flags, h.distance);
        out += buf;
    }
    return out;
}

TEST_F(CollideTest, SearchFlagsAcrossThreeRooms)
{
    // Rooms of 2 units along x; the second adjoin (x = 4) is set per case.
    struct Case {
        const char* name;
        uint32_t adjoinFlags;
        uint32_t searchFlags;
        float dist;
        const char* expect;
    } cases[] = {
        {"crossings through open adjoins", 0x3, 0x1, 5.0f, "20@1.50 20@3.50 "},
        {"no crossings reported", 0x3, 0x3, 5.0f, ""},
        {"the far wall once the sphere reaches it", 0x3, 0x1, 6.0f, "20@1.50 20@3.50 6@5.40 "},
        {"a visible but closed adjoin is a wall", 0x1, 0x1, 5.0f, "20@1.50 6@3.40 "},
        {"sight mode opens a visible adjoin", 0x1, 0x101, 5.0f, "20@1.50 20@3.50 "},
        {"visible-only still wants it passable", 0x1, 0x1001, 5.0f, "20@1.50 6@3.40 "},
        {"visible-only with a visible passage", 0x3, 0x1001, 5.0f, "20@1.50 20@3.50 "},
        {"visible-only keeps an invisible passage shut", 0x2, 0x1001, 5.0f, "20@1.50 6@3.40 "},
        {"players are kept out of a no-player adjoin", 0x13, 0x201, 5.0f, "20@1.50 6@3.40 "},
        {"unless it is a sight search", 0x13, 0x301, 5.0f, "20@1.50 20@3.50 "},
        {"no walls: everything open, nothing solid", 0x0, 0x5, 6.0f, "20@1.50 20@3.50 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        genLevel level = genLevel_Chain(3);
        level.adjoins[2].flags = c.adjoinFlags;
        level.adjoins[3].flags = c.adjoinFlags;
        Open(level);
        auto hits = SearchAll(Sector(0), V3(0.5f, 1, 1), V3(1, 0, 0), c.dist, 0.1f, c.searchFlags);
        EXPECT_EQ(Describe(hits), c.expect);
        EXPECT_EQ(drevCollide_SearchDepth(), 0);
        drevMain_CloseLevel();
    }
}

TEST_F(CollideTest, NeighbourThingsAndTheCollideBox)
{
    Open(genLevel_TwoRooms());
    drevThingRec* across = Spawn(DREVTHING_DEBRIS, DREVTHING_MOVE_NONE, V3(2.1f, 1, 1), 1, 0.3f);
    // The sphere stops 0.1 short of the doorway but touches the thing beyond it.
    auto hits = SearchAll(Sector(0), V3(1, 1, 1), V3(1, 0, 0), 0.7f, 0.2f, 0);
    EXPECT_EQ(Describe(hits), "");
    hits = SearchAll(Sector(0), V3(1, 1, 1), V3(1, 0, 0), 0.7f, 0.2f, DREVSEARCH_NEIGHBOURS);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].flags, DREVHIT_THING);
    EXPECT_NEAR(hits[0].distance, 0.6f, 1e-5f);
    (void)across;
    drevMain_CloseLevel();

    // Ending deep inside the collide box, the room's walls are not looked at.
    genLevel level = genLevel_BoxRoom();
    Open(level);
    hits = SearchAll(Sector(0), V3(1, 1, 1), V3(1, 0, 0), 1.0f, 0.2f, DREVSEARCH_SURFACES_ONLY);
    EXPECT_EQ(Describe(hits), "6@0.80 ");
    drevMain_CloseLevel();
    level.sectors[0].bCollideBox = true;
    level.sectors[0].collideBox = {-5, -5, -5, 10, 10, 10};
    Open(level);
    hits = SearchAll(Sector(0), V3(1, 1, 1), V3(1, 0, 0), 1.0f, 0.2f, DREVSEARCH_SURFACES_ONLY);
    EXPECT_EQ(Describe(hits), "");
}

TEST_F(CollideTest, FaceContactBeforeEdgeContactAtTheSameDistance)
{
    genLevel level;
    genLevel_AddBox(&level, {0, 0, 0}, {2, 2, 2});
    // The floor split at x = 1 into two halves, the right half listed first,
    // so its edge contact is found before the left half's face contact.
    level.vertices.push_back({1, 0, 0});
    level.vertices.push_back({1, 2, 0});
    genLevelSurface right = level.surfaces[4], left = level.surfaces[4];
    right.corners = {{8, 0}, {1, 1}, {3, 2}, {9, 3}};
    left.corners = {{0, 0}, {8, 1}, {9, 2}, {2, 3}};
    level.surfaces[4] = right;
    level.surfaces.push_back(left);
    level.sectors[0].numSurfaces = 7;
    level.sectors[0].vertices.push_back(8);
    level.sectors[0].vertices.push_back(9);
    Open(level);
    auto hits = SearchAll(Sector(0), V3(0.99f, 1, 1), V3(0, 0, -1), 2.0f, 0.2f, DREVSEARCH_SURFACES_ONLY);
    ASSERT_EQ(hits.size(), 2u) << Describe(hits);
    EXPECT_EQ(hits[0].flags, DREVHIT_SURFACE | DREVHIT_FACE);
    EXPECT_EQ(hits[0].surface, Surface(0, 6));
    EXPECT_EQ(hits[1].flags, DREVHIT_SURFACE | DREVHIT_EDGE);
    EXPECT_FLOAT_EQ(hits[0].distance, hits[1].distance);
}

TEST_F(CollideTest, HitAndSectorListsStopAtTheirCaps)
{
    Open(genLevel_BoxRoom(), 200);
    platRandom_Seed(7);
    for (int i = 0; i < 150; i++) {
        float x = 1.0f + 0.8f * (float)platRandom_Rand() / 32767.0f;
        ASSERT_NE(Spawn(DREVTHING_DEBRIS, DREVTHING_MOVE_NONE, V3(x, 1.0f, 1.0f), 0, 0.05f), nullptr);
    }
    // A wide sphere overlapping every thing ahead of it: the list keeps the first 128.
    auto hits = SearchAll(Sector(0), V3(1, 1, 1), V3(1, 0, 0), 0.01f, 1.5f, 0);
    EXPECT_EQ(hits.size(), (size_t)DREVCOLLIDE_MAX_HITS);
    drevMain_CloseLevel();

    // Seventy rooms in a row: the search spreads into 64 sectors and no further.
    Open(genLevel_Chain(70));
    hits = SearchAll(Sector(0), V3(0.5f, 1, 1), V3(1, 0, 0), 139.0f, 0.1f, DREVSEARCH_SURFACES_ONLY);
    ASSERT_EQ(hits.size(), (size_t)DREVCOLLIDE_MAX_SECTORS) << Describe(hits);
    EXPECT_FLOAT_EQ(hits.back().distance, 127.5f);
}

TEST_F(CollideTest, AFifthNestedSearchIsRefusedAndTheMoveBlocked)
{
    Open(genLevel_BoxRoom());
    drevThingRec* ball = Spawn(DREVTHING_DEBRIS, DREVTHING_MOVE_PHYSICS, V3(1, 1, 1), 0);
    rendVector3 p = V3(1, 1, 1), x = V3(1, 0, 0);
    for (int i = 0; i < DREVCOLLIDE_MAX_LEVELS; i++)
        drevCollide_Search(Sector(0), nullptr, &p, &x, 1.5f, 0.1f, 0);
    EXPECT_EQ(drevCollide_SearchRefused(), 0);
    // A fifth level would write past the stack: it is refused and finds nothing.
    EXPECT_EQ(drevCollide_Search(Sector(0), nullptr, &p, &x, 1.5f, 0.1f, 0), 0.0f);
    EXPECT_EQ(drevCollide_SearchRefused(), 1);
    EXPECT_EQ(drevCollide_NextHit(), nullptr);
    drevCollide_EndSearch();
    EXPECT_EQ(drevCollide_SearchRefused(), 0);
    // A move that needs a search now is blocked where it stands.
    EXPECT_EQ(drevCollide_MoveThing(ball, &x, 0.5f, 0), 0.0f);
    EXPECT_FLOAT_EQ(ball->position.x, 1.0f);
    for (int i = 0; i < DREVCOLLIDE_MAX_LEVELS; i++)
        drevCollide_EndSearch();
    EXPECT_EQ(drevCollide_SearchDepth(), 0);
    EXPECT_FLOAT_EQ(drevCollide_MoveThing(ball, &x, 0.5f, 0), 0.5f);
    EXPECT_FLOAT_EQ(ball->position.x, 1.5f);
}

TEST_F(CollideTest, PickFromCameraFindsWhatAScreenPointShows)
{
    Open(genLevel_BoxRoom());
    EXPECT_EQ(drevCollide_PickFromCamera(160, 100, nullptr), nullptr) << "no camera, nothing picked";
    rendCanvas canvas {};
    canvas.centerX = 160.0f;
    canvas.centerY = 100.0f;
    rendCamera view {};
    view.canvas = &canvas;
    view.focalDist = 160.0f;
    view.aspect = 1.0f;
    drevCameraRec eye {};
    eye.sector = Sector(0);
    eye.eyeMatrix = {V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(1, 0.1f, 1)};
    rendCamera* const savedView = rendCamera_pCurrent;
    drevCameraRec* const savedEye = drevCamera_pCurrent;
    rendCamera_pCurrent = &view;
    drevCamera_pCurrent = &eye;
    struct Case {
        int x, y;
        rendVector3 normal; // of the wall the point shows
    } cases[] = {
        {160, 100, V3(0, -1, 0)}, // straight ahead: the far wall
        {160, 0, V3(0, 0, -1)},   // the top edge of the view meets the ceiling first
        {0, 100, V3(1, 0, 0)},    // far left: the left wall
    };
    for (const Case& c : cases) {
        uint32_t flags = 0;
        auto* surface = static_cast<drevSurfaceRec*>(drevCollide_PickFromCamera(c.x, c.y, &flags));
        ASSERT_NE(surface, nullptr) << c.x << "," << c.y;
        EXPECT_TRUE(flags & DREVHIT_SURFACE) << c.x << "," << c.y;
        EXPECT_NEAR(surface->face.normal.x, c.normal.x, 1e-4) << c.x << "," << c.y;
        EXPECT_NEAR(surface->face.normal.y, c.normal.y, 1e-4) << c.x << "," << c.y;
        EXPECT_NEAR(surface->face.normal.z, c.normal.z, 1e-4) << c.x << "," << c.y;
    }
    rendCamera_pCurrent = savedView;
    drevCamera_pCurrent = savedEye;
}

TEST_F(CollideTest, BouncingBallReflectsAndHurtsUnlessTheFloorSaysNot)
{
    struct Case {
        const char* name;
        uint32_t floorFlags;
        float speed;
        float damage;
    } cases[] = {
        {"hard floor at speed 3", 0x5, 3.0f, 45.0f * 0.25f},
        {"no-damage floor at speed 3", 0x85, 3.0f, 0.0f},
        {"hard floor at speed 2.5", 0x5, 2.5f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        genLevel level = genLevel_BoxRoom();
        level.surfaces[4].flags = c.floorFlags;
        Open(level);
        gEvents.clear();  // a reopened level may hand the ball the same slot as the last case's
        drevThingRec* ball = Spawn(DREVTHING_DEBRIS, DREVTHING_MOVE_PHYSICS, V3(1, 1, 0.5f), 0);
        ball->flags |= DREVTHING_HAS_SCRIPTS;
        ball->physics.physflags = DREVPHYS_BOUNCY;
        ball->physics.mass = 1.0f;
        ball->physics.vel = V3(0, 0, -c.speed);
        rendVector3 down = V3(0, 0, -1);
        float moved = drevCollide_MoveThing(ball, &down, 0.5f, 0);
        // Down 0.3 to the floor, then back up by 1.9 of the 0.2 left over, less the 0.2 itself.
        EXPECT_NEAR(ball->physics.vel.z, 1.9f * c.speed - c.speed, 1e-4f);
        EXPECT_NEAR(ball->position.z, 0.2f + 0.2f * 0.9f, 1e-4f);
        EXPECT_NEAR(moved, 0.3f + 0.18f, 1e-4f);
        EXPECT_NEAR(DamageTo(ball), c.damage, 1e-3f);
        drevMain_CloseLevel();
    }
}

TEST_F(CollideTest, CornerKeepsOnlyTheVelocityAlongTheCrease)
{
    Open(genLevel_BoxRoom());
    drevThingRec* box = Spawn(DREVTHING_DEBRIS, DREVTHING_MOVE_PHYSICS, V3(0.19f, 0.19f, 1), 0);
    box->physics.mass = 1.0f;
    box->physics.vel = V3(-1, -1, -0.5f);
    rendVector3 dir = box->physics.vel;
    float len = rendVector_Normalize3InPlace(&dir);
    drevCollide_MoveThing(box, &dir, len * 0.1f, 0);
    EXPECT_NEAR(box->physics.vel.x, 0.0f, 1e-3f);
    EXPECT_NEAR(box->physics.vel.y, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(box->physics.vel.z, -0.5f);
    EXPECT_NEAR(box->position.z, 1.0f - 0.05f, 1e-3f);
    EXPECT_GE(box->position.x, 0.19f - 1e-4f);
    EXPECT_GE(box->position.y, 0.19f - 1e-4f);
}

TEST_F(CollideTest, AMoveThatNeedsAFifthPassStopsAndLosesItsMotion)
{
    Open(genLevel_BoxRoom());
    drevThingRec* box = Spawn(DREVTHING_DEBRIS, DREVTHING_MOVE_PHYSICS, V3(1, 1, 1), 0);
    box->physics.mass = 1.0f;
    box->physics.vel = V3(-3, 0, 0);
    rendVector3 west = V3(-1, 0, 0);
    // A wall response that stops every pass but leaves the rest of the move.
    drevCollide_RegisterSurfaceHandler(DREVTHING_DEBRIS, [](drevThingRec*, drevSurfaceRec*, drevCollideHit*) { return 1; });
    drevCollide_MoveThing(box, &west, 1.5f, 0);
    EXPECT_FLOAT_EQ(box->position.x, 0.2f);
    EXPECT_EQ(box->physics.vel.x, 0.0f);
    EXPECT_EQ(box->moveVector.x, 0.0f);

    // The default response slides off in one more pass and keeps moving.
    drevCollide_RegisterSurfaceHandler(DREVTHING_DEBRIS, nullptr);
    box->position = V3(1, 1, 1);
    box->physics.vel = V3(-3, 0, 0);
    drevCollide_MoveThing(box, &west, 1.5f, 0);
    EXPECT_NE(box->physics.vel.x, 0.0f);
}

TEST_F(CollideTest, DoorCrushesACrateAndSaysBlockedFromTheThirdTick)
{
    Open(genLevel_BoxRoom());
    // Doors (script things) push crates once a module registers the pair.
    ASSERT_EQ(drevCollide_RegisterHandler(DREVTHING_COG, DREVTHING_DEBRIS, drevCollide_DefaultThingResponse, nullptr), 1);
    drevThingRec* crate = Spawn(DREVTHING_DEBRIS, DREVTHING_MOVE_PHYSICS, V3(0.2f, 1, 1), 0);
    crate->physics.mass = 1.0f;
    crate->flags |= DREVTHING_HAS_SCRIPTS;
    drevThingRec* door = Spawn(DREVTHING_COG, DREVTHING_MOVE_PATH, V3(1.2f, 1, 1), 0, 0.3f);
    door->flags |= DREVTHING_HAS_SCRIPTS;
    drevPathFrame frames[2] = {{V3(1.2f, 1, 1), V3(0, 0, 0)}, {V3(0.3f, 1, 1), V3(0, 0, 0)}};
    door->path.aFrames = frames;
    door->path.capacity = door->path.numFrames = 2;
    ASSERT_EQ(drevPathMove_MoveToFrame(door, 1, 1.0f), 1);
    // Five ticks to touch the crate, then held back.
    std::vector<int> blockedByTick;
    for (int tick = 0; tick < 10; tick++) {
        drevPathMove_Tick(door, 0.1f);
        blockedByTick.push_back(CountEvents(door, 5));
    }
    EXPECT_NEAR(door->position.x, 0.7f, 1e-3f);
    EXPECT_NEAR(crate->position.x, 0.2f, 1e-3f);
    EXPECT_GT(DamageTo(crate), 0.0f);
    EXPECT_EQ(door->path.blockedCount, 5u);
    EXPECT_EQ(blockedByTick, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1, 2, 3}));
    EXPECT_EQ(CountEvents(door, 11), 0);
    drevPathMove_Stop(door);
    EXPECT_EQ(CountEvents(door, 11), 1);
    door->path.aFrames = nullptr;
}

struct HandlerCall {
    drevThingRec* a;
    drevThingRec* b;
    int bReversed;
};
std::vector<HandlerCall> gHandlerCalls;

TEST_F(CollideTest, LateRegisteredPairsAreCalledTheRightWayRound)
{
    Open(genLevel_BoxRoom());
    EXPECT_EQ(drevCollide_RegisterHandler(12, 0, drevCollide_DefaultThingResponse, nullptr), 0);
    EXPECT_EQ(drevCollide_Startup(), 0) << "already started";
    // As an item module would: touching an item never stops the toucher.
    gHandlerCalls.clear();
    ASSERT_EQ(drevCollide_RegisterHandler(DREVTHING_ITEM, DREVTHING_PLAYER,
                                          [](drevThingRec* a, drevThingRec* b, drevCollideHit*, int bReversed) {
                                              gHandlerCalls.push_back({a, b, bReversed});
                                              return 0;
                                          },
                                          nullptr),
              1);
    EXPECT_EQ(drevCollide_GetHandler(DREVTHING_PLAYER, DREVTHING_ITEM)->bReversed, 1);
    EXPECT_EQ(drevCollide_GetHandler(DREVTHING_ITEM, DREVTHING_PLAYER)->bReversed, 0);
    drevThingRec* player = Spawn(DREVTHING_PLAYER, DREVTHING_MOVE_PHYSICS, V3(0.5f, 1, 1), 0);
    drevThingRec* item = Spawn(DREVTHING_ITEM, DREVTHING_MOVE_NONE, V3(1.0f, 1, 1), 0);
    drevThingRec* ghost = Spawn(DREVTHING_GHOST, DREVTHING_MOVE_NONE, V3(1.0f, 1.5f, 1), 0);
    rendVector3 east = V3(1, 0, 0);
    EXPECT_FLOAT_EQ(drevCollide_MoveThing(player, &east, 1.0f, 0), 1.0f);
    ASSERT_EQ(gHandlerCalls.size(), 1u);
    EXPECT_EQ(gHandlerCalls[0].a, item) << "the registered pair's first type comes first";
    EXPECT_EQ(gHandlerCalls[0].b, player);
    EXPECT_EQ(gHandlerCalls[0].bReversed, 1);
    // A pair nobody registered never collides: the player passes the ghost.
    player->position = V3(0.5f, 1.5f, 1);
    EXPECT_FLOAT_EQ(drevCollide_MoveThing(player, &east, 1.0f, 0), 1.0f);
    (void)ghost;
}

TEST_F(CollideTest, SightLooksThroughVisibleAdjoinsMovementNeedsPassable)
{
    genLevel level = genLevel_TwoRooms();
    level.adjoins[0].flags = 0x1;
    level.adjoins[1].flags = 0x1;
    Open(level);
    drevThingRec* a = Spawn(DREVTHING_ACTOR, DREVTHING_MOVE_NONE, V3(1, 1, 1), 0);
    drevThingRec* b = Spawn(DREVTHING_ACTOR, DREVTHING_MOVE_NONE, V3(3, 1, 1), 1);
    EXPECT_EQ(drevCollide_HasLineOfSight(a, b, 0), 1);
    EXPECT_EQ(drevCollide_HasLineOfSight(a, b, 1), 0);
    // A script thing in between blocks both.
    Spawn(DREVTHING_COG, DREVTHING_MOVE_NONE, V3(2.5f, 1, 1), 1);
    EXPECT_EQ(drevCollide_HasLineOfSight(a, b, 0), 0);
}

TEST_F(CollideTest, AttachmentLoopsEndMovesAndTurns)
{
    Open(genLevel_BoxRoom());
    drevThingRec* a = Spawn(DREVTHING_DEBRIS, DREVTHING_MOVE_PHYSICS, V3(1, 1, 1), 0);
    drevThingRec* b = Spawn(DREVTHING_DEBRIS, DREVTHING_MOVE_PHYSICS, V3(1, 1, 1.5f), 0);
    drevThing_AttachToThing(b, a);
    EXPECT_EQ(drevCollide_WouldLoop(a, b), 1) << "a hanging from b, which hangs from a";
    EXPECT_EQ(drevCollide_WouldLoop(a, a), 1);
    EXPECT_EQ(drevCollide_WouldLoop(b, a), 0);
    // The attach operations refuse the loop: a stays free.
    drevThing_AttachToThing(a, b);
    EXPECT_FALSE(drevThing_IsAttached(a));
    drevThing_AttachToThing(a, a);
    EXPECT_FALSE(drevThing_IsAttached(a));
    rendFace face {};
    drevThing_AttachToThingFace(a, b, &face, nullptr, 1);
    EXPECT_FALSE(drevThing_IsAttached(a));
    EXPECT_EQ(b->firstChild, nullptr);
    // A loop made behind the attach operations' back still ends.
    a->attach.flags = DREVTHING_ATTACH_THING;
    a->attach.parent = b;
    b->firstChild = a;
    rendVector3 up = V3(0, 0, 1);
    drevCollide_MoveThing(a, &up, 0.1f, 0);
    rendMatrix34 turn;
    rendVector3 angles = V3(0, 10, 0);
    rendMatrix_BuildRotate(&turn, &angles);
    drevCollide_RotateThing(a, &turn);
    drevCollide_SetThingOrient(a, &turn);
    // The loop holds the move back instead of recursing without end.
    EXPECT_FLOAT_EQ(a->position.z, 1.0f);
    a->attach.flags = 0;
    a->attach.parent = nullptr;
    b->firstChild = nullptr;
}

} // namespace

namespace {

// A one-face model: a 1 x 1 square at z = 0 of its own frame, facing +z.
struct SquareModel {
    rendVector3 aVerts[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    int aIdx[4] = {0, 1, 2, 3};
    rendFace face{};
    rendMesh mesh{};
    rendModel model{};
    SquareModel()
    {
        face.numVertices = 4;
        face.aVertIdx = aIdx;
        face.normal = {0, 0, 1};
        mesh.aVertices = aVerts;
        mesh.numVertices = 4;
        mesh.aFaces = &face;
        mesh.numFaces = 1;
        model.numGeosets = 1;
        model.aGeosets[0].numMeshes = 1;
        model.aGeosets[0].aMeshes = &mesh;
    }
    void Give(drevThingRec* thing)
    {
        thing->collideType = 3;
        thing->collideSize = 1.0f;
        thing->renderObj.type = RENDTHING_MODEL;
        thing->renderObj.model = &model;
        thing->renderObj.geoset = 0;
    }
    static void Take(drevThingRec* thing) { thing->renderObj.type = RENDTHING_NONE; }
};

TEST_F(CollideTest, ThingsByTheirModelFacesAndBySphere)
{
    Open(genLevel_BoxRoom());
    SquareModel square;
    drevThingRec* slab = Spawn(DREVTHING_COG, DREVTHING_MOVE_NONE, V3(1, 1, 0.5f), 0);
    square.Give(slab);
    rendVector3 start = V3(1.2f, 1, 1.7f), down = V3(0, 0, -1), n;
    struct Case {
        const char* name;
        float yaw;
        uint32_t flags;
        int kind;
        float t;
    } cases[] = {
        {"the face, in face mode", 0, 0, 5, 1.0f},
        {"the face of a turned model", 90, 0, 5, 1.0f},
        {"the bounding sphere only", 0, DREVSEARCH_SPHERES_ONLY, 1, 1.2f - std::sqrt(1.44f - 0.04f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rendVector3 angles = V3(0, c.yaw, 0);
        rendMatrix_BuildRotate(&slab->orient, &angles);
        float t = -1;
        rendMesh* mesh = nullptr;
        rendFace* face = nullptr;
        EXPECT_EQ(drevIntersect_SweepSphereThing(nullptr, &start, &down, 2.0f, 0.2f, slab, c.flags, &t, &mesh, &face, &n),
                  c.kind);
        EXPECT_NEAR(t, c.t, 1e-4f);
        EXPECT_EQ(face, c.kind == 5 ? &square.face : nullptr);
        if (c.kind == 5) {
            EXPECT_NEAR(n.z, 1.0f, 1e-5f);
        }
    }
    SquareModel::Take(slab);
}

TEST_F(CollideTest, TreeModeSweepsTheNodeSpheres)
{
    Open(genLevel_BoxRoom());
    SquareModel square;
    square.mesh.radius = 0.4f;
    rendHierarchyNode root{};
    root.meshIndex = 0;
    square.model.numNodes = 1;
    square.model.aNodes = &root;
    drevThingRec* tree = Spawn(DREVTHING_COG, DREVTHING_MOVE_NONE, V3(1, 1, 0.5f), 0);
    square.Give(tree);
    tree->collideType = 2;
    tree->treeSize = 1.0f;
    // The node's frame as the puppet left it this frame: 0.3 units to the side.
    rendMatrix34 nodeMatrix = rendMatrix_identity34;
    nodeMatrix.pos = V3(1.3f, 1, 0.5f);
    tree->renderObj.aNodeMatrices = &nodeMatrix;
    tree->renderObj.frame = rendCore_frameNumber;
    rendVector3 start = V3(1.3f, 1, 1.5f), down = V3(0, 0, -1), n;
    float t = -1;
    // A node sphere of 0.75 of the mesh radius: contact at 1 - (0.2 + 0.3).
    EXPECT_EQ(drevIntersect_SweepSphereThing(nullptr, &start, &down, 2.0f, 0.2f, tree, 0, &t, nullptr, nullptr, &n), 1);
    EXPECT_NEAR(t, 0.5f, 1e-5f);
    EXPECT_NEAR(n.z, 1.0f, 1e-5f);
    // Beside the node but inside the tree size: no contact.
    start = V3(0.7f, 1, 1.5f);
    EXPECT_EQ(drevIntersect_SweepSphereThing(nullptr, &start, &down, 2.0f, 0.2f, tree, 0, &t, nullptr, nullptr, &n), 0);
    tree->renderObj.aNodeMatrices = nullptr;
    SquareModel::Take(tree);
}

TEST_F(CollideTest, FloorSearchDoesNotStandOnWhatItCarries)
{
    Open(genLevel_BoxRoom());
    SquareModel square;
    drevThingRec* carrier = Spawn(DREVTHING_DEBRIS, DREVTHING_MOVE_PHYSICS, V3(1, 1, 1.0f), 0);
    carrier->physics.height = 1.0f;
    // Floors among things are script things (a platform, a lift).
    drevThingRec* hanging = Spawn(DREVTHING_COG, DREVTHING_MOVE_PHYSICS, V3(1, 1, 0.5f), 0);
    square.Give(hanging);
    hanging->flags |= DREVTHING_IS_FLOOR;
    // Without the carrying the face below is the floor found first.
    EXPECT_EQ(drevPhysics_FindFloor(carrier, 1), 1);
    EXPECT_EQ(carrier->attach.flags, DREVTHING_ATTACH_FACE);
    EXPECT_EQ(carrier->attach.parent, hanging);
    drevThing_Detach(carrier);
    // Carrying it, standing on it would close a loop: the room's floor is taken.
    drevThing_AttachToThing(hanging, carrier);
    EXPECT_EQ(drevPhysics_FindFloor(carrier, 1), 1);
    EXPECT_EQ(carrier->attach.flags, DREVTHING_ATTACH_SURFACE);
    EXPECT_EQ(carrier->attach.surface, Surface(0, 4));
    EXPECT_EQ(hanging->attach.parent, carrier);
    drevThing_Detach(hanging);
    SquareModel::Take(hanging);
}

} // namespace
