// Two processes on the UDP transport over loopback: the child hosts a
// password game through the multiplayer screens (choice, provider, host
// settings, character), the parent lists it on the game list, types the
// password, joins through OK, chooses its character from its own character
// files and asks for the session's level.
#include "Engine/drevMain.h"
#include "Gameplay/drevPlayer.h"
#include "Gui/qxGUICharacters.h"
#include "Gui/qxGUIDialog.h"
#include "Gui/qxGUIMultiplayer.h"
#include "Gui/qxGUIStartGame.h"
#include "Main/qxEpisode.h"
#include "Main/qxPlayer.h"
#include "Main/qxRes.h"
#include "Net/drevMulti.h"
#include "Net/drevMultiInternal.h"
#include "Net/drevNetMsg.h"
#include "Win95/stdNet.h"
#include "Win95/stdWinUtil.h"
#include "genCharacter.h"
#include "genCore.h"
#include "qxGUITestSupport.h"
#include "twoProcessHost.h"

#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

using namespace guiTest;

const uint8_t kAppGuid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 8, 7, 6, 5, 4, 3, 2, 1};
std::string g_level;

class QxGuiNetUdpTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(qxGUIDialog_Startup(), 1);
        ASSERT_EQ(qxGUIMultiplayer_Startup(), 1);
        ASSERT_EQ(qxGUICharacters_Startup(), 1);
        qxRes_Startup();
        ASSERT_EQ(qxRes_InstallHooks(&hooks), 1);
        ASSERT_TRUE(genCharacter_WritePersonalities("."));
        for (const char* player : {"Host", "Guest"}) {
            genCharacterSpec spec; // personality 2: rank 7, what a personalities game admits
            spec.levels[1] = 7.0f;
            ASSERT_TRUE(genCore_WriteFile(std::string("player/") + player + "/hero.mpc",
                                          genCharacter_Scramble("hero.mpc", genCharacter_MpcText(spec))));
        }
        for (drevPlayerRec& p : drevPlayer_aPlayers)
            p = drevPlayerRec{};
        drevPlayer_pLocal = &drevPlayer_aPlayers[0];
        drevMulti_state = drevMultiState{};
        drevGameState[DREVGAME_SESSION] = 0;
        stdWinUtil_SetAppGuid(kAppGuid);
        qxEpisode_list = qxEpisodeList{};
        qxEpisode_list.count = 1;
        snprintf(qxEpisode_list.items[0].folder, QXEPISODE_FILE_SIZE, "mp");
        g_level.clear();
        qxGUIMultiplayer_calls.startLevel = [](const char* e, const char* l) {
            g_level = std::string(e) + "/" + l;
            return 1;
        };
        qxGUIMultiplayer_calls.message = [](const char* t, const char* m) {
            g_level = std::string("box ") + t + "/" + m;
        };
    }
    void TearDown() override
    {
        qxGUIMultiplayer_calls = qxGUIMultiplayer_defaultCalls;
        drevMulti_LeaveGame();
        drevMulti_Shutdown();
        drevGameState[DREVGAME_SESSION] = 0;
        drevPlayer_pLocal = nullptr;
        qxGUICharacters_Shutdown();
        qxGUIMultiplayer_Shutdown();
        qxRes_RemoveHooks();
        qxRes_Shutdown();
        qxGUIDialog_Shutdown();
        GuiFixture::TearDown();
    }

    static int RunHost(int portPipe)
    {
        drevMulti_Startup();
        stdNet_SetAddresses(0, "");
        qxGUIMultiplayer_calls.hostSettings = [](qxHostSettings* s) {
            memcpy(s->gameName, u"Arena", 12);
            memcpy(s->password, u"pw", 6);
            snprintf(s->episode, sizeof s->episode, "mp");
            snprintf(s->level, sizeof s->level, "one.qxl");
            s->maxPlayers = 4;
            s->tickRate = 150;
            s->maxRank = 7;
            return 1;
        };
        memcpy(qxGUI_aPlayerName, u"Host", 10);
        // Start, then OK on the provider.
        Script({[] { ClickAt(400, 100); }, [] { Press(SC_RETURN); }, [] { Press(SC_RETURN); }});
        if (qxGUIMultiplayer_Show() != 1 || g_level != "mp/one.qxl")
            return 10;
        if (!stdNet_bIsHost)
            return 11;
        const uint16_t port = stdNet_GetLocalPort();
        if (write(portPipe, &port, sizeof port) != (ssize_t)sizeof port)
            return 12;
        // Answer listings and the join until the guest is a player of the session.
        for (int i = 0; i < 400; i++) {
            stdNet_Wait(25);
            if (stdNet_EnumPlayers(0) == 1 && stdNet_numPlayers == 2) {
                for (int k = 0; k < 40; k++)
                    stdNet_Wait(25);
                return 0;
            }
        }
        return 13;
    }
};

TEST_F(QxGuiNetUdpTest, OneProcessHostsThroughTheScreensTheOtherListsJoinsWithThePasswordAndStartsTheLevel)
{
    const twoProcessHost hostProcess = twoProcessHost_Start(RunHost);
    ASSERT_GE(hostProcess.child, 0);
    ASSERT_TRUE(hostProcess.portRead);
    const uint16_t port = hostProcess.port;

    drevMulti_Startup();
    stdNet_SetWaitSlices(80, 25);
    stdNet_SetAddresses(0, ("127.0.0.1:" + std::to_string(port)).c_str());
    memcpy(qxGUI_aPlayerName, u"Guest", 12);
    std::vector<std::function<void()>> steps = {
        [] { ClickAt(150, 100); },      // Join
        [] { Press(SC_RETURN); },       // the provider
        [] {},                          // the first refresh asks
        [] {
            // The host's answer comes while the menu runs (the transport is
            // served in the background); the next refresh, five seconds of
            // menu time later, lists it.
            for (int i = 0; i < 400 && stdNet_NumSessionsFound() == 0; i++)
                stdNet_Wait(25);
            EXPECT_EQ(stdNet_NumSessionsFound(), 1) << "the host answered the listing";
            g_now += 5000;
        },
        [] {
            const stdMenuElement& list = qxGUIMultiplayer_gameListMenu.elements[QXGUIMULTI_LIST_EL_LIST];
            EXPECT_FALSE(list.disabled);
            ClickAt(200, 160); // the game
        },
        [] { EXPECT_TRUE(qxGUIMultiplayer_gameListMenu.elements[QXGUIMULTI_LIST_EL_PASSWORD].visible); },
        [] { ClickAt(300, 285); },      // the password box
        [] { platWindow_ScriptText("pw"); },
        [] { Press(SC_RETURN); },       // OK
        [] {                            // the character choice lists the guest's character
            EXPECT_EQ(stdMenu_state.current, &qxGUICharacters_chooseMenu);
            Press(SC_RETURN);
        },
    };
    Script(steps);
    EXPECT_EQ(qxGUIMultiplayer_Show(), 1);
    EXPECT_EQ(g_level, "mp/one.qxl");
    EXPECT_EQ(std::u16string(qxPlayer_sessionCharacter.name), u"hero");
    EXPECT_TRUE(stdNet_bSessionOpen);
    EXPECT_NE(drevMulti_OwnId(), 0);
    EXPECT_EQ(drevMulti_tickRateMs, 150u) << "the host's tick rate, published with the session";
    int status = 0;
    ASSERT_TRUE(twoProcessHost_Wait(hostProcess, &status));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
