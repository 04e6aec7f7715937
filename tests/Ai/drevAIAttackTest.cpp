// Attacks: the gates a shot, leap or charge passes, attacks an animation
// times and its markers complete, aiming (lead, lob, spread), and the
// leap's and charge's motion.
#include "Engine/drevPuppet.h"
#include "Gameplay/drevDebugCmd.h"
#include "Gameplay/drevPlayerAction.h"
#include "Gameplay/drevWeapon.h"
#include "aiScenarioUtil.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Bit in the actor's typeFlags that makes an attack start its animation and wait for the puppet's
// marker before it completes, as the first test shows.
constexpr uint32_t kPuppetTimed = 0x20000;
// Event CountEvents looks for on the actor after a shot; it is sent only when the fire call
// returns a projectile.
constexpr int kMsgFire = 36;

// Every test runs in one room with the actor at (5, 5) and the player at (5, 9). The instinct line
// only gives the class something to hold, because the tests call the attack functions directly.
struct AIAttackTest : ScenarioFixture {
    void SetUp() override
    {
        ScenarioFixture::SetUp();
        Scenario("talk 1000 0");
        // Gravity 4 sets the worked numbers below: the lob's 4 units of upward speed and the
        // leap's 4.4.
        world->worldGravity = 4.0f;
    }
    drevThingRec* Thing() { return actor->thing; }
};

TEST_F(AIAttackTest, AnimationTimedAttacksWaitForTheirMarkerAndSkipTheGatesThen)
{
    struct Case {
        const char* what;
        int marker;
        int submode;
    } cases[] = {{"shot", 3, 8}, {"leap", 15, 27}, {"charge", 16, 43}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the records so that each case counts only its own shots, sounds and submodes.
        gScene = ScenarioWorld{};
        TargetAhead(4.0f);
        Thing()->actor.typeFlags = kPuppetTimed;
        Thing()->physics.vel = V3(0, 0, 0);
        actor->moveSpeed = 1.0f;
        // Picks the attack by the marker that completes it: 3 for the shot, 15 for the leap, 16
        // for the charge.
        int started = c.marker == 3    ? drevAI_FireAtTarget(actor, 1, 10, 0, 0.0f, 0, 0)
                      : c.marker == 15 ? drevAI_LeapAtTarget(actor, 1, 10, 0, 0, 2.0f, 0)
                                       : drevAI_ChargeAtTarget(actor, 1, 10, 0, 0, 2.0f, 0);
        EXPECT_EQ(started, 1);
        EXPECT_TRUE(gScene.shots.empty());
        EXPECT_FLOAT_EQ(Thing()->physics.vel.y, 0.0f);
        ASSERT_EQ(gScene.submodes, std::vector<int>{c.submode});
        EXPECT_EQ(actor->pendingAttackFlags & DREVAI_ATTACK_NOW, DREVAI_ATTACK_NOW);
        // By the time the marker comes the target is out of range and hidden.
        actor->targetDist = 50.0f;
        actor->targetSight = DREVAI_SIGHT_HIDDEN;
        drevPuppet_MarkerCallback(Thing(), 0, c.marker);
        if (c.marker == 3) {
            ASSERT_EQ(gScene.shots.size(), 1u);
            EXPECT_EQ(gScene.shots[0].submode, -1); // the animation is already playing
        } else {
            EXPECT_GT(std::fabs(Thing()->physics.vel.y), 0.0f);
        }
        // No second animation is asked for when the marker completes the attack.
        EXPECT_EQ(gScene.submodes.size(), 1u);
    }
}

TEST_F(AIAttackTest, GatesThatMakeNoAttack)
{
    struct Case {
        const char* what;
        std::function<void(AIAttackTest*)> set;
    } cases[] = {
        {"noaishots", [](AIAttackTest*) { drevGameState[DREVGAME_DEBUG] |= DREVDEBUG_NO_AI_SHOTS; }},
        {"removed", [](AIAttackTest* f) { f->Thing()->flags |= DREVTHING_REMOVED; }},
        {"dead", [](AIAttackTest* f) { f->Thing()->flags |= DREVTHING_DEAD; }},
        {"under water with 0x80000",
         [](AIAttackTest* f) {
             f->Thing()->sector->flags |= DREVSECTOR_UNDERWATER;
             f->Thing()->actor.typeFlags |= 0x80000;
         }},
        {"before the next fire time", [](AIAttackTest* f) { f->actor->nextFireMs = drevClock.totalMs + 1; }},
        {"hidden", [](AIAttackTest* f) { f->actor->targetSight = DREVAI_SIGHT_HIDDEN; }},
        {"too far", [](AIAttackTest* f) { f->actor->targetDist = 10.5f; }},
        {"too near", [](AIAttackTest* f) { f->actor->targetDist = 0.5f; }},
        {"beside", [](AIAttackTest* f) { f->actor->targetDir = V3(0.9f, 0.43589f, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gScene = ScenarioWorld{};
        TargetAhead(4.0f);
        // Flags are put back after each case so the next one breaks only its own gate; typeFlags
        // and nextFireMs are reset to 0, not to saved values.
        const uint32_t flags = Thing()->flags, sectorFlags = Thing()->sector->flags;
        const uint32_t debug = drevGameState[DREVGAME_DEBUG];
        c.set(this);
        EXPECT_EQ(drevAI_FireAtTarget(actor, 1, 10, 0.5f, 0, 0, 0), 0);
        EXPECT_EQ(drevAI_LeapAtTarget(actor, 1, 10, 0.5f, 0, 2.0f, 0), 0);
        EXPECT_EQ(drevAI_ChargeAtTarget(actor, 1, 10, 0.5f, 0, 2.0f, 0), 0);
        EXPECT_TRUE(gScene.shots.empty());
        // A charge marks itself by setting moveSpeed to DREVAI_CHARGE_SPEED, so this shows no
        // charge began.
        EXPECT_NE(actor->moveSpeed, DREVAI_CHARGE_SPEED);
        Thing()->flags = flags;
        Thing()->sector->flags = sectorFlags;
        Thing()->actor.typeFlags = 0;
        drevGameState[DREVGAME_DEBUG] = debug;
        actor->nextFireMs = 0;
    }
    // The shot alone also needs the target ahead, and a template for the choice.
    TargetAhead(4.0f);
    // Target behind the actor: the shot is refused, but the leap still goes.
    actor->targetDir = V3(0, -1, 0);
    EXPECT_EQ(drevAI_FireAtTarget(actor, 1, 10, 0.5f, 0, 0, 0), 0);
    EXPECT_EQ(drevAI_LeapAtTarget(actor, 1, 10, 0.5f, 0, 2.0f, 0), 1);
    TargetAhead(4.0f);
    // Choice 1 fires weapon2 (see the next test), so with no second weapon there is nothing to
    // fire.
    Thing()->actor.weapon2 = nullptr;
    EXPECT_EQ(drevAI_FireAtTarget(actor, 1, 10, 0, 0, 1, 0), 0);
    EXPECT_TRUE(gScene.shots.empty());
}

TEST_F(AIAttackTest, AShotWithoutAProjectileStillCountsButSendsNoFireMessage)
{
    for (bool bProjectile : {true, false}) {
        SCOPED_TRACE(bProjectile);
        gEvents.clear();
        gScene = ScenarioWorld{};
        gScene.bProjectile = bProjectile;
        TargetAhead(4.0f);
        // The shot counts as made whether or not the fire call returns a projectile; only the fire
        // event depends on it.
        EXPECT_EQ(drevAI_FireAtTarget(actor, 1, 10, 0, 0, 1, 0), 1);
        ASSERT_EQ(gScene.shots.size(), 1u);
        EXPECT_EQ(gScene.shots[0].templ, &weapon2);
        EXPECT_EQ(gScene.shots[0].submode, 18);
        EXPECT_EQ(gScene.sounds, std::vector<int>{72});
        EXPECT_EQ(CountEvents(Thing(), kMsgFire), bProjectile ? 1 : 0);
    }
}

TEST_F(AIAttackTest, SpreadDependsOnTheClassAccuracy)
{
    struct Case {
        float accuracy;
        float roll;
        bool bSpread;
    } cases[] = {{1.0f, 1.0f, false}, {1.0f, 0.0f, false}, {0.0f, 0.01f, true}, {0.5f, 0.6f, true}, {0.5f, 0.4f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.accuracy << " roll " << c.roll);
        gScene = ScenarioWorld{};
        TargetAhead(4.0f);
        actor->aiClass->accuracy = c.accuracy;
        // The roll is the first chance drawn; the three that follow feed any later draws, so
        // spread is scripted rather than random.
        Chances({c.roll, 0.9f, 0.1f, 0.9f});
        ASSERT_EQ(drevAI_FireAtTarget(actor, 1, 10, 0, 0.5f, 0, 0), 1);
        const rendVector3 aim = gScene.shots.at(0).aim;
        EXPECT_NEAR(aim.x * aim.x + aim.y * aim.y + aim.z * aim.z, 1.0f, 1e-5f);
        // The target lies straight along +y, so any spread shows as a nonzero x.
        EXPECT_EQ(aim.x != 0.0f, c.bSpread);
    }
}

TEST_F(AIAttackTest, LobAimsUpForTheFlightAndScalesTheSpeed)
{
    TargetAhead(10.0f);
    ASSERT_EQ(drevAI_FireAtTarget(actor, 1, 20, 0, 0, 0, DREVAI_ATTACK_LOB), 1);
    // Forward speed 5 over 10 units: two seconds, so 0.5 x 2 x gravity 4 upward.
    const ShotRecord& s = gScene.shots.at(0);
    // The aim (0, 5, 4) has length sqrt(41), about 6.40. A scale of 6.40 / 5 brings the
    // projectile's speed of 5 up to 6.40, so it flies 5 forward and 4 up.
    const float len = std::sqrt(25.0f + 16.0f);
    EXPECT_NEAR(s.aim.y, 5.0f / len, 1e-5f);
    EXPECT_NEAR(s.aim.z, 4.0f / len, 1e-5f);
    EXPECT_NEAR(s.scale, len / 5.0f, 1e-5f);
    EXPECT_EQ(s.fireFlags & DREVFIRE_SCALE_VELOCITY, DREVFIRE_SCALE_VELOCITY);
}

TEST_F(AIAttackTest, LeadAimsWhereAMovingTargetWillBe)
{
    TargetAhead(4.0f);
    player->physics.vel = V3(1, 0, 0);
    ASSERT_EQ(drevAI_FireAtTarget(actor, 1, 10, 0, 0, 0, DREVAI_ATTACK_LEAD), 1);
    const rendVector3 aim = gScene.shots.at(0).aim;
    // The aim's sideways part to its forward part is 1 to 5, the target's speed of 1 against the
    // projectile's forward speed of 5.
    EXPECT_NEAR(aim.x, 1.0f / std::sqrt(26.0f), 1e-5f);
    EXPECT_NEAR(aim.y, 5.0f / std::sqrt(26.0f), 1e-5f);
}

// Mended: a lob with a template that does not move forward and a leap
// without speed would divide by zero; both make no attack.
TEST_F(AIAttackTest, NoAttackWithoutAForwardSpeedToLobOrALeapSpeed)
{
    TargetAhead(10.0f);
    // The still weapon has forward speed 0, so no flight time can be found for a lob.
    Thing()->actor.weapon = &stillWeapon;
    EXPECT_EQ(drevAI_FireAtTarget(actor, 1, 20, 0, 0, 0, DREVAI_ATTACK_LOB), 0);
    Thing()->actor.typeFlags = kPuppetTimed;
    // With the animation bit set there is still no attack, and no animation is started either.
    EXPECT_EQ(drevAI_FireAtTarget(actor, 1, 20, 0, 0, 0, DREVAI_ATTACK_LOB), 0);
    EXPECT_TRUE(gScene.shots.empty());
    EXPECT_TRUE(gScene.submodes.empty());
    Thing()->actor.typeFlags = 0;
    for (float speed : {0.0f, -1.0f}) {
        EXPECT_EQ(drevAI_LeapAtTarget(actor, 1, 20, 0, 0, speed, 0), 0);
        // A leap with zero or negative speed leaves the velocity finite and sets no jump lock.
        EXPECT_TRUE(std::isfinite(Thing()->physics.vel.z));
        EXPECT_EQ(actor->jumpLockMs, 0u);
    }
}

TEST_F(AIAttackTest, LeapFliesAtTheTargetAndLocksMovesForTheFlight)
{
    TargetAhead(4.0f);
    actor->mode |= DREVAI_MODE_MOVING | DREVAI_MODE_TURNING;
    const uint32_t now = drevClock.totalMs;
    ASSERT_EQ(drevAI_LeapAtTarget(actor, 1, 10, 0, 0, 2.0f, 0), 1);
    // The 2200 ms lock matches the 2.2 s used for the upward speed, 0.5 x 2.2 x gravity 4 = 4.4.
    // The forward speed 8 is the distance of 4 times the speed argument of 2.
    EXPECT_EQ(actor->jumpLockMs, now + 2200);
    EXPECT_FLOAT_EQ(Thing()->physics.vel.y, 8.0f);
    EXPECT_NEAR(Thing()->physics.vel.z, 2.2f * 0.5f * 4.0f, 1e-5f);
    // Leaping clears the moving and turning bits so that other moves do not steer the flight.
    EXPECT_EQ(actor->mode & (DREVAI_MODE_MOVING | DREVAI_MODE_TURNING), 0u);
    EXPECT_EQ(gScene.sounds, std::vector<int>{36});
    // A puppet-timed leap holds moves only until the animation's marker.
    TargetAhead(4.0f);
    Thing()->actor.typeFlags = kPuppetTimed;
    ASSERT_EQ(drevAI_LeapAtTarget(actor, 1, 10, 0, 2, 2.0f, 0), 1);
    // A lock of only 300 ms, against 2200 when the leap is not puppet-timed.
    EXPECT_EQ(actor->jumpLockMs, now + 300);
    EXPECT_TRUE(gScene.submodes.empty()); // choice 2 has no animation
}

TEST_F(AIAttackTest, ChargeMarksItselfByItsMoveSpeed)
{
    TargetAhead(4.0f);
    actor->mode |= DREVAI_MODE_MOVING;
    const uint32_t now = drevClock.totalMs;
    ASSERT_EQ(drevAI_ChargeAtTarget(actor, 1, 10, 0, 1, 3.0f, 0), 1);
    EXPECT_EQ(actor->moveSpeed, DREVAI_CHARGE_SPEED);
    EXPECT_EQ(actor->jumpLockMs, now + 2000);
    // Forward speed 12 is the distance of 4 times the speed argument of 3, as with the leap. The
    // lock here is 2000 ms.
    EXPECT_FLOAT_EQ(Thing()->physics.vel.y, 12.0f);
    EXPECT_EQ(actor->mode & DREVAI_MODE_MOVING, 0u);
}

TEST_F(AIAttackTest, JumpMarkersJumpAThingOnTheGroundAndSetTheWalkingBit)
{
    static std::vector<float> jumps;
    jumps.clear();
    // Keep puts the real jump call back at tear-down.
    Keep(drevPlayerAction_calls.jump);
    drevPlayerAction_calls.jump = [](drevThingRec*, float factor) { jumps.push_back(factor); };
    drevPuppet_MarkerCallback(Thing(), 0, 11); // in the air: nothing
    EXPECT_TRUE(jumps.empty());
    Thing()->attach.flags = DREVTHING_ATTACH_SURFACE;
    drevPuppet_MarkerCallback(Thing(), 0, 11);
    drevPuppet_MarkerCallback(Thing(), 0, 12);
    // Marker 11 jumps with factor 1 and marker 12 with factor 2. Both need the thing attached to a
    // surface, and they leave the moving bit set.
    EXPECT_EQ(jumps, (std::vector<float>{1.0f, 2.0f}));
    EXPECT_NE(actor->mode & DREVAI_MODE_MOVING, 0u);
}

} // namespace
