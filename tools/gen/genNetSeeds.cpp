// Seeds for the message fuzz targets: one record per id of the demo level,
// laid out field by field (id byte, then the payload), and runs of raw
// bodies for the receive loop.
#include "General/stdByteIO.h"
#include "genBladeNet.h"
#include "genCore.h"
#include "genSaveGame.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

void Vec(stdByteWriter& w, float x, float y, float z)
{
    w.F32(x);
    w.F32(y);
    w.F32(z);
}

stdByteWriter Record(int id)
{
    stdByteWriter w;
    w.U8((uint8_t)id);
    return w;
}

// Sounds and projectiles: the guard (id 3) fires and plays; sound 1 is in the level's list.
std::vector<stdByteWriter> PlayRecords()
{
    std::vector<stdByteWriter> out;
    for (int id : {4, 45}) {
        stdByteWriter fire = Record(id);
        fire.U32(3);
        fire.U16(0);
        fire.U16(1);
        fire.U16(1);
        fire.S16(-1);
        Vec(fire, 3, 1, 0.5f);
        Vec(fire, 0, 1, 0);
        fire.F32(1.0f);
        fire.F32(0.0f);
        fire.U32(0x20003);
        if (id == 45)
            fire.F32(0.75f);
        out.push_back(fire);
    }
    for (uint32_t flags : {0x80u, 0x40u, 0x1u}) {
        stdByteWriter sound = Record(10);
        sound.U32(flags);
        sound.F32(0.5f);
        sound.F32(6.0f);
        sound.U16(1);
        if (flags == 0x80)
            sound.U32(3);
        else if (flags == 0x40)
            Vec(sound, 1, 2, 0.5f);
        sound.U32(0x20005);
        out.push_back(sound);
    }
    stdByteWriter stop = Record(28);
    stop.U32(0x20005);
    stop.F32(1.5f);
    out.push_back(stop);
    stdByteWriter mode = Record(37);
    mode.U32(3);
    mode.U32(0x20006);
    mode.F32(-1.0f);
    mode.U16(40);
    out.push_back(mode);
    return out;
}

// An AI block for the guard (made an actor of class 0, two instincts), a bin of the player, and the engine state.
std::vector<stdByteWriter> StateRecords()
{
    std::vector<stdByteWriter> out;
    stdByteWriter ai = Record(15);
    ai.U16(3);
    ai.U16(0);
    ai.U32(0x1 | 0x8 | 0x800);
    ai.U32(1234);
    ai.U16(1);
    Vec(ai, 1, 2, 3);
    Vec(ai, 4, 5, 6);
    ai.U32(777);
    ai.U16(0);
    Vec(ai, 7, 8, 9);
    Vec(ai, 10, 11, 12);
    ai.U32(888);
    ai.F32(2.5f);
    Vec(ai, 13, 14, 15);
    Vec(ai, 0, 1, 0);
    ai.U16(1);
    Vec(ai, 16, 17, 18);
    Vec(ai, 1, 0, 0);
    for (int i = 0; i < 2; i++) {
        ai.U32(100);
        for (int k = 0; k < 4; k++)
            ai.F32((float)k);
    }
    ai.U32(900);
    ai.U32(950);
    ai.U32(2);
    Vec(ai, 0, 0.5f, -1);
    Vec(ai, 1, 0.5f, -1);
    out.push_back(ai);
    stdByteWriter bin = Record(16);
    bin.U16(0);
    bin.U16(7);
    bin.F32(42.0f);
    bin.U32(0x6);
    for (float v : {-3.0f, 1.5f, 0.25f, 9.0f})
        bin.F32(v);
    out.push_back(bin);
    // The engine state, its music volume in range and no number.
    for (float factor : {0.5f, NAN}) {
        stdByteWriter engine = Record(31);
        const std::string state = genSaveGame_EngineState(factor);
        engine.Bytes(state.data(), state.size());
        out.push_back(engine);
    }
    return out;
}

// A chat line to every player, said as the player of the slot (-1: nobody's).
stdByteWriter ChatRecord(int32_t slot, const char* text)
{
    stdByteWriter w = Record(2);
    w.S16(1);
    w.S32(-1);
    w.S32(slot);
    w.U32((uint32_t)strlen(text) + 1);
    w.Bytes(text, strlen(text) + 1);
    return w;
}

// Script and session records: a cog message, a cog state, chat, the player
// list and info, a join request, ping and pong, the player ids and a kick.
std::vector<stdByteWriter> SessionRecords()
{
    std::vector<stdByteWriter> out;
    out.push_back(ChatRecord(1, "hello"));
    stdByteWriter cogMessage = Record(8);
    cogMessage.S32(0);
    cogMessage.S16(-1);
    cogMessage.U8(3);
    cogMessage.U8(0);
    cogMessage.U32(1);
    cogMessage.U32(0);
    cogMessage.U16(27);
    for (int i = 0; i < 4; i++)
        cogMessage.F32((float)i);
    out.push_back(cogMessage);
    stdByteWriter cogState = Record(13);
    cogState.U32(0);
    cogState.U32(1);
    cogState.U32(0xC);
    for (int i = 0; i < 7; i++)
        cogState.U32(0);
    cogState.U32(100);
    cogState.U32(200);
    cogState.U32(300);
    out.push_back(cogState);
    stdByteWriter list = Record(32);
    list.U32(1);
    list.S32(101);
    list.S16(2);
    list.U32(5);
    list.S32(101);
    list.FixedString("host", 16);
    list.U8(1);
    for (int i = 0; i < 4; i++)
        list.S16((int16_t)i);
    list.U32(0);
    for (int i = 0; i < 5; i++)
        list.S16(0);
    out.push_back(list);
    stdByteWriter info = Record(33);
    info.U32(1);
    info.S32(101);
    const std::u16string guest = u"guest";
    for (size_t i = 0; i < 16; i++)
        info.U16(i < guest.size() ? (uint16_t)guest[i] : 0);
    out.push_back(info);
    stdByteWriter join = Record(34);
    join.FixedString("fuzz.qxl", 32);
    join.Zeros(96);
    join.U32(0);
    out.push_back(join);
    for (int id : {38, 39, 42}) {
        stdByteWriter w = Record(id);
        w.U32(101);
        out.push_back(w);
    }
    stdByteWriter ids = Record(41);
    ids.U8(2);
    ids.U32(101);
    ids.U32(102);
    out.push_back(ids);
    return out;
}

std::vector<stdByteWriter> Records()
{
    std::vector<stdByteWriter> out;
    stdByteWriter pos = Record(1); // the health pack, a physics thing in sector 0
    pos.U32(1);
    pos.U16(0);
    pos.U16(0);
    Vec(pos, 0.5f, 1.5f, 0.1f);
    Vec(pos, 0, 0, 0);
    pos.U32(0x40);
    Vec(pos, 0.1f, 0, 0);
    Vec(pos, 0, 0, 0);
    out.push_back(pos);
    stdByteWriter sectorFlags = Record(3);
    sectorFlags.U16(0);
    sectorFlags.U32(0x80);
    out.push_back(sectorFlags);
    stdByteWriter state = Record(11);
    state.U32(1);
    state.U32(0);
    state.U32(0);
    state.U16(0);
    state.U16(1);
    Vec(state, 0.5f, 1.5f, 0.1f);
    state.U32(0x1);
    state.U32(3);
    state.F32(0.0f);
    state.U32(0x4);
    state.U16(1);
    state.S16(5);
    state.F32(2.0f);
    state.U32(0x40);
    out.push_back(state);
    stdByteWriter freeSlot = Record(12);
    freeSlot.U16(3);
    freeSlot.U16(0);
    out.push_back(freeSlot);
    stdByteWriter surface = Record(14);
    surface.U16(0);
    surface.U32(0x4);
    surface.S32(0);
    surface.S16(0);
    for (int i = 0; i < 3; i++)
        surface.F32(0.0f);
    for (uint32_t v : {0u, 4u, 2u, 1u})
        surface.U32(v);
    out.push_back(surface);
    stdByteWriter sector = Record(18);
    sector.U16(1);
    sector.U16(0);
    sector.U32(0x88);
    sector.F32(0.5f);
    sector.F32(0.0f);
    Vec(sector, 1, 0, 0);
    Vec(sector, 0.1f, 0.2f, 0.3f);
    out.push_back(sector);
    stdByteWriter path = Record(20);
    path.U32(1);
    path.U32(4);
    path.U32(10);
    path.U16(0);
    Vec(path, 2, 1, 1);
    Vec(path, 0, 0, 0);
    path.U16(1);
    path.F32(1.0f);
    out.push_back(path);
    stdByteWriter attach = Record(22);
    attach.U32(1);
    attach.U16(2);
    attach.U32(4);
    attach.U16(1);
    out.push_back(attach);
    stdByteWriter timer = Record(23);
    timer.U32(100);
    for (int i = 0; i < 4; i++)
        timer.U32((uint32_t)i);
    timer.U16(1);
    out.push_back(timer);
    stdByteWriter take = Record(25);
    take.U32(1);
    take.U32(0);
    out.push_back(take);
    stdByteWriter create = Record(44);
    create.U16(3);
    create.U32(0xFFFFFFFF);
    create.U32(1);
    Vec(create, 3, 1, 0.5f);
    Vec(create, 0, 1, 0);
    create.U32(0x20001);
    create.U32(0);
    out.push_back(create);
    stdByteWriter model = Record(7);
    model.U32(1);
    model.FixedString("crate.3do", 32);
    out.push_back(model);
    stdByteWriter destroy = Record(35);
    destroy.U32(3);
    out.push_back(destroy);
    for (stdByteWriter& w : PlayRecords())
        out.push_back(w);
    for (stdByteWriter& w : StateRecords())
        out.push_back(w);
    for (stdByteWriter& w : SessionRecords())
        out.push_back(w);
    return out;
}

bool WriteRecordSeeds(const std::string& folder)
{
    bool ok = true;
    int n = 0;
    for (const stdByteWriter& w : Records())
        ok &= genCore_WriteFile(folder + "/record" + std::to_string(n++) + ".bin", w.bytes);
    return ok;
}
GEN_SEEDS("fuzz_netmsg", WriteRecordSeeds);

// A sender byte, a 16-bit length and the body (id, sequence, payload).
void Body(stdByteWriter& w, uint8_t sender, uint16_t id, uint16_t sequence, const std::vector<uint8_t>& payload)
{
    w.U8(sender);
    w.U16((uint16_t)(4 + payload.size()));
    w.U16(id);
    w.U16(sequence);
    w.Bytes(payload.data(), payload.size());
}

bool WriteRawSeeds(const std::string& folder)
{
    stdByteWriter dupes;
    Body(dupes, 1, 50, 7, {1, 2, 3});
    Body(dupes, 1, 50, 7, {1, 2, 3});
    Body(dupes, 2, 40, 0, {1, 0});
    stdByteWriter strangers;
    Body(strangers, 3, 50, 0, {});
    Body(strangers, 1, 32, 9, {0});
    Body(strangers, 2, 40, 0, {9});
    return genCore_WriteFile(folder + "/dupes.bin", dupes.bytes) &&
           genCore_WriteFile(folder + "/strangers.bin", strangers.bytes);
}
GEN_SEEDS("fuzz_netmsgraw", WriteRawSeeds);

} // namespace

namespace {

// Runs of the session target: a peer byte (0 the member, 1 the stranger, 2
// a peer that never joined, 3 the walled-off member; 0x80 to every player,
// else 0x40 to the third machine), a 16-bit length and the body. The host's
// transport gives its own player id 1, the member 2, the stranger 3, the
// walled-off member 4 and the third machine 5.
void PeerBody(stdByteWriter& w, uint8_t peer, const stdByteWriter& record)
{
    const std::vector<uint8_t>& r = record.bytes;
    w.U8(peer);
    w.U16((uint16_t)(4 + r.size() - 1));
    w.U16(r[0]);
    w.U16(0);
    w.Bytes(r.data() + 1, r.size() - 1);
}

stdByteWriter PlayerInfoRecord(uint32_t slot, uint32_t netId, const std::u16string& name)
{
    stdByteWriter w = Record(33);
    w.U32(slot);
    w.U32(netId);
    for (size_t i = 0; i < 16; i++)
        w.U16(i < name.size() ? (uint16_t)name[i] : 0);
    return w;
}

// The session's level: the host's player is thing 0 (sector 0), the
// member's thing 1 at (1.5, 1.5, 0.5) in sector 0, the free slot's thing 2 in
// sector 1; an item at hand of the member (3) and one 2.2 units away (4).
constexpr uint32_t kHostThing = 0, kMemberThing = 1, kFreeThing = 2, kNearItem = 3, kFarItem = 4;

stdByteWriter PosRecord(uint32_t thing, uint16_t sector, float x, float y, float z, float vx = 0.0f)
{
    stdByteWriter w = Record(1);
    w.U32(thing);
    w.U16(0);
    w.U16(sector);
    for (float v : {x, y, z, 0.0f, 0.0f, 0.0f})
        w.F32(v);
    w.U32(0x40);
    for (float v : {vx, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f})
        w.F32(v);
    w.F32(0.0f);
    return w;
}

stdByteWriter DeathRecord(uint32_t victim, uint32_t killer)
{
    stdByteWriter w = Record(5);
    w.U32(victim);
    w.U32(killer);
    w.U8(0);
    return w;
}

// The level's health pack template, which no weapon names, and the
// ammunition box, the target's crossbow's shot.
constexpr uint16_t kHealthTemplate = 3, kBoltTemplate = 4;

stdByteWriter FireRecord(uint32_t shooter, float x, float y, float dirX, uint32_t shotId,
                         uint16_t templ = kHealthTemplate, float leadSecs = 0.0f)
{
    stdByteWriter w = Record(4);
    w.U32(shooter);
    w.U16(0);
    w.U16(templ);
    w.U16(0xFFFF);
    w.S16(-1);
    for (float v : {x, y, 0.5f, dirX, 1.0f, 0.0f, 1.0f, leadSecs})
        w.F32(v);
    w.U32(shotId);
    return w;
}

// The member's machine tells of the crossbow (bin 3) its player gained or lost.
stdByteWriter BowRecord(uint16_t thing, bool held)
{
    stdByteWriter w = Record(16);
    w.U16(thing);
    w.U16(3);
    w.F32(held ? 1.0f : 0.0f);
    w.U32(held ? 0x4 : 0);
    for (float v : {0.0f, -1.0f, -1.0f, -1.0f})
        w.F32(v);
    return w;
}

// What the member has no word in: sector 0's thrust, sector 1's adjoins
// switched off, the first surface's light, a light animation of sector 0.
std::vector<stdByteWriter> WorldRecords()
{
    stdByteWriter sector = Record(18);
    sector.U16(0);
    sector.U16(0);
    sector.U32(0x8);
    for (float v : {0.5f, 0.0f, 0.0f, 6.0f, 0.0f, 0.0f, 0.0f, 0.0f})
        sector.F32(v);
    stdByteWriter flags = Record(3);
    flags.U16(1);
    flags.U32(0x80);
    stdByteWriter surface = Record(14);
    surface.U16(0);
    surface.U32(0x4);
    surface.S32(-1);
    surface.S16(-1);
    for (float v : {0.0f, 0.0f, 0.75f})
        surface.F32(v);
    for (uint32_t v : {0u, 4u, 3u, 0u, 0u})
        surface.U32(v);
    stdByteWriter anim = Record(17);
    anim.U32(5);
    anim.U32(0x2400001); // a looping light of a sector
    for (float v : {0.0f, 1.0f, 0.5f, 0.0f})
        anim.F32(v);
    anim.U32(0);
    return {sector, flags, surface, anim};
}

// A script message to every cog: what happened (the message) to the sender
// (a thing, a sector, a surface), done by the source thing.
stdByteWriter CogRecord(uint8_t senderType, uint32_t sender, uint32_t source, uint16_t message)
{
    stdByteWriter w = Record(8);
    w.S32(0);
    w.S16(-1);
    w.U8(senderType);
    w.U8(3);
    w.U32(sender);
    w.U32(source);
    w.U16(message);
    w.Zeros(16);
    return w;
}

stdByteWriter TakeRecord(uint32_t item, uint32_t taker)
{
    stdByteWriter w = Record(25);
    w.U32(item);
    w.U32(taker);
    return w;
}

// The member (peer 0) speaks for itself with floats that are no numbers or
// far outside the level, and for the host's player and the free slot's
// thing; then it moves its own player and fires in its own numbering (player
// 1's: 0x20000 and up).
bool WriteMemberSeeds(const std::string& folder)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    stdByteWriter wild, others, own;
    PeerBody(wild, 0, PosRecord(kMemberThing, 0, nan, 1.5f, 0.5f));
    PeerBody(wild, 0, PosRecord(kMemberThing, 0, 1e30f, 1.5f, 0.5f));
    PeerBody(wild, 0, PosRecord(kMemberThing, 0, 1.5f, 1.5f, 0.5f, 3e38f));
    PeerBody(wild, 0x80, FireRecord(kMemberThing, 1.5f, 1.5f, std::numeric_limits<float>::infinity(), 0x20001));
    PeerBody(others, 0, PosRecord(kHostThing, 0, 1.0f, 1.0f, 0.5f));
    PeerBody(others, 0, DeathRecord(kHostThing, kMemberThing));
    PeerBody(others, 0, DeathRecord(kFreeThing, kMemberThing));
    PeerBody(others, 0x80, FireRecord(kHostThing, 0.5f, 0.5f, 0.0f, 0x10001));
    PeerBody(others, 0, TakeRecord(kNearItem, kFreeThing));
    PeerBody(others, 0, TakeRecord(kFarItem, kMemberThing));
    stdByteWriter touch = Record(8); // every cog hears that the free slot's thing touched an item
    touch.S32(0);
    touch.S16(-1);
    touch.U8(3);
    touch.U8(3);
    touch.U32(kNearItem);
    touch.U32(kFreeThing);
    touch.U16(14);
    touch.Zeros(16);
    PeerBody(others, 0, touch);
    PeerBody(own, 0x80, PosRecord(kMemberThing, 0, 1.0f, 0.5f, 0.5f));
    PeerBody(own, 0x80, FireRecord(kMemberThing, 1.0f, 0.5f, 0.0f, 0x20002));
    PeerBody(own, 0, TakeRecord(kNearItem, kMemberThing));
    // The member's bolt before its word of a crossbow (kept, never made: the
    // host never granted it), another after it, then the crossbow lost, a
    // bolt refused, and the crossbow given to the host's player.
    stdByteWriter weapons;
    PeerBody(weapons, 0x80, FireRecord(kMemberThing, 1.5f, 1.5f, 0.0f, 0x20003, kBoltTemplate));
    PeerBody(weapons, 0x80, BowRecord(kMemberThing, true));
    PeerBody(weapons, 0x80, FireRecord(kMemberThing, 1.5f, 1.5f, 0.0f, 0x20004, kBoltTemplate));
    PeerBody(weapons, 0x80, BowRecord(kMemberThing, false));
    PeerBody(weapons, 0x80, FireRecord(kMemberThing, 1.5f, 1.5f, 0.0f, 0x20005, kBoltTemplate));
    PeerBody(weapons, 0, BowRecord(kHostThing, true));
    // The member's word of a crossbow the host never granted, and of its
    // loss; the world's state it has no word in.
    stdByteWriter world;
    PeerBody(world, 0, BowRecord(kMemberThing, true));
    PeerBody(world, 0x80, BowRecord(kMemberThing, false));
    for (const stdByteWriter& r : WorldRecords())
        PeerBody(world, 0x80, r);
    // Every kind of script message, to every cog: the member's player with
    // the item at hand, the item 2.2 units away, the floor it stands on and
    // the far room's far wall (surface 7, 2.5 units away).
    stdByteWriter near, far;
    for (uint16_t message = 1; message <= 46; message++) {
        PeerBody(near, message % 2 ? 0 : 0x80, CogRecord(3, kNearItem, kMemberThing, message));
        PeerBody(near, 0, CogRecord(message % 2 ? 6 : 5, message % 2 ? 4 : 0, kMemberThing, message));
        PeerBody(far, message % 2 ? 0 : 0x80, CogRecord(3, kFarItem, kMemberThing, message));
        PeerBody(far, 0, CogRecord(6, 7, kMemberThing, message));
    }
    return genCore_WriteFile(folder + "/member_world.bin", world.bytes) &&
           genCore_WriteFile(folder + "/member_triggers.bin", near.bytes) &&
           genCore_WriteFile(folder + "/member_far_triggers.bin", far.bytes) &&
           genCore_WriteFile(folder + "/member_weapons.bin", weapons.bytes) &&
           genCore_WriteFile(folder + "/member_wild.bin", wild.bytes) &&
           genCore_WriteFile(folder + "/member_others.bin", others.bytes) &&
           genCore_WriteFile(folder + "/member_own.bin", own.bytes);
}

// The walled-off member, Wall (peer 3: 0x43 to Cid, 0x83 to everybody): its
// player, thing 5 of slot 3, stands in a room of its own (sector 2, from x =
// 20 to 22) joined to nothing; its numbering is player 3's, 0x40000 and up.
// In the joined rooms stand the host's player Ash (thing 0), Birch (1) and
// Cid's player (2, slot 2), the demo's crossbow (6), a shield cell (7) and
// the door (8) that the level's script (cog 0) opens; cog 1 is the players'
// class script. The transport gives Wall id 4 and Cid id 5. Templates past
// the demo level's: 8 a player body, 9 a shield cell, 10 a crossbow item, 11
// the blade's cut, 12 the backpack, 15 the fighter.
namespace wall {
constexpr uint8_t kToHost = 3, kToCid = 0x43, kToAll = 0x83;
constexpr uint32_t kAsh = 0, kCid = 2, kWall = 5, kBowItem = 6, kCell = 7, kDoor = 8;
constexpr uint32_t kAshId = 1, kCidId = 5;
constexpr uint16_t kClassScript = 1, kGate = 0;
constexpr uint16_t kBody = 8, kCellTemplate = 9, kBowTemplate = 10, kCut = 11, kBackpack = 12, kFighter = 15;
constexpr uint32_t kOwn = 0x40000;
constexpr uint32_t kNone = 0xFFFFFFFF;
} // namespace wall

// A script message to one cog (-1: every cog) about the sender, done by the source.
stdByteWriter ScriptRecord(int16_t cog, uint8_t senderType, uint32_t sender, uint8_t sourceType, uint32_t source,
                           uint16_t message)
{
    stdByteWriter w = Record(8);
    w.S32(0);
    w.S16(cog);
    w.U8(senderType);
    w.U8(sourceType);
    w.U32(sender);
    w.U32(source);
    w.U16(message);
    w.Zeros(16);
    return w;
}

// A thing made (29, or 44 with its maker) at a thing, or else in a sector at a point.
stdByteWriter CreateRecord(int id, uint16_t templ, uint32_t at, uint32_t sector, float x, float y, uint32_t netId,
                           uint32_t creator = wall::kNone)
{
    stdByteWriter w = Record(id);
    w.U16(templ);
    w.U32(at);
    if (at == wall::kNone) {
        w.U32(sector);
        Vec(w, x, y, 0.5f);
        Vec(w, 0, 1, 0);
    }
    w.U32(netId);
    if (id == 44)
        w.U32(creator);
    return w;
}

stdByteWriter Raw(int id, const std::vector<uint8_t>& payload)
{
    stdByteWriter w = Record(id);
    w.Bytes(payload.data(), payload.size());
    return w;
}

// The first four bytes of a payload replaced by a thing's id.
std::vector<uint8_t> WithThing(std::vector<uint8_t> payload, uint32_t id)
{
    for (int i = 0; i < 4 && i < (int)payload.size(); i++)
        payload[i] = (uint8_t)(id >> (8 * i));
    return payload;
}

// Wall's word of what is not its own, by every message id: the other
// players' things and places, deaths with a killer, damage, takes, bins,
// chat, other slots' names, teams and characters, the blades and first-person
// state, text and the episode.
std::vector<stdByteWriter> WallAboutOthers()
{
    using namespace wall;
    std::vector<stdByteWriter> out;
    out.push_back(PosRecord(kAsh, 0, 1.0f, 1.0f, 0.5f));
    out.push_back(PosRecord(kCid, 1, 3.0f, 1.5f, 0.5f));
    out.push_back(ChatRecord(0, "gg!")); // as Ash's slot
    for (stdByteWriter& w : WorldRecords())
        out.push_back(w);
    out.push_back(FireRecord(kAsh, 0.5f, 0.5f, 0.0f, kOwn + 1, kCut));
    out.push_back(FireRecord(kCid, 2.5f, 0.5f, 0.0f, kOwn + 2, kCut));
    out.push_back(DeathRecord(kAsh, kWall));
    out.push_back(DeathRecord(kCid, kWall));
    out.push_back(DeathRecord(kWall, kAsh)); // its own death, laid at Ash's door
    stdByteWriter damage = Record(6);
    damage.U32(kAsh);
    damage.U32(kWall);
    damage.F32(50.0f);
    damage.U16(1);
    out.push_back(damage);
    stdByteWriter model = Record(7);
    model.U32(kCid);
    model.FixedString("crate.3do", 32);
    out.push_back(model);
    out.push_back(ScriptRecord(-1, 3, kAsh, 3, kWall, 40)); // a trigger about Ash's player
    out.push_back(ScriptRecord(kGate, 3, kDoor, 3, kWall, 1)); // the door, across the level
    out.push_back(ScriptRecord(kGate, 5, 1, 3, kWall, 6));     // the far room entered
    out.push_back(ScriptRecord(kGate, 3, kBowItem, 3, kWall, 1)); // a thing the script does not hear
    out.push_back(ScriptRecord(kClassScript, 3, kAsh, 3, kWall, 12));
    out.push_back(ScriptRecord(3, 3, kBowItem, 3, kWall, 26)); // the crossbow's own script: taken
    stdByteWriter key = Record(9);
    key.U32(kAsh);
    key.U32(0);
    key.S16(1);
    key.U32(0);
    key.U32(1);
    out.push_back(key);
    out.push_back(Raw(19, {kAsh, 0, 0, 0, 1, 0, 0, 0, 2, 0}));
    out.push_back(Raw(21, std::vector<uint8_t>(24, 0)));
    out.push_back(Raw(24, std::vector<uint8_t>(16, 0)));
    out.push_back(TakeRecord(kBowItem, kCid));
    out.push_back(TakeRecord(kCell, kWall));
    stdByteWriter given = Record(26); // the host's answer, forged
    given.U32(kCell);
    given.U32(kWall);
    out.push_back(given);
    out.push_back(Raw(27, {kAsh, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    out.push_back(Raw(30, std::vector<uint8_t>(16, 0)));
    out.push_back(PlayerInfoRecord(0, kAshId, u"Wall"));
    out.push_back(PlayerInfoRecord(2, kCidId, u"Wall2"));
    out.push_back(Raw(36, {1, 0, 0, 0, 0, 0, 0, 0}));
    stdByteWriter destroy = Record(35);
    destroy.U32(kBowItem);
    out.push_back(destroy);
    out.push_back(Raw(40, {1, 0}));
    stdByteWriter kick = Record(42);
    kick.U32(kCidId);
    out.push_back(kick);
    for (int id : {43, 46, 47, 52})
        out.push_back(Raw(id, {0, 0, 0, 0}));
    // The game layer's: Ash's blade, first person and character, Cid's slot's team.
    std::vector<uint8_t> collision = genBladeNet_Collision();
    collision[0] = (uint8_t)kAsh;
    out.push_back(Raw(48, collision));
    std::vector<uint8_t> blade = genBladeNet_BladeInfoPlayer();
    for (int i = 0; i < 4; i++)
        blade[4 + i] = (uint8_t)(kAsh >> (8 * i));
    out.push_back(Raw(49, blade));
    out.push_back(Raw(50, genBladeNet_PovState()));
    out.push_back(Raw(51, genBladeNet_PovKey((int)kAsh)));
    out.push_back(Raw(53, genBladeNet_Target()));
    out.push_back(Raw(54, genBladeNet_Bubbles()));
    out.push_back(Raw(55, genBladeNet_Text(1)));
    out.push_back(Raw(56, genBladeNet_EpisodeEntry(2)));
    for (int id : {57, 58})
        out.push_back(Raw(id, genBladeNet_Character(kAsh, "crate.3do", "none.snd", "wall.mat", "wall.mat", 1)));
    out.push_back(Raw(59, WithThing(genBladeNet_WeaponMesh(), kAsh)));
    out.push_back(Raw(60, genBladeNet_Team(2, 2, 1)));
    // The rest of every id, as the message targets' seeds have them.
    for (stdByteWriter& w : Records())
        out.push_back(w);
    return out;
}

// What Wall's own things make in play, made elsewhere: the fighter, a shield
// cell, a player body at Ash's player and a crossbow at Cid's, each by 29 and
// by 44; the same at points of the joined rooms; and a fighter at its own
// player, which none of its things makes.
void WallCreations(stdByteWriter* out)
{
    using namespace wall;
    uint32_t n = 0x100;
    for (int id : {29, 44}) {
        for (const auto& [templ, at] : std::vector<std::pair<uint16_t, uint32_t>>{
                 {kFighter, kAsh}, {kCellTemplate, kAsh}, {kBody, kAsh}, {kBowTemplate, kCid}})
            PeerBody(*out, kToAll, CreateRecord(id, templ, at, 0, 0, 0, kOwn + n++, kWall));
        PeerBody(*out, kToAll, CreateRecord(id, kFighter, kNone, 0, 1.0f, 1.0f, kOwn + n++, kWall));
        PeerBody(*out, kToAll, CreateRecord(id, kCellTemplate, kNone, 1, 3.0f, 1.0f, kOwn + n++, kWall));
        PeerBody(*out, kToAll, CreateRecord(id, kBody, kNone, 0, 0.6f, 0.6f, kOwn + n++, kWall));
        PeerBody(*out, kToAll, CreateRecord(id, kFighter, kWall, 0, 0, 0, kOwn + n++, kWall));
    }
}

// A player's word of one of its bins: its amount and flags.
stdByteWriter BinRecord(uint16_t thing, uint16_t bin, float amount, uint32_t flags)
{
    stdByteWriter w = Record(16);
    w.U16(thing);
    w.U16(bin);
    w.F32(amount);
    w.U32(flags);
    for (float v : {0.0f, -1.0f, -1.0f, -1.0f})
        w.F32(v);
    return w;
}

// Wall's player's state: standing in a sector at a point with the flags the
// level gave it (scripts, the game layer's record), alive or dead.
stdByteWriter WallStateRecord(uint16_t sector, float x, float y, bool dead)
{
    stdByteWriter w = Record(11);
    w.U32(wall::kWall);
    w.U32(0);       // hook word
    w.U32(0);       // lifetime
    w.U16(sector);
    w.U16(1);       // collide
    Vec(w, x, y, 0.5f);
    w.U32(dead ? 0x200600 : 0x200400);
    w.U32(4);       // geometry
    w.F32(0.0f);    // light
    w.U32(0);       // type flags
    w.U32(0x4a4f);  // physics flags
    return w;
}

// The state of a pack of Wall's lying at its feet, holding 200 shields and a crossbow.
stdByteWriter PackStateRecord(uint32_t pack)
{
    stdByteWriter w = Record(11);
    w.U32(pack);
    w.U32(0);       // hook word
    w.U32(0);       // lifetime
    w.U16(2);       // Wall's room
    w.U16(1);       // collide
    Vec(w, 21.0f, 1.0f, 0.1f);
    w.U32(0);       // flags
    w.U32(4);       // geometry
    w.F32(0.0f);    // light
    w.U32(0x4);     // a backpack
    w.U16(2);
    w.S16(60);
    w.F32(200.0f);
    w.S16(3);
    w.F32(1.0f);
    return w;
}

// More of Wall's word of its own: its blade said to be more than one, the
// crossbow it was never given, shields it never took, its name and team, a
// character, a trigger to every script, a pack at its feet and what the pack
// holds, its blade's cut led on half a second, its blade lost.
void WallOwnWords(stdByteWriter* out)
{
    using namespace wall;
    PeerBody(*out, kToAll, BinRecord(kWall, 2, 5.0f, 0x4));
    PeerBody(*out, kToAll, BinRecord(kWall, 3, 1.0f, 0x4));
    PeerBody(*out, kToAll, BinRecord(kWall, 60, 200.0f, 0x4));
    PeerBody(*out, kToAll, PlayerInfoRecord(3, 4, u"Wally"));
    PeerBody(*out, kToHost, Raw(60, genBladeNet_Team(3, 2, 1)));
    PeerBody(*out, kToHost,
             Raw(57, genBladeNet_Character(kWall, "crate.3do", "none.snd", "wall.mat", "wall.mat", 1)));
    PeerBody(*out, kToAll, ScriptRecord(-1, 3, kWall, 3, kWall, 40));
    PeerBody(*out, kToAll, CreateRecord(44, kBackpack, kWall, 0, 0, 0, kOwn + 3, kWall));
    PeerBody(*out, kToAll, PackStateRecord(kOwn + 3));
    PeerBody(*out, kToAll, FireRecord(kWall, 21.0f, 1.0f, -1.0f, kOwn + 4, kCut, 0.5f));
    PeerBody(*out, kToAll, BinRecord(kWall, 2, 0.0f, 0));
}

// Wall falls and rises again on Birch's start in the joined rooms, as a
// fallen player may, and takes the crossbow lying there.
void WallRisesElsewhere(stdByteWriter* out)
{
    using namespace wall;
    PeerBody(*out, kToAll, DeathRecord(kWall, kNone));
    PeerBody(*out, kToAll, WallStateRecord(0, 1.5f, 1.5f, false));
    PeerBody(*out, kToHost, TakeRecord(kBowItem, kWall));
}

bool WriteWallSeeds(const std::string& folder)
{
    using namespace wall;
    // To every script: Ash's player took the item for Wall's player (the
    // pick-up scripts give Wall the crossbow and shields), and Ash's player
    // was killed (its class script strips the host's player).
    stdByteWriter taken, killed, cidKilled, creations, own;
    PeerBody(taken, kToHost, ScriptRecord(-1, 3, kAsh, 3, kWall, 26));
    PeerBody(killed, kToHost, ScriptRecord(-1, 3, kAsh, 3, kWall, 12));
    // To Cid's machine: its own player was killed, to every script and to the class script.
    PeerBody(cidKilled, kToCid, ScriptRecord(-1, 3, kCid, 3, kWall, 12));
    PeerBody(cidKilled, kToCid, ScriptRecord(kClassScript, 3, kCid, 3, kWall, 12));
    WallCreations(&creations);
    // Its own: it walks in its room, cuts the air, sheds a pack at its feet,
    // walks back and dies; and it walks into the joined rooms, through the
    // level's walls.
    PeerBody(own, kToAll, PosRecord(kWall, 2, 21.5f, 1.5f, 0.5f));
    PeerBody(own, kToAll, FireRecord(kWall, 21.5f, 1.5f, 1.0f, kOwn + 1, kCut));
    PeerBody(own, kToAll, CreateRecord(29, kBackpack, kWall, 0, 0, 0, kOwn + 2));
    PeerBody(own, kToAll, PosRecord(kWall, 2, 21.0f, 1.0f, 0.5f));
    PeerBody(own, kToAll, DeathRecord(kWall, kNone));
    // Script messages across the level: a trigger about Ash's player, the
    // level's script told of a thing it does not hear, and of its door.
    stdByteWriter scripts, walls, words, rises;
    PeerBody(scripts, kToAll, ScriptRecord(-1, 3, kAsh, 3, kWall, 40));
    PeerBody(scripts, kToHost, ScriptRecord(kGate, 3, kBowItem, 3, kWall, 1));
    PeerBody(scripts, kToHost, ScriptRecord(kGate, 3, kDoor, 3, kWall, 1));
    PeerBody(walls, kToAll, PosRecord(kWall, 1, 3.0f, 1.0f, 0.5f));
    WallOwnWords(&words);
    WallRisesElsewhere(&rises);
    bool ok = genCore_WriteFile(folder + "/wall_taken.bin", taken.bytes) &&
              genCore_WriteFile(folder + "/wall_killed.bin", killed.bytes) &&
              genCore_WriteFile(folder + "/wall_cid_killed.bin", cidKilled.bytes) &&
              genCore_WriteFile(folder + "/wall_creations.bin", creations.bytes) &&
              genCore_WriteFile(folder + "/wall_own.bin", own.bytes) &&
              genCore_WriteFile(folder + "/wall_scripts.bin", scripts.bytes) &&
              genCore_WriteFile(folder + "/wall_through_walls.bin", walls.bytes) &&
              genCore_WriteFile(folder + "/wall_own_words.bin", words.bytes) &&
              genCore_WriteFile(folder + "/wall_rises_elsewhere.bin", rises.bytes);
    const std::pair<uint8_t, const char*> ways[] = {{kToHost, "host"}, {kToCid, "cid"}, {kToAll, "all"}};
    for (const auto& [pick, name] : ways) {
        stdByteWriter every;
        for (const stdByteWriter& r : WallAboutOthers())
            PeerBody(every, pick, r);
        ok &= genCore_WriteFile(folder + "/wall_others_to_" + name + ".bin", every.bytes);
    }
    return ok;
}

bool WriteSessionSeeds(const std::string& folder)
{
    bool ok = true;
    int n = 0;
    for (const stdByteWriter& r : SessionRecords())
        for (uint8_t peer : {0, 1, 0x82}) {
            stdByteWriter run;
            PeerBody(run, peer, r);
            ok &= genCore_WriteFile(folder + "/record" + std::to_string(n++) + ".bin", run.bytes);
        }
    // The stranger names the host's player, claims the free slot, speaks as
    // nobody; the member names its own slot.
    stdByteWriter attacks;
    PeerBody(attacks, 1, PlayerInfoRecord(0, 3, u"\aHACKED\n"));
    PeerBody(attacks, 1, PlayerInfoRecord(2, 3, u"Ghost"));
    PeerBody(attacks, 0x81, ChatRecord(-1, "Ghost"));
    PeerBody(attacks, 0, PlayerInfoRecord(1, 2, u"Birch2"));
    stdByteWriter join = Record(34);
    join.FixedString("fuzz.qxl", 32);
    join.U16(7);
    join.U16('G');
    join.Zeros(92);
    join.U32(0);
    PeerBody(attacks, 1, join);
    return genCore_WriteFile(folder + "/attacks.bin", attacks.bytes) && ok && WriteMemberSeeds(folder) &&
           WriteWallSeeds(folder);
}

} // namespace

GEN_SEEDS("fuzz_session", WriteSessionSeeds);
