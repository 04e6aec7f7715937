// Physics integration for things whose move type is physics: four variants
// (attached to a floor, under water, player steps, free), drag, impulses, the
// up axis turned toward a floor, and the floor search.
#include "Engine/drevPhysics.h"

#include "Engine/drevCollide.h"
#include "Engine/drevIntersect.h"
#include "Engine/drevIntersectMath.h"
#include "Engine/drevState.h"
#include "General/stdTextFile.h"
#include "Platform/platFpu.h"
#include "Render/rendMatrix.h"
#include "Render/rendModel.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

#include <cmath>

using namespace drevVec;

namespace {

// World up; the upright variants and the water-surface search measure against this axis instead of
// the thing's own up.
const rendVector3 kWorldUp = {0.0f, 0.0f, 1.0f};

// Parameter ids of the thing parameter table.
enum : int {
    kParamSurfdrag = 13,
    kParamAirdrag = 14,
    kParamStaticdrag = 15,
    kParamMass = 16,
    kParamHeight = 17,
    kParamPhysflags = 18,
    kParamMaxrotvel = 19,
    kParamMaxvel = 20,
    kParamVel = 21,
    kParamAngvel = 22,
    kParamOrientspeed = 53,
    kParamBuoyancy = 54,
};

// Gravity of the world that owns the thing's sector, or 0 when the thing has no sector or that
// sector has no world.
float Gravity(const drevThingRec* thing)
{
    const drevWorldRec* world = thing->sector ? drevWorld_OfSector(thing->sector) : nullptr;
    return world ? world->worldGravity : 0.0f;
}

// Snaps each component on its own with drevIntersect_Snap, so tiny residues do not keep a vector
// from testing as zero.
void SnapEach(rendVector3* v)
{
    v->x = drevIntersect_Snap(v->x);
    v->y = drevIntersect_Snap(v->y);
    v->z = drevIntersect_Snap(v->z);
}

// Sector thrust only pushes things with mass, in sectors with the thrust flag, that have not opted
// out through DREVPHYS_NO_SECTOR_THRUST.
bool SectorThrustApplies(const drevThingRec* thing)
{
    return thing->physics.mass != 0.0f && (thing->sector->flags & DREVSECTOR_THRUST) &&
           !(thing->physics.physflags & DREVPHYS_NO_SECTOR_THRUST);
}

// Gravity needs nonzero mass and the thing's gravity flag, and the sector must not carry
// DREVSECTOR_NO_GRAVITY.
bool GravityApplies(const drevThingRec* thing)
{
    return thing->physics.mass != 0.0f && (thing->physics.physflags & DREVPHYS_GRAVITY) &&
           !(thing->sector->flags & DREVSECTOR_NO_GRAVITY);
}

// Velocity change from gravity over dt, halved with DREVPHYS_HALF_GRAVITY; for example gravity 4
// and dt 0.05 give 0.2, or 0.1 when halved.
float GravityStep(const drevThingRec* thing, float dt)
{
    float g = Gravity(thing) * dt;
    return (thing->physics.physflags & DREVPHYS_HALF_GRAVITY) ? g * 0.5f : g;
}

// The angular part: drag, rotational thrust and the limits.
void IntegrateAngular(drevThingRec* thing, float dt, bool bAttached)
{
    // Drag always gets an extra 0.2, so spin decays even when the drag parameter is 0; when
    // attached only the y component gains rotational thrust, while free things take all three.
    drevThingPhysics& ph = thing->physics;
    if (!IsZero(ph.angvel))
        drevPhysics_ApplyDrag(&ph.angvel, (bAttached ? ph.surfdrag : ph.airdrag) + 0.2f, 0.0f, dt);
    if (bAttached) {
        ph.angvel.y += ph.rotThrust.y * dt;
    } else {
        ph.angvel = AddScaled(ph.angvel, ph.rotThrust, dt);
    }
    // Each component is clamped to -maxrotvel..maxrotvel and then snapped.
    ph.angvel.x = drevIntersect_Snap(platFpu_Clamp(ph.angvel.x, -ph.maxrotvel, ph.maxrotvel));
    ph.angvel.y = drevIntersect_Snap(platFpu_Clamp(ph.angvel.y, -ph.maxrotvel, ph.maxrotvel));
    ph.angvel.z = drevIntersect_Snap(platFpu_Clamp(ph.angvel.z, -ph.maxrotvel, ph.maxrotvel));
}

void RenormalizeOnItsTick(drevThingRec* thing)
{
    // Renormalizes once every 8 frames, spread over things by index: a thing with index 3
    // renormalizes on frames where frameCount is 5 modulo 8.
    if ((((uint32_t)thing->index + drevMain_frameCount) & 7) == 0)
        rendMatrix_Normalize(&thing->orient);
}

// The homing turn of a weapon; false when the thing does not home.
bool HomingTurn(drevThingRec* thing, float dt, rendVector3* angles)
{
    // Only weapons with a homing target and a nonzero turn rate home.
    if (thing->type != DREVTHING_WEAPON || !thing->weapon.homingTarget || thing->weapon.turnRate == 0.0f)
        return false;
    rendVector3 to = Sub(thing->weapon.homingTarget->position, thing->position);
    Normalize(&to);
    rendMatrix34 target;
    rendMatrix_BuildFromLook(&target, &to);
    rendVector3 targetAngles, own;
    rendMatrix_ExtractAngles(&target, &targetAngles);
    rendMatrix_ExtractAngles(&thing->orient, &own);
    // The yaw difference is wrapped into -180..180 so the turn takes the short way: target 170 and
    // own -170 give 340, which becomes -20.
    float yaw = targetAngles.y - own.y;
    if (yaw > 180.0f)
        yaw -= 360.0f;
    else if (yaw < -180.0f)
        yaw += 360.0f;
    // The yaw is limited to turnRate * dt per tick; the x and z angles are the negated current
    // pitch and roll, which turns the weapon back toward level.
    float limit = thing->weapon.turnRate * dt;
    yaw = platFpu_Clamp(yaw, -limit, limit);
    *angles = {-own.x, yaw, -own.z};
    return true;
}

void HomingVertical(drevThingRec* thing)
{
    if (thing->type != DREVTHING_WEAPON || !thing->weapon.homingTarget || thing->weapon.turnRate == 0.0f)
        return;
    // Vertical velocity is set outright to 1, -1 or 0, with a dead zone of 0.03 around the
    // target's height.
    float dz = thing->weapon.homingTarget->position.z - thing->position.z;
    thing->physics.vel.z = dz > 0.03f ? 1.0f : (dz < -0.03f ? -1.0f : 0.0f);
}

// Angular part, this tick's turn and the homing turn of the free and player
// variants (bTurnVel: with 0x2000 the velocity turns too).
void TurnFree(drevThingRec* thing, float dt, bool bHoming)
{
    // Gathers the turn from the angular velocity and, if bHoming is set, from the homing turn,
    // which replaces the angles; nothing is rotated when neither yields a turn.
    drevThingPhysics& ph = thing->physics;
    rendVector3 angles{};
    bool bTurn = false;
    if (ph.physflags & DREVPHYS_ANGULAR) {
        IntegrateAngular(thing, dt, false);
        if (!IsZero(ph.angvel)) {
            angles = Scale(ph.angvel, dt);
            bTurn = true;
        }
    }
    if (bHoming && HomingTurn(thing, dt, &angles))
        bTurn = true;
    if (!bTurn)
        return;
    rendMatrix34 rot;
    rendMatrix_BuildRotate(&rot, &angles);
    drevCollide_RotateThing(thing, &rot);
    // The velocity turns with the thing only on the homing paths and only with DREVPHYS_VEL_TURNS.
    if (bHoming && (ph.physflags & DREVPHYS_VEL_TURNS))
        rendMatrix_RotateVectorInPlace(&ph.vel, &rot);
    RenormalizeOnItsTick(thing);
}

// Thrust is kept in the thing's own frame; this scales it and rotates it into world space by the
// orientation.
rendVector3 ThrustInWorld(const drevThingRec* thing, float scale)
{
    rendVector3 dv = Scale(thing->physics.thrust, scale);
    rendMatrix_RotateVectorInPlace(&dv, &thing->orient);
    return dv;
}

// The floor under an attached thing: normal, contact point and friction.
bool FloorFrame(const drevThingRec* thing, rendVector3* n, rendVector3* contact, float* friction)
{
    // Returns false with no attached face. It also returns false for a thing-face attachment whose
    // parent is gone, and TickAttached then falls back to free flight.
    const drevThingAttach& at = thing->attach;
    if (!at.face)
        return false;
    if (at.flags & DREVTHING_ATTACH_SURFACE) {
        *n = at.face->normal;
        *contact = at.contact;
        uint32_t sf = at.surface ? at.surface->flags : 0;
        *friction = (sf & DREVSURFACE_LOWER_FRICTION) ? 0.1f : ((sf & DREVSURFACE_LOW_FRICTION) ? 0.3f : 1.0f);
        return true;
    }
    const drevThingRec* parent = at.parent;
    if (!parent)
        return false;
    // For an attachment to a thing face, the normal and contact are stored in the parent's frame
    // and rotated out by the parent's orientation; the contact also gets the parent's position
    // added, and friction is always 1.
    rendMatrix_RotateVector(n, &at.face->normal, &parent->orient);
    rendVector3 off;
    rendMatrix_RotateVector(&off, &at.contact, &parent->orient);
    *contact = Add(parent->position, off);
    *friction = 1.0f;
    return true;
}

bool IsDescendantOrSelf(const drevThingRec* candidate, const drevThingRec* thing)
{
    return drevCollide_WouldLoop(thing, candidate);
}

} // namespace

void drevPhysics_ApplyDrag(rendVector3* v, float drag, float staticThreshold, float dt)
{
    // A nonzero static threshold stops a slow vector entirely, with no drag applied.
    if (staticThreshold != 0.0f && Len(*v) < staticThreshold) {
        *v = {0, 0, 0};
        return;
    }
    if (drag == 0.0f)
        return;
    // k is capped at 1, so one step can zero the vector but never reverse it; for example drag 2
    // and dt 0.1 give k 0.2, leaving 80 percent.
    float k = drag * dt;
    if (k > 1.0f)
        k = 1.0f;
    *v = AddScaled(*v, *v, -k);
    SnapEach(v);
}

float drevPhysics_GetHeight(const drevThingRec* thing)
{
    // An explicit height wins; with height 0 the result is moveSize + 0.005, the same reach
    // FindFloor uses for an unattached thing.
    float h = thing->physics.height;
    if (h != 0.0f)
        return h;
    // Models carry no standing height of their own here: the move size rules.
    float least = thing->moveSize + 0.005f;
    return h < least ? least : h;
}

void drevPhysics_ResetMotion(drevThingRec* thing)
{
    drevThingPhysics& ph = thing->physics;
    ph.vel = ph.angvel = ph.thrust = ph.rotThrust = ph.pendingMove = {0, 0, 0};
    thing->moveVector = {0, 0, 0};
}

void drevPhysics_ApplyImpulse(drevThingRec* thing, const rendVector3* impulse)
{
    // The mass test is written as !(mass > 0) so that a zero or NaN mass is also refused before
    // the division.
    if (!thing || thing->moveType != DREVTHING_MOVE_PHYSICS || !(thing->physics.mass > 0.0f))
        return;
    rendVector3 dv = Scale(*impulse, 1.0f / thing->physics.mass);
    // An upward kick of more than 0.5 in velocity lifts the thing off its floor.
    if (dv.z > 0.5f)
        drevThing_Detach(thing);
    thing->physics.vel = Add(thing->physics.vel, dv);
    // DREVPHYS_IMPULSE makes the next attached tick skip surface drag once, so the kick is not
    // eaten at once.
    thing->physics.physflags |= DREVPHYS_IMPULSE;
}

void drevPhysics_AlignUpVector(drevThingRec* thing, const rendVector3* target, float rate)
{
    rendMatrix34& o = thing->orient;
    // e is 0 when the up axis already matches the target, taking both as unit vectors; the thing
    // is then marked aligned and later attached ticks stop aligning it.
    float e = drevIntersect_Snap(1.0f - Dot(o.up, *target));
    if (e == 0.0f) {
        thing->physics.physflags |= DREVPHYS_UP_ALIGNED;
        return;
    }
    if (rate != 0.0f) {
        // With a rate, up moves toward the target by rate * 10, and look and right are rebuilt
        // from it; the aligned flag stays clear, so the turn goes on each tick until e snaps to 0.
        o.up = AddScaled(o.up, *target, rate * 10.0f);
        Normalize(&o.up);
        o.look = Cross(o.up, o.right);
        Normalize(&o.look);
        o.right = Cross(o.look, o.up);
        return;
    }
    // With rate 0 the up axis jumps to the target and the thing is marked aligned at once.
    o.up = *target;
    o.right = Cross(o.look, o.up);
    Normalize(&o.right);
    o.look = Cross(o.up, o.right);
    thing->physics.physflags |= DREVPHYS_UP_ALIGNED;
}

namespace {

void drevPhysics_DoTick(drevThingRec* thing, float dt)
{
    // Things without a sector are not integrated at all.
    if (!thing || !thing->sector)
        return;
    drevThingPhysics& ph = thing->physics;
    // The pending move and gravity delta start from zero each tick, because the player and water
    // variants add to them rather than set them.
    ph.pendingMove = {0, 0, 0};
    ph.gravityDelta = {0, 0, 0};
    // For actors and players with either bit of that mask in typeFlags, thrust is cleared before
    // any variant runs.
    if ((thing->type == DREVTHING_ACTOR || thing->type == DREVTHING_PLAYER) && (thing->typeFlags & 0x8040000u))
        ph.thrust = {0, 0, 0};
    // Order of choice: attached, then underwater, then player, then free; so an attached player in
    // water still takes the attached path.
    if (thing->attach.flags & (DREVTHING_ATTACH_SURFACE | DREVTHING_ATTACH_FACE))
        drevPhysics_TickAttached(thing, dt);
    else if (thing->sector->flags & DREVSECTOR_UNDERWATER)
        drevPhysics_TickInWater(thing, dt);
    else if (thing->type == DREVTHING_PLAYER)
        drevPhysics_TickPlayer(thing, dt);
    else
        drevPhysics_TickFree(thing, dt);
}

} // namespace

// The default table holds the real integration; drevPhysics_calls starts as a copy and
// drevPhysics_Tick always calls through it.
constexpr drevPhysicsCalls drevPhysics_defaultCalls = {
    .tick = drevPhysics_DoTick,
};
drevPhysicsCalls drevPhysics_calls = drevPhysics_defaultCalls;

void drevPhysics_Tick(drevThingRec* thing, float dt) { drevPhysics_calls.tick(thing, dt); }

void drevPhysics_TickFree(drevThingRec* thing, float dt)
{
    drevThingPhysics& ph = thing->physics;
    // Homing is allowed in free flight, and the thing's turn is done before its velocity changes.
    TurnFree(thing, dt, true);
    if (ph.airdrag != 0.0f)
        drevPhysics_ApplyDrag(&ph.vel, ph.airdrag, 0.0f, dt);
    rendVector3 dv{};
    if (ph.physflags & DREVPHYS_THRUST) {
        // Without DREVPHYS_VEL_TURNS, the stored thrust decays to 30 percent each tick before it
        // is applied.
        if (!(ph.physflags & DREVPHYS_VEL_TURNS))
            ph.thrust = Scale(ph.thrust, 0.3f);
        dv = ThrustInWorld(thing, dt);
    }
    if (SectorThrustApplies(thing))
        dv = AddScaled(dv, thing->sector->thrust, dt);
    if (GravityApplies(thing)) {
        float g = GravityStep(thing, dt);
        dv.z -= g;
        ph.gravityDelta = {0, 0, -g};
    }
    ph.vel = Add(ph.vel, dv);
    // Homing overrides the vertical velocity after gravity was added, so a homing weapon does not
    // fall.
    HomingVertical(thing);
    SnapEach(&ph.vel);
    // A zero velocity leaves the pending move at the zero DoTick set.
    if (!IsZero(ph.vel))
        ph.pendingMove = Scale(ph.vel, dt);
}

void drevPhysics_TickPlayer(drevThingRec* thing, float dt)
{
    drevThingPhysics& ph = thing->physics;
    TurnFree(thing, dt, true);
    if (!(ph.physflags & DREVPHYS_VEL_TURNS))
        ph.thrust = Scale(ph.thrust, 0.3f);
    // Integrates in fixed 0.02 s steps and carries the unused time over: with dt 0.05 and no
    // remainder, floor(2.5) gives 2 steps and 0.01 s carries to the next tick. A tick can thus
    // take no step at all.
    float acc = dt + ph.stepRemainder;
    int n = (int)std::floor(acc * 50.0f);
    ph.stepRemainder = acc - (float)n * DREVPHYS_PLAYER_STEP;
    for (int i = 0; i < n; i++) {
        if (ph.airdrag != 0.0f)
            drevPhysics_ApplyDrag(&ph.vel, ph.airdrag, 0.0f, DREVPHYS_PLAYER_STEP);
        rendVector3 dv{};
        if (ph.physflags & DREVPHYS_THRUST)
            dv = ThrustInWorld(thing, DREVPHYS_PLAYER_STEP);
        if (SectorThrustApplies(thing))
            dv = AddScaled(dv, thing->sector->thrust, DREVPHYS_PLAYER_STEP);
        if (GravityApplies(thing)) {
            float g = GravityStep(thing, DREVPHYS_PLAYER_STEP);
            dv.z -= g;
            // gravityDelta keeps only the last step's gravity, not the sum.
            ph.gravityDelta.z = -g;
        }
        ph.vel = Add(ph.vel, dv);
        // The pending move adds up the distance of each step, using the velocity after that step.
        ph.pendingMove = AddScaled(ph.pendingMove, ph.vel, DREVPHYS_PLAYER_STEP);
    }
}

void drevPhysics_TickInWater(drevThingRec* thing, float dt)
{
    drevThingPhysics& ph = thing->physics;
    // No homing under water.
    TurnFree(thing, dt, false);
    if (ph.airdrag != 0.0f)
        drevPhysics_ApplyDrag(&ph.vel, 4.0f * ph.airdrag, 0.0f, dt);
    rendVector3 dv{};
    if (ph.physflags & DREVPHYS_THRUST) {
        ph.thrust = Scale(ph.thrust, 0.6f);
        dv = ThrustInWorld(thing, dt);
    }
    if (SectorThrustApplies(thing))
        dv = AddScaled(dv, thing->sector->thrust, dt);
    // In water gravity is scaled by buoyancy and ignores mass and the sector's no-gravity flag; a
    // floating thing sinks only once it is dead.
    if ((ph.physflags & DREVPHYS_GRAVITY) &&
        (!(ph.physflags & DREVPHYS_FLOATING) || (thing->flags & DREVTHING_DEAD))) {
        float g = Gravity(thing) * dt * ph.buoyancy;
        dv.z -= g;
        ph.gravityDelta.z -= g;
    }
    ph.vel = Add(ph.vel, dv);
    SnapEach(&ph.vel);
    if (!IsZero(ph.vel))
        ph.pendingMove = Scale(ph.vel, dt);
    // A floating thing that is not thrusting down rises toward the surface by at most 0.2 * dt per
    // tick, stopping 0.01 short of it. With dt 0.05 the cap is 0.01, so a waterDistance of 0.5
    // lifts it by 0.01.
    if ((ph.physflags & DREVPHYS_FLOATING) && ph.thrust.z >= 0.0f) {
        float a = thing->attach.waterDistance - 0.01f, b = 0.2f * dt;
        if (ph.pendingMove.z > 0.0f && ph.pendingMove.z < b)
            ph.pendingMove.z = 0.0f;
        if (a > 0.0f)
            ph.pendingMove.z += a < b ? a : b;
    }
}

void drevPhysics_TickAttached(drevThingRec* thing, float dt)
{
    drevThingPhysics& ph = thing->physics;
    // The player mark is cleared on each attached tick.
    ph.physflags &= ~DREVPHYS_PLAYER_MARK;
    rendVector3 n, contact;
    float f;
    if (!FloorFrame(thing, &n, &contact, &f)) {
        drevPhysics_TickFree(thing, dt);
        return;
    }
    // d is the thing's height above the floor plane along the floor normal.
    float d = Dot(Sub(thing->position, contact), n);
    float c = 1.0f;
    if (ph.physflags & DREVPHYS_UPRIGHT) {
        // Upright things measure straight up, so d is divided by n.z: d 0.4 on a floor with n.z
        // 0.8 becomes 0.5. c stays 1 for things that are not upright.
        c = n.z;
        if (c < 1.0f && c != 0.0f)
            d = d / c;
    }
    if (!(ph.physflags & DREVPHYS_UP_ALIGNED)) {
        if (ph.physflags & DREVPHYS_ALIGN_FLOOR)
            drevPhysics_AlignUpVector(thing, &n, ph.orientspeed * dt);
        else if (ph.physflags & DREVPHYS_UPRIGHT)
            drevPhysics_AlignUpVector(thing, &kWorldUp, ph.orientspeed * dt);
        else
            ph.physflags |= DREVPHYS_UP_ALIGNED;
    }
    if (ph.physflags & DREVPHYS_ANGULAR) {
        IntegrateAngular(thing, dt, true);
        // Only a yaw change turns the thing here; the velocity turns with it, blended by friction:
        // at f 0.3, 70 percent of the old velocity is kept, so slippery floors hold the heading.
        if (ph.angvel.y != 0.0f) {
            rendVector3 angles = Scale(ph.angvel, dt);
            rendMatrix34 rot;
            rendMatrix_BuildRotate(&rot, &angles);
            drevCollide_RotateThing(thing, &rot);
            rendVector3 turned;
            rendMatrix_RotateVector(&turned, &ph.vel, &rot);
            ph.vel = f < 1.0f ? Add(Scale(ph.vel, 1.0f - f), Scale(turned, f)) : turned;
            RenormalizeOnItsTick(thing);
        }
    }
    // From here on friction is at least 0.25, so the 0.1 floor acts as 0.25 for drag and thrust.
    f = platFpu_Clamp(f, 0.25f, 1.0f);
    if (!IsZero(ph.vel) && ph.surfdrag != 0.0f) {
        // A fresh impulse skips one tick of surface drag. Static drag applies only with no thrust,
        // outside thrust sectors and on full-friction floors, since 0.3 and the clamped 0.25 both
        // fail the 0.8 test.
        if (ph.physflags & DREVPHYS_IMPULSE)
            ph.physflags &= ~DREVPHYS_IMPULSE;
        else if (IsZero(ph.thrust) && !(thing->sector->flags & DREVSECTOR_THRUST) && f > 0.8f)
            drevPhysics_ApplyDrag(&ph.vel, ph.surfdrag * f, ph.staticdrag * f, dt);
        else
            drevPhysics_ApplyDrag(&ph.vel, ph.surfdrag * f, 0.0f, dt);
    }
    rendVector3 dv{};
    if ((ph.physflags & DREVPHYS_THRUST) && !IsZero(ph.thrust)) {
        // Thrust is scaled by 0.8 * dt when crouched, else by f * dt, and its length is capped at
        // maxvel: thrust 10 at dt 0.1 and f 1 gives length 1, cut to 0.5 when maxvel is 0.5.
        float k = (ph.physflags & DREVPHYS_CROUCHED) ? 0.8f * dt : f * dt;
        rendVector3 t = Scale(ph.thrust, k);
        float len = Len(t);
        if (len > ph.maxvel && len != 0.0f)
            t = Scale(t, ph.maxvel / len);
        SnapEach(&t);
        if (!IsZero(t))
            rendMatrix_RotateVectorInPlace(&t, &thing->orient);
        dv = t;
    }
    if (SectorThrustApplies(thing)) {
        // A sector lift stronger than the thing's weight detaches it; the tick then finishes as
        // free flight with gravityDelta cleared.
        if (thing->sector->thrust.z > Gravity(thing) * ph.mass) {
            // Lifted off the floor: the rest of the tick is free flight.
            drevThing_Detach(thing);
            ph.gravityDelta = {0, 0, 0};
            drevPhysics_TickFree(thing, dt);
            return;
        }
        dv = AddScaled(dv, thing->sector->thrust, dt);
    }
    ph.vel = Add(ph.vel, dv);
    // Upright players on a slope, where c < 1, slide under extra gravity when the floor is
    // slippery or they are moving. The share is 1 - f clamped to 0.2..0.8: f 1 gives 0.2, f 0.25
    // gives 0.75.
    if (thing->type == DREVTHING_PLAYER && (ph.physflags & DREVPHYS_GRAVITY) && c < 1.0f &&
        (f < 0.8f || !IsZero(ph.vel))) {
        float s = platFpu_Clamp(1.0f - f, 0.2f, 0.8f);
        ph.vel.z -= Gravity(thing) * dt * s;
    }
    if (!IsZero(ph.vel)) {
        // The velocity part along the floor normal is removed, so the thing moves in the floor
        // plane.
        float e = drevIntersect_Snap(Dot(ph.vel, n));
        if (e != 0.0f)
            ph.vel = AddScaled(ph.vel, n, -e);
    }
    SnapEach(&ph.vel);
    if (!IsZero(ph.vel))
        ph.pendingMove = Scale(ph.vel, dt);
    // e is the height error: when crouched, the distance along the normal (c * d undoes the
    // division) minus moveSize + 0.01; otherwise d minus the standing height.
    float e = (ph.physflags & DREVPHYS_CROUCHED) ? c * d - (thing->moveSize + 0.01f) : d - drevPhysics_GetHeight(thing);
    e = drevIntersect_Snap(e);
    if (e != 0.0f) {
        // The correction is limited to 0.5 * dt per tick, 0.05 at dt 0.1, and goes along world up
        // for upright things or along the floor normal otherwise.
        e = platFpu_Clamp(e, -0.5f * dt, 0.5f * dt);
        ph.pendingMove = AddScaled(ph.pendingMove, (ph.physflags & DREVPHYS_UPRIGHT) ? kWorldUp : n, -e);
    }
}

void drevPhysics_FindWaterSurface(drevThingRec* thing)
{
    if (!thing || !thing->sector)
        return;
    const rendVector3 up = kWorldUp;
    bool bFound = false;
    // Searches 0.05 upward from the thing's position, over surfaces only, for a crossing into a
    // sector that is not underwater.
    drevCollide_Search(thing->sector, nullptr, &thing->position, &up, 0.05f, 0.0f, DREVSEARCH_SURFACES_ONLY);
    while (drevCollideHit* hit = drevCollide_NextHit()) {
        if (!(hit->flags & DREVHIT_CROSSING))
            continue;
        const drevAdjoinRec* adjoin = hit->surface->adjoin;
        if (adjoin && adjoin->sector && !(adjoin->sector->flags & DREVSECTOR_UNDERWATER)) {
            // waterDistance is taken from the first matching hit, and TickInWater's floating rise
            // uses it.
            thing->attach.waterDistance = hit->distance;
            bFound = true;
            break;
        }
    }
    // The search is always ended, whether a hit was found or not.
    drevCollide_EndSearch();
    if (bFound)
        thing->physics.physflags |= DREVPHYS_FLOATING;
    else
        thing->physics.physflags &= ~DREVPHYS_FLOATING;
}

namespace {

// One floor search; 1 when it attached the thing, -1 when a thing without
// face data ended it, 0 when it found nothing.
int drevPhysics_SearchFloor(drevThingRec* thing, const rendVector3& dir, float reach, float radius,
                            uint32_t flags, bool bWorldDown, int bPlacing)
{
    // Hits are taken in the order drevCollide_NextHit yields them, and the first usable one
    // decides.
    int found = 0;
    drevCollide_Search(thing->sector, nullptr, &thing->position, &dir, reach, radius, flags);
    while (drevCollideHit* hit = drevCollide_NextHit()) {
        if (hit->flags & DREVHIT_SURFACE) {
            // A surface hit attaches right away.
            drevThing_AttachToSurface(thing, hit->surface, bPlacing);
            found = 1;
            break;
        }
        if (!(hit->flags & DREVHIT_THING) || !hit->thing || hit->thing == thing)
            continue;
        drevThingRec* other = hit->thing;
        // A thing hit without face or mesh data ends the search with -1, which FindFloor does not
        // treat as a miss, so it does not detach.
        if (!hit->face || !hit->mesh) {
            found = -1;
            break;
        }
        // Standing on something this thing carries would close a loop.
        if (IsDescendantOrSelf(other, thing))
            continue;
        // When searching straight down, faces whose world normal has z below 0.6 are too steep to
        // stand on and are skipped.
        if (bWorldDown) {
            rendVector3 n;
            rendMatrix_RotateVector(&n, &hit->face->normal, &other->orient);
            if (n.z < 0.6f)
                continue;
        }
        drevThing_AttachToThingFace(thing, other, hit->face, hit->mesh->aVertices, bPlacing);
        found = 1;
        break;
    }
    drevCollide_EndSearch();
    return found;
}

} // namespace

int drevPhysics_FindFloor(drevThingRec* thing, int bAttach)
{
    if (!thing || !thing->sector)
        return 0;
    drevThingPhysics& ph = thing->physics;
    // Under water, a thing whose buoyancy is not 1 searches for no floor; a player looks for the
    // water surface instead. Both return 0.
    if ((thing->sector->flags & DREVSECTOR_UNDERWATER) && ph.buoyancy != 1.0f) {
        if (thing->type == DREVTHING_PLAYER)
            drevPhysics_FindWaterSurface(thing);
        return 0;
    }
    uint32_t flags = 0x2802;
    rendVector3 dir;
    // Without DREVPHYS_FLOOR_OWN_DOWN the search goes straight down and is limited to floors; with
    // it, the search goes along the thing's own down axis.
    bool bWorldDown = !(ph.physflags & DREVPHYS_FLOOR_OWN_DOWN);
    if (bWorldDown) {
        dir = {0, 0, -1};
        flags |= DREVSEARCH_FLOORS_ONLY;
    } else {
        dir = Scale(thing->orient.up, -1.0f);
    }
    float reach;
    // An unattached thing after a move reaches just past its move size. Otherwise the reach is the
    // height times 2 with either flag, or times 1.1: height 0.18 gives 0.198.
    if (!bAttach && !thing->attach.flags) {
        reach = thing->moveSize + 0.005f;
    } else {
        reach = drevPhysics_GetHeight(thing);
        reach *= (ph.physflags & (DREVPHYS_FLOOR_AFTER_MOVE | DREVPHYS_FLOOR_OWN_DOWN)) ? 2.0f : 1.1f;
    }
    // Also refuses a NaN reach.
    if (!(reach > 0.0f))
        return 0;
    int found = drevPhysics_SearchFloor(thing, dir, reach, 0.0f, flags, bWorldDown, bAttach);
    // Actors and players with a move size get a second, wider search with that radius when the
    // thin one finds nothing.
    if (found == 0 && (thing->type == DREVTHING_ACTOR || thing->type == DREVTHING_PLAYER) && thing->moveSize != 0.0f)
        found = drevPhysics_SearchFloor(thing, dir, reach, thing->moveSize, flags, bWorldDown, bAttach);
    // Only a clean miss detaches; the result is 1 only when the thing attached.
    if (found == 0 && thing->attach.flags)
        drevThing_Detach(thing);
    return found > 0;
}

// ---- Parameters -----------------------------------------------------------------------------

int drevPhysics_ParseParam(const stdTextFileArg* token, drevThingRec* thing, int paramId)
{
    if (!token || !thing)
        return 0;
    drevThingPhysics& ph = thing->physics;
    bool bPhysics = thing->moveType == DREVTHING_MOVE_PHYSICS;
    switch (paramId) {
    case kParamSurfdrag: return drevThing_ParamNonNegative(token, &ph.surfdrag);
    case kParamAirdrag: return drevThing_ParamNonNegative(token, &ph.airdrag);
    case kParamStaticdrag: return drevThing_ParamNonNegative(token, &ph.staticdrag);
    case kParamMass: return drevThing_ParamNonNegative(token, &ph.mass);
    case kParamHeight: return drevThing_ParamNonNegative(token, &ph.height);
    case kParamPhysflags: return drevThing_ParamHex(token, &ph.physflags);
    // These three are accepted only for things that move by physics; the short-circuit leaves the
    // token unread otherwise.
    case kParamMaxrotvel: return bPhysics && drevThing_ParamNonNegative(token, &ph.maxrotvel);
    case kParamMaxvel: return bPhysics && drevThing_ParamNonNegative(token, &ph.maxvel);
    case kParamVel: return drevThing_ParamVector(token, &ph.vel);
    case kParamAngvel: return drevThing_ParamVector(token, &ph.angvel);
    case kParamOrientspeed: return bPhysics && drevThing_ParamNonNegative(token, &ph.orientspeed);
    case kParamBuoyancy: return drevThing_ParamFloat(token, &ph.buoyancy);
    // Unknown ids return 0.
    default: return 0;
    }
}
