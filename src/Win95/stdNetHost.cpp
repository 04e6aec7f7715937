// The host's side of the transport: the session it opens and describes, its
// members, their players and the numbered events that keep them in step.
// Searches and joins may come from anyone, under a forged sender too; the
// rest only from members, each known by the address it joined from.
#include "Win95/stdNetHost.h"

#include "Platform/platClock.h"
#include "Platform/platNet.h"
#include "Platform/platRandom.h"
#include "Win95/stdNet.h"
#include "Win95/stdNetInternal.h"
#include "Win95/stdNetPlayers.h"
#include "General/stdCore.h"
#include "Win95/stdWinUtil.h"

#include <cstring>

namespace {

const uint32_t kResendMs = 100;
const size_t kMaxUnacked = 256;  // events kept for one member before it is dropped
const int kLetGoRounds = 3;      // copies of the word that a member is let go: nothing sends it again
const uint32_t kRetellMs = 1000; // a member let go is told again at most this often

stdNetInner& g = stdNet_inner;
stdNetInGameHook gInGame;

void NewGuid(uint8_t* guid)
{
    const uint32_t ticks = platClock_GetTicks();
    for (int i = 0; i < 16; i++)
        guid[i] = (uint8_t)(platRandom_Rand() ^ (ticks >> (8 * (i % 4))) ^ (i == 0 ? g.socketPort : 0));
}

int FindMember(const platNetAddr& addr)
{
    for (int i = 0; i < STDNET_MAX_PLAYERS; i++)
        if (g.members[i].active && platNet_SameAddr(g.members[i].addr, addr))
            return i;
    return -1;
}

// A player the session counts against its limit: one of the host's own, or
// one the game holds.
bool Counts(const stdNetPlayerRec& p) { return p.owner < 0 || !gInGame || gInGame(p.player.id); }

int CountPlayers()
{
    int n = 0;
    for (const stdNetPlayerRec& p : g.players)
        n += Counts(p) ? 1 : 0;
    return n;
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

void HostLetGo(int index, const char* why, bool tell = true);

// ---------------------------------------------------------------------------
// Events from the host to its members.

void SendEvent(int memberIndex, stdNetDatagram& m)
{
    stdNetMember& member = g.members[memberIndex];
    if (member.unacked.size() >= kMaxUnacked) {
        // A member that stopped answering is let go rather than owed forever.
        HostLetGo(memberIndex, "does not acknowledge");
        return;
    }
    m.requestId = member.nextSeq++;
    m.proof = member.proof;
    uint8_t bytes[PLATNET_MAX_DATAGRAM];
    const size_t n = stdNet_EncodeDatagram(&m, bytes, sizeof bytes);
    if (!n)
        return;
    member.unacked.push_back(
        stdNetUnacked{m.requestId, platClock_GetTicks(), std::vector<uint8_t>(bytes, bytes + n)});
    platNet_Send(g.socket, &member.addr, bytes, n);
}

void NotifyMember(int memberIndex, uint8_t event, const stdNetPlayer* player)
{
    stdNetDatagram m = stdNet_Message(STDNET_MSG_NOTIFY, g.desc.instance);
    m.event = event;
    if (player) {
        m.player = *player;
        const stdNetPlayerRec* rec = stdNetPlayers_Find(player->id);
        m.to = rec && rec->owner < 0 ? 1 : 0; // one of the host's own players
    }
    if (event == STDNET_EVENT_DESC)
        m.desc = PublicDesc();
    SendEvent(memberIndex, m);
}

// A member that has just shown it receives at its address learns who plays
// and the description as they are now.
void Welcome(int memberIndex)
{
    for (const stdNetPlayerRec& p : g.players)
        NotifyMember(memberIndex, STDNET_EVENT_PLAYEREXISTS, &p.player);
    NotifyMember(memberIndex, STDNET_EVENT_DESC, nullptr);
}

void ResendEvents()
{
    const uint32_t now = platClock_GetTicks();
    for (stdNetMember& member : g.members) {
        if (!member.active)
            continue;
        for (stdNetUnacked& u : member.unacked) {
            if (platClock_Elapsed(u.lastSent, now) < kResendMs)
                continue;
            u.lastSent = now;
            platNet_Send(g.socket, &member.addr, u.bytes.data(), u.bytes.size());
        }
    }
}

// The description written by the host, told to every member.
void PublishDesc() { stdNetHost_Broadcast(-1, STDNET_EVENT_DESC, nullptr); }

// ---------------------------------------------------------------------------
// Members and their players.

void HostRemovePlayer(uint32_t id, int exceptMember)
{
    stdNetPlayer p{};
    p.id = id;
    stdNetPlayers_Remove(id);
    stdNet_QueueSystem(STDNET_RECV_PLAYERDESTROYED, id, 1);
    stdNetHost_Broadcast(exceptMember, STDNET_EVENT_PLAYERDESTROYED, &p);
}

void HostDropMember(int index)
{
    std::vector<uint32_t> owned;
    for (const stdNetPlayerRec& p : g.players)
        if (p.owner == index)
            owned.push_back(p.player.id);
    g.members[index] = stdNetMember{};
    for (uint32_t id : owned)
        HostRemovePlayer(id, -1);
}

// The news that a membership is let go, bearing its word (so nobody else
// can send it).
stdNetDatagram LetGoNews(uint32_t seq, uint32_t proof)
{
    stdNetDatagram m = stdNet_Message(STDNET_MSG_NOTIFY, g.desc.instance);
    m.requestId = seq;
    m.proof = proof;
    m.event = STDNET_EVENT_LETGO;
    return m;
}

// The membership is kept after it ends: all copies of the news may reach a
// program that cannot hear (stopped past the silence limit), and it learns
// the news only when it speaks again. The oldest kept gives way.
void RememberLetGo(const stdNetMember& member)
{
    if (g.nextEnded < 0 || g.nextEnded >= STDNET_MAX_ENDED)
        g.nextEnded = 0;
    g.ended[g.nextEnded] = stdNetEnded{true, member.addr, member.proof, member.nextSeq, platClock_GetTicks()};
    g.nextEnded = (g.nextEnded + 1) % STDNET_MAX_ENDED;
}

void ForgetLetGo()
{
    for (stdNetEnded& e : g.ended)
        e = stdNetEnded{};
    g.nextEnded = 0;
}

// Tells a member that it is let go a few times over, and again when it
// speaks later (AnswerLetGo). One that has not shown it receives at its
// address is sent nothing.
void TellLetGo(const stdNetMember& member)
{
    if (!member.proven)
        return;
    const stdNetDatagram m = LetGoNews(member.nextSeq, member.proof);
    for (int round = 0; round < kLetGoRounds; round++)
        stdNet_SendTo(member.addr, m);
    RememberLetGo(member);
}

stdNetEnded* FindLetGo(const platNetAddr& addr, uint32_t proof)
{
    for (stdNetEnded& e : g.ended)
        if (e.used && e.proof == proof && platNet_SameAddr(e.addr, addr))
            return &e;
    return nullptr;
}

// A datagram bearing the word of a membership let go at its address is
// answered with the news and changes nothing else; true when it was one.
// The answer goes at most once a second and only to a datagram at least as
// large, so a forged sender gains nothing by it: a member's acknowledgement
// is too small, its game's data is not.
bool AnswerLetGo(const platNetAddr& from, const stdNetDatagram& m)
{
    stdNetEnded* ended = FindLetGo(from, m.proof);
    if (!ended)
        return false;
    const uint32_t now = platClock_GetTicks();
    if (platClock_Elapsed(ended->toldAt, now) < kRetellMs)
        return true;
    const stdNetDatagram news = LetGoNews(ended->nextSeq, ended->proof);
    uint8_t bytes[PLATNET_MAX_DATAGRAM];
    const size_t n = stdNet_EncodeDatagram(&news, bytes, sizeof bytes);
    if (!n || n > m.wireSize)
        return true;
    ended->toldAt = now;
    STD_VERBOSE("Network member let go at port %u spoke again; told it was let go.\n", (unsigned)from.port);
    platNet_Send(g.socket, &from, bytes, n);
    return true;
}

// Ends a membership the member did not end itself, telling it so unless
// another program now holds its address.
void HostLetGo(int index, const char* why, bool tell)
{
    STD_VERBOSE("Network member %d %s; let go.\n", index, why);
    if (tell)
        TellLetGo(g.members[index]);
    HostDropMember(index);
}

// The game's player limit (the session's, within the transport's), without
// the players of a member (-1: none) whose place a join would take.
bool SessionFull(int exceptMember = -1)
{
    int count = CountPlayers();
    for (const stdNetPlayerRec& p : g.players)
        count -= exceptMember >= 0 && p.owner == exceptMember && Counts(p) ? 1 : 0;
    return count >= STDNET_MAX_PLAYERS || (g.desc.maxPlayers > 0 && count >= g.desc.maxPlayers);
}

// The member's player, null when it has none.
const stdNetPlayerRec* OwnPlayer(int memberIndex)
{
    for (const stdNetPlayerRec& p : g.players)
        if (p.owner == memberIndex)
            return &p;
    return nullptr;
}

// How readily a member makes room for a new join: 3 not yet shown to receive
// at its address, 2 without a player, 1 with a player the game does not
// hold, 0 never (its player is in the game).
int Yield(int memberIndex)
{
    const stdNetMember& m = g.members[memberIndex];
    const stdNetPlayerRec* p = OwnPlayer(memberIndex);
    return !m.proven ? 3 : !p ? 2 : Counts(*p) ? 0 : 1;
}

// Of the members but one (-1: none) that yield so, the one that joined first; -1 when none does.
int LongestWaiting(int yield, int except)
{
    int best = -1;
    for (int i = 0; i < STDNET_MAX_PLAYERS; i++)
        if (g.members[i].active && i != except && Yield(i) == yield &&
            (best < 0 || (int32_t)(g.members[i].joinedAt - g.members[best].joinedAt) < 0))
            best = i;
    return best;
}

// A slot for a new member: a free one, else the one that yields most and,
// among those, has waited longest, so that datagrams naming addresses that
// never answer, and players that never join the game, cannot keep real
// players out; -1 when every member's player is in the game.
int MemberSlot()
{
    for (int i = 0; i < STDNET_MAX_PLAYERS; i++)
        if (!g.members[i].active)
            return i;
    for (int yield = 3; yield > 0; yield--) {
        const int index = LongestWaiting(yield, -1);
        if (index >= 0) {
            HostLetGo(index, "whose player is not in the game, makes room for a new join");
            return index;
        }
    }
    return -1;
}

int32_t JoinRefusal(const stdNetDatagram& req, int replacedMember = -1)
{
    if (g.desc.password[0] && !stdNet_Equal16(g.desc.password, req.desc.password, STDNET_NAME_CHARS))
        return STDNET_ERR_INVALIDPASSWORD;
    if (g.desc.flags & STDNET_SESSION_JOINDISABLED)
        return STDNET_ERR_ACCESSDENIED;
    if (SessionFull(replacedMember))
        return STDNET_ERR_NONEWPLAYERS;
    return 0;
}

// A new join from the address of a member that has shown its word: its
// program may have started again there (its leave lost), or anybody may have
// forged the join. The answer's word goes to the address; the membership
// stands until a datagram with that word comes back (TakePendingJoin).
void HostPendingJoin(int index, const platNetAddr& from, const stdNetDatagram& req)
{
    stdNetMember& member = g.members[index];
    stdNetDatagram reply = stdNet_Message(STDNET_MSG_JOINREPLY, g.desc.instance);
    reply.requestId = req.requestId;
    if (!member.hasPending || member.pendingRequest != req.requestId) {
        reply.result = JoinRefusal(req, index);
        if (reply.result == 0) {
            member.hasPending = true;
            member.pendingRequest = req.requestId;
            member.pendingProof = platNet_Nonce();
        }
    }
    if (reply.result == 0) {
        reply.desc = PublicDesc();
        reply.player.id = g.hostPlayerId;
        reply.proof = member.pendingProof;
    }
    stdNet_SendTo(from, reply);
}

// The new join at a member's address has shown its word: the program that
// sent it receives there, so the one before it is gone; the new membership
// takes the place.
void TakePendingJoin(int index)
{
    const stdNetMember old = g.members[index];
    HostLetGo(index, "is replaced by a new join from its address", false);
    stdNetMember& m = g.members[index];
    m.active = true;
    m.addr = old.addr;
    m.joinRequest = old.pendingRequest;
    m.proof = old.pendingProof;
    m.joinedAt = m.lastHeard = platClock_GetTicks();
}

void HostJoin(const platNetAddr& from, const stdNetDatagram& req)
{
    stdNetDatagram reply = stdNet_Message(STDNET_MSG_JOINREPLY, g.desc.instance);
    reply.requestId = req.requestId;
    int index = FindMember(from);
    if (index >= 0 && g.members[index].joinRequest != req.requestId) {
        if (g.members[index].proven)
            return HostPendingJoin(index, from, req);
        // Nothing has come from the old membership that the new join could
        // not have sent: it ends, and the new one is checked like any other.
        HostDropMember(index);
        index = -1;
    }
    if (index < 0) {
        reply.result = JoinRefusal(req);
        if (reply.result == 0 && (index = MemberSlot()) < 0)
            reply.result = STDNET_ERR_NONEWPLAYERS;
        if (reply.result == 0) {
            stdNetMember& m = g.members[index];
            m = stdNetMember{};
            m.active = true;
            m.addr = from;
            m.joinRequest = req.requestId;
            m.joinedAt = m.lastHeard = platClock_GetTicks();
            m.proof = platNet_Nonce();
        }
    }
    if (reply.result == 0) {
        reply.desc = PublicDesc();
        reply.player.id = g.hostPlayerId;
        reply.proof = g.members[index].proof;
    }
    stdNet_SendTo(from, reply);
}

// Members that made no player soon after their join, or went silent, are
// let go with their players.
void ExpireMembers()
{
    const uint32_t now = platClock_GetTicks();
    for (int i = 0; i < STDNET_MAX_PLAYERS; i++) {
        const stdNetMember& m = g.members[i];
        if (!m.active)
            continue;
        if (platClock_Elapsed(m.lastHeard, now) > STDNET_SILENCE_MS)
            HostLetGo(i, "has been silent for the silence limit");
        else if (!m.hadPlayer && platClock_Elapsed(m.joinedAt, now) > STDNET_PLAYERLESS_MS)
            HostLetGo(i, "made no player after its join");
    }
}

// A member's machine holds one player, the one its game plays with.
void HostCreate(int index, const platNetAddr& from, const stdNetDatagram& req)
{
    stdNetMember& member = g.members[index];
    if (!member.hasCreate || member.createRequest != req.requestId) {
        member.hasCreate = true;
        member.createRequest = req.requestId;
        const bool holdsOne = OwnPlayer(index) != nullptr;
        if (holdsOne)
            STD_VERBOSE("Network member %d asked for a second player; refused.\n", index);
        member.createdId = holdsOne ? 0 : stdNetHost_AddPlayer(req.player, index);
        member.hadPlayer |= member.createdId != 0;
        if (member.createdId) {
            stdNetPlayer p = req.player;
            p.id = member.createdId;
            stdNet_QueueSystem(STDNET_RECV_PLAYERCREATED, p.id, 1);
            stdNetHost_Broadcast(index, STDNET_EVENT_PLAYERCREATED, &p);
        }
    }
    stdNetDatagram reply = stdNet_Message(STDNET_MSG_CREATEREPLY, g.desc.instance);
    reply.requestId = req.requestId;
    reply.proof = member.proof;
    reply.player.id = g.members[index].active ? member.createdId : 0;
    stdNet_SendTo(from, reply);
}

void HostDestroy(int index, const platNetAddr& from, const stdNetDatagram& req)
{
    stdNetDatagram reply = stdNet_Message(STDNET_MSG_DESTROYREPLY, g.desc.instance);
    reply.requestId = req.requestId;
    reply.proof = g.members[index].proof;
    const stdNetPlayerRec* p = stdNetPlayers_Find(req.player.id);
    if (p && p->owner == index)
        HostRemovePlayer(req.player.id, index);
    else if (p)
        reply.result = STDNET_ERR_INVALIDPLAYER; // not this member's player
    stdNet_SendTo(from, reply);
}

void HostAck(int index, uint32_t seq)
{
    std::deque<stdNetUnacked>& q = g.members[index].unacked;
    while (!q.empty() && (int32_t)(seq - q.front().seq) >= 0)
        q.pop_front();
}

// Only members learn who plays: a listing never names players to strangers.
void HostAnswerPlayers(int index, const platNetAddr& from, const stdNetDatagram& req)
{
    stdNetDatagram reply = stdNet_Message(STDNET_MSG_PLAYERSREPLY, g.desc.instance);
    reply.requestId = req.requestId;
    reply.proof = g.members[index].proof;
    for (const stdNetPlayerRec& p : g.players)
        if (reply.numPlayers < STDNET_MAX_PLAYERS)
            reply.players[reply.numPlayers++] = p.player;
    stdNet_SendTo(from, reply);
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

// ---------------------------------------------------------------------------
// The session's description.

void Append16(std::u16string& out, const char* narrow)
{
    for (const char* p = narrow; *p; p++)
        out.push_back((char16_t)(uint8_t)*p);
}

void FormatSessionName(char16_t* out, const stdNetSession* s)
{
    std::u16string text;
    text.append(s->name, stdNet_Len16(s->name, STDNET_NAME_CHARS - 1));
    text.push_back(u':');
    char field[STDNET_NAME_CHARS];
    memcpy(field, s->secondField, sizeof field);
    field[STDNET_NAME_CHARS - 1] = 0;
    Append16(text, field);
    text.push_back(u':');
    memcpy(field, s->thirdField, sizeof field);
    field[STDNET_NAME_CHARS - 1] = 0;
    Append16(text, field);
    stdNet_Copy16(out, text.c_str(), STDNET_SESSION_NAME_CHARS);
}

void DescFromSettings(stdNetSessionDesc* d, const stdNetSession* s)
{
    d->maxPlayers = s->maxPlayers;
    FormatSessionName(d->name, s);
    if (s->password[0])
        stdNet_Copy16(d->password, s->password, STDNET_NAME_CHARS);
    d->user[0] = s->user1;
    d->user[1] = s->user2;
    d->user[2] = (s->user3Low & 0xFFFF) | (s->user3High << 16);
    d->user[3] = s->user4;
}

} // namespace

void stdNetHost_Broadcast(int exceptMember, uint8_t event, const stdNetPlayer* player)
{
    for (int i = 0; i < STDNET_MAX_PLAYERS; i++)
        if (g.members[i].active && g.members[i].proven && i != exceptMember)
            NotifyMember(i, event, player);
}

uint32_t stdNetHost_AddPlayer(const stdNetPlayer& names, int owner)
{
    if (SessionFull())
        return 0;
    // The list holds the transport's limit of players, counted or not: one
    // the game does not hold makes room (the one that waited longest).
    if (stdNetPlayers_Count() >= STDNET_MAX_PLAYERS) {
        const int idle = LongestWaiting(1, owner);
        if (idle < 0)
            return 0;
        HostLetGo(idle, "whose player is not in the game, makes room for a new player");
    }
    stdNetPlayerRec rec{names, owner};
    rec.player.id = ++g.nextId;
    g.players.push_back(rec);
    if (!g.hostPlayerId && owner < 0)
        g.hostPlayerId = rec.player.id;
    return rec.player.id;
}

// The sender's id was checked against its member.
void stdNetHost_Route(int fromMember, uint32_t from, uint32_t to, const uint8_t* data, int size)
{
    stdNetDatagram m = stdNet_Message(STDNET_MSG_DATA, g.desc.instance);
    m.from = from;
    m.to = to;
    m.payload = data;
    m.payloadSize = size;
    bool toHost = false;
    bool toMember[STDNET_MAX_PLAYERS] = {};
    for (const stdNetPlayerRec& p : g.players) {
        if (p.player.id == from || (to != 0 && p.player.id != to))
            continue;
        if (p.owner < 0)
            toHost = true;
        else if (p.owner != fromMember)
            toMember[p.owner] = true;
    }
    if (toHost)
        stdNet_QueueData(from, to, data, size);
    for (int i = 0; i < STDNET_MAX_PLAYERS; i++) {
        if (!toMember[i] || !g.members[i].active)
            continue;
        m.proof = g.members[i].proof;
        stdNet_SendTo(g.members[i].addr, m);
    }
}

void stdNetHost_Handle(const platNetAddr& from, const stdNetDatagram& m)
{
    if (m.kind == STDNET_MSG_ENUM) {
        if (memcmp(m.guid, stdWinUtil_GetAppGuid(), 16) == 0 && PaddedRequest(m)) {
            stdNetDatagram reply = stdNet_Message(STDNET_MSG_ENUMREPLY, g.desc.instance);
            reply.desc = PublicDesc();
            stdNet_SendTo(from, reply);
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
        if (!AnswerLetGo(from, m))
            STD_VERBOSE("Network message %d from an unknown peer dropped.\n", m.kind);
        return;
    }
    // Every datagram of a membership carries its word: one from a member's
    // address without it is somebody else's, under a forged sender, or the
    // program of an earlier membership there that was let go.
    if (m.proof != g.members[index].proof) {
        if (!g.members[index].hasPending || m.proof != g.members[index].pendingProof) {
            if (!AnswerLetGo(from, m))
                stdNet_DropUnproven(m.kind);
            return;
        }
        TakePendingJoin(index);
    }
    stdNetMember& member = g.members[index];
    member.lastHeard = platClock_GetTicks();
    if (!member.proven && m.kind != STDNET_MSG_LEAVE) {
        member.proven = true;
        Welcome(index);
    }
    switch (m.kind) {
    case STDNET_MSG_PLAYERS:
        return HostAnswerPlayers(index, from, m);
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
        const stdNetPlayerRec* sender = stdNetPlayers_Find(m.from);
        if (!sender || sender->owner != index) {
            STD_VERBOSE("Network message claiming player %u dropped.\n", m.from);
            return;
        }
        return stdNetHost_Route(index, m.from, m.to, m.payload, m.payloadSize);
    }
    default:
        return;
    }
}

void stdNet_SetInGameHook(stdNetInGameHook hook) { gInGame = hook; }

void stdNetHost_Serve()
{
    ExpireMembers();
    ResendEvents();
}

void stdNetHost_EndSession()
{
    ForgetLetGo();
    stdNetHost_Broadcast(-1, STDNET_EVENT_SESSIONLOST, nullptr);
    // Said twice more: nothing is left to send it again.
    for (stdNetMember& member : g.members)
        for (int round = 0; member.active && !member.unacked.empty() && round < 2; round++)
            platNet_Send(g.socket, &member.addr, member.unacked.back().bytes.data(),
                         member.unacked.back().bytes.size());
}

// ---------------------------------------------------------------------------
// The session operations of the host.

int stdNet_HostSession(const stdNetSession* settings)
{
    if (!g.connected)
        return STDNET_ERR_NOCONNECTION;
    stdNet_Disconnect();
    if (!stdNet_OpenSocket(g.hostPort)) {
        STD_ERROR("The game cannot be hosted on port %u: %s.\n", (unsigned)g.hostPort, platNet_LastError());
        stdNet_OpenSocket(0);
        return STDNET_ERR_GENERIC;
    }
    memset(&g.desc, 0, sizeof g.desc);
    g.desc.flags = (settings->flags & ~STDNET_SESSION_MIGRATEHOST) | STDNET_SESSION_KEEPALIVE |
                   STDNET_SESSION_NODATAMESSAGES;
    memcpy(g.desc.application, stdWinUtil_GetAppGuid(), 16);
    NewGuid(g.desc.instance);
    DescFromSettings(&g.desc, settings);
    ForgetLetGo();
    stdNet_bIsHost = 1;
    stdNet_bSessionOpen = 1;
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
    const size_t len = stdNet_Len16(g.desc.name, STDNET_SESSION_NAME_CHARS);
    for (size_t i = 0; i < len; i++) {
        name.push_back(g.desc.name[i]);
        if (g.desc.name[i] == u':')
            break;
    }
    for (size_t i = 0; text && text[i] && i < STDNET_NAME_CHARS - 1; i++)
        name.push_back((char16_t)(uint8_t)text[i]);
    stdNet_Copy16(g.desc.name, name.c_str(), STDNET_SESSION_NAME_CHARS);
    g.desc.maxPlayers = maxPlayers;
    PublishDesc();
    return 1;
}
