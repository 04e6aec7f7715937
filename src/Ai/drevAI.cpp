// The AI core: the instinct registry, the actor blocks with their free stack,
// the per-frame tick that runs each actor's instincts on their own timers,
// event dispatch, the distractor, frame points and the console listings.
#include "Ai/drevAI.h"

#include "Ai/drevAIClass.h"
#include "Ai/drevAIInstinct.h"
#include "Cog/drevCog.h"
#include "Engine/drevState.h"
#include "Gameplay/drevConsole.h"
#include "General/stdScan.h"
#include "General/stdTextFile.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A fixed pool of actor blocks; a block is in use while its thing is set. drevAI_highestActor is
// the highest block index the loops visit, or -1 when none is in use.
drevAIActor drevAI_aActors[DREVAI_MAX_ACTORS];
int drevAI_highestActor = -1;
drevAIAlignmentPriority drevAI_aAlignmentPriorities[DREVAI_NUM_PRIORITIES] = {};
int drevAI_bStarted;
int drevAI_bOpen;
float drevAI_playerAlignment = 1.0f;
drevThingRec* drevAI_pDistractor;

// The registry is allocated at start-up with room for DREVAI_MAX_INSTINCTS; the first
// drevAI_numInstincts entries are filled.
static drevAIInstinctRec* drevAI_aInstincts;
static int drevAI_numInstincts;
// Free block indices; the top is drevAI_aFreeStack[drevAI_numFree - 1].
static int drevAI_aFreeStack[DREVAI_MAX_ACTORS];
static int drevAI_numFree;

// ---- Blocks and the free stack -------------------------------------------------

namespace {

// The pointer and counts are cleared too, because ParseFrameParam refuses a frame count while
// aFrames is still set.
void drevAI_ReleaseFrames(drevAIActor* actor)
{
    drevWorld_FreeBlock(actor->aFrames);
    actor->aFrames = nullptr;
    actor->numFrames = 0;
    actor->sizeFrames = 0;
}

void drevAI_ClearBlocks()
{
    // The things may be gone already (a level's world is freed first), so
    // only the blocks are touched.
    for (drevAIActor& actor : drevAI_aActors) {
        // The frames are freed before the memset, which would otherwise lose their pointer.
        drevAI_ReleaseFrames(&actor);
        memset(&actor, 0, sizeof(actor));
    }
    // Popped from the top: block 0 first, then 1, 2 ...
    for (int i = 0; i < DREVAI_MAX_ACTORS; i++)
        drevAI_aFreeStack[i] = DREVAI_MAX_ACTORS - 1 - i;
    drevAI_numFree = DREVAI_MAX_ACTORS;
    drevAI_highestActor = -1;
}

// Say blocks 0 and 2 are in use and 2 is freed. The loop skips the empty block 1 and stops at 0.
void drevAI_LowerHighest()
{
    while (drevAI_highestActor >= 0 && !drevAI_aActors[drevAI_highestActor].thing)
        drevAI_highestActor--;
}

} // namespace

// ---- Start-up, levels and the registry ------------------------------------------

int drevAI_Startup()
{
    // A second start-up returns 0 without allocating or registering again.
    if (drevAI_bStarted)
        return 0;
    drevAI_aInstincts = (drevAIInstinctRec*)drevWorld_AllocArray(DREVAI_MAX_INSTINCTS, sizeof(drevAIInstinctRec));
    if (!drevAI_aInstincts)
        return 0;
    drevAI_numInstincts = 0;
    drevAI_bStarted = 1;
    // Registration runs after the array exists and the count is reset, so built-in instincts fill
    // the registry from entry 0.
    drevAIInstinct_Register();
    drevAI_ClearBlocks();
    drevAI_pDistractor = nullptr;
    drevAI_playerAlignment = 1.0f;
    return 1;
}

void drevAI_Shutdown()
{
    drevAI_ClearBlocks();
    drevWorld_FreeBlock(drevAI_aInstincts);
    drevAI_aInstincts = nullptr;
    drevAI_numInstincts = 0;
    drevAI_bStarted = 0;
    drevAI_bOpen = 0;
}

void drevAI_OpenImpl()
{
    // Opening before start-up, or while already open, does nothing.
    if (!drevAI_bStarted || drevAI_bOpen)
        return;
    drevAI_playerAlignment = 1.0f;
    drevAI_bOpen = 1;
}

// bStarted is left set, so the system can be opened again without a new start-up.
void drevAI_CloseImpl()
{
    drevAI_ClearBlocks();
    drevAI_pDistractor = nullptr;
    drevAI_bOpen = 0;
}

drevAIInstinctRec* drevAI_RegisterInstinctImpl(const char* name, drevAIInstinctFn handler, uint32_t modeMask,
                                               uint32_t excludedModeMask, uint32_t eventMask)
{
    // Returns null when the registry is missing or full, or the name is null. snprintf cuts a long
    // name to fit the entry.
    if (!drevAI_aInstincts || drevAI_numInstincts >= DREVAI_MAX_INSTINCTS || !name)
        return nullptr;
    // Entries are never removed, so the pointer stays valid until Shutdown frees the array.
    drevAIInstinctRec* entry = &drevAI_aInstincts[drevAI_numInstincts++];
    snprintf(entry->name, sizeof(entry->name), "%s", name);
    entry->handler = handler;
    entry->modeMask = modeMask;
    entry->excludedModeMask = excludedModeMask;
    entry->eventMask = eventMask;
    return entry;
}

drevAIInstinctRec* drevAI_FindInstinct(const char* name)
{
    if (!drevAI_aInstincts || !name)
        return nullptr;
    // A linear search; if two entries share a name, the first one registered wins.
    for (int i = 0; i < drevAI_numInstincts; i++)
        if (strcmp(drevAI_aInstincts[i].name, name) == 0)
            return &drevAI_aInstincts[i];
    return nullptr;
}

int drevAI_NumInstincts() { return drevAI_numInstincts; }

// ---- Actors ------------------------------------------------------------------------

void drevAI_NewActor(drevThingRec* thing)
{
    if (!thing)
        return;
    // A thing with no AI class, or arriving when the pool is used up, is switched to no control
    // instead of getting a block.
    if (!thing->aiClass || drevAI_numFree <= 0) {
        thing->controlType = DREVTHING_CONTROL_NONE;
        return;
    }
    int n = drevAI_aFreeStack[--drevAI_numFree];
    drevAIActor* actor = &drevAI_aActors[n];
    // The block's frames are released before it is cleared, so a new owner never inherits an old
    // frame array.
    drevAI_ReleaseFrames(actor);
    memset(actor, 0, sizeof(*actor));
    actor->thing = thing;
    actor->aiClass = thing->aiClass;
    actor->mode = DREVAI_MODE_INITIAL;
    actor->numInstincts = thing->aiClass->numInstincts;
    actor->moveSpeed = 1.5f;
    actor->homePos = thing->position;
    actor->homeLook = thing->orient.look;
    // Raising the high mark brings the new block into the loops.
    if (n > drevAI_highestActor)
        drevAI_highestActor = n;
    thing->aiActor = actor;
}

void drevAI_FreeActor(drevThingRec* thing)
{
    if (!thing || !thing->aiActor)
        return;
    drevAIActor* actor = thing->aiActor;
    thing->aiActor = nullptr;
    // The thing's link is cleared first. A pointer outside the pool, or a block already empty, is
    // not pushed, so no index is pushed twice.
    if (actor < drevAI_aActors || actor >= drevAI_aActors + DREVAI_MAX_ACTORS || !actor->thing)
        return;
    int n = (int)(actor - drevAI_aActors);
    drevAI_ReleaseFrames(actor);
    memset(actor, 0, sizeof(*actor));
    if (n == drevAI_highestActor)
        drevAI_LowerHighest();
    // This check keeps the push within the array.
    if (drevAI_numFree < DREVAI_MAX_ACTORS)
        drevAI_aFreeStack[drevAI_numFree++] = n;
}

void drevAI_SetActorClass(drevAIActor* actor, drevAIClassRec* aiClass)
{
    if (!actor || !aiClass)
        return;
    // Only the class and instinct count change; the per-instinct states in aInstincts keep their
    // values.
    actor->aiClass = aiClass;
    actor->numInstincts = aiClass->numInstincts;
    if (actor->thing)
        actor->thing->aiClass = aiClass;
}

namespace {

// ---- The drivers ---------------------------------------------------------------------

int drevAI_ThingGone(const drevThingRec* thing)
{
    return !thing || thing->type == DREVTHING_FREE || (thing->flags & (DREVTHING_REMOVED | DREVTHING_DEAD));
}

int drevAI_InstinctRuns(const drevAIActor* actor, const drevAIClassInstinct* entry,
                        const drevAIInstinctState* state)
{
    // For example, with mode 0x5, modeMask 0x4 and excludedModeMask 0x1, the mode bit matches but
    // the excluded bit also matches, so the instinct is skipped.
    return !(state->flags & DREVAIINSTINCT_DISABLED) && (entry->modeMask & actor->mode) &&
           !(entry->excludedModeMask & actor->mode);
}

} // namespace

void drevAI_RunInstincts(drevAIActor* actor)
{
    if (!actor || !actor->aiClass)
        return;
    uint32_t now = drevClock.totalMs;
    // earliest starts DREVAI_IDLE_MS ahead and drops to the soonest instinct timer. The tick skips
    // the actor until it is reached.
    uint32_t earliest = now + DREVAI_IDLE_MS;
    uint32_t mode = actor->mode;
    uint32_t count = actor->numInstincts;
    // The count is capped at the size of the per-actor state array.
    if (count > DREVAI_ACTOR_INSTINCTS)
        count = DREVAI_ACTOR_INSTINCTS;
    for (uint32_t i = 0; i < count; i++) {
        // The class is checked on every pass because a handler can clear it.
        if (!actor->aiClass)
            return;
        drevAIClassInstinct* entry = &actor->aiClass->aInstincts[i];
        drevAIInstinctState* state = &actor->aInstincts[i];
        if (!drevAI_InstinctRuns(actor, entry, state))
            continue;
        if (now >= state->nextUpdate) {
            // The one-second default is set before the handler runs, so the handler can replace
            // it.
            state->nextUpdate = now + 1000;
            int handled = entry->handler ? entry->handler(actor, entry, state, 0, 0) : 0;
            // When a handler reports it handled the call and the mode changed, MODE_CHANGED goes
            // out with the old mode. The loop then restarts under the new mode; i wraps from -1 to
            // 0 on the increment.
            if (handled && actor->mode != mode) {
                drevAI_SendEvent(actor, DREVAI_EVENT_MODE_CHANGED, (void*)(uintptr_t)mode);
                mode = actor->mode;
                now = drevClock.totalMs;
                i = (uint32_t)-1; // from instinct 0 again
                continue;
            }
            now = drevClock.totalMs;
        }
        // Instincts not yet due still lower earliest; skipped ones do not.
        if (state->nextUpdate < earliest)
            earliest = state->nextUpdate;
    }
    actor->nextUpdate = earliest;
}

void drevAI_TickImpl(float)
{
    if (drevAI_highestActor < 0)
        return;
    for (int n = 0; n <= drevAI_highestActor; n++) {
        drevAIActor* actor = &drevAI_aActors[n];
        drevThingRec* thing = actor->thing;
        // Blocks are skipped without a class, when the thing is gone or has health at or below
        // zero, or when the mode is asleep or disabled.
        if (!actor->aiClass || drevAI_ThingGone(thing) || thing->actor.health <= 0.0f ||
            (actor->mode & (DREVAI_MODE_ASLEEP | DREVAI_MODE_DISABLED)))
            continue;
        // The thing's cog gets DREVAI_INTEREST_GONE. This code does not clear actor->interest, so
        // the message recurs on each tick while the interest stays gone.
        if (actor->interest && drevAI_ThingGone(actor->interest))
            drevCog_SendToThingEx(thing, nullptr, DREVCOG_MSG_AIEVENT, DREVAI_INTEREST_GONE, 0.0f, 0.0f, 0.0f);
        if (drevClock.totalMs >= actor->nextUpdate)
            drevAI_RunInstincts(actor);
    }
}

namespace {

// One delivery of an event; the flags as they were before it, for the
// mode-changed pass that may follow.
int drevAI_DeliverEvent(drevAIActor* actor, int event, intptr_t argument, uint32_t* before)
{
    drevThingRec* thing = actor->thing;
    // A refused delivery returns 0, which ends the loop in drevAI_SendEventImpl.
    if (drevAI_ThingGone(thing) || (drevGameState[DREVGAME_DEBUG] & DREVGAME_AI_OFF) ||
        thing->actor.health <= 0.0f || (actor->mode & DREVAI_MODE_DISABLED))
        return 0;
    *before = actor->mode;
    // A sleeping actor accepts only AWARE, which clears the asleep bit and is then delivered.
    if (actor->mode & DREVAI_MODE_ASLEEP) {
        if (event != DREVAI_EVENT_AWARE)
            return 0;
        actor->mode &= ~DREVAI_MODE_ASLEEP;
    }
    if (event == DREVAI_EVENT_MODE_CHANGED)
        drevCog_SendToThingEx(thing, nullptr, DREVCOG_MSG_AIEVENT, (float)actor->mode, 0.0f, 0.0f, 0.0f);
    uint32_t count = actor->numInstincts;
    if (count > DREVAI_ACTOR_INSTINCTS)
        count = DREVAI_ACTOR_INSTINCTS;
    // Handlers run in class order, and the first one to return nonzero stops the rest.
    for (uint32_t i = 0; i < count && actor->aiClass; i++) {
        drevAIClassInstinct* entry = &actor->aiClass->aInstincts[i];
        drevAIInstinctState* state = &actor->aInstincts[i];
        if ((state->flags & DREVAIINSTINCT_DISABLED) || !((uint32_t)event & entry->eventMask) || !entry->handler)
            continue;
        if (entry->handler(actor, entry, state, event, argument))
            break;
    }
    return 1;
}

} // namespace

void drevAI_SendEventImpl(drevAIActor* actor, uint32_t events, void* arg)
{
    if (!actor || !actor->aiClass)
        return;
    int event = (int)events;
    intptr_t argument = (intptr_t)arg;
    uint32_t before = 0;
    // Delivery repeats while each pass changes the mode, sending MODE_CHANGED with the previous
    // mode. For example, AWARE to a sleeping actor clears the asleep bit, so a MODE_CHANGED pass
    // always follows.
    while (drevAI_DeliverEvent(actor, event, argument, &before) && actor->aiClass && actor->mode != before) {
        event = DREVAI_EVENT_MODE_CHANGED;
        argument = (intptr_t)before;
    }
}

void drevAI_SetPlayerAlignmentImpl(float alignment) { drevAI_playerAlignment = alignment; }

void drevAI_SetDistractor(drevThingRec* thing)
{
    drevThingRec* player = drevPlayer_pLocalThing;
    // Actors aimed at the old distractor go back to the player first. Only then do actors aimed at
    // the player move to the new one, so a null thing just undoes the old distractor.
    for (int n = 0; n <= drevAI_highestActor; n++) {
        drevAIActor* actor = &drevAI_aActors[n];
        if (actor->thing && drevAI_pDistractor && actor->target == drevAI_pDistractor)
            actor->target = player;
    }
    if (thing)
        for (int n = 0; n <= drevAI_highestActor; n++) {
            drevAIActor* actor = &drevAI_aActors[n];
            if (actor->thing && player && actor->target == player)
                actor->target = thing;
        }
    drevAI_pDistractor = thing;
}

// ---- Frame points ----------------------------------------------------------------------

int drevAI_ParseFrameParam(const stdTextFileArg* token, drevThingRec* thing, int paramId)
{
    if (!token || !token->value || !thing || !thing->aiActor)
        return 0;
    drevAIActor* actor = thing->aiActor;
    if (paramId == DREVPARAM_NUMFRAMES) {
        int count = 0;
        // The frame array is set once: a second count, a non-number, or a count outside 1..65536
        // is refused.
        if (actor->aFrames || stdScan_Format(token->value, "%d", &count) != 1 || count < 1 || count > 0x10000)
            return drevThing_ParamRefused(token);
        actor->aFrames = (rendVector3*)drevWorld_AllocArray(count, sizeof(rendVector3));
        if (!actor->aFrames)
            return 0;
        actor->sizeFrames = (uint32_t)count;
        actor->numFrames = 0;
        return 1;
    }
    if (paramId == DREVPARAM_FRAME) {
        rendVector3 point{};
        // For example, after a count of 2, a third "(x/y/z)" point is refused because the array is
        // full.
        if (!actor->aFrames || actor->numFrames >= actor->sizeFrames ||
            stdScan_Format(token->value, "(%f/%f/%f)", &point.x, &point.y, &point.z) != 3)
            return drevThing_ParamRefused(token);
        actor->aFrames[actor->numFrames++] = point;
        return 1;
    }
    // Other parameter ids return 0 without calling drevThing_ParamRefused.
    return 0;
}

namespace {

// ---- Console listings ------------------------------------------------------------------

void drevAI_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void drevAI_Printf(const char* format, ...)
{
    // Text longer than 511 characters is cut by vsnprintf.
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    drevConsole_Print(text);
}

} // namespace

int drevAI_ListCommand(const char*)
{
    if (!drevAI_bOpen) {
        drevConsole_Print("AI system not open.\n");
        return 0;
    }
    drevConsole_Print("Active AI things:\n");
    for (int n = 0; n <= drevAI_highestActor; n++) {
        const drevAIActor* actor = &drevAI_aActors[n];
        if (!actor->aiClass || !actor->thing)
            continue;
        // The mode is printed as the block's flags.
        drevAI_Printf("Block %2d: Class '%s', Owner '%s' (%d), Flags 0x%x\n", n, actor->aiClass->name,
                      actor->thing->name, actor->thing->index, actor->mode);
    }
    return 1;
}

int drevAI_StatusCommand(const char* args)
{
    int n = -1;
    // A missing or non-numeric argument, a closed system, or an index outside 0..highest prints
    // the message and returns 0. An empty block still returns 1.
    if (!args || stdScan_Format(args, "%d", &n) != 1 || !drevAI_bOpen || n < 0 || n > drevAI_highestActor) {
        drevConsole_Print("cannot process AIStatus command.\n");
        return 0;
    }
    const drevAIActor* actor = &drevAI_aActors[n];
    if (!actor->thing || !actor->aiClass) {
        drevConsole_Print("That AI block is not currently active.\n");
        return 1;
    }
    drevAI_Printf("AI Status dump for thing %d (%s).\n", actor->thing->index, actor->thing->name);
    drevAI_Printf("Class '%s', Flags=0x%x, Moods %d/%d/%d, NextUpdate=%d\n", actor->aiClass->name, actor->mode,
                  actor->moods[0], actor->moods[1], actor->moods[2], (int)actor->nextUpdate);
    drevConsole_Print("Current instincts:\n");
    uint32_t count = actor->numInstincts < DREVAI_ACTOR_INSTINCTS ? actor->numInstincts : DREVAI_ACTOR_INSTINCTS;
    for (uint32_t i = 0; i < count; i++) {
        const drevAIInstinctState* s = &actor->aInstincts[i];
        const drevAIClassInstinct* e = &actor->aiClass->aInstincts[i];
        drevAI_Printf("Instinct %d: Params: %f/%f/%f/%f, nextUpdate=%d, mask=0x%x, mode=0x%x.\n", (int)i,
                      (double)s->params[0], (double)s->params[1], (double)s->params[2], (double)s->params[3],
                      (int)s->nextUpdate, e->eventMask, e->modeMask);
    }
    return 1;
}

// The public entry points go through the drevAI_calls table rather than the Impl functions, so
// whatever that table holds decides the behaviour.
void drevAI_Open() { drevAI_calls.open(); }
void drevAI_Close() { drevAI_calls.close(); }
void drevAI_Tick(float frameSecs) { drevAI_calls.tick(frameSecs); }
drevAIInstinctRec* drevAI_RegisterInstinct(const char* name, drevAIInstinctFn handler, uint32_t modeMask,
                                           uint32_t excludedModeMask, uint32_t eventMask)
{
    return drevAI_calls.registerInstinct(name, handler, modeMask, excludedModeMask, eventMask);
}
void drevAI_SendEvent(drevAIActor* actor, uint32_t events, void* arg) { drevAI_calls.sendEvent(actor, events, arg); }
void drevAI_SetPlayerAlignment(float alignment) { drevAI_calls.setPlayerAlignment(alignment); }
