// Puppet classes and keyframes of a world. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

struct drevWorldRec;

extern int (*drevPuppet_ParseAnimClassSection)(drevWorldRec* world, int mode);
extern int (*drevPuppet_ParseKeyframesSection)(drevWorldRec* world, int mode);
extern void (*drevPuppet_FreeKeyframes)(drevWorldRec* world);
extern void (*drevPuppet_FreeClasses)(drevWorldRec* world);
