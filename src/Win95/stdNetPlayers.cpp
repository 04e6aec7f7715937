// Players and groups of the open session: the local player made and
// destroyed (through the host when this machine is a member), the player
// list the game reads, and the groups a host keeps.
#include "Win95/stdNetPlayers.h"

#include "Win95/stdNet.h"
#include "Win95/stdNetHost.h"
#include "Win95/stdNetInternal.h"
#include "Win95/stdNetMember.h"

#include <cstring>

namespace {

stdNetInner& g = stdNet_inner;

} // namespace

int stdNetPlayers_Count() { return (int)g.players.size(); }

// Returns a pointer into g.players, which any later push_back or erase can invalidate, so do not
// keep it once the list may change.
stdNetPlayerRec* stdNetPlayers_Find(uint32_t id)
{
    for (stdNetPlayerRec& p : g.players)
        if (p.player.id == id)
            return &p;
    return nullptr;
}

// Removes the first record with the id, and does nothing when no record has it.
void stdNetPlayers_Remove(uint32_t id)
{
    for (size_t i = 0; i < g.players.size(); i++)
        if (g.players[i].player.id == id) {
            g.players.erase(g.players.begin() + (long)i);
            return;
        }
}

bool stdNetPlayers_IsLocal(uint32_t id)
{
    const stdNetPlayerRec* p = stdNetPlayers_Find(id);
    // owner -1 marks this machine's own players, as stdNet_CreatePlayer records them; a record
    // with owner 0 or more belongs to another machine.
    return p && p->owner < 0;
}

// ---------------------------------------------------------------------------
// Players.

uint32_t stdNet_CreatePlayer(const char16_t* shortName, const char16_t* longName)
{
    // Returns 0, an id no player has, when no session is open, the session is lost, or the player
    // cannot be made. Null names become empty names.
    if (!stdNet_bSessionOpen || g.lost)
        return 0;
    stdNetPlayer names{};
    stdNet_Copy16(names.shortName, shortName ? shortName : u"", STDNET_NAME_CHARS);
    stdNet_Copy16(names.longName, longName ? longName : u"", STDNET_NAME_CHARS);
    if (stdNet_bIsHost) {
        // On the host, the player is announced to members only when stdNetHost_AddPlayer gives a
        // non-zero id.
        const uint32_t id = stdNetHost_AddPlayer(names, -1);
        if (id) {
            names.id = id;
            stdNetHost_Broadcast(-1, STDNET_EVENT_PLAYERCREATED, &names);
        }
        return id;
    }
    stdNetDatagram req = stdNetMember_Request(STDNET_MSG_CREATE);
    req.player = names;
    stdNetDatagram reply;
    const bool answered = stdNet_Request(g.hostAddr, req, STDNET_MSG_CREATEREPLY, &reply);
    g.lobbyWaits = false; // the lobby's player is made (or not): waits are the usual ones again
    if (!answered || !reply.player.id)
        return 0;
    names.id = reply.player.id;
    // Any record already holding the id, such as one added from the host's event, is dropped, so
    // the player is listed once and with owner -1.
    stdNetPlayers_Remove(names.id);
    // When the list is full, the id is still returned but no record is kept.
    if (g.players.size() < STDNET_MAX_PLAYERS)
        g.players.push_back(stdNetPlayerRec{names, -1});
    return names.id;
}

int32_t stdNet_DestroyPlayer(uint32_t id)
{
    if (!stdNet_bSessionOpen)
        return STDNET_ERR_NOSESSION;
    const stdNetPlayerRec* p = stdNetPlayers_Find(id);
    // Only this machine's own players can be destroyed; an unknown id or another machine's player
    // gives STDNET_ERR_INVALIDPLAYER.
    if (!p || p->owner >= 0)
        return STDNET_ERR_INVALIDPLAYER;
    if (stdNet_bIsHost) {
        stdNetPlayers_Remove(id);
        stdNetPlayer gone{};
        gone.id = id;
        stdNetHost_Broadcast(-1, STDNET_EVENT_PLAYERDESTROYED, &gone);
        return 0;
    }
    if (g.lost) {
        stdNetPlayers_Remove(id); // nobody is left to ask
        return 0;
    }
    stdNetDatagram req = stdNetMember_Request(STDNET_MSG_DESTROY);
    req.player.id = id;
    stdNetDatagram reply;
    // On a timeout the record is kept. Otherwise the host's result is returned, and only a result
    // of 0 removes the record.
    if (!stdNet_Request(g.hostAddr, req, STDNET_MSG_DESTROYREPLY, &reply))
        return STDNET_ERR_TIMEOUT;
    if (reply.result == 0)
        stdNetPlayers_Remove(id);
    return reply.result;
}

int stdNet_EnumPlayersCallback(uint32_t id, uint32_t type, const char16_t* shortName, const char16_t* longName,
                               uint32_t flags, void* context)
{
    (void)type;
    (void)flags;
    (void)context;
    // Players beyond STDNET_MAX_PLAYERS are dropped, and the callback always returns 1 so the
    // enumeration continues.
    if (stdNet_numPlayers < STDNET_MAX_PLAYERS) {
        stdNetPlayer& p = stdNet_aPlayers[stdNet_numPlayers++];
        memset(&p, 0, sizeof p);
        stdNet_Copy16(p.shortName, shortName ? shortName : u"", STDNET_NAME_CHARS);
        stdNet_Copy16(p.longName, longName ? longName : u"", STDNET_NAME_CHARS);
        p.id = id;
    }
    return 1;
}

int stdNet_EnumPlayers(int sessionIndex)
{
    stdNet_numPlayers = 0;
    stdNet_Pump();
    // With a session open, the list comes from g.players. Otherwise the listed session's host is
    // asked, and 0 is returned for a bad index, a missing socket or no reply.
    if (stdNet_bSessionOpen) {
        for (const stdNetPlayerRec& p : g.players)
            stdNet_EnumPlayersCallback(p.player.id, 1, p.player.shortName, p.player.longName, 0, nullptr);
        return 1;
    }
    if (sessionIndex < 0 || sessionIndex >= stdNet_numSessions || !g.socket)
        return 0;
    stdNetDatagram req = stdNet_Message(STDNET_MSG_PLAYERS, stdNet_aSessions[sessionIndex].instance);
    stdNetDatagram reply;
    if (!stdNet_Request(g.sessionAddr[sessionIndex], req, STDNET_MSG_PLAYERSREPLY, &reply))
        return 0;
    for (int i = 0; i < reply.numPlayers; i++)
        stdNet_EnumPlayersCallback(reply.players[i].id, 1, reply.players[i].shortName, reply.players[i].longName, 0,
                                   nullptr);
    return 1;
}

uint32_t stdNet_GetHostPlayerId() { return stdNet_bSessionOpen ? g.hostPlayerId : 0; }

// ---------------------------------------------------------------------------
// Groups (kept by the machine that makes them; members hear of new ones).

uint32_t stdNet_CreateGroup()
{
    if (!stdNet_bSessionOpen || !stdNet_bIsHost)
        return 0;
    // Only a host makes groups. Ids come from the pre-incremented g.nextId counter, and members
    // learn of the group through a GROUPCREATED event that carries the id in its player field.
    stdNetGroup grp{++g.nextId, {}};
    g.groups.push_back(grp);
    stdNetPlayer p{};
    p.id = grp.id;
    stdNetHost_Broadcast(-1, STDNET_EVENT_GROUPCREATED, &p);
    return grp.id;
}

namespace {

stdNetGroup* FindGroup(uint32_t id)
{
    for (stdNetGroup& grp : g.groups)
        if (grp.id == id)
            return &grp;
    return nullptr;
}

} // namespace

int stdNet_AddPlayerToGroup(uint32_t group, uint32_t player)
{
    stdNetGroup* grp = FindGroup(group);
    // The size check comes before the duplicate check, so a full group returns 0 even for a player
    // already in it. In a group with room, a player already there returns 1 with nothing added.
    if (!grp || !stdNetPlayers_Find(player) || grp->players.size() >= STDNET_MAX_GROUP_PLAYERS)
        return 0;
    for (uint32_t id : grp->players)
        if (id == player)
            return 1;
    grp->players.push_back(player);
    return 1;
}

int stdNet_DeletePlayerFromGroup(uint32_t group, uint32_t player)
{
    stdNetGroup* grp = FindGroup(group);
    if (!grp)
        return 0;
    for (size_t i = 0; i < grp->players.size(); i++)
        if (grp->players[i] == player) {
            grp->players.erase(grp->players.begin() + (long)i);
            return 1;
        }
    // Returns 0 when the player is not in the group, just as when the group is missing.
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
    // The count is reset before the group is looked up, so an unknown group also leaves an empty
    // list.
    stdNet_numGroupPlayers = 0;
    const stdNetGroup* grp = FindGroup(group);
    if (!grp)
        return STDNET_ERR_INVALIDPARAMS;
    for (uint32_t id : grp->players)
        stdNet_EnumGroupPlayersCallback(id, nullptr);
    return 0;
}
