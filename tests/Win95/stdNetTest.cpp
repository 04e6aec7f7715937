#include "Win95/stdNet.h"

#include "General/stdCore.h"
#include "Net/drevNetMsg.h"
#include "Platform/platClock.h"
#include "Platform/platNet.h"
#include "Platform/platRandom.h"
#include "Platform/platSystem.h"
#include "Platform/platWindow.h"
#include "Win95/stdWinApp.h"
#include "Win95/stdWinUtil.h"

#include "netTwoMachines.h"
#include "stdNetTestUtil.h"
#include "testSupport.h"
#include "twoProcessHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const uint8_t kAppGuid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
uint32_t gNow = 1000;
uint32_t FakeNow() { return gNow; }

stdPlatformHooks gHooks;

void StartCore() { stdNetTest_StartCore(&gHooks, kAppGuid); }

std::string Narrow(const char16_t* s)
{
    std::string out;
    for (; *s; s++)
        out.push_back((char)*s);
    return out;
}

stdNetSession Settings(const char16_t* name, const char* second, const char* third, const char16_t* password,
                       int maxPlayers)
{
    stdNetSession s{};
    std::u16string n(name);
    memcpy(s.name, n.c_str(), (n.size() + 1) * 2);
    strcpy(s.secondField, second);
    strcpy(s.thirdField, third);
    std::u16string p(password);
    memcpy(s.password, p.c_str(), (p.size() + 1) * 2);
    s.maxPlayers = maxPlayers;
    s.user1 = 11;
    s.user2 = 22;
    s.user3Low = 0x1234;
    s.user3High = 0x5678;
    s.user4 = 44;
    return s;
}

struct Received {
    int code;
    uint32_t from;
    std::string data;
};

// Everything waiting, system messages and data alike.
std::vector<Received> Drain()
{
    std::vector<Received> out;
    for (;;) {
        uint32_t from = 0;
        char buf[2052];
        int size = sizeof buf;
        const int code = stdNet_Receive(&from, buf, &size);
        if (code == STDNET_RECV_NONE)
            return out;
        out.push_back({code, from, code == 0 ? std::string(buf, (size_t)size) : std::string()});
    }
}

struct Stranger;

// The two machines of the fake network (see netTwoMachines.h).
class stdNetFakeTest : public ::testing::Test, protected netTwoMachines {
protected:
    uint16_t hostPort = 0;

    void SetUp() override
    {
        StartCore();
        ClearLog();
        platClock_SetSource(FakeNow);
        platRandom_Seed(7);
        ASSERT_TRUE(StartBoth(&gNow));
    }
    void TearDown() override
    {
        StopBoth();
        platClock_SetSource(nullptr);
    }
    // Hosts A:B:C (password "pw" unless given) and points the client at it.
    void Host(const char16_t* password = u"pw", uint32_t flags = 0, int maxPlayers = 8)
    {
        AsHost();
        stdNetSession s = Settings(u"A", "B", "C", password, maxPlayers);
        s.flags = flags | STDNET_SESSION_MIGRATEHOST;
        ASSERT_EQ(stdNet_HostSession(&s), 0);
        hostPort = stdNet_GetLocalPort();
        hostId = stdNet_CreatePlayer(u"Host", u"The Host");
        ASSERT_NE(hostId, 0u);
        AsClient();
        stdNet_SetAddresses(0, ("127.0.0.1:" + std::to_string(hostPort)).c_str());
    }
    void Join(const char16_t* password = u"pw")
    {
        ASSERT_EQ(stdNet_EnumSessions(0, nullptr), 0);
        ASSERT_EQ(stdNet_numSessions, 1);
        ASSERT_EQ(stdNet_JoinSession(0, password), 0);
        clientId = stdNet_CreatePlayer(u"Guest", u"The Guest");
        ASSERT_NE(clientId, 0u);
    }
    // The host handles what has come (and the clock moves on by ms first).
    void HostTurn(uint32_t ms = 0)
    {
        gNow += ms;
        AsHost();
        stdNet_Pump();
        AsClient();
    }
    // A session without a password with the client in it, and nothing waiting at either end.
    void HostAndJoinQuietly()
    {
        Host(u"");
        Join(u"");
        Settle();
        AsHost();
        Drain();
        AsClient();
        Drain();
    }
    // The stranger joins the hosted session (a padded join); true when let in.
    bool StrangerJoins(Stranger& s, uint32_t request = 1);
    // The stranger, joined, asks for a player of the name; the host's answer (kind 0 when none came).
    stdNetDatagram StrangerMakesPlayer(Stranger& s, const char16_t* name, uint32_t request = 2);
    // The session's instance GUID, as a stranger who listed it knows it.
    std::vector<uint8_t> Instance()
    {
        AsHost();
        stdNetSession d{};
        stdNet_GetSessionDesc(&d);
        AsClient();
        return std::vector<uint8_t>(d.instance, d.instance + 16);
    }
    uint32_t hostId = 0;
    uint32_t clientId = 0;
};

// A machine outside the session: it sends whatever it likes from its own
// port and sees every datagram that comes back. Once a join's answer has
// reached it, its requests carry the proof that answer brought.
struct Stranger {
    platNetSocket* socket = platNet_Open(0);
    Stranger() = default;
    Stranger(const Stranger&) = delete;
    Stranger& operator=(const Stranger&) = delete;
    ~Stranger() { platNet_Close(socket); }

    // A request of the kind to the port; searches name the game, the rest the session.
    void Send(uint16_t port, uint8_t kind, const std::vector<uint8_t>& instance, uint32_t request = 1,
              uint32_t padTo = 0, const char16_t* password = u"")
    {
        stdNetDatagram m{};
        m.kind = kind;
        memcpy(m.guid, kind == STDNET_MSG_ENUM ? kAppGuid : instance.data(), 16);
        m.requestId = request;
        m.padTo = padTo;
        m.proof = proof;
        std::u16string pw(password);
        memcpy(m.desc.password, pw.c_str(), (pw.size() + 1) * 2);
        SendMessage(port, m);
    }
    void SendMessage(uint16_t port, const stdNetDatagram& m)
    {
        uint8_t bytes[PLATNET_MAX_DATAGRAM];
        const size_t n = stdNet_EncodeDatagram(&m, bytes, sizeof bytes);
        ASSERT_GT(n, 0u);
        SendBytes(port, std::vector<uint8_t>(bytes, bytes + n));
    }
    void SendBytes(uint16_t port, const std::vector<uint8_t>& bytes)
    {
        const platNetAddr to{PLATNET_LOOPBACK, port};
        ASSERT_TRUE(platNet_Send(socket, &to, bytes.data(), bytes.size()));
        sent = bytes.size();
        sentTotal += sent;
    }
    std::vector<std::vector<uint8_t>> Replies()
    {
        std::vector<std::vector<uint8_t>> out;
        uint8_t bytes[PLATNET_MAX_DATAGRAM];
        platNetAddr from{};
        while (int n = platNet_Receive(socket, &from, bytes, sizeof bytes)) {
            out.emplace_back(bytes, bytes + n);
            receivedTotal += (size_t)n;
            stdNetDatagram m;
            if (stdNet_DecodeDatagram(bytes, (size_t)n, &m) && m.kind == STDNET_MSG_JOINREPLY && m.result == 0)
                proof = m.proof;
        }
        return out;
    }
    // The one answer of the kind that came, decoded; false when none did.
    bool Answer(uint8_t kind, stdNetDatagram* out)
    {
        bool got = false;
        stdNetDatagram m;
        for (const std::vector<uint8_t>& r : Replies())
            if (stdNet_DecodeDatagram(r.data(), r.size(), &m) && m.kind == kind) {
                *out = m;
                got = true;
            }
        return got;
    }
    size_t sent = 0; // the size of the last request
    uint32_t proof = 0;
    size_t sentTotal = 0, receivedTotal = 0; // every byte each way
};

bool stdNetFakeTest::StrangerJoins(Stranger& s, uint32_t request)
{
    s.Send(hostPort, STDNET_MSG_JOIN, Instance(), request, STDNET_REQUEST_BYTES);
    HostTurn();
    stdNetDatagram reply;
    return s.Answer(STDNET_MSG_JOINREPLY, &reply) && reply.result == 0;
}

stdNetDatagram stdNetFakeTest::StrangerMakesPlayer(Stranger& s, const char16_t* name, uint32_t request)
{
    stdNetDatagram create{};
    create.kind = STDNET_MSG_CREATE;
    memcpy(create.guid, Instance().data(), 16);
    create.requestId = request;
    create.proof = s.proof;
    std::char_traits<char16_t>::copy(create.player.shortName, name, std::char_traits<char16_t>::length(name) + 1);
    s.SendMessage(hostPort, create);
    HostTurn();
    stdNetDatagram reply{};
    if (!s.Answer(STDNET_MSG_CREATEREPLY, &reply))
        reply = stdNetDatagram{};
    return reply;
}

TEST_F(stdNetFakeTest, ListingShowsTheNameFieldsAndWordsButNeverThePassword)
{
    Host();
    ASSERT_EQ(stdNet_EnumSessions(0, nullptr), 0);
    ASSERT_EQ(stdNet_numSessions, 1);
    const stdNetSession& s = stdNet_aSessions[0];
    EXPECT_EQ(Narrow(s.name), "A");
    EXPECT_STREQ(s.secondField, "B");
    EXPECT_STREQ(s.thirdField, "C");
    EXPECT_EQ(s.password[0], 0);
    EXPECT_TRUE(s.flags & STDNET_SESSION_PASSWORDREQUIRED);
    EXPECT_FALSE(s.flags & STDNET_SESSION_MIGRATEHOST);
    EXPECT_TRUE(s.flags & STDNET_SESSION_KEEPALIVE);
    EXPECT_EQ(s.maxPlayers, 8);
    EXPECT_EQ(s.numPlayers, 1);
    EXPECT_EQ(s.user1, 11u);
    EXPECT_EQ(s.user2, 22u);
    EXPECT_EQ(s.user3Low, 0x1234u);
    EXPECT_EQ(s.user3High, 0x5678u);
    EXPECT_EQ(s.user4, 44u);

    // The host's own description is A:B:C with the password.
    AsHost();
    stdNetSession mine{};
    ASSERT_EQ(stdNet_GetSessionDesc(&mine), 1);
    EXPECT_EQ(Narrow(mine.password), "pw");
    AsClient();

    // A stranger's raw enumeration answer holds no trace of the password.
    platNetSocket* raw = platNet_Open(0);
    stdNetDatagram req{};
    req.kind = STDNET_MSG_ENUM;
    memcpy(req.guid, kAppGuid, 16);
    req.padTo = STDNET_REQUEST_BYTES;
    uint8_t bytes[PLATNET_MAX_DATAGRAM];
    size_t n = stdNet_EncodeDatagram(&req, bytes, sizeof bytes);
    const platNetAddr host{PLATNET_LOOPBACK, hostPort};
    ASSERT_TRUE(platNet_Send(raw, &host, bytes, n));
    AsHost();
    stdNet_Pump();
    AsClient();
    platNetAddr from{};
    const int got = platNet_Receive(raw, &from, bytes, sizeof bytes);
    ASSERT_GT(got, 0);
    const uint8_t pw16[4] = {'p', 0, 'w', 0};
    EXPECT_EQ(std::search(bytes, bytes + got, pw16, pw16 + 4), bytes + got);
    platNet_Close(raw);
}

TEST_F(stdNetFakeTest, HostChecksThePasswordAtJoin)
{
    Host();
    ASSERT_EQ(stdNet_EnumSessions(0, nullptr), 0);
    EXPECT_EQ(stdNet_JoinSession(0, u"wrong"), STDNET_ERR_INVALIDPASSWORD);
    EXPECT_EQ(stdNet_JoinSession(0, nullptr), STDNET_ERR_INVALIDPASSWORD);
    EXPECT_FALSE(stdNet_bSessionOpen);
    EXPECT_EQ(stdNet_JoinSession(0, u"pw"), 0);
    EXPECT_TRUE(stdNet_bSessionOpen);
    EXPECT_FALSE(stdNet_bIsHost);
}

TEST_F(stdNetFakeTest, PlayersMessagesRenameAndSessionLost)
{
    Host();
    Join();
    EXPECT_EQ(stdNet_GetHostPlayerId(), hostId);

    AsHost();
    std::vector<Received> atHost = Drain();
    ASSERT_EQ(atHost.size(), 1u);
    EXPECT_EQ(atHost[0].code, STDNET_RECV_PLAYERCREATED);
    EXPECT_EQ(atHost[0].from, clientId);
    ASSERT_EQ(stdNet_EnumPlayers(0), 1);
    EXPECT_EQ(stdNet_numPlayers, 2);
    EXPECT_EQ(stdNet_Send(hostId, clientId, "to guest", 8), 1);
    EXPECT_EQ(stdNet_Send(clientId, hostId, "forged", 6), 0); // not the host's player
    AsClient();

    Settle();
    ASSERT_EQ(stdNet_EnumPlayers(0), 1);
    ASSERT_EQ(stdNet_numPlayers, 2);
    std::vector<Received> atClient = Drain();
    ASSERT_EQ(atClient.size(), 1u);
    EXPECT_EQ(atClient[0].code, STDNET_RECV_MESSAGE);
    EXPECT_EQ(atClient[0].from, hostId);
    EXPECT_EQ(atClient[0].data, "to guest");

    EXPECT_EQ(stdNet_Send(clientId, 0, "to all", 6), 1);
    AsHost();
    atHost = Drain();
    ASSERT_EQ(atHost.size(), 1u);
    EXPECT_EQ(atHost[0].from, clientId);
    EXPECT_EQ(atHost[0].data, "to all");

    // Rename: A:B:C becomes A:D everywhere.
    ASSERT_EQ(stdNet_UpdateSessionName("D", 6), 1);
    stdNetSession d{};
    ASSERT_EQ(stdNet_GetSessionDesc(&d), 1);
    EXPECT_EQ(Narrow(d.name), "A");
    EXPECT_STREQ(d.secondField, "D");
    EXPECT_STREQ(d.thirdField, "");
    EXPECT_EQ(d.maxPlayers, 6);
    AsClient();
    Settle();
    ASSERT_EQ(stdNet_GetSessionDesc(&d), 1);
    EXPECT_STREQ(d.secondField, "D");
    EXPECT_EQ(d.maxPlayers, 6);

    // The guest leaves its player, then the host closes the session.
    EXPECT_EQ(stdNet_DestroyPlayer(clientId), 0);
    AsHost();
    atHost = Drain();
    ASSERT_EQ(atHost.size(), 1u);
    EXPECT_EQ(atHost[0].code, STDNET_RECV_PLAYERDESTROYED);
    EXPECT_EQ(atHost[0].from, clientId);
    EXPECT_EQ(stdNet_Close(), 1);
    EXPECT_FALSE(stdNet_bSessionOpen);
    AsClient();
    atClient = Drain();
    ASSERT_EQ(atClient.size(), 1u);
    EXPECT_EQ(atClient[0].code, STDNET_RECV_SESSIONLOST);
}

TEST_F(stdNetFakeTest, EventsArriveOnceAndInOrderDespiteLossDuplicationAndReordering)
{
    Host(u"");
    platNet_FakeSetFaults(30, 30, 30);
    Join(u"");
    AsHost();
    std::vector<uint32_t> made;
    for (int i = 0; i < 6; i++) {
        made.push_back(stdNet_CreatePlayer(u"Bot", u"Bot"));
        ASSERT_NE(made.back(), 0u);
    }
    ASSERT_EQ(stdNet_DestroyPlayer(made[2]), 0);
    AsClient();
    std::vector<Received> events;
    for (int round = 0; round < 200 && events.size() < 7; round++) {
        Settle(1);
        for (const Received& r : Drain())
            events.push_back(r);
    }
    Settle(40);
    for (const Received& r : Drain())
        events.push_back(r);
    ASSERT_EQ(events.size(), 7u);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(events[i].code, STDNET_RECV_PLAYERCREATED);
        EXPECT_EQ(events[i].from, made[i]);
    }
    EXPECT_EQ(events[6].code, STDNET_RECV_PLAYERDESTROYED);
    EXPECT_EQ(events[6].from, made[2]);
    ASSERT_EQ(stdNet_EnumPlayers(0), 1);
    EXPECT_EQ(stdNet_numPlayers, 7); // host, guest and five bots
    EXPECT_GT(platNet_FakeDroppedCount(), 0);

    // The guest's player was made once although its request may have come twice.
    AsHost();
    int created = 0;
    for (const Received& r : Drain())
        created += r.code == STDNET_RECV_PLAYERCREATED;
    EXPECT_EQ(created, 1);
    ASSERT_EQ(stdNet_EnumPlayers(0), 1);
    EXPECT_EQ(stdNet_numPlayers, 7);
    AsClient();
}

TEST_F(stdNetFakeTest, UnknownPeersAndForgedSendersAreDropped)
{
    Host();
    Join();
    Settle();
    Drain();
    AsHost();
    Drain();
    AsClient();

    platNetSocket* stranger = platNet_Open(0);
    uint8_t bytes[PLATNET_MAX_DATAGRAM];
    auto sendRaw = [&](const platNetAddr& to, const stdNetDatagram& m) {
        const size_t n = stdNet_EncodeDatagram(&m, bytes, sizeof bytes);
        ASSERT_GT(n, 0u);
        ASSERT_TRUE(platNet_Send(stranger, &to, bytes, n));
    };
    AsHost();
    stdNetSession desc{};
    stdNet_GetSessionDesc(&desc);
    AsClient();
    const platNetAddr host{PLATNET_LOOPBACK, hostPort};
    const platNetAddr client{PLATNET_LOOPBACK, stdNet_GetLocalPort()};

    // A stranger claiming to be the guest's player, and a stranger's event
    // to the guest claiming to be the host.
    stdNetDatagram data{};
    data.kind = STDNET_MSG_DATA;
    memcpy(data.guid, desc.instance, 16);
    data.from = clientId;
    data.to = hostId;
    data.payload = (const uint8_t*)"evil";
    data.payloadSize = 4;
    sendRaw(host, data);
    stdNetDatagram lost{};
    lost.kind = STDNET_MSG_NOTIFY;
    memcpy(lost.guid, desc.instance, 16);
    lost.requestId = 1;
    lost.event = STDNET_EVENT_SESSIONLOST;
    sendRaw(client, lost);
    data.from = hostId;
    data.to = clientId;
    sendRaw(client, data);

    AsHost();
    EXPECT_TRUE(Drain().empty());
    AsClient();
    EXPECT_TRUE(Drain().empty());
    EXPECT_TRUE(Logged("unknown peer"));

    // The stranger joins (it knows the password) and then names the guest's
    // player as its sender: the host goes by the address, not the claim.
    stdNetDatagram join{};
    join.kind = STDNET_MSG_JOIN;
    memcpy(join.guid, desc.instance, 16);
    join.requestId = 99;
    join.padTo = STDNET_REQUEST_BYTES;
    memcpy(join.desc.password, u"pw", 6);
    sendRaw(host, join);
    AsHost();
    stdNet_Pump();
    AsClient();
    platNetAddr from{};
    stdNetDatagram reply;
    const int got = platNet_Receive(stranger, &from, bytes, sizeof bytes);
    ASSERT_GT(got, 0);
    ASSERT_EQ(stdNet_DecodeDatagram(bytes, (size_t)got, &reply), 1);
    ASSERT_EQ(reply.kind, STDNET_MSG_JOINREPLY);
    ASSERT_EQ(reply.result, 0);
    stdNetDatagram ack{};
    ack.kind = STDNET_MSG_ACK;
    memcpy(ack.guid, desc.instance, 16);
    ack.proof = reply.proof;
    sendRaw(host, ack);
    data.from = clientId;
    data.to = 0;
    data.proof = reply.proof;
    sendRaw(host, data);
    AsHost();
    EXPECT_TRUE(Drain().empty());
    EXPECT_TRUE(Logged("claiming player"));
    AsClient();
    EXPECT_TRUE(Drain().empty());
    platNet_Close(stranger);
}

int LinesWith(const std::string& text)
{
    return (int)std::count_if(gLog.begin(), gLog.end(),
                              [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// Anybody may send datagrams under a member's address and port, knowing the
// session (a listing names it) and the players' ids: a join, which would end
// the membership, and data in the member's name, or in the host's to the
// member. Each end goes by the word of the membership, which only the two
// have seen: nothing changes, one line counts the drops, and the member
// plays on. The member's program started again from a new port, its leave
// lost, joins at once.
TEST_F(stdNetFakeTest, ForgedJoinsAndDataUnderAMembersAddressChangeNothing)
{
    HostAndJoinQuietly();
    ClearLog();
    const std::vector<uint8_t> instance = Instance();
    const platNetAddr host{PLATNET_LOOPBACK, hostPort};
    const platNetAddr member{PLATNET_LOOPBACK, stdNet_GetLocalPort()};
    auto forge = [&](const platNetAddr& from, const platNetAddr& to, stdNetDatagram m) {
        memcpy(m.guid, instance.data(), 16);
        uint8_t bytes[PLATNET_MAX_DATAGRAM];
        const size_t n = stdNet_EncodeDatagram(&m, bytes, sizeof bytes);
        ASSERT_GT(n, 0u);
        ASSERT_TRUE(platNet_FakeForge(&from, &to, bytes, n));
    };
    const uint8_t spoof[] = "SPOOFED: I give up";
    auto data = [&](uint32_t proof, uint32_t from, uint32_t to) {
        stdNetDatagram m{};
        m.kind = STDNET_MSG_DATA;
        m.proof = proof;
        m.from = from;
        m.to = to;
        m.payload = spoof;
        m.payloadSize = sizeof spoof;
        return m;
    };
    for (uint32_t request = 100; request < 105; request++) {
        stdNetDatagram join{};
        join.kind = STDNET_MSG_JOIN;
        join.requestId = request;
        join.padTo = STDNET_REQUEST_BYTES;
        forge(member, host, join);
    }
    const uint32_t guesses[] = {0, 1, 0xDEADBEEF};
    for (uint32_t guess : guesses)
        forge(member, host, data(guess, clientId, 0));
    for (uint8_t event : {STDNET_EVENT_SESSIONLOST, STDNET_EVENT_LETGO}) {
        stdNetDatagram notify{};
        notify.kind = STDNET_MSG_NOTIFY;
        notify.requestId = 1000;
        notify.proof = guesses[2];
        notify.event = event;
        forge(host, member, notify);
    }
    forge(host, member, data(guesses[2], hostId, clientId));
    Settle();
    AsHost();
    EXPECT_TRUE(Drain().empty()) << "the member keeps its player, and nothing came in its name";
    AsClient();
    EXPECT_TRUE(Drain().empty()) << "the session goes on, and nothing came in the host's name";
    EXPECT_EQ(LinesWith("without its proof word"), 2) << "one line at each end";

    ASSERT_EQ(stdNet_Send(clientId, hostId, "mine", 4), 1);
    AsHost();
    std::vector<Received> got = Drain();
    ASSERT_EQ(got.size(), 1u) << "the member plays on";
    EXPECT_EQ(got[0].data, "mine");
    ASSERT_EQ(stdNet_Send(hostId, clientId, "yours", 5), 1);
    AsClient();
    got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].data, "yours");

    gNow += 10000; // a later drop is counted on a new line
    forge(member, host, data(guesses[1], clientId, hostId));
    HostTurn();
    EXPECT_EQ(LinesWith("without its proof word"), 3);
    EXPECT_TRUE(Logged("(4 so far in this session)"));

    Stranger restarted; // the member's machine, its program started again
    ASSERT_TRUE(StrangerJoins(restarted, 1));
    const stdNetDatagram reply = StrangerMakesPlayer(restarted, u"Back");
    ASSERT_EQ(reply.kind, STDNET_MSG_CREATEREPLY);
    EXPECT_NE(reply.player.id, 0u);
    EXPECT_EQ(reply.proof, restarted.proof) << "the answer carries the membership's word";
}

// The largest message the message layer builds (its whole body and header)
// goes through whole; a larger one is refused with a line that says so.
TEST_F(stdNetFakeTest, DatagramsAreBoundedAndMalformedOnesDropped)
{
    Host(u"");
    Join(u"");
    std::vector<uint8_t> big(DREVNETMSG_MAX_WIRE + 1, 'x');
    ClearLog();
    EXPECT_EQ(stdNet_Send(clientId, hostId, big.data(), (int)big.size()), 0);
    EXPECT_TRUE(Logged("Network message of 2053 bytes not sent"));
    EXPECT_EQ(stdNet_Send(clientId, hostId, big.data(), DREVNETMSG_MAX_WIRE), 1);
    AsHost();
    std::vector<Received> got = Drain();
    ASSERT_EQ(got.size(), 2u); // the guest's creation, then the message
    EXPECT_EQ(got[1].data.size(), (size_t)DREVNETMSG_MAX_WIRE);
    AsClient();

    platNetSocket* raw = platNet_Open(0);
    std::vector<uint8_t> huge(PLATNET_MAX_DATAGRAM + 1, 0);
    const platNetAddr host{PLATNET_LOOPBACK, hostPort};
    EXPECT_FALSE(platNet_Send(raw, &host, huge.data(), huge.size()));
    platNet_Close(raw);

    // A data message whose length field passes the datagram's end.
    stdNetDatagram m{};
    m.kind = STDNET_MSG_DATA;
    m.from = 1;
    m.to = 2;
    m.payload = (const uint8_t*)"abcd";
    m.payloadSize = 4;
    uint8_t bytes[64];
    const size_t n = stdNet_EncodeDatagram(&m, bytes, sizeof bytes);
    ASSERT_GT(n, 0u);
    stdNetDatagram out;
    EXPECT_EQ(stdNet_DecodeDatagram(bytes, n, &out), 1);
    EXPECT_EQ(stdNet_DecodeDatagram(bytes, n - 1, &out), 0);
    bytes[n - 4 - 2] = 0xFF; // length 0x..FF
    EXPECT_EQ(stdNet_DecodeDatagram(bytes, n, &out), 0);
    // A player list claiming 33 players.
    stdNetDatagram list{};
    list.kind = STDNET_MSG_PLAYERSREPLY;
    list.numPlayers = 1;
    list.players[0].id = 5;
    const size_t ln = stdNet_EncodeDatagram(&list, bytes, sizeof bytes);
    bytes[4 + 1 + 16 + 4 + 4] = 33; // after the request id and the proof
    EXPECT_EQ(stdNet_DecodeDatagram(bytes, ln, &out), 0);
}

TEST_F(stdNetFakeTest, JoinableSetTwiceWritesOnceAndClosedSessionsRefuseJoins)
{
    Host(u"");
    Join(u"");
    Settle();
    AsHost();
    const int before = platNet_FakeSentCount();
    EXPECT_EQ(stdNet_SetJoinable(1), 1); // already joinable: nothing written
    EXPECT_EQ(platNet_FakeSentCount(), before);
    EXPECT_EQ(stdNet_SetJoinable(0), 1);
    EXPECT_GT(platNet_FakeSentCount(), before);
    AsClient();
    Settle();
    stdNetSession d{};
    ASSERT_EQ(stdNet_GetSessionDesc(&d), 1);
    EXPECT_TRUE(d.flags & STDNET_SESSION_JOINDISABLED);
    stdNet_Close();
    ASSERT_EQ(stdNet_EnumSessions(0, nullptr), 0);
    ASSERT_EQ(stdNet_numSessions, 1);
    EXPECT_EQ(stdNet_JoinSession(0, nullptr), STDNET_ERR_ACCESSDENIED);
}

TEST_F(stdNetFakeTest, GroupCreationAloneReceivesNothing)
{
    Host(u"");
    Join(u"");
    Settle();
    Drain();
    AsHost();
    Drain();
    const uint32_t group = stdNet_CreateGroup();
    ASSERT_NE(group, 0u);
    EXPECT_EQ(stdNet_AddPlayerToGroup(group, hostId), 1);
    EXPECT_EQ(stdNet_AddPlayerToGroup(group, clientId), 1);
    EXPECT_EQ(stdNet_EnumGroupPlayers(group), 0);
    EXPECT_EQ(stdNet_numGroupPlayers, 2);
    EXPECT_EQ(stdNet_DeletePlayerFromGroup(group, hostId), 1);
    EXPECT_EQ(stdNet_EnumGroupPlayers(group), 0);
    EXPECT_EQ(stdNet_numGroupPlayers, 1);
    AsClient();
    uint32_t from = 0;
    char buf[16];
    int size = sizeof buf;
    gNow += 50;
    EXPECT_EQ(stdNet_Receive(&from, buf, &size), STDNET_RECV_NONE);
}

TEST_F(stdNetFakeTest, BroadcastAndAsynchronousEnumeration)
{
    // The host on the well-known port, found by a broadcast that the fake
    // network keeps on this machine.
    AsHost();
    stdNet_SetAddresses(23925, "");
    stdNetSession s = Settings(u"Open", "x", "y", u"", 4);
    ASSERT_EQ(stdNet_HostSession(&s), 0);
    EXPECT_EQ(stdNet_GetLocalPort(), 23925);
    AsClient();
    stdNet_SetAddresses(0, "");
    ASSERT_EQ(stdNet_EnumSessions(0, nullptr), 0);
    ASSERT_EQ(stdNet_numSessions, 1);
    EXPECT_EQ(Narrow(stdNet_aSessions[0].name), "Open");

    // Asynchronous: the first call only asks; the answer is listed by the next.
    ASSERT_EQ(stdNet_EnumSessions(1, nullptr), 0);
    EXPECT_EQ(stdNet_numSessions, 0);
    AsHost();
    stdNet_Pump();
    AsClient();
    ASSERT_EQ(stdNet_EnumSessions(1, nullptr), 0);
    EXPECT_EQ(stdNet_numSessions, 1);
    stdNet_StopEnumSessions();
    EXPECT_EQ(stdNet_numSessions, 0);

    stdNet_SetAddresses(0, "300.1.2.3");
    EXPECT_EQ(stdNet_EnumSessions(0, nullptr), STDNET_ERR_INVALIDPARAMS);
}

TEST_F(stdNetFakeTest, SessionListStopsAtThirtyTwo)
{
    stdNet_SetAddresses(0, "127.0.0.1:9");
    ASSERT_EQ(stdNet_EnumSessions(1, nullptr), 0);
    const platNetAddr client{PLATNET_LOOPBACK, stdNet_GetLocalPort()};
    std::vector<platNetSocket*> hosts;
    for (int i = 0; i < 40; i++) {
        hosts.push_back(platNet_Open(0));
        stdNetDatagram m{};
        m.kind = STDNET_MSG_ENUMREPLY;
        m.guid[0] = (uint8_t)(i + 1);
        memcpy(m.desc.application, kAppGuid, 16);
        m.desc.name[0] = u'S';
        uint8_t bytes[512];
        ASSERT_TRUE(platNet_Send(hosts.back(), &client, bytes, stdNet_EncodeDatagram(&m, bytes, sizeof bytes)));
    }
    ASSERT_EQ(stdNet_EnumSessions(1, nullptr), 0);
    EXPECT_EQ(stdNet_numSessions, STDNET_MAX_SESSIONS);
    EXPECT_EQ(stdNet_aSessions[31].instance[0], 32);
    for (platNetSocket* h : hosts)
        platNet_Close(h);
}

TEST_F(stdNetFakeTest, RejoinGivesANewPlayerInTheSameSession)
{
    Host();
    Join();
    uint32_t again = 0;
    ASSERT_EQ(stdNet_Rejoin(&again, u"Back"), 1);
    EXPECT_NE(again, 0u);
    EXPECT_NE(again, clientId);
    EXPECT_TRUE(stdNet_bSessionOpen);
    AsHost();
    std::vector<Received> atHost = Drain();
    ASSERT_EQ(atHost.size(), 3u); // created, destroyed on leaving, created again
    EXPECT_EQ(atHost[0].code, STDNET_RECV_PLAYERCREATED);
    EXPECT_EQ(atHost[1].code, STDNET_RECV_PLAYERDESTROYED);
    EXPECT_EQ(atHost[1].from, clientId);
    EXPECT_EQ(atHost[2].code, STDNET_RECV_PLAYERCREATED);
    EXPECT_EQ(atHost[2].from, again);
    ASSERT_EQ(stdNet_EnumPlayers(0), 1);
    EXPECT_EQ(stdNet_numPlayers, 2);
    AsClient();

}

TEST_F(stdNetFakeTest, ALateLeaveOfAnEarlierMembershipEndsNothing)
{
    Host(u"");
    AsHost();
    stdNetSession d{};
    stdNet_GetSessionDesc(&d);
    AsClient();
    platNetSocket* raw = platNet_Open(0);
    const platNetAddr host{PLATNET_LOOPBACK, hostPort};
    uint32_t proof = 0; // what the last join's answer brought
    auto send = [&](uint8_t kind, uint32_t request, uint32_t withProof) {
        stdNetDatagram m{};
        m.kind = kind;
        memcpy(m.guid, d.instance, 16);
        m.requestId = request;
        m.proof = withProof;
        m.padTo = kind == STDNET_MSG_JOIN ? STDNET_REQUEST_BYTES : 0;
        uint8_t bytes[PLATNET_MAX_DATAGRAM];
        ASSERT_TRUE(platNet_Send(raw, &host, bytes, stdNet_EncodeDatagram(&m, bytes, sizeof bytes)));
        AsHost();
        stdNet_Pump();
        AsClient();
        platNetAddr from{};
        stdNetDatagram reply;
        for (int n; kind == STDNET_MSG_JOIN && (n = platNet_Receive(raw, &from, bytes, sizeof bytes)) > 0;)
            if (stdNet_DecodeDatagram(bytes, (size_t)n, &reply) && reply.kind == STDNET_MSG_JOINREPLY)
                proof = reply.proof;
    };
    send(STDNET_MSG_JOIN, 1, 0);
    const uint32_t firstProof = proof;
    send(STDNET_MSG_LEAVE, 1, firstProof);
    send(STDNET_MSG_JOIN, 2, 0);
    send(STDNET_MSG_CREATE, 3, proof);
    send(STDNET_MSG_LEAVE, 1, firstProof); // the first membership's, arriving late
    AsHost();
    std::vector<Received> atHost = Drain();
    ASSERT_EQ(atHost.size(), 1u);
    EXPECT_EQ(atHost[0].code, STDNET_RECV_PLAYERCREATED);
    AsClient();
    // A join from the member's address whose leave never came (its program
    // started again there) replaces the old membership once it has shown the
    // word its answer brought.
    platNetAddr from{};
    uint8_t bytes[PLATNET_MAX_DATAGRAM];
    while (platNet_Receive(raw, &from, bytes, sizeof bytes) > 0) {
    }
    send(STDNET_MSG_JOIN, 4, 0);
    AsHost();
    EXPECT_TRUE(Drain().empty()) << "the membership stands until the new join shows its word";
    AsClient();
    stdNetDatagram m;
    auto firstEvent = [&] {
        uint32_t first = 0;
        while (int n = platNet_Receive(raw, &from, bytes, sizeof bytes))
            if (stdNet_DecodeDatagram(bytes, (size_t)n, &m) && m.kind == STDNET_MSG_NOTIFY && !first)
                first = m.requestId;
        return first;
    };
    EXPECT_EQ(firstEvent(), 0u) << "no news before the new member has spoken";
    send(STDNET_MSG_ACK, 0, firstProof);
    EXPECT_EQ(firstEvent(), 0u) << "nor after an acknowledgement without the new membership's proof";
    send(STDNET_MSG_ACK, 0, proof);
    AsHost();
    atHost = Drain();
    ASSERT_EQ(atHost.size(), 1u);
    EXPECT_EQ(atHost[0].code, STDNET_RECV_PLAYERDESTROYED);
    AsClient();
    EXPECT_EQ(firstEvent(), 1u); // the events of the new membership start again at 1
    send(STDNET_MSG_LEAVE, 4, proof);
    platNet_Close(raw);
}

// A search or a join may come from anyone, under a forged sender too: the
// answer is never larger than the question, whatever its size, and the
// padded requests the program sends are answered.
TEST_F(stdNetFakeTest, NoAnswerToAStrangerIsLargerThanItsQuestion)
{
    Host(u"pw");
    const std::vector<uint8_t> instance = Instance();
    Stranger stranger;
    struct Case {
        uint8_t kind;
        const char16_t* password;
    } cases[] = {{STDNET_MSG_ENUM, u""}, {STDNET_MSG_JOIN, u"pw"}, {STDNET_MSG_JOIN, u"wrong"}};
    for (const Case& c : cases) {
        int answered = 0;
        for (uint32_t size = 0; size <= STDNET_REQUEST_BYTES + 8; size++) {
            stranger.Send(hostPort, c.kind, instance, size + 1, size, c.password);
            HostTurn();
            for (const std::vector<uint8_t>& reply : stranger.Replies()) {
                EXPECT_LE(reply.size(), stranger.sent) << "kind " << (int)c.kind << ", " << stranger.sent << " bytes";
                answered++;
            }
        }
        EXPECT_GT(answered, 0) << "kind " << (int)c.kind << ": the padded request is answered";
    }
}

// The largest answers a search or a join can get fit the size the requests
// are padded to (the join answer exactly).
TEST(stdNetWireTest, TheLargestAnswersFitTheRequestSize)
{
    stdNetDatagram m{};
    for (int i = 0; i < STDNET_SESSION_NAME_CHARS - 1; i++)
        m.desc.name[i] = u'n';
    uint8_t bytes[PLATNET_MAX_DATAGRAM];
    m.kind = STDNET_MSG_ENUMREPLY;
    EXPECT_LE(stdNet_EncodeDatagram(&m, bytes, sizeof bytes), (size_t)STDNET_REQUEST_BYTES);
    m.kind = STDNET_MSG_JOINREPLY;
    EXPECT_EQ(stdNet_EncodeDatagram(&m, bytes, sizeof bytes), (size_t)STDNET_REQUEST_BYTES);
    // Padding is zeros; anything else after a search is not a search.
    m.kind = STDNET_MSG_ENUM;
    m.padTo = 40;
    const size_t n = stdNet_EncodeDatagram(&m, bytes, sizeof bytes);
    ASSERT_EQ(n, 40u);
    stdNetDatagram out;
    ASSERT_EQ(stdNet_DecodeDatagram(bytes, n, &out), 1);
    EXPECT_EQ(out.wireSize, 40u);
    bytes[n - 1] = 1;
    EXPECT_EQ(stdNet_DecodeDatagram(bytes, n, &out), 0);
}

// An address that has not shown it receives what the host sends (by sending
// back the proof a join's answer carried) is never sent more bytes than it
// has sent, over any run of datagrams: a forged sender cannot make the host
// a reflector. The runs below are the 26-fold case of a join followed by one
// acknowledgement, then runs drawn from fixed seeds of every request a
// stranger may send (proofs guessed), while the host makes and drops players
// and a real member takes its news; the clock moves on so that news would be
// sent again. A member that shows the proof gets the news.
TEST_F(stdNetFakeTest, AnAddressThatHasNotShownItReceivesIsSentNoMoreThanItSent)
{
    Host(u"");
    Join(u"");
    const std::vector<uint8_t> instance = Instance();
    auto withinBudget = [](Stranger& s, const std::string& where) {
        s.Replies();
        EXPECT_LE(s.receivedTotal, s.sentTotal) << where;
        return s.receivedTotal <= s.sentTotal;
    };

    Stranger joinAndAck;
    joinAndAck.Send(hostPort, STDNET_MSG_JOIN, instance, 1, STDNET_REQUEST_BYTES);
    joinAndAck.proof = 0; // a forged sender never sees the answer
    joinAndAck.Send(hostPort, STDNET_MSG_ACK, instance, 0);
    for (int turn = 0; turn < 60; turn++) {
        HostTurn(100);
        Settle(1);
    }
    withinBudget(joinAndAck, "a join and one acknowledgement");

    std::vector<uint32_t> bots;
    for (uint32_t seed = 1; seed <= 30; seed++) {
        std::mt19937 rng(seed);
        Stranger s;
        const uint32_t pads[] = {0, 100, STDNET_REQUEST_BYTES - 1, STDNET_REQUEST_BYTES, STDNET_REQUEST_BYTES + 20};
        const uint8_t payload[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        for (int step = 0; step < 60; step++) {
            stdNetDatagram m{};
            memcpy(m.guid, instance.data(), 16);
            m.requestId = rng() % 4;
            m.proof = rng(); // a guess
            m.padTo = pads[rng() % 5];
            const uint32_t action = rng() % 10;
            if (action == 0) {
                m.kind = STDNET_MSG_ENUM;
                memcpy(m.guid, kAppGuid, 16);
            } else if (action <= 2) {
                m.kind = STDNET_MSG_JOIN;
            } else if (action <= 5) {
                const uint8_t kinds[] = {STDNET_MSG_ACK, STDNET_MSG_CREATE, STDNET_MSG_DESTROY, STDNET_MSG_LEAVE,
                                         STDNET_MSG_PLAYERS};
                m.kind = kinds[rng() % 5];
                m.player.id = rng() % 2 ? hostId : clientId;
            } else if (action == 6) {
                m.kind = STDNET_MSG_DATA;
                m.from = rng() % 2 ? clientId : 1 + rng() % 8;
                m.to = rng() % 2 ? 0 : hostId;
                m.payload = payload;
                m.payloadSize = 1 + (int)(rng() % 8);
            }
            if (action <= 6) {
                if (m.kind != STDNET_MSG_ENUM && m.kind != STDNET_MSG_JOIN)
                    m.padTo = 0;
                s.SendMessage(hostPort, m);
            } else if (action == 7) {
                std::vector<uint8_t> junk(1 + rng() % 400);
                for (uint8_t& b : junk)
                    b = (uint8_t)rng();
                s.SendBytes(hostPort, junk);
            } else if (action == 8) {
                AsHost();
                if (bots.size() < 3 && (bots.empty() || rng() % 2)) {
                    bots.push_back(stdNet_CreatePlayer(u"Bot", u"Bot"));
                    ASSERT_NE(bots.back(), 0u);
                } else {
                    ASSERT_EQ(stdNet_DestroyPlayer(bots.back()), 0);
                    bots.pop_back();
                }
                AsClient();
            }
            HostTurn(rng() % 400);
            Settle(1);
            if (!withinBudget(s, "seed " + std::to_string(seed) + ", step " + std::to_string(step)))
                break;
        }
    }

    Stranger shows;
    ASSERT_TRUE(StrangerJoins(shows));
    shows.Send(hostPort, STDNET_MSG_ACK, instance, 0);
    HostTurn();
    stdNetDatagram reply;
    EXPECT_TRUE(shows.Answer(STDNET_MSG_NOTIFY, &reply)) << "a member that shows the proof hears who plays";
}

TEST_F(stdNetFakeTest, OnlyMembersLearnWhoPlays)
{
    Host(u"");
    const std::vector<uint8_t> instance = Instance();
    Stranger stranger;
    stranger.Send(hostPort, STDNET_MSG_PLAYERS, instance);
    HostTurn();
    EXPECT_TRUE(stranger.Replies().empty()) << "a stranger is told nothing";

    ASSERT_TRUE(StrangerJoins(stranger, 7));
    stranger.Send(hostPort, STDNET_MSG_PLAYERS, instance, 8);
    HostTurn();
    stdNetDatagram reply;
    ASSERT_TRUE(stranger.Answer(STDNET_MSG_PLAYERSREPLY, &reply)) << "a member is told";
    ASSERT_EQ(reply.numPlayers, 1);
    EXPECT_EQ(Narrow(reply.players[0].shortName), "Host");
}

// Joins from many ports that make no player take no seat: the listing
// counts the real players, a real player joins at once, the game's player
// limit refuses the next join, and the playerless members are let go after
// their time. One that joined under a forged sender is sent nothing but the
// join's answer.
TEST_F(stdNetFakeTest, PlayerlessJoinsFromManyPortsLockNoPlayerOut)
{
    Host(u"", 0, 2);
    const std::vector<uint8_t> instance = Instance();
    std::vector<std::unique_ptr<Stranger>> flood;
    for (int i = 0; i < STDNET_MAX_PLAYERS; i++) {
        flood.push_back(std::make_unique<Stranger>());
        flood.back()->Send(hostPort, STDNET_MSG_JOIN, instance, 1, STDNET_REQUEST_BYTES);
        HostTurn();
        stdNetDatagram reply;
        ASSERT_TRUE(flood.back()->Answer(STDNET_MSG_JOINREPLY, &reply));
        ASSERT_EQ(reply.result, 0);
    }
    ASSERT_EQ(stdNet_EnumSessions(0, nullptr), 0);
    ASSERT_EQ(stdNet_numSessions, 1);
    EXPECT_EQ(stdNet_aSessions[0].numPlayers, 1);

    Join(u"");
    HostTurn(2000); // news of the new player would be sent again by now
    EXPECT_TRUE(flood[5]->Replies().empty()) << "nothing to an address that has not spoken";
    Stranger late;
    late.Send(hostPort, STDNET_MSG_JOIN, instance, 1, STDNET_REQUEST_BYTES);
    HostTurn();
    stdNetDatagram reply;
    ASSERT_TRUE(late.Answer(STDNET_MSG_JOINREPLY, &reply));
    EXPECT_EQ(reply.result, STDNET_ERR_NONEWPLAYERS) << "two of two players";

    flood[9]->Send(hostPort, STDNET_MSG_PLAYERS, instance, 2);
    HostTurn();
    EXPECT_TRUE(flood[9]->Answer(STDNET_MSG_PLAYERSREPLY, &reply)) << "still a member";
    HostTurn(STDNET_PLAYERLESS_MS);
    flood[9]->Send(hostPort, STDNET_MSG_PLAYERS, instance, 3);
    HostTurn();
    EXPECT_FALSE(flood[9]->Answer(STDNET_MSG_PLAYERSREPLY, &reply)) << "let go";
    AsHost();
    ASSERT_EQ(stdNet_EnumPlayers(0), 1);
    EXPECT_EQ(stdNet_numPlayers, 2) << "the real player stays";
    AsClient();
}

// The players the game holds, as its call tells the transport.
std::vector<uint32_t> gInGame;
bool InGame(uint32_t id) { return std::find(gInGame.begin(), gInGame.end(), id) != gInGame.end(); }

// A member's machine holds one player, and a host counts against the
// session's limit its own players and those the game holds: strangers whose
// players never join the game keep no real player out, however long they
// acknowledge. When the list is full of them, a newcomer's player takes the
// place of the one that waited longest; the limit holds for the players in
// the game.
TEST_F(stdNetFakeTest, PlayersThatNeverJoinTheGameKeepNoRealPlayerOut)
{
    gInGame.clear();
    stdNet_SetInGameHook(InGame);
    struct Unhook {
        ~Unhook() { stdNet_SetInGameHook(nullptr); }
    } unhook;
    Host(u"", 0, 3);
    const std::vector<uint8_t> instance = Instance();
    // Joins, shows the proof and makes a player (the id, 0 when refused).
    auto makePlayer = [&](Stranger& s, uint32_t request) { return StrangerMakesPlayer(s, u"Ghost", request).player.id; };
    auto joinAndMake = [&](Stranger& s) { return StrangerJoins(s) ? makePlayer(s, 2) : 0u; };
    std::vector<std::unique_ptr<Stranger>> strangers;
    std::vector<uint32_t> ids;
    for (int i = 0; i < STDNET_MAX_PLAYERS - 1; i++) {
        strangers.push_back(std::make_unique<Stranger>());
        ids.push_back(joinAndMake(*strangers.back()));
        ASSERT_NE(ids.back(), 0u) << "stranger " << i;
    }
    EXPECT_EQ(makePlayer(*strangers[0], 3), 0u) << "a second player for one machine";
    for (int second = 0; second < 20; second += 2) {
        for (auto& s : strangers)
            s->Send(hostPort, STDNET_MSG_ACK, instance, 0);
        HostTurn(2000);
        for (auto& s : strangers)
            s->Replies();
    }
    ASSERT_EQ(stdNet_EnumSessions(0, nullptr), 0);
    ASSERT_EQ(stdNet_numSessions, 1);
    EXPECT_EQ(stdNet_aSessions[0].numPlayers, 1) << "the listing counts the host's player alone";

    Join(u"");
    gInGame.push_back(clientId);
    Stranger late;
    const uint32_t lateId = joinAndMake(late);
    ASSERT_NE(lateId, 0u);
    gInGame.push_back(lateId);
    AsHost();
    ASSERT_EQ(stdNet_EnumPlayers(0), 1);
    std::vector<uint32_t> listed;
    for (int i = 0; i < stdNet_numPlayers; i++)
        listed.push_back(stdNet_aPlayers[i].id);
    AsClient();
    auto isListed = [&](uint32_t id) { return std::find(listed.begin(), listed.end(), id) != listed.end(); };
    EXPECT_TRUE(isListed(clientId) && isListed(lateId) && isListed(hostId));
    EXPECT_FALSE(isListed(ids[0]) || isListed(ids[1])) << "the two that waited longest made room";
    EXPECT_TRUE(isListed(ids[2]));

    Stranger over;
    over.Send(hostPort, STDNET_MSG_JOIN, instance, 1, STDNET_REQUEST_BYTES);
    HostTurn();
    stdNetDatagram reply{};
    ASSERT_TRUE(over.Answer(STDNET_MSG_JOINREPLY, &reply));
    EXPECT_EQ(reply.result, STDNET_ERR_NONEWPLAYERS) << "three players in the game of three";
}

// The window loop's pump serves the transport: a member whose program sits
// in a menu says it is alive and stays for more than a minute; a host in a
// menu answers a search. A member that falls silent is let go, with its
// player, after the silence timeout, and told so when it can still be
// reached: its program hears that its player is gone and the session is
// over, and its transport asks the host nothing more.
TEST_F(stdNetFakeTest, AMemberInAMenuStaysAndASilentOneIsLetGo)
{
    platSystem_SetHeadless(true);
    platWindow_Reset();
    static const stdWinAppGameCalls menu = {[](const char*) { return 1; }, [] {}, [] {}};
    stdWinApp_SetGameCalls(&menu);
    HostAndJoinQuietly();
    for (int second = 0; second < 70; second++) {
        gNow += 1000;
        stdWinApp_PumpMessages(); // the member's menu
        AsHost();
        stdNet_Pump();
        AsClient();
    }
    AsHost();
    for (const Received& r : Drain())
        EXPECT_NE(r.code, STDNET_RECV_PLAYERDESTROYED);
    ASSERT_EQ(stdNet_EnumPlayers(0), 1);
    EXPECT_EQ(stdNet_numPlayers, 2);

    Stranger searcher;
    searcher.Send(hostPort, STDNET_MSG_ENUM, {}, 1, STDNET_REQUEST_BYTES);
    stdWinApp_PumpMessages(); // the host's menu
    stdNetDatagram reply;
    EXPECT_TRUE(searcher.Answer(STDNET_MSG_ENUMREPLY, &reply));

    // The member's program stops serving its transport.
    for (uint32_t ms = 0; ms <= STDNET_SILENCE_MS; ms += 1000) {
        gNow += 1000;
        stdNet_Pump();
    }
    std::vector<Received> left = Drain();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].code, STDNET_RECV_PLAYERDESTROYED);
    EXPECT_EQ(left[0].from, clientId);
    AsClient();
    const std::vector<Received> told = Drain();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].code, STDNET_RECV_PLAYERDESTROYED);
    EXPECT_EQ(told[0].from, clientId);
    EXPECT_EQ(told[1].code, STDNET_RECV_SESSIONLOST);
    const int sent = platNet_FakeSentCount();
    EXPECT_EQ(stdNet_Send(clientId, hostId, "late", 4), 0);
    gNow += 2 * STDNET_KEEPALIVE_MS;
    stdNet_Pump();
    EXPECT_EQ(stdNet_DestroyPlayer(clientId), STDNET_ERR_INVALIDPLAYER) << "the host removed it";
    stdNet_Disconnect();
    EXPECT_EQ(platNet_FakeSentCount(), sent) << "no data, keep-alive, request or leave";
    stdWinApp_SetGameCalls(nullptr);
    platWindow_Reset();
}

// A member that stops acknowledging while the host has news for it is let
// go once too much is owed, and its player with it, so nothing of it stays
// with the slot a later member takes; it is told when it listens again.
TEST_F(stdNetFakeTest, AMemberThatOwesTooManyAcknowledgementsIsLetGoWithItsPlayer)
{
    HostAndJoinQuietly();
    AsHost();
    for (int i = 0; i < 140; i++) { // 280 events, none acknowledged
        const uint32_t bot = stdNet_CreatePlayer(u"Bot", u"Bot");
        ASSERT_NE(bot, 0u);
        ASSERT_EQ(stdNet_DestroyPlayer(bot), 0);
    }
    bool left = false;
    for (const Received& r : Drain())
        left |= r.code == STDNET_RECV_PLAYERDESTROYED && r.from == clientId;
    EXPECT_TRUE(left);
    ASSERT_EQ(stdNet_EnumPlayers(0), 1);
    EXPECT_EQ(stdNet_numPlayers, 1) << "the host's own player alone";
    AsClient();
    const std::vector<Received> told = Drain();
    ASSERT_GE(told.size(), 2u);
    EXPECT_EQ(told[told.size() - 2].code, STDNET_RECV_PLAYERDESTROYED);
    EXPECT_EQ(told[told.size() - 2].from, clientId);
    EXPECT_EQ(told.back().code, STDNET_RECV_SESSIONLOST);
}

// A member's program that could not hear while its host let it go (stopped
// past the silence limit, every copy of the news lost meanwhile) is told
// when it speaks again with its membership's word: in answer to a datagram
// no smaller than the news, at most once a second, and also once a new
// membership holds its address, which keeps working. Another address, or
// another word, is told nothing, and nothing of it reaches the host's game.
TEST_F(stdNetFakeTest, AMemberLetGoWhileItCouldNotHearIsToldWhenItSpeaksAgain)
{
    Host(u"");
    const std::vector<uint8_t> instance = Instance();
    Stranger member, other;
    ASSERT_TRUE(StrangerJoins(member));
    const stdNetDatagram created = StrangerMakesPlayer(member, u"Late");
    ASSERT_EQ(created.kind, STDNET_MSG_CREATEREPLY);
    ASSERT_NE(created.player.id, 0u);
    member.Send(hostPort, STDNET_MSG_ACK, instance, 1000); // every event it was sent
    HostTurn();
    const uint32_t word = member.proof;
    AsHost();
    Drain(); // the player it made
    AsClient();

    for (uint32_t ms = 0; ms <= STDNET_SILENCE_MS; ms += 1000)
        HostTurn(1000);
    AsHost();
    std::vector<Received> left = Drain();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].code, STDNET_RECV_PLAYERDESTROYED);
    AsClient();
    stdNetDatagram m{};
    ASSERT_TRUE(member.Answer(STDNET_MSG_NOTIFY, &m));
    ASSERT_EQ(m.event, STDNET_EVENT_LETGO);
    // The program was stopped: what came meanwhile is gone with it.
    ClearLog();

    const uint8_t payload[] = "still here";
    auto data = [&](uint32_t proof) {
        stdNetDatagram d{};
        d.kind = STDNET_MSG_DATA;
        memcpy(d.guid, instance.data(), 16);
        d.proof = proof;
        d.from = created.player.id;
        d.to = hostId;
        d.payload = payload;
        d.payloadSize = sizeof payload;
        return d;
    };
    stdNetDatagram ack{};
    ack.kind = STDNET_MSG_ACK;
    memcpy(ack.guid, instance.data(), 16);
    ack.requestId = 1000;
    ack.proof = word;
    // How many datagrams came back to s, each checked to be the news bearing
    // the word and no larger than what s sent.
    auto news = [&](Stranger& s) {
        int n = 0;
        for (const std::vector<uint8_t>& r : s.Replies()) {
            stdNetDatagram d;
            EXPECT_TRUE(stdNet_DecodeDatagram(r.data(), r.size(), &d));
            EXPECT_TRUE(d.kind == STDNET_MSG_NOTIFY && d.event == STDNET_EVENT_LETGO && d.proof == word);
            EXPECT_LE(r.size(), s.sent);
            n++;
        }
        return n;
    };
    int toldInAll = 0;

    const struct {
        const char* what;
        Stranger* from;
        stdNetDatagram sent;
        int told;
    } cases[] = {
        {"its data", &member, data(word), 1},
        {"its acknowledgement, a byte smaller than the news", &member, ack, 0},
        {"data with another word", &member, data(word ^ 1), 0},
        {"its data from another address", &other, data(word), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gNow += 1000; // past the once-a-second limit
        c.from->SendMessage(hostPort, c.sent);
        HostTurn();
        EXPECT_EQ(news(*c.from), c.told);
        toldInAll += c.told;
    }

    // Its game sends every frame.
    const struct {
        uint32_t afterMs;
        int told;
    } frames[] = {{1000, 1}, {50, 0}, {900, 0}, {49, 0}, {1, 1}, {999, 0}, {1, 1}};
    for (const auto& f : frames) {
        SCOPED_TRACE(::testing::Message() << "at " << gNow + f.afterMs);
        gNow += f.afterMs;
        member.SendMessage(hostPort, data(word));
        HostTurn();
        EXPECT_EQ(news(member), f.told);
        toldInAll += f.told;
    }

    ASSERT_TRUE(StrangerJoins(member, 3)); // its program, started again at the same address
    ASSERT_NE(member.proof, word);
    gNow += 1000;
    member.SendMessage(hostPort, data(word)); // a late datagram of the old program
    HostTurn();
    EXPECT_EQ(news(member), 1);
    toldInAll++;
    member.Send(hostPort, STDNET_MSG_PLAYERS, instance, 4);
    HostTurn();
    stdNetDatagram players{};
    ASSERT_TRUE(member.Answer(STDNET_MSG_PLAYERSREPLY, &players)) << "the new membership works";
    EXPECT_EQ(players.proof, member.proof);

    EXPECT_EQ(LinesWith("told it was let go"), toldInAll) << "one line an answer";
    EXPECT_EQ(LinesWith("without its proof word"), 0) << "the old word is not taken for a forgery";
    AsHost();
    for (const Received& r : Drain())
        EXPECT_NE(r.code, STDNET_RECV_MESSAGE) << "nothing it sent reaches the game";
}

// The member's own side: its program stopped past the silence limit while
// its host let it go and the news was lost. When it runs again it hears
// nothing, and its keep-alive, smaller than the news, brings nothing; its
// next message brings the news, and its program hears that its player is
// gone and the session over.
TEST_F(stdNetFakeTest, AMemberStoppedPastTheSilenceLimitLearnsItWasLetGoFromItsNextMessage)
{
    HostAndJoinQuietly();
    platNet_FakeSetFaults(100, 0, 0);
    for (uint32_t ms = 0; ms <= STDNET_SILENCE_MS; ms += 1000)
        HostTurn(1000);
    platNet_FakeSetFaults(0, 0, 0);
    AsHost();
    const std::vector<Received> left = Drain();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].code, STDNET_RECV_PLAYERDESTROYED);
    AsClient();

    const int sent = platNet_FakeSentCount();
    EXPECT_TRUE(Drain().empty()) << "the news was lost";
    ASSERT_EQ(platNet_FakeSentCount(), sent + 1) << "its keep-alive";
    HostTurn();
    EXPECT_TRUE(Drain().empty()) << "a keep-alive is not answered";

    ASSERT_EQ(stdNet_Send(clientId, hostId, "back", 4), 1);
    HostTurn();
    const std::vector<Received> told = Drain();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].code, STDNET_RECV_PLAYERDESTROYED);
    EXPECT_EQ(told[0].from, clientId);
    EXPECT_EQ(told[1].code, STDNET_RECV_SESSIONLOST);
    EXPECT_EQ(stdNet_Send(clientId, hostId, "late", 4), 0);
    AsHost();
    EXPECT_TRUE(Drain().empty()) << "nothing it sent reaches the host's game";
}

TEST(stdNetTest, ConnectionListStopsAtSixteen)
{
    StartCore();
    ASSERT_EQ(stdNet_Startup(), 1);
    EXPECT_EQ(stdNet_numConnections, 1);
    const uint8_t guid[16] = {};
    const uint8_t data[3] = {1, 2, 3};
    int accepted = 0;
    for (int i = 0; i < 16; i++)
        accepted += stdNet_EnumConnectionsCallback(guid, data, 3, u"extra", 0, nullptr);
    EXPECT_EQ(accepted, 15);
    EXPECT_EQ(stdNet_numConnections, 16);
    EXPECT_EQ(stdNet_aConnections[15].dataSize, 3u);
    EXPECT_EQ(stdNet_aConnections[15].data[2], 3);
    stdNet_Shutdown();
    EXPECT_EQ(stdNet_numConnections, 0);
}

TEST(stdNetTest, SessionNameIsSplitAtColonsAndLineFeeds)
{
    struct Case {
        const char16_t* text;
        const char* name;
        const char* second;
        const char* third;
    } cases[] = {
        {u"A:B:C", "A", "B", "C"},
        {u"A\nB\nC", "A", "B", "C"},
        {u"A:B:C:D", "A", "B", "C:D"},
        {u"A", "A", "", ""},
        {u"A:\u0416x", "A", "?x", ""},
    };
    for (const Case& c : cases) {
        stdNetSessionDesc d{};
        std::u16string t(c.text);
        memcpy(d.name, t.c_str(), (t.size() + 1) * 2);
        d.user[2] = 0xAAAABBBB;
        stdNetSession s;
        stdNet_ParseSessionDesc(&d, &s);
        EXPECT_EQ(Narrow(s.name), c.name);
        EXPECT_STREQ(s.secondField, c.second);
        EXPECT_STREQ(s.thirdField, c.third);
        EXPECT_EQ(s.user3Low, 0xBBBBu);
        EXPECT_EQ(s.user3High, 0xAAAAu);
    }
}

// The proof words a host hands its joiners: never 0 and never the same twice
// in a row of them (a constant would let a forged sender show it); the fake
// network repeats its row each time it is switched on, so tests repeat.
TEST(platNetTest, NoncesDifferAndAreNeverZero)
{
    auto row = [] {
        std::vector<uint32_t> out;
        for (int i = 0; i < 16; i++)
            out.push_back(platNet_Nonce());
        return out;
    };
    auto distinctAndNonZero = [](std::vector<uint32_t> v) {
        std::sort(v.begin(), v.end());
        return v.front() != 0 && std::adjacent_find(v.begin(), v.end()) == v.end();
    };
    EXPECT_TRUE(distinctAndNonZero(row()));
    platNet_FakeEnable(true);
    const std::vector<uint32_t> fake = row();
    platNet_FakeEnable(true);
    EXPECT_EQ(row(), fake);
    platNet_FakeEnable(false);
    EXPECT_TRUE(distinctAndNonZero(fake));
}

TEST(platNetTest, AddressesParseStrictly)
{
    platNetAddr a{};
    EXPECT_TRUE(platNet_ParseAddr("127.0.0.1:5000", 1, &a));
    EXPECT_EQ(a.host, PLATNET_LOOPBACK);
    EXPECT_EQ(a.port, 5000);
    EXPECT_TRUE(platNet_ParseAddr("10.1.2.3", 77, &a));
    EXPECT_EQ(a.host, 0x0A010203u);
    EXPECT_EQ(a.port, 77);
    EXPECT_TRUE(platNet_ParseAddr("", 77, &a));
    EXPECT_EQ(a.host, PLATNET_BROADCAST);
    for (const char* bad : {"256.0.0.1", "1.2.3", "1.2.3.4:0", "1.2.3.4:70000", "1.2.3.4x", "host.example", "1.2.3.4:"})
        EXPECT_FALSE(platNet_ParseAddr(bad, 1, &a)) << bad;
}

TEST(platNetTest, UdpDatagramsTooLargeForTheReaderAreDroppedWhole)
{
    platNetSocket* a = platNet_Open(0);
    platNetSocket* b = platNet_Open(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    platNetAddr to{};
    ASSERT_TRUE(platNet_LocalAddr(b, &to));
    std::vector<uint8_t> big(100, 'x');
    ASSERT_TRUE(platNet_Send(a, &to, big.data(), big.size()));
    ASSERT_TRUE(platNet_Send(a, &to, "ok", 2));
    std::vector<uint8_t> over(PLATNET_MAX_DATAGRAM + 1, 'y');
    EXPECT_FALSE(platNet_Send(a, &to, over.data(), over.size()));
    EXPECT_FALSE(platNet_Send(a, &to, "", 0));
    ASSERT_TRUE(platNet_Wait(b, 5000)); // both are on their way on the loopback
    char buf[10];
    platNetAddr from{};
    int n = 0;
    for (int i = 0; i < 100 && n == 0; i++) {
        n = platNet_Receive(b, &from, buf, sizeof buf);
        if (n == 0)
            platNet_Wait(b, 50);
    }
    // The 100-byte datagram is skipped, not read cut to 10 bytes.
    ASSERT_EQ(n, 2);
    EXPECT_EQ(std::string(buf, 2), "ok");
    platNetAddr aAddr{};
    platNet_LocalAddr(a, &aAddr);
    EXPECT_EQ(from.port, aAddr.port); // the sender as the socket saw it
    EXPECT_EQ(from.host, PLATNET_LOOPBACK);
    platNet_Close(a);
    platNet_Close(b);
}

// ---------------------------------------------------------------------------
// Two processes on the loopback interface over real UDP sockets.

const int kSlices = 400; // x 25 ms at most: every wait ends as soon as a datagram comes

// The host's side, run in the child: hosts, answers "ping" with "pong"
// after renaming the session, and closes once the guest's player is gone.
int RunHost(int portPipe)
{
    StartCore();
    stdNet_Startup();
    if (stdNet_InitConnection(0) != 0)
        return 10;
    stdNet_SetAddresses(0, "");
    stdNetSession s = Settings(u"Arena", "episode", "level.jed", u"pw", 4);
    if (stdNet_HostSession(&s) != 0)
        return 11;
    const uint32_t me = stdNet_CreatePlayer(u"Host", u"Host");
    const uint16_t port = stdNet_GetLocalPort();
    if (write(portPipe, &port, sizeof port) != (ssize_t)sizeof port)
        return 12;
    uint32_t guest = 0;
    for (int i = 0; i < kSlices; i++) {
        for (const Received& r : Drain()) {
            if (r.code == STDNET_RECV_PLAYERCREATED)
                guest = r.from;
            if (r.code == STDNET_RECV_MESSAGE && r.data == "ping" && r.from == guest) {
                stdNet_UpdateSessionName("renamed", 3);
                stdNet_Send(me, guest, "pong", 4);
            }
            if (r.code == STDNET_RECV_PLAYERDESTROYED && r.from == guest) {
                stdNet_Close();
                stdNet_Shutdown();
                return 0;
            }
        }
        stdNet_Wait(25); // ends as soon as a datagram comes
    }
    return 13;
}

} // namespace

namespace {

TEST(stdNetLoopbackTest, TwoProcessesHostListJoinRenameAndClose)
{
    const twoProcessHost hostProcess = twoProcessHost_Start(RunHost);
    ASSERT_GE(hostProcess.child, 0);
    ASSERT_TRUE(hostProcess.portRead);
    const uint16_t port = hostProcess.port;

    StartCore();
    ASSERT_EQ(stdNet_Startup(), 1);
    ASSERT_EQ(stdNet_InitConnection(0), 0);
    stdNet_SetWaitSlices(80, 25);
    stdNet_SetAddresses(0, ("127.0.0.1:" + std::to_string(port)).c_str());
    ASSERT_EQ(stdNet_EnumSessions(0, nullptr), 0);
    ASSERT_EQ(stdNet_numSessions, 1);
    EXPECT_EQ(Narrow(stdNet_aSessions[0].name), "Arena");
    EXPECT_STREQ(stdNet_aSessions[0].secondField, "episode");
    EXPECT_STREQ(stdNet_aSessions[0].thirdField, "level.jed");
    EXPECT_EQ(stdNet_aSessions[0].password[0], 0);

    EXPECT_EQ(stdNet_JoinSession(0, u"nope"), STDNET_ERR_INVALIDPASSWORD);
    ASSERT_EQ(stdNet_JoinSession(0, u"pw"), 0);
    const uint32_t me = stdNet_CreatePlayer(u"Guest", u"Guest");
    ASSERT_NE(me, 0u);
    const uint32_t host = stdNet_GetHostPlayerId();
    EXPECT_NE(host, 0u);
    int maxPlayers = 0, baud = -1, latency = -1;
    EXPECT_EQ(stdNet_GetCaps(&maxPlayers, &baud, &latency), 0);
    EXPECT_EQ(maxPlayers, STDNET_MAX_PLAYERS);

    ASSERT_EQ(stdNet_Send(me, 0, "ping", 4), 1);
    bool pong = false;
    for (int i = 0; i < kSlices && !pong; i++) {
        for (const Received& r : Drain())
            pong |= r.code == STDNET_RECV_MESSAGE && r.data == "pong" && r.from == host;
        if (!pong)
            stdNet_Wait(25);
    }
    ASSERT_TRUE(pong);
    stdNetSession d{};
    ASSERT_EQ(stdNet_GetSessionDesc(&d), 1);
    EXPECT_STREQ(d.secondField, "renamed");
    EXPECT_EQ(d.maxPlayers, 3);
    ASSERT_EQ(stdNet_EnumPlayers(0), 1);
    EXPECT_EQ(stdNet_numPlayers, 2);

    ASSERT_EQ(stdNet_DestroyPlayer(me), 0);
    bool lost = false;
    for (int i = 0; i < kSlices && !lost; i++) {
        for (const Received& r : Drain())
            lost |= r.code == STDNET_RECV_SESSIONLOST;
        if (!lost)
            stdNet_Wait(25);
    }
    EXPECT_TRUE(lost);
    stdNet_Shutdown();
    int status = 0;
    ASSERT_TRUE(twoProcessHost_Wait(hostProcess, &status));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
