// The network transport over datagrams. A session lives at its host: the
// host answers enumeration, checks the password of each join, keeps the
// player list, relays messages and tells members about players and the
// description through numbered events sent again until acknowledged. A
// member talks only to its host. Requests (join, create, destroy) are sent
// again after a quiet wait and the host answers repeats with the same
// result, so a lost or doubled datagram changes nothing.
//
// This file holds the set-up, the socket, the datagram pump and the inbox;
// the host's side, a member's side, the search and join, the players and the
// lobby start each live in a module of their own (stdNetHost, stdNetMember,
// stdNetSearch, stdNetPlayers, stdNetLobby).
#include "Win95/stdNet.h"

#include "Platform/platClock.h"
#include "Platform/platNet.h"
#include "Win95/stdNetHost.h"
#include "Win95/stdNetInternal.h"
#include "Win95/stdNetLobby.h"
#include "Win95/stdNetMember.h"
#include "Win95/stdNetPlayers.h"
#include "Win95/stdNetSearch.h"
#include "Win95/stdWinUtil.h"
#include "General/stdCore.h"

#include <cstring>

int stdNet_numConnections;
stdNetConnection stdNet_aConnections[STDNET_MAX_CONNECTIONS];
int stdNet_numSessions;
stdNetSession stdNet_aSessions[STDNET_MAX_SESSIONS];
int stdNet_numPlayers;
stdNetPlayer stdNet_aPlayers[STDNET_MAX_PLAYERS];
int stdNet_numGroupPlayers;
uint32_t stdNet_aGroupPlayers[STDNET_MAX_GROUP_PLAYERS];
int stdNet_bSessionOpen;
int stdNet_bIsHost;
int stdNet_lobbyMode;

stdNetInner stdNet_inner;

namespace {

// Each pump handles at most this many datagrams, so a steady stream of arrivals cannot keep
// stdNet_Pump from returning; the rest stay in the socket for the next pump.
const int kMaxPumpDatagrams = 256;
// Once the inbox holds this many entries, stdNet_QueueSystem and stdNet_QueueData drop further
// system messages and data without a word.
const size_t kMaxInbox = 1024;
// The identifier of the only connection entry stdNet_Startup lists.
const uint8_t kConnectionGuid[16] = {0x56, 0x4B, 0x55, 0x44, 0x50, 0x00, 0x00, 0x01,
                                     0x8A, 0x3C, 0x5E, 0x71, 0x0F, 0x22, 0x9D, 0x41};
const char16_t kConnectionName[] = u"UDP/IP (local network or address)";

// Every function here works on the live inner state through this alias, so stdNet_SwapState can
// exchange it in one std::swap.
stdNetInner& g = stdNet_inner;

// The exported lists and flags, kept with the rest of a swapped-out state.
struct Exported {
    int numConnections = 0;
    stdNetConnection aConnections[STDNET_MAX_CONNECTIONS]{};
    int numSessions = 0;
    stdNetSession aSessions[STDNET_MAX_SESSIONS]{};
    int numPlayers = 0;
    stdNetPlayer aPlayers[STDNET_MAX_PLAYERS]{};
    int numGroupPlayers = 0;
    uint32_t aGroupPlayers[STDNET_MAX_GROUP_PLAYERS]{};
    int bSessionOpen = 0;
    int bIsHost = 0;
    int lobbyMode = 0;
};

} // namespace

// One swapped-out side of the module: everything the transport keeps internally, plus a copy of
// the exported lists and flags.
struct stdNetState {
    stdNetInner inner;
    Exported exported;
};

// ---------------------------------------------------------------------------
// Small helpers.

size_t stdNet_Len16(const char16_t* s, size_t cap)
{
    // Counts characters up to the first terminator, but never more than cap; a null pointer counts
    // as 0.
    size_t n = 0;
    while (s && n < cap && s[n])
        n++;
    return n;
}

void stdNet_Copy16(char16_t* dest, const char16_t* src, size_t cap)
{
    // Reads at most cap - 1 characters so the terminator always fits; cap must be at least 1. For
    // example, cap 128 and a 200-character name copy 127 characters, then a 0.
    const size_t n = stdNet_Len16(src, cap - 1);
    if (n)
        memcpy(dest, src, n * sizeof(char16_t));
    dest[n] = 0;
}

bool stdNet_Equal16(const char16_t* a, const char16_t* b, size_t cap)
{
    // Only the first cap characters are compared. Two null or empty strings are equal.
    const size_t n = stdNet_Len16(a, cap);
    return n == stdNet_Len16(b, cap) && (n == 0 || memcmp(a, b, n * sizeof(char16_t)) == 0);
}

bool stdNet_SendTo(const platNetAddr& to, const stdNetDatagram& m)
{
    // A datagram the encoder cannot fit returns 0 there, so nothing is sent and the result is
    // false.
    uint8_t bytes[PLATNET_MAX_DATAGRAM];
    const size_t n = stdNet_EncodeDatagram(&m, bytes, sizeof bytes);
    return n && platNet_Send(g.socket, &to, bytes, n);
}

stdNetDatagram stdNet_Message(uint8_t kind, const uint8_t* guid)
{
    // Zero-filled, so fields the caller leaves alone (proof, padTo, ids) go out as zeros.
    stdNetDatagram m;
    memset(&m, 0, sizeof m);
    m.kind = kind;
    memcpy(m.guid, guid, 16);
    return m;
}

void stdNet_QueueSystem(int code, uint32_t id, uint32_t playerType)
{
    if (g.inbox.size() < kMaxInbox)
        g.inbox.push_back(stdNetQueued{code, id, 0, playerType, {}});
}

void stdNet_QueueData(uint32_t from, uint32_t to, const uint8_t* data, int size)
{
    if (g.inbox.size() < kMaxInbox)
        g.inbox.push_back(stdNetQueued{STDNET_RECV_MESSAGE, from, to, 0, std::vector<uint8_t>(data, data + size)});
}

void stdNet_CloseSocket()
{
    // The recorded port is cleared as well, so the next stdNet_OpenSocket opens a fresh socket for
    // any port.
    platNet_Close(g.socket);
    g.socket = nullptr;
    g.socketPort = 0;
}

bool stdNet_OpenSocket(uint16_t port)
{
    // Reuses the open socket only when it was opened for the same requested port. socketPort
    // records the port asked for, and 0 stands for any free port. On failure socket is null, but
    // the port stays recorded.
    if (g.socket && g.socketPort == port)
        return true;
    stdNet_CloseSocket();
    g.socket = platNet_Open(port);
    g.socketPort = port;
    return g.socket != nullptr;
}

void stdNet_ResetSession()
{
    // Ends the session on this machine only: players, groups, member slots, early and delivered
    // events, the inbox and the proof word all go. The socket and the connection stay.
    g.players.clear();
    g.groups.clear();
    for (stdNetMember& m : g.members)
        m = stdNetMember{};
    g.early.clear();
    g.delivered = 0;
    g.inbox.clear();
    g.hostPlayerId = 0;
    g.proof = 0;
    g.lost = false;
    g.unproven = 0;
    g.unprovenNoted = false;
    stdNet_bIsHost = 0;
    stdNet_bSessionOpen = 0;
}

void stdNet_DropUnproven(uint8_t kind)
{
    // Every drop is counted, but the warning is written at most once per STDNET_UNPROVEN_LOG_MS.
    // Drops inside that window only raise the count the next warning reports.
    g.unproven++;
    const uint32_t now = platClock_GetTicks();
    if (g.unprovenNoted && platClock_Elapsed(g.unprovenNotedAt, now) < STDNET_UNPROVEN_LOG_MS)
        return;
    g.unprovenNoted = true;
    g.unprovenNotedAt = now;
    STD_WARNING("Network: a datagram of kind %d from a peer's address without its proof word dropped (%u so far "
                "in this session).\n",
                kind, g.unproven);
}

namespace {

// The answer the pending request waits for: its kind and id, from where the
// request went and, within a membership, with the membership's word.
bool Awaited(const platNetAddr& from, const stdNetDatagram& m)
{
    // The proof word is compared only for kinds that carry one. An answer to a join, which has
    // none yet, is matched by kind, request id and address alone.
    return g.wait.active && !g.wait.got && m.kind == g.wait.kind && m.requestId == g.wait.request &&
           platNet_SameAddr(from, g.wait.from) && (!stdNet_CarriesProof(m.kind) || m.proof == g.wait.proof);
}

void Handle(const platNetAddr& from, const stdNetDatagram& m)
{
    // The pending request's answer goes to the waiting caller ahead of anything else. Session
    // announcements are gathered even with no session open, so searches work before a join.
    // Anything else is dropped until a session is open, then dispatched by role.
    if (Awaited(from, m)) {
        *g.wait.reply = m;
        g.wait.got = true;
        return;
    }
    if (m.kind == STDNET_MSG_ENUMREPLY) {
        stdNetSearch_Gather(from, m);
        return;
    }
    if (!stdNet_bSessionOpen)
        return;
    if (stdNet_bIsHost)
        stdNetHost_Handle(from, m);
    else
        stdNetMember_Handle(from, m);
}

} // namespace

bool stdNet_Request(const platNetAddr& to, stdNetDatagram& req, uint8_t replyKind, stdNetDatagram* reply)
{
    // Each call takes a new request id, and every resend in the loop carries that same id, so a
    // host that sees it twice answers with the same result. With waitSlices 10 and sliceMs 100, a
    // request waits about one second, or that many times STDNET_LOBBY_ROUNDS during a lobby start.
    req.requestId = ++g.nextRequest;
    g.wait = stdNetWait{true, replyKind, req.requestId, to, false, reply, req.proof};
    const int slices = g.waitSlices * (g.lobbyWaits ? STDNET_LOBBY_ROUNDS : 1);
    for (int slice = 0; slice < slices && !g.wait.got; slice++) {
        if (!stdNet_SendTo(to, req))
            break;
        platNet_Wait(g.socket, g.sliceMs);
        stdNet_Pump();
        // The lobby hook can end the wait early. A failed send ends it too, and then the request
        // returns false.
        if (!stdNetLobby_GoesOn())
            break;
    }
    const bool got = g.wait.got;
    // Clearing the wait keeps later datagrams of the same kind from being taken as this answer.
    // *reply holds an answer only when true is returned.
    g.wait = stdNetWait{};
    return got;
}

namespace {

void FreeConnections()
{
    // Each entry's data is its own heap copy from stdNet_EnumConnectionsCallback, released through
    // the same allocator.
    for (int i = 0; i < stdNet_numConnections; i++) {
        if (stdNet_aConnections[i].data)
            stdPlatform_pHS->free(stdNet_aConnections[i].data);
        stdNet_aConnections[i].data = nullptr;
    }
    stdNet_numConnections = 0;
}

Exported Capture()
{
    Exported e;
    e.numConnections = stdNet_numConnections;
    memcpy(e.aConnections, stdNet_aConnections, sizeof e.aConnections);
    e.numSessions = stdNet_numSessions;
    memcpy(e.aSessions, stdNet_aSessions, sizeof e.aSessions);
    e.numPlayers = stdNet_numPlayers;
    memcpy(e.aPlayers, stdNet_aPlayers, sizeof e.aPlayers);
    e.numGroupPlayers = stdNet_numGroupPlayers;
    memcpy(e.aGroupPlayers, stdNet_aGroupPlayers, sizeof e.aGroupPlayers);
    e.bSessionOpen = stdNet_bSessionOpen;
    e.bIsHost = stdNet_bIsHost;
    e.lobbyMode = stdNet_lobbyMode;
    return e;
}

void Restore(const Exported& e)
{
    stdNet_numConnections = e.numConnections;
    memcpy(stdNet_aConnections, e.aConnections, sizeof e.aConnections);
    stdNet_numSessions = e.numSessions;
    memcpy(stdNet_aSessions, e.aSessions, sizeof e.aSessions);
    stdNet_numPlayers = e.numPlayers;
    memcpy(stdNet_aPlayers, e.aPlayers, sizeof e.aPlayers);
    stdNet_numGroupPlayers = e.numGroupPlayers;
    memcpy(stdNet_aGroupPlayers, e.aGroupPlayers, sizeof e.aGroupPlayers);
    stdNet_bSessionOpen = e.bSessionOpen;
    stdNet_bIsHost = e.bIsHost;
    stdNet_lobbyMode = e.lobbyMode;
}

} // namespace

// ---------------------------------------------------------------------------
// Set-up and connections.

void stdNet_SetAddresses(uint16_t hostPort, const char* enumAddress)
{
    // A null address is kept as "", which makes enumeration broadcast on the local network.
    g.hostPort = hostPort;
    g.enumAddress = enumAddress ? enumAddress : "";
}

uint16_t stdNet_GetLocalPort()
{
    // Asks the socket for its actual bound port, which differs from socketPort when any free port
    // was requested.
    platNetAddr a{};
    return platNet_LocalAddr(g.socket, &a) ? a.port : 0;
}

void stdNet_SetWaitSlices(int slices, int sliceMs)
{
    // Out-of-range values are clamped: at least one slice, and slices of no less than 0 ms.
    g.waitSlices = slices > 0 ? slices : 1;
    g.sliceMs = sliceMs >= 0 ? sliceMs : 0;
}

int stdNet_EnumConnectionsCallback(const uint8_t* guid, const void* data, uint32_t size, const char16_t* name,
                                   uint32_t flags, void* context)
{
    (void)flags;
    (void)context;
    // Returns 0 when the list is full or the copy cannot be allocated. The entry is not counted
    // then, so its slot is reused. Names longer than 127 characters are cut.
    if (stdNet_numConnections >= STDNET_MAX_CONNECTIONS)
        return 0;
    stdNetConnection& c = stdNet_aConnections[stdNet_numConnections];
    memset(&c, 0, sizeof c);
    stdNet_Copy16(c.name, name, 128);
    memcpy(c.guid, guid, 16);
    if (size) {
        c.data = (uint8_t*)stdPlatform_pHS->alloc(size);
        if (!c.data)
            return 0;
        memcpy(c.data, data, size);
        c.dataSize = size;
    }
    stdNet_numConnections++;
    return 1;
}

int stdNet_Startup()
{
    // Clears any earlier list, then registers the single UDP entry; the result is always 1.
    FreeConnections();
    g.started = true;
    stdNet_EnumConnectionsCallback(kConnectionGuid, nullptr, 0, kConnectionName, 0, nullptr);
    return 1;
}

void stdNet_Shutdown()
{
    // Disconnects while the socket is still open, so the leave or end-of-session datagrams can
    // still go out.
    stdNet_Disconnect();
    stdNet_CloseSocket();
    stdNetLobby_CloseResults();
    FreeConnections();
    g.connected = false;
    g.started = false;
}

int stdNet_InitConnection(int index)
{
    // Only the range of index is checked. Every valid entry opens the same kind of socket on any
    // free port.
    if (index < 0 || index >= stdNet_numConnections)
        return STDNET_ERR_INVALIDPARAMS;
    stdNet_Disconnect();
    g.connected = stdNet_OpenSocket(0);
    return g.connected ? 0 : STDNET_ERR_NOCONNECTION;
}

void stdNet_Disconnect()
{
    // Peers are told first (the host ends its session, a member leaves), then local state is
    // reset.
    if (stdNet_bSessionOpen) {
        if (stdNet_bIsHost)
            stdNetHost_EndSession();
        else
            stdNetMember_Leave();
    }
    stdNet_ResetSession();
    // A socket opened for a nonzero port is the host port; it is reopened on any free port.
    if (g.socket && g.socketPort != 0 && g.connected)
        stdNet_OpenSocket(0); // hosting ends: give the host port back
}

int stdNet_Close()
{
    stdNet_Disconnect();
    return 1;
}

// ---------------------------------------------------------------------------
// Messages.

int stdNet_Send(uint32_t from, uint32_t to, const void* data, int size)
{
    // Only sizes 1 to STDNET_MAX_MESSAGE are sent. A null data pointer fails below without a
    // warning.
    if (data && (size <= 0 || size > STDNET_MAX_MESSAGE)) {
        STD_WARNING("Network message of %d bytes not sent: sizes 1 to %d go.\n", size, (int)STDNET_MAX_MESSAGE);
        return 0;
    }
    // Once the session is lost, nothing more is sent.
    if (!stdNet_bSessionOpen || !data || !stdNetPlayers_IsLocal(from) || g.lost)
        return 0;
    if (stdNet_bIsHost) {
        // The host passes its own players' messages to its routing and reports 1 whatever happens
        // there.
        stdNetHost_Route(-1, from, to, (const uint8_t*)data, size);
        return 1;
    }
    // Players of this machine hear each other directly; the rest through the host.
    for (const stdNetPlayerRec& p : g.players)
        if (p.owner < 0 && p.player.id != from && (to == 0 || to == p.player.id))
            stdNet_QueueData(from, to, (const uint8_t*)data, size);
    // A message for one local player needs no datagram. A broadcast still goes to the host, which
    // relays it to the other machines.
    if (to != 0 && stdNetPlayers_IsLocal(to))
        return 1;
    stdNetDatagram m = stdNetMember_Request(STDNET_MSG_DATA);
    m.from = from;
    m.to = to;
    m.payload = (const uint8_t*)data;
    m.payloadSize = size;
    return stdNet_SendTo(g.hostAddr, m) ? 1 : 0;
}

void stdNet_Pump()
{
    if (!g.socket)
        return;
    uint8_t bytes[PLATNET_MAX_DATAGRAM];
    // Malformed datagrams are skipped without ending the loop; an empty socket or a receive error
    // ends it.
    for (int i = 0; i < kMaxPumpDatagrams; i++) {
        platNetAddr from{};
        const int n = platNet_Receive(g.socket, &from, bytes, sizeof bytes);
        if (n <= 0)
            break;
        stdNetDatagram m;
        if (!stdNet_DecodeDatagram(bytes, (size_t)n, &m)) {
            STD_VERBOSE("Malformed network datagram of %d bytes dropped.\n", n);
            continue;
        }
        Handle(from, m);
        // The rest waits until the caller has acted on the answer (a join
        // opens the session the next datagrams belong to).
        if (g.wait.active && g.wait.got)
            break;
    }
    // The role's service runs after every pump, even when nothing arrived, so resends and
    // keepalives keep going.
    if (stdNet_bSessionOpen && stdNet_bIsHost)
        stdNetHost_Serve();
    else if (stdNet_bSessionOpen)
        stdNetMember_Serve();
}

int stdNet_Wait(int ms)
{
    // The socket wait is skipped when something is already queued, so a waiting message returns at
    // once.
    if (g.inbox.empty() && g.socket)
        platNet_Wait(g.socket, ms);
    stdNet_Pump();
    return g.inbox.empty() ? 0 : 1;
}

// Does not pump, so the datagram stays in the socket for the caller's next read.
int stdNet_WaitForDatagram(int ms) { return g.socket && platNet_Wait(g.socket, ms) ? 1 : 0; }

int stdNet_Receive(uint32_t* fromInOut, void* buffer, int* sizeInOut)
{
    stdNet_Pump();
    while (!g.inbox.empty()) {
        stdNetQueued& q = g.inbox.front();
        // System messages are popped and returned with their id in *fromInOut. A created entry
        // whose type is not 1 is skipped.
        if (q.code != STDNET_RECV_MESSAGE) {
            const stdNetQueued sys = q;
            g.inbox.pop_front();
            if (sys.code == STDNET_RECV_PLAYERCREATED && sys.playerType != 1)
                continue; // groups are not players
            *fromInOut = sys.from;
            return sys.code;
        }
        // The message stays queued, and *sizeInOut gets the size it needs. For example, a 100-byte
        // message and a 64-byte buffer set *sizeInOut to 100 and return STDNET_RECV_ERROR, so a
        // retry with a larger buffer reads it.
        if (!buffer || !sizeInOut || *sizeInOut < (int)q.data.size()) {
            if (sizeInOut)
                *sizeInOut = (int)q.data.size();
            return STDNET_RECV_ERROR;
        }
        *fromInOut = q.from;
        memcpy(buffer, q.data.data(), q.data.size());
        *sizeInOut = (int)q.data.size();
        g.inbox.pop_front();
        return STDNET_RECV_MESSAGE;
    }
    return STDNET_RECV_NONE;
}

int32_t stdNet_GetCaps(int* maxPlayers, int* hundredBaud, int* latency)
{
    // The output pointers are written only when connected.
    if (!g.connected)
        return STDNET_ERR_NOCONNECTION;
    *maxPlayers = STDNET_MAX_PLAYERS;
    *hundredBaud = 0; // not known
    *latency = 0;     // not known
    return 0;
}

// ---------------------------------------------------------------------------
// State swapping (tests).

stdNetState* stdNet_NewState() { return new stdNetState(); }

void stdNet_FreeState(stdNetState* state) { delete state; }

void stdNet_SwapState(stdNetState* other)
{
    // The exported globals are exchanged by value and the inner state by std::swap, so swapping
    // with the same state twice brings back the first side.
    const Exported mine = Capture();
    Restore(other->exported);
    other->exported = mine;
    std::swap(g, other->inner);
}
