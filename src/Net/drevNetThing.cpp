// Thing messages: builders and handlers of positions, states, path moves,
// attachments, models, deaths, damage, item pickups and the creation and
// destruction of things. Whole things live in drevNetThingFull.cpp; the
// sound, keyframe and projectile records in drevNetThingPlay.cpp.
#include "Net/drevNetThing.h"

#include "Cog/drevCog.h"
#include "Engine/drevActor.h"
#include "Engine/drevItem.h"
#include "Engine/drevPathMove.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevState.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Net/drevNetCodec.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetThingInternal.h"
#include "Render/rendMatrix.h"
#include "Render/rendModel.h"
#include "World/drevModel.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevTemplate.h"
#include "World/drevThing.h"

#include <algorithm>
#include <cmath>

namespace {

// SendPos, SendModel and SendDestroy always use both outputs: network peers and the saved game.
// The other senders take their outputs from the caller.
constexpr uint32_t kAllOutputs = DREVNETMSG_OUT_NETWORK | DREVNETMSG_OUT_SAVEGAME;
// A bit of physflags. A physics thing with this bit set fails drevNetThing_Syncable, so SendPos
// and SendState send nothing for it.
constexpr uint32_t kNeverSynced = 0x4000000;
// A bit of typeFlags. An item with this bit set carries its backpack list after the type flags in
// a state record.
constexpr uint32_t kBackpack = 0x4;

// A client sees a hidden item come back: its scripts hear of the respawn.
bool ItemRespawns(const drevThingRec* thing, uint32_t flags, uint32_t typeFlags)
{
    // Every condition must hold for the respawn to count. The item must be disabled here, and the
    // incoming flags must clear that bit. The game must be a multiplayer session and this machine
    // a client. The item must have a non-zero respawn time and bit 0x1 in the received type flags.
    // HandleState calls this before it overwrites thing->flags, so the old flags are what get
    // compared.
    const uint32_t session = drevGameState[DREVGAME_SESSION];
    return thing->type == DREVTHING_ITEM && (thing->flags & DREVTHING_DISABLED) && !(flags & DREVTHING_DISABLED) &&
           (session & DREVGAME_MULTIPLAYER) && !drevMulti_bHost && thing->item.respawn != 0.0f && (typeFlags & 0x1);
}

// Sends a THINGPOS record. Its fields, in order: netId, the low 16 bits of the attach flags,
// sector index, position and angles. Physics things add physflags and velocity, plus angular
// velocity only while unattached. Players then add head pitch. drevNetThing_HandlePos reads the
// same fields in the same order, so both sides must change together.
void SendPos(drevThingRec* thing, int target, int bReliable)
{
    if (!drevNetThing_Syncable(thing))
        return;
    drevNetWriter w(DREVNETMSG_THINGPOS);
    w.U32(thing->netId);
    w.U16((uint16_t)thing->attach.flags);
    w.U16(drevNetThing_SectorIndex(thing->sector));
    w.Vec(thing->position);
    w.Vec(drevNetThing_Angles(thing));
    if (thing->moveType == DREVTHING_MOVE_PHYSICS) {
        w.U32(thing->physics.physflags);
        w.Vec(thing->physics.vel);
        // The receiver reads angular velocity only when the attach flags it receives are zero. It
        // gets the same 16-bit value this test uses, so the two sides stay aligned.
        if ((uint16_t)thing->attach.flags == 0)
            w.Vec(thing->physics.angvel);
    }
    if (thing->type == DREVTHING_PLAYER)
        w.F32(thing->actor.headAngles.x);
    drevNetMsg_Send(w.msg, target, kAllOutputs, bReliable);
}

// Sends a THINGSTATE record, always reliably. Its optional parts are the puppet modes, the type
// flags, the backpack list and the physflags. Their presence depends on the thing's puppet, type
// and move type. The receiver applies those same tests to its own copy of the thing, so the copies
// must agree on them.
void SendState(drevThingRec* thing, int target, uint32_t outputs)
{
    // drevThing_IsValid is checked on top of Syncable. A thing that fails it sends nothing.
    if (!drevNetThing_Syncable(thing) || !drevThing_IsValid(thing))
        return;
    drevNetWriter w(DREVNETMSG_THINGSTATE);
    w.U32(thing->netId);
    w.U32((uint32_t)thing->hookWord);
    w.U32(thing->lifetimeMs);
    w.U16(drevNetThing_SectorIndex(thing->sector));
    w.U16((uint16_t)thing->collideType);
    w.Vec(thing->position);
    w.U32(thing->flags);
    w.U32((uint32_t)thing->renderObj.curGeometryMode);
    if (thing->renderObj.puppet) {
        w.S16((int16_t)drevNetThing_ArmedMode(thing));
        w.S16((int16_t)drevNetThing_WaterMode(thing));
    }
    w.F32(thing->lightIntensity);
    if (drevNetThing_HasTypeFlags(thing->type)) {
        w.U32(thing->typeFlags);
        if (thing->type == DREVTHING_ITEM && (thing->typeFlags & kBackpack)) {
            const drevBackpack* pack = drevInventory_GetBackpack(thing);
            // The count is clamped to the range 0 to DREVNETTHING_MAX_BACKPACK. HandleState
            // refuses any count above that maximum, so the clamp keeps a long backpack from making
            // the whole record unreadable. Entries past the maximum are not sent. A missing
            // backpack sends a count of 0.
            const int n = pack ? std::clamp<int>(pack->count, 0, DREVNETTHING_MAX_BACKPACK) : 0;
            w.U16((uint16_t)n);
            for (int i = 0; i < n; i++) {
                w.S16(pack->aEntries[i].bin);
                w.F32(pack->aEntries[i].amount);
            }
        }
    }
    // physflags comes last. HandleState reads it last, after the backpack list.
    if (thing->moveType == DREVTHING_MOVE_PHYSICS)
        w.U32(thing->physics.physflags);
    drevNetMsg_Send(w.msg, target, outputs, 1);
}

// A missing killer goes out as 0xFFFFFFFF, which ThingOrNone turns back into null on receipt. The
// death code is cut to 8 bits.
void SendDeath(drevThingRec* thing, drevThingRec* killer, int code, int target, uint32_t outputs)
{
    if (!thing)
        return;
    drevNetWriter w(DREVNETMSG_DEATH);
    w.U32(thing->netId);
    w.U32(killer ? killer->netId : 0xFFFFFFFFu);
    w.U8((uint8_t)code);
    drevNetMsg_Send(w.msg, target, outputs, 1);
}

// The damage class is cut to 16 bits. HandleDamage accepts this record only when its sender is the
// host.
void SendDamage(drevThingRec* thing, drevThingRec* source, float amount, int damageClass, int target, uint32_t outputs)
{
    if (!thing)
        return;
    drevNetWriter w(DREVNETMSG_DAMAGE);
    w.U32(thing->netId);
    w.U32(source ? source->netId : 0xFFFFFFFFu);
    w.F32(amount);
    w.U16((uint16_t)damageClass);
    drevNetMsg_Send(w.msg, target, outputs, 1);
}

void SendModel(drevThingRec* thing, int target)
{
    // Only model-rendered things with a loaded model send their model. The name fills a 32-byte
    // field, the same size as the buffer HandleModel reads it into.
    if (!thing || thing->renderObj.type != RENDTHING_MODEL || !thing->renderObj.model)
        return;
    drevNetWriter w(DREVNETMSG_SETMODEL);
    w.U32(thing->netId);
    w.Name(thing->renderObj.model->name, 32);
    drevNetMsg_Send(w.msg, target, kAllOutputs, 1);
}

// Sends a PATHMOVE record: mode first, then netId, the current frame counter, place, angles, frame
// and speed. The receiver drops any record whose counter is below the last one it applied, so a
// late record cannot undo a newer move. The frame is cut to 16 bits.
void SendPathMove(drevThingRec* thing, int frame, float speed, int mode, int target, uint32_t outputs)
{
    if (!thing || thing->moveType != DREVTHING_MOVE_PATH || !thing->sector)
        return;
    drevNetWriter w(DREVNETMSG_PATHMOVE);
    w.U32((uint32_t)mode);
    w.U32(thing->netId);
    w.U32(drevMain_frameCount);
    w.U16(drevNetThing_SectorIndex(thing->sector));
    w.Vec(thing->position);
    w.Vec(drevNetThing_Angles(thing));
    w.U16((uint16_t)frame);
    w.F32(speed);
    drevNetMsg_Send(w.msg, target, outputs, 1);
}

void SendAttach(drevThingRec* thing, int target, uint32_t outputs, int bReliable)
{
    if (!thing)
        return;
    // The layout depends on the flags. A surface attachment sends the surface index. A face or
    // thing attachment sends the parent's id, then either the face number or the offset. No attach
    // flag sends the flags alone, and HandleAttach takes that as a detach. The surface bit wins if
    // several are set, here and in HandleAttach.
    const uint32_t flags = thing->attach.flags;
    drevNetWriter w(DREVNETMSG_ATTACH);
    w.U32(thing->netId);
    w.U16((uint16_t)flags);
    if (flags & DREVTHING_ATTACH_SURFACE) {
        w.U16((uint16_t)(thing->attach.surface ? thing->attach.surface->index : 0xFFFF));
    } else if (flags & (DREVTHING_ATTACH_FACE | DREVTHING_ATTACH_THING)) {
        w.U32(thing->attach.parent ? thing->attach.parent->netId : 0xFFFFFFFFu);
        // A face number of -1, used when there is no parent or the face is not found, goes out as
        // 0xFFFF.
        if (flags & DREVTHING_ATTACH_FACE)
            w.U16((uint16_t)(thing->attach.parent
                                 ? drevNetThing_ModelFaceNumber(thing->attach.parent, thing->attach.face)
                                 : -1));
        else
            w.Vec(thing->attach.offset);
    }
    drevNetMsg_Send(w.msg, target, outputs, bReliable);
}

void RequestTakeItem(drevThingRec* item, drevThingRec* taker, uint32_t outputs)
{
    if (!item)
        return;
    drevNetWriter w(DREVNETMSG_TAKEITEMREQUEST);
    w.U32(item->netId);
    w.U32(taker ? taker->netId : 0xFFFFFFFFu);
    // The host settles the request at once. So does any machine whose active output mask, together
    // with the requested outputs, has no network bit. The sender is set to the host's id so that
    // HandleTakeItem's host check passes for this local call.
    if (drevMulti_bHost || !(drevNetMsg_outputMask & outputs & DREVNETMSG_OUT_NETWORK)) {
        // The host decides at once, without a round trip.
        w.msg->sender = drevNetMsg_HostNetId();
        drevNetThing_HandleTakeItem(w.msg);
        return;
    }
    // A client sends its request only to the host. The host answers with a TAKEITEM record sent to
    // everyone.
    drevNetMsg_Send(w.msg, drevNetMsg_HostNetId(), outputs, 1);
}

// Writes both CREATETHING and CREATETHINGOWNED records. With atThing, only its id follows the
// template index. Otherwise come the sector index as 32 bits, then position and direction, with
// null pointers written as zero vectors. The record always goes to every machine.
void SendCreate(int id, drevThingRec* tmpl, drevThingRec* created, drevThingRec* atThing, drevSectorRec* sector,
                const rendVector3* position, const rendVector3* direction, uint32_t outputs, int bReliable,
                drevThingRec* creator)
{
    if (!tmpl || !created)
        return;
    drevNetWriter w(id);
    w.U16((uint16_t)tmpl->index);
    w.U32(atThing ? atThing->netId : 0xFFFFFFFFu);
    if (!atThing) {
        w.U32(drevNetThing_SectorIndex(sector));
        w.Vec(position ? *position : rendVector3{0, 0, 0});
        // A zero direction makes HandleCreate keep the identity orientation, because it builds the
        // look matrix only when the length is above zero.
        w.Vec(direction ? *direction : rendVector3{0, 0, 0});
    }
    w.U32(created->netId);
    // Only the owned variant carries the creator's id. HandleCreate reads this field under the
    // same message-id test.
    if (id == DREVNETMSG_CREATETHINGOWNED)
        w.U32(creator ? creator->netId : 0xFFFFFFFFu);
    drevNetMsg_Send(w.msg, DREVNETMSG_TO_ALL, outputs, bReliable);
}

void SendCreateThing(drevThingRec* tmpl, drevThingRec* created, drevThingRec* atThing, drevSectorRec* sector,
                     const rendVector3* position, const rendVector3* direction, uint32_t outputs, int bReliable)
{
    SendCreate(DREVNETMSG_CREATETHING, tmpl, created, atThing, sector, position, direction, outputs, bReliable,
               nullptr);
}

void SendCreateOwned(drevThingRec* tmpl, drevThingRec* created, drevThingRec* atThing, drevSectorRec* sector,
                     const rendVector3* position, const rendVector3* direction, uint32_t outputs, int bReliable,
                     drevThingRec* creator)
{
    SendCreate(DREVNETMSG_CREATETHINGOWNED, tmpl, created, atThing, sector, position, direction, outputs, bReliable,
               creator);
}

// Names the thing by id alone. HandleTakeItem can therefore tell a requester to drop a thing the
// host no longer has.
void SendDestroy(uint32_t thingId, int target)
{
    drevNetWriter w(DREVNETMSG_DESTROYTHING);
    w.U32(thingId);
    drevNetMsg_Send(w.msg, target, kAllOutputs, 1);
}

// A thing of the message by network id; null for -1.
drevThingRec* ThingOrNone(uint32_t id) { return id == 0xFFFFFFFFu ? nullptr : drevThing_GetById(id); }

float Length(const rendVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A copy steered slower than its static drag is stopped by its own friction
// before it moves. While the sender moves the gap grows and the next record
// steers harder; a standing sender repeats the same small steer on every
// keep-alive, so its copy would keep the offset for good: it is placed.
bool SteeringHeldByFriction(const drevThingRec* thing, const rendVector3& sentVel, float distance)
{
    const bool bSenderStands = sentVel.x == 0.0f && sentVel.y == 0.0f && sentVel.z == 0.0f;
    // Example: a standing sender with staticdrag 1.0 and a gap of 0.2 gives 0.2 × 4 = 0.8 < 1.0.
    // The copy is placed rather than steered. A gap of 0.3 gives 1.2, which is not below 1.0, so
    // the copy is steered. Any non-zero component in the sent velocity means the sender is moving,
    // and the test is false.
    return bSenderStands && distance * 4.0f < thing->physics.staticdrag;
}

// The killer a member's word of its own thing's death names is counted when
// it could have reached the victim: it stands in the part of the level the
// victim's adjoins lead to. The death itself is the member's word alone.
drevThingRec* CreditedKiller(const drevNetMsgRec* msg, const drevThingRec* victim, drevThingRec* killer)
{
    // The killer is kept if any one of these holds: the world keeper sent the message, the sender
    // owns the killer, or both things share a level part. Otherwise a warning is logged and null
    // is returned.
    if (!killer || drevNet_FromWorldKeeper(msg) || drevNet_SenderOwns(msg, killer) ||
        drevNet_SameLevelPart(killer->sector, victim->sector))
        return killer;
    STD_WARNING("message %d from player %d: its thing's killer stands where it could not have reached it; the death "
                "is counted without it\n",
                msg->id, (int)msg->sender);
    return nullptr;
}

// Why a member's attachment of its thing to a parent is refused, or null:
// the thing goes where its parent is, so the parent stands where the thing
// could move, within its reach unless the parent is the sender's too, and
// the thing keeps within reach of the parent.
const char* AttachRefusal(const drevNetMsgRec* msg, const drevThingRec* thing, const drevThingRec* parent,
                          const rendVector3& offset)
{
    // A message from the world keeper skips every check below.
    if (drevNet_FromWorldKeeper(msg))
        return nullptr;
    // The thing ends up where its parent is, so the move check is run on the parent's sector and
    // position.
    if (const char* why = drevNet_MoveRefusal(msg, thing, parent->sector, parent->position, false))
        return why;
    if (!drevNet_SenderOwns(msg, parent) && !drevNet_ReachesThing(thing, parent))
        return "an attachment beyond its sender's reach";
    // The reach is the parent's collide size plus the thing's move size plus the position lag.
    // Squared lengths are compared, so no square root is needed. Example: with collideSize 0.1 and
    // moveSize 0.05, the offset may be at most 0.15 + DREVNET_POSITION_LAG long.
    const float reach = parent->collideSize + thing->moveSize + DREVNET_POSITION_LAG;
    if (offset.x * offset.x + offset.y * offset.y + offset.z * offset.z > reach * reach)
        return "an attachment beyond its sender's reach";
    return nullptr;
}

// Refuses a member's record that would move its thing through the level's
// walls. The host tells the member where its player stands here, so that its
// machine stands the player there again and the machines agree.
int RefuseMove(const drevNetMsgRec* msg, drevThingRec* thing, const char* why)
{
    // The sender's id is read first. It is the target of the corrective position sent below.
    const int sender = msg->sender;
    drevNet_Refuse(msg, why);
    // Only the host sends the correction, and only for the sender's own player. It goes
    // unreliably, as a keep-alive position does. Other refused things get no reply.
    if (drevMulti_bHost && thing == drevNet_SenderPlayer(msg))
        drevNetThing_SendPos(thing, sender, 0);
    // Returns 0, the same result drevNet_Refuse returns to the handlers that use it.
    return 0;
}

} // namespace

// ---- Shared helpers -------------------------------------------------------------

bool drevNetThing_Syncable(const drevThingRec* thing)
{
    // A null thing, a free slot or a thing outside any sector is never sent.
    if (!thing || thing->type == DREVTHING_FREE || !thing->sector)
        return false;
    // Only physics things can be excluded by the never-synced bit. Other move types ignore
    // physflags here.
    return !(thing->moveType == DREVTHING_MOVE_PHYSICS && (thing->physics.physflags & kNeverSynced));
}

// A null sector is written as 0xFFFF.
uint16_t drevNetThing_SectorIndex(const drevSectorRec* sector) { return sector ? (uint16_t)sector->index : 0xFFFF; }

rendVector3 drevNetThing_Angles(const drevThingRec* thing)
{
    rendVector3 angles{};
    // The angles come from the orientation matrix. The handlers rebuild the matrix from them with
    // rendMatrix_BuildRotate.
    rendMatrix_ExtractAngles(&thing->orient, &angles);
    return angles;
}

bool drevNetThing_HasTypeFlags(int type)
{
    return type == DREVTHING_ACTOR || type == DREVTHING_WEAPON || type == DREVTHING_CORPSE ||
           type == DREVTHING_PLAYER || type == DREVTHING_ITEM;
}

// A thing without puppet state reports mode 0 for both armed and water mode.
int drevNetThing_ArmedMode(const drevThingRec* thing) { return thing->puppetState ? thing->puppetState->armedMode : 0; }
int drevNetThing_WaterMode(const drevThingRec* thing) { return thing->puppetState ? thing->puppetState->water : 0; }

void drevNetThing_Place(drevThingRec* thing, const rendVector3& pos, drevSectorRec* sector)
{
    // The translation part of the orientation is zeroed, leaving position as the only place. Only
    // then is the thing entered into the sector with 0.
    thing->position = pos;
    thing->orient.pos = rendVector3{0, 0, 0};
    drevThing_EnterSector(thing, sector, 0);
}

// ---- Handlers ----------------------------------------------------------------------

int drevNetThing_HandlePos(drevNetMsgRec* msg)
{
    // The fixed prefix is read before the thing is looked up. The rest of the layout depends on
    // the receiver's own copy: its move type and whether it is a player.
    drevNetReader r = drevNet_Reader(msg);
    const uint32_t id = r.U32();
    const uint16_t attachFlags = r.U16();
    const uint16_t sectorIndex = r.U16();
    const rendVector3 pos = r.Pos();
    const rendVector3 angles = r.Vec();
    drevThingRec* thing = drevThing_GetById(id);
    // A failed read and a missing thing give the same refusal. drevNet_RefuseRead lets the
    // reader's state show which one happened.
    if (!r.Ok() || !thing || thing->type == DREVTHING_FREE || !thing->sector)
        return drevNet_RefuseRead(msg, r, "no such thing");
    // Only the machine that runs a thing may move it.
    if (!drevNet_SenderRuns(msg, thing))
        return drevNet_Refuse(msg, "a position of a thing its sender does not run");
    const bool physics = thing->moveType == DREVTHING_MOVE_PHYSICS;
    uint32_t physflags = 0;
    rendVector3 vel{}, angvel{};
    if (physics) {
        physflags = r.U32();
        vel = r.Motion();
        if (attachFlags == 0)
            angvel = r.Vec();
    }
    const float headPitch = thing->type == DREVTHING_PLAYER ? r.F32() : 0.0f;
    if (!r.Ok())
        return drevNet_RefuseRead(msg, r, "short record");
    drevSectorRec* sector = drevSector_GetByIndex(sectorIndex);
    if (!sector)
        return drevNet_Refuse(msg, "no such sector");
    // A move through walls is refused through RefuseMove. That lets the host push its own idea of
    // the sender's player back to the sender.
    if (const char* why = drevNet_MoveRefusal(msg, thing, sector, pos, false))
        return RefuseMove(msg, thing, why);
    // An unattached position from the sender detaches the local copy. A non-zero value leaves the
    // attachment as it is.
    if (attachFlags == 0 && drevThing_IsAttached(thing))
        drevThing_Detach(thing);
    rendMatrix34 orient;
    rendMatrix_BuildRotate(&orient, &angles);
    // Only the orientation is set here. drevNetThing_Place or the steering below then settles the
    // position.
    drevThing_SetPosAndOrient(thing, nullptr, &orient);
    if (physics) {
        thing->physics.physflags = physflags;
        thing->physics.vel = vel;
        thing->physics.angvel = angvel;
        // d is the gap between where the sender will be a quarter second ahead and where the local
        // copy stands now. Example: sent x 10, velocity x 2, local x 10.3. Then d.x = 10 + 0.5 -
        // 10.3 = 0.2.
        const rendVector3 d{pos.x + vel.x * 0.25f - thing->position.x, pos.y + vel.y * 0.25f - thing->position.y,
                            pos.z + vel.z * 0.25f - thing->position.z};
        const float distance = Length(d);
        // Example, following on: distance 0.2 is below 0.5, so velocity becomes 4 × 0.2 = 0.8,
        // which covers the gap in 0.25 s. A local x of 9.0 instead gives a gap of 1.5, and the
        // copy is placed outright. While steered, the copy stays out of its sector and is not
        // placed.
        if (distance == 0.0f || distance >= 0.5f || SteeringHeldByFriction(thing, vel, distance))
            drevNetThing_Place(thing, pos, sector);
        else
            thing->physics.vel = rendVector3{d.x * 4.0f, d.y * 4.0f, d.z * 4.0f};
    } else {
        // Things that are not physics-driven are always placed exactly where the sender says.
        drevNetThing_Place(thing, pos, sector);
    }
    if (thing->type == DREVTHING_PLAYER) {
        // Only the pitch, taken from the x slot, is carried. The other two head angles are sent as
        // zero.
        const rendVector3 head{headPitch, 0.0f, 0.0f};
        drevActor_SetHeadPitch(thing, &head);
    }
    return 1;
}

// Reads the record SendState builds. The puppet modes, type flags, backpack and physflags parts
// are read according to the receiver's own thing, so it must match the sender's in those traits.
int drevNetThing_HandleState(drevNetMsgRec* msg)
{
    drevNetReader r = drevNet_Reader(msg);
    drevThingRec* thing = drevThing_GetById(r.U32());
    const uint32_t hookWord = r.U32();
    const uint32_t lifetime = r.U32();
    const uint16_t sectorIndex = r.U16();
    const uint16_t collide = r.U16();
    const rendVector3 pos = r.Pos();
    const uint32_t flags = r.U32();
    const uint32_t geometry = r.U32();
    if (!r.Ok() || !thing || thing->type == DREVTHING_FREE || !thing->sector)
        return drevNet_RefuseRead(msg, r, "no such thing");
    if (!drevNet_SenderRuns(msg, thing))
        return drevNet_Refuse(msg, "a state of a thing its sender does not run");
    const bool puppet = thing->renderObj.puppet != nullptr;
    const int16_t armed = puppet ? r.S16() : 0;
    const int16_t water = puppet ? r.S16() : 0;
    const float light = r.F32();
    // A type without type flags keeps its current value, so the later write of typeFlags leaves it
    // unchanged.
    uint32_t typeFlags = thing->typeFlags;
    uint16_t numBackpack = 0;
    if (drevNetThing_HasTypeFlags(thing->type)) {
        typeFlags = r.U32();
        // The backpack list is expected when the received type flags carry the backpack bit, not
        // the local ones.
        if (thing->type == DREVTHING_ITEM && (typeFlags & kBackpack))
            numBackpack = r.U16();
    }
    // The count is checked before any entry is read into the fixed array. Entries are read only
    // after it passes.
    if (numBackpack > DREVNETTHING_MAX_BACKPACK)
        return drevNet_Refuse(msg, "backpack count out of range");
    drevBackpackEntry backpack[DREVNETTHING_MAX_BACKPACK];
    for (int i = 0; i < numBackpack; i++) {
        backpack[i].bin = r.S16();
        backpack[i].amount = r.F32();
        // Each bin must lie from 0 to DREVNETTHING_NUM_BINS - 1. One bad bin refuses the whole
        // record.
        if (backpack[i].bin < 0 || backpack[i].bin >= DREVNETTHING_NUM_BINS)
            return drevNet_Refuse(msg, "backpack bin out of range");
    }
    const uint32_t physflags = thing->moveType == DREVTHING_MOVE_PHYSICS ? r.U32() : 0;
    if (!r.Ok())
        return drevNet_RefuseRead(msg, r, "short record");
    drevSectorRec* sector = drevSector_GetByIndex(sectorIndex);
    if (!sector)
        return drevNet_Refuse(msg, "no such sector");
    // True when the local copy is dead and the record brings it back. It is passed to the move
    // check as the thing coming back from death.
    const bool risesAgain = (thing->flags & DREVTHING_DEAD) && !(flags & DREVTHING_DEAD);
    if (const char* why = drevNet_MoveRefusal(msg, thing, sector, pos, risesAgain))
        return RefuseMove(msg, thing, why);
    // Every refusal comes before the first write to the thing. A refused record therefore leaves
    // the thing as it was.
    if (collide > DREVNET_MAX_COLLIDE || geometry > DREVNET_MAX_GEOMETRY_MODE)
        return drevNet_Refuse(msg, "mode out of range");
    if (puppet && (armed < 0 || armed > DREVNET_MAX_PUPPET_MODE || water < 0 || water > DREVNET_MAX_PUPPET_MODE))
        return drevNet_Refuse(msg, "puppet mode out of range");
    thing->hookWord = (int32_t)hookWord;
    thing->lifetimeMs = lifetime;
    thing->collideType = collide;
    drevNetThing_Place(thing, pos, sector);
    // The respawn test compares the local dead flag with the incoming one. It must run before
    // thing->flags is overwritten below. The local player is never respawned by a record.
    if (thing->type == DREVTHING_PLAYER && thing != drevPlayer_pLocalThing && (thing->flags & DREVTHING_DEAD) &&
        !(flags & DREVTHING_DEAD))
        drevPlayer_RespawnOrRestore(thing);
    if (ItemRespawns(thing, flags, typeFlags))
        drevCog_SendToThing(thing, thing, DREVCOG_MSG_RESPAWN);
    // The REMOTE bit is always kept from the local copy, never taken from the sender. Example: set
    // locally and clear in the record, it stays set.
    thing->flags = (flags & ~DREVTHING_REMOTE) | (thing->flags & DREVTHING_REMOTE);
    thing->renderObj.curGeometryMode = (int32_t)geometry;
    if (puppet) {
        drevPuppet_SetArmedMode(thing, armed);
        drevPuppet_SetWaterMode(thing, water);
    }
    thing->lightIntensity = light;
    thing->typeFlags = typeFlags;
    // Only an existing local backpack is written. A count of 0 empties it.
    if (drevBackpack* pack = drevInventory_GetBackpack(thing)) {
        pack->count = (int16_t)numBackpack;
        for (int i = 0; i < numBackpack; i++)
            pack->aEntries[i] = backpack[i];
    }
    if (thing->moveType == DREVTHING_MOVE_PHYSICS)
        thing->physics.physflags = physflags;
    return 1;
}

int drevNetThing_HandleDeath(drevNetMsgRec* msg)
{
    drevNetReader r = drevNet_Reader(msg);
    drevThingRec* thing = drevThing_GetById(r.U32());
    const uint32_t killerId = r.U32();
    const uint8_t code = r.U8();
    // A failed read and a missing thing give the same refusal.
    if (!r.Ok() || !thing)
        return drevNet_Refuse(msg, "no such thing");
    // A thing's death is told by the machine it belongs to, never by the host for another machine's player.
    if (!drevNet_SenderOwns(msg, thing))
        return drevNet_Refuse(msg, "a death of a thing its sender does not own");
    drevThingRec* killer = CreditedKiller(msg, thing, ThingOrNone(killerId));
    // Death code 1 on a player calls drevPlayer_Die and ignores the killer. Other codes kill
    // actors and players with the credited killer. Any other thing type is accepted with no
    // effect.
    if (thing->type == DREVTHING_PLAYER && code == 1)
        drevPlayer_Die(thing);
    else if (thing->type == DREVTHING_ACTOR || thing->type == DREVTHING_PLAYER)
        drevActor_Kill(thing, killer, 0);
    return 1;
}

int drevNetThing_HandleDamage(drevNetMsgRec* msg)
{
    drevNetReader r = drevNet_Reader(msg);
    drevThingRec* thing = drevThing_GetById(r.U32());
    const uint32_t sourceId = r.U32();
    const float amount = r.F32();
    const uint16_t damageClass = r.U16();
    if (!r.Ok() || !thing)
        return drevNet_RefuseRead(msg, r, "no such thing");
    // Damage comes from the host alone, whoever is hit.
    if (msg->sender != drevNetMsg_HostNetId())
        return drevNet_Refuse(msg, "damage from a machine other than the host");
    drevThingRec* source = ThingOrNone(sourceId);
    // A missing source is replaced by the damaged thing itself.
    drevThing_Damage(thing, source ? source : thing, amount, damageClass);
    return 1;
}

int drevNetThing_HandleModel(drevNetMsgRec* msg)
{
    drevNetReader r = drevNet_Reader(msg);
    drevThingRec* thing = drevThing_GetById(r.U32());
    char name[32];
    const bool plain = drevNet_ReadPlainName(r, sizeof name, name);
    if (!r.Ok() || !thing)
        return drevNet_Refuse(msg, "no such thing");
    if (!drevNet_SenderRuns(msg, thing))
        return drevNet_Refuse(msg, "a model of a thing its sender does not run");
    // The name is read in full before the sender check. Its plainness is checked only for a thing
    // the sender runs.
    if (!plain)
        return drevNet_Refuse(msg, "model name is not a plain terminated name");
    rendModel* model = drevModel_Load(name, 1);
    if (!model)
        return drevNet_Refuse(msg, "no such model");
    drevThing_SetModel(thing, model);
    return 1;
}

int drevNetThing_HandlePathMove(drevNetMsgRec* msg)
{
    drevNetReader r = drevNet_Reader(msg);
    const uint32_t mode = r.U32();
    drevThingRec* thing = drevThing_GetById(r.U32());
    const uint32_t counter = r.U32();
    const uint16_t sectorIndex = r.U16();
    const rendVector3 pos = r.Pos();
    const rendVector3 angles = r.Vec();
    const uint16_t frame = r.U16();
    const float speed = r.Speed();
    if (!r.Ok() || !thing || thing->moveType != DREVTHING_MOVE_PATH)
        return drevNet_RefuseRead(msg, r, "no such path thing");
    if (!drevNet_SenderRuns(msg, thing))
        return drevNet_Refuse(msg, "a path move of a thing its sender does not run");
    // Modes: 0 moves to the frame, 1 skips to it, 2 stops.
    if (mode > 2)
        return drevNet_Refuse(msg, "path mode out of range");
    // A stale record is dropped but still counted as handled, without a refusal. Example: with
    // syncSequence 500, counter 499 is dropped and counter 500 is applied.
    if (counter < thing->path.syncSequence)
        return 1;
    drevSectorRec* sector = drevSector_GetByIndex(sectorIndex);
    if (!sector)
        return drevNet_Refuse(msg, "no such sector");
    // Unlike HandlePos, a refused path move sends no correction back.
    if (const char* why = drevNet_MoveRefusal(msg, thing, sector, pos, false))
        return drevNet_Refuse(msg, why);
    // A stop ignores the frame, so any frame number passes with mode 2.
    if (mode != 2 && frame >= thing->path.numFrames)
        return drevNet_Refuse(msg, "no such path frame");
    // The counter is stored only after every check has passed. A refused record does not advance
    // it.
    thing->path.syncSequence = counter;
    rendMatrix34 orient;
    rendMatrix_BuildRotate(&orient, &angles);
    drevThing_SetPosAndOrient(thing, nullptr, &orient);
    drevNetThing_Place(thing, pos, sector);
    if (mode == 0)
        drevPathMove_MoveToFrame(thing, frame, speed);
    else if (mode == 1)
        drevPathMove_SkipToFrame(thing, frame, speed);
    else
        drevPathMove_Stop(thing);
    return 1;
}

int drevNetThing_HandleAttach(drevNetMsgRec* msg)
{
    drevNetReader r = drevNet_Reader(msg);
    drevThingRec* thing = drevThing_GetById(r.U32());
    const uint16_t flags = r.U16();
    uint16_t surfaceIndex = 0, faceNum = 0;
    uint32_t parentId = 0;
    rendVector3 offset{};
    // The fields are read under the same flag tests as SendAttach writes them, with the surface
    // bit taking precedence.
    if (flags & DREVTHING_ATTACH_SURFACE) {
        surfaceIndex = r.U16();
    } else if (flags & (DREVTHING_ATTACH_FACE | DREVTHING_ATTACH_THING)) {
        parentId = r.U32();
        if (flags & DREVTHING_ATTACH_FACE)
            faceNum = r.U16();
        else
            offset = r.Offset();
    }
    if (!r.Ok() || !thing)
        return drevNet_RefuseRead(msg, r, "no such thing");
    if (!drevNet_SenderRuns(msg, thing))
        return drevNet_Refuse(msg, "an attachment of a thing its sender does not run");
    if (flags & DREVTHING_ATTACH_SURFACE) {
        drevSurfaceRec* surface = drevSurface_GetByIndex(surfaceIndex);
        if (!surface)
            return drevNet_Refuse(msg, "no such surface");
        // Only the world keeper may attach beyond the thing's reach.
        if (!drevNet_FromWorldKeeper(msg) && !drevNet_ReachesSurface(thing, surface))
            return drevNet_Refuse(msg, "an attachment beyond its sender's reach");
        drevThing_AttachToSurface(thing, surface, 1);
    } else if (flags & (DREVTHING_ATTACH_FACE | DREVTHING_ATTACH_THING)) {
        drevThingRec* parent = ThingOrNone(parentId);
        if (!parent)
            return drevNet_Refuse(msg, "no such parent");
        if (const char* why = AttachRefusal(msg, thing, parent, offset))
            return drevNet_Refuse(msg, why);
        if (flags & DREVTHING_ATTACH_FACE) {
            rendFace* face = drevNetThing_ModelFace(parent, faceNum);
            if (!face)
                return drevNet_Refuse(msg, "no such face of the parent's model");
            drevThing_AttachToThingFace(thing, parent, face, nullptr, 1);
        } else {
            drevThing_AttachToThing(thing, parent);
            thing->attach.offset = offset;
        }
    } else {
        // No attach flag means a detach. The received flags are not stored in this case.
        if (drevThing_IsAttached(thing))
            drevThing_Detach(thing);
        return 1;
    }
    // The received flags are stored after the attach call. They replace whatever flags that call
    // left.
    thing->attach.flags = flags;
    return 1;
}

// Handles both the TAKEITEMREQUEST a client sends and the TAKEITEM the host sends back.
int drevNetThing_HandleTakeItem(drevNetMsgRec* msg)
{
    drevNetReader r = drevNet_Reader(msg);
    const uint32_t itemId = r.U32();
    const uint32_t takerId = r.U32();
    if (!r.Ok())
        return drevNet_Refuse(msg, "short record");
    const bool request = msg->id == DREVNETMSG_TAKEITEMREQUEST;
    // The host decides; its own requests come back to it with its id (or 0 outside a session).
    const bool fromHost = drevNet_FromHost(msg) || drevNet_FromSavedGame(msg);
    // A request reaching a client must come from the host. On the host, any machine's request goes
    // on to the checks below.
    if (request && !drevMulti_bHost && !fromHost)
        return drevNet_Refuse(msg, "a take-item request goes to the host");
    if (!request && !fromHost)
        return drevNet_Refuse(msg, "an item is given by the host alone");
    drevThingRec* taker = ThingOrNone(takerId);
    // True for a request from a member. Its taker must exist and belong to the sender.
    const bool fromMember = request && !fromHost;
    if (fromMember && (!taker || !drevNet_SenderOwns(msg, taker)))
        return drevNet_Refuse(msg, "a take-item request for a thing its sender does not own");
    drevThingRec* item = drevThing_GetById(itemId);
    // An item that no longer exists yields 0. The host also tells the requester to destroy its own
    // copy of the item.
    if (!item) {
        if (drevMulti_bHost) {
            const int requester = msg->sender;
            drevNetThing_SendDestroy(itemId, requester);
        }
        return 0;
    }
    if (request) {
        // A request for a thing that is not an item, or one that is removed or disabled, counts as
        // handled. Nothing is taken or announced.
        if (item->type != DREVTHING_ITEM || (item->flags & (DREVTHING_REMOVED | DREVTHING_DISABLED)))
            return 1;
        if (fromMember && !drevNet_ReachesThing(taker, item))
            return drevNet_Refuse(msg, "a take-item request from beyond the item's reach");
        // What a player gains comes from the items the host runs, never from one a member made.
        if (!drevNet_FromSavedGame(msg) && drevNet_OwnerOf(item) != drevNetMsg_HostNetId())
            return drevNet_Refuse(msg, "a take of an item a member made");
        // The request record is reused as the answer. Its id is rewritten and it is sent to every
        // machine over the network only, not into the saved game. The host then takes the item
        // locally below.
        msg->id = DREVNETMSG_TAKEITEM;
        drevNetMsg_Send(msg, DREVNETMSG_TO_ALL, DREVNETMSG_OUT_NETWORK, 1);
    }
    drevItem_Take(item, taker, 1);
    return 1;
}

int drevNetThing_HandleCreate(drevNetMsgRec* msg)
{
    drevNetReader r = drevNet_Reader(msg);
    const uint16_t templateIndex = r.U16();
    const uint32_t atId = r.U32();
    uint32_t sectorIndex = 0;
    rendVector3 pos{}, direction{};
    if (atId == 0xFFFFFFFFu) {
        sectorIndex = r.U32();
        pos = r.Pos();
        direction = r.Vec();
    }
    const uint32_t netId = r.U32();
    // Only a CREATETHINGOWNED record carries a creator id.
    const uint32_t creatorId = msg->id == DREVNETMSG_CREATETHINGOWNED ? r.U32() : 0xFFFFFFFFu;
    if (!r.Ok())
        return drevNet_RefuseRead(msg, r, "short record");
    // The new thing's id must come from the sender's own numbering, checked before anything is
    // looked up.
    if (!drevNet_SenderNumbers(msg, netId))
        return drevNet_Refuse(msg, "a new thing's id is not in its sender's numbering");
    drevThingRec* creator = ThingOrNone(creatorId);
    // A named creator must be run by the sender. An absent creator passes.
    if (creator && !drevNet_SenderRuns(msg, creator))
        return drevNet_Refuse(msg, "a new thing's creator is not its sender's");
    drevThingRec* tmpl = drevTemplate_GetByIndex(templateIndex);
    if (!tmpl)
        return drevNet_Refuse(msg, "no such template");
    drevThingRec* at = atId != 0xFFFFFFFFu ? drevThing_GetById(atId) : nullptr;
    if (atId != 0xFFFFFFFFu && !at)
        return drevNet_Refuse(msg, "no such thing to create at");
    if (const char* why = drevNet_CreationRefusal(msg, tmpl, at, creator, pos))
        return drevNet_Refuse(msg, why);
    drevThingRec* created = nullptr;
    if (at) {
        created = drevThing_CreateAtThing(tmpl, at);
    } else {
        drevSectorRec* sector = drevSector_GetByIndex((int)sectorIndex);
        // The index is 32 bits on the wire. Values above 0xFFFF are refused along with unknown
        // sectors.
        if (sectorIndex > 0xFFFF || !sector)
            return drevNet_Refuse(msg, "no such sector");
        rendMatrix34 orient{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
        created = drevThing_Create(tmpl, &pos, &orient, sector, creator);
        const float n = Length(direction);
        // A non-zero direction is normalised into a look direction. Example: (0, 3, 4) has n = 5,
        // giving (0, 0.6, 0.8). A zero direction keeps the identity orientation.
        if (created && n > 0.0f) {
            const rendVector3 look{direction.x / n, direction.y / n, direction.z / n};
            rendMatrix_BuildFromLook(&created->orient, &look);
            // The translation part is cleared again, as in drevNetThing_Place, because only
            // position carries the place.
            created->orient.pos = rendVector3{0, 0, 0};
        }
    }
    if (!created)
        return drevNet_Refuse(msg, "thing not created");
    created->netId = netId;
    // The received net id replaces the local one. The REMOTE bit marks the copy, and HandleState
    // keeps that bit whatever a later record says.
    created->flags |= DREVTHING_REMOTE;
    return 1;
}

int drevNetThing_HandleDestroy(drevNetMsgRec* msg)
{
    drevNetReader r = drevNet_Reader(msg);
    drevThingRec* thing = drevThing_GetById(r.U32());
    if (!r.Ok() || !thing)
        return drevNet_Refuse(msg, "no such thing");
    if (!drevNet_SenderRuns(msg, thing))
        return drevNet_Refuse(msg, "a destruction of a thing its sender does not run");
    // Only the machine that runs a thing may destroy it.
    drevThing_Destroy(thing);
    return 1;
}


// The default senders: the ones in this file, plus the DoSend functions from the other
// thing-message files.
constexpr drevNetThingCalls drevNetThing_defaultCalls = {
    .sendDeath = SendDeath,
    .sendState = SendState,
    .sendFullThing = drevNetThing_DoSendFullThing,
    .sendPlayMode = drevNetThing_DoSendPlayMode,
    .sendPlaySoundMode = drevNetThing_DoSendPlaySoundMode,
    .sendPos = SendPos,
    .sendFire = drevNetThing_DoSendFire,
    .sendDamage = SendDamage,
    .sendModel = SendModel,
    .sendPlayKey = drevNetThing_DoSendPlayKey,
    .sendPlaySound = drevNetThing_DoSendPlaySound,
    .sendPathMove = SendPathMove,
    .sendAttach = SendAttach,
    .requestTakeItem = RequestTakeItem,
    .sendStopKey = drevNetThing_DoSendStopKey,
    .sendStopSound = drevNetThing_DoSendStopSound,
    .sendCreateThing = SendCreateThing,
    .sendDestroy = SendDestroy,
    .sendCreateOwned = SendCreateOwned,
};
// A writable copy of the defaults. Every public send below calls through this table, so replacing
// one field reroutes every send of that kind.
drevNetThingCalls drevNetThing_calls = drevNetThing_defaultCalls;

void drevNetThing_SendDeath(drevThingRec* thing, drevThingRec* killer, int deathCode, int target, uint32_t outputs)
{
    // The public send functions only forward their arguments to the matching field of
    // drevNetThing_calls.
    drevNetThing_calls.sendDeath(thing, killer, deathCode, target, outputs);
}
void drevNetThing_SendState(drevThingRec* thing, int target, uint32_t outputs)
{
    drevNetThing_calls.sendState(thing, target, outputs);
}
void drevNetThing_SendFullThing(drevThingRec* thing, int target, uint32_t outputs)
{
    drevNetThing_calls.sendFullThing(thing, target, outputs);
}
void drevNetThing_SendPlayMode(drevThingRec* thing, int submode, int trackId, int target, uint32_t outputs)
{
    drevNetThing_calls.sendPlayMode(thing, submode, trackId, target, outputs);
}
void drevNetThing_SendPlaySoundMode(drevThingRec* thing, int mode, int channelId, float volume)
{
    drevNetThing_calls.sendPlaySoundMode(thing, mode, channelId, volume);
}
void drevNetThing_SendPos(drevThingRec* thing, int target, int bReliable)
{
    drevNetThing_calls.sendPos(thing, target, bReliable);
}
void drevNetThing_SendFire(drevThingRec* shooter, drevThingRec* projectileTemplate, const rendVector3* direction,
                           const rendVector3* firePos, drevSoundRec* fireSound, int submode, float scale,
                           uint32_t fireFlags, float leadSecs, int projectileId, int target, uint32_t outputs,
                           void* userData)
{
    drevNetThing_calls.sendFire(shooter, projectileTemplate, direction, firePos, fireSound, submode, scale, fireFlags,
                                leadSecs, projectileId, target, outputs, userData);
}
void drevNetThing_SendDamage(drevThingRec* thing, drevThingRec* source, float amount, int damageClass, int target,
                             uint32_t outputs)
{
    drevNetThing_calls.sendDamage(thing, source, amount, damageClass, target, outputs);
}
void drevNetThing_SendModel(drevThingRec* thing, int target) { drevNetThing_calls.sendModel(thing, target); }
void drevNetThing_SendPlayKey(drevThingRec* thing, rendKeyframe* keyframe, uint32_t flags, int priority, int trackId,
                              int target, uint32_t outputs)
{
    drevNetThing_calls.sendPlayKey(thing, keyframe, flags, priority, trackId, target, outputs);
}
void drevNetThing_SendPlaySound(drevThingRec* thing, const rendVector3* position, drevSoundRec* sound,
                                float minDistance, float maxDistance, uint32_t playFlags, int channelId, int target,
                                uint32_t outputs)
{
    drevNetThing_calls.sendPlaySound(thing, position, sound, minDistance, maxDistance, playFlags, channelId, target,
                                     outputs);
}
void drevNetThing_SendPathMove(drevThingRec* thing, int frame, float speed, int mode, int target, uint32_t outputs)
{
    drevNetThing_calls.sendPathMove(thing, frame, speed, mode, target, outputs);
}
void drevNetThing_SendAttach(drevThingRec* thing, int target, uint32_t outputs, int bReliable)
{
    drevNetThing_calls.sendAttach(thing, target, outputs, bReliable);
}
void drevNetThing_RequestTakeItem(drevThingRec* item, drevThingRec* taker, uint32_t outputs)
{
    drevNetThing_calls.requestTakeItem(item, taker, outputs);
}
void drevNetThing_SendStopKey(drevThingRec* thing, int trackId, float fadeSecs, int target, uint32_t outputs)
{
    drevNetThing_calls.sendStopKey(thing, trackId, fadeSecs, target, outputs);
}
void drevNetThing_SendStopSound(void* channel, float fadeSecs, int target, uint32_t outputs)
{
    drevNetThing_calls.sendStopSound(channel, fadeSecs, target, outputs);
}
void drevNetThing_SendCreateThing(drevThingRec* thingTemplate, drevThingRec* created, drevThingRec* atThing,
                                  drevSectorRec* sector, const rendVector3* position, const rendVector3* direction,
                                  uint32_t outputs, int bReliable)
{
    drevNetThing_calls.sendCreateThing(thingTemplate, created, atThing, sector, position, direction, outputs,
                                       bReliable);
}
void drevNetThing_SendDestroy(uint32_t thingId, int target) { drevNetThing_calls.sendDestroy(thingId, target); }
void drevNetThing_SendCreateOwned(drevThingRec* thingTemplate, drevThingRec* created, drevThingRec* atThing,
                                  drevSectorRec* sector, const rendVector3* position, const rendVector3* direction,
                                  uint32_t outputs, int bReliable, drevThingRec* creator)
{
    drevNetThing_calls.sendCreateOwned(thingTemplate, created, atThing, sector, position, direction, outputs, bReliable,
                                       creator);
}

// Faces are numbered across the meshes of the first geoset only. Example: meshes of 10 and 6 faces
// give face 12 as face 2 of the second mesh. Number 16 or more gives null.
rendFace* drevNetThing_ModelFace(const drevThingRec* thing, int number)
{
    const rendModel* model = thing->renderObj.type == RENDTHING_MODEL ? thing->renderObj.model : nullptr;
    if (!model || model->numGeosets < 1 || number < 0)
        return nullptr;
    const rendGeoset& geoset = model->aGeosets[0];
    for (int m = 0; m < geoset.numMeshes; m++) {
        if (number < geoset.aMeshes[m].numFaces)
            return &geoset.aMeshes[m].aFaces[number];
        number -= geoset.aMeshes[m].numFaces;
    }
    return nullptr;
}

// The inverse of drevNetThing_ModelFace. It finds the mesh whose face array holds the pointer and
// adds the face counts of the meshes before it. Example: face 2 of the second mesh after a 10-face
// mesh gives 12. A face in no mesh of the first geoset gives -1.
int drevNetThing_ModelFaceNumber(const drevThingRec* thing, const rendFace* face)
{
    const rendModel* model = thing->renderObj.type == RENDTHING_MODEL ? thing->renderObj.model : nullptr;
    if (!model || model->numGeosets < 1 || !face)
        return -1;
    const rendGeoset& geoset = model->aGeosets[0];
    int base = 0;
    for (int m = 0; m < geoset.numMeshes; m++) {
        const rendMesh& mesh = geoset.aMeshes[m];
        if (face >= mesh.aFaces && face < mesh.aFaces + mesh.numFaces)
            return base + (int)(face - mesh.aFaces);
        base += mesh.numFaces;
    }
    return -1;
}
