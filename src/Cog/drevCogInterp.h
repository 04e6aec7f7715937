// The script machine: runs an instance's bytecode on its own value stack
// until the instance stops, returns from its handler, sleeps or waits. Verb
// handlers take their arguments and give their result through the pops and
// pushes below, whose conversions are part of every verb's contract.
#pragma once
#include <cstdint>

#include "Cog/drevCog.h"
#include "General/stdCore.h"

struct drevSoundRec;
struct drevAIClassRec;
struct rendMaterial;
struct rendModel;
struct rendKeyframe;

// Open while the game runs with script tracing; 0 otherwise.
extern stdFile_t drevCogInterp_traceFile;

// Trace name of a message id ("***MISSING***" past the known ones).
const char* drevCogInterp_MessageName(int messageId);

// Instructions the machine may still run, across every cog, before it stops
// each script it runs; negative (the default) is no bound. Runs that must end
// whatever a script does (the fuzz targets) set one.
extern int64_t drevCogInterp_stepBudget;

int drevCogInterp_Execute(drevCogRec* cog);
int drevCogInterp_RunHandler(drevCogRec* cog, int handlerIndex);
uint32_t drevCogInterp_FetchWord(drevCogRec* cog);
void drevCogInterp_PushCall(drevCogRec* cog);
void drevCogInterp_Return(drevCogRec* cog);
void drevCogInterp_ClearStack(drevCogRec* cog);

int drevCogInterp_PushValue(drevCogRec* cog, const drevCogValue* value);
int drevCogInterp_PushInt(drevCogRec* cog, int32_t value);
int drevCogInterp_PushFlex(drevCogRec* cog, float value);
int drevCogInterp_PushVector(drevCogRec* cog, float x, float y, float z);

int drevCogInterp_PopRaw(drevCogRec* cog, drevCogValue* out);
int drevCogInterp_PopValue(drevCogRec* cog, drevCogValue* out);
float drevCogInterp_PopFlex(drevCogRec* cog);
int32_t drevCogInterp_PopInt(drevCogRec* cog);
int drevCogInterp_PopVector(drevCogRec* cog, float out[3]);
const char* drevCogInterp_PopString(drevCogRec* cog);
uint32_t drevCogInterp_PopSymbolId(drevCogRec* cog);
drevCogValue* drevCogInterp_PopAddress(drevCogRec* cog);

drevCogRec* drevCogInterp_PopCog(drevCogRec* cog);
drevThingRec* drevCogInterp_PopThing(drevCogRec* cog);
drevThingRec* drevCogInterp_PopTemplate(drevCogRec* cog);
drevSoundRec* drevCogInterp_PopSound(drevCogRec* cog);
drevSectorRec* drevCogInterp_PopSector(drevCogRec* cog);
drevSurfaceRec* drevCogInterp_PopSurface(drevCogRec* cog);
rendMaterial* drevCogInterp_PopMaterial(drevCogRec* cog);
rendModel* drevCogInterp_PopModel(drevCogRec* cog);
rendKeyframe* drevCogInterp_PopKeyframe(drevCogRec* cog);
drevAIClassRec* drevCogInterp_PopAIClass(drevCogRec* cog);

// The symbol an id names for this instance: its own table below the global
// base, the global table from there; null for an id past either table.
drevCogSymbol* drevCogInterp_GetSymbol(const drevCogRec* cog, uint32_t id);

// The AI class lookup the verbs make, replaceable by the verbs' tests. The
// entry starts by asking the game hooks (drevGameHooks_calls.aiClassAt);
// drevCogInterp_AIClassAt forwards to it.
struct drevCogInterpCalls {
    drevAIClassRec* (*aiClassAt)(drevWorldRec* world, int32_t index);
};
extern drevCogInterpCalls drevCogInterp_calls;
extern const drevCogInterpCalls drevCogInterp_defaultCalls;

// Sounds and AI classes are records of modules that index them themselves;
// until those land, these find the record of an index in a world (null when
// there is none).
drevSoundRec* drevCogInterp_SoundAt(drevWorldRec* world, int32_t index);
drevAIClassRec* drevCogInterp_AIClassAt(drevWorldRec* world, int32_t index);
