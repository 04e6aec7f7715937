// Actors: the health scaling by difficulty at level start. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

struct drevThingRec;

extern void (*drevActor_ScaleHealthForDifficulty)(drevThingRec* thing);

#include <cstdint>
struct stdTextFileArg;

// What the thing module asks of actors: damage, drowning, the ends of life
// and the actor parameters.
extern float (*drevActor_Damage)(drevThingRec* thing, drevThingRec* source, float amount, uint32_t damageType);
extern void (*drevActor_TickDrowning)(drevThingRec* thing, uint32_t frameMs);
extern void (*drevActor_BecomeCorpse)(drevThingRec* thing);
extern void (*drevActor_CorpseExpire)(drevThingRec* thing);
extern int (*drevActor_ParseParam)(const stdTextFileArg* token, drevThingRec* thing, int paramId);
extern void (*drevActor_Kill)(drevThingRec* thing, drevThingRec* killer, int damageType);
