// Helpers the thing-message sources share.
#pragma once
#include <cstdint>

#include "Render/rendVector.h"

struct drevSectorRec;
struct drevThingRec;
struct rendFace;

// A thing that position and state messages carry: typed, in a sector, not marked never to be synchronised.
bool drevNetThing_Syncable(const drevThingRec* thing);
uint16_t drevNetThing_SectorIndex(const drevSectorRec* sector);
rendVector3 drevNetThing_Angles(const drevThingRec* thing);
// Types whose type part carries type flags on the wire.
bool drevNetThing_HasTypeFlags(int type);
// The thing's puppet modes (0 without a puppet state).
int drevNetThing_ArmedMode(const drevThingRec* thing);
int drevNetThing_WaterMode(const drevThingRec* thing);
// Moves the thing to pos and into sector.
void drevNetThing_Place(drevThingRec* thing, const rendVector3& pos, drevSectorRec* sector);
// Faces of a thing's model numbered through the meshes of its first geoset; null / -1 when none.
rendFace* drevNetThing_ModelFace(const drevThingRec* thing, int number);
int drevNetThing_ModelFaceNumber(const drevThingRec* thing, const rendFace* face);
