// Puppet classes and keyframes of a world. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

struct drevWorldRec;

extern int (*drevPuppet_ParseAnimClassSection)(drevWorldRec* world, int mode);
extern int (*drevPuppet_ParseKeyframesSection)(drevWorldRec* world, int mode);
extern void (*drevPuppet_FreeKeyframes)(drevWorldRec* world);
extern void (*drevPuppet_FreeClasses)(drevWorldRec* world);

struct drevThingRec;
// Index of the keyframe of that name, loaded once per world; -1 when none.
extern int (*drevPuppet_LoadKeyframe)(const char* name);
// Plays a submode of the thing's puppet: its track, -1 when the puppet has
// no such submode.
extern int (*drevPuppet_PlayMode)(drevThingRec* thing, int submode);
