// A stranger against a hosted game, over the fake network: the host runs the
// multiplayer layer on a level with three player starts, Ash's own player in
// slot 0 and Birch, a joined player, in slot 1; slot 2 is free. The stranger
// comes from addresses of its own. It joins the transport and makes a player
// but never joins the game, then names the host's player, claims the free
// slot, speaks as nobody and asks to join under a name of control
// characters; it fills the transport with joins from many ports, floods it
// with searches and asks who plays. The host keeps its players' names and
// slots, queues nothing for the stranger, lets the playerless joins go, and
// never answers with more bytes than it was asked with.
#include "Engine/drevMain.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdByteIO.h"
#include "General/stdUtil.h"
#include "Net/drevMulti.h"
#include "Net/drevMultiInternal.h"
#include "Net/drevNetMsg.h"
#include "Platform/platClock.h"
#include "Platform/platNet.h"
#include "Platform/platRandom.h"
#include "Win95/stdNet.h"
#include "Win95/stdWinUtil.h"
#include "World/worldTestUtil.h"
#include "genLevel.h"
#include "netTwoMachines.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

uint32_t gNow = 1000;
uint32_t Now() { return gNow; }
const uint8_t kAppGuid[16] = {7, 7, 1, 2};
std::vector<std::string> gShown;

std::string Narrow(const char16_t* text)
{
    char out[256];
    stdUtil_WideToChar(out, text, sizeof out);
    return out;
}

// A peer on an address of its own that speaks the transport's datagrams by
// hand. Every answer that reaches it is kept with the size of the request it
// had sent last; the host's news to its members (their events) answer no
// request and are not kept. Its requests carry the proof its join's answer
// brought (unless one is given).
struct RawPeer {
    platNetSocket* socket = platNet_Open(0);
    uint16_t hostPort = 0;
    uint8_t instance[16] = {};
    uint32_t playerId = 0;
    uint32_t proof = 0;
    size_t lastSent = 0;
    std::vector<std::pair<size_t, size_t>> answers; // (answer size, request size)
    size_t sentTotal = 0, receivedTotal = 0;         // every byte each way
    std::vector<std::vector<uint8_t>> bodies;       // the game's messages that came

    RawPeer(uint16_t port, const uint8_t* session) : hostPort(port) { memcpy(instance, session, 16); }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;
    ~RawPeer() { platNet_Close(socket); }

    void Send(stdNetDatagram m)
    {
        memcpy(m.guid, m.kind == STDNET_MSG_ENUM ? kAppGuid : instance, 16);
        m.proof = m.proof ? m.proof : proof;
        uint8_t bytes[PLATNET_MAX_DATAGRAM];
        const size_t n = stdNet_EncodeDatagram(&m, bytes, sizeof bytes);
        const platNetAddr to{PLATNET_LOOPBACK, hostPort};
        ASSERT_TRUE(n > 0 && platNet_Send(socket, &to, bytes, n));
        lastSent = n;
        sentTotal += n;
    }
    void Send(uint8_t kind, uint32_t request, uint32_t padTo = 0)
    {
        stdNetDatagram m{};
        m.kind = kind;
        m.requestId = request;
        m.padTo = padTo;
        Send(m);
    }
    // A message body of the game, from this peer's transport player.
    void SendBody(uint32_t to, const std::vector<uint8_t>& body)
    {
        stdNetDatagram m{};
        m.kind = STDNET_MSG_DATA;
        m.from = playerId;
        m.to = to;
        m.payload = body.data();
        m.payloadSize = (int)body.size();
        Send(m);
    }
    // What came, decoded (a message's payload is only in bodies); the sizes
    // are kept against the last request.
    std::vector<stdNetDatagram> Take()
    {
        std::vector<stdNetDatagram> out;
        uint8_t bytes[PLATNET_MAX_DATAGRAM];
        platNetAddr from{};
        while (int n = platNet_Receive(socket, &from, bytes, sizeof bytes)) {
            receivedTotal += (size_t)n;
            stdNetDatagram m;
            const bool ok = stdNet_DecodeDatagram(bytes, (size_t)n, &m);
            if (!ok || m.kind != STDNET_MSG_NOTIFY)
                answers.push_back({(size_t)n, lastSent});
            if (ok && m.kind == STDNET_MSG_JOINREPLY && m.result == 0)
                proof = m.proof;
            if (ok && m.kind == STDNET_MSG_DATA)
                bodies.emplace_back(m.payload, m.payload + m.payloadSize);
            if (ok)
                out.push_back(m);
        }
        return out;
    }
};

std::vector<uint8_t> Body(uint16_t id, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> b = {(uint8_t)id, (uint8_t)(id >> 8), 0, 0};
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

std::vector<uint8_t> PlayerInfo(uint32_t slot, uint32_t netId, const std::u16string& name)
{
    stdByteWriter w;
    w.U32(slot);
    w.U32(netId);
    for (size_t i = 0; i < 16; i++)
        w.U16(i < name.size() ? name[i] : 0);
    return w.bytes;
}

struct StrangerTest : EngineFixture, netTwoMachines {
    uint16_t hostPort = 0;
    uint8_t instance[16] = {};
    uint32_t hostId = 0, birchId = 0;

    void SetUp() override
    {
        EngineFixture::SetUp();
        hooks.printVerbose = CaptureLog;
        stdWinUtil_SetAppGuid(kAppGuid);
        platClock_SetSource(Now);
        platRandom_Seed(9);
        gShown.clear();
        drevConsole_calls.printWide = [](const char16_t* text) { gShown.push_back(Narrow(text)); };
        genLevel level = genLevel_Demo();
        level.things = {{0, "walkplayer", "start1", {0.5f, 0.5f, 0.5f}, {}, 0, -1, ""},
                        {1, "walkplayer", "start2", {1.5f, 1.5f, 0.5f}, {}, 0, -1, ""},
                        {2, "walkplayer", "start3", {2.5f, 0.5f, 0.5f}, {}, 1, -1, ""}};
        ASSERT_NE(Load(level), nullptr);
        ASSERT_EQ(drevPlayer_numPlayers, 3);

        // The host: its game on the fake network, its level started.
        drevMulti_Shutdown();
        ASSERT_TRUE(StartBoth(&gNow));
        stdNet_SetInGameHook(drevMultiJoin_HoldsPlayer); // as drevMulti_Startup hands it over
        AsHost();
        drevMulti_state = drevMultiState{};
        drevMulti_state.bTransportStarted = drevMulti_state.bConnectionOpen = 1;
        memcpy(drevMulti_localName, u"Ash", 8);
        ASSERT_EQ(drevMulti_HostGame(u"Arena", u"", "arena", "test.qxl", 4, 0, 0, 150, 7), 0);
        hostPort = stdNet_GetLocalPort();
        hostId = (uint32_t)drevMulti_OwnId();
        stdNetSession desc{};
        ASSERT_EQ(stdNet_GetSessionDesc(&desc), 1);
        memcpy(instance, desc.instance, 16);
        drevMulti_StartGame();
        SetName(0, u"Ash");

        // Birch joins through the transport; its join of the game gave it slot 1.
        AsClient();
        stdNet_SetAddresses(0, ("127.0.0.1:" + std::to_string(hostPort)).c_str());
        ASSERT_EQ(stdNet_EnumSessions(0, nullptr), 0);
        ASSERT_EQ(stdNet_JoinSession(0, u""), 0);
        birchId = stdNet_CreatePlayer(u"Birch", u"Birch");
        ASSERT_NE(birchId, 0u);
        Settle();
        AsHost();
        ASSERT_EQ(drevPlayer_JoinSlot(1, (int)birchId), 1);
        SetName(1, u"Birch");
        HostTurn();
        gShown.clear();
        ClearLog();
    }
    void TearDown() override
    {
        AsHost();
        drevMulti_LeaveGame();
        StopBoth();
        stdNet_SetInGameHook(nullptr);
        drevMulti_state = drevMultiState{};
        drevConsole_calls = drevConsole_defaultCalls;
        platClock_SetSource(nullptr);
        EngineFixture::TearDown();
    }
    static void SetName(int n, const char16_t* name)
    {
        memset(drevPlayer_aPlayers[n].name, 0, sizeof drevPlayer_aPlayers[n].name);
        memcpy(drevPlayer_aPlayers[n].name, name, std::char_traits<char16_t>::length(name) * 2);
    }
    // The host's game takes in what came (each transport event ends one receive loop).
    void HostTurn(uint32_t ms = 50)
    {
        Settle(10);
        gNow += ms;
        AsHost();
        for (int i = 0; i < 8; i++)
            drevNetMsg_ProcessIncoming();
    }
    // The stranger becomes a member of the transport with a player of its own.
    void JoinTransport(RawPeer& peer)
    {
        peer.Send(STDNET_MSG_JOIN, 1, STDNET_REQUEST_BYTES);
        HostTurn();
        bool joined = false;
        for (const stdNetDatagram& m : peer.Take())
            joined = joined || (m.kind == STDNET_MSG_JOINREPLY && m.result == 0);
        ASSERT_TRUE(joined);
        peer.playerId = MakePlayer(peer, 2);
        ASSERT_NE(peer.playerId, 0u);
    }
    // The member asks for a player: its id, 0 when refused.
    uint32_t MakePlayer(RawPeer& peer, uint32_t request)
    {
        stdNetDatagram create{};
        create.kind = STDNET_MSG_CREATE;
        create.requestId = request;
        memcpy(create.player.shortName, u"Ghost", 12);
        peer.Send(create);
        HostTurn();
        uint32_t id = 0;
        for (const stdNetDatagram& m : peer.Take())
            if (m.kind == STDNET_MSG_CREATEREPLY)
                id = m.player.id;
        return id;
    }
    bool ShownContaining(const std::string& part) const
    {
        for (const std::string& line : gShown)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    void ExpectTheGameKept()
    {
        EXPECT_EQ(Narrow(drevPlayer_aPlayers[0].name), "Ash");
        EXPECT_EQ(Narrow(drevPlayer_aPlayers[1].name), "Birch");
        EXPECT_EQ(drevPlayer_aPlayers[0].netId, (int)hostId);
        EXPECT_EQ(drevPlayer_aPlayers[1].netId, (int)birchId);
        EXPECT_FALSE(drevPlayer_aPlayers[2].flags & DREVPLAYER_IN_USE) << "the free slot stays free";
        EXPECT_EQ(drevPlayer_aPlayers[2].netId, 0);
        EXPECT_EQ(drevPlayer_numPlayers, 3);
        EXPECT_FALSE(drevMulti_state.sync.bRunning);
        EXPECT_FALSE(ShownContaining("Ghost") || ShownContaining("HACKED")) << ::testing::PrintToString(gShown);
    }
};

TEST_F(StrangerTest, AStrangerNeitherRenamesNorTakesASlotNorSpeaksNorJoinsUnderControlCharacters)
{
    RawPeer stranger(hostPort, instance);
    JoinTransport(stranger);
    stranger.answers.clear(); // those of its membership
    const int queuedBefore = drevNetMsg_NumQueued(1) + drevNetMsg_NumQueued(0);
    std::vector<uint8_t> badJoin = {'t', 'e', 's', 't', '.', 'q', 'x', 'l'};
    badJoin.resize(32, 0);
    const std::vector<uint8_t> hacked = PlayerInfo(0, stranger.playerId, u"\aHACKED\n");
    badJoin.insert(badJoin.end(), hacked.begin() + 8, hacked.end()); // the player name
    badJoin.resize(128, 0);
    badJoin.insert(badJoin.end(), {0xEF, 0xBE, 0xAD, 0xDE}); // a checksum of another level
    const struct {
        const char* what;
        std::vector<uint8_t> body;
    } attacks[] = {
        {"names the host's player", Body(DREVNETMSG_PLAYERINFO, PlayerInfo(0, stranger.playerId, u"\aHACKED\n"))},
        {"claims the free slot", Body(DREVNETMSG_PLAYERINFO, PlayerInfo(2, stranger.playerId, u"Ghost"))},
        {"speaks for the joined player", Body(DREVNETMSG_PLAYERINFO, PlayerInfo(1, birchId, u"Ghost"))},
        {"speaks as nobody", Body(DREVNETMSG_CHAT, {1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 6, 0, 0, 0,
                                                   'G', 'h', 'o', 's', 't', 0})},
        {"asks to join under control characters", Body(DREVNETMSG_JOINREQUEST, badJoin)},
    };
    for (const auto& a : attacks) {
        SCOPED_TRACE(a.what);
        ClearLog();
        for (uint32_t to : {hostId, 0u}) {
            stranger.SendBody(to, a.body);
            HostTurn();
        }
        stranger.Take();
        ExpectTheGameKept();
        EXPECT_FALSE(gLog.empty()) << "the host says what it dropped";
    }
    EXPECT_EQ(drevNetMsg_NumQueued(1) + drevNetMsg_NumQueued(0), queuedBefore) << "nothing waits to be resent to it";
    EXPECT_FALSE(stranger.answers.empty()) << "a stranger's chat is answered with a kick";
    for (const auto& [answer, request] : stranger.answers)
        EXPECT_LE(answer, request);
}

TEST_F(StrangerTest, JoinsFromManyPortsSearchesAndPlayerListRequestsLeaveTheGameAndAnswerNoMoreThanAsked)
{
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < STDNET_MAX_PLAYERS; i++) {
        peers.push_back(std::make_unique<RawPeer>(hostPort, instance));
        peers.back()->Send(STDNET_MSG_JOIN, 1, STDNET_REQUEST_BYTES);
    }
    RawPeer searcher(hostPort, instance);
    for (uint32_t i = 0; i < 200; i++) {
        searcher.Send(STDNET_MSG_ENUM, i, STDNET_REQUEST_BYTES);
        searcher.Take();
    }
    RawPeer asker(hostPort, instance);
    asker.Send(STDNET_MSG_PLAYERS, 1);
    HostTurn(STDNET_PLAYERLESS_MS + 1000);
    HostTurn();
    for (const stdNetDatagram& m : asker.Take())
        EXPECT_NE(m.kind, STDNET_MSG_PLAYERSREPLY) << "who plays is told to members alone";
    searcher.Take();
    for (const auto& p : peers)
        p->Take();
    ExpectTheGameKept();
    AsHost();
    ASSERT_EQ(stdNet_EnumPlayers(0), 1);
    EXPECT_EQ(stdNet_numPlayers, 2) << "the playerless joins were let go; Ash and Birch stay";
    for (const RawPeer* p : {&searcher, &asker})
        for (const auto& [answer, request] : p->answers)
            EXPECT_LE(answer, request);
    for (const auto& p : peers)
        for (const auto& [answer, request] : p->answers)
            EXPECT_LE(answer, request);
}

// Two strangers join the transport and make players (a second one each is
// refused), never join the game and acknowledge every two seconds: the
// session of four counts Ash and Birch only, and a real player joins the
// transport and then the game, which brings it into the free slot.
TEST_F(StrangerTest, StrangersHoldingTransportPlayersAndAcknowledgingKeepNoRealPlayerOut)
{
    RawPeer ghosts[2] = {{hostPort, instance}, {hostPort, instance}};
    for (RawPeer& ghost : ghosts) {
        JoinTransport(ghost);
        EXPECT_EQ(MakePlayer(ghost, 3), 0u) << "a machine holds one player";
    }
    for (int second = 0; second < 12; second += 2) {
        for (RawPeer& ghost : ghosts)
            ghost.Send(STDNET_MSG_ACK, 0x40000000);
        HostTurn(2000);
        for (RawPeer& ghost : ghosts)
            ghost.Take();
    }
    AsHost();
    stdNetSession desc{};
    ASSERT_EQ(stdNet_GetSessionDesc(&desc), 1);
    EXPECT_EQ(desc.numPlayers, 2) << "the players in the game";

    RawPeer cedar(hostPort, instance);
    JoinTransport(cedar);
    stdByteWriter request;
    request.FixedString(drevMain_pCurrentWorld->fileName, 32);
    for (int i = 0; i < 16; i++)
        request.U16(i < 5 ? (uint16_t)u"Cedar"[i] : 0);
    for (int i = 0; i < 32; i++)
        request.U16(i < 5 ? (uint16_t)u"Cedar"[i] : 0);
    request.U32(drevMulti_LevelChecksum());
    cedar.SendBody(hostId, Body(DREVNETMSG_JOINREQUEST, request.bytes));
    HostTurn();
    EXPECT_TRUE(drevMulti_state.sync.bRunning && drevMulti_state.sync.joinerId == (int)cedar.playerId &&
                drevMulti_state.sync.slot == 2)
        << "the game brings the real player into the free slot";
    bool welcomed = false;
    cedar.Take();
    for (const std::vector<uint8_t>& body : cedar.bodies)
        welcomed = welcomed || (body.size() >= 8 && (body[0] | body[1] << 8) == DREVNETMSG_JOINREPLY && body[4] == 0);
    EXPECT_TRUE(welcomed) << "its join is answered with code 0";
}

// A stranger that never shows it receives at its address (a forged sender
// cannot) gets no more bytes back than it sent, over the whole of each run,
// while the game runs and its members take their news.
TEST_F(StrangerTest, AnAddressThatNeverShowsItReceivesGetsNoMoreThanItSent)
{
    const struct {
        const char* what;
        std::vector<std::pair<uint8_t, uint32_t>> run; // (kind, request id); joins and searches padded
    } runs[] = {
        {"a join and one acknowledgement", {{STDNET_MSG_JOIN, 1}, {STDNET_MSG_ACK, 0}}},
        {"joins, then a player asked for and its players",
         {{STDNET_MSG_JOIN, 1}, {STDNET_MSG_JOIN, 1}, {STDNET_MSG_CREATE, 2}, {STDNET_MSG_PLAYERS, 3}}},
        {"searches, a join, acknowledgements and a leave",
         {{STDNET_MSG_ENUM, 1}, {STDNET_MSG_JOIN, 2}, {STDNET_MSG_ACK, 0}, {STDNET_MSG_ACK, 7},
          {STDNET_MSG_ENUM, 3}, {STDNET_MSG_LEAVE, 2}}},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.what);
        RawPeer forged(hostPort, instance);
        for (const auto& [kind, request] : r.run) {
            const bool padded = kind == STDNET_MSG_JOIN || kind == STDNET_MSG_ENUM;
            forged.Send(kind, request, padded ? STDNET_REQUEST_BYTES : 0);
            HostTurn();
        }
        for (int turn = 0; turn < 60; turn++)
            HostTurn(100);
        forged.Take();
        EXPECT_GT(forged.receivedTotal, 0u) << "its padded requests are answered";
        EXPECT_LE(forged.receivedTotal, forged.sentTotal);
    }
}

} // namespace
