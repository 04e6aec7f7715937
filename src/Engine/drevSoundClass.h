// Sound classes of a world. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

struct drevWorldRec;

extern int (*drevSoundClass_LoadSection)(drevWorldRec* world, int mode);
extern void (*drevSoundClass_FreeWorldClasses)(drevWorldRec* world);

struct drevThingRec;
struct drevSoundClassRec;

// What the thing module asks of sound classes.
extern drevSoundClassRec* (*drevSoundClass_Load)(const char* fileName);
extern void* (*drevSoundClass_PlayModeRandom)(drevThingRec* thing, int mode);

// What collisions and path movement ask of sound classes: a mode's first
// entry at full or scaled volume, and stopping a mode.
extern void* (*drevSoundClass_PlayModeFirst)(drevThingRec* thing, int mode);
extern void* (*drevSoundClass_PlayModeScaled)(drevThingRec* thing, int mode, float volume);
extern void (*drevSoundClass_StopMode)(drevThingRec* thing, int mode);
