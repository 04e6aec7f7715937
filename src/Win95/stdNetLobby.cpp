// The lobby start: the settings the launching program hands over in the
// environment, the session they host or join, and the results channel. The
// settings come from outside the program: every value is checked whole, and
// a bad one is named in one line that stays one line whatever the value
// holds. A start that cannot go on leaves nothing connected.
#include "Win95/stdNetLobby.h"

#include "Platform/platNet.h"
#include "Win95/stdNet.h"
#include "Win95/stdNetInternal.h"
#include "General/stdByteIO.h"
#include "General/stdCore.h"
#include "General/stdUtil.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char kPrefix[] = "Varkhollow: lobby start: ";
// Shown keeps at most this many characters of a value, so the line that names a bad setting stays
// short however long the value is.
const size_t kShownChars = 40;

// An unset variable reads as the empty string, so callers test *value instead of null, and an
// unset variable and an empty one are treated alike.
const char* Env(const char* name)
{
    const char* value = getenv(name);
    return value ? value : "";
}

// The value as the line shows it: printable, cut short when long.
std::string Shown(const char* value)
{
    std::string out;
    // Bytes outside 0x20..0x7E become '?', so a newline or control character in a value cannot
    // break the line. For example, a 45-character value shows its first 40 characters followed by
    // "...".
    for (size_t i = 0; value[i] && i < kShownChars; i++)
        out.push_back(value[i] >= 0x20 && value[i] < 0x7F ? value[i] : '?');
    if (strlen(value) > kShownChars)
        out += "...";
    return out;
}

// Writes the error line and returns false, so each reader can end with return Fail(...). A set
// value is quoted in its shown form, and an unset or empty one is reported as not set. snprintf
// cuts the line to size.
bool Fail(char* error, size_t size, const char* variable, const char* value, const char* what)
{
    if (value && *value)
        snprintf(error, size, "%s%s is \"%s\": %s", kPrefix, variable, Shown(value).c_str(), what);
    else
        snprintf(error, size, "%s%s is not set: %s", kPrefix, variable, what);
    return false;
}

// 1 to 31 printable characters, and no ':' where the text is a field of the
// session's name.
bool TakeName(const char* text, bool bNoColon, char16_t* out)
{
    // Each byte becomes one char16_t, so out needs room for STDNET_NAME_CHARS units including the
    // terminator. An empty text, or one of STDNET_NAME_CHARS bytes or more, is refused before
    // anything is written.
    const size_t n = strlen(text);
    if (n == 0 || n >= STDNET_NAME_CHARS)
        return false;
    for (size_t i = 0; i < n; i++) {
        // A byte of 0x80 or above is refused whether char is signed (it falls below 0x20) or
        // unsigned (it is at least 0x7F), so only printable ASCII reaches the name.
        if (text[i] < 0x20 || text[i] >= 0x7F || (bNoColon && text[i] == ':'))
            return false;
        out[i] = (char16_t)text[i];
    }
    out[n] = 0;
    return true;
}

bool TakePort(const char* text, uint16_t* out)
{
    unsigned value = 0;
    for (const char* p = text; *p; p++) {
        // The bound is checked after each digit, so the value never passes 655359 and cannot
        // overflow. For example, "70000" reaches 70000 at its fifth digit and is refused, while
        // "0080" gives 80.
        if (*p < '0' || *p > '9' || (value = value * 10 + (unsigned)(*p - '0')) > 65535)
            return false;
    }
    // The loop accepts both the empty text and zero, so they are refused here.
    if (!*text || value == 0)
        return false;
    *out = (uint16_t)value;
    return true;
}

bool ReadNames(stdNetLobbySettings* out, char* error, size_t size)
{
    const char* player = Env("VARKHOLLOW_LOBBY_PLAYER");
    if (!TakeName(player, false, out->player))
        return Fail(error, size, "VARKHOLLOW_LOBBY_PLAYER", player,
                    "the player's name must be 1 to 31 printable characters");
    const char* session = Env("VARKHOLLOW_LOBBY_SESSION");
    // The session's name is required only when hosting (role 1). A join may leave it unset;
    // out->session then stays empty from the memset, and FindLobbySession accepts any name at the
    // host's address. This test reads out->role, so ReadRoleAndPort must run first.
    if ((out->role == 1 || *session) && !TakeName(session, true, out->session))
        return Fail(error, size, "VARKHOLLOW_LOBBY_SESSION", session,
                    "the session's name must be 1 to 31 printable characters without ':'");
    return true;
}

bool ReadAddress(stdNetLobbySettings* out, char* error, size_t size)
{
    // An address without ":port" takes out->port, which ReadRoleAndPort has already set. Host 0
    // and the broadcast address are refused along with text that does not parse.
    const char* text = Env("VARKHOLLOW_LOBBY_ADDRESS");
    platNetAddr addr{};
    // An empty text would parse as the broadcast address: a join names one host.
    if (!*text || !platNet_ParseAddr(text, out->port, &addr) || addr.host == 0 || addr.host == PLATNET_BROADCAST)
        return Fail(error, size, "VARKHOLLOW_LOBBY_ADDRESS", text,
                    "a join needs the host's address as a.b.c.d or a.b.c.d:port");
    out->hostAddress = addr.host;
    out->hostPort = addr.port;
    return true;
}

bool ReadResults(stdNetLobbySettings* out, char* error, size_t size)
{
    const char* text = Env("VARKHOLLOW_LOBBY_RESULTS");
    // An unset VARKHOLLOW_LOBBY_RESULTS is not an error: resultsFd stays -1, and
    // stdNet_SendLobbyProperties then writes nothing.
    if (!*text)
        return true;
    // why starts as an empty string, so the message is still a valid string if platNet_OpenResults
    // leaves it unchanged.
    const char* why = "";
    out->resultsFd = platNet_OpenResults(text, &out->resultsOwned, &why);
    if (out->resultsFd < 0) {
        const std::string what = std::string("the results cannot be written there (") + why + ")";
        return Fail(error, size, "VARKHOLLOW_LOBBY_RESULTS", text, what.c_str());
    }
    // Only the shown form of the path is kept, cut to fit out->results; it names the channel in a
    // later write error.
    snprintf(out->results, sizeof out->results, "%s", Shown(text).c_str());
    return true;
}

bool ReadRoleAndPort(stdNetLobbySettings* out, char* error, size_t size)
{
    const char* role = Env("VARKHOLLOW_LOBBY");
    // The role must be exactly "host" or "join", case included. The rest of the file treats role 1
    // as hosting and role 2 as joining.
    if (strcmp(role, "host") == 0)
        out->role = 1;
    else if (strcmp(role, "join") == 0)
        out->role = 2;
    else
        return Fail(error, size, "VARKHOLLOW_LOBBY", role, "it must be host or join");
    const char* port = Env("VARKHOLLOW_LOBBY_PORT");
    // An unset port keeps STDNET_DEFAULT_PORT, which stdNet_ReadLobbySettings set before this
    // call.
    if (*port && !TakePort(port, &out->port))
        return Fail(error, size, "VARKHOLLOW_LOBBY_PORT", port, "the game's port must be a number from 1 to 65535");
    return true;
}

} // namespace

// Returns 1 with role 0 when VARKHOLLOW_LOBBY is unset or empty (no lobby start), and 1 with role
// 1 or 2 when every setting is good. When a setting is bad it returns 0 with role 0, and the error
// line names the first bad setting met.
int stdNet_ReadLobbySettings(stdNetLobbySettings* out, char* error, size_t errorSize)
{
    // Zeroing first gives every optional field its unset value before any reader runs. resultsFd
    // and port then get their own defaults, and the error is emptied so the caller sees no stale
    // line.
    memset(out, 0, sizeof *out);
    out->resultsFd = -1;
    out->port = STDNET_DEFAULT_PORT;
    error[0] = 0;
    if (!*Env("VARKHOLLOW_LOBBY"))
        return 1;
    // The results channel is opened last, so that a bad setting leaves nothing open.
    const bool ok = ReadRoleAndPort(out, error, errorSize) && ReadNames(out, error, errorSize) &&
                    (out->role != 2 || ReadAddress(out, error, errorSize)) && ReadResults(out, error, errorSize);
    // A failure resets role to 0, so a caller that looks only at role does not act on settings
    // that were only half read.
    if (!ok)
        out->role = 0;
    return ok ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Hosting or joining the lobby's session.

namespace {

// Shorthand for the transport's shared state, which this file reads and sets along with the other
// stdNet files.
stdNetInner& g = stdNet_inner;
// Set through stdNet_SetWaitHook; while it is empty, stdNetLobby_GoesOn never asks whether to
// stop.
stdNetWaitHook gWaitHook;

// Appends one message: the kind, the request id, 16 zero bytes, the 16-byte property id, the
// data's size, the data and 4 zero bytes. That is 48 bytes plus the data, so 4 bytes of data make
// a 52-byte message.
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

// A lobby start that cannot go on leaves nothing connected behind it.
int LobbyFailed(const char* line)
{
    // Tears down the session, then the socket, then the results channel, and clears the flags so
    // the next stdNet_LobbyConnect starts from nothing. The -1 returned is stdNet_LobbyConnect's
    // failure value.
    stdNet_Disconnect();
    stdNet_CloseSocket();
    stdNetLobby_CloseResults();
    g.connected = false;
    g.lobbyWaits = false;
    stdNet_lobbyMode = 0;
    // An empty line, as given on a quit, leaves stdNet_LobbyError empty.
    g.lobbyError = line;
    return -1;
}

bool LobbyHost(const stdNetLobbySettings& s, char* line, size_t size)
{
    stdNet_Disconnect();
    // g.hostPort takes the lobby's port before stdNet_HostSession runs. A return of 0 from it
    // means success, and the failure line names the port and the platform's last error.
    g.hostPort = s.port;
    g.connected = true; // the lobby's connection: the session's socket is the only one
    stdNetSession settings{};
    stdNet_Copy16(settings.name, s.session, STDNET_NAME_CHARS);
    settings.maxPlayers = STDNET_MAX_PLAYERS; // until the host's settings say otherwise
    if (stdNet_HostSession(&settings) == 0)
        return true;
    snprintf(line, size, "Varkhollow: lobby start: the game cannot be hosted on port %u: %s.", (unsigned)s.port,
             platNet_LastError());
    return false;
}

// Turns a join's error code into the reason given in the failure line; any code not listed gives
// "the join failed".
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
    // The first session at the host's address with the asked name wins, and an empty name matches
    // any session. For example, with "A" then "B" at the address and "B" asked, index 0 sets -2
    // and index 1 returns 1.
    int found = -1;
    for (int i = 0; i < stdNet_numSessions; i++) {
        if (!platNet_SameAddr(g.sessionAddr[i], host))
            continue;
        if (!name[0] || stdNet_Equal16(stdNet_aSessions[i].name, name, STDNET_NAME_CHARS))
            return i;
        found = -2;
    }
    return found;
}

bool LobbyJoin(const stdNetLobbySettings& s, char* line, size_t size)
{
    stdNet_Disconnect();
    g.connected = stdNet_OpenSocket(0);
    if (!g.connected) {
        snprintf(line, size, "Varkhollow: lobby start: no network socket can be opened: %s.", platNet_LastError());
        return false;
    }
    const platNetAddr host{s.hostAddress, s.hostPort};
    char where[32];
    snprintf(where, sizeof where, "%u.%u.%u.%u:%u", host.host >> 24, (host.host >> 16) & 0xFF,
             (host.host >> 8) & 0xFF, host.host & 0xFF, (unsigned)host.port);
    // The user's search address is saved here and restored after the rounds. The lobby's search
    // therefore aims at the host alone without changing later searches.
    const std::string searched = g.enumAddress;
    g.enumAddress = where;
    // The host may still be starting: the search is asked again for a while.
    g.lobbyWaits = true;
    g.lobbySearching = true;
    int index = -1;
    // Each round is a full synchronous stdNet_EnumSessions. The rounds stop when the named session
    // answers (index 0 or more), when only other names answered (-2), or when the wait hook asks
    // to quit.
    for (int round = 0; round < STDNET_LOBBY_ROUNDS && index == -1 && !g.lobbyQuit; round++) {
        stdNet_EnumSessions(0, nullptr);
        index = FindLobbySession(host, s.session);
    }
    // stdNet_EnumSessions leaves enumerating set, so it is cleared here to stop gathering answers.
    g.enumerating = false;
    g.enumAddress = searched;
    // A quit returns without writing a line; stdNet_LobbyConnect sees lobbyQuit and returns
    // STDNET_LOBBY_QUIT instead.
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
        // The time reported covers every round at full length; for example, 10 rounds of 20 slices
        // of 100 ms give 20 seconds.
        const int seconds = STDNET_LOBBY_ROUNDS * g.waitSlices * g.sliceMs / 1000;
        snprintf(line, size, "Varkhollow: lobby start: no game session answered at %s within %d seconds.", where,
                 seconds);
        return false;
    }
    // No password is passed, so a session that asks for one refuses the join with
    // STDNET_ERR_INVALIDPASSWORD.
    const int code = stdNet_JoinSession(index, nullptr);
    if (code == 0 || g.lobbyQuit)
        return code == 0;
    snprintf(line, size, "Varkhollow: lobby start: the session at %s cannot be joined: %s.", where,
             JoinRefusedWhy(code));
    return false;
}

} // namespace

// Called once per wait slice. The hook is asked only while a lobby join searches, and a quit stays
// set until the next stdNet_LobbyConnect clears it.
bool stdNetLobby_GoesOn()
{
    if (g.lobbySearching && !g.lobbyQuit && gWaitHook && !gWaitHook())
        g.lobbyQuit = true;
    return !g.lobbyQuit;
}

void stdNetLobby_CloseResults()
{
    platNet_CloseResults(g.resultsFd, g.resultsOwned);
    // Resetting the fields makes resultsFd < 0 mean "no channel" again, which is what
    // stdNet_SendLobbyProperties checks.
    g.resultsFd = -1;
    g.resultsOwned = false;
}

// Returns 0 when no lobby start is asked for, 1 or 2 (the role) once hosting or joining succeeds,
// -1 after a failure (with its line in stdNet_LobbyError), and STDNET_LOBBY_QUIT when the program
// asked to end during the join's search. Both outputs need room for STDNET_NAME_CHARS units.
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
    // A channel left from an earlier start is closed before taking over the one
    // stdNet_ReadLobbySettings opened for this start.
    stdNetLobby_CloseResults();
    g.resultsFd = s.resultsFd;
    g.resultsOwned = s.resultsOwned;
    g.resultsName = s.results;
    g.lobbyQuit = false;
    const bool connected = s.role == 1 ? LobbyHost(s, line, sizeof line) : LobbyJoin(s, line, sizeof line);
    // Cleared whatever the outcome, so the wait hook is not asked during later waits.
    g.lobbySearching = false;
    if (g.lobbyQuit) {
        LobbyFailed("");
        return STDNET_LOBBY_QUIT;
    }
    if (!connected)
        return LobbyFailed(line);
    stdNetSession joined{};
    // The session's name is read back from the open session, so a join that asked for no name
    // still reports the name the host uses.
    stdNet_GetSessionDesc(&joined);
    stdNet_Copy16(sessionNameOut, joined.name, STDNET_NAME_CHARS);
    stdNet_Copy16(playerNameOut, s.player, STDNET_NAME_CHARS);
    stdNet_lobbyMode = s.role;
    return s.role;
}

const char* stdNet_LobbyError() { return g.lobbyError.c_str(); }

void stdNet_SetWaitHook(stdNetWaitHook hook) { gWaitHook = hook; }

// Reporting an error through this call also tears down the session, the socket and the results
// channel.
void stdNet_SetLobbyError(const char* line) { LobbyFailed(line); }

// Builds three messages: the caller's data under one property, then the 4-byte values {2,0,0,0}
// and {1,0,0,0} under a second. They are built even without a channel, and are written only when
// one is open.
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
    // A failed write is only logged, and the game goes on.
    if (!platNet_WriteResults(g.resultsFd, w.bytes.data(), w.Size()))
        STD_ERROR("The game's results could not be written to %s.\n", g.resultsName.c_str());
}
