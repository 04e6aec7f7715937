// The AI: per-level open, close and tick. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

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
