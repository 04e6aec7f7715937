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
#include "Net/drevNetThingInternal.h"
#include "Net/drevNetWorld.h"
#include "World/drevScriptMsg.h"
#include "World/drevTemplate.h"
#include "World/drevThing.h"
#include "Engine/drevAnim.h"
#include "Render/rendModel.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "genCog.h"
#include "genDemo.h"
#include "netTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

enum { kAnn = 0, kBob = 1, kCid = 2, kNearItem = 3, kFarItem = 4, kNearCell = 5, kFarCell = 6, kBowItem = 7 };
constexpr int kAnnId = 100, kBobId = 101, kCidId = 102;
// The bins of the items file: two weapons, each with a script that names
// what it fires, the bolts, which go into a backpack, and the shields.
enum { kBinUnarmed = 1, kBinBlade = 2, kBinBow = 3, kBinBolts = 11, kBinShields = 60 };
constexpr int kSector0 = 0, kSector1 = 1, kWalled = 2;
// Offsets in a state record of a player thing without a puppet.
constexpr size_t kStateSectorAt = 12, kStatePosAt = 16, kStateFlagsAt = 28, kStateLightAt = 36;
// The floors of the two rooms (each box's fifth surface).
constexpr uint32_t kFloor0 = 4, kFloor1 = 10;
// Bob's numbering of the things he makes: (player 1 + 1) << 16.
constexpr uint32_t kBobShot = 0x20001, kAnnShot = 0x10001;

// The players' class script: a player who falls loses the crossbow, on its own machine.
std::string PlayerScript()
{
    return genCog_File("", {"thing victim local", "message killed"},
                       "killed:\n  victim = getsenderref();\n  if (victim != getlocalplayerthing()) return;\n"
                       "  setinv(victim, 2, 0);\n  setinvavailable(victim, 3, 0);\n  return;\n");
}

genLevel ThreePlayerLevel()
{
    genLevel level = genLevel_Demo();
    level.things = {
        {0, "classplayer", "ann", {0.5f, 0.5f, 0.5f}, {}, kSector0, -1, ""},
        {1, "classplayer", "bob", {1.5f, 1.5f, 0.5f}, {}, kSector0, -1, ""},
        {2, "classplayer", "cid", {3.0f, 1.0f, 0.5f}, {}, kSector1, -1, ""},
        // Half a unit from Bob, within his touch.
        {3, "healthpack", "near", {1.5f, 1.0f, 0.1f}, {}, kSector0, -1, ""},
        // 2.2 units from Bob.
        {4, "ammobox", "far", {3.7f, 1.5f, 0.1f}, {}, kSector1, -1, ""},
        // Shield cells that the demo's pick-up script gives: one within Bob's
        // touch, one 2.6 units away from him.
        {5, "shieldcell", "cellnear", {1.0f, 1.8f, 0.1f}, {}, kSector0, -1, ""},
        {6, "shieldcell", "cellfar", {3.8f, 0.3f, 0.1f}, {}, kSector1, -1, ""},
        // The demo's crossbow, within Bob's touch.
        {7, "bowitem", "bow", {1.8f, 1.2f, 0.1f}, {}, kSector0, -1, ""},
        // A fourth player's start in a room joined to nothing.
        {8, "classplayer", "dan", {11.0f, 1.0f, 0.5f}, {}, kWalled, -1, ""},
    };
    genLevel_AddBox(&level, {10.0f, 0.0f, 0.0f}, {12.0f, 2.0f, 2.0f});
    const std::map<std::string, std::string> demo = genDemo_Files();
    for (const char* script : {"pk_shield.cog", "pk_bow.cog"})
        genText_MemPut(std::string("cog\\") + script, demo.at(std::string("cog/") + script));
    genText_MemPut("cog\\player.cog", PlayerScript());
    level.aiClasses += genDemo_CogSections({});
    level.templates.push_back("classplayer walkplayer cog=player.cog");
    level.templates.push_back("shieldcell _item typeflags=0x1 respawn=40 cog=pk_shield.cog");
    level.templates.push_back("bowitem _item typeflags=0x1 respawn=30 cog=pk_bow.cog");
    level.templates.push_back("+sparks none type=ghost");
    level.templates.push_back("+cut none type=weapon typeflags=0x2001 damage=12 range=0.5 explode=+sparks");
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
    const void* model;
    bool operator==(const ThingView& o) const
    {
        return type == o.type && flags == o.flags && pos.x == o.pos.x && pos.y == o.pos.y && pos.z == o.pos.z &&
               vel.x == o.vel.x && vel.y == o.vel.y && vel.z == o.vel.z && health == o.health && model == o.model;
    }
};
struct MachineView {
    std::vector<ThingView> things;
    int scores[3][4];
    // The players' bins, the sectors' and surfaces' state, what they refer to, the animations running.
    std::vector<float> numbers;
    std::vector<const void*> refs;
    int anims;
    bool operator==(const MachineView& o) const
    {
        return things == o.things && memcmp(scores, o.scores, sizeof scores) == 0 && numbers == o.numbers &&
               refs == o.refs && anims == o.anims;
    }
};

struct NetPeerTest : NetWorldFixture {
    NetPeerTest() { makeLevel = ThreePlayerLevel; }

    drevBinDef savedDefs[DREVINVENTORY_NUM_BINS];
    NamingScript bladeScript, bowScript, dropScript;
    void SetUp() override
    {
        NetWorldFixture::SetUp();
        memcpy(savedDefs, drevInventory_aBinDefs, sizeof savedDefs);
    }
    // The items file's bins, read for this level: the scripts name its templates.
    void DefineBins()
    {
        memset(drevInventory_aBinDefs, 0, sizeof drevInventory_aBinDefs);
        // Weapon 0, bare hands, is never held: the scripts' weapons 1 and 2 are the blade and the crossbow.
        drevInventory_DefineBin(kBinUnarmed, nullptr, "unarmed", 0, 1, DREVBIN_WEAPON);
        drevInventory_DefineBin(kBinBlade, bladeScript.Naming("+cut"), "blade", 0, 1, DREVBIN_WEAPON);
        drevInventory_DefineBin(kBinBow, bowScript.Naming("+bolt"), "crossbow", 0, 1, DREVBIN_WEAPON);
        drevInventory_DefineBin(kBinBolts, nullptr, "bolts", 0, 100, DREVBIN_BACKPACK);
        drevInventory_DefineBin(kBinShields, nullptr, "shields", 0, 200, 0);
    }
    drevBinState& Bin(int slot, int bin) { return Slot(slot)->actor.player->aBins[bin]; }

    drevThingRec* Slot(int i) { return &world->aThings[i]; }

    // Two cogs in place of the level's: 0 is marked local (a class or bin
    // script every machine runs for itself; the players' class script), 1 is
    // a level script the host runs, linked to the players, the items at hand
    // and far, both rooms and both floors, hearing every kind of thing.
    drevCogScriptRec script{};
    drevCogRec cogs[2] = {};
    drevCogRec* levelCogs = nullptr;
    int numLevelCogs = 0;
    uint32_t numLinks[3] = {};
    drevCogRec* classCogs[3] = {};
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
        numLinks[0] = drevCog_numThingLinks;
        numLinks[1] = drevCog_numSectorLinks;
        numLinks[2] = drevCog_numSurfaceLinks;
        for (int n : {kAnn, kBob, kCid, kNearItem, kFarItem}) {
            ASSERT_TRUE(drevCog_LinkThing(&cogs[1], Slot(n), 0, ~0u));
            if (n <= kCid) {
                classCogs[n] = Slot(n)->classCog;
                Slot(n)->classCog = &cogs[0];
            }
        }
        for (int sector : {kSector0, kSector1})
            ASSERT_TRUE(drevCog_LinkSector(&cogs[1], &world->aSectors[sector], 0, ~0u));
        for (uint32_t floor : {kFloor0, kFloor1})
            ASSERT_TRUE(drevCog_LinkSurface(&cogs[1], &world->aSurfaces[floor], 0, ~0u));
    }
    void TakeCogsBack()
    {
        if (!levelCogs && !numLevelCogs)
            return;
        world->aCogs = levelCogs;
        world->numCogs = numLevelCogs;
        levelCogs = nullptr;
        numLevelCogs = 0;
        drevCog_numThingLinks = numLinks[0];
        drevCog_numSectorLinks = numLinks[1];
        drevCog_numSurfaceLinks = numLinks[2];
        for (int n : {kAnn, kBob, kCid})
            Slot(n)->classCog = classCogs[n];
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
            v.things.push_back({t->type, t->flags, t->position, t->physics.vel, actor ? t->actor.health : 0.0f,
                                t->renderObj.model});
        }
        for (int n = 0; n < 3; n++) {
            const drevPlayerRec& p = drevPlayer_aPlayers[n];
            v.scores[n][0] = p.kills;
            v.scores[n][1] = p.killed;
            v.scores[n][2] = p.suicides;
            v.scores[n][3] = p.score;
            for (int bin : {kBinBlade, kBinBow, kBinBolts, kBinShields})
                v.numbers.insert(v.numbers.end(), {Bin(n, bin).amount, (float)Bin(n, bin).flags});
        }
        for (int i = 0; i < world->numSectors; i++) {
            const drevSectorRec& sector = world->aSectors[i];
            v.numbers.insert(v.numbers.end(), {(float)sector.flags, sector.ambientLight, sector.extraLight,
                                               sector.thrust.x, sector.thrust.y, sector.thrust.z, sector.tint.x,
                                               sector.tint.y, sector.tint.z});
            v.refs.push_back(sector.colormap);
        }
        for (int i = 0; i < world->numSurfaces; i++) {
            const drevSurfaceRec& surface = world->aSurfaces[i];
            v.numbers.insert(v.numbers.end(), {(float)surface.flags, surface.face.extraLight,
                                               (float)surface.face.celNum, surface.face.texOffset.x,
                                               (float)surface.face.geometryMode});
            v.refs.push_back(surface.face.material);
        }
        v.anims = 0;
        for (const drevAnimSlot& slot : drevAnim_aSlots)
            v.anims += slot.flags != 0;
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
    // The world-state records of this machine's own builders, of a change
    // made for the record and undone after it.
    template <class Rec> std::vector<uint8_t> BuiltChange(Rec* rec, const std::function<void(Rec&)>& change,
                                                         const std::function<void()>& build)
    {
        const Rec saved = *rec;
        change(*rec);
        std::vector<uint8_t> bytes = Built(build);
        *rec = saved;
        return bytes;
    }
    // Sector 0 pushes whoever stands in it along +y.
    std::vector<uint8_t> ThrustRecord()
    {
        drevSectorRec* sector = &world->aSectors[kSector0];
        return BuiltChange<drevSectorRec>(
            sector,
            [](drevSectorRec& s) {
                s.flags |= 0x8;
                s.thrust = {0.0f, 6.0f, 0.0f};
            },
            [&] { drevNetWorld_SendSector(sector, DREVNETMSG_TO_ALL, DREVNETMSG_OUT_NETWORK); });
    }
    // Sector 1's adjoins switched off.
    std::vector<uint8_t> AdjoinsOffRecord()
    {
        drevSectorRec* sector = &world->aSectors[kSector1];
        return BuiltChange<drevSectorRec>(
            sector, [](drevSectorRec& s) { s.flags |= DREVSECTOR_ADJOINS_OFF; },
            [&] { drevNetWorld_SendSectorFlags(sector, DREVNETMSG_TO_ALL, DREVNETMSG_OUT_NETWORK); });
    }
    // The first surface lit up.
    std::vector<uint8_t> SurfaceRecord()
    {
        drevSurfaceRec* surface = &world->aSurfaces[0];
        return BuiltChange<drevSurfaceRec>(
            surface, [](drevSurfaceRec& s) { s.face.extraLight = 0.75f; },
            [&] { drevNetWorld_SendSurface(surface, DREVNETMSG_TO_ALL, DREVNETMSG_OUT_NETWORK); });
    }
    // The state record of the player at slot n, alive, standing in a sector at a point.
    std::vector<uint8_t> StateAt(int n, uint16_t sector, rendVector3 at)
    {
        std::vector<uint8_t> b =
            Built([&] { drevNetThing_SendState(Slot(n), DREVNETMSG_TO_ALL, DREVNETMSG_OUT_NETWORK); });
        b[kStateSectorAt] = (uint8_t)sector;
        b[kStateSectorAt + 1] = (uint8_t)(sector >> 8);
        stdByteWriter w;
        PutVec(w, at);
        w.U32(Slot(n)->flags & ~DREVTHING_DEAD);
        std::copy(w.bytes.begin(), w.bytes.end(), b.begin() + kStatePosAt);
        return b;
    }
    // A light animation of sector 0.
    std::vector<uint8_t> LightAnimRecord()
    {
        drevAnimSlot slot{};
        slot.id = 77;
        slot.flags = DREVANIM_SECTOR | DREVANIM_LIGHT | DREVANIM_LOOP;
        slot.sector = &world->aSectors[kSector0];
        slot.lightTarget = 1.0f;
        slot.lightRate = 0.5f;
        return Built([&] { drevNetWorld_SendAnim(&slot, DREVNETMSG_TO_ALL, DREVNETMSG_OUT_NETWORK); });
    }
};

// A thing's model by file name.
std::vector<uint8_t> ModelBytes(uint32_t thing, const char* model)
{
    stdByteWriter w;
    w.U32(thing);
    w.FixedString(model, 32);
    return w.bytes;
}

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

// A death by a blow (code 0) or outright, by a fall (code 1).
std::vector<uint8_t> DeathBytes(uint32_t victim, uint32_t killer, uint8_t code = 0)
{
    stdByteWriter w;
    w.U32(victim);
    w.U32(killer);
    w.U8(code);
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

// A new thing made at a thing (by its id).
std::vector<uint8_t> CreateAtBytes(uint16_t templ, uint32_t at, uint32_t netId)
{
    stdByteWriter w;
    w.U16(templ);
    w.U32(at);
    w.U32(netId);
    return w.bytes;
}

// Message 44: a new thing at a point, with the thing that made it.
std::vector<uint8_t> CreateOwnedBytes(uint16_t templ, rendVector3 pos, uint32_t netId, uint32_t maker)
{
    std::vector<uint8_t> b = CreateBytes(templ, pos, netId);
    stdByteWriter w;
    w.U32(maker);
    b.insert(b.end(), w.bytes.begin(), w.bytes.end());
    return b;
}

uint16_t Templ(const char* name) { return (uint16_t)drevTemplate_LoadByName(name)->index; }

// A crossbow that Bob's machine made at his feet (an item of a modder's,
// which every player may hold, drops one); its id.
uint32_t MadeCrossbow(NetPeerTest& t)
{
    constexpr uint32_t kMade = 0x20007;
    drevInventory_DefineBin(40, t.dropScript.Naming("bowitem"), "dropper", 0, 1, DREVBIN_ITEM);
    const uint16_t templ = (uint16_t)drevTemplate_LoadByName("bowitem")->index;
    EXPECT_EQ(t.Receive(kBobId, DREVNETMSG_CREATETHING, CreateBytes(templ, {1.5f, 1.4f, 0.1f}, kMade)), 1);
    EXPECT_NE(drevThing_GetById(kMade), nullptr);
    ClearLog();
    return kMade;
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

std::vector<uint8_t> SurfaceAttachBytes(uint32_t thing, uint16_t surface)
{
    stdByteWriter w;
    w.U32(thing);
    w.U16(DREVTHING_ATTACH_SURFACE);
    w.U16(surface);
    return w.bytes;
}

std::vector<uint8_t> DestroyBytes(uint32_t thing)
{
    stdByteWriter w;
    w.U32(thing);
    return w.bytes;
}

// A script message: what happened (the message) to the sender, done by the source.
std::vector<uint8_t> CogBytes(int16_t cog, int senderType, uint32_t sender, int sourceType, uint32_t source,
                              int message)
{
    stdByteWriter w;
    w.S32(0);
    w.S16(cog);
    w.U8((uint8_t)senderType);
    w.U8((uint8_t)sourceType);
    w.U32(sender);
    w.U32(source);
    w.U16((uint16_t)message);
    for (int i = 0; i < 4; i++)
        w.F32(0.0f);
    return w.bytes;
}
constexpr int kThingSender = DREVCOG_SENDER_THING;

// Where a script message's first value lies.
constexpr size_t kCogParam0At = 18;

// A thing touched another, as every script hears it.
std::vector<uint8_t> TouchBytes(uint32_t touched, uint32_t toucher)
{
    return CogBytes(-1, DREVCOG_SENDER_THING, touched, DREVCOG_SENDER_THING, toucher, DREVCOG_MSG_TOUCHED);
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

// A script message for the class script of the thing at slot `of`.
std::vector<uint8_t> ScriptBytes(NetPeerTest& t, int of, uint32_t sender, uint32_t source, int message)
{
    const drevCogRec* cog = t.Slot(of)->classCog;
    EXPECT_NE(cog, nullptr);
    return CogBytes(cog ? (int16_t)cog->index : -1, kThingSender, sender, kThingSender, source, message);
}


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
        // A member arms itself by saying so: its player holds only what the host granted.
        {"Bob says he picked up the crossbow", kOnHost, DREVNETMSG_BINSTATE,
         [](NetPeerTest&) { return BinBytes(kBob, kBinBow, kHeld); }, "did not grant"},
        {"Bob says he picked up the crossbow, on Cid's machine", kOnCid, DREVNETMSG_BINSTATE,
         [](NetPeerTest&) { return BinBytes(kBob, kBinBow, kHeld); }, "did not grant"},
        {"Bob says he holds five blades", kOnHost, DREVNETMSG_BINSTATE,
         [](NetPeerTest&) { return BinBytes(kBob, kBinBlade, {5.0f, 0.0f, DREVBINSTATE_AVAILABLE, -1, -1, -1}); },
         "more of a weapon than the host granted"},
        {"Bob says his spent crossbow is ready again", kOnCid, DREVNETMSG_BINSTATE,
         [](NetPeerTest& t) {
             t.Bin(kBob, kBinBow) = {1.0f, 0.0f, 0, -1, -1, -1};
             return BinBytes(kBob, kBinBow, kHeld);
         },
         "did not grant"},
        // A member changes the world: its state changes by the host's word alone.
        {"Bob's sector pushes Ann", kOnHost, DREVNETMSG_SECTORSTATE, [](NetPeerTest& t) { return t.ThrustRecord(); },
         "other than the host"},
        {"Bob's sector pushes Cid", kOnCid, DREVNETMSG_SECTORSTATE, [](NetPeerTest& t) { return t.ThrustRecord(); },
         "other than the host"},
        {"Bob switches a sector's adjoins off", kOnCid, DREVNETMSG_SECTORFLAGS,
         [](NetPeerTest& t) { return t.AdjoinsOffRecord(); }, "other than the host"},
        {"Bob lights a surface", kOnHost, DREVNETMSG_SURFACESTATE, [](NetPeerTest& t) { return t.SurfaceRecord(); },
         "other than the host"},
        {"Bob starts a light animation", kOnCid, DREVNETMSG_ANIMSTATE,
         [](NetPeerTest& t) { return t.LightAnimRecord(); }, "other than the host"},
        {"Bob gives Cid another model", kOnCid, DREVNETMSG_SETMODEL,
         [](NetPeerTest&) { return ModelBytes(kCid, "crate.3do"); }, "does not run"},
        {"Bob gives Ann another model", kOnHost, DREVNETMSG_SETMODEL,
         [](NetPeerTest&) { return ModelBytes(kAnn, "crate.3do"); }, "does not run"},
        // A member triggers a pick-up's script from afar, for every script or for the pick-up's own.
        {"Bob touches the shield cell 2.6 units away", kOnHost, DREVNETMSG_COGMESSAGE,
         [](NetPeerTest&) { return TouchBytes(kFarCell, kBob); }, "to every script"},
        {"Bob touches the shield cell 2.6 units away, on Cid's machine", kOnCid, DREVNETMSG_COGMESSAGE,
         [](NetPeerTest&) { return TouchBytes(kFarCell, kBob); }, "to every script"},
        {"Bob touches the shield cell 2.6 units away, for its pick-up script", kOnHost, DREVNETMSG_COGMESSAGE,
         [](NetPeerTest& t) { return ScriptBytes(t, kFarCell, kFarCell, kBob, DREVCOG_MSG_TOUCHED); },
         "runs itself"},
        // A member makes a crossbow at its feet and takes it, or touches it.
        {"Bob takes a crossbow he made", kOnHost, DREVNETMSG_TAKEITEMREQUEST,
         [](NetPeerTest& t) { return TakeBytes(MadeCrossbow(t), kBob); }, "an item a member made"},
        {"Bob touches a crossbow he made", kOnHost, DREVNETMSG_COGMESSAGE,
         [](NetPeerTest& t) { return TouchBytes(MadeCrossbow(t), kBob); }, "to every script"},
        // A member tells a machine what happened to its own player: that machine's word alone. Every pick-up
        // script would give Bob what it holds; the players' class script strips a fallen player.
        {"Bob says Ann took every pick-up", kOnHost, DREVNETMSG_COGMESSAGE,
         [](NetPeerTest&) { return CogBytes(-1, kThingSender, kAnn, kThingSender, kBob, DREVCOG_MSG_TAKEN); },
         "to every script"},
        {"Bob says Cid took every pick-up, on Cid's machine", kOnCid, DREVNETMSG_COGMESSAGE,
         [](NetPeerTest&) { return CogBytes(-1, kThingSender, kCid, kThingSender, kBob, DREVCOG_MSG_TAKEN); },
         "to every script"},
        {"Bob says Ann fell", kOnHost, DREVNETMSG_COGMESSAGE,
         [](NetPeerTest& t) {
             t.Bin(kAnn, kBinBow) = kHeld;
             return CogBytes(-1, kThingSender, kAnn, kThingSender, kBob, DREVCOG_MSG_KILLED);
         },
         "to every script"},
        {"Bob says Ann fell, to her class script", kOnHost, DREVNETMSG_COGMESSAGE,
         [](NetPeerTest& t) {
             t.Bin(kAnn, kBinBow) = kHeld;
             return ScriptBytes(t, kAnn, kAnn, kBob, DREVCOG_MSG_KILLED);
         },
         "runs itself"},
        {"Bob says Cid fell, on Cid's machine", kOnCid, DREVNETMSG_COGMESSAGE,
         [](NetPeerTest& t) {
             t.Bin(kCid, kBinBow) = kHeld;
             return CogBytes(-1, kThingSender, kCid, kThingSender, kBob, DREVCOG_MSG_KILLED);
         },
         "to every script"},
        {"Bob says Cid fell, to his class script on Cid's machine", kOnCid, DREVNETMSG_COGMESSAGE,
         [](NetPeerTest& t) {
             t.Bin(kCid, kBinBow) = kHeld;
             return ScriptBytes(t, kCid, kCid, kBob, DREVCOG_MSG_KILLED);
         },
         "runs itself"},
        {"Bob says Cid fell, to his class script on the host", kOnHost, DREVNETMSG_COGMESSAGE,
         [](NetPeerTest& t) {
             t.Bin(kCid, kBinBow) = kHeld;
             return ScriptBytes(t, kCid, kCid, kBob, DREVCOG_MSG_KILLED);
         },
         "runs itself"},
        // A member makes only what its own things make, where they stand.
        {"Bob makes a fighter at Ann", kOnHost, DREVNETMSG_CREATETHING,
         [](NetPeerTest&) { return CreateAtBytes(Templ("guard"), kAnn, kBobShot); }, "at a thing its sender does not own"},
        {"Bob makes a fighter at Ann, on Cid's machine", kOnCid, DREVNETMSG_CREATETHING,
         [](NetPeerTest&) { return CreateAtBytes(Templ("guard"), kAnn, kBobShot); }, "at a thing its sender does not own"},
        {"Bob makes a shield cell at Ann", kOnHost, DREVNETMSG_CREATETHING,
         [](NetPeerTest&) { return CreateAtBytes(Templ("shieldcell"), kAnn, kBobShot); },
         "at a thing its sender does not own"},
        {"Bob makes a player body at Ann", kOnHost, DREVNETMSG_CREATETHING,
         [](NetPeerTest&) { return CreateAtBytes(Templ("classplayer"), kAnn, kBobShot); },
         "at a thing its sender does not own"},
        {"Bob makes an item at Cid, on Cid's machine", kOnCid, DREVNETMSG_CREATETHING,
         [](NetPeerTest&) { return CreateAtBytes(Templ("healthpack"), kCid, kBobShot); },
         "at a thing its sender does not own"},
        {"Bob makes an item at Cid, on the host", kOnHost, DREVNETMSG_CREATETHING,
         [](NetPeerTest&) { return CreateAtBytes(Templ("healthpack"), kCid, kBobShot); },
         "at a thing its sender does not own"},
        {"Bob makes his cut's sparks beside Cid, on Cid's machine", kOnCid, DREVNETMSG_CREATETHING,
         [](NetPeerTest&) { return CreateBytes(Templ("+sparks"), {3.0f, 1.2f, 0.5f}, kBobShot); },
         "beyond its sender's reach"},
        {"Bob makes his cut's sparks beside Cid, made by his player", kOnHost, DREVNETMSG_CREATETHINGOWNED,
         [](NetPeerTest&) { return CreateOwnedBytes(Templ("+sparks"), {3.0f, 1.2f, 0.5f}, kBobShot, kBob); },
         "beyond its sender's reach"},
        {"Bob makes a shield cell at his feet", kOnHost, DREVNETMSG_CREATETHING,
         [](NetPeerTest&) { return CreateBytes(Templ("shieldcell"), {1.5f, 1.4f, 0.1f}, kBobShot); },
         "its sender's things do not make"},
        {"Bob makes a fighter at his feet, on Cid's machine", kOnCid, DREVNETMSG_CREATETHINGOWNED,
         [](NetPeerTest&) { return CreateOwnedBytes(Templ("guard"), {1.5f, 1.4f, 0.5f}, kBobShot, kBob); },
         "its sender's things do not make"},
        {"Bob makes a fighter at himself", kOnHost, DREVNETMSG_CREATETHING,
         [](NetPeerTest&) { return CreateAtBytes(Templ("guard"), kBob, kBobShot); }, "its sender's things do not make"},
        {"Bob fires a shield cell", kOnHost, DREVNETMSG_FIREPROJECTILE,
         [](NetPeerTest&) { return netTest_FireBytes(ShotOf("shieldcell", kBobShot)); },
         "its sender's things do not make"},
        {"Bob's new thing made by Ann", kOnHost, DREVNETMSG_CREATETHINGOWNED,
         [](NetPeerTest&) { return CreateOwnedBytes(Templ("+sparks"), {0.6f, 0.6f, 0.5f}, kBobShot, kAnn); },
         "creator is not its sender's"},
        // A member's thing moves through the level, never through its walls, and reaches what it attaches to.
        {"Bob steps into the room joined to nothing", kOnHost, DREVNETMSG_THINGPOS,
         pos(kBob, kWalled, {10.5f, 1.0f, 0.5f}), "through the level's walls"},
        {"Bob steps into the room joined to nothing, on Cid's machine", kOnCid, DREVNETMSG_THINGPOS,
         pos(kBob, kWalled, {10.5f, 1.0f, 0.5f}), "through the level's walls"},
        {"Bob stands at Ann's side, naming the far room", kOnHost, DREVNETMSG_THINGPOS,
         pos(kBob, kWalled, {0.6f, 0.6f, 0.5f}), "outside its sector"},
        {"Bob's state stands him in the room joined to nothing", kOnHost, DREVNETMSG_THINGSTATE,
         [](NetPeerTest& t) { return t.StateAt(kBob, kWalled, {10.5f, 1.0f, 0.5f}); }, "through the level's walls"},
        {"Bob's state stands him at the far room's start, alive", kOnCid, DREVNETMSG_THINGSTATE,
         [](NetPeerTest& t) { return t.StateAt(kBob, kWalled, {11.0f, 1.0f, 0.5f}); }, "through the level's walls"},
        {"Bob attaches himself to Cid", kOnCid, DREVNETMSG_ATTACH,
         [](NetPeerTest&) { return AttachBytes(kBob, kCid, {0, 0, 0}); }, "beyond its sender's reach"},
        {"Bob attaches himself to the item at hand, far off it", kOnHost, DREVNETMSG_ATTACH,
         [](NetPeerTest&) { return AttachBytes(kBob, kNearItem, {6.0f, 0, 0}); }, "beyond its sender's reach"},
        {"Bob attaches himself to a far wall", kOnHost, DREVNETMSG_ATTACH,
         [](NetPeerTest&) { return SurfaceAttachBytes(kBob, 7); }, "beyond its sender's reach"},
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
        // Bob's death is his machine's word; a killer that could not have reached him is not counted a kill.
        {"Bob tells of his death by Cid, who stands in the room joined to nothing", kOnCid, kBobId, DREVNETMSG_DEATH,
         [](NetPeerTest& t) {
             drevNetThing_Place(t.Slot(kCid), {11.0f, 1.0f, 0.5f}, &t.world->aSectors[kWalled]);
             return DeathBytes(kBob, kCid);
         },
         [](NetPeerTest& t) {
             EXPECT_TRUE(t.Slot(kBob)->flags & DREVTHING_DEAD);
             EXPECT_EQ(drevPlayer_aPlayers[kCid].kills, 0);
             EXPECT_EQ(drevPlayer_aPlayers[kBob].suicides, 1);
             EXPECT_TRUE(Logged("counted without it"));
         }},
        {"Bob says he lost his blade", kOnHost, kBobId, DREVNETMSG_BINSTATE,
         [](NetPeerTest&) { return BinBytes(kBob, kBinBlade, kLost); },
         [](NetPeerTest& t) { EXPECT_FALSE(drevInventory_HoldsWeapon(t.Slot(kBob), kBinBlade)); }},
        {"Bob cuts", kOnCid, kBobId, DREVNETMSG_FIREPROJECTILE,
         [](NetPeerTest&) { return netTest_FireBytes(ShotOf("+cut", kBobShot)); },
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
        {"Bob makes his cut's sparks", kOnHost, kBobId, DREVNETMSG_CREATETHING,
         [](NetPeerTest&) { return CreateBytes(Templ("+sparks"), {1.0f, 1.0f, 0.5f}, kBobShot); },
         [](NetPeerTest&) { EXPECT_NE(drevThing_GetById(kBobShot), nullptr); }},
        {"Bob's player makes his cut's sparks, on Cid's machine", kOnCid, kBobId, DREVNETMSG_CREATETHINGOWNED,
         [](NetPeerTest&) { return CreateOwnedBytes(Templ("+sparks"), {1.6f, 1.6f, 0.5f}, kBobShot, kBob); },
         [](NetPeerTest&) { EXPECT_NE(drevThing_GetById(kBobShot), nullptr); }},
        {"Bob makes what his item drops", kOnHost, kBobId, DREVNETMSG_CREATETHING,
         [](NetPeerTest& t) {
             drevInventory_DefineBin(40, t.dropScript.Naming("bowitem"), "dropper", 0, 1, DREVBIN_ITEM);
             return CreateAtBytes(Templ("bowitem"), kBob, kBobShot);
         },
         [](NetPeerTest&) { EXPECT_NE(drevThing_GetById(kBobShot), nullptr); }},
        {"the host makes a fighter at Bob", kOnCid, kAnnId, DREVNETMSG_CREATETHING,
         [](NetPeerTest&) { return CreateAtBytes(Templ("guard"), kBob, kAnnShot); },
         [](NetPeerTest&) { EXPECT_NE(drevThing_GetById(kAnnShot), nullptr); }},
        {"the host destroys an item", kOnCid, kAnnId, DREVNETMSG_DESTROYTHING,
         [](NetPeerTest&) { return DestroyBytes(kFarItem); },
         [](NetPeerTest& t) {
             const drevThingRec* item = t.Slot(kFarItem);
             EXPECT_TRUE(item->type == DREVTHING_FREE || (item->flags & DREVTHING_REMOVED));
         }},
        {"the host's word of Bob's crossbow", kOnCid, kAnnId, DREVNETMSG_BINSTATE,
         [](NetPeerTest&) { return BinBytes(kBob, kBinBow, kHeld); },
         [](NetPeerTest& t) { EXPECT_TRUE(drevInventory_HoldsWeapon(t.Slot(kBob), kBinBow)); }},
        {"the host's sector pushes Cid", kOnCid, kAnnId, DREVNETMSG_SECTORSTATE,
         [](NetPeerTest& t) { return t.ThrustRecord(); },
         [](NetPeerTest& t) { EXPECT_EQ(t.world->aSectors[kSector0].thrust.y, 6.0f); }},
        {"the host switches a sector's adjoins off", kOnCid, kAnnId, DREVNETMSG_SECTORFLAGS,
         [](NetPeerTest& t) { return t.AdjoinsOffRecord(); },
         [](NetPeerTest& t) { EXPECT_TRUE(t.world->aSectors[kSector1].flags & DREVSECTOR_ADJOINS_OFF); }},
        {"the host lights a surface", kOnCid, kAnnId, DREVNETMSG_SURFACESTATE,
         [](NetPeerTest& t) { return t.SurfaceRecord(); },
         [](NetPeerTest& t) { EXPECT_EQ(t.world->aSurfaces[0].face.extraLight, 0.75f); }},
        {"the host starts a light animation", kOnCid, kAnnId, DREVNETMSG_ANIMSTATE,
         [](NetPeerTest& t) { return t.LightAnimRecord(); },
         [](NetPeerTest&) { EXPECT_NE(drevAnim_GetById(77), nullptr); }},
        {"the host gives Cid another model", kOnCid, kAnnId, DREVNETMSG_SETMODEL,
         [](NetPeerTest&) { return ModelBytes(kCid, "crate.3do"); },
         [](NetPeerTest& t) {
             ASSERT_NE(t.Slot(kCid)->renderObj.model, nullptr);
             EXPECT_STREQ(t.Slot(kCid)->renderObj.model->name, "crate.3do");
         }},
        {"Bob takes another model", kOnHost, kBobId, DREVNETMSG_SETMODEL,
         [](NetPeerTest&) { return ModelBytes(kBob, "crate.3do"); },
         [](NetPeerTest& t) { EXPECT_NE(t.Slot(kBob)->renderObj.model, nullptr); }},
        // The host runs the pick-up's script for Bob: the cell is taken on every machine and gives him its shields.
        {"Bob takes the shield cell at hand", kOnHost, kBobId, DREVNETMSG_TAKEITEMREQUEST,
         [](NetPeerTest&) { return TakeBytes(kNearCell, kBob); },
         [](NetPeerTest& t) {
             EXPECT_EQ(t.SentWithId(DREVNETMSG_TAKEITEM).size(), 1u);
             EXPECT_TRUE(t.Slot(kNearCell)->flags & DREVTHING_DISABLED);
             EXPECT_EQ(t.Bin(kBob, kBinShields).amount, 50.0f);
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

// Message 8: a member forwards what its own player (or a thing it made) did
// to what stands within its reach, by the measure of a take, to the scripts
// the host runs that hear of it; it sends triggers to every script and aims
// skills of its powers at other machines' players. It never speaks for
// another's thing, nor of what happened to another machine's player, nor
// makes a machine run a script that the member runs for itself (an item's
// pick-up, for somebody else), that the host alone runs, or that does not
// hear of the thing it names.
TEST_F(NetPeerTest, AMembersScriptMessagesSpeakOnlyForWhatItsOwnThingsReach)
{
    constexpr int kThing = DREVCOG_SENDER_THING, kSector = DREVCOG_SENDER_SECTOR, kSurface = DREVCOG_SENDER_SURFACE;
    constexpr int kNone = DREVCOG_SENDER_NONE, kSpeed = 21;
    const rendVector3 bobStart{1.5f, 1.5f, 0.5f}, bobInCorner{0.2f, 0.2f, 0.5f};
    const struct Case {
        const char* what;
        Machine on;
        int16_t cog;
        int senderType;
        uint32_t sender;
        int sourceType;
        uint32_t source;
        int message;
        float param0;
        rendVector3 bobAt; // where Bob stands on the machine
        const char* why;   // null: taken
        int32_t linkId = 0;
    } cases[] = {
        {"Cid touched the item, says Bob", kOnHost, 1, kThing, kNearItem, kThing, kCid, DREVCOG_MSG_TOUCHED, 0,
         bobStart, "does not own"},
        {"Bob's touch for a local cog of the host", kOnHost, 0, kThing, kNearItem, kThing, kBob, DREVCOG_MSG_TOUCHED,
         0, bobStart, "runs itself"},
        {"Bob's touch for a level cog", kOnHost, 1, kThing, kNearItem, kThing, kBob, DREVCOG_MSG_TOUCHED, 0, bobStart,
         nullptr},
        {"Bob's touch for a level cog, on Cid's machine", kOnCid, 1, kThing, kNearItem, kThing, kBob,
         DREVCOG_MSG_TOUCHED, 0, bobStart, "the host runs"},
        {"Bob's touch for every script", kOnHost, -1, kThing, kNearItem, kThing, kBob, DREVCOG_MSG_TOUCHED, 0,
         bobStart, "to every script"},
        {"Bob's touch of the far item", kOnHost, 1, kThing, kFarItem, kThing, kBob, DREVCOG_MSG_TOUCHED, 0, bobStart,
         "beyond"},
        {"the far item touched Bob, says Bob", kOnHost, 1, kThing, kBob, kThing, kFarItem, DREVCOG_MSG_TOUCHED, 0,
         bobStart, "beyond"},
        {"Bob touched a thing that is not here", kOnHost, 1, kThing, 0x50001, kThing, kBob, DREVCOG_MSG_TOUCHED, 0,
         bobStart, "does not hear"},
        {"Bob enters the sector he stands in", kOnHost, 1, kSector, kSector0, kThing, kBob, DREVCOG_MSG_ENTERED, 0,
         bobInCorner, nullptr},
        {"Bob enters the other room from its far corner", kOnHost, 1, kSector, kSector1, kThing, kBob,
         DREVCOG_MSG_ENTERED, 0, bobInCorner, "beyond"},
        {"Bob activates the floor he stands on", kOnHost, 1, kSurface, kFloor0, kThing, kBob, DREVCOG_MSG_ACTIVATED,
         0, bobInCorner, nullptr},
        {"Bob activates the other room's floor", kOnHost, 1, kSurface, kFloor1, kThing, kBob,
         DREVCOG_MSG_ACTIVATED, 0, bobInCorner, "beyond"},
        {"Bob activates a wall no script hears", kOnHost, 1, kSurface, 0, kThing, kBob, DREVCOG_MSG_ACTIVATED, 0,
         bobInCorner, "does not hear"},
        {"Bob activates his floor under another link", kOnHost, 1, kSurface, kFloor0, kThing, kBob,
         DREVCOG_MSG_ACTIVATED, 0, bobInCorner, "does not hear", 7},
        {"a sector entered by nobody, says Bob", kOnHost, 1, kSector, kSector0, kNone, 0, DREVCOG_MSG_ENTERED, 0,
         bobStart, "does not own"},
        {"Bob's trigger to every script", kOnCid, -1, kThing, kBob, kNone, 0, DREVCOG_MSG_TRIGGER, 0, bobStart,
         nullptr},
        {"Ann's trigger, says Bob", kOnCid, -1, kThing, kAnn, kNone, 0, DREVCOG_MSG_TRIGGER, 0, bobStart,
         "another machine's player"},
        // What happened to a machine's own player is that machine's word alone.
        {"Ann took what Bob touched, says Bob", kOnHost, 1, kThing, kAnn, kThing, kBob, DREVCOG_MSG_TAKEN, 0,
         {0.7f, 0.7f, 0.5f}, "another machine's player"},
        {"Cid was killed, says Bob, to the host", kOnHost, 1, kThing, kCid, kThing, kBob, DREVCOG_MSG_KILLED, 0,
         {2.6f, 1.0f, 0.5f}, "another machine's player"},
        {"Bob was killed by Ann at hand", kOnHost, 1, kThing, kBob, kThing, kAnn, DREVCOG_MSG_KILLED, 0,
         {0.7f, 0.7f, 0.5f}, nullptr},
        {"Cid was killed, says Bob, to Cid's own script", kOnCid, 0, kThing, kCid, kThing, kBob, DREVCOG_MSG_KILLED,
         0, {2.6f, 1.0f, 0.5f}, "runs itself"},
        // The skill: aimed across the level at the machine's own player, from the member's own thing, of a power.
        {"Bob's skill at Cid's player", kOnCid, 0, kThing, kCid, kThing, kBob, DREVCOG_MSG_SKILL, kSpeed, bobStart,
         nullptr},
        {"Bob's skill of a weapon", kOnCid, 0, kThing, kCid, kThing, kBob, DREVCOG_MSG_SKILL, kBinBow, bobStart,
         "of no power"},
        {"Bob's skill of half a power", kOnCid, 0, kThing, kCid, kThing, kBob, DREVCOG_MSG_SKILL, kSpeed + 0.5f,
         bobStart, "of no power"},
        {"Bob's skill from Ann", kOnCid, 0, kThing, kCid, kThing, kAnn, DREVCOG_MSG_SKILL, kSpeed, bobStart,
         "does not own"},
        {"Bob's skill at Ann's player, on Cid's machine", kOnCid, 0, kThing, kAnn, kThing, kBob, DREVCOG_MSG_SKILL,
         kSpeed, bobStart, "runs itself"},
        {"Bob's skill at Cid's player for another script", kOnCid, 1, kThing, kCid, kThing, kBob, DREVCOG_MSG_SKILL,
         kSpeed, bobStart, "the host runs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Become(c.on);
        GiveCogs();
        drevInventory_DefineBin(kSpeed, nullptr, "speed", 0, 4, DREVBIN_SKILL);
        Slot(kBob)->position = c.bobAt;
        std::vector<uint8_t> bytes = CogBytes(c.cog, c.senderType, c.sender, c.sourceType, c.source, c.message);
        bytes = Put32(Put(bytes, kCogParam0At, c.param0), 0, (uint32_t)c.linkId);
        ASSERT_EQ(Receive(kBobId, DREVNETMSG_COGMESSAGE, bytes), 1);
        if (c.why)
            EXPECT_TRUE(Logged(c.why)) << (gLog.empty() ? "nothing logged" : gLog.back());
        else
            EXPECT_FALSE(Logged("refused")) << gLog.back();
    }
}

// A member moves its player anywhere the level's adjoins lead, however far
// in one record, and rises again after its death at any player start, even
// one no adjoin leads to. The host answers a move through the walls with
// where the player stands here, so that the member's machine stands it there
// again.
TEST_F(NetPeerTest, AMemberMovesItsPlayerThroughTheLevelAndRisesAgainAtAnyStart)
{
    const struct Case {
        const char* what;
        Machine on;
        bool bDead;
        uint16_t id;
        uint16_t sector;
        rendVector3 at;
        bool bTaken;
    } cases[] = {
        {"across the next room in one record", kOnHost, false, DREVNETMSG_THINGPOS, kSector1, {3.5f, 1.5f, 0.5f},
         true},
        {"risen at the far room's start", kOnHost, true, DREVNETMSG_THINGSTATE, kWalled, {11.0f, 1.0f, 0.5f}, true},
        {"risen at the far room's start, on Cid's machine", kOnCid, true, DREVNETMSG_THINGSTATE, kWalled,
         {11.0f, 1.0f, 0.5f}, true},
        {"at the far room's start while dead", kOnCid, true, DREVNETMSG_THINGPOS, kWalled, {11.0f, 1.0f, 0.5f}, true},
        {"risen beside the far room's start", kOnHost, true, DREVNETMSG_THINGSTATE, kWalled, {10.2f, 1.0f, 0.5f},
         false},
        {"at the far room's start, alive", kOnHost, false, DREVNETMSG_THINGPOS, kWalled, {11.0f, 1.0f, 0.5f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Become(c.on);
        drevThingRec* bob = Slot(kBob);
        if (c.bDead)
            bob->flags |= DREVTHING_DEAD;
        const rendVector3 was = bob->position;
        const std::vector<uint8_t> bytes =
            c.id == DREVNETMSG_THINGPOS ? PosBytes(kBob, c.sector, c.at) : StateAt(kBob, c.sector, c.at);
        ASSERT_EQ(Receive(kBobId, c.id, bytes), 1);
        const rendVector3 now = bob->position;
        const std::vector<SentDatagram> told = SentWithId(DREVNETMSG_THINGPOS);
        if (c.bTaken) {
            EXPECT_FALSE(Logged("refused")) << gLog.back();
            EXPECT_EQ(now.x, c.at.x);
            EXPECT_EQ(bob->sector, &world->aSectors[c.sector]);
            continue;
        }
        EXPECT_TRUE(Logged("through the level's walls")) << (gLog.empty() ? "nothing logged" : gLog.back());
        EXPECT_TRUE(now.x == was.x && now.y == was.y && now.z == was.z);
        ASSERT_EQ(told.size(), 1u) << "the host tells Bob where he stands";
        EXPECT_EQ(told[0].target, kBobId);
        EXPECT_EQ(told[0].payload, Built([&] { drevNetThing_SendPos(bob, kBobId, 0); }));
    }
}

// Bob's machine tells of his death and, when he rises, of his state: no
// record carries the health his respawn gives him, so the host and Cid's
// machine (which hears Bob through the host) give him the same in their
// record of him, whatever order his records come in; a blow on him there
// finds him with it (its hurt sound is chosen by it, and none plays without).
TEST_F(NetPeerTest, AMembersPlayerRisesWithItsRespawnsHealthOnEveryMachine)
{
    enum Record { kBlow, kFall, kPos, kRise };
    const struct Case {
        const char* what;
        std::vector<Record> records;
    } cases[] = {
        {"a death by a blow, then the rise", {kBlow, kRise}},
        {"the risen player's position before its state", {kBlow, kPos, kRise}},
        {"three deaths and rises", {kBlow, kRise, kBlow, kRise, kBlow, kRise}},
        {"a second death before the first rise was seen", {kBlow, kBlow, kRise, kRise}},
        {"a fall into a pit, then a death by a blow and the rise", {kFall, kRise, kBlow, kRise}},
    };
    for (Machine on : {kOnHost, kOnCid})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(on == kOnHost ? "on the host: " : "on Cid's machine: ") + c.what);
            Become(on);
            drevThingRec* bob = Slot(kBob);
            ASSERT_NE(bob->templateThing, nullptr);
            const float full = bob->templateThing->actor.health;
            ASSERT_GT(full, 0.0f);
            const rendVector3 start = drevPlayer_aPlayers[kBob].spawnFrame.pos;
            for (Record r : c.records) {
                const uint16_t id = r == kPos    ? DREVNETMSG_THINGPOS
                                    : r == kRise ? DREVNETMSG_THINGSTATE
                                                 : DREVNETMSG_DEATH;
                const std::vector<uint8_t> bytes = r == kBlow   ? DeathBytes(kBob, kCid)
                                                   : r == kFall ? DeathBytes(kBob, kBob, 1)
                                                   : r == kPos  ? PosBytes(kBob, kSector0, start)
                                                                : StateAt(kBob, kSector0, start);
                ASSERT_EQ(Receive(kBobId, id, bytes), 1);
                if (r == kBlow) {
                    EXPECT_TRUE(bob->flags & DREVTHING_DEAD);
                }
                if (r != kRise)
                    continue;
                EXPECT_FALSE(Logged("refused")) << gLog.back();
                EXPECT_EQ(bob->flags & DREVTHING_DEAD, 0u);
                EXPECT_EQ(bob->actor.health, full);
            }
        }
}

// A member fires only from the weapons the host granted its player: a bolt
// from a player that holds only the blade is refused on every machine, and
// so is the member's own word that it picked up the crossbow; once the host
// granted it (on the host its pick-up script gave it, elsewhere the host's
// word tells of it) the member's word agrees and its bolts are taken, until
// it tells of the crossbow's loss.
TEST_F(NetPeerTest, AMembersShotsComeOnlyFromTheWeaponsTheHostGranted)
{
    struct Step {
        const char* what;
        int sender;
        uint16_t id;
        std::vector<uint8_t> bytes;
        uint32_t shot; // the shot's id, 0 for a bin
        const char* why; // null: taken
    };
    const char* const kUnheld = "a shot from a weapon its player does not hold";
    const std::vector<Step> steps = {
        {"Bob cuts with the blade", kBobId, DREVNETMSG_FIREPROJECTILE, netTest_FireBytes(ShotOf("+cut", 0x20001)),
         0x20001, nullptr},
        {"Bob shoots a bolt holding only the blade", kBobId, DREVNETMSG_FIREPROJECTILE,
         netTest_FireBytes(BoltShot(0x20002)), 0x20002, kUnheld},
        {"Bob says he picked up the crossbow", kBobId, DREVNETMSG_BINSTATE, BinBytes(kBob, kBinBow, kHeld), 0,
         "did not grant"},
        {"Bob shoots a bolt all the same", kBobId, DREVNETMSG_FIREPROJECTILE, netTest_FireBytes(BoltShot(0x20003)),
         0x20003, kUnheld},
        {"the host grants Bob the crossbow", kAnnId, DREVNETMSG_BINSTATE, BinBytes(kBob, kBinBow, kHeld), 0, nullptr},
        {"Bob says he holds it", kBobId, DREVNETMSG_BINSTATE, BinBytes(kBob, kBinBow, kHeld), 0, nullptr},
        {"Bob shoots a bolt", kBobId, DREVNETMSG_FIREPROJECTILE, netTest_FireBytes(BoltShot(0x20004)), 0x20004,
         nullptr},
        {"Bob falls and loses the crossbow", kBobId, DREVNETMSG_BINSTATE, BinBytes(kBob, kBinBow, kLost), 0, nullptr},
        {"Bob shoots a bolt again", kBobId, DREVNETMSG_FIREPROJECTILE, netTest_FireBytes(BoltShot(0x20005)), 0x20005,
         kUnheld},
        {"Bob cuts again", kBobId, DREVNETMSG_FIREPROJECTILE, netTest_FireBytes(ShotOf("+cut", 0x20006)), 0x20006,
         nullptr},
    };
    for (Machine on : {kOnHost, kOnCid}) {
        SCOPED_TRACE(on == kOnHost ? "on the host" : "on Cid's machine");
        Become(on);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            // Longer than a refused shot waits for the news of its weapon.
            drevClock.totalMs += DREVNETTHING_HELD_BACK_MS + 1;
            ClearLog();
            if (on == kOnHost && step.sender == kAnnId)
                Bin(kBob, kBinBow) = kHeld; // the crossbow's pick-up script ran here for Bob
            else
                ASSERT_EQ(Receive(step.sender, step.id, step.bytes), 1);
            EXPECT_EQ(Logged("refused"), step.why != nullptr) << (gLog.empty() ? "nothing logged" : gLog.back());
            if (step.why) {
                EXPECT_TRUE(Logged(step.why));
            }
            if (step.shot) {
                EXPECT_EQ(drevThing_GetById(step.shot) != nullptr, step.why == nullptr);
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

// The host's word of a weapon may come after the first shot from it (the
// bin's record is resent when lost, the shot never is): on a machine other
// than the host a refused shot waits a few seconds for it and is made, led on
// by its wait, when the host tells of a weapon that fires it for the same
// player, and never otherwise.
TEST_F(NetPeerTest, AShotThatOutrunsTheNewsOfItsWeaponIsMadeWhenTheHostTellsOfIt)
{
    const struct Case {
        const char* what;
        uint32_t waitMs;
        int sender, slot, bin;
        bool bMade;
    } cases[] = {
        {"the host's word of the crossbow 0.3 s after the bolt", 300, kAnnId, kBob, kBinBow, true},
        {"the host's word just within the wait", DREVNETTHING_HELD_BACK_MS, kAnnId, kBob, kBinBow, true},
        {"the host's word after the wait", DREVNETTHING_HELD_BACK_MS + 1, kAnnId, kBob, kBinBow, false},
        {"Bob's own word of the crossbow", 300, kBobId, kBob, kBinBow, false},
        {"the host's word of the blade, which fires no bolts", 300, kAnnId, kBob, kBinBlade, false},
        {"the host's word of Cid's crossbow", 300, kAnnId, kCid, kBinBow, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Become(kOnCid);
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
        ASSERT_EQ(Receive(kAnnId, DREVNETMSG_BINSTATE, BinBytes(kBob, kBinBow, kHeld)), 1);
    }
}

// A member's machine tells its host of each weapon its player gains or
// loses, in the frame it happens and once, never of an ammunition count; a
// new level tells all again. The host tells every machine of each weapon a
// player gains or loses in its record, once, and a newcomer of every weapon
// held; a member's word of a weapon the host never granted is refused, and
// the member is told the host's record.
TEST_F(NetPeerTest, AMemberTellsItsHostOfItsWeaponsAndTheHostTellsEverybody)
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
    EXPECT_EQ(gained[0].first, kAnnId) << "a member tells its host alone";
    EXPECT_EQ(gained[0].second, BinBytes(kCid, kBinBow, Bin(kCid, kBinBow)));
    EXPECT_TRUE(told([&] { drevInventory_ChangeBinAmount(cid, kBinBolts, -1.0f); }).empty()) << "an ammunition count";

    const auto lost = told([&] { drevInventory_SetAvailable(cid, kBinBow, 0); });
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].second[4], 0x00) << "the crossbow's amount is still told as held";

    drevInventory_SetAvailable(cid, kBinBow, 1);
    drevInventory_LevelReset(cid);
    EXPECT_EQ(told([] {}).size(), 2u) << "a new level tells every weapon again";

    // The host: its record of Bob gains the crossbow (its pick-up script ran for him); it tells everybody, once.
    Become(kOnHost);
    drevThingRec* bob = Slot(kBob);
    drevInventory_TellWeapons(bob);
    Bin(kBob, kBinBow) = kHeld;
    gNet.sent.clear();
    drevInventory_TellWeapons(bob);
    drevInventory_TellWeapons(bob);
    ASSERT_EQ(SentWithId(DREVNETMSG_BINSTATE).size(), 1u);
    EXPECT_EQ(SentWithId(DREVNETMSG_BINSTATE)[0].target, DREVNETMSG_TO_ALL);
    EXPECT_EQ(SentWithId(DREVNETMSG_BINSTATE)[0].payload, BinBytes(kBob, kBinBow, kHeld));
    gNet.sent.clear();
    drevInventory_TellHeldWeapons(bob, kCidId);
    ASSERT_EQ(SentWithId(DREVNETMSG_BINSTATE).size(), 2u) << "a newcomer hears of the blade and the crossbow";
    for (const SentDatagram& d : SentWithId(DREVNETMSG_BINSTATE))
        EXPECT_EQ(d.target, kCidId);

    // What Cid's machine told of a crossbow the host never granted is refused; Cid is told the host's record.
    gNet.sent.clear();
    ASSERT_EQ(Receive(kCidId, DREVNETMSG_BINSTATE, gained[0].second), 1);
    EXPECT_TRUE(Logged("did not grant"));
    EXPECT_FALSE(drevInventory_HoldsWeapon(Slot(kCid), kBinBow));
    const std::vector<SentDatagram> answer = SentWithId(DREVNETMSG_BINSTATE);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].target, kCidId);
    EXPECT_EQ(answer[0].payload, BinBytes(kCid, kBinBow, Bin(kCid, kBinBow)));
}

// The host's word of the local player's weapon holds: the player holds what
// the host said, keeps its firing state, and its machine does not tell the
// host back what the host told it.
TEST_F(NetPeerTest, AMemberTakesTheHostsWordOfItsOwnWeaponsWithoutTellingItBack)
{
    Become(kOnCid);
    drevThingRec* cid = Slot(kCid);
    drevInventory_LevelReset(cid);
    // Cid's machine gave its player the crossbow and told the host so; the host had granted none.
    Bin(kCid, kBinBow) = kHeld;
    Bin(kCid, kBinBlade).activationTime = 5.0f;
    drevInventory_Tick(cid, 0.02f);
    ASSERT_EQ(Receive(kAnnId, DREVNETMSG_BINSTATE, BinBytes(kCid, kBinBow, kLost)), 1);
    ASSERT_EQ(Receive(kAnnId, DREVNETMSG_BINSTATE, BinBytes(kCid, kBinBlade, kHeld)), 1);
    EXPECT_FALSE(Logged("refused")) << gLog.back();
    EXPECT_FALSE(drevInventory_HoldsWeapon(cid, kBinBow));
    EXPECT_TRUE(drevInventory_HoldsWeapon(cid, kBinBlade));
    EXPECT_EQ(Bin(kCid, kBinBlade).activationTime, 5.0f) << "the blade's firing state";
    gNet.sent.clear();
    drevInventory_Tick(cid, 0.02f);
    EXPECT_TRUE(SentWithId(DREVNETMSG_BINSTATE).empty()) << "the host's word told back";
}

// A member's real pick-up: its machine asks the host for the crossbow at
// hand; the host grants it, runs the demo's pick-up script for the member's
// player in its record and tells every machine. The member's own word that
// it holds the crossbow agrees and is taken; its bolts are made on the host
// and, once the host's word reached it, on the third machine.
TEST_F(NetPeerTest, AMembersRealPickUpArmsItOnEveryMachineThroughTheHost)
{
    Become(kOnHost);
    ASSERT_EQ(Receive(kBobId, DREVNETMSG_TAKEITEMREQUEST, TakeBytes(kBowItem, kBob)), 1);
    EXPECT_FALSE(Logged("refused")) << gLog.back();
    EXPECT_EQ(SentWithId(DREVNETMSG_TAKEITEM).size(), 1u);
    EXPECT_TRUE(drevInventory_HoldsWeapon(Slot(kBob), kBinBow)) << "the host's record of Bob";
    EXPECT_EQ(Bin(kBob, kBinBolts).amount, 10.0f);
    EXPECT_FALSE(drevInventory_HoldsWeapon(Slot(kAnn), kBinBow)) << "the host's own player";
    gNet.sent.clear();
    drevInventory_TellWeapons(Slot(kBob));
    std::vector<std::vector<uint8_t>> words;
    for (const SentDatagram& d : SentWithId(DREVNETMSG_BINSTATE))
        if (d.target == DREVNETMSG_TO_ALL)
            words.push_back(d.payload);
    ASSERT_FALSE(words.empty());
    ASSERT_EQ(Receive(kBobId, DREVNETMSG_BINSTATE, BinBytes(kBob, kBinBow, kHeld)), 1);
    ASSERT_EQ(Receive(kBobId, DREVNETMSG_FIREPROJECTILE, netTest_FireBytes(BoltShot(kBobShot))), 1);
    EXPECT_FALSE(Logged("refused")) << gLog.back();
    EXPECT_NE(drevThing_GetById(kBobShot), nullptr);

    Become(kOnCid);
    ASSERT_EQ(Receive(kBobId, DREVNETMSG_TAKEITEM, TakeBytes(kBowItem, kBob)), 1);
    EXPECT_TRUE(Logged("by the host alone"));
    EXPECT_FALSE(drevInventory_HoldsWeapon(Slot(kBob), kBinBow));
    ClearLog();
    ASSERT_EQ(Receive(kAnnId, DREVNETMSG_TAKEITEM, TakeBytes(kBowItem, kBob)), 1);
    for (const std::vector<uint8_t>& word : words)
        ASSERT_EQ(Receive(kAnnId, DREVNETMSG_BINSTATE, word), 1);
    EXPECT_TRUE(drevInventory_HoldsWeapon(Slot(kBob), kBinBow));
    EXPECT_EQ(Bin(kBob, kBinBolts).amount, 0.0f) << "only the host's word of his weapons reaches the others";
    ASSERT_EQ(Receive(kBobId, DREVNETMSG_FIREPROJECTILE, netTest_FireBytes(BoltShot(kBobShot))), 1);
    EXPECT_FALSE(Logged("refused")) << gLog.back();
    EXPECT_NE(drevThing_GetById(kBobShot), nullptr);
}

// A player who leaves takes the host's record of its weapons along: the next
// machine in the slot holds nothing until the host grants it.
TEST_F(NetPeerTest, ASlotGivenUpForgetsTheWeaponsOfItsPlayer)
{
    Become(kOnHost);
    Bin(kBob, kBinBow) = kHeld;
    drevInventory_TellWeapons(Slot(kBob));
    drevPlayer_FreeSlot(kBob);
    EXPECT_FALSE(drevInventory_HoldsWeapon(Slot(kBob), kBinBow));
    EXPECT_FALSE(drevInventory_HoldsWeapon(Slot(kBob), kBinBlade));
    ASSERT_EQ(drevPlayer_JoinSlot(kBob, kBobId), 1);
    ClearLog();
    ASSERT_EQ(Receive(kBobId, DREVNETMSG_FIREPROJECTILE, netTest_FireBytes(BoltShot(kBobShot))), 1);
    EXPECT_TRUE(Logged("does not hold"));
    // The newcomer's crossbow, once granted, is told afresh.
    Bin(kBob, kBinBow) = kHeld;
    gNet.sent.clear();
    drevInventory_TellWeapons(Slot(kBob));
    EXPECT_EQ(SentWithId(DREVNETMSG_BINSTATE).size(), 1u);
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
