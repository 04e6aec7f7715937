// The receive loop over raw transport bodies: the input is a run of bodies,
// each led by a 16-bit length, from senders chosen by one byte (known
// players, strangers, the null id). Every body goes through the raw
// receive's checks, acknowledgement, the duplicate ring and dispatch.
#include "Engine/drevMain.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdCore.h"
#include "Net/drevMulti.h"
#include "Net/drevNetMsg.h"
#include "fuzzSupport.h"

#include <cstring>

namespace {

fuzzAim gAccepted("a body the raw checks passed");

const uint8_t* gData;
size_t gSize;
size_t gPos;

int NextBody(drevNetMsgRec* msg)
{
    while (gPos + 3 <= gSize) {
        const int sender = gData[gPos] % 4 == 3 ? 0 : 100 + gData[gPos] % 4;
        const size_t n = gData[gPos + 1] | (gData[gPos + 2] << 8);
        gPos += 3;
        const size_t take = n < gSize - gPos ? n : gSize - gPos;
        const uint8_t* body = gData + gPos;
        gPos += take;
        // A body as the transport hands it over: at most its own buffer.
        if (take <= (size_t)DREVNETMSG_MAX_WIRE + 8 &&
            drevMulti_AcceptRaw(msg, (uint32_t)sender, body, (int)take)) {
            gAccepted.Reached();
            return 1;
        }
    }
    return 0;
}

} // namespace

FUZZ_TARGET(data, size)
{
    static bool bStarted = (fuzzSupport_Start(), drevNetMsg_Startup() == 1);
    if (!bStarted)
        __builtin_trap();
    drevPlayer_numPlayers = 3;
    drevPlayer_localNum = 0;
    drevNetMsg_calls.playerNetId = [](int n) { return 100 + n; };
    drevNetMsg_calls.playerInUse = [](int) { return 1; };
    drevMulti_calls.sendRaw = [](drevNetMsgRec* msg, int) {
        return msg->length <= (uint32_t)DREVNETMSG_MAX_PAYLOAD ? 1 : 0;
    };
    drevMulti_calls.receiveRaw = NextBody;
    drevNetMsg_bSessionOpen = 1;
    drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
    // Only the layer's own handlers: no world is loaded here.
    for (int id = 0; id < DREVNETMSG_NUM_IDS; id++)
        if (id != DREVNETMSG_ACK)
            drevNetMsgTable[id] = nullptr;
    gData = data;
    gSize = size;
    gPos = 0;
    while (gPos < gSize) {
        const size_t before = gPos;
        drevClock.totalMs += 900;
        drevNetMsg_ProcessIncoming();
        if (gPos == before)
            break;
    }
    // A reliable message of the run waits in a queue: the queues stay exact.
    drevNetMsg_msg.id = 50;
    drevNetMsg_msg.length = 4;
    drevNetMsg_Send(&drevNetMsg_msg, -1, DREVNETMSG_OUT_NETWORK, 1);
    if (drevNetMsg_NumQueued(1) < 0 || drevNetMsg_NumQueued(1) > DREVNETMSG_SMALL_QUEUE)
        __builtin_trap();
    return 0;
}
