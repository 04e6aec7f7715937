// Joins that nobody can hold up, on the lossy link of netJoinLink.h: the
// host's bringing-in of a joiner ends whatever the joiner acknowledges, a
// flood of requests crowds no member's message out of the resend queues nor
// spends the host's message numbers, a machine the host let go hears of it
// again whatever it sends (and never gets more bytes back than it sent), and
// joiners that never take the slot they were given keep no real player out.
#include "netJoinLink.h"

#include <random>

namespace {

struct JoinHoldTest : HostJoinLossTest {
    // Every datagram of the joiner id to the host that the test says is lost.
    static std::function<Fate(const Datagram&)> FromJoinerLost(int joiner, std::function<bool(const Datagram&)> lost)
    {
        return [joiner, lost](const Datagram& d) { return d.from == joiner && lost(d) ? Fate::kLost : Fate::kDeliver; };
    }
    static int QueuedForSlot(int slot)
    {
        int n = 0;
        for (int i = 0; i < DREVNETMSG_SMALL_QUEUE; i++) {
            const drevNetMsgSmallEntry* e = drevNetMsg_SmallEntry(i);
            n += e->sequence != 0 && (e->ackMask & (1u << slot)) ? 1 : 0;
        }
        return n;
    }
    static int QueuedCount() { return drevNetMsg_NumQueued(1) + drevNetMsg_NumQueued(0); }
};

// A joiner that asks every two seconds and never acknowledges anything, or
// loses nine in ten of its acknowledgements, is brought in all the same or
// let go: the host's bringing-in ends within a bounded time, what the joiner
// sends adds nothing to the queues, and the next joiner gets its turn.
TEST_F(JoinHoldTest, ABringingInEndsWhateverTheJoinerAcknowledgesAndTheNextJoinerGetsItsTurn)
{
    struct Case {
        const char* what;
        int lostInTen;
    } cases[] = {{"it never acknowledges", 10}, {"it loses nine in ten acknowledgements", 9}};
    // The reliable messages of an undisturbed join: the world's records, the
    // list and the slot.
    std::set<uint16_t> reliable;
    {
        ScriptedJoiner joiner;
        gLink.anyFate = [&](const Datagram& d) {
            if (d.from == kHost && d.to == kJoiner && d.Sequence())
                reliable.insert(d.Sequence());
            return Fate::kDeliver;
        };
        Run(joiner);
        ASSERT_TRUE(joiner.joined);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        std::mt19937 random(7);
        gLink.anyFate = FromJoinerLost(kJoiner, [&](const Datagram& d) {
            return d.Id() == DREVNETMSG_ACK && (int)(random() % 10) < c.lostInTen;
        });
        ScriptedJoiner first;
        ScriptedJoiner next(104);
        next.nextRequestMs = 500; // it asks while the first one is being brought in
        uint32_t syncEndMs = 0;
        int mostQueued = 0;
        RunAll({&first, &next}, 120000, [&] {
            mostQueued = std::max(mostQueued, QueuedForSlot(kSlot));
            if (!syncEndMs && gLink.now > 1000 && !drevMulti_state.sync.bRunning)
                syncEndMs = gLink.now;
            return next.joined && (InGameHere(kSlot + 1, 104) || InGameHere(kSlot, 104));
        });
        ASSERT_NE(syncEndMs, 0u) << "the first joiner's bringing-in never ended";
        EXPECT_LT(syncEndMs, 35000u) << "the bringing-in ends once every copy of what it waits for has gone out";
        EXPECT_TRUE(first.joined || first.kicked) << "the first joiner is in the game or told it is not";
        EXPECT_TRUE(next.joined) << "the next joiner never got its turn";
        EXPECT_TRUE(InGameHere(kSlot + 1, 104) || InGameHere(kSlot, 104));
        // What waits for the joiner is what any join sends it.
        EXPECT_LE(mostQueued, (int)reliable.size()) << "the joiner's repeated requests queued answers";
    }
}

// A machine sends 100 join requests in every frame for three seconds: the
// joiner being brought in, or Birch, who plays. Meanwhile the host sends
// Dara a reliable message whose first three copies are lost: its fourth
// copy still goes out and reaches her, the queues do not fill, and the
// flood spends none of the host's message numbers.
TEST_F(JoinHoldTest, AFloodOfJoinRequestsCrowdsNoMembersMessageOutAndSpendsNoNumbers)
{
    for (int flooder : {kJoiner, kBirch}) {
        SCOPED_TRACE(flooder == kJoiner ? "the joiner floods" : "Birch floods");
        TearDown();
        SetUp();
        SetName(3, u"Dara");
        drevPlayer_JoinSlot(3, kDara);
        ScriptedJoiner joiner;
        ScriptedJoiner birch(kBirch); // Birch's requests, from a machine already in the game
        birch.askEveryMs = 1u << 30;
        birch.nextRequestMs = 1u << 30;
        ScriptedJoiner& flood = flooder == kJoiner ? joiner : birch;
        RunAll({&joiner, &birch}, 20000, [] { return drevMulti_state.sync.bRunning != 0; });
        ASSERT_TRUE(drevMulti_state.sync.bRunning);
        flood.floodPerFrame = 100;
        flood.floodUntilMs = gLink.now + 3000;
        RunAll({&joiner, &birch}, 300);

        // The message to Dara, its first three copies lost.
        drevNetMsgRec& msg = drevNetMsg_msg;
        msg = drevNetMsgRec{};
        msg.id = DREVNETMSG_CHAT;
        msg.length = 8;
        drevNetMsg_Send(&msg, kDara, DREVNETMSG_OUT_NETWORK, 1);
        const uint16_t sequence = msg.sequence;
        ASSERT_NE(sequence, 0);
        int copies = 0;
        gLink.anyFate = [&](const Datagram& d) {
            return d.to == kDara && d.Sequence() == sequence && ++copies <= 3 ? Fate::kLost : Fate::kDeliver;
        };
        // The first copy went out before the fate was set: it is lost by hand.
        std::erase_if(gLink.onTheWay, [&](const Datagram& d) { return d.to == kDara && d.Sequence() == sequence; });
        copies = 1;
        const uint16_t numbersBefore = drevNetMsg_NextSequence();
        int mostQueued = 0;
        RunAll({&joiner, &birch}, 12000, [&] {
            mostQueued = std::max(mostQueued, QueuedCount());
            return false;
        });
        EXPECT_TRUE(gDara.seen.count({kHost, sequence})) << "the message to Dara went out " << copies << " times";
        EXPECT_GE(copies, 4);
        EXPECT_LT(mostQueued, 32) << "the flood filled the queues";
        EXPECT_LT((uint16_t)(drevNetMsg_NextSequence() - numbersBefore), 40) << "the flood spent message numbers";
        EXPECT_GT(gLink.sentCount[flood.id], 9000) << "the flood was sent";
    }
}

// Whatever a machine outside the game sends the host, it is told again that
// it is not in the game at most once a second, in no more bytes than it has
// sent since it was last told, and within a few seconds of its sending.
TEST_F(JoinHoldTest, AMachineOutsideTheGameIsToldAgainAtMostOnceASecondAndInNoMoreBytesThanItSent)
{
    struct Case {
        const char* what;
        int id;
        bool letGo;      // given a slot that it never takes, and let go 20 s later (its kick lost)
        uint16_t sends;  // what it sends every 30 ms, from the twentieth second on
        int payload;
    } cases[] = {
        {"a joiner let go that keeps asking", kJoiner, true, DREVNETMSG_JOINREQUEST, -1},
        {"a joiner let go that only acknowledges", kJoiner, true, DREVNETMSG_ACK, 2},
        {"a stranger's empty messages", 110, false, DREVNETMSG_CHAT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ScriptedJoiner joiner(c.id);
        joiner.saysWord = false;
        if (!c.letGo)
            joiner.nextRequestMs = 1u << 30; // it never asks
        // Every kick before the 30th second is lost.
        gLink.anyFate = [](const Datagram& d) {
            return d.Id() == DREVNETMSG_KICK && gLink.now < 30000 ? Fate::kLost : Fate::kDeliver;
        };
        RunAll({&joiner}, 20000);
        if (c.letGo) {
            ASSERT_EQ(joiner.slot, kSlot);
            RunAll({&joiner}, 6000, [&] { return drevPlayer_aPlayers[kSlot].netId == 0; });
            ASSERT_EQ(drevPlayer_aPlayers[kSlot].netId, 0) << "the slot is taken back";
        }
        // From now on it sends its datagram every frame.
        const std::vector<uint8_t> body =
            c.payload < 0 ? Body(c.sends, 0, netTest_JoinRequest("test.qxl", kChecksum))
                          : Body(c.sends, 0, std::vector<uint8_t>((size_t)c.payload, 1));
        const int bytesBefore = gLink.sentBytes[c.id];
        std::vector<uint32_t> kicksAt;
        int bytesToIt = 0;
        gLink.anyFate = [&](const Datagram& d) {
            bytesToIt += d.to == c.id ? (int)d.body.size() : 0;
            if (d.Id() == DREVNETMSG_KICK && d.to == c.id)
                kicksAt.push_back(gLink.now);
            return d.Id() == DREVNETMSG_KICK && gLink.now < 30000 ? Fate::kLost : Fate::kDeliver;
        };
        const uint32_t startMs = gLink.now;
        joiner.nextRequestMs = 1u << 30;
        RunAll({&joiner}, 15000, [&] {
            gLink.Send(c.id, kHost, body);
            return false;
        });
        EXPECT_TRUE(joiner.kicked) << "it never heard that it is not in the game";
        EXPECT_LE(joiner.kickedMs, 33000u) << "it heard too late of it";
        ASSERT_FALSE(kicksAt.empty());
        for (size_t i = 1; i < kicksAt.size(); i++)
            EXPECT_GE(kicksAt[i] - kicksAt[i - 1], 1000u) << "told twice within a second";
        EXPECT_LE(kicksAt.size(), (size_t)((gLink.now - startMs) / 1000 + 1));
        EXPECT_LE(bytesToIt, gLink.sentBytes[c.id] - bytesBefore) << "more bytes back than it sent";
        EXPECT_EQ(drevPlayer_aPlayers[kSlot].netId, 0) << "nothing it sends takes it back in";
        EXPECT_FALSE(drevMulti_state.sync.bRunning);
    }
}

// Three joiners that take the slots they are given and never say so fill a
// game of four: a real player who asks then is in the game within a few
// seconds, the slot given longest ago making way for him, even when the
// others come back under new ids each time they are let go.
TEST_F(JoinHoldTest, JoinersThatNeverTakeTheirSlotKeepNoRealPlayerOut)
{
    drevMulti_state.maxPlayers = 4;
    drevPlayer_FreeSlot(1); // Birch left: three starts are free
    std::vector<std::unique_ptr<ScriptedJoiner>> fakes;
    int nextFakeId = 120;
    auto newFake = [&] {
        fakes.push_back(std::make_unique<ScriptedJoiner>(nextFakeId++));
        fakes.back()->saysWord = false;
        fakes.back()->askEveryMs = 500;
    };
    for (int i = 0; i < 3; i++)
        newFake();
    auto all = [&](ScriptedJoiner* real) {
        std::vector<ScriptedJoiner*> v;
        for (auto& f : fakes)
            v.push_back(f.get());
        if (real)
            v.push_back(real);
        return v;
    };
    // The fakes take every free slot.
    RunAll(all(nullptr), 30000, [&] {
        int given = 0;
        for (int n = 1; n < 4; n++)
            given += drevPlayer_aPlayers[n].netId >= 120 ? 1 : 0;
        return given == 3;
    });
    for (int n = 1; n < 4; n++)
        ASSERT_GE(drevPlayer_aPlayers[n].netId, 120) << "slot " << n << " was not given to a fake";
    ScriptedJoiner real(105);
    real.nextRequestMs = gLink.now;
    const uint32_t askedMs = gLink.now;
    auto realInGame = [&] {
        for (int n = 1; n < 4; n++)
            if (InGameHere(n, 105))
                return true;
        return false;
    };
    for (uint32_t t = 0; t < 60000 && !realInGame(); t += kFrameMs) {
        Frame(all(&real));
        // A fake let go comes back at once under a new id.
        for (size_t i = 0; i < fakes.size(); i++)
            if (fakes[i]->kicked) {
                fakes.erase(fakes.begin() + (long)i);
                newFake();
                fakes.back()->nextRequestMs = gLink.now;
                break;
            }
    }
    ASSERT_TRUE(realInGame());
    EXPECT_TRUE(real.joined);
    EXPECT_LT(gLink.now - askedMs, 15000u) << "the real player waited too long";
}

// A real joiner through 120 ms and a quarter of its datagrams lost, either
// way, still ends in the game, in every one of a dozen runs.
TEST_F(JoinHoldTest, AJoinerThroughALossyLinkStillCompletes)
{
    for (unsigned seed = 1; seed <= 12; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TearDown();
        SetUp();
        std::mt19937 random(seed);
        gLink.anyFate = [&](const Datagram& d) {
            return (d.from == kJoiner || d.to == kJoiner) && random() % 4 == 0 ? Fate::kLost : Fate::kDeliver;
        };
        ScriptedJoiner joiner;
        RunAll({&joiner}, 60000, [&] { return joiner.joined && InGameHere(kSlot, kJoiner); });
        EXPECT_TRUE(joiner.joined);
        EXPECT_FALSE(joiner.kicked);
        EXPECT_TRUE(InGameHere(kSlot, kJoiner));
    }
}

} // namespace
