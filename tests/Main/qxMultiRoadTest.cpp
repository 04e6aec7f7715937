// Two whole programs on the UDP transport over loopback, without a display,
// play two games in one run. The child hosts a password game of the
// multiplayer-only episode "arena" through the multiplayer screens; the
// parent lists it, types the password, joins, chooses its character, waits
// for the host's world and plays. In the first game the host quits: the
// guest hears that the host has left and its level ends a few seconds later.
// Both show the scores and come back to the main menu, where the host hosts
// again and the guest joins again. The second game ends at its time limit:
// both show the scores and reach the main menu (a session's game never rolls
// the single-player credits), then close their windows. Nothing either
// program draws is a string key.
// Each program's input comes from the screen it is on, one step a tick; the
// only waits are bounded socket waits, one a tick (mainTest_WaitForPeer), so
// that the two programs meet on the wire, and the host ends a game only once
// the guest says it has played it alongside the host: neither the fake
// clocks nor the checks depend on how fast the machine runs either program.
// Nor does the number of ticks either run spends: where one program waits
// for the other outside a session (the guest for the host's port and for its
// answer to the game list's search) it waits within one tick, and a program
// whose peer has gone ends its run instead of waiting for its tick bound.
#include "Engine/drevMain.h"
#include "General/stdCore.h"
#include "General/stdUtil.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevPlayer.h"
#include "Gui/qxGUICharacters.h"
#include "Gui/qxGUIDialog.h"
#include "Gui/qxGUIMain.h"
#include "Gui/qxGUIMultiplayer.h"
#include "Gui/qxGUIMultiplayerScore.h"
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
#include "mainTestTexts.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

enum : int { kScA = 4, kScB = 5, kScN = 17, kScO = 18, kScReturn = 40 };
enum : int { kLevelTicksToRun = 60, kGames = 2 };
// A wait for the other program in steps of kPeerWaitMs, at most
// kPeerWaitSteps of them: only a peer that is gone uses them all.
enum : int { kPeerWaitMs = 100, kPeerWaitSteps = 1200, kSearchAgainSteps = 10 };
// The guest's transport waits for an answer in slices of kWaitSliceMs,
// resending the request after each; in a session kSessionWaitSlices of them.
enum : int { kWaitSliceMs = 25, kSessionWaitSlices = 400 };

uint32_t gFakeMs;
uint32_t FakeClock() { return gFakeMs += 3; }

bool gHost;
int gPortPipe = -1;
uint16_t gHostPort;
// The guest tells the host through it that it has played a game alongside
// the host for kLevelTicksToRun ticks: the host ends no game before, however
// the two programs' speeds differ.
int gPlayedPipe = -1;
int gGuestPlayed; // host: the last game the guest has played
bool gGuestGone;  // host: the guest's run ended before it played the game
bool gListSearched; // guest: the game list has searched on this visit

// The steps of each screen, one a tick while the screen is the current menu.
std::map<stdMenuRec*, std::vector<void (*)()>> gSteps;
std::map<stdMenuRec*, size_t> gNext;

// What each program saw.
int gGame;                   // 1 and 2: the game being played
int gScorePages;             // score screens shown and closed
int gSyncResults[kGames + 1] = {-99, -99, -99}; // the join synchronisation's result per game (guest)
int gPeerTicks[kGames + 1]; // level ticks in which the other's player took part
bool gSawPeer[kGames + 1];
bool gQuit;          // the host has quit the first game
bool gTimeLimitSet;  // the host has set the second game's time limit
uint32_t gFramesAtEnd[kGames + 1];
std::vector<std::string> gLines; // the message lines shown
std::vector<int> gStates;        // the level, menu and credits states entered
qxMainStateSlot gTable[QXSTATE_COUNT];

void Entered(int state, int previous)
{
    if (state == QXSTATE_LEVEL || state == QXSTATE_MAIN_MENU || state == QXSTATE_CREDITS ||
        state == QXSTATE_END_LEVEL)
        gStates.push_back(state);
    if (state == QXSTATE_LEVEL && previous != QXSTATE_ESCAPE_MENU)
        gGame++;
    gTable[state].enter(state, previous);
}

void ShowLine(const char16_t* text)
{
    char narrow[256];
    stdUtil_WideToChar(narrow, text, sizeof narrow);
    gLines.push_back(narrow);
    drevConsole_defaultCalls.printWide(text);
}

// Back on the main menu after the last game, or when the other program has
// gone: the window's close box ends the run.
void CloseWhenDone() { platWindow_PostMessage(stdWinUtil_GetWindow(), WM_CLOSE, 0, 0); }

bool Saw(const std::string& line) { return std::count(gLines.begin(), gLines.end(), line) > 0; }

bool SeesPlayer(const char16_t* name)
{
    for (const drevPlayerRec& p : drevPlayer_aPlayers)
        if ((p.flags & DREVPLAYER_IN_USE) && std::u16string(p.name) == name)
            return true;
    return false;
}

// The first step of each visit to the game list waits until the game is listed.
bool GameListed()
{
    const stdMenuElement& box = qxGUIMultiplayer_gameListMenu.elements[QXGUIMULTI_LIST_EL_LIST];
    return !box.disabled && box.items && box.items[0].text && box.items[0].id >= 0;
}

// The game list's refresh lists the answers to its last search and searches
// again: once it has run on a visit, a search is out.
void RefreshNotingTheSearch(stdMenuRec* menu)
{
    gListSearched = gListSearched || stdMenu_DrawAllowed();
    qxGUIMultiplayer_RefreshSessions(menu);
}

// Until the host has answered the search that is out, the guest waits for the
// answer within the tick: the list's refreshes go by the fake clock, so ticks
// spent on a host that a busy machine holds up would run down the guest's
// tick bound. A host that never answers ends the run.
void AwaitTheHostsAnswer()
{
    if (!gListSearched)
        return;
    for (int i = 0; i < kPeerWaitSteps && stdNet_NumSessionsFound() == 0; i++) {
        // A search or its answer can be lost (a host held up long enough
        // lets its socket's queue overflow): the guest asks again now and then.
        if (i > 0 && i % kSearchAgainSteps == 0)
            stdNet_EnumSessions(1, nullptr);
        if (stdNet_WaitForDatagram(kPeerWaitMs))
            stdNet_Pump();
    }
    if (stdNet_NumSessionsFound() == 0)
        CloseWhenDone();
}

void PlayScreenStep()
{
    stdMenuRec* menu = stdMenu_state.current;
    auto steps = gSteps.find(menu);
    if (steps == gSteps.end())
        return;
    size_t& next = gNext[menu];
    if (menu == &qxGUIMultiplayer_gameListMenu && next % 4 == 0 && !GameListed()) {
        AwaitTheHostsAnswer();
        return;
    }
    // The main menu's later steps wait for the way back from each game.
    if (menu == &qxGUIMain_menu && (int)next > gScorePages)
        return;
    if (next < steps->second.size())
        steps->second[next++]();
}

// The guest's end of the pipe closes when its run ends: before it has
// played the game, the guest is gone.
bool GuestHasPlayed(int game)
{
    uint8_t played = 0;
    ssize_t got;
    while ((got = read(gPlayedPipe, &played, 1)) == 1)
        gGuestPlayed = played;
    gGuestGone = gGuestGone || (got == 0 && gGuestPlayed < game);
    return gGuestPlayed >= game;
}

// The host's game is open and its level runs: the guest may look for it now.
// The host plays each game until both have seen each other a while: it quits
// the first; in the second its time limit runs out.
void HostInLevel()
{
    static int opened;
    if (opened < gGame) {
        opened = gGame;
        if (write(gPortPipe, &gHostPort, sizeof gHostPort) != (ssize_t)sizeof gHostPort)
            qxMainState_GotoMenu();
    }
    const bool played = GuestHasPlayed(gGame);
    if (gGuestGone) {
        CloseWhenDone();
        return;
    }
    if (gPeerTicks[gGame] < kLevelTicksToRun || !played)
        return;
    if (gGame == 1 && !gQuit) {
        gQuit = true;
        qxMainState_GotoMenu();
    } else if (gGame == 2 && !gTimeLimitSet) {
        gTimeLimitSet = true;
        drevMulti_timeLimitMs = drevClock.totalMs + 1000;
        drevMulti_modeFlags |= DREVMULTI_TIME_LIMIT;
    }
}

// Runs once every idle tick of the program, in menus and in the level.
int EveryTick()
{
    // Only in a session: the game list's own refresh reads the listings.
    if (stdNet_bSessionOpen) {
        if (!gHost)
            stdNet_SetWaitSlices(kSessionWaitSlices, kWaitSliceMs);
        mainTest_WaitForPeer(gFakeMs);
    }
    PlayScreenStep();
    if (qxMainState_state.current == QXSTATE_LEVEL && qxMainState_state.levelOpen && !qxMainState_state.busy &&
        gGame >= 1 && gGame <= kGames) {
        const bool peer = SeesPlayer(gHost ? u"Bob" : u"Ann");
        gSawPeer[gGame] = gSawPeer[gGame] || peer;
        gPeerTicks[gGame] += peer ? 1 : 0;
        gFramesAtEnd[gGame] = std::max(gFramesAtEnd[gGame], drevMain_frameCount);
        const uint8_t game = (uint8_t)gGame;
        if (gHost)
            HostInLevel();
        else if (peer && gPeerTicks[gGame] == kLevelTicksToRun && write(gPlayedPipe, &game, 1) != 1)
            qxMainState_GotoMenu();
    }
    return qxMainState_defaultCalls.isForeground();
}

// The player's multiplayer character, made once the player exists: personality
// 2 at rank 7, what the host's game admits.
void WriteCharacterAndStart()
{
    genCharacterSpec spec;
    spec.levels[1] = 7.0f;
    spec.model = "ky.3do"; // one of the demo's looks
    const std::string name = gHost ? "Ann" : "Bob";
    EXPECT_TRUE(genCore_WriteFile("player/" + name + "/hero.mpc",
                                  genCharacter_Scramble("hero.mpc", genCharacter_MpcText(spec))));
    mainTest_Click(320, 220);
}

void StartAgain() { mainTest_Click(320, 220); }
void Enter() { mainTest_Key(kScReturn, nullptr); }

void CloseScores()
{
    gScorePages++;
    Enter();
}

void TypeName(int sc1, const char* t1, int sc2, const char* t2, int sc3, const char* t3)
{
    mainTest_Key(sc1, t1);
    mainTest_Key(sc2, t2);
    mainTest_Key(sc3, t3);
}

void HostScreens()
{
    const auto start = [] { mainTest_Click(400, 100); };
    const auto provider = [] {
        stdNet_SetAddresses(0, "");
        Enter();
    };
    gSteps = {
        {&qxGUIPlayer_newMenu, {[] { TypeName(kScA, "A", kScN, "n", kScN, "n"); }, Enter}},
        {&qxGUIMain_menu, {WriteCharacterAndStart, StartAgain, CloseWhenDone}},
        {&qxGUIMultiplayer_choiceMenu, {start, start}},
        {&qxGUIMultiplayer_providerMenu, {provider, provider}},
        {&qxGUICharacters_chooseMenu, {Enter, Enter}},
        {&qxGUIMultiplayerScore_playerMenu, {CloseScores, CloseScores}},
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
    qxGUIMultiplayer_calls.startLevel = [](const char* episode, const char* level) {
        gHostPort = stdNet_GetLocalPort();
        return qxMainState_StartMultiLevel(episode, level);
    };
}

void GuestScreens()
{
    // Each game is looked for where the host says it opened it: the read
    // waits for the host's level, and a host that is gone closes the pipe.
    const auto provider = [] {
        if (read(gPortPipe, &gHostPort, sizeof gHostPort) != (ssize_t)sizeof gHostPort) {
            gHostPort = 0;
            CloseWhenDone();
        }
        qxGUIMultiplayer_gameListMenu.idle = RefreshNotingTheSearch;
        gListSearched = false;
        stdNet_SetAddresses(0, ("127.0.0.1:" + std::to_string(gHostPort)).c_str());
        Enter();
    };
    const auto game = [] { mainTest_Click(200, 160); };
    const auto passwordBox = [] { mainTest_Click(300, 285); };
    const auto password = [] { platWindow_ScriptText("pw"); };
    // The host has just answered the search: however long a busy machine
    // holds it up, it answers the join too, so only a host that is gone lets
    // every resend go by. In the session the usual wait comes back, since
    // leaving a game whose host has left asks a host that answers no more.
    const auto join = [] {
        stdNet_SetWaitSlices(kPeerWaitSteps * kPeerWaitMs / kWaitSliceMs, kWaitSliceMs);
        Enter();
    };
    gSteps = {
        {&qxGUIPlayer_newMenu, {[] { TypeName(kScB, "B", kScO, "o", kScB, "b"); }, Enter}},
        {&qxGUIMain_menu, {WriteCharacterAndStart, StartAgain, CloseWhenDone}},
        {&qxGUIMultiplayer_choiceMenu, {[] { mainTest_Click(150, 100); }, [] { mainTest_Click(150, 100); }}},
        {&qxGUIMultiplayer_providerMenu, {provider, provider}},
        {&qxGUIMultiplayer_gameListMenu, {game, passwordBox, password, join, game, passwordBox, password, join}},
        {&qxGUICharacters_chooseMenu, {Enter, Enter}},
        {&qxGUIMultiplayerScore_playerMenu, {CloseScores, CloseScores}},
    };
}

// One program on its own folder; returns its exit code. keyTexts takes the
// texts it drew that are string keys.
int RunProgram(const char* tag, std::vector<std::string>* keyTexts)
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
    setenv("VARKHOLLOW_TICKS", "20000", 1);
    platClock_SetSource(FakeClock);
    gNext.clear();
    qxGUIMain_Reset();
    // The main menu keeps Multiplayer hidden; its first button leads there here.
    qxGUIMain_calls.singleShow = qxGUIMultiplayer_Show;
    qxMainState_calls.isForeground = EveryTick;
    qxMainState_calls.gameDrawFrame = [] {};
    qxMainState_calls.showSynchronizing = [] {
        const int result = qxMainState_defaultCalls.showSynchronizing();
        if (gGame >= 1 && gGame <= kGames)
            gSyncResults[gGame] = result;
        return result;
    };
    memcpy(gTable, qxMainStateTable, sizeof gTable);
    for (int s = 1; s < QXSTATE_COUNT; s++)
        if (qxMainStateTable[s].enter)
            qxMainStateTable[s].enter = Entered;
    drevConsole_calls.printWide = ShowLine;
    mainTestNoSoundDevice noSound(false);
    int exitCode = 0;
    {
        mainTestTextRecorder recorder;
        const std::string title = std::string(tag) + "-" + std::to_string(getpid());
        exitCode = stdWinApp_Main(0, 0, "", SW_SHOWNORMAL, title.c_str());
        *keyTexts = mainTest_DemoKeyTexts();
    }
    stdDisplay_ReleaseAll();
    memcpy(qxMainStateTable, gTable, sizeof gTable);
    drevConsole_calls = drevConsole_defaultCalls;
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

// Both games went through the scores back to the main menu, never to the credits.
const std::vector<int> kStates = {QXSTATE_MAIN_MENU, QXSTATE_LEVEL, QXSTATE_MAIN_MENU, QXSTATE_LEVEL,
                                  QXSTATE_MAIN_MENU};

// The host's findings as its exit code: 0 when all is well.
int HostRoad(int portPipe, int playedPipe)
{
    gHost = true;
    gPortPipe = portPipe;
    gPlayedPipe = playedPipe;
    fcntl(gPlayedPipe, F_SETFL, O_NONBLOCK);
    HostScreens();
    std::vector<std::string> keyTexts;
    const int exitCode = RunProgram("mphost", &keyTexts);
    for (const std::string& k : keyTexts)
        fprintf(stderr, "host drew a key: %s\n", k.c_str());
    const int checks[] = {exitCode == 0,   gSawPeer[1] && gSawPeer[2],  gQuit && gTimeLimitSet,
                          gScorePages == 2, gStates == kStates,          Saw("Bob has joined the game."),
                          Saw("Time is up."), keyTexts.empty()};
    for (int i = 0; i < (int)std::size(checks); i++)
        if (!checks[i])
            return 20 + i;
    return 0;
}

TEST(WholeProgramMultiplayerRoadTest, TwoGamesInOneRunTheHostQuitsTheFirstAndTheSecondEndsAtItsTimeLimit)
{
    int fds[2], played[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(pipe(played), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        close(played[1]);
        _exit(HostRoad(fds[1], played[0]));
    }
    close(fds[1]);
    close(played[0]);
    gPortPipe = fds[0];
    gPlayedPipe = played[1];

    gHost = false;
    GuestScreens();
    std::vector<std::string> keyTexts;
    EXPECT_EQ(RunProgram("mpguest", &keyTexts), 0);
    close(gPortPipe);
    close(gPlayedPipe);
    for (auto& entry : gSteps)
        EXPECT_EQ(gNext[entry.first], entry.second.size()) << "every screen ran its script";
    EXPECT_EQ(gSyncResults[1], 1) << "the first join synchronisation completed";
    EXPECT_EQ(gSyncResults[2], 1) << "the second join synchronisation completed";
    EXPECT_TRUE(gSawPeer[1] && gSawPeer[2]) << "the guest saw the host's player in both games";
    EXPECT_GT(gFramesAtEnd[1], 5u) << "the guest's world advanced";
    EXPECT_TRUE(Saw("The host has left the game.")) << ::testing::PrintToString(gLines);
    EXPECT_GE(gPeerTicks[1], kLevelTicksToRun) << "the guest played alongside the host";
    EXPECT_TRUE(Saw("Time is up.")) << ::testing::PrintToString(gLines);
    EXPECT_EQ(gScorePages, 2);
    EXPECT_EQ(gStates, kStates);
    EXPECT_TRUE(keyTexts.empty()) << ::testing::PrintToString(keyTexts);
    EXPECT_STREQ(qxMainState_state.target, "arena.qxl");
    EXPECT_EQ(std::u16string(qxPlayer_sessionCharacter.name), u"hero");
    EXPECT_EQ(drevMulti_tickRateMs, 150u);
    EXPECT_FALSE(drevMulti_InSession()) << "the second game was left too";
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "20 the host's run failed, 21 it did not see the guest in both games, "
                                         "22 it did not quit or set the limit, 23 its score pages, 24 its states, "
                                         "25 no join line, 26 no time-limit line, 27 it drew a key";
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
