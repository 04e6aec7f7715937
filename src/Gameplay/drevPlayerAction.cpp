// Activating, jumping and warping: the actions the player's controls and the
// AI's orders share.
#include "Gameplay/drevPlayerAction.h"

#include "Cog/drevCog.h"
#include "Engine/drevCollide.h"
#include "Engine/drevGameHooks.h"
#include "Engine/drevPhysics.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevSoundClass.h"
#include "Engine/drevSoundMixer.h"
#include "Engine/drevState.h"
#include "Gameplay/drevPlayer.h"
#include "Engine/drevActor.h"
#include "Render/rendMatrix.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"

namespace {

// Minimum gap between two session activations. The times are unsigned, so `now - gLastActivateMs`
// still gives the elapsed time after the millisecond counter wraps.
constexpr uint32_t kActivateGapMs = 250;
// Puppet submode played on every activation that reaches a sector. Its track number goes out over
// the network so other machines play the same track.
constexpr int kSubmodeActivate = 23;
constexpr uint32_t kThingScripted = 0x400;
constexpr uint32_t kCannotJump = 0x8040000;
constexpr uint32_t kPhysCrouching = 0x10000;
constexpr uint32_t kPhysWaterSurface = 0x100000;
constexpr uint32_t kPhysLanding = 0x100;
constexpr uint32_t kAttachModelFace = 0x2;
constexpr uint32_t kAttachThing = 0x4;
constexpr uint32_t kSurfaceKinds = 0x1F0000;
constexpr uint32_t kSurfaceWater = 0x20000 | 0x40000;
constexpr uint32_t kSurfaceEarth = 0x80000;
constexpr uint32_t kThingMetal = 0x400000;
constexpr uint32_t kThingEarth = 0x800000;

// Sound-class modes of a jump.
enum { kJump = 36, kJumpMetal = 37, kJumpWater = 38, kJumpEarth = 39 };

// Shared state of TooSoon. gActivated stays false until the first session activation, so the first
// one is never rejected, whatever the clock reads.
uint32_t gLastActivateMs;
bool gActivated;

bool IsActorOrPlayer(const drevThingRec* t) { return t->type == DREVTHING_ACTOR || t->type == DREVTHING_PLAYER; }
bool NetworkOn() { return (drevNetMsg_outputMask & DREVNETMSG_OUT_NETWORK) != 0; }

// In a session, activations closer than 250 ms on the engine's real-time reading count once.
bool TooSoon()
{
    // Outside a multiplayer session every activation passes and the timestamp is left alone.
    if (!(drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER))
        return false;
    uint32_t now = drevClock.lastUpdateMs;
    // A rejected activation does not move the timestamp. Example: last accepted at 1000 ms,
    // presses at 1200 and 1240 are rejected, and one at 1250 passes.
    if (gActivated && now - gLastActivateMs < kActivateGapMs)
        return true;
    gActivated = true;
    gLastActivateMs = now;
    return false;
}

// Nearest first: a cog-linked surface or a scripted thing that is neither item nor weapon ends the probe.
void ProbeHits(drevThingRec* thing)
{
    // Hits are taken in the order drevCollide_NextHit yields them. Only the first one that
    // qualifies receives the activated message; plain surfaces, items, weapons and unscripted
    // things are skipped.
    while (drevCollideHit* hit = drevCollide_NextHit()) {
        if ((hit->flags & DREVHIT_SURFACE) && hit->surface && (hit->surface->flags & DREVSURFACE_COG_LINKED)) {
            drevCog_SendToSurface(hit->surface, thing, DREVCOG_MSG_ACTIVATED);
            return;
        }
        const drevThingRec* other = hit->thing;
        if ((hit->flags & DREVHIT_THING) && other && other->type != DREVTHING_ITEM &&
            other->type != DREVTHING_WEAPON && (other->flags & kThingScripted)) {
            drevCog_SendToThing(hit->thing, thing, DREVCOG_MSG_ACTIVATED);
            return;
        }
    }
}

// The plain jump needs none of the kind bits. Otherwise metal is tested before water and water
// before earth, so a surface with metal and earth bits plays kJumpMetal.
int JumpModeOnSurface(uint32_t surfaceFlags)
{
    if (!(surfaceFlags & kSurfaceKinds))
        return kJump;
    if (surfaceFlags & DREVSURFACE_METAL)
        return kJumpMetal;
    if (surfaceFlags & kSurfaceWater)
        return kJumpWater;
    if (surfaceFlags & kSurfaceEarth)
        return kJumpEarth;
    return kJump;
}

int JumpModeOnThing(uint32_t thingFlags)
{
    if (thingFlags & kThingMetal)
        return kJumpMetal;
    if (thingFlags & kThingEarth)
        return kJumpEarth;
    return kJump;
}

int JumpMode(const drevThingRec* thing)
{
    // Standing on a model face or a thing takes the parent thing's flags; only a plain surface
    // attachment reads the surface. A null surface or parent counts as flags 0, which gives the
    // plain jump.
    const drevThingAttach& a = thing->attach;
    if (!(a.flags & (kAttachModelFace | kAttachThing)))
        return JumpModeOnSurface(a.surface ? a.surface->flags : 0);
    return JumpModeOnThing(a.parent ? a.parent->flags : 0);
}

} // namespace

void drevPlayerAction_Activate(drevThingRec* thing)
{
    if (!thing || TooSoon())
        return;
    // For actors and players the probe starts at the eye (position plus eye offset) and aims along
    // the look after the head rotation, so looking up or down tilts it.
    rendVector3 start = thing->position;
    rendMatrix34 orient = thing->orient;
    if (IsActorOrPlayer(thing)) {
        rendMatrix_PostRotate(&orient, &thing->actor.headAngles);
        start.x += thing->actor.eyeOffset.x;
        start.y += thing->actor.eyeOffset.y;
        start.z += thing->actor.eyeOffset.z;
    }
    // Finds the sector holding the eye point by tracing from the thing's position. When that
    // fails, no animation, network message or search happens.
    drevSectorRec* sector = drevCollide_TraceSector(thing->sector, &thing->position, &start, 0.0f);
    if (!sector)
        return;
    // The animation plays before the search, so it runs whether or not anything is hit. A negative
    // track means nothing played and nothing is sent.
    int track = drevPuppet_PlayMode(thing, kSubmodeActivate, nullptr);
    if (track >= 0 && NetworkOn())
        drevGameHooks_calls.sendPlayMode(thing, kSubmodeActivate, track, -1, DREVNETMSG_OUT_NETWORK);
    // The probe reaches 0.1 past the thing's moveSize along the look, with a 0.025 radius.
    // ProbeHits must run between this search and drevCollide_EndSearch.
    drevCollide_Search(sector, thing, &start, &orient.look, thing->moveSize + 0.1f, 0.025f, DREVSEARCH_NO_CROSSINGS);
    ProbeHits(thing);
    drevCollide_EndSearch();
}

namespace {

void Jump(drevThingRec* thing, float factor)
{
    // Only actors and players jump, and any kCannotJump bit in the actor's type flags refuses the
    // jump.
    if (!thing || !IsActorOrPlayer(thing) || (thing->actor.typeFlags & kCannotJump))
        return;
    // Example: jumpSpeed 2, factor 1 and crouching give 2 × 0.7 = 1.4 added to the upward
    // velocity.
    float v = thing->actor.jumpSpeed * factor;
    if (thing->physics.physflags & kPhysCrouching)
        v *= 0.7f;
    // At a water surface no attachment is needed and no sound plays. Clearing the flag ends the
    // surface state so the jump takes effect.
    if (thing->physics.physflags & kPhysWaterSurface) {
        thing->physics.vel.z += v;
        thing->physics.physflags &= ~kPhysWaterSurface;
    } else {
        // A thing attached to nothing is airborne and cannot jump; it returns before any sync is
        // queued.
        if (thing->attach.flags == 0)
            return;
        thing->physics.vel.z += v;
        // The sound mode is chosen before drevThing_Detach because JumpMode reads the attachment
        // that detaching clears.
        int mode = JumpMode(thing);
        void* channel = drevSoundClass_PlayModeRandom(thing, mode);
        if (channel && NetworkOn())
            drevGameHooks_calls.sendPlaySoundMode(
                thing, mode, drevSoundMixer_GetChannelId(static_cast<drevSoundChannel*>(channel)), 1.0f);
        drevThing_Detach(thing);
    }
    // Both jump paths queue a sync of the changed velocity when networking is on.
    if (NetworkOn())
        drevThing_QueueSync(thing, 1);
}

} // namespace

// Goes through drevPlayerAction_calls so a replaced jump entry takes effect for every caller.
void drevPlayerAction_Jump(drevThingRec* thing, float factor) { drevPlayerAction_calls.jump(thing, factor); }

namespace {

void OwnWarpToStart(drevThingRec* thing, int startNumber)
{
    // The console's "jump 0" asks for start -1: a negative start is as absent as one past the count.
    if (!thing || startNumber < 0 || startNumber >= drevPlayer_numPlayers || startNumber >= DREVPLAYER_MAX)
        return;
    const drevPlayerRec& start = drevPlayer_aPlayers[startNumber];
    // A slot without a start leaves the position and sector as they were. A physics thing still
    // has its motion reset and its floor found below.
    if (start.flags & DREVPLAYER_HAS_START) {
        // The thing takes the spawn frame's rotation. The translation moves to position and is
        // zeroed in orient, because orient holds rotation only.
        thing->orient = start.spawnFrame;
        thing->position = start.spawnFrame.pos;
        thing->orient.pos = rendVector3{0.0f, 0.0f, 0.0f};
        drevThing_EnterSector(thing, start.spawnSector, 0);
    }
    // Stops all motion, clears the landing flag and finds the floor, so the warped thing does not
    // keep its old fall or landing state.
    if (thing->moveType == DREVTHING_MOVE_PHYSICS) {
        drevPhysics_ResetMotion(thing);
        thing->physics.physflags &= ~kPhysLanding;
        drevPhysics_FindFloor(thing, 1);
    }
}

} // namespace

void drevPlayerAction_WarpToStart(drevThingRec* thing, int startNumber)
{
    drevPlayerAction_calls.warpToStart(thing, startNumber);
}

constexpr drevPlayerActionCalls drevPlayerAction_defaultCalls = {
    .jump = Jump,
    .warpToStart = OwnWarpToStart,
};
// Starts as a copy of the defaults; tests overwrite entries here.
drevPlayerActionCalls drevPlayerAction_calls = drevPlayerAction_defaultCalls;
