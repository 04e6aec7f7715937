// Harmless defaults of the AI modules' slots that the engine calls before
// those modules exist.
#include "Ai/drevAI.h"
#include "Ai/drevAIAwareness.h"
#include "Ai/drevAIClass.h"

void (*drevAI_Open)() = [] {};
void (*drevAI_Close)() = [] {};
void (*drevAI_Tick)(float) = [](float) {};

void (*drevAIAwareness_Open)() = [] {};
void (*drevAIAwareness_Close)() = [] {};

int (*drevAIClass_ParseSection)(drevWorldRec*, int) = [](drevWorldRec*, int) { return 1; };
void (*drevAIClass_FreeAll)(drevWorldRec*) = [](drevWorldRec*) {};

void (*drevAIAwareness_PostEvent)(drevSectorRec*, const rendVector3*, int, float,
                                  drevThingRec*) = [](drevSectorRec*, const rendVector3*, int, float, drevThingRec*) {};
void (*drevAI_NewActor)(drevThingRec*) = [](drevThingRec*) {};
void (*drevAI_FreeActor)(drevThingRec*) = [](drevThingRec*) {};
void (*drevAI_ControlThing)(drevThingRec*, float) = [](drevThingRec*, float) {};
int (*drevAI_ParseFrameParam)(const stdTextFileArg*, drevThingRec*, int) = [](const stdTextFileArg*, drevThingRec*,
                                                                              int) { return 0; };
void (*drevAI_SetActorClass)(drevAIActor*, drevAIClassRec*) = [](drevAIActor*, drevAIClassRec*) {};
drevAIClassRec* (*drevAIClass_Load)(const char*) = [](const char*) -> drevAIClassRec* { return nullptr; };
void (*drevAI_SendEvent)(drevAIActor*, uint32_t, void*) = [](drevAIActor*, uint32_t, void*) {};
float (*drevAIClass_GetAlignment)(const drevAIClassRec*) = [](const drevAIClassRec*) { return 0.0f; };
drevAIAlignmentPriority drevAI_aAlignmentPriorities[DREVAI_NUM_PRIORITIES] = {};
void (*drevAI_SetDistractor)(drevThingRec*) = [](drevThingRec*) {};
void (*drevAI_SetMovePos)(drevAIActor*, const rendVector3*, float) = [](drevAIActor*, const rendVector3*, float) {};
void (*drevAI_SetLookPos)(drevAIActor*, const rendVector3*) = [](drevAIActor*, const rendVector3*) {};
void (*drevAI_SetPlayerAlignment)(float) = [](float) {};
int (*drevAI_FindThingsInView)(drevSectorRec*, const rendMatrix34*, float, float, int, drevThingRec**, uint32_t,
                               float) = [](drevSectorRec*, const rendMatrix34*, float, float, int, drevThingRec**,
                                           uint32_t, float) { return 0; };
int (*drevAI_FindThingsInCone)(const rendMatrix34*, float, float, int, drevThingRec**, uint32_t, float) =
    [](const rendMatrix34*, float, float, int, drevThingRec**, uint32_t, float) { return 0; };
