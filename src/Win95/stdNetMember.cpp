// A member's side of the transport: the host's events applied once and in
// order, the acknowledgement that keeps the membership alive, and the
// messages the host relays to this machine's players.
#include "Win95/stdNetMember.h"

#include "Platform/platClock.h"
#include "Platform/platNet.h"
#include "Win95/stdNet.h"
#include "Win95/stdNetInternal.h"
#include "Win95/stdNetPlayers.h"
#include "General/stdCore.h"

#include <cstring>

namespace {

const size_t kMaxEarly = 64; // events held that arrived ahead of their turn

stdNetInner& g = stdNet_inner;

void ApplyEvent(const stdNetDatagram& m)
{
    switch (m.event) {
    case STDNET_EVENT_PLAYERCREATED:
    case STDNET_EVENT_PLAYEREXISTS:
        if (!stdNetPlayers_Find(m.player.id) && g.players.size() < STDNET_MAX_PLAYERS)
            g.players.push_back(stdNetPlayerRec{m.player, 0});
        if (m.event == STDNET_EVENT_PLAYERCREATED)
            stdNet_QueueSystem(STDNET_RECV_PLAYERCREATED, m.player.id, 1);
        if (m.to && !g.hostPlayerId)
            g.hostPlayerId = m.player.id;
        break;
    case STDNET_EVENT_PLAYERDESTROYED:
        stdNetPlayers_Remove(m.player.id);
        stdNet_QueueSystem(STDNET_RECV_PLAYERDESTROYED, m.player.id, 1);
        break;
    case STDNET_EVENT_DESC:
        g.desc = m.desc;
        break;
    case STDNET_EVENT_GROUPCREATED:
        stdNet_QueueSystem(STDNET_RECV_PLAYERCREATED, m.player.id, 2);
        break;
    default:
        break;
    }
}

// The host sends nothing again: the session is over for this machine, and
// it asks the host nothing more. A member let go hears first that its own
// players are gone (the host has removed them).
void SessionOver(bool letGo)
{
    if (g.lost)
        return;
    g.lost = true;
    for (size_t i = g.players.size(); letGo && i-- > 0;) {
        if (g.players[i].owner >= 0)
            continue;
        const uint32_t id = g.players[i].player.id;
        g.players.erase(g.players.begin() + (long)i);
        stdNet_QueueSystem(STDNET_RECV_PLAYERDESTROYED, id, 1);
    }
    stdNet_QueueSystem(STDNET_RECV_SESSIONLOST, 0, 0);
}

void MemberEvent(const stdNetDatagram& m)
{
    // Neither waits for a gap to fill.
    if (m.event == STDNET_EVENT_SESSIONLOST || m.event == STDNET_EVENT_LETGO) {
        if (m.event == STDNET_EVENT_LETGO && !g.lost)
            STD_VERBOSE("The network session's host has let this machine go.\n");
        SessionOver(m.event == STDNET_EVENT_LETGO);
        return;
    }
    const uint32_t seq = m.requestId;
    if ((int32_t)(seq - g.delivered) > 0 && g.early.size() < kMaxEarly) {
        uint8_t bytes[PLATNET_MAX_DATAGRAM];
        const size_t n = stdNet_EncodeDatagram(&m, bytes, sizeof bytes);
        g.early.emplace(seq, std::vector<uint8_t>(bytes, bytes + n));
    }
    // Deliver every event now in turn; later ones wait for the gap to fill.
    for (auto it = g.early.find(g.delivered + 1); it != g.early.end(); it = g.early.find(g.delivered + 1)) {
        stdNetDatagram e;
        const bool ok = stdNet_DecodeDatagram(it->second.data(), it->second.size(), &e);
        g.early.erase(it);
        g.delivered++;
        if (ok)
            ApplyEvent(e);
    }
    stdNetMember_SayAlive();
}

} // namespace

stdNetDatagram stdNetMember_Request(uint8_t kind)
{
    stdNetDatagram m = stdNet_Message(kind, g.desc.instance);
    m.proof = g.proof;
    return m;
}

// A member's acknowledgement of what it has, which also tells the host it
// is alive.
void stdNetMember_SayAlive()
{
    stdNetDatagram ack = stdNetMember_Request(STDNET_MSG_ACK);
    ack.requestId = g.delivered;
    stdNet_SendTo(g.hostAddr, ack);
    g.lastKeepAlive = platClock_GetTicks();
}

void stdNetMember_Handle(const platNetAddr& from, const stdNetDatagram& m)
{
    if (!platNet_SameAddr(from, g.hostAddr) || memcmp(m.guid, g.desc.instance, 16) != 0) {
        STD_VERBOSE("Network message %d from an unknown peer dropped.\n", m.kind);
        return;
    }
    if (!stdNet_CarriesProof(m.kind))
        return; // an answer to a join this machine did not make (a forged one from its address)
    if (m.proof != g.proof) {
        stdNet_DropUnproven(m.kind);
        return;
    }
    if (m.kind == STDNET_MSG_NOTIFY)
        MemberEvent(m);
    else if (m.kind == STDNET_MSG_DATA && (m.to == 0 || stdNetPlayers_IsLocal(m.to)) &&
             !stdNetPlayers_IsLocal(m.from))
        stdNet_QueueData(m.from, m.to, m.payload, m.payloadSize);
}

void stdNetMember_Serve()
{
    if (!g.lost && platClock_Elapsed(g.lastKeepAlive, platClock_GetTicks()) >= STDNET_KEEPALIVE_MS)
        stdNetMember_SayAlive();
}

void stdNetMember_Leave()
{
    if (g.lost)
        return; // the host has ended the membership already
    stdNetDatagram leave = stdNetMember_Request(STDNET_MSG_LEAVE);
    leave.requestId = g.joinRequest;
    for (int round = 0; round < 3; round++)
        stdNet_SendTo(g.hostAddr, leave);
}
