// The engine's message layer: one shared message record sent on the outputs
// asked for (network, saved game), the handler table that both the session's
// receive loop and the saved-game loader dispatch into, the sequence numbers,
// the resend queues and the duplicate ring of reliable messages.
#pragma once
#include <cstdint>

#include "Engine/drevState.h"
#include "General/stdCore.h"
#include "Net/drevNetMsgIds.h"

// drevNetMsg_outputMask and its DREVNETMSG_OUT_* bits are session words of drevState.

constexpr int DREVNETMSG_MAX_PAYLOAD = 2048;
constexpr int DREVNETMSG_WIRE_HEADER = 4;
constexpr int DREVNETMSG_MAX_WIRE = DREVNETMSG_MAX_PAYLOAD + DREVNETMSG_WIRE_HEADER;
constexpr int DREVNETMSG_NUM_IDS = 65;
constexpr int DREVNETMSG_RING = 128;
constexpr int DREVNETMSG_SMALL_QUEUE = 512;
constexpr int DREVNETMSG_SMALL_PAYLOAD = 128;
constexpr int DREVNETMSG_LARGE_QUEUE = 32;
constexpr uint32_t DREVNETMSG_RESEND_MS = 1700;
constexpr uint32_t DREVNETMSG_MAX_RESENDS = 6;
// The layer's "every player" target.
constexpr int DREVNETMSG_TO_ALL = -1;

struct drevNetMsgRec {
    uint32_t time;
    int32_t target;
    uint32_t lastSendMs;
    uint32_t ackMask;
    uint32_t sendCount;
    int32_t sender;
    uint32_t length;
    uint16_t id;
    uint16_t sequence;
    uint8_t payload[DREVNETMSG_MAX_PAYLOAD];
};

// An entry of the small resend queue: the header and room for a short payload.
struct drevNetMsgSmallEntry {
    uint32_t time;
    int32_t target;
    uint32_t lastSendMs;
    uint32_t ackMask;
    uint32_t sendCount;
    int32_t sender;
    uint32_t length;
    uint16_t id;
    uint16_t sequence;
    uint8_t payload[DREVNETMSG_SMALL_PAYLOAD];
};

typedef int (*drevNetMsgHandler)(drevNetMsgRec* msg);

// Where messages go now: non-zero while a session is open or a game is saved.
// Non-zero while a network session delivers messages to this machine (the receive switch).
extern int drevNetMsg_bSessionOpen;
// The record every builder fills and the receive loop reads into.
extern drevNetMsgRec drevNetMsg_msg;
extern drevNetMsgHandler drevNetMsgTable[DREVNETMSG_NUM_IDS];
// The saved-game file the writer has open and the tag it set before a send.
extern stdFile_t drevNetMsg_saveFile;
extern uint32_t drevNetMsg_saveTag;
// Short writes of saved-game records since the writer last cleared it.
extern uint32_t drevNetMsg_saveWriteErrors;
// Transport statistics of the raw send (read and reset by the frame statistics).
extern uint32_t drevNetMsg_numSent;
extern uint32_t drevNetMsg_bytesSent;

// Views for tests and the frame statistics.
int drevNetMsg_NumQueued(int bSmall);
uint16_t drevNetMsg_NextSequence();
const drevNetMsgSmallEntry* drevNetMsg_SmallEntry(int i);
const drevNetMsgRec* drevNetMsg_LargeEntry(int i);

// The layer's view of the players and its own start-up, send and receive, in
// a table so that tests, benchmarks and fuzz targets can run the layer over
// a fake session: the player records' network ids and in-use flags, the
// host's id, the processing of incoming messages and the send. Each entry
// starts as the layer's own operation; tests replace entries and put back
// drevNetMsg_defaultCalls. Each drevNetMsg_ function of these names forwards
// to its entry.
struct drevNetMsgCalls {
    int (*playerNetId)(int playerNum);
    int (*playerInUse)(int playerNum);
    int (*hostNetId)();
    int (*processIncoming)();
    int (*startup)();
    int (*send)(drevNetMsgRec* msg, int target, uint32_t outputs, int bReliable);
    void (*stopProcessing)();
};
extern drevNetMsgCalls drevNetMsg_calls;
extern const drevNetMsgCalls drevNetMsg_defaultCalls;

// The players the layer addresses: the player records' network ids and
// in-use flags (through drevNetMsg_calls), and the stamp of a player's
// last-message time. A slot the host is bringing a joiner into stands for
// that joiner until the join completes, so what the host sends it is
// acknowledged and sent again like any player's.
int drevNetMsg_PlayerNetId(int playerNum);
int drevNetMsg_PlayerInUse(int playerNum);
void drevNetMsg_PlayerHeard(int playerNum, uint32_t gameMs);
// The network id of the session's host (message 6 is taken from it alone).
int drevNetMsg_HostNetId();

// Start-up, processing and send go through drevNetMsg_calls.
int drevNetMsg_ProcessIncoming();
int drevNetMsg_Startup();
void drevNetMsg_Shutdown();
void drevNetMsg_SetHandler(int id, drevNetMsgHandler handler);
int drevNetMsg_Send(drevNetMsgRec* msg, int target, uint32_t outputs, int bReliable);
int drevNetMsg_Dispatch(drevNetMsgRec* msg);
void drevNetMsg_StopProcessing();
void drevNetMsg_ClearQueues();
void drevNetMsg_Resend(void* entry, int bSmall);
// Whether a reliable message still waits for the player's acknowledgement
// (until every copy has gone out).
int drevNetMsg_Awaits(int playerNum);
// Waits no more for the player's acknowledgements: nothing queued is sent to
// the player number again (a slot another machine takes now).
void drevNetMsg_ForgetPlayer(int playerNum);
int drevNetMsg_HandleAck(drevNetMsgRec* msg);
