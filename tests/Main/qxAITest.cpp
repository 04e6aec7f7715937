// The game layer's blade instincts on a hand-made actor: random draws,
// sight, sounds, animations and script messages are scripted or recorded.
#include "Ai/drevAI.h"
#include "Ai/drevAIClass.h"
#include "Ai/drevAIInstinct.h"
#include "Engine/drevPuppet.h"
#include "Main/qxAI.h"
#include "World/worldTestUtil.h"
#include "qxGameTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

std::vector<int> gFirstSounds;
std::vector<rendVector3> gLooks;
std::vector<std::pair<rendVector3, float>> gMoves;
int gTrack;
int gSightCalls;

constexpr int kRandMax = 32767;
// A draw giving r (from 0 to 1).
int Draw(float r) { return (int)(r * kRandMax + 0.5f); }

struct QxAITest : ::testing::Test {
    GameSlots slots;
    // The test's original call-table entries are copied into these members when the fixture is
    // built, so tests that call SetUp again for each case keep the real entries, and TearDown puts
    // those back.
    decltype(drevAI_calls.updateTargetSight) sight = drevAI_calls.updateTargetSight;
    decltype(drevAI_calls.setLookPos) look = drevAI_calls.setLookPos;
    decltype(drevAI_calls.setMovePos) move = drevAI_calls.setMovePos;
    decltype(drevSoundClass_calls.playModeRandom) soundRandom = drevSoundClass_calls.playModeRandom;
    decltype(qxAI_calls.playModeFirst) soundFirst = qxAI_calls.playModeFirst;

    // The records live on the heap so their addresses stay fixed while actor and info point at
    // them; SetUp resets their contents by assignment and keeps the pointers valid.
    std::unique_ptr<drevThingRec> self = std::make_unique<drevThingRec>();
    std::unique_ptr<drevThingRec> target = std::make_unique<drevThingRec>();
    std::unique_ptr<drevThingRec> other = std::make_unique<drevThingRec>();
    std::unique_ptr<qxPlayerInfo> info = std::make_unique<qxPlayerInfo>();
    drevAIActor actor{};
    drevAIClassInstinct inst{};
    drevAIInstinctState state{};

    // Each case loop calls SetUp again to clear the recorders and rebuild the actor before the
    // next case.
    void SetUp() override
    {
        // The world the instincts hurt runs with the engine and the game, as
        // the program registers them.
        drevMain_RegisterGameHooks();
        slots.Install();
        gFirstSounds.clear();
        gLooks.clear();
        gMoves.clear();
        // The stubbed puppet playMode returns this value as the track; tests set it to 0 or -1 to
        // see how the instincts treat those tracks.
        gTrack = 3;
        gSightCalls = 0;
        *self = drevThingRec{};
        *target = drevThingRec{};
        *other = drevThingRec{};
        *info = qxPlayerInfo{};
        // inst is not reset here, so values written by Args stay from one case to the next; each
        // case writes the same slots again.
        actor = drevAIActor{};
        state = drevAIInstinctState{};
        // These lambdas capture nothing, so they convert to plain function pointers for the call
        // tables; that is why they record into globals.
        drevAI_calls.updateTargetSight = [](drevAIActor*) { gSightCalls++; };
        drevAI_calls.setLookPos = [](drevAIActor*, const rendVector3* p) { gLooks.push_back(*p); };
        drevAI_calls.setMovePos = [](drevAIActor*, const rendVector3* p, float speed) { gMoves.push_back({*p, speed}); };
        drevSoundClass_calls.playModeRandom = [](drevThingRec*, int mode) -> drevSoundChannel* {
            gSounds.push_back(mode);
            return nullptr;
        };
        qxAI_calls.playModeFirst = [](drevThingRec*, int mode) -> drevSoundChannel* {
            gFirstSounds.push_back(mode);
            return nullptr;
        };
        drevPuppet_calls.playMode = [](drevThingRec* thing, int submode, void*) {
            gSubmodes.push_back({thing, submode});
            return gTrack;
        };
        // The actor's record and its player info point at each other, and the full blade length is
        // 0.12.
        self->type = DREVTHING_ACTOR;
        self->playerInfo = info.get();
        info->thing = self.get();
        info->fullBladeLength = 0.12f;
        // The target is the local player, numbered 7, at (1, 2, 3), with scripts. Later tests read
        // that 7 back as a message parameter and that 3 back as the look height.
        target->type = DREVTHING_PLAYER;
        target->index = 7;
        target->position = {1.0f, 2.0f, 3.0f};
        target->flags = DREVTHING_HAS_SCRIPTS;
        other->type = DREVTHING_ACTOR;
        drevPlayer_pLocalThing = target.get();
        actor.thing = self.get();
        actor.target = target.get();
        actor.mode = DREVAI_MODE_HAS_TARGET;
        actor.targetSight = DREVAI_SIGHT_VISIBLE;
        // With the game time at 10000, every expected time below is 10000 plus a pause or
        // interval.
        drevMain_SetGameTime(10000);
    }
    void TearDown() override
    {
        drevAI_calls.updateTargetSight = sight;
        drevAI_calls.setLookPos = look;
        drevAI_calls.setMovePos = move;
        drevSoundClass_calls.playModeRandom = soundRandom;
        qxAI_calls.playModeFirst = soundFirst;
        slots.Restore();
    }
    // Each value is stored both as a float and truncated to an int, so an argument such as 0.5
    // reads as 0 through aIntArgs.
    void Args(std::initializer_list<float> values)
    {
        int i = 0;
        for (float v : values) {
            inst.aArgs[i] = v;
            inst.aIntArgs[i] = (int)v;
            i++;
        }
    }
    // Guard chance, then reach, damage and pause of the four swings.
    void Swings(float guard, float r1, float r2, float r3, float r4)
    {
        // Slot 0 holds the guard chance. Slots 1-3, 4-6, 7-9 and 10-12 hold each swing's reach,
        // damage and pause. The distinct damages 11-14 and pauses 100-400 show which swing was
        // picked.
        Args({guard, r1, 11, 100, r2, 12, 200, r3, 13, 300, r4, 14, 400});
    }
    // Event 0 with argument 0 is the periodic run rather than an event.
    int Fight() { return qxAI_BladeFighting(&actor, &inst, &state, 0, 0); }
    // A swing is expected to clear bit 0x2000 of self's type flags, and guarding to set it.
    bool CanBlock() const { return (self->typeFlags & 0x2000) != 0; }
    // Only DREVCOG_MSG_DAMAGED messages count, and their first parameter is the damage.
    std::vector<float> DamageSent() const
    {
        std::vector<float> out;
        for (const SentMessage& m : gSent)
            if (m.message == DREVCOG_MSG_DAMAGED)
                out.push_back(m.param0);
        return out;
    }
};

// ---- bladefighting ----------------------------------------------------------------

TEST_F(QxAITest, ReachingSwingsCountStopsAtTheFirstThatFallsShort)
{
    // A swing counts only while every swing before it also reaches. Case two stops at 1 although
    // its later reaches of 0.8 would do. Case four shows that a reach equal to the distance
    // counts.
    struct Case {
        float reaches[4];
        float distance;
        int expected;
    };
    const Case cases[] = {
        {{1.0f, 0.5f, 0.3f, 0.2f}, 0.4f, 2},
        {{1.0f, 0.2f, 0.8f, 0.8f}, 0.4f, 1},
        {{0.3f, 1.0f, 1.0f, 1.0f}, 0.4f, 0},
        {{0.4f, 0.4f, 0.4f, 0.4f}, 0.4f, 4},
    };
    for (const Case& c : cases) {
        Swings(0, c.reaches[0], c.reaches[1], c.reaches[2], c.reaches[3]);
        EXPECT_EQ(qxAI_ReachingSwings(&inst, c.distance), c.expected) << c.reaches[1];
    }
}

// With reaches {1, 0.5, 0.3, 0.2} at distance 0.4, two swings reach. r = 0 picks the first swing
// (submode 8, sound 71, damage 11, pause 100) and r = 0.6 picks the second. With four reaching
// swings, r = 0.6 picks the third.
TEST_F(QxAITest, ASwingPicksFromTheReachingSwingsAndArmsTheBlade)
{
    struct Case {
        float reaches[4];
        float r;
        int submode;
        int sound;
        float damage;
        float reach;
        uint32_t pause;
    };
    const Case cases[] = {
        {{1.0f, 0.5f, 0.3f, 0.2f}, 0.0f, 8, 71, 11, 1.0f, 100},
        {{1.0f, 0.5f, 0.3f, 0.2f}, 0.6f, 18, 72, 12, 0.5f, 200},
        // r exactly 1 would pick the third swing, which falls short.
        {{1.0f, 0.5f, 0.3f, 0.2f}, 1.0f, 18, 72, 12, 0.5f, 200},
        {{1.0f, 0.2f, 0.8f, 0.8f}, 0.9f, 8, 71, 11, 1.0f, 100},
        {{1.0f, 1.0f, 1.0f, 1.0f}, 0.6f, 9, 73, 13, 1.0f, 300},
        // With four reaching swings r = 1 plays the fourth swing's own sound.
        {{1.0f, 1.0f, 1.0f, 1.0f}, 1.0f, 10, 74, 14, 1.0f, 400},
    };
    for (const Case& c : cases) {
        SetUp();
        Swings(0, c.reaches[0], c.reaches[1], c.reaches[2], c.reaches[3]);
        actor.targetDist = 0.4f;
        // The block bit is set first so that the swing is seen clearing it.
        self->typeFlags = 0x2000;
        // A guard chance of 0 draws nothing, so this single draw is the swing pick.
        gRandScript = {Draw(c.r)};
        EXPECT_EQ(Fight(), 0);
        ASSERT_EQ(gSubmodes.size(), 1u) << c.r;
        EXPECT_EQ(gSubmodes[0].second, c.submode) << c.r;
        EXPECT_EQ(gFirstSounds, std::vector<int>{c.sound}) << c.r;
        EXPECT_TRUE(gSounds.empty()) << "a swing's sound is the first of its mode";
        EXPECT_TRUE(info->collision.active);
        EXPECT_FLOAT_EQ(info->collision.damage, c.damage);
        EXPECT_FLOAT_EQ(info->collision.reach, c.reach);
        // For the second swing, both times are 10000 + 200 = 10200.
        EXPECT_EQ(actor.nextFireMs, 10000 + c.pause);
        EXPECT_EQ(state.nextUpdate, 10000 + c.pause);
        EXPECT_TRUE(actor.mode & DREVAI_MODE_ATTACKING);
        EXPECT_FALSE(CanBlock()) << "no block while swinging";
        EXPECT_EQ(gLooks.size(), 1u) << "a visible target is looked at";
    }
}

// A first reach of 0.3 is short of 0.4, so no swing reaches. The actor stops attacking, may block,
// and waits until 10500.
TEST_F(QxAITest, ATargetOutOfTheFirstReachIsOnlyGuardedAgainst)
{
    Swings(0, 0.3f, 1.0f, 1.0f, 1.0f);
    actor.targetDist = 0.4f;
    actor.mode |= DREVAI_MODE_ATTACKING;
    EXPECT_EQ(Fight(), 0);
    EXPECT_TRUE(gSubmodes.empty());
    EXPECT_FALSE(actor.mode & DREVAI_MODE_ATTACKING);
    EXPECT_TRUE(CanBlock());
    EXPECT_EQ(state.nextUpdate, 10500u);
}

// The table shows a guard when r is below the chance and a swing otherwise. The second scripted
// draw, 0, picks the first swing.
TEST_F(QxAITest, TheGuardChanceDecidesBetweenGuardAndSwing)
{
    struct Case {
        float chance;
        float r;
        bool swings;
    };
    // Chance 0 draws nothing and always swings; 1.0 swings only at r = 1.
    const Case cases[] = {{0.0f, 0.0f, true}, {1.0f, 0.99f, false}, {1.0f, 1.0f, true}, {0.5f, 0.4f, false},
                          {0.5f, 0.6f, true}};
    for (const Case& c : cases) {
        SetUp();
        Swings(c.chance, 1.0f, 1.0f, 1.0f, 1.0f);
        actor.targetDist = 0.1f;
        gRandScript = {Draw(c.r), 0};
        Fight();
        EXPECT_EQ(!gSubmodes.empty(), c.swings) << c.chance << " " << c.r;
        EXPECT_EQ(CanBlock(), !c.swings);
    }
}

TEST_F(QxAITest, HiddenTargetsAreSwungAtOnlyByThoseWhoSeeThem)
{
    struct Case {
        uint32_t selfFlags;
        uint32_t targetFlags;
        bool swings;
    };
    // Self flag 0x800, self flag 0x10000000 or target flag 0x80 each allow a swing at a hidden
    // target; no flag gives no swing.
    const Case cases[] = {{0, 0, false}, {0x800, 0, true}, {0x10000000, 0, true}, {0, 0x80, true}};
    for (const Case& c : cases) {
        SetUp();
        Swings(0, 0.1f, 0.1f, 0.1f, 0.1f);
        actor.targetSight = DREVAI_SIGHT_HIDDEN;
        // At distance 5 every reach of 0.1 falls short, yet a swing comes. The instinct sets
        // targetDist to 0 when it swings, as checked below.
        actor.targetDist = 5.0f;
        self->typeFlags = c.selfFlags;
        target->typeFlags = c.targetFlags;
        gRandScript = {0};
        Fight();
        EXPECT_EQ(!gSubmodes.empty(), c.swings) << std::hex << c.selfFlags << " " << c.targetFlags;
        EXPECT_TRUE(gLooks.empty()) << "a hidden target is never looked at";
        if (c.swings) {
            EXPECT_FLOAT_EQ(actor.targetDist, 0.0f);
        }
    }
}

// The look goes to the target's position, which the z of 3 confirms. No swing is made and the
// block bit is set.
TEST_F(QxAITest, ATargetOutsideTheConeIsLookedAtAndGuarded)
{
    Swings(0, 1.0f, 1.0f, 1.0f, 1.0f);
    actor.targetSight = DREVAI_SIGHT_OUTSIDE_CONE;
    Fight();
    EXPECT_TRUE(gSubmodes.empty());
    ASSERT_EQ(gLooks.size(), 1u);
    EXPECT_FLOAT_EQ(gLooks[0].z, 3.0f);
    EXPECT_TRUE(CanBlock());
}

// A fire time 1 ms after now allows only the blade's growth: no sight update and no animation.
TEST_F(QxAITest, TheBladeIsLitAndNothingElseHappensBeforeTheNextFireTime)
{
    Swings(0, 1.0f, 1.0f, 1.0f, 1.0f);
    actor.nextFireMs = 10001;
    Fight();
    EXPECT_TRUE(self->hookWord & QXHOOK_EXTENDING);
    EXPECT_EQ(gSightCalls, 0);
    EXPECT_TRUE(gSubmodes.empty());
    // A full blade is left alone.
    self->hookWord = 0;
    // A blade polyline already at the full length of 0.12 leaves the hook word untouched.
    info->bladePolyline.length = 0.12f;
    Fight();
    EXPECT_EQ(self->hookWord, 0);
}

// Each guard returns 0: flag 0x40000 on self, no player info, then no target, for both the
// periodic run and a touch.
TEST_F(QxAITest, FightingNeedsARecordATargetAndNoExcludingFlag)
{
    Swings(0, 1.0f, 1.0f, 1.0f, 1.0f);
    self->typeFlags = 0x40000;
    EXPECT_EQ(Fight(), 0);
    EXPECT_EQ(self->hookWord, 0) << "the excluding flags stop before the blade is lit";
    self->typeFlags = 0;
    self->playerInfo = nullptr;
    EXPECT_EQ(Fight(), 0);
    self->playerInfo = info.get();
    actor.target = nullptr;
    EXPECT_EQ(Fight(), 0);
    EXPECT_EQ(qxAI_BladeFighting(&actor, &inst, &state, DREVAI_EVENT_TOUCHED, 0), 0);
    EXPECT_TRUE(gSubmodes.empty());
    EXPECT_EQ(gSightCalls, 0);
}

// A dead target gets random sound 82 and submode 37, and the mode drops to exactly idle. The
// target pointer is kept.
TEST_F(QxAITest, AFallenTargetGetsOneVictoryThenTheActorIdles)
{
    Swings(0, 1.0f, 1.0f, 1.0f, 1.0f);
    actor.mode = DREVAI_MODE_HAS_TARGET | DREVAI_MODE_HAS_FIRE_TARGET | DREVAI_MODE_ALERT | DREVAI_MODE_ATTACKING;
    target->flags |= DREVTHING_DEAD;
    EXPECT_EQ(Fight(), 1);
    EXPECT_EQ(gSounds, std::vector<int>{82});
    ASSERT_EQ(gSubmodes.size(), 1u);
    EXPECT_EQ(gSubmodes[0].second, 37);
    EXPECT_EQ(actor.mode, (uint32_t)DREVAI_MODE_IDLE);
    EXPECT_EQ(actor.target, target.get());
    // Not attacking any more: no second cheer.
    EXPECT_EQ(Fight(), 1);
    EXPECT_EQ(gSounds.size(), 1u);
    EXPECT_EQ(gSubmodes.size(), 1u);
}

// ---- specialattack ----------------------------------------------------------------

struct QxAILungeTest : QxAITest {
    void SetUp() override
    {
        QxAITest::SetUp();
        // Interval, chance, distance band, pause, submode, -, damage, pause after.
        Args({1000, 0.5f, 0.5f, 2.0f, 700, 18, 0, 25, 1500});
        // A distance of 1.0 lies inside the 0.5-2.0 band, and the block bit is preset so the lunge
        // is seen clearing it.
        actor.targetDist = 1.0f;
        self->typeFlags = 0x2000;
    }
    int Run(int event = 0, drevThingRec* arg = nullptr)
    {
        // The touching thing is passed as its pointer value.
        return qxAI_SpecialAttack(&actor, &inst, &state, event, (intptr_t)arg);
    }
    void Lunge()
    {
        // A draw of 0.2 is below the chance of 0.5, so the lunge goes ahead.
        gRandScript = {Draw(0.2f)};
        Run();
    }
};

// The lunge plays sound 88 and submode 18 and arms damage 25 with reach 0.3. It moves toward the
// target's y of 2 at speed 4, and the next run is at 10000 + 700.
TEST_F(QxAILungeTest, ALungeInRangeCarriesTheBladeAtTheTarget)
{
    Lunge();
    EXPECT_EQ(gSounds, std::vector<int>{88});
    ASSERT_EQ(gSubmodes.size(), 1u);
    EXPECT_EQ(gSubmodes[0].second, 18);
    EXPECT_FALSE(CanBlock());
    EXPECT_TRUE(info->collision.active);
    EXPECT_FLOAT_EQ(info->collision.damage, 25.0f);
    EXPECT_FLOAT_EQ(info->collision.reach, 0.3f);
    ASSERT_EQ(gMoves.size(), 1u);
    EXPECT_FLOAT_EQ(gMoves[0].first.y, 2.0f);
    EXPECT_FLOAT_EQ(gMoves[0].second, 4.0f);
    EXPECT_EQ(actor.nextFireMs, 10700u);
    EXPECT_EQ(state.nextUpdate, 10700u);
}

TEST_F(QxAILungeTest, NoLungeOutOfBandOrChanceOrBeforeTheFireTime)
{
    struct Case {
        float distance;
        float r;
        uint32_t fireMs;
    };
    // The cases are: below the band, above the band, a draw of 0.6 over the chance, and a fire
    // time not yet reached. Each waits the 1000 interval, until 11000.
    const Case cases[] = {{0.4f, 0.2f, 0}, {2.1f, 0.2f, 0}, {1.0f, 0.6f, 0}, {1.0f, 0.2f, 10001}};
    for (const Case& c : cases) {
        SetUp();
        actor.targetDist = c.distance;
        actor.nextFireMs = c.fireMs;
        gRandScript = {Draw(c.r)};
        Run();
        EXPECT_TRUE(gSubmodes.empty()) << c.distance << " " << c.r;
        EXPECT_FALSE(info->collision.active);
        EXPECT_EQ(state.nextUpdate, 11000u) << "the next try after the interval";
    }
}

// At 10100, a touch by a thing other than the target sends nothing and leaves the blade armed. A
// touch by the target sends 25 once, plays sound 89, disarms the blade and waits 1500, until
// 11600.
TEST_F(QxAILungeTest, TouchingTheLocalPlayerDealsTheDamageOnceAndEndsTheLunge)
{
    Lunge();
    drevMain_SetGameTime(10100);
    EXPECT_EQ(Run(DREVAI_EVENT_TOUCHED, other.get()), 0);
    EXPECT_TRUE(DamageSent().empty()) << "another thing's touch does nothing";
    EXPECT_TRUE(info->collision.active);
    EXPECT_EQ(Run(DREVAI_EVENT_TOUCHED, target.get()), 0);
    EXPECT_EQ(DamageSent(), std::vector<float>{25.0f});
    EXPECT_EQ(gSounds, (std::vector<int>{88, 89}));
    EXPECT_FALSE(info->collision.active);
    EXPECT_EQ(state.nextUpdate, 11600u);
    Run(DREVAI_EVENT_TOUCHED, target.get());
    EXPECT_EQ(DamageSent().size(), 1u) << "the lunge is over";
}

// At 10700, the lunge's pause end, the periodic run ends the lunge even with no target. It waits
// 1500 after that, until 12200.
TEST_F(QxAILungeTest, ThePeriodicRunEndsALungeAlsoOnTrackZero)
{
    for (int track : {3, 0}) {
        SetUp();
        gTrack = track;
        Lunge();
        ASSERT_TRUE(info->collision.active);
        actor.target = nullptr;
        drevMain_SetGameTime(10700);
        Run();
        EXPECT_FALSE(info->collision.active) << "track " << track;
        EXPECT_EQ(state.nextUpdate, 12200u);
        Run(DREVAI_EVENT_TOUCHED, target.get());
        EXPECT_TRUE(DamageSent().empty());
    }
}

// The track of a lunge lives in the instinct's floats, which saved games and
// peers bring back: one that is no number or beyond the int range ends the
// lunge like any other.
TEST_F(QxAILungeTest, ALungeWhoseTrackCameBackAsNoNumberStillEnds)
{
    drevPuppetState puppet{};
    for (float track : {NAN, 3e38f, -INFINITY}) {
        SetUp();
        Lunge();
        ASSERT_TRUE(info->collision.active);
        // The puppet state is pointed at this local only while it is alive and cleared before the
        // loop goes on. The lunge's stored track in params[0] is overwritten after it began.
        self->puppetState = &puppet;
        state.params[0] = track;
        actor.target = nullptr;
        drevMain_SetGameTime(10700);
        Run();
        EXPECT_FALSE(info->collision.active) << track;
        EXPECT_EQ(state.params[0], 0.0f);
        self->puppetState = nullptr;
    }
}

// A track of -1 plays only the sound. No collision is armed and no move is made, so a later touch
// deals nothing.
TEST_F(QxAILungeTest, NoTrackAbortsAfterTheSound)
{
    gTrack = -1;
    Lunge();
    EXPECT_EQ(gSounds, std::vector<int>{88});
    EXPECT_FALSE(CanBlock());
    EXPECT_FALSE(info->collision.active);
    EXPECT_TRUE(gMoves.empty());
    Run(DREVAI_EVENT_TOUCHED, target.get());
    EXPECT_TRUE(DamageSent().empty());
}

// ---- usepowers and blademove ------------------------------------------------------

TEST_F(QxAITest, PowersAreChosenByBandAndChanceThenWaitTheirPause)
{
    struct Case {
        float distance;
        float r;
        int power;
        uint32_t next;
    };
    // Bands 0..1, 1..3, 2..5; chances 0.5, 0.8, 1; pauses 100, 200, 300.
    const Case cases[] = {
        {0.5f, 0.2f, 1, 10100}, {0.5f, 0.6f, 0, 11000}, {1.0f, 0.6f, 2, 10200},
        {2.5f, 0.9f, 3, 10300}, {6.0f, 0.0f, 0, 11000},
    };
    for (const Case& c : cases) {
        SetUp();
        // The table shows bands tried in order, the first whose band holds and whose draw beats
        // its chance winning. At 1.0, a draw of 0.6 fails the first band's 0.5 and passes the
        // second's 0.8. Only whether a power was sent and the next time are checked.
        Args({1000, 0, 1, 1, 3, 2, 5, 0.5f, 0.8f, 1.0f, 100, 200, 300});
        actor.targetDist = c.distance;
        gRandScript = {Draw(c.r)};
        qxAI_ForcePowers(&actor, &inst, &state, 0, 0);
        if (c.power) {
            ASSERT_EQ(gSent.size(), 1u) << c.distance << " " << c.r;
            EXPECT_EQ(gSent[0].message, DREVCOG_MSG_USER0);
            EXPECT_EQ(gSent[0].thing, self.get());
            // The 7 is the target's number set in SetUp.
            EXPECT_FLOAT_EQ(gSent[0].param0, 7.0f);
        } else {
            EXPECT_TRUE(gSent.empty()) << c.distance << " " << c.r;
        }
        EXPECT_EQ(state.nextUpdate, c.next);
    }
}

TEST_F(QxAITest, PowersNeedAVisibleTargetAndBladeMoveDoesNothing)
{
    // Every band and chance would pass here, so only the hidden sight stops the power, and the
    // actor waits the 1000 interval.
    Args({1000, 0, 9, 0, 9, 0, 9, 1, 1, 1, 100, 100, 100});
    actor.targetSight = DREVAI_SIGHT_HIDDEN;
    qxAI_ForcePowers(&actor, &inst, &state, 0, 0);
    EXPECT_TRUE(gSent.empty());
    EXPECT_EQ(state.nextUpdate, 11000u);
    EXPECT_EQ(qxAI_BladeMove(&actor, &inst, &state, 0, 0), 0);
}

} // namespace


namespace {

struct QxAIRegistryTest : EngineFixture {};

// Startup adds exactly four instincts after the engine's own. Each one needs the has-target mode,
// none excludes a mode, and only specialattack asks for touch events.
TEST_F(QxAIRegistryTest, TheFourInstinctsFollowTheEnginesInOrder)
{
    const int engine = drevAI_NumInstincts();
    ASSERT_EQ(engine, DREVAIINSTINCT_NUM_ENGINE);
    qxAI_Startup();
    ASSERT_EQ(drevAI_NumInstincts(), engine + 4);
    struct Expected {
        const char* name;
        drevAIInstinctFn handler;
        uint32_t eventMask;
    };
    const Expected order[] = {{"bladefighting", qxAI_BladeFighting, 0},
                              {"usepowers", qxAI_ForcePowers, 0},
                              {"blademove", qxAI_BladeMove, 0},
                              {"specialattack", qxAI_SpecialAttack, DREVAI_EVENT_TOUCHED}};
    const drevAIInstinctRec* first = drevAI_FindInstinct("bladefighting");
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 4; i++) {
        const drevAIInstinctRec* rec = drevAI_FindInstinct(order[i].name);
        // Comparing with first + i asserts that the four records sit next to each other in
        // registration order.
        ASSERT_EQ(rec, first + i) << order[i].name;
        EXPECT_EQ(rec->handler, order[i].handler);
        EXPECT_EQ(rec->modeMask, (uint32_t)DREVAI_MODE_HAS_TARGET);
        EXPECT_EQ(rec->excludedModeMask, 0u);
        EXPECT_EQ(rec->eventMask, order[i].eventMask);
    }
}

} // namespace
