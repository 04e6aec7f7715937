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

struct drevNetMsgRec;
// Builders of the session module the message layer calls (player list to a
// newcomer, kick of a stranger) and its player-left handling.
extern void (*drevMulti_SendPlayerList)(int target, int bReliable);
extern void (*drevMulti_SendKick)(int netId);
extern void (*drevMulti_PlayerLeft)(int netId);
// The transport glue: a record to the wire (id, sequence, payload) and back.
extern int (*drevMulti_SendRaw)(drevNetMsgRec* msg, int target);
extern int (*drevMulti_ReceiveRaw)(drevNetMsgRec* msg);
// Takes one received transport message of size bytes from sender into msg;
// 0 (dropped, logged) when it is shorter than the body's header or longer
// than the largest body.
int drevMulti_AcceptRaw(drevNetMsgRec* msg, uint32_t sender, const uint8_t* data, int size);
