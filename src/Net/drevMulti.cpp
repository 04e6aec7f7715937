// The multiplayer session: the transport connection and session, the start
// and end of a multiplayer level, the per-frame tick with its end events and
// limits, the keep-alive, players coming and going, chat, ping and kick,
// and the scoring of deaths. Peers are untrusted: every record is checked
// whole before it changes anything, and host-only records are taken from
// the session's host alone.
#include "Net/drevMulti.h"

#include "Cog/drevCog.h"
#include "Engine/drevEvent.h"
#include "Engine/drevMain.h"
#include "Engine/drevSound.h"
#include "Engine/drevSoundMixer.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdByteIO.h"
#include "General/stdUtil.h"
#include "General/stdWFormat.h"
#include "Net/drevMultiInternal.h"
#include "Net/drevNetCodec.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetThing.h"
#include "Platform/platRandom.h"
#include "Win95/stdNet.h"
#include "World/drevSector.h"
#include "World/drevStrings.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// Every function in this file shares this state through the alias S.
drevMultiState drevMulti_state;
// Set when a score or time limit is reached; StartGame clears it for the next level.
int drevMulti_bSessionOver = 0;
int drevMulti_hostId = 0;
// The drevMain_Now time at which the last accepted player list arrived from the host.
uint32_t drevMulti_listTimeMs = 0;

namespace {

constexpr int kEventKeepAlive = 2;
// A player silent for longer than this is let go by the host; a client treats a silent host slot
// as having left.
constexpr uint32_t kSilenceMs = 45000;
// The host marks its player list for resending at least this often.
constexpr uint32_t kListEveryMs = 10000;
// The delay between the host leaving, or this machine being ejected, and the scheduled end of the
// level.
constexpr uint32_t kEndDelayMs = 5000;
// Chat text is limited to this many bytes, including the terminator.
constexpr int kMaxChatText = 128;
constexpr uint32_t kVersionWord = 7;

drevMultiState& S = drevMulti_state;

// A player number must fall inside both the slot array and the current player count.
bool IsPlayerNum(int n) { return n >= 0 && n < DREVPLAYER_MAX && n < drevPlayer_numPlayers; }
uint32_t Now() { return drevClock.totalMs; }

void Show(const char16_t* text)
{
    drevConsole_PlayMessageSound();
    drevConsole_PrintWide(text);
}

// An engine string used as a format; peer text is only ever an argument.
void ShowFormatted(const char* key, std::initializer_list<stdWFormatArg> args)
{
    char16_t line[256];
    stdWFormat_Format(line, sizeof line / sizeof line[0], drevStrings_Get(key), args);
    Show(line);
}

// ---------------------------------------------------------------- transport

} // namespace

// Returns 0 when the transport is already started, so a second start-up changes nothing. The hook
// lets the transport ask whether a join is holding a player.
int drevMulti_Startup()
{
    if (S.bTransportStarted)
        return 0;
    stdNet_Startup();
    stdNet_SetInGameHook(drevMultiJoin_HoldsPlayer);
    S.bTransportStarted = 1;
    return 1;
}

void drevMulti_Shutdown()
{
    // A program that ends in a session leaves it as a game's leave does: the
    // others hear that its player is gone, not only that the session is.
    if (S.bSessionOpen)
        drevMulti_CloseSession();
    if (S.bTransportStarted)
        stdNet_Shutdown();
    // The hook is cleared even when the transport was never started.
    stdNet_SetInGameHook(nullptr);
    S.bTransportStarted = 0;
}

namespace {

int InitConnection(int connection)
{
    // Returns a generic error when the transport is down or a connection is already open; the open
    // flag is set only on a 0 result.
    if (!S.bTransportStarted || S.bConnectionOpen)
        return STDNET_ERR_GENERIC;
    const int result = stdNet_InitConnection(connection);
    if (result == 0)
        S.bConnectionOpen = 1;
    return result;
}

} // namespace

void drevMulti_CloseSession()
{
    // The own transport player is destroyed before the close, so the others hear of that player
    // leaving. All session flags and the own id are then reset, whatever the transport did.
    if (S.ownId)
        stdNet_DestroyPlayer((uint32_t)S.ownId);
    stdNet_Close();
    S.bSessionOpen = 0;
    S.bTransportHost = 0;
    S.ownId = 0;
}

namespace {

void CloseConnection()
{
    if (S.bSessionOpen)
        drevMulti_CloseSession();
    // Sessions a search found over this connection are gone with it: the next
    // game list starts from a new search, not from a game that has ended.
    stdNet_StopEnumSessions();
    stdNet_Disconnect();
    S.bConnectionOpen = 0;
}

int CreateOwnPlayer()
{
    // The local name is given as both of the transport's player names; an id of 0 marks failure.
    S.ownId = (int)stdNet_CreatePlayer(drevMulti_localName, drevMulti_localName);
    return S.ownId != 0;
}

int JoinSession(int session, const char16_t* password)
{
    // A nonzero transport result is passed back unchanged, and nothing in S is touched.
    const int result = stdNet_JoinSession(session, password);
    if (result != 0)
        return result;
    S.bSessionOpen = 1;
    S.bIdsVerified = 0;
    S.bTransportHost = 0;
    // The seed comes from the searched session's description only when the index is in range;
    // otherwise the previous seed stays.
    if (session >= 0 && session < stdNet_numSessions)
        S.seed = stdNet_aSessions[session].user1;
    if (!CreateOwnPlayer()) {
        drevMulti_CloseSession();
        return STDNET_ERR_CANTCREATEPLAYER;
    }
    return 0;
}

uint32_t NewSeed()
{
    // Three random values shifted by 17, 2 and 0 bits are XORed, so that their bits overlap across
    // the word.
    return ((uint32_t)platRandom_Rand() << 17) ^ ((uint32_t)platRandom_Rand() << 2) ^ platRandom_Rand();
}

// Every description this machine publishes carries a fresh seed and the version word.
stdNetSession* Stamp(void* desc)
{
    stdNetSession* session = static_cast<stdNetSession*>(desc);
    S.seed = NewSeed();
    session->user1 = S.seed;
    session->user2 = kVersionWord;
    return session;
}

} // namespace

int drevMulti_CreateSession(void* desc)
{
    // Stamp first draws a new seed into S.seed and into the description.
    const int result = stdNet_HostSession(Stamp(desc));
    if (result != 0)
        return result;
    if (!CreateOwnPlayer()) {
        // The transport is closed directly because bSessionOpen is not set yet.
        stdNet_Close();
        return STDNET_ERR_CANTCREATEPLAYER;
    }
    S.bSessionOpen = 1;
    S.bTransportHost = 1;
    return 0;
}

int drevMulti_UpdateSession(void* desc)
{
    // The transport answers 1 when the description was written.
    if (stdNet_SetSessionDesc(Stamp(desc)))
        return 0;
    // A description that could not be written closes the session, and the caller gets
    // STDNET_ERR_NOSESSION.
    drevMulti_CloseSession();
    return STDNET_ERR_NOSESSION;
}

namespace {

void Copy16(char16_t* out, const char16_t* in, int size)
{
    // At most size - 1 characters are copied and the result is always terminated; a null source
    // gives an empty string. For example, with a size of 4, "abcdef" becomes "abc". The size must
    // be at least 1.
    int i = 0;
    for (; in && in[i] && i < size - 1; i++)
        out[i] = in[i];
    out[i] = 0;
}

} // namespace

int drevMulti_HostGame(const char16_t* gameName, const char16_t* password, const char* episodeName,
                       const char* levelName, int maxPlayers, uint32_t sessionFlags, uint32_t gameFlags,
                       uint32_t tickRate, int maxRank)
{
    stdNetSession desc{};
    Copy16(desc.name, gameName, STDNET_NAME_CHARS);
    Copy16(desc.password, password, STDNET_NAME_CHARS);
    snprintf(desc.secondField, sizeof desc.secondField, "%s", episodeName ? episodeName : "");
    snprintf(desc.thirdField, sizeof desc.thirdField, "%s", levelName ? levelName : "");
    desc.maxPlayers = maxPlayers;
    desc.flags = sessionFlags;
    desc.user3Low = (uint32_t)maxRank;
    desc.user3High = tickRate; // the joiners' tick rate
    desc.user4 = gameFlags;
    // An already open session (for example one started from a lobby) only has its description
    // rewritten; otherwise a new session is hosted.
    const int result = S.bSessionOpen ? drevMulti_UpdateSession(&desc) : drevMulti_CreateSession(&desc);
    if (result != 0)
        return result;
    drevMulti_modeFlags = gameFlags;
    drevMulti_hostId = S.ownId;
    S.hostIdCopy = S.ownId;
    drevMulti_bHost = 1;
    S.bActive = 1;
    S.maxPlayers = maxPlayers;
    // These backups are what StartGame restores on the host at each level start.
    S.backupFlags = gameFlags;
    S.backupScoreLimit = drevMulti_scoreLimit;
    S.backupTimeLimit = drevMulti_timeLimitMs;
    drevMulti_tickRateMs = tickRate;
    // The keep-alive runs periodically at the game's tick rate, until LeaveGame turns it off.
    drevEvent_RegisterType(kEventKeepAlive, drevMulti_KeepAlive, tickRate, DREVEVENT_PERIODIC);
    return 0;
}

namespace {

void StartClient(uint32_t tickRate)
{
    // The seed of the description the host published last (a lobby's joiner
    // joined before the host had chosen its game).
    stdNetSession desc{};
    // If the description cannot be read, the seed taken at join time stays.
    if (stdNet_GetSessionDesc(&desc))
        S.seed = desc.user1;
    S.bActive = 1;
    drevMulti_bHost = 0;
    // The host id stays 0 until the first player list from the host names it.
    drevMulti_hostId = 0;
    S.hostIdCopy = 0;
    drevMulti_modeFlags = 0;
    // The tick rate is clamped to the range 100..300 ms: 50 becomes 100, and 500 becomes 300.
    drevMulti_tickRateMs = tickRate < 100 ? 100 : tickRate > 300 ? 300 : tickRate;
}

} // namespace

int drevMulti_LobbyConnect()
{
    char16_t session[STDNET_SESSION_NAME_CHARS] = {};
    char16_t player[STDNET_NAME_CHARS] = {};
    const int role = stdNet_LobbyConnect(session, player);
    // A positive role means the lobby connected; role 1 makes this machine the transport host.
    // Zero or a negative value is returned as it is, with the role cleared.
    S.lobbyRole = role > 0 ? role : 0;
    if (role <= 0)
        return role;
    S.bConnectionOpen = 1;
    S.bSessionOpen = 1;
    S.bTransportHost = role == 1;
    Copy16(drevMulti_localName, player, STDNET_NAME_CHARS);
    if (!CreateOwnPlayer()) {
        stdNet_SetLobbyError("Varkhollow: lobby start: the session's host made no player for this program.");
        // Every flag set above is cleared again, so the failed lobby start leaves no half-open
        // session.
        S.lobbyRole = S.bConnectionOpen = S.bSessionOpen = S.bTransportHost = 0;
        return -1;
    }
    return role;
}

void drevMulti_DrainMessages()
{
    static uint8_t buffer[DREVNETMSG_MAX_WIRE];
    for (;;) {
        uint32_t from = 0;
        int size = (int)sizeof buffer;
        const int code = stdNet_Receive(&from, buffer, &size);
        // Every message received is discarded; the loop ends only on an empty queue or a receive
        // error.
        if (code == STDNET_RECV_NONE || code == STDNET_RECV_ERROR)
            return;
    }
}

namespace {

// ---------------------------------------------------------------- level start and end

void ClearAllSlots()
{
    // All DREVPLAYER_MAX slots are cleared and freed, not only those counted in
    // drevPlayer_numPlayers.
    for (int n = 0; n < DREVPLAYER_MAX; n++) {
        drevPlayer_ClearSlot(n);
        drevPlayer_FreeSlot(n);
    }
    memset(drevMulti_aTeamScores, 0, sizeof drevMulti_aTeamScores);
}

void StartGame()
{
    drevGameState[DREVGAME_SESSION] |= DREVGAME_MULTIPLAYER;
    drevNetMsg_outputMask |= DREVNETMSG_OUT_NETWORK;
    drevNetMsg_bSessionOpen = 1;
    S.endKind = 0;
    S.bSentOutWhileJoining = 0;
    drevMulti_bSessionOver = 0;
    S.numRemoved = 0;
    S.numDeparted = 0;
    drevWorldRec* world = drevMain_pCurrentWorld;
    // The walk stops at whichever comes first, lastThing or numThings. Actors are removed
    // outright; on a non-host, every other thing in use is marked remote.
    for (int i = 0; world && i <= world->lastThing && i < world->numThings; i++) {
        drevThingRec* t = &world->aThings[i];
        if (t->type == DREVTHING_FREE)
            continue;
        if (t->type == DREVTHING_ACTOR)
            drevThing_Remove(t);
        else if (!S.bTransportHost)
            t->flags |= DREVTHING_REMOTE;
    }
    // The checksum is taken after the actors are removed and uses the session seed.
    S.checksum = world ? drevWorld_Checksum(world, S.seed) : 0;
    // Changes made before the game (a single-player level, a stale queue of a
    // closed level) are not news to machines that load the same level.
    drevThing_DiscardSync();
    drevSurface_DiscardSync();
    drevSector_DiscardSync();
    S.sync = drevMultiSyncState{};
    for (drevMultiHanded& h : S.handed)
        h = drevMultiHanded{};
    for (drevMultiToldOut& t : S.toldOut)
        t = drevMultiToldOut{};
    for (drevMultiWaiting& w : S.waiting)
        w = drevMultiWaiting{};
    drevNetMsg_ClearQueues();
    // The host restores its saved mode flags and limits, starts from empty slots and takes slot 0
    // as its own local player. A client only clears its slots and waits for the host's list.
    if (S.bTransportHost) {
        drevMulti_modeFlags = S.backupFlags;
        drevMulti_scoreLimit = S.backupScoreLimit;
        drevMulti_timeLimitMs = S.backupTimeLimit;
        ClearAllSlots();
        drevPlayer_JoinSlot(0, S.ownId);
        drevPlayer_MakeLocal(0);
        drevPlayer_ResetPaletteEffects();
        if (drevMulti_modeFlags & DREVMULTI_AUTO_TEAMS)
            drevPlayer_aPlayers[0].team = 1;
    } else {
        drevMulti_bHost = 0;
        S.bActive = 1;
        ClearAllSlots();
    }
    // Anything that arrived before the level was set up is dropped.
    drevMulti_DrainMessages();
}

} // namespace

void drevMulti_LeaveGame()
{
    drevNetMsg_outputMask &= ~DREVNETMSG_OUT_NETWORK;
    drevNetMsg_bSessionOpen = 0;
    drevMulti_bHost = 0;
    S.bActive = 0;
    drevGameState[DREVGAME_SESSION] &= ~DREVGAME_MULTIPLAYER;
    // The keep-alive event is switched off before the session and connection are closed.
    drevEvent_RegisterType(kEventKeepAlive, nullptr, 0, DREVEVENT_OFF);
    if (S.bSessionOpen)
        drevMulti_CloseSession();
    if (S.bConnectionOpen)
        drevMulti_CloseConnection();
}

namespace {

drevMultiResultRow ResultRowOf(const drevPlayerRec& p)
{
    drevMultiResultRow row{};
    static_assert(sizeof row.sessionName == sizeof p.sessionName);
    memcpy(row.sessionName, p.sessionName, sizeof row.sessionName);
    // The name is copied whole and then cut at index 31, so the row always holds a terminated
    // name.
    row.sessionName[31] = 0;
    row.kills = p.kills;
    row.killed = p.killed;
    row.suicides = p.suicides;
    row.team = p.team;
    row.score = p.score;
    return row;
}

void PutResultRow(stdByteWriter& w, const drevMultiResultRow& row)
{
    // Row layout: a 32-character name, four 16-bit counts, then a 32-bit score. Counts beyond 16
    // bits are cut by the casts.
    drevMulti_PutName16(w, row.sessionName, 32);
    w.S16((int16_t)row.kills);
    w.S16((int16_t)row.killed);
    w.S16((int16_t)row.suicides);
    w.S16((int16_t)row.team);
    w.U32((uint32_t)row.score);
}

// The host's lobby hears of everyone who played, so a leaving player's
// scores outlive the slot.
void KeepDeparted(int n)
{
    if (!drevMulti_bHost || !drevMulti_InUse(n))
        return;
    // Once DREVMULTI_MAX_DEPARTED rows are kept, further leavers are only warned about.
    if (S.numDeparted == DREVMULTI_MAX_DEPARTED) {
        STD_WARNING("the results of a game keep %d players who left; more are not reported\n",
                    DREVMULTI_MAX_DEPARTED);
        return;
    }
    S.departed[S.numDeparted++] = ResultRowOf(drevPlayer_aPlayers[n]);
}

} // namespace

void drevMulti_ReportResults()
{
    if (!drevMulti_bHost)
        return;
    // A join sync still running is cancelled before the results are reported.
    if (S.sync.bRunning)
        drevMultiJoin_Cancel(S.sync.joinerId);
    if (S.lobbyRole) {
        stdByteWriter w;
        // Lobby payload: the mode flags, the five team scores, a 16-bit row count, the rows for
        // slots in use, then the departed rows.
        w.U32(drevMulti_modeFlags);
        for (int32_t score : drevMulti_aTeamScores)
            w.U32((uint32_t)score);
        // Reported after the level's close, which leaves the player count 0:
        // the slots still hold who is playing and their scores; those who
        // left during the game (at its end too) are kept apart.
        int used = 0;
        for (int n = 0; n < DREVPLAYER_MAX; n++)
            used += drevMulti_InUse(n);
        w.U16((uint16_t)(used + S.numDeparted));
        for (int n = 0; n < DREVPLAYER_MAX; n++)
            if (drevMulti_InUse(n))
                PutResultRow(w, ResultRowOf(drevPlayer_aPlayers[n]));
        for (int i = 0; i < S.numDeparted; i++)
            PutResultRow(w, S.departed[i]);
        stdNet_SendLobbyProperties(w.bytes.data(), (uint32_t)w.bytes.size());
    }
    drevMulti_DrainMessages();
}

namespace {

void ScheduleEnd(uint32_t gameMs, int kind)
{
    // A pending end of the same kind that is due no later than the new time is kept; anything else
    // is replaced. For example, a kind-2 end at 5000 stays when another kind 2 asks for 7000, but
    // a kind-1 end at 7000 replaces it.
    if (S.endKind == kind && (int32_t)(S.endTimeMs - gameMs) <= 0)
        return;
    S.endKind = kind;
    S.endTimeMs = gameMs;
}

// ---------------------------------------------------------------- players

void LeftHandling(int n)
{
    drevPlayerRec& p = drevPlayer_aPlayers[n];
    ShowFormatted("%s_HAS_LEFT_THE_GAME", {p.name});
    // Only a slot whose non-zero id is the session host's id counts as the host leaving.
    if (p.netId != 0 && p.netId == drevMulti_hostId) {
        Show(drevStrings_Get("SERVER_LEFT_GAME"));
        drevMulti_ScheduleEnd(Now() + kEndDelayMs, 2);
    }
    // The thing pointer is saved before FreeSlot, because the LEAVE message below still needs its
    // index.
    drevThingRec* thing = p.thing;
    if (thing)
        drevSoundMixer_StopThing(thing);
    // The result row is kept before FreeSlot clears the slot.
    KeepDeparted(n);
    drevPlayer_FreeSlot(n);
    if (drevMulti_bHost && thing)
        drevCog_SendToAll(DREVCOG_MSG_LEAVE, DREVCOG_SENDER_THING, thing->index, DREVCOG_SENDER_NONE, n);
}

// This machine's player is sent out of the game (the host's kick, or its
// transport letting this machine go): the player is told, and the level
// ends as when the host leaves.
void Ejected()
{
    // An end already scheduled means the ejection was already handled, so the message shows once.
    if (S.endKind != 0)
        return;
    Show(drevStrings_Get("MULTI_EJECTED"));
    drevMulti_ScheduleEnd(Now() + kEndDelayMs, 2);
}

} // namespace

int drevMulti_FindPlayerByNetId(int netId)
{
    // Only counted slots are searched, and -1 means that no slot has the id.
    for (int n = 0; n < drevPlayer_numPlayers && n < DREVPLAYER_MAX; n++)
        if (drevPlayer_aPlayers[n].netId == netId)
            return n;
    return -1;
}

namespace {

void PlayerLeft(int netId)
{
    // A join sync for the leaving id is cancelled first.
    if (S.sync.bRunning && S.sync.joinerId == netId)
        drevMultiJoin_Cancel(netId);
    // This machine's own id leaving on a non-host means it was sent out. An id of 0 finds no slot.
    if (netId != 0 && netId == S.ownId && !drevMulti_bHost)
        return Ejected();
    const int n = netId ? drevMulti_FindPlayerByNetId(netId) : -1;
    if (n >= 0)
        LeftHandling(n);
}

void AddRemovedThing(uint32_t netId)
{
    // Once DREVMULTI_MAX_REMOVED ids are held, further ids are dropped without notice.
    if (S.numRemoved < DREVMULTI_MAX_REMOVED)
        S.removed[S.numRemoved++] = netId;
}

// ---------------------------------------------------------------- chat, ping, kick

void SendChatList(const char* text, int numRecipients, const int* recipients, int sender)
{
    if (numRecipients < 0 || numRecipients > DREVPLAYER_MAX)
        return;
    drevNetWriter w(DREVNETMSG_CHAT);
    // Wire layout: the recipient count, each recipient, the sender, the text length including its
    // terminator, the text bytes, then 0. A 200-byte text is cut to 127 bytes and sent with length
    // 128.
    w.S16((int16_t)numRecipients);
    for (int i = 0; i < numRecipients; i++)
        w.S32(recipients[i]);
    w.S32(sender);
    const size_t n = strnlen(text ? text : "", kMaxChatText - 1);
    w.U32((uint32_t)n + 1);
    w.Bytes(text ? text : "", n);
    w.U8(0);
    // Every machine gets the message reliably, and each receiver picks out whether it is a
    // recipient.
    drevNetMsg_Send(w.msg, DREVNETMSG_TO_ALL, DREVNETMSG_OUT_NETWORK, 1);
}

void SendChat(const char16_t* text, int recipient, int sender)
{
    char narrow[kMaxChatText];
    // Wide text is narrowed into 128 bytes before going through the replaceable chat-list call.
    stdUtil_WideToChar(narrow, text ? text : u"", sizeof narrow);
    drevMulti_SendChatList(narrow, 1, &recipient, sender);
}

bool EndsWithWav(const char* text)
{
    const size_t n = strlen(text);
    // The match ignores case, so "boo.WAV" and the bare ".wav" both count.
    return n >= 4 && strcasecmp(text + n - 4, ".wav") == 0;
}

// A taunt names a sound the game knows: a plain file name, found like every other sound.
void PlayTaunt(const char* name, int sender)
{
    // A taunt plays only for a valid sender slot that has a thing to play it from.
    if (!IsPlayerNum(sender) || !drevPlayer_aPlayers[sender].thing)
        return;
    if (!drevWorld_IsPlainName(name)) {
        STD_WARNING("taunt \"%s\" is not a plain sound name", name);
        return;
    }
    if (drevSoundRec* sound = drevSound_Load(name, 0))
        drevSoundMixer_PlaySoundThing(sound, drevPlayer_aPlayers[sender].thing, 255.0f, 0.0f, 100.0f, 0);
}

// A machine speaks as its own player or as nobody; only the host may put
// another player's name on a line (a script's output, its console's lines).
bool MaySpeakAs(const drevNetMsgRec* msg, int32_t sender)
{
    // A sender of -1 is always allowed, and the host may use any number; anyone else must name the
    // slot that holds its own id.
    if (sender == -1 || msg->sender == drevNetMsg_HostNetId())
        return true;
    return sender == drevMulti_FindPlayerByNetId(msg->sender);
}

} // namespace

int drevMulti_HandleChat(drevNetMsgRec* msg)
{
    // A joining machine keeps what strangers send; their lines are not shown.
    if (msg->sender != drevNetMsg_HostNetId() && drevMulti_FindPlayerByNetId(msg->sender) < 0)
        return drevNet_Refuse(msg, "chat from a machine that has not joined");
    stdByteReader r = drevNet_Reader(msg);
    // The whole record is checked before anything is shown: the recipient count, the length range,
    // that the bytes are present, the terminator and the sender's right to use that number. A
    // record that is not for this machine is still checked.
    const int16_t count = r.S16();
    if (!r.Ok() || count < 0 || count > DREVPLAYER_MAX)
        return drevNet_Refuse(msg, "chat recipient count out of range");
    bool forMe = false;
    for (int i = 0; i < count; i++) {
        const int32_t to = r.S32();
        // A recipient of -1 means every machine.
        forMe = forMe || to == -1 || to == drevPlayer_localNum;
    }
    const int32_t sender = r.S32();
    const uint32_t length = r.U32();
    // The length must be between 1 and 128, and the reader must hold that many bytes, so the copy
    // below stays inside text.
    if (!r.Ok() || length < 1 || length > (uint32_t)kMaxChatText || !r.Has(length))
        return drevNet_Refuse(msg, "chat text length out of range");
    char text[kMaxChatText];
    r.Bytes(text, length);
    // A terminator within the length makes the string functions below stop inside the received
    // bytes.
    if (!memchr(text, 0, length))
        return drevNet_Refuse(msg, "chat text not terminated");
    if (!MaySpeakAs(msg, sender))
        return drevNet_Refuse(msg, "chat under another player's number");
    if (!forMe)
        return 1;
    // Text ending in ".wav" is played as a taunt instead of shown.
    if (EndsWithWav(text)) {
        PlayTaunt(text, sender);
        return 1;
    }
    char16_t wide[kMaxChatText];
    stdUtil_CharToWide(wide, text, kMaxChatText);
    if (IsPlayerNum(sender))
        ShowFormatted("%s_SAYS_%s", {drevPlayer_aPlayers[sender].name, (const char16_t*)wide});
    else
        Show(wide);
    return 1;
}

namespace {

void SendPing(int netId)
{
    // Only the latest send time is kept, so a pong answering an older ping is ignored.
    S.pingSentMs = Now();
    drevNetWriter w(DREVNETMSG_PING);
    w.U32(S.pingSentMs);
    drevNetMsg_Send(w.msg, netId, DREVNETMSG_OUT_NETWORK, 0);
}

} // namespace

int drevMulti_HandlePing(drevNetMsgRec* msg)
{
    // The body must be exactly the 4-byte send time, which the pong echoes back unchanged to the
    // sender.
    if (msg->length != 4)
        return drevNet_Refuse(msg, "ping of the wrong size");
    static drevNetMsgRec pong;
    pong = *msg;
    pong.id = DREVNETMSG_PONG;
    drevNetMsg_Send(&pong, msg->sender, DREVNETMSG_OUT_NETWORK, 0);
    return 1;
}

int drevMulti_HandlePong(drevNetMsgRec* msg)
{
    stdByteReader r = drevNet_Reader(msg);
    const uint32_t sent = r.U32();
    if (!r.Ok())
        return drevNet_Refuse(msg, "short pong");
    // A pong whose time is not that of the latest ping is accepted but not reported.
    if (sent != S.pingSentMs)
        return 1;
    const int n = drevMulti_FindPlayerByNetId(msg->sender);
    if (n < 0)
        return 1;
    char line[128];
    char name[DREVPLAYER_NAME_SIZE];
    stdUtil_WideToChar(name, drevPlayer_aPlayers[n].name, sizeof name);
    // The round trip is the current clock minus the echoed send time.
    snprintf(line, sizeof line, "Ping time to %s is %d msec", name, (int)(Now() - sent));
    drevConsole_Print(line);
    return 1;
}

namespace {

void SendKick(int netId)
{
    // Only the host sends kicks, and each one goes reliably to the machine it names.
    if (!drevMulti_bHost)
        return;
    drevNetWriter w(DREVNETMSG_KICK);
    w.U32((uint32_t)netId);
    drevNetMsg_Send(w.msg, netId, DREVNETMSG_OUT_NETWORK, 1);
}

// A kick on the wire: the body's header and the id it names.
constexpr uint32_t kKickBytes = DREVNETMSG_WIRE_HEADER + 4;
// A machine already told to go is told again no sooner than this.
constexpr uint32_t kRetellMs = 1000;

drevMultiToldOut* FindToldOut(int netId)
{
    // An id of 0 never matches, since 0 marks a free entry.
    for (drevMultiToldOut& t : S.toldOut)
        if (t.netId != 0 && t.netId == netId)
            return &t;
    return nullptr;
}

// The machine's entry; a new one takes a free place or that of the machine
// told longest ago.
drevMultiToldOut* ToldOutEntry(int netId)
{
    if (drevMultiToldOut* known = FindToldOut(netId))
        return known;
    // A free entry is taken first; otherwise the entry with the oldest told time, by wrapped
    // comparison, is reused.
    drevMultiToldOut* pick = &S.toldOut[0];
    for (drevMultiToldOut& t : S.toldOut) {
        if (t.netId == 0) {
            pick = &t;
            break;
        }
        if ((int32_t)(t.toldMs - pick->toldMs) < 0)
            pick = &t;
    }
    *pick = drevMultiToldOut{netId, 0, Now() - kRetellMs, 0};
    return pick;
}

} // namespace

void drevMulti_LetGo(int netId, const char* why)
{
    if (!drevMulti_bHost || netId == 0)
        return;
    STD_WARNING("player %d let go: %s\n", netId, why);
    drevMultiToldOut* t = ToldOutEntry(netId);
    // The entry is marked let go, its timer and byte count restart, and the kick goes out at once.
    t->bLetGo = 1;
    t->toldMs = Now();
    t->bytesIn = 0;
    drevMulti_SendKick(netId);
}

bool drevMulti_WasLetGo(int netId)
{
    const drevMultiToldOut* t = netId ? FindToldOut(netId) : nullptr;
    return t && t->bLetGo;
}

void drevMulti_TellOutsider(int netId, uint32_t bytes)
{
    if (!drevMulti_bHost || netId == 0)
        return;
    drevMultiToldOut* t = ToldOutEntry(netId);
    // Bytes are added with saturation: a sum that would wrap stays at UINT32_MAX.
    t->bytesIn = t->bytesIn + bytes < t->bytesIn ? UINT32_MAX : t->bytesIn + bytes;
    // Another kick goes out only when at least 1 s has passed since the last one and at least a
    // kick's worth of bytes has come in. For example, 3 bytes within 500 ms bring nothing.
    if (Now() - t->toldMs < kRetellMs || t->bytesIn < kKickBytes)
        return;
    t->toldMs = Now();
    t->bytesIn = 0;
    drevMulti_SendKick(netId);
}

int drevMulti_HandleKick(drevNetMsgRec* msg)
{
    // A kick counts only from the session's host.
    if (msg->sender != drevNetMsg_HostNetId())
        return drevNet_Refuse(msg, "kick not from the host");
    stdByteReader r = drevNet_Reader(msg);
    const int netId = (int)r.U32();
    if (!r.Ok())
        return drevNet_Refuse(msg, "short kick");
    // A kick naming another machine is treated here as that player leaving.
    if (netId != S.ownId) {
        const int n = drevMulti_FindPlayerByNetId(netId);
        if (n >= 0)
            LeftHandling(n);
        return 1;
    }
    // A machine still joining has no level to end: a level end scheduled now
    // would fall on the game its next join brings it into. The waiting
    // screen ends the join instead.
    if (drevMulti_Joining()) {
        STD_WARNING("the host let this machine go before its join completed\n");
        S.bSentOutWhileJoining = 1;
        drevNetMsg_StopProcessing();
        return 1;
    }
    Ejected();
    return 1;
}

int drevMulti_TakeSentOutWhileJoining()
{
    // The flag is read and cleared in one call, so each send-out is reported once.
    const int sentOut = S.bSentOutWhileJoining;
    S.bSentOutWhileJoining = 0;
    return sentOut;
}

namespace {

// ---------------------------------------------------------------- player list

void SendPlayerList(int target, int bReliable)
{
    // Wire layout: the mode flags, the host id, the count, then per slot its flags and, only for
    // connected slots, the id, a 16-byte name, a team byte and four 16-bit counts; team scores
    // follow in a team game.
    drevNetWriter w(DREVNETMSG_PLAYERLIST);
    w.U32(drevMulti_modeFlags);
    w.S32(drevMulti_hostId);
    w.S16((int16_t)drevPlayer_numPlayers);
    for (int n = 0; n < drevPlayer_numPlayers && n < DREVPLAYER_MAX; n++) {
        const drevPlayerRec& p = drevPlayer_aPlayers[n];
        w.U32(p.flags);
        if (!(p.flags & DREVPLAYER_CONNECTED))
            continue;
        w.S32(p.netId);
        char name[16];
        stdUtil_WideToChar(name, p.name, sizeof name);
        w.Name(name, 16);
        w.U8((uint8_t)p.team);
        w.S16((int16_t)p.kills);
        w.S16((int16_t)p.killed);
        w.S16((int16_t)p.suicides);
        w.S16((int16_t)p.score);
    }
    if (drevMulti_modeFlags & DREVMULTI_TEAM_GAME)
        for (int32_t score : drevMulti_aTeamScores)
            w.S16((int16_t)score);
    drevNetMsg_Send(w.msg, target, DREVNETMSG_OUT_NETWORK, bReliable);
}

// Each entry is parsed and checked into this staging array before any slot changes.
struct ListEntry {
    uint32_t flags;
    int32_t netId;
    char name[16];
    uint8_t team;
    int16_t kills, killed, suicides, score;
};

} // namespace

int drevMulti_HandlePlayerList(drevNetMsgRec* msg)
{
    // The host keeps its own list and ignores any list it is sent.
    if (drevMulti_bHost)
        return 1;
    stdByteReader r = drevNet_Reader(msg);
    const uint32_t flags = r.U32();
    const int32_t hostId = r.S32();
    const int16_t count = r.S16();
    // Only the session's host speaks for the session, and only for itself.
    if (msg->sender != drevNetMsg_HostNetId() || hostId != msg->sender)
        return drevNet_Refuse(msg, "player list not from the host");
    if (!r.Ok() || count < 0 || count > DREVPLAYER_MAX)
        return drevNet_Refuse(msg, "player count out of range");
    static ListEntry entries[DREVPLAYER_MAX];
    for (int n = 0; n < count; n++) {
        ListEntry& e = entries[n];
        e = ListEntry{};
        e.flags = r.U32();
        // A slot that is not connected carries only its flags, and its other fields stay zero.
        if (!(e.flags & DREVPLAYER_CONNECTED))
            continue;
        e.netId = r.S32();
        const uint8_t* name = r.Span(16);
        if (!name || !memchr(name, 0, 16))
            return drevNet_Refuse(msg, "player name not terminated");
        memcpy(e.name, name, 16);
        char16_t wide[16];
        stdUtil_CharToWide(wide, e.name, 16);
        if (!drevMulti_IsPrintableName(wide, 16))
            return drevNet_Refuse(msg, "player name with control characters");
        e.team = r.U8();
        e.kills = r.S16();
        e.killed = r.S16();
        e.suicides = r.S16();
        e.score = r.S16();
        // Teams run from 0 to 4, matching the five team scores.
        if (e.team > 4)
            return drevNet_Refuse(msg, "team out of range");
    }
    int16_t teams[5] = {};
    if (flags & DREVMULTI_TEAM_GAME)
        for (int16_t& t : teams)
            t = r.S16();
    if (!r.Ok())
        return drevNet_Refuse(msg, "short player list");

    drevMulti_modeFlags = flags;
    drevMulti_hostId = hostId;
    S.hostIdCopy = hostId;
    drevMulti_listTimeMs = drevMain_Now();
    drevPlayer_numPlayers = count;
    for (int n = 0; n < count; n++) {
        drevPlayerRec& p = drevPlayer_aPlayers[n];
        const ListEntry& e = entries[n];
        const bool wasInUse = drevMulti_InUse(n);
        // A list the host sent before this machine's word of its player
        // reached it (late, or sent again) shows this machine's slot as a
        // free start: the slot stays in the game. A slot the host let go
        // shows as connected without an id.
        if (n == drevPlayer_localNum && wasInUse && p.netId == S.ownId && S.ownId != 0 && !drevMulti_Joining() &&
            !(e.flags & DREVPLAYER_CONNECTED))
            continue;
        p.flags = e.flags;
        if (e.flags & DREVPLAYER_CONNECTED)
            p.netId = e.netId;
        stdUtil_CharToWide(p.name, e.name, DREVPLAYER_NAME_SIZE);
        p.team = e.team;
        p.kills = e.kills;
        p.killed = e.killed;
        p.suicides = e.suicides;
        p.score = e.score;
        // While joining, slots are filled without announcing anyone coming or going.
        if (drevMulti_Joining())
            continue;
        // A slot that becomes in use is announced as joined; a connected slot whose id turns 0 has
        // been let go by the host.
        if (!wasInUse && drevMulti_InUse(n))
            drevMulti_AnnounceJoin(n);
        else if (wasInUse && (e.flags & DREVPLAYER_CONNECTED) && e.netId == 0)
            LeftHandling(n);
    }
    if (flags & DREVMULTI_TEAM_GAME)
        for (int i = 0; i < 5; i++)
            drevMulti_aTeamScores[i] = teams[i];
    return 1;
}

// ---------------------------------------------------------------- scoring

void drevMulti_UpdateScores()
{
    // Unless scores are fixed, each score is kills minus suicides (7 kills and 2 suicides give 5),
    // and team totals are rebuilt from zero.
    if (!(drevMulti_modeFlags & DREVMULTI_FIXED_SCORES)) {
        memset(drevMulti_aTeamScores, 0, sizeof drevMulti_aTeamScores);
        for (int n = 0; n < drevPlayer_numPlayers && n < DREVPLAYER_MAX; n++) {
            drevPlayerRec& p = drevPlayer_aPlayers[n];
            p.score = p.kills - p.suicides;
            if ((drevMulti_modeFlags & DREVMULTI_TEAM_GAME) && p.team >= 0 && p.team <= 4)
                drevMulti_aTeamScores[p.team] += p.score;
        }
    }
    S.bListDirty = 1;
    // Only the host checks the score limit; every machine marks its list for resending.
    if (!drevMulti_bHost || !(drevMulti_modeFlags & DREVMULTI_SCORE_LIMIT))
        return;
    bool reached = false;
    if (drevMulti_modeFlags & DREVMULTI_TEAM_GAME) {
        for (int32_t score : drevMulti_aTeamScores)
            reached = reached || score >= drevMulti_scoreLimit;
    } else {
        for (int n = 0; n < drevPlayer_numPlayers && n < DREVPLAYER_MAX; n++)
            reached = reached || drevPlayer_aPlayers[n].score >= drevMulti_scoreLimit;
    }
    if (!reached)
        return;
    const char16_t* text = drevStrings_Get("MULTI_SCORELIMIT");
    Show(text);
    drevMulti_SendChat(text, -1, -1);
    // Clearing the time-limit flag keeps the tick from announcing a second limit.
    drevMulti_modeFlags &= ~DREVMULTI_TIME_LIMIT;
    drevMulti_bSessionOver = 1;
}

namespace {

void CountDeath(drevPlayerRec* victim, drevThingRec* victimThing, drevThingRec* killer)
{
    if (!victim)
        return;
    // The victim's death is always counted; the killer's slot is found by matching its thing among
    // the player slots.
    victim->killed++;
    const drevPlayerRec* killerRec = nullptr;
    if (killer && killer->type == DREVTHING_PLAYER)
        for (int n = 0; n < drevPlayer_numPlayers && n < DREVPLAYER_MAX; n++)
            if (drevPlayer_aPlayers[n].thing == killer)
                killerRec = &drevPlayer_aPlayers[n];
    // A kill by another player's thing is credited to that player. A self-kill, a kill by a
    // non-player or no killer at all counts as a suicide.
    if (killerRec && killer != victimThing) {
        ShowFormatted("%s_WAS_KILLED_BY_%s", {victim->name, killerRec->name});
        drevPlayer_aPlayers[killerRec - drevPlayer_aPlayers].kills++;
        drevMulti_UpdateScores();
        return;
    }
    if (killer && killer == victimThing && killer->type == DREVTHING_PLAYER) {
        static const char* const kSuicide[4] = {"%s_COMMITTED_SUICIDE0", "%s_COMMITTED_SUICIDE1",
                                                "%s_COMMITTED_SUICIDE2", "%s_COMMITTED_SUICIDE3"};
        // The random value is scaled so that each quarter of 0..32767 picks one of the four
        // suicide lines; a value of 4 or more also picks the last.
        const float r = (float)platRandom_Rand() / 32767.0f * 4.0f;
        const int which = r < 1.0f ? 0 : r < 2.0f ? 1 : r < 3.0f ? 2 : 3;
        ShowFormatted(kSuicide[which], {victim->name});
    } else {
        ShowFormatted("%s_DIED", {victim->name});
    }
    victim->suicides++;
    drevMulti_UpdateScores();
}

// ---------------------------------------------------------------- tick

// The host tells every machine of each weapon a player gained or lost in its record this frame.
void TellRecordedWeapons()
{
    // The local player's own thing is skipped.
    for (int n = 0; n < drevPlayer_numPlayers && n < DREVPLAYER_MAX; n++)
        if (drevMulti_InUse(n) && drevPlayer_aPlayers[n].thing &&
            drevPlayer_aPlayers[n].thing != drevPlayer_pLocalThing)
            drevInventory_TellWeapons(drevPlayer_aPlayers[n].thing);
}

void Tick(uint32_t frameMs)
{
    if (!S.bActive)
        return;
    // Every machine flushes its queued thing, surface and sector changes each frame, even while an
    // end is pending.
    drevThing_FlushSync();
    drevSurface_FlushSync();
    drevSector_FlushSync();
    // When the scheduled end is due, kind 1 quits the program and any other kind ends the level;
    // the kind is cleared first so it fires once.
    if (S.endKind && (int32_t)(Now() - S.endTimeMs) >= 0) {
        const int kind = S.endKind;
        S.endKind = 0;
        if (kind == 1)
            drevMain_RequestQuit();
        else
            drevMain_EndLevel();
        return;
    }
    if (!drevMulti_bHost)
        return;
    TellRecordedWeapons();
    if (S.bListDirty) {
        drevMulti_SendPlayerList(DREVNETMSG_TO_ALL, 0);
        S.bListDirty = 0;
    }
    // timeLimitMs is an absolute game time, compared with wrap-around against the clock.
    if ((drevMulti_modeFlags & DREVMULTI_TIME_LIMIT) && (int32_t)(Now() - drevMulti_timeLimitMs) > 0) {
        char16_t text[128];
        Copy16(text, drevStrings_Get("MULTI_TIMELIMIT"), 128);
        Show(text);
        drevMulti_SendChat(text, -1, -1);
        drevMulti_modeFlags &= ~DREVMULTI_TIME_LIMIT;
        drevMulti_bSessionOver = 1;
    }
    drevMultiJoin_Step(frameMs);
    drevMultiJoin_WatchWords();
}

} // namespace

int drevMulti_KeepAlive(uint32_t, uint32_t*)
{
    // A machine still joining sends no position.
    if (drevMain_bLevelOpen && drevPlayer_pLocalThing && !drevMulti_Joining())
        drevNetThing_SendPos(drevPlayer_pLocalThing, DREVNETMSG_TO_ALL, 0);
    if (drevMulti_bHost) {
        // Slot 0 is the host's own, so the check starts at slot 1.
        for (int n = 1; n < drevPlayer_numPlayers && n < DREVPLAYER_MAX; n++) {
            drevPlayerRec& p = drevPlayer_aPlayers[n];
            if (!drevMulti_InUse(n) || (uint32_t)(Now() - p.lastMessageMs) <= kSilenceMs)
                continue;
            drevMulti_LetGo(p.netId, "silent for the silence limit");
            LeftHandling(n);
        }
        const uint32_t now = drevMain_Now();
        if ((uint32_t)(now - S.lastListMarkMs) >= kListEveryMs) {
            S.lastListMarkMs = now;
            S.bListDirty = 1;
        }
    } else if (drevPlayer_numPlayers > 0 && drevMulti_InUse(0) &&
               (uint32_t)(Now() - drevPlayer_aPlayers[0].lastMessageMs) > kSilenceMs) {
        // The host slot's time is reset, so its leaving is handled once and not on every
        // keep-alive.
        drevPlayer_aPlayers[0].lastMessageMs = Now();
        LeftHandling(0);
    }
    return 1;
}

void drevMulti_AnnounceJoin(int n)
{
    drevPlayerRec& p = drevPlayer_aPlayers[n];
    ShowFormatted("%s_HAS_JOINED_THE_GAME", {p.name});
    // The join restarts the player's silence timer.
    p.lastMessageMs = Now();
    if (drevMulti_bHost && p.thing)
        drevCog_SendToAll(DREVCOG_MSG_JOIN, DREVCOG_SENDER_THING, p.thing->index, DREVCOG_SENDER_NONE, n);
    if (S.joinHook)
        S.joinHook(n);
    // The local player's state is sent to all machines, so the newcomer learns it.
    if (drevPlayer_pLocalThing)
        drevNetThing_SendState(drevPlayer_pLocalThing, DREVNETMSG_TO_ALL, DREVNETMSG_OUT_NETWORK);
    // The newcomer learns from the host's record which weapons every other player holds, so their shots are
    // taken there; its own come with the host's next word of its record.
    for (int k = 0; drevMulti_bHost && k < drevPlayer_numPlayers && k < DREVPLAYER_MAX; k++)
        if (k != n && drevMulti_InUse(k) && drevPlayer_aPlayers[k].thing)
            drevInventory_TellHeldWeapons(drevPlayer_aPlayers[k].thing, p.netId);
}


const uint32_t* drevMulti_RemovedThings(int* count)
{
    *count = S.numRemoved;
    return S.removed;
}

uint32_t drevMulti_LevelChecksum() { return S.checksum; }
int drevMulti_OwnId() { return S.ownId; }
void drevMulti_SetOwnId(int id) { S.ownId = id; }

int32_t drevMulti_scoreLimit = 0;
int32_t drevMulti_aTeamScores[5] = {};
uint32_t drevMulti_timeLimitMs = 0;
void drevMulti_StopEnumSessions() { stdNet_StopEnumSessions(); }
void drevMulti_StartGame() { StartGame(); }
int drevMulti_InSession() { return S.bActive && S.bSessionOpen; }
void drevMulti_SetJoinHook(drevMultiJoinHook hook) { S.joinHook = hook; }
// The default call table; drevMulti_calls starts as a copy of it and can be replaced, and the
// wrappers below always dispatch through the current table.
constexpr drevMultiCalls drevMulti_defaultCalls = {
    .setupLevel = StartGame,
    .tick = Tick,
    .sendPlayerInfo = drevMulti_DoSendPlayerInfo,
    .addRemovedThing = AddRemovedThing,
    .requestPlayerList = [] { S.bListDirty = 1; },
    .countDeath = CountDeath,
    .initConnection = InitConnection,
    .closeConnection = CloseConnection,
    .enumSessions = stdNet_EnumSessions,
    .joinSession = JoinSession,
    .startClient = StartClient,
    .sendChat = SendChat,
    .sendChatList = SendChatList,
    .sendPing = SendPing,
    .sendKick = SendKick,
    .sendPlayerList = SendPlayerList,
    .scheduleEnd = ScheduleEnd,
    .playerLeft = PlayerLeft,
    .sendRaw = drevMulti_DoSendRaw,
    .receiveRaw = drevMulti_DoReceiveRaw,
    .sendJoinRequest = drevMulti_DoSendJoinRequest,
};
drevMultiCalls drevMulti_calls = drevMulti_defaultCalls;

void drevMulti_SetupLevel() { drevMulti_calls.setupLevel(); }
void drevMulti_Tick(uint32_t frameMs) { drevMulti_calls.tick(frameMs); }
void drevMulti_SendPlayerInfo(int playerNum, int netId, int destination)
{
    drevMulti_calls.sendPlayerInfo(playerNum, netId, destination);
}
void drevMulti_AddRemovedThing(uint32_t netId) { drevMulti_calls.addRemovedThing(netId); }
void drevMulti_RequestPlayerList() { drevMulti_calls.requestPlayerList(); }
void drevMulti_CountDeath(drevPlayerRec* victim, drevThingRec* victimThing, drevThingRec* killer)
{
    drevMulti_calls.countDeath(victim, victimThing, killer);
}
int drevMulti_InitConnection(int connection) { return drevMulti_calls.initConnection(connection); }
void drevMulti_CloseConnection() { drevMulti_calls.closeConnection(); }
int drevMulti_EnumSessions(int bAsync, const char16_t* password)
{
    return drevMulti_calls.enumSessions(bAsync, password);
}
int drevMulti_JoinSession(int session, const char16_t* password)
{
    return drevMulti_calls.joinSession(session, password);
}
void drevMulti_StartClient(uint32_t tickRate) { drevMulti_calls.startClient(tickRate); }
void drevMulti_SendChat(const char16_t* text, int recipient, int sender)
{
    drevMulti_calls.sendChat(text, recipient, sender);
}
void drevMulti_SendChatList(const char* text, int numRecipients, const int* recipients, int sender)
{
    drevMulti_calls.sendChatList(text, numRecipients, recipients, sender);
}
void drevMulti_SendPing(int netId) { drevMulti_calls.sendPing(netId); }
void drevMulti_SendKick(int netId) { drevMulti_calls.sendKick(netId); }
void drevMulti_SendPlayerList(int target, int bReliable) { drevMulti_calls.sendPlayerList(target, bReliable); }
void drevMulti_ScheduleEnd(uint32_t gameMs, int kind) { drevMulti_calls.scheduleEnd(gameMs, kind); }
void drevMulti_PlayerLeft(int netId) { drevMulti_calls.playerLeft(netId); }
int drevMulti_SendRaw(drevNetMsgRec* msg, int target) { return drevMulti_calls.sendRaw(msg, target); }
int drevMulti_ReceiveRaw(drevNetMsgRec* msg) { return drevMulti_calls.receiveRaw(msg); }
int drevMulti_SendJoinRequest(int hostId) { return drevMulti_calls.sendJoinRequest(hostId); }
// Set by HostGame to the chosen rate, and by StartClient to the clamped rate.
uint32_t drevMulti_tickRateMs = 0;
