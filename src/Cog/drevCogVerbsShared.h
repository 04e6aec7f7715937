// What the verb libraries share: registration from a name table, the rule
// that decides whether a change is sent to the other machines, and the
// fields of records whose modules have not given them to the record yet.
// Those are read through drevCogThing_calls and the stand-in player table
// below, each with a harmless default that the owning module or a test
// replaces.
#pragma once
#include <cstdint>

#include "Cog/drevCog.h"
#include "Render/rendMatrix.h"
#include "Render/rendVector.h"

struct drevWorldRec;
struct drevAIActor;

struct drevCogVerbEntry {
    const char* name;
    drevCogVerbFn handler;
};

// Registers the entries in order; the number registered.
int drevCogVerbs_RegisterTable(drevCogSymbolTable* table, const drevCogVerbEntry* entries, int count);

// A change made by this cog goes to the other machines: the message layer
// has outputs, the cog is not marked no-sync and it is not running its
// startup or shutdown handler.
bool drevCogVerbs_MaySync(const drevCogRec* cog);

// The session is a multiplayer one / this machine hosts it.
bool drevCogVerbs_IsMulti();
bool drevCogVerbs_IsHost();

// Pops a vector into a rendVector3; false when the argument was no vector.
bool drevCogVerbs_PopVec(drevCogRec* cog, rendVector3* out);
void drevCogVerbs_PushVec(drevCogRec* cog, const rendVector3& v);

// A delay a script gives, held so that the game time plus it stays within the
// clock's range: a time past the range is never due, rather than due at once
// as a wrapped sum would make it.
uint32_t drevCogVerbs_HeldDelayMs(uint32_t delayMs);
// The game time at which such a delay ends.
uint32_t drevCogVerbs_DueMs(uint32_t delayMs);

// A keyframe's priority from a script, held so that the high priority the
// track takes (two above it) is still a number.
int32_t drevCogVerbs_KeyPriority(int32_t priority);
constexpr int32_t DREVCOG_KEY_PRIORITY_STEP = 2;

// An animation's id for a script, -1 for none.
struct drevAnimSlot;
int32_t drevCogVerbs_AnimId(const drevAnimSlot* slot);

// The local player's thing, or null.
drevThingRec* drevCogVerbs_LocalPlayerThing();

// ---- Player records ---------------------------------------------------------

// The fields of a player slot the verbs read and write (the player module's
// record is not here yet: the stand-in table below takes its place).
struct drevCogPlayerFields {
    uint32_t flags; // 0x1 slot in use
    int32_t netId;
    drevThingRec* thing;
    int32_t team;
    int32_t score;
    int32_t kills;
    int32_t killed;
    int32_t suicides;
    uint32_t respawnMask;
};
constexpr uint32_t DREVCOG_PLAYER_IN_USE = 0x1;

// Slot n of the session (null past the table); by default a stand-in table
// of DREVPLAYER_MAX slots.
drevCogPlayerFields* drevCogPlayer_GetSlot(int playerNum);
extern drevCogPlayerFields drevCogPlayer_aStandIn[32];

// What the verbs read of a thing whose record belongs to a higher module
// (players, templates, attachments, items, the view, the AI). Each entry
// starts as a reading of the thing record itself; the player module fills
// getPlayerSlot when it starts, and the verbs' tests replace entries and put
// back drevCogThing_defaultCalls. Each drevCogThing_ function below forwards
// to its entry.
struct drevCogThingCalls {
    int (*getPlayerSlot)(const drevThingRec* thing);
    int (*getPos)(const drevThingRec* thing, rendVector3* out);
    drevThingRec* (*getTemplate)(const drevThingRec* thing);
    uint32_t (*getAttachFlags)(const drevThingRec* thing);
    uint32_t (*getItemFlags)(const drevThingRec* thing);
    int (*getViewFrame)(const drevThingRec* thing, rendMatrix34* out);
    drevAIActor* (*getAIActor)(const drevThingRec* thing);
};
extern drevCogThingCalls drevCogThing_calls;
extern const drevCogThingCalls drevCogThing_defaultCalls;

// The player slot whose record a thing carries, -1 without one.
int drevCogThing_GetPlayerSlot(const drevThingRec* thing);
// The record of a player thing (type 10 with a player record), or null.
drevCogPlayerFields* drevCogVerbs_PlayerOf(const drevThingRec* thing);

// ---- Thing fields -----------------------------------------------------------

int drevCogThing_GetPos(const drevThingRec* thing, rendVector3* out);
drevThingRec* drevCogThing_GetTemplate(const drevThingRec* thing);
uint32_t drevCogThing_GetAttachFlags(const drevThingRec* thing);
uint32_t drevCogThing_GetItemFlags(const drevThingRec* thing);
// The viewer frame: orientation and position, for actors and players first
// turned by the head pitch and moved by the eye offset.
int drevCogThing_GetViewFrame(const drevThingRec* thing, rendMatrix34* out);
// The AI actor block of a thing under AI control (control type 2), or null.
drevAIActor* drevCogThing_GetAIActor(const drevThingRec* thing);
// The default of drevCogThing_GetViewFrame.
int drevCogVerbs_ViewFrame(const drevThingRec* thing, rendMatrix34* out);
