// Two whole programs on the UDP transport over loopback, without a display.
// The child hosts a password game of the multiplayer-only episode "arena"
// through the multiplayer screens; the parent lists it, types the password,
// joins, chooses its character and reaches the level through the state
// machine: it opens the multiplayer level, waits for the host's world and
// ticks the level. The host ticks its own level until it has seen the guest
// join it and the guest has left again.
// Each program's input comes from the screen it is on, one step a tick; the
// only waits are bounded socket waits, one a tick, so that the two programs
// meet on the wire.
#include "Engine/drevMain.h"
#include "General/stdCore.h"
#include "Gameplay/drevPlayer.h"
#include "Gui/qxGUICharacters.h"
#include "Gui/qxGUIDialog.h"
#include "Gui/qxGUIMain.h"
#include "Gui/qxGUIMultiplayer.h"
#include "Gui/qxGUIPlayer.h"
#include "Gui/qxGUIStartGame.h"
#include "Gui/stdMenu.h"
#include "Main/qxMainState.h"
#include "Main/qxPlayer.h"
#include "Net/drevMulti.h"
#include "Platform/platClock.h"
#include "Platform/platWindow.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdNet.h"
#include "Win95/stdWinApp.h"
#include "Win95/stdWinUtil.h"
#include "genCharacter.h"
#include "mainTestSupport.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

enum : int { kScA = 4, kScB = 5, kScN = 17, kScO = 18, kScReturn = 40 };
enum : int { kLevelTicksToRun = 60 };

uint32_t gFakeMs;
uint32_t FakeClock() { return gFakeMs += 3; }

bool gHost;
int gPortPipe = -1;
uint16_t gHostPort;

// The steps of each screen, one a tick while the screen is the current menu.
std::map<stdMenuRec*, std::vector<void (*)()>> gSteps;
std::map<stdMenuRec*, size_t> gNext;

// What each program saw.
int gSyncResult = -99;
int gLevelTicks;
bool gSawPeer;
uint32_t gFramesAtClose;
int gCloseRequested;
bool gLevelStayedOpen;
int gDonePipe = -1; // the guest tells the host it has left the level

bool SeesPlayer(const char16_t* name)
{
    for (const drevPlayerRec& p : drevPlayer_aPlayers)
        if (std::u16string(p.name) == name)
            return true;
    return false;
}

void PlayScreenStep()
{
    stdMenuRec* menu = stdMenu_state.current;
    auto steps = gSteps.find(menu);
    if (steps == gSteps.end())
        return;
    // The game list takes its first click only once the game is listed.
    if (menu == &qxGUIMultiplayer_gameListMenu && gNext[menu] == 0 &&
        (stdNet_numSessions == 0 || qxGUIMultiplayer_gameListMenu.elements[QXGUIMULTI_LIST_EL_LIST].disabled))
        return;
    size_t& next = gNext[menu];
    // The main menu's last step waits for the way back from the level.
    if (menu == &qxGUIMain_menu && next == 1 && !gCloseRequested)
        return;
    if (next < steps->second.size())
        steps->second[next++]();
}

// Runs once every idle tick of the program, in menus and in the level.
int EveryTick()
{
    // Only in a session: the game list's own refresh reads the listings.
    if (stdNet_bSessionOpen)
        stdNet_Wait(2);
    PlayScreenStep();
    if (qxMainState_state.current == QXSTATE_LEVEL && qxMainState_state.levelOpen && !qxMainState_state.busy &&
        !gCloseRequested) {
        const char16_t* peer = gHost ? u"Bob" : u"Ann";
        gSawPeer = gSawPeer || SeesPlayer(peer);
        ++gLevelTicks;
        // The guest leaves once its level has run a while; the host keeps its
        // level until the guest says it has left.
        char done = 0;
        const bool leave = gHost ? gSawPeer && gLevelTicks >= kLevelTicksToRun && read(gDonePipe, &done, 1) == 1
                                 : gLevelTicks == kLevelTicksToRun;
        if (leave) {
            gFramesAtClose = drevMain_frameCount;
            gLevelStayedOpen = qxMainState_state.levelOpen && drevMain_bLevelOpen;
            gCloseRequested = 1;
            if (!gHost && write(gDonePipe, "x", 1) != 1)
                gCloseRequested = 2;
            qxMainState_GotoMenu();
        }
    }
    return qxMainState_defaultCalls.isForeground();
}

// The player's multiplayer character, made once the player exists: personality
// 2 at rank 7, what the host's game admits.
void WriteCharacterAndStart()
{
    genCharacterSpec spec;
    spec.levels[1] = 7.0f;
    const std::string name = gHost ? "Ann" : "Bob";
    EXPECT_TRUE(genCore_WriteFile("player/" + name + "/hero.mpc",
                                  genCharacter_Scramble("hero.mpc", genCharacter_MpcText(spec))));
    mainTest_Click(320, 220);
}

// Back on the main menu after the level: the window's close box ends the run.
void CloseWhenDone() { platWindow_PostMessage(stdWinUtil_GetWindow(), WM_CLOSE, 0, 0); }

void TypeName(int sc1, const char* t1, int sc2, const char* t2, int sc3, const char* t3)
{
    mainTest_Key(sc1, t1);
    mainTest_Key(sc2, t2);
    mainTest_Key(sc3, t3);
}

void HostScreens()
{
    gSteps = {
        {&qxGUIPlayer_newMenu, {[] { TypeName(kScA, "A", kScN, "n", kScN, "n"); },
                                [] { mainTest_Key(kScReturn, nullptr); }}},
        {&qxGUIMain_menu, {WriteCharacterAndStart, CloseWhenDone}},
        {&qxGUIMultiplayer_choiceMenu, {[] { mainTest_Click(400, 100); }}}, // Start
        {&qxGUIMultiplayer_providerMenu, {[] {
             stdNet_SetAddresses(0, "");
             mainTest_Key(kScReturn, nullptr);
         }}},
        {&qxGUICharacters_chooseMenu, {[] { mainTest_Key(kScReturn, nullptr); }}},
    };
    qxGUIMultiplayer_calls.hostSettings = [](qxHostSettings* s) {
        memcpy(s->gameName, u"Arena", 12);
        memcpy(s->password, u"pw", 6);
        snprintf(s->episode, sizeof s->episode, "arena");
        snprintf(s->level, sizeof s->level, "arena.qxl");
        s->maxPlayers = 4;
        s->tickRate = 150;
        s->maxRank = 7;
        return 1;
    };
    // The game is open: the guest may look for it now.
    qxGUIMultiplayer_calls.startLevel = [](const char* episode, const char* level) {
        gHostPort = stdNet_GetLocalPort();
        if (write(gPortPipe, &gHostPort, sizeof gHostPort) != (ssize_t)sizeof gHostPort)
            return 0;
        return qxMainState_StartMultiLevel(episode, level);
    };
}

void GuestScreens()
{
    gSteps = {
        {&qxGUIPlayer_newMenu, {[] { TypeName(kScB, "B", kScO, "o", kScB, "b"); },
                                [] { mainTest_Key(kScReturn, nullptr); }}},
        {&qxGUIMain_menu, {WriteCharacterAndStart, CloseWhenDone}},
        {&qxGUIMultiplayer_choiceMenu, {[] { mainTest_Click(150, 100); }}}, // Join
        {&qxGUIMultiplayer_providerMenu, {[] {
             stdNet_SetWaitSlices(80, 25);
             stdNet_SetAddresses(0, ("127.0.0.1:" + std::to_string(gHostPort)).c_str());
             mainTest_Key(kScReturn, nullptr);
         }}},
        {&qxGUIMultiplayer_gameListMenu, {[] { mainTest_Click(200, 160); }, // the game
                                          [] { mainTest_Click(300, 285); }, // the password box
                                          [] { platWindow_ScriptText("pw"); },
                                          [] { mainTest_Key(kScReturn, nullptr); }}},
        {&qxGUICharacters_chooseMenu, {[] { mainTest_Key(kScReturn, nullptr); }}},
    };
}

// One program on its own folder; returns its exit code.
int RunProgram(const char* tag)
{
    mainTestFolder folder;
    folder.Enter(tag);
    platSystem_SetHeadless(true);
    platWindow_Reset();
    gMainTestRealWindow = false;
    if (!genCore_RunWriters("demo", folder.root))
        return 90;
    if (!genCharacter_WritePersonalities("."))
        return 91;
    setenv("VARKHOLLOW_TICKS", "6000", 1);
    platClock_SetSource(FakeClock);
    gNext.clear();
    qxGUIMain_Reset();
    // The main menu keeps Multiplayer hidden; its first button leads there here.
    qxGUIMain_calls.singleShow = qxGUIMultiplayer_Show;
    qxMainState_calls.isForeground = EveryTick;
    qxMainState_calls.gameDrawFrame = [] {};
    qxMainState_calls.showSynchronizing = [] { return gSyncResult = qxMainState_defaultCalls.showSynchronizing(); };
    mainTestNoSoundDevice noSound(false);
    const std::string title = std::string(tag) + "-" + std::to_string(getpid());
    const int exitCode = stdWinApp_Main(0, 0, "", SW_SHOWNORMAL, title.c_str());
    stdDisplay_ReleaseAll();
    qxMainState_calls = qxMainState_defaultCalls;
    qxGUIMain_calls = qxGUIMain_defaultCalls;
    qxGUIMultiplayer_calls = qxGUIMultiplayer_defaultCalls;
    platClock_SetSource(nullptr);
    unsetenv("VARKHOLLOW_TICKS");
    folder.Leave();
    std::error_code ignored;
    std::filesystem::remove_all(folder.root, ignored);
    return exitCode;
}

int HostRoad(int portPipe)
{
    gHost = true;
    gPortPipe = portPipe;
    HostScreens();
    const int exitCode = RunProgram("mphost");
    if (exitCode != 0)
        return 20;
    if (!gCloseRequested)
        return 21; // the guest never showed up in the level
    if (!gSawPeer)
        return 22;
    return 0;
}

TEST(WholeProgramMultiplayerRoadTest, OneProgramHostsTheOtherJoinsWithThePasswordAndBothTickTheLevel)
{
    int fds[2], done[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        close(done[1]);
        fcntl(done[0], F_SETFL, O_NONBLOCK);
        gDonePipe = done[0];
        _exit(HostRoad(fds[1]));
    }
    close(fds[1]);
    close(done[0]);
    gDonePipe = done[1];
    ASSERT_EQ(read(fds[0], &gHostPort, sizeof gHostPort), (ssize_t)sizeof gHostPort) << "the host opened its game";
    close(fds[0]);

    gHost = false;
    GuestScreens();
    EXPECT_EQ(RunProgram("mpguest"), 0);
    for (auto& entry : gSteps)
        EXPECT_EQ(gNext[entry.first], entry.second.size()) << "every screen ran its script";
    EXPECT_EQ(gSyncResult, 1) << "the join synchronisation completed";
    EXPECT_EQ(gCloseRequested, 1) << "the guest's level ran";
    EXPECT_TRUE(gLevelStayedOpen);
    EXPECT_STREQ(qxMainState_state.target, "arena.qxl");
    EXPECT_EQ(qxMainState_state.loadMode, QXSTATE_LOAD_MULTI);
    EXPECT_GT(gFramesAtClose, 5u) << "the guest's world advanced";
    EXPECT_TRUE(gSawPeer) << "the guest sees the host's player";
    EXPECT_EQ(std::u16string(qxPlayer_sessionCharacter.name), u"hero");
    EXPECT_EQ(drevMulti_tickRateMs, 150u);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "20 host run failed, 21 the guest never reached the host's level, 22 unseen";
    close(gDonePipe);
}

// A host that starts its level renames the session after the level; the name
// must still carry the episode, which a joiner's game list checks.
TEST(MultiplayerSessionNameTest, TheLevelStartKeepsTheEpisodeInTheSessionName)
{
    static stdPlatformHooks hooks{};
    stdCore_InitDefaultHooks(&hooks);
    stdCore_Startup(&hooks);
    drevMulti_CloseConnection(); // what an earlier run in this process left
    drevMulti_Shutdown();
    ASSERT_EQ(drevMulti_Startup(), 1);
    stdNet_SetAddresses(0, "");
    ASSERT_EQ(drevMulti_InitConnection(0), 0);
    ASSERT_EQ(drevMulti_HostGame(u"Arena", u"", "arena", "arena.qxl", 4, 0, 0, 150, 7), 0);
    qxMainState_defaultCalls.netUpdateSessionName("next.qxl");
    stdNetSession desc{};
    ASSERT_EQ(stdNet_GetSessionDesc(&desc), 1);
    EXPECT_EQ(std::u16string(desc.name), u"Arena");
    EXPECT_STREQ(desc.secondField, "arena");
    EXPECT_STREQ(desc.thirdField, "next.qxl");
    EXPECT_EQ(desc.maxPlayers, 4);
    drevMulti_LeaveGame();
    drevMulti_CloseConnection();
    drevMulti_Shutdown();
    stdCore_Shutdown();
}

} // namespace
