// Sound classes of a world. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

struct drevWorldRec;

extern int (*drevSoundClass_LoadSection)(drevWorldRec* world, int mode);
extern void (*drevSoundClass_FreeWorldClasses)(drevWorldRec* world);

struct drevThingRec;
// Plays a random sound of the mode of the thing's sound class: the channel
// id, -1 without a class, mode sound or channel.
extern int (*drevSoundClass_PlayModeRandom)(drevThingRec* thing, int mode);
