// AI verbs: the mode flags, movement and look targets, speed, jumps, fire
// target, flight, interest and class of computer-controlled actors, the
// alignment AI gives the players, and the things a thing sees.
#include "Ai/drevAI.h"
#include "Ai/drevAIClass.h"
#include "Cog/drevCogInterp.h"
#include "Cog/drevCogVerbsCore.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevState.h"
#include "Gameplay/drevPlayer.h"
#include "Platform/platFpu.h"

namespace {

// The upper bound of SetMoveSpeed's clamp: a script speed of 5.0 is stored as 2.0, and -1.0 as
// 0.0.
constexpr float kMaxMoveSpeed = 2.0f;
constexpr float kJumpSpeed = 2.0f;
// Added to the game clock at a jump, so jumpLockMs holds the absolute time 2000 ms after the jump.
constexpr uint32_t kJumpLockMs = 2000;
// The puppet mode tried first for a jump. When playing it returns a negative result, the player
// jump action is used instead.
constexpr int kJumpSubmode = 27;
constexpr int kMaxViewResults = 32;
// Pushed by ThingViewDot when either thing is missing, so a script can tell that case apart from a
// real dot product.
constexpr float kNoDot = -1000.0f;
// Any entry whose priority is at or below this value is skipped by UpdatePlayerAlignment, even
// when it is in use.
constexpr int32_t kPriorityNeverWins = -1000;

// The shared result list of the view queries, as the things' indices: the
// list outlives the level whose things it names.
drevThingRec* g_aViewFound[kMaxViewResults];
int32_t g_aViewResults[kMaxViewResults];
// The number of valid entries in g_aViewResults and the cursor of the next-query verbs. The view
// verbs share them, so a new first query restarts any walk already under way.
int g_numViewResults = 0;
int g_viewIterator = 0;

// Pops one thing. The out parameter receives that thing even when it has no AI actor, and the
// result is null when either the thing or its actor is missing.
drevAIActor* PopActor(drevCogRec* cog, drevThingRec** thing = nullptr)
{
    drevThingRec* t = drevCogInterp_PopThing(cog);
    if (thing)
        *thing = t;
    return t ? drevCogThing_GetAIActor(t) : nullptr;
}

int32_t ThingIndex(const drevThingRec* thing) { return thing ? (int32_t)thing->index : -1; }

// The mode-changed event is raised only on a real change, and it carries the old mode packed into
// the pointer argument.
void ChangeMode(drevAIActor* actor, uint32_t mode)
{
    uint32_t old = actor->mode;
    if (mode == old)
        return;
    actor->mode = mode;
    drevAI_SendEvent(actor, DREVAI_EVENT_MODE_CHANGED, (void*)(uintptr_t)old);
}

// ---- the player alignment priorities

void UpdatePlayerAlignment()
{
    // Takes the highest priority among entries in use. Because the test is strict, a tie keeps the
    // earlier entry, and with no winner the alignment falls back to 1.0.
    const drevAIAlignmentPriority* best = nullptr;
    for (const drevAIAlignmentPriority& e : drevAI_aAlignmentPriorities)
        if (e.bInUse && e.priority > kPriorityNeverWins && (!best || e.priority > best->priority))
            best = &e;
    drevAI_SetPlayerAlignment(best ? best->alignment : 1.0f);
}

void AddAlignmentPriority(drevCogRec* cog)
{
    // The last script argument is on top of the stack, so the priority pops first: a script calls
    // this with the alignment and then the priority.
    int32_t priority = drevCogInterp_PopInt(cog);
    float alignment = drevCogInterp_PopFlex(cog);
    // Takes the first free slot. When every slot is in use nothing is stored, and -1 is pushed
    // instead of an entry number.
    int32_t entry = -1;
    for (int i = 0; i < DREVAI_NUM_PRIORITIES && entry < 0; i++)
        if (!drevAI_aAlignmentPriorities[i].bInUse)
            entry = i;
    if (entry >= 0) {
        drevAI_aAlignmentPriorities[entry] = drevAIAlignmentPriority{1, alignment, priority};
        UpdatePlayerAlignment();
    }
    drevCogInterp_PushInt(cog, entry);
}

void RemoveAlignmentPriority(drevCogRec* cog)
{
    int32_t entry = drevCogInterp_PopInt(cog);
    // An entry of -1 clears every priority and resets the alignment to 1.0. Other values outside
    // the table are ignored.
    if (entry == -1) {
        for (drevAIAlignmentPriority& e : drevAI_aAlignmentPriorities)
            e.bInUse = 0;
        drevAI_SetPlayerAlignment(1.0f);
    } else if (entry >= 0 && entry < DREVAI_NUM_PRIORITIES) {
        drevAI_aAlignmentPriorities[entry].bInUse = 0;
        UpdatePlayerAlignment();
    }
}

// ---- movement

void SetMoveSpeed(drevCogRec* cog)
{
    float speed = drevCogInterp_PopFlex(cog);
    if (drevAIActor* actor = PopActor(cog))
        actor->moveSpeed = platFpu_Clamp(speed, 0.0f, kMaxMoveSpeed);
}

void SetDistractor(drevCogRec* cog) { drevAI_SetDistractor(drevCogInterp_PopThing(cog)); }

void SetMovePos(drevCogRec* cog)
{
    rendVector3 pos;
    drevCogVerbs_PopVec(cog, &pos);
    if (drevAIActor* actor = PopActor(cog))
        drevAI_SetMovePos(actor, &pos, actor->moveSpeed);
}

// Arguments are the thing, the position and the strength. Nothing happens when the thing has no
// actor or its attach flags are zero.
void Jump(drevCogRec* cog)
{
    float strength = drevCogInterp_PopFlex(cog);
    rendVector3 pos;
    drevCogVerbs_PopVec(cog, &pos);
    drevThingRec* thing;
    drevAIActor* actor = PopActor(cog, &thing);
    if (!actor || drevCogThing_GetAttachFlags(thing) == 0)
        return;
    actor->moveSpeed = kJumpSpeed;
    actor->movePos = pos;
    if (drevPuppet_PlayMode(thing, kJumpSubmode, nullptr) < 0)
        drevPlayerAction_Jump(thing, strength);
    actor->jumpLockMs = drevClock.totalMs + kJumpLockMs;
    actor->mode |= DREVAI_MODE_MOVING;
}

// Frames given to the actor: an index from a script is checked at both ends.
const rendVector3* FrameOf(const drevAIActor* actor, int32_t frame)
{
    // Both ends are checked because the index comes from a script: a negative index, one at
    // numFrames or beyond, or an actor without frames all give null.
    if (!actor->aFrames || frame < 0 || (uint32_t)frame >= actor->numFrames)
        return nullptr;
    return &actor->aFrames[frame];
}

void SetMoveFrame(drevCogRec* cog)
{
    int32_t frame = drevCogInterp_PopInt(cog);
    drevAIActor* actor = PopActor(cog);
    if (!actor)
        return;
    if (const rendVector3* pos = FrameOf(actor, frame))
        drevAI_SetMovePos(actor, pos, actor->moveSpeed);
}

void SetMoveThing(drevCogRec* cog)
{
    drevThingRec* target = drevCogInterp_PopThing(cog);
    drevAIActor* actor = PopActor(cog);
    if (!actor || !target)
        return;
    // The thing is also stored as the actor's target, and the move position is the target's
    // position at this moment; later moves of the target are not tracked here.
    actor->target = target;
    rendVector3 pos;
    drevCogThing_GetPos(target, &pos);
    drevAI_SetMovePos(actor, &pos, actor->moveSpeed);
}

void SetLookPos(drevCogRec* cog)
{
    rendVector3 pos;
    drevCogVerbs_PopVec(cog, &pos);
    if (drevAIActor* actor = PopActor(cog))
        drevAI_SetLookPos(actor, &pos);
}

void SetLookFrame(drevCogRec* cog)
{
    int32_t frame = drevCogInterp_PopInt(cog);
    drevAIActor* actor = PopActor(cog);
    if (!actor)
        return;
    if (const rendVector3* pos = FrameOf(actor, frame))
        drevAI_SetLookPos(actor, pos);
}

void GetMovePos(drevCogRec* cog)
{
    if (drevAIActor* actor = PopActor(cog))
        drevCogVerbs_PushVec(cog, actor->movePos);
}

// ---- mode, alignment, interest

void SetMode(drevCogRec* cog)
{
    // SetMode ORs the flags in and ClearMode masks them out, both through ChangeMode, so an
    // unchanged mode raises no event.
    uint32_t flags = (uint32_t)drevCogInterp_PopInt(cog);
    if (drevAIActor* actor = PopActor(cog))
        ChangeMode(actor, actor->mode | flags);
}

void GetMode(drevCogRec* cog)
{
    drevAIActor* actor = PopActor(cog);
    // -1 stands for a missing actor, because any real mode would be pushed as it is.
    drevCogInterp_PushInt(cog, actor ? (int32_t)actor->mode : -1);
}

void ClearMode(drevCogRec* cog)
{
    uint32_t flags = (uint32_t)drevCogInterp_PopInt(cog);
    if (drevAIActor* actor = PopActor(cog))
        ChangeMode(actor, actor->mode & ~flags);
}

void GetAlignment(drevCogRec* cog)
{
    drevAIActor* actor = PopActor(cog);
    // The alignment is read from the class record, not the actor. SetAlignment writes that record
    // too, so every actor holding the same class pointer sees the new value.
    drevCogInterp_PushFlex(cog, actor && actor->aiClass ? actor->aiClass->alignment : 0.0f);
}

void SetAlignment(drevCogRec* cog)
{
    float alignment = drevCogInterp_PopFlex(cog);
    drevAIActor* actor = PopActor(cog);
    if (actor && actor->aiClass)
        actor->aiClass->alignment = alignment;
}

void SetInterest(drevCogRec* cog)
{
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    drevAIActor* actor = PopActor(cog);
    if (actor)
        actor->interest = thing == drevCogVerbs_LocalPlayerThing() ? nullptr : thing;
}

void GetInterest(drevCogRec* cog)
{
    drevAIActor* actor = PopActor(cog);
    drevCogInterp_PushInt(cog, actor ? ThingIndex(actor->interest) : -1);
}

// ---- what a thing sees

// The cone search starts from no sector.
int FindInCone(drevSectorRec*, const rendMatrix34* frame, float fovX, float fovY, int max, drevThingRec** out,
               uint32_t mask, float range)
{
    return drevAI_FindThingsInCone(frame, fovX, fovY, max, out, mask, range);
}

typedef int (*FindFn)(drevSectorRec*, const rendMatrix34*, float, float, int, drevThingRec**, uint32_t, float);

void ViewQuery(drevCogRec* cog, FindFn find)
{
    // Pop order gives script arguments of thing, fov, range and mask, and one fov serves both
    // axes. The count is clamped to 0..32, and the things are kept as indices before the first
    // one, or -1, is pushed.
    uint32_t mask = (uint32_t)drevCogInterp_PopInt(cog);
    float range = drevCogInterp_PopFlex(cog);
    float fov = drevCogInterp_PopFlex(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    if (!thing) {
        drevCogInterp_PushInt(cog, -1);
        return;
    }
    rendMatrix34 frame;
    drevCogThing_GetViewFrame(thing, &frame);
    int n = find(thing->sector, &frame, fov, fov, kMaxViewResults, g_aViewFound, mask, range);
    g_numViewResults = n < 0 ? 0 : (n > kMaxViewResults ? kMaxViewResults : n);
    for (int i = 0; i < g_numViewResults; i++)
        g_aViewResults[i] = ThingIndex(g_aViewFound[i]);
    g_viewIterator = 0;
    drevCogInterp_PushInt(cog, g_numViewResults > 0 ? g_aViewResults[0] : -1);
}

void FirstThingInView(drevCogRec* cog) { ViewQuery(cog, drevAI_FindThingsInView); }
void FirstThingInCone(drevCogRec* cog) { ViewQuery(cog, FindInCone); }

void NextThingInView(drevCogRec* cog)
{
    // The cursor stops at the count. With 2 results, the first query pushes entry 0, the next call
    // entry 1, and every later call pushes -1.
    if (g_viewIterator < g_numViewResults)
        g_viewIterator++;
    drevCogInterp_PushInt(cog, g_viewIterator < g_numViewResults ? g_aViewResults[g_viewIterator] : -1);
}

void ThingViewDot(drevCogRec* cog)
{
    drevThingRec* target = drevCogInterp_PopThing(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    if (!thing || !target) {
        drevCogInterp_PushFlex(cog, kNoDot);
        return;
    }
    rendMatrix34 frame;
    drevCogThing_GetViewFrame(thing, &frame);
    rendVector3 from, to, dir;
    drevCogThing_GetPos(thing, &from);
    drevCogThing_GetPos(target, &to);
    // The direction to the target is normalized before the dot with the view frame's look vector,
    // so the result depends only on direction, not on distance.
    rendVector_Sub3(&dir, &to, &from);
    rendVector_Normalize3InPlace(&dir);
    drevCogInterp_PushFlex(cog, rendVector_Dot3(&frame.look, &dir));
}

// ---- fire target, sight, flight, class

void SetFireTarget(drevCogRec* cog)
{
    drevThingRec* target = drevCogInterp_PopThing(cog);
    drevAIActor* actor = PopActor(cog);
    if (!actor)
        return;
    // A null target clears the has-fire-target flag, and the time is recorded whether the target
    // is set or cleared.
    actor->target = target;
    actor->targetLastSeenMs = drevClock.totalMs;
    ChangeMode(actor, target ? (actor->mode | DREVAI_MODE_HAS_FIRE_TARGET) : (actor->mode & ~DREVAI_MODE_HAS_FIRE_TARGET));
}

void IsAITargetInSight(drevCogRec* cog)
{
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    drevAIActor* actor = thing && thing->type == DREVTHING_ACTOR ? drevCogThing_GetAIActor(thing) : nullptr;
    // A targetSight of 0 counts as in sight, and 0 is pushed for a thing that is not an actor or
    // has no AI.
    drevCogInterp_PushInt(cog, actor && actor->targetSight == 0 ? 1 : 0);
}

void Flee(drevCogRec* cog)
{
    drevThingRec* from = drevCogInterp_PopThing(cog);
    drevThingRec* thing;
    drevAIActor* actor = PopActor(cog, &thing);
    // Fleeing needs an actor-type thing and a thing to flee from. The mode test only avoids a
    // call, since ChangeMode skips an unchanged mode anyway.
    if (!actor || thing->type != DREVTHING_ACTOR || !from)
        return;
    actor->fleeFrom = from;
    if (!(actor->mode & DREVAI_MODE_FLEEING))
        ChangeMode(actor, actor->mode | DREVAI_MODE_FLEEING);
}

void SetClass(drevCogRec* cog)
{
    drevAIClassRec* aiClass = drevCogInterp_PopAIClass(cog);
    drevThingRec* thing;
    drevAIActor* actor = PopActor(cog, &thing);
    if (!actor || !aiClass)
        return;
    // The class is set on both the thing and its actor, and the instinct count is taken from the
    // new class.
    thing->aiClass = aiClass;
    actor->aiClass = aiClass;
    actor->numInstincts = aiClass->numInstincts;
}

// Maps script verb names to handlers. Both next-thing names use the one handler and share the
// cursor of whichever first query ran last.
const drevCogVerbEntry kAIVerbs[] = {
    {"aisetmovespeed", SetMoveSpeed},
    {"aisetdistractor", SetDistractor},
    {"aiaddalignmentpriority", AddAlignmentPriority},
    {"airemovealignmentpriority", RemoveAlignmentPriority},
    {"aisetmovepos", SetMovePos},
    {"aijump", Jump},
    {"aisetmoveframe", SetMoveFrame},
    {"aisetmovething", SetMoveThing},
    {"aisetlookpos", SetLookPos},
    {"aisetlookframe", SetLookFrame},
    {"aigetmovepos", GetMovePos},
    {"aisetmode", SetMode},
    {"aigetmode", GetMode},
    {"aiclearmode", ClearMode},
    {"aigetalignment", GetAlignment},
    {"aisetalignment", SetAlignment},
    {"aisetinterest", SetInterest},
    {"aigetinterest", GetInterest},
    {"firstthinginview", FirstThingInView},
    {"firstthingincone", FirstThingInCone},
    {"nextthinginview", NextThingInView},
    {"nextthingincone", NextThingInView},
    {"thingviewdot", ThingViewDot},
    {"aisetfiretarget", SetFireTarget},
    {"isaitargetinsight", IsAITargetInSight},
    {"aiflee", Flee},
    {"aisetclass", SetClass},
};

} // namespace

void drevCogVerbsAI_RegisterAll(drevCogSymbolTable* table)
{
    drevCogVerbs_RegisterTable(table, kAIVerbs, (int)(sizeof(kAIVerbs) / sizeof(kAIVerbs[0])));
}
