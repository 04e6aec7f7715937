// World-state messages of the gameplay modules: an AI actor block (15), one
// inventory bin (16) and the block of further engine state (31). Each
// handler reads the whole record into locals and checks every index before
// it touches the world, so a refused record leaves everything as it was.
#include <cstring>

#include "Ai/drevAI.h"
#include "Ai/drevAIClass.h"
#include "Cog/drevCog.h"
#include "Engine/drevMusic.h"
#include "Engine/drevRender.h"
#include "Engine/drevState.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Gameplay/drevWeapon.h"
#include "Net/drevNetCodec.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetThing.h"
#include "Net/drevNetWorld.h"
#include "Platform/platFpu.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

namespace {

// 0xFFFF stands for "no thing" in every 16-bit thing index these records carry. ThingIndex16
// writes it for a null pointer, and LookUpThing reads it back as null.
constexpr uint16_t kNone16 = 0xFFFF;
// Bytes that one frame point takes in the AI record. HandleAIState uses it to bound the received
// frame count before it allocates anything.
constexpr size_t kFrameBytes = 12;
// The firing state's word that only a level reset writes.
constexpr float kFiringReserved = -1.0f;

// A null thing becomes kNone16. Any other index is cut to 16 bits, so a thing index of 70000 would
// go out as 4464.
uint16_t ThingIndex16(const drevThingRec* thing) { return thing ? (uint16_t)thing->index : kNone16; }
// A null cog is written as -1. CheckEngineState and StoreEngineState read -1 back as "no cog"
// rather than looking it up.
int32_t CogIndex32(const drevCogRec* cog) { return cog ? (int32_t)cog->index : -1; }

// A thing named by a 16-bit index, 0xFFFF none; false when the index names no thing.
bool LookUpThing(uint16_t index, drevThingRec** out)
{
    *out = index == kNone16 ? nullptr : drevThing_GetByIndex(index);
    // True either for kNone16 (out set to null) or for an index that names a live thing. False
    // only when a real index names nothing, which makes HandleAIState refuse the record.
    return index == kNone16 || *out != nullptr;
}

// ---- 15: AI actor block ----------------------------------------------------------------

uint32_t InstinctCount(const drevAIClassRec* aiClass)
{
    // Clamps the class's instinct count to the actor's fixed instinct array. If the array held 8
    // and the class named 10, only 8 entries would go out. Sender and handler both apply this to
    // the same class, so their counts agree.
    return aiClass->numInstincts < (uint32_t)DREVAI_ACTOR_INSTINCTS ? aiClass->numInstincts
                                                                    : (uint32_t)DREVAI_ACTOR_INSTINCTS;
}

} // namespace

// Sends nothing when the actor lacks a thing or a class. The writes below must stay in the exact
// order HandleAIState reads them, field by field.
void drevNetWorld_SendAIState(drevAIActor* actor, int target, uint32_t outputs)
{
    if (!actor || !actor->thing || !actor->aiClass)
        return;
    drevNetWriter w(DREVNETMSG_AISTATE);
    w.U16((uint16_t)actor->thing->index);
    w.U16((uint16_t)actor->aiClass->index);
    w.U32(actor->mode);
    w.U32(actor->nextUpdate);
    w.U16(ThingIndex16(actor->moveThing));
    w.Vec(actor->moveThingPoint);
    w.Vec(actor->moveThingLastSeenPos);
    w.U32(actor->moveThingLastSeenMs);
    w.U16(ThingIndex16(actor->target));
    w.Vec(actor->targetPos);
    w.Vec(actor->targetLastSeenPos);
    w.U32(actor->targetLastSeenMs);
    w.F32(actor->moveSpeed);
    // The move point, look direction and flee source are written only when their mode bits are
    // set. The handler tests the same bits of the received mode, so both sides skip the same
    // fields.
    if (actor->mode & DREVAI_MODE_MOVING)
        w.Vec(actor->movePos);
    if (actor->mode & DREVAI_MODE_TURNING)
        w.Vec(actor->lookDir);
    if (actor->mode & DREVAI_MODE_FLEEING)
        w.U16(ThingIndex16(actor->fleeFrom));
    w.Vec(actor->homePos);
    w.Vec(actor->homeLook);
    // One entry per instinct: its next-update time followed by every parameter in its params
    // array.
    const uint32_t n = InstinctCount(actor->aiClass);
    for (uint32_t i = 0; i < n; i++) {
        w.U32(actor->aInstincts[i].nextUpdate);
        for (float p : actor->aInstincts[i].params)
            w.F32(p);
    }
    w.U32(actor->nextFireMs);
    w.U32(actor->jumpLockMs);
    // A null frame array is sent as a count of zero, even when numFrames is non-zero.
    const uint32_t m = actor->aFrames ? actor->numFrames : 0;
    w.U32(m);
    for (uint32_t i = 0; i < m; i++)
        w.Vec(actor->aFrames[i]);
    if (w.failed)
        return; // more frame points than a record holds: nothing half-written goes out
    drevNetMsg_Send(w.msg, target, outputs, 1);
}

// Accepts the record only from the world keeper. It fills a copy of the actor block and commits it
// with one assignment at the end, so any refusal leaves the actor untouched.
int drevNetWorld_HandleAIState(drevNetMsgRec* msg)
{
    if (!drevNet_FromWorldKeeper(msg))
        return drevNet_Refuse(msg, drevNet_kNotWorldKeeper);
    drevNetReader r = drevNet_Reader(msg);
    const uint16_t thingIndex = r.U16();
    const uint16_t classIndex = r.U16();
    if (!r.Ok())
        return drevNet_RefuseRead(msg, r, "short record");
    // The thing must exist, be AI-controlled and already own an actor block; the record only
    // overwrites an existing block.
    drevThingRec* thing = drevThing_GetByIndex(thingIndex);
    if (!thing || thing->controlType != DREVTHING_CONTROL_AI || !thing->aiActor)
        return drevNet_Refuse(msg, "no such AI thing");
    const drevWorldRec* world = drevMain_pCurrentWorld;
    // The class index is checked against the current world's class table before it is used.
    if (!world || classIndex >= world->numAIClasses)
        return drevNet_Refuse(msg, "no such AI class");
    drevAIClassRec* aiClass = &world->aAIClasses[classIndex];

    // The block as received; the pointers and frame points are set last.
    drevAIActor in = *thing->aiActor;
    // fleeFrom starts as none, so when the fleeing bit is clear its lookup yields a null pointer.
    // moveThing and target are always read from the record.
    uint16_t moveThing, target, fleeFrom = kNone16;
    in.mode = r.U32();
    in.nextUpdate = r.U32();
    moveThing = r.U16();
    in.moveThingPoint = r.Vec();
    in.moveThingLastSeenPos = r.Vec();
    in.moveThingLastSeenMs = r.U32();
    target = r.U16();
    in.targetPos = r.Vec();
    in.targetLastSeenPos = r.Vec();
    in.targetLastSeenMs = r.U32();
    in.moveSpeed = r.F32();
    if (in.mode & DREVAI_MODE_MOVING)
        in.movePos = r.Vec();
    if (in.mode & DREVAI_MODE_TURNING)
        in.lookDir = r.Vec();
    if (in.mode & DREVAI_MODE_FLEEING)
        fleeFrom = r.U16();
    in.homePos = r.Vec();
    in.homeLook = r.Vec();
    // The instinct count comes from the received class, matching the sender's use of that same
    // class.
    const uint32_t n = InstinctCount(aiClass);
    for (uint32_t i = 0; i < n; i++) {
        in.aInstincts[i].nextUpdate = r.U32();
        for (float& p : in.aInstincts[i].params)
            p = r.F32();
    }
    in.nextFireMs = r.U32();
    in.jumpLockMs = r.U32();
    const uint32_t m = r.U32();
    if (!r.Ok())
        return drevNet_RefuseRead(msg, r, "short record");
    // Dividing the remaining bytes, rather than multiplying m, keeps a huge count from
    // overflowing. With 40 bytes left, at most 3 frame points (36 bytes) are allowed.
    if (m > r.Remaining() / kFrameBytes)
        return drevNet_Refuse(msg, "frame count above what the record holds");
    // The frame bytes are taken as one span and first read through a separate reader only to
    // confirm they are all present. They are copied out later, once every other check has passed.
    const uint8_t* points = r.Span(m * kFrameBytes);
    // A null span gives a zero-length reader, so fr.Vec fails and the record is refused whenever m
    // is above zero.
    drevNetReader fr(points, points ? m * kFrameBytes : 0, r.bChecked);
    for (uint32_t i = 0; i < m; i++)
        fr.Vec();
    if (!fr.Ok())
        return drevNet_RefuseRead(msg, fr, "frame points missing");
    // Thing lookups come after all reads, so a record naming a missing thing is refused before any
    // allocation or change.
    if (!LookUpThing(moveThing, &in.moveThing) || !LookUpThing(target, &in.target) ||
        !LookUpThing(fleeFrom, &in.fleeFrom))
        return drevNet_Refuse(msg, "no such thing");

    // Frame storage is allocated only for a non-zero count. If allocation fails, the record is
    // refused with the actor as it was.
    rendVector3* frames = nullptr;
    if (m) {
        frames = (rendVector3*)drevWorld_AllocArray(m, sizeof(rendVector3));
        if (!frames)
            return drevNet_Refuse(msg, "out of memory for frame points");
        // This reader skips checks because fr has already read the same span in full.
        drevNetReader fp(points, m * kFrameBytes, false);
        for (uint32_t i = 0; i < m; i++)
            frames[i] = fp.Vec();
    }
    drevAIActor* actor = thing->aiActor;
    // The old frame array is freed only here, once nothing can fail. in still points at it until
    // the frames pointer replaces it below.
    drevWorld_FreeBlock(actor->aFrames);
    in.thing = thing;
    in.aiClass = aiClass;
    in.numInstincts = n;
    // The sight-frame fields are not in the record and are zeroed on every accepted block.
    in.targetSightFrame = 0;
    in.moveThingSightFrame = 0;
    in.aFrames = frames;
    in.numFrames = m;
    // Capacity is set equal to the count, since the array was allocated for exactly m points.
    in.sizeFrames = m;
    *actor = in;
    return 1;
}

// ---- 16: one inventory bin -----------------------------------------------------------

namespace {

// In a session the bin records speak of weapons alone. The host's word holds
// for every player; a member speaks only of its own player, and only of a
// loss or of what this machine's record holds already (the host's grants,
// and elsewhere the host's word of them).
const char* SessionBinRefusal(const drevNetMsgRec* msg, drevThingRec* thing, int bin, const drevBinState& in)
{
    // Returns null to accept the record, or a reason to refuse it. Only weapon bins are accepted
    // in a session.
    if (!drevInventory_IsWeaponBin(bin))
        return "a bin other than a weapon";
    if (drevNet_FromHost(msg))
        return nullptr;
    if (!drevNet_SenderOwns(msg, thing))
        return "a bin of a player its sender does not own";
    if (drevInventory_AddsWeapon(thing, bin, in))
        return "a weapon the host did not grant its player";
    // A member's word tells of a loss or agrees: never more than this machine's record holds.
    const drevBinState* s = drevInventory_GetBinState(thing, bin);
    // Example: this machine's record holds an amount of 3 and a member reports 5, so it is
    // refused. A member marking the weapon available while the record shows it unavailable is
    // refused as well.
    if (s && (in.amount > s->amount || ((in.flags & DREVBINSTATE_AVAILABLE) && !(s->flags & DREVBINSTATE_AVAILABLE))))
        return "more of a weapon than the host granted its player";
    return nullptr;
}

} // namespace

// Only actors and players have bins. A bin with no state record sends nothing. The field order
// must match HandleBin's reads.
void drevNetWorld_SendBin(drevThingRec* thing, int bin, int target, uint32_t outputs)
{
    if (!thing || (thing->type != DREVTHING_ACTOR && thing->type != DREVTHING_PLAYER))
        return;
    const drevBinState* s = drevInventory_GetBinState(thing, bin);
    if (!s)
        return;
    drevNetWriter w(DREVNETMSG_BINSTATE);
    w.U16((uint16_t)thing->index);
    w.U16((uint16_t)bin);
    w.F32(s->amount);
    w.U32(s->flags);
    w.F32(s->reserved);
    w.F32(s->activationTime);
    w.F32(s->repeatInterval);
    w.F32(s->nextRepeatTime);
    drevNetMsg_Send(w.msg, target, outputs, 1);
}

// Unlike the AI and engine-state handlers, this one has no world-keeper check. Saved-game origin
// and SessionBinRefusal decide who may change a bin.
int drevNetWorld_HandleBin(drevNetMsgRec* msg)
{
    drevNetReader r = drevNet_Reader(msg);
    const uint16_t index = r.U16();
    const uint16_t bin = r.U16();
    drevBinState in;
    in.amount = r.F32();
    in.flags = r.U32();
    in.reserved = r.F32();
    in.activationTime = r.F32();
    in.repeatInterval = r.F32();
    in.nextRepeatTime = r.F32();
    if (!r.Ok())
        return drevNet_RefuseRead(msg, r, "short record");
    drevThingRec* thing = drevThing_GetByIndex(index);
    if (!thing || (thing->type != DREVTHING_ACTOR && thing->type != DREVTHING_PLAYER))
        return drevNet_Refuse(msg, "no such actor or player");
    // The bin range is checked before drevInventory_GetBinState is asked for it.
    if (bin >= DREVINVENTORY_NUM_BINS)
        return drevNet_Refuse(msg, "bin out of range");
    drevBinState* s = drevInventory_GetBinState(thing, bin);
    if (!s)
        return drevNet_Refuse(msg, "no player record");
    // Records from a saved game bypass the session rules entirely.
    if (const char* why = drevNet_FromSavedGame(msg) ? nullptr : SessionBinRefusal(msg, thing, bin, in)) {
        // The host's record holds: the member is told of it, so the machines agree again.
        const int sender = msg->sender;
        drevNet_Refuse(msg, why);
        // Only the host answers a refused record, only for a weapon bin, and only for a thing its
        // sender owns. It sends the host's own bin state back over the network.
        if (drevMulti_bHost && drevNet_SenderOwns(msg, thing) && drevInventory_IsWeaponBin(bin))
            drevNetWorld_SendBin(thing, bin, sender, DREVNETMSG_OUT_NETWORK);
        return 0;
    }
    // Whether the weapon was held before the change is remembered, to catch the moment it becomes
    // held.
    const bool heldBefore = drevInventory_HoldsWeapon(thing, bin) != 0;
    // A host record goes through drevInventory_TakeHostsWord. Any other accepted record replaces
    // the whole bin state.
    if (drevNet_FromHost(msg))
        drevInventory_TakeHostsWord(thing, bin, in);
    else
        *s = in;
    // drevNetThing_FireHeldBack runs only when the weapon goes from not held to held, not on every
    // update.
    if (!heldBefore && drevInventory_HoldsWeapon(thing, bin))
        drevNetThing_FireHeldBack(thing);
    return 1;
}

// ---- 31: further engine state --------------------------------------------------------

namespace {

// The message-31 block held in locals. It is filled by ReadEngineState and checked by
// CheckEngineState before StoreEngineState writes any engine global.
struct EngineState {
    int32_t masterCog, actionCog;
    uint32_t actionMask;
    int32_t aModeHeld[2];
    float aActivationTime[2];
    float lastFireTime, nextFireTime, mountWaitEnd;
    int32_t bActivateAfterMount;
    float fireWait;
    int32_t curMode, pendingWeapon;
    int32_t bins[3]; // item, weapon, skill
    int32_t aHotkeyDown[DREVINVENTORY_NUM_HOTKEYS];
    int32_t input[6]; // item in use, skill in use, full reset, hotkey / item / skill touched
    int32_t bIrOn;
    float irSector, irThing;
    uint32_t paletteFlag;
    uint8_t bMusicPlaying;
    float musicFactor;
    uint8_t bLoop, firstTrack, lastTrack;
    drevAIAlignmentPriority aPriorities[DREVAI_NUM_PRIORITIES];
};

} // namespace

// Despite its name, this sends the whole message-31 block (cogs, firing state, current bins,
// hotkeys, input flags, IR mode, music and AI priorities). The order must match ReadEngineState
// exactly.
void drevNetWorld_SendMusicState(int target, uint32_t outputs)
{
    drevNetWriter w(DREVNETMSG_MUSICSTATE);
    w.S32(CogIndex32(drevCog_masterCog));
    w.S32(CogIndex32(drevCog_actionCog));
    w.U32(drevCog_actionMask);
    const drevWeaponFiringState& f = drevWeapon_state;
    for (int i = 0; i < 2; i++) {
        w.S32(f.aModeHeld[i]);
        w.F32(f.aActivationTime[i]);
    }
    // The reserved firing word is always sent as the constant; the reader discards it.
    w.F32(kFiringReserved);
    w.F32(f.lastFireTime);
    w.F32(f.nextFireTime);
    w.F32(f.mountWaitEnd);
    w.S32(f.bActivateAfterMount);
    w.F32(f.fireWait);
    w.S32(f.curMode);
    w.S32(f.pendingWeapon);
    const drevPlayerRec* p = drevPlayer_pLocal;
    // With no local player, all three current bins go out as -1.
    w.S32(p ? p->curItem : -1);
    w.S32(p ? p->curWeapon : -1);
    w.S32(p ? p->curSkill : -1);
    for (const drevHotkeySlot& h : drevInventory_aHotkeys)
        w.S32(h.bDown);
    const drevInventoryInputState& in = drevInventory_input;
    w.S32(in.bItemInUse);
    w.S32(in.bSkillInUse);
    w.S32(in.bFullReset);
    w.S32(in.bHotkeyTouched);
    w.S32(in.bItemTouched);
    w.S32(in.bSkillTouched);
    w.S32(drevRender_irMode.bOn);
    w.F32(drevRender_irMode.sectorLight);
    w.F32(drevRender_irMode.thingLight);
    w.U32(0); // the palette flag: this renderer keeps none
    const drevMusicState& m = drevMusic_state;
    w.U8(m.bPlaying ? 1 : 0);
    w.F32(m.scriptFactor);
    // The loop flag and track range are sent only while music plays; the reader reads them under
    // the same flag.
    if (m.bPlaying) {
        w.U8(m.bLooping ? 1 : 0);
        w.U8((uint8_t)m.firstTrack);
        w.U8((uint8_t)m.lastTrack);
    }
    // Every alignment-priority slot is sent, in use or not.
    for (const drevAIAlignmentPriority& a : drevAI_aAlignmentPriorities) {
        w.S32(a.bInUse);
        w.F32(a.alignment);
        w.S32(a.priority);
    }
    drevNetMsg_Send(w.msg, target, outputs, 1);
}

namespace {

// Reads run in sequence, so a short record simply leaves r not Ok. The caller gets false and uses
// nothing from s.
bool ReadEngineState(drevNetReader& r, EngineState& s)
{
    s.masterCog = r.S32();
    s.actionCog = r.S32();
    s.actionMask = r.U32();
    for (int i = 0; i < 2; i++) {
        s.aModeHeld[i] = r.S32();
        s.aActivationTime[i] = r.F32();
    }
    r.F32(); // the reserved word: a level reset sets it again
    s.lastFireTime = r.F32();
    s.nextFireTime = r.F32();
    s.mountWaitEnd = r.F32();
    s.bActivateAfterMount = r.S32();
    s.fireWait = r.F32();
    s.curMode = r.S32();
    s.pendingWeapon = r.S32();
    for (int32_t& b : s.bins)
        b = r.S32();
    for (int32_t& h : s.aHotkeyDown)
        h = r.S32();
    for (int32_t& v : s.input)
        v = r.S32();
    s.bIrOn = r.S32();
    s.irSector = r.F32();
    s.irThing = r.F32();
    s.paletteFlag = r.U32();
    s.bMusicPlaying = r.U8();
    s.musicFactor = r.F32();
    // The track fields are zeroed so a record with no music playing leaves them defined.
    s.bLoop = s.firstTrack = s.lastTrack = 0;
    if (s.bMusicPlaying) {
        s.bLoop = r.U8();
        s.firstTrack = r.U8();
        s.lastTrack = r.U8();
    }
    for (drevAIAlignmentPriority& a : s.aPriorities) {
        a.bInUse = r.S32();
        a.alignment = r.F32();
        a.priority = r.S32();
    }
    return r.Ok();
}

// Returns the first reason found, or null. Example: curMode 2, or a pending weapon equal to
// DREVINVENTORY_NUM_BINS, is refused. IR levels are not checked here because StoreEngineState
// clamps them.
const char* CheckEngineState(const EngineState& s)
{
    for (int32_t cog : {s.masterCog, s.actionCog})
        if (cog != -1 && !drevNet_CogByIndex(cog))
            return "no such cog";
    if (s.curMode < -1 || s.curMode > 1)
        return "firing mode out of range";
    if (s.pendingWeapon < -1 || s.pendingWeapon >= DREVINVENTORY_NUM_BINS)
        return "pending weapon out of range";
    for (int32_t bin : s.bins)
        if (bin < -1 || bin >= DREVINVENTORY_NUM_BINS)
            return "current bin out of range";
    return nullptr;
}

// Called only after CheckEngineState passes, so each cog index other than -1 resolves to a cog
// here.
void StoreEngineState(const EngineState& s)
{
    drevCog_masterCog = s.masterCog == -1 ? nullptr : drevNet_CogByIndex(s.masterCog);
    drevCog_actionCog = s.actionCog == -1 ? nullptr : drevNet_CogByIndex(s.actionCog);
    drevCog_actionMask = s.actionMask;
    drevWeaponFiringState& f = drevWeapon_state;
    for (int i = 0; i < 2; i++) {
        f.aModeHeld[i] = s.aModeHeld[i];
        f.aActivationTime[i] = s.aActivationTime[i];
    }
    f.lastFireTime = s.lastFireTime;
    f.nextFireTime = s.nextFireTime;
    f.mountWaitEnd = s.mountWaitEnd;
    f.bActivateAfterMount = s.bActivateAfterMount;
    f.fireWait = s.fireWait;
    f.curMode = s.curMode;
    f.pendingWeapon = s.pendingWeapon;
    // With no local player, the received current bins are dropped.
    if (drevPlayerRec* p = drevPlayer_pLocal) {
        p->curItem = s.bins[0];
        p->curWeapon = s.bins[1];
        p->curSkill = s.bins[2];
    }
    for (int i = 0; i < DREVINVENTORY_NUM_HOTKEYS; i++)
        drevInventory_aHotkeys[i].bDown = s.aHotkeyDown[i];
    drevInventoryInputState& in = drevInventory_input;
    in.bItemInUse = s.input[0];
    in.bSkillInUse = s.input[1];
    in.bFullReset = s.input[2];
    in.bHotkeyTouched = s.input[3];
    in.bItemTouched = s.input[4];
    in.bSkillTouched = s.input[5];
    drevRender_irMode.bOn = s.bIrOn;
    // Levels outside 0..1 (or no number) are held as the verb that sets them holds them.
    drevRender_irMode.sectorLight = platFpu_Clamp(s.irSector, 0.0f, 1.0f);
    drevRender_irMode.thingLight = platFpu_Clamp(s.irThing, 0.0f, 1.0f);
    memcpy(drevAI_aAlignmentPriorities, s.aPriorities, sizeof(s.aPriorities));
    // The script volume is applied from every record. Playing state and the track range are set
    // only when the record says music is playing.
    drevMusic_SetScriptVolume(s.musicFactor);
    if (s.bMusicPlaying) {
        drevMusic_state.bPlaying = 1;
        drevMusic_state.bLooping = s.bLoop != 0;
        drevMusic_state.firstTrack = s.firstTrack;
        drevMusic_state.lastTrack = s.lastTrack;
        drevMusic_Tick(1); // the range restarts now, not at the next keep-alive
    }
}

} // namespace

// Accepted only from the world keeper. The handler reads the whole block, checks it, and only then
// stores it, so a short or out-of-range record changes nothing.
int drevNetWorld_HandleMusicState(drevNetMsgRec* msg)
{
    if (!drevNet_FromWorldKeeper(msg))
        return drevNet_Refuse(msg, drevNet_kNotWorldKeeper);
    drevNetReader r = drevNet_Reader(msg);
    EngineState s;
    if (!ReadEngineState(r, s))
        return drevNet_RefuseRead(msg, r, "short record");
    if (const char* why = CheckEngineState(s))
        return drevNet_Refuse(msg, why);
    StoreEngineState(s);
    return 1;
}
