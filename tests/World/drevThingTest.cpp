// The thing pool, creation, damage, the per-thing tick and the change queue.
#include "Ai/drevAI.h"
#include "Cog/drevCog.h"
#include "Engine/drevActor.h"
#include "Engine/drevCollide.h"
#include "Engine/drevItem.h"
#include "Engine/drevParticle.h"
#include "Engine/drevPathMove.h"
#include "Engine/drevPhysics.h"
#include "Engine/drevPuppet.h"
#include "Gameplay/drevPlayer.h"
#include "Gameplay/drevWeapon.h"
#include "Net/drevMulti.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetThing.h"
#include "Render/rendModel.h"
#include "World/drevScriptMsg.h"
#include "World/drevSector.h"
#include "thingTestUtil.h"

namespace {

using PoolTest = ThingFixture;

TEST_F(PoolTest, LowestIndexFirstAndTheHighestFollowsRemovals)
{
    // Eight free slots; lastThing is −1 while none is used.
    MakeSlots(8);
    EXPECT_EQ(drevThing_NumFree(), 8);
    EXPECT_EQ(world->lastThing, -1);
    drevThingRec* cog = Template(DREVTHING_COG);
    // Slots are taken from index 0 upwards; each new thing has archLightIndex −1 and points back
    // at its template.
    std::vector<drevThingRec*> made = CreateMany(cog, 4);
    for (int i = 0; i < 4; i++) {
        ASSERT_NE(made[i], nullptr);
        EXPECT_EQ(made[i]->index, i);
        EXPECT_EQ(made[i]->archLightIndex, -1);
        EXPECT_EQ(made[i]->templateThing, cog);
    }
    EXPECT_EQ(world->lastThing, 3);
    // Removing the highest lowers it past the free slots below.
    drevThing_Remove(made[2]);
    // Slot 3 is still in use, so the highest index stays 3.
    EXPECT_EQ(world->lastThing, 3);
    drevThing_Remove(made[3]);
    // Freeing slot 3 moves lastThing down past the free slot 2 to slot 1.
    EXPECT_EQ(world->lastThing, 1);
    // A freed slot gets type FREE, serial 0 and a netId of all ones.
    EXPECT_EQ(made[3]->type, DREVTHING_FREE);
    EXPECT_EQ(made[3]->serial, 0u);
    EXPECT_EQ(made[3]->netId, 0xFFFFFFFFu);
    // The last index freed is the next taken.
    EXPECT_EQ(Create(cog)->index, 3);
    EXPECT_EQ(world->lastThing, 3);
    // The free list rebuilt from the slots gives the lowest again.
    drevThing_RebuildFreeList();
    // Slots 0, 1 and 3 are used, so 8 − 3 = 5 are free, and the rebuilt list starts at the lowest,
    // 2.
    EXPECT_EQ(drevThing_NumFree(), 5);
    EXPECT_EQ(Create(cog)->index, 2);
}

TEST_F(PoolTest, SerialsAndSequenceNumbersSkipZero)
{
    MakeSlots(4);
    drevThingRec* cog = Template(DREVTHING_COG);
    // Both counters start at their maximum to show the wrap past zero.
    drevThing_serialCounter = 0xFFFFFFFFu;
    drevThing_sequence = 0xFFFF;
    // The netId's upper half is the local player number plus one: 2 + 1 = 3.
    drevPlayer_localNum = 2;
    drevThingRec* a = Create(cog);
    drevThingRec* b = Create(cog);
    drevPlayer_localNum = 0;
    EXPECT_EQ(a->serial, 0xFFFFFFFFu);
    // After 0xFFFFFFFF the serial wraps to 1, not 0.
    EXPECT_EQ(b->serial, 1u);
    EXPECT_EQ(a->netId, (3u << 16) | 0xFFFFu);
    // The sequence likewise goes from 0xFFFF to 1.
    EXPECT_EQ(b->netId, (3u << 16) | 1u);
    EXPECT_EQ(drevThing_GetById(b->netId), b);
    EXPECT_EQ(drevThing_GetById(1), b); // a low id is an index first
    // No thing has this netId, so the lookup gives null.
    EXPECT_EQ(drevThing_GetById(0x30002), nullptr);
}

TEST_F(PoolTest, CollectionWhenFull)
{
    // Twenty slots, all used, so the next creation has to collect removed things.
    MakeSlots(20);
    drevThingRec* cog = Template(DREVTHING_COG);
    std::vector<drevThingRec*> made = CreateMany(cog, 20);
    ASSERT_EQ(drevThing_NumFree(), 0);
    // Removed beyond the first twelve slots: not collected.
    made[15]->flags |= DREVTHING_REMOVED;
    // Slot 15 lies past the first twelve, so no collection is done and the creation fails.
    EXPECT_EQ(Create(cog), nullptr);
    EXPECT_NE(made[15]->type, DREVTHING_FREE);
    // Debris, explosions and particle clouds never trigger the collection.
    made[5]->flags |= DREVTHING_REMOVED;
    for (int type : {DREVTHING_DEBRIS, DREVTHING_EXPLOSION, DREVTHING_PARTICLE})
        EXPECT_EQ(drevThing_AllocIndex(type), nullptr) << type;
    EXPECT_NE(made[5]->type, DREVTHING_FREE);
    // Another type collects it; short-lived debris goes as well.
    made[7]->type = DREVTHING_DEBRIS;
    made[7]->lifetimeMs = 100;
    made[8]->type = DREVTHING_DEBRIS; // no lifetime: stays
    // Slots 5 and 7 are both freed and one is taken, leaving one free; slot 8, debris with no
    // lifetime, is kept.
    drevThingRec* fresh = Create(cog);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->index == 5 || fresh->index == 7);
    EXPECT_EQ(drevThing_NumFree(), 1);
    EXPECT_EQ(made[8]->type, DREVTHING_DEBRIS);
}

TEST_F(PoolTest, CollectionOfASmallWorldStaysInItsArray)
{
    // Eight slots, all taken and all removable: the collection looks at
    // those eight only (the array has no twelve).
    MakeSlots(8);
    drevThingRec* cog = Template(DREVTHING_COG);
    for (int i = 0; i < 8; i++)
        Create(cog)->flags |= DREVTHING_REMOVED;
    // All eight are removed, so the collection frees every one and the new thing takes one of
    // them, leaving seven free.
    drevThingRec* fresh = Create(cog);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(drevThing_NumFree(), 7);
}

TEST_F(PoolTest, ValidityOfPointers)
{
    MakeSlots(3);
    drevThingRec* t = Create(Template(DREVTHING_COG));
    // Only a pointer to a used slot in the world's array is valid.
    EXPECT_TRUE(drevThing_IsValid(t));
    // A template lies outside the array.
    EXPECT_FALSE(drevThing_IsValid(Template(DREVTHING_COG)));
    // A pointer into the middle of a slot is not valid.
    EXPECT_FALSE(drevThing_IsValid((drevThingRec*)((char*)t + 4)));
    // Index 3 is one past the end of a three-slot array.
    EXPECT_FALSE(drevThing_IsValid(&world->aThings[3]));
    EXPECT_EQ(drevThing_GetByIndex(0), t);
    // Slot 1 is free, and index 3 is out of range: both give null.
    EXPECT_EQ(drevThing_GetByIndex(1), nullptr);
    EXPECT_EQ(drevThing_GetByIndex(3), nullptr);
}

// ---- Creation -------------------------------------------------------------------

TEST_F(PoolTest, CreateCopiesTheTemplateAndRunsItsSteps)
{
    MakeSlots(4);
    static drevCogRec classCog;
    drevThingRec* extra = Template(DREVTHING_GHOST);
    // A remote physics weapon that creates an extra ghost when it is made.
    drevThingRec* shot = Template(DREVTHING_WEAPON, DREVTHING_MOVE_PHYSICS);
    shot->physics.vel = rendVector3{0.0f, 2.0f, 0.0f}; // along its look axis
    shot->classCog = &classCog;
    shot->createThing = extra;
    shot->flags = DREVTHING_REMOTE;
    drevThingRec creator{};
    creator.type = DREVTHING_ACTOR;
    creator.serial = 77;
    // The spy names the class cog so the check can tell that the message went to it.
    Spy(&drevScriptMsg_calls.toThingScript, +[](drevCogRec* cog, drevThingRec* thing, int msg, int source) {
        ThingCall(std::string(cog == &classCog ? "class " : "? ") + std::to_string(msg) + " " +
                  std::to_string(thing->index) + " " + std::to_string(source));
    });
    drevSectorRec sector{};
    rendMatrix34 turned;
    rendVector3 yaw90{0.0f, 90.0f, 0.0f};
    rendMatrix_BuildRotate(&turned, &yaw90);
    rendVector3 pos{1.0f, 2.0f, 3.0f};
    // Creation takes a position, an orientation, a sector and the creator.
    drevThingRec* t = drevThing_Create(shot, &pos, &turned, &sector, &creator);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->position.z, 3.0f);
    EXPECT_EQ(t->sector, &sector);
    EXPECT_EQ(t->creator, &creator);
    // The creator's serial is recorded along with the pointer.
    EXPECT_EQ(t->creatorSerial, 77u);
    // The velocity turned from the thing's frame into the world: look is -x.
    EXPECT_NEAR(t->physics.vel.x, -2.0f, 1e-5f);
    EXPECT_NEAR(t->physics.vel.y, 0.0f, 1e-5f);
    // The class cog gets message 15 once, for thing 0 with source 0.
    EXPECT_EQ(gThingCalls, std::vector<std::string>{"class 15 0 0"});
    // The extra thing, remote like its maker, in the same sector.
    drevThingRec* second = drevThing_GetByIndex(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->type, DREVTHING_GHOST);
    EXPECT_TRUE(second->flags & DREVTHING_REMOTE);
    // The extra thing was linked after the shot, so it heads the sector's list.
    EXPECT_EQ(sector.firstThing, second);
    EXPECT_EQ(second->nextInSector, t);
    EXPECT_EQ(drevThing_GetRootParent(second), &creator);
    creator.serial = 78; // the creator's slot was reused
    // Once the creator's serial no longer matches the recorded one, the root parent is the thing
    // itself.
    EXPECT_EQ(drevThing_GetRootParent(second), second);
}

TEST_F(PoolTest, CopiesOwnTheirPathFramesAndRenderData)
{
    MakeSlots(2);
    drevThingRec* door = Template(DREVTHING_COG, DREVTHING_MOVE_PATH);
    door->path.capacity = 2;
    door->path.numFrames = 1;
    // The template's frames come from the platform heap, and the test frees them at the end.
    door->path.aFrames = (drevPathFrame*)stdPlatform_pHS->alloc(2 * sizeof(drevPathFrame));
    door->path.aFrames[0] = drevPathFrame{{1, 2, 3}, {0, 0, 0}};
    drevThingRec* t = Create(door);
    ASSERT_NE(t, nullptr);
    // The copy gets its own frames array holding the same values.
    EXPECT_NE(t->path.aFrames, door->path.aFrames);
    EXPECT_EQ(t->path.aFrames[0].pos.y, 2.0f);
    // The copy's render object points at the copy, not at the template.
    EXPECT_EQ(t->renderObj.owner, t);
    drevThing_Remove(t);
    // Removing the copy leaves the template's frames untouched.
    EXPECT_EQ(door->path.aFrames[0].pos.z, 3.0f); // the template's own are intact
    stdPlatform_pHS->free(door->path.aFrames);
}

TEST_F(PoolTest, CreateAtAnotherThingByTheirInsertOffsets)
{
    MakeSlots(3);
    static drevSectorRec traced;
    // Every sector trace ends in traced, so the check can see that the new thing's sector comes
    // from the trace.
    Spy(&drevCollide_calls.traceSector,
        +[](drevSectorRec*, const rendVector3*, rendVector3*, float) { return &traced; });
    Spy(&drevPathMove_calls.copyFramesOffset,
        +[](drevThingRec* t, const drevThingRec* from, const rendVector3* offset) {
        char buf[64];
        snprintf(buf, sizeof buf, "frames %d from %d by %.1f %.1f", t->index, from->index, offset->x, offset->y);
        ThingCall(buf);
    });
    rendModel gun{}, shot{};
    gun.insertOffset = rendVector3{0.0f, 0.5f, 0.0f};
    shot.insertOffset = rendVector3{0.0f, 1.5f, 0.0f};
    drevThingRec* shooter = Template(DREVTHING_COG, DREVTHING_MOVE_PATH);
    shooter->renderObj.type = RENDTHING_MODEL;
    shooter->renderObj.model = &gun;
    // The shooter is a copy in slot 0; the thing created at it takes slot 1.
    drevThingRec* other = Create(shooter);
    rendVector3 yaw90{0.0f, 90.0f, 0.0f};
    rendMatrix_BuildRotate(&other->orient, &yaw90);
    other->position = rendVector3{1.0f, 1.0f, 1.0f};
    // With a path frame, the other thing's frames are copied to the new thing with the offset that
    // the spy logs.
    other->path.numFrames = 1;
    drevThingRec* shotTemplate = Template(DREVTHING_COG, DREVTHING_MOVE_PATH);
    shotTemplate->renderObj.type = RENDTHING_MODEL;
    shotTemplate->renderObj.model = &shot;
    // With insert offsets of 0.5 and 1.5, the new thing ends up one unit from the other and takes
    // its orientation.
    drevThingRec* t = drevThing_CreateAtThing(shotTemplate, other);
    ASSERT_NE(t, nullptr);
    // One unit along the other's look axis, which points down -x.
    EXPECT_NEAR(t->position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(t->position.y, 1.0f, 1e-5f);
    EXPECT_EQ(t->sector, &traced);
    EXPECT_NEAR(t->orient.look.x, -1.0f, 1e-5f);
    EXPECT_EQ(gThingCalls, std::vector<std::string>{"frames 1 from 0 by -1.0 0.0"});
    other->path.numFrames = 0;
    drevThing_Remove(t);
}

TEST_F(PoolTest, SetModelOnlyWhenItChanges)
{
    MakeSlots(1);
    rendModel a{}, b{};
    drevThingRec* tmpl = Template(DREVTHING_COG);
    tmpl->renderObj.type = RENDTHING_MODEL;
    tmpl->renderObj.model = &a;
    drevThingRec* t = Create(tmpl);
    // Setting the same model returns 0 and leaves the changed flag clear.
    EXPECT_EQ(drevThing_SetModel(t, &a), 0);
    EXPECT_EQ(t->bRenderChanged, 0);
    // A different model returns 1, is stored and sets the changed flag.
    EXPECT_EQ(drevThing_SetModel(t, &b), 1);
    EXPECT_EQ(t->renderObj.model, &b);
    EXPECT_EQ(t->bRenderChanged, 1);
    EXPECT_EQ(t->renderObj.owner, t);
}

// ---- Damage ------------------------------------------------------------------

TEST_F(PoolTest, DamageByStateScriptsAndType)
{
    MakeSlots(4);
    static float answer;
    // The script spy logs the message and the amount it was asked about, then answers with the
    // case's value.
    Spy(&drevScriptMsg_calls.askThing, +[](drevThingRec*, drevThingRec*, int msg, float amount, float, float, float) {
        ThingCall("damaged " + std::to_string(msg) + " " + std::to_string((int)amount));
        return answer;
    });
    Spy(&drevWeapon_calls.damaged, +[](drevThingRec*, drevThingRec*, float) { ThingCall("weapon"); });
    // An actor hurt only by falls takes nothing of these hits, so the whole amount comes back.
    drevThingRec* actor = Create(Template(DREVTHING_ACTOR));
    // With this flag the actor's health is not lowered by these hits.
    actor->actor.typeFlags = DREVACTOR_HURT_BY_FALLS_ONLY;
    actor->actor.health = 100.0f;
    drevThingRec* weapon = Create(Template(DREVTHING_WEAPON));
    drevThingRec* item = Create(Template(DREVTHING_ITEM));
    struct Case {
        drevThingRec* thing;
        uint32_t flags;
        float amount;
        float answer;
        float want;
        std::vector<std::string> calls;
    } cases[] = {
        {item, 0, 0.0f, 0, 0.0f, {}},
        {item, 0, -5.0f, 0, 0.0f, {}},
        {item, 0, 10.0f, 0, 10.0f, {}},
        {actor, 0, 8.0f, 0, 8.0f, {}},
        {weapon, 0, 3.0f, 0, 3.0f, {"weapon"}},
        {item, DREVTHING_DEAD, 10.0f, 0, 0.0f, {}},
        {item, DREVTHING_DISABLED, 10.0f, 0, 0.0f, {}},
        {item, DREVTHING_REMOVED, 10.0f, 0, 0.0f, {}},
        // The scripts' answer replaces the amount; a non-positive one is returned as is.
        {actor, DREVTHING_HAS_SCRIPTS, 8.0f, 4.0f, 4.0f, {"damaged 10 8"}},
        {actor, DREVTHING_HAS_SCRIPTS, 8.0f, -2.0f, -2.0f, {"damaged 10 8"}},
        {actor, DREVTHING_HAS_SCRIPTS, 8.0f, DREVCOG_NO_ANSWER, 8.0f, {"damaged 10 8"}},
        {actor, DREVTHING_HAS_SCRIPTS | DREVTHING_REMOTE, 8.0f, 4.0f, 8.0f, {}},
    };
    for (const Case& c : cases) {
        gThingCalls.clear();
        // Each case sets the flags from scratch, so no flags carry over from the case before.
        c.thing->flags = c.flags;
        answer = c.answer;
        EXPECT_FLOAT_EQ(drevThing_Damage(c.thing, nullptr, c.amount, 1), c.want) << c.thing->type << " " << c.flags;
        EXPECT_EQ(gThingCalls, c.calls);
    }
}

// Before the script system starts (or in a world run without it) the world's
// messages reach no one: a hit on a thing with scripts does its whole damage.
TEST_F(PoolTest, WithoutScriptsNothingAnswersAndTheDamageStands)
{
    MakeSlots(2);
    // The current call table is handed to Spy before it is cleared.
    Spy(&drevScriptMsg_calls, drevScriptMsg_calls);
    drevScriptMsg_SetCalls(nullptr);
    drevThingRec* actor = Create(Template(DREVTHING_ACTOR));
    actor->actor.typeFlags = DREVACTOR_HURT_BY_FALLS_ONLY;
    actor->actor.health = 100.0f;
    actor->flags |= DREVTHING_HAS_SCRIPTS | DREVTHING_PULSE | DREVTHING_TIMER;
    // With no message calls nothing answers, so the whole 8 stands.
    EXPECT_FLOAT_EQ(drevThing_Damage(actor, nullptr, 8.0f, 1), 8.0f);
    // A tick on a thing with scripts, pulse and timer flags runs with no calls and leaves the
    // actor as it is.
    drevThing_Tick(0.02f, 20);
    EXPECT_EQ(actor->type, DREVTHING_ACTOR);
}

// ---- The tick ------------------------------------------------------------------

TEST_F(PoolTest, ADestroyedThingIsRemovedFirstInTheNextTick)
{
    MakeSlots(3);
    drevThingRec* cog = Template(DREVTHING_COG);
    drevThingRec* a = Create(cog);
    drevThingRec* b = Create(cog);
    // A hook word of 1 makes the hook run for both things.
    a->hookWord = b->hookWord = 1;
    a->flags |= DREVTHING_HAS_SCRIPTS | DREVTHING_PULSE;
    Spy(&drevScriptMsg_calls.toThing, +[](drevThingRec* t, drevThingRec*, int msg) {
        ThingCall("msg " + std::to_string(msg) + " to " + std::to_string(t->index));
    });
    // Its own pulse destroys it: it stays live for the rest of this tick.
    Spy(&drevScriptMsg_calls.thingPulseAndTimer, +[](drevThingRec* t) {
        ThingCall("pulse " + std::to_string(t->index));
        drevThing_Destroy(t);
    });
    drevThing_SetHook(+[](drevThingRec* t, float) { ThingCall("hook " + std::to_string(t->index)); });
    Spy(&drevPuppet_calls.tick, +[](drevThingRec* t, float) { ThingCall("puppet " + std::to_string(t->index)); });
    drevThing_Tick(0.02f, 20);
    // Per thing the order is pulse, then the message that its destruction sends, then the hook and
    // the puppet: a is destroyed but still fully ticked.
    EXPECT_EQ(gThingCalls, (std::vector<std::string>{"pulse 0", "msg 2 to 0", "hook 0", "puppet 0", "hook 1",
                                                     "puppet 1"}));
    EXPECT_EQ(a->type, DREVTHING_COG);
    gThingCalls.clear();
    drevThing_Tick(0.02f, 20);
    EXPECT_EQ(gThingCalls, (std::vector<std::string>{"hook 1", "puppet 1"}));
    // The next tick frees a before anything else, so only b's steps are logged.
    EXPECT_EQ(a->type, DREVTHING_FREE);
    // A destroyed highest slot lowers the highest at once.
    drevThing_Destroy(b);
    drevThing_Tick(0.02f, 20);
    // b held the highest slot; once it is freed no slot is used, so lastThing is −1.
    EXPECT_EQ(world->lastThing, -1);
}

TEST_F(PoolTest, LifetimeExpiresOnTheFramesMilliseconds)
{
    MakeSlots(8);
    Spy(&drevWeapon_calls.expire, +[](drevThingRec*) { ThingCall("weapon"); });
    Spy(&drevParticle_calls.expire, +[](drevThingRec*) { ThingCall("particle"); });
    struct Case {
        int type;
        const char* call;
    } cases[] = {
        {DREVTHING_WEAPON, "weapon"}, {DREVTHING_PARTICLE, "particle"}, {DREVTHING_PLAYER, nullptr},
        {DREVTHING_GHOST, nullptr},
    };
    for (const Case& c : cases) {
        gThingCalls.clear();
        drevThingRec* tmpl = Template(c.type);
        tmpl->lifetimeMs = 50;
        drevThingRec* t = Create(tmpl);
        ASSERT_NE(t, nullptr);
        // 50 − 30 = 20 ms are left, and nothing expires.
        drevThing_Tick(0.03f, 30);
        EXPECT_EQ(t->lifetimeMs, 20u);
        EXPECT_TRUE(gThingCalls.empty());
        // A weapon or particle calls its own expiry; a ghost is marked removed; a player does
        // neither.
        drevThing_Tick(0.02f, 20); // equal to what is left: expired
        std::vector<std::string> want;
        if (c.call)
            want.push_back(c.call);
        EXPECT_EQ(gThingCalls, want) << c.type;
        EXPECT_EQ((t->flags & DREVTHING_REMOVED) != 0, c.type == DREVTHING_GHOST) << c.type;
        // Expired every tick until something removes it.
        drevThing_Tick(0.02f, 20);
        if (c.call) {
            EXPECT_EQ(gThingCalls.size(), 2u) << c.type;
        }
        drevThing_Remove(t);
    }
}

// The ends of life of actors, items and corpses: a dying actor becomes a
// corpse, and an item that does not respawn and a corpse out of sight go.
TEST_F(PoolTest, ActorsItemsAndCorpsesAtTheEndOfTheirLifetime)
{
    MakeSlots(4);
    drevThingRec* tmpl = Template(DREVTHING_ACTOR);
    tmpl->lifetimeMs = 50;
    drevThingRec* actor = Create(tmpl);
    tmpl = Template(DREVTHING_ITEM);
    tmpl->lifetimeMs = 50;
    drevThingRec* item = Create(tmpl);
    drevThing_Tick(0.05f, 50);
    // The actor becomes a dead corpse with the corpse lifetime, and the item is marked removed.
    EXPECT_EQ(actor->type, DREVTHING_CORPSE);
    EXPECT_NE(actor->flags & DREVTHING_DEAD, 0u);
    EXPECT_EQ(actor->lifetimeMs, DREVACTOR_CORPSE_MS);
    EXPECT_NE(item->flags & DREVTHING_REMOVED, 0u);
    // A corpse last drawn at frame −5 has not been seen lately, so it goes when its 20 ms run out.
    actor->lastDrawnFrame = -5;
    actor->lifetimeMs = 20;
    drevThing_Tick(0.02f, 20);
    EXPECT_NE(actor->flags & DREVTHING_REMOVED, 0u);
}

TEST_F(PoolTest, TickStepsRunInTheirOrder)
{
    MakeSlots(2);
    Spy(&drevAI_calls.controlThing, +[](drevThingRec*, float) { ThingCall("ai"); });
    Spy(&drevPhysics_calls.tick, +[](drevThingRec* t, float) {
        ThingCall("physics");
        // The physics step leaves a move of 0.5 straight down for the collision move.
        t->physics.pendingMove = rendVector3{0.0f, 0.0f, -0.5f};
    });
    Spy(&drevCollide_calls.moveThing, +[](drevThingRec*, const rendVector3* dir, float dist, int flags) {
        ThingCall("move " + std::to_string((int)dir->z) + " " + std::to_string(dist) + " " + std::to_string(flags));
        // The collision move gets the unit direction (z −1), the length 0.5 and flags 0, and its
        // result 0.25 is kept as lastMoveDist.
        return 0.25f;
    });
    Spy(&drevPuppet_calls.tick, +[](drevThingRec*, float) { ThingCall("puppet"); });
    Spy(&drevScriptMsg_calls.thingPulseAndTimer, +[](drevThingRec*) { ThingCall("cog"); });
    drevThing_SetHook(+[](drevThingRec*, float) { ThingCall("hook"); });
    drevThingRec* t = Create(Template(DREVTHING_ACTOR, DREVTHING_MOVE_PHYSICS));
    t->controlType = DREVTHING_CONTROL_AI;
    t->flags |= DREVTHING_TIMER;
    t->hookWord = 1;
    // 15000 ms of breath, which the tick below brings to 0.
    t->actor.breathMs = 15000; // out of water: drowning's step takes a breath
    drevThing_Tick(0.02f, 20);
    // Each tick runs the timer script, then the AI, the hook, physics, the move and the puppet.
    EXPECT_EQ(gThingCalls, (std::vector<std::string>{"cog", "ai", "hook", "physics", "move -1 0.500000 0", "puppet"}));
    EXPECT_EQ(t->actor.breathMs, 0u);
    EXPECT_FLOAT_EQ(t->lastMoveDist, 0.25f);
    // Disabled: nothing past the lifetime step.
    gThingCalls.clear();
    t->flags |= DREVTHING_DISABLED;
    drevThing_Tick(0.02f, 20);
    // A disabled thing logs no calls at all.
    EXPECT_TRUE(gThingCalls.empty());
}

// ---- The change queue -------------------------------------------------------------

TEST_F(PoolTest, ChangeQueueMergesCapsAndFlushesInOrder)
{
    MakeSlots(20);
    drevThingRec* cog = Template(DREVTHING_COG);
    std::vector<drevThingRec*> made = CreateMany(cog, 20);
    // No network output: nothing is queued.
    drevNetMsg_outputMask = 0;
    drevThing_QueueSync(made[0], DREVTHING_SYNC_POS);
    EXPECT_EQ(drevThing_NumQueued(), 0);
    drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
    drevThing_QueueSync(made[0], DREVTHING_SYNC_POS);
    // A second request for the same thing merges its bits into the existing entry.
    drevThing_QueueSync(made[0], DREVTHING_SYNC_STATE);
    ASSERT_EQ(drevThing_NumQueued(), 1);
    EXPECT_EQ(drevThing_QueuedEntry(0)->bits, DREVTHING_SYNC_POS | DREVTHING_SYNC_STATE);
    drevThing_QueueSync(made[1], DREVTHING_SYNC_FULL | DREVTHING_SYNC_POS);
    for (int i = 2; i < 17; i++)
        drevThing_QueueSync(made[i], DREVTHING_SYNC_POS);
    // Things 0 to 15 fill the sixteen entries, so thing 16 is left out.
    EXPECT_EQ(drevThing_NumQueued(), 16); // the seventeenth thing is not queued
    Spy(&drevNetThing_calls.sendFullThing,
        +[](drevThingRec* t, int, uint32_t) { ThingCall("full " + std::to_string(t->index)); });
    Spy(&drevNetThing_calls.sendState,
        +[](drevThingRec* t, int, uint32_t) { ThingCall("state " + std::to_string(t->index)); });
    Spy(&drevNetThing_calls.sendPos, +[](drevThingRec* t, int, int) { ThingCall("pos " + std::to_string(t->index)); });
    // Thing 3 was queued but is removed before the flush.
    drevThing_Remove(made[3]); // removed since: not sent
    drevThing_FlushSync();
    drevNetMsg_outputMask = 0;
    ASSERT_GE(gThingCalls.size(), 4u);
    // For thing 0 the state goes before the position.
    EXPECT_EQ(gThingCalls[0], "state 0");
    EXPECT_EQ(gThingCalls[1], "pos 0");
    // Thing 1 asked for a full sync and a position, and only the full thing is sent.
    EXPECT_EQ(gThingCalls[2], "full 1");
    EXPECT_EQ(gThingCalls[3], "pos 2");
    // 2 for thing 0, 1 for thing 1, and 13 positions for things 2 and 4 to 15; the queue is empty
    // afterwards.
    EXPECT_EQ(gThingCalls.size(), 16u); // 2 + 1 + 13 positions
    EXPECT_EQ(drevThing_NumQueued(), 0);
}

TEST_F(PoolTest, RemoveAllKeepsTheArrayAndFreeingTheWorldDropsItsQueue)
{
    MakeSlots(4);
    CreateMany(Template(DREVTHING_COG), 3);
    drevThingRec* slots = world->aThings;
    drevThing_RemoveAll(world);
    // Removing everything keeps the same array, frees all slots and starts again at index 0.
    EXPECT_EQ(world->aThings, slots);
    EXPECT_EQ(world->lastThing, -1);
    EXPECT_EQ(drevThing_NumFree(), 4);
    EXPECT_EQ(Create(Template(DREVTHING_COG))->index, 0);
    drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
    drevThing_QueueSync(&world->aThings[0], DREVTHING_SYNC_POS);
    drevNetMsg_outputMask = 0;
    // Freeing the world's things drops the array and the queued entry, so no slot can be taken.
    drevThing_FreeWorldThings(world);
    EXPECT_EQ(world->aThings, nullptr);
    EXPECT_EQ(world->numThings, 0);
    EXPECT_EQ(drevThing_NumQueued(), 0);
    EXPECT_EQ(drevThing_NumFree(), 0);
    EXPECT_EQ(drevThing_AllocIndex(DREVTHING_COG), nullptr);
}

TEST_F(PoolTest, RemovedLevelThingsAreRecordedOnTheHost)
{
    MakeSlots(2);
    static std::vector<uint32_t> removed;
    removed.clear();
    Spy(&drevMulti_calls.addRemovedThing, +[](uint32_t id) { removed.push_back(id); });
    drevThingRec* a = Create(Template(DREVTHING_COG));
    drevThingRec* b = Create(Template(DREVTHING_COG));
    // A netId of 0 marks the thing as a level thing.
    a->netId = 0; // a level thing
    drevGameState[DREVGAME_SESSION] = DREVGAME_MULTIPLAYER;
    drevMulti_bHost = 1;
    drevThing_Remove(a);
    drevThing_Remove(b);
    drevMulti_bHost = 0;
    // Only the level thing's id is recorded when the host in a multiplayer session removes things;
    // b, with a normal netId, is not.
    EXPECT_EQ(removed, std::vector<uint32_t>{0});
}

TEST_F(PoolTest, TemplateChecksumCoversTheTypedValues)
{
    drevThingRec* actor = Template(DREVTHING_ACTOR, DREVTHING_MOVE_PHYSICS);
    uint32_t base = drevThing_Checksum(actor, 5);
    // The rotation thrust and the physics height each change the checksum.
    actor->actor.maxRotThrust = 2.0f;
    uint32_t withThrust = drevThing_Checksum(actor, 5);
    EXPECT_NE(base, withThrust);
    actor->physics.height = 1.0f;
    EXPECT_NE(drevThing_Checksum(actor, 5), withThrust);
    // Values outside the listed ones leave it.
    uint32_t before = drevThing_Checksum(actor, 5);
    actor->actor.eyeOffset.x = 3.0f;
    actor->lightIntensity = 1.0f;
    // The eye offset and the light intensity leave the checksum as it was.
    EXPECT_EQ(drevThing_Checksum(actor, 5), before);
}

} // namespace
