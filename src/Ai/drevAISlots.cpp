// Harmless defaults of the AI modules' slots that the engine calls before
// those modules exist.
#include "Ai/drevAI.h"
#include "Ai/drevAIAwareness.h"
#include "Ai/drevAIClass.h"
#include "Ai/drevAIInstinct.h"

// Defines the entry points of the AI, awareness, class and instinct modules as global function
// pointers. Each pointer starts out aimed at a capture-less lambda that ignores its arguments.
// Void slots do nothing, int slots return 0 except the class section parser, and pointer slots
// return null. Because static initialization gives every slot a target, a call through one needs
// no null check until something stores another pointer. Assigning a slot replaces the default for
// every later caller. The alignment priority table is the one data object here.
void (*drevAI_Open)() = [] {};
void (*drevAI_Close)() = [] {};
void (*drevAI_Tick)(float) = [](float) {};

void (*drevAIAwareness_Open)() = [] {};
void (*drevAIAwareness_Close)() = [] {};

// Returns 1, the one int slot in this file whose default is not 0, so a caller comparing results
// sees this parse step answer differently from, say, drevAI_Startup.
int (*drevAIClass_ParseSection)(drevWorldRec*, int) = [](drevWorldRec*, int) { return 1; };
void (*drevAIClass_FreeAll)(drevWorldRec*) = [](drevWorldRec*) {};

void (*drevAI_NewActor)(drevThingRec*) = [](drevThingRec*) {};
void (*drevAI_FreeActor)(drevThingRec*) = [](drevThingRec*) {};
void (*drevAI_ControlThing)(drevThingRec*, float) = [](drevThingRec*, float) {};
// Returns 0 for every frame parameter and writes nothing into the thing.
int (*drevAI_ParseFrameParam)(const stdTextFileArg*, drevThingRec*, int) = [](const stdTextFileArg*, drevThingRec*,
                                                                              int) { return 0; };
void (*drevAI_SetActorClass)(drevAIActor*, drevAIClassRec*) = [](drevAIActor*, drevAIClassRec*) {};
// Yields null for any name, so whoever keeps the result must cope with having no class record.
drevAIClassRec* (*drevAIClass_Load)(const char*) = [](const char*) -> drevAIClassRec* { return nullptr; };
// Not a slot but plain data: DREVAI_NUM_PRIORITIES entries, zero-initialized, so they hold values
// rather than behavior.
drevAIAlignmentPriority drevAI_aAlignmentPriorities[DREVAI_NUM_PRIORITIES] = {};
void (*drevAI_SetDistractor)(drevThingRec*) = [](drevThingRec*) {};
void (*drevAI_SetMovePos)(drevAIActor*, const rendVector3*, float) = [](drevAIActor*, const rendVector3*, float) {};
void (*drevAI_SetLookPos)(drevAIActor*, const rendVector3*) = [](drevAIActor*, const rendVector3*) {};
void (*drevAI_SendEvent)(drevAIActor*, uint32_t, int32_t) = [](drevAIActor*, uint32_t, int32_t) {};
void (*drevAI_SetPlayerAlignment)(float) = [](float) {};
// Returns a count of 0 and leaves the drevThingRec* output array untouched; the cone search below
// behaves the same.
int (*drevAI_FindThingsInView)(drevSectorRec*, const rendMatrix34*, float, float, int, drevThingRec**, uint32_t,
                               float) = [](drevSectorRec*, const rendMatrix34*, float, float, int, drevThingRec**,
                                           uint32_t, float) { return 0; };
int (*drevAI_FindThingsInCone)(drevSectorRec*, const rendMatrix34*, float, float, int, drevThingRec**, uint32_t,
                               float) = [](drevSectorRec*, const rendMatrix34*, float, float, int, drevThingRec**,
                                           uint32_t, float) { return 0; };
// Both start-up defaults, this one and drevAIClass_Startup, return 0.
int (*drevAI_Startup)() = []() { return 0; };
void (*drevAI_Shutdown)() = []() {};
// Stores nothing and returns null, so a later drevAI_FindInstinct for the same name, whose default
// also returns null, finds nothing either.
drevAIInstinctRec* (*drevAI_RegisterInstinct)(const char*, drevAIInstinctFn, uint32_t, uint32_t, uint32_t) =
    [](const char*, drevAIInstinctFn, uint32_t, uint32_t, uint32_t) -> drevAIInstinctRec* { return nullptr; };
drevAIInstinctRec* (*drevAI_FindInstinct)(const char*) = [](const char*) -> drevAIInstinctRec* { return nullptr; };
void (*drevAI_RunInstincts)(drevAIActor*) = [](drevAIActor*) {};
void (*drevAI_MotionTick)(drevThingRec*, float) = [](drevThingRec*, float) {};
void (*drevAI_Jump)(drevAIActor*, const rendVector3*, float) = [](drevAIActor*, const rendVector3*, float) {};
void (*drevAI_UpdateTargetSight)(drevAIActor*) = [](drevAIActor*) {};
void (*drevAI_UpdateMoveThingSight)(drevAIActor*) = [](drevAIActor*) {};
// Returns 0 without writing either output pointer at the end, so the vector and float keep
// whatever the caller put there; drevAI_CanSeePoint does likewise.
int (*drevAI_CanSeeThing)(drevThingRec*, const rendVector3*, drevThingRec*, float, float, float, rendVector3*, float*) =
    [](drevThingRec*, const rendVector3*, drevThingRec*, float, float, float, rendVector3*, float*) { return 0; };
int (*drevAI_CanSeePoint)(drevThingRec*, const rendVector3*, const rendVector3*, float, float, float, rendVector3*,
                          float*) = [](drevThingRec*, const rendVector3*, const rendVector3*, float, float, float,
                                       rendVector3*, float*) { return 0; };
// Returns 0 and leaves the int* untouched; the sector variant below matches.
int (*drevAI_CheckStep)(drevAIActor*, const rendVector3*, int*) = [](drevAIActor*, const rendVector3*, int*) {
    return 0;
};
int (*drevAI_CheckStepInSector)(drevAIActor*, const rendVector3*, drevSectorRec*,
                                int*) = [](drevAIActor*, const rendVector3*, drevSectorRec*, int*) { return 0; };
int (*drevAI_NoticeChance)(drevAIActor*, drevThingRec*, float) = [](drevAIActor*, drevThingRec*, float) { return 0; };
// No opposing target exists by default: the result is null for any actor.
drevThingRec* (*drevAI_FindOpposingTarget)(drevAIActor*) = [](drevAIActor*) -> drevThingRec* { return nullptr; };
void (*drevAI_SpreadDirection)(rendVector3*, float) = [](rendVector3*, float) {};
// The fire, leap and charge defaults all return 0 and change no actor state.
int (*drevAI_FireAtTarget)(drevAIActor*, float, float, float, float, int,
                           uint32_t) = [](drevAIActor*, float, float, float, float, int, uint32_t) { return 0; };
int (*drevAI_LeapAtTarget)(drevAIActor*, float, float, float, int, float,
                           uint32_t) = [](drevAIActor*, float, float, float, int, float, uint32_t) { return 0; };
int (*drevAI_ChargeAtTarget)(drevAIActor*, float, float, float, int, float,
                             uint32_t) = [](drevAIActor*, float, float, float, int, float, uint32_t) { return 0; };

int (*drevAIClass_Startup)() = []() { return 0; };
void (*drevAIClass_Shutdown)() = []() {};

int (*drevAIAwareness_PostEvent)(drevSectorRec*, const rendVector3*, int, float, drevThingRec*) =
    [](drevSectorRec*, const rendVector3*, int, float, drevThingRec*) { return 0; };
int (*drevAIAwareness_Periodic)() = []() { return 0; };

// Registers nothing, so until this slot is replaced no instinct enters the table that
// drevAI_FindInstinct would search.
void (*drevAIInstinct_Register)() = []() {};
