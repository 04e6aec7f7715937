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
