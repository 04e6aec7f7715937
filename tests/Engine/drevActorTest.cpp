// Actors: damage scaling, the death split by the blow, drowning over time,
// the dying and corpse timings, deflection of weapons and the head joints.
#include "Ai/drevAI.h"
#include "Ai/drevAIClass.h"
#include "Cog/drevCog.h"
#include "Engine/drevActor.h"
#include "Engine/drevCollide.h"
#include "Engine/drevItem.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevSound.h"
#include "Gameplay/drevPlayer.h"
#include "Net/drevMulti.h"
#include "Engine/drevSoundClass.h"
#include "Engine/drevSoundMixer.h"
#include "Platform/platRandom.h"
#include "Render/rendModel.h"
#include "World/drevSector.h"
#include "World/thingTestUtil.h"

#include <map>

namespace {

// Submodes that the playMode spy receives, in call order. They live at namespace scope because the
// spies are captureless lambdas, turned into plain function pointers by the unary +, and cannot
// capture fixture members. SetUp clears them for each test.
inline std::vector<int> gSubmodes;
// Pairs of (message, source) from the sendToThing spy. The receiving thing is not kept, so checks
// here can tell messages apart only by number and source.
inline std::vector<std::pair<int, drevThingRec*>> gMessages;

struct ActorTest : ThingFixture {
    // The sound class given to every actor built by Actor(). Playing(thing) lists the sound modes
    // the mixer is playing for that thing, and the hurt and death expectations read it.
    ThingSoundModes modes;
    // A sector that SetUp marks DREVSECTOR_UNDERWATER. The drowning test moves an actor between it
    // and the zeroed dry sector just by assigning thing->sector.
    drevSectorRec water{};
    drevSectorRec dry{};
    void SetUp() override
    {
        ThingFixture::SetUp();
        MakeSlots(16);
        modes.Open();
        // The sound checks below read what the mixer plays, so the test stops here if opening the
        // sound modes did not leave the mixer open.
        ASSERT_EQ(drevSoundMixer_bOpen, 1);
        water.flags = DREVSECTOR_UNDERWATER;
        gSubmodes.clear();
        gMessages.clear();
        // The spy returns 2 as the track the animation plays on. TheBlowDecidesTheDeath expects
        // exactly that value in puppetState->deathTrack.
        Spy(&drevPuppet_calls.playMode, +[](drevThingRec*, int submode, void*) {
            gSubmodes.push_back(submode);
            return 2; // the track the animation plays on
        });
        Spy(&drevCog_calls.sendToThing, +[](drevThingRec*, drevThingRec* source, int message) {
            gMessages.push_back({message, source});
        });
    }
    void TearDown() override
    {
        modes.Close();
        ThingFixture::TearDown();
    }
    // Builds an actor with health and maxHealth both set to the given value and its sounds routed
    // to modes. The move type defaults to none; DyingBodiesAndCorpses passes physics to test
    // buoyancy.
    drevThingRec* Actor(float health, int moveType = DREVTHING_MOVE_NONE)
    {
        drevThingRec* t = Create(Template(DREVTHING_ACTOR, moveType));
        t->actor.health = t->actor.maxHealth = health;
        t->soundClass = &modes.soundClass;
        return t;
    }
};

// ---- Damage ---------------------------------------------------------------------------

TEST_F(ActorTest, DamageScaling)
{
    // These pointers are only identities. The getAlignment spy compares them and never reads
    // through them.
    static drevAIClassRec* friendClass = (drevAIClassRec*)0x10;
    static drevAIClassRec* enemyClass = (drevAIClassRec*)0x20;
    // Alignment is -1 for enemyClass and 1 for anything else. In the cases this scales a 10 point
    // hit to 1.0 from a friend and 5.0 from an enemy.
    Spy(&drevAIClass_calls.getAlignment, +[](const drevAIClassRec* c) { return c == enemyClass ? -1.0f : 1.0f; });
    static int aiEvents;
    aiEvents = 0;
    // Counts only sendEvent calls whose event value is 1. The counter is static so the captureless
    // spy can reach it, and it is reset before each run.
    Spy(&drevAI_calls.sendEvent, +[](drevAIActor*, uint32_t events, void*) { aiEvents += events == 1; });
    // Marks a thing as AI controlled. The thing's own address serves as its aiActor handle, since
    // the spies never look inside it.
    auto ai = [&](drevThingRec* t, drevAIClassRec* c) {
        t->controlType = DREVTHING_CONTROL_AI;
        t->aiActor = (drevAIActor*)t;
        t->aiClass = c;
        return t;
    };
    drevThingRec* target = ai(Actor(1000.0f), friendClass);
    drevThingRec* friendly = ai(Actor(100.0f), friendClass);
    drevThingRec* enemy = ai(Actor(100.0f), enemyClass);
    drevThingRec* unscaled = ai(Actor(100.0f), friendClass);
    // The flag sits on the source, not the target. Its impact case takes the full 10 even though
    // its class is friendly.
    unscaled->actor.typeFlags = DREVACTOR_UNSCALED_DAMAGE;
    drevThingRec* shot = Create(Template(DREVTHING_WEAPON));
    // The creator and its matching serial make the enemy the shot's root. Fire from the shot is
    // therefore scaled like the enemy's own hit, to 5.0.
    shot->creator = enemy;
    shot->creatorSerial = enemy->serial;
    drevThingRec* item = Create(Template(DREVTHING_ITEM));
    struct Case {
        drevThingRec* source;
        uint32_t type;
        uint32_t targetFlags;
        float want;
    } cases[] = {
        {friendly, DREVDAMAGE_IMPACT, 0, 1.0f},
        {enemy, DREVDAMAGE_ENERGY, 0, 5.0f},
        {shot, DREVDAMAGE_FIRE, 0, 5.0f}, // the shot's root is the enemy
        {friendly, DREVDAMAGE_DROWNING, 0, 10.0f},
        {enemy, DREVDAMAGE_FALLING, 0, 10.0f},
        {unscaled, DREVDAMAGE_IMPACT, 0, 10.0f},
        {item, DREVDAMAGE_IMPACT, 0, 10.0f},
        {nullptr, DREVDAMAGE_IMPACT, 0, 10.0f},
        {enemy, DREVDAMAGE_IMPACT, DREVACTOR_HURT_BY_FALLS_ONLY, 0.0f},
        {enemy, DREVDAMAGE_FALLING, DREVACTOR_HURT_BY_FALLS_ONLY, 10.0f},
    };
    for (const Case& c : cases) {
        // Flags are set anew for every case, so only the last two cases see the falls-only flag.
        // Health 1000 outlasts all ten cases, which take 71 in total, so no death interferes.
        target->actor.typeFlags = c.targetFlags;
        float before = target->actor.health;
        // The returned amount must equal the drop in health, so the return value is the damage
        // actually applied.
        EXPECT_FLOAT_EQ(drevActor_Damage(target, c.source, 10.0f, c.type), c.want) << c.type;
        EXPECT_FLOAT_EQ(before - target->actor.health, c.want) << c.type;
    }
    // Ten cases, less the null source and the impact blocked by the falls-only flag, give eight.
    EXPECT_EQ(aiEvents, 8); // every hit with another thing as its source that got past the type rule
    // At health 0: the amount back and nothing else.
    drevSoundMixer_StopThingSounds(target, nullptr);
    target->actor.typeFlags = 0;
    target->actor.health = 0.0f;
    // Damage to an actor already at zero health returns the whole amount, leaves health at zero
    // and plays no sound.
    EXPECT_FLOAT_EQ(drevActor_Damage(target, enemy, 7.0f, DREVDAMAGE_IMPACT), 7.0f);
    EXPECT_FLOAT_EQ(target->actor.health, 0.0f);
    EXPECT_TRUE(modes.Playing(target).empty());
}

TEST_F(ActorTest, HurtSoundsBySeverityAndType)
{
    // Drowning, the only type with its own mode beyond the first five, maps to 61. Falling reuses
    // impact's mode 56.
    drevThingRec* a = Actor(100.0f);
    struct Case {
        float amount;
        uint32_t type;
        std::vector<int> want;
    } cases[] = {
        {2.0f, DREVDAMAGE_IMPACT, {}}, // below 3: no sound
        {10.0f, DREVDAMAGE_IMPACT, {56}},
        {10.0f, DREVDAMAGE_ENERGY, {57}},
        {10.0f, DREVDAMAGE_FIRE, {58}},
        {10.0f, DREVDAMAGE_MAGIC, {59}},
        {10.0f, DREVDAMAGE_SPECIAL, {60}},
        {10.0f, DREVDAMAGE_DROWNING, {61}},
        {10.0f, DREVDAMAGE_FALLING, {56}},
    };
    for (const Case& c : cases) {
        // Each case stops earlier sounds and restores full health, so Playing shows only this
        // case's sound and the actor never dies from the repeated hits.
        drevSoundMixer_StopThingSounds(a, nullptr);
        a->actor.health = 100.0f;
        drevActor_PlayHurtSound(a, c.amount, c.type);
        EXPECT_EQ(modes.Playing(a), c.want) << c.type;
    }
}

// ---- Death ---------------------------------------------------------------------------

TEST_F(ActorTest, TheBlowDecidesTheDeath)
{
    // The health left after the blow picks the death: 5-20 leaves -15, giving mode 64 and submode
    // 11; 5-10 leaves -5, giving mode 63 and submode 7. Falling 30 leaves -25 and also takes
    // submode 11, while drowning and being in water change only the mode.
    struct Case {
        float health, blow;
        uint32_t type;
        uint32_t flags;
        int wantMode, wantSubmode;
    } cases[] = {
        {5.0f, 20.0f, DREVDAMAGE_IMPACT, 0, 64, 11}, // -15: death2
        {5.0f, 10.0f, DREVDAMAGE_IMPACT, 0, 63, 7},  // -5: death1
        {5.0f, 10.0f, DREVDAMAGE_DROWNING, 0, 66, 7},
        {5.0f, 30.0f, DREVDAMAGE_FALLING, 0, 67, 11},
        {5.0f, 10.0f, DREVDAMAGE_IMPACT, DREVTHING_IN_WATER, 65, 7},
    };
    for (const Case& c : cases) {
        drevThingRec* a = Actor(c.health);
        a->flags |= c.flags;
        drevPuppet_New(a); // a puppet state of its own, so the death resets its tracks
        ASSERT_NE(a->puppetState, nullptr);
        gSubmodes.clear();
        // A blow larger than the remaining health is still returned in full, and health clamps at
        // zero rather than going negative.
        EXPECT_FLOAT_EQ(drevActor_Damage(a, nullptr, c.blow, c.type), c.blow);
        EXPECT_FLOAT_EQ(a->actor.health, 0.0f);
        EXPECT_EQ(modes.Playing(a), std::vector<int>{c.wantMode}) << c.blow;
        EXPECT_EQ(gSubmodes, std::vector<int>{c.wantSubmode}) << c.blow;
        EXPECT_EQ(a->puppetState->deathTrack, 2) << "remembered for the respawn to stop";
        EXPECT_EQ(a->lifetimeMs, DREVACTOR_DYING_MS);
        EXPECT_EQ(a->type, DREVTHING_ACTOR); // a corpse only when its lifetime runs out
        // Releases this actor's death sound before the next case creates another actor.
        drevSoundMixer_StopThingSounds(a, nullptr);
    }
}

TEST_F(ActorTest, SilentKillsScriptsAndExplodingBodies)
{
    drevThingRec* a = Actor(50.0f);
    a->actor.breathMs = 5000;
    drevPuppet_New(a); // a puppet state of its own, so the death resets its tracks
    ASSERT_NE(a->puppetState, nullptr);
    // A silent kill plays no sound and no animation and resets the breath timer to zero, but still
    // starts the dying lifetime.
    drevActor_Kill(a, nullptr, DREVDAMAGE_SILENT);
    EXPECT_TRUE(modes.Playing(a).empty());
    EXPECT_TRUE(gSubmodes.empty());
    EXPECT_EQ(a->actor.breathMs, 0u);
    EXPECT_EQ(a->lifetimeMs, DREVACTOR_DYING_MS);

    // Scripts hear it first; when they remove the thing nothing more happens.
    drevThingRec* b = Actor(50.0f);
    b->flags |= DREVTHING_HAS_SCRIPTS;
    // This spy replaces the recording one and marks the receiver removed, as a script's removal
    // would. It records the message with a null source.
    Spy(&drevCog_calls.sendToThing, +[](drevThingRec* t, drevThingRec*, int message) {
        gMessages.push_back({message, nullptr});
        t->flags |= DREVTHING_REMOVED; // as a script's removal marks it
    });
    drevActor_Kill(b, a, DREVDAMAGE_IMPACT);
    // Only message 12 is sent. Once the scripts have removed the body, Kill plays no death sound.
    EXPECT_EQ(gMessages.size(), 1u);
    EXPECT_EQ(gMessages[0].first, 12);
    EXPECT_TRUE(modes.Playing(b).empty());

    // Type flag 0x20: replaced by the explode template.
    drevThingRec* boom = Template(DREVTHING_EXPLOSION);
    drevThingRec* c = Actor(50.0f);
    c->actor.typeFlags = DREVACTOR_EXPLODES;
    c->actor.explode = boom;
    c->position = {1.0f, 2.0f, 3.0f};
    // The free count is taken just before the kill. The explosion spawned from the explode
    // template takes exactly one slot, while c itself is only marked removed.
    int before = drevThing_NumFree();
    drevActor_Kill(c, nullptr, DREVDAMAGE_IMPACT);
    EXPECT_NE(c->flags & DREVTHING_REMOVED, 0u);
    EXPECT_EQ(drevThing_NumFree(), before - 1);
    // Killed twice: the second is ignored once it is dead.
    c->flags |= DREVTHING_DEAD;
    gSubmodes.clear();
    drevActor_Kill(c, nullptr, DREVDAMAGE_IMPACT);
    EXPECT_TRUE(gSubmodes.empty());
}

TEST_F(ActorTest, ScriptsHearTheDeathAndWhatHangsOnTheBodyToo)
{
    // Records each extended message with its first parameter. It is static so the captureless spy
    // can append to it.
    static std::vector<std::pair<int, float>> exMessages;
    exMessages.clear();
    Spy(&drevCog_calls.sendToThingEx, +[](drevThingRec*, drevThingRec*, int message, float p0, float, float, float) {
        exMessages.push_back({message, p0});
        return 0.0f;
    });
    drevThingRec* killer = Actor(50.0f);
    drevThingRec* a = Actor(5.0f);
    drevThingRec* rider = Actor(5.0f);
    a->flags |= DREVTHING_HAS_SCRIPTS;
    // With a child attached, the death also sends message 43 through sendToThingEx, carrying the
    // dead actor's index as its first parameter. firstChild is cleared afterwards so later kills
    // do not see the rider.
    a->firstChild = rider;
    drevActor_Damage(a, nullptr, 10.0f, DREVDAMAGE_IMPACT);
    a->firstChild = nullptr;
    EXPECT_EQ(gMessages, (std::vector<std::pair<int, drevThingRec*>>{{12, nullptr}}));
    EXPECT_EQ(exMessages, (std::vector<std::pair<int, float>>{{43, (float)a->index}}));
    // Without listening scripts neither is sent.
    gMessages.clear();
    exMessages.clear();
    // The source has scripts but the victim, killer, has neither the scripts flag nor children, so
    // no message is sent.
    drevActor_Kill(killer, a, DREVDAMAGE_IMPACT);
    EXPECT_TRUE(gMessages.empty());
    EXPECT_TRUE(exMessages.empty());
}

TEST_F(ActorTest, TeamMatesSpareEachOtherWhenTheSessionSaysSo)
{
    static int sameTeam;
    Spy(&drevPlayer_calls.sameTeam, +[](const drevThingRec*, const drevThingRec*) { return sameTeam; });
    drevThingRec* a = Create(Template(DREVTHING_PLAYER));
    drevThingRec* b = Create(Template(DREVTHING_PLAYER));
    a->actor.health = b->actor.health = 100.0f;
    // Damage drops to zero only when all three hold: a multiplayer session, mode flag 0x2 and the
    // sameTeam call saying yes. Removing any one of them lets the full 10 through.
    struct {
        uint32_t session, modeFlags;
        int same;
        float want;
    } cases[] = {
        {DREVGAME_MULTIPLAYER, 0x2, 1, 0.0f},
        {DREVGAME_MULTIPLAYER, 0x2, 0, 10.0f},
        {DREVGAME_MULTIPLAYER, 0x0, 1, 10.0f},
        {0, 0x2, 1, 10.0f},
    };
    for (const auto& c : cases) {
        drevGameState[DREVGAME_SESSION] = c.session;
        drevMulti_modeFlags = c.modeFlags;
        sameTeam = c.same;
        EXPECT_FLOAT_EQ(drevActor_Damage(a, b, 10.0f, DREVDAMAGE_IMPACT), c.want) << c.session << c.modeFlags << c.same;
    }
    // The session and mode flags are globals, so they are put back to zero for the tests that
    // follow.
    drevGameState[DREVGAME_SESSION] = 0;
    drevMulti_modeFlags = 0;
}

TEST_F(ActorTest, DyingBodiesAndCorpses)
{
    // A physics body sinks, or floats with type flag 0x40; flag 0x2000 makes a corpse at once.
    drevThingRec* sinker = Actor(10.0f, DREVTHING_MOVE_PHYSICS);
    // Killing a sinking body sets buoyancy to 0.01 and clears only the 0x10000 bit, so the other
    // bit, 0x80, stays.
    sinker->physics.physflags = 0x10000 | 0x80;
    drevActor_Kill(sinker, nullptr, DREVDAMAGE_IMPACT);
    EXPECT_FLOAT_EQ(sinker->physics.buoyancy, 0.01f);
    EXPECT_EQ(sinker->physics.physflags, 0x80u); // no longer crouched
    drevThingRec* floater = Actor(10.0f, DREVTHING_MOVE_PHYSICS);
    floater->actor.typeFlags = DREVACTOR_NO_DROWNING;
    // The previous physics flags are not kept: the corpse ends with exactly 0x1|0x10|0x40,
    // buoyancy 0.3 and the corpse lifetime.
    floater->physics.physflags = 0x2000 | 0x100 | 0x800;
    drevActor_Kill(floater, nullptr, DREVDAMAGE_IMPACT);
    EXPECT_FLOAT_EQ(floater->physics.buoyancy, 0.3f);
    EXPECT_EQ(floater->type, DREVTHING_CORPSE);
    EXPECT_EQ(floater->physics.physflags, 0x1u | 0x10 | 0x40);
    EXPECT_EQ(floater->lifetimeMs, DREVACTOR_CORPSE_MS);
    EXPECT_NE(floater->flags & DREVTHING_DEAD, 0u);

    // A corpse seen in the last tick lingers 3 s; one out of sight goes.
    drevMain_frameCount = 100;
    floater->lastDrawnFrame = 99;
    drevActor_CorpseExpire(floater);
    EXPECT_EQ(floater->lifetimeMs, DREVACTOR_LINGER_MS);
    EXPECT_EQ(floater->flags & DREVTHING_REMOVED, 0u);
    floater->lastDrawnFrame = 98;
    drevActor_CorpseExpire(floater);
    EXPECT_NE(floater->flags & DREVTHING_REMOVED, 0u);
    drevMain_frameCount = 0;
}

TEST_F(ActorTest, DrowningTimeline)
{
    drevThingRec* a = Actor(1000.0f);
    a->sector = &water;
    std::vector<int> hurtAt;
    // This is 250 ticks of 100 ms. Damage starts once breath passes 20000 ms, at 20100 ms, and
    // repeats every 2000 ms at 10 points a time.
    for (int ms = 100; ms <= 25000; ms += 100) {
        float before = a->actor.health;
        drevActor_TickDrowning(a, 100);
        if (a->actor.health < before) {
            hurtAt.push_back(ms);
            EXPECT_FLOAT_EQ(before - a->actor.health, 10.0f);
        }
    }
    EXPECT_EQ(hurtAt, (std::vector<int>{20100, 22100, 24100}));
    drevSoundMixer_StopThingSounds(a, nullptr);
    // Surfacing after that: a gasp; after a shorter dive, a breath; the timer starts again.
    a->sector = &dry;
    // After 25 s under water, surfacing plays mode 70 and resets breath to zero.
    drevActor_TickDrowning(a, 100);
    EXPECT_EQ(modes.Playing(a), std::vector<int>{70});
    EXPECT_EQ(a->actor.breathMs, 0u);
    drevSoundMixer_StopThingSounds(a, nullptr);
    a->sector = &water;
    // A single 12000 ms tick under water is a shorter dive, so surfacing afterwards plays mode 69
    // instead of 70.
    drevActor_TickDrowning(a, 12000);
    a->sector = &dry;
    drevActor_TickDrowning(a, 100);
    EXPECT_EQ(modes.Playing(a), std::vector<int>{69});
    // Things that do not drown, and things floating at the surface, keep no breath timer.
    a->actor.typeFlags = DREVACTOR_NO_DROWNING;
    a->sector = &water;
    // Even 30 s under water in one tick leaves the breath timer at zero for an actor with the
    // no-drowning flag.
    drevActor_TickDrowning(a, 30000);
    EXPECT_EQ(a->actor.breathMs, 0u);
}

TEST_F(ActorTest, DifficultyScalesHealth)
{
    // Difficulties 0, 1 and 2 scale health by 0.8, 1 and 1.2. Each value is checked on a new 100
    // health actor, on both health and maxHealth.
    const float want[] = {80.0f, 100.0f, 120.0f};
    for (int d = 0; d < 3; d++) {
        drevGameState[DREVGAME_DIFFICULTY] = (uint32_t)d;
        drevThingRec* a = Actor(100.0f);
        drevActor_ScaleHealthForDifficulty(a);
        EXPECT_FLOAT_EQ(a->actor.health, want[d]);
        EXPECT_FLOAT_EQ(a->actor.maxHealth, want[d]);
    }
}

// ---- Deflection --------------------------------------------------------------------

TEST_F(ActorTest, DeflectionNeedsChanceConeAndConsent)
{
    static float consent;
    Spy(&drevCog_calls.sendToThingEx, +[](drevThingRec*, drevThingRec*, int message, float, float, float, float) {
        // The consent value answers only message 41. Returning DREVCOG_NO_ANSWER counts as a
        // refusal, just like 0.
        return message == 41 ? consent : 0.0f;
    });
    drevThingRec* actor = Actor(100.0f);
    actor->actor.deflectChance = 1.0f;
    actor->actor.deflectCone = 0.5f;
    drevThingRec* weapon = Create(Template(DREVTHING_WEAPON, DREVTHING_MOVE_PHYSICS));
    drevCollideHit hit{};
    struct Case {
        rendVector3 at;
        float chance, consent;
        int want;
    } cases[] = {
        {{0.0f, 1.0f, 0.0f}, 1.0f, 1.0f, 1},  // in front, consent
        {{0.0f, 1.0f, 0.0f}, 1.0f, 0.0f, 0},  // the script refuses
        {{0.0f, 1.0f, 0.0f}, 1.0f, DREVCOG_NO_ANSWER, 0}, // no script answers
        {{0.0f, -1.0f, 0.0f}, 1.0f, 1.0f, 0}, // behind
        {{1.0f, 0.2f, 0.0f}, 1.0f, 1.0f, 0},  // outside the cone
        {{0.0f, 1.0f, 0.0f}, -1.0f, 1.0f, 0}, // never by chance
    };
    for (const Case& c : cases) {
        weapon->position = c.at;
        // Velocity and creator are reset every case, because a deflection reverses the velocity
        // and hands the weapon to the actor.
        weapon->physics.vel = {0.0f, -2.0f, 0.0f};
        weapon->creator = nullptr;
        actor->actor.deflectChance = c.chance;
        consent = c.consent;
        gMessages.clear();
        EXPECT_EQ(drevActor_Deflect(weapon, actor, &hit), c.want) << c.at.x << " " << c.at.y;
        if (c.want) {
            // A deflection mirrors the y velocity from -2 to 2 and turns the weapon to look along
            // +y. The actor becomes its creator and receives message 5 with the weapon as source.
            EXPECT_FLOAT_EQ(weapon->physics.vel.y, 2.0f);
            EXPECT_FLOAT_EQ(weapon->orient.look.y, 1.0f);
            EXPECT_FLOAT_EQ(weapon->orient.right.x, 1.0f);
            EXPECT_EQ(weapon->creator, actor);
            EXPECT_EQ(gMessages, (std::vector<std::pair<int, drevThingRec*>>{{5, weapon}}));
            EXPECT_EQ(gSubmodes.back(), 30); // from straight ahead, not from above
        } else {
            EXPECT_EQ(weapon->creator, nullptr);
        }
    }
}

TEST_F(ActorTest, CollisionStartUpRegistersTheActorAndItemHandlers)
{
    // Each type pair finds the same handler in either order, and the reversed order is marked with
    // bReversed 1.
    struct {
        int a, b;
        drevCollideThingFn want;
        int bReversed;
    } cases[] = {
        {DREVTHING_ACTOR, DREVTHING_ACTOR, drevActor_CollideThing, 0},
        {DREVTHING_ACTOR, DREVTHING_PLAYER, drevActor_CollideThing, 0},
        {DREVTHING_PLAYER, DREVTHING_ACTOR, drevActor_CollideThing, 1},
        {DREVTHING_COG, DREVTHING_ACTOR, drevActor_CollideThing, 1},
        {DREVTHING_ITEM, DREVTHING_PLAYER, drevItem_Touched, 0},
        {DREVTHING_PLAYER, DREVTHING_ITEM, drevItem_Touched, 1},
    };
    for (const auto& c : cases) {
        const drevCollideHandler* h = drevCollide_GetHandler(c.a, c.b);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->handler, c.want) << c.a << " " << c.b;
        EXPECT_EQ(h->bReversed, c.bReversed) << c.a << " " << c.b;
    }
}

TEST_F(ActorTest, HeadPitchSpreadsOverTheNeck)
{
    static rendModel model{};
    model.numNodes = 9;
    static rendVector3 nodeAngles[9];
    // Joint 6 maps to node 42, beyond the model's nine nodes. Every other joint maps to the node
    // of the same number.
    Spy(&drevPuppet_calls.getJointNode, +[](const drevThingRec*, int joint) { return joint == 6 ? 42 : joint; });
    drevThingRec* a = Actor(10.0f);
    drevPuppet_New(a); // a puppet state of its own, so the death resets its tracks
    ASSERT_NE(a->puppetState, nullptr);
    a->renderObj.type = RENDTHING_MODEL;
    a->renderObj.model = &model;
    a->renderObj.aNodeExtraAngles = nodeAngles;
    a->actor.typeFlags = DREVACTOR_HEAD_SET;
    rendVector3 angles = {20.0f, 30.0f, 0.0f};
    // A pitch of 20 is split over the neck, giving 10 on nodes 1 and 2 and 6 on node 5. The
    // HEAD_SET flag is cleared.
    drevActor_SetHeadPitch(a, &angles);
    EXPECT_EQ(a->actor.typeFlags, 0u);
    EXPECT_FLOAT_EQ(nodeAngles[1].x, 10.0f);
    EXPECT_FLOAT_EQ(nodeAngles[2].x, 10.0f);
    EXPECT_FLOAT_EQ(nodeAngles[5].x, 6.0f);
    EXPECT_FLOAT_EQ(nodeAngles[3].x, 0.0f); // joint 6 names no node of the model
    // Updating the head joints then puts the full pitch, 20, on node 7's x and the yaw, 30, on
    // node 8's y.
    drevActor_UpdateHeadJoints(a);
    EXPECT_FLOAT_EQ(nodeAngles[7].x, 20.0f);
    EXPECT_FLOAT_EQ(nodeAngles[8].y, 30.0f);
    a->renderObj = rendThing{}; // the node angles are the test's own
}

} // namespace
