// Blade hits in a generated level: what a sweep passes over, what it
// damages and sparks, the cap of a swing's hit list, blocks decided by
// scripted random draws, and the one spark timer all spark kinds share.
#include "Engine/collideTestUtil.h"
#include "qxGameTestUtil.h"
#include "World/drevTemplate.h"

#include <map>

namespace {

// One stubbed surface message: the surface it was sent to and the message number. Tests count wall
// hits through these instead of through running scripts.
struct SurfaceHit {
    drevSurfaceRec* surface;
    int message;
};
// This is a global because the stub installed in SetUp is a captureless lambda turned into a
// function pointer, so it cannot reach the fixture. SetUp clears it before each test.
inline std::vector<SurfaceHit> gSurfaceHits;

struct BladeHitTest : CollideFixture {
    GameSlots slots;
    // Read when the fixture is built, before SetUp swaps in the stub, so TearDown puts back the
    // engine's own pointer.
    decltype(drevCog_calls.sendToSurfaceEx) savedSurfaceEx = drevCog_calls.sendToSurfaceEx;
    WielderRig rig;
    drevThingRec* wielder = nullptr;
    qxPlayerInfo* info = nullptr;
    drevThingRec* tWall = nullptr;
    drevThingRec* tBlood = nullptr;
    drevThingRec* tBlock = nullptr;

    void SetUp() override
    {
        CollideFixture::SetUp();
        slots.Install();
        gSurfaceHits.clear();
        // Records every surface message and answers DREVCOG_NO_ANSWER, so the blade code carries
        // on as if no script replied.
        drevCog_calls.sendToSurfaceEx = [](drevSurfaceRec* surface, drevThingRec*, int message, float, float, float,
                                           float) {
            gSurfaceHits.push_back({surface, message});
            return DREVCOG_NO_ANSWER;
        };
        // The actor module registers its pairs when it starts; these tests stand in for it.
        for (int other : {DREVTHING_ACTOR, DREVTHING_ITEM, DREVTHING_DEBRIS})
            drevCollide_RegisterHandler(DREVTHING_ACTOR, other, drevCollide_DefaultThingResponse, nullptr);
        genLevel level = genLevel_Chain(2);
        level.templates = {"+ssparks_wall none type=debris", "+ssparks_blood none type=debris",
                           "+ssparks_blade none type=debris"};
        Open(level);
        tWall = drevTemplate_LoadByName("+ssparks_wall");
        tBlood = drevTemplate_LoadByName("+ssparks_blood");
        tBlock = drevTemplate_LoadByName("+ssparks_blade");
        ASSERT_TRUE(tWall && tBlood && tBlock);
        // Every surface of both rooms is flagged as linked to scripts, so a blade hit on any wall
        // can travel through the stubbed surface message and land in gSurfaceHits.
        for (int i = 0; i < world->numSectors; i++)
            for (int f = 0; f < world->aSectors[i].numSurfaces; f++)
                Surface(i, f)->flags |= DREVSURFACE_COG_LINKED;

        // The wielder stands still at (0.5, 1, 1) with an identity orientation, and the rig points
        // the blade along +x. Every target in these tests is put ahead of it on that line, at x
        // from 0.8 to 1.3, and the far wall lies beyond them.
        wielder = Spawn(DREVTHING_ACTOR, DREVTHING_MOVE_NONE, V3(0.5f, 1, 1), 0);
        ASSERT_NE(wielder, nullptr);
        rendMatrix_Identity34(&wielder->orient);
        rig.Attach(wielder);
        rig.Pose(0, V3(0.5f, 1, 1), V3(1, 0, 0));
        info = qxPlayer_NewDynamicInfo(wielder);
        ASSERT_NE(info, nullptr);
        info->wallSparks = tWall;
        info->bloodSparks = tBlood;
        info->blockSparks = tBlock;
        wielder->hookWord = 0x1 | 0x2;
        qxBlade_EnableCollision(wielder, 5.0f, 4.0f, 0.0f);
        // All spark timing below counts from 1000 ms. Swing adds to this clock before each tick.
        drevClock.totalMs = 1000;
    }
    void TearDown() override
    {
        // The rig is detached from the wielder before the slots and the engine state it points
        // into are put back.
        WielderRig::Detach(wielder);
        drevCog_calls.sendToSurfaceEx = savedSurfaceEx;
        slots.Restore();
        CollideFixture::TearDown();
    }

    // Builds a stationary target of the given type on the blade's line. Its type flags come from
    // the case, for example QXACTOR_CAN_BLOCK, QXACTOR_SPARKS_LIKE_WALL or the item flag 0x10.
    drevThingRec* Target(int type, rendVector3 at, uint32_t typeFlags = 0)
    {
        drevThingRec* t = Spawn(type, DREVTHING_MOVE_NONE, at, 0, 0.2f);
        t->flags |= DREVTHING_HAS_SCRIPTS;
        t->typeFlags = typeFlags;
        rendMatrix_Identity34(&t->orient);
        return t;
    }
    // The clock moves first so the shared spark timer sees the time passed. Then a single 0.02 s
    // tick sweeps the blade once.
    void Swing(uint32_t advanceMs = 300)
    {
        drevClock.totalMs += advanceMs;
        qxBlade_Tick(wielder, 0.02f);
    }
    // Counts the live things in every slot up to lastThing by the template they were made from,
    // skipping free slots. A spark of each kind shows up as a count under tWall, tBlood or tBlock.
    std::map<drevThingRec*, int> Sparks()
    {
        std::map<drevThingRec*, int> n;
        for (int i = 0; i <= world->lastThing; i++) {
            drevThingRec& t = world->aThings[i];
            if (t.type != DREVTHING_FREE && t.templateThing)
                n[t.templateThing]++;
        }
        return n;
    }
    // Counts the DREVCOG_MSG_DAMAGED messages sent to t that gSent has collected.
    int Damaged(drevThingRec* t)
    {
        int n = 0;
        for (const SentMessage& m : gSent)
            n += m.thing == t && m.message == DREVCOG_MSG_DAMAGED;
        return n;
    }
};

TEST_F(BladeHitTest, AnItemInFrontOfAWallIsPassedAndTheWallIsDamaged)
{
    drevThingRec* item = Target(DREVTHING_ITEM, V3(1.2f, 1, 1));
    Swing();
    EXPECT_EQ(Damaged(item), 0);
    ASSERT_EQ(gSurfaceHits.size(), 1u);
    EXPECT_EQ(gSurfaceHits[0].surface, Surface(1, 1)); // the far wall, in the second room
    auto sparks = Sparks();
    EXPECT_EQ(sparks[tWall], 1);
    // The spark sits just before the wall, in the room beyond the adjoin.
    for (int i = 0; i <= world->lastThing; i++) {
        drevThingRec& t = world->aThings[i];
        if (t.type != DREVTHING_FREE && t.templateThing == tWall) {
            EXPECT_NEAR(t.position.x, 3.999f, 1e-4f);
            EXPECT_EQ(t.sector, Sector(1));
            EXPECT_EQ(t.creator, wielder);
        }
    }
    // The same wall is damaged once per swing.
    Swing();
    // No qxBlade_EnableCollision was called in between, so this tick belongs to the same swing and
    // the wall already on its list gets no second message. The 300 ms step still lets the timer
    // make a second wall spark.
    EXPECT_EQ(gSurfaceHits.size(), 1u);
    EXPECT_EQ(Sparks()[tWall], 2);
}

// The blade passes what a shot passes: an item lying before an enemy is
// passed and the enemy cut, unless the item takes weapon hits.
TEST_F(BladeHitTest, ItemsBeforeAnEnemyArePassedAsShotsPassThem)
{
    constexpr uint32_t kTakesWeaponHits = 0x10;
    struct Case {
        const char* what;
        uint32_t itemFlags;
        bool bEnemyCut;
    } cases[] = {
        {"an item that does not take weapon hits", 0, true},
        {"an item that takes weapon hits", kTakesWeaponHits, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gSent.clear();
        drevThingRec* item = Target(DREVTHING_ITEM, V3(0.8f, 1, 1), c.itemFlags);
        drevThingRec* enemy = Target(DREVTHING_ACTOR, V3(1.3f, 1, 1));
        enemy->actor.health = enemy->actor.maxHealth = 50.0f;
        // Collision is enabled again in each case before the swing, and the things from the
        // earlier case are destroyed at the end of each pass.
        qxBlade_EnableCollision(wielder, 5.0f, 4.0f, 0.0f);
        Swing();
        EXPECT_EQ(Damaged(enemy), c.bEnemyCut ? 1 : 0);
        EXPECT_EQ(Damaged(item), c.bEnemyCut ? 0 : 1);
        // In both cases the sweep ends on a thing, so the far wall gets no message.
        EXPECT_TRUE(gSurfaceHits.empty());
        drevThing_Destroy(item);
        drevThing_Destroy(enemy);
    }
}

// Each target is swung at once, then taken out of its sector. All seven ticks fall in one swing,
// because collision is never enabled again. The first six targets fill the swing's hit list, so
// the seventh is not damaged, but every tick still makes a wall spark.
TEST_F(BladeHitTest, TheSeventhThingOfASwingGetsOnlyTheWallSpark)
{
    std::vector<drevThingRec*> hit;
    for (int i = 0; i < 7; i++) {
        drevThingRec* t = Target(DREVTHING_DEBRIS, V3(1.2f, 1, 1));
        Swing();
        hit.push_back(t);
        // Leaving the sector keeps the previous target from standing in front of the next one,
        // which is spawned at the same point.
        drevThing_LeaveSector(t); // out of the way of the next
    }
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(Damaged(hit[(size_t)i]), 1) << i;
    EXPECT_EQ(Damaged(hit[6]), 0);
    auto sparks = Sparks();
    EXPECT_EQ(sparks[tWall], 7);
    EXPECT_EQ(sparks[tBlood], 0); // the wall spark took the timer each time
    EXPECT_TRUE(gSurfaceHits.empty());
}

// The first scripted draw is checked against deflectChance 0.5: a draw of 0 blocks and 32767
// fails. The second draw picks submode 29 when it is below half and 30 otherwise, so 16384 gives
// 30. A defender looking along -x faces the wielder and is inside the cone; one looking along +x
// is not.
TEST_F(BladeHitTest, BlocksAreDecidedByConeChanceAndAttacker)
{
    struct Case {
        const char* name;
        std::deque<int> draws;
        uint32_t wielderFlags;
        rendVector3 defenderLook;
        int submode; // 0: not blocked
    } cases[] = {
        {"blocked, first block", {0, 0}, 0, {-1, 0, 0}, 29},
        {"blocked, second block", {0, 32767}, 0, {-1, 0, 0}, 30},
        {"the chance fails", {32767}, 0, {-1, 0, 0}, 0},
        {"a draw of exactly half is not below 0.5", {0, 16384}, 0, {-1, 0, 0}, 30},
        {"outside the cone", {0, 0}, 0, {1, 0, 0}, 0},
        {"an attacker that cannot be blocked", {0, 0}, QXACTOR_UNBLOCKABLE, {-1, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drevThingRec* defender = Target(DREVTHING_ACTOR, V3(1.2f, 1, 1), QXACTOR_CAN_BLOCK);
        defender->actor.deflectCone = 0.5f;
        defender->actor.deflectChance = 0.5f;
        rendMatrix_BuildFromLook(&defender->orient, &c.defenderLook);
        wielder->actor.typeFlags = c.wielderFlags;
        qxBlade_EnableCollision(wielder, 5.0f, 4.0f, 0.0f);
        gRandScript = c.draws;
        gSent.clear();
        gSounds.clear();
        gSubmodes.clear();
        auto before = Sparks();
        // The 1000 ms step puts every case past the spark timer, so each case's spark count comes
        // from its own swing.
        Swing(1000);
        auto after = Sparks();
        if (c.submode) {
            ASSERT_EQ(gSubmodes.size(), 1u);
            EXPECT_EQ(gSubmodes[0].first, defender);
            EXPECT_EQ(gSubmodes[0].second, c.submode);
            EXPECT_EQ(gSounds, std::vector<int>{QXBLADE_SOUND_DEFLECTED});
            EXPECT_EQ(Damaged(defender), 0);
            ASSERT_EQ(gSent.size(), 1u);
            EXPECT_EQ(gSent[0].message, DREVCOG_MSG_BLOCKED);
            EXPECT_EQ(gSent[0].source, wielder);
            EXPECT_EQ(after[tBlock] - before[tBlock], 1);
            EXPECT_EQ(after[tBlood] - before[tBlood], 0);
        } else {
            EXPECT_TRUE(gSubmodes.empty());
            EXPECT_TRUE(gSounds.empty());
            EXPECT_EQ(Damaged(defender), 1);
            EXPECT_EQ(after[tBlood] - before[tBlood], 1);
        }
        EXPECT_EQ(after[tWall] - before[tWall], 0); // creatures never take wall sparks
        // The defender is on the swing's list: no second damage or block.
        gRandScript = {0, 0};
        Swing(1000);
        EXPECT_EQ(gSubmodes.size(), c.submode ? 1u : 0u);
        EXPECT_EQ(Damaged(defender), c.submode ? 0 : 1);
        // The next case spawns its defender at the same point, so this one is moved out of the
        // way.
        drevThing_LeaveSector(defender);
    }
}

TEST_F(BladeHitTest, OneSparkTimerServesAllKinds)
{
    // A creature with type flag 0x100 sparks like a wall, then would bleed.
    drevThingRec* golem = Target(DREVTHING_ACTOR, V3(1.2f, 1, 1), QXACTOR_SPARKS_LIKE_WALL);
    // At 1000 ms the golem is damaged and, being flagged to spark like a wall, takes the wall
    // spark. That sets the shared timer.
    Swing(0); // at 1000 ms
    EXPECT_EQ(Damaged(golem), 1);
    EXPECT_EQ(Sparks()[tWall], 1);
    EXPECT_EQ(Sparks()[tBlood], 0);
    drevThing_LeaveSector(golem);

    drevThingRec* guard = Target(DREVTHING_ACTOR, V3(1.2f, 1, 1));
    // At 1199 ms, 199 ms after the golem's spark, the guard is cut but no blood spark is made.
    Swing(199); // 1199 ms: too soon for any kind
    EXPECT_EQ(Damaged(guard), 1);
    EXPECT_EQ(Sparks()[tBlood], 0);
    drevThing_LeaveSector(guard);

    // At 1200 ms nothing stands in front, so the blade reaches the wall. This is its first surface
    // message, because the golem and the guard stopped the earlier sweeps. The timer now allows a
    // wall spark, the second one.
    Swing(1); // 1200 ms: the wall's turn
    EXPECT_EQ(Sparks()[tWall], 2);
    EXPECT_EQ(gSurfaceHits.size(), 1u);
}

} // namespace
