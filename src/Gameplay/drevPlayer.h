// Players: the slots built from a world's player things, the local player
// and its palette effects. Until the module lands, each operation below is a
// slot with a harmless default that the module or a test may replace.
#pragma once

struct drevThingRec;
struct drevWorldRec;

constexpr int DREVPLAYER_MAX = 32;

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
