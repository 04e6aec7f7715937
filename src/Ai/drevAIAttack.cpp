// Attacks an actor makes on its target: ranged shots, leaps and charges. A
// thing whose animations time its attacks only starts the animation and
// leaves the attack pending; the animation's marker completes it.
#include "Ai/drevAI.h"

#include "Ai/drevAIClass.h"
#include "Ai/drevAIMath.h"
#include "Cog/drevCog.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevSoundClass.h"
#include "Engine/drevState.h"
#include "Gameplay/drevWeapon.h"
#include "Platform/platFpu.h"
#include "World/drevSector.h"
#include "World/drevThing.h"
#include "Platform/platRandom.h"
#include "World/drevWorld.h"

using namespace drevAIMath;

namespace {

// Set in a thing's actor type flags when its animations time its attacks: the attack then stores
// itself as pending, plays the submode and returns 1, and the animation's marker calls back with
// DREVAI_ATTACK_NOW to finish it.
constexpr uint32_t kTypePuppetTimed = 0x20000;
// Together with an underwater sector, this type flag makes MayAttack refuse every attack.
constexpr uint32_t kTypeNoAttackUnderWater = 0x80000;
constexpr int kSubmodeFire = 8;
constexpr int kSubmodeFire2 = 18;
constexpr int kSubmodeJump = 27;
constexpr int kSubmodeCharge = 43;
// Choice 0 plays this sound mode and every other choice plays the next one.
constexpr int kSoundFire1 = 71;
constexpr int kSoundJump = 36;
// Lock set while a leap waits for its animation; a performed charge locks for kChargeLockMs
// instead.
constexpr uint32_t kLeapLockMs = 300;
constexpr uint32_t kChargeLockMs = 2000;

float WorldGravity(const drevThingRec* thing)
{
    // A thing with no sector, or a sector with no world, gets zero gravity, so a lob adds no lift
    // and a leap no extra rise.
    const drevWorldRec* world = thing->sector ? drevWorld_OfSector(thing->sector) : nullptr;
    return world ? world->worldGravity : 0.0f;
}

// The gates every attack shares before it looks at the target.
bool MayAttack(const drevThingRec* thing)
{
    if (drevGameState[DREVGAME_DEBUG] & DREVDEBUG_NO_AI_SHOTS)
        return false;
    if (thing->flags & (DREVTHING_REMOVED | DREVTHING_DEAD))
        return false;
    return !(thing->sector && (thing->sector->flags & DREVSECTOR_UNDERWATER) &&
             (thing->actor.typeFlags & kTypeNoAttackUnderWater));
}

// Timing, sight, range and aim; bFront also asks that the target lie ahead.
bool TargetInReach(const drevAIActor* actor, float minDist, float maxDist, float aimCone, bool bFront)
{
    const drevThingRec* thing = actor->thing;
    if (!actor->target || drevClock.totalMs < actor->nextFireMs || actor->targetSight != DREVAI_SIGHT_VISIBLE)
        return false;
    if (actor->targetDist < minDist || actor->targetDist > maxDist)
        return false;
    if (bFront && aimCone > 0.0f && Dot(thing->orient.look, actor->targetDir) < 0.0f)
        return false;
    // The sideways part of the direction to the target must stay within 1 - aimCone: with aimCone
    // 0.9 the right component may be at most 0.1.
    return std::fabs(Dot(thing->orient.right, actor->targetDir)) <= 1.0f - aimCone;
}

// DREVAI_ATTACK_NOW is added so the marker's replay skips range, cone and timing gates; amount
// holds the spread for a shot and the speed for a leap or charge.
void StorePending(drevAIActor* actor, float amount, uint32_t flags, int choice)
{
    actor->pendingAttackAmount = amount;
    actor->pendingAttackFlags = flags | DREVAI_ATTACK_NOW;
    actor->pendingAttackWeapon = (uint32_t)choice;
}

// Only a physics mover that has some velocity is worth leading.
bool MovesByPhysics(const drevThingRec* thing)
{
    return thing->moveType == DREVTHING_MOVE_PHYSICS &&
           (thing->physics.vel.x != 0.0f || thing->physics.vel.y != 0.0f || thing->physics.vel.z != 0.0f);
}

int Shoot(drevAIActor* actor, drevThingRec* templ, rendVector3 aim, float spread, int choice, uint32_t flags,
          int submode)
{
    drevThingRec* thing = actor->thing;
    const drevThingRec* target = actor->target;
    // The template's forward speed stands for the projectile's speed in both the lead and the lob.
    const float forward = templ->physics.vel.y;
    if ((flags & DREVAI_ATTACK_LEAD) && target && MovesByPhysics(target)) {
        // The lead aims along the sum of the target's velocity and the shot's own velocity, and
        // keeps it only within about 60 degrees of the plain aim (dot above 0.5).
        rendVector3 v = Add(target->physics.vel, Scale(aim, forward));
        Normalise(&v);
        if (Dot(v, aim) > 0.5f)
            aim = v;
    }
    float speedScale = 1.0f;
    if (flags & DREVAI_ATTACK_LOB) {
        // Flight time is targetDist / forward, and half of gravity times that time is added upward
        // so the shot falls back on the target: forward 10, distance 20 and gravity 4 give (0, 10,
        // 4) for aim (0, 1, 0).
        rendVector3 v{aim.x * forward, aim.y * forward,
                      (actor->targetDist / forward) * 0.5f * WorldGravity(thing) + aim.z * forward};
        // The lob's longer vector becomes a speed factor: length 10.77 over 10 gives 1.077.
        speedScale = Len(v) / forward;
        Normalise(&v);
        aim = v;
    }
    const float accuracy = thing->aiClass ? thing->aiClass->accuracy : 0.0f;
    // A shot misses only when the class accuracy is below a random draw; each axis then moves by
    // up to half the spread either way.
    if (spread != 0.0f && actor->targetDist != 0.0f && accuracy < Random01()) {
        aim.x += (Random01() - 0.5f) * spread;
        aim.y += (Random01() - 0.5f) * spread;
        aim.z += (Random01() - 0.5f) * spread;
        Normalise(&aim);
    }
    drevSoundClass_PlayModeRandom(thing, kSoundFire1 + (choice ? 1 : 0));
    // Only a lob asks the fire routine to scale the velocity, so speedScale changes nothing for
    // other shots.
    const uint32_t fireFlags = (flags & DREVAI_ATTACK_LOB) ? (uint32_t)DREVFIRE_SCALE_VELOCITY : 0u;
    drevThingRec* shot =
        drevAI_FireSlot(thing, templ, &aim, &actor->firePoint, nullptr, submode, speedScale, fireFlags, 0.0f);
    if (shot)
        drevCog_SendToThingEx(thing, shot, DREVCOG_MSG_FIRE, 0.0f, 0.0f, 0.0f, 0.0f);
    // The attack counts as made even when the fire slot returned no shot.
    return 1;
}

// The submode of a leap or charge: only the two weapon choices have one.
int MoveSubmode(int choice, int submode) { return (choice == 0 || choice == 1) ? submode : -1; }

// A negative submode, as MoveSubmode gives for other choices, plays nothing.
void PlaySubmode(drevThingRec* thing, int submode)
{
    if (submode >= 0)
        drevPuppet_PlayMode(thing, submode, nullptr);
}

} // namespace

int drevAI_FireAtTargetImpl(drevAIActor* actor, float minDist, float maxDist, float aimCone, float spread,
                            int choice, uint32_t flags)
{
    if (!actor || !actor->thing || !MayAttack(actor->thing))
        return 0;
    drevThingRec* thing = actor->thing;
    // Any choice other than 0 or 1 has no template and is refused.
    drevThingRec* templ = choice == 0 ? thing->actor.weapon : (choice == 1 ? thing->actor.weapon2 : nullptr);
    if (!templ)
        return 0;
    // A lob is timed by the template's forward speed; without one there is
    // no flight to aim for.
    if ((flags & DREVAI_ATTACK_LOB) && templ->physics.vel.y == 0.0f)
        return 0;
    // The sight update comes first so targetDir, targetDist and targetSight are current for the
    // gates and the aim.
    drevAI_UpdateTargetSight(actor);
    const int submode = choice == 0 ? kSubmodeFire : kSubmodeFire2;
    // A completion from an animation marker shoots at once with submode -1, since the animation is
    // already playing.
    if (flags & DREVAI_ATTACK_NOW)
        return Shoot(actor, templ, actor->targetDir, spread, choice, flags, -1);
    if (!TargetInReach(actor, minDist, maxDist, aimCone, true))
        return 0;
    if (thing->actor.typeFlags & kTypePuppetTimed) {
        StorePending(actor, spread, flags, choice);
        drevPuppet_PlayMode(thing, submode, nullptr);
        return 1;
    }
    return Shoot(actor, templ, actor->targetDir, spread, choice, flags, submode);
}

namespace {

void drevAI_PerformLeap(drevAIActor* actor, float speed)
{
    drevThingRec* thing = actor->thing;
    rendVector3 d = Sub(actor->targetPos, thing->position);
    const float dist = Len(d);
    // Flight time is distance over speed plus 0.2 s: distance 2 at speed 4 gives 0.7 s and a 700
    // ms jump lock.
    const float t = dist / speed + 0.2f;
    actor->targetDir = d;
    actor->targetDist = dist;
    // The speed comes from the class file: a zero one gives no finite time.
    actor->jumpLockMs = drevClock.totalMs + platFpu_TruncateHeldUnsigned(t * 1000.0f + 0.5f);
    // Moving and turning are cleared so the motion tick does not steer the thing during the leap.
    actor->mode &= ~(DREVAI_MODE_MOVING | DREVAI_MODE_TURNING);
    drevThing_Detach(thing);
    // The velocity is the unnormalised offset times speed, with half of gravity times the flight
    // time added upward.
    thing->physics.vel = {speed * d.x, speed * d.y, t * 0.5f * WorldGravity(thing) + speed * d.z};
    drevSoundClass_PlayModeRandom(thing, kSoundJump);
}

} // namespace

// What a leap or charge does before it moves the thing: Perform to move it
// now, else the result to return (0 refused, 1 left to the animation).
enum { kPerform = -1 };

namespace {

// Leaps and charges pass bFront false, so a target behind the actor is still in reach when its
// sideways part fits the cone.
int drevAI_StartMoveAttack(drevAIActor* actor, float minDist, float maxDist, float aimCone, int choice,
                           float amount, uint32_t flags, int submode, uint32_t pendingLockMs)
{
    drevThingRec* thing = actor->thing;
    drevAI_UpdateTargetSight(actor);
    if (flags & DREVAI_ATTACK_NOW)
        return kPerform;
    if (!TargetInReach(actor, minDist, maxDist, aimCone, false))
        return 0;
    if (!(thing->actor.typeFlags & kTypePuppetTimed))
        return kPerform;
    // Only the leap passes a lock here; the charge passes 0 and sets its lock when performed.
    if (pendingLockMs)
        actor->jumpLockMs = drevClock.totalMs + pendingLockMs;
    StorePending(actor, amount, flags, choice);
    PlaySubmode(thing, MoveSubmode(choice, submode));
    return 1;
}

} // namespace

int drevAI_LeapAtTarget(drevAIActor* actor, float minDist, float maxDist, float aimCone, int choice,
                            float speed, uint32_t flags)
{
    if (!actor || !actor->thing || !MayAttack(actor->thing))
        return 0;
    // The flight time is the distance over the speed.
    if (!(speed > 0.0f))
        return 0;
    int started =
        drevAI_StartMoveAttack(actor, minDist, maxDist, aimCone, choice, speed, flags, kSubmodeJump, kLeapLockMs);
    if (started != kPerform)
        return started;
    drevAI_PerformLeap(actor, speed);
    return 1;
}

namespace {

void drevAI_PerformCharge(drevAIActor* actor, float speed)
{
    drevThingRec* thing = actor->thing;
    rendVector3 d = Sub(actor->targetPos, thing->position);
    actor->targetDir = d;
    // The offset is not normalised, so the charge velocity grows with the distance to the target.
    actor->targetDist = Len(d);
    actor->jumpLockMs = drevClock.totalMs + kChargeLockMs;
    // This move speed marks the charge in progress for other code to recognise.
    actor->moveSpeed = DREVAI_CHARGE_SPEED;
    actor->mode &= ~(DREVAI_MODE_MOVING | DREVAI_MODE_TURNING);
    thing->physics.vel = Scale(d, speed);
}

} // namespace

int drevAI_ChargeAtTargetImpl(drevAIActor* actor, float minDist, float maxDist, float aimCone, int choice,
                              float speed, uint32_t flags)
{
    if (!actor || !actor->thing || !MayAttack(actor->thing))
        return 0;
    // Unlike the leap, the charge does not check its speed before it starts.
    int started = drevAI_StartMoveAttack(actor, minDist, maxDist, aimCone, choice, speed, flags, kSubmodeCharge, 0);
    if (started != kPerform)
        return started;
    drevAI_PerformCharge(actor, speed);
    return 1;
}

// Default for the fire slot; the untyped sound is passed on as a sound record.
drevThingRec* drevAI_FireSimpleImpl(drevThingRec* shooter, drevThingRec* templ, const rendVector3* direction,
                                    const rendVector3* firePos, void* sound, int submode, float scale, uint32_t flags,
                                    float leadSecs)
{
    return drevWeapon_FireSimple(shooter, templ, direction, firePos, (drevSoundRec*)sound, submode, scale, flags,
                                 leadSecs);
}
// The attacks fire through drevAI_calls so tests can replace the shot.
drevThingRec* drevAI_FireSlot(drevThingRec* shooter, drevThingRec* projectileTemplate, const rendVector3* direction,
                              const rendVector3* firePos, void* fireSound, int submode, float scale, uint32_t fireFlags,
                              float leadSecs)
{
    return drevAI_calls.fireSlot(shooter, projectileTemplate, direction, firePos, fireSound, submode, scale, fireFlags,
                                 leadSecs);
}
// Random numbers also go through the slot table so tests can fix them.
int drevAI_RandSlot() { return drevAI_calls.randSlot(); }

int drevAI_FireAtTarget(drevAIActor* actor, float minDist, float maxDist, float aimCone, float spread, int weaponChoice,
                        uint32_t flags)
{
    return drevAI_calls.fireAtTarget(actor, minDist, maxDist, aimCone, spread, weaponChoice, flags);
}
int drevAI_ChargeAtTarget(drevAIActor* actor, float minDist, float maxDist, float aimCone, int weaponChoice,
                          float speed, uint32_t flags)
{
    return drevAI_calls.chargeAtTarget(actor, minDist, maxDist, aimCone, weaponChoice, speed, flags);
}
