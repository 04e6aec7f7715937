// The engine's message layer: incoming messages of a session and the output
// mask every sender tests. Until the module lands, the operation below is a
// slot with a harmless default that the module or a test may replace.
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
