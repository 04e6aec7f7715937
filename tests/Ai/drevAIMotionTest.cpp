// AI movement and sensing: turning, walking to a ledge, the notice roll,
// sight across a water surface, the finders and the opposing target.
#include "aiTestUtil.h"

#include <cmath>

namespace {

// The stub is a captureless lambda held in a function-pointer slot, so it records the last angles
// and the call count in these globals.
inline rendVector3 gPitch;
inline int gPitchCalls;

struct AIMotionTest : AIFixture {
    // Keeps the fixture's slot so TearDown can restore it and later tests stop calling this stub.
    decltype(drevAI_calls.setHeadPitchSlot) savedPitch = nullptr;
    void SetUp() override
    {
        AIFixture::SetUp();
        savedPitch = drevAI_calls.setHeadPitchSlot;
        gPitchCalls = 0;
        drevAI_calls.setHeadPitchSlot = [](drevThingRec*, const rendVector3* angles) {
            gPitch = *angles;
            gPitchCalls++;
        };
    }
    void TearDown() override
    {
        drevAI_calls.setHeadPitchSlot = savedPitch;
        AIFixture::TearDown();
    }

    // Room A (x 0..2) opens along x onto room B (x 2..4); B's floor is an
    // opening onto pit C (z -3..0) when bPit, so walking from A into B drops
    // 3 units, deeper than any actor's height plus maxstep.
    static genLevel Ledge(bool bPit)
    {
        // Sectors are numbered in the order their boxes are added: A is 0, B is 1 and the pit is
        // 2. The joins and the step-check floor index rely on that numbering.
        genLevel level;
        genLevel_AddBox(&level, {0, 0, 0}, {2, 2, 2});
        genLevel_AddBox(&level, {2, 0, 0}, {4, 2, 2});
        genLevel_JoinAlongX(&level, 0, 1);
        if (bPit) {
            genLevel_AddBox(&level, {2, 0, -3}, {4, 2, 0});
            genLevel_JoinAlongZ(&level, 2, 1);
        }
        return level;
    }

    // An actor at A's edge walking toward B, standing on A's floor.
    drevAIActor* Walker()
    {
        // At x 1.95 the actor stands 0.05 inside A's edge, so the first tick of the walk already
        // heads into B.
        drevAIActor* actor = MakeActor(V3(1.95f, 1, 0.18f), 0);
        drevThingRec* t = actor->thing;
        t->actor.maxThrust = 20.0f;
        t->attach.flags = DREVTHING_ATTACH_SURFACE;
        // Surface index 4 is the floor index the step-check test uses, so the actor counts as
        // standing on A's floor.
        t->attach.surface = Surface(0, 4);
        rendVector3 goal = V3(3.5f, 1, 0.18f);
        drevAI_SetMovePos(actor, &goal, 1.5f);
        return actor;
    }

    // Counts blocked events over all recorded instinct calls, so callers clear gCalls first.
    int Blocked() const
    {
        int n = 0;
        for (const InstinctCall& c : gCalls)
            n += c.event == DREVAI_EVENT_BLOCKED;
        return n;
    }
};

TEST_F(AIMotionTest, LookStraightUpPitchesTheHeadAndEndsTheTurn)
{
    OpenWithClass(genLevel_BoxRoom(), {"r0"});
    drevAIActor* actor = MakeActor();
    drevThingRec* t = actor->thing;
    t->actor.typeFlags = 0x1;
    // A point straight above needs 90 degrees of pitch; the ±60 limits should clamp it to 60 in a
    // single pitch call.
    t->actor.minHeadPitch = -60.0f;
    t->actor.maxHeadPitch = 60.0f;
    rendVector3 above = V3(t->position.x, t->position.y, t->position.z + 5.0f);
    drevAI_SetLookPos(actor, &above);
    EXPECT_EQ(gPitchCalls, 1);
    EXPECT_FLOAT_EQ(gPitch.x, 60.0f);
    EXPECT_TRUE(actor->mode & DREVAI_MODE_TURNING);
    // The point has no horizontal offset, so one tick ends the turn with the body still facing +y.
    drevAI_MotionTick(t, 0.1f);
    EXPECT_FALSE(actor->mode & DREVAI_MODE_TURNING);
    EXPECT_FLOAT_EQ(t->orient.look.y, 1.0f);
}

TEST_F(AIMotionTest, ExactlyBehindTurnsRightAndStaysUpright)
{
    OpenWithClass(genLevel_BoxRoom(), {"r0"});
    drevAIActor* actor = MakeActor();
    drevThingRec* t = actor->thing;
    // This point is straight behind the +y facing, so neither side is nearer; the test expects a
    // turn to the right.
    rendVector3 behind = V3(t->position.x, t->position.y - 5.0f, t->position.z);
    drevAI_SetLookPos(actor, &behind);
    EXPECT_EQ(gPitchCalls, 0); // no pitching head
    drevAI_MotionTick(t, 0.1f);
    EXPECT_GT(t->orient.look.x, 0.5f);
    EXPECT_NEAR(t->orient.up.z, 1.0f, 1e-5f);
    EXPECT_NEAR(t->orient.right.x, t->orient.look.y, 1e-5f);
    for (int i = 0; i < 20 && (actor->mode & DREVAI_MODE_TURNING); i++)
        drevAI_MotionTick(t, 0.1f);
    EXPECT_FALSE(actor->mode & DREVAI_MODE_TURNING);
    EXPECT_NEAR(t->orient.look.y, -1.0f, 1e-3f);
}

TEST_F(AIMotionTest, StepCheckStopsAtADeepDropAndAtSurfacesNotToWalkOn)
{
    // Each case builds its own level and class, runs one 0.1 s tick and expects either a block
    // (one blocked event and zero x velocity) or none. The walk stays marked as moving in every
    // case, blocked or not.
    struct Case {
        const char* what;
        bool bPit;
        uint32_t floorFlags;
        uint32_t mode;
        bool bBlocked;
    } cases[] = {
        {"flat floor", false, 0, 0, false},
        {"deep drop", true, 0, 0, true},
        {"deep drop, no step check", true, 0, DREVAI_MODE_NO_STEP_CHECK, false},
        {"floor not to walk on", false, 0x8, 0, true},
    };
    for (const Case& c : cases) {
        gCalls.clear();
        genAIClass cls;
        cls.instincts = {"r0"};
        genLevel level = Ledge(c.bPit);
        // Surface 4 of sector B is its floor; only the last case sets a flag on it.
        level.surfaces[level.sectors[1].firstSurface + 4].flags |= c.floorFlags;
        OpenWithClasses(level, {{"test.ai", genAI_ClassText(cls)}});
        drevAIActor* actor = Walker();
        actor->mode |= c.mode;
        drevAI_MotionTick(actor->thing, 0.1f);
        const rendVector3& v = actor->thing->physics.vel;
        EXPECT_EQ(Blocked(), c.bBlocked ? 1 : 0) << c.what;
        EXPECT_EQ(v.x == 0.0f, c.bBlocked) << c.what;
        EXPECT_TRUE(actor->mode & DREVAI_MODE_MOVING) << c.what;
        drevMain_CloseLevel();
    }
}

TEST_F(AIMotionTest, ArrivalStopsTheWalkAndTellsScriptAndInstincts)
{
    OpenWithClass(genLevel_BoxRoom(), {"r0"});
    drevAIActor* actor = MakeActor(V3(1, 1, 0.2f));
    // The goal is 0.1 units away, inside the 0.2 move size, so the first tick should count as
    // arrival.
    actor->thing->moveSize = 0.2f;
    rendVector3 goal = V3(1.1f, 1, 0.2f);
    drevAI_SetMovePos(actor, &goal, 1.0f);
    ASSERT_FALSE(SoundModes().empty());
    EXPECT_EQ(SoundModes().back(), 5);
    drevAI_MotionTick(actor->thing, 0.02f);
    EXPECT_FALSE(actor->mode & DREVAI_MODE_MOVING);
    EXPECT_EQ(CountEvents(actor->thing, DREVCOG_MSG_ARRIVED), 1);
    ASSERT_FALSE(gCalls.empty());
    EXPECT_EQ(gCalls.back().event, DREVAI_EVENT_ARRIVED);
    // A jump locks the move target for two seconds.
    drevAI_Jump(actor, &goal, 1.0f);
    rendVector3 other = V3(0.5f, 0.5f, 0.2f);
    // This request falls inside the jump's lock, so movePos.x stays at the jump goal's 1.1 and
    // moveSpeed reads 2.0 rather than the 1.0 asked for here.
    drevAI_SetMovePos(actor, &other, 1.0f);
    EXPECT_FLOAT_EQ(actor->movePos.x, 1.1f);
    EXPECT_FLOAT_EQ(actor->moveSpeed, 2.0f);
}

TEST_F(AIMotionTest, NoticeChanceIsHeldAtFivePercent)
{
    // A still player 12 units away in a sector of light 0.25, seen by an
    // actor that is not alert: 0.5 x 0.4 x 0.45 x 0.5 = 0.045, held at 0.05.
    OpenWithClass(genLevel_BoxRoom(), {"r0"});
    world->aSectors[0].ambientLight = 0.25f;
    drevAIActor* actor = MakeActor();
    drevThingRec* target = Spawn(DREVTHING_PLAYER, DREVTHING_MOVE_PHYSICS, V3(1, 1, 0.2f), 0);
    const int n = 4000;
    // With a fixed seed, the first pass counts how many of 4000 draws fall below 0.05 and how many
    // below 0.045, scaling each draw by 32767 into 0..1.
    platRandom_Seed(77);
    int at5 = 0, at45 = 0;
    for (int i = 0; i < n; i++) {
        float r = (float)platRandom_Rand() / 32767.0f;
        at5 += r < 0.05f;
        at45 += r < 0.045f;
    }
    // If no draw fell between 0.045 and 0.05, both counts would match and the test could not tell
    // a held chance from an unheld one.
    ASSERT_NE(at5, at45);
    // Reseeding replays the same draws, so matching at5 means each NoticeChance call takes one
    // draw and compares it with 0.05.
    platRandom_Seed(77);
    int noticed = 0;
    for (int i = 0; i < n; i++)
        noticed += drevAI_NoticeChance(actor, target, 12.0f);
    EXPECT_EQ(noticed, at5);
    // Things that are neither actors nor players are always noticed; alert
    // actors close by always notice.
    drevThingRec* item = Spawn(DREVTHING_ITEM, DREVTHING_MOVE_NONE, V3(1, 1, 0.2f), 0);
    EXPECT_EQ(drevAI_NoticeChance(actor, item, 50.0f), 1);
    EXPECT_EQ(drevAI_NoticeChance(actor, target, 1.0f), 1);
}

TEST_F(AIMotionTest, NoSightAcrossTheWaterSurface)
{
    // Water W (z 0..2, sector flag 0x2) below air A (z 2..4), open between.
    genLevel level;
    genLevel_AddBox(&level, {0, 0, 0}, {2, 2, 2});
    genLevel_AddBox(&level, {0, 0, 2}, {2, 2, 4});
    genLevel_JoinAlongZ(&level, 0, 1);
    level.sectors[0].flags = 0x2;
    OpenWithClass(level, {"r0"});
    // The watcher is in the air at z 3, the swimmer 2 units below it in the water, and the flier
    // in the air beside it.
    drevAIActor* actor = MakeActor(V3(1, 1, 3.0f), 1);
    drevThingRec* air = actor->thing;
    drevThingRec* swimmer = Spawn(DREVTHING_ACTOR, DREVTHING_MOVE_PHYSICS, V3(1, 1, 1.0f), 0);
    swimmer->flags |= DREVTHING_IN_WATER;
    drevThingRec* flier = Spawn(DREVTHING_ACTOR, DREVTHING_MOVE_PHYSICS, V3(1.5f, 1.5f, 3.5f), 1);
    float dist = 0.0f;
    // Return codes as this test expects them: 0 for seen, 1 too far, 2 outside the cone and 3
    // stopped by the water surface, in both directions.
    EXPECT_EQ(drevAI_CanSeeThing(air, &air->position, flier, -1.0f, 20.0f, 0.0f, nullptr, &dist), 0);
    EXPECT_EQ(drevAI_CanSeeThing(air, &air->position, swimmer, -1.0f, 20.0f, 0.0f, nullptr, &dist), 3);
    EXPECT_EQ(drevAI_CanSeeThing(swimmer, &swimmer->position, air, -1.0f, 20.0f, 0.0f, nullptr, &dist), 3);
    // A thing floating in the water is seen from above it.
    swimmer->physics.physflags |= 0x100000;
    EXPECT_EQ(drevAI_CanSeeThing(air, &air->position, swimmer, -1.0f, 20.0f, 0.0f, nullptr, &dist), 0);
    // Range: the other's size is taken off twice.
    EXPECT_EQ(drevAI_CanSeeThing(air, &air->position, flier, -1.0f, 0.4f, 0.0f, nullptr, &dist), 1);
    EXPECT_EQ(drevAI_CanSeeThing(air, &air->position, flier, -1.0f, 0.5f, 0.0f, nullptr, &dist), 0);
    // Outside a 90-degree cone (the flier is ahead-right, the swimmer's test is first).
    air->orient = rendMatrix34{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {}};
    EXPECT_EQ(drevAI_CanSeeThing(air, &air->position, flier, 0.9f, 20.0f, 0.0f, nullptr, &dist), 2);
}

TEST_F(AIMotionTest, TargetSightIsTakenOncePerFrameFromTheFirePoint)
{
    OpenWithClass(genLevel_BoxRoom(), {"r0"}, "sightdist=5");
    drevAIActor* actor = MakeActor(V3(0.5f, 0.5f, 0.5f));
    drevThingRec* t = actor->thing;
    // The fire point is the position plus this offset: 0.5 + 0.1 gives x 0.6, and 0.5 + 0.2 gives
    // z 0.7.
    t->actor.fireOffset = V3(0.1f, 0.0f, 0.2f);
    actor->mode |= DREVAI_MODE_ALERT;
    drevThingRec* player = Spawn(DREVTHING_PLAYER, DREVTHING_MOVE_PHYSICS, V3(0.5f, 1.5f, 0.5f), 0);
    actor->target = player;
    actor->targetSight = DREVAI_SIGHT_HIDDEN;
    // Sight is taken once per frame number, so the test drives the frame counter by hand.
    drevMain_frameCount = 100;
    drevAI_UpdateTargetSight(actor);
    EXPECT_EQ(actor->targetSight, (uint32_t)DREVAI_SIGHT_VISIBLE); // alert and close: always noticed
    EXPECT_FLOAT_EQ(actor->firePoint.x, 0.6f);
    EXPECT_FLOAT_EQ(actor->firePoint.z, 0.7f);
    EXPECT_FLOAT_EQ(actor->targetLastSeenPos.y, 1.5f);
    EXPECT_EQ(actor->targetLastSeenMs, drevClock.totalMs);
    // Once per frame: a move within the frame is not looked at.
    player->position = V3(1.5f, 1.5f, 0.5f);
    drevAI_UpdateTargetSight(actor);
    EXPECT_FLOAT_EQ(actor->targetPos.x, 0.5f);
    drevMain_frameCount++;
    drevAI_UpdateTargetSight(actor);
    EXPECT_FLOAT_EQ(actor->targetPos.x, 1.5f);
    // Without a target thing the fixed point is tested; past sightdist it is too far.
    actor->target = nullptr;
    // With no target thing the stored point is tested instead. It is 8.5 units away, beyond the
    // class's sightdist of 5.
    actor->targetPos = V3(0.5f, 9.0f, 0.5f);
    drevMain_frameCount++;
    drevAI_UpdateTargetSight(actor);
    EXPECT_EQ(actor->targetSight, (uint32_t)DREVAI_SIGHT_TOO_FAR);
}

TEST_F(AIMotionTest, ViewCone)
{
    rendMatrix34 m{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {}};
    struct Case {
        rendVector3 d;
        float cone;
        int outside;
    } cases[] = {
        {{0, -1, 0}, -1.0f, 0},      // no test
        {{0, -1, 0}, 0.0f, 1},       // behind
        {{0.6f, 0.8f, 0}, 0.5f, 1},  // side 0.6 > 0.5
        {{0.4f, 0.9f, 0}, 0.5f, 0},
        {{0.3f, -0.9f, 0}, -0.5f, 1}, // behind and side below 0.5
        {{0.9f, -0.3f, 0}, -0.5f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drevAI_OutsideCone(&m, &c.d, c.cone), c.outside) << c.d.x << "," << c.d.y << " " << c.cone;
}

TEST_F(AIMotionTest, FindersTakeThingsAheadAndSortTheConeByDistance)
{
    Open(genLevel_Chain(3), 300);
    rendMatrix34 view{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {0.5f, 1.0f, 1.0f}}; // looking along +x
    std::vector<drevThingRec*> ahead;
    for (int i = 0; i < 120; i++) {
        // Because 37 and 120 share no factor, (i * 37) % 120 visits each of 0..119 once, so all
        // 120 x values differ. For example, i = 1 gives 0.6 + 37 × 0.045 = 2.265, in sector 1.
        float x = 0.6f + (float)((i * 37) % 120) * 0.045f; // 0.6 .. 5.96, shuffled
        ahead.push_back(Spawn(DREVTHING_ITEM, DREVTHING_MOVE_NONE, V3(x, 1.0f, 1.0f), (int)(x / 2.0f)));
    }
    // One item sits behind the view origin at x 0.5 and one dead item sits ahead of it; neither
    // may appear in the results.
    drevThingRec* behind = Spawn(DREVTHING_ITEM, DREVTHING_MOVE_NONE, V3(0.1f, 1.0f, 1.0f), 0);
    drevThingRec* dead = Spawn(DREVTHING_ITEM, DREVTHING_MOVE_NONE, V3(1.0f, 1.0f, 1.0f), 0);
    dead->flags |= DREVTHING_DEAD;

    std::vector<drevThingRec*> list(DREVAI_CONE_MAX);
    // Asking for 500 returns only DREVAI_CONE_MAX, the list's size. The results are sorted by
    // distance, which here is plain x because every item lies on the look line.
    int found = drevAI_FindThingsInCone(&view, 60.0f, 60.0f, 500, list.data(), 1u << DREVTHING_ITEM, 100.0f);
    ASSERT_EQ(found, DREVAI_CONE_MAX);
    for (int i = 1; i < found; i++)
        EXPECT_LE(list[i - 1]->position.x, list[i]->position.x);
    for (int i = 0; i < found; i++)
        EXPECT_TRUE(list[i] != behind && list[i] != dead);
    EXPECT_EQ(drevAI_FindThingsInCone(&view, -1.0f, 60.0f, 32, list.data(), ~0u, 100.0f), 0);
    EXPECT_EQ(drevAI_FindThingsInCone(&view, 60.0f, 60.0f, 32, list.data(), 1u << DREVTHING_ACTOR, 100.0f), 0);

    std::vector<drevThingRec*> seen(200);
    EXPECT_EQ(drevAI_FindThingsInView(Sector(0), &view, -0.5f, 60.0f, 200, seen.data(), ~0u, 100.0f), 0);
    const uint32_t items = 1u << DREVTHING_ITEM;
    int inView = drevAI_FindThingsInView(Sector(0), &view, 60.0f, 60.0f, 200, seen.data(), items, 100.0f);
    EXPECT_EQ(inView, 120); // every room reached, walk order
    EXPECT_LT(seen[0]->position.x, 2.0f);
    EXPECT_GE(seen[inView - 1]->position.x, 4.0f);
    // A short reach stops the walk in the first room.
    int near = drevAI_FindThingsInView(Sector(0), &view, 60.0f, 60.0f, 200, seen.data(), 1u << DREVTHING_ITEM, -1.0f);
    EXPECT_GT(near, 0);
    EXPECT_LT(near, 120);
}

TEST_F(AIMotionTest, OpposingTargetNeedsAnAlignmentOfTheOtherSign)
{
    OpenWithClasses(genLevel_BoxRoom(),
                    {{"foe.ai", genAI_ClassText(genAIClass{"alignment=-1", {}})},
                     {"friend.ai", genAI_ClassText(genAIClass{"alignment=1", {}})},
                     {"calm.ai", genAI_ClassText(genAIClass{"alignment=0", {}})}});
    for (const char* name : {"foe.ai", "friend.ai", "calm.ai"})
        Class(name)->fov = -1.0f; // no view cone
    drevAIActor* foe = MakeActor(V3(0.5f, 0.5f, 0.5f), 0, true, Class("foe.ai"));
    drevAIActor* calm = MakeActor(V3(0.5f, 1.5f, 0.5f), 0, true, Class("calm.ai"));
    drevThingRec* player = Spawn(DREVTHING_PLAYER, DREVTHING_MOVE_PHYSICS, V3(1.5f, 1.5f, 0.5f), 0);
    // The player's starting alignment opposes the foe's -1, while an actor at alignment 0 opposes
    // nobody.
    EXPECT_EQ(drevAI_FindOpposingTarget(foe), player);
    EXPECT_EQ(drevAI_FindOpposingTarget(calm), nullptr);
    drevAI_SetPlayerAlignment(-1.0f);
    EXPECT_EQ(drevAI_FindOpposingTarget(foe), nullptr);
    drevAIActor* ally = MakeActor(V3(1.5f, 0.5f, 0.5f), 0, true, Class("friend.ai"));
    // With the player at -1 the foe passes over it and takes the +1 actor. Setting the player back
    // to +1 makes the ally pick the foe, not the player of its own sign.
    EXPECT_EQ(drevAI_FindOpposingTarget(foe), ally->thing);
    drevAI_SetPlayerAlignment(1.0f);
    EXPECT_EQ(drevAI_FindOpposingTarget(ally), foe->thing);
}

TEST_F(AIMotionTest, SpreadKeepsAUnitDirection)
{
    rendVector3 d{0, 1, 0};
    drevAI_SpreadDirection(&d, 0.0f);
    EXPECT_FLOAT_EQ(d.y, 1.0f);
    // Zero spread leaves the direction unchanged; a spread of 0.5 moves it off +y yet keeps its
    // length at 1.
    drevAI_SpreadDirection(&d, 0.5f);
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0f, 1e-5f);
    EXPECT_NE(d.x, 0.0f);
}

} // namespace
