// The engine's message layer: one shared message record sent on the outputs
// asked for (network, saved game), the handler table, incoming messages and
// the resend queues. Until the module lands, each operation below is a slot
// with a harmless default that the module or a test may replace.
#pragma once
#include <cstdint>

// drevNetMsg_outputMask bits.
enum : uint32_t {
    DREVNETMSG_OUT_NETWORK = 0x1,
    DREVNETMSG_OUT_SAVEGAME = 0x4,
};

// Where messages go now: non-zero while a session is open or a game is saved.
extern uint32_t drevNetMsg_outputMask;
// Non-zero while a network session delivers messages to this machine.
extern int drevNetMsg_bSessionOpen;

extern void (*drevNetMsg_ProcessIncoming)();

struct drevNetMsgRec;
typedef int (*drevNetMsgHandler)(drevNetMsgRec* msg);

extern int (*drevNetMsg_Startup)();
extern void (*drevNetMsg_Shutdown)();
extern void (*drevNetMsg_SetHandler)(int id, drevNetMsgHandler handler);
extern int (*drevNetMsg_Send)(drevNetMsgRec* msg, int target, uint32_t outputs, int bReliable);
extern int (*drevNetMsg_Dispatch)(drevNetMsgRec* msg);
extern void (*drevNetMsg_StopProcessing)();
extern void (*drevNetMsg_ClearQueues)();
extern void (*drevNetMsg_Resend)(void* entry, int bSmall);
extern int (*drevNetMsg_HandleAck)(drevNetMsgRec* msg);
