// Script messages over the message layer: message 8 forwards one cog message
// to the machine that must run it (reliable except touched), message 13
// carries a whole cog's run state, pulse, timer and symbol values (saved
// games and their replay).
#pragma once
#include <cstdint>

struct drevCogRec;
struct drevNetMsgRec;

// A slot so the script system's tests can watch what a client forwards.
extern void (*drevNetCog_SendMessage)(drevCogRec* cog, int message, int senderType, int senderIndex, int sourceType,
                                      int sourceIndex, int linkId, float param0, float param1, float param2,
                                      float param3, int target);
// Message 13 for one cog, reliably; 0 when it does not fit or was not sent.
int drevNetCog_SendCogState(drevCogRec* cog, int target, uint32_t outputs);

int drevNetCog_HandleMessage(drevNetMsgRec* msg);
int drevNetCog_HandleCogState(drevNetMsgRec* msg);
