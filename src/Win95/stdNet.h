// The network transport: connections, sessions of this game (listed by
// broadcast on the local network or at a direct address), players, raw
// messages without delivery guarantee and the system messages the
// multiplayer layer understands. Sessions run over UDP datagrams: the host
// keeps the session and its players and relays messages; every peer is known
// by the address its datagrams come from, never by what they claim.
#pragma once
#include <cstddef>
#include <cstdint>

struct platNetAddr;

enum : int {
    STDNET_MAX_CONNECTIONS = 16,
    STDNET_MAX_SESSIONS = 32,
    STDNET_MAX_PLAYERS = 32,
    STDNET_MAX_GROUP_PLAYERS = 32,
    STDNET_MAX_MESSAGE = 2052, // largest payload of stdNet_Send: a 2048-byte message body and its 4-byte header
    STDNET_NAME_CHARS = 32,    // name fields, terminator included
    STDNET_SESSION_NAME_CHARS = 128,
    STDNET_DEFAULT_PORT = 23925, // the game's port: hosts bind it, searches ask it
    // Searches and joins come padded with zeros to this size, the largest
    // answer either can get (a join answer with the longest session name),
    // so that no answer to a stranger is larger than its question.
    STDNET_REQUEST_BYTES = 337,
};

// How long the host keeps a member (ms): one that has made no player this
// long after its join, or that has been silent this long, is dropped. A
// member says it is alive at least every STDNET_KEEPALIVE_MS while its
// transport is served.
enum : uint32_t {
    STDNET_PLAYERLESS_MS = 5000,
    STDNET_SILENCE_MS = 45000,
    STDNET_KEEPALIVE_MS = 5000,
};

// Session flags (the values peers and the game layer agree on).
enum : uint32_t {
    STDNET_SESSION_MIGRATEHOST = 0x4,
    STDNET_SESSION_JOINDISABLED = 0x20,
    STDNET_SESSION_KEEPALIVE = 0x40,
    STDNET_SESSION_NODATAMESSAGES = 0x80,
    STDNET_SESSION_PASSWORDREQUIRED = 0x400,
};

// Results other than 0. Receive uses -1 (nothing waiting) and -2 (error).
enum : int32_t {
    STDNET_ERR_GENERIC = (int32_t)0x80004005,
    STDNET_ERR_INVALIDPARAMS = (int32_t)0x88770001,
    STDNET_ERR_NOCONNECTION = (int32_t)0x88770002,
    STDNET_ERR_TIMEOUT = (int32_t)0x88770003,
    STDNET_ERR_INVALIDPASSWORD = (int32_t)0x88770004,
    STDNET_ERR_ACCESSDENIED = (int32_t)0x88770005, // join disabled
    STDNET_ERR_NOSESSION = (int32_t)0x88770006,
    STDNET_ERR_CANTCREATEPLAYER = (int32_t)0x88770007,
    STDNET_ERR_INVALIDPLAYER = (int32_t)0x88770008,
    STDNET_ERR_NOLOBBY = (int32_t)0x88770009,
    STDNET_ERR_UNAVAILABLE = (int32_t)0x8877000A,  // the connection cannot be used here
    STDNET_ERR_NONEWPLAYERS = (int32_t)0x8877000B, // the session has no room for another player
    STDNET_ERR_USERCANCEL = (int32_t)0x8877000C,   // the user ended a transport dialog
};

// stdNet_Receive results. A member whose host lets it go hears that its own
// player is destroyed, then that the session is lost; after either end of
// its session it sends its host nothing more.
enum : int {
    STDNET_RECV_MESSAGE = 0,
    STDNET_RECV_SESSIONLOST = 1,
    STDNET_RECV_PLAYERDESTROYED = 2,
    STDNET_RECV_PLAYERCREATED = 5,
    STDNET_RECV_NONE = -1,
    STDNET_RECV_ERROR = -2,
};

struct stdNetConnection {
    char16_t name[128];
    uint8_t guid[16];
    uint8_t* data; // owned copy
    uint32_t dataSize;
};

struct stdNetSession {
    uint8_t instance[16];
    int32_t maxPlayers;
    int32_t numPlayers;
    char16_t name[STDNET_NAME_CHARS];
    char secondField[STDNET_NAME_CHARS];
    char thirdField[STDNET_NAME_CHARS];
    char16_t password[STDNET_NAME_CHARS];
    uint32_t flags;
    uint32_t user1;
    uint32_t user3Low;
    uint32_t user2;
    uint32_t user4;
    uint32_t user3High;
};

struct stdNetPlayer {
    char16_t shortName[STDNET_NAME_CHARS];
    char16_t longName[STDNET_NAME_CHARS];
    uint32_t id;
};

// The session description as the transport keeps it and peers exchange it
// (the name is the three fields joined by colons).
struct stdNetSessionDesc {
    uint8_t instance[16];
    uint8_t application[16];
    uint32_t flags;
    int32_t maxPlayers;
    int32_t numPlayers;
    char16_t name[STDNET_SESSION_NAME_CHARS];
    char16_t password[STDNET_NAME_CHARS];
    uint32_t user[4];
};

// ---------------------------------------------------------------------------
// The operations.
int stdNet_Startup();
void stdNet_Shutdown();
int stdNet_InitConnection(int index);
// 0 when not started by a lobby, 1 hosting, 2 joined; -1 when the lobby's
// settings are invalid or its session cannot be hosted or joined (nothing is
// left connected; stdNet_LobbyError says why in one line); STDNET_LOBBY_QUIT
// when the program was asked to end while a join searched for its host
// (nothing is left connected, and no line).
enum : int { STDNET_LOBBY_QUIT = -2 };
int stdNet_LobbyConnect(char16_t* sessionNameOut, char16_t* playerNameOut);
// While a lobby start's join searches for its host (up to 15 seconds) the
// hook runs after each slice of the wait: it serves the program's window and
// answers false when the program is to end, which ends the search at once.
typedef bool (*stdNetWaitHook)();
void stdNet_SetWaitHook(stdNetWaitHook hook);
int stdNet_EnumSessions(int async, const char16_t* password);
void stdNet_StopEnumSessions();
int stdNet_HostSession(const stdNetSession* settings);
int stdNet_JoinSession(int index, const char16_t* password);
int stdNet_SetSessionDesc(const stdNetSession* settings);
int stdNet_GetSessionDesc(stdNetSession* out);
int stdNet_SetJoinable(int joinable);
int stdNet_UpdateSessionName(const char* text, int maxPlayers);
void stdNet_Disconnect();
int stdNet_Close();
int stdNet_Rejoin(uint32_t* playerIdOut, const char16_t* playerName);
uint32_t stdNet_CreatePlayer(const char16_t* shortName, const char16_t* longName);
int32_t stdNet_DestroyPlayer(uint32_t id);
int stdNet_Send(uint32_t from, uint32_t to, const void* data, int size);
int stdNet_Receive(uint32_t* fromInOut, void* buffer, int* sizeInOut);
int stdNet_EnumPlayers(int sessionIndex);
int32_t stdNet_GetCaps(int* maxPlayers, int* hundredBaud, int* latency);
uint32_t stdNet_CreateGroup();
int stdNet_AddPlayerToGroup(uint32_t group, uint32_t player);
int stdNet_DeletePlayerFromGroup(uint32_t group, uint32_t player);
int32_t stdNet_EnumGroupPlayers(uint32_t group);
void stdNet_SendLobbyProperties(const void* data, uint32_t size);
void stdNet_ParseSessionDesc(const stdNetSessionDesc* desc, stdNetSession* out);
int stdNet_EnumConnectionsCallback(const uint8_t* guid, const void* data, uint32_t size, const char16_t* name,
                                   uint32_t flags, void* context);
int stdNet_EnumSessionsCallback(const stdNetSessionDesc* desc, uint32_t* timeout, uint32_t flags, void* context);
int stdNet_EnumPlayersCallback(uint32_t id, uint32_t type, const char16_t* shortName, const char16_t* longName,
                               uint32_t flags, void* context);
int stdNet_EnumGroupPlayersCallback(uint32_t id, void* context);

// The lists and flags the multiplayer layer reads.
extern int stdNet_numConnections;
extern stdNetConnection stdNet_aConnections[STDNET_MAX_CONNECTIONS];
extern int stdNet_numSessions;
extern stdNetSession stdNet_aSessions[STDNET_MAX_SESSIONS];
extern int stdNet_numPlayers;
extern stdNetPlayer stdNet_aPlayers[STDNET_MAX_PLAYERS];
extern int stdNet_numGroupPlayers;
extern uint32_t stdNet_aGroupPlayers[STDNET_MAX_GROUP_PLAYERS];
extern int stdNet_bSessionOpen;
extern int stdNet_bIsHost;
extern int stdNet_lobbyMode; // 0 none, 1 host, 2 join

// The player id of the session's host (its first player), 0 before it has one.
uint32_t stdNet_GetHostPlayerId();

// Whether a member's player is in the game (not while the game is bringing
// it in, nor while a slot it was given waits to be taken: the game itself
// answers a join it has no room for). The game hands this call to the
// transport at its start-up; a host counts against the session's player
// limit only its own players and those the game holds, so players that
// never join the game keep nobody out. Without the call every player
// counts. A member's machine holds one player.
typedef bool (*stdNetInGameHook)(uint32_t playerId);
void stdNet_SetInGameHook(stdNetInGameHook hook);

// ---------------------------------------------------------------------------
// Where sessions are found: the port this machine hosts on (0: any free
// port) and the address enumeration asks ("" broadcasts on the local
// network, "a.b.c.d[:port]" asks one machine). Read by stdNet_InitConnection.
void stdNet_SetAddresses(uint16_t hostPort, const char* enumAddress);
// Sessions that have answered the last asynchronous search so far (the next
// asynchronous call lists them).
int stdNet_NumSessionsFound();
// The port the open connection is bound to (0 without one).
uint16_t stdNet_GetLocalPort();
// How long a synchronous call waits for an answer, in slices of sliceMs
// (each slice a wait on the socket; requests are sent again after a quiet
// slice).
void stdNet_SetWaitSlices(int slices, int sliceMs);
// Receives and handles every waiting datagram (stdNet_Receive does this
// first; a host that does not receive for a while calls it to keep answering).
void stdNet_Pump();
// Waits up to ms milliseconds for a datagram, then pumps; 1 when a message
// is waiting to be received (for a loop with nothing else to do).
int stdNet_Wait(int ms);
// Waits up to ms milliseconds for a datagram and leaves it waiting; 1 when
// one is (for a caller whose next step reads it).
int stdNet_WaitForDatagram(int ms);

// The lobby start of this platform. The launching program hands the
// settings over in the environment:
//   VARKHOLLOW_LOBBY          "host" or "join" (unset or empty: no lobby)
//   VARKHOLLOW_LOBBY_PLAYER   the player's name, 1 to 31 printable characters
//   VARKHOLLOW_LOBBY_SESSION  the session's name (host: required; join: the
//                             session at the address must bear it), 1 to 31
//                             printable characters without ':'
//   VARKHOLLOW_LOBBY_ADDRESS  join: the host, "a.b.c.d" or "a.b.c.d:port"
//   VARKHOLLOW_LOBBY_PORT     the game's port (default STDNET_DEFAULT_PORT)
//   VARKHOLLOW_LOBBY_RESULTS  where stdNet_SendLobbyProperties writes: a
//                             file (appended) or "fd:N"
struct stdNetLobbySettings {
    int role; // 0 not started by a lobby, 1 host, 2 join
    char16_t player[STDNET_NAME_CHARS];
    char16_t session[STDNET_NAME_CHARS]; // join: empty for whichever answers
    uint32_t hostAddress;                // join: the host (IPv4, host byte order)
    uint16_t hostPort;                   // join: its port
    uint16_t port;                       // the game's port
    int resultsFd;                       // -1: no results channel
    bool resultsOwned;                   // a file opened here (closed with the channel)
    char results[64];                    // what the channel was named, for log lines
};
// Reads the settings from the environment: 1 when they are valid (role 0
// when the program was not started by a lobby), else 0 with the one line
// that names the variable and what is wrong in error (nothing left open).
int stdNet_ReadLobbySettings(stdNetLobbySettings* out, char* error, size_t errorSize);
// The line that says why the last lobby start failed ("" when none).
const char* stdNet_LobbyError();
// A later step of the lobby start failed (the caller's own line).
void stdNet_SetLobbyError(const char* line);

// The whole module state, swapped in and out so one process can run a host
// and a client over the fake network (tests).
struct stdNetState;
stdNetState* stdNet_NewState();
void stdNet_FreeState(stdNetState* state);
void stdNet_SwapState(stdNetState* other);

// ---------------------------------------------------------------------------
// Datagrams. Every one starts with the magic "VKNT", a type byte and a
// session or application GUID; the rest depends on the type. A join's answer
// carries a proof word the host chose for the new member, and every later
// datagram between the two, either way, carries it: the member's show the
// host that it receives at the address it sends from (the host sends an
// address that has not shown it no more than it has sent), and each end drops
// what comes from the other's address without it, so nobody off the path
// between them speaks as either.
enum stdNetKind : uint8_t {
    STDNET_MSG_ENUM = 1,          // app GUID; who hosts a session of this game? (padded)
    STDNET_MSG_ENUMREPLY = 2,     // instance GUID; session description (never the password)
    STDNET_MSG_JOIN = 3,          // instance; request id, password (padded)
    STDNET_MSG_JOINREPLY = 4,     // instance; request id, result, when 0 description, host's player, proof
    STDNET_MSG_CREATE = 5,        // instance; request id, proof, short name, long name
    STDNET_MSG_CREATEREPLY = 6,   // instance; request id, proof, player id (0: refused)
    STDNET_MSG_DESTROY = 7,       // instance; request id, proof, player id
    STDNET_MSG_DESTROYREPLY = 8,  // instance; request id, proof, result
    STDNET_MSG_LEAVE = 9,         // instance; request id of the join it ends, proof: the member leaves
    STDNET_MSG_NOTIFY = 10,       // instance; sequence number, proof, event (host to members, in order)
    STDNET_MSG_ACK = 11,          // instance; last sequence number received in order, proof (also "alive")
    STDNET_MSG_DATA = 12,         // instance; proof, from id, to id (0: all), payload
    STDNET_MSG_PLAYERS = 13,      // instance; request id, proof: who plays in it? (members only)
    STDNET_MSG_PLAYERSREPLY = 14, // instance; request id, proof, players
};

// Whether datagrams of the kind carry the proof word of a membership (all
// but searches, joins and their answers).
bool stdNet_CarriesProof(uint8_t kind);

// Events carried by STDNET_MSG_NOTIFY.
enum stdNetEvent : uint8_t {
    STDNET_EVENT_PLAYERCREATED = 1, // id, short name, long name (a system message)
    STDNET_EVENT_PLAYERDESTROYED = 2, // id (a system message)
    STDNET_EVENT_PLAYEREXISTS = 3,  // id, names: listed at join, no system message
    STDNET_EVENT_DESC = 4,          // the new session description
    STDNET_EVENT_SESSIONLOST = 5,   // the host closed the session
    STDNET_EVENT_GROUPCREATED = 6,  // group id (dropped by the receiver)
    STDNET_EVENT_LETGO = 7,         // the host has let this member go (outside the sequence, like SESSIONLOST)
};

struct stdNetDatagram {
    uint8_t kind;
    uint8_t guid[16];
    uint32_t requestId; // or sequence number, or result-bearing id
    int32_t result;
    uint32_t from;
    uint32_t to;
    uint8_t event;
    stdNetSessionDesc desc;
    stdNetPlayer player; // one player of an event or request
    int numPlayers;      // PLAYERSREPLY
    stdNetPlayer players[STDNET_MAX_PLAYERS];
    const uint8_t* payload; // DATA: points into the decoded bytes
    int payloadSize;
    uint32_t proof;    // JOINREPLY, and every kind stdNet_CarriesProof names
    uint32_t padTo;    // encoding: zeros added up to this size (searches and joins)
    uint32_t wireSize; // decoding: the datagram's size, padding included
};

// 0 when the bytes are not a well-formed datagram: every count, length and
// text is checked against the bytes there are; only searches and joins may
// carry padding, and it is all zeros.
int stdNet_DecodeDatagram(const uint8_t* data, size_t size, stdNetDatagram* out);
// The datagram's bytes in out (capacity bytes); 0 when it would not fit.
size_t stdNet_EncodeDatagram(const stdNetDatagram* msg, uint8_t* out, size_t capacity);
