// The top-level state machine on fakes: requests and the idle tick on spy
// states, focus, the 20 ms rule on a fake clock, the episode walk over
// generated episode files, the states' own routines, and the session-name
// mend.
#include "Cog/drevCog.h"
#include "General/stdCore.h"
#include "Main/qxBlade.h"
#include "Main/qxCog.h"
#include "Main/qxCredits.h"
#include "Main/qxMain.h"
#include "Main/qxMainState.h"
#include "Main/qxPlayer.h"
#include "Main/qxRes.h"
#include "Main/qxWin.h"
#include "Platform/platClock.h"
#include "Platform/platDisplay.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdWinApp.h"
#include "genFont.h"
#include "genEpisode.h"
#include "genText.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// Drives the top-level state machine through a table of fake engine calls that either append their
// name to one shared log or return a scripted value from a single Fake record, so tests can check
// which calls ran and in what order. StateFixture installs those calls, saves the global state
// table and player options and restores them afterwards, and resets the machine's record before
// each test. SpyFixture goes further and replaces every table slot with enter, tick and leave
// spies. Tests either request a state and call qxMainState_Tick, or force a state with Be and call
// a state routine directly. Episodes come from generated files put into the in-memory text store.
struct Fake {
    // Names of the fake calls in call order, with an integer argument in parentheses, such as
    // "input(1)"; Has, Index and Count match entries by the exact string.
    std::vector<std::string> log;
    // Returned by isForeground; 0 makes the tick take its background path.
    int foreground = 1;
    // Milliseconds returned by the clock call; tests step it to drive the 20 ms rule.
    uint32_t now = 0;
    // While nonzero, a requested change waits and the menu abort flag is raised.
    int menuRunning = 0;
    // -1 means setMenuAbort was never called, so a test can tell "not called" from "set to 0".
    int abortFlag = -1;
    int multi = 0;
    int host = 0;
    int joining = 0;
    // Returned by engineGameState; the joining test sets 5 and expects the main menu to be
    // requested.
    uint32_t gameState = 1;
    // One-shot value: takeEngineAdvance returns it and clears it, so it is seen by exactly one
    // tick.
    int engineAdvance = 0;
    int openLevelOk = 1;
    // Results for gameOpenMode, one per call in queue order; once the queue is empty every call
    // succeeds.
    std::deque<int> openModeResults;
    int cutsceneOpenOk = 1;
    int cutsceneEnded = 0;
    // Results of the tally screen and of the powers screen (force); the tests use -1 for a quit.
    int tally = 0;
    int force = 1;
    // Local player bins, indexes 0 to 17; the powers tests set 16 and 17 to decide whether the
    // powers screen follows the tally.
    float bins[18] = {};
    int videoFound = 1;
    int score = 1;
    // Copy of the machine's busy flag taken inside multiScoreShow; stays -1 until the scores are
    // shown.
    int busyAtScore = -1;
    // File names passed to addSeenCutscene, in call order.
    std::vector<std::string> seen;
    // Each errorBox call as "key|name"; dialogs below hold "title|text" from dialogMessage.
    std::vector<std::string> errors;
    std::vector<std::string> dialogs;
};
// The fake of the running test; the fake calls capture nothing, so this global is their only way
// to reach it.
Fake* f;

void Log(const std::string& what) { f->log.push_back(what); }
// FAKE_V builds a capture-free call that logs its name; FAKE_VI logs the name with its argument,
// so FAKE_VI("music") called with 1 logs "music(1)".
#define FAKE_V(name) [] { Log(name); }
#define FAKE_VI(name) [](int v) { Log(std::string(name) + "(" + std::to_string(v) + ")"); }

// Starts from the default table so any call not overridden here, such as creditsClose, keeps its
// real routine.
qxMainStateCalls FakeCalls()
{
    qxMainStateCalls c = qxMainState_defaultCalls;
    c.isForeground = [] { return f->foreground; };
    c.now = [] { return f->now; };
    c.isMenuRunning = [] { return f->menuRunning; };
    c.setMenuAbort = [](int v) { f->abortFlag = v; };
    c.inputSetActive = FAKE_VI("input");
    c.inputFlush = FAKE_V("flush");
    c.isMultiplayer = [] { return f->multi; };
    c.isHost = [] { return f->host; };
    c.multiGameFlags = [] { return 0; };
    c.takeLevelOver = [] { return 0; };
    c.multiReportResults = FAKE_V("report");
    // Leaving the game ends the session and this machine's hosting, as the real one does.
    c.multiLeaveGame = [] {
        Log("leaveGame");
        f->multi = f->host = 0;
    };
    // Records the busy flag at the moment the scores show, so the session test can check that the
    // world stays out while they are up.
    c.multiScoreShow = [] {
        Log("score");
        f->busyAtScore = qxMainState_state.busy;
        return f->score;
    };
    c.netSetJoinable = FAKE_VI("joinable");
    c.netUpdateSessionName = [](const char*) { Log("sessionName"); };
    c.lobbyConnect = [] { return 0; };
    // The joining value is returned as the tick's result; the joining test expects a nonzero
    // result to stop the gameplay tick after this call.
    c.engineTick = [] {
        Log("engineTick");
        return f->joining;
    };
    c.engineGameState = [] { return f->gameState; };
    // Hands out the scheduled advance once and clears it, as a consumed event.
    c.takeEngineAdvance = [] {
        int a = f->engineAdvance;
        f->engineAdvance = 0;
        return a;
    };
    c.loadStaticWorld = [](const char* n) {
        Log(std::string("static:") + n);
        return 1;
    };
    c.openLevel = [](const char* n) {
        Log(std::string("open:") + n);
        return f->openLevelOk;
    };
    c.openMultiplayerLevel = [](const char* n) {
        Log(std::string("openMulti:") + n);
        return f->openLevelOk;
    };
    // The integer argument is ignored; only the save name is logged.
    c.requestLoadSave = [](const char* n, int) {
        Log(std::string("loadSave:") + n);
        return f->openLevelOk;
    };
    c.startLevel = FAKE_V("startLevel");
    // The engine's close clears its multiplayer bit.
    c.closeLevel = [] {
        Log("closeLevel");
        f->multi = 0;
    };
    c.pauseClock = FAKE_V("pauseClock");
    c.resumeClock = FAKE_V("resumeClock");
    c.soundPauseAll = FAKE_V("soundPause");
    c.soundResumeAll = FAKE_V("soundResume");
    c.musicTick = FAKE_VI("music");
    c.cameraResetForLevel = FAKE_V("cameraReset");
    c.controlOpen = FAKE_V("controlOpen");
    c.controlClose = FAKE_V("controlClose");
    c.controlIsOpen = [] { return 1; };
    c.setInventoryResetFlag = FAKE_VI("invReset");
    c.inventoryDeathReset = FAKE_V("deathReset");
    c.getLocalBin = [](int b) { return f->bins[b]; };
    c.setLocalBin = [](int b, float v) { f->bins[b] = v; };
    c.playerUpdateRank = FAKE_V("rank");
    c.playerFreeStaleInfos = FAKE_V("stale");
    c.playerLoadPersonality = FAKE_VI("personality");
    c.playerInitLevelPlayers = FAKE_V("initPlayers");
    c.playerFreeInfoTables = FAKE_V("freeInfo");
    c.playerRelinkInfos = FAKE_V("relink");
    c.bubbleClear = FAKE_V("bubbleClear");
    // Records only the file name and always reports success, whatever the first argument is.
    c.addSeenCutscene = [](int, const char* file) {
        f->seen.push_back(file);
        return 1;
    };
    c.blade = FAKE_VI("blade");
    c.cutsceneOpen = [](const char* p) {
        Log(std::string("videoOpen:") + p);
        return f->cutsceneOpenOk;
    };
    // Nonzero tells the video states their video has ended.
    c.cutsceneTick = [] { return f->cutsceneEnded; };
    c.cutsceneClose = FAKE_V("videoClose");
    c.cutsceneRefresh = FAKE_V("videoRefresh");
    c.creditsOpen = [] { return 1; };
    c.creditsTick = [] {};
    // Pops the next scripted result so a test can make the first open fail and the retry succeed.
    c.gameOpenMode = [] {
        Log("openMode");
        if (f->openModeResults.empty())
            return 1;
        int r = f->openModeResults.front();
        f->openModeResults.pop_front();
        return r;
    };
    c.gameCloseMode = FAKE_V("closeMode");
    c.gameClearPages = FAKE_V("clearPages");
    c.gameDrawFrame = FAKE_V("draw");
    c.restoreDisplaySettings = FAKE_V("restoreSettings");
    c.updateViewSizes = [] {};
    c.enterGameWindow = FAKE_V("enterWindow");
    c.leaveGameWindow = FAKE_V("leaveWindow");
    c.loadingShowLevel = [](const char*) {};
    c.setLevelName = [](const char*) {};
    c.mainShow = FAKE_V("mainMenu");
    c.escShow = FAKE_V("escMenu");
    c.tallyShow = [] {
        Log("tally");
        return f->tally;
    };
    c.forceShow = [](int mode) {
        Log("force(" + std::to_string(mode) + ")");
        return f->force;
    };
    c.enterMenuMode = [] { return 1; };
    c.leaveMenuMode = FAKE_V("leaveMenuMode");
    c.dialogMessage = [](const char* t, const char* x) { f->dialogs.push_back(std::string(t) + "|" + x); };
    c.errorBox = [](const char* k, const char* n) { f->errors.push_back(std::string(k) + "|" + n); };
    // Writes "video/<name>" into the caller's buffer, cut to size by snprintf; "start.san" becomes
    // "video/start.san", the path the tests then expect in videoOpen and in the target.
    c.findVideo = [](const char* name, char* path, int size) {
        if (!f->videoFound)
            return 0;
        snprintf(path, (size_t)size, "video/%s", name);
        return 1;
    };
    c.restartSave = [](const char*) { return 1; };
    return c;
}

// True when some logged call equals the string exactly.
bool Has(const std::string& what) { return std::find(f->log.begin(), f->log.end(), what) != f->log.end(); }
// Position of the first call of that name (the log's size when there is none).
long Index(const std::string& what)
{
    // The iterator difference is the zero-based position, which the order checks compare with
    // EXPECT_LT.
    return std::find(f->log.begin(), f->log.end(), what) - f->log.begin();
}
// How many logged calls equal the string exactly.
int Count(const std::string& what) { return (int)std::count(f->log.begin(), f->log.end(), what); }

// Gives each test a fresh machine on fakes and puts every global it touches back afterwards.
struct StateFixture : ::testing::Test {
    Fake fake;
    stdPlatformHooks hooks{};
    qxMainStateSlot savedTable[QXSTATE_COUNT];
    qxPlayerOptions savedOptions{};
    // The in-memory text store is installed into the hooks before the core starts with them; the
    // table and options are copied before anything replaces them, and the record is
    // value-initialised before Startup runs.
    void SetUp() override
    {
        f = &fake;
        stdCore_InitDefaultHooks(&hooks);
        genText_MemInstall(&hooks);
        stdCore_Startup(&hooks);
        qxRes_Startup();
        ASSERT_EQ(qxRes_InstallHooks(&hooks), 1);
        genText_MemClear();
        memcpy(savedTable, qxMainStateTable, sizeof savedTable);
        savedOptions = qxMain_playerOptions;
        qxMainState_calls = FakeCalls();
        qxMainState_state = qxMainStateRec{};
        qxMainState_Startup();
    }
    // Undoes SetUp in reverse: the machine shuts down while the fakes are still installed, then
    // the default calls, the saved table and the options come back, and the modules shut down
    // after it.
    void TearDown() override
    {
        qxMainState_Shutdown();
        qxMainState_calls = qxMainState_defaultCalls;
        memcpy(qxMainStateTable, savedTable, sizeof savedTable);
        qxMain_playerOptions = savedOptions;
        qxCog_Shutdown();
        qxRes_RemoveHooks();
        qxRes_Shutdown();
        genText_MemClear();
        stdCore_Shutdown();
        f = nullptr;
    }
    // The state machine's episode, read from a generated file.
    void LoadEpisode(const std::vector<genEpisodeEntry>& entries, int type = 1)
    {
        genEpisodeOptions o;
        o.type = type;
        genText_MemPut("episode.qx", genEpisode_File(entries, o));
        ASSERT_EQ(qxEpisode_Load(&qxMainState_state.episode), 1);
    }
    // Puts the machine in a state without running its enter routine.
    void Be(int state)
    {
        // Clearing pending drops any queued change, so the next Tick runs this state's own tick.
        qxMainState_state.current = state;
        qxMainState_state.pending = 0;
    }
    // Ticks only while a change is pending, at most limit times, so a chain of requests settles
    // without hanging the test.
    void TickUntilSettled(int limit = 20)
    {
        for (int i = 0; i < limit && qxMainState_state.pending; i++)
            qxMainState_Tick();
    }
};

// ---- Requests and the idle tick on spy states -----------------------------------

std::vector<std::string>* gSpy;
// Each spy records its state and the other end of the move: "enter 13<0" enters 13 from 0, and
// "leave 0>13" leaves 0 for 13.
void SpyEnter(int s, int p) { gSpy->push_back("enter " + std::to_string(s) + "<" + std::to_string(p)); }
void SpyTick(int s) { gSpy->push_back("tick " + std::to_string(s)); }
void SpyLeave(int s, int r) { gSpy->push_back("leave " + std::to_string(s) + ">" + std::to_string(r)); }

// Every slot gets the same three spies, so any transition the machine makes shows up in spy.
struct SpyFixture : StateFixture {
    std::vector<std::string> spy;
    void SetUp() override
    {
        StateFixture::SetUp();
        gSpy = &spy;
        for (auto& slot : qxMainStateTable)
            slot = {SpyEnter, SpyTick, SpyLeave};
    }
};

// With no menu running, the request leaves the abort flag untouched at -1. Once a menu runs, the
// credits request raises the flag and the tick holds the change back. When the menu stops, one
// tick clears the flag and runs leave, enter and tick in that order. The earlier menu request was
// overwritten, so only credits is entered.
TEST_F(SpyFixture, AbortFlagIsSetOnlyWhileAMenuRunsAndTheChangeWaitsForTheMenu)
{
    qxMainState_GotoMenu();
    EXPECT_EQ(fake.abortFlag, -1);
    fake.menuRunning = 1;
    qxMainState_ShowCredits();
    EXPECT_EQ(fake.abortFlag, 1);
    qxMainState_Tick();
    EXPECT_TRUE(spy.empty());
    fake.menuRunning = 0;
    qxMainState_Tick();
    EXPECT_EQ(fake.abortFlag, 0);
    EXPECT_EQ(spy, (std::vector<std::string>{"leave 0>13", "enter 13<0", "tick 13"}));
}

// The Escape request does not replace the pending credits request. After the change has been made
// it is accepted.
TEST_F(SpyFixture, LaterRequestsOverwriteAndEscapeYieldsToAPendingRequest)
{
    qxMainState_GotoMenu();
    qxMainState_ShowCredits();
    qxMainState_RequestEscape();
    EXPECT_EQ(qxMainState_state.requested, QXSTATE_CREDITS);
    qxMainState_Tick();
    EXPECT_EQ(qxMainState_GetState(), QXSTATE_CREDITS);
    qxMainState_RequestEscape();
    EXPECT_EQ(qxMainState_state.requested, QXSTATE_ESCAPE_MENU);
}

// Title (2) leaves for the menu (3), but its leave requests credits, which wins, so credits (13)
// is entered. Credits' enter at once requests the menu, so that tick has no credits tick; the next
// tick moves on and ticks the menu.
TEST_F(SpyFixture, ALeavesRequestWinsAndAnEnterThatRequestsGetsNoTick)
{
    Be(QXSTATE_TITLE);
    qxMainStateTable[QXSTATE_TITLE].leave = [](int s, int r) {
        SpyLeave(s, r);
        qxMainState_ShowCredits();
    };
    qxMainStateTable[QXSTATE_CREDITS].enter = [](int s, int p) {
        SpyEnter(s, p);
        qxMainState_GotoMenu();
    };
    qxMainState_GotoMenu();
    qxMainState_Tick();
    EXPECT_EQ(spy, (std::vector<std::string>{"leave 2>3", "enter 13<2"}));
    qxMainState_Tick();
    EXPECT_EQ(spy.back(), "tick 3");
}

// Losing focus releases input and skips the state's tick. On the way back in a level, input is
// taken, the pages are cleared and input is flushed, and then the state (5) ticks in the same
// call.
TEST_F(SpyFixture, ComingBackReacquiresInputAndClearsPagesInALevel)
{
    Be(QXSTATE_LEVEL);
    fake.foreground = 0;
    qxMainState_Tick();
    EXPECT_TRUE(Has("input(0)"));
    EXPECT_TRUE(spy.empty());
    fake.foreground = 1;
    fake.log.clear();
    qxMainState_Tick();
    EXPECT_EQ(fake.log, (std::vector<std::string>{"input(1)", "clearPages", "flush"}));
    EXPECT_EQ(spy, (std::vector<std::string>{"tick 5"}));

    // In a cutscene the video is refreshed instead of the pages being cleared.
    Be(QXSTATE_CUTSCENE);
    fake.foreground = 0;
    qxMainState_Tick();
    fake.foreground = 1;
    fake.log.clear();
    qxMainState_Tick();
    EXPECT_EQ(fake.log, (std::vector<std::string>{"videoRefresh", "flush"}));
}

// The times are 100 ms apart, so the 20 ms rule never holds the engine back. A single-player level
// does not run in the background, a session does without drawing, and the busy flag stops even the
// session.
TEST_F(StateFixture, InTheBackgroundOnlyASessionTicksAndNothingIsDrawn)
{
    Be(QXSTATE_LEVEL);
    qxMainState_state.levelOpen = 1;
    fake.foreground = 0;
    fake.now = 100;
    qxMainState_Tick();
    EXPECT_FALSE(Has("engineTick"));
    fake.multi = 1;
    fake.now = 200;
    qxMainState_Tick();
    EXPECT_EQ(Count("engineTick"), 1);
    EXPECT_FALSE(Has("draw"));
    qxMainState_state.busy = 1;
    fake.now = 300;
    qxMainState_Tick();
    EXPECT_EQ(Count("engineTick"), 1);
}

// ---- The 20 ms rule --------------------------------------------------------------

TEST_F(StateFixture, TheWorldAdvancesAfterMoreThan20MsAndAFrameIsDrawnEveryTick)
{
    // Starting from lastTickMs 1000: 1020 is only 20 ms on and does not advance, 1021 does, 1041
    // is 20 ms after 1021 and does not, and 1042 does. So the last tick time moves to each tick
    // that advanced the world.
    qxMainState_state.levelOpen = 1;
    qxMainState_state.lastTickMs = 1000;
    struct Case {
        uint32_t now;
        int engineTicks;
    } cases[] = {{1020, 0}, {1021, 1}, {1041, 1}, {1042, 2}};
    for (const Case& c : cases) {
        fake.now = c.now;
        qxMainState_GameplayTick(QXSTATE_LEVEL);
        EXPECT_EQ(Count("engineTick"), c.engineTicks) << c.now;
    }
    // A level draws on every tick, advanced or not; the escape menu's gameplay tick draws nothing.
    EXPECT_EQ(Count("draw"), 4);
    fake.now = 2000;
    qxMainState_GameplayTick(QXSTATE_ESCAPE_MENU);
    EXPECT_EQ(Count("draw"), 4);
}

TEST_F(StateFixture, TheJoiningTickSkipsTheRestAndAnEndedGameGoesToTheMenu)
{
    // A joining tick logs only the engine tick, with no draw or other steps. Then an ended game
    // state requests the main menu instead of drawing.
    qxMainState_state.levelOpen = 1;
    fake.joining = 1;
    fake.now = 100;
    qxMainState_GameplayTick(QXSTATE_LEVEL);
    EXPECT_EQ(fake.log, (std::vector<std::string>{"engineTick"}));
    fake.joining = 0;
    fake.gameState = 5;
    fake.now = 200;
    qxMainState_GameplayTick(QXSTATE_LEVEL);
    EXPECT_FALSE(Has("draw"));
    EXPECT_EQ(qxMainState_state.requested, QXSTATE_MAIN_MENU);
}

// ---- The episode walk ------------------------------------------------------------

TEST_F(StateFixture, TheWalkTalliesOnlyOnANewLevelNumberAndLeavesALevelForItsCutscene)
{
    // The demo episode steps from level 1 through its cutscene, then the tally, level 2 and the
    // credits; the cutscene is recorded as seen under its bare name while the target holds the
    // found path.
    LoadEpisode(genEpisode_Demo());
    ASSERT_EQ(qxMainState_Advance(1, 1), 1);
    EXPECT_EQ(qxMainState_state.requested, QXSTATE_LEVEL);
    EXPECT_STREQ(qxMainState_state.target, "demo1.qxl");
    Be(QXSTATE_LEVEL);
    qxMainState_EndLevel(1); // the level's end: a cutscene of the same level follows
    EXPECT_EQ(qxMainState_state.requested, QXSTATE_LEAVE_FOR_CUTSCENE);
    Be(QXSTATE_LEAVE_FOR_CUTSCENE);
    qxMainState_Advance(0, 1);
    EXPECT_EQ(qxMainState_state.requested, QXSTATE_CUTSCENE_IN_LEVEL);
    EXPECT_STREQ(qxMainState_state.target, "video/demo1cs.san");
    EXPECT_EQ(fake.seen, (std::vector<std::string>{"demo1cs.san"}));
    Be(QXSTATE_CUTSCENE_IN_LEVEL);
    qxMainState_Advance(0, 1); // the next entry has a new level number
    EXPECT_EQ(qxMainState_state.requested, QXSTATE_END_LEVEL);
    Be(QXSTATE_END_LEVEL);
    qxMainState_Advance(0, 1); // the tally goes on from the stored entries
    EXPECT_EQ(qxMainState_state.requested, QXSTATE_LEVEL);
    EXPECT_STREQ(qxMainState_state.target, "demo2.qxl");
    Be(QXSTATE_LEVEL);
    qxMainState_Advance(0, 1);
    EXPECT_EQ(qxMainState_state.requested, QXSTATE_CREDITS);
}

// The demo episode's last level ends: the credits screen opens, scrolls with
// the clock, and Escape leads to the main menu.
TEST_F(StateFixture, EndingTheDemoEpisodeRollsTheCredits)
{
    LoadEpisode(genEpisode_Demo());
    // Places the walk at the episode's end: previous and next both point at the final entry, and
    // current becomes the entry whose gotoA is -1.
    qxMainState_state.previousEntry = qxMainState_state.nextEntry = qxMainState_state.episode.count - 1;
    for (int i = 0; i < qxMainState_state.episode.count; i++)
        if (qxMainState_state.episode.entries[i].gotoA == -1)
            qxMainState_state.episode.current = i;
    Be(QXSTATE_LEVEL);
    qxMainState_state.advance = 1;
    qxMainState_Advance(0, 1);
    ASSERT_EQ(qxMainState_state.requested, QXSTATE_CREDITS);

    // Two test fonts of height 24 and 12 and a two-string table, enough for the real credits
    // screen to open.
    const genBytes large = genFont_Build(genFont_TestFont(8, 24));
    const genBytes small = genFont_Build(genFont_TestFont(8, 12));
    genText_MemPut("ui\\sft\\creditlarge.sft", std::string(large.begin(), large.end()));
    genText_MemPut("ui\\sft\\creditsmall.sft", std::string(small.begin(), small.end()));
    genText_MemPut("ui\\credits.uni", genText_StrTable({{"thanksbig", 0, "Thanks"}, {"name", 0, "A name"}}));
    qxCredits_Startup("ui\\credits.uni");
    // The real credits routines replace the fakes so the actual screen opens, scrolls and closes.
    qxMainState_calls.creditsOpen = qxMainState_defaultCalls.creditsOpen;
    qxMainState_calls.creditsTick = qxMainState_defaultCalls.creditsTick;
    qxMainState_calls.creditsClose = qxMainState_defaultCalls.creditsClose;
    // Static because the clock source is a capture-free lambda.
    static uint32_t now;
    now = 1000;
    platClock_SetSource([] { return now; });
    // The display starts with an empty driver list.
    platDisplay_SetDriverList(nullptr, 0);
    ASSERT_EQ(stdDisplay_Startup(), 1);
    stdWinApp_state.foreground = 1;

    qxMainState_Tick();
    EXPECT_EQ(qxMainState_GetState(), QXSTATE_CREDITS);
    EXPECT_TRUE(qxCredits_state.bOpen);
    // Ten ticks 100 ms apart, one second in all, are expected to scroll 40 while the state stays
    // in credits.
    for (int i = 0; i < 10; i++) {
        now += 100;
        qxMainState_Tick();
    }
    EXPECT_EQ(qxCredits_state.scrolled, 40);
    EXPECT_EQ(qxMainState_GetState(), QXSTATE_CREDITS);
    platLResult result = 0;
    // Escape through the key handler makes the next tick request the main menu; the tick after
    // that leaves credits, which closes the screen.
    qxCredits_KeyHandler(0, QXWIN_MSG_CHAR, QXWIN_VK_ESCAPE, 0, &result);
    now += 100;
    qxMainState_Tick();
    EXPECT_EQ(qxMainState_state.requested, QXSTATE_MAIN_MENU);
    qxMainState_Tick();
    EXPECT_FALSE(qxCredits_state.bOpen) << "leaving the state closes the screen";

    qxCredits_Close();
    qxCredits_Shutdown();
    stdDisplay_ReleaseAll();
    platDisplay_Shutdown();
    platClock_SetSource(nullptr);
}

TEST_F(StateFixture, GotoBOfMinusOneOnBranchZeroGoesToTheMenu)
{
    // Each entry's last two numbers are where the walk goes next on each branch; -1 ends that
    // branch.
    LoadEpisode({{1, 1, 1, "Level", "a.qxl", 2, -1}, {2, 1, 1, "Level", "b.qxl", 3, -1},
                 {3, 1, 1, "Level", "c.qxl", -1, -1}});
    qxMainState_Advance(1, 1);
    Be(QXSTATE_LEVEL);
    // Branch 0 follows the second number, which is -1 here, so the walk returns 0 and asks for the
    // menu.
    EXPECT_EQ(qxMainState_Advance(0, 0), 0);
    EXPECT_EQ(qxMainState_state.requested, QXSTATE_MAIN_MENU);
}

TEST_F(StateFixture, DisabledCutscenesAreSkippedButRecorded)
{
    // With cutscenes disabled, the intro is still recorded as seen, but the walk goes straight on
    // to the level.
    qxMain_playerOptions.disablecutscenes = 1;
    LoadEpisode({{1, 1, 1, "Cutscene", "intro.san", 2, -1}, {2, 1, 1, "Level", "a.qxl", -1, -1}});
    Be(QXSTATE_MAIN_MENU);
    qxMainState_Advance(1, 1);
    EXPECT_EQ(fake.seen, (std::vector<std::string>{"intro.san"}));
    EXPECT_EQ(qxMainState_state.requested, QXSTATE_LEVEL);
    EXPECT_STREQ(qxMainState_state.target, "a.qxl");
}

TEST_F(StateFixture, AnEmptyEpisodeGoesToTheMenu)
{
    // No episode is loaded, so the walk fails at once and falls back to the menu.
    EXPECT_EQ(qxMainState_Advance(1, 1), 0);
    EXPECT_EQ(qxMainState_state.requested, QXSTATE_MAIN_MENU);
}

// ---- The Level state -------------------------------------------------------------

TEST_F(StateFixture, ANewLevelLoadsStartsAndShows)
{
    // A non-identity view is set so the check below shows that the start resets it to identity
    // with a zero origin.
    qxPlayer_povMatrix.right = {0, 0, 1};
    qxPlayer_povMatrix.look = {0, 2, 0};
    qxPlayer_povMatrix.up = {1, 0, 0};
    qxMainState_StartLevel("a.qxl");
    qxMainState_Tick();
    EXPECT_EQ(qxMainState_GetState(), QXSTATE_LEVEL);
    EXPECT_TRUE(Has("open:a.qxl"));
    EXPECT_TRUE(Has("startLevel"));
    // The bubbles go before the load; the player information is relinked to
    // the new world before its players are set up and the level starts.
    EXPECT_LT(Index("bubbleClear"), Index("open:a.qxl"));
    EXPECT_LT(Index("open:a.qxl"), Index("relink"));
    EXPECT_LT(Index("relink"), Index("cameraReset"));
    EXPECT_LT(Index("cameraReset"), Index("initPlayers"));
    EXPECT_LT(Index("initPlayers"), Index("startLevel"));
    const rendMatrix34 identity = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    EXPECT_EQ(std::memcmp(&qxPlayer_povMatrix, &identity, sizeof identity), 0);
    EXPECT_TRUE(Has("enterWindow"));
    EXPECT_TRUE(qxMainState_state.levelOpen && qxMainState_state.levelSetUp && qxMainState_state.gameDisplay);
    // Two draws: one when the display opens and one from the level's first tick.
    EXPECT_EQ(Count("draw"), 2); // the first frame, then the level's own tick
}

// Escape pauses sound and the clock, shows the menu and closes the mode while keeping the level.
// Coming back resumes sound, restarts music with 1, reopens the mode and resumes the clock, with
// no reload and no restart.
TEST_F(StateFixture, EscapeReturnRestartsTheMusicWithoutAReload)
{
    qxMainState_StartLevel("a.qxl");
    qxMainState_Tick();
    qxMainState_RequestEscape();
    qxMainState_Tick();
    EXPECT_EQ(qxMainState_GetState(), QXSTATE_ESCAPE_MENU);
    EXPECT_TRUE(Has("soundPause") && Has("pauseClock") && Has("escMenu") && Has("closeMode"));
    EXPECT_FALSE(Has("closeLevel"));
    fake.log.clear();
    qxMainState_ResumeLevel();
    qxMainState_Tick();
    EXPECT_TRUE(Has("soundResume") && Has("music(1)") && Has("openMode") && Has("resumeClock"));
    EXPECT_FALSE(Has("open:a.qxl"));
    EXPECT_FALSE(Has("startLevel"));
}

TEST_F(StateFixture, ALevelVideoRequestedDuringTheLoadPlaysFirstAndTheLevelIsNotLoadedTwice)
{
    // This fake open requests a start video in the middle of the load, the way a level script can.
    qxMainState_calls.openLevel = [](const char* n) {
        Log(std::string("open:") + n);
        qxMainState_RequestLevelVideo("start.san");
        return 1;
    };
    // The level state then requests the video state instead of opening the display. Once the video
    // ends, two ticks bring the level back with its name as the target, opened only once, and the
    // display opened then.
    qxMainState_StartLevel("a.qxl");
    qxMainState_Tick();
    EXPECT_EQ(qxMainState_state.requested, QXSTATE_LEVEL_START_VIDEO);
    EXPECT_FALSE(Has("openMode"));
    qxMainState_Tick(); // the video state
    EXPECT_EQ(qxMainState_GetState(), QXSTATE_LEVEL_START_VIDEO);
    EXPECT_TRUE(Has("videoOpen:video/start.san"));
    fake.cutsceneEnded = 1;
    qxMainState_Tick();
    qxMainState_Tick();
    EXPECT_EQ(qxMainState_GetState(), QXSTATE_LEVEL);
    EXPECT_EQ(Count("open:a.qxl"), 1);
    EXPECT_STREQ(qxMainState_state.target, "a.qxl");
    EXPECT_TRUE(Has("openMode"));
    EXPECT_EQ(qxMainState_state.levelOpen, 1);
}

TEST_F(StateFixture, RestartInPlaceStartsWithoutALoad)
{
    // The restart mode starts the level and sets up its players without opening a level or
    // resetting the camera.
    qxMainState_state.loadMode = QXSTATE_LOAD_RESTART;
    qxMainState_Request(QXSTATE_LEVEL);
    qxMainState_Tick();
    EXPECT_TRUE(Has("startLevel") && Has("initPlayers"));
    EXPECT_FALSE(Has("open:"));
    EXPECT_FALSE(Has("cameraReset"));
    EXPECT_EQ(qxMainState_state.levelOpen, 1);
}

TEST_F(StateFixture, ASavedGameLoadsThroughTheSaveModuleAndAMultiplayerLevelThroughItsOwnOpen)
{
    // A saved game goes through requestLoadSave and does not call startLevel here. A host's
    // session level goes through its own open, starts, becomes joinable and calls blade with 1.
    qxMainState_state.loadMode = QXSTATE_LOAD_SAVE;
    strcpy(qxMainState_state.target, "s.qxs");
    qxMainState_Request(QXSTATE_LEVEL);
    qxMainState_Tick();
    EXPECT_TRUE(Has("loadSave:s.qxs"));
    EXPECT_FALSE(Has("startLevel"));
    qxMainState_GotoMenu();
    qxMainState_Tick();
    fake.log.clear();
    fake.multi = 1;
    fake.host = 1;
    qxMainState_state.loadMode = QXSTATE_LOAD_MULTI;
    strcpy(qxMainState_state.target, "m.qxl");
    qxMainState_Request(QXSTATE_LEVEL);
    qxMainState_Tick();
    EXPECT_TRUE(Has("openMulti:m.qxl") && Has("startLevel") && Has("joinable(1)") && Has("blade(1)"));
}

TEST_F(StateFixture, ALoadFailureGoesToTheMenuWithTheDialogAndTheDisplayClosed)
{
    // The display is marked open first so the failure has one to close.
    qxMainState_state.gameDisplay = 1;
    fake.openLevelOk = 0;
    qxMainState_StartLevel("bad.qxl");
    qxMainState_Tick();
    EXPECT_EQ(qxMainState_state.requested, QXSTATE_MAIN_MENU);
    EXPECT_EQ(fake.dialogs, (std::vector<std::string>{"ERROR|ERR_CANNOT_LOAD_LEVEL"}));
    EXPECT_EQ(qxMainState_state.gameDisplay, 0);
    EXPECT_TRUE(Has("closeMode"));
    EXPECT_EQ(qxMainState_state.levelOpen, 0);
}

TEST_F(StateFixture, AModeFailureIsRetriedOnceWithTheCopiedSettings)
{
    // Each case lists the open results in order, whether the display ends up open, and the dialogs
    // expected. One failure shows one dialog and succeeds on the retry after the settings are
    // restored. Two failures add the abort dialog and request the main menu.
    struct Case {
        std::deque<int> results;
        int opened;
        std::vector<std::string> dialogs;
    } cases[] = {
        {{0, 1}, 1, {"ERR_CHANGING_VIDEO_MODE|ERR_CHANGING_VIDEO_DESC"}},
        {{0, 0},
         0,
         {"ERR_CHANGING_VIDEO_MODE|ERR_CHANGING_VIDEO_DESC", "ERR_CHANGING_VIDEO_MODE|ERR_CHANGING_VIDEO_ABORT"}},
    };
    for (Case& c : cases) {
        // Resets the fake in place; f still points at it.
        fake = Fake{};
        qxMainState_state = qxMainStateRec{};
        fake.openModeResults = c.results;
        EXPECT_EQ(qxMainState_OpenGameDisplay(), c.opened);
        EXPECT_EQ(Count("openMode"), 2);
        EXPECT_EQ(Count("restoreSettings"), 1);
        EXPECT_EQ(fake.dialogs, c.dialogs);
        EXPECT_EQ(qxMainState_state.busy, 0);
        EXPECT_EQ(qxMainState_state.requested, c.opened ? QXSTATE_NONE : QXSTATE_MAIN_MENU);
    }
    // With the display already marked open, the call returns 0.
    qxMainState_state.gameDisplay = 1;
    EXPECT_EQ(qxMainState_OpenGameDisplay(), 0);
}

TEST_F(StateFixture, AShutdownDuringALevelClosesItsDisplaySoTheNextStartupShowsALevel)
{
    // Shutting down inside a level closes the level, the window and the mode. After a new Startup
    // the next level opens the mode exactly once and stays in the level.
    qxMainState_StartLevel("a.qxl");
    qxMainState_Tick();
    ASSERT_EQ(qxMainState_state.gameDisplay, 1);
    qxMainState_Shutdown();
    EXPECT_TRUE(Has("closeLevel") && Has("leaveWindow") && Has("closeMode"));
    fake.log.clear();
    qxMainState_Startup();
    qxMainState_StartLevel("b.qxl");
    qxMainState_Tick();
    EXPECT_EQ(qxMainState_GetState(), QXSTATE_LEVEL);
    EXPECT_NE(qxMainState_state.requested, QXSTATE_MAIN_MENU) << "sent back to the menu";
    EXPECT_EQ(Count("openMode"), 1);
}

TEST_F(StateFixture, LeavingALevelForTheMenuClosesIt)
{
    // Leaving for the menu frees the player information and closes the level and its window,
    // clearing both level flags.
    qxMainState_StartLevel("a.qxl");
    qxMainState_Tick();
    qxMainState_GotoMenu();
    qxMainState_Tick();
    EXPECT_TRUE(Has("freeInfo") && Has("closeLevel") && Has("leaveWindow"));
    EXPECT_EQ(qxMainState_state.levelOpen, 0);
    EXPECT_EQ(qxMainState_state.levelSetUp, 0);
}

// A script cutscene belongs to its level's scripts: every way the level's
// world goes (or a saved game replaces its scripts) ends it, so that Escape
// never reaches the cog that began it; the ways that keep the level keep it.
TEST_F(StateFixture, AScriptCutsceneEndsWithItsLevelAndOnlyThen)
{
    const struct {
        const char* way;
        void (*run)();
        bool kept;
    } cases[] = {
        {"the tally follows", [] { qxMainState_Request(QXSTATE_END_LEVEL); }, false},
        {"an episode video follows", [] { qxMainState_Request(QXSTATE_LEAVE_FOR_CUTSCENE); }, false},
        {"quit from the escape menu",
         [] {
             qxMainState_RequestEscape();
             qxMainState_Tick();
             qxMainState_GotoMenu();
         },
         false},
        {"the window is closed", [] { qxMainState_Shutdown(); }, false},
        {"a saved game is loaded in place", [] { qxBlade_LoadBegin(); }, false},
        {"the escape menu and back",
         [] {
             qxMainState_RequestEscape();
             qxMainState_Tick();
             qxMainState_ResumeLevel();
         },
         true},
    };
    // Each case starts the machine, opens a level, sets the cutscene cog, takes one way out, and
    // ticks until nothing is pending before checking the pointer. Shutdown and a fresh record
    // separate the cases.
    drevCogRec cog{};
    for (const auto& c : cases) {
        qxMainState_Startup();
        qxMainState_StartLevel("a.qxl");
        qxMainState_Tick();
        ASSERT_EQ(qxMainState_GetState(), QXSTATE_LEVEL) << c.way;
        qxCog_pCutsceneCog = &cog;
        c.run();
        TickUntilSettled();
        EXPECT_EQ(qxCog_pCutsceneCog, c.kept ? &cog : nullptr) << c.way;
        qxMainState_Shutdown();
        qxMainState_state = qxMainStateRec{};
    }
}

// A level whose script begins its cutscene while the level loads and asks
// for a start video keeps the cutscene through the video.
TEST_F(StateFixture, AScriptCutsceneBegunDuringTheLoadLastsThroughTheLevelsStartVideo)
{
    // Static because the capture-free open below stores its address.
    static drevCogRec cog{};
    qxMainState_calls.openLevel = [](const char*) {
        qxMainState_RequestLevelVideo("start.san");
        qxCog_pCutsceneCog = &cog;
        return 1;
    };
    qxMainState_StartLevel("a.qxl");
    // The first tick enters the level, whose load requests the video; the second enters the video
    // state. After the video ends, two more ticks return to the level with the pointer kept.
    qxMainState_Tick();
    qxMainState_Tick();
    ASSERT_EQ(qxMainState_GetState(), QXSTATE_LEVEL_START_VIDEO);
    fake.cutsceneEnded = 1;
    qxMainState_Tick();
    qxMainState_Tick();
    ASSERT_EQ(qxMainState_GetState(), QXSTATE_LEVEL);
    EXPECT_EQ(qxCog_pCutsceneCog, &cog);
}

// Leaving a level of a session reports the results, closes the game to
// joiners on the host, leaves the session when the menu follows, and shows
// the scores with the busy flag set; quitting from the scores leaves too.
TEST_F(StateFixture, LeavingASessionsLevelReportsShowsTheScoresAndLeavesTheSessionForTheMenu)
{
    // Each case gives the state being left, the state requested, the scores result (-1 is a quit
    // from the scores), the watched calls in order and the request expected afterwards.
    const struct {
        const char* what;
        int multi, host, from, requested, score;
        std::vector<std::string> calls;
        int requestedAfter;
    } cases[] = {
        {"the host quits", 1, 1, QXSTATE_LEVEL, QXSTATE_MAIN_MENU, 1,
         {"closeLevel", "report", "joinable(0)", "leaveGame", "score"}, QXSTATE_MAIN_MENU},
        {"a client quits from the escape menu", 1, 0, QXSTATE_ESCAPE_MENU, QXSTATE_MAIN_MENU, 1,
         {"closeLevel", "report", "leaveGame", "score"}, QXSTATE_MAIN_MENU},
        {"the host goes on to the next level", 1, 1, QXSTATE_LEVEL, QXSTATE_END_LEVEL, 1,
         {"closeLevel", "report", "joinable(0)", "score"}, QXSTATE_END_LEVEL},
        {"a client quits from the scores", 1, 0, QXSTATE_LEVEL, QXSTATE_END_LEVEL, -1,
         {"closeLevel", "report", "score", "leaveGame"}, QXSTATE_MAIN_MENU},
        {"a single-player level", 0, 0, QXSTATE_LEVEL, QXSTATE_MAIN_MENU, 1, {"closeLevel"}, QXSTATE_MAIN_MENU},
    };
    // Only these calls are compared, so other logged calls of the leave routine do not matter.
    const std::vector<std::string> watched = {"closeLevel", "report", "joinable(0)", "leaveGame", "score"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake = Fake{};
        fake.multi = c.multi;
        fake.host = c.host;
        fake.score = c.score;
        qxMainState_state = qxMainStateRec{};
        // Both level flags are set so the leave has a level to close.
        qxMainState_state.levelSetUp = qxMainState_state.levelOpen = 1;
        Be(c.from);
        qxMainState_Request(c.requested);
        // The leave is called directly, so the request set above is what it sees, and any request
        // it makes shows up unchanged.
        qxMainStateTable[c.from].leave(c.from, c.requested);
        std::vector<std::string> calls;
        for (const std::string& call : fake.log)
            if (std::find(watched.begin(), watched.end(), call) != watched.end())
                calls.push_back(call);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(qxMainState_state.requested, c.requestedAfter);
        EXPECT_EQ(qxMainState_state.levelOpen, 0);
        EXPECT_EQ(qxMainState_state.busy, 0);
        if (c.multi) {
            EXPECT_EQ(fake.busyAtScore, 1) << "the world stays out while the scores show";
        }
    }
}

// A session's game that ends (its time limit, the host's end of level) on
// the episode's last level shows the scores and comes back to the main menu,
// having left the session, where a single-player episode rolls the credits.
TEST_F(StateFixture, TheEndOfASessionsLastLevelGoesThroughTheScoresToTheMenuNotTheCredits)
{
    // A type 2 episode with one entry whose gotoA is -1, started as host, so the walk picks the
    // session load mode.
    LoadEpisode({{1, 1, 1, "Level", "arena.qxl", -1, -1}}, 2);
    fake.multi = fake.host = 1;
    ASSERT_EQ(qxMainState_Advance(1, 1), 1);
    ASSERT_EQ(qxMainState_state.loadMode, QXSTATE_LOAD_MULTI);
    qxMainState_Tick();
    ASSERT_EQ(qxMainState_GetState(), QXSTATE_LEVEL);
    ASSERT_TRUE(Has("openMulti:arena.qxl"));
    // Consumed by the next tick, which is 100 ms later so the 20 ms rule lets the engine run.
    fake.engineAdvance = 1; // the scheduled end after the time limit
    fake.now += 100;
    qxMainState_Tick();
    EXPECT_EQ(qxMainState_state.requested, QXSTATE_MAIN_MENU);
    // The tick that leaves the level shows the scores before the main menu, having left the
    // session.
    qxMainState_Tick();
    EXPECT_EQ(qxMainState_GetState(), QXSTATE_MAIN_MENU);
    EXPECT_TRUE(Has("score") && Has("leaveGame") && Has("mainMenu"));
    EXPECT_LT(Index("score"), Index("mainMenu"));
}

// ---- End of level, videos, title -------------------------------------------------

TEST_F(StateFixture, ThePowersScreenFollowsTheTallyOnlyWithStars)
{
    // Each case starts the walk at the first entry, enters the end-of-level state directly and
    // checks that the powers screen follows the tally only when bin 16 or 17 is nonzero. The
    // target becomes the next level every time, and the walk is rewound after each case.
    LoadEpisode({{1, 1, 1, "Level", "a.qxl", 2, -1}, {2, 1, 2, "Level", "b.qxl", -1, -1}});
    struct Case {
        float bin16, bin17;
        bool powers;
    } cases[] = {{0, 0, false}, {1, 0, true}, {0, 2, true}};
    for (const Case& c : cases) {
        fake.log.clear();
        fake.bins[16] = c.bin16;
        fake.bins[17] = c.bin17;
        qxMainState_Advance(1, 1);
        Be(QXSTATE_END_LEVEL);
        qxMainState_state.advance = 1;
        qxMainStateTable[QXSTATE_END_LEVEL].enter(QXSTATE_END_LEVEL, QXSTATE_LEVEL);
        EXPECT_TRUE(Has("tally"));
        EXPECT_EQ(Has("force(0)"), c.powers) << c.bin16 << " " << c.bin17;
        EXPECT_STREQ(qxMainState_state.target, "b.qxl");
        qxMainState_state.episode.current = 0;
    }
}

// Quit on the tally or the powers screen after it: the main menu, with no
// powers screen after a quit tally and no next level behind it.
TEST_F(StateFixture, AQuitAfterTheLevelGoesToTheMainMenuAlone)
{
    LoadEpisode({{1, 1, 1, "Level", "a.qxl", 2, -1}, {2, 1, 2, "Level", "b.qxl", -1, -1}});
    struct Case {
        int tally, force;
        bool powers;
    } cases[] = {{-1, 1, false}, {1, -1, true}};
    // Bin 17 is nonzero, so the powers screen would follow a tally that goes on. A quit tally
    // skips it; a quit on the powers screen comes after it. Both end in the main menu with the
    // target left empty.
    fake.bins[17] = 1;
    for (const Case& c : cases) {
        fake.log.clear();
        fake.tally = c.tally;
        fake.force = c.force;
        qxMainState_Advance(1, 1);
        Be(QXSTATE_END_LEVEL);
        qxMainState_state.advance = 1;
        qxMainState_state.target[0] = 0;
        qxMainStateTable[QXSTATE_END_LEVEL].enter(QXSTATE_END_LEVEL, QXSTATE_LEVEL);
        EXPECT_EQ(Has("force(0)"), c.powers) << c.tally;
        EXPECT_EQ(qxMainState_state.requested, QXSTATE_MAIN_MENU) << c.tally;
        EXPECT_STREQ(qxMainState_state.target, "") << c.tally;
        qxMainState_state.episode.current = 0;
    }
}

TEST_F(StateFixture, ASessionOfAnotherEpisodeTypeHasNoTally)
{
    // A type 2 episode in the session load mode skips the tally and requests the next level
    // directly.
    LoadEpisode({{1, 1, 1, "Level", "a.qxl", 2, -1}, {2, 1, 2, "Level", "b.qxl", -1, -1}}, 2);
    qxMainState_Advance(1, 1);
    qxMainState_state.loadMode = QXSTATE_LOAD_MULTI;
    Be(QXSTATE_END_LEVEL);
    qxMainState_state.advance = 1;
    qxMainStateTable[QXSTATE_END_LEVEL].enter(QXSTATE_END_LEVEL, QXSTATE_LEVEL);
    EXPECT_FALSE(Has("tally"));
    EXPECT_EQ(qxMainState_state.requested, QXSTATE_LEVEL);
}

TEST_F(StateFixture, AVideoThatDoesNotOpenGoesOnAsIfItHadEnded)
{
    // Every open fails. Each video state reports the target path in one error box and requests the
    // state that follows its video, as the cases list; Be clears the request between cases.
    fake.cutsceneOpenOk = 0;
    struct Case {
        int state;
        int requested;
    } cases[] = {{QXSTATE_INTRO_VIDEO, QXSTATE_TITLE},
                 {QXSTATE_VIEWER_VIDEO, QXSTATE_CUTSCENE_VIEWER},
                 {QXSTATE_LEVEL_START_VIDEO, QXSTATE_LEVEL},
                 {QXSTATE_CUTSCENE, QXSTATE_MAIN_MENU}}; // no episode: the walk ends in the menu
    for (const Case& c : cases) {
        fake.errors.clear();
        strcpy(qxMainState_state.target, "video/x.san");
        qxMainState_Request(c.state);
        qxMainState_Tick();
        EXPECT_EQ(fake.errors, (std::vector<std::string>{"ERR_CANNOT_LOAD_FILE %s|video/x.san"})) << c.state;
        EXPECT_EQ(qxMainState_state.requested, c.requested) << c.state;
        Be(QXSTATE_NONE);
    }
}

TEST_F(StateFixture, TheIntroEndsInTheTitleWhichLoadsTheStaticWorldAndGoesToTheMenu)
{
    // The intro plays; after it ends, two ticks reach the title, which closes the video and loads
    // the static world, and two more reach the main menu.
    qxMainState_PlayIntro("qxmintro.san");
    qxMainState_Tick();
    EXPECT_EQ(qxMainState_GetState(), QXSTATE_INTRO_VIDEO);
    fake.cutsceneEnded = 1;
    qxMainState_Tick();
    qxMainState_Tick();
    EXPECT_EQ(qxMainState_GetState(), QXSTATE_TITLE);
    EXPECT_TRUE(Has("videoClose") && Has("static:static.qxl"));
    qxMainState_Tick();
    qxMainState_Tick();
    EXPECT_EQ(qxMainState_GetState(), QXSTATE_MAIN_MENU);
    EXPECT_TRUE(Has("mainMenu"));

    Be(QXSTATE_NONE);
    // When the video is not found, the intro request goes straight to the title.
    fake.videoFound = 0;
    qxMainState_PlayIntro("qxmintro.san");
    EXPECT_EQ(qxMainState_state.requested, QXSTATE_TITLE);
}

// ---- Session names ---------------------------------------------------------------

TEST_F(StateFixture, ASessionMayNameOnlyPlainEpisodesAndLevels)
{
    // Each pair is an episode and a level name with a parent path, an absolute path, a subfolder,
    // an empty part, a drive letter or an over-long name. Every one is refused with one error box
    // and nothing pending.
    const char* bad[][2] = {{"../etc", "a.qxl"},       {"demo", "../../x.qxl"}, {"demo", "/abs.qxl"},
                            {"demo", "sub\\a.qxl"},    {"", "a.qxl"},           {"demo", ""},
                            {"demo", "c:a.qxl"},       {"demo", "a23456789012345678901234567890123.qxl"}};
    genText_MemPut("episode.qx", genEpisode_DemoFile()); // every episode name would load
    for (const auto& b : bad) {
        fake.errors.clear();
        EXPECT_EQ(qxMainState_StartMultiLevel(b[0], b[1]), 0) << b[0] << " " << b[1];
        EXPECT_EQ(fake.errors.size(), 1u);
        EXPECT_EQ(qxMainState_state.pending, 0);
    }
    // A plain name matches the episode's level regardless of case, here at entry 2, and starts it
    // in the session load mode.
    EXPECT_EQ(qxMainState_StartMultiLevel("demo", "DEMO2.QXL"), 1);
    EXPECT_EQ(qxMainState_state.requested, QXSTATE_LEVEL);
    EXPECT_EQ(qxMainState_state.loadMode, QXSTATE_LOAD_MULTI);
    EXPECT_EQ(qxMainState_state.episode.current, 2);
}

// An episode whose entry line is bad loads empty: starting it goes back to the
// main menu without an error box. A missing file shows the box.
TEST_F(StateFixture, AnEpisodeThatLoadsEmptyGoesBackToTheMenuWithoutAnErrorBox)
{
    // The last entry's numbers make its line bad, so the episode loads with no entries.
    genText_MemPut("episode.qx", "\"T\"\nTYPE 1\nSEQ 1\n 1: 1 1 Level a.qxl 0 0 -1\nend\n");
    // Starting the empty episode returns 0 and requests the menu without an error box. After the
    // store is cleared, the missing file shows the box with the episode's name.
    EXPECT_EQ(qxMainState_StartEpisode("demo"), 0);
    EXPECT_EQ(qxMainState_state.requested, QXSTATE_MAIN_MENU);
    EXPECT_TRUE(fake.errors.empty()) << fake.errors[0];
    genText_MemClear();
    EXPECT_EQ(qxMainState_StartEpisode("demo"), 0);
    EXPECT_EQ(fake.errors, (std::vector<std::string>{"ERR_CANNOT_LOAD_FILE %s|demo"}));
}

} // namespace
