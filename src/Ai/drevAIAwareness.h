// AI awareness of sounds and sights, opened per level. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

struct drevSectorRec;
struct drevThingRec;
struct rendVector3;

extern void (*drevAIAwareness_Open)();
extern void (*drevAIAwareness_Close)();
extern int (*drevAIAwareness_PostEvent)(drevSectorRec* sector, const rendVector3* position, int kind, float loudness,
                                        drevThingRec* source);
extern int (*drevAIAwareness_Periodic)();
