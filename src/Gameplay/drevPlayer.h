// Players: the slots built from a world's player things, the local player and
// its two palette effects, and the local player's life cycle on this
// machine (per-frame tick, death, respawn or restore).
#pragma once
#include <cstdint>

#include "Engine/drevState.h"
#include "Gameplay/drevInventory.h"
#include "Render/rendMatrix.h"

struct drevSectorRec;
struct drevThingRec;
struct drevWorldRec;

constexpr int DREVPLAYER_MAX = 32;
constexpr int DREVPLAYER_NAME_SIZE = 32;

// drevPlayerRec::flags.
enum : uint32_t {
    DREVPLAYER_IN_USE = 0x1,
    DREVPLAYER_HAS_START = 0x2,
    DREVPLAYER_CONNECTED = 0x4,
};

// Player type flags (the actor part's typeflags) this module reads and writes.
enum : uint32_t {
    DREVPLAYER_TF_CLEARED_ON_DEATH = 0x2000,
    DREVPLAYER_TF_FALLING_DEATH = 0x400000,
};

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

extern drevPlayerRec drevPlayer_aPlayers[DREVPLAYER_MAX];
// The local slot's record; the slot count, the local slot and its thing are
// session words of drevState.
extern drevPlayerRec* drevPlayer_pLocal;

// The player operations the world, the engine main, the actors and the console
// commands call, which tests replace; the game's save screens fill the
// profile's name (until then it is empty). Every other entry starts as this
// module's own and each public function of the same name forwards to its entry.
struct drevPlayerCalls {
    void (*close)();
    void (*makeLocal)(int playerNum);
    void (*respawn)(drevThingRec* playerThing);
    void (*addDynamicAdd)(int red, int green, int blue);
    const char16_t* (*getProfileName)();
    void (*killed)(drevThingRec* playerThing, drevThingRec* killer);
    int (*sameTeam)(const drevThingRec* a, const drevThingRec* b);
    int (*getSlotInfo)(int playerNum, const char16_t** name, uint32_t* flags, int* netId);
    int (*findByName)(const char16_t* name);
};
extern drevPlayerCalls drevPlayer_calls;
extern const drevPlayerCalls drevPlayer_defaultCalls;

// The world and the engine main call these.
void drevPlayer_InitFromWorld(drevWorldRec* world);
void drevPlayer_Close();
void drevPlayer_FreeSlot(int playerNum);
void drevPlayer_MakeLocal(int playerNum);
void drevPlayer_ResetPaletteEffects();
void drevPlayer_Respawn(drevThingRec* playerThing);
// The thing tick calls it for player things; acts for the local player's record only.
void drevPlayer_Tick(drevPlayerRec* player, float frameSecs);
// The feedback effect's tint (red and green to 1, blue to 0.5) and additive colour (each to 0..255); the script
// verbs call them.
void drevPlayer_AddDynamicTint(float red, float green, float blue);
void drevPlayer_AddDynamicAdd(int red, int green, int blue);
// The player actions' jump, declared here too for the verbs that include only this header.
void drevPlayerAction_Jump(drevThingRec* thing, float factor);
// The current player profile's name, which the local slot takes (the game layer sets it).
const char16_t* drevPlayer_GetProfileName();

int drevPlayer_JoinSlot(int playerNum, int netId);
void drevPlayer_ClearSlot(int playerNum);
void drevPlayer_SetSectorTint(float red, float green, float blue);
// The actors module calls these; tests may watch them.
void drevPlayer_Killed(drevThingRec* playerThing, drevThingRec* killer);
void drevPlayer_Die(drevThingRec* playerThing);
void drevPlayer_RespawnOrRestore(drevThingRec* playerThing);
int drevPlayer_SameTeam(const drevThingRec* a, const drevThingRec* b);
// The network id of the machine that plays a player thing, -1 for none.
int drevPlayer_GetNetId(const drevThingRec* playerThing);

// A slot's name, flags (0x1 in use) and network id; 0 past the count. The
// console commands read the player slots through it (tests may watch it).
int drevPlayer_GetSlotInfo(int playerNum, const char16_t** name, uint32_t* flags, int* netId);
// The slot whose player has this name, or -1.
int drevPlayer_FindByName(const char16_t* name);
int drevPlayer_FindByNetId(int netId);
int drevPlayer_GetPlayerNum(const drevThingRec* thing);
int drevPlayer_FindByThingIndex(int thingIndex);
float drevPlayer_GetLocalBin(int bin);
void drevPlayer_SetLocalBin(int bin, float amount);
void drevPlayer_SetLocalBinAssigned(int bin, int bOn);
