// AI movement and sensing: the per-thing motion tick that turns and walks
// actors, look, move and jump orders, the step check, sight of things and
// points, the notice roll, the finders and the opposing-target pick.
#include "Ai/drevAI.h"

#include "Ai/drevAIClass.h"
#include "Cog/drevCog.h"
#include "Engine/drevActor.h"
#include "Engine/drevCollide.h"
#include "Engine/drevPhysics.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevSoundClass.h"
#include "Engine/drevState.h"
#include "Gameplay/drevPlayerAction.h"
#include "General/stdMath.h"
#include "Platform/platFpu.h"
#include "Platform/platRandom.h"
#include "Render/rendFace.h"
#include "Render/rendMaterial.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

#include <algorithm>
#include <cmath>

// Forwards through the calls table; by default the slot is drevActor_SetHeadPitch, so a replaced
// slot takes every head-pitch change made by SetLookPosImpl.
void drevAI_SetHeadPitchSlot(drevThingRec* thing, const rendVector3* angles)
{
    drevAI_calls.setHeadPitchSlot(thing, angles);
}

namespace {

constexpr uint32_t kTypeHeadPitches = 0x1;
// Two bits are tested together with a mask, so either one alone stops MoveStep from steering the
// actor.
constexpr uint32_t kTypeNoMove = 0x8040000;
constexpr uint32_t kTypeFlyInWater = 0x40;
constexpr uint32_t kTypeHardToNotice = 0x80;
constexpr uint32_t kTypeAlwaysNoticed = 0x4;
constexpr uint32_t kTypeSeesInDark = 0x2000000;
constexpr uint32_t kTypeNoticesHidden = 0x8000;
// Also two bits: either one makes NoticeChance scale the chance by 0.05 and makes
// UpdateTargetSight roll on every visible frame.
constexpr uint32_t kTypeDullSenses = 0x10000800;
constexpr uint32_t kPhysFlies = 0x2000;
constexpr uint32_t kPhysCrouched = 0x10000;
constexpr uint32_t kPhysFloating = 0x100000;
constexpr uint32_t kSectorWater = 0x2;
constexpr uint32_t kSurfaceNotWalkable = 0x8;
// A thing with any of these flags is passed over by every finder and by the opposing-target pick.
constexpr uint32_t kSkipThings = DREVTHING_REMOVED | DREVTHING_DEAD | DREVTHING_DISABLED;
constexpr uint32_t kFaceTranslucent = 0x2;
constexpr int kSoundMoving = 5;
constexpr int kPuppetJump = 27;
// Bounds the recursive sector walk of FindThingsInView, which also stops at sectors it has already
// stamped.
constexpr int kMaxViewSectors = 128;

// These file-local helpers match the shared drevAIMath ones, except that Random01 here calls
// platRandom_Rand directly, so replacing the randSlot entry does not change the rolls made in this
// file.
float Dot(const rendVector3& a, const rendVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
rendVector3 Sub(const rendVector3& a, const rendVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
rendVector3 Add(const rendVector3& a, const rendVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
rendVector3 Scale(const rendVector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Len(const rendVector3& a) { return std::sqrt(Dot(a, a)); }

// Normalises in place; the length it had.
float Normalise(rendVector3* v)
{
    // A zero vector is returned unchanged with length 0; callers treat that 0 as "no direction".
    float len = Len(*v);
    if (len > 0.0f)
        *v = Scale(*v, 1.0f / len);
    return len;
}

// Right-handed cross product; TurnStep uses it to rebuild up from right and look.
rendVector3 Cross(const rendVector3& a, const rendVector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Random01() { return (float)platRandom_Rand() / 32767.0f; }

int InWater(const drevThingRec* thing) { return (thing->flags & DREVTHING_IN_WATER) != 0; }

int IsActor(const drevThingRec* thing)
{
    return thing->type == DREVTHING_ACTOR || thing->type == DREVTHING_PLAYER;
}

int Flies(const drevThingRec* thing)
{
    return thing->moveType == DREVTHING_MOVE_PHYSICS && (thing->physics.physflags & kPhysFlies);
}

// Any attach flag counts (surface, face or thing), so MoveStep's step check runs only while the
// actor rests on something.
int StandsOnSomething(const drevThingRec* thing) { return thing->attach.flags != 0; }

} // namespace

int drevAI_OutsideCone(const rendMatrix34* orient, const rendVector3* d, float cone)
{
    if (cone <= -1.0f)
        return 0;
    float side = std::fabs(Dot(orient->right, *d));
    float ahead = Dot(orient->look, *d);
    if (cone >= 0.0f)
        return ahead < 0.0f || side > 1.0f - cone;
    return ahead < 0.0f && side < cone + 1.0f;
}

// ---- Turning -------------------------------------------------------------------------

namespace {

// Sets only the wanted horizontal facing and the TURNING bit; TurnStep does the actual rotation
// over later ticks. A target at the thing's own position is ignored.
void drevAI_SetLookPosImpl(drevAIActor* actor, const rendVector3* position)
{
    if (!actor || !actor->thing || !position)
        return;
    drevThingRec* thing = actor->thing;
    rendVector3 dir = Sub(*position, thing->position);
    if (Normalise(&dir) == 0.0f)
        return;
    if (thing->type == DREVTHING_ACTOR && (thing->actor.typeFlags & kTypeHeadPitches)) {
        float pitch = stdMath_ArcSin3(dir.z);
        // The upper bound is max(min, max), so limits set the wrong way round collapse the range
        // to minHeadPitch.
        pitch = platFpu_Clamp(pitch, thing->actor.minHeadPitch,
                              std::max(thing->actor.minHeadPitch, thing->actor.maxHeadPitch));
        // The head slot is called only when the pitch really changes, which keeps repeated look
        // orders from re-sending the same angles.
        if (pitch != thing->actor.headAngles.x) {
            rendVector3 angles{pitch, thing->actor.headAngles.y, thing->actor.headAngles.z};
            drevAI_SetHeadPitchSlot(thing, &angles);
        }
    }
    // Flattening a straight-up or straight-down direction leaves a zero lookDir; TurnStep then
    // sees side 0 and ahead 0 and clears TURNING at once, so the actor does not turn.
    dir.z = 0.0f;
    Normalise(&dir);
    actor->lookDir = dir;
    actor->mode |= DREVAI_MODE_TURNING;
}

// Bends orient.look toward lookDir by rate per tick and rebuilds right and up around it. For
// example, maxRotThrust 100 and dt 0.05 give rate 0.5. TURNING is cleared only when lookDir is
// within 0.01 of the look axis and in front.
void drevAI_TurnStep(drevAIActor* actor, float dt)
{
    drevThingRec* thing = actor->thing;
    float rate = thing->actor.maxRotThrust * 0.1f * dt;
    rendMatrix34* m = &thing->orient;
    float side = std::fabs(Dot(m->right, actor->lookDir));
    // Near the look axis but behind, blending toward lookDir would only shrink look, so it is
    // pushed sideways along right to start the turn.
    if (side <= 0.01f) {
        if (Dot(m->look, actor->lookDir) >= 0.0f) {
            actor->mode &= ~DREVAI_MODE_TURNING;
            return;
        }
        m->look = Add(m->look, Scale(m->right, rate));
    } else {
        m->look = Add(m->look, Scale(actor->lookDir, rate));
    }
    // If the blend nearly cancels look, it snaps to lookDir instead of normalising a near-zero
    // vector.
    if (Normalise(&m->look) < 0.01f)
        m->look = actor->lookDir;
    // right is look turned a quarter turn in the horizontal plane, which keeps the frame upright
    // whatever tilt look has.
    m->right = {m->look.y, -m->look.x, 0.0f};
    Normalise(&m->right);
    m->up = Cross(m->right, m->look);
}

// ---- Walking and jumping -------------------------------------------------------------

void drevAI_SetMovePosImpl(drevAIActor* actor, const rendVector3* position, float speed)
{
    // While a jump is still locked (2000 ms after drevAI_Jump), new move orders are dropped so the
    // jump's target is kept.
    if (!actor || !actor->thing || !position)
        return;
    if ((actor->mode & DREVAI_MODE_MOVING) && drevClock.totalMs < actor->jumpLockMs)
        return;
    actor->moveSpeed = speed;
    actor->movePos = *position;
    actor->mode |= DREVAI_MODE_MOVING;
    // The moving sound is started on every accepted order, even one that only changes the target
    // of an actor already moving.
    drevSoundClass_PlayModeFirst(actor->thing, kSoundMoving);
}

// Sets a fixed speed of 2.0 and the landing point, then plays the puppet jump mode; only when that
// mode returns a negative value does it fall back to drevPlayerAction_Jump with factor. Unlike
// SetMovePos it plays no moving sound.
void drevAI_JumpImpl(drevAIActor* actor, const rendVector3* position, float factor)
{
    if (!actor || !actor->thing || !position)
        return;
    actor->moveSpeed = 2.0f;
    actor->movePos = *position;
    if (drevPuppet_PlayMode(actor->thing, kPuppetJump, nullptr) < 0)
        drevPlayerAction_Jump(actor->thing, factor);
    actor->jumpLockMs = drevClock.totalMs + 2000;
    actor->mode |= DREVAI_MODE_MOVING;
}

// Order matters for listeners: the velocity and MOVING are cleared before the cog message and the
// AI event, so handlers of either can issue a new move order.
void drevAI_Arrive(drevAIActor* actor)
{
    drevThingRec* thing = actor->thing;
    thing->physics.vel = {};
    actor->mode &= ~DREVAI_MODE_MOVING;
    drevSoundClass_StopMode(thing, kSoundMoving);
    drevCog_SendToThing(thing, nullptr, DREVCOG_MSG_ARRIVED);
    drevAI_SendEvent(actor, DREVAI_EVENT_ARRIVED, nullptr);
}

// Adds thrust toward movePos each tick rather than setting velocity; e.g. speed 1, maxThrust 2 and
// dt 0.05 add 0.1 per tick. moveDist is taken before this tick's motion, and arrival is at
// moveDist <= moveSize.
void drevAI_MoveStep(drevAIActor* actor, float dt)
{
    drevThingRec* thing = actor->thing;
    if ((actor->mode & DREVAI_MODE_ASLEEP) || (thing->actor.typeFlags & kTypeNoMove) ||
        thing->moveType != DREVTHING_MOVE_PHYSICS)
        return;
    rendVector3 dir = Sub(actor->movePos, thing->position);
    actor->moveDist = Normalise(&dir);
    actor->moveDir = dir;
    rendVector3 dv = Scale(dir, actor->moveSpeed * thing->actor.maxThrust * dt);
    // Vertical thrust is kept only in a water sector or for fliers, so walkers never push
    // themselves up or down.
    if (!(thing->sector && (thing->sector->flags & kSectorWater)) && !Flies(thing))
        dv.z = 0.0f;
    rendVector3* vel = &thing->physics.vel;
    *vel = Add(*vel, dv);
    if (!(actor->mode & DREVAI_MODE_NO_STEP_CHECK) && StandsOnSomething(thing) && !Flies(thing) &&
        (vel->x != 0.0f || vel->y != 0.0f || vel->z != 0.0f)) {
        // Probes where the thing will be after this tick; a 0 from the step check (no floor, an
        // unwalkable surface or a non-floor thing) stops it.
        rendVector3 probe = Add(thing->position, Scale(*vel, dt));
        int changed = 0;
        if (drevAI_CheckStep(actor, &probe, &changed) == 0) {
            *vel = {};
            drevAI_SendEvent(actor, DREVAI_EVENT_BLOCKED, nullptr);
            return;
        }
    }
    // A flier without the fly-in-water bit that is in water, or whose path this tick traces into a
    // water sector, gets its velocity replaced by a slow climb of 0.5.
    if (Flies(thing) && !(thing->actor.typeFlags & kTypeFlyInWater)) {
        int bWater = InWater(thing);
        if (!bWater && thing->sector) {
            rendVector3 to = Add(thing->position, Scale(*vel, dt));
            drevSectorRec* reached = drevCollide_TraceSector(thing->sector, &thing->position, &to, 0.0f);
            bWater = reached && (reached->flags & kSectorWater);
        }
        if (bWater)
            *vel = {0.0f, 0.0f, 0.5f};
    }
    if (actor->moveDist <= thing->moveSize)
        drevAI_Arrive(actor);
}

// Runs only for living actors whose aiActor points back at them. Turning runs before moving, and
// both can run in one tick. By default this is also the controlThing slot, so drevAI_ControlThing
// reaches it through the table while drevAI_MotionTick calls it directly.
void drevAI_MotionTickImpl(drevThingRec* thing, float frameSecs)
{
    if (!thing || thing->type != DREVTHING_ACTOR || thing->actor.health <= 0.0f || !thing->aiActor)
        return;
    drevAIActor* actor = thing->aiActor;
    if (actor->thing != thing)
        return;
    if (actor->mode & DREVAI_MODE_TURNING)
        drevAI_TurnStep(actor, frameSecs);
    if (actor->mode & DREVAI_MODE_MOVING)
        drevAI_MoveStep(actor, frameSecs);
}

// ---- The step check ----------------------------------------------------------------

int drevAI_CheckStepInSectorImpl(drevAIActor* actor, const rendVector3* position, drevSectorRec* sector,
                                 int* outChanged)
{
    // Probes downward from position for the height of the thing plus the class maxStep, with a
    // radius of a quarter of moveSize. Only the first surface or thing hit decides: an unwalkable
    // surface gives 0, a floor surface 1, any other surface 2, a floor-flagged thing 1, any other
    // thing 0. With no hit the result is 0 and changed stays 1.
    if (!actor || !actor->thing || !position || !sector || !actor->aiClass)
        return 0;
    drevThingRec* thing = actor->thing;
    rendVector3 down{0.0f, 0.0f, -1.0f};
    float depth = drevPhysics_GetHeight(thing) + actor->aiClass->maxStep;
    int result = 0;
    int changed = 1;
    drevCollide_Search(sector, thing, position, &down, depth, thing->moveSize * 0.25f, 0x2002);
    for (drevCollideHit* hit = drevCollide_NextHit(); hit; hit = drevCollide_NextHit()) {
        if ((hit->flags & DREVHIT_SURFACE) && hit->surface) {
            if (hit->surface->flags & kSurfaceNotWalkable)
                break;
            result = (hit->surface->flags & DREVSURFACE_FLOOR) ? 1 : 2;
            // changed is 0 only when the thing is already attached to this very surface, so
            // callers can tell a step onto new ground.
            changed = !((thing->attach.flags & DREVTHING_ATTACH_SURFACE) && thing->attach.surface == hit->surface);
            break;
        }
        if ((hit->flags & DREVHIT_THING) && hit->thing) {
            result = (hit->thing->flags & DREVTHING_IS_FLOOR) ? 1 : 0;
            changed = !((thing->attach.flags & (DREVTHING_ATTACH_FACE | DREVTHING_ATTACH_THING)) &&
                         thing->attach.parent == hit->thing);
            break;
        }
    }
    // Always paired with the search above, including after the early breaks.
    drevCollide_EndSearch();
    if (outChanged)
        *outChanged = changed;
    return result;
}

// Finds the sector holding position by tracing from the thing's current place; if the trace yields
// no sector the step counts as 0 without probing. The probe itself goes through the calls table.
int drevAI_CheckStepImpl(drevAIActor* actor, const rendVector3* position, int* outChanged)
{
    if (!actor || !actor->thing || !actor->thing->sector || !position)
        return 0;
    rendVector3 to = *position;
    drevSectorRec* sector = drevCollide_TraceSector(actor->thing->sector, &actor->thing->position, &to, 0.0f);
    if (!sector)
        return 0;
    return drevAI_CheckStepInSector(actor, position, sector, outChanged);
}

// ---- Sight ----------------------------------------------------------------------------

drevSectorRec* drevAI_EyeSector(drevThingRec* thing, const rendVector3* eye)
{
    // The sector of the eye point, found by tracing from the thing's position; null when the thing
    // has no sector or the trace finds none.
    if (!thing->sector)
        return nullptr;
    rendVector3 to = *eye;
    return drevCollide_TraceSector(thing->sector, &thing->position, &to, 0.0f);
}

// The cone test, then the sector the eye is in: 0 when both pass.
int drevAI_ConeThenSector(drevThingRec* thing, const rendVector3* eye, const rendVector3& dir, float cone,
                          drevSectorRec** outSector)
{
    // Relies on DREVAI_SIGHT_VISIBLE being 0, which lets callers return any nonzero result at once
    // as the refusal.
    if (drevAI_OutsideCone(&thing->orient, &dir, cone))
        return DREVAI_SIGHT_OUTSIDE_CONE;
    *outSector = drevAI_EyeSector(thing, eye);
    return *outSector ? DREVAI_SIGHT_VISIBLE : DREVAI_SIGHT_HIDDEN;
}

// Distance is to the other's collision surface, e.g. len 10 and collideSize 0.5 give 9.5, floored
// at 0. Direction and distance are written before any refusal, so callers get them even when the
// answer is hidden. The unnamed float is unused.
int drevAI_CanSeeThingImpl(drevThingRec* thing, const rendVector3* eye, drevThingRec* other, float cone,
                           float range, float, rendVector3* outDirection, float* outDistance)
{
    if (!thing || !eye || !other)
        return DREVAI_SIGHT_HIDDEN;
    rendVector3 dir = Sub(other->position, *eye);
    float len = Normalise(&dir);
    float distance = std::max(0.0f, len - other->collideSize);
    if (outDirection)
        *outDirection = dir;
    if (outDistance)
        *outDistance = distance;
    // A dry looker cannot see a thing in water unless it is a floating physics thing, and a looker
    // in water cannot see a dry thing.
    if (!InWater(thing) && InWater(other) &&
        !(other->moveType == DREVTHING_MOVE_PHYSICS && (other->physics.physflags & kPhysFloating)))
        return DREVAI_SIGHT_HIDDEN;
    if (InWater(thing) && !InWater(other))
        return DREVAI_SIGHT_HIDDEN;
    // The range test subtracts collideSize again; with the numbers above, 9.0 is compared with
    // range.
    if (distance - other->collideSize > range)
        return DREVAI_SIGHT_TOO_FAR;
    drevSectorRec* sector = nullptr;
    if (int refused = drevAI_ConeThenSector(thing, eye, dir, cone, &sector))
        return refused;
    int result = DREVAI_SIGHT_VISIBLE;
    drevCollide_Search(sector, thing, eye, &dir, distance, 0.0f, 0x102);
    // Walking the ray's hits in order: reaching other ends with visible, an actor or cog in
    // between hides it, other things are looked past, and any surface hides it. No hit at all
    // leaves visible.
    for (drevCollideHit* hit = drevCollide_NextHit(); hit; hit = drevCollide_NextHit()) {
        if ((hit->flags & DREVHIT_THING) && hit->thing) {
            if (hit->thing == other)
                break;
            if (hit->thing->type == DREVTHING_ACTOR || hit->thing->type == DREVTHING_COG) {
                result = DREVAI_SIGHT_HIDDEN;
                break;
            }
            continue;
        }
        if (hit->flags & DREVHIT_SURFACE) {
            result = DREVAI_SIGHT_HIDDEN;
            break;
        }
    }
    drevCollide_EndSearch();
    return result;
}

// Unlike CanSeeThingImpl there are no water rules and the sweep can have a radius. Any hit at all
// before the point hides it.
int drevAI_CanSeePointImpl(drevThingRec* thing, const rendVector3* eye, const rendVector3* point, float cone,
                           float range, float sweepRadius, rendVector3* outDirection, float* outDistance)
{
    if (!thing || !eye || !point)
        return DREVAI_SIGHT_HIDDEN;
    rendVector3 dir = Sub(*point, *eye);
    float distance = Normalise(&dir);
    if (outDirection)
        *outDirection = dir;
    if (outDistance)
        *outDistance = distance;
    if (distance > range)
        return DREVAI_SIGHT_TOO_FAR;
    drevSectorRec* sector = nullptr;
    if (int refused = drevAI_ConeThenSector(thing, eye, dir, cone, &sector))
        return refused;
    drevCollide_Search(sector, thing, eye, &dir, distance, sweepRadius, 0x2102);
    int result = drevCollide_NextHit() ? DREVAI_SIGHT_HIDDEN : DREVAI_SIGHT_VISIBLE;
    drevCollide_EndSearch();
    return result;
}

} // namespace

// Returns 1 when the actor notices. Null input and non-actor targets are always noticed, and
// within 2 units only the hard-to-notice and dull factors apply. For example, at distance 7, not
// alert, in full light and moving: 0.5 × (1 − 0.5) = 0.25; with a sector light of 0.3 and no dark
// sight it becomes 0.25 × 0.5 = 0.125.
int drevAI_NoticeChance(drevAIActor* actor, drevThingRec* target, float distance)
{
    if (!actor || !actor->thing || !target || !IsActor(target))
        return 1;
    const drevThingRec* self = actor->thing;
    float c = 1.0f;
    if (distance >= 2.0f) {
        if (!(actor->mode & DREVAI_MODE_ALERT))
            c = 0.5f;
        // A target with the always-noticed type bit, or with the low bit of hookWord set, skips
        // the distance, light, crouch and stillness factors.
        if (!(target->actor.typeFlags & kTypeAlwaysNoticed) && !(target->hookWord & 0x1)) {
            // Distance lowers the chance by 0.1 per unit past 2, at most by 0.6, reached at
            // distance 8.
            float f = std::clamp((distance - 2.0f) * 0.1f, 0.0f, 0.6f);
            c *= 1.0f - f;
            float light = target->sector ? target->sector->ambientLight : 1.0f;
            if (!(self->actor.typeFlags & kTypeSeesInDark) && light < 0.5f)
                c *= light + 0.2f;
            if (target->moveType == DREVTHING_MOVE_PHYSICS) {
                if (target->physics.physflags & kPhysCrouched)
                    c *= 0.75f;
                const rendVector3& v = target->physics.vel;
                if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f)
                    c *= 0.5f;
            }
        }
    }
    if ((target->actor.typeFlags & kTypeHardToNotice) && !(self->actor.typeFlags & kTypeNoticesHidden))
        c *= 0.05f;
    if (self->actor.typeFlags & kTypeDullSenses)
        c *= 0.05f;
    // The floor of 0.05 means even a dull actor facing a hard-to-notice target (0.05 × 0.05) still
    // has a 5% chance per roll.
    c = std::clamp(c, 0.05f, 1.0f);
    return Random01() < c;
}

namespace {

// Maps a local offset (x along right, y along look, z along up) into world axes.
rendVector3 drevAI_Turned(const rendMatrix34& m, const rendVector3& offset)
{
    return Add(Add(Scale(m.right, offset.x), Scale(m.look, offset.y)), Scale(m.up, offset.z));
}

// Runs at most once per frame. It refreshes firePoint from the fire offset, then tests either the
// target thing or, without one, the stored targetPos as a point swept by the weapon's moveSize.
void drevAI_UpdateTargetSightImpl(drevAIActor* actor)
{
    if (!actor || !actor->thing || !actor->aiClass || actor->targetSightFrame == drevMain_frameCount)
        return;
    actor->targetSightFrame = drevMain_frameCount;
    drevThingRec* thing = actor->thing;
    const drevAIClassRec* cls = actor->aiClass;
    actor->firePoint = Add(thing->position, drevAI_Turned(thing->orient, thing->actor.fireOffset));
    if (actor->target) {
        drevThingRec* target = actor->target;
        actor->targetPos = target->position;
        int result = drevAI_CanSeeThing(thing, &actor->firePoint, target, cls->fov, cls->sightDist, 0.0f,
                                        &actor->targetDir, &actor->targetDist);
        // The notice roll happens only on the frame the target first becomes visible, or on every
        // frame when the target is hard to notice or the actor has dull senses; a failed roll
        // turns visible into hidden. An ordinary target, once seen, stays seen without further
        // rolls.
        if (result == DREVAI_SIGHT_VISIBLE &&
            (actor->targetSight != DREVAI_SIGHT_VISIBLE || (target->actor.typeFlags & kTypeHardToNotice) ||
             (thing->actor.typeFlags & kTypeDullSenses)) &&
            !drevAI_NoticeChance(actor, target, actor->targetDist))
            result = DREVAI_SIGHT_HIDDEN;
        actor->targetSight = (uint32_t)result;
    } else {
        float radius = thing->actor.weapon ? thing->actor.weapon->moveSize : 0.0f;
        actor->targetSight = (uint32_t)drevAI_CanSeePoint(thing, &actor->firePoint, &actor->targetPos, cls->fov,
                                                          cls->sightDist, radius, &actor->targetDir,
                                                          &actor->targetDist);
    }
    // Only a visible result refreshes the last-seen place and time; other results leave them as
    // they were.
    if (actor->targetSight == DREVAI_SIGHT_VISIBLE) {
        actor->targetLastSeenPos = actor->targetPos;
        actor->targetLastSeenMs = drevClock.totalMs;
    }
}

// Like UpdateTargetSight but from the thing's position, with no cone and no notice roll. Without a
// moveThing the stored moveThingPoint is tested, so it must have been set before.
void drevAI_UpdateMoveThingSightImpl(drevAIActor* actor)
{
    if (!actor || !actor->thing || !actor->aiClass || actor->moveThingSightFrame == drevMain_frameCount)
        return;
    actor->moveThingSightFrame = drevMain_frameCount;
    drevThingRec* thing = actor->thing;
    float range = actor->aiClass->sightDist;
    if (actor->moveThing) {
        actor->moveThingPoint = actor->moveThing->position;
        actor->moveThingSight = (uint32_t)drevAI_CanSeeThing(thing, &thing->position, actor->moveThing, -1.0f, range,
                                                             0.0f, &actor->moveThingDir, &actor->moveThingDist);
    } else {
        actor->moveThingSight = (uint32_t)drevAI_CanSeePoint(thing, &thing->position, &actor->moveThingPoint, -1.0f,
                                                             range, 0.0f, &actor->moveThingDir, &actor->moveThingDist);
    }
    if (actor->moveThingSight == DREVAI_SIGHT_VISIBLE) {
        actor->moveThingLastSeenPos = actor->moveThingPoint;
        actor->moveThingLastSeenMs = drevClock.totalMs;
    }
}

// ---- Finders ----------------------------------------------------------------------------

int drevAI_InRectangle(const rendMatrix34* view, const drevThingRec* thing, float hx, float hy)
{
    rendVector3 d = Sub(thing->position, view->pos);
    Normalise(&d);
    return std::fabs(Dot(view->up, d)) <= hy && std::fabs(Dot(view->right, d)) <= hx && Dot(view->look, d) >= 0.0f;
}

// Only types 1 to 31 can be selected, because the type indexes a bit of the 32-bit mask.
int drevAI_Takes(const drevThingRec* thing, uint32_t typeMask)
{
    return thing->type > 0 && thing->type < 32 && (typeMask & (1u << thing->type)) && !(thing->flags & kSkipThings);
}

// Returns 1 for faces that do not block sight: no material, geometry mode 0, the translucent bit,
// or a current cel whose texture is keyed. A cel index out of range counts as solid.
int drevAI_SeeThrough(const drevSurfaceRec* surface)
{
    const rendFace& face = surface->face;
    if (!face.material || face.geometryMode == 0 || (face.type & kFaceTranslucent))
        return 1;
    const rendMaterial* mat = face.material;
    if (mat->curCel < 0 || mat->curCel >= mat->numCels || mat->curCel >= RENDMATERIAL_MAX_CELS)
        return 0;
    const rendCel* cel = mat->apCels[mat->curCel];
    return cel && cel->texture && (cel->texture->flags & RENDTEXTURE_KEYED);
}

} // namespace

// The state shared by one recursive FindThingsInView walk: the view, the half extents from the
// fields of view, the limits, and the counts of things found and sectors entered.
struct drevAIViewWalk {
    const rendMatrix34* view;
    float hx, hy, maxDistance;
    uint32_t typeMask;
    int maxCount, found, sectors;
    drevThingRec** out;
};

namespace {

// Walks depth first in adjoin order; the visit stamp and the sector cap keep
// it bounded.
void drevAI_ViewSector(drevAIViewWalk* walk, drevSectorRec* sector, float distance)
{
    // The stamp is set on entry, so loops of adjoins cannot enter a sector twice in one walk.
    sector->visitStamp = drevMain_visitStamp;
    walk->sectors++;
    // Things are listed before the distance test, so a sector past maxDistance still gives its
    // things; the distance only stops the walk from spreading further.
    for (drevThingRec* t = sector->firstThing; t && walk->found < walk->maxCount; t = t->nextInSector)
        if (drevAI_Takes(t, walk->typeMask) && drevAI_InRectangle(walk->view, t, walk->hx, walk->hy))
            walk->out[walk->found++] = t;
    if (distance > walk->maxDistance)
        return;
    for (drevAdjoinRec* adj = sector->firstAdjoin; adj; adj = adj->next) {
        drevSectorRec* next = adj->sector;
        // Adjoins are followed only if visible, see-through, not yet stamped, under the sector
        // cap, and with a normal facing against the view look.
        if (!next || next->visitStamp == drevMain_visitStamp || walk->sectors >= kMaxViewSectors ||
            !(adj->flags & DREVADJOIN_VISIBLE) || !adj->surface || !drevAI_SeeThrough(adj->surface) ||
            Dot(walk->view->look, adj->surface->face.normal) >= 0.0f)
            continue;
        // The step adds the mirror adjoin's distance; a non-finite step adds 0 and a negative one
        // is clamped to 0, so the running distance never falls.
        float step = adj->distance + (adj->mirror ? adj->mirror->distance : 0.0f);
        drevAI_ViewSector(walk, next, distance + (std::isfinite(step) ? std::max(0.0f, step) : 0.0f));
    }
}

// A NaN field of view fails the >= 0 tests and returns 0. A fresh visit stamp per call keeps
// stamps from earlier walks from blocking this one. The list is in walk order, not sorted.
int drevAI_FindThingsInViewImpl(drevSectorRec* sector, const rendMatrix34* view, float fovX, float fovY,
                                int maxCount, drevThingRec** outList, uint32_t typeMask, float maxDistance)
{
    if (!sector || !view || !outList || maxCount <= 0 || !(fovX >= 0.0f) || !(fovY >= 0.0f))
        return 0;
    drevAIViewWalk walk{};
    walk.view = view;
    float c = 0.0f;
    stdMath_SinCos(fovX * 0.5f, &walk.hx, &c);
    stdMath_SinCos(fovY * 0.5f, &walk.hy, &c);
    walk.maxDistance = maxDistance;
    walk.typeMask = typeMask;
    walk.maxCount = maxCount;
    walk.out = outList;
    drevMain_NextVisitStamp();
    drevAI_ViewSector(&walk, sector, 0.0f);
    return walk.found;
}

int drevAI_FindThingsInConeImpl(const rendMatrix34* view, float fovX, float fovY, int maxCount,
                                drevThingRec** outList, uint32_t typeMask, float maxDistance)
{
    const drevWorldRec* world = drevMain_pCurrentWorld;
    if (!world || !world->aThings || !view || !outList || !(fovX >= 0.0f) || !(fovY >= 0.0f))
        return 0;
    // The clamp keeps the fixed aDist array from overflowing.
    maxCount = std::min(maxCount, DREVAI_CONE_MAX);
    float hx = 0.0f, hy = 0.0f, c = 0.0f;
    stdMath_SinCos(fovX * 0.5f, &hx, &c);
    stdMath_SinCos(fovY * 0.5f, &hy, &c);
    float aDist[DREVAI_CONE_MAX];
    int found = 0;
    // Scans the whole thing array from lastThing down and stops once maxCount things are found, so
    // the list is nearest first among those found, not the nearest in the world.
    for (int i = world->lastThing; i >= 0 && found < maxCount; i--) {
        drevThingRec* t = &world->aThings[i];
        if (!drevAI_Takes(t, typeMask))
            continue;
        float dist = Len(Sub(t->position, view->pos));
        if (dist > maxDistance || !drevAI_InRectangle(view, t, hx, hy))
            continue;
        // Insertion keeps the list nearest first; equal distances keep scan order.
        int at = found;
        // E.g. distances [2, 5] and a new 3: the 5 moves up one slot and the 3 goes in between,
        // giving [2, 3, 5].
        while (at > 0 && aDist[at - 1] > dist) {
            aDist[at] = aDist[at - 1];
            outList[at] = outList[at - 1];
            at--;
        }
        aDist[at] = dist;
        outList[at] = t;
        found++;
    }
    return found;
}

// AI-controlled things with a class use the class alignment, players the shared player alignment,
// and everything else is neutral at 0, which the opposing pick never takes.
float drevAI_AlignmentOf(const drevThingRec* thing)
{
    if (thing->controlType == DREVTHING_CONTROL_AI && thing->aiClass)
        return thing->aiClass->alignment;
    if (thing->type == DREVTHING_PLAYER)
        return drevAI_playerAlignment;
    return 0.0f;
}

} // namespace

// Only a non-neutral actor picks, and only things whose alignment has the opposite sign and that
// it sees from its position with the class fov and range, with no notice roll.
drevThingRec* drevAI_FindOpposingTarget(drevAIActor* actor)
{
    const drevWorldRec* world = drevMain_pCurrentWorld;
    if (!actor || !actor->thing || !actor->aiClass || actor->aiClass->alignment == 0.0f || !world ||
        !world->aThings)
        return nullptr;
    drevThingRec* self = actor->thing;
    float mine = actor->aiClass->alignment;
    drevThingRec* choice = nullptr;
    int candidates = 0;
    for (int i = world->lastThing; i >= 0; i--) {
        drevThingRec* t = &world->aThings[i];
        if (t == self || !drevAI_Takes(t, 0x404))
            continue;
        float theirs = drevAI_AlignmentOf(t);
        if (theirs == 0.0f || (theirs > 0.0f) == (mine > 0.0f))
            continue;
        if (drevAI_CanSeeThing(self, &self->position, t, actor->aiClass->fov, actor->aiClass->sightDist, 0.0f,
                               nullptr, nullptr) != DREVAI_SIGHT_VISIBLE)
            continue;
        candidates++;
        // The k-th visible opponent replaces the choice when Random01() × k ≤ 1, about a 1-in-k
        // chance, so every opponent ends up about equally likely without storing the list.
        if (Random01() * (float)candidates <= 1.0f)
            choice = t;
    }
    return choice;
}

// Adds an offset of up to ±amount/2 on each axis and renormalises; an amount of 0 leaves only the
// renormalising.
void drevAI_SpreadDirection(rendVector3* direction, float amount)
{
    if (!direction)
        return;
    direction->x += (Random01() - 0.5f) * amount;
    direction->y += (Random01() - 0.5f) * amount;
    direction->z += (Random01() - 0.5f) * amount;
    Normalise(direction);
}

// Calls the motion tick directly; the wrappers below go through drevAI_calls, so replacing a slot
// redirects every caller, including calls made inside this file such as the step check in
// MoveStep.
void drevAI_MotionTick(drevThingRec* thing, float frameSecs) { drevAI_MotionTickImpl(thing, frameSecs); }
void drevAI_ControlThing(drevThingRec* thing, float frameSecs) { drevAI_calls.controlThing(thing, frameSecs); }
void drevAI_SetLookPos(drevAIActor* actor, const rendVector3* position) { drevAI_calls.setLookPos(actor, position); }
void drevAI_SetMovePos(drevAIActor* actor, const rendVector3* position, float speed)
{
    drevAI_calls.setMovePos(actor, position, speed);
}
void drevAI_Jump(drevAIActor* actor, const rendVector3* position, float factor)
{
    drevAI_calls.jump(actor, position, factor);
}
void drevAI_UpdateTargetSight(drevAIActor* actor) { drevAI_calls.updateTargetSight(actor); }
void drevAI_UpdateMoveThingSight(drevAIActor* actor) { drevAI_calls.updateMoveThingSight(actor); }
int drevAI_CanSeeThing(drevThingRec* thing, const rendVector3* eye, drevThingRec* other, float cone, float range,
                       float spare, rendVector3* outDirection, float* outDistance)
{
    return drevAI_calls.canSeeThing(thing, eye, other, cone, range, spare, outDirection, outDistance);
}
int drevAI_CanSeePoint(drevThingRec* thing, const rendVector3* eye, const rendVector3* point, float cone, float range,
                       float sweepRadius, rendVector3* outDirection, float* outDistance)
{
    return drevAI_calls.canSeePoint(thing, eye, point, cone, range, sweepRadius, outDirection, outDistance);
}
int drevAI_CheckStep(drevAIActor* actor, const rendVector3* position, int* outChanged)
{
    return drevAI_calls.checkStep(actor, position, outChanged);
}
int drevAI_CheckStepInSector(drevAIActor* actor, const rendVector3* position, drevSectorRec* sector, int* outChanged)
{
    return drevAI_calls.checkStepInSector(actor, position, sector, outChanged);
}
int drevAI_FindThingsInView(drevSectorRec* sector, const rendMatrix34* view, float fovX, float fovY, int maxCount,
                            drevThingRec** outList, uint32_t typeMask, float maxDistance)
{
    return drevAI_calls.findThingsInView(sector, view, fovX, fovY, maxCount, outList, typeMask, maxDistance);
}
int drevAI_FindThingsInCone(const rendMatrix34* view, float fovX, float fovY, int maxCount, drevThingRec** outList,
                            uint32_t typeMask, float maxDistance)
{
    return drevAI_calls.findThingsInCone(view, fovX, fovY, maxCount, outList, typeMask, maxDistance);
}

// The defaults the module's other sources define.
void drevAI_OpenImpl();
void drevAI_CloseImpl();
void drevAI_TickImpl(float frameSecs);
drevAIInstinctRec* drevAI_RegisterInstinctImpl(const char* name, drevAIInstinctFn handler, uint32_t modeMask,
                                               uint32_t excludedModeMask, uint32_t eventMask);
void drevAI_SendEventImpl(drevAIActor* actor, uint32_t events, void* arg);
void drevAI_SetPlayerAlignmentImpl(float alignment);
int drevAI_FireAtTargetImpl(drevAIActor* actor, float minDist, float maxDist, float aimCone, float spread,
                            int weaponChoice, uint32_t flags);
int drevAI_ChargeAtTargetImpl(drevAIActor* actor, float minDist, float maxDist, float aimCone, int weaponChoice,
                              float speed, uint32_t flags);
drevThingRec* drevAI_FireSimpleImpl(drevThingRec* shooter, drevThingRec* projectileTemplate,
                                    const rendVector3* direction, const rendVector3* firePos, void* fireSound,
                                    int submode, float scale, uint32_t fireFlags, float leadSecs);

// Designated initialisers must follow the member order of drevAICalls. The table maps controlThing
// to the motion tick, randSlot to platRandom_Rand and setHeadPitchSlot to drevActor_SetHeadPitch.
constexpr drevAICalls drevAI_defaultCalls = {
    .open = drevAI_OpenImpl,
    .close = drevAI_CloseImpl,
    .tick = drevAI_TickImpl,
    .registerInstinct = drevAI_RegisterInstinctImpl,
    .sendEvent = drevAI_SendEventImpl,
    .setPlayerAlignment = drevAI_SetPlayerAlignmentImpl,
    .controlThing = drevAI_MotionTickImpl,
    .setLookPos = drevAI_SetLookPosImpl,
    .setMovePos = drevAI_SetMovePosImpl,
    .jump = drevAI_JumpImpl,
    .updateTargetSight = drevAI_UpdateTargetSightImpl,
    .updateMoveThingSight = drevAI_UpdateMoveThingSightImpl,
    .canSeeThing = drevAI_CanSeeThingImpl,
    .canSeePoint = drevAI_CanSeePointImpl,
    .checkStep = drevAI_CheckStepImpl,
    .checkStepInSector = drevAI_CheckStepInSectorImpl,
    .findThingsInView = drevAI_FindThingsInViewImpl,
    .findThingsInCone = drevAI_FindThingsInConeImpl,
    .fireAtTarget = drevAI_FireAtTargetImpl,
    .chargeAtTarget = drevAI_ChargeAtTargetImpl,
    .fireSlot = drevAI_FireSimpleImpl,
    .randSlot = platRandom_Rand,
    .setHeadPitchSlot = drevActor_SetHeadPitch,
};
// The live, writable table the wrappers call; assigning drevAI_defaultCalls back restores every
// default slot.
drevAICalls drevAI_calls = drevAI_defaultCalls;

