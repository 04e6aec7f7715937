// The calls the world, the engine and the script system make into the game
// above them (the scripts, the AI, the players, the inventory, the console and
// the message layer), held in
// one table that the conductor fills at start-up (drevMain_RegisterGameHooks),
// so no module below them includes their folders. The game's own players,
// actions, weapons and console reach the message layer, the saved games, the
// AI and the console commands beside them through it too, since each of those
// acts on them in turn. What a
// thing of one type or control does is registered per type in drevThing.
// Until the conductor fills it, and for an entry it leaves empty, a call does
// nothing and gives its stated default, so every entry may be called as is.
#pragma once
#include <cstdint>

#include "Render/rendVector.h"

struct drevAIClassRec;
struct drevAnimSlot;
struct drevCogRec;
struct drevPlayerRec;
struct drevSectorRec;
struct drevSoundRec;
struct drevSurfaceRec;
struct drevThingRec;
struct drevWorldRec;

struct drevGameHooksCalls {
    // ---- The message layer: a change of the world sent to the other machines.
    void (*sendSector)(drevSectorRec* sector, int target, uint32_t outputs);
    void (*sendSectorFlags)(drevSectorRec* sector, int target, uint32_t outputs);
    void (*sendSurface)(drevSurfaceRec* surface, int target, uint32_t outputs);
    void (*sendAnim)(drevAnimSlot* slot, int target, uint32_t outputs);
    void (*sendFullThing)(drevThingRec* thing, int target, uint32_t outputs);
    void (*sendState)(drevThingRec* thing, int target, uint32_t outputs);
    void (*sendPos)(drevThingRec* thing, int target, int bReliable);
    void (*sendDeath)(drevThingRec* thing, drevThingRec* killer, int deathCode, int target, uint32_t outputs);
    void (*sendPlaySound)(drevThingRec* thing, const rendVector3* position, drevSoundRec* sound, float minDistance,
                          float maxDistance, uint32_t playFlags, int channelId, int target, uint32_t outputs);
    void (*requestTakeItem)(drevThingRec* item, drevThingRec* taker, uint32_t outputs);
    // A puppet mode and a sound of a mode a player's action started.
    void (*sendPlayMode)(drevThingRec* thing, int submode, int trackId, int target, uint32_t outputs);
    void (*sendPlaySoundMode)(drevThingRec* thing, int mode, int channelId, float volume);
    // The host notes a level thing removed, for players who join later.
    void (*addRemovedThing)(uint32_t netId);
    // A script message a client leaves to the host, forwarded to it.
    void (*sendScriptMessage)(drevCogRec* cog, int message, int senderType, int senderIndex, int sourceType,
                              int sourceIndex, int linkId, float param0, float param1, float param2, float param3,
                              int target);

    // ---- The AI: what actors hear (a noise, a blast, a projectile in flight) and the level's AI classes.
    void (*aiNoise)(drevSectorRec* sector, const rendVector3* position, float loudness, drevThingRec* source);
    void (*aiBlast)(drevSectorRec* sector, const rendVector3* position, float loudness, drevThingRec* source);
    void (*aiProjectile)(drevSectorRec* sector, const rendVector3* position, float loudness, drevThingRec* source);
    int (*parseAIClasses)(drevWorldRec* world, int mode); // default 0: the section fails
    void (*freeAIClasses)(drevWorldRec* world);
    // A world's AI class by index, and the index of one loaded by name (defaults: none, -1).
    drevAIClassRec* (*aiClassAt)(drevWorldRec* world, int32_t index);
    int32_t (*aiClassIndex)(const char* name);

    // ---- The players and their inventory.
    void (*initPlayers)(drevWorldRec* world); // the slots from the world's player things; null clears them
    void (*freePlayerSlot)(int playerNum);
    void (*makeLocalPlayer)(int playerNum);
    void (*resetPaletteEffects)();
    void (*addDynamicTint)(float red, float green, float blue);
    void (*addDynamicAdd)(int red, int green, int blue);
    void (*setSectorTint)(float red, float green, float blue);
    void (*playerKilled)(drevThingRec* playerThing, drevThingRec* killer);
    int (*sameTeam)(const drevThingRec* a, const drevThingRec* b); // default 0
    void (*jump)(drevThingRec* thing, float factor);
    // The player's bins filter damage (default: the damage unchanged).
    float (*filterDamage)(drevThingRec* thing, int sourceType, int sourceIndex, int message, int flagMask,
                          float damage, uint32_t damageType, int spare0, int spare1);

    // ---- The session and the saved games, for the players.
    // The player slot whose start a player thing (re)starts at (default 0).
    int (*chooseSpawnPoint)(drevThingRec* playerThing);
    // A player's death counted in the session's scores.
    void (*countDeath)(drevPlayerRec* victim, drevThingRec* victimThing, drevThingRec* killer);
    // A saved game asked to load at the end of the tick (default 0: refused).
    int (*requestLoad)(const char* fileName, int bRespawn, int bAnnounce);

    // ---- The game console.
    void (*print)(const char* text);
    // The engine's own console commands, registered as the console starts.
    void (*registerDebugCommands)();

    // ---- The script system: a level's scripts and a thing's class script.
    int (*readScripts)(drevWorldRec* world, int mode); // default 0: the section fails
    int (*readCogs)(drevWorldRec* world, int mode);    // default 0: the section fails
    void (*freeScripts)(drevWorldRec* world);          // the world's scripts and cogs
    uint32_t (*checksumScripts)(const drevWorldRec* world, uint32_t sum); // default: the sum unchanged
    // The bytes the world's cogs and scripts hold, for the memory report (default 0).
    void (*scriptMemory)(const drevWorldRec* world, uint64_t* cogBytes, uint64_t* scriptBytes);
    int (*setClassScript)(drevThingRec* thing, const char* scriptName);   // default 0: not made
};

extern drevGameHooksCalls drevGameHooks_calls;

// Takes the table whole; an empty entry, or a null table, gets the defaults.
void drevGameHooks_SetCalls(const drevGameHooksCalls* calls);
