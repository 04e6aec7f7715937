// The session commands on two machines of the fake network: a host and a
// client in one process, the transport's state swapped between them.
#include "Engine/drevMain.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevDebugCmd.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdCore.h"
#include "Net/drevMulti.h"
#include "Platform/platClock.h"
#include "Platform/platNet.h"
#include "Platform/platRandom.h"
#include "Win95/stdNet.h"
#include "Win95/stdWinUtil.h"
#include "netTwoMachines.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The application id passed to stdWinUtil_SetAppGuid in SetUp; the host and the client run in this
// one process, so both use it.
const uint8_t kAppGuid[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
// Fake time read by platClock through FakeNow and also handed to StartBoth; it only advances when
// a test moves it, as HostAndJoin does in 50 ms steps.
uint32_t gNow = 1000;
uint32_t FakeNow() { return gNow; }
// Platform hooks built from the defaults in SetUp, with both verbose and error output sent to
// CaptureLog, before stdCore_Startup takes them.
stdPlatformHooks gHooks;

// Console lines the commands print, gathered by the print hook installed in SetUp and cleared
// there and before each check.
std::vector<std::string> gLines;
// Net ids given to the kick hook and player indexes given to the ping hook, recorded instead of
// being sent.
std::vector<int> gKicks, gPings;
// One entry of the fake player slot table read by the getSlotInfo and findByName hooks; its
// position in gSlots is the slot index and netId the transport's player id.
struct Slot {
    std::u16string name;
    int netId;
};
std::vector<Slot> gSlots;

// Runs a host and a client of the fake network in one process: AsHost and AsClient pick whose
// transport state the following stdNet calls use, and SetUp swaps the game-side hooks for
// recorders.
class SessionCmdTest : public ::testing::Test, protected netTwoMachines {
protected:
    uint32_t hostId = 0, clientId = 0;
    // The original hook pointers, saved in SetUp and put back in TearDown so later tests get the
    // real console, player and multiplayer calls.
    decltype(drevConsole_calls.print) savedPrint = nullptr;
    decltype(drevPlayer_calls.getSlotInfo) savedInfo = nullptr;
    decltype(drevPlayer_calls.findByName) savedFind = nullptr;
    decltype(drevMulti_calls.sendKick) savedKick = nullptr;
    decltype(drevMulti_calls.sendPing) savedPing = nullptr;

    void SetUp() override
    {
        stdCore_InitDefaultHooks(&gHooks);
        gHooks.printVerbose = CaptureLog;
        gHooks.printError = CaptureLog;
        stdCore_Startup(&gHooks);
        stdWinUtil_SetAppGuid(kAppGuid);
        platClock_SetSource(FakeNow);
        platRandom_Seed(7);
        // If the two machines fail to start, this fatal assertion ends SetUp and the test body
        // does not run.
        ASSERT_TRUE(StartBoth(&gNow));

        gLines.clear();
        gKicks.clear();
        gPings.clear();
        savedPrint = drevConsole_calls.print;
        savedInfo = drevPlayer_calls.getSlotInfo;
        savedFind = drevPlayer_calls.findByName;
        savedKick = drevMulti_calls.sendKick;
        savedPing = drevMulti_calls.sendPing;
        drevConsole_calls.print = [](const char* text) { gLines.push_back(text); };
        // A slot outside gSlots returns 0, meaning no such slot; every known slot reports flags
        // 0x1 and its netId.
        drevPlayer_calls.getSlotInfo = [](int i, const char16_t** name, uint32_t* flags, int* netId) {
            if (i < 0 || i >= (int)gSlots.size())
                return 0;
            *name = gSlots[(size_t)i].name.c_str();
            *flags = 0x1;
            *netId = gSlots[(size_t)i].netId;
            return 1;
        };
        // Exact, case-sensitive comparison of the UTF-16 names; returns the first matching index,
        // or -1 when none matches.
        drevPlayer_calls.findByName = [](const char16_t* name) {
            for (size_t i = 0; i < gSlots.size(); i++)
                if (gSlots[i].name == name)
                    return (int)i;
            return -1;
        };
        drevMulti_calls.sendKick = [](int netId) { gKicks.push_back(netId); };
        drevMulti_calls.sendPing = [](int player) { gPings.push_back(player); };
        // The session commands only act inside a multiplayer session, as the last kick test shows,
        // so each test starts in one.
        drevGameState[DREVGAME_SESSION] = DREVGAME_MULTIPLAYER;
    }
    void TearDown() override
    {
        drevConsole_calls.print = savedPrint;
        drevPlayer_calls.getSlotInfo = savedInfo;
        drevPlayer_calls.findByName = savedFind;
        drevMulti_calls.sendKick = savedKick;
        drevMulti_calls.sendPing = savedPing;
        // Reset the globals the tests change so that they do not carry over into later tests.
        drevGameState[DREVGAME_SESSION] = 0;
        drevMulti_bHost = 0;
        drevPlayer_numPlayers = 0;
        // Shuts down in the reverse order of SetUp: the machines first, then the clock source,
        // then stdCore.
        StopBoth();
        platClock_SetSource(nullptr);
        stdCore_Shutdown();
    }
    // The host opens a session for up to 4 players with host migration and creates 'Host'; the
    // client finds that session on the host's local port, joins it and creates 'Guest'. The slot
    // table then mirrors the two transport ids.
    void HostAndJoin()
    {
        AsHost();
        // Zero-initialised, so every field not set below is 0.
        stdNetSession s{};
        memcpy(s.name, u"Game", sizeof u"Game");
        s.maxPlayers = 4;
        s.flags = STDNET_SESSION_MIGRATEHOST;
        ASSERT_EQ(stdNet_HostSession(&s), 0);
        const uint16_t port = stdNet_GetLocalPort();
        hostId = stdNet_CreatePlayer(u"Host", u"Host");
        ASSERT_NE(hostId, 0u);
        AsClient();
        stdNet_SetAddresses(0, ("127.0.0.1:" + std::to_string(port)).c_str());
        ASSERT_EQ(stdNet_EnumSessions(0, nullptr), 0);
        ASSERT_EQ(stdNet_numSessions, 1);
        ASSERT_EQ(stdNet_JoinSession(0, u""), 0);
        clientId = stdNet_CreatePlayer(u"Guest", u"Guest");
        ASSERT_NE(clientId, 0u);
        // One second of fake time in 50 ms steps, pumping the host and then the client, so
        // messages between the two are delivered before the checks.
        for (int i = 0; i < 20; i++) {
            gNow += 50;
            AsHost();
            stdNet_Pump();
            AsClient();
            stdNet_Pump();
        }
        gSlots = {{u"Host", (int)hostId}, {u"Guest", (int)clientId}};
        drevPlayer_numPlayers = 2;
    }
    // Finds the command by exact name in drevDebugCmd_aTable and calls its handler directly. The
    // rest of the line arrives as a writable copy, or as null for none, and -1 means no command
    // has that name.
    int Run(const char* name, const char* rest)
    {
        for (const drevDebugCmdEntry& e : drevDebugCmd_aTable) {
            if (strcmp(e.name, name))
                continue;
            drevConsoleCmd cmd{};
            snprintf(cmd.name, sizeof cmd.name, "%s", e.name);
            cmd.argument = e.argument;
            std::string line = rest ? rest : "";
            return e.handler(&cmd, rest ? line.data() : nullptr);
        }
        return -1;
    }
};

// The expected line for one transport player, with the id in lowercase hex: id 26 gives "Player 1a
// (Host) is in the session".
std::string PlayerLine(uint32_t id, const char* name)
{
    char line[128];
    snprintf(line, sizeof line, "Player %x (%s) is in the session", id, name);
    return line;
}

// Both sides list the same two players in an order that is not fixed, so both lists are sorted
// before they are compared.
TEST_F(SessionCmdTest, SessionListsTheTransportsPlayersByTheirSlotNames)
{
    HostAndJoin();
    for (bool bHost : {true, false}) {
        SCOPED_TRACE(bHost ? "host" : "client");
        bHost ? AsHost() : AsClient();
        gLines.clear();
        EXPECT_EQ(Run("session", nullptr), 1);
        ASSERT_EQ(gLines.size(), 3u);
        EXPECT_EQ(gLines[0], "2 players in session");
        std::vector<std::string> players(gLines.begin() + 1, gLines.end());
        std::sort(players.begin(), players.end());
        std::vector<std::string> expected = {PlayerLine(hostId, "Host"), PlayerLine(clientId, "Guest")};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(players, expected);
    }
    // A player the slots do not know shows an empty name.
    gSlots.pop_back();
    // With Guest's slot removed, the host still lists the client's transport player, but with an
    // empty name.
    AsHost();
    gLines.clear();
    Run("session", nullptr);
    EXPECT_NE(std::find(gLines.begin(), gLines.end(), PlayerLine(clientId, "")), gLines.end());
}

TEST_F(SessionCmdTest, KickFromTheHostOnlyAndPingByName)
{
    HostAndJoin();
    AsClient();
    // kick is refused while drevMulti_bHost is 0, so each side sets it to match its role.
    drevMulti_bHost = 0;
    EXPECT_EQ(Run("kick", "host"), 0);
    EXPECT_EQ(Run("ping", "Host"), 1);
    // ping sends the slot index found by name: 'Host' is slot 0.
    EXPECT_EQ(gPings, std::vector<int>{0});
    EXPECT_EQ(Run("ping", "nobody"), 1);
    EXPECT_EQ(gLines.back(), "Player nobody not found");
    AsHost();
    drevMulti_bHost = 1;
    // 'GUEST' differs in case from the slot name 'Guest', yet the kick succeeds and sends the
    // client's transport id.
    EXPECT_EQ(Run("kick", "GUEST"), 1);
    EXPECT_EQ(gKicks, std::vector<int>{(int)clientId});
    // Outside a session the session commands do nothing.
    drevGameState[DREVGAME_SESSION] = 0;
    EXPECT_EQ(Run("session", nullptr), 0);
    EXPECT_EQ(Run("ping", nullptr), 0);
    EXPECT_EQ(Run("kick", "guest"), 0);
}

} // namespace
