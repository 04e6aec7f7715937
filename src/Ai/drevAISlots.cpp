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

void (*drevAI_PrintStatus)() = [] {};
void (*drevAI_PrintList)() = [] {};
