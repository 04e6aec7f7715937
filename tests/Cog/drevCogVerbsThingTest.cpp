// The thing verbs: the registered names, the rule that decides whether a
// change is sent on, host and client, and each verb's result and effect on
// a small current world of things, templates, sectors and a running cog.
#include "Ai/drevAI.h"
#include "Cog/drevCogInterp.h"
#include "Cog/drevCogParse.h"
#include "Cog/drevCogVerbsThing.h"
#include "Engine/drevActor.h"
#include "Engine/drevAnim.h"
#include "Engine/drevItem.h"
#include "Engine/drevPathMove.h"
#include "Engine/drevPuppet.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Net/drevMulti.h"
#include "Net/drevNetCog.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetThing.h"
#include "Render/rendKeyframe.h"
#include "Render/rendModel.h"
#include "Render/rendPuppet.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/thingTestUtil.h"
#include "cogVerbTestUtil.h"

#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace {

// The number of thing slots the fixture makes. kBadThing is past all of them, so it names no thing
// in any verb.
constexpr int kSlots = 16;
constexpr int kBadThing = 99;

using verbtest::Arg;
using verbtest::Vec;

// Gathers every verb of the five thing tables into one map keyed by name, so Call can run a verb
// without a parsed script. An alias is just another name with the same handler.
std::map<std::string, drevCogVerbFn> AllVerbs()
{
    std::map<std::string, drevCogVerbFn> all;
    const std::pair<const drevThingVerbEntry*, int> tables[] = {
        {drevCogVerbsThing_aCreate, drevCogVerbsThing_numCreate}, {drevCogVerbsThing_aHealth, drevCogVerbsThing_numHealth},
        {drevCogVerbsThing_aMotion, drevCogVerbsThing_numMotion}, {drevCogVerbsThing_aPath, drevCogVerbsThing_numPath},
        {drevCogVerbsThing_aActor, drevCogVerbsThing_numActor}};
    for (auto [entries, n] : tables)
        for (int i = 0; i < n; i++)
            all[entries[i].name] = entries[i].handler;
    return all;
}

// Each test gets 16 thing slots, four templates (0 and 1 ghosts, 2 an actor, 3 an item), three
// sectors, two surfaces in sector 0, a running cog named door.cog, and every network send the
// verbs use recorded in gSent.
struct ThingVerbTest : ThingFixture {
    std::vector<drevThingRec> templates;
    std::vector<drevSectorRec> sectors;
    std::vector<drevSurfaceRec> surfaces;
    std::vector<rendModel> models;
    drevCogRec cog{};
    // A second cog, index 3, used as a class cog in the capture test.
    drevCogRec other{};
    std::map<std::string, drevCogVerbFn> verbs = AllVerbs();
    // Static so the captureless spy lambdas can reach it; SetUp clears it.
    static inline std::vector<std::string> gSent;

    void SetUp() override
    {
        ThingFixture::SetUp();
        gSent.clear();
        MakeSlots(kSlots);
        templates.assign(4, Fresh(DREVTHING_GHOST));
        templates[2] = Fresh(DREVTHING_ACTOR);
        templates[3] = Fresh(DREVTHING_ITEM);
        world->aTemplates = templates.data();
        world->numTemplates = (int32_t)templates.size();
        sectors.assign(3, drevSectorRec{});
        for (int i = 0; i < 3; i++)
            sectors[i].index = (uint32_t)i;
        world->aSectors = sectors.data();
        world->numSectors = 3;
        surfaces.assign(2, drevSurfaceRec{});
        for (int i = 0; i < 2; i++)
            surfaces[i].index = (uint32_t)i, surfaces[i].sector = &sectors[0];
        world->aSurfaces = surfaces.data();
        world->numSurfaces = 2;
        cog.runState = DREVCOG_RUNNING;
        strcpy(cog.name, "door.cog");
        other.index = 3;
        // Nothing is sent until a test makes the network an output, and this machine starts as a
        // client with no local player.
        drevNetMsg_outputMask = 0;
        drevMulti_bHost = 0;
        drevPlayer_pLocalThing = nullptr;
        SpyNet();
    }
    // Globals go back to their resting values. All things are removed while the template, sector,
    // surface and model arrays they point into still exist; then the world's pointers to those
    // arrays are cleared, because the vectors die with the fixture.
    void TearDown() override
    {
        drevNetMsg_outputMask = 0;
        drevMulti_bHost = 0;
        drevPlayer_pLocalThing = nullptr;
        drevMain_frameCount = 0;
        if (world) {
            drevThing_RemoveAll(world);
            world->aTemplates = nullptr, world->numTemplates = 0;
            world->aSectors = nullptr, world->numSectors = 0;
            world->aSurfaces = nullptr, world->numSurfaces = 0;
            world->aModels = nullptr, world->numModels = 0;
        }
        ThingFixture::TearDown();
    }

    static void Sent(const std::string& what) { gSent.push_back(what); }
    // Each send is turned into text: a fixed tag, then the thing's index and the fields the tests
    // check. Tests compare gSent as a whole list, so both the order and the count of sends matter.
    void SpyNet()
    {
        Spy(&drevNetThing_calls.sendCreateThing, +[](drevThingRec*, drevThingRec* t, drevThingRec*, drevSectorRec*,
                                                     const rendVector3*, const rendVector3*, uint32_t, int rel) {
                // A creation: "29 <thing> rel <rel>".
                Sent("29 " + std::to_string(t->index) + " rel " + std::to_string(rel));
            });
        // A creation with an owner: "44 <thing> by <creator>".
        Spy(&drevNetThing_calls.sendCreateOwned,
            +[](drevThingRec*, drevThingRec* t, drevThingRec*, drevSectorRec*, const rendVector3*, const rendVector3*,
                uint32_t, int, drevThingRec* c) { Sent("44 " + std::to_string(t->index) + " by " + std::to_string(c->index)); });
        Spy(&drevNetThing_calls.sendDestroy, +[](uint32_t id, int) { Sent("35 " + std::to_string(id)); });
        // Damage: target, source, the damage cut to an int, and the cause.
        Spy(&drevNetThing_calls.sendDamage, +[](drevThingRec* t, drevThingRec* s, float d, int c, int, uint32_t) {
            Sent("6 " + std::to_string(t->index) + " " + std::to_string(s->index) + " " + std::to_string((int)d) + " " +
                 std::to_string(c));
        });
        Spy(&drevNetThing_calls.sendPos, +[](drevThingRec* t, int, int) { Sent("1 " + std::to_string(t->index)); });
        // A path move: thing, frame, speed to two decimals, mode.
        Spy(&drevNetThing_calls.sendPathMove, +[](drevThingRec* t, int frame, float speed, int mode, int, uint32_t) {
            char text[64];
            snprintf(text, sizeof text, "20 %d %d %.2f %d", t->index, frame, (double)speed, mode);
            Sent(text);
        });
        Spy(&drevNetThing_calls.sendAttach, +[](drevThingRec* t, int, uint32_t, int rel) {
            Sent("22 " + std::to_string(t->index) + " rel " + std::to_string(rel));
        });
        Spy(&drevNetThing_calls.sendState,
            +[](drevThingRec* t, int, uint32_t) { Sent("11 " + std::to_string(t->index)); });
        // A keyframe: flags, priority, and the track id printed unsigned.
        Spy(&drevNetThing_calls.sendPlayKey,
            +[](drevThingRec* t, rendKeyframe*, uint32_t flags, int prio, int id, int, uint32_t) {
            Sent("9 " + std::to_string(t->index) + " " + std::to_string(flags) + " " + std::to_string(prio) + " " +
                 std::to_string((uint32_t)id));
        });
        Spy(&drevNetThing_calls.sendStopKey, +[](drevThingRec*, int id, float, int, uint32_t) {
            Sent("27 " + std::to_string((uint32_t)id));
        });
        Spy(&drevNetThing_calls.sendPlayMode, +[](drevThingRec*, int sub, int id, int, uint32_t) {
            Sent("19 " + std::to_string(sub) + " " + std::to_string((uint32_t)id));
        });
        // The record names the model the thing wears now.
        Spy(&drevNetThing_calls.sendModel, +[](drevThingRec* t, int) {
            Sent(std::string("7 ") + (t->renderObj.model ? t->renderObj.model->name : "none"));
        });
    }

    // Runs the verb with the arguments in script order; the values it left.
    std::vector<drevCogValue> Call(const std::string& name, std::initializer_list<Arg> args)
    {
        EXPECT_TRUE(verbs.count(name)) << name;
        cog.stackCount = 0;
        for (const Arg& a : args)
            drevCogInterp_PushValue(&cog, &a.v);
        verbs[name](&cog);
        return std::vector<drevCogValue>(cog.stack, cog.stack + cog.stackCount);
    }
    // Expects exactly one int. On an empty stack it gives -12345, so a failure shows up as a plain
    // wrong value; CallFlex and CallVec do the same for a flex and a vector.
    int CallInt(const std::string& name, std::initializer_list<Arg> args)
    {
        auto out = Call(name, args);
        EXPECT_EQ(out.size(), 1u) << name;
        EXPECT_TRUE(!out.empty() && out[0].type == DREVCOG_VALUE_INT) << name;
        return out.empty() ? -12345 : out[0].intValue;
    }
    float CallFlex(const std::string& name, std::initializer_list<Arg> args)
    {
        auto out = Call(name, args);
        EXPECT_EQ(out.size(), 1u) << name;
        EXPECT_TRUE(!out.empty() && out[0].type == DREVCOG_VALUE_FLEX) << name;
        return out.empty() ? -12345.0f : out[0].flex;
    }
    rendVector3 CallVec(const std::string& name, std::initializer_list<Arg> args)
    {
        auto out = Call(name, args);
        EXPECT_EQ(out.size(), 1u) << name;
        EXPECT_TRUE(!out.empty() && out[0].type == DREVCOG_VALUE_VECTOR) << name;
        return out.empty() ? rendVector3{} : rendVector3{out[0].vector[0], out[0].vector[1], out[0].vector[2]};
    }

    // A live thing of that type (and move type) in sector 0.
    drevThingRec* Make(int type, int moveType = DREVTHING_MOVE_NONE, drevSectorRec* sector = nullptr)
    {
        drevThingRec* t = Create(Template(type, moveType), sector ? sector : &sectors[0]);
        EXPECT_NE(t, nullptr);
        return t;
    }
    // Frame i sits at x = i, so frame 2 is at (2, 0, 0). The thing gets the frame count now but a
    // null frame pointer until FramesLent hands the frames over.
    drevThingRec* MakePath(int numFrames)
    {
        drevThingRec* t = Make(DREVTHING_COG, DREVTHING_MOVE_PATH);
        frames.assign((size_t)numFrames, drevPathFrame{});
        for (int i = 0; i < numFrames; i++)
            frames[(size_t)i].pos = rendVector3{(float)i, 0.0f, 0.0f};
        t->path.aFrames = nullptr;
        t->path.numFrames = (uint32_t)numFrames;
        pathThing = t;
        return t;
    }
    // The frames of a path thing made by MakePath, handed over while a verb
    // runs and taken back before the thing is freed.
    struct FramesLent {
        ThingVerbTest* test;
        explicit FramesLent(ThingVerbTest* t) : test(t) { test->pathThing->path.aFrames = test->frames.data(); }
        ~FramesLent() { test->pathThing->path.aFrames = nullptr; }
    };
    std::vector<drevPathFrame> frames;
    // The thing whose path the lent frames belong to; FramesLent writes into it.
    drevThingRec* pathThing = nullptr;
};

// ---- Registration ----------------------------------------------------------------------

TEST_F(ThingVerbTest, RegistersEveryNameInOrderWithTheAliasesSharingTheirHandlers)
{
    // A fresh global table, so the count returned belongs to this module's registrations alone.
    drevCogSymbolTable* table = drevCogParse_NewSymbolTable(DREVCOG_GLOBAL_SYMBOLS);
    ASSERT_NE(table, nullptr);
    // 178 names map to 157 distinct handlers, so 21 names share a handler with another name. The
    // first and last names pin the order of registration.
    EXPECT_EQ(drevCogVerbsThing_RegisterAll(table), 178);
    std::set<drevCogVerbFn> handlers;
    for (uint32_t i = 0; i < table->count; i++) {
        EXPECT_EQ(table->symbols[i].value.type, DREVCOG_VALUE_VERB);
        handlers.insert(table->symbols[i].value.verb);
    }
    EXPECT_EQ(table->count, 178u);
    EXPECT_EQ(handlers.size(), 157u);
    EXPECT_STREQ(table->symbols[0].name, "creatething");
    EXPECT_STREQ(table->symbols[177].name, "setcurinvweapon");
    // Each alias must resolve to exactly the same handler as its plain name.
    const std::pair<const char*, const char*> aliases[] = {
        {"gethealth", "getthinghealth"},      {"sethealth", "setthinghealth"},
        {"getparticleflags", "gettypeflags"}, {"setitemflags", "settypeflags"},
        {"clearactorflags", "cleartypeflags"}, {"iscrouching", "isthingcrouching"},
        {"ismoving", "isthingmoving"},        {"getthingattachflags", "getattachflags"},
        {"thinglight", "setthinglight"}};
    for (auto [alias, name] : aliases)
        EXPECT_EQ(drevCogParse_FindSymbol(table, alias)->value.verb, drevCogParse_FindSymbol(table, name)->value.verb)
            << alias;
    // createthingnr is not an alias of creatething: it has its own handler.
    EXPECT_NE(drevCogParse_FindSymbol(table, "creatething")->value.verb,
              drevCogParse_FindSymbol(table, "createthingnr")->value.verb);
    drevCogParse_FreeSymbolTable(table);
}

// ---- The replication rule ----------------------------------------------------------------

TEST_F(ThingVerbTest, ChangesAreSentOnlyWithAnOutputFromACogNotMarkedNoSyncOutsideStartupAndShutdown)
{
    drevThingRec* t = Make(DREVTHING_GHOST);
    // 24 cases: three output masks, with and without no-sync, across four message ids. A change is
    // sent only with some output on, without no-sync, and outside messages 3 and 22.
    for (uint32_t mask : {0u, (uint32_t)DREVNETMSG_OUT_NETWORK, (uint32_t)DREVNETMSG_OUT_SAVEGAME})
        for (uint32_t flag : {0u, (uint32_t)DREVCOG_FLAG_NO_SYNC})
            for (int message : {0, 3, 13, 22}) {
                SCOPED_TRACE(testing::Message() << "mask " << mask << " flag " << flag << " message " << message);
                drevNetMsg_outputMask = mask;
                cog.flags = flag;
                cog.messageId = message;
                gSent.clear();
                bool bExpected = mask != 0 && flag == 0 && message != 3 && message != 22;
                EXPECT_EQ(drevCogVerbs_MaySync(&cog), bExpected);
                // setthingpos succeeds whatever the rule says; only the send depends on the rule.
                EXPECT_EQ(CallInt("setthingpos", {t->index, Vec(1, 2, 3)}), 1);
                EXPECT_EQ(gSent, bExpected ? std::vector<std::string>{"1 " + std::to_string(t->index)}
                                           : std::vector<std::string>{});
                // The change queue itself only takes entries while the network is an output.
                drevThing_FlushSync();
                Call("setthingflags", {t->index, 0x10});
                // The savegame mask passes the rule, yet queues nothing.
                EXPECT_EQ(drevThing_NumQueued(), bExpected && mask == DREVNETMSG_OUT_NETWORK ? 1 : 0);
                drevThing_FlushSync();
            }
}

TEST_F(ThingVerbTest, ExplicitSyncVerbsSendWhateverTheRuleSays)
{
    drevThingRec* t = Make(DREVTHING_GHOST);
    // The worst case for the rule: no-sync together with message 3. The sync verbs still act.
    drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
    cog.flags = DREVCOG_FLAG_NO_SYNC;
    cog.messageId = 3;
    Call("syncthingpos", {t->index});
    ASSERT_EQ(drevThing_NumQueued(), 1);
    EXPECT_EQ(drevThing_QueuedEntry(0)->bits, DREVTHING_SYNC_POS);
    // A second sync of the same thing merges its bit into the one entry rather than adding
    // another.
    Call("syncthingstate", {t->index});
    EXPECT_EQ(drevThing_QueuedEntry(0)->bits, DREVTHING_SYNC_POS | DREVTHING_SYNC_STATE);
    // Attachment is sent at once instead of being queued, with rel 0.
    Call("syncthingattachment", {t->index});
    EXPECT_EQ(gSent, std::vector<std::string>{"22 " + std::to_string(t->index) + " rel 0"});
    drevThing_FlushSync();
}

// ---- Host and client ---------------------------------------------------------------------

TEST_F(ThingVerbTest, DamageIsAnnouncedByTheHostAloneAndDealtOnEveryMachine)
{
    // The actor is run by the AI, which hears of each blow and its source.
    static std::vector<std::string> dealt;
    dealt.clear();
    // The AI hook receives the actor through its aiActor pointer, which below is the thing itself,
    // so it can be read back as a thing.
    Spy(&drevAI_calls.sendEvent, +[](drevAIActor* a, uint32_t, void* source) {
        dealt.push_back(std::to_string(((drevThingRec*)a)->index) + " by " +
                        std::to_string(((drevThingRec*)source)->index));
    });
    drevThingRec* actor = Make(DREVTHING_ACTOR);
    actor->actor.health = 100.0f;
    actor->controlType = DREVTHING_CONTROL_AI;
    actor->aiActor = (drevAIActor*)actor;
    drevThingRec* source = Make(DREVTHING_GHOST);
    drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
    // Host first, then client. Both take the damage and tell the AI, but only the host sends.
    for (int host : {1, 0}) {
        SCOPED_TRACE(host ? "host" : "client");
        drevMulti_bHost = host;
        gSent.clear();
        dealt.clear();
        const float before = actor->actor.health;
        // The verb gives what the actor did not take: all of it was taken.
        EXPECT_FLOAT_EQ(CallFlex("damagething", {actor->index, 10.0f, 4, source->index}), 0.0f);
        EXPECT_FLOAT_EQ(actor->actor.health, before - 10.0f);
        EXPECT_EQ(dealt, std::vector<std::string>{std::to_string(actor->index) + " by " + std::to_string(source->index)});
        std::string echo = "6 " + std::to_string(actor->index) + " " + std::to_string(source->index) + " 10 4";
        EXPECT_EQ(gSent, host ? std::vector<std::string>{echo} : std::vector<std::string>{});
    }
    // No damage, or no thing: int -1 and nothing dealt; a bad source is the thing itself.
    drevMulti_bHost = 1;
    dealt.clear();
    const float before = actor->actor.health;
    // Zero damage, negative damage and a missing target each push int -1 rather than a flex.
    EXPECT_EQ(CallInt("damagething", {actor->index, 0.0f, 1, source->index}), -1);
    EXPECT_EQ(CallInt("damagething", {actor->index, -3.0f, 1, source->index}), -1);
    EXPECT_EQ(CallInt("damagething", {kBadThing, 5.0f, 1, source->index}), -1);
    EXPECT_TRUE(dealt.empty());
    EXPECT_EQ(actor->actor.health, before);
    // The actor's own blow: scaled as one actor's on another (a tenth), and
    // the AI is not told of a blow from itself.
    EXPECT_FLOAT_EQ(CallFlex("damagething", {actor->index, 2.0f, 1, kBadThing}), 1.8f);
    EXPECT_FLOAT_EQ(actor->actor.health, before - 0.2f);
    EXPECT_TRUE(dealt.empty());
    // The AI link is undone before the thing is removed.
    actor->controlType = 0;
    actor->aiActor = nullptr;
}

// ---- What each verb leaves on the stack for an invalid thing --------------------------------

struct DepthCase {
    // One row: a verb, its arguments in script order, and how many values it must leave.
    const char* verb;
    std::vector<Arg> args;
    int depth;
};

TEST_F(ThingVerbTest, InvalidThingsLeaveExactlyTheFailureValueOrNothing)
{
    // Most rows name kBadThing, or another number that names no thing, so each handler's failure
    // path runs.
    const int bad = kBadThing;
    const Arg v = Vec(1, 2, 3);
    const std::vector<DepthCase> cases = {
        {"creatething", {1, bad}, 1}, {"createthinglocal", {1, -1}, 1}, {"destroything", {bad}, 0},
        {"setlifeleft", {bad, 1.0f}, 0}, {"getlifeleft", {bad}, 0}, {"setthingpulse", {bad, 1.0f}, 0},
        {"getthingtype", {bad}, 1}, {"getthingtemplate", {bad}, 1}, {"getthingsignature", {-5}, 1},
        {"getthingguid", {bad}, 1}, {"getguidthing", {bad}, 1}, {"getthingparent", {bad}, 1},
        {"capturething", {bad}, 0}, {"getthingclasscog", {bad}, 1}, {"getthingcapturecog", {bad}, 1},
        {"damagething", {bad, 1.0f, 1, bad}, 1}, {"healthing", {bad, 1.0f}, 0}, {"getthinghealth", {bad}, 1},
        {"getthingflags", {bad}, 1}, {"gettypeflags", {bad}, 1}, {"getphysicsflags", {bad}, 1},
        {"isthingcrouching", {bad}, 1}, {"getcollidetype", {bad}, 1}, {"getthingcollidesize", {bad}, 1},
        {"getthingmovesize", {bad}, 1}, {"getthingmass", {bad}, 0}, {"getthingmaxvelocity", {bad}, 0},
        {"getthingmaxangularvelocity", {bad}, 0}, {"getthinguserdata", {bad}, 1}, {"getthingpos", {bad}, 1},
        {"setthingpos", {bad, v}, 1}, {"setthingposex", {bad, v, 0}, 1}, {"teleportthing", {bad, bad}, 0},
        {"getthingsector", {bad}, 1}, {"firstthinginsector", {bad}, 1}, {"nextthinginsector", {bad}, 1},
        {"prevthinginsector", {bad}, 1}, {"getthingvel", {bad}, 1}, {"getthingrotvel", {bad}, 1},
        {"getthingthrust", {bad}, 0}, {"setthingthrust", {bad, v}, 0}, {"isthingmoving", {bad}, 1},
        {"getthinglvec", {bad}, 1}, {"getthinglvecpyr", {bad}, 1}, {"haslos", {bad, bad}, 1},
        {"isthingvisible", {bad}, 1}, {"getattachflags", {bad}, 1}, {"getcurframe", {bad}, 1},
        {"getgoalframe", {bad}, 1}, {"pathmovepause", {bad}, 1}, {"pathmoveresume", {bad}, 1},
        {"playkey", {bad, 0, 1, 0}, 1}, {"stopkey", {bad, 0, 0.0f}, 0}, {"playmode", {bad, 1}, 1},
        {"getmajormode", {bad}, 1}, {"setthingmodel", {bad, 0}, 1}, {"getthingmodel", {bad}, 1},
        {"getthingjointangle", {bad, 0}, 0}, {"getthinglight", {bad}, 1}, {"thinglightanim", {bad, 0.0f, 1.0f, 1.0f}, 1},
        {"getthinggeomode", {bad}, 0}, {"getthingcurtexmode", {bad}, 0}, {"getthingfireoffset", {bad}, 1},
        {"setheadlightintensity", {bad, 1.0f}, 1}, {"getheadlightintensity", {bad, 0.0f}, 1},
        {"getactorheadpyr", {bad}, 1}, {"setthingmaxheadpitch", {bad, 1.0f}, 0},
        {"setthingminheadpitch", {bad, 1.0f}, 0}, {"getactorweapon", {bad, 1}, 0}, {"getactorweapon2", {bad, 1}, 0},
        {"getparticlesize", {bad}, 1}, {"getthingrespawn", {bad}, 0}, {"skilltarget", {bad, bad, 0.0f, 0.0f}, 1},
        {"getinv", {bad, 1}, 1}, {"changeinv", {bad, 1, 1.0f}, 1}, {"getinvcog", {bad, 1}, 1},
        {"getinvmin", {bad, 1}, 1}, {"getcurinvweapon2", {bad}, 1}, {"setcurinvweapon", {bad, 1}, 0},
        // Verbs that push nothing whatever their arguments, and the rest of the pushing ones.
        {"createthingnr", {1, bad}, 1}, {"createthingatpos", {1, bad, v, v}, 1},
        {"createthingatposnr", {bad, 0, v, v}, 1}, {"createthingatposowner", {1, bad, v, v, bad}, 1},
        {"createthingatposold", {bad, 0, v, v}, 1}, {"setthingtimer", {bad, 1.0f}, 0}, {"setthingtype", {bad, 2}, 0},
        {"setthingparent", {bad, 0}, 0}, {"releasething", {bad}, 0}, {"setthingclasscog", {bad, 0}, 0},
        {"setthingcapturecog", {bad, 0}, 0}, {"parsearg", {bad, 0}, 0}, {"setthinghealth", {bad, 1.0f}, 0},
        {"setthingflags", {bad, 1}, 0}, {"clearthingflags", {bad, 1}, 0}, {"settypeflags", {bad, 1}, 0},
        {"cleartypeflags", {bad, 1}, 0}, {"setphysicsflags", {bad, 1}, 0}, {"clearphysicsflags", {bad, 1}, 0},
        {"setcollidetype", {bad, 1}, 0}, {"setthingcollidesize", {bad, 1.0f}, 0}, {"setthingmovesize", {bad, 1.0f}, 0},
        {"setthingmass", {bad, 1.0f}, 0}, {"setthingmaxvelocity", {bad, 1.0f}, 0},
        {"setthingmaxangularvelocity", {bad, 1.0f}, 0}, {"setthinguserdata", {bad, 1.0f}, 0},
        {"setthingvel", {bad, v}, 0}, {"addthingvel", {bad, v}, 0}, {"applyforce", {bad, v}, 0},
        {"setthingrotvel", {bad, v}, 0}, {"stopthing", {bad}, 0}, {"getthinguvec", {bad}, 1},
        {"getthingrvec", {bad}, 1}, {"setthinglook", {bad, v}, 0}, {"setthinglookpyr", {bad, v}, 0},
        {"interpolatepyr", {v, v, v, 0.5f}, 1}, {"detachthing", {bad}, 0}, {"attachthingtosurf", {bad, 0}, 0},
        {"attachthingtothing", {bad, bad}, 0}, {"attachthingtothingex", {bad, bad, 1}, 0},
        {"setthingattachflags", {bad, 1}, 0}, {"clearthingattachflags", {bad, 1}, 0}, {"syncthingpos", {bad}, 0},
        {"syncthingattachment", {bad}, 0}, {"syncthingstate", {bad}, 0}, {"movetoframe", {bad, 0, 1.0f}, 0},
        {"skiptoframe", {bad, 0, 1.0f}, 0}, {"jumptoframe", {bad, 0, 0}, 0}, {"rotatepivot", {bad, 0, 1.0f}, 0},
        {"rotate", {bad, v}, 0}, {"waitforstop", {bad}, 0}, {"setarmedmode", {bad, 1}, 0},
        {"amputatejoint", {bad, 0}, 0}, {"setthingjointangle", {bad, 0, 1.0f}, 0}, {"setthinglight", {bad, 1.0f, 0.0f}, 0},
        {"setthinggeomode", {bad, 1}, 0}, {"getthinglightmode", {bad}, 0}, {"setthinglightmode", {bad, 1}, 0},
        {"getthingtexmode", {bad}, 0}, {"setthingtexmode", {bad, 1}, 0}, {"getthingcurgeomode", {bad}, 0},
        {"setthingcurgeomode", {bad, 1}, 0}, {"getthingcurlightmode", {bad}, 0}, {"setthingcurlightmode", {bad, 1}, 0},
        {"setthingcurtexmode", {bad, 1}, 0}, {"setactorextraspeed", {bad, 1.0f}, 0},
        {"setthingfireoffset", {bad, v}, 0}, {"setactorheadpyr", {bad, v}, 0}, {"setactorweapon", {bad, 1, 1}, 0},
        {"setweapontarget", {bad, bad, 1.0f}, 0}, {"setparticlesize", {bad, 1.0f}, 0},
        {"getparticlegrowthspeed", {bad}, 1}, {"setparticlegrowthspeed", {bad, 1.0f}, 0},
        {"getparticletimeoutrate", {bad}, 1}, {"setparticletimeoutrate", {bad, 1.0f}, 0}, {"takeitem", {bad, bad}, 0},
        {"setinv", {bad, 1, 1.0f}, 0}, {"getinvmax", {bad, 1}, 1},
    };
    // A row for every handler: each name is in the table or shares its handler with one that is.
    std::set<drevCogVerbFn> covered;
    // Every handler in the map must appear in some row, through its own name or an alias. The 157
    // handlers covered match the distinct count found at registration.
    for (const DepthCase& c : cases)
        covered.insert(verbs[c.verb]);
    for (const auto& [name, handler] : verbs)
        EXPECT_TRUE(covered.count(handler)) << name << " has no row";
    EXPECT_EQ(covered.size(), 157u);
    // Each row starts from an empty stack, so stackCount after the call is exactly what the verb
    // pushed.
    for (const DepthCase& c : cases) {
        cog.stackCount = 0;
        for (const Arg& a : c.args)
            drevCogInterp_PushValue(&cog, &a.v);
        ASSERT_TRUE(verbs.count(c.verb)) << c.verb;
        verbs[c.verb](&cog);
        EXPECT_EQ((int)cog.stackCount, c.depth) << c.verb;
    }
}

// ---- Creation, lifetime and identity -----------------------------------------------------------

TEST_F(ThingVerbTest, CreationAtAThingNeedsItInASectorAndEchoesReliably)
{
    drevThingRec* at = Make(DREVTHING_GHOST);
    drevThingRec* nowhere = Make(DREVTHING_GHOST);
    // Taken out of its sector, nowhere can no longer be the place of a creation.
    drevThing_LeaveSector(nowhere);
    drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
    // The free slot count before; failed creations must leave it unchanged.
    int live = drevThing_NumFree();
    EXPECT_EQ(CallInt("creatething", {1, nowhere->index}), -1);
    EXPECT_EQ(CallInt("creatething", {0, at->index}), -1); // template 0 is no template
    EXPECT_EQ(drevThing_NumFree(), live);
    EXPECT_TRUE(gSent.empty());
    // All three forms make a thing from template 1 at a. creatething and createthingnr both send
    // the creation with rel 1; the local form sends nothing.
    for (const char* verb : {"creatething", "createthingnr", "createthinglocal"}) {
        gSent.clear();
        int made = CallInt(verb, {1, at->index});
        ASSERT_GE(made, 0) << verb;
        EXPECT_EQ(world->aThings[made].templateThing, &templates[1]);
        EXPECT_EQ(gSent, strcmp(verb, "createthinglocal") ? std::vector<std::string>{"29 " + std::to_string(made) +
                                                                                      " rel 1"}
                                                           : std::vector<std::string>{})
            << verb;
    }
}

TEST_F(ThingVerbTest, CreationAtAPositionAddsTheInsertOffsetAndFacesTheLook)
{
    rendModel model{};
    // The template's model raises the insert point by 0.5 along z.
    model.insertOffset = rendVector3{0.0f, 0.0f, 0.5f};
    templates[1].renderObj.type = RENDTHING_MODEL;
    templates[1].renderObj.model = &model;
    drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
    // Arguments: template 1, sector 1, position, look. Traced: z is 3 + 0.5 = 3.5, and the thing
    // is placed in sector 1 as given.
    int a = CallInt("createthingatpos", {1, 1, Vec(1, 2, 3), Vec(0, 0, 0)});
    ASSERT_GE(a, 0);
    drevThingRec* t = &world->aThings[a];
    EXPECT_FLOAT_EQ(t->position.z, 3.5f);
    EXPECT_EQ(t->sector, &sectors[1]);
    EXPECT_FLOAT_EQ(t->orient.look.y, 1.0f); // a zero look keeps the identity
    // The look (-4, 0, 0) is normalized to (-1, 0, 0), and this form's creation is sent with rel 0
    // rather than 1.
    int b = CallInt("createthingatposnr", {1, 1, Vec(1, 2, 3), Vec(-4, 0, 0)});
    ASSERT_GE(b, 0);
    EXPECT_NEAR(world->aThings[b].orient.look.x, -1.0f, 1e-5f);
    drevThingRec* owner = Make(DREVTHING_GHOST);
    // With a live owner, the owner becomes the creator and the send names it (tag 44).
    int c = CallInt("createthingatposowner", {1, 1, Vec(0, 0, 0), Vec(0, 0, 0), owner->index});
    ASSERT_GE(c, 0);
    EXPECT_EQ(world->aThings[c].creator, owner);
    // A bad owner still creates the thing, which is sent as a plain creation with rel 1.
    int d = CallInt("createthingatposowner", {1, 1, Vec(0, 0, 0), Vec(0, 0, 0), kBadThing});
    EXPECT_EQ(gSent, (std::vector<std::string>{"29 " + std::to_string(a) + " rel 1", "29 " + std::to_string(b) + " rel 0",
                                               "44 " + std::to_string(c) + " by " + std::to_string(owner->index),
                                               "29 " + std::to_string(d) + " rel 1"}));
    // Sector 7 is past the three sectors: -1.
    EXPECT_EQ(CallInt("createthingatpos", {1, 7, Vec(0, 0, 0), Vec(0, 0, 0)}), -1);
    // The old form turns the offset by the look: looking along -x, an offset along +y lands at -x.
    model.insertOffset = rendVector3{0.0f, 2.0f, 0.0f};
    int e = CallInt("createthingatposold", {1, 0, Vec(0, 0, 0), Vec(-1, 0, 0)});
    ASSERT_GE(e, 0);
    EXPECT_NEAR(world->aThings[e].position.x, -2.0f, 1e-5f);
    EXPECT_NEAR(world->aThings[e].position.y, 0.0f, 1e-5f);
}

TEST_F(ThingVerbTest, LifetimePulseAndTimer)
{
    drevThingRec* t = Make(DREVTHING_GHOST);
    // The clock stands at 5000 ms, so each due time reads as 5000 plus the delay.
    drevClock.totalMs = 5000;
    // Seconds become ms: 2.5 gives 2500, and getlifeleft reads it back as 2.5.
    Call("setlifeleft", {t->index, 2.5f});
    EXPECT_EQ(t->lifetimeMs, 2500u);
    EXPECT_FLOAT_EQ(CallFlex("getlifeleft", {t->index}), 2.5f);
    // A negative lifetime is ignored; zero clears it.
    Call("setlifeleft", {t->index, -1.0f});
    EXPECT_EQ(t->lifetimeMs, 2500u);
    Call("setlifeleft", {t->index, 0.0f});
    EXPECT_EQ(t->lifetimeMs, 0u);
    // A negative pulse still turns the pulse on, with the period holding -500 ms in two's
    // complement.
    Call("setthingpulse", {t->index, -0.5f});
    EXPECT_TRUE(t->flags & DREVTHING_PULSE);
    EXPECT_EQ(t->pulsePeriodMs, (uint32_t)-500);
    // 0.25 s from 5000 ms: due at 5250.
    Call("setthingpulse", {t->index, 0.25f});
    EXPECT_EQ(t->pulseDueMs, 5250u);
    Call("setthingpulse", {t->index, 0.0f});
    EXPECT_FALSE(t->flags & DREVTHING_PULSE);
    EXPECT_EQ(t->pulsePeriodMs, 0u);
    EXPECT_EQ(t->pulseDueMs, 0u);
    // A timer of 1 s from 5000 ms is due at 6000; zero turns it off and clears the due time.
    Call("setthingtimer", {t->index, 1.0f});
    EXPECT_TRUE(t->flags & DREVTHING_TIMER);
    EXPECT_EQ(t->timerDueMs, 6000u);
    Call("setthingtimer", {t->index, 0.0f});
    EXPECT_FALSE(t->flags & DREVTHING_TIMER);
    EXPECT_EQ(t->timerDueMs, 0u);
    // A script's seconds past the 32-bit range of ms saturate; they never convert out of range.
    const struct {
        float seconds;
        uint32_t ms;
    } held[] = {{1e30f, 0xFFFFFFFFu},     {5e6f, 0xFFFFFFFFu}, {4e6f, 4000000000u},    {-1e30f, 0x80000000u},
                {-2.0f, (uint32_t)-2000}, {NAN, 0u},           {INFINITY, 0xFFFFFFFFu}};
    for (const auto& c : held) {
        Call("setthingpulse", {t->index, c.seconds});
        EXPECT_EQ(t->pulsePeriodMs, c.ms) << c.seconds;
    }
    Call("setlifeleft", {t->index, 1e30f});
    EXPECT_EQ(t->lifetimeMs, 0xFFFFFFFFu);
}

TEST_F(ThingVerbTest, IdentityTypeParentAndCogs)
{
    drevThingRec* a = Make(DREVTHING_GHOST);
    drevThingRec* b = Make(DREVTHING_GHOST);
    EXPECT_EQ(CallInt("getthingtype", {a->index}), DREVTHING_GHOST);
    // 12 and -1 are refused types and change nothing; debris is accepted.
    Call("setthingtype", {a->index, 12});
    Call("setthingtype", {a->index, -1});
    EXPECT_EQ(a->type, DREVTHING_GHOST);
    Call("setthingtype", {a->index, DREVTHING_DEBRIS});
    EXPECT_EQ(a->type, DREVTHING_DEBRIS);
    EXPECT_EQ(CallInt("getthingtemplate", {a->index}), -1); // made from a template outside the world's table
    EXPECT_EQ(CallInt("getthingsignature", {a->index}), (int)a->serial);
    EXPECT_EQ(CallInt("getthingguid", {a->index}), (int)a->netId);
    // getguidthing turns a network id back into the thing's index.
    EXPECT_EQ(CallInt("getguidthing", {(int)b->netId}), b->index);
    // A number that is a live index wins over a network id equal to it.
    b->netId = (uint32_t)a->index;
    EXPECT_EQ(CallInt("getguidthing", {a->index}), a->index);

    // With no creator, a thing is its own parent.
    EXPECT_EQ(CallInt("getthingparent", {b->index}), b->index);
    Call("setthingparent", {b->index, a->index});
    EXPECT_EQ(b->creator, a);
    EXPECT_EQ(CallInt("getthingparent", {b->index}), a->index);
    // The parent link is checked against the creator's serial. Once the serial differs, the link
    // counts as gone and the thing is again its own parent.
    a->serial++; // the creator's slot now holds another thing
    EXPECT_EQ(CallInt("getthingparent", {b->index}), b->index);

    // Capture makes the calling cog the thing's capture cog and marks the thing as having scripts.
    Call("capturething", {a->index});
    EXPECT_EQ(a->captureCog, &cog);
    EXPECT_TRUE(a->flags & DREVTHING_HAS_SCRIPTS);
    a->classCog = &other;
    // Release clears only the capture cog. The scripts flag stays while a class cog remains, and
    // goes with the second release, once both are gone.
    Call("releasething", {a->index});
    EXPECT_EQ(a->captureCog, nullptr);
    EXPECT_TRUE(a->flags & DREVTHING_HAS_SCRIPTS); // the class cog still listens
    a->classCog = nullptr;
    Call("releasething", {a->index});
    EXPECT_FALSE(a->flags & DREVTHING_HAS_SCRIPTS);
    // No class cog and no capture cog each read -1.
    EXPECT_EQ(CallInt("getthingclasscog", {a->index}), -1);
    EXPECT_EQ(CallInt("getthingcapturecog", {a->index}), -1);
}

TEST_F(ThingVerbTest, ParseArgAppliesParametersAsTheLevelFileDoes)
{
    drevThingRec* t = Make(DREVTHING_GHOST);
    // Two good pairs, one unknown key, and a second collide whose value is not a number.
    std::string s = "collide=2 bogus=1 movesize=0.25 collide=x";
    drevCogSymbolTable* table = drevCogParse_NewSymbolTable(4);
    ASSERT_NE(table, nullptr);
    // The string becomes symbol 0 in the cog's symbol table, and the verb receives a symbol
    // reference to it rather than the text itself.
    drevCogSymbol& text = table->symbols[0];
    text.id = 0;
    text.value.type = DREVCOG_VALUE_STRING;
    text.value.text = s.data();
    table->count = 1;
    cog.symbolTable = table;
    drevCogValue ref{};
    ref.type = DREVCOG_VALUE_SYMBOL;
    ref.symbolId = 0;
    cog.stackCount = 0;
    // Pushed in script order: the thing, then the argument symbol.
    drevCogInterp_PushInt(&cog, t->index);
    drevCogInterp_PushValue(&cog, &ref);
    verbs["parsearg"](&cog);
    EXPECT_EQ(cog.stackCount, 0u);
    EXPECT_EQ(t->collideType, 2); // the refused second value leaves the first
    EXPECT_FLOAT_EQ(t->moveSize, 0.25f);
    EXPECT_EQ(s, "collide=2 bogus=1 movesize=0.25 collide=x"); // the script's text is not cut up
    // Symbol 0 is retyped, and the table is detached from the cog, before the table is freed; the
    // text stays with the std::string that owns it.
    text.value.type = DREVCOG_VALUE_INT;
    cog.symbolTable = nullptr;
    drevCogParse_FreeSymbolTable(table);
    // The messages logged during the parse are cleared.
    ClearLog();
}

// ---- Health, flags and physical values -------------------------------------------------------------

TEST_F(ThingVerbTest, HealthStaysWithinMaximumWhenHealed)
{
    drevThingRec* p = Make(DREVTHING_PLAYER);
    p->actor.maxHealth = 100.0f;
    p->actor.health = 100.0f;
    // Healing stops at maxHealth: 100 + 10 stays 100.
    Call("healthing", {p->index, 10.0f});
    EXPECT_FLOAT_EQ(p->actor.health, 100.0f);
    // setthinghealth writes past the maximum, to 150.
    Call("setthinghealth", {p->index, 150.0f});
    EXPECT_FLOAT_EQ(CallFlex("gethealth", {p->index}), 150.0f);
    // Healing from above the maximum brings health down to it: 150 + 1 is held at 100.
    Call("healthing", {p->index, 1.0f});
    EXPECT_FLOAT_EQ(p->actor.health, 100.0f);
    // Negative healing is ignored.
    Call("healthing", {p->index, -5.0f});
    EXPECT_FLOAT_EQ(p->actor.health, 100.0f);
    drevThingRec* g = Make(DREVTHING_GHOST);
    // A ghost has no health to read: -1.
    EXPECT_FLOAT_EQ(CallFlex("getthinghealth", {g->index}), -1.0f);
}

TEST_F(ThingVerbTest, FlagWordsActByTypeAndMoveType)
{
    drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
    drevThingRec* debris = Make(DREVTHING_DEBRIS);
    drevThingRec* item = Make(DREVTHING_ITEM);
    drevThingRec* rock = Make(DREVTHING_DEBRIS, DREVTHING_MOVE_PHYSICS);
    drevThingRec* door = Make(DREVTHING_COG, DREVTHING_MOVE_PATH);

    // Setting no bits queues nothing.
    Call("setthingflags", {item->index, 0});
    EXPECT_EQ(drevThing_NumQueued(), 0);
    Call("setthingflags", {item->index, 0x10});
    EXPECT_TRUE(item->flags & 0x10);
    Call("clearthingflags", {item->index, 0x10});
    EXPECT_FALSE(item->flags & 0x10);
    EXPECT_EQ(CallInt("getthingflags", {item->index}), (int)item->flags);
    drevThing_FlushSync();

    // setitemflags is an alias of settypeflags; on an item it writes the type flags.
    Call("setitemflags", {item->index, 0x4});
    EXPECT_EQ(CallInt("getitemflags", {item->index}), 0x4);
    Call("clearweaponflags", {item->index, 0x4}); // the name is not what decides, the type is
    EXPECT_EQ(item->typeFlags, 0u);
    // Debris has no type flags to change. settypeflags leaves them alone and gettypeflags reads
    // -1, yet the call still queues a state send.
    uint32_t before = debris->typeFlags;
    Call("settypeflags", {debris->index, 0x8});
    EXPECT_EQ(debris->typeFlags, before);
    EXPECT_EQ(CallInt("gettypeflags", {debris->index}), -1);
    // Entry 0 is the item's, entry 1 the debris's.
    ASSERT_EQ(drevThing_NumQueued(), 2); // debris still asks for its state to be sent
    EXPECT_EQ(drevThing_QueuedEntry(1)->thing, debris);
    drevThing_FlushSync();

    // 0x10000 in the physics flags is the bit that iscrouching reads on this physics mover.
    Call("setphysicsflags", {rock->index, 0x10000});
    EXPECT_EQ(CallInt("iscrouching", {rock->index}), 1);
    Call("clearphysicsflags", {rock->index, 0x10000});
    EXPECT_EQ(CallInt("isthingcrouching", {rock->index}), 0);
    EXPECT_EQ(drevThing_NumQueued(), 1); // clearing is not sent
    // A path mover has no physics flags: both reads give -1.
    EXPECT_EQ(CallInt("isthingcrouching", {door->index}), -1);
    EXPECT_EQ(CallInt("getphysicsflags", {door->index}), -1);
    drevThing_FlushSync();
}

TEST_F(ThingVerbTest, CollisionSizesMassAndUserData)
{
    drevThingRec* rock = Make(DREVTHING_DEBRIS, DREVTHING_MOVE_PHYSICS);
    drevThingRec* ghost = Make(DREVTHING_GHOST);
    // Collide types 4 and -1 are refused, leaving 0; type 3 is accepted.
    for (int bad : {4, -1}) {
        Call("setcollidetype", {rock->index, bad});
        EXPECT_EQ(rock->collideType, 0);
    }
    Call("setcollidetype", {rock->index, 3});
    EXPECT_EQ(CallInt("getcollidetype", {rock->index}), 3);
    Call("setthingcollidesize", {rock->index, 0.5f});
    Call("setthingmovesize", {rock->index, 0.25f});
    EXPECT_FLOAT_EQ(CallFlex("getthingcollidesize", {rock->index}), 0.5f);
    EXPECT_FLOAT_EQ(CallFlex("getthingmovesize", {rock->index}), 0.25f);
    Call("setthingmass", {rock->index, 7.0f});
    Call("setthingmaxvelocity", {rock->index, 3.0f});
    Call("setthingmaxangularvelocity", {rock->index, 90.0f});
    EXPECT_FLOAT_EQ(CallFlex("getthingmass", {rock->index}), 7.0f);
    EXPECT_FLOAT_EQ(CallFlex("getthingmaxvelocity", {rock->index}), 3.0f);
    EXPECT_FLOAT_EQ(CallFlex("getthingmaxangularvelocity", {rock->index}), 90.0f);
    // A ghost without physics keeps no mass; it reads 0.
    Call("setthingmass", {ghost->index, 7.0f});
    EXPECT_FLOAT_EQ(CallFlex("getthingmass", {ghost->index}), 0.0f);
    // User data is kept for any thing, a ghost included.
    Call("setthinguserdata", {ghost->index, 42.5f});
    EXPECT_FLOAT_EQ(CallFlex("getthinguserdata", {ghost->index}), 42.5f);
}

// ---- Position, motion and attachment --------------------------------------------------------------

TEST_F(ThingVerbTest, PlacingKeepsOrFindsTheSector)
{
    drevThingRec* t = Make(DREVTHING_GHOST);
    drevThingRec* dest = Make(DREVTHING_GHOST, DREVTHING_MOVE_NONE, &sectors[2]);
    dest->position = rendVector3{5, 6, 7};
    rendVector3 east{1, 0, 0};
    // dest faces along +x. Its matrix position is zeroed, while its position field holds (5, 6,
    // 7).
    rendMatrix_BuildFromLook(&dest->orient, &east);
    dest->orient.pos = rendVector3{0, 0, 0};
    // setthingpos leaves the sector as it was, even at x = 100.
    EXPECT_EQ(CallInt("setthingpos", {t->index, Vec(100, 0, 0)}), 1);
    EXPECT_EQ(t->sector, &sectors[0]);
    EXPECT_FLOAT_EQ(CallVec("getthingpos", {t->index}).x, 100.0f);
    // setthingposex takes the sector from its third argument.
    EXPECT_EQ(CallInt("setthingposex", {t->index, Vec(1, 1, 1), 1}), 1);
    EXPECT_EQ(t->sector, &sectors[1]);
    EXPECT_EQ(CallInt("getthingsector", {t->index}), 1);

    drevThingRec* parent = Make(DREVTHING_GHOST);
    Call("attachthingtothing", {t->index, parent->index});
    ASSERT_TRUE(t->attach.flags & DREVTHING_ATTACH_THING);
    // Teleport detaches t first, then takes dest's sector, position and facing.
    Call("teleportthing", {t->index, dest->index});
    EXPECT_EQ(t->attach.flags, 0u);
    EXPECT_EQ(t->sector, &sectors[2]);
    EXPECT_FLOAT_EQ(t->position.y, 6.0f);
    EXPECT_NEAR(t->orient.look.x, 1.0f, 1e-5f);
}

TEST_F(ThingVerbTest, SectorWalkFollowsTheSectorList)
{
    drevThingRec* a = Make(DREVTHING_GHOST, DREVTHING_MOVE_NONE, &sectors[1]);
    drevThingRec* b = Make(DREVTHING_GHOST, DREVTHING_MOVE_NONE, &sectors[1]);
    // Each new thing goes to the head of its sector's list, so b, made last, comes first and a
    // follows it.
    EXPECT_EQ(CallInt("firstthinginsector", {1}), b->index);
    EXPECT_EQ(CallInt("nextthinginsector", {b->index}), a->index);
    EXPECT_EQ(CallInt("nextthinginsector", {a->index}), -1);
    EXPECT_EQ(CallInt("prevthinginsector", {a->index}), b->index);
    // An empty sector and sector 3, past the world's three, both give -1.
    EXPECT_EQ(CallInt("firstthinginsector", {2}), -1);
    EXPECT_EQ(CallInt("firstthinginsector", {3}), -1);
}

TEST_F(ThingVerbTest, VelocitiesThrustAndMovingByMoveType)
{
    drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
    drevThingRec* rock = Make(DREVTHING_DEBRIS, DREVTHING_MOVE_PHYSICS);
    drevThingRec* door = MakePath(2);
    drevThingRec* ghost = Make(DREVTHING_GHOST);
    EXPECT_EQ(CallInt("isthingmoving", {rock->index}), 0);
    Call("setthingvel", {rock->index, Vec(1, 0, 0)});
    Call("addthingvel", {rock->index, Vec(0, 2, 0)});
    rendVector3 v = CallVec("getthingvel", {rock->index});
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, 2.0f);
    EXPECT_EQ(CallInt("ismoving", {rock->index}), 1);
    // The velocity changes are queued as one position entry.
    ASSERT_EQ(drevThing_NumQueued(), 1);
    EXPECT_EQ(drevThing_QueuedEntry(0)->bits, DREVTHING_SYNC_POS);
    drevThing_FlushSync();
    Call("setthingrotvel", {rock->index, Vec(0, 0, 30)});
    EXPECT_FLOAT_EQ(CallVec("getthingrotvel", {rock->index}).z, 30.0f);
    Call("stopthing", {rock->index});
    EXPECT_EQ(CallInt("isthingmoving", {rock->index}), 0);

    rock->physics.thrust = rendVector3{0, 0, 1};
    // setthingthrust returns the thrust it replaces.
    rendVector3 old = CallVec("setthingthrust", {rock->index, Vec(4, 0, 0)});
    EXPECT_FLOAT_EQ(old.z, 1.0f);
    EXPECT_FLOAT_EQ(CallVec("getthingthrust", {rock->index}).x, 4.0f);
    // A flex where a vector belongs: nothing is pushed and the thrust is unchanged.
    EXPECT_TRUE(Call("setthingthrust", {rock->index, 5.0f}).empty());
    EXPECT_FLOAT_EQ(rock->physics.thrust.x, 4.0f);
    // A path mover has no thrust: nothing is pushed.
    EXPECT_TRUE(Call("getthingthrust", {door->index}).empty());

    door->path.direction = rendVector3{0, 1, 0};
    door->path.speed = 3.0f;
    door->path.pathFlags = DREVPATH_MOVING | DREVPATH_ROTATING;
    // A path mover's velocity is its direction times its speed: (0, 1, 0) × 3.
    EXPECT_FLOAT_EQ(CallVec("getthingvel", {door->index}).y, 3.0f);
    EXPECT_EQ(CallInt("isthingmoving", {door->index}), 3);
    gSent.clear();
    // Stopping a path mover clears moving and rotating, and sends a path move of frame 0, speed 0,
    // mode 2.
    Call("stopthing", {door->index});
    EXPECT_EQ(door->path.pathFlags & (DREVPATH_MOVING | DREVPATH_ROTATING), 0u);
    EXPECT_EQ(gSent, std::vector<std::string>{"20 " + std::to_string(door->index) + " 0 0.00 2"});
    // A thing that neither moves nor rotates reads 0.
    EXPECT_EQ(CallInt("isthingmoving", {ghost->index}), 0);
    drevThing_FlushSync();
}

TEST_F(ThingVerbTest, LookAxesAndAngles)
{
    drevThingRec* t = Make(DREVTHING_GHOST);
    // (0, -3, 0) is normalized to (0, -1, 0), a yaw of 180.
    Call("setthinglook", {t->index, Vec(0, -3, 0)});
    EXPECT_NEAR(CallVec("getthinglvec", {t->index}).y, -1.0f, 1e-5f);
    EXPECT_NEAR(CallVec("getthinglvecpyr", {t->index}).y, 180.0f, 1e-3f);
    Call("setthinglookpyr", {t->index, Vec(0, 90, 90)});
    rendVector3 pyr = CallVec("getthinglvecpyr", {t->index});
    EXPECT_NEAR(pyr.y, 90.0f, 1e-3f);
    EXPECT_NEAR(pyr.z, 0.0f, 1e-3f); // the roll does not survive
    // After a yaw of 90, the up vector is +z and the right vector is +y.
    EXPECT_NEAR(CallVec("getthinguvec", {t->index}).z, 1.0f, 1e-5f);
    EXPECT_NEAR(CallVec("getthingrvec", {t->index}).y, 1.0f, 1e-5f);

    // Fractions 0, 1 and 2 give yaws of 0, 90 and 180: past 1, the verb carries on in the same
    // direction rather than stopping at the end.
    rendVector3 at0 = CallVec("interpolatepyr", {Vec(0, 0, 0), Vec(0, 1, 0), Vec(-1, 0, 0), 0.0f});
    rendVector3 at1 = CallVec("interpolatepyr", {Vec(0, 0, 0), Vec(0, 1, 0), Vec(-1, 0, 0), 1.0f});
    rendVector3 at2 = CallVec("interpolatepyr", {Vec(0, 0, 0), Vec(0, 1, 0), Vec(-1, 0, 0), 2.0f});
    EXPECT_NEAR(at0.y, 0.0f, 1e-3f);
    EXPECT_NEAR(at1.y, 90.0f, 1e-3f);
    EXPECT_NEAR(at2.y, 180.0f, 1e-3f);
}

TEST_F(ThingVerbTest, VisibilityByTheLastDrawnFrame)
{
    drevThingRec* t = Make(DREVTHING_GHOST);
    // Visible means drawn in the frame just before the current count: frame 9 of 10 is visible,
    // frame 8 is not.
    drevMain_frameCount = 10;
    t->lastDrawnFrame = 9;
    EXPECT_EQ(CallInt("isthingvisible", {t->index}), 1);
    t->lastDrawnFrame = 8;
    EXPECT_EQ(CallInt("isthingvisible", {t->index}), 0);
}

TEST_F(ThingVerbTest, AttachingRefusesLoopsAndSendsEachChange)
{
    drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
    drevThingRec* a = Make(DREVTHING_GHOST);
    drevThingRec* b = Make(DREVTHING_GHOST);
    drevThingRec* c = Make(DREVTHING_GHOST);
    // A thing cannot be attached to itself.
    Call("attachthingtothing", {a->index, a->index});
    EXPECT_EQ(a->attach.flags, 0u);
    Call("attachthingtothing", {b->index, a->index});
    Call("attachthingtothingex", {c->index, b->index, (int)DREVTHING_ATTACH_RIGID});
    EXPECT_EQ(CallInt("getthingattachflags", {c->index}), (int)(DREVTHING_ATTACH_THING | DREVTHING_ATTACH_RIGID));
    gSent.clear();
    // a carries b which carries c: neither may now carry a.
    Call("attachthingtothing", {a->index, b->index});
    Call("attachthingtothingex", {a->index, c->index, (int)DREVTHING_ATTACH_RIGID});
    // Both refusals leave a free and send nothing.
    EXPECT_EQ(a->attach.flags, 0u);
    EXPECT_TRUE(gSent.empty());

    // Setting no attach bits sends nothing.
    Call("setthingattachflags", {c->index, 0});
    EXPECT_TRUE(gSent.empty());
    Call("clearthingattachflags", {c->index, (int)DREVTHING_ATTACH_RIGID});
    EXPECT_EQ(c->attach.flags, DREVTHING_ATTACH_THING);
    Call("detachthing", {c->index});
    EXPECT_EQ(c->attach.flags, 0u);
    Call("attachthingtosurf", {c->index, 1});
    EXPECT_TRUE(c->attach.flags & DREVTHING_ATTACH_SURFACE);
    std::string rel = std::to_string(c->index) + " rel 1";
    // Clearing, detaching and attaching to a surface each sent one attachment change, all with rel
    // 1.
    EXPECT_EQ(gSent, (std::vector<std::string>{"22 " + rel, "22 " + rel, "22 " + rel}));
}

// ---- Paths, keyframes, models and lights ------------------------------------------------------------

TEST_F(ThingVerbTest, FramesArePastTheCountOrNegativeAreRefused)
{
    static std::vector<std::string> moves;
    moves.clear();
    drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
    drevThingRec* door = MakePath(3);
    FramesLent lent(this);
    // Frame 3 (one past the last of three), -1 and 100 are refused by all three verbs: nothing is
    // sent and nothing moves.
    for (int frame : {3, -1, 100}) {
        Call("movetoframe", {door->index, frame, 1.0f});
        Call("skiptoframe", {door->index, frame, 1.0f});
        Call("jumptoframe", {door->index, frame, 1});
    }
    EXPECT_TRUE(gSent.empty());
    EXPECT_EQ(door->sector, &sectors[0]);
    // Traced speeds: movetoframe's 0.0 is sent as 0.50 and skiptoframe's 20.0 as 2.00. The last
    // number is the mode, 0 for a move and 1 for a skip.
    Call("movetoframe", {door->index, 2, 0.0f});
    Call("skiptoframe", {door->index, 1, 20.0f});
    EXPECT_EQ(gSent, (std::vector<std::string>{"20 " + std::to_string(door->index) + " 2 0.50 0",
                                               "20 " + std::to_string(door->index) + " 1 2.00 1"}));
    // Jumping puts the thing at frame 2's position, x = 2, in the sector given, 1.
    Call("jumptoframe", {door->index, 2, 1});
    EXPECT_FLOAT_EQ(door->position.x, 2.0f);
    EXPECT_EQ(door->sector, &sectors[1]);
}

TEST_F(ThingVerbTest, WaitingForAStopOnlyWhileTheThingMoves)
{
    std::vector<std::string> printed;
    // A static pointer to the local vector, because the spy lambda cannot capture.
    static std::vector<std::string>* out;
    out = &printed;
    Spy(&drevConsole_calls.print, +[](const char* text) { out->push_back(text); });
    drevThingRec* door = MakePath(2);
    // A path thing standing still does not suspend the cog.
    Call("waitforstop", {door->index});
    EXPECT_EQ(cog.runState, DREVCOG_RUNNING);
    door->path.pathFlags = DREVPATH_ROTATING;
    // Rotating alone counts as moving, and the trace flag makes the wait print its line.
    cog.flags = DREVCOG_FLAG_TRACE;
    Call("waitforstop", {door->index});
    EXPECT_EQ(cog.runState, DREVCOG_WAITING);
    EXPECT_EQ(cog.waitArg, (uint32_t)door->index);
    EXPECT_EQ(printed, std::vector<std::string>{"Cog door.cog: Waiting for stop on object " +
                                                std::to_string(door->index) + ".\n"});
    door->path.pathFlags = 0;
    door->path.curFrame = 1;
    door->path.goalFrame = 2;
    // The current and goal frames are read straight from the path fields.
    EXPECT_EQ(CallInt("getcurframe", {door->index}), 1);
    EXPECT_EQ(CallInt("getgoalframe", {door->index}), 2);
}

// The thing wears the fixture's puppet. Its tracks start with ids 0x10007 upward, so a preset id
// can be told apart from one a verb writes.
struct PuppetVerbTest : ThingVerbTest {
    rendPuppet puppet{};
    std::vector<rendKeyframe*> keyframes{nullptr};
    drevThingRec* Puppeted(int type)
    {
        drevThingRec* t = Make(type);
        t->renderObj.puppet = &puppet;
        for (int i = 0; i < RENDPUPPET_MAX_TRACKS; i++)
            puppet.aTracks[i].hostId = 0x10000u | (uint32_t)(i + 7);
        return t;
    }
};

TEST_F(PuppetVerbTest, KeyframesPlayUnlessTheLocalPlayerIsDead)
{
    // What the puppet's tracks play: "low-high" priorities of each track
    // holding the keyframe.
    static rendKeyframe keyframe;
    keyframe = rendKeyframe{};
    auto played = [this] {
        std::vector<std::string> out;
        for (const rendPuppetTrack& t : puppet.aTracks)
            if (t.keyframe == &keyframe)
                out.push_back(std::to_string(t.lowPriority) + "-" + std::to_string(t.highPriority));
        return out;
    };
    // The single keyframe becomes the world's keyframe 0; keyframe 1 does not exist.
    world->aKeyframes = &keyframe;
    world->numKeyframes = 1;
    drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
    drevThingRec* p = Puppeted(DREVTHING_PLAYER);
    // Tracks 0 and 1 are busy, so the keyframe goes to track 2.
    puppet.aTracks[0].flags = puppet.aTracks[1].flags = RENDPUPPET_TRACK_IN_USE;
    // The player becomes the local player, so the death check applies to it.
    drevPlayer_pLocalThing = p;
    // At 0.5 health the local player counts as dead: -1, and no track is used.
    p->actor.health = 0.5f;
    EXPECT_EQ(CallInt("playkey", {p->index, 0, 3, 0x14}), -1);
    EXPECT_TRUE(played().empty());
    p->actor.health = 1.0f;
    // Arguments: thing, keyframe 0, priority 3, flags 0x14. The track number, 2, is returned.
    EXPECT_EQ(CallInt("playkey", {p->index, 0, 3, 0x14}), 2);
    EXPECT_EQ(CallInt("playkey", {p->index, 1, 3, 0x14}), -1); // no such keyframe
    EXPECT_EQ(played(), std::vector<std::string>{"3-5"});
    EXPECT_EQ(puppet.aTracks[2].keyframe, &keyframe);
    // The track's id is this machine's (player 0) and the track's number.
    EXPECT_EQ(puppet.aTracks[2].hostId, 0x10003u);
    // The send carries the flags as given (0x14 is 20), the priority, and the track's new id.
    EXPECT_EQ(gSent, std::vector<std::string>{"9 " + std::to_string(p->index) + " 20 3 " + std::to_string(0x10003)});
    world->aKeyframes = nullptr;
    world->numKeyframes = 0;
}

// A key's root motion is measured from where a path thing stands when the
// key starts, moving or not; a moving thing stops first.
TEST_F(PuppetVerbTest, KeyOnAPathThingAnchorsItWhereItStands)
{
    static rendKeyframe keyframe;
    keyframe = rendKeyframe{};
    world->aKeyframes = &keyframe;
    world->numKeyframes = 1;
    // Once standing still and once moving; both cases end with savedOrient at (3, 4, 5) and no
    // motion.
    for (const uint32_t pathFlags : {0u, (uint32_t)DREVPATH_MOVING}) {
        SCOPED_TRACE(pathFlags);
        puppet = rendPuppet{};
        drevThingRec* door = Make(DREVTHING_COG, DREVTHING_MOVE_PATH);
        door->renderObj.puppet = &puppet;
        door->position = {3.0f, 4.0f, 5.0f};
        door->path.savedOrient.pos = {0.0f, 0.0f, 0.0f};
        door->path.pathFlags = pathFlags;
        EXPECT_GE(CallInt("playkey", {door->index, 0, 1, 0}), 0);
        EXPECT_EQ(door->path.savedOrient.pos.x, 3.0f);
        EXPECT_EQ(door->path.savedOrient.pos.y, 4.0f);
        EXPECT_EQ(door->path.savedOrient.pos.z, 5.0f);
        EXPECT_EQ(door->path.pathFlags & DREVPATH_MOVING, 0u);
    }
    world->aKeyframes = nullptr;
    world->numKeyframes = 0;
}

TEST_F(PuppetVerbTest, StopKeyAndModesCheckTheirRanges)
{
    // The play-mode spy accepts submode 44 only.
    Spy(&drevPuppet_calls.playMode, +[](drevThingRec*, int submode, void*) { return submode == 44 ? 1 : -1; });
    drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
    drevThingRec* t = Puppeted(DREVTHING_ACTOR);
    // Every track plays a keyframe; the stops show in the tracks' flags.
    rendKeyframe keyframe{};
    for (rendPuppetTrack& track : puppet.aTracks) {
        track.keyframe = &keyframe;
        track.flags = RENDPUPPET_TRACK_IN_USE | RENDPUPPET_TRACK_PLAYING;
    }
    auto stops = [this] {
        int n = 0;
        for (const rendPuppetTrack& track : puppet.aTracks)
            n += track.flags != (RENDPUPPET_TRACK_IN_USE | RENDPUPPET_TRACK_PLAYING);
        return n;
    };
    // Neither stop takes effect: one names track 4, the other has a negative fade.
    Call("stopkey", {t->index, 4, 0.0f});
    Call("stopkey", {t->index, 0, -1.0f});
    EXPECT_EQ(stops(), 0);
    // Stopping track 3 over 0.5 s sets it fading out at 1 / 0.5 = 2.0 per second. The send names
    // the track by its id, 0x1000a.
    Call("stopkey", {t->index, 3, 0.5f});
    EXPECT_EQ(stops(), 1);
    EXPECT_TRUE(puppet.aTracks[3].flags & RENDPUPPET_TRACK_FADING_OUT);
    EXPECT_FLOAT_EQ(puppet.aTracks[3].fadeRate, 2.0f);
    // Without a puppet class, playmode gives -1 even though the spy would accept 44.
    EXPECT_EQ(CallInt("playmode", {t->index, 44}), -1); // no puppet class
    drevPuppetClass puppetClass{};
    drevPuppetState state{};
    state.modeRow = 4;
    t->puppetClass = &puppetClass;
    // getmajormode needs both the class and a state; with the state set it reads modeRow, 4.
    EXPECT_EQ(CallInt("getmajormode", {t->index}), -1);
    t->puppetState = &state;
    EXPECT_EQ(CallInt("getmajormode", {t->index}), 4);
    EXPECT_EQ(CallInt("playmode", {t->index, 45}), -1);
    // The accepted mode is sent with track 1's id, 0x10008.
    EXPECT_EQ(CallInt("playmode", {t->index, 44}), 1);
    EXPECT_EQ(gSent, (std::vector<std::string>{"27 " + std::to_string(0x1000a), "19 44 " + std::to_string(0x10008)}));
    t->puppetClass = nullptr;
    t->puppetState = nullptr;
}

TEST_F(ThingVerbTest, JointsNameOnlyNodesOfTheModel)
{
    rendModel model{};
    model.numNodes = 3;
    std::vector<int32_t> hidden(3, 0);
    std::vector<rendVector3> extra(3, rendVector3{});
    drevPuppetClass puppetClass{};
    for (int i = 0; i < DREVPUPPET_NUM_JOINTS; i++)
        puppetClass.joints[i] = -1;
    puppetClass.joints[0] = 2;
    puppetClass.joints[1] = 7; // a puppet file may name a node the model does not have
    drevThingRec* t = Make(DREVTHING_ACTOR);
    t->renderObj.type = RENDTHING_MODEL;
    t->renderObj.model = &model;
    t->renderObj.aNodeHidden = hidden.data();
    t->renderObj.aNodeExtraAngles = extra.data();
    t->puppetClass = &puppetClass;
    // Joint 10, and joint 1 whose node 7 is past the model's three nodes, hide nothing.
    Call("amputatejoint", {t->index, 10});
    Call("amputatejoint", {t->index, 1});
    EXPECT_EQ(hidden, (std::vector<int32_t>{0, 0, 0}));
    Call("amputatejoint", {t->index, 0});
    EXPECT_EQ(hidden[2], 1);
    // Only joint 0's angle lands, on node 2's x. Joint 1 and joint -1 change nothing, and reading
    // joint 1 gives -1.
    Call("setthingjointangle", {t->index, 0, 30.0f});
    Call("setthingjointangle", {t->index, 1, 45.0f});
    Call("setthingjointangle", {t->index, -1, 45.0f});
    EXPECT_FLOAT_EQ(extra[2].x, 30.0f);
    EXPECT_FLOAT_EQ(CallFlex("getthingjointangle", {t->index, 0}), 30.0f);
    EXPECT_FLOAT_EQ(CallFlex("getthingjointangle", {t->index, 1}), -1.0f);
    // The render object is reset so it no longer points at this test's vectors.
    t->renderObj = rendThing{};
    rendThing_Init(&t->renderObj, t);
    t->puppetClass = nullptr;
}

TEST_F(ThingVerbTest, ModelsAreSwappedAndAnnouncedByName)
{
    rendModel models2[2]{};
    strcpy(models2[0].name, "crate.3do");
    strcpy(models2[1].name, "barrel.3do");
    models2[0].index = 0;
    models2[1].index = 1;
    world->aModels = models2;
    world->numModels = 2;
    drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
    drevThingRec* t = Make(DREVTHING_GHOST);
    // With no model at first, the read gives -1.
    EXPECT_EQ(CallInt("getthingmodel", {t->index}), -1);
    // setthingmodel returns the previous model's index, or -1 when there was none.
    EXPECT_EQ(CallInt("setthingmodel", {t->index, 1}), -1); // had none
    EXPECT_EQ(CallInt("getthingmodel", {t->index}), 1);
    EXPECT_EQ(CallInt("setthingmodel", {t->index, 1}), -1); // already that model: refused
    EXPECT_EQ(CallInt("setthingmodel", {t->index, 0}), 1);
    // Model 2 is past the world's two models: -1.
    EXPECT_EQ(CallInt("setthingmodel", {t->index, 2}), -1);
    // Each accepted change is sent, naming the new model.
    EXPECT_EQ(gSent, (std::vector<std::string>{"7 barrel.3do", "7 crate.3do"}));
    t->renderObj = rendThing{};
    rendThing_Init(&t->renderObj, t);
}

TEST_F(ThingVerbTest, LightsSetAtOnceOrRamp)
{
    drevAnim_Reset();
    drevThingRec* t = Make(DREVTHING_GHOST);
    // The thing's light ramps the animation slots hold, in the order they
    // were started: "target rate loop".
    auto ramps = [t] {
        std::vector<std::string> out;
        for (const drevAnimSlot& slot : drevAnim_aSlots) {
            if (!(slot.flags & DREVANIM_THING_LIGHT) || slot.thing != t)
                continue;
            char text[64];
            snprintf(text, sizeof text, "%.2f %.2f %d", (double)slot.lightTarget, (double)slot.lightRate,
                     (slot.flags & DREVANIM_LOOP) ? 1 : 0);
            out.push_back(text);
        }
        return out;
    };
    // An intensity of zero turns the light flag off.
    Call("setthinglight", {t->index, 0.0f, 0.0f});
    EXPECT_FALSE(t->flags & DREVTHING_LIGHT);
    Call("thinglight", {t->index, 0.5f, 0.0f});
    EXPECT_FLOAT_EQ(CallFlex("getthinglight", {t->index}), 0.5f);
    EXPECT_TRUE(t->flags & DREVTHING_LIGHT);
    // A negative intensity is ignored.
    Call("setthinglight", {t->index, -1.0f, 0.0f});
    EXPECT_FLOAT_EQ(t->lightIntensity, 0.5f);
    // With a time of 2 s the intensity does not change now. Instead a ramp to 0.8 starts, at (0.8
    // - 0.5) / 2 = 0.15 per second.
    Call("setthinglight", {t->index, 0.8f, 2.0f});
    EXPECT_FLOAT_EQ(t->lightIntensity, 0.5f);
    // Arguments: thing, from, to, period. The intensity jumps to the start value, 0.2, and the id
    // of a looped ramp slot is returned.
    const int id = CallInt("thinglightanim", {t->index, 0.2f, 1.0f, 4.0f});
    EXPECT_FLOAT_EQ(t->lightIntensity, 0.2f);
    const drevAnimSlot* loop = drevAnim_GetById((uint32_t)id);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->thing, t);
    // From 0.3 to 0.3 there is nothing to ramp: no slot, -1.
    EXPECT_EQ(CallInt("thinglightanim", {t->index, 0.3f, 0.3f, 4.0f}), -1);
    EXPECT_FLOAT_EQ(t->lightIntensity, 0.3f);
    // A downward pair (0.5 to 0.4) and a period of 0 are both refused.
    EXPECT_EQ(CallInt("thinglightanim", {t->index, 0.5f, 0.4f, 4.0f}), -1);
    EXPECT_EQ(CallInt("thinglightanim", {t->index, 0.1f, 0.4f, 0.0f}), -1);
    // 0.5 to 0.8 over 2 s once; 0.2 to 1.0 over half the 4 s period, looped.
    EXPECT_EQ(ramps(), (std::vector<std::string>{"0.80 0.15 0", "1.00 0.40 1"}));
    drevAnim_Reset();
}

TEST_F(ThingVerbTest, RenderModesWantedAndCurrent)
{
    drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
    drevThingRec* t = Make(DREVTHING_GHOST);
    const char* pairs[][2] = {{"getthinggeomode", "setthinggeomode"},       {"getthinglightmode", "setthinglightmode"},
                              {"getthingtexmode", "setthingtexmode"},       {"getthingcurgeomode", "setthingcurgeomode"},
                              {"getthingcurlightmode", "setthingcurlightmode"}, {"getthingcurtexmode", "setthingcurtexmode"}};
    // Each pair is set to a different value, 1 to 6, and read back.
    int value = 1;
    for (auto& p : pairs) {
        Call(p[1], {t->index, value});
        EXPECT_EQ(CallInt(p[0], {t->index}), value) << p[0];
        value++;
    }
    ASSERT_EQ(drevThing_NumQueued(), 1); // only the current geometry mode is sent
    EXPECT_EQ(drevThing_QueuedEntry(0)->bits, DREVTHING_SYNC_STATE);
    drevThing_FlushSync();
}

// ---- Actors, weapons, particles, items and inventory -------------------------------------------------

TEST_F(ThingVerbTest, ActorPropertiesOnlyOnActors)
{
    drevThingRec* a = Make(DREVTHING_ACTOR);
    drevThingRec* w = Make(DREVTHING_WEAPON);
    a->actor.maxHeadPitch = 80.0f;
    // The head-pitch setters return the previous value: 80, then 0 for a minimum never set.
    EXPECT_FLOAT_EQ(CallFlex("setthingmaxheadpitch", {a->index, 80.0f}), 80.0f);
    EXPECT_FLOAT_EQ(CallFlex("setthingminheadpitch", {a->index, -70.0f}), 0.0f);
    EXPECT_FLOAT_EQ(a->actor.minHeadPitch, -70.0f);
    // setheadlightintensity returns the value it set.
    EXPECT_FLOAT_EQ(CallFlex("setheadlightintensity", {a->index, 0.7f}), 0.7f);
    EXPECT_FLOAT_EQ(CallFlex("getheadlightintensity", {a->index, 123.0f}), 0.7f);
    // Written with one argument, the thing's index is the ignored number and
    // the thing comes from below it.
    cog.stackCount = 0;
    drevCogInterp_PushInt(&cog, a->index);
    drevCogInterp_PushInt(&cog, w->index);
    verbs["getheadlightintensity"](&cog);
    ASSERT_EQ(cog.stackCount, 1u);
    EXPECT_FLOAT_EQ(cog.stack[0].flex, 0.7f);
    // On a weapon, the setter gives -1.
    EXPECT_FLOAT_EQ(CallFlex("setheadlightintensity", {w->index, 0.7f}), -1.0f);
    Call("setactorheadpyr", {a->index, Vec(10, 20, 0)});
    EXPECT_FLOAT_EQ(CallVec("getactorheadpyr", {a->index}).y, 20.0f);
    Call("setthingfireoffset", {a->index, Vec(0, 0.1f, 0)});
    EXPECT_FLOAT_EQ(CallVec("getthingfireoffset", {a->index}).y, 0.1f);
    float damage = w->weapon.damage;
    Call("setthingfireoffset", {w->index, Vec(9, 9, 9)}); // would land in the weapon's own fields
    EXPECT_FLOAT_EQ(w->weapon.damage, damage);
    // Reading a weapon's fire offset gives zeros.
    EXPECT_FLOAT_EQ(CallVec("getthingfireoffset", {w->index}).x, 0.0f);
    Call("setactorextraspeed", {a->index, 1.5f});
    EXPECT_FLOAT_EQ(*drevActor_GetExtraSpeed(a), 1.5f);
}

TEST_F(ThingVerbTest, ActorWeaponsAndHoming)
{
    // The bin maps to bin + 100, so a player's weapon read can be told apart from a template
    // index.
    Spy(&drevInventory_calls.binToWeapon, +[](int bin) { return bin + 100; });
    drevThingRec* a = Make(DREVTHING_ACTOR);
    drevThingRec* p = Make(DREVTHING_PLAYER);
    drevThingRec* cam = Make(DREVTHING_CAMERA);
    // Slot 1 takes template 2 and slot 2 takes template 3; slot 3 is refused.
    Call("setactorweapon", {a->index, 1, 2});
    Call("setactorweapon", {a->index, 2, 3});
    Call("setactorweapon", {a->index, 3, 1});
    EXPECT_EQ(a->actor.weapon, &templates[2]);
    EXPECT_EQ(a->actor.weapon2, &templates[3]);
    EXPECT_EQ(CallInt("getactorweapon", {a->index, 1}), 2);
    // Slot 0 reads -1, and a camera reads nothing at all.
    EXPECT_EQ(CallInt("getactorweapon", {a->index, 0}), -1);
    EXPECT_TRUE(Call("getactorweapon", {cam->index, 1}).empty());
    Call("setactorweapon", {p->index, 1, 2});
    // For a player, slot 1 reads through binToWeapon: 2 + 100 = 102. getactorweapon2 gives the
    // plain index, 2.
    EXPECT_EQ(CallInt("getactorweapon", {p->index, 1}), 102);
    EXPECT_EQ(CallInt("getactorweapon2", {p->index, 1}), 2);
    // Template 0 clears the weapon.
    Call("setactorweapon", {a->index, 1, 0});
    EXPECT_EQ(a->actor.weapon, nullptr);

    drevThingRec* shot = Make(DREVTHING_WEAPON);
    // A turn rate of 0 sets no target; 45 sets both the target and the rate.
    Call("setweapontarget", {shot->index, a->index, 0.0f});
    EXPECT_EQ(shot->weapon.homingTarget, nullptr);
    Call("setweapontarget", {shot->index, a->index, 45.0f});
    EXPECT_EQ(shot->weapon.homingTarget, a);
    EXPECT_FLOAT_EQ(shot->weapon.turnRate, 45.0f);
}

TEST_F(ThingVerbTest, ParticlesAndItems)
{
    static std::vector<std::string> taken;
    taken.clear();
    // In a session a client's take goes to the host: "item taker".
    Spy(&drevNetThing_calls.requestTakeItem, +[](drevThingRec* item, drevThingRec* taker, uint32_t) {
        taken.push_back(std::to_string(item->index) + " " + std::to_string(taker->index));
    });
    drevThingRec* cloud = Make(DREVTHING_PARTICLE);
    drevThingRec* ghost = Make(DREVTHING_GHOST);
    const char* pairs[][2] = {{"getparticlesize", "setparticlesize"},
                              {"getparticlegrowthspeed", "setparticlegrowthspeed"},
                              {"getparticletimeoutrate", "setparticletimeoutrate"}};
    // The values 0.5, 1.5 and 2.5 go through the three pairs; on a ghost every read gives -1.
    float value = 0.5f;
    for (auto& p : pairs) {
        Call(p[1], {cloud->index, value});
        EXPECT_FLOAT_EQ(CallFlex(p[0], {cloud->index}), value) << p[0];
        EXPECT_FLOAT_EQ(CallFlex(p[0], {ghost->index}), -1.0f) << p[0];
        value += 1.0f;
    }
    drevThingRec* item = Make(DREVTHING_ITEM);
    item->item.respawn = 30.0f;
    EXPECT_FLOAT_EQ(CallFlex("getthingrespawn", {item->index}), 30.0f);
    // Respawn belongs to items only: for a ghost nothing is pushed.
    EXPECT_TRUE(Call("getthingrespawn", {ghost->index}).empty());
    const uint32_t session = drevGameState[DREVGAME_SESSION];
    // The session is marked multiplayer for the takes and restored afterwards.
    drevGameState[DREVGAME_SESSION] |= DREVGAME_MULTIPLAYER;
    // A ghost as the item and kBadThing as the taker are both refused; only the third take reaches
    // the host.
    Call("takeitem", {ghost->index, cloud->index});
    Call("takeitem", {item->index, kBadThing});
    Call("takeitem", {item->index, cloud->index});
    drevGameState[DREVGAME_SESSION] = session;
    // Taken as a client (not deciding for the session): sent to the host.
    EXPECT_EQ(taken, std::vector<std::string>{std::to_string(item->index) + " " + std::to_string(cloud->index)});
}

TEST_F(ThingVerbTest, InventoryBinsOfPlayerThings)
{
    static std::vector<std::string> calls;
    calls.clear();
    // Weapon number n maps to bin n + 20, and weapon 0 to no bin.
    Spy(&drevInventory_calls.weaponToBin, +[](int weapon) { return weapon == 0 ? -1 : weapon + 20; });
    // A bin's amount reads as its own number, so each read shows which bin was used.
    Spy(&drevInventory_calls.getBinAmount, +[](drevThingRec*, int bin) { return (float)bin; });
    Spy(&drevInventory_calls.setBinAmount, +[](drevThingRec*, int bin, float amount) {
        calls.push_back("set " + std::to_string(bin) + " " + std::to_string((int)amount));
        return amount;
    });
    Spy(&drevInventory_calls.changeBinAmount, +[](drevThingRec*, int bin, float delta) { return bin + delta; });
    Spy(&drevInventory_calls.getBinMin, +[](drevThingRec*, int) { return 1.0f; });
    Spy(&drevInventory_calls.getBinMax, +[](drevThingRec*, int) { return 50.0f; });
    static drevCogRec binCog{};
    binCog.index = 2;
    Spy(&drevInventory_calls.getBinCog,
        +[](drevThingRec*, int bin) -> drevCogRec* { return bin == 40 ? &binCog : nullptr; });
    Spy(&drevInventory_calls.setCurWeapon,
        +[](drevThingRec*, int bin) { calls.push_back("cur " + std::to_string(bin)); });
    Spy(&drevInventory_calls.getCurWeapon, +[](drevThingRec*) { return 23; });
    // Backing store for a non-null player record on the player thing.
    alignas(8) static unsigned char playerRecord[64];
    drevThingRec* p = Make(DREVTHING_PLAYER);
    p->actor.player = (drevPlayerRec*)playerRecord;
    drevThingRec* a = Make(DREVTHING_ACTOR);

    EXPECT_FLOAT_EQ(CallFlex("getinv", {p->index, 3}), 23.0f); // weapon number 3
    // 11 is read as a bin directly.
    EXPECT_FLOAT_EQ(CallFlex("getinv", {p->index, 11}), 11.0f);
    EXPECT_FLOAT_EQ(CallFlex("getinv", {p->index, 0}), 0.0f); // no bin for weapon 0
    // Bins 200 and -2 are out of range and read 0; an actor has no inventory and reads 0.
    EXPECT_FLOAT_EQ(CallFlex("getinv", {p->index, 200}), 0.0f);
    EXPECT_FLOAT_EQ(CallFlex("getinv", {p->index, -2}), 0.0f);
    EXPECT_FLOAT_EQ(CallFlex("getinv", {a->index, 11}), 0.0f);
    // getinvmin on an actor gives -1; on a player it gives the spy's 1.
    EXPECT_FLOAT_EQ(CallFlex("getinvmin", {a->index, 11}), -1.0f);
    EXPECT_FLOAT_EQ(CallFlex("getinvmin", {p->index, 11}), 1.0f);
    // 199 is still a bin; 200 is not.
    EXPECT_FLOAT_EQ(CallFlex("getinvmax", {p->index, 199}), 50.0f);
    EXPECT_FLOAT_EQ(CallFlex("getinvmax", {p->index, 200}), -1.0f);
    // A change returns the new amount: 12 + 3 = 15.
    EXPECT_FLOAT_EQ(CallFlex("changeinv", {p->index, 12, 3.0f}), 15.0f);
    // Only bin 40 has a cog, index 2.
    EXPECT_EQ(CallInt("getinvcog", {p->index, 40}), 2);
    EXPECT_EQ(CallInt("getinvcog", {p->index, 41}), -1);
    EXPECT_EQ(CallInt("getcurinvweapon2", {p->index}), 23);
    EXPECT_EQ(CallInt("getcurinvweapon2", {a->index}), -1);
    // setinv on weapon 2 writes bin 22; bin 250 is refused without a call.
    Call("setinv", {p->index, 2, 7.0f});
    Call("setinv", {p->index, 250, 7.0f});
    // -5 reaches setCurWeapon as -1, 4 maps to bin 24, 60 passes through unchanged, and an actor
    // makes no call.
    Call("setcurinvweapon", {p->index, -5});
    Call("setcurinvweapon", {p->index, 4});
    Call("setcurinvweapon", {p->index, 60});
    Call("setcurinvweapon", {a->index, 4});
    EXPECT_EQ(calls, (std::vector<std::string>{"set 22 7", "cur -1", "cur 24", "cur 60"}));
}

} // namespace
