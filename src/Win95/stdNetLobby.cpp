// The lobby's settings as the launching program hands them over in the
// environment. They come from outside the program: every value is checked
// whole, and a bad one is named in one line that stays one line whatever
// the value holds.
#include "Win95/stdNet.h"

#include "Platform/platNet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char kPrefix[] = "Varkhollow: lobby start: ";
const size_t kShownChars = 40;

const char* Env(const char* name)
{
    const char* value = getenv(name);
    return value ? value : "";
}

// The value as the line shows it: printable, cut short when long.
std::string Shown(const char* value)
{
    std::string out;
    for (size_t i = 0; value[i] && i < kShownChars; i++)
        out.push_back(value[i] >= 0x20 && value[i] < 0x7F ? value[i] : '?');
    if (strlen(value) > kShownChars)
        out += "...";
    return out;
}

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
    const size_t n = strlen(text);
    if (n == 0 || n >= STDNET_NAME_CHARS)
        return false;
    for (size_t i = 0; i < n; i++) {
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
        if (*p < '0' || *p > '9' || (value = value * 10 + (unsigned)(*p - '0')) > 65535)
            return false;
    }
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
    if ((out->role == 1 || *session) && !TakeName(session, true, out->session))
        return Fail(error, size, "VARKHOLLOW_LOBBY_SESSION", session,
                    "the session's name must be 1 to 31 printable characters without ':'");
    return true;
}

bool ReadAddress(stdNetLobbySettings* out, char* error, size_t size)
{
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
    if (!*text)
        return true;
    const char* why = "";
    out->resultsFd = platNet_OpenResults(text, &out->resultsOwned, &why);
    if (out->resultsFd < 0) {
        const std::string what = std::string("the results cannot be written there (") + why + ")";
        return Fail(error, size, "VARKHOLLOW_LOBBY_RESULTS", text, what.c_str());
    }
    snprintf(out->results, sizeof out->results, "%s", Shown(text).c_str());
    return true;
}

bool ReadRoleAndPort(stdNetLobbySettings* out, char* error, size_t size)
{
    const char* role = Env("VARKHOLLOW_LOBBY");
    if (strcmp(role, "host") == 0)
        out->role = 1;
    else if (strcmp(role, "join") == 0)
        out->role = 2;
    else
        return Fail(error, size, "VARKHOLLOW_LOBBY", role, "it must be host or join");
    const char* port = Env("VARKHOLLOW_LOBBY_PORT");
    if (*port && !TakePort(port, &out->port))
        return Fail(error, size, "VARKHOLLOW_LOBBY_PORT", port, "the game's port must be a number from 1 to 65535");
    return true;
}

} // namespace

int stdNet_ReadLobbySettings(stdNetLobbySettings* out, char* error, size_t errorSize)
{
    memset(out, 0, sizeof *out);
    out->resultsFd = -1;
    out->port = STDNET_DEFAULT_PORT;
    error[0] = 0;
    if (!*Env("VARKHOLLOW_LOBBY"))
        return 1;
    // The results channel is opened last, so that a bad setting leaves nothing open.
    const bool ok = ReadRoleAndPort(out, error, errorSize) && ReadNames(out, error, errorSize) &&
                    (out->role != 2 || ReadAddress(out, error, errorSize)) && ReadResults(out, error, errorSize);
    if (!ok)
        out->role = 0;
    return ok ? 1 : 0;
}
