// The network transport over datagrams. A session lives at its host: the
// host answers enumeration, checks the password of each join, keeps the
// player list, relays messages and tells members about players and the
// description through numbered events sent again until acknowledged. A
// member talks only to its host. Requests (join, create, destroy) are sent
// again after a quiet wait and the host answers repeats with the same
// result, so a lost or doubled datagram changes nothing.
#include "Win95/stdNet.h"

#include "Platform/platClock.h"
#include "Platform/platNet.h"
#include "Platform/platRandom.h"
#include "Win95/stdWinUtil.h"
#include "General/stdByteIO.h"
#include "General/stdCore.h"
#include "General/stdUtil.h"

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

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

namespace {

const uint32_t kResendMs = 100;
const int kMaxPumpDatagrams = 256;
const size_t kMaxUnacked = 256; // events kept for one member before it is dropped
const size_t kMaxEarly = 64;    // events held that arrived ahead of their turn
const size_t kMaxInbox = 1024;
// A lobby start waits this many times a request's usual wait for a host that
// may still be starting.
const int kLobbyRounds = 5;
const uint8_t kConnectionGuid[16] = {0x56, 0x4B, 0x55, 0x44, 0x50, 0x00, 0x00, 0x01,
                                     0x8A, 0x3C, 0x5E, 0x71, 0x0F, 0x22, 0x9D, 0x41};
const char16_t kConnectionName[] = u"UDP/IP (local network or address)";

// ---------------------------------------------------------------------------
// State.

struct Unacked {
    uint32_t seq;
    uint32_t lastSent;
    std::vector<uint8_t> bytes;
};

struct Member {
    bool active = false;
    platNetAddr addr{};
    uint32_t nextSeq = 1;
    std::deque<Unacked> unacked;
    bool hasCreate = false; // the last create request and its answer
    uint32_t createRequest = 0;
    uint32_t createdId = 0;
    uint32_t joinRequest = 0; // a leave names the join it ends
    uint32_t joinedAt = 0;    // clock of the join
    uint32_t lastHeard = 0;   // clock of its last datagram
    // Spoke since its join, so the address is really its own: until then it
    // is sent nothing but the join's answer.
    bool heard = false;
    bool hadPlayer = false;
};

struct PlayerRec {
    stdNetPlayer player;
    int owner; // host: -1 the host itself, else a member index; member: -1 local, 0 remote
};

struct Queued {
    int code; // STDNET_RECV_MESSAGE or a system result
    uint32_t from;
    uint32_t to;
    uint32_t playerType; // system messages: 1 player, 2 group (dropped)
    std::vector<uint8_t> data;
};

struct Group {
    uint32_t id;
    std::vector<uint32_t> players;
};

struct Wait {
    bool active = false;
    uint8_t kind = 0;
    uint32_t request = 0;
    platNetAddr from{};
    bool got = false;
    stdNetDatagram* reply = nullptr;
};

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

struct Inner {
    bool started = false;
    uint16_t hostPort = STDNET_DEFAULT_PORT;
    std::string enumAddress;
    int waitSlices = 60; // three seconds in all by default
    int sliceMs = 50;
    platNetSocket* socket = nullptr;
    uint16_t socketPort = 0; // the port asked for at opening
    bool connected = false;
    stdNetSessionDesc desc{};
    std::vector<PlayerRec> players;
    uint32_t nextId = 0;
    uint32_t hostPlayerId = 0;
    Member members[STDNET_MAX_PLAYERS];
    std::vector<Group> groups;
    // As a member.
    platNetAddr hostAddr{};
    uint32_t delivered = 0;
    std::map<uint32_t, std::vector<uint8_t>> early;
    std::u16string joinPassword;
    uint32_t joinRequest = 0;
    uint32_t lastKeepAlive = 0;
    bool lost = false; // the host said the session is over
    // Enumeration: where each listed session answered from, and the answers
    // gathered since the last request (the transport may be served between
    // two calls of an asynchronous search).
    bool enumerating = false;
    platNetAddr sessionAddr[STDNET_MAX_SESSIONS]{};
    int numFound = 0;
    stdNetSessionDesc found[STDNET_MAX_SESSIONS]{};
    platNetAddr foundAddr[STDNET_MAX_SESSIONS]{};
    uint32_t nextRequest = 0;
    Wait wait;
    std::deque<Queued> inbox;
    // The lobby start: why it failed, where the results go, and the longer
    // waits of a joiner whose host may still be starting.
    std::string lobbyError;
    int resultsFd = -1;
    bool resultsOwned = false;
    std::string resultsName;
    bool lobbyWaits = false;
    // A joiner's search for its host serves the window meanwhile, and a quit
    // asked for then ends the search.
    bool lobbySearching = false;
    bool lobbyQuit = false;
};

Inner g;
stdNetWaitHook gWaitHook;

// A slice of the lobby search is over: false once the program is to end.
bool LobbyGoesOn()
{
    if (g.lobbySearching && !g.lobbyQuit && gWaitHook && !gWaitHook())
        g.lobbyQuit = true;
    return !g.lobbyQuit;
}

} // namespace

struct stdNetState {
    Inner inner;
    Exported exported;
};

namespace {

// ---------------------------------------------------------------------------
// Small helpers.

size_t Len16(const char16_t* s, size_t cap)
{
    size_t n = 0;
    while (s && n < cap && s[n])
        n++;
    return n;
}

void Copy16(char16_t* dest, const char16_t* src, size_t cap)
{
    const size_t n = Len16(src, cap - 1);
    if (n)
        memcpy(dest, src, n * sizeof(char16_t));
    dest[n] = 0;
}

bool Equal16(const char16_t* a, const char16_t* b, size_t cap)
{
    const size_t n = Len16(a, cap);
    return n == Len16(b, cap) && (n == 0 || memcmp(a, b, n * sizeof(char16_t)) == 0);
}

void Append16(std::u16string& out, const char* narrow)
{
    for (const char* p = narrow; *p; p++)
        out.push_back((char16_t)(uint8_t)*p);
}

const uint8_t* AppGuid() { return stdWinUtil_GetAppGuid(); }

void NewGuid(uint8_t* guid)
{
    const uint32_t ticks = platClock_GetTicks();
    for (int i = 0; i < 16; i++)
        guid[i] = (uint8_t)(platRandom_Rand() ^ (ticks >> (8 * (i % 4))) ^ (i == 0 ? g.socketPort : 0));
}

bool Send(const platNetAddr& to, const stdNetDatagram& m)
{
    uint8_t bytes[PLATNET_MAX_DATAGRAM];
    const size_t n = stdNet_EncodeDatagram(&m, bytes, sizeof bytes);
    return n && platNet_Send(g.socket, &to, bytes, n);
}

stdNetDatagram Message(uint8_t kind, const uint8_t* guid)
{
    stdNetDatagram m;
    memset(&m, 0, sizeof m);
    m.kind = kind;
    memcpy(m.guid, guid, 16);
    return m;
}

int CountPlayers() { return (int)g.players.size(); }

PlayerRec* FindPlayer(uint32_t id)
{
    for (PlayerRec& p : g.players)
        if (p.player.id == id)
            return &p;
    return nullptr;
}

void RemovePlayer(uint32_t id)
{
    for (size_t i = 0; i < g.players.size(); i++)
        if (g.players[i].player.id == id) {
            g.players.erase(g.players.begin() + (long)i);
            return;
        }
}

void QueueSystem(int code, uint32_t id, uint32_t playerType)
{
    if (g.inbox.size() < kMaxInbox)
        g.inbox.push_back(Queued{code, id, 0, playerType, {}});
}

void QueueData(uint32_t from, uint32_t to, const uint8_t* data, int size)
{
    if (g.inbox.size() < kMaxInbox)
        g.inbox.push_back(Queued{STDNET_RECV_MESSAGE, from, to, 0, std::vector<uint8_t>(data, data + size)});
}

int FindMember(const platNetAddr& addr)
{
    for (int i = 0; i < STDNET_MAX_PLAYERS; i++)
        if (g.members[i].active && platNet_SameAddr(g.members[i].addr, addr))
            return i;
    return -1;
}

// The description as members and listings see it.
stdNetSessionDesc PublicDesc()
{
    stdNetSessionDesc d = g.desc;
    if (d.password[0])
        d.flags |= STDNET_SESSION_PASSWORDREQUIRED;
    memset(d.password, 0, sizeof d.password);
    d.numPlayers = CountPlayers();
    return d;
}

void CloseSocket()
{
    platNet_Close(g.socket);
    g.socket = nullptr;
    g.socketPort = 0;
}

bool OpenSocket(uint16_t port)
{
    if (g.socket && g.socketPort == port)
        return true;
    CloseSocket();
    g.socket = platNet_Open(port);
    g.socketPort = port;
    return g.socket != nullptr;
}

void ResetSession()
{
    g.players.clear();
    g.groups.clear();
    for (Member& m : g.members)
        m = Member{};
    g.early.clear();
    g.delivered = 0;
    g.inbox.clear();
    g.hostPlayerId = 0;
    g.lost = false;
    stdNet_bIsHost = 0;
    stdNet_bSessionOpen = 0;
}

// ---------------------------------------------------------------------------
// Events from the host to its members.

void SendEvent(int memberIndex, stdNetDatagram& m)
{
    Member& member = g.members[memberIndex];
    if (member.unacked.size() >= kMaxUnacked) {
        // A member that stopped answering is let go rather than owed forever.
        STD_VERBOSE("Network member %d does not acknowledge; dropped.\n", memberIndex);
        member = Member{};
        return;
    }
    m.requestId = member.nextSeq++;
    uint8_t bytes[PLATNET_MAX_DATAGRAM];
    const size_t n = stdNet_EncodeDatagram(&m, bytes, sizeof bytes);
    if (!n)
        return;
    member.unacked.push_back(Unacked{m.requestId, platClock_GetTicks(), std::vector<uint8_t>(bytes, bytes + n)});
    platNet_Send(g.socket, &member.addr, bytes, n);
}

void NotifyMember(int memberIndex, uint8_t event, const stdNetPlayer* player)
{
    stdNetDatagram m = Message(STDNET_MSG_NOTIFY, g.desc.instance);
    m.event = event;
    if (player) {
        m.player = *player;
        const PlayerRec* rec = FindPlayer(player->id);
        m.to = rec && rec->owner < 0 ? 1 : 0; // one of the host's own players
    }
    if (event == STDNET_EVENT_DESC)
        m.desc = PublicDesc();
    SendEvent(memberIndex, m);
}

void BroadcastEvent(int exceptMember, uint8_t event, const stdNetPlayer* player)
{
    for (int i = 0; i < STDNET_MAX_PLAYERS; i++)
        if (g.members[i].active && g.members[i].heard && i != exceptMember)
            NotifyMember(i, event, player);
}

// A member heard from for the first time since its join learns who plays
// and the description as they are now.
void Welcome(int memberIndex)
{
    for (const PlayerRec& p : g.players)
        NotifyMember(memberIndex, STDNET_EVENT_PLAYEREXISTS, &p.player);
    NotifyMember(memberIndex, STDNET_EVENT_DESC, nullptr);
}

void ResendEvents()
{
    const uint32_t now = platClock_GetTicks();
    for (Member& member : g.members) {
        if (!member.active)
            continue;
        for (Unacked& u : member.unacked) {
            if (platClock_Elapsed(u.lastSent, now) < kResendMs)
                continue;
            u.lastSent = now;
            platNet_Send(g.socket, &member.addr, u.bytes.data(), u.bytes.size());
        }
    }
}

// ---------------------------------------------------------------------------
// The host's side.

void HostRemovePlayer(uint32_t id, int exceptMember)
{
    stdNetPlayer p{};
    p.id = id;
    RemovePlayer(id);
    QueueSystem(STDNET_RECV_PLAYERDESTROYED, id, 1);
    BroadcastEvent(exceptMember, STDNET_EVENT_PLAYERDESTROYED, &p);
}

void HostDropMember(int index)
{
    std::vector<uint32_t> owned;
    for (const PlayerRec& p : g.players)
        if (p.owner == index)
            owned.push_back(p.player.id);
    g.members[index] = Member{};
    for (uint32_t id : owned)
        HostRemovePlayer(id, -1);
}

// The game's player limit (the session's, within the transport's).
bool SessionFull()
{
    return CountPlayers() >= STDNET_MAX_PLAYERS || (g.desc.maxPlayers > 0 && CountPlayers() >= g.desc.maxPlayers);
}

uint32_t HostAddPlayer(const stdNetPlayer& names, int owner)
{
    if (SessionFull())
        return 0;
    PlayerRec rec{names, owner};
    rec.player.id = ++g.nextId;
    g.players.push_back(rec);
    if (!g.hostPlayerId && owner < 0)
        g.hostPlayerId = rec.player.id;
    return rec.player.id;
}

bool OwnsPlayer(int memberIndex)
{
    for (const PlayerRec& p : g.players)
        if (p.owner == memberIndex)
            return true;
    return false;
}

// A slot for a new member: a free one, else the one that has waited longest
// without a player (never heard from first), so that datagrams naming
// addresses that never answer cannot keep real players out; -1 when every
// member owns a player.
int MemberSlot()
{
    int best = -1;
    for (int i = 0; i < STDNET_MAX_PLAYERS; i++) {
        const Member& m = g.members[i];
        if (!m.active)
            return i;
        if (OwnsPlayer(i))
            continue;
        const Member* b = best >= 0 ? &g.members[best] : nullptr;
        if (!b || (b->heard && !m.heard) ||
            (b->heard == m.heard && (int32_t)(m.joinedAt - b->joinedAt) < 0))
            best = i;
    }
    if (best >= 0) {
        STD_VERBOSE("Network member %d, still without a player, makes room for a new join.\n", best);
        HostDropMember(best);
    }
    return best;
}

int32_t JoinRefusal(const stdNetDatagram& req)
{
    if (g.desc.password[0] && !Equal16(g.desc.password, req.desc.password, STDNET_NAME_CHARS))
        return STDNET_ERR_INVALIDPASSWORD;
    if (g.desc.flags & STDNET_SESSION_JOINDISABLED)
        return STDNET_ERR_ACCESSDENIED;
    if (SessionFull())
        return STDNET_ERR_NONEWPLAYERS;
    return 0;
}

void HostJoin(const platNetAddr& from, const stdNetDatagram& req)
{
    stdNetDatagram reply = Message(STDNET_MSG_JOINREPLY, g.desc.instance);
    reply.requestId = req.requestId;
    int index = FindMember(from);
    if (index >= 0 && g.members[index].joinRequest != req.requestId) {
        // A new join from a member's address (its leave was lost): the old
        // membership ends and the new one is checked like any other.
        HostDropMember(index);
        index = -1;
    }
    if (index < 0) {
        reply.result = JoinRefusal(req);
        if (reply.result == 0 && (index = MemberSlot()) < 0)
            reply.result = STDNET_ERR_NONEWPLAYERS;
        if (reply.result == 0) {
            Member& m = g.members[index];
            m = Member{};
            m.active = true;
            m.addr = from;
            m.joinRequest = req.requestId;
            m.joinedAt = m.lastHeard = platClock_GetTicks();
        }
    }
    if (reply.result == 0) {
        reply.desc = PublicDesc();
        reply.player.id = g.hostPlayerId;
    }
    Send(from, reply);
}

// Members that made no player soon after their join, or went silent, are
// let go with their players.
void ExpireMembers()
{
    const uint32_t now = platClock_GetTicks();
    for (int i = 0; i < STDNET_MAX_PLAYERS; i++) {
        const Member& m = g.members[i];
        if (!m.active)
            continue;
        if (platClock_Elapsed(m.lastHeard, now) > STDNET_SILENCE_MS) {
            STD_VERBOSE("Network member %d has been silent for %u ms; dropped.\n", i,
                        platClock_Elapsed(m.lastHeard, now));
            HostDropMember(i);
        } else if (!m.hadPlayer && platClock_Elapsed(m.joinedAt, now) > STDNET_PLAYERLESS_MS) {
            STD_VERBOSE("Network member %d made no player after its join; dropped.\n", i);
            HostDropMember(i);
        }
    }
}

void HostCreate(int index, const platNetAddr& from, const stdNetDatagram& req)
{
    Member& member = g.members[index];
    if (!member.hasCreate || member.createRequest != req.requestId) {
        member.hasCreate = true;
        member.createRequest = req.requestId;
        member.createdId = HostAddPlayer(req.player, index);
        member.hadPlayer |= member.createdId != 0;
        if (member.createdId) {
            stdNetPlayer p = req.player;
            p.id = member.createdId;
            QueueSystem(STDNET_RECV_PLAYERCREATED, p.id, 1);
            BroadcastEvent(index, STDNET_EVENT_PLAYERCREATED, &p);
        }
    }
    stdNetDatagram reply = Message(STDNET_MSG_CREATEREPLY, g.desc.instance);
    reply.requestId = req.requestId;
    reply.player.id = g.members[index].active ? member.createdId : 0;
    Send(from, reply);
}

void HostDestroy(int index, const platNetAddr& from, const stdNetDatagram& req)
{
    stdNetDatagram reply = Message(STDNET_MSG_DESTROYREPLY, g.desc.instance);
    reply.requestId = req.requestId;
    const PlayerRec* p = FindPlayer(req.player.id);
    if (p && p->owner == index)
        HostRemovePlayer(req.player.id, index);
    else if (p)
        reply.result = STDNET_ERR_INVALIDPLAYER; // not this member's player
    Send(from, reply);
}

void HostAck(int index, uint32_t seq)
{
    std::deque<Unacked>& q = g.members[index].unacked;
    while (!q.empty() && (int32_t)(seq - q.front().seq) >= 0)
        q.pop_front();
}

// Relays one message; the sender's id was checked against its member.
void Route(int fromMember, uint32_t from, uint32_t to, const uint8_t* data, int size)
{
    stdNetDatagram m = Message(STDNET_MSG_DATA, g.desc.instance);
    m.from = from;
    m.to = to;
    m.payload = data;
    m.payloadSize = size;
    bool toHost = false;
    bool toMember[STDNET_MAX_PLAYERS] = {};
    for (const PlayerRec& p : g.players) {
        if (p.player.id == from || (to != 0 && p.player.id != to))
            continue;
        if (p.owner < 0)
            toHost = true;
        else if (p.owner != fromMember)
            toMember[p.owner] = true;
    }
    if (toHost)
        QueueData(from, to, data, size);
    for (int i = 0; i < STDNET_MAX_PLAYERS; i++)
        if (toMember[i] && g.members[i].active)
            Send(g.members[i].addr, m);
}

// Only members learn who plays: a listing never names players to strangers.
void HostAnswerPlayers(const platNetAddr& from, const stdNetDatagram& req)
{
    stdNetDatagram reply = Message(STDNET_MSG_PLAYERSREPLY, g.desc.instance);
    reply.requestId = req.requestId;
    for (const PlayerRec& p : g.players)
        if (reply.numPlayers < STDNET_MAX_PLAYERS)
            reply.players[reply.numPlayers++] = p.player;
    Send(from, reply);
}

// Searches and joins come from anyone: one that is smaller than its answer
// could be would make this host an amplifier for a forged sender.
bool PaddedRequest(const stdNetDatagram& m)
{
    if (m.wireSize >= STDNET_REQUEST_BYTES)
        return true;
    STD_VERBOSE("Network request %d of %u bytes not answered: it is smaller than its answer.\n", m.kind,
                m.wireSize);
    return false;
}

void HandleAsHost(const platNetAddr& from, const stdNetDatagram& m)
{
    if (m.kind == STDNET_MSG_ENUM) {
        if (memcmp(m.guid, AppGuid(), 16) == 0 && PaddedRequest(m)) {
            stdNetDatagram reply = Message(STDNET_MSG_ENUMREPLY, g.desc.instance);
            reply.desc = PublicDesc();
            Send(from, reply);
        }
        return;
    }
    if (memcmp(m.guid, g.desc.instance, 16) != 0)
        return;
    if (m.kind == STDNET_MSG_JOIN) {
        if (PaddedRequest(m))
            HostJoin(from, m);
        return;
    }
    const int index = FindMember(from);
    if (index < 0) {
        STD_VERBOSE("Network message %d from an unknown peer dropped.\n", m.kind);
        return;
    }
    Member& member = g.members[index];
    member.lastHeard = platClock_GetTicks();
    if (!member.heard && m.kind != STDNET_MSG_LEAVE) {
        member.heard = true;
        Welcome(index);
    }
    switch (m.kind) {
    case STDNET_MSG_PLAYERS:
        return HostAnswerPlayers(from, m);
    case STDNET_MSG_CREATE:
        return HostCreate(index, from, m);
    case STDNET_MSG_DESTROY:
        return HostDestroy(index, from, m);
    case STDNET_MSG_LEAVE:
        // A late copy of an earlier membership's leave ends nothing.
        if (m.requestId == g.members[index].joinRequest)
            HostDropMember(index);
        return;
    case STDNET_MSG_ACK:
        return HostAck(index, m.requestId);
    case STDNET_MSG_DATA: {
        const PlayerRec* sender = FindPlayer(m.from);
        if (!sender || sender->owner != index) {
            STD_VERBOSE("Network message claiming player %u dropped.\n", m.from);
            return;
        }
        return Route(index, m.from, m.to, m.payload, m.payloadSize);
    }
    default:
        return;
    }
}

// ---------------------------------------------------------------------------
// A member's side.

void ApplyEvent(const stdNetDatagram& m)
{
    switch (m.event) {
    case STDNET_EVENT_PLAYERCREATED:
    case STDNET_EVENT_PLAYEREXISTS:
        if (!FindPlayer(m.player.id) && g.players.size() < STDNET_MAX_PLAYERS)
            g.players.push_back(PlayerRec{m.player, 0});
        if (m.event == STDNET_EVENT_PLAYERCREATED)
            QueueSystem(STDNET_RECV_PLAYERCREATED, m.player.id, 1);
        if (m.to && !g.hostPlayerId)
            g.hostPlayerId = m.player.id;
        break;
    case STDNET_EVENT_PLAYERDESTROYED:
        RemovePlayer(m.player.id);
        QueueSystem(STDNET_RECV_PLAYERDESTROYED, m.player.id, 1);
        break;
    case STDNET_EVENT_DESC:
        g.desc = m.desc;
        break;
    case STDNET_EVENT_GROUPCREATED:
        QueueSystem(STDNET_RECV_PLAYERCREATED, m.player.id, 2);
        break;
    default:
        break;
    }
}

// A member's acknowledgement of what it has, which also tells the host it
// is alive.
void SayAlive()
{
    stdNetDatagram ack = Message(STDNET_MSG_ACK, g.desc.instance);
    ack.requestId = g.delivered;
    Send(g.hostAddr, ack);
    g.lastKeepAlive = platClock_GetTicks();
}

void MemberEvent(const stdNetDatagram& m)
{
    if (m.event == STDNET_EVENT_SESSIONLOST) {
        // The host is gone and sends nothing again: no waiting for a gap.
        if (!g.lost)
            QueueSystem(STDNET_RECV_SESSIONLOST, 0, 0);
        g.lost = true;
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
    SayAlive();
}

bool IsLocalPlayer(uint32_t id)
{
    const PlayerRec* p = FindPlayer(id);
    return p && p->owner < 0;
}

void HandleAsMember(const platNetAddr& from, const stdNetDatagram& m)
{
    if (!platNet_SameAddr(from, g.hostAddr) || memcmp(m.guid, g.desc.instance, 16) != 0) {
        STD_VERBOSE("Network message %d from an unknown peer dropped.\n", m.kind);
        return;
    }
    if (m.kind == STDNET_MSG_NOTIFY)
        MemberEvent(m);
    else if (m.kind == STDNET_MSG_DATA && (m.to == 0 || IsLocalPlayer(m.to)) && !IsLocalPlayer(m.from))
        QueueData(m.from, m.to, m.payload, m.payloadSize);
}

void GatherSession(const platNetAddr& from, const stdNetDatagram& m)
{
    if (!g.enumerating || memcmp(m.desc.application, AppGuid(), 16) != 0)
        return;
    int slot = g.numFound;
    for (int i = 0; i < g.numFound; i++)
        if (memcmp(g.found[i].instance, m.guid, 16) == 0)
            slot = i;
    if (slot >= STDNET_MAX_SESSIONS)
        return; // the list is full
    g.found[slot] = m.desc;
    g.foundAddr[slot] = from;
    g.numFound += slot == g.numFound;
}

// The answers gathered become the session list.
void ListGathered()
{
    stdNet_numSessions = 0;
    uint32_t timeout = 0;
    for (int i = 0; i < g.numFound; i++) {
        g.sessionAddr[stdNet_numSessions] = g.foundAddr[i];
        stdNet_EnumSessionsCallback(&g.found[i], &timeout, 0, nullptr);
    }
}

void Handle(const platNetAddr& from, const stdNetDatagram& m)
{
    if (g.wait.active && !g.wait.got && m.kind == g.wait.kind && m.requestId == g.wait.request &&
        platNet_SameAddr(from, g.wait.from)) {
        *g.wait.reply = m;
        g.wait.got = true;
        return;
    }
    if (m.kind == STDNET_MSG_ENUMREPLY) {
        GatherSession(from, m);
        return;
    }
    if (!stdNet_bSessionOpen)
        return;
    if (stdNet_bIsHost)
        HandleAsHost(from, m);
    else
        HandleAsMember(from, m);
}

// Sends the request, then waits for its answer, sending again after each
// quiet slice. The answer is matched by kind, request id and sender.
bool Request(const platNetAddr& to, stdNetDatagram& req, uint8_t replyKind, stdNetDatagram* reply)
{
    req.requestId = ++g.nextRequest;
    g.wait = Wait{true, replyKind, req.requestId, to, false, reply};
    const int slices = g.waitSlices * (g.lobbyWaits ? kLobbyRounds : 1);
    for (int slice = 0; slice < slices && !g.wait.got; slice++) {
        if (!Send(to, req))
            break;
        platNet_Wait(g.socket, g.sliceMs);
        stdNet_Pump();
        if (!LobbyGoesOn())
            break;
    }
    const bool got = g.wait.got;
    g.wait = Wait{};
    return got;
}

// The description written by the host, told to every member.
void PublishDesc() { BroadcastEvent(-1, STDNET_EVENT_DESC, nullptr); }

void FormatSessionName(char16_t* out, const stdNetSession* s)
{
    std::u16string text;
    text.append(s->name, Len16(s->name, STDNET_NAME_CHARS - 1));
    text.push_back(u':');
    char field[STDNET_NAME_CHARS];
    memcpy(field, s->secondField, sizeof field);
    field[STDNET_NAME_CHARS - 1] = 0;
    Append16(text, field);
    text.push_back(u':');
    memcpy(field, s->thirdField, sizeof field);
    field[STDNET_NAME_CHARS - 1] = 0;
    Append16(text, field);
    Copy16(out, text.c_str(), STDNET_SESSION_NAME_CHARS);
}

void DescFromSettings(stdNetSessionDesc* d, const stdNetSession* s)
{
    d->maxPlayers = s->maxPlayers;
    FormatSessionName(d->name, s);
    if (s->password[0])
        Copy16(d->password, s->password, STDNET_NAME_CHARS);
    d->user[0] = s->user1;
    d->user[1] = s->user2;
    d->user[2] = (s->user3Low & 0xFFFF) | (s->user3High << 16);
    d->user[3] = s->user4;
}

bool EnumTarget(platNetAddr* out) { return platNet_ParseAddr(g.enumAddress.c_str(), STDNET_DEFAULT_PORT, out); }

void FreeConnections()
{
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

void PutLobbyMessage(stdByteWriter& w, const uint8_t* property, const void* data, uint32_t size)
{
    w.U32(5); // set property
    w.U32(0); // request id
    w.Zeros(16);
    w.Bytes(property, 16);
    w.U32(size);
    w.Bytes(data, size);
    w.Zeros(4);
}

void CloseResults()
{
    platNet_CloseResults(g.resultsFd, g.resultsOwned);
    g.resultsFd = -1;
    g.resultsOwned = false;
}

} // namespace

// ---------------------------------------------------------------------------
// Set-up and connections.

void stdNet_SetAddresses(uint16_t hostPort, const char* enumAddress)
{
    g.hostPort = hostPort;
    g.enumAddress = enumAddress ? enumAddress : "";
}

uint16_t stdNet_GetLocalPort()
{
    platNetAddr a{};
    return platNet_LocalAddr(g.socket, &a) ? a.port : 0;
}

void stdNet_SetWaitSlices(int slices, int sliceMs)
{
    g.waitSlices = slices > 0 ? slices : 1;
    g.sliceMs = sliceMs >= 0 ? sliceMs : 0;
}

int stdNet_EnumConnectionsCallback(const uint8_t* guid, const void* data, uint32_t size, const char16_t* name,
                                   uint32_t flags, void* context)
{
    (void)flags;
    (void)context;
    if (stdNet_numConnections >= STDNET_MAX_CONNECTIONS)
        return 0;
    stdNetConnection& c = stdNet_aConnections[stdNet_numConnections];
    memset(&c, 0, sizeof c);
    Copy16(c.name, name, 128);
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
    FreeConnections();
    g.started = true;
    stdNet_EnumConnectionsCallback(kConnectionGuid, nullptr, 0, kConnectionName, 0, nullptr);
    return 1;
}

void stdNet_Shutdown()
{
    stdNet_Disconnect();
    CloseSocket();
    CloseResults();
    FreeConnections();
    g.connected = false;
    g.started = false;
}

int stdNet_InitConnection(int index)
{
    if (index < 0 || index >= stdNet_numConnections)
        return STDNET_ERR_INVALIDPARAMS;
    stdNet_Disconnect();
    g.connected = OpenSocket(0);
    return g.connected ? 0 : STDNET_ERR_NOCONNECTION;
}

namespace {

// A lobby start that cannot go on leaves nothing connected behind it.
int LobbyFailed(const char* line)
{
    stdNet_Disconnect();
    CloseSocket();
    CloseResults();
    g.connected = false;
    g.lobbyWaits = false;
    stdNet_lobbyMode = 0;
    g.lobbyError = line;
    return -1;
}

bool LobbyHost(const stdNetLobbySettings& s, char* line, size_t size)
{
    stdNet_Disconnect();
    g.hostPort = s.port;
    g.connected = true; // the lobby's connection: the session's socket is the only one
    stdNetSession settings{};
    Copy16(settings.name, s.session, STDNET_NAME_CHARS);
    settings.maxPlayers = STDNET_MAX_PLAYERS; // until the host's settings say otherwise
    if (stdNet_HostSession(&settings) == 0)
        return true;
    snprintf(line, size, "Varkhollow: lobby start: the game cannot be hosted on port %u: %s.", (unsigned)s.port,
             platNet_LastError());
    return false;
}

const char* JoinRefusedWhy(int code)
{
    switch (code) {
    case STDNET_ERR_NONEWPLAYERS:
        return "the session is full";
    case STDNET_ERR_INVALIDPASSWORD:
        return "the session asks for a password, which a lobby start does not give";
    case STDNET_ERR_ACCESSDENIED:
        return "the session takes no new players now";
    case STDNET_ERR_TIMEOUT:
        return "the host did not answer the join";
    default:
        return "the join failed";
    }
}

// The session that answered from the host's address, with the name asked
// for; -1 when none did, -2 when the one there bears another name.
int FindLobbySession(const platNetAddr& host, const char16_t* name)
{
    int found = -1;
    for (int i = 0; i < stdNet_numSessions; i++) {
        if (!platNet_SameAddr(g.sessionAddr[i], host))
            continue;
        if (!name[0] || Equal16(stdNet_aSessions[i].name, name, STDNET_NAME_CHARS))
            return i;
        found = -2;
    }
    return found;
}

bool LobbyJoin(const stdNetLobbySettings& s, char* line, size_t size)
{
    stdNet_Disconnect();
    g.connected = OpenSocket(0);
    if (!g.connected) {
        snprintf(line, size, "Varkhollow: lobby start: no network socket can be opened: %s.", platNet_LastError());
        return false;
    }
    const platNetAddr host{s.hostAddress, s.hostPort};
    char where[32];
    snprintf(where, sizeof where, "%u.%u.%u.%u:%u", host.host >> 24, (host.host >> 16) & 0xFF,
             (host.host >> 8) & 0xFF, host.host & 0xFF, (unsigned)host.port);
    const std::string searched = g.enumAddress;
    g.enumAddress = where;
    // The host may still be starting: the search is asked again for a while.
    g.lobbyWaits = true;
    g.lobbySearching = true;
    int index = -1;
    for (int round = 0; round < kLobbyRounds && index == -1 && !g.lobbyQuit; round++) {
        stdNet_EnumSessions(0, nullptr);
        index = FindLobbySession(host, s.session);
    }
    g.enumerating = false;
    g.enumAddress = searched;
    if (g.lobbyQuit)
        return false;
    if (index == -2) {
        char name[STDNET_NAME_CHARS];
        stdUtil_WideToChar(name, s.session, sizeof name);
        snprintf(line, size, "Varkhollow: lobby start: the session at %s is not named \"%s\" "
                 "(VARKHOLLOW_LOBBY_SESSION).", where, name);
        return false;
    }
    if (index < 0) {
        const int seconds = kLobbyRounds * g.waitSlices * g.sliceMs / 1000;
        snprintf(line, size, "Varkhollow: lobby start: no game session answered at %s within %d seconds.", where,
                 seconds);
        return false;
    }
    const int code = stdNet_JoinSession(index, nullptr);
    if (code == 0 || g.lobbyQuit)
        return code == 0;
    snprintf(line, size, "Varkhollow: lobby start: the session at %s cannot be joined: %s.", where,
             JoinRefusedWhy(code));
    return false;
}

} // namespace

int stdNet_LobbyConnect(char16_t* sessionNameOut, char16_t* playerNameOut)
{
    stdNet_lobbyMode = 0;
    g.lobbyError.clear();
    stdNetLobbySettings s;
    char line[512];
    if (!stdNet_ReadLobbySettings(&s, line, sizeof line))
        return LobbyFailed(line);
    if (s.role == 0)
        return 0;
    CloseResults();
    g.resultsFd = s.resultsFd;
    g.resultsOwned = s.resultsOwned;
    g.resultsName = s.results;
    g.lobbyQuit = false;
    const bool connected = s.role == 1 ? LobbyHost(s, line, sizeof line) : LobbyJoin(s, line, sizeof line);
    g.lobbySearching = false;
    if (g.lobbyQuit) {
        LobbyFailed("");
        return STDNET_LOBBY_QUIT;
    }
    if (!connected)
        return LobbyFailed(line);
    stdNetSession joined{};
    stdNet_GetSessionDesc(&joined);
    Copy16(sessionNameOut, joined.name, STDNET_NAME_CHARS);
    Copy16(playerNameOut, s.player, STDNET_NAME_CHARS);
    stdNet_lobbyMode = s.role;
    return s.role;
}

const char* stdNet_LobbyError() { return g.lobbyError.c_str(); }

void stdNet_SetWaitHook(stdNetWaitHook hook) { gWaitHook = hook; }

void stdNet_SetLobbyError(const char* line) { LobbyFailed(line); }

void stdNet_SendLobbyProperties(const void* data, uint32_t size)
{
    static const uint8_t kDataProperty[16] = {0x00, 0xBE, 0x92, 0xBD, 0x1C, 0x1B, 0xD1, 0x11,
                                              0x99, 0xC9, 0x00, 0xA0, 0x24, 0x76, 0xAD, 0x4B};
    static const uint8_t kSecondProperty[16] = {0x5F, 0xB9, 0xD4, 0xBD, 0x5C, 0xD3, 0xD0, 0x11,
                                                0xB6, 0x25, 0x00, 0xC0, 0x4F, 0xC3, 0x3E, 0xA1};
    const uint8_t two[4] = {2, 0, 0, 0};
    const uint8_t one[4] = {1, 0, 0, 0};
    stdByteWriter w;
    PutLobbyMessage(w, kDataProperty, data, size);
    PutLobbyMessage(w, kSecondProperty, two, 4);
    PutLobbyMessage(w, kSecondProperty, one, 4);
    if (g.resultsFd < 0)
        return; // the launching program asked for no results
    if (!platNet_WriteResults(g.resultsFd, w.bytes.data(), w.Size()))
        STD_ERROR("The game's results could not be written to %s.\n", g.resultsName.c_str());
}

// ---------------------------------------------------------------------------
// Sessions.

void stdNet_ParseSessionDesc(const stdNetSessionDesc* desc, stdNetSession* out)
{
    memset(out, 0, sizeof *out);
    const char16_t* p = desc->name;
    const char16_t* end = desc->name + Len16(desc->name, STDNET_SESSION_NAME_CHARS);
    size_t n = 0;
    for (; p < end && *p != u':' && *p != u'\n'; p++)
        if (n < STDNET_NAME_CHARS - 1)
            out->name[n++] = *p;
    char* fields[2] = {out->secondField, out->thirdField};
    for (int f = 0; f < 2 && p < end; f++) {
        p++; // the separator
        n = 0;
        for (; p < end && *p != u'\n' && (f == 1 || *p != u':'); p++)
            if (n < STDNET_NAME_CHARS - 1)
                fields[f][n++] = *p > 255 ? '?' : (char)*p;
    }
    memcpy(out->instance, desc->instance, 16);
    out->maxPlayers = desc->maxPlayers;
    out->numPlayers = desc->numPlayers;
    out->flags = desc->flags;
    out->user1 = desc->user[0];
    out->user2 = desc->user[1];
    out->user3Low = desc->user[2] & 0xFFFF;
    out->user3High = desc->user[2] >> 16;
    out->user4 = desc->user[3];
    Copy16(out->password, desc->password, STDNET_NAME_CHARS);
}

int stdNet_EnumSessionsCallback(const stdNetSessionDesc* desc, uint32_t* timeout, uint32_t flags, void* context)
{
    (void)timeout;
    (void)context;
    const uint32_t kTimedOut = 0x1;
    if (flags & kTimedOut)
        return 0;
    if (stdNet_numSessions < STDNET_MAX_SESSIONS)
        stdNet_ParseSessionDesc(desc, &stdNet_aSessions[stdNet_numSessions++]);
    return 1;
}

int stdNet_EnumSessions(int async, const char16_t* password)
{
    (void)password; // every session is listed; the password is checked at join
    if (!g.socket)
        return STDNET_ERR_NOCONNECTION;
    platNetAddr target;
    if (!EnumTarget(&target))
        return STDNET_ERR_INVALIDPARAMS;
    g.enumerating = true;
    stdNet_Pump();
    if (async)
        ListGathered(); // the answers to the last request
    g.numFound = 0;
    stdNetDatagram req = Message(STDNET_MSG_ENUM, AppGuid());
    req.padTo = STDNET_REQUEST_BYTES;
    if (!Send(target, req))
        return STDNET_ERR_GENERIC;
    if (async)
        return 0;
    for (int slice = 0; slice < g.waitSlices; slice++) {
        if (!platNet_Wait(g.socket, g.sliceMs)) {
            if (g.numFound > 0)
                break; // the answers have come; the line is quiet
            Send(target, req); // the request or its answers may be lost
        }
        stdNet_Pump();
        if (!LobbyGoesOn())
            break;
    }
    ListGathered();
    g.numFound = 0;
    return 0;
}

int stdNet_NumSessionsFound() { return g.numFound; }

void stdNet_StopEnumSessions()
{
    stdNet_numSessions = 0;
    g.numFound = 0;
    g.enumerating = false;
}

int stdNet_HostSession(const stdNetSession* settings)
{
    if (!g.connected)
        return STDNET_ERR_NOCONNECTION;
    stdNet_Disconnect();
    if (!OpenSocket(g.hostPort)) {
        STD_ERROR("The game cannot be hosted on port %u: %s.\n", (unsigned)g.hostPort, platNet_LastError());
        OpenSocket(0);
        return STDNET_ERR_GENERIC;
    }
    memset(&g.desc, 0, sizeof g.desc);
    g.desc.flags = (settings->flags & ~STDNET_SESSION_MIGRATEHOST) | STDNET_SESSION_KEEPALIVE |
                   STDNET_SESSION_NODATAMESSAGES;
    memcpy(g.desc.application, AppGuid(), 16);
    NewGuid(g.desc.instance);
    DescFromSettings(&g.desc, settings);
    stdNet_bIsHost = 1;
    stdNet_bSessionOpen = 1;
    return 0;
}

int stdNet_JoinSession(int index, const char16_t* password)
{
    if (index < 0 || index >= stdNet_numSessions)
        return STDNET_ERR_INVALIDPARAMS;
    if (!g.socket)
        return STDNET_ERR_NOCONNECTION;
    const platNetAddr host = g.sessionAddr[index];
    const stdNetSession& s = stdNet_aSessions[index];
    stdNet_Disconnect();
    stdNetDatagram req = Message(STDNET_MSG_JOIN, s.instance);
    req.padTo = STDNET_REQUEST_BYTES;
    if (password && password[0])
        Copy16(req.desc.password, password, STDNET_NAME_CHARS);
    stdNetDatagram reply;
    if (!Request(host, req, STDNET_MSG_JOINREPLY, &reply))
        return STDNET_ERR_TIMEOUT;
    if (reply.result != 0)
        return reply.result;
    g.desc = reply.desc;
    g.hostPlayerId = reply.player.id;
    g.hostAddr = host;
    g.joinPassword.assign(req.desc.password, Len16(req.desc.password, STDNET_NAME_CHARS));
    g.joinRequest = req.requestId;
    stdNet_bIsHost = 0;
    stdNet_bSessionOpen = 1;
    SayAlive(); // the host sends a member nothing more until it has heard from it
    return 0;
}

int stdNet_SetSessionDesc(const stdNetSession* settings)
{
    if (!stdNet_bSessionOpen || !stdNet_bIsHost)
        return 0;
    DescFromSettings(&g.desc, settings);
    g.desc.flags = (g.desc.flags & ~STDNET_SESSION_MIGRATEHOST) | STDNET_SESSION_NODATAMESSAGES;
    PublishDesc();
    return 1;
}

int stdNet_GetSessionDesc(stdNetSession* out)
{
    if (!stdNet_bSessionOpen)
        return 0;
    stdNetSessionDesc d = g.desc;
    d.numPlayers = stdNet_bIsHost ? CountPlayers() : d.numPlayers;
    if (stdNet_bIsHost && d.password[0])
        d.flags |= STDNET_SESSION_PASSWORDREQUIRED;
    stdNet_ParseSessionDesc(&d, out);
    return 1;
}

int stdNet_SetJoinable(int joinable)
{
    if (!stdNet_bSessionOpen || !stdNet_bIsHost)
        return 0;
    const uint32_t flags =
        joinable ? (g.desc.flags & ~STDNET_SESSION_JOINDISABLED) : (g.desc.flags | STDNET_SESSION_JOINDISABLED);
    if (flags != g.desc.flags) {
        g.desc.flags = flags;
        PublishDesc();
    }
    return 1;
}

int stdNet_UpdateSessionName(const char* text, int maxPlayers)
{
    if (!stdNet_bSessionOpen || !stdNet_bIsHost)
        return 0;
    std::u16string name;
    const size_t len = Len16(g.desc.name, STDNET_SESSION_NAME_CHARS);
    for (size_t i = 0; i < len; i++) {
        name.push_back(g.desc.name[i]);
        if (g.desc.name[i] == u':')
            break;
    }
    for (size_t i = 0; text && text[i] && i < STDNET_NAME_CHARS - 1; i++)
        name.push_back((char16_t)(uint8_t)text[i]);
    Copy16(g.desc.name, name.c_str(), STDNET_SESSION_NAME_CHARS);
    g.desc.maxPlayers = maxPlayers;
    PublishDesc();
    return 1;
}

void stdNet_Disconnect()
{
    if (stdNet_bSessionOpen) {
        if (stdNet_bIsHost) {
            BroadcastEvent(-1, STDNET_EVENT_SESSIONLOST, nullptr);
            // Said twice more: nothing is left to send it again.
            for (Member& member : g.members)
                for (int round = 0; member.active && !member.unacked.empty() && round < 2; round++)
                    platNet_Send(g.socket, &member.addr, member.unacked.back().bytes.data(),
                                 member.unacked.back().bytes.size());
        } else {
            stdNetDatagram leave = Message(STDNET_MSG_LEAVE, g.desc.instance);
            leave.requestId = g.joinRequest;
            for (int round = 0; round < 3; round++)
                Send(g.hostAddr, leave);
        }
    }
    ResetSession();
    if (g.socket && g.socketPort != 0 && g.connected)
        OpenSocket(0); // hosting ends: give the host port back
}

int stdNet_Close()
{
    stdNet_Disconnect();
    return 1;
}

int stdNet_Rejoin(uint32_t* playerIdOut, const char16_t* playerName)
{
    if (!stdNet_bSessionOpen || stdNet_bIsHost)
        return 0;
    const platNetAddr host = g.hostAddr;
    stdNetSession s{};
    memcpy(s.instance, g.desc.instance, 16);
    const std::u16string password = g.joinPassword;
    stdNet_Disconnect();
    stdNet_numSessions = 1;
    stdNet_aSessions[0] = s;
    g.sessionAddr[0] = host;
    if (stdNet_JoinSession(0, password.c_str()) != 0)
        return 0;
    *playerIdOut = stdNet_CreatePlayer(playerName, playerName);
    return *playerIdOut != 0;
}

// ---------------------------------------------------------------------------
// Players.

uint32_t stdNet_CreatePlayer(const char16_t* shortName, const char16_t* longName)
{
    if (!stdNet_bSessionOpen)
        return 0;
    stdNetPlayer names{};
    Copy16(names.shortName, shortName ? shortName : u"", STDNET_NAME_CHARS);
    Copy16(names.longName, longName ? longName : u"", STDNET_NAME_CHARS);
    if (stdNet_bIsHost) {
        const uint32_t id = HostAddPlayer(names, -1);
        if (id) {
            names.id = id;
            BroadcastEvent(-1, STDNET_EVENT_PLAYERCREATED, &names);
        }
        return id;
    }
    stdNetDatagram req = Message(STDNET_MSG_CREATE, g.desc.instance);
    req.player = names;
    stdNetDatagram reply;
    const bool answered = Request(g.hostAddr, req, STDNET_MSG_CREATEREPLY, &reply);
    g.lobbyWaits = false; // the lobby's player is made (or not): waits are the usual ones again
    if (!answered || !reply.player.id)
        return 0;
    names.id = reply.player.id;
    RemovePlayer(names.id);
    if (g.players.size() < STDNET_MAX_PLAYERS)
        g.players.push_back(PlayerRec{names, -1});
    return names.id;
}

int32_t stdNet_DestroyPlayer(uint32_t id)
{
    if (!stdNet_bSessionOpen)
        return STDNET_ERR_NOSESSION;
    const PlayerRec* p = FindPlayer(id);
    if (!p || p->owner >= 0)
        return STDNET_ERR_INVALIDPLAYER;
    if (stdNet_bIsHost) {
        RemovePlayer(id);
        stdNetPlayer gone{};
        gone.id = id;
        BroadcastEvent(-1, STDNET_EVENT_PLAYERDESTROYED, &gone);
        return 0;
    }
    stdNetDatagram req = Message(STDNET_MSG_DESTROY, g.desc.instance);
    req.player.id = id;
    stdNetDatagram reply;
    if (!Request(g.hostAddr, req, STDNET_MSG_DESTROYREPLY, &reply))
        return STDNET_ERR_TIMEOUT;
    if (reply.result == 0)
        RemovePlayer(id);
    return reply.result;
}

int stdNet_EnumPlayersCallback(uint32_t id, uint32_t type, const char16_t* shortName, const char16_t* longName,
                               uint32_t flags, void* context)
{
    (void)type;
    (void)flags;
    (void)context;
    if (stdNet_numPlayers < STDNET_MAX_PLAYERS) {
        stdNetPlayer& p = stdNet_aPlayers[stdNet_numPlayers++];
        memset(&p, 0, sizeof p);
        Copy16(p.shortName, shortName ? shortName : u"", STDNET_NAME_CHARS);
        Copy16(p.longName, longName ? longName : u"", STDNET_NAME_CHARS);
        p.id = id;
    }
    return 1;
}

int stdNet_EnumPlayers(int sessionIndex)
{
    stdNet_numPlayers = 0;
    stdNet_Pump();
    if (stdNet_bSessionOpen) {
        for (const PlayerRec& p : g.players)
            stdNet_EnumPlayersCallback(p.player.id, 1, p.player.shortName, p.player.longName, 0, nullptr);
        return 1;
    }
    if (sessionIndex < 0 || sessionIndex >= stdNet_numSessions || !g.socket)
        return 0;
    stdNetDatagram req = Message(STDNET_MSG_PLAYERS, stdNet_aSessions[sessionIndex].instance);
    stdNetDatagram reply;
    if (!Request(g.sessionAddr[sessionIndex], req, STDNET_MSG_PLAYERSREPLY, &reply))
        return 0;
    for (int i = 0; i < reply.numPlayers; i++)
        stdNet_EnumPlayersCallback(reply.players[i].id, 1, reply.players[i].shortName, reply.players[i].longName, 0,
                                   nullptr);
    return 1;
}

uint32_t stdNet_GetHostPlayerId() { return stdNet_bSessionOpen ? g.hostPlayerId : 0; }

// ---------------------------------------------------------------------------
// Messages.

int stdNet_Send(uint32_t from, uint32_t to, const void* data, int size)
{
    if (data && (size <= 0 || size > STDNET_MAX_MESSAGE)) {
        STD_WARNING("Network message of %d bytes not sent: sizes 1 to %d go.\n", size, (int)STDNET_MAX_MESSAGE);
        return 0;
    }
    if (!stdNet_bSessionOpen || !data || !IsLocalPlayer(from))
        return 0;
    if (stdNet_bIsHost) {
        Route(-1, from, to, (const uint8_t*)data, size);
        return 1;
    }
    // Players of this machine hear each other directly; the rest through the host.
    for (const PlayerRec& p : g.players)
        if (p.owner < 0 && p.player.id != from && (to == 0 || to == p.player.id))
            QueueData(from, to, (const uint8_t*)data, size);
    if (to != 0 && IsLocalPlayer(to))
        return 1;
    stdNetDatagram m = Message(STDNET_MSG_DATA, g.desc.instance);
    m.from = from;
    m.to = to;
    m.payload = (const uint8_t*)data;
    m.payloadSize = size;
    return Send(g.hostAddr, m) ? 1 : 0;
}

void stdNet_Pump()
{
    if (!g.socket)
        return;
    uint8_t bytes[PLATNET_MAX_DATAGRAM];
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
    if (stdNet_bSessionOpen && stdNet_bIsHost) {
        ExpireMembers();
        ResendEvents();
    } else if (stdNet_bSessionOpen && !g.lost &&
               platClock_Elapsed(g.lastKeepAlive, platClock_GetTicks()) >= STDNET_KEEPALIVE_MS) {
        SayAlive();
    }
}

int stdNet_Wait(int ms)
{
    if (g.inbox.empty() && g.socket)
        platNet_Wait(g.socket, ms);
    stdNet_Pump();
    return g.inbox.empty() ? 0 : 1;
}

int stdNet_WaitForDatagram(int ms) { return g.socket && platNet_Wait(g.socket, ms) ? 1 : 0; }

int stdNet_Receive(uint32_t* fromInOut, void* buffer, int* sizeInOut)
{
    stdNet_Pump();
    while (!g.inbox.empty()) {
        Queued& q = g.inbox.front();
        if (q.code != STDNET_RECV_MESSAGE) {
            const Queued sys = q;
            g.inbox.pop_front();
            if (sys.code == STDNET_RECV_PLAYERCREATED && sys.playerType != 1)
                continue; // groups are not players
            *fromInOut = sys.from;
            return sys.code;
        }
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
    if (!g.connected)
        return STDNET_ERR_NOCONNECTION;
    *maxPlayers = STDNET_MAX_PLAYERS;
    *hundredBaud = 0; // not known
    *latency = 0;     // not known
    return 0;
}

// ---------------------------------------------------------------------------
// Groups (kept by the machine that makes them; members hear of new ones).

uint32_t stdNet_CreateGroup()
{
    if (!stdNet_bSessionOpen || !stdNet_bIsHost)
        return 0;
    Group grp{++g.nextId, {}};
    g.groups.push_back(grp);
    stdNetPlayer p{};
    p.id = grp.id;
    BroadcastEvent(-1, STDNET_EVENT_GROUPCREATED, &p);
    return grp.id;
}

namespace {
Group* FindGroup(uint32_t id)
{
    for (Group& grp : g.groups)
        if (grp.id == id)
            return &grp;
    return nullptr;
}
} // namespace

int stdNet_AddPlayerToGroup(uint32_t group, uint32_t player)
{
    Group* grp = FindGroup(group);
    if (!grp || !FindPlayer(player) || grp->players.size() >= STDNET_MAX_GROUP_PLAYERS)
        return 0;
    for (uint32_t id : grp->players)
        if (id == player)
            return 1;
    grp->players.push_back(player);
    return 1;
}

int stdNet_DeletePlayerFromGroup(uint32_t group, uint32_t player)
{
    Group* grp = FindGroup(group);
    if (!grp)
        return 0;
    for (size_t i = 0; i < grp->players.size(); i++)
        if (grp->players[i] == player) {
            grp->players.erase(grp->players.begin() + (long)i);
            return 1;
        }
    return 0;
}

int stdNet_EnumGroupPlayersCallback(uint32_t id, void* context)
{
    (void)context;
    if (stdNet_numGroupPlayers < STDNET_MAX_GROUP_PLAYERS)
        stdNet_aGroupPlayers[stdNet_numGroupPlayers++] = id;
    return 1;
}

int32_t stdNet_EnumGroupPlayers(uint32_t group)
{
    stdNet_numGroupPlayers = 0;
    const Group* grp = FindGroup(group);
    if (!grp)
        return STDNET_ERR_INVALIDPARAMS;
    for (uint32_t id : grp->players)
        stdNet_EnumGroupPlayersCallback(id, nullptr);
    return 0;
}

// ---------------------------------------------------------------------------
// State swapping (tests).

stdNetState* stdNet_NewState() { return new stdNetState(); }

void stdNet_FreeState(stdNetState* state) { delete state; }

void stdNet_SwapState(stdNetState* other)
{
    const Exported mine = Capture();
    Restore(other->exported);
    other->exported = mine;
    std::swap(g, other->inner);
}
