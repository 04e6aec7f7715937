// The thing verb library: one registrar over five name tables (creation and
// identity, health and flags, position and motion, paths and looks, type
// properties and inventory), each table in a file of its own, and the rule
// every verb of the script libraries follows before it tells the other
// machines of a change.
#pragma once
#include <cstdint>

#include "Cog/drevCog.h"
#include "Cog/drevCogVerbsShared.h"
#include "Render/rendVector.h"

struct drevThingVerbEntry {
    const char* name;
    drevCogVerbFn handler;
};

extern const drevThingVerbEntry drevCogVerbsThing_aCreate[];
extern const int drevCogVerbsThing_numCreate;
extern const drevThingVerbEntry drevCogVerbsThing_aHealth[];
extern const int drevCogVerbsThing_numHealth;
extern const drevThingVerbEntry drevCogVerbsThing_aMotion[];
extern const int drevCogVerbsThing_numMotion;
extern const drevThingVerbEntry drevCogVerbsThing_aPath[];
extern const int drevCogVerbsThing_numPath;
extern const drevThingVerbEntry drevCogVerbsThing_aActor[];
extern const int drevCogVerbsThing_numActor;

// Enters every name of the library into the table, in order; the number of
// names entered.
int drevCogVerbsThing_RegisterAll(drevCogSymbolTable* table);

// drevThing_QueueSync with the bits when the rule allows it.
void drevCogVerbsThing_Sync(const drevCogRec* cog, drevThingRec* thing, uint32_t bits);

// The creation verbs that take a position: pops (template, sector,
// position, look[, creator]) and pushes the new thing or -1.
void drevCogVerbsThing_CreateAtPos(drevCogRec* cog, int bReliable, int bOwner);

// Helpers the tables share.
bool drevCogVerbsThing_IsActor(const drevThingRec* thing);
bool drevCogVerbsThing_IsPhysics(const drevThingRec* thing);
bool drevCogVerbsThing_IsPath(const drevThingRec* thing);
// A thing's index as scripts see it, -1 for none.
int32_t drevCogVerbsThing_IndexOf(const drevThingRec* thing);
// A template's number as scripts see it (static-world templates carry the
// static-world bit), -1 for none.
int32_t drevCogVerbsThing_TemplateIndex(const drevThingRec* templateThing);
// Seconds from a script as whole ms, truncated.
uint32_t drevCogVerbsThing_SecondsToMs(float seconds);
// Floor search for things that look for their floor, and the camera when
// the thing is the local player's: what placing a thing by script ends with.
void drevCogVerbsThing_AfterPlace(drevThingRec* thing);
