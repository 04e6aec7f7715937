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
struct drevPuppetClass;

// What the thing module asks of puppets.
extern drevPuppetClass* (*drevPuppet_LoadClass)(const char* fileName);
extern void (*drevPuppet_New)(drevThingRec* thing);
extern void (*drevPuppet_Free)(drevThingRec* thing);
extern void (*drevPuppet_SetWaterMode)(drevThingRec* thing, int bWater);
extern int (*drevPuppet_PlayMode)(drevThingRec* thing, int submode, void* markerCallback);
extern void (*drevPuppet_Tick)(drevThingRec* thing, float frameSecs);

// A thing's death: stops all four tracks.
extern void (*drevPuppet_Reset)(drevThingRec* thing);
// The model node a joint slot (0..9) of the thing's puppet names, or -1.
extern int (*drevPuppet_GetJointNode)(const drevThingRec* thing, int joint);
