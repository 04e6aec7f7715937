// What the session and the join synchronisation of the multiplayer layer
// share: the module state and the message builders both sides use.
#pragma once
#include <cstdint>

#include "Engine/drevState.h"
#include "Gameplay/drevPlayer.h"
#include "Net/drevMulti.h"

// Whether this machine is still joining a game.
inline bool drevMulti_Joining() { return (drevGameState[DREVGAME_SESSION] & DREVGAME_JOINING) != 0; }
// Whether player slot n is in the game.
inline bool drevMulti_InUse(int n) { return (drevPlayer_aPlayers[n].flags & DREVPLAYER_IN_USE) != 0; }

struct drevMultiSyncState {
    int bRunning;
    int joinerId;
    int state; // DREVMULTI_SYNC_*
    int index;
    uint32_t accumulatorMs;
    int slot;
    int numSurfaces, numSectors, numThings;
    int bListSent; // the completion's player list is out; the slot follows once it is acknowledged
    int bWaiting;  // every record is out; the completion waits for acknowledgements since waitSinceMs
    uint32_t waitSinceMs;
};

// A slot the host has given a joiner, until the joiner's own word of its
// player takes it into the game: the host asks again while the word does not
// come, and then lets the slot go.
struct drevMultiHanded {
    int netId; // 0: none
    uint32_t sinceMs;
    int asks;
};

enum : int {
    DREVMULTI_SYNC_SECTORS = 1,
    DREVMULTI_SYNC_SURFACES = 2,
    DREVMULTI_SYNC_THINGS = 3,
    DREVMULTI_SYNC_REMOVED = 4,
};

constexpr int DREVMULTI_MAX_REMOVED = 256;

// A machine the host has told that it is not in the game: one it let go (a
// silent member, a joiner that never took its slot or gave way to another),
// or one outside the game that sends what only players send. Whatever it
// sends later is answered with the news again, at most once a second and in
// no more bytes than came from it since it was last told; a machine let go
// is never taken back in (a new join comes with a new transport id).
struct drevMultiToldOut {
    int netId; // 0: none
    int bLetGo;
    uint32_t toldMs;
    uint32_t bytesIn;
};
constexpr int DREVMULTI_MAX_TOLD_OUT = 64;

// A machine that asked to join and waits its turn: joins start in the order
// their machines first asked, so that joiners that ask more often, or come
// back under new ids, take nobody's turn.
struct drevMultiWaiting {
    int netId; // 0: none
    uint32_t firstMs, lastMs;
};

// A player who left during the game, as the lobby's results name them: the
// leave of a player at the level's end may come before the host reports, and
// a left slot may be taken by a newcomer.
struct drevMultiResultRow {
    char16_t sessionName[32];
    int32_t kills, killed, suicides, team, score;
};
constexpr int DREVMULTI_MAX_DEPARTED = 64;

struct drevMultiState {
    int bTransportStarted, bConnectionOpen, bSessionOpen, bTransportHost, bIdsVerified;
    int ownId;
    int lobbyRole;
    int bActive;
    int hostIdCopy;
    uint32_t checksum, seed;
    int endKind;
    uint32_t endTimeMs;
    int bListDirty;
    drevMultiJoinHook joinHook;
    uint32_t backupFlags;
    int32_t backupScoreLimit;
    uint32_t backupTimeLimit;
    uint32_t removed[DREVMULTI_MAX_REMOVED];
    int numRemoved;
    drevMultiResultRow departed[DREVMULTI_MAX_DEPARTED];
    int numDeparted;
    drevMultiSyncState sync;
    drevMultiHanded handed[DREVPLAYER_MAX];
    drevMultiToldOut toldOut[DREVMULTI_MAX_TOLD_OUT];
    drevMultiWaiting waiting[DREVPLAYER_MAX];
    uint32_t answeredMs[DREVPLAYER_MAX]; // when a slot's joiner last had its slot named again on its request
    int bSentOutWhileJoining; // the host let this machine go before its join completed
    uint32_t pingSentMs;
    uint32_t lastListMarkMs;
    int32_t maxPlayers;
};

extern drevMultiState drevMulti_state;

// A 16-bit name field of chars characters, always terminated, into any of
// the byte writers.
template <class Writer> void drevMulti_PutName16(Writer& w, const char16_t* name, int chars)
{
    bool ended = false;
    for (int i = 0; i < chars; i++) {
        ended = ended || !name[i] || i == chars - 1;
        w.U16(ended ? 0 : (uint16_t)name[i]);
    }
}

// A name a peer sends holds printable characters only, up to its terminator
// within its field: no control character reaches a line that shows it.
inline bool drevMulti_IsPrintableName(const char16_t* name, int chars)
{
    for (int i = 0; i < chars && name[i]; i++)
        if (name[i] < 0x20 || (name[i] >= 0x7F && name[i] < 0xA0))
            return false;
    return true;
}

// Whether the transport lists a player of the session, and the rejoin of a
// joiner whose view of the session lacks one, in a table so that the join
// tests can stand in for the transport. Each entry starts as the real one;
// drevMultiJoin_TransportLists and drevMultiJoin_Rejoin forward to them.
struct drevMultiJoinCalls {
    int (*transportLists)(int netId);
    int (*rejoin)(uint32_t* ownIdOut);
};
extern drevMultiJoinCalls drevMultiJoin_calls;
extern const drevMultiJoinCalls drevMultiJoin_defaultCalls;

// The operations drevMulti_calls starts with that live in the other sources
// (drevMultiJoin.cpp, drevMultiRaw.cpp).
void drevMulti_DoSendPlayerInfo(int playerNum, int netId, int destination);
int drevMulti_DoSendJoinRequest(int hostId);
int drevMulti_DoSendRaw(drevNetMsgRec* msg, int target);
int drevMulti_DoReceiveRaw(drevNetMsgRec* msg);

// Join synchronisation (drevMultiJoin.cpp).
void drevMultiJoin_Cancel(int joinerId);
void drevMultiJoin_Step(uint32_t frameMs);
// The host's watch over the slots it has given and not yet seen taken.
void drevMultiJoin_WatchWords();
void drevMultiJoin_SendReply(int target, uint32_t code, float value);
int drevMultiJoin_TransportLists(int netId);
int drevMultiJoin_Rejoin(uint32_t* ownIdOut);
// Whether the game holds the transport player: its slot is in the game (the
// call drevMulti_Startup hands the transport). A joiner being brought in, or
// one that has not yet taken the slot it was given, counts against no limit
// of the transport's: the game answers a join it has no room for, and a slot
// not taken gives way to a new joiner.
bool drevMultiJoin_HoldsPlayer(uint32_t netId);
// The host lets a machine go: it is told so (a kick) and remembered, so that
// whatever it sends later is answered with the news again and never takes
// it back in.
void drevMulti_LetGo(int netId, const char* why);
// Whether the host let the machine go.
bool drevMulti_WasLetGo(int netId);
// A datagram of bytes from a machine outside the game that the host does not
// take (one it let go, or a stranger's message that only players send): the
// machine is told again that it is not in the game when that is due.
void drevMulti_TellOutsider(int netId, uint32_t bytes);
// The join announcement of a player slot that became used (drevMulti.cpp).
void drevMulti_AnnounceJoin(int playerNum);
