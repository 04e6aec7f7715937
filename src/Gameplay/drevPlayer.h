// Players: the slots built from a world's player things, the local player
// and its palette effects. Until the module lands, each operation below is a
// slot with a harmless default that the module or a test may replace.
#pragma once
#include <cstdint>

#include "Gameplay/drevInventory.h"
#include "Render/rendMatrix.h"

struct drevSectorRec;
struct drevThingRec;
struct drevWorldRec;

constexpr int DREVPLAYER_MAX = 32;
constexpr int DREVPLAYER_NAME_SIZE = 32;

// A player slot: the inventory's bin states and current bins live here.
struct drevPlayerRec {
    char16_t name[DREVPLAYER_NAME_SIZE];
    char16_t sessionName[DREVPLAYER_NAME_SIZE];
    uint32_t flags;
    int32_t netId;
    drevBinState aBins[DREVINVENTORY_NUM_BINS];
    int32_t curItem;
    int32_t curWeapon;
    int32_t curSkill;
    drevThingRec* thing;
    rendMatrix34 spawnFrame;
    drevSectorRec* spawnSector;
    uint32_t respawnMask;
    int32_t feedbackEffect;
    int32_t tintEffect;
    int32_t team;
    int32_t kills;
    int32_t killed;
    int32_t suicides;
    int32_t score;
    uint32_t lastMessageMs;
};

// Slots taken from the world's player things, the local slot and its thing.
extern int drevPlayer_numPlayers;
extern int drevPlayer_localNum;
extern drevThingRec* drevPlayer_pLocalThing;

extern void (*drevPlayer_InitFromWorld)(drevWorldRec* world);
extern void (*drevPlayer_Close)();
extern void (*drevPlayer_FreeSlot)(int playerNum);
extern void (*drevPlayer_MakeLocal)(int playerNum);
extern void (*drevPlayer_ResetPaletteEffects)();
extern void (*drevPlayer_Respawn)(drevThingRec* playerThing);

struct drevPlayerRec;
extern void (*drevPlayer_Tick)(drevPlayerRec* player, float frameSecs);

// What actors ask of the player module.
extern void (*drevPlayer_AddDynamicTint)(float r, float g, float b);
extern void (*drevPlayer_Killed)(drevThingRec* playerThing, drevThingRec* source);
extern int (*drevPlayer_SameTeam)(const drevThingRec* a, const drevThingRec* b);
extern void (*drevPlayer_AddDynamicAdd)(uint32_t red, uint32_t green, uint32_t blue);
// Makes an actor or player thing jump with the strength.
extern void (*drevPlayerAction_Jump)(drevThingRec* thing, float strength);
// The network id of the machine that plays a player thing, -1 for none.
extern int (*drevPlayer_GetNetId)(const drevThingRec* playerThing);

// What the engine's commands read of the player slots until the module
// lands: a slot's name, flags (0x1 in use) and network id; 0 past the count.
extern int (*drevPlayer_GetSlotInfo)(int playerNum, const char16_t** name, uint32_t* flags, int* netId);
// The slot whose player has this name, or -1.
extern int (*drevPlayer_FindByName)(const char16_t* name);
// Player actions the commands call.
extern void (*drevPlayerAction_WarpToStart)(drevThingRec* thing, int start);
