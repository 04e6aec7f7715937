// The main window and its loop on the headless queue: idle ticks, the
// handler chain, destroy and quit, suspend/resume on activation, windowed
// frame sizes, modeless dialogs, and the single-instance rule.
#include "Platform/platClock.h"
#include "Platform/platInputScript.h"
#include "Platform/platSystem.h"
#include "Platform/platWindow.h"
#include "Win95/stdWinApp.h"
#include "Win95/stdWinUtil.h"
#include "genCore.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

namespace {

// A scripted game layer: tick N runs script[N - 1] (1-based), and the run is
// ended by destroying the main window when the script runs out.
struct FakeGame {
    // Each counter counts the calls of the matching fake hook below.
    int startups = 0;
    int ticks = 0;
    int shutdowns = 0;
    // What FakeStartup returns; 0 makes startup fail.
    int startupResult = 1;
    // The queue length seen at the start of each tick, before the tick's script step runs.
    std::vector<int> queueAtTick;
    std::vector<std::function<void()>> script;
    // Shared by FakeTick and LogUserMessage, so a test sees ticks and messages in one order.
    std::vector<std::string> log;
};
// The game hooks are plain function pointers with no context argument, so they reach the current
// test's FakeGame through this global.
FakeGame* g_game;

int FakeStartup(const char*)
{
    g_game->startups++;
    return g_game->startupResult;
}

// Runs script[tick] with a 0-based tick. The tick just past the script destroys the main window,
// and later ticks run nothing. Past tick 1000 the test fails and a quit of -1 ends a loop that
// would not stop.
void FakeTick()
{
    g_game->queueAtTick.push_back(platWindow_QueueLength());
    int tick = g_game->ticks++;
    g_game->log.push_back("tick");
    if (tick < (int)g_game->script.size())
        g_game->script[(size_t)tick]();
    else if (tick == (int)g_game->script.size())
        platWindow_DestroyWindow(stdWinUtil_GetWindow());
    if (tick > 1000) {
        ADD_FAILURE() << "the loop does not end";
        platWindow_PostQuitMessage(-1);
    }
}

void FakeShutdown() { g_game->shutdowns++; }

// The loop's clock stands still unless a wait moves it on.
uint32_t StillClock() { return 5000; }

class WinAppTest : public ::testing::Test {
protected:
    FakeGame game;

    void SetUp() override
    {
        platSystem_SetHeadless(true);
        // With the clock held still, each idle wait moves the clock on instead of sleeping, and
        // the tests read the wait from the clock.
        platClock_SetSource(StillClock);
        platWindow_Reset();
        // Clears handler slots, dialogs and flags a previous test or case left in the shared
        // state.
        memset(&stdWinApp_state, 0, sizeof stdWinApp_state);
        g_game = &game;
        // Static because stdWinApp keeps this pointer and uses it during Run, after SetUp has
        // returned.
        static const stdWinAppGameCalls calls = {FakeStartup, FakeTick, FakeShutdown};
        stdWinApp_SetGameCalls(&calls);
    }
    void TearDown() override
    {
        // Clears the stored game calls so nothing later calls into a finished test's FakeGame.
        stdWinApp_SetGameCalls(nullptr);
        platWindow_Reset();
        platClock_SetSource(nullptr);
    }

    // Each test process has its own title so parallel test runs don't count
    // as second copies of one another.
    std::string Title() const
    {
        return std::string("winapp-test-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
               std::to_string(getpid());
    }
    // Each run uses this test's own title, so no other test's copy counts against the
    // single-instance rule.
    int Run() { return stdWinApp_Main(0x400000, 0, "-test", SW_SHOWNORMAL, Title().c_str()); }
    // The main window's handle as the app state records it.
    static platHwnd Main() { return stdWinApp_state.mainWindow; }
};

// Logs only messages from WM_USER up, by their offset from it, and returns 0 so the message still
// goes on to default handling.
int LogUserMessage(platHwnd, uint32_t message, uintptr_t, intptr_t, platLResult*)
{
    if (message >= WM_USER)
        g_game->log.push_back("msg" + std::to_string(message - WM_USER));
    return 0;
}

TEST_F(WinAppTest, IdleTickRunsOnlyWhenTheQueueIsEmpty)
{
    game.script = {
        [] {
            stdWinApp_AddMsgHandler(LogUserMessage);
            for (uint32_t i = 1; i <= 3; i++)
                platWindow_PostMessage(Main(), WM_USER + i, 0, 0);
        },
        [] { platWindow_PostMessage(Main(), WM_USER + 4, 0, 0); },
    };
    EXPECT_EQ(Run(), 0);
    // All three messages from tick 1 are handled before tick 2, and tick 2's message before tick
    // 3; a tick never runs with a message waiting.
    EXPECT_EQ(game.log, (std::vector<std::string> {"tick", "msg1", "msg2", "msg3", "tick", "msg4", "tick"}));
    for (int length : game.queueAtTick) {
        EXPECT_EQ(length, 0);
    }
}

// An idle tick with nothing to do gives the processor back: it waits until
// the time something noted, at most 10 ms, and not at all while a message
// waits. With a replaced clock the wait moves the clock on instead.
TEST_F(WinAppTest, AnIdleTickWaitsUntilTheNextNotedTimeAndNoLongerThanTenMs)
{
    // Static so the captureless script lambdas can reach it; cleared because a static keeps its
    // contents from any earlier run.
    static std::vector<uint32_t> at;
    at.clear();
    game.script = {
        [] { at.push_back(platClock_GetTicks()); },
        [] {
            at.push_back(platClock_GetTicks());
            platClock_WakeBy(platClock_GetTicks() + 3);
        },
        [] {
            at.push_back(platClock_GetTicks());
            platClock_WakeBy(platClock_GetTicks() + 40);
        },
        [] {
            at.push_back(platClock_GetTicks());
            platClock_WakeBy(platClock_GetTicks() - 5); // already due
        },
        [] {
            at.push_back(platClock_GetTicks());
            platWindow_PostMessage(Main(), WM_USER, 0, 0);
        },
        [] { at.push_back(platClock_GetTicks()); },
    };
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(at.size(), 6u);
    std::vector<uint32_t> waits;
    for (size_t i = 1; i < at.size(); i++)
        waits.push_back(at[i] - at[i - 1]);
    // Tick 1 noted nothing and waited the 10 ms cap; tick 2 noted +3 and waited 3; tick 3 noted
    // +40 and was cut to 10; tick 4 noted a time already past and waited 0; tick 5 posted a
    // message and waited 0.
    EXPECT_EQ(waits, (std::vector<uint32_t> {10, 3, 10, 0, 0}));
}

// SIGTERM and SIGINT close the window the way the close box does: the game
// shuts down once and the loop returns 0. Outside the run the handlers that
// were there before are back.
TEST_F(WinAppTest, SigtermAndSigintCloseTheWindowTheNormalWay)
{
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        struct sigaction before {};
        // The handler in place before the run, compared with the one after it.
        sigaction(sig, nullptr, &before);
        platWindow_Reset();
        // A fresh FakeGame for each signal, so counts from the SIGTERM pass do not carry into the
        // SIGINT one.
        game = FakeGame();
        // Static so the captureless lambda in the script can read which signal to raise.
        static int signal;
        signal = sig;
        // Three empty steps follow the raise, so the run could have gone on; only one tick shows
        // the signal ended it.
        game.script = {[] { raise(signal); }, [] {}, [] {}, [] {}};
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(game.ticks, 1) << "the close came before the next tick";
        EXPECT_EQ(game.shutdowns, 1);
        struct sigaction after {};
        sigaction(sig, nullptr, &after);
        EXPECT_EQ(after.sa_handler, before.sa_handler);
    }
}

// Messages a test window procedure saw, in order.
std::vector<platMsg> g_seen;
// Records every message with its window and parameters, and returns 0 so each one still goes on to
// default handling.
int RecordAll(platHwnd window, uint32_t message, uintptr_t wParam, intptr_t lParam, platLResult*)
{
    g_seen.push_back(platMsg {window, message, wParam, lParam, 0});
    return 0;
}

TEST_F(WinAppTest, StartupActivatesTheWindowWithTheClassicMessageNumbers)
{
    g_seen.clear();
    game.script = {[] {}};
    stdWinApp_AddMsgHandler(RecordAll); // before Main clears the count: the slot stays active
    int foregroundAtFirstTick = -1;
    // Replaces the empty step with one that captures a local, after the handler was added.
    game.script[0] = [&] { foregroundAtFirstTick = stdWinApp_state.foreground; };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(foregroundAtFirstTick, 1);
    ASSERT_GE(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].message, 0x0001u); // create, sent while the window is made
    EXPECT_EQ(g_seen[1].message, 0x001Cu); // the application became active
    // A wParam of 1 means activation rather than deactivation, for this message and for the window
    // message after it.
    EXPECT_EQ(g_seen[1].wParam, 1u);
    EXPECT_EQ(g_seen[2].message, 0x0006u); // the window became active
    EXPECT_EQ(g_seen[2].wParam, 1u);
    for (const platMsg& m : g_seen) {
        EXPECT_NE(m.message, 0x0002u) << "destroy is not offered to the handlers";
    }
}

TEST_F(WinAppTest, DestroyRunsShutdownOncePostsQuitAndTheLoopReturnsZero)
{
    int quitFlagAfterShutdown = -1;
    game.script = {[&] {
        platWindow_DestroyWindow(Main());
        // Read right after the destroy: the quit message is only queued, so the flag stays 0 until
        // the loop takes it.
        quitFlagAfterShutdown = stdWinApp_state.quit;
        EXPECT_EQ(stdWinApp_state.running, 0);
        // The queue holds the quit message and nothing else.
        EXPECT_EQ(platWindow_QueueLength(), 1); // the quit message
        platWindow_DestroyWindow(Main());       // gone already: no second shut-down
    }};
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(game.startups, 1);
    EXPECT_EQ(game.shutdowns, 1);
    EXPECT_EQ(game.ticks, 1);
    EXPECT_EQ(quitFlagAfterShutdown, 0);
    // The loop set the flag when it took the quit message.
    EXPECT_EQ(stdWinApp_state.quit, 1);
    EXPECT_FALSE(platWindow_IsWindow(Main()));
}

TEST_F(WinAppTest, CloseRequestDestroysThroughTheDefaultProcedure)
{
    // The default procedure destroys the window on WM_CLOSE; the same single shutdown and single
    // tick show it took the destroy route.
    game.script = {[] { platWindow_PostMessage(Main(), WM_CLOSE, 0, 0); }};
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(game.shutdowns, 1);
    EXPECT_EQ(game.ticks, 1);
}

TEST_F(WinAppTest, TheLoopReturnsTheQuitCode)
{
    game.script = {[] { platWindow_PostQuitMessage(7); }};
    // The code given to the quit message is the one Run returns.
    EXPECT_EQ(Run(), 7);
    // Quitting this way never destroyed the window, so the game was never shut down.
    EXPECT_EQ(game.shutdowns, 0);
}

TEST_F(WinAppTest, FailedStartupReturnsZeroWithoutLooping)
{
    game.startupResult = 0;
    EXPECT_EQ(Run(), 0);
    // A startup result of 0 ends the run before any tick.
    EXPECT_EQ(game.ticks, 0);
    EXPECT_EQ(stdWinApp_state.running, 0);
}

// ---------------------------------------------------------------------------
// The handler chain, driven through the window procedure with WM_CLOSE: the
// default procedure destroys the window, so a surviving window shows that a
// handler hid the message from it.

struct HandlerLog {
    // Call counts, what each handler returns, and the result each one writes; a nonzero return
    // hides the message from everything after it.
    int aCalls = 0, bCalls = 0;
    int aReturn = 0, bReturn = 0;
    platLResult aResult = 0, bResult = 0;
};
HandlerLog g_handlers;

// Counts only WM_CLOSE, so the other messages the window gets are not counted.
int HandlerA(platHwnd, uint32_t message, uintptr_t, intptr_t, platLResult* result)
{
    if (message != WM_CLOSE)
        return 0;
    g_handlers.aCalls++;
    *result = g_handlers.aResult;
    return g_handlers.aReturn;
}

int HandlerB(platHwnd, uint32_t message, uintptr_t, intptr_t, platLResult* result)
{
    if (message != WM_CLOSE)
        return 0;
    g_handlers.bCalls++;
    *result = g_handlers.bResult;
    return g_handlers.bReturn;
}

struct ChainCase {
    const char* name;
    int aReturn, bReturn;
    bool removeA;
    int aCalls, bCalls;
    // What stdWinApp_WndProc is expected to return for the WM_CLOSE.
    platLResult procResult;
    // False where the message reached the default procedure, which destroys the window.
    bool windowSurvives;
};

TEST_F(WinAppTest, HandlerChain)
{
    // The second case returns A's result 7 without calling B; the third returns B's 9 after
    // calling both; in the first and last the message reaches the default procedure, the window
    // goes, and the result is 0.
    const ChainCase cases[] = {
        {"neither takes it", 0, 0, false, 1, 1, 0, false},
        {"first hides it from the second and the default", 1, 1, false, 1, 0, 7, true},
        {"second takes it", 0, 1, false, 1, 1, 9, true},
        {"first removed, second still called", 1, 0, true, 0, 1, 0, false},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The window state and app state are cleared for each case, and the class and window are
        // made anew.
        platWindow_Reset();
        memset(&stdWinApp_state, 0, sizeof stdWinApp_state);
        ASSERT_TRUE(platWindow_RegisterClass("chain", 0, stdWinApp_WndProc));
        platHwnd window = platWindow_CreateWindow(0, "chain", nullptr, 0, 0, 0, 10, 10, 0);
        // Aggregate order: both call counts 0, the case's returns, then results 7 for A and 9 for
        // B.
        g_handlers = HandlerLog {0, 0, c.aReturn, c.bReturn, 7, 9};
        stdWinApp_AddMsgHandler(HandlerA);
        stdWinApp_AddMsgHandler(HandlerB);
        if (c.removeA) {
            EXPECT_EQ(stdWinApp_RemoveMsgHandler(HandlerA), 1);
        }
        // Removing A lowers the count from 2 to 1.
        EXPECT_EQ(stdWinApp_state.handlerCount, c.removeA ? 1 : 2);
        EXPECT_EQ(stdWinApp_WndProc(window, WM_CLOSE, 0, 0), c.procResult);
        EXPECT_EQ(g_handlers.aCalls, c.aCalls);
        EXPECT_EQ(g_handlers.bCalls, c.bCalls);
        EXPECT_EQ(platWindow_IsWindow(window), c.windowSurvives);
    }
}

int Dummy(platHwnd, uint32_t, uintptr_t, intptr_t, platLResult*) { return 0; }

TEST_F(WinAppTest, HandlerSlotsAreReusedAndASeventeenthIsRefused)
{
    // Every slot gets the same handler; the list takes duplicates.
    for (int i = 0; i < STDWINAPP_MAX_HANDLERS; i++)
        stdWinApp_AddMsgHandler(Dummy);
    // One past the limit: refused without any error, and no slot holds it.
    stdWinApp_AddMsgHandler(HandlerA);
    EXPECT_EQ(stdWinApp_state.handlerCount, STDWINAPP_MAX_HANDLERS);
    for (const stdWinAppHandlerSlot& slot : stdWinApp_state.handlers) {
        EXPECT_NE(slot.handler, HandlerA);
    }

    EXPECT_EQ(stdWinApp_RemoveMsgHandler(HandlerB), 1); // not registered: nothing changes
    EXPECT_EQ(stdWinApp_state.handlerCount, STDWINAPP_MAX_HANDLERS);
    stdWinApp_RemoveMsgHandler(Dummy); // the first slot holding it
    // Removing a handler clears the active flag of the first slot holding it.
    EXPECT_EQ(stdWinApp_state.handlers[0].active, 0);
    stdWinApp_AddMsgHandler(HandlerA);
    EXPECT_EQ(stdWinApp_state.handlers[0].handler, HandlerA);
    // The new handler went into the freed first slot, and the count is back at the limit.
    EXPECT_EQ(stdWinApp_state.handlerCount, STDWINAPP_MAX_HANDLERS);
}

// ---------------------------------------------------------------------------
// Suspend and resume.

int g_suspends, g_resumes;
// Each returns the new count.
int CountSuspend() { return ++g_suspends; }
int CountResume() { return ++g_resumes; }
platLResult DialogProc(platHwnd, uint32_t, uintptr_t, intptr_t) { return 0; }

// OtherProgramWhileAppActive posts an inactive WM_ACTIVATE that names a foreign window, without
// the app's activation changing.
enum class LostTo { OwnDialog, OtherProgram, OtherProgramWhileAppActive, Nothing };

struct SuspendCase {
    const char* name;
    int fullScreen;
    LostTo lostTo;
    int suspends; // and as many resumes on reactivation
};

TEST_F(WinAppTest, SuspendOnlyWhenFullScreenLosesToOurOwnWindow)
{
    const SuspendCase cases[] = {
        {"full screen, own dialog", 1, LostTo::OwnDialog, 1},
        {"full screen, another program", 1, LostTo::OtherProgram, 0},
        {"full screen, another program, app still active", 1, LostTo::OtherProgramWhileAppActive, 0},
        {"full screen, no window named", 1, LostTo::Nothing, 0},
        {"windowed, own dialog", 0, LostTo::OwnDialog, 0},
    };
    for (const SuspendCase& c : cases) {
        SCOPED_TRACE(c.name);
        game = FakeGame {};
        // Runs SetUp again so each case starts from a fresh window, a still clock and cleared
        // state, with its own FakeGame.
        SetUp();
        g_suspends = g_resumes = 0;
        int suspendedWhileAway = -1, topMostWhileAway = -1, foregroundWhileAway = -1;
        game.script = {
            [&] {
                stdWinApp_SetSuspendResume(CountSuspend, CountResume);
                // Made inside tick 1 because the main window only exists once the run has started.
                stdWinApp_SetDisplayMode(c.fullScreen, 640, 480);
                platHwnd other = 0;
                if (c.lostTo == LostTo::OwnDialog) {
                    platWindow_RegisterClass("dialog", 0, DialogProc);
                    other = platWindow_CreateWindow(0, "dialog", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0);
                } else if (c.lostTo == LostTo::OtherProgram) {
                    other = platWindow_HeadlessForeignWindow();
                } else if (c.lostTo == LostTo::OtherProgramWhileAppActive) {
                    platWindow_PostMessage(Main(), WM_ACTIVATE, WA_INACTIVE,
                                           (intptr_t)platWindow_HeadlessForeignWindow());
                    // Returns here so this case makes no SetActiveWindow call.
                    return;
                }
                // Null in the Nothing case: activation goes to no window at all.
                platWindow_SetActiveWindow(other);
            },
            [&] {
                suspendedWhileAway = stdWinApp_state.suspended;
                foregroundWhileAway = stdWinApp_state.foreground;
                // Whether the main window was still top-most while it was away.
                topMostWhileAway = (platWindow_GetExStyle(Main()) & WS_EX_TOPMOST) != 0;
                // Gives activation back, which must resume whatever was suspended.
                platWindow_SetActiveWindow(Main());
            },
            // A second activation while already active resumes nothing.
            [&] { platWindow_PostMessage(Main(), WM_ACTIVATE, WA_CLICKACTIVE, 0); },
        };
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(g_suspends, c.suspends);
        // The state's flag shows the app was suspended only in the cases that suspend, and it is
        // clear again at the end.
        EXPECT_EQ(suspendedWhileAway, c.suspends);
        EXPECT_EQ(g_resumes, c.suspends);
        // Every case loses the foreground while away, whether or not it suspends.
        EXPECT_EQ(foregroundWhileAway, 0);
        EXPECT_EQ(stdWinApp_state.suspended, 0);
        if (c.fullScreen) {
            // A full-screen window loses top-most while away in every case.
            EXPECT_EQ(topMostWhileAway, 0);
        }
    }
}

TEST_F(WinAppTest, FullScreenReactivationRestoresTopMostAndFocus)
{
    game.script = {
        [] {
            stdWinApp_SetDisplayMode(1, 640, 480);
            platWindow_SetActiveWindow(platWindow_HeadlessForeignWindow());
        },
        [] {
            // After losing to another program the full-screen window is no longer top-most and the
            // app is not active.
            EXPECT_EQ(platWindow_GetExStyle(Main()) & WS_EX_TOPMOST, 0u);
            EXPECT_EQ(stdWinApp_state.appActive, 0);
            platWindow_SetActiveWindow(Main());
        },
        [] {
            // Reactivation makes it top-most again, gives it focus and sets foreground.
            EXPECT_NE(platWindow_GetExStyle(Main()) & WS_EX_TOPMOST, 0u);
            EXPECT_EQ(platWindow_GetFocus(), Main());
            EXPECT_EQ(stdWinApp_state.foreground, 1);
        },
    };
    EXPECT_EQ(Run(), 0);
}

// ---------------------------------------------------------------------------

TEST_F(WinAppTest, WindowedModeAddsTheFrameToTheClientSize)
{
    struct Case {
        int width, height, outerWidth, outerHeight;
    };
    // Frame 4 on each side, menu bar 19.
    const Case cases[] = {{640, 480, 648, 507}, {320, 200, 328, 227}};
    std::vector<Case> got;
    game.script = {[&] {
        // 4 + 4 = 8 across; 4 + 4 + 19 = 27 down, so 640 × 480 becomes 648 × 507.
        EXPECT_EQ(stdWinApp_state.frameWidth, 8);
        EXPECT_EQ(stdWinApp_state.frameHeight, 27);
        for (const Case& c : cases) {
            EXPECT_EQ(stdWinApp_SetDisplayMode(0, c.width, c.height), 1);
            int x, y, w, h;
            platWindow_GetWindowRect(Main(), &x, &y, &w, &h);
            got.push_back({c.width, c.height, w, h});
            // Windowed mode also sets the overlapped style, still visible.
            EXPECT_EQ(platWindow_GetStyle(Main()), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        }
    }};
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(got.size(), 2u);
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i].outerWidth, cases[i].outerWidth);
        EXPECT_EQ(got[i].outerHeight, cases[i].outerHeight);
    }
}

TEST_F(WinAppTest, FullScreenModeOnlyRecordsTheFlag)
{
    game.script = {[] {
        int x, y, w0, h0, w1, h1;
        platWindow_GetWindowRect(Main(), &x, &y, &w0, &h0);
        // Full-screen mode changes the style to popup but leaves the size the window had.
        stdWinApp_SetDisplayMode(1, 320, 200);
        platWindow_GetWindowRect(Main(), &x, &y, &w1, &h1);
        EXPECT_EQ(stdWinApp_state.fullScreen, 1);
        EXPECT_EQ(w1, w0);
        EXPECT_EQ(h1, h0);
        EXPECT_EQ(platWindow_GetStyle(Main()), WS_POPUP | WS_VISIBLE);
    }};
    EXPECT_EQ(Run(), 0);
}

TEST_F(WinAppTest, ShowAndHide)
{
    game.script = {[] {
        // Hide and Show act on the main window's visibility.
        stdWinApp_Hide();
        EXPECT_FALSE(platWindow_IsVisible(Main()));
        stdWinApp_Show();
        EXPECT_TRUE(platWindow_IsVisible(Main()));
    }};
    EXPECT_EQ(Run(), 0);
}

// ---------------------------------------------------------------------------
// Modeless dialogs.

std::vector<uint32_t> g_dialogMessages;
// Records only messages from WM_USER up, so the ones a new window gets are left out.
platLResult RecordingDialogProc(platHwnd, uint32_t message, uintptr_t, intptr_t)
{
    if (message >= WM_USER)
        g_dialogMessages.push_back(message);
    return 0;
}

TEST_F(WinAppTest, MessagesForARegisteredDialogGoToTheDialog)
{
    g_dialogMessages.clear();
    platHwnd dialog = 0;
    game.script = {
        [&] {
            platWindow_RegisterClass("dialog", 0, RecordingDialogProc);
            // A child of the main window, so it exists only during the run.
            dialog = platWindow_CreateWindow(0, "dialog", nullptr, WS_CHILD, 0, 0, 10, 10, Main());
            // 1 means the dialog was taken into the list.
            EXPECT_EQ(stdWinApp_AddDialog(dialog), 1);
            stdWinApp_AddMsgHandler(LogUserMessage);
            platWindow_PostMessage(dialog, WM_USER + 1, 0, 0);
            platWindow_PostMessage(Main(), WM_USER + 2, 0, 0);
        },
    };
    EXPECT_EQ(Run(), 0);
    // The message posted to the dialog reached only the dialog's procedure.
    EXPECT_EQ(g_dialogMessages, std::vector<uint32_t> {WM_USER + 1});
    // The handler chain saw only the message posted to the main window.
    EXPECT_EQ(game.log, (std::vector<std::string> {"tick", "msg2", "tick"}));
}

TEST_F(WinAppTest, DialogListHoldsSixteenAndClosesGaps)
{
    // Small numbers stand in for handles: the list stores them without checking that a window
    // exists.
    for (platHwnd d = 1; d <= STDWINAPP_MAX_DIALOGS; d++) {
        EXPECT_EQ(stdWinApp_AddDialog(d), 1);
    }
    // The list is full at the limit, so adding returns 0; removing a handle it lacks also returns
    // 0.
    EXPECT_EQ(stdWinApp_AddDialog(99), 0);
    EXPECT_EQ(stdWinApp_RemoveDialog(99), 0);
    // Handle 3 sat at index 2; removing it moves the later entries down one, so index 2 now holds
    // 4.
    EXPECT_EQ(stdWinApp_RemoveDialog(3), 1);
    EXPECT_EQ(stdWinApp_state.dialogCount, STDWINAPP_MAX_DIALOGS - 1);
    EXPECT_EQ(stdWinApp_state.dialogs[2], 4u);
    EXPECT_EQ(stdWinApp_state.dialogs[STDWINAPP_MAX_DIALOGS - 2], (platHwnd)STDWINAPP_MAX_DIALOGS);
    EXPECT_EQ(stdWinApp_AddDialog(99), 1);
    // The freed place is at the end, and the next add fills it.
    EXPECT_EQ(stdWinApp_state.dialogs[STDWINAPP_MAX_DIALOGS - 1], 99u);
}

TEST_F(WinAppTest, SuspendResumeCallbacksRoundTrip)
{
    stdWinApp_SetSuspendResume(CountSuspend, CountResume);
    stdWinAppCallback s = nullptr, r = nullptr;
    // The getter returns the two pointers the setter stored.
    stdWinApp_GetSuspendResume(&s, &r);
    EXPECT_EQ(s, CountSuspend);
    EXPECT_EQ(r, CountResume);
}

// ---------------------------------------------------------------------------
// The modal pump.

TEST_F(WinAppTest, PumpMessages)
{
    int pumpEmpty = -1, pumpBusy = -1, pumpQuit = -1, ticksAfterEmpty = -1, ticksAfterBusy = -1, queueAfterBusy = -1;
    game.script = {[&] {
        stdWinApp_AddMsgHandler(LogUserMessage);
        int before = game.ticks;
        // With an empty queue the pump runs one nested tick, which is script step 2.
        pumpEmpty = stdWinApp_PumpMessages(); // nothing waits: one nested tick
        ticksAfterEmpty = game.ticks - before;
        platWindow_PostMessage(Main(), WM_USER + 1, 0, 0);
        platWindow_PostMessage(Main(), WM_USER + 2, 0, 0);
        before = game.ticks;
        // With messages waiting the pump handles both and runs no tick.
        pumpBusy = stdWinApp_PumpMessages();
        ticksAfterBusy = game.ticks - before;
        queueAfterBusy = platWindow_QueueLength();
        platWindow_PostQuitMessage(5);
        // Posted after the quit, so the pump stops at the quit and this message is never logged.
        platWindow_PostMessage(Main(), WM_USER + 3, 0, 0);
        // The pump returns the quit's code, 5, and sets the quit flag the outer loop then sees.
        pumpQuit = stdWinApp_PumpMessages();
    },
        [] {}};
    // The nested tick runs script step 2; the loop then sees the quit flag.
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(pumpEmpty, 0);
    EXPECT_EQ(ticksAfterEmpty, 1);
    EXPECT_EQ(pumpBusy, 0);
    EXPECT_EQ(ticksAfterBusy, 0);
    EXPECT_EQ(queueAfterBusy, 0);
    EXPECT_EQ(pumpQuit, 5);
    EXPECT_EQ(stdWinApp_state.quit, 1);
    // The outer tick, the nested tick, then the two messages from the busy pump; WM_USER + 3 is
    // never logged.
    EXPECT_EQ(game.log, (std::vector<std::string> {"tick", "tick", "msg1", "msg2"}));
}

// ---------------------------------------------------------------------------
// A second copy with the same class and title ends at once with -1.

int g_readyFd = -1, g_releaseFd = -1;

int StartQuietly(const char*) { return 1; }
void Nothing() {}
// Ends a copy's run on its first tick.
void DestroyAtOnce() { platWindow_DestroyWindow(stdWinUtil_GetWindow()); }

// The first copy: announces its window, then runs until released.
void WaitForRelease()
{
    // Only the first tick writes the ready byte; each tick after it blocks until a byte arrives on
    // the release pipe.
    static bool announced = false;
    char c = 1;
    if (!announced) {
        announced = true;
        (void)!write(g_readyFd, &c, 1);
    }
    (void)!read(g_releaseFd, &c, 1);
    // Once released, the copy destroys its window and ends like a normal run.
    DestroyAtOnce();
}

// A copy of the program in a child; its standard error goes to `errors`
// when one is named.
int RunCopy(const std::string& title, const stdWinAppGameCalls& calls, const char* errors = nullptr)
{
    // The child runs the program and leaves through _exit, which skips the exit handlers of the
    // gtest process it was copied from.
    pid_t pid = fork();
    if (pid == 0) {
        // Exit code 100 marks a child that could not send its standard error to the file.
        if (errors && !freopen(errors, "w", stderr))
            _exit(100);
        stdWinApp_SetGameCalls(&calls);
        // The exit status keeps only the low 8 bits, so a return of -1 reads back as 255.
        _exit(stdWinApp_Main(0, 0, "", SW_SHOWNORMAL, title.c_str()));
    }
    return pid;
}

int ExitCodeOf(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that ended by signal gets 1000 plus its raw status, which no 8-bit exit code can
    // equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + status;
}

// A run with nobody at it: the game waits for a person from its 51st tick on.
int g_plainTicks;
// Counts ticks, and past 1000 fails the test and quits with -1.
void CountTick()
{
    if (++g_plainTicks > 1000) {
        ADD_FAILURE() << "the loop does not end";
        platWindow_PostQuitMessage(-1);
    }
}
// Reports that the game waits for a person once 50 ticks have run.
int WaitsFromTick50() { return g_plainTicks >= 50; }

TEST_F(WinAppTest, AnInputScriptStillToPlayHoldsTheHeadlessTickBound)
{
    struct Case {
        const char* script;
        int endTick;
    };
    // With no script the run ends at the bound of 5. The close step counts 10 waiting ticks from
    // tick 50 and comes at tick 60. The key step plays at tick 51, and then the bound adds 5 more,
    // ending at 56.
    const Case cases[] = {
        {nullptr, 5},       // no script: the bound alone
        {"10 close\n", 60}, // the scripted close ends the run, 10 waiting ticks in
        {"2 key A\n", 56},  // the bound counts once the script is played
    };
    const std::string dir = genCore_TempDir("winapp-script");
    // The tick bound used when no person is at the game.
    setenv("VARKHOLLOW_TICKS", "5", 1);
    platInputScript_SetActiveHook(WaitsFromTick50);
    static const stdWinAppGameCalls calls = {StartQuietly, CountTick, Nothing};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script ? c.script : "none");
        platWindow_Reset();
        g_plainTicks = 0;
        if (c.script) {
            ASSERT_TRUE(genCore_WriteFile(dir + "/road.txt", std::string(c.script)));
            // Each case points the input variable at the script just written; the case without a
            // script unsets it so no earlier script carries over.
            setenv("VARKHOLLOW_INPUT", (dir + "/road.txt").c_str(), 1);
        } else {
            unsetenv("VARKHOLLOW_INPUT");
        }
        stdWinApp_SetGameCalls(&calls);
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(g_plainTicks, c.endTick);
        // Every case ends with the script fully played.
        EXPECT_EQ(platInputScript_Pending(), 0u);
    }
    unsetenv("VARKHOLLOW_INPUT");
    unsetenv("VARKHOLLOW_TICKS");
    platInputScript_SetActiveHook(nullptr);
}

// A recorded run's pictures: every one while the script still plays (a
// level it plays in is recorded whole), then one per tick the bound counts,
// never more than the bound.
int g_pictures, g_picturesWhileTheScriptPlays;
// Reads whether the script still plays before the picture is taken, so each picture is counted on
// the side it belongs to.
void CountTickAndPicture()
{
    CountTick();
    const bool playing = platInputScript_Pending() > 0;
    const int taken = stdWinApp_TakeRecordedPicture() ? 1 : 0;
    g_pictures += taken;
    g_picturesWhileTheScriptPlays += playing ? taken : 0;
}

TEST_F(WinAppTest, ARecordedRunTakesNoMorePicturesThanItsTickBound)
{
    const std::string dir = genCore_TempDir("winapp-record");
    ASSERT_TRUE(genCore_WriteFile(dir + "/road.txt", std::string("2 key A\n")));
    setenv("VARKHOLLOW_INPUT", (dir + "/road.txt").c_str(), 1);
    setenv("VARKHOLLOW_TICKS", "5", 1);
    platInputScript_SetActiveHook(WaitsFromTick50);
    g_plainTicks = g_pictures = g_picturesWhileTheScriptPlays = 0;
    static const stdWinAppGameCalls calls = {StartQuietly, CountTickAndPicture, Nothing};
    stdWinApp_SetGameCalls(&calls);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(g_plainTicks, 56) << "the 51 ticks before the script played and the 5 of the bound";
    // Pictures were taken on every one of the 51 ticks up to the point where the script played.
    EXPECT_EQ(g_picturesWhileTheScriptPlays, 51);
    EXPECT_EQ(g_pictures - g_picturesWhileTheScriptPlays, 5) << "the bound's ticks";
    EXPECT_TRUE(stdWinApp_TakeRecordedPicture()) << "outside a run of the loop nothing bounds the pictures";
    platInputScript_SetActiveHook(nullptr);
    unsetenv("VARKHOLLOW_INPUT");
    unsetenv("VARKHOLLOW_TICKS");
}

// A level step that can never play (a later level already runs) ends the
// run at once instead of holding it up to its bound.
void LaterLevelRuns(platInputGamePlace* out) { *out = {4, (uint32_t)g_plainTicks, false}; }

TEST_F(WinAppTest, AScriptStepThatCanNeverPlayEndsTheRun)
{
    const std::string dir = genCore_TempDir("winapp-stuck");
    // The second step waits for level 3, while the hook below reports level 4 already running.
    ASSERT_TRUE(genCore_WriteFile(dir + "/road.txt", std::string("1 key A\n100 level 3\n1 key B\n")));
    setenv("VARKHOLLOW_INPUT", (dir + "/road.txt").c_str(), 1);
    // A bound of 900, so only the step that can never play can end the run as early as the check
    // below.
    setenv("VARKHOLLOW_TICKS", "900", 1);
    platInputScript_SetActiveHook(WaitsFromTick50);
    platInputScript_SetGameHook(LaterLevelRuns);
    g_plainTicks = 0;
    static const stdWinAppGameCalls calls = {StartQuietly, CountTick, Nothing};
    stdWinApp_SetGameCalls(&calls);
    EXPECT_EQ(Run(), 0);
    EXPECT_LT(g_plainTicks, 60) << "ended by the step, not by its 900-tick bound";
    platInputScript_SetGameHook(nullptr);
    platInputScript_SetActiveHook(nullptr);
    unsetenv("VARKHOLLOW_INPUT");
    unsetenv("VARKHOLLOW_TICKS");
}

// A tick count that is no number from 1 to 1000000 is refused with a line
// and the run lasts the default 120 ticks.
TEST_F(WinAppTest, ABadHeadlessTickCountIsRefusedWithALine)
{
    struct Case {
        const char* value;
        int endTick;
        bool refused;
    };
    // 1000001 and 0 are outside 1 to 1000000, and 7x is not a whole number; each falls back to 120
    // ticks.
    const Case cases[] = {
        {"5", 5, false},
        {"1000001", 120, true},
        {"0", 120, true},
        {"4294967301", 120, true}, // 5 when wrapped to 32 bits
        {"7x", 120, true},
    };
    // No script, so the tick bound alone ends each run.
    unsetenv("VARKHOLLOW_INPUT");
    static const stdWinAppGameCalls calls = {StartQuietly, CountTick, Nothing};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        setenv("VARKHOLLOW_TICKS", c.value, 1);
        platWindow_Reset();
        g_plainTicks = 0;
        stdWinApp_SetGameCalls(&calls);
        // Captures standard error, where the refusal line is written.
        testing::internal::CaptureStderr();
        EXPECT_EQ(Run(), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(g_plainTicks, c.endTick);
        EXPECT_EQ(said.find("VARKHOLLOW_TICKS=" + std::string(c.value) + " is no tick count") != std::string::npos,
                  c.refused)
            << said;
    }
    unsetenv("VARKHOLLOW_TICKS");
}

uint32_t g_fakeMs;
// Every clock reading moves time on a full second, so two minutes of clock pass within a bounded
// number of ticks.
uint32_t SecondPerReading() { return g_fakeMs += 1000; }
// The game never reports waiting for a person, so the menu the close step needs never comes.
int NeverWaits() { return 0; }

TEST_F(WinAppTest, AScriptNoMenuComesToTakeHoldsTheBoundForTwoMinutesOnly)
{
    const std::string dir = genCore_TempDir("winapp-nomenu");
    ASSERT_TRUE(genCore_WriteFile(dir + "/road.txt", std::string("1 close\n")));
    setenv("VARKHOLLOW_INPUT", (dir + "/road.txt").c_str(), 1);
    setenv("VARKHOLLOW_TICKS", "5", 1);
    platInputScript_SetActiveHook(NeverWaits);
    platClock_SetSource(SecondPerReading);
    g_plainTicks = 0;
    static const stdWinAppGameCalls calls = {StartQuietly, CountTick, Nothing};
    stdWinApp_SetGameCalls(&calls);
    EXPECT_EQ(Run(), 0);
    // The unplayed script held the run past the bound of 5, and the two-minute limit still ended
    // it by the 130th tick.
    EXPECT_GT(g_plainTicks, 5);
    EXPECT_LE(g_plainTicks, 130);
    platClock_SetSource(nullptr);
    platInputScript_SetActiveHook(nullptr);
    unsetenv("VARKHOLLOW_INPUT");
    unsetenv("VARKHOLLOW_TICKS");
}

TEST_F(WinAppTest, SecondCopyExitsWithMinusOne)
{
    const std::string title = Title();
    // One pipe tells the test that the first copy's window is up; the other tells that copy it may
    // finish.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    // The child inherits these descriptors through fork; WaitForRelease reads them through the
    // globals.
    g_readyFd = ready[1];
    g_releaseFd = release[0];
    const stdWinAppGameCalls firstCalls = {StartQuietly, WaitForRelease, Nothing};
    const stdWinAppGameCalls quickCalls = {StartQuietly, DestroyAtOnce, Nothing};

    pid_t first = RunCopy(title, firstCalls);
    ASSERT_GT(first, 0);
    char c;
    // Blocks until the first copy has run its first tick, so the second copy starts only while the
    // first runs.
    ASSERT_EQ(read(ready[0], &c, 1), 1);

    // It says why, in one line that names the lock the first copy holds.
    const std::string dir = genCore_TempDir("winapp-second");
    const std::string errors = dir + "/stderr.txt";
    EXPECT_EQ(ExitCodeOf(RunCopy(title, quickCalls, errors.c_str())), 255); // -1
    char lock[128];
    // Works out the lock name the first copy holds for the class "wKernel" and this title, to
    // check the second copy's line against it.
    platWindow_LockName("wKernel", title.c_str(), lock, sizeof lock);
    std::ifstream errorFile(errors);
    const std::string said((std::istreambuf_iterator<char>(errorFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said, title + " is already running for this user (it holds the lock " + lock +
                                            "); this copy ends.\n");
    EXPECT_EQ(std::string(lock).rfind("@varkhollow-window-", 0), 0u);
    std::filesystem::remove_all(dir);
    // A different title is not blocked while the first copy runs.
    EXPECT_EQ(ExitCodeOf(RunCopy(title + "-other", quickCalls)), 0);

    // Lets the first copy destroy its window and end with 0.
    ASSERT_EQ(write(release[1], &c, 1), 1);
    EXPECT_EQ(ExitCodeOf(first), 0);
    // With the first copy gone the title is free again.
    EXPECT_EQ(ExitCodeOf(RunCopy(title, quickCalls)), 0);
    // Closes both ends of both pipes in the test process.
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        close(fd);
}

} // namespace
