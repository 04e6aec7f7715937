// The engine's instinct library, part one: its registration and the
// instincts that sense, pick targets, wander and get round obstacles.
#include "Ai/drevAIInstinct.h"

#include "Ai/drevAIAwareness.h"
#include "Ai/drevAIInstinctUtil.h"
#include "Engine/drevCollide.h"
#include "Engine/drevState.h"
#include "Gameplay/drevPlayerAction.h"

#include <algorithm>

using namespace drevAIInstinctUtil;

namespace {

// Holds the engine's own instincts: their handlers, their registry entries, and the small helpers
// they share for targeting, fleeing and moving. drevAIInstinct_Register files each table row with
// drevAI_RegisterInstinct, and class files then copy the row's masks and handler next to their own
// arguments. Each handler is called with an event (0 for a periodic update) and an argument. It
// reads its numbered class arguments through Arg and IArg, and keeps its own memory in
// state->params[0] and state->nextUpdate. Several handlers read the per-sector awareness entry,
// and the targeting and fleeing helpers post events back into it.
struct InstinctEntry {
    const char* name;
    drevAIInstinctFn handler;
    // The three masks pass unchanged to drevAI_RegisterInstinct, and from there each class
    // instinct copies them.
    uint32_t modeMask;
    uint32_t excludedMask;
    uint32_t eventMask;
};

// The order is the registry's: class files and saved games name instincts
// by it.
const InstinctEntry kEngineInstincts[DREVAIINSTINCT_NUM_ENGINE] = {
    {"listen", drevAIInstinct_Listen, 0, 0, 0x7},
    {"lookfortarget", drevAIInstinct_LookForTarget, 0x204, 0, 0},
    {"lookforopposingtarget", drevAIInstinct_LookForOpposingTarget, 0x204, 0, 0},
    {"primaryfire", drevAIInstinct_PrimaryFire, 0x2, 0, 0x100},
    {"leap", drevAIInstinct_Leap, 0x2, 0, 0x104},
    {"charge", drevAIInstinct_Charge, 0x2, 0, 0x104},
    {"follow", drevAIInstinct_Follow, 0x2, 0x800, 0xE00},
    {"turretfire", drevAIInstinct_TurretFire, 0x2, 0x800, 0x100},
    {"opendoors", drevAIInstinct_OpenDoors, 0x2, 0, 0},
    {"jump", drevAIInstinct_Jump, 0, 0, 0x604},
    {"randomturn", drevAIInstinct_RandomTurn, 0x4, 0, 0},
    {"roam", drevAIInstinct_Roam, 0x4, 0, 0},
    {"flee", drevAIInstinct_Flee, 0x800, 0, 0xF05},
    {"sensedanger", drevAIInstinct_SenseDanger, 0x4, 0x800, 0x7},
    {"hitandrun", drevAIInstinct_HitAndRun, 0xC00, 0, 0},
    {"retreat", drevAIInstinct_Retreat, 0x2, 0x800, 0},
    {"circlestrafe", drevAIInstinct_CircleStrafe, 0x2, 0x800, 0},
    {"blindfire", drevAIInstinct_BlindFire, 0x2, 0xC00, 0},
    {"returnhome", drevAIInstinct_ReturnHome, 0, 0, 0x900},
    {"lobfire", drevAIInstinct_LobFire, 0x2, 0, 0x100},
    {"talk", drevAIInstinct_Talk, 0xFFFF, 0, 0},
    {"crouch", drevAIInstinct_Crouch, 0x2, 0, 0x100},
    {"withdraw", drevAIInstinct_Withdraw, 0x800, 0, 0xF05},
    {"dodge", drevAIInstinct_Dodge, 0, 0, 0x1003},
};

// Reads 0 when the actor has no class.
float ClassAlignment(const drevAIActor* actor) { return actor->aiClass ? actor->aiClass->alignment : 0.0f; }

void Acquire(drevAIActor* actor, drevThingRec* target)
{
    drevThingRec* thing = actor->thing;
    actor->target = target;
    actor->moveThing = target;
    // The idle bit is cleared and the other mode bits are added, so the actor leaves idle in this
    // one step.
    actor->mode = (actor->mode & ~DREVAI_MODE_IDLE) | 0x232;
    Sound(thing, kSoundAlert);
    drevSoundClass_PlayModeFirst(thing, kSoundActivate);
    // A noise is posted in the target's sector, at the actor's position, with the target as its
    // source, and it is spread once the awareness period runs.
    drevAIAwareness_PostEvent(target->sector, &thing->position, DREVAIAWARENESS_NOISE, 3.0f, target);
}

// Makes the candidate the target and acquires it when it is in sight.
int TryTarget(drevAIActor* actor, drevThingRec* candidate)
{
    // The candidate stays the target even when it fails, because drevAI_UpdateTargetSight works on
    // actor->target.
    actor->target = candidate;
    if (Gone(candidate))
        return 0;
    drevAI_UpdateTargetSight(actor);
    if (actor->targetSight != DREVAI_SIGHT_VISIBLE)
        return 0;
    Acquire(actor, candidate);
    return 1;
}

int GiveUpWhenLost(drevAIActor* actor, const drevAIClassInstinct* inst)
{
    const int giveUpMs = IArg(inst, 2);
    // Argument 2 is the give-up time in ms, and 0 disables it. If last seen at 10000 with 5000,
    // the actor stands down once Now passes 15000.
    if (giveUpMs == 0 || actor->targetLastSeenMs + (uint32_t)giveUpMs >= Now())
        return 0;
    StandDown(actor);
    const rendVector3 level{0.0f, 0.0f, 0.0f};
    // The head pitch is levelled so the actor stops looking at where the target was.
    drevAI_SetHeadPitchSlot(actor->thing, &level);
    return 1;
}

// These read 0 without a class, so such an actor hears nothing and sees no distance.
float SightRange(const drevAIActor* actor) { return actor->aiClass ? actor->aiClass->sightDist : 0.0f; }
float HearRange(const drevAIActor* actor) { return actor->aiClass ? actor->aiClass->hearDist : 0.0f; }
float Fov(const drevAIActor* actor) { return actor->aiClass ? actor->aiClass->fov : 0.0f; }

// The speed of the thing toward its move thing (or along its walk).
float SpeedTowardMoveThing(const drevAIActor* actor)
{
    const drevThingRec* thing = actor->thing;
    // With no move thing, the walk direction stands in for the direction to a thing.
    rendVector3 dir = actor->moveThing ? Sub(actor->moveThing->position, thing->position) : actor->moveDir;
    Normalise(&dir);
    // The result is positive while closing in and near 0 when stalled. Jump and Follow use that to
    // detect being stuck.
    return Dot(thing->physics.vel, dir);
}

void FleeSense(drevAIActor* actor, drevThingRec* from, float loudness)
{
    drevThingRec* thing = actor->thing;
    actor->fleeFrom = from;
    Sound(thing, kSoundFear);
    // The blast comes from this actor, so other actors' SenseDanger, which reads the blast's
    // source, react to this actor.
    drevAIAwareness_PostEvent(thing->sector, &thing->position, DREVAIAWARENESS_BLAST, loudness, thing);
    StartFleeing(actor);
}

} // namespace

int drevAIInstinct_HostileToPlayer(const drevAIActor* actor)
{
    const float alignment = ClassAlignment(actor);
    // An alignment below -1 is hostile whatever the player's alignment.
    if (alignment < -1.0f)
        return 1;
    // Otherwise both alignments must be nonzero and of opposite sign: class 1 against player -1 is
    // hostile, while class 0 never is.
    return alignment != 0.0f && drevAI_playerAlignment != 0.0f && (alignment > 0.0f) != (drevAI_playerAlignment > 0.0f);
}

// ---- Senses ---------------------------------------------------------------------

namespace {

void drevAIInstinct_Hear(drevAIActor* actor, const drevAIClassInstinct* inst, drevAIInstinctState* state)
{
    drevThingRec* thing = actor->thing;
    const drevAIAwarenessEntry* entry = drevAIAwareness_GetEntry(thing->sector);
    if (!entry)
        return;
    // Kinds are scanned from the highest index down and only the first that passes is used, so a
    // projectile outweighs a blast and a blast outweighs a noise.
    for (int kind = DREVAIAWARENESS_NUM_KINDS - 1; kind >= 0; kind--) {
        if (entry->level[kind] == 0.0f)
            continue;
        const rendVector3& where = entry->position[kind];
        rendVector3 dir{};
        float dist = 0.0f;
        int sight = drevAI_CanSeePoint(thing, &thing->position, &where, kNoCone, SightRange(actor), 0.0f, &dir, &dist);
        // Hearing uses the straight distance to the event's position, against the class's hearing
        // range.
        if (Len(Sub(where, thing->position)) > HearRange(actor))
            continue;
        // An event out of sight still counts when it is under 1 away and roughly ahead, with a dot
        // of its direction and the look above 0.5.
        if (sight != DREVAI_SIGHT_VISIBLE && !(dist < 1.0f && Dot(thing->orient.look, dir) > 0.5f))
            continue;
        actor->heardPos = where;
        // params[0] keeps the loudest level heard. Listen treats a nonzero value as having already
        // reacted.
        state->params[0] = std::max(state->params[0], entry->level[kind]);
        // Argument 1 is the chance of walking over to the event, and the walk only starts when the
        // actor is not already moving.
        if (Random01() < Arg(inst, 1) && !(actor->mode & DREVAI_MODE_MOVING)) {
            WalkTo(actor, where, 1.0f);
            Sound(thing, kSoundCurious);
        }
        const drevThingRec* source = entry->source[kind];
        // A source still in play is looked at where it now is. A freed one falls back to the
        // event's position.
        LookAt(actor, source && source->type != DREVTHING_FREE ? source->position : where);
        return;
    }
}

} // namespace

int drevAIInstinct_Listen(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int event,
                          intptr_t argument)
{
    // Listen does nothing once the actor has left idle.
    if (!(actor->mode & DREVAI_MODE_IDLE))
        return 0;
    if (event == DREVAI_EVENT_AWARE) {
        drevAIInstinct_Hear(actor, inst, state);
        return 0;
    }
    if (event != DREVAI_EVENT_DAMAGED && event != DREVAI_EVENT_TOUCHED)
        return 0;
    drevThingRec* thing = actor->thing;
    drevThingRec* other = (drevThingRec*)argument;
    // The surprised or curious sound plays only once. 0.1 marks it played, and an earlier Hear
    // raises the same value.
    if (state->params[0] == 0.0f) {
        Sound(thing, event == DREVAI_EVENT_DAMAGED ? kSoundSurprise : kSoundCurious);
        state->params[0] = 0.1f;
    }
    if (!other)
        return 0;
    LookAt(actor, other->position);
    // Argument 2 is how far the actor steps toward whatever hit or touched it, and 0 keeps it in
    // place.
    if (!(actor->mode & DREVAI_MODE_MOVING) && Arg(inst, 2) != 0.0f) {
        rendVector3 dir = Sub(other->position, thing->position);
        Normalise(&dir);
        WalkTo(actor, Add(thing->position, Scale(dir, Arg(inst, 2))), 2.5f);
    }
    // Damage turns into a target only about one time in ten. Not when the local player hits an
    // actor while both the class and the player have alignment exactly 1.
    if (event == DREVAI_EVENT_DAMAGED && Random01() < 0.1f && IsActorOrPlayer(other)) {
        const bool friendlyPlayer =
            other == drevPlayer_pLocalThing && ClassAlignment(actor) == 1.0f && drevAI_playerAlignment == 1.0f;
        if (!friendlyPlayer)
            Acquire(actor, other);
    }
    return 0;
}

int drevAIInstinct_LookForTarget(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int,
                                 intptr_t)
{
    if (drevGameState[DREVGAME_DEBUG] & DREVDEBUG_NO_TARGET)
        return 0;
    if (actor->mode & DREVAI_MODE_ALERT)
        return GiveUpWhenLost(actor, inst);
    if (!(actor->mode & DREVAI_MODE_IDLE) || !drevAIInstinct_HostileToPlayer(actor))
        return 0;
    // Argument 1 is the delay in ms until the next search.
    state->nextUpdate = Now() + (uint32_t)IArg(inst, 1);
    // A distractor replaces the player only for actors with no interest of their own.
    if (!actor->interest && drevAI_pDistractor)
        return TryTarget(actor, drevAI_pDistractor);
    return TryTarget(actor, actor->interest ? actor->interest : drevPlayer_pLocalThing);
}

int drevAIInstinct_LookForOpposingTarget(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state,
                                         int, intptr_t)
{
    if (drevGameState[DREVGAME_DEBUG] & DREVDEBUG_NO_TARGET)
        return 0;
    if (actor->mode & DREVAI_MODE_ALERT)
        return GiveUpWhenLost(actor, inst);
    if (!(actor->mode & DREVAI_MODE_IDLE) || ClassAlignment(actor) == 0.0f)
        return 0;
    state->nextUpdate = Now() + (uint32_t)IArg(inst, 1);
    // The candidate is the actor's interest, or otherwise the opposing target
    // drevAI_FindOpposingTarget finds.
    return TryTarget(actor, actor->interest ? actor->interest : drevAI_FindOpposingTarget(actor));
}

int drevAIInstinct_SenseDanger(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int event,
                               intptr_t argument)
{
    // Idle is required, and an actor already fleeing is left alone.
    if (!(actor->mode & DREVAI_MODE_IDLE) || (actor->mode & DREVAI_MODE_FLEEING))
        return 0;
    drevThingRec* thing = actor->thing;
    if (event == 0) {
        // On a periodic update, argument 2 turns on fleeing at the mere sight of the interest or
        // player. If nothing is seen, the check waits 1000 ms.
        if (Arg(inst, 2) != 0.0f) {
            drevThingRec* candidate = actor->interest ? actor->interest : drevPlayer_pLocalThing;
            actor->target = candidate;
            if (!Gone(candidate)) {
                drevAI_UpdateTargetSight(actor);
                if (actor->targetSight == DREVAI_SIGHT_VISIBLE) {
                    FleeSense(actor, candidate, 3.0f);
                    return 1;
                }
            }
        }
        state->nextUpdate = Now() + 1000;
        return 0;
    }
    if (event == DREVAI_EVENT_DAMAGED) {
        Sound(thing, kSoundSurprise);
        if (drevThingRec* attacker = (drevThingRec*)argument)
            actor->fleeFrom = drevThing_GetRootParent(attacker);
        StartFleeing(actor);
        return 1;
    }
    if (event == DREVAI_EVENT_AWARE) {
        const drevAIAwarenessEntry* entry = drevAIAwareness_GetEntry(thing->sector);
        // Only a blast level strictly above argument 1 triggers fleeing.
        if (!entry || !(entry->level[DREVAIAWARENESS_BLAST] > Arg(inst, 1)))
            return 0;
        drevThingRec* source = entry->source[DREVAIAWARENESS_BLAST];
        if (!source)
            return 0;
        int sight = drevAI_CanSeeThing(thing, &thing->position, source, kNoCone, HearRange(actor), 0.0f, nullptr,
                                       nullptr);
        // Only too far, within the hearing range, and hidden are rejected. Every other sight
        // result lets the actor flee, louder than a flee from sight.
        if (sight == DREVAI_SIGHT_TOO_FAR || sight == DREVAI_SIGHT_HIDDEN)
            return 0;
        FleeSense(actor, source, 4.0f);
        return 1;
    }
    return 0;
}

int drevAIInstinct_Dodge(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState*, int event,
                         intptr_t argument)
{
    drevThingRec* thing = actor->thing;
    const bool alert = (actor->mode & DREVAI_MODE_ALERT) != 0;
    rendVector3 dir{};
    float dist = 0.0f;
    // Dodge never claims an event: every branch ends in returning 0.
    if (event == DREVAI_EVENT_DAMAGED) {
        drevThingRec* attacker = (drevThingRec*)argument;
        if (!attacker || Arg(inst, 2) == 0.0f || (actor->mode & DREVAI_MODE_MOVING))
            return 0;
        dir = Sub(attacker->position, thing->position);
        Normalise(&dir);
        // When damaged and standing, the actor steps argument 2 straight away from the attacker.
        // The jump lock holds for the next second.
        WalkTo(actor, Sub(thing->position, Scale(dir, Arg(inst, 2))), 2.5f);
        actor->jumpLockMs = Now() + 1000;
    } else if (event == DREVAI_EVENT_INCOMING) {
        drevThingRec* projectile = (drevThingRec*)argument;
        if (!alert || Arg(inst, 2) == 0.0f || !projectile)
            return 0;
        if (drevAI_CanSeeThing(thing, &thing->position, projectile, Fov(actor), SightRange(actor), 0.0f, &dir,
                               &dist) != DREVAI_SIGHT_VISIBLE)
            return 0;
        // The step runs 45 to 90 degrees off the line to the projectile. The random sign flip
        // picks whether it leans away from the projectile or toward it.
        dir = Yawed(dir, 45.0f + 45.0f * Random01());
        if (Random01() < 0.5f)
            dir = Scale(dir, -1.0f);
        WalkTo(actor, Sub(thing->position, Scale(dir, Arg(inst, 2))), 2.5f);
    } else if (event == DREVAI_EVENT_AWARE) {
        if (!alert || Arg(inst, 1) == 0.0f)
            return 0;
        const drevAIAwarenessEntry* entry = drevAIAwareness_GetEntry(thing->sector);
        if (!entry || entry->level[DREVAIAWARENESS_PROJECTILE] == 0.0f)
            return 0;
        drevThingRec* source = entry->source[DREVAIAWARENESS_PROJECTILE];
        // Only a weapon moving under physics counts, and never one whose root parent is this
        // actor, so its own shots are not dodged.
        if (!source || source->type != DREVTHING_WEAPON || source->moveType != DREVTHING_MOVE_PHYSICS ||
            drevThing_GetRootParent(source) == thing)
            return 0;
        // The projectile must be within 1 and inside the actor's view cone.
        if (drevAI_CanSeeThing(thing, &thing->position, source, Fov(actor), 1.0f, 0.0f, &dir, &dist) !=
            DREVAI_SIGHT_VISIBLE)
            return 0;
        WalkTo(actor, Sub(thing->position, Scale(dir, Arg(inst, 1))), 2.5f);
        actor->jumpLockMs = Now() + 1000;
        Sound(thing, kSoundCurious);
    }
    return 0;
}

int drevAIInstinct_Talk(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int, intptr_t)
{
    // Argument 1 sets the next chance in ms, and argument 2 is the chance of speaking while alert.
    state->nextUpdate = Now() + (uint32_t)IArg(inst, 1);
    if (!(Random01() < Arg(inst, 2)) || !(actor->mode & DREVAI_MODE_ALERT))
        return 0;
    const drevThingRec* thing = actor->thing;
    // A thing with no maximum health counts as health fraction 0.
    const float h = thing->actor.maxHealth > 0.0f ? thing->actor.health / thing->actor.maxHealth : 0.0f;
    int mode;
    // A fleeing actor at 0.6 of its health gloats and one at 0.5 shows fear. An attacking actor
    // shows fear only below 0.25.
    if (actor->mode & DREVAI_MODE_FLEEING)
        mode = h > 0.5f ? kSoundGloat : kSoundFear;
    else if (actor->mode & DREVAI_MODE_ATTACKING)
        mode = h >= 0.25f ? kSoundBoast : kSoundFear;
    else
        mode = h >= 0.5f ? kSoundHappy : kSoundSearch;
    Sound(actor->thing, mode);
    return 0;
}

// ---- Wandering --------------------------------------------------------------------

int drevAIInstinct_RandomTurn(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int,
                              intptr_t)
{
    // An argument 1 of 0 turns every 5000 ms.
    const int interval = IArg(inst, 1) ? IArg(inst, 1) : 5000;
    state->nextUpdate = Now() + (uint32_t)interval;
    if (!(actor->mode & DREVAI_MODE_IDLE))
        return 0;
    drevThingRec* thing = actor->thing;
    const rendVector3 d = Yawed({0.0f, 1.0f, 0.0f}, 360.0f * Random01());
    const rendVector3 point = Add(thing->position, Scale(d, Arg(inst, 2)));
    // The actor only turns toward the random point when that point is visible within argument 2.
    if (drevAI_CanSeePoint(thing, &thing->position, &point, kNoCone, Arg(inst, 2), 0.0f, nullptr, nullptr) ==
        DREVAI_SIGHT_VISIBLE)
        LookAt(actor, point);
    return 0;
}

int drevAIInstinct_Roam(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int, intptr_t)
{
    state->nextUpdate = Now() + (uint32_t)IArg(inst, 1);
    if (actor->mode & DREVAI_MODE_HAS_TARGET)
        return 0;
    drevThingRec* thing = actor->thing;
    const rendVector3 d = Yawed(thing->orient.look, (Random01() - 0.5f) * 360.0f);
    const float range = Arg(inst, 2);
    // A positive argument 2 roams up to that far from home. Zero or below roams up to its size
    // from the current position, so 0 walks to where the actor stands.
    const rendVector3 point = range <= 0.0f ? Add(thing->position, Scale(d, -range * Random01()))
                                            : Add(actor->homePos, Scale(d, range * Random01()));
    LookAt(actor, point);
    WalkTo(actor, point, 1.0f);
    return 0;
}

int drevAIInstinct_ReturnHome(drevAIActor* actor, drevAIClassInstinct*, drevAIInstinctState*, int event,
                              intptr_t argument)
{
    const bool idle = (actor->mode & DREVAI_MODE_IDLE) != 0;
    if (event == DREVAI_EVENT_MODE_CHANGED) {
        // The argument's mode bits lacking idle while the actor is now idle marks the change into
        // idle, which sends it home.
        if (idle && !((uint32_t)argument & DREVAI_MODE_IDLE)) {
            WalkTo(actor, actor->homePos, 1.0f);
            LookAt(actor, actor->homePos);
        }
    } else if (event == DREVAI_EVENT_ARRIVED && idle) {
        // On arrival home, the actor looks along its home look direction.
        LookAt(actor, Add(actor->thing->position, actor->homeLook));
    }
    return 0;
}

// ---- Getting round --------------------------------------------------------------------

int drevAIInstinct_OpenDoors(drevAIActor* actor, drevAIClassInstinct*, drevAIInstinctState* state, int, intptr_t)
{
    // While moving, the actor uses the player's activate action once a second, which opens doors
    // in its way.
    if (actor->mode & DREVAI_MODE_MOVING)
        drevPlayerAction_Activate(actor->thing);
    state->nextUpdate = Now() + 1000;
    return 0;
}

namespace {

void drevAIInstinct_JumpOntoLedge(drevAIActor* actor, const drevAIClassInstinct* inst)
{
    drevThingRec* thing = actor->thing;
    // Argument 2 is the ledge height probed straight up from the thing.
    rendVector3 up = Add(thing->position, {0.0f, 0.0f, Arg(inst, 2)});
    drevSectorRec* upper = drevCollide_TraceSector(thing->sector, &thing->position, &up, 0.0f);
    if (!upper)
        return;
    // The probe then moves 0.1 along the walk direction at that height, to find the sector beyond
    // the edge.
    rendVector3 ahead{up.x + actor->moveDir.x * 0.1f, up.y + actor->moveDir.y * 0.1f, up.z};
    drevSectorRec* beyond = drevCollide_TraceSector(upper, &up, &ahead, 0.0f);
    if (!beyond)
        return;
    int changed = 0;
    // Only a step result of 1 that also reports a change makes the actor jump onto the ledge.
    if (drevAI_CheckStepInSector(actor, &ahead, beyond, &changed) == 1 && changed)
        drevAI_Jump(actor, &ahead, 1.0f);
}

} // namespace

int drevAIInstinct_Jump(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int event,
                        intptr_t)
{
    drevThingRec* thing = actor->thing;
    // Jumping needs nonzero attach flags, a walk, and a stall with speed toward the goal no more
    // than 0.02. params[0] holds the ms time before which no jump is tried.
    if (!thing->attach.flags || !(actor->mode & DREVAI_MODE_MOVING) || SpeedTowardMoveThing(actor) > 0.02f ||
        (float)Now() < state->params[0])
        return 0;
    // The pause of argument 1 ms starts before the event is checked, so any passing event uses it
    // up.
    state->params[0] = (float)Now() + Arg(inst, 1);
    if (event == DREVAI_EVENT_TOUCHED || event == DREVAI_EVENT_HIT_SURFACE) {
        drevAIInstinct_JumpOntoLedge(actor, inst);
        return 0;
    }
    if (event != DREVAI_EVENT_BLOCKED)
        return 0;
    // When blocked, the step check probes argument 3 ahead along the walk, and a result of 0 gives
    // up.
    const rendVector3 probe = Add(thing->position, Scale(actor->moveDir, Arg(inst, 3)));
    int changed = 0;
    if (drevAI_CheckStep(actor, &probe, &changed) == 0)
        return 0;
    // A small push along the walk helps the jump clear the obstacle, and returning 1 claims the
    // event.
    thing->physics.vel = Add(thing->physics.vel, Scale(actor->moveDir, 0.1f));
    const rendVector3 goal = actor->movePos;
    drevAI_Jump(actor, &goal, 1.0f);
    return 1;
}

// ---- Following and circling -------------------------------------------------------------

namespace {

int drevAIInstinct_FollowStep(drevAIActor* actor, const drevAIClassInstinct* inst,
                              drevAIInstinctState* state)
{
    drevThingRec* thing = actor->thing;
    drevThingRec* other = actor->moveThing;
    const uint32_t sight = actor->moveThingSight;
    if (sight == DREVAI_SIGHT_TOO_FAR || sight == DREVAI_SIGHT_HIDDEN) {
        // A distractor out of sight gives the target back to the local player.
        if (drevAI_pDistractor && drevAI_pDistractor == actor->target) {
            actor->target = drevPlayer_pLocalThing;
            return 0;
        }
        // params[0] marks that the actor already went to the last seen spot, so it goes there only
        // once per loss. Actors with these type flags never go.
        if ((thing->actor.typeFlags & 0x10000800) || state->params[0] != 0.0f)
            return 0;
        state->params[0] = 1.0f;
        WalkTo(actor, actor->moveThingLastSeenPos, 2.0f);
        LookAt(actor, actor->moveThingLastSeenPos);
        return 0;
    }
    state->params[0] = 0.0f;
    LookAt(actor, other->position);
    const float d = actor->moveThingDist;
    float step;
    // Arguments 1 and 2 are the nearest and farthest distance kept. With 2 and 5, at distance 8
    // the step is 3 toward the thing, and at distance 1 it is -1, backing off to 2.
    if (d > Arg(inst, 2))
        step = d - Arg(inst, 2);
    else if (d < Arg(inst, 1))
        step = d - (Arg(inst, 3) != 0.0f ? Arg(inst, 3) : Arg(inst, 1));
    else
        return 0;
    rendVector3 point{thing->position.x + actor->moveThingDir.x * step,
                      thing->position.y + actor->moveThingDir.y * step, thing->position.z};
    // Flyers aim just above the followed thing's height and swimmers at its height. Others keep
    // their own height.
    if (Flies(thing))
        point.z = other->position.z + 0.02f;
    else if (thing->flags & DREVTHING_IN_WATER)
        point.z = other->position.z;
    // With argument 4 at 0, the actor only walks to points the followed thing can see.
    if (Arg(inst, 4) == 0.0f && drevAI_CanSeePoint(other, &other->position, &point, kNoCone, SightRange(actor), 0.0f,
                                                    nullptr, nullptr) != DREVAI_SIGHT_VISIBLE)
        return 0;
    WalkTo(actor, point, 1.5f);
    return 0;
}

} // namespace

int drevAIInstinct_Follow(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int event,
                          intptr_t)
{
    drevThingRec* thing = actor->thing;
    const bool alert = (actor->mode & DREVAI_MODE_ALERT) != 0;
    if (event == 0) {
        if (!actor->moveThing)
            return 0;
        // The periodic follow step runs once a second.
        state->nextUpdate = Now() + 1000;
        drevAI_UpdateMoveThingSight(actor);
        return drevAIInstinct_FollowStep(actor, inst, state);
    }
    if (event == DREVAI_EVENT_HIT_SURFACE || event == DREVAI_EVENT_BLOCKED) {
        if (!(actor->mode & DREVAI_MODE_MOVING) || !alert)
            return 0;
        // Hitting a surface is ignored while the actor still closes in faster than 0.03.
        if (event == DREVAI_EVENT_HIT_SURFACE && SpeedTowardMoveThing(actor) > 0.03f)
            return 0;
        // When stuck, the actor sidesteps 45 degrees to a random side for its current walk
        // distance and speed, then claims the event.
        const rendVector3 dir = Yawed(actor->moveDir, Random01() < 0.5f ? 45.0f : -45.0f);
        WalkTo(actor, Add(thing->position, Scale(dir, actor->moveDist)), actor->moveSpeed);
        state->nextUpdate = Now() + 1000;
        return 1;
    }
    // After reaching the last seen spot, the actor searches a 0.7 step within 45 degrees of either
    // the followed thing's direction or its own look.
    if (event == DREVAI_EVENT_ARRIVED && alert && state->params[0] != 0.0f) {
        rendVector3 base;
        if (Random01() < 0.5f && actor->moveThing) {
            drevAI_UpdateMoveThingSight(actor);
            base = actor->moveThingDir;
        } else {
            base = thing->orient.look;
        }
        base = Yawed(base, (Random01() - 0.5f) * 90.0f);
        const rendVector3 point = Add(thing->position, Scale(base, 0.7f));
        LookAt(actor, point);
        WalkTo(actor, point, 2.0f);
    }
    return 0;
}

int drevAIInstinct_CircleStrafe(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int,
                                intptr_t)
{
    // Argument 1 is the wait in ms while no strafe is possible, and argument 3 is the farthest
    // distance it strafes at.
    state->nextUpdate = Now() + (uint32_t)IArg(inst, 1);
    drevThingRec* other = actor->moveThing;
    if (!other)
        return 0;
    drevAI_UpdateMoveThingSight(actor);
    if (actor->moveThingSight != DREVAI_SIGHT_VISIBLE || actor->moveThingDist > Arg(inst, 3))
        return 0;
    // v runs from the followed thing to the actor, so yawing it keeps the same radius around that
    // thing.
    const rendVector3 v = Scale(actor->moveThingDir, -actor->moveThingDist);
    const bool randomSteps = IArg(inst, 5) != 0;
    // Without random steps (argument 5), the actor strafes only while the thing faces it.
    if (!randomSteps && Dot(other->orient.look, v) < 0.0f)
        return 0;
    // params[0] holds the side as 1 or -1. It is picked once, or on every step when steps are
    // random.
    if (state->params[0] == 0.0f || randomSteps)
        state->params[0] = Random01() < 0.5f ? 1.0f : -1.0f;
    // Argument 2 is the yaw per step in degrees. Random steps scale it by 0.5 to 1.5.
    const float yaw = randomSteps ? (Random01() + 0.5f) * state->params[0] * Arg(inst, 2)
                                  : Arg(inst, 2) * state->params[0];
    const rendVector3 point = Add(other->position, Yawed(v, yaw));
    if (drevAI_CanSeePoint(other, &other->position, &point, kNoCone, SightRange(actor), 0.0f, nullptr, nullptr) !=
        DREVAI_SIGHT_VISIBLE) {
        // A point the thing cannot see reverses the side for the next try.
        state->params[0] = -state->params[0];
        return 0;
    }
    WalkTo(actor, point, 0.5f);
    LookAt(actor, other->position);
    // Argument 4 is the wait in ms after a strafe step.
    state->nextUpdate = Now() + (uint32_t)IArg(inst, 4);
    return 0;
}

// ---- Registration -------------------------------------------------------------------

void drevAIInstinct_Register()
{
    // Rows are registered in table order, which is the order class files and saved games rely on.
    for (const InstinctEntry& e : kEngineInstincts)
        drevAI_RegisterInstinct(e.name, e.handler, e.modeMask, e.excludedMask, e.eventMask);
}

