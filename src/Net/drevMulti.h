// The multiplayer layer: level set-up, tick and player announcements. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once
#include <cstdint>

extern void (*drevMulti_SetupLevel)();
extern void (*drevMulti_Tick)(uint32_t frameMs);
extern void (*drevMulti_SendPlayerInfo)(int playerNum, int netId, int destination);

// Set while this machine hosts the session.
extern int drevMulti_bHost;
extern void (*drevMulti_AddRemovedThing)(uint32_t netId);

// The session's mode flags (0x1 team game, 0x2 no damage between team mates).
extern uint32_t drevMulti_modeFlags;
