// The engine's instincts that attack and flee, each in its scenario with
// the chances scripted and the clock advanced by hand.
#include "Ai/drevAIMath.h"
#include "aiScenarioUtil.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

struct AttackCall {
    // For a fire call the last float is the spread, for a charge the speed.
    float minDist, maxDist, cone, amount;
    int choice;
    uint32_t flags;
};
inline std::vector<AttackCall> gAttacks;
// Each recorded call takes the front scripted result.
inline std::deque<int> gAttackResults; // 1 once they run out

struct AIInstinctAttackTest : ScenarioFixture {
    void SetUp() override
    {
        // Both lists are globals that outlive a test, so each test starts them empty.
        ScenarioFixture::SetUp();
        gAttacks.clear();
        gAttackResults.clear();
    }
    // The attack operations stood in for: recorded, answering as scripted.
    void RecordAttacks()
    {
        Keep(drevAI_calls.fireAtTarget);
        Keep(drevAI_calls.chargeAtTarget);
        // The lambdas capture nothing, so they can stand in the call table; they record the
        // arguments and return the scripted answer.
        drevAI_calls.fireAtTarget = [](drevAIActor*, float lo, float hi, float cone, float spread, int choice,
                                       uint32_t flags) { return Answer({lo, hi, cone, spread, choice, flags}); };
        drevAI_calls.chargeAtTarget = [](drevAIActor*, float lo, float hi, float cone, int choice, float speed,
                                         uint32_t flags) { return Answer({lo, hi, cone, speed, choice, flags}); };
    }
    static int Answer(const AttackCall& call)
    {
        gAttacks.push_back(call);
        if (gAttackResults.empty())
            return 1;
        int r = gAttackResults.front();
        gAttackResults.pop_front();
        return r;
    }
    // The flee-from thing seen (or not) by the actor's sight stand-in.
    void ThreatSeen(bool* seen)
    {
        // A capture-less lambda cannot hold the test's flag, so a static pointer to it is kept;
        // the test flips the flag between runs.
        static bool* sSeen;
        sSeen = seen;
        Keep(drevAI_calls.canSeeThing);
        drevAI_calls.canSeeThing = [](drevThingRec*, const rendVector3*, drevThingRec*, float, float, float,
                                      rendVector3* dir, float* dist) {
            if (dir)
                *dir = V3(0, 1, 0);
            if (dist)
                *dist = 1.0f;
            return *sSeen ? (int)DREVAI_SIGHT_VISIBLE : (int)DREVAI_SIGHT_TOO_FAR;
        };
    }
};

TEST_F(AIInstinctAttackTest, PrimaryFireShootsInBurstsOfFourAndAMissStartsOver)
{
    RecordAttacks();
    // Going by the checks below, 1000 is the base interval, 0.3 the cone, 10 and 1 the largest and
    // smallest distances, 0.2 the spread, 3 the burst count and 100 the gap inside a burst.
    Scenario("primaryfire 1000 0.3 10 0.2 1 0 0 0 3 100");
    TargetAhead(4.0f);
    actor->mode |= DREVAI_MODE_ALERT;
    // A mode change loads the burst counter in params[0] with 3.
    Run(DREVAI_EVENT_MODE_CHANGED);
    EXPECT_FLOAT_EQ(State()->params[0], 3.0f);
    std::vector<uint32_t> gaps;
    for (int i = 0; i < 8; i++) {
        Chances({0.5f});
        const uint32_t now = drevClock.totalMs;
        Run();
        // Each gap is measured from the run to the next update it schedules.
        gaps.push_back(State()->nextUpdate - now);
        AdvanceToNext();
    }
    // Three burst gaps, then the jittered base interval (r 0.5: x 1.0).
    EXPECT_EQ(gaps, (std::vector<uint32_t>{100, 100, 100, 1000, 100, 100, 100, 1000}));
    EXPECT_EQ(gAttacks.size(), 8u);
    EXPECT_FLOAT_EQ(gAttacks[0].minDist, 1.0f);
    EXPECT_FLOAT_EQ(gAttacks[0].maxDist, 10.0f);
    EXPECT_FLOAT_EQ(gAttacks[0].cone, 0.3f);
    EXPECT_FLOAT_EQ(gAttacks[0].amount, 0.2f);
    EXPECT_NE(actor->mode & DREVAI_MODE_ATTACKING, 0u);
    // Two shots into a burst, a miss restarts the count.
    Run();
    // The counter falls by one on each shot, so two shots into a new burst leave 1.
    Run();
    EXPECT_FLOAT_EQ(State()->params[0], 1.0f);
    // A scripted miss sets the counter back to 3 and retries 250 ms later.
    gAttackResults = {0};
    Run();
    EXPECT_FLOAT_EQ(State()->params[0], 3.0f);
    EXPECT_EQ(State()->nextUpdate, drevClock.totalMs + 250);
}

TEST_F(AIInstinctAttackTest, AMissLooksForTheTargetByWhatTheSightSaid)
{
    RecordAttacks();
    Scenario("primaryfire 1000 0.3 10 0.2 1 0 0 0 3 100");
    struct Case {
        uint32_t sight;
        bool bTurns;
        bool bStillAttacking;
    } cases[] = {{DREVAI_SIGHT_OUTSIDE_CONE, true, true}, {DREVAI_SIGHT_HIDDEN, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sight);
        TargetAhead(4.0f, c.sight);
        player->position = V3(9, 5, 0.2f);
        actor->targetPos = player->position;
        // Attacking is set and turning cleared, so only this run decides whether the actor turns.
        actor->mode = (actor->mode | DREVAI_MODE_ATTACKING) & ~DREVAI_MODE_TURNING;
        gAttackResults = {0};
        Run();
        EXPECT_EQ((actor->mode & DREVAI_MODE_TURNING) != 0, c.bTurns);
        EXPECT_EQ((actor->mode & DREVAI_MODE_ATTACKING) != 0, c.bStillAttacking);
    }
}

TEST_F(AIInstinctAttackTest, VictoryPlaysOnceAndLeavesTheActorIdle)
{
    RecordAttacks();
    Scenario("primaryfire 1000 0.3 10 0.2 1 0 0 0 3 100");
    TargetAhead(4.0f);
    actor->mode |= DREVAI_MODE_ATTACKING;
    // The target is marked dead, which is what triggers the victory.
    player->flags |= DREVTHING_DEAD;
    EXPECT_EQ(Run(), 1);
    // Exactly one sound 82 and one submode 37 are recorded.
    EXPECT_EQ(Count(gScene.sounds, 82), 1);
    EXPECT_EQ(Count(gScene.submodes, 37), 1);
    EXPECT_EQ(actor->mode & (0x2 | 0x20 | 0x200 | 0x400), 0u);
    EXPECT_NE(actor->mode & DREVAI_MODE_IDLE, 0u);
    // The scheduler runs it only with a target; run again, it stays quiet.
    Run();
    EXPECT_EQ(Count(gScene.sounds, 82), 1);
    EXPECT_TRUE(gAttacks.empty());
}

TEST_F(AIInstinctAttackTest, ADamagedTurretRunsWildThenDestroysItself)
{
    Scenario("turretfire 1000 90 60 30 0 0.25 200 1000 0");
    TargetAhead(4.0f);
    drevThingRec* t = actor->thing;
    t->actor.maxHealth = 100.0f;
    t->actor.health = 20.0f;
    const uint32_t start = drevClock.totalMs;
    // Each run draws from the scripted chances, so enough triples are queued for every run up to
    // the stop.
    for (int i = 0; i < 100; i++)
        Chances({0.1f, 0.9f, 0.3f});
    std::vector<float> yaws;
    for (;;) {
        Run();
        // The loop ends when the turret has killed itself, or after 5 s at most.
        if (t->actor.health <= 0.0f || drevClock.totalMs - start > 5000)
            break;
        yaws.push_back(t->actor.headAngles.y);
        AdvanceToNext();
    }
    EXPECT_EQ(t->actor.health, 0.0f);
    // Killed on the first run (every 50 ms) past 1000 ms; the shots come at
    // the first run at least 200 ms after the one before.
    EXPECT_EQ(drevClock.totalMs - start, 1050u);
    EXPECT_EQ(gScene.shots.size(), 5u);
    for (const ShotRecord& s : gScene.shots)
        EXPECT_EQ(s.submode, 8);
    float lo = 0, hi = 0;
    for (float y : yaws) {
        lo = std::min(lo, y);
        hi = std::max(hi, y);
        // Every yaw stays within 60 degrees, yet swings past 10 on both sides.
        EXPECT_LE(std::fabs(y), 60.0f);
    }
    EXPECT_LT(lo, -10.0f);
    EXPECT_GT(hi, 10.0f);
}

TEST_F(AIInstinctAttackTest, TurretWithFullYawTurnsTheShortWayRound)
{
    Scenario("turretfire 1000 100 180 30 0 0 0 0 0");
    TargetAhead(4.0f);
    drevThingRec* t = actor->thing;
    // The target lies at a yaw of -170 in the turret's frame; its head is at 170.
    const rendVector3 ahead{0, 1, 0}, angles{0, -170.0f, 0};
    rendVector_Rotate3(&actor->targetDir, &ahead, &angles);
    t->actor.headAngles = V3(0, 170.0f, 0);
    Run(); // 100 degrees a second over 0.05 s: 5 degrees a run
    // 170 plus 5 is 175.
    EXPECT_NEAR(t->actor.headAngles.y, 175.0f, 0.01f);
    Run();
    Run();
    // Two more runs pass 180 and wrap, reaching -175 by the short way rather than turning back
    // through 0.
    EXPECT_NEAR(t->actor.headAngles.y, -175.0f, 0.01f);
    Run();
    Run();
    // Two more runs reach the target at -170, where the turning stops.
    EXPECT_NEAR(t->actor.headAngles.y, -170.0f, 0.1f);
}

TEST_F(AIInstinctAttackTest, RetreatWithLargestCountTwoRetreatsThreeTimes)
{
    Scenario("retreat 0.5 0.5 1000 2");
    TargetAhead(4.0f);
    // Health is set low so that the retreat can trigger.
    actor->thing->actor.health = 2.0f;
    int retreats = 0;
    for (int i = 0; i < 6; i++) {
        // Fleeing is cleared and the target restored before every run, so only the count limits
        // the retreats.
        actor->mode = (actor->mode & ~DREVAI_MODE_FLEEING) | DREVAI_MODE_HAS_TARGET;
        Chances({0.1f});
        retreats += Run();
    }
    EXPECT_EQ(retreats, 3);
    // After the third retreat the instinct disables itself.
    EXPECT_NE(State()->flags & DREVAIINSTINCT_DISABLED, 0u);
    EXPECT_EQ(Count(gScene.sounds, 84), 3);
    EXPECT_EQ(actor->fleeFrom, player);
}

TEST_F(AIInstinctAttackTest, FleeWithoutATimeLastsTenSeconds)
{
    bool seen = true;
    ThreatSeen(&seen);
    // The last argument, 0, gives no time, so the flight lasts ten seconds.
    Scenario("flee 2 1000 0");
    actor->mode = DREVAI_MODE_FLEEING | DREVAI_MODE_HAS_TARGET | DREVAI_MODE_ALERT;
    actor->fleeFrom = player;
    // The mode change drops the target and starts a move away.
    EXPECT_EQ(Run(DREVAI_EVENT_MODE_CHANGED), 0);
    EXPECT_EQ(actor->mode & DREVAI_MODE_HAS_TARGET, 0u);
    ASSERT_NE(actor->mode & DREVAI_MODE_MOVING, 0u);
    EXPECT_LT(actor->movePos.y, actor->thing->position.y); // away from the threat ahead
    Advance(9900);
    // At 9900 ms the flight goes on.
    EXPECT_EQ(Run(), 0);
    EXPECT_NE(actor->mode & DREVAI_MODE_FLEEING, 0u);
    Advance(200);
    // At 10100 ms the run ends the flight and returns 1.
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(actor->mode & (DREVAI_MODE_FLEEING | DREVAI_MODE_ALERT), 0u);
    EXPECT_NE(actor->mode & DREVAI_MODE_IDLE, 0u);
    EXPECT_EQ(actor->fleeFrom, nullptr);
    EXPECT_FLOAT_EQ(State()->params[0], 0.0f);
    // Out of reach of the threat ends it at once.
    actor->mode = DREVAI_MODE_FLEEING;
    actor->fleeFrom = player;
    seen = false;
    // Once the threat can no longer be seen, the flight ends at once.
    EXPECT_EQ(Run(), 1);
}

TEST_F(AIInstinctAttackTest, WithdrawBacksOffWithoutTurning)
{
    bool seen = true;
    ThreatSeen(&seen);
    Scenario("withdraw 0 3");
    actor->mode = DREVAI_MODE_FLEEING;
    actor->fleeFrom = player;
    EXPECT_EQ(Run(), 0);
    // The next update comes 5000 ms on, and the actor moves without setting turning.
    EXPECT_EQ(State()->nextUpdate, drevClock.totalMs + 5000);
    EXPECT_NE(actor->mode & DREVAI_MODE_MOVING, 0u);
    EXPECT_EQ(actor->mode & DREVAI_MODE_TURNING, 0u);
    seen = false;
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(actor->mode & DREVAI_MODE_FLEEING, 0u);
}

TEST_F(AIInstinctAttackTest, AChargeThatTouchesAnythingFiresTheSecondaryWeapon)
{
    RecordAttacks();
    Scenario("charge 1000 0.3 10 1 500 4");
    TargetAhead(4.0f);
    // Any thing touched will do; here it is an actor that does not move.
    drevThingRec* wall = Spawn(DREVTHING_ACTOR, DREVTHING_MOVE_NONE, V3(8, 8, 0.2f), 0);
    actor->moveSpeed = 1.0f;
    Event(DREVAI_EVENT_TOUCHED, wall);
    // At a normal move speed a touch fires nothing.
    EXPECT_TRUE(gAttacks.empty());
    actor->moveSpeed = DREVAI_CHARGE_SPEED;
    Event(DREVAI_EVENT_TOUCHED, wall);
    // At charge speed a touch fires the secondary choice at once, with a largest distance of 0.
    ASSERT_EQ(gAttacks.size(), 1u);
    EXPECT_EQ(gAttacks[0].choice, 1);
    EXPECT_EQ(gAttacks[0].flags, DREVAI_ATTACK_NOW);
    EXPECT_FLOAT_EQ(gAttacks[0].maxDist, 0.0f);
    // The periodic run charges with the class's arguments.
    Run();
    ASSERT_EQ(gAttacks.size(), 2u);
    EXPECT_FLOAT_EQ(gAttacks[1].minDist, 1.0f);
    EXPECT_FLOAT_EQ(gAttacks[1].maxDist, 10.0f);
    EXPECT_FLOAT_EQ(gAttacks[1].amount, 4.0f);
    EXPECT_NE(actor->mode & DREVAI_MODE_ATTACKING, 0u);
}

TEST_F(AIInstinctAttackTest, CrouchOnlyWhileStandingAndAttacking)
{
    Scenario("crouch 500");
    TargetAhead(4.0f);
    struct Case {
        uint32_t extra;
        bool bCrouch;
    } cases[] = {{DREVAI_MODE_ATTACKING, true}, {DREVAI_MODE_ATTACKING | DREVAI_MODE_MOVING, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        // The mode is set in full each time so no bit from an earlier case is left.
        actor->mode = 0x232 | c.extra;
        Run(DREVAI_EVENT_MODE_CHANGED);
        EXPECT_EQ((actor->thing->physics.physflags & 0x10000) != 0, c.bCrouch);
        // Each run schedules the next update 500 ms on.
        EXPECT_EQ(State()->nextUpdate, drevClock.totalMs + 500);
    }
}

TEST_F(AIInstinctAttackTest, HitAndRunAlternatesAttackingAndRunning)
{
    Scenario("hitandrun 2000 3000");
    TargetAhead(4.0f);
    actor->mode |= DREVAI_MODE_ATTACKING;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Run(), 0);
    // Running sets fleeing from the player and comes back after the second argument, 3000.
    EXPECT_EQ(Run(), 1); // 3000 ms of attacking: run
    EXPECT_NE(actor->mode & DREVAI_MODE_FLEEING, 0u);
    EXPECT_EQ(actor->fleeFrom, player);
    EXPECT_EQ(State()->nextUpdate, drevClock.totalMs + 3000);
    EXPECT_EQ(Run(), 1); // running ends
    EXPECT_EQ(actor->mode & DREVAI_MODE_FLEEING, 0u);
    EXPECT_EQ(Run(), 0);
    // After running ends, params[0] holds 1000.
    EXPECT_FLOAT_EQ(State()->params[0], 1000.0f);
}

TEST_F(AIInstinctAttackTest, LobFireHoldsFireUntilItsInterval)
{
    RecordAttacks();
    Scenario("lobfire 1500 0.3 2 12 0.1 0");
    TargetAhead(6.0f);
    Run();
    ASSERT_EQ(gAttacks.size(), 1u);
    EXPECT_EQ(gAttacks[0].flags, DREVAI_ATTACK_LOB);
    // A fire sets both the actor's next fire time and the next update 1500 ms on.
    EXPECT_EQ(actor->nextFireMs, drevClock.totalMs + 1500);
    EXPECT_EQ(State()->nextUpdate, drevClock.totalMs + 1500);
    gAttackResults = {0};
    Run();
    // A miss retries 500 ms later and keeps the actor attacking.
    EXPECT_EQ(State()->nextUpdate, drevClock.totalMs + 500);
    EXPECT_NE(actor->mode & DREVAI_MODE_ATTACKING, 0u);
}

} // namespace
