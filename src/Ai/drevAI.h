// The AI: per-level open, close and tick. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once
#include <cstdint>

extern void (*drevAI_Open)();
extern void (*drevAI_Close)();
extern void (*drevAI_Tick)(float frameSecs);

struct drevThingRec;
struct drevAIActor;
struct drevAIClassRec;
struct stdTextFileArg;

// What the thing module asks of AI: actor blocks, control and the frame
// parameters of an AI thing. drevAI_SetActorClass hands a loaded class to a
// thing's existing actor block.
extern void (*drevAI_NewActor)(drevThingRec* thing);
extern void (*drevAI_FreeActor)(drevThingRec* thing);
extern void (*drevAI_ControlThing)(drevThingRec* thing, float frameSecs);
extern int (*drevAI_ParseFrameParam)(const stdTextFileArg* token, drevThingRec* thing, int paramId);
extern void (*drevAI_SetActorClass)(drevAIActor* actor, drevAIClassRec* aiClass);

// Delivers an AI event (1 damaged, 4 touched, 512 surface) to an actor.
extern void (*drevAI_SendEvent)(drevAIActor* actor, uint32_t events, void* arg);

// The AI module's console reports.
extern void (*drevAI_PrintStatus)();
extern void (*drevAI_PrintList)();
