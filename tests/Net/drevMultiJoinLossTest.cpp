// Joins through a lossy link: each datagram of the session is 120 ms on the
// way, and one datagram of a join (or a few, where it takes two faults) is
// lost or comes 400 ms late, behind the ones sent after it. A join either
// ends in the game, as both machines see it, or on the joiner's screen with
// a line that says so; a joiner is never left half in.
//
// One side runs for real and the other is a script of what its machine
// sends. The host runs with a joiner (Cedr, id 103, given slot 2) that asks,
// acknowledges, takes its slot once a list has shown it who plays and says
// so to the players it knows. The joiner runs with a host (Ash, id 100) that
// sends the list and the slot together, and that asks again, or not, for a
// word of the joiner that does not come. Birch (id 101, slot 1) plays
// already and acknowledges what reaches it.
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
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kHost = 100, kBirch = 101, kJoiner = 103;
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

    void Send(int from, int to, std::vector<uint8_t> body)
    {
        Datagram d{from, to, std::move(body), now + kDelayMs};
        if (from >= kJoiner || to >= kJoiner) {
            const Fate f = fate ? fate(d, counted) : Fate::kDeliver;
            counted++;
            joins.push_back({d.Id(), from});
            if (f == Fate::kLost)
                return;
            if (f == Fate::kLate)
                d.dueMs += kLateMs;
        }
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

struct Case {
    std::string what;
    FateOf fate;
    bool needsAsking = false; // only a host that asks again for the joiner's word gets through
};

// Every datagram of an undisturbed join (its id and sender) in turn, lost and late.
std::vector<Case> EachDatagram(const std::vector<std::pair<uint16_t, int>>& join)
{
    std::vector<Case> cases;
    for (int i = 0; i < (int)join.size(); i++)
        for (Fate f : {Fate::kLost, Fate::kLate})
            cases.push_back({"datagram " + std::to_string(i) + " (message " + std::to_string(join[i].first) +
                                 " from " + std::to_string(join[i].second) + ") " +
                                 (f == Fate::kLost ? "lost" : "late"),
                             [i, f](const Datagram&, int index) { return index == i ? f : Fate::kDeliver; }});
    return cases;
}

// The faults it takes two of: the host's first list to the joiner (with the
// answer to its request) lost, and the second (with its slot) lost or late.
std::vector<Case> TwoListFaults()
{
    auto nthList = [](int n, Fate f) -> FateOf {
        return [n, f, seen = 0](const Datagram& d, int) mutable {
            if (d.from != kHost || d.Id() != DREVNETMSG_PLAYERLIST)
                return Fate::kDeliver;
            return ++seen == n ? f : Fate::kDeliver;
        };
    };
    auto both = [](FateOf a, FateOf b) -> FateOf {
        return [a, b](const Datagram& d, int i) {
            const Fate fa = a(d, i), fb = b(d, i);
            return fa != Fate::kDeliver ? fa : fb;
        };
    };
    return {{"both lists lost", both(nthList(1, Fate::kLost), nthList(2, Fate::kLost))},
            {"the first list lost, the second late", both(nthList(1, Fate::kLost), nthList(2, Fate::kLate))}};
}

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

// A host's list of four slots: the host (slot 0), Birch (slot 1), the
// joiner's slot as the host sees it, and a free start.
std::vector<uint8_t> List(bool joinerInGame)
{
    return netTest_PlayerList(kHost, {{kHost, "Ash"}, {kBirch, "Birch"}, {joinerInGame ? kJoiner : 0, "Cedr"}, {0, ""}});
}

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

// Birch acknowledges what reaches it and says nothing else.
Inbox gBirch;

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
    template <class Script> void Deliver(Script& script)
    {
        for (const Datagram& d : gLink.Due()) {
            if (d.to == gOwnId)
                gNet.inbox.push_back({d.from, d.body});
            else if (d.to == kBirch)
                gBirch.Take(kBirch, d, nullptr);
            else if (d.to == script.id)
                script.Receive(d);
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
                joined = true;
                slot = n;
                SayWord(true);
            } else if (n == slot) {
                SayWord(false);
            }
            return;
        }
        case DREVNETMSG_KICK:
            kicked = kicked || r.S32() == id;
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
    void Tick()
    {
        if (!joined && !kicked && (int32_t)(gLink.now - nextRequestMs) >= 0) {
            nextRequestMs = gLink.now + 2000;
            gLink.Send(id, kHost, Body(DREVNETMSG_JOINREQUEST, 0, netTest_JoinRequest("test.qxl", kChecksum)));
        }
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
        for (uint32_t t = 0; t < maxMs; t += kFrameMs) {
            gLink.now = drevClock.totalMs + kFrameMs;
            drevMain_SetGameTime(gLink.now);
            Deliver(joiner);
            drevNetMsg_ProcessIncoming();
            drevMulti_Tick(kFrameMs);
            joiner.Tick();
            if (Settled(joiner))
                return;
        }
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

// Every datagram of the join in turn, lost and late, and the faults that
// take two (the host's first and second lists to the joiner): the joiner
// has every record of the changed world, knows who plays when it takes its
// slot, and is in the game on both machines.
TEST_F(HostJoinLossTest, AJoinEndsInTheGameWhicheverDatagramIsLostOrLate)
{
    ScriptedJoiner undisturbed;
    Run(undisturbed);
    ASSERT_TRUE(undisturbed.joined);
    ASSERT_TRUE(InGameHere(kSlot, kJoiner));
    const std::set<std::pair<uint16_t, std::vector<uint8_t>>> records = undisturbed.records;
    const std::set<uint16_t> kinds = [&] {
        std::set<uint16_t> k;
        for (const auto& r : records)
            k.insert(r.first);
        return k;
    }();
    ASSERT_EQ(kinds, (std::set<uint16_t>{DREVNETMSG_SURFACESTATE, DREVNETMSG_SECTORSTATE, DREVNETMSG_THINGSTATE,
                                          DREVNETMSG_FULLTHING, DREVNETMSG_DESTROYTHING}))
        << "the join carries every kind of record";
    std::vector<Case> cases = EachDatagram(gLink.joins);
    for (Case& c : TwoListFaults())
        cases.push_back(std::move(c));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        gLink.fate = c.fate;
        ScriptedJoiner joiner;
        Run(joiner);
        EXPECT_TRUE(joiner.joined);
        EXPECT_FALSE(joiner.kicked);
        EXPECT_TRUE(InGameHere(kSlot, kJoiner)) << "the host has the joiner in the game";
        EXPECT_EQ(joiner.slot, kSlot);
        EXPECT_FALSE(joiner.slotBeforeList) << "the host named the slot before the joiner knew who plays";
        for (const auto& r : records)
            EXPECT_TRUE(joiner.records.count(r)) << "a record of message " << r.first << " never reached the joiner";
    }
}

// The joiner's word of its player is lost, every copy of it: the host asks
// again, and takes the word then. When no word comes at all, the host lets
// the slot go after twenty seconds and sends the joiner out (its game says
// so and ends the level); the slot is free for the next join.
TEST_F(HostJoinLossTest, AJoinerWhoseWordIsLostIsAskedAgainAndOneThatNeverSaysItIsSentOut)
{
    // Every message 33 the joiner sends before the time given is lost.
    auto wordsLostUntil = [](uint32_t untilMs) {
        return [untilMs](const Datagram& d, int) {
            return d.from == kJoiner && d.Id() == DREVNETMSG_PLAYERINFO && gLink.now < untilMs ? Fate::kLost
                                                                                                : Fate::kDeliver;
        };
    };
    {
        SCOPED_TRACE("the first words lost");
        ScriptedJoiner joiner;
        gLink.fate = wordsLostUntil(16000); // beyond the resends of the words at the slot
        Run(joiner);
        EXPECT_TRUE(joiner.joined);
        EXPECT_FALSE(joiner.kicked);
        EXPECT_TRUE(InGameHere(kSlot, kJoiner));
    }
    TearDown();
    SetUp();
    {
        SCOPED_TRACE("no word at all");
        drevMulti_state.maxPlayers = 3; // a half-joined player holds the last place
        ScriptedJoiner joiner;
        gLink.fate = wordsLostUntil(UINT32_MAX);
        Run(joiner, 19000);
        EXPECT_EQ(drevPlayer_aPlayers[kSlot].netId, kJoiner) << "the slot is held while the host waits";
        EXPECT_FALSE(joiner.kicked);
        Run(joiner, 6000);
        EXPECT_TRUE(joiner.kicked) << "the joiner is told";
        EXPECT_EQ(drevPlayer_aPlayers[kSlot].netId, 0) << "the slot is free";
        EXPECT_FALSE(drevPlayer_aPlayers[kSlot].flags & DREVPLAYER_IN_USE);

        // The player starts its program again and joins afresh.
        gLink.fate = nullptr;
        ScriptedJoiner again(104);
        Run(again);
        EXPECT_TRUE(again.joined);
        EXPECT_TRUE(InGameHere(kSlot, 104));
    }
}

// A joiner that goes away during its join (the transport says its player is
// gone) leaves records the host was still sending it again; the next joiner,
// who takes the same slot at once, is sent none of them.
TEST_F(HostJoinLossTest, TheNextJoinerOfASlotIsSentNothingThatWaitedForTheLastOne)
{
    ScriptedJoiner gone;
    // It asks and hears, and none of its acknowledgements comes through.
    std::set<uint16_t> toGone;
    gLink.fate = [&toGone](const Datagram& d, int) {
        if (d.to == kJoiner && d.Sequence())
            toGone.insert(d.Sequence());
        return d.from == kJoiner && d.Id() == DREVNETMSG_ACK ? Fate::kLost : Fate::kDeliver;
    };
    Run(gone, 600);
    ASSERT_TRUE(drevMulti_state.sync.bRunning);
    ASSERT_GT(drevNetMsg_NumQueued(1) + drevNetMsg_NumQueued(0), 0);
    drevMulti_PlayerLeft(kJoiner);
    ScriptedJoiner next(104);
    std::set<uint16_t> toNext;
    gLink.fate = [&toNext](const Datagram& d, int) {
        if (d.to == 104 && d.Sequence())
            toNext.insert(d.Sequence());
        return Fate::kDeliver;
    };
    Run(next);
    EXPECT_TRUE(next.joined);
    EXPECT_TRUE(InGameHere(kSlot, 104));
    for (uint16_t sequence : toNext)
        EXPECT_FALSE(toGone.count(sequence)) << "message " << sequence << " of the last joiner's join";
}

// ---- The joiner, with a scripted host -----------------------------------------------------

// Ash's machine as a host that gives the list and the slot together (both
// reliable) and names the slot again when a known joiner asks; one that
// asks again also names it while the joiner's word does not come.
struct ScriptedHost {
    int id = kHost;
    bool asksAgain = true;
    Inbox inbox;
    Reliable out{kHost};
    bool accepted = false, completed = false, heardWord = false;
    uint32_t stepMs = 0, completedMs = 0;
    int asks = 0;

    void Receive(const Datagram& d)
    {
        if (!inbox.Take(kHost, d, &out))
            return;
        const std::vector<uint8_t> p = d.Payload();
        stdByteReader r(p.data(), p.size());
        if (d.Id() == DREVNETMSG_JOINREQUEST) {
            if (completed) {
                out.Send(kJoiner, DREVNETMSG_PLAYERINFO, netTest_PlayerInfo(kSlot, kJoiner, u"Cedr"));
            } else if (!accepted) {
                accepted = true;
                stepMs = gLink.now + 300;
                stdByteWriter answer;
                answer.U32(0);
                answer.F32(0.25f);
                gLink.Send(kHost, kJoiner, Body(DREVNETMSG_JOINREPLY, 0, answer.bytes));
                gLink.Send(kHost, kJoiner, Body(DREVNETMSG_PLAYERLIST, 0, List(false)));
            }
        } else if (d.Id() == DREVNETMSG_PLAYERINFO && r.U32() == (uint32_t)kSlot && r.S32() == kJoiner &&
                   !heardWord) {
            heardWord = true;
            gLink.Send(kHost, kJoiner, Body(DREVNETMSG_PLAYERLIST, 0, List(true)));
        }
    }
    void Tick()
    {
        if (accepted && !completed && (int32_t)(gLink.now - stepMs) >= 0) {
            completed = true;
            completedMs = gLink.now;
            out.Send(kJoiner, DREVNETMSG_PLAYERLIST, List(false));
            out.Send(kJoiner, DREVNETMSG_PLAYERINFO, netTest_PlayerInfo(kSlot, kJoiner, u"Cedr"));
        }
        if (asksAgain && completed && !heardWord && asks < 3 &&
            gLink.now - completedMs >= 5000u * (uint32_t)(asks + 1)) {
            asks++;
            out.Send(kJoiner, DREVNETMSG_PLAYERINFO, netTest_PlayerInfo(kSlot, kJoiner, u"Cedr"));
        }
        out.Tick();
    }
};

struct JoinerJoinLossTest : JoinLossFixture {
    void SetUp() override
    {
        JoinLossFixture::SetUp();
        gOwnId = kJoiner;
        drevMulti_bHost = 0;
        drevMulti_state.ownId = kJoiner;
        drevPlayer_localNum = 0;
        drevGameState[DREVGAME_SESSION] |= DREVGAME_JOINING;
    }
    static bool Joining() { return (drevGameState[DREVGAME_SESSION] & DREVGAME_JOINING) != 0; }
    static bool OwnSlotInGame()
    {
        const drevPlayerRec& p = drevPlayer_aPlayers[kSlot];
        return drevPlayer_localNum == kSlot && (p.flags & DREVPLAYER_IN_USE) && p.netId == kJoiner;
    }
    // The waiting screen asks every two seconds and takes what comes; once
    // the join completes, the level starts (and this machine says so), and
    // the game receives every frame. leftGame: the own slot left the game
    // after the join had taken it.
    void Run(ScriptedHost& host, bool* leftGame, uint32_t maxMs = 40000)
    {
        uint32_t nextRequestMs = 0;
        bool started = false;
        for (uint32_t t = 0; t < maxMs; t += kFrameMs) {
            gLink.now += kFrameMs;
            drevMain_SetGameTime(drevClock.totalMs + kFrameMs);
            Deliver(host);
            if (Joining() && (int32_t)(gLink.now - nextRequestMs) >= 0) {
                nextRequestMs = gLink.now + 2000;
                drevMulti_SendJoinRequest(kHost);
            }
            drevNetMsg_ProcessIncoming();
            if (!Joining() && !started) {
                started = true;
                drevMain_StartLevel();
            }
            *leftGame = *leftGame || (started && !OwnSlotInGame());
            host.Tick();
            if (started && host.heardWord && gLink.onTheWay.empty() && host.out.entries.empty() &&
                drevNetMsg_NumQueued(1) == 0 && drevNetMsg_NumQueued(0) == 0)
                return;
        }
    }
};

// Every datagram of the join in turn, lost and late, and the faults that
// take two (the host's first and second lists): the joiner takes its slot,
// keeps it in the game, and its word of its player reaches the host, whether
// the host asks again for a word that does not come or not.
TEST_F(JoinerJoinLossTest, AJoinerEndsInTheGameWhicheverDatagramIsLostOrLate)
{
    ScriptedHost undisturbed;
    bool left = false;
    Run(undisturbed, &left);
    ASSERT_TRUE(undisturbed.heardWord);
    ASSERT_TRUE(OwnSlotInGame());
    std::vector<Case> cases = EachDatagram(gLink.joins);
    for (Case& c : TwoListFaults())
        cases.push_back(std::move(c));
    // Beyond its resends: only a host that asks again hears it.
    cases.push_back({"every word of the joiner at its level start lost",
                     [](const Datagram& d, int) {
                         return d.from == kJoiner && d.Id() == DREVNETMSG_PLAYERINFO && gLink.now < 12000
                                    ? Fate::kLost
                                    : Fate::kDeliver;
                     },
                     true});

    for (bool asksAgain : {true, false}) {
        for (const Case& c : cases) {
            if (c.needsAsking && !asksAgain)
                continue;
            SCOPED_TRACE(c.what + (asksAgain ? ", a host that asks again" : ", a host that does not ask again"));
            TearDown();
            SetUp();
            gLink.fate = c.fate;
            ScriptedHost host;
            host.asksAgain = asksAgain;
            bool leftGame = false;
            Run(host, &leftGame);
            EXPECT_FALSE(Joining());
            EXPECT_TRUE(OwnSlotInGame());
            EXPECT_FALSE(leftGame) << "the own slot left the game after the join";
            EXPECT_TRUE(host.heardWord) << "the host never heard the joiner's word of its player";
        }
    }
}

} // namespace
