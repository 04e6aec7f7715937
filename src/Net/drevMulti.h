// The multiplayer layer: level set-up, tick, player announcements, death
// scoring and the choice of respawn points. Until the module lands, each
// operation below except the spawn choice is a slot with a harmless default
// that the module or a test may replace.
#pragma once
#include <cstdint>

struct drevPlayerRec;
struct drevThingRec;

// The session's game flags (bit 0x1 team game).
extern uint32_t drevMulti_gameFlags;
// The local player's name in the session.
extern char16_t drevMulti_localName[32];

extern void (*drevMulti_SetupLevel)();
extern void (*drevMulti_Tick)(uint32_t frameMs);
extern void (*drevMulti_SendPlayerInfo)(int playerNum, int netId, int destination);
extern void (*drevMulti_CountDeath)(drevPlayerRec* victim, drevThingRec* victimThing, drevThingRec* killer);

// The player number whose start a respawning player thing takes.
int drevMulti_ChooseSpawnPoint(drevThingRec* playerThing);
