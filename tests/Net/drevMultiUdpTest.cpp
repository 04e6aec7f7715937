// Two processes play a session over UDP on this machine: the child hosts
// through the multiplayer layer, the parent joins, takes the host's player
// list (sent when the transport announces the new player), and the two
// exchange chat through the message layer.
#include "Gameplay/drevConsole.h"
#include "Engine/drevMain.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdCore.h"
#include "General/stdUtil.h"
#include "Net/drevMulti.h"
#include "Net/drevMultiInternal.h"
#include "Net/drevNetMsg.h"
#include "Win95/stdNet.h"
#include "Win95/stdWinUtil.h"
#include "twoProcessHost.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSlices = 400; // each a socket wait of at most 25 ms that ends when a datagram comes
const uint8_t kAppGuid[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
stdPlatformHooks gHooks;
std::vector<std::string> gShown;

// Each side starts from a clean player table, session and message layer,
// whatever tests ran before in this process.
void StartCore()
{
    for (drevPlayerRec& p : drevPlayer_aPlayers)
        p = drevPlayerRec{};
    drevMulti_state = drevMultiState{};
    drevGameState[DREVGAME_SESSION] = 0;
    drevNetMsg_Shutdown();
    stdCore_InitDefaultHooks(&gHooks);
    stdCore_Startup(&gHooks);
    drevMain_pPlatform = &gHooks; // the clock the session's times come from
    stdWinUtil_SetAppGuid(kAppGuid);
    drevConsole_calls.printWide = [](const char16_t* text) {
        char out[256];
        stdUtil_WideToChar(out, text, sizeof out);
        gShown.push_back(out);
    };
}

bool Saw(const std::string& part)
{
    for (const std::string& s : gShown)
        if (s.find(part) != std::string::npos)
            return true;
    return false;
}

void SetName(int n, const char16_t* name)
{
    size_t i = 0;
    for (; name[i]; i++)
        drevPlayer_aPlayers[n].name[i] = name[i];
    drevPlayer_aPlayers[n].name[i] = 0;
}

void OpenMessageLayer()
{
    drevNetMsg_Startup();
    drevNetMsg_bSessionOpen = 1;
    drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
}

int RunHost(int portPipe)
{
    StartCore();
    drevMulti_Startup();
    if (drevMulti_InitConnection(0) != 0)
        return 10;
    stdNet_SetAddresses(0, "");
    SetName(0, u"Host");
    memcpy(drevMulti_localName, u"Host", 10);
    if (drevMulti_HostGame(u"Arena", nullptr, "episode", "level1.qxl", 4, 0, 0, 100, 0) != 0)
        return 11;
    const uint16_t port = stdNet_GetLocalPort();
    if (write(portPipe, &port, sizeof port) != (ssize_t)sizeof port)
        return 12;
    drevPlayer_numPlayers = 2;
    drevPlayer_localNum = 0;
    drevPlayer_aPlayers[0].netId = drevMulti_OwnId();
    drevPlayer_aPlayers[0].flags = DREVPLAYER_IN_USE | DREVPLAYER_CONNECTED;
    OpenMessageLayer();
    for (int i = 0; i < kSlices; i++) {
        drevNetMsg_ProcessIncoming();
        // The guest's slot, once the transport lists it.
        if (!drevPlayer_aPlayers[1].netId && stdNet_EnumPlayers(0) == 1 && stdNet_numPlayers == 2) {
            for (int k = 0; k < 2; k++)
                if ((int)stdNet_aPlayers[k].id != drevMulti_OwnId())
                    drevPlayer_aPlayers[1].netId = (int)stdNet_aPlayers[k].id;
            drevPlayer_aPlayers[1].flags = DREVPLAYER_IN_USE | DREVPLAYER_CONNECTED;
            SetName(1, u"Guest");
        }
        if (Saw("Guest_SAYS_hello host")) {
            drevMulti_SendChatList("bye", 1, std::vector<int>{-1}.data(), 0);
            for (int k = 0; k < 20; k++) {
                drevNetMsg_ProcessIncoming();
                stdNet_Wait(25);
            }
            drevMulti_LeaveGame();
            return 0;
        }
        stdNet_Wait(25);
    }
    return 13;
}

TEST(MultiUdpTest, TwoProcessesHostJoinTakeThePlayerListAndChat)
{
    const twoProcessHost hostProcess = twoProcessHost_Start(RunHost);
    ASSERT_GE(hostProcess.child, 0);
    ASSERT_TRUE(hostProcess.portRead);
    const uint16_t port = hostProcess.port;

    const auto savedPrint = drevConsole_calls.printWide;
    stdPlatformHooks* const savedPlatform = drevMain_pPlatform;
    StartCore();
    drevMulti_Startup();
    ASSERT_EQ(drevMulti_InitConnection(0), 0);
    stdNet_SetWaitSlices(80, 25);
    stdNet_SetAddresses(0, ("127.0.0.1:" + std::to_string(port)).c_str());
    memcpy(drevMulti_localName, u"Guest", 12);
    ASSERT_EQ(drevMulti_EnumSessions(0, nullptr), 0);
    ASSERT_EQ(stdNet_numSessions, 1);
    ASSERT_EQ(drevMulti_JoinSession(0, nullptr), 0);
    const int me = drevMulti_OwnId();
    ASSERT_NE(me, 0);
    const int host = (int)stdNet_GetHostPlayerId();
    ASSERT_NE(host, 0);
    drevMulti_StartClient(100);
    drevPlayer_numPlayers = 0;
    drevPlayer_localNum = 1;
    OpenMessageLayer();

    // The host's player list arrives from the host and names it.
    bool listed = false;
    for (int i = 0; i < kSlices && !listed; i++) {
        drevNetMsg_ProcessIncoming();
        listed = drevPlayer_numPlayers == 2 && drevPlayer_aPlayers[0].netId == host && drevMulti_hostId == host;
        if (!listed)
            stdNet_Wait(25);
    }
    ASSERT_TRUE(listed);
    drevPlayer_aPlayers[1].netId = me; // the slot the host gave this machine
    drevPlayer_aPlayers[1].flags |= DREVPLAYER_IN_USE;

    drevMulti_SendChatList("hello host", 1, std::vector<int>{-1}.data(), 1);
    for (int i = 0; i < kSlices && !Saw("Host_SAYS_bye"); i++) {
        drevNetMsg_ProcessIncoming();
        stdNet_Wait(25);
    }
    EXPECT_TRUE(Saw("Host_SAYS_bye"));
    drevMulti_LeaveGame();
    drevMulti_Shutdown();
    int status = 0;
    ASSERT_TRUE(twoProcessHost_Wait(hostProcess, &status));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    drevNetMsg_Shutdown();
    drevNetMsg_bSessionOpen = 0;
    drevNetMsg_outputMask = 0;
    drevPlayer_numPlayers = 0;
    drevConsole_calls.printWide = savedPrint;
    drevMain_pPlatform = savedPlatform;
}

} // namespace
