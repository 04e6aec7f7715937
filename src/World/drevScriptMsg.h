// What the world and the engine tell scripts: the numbered messages scripts
// hear, and the calls that deliver them to a thing, a sector, a surface or a
// thing's own script. The script system fills the calls when it starts
// (drevCog_Startup) and empties them when it shuts down, so nothing below it
// includes it; a world without scripts delivers nothing.
#pragma once
#include <cstdint>

struct drevCogRec;
struct drevSectorRec;
struct drevSurfaceRec;
struct drevThingRec;

// Each id once, with what it announces. Every sender names its message from
// here; the compiler's message constants and the trace names of the script
// machine are checked against this table.
enum drevCogMsg : int32_t {
    DREVCOG_MSG_NONE = 0,          // no message: scripts have no name for it
    DREVCOG_MSG_ACTIVATED = 1,     // a player activated the thing or surface, or an inventory bin was activated
    DREVCOG_MSG_REMOVED = 2,       // the thing is being removed from the world
    DREVCOG_MSG_STARTUP = 3,       // the level has started (to every cog)
    DREVCOG_MSG_TIMER = 4,         // the cog's or thing's timer ran out, or a timer event came due
    DREVCOG_MSG_BLOCKED = 5,       // a path mover was blocked, or an actor or blade blocked a weapon
    DREVCOG_MSG_ENTERED = 6,       // a thing entered the sector, or attached to the surface or thing
    DREVCOG_MSG_EXITED = 7,        // a thing left the sector, or came off the surface or thing
    DREVCOG_MSG_CROSSED = 8,       // a thing passed through the adjoin surface
    DREVCOG_MSG_SIGHTED = 9,       // the sector or thing was drawn for the first time
    DREVCOG_MSG_DAMAGED = 10,      // the thing or surface takes damage (param0); the answer replaces the damage
    DREVCOG_MSG_ARRIVED = 11,      // a path mover or an AI actor reached its destination
    DREVCOG_MSG_KILLED = 12,       // the actor or player died (a player's inventory bins hear it too)
    DREVCOG_MSG_PULSE = 13,        // the cog's or thing's pulse came round
    DREVCOG_MSG_TOUCHED = 14,      // a thing touched the thing, item or surface
    DREVCOG_MSG_CREATED = 15,      // a thing of the class was created (to its class cog)
    DREVCOG_MSG_LOADING = 16,      // the level bound the cog's symbols, before "startup"
    DREVCOG_MSG_SELECTED = 17,     // an inventory bin was selected
    DREVCOG_MSG_DESELECTED = 18,   // an inventory bin was deselected
    DREVCOG_MSG_AUTOSELECT = 19,   // asks a weapon bin how much it wants to be chosen; the answer ranks it
    DREVCOG_MSG_CHANGED = 20,      // an inventory bin's value changed
    DREVCOG_MSG_DEACTIVATED = 21,  // an inventory bin was deactivated
    DREVCOG_MSG_SHUTDOWN = 22,     // the level is ending (to every cog)
    DREVCOG_MSG_RESPAWN = 23,      // the item came back after it was taken
    DREVCOG_MSG_AIEVENT = 24,      // the AI reports an event of its actor (param0 names it)
    DREVCOG_MSG_SKILL = 25,        // asks the target's class cog what a skill does to it ("skilltarget")
    DREVCOG_MSG_TAKEN = 26,        // a thing took the item
    DREVCOG_MSG_USER0 = 27,        // user0-user7: the scripts' own messages (the blade AI asks for a power with user0)
    DREVCOG_MSG_USER1 = 28,
    DREVCOG_MSG_USER2 = 29,
    DREVCOG_MSG_USER3 = 30,
    DREVCOG_MSG_USER4 = 31,
    DREVCOG_MSG_USER5 = 32,
    DREVCOG_MSG_USER6 = 33,
    DREVCOG_MSG_USER7 = 34,
    DREVCOG_MSG_NEWPLAYER = 35,    // a player was placed at a spawn point (to every cog)
    DREVCOG_MSG_FIRE = 36,         // a weapon bin fires, or an AI actor fired a shot
    DREVCOG_MSG_JOIN = 37,         // a player joined the session (to every cog)
    DREVCOG_MSG_LEAVE = 38,        // a player left the session (to every cog)
    DREVCOG_MSG_SPLASH = 39,       // the thing went into or out of water
    DREVCOG_MSG_TRIGGER = 40,      // a script on some machine sent a trigger (to every cog)
    DREVCOG_MSG_PREBLOCK = 41,     // asks an actor whether it blocks a weapon; only a non-zero answer blocks
    DREVCOG_MSG_ESCAPED = 42,      // the player pressed Escape during a script cutscene
    DREVCOG_MSG_ATTACHKILLED = 43, // the thing this one is attached to died (param0 its index)
    DREVCOG_MSG_PLAYERACTION = 44, // asks the action cog whether a player action may happen; 0 cancels it

    // The game layer's own messages; qxCog_Startup gives scripts their names.
    DREVCOG_MSG_ENTERBUBBLE = 45,  // the local player went into a bubble (param0 its type)
    DREVCOG_MSG_EXITBUBBLE = 46,   // the local player left a bubble (param0 its type)
};

// The engine's messages end here: scripts may send these, and the trace names
// cover them.
constexpr int32_t DREVCOG_MSG_LAST_ENGINE = DREVCOG_MSG_PLAYERACTION;

// The answer of a script that had nothing to say.
constexpr float DREVCOG_NO_ANSWER = -9999.987f;

// The deliveries, in one table the script system fills at start-up and
// empties at shut-down; tests set entries and put back what they found.
// Until it is filled, and for an entry left empty, a delivery reaches no one
// and an asking one answers DREVCOG_NO_ANSWER. Each drevScriptMsg_ function
// below forwards to its entry.
struct drevScriptMsgCalls {
    // The scripts of a thing (its class and capture scripts and those linked
    // to it) hear a message, sent by source (null: by no thing).
    void (*toThing)(drevThingRec* thing, drevThingRec* source, int message);
    // The same with four parameters; gives the scripts' answer ("damaged":
    // the damage as they left it).
    float (*askThing)(drevThingRec* thing, drevThingRec* source, int message, float param0, float param1,
                      float param2, float param3);
    // The scripts linked to a sector hear a message.
    void (*toSector)(drevSectorRec* sector, drevThingRec* source, int message);
    // The scripts linked to a surface hear a message, and with parameters.
    void (*toSurface)(drevSurfaceRec* surface, drevThingRec* source, int message);
    float (*askSurface)(drevSurfaceRec* surface, drevThingRec* source, int message, float param0, float param1,
                        float param2, float param3);
    // One script of a thing (its class or capture script) hears a message the
    // thing sends about itself; sourceIndex names the other party.
    void (*toThingScript)(drevCogRec* cog, drevThingRec* thing, int message, int sourceIndex);
    // A thing's scripts hear its pulse and its timer, each when it is due.
    void (*thingPulseAndTimer)(drevThingRec* thing);
};
extern drevScriptMsgCalls drevScriptMsg_calls;

// Takes the table whole; an empty entry, or a null table, delivers nothing.
void drevScriptMsg_SetCalls(const drevScriptMsgCalls* calls);

void drevScriptMsg_ToThing(drevThingRec* thing, drevThingRec* source, int message);
float drevScriptMsg_AskThing(drevThingRec* thing, drevThingRec* source, int message, float param0, float param1,
                             float param2, float param3);
void drevScriptMsg_ToSector(drevSectorRec* sector, drevThingRec* source, int message);
void drevScriptMsg_ToSurface(drevSurfaceRec* surface, drevThingRec* source, int message);
float drevScriptMsg_AskSurface(drevSurfaceRec* surface, drevThingRec* source, int message, float param0, float param1,
                               float param2, float param3);
void drevScriptMsg_ToThingScript(drevCogRec* cog, drevThingRec* thing, int message, int sourceIndex);
void drevScriptMsg_ThingPulseAndTimer(drevThingRec* thing);
