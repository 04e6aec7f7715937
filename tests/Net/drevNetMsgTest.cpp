/*
 * Tests the message layer over the fake transport from netTestUtil: sending, the reliable queues
 * and their resends, acknowledgements, duplicate detection, the handler table, stranger filtering
 * and raw receive. Each test uses the MsgTest fixture, which starts the core with log capture,
 * sets the clock, starts the net and puts a counting handler at kTestId. Tests then set up
 * players, send with SendReliable or inject datagrams with Deliver, and call
 * drevNetMsg_ProcessIncoming or Run. Afterwards they check what the fake transport sent, what is
 * queued and what the handler saw. The handler counters are globals, so SetUp resets them, and
 * TearDown removes the handler before stopping the net.
 */
#include "Net/drevNetMsg.h"

#include "Net/drevMulti.h"
#include "Net/drevMultiInternal.h"
#include "netTestUtil.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t kTestId = 50; // a game-layer slot the engine leaves empty

// Number of handler calls since SetUp. Tests use it to tell a dispatched message from one that was
// dropped before dispatch.
int gHandled;
std::vector<uint16_t> gHandledIds;
// Counts each dispatched message and records its id in arrival order.
int CountingHandler(drevNetMsgRec* msg)
{
    gHandled++;
    gHandledIds.push_back(msg->id);
    return 1;
}

struct MsgTest : ::testing::Test, NetFixture {
    // Static, so SetUp refills it for each test; the saved-game test copies it to build a hook set
    // with a capturing file write.
    static inline stdPlatformHooks hooks{};
    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hooks);
        // Sends errors, warnings and verbose lines to CaptureLog, so tests can check logged text;
        // this must happen before stdCore_Startup takes the hooks.
        hooks.printError = hooks.printWarning = hooks.printVerbose = CaptureLog;
        stdCore_Startup(&hooks);
        // Run and the queue-age tests advance the clock from here; TearDown puts it back to 0.
        drevClock.totalMs = 5000;
        gHandled = 0;
        gHandledIds.clear();
        StartNet();
        drevNetMsg_SetHandler(kTestId, CountingHandler);
    }
    void TearDown() override
    {
        drevNetMsg_SetHandler(kTestId, nullptr);
        StopNet();
        drevClock.totalMs = 0;
        stdCore_Shutdown();
    }
    // Fills the shared drevNetMsg_msg with kTestId and `length` bytes of 0xAB, then sends it
    // reliably over the network output and returns the result of Send. A length of 128 or more
    // goes to the large queue, as LargePayloadsTakeTheLargeQueue shows.
    int SendReliable(int target, uint32_t length = 3)
    {
        drevNetMsgRec& msg = drevNetMsg_msg;
        msg.id = kTestId;
        msg.length = length;
        memset(msg.payload, 0xAB, length);
        return drevNetMsg_Send(&msg, target, DREVNETMSG_OUT_NETWORK, 1);
    }
    // Runs receive loops for ms milliseconds in 100 ms frames.
    void Run(uint32_t ms)
    {
        // Steps in whole 100 ms frames, so a duration that is not a multiple of 100 rounds up:
        // Run(150) runs two frames.
        for (uint32_t t = 0; t < ms; t += 100) {
            drevClock.totalMs += 100;
            drevNetMsg_ProcessIncoming();
        }
    }
};

TEST_F(MsgTest, NothingGoesOutWithoutAnActiveOutputAndTheSendSucceeds)
{
    Players(2);
    // With the mask at 0 the send still reports success but puts nothing on the wire.
    drevNetMsg_outputMask = 0;
    EXPECT_EQ(SendReliable(-1), 1);
    drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
    // The send names only the save-game output while the mask holds only the network output.
    // Nothing goes out, so output needs a bit shared by the send and the mask.
    EXPECT_EQ(drevNetMsg_Send(&drevNetMsg_msg, -1, DREVNETMSG_OUT_SAVEGAME, 1), 1);
    EXPECT_TRUE(gNet.sent.empty());
    EXPECT_EQ(drevNetMsg_NumQueued(1), 0);
}

// A message nobody in the game waits for spends no number: what goes to
// machines outside the game cannot bring the numbers round to those the
// players still remember.
TEST_F(MsgTest, AReliableSendThatNobodyWaitsForGoesOutUnqueuedWithSequenceZeroAndSpendsNoNumber)
{
    // One player is only the local one, so a send to all has nobody to wait for, and 555 is no
    // player at all.
    Players(1);
    const uint16_t next = drevNetMsg_NextSequence();
    EXPECT_EQ(SendReliable(-1), 1);
    EXPECT_EQ(SendReliable(555), 1);
    ASSERT_EQ(gNet.sent.size(), 2u);
    EXPECT_EQ(gNet.sent[0].sequence, 0);
    EXPECT_EQ(gNet.sent[1].sequence, 0);
    EXPECT_EQ(drevNetMsg_NumQueued(1), 0);
    EXPECT_EQ(drevNetMsg_NextSequence(), next);
}

TEST_F(MsgTest, SequenceNumbersSkipZeroWhenTheCounterWraps)
{
    Players(2);
    // Queues a message per step, emptying the small queue whenever it fills so sends keep taking
    // numbers, until the counter reaches 65535.
    while (drevNetMsg_NextSequence() != 65535) {
        SendReliable(-1);
        if (drevNetMsg_NumQueued(1) == DREVNETMSG_SMALL_QUEUE)
            drevNetMsg_ClearQueues();
    }
    gNet.sent.clear();
    SendReliable(-1);
    SendReliable(-1);
    ASSERT_EQ(gNet.sent.size(), 2u);
    EXPECT_EQ(gNet.sent[0].sequence, 65535);
    // After 65535 comes 1, because 0 is the sequence of unqueued sends.
    EXPECT_EQ(gNet.sent[1].sequence, 1);
}

TEST_F(MsgTest, AnUnacknowledgedMessageGoesOutSevenTimesInAboutTenSecondsThenIsDropped)
{
    Players(2);
    const uint32_t start = drevClock.totalMs;
    SendReliable(101);
    EXPECT_EQ(drevNetMsg_NumQueued(1), 1);
    // The clock does not move between the send and Run, so the seventh send lands exactly six
    // resend intervals after the first.
    Run(15000);
    const std::vector<SentDatagram> sends = SentWithId(kTestId);
    ASSERT_EQ(sends.size(), 7u);
    EXPECT_EQ(sends.back().atMs - start, 6 * DREVNETMSG_RESEND_MS);
    for (const SentDatagram& d : sends)
        EXPECT_EQ(d.target, 101);
    EXPECT_EQ(drevNetMsg_NumQueued(1), 0);
}

TEST_F(MsgTest, TheAcknowledgementThatClearsTheLastBitFreesTheEntry)
{
    Players(3);
    SendReliable(-1);
    const uint16_t seq = gNet.sent.back().sequence;
    // With three players and slot 0 local, bits 1 and 2 stand for the two others. The
    // acknowledgement from 101 clears bit 1, leaving 0x4. The sequence travels low byte first.
    ASSERT_EQ(drevNetMsg_SmallEntry(0)->ackMask, 0x6u);
    Deliver(101, DREVNETMSG_ACK, 0, {(uint8_t)seq, (uint8_t)(seq >> 8)});
    drevNetMsg_ProcessIncoming();
    EXPECT_EQ(drevNetMsg_SmallEntry(0)->ackMask, 0x4u);
    EXPECT_EQ(drevNetMsg_NumQueued(1), 1);
    // An acknowledgement of another sequence, or from a stranger, changes nothing.
    Deliver(102, DREVNETMSG_ACK, 0, {(uint8_t)(seq + 1), 0});
    Deliver(555, DREVNETMSG_ACK, 0, {(uint8_t)seq, (uint8_t)(seq >> 8)});
    drevNetMsg_ProcessIncoming();
    EXPECT_EQ(drevNetMsg_NumQueued(1), 1);
    Deliver(102, DREVNETMSG_ACK, 0, {(uint8_t)seq, (uint8_t)(seq >> 8)});
    drevNetMsg_ProcessIncoming();
    EXPECT_EQ(drevNetMsg_NumQueued(1), 0);
}

TEST_F(MsgTest, LargePayloadsTakeTheLargeQueue)
{
    Players(2);
    // 127 and 128 bytes straddle the line between the small and large queues.
    SendReliable(-1, 127);
    SendReliable(-1, 128);
    EXPECT_EQ(drevNetMsg_NumQueued(1), 1);
    EXPECT_EQ(drevNetMsg_NumQueued(0), 1);
    EXPECT_EQ(drevNetMsg_LargeEntry(0)->length, 128u);
}

TEST_F(MsgTest, ADuplicateIsAcknowledgedTwiceAndHandledOnce)
{
    Players(2);
    Deliver(101, kTestId, 9, {1, 2});
    Deliver(101, kTestId, 9, {1, 2});
    // The return value counts both datagrams processed, even though the duplicate is only
    // acknowledged, not handled.
    EXPECT_EQ(drevNetMsg_ProcessIncoming(), 2);
    EXPECT_EQ(gHandled, 1);
    const std::vector<SentDatagram> acks = SentWithId(DREVNETMSG_ACK);
    ASSERT_EQ(acks.size(), 2u);
    for (const SentDatagram& a : acks) {
        EXPECT_EQ(a.target, 101);
        EXPECT_EQ(a.sequence, 0);
        EXPECT_EQ(a.payload, (std::vector<uint8_t>{9, 0}));
    }
    // The same sequence from another machine is a different message.
    gNet.netIds[2] = 102;
    drevPlayer_numPlayers = 3;
    Deliver(102, kTestId, 9);
    drevNetMsg_ProcessIncoming();
    EXPECT_EQ(gHandled, 2);
}

TEST_F(MsgTest, TheDuplicateRingForgetsAfterOneHundredTwentyEightMessages)
{
    Players(2);
    // RING+1 fresh sequences push 1 out of the ring. The repeat of 1 is handled again, and the
    // repeat of RING+1 is still remembered: RING+1 plus 1 gives RING+2 handled.
    for (uint16_t seq = 1; seq <= DREVNETMSG_RING + 1; seq++)
        Deliver(101, kTestId, seq);
    Deliver(101, kTestId, 1); // pushed out of the ring by the 129th
    Deliver(101, kTestId, DREVNETMSG_RING + 1);
    drevNetMsg_ProcessIncoming();
    EXPECT_EQ(gHandled, DREVNETMSG_RING + 2);
}

TEST_F(MsgTest, AFullQueueResendsItsOldestEntryOnceAndReplacesIt)
{
    Players(2);
    for (int i = 0; i < DREVNETMSG_SMALL_QUEUE; i++) {
        SendReliable(101);
        // Distinct send times make the queue's age order match the entry index.
        drevClock.totalMs += 1; // entry 0 is the oldest
    }
    ASSERT_EQ(drevNetMsg_NumQueued(1), DREVNETMSG_SMALL_QUEUE);
    const uint16_t oldest = drevNetMsg_SmallEntry(0)->sequence;
    gNet.sent.clear();
    // The overflowing send puts out two datagrams: a last resend of the oldest entry, then the new
    // message, which takes slot 0.
    SendReliable(101);
    EXPECT_EQ(drevNetMsg_NumQueued(1), DREVNETMSG_SMALL_QUEUE);
    ASSERT_EQ(gNet.sent.size(), 2u);
    EXPECT_EQ(gNet.sent[0].sequence, oldest);
    EXPECT_EQ(drevNetMsg_SmallEntry(0)->sequence, gNet.sent[1].sequence);
}

// A full queue keeps its room for the players in the game: a message for a
// player in the game takes the oldest entry that waits only for a newcomer
// (a slot not in the game), and a newcomer's message takes none: it goes out
// once, unnumbered, and every member's entry stays.
TEST_F(MsgTest, AFullQueueKeepsItsRoomForThePlayersInTheGame)
{
    Players(3);
    // Slot 2 stays out of the game while messages can still be sent to its id 102.
    gNet.inUse[2] = 0; // slot 2: a joiner being brought in
    for (int newcomers : {1, 0}) {
        SCOPED_TRACE(newcomers ? "the queue holds a newcomer's messages" : "the queue holds the members' messages");
        drevNetMsg_ClearQueues();
        for (int i = 0; i < DREVNETMSG_SMALL_QUEUE; i++) {
            // In the newcomers pass, odd entries wait for 102 and even ones for 101; in the
            // members pass every entry waits for 101.
            SendReliable(newcomers && i % 2 ? 102 : 101);
            drevClock.totalMs += 1; // entry 0 is the oldest
        }
        ASSERT_EQ(drevNetMsg_NumQueued(1), DREVNETMSG_SMALL_QUEUE);
        const uint16_t next = drevNetMsg_NextSequence();
        gNet.sent.clear();
        SendReliable(102);
        EXPECT_EQ(drevNetMsg_NumQueued(1), DREVNETMSG_SMALL_QUEUE);
        ASSERT_EQ(gNet.sent.size(), 1u);
        EXPECT_EQ(gNet.sent[0].sequence, 0) << "a newcomer's message is not queued in a full queue";
        EXPECT_EQ(drevNetMsg_NextSequence(), next);
        gNet.sent.clear();
        SendReliable(101);
        ASSERT_EQ(gNet.sent.size(), 2u) << "the entry given up goes out once more";
        // Entry 1 is the first odd entry, the oldest one waiting for the newcomer.
        const int taken = newcomers ? 1 : 0; // the oldest newcomer's entry, else the oldest of all
        EXPECT_EQ(gNet.sent[0].target, newcomers ? 102 : 101);
        EXPECT_EQ(drevNetMsg_SmallEntry(taken)->sequence, gNet.sent[1].sequence);
        int forMembers = 0;
        for (int i = 0; i < DREVNETMSG_SMALL_QUEUE; i++)
            forMembers += drevNetMsg_SmallEntry(i)->ackMask == 0x2u ? 1 : 0;
        EXPECT_EQ(forMembers, newcomers ? DREVNETMSG_SMALL_QUEUE / 2 + 1 : DREVNETMSG_SMALL_QUEUE);
    }
}

TEST_F(MsgTest, ALeaverLeavesTheMaskAtTheNextResend)
{
    Players(3);
    SendReliable(-1);
    // A zeroed net id marks player 2 as gone. At the next resend only 101 is sent to, and bit 2
    // drops from the mask.
    gNet.netIds[2] = 0; // player 2 left
    gNet.sent.clear();
    Run(DREVNETMSG_RESEND_MS);
    ASSERT_EQ(gNet.sent.size(), 1u);
    EXPECT_EQ(gNet.sent[0].target, 101);
    EXPECT_EQ(drevNetMsg_SmallEntry(0)->ackMask, 0x2u);
    // When nobody else is missing, the entry goes at that resend.
    gNet.netIds[1] = 0;
    Run(DREVNETMSG_RESEND_MS);
    EXPECT_EQ(drevNetMsg_NumQueued(1), 0);
}

TEST_F(MsgTest, ARefusedSendFailsButTheMessageStaysQueued)
{
    Players(2);
    // The fake transport refuses datagrams to 101. Send then returns 0, but the entry is kept for
    // its resends.
    gNet.refuseTo = 101;
    EXPECT_EQ(SendReliable(101), 0);
    EXPECT_EQ(drevNetMsg_NumQueued(1), 1);
}

TEST_F(MsgTest, StrangersAreDroppedAndKickedByAHostUnlessTheyJoin)
{
    struct Case {
        uint16_t id;
        bool bHost;
        bool bJoining;
        bool bHandled;
        bool bKicked;
    } cases[] = {
        {kTestId, true, false, false, true},   {kTestId, false, false, false, false},
        {kTestId, true, true, true, false},    {DREVNETMSG_PLAYERLIST, true, false, true, false},
        {DREVNETMSG_PLAYERINFO, true, false, true, false}, {DREVNETMSG_JOINREQUEST, true, false, true, false},
    };
    Players(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        gHandled = 0;
        gNet.kicked.clear();
        // Each case sets host role and session state afresh. Joining on a host lets a stranger's
        // message through. A non-host drops it without a kick, and the engine's join-time ids are
        // handled from strangers.
        drevMulti_bHost = c.bHost;
        drevGameState[DREVGAME_SESSION] = c.bJoining ? (uint32_t)DREVGAME_JOINING : 0u;
        // This overwrites the engine's own handlers for those ids, which is why the test ends by
        // shutting down and restarting the layer.
        drevNetMsg_SetHandler(c.id, CountingHandler);
        drevMulti_state = drevMultiState{};
        Deliver(777, c.id, 0, {0, 0, 0, 0}); // as many bytes as the kick
        drevNetMsg_ProcessIncoming();
        EXPECT_EQ(gHandled == 1, c.bHandled);
        EXPECT_EQ(gNet.kicked == std::vector<int>{777}, c.bKicked);
    }
    drevNetMsg_Shutdown();
    ASSERT_EQ(drevNetMsg_Startup(), 1); // puts the engine's handlers back
}

TEST_F(MsgTest, SenderZeroIsDroppedAndReceivingNeedsTheSwitch)
{
    Players(2);
    Deliver(0, kTestId, 0);
    // Sender 0 counts as processed but never reaches the handler.
    EXPECT_EQ(drevNetMsg_ProcessIncoming(), 1);
    EXPECT_EQ(gHandled, 0);
    // With the session switch off, nothing is processed and the return is 0.
    drevNetMsg_bSessionOpen = 0;
    Deliver(101, kTestId, 0);
    EXPECT_EQ(drevNetMsg_ProcessIncoming(), 0);
    EXPECT_EQ(gHandled, 0);
}

TEST_F(MsgTest, StopProcessingLeavesTheLoopAfterTheCurrentMessage)
{
    Players(2);
    // A lambda without captures converts to the handler's function pointer type. Each call stops
    // the loop after one message, so the two datagrams need two ProcessIncoming calls.
    drevNetMsg_SetHandler(kTestId, [](drevNetMsgRec*) {
        gHandled++;
        drevNetMsg_StopProcessing();
        return 1;
    });
    Deliver(101, kTestId, 0);
    Deliver(101, kTestId, 0);
    EXPECT_EQ(drevNetMsg_ProcessIncoming(), 1);
    EXPECT_EQ(drevNetMsg_ProcessIncoming(), 1);
    EXPECT_EQ(gHandled, 2);
}

TEST_F(MsgTest, SetHandlerIgnoresIdsOutsideTheTable)
{
    drevNetMsgHandler before[DREVNETMSG_NUM_IDS];
    memcpy(before, drevNetMsgTable, sizeof before);
    // 65, 1000 and -1 all lie outside the table, and SetHandler leaves every entry as it was.
    drevNetMsg_SetHandler(65, CountingHandler);
    drevNetMsg_SetHandler(1000, CountingHandler);
    drevNetMsg_SetHandler(-1, CountingHandler);
    EXPECT_EQ(memcmp(before, drevNetMsgTable, sizeof before), 0);
    drevNetMsgRec msg{};
    msg.id = 65;
    // Dispatching an id outside the table returns 1 without calling any handler.
    EXPECT_EQ(drevNetMsg_Dispatch(&msg), 1);
    EXPECT_EQ(gHandled, 0);
}

TEST_F(MsgTest, EmptySlotsStayEmpty)
{
    for (int id : {0, 43, 46, 47, 52, 61, 62, 63, 64})
        EXPECT_EQ(drevNetMsgTable[id], nullptr) << id;
    // The thing and world-state records and the acknowledgement are the layer's own.
    for (int id : {1, 3, 4, 5, 6, 7, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                   31, 35, 37, 40, 44, 45}) {
        EXPECT_NE(drevNetMsgTable[id], nullptr) << id;
    }
}

TEST_F(MsgTest, StartupFillsExactlyTheEngineSlots)
{
    // 36 and 48-60 are the game layer's: start-up leaves them to it, as it leaves the unused slots.
    drevNetMsg_SetHandler(kTestId, nullptr);
    for (int id = 0; id < DREVNETMSG_NUM_IDS; id++) {
        // The engine owns 1–35, 37–42, 44 and 45. Id 43 stays empty even though it lies among
        // them.
        const bool bEngine = (id >= 1 && id <= 35) || (id >= 37 && id <= 42) || id == 44 || id == 45;
        EXPECT_EQ(drevNetMsgTable[id] != nullptr, bEngine) << id;
    }
}

TEST_F(MsgTest, RawReceiveTakesOnlyBodiesBetweenFourAndTwoThousandFiftyTwoBytes)
{
    struct Case {
        int size;
        bool bTaken;
    } cases[] = {{0, false}, {3, false}, {4, true}, {2052, true}, {2053, false}, {4096, false}};
    std::vector<uint8_t> bytes(4096, 0x11);
    // The first two bytes carry id 7 low byte first. The 4-byte header is not part of the body, so
    // a 2052-byte datagram yields 2048 payload bytes.
    bytes[0] = 7;
    bytes[1] = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        drevNetMsgRec msg{};
        EXPECT_EQ(drevMulti_AcceptRaw(&msg, 101, bytes.data(), c.size) == 1, c.bTaken);
        if (c.bTaken) {
            EXPECT_EQ(msg.length, (uint32_t)c.size - 4);
            EXPECT_EQ(msg.id, 7);
            EXPECT_EQ(msg.sender, 101);
        }
    }
}

std::vector<uint8_t> gSaved;
// Appends each write to gSaved and reports every byte as written.
size_t CaptureWrite(stdFile_t, const void* p, size_t n)
{
    gSaved.insert(gSaved.end(), (const uint8_t*)p, (const uint8_t*)p + n);
    return n;
}

TEST_F(MsgTest, TheSavedGameOutputWritesTagIdZeroSequenceLengthAndPayload)
{
    stdPlatformHooks capture = hooks;
    capture.fileWrite = CaptureWrite;
    // The hooks are swapped through the platform pointer and restored before the checks run.
    stdPlatformHooks* saved = stdPlatform_pHS;
    stdPlatform_pHS = &capture;
    gSaved.clear();
    Players(2);
    drevNetMsg_outputMask = DREVNETMSG_OUT_SAVEGAME;
    drevNetMsg_saveFile = 1;
    drevNetMsg_saveTag = 0xFA0A0000;
    drevNetMsgRec& msg = drevNetMsg_msg;
    msg.id = kTestId;
    msg.length = 2;
    msg.payload[0] = msg.payload[1] = 0xAB;
    EXPECT_EQ(drevNetMsg_Send(&msg, -1, DREVNETMSG_OUT_NETWORK | DREVNETMSG_OUT_SAVEGAME, 1), 1);
    drevNetMsg_saveFile = 0;
    drevNetMsg_saveTag = 0;
    stdPlatform_pHS = saved;
    // The expected bytes are the tag as four bytes low first, the id as 16 bits, a zero 16-bit
    // sequence, a 32-bit length of 2, then the payload. The network output gets nothing because
    // the mask holds only the save-game bit.
    EXPECT_EQ(gSaved, (std::vector<uint8_t>{0x00, 0x00, 0x0A, 0xFA, (uint8_t)kTestId, 0, 0, 0, 2, 0, 0, 0, 0xAB, 0xAB}));
    EXPECT_TRUE(gNet.sent.empty());
}

} // namespace
