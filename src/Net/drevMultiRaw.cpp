// The transport glue of the multiplayer layer: a message record to one
// transport message (id, sequence, payload) and back, and the transport's
// system messages met while receiving.
#include "Engine/drevState.h"
#include "Gameplay/drevPlayer.h"
#include "Net/drevMulti.h"
#include "Net/drevMultiInternal.h"
#include "Net/drevNetMsg.h"
#include "Win95/stdNet.h"

#include <cstring>

// Every message the layer builds fits one transport message.
static_assert(DREVNETMSG_MAX_WIRE <= STDNET_MAX_MESSAGE);

namespace {

uint8_t gWire[DREVNETMSG_MAX_WIRE];

int SendTo(const drevNetMsgRec* msg, uint32_t from, uint32_t to)
{
    const int size = (int)msg->length + DREVNETMSG_WIRE_HEADER;
    drevNetMsg_numSent++;
    drevNetMsg_bytesSent += (uint32_t)size;
    return stdNet_Send(from, to, gWire, size) != 0 ? 1 : 0;
}

void HandleSystemMessage(int code, uint32_t from)
{
    if (drevGameState[DREVGAME_SESSION] & DREVGAME_JOINING)
        return;
    if (code == STDNET_RECV_PLAYERDESTROYED)
        drevMulti_PlayerLeft((int)from);
    else if (code == STDNET_RECV_PLAYERCREATED && drevMulti_bHost)
        drevMulti_SendPlayerList((int)from, 1);
}

} // namespace

int drevMulti_DoSendRaw(drevNetMsgRec* msg, int target)
{
    if (msg->length > (uint32_t)DREVNETMSG_MAX_PAYLOAD) {
        STD_WARNING("message %d of %u bytes not sent: longer than %d\n", msg->id, msg->length,
                    DREVNETMSG_MAX_PAYLOAD);
        return 0;
    }
    gWire[0] = (uint8_t)msg->id;
    gWire[1] = (uint8_t)(msg->id >> 8);
    gWire[2] = (uint8_t)msg->sequence;
    gWire[3] = (uint8_t)(msg->sequence >> 8);
    memcpy(gWire + DREVNETMSG_WIRE_HEADER, msg->payload, msg->length);
    // The transport's own player: a joiner asks to join before any slot is its own.
    const int own = drevMulti_OwnId();
    if (target != DREVNETMSG_TO_ALL)
        return SendTo(msg, (uint32_t)own, (uint32_t)target);
    for (int n = 0; n < drevPlayer_numPlayers && n < DREVPLAYER_MAX; n++) {
        const int id = drevNetMsg_PlayerNetId(n);
        if (drevNetMsg_PlayerInUse(n) && id != own)
            SendTo(msg, (uint32_t)own, (uint32_t)id);
    }
    return 1;
}

int drevMulti_DoReceiveRaw(drevNetMsgRec* msg)
{
    for (;;) {
        uint32_t from = 0;
        int size = (int)sizeof gWire;
        const int code = stdNet_Receive(&from, gWire, &size);
        if (code == STDNET_RECV_NONE || code == STDNET_RECV_ERROR)
            return 0;
        if (code != STDNET_RECV_MESSAGE) {
            HandleSystemMessage(code, from);
            return 0;
        }
        // A malformed body is skipped, not taken for the end of the queue.
        if (drevMulti_AcceptRaw(msg, from, gWire, size))
            return 1;
    }
}

int drevMulti_AcceptRaw(drevNetMsgRec* msg, uint32_t sender, const uint8_t* data, int size)
{
    if (size < DREVNETMSG_WIRE_HEADER || size > DREVNETMSG_MAX_WIRE) {
        STD_WARNING("transport message of %d bytes from %u dropped\n", size, sender);
        return 0;
    }
    msg->id = (uint16_t)(data[0] | (data[1] << 8));
    msg->sequence = (uint16_t)(data[2] | (data[3] << 8));
    msg->length = (uint32_t)(size - DREVNETMSG_WIRE_HEADER);
    memcpy(msg->payload, data + DREVNETMSG_WIRE_HEADER, msg->length);
    msg->sender = (int32_t)sender;
    msg->time = drevClock.totalMs;
    return 1;
}

