// Searching for sessions (by broadcast on the local network or at one
// address), the session list and its descriptions, and joining a listed
// session, again after a rejoin.
#include "Win95/stdNetSearch.h"

#include "Platform/platNet.h"
#include "Win95/stdNet.h"
#include "Win95/stdNetInternal.h"
#include "Win95/stdNetLobby.h"
#include "Win95/stdNetMember.h"
#include "Win95/stdWinUtil.h"

#include <cstring>

namespace {

stdNetInner& g = stdNet_inner;

// The answers gathered become the session list.
void ListGathered()
{
    stdNet_numSessions = 0;
    uint32_t timeout = 0;
    for (int i = 0; i < g.numFound; i++) {
        // The address is stored at the index the callback is about to fill, so sessionAddr[i] and
        // stdNet_aSessions[i] describe the same session.
        g.sessionAddr[stdNet_numSessions] = g.foundAddr[i];
        stdNet_EnumSessionsCallback(&g.found[i], &timeout, 0, nullptr);
    }
}

// An address without a port takes STDNET_DEFAULT_PORT.
bool EnumTarget(platNetAddr* out) { return platNet_ParseAddr(g.enumAddress.c_str(), STDNET_DEFAULT_PORT, out); }

} // namespace

void stdNetSearch_Gather(const platNetAddr& from, const stdNetDatagram& m)
{
    // Answers are taken only while a search is running, and only those carrying this program's
    // application id.
    if (!g.enumerating || memcmp(m.desc.application, stdWinUtil_GetAppGuid(), 16) != 0)
        return;
    int slot = g.numFound;
    // An answer from an instance already listed replaces that entry. For example, with 3 found and
    // a match at slot 1, slot 1 is updated and numFound stays 3. A new instance is dropped when
    // the list is full.
    for (int i = 0; i < g.numFound; i++)
        if (memcmp(g.found[i].instance, m.guid, 16) == 0)
            slot = i;
    if (slot >= STDNET_MAX_SESSIONS)
        return; // the list is full
    g.found[slot] = m.desc;
    g.foundAddr[slot] = from;
    g.numFound += slot == g.numFound;
}

// The name splits at ':' into the name and two more fields, each cut to STDNET_NAME_CHARS-1 units;
// a newline ends all of them, and the third field keeps any further ':'. For example,
// "Arena:ctf:2:30" gives "Arena", "ctf" and "2:30". In the two narrow fields, units above 255
// become '?'.
void stdNet_ParseSessionDesc(const stdNetSessionDesc* desc, stdNetSession* out)
{
    memset(out, 0, sizeof *out);
    const char16_t* p = desc->name;
    const char16_t* end = desc->name + stdNet_Len16(desc->name, STDNET_SESSION_NAME_CHARS);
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
    // The third user value is split into its low and high 16 bits.
    out->user3High = desc->user[2] >> 16;
    out->user4 = desc->user[3];
    stdNet_Copy16(out->password, desc->password, STDNET_NAME_CHARS);
}

int stdNet_EnumSessionsCallback(const stdNetSessionDesc* desc, uint32_t* timeout, uint32_t flags, void* context)
{
    (void)timeout;
    (void)context;
    const uint32_t kTimedOut = 0x1;
    // A call flagged as timed out adds nothing and returns 0; any other call appends while the
    // list has room and returns 1.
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
    // An async call lists the answers to the previous request, clears them, sends a new request
    // and returns at once. A sync call then waits up to waitSlices slices of sliceMs each.
    if (async)
        ListGathered(); // the answers to the last request
    g.numFound = 0;
    stdNetDatagram req = stdNet_Message(STDNET_MSG_ENUM, stdWinUtil_GetAppGuid());
    req.padTo = STDNET_REQUEST_BYTES;
    if (!stdNet_SendTo(target, req))
        return STDNET_ERR_GENERIC;
    if (async)
        return 0;
    for (int slice = 0; slice < g.waitSlices; slice++) {
        // A quiet slice with no answers yet resends the request. The first quiet slice after any
        // answer ends the wait, and so does a quit from the wait hook.
        if (!platNet_Wait(g.socket, g.sliceMs)) {
            if (g.numFound > 0)
                break; // the answers have come; the line is quiet
            stdNet_SendTo(target, req); // the request or its answers may be lost
        }
        stdNet_Pump();
        if (!stdNetLobby_GoesOn())
            break;
    }
    ListGathered();
    g.numFound = 0;
    // Returns 0 even when nothing answered. enumerating stays set, so late answers are still
    // gathered until stdNet_StopEnumSessions.
    return 0;
}

int stdNet_NumSessionsFound() { return g.numFound; }

void stdNet_StopEnumSessions()
{
    stdNet_numSessions = 0;
    g.numFound = 0;
    g.enumerating = false;
}

int stdNet_JoinSession(int index, const char16_t* password)
{
    if (index < 0 || index >= stdNet_numSessions)
        return STDNET_ERR_INVALIDPARAMS;
    if (!g.socket)
        return STDNET_ERR_NOCONNECTION;
    // The host's address is copied before stdNet_Disconnect. A password is sent only when it is
    // non-empty, and a non-zero result from the host is returned unchanged.
    const platNetAddr host = g.sessionAddr[index];
    const stdNetSession& s = stdNet_aSessions[index];
    stdNet_Disconnect();
    stdNetDatagram req = stdNet_Message(STDNET_MSG_JOIN, s.instance);
    req.padTo = STDNET_REQUEST_BYTES;
    if (password && password[0])
        stdNet_Copy16(req.desc.password, password, STDNET_NAME_CHARS);
    stdNetDatagram reply;
    if (!stdNet_Request(host, req, STDNET_MSG_JOINREPLY, &reply))
        return STDNET_ERR_TIMEOUT;
    if (reply.result != 0)
        return reply.result;
    g.desc = reply.desc;
    g.hostPlayerId = reply.player.id;
    g.hostAddr = host;
    // The password that was sent is kept, so stdNet_Rejoin can send it again.
    g.joinPassword.assign(req.desc.password, stdNet_Len16(req.desc.password, STDNET_NAME_CHARS));
    g.joinRequest = req.requestId;
    g.proof = reply.proof;
    stdNet_bIsHost = 0;
    stdNet_bSessionOpen = 1;
    stdNetMember_SayAlive(); // the host sends a member nothing more until its proof comes back
    return 0;
}

int stdNet_Rejoin(uint32_t* playerIdOut, const char16_t* playerName)
{
    // Only a member rejoins. The host, the instance and the password are saved before
    // stdNet_Disconnect, the session list is replaced by that one session, and a player is made
    // with playerName as both names. Returns 1 only when both the join and the player succeed.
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
