// What the transport's parts share: the module state (the session, its
// players and members, the pending request and the inbox) and the small
// helpers every side uses to build, send and queue.
#pragma once
#include "Platform/platNet.h"
#include "Win95/stdNet.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

// A lobby start waits this many times a request's usual wait for a host that
// may still be starting.
constexpr int STDNET_LOBBY_ROUNDS = 5;
constexpr uint32_t STDNET_UNPROVEN_LOG_MS = 10000;

// An event sent to a member and not yet acknowledged.
struct stdNetUnacked {
    uint32_t seq;
    uint32_t lastSent;
    std::vector<uint8_t> bytes;
};

// A member of the session, as its host keeps it.
struct stdNetMember {
    bool active = false;
    platNetAddr addr{};
    uint32_t nextSeq = 1;
    std::deque<stdNetUnacked> unacked;
    bool hasCreate = false; // the last create request and its answer
    uint32_t createRequest = 0;
    uint32_t createdId = 0;
    uint32_t joinRequest = 0; // a leave names the join it ends
    uint32_t joinedAt = 0;    // clock of the join
    uint32_t lastHeard = 0;   // clock of its last datagram
    // The word the join's answer carried. A member that sends it back has
    // shown that it receives at its address: until then it is sent nothing
    // but the answers to its joins, each no larger than the join.
    uint32_t proof = 0;
    bool proven = false;
    bool hadPlayer = false;
    // A later join from the same address, which may be forged: the
    // membership stands until a datagram with this join's word comes.
    bool hasPending = false;
    uint32_t pendingRequest = 0;
    uint32_t pendingProof = 0;
};

// A membership the host let go, kept so that a member that could not hear
// the news when it went out (its program stopped past the silence limit) is
// told when it speaks again with the membership's word.
struct stdNetEnded {
    bool used = false;
    platNetAddr addr{};
    uint32_t proof = 0;
    uint32_t nextSeq = 0; // the sequence number the news carries
    uint32_t toldAt = 0;  // clock of the last telling
};

// Ended memberships kept at once: the oldest gives way, so nothing a peer
// does grows the table.
constexpr int STDNET_MAX_ENDED = 4 * STDNET_MAX_PLAYERS;

struct stdNetPlayerRec {
    stdNetPlayer player;
    int owner; // host: -1 the host itself, else a member index; member: -1 local, 0 remote
};

struct stdNetQueued {
    int code; // STDNET_RECV_MESSAGE or a system result
    uint32_t from;
    uint32_t to;
    uint32_t playerType; // system messages: 1 player, 2 group (dropped)
    std::vector<uint8_t> data;
};

struct stdNetGroup {
    uint32_t id;
    std::vector<uint32_t> players;
};

// The answer a request waits for.
struct stdNetWait {
    bool active = false;
    uint8_t kind = 0;
    uint32_t request = 0;
    platNetAddr from{};
    bool got = false;
    stdNetDatagram* reply = nullptr;
    uint32_t proof = 0; // the word an answer of a membership must carry
};

struct stdNetInner {
    bool started = false;
    uint16_t hostPort = STDNET_DEFAULT_PORT;
    std::string enumAddress;
    int waitSlices = 60; // three seconds in all by default
    int sliceMs = 50;
    platNetSocket* socket = nullptr;
    uint16_t socketPort = 0; // the port asked for at opening
    bool connected = false;
    stdNetSessionDesc desc{};
    std::vector<stdNetPlayerRec> players;
    uint32_t nextId = 0;
    uint32_t hostPlayerId = 0;
    stdNetMember members[STDNET_MAX_PLAYERS];
    stdNetEnded ended[STDNET_MAX_ENDED];
    int nextEnded = 0; // the slot the next ended membership takes
    std::vector<stdNetGroup> groups;
    // As a member.
    platNetAddr hostAddr{};
    uint32_t delivered = 0;
    std::map<uint32_t, std::vector<uint8_t>> early;
    std::u16string joinPassword;
    uint32_t joinRequest = 0;
    uint32_t proof = 0; // what the host's answer to the join carried
    uint32_t lastKeepAlive = 0;
    bool lost = false; // the host said the session is over, or let this member go
    // Datagrams from a peer's address without its membership's word: how
    // many, and when the last line about them was written.
    uint32_t unproven = 0;
    bool unprovenNoted = false;
    uint32_t unprovenNotedAt = 0;
    // Enumeration: where each listed session answered from, and the answers
    // gathered since the last request (the transport may be served between
    // two calls of an asynchronous search).
    bool enumerating = false;
    platNetAddr sessionAddr[STDNET_MAX_SESSIONS]{};
    int numFound = 0;
    stdNetSessionDesc found[STDNET_MAX_SESSIONS]{};
    platNetAddr foundAddr[STDNET_MAX_SESSIONS]{};
    uint32_t nextRequest = 0;
    stdNetWait wait;
    std::deque<stdNetQueued> inbox;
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

extern stdNetInner stdNet_inner;

// 16-bit texts of at most cap characters.
size_t stdNet_Len16(const char16_t* s, size_t cap);
void stdNet_Copy16(char16_t* dest, const char16_t* src, size_t cap);
bool stdNet_Equal16(const char16_t* a, const char16_t* b, size_t cap);

// A datagram of the kind for the session or application GUID, every other field zero.
stdNetDatagram stdNet_Message(uint8_t kind, const uint8_t* guid);
bool stdNet_SendTo(const platNetAddr& to, const stdNetDatagram& m);
// Sends the request, then waits for its answer, sending again after each
// quiet slice. The answer is matched by kind, request id and sender.
bool stdNet_Request(const platNetAddr& to, stdNetDatagram& req, uint8_t replyKind, stdNetDatagram* reply);

// Drops a datagram from a peer's address that lacks its membership's word,
// with a line that counts them at most every STDNET_UNPROVEN_LOG_MS.
void stdNet_DropUnproven(uint8_t kind);

// What stdNet_Receive hands out next.
void stdNet_QueueSystem(int code, uint32_t id, uint32_t playerType);
void stdNet_QueueData(uint32_t from, uint32_t to, const uint8_t* data, int size);

// The socket: opening one for another port closes the one there is.
bool stdNet_OpenSocket(uint16_t port);
void stdNet_CloseSocket();
// Forgets the session, its players, members and news.
void stdNet_ResetSession();
