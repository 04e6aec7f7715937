// Actors: the health scaling by difficulty at level start. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

struct drevThingRec;

extern void (*drevActor_ScaleHealthForDifficulty)(drevThingRec* thing);

extern void (*drevActor_Kill)(drevThingRec* thing, drevThingRec* killer, int damageType);
