// Script messages over the message layer: message 8 forwards one cog message
// to the machine that must run it (reliable except touched), message 13
// carries a whole cog's run state, pulse, timer and symbol values (saved
// games and their replay).
#pragma once
#include <cstdint>

struct drevCogRec;
struct drevNetMsgRec;

// The forwarding of a script message from a client to the host, in a table
// so that the script system's tests can watch what a client forwards. The
// entry starts as the real sender; tests replace it and put it back.
// drevNetCog_SendMessage forwards to it.
struct drevNetCogCalls {
    void (*sendMessage)(drevCogRec* cog, int message, int senderType, int senderIndex, int sourceType, int sourceIndex,
                        int linkId, float param0, float param1, float param2, float param3, int target);
};
extern drevNetCogCalls drevNetCog_calls;
extern const drevNetCogCalls drevNetCog_defaultCalls;

// Through drevNetCog_calls.
void drevNetCog_SendMessage(drevCogRec* cog, int message, int senderType, int senderIndex, int sourceType,
                            int sourceIndex, int linkId, float param0, float param1, float param2, float param3,
                            int target);
// Message 13 for one cog, reliably; 0 when it does not fit or was not sent.
int drevNetCog_SendCogState(drevCogRec* cog, int target, uint32_t outputs);

int drevNetCog_HandleMessage(drevNetMsgRec* msg);
int drevNetCog_HandleCogState(drevNetMsgRec* msg);
