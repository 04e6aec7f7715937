// Fuzzes the transport's datagram decoding: a datagram that decodes must
// encode and decode to the same fields, and the raw bytes are handed to a
// hosting transport on the fake network, from a stranger and from a joined
// member, which must drop or handle them without harm.
#include "Platform/platNet.h"
#include "Win95/stdNet.h"
#include "Win95/stdWinUtil.h"
#include "fuzzSupport.h"

#include <cstring>

namespace {

platNetSocket* gStranger;
platNetSocket* gMember;
platNetAddr gHost;

void StartHost()
{
    static bool bReady = false;
    if (bReady)
        return;
    bReady = true;
    fuzzSupport_Start();
    const uint8_t app[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    stdWinUtil_SetAppGuid(app);
    platNet_FakeEnable(true);
    stdNet_Startup();
    stdNet_InitConnection(0);
    stdNetSession s{};
    s.maxPlayers = 8;
    memcpy(s.name, u"Fuzz", 10);
    stdNet_HostSession(&s);
    stdNet_CreatePlayer(u"Host", u"Host");
    gHost = {PLATNET_LOOPBACK, stdNet_GetLocalPort()};
    gStranger = platNet_Open(0);
    gMember = platNet_Open(0);
    // The member joins and makes a player, as a client would.
    stdNetSession d{};
    stdNet_GetSessionDesc(&d);
    stdNetDatagram m{};
    uint8_t bytes[PLATNET_MAX_DATAGRAM];
    m.kind = STDNET_MSG_JOIN;
    memcpy(m.guid, d.instance, 16);
    m.requestId = 1;
    m.padTo = STDNET_REQUEST_BYTES;
    platNet_Send(gMember, &gHost, bytes, stdNet_EncodeDatagram(&m, bytes, sizeof bytes));
    stdNet_Pump();
    // Its requests carry the proof the join's answer brought.
    platNetAddr from{};
    stdNetDatagram answer{};
    for (int n; (n = platNet_Receive(gMember, &from, bytes, sizeof bytes)) > 0;)
        if (stdNet_DecodeDatagram(bytes, (size_t)n, &answer) && answer.kind == STDNET_MSG_JOINREPLY)
            m.proof = answer.proof;
    m.kind = STDNET_MSG_CREATE;
    m.requestId = 2;
    m.padTo = 0;
    platNet_Send(gMember, &gHost, bytes, stdNet_EncodeDatagram(&m, bytes, sizeof bytes));
    stdNet_Pump();
}

void Drain(platNetSocket* s)
{
    uint8_t bytes[PLATNET_MAX_DATAGRAM];
    platNetAddr from;
    while (platNet_Receive(s, &from, bytes, sizeof bytes) > 0) {
    }
}

} // namespace

static fuzzAim gDecoded("a datagram decoded");
static fuzzAim gPassedOn("a datagram the host passed on");

FUZZ_TARGET(data, size)
{
    StartHost();
    stdNetDatagram m;
    if (stdNet_DecodeDatagram(data, size, &m)) {
        gDecoded.Reached();
        uint8_t again[PLATNET_MAX_DATAGRAM];
        const size_t n = stdNet_EncodeDatagram(&m, again, sizeof again);
        stdNetDatagram m2;
        if (!n || !stdNet_DecodeDatagram(again, n, &m2) || m2.kind != m.kind || m2.requestId != m.requestId)
            __builtin_trap(); // a decoded datagram must survive a round trip
    }
    platNet_Send(gStranger, &gHost, data, size);
    platNet_Send(gMember, &gHost, data, size);
    uint32_t from;
    uint8_t buf[2052];
    int got = sizeof buf;
    for (int i = 0; i < 64 && stdNet_Receive(&from, buf, &got) != STDNET_RECV_NONE; i++) {
        gPassedOn.Reached();
        got = sizeof buf;
    }
    Drain(gStranger);
    Drain(gMember);
    return 0;
}
