// Collision: the sector reached along a line, the collision move and fall
// damage, as the thing module uses them. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

struct drevThingRec;
struct drevSectorRec;
struct rendVector3;

extern drevSectorRec* (*drevCollide_TraceSector)(drevSectorRec* sector, const rendVector3* from, rendVector3* to,
                                                 float radius);
extern float (*drevCollide_MoveThing)(drevThingRec* thing, const rendVector3* dir, float dist, int moveFlags);
extern void (*drevCollide_FallDamage)(drevThingRec* thing, float impact);
