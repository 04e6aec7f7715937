// Joins through a lossy link: each datagram of the session is 120 ms on the
// way, and one datagram of a join (or a few, where it takes two faults) is
// lost or comes 400 ms late, behind the ones sent after it. A join either
// ends in the game, as both machines see it, or on the joiner's screen with
// a line that says so; a joiner is never left half in.
//
// One side runs for real and the other is a script of what its machine
// sends: the real host with scripted joiners (netJoinLink.h), and the real
// joiner with a host (Ash, id 100) that sends the list and the slot
// together, and that asks again, or not, for a word of the joiner that does
// not come.
#include "netJoinLink.h"

namespace {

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

// A host's list of four slots: the host (slot 0), Birch (slot 1), the
// joiner's slot as the host sees it, and a free start.
std::vector<uint8_t> List(bool joinerInGame)
{
    return netTest_PlayerList(kHost, {{kHost, "Ash"}, {kBirch, "Birch"}, {joinerInGame ? kJoiner : 0, "Cedr"}, {0, ""}});
}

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
