// Physics: one tick of each variant against values worked out by hand, the
// height kept on a slope, floor searches onto floors and ledges, drag, the up
// axis and the physics parameters.
#include "collideTestUtil.h"

#include "General/stdTextFile.h"

#include <cmath>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

using PhysicsTest = CollideFixture;

// Checks each component to within 1e-5 under a trace label, so a failure shows which of velocity,
// pending move or gravity delta was off.
void ExpectVec(const rendVector3& v, const rendVector3& want, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(v.x, want.x, 1e-5f);
    EXPECT_NEAR(v.y, want.y, 1e-5f);
    EXPECT_NEAR(v.z, want.z, 1e-5f);
}

// Each case builds a fresh box room with its own sector flags, runs a single drevPhysics_Tick and
// compares velocity, pending move and gravity delta with hand-worked values; in every row the
// pending move is what the step's velocity carries over the step.
TEST_F(PhysicsTest, OneTickOfEachVariant)
{
    // World gravity 4, dt 0.1 unless said.
    struct Case {
        const char* name;
        uint32_t sectorFlags;
        int type;
        std::function<void(drevThingRec*)> setup;
        float dt;
        // gravityDelta is the change gravity alone made to the velocity during the tick, apart
        // from drag and thrust.
        rendVector3 vel, pending, gravityDelta;
    } cases[] = {
        {"free: air drag, decaying thrust, gravity", 0, DREVTHING_DEBRIS,
         [](drevThingRec* t) {
             // Worked: drag takes 0.5 × 0.1 = 5 % off x, giving 0.95; gravity 4 × 0.1 gives −0.4
             // on z; the pending move is that velocity times 0.1.
             t->physics.physflags = DREVPHYS_GRAVITY | DREVPHYS_THRUST;
             t->physics.mass = 1.0f;
             t->physics.airdrag = 0.5f;
             t->physics.vel = V3(1, 0, 0);
             t->physics.thrust = V3(0, 1, 0);
         },
         0.1f, V3(0.95f, 0.03f, -0.4f), V3(0.095f, 0.003f, -0.04f), V3(0, 0, -0.4f)},
        {"free with half gravity", 0, DREVTHING_DEBRIS,
         [](drevThingRec* t) {
             // Half gravity: 4 / 2 × 0.1 = 0.2 down, and a pending move of 0.2 × 0.1 = 0.02.
             t->physics.physflags = DREVPHYS_GRAVITY | DREVPHYS_HALF_GRAVITY;
             t->physics.mass = 1.0f;
         },
         0.1f, V3(0, 0, -0.2f), V3(0, 0, -0.02f), V3(0, 0, -0.2f)},
        {"free without mass ignores gravity", 0, DREVTHING_DEBRIS,
         [](drevThingRec* t) {
             // Mass stays 0, so gravity is skipped entirely and only the existing y velocity moves
             // it: 1 × 0.1 = 0.1.
             t->physics.physflags = DREVPHYS_GRAVITY;
             t->physics.vel = V3(0, 1, 0);
         },
         0.1f, V3(0, 1, 0), V3(0, 0.1f, 0), V3(0, 0, 0)},
        {"player: two steps of 0.02 in 0.05", 0, DREVTHING_PLAYER,
         [](drevThingRec* t) {
             // A player's 0.05 s runs as two 0.02 steps with 0.01 left over. Each step adds 4 ×
             // 0.02 = 0.08 down, so the velocity ends at −0.16, and the pending move sums −0.08 ×
             // 0.02 and −0.16 × 0.02, which is −0.0048.
             t->physics.physflags = DREVPHYS_GRAVITY;
             t->physics.mass = 1.0f;
         },
         0.05f, V3(0, 0, -0.16f), V3(0, 0, -0.0048f), V3(0, 0, -0.08f)},
        {"water: four times the drag, buoyant gravity without mass", 0x2, DREVTHING_DEBRIS,
         [](drevThingRec* t) {
             // Water quadruples the drag: 0.25 × 4 × 0.1 = 0.1 off, giving 0.9. Gravity still
             // applies with zero mass here, scaled by 1 − 0.5 buoyancy: 4 × 0.5 × 0.1 = 0.2.
             t->physics.physflags = DREVPHYS_GRAVITY;
             t->physics.airdrag = 0.25f;
             t->physics.buoyancy = 0.5f;
             t->physics.vel = V3(1, 0, 0);
         },
         0.1f, V3(0.9f, 0, -0.2f), V3(0.09f, 0, -0.02f), V3(0, 0, -0.2f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        genLevel level = genLevel_BoxRoom();
        // The flags go into the generated level before Open, so the opened sector carries them.
        level.sectors[0].flags = c.sectorFlags;
        Open(level);
        drevThingRec* t = Spawn(c.type, DREVTHING_MOVE_PHYSICS, V3(1, 1, 1), 0);
        c.setup(t);
        drevPhysics_Tick(t, c.dt);
        ExpectVec(t->physics.vel, c.vel, "velocity");
        ExpectVec(t->physics.pendingMove, c.pending, "pending move");
        ExpectVec(t->physics.gravityDelta, c.gravityDelta, "gravity delta");
        if (c.type == DREVTHING_PLAYER) {
            EXPECT_NEAR(t->physics.stepRemainder, 0.01f, 1e-6f);
        }
        // Each case opens its own level, so the previous one is closed first.
        drevMain_CloseLevel();
    }
}

TEST_F(PhysicsTest, AttachedThingsKeepToTheFloorAndGlideToTheirHeight)
{
    Open(genLevel_BoxRoom());
    drevThingRec* t = Spawn(DREVTHING_DEBRIS, DREVTHING_MOVE_PHYSICS, V3(1, 1, 0.8f), 0);
    t->physics.mass = 1.0f;
    t->physics.height = 0.5f;
    t->physics.vel = V3(1, 0, 0.5f);
    // Attaching puts the thing on the room's floor surface (sector 0, surface 4) so the tick takes
    // the attached path rather than free flight.
    drevThing_AttachToSurface(t, Surface(0, 4), 1);
    ASSERT_EQ(t->attach.flags, DREVTHING_ATTACH_SURFACE);
    drevPhysics_Tick(t, 0.1f);
    // 0.3 above its height: down by at most 0.5 per second.
    ExpectVec(t->physics.vel, V3(1, 0, 0), "velocity in the floor plane");
    ExpectVec(t->physics.pendingMove, V3(0.1f, 0, -0.05f), "pending move");
    EXPECT_TRUE(t->physics.physflags & DREVPHYS_UP_ALIGNED);

    // Upright on a 30 degree slope the height is measured straight down.
    struct Case {
        uint32_t flags;
        float pendingZ;
    } cases[] = {{DREVPHYS_UPRIGHT, -0.05f}, {0, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        drevSurfaceRec slope{};
        slope.face.normal = V3(0, -0.5f, std::sqrt(3.0f) / 2);
        drevThingRec* s = Spawn(DREVTHING_DEBRIS, DREVTHING_MOVE_PHYSICS, V3(1, 1, 1.0f), 0);
        s->physics.height = 0.5f;
        s->physics.physflags = c.flags;
        s->attach.flags = DREVTHING_ATTACH_SURFACE;
        // The slope is a local surface; the attachment is cleared at the end of each case so
        // nothing keeps pointing at it after the loop.
        s->attach.surface = &slope;
        s->attach.face = &slope.face;
        // The plane through (1, 1, 0.4): 0.6 below vertically, 0.6 cos 30 along the normal.
        s->attach.contact = V3(1, 1, 0.4f);
        drevPhysics_Tick(s, 0.1f);
        // 0.6 × cos 30 ≈ 0.520, minus height 0.5, leaves ≈ 0.020 along the normal, and its z share
        // is ≈ 0.020 × 0.866 ≈ 0.017 down.
        float alongNormal = 0.6f * std::sqrt(3.0f) / 2 - 0.5f;
        if (c.flags)
            EXPECT_NEAR(s->physics.pendingMove.z, c.pendingZ, 1e-5f);
        else
            EXPECT_NEAR(s->physics.pendingMove.z, -alongNormal * slope.face.normal.z, 1e-5f);
        s->attach.flags = 0;
    }
}

TEST_F(PhysicsTest, FloorSearchFindsFloorsAndActorsFindLedges)
{
    genLevel level;
    // Second box is joined along x with its floor at −2, so past x = 2 the floor drops away and
    // only the first box's floor is a ledge nearby.
    genLevel_AddBox(&level, {0, 0, 0}, {2, 2, 3});
    genLevel_AddBox(&level, {2, 0, -2}, {4, 2, 3});
    genLevel_JoinAlongX(&level, 0, 1);
    struct Case {
        const char* name;
        int type;
        rendVector3 pos;
        int sector;
        // A function rather than a pointer, since surfaces exist only after Open builds the world
        // for that case.
        drevSurfaceRec* (*floor)(PhysicsTest*);
    } cases[] = {
        {"straight above its floor", DREVTHING_DEBRIS, V3(1, 1, 0.5f), 0, [](PhysicsTest* f) { return f->Surface(0, 4); }},
        {"an actor just past the ledge lands on it", DREVTHING_ACTOR, V3(2.1f, 1, 0.5f), 1,
         [](PhysicsTest* f) { return f->Surface(0, 4); }},
        {"debris past the ledge finds nothing", DREVTHING_DEBRIS, V3(2.1f, 1, 0.5f), 1,
         [](PhysicsTest*) -> drevSurfaceRec* { return nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(level);
        drevThingRec* t = Spawn(c.type, DREVTHING_MOVE_PHYSICS, c.pos, c.sector);
        t->physics.height = 0.5f;
        drevSurfaceRec* want = c.floor(this);
        // FindFloor returns 1 and attaches to the surface when a floor is found; otherwise it
        // returns 0 and leaves the thing unattached.
        EXPECT_EQ(drevPhysics_FindFloor(t, 1), want ? 1 : 0);
        EXPECT_EQ(t->attach.flags, want ? DREVTHING_ATTACH_SURFACE : 0u);
        // When no floor is expected the stale surface field is not looked at, since only the flags
        // say whether it is valid.
        EXPECT_EQ(want ? t->attach.surface : nullptr, want);
        drevMain_CloseLevel();
    }
}

TEST_F(PhysicsTest, DragUpAxisAndImpulses)
{
    struct DragCase {
        rendVector3 v;
        float drag, threshold, dt;
        rendVector3 want;
    } drags[] = {
        {V3(0.1f, 0, 0), 0.0f, 0.2f, 0.1f, V3(0, 0, 0)},
        {V3(1, 0, 0), 20.0f, 0.0f, 0.1f, V3(0, 0, 0)},
        {V3(1, 2, 0), 1.0f, 0.0f, 0.1f, V3(0.9f, 1.8f, 0)},
        {V3(1, 0, 0), 0.0f, 0.0f, 0.1f, V3(1, 0, 0)},
    };
    for (DragCase& d : drags) {
        drevPhysics_ApplyDrag(&d.v, d.drag, d.threshold, d.dt);
        ExpectVec(d.v, d.want, "drag");
    }

    Open(genLevel_BoxRoom());
    drevThingRec* t = Spawn(DREVTHING_DEBRIS, DREVTHING_MOVE_PHYSICS, V3(1, 1, 1), 0);
    rendVector3 tilted = V3(0, 0.6f, 0.8f);
    // A rate of 0.01 turns the up axis only part way toward the tilt, so the aligned flag stays
    // clear; a rate of 0 snaps it and sets the flag.
    drevPhysics_AlignUpVector(t, &tilted, 0.01f);
    EXPECT_FALSE(t->physics.physflags & DREVPHYS_UP_ALIGNED);
    EXPECT_GT(t->orient.up.y, 0.0f);
    EXPECT_LT(t->orient.up.y, 0.6f);
    drevPhysics_AlignUpVector(t, &tilted, 0.0f);
    ExpectVec(t->orient.up, tilted, "snapped up axis");
    EXPECT_TRUE(t->physics.physflags & DREVPHYS_UP_ALIGNED);

    rendVector3 kick = V3(0, 0, 2);
    // With mass 0 the impulse is ignored; with mass 2, a kick of 2 adds 2 / 2 = 1 to the velocity.
    drevPhysics_ApplyImpulse(t, &kick);
    EXPECT_EQ(t->physics.vel.z, 0.0f) << "no mass, no impulse";
    t->physics.mass = 2.0f;
    drevThing_AttachToSurface(t, Surface(0, 4), 1);
    drevPhysics_ApplyImpulse(t, &kick);
    EXPECT_FLOAT_EQ(t->physics.vel.z, 1.0f);
    EXPECT_EQ(t->attach.flags, 0u) << "an upward kick above 0.5 per mass lifts it off";
    EXPECT_TRUE(t->physics.physflags & DREVPHYS_IMPULSE);
}

TEST_F(PhysicsTest, Parameters)
{
    Open(genLevel_BoxRoom());
    drevThingRec* t = Spawn(DREVTHING_DEBRIS, DREVTHING_MOVE_PHYSICS, V3(1, 1, 1), 0);
    drevThingRec* still = Spawn(DREVTHING_DEBRIS, DREVTHING_MOVE_NONE, V3(1, 1, 1), 0);
    struct Case {
        drevThingRec* thing;
        const char* key;
        const char* value;
        int id;
        int ok;
    } cases[] = {
        {t, "vel", "(1/2/3)", 21, 1},
        {t, "vel", "(1/2)", 21, 0},
        {t, "buoyancy", "-0.5", 54, 1},
        {t, "mass", "-1", 16, 0},
        {t, "physflags", "20a", 18, 1},
        {t, "maxvel", "3", 20, 1},
        {still, "maxvel", "3", 20, 0},
        {t, "typeflags", "1", 23, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        std::string value = c.value;
        stdTextFileArg arg{(char*)c.key, value.data()};
        EXPECT_EQ(drevPhysics_ParseParam(&arg, c.thing, c.id), c.ok);
    }
    // Refused rows leave their fields untouched: mass stays at its default 0, and the accepted vel
    // row set z to 3.
    EXPECT_FLOAT_EQ(t->physics.vel.z, 3.0f);
    EXPECT_FLOAT_EQ(t->physics.buoyancy, -0.5f);
    EXPECT_EQ(t->physics.physflags, 0x20au);
    EXPECT_FLOAT_EQ(t->physics.mass, 0.0f);
}

} // namespace

namespace {

TEST_F(PhysicsTest, ThroughTheThingTickABallBouncesAndACrateComesToRest)
{
    Open(genLevel_BoxRoom());
    drevThingRec* ball = Spawn(DREVTHING_DEBRIS, DREVTHING_MOVE_PHYSICS, V3(0.5f, 1, 1.5f), 0);
    drevThingRec* crate = Spawn(DREVTHING_DEBRIS, DREVTHING_MOVE_PHYSICS, V3(1.5f, 1, 1.5f), 0);
    for (drevThingRec* t : {ball, crate}) {
        // FLOOR_AFTER_MOVE makes the thing look for a floor after its own move, which is how the
        // crate reattaches once it lands.
        t->physics.physflags = DREVPHYS_GRAVITY | DREVPHYS_FLOOR_AFTER_MOVE;
        t->physics.mass = 1.0f;
        t->physics.height = 0.25f;
        t->physics.surfdrag = 3.0f;
        t->physics.staticdrag = 0.3f;
    }
    ball->physics.physflags |= DREVPHYS_BOUNCY;
    crate->physics.vel = V3(0.5f, 0, 0);
    // Frame time matches the 0.02 passed to drevThing_Tick; 300 ticks cover 6 seconds.
    drevClock.frameSecs = 0.02f;
    float lowest = 10.0f, lastVz = 0.0f;
    std::vector<float> peaks;
    for (int tick = 0; tick < 300; tick++) {
        drevThing_Tick(0.02f, 20);
        drevMain_frameCount++;
        // A peak is the tick where upward velocity turns zero or downward; its height is recorded.
        if (lastVz > 0.0f && ball->physics.vel.z <= 0.0f)
            peaks.push_back(ball->position.z);
        lastVz = ball->physics.vel.z;
        lowest = std::min({lowest, ball->position.z, crate->position.z});
    }
    // Both things rest 0.25 above the floor; the check allows down to 0.2 at any tick.
    EXPECT_GE(lowest, 0.2f - 1e-3f) << "never through the floor";
    // Each bounce gives back 0.9 of the speed, so peaks fall but the ball keeps going.
    ASSERT_GE(peaks.size(), 3u);
    for (size_t i = 1; i < peaks.size(); i++)
        EXPECT_LT(peaks[i], peaks[i - 1]);
    EXPECT_EQ(ball->attach.flags, 0u);
    // The crate lands, stands at its height and slides to the wall at most.
    EXPECT_EQ(crate->attach.flags, DREVTHING_ATTACH_SURFACE);
    EXPECT_EQ(crate->attach.surface, Surface(0, 4));
    EXPECT_NEAR(crate->position.z, 0.25f, 0.01f);
    EXPECT_LE(crate->position.x, 2.0f - 0.2f + 1e-3f);
    EXPECT_EQ(crate->physics.vel.x, 0.0f);
}

} // namespace

namespace {

TEST_F(PhysicsTest, APlayerUnderWaterFindsTheSurfaceAndFloatsUpToIt)
{
    genLevel level;
    // Water box below (flags 0x2 on sector 0) joined along z to a dry box above; the surface
    // between them is at z = 2.
    genLevel_AddBox(&level, {0, 0, 0}, {2, 2, 2});
    genLevel_AddBox(&level, {0, 0, 2}, {2, 2, 4});
    genLevel_JoinAlongZ(&level, 0, 1);
    level.sectors[0].flags = 0x2;
    Open(level);
    drevThingRec* p = Spawn(DREVTHING_PLAYER, DREVTHING_MOVE_PHYSICS, V3(1, 1, 1.97f), 0);
    p->physics.buoyancy = 0.5f;
    p->physics.physflags = DREVPHYS_GRAVITY;
    EXPECT_EQ(drevPhysics_FindFloor(p, 0), 0);
    EXPECT_TRUE(p->physics.physflags & DREVPHYS_FLOATING);
    // 2 − 1.97 = 0.03 below the surface, close enough to count as floating.
    EXPECT_NEAR(p->attach.waterDistance, 0.03f, 1e-5f);
    // Floating, it rises toward 0.01 below the surface at most 0.2 per second.
    drevPhysics_Tick(p, 0.1f);
    EXPECT_EQ(p->physics.vel.z, 0.0f) << "no buoyant gravity while floating";
    // 0.03 − 0.01 = 0.02 to rise, and the cap 0.2 × 0.1 is also 0.02, so it moves exactly that
    // much.
    EXPECT_NEAR(p->physics.pendingMove.z, 0.02f, 1e-5f);
    // Deeper down the surface is out of reach.
    p->position = V3(1, 1, 1.0f);
    drevPhysics_FindFloor(p, 0);
    EXPECT_FALSE(p->physics.physflags & DREVPHYS_FLOATING);
}

TEST_F(PhysicsTest, SectorThrustStrongerThanTheWeightLiftsAThingOff)
{
    genLevel level = genLevel_BoxRoom();
    // 0x8 is the sector flag under which the sector's thrust field is applied to things in it.
    level.sectors[0].flags = 0x8;
    Open(level);
    Sector(0)->thrust = V3(0, 0, 5);
    drevThingRec* t = Spawn(DREVTHING_DEBRIS, DREVTHING_MOVE_PHYSICS, V3(1, 1, 0.5f), 0);
    t->physics.mass = 1.0f;
    t->physics.height = 0.5f;
    t->physics.physflags = DREVPHYS_GRAVITY;
    drevThing_AttachToSurface(t, Surface(0, 4), 1);
    drevPhysics_Tick(t, 0.1f);
    EXPECT_EQ(t->attach.flags, 0u);
    // Free flight for the rest of the tick: thrust 0.5 up, gravity 0.4 down.
    EXPECT_NEAR(t->physics.vel.z, 0.1f, 1e-5f);
    EXPECT_NEAR(t->physics.gravityDelta.z, -0.4f, 1e-5f);
    // Weaker than the weight, it only pushes along the floor.
    Sector(0)->thrust = V3(1, 0, 3);
    t->physics.vel = V3(0, 0, 0);
    drevThing_AttachToSurface(t, Surface(0, 4), 1);
    drevPhysics_Tick(t, 0.1f);
    EXPECT_EQ(t->attach.flags, DREVTHING_ATTACH_SURFACE);
    // 3 up is under the weight of 4, so it stays attached and only the x thrust acts: 1 × 0.1 =
    // 0.1, with z held at 0.
    EXPECT_NEAR(t->physics.vel.x, 0.1f, 1e-5f);
    EXPECT_EQ(t->physics.vel.z, 0.0f);
}

} // namespace
