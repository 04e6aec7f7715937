// Explosions: blast, light and flash. Until the module lands, each operation
// below is a slot with a default that the module or a test may replace (the
// parameter reader's default fills the explosion part).
#pragma once

struct drevThingRec;
struct stdTextFileArg;

extern void (*drevExplosion_Init)(drevThingRec* thing);
extern void (*drevExplosion_Tick)(drevThingRec* thing);
extern int (*drevExplosion_ParseParam)(const stdTextFileArg* token, drevThingRec* thing, int paramId);
