// A lossy link between a host that runs for real and the machines of a
// join, scripted: each datagram of the session is 120 ms on the way, and a
// test decides the fate of any datagram (lost, or 400 ms late behind the
// ones sent after it).
//
// The host (Ash, id 100) runs with scripted joiners (Cedr, id 103, given
// slot 2, and others from id 104) that ask, acknowledge, take their slot
// once a list has shown them who plays and say so to the players they know.
// Birch (id 101, slot 1) plays already and acknowledges what reaches it;
// Dara (id 102) does the same where a test gives her slot 3.
#pragma once
#include "Engine/drevMain.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdByteIO.h"
#include "Net/drevMulti.h"
#include "Net/drevMultiInternal.h"
#include "Net/drevNetMsg.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "netTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kHost = 100, kBirch = 101, kDara = 102, kJoiner = 103;
constexpr int kSlot = 2;
constexpr uint32_t kFrameMs = 30;
constexpr uint32_t kDelayMs = 120; // every datagram
constexpr uint32_t kLateMs = 400;  // one datagram more
constexpr uint32_t kChecksum = 77;

// ---- The link -----------------------------------------------------------------------------

struct Datagram {
    int from, to;
    std::vector<uint8_t> body; // the wire body: id, sequence, payload
    uint32_t dueMs;
    uint16_t Id() const { return (uint16_t)(body[0] | body[1] << 8); }
    uint16_t Sequence() const { return (uint16_t)(body[2] | body[3] << 8); }
    std::vector<uint8_t> Payload() const { return std::vector<uint8_t>(body.begin() + 4, body.end()); }
};

enum class Fate { kDeliver, kLost, kLate };

// The datagrams on their way. Those to or from a joiner are the join's:
// they are counted from 0 in the order they are sent, and a case's fate
// decides what happens to each.
struct Link {
    uint32_t now = 0;
    int counted = 0;
    std::function<Fate(const Datagram&, int index)> fate;
    std::vector<Datagram> onTheWay;
    std::vector<std::pair<uint16_t, int>> joins; // the join's datagrams: id and sender, in order

    // What happens to every datagram, whoever sends it (after the join's fate).
    std::function<Fate(const Datagram&)> anyFate;
    // Datagrams and bytes sent, by sender.
    std::map<int, int> sentCount, sentBytes;

    void Send(int from, int to, std::vector<uint8_t> body)
    {
        Datagram d{from, to, std::move(body), now + kDelayMs};
        sentCount[from]++;
        sentBytes[from] += (int)d.body.size();
        Fate f = Fate::kDeliver;
        if (from >= kJoiner || to >= kJoiner) {
            f = fate ? fate(d, counted) : Fate::kDeliver;
            counted++;
            joins.push_back({d.Id(), from});
        }
        if (f == Fate::kDeliver && anyFate)
            f = anyFate(d);
        if (f == Fate::kLost)
            return;
        if (f == Fate::kLate)
            d.dueMs += kLateMs;
        onTheWay.push_back(std::move(d));
    }
    std::vector<Datagram> Due()
    {
        std::stable_sort(onTheWay.begin(), onTheWay.end(),
                         [](const Datagram& a, const Datagram& b) { return a.dueMs < b.dueMs; });
        std::vector<Datagram> due;
        while (!onTheWay.empty() && onTheWay.front().dueMs <= now) {
            due.push_back(std::move(onTheWay.front()));
            onTheWay.erase(onTheWay.begin());
        }
        return due;
    }
};
Link gLink;

using FateOf = std::function<Fate(const Datagram&, int index)>;

// The raw send of the machine that runs for real: a message to one id, or
// to every player its table has in the game.
int gOwnId = 0;
int SendFromHere(drevNetMsgRec* msg, int target)
{
    const std::vector<uint8_t> body =
        Body(msg->id, msg->sequence, std::vector<uint8_t>(msg->payload, msg->payload + msg->length));
    if (target != DREVNETMSG_TO_ALL) {
        gLink.Send(gOwnId, target, body);
        return 1;
    }
    for (int n = 0; n < drevPlayer_numPlayers && n < DREVPLAYER_MAX; n++)
        if (drevNetMsg_PlayerInUse(n) && drevNetMsg_PlayerNetId(n) != gOwnId)
            gLink.Send(gOwnId, drevNetMsg_PlayerNetId(n), body);
    return 1;
}

// Reliable messages of a scripted machine: sent again every 1700 ms until
// acknowledged, at most six times more.
struct Reliable {
    explicit Reliable(int sender) : from(sender) {}
    int from;
    uint16_t next = 1;
    struct Entry {
        int to;
        uint16_t sequence;
        std::vector<uint8_t> body;
        uint32_t lastMs;
        uint32_t resends;
    };
    std::vector<Entry> entries;

    void Send(int to, uint16_t id, const std::vector<uint8_t>& payload)
    {
        const uint16_t sequence = next++;
        entries.push_back({to, sequence, Body(id, sequence, payload), gLink.now, 0});
        gLink.Send(from, to, entries.back().body);
    }
    void Acknowledged(int by, uint16_t sequence)
    {
        std::erase_if(entries, [&](const Entry& e) { return e.to == by && e.sequence == sequence; });
    }
    void Tick()
    {
        for (Entry& e : entries)
            if (gLink.now - e.lastMs >= DREVNETMSG_RESEND_MS) {
                e.lastMs = gLink.now;
                e.resends++;
                gLink.Send(from, e.to, e.body);
            }
        std::erase_if(entries, [](const Entry& e) { return e.resends >= DREVNETMSG_MAX_RESENDS; });
    }
};

// What a scripted machine does with a datagram first: a reliable one is
// acknowledged, and handled once; an acknowledgement clears its entry.
struct Inbox {
    std::set<std::pair<int, uint16_t>> seen;
    // False when the datagram is a copy already handled, or an acknowledgement.
    bool Take(int self, const Datagram& d, Reliable* out)
    {
        if (d.Id() == DREVNETMSG_ACK) {
            if (out)
                out->Acknowledged(d.from, (uint16_t)(d.body[4] | d.body[5] << 8));
            return false;
        }
        if (d.Sequence() == 0)
            return true;
        gLink.Send(self, d.from, Body(DREVNETMSG_ACK, 0, {d.body[2], d.body[3]}));
        return seen.insert({d.from, d.Sequence()}).second;
    }
};

// ---- Records ------------------------------------------------------------------------------

// Whether a list shows the host in the game.
bool ShowsHost(const std::vector<uint8_t>& list)
{
    stdByteReader r(list.data(), list.size());
    r.U32();
    r.S32();
    const int16_t count = r.S16();
    for (int n = 0; n < count && r.Ok(); n++) {
        const uint32_t flags = r.U32();
        if (!(flags & DREVPLAYER_CONNECTED))
            continue;
        const int32_t netId = r.S32();
        r.Span(16);
        r.U8();
        for (int k = 0; k < 4; k++)
            r.S16();
        if (netId == kHost && (flags & DREVPLAYER_IN_USE))
            return true;
    }
    return false;
}

// Birch acknowledges what reaches it and says nothing else; so does Dara,
// where a test has her play too.
Inbox gBirch, gDara;

void SetName(int n, const char16_t* name)
{
    const std::u16string s(name);
    std::copy(s.begin(), s.end(), drevPlayer_aPlayers[n].name);
    drevPlayer_aPlayers[n].name[s.size()] = 0;
}

struct JoinLossFixture : NetWorldFixture {
    JoinLossFixture() { makeLevel = netTest_FourStarts; }
    void SetUp() override
    {
        NetWorldFixture::SetUp();
        gLink = Link{};
        gBirch = Inbox{};
        gDara = Inbox{};
        // The layer addresses the players of the real table, a joiner through its slot.
        Spy(&drevNetMsg_calls.playerNetId, drevNetMsg_defaultCalls.playerNetId);
        Spy(&drevNetMsg_calls.playerInUse, drevNetMsg_defaultCalls.playerInUse);
        Spy(&drevMulti_calls.sendRaw, SendFromHere);
        Spy(&drevMulti_calls.sendKick, drevMulti_defaultCalls.sendKick);
        Spy(&drevMultiJoin_calls.transportLists, +[](int) { return 1; });
        gNet.hostNetId = kHost;
        drevMulti_state = drevMultiState{};
        drevMulti_state.bActive = 1;
        drevMulti_state.checksum = kChecksum;
        drevMulti_modeFlags = 0;
        drevMulti_hostId = kHost;
        drevPlayer_numPlayers = 4;
        for (int n = 0; n < 4; n++) {
            drevPlayer_ClearSlot(n);
            drevPlayer_FreeSlot(n);
        }
        drevGameState[DREVGAME_SESSION] |= DREVGAME_MULTIPLAYER;
        ClearLog();
    }
    void TearDown() override
    {
        drevMulti_state = drevMultiState{};
        drevMulti_bHost = 0;
        drevMulti_hostId = 0;
        NetWorldFixture::TearDown();
    }
    // The datagrams due now, each to its machine: the one here takes them on
    // its next receive; Birch and the script take theirs at once.
    template <class Script> void Deliver(Script& script) { Deliver(std::vector<Script*>{&script}); }
    template <class Script> void Deliver(const std::vector<Script*>& scripts)
    {
        for (const Datagram& d : gLink.Due()) {
            if (d.to == gOwnId)
                gNet.inbox.push_back({d.from, d.body});
            else if (d.to == kBirch)
                gBirch.Take(kBirch, d, nullptr);
            else if (d.to == kDara)
                gDara.Take(kDara, d, nullptr);
            for (Script* script : scripts)
                if (d.to == script->id)
                    script->Receive(d);
        }
    }
};

// ---- The host, with a scripted joiner -----------------------------------------------------

// Cedr's machine: asks every two seconds until it has its slot, takes the
// slot once a list has shown it the host, then says so (message 33) to the
// players it knows, and again to the host when the host names its slot again.
struct ScriptedJoiner {
    explicit ScriptedJoiner(int netId = kJoiner) : id(netId), out(netId) {}
    int id;
    Inbox inbox;
    Reliable out;
    uint32_t askEveryMs = 2000;
    bool saysWord = true;          // false: it never takes the slot it is given
    int floodPerFrame = 0;         // join requests more in every frame, until floodUntilMs
    uint32_t floodUntilMs = 0;
    uint32_t kickedMs = 0;         // when the first kick came
    int kicks = 0;
    uint32_t nextRequestMs = 0;
    bool knowsHost = false; // and Birch: a list shows them both
    bool joined = false, slotBeforeList = false, kicked = false;
    int slot = -1;
    std::set<std::pair<uint16_t, std::vector<uint8_t>>> records;

    void SayWord(bool toEveryone)
    {
        out.Send(kHost, DREVNETMSG_PLAYERINFO, netTest_PlayerInfo((uint32_t)slot, id, u"Cedr"));
        if (toEveryone)
            out.Send(kBirch, DREVNETMSG_PLAYERINFO, netTest_PlayerInfo((uint32_t)slot, id, u"Cedr"));
    }
    void Receive(const Datagram& d)
    {
        if (!inbox.Take(id, d, &out))
            return;
        const std::vector<uint8_t> p = d.Payload();
        stdByteReader r(p.data(), p.size());
        switch (d.Id()) {
        case DREVNETMSG_PLAYERLIST:
            knowsHost = knowsHost || ShowsHost(p);
            return;
        case DREVNETMSG_PLAYERINFO: {
            const int n = (int)r.U32();
            if (r.S32() != id)
                return;
            if (!joined) {
                slotBeforeList = slotBeforeList || !knowsHost;
                if (!knowsHost)
                    return; // waits for the list
                if (!saysWord) {
                    slot = n;
                    return;
                }
                joined = true;
                slot = n;
                SayWord(true);
            } else if (n == slot) {
                SayWord(false);
            }
            return;
        }
        case DREVNETMSG_KICK:
            if (r.S32() != id)
                return;
            kickedMs = kicked ? kickedMs : gLink.now;
            kicked = true;
            kicks++;
            return;
        case DREVNETMSG_SURFACESTATE:
        case DREVNETMSG_SECTORSTATE:
        case DREVNETMSG_THINGSTATE:
        case DREVNETMSG_FULLTHING:
        case DREVNETMSG_DESTROYTHING:
            records.insert({d.Id(), p});
            return;
        default:
            return;
        }
    }
    void Ask() { gLink.Send(id, kHost, Body(DREVNETMSG_JOINREQUEST, 0, netTest_JoinRequest("test.qxl", kChecksum))); }
    void Tick()
    {
        if (!joined && !kicked && (int32_t)(gLink.now - nextRequestMs) >= 0) {
            nextRequestMs = gLink.now + askEveryMs;
            Ask();
        }
        for (int i = 0; i < floodPerFrame && (int32_t)(gLink.now - floodUntilMs) < 0; i++)
            Ask();
        out.Tick();
    }
};

struct HostJoinLossTest : JoinLossFixture {
    void SetUp() override
    {
        JoinLossFixture::SetUp();
        gOwnId = kHost;
        drevMulti_bHost = 1;
        drevMulti_state.bTransportHost = 1;
        drevMulti_state.ownId = kHost;
        drevPlayer_localNum = 0;
        SetName(0, u"Ash");
        SetName(1, u"Birch");
        drevPlayer_JoinSlot(0, kHost);
        drevPlayer_MakeLocal(0);
        drevPlayer_JoinSlot(1, kBirch);
        // The world has changed since the level was loaded: a surface, a
        // sector, a thing made during the game and one removed.
        world->aSurfaces[2].flags |= DREVSURFACE_SYNC;
        world->aSectors[1].flags |= DREVSECTOR_SYNC;
        for (int i = 0; i <= world->lastThing; i++) {
            drevThingRec* t = &world->aThings[i];
            if (t->type != DREVTHING_PLAYER && drevThing_IsSyncable(t) && t->type != DREVTHING_WEAPON &&
                t->type != DREVTHING_EXPLOSION) {
                t->netId = DREVTHING_LEVEL_ID_LIMIT + (uint32_t)i;
                break;
            }
        }
        drevMulti_AddRemovedThing(5);
    }
    // Runs the host and the joiner until the join has settled (or maxMs
    // have passed): the host's frame is its receive pass and its tick.
    void Run(ScriptedJoiner& joiner, uint32_t maxMs = 40000)
    {
        RunAll({&joiner}, maxMs, [&] { return Settled(joiner); });
    }
    // Runs the host and the joiners for ms, or until the test says it is done.
    void RunAll(const std::vector<ScriptedJoiner*>& joiners, uint32_t ms, const std::function<bool()>& done = {})
    {
        for (uint32_t t = 0; t < ms; t += kFrameMs) {
            Frame(joiners);
            if (done && done())
                return;
        }
    }
    void Frame(const std::vector<ScriptedJoiner*>& joiners)
    {
        gLink.now = drevClock.totalMs + kFrameMs;
        drevMain_SetGameTime(gLink.now);
        Deliver(joiners);
        drevNetMsg_ProcessIncoming();
        drevMulti_Tick(kFrameMs);
        for (ScriptedJoiner* joiner : joiners)
            joiner->Tick();
    }
    bool Settled(const ScriptedJoiner& joiner) const
    {
        return (joiner.joined || joiner.kicked) && gLink.onTheWay.empty() && joiner.out.entries.empty() &&
               drevNetMsg_NumQueued(1) == 0 && drevNetMsg_NumQueued(0) == 0 && !drevMulti_state.sync.bRunning &&
               std::none_of(std::begin(drevMulti_state.handed), std::end(drevMulti_state.handed),
                            [](const drevMultiHanded& h) { return h.netId != 0; });
    }
    static bool InGameHere(int slot, int netId)
    {
        const drevPlayerRec& p = drevPlayer_aPlayers[slot];
        return (p.flags & DREVPLAYER_IN_USE) && p.netId == netId;
    }
};

} // namespace
