// The transport glue over the fake network: the message layer runs on the
// host's machine; the client's machine is driven through the transport by
// the test, and the network's fate for each datagram is scripted.
#include "Engine/drevMain.h"
#include "General/stdCore.h"
#include "Net/drevMulti.h"
#include "Net/drevMultiInternal.h"
#include "Net/drevNetMsg.h"
#include "Platform/platClock.h"
#include "Platform/platNet.h"
#include "Platform/platRandom.h"
#include "Win95/stdNet.h"
#include "Win95/stdWinUtil.h"
#include "netTestUtil.h"
#include "netTwoMachines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

uint32_t gNow = 1000;
uint32_t FakeNow() { return gNow; }
uint32_t gHostId, gClientId;
int gHandled;
std::vector<uint16_t> gSequences;

struct MultiRawTest : ::testing::Test, SlotSpies, netTwoMachines {
    static inline stdPlatformHooks hooks{}; // outlives the test: later tests may still print through it

    void SetUp() override
    {
        const uint8_t app[16] = {4, 3, 2, 1};
        stdCore_InitDefaultHooks(&hooks);
        hooks.printError = hooks.printWarning = hooks.printVerbose = CaptureLog;
        stdCore_Startup(&hooks);
        stdWinUtil_SetAppGuid(app);
        platClock_SetSource(FakeNow);
        platRandom_Seed(3);
        ASSERT_TRUE(StartBoth(&gNow));
        AsHost();
        stdNetSession s{};
        s.maxPlayers = 4;
        memcpy(s.name, u"Game", 10);
        ASSERT_EQ(stdNet_HostSession(&s), 0);
        gHostId = stdNet_CreatePlayer(u"Host", u"Host");
        const uint16_t port = stdNet_GetLocalPort();
        AsClient();
        stdNet_SetAddresses(0, ("127.0.0.1:" + std::to_string(port)).c_str());
        ASSERT_EQ(stdNet_EnumSessions(0, nullptr), 0);
        ASSERT_EQ(stdNet_JoinSession(0, nullptr), 0);
        gClientId = stdNet_CreatePlayer(u"Guest", u"Guest");
        ASSERT_NE(gClientId, 0u);
        Settle();
        AsHost();
        DrainHost();
        // The layer on the host: player 0 is this machine, player 1 the client.
        drevNetMsg_Shutdown();
        ASSERT_EQ(drevNetMsg_Startup(), 1);
        drevNetMsg_ClearQueues();
        Spy(&drevNetMsg_calls.playerNetId, +[](int n) { return (int)(n == 0 ? gHostId : n == 1 ? gClientId : 0); });
        Spy(&drevNetMsg_calls.playerInUse, +[](int n) { return n < 2 ? 1 : 0; });
        drevPlayer_numPlayers = 2;
        drevPlayer_localNum = 0;
        drevMulti_SetOwnId((int)gHostId); // messages go out from the host's transport player
        drevNetMsg_bSessionOpen = 1;
        drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
        drevNetMsg_SetHandler(50, [](drevNetMsgRec* msg) {
            gHandled++;
            gSequences.push_back(msg->sequence);
            return 1;
        });
        gHandled = 0;
        gSequences.clear();
        drevNetMsg_numSent = drevNetMsg_bytesSent = 0;
        drevClock.totalMs = 0;
    }
    void TearDown() override
    {
        RestoreSpies();
        drevNetMsg_ClearQueues();
        drevNetMsg_Shutdown();
        drevNetMsg_bSessionOpen = 0;
        drevNetMsg_outputMask = 0;
        drevPlayer_numPlayers = 0;
        drevMulti_SetOwnId(0);
        StopBoth();
        platClock_SetSource(nullptr);
        stdCore_Shutdown();
    }
    // Host side: system messages of the join, not for this test.
    void DrainHost()
    {
        uint32_t from = 0;
        char buf[2100];
        int size = sizeof buf;
        while (stdNet_Receive(&from, buf, &size) != STDNET_RECV_NONE)
            size = sizeof buf;
    }
    // The client sends one body to the host.
    void ClientSends(uint16_t id, uint16_t sequence, const std::vector<uint8_t>& payload, platNetFate fate)
    {
        AsClient();
        platNet_FakeScript(&fate, 1);
        const std::vector<uint8_t> body = Body(id, sequence, payload);
        ASSERT_EQ(stdNet_Send(gClientId, gHostId, body.data(), (int)body.size()), 1);
        AsHost();
    }
    // Data bodies the client has received; its system messages (code, player) go to events.
    std::vector<std::vector<uint8_t>> ClientReceives(std::vector<std::pair<int, uint32_t>>* events = nullptr)
    {
        AsClient();
        std::vector<std::vector<uint8_t>> out;
        for (;;) {
            uint32_t from = 0;
            uint8_t buf[2100];
            int size = sizeof buf;
            const int code = stdNet_Receive(&from, buf, &size);
            if (code == STDNET_RECV_NONE)
                break;
            if (code == STDNET_RECV_MESSAGE)
                out.emplace_back(buf, buf + size);
            else if (events)
                events->push_back({code, from});
        }
        AsHost();
        return out;
    }
};

// Damage and take-item grants are taken from the host alone; both machines must name the same one.
TEST_F(MultiRawTest, BothMachinesNameTheSessionsHostThroughTheTransport)
{
    AsHost();
    EXPECT_EQ(drevNetMsg_HostNetId(), (int)gHostId);
    AsClient();
    EXPECT_EQ(drevNetMsg_HostNetId(), (int)gHostId);
    AsHost();
}

TEST_F(MultiRawTest, ADuplicatedDatagramIsHandledOnceAndAcknowledgedTwice)
{
    ClientSends(50, 3, {7, 7}, PLATNET_FATE_DUPLICATE);
    EXPECT_EQ(drevNetMsg_ProcessIncoming(), 2);
    EXPECT_EQ(gHandled, 1);
    const auto got = ClientReceives();
    ASSERT_EQ(got.size(), 2u);
    for (const auto& body : got)
        EXPECT_EQ(body, (std::vector<uint8_t>{DREVNETMSG_ACK, 0, 0, 0, 3, 0}));
}

// A joiner asks to join before the host has given it a slot: no player record
// carries its id yet, so the message goes out from its transport player.
TEST_F(MultiRawTest, AJoinerWithoutASlotSendsItsRequestFromItsTransportPlayer)
{
    AsClient();
    drevMulti_SetOwnId((int)gClientId);
    drevPlayer_localNum = 5; // a slot with no network id
    EXPECT_EQ(drevMulti_SendJoinRequest((int)gHostId), 1);
    drevPlayer_localNum = 0;
    drevMulti_SetOwnId((int)gHostId);
    AsHost();
    uint32_t from = 0;
    uint8_t buf[2100];
    int size = sizeof buf;
    ASSERT_EQ(stdNet_Receive(&from, buf, &size), STDNET_RECV_MESSAGE);
    EXPECT_EQ(from, gClientId);
    EXPECT_EQ(buf[0] | (buf[1] << 8), DREVNETMSG_JOINREQUEST);
}

TEST_F(MultiRawTest, ReorderedDatagramsAreBothHandled)
{
    ClientSends(50, 1, {}, PLATNET_FATE_DELIVER);
    ClientSends(50, 2, {}, PLATNET_FATE_REORDER);
    EXPECT_EQ(drevNetMsg_ProcessIncoming(), 2);
    EXPECT_EQ(gSequences, (std::vector<uint16_t>{2, 1}));
}

TEST_F(MultiRawTest, ADroppedReliableMessageArrivesWithTheResendAndAnAcknowledgementEndsIt)
{
    drevNetMsgRec& msg = drevNetMsg_msg;
    msg.id = 50;
    msg.length = 1;
    msg.payload[0] = 9;
    const platNetFate drop = PLATNET_FATE_DROP;
    platNet_FakeScript(&drop, 1);
    EXPECT_EQ(drevNetMsg_Send(&msg, (int)gClientId, DREVNETMSG_OUT_NETWORK, 1), 1);
    const uint16_t seq = msg.sequence;
    EXPECT_TRUE(ClientReceives().empty());
    drevClock.totalMs += DREVNETMSG_RESEND_MS;
    drevNetMsg_ProcessIncoming();
    const auto got = ClientReceives();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (std::vector<uint8_t>{50, 0, (uint8_t)seq, (uint8_t)(seq >> 8), 9}));
    EXPECT_EQ(drevNetMsg_NumQueued(1), 1);
    ClientSends(DREVNETMSG_ACK, 0, {(uint8_t)seq, (uint8_t)(seq >> 8)}, PLATNET_FATE_DELIVER);
    drevNetMsg_ProcessIncoming();
    EXPECT_EQ(drevNetMsg_NumQueued(1), 0);
    EXPECT_EQ(drevNetMsg_numSent, 2u);
}

TEST_F(MultiRawTest, ABodyTooShortForItsHeaderIsSkippedAndTheNextTaken)
{
    AsClient();
    const uint8_t tiny[3] = {50, 0, 0};
    ASSERT_EQ(stdNet_Send(gClientId, gHostId, tiny, 3), 1);
    AsHost();
    ClientSends(50, 0, {}, PLATNET_FATE_DELIVER);
    EXPECT_EQ(drevNetMsg_ProcessIncoming(), 1);
    EXPECT_EQ(gHandled, 1);
}

std::vector<std::pair<char, int>> gSessionCalls;

TEST_F(MultiRawTest, NewPlayersGetTheListFromTheHostAndLeaversAreHandledUnlessJoining)
{
    Spy(&drevMulti_calls.sendPlayerList, +[](int target, int bReliable) {
        gSessionCalls.push_back({bReliable ? 'L' : 'l', target});
    });
    Spy(&drevMulti_calls.playerLeft, +[](int id) { gSessionCalls.push_back({'X', id}); });
    // A member's machine holds one player: the client gives up its guest before it makes another.
    AsClient();
    ASSERT_EQ(stdNet_DestroyPlayer(gClientId), 0);
    Settle();
    AsHost();
    drevNetMsg_ProcessIncoming();
    gSessionCalls.clear();
    drevMulti_bHost = 1;
    for (bool bJoining : {true, false}) {
        drevGameState[DREVGAME_SESSION] = bJoining ? (uint32_t)DREVGAME_JOINING : 0u;
        AsClient();
        const uint32_t extra = stdNet_CreatePlayer(u"Two", u"Two");
        ASSERT_NE(extra, 0u);
        Settle();
        AsHost();
        drevNetMsg_ProcessIncoming(); // each system message ends one receive loop
        drevNetMsg_ProcessIncoming();
        AsClient();
        ASSERT_EQ(stdNet_DestroyPlayer(extra), 0);
        Settle();
        AsHost();
        drevNetMsg_ProcessIncoming();
        drevNetMsg_ProcessIncoming();
        if (bJoining) {
            EXPECT_TRUE(gSessionCalls.empty());
        } else {
            EXPECT_EQ(gSessionCalls, (std::vector<std::pair<char, int>>{{'L', (int)extra}, {'X', (int)extra}}));
        }
    }
    drevMulti_bHost = 0;
    drevGameState[DREVGAME_SESSION] = 0;
}

// A host that leaves its game, or whose program ends in one, destroys its own
// transport player: the joiner hears its host left at once (the player-left
// handling) rather than from its silence timer.
bool JoinerHearsTheHostGoneAfter(MultiRawTest* t, void (*hostGoes)())
{
    drevMulti_state = drevMultiState{};
    drevMulti_state.bTransportStarted = drevMulti_state.bConnectionOpen = 1;
    drevMulti_state.bSessionOpen = drevMulti_state.bTransportHost = 1;
    drevMulti_SetOwnId((int)gHostId);
    hostGoes();
    drevMulti_state = drevMultiState{};
    t->Settle();
    std::vector<std::pair<int, uint32_t>> events;
    t->ClientReceives(&events);
    return std::count(events.begin(), events.end(), std::pair<int, uint32_t>{STDNET_RECV_PLAYERDESTROYED, gHostId}) > 0;
}

TEST_F(MultiRawTest, AHostThatLeavesItsGameTellsTheJoinerItsPlayerIsGone)
{
    EXPECT_TRUE(JoinerHearsTheHostGoneAfter(this, drevMulti_LeaveGame));
}

TEST_F(MultiRawTest, AHostWhoseProgramEndsInAGameTellsTheJoinerItsPlayerIsGone)
{
    EXPECT_TRUE(JoinerHearsTheHostGoneAfter(this, drevMulti_Shutdown));
}

} // namespace
