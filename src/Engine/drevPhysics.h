// Physics: standing a thing on its floor when a level is prepared. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

struct drevThingRec;

extern int (*drevPhysics_FindFloor)(drevThingRec* thing, int bAttach);

struct stdTextFileArg;

// What the thing tick and the parameter parser ask of physics.
extern void (*drevPhysics_Tick)(drevThingRec* thing, float dt);
extern int (*drevPhysics_ParseParam)(const stdTextFileArg* token, drevThingRec* thing, int paramId);
