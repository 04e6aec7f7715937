// Seeds for the message fuzz targets: one record per id of the demo level,
// laid out field by field (id byte, then the payload), and runs of raw
// bodies for the receive loop.
#include "General/stdByteIO.h"
#include "genCore.h"
#include "genSaveGame.h"

#include <cmath>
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

// Script and session records: a cog message, a cog state, chat, the player
// list and info, a join request, ping and pong, the player ids and a kick.
std::vector<stdByteWriter> SessionRecords()
{
    std::vector<stdByteWriter> out;
    stdByteWriter chat = Record(2);
    chat.S16(1);
    chat.S32(-1);
    chat.S32(1);
    chat.U32(6);
    chat.Bytes("hello", 6);
    out.push_back(chat);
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
// a peer that never joined; 0x80 to every player), a 16-bit length and the
// body. The host's transport gives its own player id 1, the member 2 and the
// stranger 3.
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
                         uint16_t templ = kHealthTemplate)
{
    stdByteWriter w = Record(4);
    w.U32(shooter);
    w.U16(0);
    w.U16(templ);
    w.U16(0xFFFF);
    w.S16(-1);
    for (float v : {x, y, 0.5f, dirX, 1.0f, 0.0f, 1.0f, 0.0f})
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
    stdByteWriter chat = Record(2);
    chat.S16(1);
    chat.S32(-1);
    chat.S32(-1);
    chat.U32(6);
    chat.Bytes("Ghost", 6);
    PeerBody(attacks, 0x81, chat);
    PeerBody(attacks, 0, PlayerInfoRecord(1, 2, u"Birch2"));
    stdByteWriter join = Record(34);
    join.FixedString("fuzz.qxl", 32);
    join.U16(7);
    join.U16('G');
    join.Zeros(92);
    join.U32(0);
    PeerBody(attacks, 1, join);
    return genCore_WriteFile(folder + "/attacks.bin", attacks.bytes) && ok && WriteMemberSeeds(folder);
}

} // namespace

GEN_SEEDS("fuzz_session", WriteSessionSeeds);
