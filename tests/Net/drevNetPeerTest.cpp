// A joined member that sends crafted game messages, over the fake transport:
// Ann hosts (player 0, id 100), Bob (player 1, id 101) and Cid (player 2,
// id 102) are members. Each case runs on one machine, the host or Cid's, with
// one message from one sender. A member's message about another machine's
// player, or with a float that is no number or lies far outside the level,
// is refused with a log line and leaves the machine as it was; the same
// kind of message from the machine that owns what it speaks for still works.
#include "Cog/drevCog.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Net/drevMulti.h"
#include "Net/drevNetThing.h"
#include "Net/drevNetWorld.h"
#include "World/drevScriptMsg.h"
#include "World/drevTemplate.h"
#include "World/drevThing.h"
#include "netTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

enum { kAnn = 0, kBob = 1, kCid = 2, kNearItem = 3, kFarItem = 4 };
constexpr int kAnnId = 100, kBobId = 101, kCidId = 102;
// The bins of the items file: two weapons, each with a script that names
// what it fires, and the bolts, which go into a backpack.
enum { kBinBlade = 2, kBinBow = 3, kBinBolts = 11 };
constexpr int kSector0 = 0, kSector1 = 1;
// Bob's numbering of the things he makes: (player 1 + 1) << 16.
constexpr uint32_t kBobShot = 0x20001, kAnnShot = 0x10001;

genLevel ThreePlayerLevel()
{
    genLevel level = genLevel_Demo();
    level.things = {
        {0, "walkplayer", "ann", {0.5f, 0.5f, 0.5f}, {}, kSector0, -1, ""},
        {1, "walkplayer", "bob", {1.5f, 1.5f, 0.5f}, {}, kSector0, -1, ""},
        {2, "walkplayer", "cid", {3.0f, 1.0f, 0.5f}, {}, kSector1, -1, ""},
        // Half a unit from Bob, within his touch.
        {3, "healthpack", "near", {1.5f, 1.0f, 0.1f}, {}, kSector0, -1, ""},
        // 2.2 units from Bob.
        {4, "ammobox", "far", {3.7f, 1.5f, 0.1f}, {}, kSector1, -1, ""},
    };
    level.templates.push_back("+cut none type=weapon typeflags=0x2001 damage=12 range=0.5");
    level.templates.push_back("+bolt none type=weapon move=physics size=0.03 movesize=0.03 physflags=0x200 "
                              "vel=(0/0.5/0) typeflags=0x1 damage=35");
    level.templates.push_back("+backpack none type=item");
    level.thingSlots = 16;
    return level;
}

// A bin's script as far as a shot's judge reads it: one template among its
// symbols, as a weapon's script names what it fires.
struct NamingScript {
    drevCogSymbol symbol{};
    drevCogSymbolTable table{};
    drevCogSymbolDesc desc{};
    drevCogScriptRec script{};
    drevCogRec cog{};
    drevCogRec* Naming(const char* templateName)
    {
        const drevThingRec* templ = drevTemplate_LoadByName(templateName);
        symbol = drevCogSymbol{};
        symbol.value.type = DREVCOG_VALUE_INT;
        symbol.value.intValue = templ ? (int32_t)templ->index : -1;
        table = drevCogSymbolTable{};
        table.symbols = &symbol;
        table.count = table.capacity = 1;
        desc = drevCogSymbolDesc{};
        desc.type = DREVCOG_DESC_TEMPLATE;
        script = drevCogScriptRec{};
        script.descs = &desc;
        script.numDescs = 1;
        cog = drevCogRec{};
        cog.script = &script;
        cog.symbolTable = &table;
        return &cog;
    }
};

constexpr drevBinState kHeld{1.0f, 0.0f, DREVBINSTATE_AVAILABLE, -1.0f, -1.0f, -1.0f};
constexpr drevBinState kLost{0.0f, 0.0f, 0, -1.0f, -1.0f, -1.0f};

enum Machine { kOnHost, kOnCid };

// What a machine holds that a message could change.
struct ThingView {
    int type;
    uint32_t flags;
    rendVector3 pos, vel;
    float health;
    bool operator==(const ThingView& o) const
    {
        return type == o.type && flags == o.flags && pos.x == o.pos.x && pos.y == o.pos.y && pos.z == o.pos.z &&
               vel.x == o.vel.x && vel.y == o.vel.y && vel.z == o.vel.z && health == o.health;
    }
};
struct MachineView {
    std::vector<ThingView> things;
    int scores[3][4];
    bool operator==(const MachineView& o) const
    {
        return things == o.things && memcmp(scores, o.scores, sizeof scores) == 0;
    }
};

struct NetPeerTest : NetWorldFixture {
    NetPeerTest() { makeLevel = ThreePlayerLevel; }

    drevBinDef savedDefs[DREVINVENTORY_NUM_BINS];
    NamingScript bladeScript, bowScript;
    void SetUp() override
    {
        NetWorldFixture::SetUp();
        memcpy(savedDefs, drevInventory_aBinDefs, sizeof savedDefs);
    }
    // The items file's bins, read for this level: the scripts name its templates.
    void DefineBins()
    {
        memset(drevInventory_aBinDefs, 0, sizeof drevInventory_aBinDefs);
        drevInventory_DefineBin(kBinBlade, bladeScript.Naming("+cut"), "blade", 0, 1, DREVBIN_WEAPON);
        drevInventory_DefineBin(kBinBow, bowScript.Naming("+bolt"), "crossbow", 0, 1, DREVBIN_WEAPON);
        drevInventory_DefineBin(kBinBolts, nullptr, "bolts", 0, 100, DREVBIN_BACKPACK);
    }
    drevBinState& Bin(int slot, int bin) { return Slot(slot)->actor.player->aBins[bin]; }

    drevThingRec* Slot(int i) { return &world->aThings[i]; }

    // Two cogs in place of the level's: 0 is marked local (a class or bin
    // script every machine runs for itself), 1 is a level script the host runs.
    drevCogScriptRec script{};
    drevCogRec cogs[2] = {};
    drevCogRec* levelCogs = nullptr;
    int numLevelCogs = 0;
    void GiveCogs()
    {
        for (int i = 0; i < 2; i++) {
            cogs[i] = drevCogRec{};
            cogs[i].index = (uint32_t)i;
            cogs[i].script = &script;
        }
        cogs[0].flags = DREVCOG_FLAG_LOCAL;
        levelCogs = world->aCogs;
        numLevelCogs = world->numCogs;
        world->aCogs = cogs;
        world->numCogs = 2;
    }
    void TakeCogsBack()
    {
        if (!levelCogs && !numLevelCogs)
            return;
        world->aCogs = levelCogs;
        world->numCogs = numLevelCogs;
        levelCogs = nullptr;
        numLevelCogs = 0;
    }
    void TearDown() override
    {
        TakeCogsBack();
        memcpy(drevInventory_aBinDefs, savedDefs, sizeof savedDefs);
        NetWorldFixture::TearDown();
    }

    // This machine as one of the session's three.
    void Become(Machine m)
    {
        TakeCogsBack();
        Fresh();
        const int local = m == kOnHost ? kAnn : kCid;
        Players(3, local);
        gNet.hostNetId = kAnnId;
        drevMulti_bHost = m == kOnHost;
        drevGameState[DREVGAME_SESSION] |= DREVGAME_MULTIPLAYER;
        for (int n = 0; n < 3; n++) {
            ASSERT_EQ(drevPlayer_JoinSlot(n, 100 + n), 1);
            drevPlayerRec& p = drevPlayer_aPlayers[n];
            p.kills = p.killed = p.suicides = p.score = 0;
        }
        drevPlayer_MakeLocal(local);
        DefineBins();
        // Every player holds the blade alone, and each machine was told so of the others at their joins.
        for (int n = 0; n < 3; n++) {
            for (drevBinState& s : Slot(n)->actor.player->aBins)
                s = kLost;
            Bin(n, kBinBlade) = kHeld;
        }
        // A machine that starts keeps no shot of another's from before.
        drevClock.totalMs += DREVNETTHING_HELD_BACK_MS + 1;
        gNet.sent.clear();
        ClearLog();
    }
    MachineView View()
    {
        MachineView v{};
        for (int i = 0; i <= world->lastThing; i++) {
            const drevThingRec* t = Slot(i);
            const bool actor = t->type == DREVTHING_PLAYER || t->type == DREVTHING_ACTOR;
            v.things.push_back({t->type, t->flags, t->position, t->physics.vel, actor ? t->actor.health : 0.0f});
        }
        for (int n = 0; n < 3; n++) {
            const drevPlayerRec& p = drevPlayer_aPlayers[n];
            v.scores[n][0] = p.kills;
            v.scores[n][1] = p.killed;
            v.scores[n][2] = p.suicides;
            v.scores[n][3] = p.score;
        }
        return v;
    }
    int Receive(int sender, uint16_t id, const std::vector<uint8_t>& payload)
    {
        Deliver(sender, id, 0, payload);
        return drevNetMsg_ProcessIncoming();
    }
    // A record of this machine's own builder for a thing, as its owner would send it.
    std::vector<uint8_t> Built(const std::function<void()>& build)
    {
        const size_t before = gNet.sent.size();
        build();
        EXPECT_EQ(gNet.sent.size(), before + 1);
        std::vector<uint8_t> bytes = gNet.sent.back().payload;
        gNet.sent.resize(before);
        return bytes;
    }
};

std::vector<uint8_t> PosBytes(uint32_t id, uint16_t sector, rendVector3 pos, rendVector3 vel = {0, 0, 0},
                              rendVector3 angles = {0, 0, 0}, float pitch = 0.0f)
{
    stdByteWriter w;
    w.U32(id);
    w.U16(0);
    w.U16(sector);
    PutVec(w, pos);
    PutVec(w, angles);
    w.U32(0x40);
    PutVec(w, vel);
    PutVec(w, 0, 0, 0);
    w.F32(pitch);
    return w.bytes;
}

std::vector<uint8_t> DeathBytes(uint32_t victim, uint32_t killer)
{
    stdByteWriter w;
    w.U32(victim);
    w.U32(killer);
    w.U8(0);
    return w.bytes;
}

// A shot of the thing at slot `shooter` from a point, in Bob's numbering unless given.
netTestShot Shot(uint32_t shooter, rendVector3 from, rendVector3 dir = {0, 1, 0}, float scale = 1.0f,
                 uint32_t id = kBobShot)
{
    netTestShot s;
    s.shooter = shooter;
    s.from = from;
    s.dir = dir;
    s.scale = scale;
    s.id = id;
    return s;
}

// Bob's shot of the template from where he stands, along the first room.
netTestShot ShotOf(const char* templateName, uint32_t id)
{
    netTestShot s = Shot(kBob, {1.5f, 1.5f, 0.5f}, {1, 0, 0}, 1.0f, id);
    s.templ = (uint16_t)drevTemplate_LoadByName(templateName)->index;
    return s;
}
netTestShot BoltShot(uint32_t id) { return ShotOf("+bolt", id); }

// A player's bin as its machine tells of it.
std::vector<uint8_t> BinBytes(uint16_t slot, uint16_t bin, const drevBinState& s)
{
    stdByteWriter w;
    w.U16(slot);
    w.U16(bin);
    w.F32(s.amount);
    w.U32(s.flags);
    w.F32(s.reserved);
    w.F32(s.activationTime);
    w.F32(s.repeatInterval);
    w.F32(s.nextRepeatTime);
    return w.bytes;
}

std::vector<uint8_t> TakeBytes(uint32_t item, uint32_t taker)
{
    stdByteWriter w;
    w.U32(item);
    w.U32(taker);
    return w.bytes;
}

std::vector<uint8_t> CreateBytes(uint16_t templ, rendVector3 pos, uint32_t netId)
{
    stdByteWriter w;
    w.U16(templ);
    w.U32(0xFFFFFFFFu);
    w.U32(kSector0);
    PutVec(w, pos);
    PutVec(w, 0, 1, 0);
    w.U32(netId);
    return w.bytes;
}

std::vector<uint8_t> AttachBytes(uint32_t thing, uint32_t parent, rendVector3 offset)
{
    stdByteWriter w;
    w.U32(thing);
    w.U16(DREVTHING_ATTACH_THING);
    w.U32(parent);
    PutVec(w, offset);
    return w.bytes;
}

std::vector<uint8_t> DestroyBytes(uint32_t thing)
{
    stdByteWriter w;
    w.U32(thing);
    return w.bytes;
}

std::vector<uint8_t> Put(std::vector<uint8_t> b, size_t at, float f)
{
    uint32_t u;
    memcpy(&u, &f, 4);
    for (int i = 0; i < 4; i++)
        b[at + i] = (uint8_t)(u >> (8 * i));
    return b;
}

std::vector<uint8_t> Put32(std::vector<uint8_t> b, size_t at, uint32_t u)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = (uint8_t)(u >> (8 * i));
    return b;
}

// Offsets in a state record of a player thing without a puppet.
constexpr size_t kStateFlagsAt = 28, kStateLightAt = 36;

// Every message a member might send to break or cheat the game, each on the
// machine it would hurt: refused with one line that says why, nothing of the
// machine changed, nothing passed on.
TEST_F(NetPeerTest, AMembersMessagesAboutOtherMachinesOrWithWildFloatsChangeNothing)
{
    const float nan = NAN, inf = INFINITY;
    struct Case {
        const char* what;
        Machine on;
        uint16_t id;
        std::function<std::vector<uint8_t>(NetPeerTest&)> bytes;
        const char* why;
    };
    const auto pos = [](uint32_t id, uint16_t sector, rendVector3 p, rendVector3 v = {0, 0, 0},
                        rendVector3 a = {0, 0, 0}, float pitch = 0.0f) {
        return [=](NetPeerTest&) { return PosBytes(id, sector, p, v, a, pitch); };
    };
    const auto fire = [](netTestShot s) {
        return [=](NetPeerTest& t) {
            netTestShot f = s;
            f.templ = (uint16_t)t.Slot(kNearItem)->templateThing->index;
            return netTest_FireBytes(f);
        };
    };
    const auto state = [](int slot, size_t at, uint32_t word, bool bFloat, float f) {
        return [=](NetPeerTest& t) {
            drevThingRec* thing = t.Slot(slot);
            std::vector<uint8_t> b =
                t.Built([&] { drevNetThing_SendState(thing, DREVNETMSG_TO_ALL, DREVNETMSG_OUT_NETWORK); });
            return bFloat ? Put(b, at, f) : Put32(b, at, word | thing->flags);
        };
    };
    const Case cases[] = {
        // Item 3: speaking for another machine's player or things.
        {"Bob moves Ann on her own machine", kOnHost, DREVNETMSG_THINGPOS, pos(kAnn, kSector0, {1.0f, 1.0f, 0.5f}),
         "does not run"},
        {"Bob moves Cid on Cid's machine", kOnCid, DREVNETMSG_THINGPOS, pos(kCid, kSector1, {3.5f, 1.0f, 0.5f}),
         "does not run"},
        {"Bob's NaN position for Cid", kOnCid, DREVNETMSG_THINGPOS, pos(kCid, kSector1, {nan, nan, nan}),
         "not finite"},
        {"Bob kills Ann", kOnHost, DREVNETMSG_DEATH, [](NetPeerTest&) { return DeathBytes(kAnn, kBob); },
         "does not own"},
        {"Bob kills Cid on the host", kOnHost, DREVNETMSG_DEATH, [](NetPeerTest&) { return DeathBytes(kCid, kBob); },
         "does not own"},
        {"Bob kills Cid on Cid's machine", kOnCid, DREVNETMSG_DEATH,
         [](NetPeerTest&) { return DeathBytes(kCid, kBob); }, "does not own"},
        {"Bob marks Ann dead", kOnHost, DREVNETMSG_THINGSTATE, state(kAnn, kStateFlagsAt, DREVTHING_DEAD, false, 0),
         "does not run"},
        {"Bob fires from Ann", kOnHost, DREVNETMSG_FIREPROJECTILE, fire(Shot(kAnn, {0.5f, 0.5f, 0.5f})),
         "does not own"},
        {"Bob fires from Cid on Cid's machine", kOnCid, DREVNETMSG_CREATEPROJECTILE,
         [&](NetPeerTest& t) {
             netTestShot s = Shot(kCid, {3.0f, 1.0f, 0.5f});
             s.msgId = DREVNETMSG_CREATEPROJECTILE;
             return fire(s)(t);
         },
         "does not own"},
        {"Bob's shot in Ann's numbering", kOnHost, DREVNETMSG_FIREPROJECTILE,
         fire(Shot(kBob, {1.5f, 1.5f, 0.5f}, {0, 1, 0}, 1.0f, kAnnShot)), "numbering"},
        {"Bob's shot starting beside Cid", kOnCid, DREVNETMSG_FIREPROJECTILE, fire(Shot(kBob, {2.9f, 1.0f, 0.5f})),
         "does not start at its shooter"},
        {"Bob takes the item 2.2 units away", kOnHost, DREVNETMSG_TAKEITEMREQUEST,
         [](NetPeerTest&) { return TakeBytes(kFarItem, kBob); }, "beyond the item's reach"},
        {"Bob takes an item for Cid", kOnHost, DREVNETMSG_TAKEITEMREQUEST,
         [](NetPeerTest&) { return TakeBytes(kNearItem, kCid); }, "does not own"},
        {"Bob asks Cid's machine for an item", kOnCid, DREVNETMSG_TAKEITEMREQUEST,
         [](NetPeerTest&) { return TakeBytes(kNearItem, kBob); }, "goes to the host"},
        {"Bob gives himself an item on Cid's machine", kOnCid, DREVNETMSG_TAKEITEM,
         [](NetPeerTest&) { return TakeBytes(kFarItem, kBob); }, "by the host alone"},
        {"Bob destroys Ann", kOnHost, DREVNETMSG_DESTROYTHING, [](NetPeerTest&) { return DestroyBytes(kAnn); },
         "does not run"},
        {"Bob attaches Ann to himself", kOnHost, DREVNETMSG_ATTACH,
         [](NetPeerTest&) { return AttachBytes(kAnn, kBob, {0, 0, 0}); }, "does not run"},
        {"Bob makes a thing in Cid's numbering", kOnCid, DREVNETMSG_CREATETHING,
         [](NetPeerTest& t) {
             return CreateBytes((uint16_t)t.Slot(kNearItem)->templateThing->index, {1.0f, 1.0f, 0.5f}, 0x30001);
         },
         "numbering"},
        {"Bob empties Ann's bins", kOnHost, DREVNETMSG_BINSTATE,
         [](NetPeerTest& t) {
             return t.Built([&] { drevNetWorld_SendBin(t.Slot(kAnn), 2, DREVNETMSG_TO_ALL, DREVNETMSG_OUT_NETWORK); });
         },
         "does not own"},
        {"Bob arms Cid with the crossbow", kOnCid, DREVNETMSG_BINSTATE,
         [](NetPeerTest&) { return BinBytes(kCid, kBinBow, kHeld); }, "does not own"},
        {"Bob tells of bolts, which are no weapon", kOnHost, DREVNETMSG_BINSTATE,
         [](NetPeerTest&) { return BinBytes(kBob, kBinBolts, {50.0f, 0.0f, DREVBINSTATE_AVAILABLE, -1, -1, -1}); },
         "other than a weapon"},
        {"Bob shoots a bolt holding only the blade", kOnHost, DREVNETMSG_FIREPROJECTILE,
         [](NetPeerTest&) { return netTest_FireBytes(BoltShot(kBobShot)); }, "does not hold"},
        {"Bob's bolt with its data, on Cid's machine", kOnCid, DREVNETMSG_CREATEPROJECTILE,
         [](NetPeerTest&) {
             netTestShot s = BoltShot(kBobShot);
             s.msgId = DREVNETMSG_CREATEPROJECTILE;
             return netTest_FireBytes(s);
         },
         "does not hold"},
        {"Bob sets Cid's firing state", kOnCid, DREVNETMSG_MUSICSTATE,
         [](NetPeerTest& t) { return t.Built([] { drevNetWorld_SendMusicState(-1, DREVNETMSG_OUT_NETWORK); }); },
         "other than the host"},
        // Item 2: Bob's own things, with floats that are no numbers or far outside the level.
        {"a NaN position", kOnHost, DREVNETMSG_THINGPOS, pos(kBob, kSector0, {nan, 1.0f, 0.5f}), "not finite"},
        {"a position far outside", kOnHost, DREVNETMSG_THINGPOS, pos(kBob, kSector0, {1e5f, 1.0f, 0.5f}),
         "far outside the level"},
        {"a NaN velocity", kOnHost, DREVNETMSG_THINGPOS, pos(kBob, kSector0, {1.5f, 1.5f, 0.5f}, {0, nan, 0}),
         "not finite"},
        {"a huge velocity", kOnHost, DREVNETMSG_THINGPOS, pos(kBob, kSector0, {1.5f, 1.5f, 0.5f}, {3e9f, 0, 0}),
         "velocity"},
        {"infinite angles", kOnHost, DREVNETMSG_THINGPOS, pos(kBob, kSector0, {1.5f, 1.5f, 0.5f}, {}, {0, inf, 0}),
         "not finite"},
        {"a NaN head pitch", kOnHost, DREVNETMSG_THINGPOS, pos(kBob, kSector0, {1.5f, 1.5f, 0.5f}, {}, {}, nan),
         "not finite"},
        {"a NaN light", kOnHost, DREVNETMSG_THINGSTATE, state(kBob, kStateLightAt, 0, true, nan), "not finite"},
        {"a NaN fire direction", kOnHost, DREVNETMSG_FIREPROJECTILE, fire(Shot(kBob, {1.5f, 1.5f, 0.5f}, {nan, 1, 0})),
         "not finite"},
        {"a huge fire scale", kOnHost, DREVNETMSG_FIREPROJECTILE,
         fire(Shot(kBob, {1.5f, 1.5f, 0.5f}, {0, 1, 0}, 1e30f)), "far too large"},
        {"a made thing far outside", kOnHost, DREVNETMSG_CREATETHING,
         [](NetPeerTest& t) {
             return CreateBytes((uint16_t)t.Slot(kNearItem)->templateThing->index, {0.5f, -1e7f, 0.5f}, kBobShot);
         },
         "far outside the level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Become(c.on);
        const std::vector<uint8_t> bytes = c.bytes(*this);
        const MachineView before = View();
        ASSERT_EQ(Receive(kBobId, c.id, bytes), 1);
        EXPECT_TRUE(before == View()) << "the machine changed";
        EXPECT_TRUE(Logged("refused")) << "no refusal logged";
        EXPECT_TRUE(Logged(c.why)) << (gLog.empty() ? "" : gLog.back());
        EXPECT_TRUE(SentWithId(DREVNETMSG_TAKEITEM).empty()) << "an item was given";
        EXPECT_EQ(drevThing_GetById(kBobShot), nullptr) << "a thing was made";
    }
}

// The same messages from the machine that owns what they speak for, and from
// the host for the things it runs (its scripts move and destroy things of any
// machine), still work.
TEST_F(NetPeerTest, TheOwnersMessagesStillWork)
{
    struct Case {
        const char* what;
        Machine on;
        int sender;
        uint16_t id;
        std::function<std::vector<uint8_t>(NetPeerTest&)> bytes;
        std::function<void(NetPeerTest&)> check;
    };
    const Case cases[] = {
        {"Bob moves himself", kOnHost, kBobId, DREVNETMSG_THINGPOS,
         [](NetPeerTest&) { return PosBytes(kBob, kSector0, {1.0f, 0.5f, 0.5f}); },
         [](NetPeerTest& t) { EXPECT_EQ(t.Slot(kBob)->position.x, 1.0f); }},
        {"the host's script moves Cid", kOnCid, kAnnId, DREVNETMSG_THINGPOS,
         [](NetPeerTest&) { return PosBytes(kCid, kSector1, {3.5f, 0.5f, 0.5f}); },
         [](NetPeerTest& t) { EXPECT_EQ(t.Slot(kCid)->position.x, 3.5f); }},
        {"Bob tells of his death", kOnHost, kBobId, DREVNETMSG_DEATH,
         [](NetPeerTest&) { return DeathBytes(kBob, kCid); },
         [](NetPeerTest& t) {
             EXPECT_TRUE(t.Slot(kBob)->flags & DREVTHING_DEAD);
             EXPECT_EQ(drevPlayer_aPlayers[kCid].kills, 1);
         }},
        {"Bob fires", kOnCid, kBobId, DREVNETMSG_FIREPROJECTILE,
         [](NetPeerTest& t) {
             netTestShot s = Shot(kBob, {1.5f, 1.5f, 0.5f});
             s.templ = (uint16_t)t.Slot(kNearItem)->templateThing->index;
             return netTest_FireBytes(s);
         },
         [](NetPeerTest&) {
             const drevThingRec* shot = drevThing_GetById(kBobShot);
             ASSERT_NE(shot, nullptr);
             EXPECT_TRUE(shot->flags & DREVTHING_REMOTE);
         }},
        {"Bob takes the item at hand", kOnHost, kBobId, DREVNETMSG_TAKEITEMREQUEST,
         [](NetPeerTest&) { return TakeBytes(kNearItem, kBob); },
         [](NetPeerTest& t) {
             EXPECT_EQ(t.SentWithId(DREVNETMSG_TAKEITEM).size(), 1u);
             EXPECT_TRUE(t.Slot(kNearItem)->flags & DREVTHING_DISABLED);
         }},
        {"the host gives Bob an item", kOnCid, kAnnId, DREVNETMSG_TAKEITEM,
         [](NetPeerTest&) { return TakeBytes(kFarItem, kBob); },
         [](NetPeerTest& t) { EXPECT_TRUE(t.Slot(kFarItem)->flags & DREVTHING_DISABLED); }},
        {"Bob's state", kOnHost, kBobId, DREVNETMSG_THINGSTATE,
         [](NetPeerTest& t) {
             std::vector<uint8_t> b =
                 t.Built([&] { drevNetThing_SendState(t.Slot(kBob), DREVNETMSG_TO_ALL, DREVNETMSG_OUT_NETWORK); });
             return Put(b, kStateLightAt, 0.25f);
         },
         [](NetPeerTest& t) { EXPECT_EQ(t.Slot(kBob)->lightIntensity, 0.25f); }},
        {"Bob makes a thing", kOnHost, kBobId, DREVNETMSG_CREATETHING,
         [](NetPeerTest& t) {
             return CreateBytes((uint16_t)t.Slot(kNearItem)->templateThing->index, {1.0f, 1.0f, 0.5f}, kBobShot);
         },
         [](NetPeerTest&) { EXPECT_NE(drevThing_GetById(kBobShot), nullptr); }},
        {"the host destroys an item", kOnCid, kAnnId, DREVNETMSG_DESTROYTHING,
         [](NetPeerTest&) { return DestroyBytes(kFarItem); },
         [](NetPeerTest& t) {
             const drevThingRec* item = t.Slot(kFarItem);
             EXPECT_TRUE(item->type == DREVTHING_FREE || (item->flags & DREVTHING_REMOVED));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Become(c.on);
        const std::vector<uint8_t> bytes = c.bytes(*this);
        ASSERT_EQ(Receive(c.sender, c.id, bytes), 1);
        EXPECT_FALSE(Logged("refused")) << gLog.back();
        c.check(*this);
    }
}

std::vector<uint8_t> CogBytes(int16_t cog, int senderType, uint32_t sender, uint32_t source, int message)
{
    stdByteWriter w;
    w.S32(0);
    w.S16(cog);
    w.U8((uint8_t)senderType);
    w.U8(DREVCOG_SENDER_THING);
    w.U32(sender);
    w.U32(source);
    w.U16((uint16_t)message);
    for (int i = 0; i < 4; i++)
        w.F32(0.0f);
    return w.bytes;
}

// Message 8: a member forwards what happened to its own things, and aims
// skills at other machines' players; it never speaks for another's thing,
// nor makes another machine run a script that the member runs for itself
// (an item's pick-up, from afar or for somebody else).
TEST_F(NetPeerTest, AMembersScriptMessagesSpeakOnlyForItsOwnThings)
{
    const struct Case {
        const char* what;
        Machine on;
        int16_t cog;
        uint32_t sender, source;
        int message;
        const char* why; // null: taken
    } cases[] = {
        {"Cid touched the item, says Bob", kOnHost, -1, kNearItem, kCid, DREVCOG_MSG_TOUCHED, "does not own"},
        {"Bob's touch for a local cog of the host", kOnHost, 0, kNearItem, kBob, DREVCOG_MSG_TOUCHED,
         "runs itself"},
        {"Bob's touch for a level cog", kOnHost, 1, kNearItem, kBob, DREVCOG_MSG_TOUCHED, nullptr},
        {"Bob's skill at Cid's player", kOnCid, 0, kCid, kBob, DREVCOG_MSG_SKILL, nullptr},
        {"Bob's skill at Ann's player, on Cid's machine", kOnCid, 0, kAnn, kBob, DREVCOG_MSG_SKILL, "runs itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Become(c.on);
        GiveCogs();
        ASSERT_EQ(Receive(kBobId, DREVNETMSG_COGMESSAGE,
                          CogBytes(c.cog, DREVCOG_SENDER_THING, c.sender, c.source, c.message)),
                  1);
        if (c.why)
            EXPECT_TRUE(Logged(c.why)) << (gLog.empty() ? "nothing logged" : gLog.back());
        else
            EXPECT_FALSE(Logged("refused")) << gLog.back();
    }
}

// A member fires only from the weapons its player holds, as its machine told
// the others: a bolt from a player that holds only the blade is refused on
// every machine, taken once its machine told of the crossbow, and refused
// again once it told of the crossbow's loss.
TEST_F(NetPeerTest, AMembersShotsComeOnlyFromTheWeaponsItsMachineSaysItHolds)
{
    struct Step {
        const char* what;
        uint16_t id;
        std::vector<uint8_t> bytes;
        uint32_t shot; // the shot's id, 0 for a bin
        bool bTaken;
    };
    const std::vector<Step> steps = {
        {"Bob cuts with the blade", DREVNETMSG_FIREPROJECTILE, netTest_FireBytes(ShotOf("+cut", 0x20001)), 0x20001,
         true},
        {"Bob shoots a bolt holding only the blade", DREVNETMSG_FIREPROJECTILE, netTest_FireBytes(BoltShot(0x20002)),
         0x20002, false},
        {"Bob picks up the crossbow", DREVNETMSG_BINSTATE, BinBytes(kBob, kBinBow, kHeld), 0, true},
        {"Bob shoots a bolt", DREVNETMSG_FIREPROJECTILE, netTest_FireBytes(BoltShot(0x20003)), 0x20003, true},
        {"Bob falls and loses the crossbow", DREVNETMSG_BINSTATE, BinBytes(kBob, kBinBow, kLost), 0, true},
        {"Bob shoots a bolt again", DREVNETMSG_FIREPROJECTILE, netTest_FireBytes(BoltShot(0x20004)), 0x20004, false},
        {"Bob cuts again", DREVNETMSG_FIREPROJECTILE, netTest_FireBytes(ShotOf("+cut", 0x20005)), 0x20005, true},
    };
    for (Machine on : {kOnHost, kOnCid}) {
        SCOPED_TRACE(on == kOnHost ? "on the host" : "on Cid's machine");
        Become(on);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            // Longer than a refused shot waits for the news of its weapon.
            drevClock.totalMs += DREVNETTHING_HELD_BACK_MS + 1;
            ClearLog();
            ASSERT_EQ(Receive(kBobId, step.id, step.bytes), 1);
            EXPECT_EQ(Logged("refused"), !step.bTaken) << (gLog.empty() ? "nothing logged" : gLog.back());
            if (!step.bTaken) {
                EXPECT_TRUE(Logged("a shot from a weapon its player does not hold"));
            }
            if (step.shot) {
                EXPECT_EQ(drevThing_GetById(step.shot) != nullptr, step.bTaken);
            }
        }
        EXPECT_FALSE(drevInventory_HoldsWeapon(Slot(kBob), kBinBow));
        EXPECT_TRUE(drevInventory_HoldsWeapon(Slot(kBob), kBinBlade));
    }
}

// Which weapons can have fired a shot follows from the bins' scripts: the
// templates they name. A shot of a template that an item's or a skill's
// script names too, or that no weapon names, is no weapon's.
TEST_F(NetPeerTest, TheWeaponsThatCanHaveFiredAShotAreTheOnesWhoseScriptsNameIt)
{
    NamingScript repeater, wand;
    const struct Case {
        const char* what;
        const char* shot;
        std::function<void(NetPeerTest&)> setUp;
        drevInventoryShot whose;
    } cases[] = {
        {"a bolt, holding only the blade", "+bolt", [](NetPeerTest&) {}, DREVINVENTORY_SHOT_UNHELD_WEAPON},
        {"a cut, holding the blade", "+cut", [](NetPeerTest&) {}, DREVINVENTORY_SHOT_HELD_WEAPON},
        {"a bolt, holding the crossbow", "+bolt", [](NetPeerTest& t) { t.Bin(kBob, kBinBow) = kHeld; },
         DREVINVENTORY_SHOT_HELD_WEAPON},
        {"a bolt, with a crossbow of none left", "+bolt",
         [](NetPeerTest& t) { t.Bin(kBob, kBinBow) = {0.0f, 0.0f, DREVBINSTATE_AVAILABLE, -1, -1, -1}; },
         DREVINVENTORY_SHOT_UNHELD_WEAPON},
        {"a bolt, with a crossbow not available", "+bolt",
         [](NetPeerTest& t) { t.Bin(kBob, kBinBow) = {1.0f, 0.0f, 0, -1, -1, -1}; },
         DREVINVENTORY_SHOT_UNHELD_WEAPON},
        {"a bolt, holding the repeater that shoots bolts too", "+bolt",
         [&](NetPeerTest& t) {
             drevInventory_DefineBin(4, repeater.Naming("+bolt"), "repeater", 0, 1, DREVBIN_WEAPON);
             t.Bin(kBob, 4) = kHeld;
         },
         DREVINVENTORY_SHOT_HELD_WEAPON},
        {"a bolt, which a wand item shoots too", "+bolt",
         [&](NetPeerTest&) { drevInventory_DefineBin(40, wand.Naming("+bolt"), "wand", 0, 1, DREVBIN_ITEM); },
         DREVINVENTORY_SHOT_NO_WEAPONS},
        {"a health pack, which no weapon names", "healthpack", [](NetPeerTest&) {}, DREVINVENTORY_SHOT_NO_WEAPONS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Become(kOnHost);
        c.setUp(*this);
        EXPECT_EQ(drevInventory_WhoseShot(Slot(kBob), drevTemplate_LoadByName(c.shot)), c.whose);
    }
    // An item thing has no player record: its shots are no weapon's.
    EXPECT_EQ(drevInventory_WhoseShot(Slot(kNearItem), drevTemplate_LoadByName("+bolt")),
              DREVINVENTORY_SHOT_NO_WEAPONS);
}

// The news of a weapon may come after the first shot from it (the bin's
// record is resent when lost, the shot never is): a refused shot waits a
// few seconds for it and is made, led on by its wait, when the news is of a
// weapon that fires it from the same player, and never otherwise.
TEST_F(NetPeerTest, AShotThatOutrunsTheNewsOfItsWeaponIsMadeWhenTheNewsComes)
{
    const struct Case {
        const char* what;
        uint32_t waitMs;
        int sender, slot, bin;
        bool bMade;
    } cases[] = {
        {"the crossbow's news 0.3 s after the bolt", 300, kBobId, kBob, kBinBow, true},
        {"the crossbow's news just within the wait", DREVNETTHING_HELD_BACK_MS, kBobId, kBob, kBinBow, true},
        {"the crossbow's news after the wait", DREVNETTHING_HELD_BACK_MS + 1, kBobId, kBob, kBinBow, false},
        {"news of the blade, which fires no bolts", 300, kBobId, kBob, kBinBlade, false},
        {"Cid's crossbow", 300, kCidId, kCid, kBinBow, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Become(kOnHost);
        if (c.bin == kBinBlade)
            Bin(kBob, kBinBlade) = kLost;
        ASSERT_EQ(Receive(kBobId, DREVNETMSG_FIREPROJECTILE, netTest_FireBytes(BoltShot(kBobShot))), 1);
        ASSERT_EQ(drevThing_GetById(kBobShot), nullptr);
        drevClock.totalMs += c.waitMs;
        ASSERT_EQ(Receive(c.sender, DREVNETMSG_BINSTATE, BinBytes((uint16_t)c.slot, (uint16_t)c.bin, kHeld)), 1);
        const drevThingRec* bolt = drevThing_GetById(kBobShot);
        ASSERT_EQ(bolt != nullptr, c.bMade);
        if (!bolt)
            continue;
        EXPECT_TRUE(bolt->flags & DREVTHING_REMOTE);
        // It flew on for its wait from where it left the bow, as it did on Bob's machine.
        const float flown = 0.5f * (float)c.waitMs / 1000.0f;
        EXPECT_NEAR(bolt->position.x, 1.5f + flown, 0.02f);
        // Its news comes once: no second bolt.
        ASSERT_EQ(Receive(kBobId, DREVNETMSG_BINSTATE, BinBytes(kBob, kBinBow, kHeld)), 1);
    }
}

// A machine tells the others of each weapon its player gains or loses, in the
// frame it happens and once, never of an ammunition count; a newcomer hears
// of every weapon held; a new level tells all again. What it tells arms its
// player on the other machines.
TEST_F(NetPeerTest, AMachineTellsTheOthersOfTheWeaponsItsPlayerGainsAndLoses)
{
    Become(kOnCid);
    drevThingRec* cid = Slot(kCid);
    const auto told = [&](std::function<void()> change) {
        gNet.sent.clear();
        change();
        drevInventory_Tick(cid, 0.02f);
        std::vector<std::pair<int, std::vector<uint8_t>>> out;
        for (const SentDatagram& d : SentWithId(DREVNETMSG_BINSTATE))
            out.push_back({d.target, d.payload});
        return out;
    };
    // The level starts: the machine tells of the blade its player holds.
    drevInventory_LevelReset(cid);
    EXPECT_EQ(told([] {}).size(), 1u);
    EXPECT_TRUE(told([] {}).empty()) << "told twice";

    auto gained = told([&] {
        drevInventory_SetBinAmount(cid, kBinBow, 1.0f);
        drevInventory_SetAvailable(cid, kBinBow, 1);
        drevInventory_SetBinAmount(cid, kBinBolts, 10.0f);
    });
    ASSERT_EQ(gained.size(), 1u);
    EXPECT_EQ(gained[0].first, DREVNETMSG_TO_ALL);
    EXPECT_EQ(gained[0].second, BinBytes(kCid, kBinBow, Bin(kCid, kBinBow)));
    EXPECT_EQ(Bin(kCid, kBinBow).amount, 1.0f);
    EXPECT_TRUE(told([&] { drevInventory_ChangeBinAmount(cid, kBinBolts, -1.0f); }).empty()) << "an ammunition count";

    gNet.sent.clear();
    drevInventory_TellHeldWeapons(cid, kBobId);
    ASSERT_EQ(SentWithId(DREVNETMSG_BINSTATE).size(), 2u);
    for (const SentDatagram& d : SentWithId(DREVNETMSG_BINSTATE))
        EXPECT_EQ(d.target, kBobId);

    const auto lost = told([&] { drevInventory_SetAvailable(cid, kBinBow, 0); });
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].second[4], 0x00) << "the crossbow's amount is still told as held";

    drevInventory_SetAvailable(cid, kBinBow, 1);
    drevInventory_LevelReset(cid);
    EXPECT_EQ(told([] {}).size(), 2u) << "a new level tells every weapon again";

    // What Cid's machine told arms Cid on the host: his bolts are taken there.
    Become(kOnHost);
    for (const auto& [target, bytes] : gained)
        ASSERT_EQ(Receive(kCidId, DREVNETMSG_BINSTATE, bytes), 1);
    netTestShot bolt = BoltShot(0x30001);
    bolt.shooter = kCid;
    bolt.from = {3.0f, 1.0f, 0.5f};
    ASSERT_EQ(Receive(kCidId, DREVNETMSG_FIREPROJECTILE, netTest_FireBytes(bolt)), 1);
    EXPECT_FALSE(Logged("refused")) << gLog.back();
    EXPECT_NE(drevThing_GetById(0x30001), nullptr);
}

// A player who leaves takes what its machine told of its weapons along: the
// next machine in the slot holds nothing until it says so.
TEST_F(NetPeerTest, ASlotGivenUpForgetsTheWeaponsItsMachineToldOf)
{
    Become(kOnHost);
    ASSERT_EQ(Receive(kBobId, DREVNETMSG_BINSTATE, BinBytes(kBob, kBinBow, kHeld)), 1);
    ASSERT_TRUE(drevInventory_HoldsWeapon(Slot(kBob), kBinBow));
    drevPlayer_FreeSlot(kBob);
    EXPECT_FALSE(drevInventory_HoldsWeapon(Slot(kBob), kBinBow));
    EXPECT_FALSE(drevInventory_HoldsWeapon(Slot(kBob), kBinBlade));
    ASSERT_EQ(drevPlayer_JoinSlot(kBob, kBobId), 1);
    ClearLog();
    ASSERT_EQ(Receive(kBobId, DREVNETMSG_FIREPROJECTILE, netTest_FireBytes(BoltShot(kBobShot))), 1);
    EXPECT_TRUE(Logged("does not hold"));
    // The own player's weapons are this machine's own, never forgotten.
    Bin(kAnn, kBinBow) = kHeld;
    drevInventory_ForgetWeapons(Slot(kAnn));
    EXPECT_TRUE(drevInventory_HoldsWeapon(Slot(kAnn), kBinBow));
}

// A fallen member's backpack is made at its player on every machine, with
// what it carries: the creation and the state of the thing go to everyone.
TEST_F(NetPeerTest, AFallenMembersBackpackReachesTheOtherMachines)
{
    Become(kOnCid);
    drevThingRec* cid = Slot(kCid);
    Bin(kCid, kBinBolts) = {7.0f, 0.0f, DREVBINSTATE_AVAILABLE, -1.0f, -1.0f, -1.0f};
    const drevThingRec* made = drevInventory_CreateBackpack(cid);
    ASSERT_NE(made, nullptr);
    const uint32_t packId = made->netId;
    std::vector<SentDatagram> sent = gNet.sent;
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].id, DREVNETMSG_CREATETHING);
    EXPECT_EQ(sent[1].id, DREVNETMSG_THINGSTATE);

    Become(kOnHost);
    for (const SentDatagram& d : sent)
        ASSERT_EQ(Receive(kCidId, d.id, d.payload), 1);
    EXPECT_FALSE(Logged("refused")) << gLog.back();
    drevThingRec* pack = drevThing_GetById(packId);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->type, DREVTHING_ITEM);
    EXPECT_TRUE(pack->flags & DREVTHING_REMOTE);
    EXPECT_NEAR(pack->position.x, Slot(kCid)->position.x, 1e-4f);
    ASSERT_EQ(drevInventory_NumBackpackItems(pack), 1);
    EXPECT_EQ(drevInventory_NthBackpackBin(pack, 0), kBinBolts);
    EXPECT_EQ(drevInventory_NthBackpackValue(pack, 0), 7.0f);
}

} // namespace
