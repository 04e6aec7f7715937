// The multiplayer layer: the transport session, the start and end of a
// multiplayer level, the per-frame tick and keep-alive, players joining and
// leaving, chat, ping and kick, death scoring, the choice of respawn points
// and the join synchronisation. Operations go through drevMulti_calls so
// tests and the menus' tests may replace them.
#pragma once
#include <cstdint>

#include "Engine/drevState.h"

struct drevNetMsgRec;
struct drevPlayerRec;
struct drevThingRec;

// The local player's name in the session, drevMulti_localName, is a session
// word of drevState.

// The session operations the engine, the game layer, the menus and the
// message layer call, in a table so that their tests (and the fuzz targets)
// can run a session without a transport: level setup and tick, the player
// list, chat, ping and kick, connections and sessions, and the raw send and
// receive. Each entry starts as the module's own operation (drevMulti.cpp,
// drevMultiJoin.cpp, drevMultiRaw.cpp); tests replace entries and put back
// drevMulti_defaultCalls. Each drevMulti_ function of these names forwards to
// its entry.
struct drevMultiCalls {
    void (*setupLevel)();
    void (*tick)(uint32_t frameMs);
    void (*sendPlayerInfo)(int playerNum, int netId, int destination);
    void (*addRemovedThing)(uint32_t netId);
    void (*requestPlayerList)();
    void (*countDeath)(drevPlayerRec* victim, drevThingRec* victimThing, drevThingRec* killer);
    int (*initConnection)(int connection);
    void (*closeConnection)();
    int (*enumSessions)(int bAsync, const char16_t* password);
    int (*joinSession)(int session, const char16_t* password);
    void (*startClient)(uint32_t tickRate);
    void (*sendChat)(const char16_t* text, int recipient, int sender);
    void (*sendChatList)(const char* text, int numRecipients, const int* recipients, int sender);
    void (*sendPing)(int netId);
    void (*sendKick)(int netId);
    void (*sendPlayerList)(int target, int bReliable);
    void (*scheduleEnd)(uint32_t gameMs, int kind);
    void (*playerLeft)(int netId);
    int (*sendRaw)(drevNetMsgRec* msg, int target);
    int (*receiveRaw)(drevNetMsgRec* msg);
    int (*sendJoinRequest)(int hostId);
};
extern drevMultiCalls drevMulti_calls;
extern const drevMultiCalls drevMulti_defaultCalls;

void drevMulti_SetupLevel();
void drevMulti_Tick(uint32_t frameMs);
void drevMulti_SendPlayerInfo(int playerNum, int netId, int destination);

// drevMulti_bHost and drevMulti_modeFlags are session words of drevState.
void drevMulti_AddRemovedThing(uint32_t netId);

// The session's game flags.
enum : uint32_t {
    DREVMULTI_TEAM_GAME = 0x1,
    DREVMULTI_FIXED_SCORES = 0x4, // scores are not recomputed from kills
    DREVMULTI_TIME_LIMIT = 0x8,
    DREVMULTI_SCORE_LIMIT = 0x10,
    DREVMULTI_AUTO_TEAMS = 0x100,
    DREVMULTI_RANK_LIMIT = 0x1000,
};

// Set when the time or score limit is reached; the game layer reads and clears it.
extern int drevMulti_bSessionOver;
// The network id of the session's host, and when the last player list came (clients, platform ms).
extern int drevMulti_hostId;
extern uint32_t drevMulti_listTimeMs;
// Settings of the session the script verbs read and write.
extern int32_t drevMulti_scoreLimit;
extern int32_t drevMulti_aTeamScores[5]; // teams 0..4
extern uint32_t drevMulti_timeLimitMs;
// Marks the player list changed: the host sends it to everybody next tick.
void drevMulti_RequestPlayerList();
// The game layer's announcement of a player that has joined.
typedef void (*drevMultiJoinHook)(int playerNum);

void drevMulti_CountDeath(drevPlayerRec* victim, drevThingRec* victimThing, drevThingRec* killer);

int drevMulti_Startup();
void drevMulti_Shutdown();
int drevMulti_InitConnection(int connection);
void drevMulti_CloseConnection();
void drevMulti_CloseSession();
int drevMulti_EnumSessions(int bAsync, const char16_t* password);
void drevMulti_StopEnumSessions();
int drevMulti_JoinSession(int session, const char16_t* password);
int drevMulti_CreateSession(void* sessionDesc);
int drevMulti_UpdateSession(void* sessionDesc);
int drevMulti_HostGame(const char16_t* gameName, const char16_t* password, const char* episodeName,
                       const char* levelName, int maxPlayers, uint32_t sessionFlags, uint32_t gameFlags,
                       uint32_t tickRate, int maxRank);
void drevMulti_StartClient(uint32_t tickRate);
int drevMulti_LobbyConnect();
void drevMulti_StartGame();
void drevMulti_LeaveGame();
// A game of this machine's session is on: from hosting or the client's start
// until the game is left (or the session closed).
int drevMulti_InSession();
void drevMulti_ReportResults();
void drevMulti_DrainMessages();
void drevMulti_SendChat(const char16_t* text, int recipient, int sender);
void drevMulti_SendChatList(const char* text, int numRecipients, const int* recipients, int sender);
void drevMulti_SendPing(int netId);
void drevMulti_SendKick(int netId);
void drevMulti_SendPlayerList(int target, int bReliable);
void drevMulti_SetJoinHook(drevMultiJoinHook hook);
void drevMulti_ScheduleEnd(uint32_t gameMs, int kind);
void drevMulti_UpdateScores();
int drevMulti_FindPlayerByNetId(int netId);
void drevMulti_PlayerLeft(int netId);
int drevMulti_SendRaw(drevNetMsgRec* msg, int target);
int drevMulti_ReceiveRaw(drevNetMsgRec* msg);
int drevMulti_SendJoinRequest(int hostId);
void drevMulti_SendPlayerIds(int target);

// The player number whose start a respawning player thing takes.
int drevMulti_ChooseSpawnPoint(drevThingRec* playerThing);
// Takes one received transport message of size bytes from sender into msg;
// 0 (dropped, logged) when it is shorter than the body's header or longer
// than the largest body.
int drevMulti_AcceptRaw(drevNetMsgRec* msg, uint32_t sender, const uint8_t* data, int size);
// The session's handlers (entries of drevNetMsgTable).
int drevMulti_HandleChat(drevNetMsgRec* msg);
int drevMulti_HandlePlayerList(drevNetMsgRec* msg);
int drevMulti_HandlePlayerInfo(drevNetMsgRec* msg);
int drevMulti_HandleJoinRequest(drevNetMsgRec* msg);
int drevMulti_HandlePing(drevNetMsgRec* msg);
int drevMulti_HandlePong(drevNetMsgRec* msg);
int drevMulti_HandlePlayerIds(drevNetMsgRec* msg);
int drevMulti_HandleKick(drevNetMsgRec* msg);
// The network ids of level things removed during the game (at most 256).
const uint32_t* drevMulti_RemovedThings(int* count);
// The level checksum computed when the multiplayer game started.
uint32_t drevMulti_LevelChecksum();
// Whether the host let this machine go while it was still joining (taken
// once): the waiting screen ends the join with a line that says so.
int drevMulti_TakeSentOutWhileJoining();
// The network id of the machine the host is bringing into the player slot
// (0 when none): the message layer addresses the joiner through it.
int drevMulti_JoinerNetId(int playerNum);
// This machine's transport player id (0 without a session).
int drevMulti_OwnId();
void drevMulti_SetOwnId(int id);
// The keep-alive tick rate in ms and its event callback (event type 2).
extern uint32_t drevMulti_tickRateMs;
int drevMulti_KeepAlive(uint32_t elapsedMs, uint32_t* params);
