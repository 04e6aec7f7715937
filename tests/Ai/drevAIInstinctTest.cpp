// The engine's instincts that sense, pick targets, wander and follow: the
// registry table, the hostility rule, and one scenario per behaviour with
// the chances scripted and the clock advanced by hand.
#include "Ai/drevAIAwareness.h"
#include "Ai/drevAIMath.h"
#include "Engine/drevCollide.h"
#include "aiScenarioUtil.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

struct AIInstinctTest : ScenarioFixture {
    // The sight of the move thing stood in for: at this distance straight ahead.
    void MoveThingAhead(float distance, uint32_t sight = DREVAI_SIGHT_VISIBLE)
    {
        // The capture-less hook cannot hold the test's values, so they are kept in statics.
        static float sDistance;
        static uint32_t sSight;
        sDistance = distance;
        sSight = sight;
        actor->moveThing = player;
        // The player is placed at the given distance along +y, which matches the direction the
        // hook reports.
        player->position = V3(actor->thing->position.x, actor->thing->position.y + distance, actor->thing->position.z);
        Keep(drevAI_calls.updateMoveThingSight);
        drevAI_calls.updateMoveThingSight = [](drevAIActor* a) {
            a->moveThingDist = sDistance;
            a->moveThingDir = V3(0, 1, 0);
            a->moveThingSight = sSight;
            // The last-seen place is updated only when the thing is visible, so a hidden case
            // keeps whatever the test set.
            if (sSight == DREVAI_SIGHT_VISIBLE)
                a->moveThingLastSeenPos = a->moveThing->position;
        };
    }
    // Sets the bits 0x232, which lookfortarget sets on finding a target, as the check further down
    // shows.
    void Alert() { actor->mode = (actor->mode & ~DREVAI_MODE_IDLE) | 0x232; }
};

TEST_F(AIInstinctTest, RegistryHoldsTheTwentyFourInOrderWithTheirMasks)
{
    struct Row {
        const char* name;
        uint32_t mode, excluded, events;
    } rows[DREVAIINSTINCT_NUM_ENGINE] = {
        {"listen", 0, 0, 0x7},           {"lookfortarget", 0x204, 0, 0},  {"lookforopposingtarget", 0x204, 0, 0},
        {"primaryfire", 0x2, 0, 0x100},  {"leap", 0x2, 0, 0x104},         {"charge", 0x2, 0, 0x104},
        {"follow", 0x2, 0x800, 0xE00},   {"turretfire", 0x2, 0x800, 0x100}, {"opendoors", 0x2, 0, 0},
        {"jump", 0, 0, 0x604},           {"randomturn", 0x4, 0, 0},       {"roam", 0x4, 0, 0},
        {"flee", 0x800, 0, 0xF05},       {"sensedanger", 0x4, 0x800, 0x7}, {"hitandrun", 0xC00, 0, 0},
        {"retreat", 0x2, 0x800, 0},      {"circlestrafe", 0x2, 0x800, 0}, {"blindfire", 0x2, 0xC00, 0},
        {"returnhome", 0, 0, 0x900},     {"lobfire", 0x2, 0, 0x100},      {"talk", 0xFFFF, 0, 0},
        {"crouch", 0x2, 0, 0x100},       {"withdraw", 0x800, 0, 0xF05},   {"dodge", 0, 0, 0x1003},
    };
    const drevAIInstinctRec* first = drevAI_FindInstinct("listen");
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < DREVAIINSTINCT_NUM_ENGINE; i++) {
        SCOPED_TRACE(rows[i].name);
        const drevAIInstinctRec* rec = drevAI_FindInstinct(rows[i].name);
        ASSERT_NE(rec, nullptr);
        // The entries are contiguous and in order, so each name's distance from "listen" equals
        // its row.
        EXPECT_EQ(rec - first, i);
        EXPECT_EQ(rec->modeMask, rows[i].mode);
        EXPECT_EQ(rec->excludedModeMask, rows[i].excluded);
        EXPECT_EQ(rec->eventMask, rows[i].events);
        EXPECT_NE(rec->handler, nullptr);
    }
    // The game layer's four still fit after the test's own four.
    EXPECT_LE(drevAI_NumInstincts() + 4, DREVAI_MAX_INSTINCTS);
}

TEST_F(AIInstinctTest, HostilityToThePlayer)
{
    Scenario("talk 1000 0");
    struct Case {
        float classAlignment, playerAlignment;
        int hostile;
    } cases[] = {{-2.0f, 0.0f, 1}, {-2.0f, -1.0f, 1}, {-1.0f, 1.0f, 1}, {1.0f, -0.5f, 1}, {-1.0f, 0.0f, 0},
                 {0.0f, 1.0f, 0},  {1.0f, 1.0f, 0},   {-1.0f, -1.0f, 0}};
    // The player alignment is a global, so it is saved and put back.
    const float saved = drevAI_playerAlignment;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.classAlignment << " vs " << c.playerAlignment);
        actor->aiClass->alignment = c.classAlignment;
        drevAI_playerAlignment = c.playerAlignment;
        EXPECT_EQ(drevAIInstinct_HostileToPlayer(actor), c.hostile);
    }
    drevAI_playerAlignment = saved;
}

TEST_F(AIInstinctTest, LookForTargetAcquiresTheVisiblePlayerAndPostsANoise)
{
    // A static list, because the capture-less hook cannot capture; it is cleared so it holds only
    // this test's posts.
    static std::vector<drevAIAwarenessEvent> posted;
    posted.clear();
    Keep(drevAIAwareness_calls.postEvent);
    drevAIAwareness_calls.postEvent = [](drevSectorRec* sector, const rendVector3* pos, int kind, float loudness,
                                         drevThingRec* source) {
        posted.push_back({sector, source, *pos, kind, loudness});
        return 1;
    };
    Scenario("lookfortarget 500 0", "alignment=-2 sightdist=20 heardist=10 fov=-1");
    const float saved = drevAI_playerAlignment;
    drevAI_playerAlignment = 0.0f;
    actor->mode = DREVAI_MODE_IDLE;
    TargetAhead(4.0f);
    // Mode and target are set again after TargetAhead, so the run starts idle with no target.
    actor->mode = DREVAI_MODE_IDLE;
    actor->target = nullptr;
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(actor->target, player);
    EXPECT_EQ(actor->moveThing, player);
    // Finding the player sets target and move thing, sets the mode to 0x232 and posts a noise of
    // loudness 3 from the player.
    EXPECT_EQ(actor->mode, 0x232u);
    EXPECT_EQ(State()->nextUpdate, drevClock.totalMs + 500);
    EXPECT_EQ(gScene.sounds, std::vector<int>{76});
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].kind, DREVAIAWARENESS_NOISE);
    EXPECT_FLOAT_EQ(posted[0].loudness, 3.0f);
    EXPECT_EQ(posted[0].source, player);
    // Out of sight the actor stays idle.
    actor->mode = DREVAI_MODE_IDLE;
    // Hidden, the player is not taken, and the run returns 0.
    actor->targetSight = DREVAI_SIGHT_HIDDEN;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(actor->mode, (uint32_t)DREVAI_MODE_IDLE);
    drevAI_playerAlignment = saved;
}

TEST_F(AIInstinctTest, LookForTargetGivesUpALostTargetOnlyWhenAskedTo)
{
    static int pitchResets;
    pitchResets = 0;
    Keep(drevAI_calls.setHeadPitchSlot);
    drevAI_calls.setHeadPitchSlot = [](drevThingRec*, const rendVector3* a) {
        // Counts only calls that set the pitch slot to zero in x and y.
        pitchResets += a->x == 0.0f && a->y == 0.0f;
    };
    for (int giveUp : {0, 3000}) {
        SCOPED_TRACE(giveUp);
        Scenario("lookfortarget 500 0");
        // The second int argument is the give-up time; 0 never gives up.
        Entry()->aIntArgs[1] = giveUp;
        pitchResets = 0;
        Alert();
        actor->mode |= DREVAI_MODE_ATTACKING;
        actor->target = player;
        actor->targetLastSeenMs = drevClock.totalMs;
        Advance(3000);
        // At exactly 3000 ms nothing is given up, so the time must be passed.
        EXPECT_EQ(Run(), 0);
        Advance(100000);
        EXPECT_EQ(Run(), giveUp ? 1 : 0);
        // Engaged (0x10) is not among the bits given up.
        EXPECT_EQ(actor->mode, giveUp ? 0x14u : 0x632u);
        // Giving up also resets the head pitch once.
        EXPECT_EQ(pitchResets, giveUp ? 1 : 0);
    }
}

TEST_F(AIInstinctTest, ListenIsSurprisedOnlyOnce)
{
    Scenario("listen 0 0");
    actor->mode = DREVAI_MODE_IDLE;
    // Two high chances: only the first of the three events plays sound 87, and afterwards
    // params[0] holds 0.1.
    Chances({0.9f, 0.9f});
    Event(DREVAI_EVENT_DAMAGED, player);
    Event(DREVAI_EVENT_DAMAGED, player);
    Event(DREVAI_EVENT_TOUCHED, player);
    EXPECT_EQ(gScene.sounds, std::vector<int>{87});
    EXPECT_FLOAT_EQ(State()->params[0], 0.1f);
    // A lucky hit makes the attacker the target.
    Chances({0.05f});
    Event(DREVAI_EVENT_DAMAGED, player);
    EXPECT_EQ(actor->target, player);
    EXPECT_NE(actor->mode & DREVAI_MODE_HAS_TARGET, 0u);
}

TEST_F(AIInstinctTest, FollowKeepsBetweenNearAndFarAndBacksOffToTheBackOffDistance)
{
    struct Case {
        float distance;
        bool bMoves;
        float endDistance; // from the followed thing once arrived
    } cases[] = {{3.5f, false, 0}, {2.0f, false, 0}, {5.0f, false, 0}, {1.0f, true, 3.0f}, {8.0f, true, 5.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Scenario("follow 2 5 3 0");
        Alert();
        MoveThingAhead(c.distance);
        Run();
        EXPECT_EQ((actor->mode & DREVAI_MODE_MOVING) != 0, c.bMoves);
        if (c.bMoves) {
            EXPECT_NEAR(player->position.y - actor->movePos.y, c.endDistance, 1e-4f);
        }
    }
}

TEST_F(AIInstinctTest, FollowHeadsOnceForTheLastSeenPlace)
{
    Scenario("follow 2 5 0 0");
    Alert();
    MoveThingAhead(4.0f, DREVAI_SIGHT_HIDDEN);
    actor->moveThingLastSeenPos = V3(8, 8, 0.2f);
    Run();
    // params[0] of 1 marks that the actor has already set off for the last-seen place.
    EXPECT_FLOAT_EQ(State()->params[0], 1.0f);
    EXPECT_FLOAT_EQ(actor->movePos.x, 8.0f);
    // movePos is cleared so a second run can be seen not to set it again.
    actor->movePos = V3(0, 0, 0);
    Run();
    EXPECT_FLOAT_EQ(actor->movePos.x, 0.0f); // already on its way
    // Things of these kinds never go looking.
    State()->params[0] = 0.0f;
    // With typeFlags 0x800 the search is skipped even when the marker is cleared.
    actor->thing->actor.typeFlags = 0x800;
    Run();
    EXPECT_FLOAT_EQ(State()->params[0], 0.0f);
    EXPECT_FLOAT_EQ(actor->movePos.x, 0.0f);
}

TEST_F(AIInstinctTest, SenseDangerFleesFromWhatHurtItOrWhatItSees)
{
    Scenario("sensedanger 2 1");
    drevThingRec* shot = Spawn(DREVTHING_WEAPON, DREVTHING_MOVE_PHYSICS, V3(5, 7, 0.2f), 0);
    // The creator and its serial are set so that the shot's root parent resolves to the player.
    shot->creator = player;
    shot->creatorSerial = player->serial;
    actor->mode = DREVAI_MODE_IDLE;
    EXPECT_EQ(Event(DREVAI_EVENT_DAMAGED, shot), 1);
    // The actor flees from the root parent of what hit it, not from the shot itself.
    EXPECT_EQ(actor->fleeFrom, drevThing_GetRootParent(shot));
    EXPECT_EQ(actor->mode, (uint32_t)DREVAI_MODE_FLEEING);
    EXPECT_EQ(gScene.sounds, std::vector<int>{87});
    // While fleeing it senses nothing more.
    EXPECT_EQ(Event(DREVAI_EVENT_DAMAGED, shot), 0);
    // Idle again, the player in sight starts a flight from it.
    actor->mode = DREVAI_MODE_IDLE;
    actor->fleeFrom = nullptr;
    // TargetAhead can change the mode, so it is set back to idle after it.
    TargetAhead(3.0f);
    actor->mode = DREVAI_MODE_IDLE;
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(actor->fleeFrom, player);
    EXPECT_NE(actor->mode & DREVAI_MODE_FLEEING, 0u);
    EXPECT_EQ(Count(gScene.sounds, 79), 1);
}

TEST_F(AIInstinctTest, TheTickRunsAClassInstinctThatFindsThePlayerByRealSight)
{
    Scenario("lookfortarget 500 0", "alignment=-1 sightdist=20 heardist=10 fov=0 accuracy=0.5");
    actor->mode = DREVAI_MODE_IDLE;
    // Both update times are zero, so the actor and its instinct are due at once; no hook is
    // replaced and the real sight finds the player.
    actor->nextUpdate = 0;
    State()->nextUpdate = 0;
    drevMain_frameCount++;
    drevAI_Tick(0.05f);
    EXPECT_EQ(actor->target, player);
    EXPECT_EQ(actor->mode & 0x232u, 0x232u);
}

TEST_F(AIInstinctTest, CircleStrafeReversesAfterAPointTheTargetCannotSee)
{
    static int seeable;
    Keep(drevAI_calls.canSeePoint);
    drevAI_calls.canSeePoint = [](drevThingRec*, const rendVector3*, const rendVector3*, float, float, float,
                                  rendVector3*, float*) { return seeable ? (int)DREVAI_SIGHT_VISIBLE : (int)DREVAI_SIGHT_HIDDEN; };
    Scenario("circlestrafe 1000 30 10 400 0");
    Alert();
    MoveThingAhead(4.0f);
    // The target faces the actor, so the actor is in front of it.
    player->orient.look = V3(0, -1, 0);
    seeable = 0;
    Chances({0.2f});
    Run();
    // An unseen point reverses the direction to -1 and the actor does not move.
    EXPECT_FLOAT_EQ(State()->params[0], -1.0f);
    EXPECT_EQ(actor->mode & DREVAI_MODE_MOVING, 0u);
    seeable = 1;
    Run();
    EXPECT_FLOAT_EQ(State()->params[0], -1.0f);
    // A seen point starts the step, and the next update comes 400 ms later.
    EXPECT_NE(actor->mode & DREVAI_MODE_MOVING, 0u);
    EXPECT_EQ(State()->nextUpdate, drevClock.totalMs + 400);
    // The step keeps the distance and turns round the target.
    const rendVector3 off = drevAIMath::Sub(actor->movePos, player->position);
    EXPECT_NEAR(std::sqrt(off.x * off.x + off.y * off.y), 4.0f, 2e-3f);
    // The step keeps the radius of 4 and lies more than 1 to the side, so it goes round the
    // target.
    EXPECT_GT(std::fabs(off.x), 1.0f);
}

TEST_F(AIInstinctTest, ReturnHomeOnlyWhenTheActorBecomesIdle)
{
    struct Case {
        uint32_t before, after;
        bool bWalks;
    } cases[] = {{DREVAI_MODE_IDLE, DREVAI_MODE_IDLE, false}, {0x232, DREVAI_MODE_IDLE, true}, {DREVAI_MODE_IDLE, 0x232, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        Scenario("returnhome");
        actor->homePos = V3(2, 2, 0.2f);
        actor->mode = c.after;
        Run(DREVAI_EVENT_MODE_CHANGED, (intptr_t)c.before);
        EXPECT_EQ((actor->mode & DREVAI_MODE_MOVING) != 0, c.bWalks);
    }
}

TEST_F(AIInstinctTest, JumpClearsALedgeWhenTouchedAndWhenBlocked)
{
    static int jumps;
    jumps = 0;
    Keep(drevAI_calls.jump);
    Keep(drevAI_calls.checkStep);
    Keep(drevAI_calls.checkStepInSector);
    // Only jumps at full factor 1 are counted; both step checks pass, and the sector check reports
    // a change.
    drevAI_calls.jump = [](drevAIActor*, const rendVector3*, float factor) { jumps += factor == 1.0f; };
    drevAI_calls.checkStep = [](drevAIActor*, const rendVector3*, int*) { return 1; };
    drevAI_calls.checkStepInSector = [](drevAIActor*, const rendVector3*, drevSectorRec*, int* changed) {
        *changed = 1;
        return 1;
    };
    for (int event : {DREVAI_EVENT_TOUCHED, DREVAI_EVENT_HIT_SURFACE, DREVAI_EVENT_BLOCKED}) {
        SCOPED_TRACE(event);
        Scenario("jump 500 0.5 1");
        jumps = 0;
        // Attached to a surface means the actor is on the ground and can jump.
        actor->thing->attach.flags = DREVTHING_ATTACH_SURFACE;
        actor->mode |= DREVAI_MODE_MOVING;
        actor->moveDir = V3(0, 1, 0);
        actor->movePos = V3(5, 8, 0.2f);
        Run(event);
        EXPECT_EQ(jumps, 1);
        Run(event); // within the pause
        EXPECT_EQ(jumps, 1);
        // Past the pause, but with no surface under it, the actor does not jump.
        Advance(500);
        actor->thing->attach.flags = 0; // in the air
        Run(event);
        EXPECT_EQ(jumps, 1);
    }
}

TEST_F(AIInstinctTest, DodgeStepsAsideFromAnIncomingProjectile)
{
    Keep(drevAI_calls.canSeeThing);
    // The projectile is reported at 3 straight ahead.
    drevAI_calls.canSeeThing = [](drevThingRec*, const rendVector3*, drevThingRec*, float, float, float,
                                  rendVector3* dir, float* dist) {
        if (dir)
            *dir = V3(0, 1, 0);
        if (dist)
            *dist = 3.0f;
        return (int)DREVAI_SIGHT_VISIBLE;
    };
    Scenario("dodge 1 2");
    drevThingRec* shot = Spawn(DREVTHING_WEAPON, DREVTHING_MOVE_PHYSICS, V3(5, 8, 0.2f), 0);
    // Not alert: ignored.
    Run(DREVAI_EVENT_INCOMING, (intptr_t)shot);
    EXPECT_EQ(actor->mode & DREVAI_MODE_MOVING, 0u);
    Alert();
    Chances({0.0f, 0.9f}); // yaw 45, not negated
    Run(DREVAI_EVENT_INCOMING, (intptr_t)shot);
    ASSERT_NE(actor->mode & DREVAI_MODE_MOVING, 0u);
    const rendVector3 step = drevAIMath::Sub(actor->movePos, actor->thing->position);
    // The step has length 2, the second argument, at 45 degrees to the line of fire.
    EXPECT_NEAR(std::sqrt(step.x * step.x + step.y * step.y), 2.0f, 2e-3f);
    EXPECT_NEAR(std::fabs(step.x), std::fabs(step.y), 2e-3f); // 45 degrees off the line of fire
    // The step goes back, away from the shot ahead at +y.
    EXPECT_LT(step.y, 0.0f);
}

TEST_F(AIInstinctTest, TalkPicksTheLineByModeAndHealth)
{
    struct Case {
        uint32_t mode;
        float health;
        int sound;
    } cases[] = {{DREVAI_MODE_ALERT | DREVAI_MODE_FLEEING, 8, 78}, {DREVAI_MODE_ALERT | DREVAI_MODE_FLEEING, 4, 79},
                 {DREVAI_MODE_ALERT | DREVAI_MODE_ATTACKING, 3, 80}, {DREVAI_MODE_ALERT | DREVAI_MODE_ATTACKING, 2, 79},
                 {DREVAI_MODE_ALERT, 5, 81},                        {DREVAI_MODE_ALERT, 4, 85}};
    Scenario("talk 2000 0.5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sound);
        gScene.sounds.clear();
        actor->mode = c.mode;
        actor->thing->actor.health = c.health;
        Chances({0.4f});
        Run();
        EXPECT_EQ(gScene.sounds, std::vector<int>{c.sound});
    }
    actor->mode = DREVAI_MODE_IDLE;
    gScene.sounds.clear();
    Chances({0.0f});
    Run();
    // When idle, even a chance of 0 plays nothing.
    EXPECT_TRUE(gScene.sounds.empty());
}

} // namespace
