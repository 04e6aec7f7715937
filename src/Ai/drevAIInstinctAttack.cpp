// The engine's instinct library, part two: the instincts that attack a
// target and those that run from one.
#include "Ai/drevAIInstinct.h"
#include "Ai/drevAIInstinctUtil.h"
#include "Cog/drevCog.h"
#include "Engine/drevActor.h"
#include "Engine/drevState.h"
#include "General/stdMath.h"
#include "Platform/platFpu.h"
#include "Render/rendMatrix.h"

#include <algorithm>
#include <cmath>

using namespace drevAIInstinctUtil;

namespace {

// Physics flag bit that Crouch sets on the actor's thing while it should crouch, and clears
// otherwise.
constexpr uint32_t kPhysCrouching = 0x10000;
// Damage class passed to drevActor_Kill when a wild turret's time runs out.
constexpr uint32_t kDamageClassWild = 2;

// Both the mode bit and a non-null target pointer are required, so a stale bit with no target
// counts as no target.
bool HasTarget(const drevAIActor* actor) { return (actor->mode & DREVAI_MODE_HAS_TARGET) && actor->target; }

// The class file chooses the base: a negative, huge or NaN one is held at the range.
uint32_t Jittered(float baseMs) { return platFpu_TruncateHeldUnsigned(baseMs * (0.8f + 0.4f * Random01())); }

// Sends the fire message to the thing's cog only when drevAI_FireSlot returns a projectile, so a
// failed spawn raises no event.
void Fire(drevThingRec* thing, drevThingRec* templ, const rendVector3& aim, const rendVector3& from, int submode)
{
    drevThingRec* shot = drevAI_FireSlot(thing, templ, &aim, &from, nullptr, submode, 1.0f, 0, 0.0f);
    if (shot)
        drevCog_SendToThingEx(thing, shot, DREVCOG_MSG_FIRE, 0.0f, 0.0f, 0.0f, 0.0f);
}

// Away from the flee-from thing at a random slant, or across the way it
// was walking.
rendVector3 FleeDirection(const drevAIActor* actor, const rendVector3& toThreat, int event)
{
    // A tick, a mode change or an arrival picks a fresh heading: the vector away from the threat
    // is turned by a random yaw in [-90, 90), and fliers also get a pitch in [-45, 45). A Random01
    // of 0.75 gives a yaw of 45. Any other event turns the current move direction 90 degrees left
    // or right at even odds.
    if (event == 0 || event == DREVAI_EVENT_MODE_CHANGED || event == DREVAI_EVENT_ARRIVED) {
        const float pitch = Flies(actor->thing) ? (Random01() - 0.5f) * 90.0f : 0.0f;
        const rendVector3 away = Scale(toThreat, -1.0f);
        const rendVector3 angles{pitch, (Random01() - 0.5f) * 180.0f, 0.0f};
        rendVector3 out;
        rendVector_Rotate3(&out, &away, &angles);
        return out;
    }
    return Yawed(actor->moveDir, Random01() < 0.5f ? 90.0f : -90.0f);
}

// The outcome of a leap or charge attempt, as the two instincts share it.
int AfterMoveAttack(drevAIActor* actor, const drevAIClassInstinct* inst, drevAIInstinctState* state, int started)
{
    // A nonzero started marks the actor attacking and waits the class base in arg 1, jittered to
    // 0.8–1.2 times (1000 ms gives 800–1200 ms). A failed attempt calls AfterMiss and retries in
    // 250 ms. The result is always 0.
    if (started) {
        actor->mode |= DREVAI_MODE_ATTACKING;
        state->nextUpdate = Now() + Jittered(Arg(inst, 1));
    } else {
        AfterMiss(actor);
        state->nextUpdate = Now() + 250;
    }
    return 0;
}

// Only an alert actor gets its next update pushed back by arg 5 ms. Otherwise the schedule is left
// as it was.
void DelayWhenAlert(drevAIActor* actor, const drevAIClassInstinct* inst, drevAIInstinctState* state)
{
    if (actor->mode & DREVAI_MODE_ALERT)
        state->nextUpdate = Now() + (uint32_t)IArg(inst, 5);
}

} // namespace

// ---- Shooting --------------------------------------------------------------------------

int drevAIInstinct_PrimaryFire(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int event,
                               intptr_t)
{
    // params[0] counts the quick follow-up shots left, refilled from arg 9. With a burst of 2,
    // three hits come arg 10 ms apart (2→1, 1→0, then refill to 2), followed by a jittered arg 1
    // pause.
    const float burst = Arg(inst, 9);
    // A mode change sets the armed pose from the alert bit. Becoming alert delays the first shot
    // by arg 6 ms and refills the burst.
    if (event == DREVAI_EVENT_MODE_CHANGED) {
        const bool alert = (actor->mode & DREVAI_MODE_ALERT) != 0;
        drevPuppet_SetArmedMode(actor->thing, alert ? 1 : 0);
        if (alert) {
            state->nextUpdate = Now() + (uint32_t)IArg(inst, 6);
            state->params[0] = burst;
        }
        return 0;
    }
    // Only the timer tick with a live target fires.
    if (event != 0 || !HasTarget(actor))
        return 0;
    // A dead target refills the burst so the next target starts fresh, and the instinct returns 1
    // after Victory.
    if (Gone(actor->target)) {
        state->params[0] = burst;
        Victory(actor);
        return 1;
    }
    uint32_t flags = 0;
    // The zero test matters because Random01 could return 0, and 0 <= 0 would otherwise give a
    // zero chance a hit.
    if (Arg(inst, 7) != 0.0f && Random01() <= Arg(inst, 7))
        flags |= DREVAI_ATTACK_LEAD;
    const int choice = (Arg(inst, 8) != 0.0f && Random01() <= Arg(inst, 8)) ? 1 : 0;
    // Class args 5, 3, 2 and 4 are passed in that order, not by index.
    if (drevAI_FireAtTarget(actor, Arg(inst, 5), Arg(inst, 3), Arg(inst, 2), Arg(inst, 4), choice, flags)) {
        actor->mode |= DREVAI_MODE_ATTACKING;
        if (state->params[0] != 0.0f) {
            state->nextUpdate = Now() + (uint32_t)IArg(inst, 10);
            state->params[0] -= 1.0f;
        } else {
            state->params[0] = burst;
            state->nextUpdate = Now() + Jittered(Arg(inst, 1));
        }
        return 0;
    }
    // A failed shot also refills the burst, so an interrupted burst never carries over.
    state->params[0] = burst;
    AfterMiss(actor);
    state->nextUpdate = Now() + 250;
    return 0;
}

int drevAIInstinct_LobFire(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int event,
                           intptr_t)
{
    // Mode changes only set the armed pose and wait one second before the first lob.
    if (event == DREVAI_EVENT_MODE_CHANGED) {
        drevPuppet_SetArmedMode(actor->thing, (actor->mode & DREVAI_MODE_ALERT) ? 1 : 0);
        state->nextUpdate = Now() + 1000;
        return 0;
    }
    if (event != 0 || !HasTarget(actor))
        return 0;
    if (Gone(actor->target)) {
        Victory(actor);
        return 1;
    }
    const int choice = Random01() < Arg(inst, 6) ? 1 : 0;
    // ATTACKING is set before the attempt, so it stays set even when the lob fails.
    actor->mode |= DREVAI_MODE_ATTACKING;
    if (drevAI_FireAtTarget(actor, Arg(inst, 3), Arg(inst, 4), Arg(inst, 2), Arg(inst, 5), choice,
                            DREVAI_ATTACK_LOB)) {
        state->nextUpdate = Now() + (uint32_t)IArg(inst, 1);
        // Copying the next lob time to nextFireMs makes BlindFire, which checks it, hold off until
        // then.
        actor->nextFireMs = state->nextUpdate;
    } else {
        LookAt(actor, actor->target->position);
        state->nextUpdate = Now() + 500;
    }
    return 0;
}

namespace {

// The shot follows the head, not targetDir: orientation post-rotated by headAngles gives the look
// vector the head currently points along.
void drevAIInstinct_TurretShot(drevThingRec* thing, const rendVector3& from)
{
    rendMatrix34 frame = thing->orient;
    rendMatrix_PostRotate(&frame, &thing->actor.headAngles);
    drevSoundClass_PlayModeFirst(thing, kSoundFire1);
    Fire(thing, thing->actor.weapon, frame.look, from, kSubmodeFire);
}

// Moves from toward to by at most step. From 10 toward 50 with step 15 gives 25; from 10 toward 12
// gives 12.
float drevAIInstinct_Toward(float from, float to, float step)
{
    return from + std::clamp(to - from, -step, step);
}

// A damaged turret spins at random, shooting, until it blows itself up.
int drevAIInstinct_RunWild(drevAIActor* actor, const drevAIClassInstinct* inst, drevAIInstinctState* state)
{
    drevThingRec* thing = actor->thing;
    const float t = NowSecs();
    // params[1] holds the self-destruct time in seconds, with 0 meaning not yet started. params[0]
    // holds the next shot time, set one second in the past so the first wild shot fires at once.
    if (state->params[1] == 0.0f) {
        state->params[1] = t + Arg(inst, 8) * 0.001f;
        state->params[0] = t - 1.0f;
    } else if (state->params[1] < t) {
        // The turret is both victim and source of the kill.
        drevActor_Kill(thing, thing, kDamageClassWild);
        return 0;
    }
    // Each 50 ms step snaps the head to a random angle within ±arg 3 yaw and ±arg 4 pitch, firing
    // from the thing's position every arg 7 ms.
    thing->actor.headAngles.y = (Random01() * 2.0f - 1.0f) * Arg(inst, 3);
    thing->actor.headAngles.x = (Random01() * 2.0f - 1.0f) * Arg(inst, 4);
    drevActor_UpdateHeadJoints(thing);
    if (state->params[0] < t) {
        drevAIInstinct_TurretShot(thing, thing->position);
        state->params[0] = t + Arg(inst, 7) * 0.001f;
    }
    state->nextUpdate = Now() + 50;
    return 0;
}

void drevAIInstinct_TurnHead(drevAIActor* actor, const drevAIClassInstinct* inst, const rendVector3& aim)
{
    drevThingRec* thing = actor->thing;
    rendVector3 local, angles;
    // The aim is turned into the thing's local frame so the extracted yaw and pitch are relative
    // to its body before clamping to the head limits.
    rendMatrix_InverseRotateVector(&local, &aim, &thing->orient);
    rendVector_ExtractAngles(&local, &angles);
    const float maxYaw = Arg(inst, 3), maxPitch = Arg(inst, 4);
    float wantYaw = platFpu_Clamp(angles.y, -maxYaw, maxYaw);
    const float wantPitch = platFpu_Clamp(angles.x, -maxPitch, maxPitch);
    rendVector3& head = thing->actor.headAngles;
    if (head.y == wantYaw && head.x == wantPitch)
        return;
    // Only a head that can turn all the way round takes the short way. With the head at 170 and a
    // wanted yaw of -170, the gap of -340 makes the wanted yaw 190, so it steps upward and
    // normalising wraps past 180.
    if (maxYaw >= 180.0f) {
        if (wantYaw - head.y > 180.0f)
            wantYaw -= 360.0f;
        else if (wantYaw - head.y < -180.0f)
            wantYaw += 360.0f;
    }
    // Arg 2 is the head speed in degrees per second, scaled by the frame time. Pitch uses the same
    // step but never wraps.
    const float step = Arg(inst, 2) * drevClock.frameSecs;
    head.y = stdMath_NormalizeAngleSigned(drevAIInstinct_Toward(head.y, wantYaw, step));
    head.x = drevAIInstinct_Toward(head.x, wantPitch, step);
    drevActor_UpdateHeadJoints(thing);
}

} // namespace

int drevAIInstinct_TurretFire(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int event,
                              intptr_t)
{
    // Only timer ticks do anything. A missing target or weapon template drops the target flag and
    // returns 1.
    if (event != 0)
        return 0;
    drevThingRec* thing = actor->thing;
    drevThingRec* templ = thing->actor.weapon;
    if (!actor->target || !templ) {
        actor->mode &= ~DREVAI_MODE_HAS_TARGET;
        return 1;
    }
    if (Gone(actor->target)) {
        LoseTarget(actor);
        return 1;
    }
    drevPuppet_SetArmedMode(thing, 1);
    // When arg 6 is set, health below that fraction of max health (say 0.25) hands every later
    // tick to RunWild.
    if (Arg(inst, 6) != 0.0f && thing->actor.health < thing->actor.maxHealth * Arg(inst, 6))
        return drevAIInstinct_RunWild(actor, inst, state);
    drevAI_UpdateTargetSight(actor);
    if (actor->targetSight != DREVAI_SIGHT_VISIBLE) {
        LoseTarget(actor);
        return 1;
    }
    rendVector3 aim = actor->targetDir;
    // With chance arg 9, a physics-moving target is led by adding its velocity to targetDir scaled
    // by the template's physics.vel.y, then normalising.
    if (Random01() < Arg(inst, 9) && MovesByPhysics(actor->target)) {
        aim = Add(actor->target->physics.vel, Scale(actor->targetDir, templ->physics.vel.y));
        Normalise(&aim);
    }
    drevAIInstinct_TurnHead(actor, inst, aim);
    const float t = NowSecs();
    // params[0] is the next shot time in seconds, spaced by arg 1 ms. The debug flag suppresses
    // shots but the head still tracks.
    if (state->params[0] < t && !(drevGameState[DREVGAME_DEBUG] & DREVDEBUG_NO_AI_SHOTS)) {
        drevAIInstinct_TurretShot(thing, actor->firePoint);
        state->params[0] = t + Arg(inst, 1) * 0.001f;
    }
    state->nextUpdate = Now() + 1;
    return 0;
}

int drevAIInstinct_BlindFire(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int event,
                             intptr_t)
{
    if (event != 0)
        return 0;
    // Each check fires with chance arg 2 and never before nextFireMs. Otherwise it rechecks in one
    // second.
    if (Random01() > Arg(inst, 2) || Now() < actor->nextFireMs) {
        state->nextUpdate = Now() + 1000;
        return 0;
    }
    state->nextUpdate = Now() + (uint32_t)IArg(inst, 1);
    drevThingRec* thing = actor->thing;
    // An arg 3 of 1 or more selects weapon2, the second fire sound and the third fire submode.
    const int choice = IArg(inst, 3) >= 1 ? 1 : 0;
    drevThingRec* templ = choice ? thing->actor.weapon2 : thing->actor.weapon;
    if (!actor->target || !templ) {
        actor->mode &= ~DREVAI_MODE_HAS_TARGET;
        return 1;
    }
    rendVector3 aim{};
    float dist = 0.0f;
    // Aims at where the target was last seen, not where it is, and gives up unless that point is
    // visible within arg 4 and at least arg 5 away.
    if (drevAI_CanSeePoint(thing, &thing->position, &actor->targetLastSeenPos, Arg(inst, 4), 10.0f, templ->moveSize,
                           &aim, &dist) != DREVAI_SIGHT_VISIBLE ||
        dist < Arg(inst, 5))
        return 0;
    // The spread angle shrinks with distance: arg 6 of 2 at distance 10 passes 0.2. A zero
    // distance is skipped to avoid dividing by it.
    if (actor->targetDist != 0.0f && Arg(inst, 6) != 0.0f)
        drevAI_SpreadDirection(&aim, Arg(inst, 6) / actor->targetDist);
    if (drevGameState[DREVGAME_DEBUG] & DREVDEBUG_NO_AI_SHOTS)
        return 0;
    drevSoundClass_PlayModeFirst(thing, kSoundFire1 + choice);
    Fire(thing, templ, aim, actor->firePoint, choice ? kSubmodeFire3 : kSubmodeFire);
    return 0;
}

// ---- Leaping and charging ------------------------------------------------------------------

int drevAIInstinct_Charge(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int event,
                          intptr_t)
{
    if (event == DREVAI_EVENT_MODE_CHANGED) {
        DelayWhenAlert(actor, inst, state);
        return 0;
    }
    if (event == DREVAI_EVENT_TOUCHED) {
        // Contact only triggers the immediate attack while the actor moves at charge speed, that
        // is, mid-charge.
        if (actor->moveSpeed == DREVAI_CHARGE_SPEED)
            drevAI_FireAtTarget(actor, 0.0f, 0.0f, 0.0f, 0.0f, 1, DREVAI_ATTACK_NOW);
        return 0;
    }
    if (event != 0 || !HasTarget(actor))
        return 0;
    return AfterMoveAttack(actor, inst, state,
                           drevAI_ChargeAtTarget(actor, Arg(inst, 4), Arg(inst, 3), Arg(inst, 2), 1, Arg(inst, 6), 0));
}

int drevAIInstinct_Leap(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int event,
                        intptr_t argument)
{
    if (event == DREVAI_EVENT_MODE_CHANGED) {
        DelayWhenAlert(actor, inst, state);
        return 0;
    }
    // Unlike Charge, a touch needs the touched thing to be the target, and then also falls through
    // to another leap attempt.
    if (event == DREVAI_EVENT_TOUCHED && actor->target && (drevThingRec*)argument == actor->target)
        drevAI_FireAtTarget(actor, 0.0f, 0.0f, 0.0f, 0.0f, 1, DREVAI_ATTACK_NOW);
    if ((event != 0 && event != DREVAI_EVENT_TOUCHED) || !HasTarget(actor))
        return 0;
    return AfterMoveAttack(actor, inst, state,
                           drevAI_LeapAtTarget(actor, Arg(inst, 4), Arg(inst, 3), Arg(inst, 2), 1, Arg(inst, 6), 0));
}

int drevAIInstinct_Crouch(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int event,
                          intptr_t)
{
    // Re-evaluated every arg 1 ms. The crouch bit is set only while stationary, targeted and
    // attacking, so it clears as soon as any of these ends.
    if (event != 0 && event != DREVAI_EVENT_MODE_CHANGED)
        return 0;
    state->nextUpdate = Now() + (uint32_t)IArg(inst, 1);
    uint32_t& physflags = actor->thing->physics.physflags;
    if (!(actor->mode & DREVAI_MODE_MOVING) && HasTarget(actor) && (actor->mode & DREVAI_MODE_ATTACKING))
        physflags |= kPhysCrouching;
    else
        physflags &= ~kPhysCrouching;
    return 0;
}

// ---- Flight --------------------------------------------------------------------------------

namespace {

int drevAIInstinct_StopFleeing(drevAIActor* actor)
{
    // Ends any flight by clearing fleeing and alert and setting idle. The 1 it returns is passed
    // on by both flight instincts.
    actor->mode = (actor->mode & ~(DREVAI_MODE_FLEEING | DREVAI_MODE_ALERT)) | DREVAI_MODE_IDLE;
    return 1;
}

} // namespace

int drevAIInstinct_Flee(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int event,
                        intptr_t)
{
    if (!(actor->mode & DREVAI_MODE_FLEEING))
        return 0;
    drevThingRec* thing = actor->thing;
    const float t = NowSecs();
    // params[0] is the flight start time in seconds, with 0 meaning not started. A zero arg 3
    // means 10 seconds and a zero arg 2 means 5000 ms, so a start at 100 s runs until 110 s.
    if (state->params[0] == 0.0f)
        state->params[0] = t;
    const float fleeSecs = Arg(inst, 3) != 0.0f ? Arg(inst, 3) : 10.0f;
    const int interval = IArg(inst, 2) ? IArg(inst, 2) : 5000;
    // While fleeing, the target flag is dropped each update so attack instincts stay quiet.
    if (actor->fleeFrom && t <= state->params[0] + fleeSecs) {
        actor->mode &= ~DREVAI_MODE_HAS_TARGET;
        state->nextUpdate = Now() + (uint32_t)interval;
        rendVector3 toThreat{};
        float dist = 0.0f;
        if (drevAI_CanSeeThing(thing, &thing->position, actor->fleeFrom, kNoCone, Arg(inst, 1), 0.0f, &toThreat,
                               &dist) == DREVAI_SIGHT_VISIBLE) {
            // A tick with the threat still visible keeps the current heading. Other events pick a
            // new point arg 1 away, walked to at speed 2.5.
            if (event == 0)
                return 0;
            const rendVector3 point = Add(thing->position, Scale(FleeDirection(actor, toThreat, event), Arg(inst, 1)));
            WalkTo(actor, point, 2.5f);
            LookAt(actor, point);
            return 0;
        }
    }
    // On timeout, lost sight or no threat, the actor turns to face the threat one last time and
    // the timer resets for the next flight.
    if (actor->fleeFrom)
        LookAt(actor, actor->fleeFrom->position);
    actor->fleeFrom = nullptr;
    state->params[0] = 0.0f;
    return drevAIInstinct_StopFleeing(actor);
}

int drevAIInstinct_Withdraw(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int event,
                            intptr_t)
{
    if (!(actor->mode & DREVAI_MODE_FLEEING))
        return 0;
    // A flight with no threat clears only the fleeing bit and returns 0, leaving the alert bit as
    // it was.
    if (!actor->fleeFrom) {
        actor->mode &= ~DREVAI_MODE_FLEEING;
        return 0;
    }
    drevThingRec* thing = actor->thing;
    const int interval = IArg(inst, 1) ? IArg(inst, 1) : 5000;
    state->nextUpdate = Now() + (uint32_t)interval;
    rendVector3 toThreat{};
    float dist = 0.0f;
    // Sight range is the class sight distance, or 0 without a class.
    const float range = actor->aiClass ? actor->aiClass->sightDist : 0.0f;
    if (drevAI_CanSeeThing(thing, &thing->position, actor->fleeFrom, kNoCone, range, 0.0f, &toThreat, &dist) !=
        DREVAI_SIGHT_VISIBLE)
        return drevAIInstinct_StopFleeing(actor);
    // Unlike Flee, a new point arg 2 away is picked on every event, ticks included.
    WalkTo(actor, Add(thing->position, Scale(FleeDirection(actor, toThreat, event), Arg(inst, 2))), 1.5f);
    return 0;
}

int drevAIInstinct_Retreat(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int, intptr_t)
{
    if (!(actor->mode & DREVAI_MODE_HAS_TARGET))
        return 0;
    // params[0] counts retreats. With arg 4 of 2, the third retreat makes it 3 > 2 and the
    // instinct disables itself on its next run. An arg 4 of 0 never limits.
    if (Arg(inst, 4) != 0.0f && state->params[0] > Arg(inst, 4)) {
        state->flags |= DREVAIINSTINCT_DISABLED;
        return 0;
    }
    const drevThingRec* thing = actor->thing;
    // Below arg 1 of max health, each check flees from the target with chance arg 2. Otherwise it
    // gives a 10% fear sound, rechecking every arg 3 ms.
    if (thing->actor.health < Arg(inst, 1) * thing->actor.maxHealth) {
        if (Random01() < Arg(inst, 2)) {
            state->params[0] += 1.0f;
            Sound(actor->thing, kSoundFlee);
            actor->mode |= DREVAI_MODE_FLEEING;
            actor->fleeFrom = actor->target;
            return 1;
        }
        if (Random01() < 0.1f)
            Sound(actor->thing, kSoundFear);
    }
    state->nextUpdate = Now() + (uint32_t)IArg(inst, 3);
    return 0;
}

int drevAIInstinct_HitAndRun(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int,
                             intptr_t)
{
    // Any fleeing bit is cleared on the next run whoever set it, so a run lasts about arg 2 ms.
    if (actor->mode & DREVAI_MODE_FLEEING) {
        actor->mode &= ~DREVAI_MODE_FLEEING;
        return 1;
    }
    if (!(actor->mode & DREVAI_MODE_ATTACKING))
        return 0;
    // params[0] accumulates attacking time in 1000 ms steps. With arg 1 of 2500, the third
    // attacking update (3000 > 2500) starts a run from the target and resets the count.
    const float t = state->params[0] + 1000.0f;
    if (t > Arg(inst, 1)) {
        state->params[0] = 0.0f;
        actor->mode |= DREVAI_MODE_FLEEING;
        actor->fleeFrom = actor->target;
        state->nextUpdate = Now() + (uint32_t)IArg(inst, 2);
        return 1;
    }
    state->params[0] = t;
    state->nextUpdate = Now() + 1000;
    return 0;
}
