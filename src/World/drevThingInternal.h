// What the thing module's files share among themselves.
#pragma once
#include <cstdint>

struct drevThingRec;
struct drevWorldRec;

int drevThing_BuildParamHash();
void drevThing_FreeParamHash();
// Allocates count cleared slots in the world (freeing its old ones) and, in
// the current world, fills the free stack so the lowest index pops first.
int drevThing_MakeSlots(drevWorldRec* world, int count);
// Frees what a template or a thing owns besides its links: path frames and
// the render object's contents.
void drevThing_FreeOwnedParts(drevThingRec* thing);
// Takes the thing out of its sector's list without any message.
void drevThing_UnlinkFromSector(drevThingRec* thing);
// Zeroes the sector, attach and child links of a fresh copy.
void drevThing_ClearLinks(drevThingRec* thing);
uint32_t drevThing_TakeSerial();
// The removal steps without any script message and without releasing the
// index (things filtered out while a level loads, things of a freed world).
void drevThing_FreePartsQuiet(drevThingRec* thing);
// Applies the current line's parameter tokens from the given one on.
void drevThing_ParseParams(drevThingRec* thing, int firstToken);
// Takes the thing out of its parent's list of attached things.
void drevThing_UnlinkChild(drevThingRec* thing, drevThingRec* parent);
