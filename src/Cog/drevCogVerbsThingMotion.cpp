// Thing verbs for where a thing is and how it faces, the things of a sector,
// velocities and thrust, stopping, movement and sight tests, attachment and
// the requests to send a thing's state to the other machines.
#include "Cog/drevCogInterp.h"
#include "Cog/drevCogVerbsThing.h"
#include "Engine/drevCollide.h"
#include "Engine/drevPathMove.h"
#include "Engine/drevPhysics.h"
#include "Engine/drevState.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetThing.h"
#include "Render/rendMatrix.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"

namespace {

// Target passed to every network send in this file, instead of the number of one machine.
constexpr int kToEverybody = -1;
// Mode sent with a path-move message when a path thing is stopped. It goes out with frame 0 and
// speed 0, beside the move-to and skip-to modes used by the frame verbs.
constexpr int kPathStop = 2;
// Pushed in place of a vector when the thing is missing or of the wrong kind, so a getter always
// leaves one vector on the stack.
constexpr rendVector3 kZero{0.0f, 0.0f, 0.0f};

drevThingRec* PopThing(drevCogRec* cog) { return drevCogInterp_PopThing(cog); }

// Also called with null when a sector's list ends or the sector is unknown, so
// drevCogVerbsThing_IndexOf must accept null.
void PushIndex(drevCogRec* cog, const drevThingRec* thing)
{
    drevCogInterp_PushInt(cog, drevCogVerbsThing_IndexOf(thing));
}

// Sends the position only when this cog is allowed to sync; otherwise the change stays on this
// machine.
void SendPos(const drevCogRec* cog, drevThingRec* thing)
{
    if (drevCogVerbs_MaySync(cog))
        drevNetThing_SendPos(thing, kToEverybody, 0);
}

void SendAttach(const drevCogRec* cog, drevThingRec* thing)
{
    if (drevCogVerbs_MaySync(cog))
        drevNetThing_SendAttach(thing, kToEverybody, DREVNETMSG_OUT_NETWORK, 1);
}

// Rebuilds the orientation from a look direction, keeping where it stands.
void FaceAlong(drevThingRec* thing, rendVector3 look)
{
    rendVector_Normalize3InPlace(&look);
    // The position is saved before the rebuild and written back after it, so only the axes change,
    // whatever BuildFromLook puts in the position.
    rendVector3 kept = thing->orient.pos;
    rendMatrix_BuildFromLook(&thing->orient, &look);
    thing->orient.pos = kept;
}

// ---- Position ---------------------------------------------------------------------

void GetThingPos(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    // A missing thing yields the zero vector rather than nothing, keeping the stack balanced.
    drevCogVerbs_PushVec(cog, thing ? thing->position : kZero);
}

void SetThingPos(drevCogRec* cog)
{
    rendVector3 pos;
    // Arguments come off in reverse of script order: the vector first, then the thing. The vector
    // is always popped, even when the thing turns out to be missing.
    drevCogVerbs_PopVec(cog, &pos);
    drevThingRec* thing = PopThing(cog);
    if (!thing) {
        drevCogInterp_PushInt(cog, 0);
        return;
    }
    // Only the position field changes here: the thing keeps its sector. SetThingPosEx is the
    // variant that re-enters a sector.
    thing->position = pos;
    SendPos(cog, thing);
    drevCogInterp_PushInt(cog, 1);
}

void SetThingPosEx(drevCogRec* cog)
{
    // The sector is the last script argument, so it is popped first. A null sector is replaced by
    // the sector found at the new position.
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    rendVector3 pos;
    drevCogVerbs_PopVec(cog, &pos);
    drevThingRec* thing = PopThing(cog);
    if (!thing) {
        drevCogInterp_PushInt(cog, 0);
        return;
    }
    if (!sector)
        sector = drevSector_FindAtPos(drevMain_pCurrentWorld, &pos);
    thing->position = pos;
    // The position is set before EnterSector and AfterPlace, so both see the new place.
    drevThing_EnterSector(thing, sector, 0);
    drevCogVerbsThing_AfterPlace(thing);
    SendPos(cog, thing);
    drevCogInterp_PushInt(cog, 1);
}

void TeleportThing(drevCogRec* cog)
{
    // The destination is the second script argument, so it comes off the stack before the thing
    // being moved.
    drevThingRec* dest = PopThing(cog);
    drevThingRec* thing = PopThing(cog);
    if (!thing || !dest)
        return;
    // An attached thing is detached before it takes the destination's position, orientation and
    // sector.
    if (thing->attach.flags)
        drevThing_Detach(thing);
    drevThing_SetPosAndOrient(thing, &dest->position, &dest->orient);
    drevThing_EnterSector(thing, dest->sector, 0);
    drevCogVerbsThing_AfterPlace(thing);
    SendPos(cog, thing);
}

// ---- Sectors ------------------------------------------------------------------------

void GetThingSector(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    // Pushes -1 both for a missing thing and for a thing that is in no sector.
    drevCogInterp_PushInt(cog, thing && thing->sector ? (int32_t)thing->sector->index : -1);
}

void FirstThingInSector(drevCogRec* cog)
{
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    // Starts a walk over a sector's things. The walk goes on with NextThingInSector or
    // PrevThingInSector, which follow the thing's own links.
    PushIndex(cog, sector ? sector->firstThing : nullptr);
}

void NextThingInSector(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    PushIndex(cog, thing ? thing->nextInSector : nullptr);
}

void PrevThingInSector(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    PushIndex(cog, thing ? thing->prevInSector : nullptr);
}

// ---- Velocities and thrust -------------------------------------------------------------

void GetThingVel(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    rendVector3 vel = kZero;
    // Physics things report their stored velocity. Path things derive theirs as direction times
    // speed: direction (0,1,0) at speed 2 gives (0,2,0). Anything else gives zero.
    if (drevCogVerbsThing_IsPhysics(thing))
        vel = thing->physics.vel;
    else if (drevCogVerbsThing_IsPath(thing))
        rendVector_Scale3(&vel, &thing->path.direction, thing->path.speed);
    drevCogVerbs_PushVec(cog, vel);
}

// Pops (thing, vector); the physics thing or null.
drevThingRec* PopPhysicsAndVec(drevCogRec* cog, rendVector3* v)
{
    // The vector is popped before the thing is checked, so the stack stays balanced. Callers treat
    // null as "do nothing".
    drevCogVerbs_PopVec(cog, v);
    drevThingRec* thing = PopThing(cog);
    return drevCogVerbsThing_IsPhysics(thing) ? thing : nullptr;
}

// Sets a physics vector and asks for the position to be sent.
void SetPhysicsVec(drevCogRec* cog, rendVector3 drevThingPhysics::*field)
{
    // The field is a pointer to a member of drevThingPhysics, so linear and angular velocity share
    // this one path.
    rendVector3 v;
    if (drevThingRec* thing = PopPhysicsAndVec(cog, &v)) {
        thing->physics.*field = v;
        drevCogVerbsThing_Sync(cog, thing, DREVTHING_SYNC_POS);
    }
}

void SetThingVel(drevCogRec* cog) { SetPhysicsVec(cog, &drevThingPhysics::vel); }

void AddThingVel(drevCogRec* cog)
{
    rendVector3 v;
    if (drevThingRec* thing = PopPhysicsAndVec(cog, &v)) {
        // Adds to the current velocity instead of replacing it.
        rendVector_Add3Acc(&thing->physics.vel, &v);
        drevCogVerbsThing_Sync(cog, thing, DREVTHING_SYNC_POS);
    }
}

void ApplyForce(drevCogRec* cog)
{
    rendVector3 v;
    if (drevThingRec* thing = PopPhysicsAndVec(cog, &v)) {
        // Goes through drevPhysics_ApplyImpulse instead of touching the velocity directly.
        drevPhysics_ApplyImpulse(thing, &v);
        drevCogVerbsThing_Sync(cog, thing, DREVTHING_SYNC_POS);
    }
}

void GetThingRotVel(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    drevCogVerbs_PushVec(cog, drevCogVerbsThing_IsPhysics(thing) ? thing->physics.angvel : kZero);
}

void SetThingRotVel(drevCogRec* cog) { SetPhysicsVec(cog, &drevThingPhysics::angvel); }

void GetThingThrust(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    if (drevCogVerbsThing_IsPhysics(thing))
        drevCogVerbs_PushVec(cog, thing->physics.thrust);
}

void SetThingThrust(drevCogRec* cog)
{
    rendVector3 v;
    // The thing is popped even when the vector pop fails, so both arguments always leave the
    // stack.
    bool bVector = drevCogVerbs_PopVec(cog, &v);
    drevThingRec* thing = PopThing(cog);
    if (!bVector || !drevCogVerbsThing_IsPhysics(thing))
        return;
    // The previous thrust is pushed before the new one is stored; no sync request follows.
    drevCogVerbs_PushVec(cog, thing->physics.thrust);
    thing->physics.thrust = v;
}

void StopThing(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    // Physics things have their motion reset locally only. Path things are stopped and, when the
    // cog may sync, a stop message goes to the other machines.
    if (drevCogVerbsThing_IsPhysics(thing)) {
        drevPhysics_ResetMotion(thing);
    } else if (drevCogVerbsThing_IsPath(thing)) {
        drevPathMove_Stop(thing);
        if (drevCogVerbs_MaySync(cog))
            drevNetThing_SendPathMove(thing, 0, 0.0f, kPathStop, kToEverybody, DREVNETMSG_OUT_NETWORK);
    }
}

void IsThingMoving(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    int32_t moving = 0;
    if (drevCogVerbsThing_IsPhysics(thing)) {
        const rendVector3& v = thing->physics.vel;
        // Compared exactly with zero, so any nonzero component, however small, counts as moving.
        moving = (v.x != 0.0f || v.y != 0.0f || v.z != 0.0f) ? 1 : 0;
    } else if (drevCogVerbsThing_IsPath(thing)) {
        // Pushes the masked flag bits themselves, not 1. A moving path thing can therefore report
        // a value other than 1, and scripts should test only for nonzero.
        moving = (int32_t)(thing->path.pathFlags & (DREVPATH_MOVING | DREVPATH_ROTATING));
    }
    drevCogInterp_PushInt(cog, moving);
}

// ---- Orientation -------------------------------------------------------------------------

void PushAxis(drevCogRec* cog, rendVector3 rendMatrix34::*axis)
{
    // The axis is a pointer to a row of the orientation matrix; the three getters below pick look,
    // up or right.
    drevThingRec* thing = PopThing(cog);
    drevCogVerbs_PushVec(cog, thing ? thing->orient.*axis : kZero);
}

void GetThingLvec(drevCogRec* cog) { PushAxis(cog, &rendMatrix34::look); }
void GetThingUvec(drevCogRec* cog) { PushAxis(cog, &rendMatrix34::up); }
void GetThingRvec(drevCogRec* cog) { PushAxis(cog, &rendMatrix34::right); }

void GetThingLvecPyr(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    // Zero angles are pushed for a missing thing.
    rendVector3 angles = kZero;
    if (thing)
        rendMatrix_ExtractAngles(&thing->orient, &angles);
    drevCogVerbs_PushVec(cog, angles);
}

void SetThingLook(drevCogRec* cog)
{
    rendVector3 look;
    bool bVector = drevCogVerbs_PopVec(cog, &look);
    drevThingRec* thing = PopThing(cog);
    if (!thing || !bVector)
        return;
    FaceAlong(thing, look);
    drevCogVerbsThing_Sync(cog, thing, DREVTHING_SYNC_POS);
}

// Only the look axis of the rotation survives, so a roll is lost.
void SetThingLookPyr(drevCogRec* cog)
{
    rendVector3 angles;
    bool bVector = drevCogVerbs_PopVec(cog, &angles);
    drevThingRec* thing = PopThing(cog);
    if (!thing || !bVector)
        return;
    rendMatrix34 rotation;
    // A full rotation is built from the pitch, yaw and roll triple, but FaceAlong keeps only its
    // look axis.
    rendMatrix_BuildRotate(&rotation, &angles);
    FaceAlong(thing, rotation.look);
    drevCogVerbsThing_Sync(cog, thing, DREVTHING_SYNC_POS);
}

rendVector3 AnglesToward(const rendVector3& origin, const rendVector3& point)
{
    rendVector3 dir;
    // Direction from origin to point. It is normalized only when nonzero, so identical points pass
    // a zero look vector to BuildFromLook.
    rendVector_Sub3(&dir, &point, &origin);
    if (dir.x != 0.0f || dir.y != 0.0f || dir.z != 0.0f)
        rendVector_Normalize3InPlace(&dir);
    rendMatrix34 m;
    rendMatrix_BuildFromLook(&m, &dir);
    rendVector3 angles;
    rendMatrix_ExtractAngles(&m, &angles);
    return angles;
}

void InterpolatePyr(drevCogRec* cog)
{
    // Script order is origin, a, b, fraction, so the values come off in reverse.
    float fraction = drevCogInterp_PopFlex(cog);
    rendVector3 b, a, origin;
    drevCogVerbs_PopVec(cog, &b);
    drevCogVerbs_PopVec(cog, &a);
    drevCogVerbs_PopVec(cog, &origin);
    rendVector3 pa = AnglesToward(origin, a);
    rendVector3 pb = AnglesToward(origin, b);
    // Each angle is blended linearly: with pa.y 0, pb.y 90 and fraction 0.5 the pushed y is 45.
    // Fraction 0 gives the angles toward a; fraction 1 gives the angles toward b.
    drevCogVerbs_PushVec(cog, rendVector3{pa.x + (pb.x - pa.x) * fraction, pa.y + (pb.y - pa.y) * fraction,
                                               pa.z + (pb.z - pa.z) * fraction});
}

// ---- Sight ------------------------------------------------------------------------------

void HasLos(drevCogRec* cog)
{
    drevThingRec* b = PopThing(cog);
    drevThingRec* a = PopThing(cog);
    // Pushes -1 when either thing is missing, else 1 or 0 from the line-of-sight test.
    drevCogInterp_PushInt(cog, a && b ? (drevCollide_HasLineOfSight(a, b, 0) ? 1 : 0) : -1);
}

void IsThingVisible(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    // A thing counts as seen when it was drawn this frame or the one before. With frameCount 100,
    // lastDrawnFrame 99 gives 100 >= 100 (seen) and 98 gives 99 (not seen). The int64 casts keep
    // the +1 from wrapping.
    bool bSeen = thing && (int64_t)thing->lastDrawnFrame + 1 >= (int64_t)drevMain_frameCount;
    drevCogInterp_PushInt(cog, bSeen ? 1 : 0);
}

// ---- Attachment ------------------------------------------------------------------------

void DetachThing(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    if (!thing)
        return;
    drevThing_Detach(thing);
    SendAttach(cog, thing);
}

void GetAttachFlags(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    // Pushes -1 for a missing thing, so it can be told apart from a thing with no flags.
    drevCogInterp_PushInt(cog, thing ? (int32_t)thing->attach.flags : -1);
}

void AttachThingToSurf(drevCogRec* cog)
{
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    drevThingRec* thing = PopThing(cog);
    if (!thing || !surface)
        return;
    drevThing_AttachToSurface(thing, surface, 1);
    SendAttach(cog, thing);
}

// A thing never hangs from itself or from what it carries: the carrying
// chain would loop and every walk over it would run for ever.
bool AttachToThing(drevThingRec* thing, drevThingRec* parent)
{
    // drevCollide_WouldLoop rejects a parent that would close the carrying chain. Nothing is
    // attached and nothing is sent when it does.
    if (!thing || !parent || drevCollide_WouldLoop(thing, parent))
        return false;
    drevThing_AttachToThing(thing, parent);
    return true;
}

void AttachThingToThing(drevCogRec* cog)
{
    drevThingRec* parent = PopThing(cog);
    drevThingRec* thing = PopThing(cog);
    if (AttachToThing(thing, parent))
        SendAttach(cog, thing);
}

void AttachThingToThingEx(drevCogRec* cog)
{
    // Flags are the last script argument, so they are popped first. They are added to whatever the
    // attach itself set, only after the attach succeeds.
    uint32_t flags = (uint32_t)drevCogInterp_PopInt(cog);
    drevThingRec* parent = PopThing(cog);
    drevThingRec* thing = PopThing(cog);
    if (!AttachToThing(thing, parent))
        return;
    thing->attach.flags |= flags;
    SendAttach(cog, thing);
}

void ChangeAttachFlags(drevCogRec* cog, bool bSet)
{
    uint32_t flags = (uint32_t)drevCogInterp_PopInt(cog);
    drevThingRec* thing = PopThing(cog);
    // Zero flags would change nothing, so nothing is sent either.
    if (!thing || flags == 0)
        return;
    // bSet ORs the bits in; otherwise they are masked out.
    thing->attach.flags = bSet ? thing->attach.flags | flags : thing->attach.flags & ~flags;
    SendAttach(cog, thing);
}

void SetThingAttachFlags(drevCogRec* cog) { ChangeAttachFlags(cog, true); }
void ClearThingAttachFlags(drevCogRec* cog) { ChangeAttachFlags(cog, false); }

// ---- Explicit sends, whatever the rule says ---------------------------------------------

void SyncThingPos(drevCogRec* cog)
{
    // These run without the MaySync check. Position and state are queued on the thing, while the
    // attachment message is sent at once.
    if (drevThingRec* thing = PopThing(cog))
        drevThing_QueueSync(thing, DREVTHING_SYNC_POS);
}

void SyncThingAttachment(drevCogRec* cog)
{
    if (drevThingRec* thing = PopThing(cog))
        drevNetThing_SendAttach(thing, kToEverybody, DREVNETMSG_OUT_NETWORK, 0);
}

void SyncThingState(drevCogRec* cog)
{
    if (drevThingRec* thing = PopThing(cog))
        drevThing_QueueSync(thing, DREVTHING_SYNC_STATE);
}

} // namespace

// Maps each lower-case verb name to its handler. "ismoving" and "getthingattachflags" are second
// names for the same handlers as "isthingmoving" and "getattachflags".
const drevThingVerbEntry drevCogVerbsThing_aMotion[] = {
    {"getthingpos", GetThingPos},
    {"setthingpos", SetThingPos},
    {"setthingposex", SetThingPosEx},
    {"teleportthing", TeleportThing},
    {"getthingsector", GetThingSector},
    {"firstthinginsector", FirstThingInSector},
    {"nextthinginsector", NextThingInSector},
    {"prevthinginsector", PrevThingInSector},
    {"getthingvel", GetThingVel},
    {"setthingvel", SetThingVel},
    {"addthingvel", AddThingVel},
    {"applyforce", ApplyForce},
    {"getthingrotvel", GetThingRotVel},
    {"setthingrotvel", SetThingRotVel},
    {"getthingthrust", GetThingThrust},
    {"setthingthrust", SetThingThrust},
    {"stopthing", StopThing},
    {"isthingmoving", IsThingMoving},
    {"ismoving", IsThingMoving},
    {"getthinglvec", GetThingLvec},
    {"getthinguvec", GetThingUvec},
    {"getthingrvec", GetThingRvec},
    {"getthinglvecpyr", GetThingLvecPyr},
    {"setthinglook", SetThingLook},
    {"setthinglookpyr", SetThingLookPyr},
    {"interpolatepyr", InterpolatePyr},
    {"haslos", HasLos},
    {"isthingvisible", IsThingVisible},
    {"detachthing", DetachThing},
    {"getattachflags", GetAttachFlags},
    {"getthingattachflags", GetAttachFlags},
    {"attachthingtosurf", AttachThingToSurf},
    {"attachthingtothing", AttachThingToThing},
    {"attachthingtothingex", AttachThingToThingEx},
    {"setthingattachflags", SetThingAttachFlags},
    {"clearthingattachflags", ClearThingAttachFlags},
    {"syncthingpos", SyncThingPos},
    {"syncthingattachment", SyncThingAttachment},
    {"syncthingstate", SyncThingState},
};
// The count is taken from the array size, so it stays right when entries are added or removed.
const int drevCogVerbsThing_numMotion = (int)(sizeof drevCogVerbsThing_aMotion / sizeof drevCogVerbsThing_aMotion[0]);
