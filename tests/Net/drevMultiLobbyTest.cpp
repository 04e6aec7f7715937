// The multiplayer layer on the lobby road, over the fake network: the host
// the lobby started publishes its game into the session it already has, and
// the joiner, which joined before that, plays with the seed the host
// published.
#include "General/stdCore.h"
#include "Net/drevMulti.h"
#include "Net/drevMultiInternal.h"
#include "Platform/platClock.h"
#include "Platform/platRandom.h"
#include "Win95/stdNet.h"
#include "Win95/stdWinUtil.h"
#include "netTwoMachines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

uint32_t gNow = 1000;
uint32_t Now() { return gNow; }

// Writes the lobby's environment for one machine; a null address removes the variable, so a host
// role carries no address while a joiner names the host's, and the port 24000 is the one the first
// test expects the hosted session to listen on.
void SetLobby(const char* role, const char* player, const char* address)
{
    setenv("VARKHOLLOW_LOBBY", role, 1);
    setenv("VARKHOLLOW_LOBBY_PLAYER", player, 1);
    setenv("VARKHOLLOW_LOBBY_SESSION", "Duel", 1);
    setenv("VARKHOLLOW_LOBBY_PORT", "24000", 1);
    if (address)
        setenv("VARKHOLLOW_LOBBY_ADDRESS", address, 1);
    else
        unsetenv("VARKHOLLOW_LOBBY_ADDRESS");
}

// Each test runs both fake machines in one process and switches between them with AsHost and
// AsClient before each call.
struct MultiLobbyTest : ::testing::Test, netTwoMachines {
    static inline stdPlatformHooks hooks{}; // outlives the test: later tests may still print through it

    void SetUp() override
    {
        const uint8_t app[16] = {5, 5, 5, 5, 9};
        stdCore_InitDefaultHooks(&hooks);
        stdCore_Startup(&hooks);
        stdWinUtil_SetAppGuid(app);
        // The clock reads gNow, whose address StartBoth also receives, so time moves only when the
        // test or the network helper changes it.
        platClock_SetSource(Now);
        platRandom_Seed(5);
        ASSERT_TRUE(StartBoth(&gNow));
        // The layer's state is emptied and only marked as having its transport started, since
        // StartBoth has already brought up both machines.
        drevMulti_state = drevMultiState{};
        drevMulti_state.bTransportStarted = 1;
    }
    void TearDown() override
    {
        drevMulti_state = drevMultiState{};
        // Lobby variables are removed so a later test does not inherit this one's role, player or
        // address.
        for (const char* name : {"VARKHOLLOW_LOBBY", "VARKHOLLOW_LOBBY_PLAYER", "VARKHOLLOW_LOBBY_SESSION",
                                 "VARKHOLLOW_LOBBY_PORT", "VARKHOLLOW_LOBBY_ADDRESS"})
            unsetenv(name);
        StopBoth();
        platClock_SetSource(nullptr);
    }
};

TEST_F(MultiLobbyTest, TheLobbysHostPublishesItsGameIntoTheSessionItHas)
{
    AsHost();
    SetLobby("host", "Ann", nullptr);
    // A host role yields 1 here, while the joiner in the next test yields 2.
    ASSERT_EQ(drevMulti_LobbyConnect(), 1);
    ASSERT_NE(drevMulti_OwnId(), 0);
    ASSERT_EQ(stdNet_EnumPlayers(0), 1);
    ASSERT_EQ(stdNet_numPlayers, 1);
    EXPECT_EQ(std::u16string(stdNet_aPlayers[0].shortName), u"Ann") << "the lobby's player";

    ASSERT_EQ(drevMulti_HostGame(u"Arena", u"", "arena", "arena.qxl", 4, 0, 0, 150, 7), 0);
    EXPECT_TRUE(stdNet_bSessionOpen);
    EXPECT_EQ(stdNet_GetLocalPort(), 24000);
    stdNetSession desc{};
    ASSERT_EQ(stdNet_GetSessionDesc(&desc), 1);
    EXPECT_EQ(std::u16string(desc.name), u"Arena");
    EXPECT_STREQ(desc.secondField, "arena");
    EXPECT_STREQ(desc.thirdField, "arena.qxl");
    EXPECT_EQ(desc.maxPlayers, 4);
    EXPECT_EQ(desc.user2, 7u) << "the version word: joiners waiting for the settings see them";
    AsClient();
}

TEST_F(MultiLobbyTest, TheLobbysJoinerPlaysWithTheSeedTheHostPublishedLater)
{
    AsHost();
    SetLobby("host", "Ann", nullptr);
    char16_t session[STDNET_SESSION_NAME_CHARS], player[STDNET_NAME_CHARS];
    // The host sets up the lobby session and its player directly through stdNet, so the session
    // exists before the joiner connects.
    ASSERT_EQ(stdNet_LobbyConnect(session, player), 1);
    ASSERT_NE(stdNet_CreatePlayer(player, player), 0u);
    AsClient();
    SetLobby("join", "Bob", "127.0.0.1");
    ASSERT_EQ(drevMulti_LobbyConnect(), 2);
    ASSERT_NE(drevMulti_OwnId(), 0);

    AsHost();
    stdNetSession desc{};
    ASSERT_EQ(stdNet_GetSessionDesc(&desc), 1);
    // The seed is published only after the joiner is in, so the joiner can learn it only from the
    // description update that Settle delivers before StartClient reads it.
    desc.user1 = 0xC0FFEE; // the seed of the game the host chose
    desc.user2 = 7;
    ASSERT_EQ(stdNet_SetSessionDesc(&desc), 1);
    AsClient();
    Settle();
    drevMulti_StartClient(150);
    EXPECT_EQ(drevMulti_state.seed, 0xC0FFEEu);
}

} // namespace
