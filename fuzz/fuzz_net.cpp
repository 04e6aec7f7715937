// Fuzzes the transport's datagram decoding: a datagram that decodes must
// encode and decode to the same fields, and the raw bytes are handed to a
// hosting transport on the fake network, from a stranger and from a joined
// member, which must drop or handle them without harm. A datagram that
// decodes goes from the member once more as the member's own would: with the
// session's GUID and, where its kind carries one, the member's proof word, so
// that the host's member road is reached past the word; the player id and the
// request id the seeds use (7 and 3) name the member's own player and join.
// A member whose player the input ended (its leave, its destroy, the host
// letting it go) joins again.
#include "Platform/platNet.h"
#include "Win95/stdNet.h"
#include "Win95/stdWinUtil.h"
#include "fuzzSupport.h"

#include <cstring>

namespace {

platNetSocket* gStranger;
platNetSocket* gMember;
platNetAddr gHost;
uint8_t gInstance[16];
uint32_t gRequest;      // the member's last request id
uint32_t gJoinRequest;  // the one of its join
uint32_t gProof;        // what its join's answer carried
uint32_t gMemberPlayer; // its player, 0 while it has none

void SendFromMember(const stdNetDatagram& m)
{
    uint8_t bytes[PLATNET_MAX_DATAGRAM];
    const size_t n = stdNet_EncodeDatagram(&m, bytes, sizeof bytes);
    if (n)
        platNet_Send(gMember, &gHost, bytes, n);
}

// The host's answer of the kind to the member's last request, if one came.
bool MemberAnswer(uint8_t kind, stdNetDatagram* out)
{
    uint8_t bytes[PLATNET_MAX_DATAGRAM];
    platNetAddr from{};
    bool got = false;
    for (int n; (n = platNet_Receive(gMember, &from, bytes, sizeof bytes)) > 0;) {
        stdNetDatagram m;
        if (stdNet_DecodeDatagram(bytes, (size_t)n, &m) && m.kind == kind && m.requestId == gRequest) {
            *out = m;
            got = true;
        }
    }
    return got;
}

void DrainHost()
{
    uint32_t from;
    uint8_t buf[STDNET_MAX_MESSAGE];
    int got = sizeof buf;
    for (int i = 0; i < 64 && stdNet_Receive(&from, buf, &got) != STDNET_RECV_NONE; i++)
        got = sizeof buf;
}

// The member joins with a new request and makes a player, as a client would;
// its later requests carry the proof the join's answer brought.
void MemberJoins()
{
    stdNetDatagram m{};
    m.kind = STDNET_MSG_JOIN;
    memcpy(m.guid, gInstance, 16);
    m.requestId = gJoinRequest = ++gRequest;
    m.padTo = STDNET_REQUEST_BYTES;
    SendFromMember(m);
    stdNet_Pump();
    stdNetDatagram answer{};
    if (MemberAnswer(STDNET_MSG_JOINREPLY, &answer) && answer.result == 0)
        gProof = answer.proof;
    m.kind = STDNET_MSG_CREATE;
    m.requestId = ++gRequest;
    m.padTo = 0;
    m.proof = gProof;
    memcpy(m.player.shortName, u"Member", 14);
    SendFromMember(m);
    stdNet_Pump();
    gMemberPlayer = MemberAnswer(STDNET_MSG_CREATEREPLY, &answer) ? answer.player.id : 0;
    DrainHost();
}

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
    stdNetSession d{};
    stdNet_GetSessionDesc(&d);
    memcpy(gInstance, d.instance, 16);
    MemberJoins();
}

void Drain(platNetSocket* s)
{
    uint8_t bytes[PLATNET_MAX_DATAGRAM];
    platNetAddr from;
    while (platNet_Receive(s, &from, bytes, sizeof bytes) > 0) {
    }
}

// The ids the seeds use for the member's own player and join.
constexpr uint32_t kSeedPlayer = 7;
constexpr uint32_t kSeedRequest = 3;

// The datagram as the member would send it.
void MakeMembers(stdNetDatagram* m)
{
    memcpy(m->guid, gInstance, 16);
    m->proof = gProof;
    if (m->from == kSeedPlayer)
        m->from = gMemberPlayer;
    if (m->player.id == kSeedPlayer)
        m->player.id = gMemberPlayer;
    if (m->kind == STDNET_MSG_LEAVE && m->requestId == kSeedRequest)
        m->requestId = gJoinRequest;
}

} // namespace

static fuzzAim gDecoded("a datagram decoded");
static fuzzAim gPassedOn("a datagram the host passed on");

FUZZ_TARGET(data, size)
{
    StartHost();
    stdNetDatagram m;
    const bool decoded = stdNet_DecodeDatagram(data, size, &m) != 0;
    if (decoded) {
        gDecoded.Reached();
        uint8_t again[PLATNET_MAX_DATAGRAM];
        const size_t n = stdNet_EncodeDatagram(&m, again, sizeof again);
        stdNetDatagram m2;
        if (!n || !stdNet_DecodeDatagram(again, n, &m2) || m2.kind != m.kind || m2.requestId != m.requestId ||
            m2.proof != m.proof)
            __builtin_trap(); // a decoded datagram must survive a round trip
    }
    platNet_Send(gStranger, &gHost, data, size);
    platNet_Send(gMember, &gHost, data, size);
    if (decoded && stdNet_CarriesProof(m.kind)) {
        MakeMembers(&m);
        SendFromMember(m);
    }
    uint32_t from;
    uint8_t buf[STDNET_MAX_MESSAGE];
    int got = sizeof buf;
    bool memberGone = false;
    for (int i = 0; i < 64; i++) {
        const int code = stdNet_Receive(&from, buf, &got);
        if (code == STDNET_RECV_NONE)
            break;
        gPassedOn.Reached();
        memberGone |= code == STDNET_RECV_PLAYERDESTROYED && from == gMemberPlayer;
        got = sizeof buf;
    }
    Drain(gStranger);
    Drain(gMember);
    if (memberGone || !gMemberPlayer)
        MemberJoins();
    return 0;
}
