// The script machine's run loop, calls and value stack.
#include "Cog/drevCogInterp.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "Cog/drevCogBytecode.h"
#include "Cog/drevCogParse.h"
#include "Engine/drevGameHooks.h"
#include "Engine/drevSound.h"
#include "Engine/drevState.h"
#include "Platform/platFpu.h"
#include "Render/rendKeyframe.h"
#include "Render/rendMaterial.h"
#include "Render/rendModel.h"
#include "World/drevScriptMsg.h"
#include "World/drevWorld.h"

// Zero turns tracing off, and TraceBegin and TraceEnd then write nothing.
stdFile_t drevCogInterp_traceFile = 0;

// An index with the static bit goes to drevSound_GetByIndex with the bit still set. Any other
// index must fall inside the given world's array, and a negative one gives null.
drevSoundRec* drevCogInterp_SoundAt(drevWorldRec* world, int32_t index)
{
    // Sounds of the static world carry its bit in the index.
    if (index >= 0 && (index & DREVWORLD_STATIC_INDEX))
        return drevSound_GetByIndex(index);
    if (!world || !world->aSounds || index < 0 || index >= world->numSounds)
        return nullptr;
    return &world->aSounds[index];
}
// The default forwards to drevGameHooks_calls at call time, so a later change to that hook is
// still followed. drevCogInterp_calls is a writable copy, so the lookup behind
// drevCogInterp_AIClassAt can be replaced.
constexpr drevCogInterpCalls drevCogInterp_defaultCalls = {
    .aiClassAt = [](drevWorldRec* world, int32_t index) {
        return drevGameHooks_calls.aiClassAt(world, index);
    },
};
drevCogInterpCalls drevCogInterp_calls = drevCogInterp_defaultCalls;

drevAIClassRec* drevCogInterp_AIClassAt(drevWorldRec* world, int32_t index)
{
    return drevCogInterp_calls.aiClassAt(world, index);
}

namespace {

// Trace texts of the engine's messages, in id order; three differ from the
// script names ("activate", "load", "deactivate").
struct TraceName {
    drevCogMsg id;
    const char* text;
};
constexpr TraceName kMessageNames[] = {
    {DREVCOG_MSG_NONE, "invalid"},
    {DREVCOG_MSG_ACTIVATED, "activate"},
    {DREVCOG_MSG_REMOVED, "removed"},
    {DREVCOG_MSG_STARTUP, "startup"},
    {DREVCOG_MSG_TIMER, "timer"},
    {DREVCOG_MSG_BLOCKED, "blocked"},
    {DREVCOG_MSG_ENTERED, "entered"},
    {DREVCOG_MSG_EXITED, "exited"},
    {DREVCOG_MSG_CROSSED, "crossed"},
    {DREVCOG_MSG_SIGHTED, "sighted"},
    {DREVCOG_MSG_DAMAGED, "damaged"},
    {DREVCOG_MSG_ARRIVED, "arrived"},
    {DREVCOG_MSG_KILLED, "killed"},
    {DREVCOG_MSG_PULSE, "pulse"},
    {DREVCOG_MSG_TOUCHED, "touched"},
    {DREVCOG_MSG_CREATED, "created"},
    {DREVCOG_MSG_LOADING, "load"},
    {DREVCOG_MSG_SELECTED, "selected"},
    {DREVCOG_MSG_DESELECTED, "deselected"},
    {DREVCOG_MSG_AUTOSELECT, "autoselect"},
    {DREVCOG_MSG_CHANGED, "changed"},
    {DREVCOG_MSG_DEACTIVATED, "deactivate"},
    {DREVCOG_MSG_SHUTDOWN, "shutdown"},
    {DREVCOG_MSG_RESPAWN, "respawn"},
    {DREVCOG_MSG_AIEVENT, "aievent"},
    {DREVCOG_MSG_SKILL, "skill"},
    {DREVCOG_MSG_TAKEN, "taken"},
    {DREVCOG_MSG_USER0, "user0"},
    {DREVCOG_MSG_USER1, "user1"},
    {DREVCOG_MSG_USER2, "user2"},
    {DREVCOG_MSG_USER3, "user3"},
    {DREVCOG_MSG_USER4, "user4"},
    {DREVCOG_MSG_USER5, "user5"},
    {DREVCOG_MSG_USER6, "user6"},
    {DREVCOG_MSG_USER7, "user7"},
    {DREVCOG_MSG_NEWPLAYER, "newplayer"},
    {DREVCOG_MSG_FIRE, "fire"},
    {DREVCOG_MSG_JOIN, "join"},
    {DREVCOG_MSG_LEAVE, "leave"},
    {DREVCOG_MSG_SPLASH, "splash"},
    {DREVCOG_MSG_TRIGGER, "trigger"},
    {DREVCOG_MSG_PREBLOCK, "preblock"},
    {DREVCOG_MSG_ESCAPED, "escaped"},
    {DREVCOG_MSG_ATTACHKILLED, "attachkilled"},
    {DREVCOG_MSG_PLAYERACTION, "playeraction"},
};

// Checked at compile time so that drevCogInterp_MessageName can index the array directly by id.
constexpr bool TraceNamesInIdOrder()
{
    for (size_t i = 0; i < std::size(kMessageNames); i++)
        if (kMessageNames[i].id != (int32_t)i)
            return false;
    return true;
}
// Each engine message from 0 to DREVCOG_MSG_LAST_ENGINE needs exactly one entry.
static_assert(std::size(kMessageNames) == DREVCOG_MSG_LAST_ENGINE + 1, "a trace name for every engine message");
static_assert(TraceNamesInIdOrder(), "trace names out of id order");

// What a reference that names no symbol reads as.
const drevCogValue kZeroValue = {DREVCOG_VALUE_INT, {.intValue = 0}};

// Follows one reference only: a symbol whose value is itself a reference is returned as it stands.
// An unknown id reads as integer 0.
inline const drevCogValue* Resolve(const drevCogRec* cog, const drevCogValue* value)
{
    if (value->type != DREVCOG_VALUE_SYMBOL)
        return value;
    const drevCogSymbol* symbol = drevCogInterp_GetSymbol(cog, value->symbolId);
    return symbol ? &symbol->value : &kZeroValue;
}

// Vectors, strings and verbs read as 0.0.
inline float ValueFlex(const drevCogValue* v)
{
    if (v->type == DREVCOG_VALUE_FLEX)
        return v->flex;
    if (v->type == DREVCOG_VALUE_INT)
        return (float)v->intValue;
    return 0.0f;
}

// Types other than integer and flex read as -1, the same value an empty stack gives.
inline int32_t ValueInt(const drevCogValue* v)
{
    if (v->type == DREVCOG_VALUE_INT)
        return v->intValue;
    if (v->type == DREVCOG_VALUE_FLEX)
        return platFpu_FloorHeld(v->flex);
    return -1;
}

// Copies only the payload words the type uses: a value just pushed was
// written word by word, and reading it back whole would stall the copy.
inline void CopyValue(drevCogValue* out, const drevCogValue* in)
{
    out->type = in->type;
    switch (in->type) {
    case DREVCOG_VALUE_VERB: out->verb = in->verb; break;
    case DREVCOG_VALUE_STRING: out->text = in->text; break;
    case DREVCOG_VALUE_VECTOR: memcpy(out->vector, in->vector, sizeof(out->vector)); break;
    default: out->intValue = in->intValue; break;
    }
}

// Pops from the record's stack, null when it is empty.
inline const drevCogValue* PopTop(drevCogRec* cog)
{
    if (cog->stackCount == 0)
        return nullptr;
    // The pointer is into the slot just released and stays valid until the next push reuses it.
    return &cog->stack[--cog->stackCount];
}

// Makes room at the top of a full stack by dropping the bottom entry.
inline uint32_t MakeRoom(drevCogValue* stack, uint32_t count)
{
    if (count < DREVCOG_STACK_SIZE)
        return count;
    // When count equals DREVCOG_STACK_SIZE, the oldest value is lost, the rest move down one slot
    // and DREVCOG_STACK_SIZE - 1 is returned, so a push never fails.
    memmove(stack, stack + 1, sizeof(drevCogValue) * (DREVCOG_STACK_SIZE - 1));
    return DREVCOG_STACK_SIZE - 1;
}

// A set static bit is stripped and the static world is chosen. -1 is excluded because all its bits
// are set, the static bit included. Otherwise the current world is returned and the index is
// unchanged.
drevWorldRec* WorldOfIndex(int32_t* index, bool staticAllowed)
{
    if (staticAllowed && *index != -1 && (*index & DREVWORLD_STATIC_INDEX)) {
        *index &= ~DREVWORLD_STATIC_INDEX;
        return drevMain_pStaticWorld;
    }
    return drevMain_pCurrentWorld;
}

void TraceText(const char* text, int n)
{
    // A negative snprintf result or an empty text writes nothing.
    if (n > 0 && stdPlatform_pHS && stdPlatform_pHS->fileWrite)
        stdPlatform_pHS->fileWrite(drevCogInterp_traceFile, text, (size_t)n);
}

void TraceBegin(const drevCogRec* cog)
{
    if (!drevCogInterp_traceFile)
        return;
    char text[128];
    int n = snprintf(text, sizeof(text), "Begin: %s (msg=%s)\n", cog->name, drevCogInterp_MessageName(cog->messageId));
    // snprintf returns the untruncated length, so it is clamped to what the buffer holds.
    TraceText(text, n < (int)sizeof(text) ? n : (int)sizeof(text) - 1);
}

void TraceEnd(const drevCogRec* cog)
{
    if (!drevCogInterp_traceFile)
        return;
    char text[64];
    int n = snprintf(text, sizeof(text), "  End: %s\n", cog->name);
    TraceText(text, n < (int)sizeof(text) ? n : (int)sizeof(text) - 1);
}

} // namespace

const char* drevCogInterp_MessageName(int messageId)
{
    // Ids beyond the engine's messages get "***MISSING***".
    if (messageId >= 0 && messageId < (int)std::size(kMessageNames))
        return kMessageNames[messageId].text;
    return "***MISSING***";
}

drevCogSymbol* drevCogInterp_GetSymbol(const drevCogRec* cog, uint32_t id)
{
    return drevCogParse_GetSymbol(cog->symbolTable, id);
}

// ---------------------------------------------------------------- pushes and pops

int drevCogInterp_PushValue(drevCogRec* cog, const drevCogValue* value)
{
    drevCogValue copy = *value; // the value may live in the stack itself
    // MakeRoom may move every entry down one slot, which is why the copy is taken first.
    uint32_t n = MakeRoom(cog->stack, cog->stackCount);
    cog->stack[n] = copy;
    cog->stackCount = n + 1;
    return (int)cog->stackCount;
}

int drevCogInterp_PushInt(drevCogRec* cog, int32_t value)
{
    drevCogValue v;
    v.type = DREVCOG_VALUE_INT;
    v.intValue = value;
    return drevCogInterp_PushValue(cog, &v);
}

int drevCogInterp_PushFlex(drevCogRec* cog, float value)
{
    drevCogValue v;
    v.type = DREVCOG_VALUE_FLEX;
    v.flex = value;
    return drevCogInterp_PushValue(cog, &v);
}

int drevCogInterp_PushVector(drevCogRec* cog, float x, float y, float z)
{
    drevCogValue v;
    v.type = DREVCOG_VALUE_VECTOR;
    v.vector[0] = x;
    v.vector[1] = y;
    v.vector[2] = z;
    return drevCogInterp_PushValue(cog, &v);
}

// Leaves a symbol reference unresolved, unlike drevCogInterp_PopValue.
int drevCogInterp_PopRaw(drevCogRec* cog, drevCogValue* out)
{
    const drevCogValue* top = PopTop(cog);
    if (!top)
        return 0;
    *out = *top;
    return 1;
}

int drevCogInterp_PopValue(drevCogRec* cog, drevCogValue* out)
{
    const drevCogValue* top = PopTop(cog);
    if (!top)
        return 0;
    *out = *Resolve(cog, top);
    return 1;
}

// An empty stack gives 0.0.
float drevCogInterp_PopFlex(drevCogRec* cog)
{
    const drevCogValue* top = PopTop(cog);
    return top ? ValueFlex(Resolve(cog, top)) : 0.0f;
}

// An empty stack gives -1.
int32_t drevCogInterp_PopInt(drevCogRec* cog)
{
    const drevCogValue* top = PopTop(cog);
    return top ? ValueInt(Resolve(cog, top)) : -1;
}

int drevCogInterp_PopVector(drevCogRec* cog, float out[3])
{
    const drevCogValue* top = PopTop(cog);
    const drevCogValue* v = top ? Resolve(cog, top) : nullptr;
    // On an empty stack or a non-vector value, out is zeroed and 0 is returned.
    if (!v || v->type != DREVCOG_VALUE_VECTOR) {
        out[0] = out[1] = out[2] = 0.0f;
        return 0;
    }
    out[0] = v->vector[0];
    out[1] = v->vector[1];
    out[2] = v->vector[2];
    return 1;
}

const char* drevCogInterp_PopString(drevCogRec* cog)
{
    const drevCogValue* top = PopTop(cog);
    // Unlike the other pops, the reference is not resolved first: only a direct reference to a
    // string symbol gives its text.
    if (!top || top->type != DREVCOG_VALUE_SYMBOL)
        return nullptr;
    const drevCogSymbol* symbol = drevCogInterp_GetSymbol(cog, top->symbolId);
    return symbol && symbol->value.type == DREVCOG_VALUE_STRING ? symbol->value.text : nullptr;
}

// Gives 0 when the top is not a reference; the value is popped either way.
uint32_t drevCogInterp_PopSymbolId(drevCogRec* cog)
{
    const drevCogValue* top = PopTop(cog);
    return top && top->type == DREVCOG_VALUE_SYMBOL ? top->symbolId : 0;
}

// Returns the named symbol's own value, so a verb can write through it.
drevCogValue* drevCogInterp_PopAddress(drevCogRec* cog)
{
    const drevCogValue* top = PopTop(cog);
    if (!top || top->type != DREVCOG_VALUE_SYMBOL)
        return nullptr;
    drevCogSymbol* symbol = drevCogInterp_GetSymbol(cog, top->symbolId);
    return symbol ? &symbol->value : nullptr;
}

// ---------------------------------------------------------------- record pops

drevCogRec* drevCogInterp_PopCog(drevCogRec* cog)
{
    // WorldOfIndex strips the static bit before the bounds checks, so the static world's cogs are
    // reachable.
    int32_t index = drevCogInterp_PopInt(cog);
    drevWorldRec* world = WorldOfIndex(&index, true);
    if (index == -1 || !world || index < 0 || index >= world->numCogs || !world->aCogs)
        return nullptr;
    return &world->aCogs[index];
}

drevThingRec* drevCogInterp_PopThing(drevCogRec* cog)
{
    // Things come only from the current world. The index must also not exceed lastThing, and a
    // DREVTHING_FREE slot gives null.
    int32_t index = drevCogInterp_PopInt(cog);
    drevWorldRec* world = drevMain_pCurrentWorld;
    if (!world || !world->aThings || index < 0 || index > world->lastThing || index >= world->numThings)
        return nullptr;
    drevThingRec* thing = &world->aThings[index];
    return thing->type != DREVTHING_FREE ? thing : nullptr;
}

drevThingRec* drevCogInterp_PopTemplate(drevCogRec* cog)
{
    int32_t index = drevCogInterp_PopInt(cog);
    drevWorldRec* world = WorldOfIndex(&index, true);
    // Index 0 is rejected along with negatives.
    if (!world || !world->aTemplates || index < 1 || index >= world->numTemplates)
        return nullptr;
    return &world->aTemplates[index];
}

drevSoundRec* drevCogInterp_PopSound(drevCogRec* cog)
{
    int32_t index = drevCogInterp_PopInt(cog);
    drevWorldRec* world = WorldOfIndex(&index, true);
    // The static bit has already been stripped, so drevCogInterp_SoundAt indexes the chosen
    // world's own array.
    if (!world || index < 0 || index >= world->numSounds)
        return nullptr;
    return drevCogInterp_SoundAt(world, index);
}

drevSectorRec* drevCogInterp_PopSector(drevCogRec* cog)
{
    int32_t index = drevCogInterp_PopInt(cog);
    drevWorldRec* world = drevMain_pCurrentWorld;
    if (!world || !world->aSectors || index < 0 || index >= world->numSectors)
        return nullptr;
    return &world->aSectors[index];
}

drevSurfaceRec* drevCogInterp_PopSurface(drevCogRec* cog)
{
    int32_t index = drevCogInterp_PopInt(cog);
    drevWorldRec* world = drevMain_pCurrentWorld;
    if (!world || !world->aSurfaces || index < 0 || index >= world->numSurfaces)
        return nullptr;
    return &world->aSurfaces[index];
}

rendMaterial* drevCogInterp_PopMaterial(drevCogRec* cog)
{
    int32_t index = drevCogInterp_PopInt(cog);
    drevWorldRec* world = WorldOfIndex(&index, true);
    if (!world || !world->aMaterials || index < 0 || index >= world->numMaterials)
        return nullptr;
    return &world->aMaterials[index];
}

rendModel* drevCogInterp_PopModel(drevCogRec* cog)
{
    int32_t index = drevCogInterp_PopInt(cog);
    drevWorldRec* world = WorldOfIndex(&index, true);
    if (!world || !world->aModels || index < 0 || index >= world->numModels)
        return nullptr;
    return &world->aModels[index];
}

rendKeyframe* drevCogInterp_PopKeyframe(drevCogRec* cog)
{
    int32_t index = drevCogInterp_PopInt(cog);
    drevWorldRec* world = WorldOfIndex(&index, true);
    if (!world || !world->aKeyframes || index < 0 || index >= world->numKeyframes)
        return nullptr;
    return &world->aKeyframes[index];
}

drevAIClassRec* drevCogInterp_PopAIClass(drevCogRec* cog)
{
    // AI classes come only from the current world, through the replaceable lookup.
    int32_t index = drevCogInterp_PopInt(cog);
    drevWorldRec* world = drevMain_pCurrentWorld;
    if (!world || index < 0 || index >= world->numAIClasses)
        return nullptr;
    return drevCogInterp_AIClassAt(world, index);
}

// ---------------------------------------------------------------- calls

uint32_t drevCogInterp_FetchWord(drevCogRec* cog)
{
    const drevCogScriptRec* script = cog->script;
    // The final word is never read. Once codePos reaches codeLength - 1, or the script is missing
    // or empty, a return is handed back and codePos does not move. With codeLength 10 and codePos
    // 9, the result is DREVCOG_OP_RET.
    if (!script || !script->code || script->codeLength == 0 || cog->codePos >= script->codeLength - 1)
        return DREVCOG_OP_RET;
    return script->code[cog->codePos++];
}

void drevCogInterp_PushCall(drevCogRec* cog)
{
    // At full depth no frame is saved.
    if (cog->callDepth >= DREVCOG_CALL_DEPTH)
        return;
    // Clearing the request here means only a wakeup asked for during the nested call can wake the
    // restored caller in drevCogInterp_Return.
    drevCog_bWakeupRequested = 0;
    drevCogCallFrame* frame = &cog->calls[cog->callDepth++];
    frame->codePos = cog->codePos;
    frame->runState = cog->runState;
    frame->waitArg = cog->waitArg;
    frame->messageId = cog->messageId;
}

void drevCogInterp_Return(drevCogRec* cog)
{
    // Returning with no saved frame ends the cog.
    if (cog->callDepth == 0) {
        cog->runState = DREVCOG_STOPPED;
        return;
    }
    const drevCogCallFrame* frame = &cog->calls[--cog->callDepth];
    cog->codePos = frame->codePos;
    cog->runState = frame->runState;
    cog->waitArg = frame->waitArg;
    cog->messageId = frame->messageId;
    // A sleeping caller resumes running only when the pending wakeup names this cog, and the
    // request is then consumed.
    if (drevCog_bWakeupRequested && cog->runState == DREVCOG_SLEEPING && drevCog_pWakeupCog == cog) {
        cog->runState = DREVCOG_RUNNING;
        drevCog_bWakeupRequested = 0;
    }
}

void drevCogInterp_ClearStack(drevCogRec* cog) { cog->stackCount = 0; }

// ---------------------------------------------------------------- the run loop

namespace {

// The loop keeps the position and the stack count in locals and hands them
// back to the record around everything that may look at it (verbs, returns).
struct Machine {
    drevCogRec* cog;
    const uint32_t* code;
    uint32_t last; // the position of the final return word
    uint32_t pos;
    uint32_t sp;
    drevCogValue* stack;
    // The two tables a reference can name; neither moves while a cog runs.
    drevCogSymbol* ownSymbols;
    uint32_t ownCount;
    drevCogSymbol* globalSymbols;
    uint32_t globalCount;

    // Caches both tables' arrays and counts, and Symbol reads only these copies.
    void LoadTables()
    {
        const drevCogSymbolTable* own = cog->symbolTable;
        ownSymbols = own ? own->symbols : nullptr;
        ownCount = own ? own->count : 0;
        const drevCogSymbolTable* global = drevCog_pSymbolTable;
        globalSymbols = global ? global->symbols : nullptr;
        globalCount = global ? global->count : 0;
    }
    // Ids below DREVCOG_GLOBAL_ID_BASE index the cog's own table. Others index the global table
    // after the base is subtracted, so DREVCOG_GLOBAL_ID_BASE + 3 is global entry 3. Out-of-range
    // ids give null.
    drevCogSymbol* Symbol(uint32_t id) const
    {
        if (id < DREVCOG_GLOBAL_ID_BASE)
            return id < ownCount ? &ownSymbols[id] : nullptr;
        id -= DREVCOG_GLOBAL_ID_BASE;
        return id < globalCount ? &globalSymbols[id] : nullptr;
    }
    const drevCogValue* Resolved(const drevCogValue* v) const
    {
        if (v->type != DREVCOG_VALUE_SYMBOL)
            return v;
        const drevCogSymbol* symbol = Symbol(v->symbolId);
        return symbol ? &symbol->value : &kZeroValue;
    }

    // Everything is reread, since a verb or a return may have changed the record's position, stack
    // count or tables.
    void Load()
    {
        LoadTables();
        const drevCogScriptRec* script = cog->script;
        code = script ? script->code : nullptr;
        // Without code, last is 0 and Fetch always returns DREVCOG_OP_RET.
        last = code && script->codeLength ? script->codeLength - 1 : 0;
        pos = cog->codePos;
        sp = cog->stackCount;
        stack = cog->stack;
    }
    void Store()
    {
        cog->codePos = pos;
        cog->stackCount = sp;
    }
    // Follows the same rule as drevCogInterp_FetchWord: the final word is never read, and any
    // position at or past it fetches a return.
    uint32_t Fetch() { return pos < last ? code[pos++] : (uint32_t)DREVCOG_OP_RET; }

    // The pointer is into the released slot, which stays intact until the next push.
    const drevCogValue* Pop() { return sp ? &stack[--sp] : nullptr; }
    float PopFlex()
    {
        const drevCogValue* v = Pop();
        return v ? ValueFlex(Resolved(v)) : 0.0f;
    }
    int32_t PopInt()
    {
        const drevCogValue* v = Pop();
        return v ? ValueInt(Resolved(v)) : -1;
    }
    drevCogValue* PushSlot()
    {
        sp = MakeRoom(stack, sp);
        return &stack[sp++];
    }
    void PushInt(int32_t value)
    {
        drevCogValue* v = PushSlot();
        v->type = DREVCOG_VALUE_INT;
        v->intValue = value;
    }
    void PushFlex(float value)
    {
        drevCogValue* v = PushSlot();
        v->type = DREVCOG_VALUE_FLEX;
        v->flex = value;
    }
    void PushSymbol(uint32_t id)
    {
        drevCogValue* v = PushSlot();
        v->type = DREVCOG_VALUE_SYMBOL;
        v->symbolId = id;
    }

    void Index()
    {
        // The index is popped before the base, so the base is the deeper value. A base that is not
        // a reference counts as id 0.
        int32_t i = PopInt();
        const drevCogValue* base = Pop();
        uint32_t baseId = base && base->type == DREVCOG_VALUE_SYMBOL ? base->symbolId : 0;
        PushSymbol(drevCogParse_OffsetSymbolId(baseId, i));
    }
    void CallVerb()
    {
        // The callee is on top, above its arguments. A callee that is not a verb is dropped and
        // its arguments stay on the stack.
        const drevCogValue* callee = Pop();
        if (!callee || callee->type != DREVCOG_VALUE_SYMBOL)
            return;
        const drevCogSymbol* symbol = Symbol(callee->symbolId);
        if (!symbol || symbol->value.type != DREVCOG_VALUE_VERB || !symbol->value.verb)
            return;
        // The verb works on the record, so the locals are written back first and reread
        // afterwards, since it may pop arguments, push results or change the position and run
        // state.
        Store();
        symbol->value.verb(cog);
        Load();
    }
    void Assign()
    {
        // The value is on top and the target reference below it. A target that is not a reference
        // drops both.
        const drevCogValue* v = Pop();
        if (!v)
            return;
        // The popped slot stays intact below the next push.
        const drevCogValue* value = Resolved(v);
        const drevCogValue* target = Pop();
        if (!target || target->type != DREVCOG_VALUE_SYMBOL)
            return;
        // A string's text belongs to the script table that holds it, which
        // goes with its world; the global table outlives every world.
        if (value->type == DREVCOG_VALUE_STRING && target->symbolId >= DREVCOG_GLOBAL_ID_BASE)
            return;
        drevCogSymbol* symbol = Symbol(target->symbolId);
        if (symbol)
            CopyValue(&symbol->value, value);
    }
    void PushVector()
    {
        float xyz[3];
        for (float& f : xyz) {
            // The three words are read in place with the same bound as Fetch, and pos moves past
            // all three even at the end.
            uint32_t bits = pos < last ? code[pos] : (uint32_t)DREVCOG_OP_RET;
            memcpy(&f, &bits, sizeof(f));
            pos++;
        }
        drevCogValue* v = PushSlot();
        v->type = DREVCOG_VALUE_VECTOR;
        memcpy(v->vector, xyz, sizeof(xyz));
    }
    void Return()
    {
        if (cog->flags & DREVCOG_FLAG_TRACE)
            drevCog_ConsolePrintf("Cog %s: Returned from depth %d.\n", cog->name, (int)cog->callDepth);
        // Store comes before and Load after, so the loop continues with the restored frame's
        // position and stack count.
        Store();
        drevCogInterp_Return(cog);
        Load();
    }
    void Call()
    {
        // At full depth the target word is still consumed, so running continues past the call.
        if (cog->callDepth >= DREVCOG_CALL_DEPTH) {
            Fetch();
            return;
        }
        uint32_t target = Fetch();
        // A target outside the code is skipped the same way.
        if (!cog->script || target >= cog->script->codeLength)
            return;
        // pos now points past the operand, so the frame saved by drevCogInterp_PushCall resumes
        // after the call.
        Store();
        drevCogInterp_PushCall(cog);
        pos = target;
    }
};

} // namespace

// -1 means no bound. A nonnegative value is the number of instructions left across all runs and
// drops by one per instruction. With a budget of 2, two instructions run and the third check stops
// the cog.
int64_t drevCogInterp_stepBudget = -1;

namespace {

// A spent bound stops the cog where it stands, its calls forgotten; the run
// that called into it finds the bound spent as well and stops in turn.
void StopSpent(drevCogRec* cog)
{
    cog->runState = DREVCOG_STOPPED;
    cog->callDepth = 0;
}

} // namespace

int drevCogInterp_Execute(drevCogRec* cog)
{
    TraceBegin(cog);
    // Any earlier state survives only in a frame pushed by drevCogInterp_RunHandler, which a
    // return restores.
    cog->runState = DREVCOG_RUNNING;
    Machine m;
    m.cog = cog;
    m.Load();
    // Only verbs and returns change the run state, so only they are
    // followed by a test of it.
    for (bool running = true; running;) {
        // On reaching zero the budget stays at zero, so every later check stops at once.
        if (drevCogInterp_stepBudget >= 0 && drevCogInterp_stepBudget-- == 0) {
            drevCogInterp_stepBudget = 0;
            StopSpent(cog);
            break;
        }
        uint32_t op = m.Fetch();
        switch (op) {
        case DREVCOG_OP_NOP: break;
        case DREVCOG_OP_PUSHINT: m.PushInt((int32_t)m.Fetch()); break;
        case DREVCOG_OP_PUSHFLEX: {
            uint32_t bits = m.Fetch();
            float f;
            memcpy(&f, &bits, sizeof(f));
            m.PushFlex(f);
            break;
        }
        case DREVCOG_OP_PUSHSYM: m.PushSymbol(m.Fetch()); break;
        case DREVCOG_OP_INDEX: m.Index(); break;
        case DREVCOG_OP_CALLV:
            m.CallVerb();
            // A verb that leaves the cog in any state other than running ends this loop.
            running = cog->runState == DREVCOG_RUNNING;
            break;
        case DREVCOG_OP_ASSIGN: m.Assign(); break;
        case DREVCOG_OP_PUSHVEC: m.PushVector(); break;
        // Arithmetic is done in floats and always pushes a flex, even for two integers. Division
        // by zero gives 0.
        case DREVCOG_OP_ADD:
        case DREVCOG_OP_SUB:
        case DREVCOG_OP_MUL:
        case DREVCOG_OP_DIV:
        case DREVCOG_OP_MOD: {
            float b = m.PopFlex();
            float a = m.PopFlex();
            float r;
            switch (op) {
            case DREVCOG_OP_ADD: r = a + b; break;
            case DREVCOG_OP_SUB: r = a - b; break;
            case DREVCOG_OP_MUL: r = a * b; break;
            case DREVCOG_OP_DIV: r = b == 0.0f ? 0.0f : a / b; break;
            default: r = fmodf(a, b); break;
            }
            m.PushFlex(r);
            break;
        }
        // NOT tests the integer value, while NEG works in floats, so negating an integer pushes a
        // flex.
        case DREVCOG_OP_NOT: m.PushInt(m.PopInt() == 0 ? 1 : 0); break;
        case DREVCOG_OP_NEG: m.PushFlex(-m.PopFlex()); break;
        // Comparisons are made in floats and push integer 1 or 0.
        case DREVCOG_OP_GT:
        case DREVCOG_OP_LT:
        case DREVCOG_OP_EQ:
        case DREVCOG_OP_LE:
        case DREVCOG_OP_GE: {
            float b = m.PopFlex();
            float a = m.PopFlex();
            bool r;
            switch (op) {
            case DREVCOG_OP_GT: r = a > b; break;
            case DREVCOG_OP_LT: r = a < b; break;
            case DREVCOG_OP_EQ: r = a == b; break;
            case DREVCOG_OP_LE: r = a <= b; break;
            default: r = a >= b; break;
            }
            m.PushInt(r ? 1 : 0);
            break;
        }
        // These work on integers. AND and OR pop and evaluate both operands. NE compares integers,
        // while EQ above compares floats.
        case DREVCOG_OP_AND:
        case DREVCOG_OP_OR:
        case DREVCOG_OP_NE:
        case DREVCOG_OP_BAND:
        case DREVCOG_OP_BOR:
        case DREVCOG_OP_BXOR: {
            int32_t b = m.PopInt();
            int32_t a = m.PopInt();
            int32_t r;
            switch (op) {
            case DREVCOG_OP_AND: r = a != 0 && b != 0; break;
            case DREVCOG_OP_OR: r = a != 0 || b != 0; break;
            case DREVCOG_OP_NE: r = a != b; break;
            case DREVCOG_OP_BAND: r = a & b; break;
            case DREVCOG_OP_BOR: r = a | b; break;
            default: r = a ^ b; break;
            }
            m.PushInt(r);
            break;
        }
        case DREVCOG_OP_JZ: {
            // The target is fetched before the condition is popped and is not range-checked. A
            // target at or past the final word makes the next fetch a return.
            uint32_t target = m.Fetch();
            if (m.PopInt() == 0)
                m.pos = target;
            break;
        }
        case DREVCOG_OP_JNZ: {
            uint32_t target = m.Fetch();
            if (m.PopInt() != 0)
                m.pos = target;
            break;
        }
        case DREVCOG_OP_JMP: m.pos = m.Fetch(); break;
        case DREVCOG_OP_RET:
            m.Return();
            // A return that restores a nested or sleeping caller, or stops the cog, ends this
            // loop.
            running = cog->runState == DREVCOG_RUNNING;
            break;
        case DREVCOG_OP_CALL: m.Call(); break;
        // An unknown opcode drops two values and execution continues.
        default:
            m.PopFlex();
            m.PopFlex();
            break;
        }
    }
    // Writes the final position and stack count back for the next run.
    m.Store();
    TraceEnd(cog);
    return 1;
}

int drevCogInterp_RunHandler(drevCogRec* cog, int handlerIndex)
{
    const drevCogScriptRec* script = cog->script;
    // A handler index out of range, or a handler with a negative position, runs nothing and
    // reports the current state.
    if (!script || handlerIndex < 0 || (uint32_t)handlerIndex >= script->numHandlers)
        return cog->runState;
    const drevCogHandler* handler = &script->handlers[handlerIndex];
    if (handler->codePos < 0)
        return cog->runState;
    // A stopped cog starts on an empty stack with no frame. A cog in any other state saves a
    // frame, so the handler's return resumes it.
    if (cog->runState == DREVCOG_STOPPED) {
        drevCogInterp_ClearStack(cog);
    } else {
        // A running cog is saved as DREVCOG_NESTED. When the handler returns, drevCogInterp_Return
        // restores that state and the inner Execute loop stops because the cog is not running. The
        // state is then set back to running below, for the run that called in.
        if (cog->runState == DREVCOG_RUNNING)
            cog->runState = DREVCOG_NESTED;
        drevCogInterp_PushCall(cog);
    }
    cog->codePos = (uint32_t)handler->codePos;
    cog->messageId = handler->messageId;
    if (cog->flags & DREVCOG_FLAG_TRACE)
        drevCog_ConsolePrintf("Cog %s: execution started.\n", cog->name);
    drevCogInterp_Execute(cog);
    if (cog->runState == DREVCOG_NESTED)
        cog->runState = DREVCOG_RUNNING;
    return cog->runState;
}
