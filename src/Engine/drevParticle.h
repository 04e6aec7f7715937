// Particle clouds of a world. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

struct drevWorldRec;

extern void (*drevParticle_FreeWorld)(drevWorldRec* world);

struct drevThingRec;
struct rendParticle;
struct stdTextFileArg;

// What the thing module asks of particle clouds.
extern rendParticle* (*drevParticle_Load)(const char* fileName);
extern void (*drevParticle_Create)(drevThingRec* thing);
extern void (*drevParticle_Free)(drevThingRec* thing);
extern void (*drevParticle_Expire)(drevThingRec* thing);
extern void (*drevParticle_Tick)(drevThingRec* thing, float frameSecs);
extern int (*drevParticle_ParseParam)(const stdTextFileArg* token, drevThingRec* thing, int paramId);
