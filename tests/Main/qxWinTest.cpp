// The game's Windows glue: the game-key handler over messages posted on the
// headless queue, the cursor count, the erase handler, error boxes with the
// checked formatter, the fatal exit and the registry settings of start-up.
#include "General/stdCore.h"
#include "Main/qxRes.h"
#include "Main/qxStrings.h"
#include "Main/qxConsole.h"
#include "Main/qxGame.h"
#include "Main/qxPlayer.h"
#include "Main/qxWin.h"
#include "Gui/qxGUIControlSets.h"
#include "General/stdUtil.h"
#include "Platform/platSettings.h"
#include "Win95/stdDisplay.h"
#include "Platform/platWindow.h"
#include "Win95/stdInput.h"
#include "Win95/stdRegistry.h"
#include "Win95/stdWinApp.h"
#include "Win95/stdWinUtil.h"
#include "genGob.h"
#include "genText.h"
#include "mainTestSupport.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// What the game-key handler asked of the other modules.
struct KeyCalls {
    // The two ints are what the query stubs return to the key handler; the rest count or list what
    // the handler asked for, and every case resets them.
    int cutsceneRunning = 0;
    int talkOpen = 0;
    std::vector<int> cutsceneMessages;
    int talkClosed = 0;
    std::vector<int> talkChars;
    int escapeRequests = 0;
} gCalls;

// Each stub answers from gCalls or appends to it. The fixture installs them as qxWin_gameKeyCalls
// in this order: cutscene query, cutscene message, talk query, close talk, talk character, escape
// request.
int IsCutsceneRunning() { return gCalls.cutsceneRunning; }
void SendCutsceneMessage(int message) { gCalls.cutsceneMessages.push_back(message); }
int IsTalkOpen() { return gCalls.talkOpen; }
void CloseTalk() { gCalls.talkClosed++; }
void TalkChar(int c) { gCalls.talkChars.push_back(c); }
void RequestEscape() { gCalls.escapeRequests++; }

// A handler after the game's: the messages the game's handler let through.
std::vector<uint32_t> gPassed;
// Records every message it is handed, so an empty gPassed after a post means a handler before it
// kept the message back.
int PassedHandler(platHwnd, uint32_t message, uintptr_t, intptr_t, platLResult*)
{
    gPassed.push_back(message);
    return 0;
}

// Counts the shutdown game call made when the main window goes away. NoStartup returns 1 and
// NoTick does nothing, so the app's game calls have no other effect.
int gShutdowns;
int NoStartup(const char*) { return 1; }
void NoTick() {}
void CountShutdown() { gShutdowns++; }

// Each test gets a fresh folder, a headless core with warnings captured, and one 640x480 popup
// window that is both the app's main window and the window-utility window.
struct WinFixture : ::testing::Test {
    mainTestFolder folder;
    stdPlatformHooks hooks{};
    platHwnd window = 0;
    void SetUp() override
    {
        // Headless mode and an emptied window table come first, so every window made here lives on
        // the headless queue that Post drains.
        folder.Enter("qxwin");
        platSystem_SetHeadless(true);
        platWindow_Reset();
        stdCore_InitDefaultHooks(&hooks);
        // Warnings go to the captured log. ClearLog drops what start-up itself printed, so gLog
        // later holds only what a test provoked.
        hooks.printWarning = CaptureLog;
        stdCore_Startup(&hooks);
        ClearLog();
        // Zeroing the app state drops any handler count, running flag or window left by an earlier
        // test before the new ones are set.
        memset(&stdWinApp_state, 0, sizeof stdWinApp_state);
        static const stdWinAppGameCalls calls = {NoStartup, NoTick, CountShutdown};
        stdWinApp_SetGameCalls(&calls);
        ASSERT_TRUE(platWindow_RegisterClass("wQxWinTest", 0, stdWinApp_WndProc));
        // One title per process: a death test's child makes its own window.
        std::string title = "qxWin test " + std::to_string(getpid());
        window = platWindow_CreateWindow(0, "wQxWinTest", title.c_str(), WS_POPUP, 0, 0, 640, 480, 0);
        ASSERT_NE(window, 0u);
        stdWinApp_state.mainWindow = window;
        stdWinUtil_SetWindow(window);
        // The stubs' state and the counters are globals shared by every test, so they are reset
        // here.
        gCalls = KeyCalls();
        gPassed.clear();
        gShutdowns = 0;
        qxWin_gameKeyCalls = {IsCutsceneRunning, SendCutsceneMessage, IsTalkOpen, CloseTalk, TalkChar, RequestEscape};
    }
    void TearDown() override
    {
        // The game window is left before its key calls are cleared, and windows are reset before
        // the core stops.
        qxWin_LeaveGameWindow();
        qxWin_gameKeyCalls = {};
        stdWinApp_SetGameCalls(nullptr);
        qxStrings_Shutdown();
        platWindow_Reset();
        stdCore_Shutdown();
        folder.Leave();
    }
    // Posts one message on the headless queue and dispatches the queue.
    void Post(uint32_t message, uintptr_t wParam = 0)
    {
        // Draining the whole queue also dispatches what handlers post while handling the message.
        // WM_QUIT is skipped rather than dispatched.
        platWindow_PostMessage(window, message, wParam, 0);
        platMsg msg;
        while (platWindow_PeekMessage(&msg, true))
            if (msg.message != WM_QUIT)
                platWindow_DispatchMessage(&msg);
    }
    void EnterGame(int fullScreen)
    {
        // PassedHandler is added after entry, so it sits behind the game's handler. The WM_NULL
        // post flushes the queued activation, and clearing gPassed drops whatever that reached it.
        qxWin_EnterGameWindow(fullScreen, 640, 480);
        stdWinApp_AddMsgHandler(PassedHandler);
        Post(WM_NULL); // the activation the entry posted
        gPassed.clear();
    }
};

// One row gives the message and wParam to post, what the cutscene and talk queries return, whether
// the message reached PassedHandler, and the calls expected.
struct KeyCase {
    const char* what;
    uint32_t message;
    uintptr_t wParam;
    int cutscene, talk;
    bool passed; // reached the next handler
    int cutsceneMessages, talkClosed, escapes;
    std::vector<int> talkChars;
};

TEST_F(WinFixture, GameKeyHandlerTable)
{
    // Escape always passes on but does exactly one thing, by priority. A running cutscene gets
    // message 42 even with the talk line open; otherwise an open talk line is closed; otherwise
    // escape is requested. Both Windows keys and set-cursor while hidden are stopped. With the
    // talk line open, every character, control characters too, goes to TalkChar and stops.
    const KeyCase cases[] = {
        {"escape in a script cutscene", 256, 27, 1, 1, true, 1, 0, 0, {}},
        {"escape with the talk line open", 256, 27, 0, 1, true, 0, 1, 0, {}},
        {"escape otherwise", 256, 27, 0, 0, true, 0, 0, 1, {}},
        {"left Windows key", 256, 91, 0, 0, false, 0, 0, 0, {}},
        {"right Windows key", 256, 92, 0, 0, false, 0, 0, 0, {}},
        {"another key", 256, 65, 0, 0, true, 0, 0, 0, {}},
        {"set-cursor while hidden", 32, 0, 0, 0, false, 0, 0, 0, {}},
        {"character, talk line open", 258, 'a', 0, 1, false, 0, 0, 0, {'a'}},
        {"backspace, talk line open", 258, 8, 0, 1, false, 0, 0, 0, {8}},
        {"tab, talk line open", 258, 9, 0, 1, false, 0, 0, 0, {9}},
        {"return, talk line open", 258, 13, 0, 1, false, 0, 0, 0, {13}},
        {"escape character, talk line open", 258, 27, 0, 1, false, 0, 0, 0, {27}},
        {"space, talk line closed", 258, 32, 0, 0, true, 0, 0, 0, {}},
        {"mouse move", 0x200, 0, 0, 0, true, 0, 0, 0, {}},
    };
    // Full screen hides the cursor, which is why set-cursor is stopped here but passes in the
    // windowed test.
    EnterGame(1);
    for (const KeyCase& c : cases) {
        gCalls = KeyCalls();
        gCalls.cutsceneRunning = c.cutscene;
        gCalls.talkOpen = c.talk;
        gPassed.clear();
        Post(c.message, c.wParam);
        EXPECT_EQ(!gPassed.empty(), c.passed) << c.what;
        EXPECT_EQ((int)gCalls.cutsceneMessages.size(), c.cutsceneMessages) << c.what;
        // Only the first cutscene message is compared, and only when one is expected.
        if (c.cutsceneMessages) {
            EXPECT_EQ(gCalls.cutsceneMessages[0], 42) << c.what;
        }
        EXPECT_EQ(gCalls.talkClosed, c.talkClosed) << c.what;
        EXPECT_EQ(gCalls.escapeRequests, c.escapes) << c.what;
        EXPECT_EQ(gCalls.talkChars, c.talkChars) << c.what;
    }
    // After all rows the window still exists and no shutdown ran, so no key in the table closes
    // the game.
    EXPECT_TRUE(platWindow_IsWindow(window));
    EXPECT_EQ(gShutdowns, 0);
}

// A person who closes the window during play means to end the program: the
// close goes on to the window, which shuts the game down once.
TEST_F(WinFixture, TheCloseBoxDuringPlayEndsTheProgram)
{
    EnterGame(1);
    Post(QXWIN_MSG_CLOSE);
    // Exactly one message reached the next handler: the close itself, with nothing extra posted on
    // its way.
    EXPECT_EQ(gPassed, std::vector<uint32_t>{QXWIN_MSG_CLOSE});
    EXPECT_FALSE(platWindow_IsWindow(window));
    EXPECT_EQ(gShutdowns, 1);
}

// A user file that cannot be written is named to the player, once until it
// is written again: in a box outside the menus and a level (the player,
// character, control set, screenshot and settings files alike), on the
// message lines while a level is on screen. A regular file where a folder
// should be stops the write (permissions do not stop root).
struct WriteCase {
    // The blocker is made before a write so that the write hits a path it cannot create. An empty
    // path means the settings file under the test folder.
    const char* what;
    const char* blocker; // made a folder when it ends in '/', else a file
    std::string path;    // the file named to the player
    int (*write)();
};

std::vector<WriteCase> WriteCases()
{
    // The buffer is made on first use and reused by every later screenshot write. The back buffer
    // points at it only for the one call.
    static tVBuffer* shotBuffer;
    return {
        {"player", "player", "player\\Ann\\Ann.plr", [] { return qxPlayer_WritePlayerFile(u"Ann"); }},
        {"character", "player", "player\\Ann\\Zed.mpc", [] { return qxPlayer_WriteMpcFile(u"Ann", u"Zed"); }},
        {"control set", "controls", "controls\\mine.ctm",
         [] { return (int)qxGUIControlSets_Save("mine.ctm", u"Mine"); }},
        {"screenshot", "SHOT0000.PCX.part/", "SHOT0000.PCX",
         [] {
             // A 4x4, 8-bit frame is enough to save. Resetting the counter to 0 aims every shot at
             // SHOT0000.PCX, and success is read from that file existing.
             stdVideoMode mode {};
             mode.format.width = mode.format.height = mode.format.pitch = 4;
             mode.format.colorFormat.bpp = 8;
             if (!shotBuffer)
                 shotBuffer = stdDisplay_VBufferNew(&mode.format, 0, 0, nullptr);
             qxGame_state.backBuffer = shotBuffer;
             qxGame_state.screenshotCounter = 0;
             qxGame_Screenshot();
             qxGame_state.backBuffer = nullptr;
             return (int)std::filesystem::exists("SHOT0000.PCX");
         }},
        {"settings", "config", "", [] {
             // Opening the store writes the settings file; qxWin_Startup has the store report a
             // failed write.
             return stdRegistry_Open(HKEY_LOCAL_MACHINE, "Software\\Quellmark\\Varkhollow\\Demo2", "0.1");
         }},
    };
}

TEST_F(WinFixture, AUserFileThatCannotBeWrittenIsNamedToThePlayerOnce)
{
    qxWin_Startup(); // it has the settings store report its writes
    for (WriteCase c : WriteCases()) {
        SCOPED_TRACE(c.what);
        // The settings path is set each round because config is the blocker of the settings case
        // and lies under folder.root.
        if (c.path.empty())
            c.path = folder.root + "/config/settings.ini";
        platSettings_SetPath((folder.root + "/config/settings.ini").c_str());
        const std::string blocker = c.blocker;
        // A trailing slash makes the blocker a folder, as for the screenshot's part name.
        // Otherwise it is a plain file named like the folder the write needs.
        if (blocker.back() == '/')
            std::filesystem::create_directories(blocker);
        else
            ASSERT_TRUE(genCore_WriteFile(blocker, std::string("in the way")));
        gBoxes.clear();
        // Two failed writes give a single box: the report is held back until a write succeeds
        // again.
        EXPECT_EQ(c.write(), 0);
        EXPECT_EQ(c.write(), 0);
        ASSERT_EQ(gBoxes.size(), 1u) << "one box, however often it fails";
        EXPECT_NE(gBoxes[0].text.find(c.path), std::string::npos) << gBoxes[0].text;
        // Written again, a later failure is shown again.
        std::filesystem::remove_all(blocker);
        EXPECT_EQ(c.write(), 1);
        std::filesystem::remove_all(blocker); // the written file's folder, for one
        if (blocker.back() == '/')
            std::filesystem::create_directories(blocker);
        else
            ASSERT_TRUE(genCore_WriteFile(blocker, std::string("in the way")));
        // The third write's shot is removed, because the screenshot case reports success from the
        // file existing alone.
        if (c.blocker == std::string("SHOT0000.PCX.part/"))
            std::filesystem::remove("SHOT0000.PCX");
        EXPECT_EQ(c.write(), 0);
        EXPECT_EQ(gBoxes.size(), 2u);
        std::filesystem::remove_all(blocker);
    }

    // During play the message lines say it, not a box.
    stdWinApp_state.running = 1;
    qxGame_state.modeOpen = 1;
    qxConsole_state.numLines = 0;
    ASSERT_TRUE(genCore_WriteFile("player", std::string("in the way")));
    gBoxes.clear();
    EXPECT_EQ(qxPlayer_WritePlayerFile(u"Bea"), 0);
    qxGame_state.modeOpen = 0;
    EXPECT_TRUE(gBoxes.empty());
    ASSERT_EQ(qxConsole_state.numLines, 1);
    // The console line is wide text, so it is narrowed into a char buffer before the path is
    // searched for.
    char line[QXCONSOLE_TEXT_SIZE * 2];
    stdUtil_WideToChar(line, qxConsole_state.aLines[0].text, sizeof line);
    EXPECT_NE(std::string(line).find("player\\Bea\\Bea.plr"), std::string::npos) << line;
    qxConsole_state.numLines = 0;
    // Pairs with the qxWin_Startup at the top.
    qxWin_Shutdown();
}

TEST_F(WinFixture, InAWindowTheCursorIsShownAndSetCursorPasses)
{
    // In a window (fullScreen 0) the cursor stays shown, the window takes the overlapped style,
    // and set-cursor goes on to the next handler.
    EnterGame(0);
    EXPECT_EQ(qxWin_gameWindow.cursorHidden, 0);
    EXPECT_EQ(platWindow_GetStyle(window) & WS_OVERLAPPEDWINDOW, (uint32_t)WS_OVERLAPPEDWINDOW);
    Post(32);
    EXPECT_EQ(gPassed, std::vector<uint32_t>{32});
}

TEST_F(WinFixture, AfterEveryMessageTheCursorCountIsExactlyMinusOne)
{
    EnterGame(1);
    // ShowCursor returns the new count, so single steps move it to each start value, above and
    // below the target. After any message the handler has left it at -1, so one more show returns
    // 0; that show is then undone. For example, from 2 the handler must hide three times, and from
    // -3 show twice.
    for (int start : {2, -3, -1, 0}) {
        int count = stdInput_ShowCursor(1);
        while (count > start)
            count = stdInput_ShowCursor(0);
        while (count < start)
            count = stdInput_ShowCursor(1);
        Post(0x200);
        EXPECT_EQ(stdInput_ShowCursor(1), 0) << "from " << start;
        stdInput_ShowCursor(0);
    }
}

TEST_F(WinFixture, LeavingTheGameWindowLetsCloseThroughTheHandlersToQuit)
{
    // ShowCursor(1) returns the count after showing, so minus one is the count before it; the show
    // is undone at once. Leaving must restore exactly that count.
    int before = stdInput_ShowCursor(1) - 1;
    stdInput_ShowCursor(0);
    EnterGame(1);
    qxWin_LeaveGameWindow();
    EXPECT_EQ(stdInput_ShowCursor(1) - 1, before) << "the cursor is shown again";
    stdInput_ShowCursor(0);
    // The close is posted and the queue drained by hand because Post skips WM_QUIT, and this test
    // must see the quit the close ends in.
    platWindow_PostMessage(window, 16, 0, 0);
    platMsg msg;
    bool quit = false;
    while (platWindow_PeekMessage(&msg, true)) {
        if (msg.message == WM_QUIT)
            quit = true;
        else
            platWindow_DispatchMessage(&msg);
    }
    EXPECT_EQ(gPassed, std::vector<uint32_t>{16}) << "close passes the handlers first";
    EXPECT_FALSE(platWindow_IsWindow(window));
    EXPECT_EQ(gShutdowns, 1);
    EXPECT_TRUE(quit);
}

TEST_F(WinFixture, TheEraseHandlerAnswersOnlyEraseBackground)
{
    // Once the handler is added, message 20 gets the answer 1. Called directly with another
    // message, it returns 0 and leaves the result at 7.
    stdWinApp_AddMsgHandler(qxWin_EraseHandler);
    EXPECT_EQ(platWindow_SendMessage(window, 20, 0, 0), 1);
    platLResult result = 7;
    EXPECT_EQ(qxWin_EraseHandler(window, 15, 0, 0, &result), 0);
    EXPECT_EQ(result, 7);
    stdWinApp_RemoveMsgHandler(qxWin_EraseHandler);
}

// Writes the table as ui/qxstrings.uni and starts the strings, so boxes look their keys up in it.
// TearDown's qxStrings_Shutdown undoes this.
void WriteGameStrings(const std::vector<genTextStrEntry>& entries)
{
    ASSERT_TRUE(genCore_WriteFile("ui/qxstrings.uni", genText_StrTable(entries)));
    qxStrings_Startup();
}

struct BoxCase {
    const char* key;
    std::vector<stdWFormatArg> args;
    const char* text;
    bool warned;
};

TEST_F(WinFixture, ErrorBoxesFormatTheirTextsWithTheCheckedFormatter)
{
    WriteGameStrings({{"ERROR", 0, "Trouble"},
                      {"ERR_LEVEL %s %d", 0, "Level %s failed (%d)."},
                      {"ERR_HOSTILE", 0, "Got %n and %s"},
                      {"ERR_WIDE", 0, "Caf\xe9"}});
    // The caption always comes from ERROR. A key missing from the table shows as itself, with its
    // spec filled in when one is given. Mismatched or too few arguments, or a %n in the text,
    // leave the text unformatted and log a warning. The table's one-byte character comes out as
    // two UTF-8 bytes.
    const BoxCase cases[] = {
        {"ERR_LEVEL %s %d", {"one", 3}, "Level one failed (3).", false},
        {"ERR_LEVEL %s %d", {3, "one"}, "Level %s failed (%d).", true},
        {"ERR_LEVEL %s %d", {}, "Level %s failed (%d).", true},
        {"ERR_HOSTILE", {"x"}, "Got %n and %s", true},
        {"ERR_MISSING", {}, "ERR_MISSING", false},
        {"ERR_INVALID_EPISODE %s", {"demo"}, "ERR_INVALID_EPISODE demo", false},
        {"ERR_WIDE", {}, "Caf\xc3\xa9", false},
    };
    for (const BoxCase& c : cases) {
        gBoxes.clear();
        ClearLog();
        // The box takes an initializer list; spread the case's arguments into one.
        switch (c.args.size()) {
        case 0: qxWin_ErrorBox(c.key); break;
        case 1: qxWin_ErrorBox(c.key, {c.args[0]}); break;
        default: qxWin_ErrorBox(c.key, {c.args[0], c.args[1]}); break;
        }
        ASSERT_EQ(gBoxes.size(), 1u) << c.key;
        EXPECT_EQ(gBoxes[0].caption, "Trouble");
        EXPECT_EQ(gBoxes[0].text, c.text) << c.key;
        EXPECT_EQ(gBoxes[0].type, (unsigned)MB_ICONERROR);
        EXPECT_EQ(!gLog.empty(), c.warned) << c.key;
    }
}

TEST_F(WinFixture, AFatalErrorShowsItsBoxAndExitsWithOne)
{
    // The child writes its box through mainTest_PrintBox to its output. The regex expects the
    // caption, the formatted text with 2 and 99 filled in, and the type, then an exit code of 1.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WriteGameStrings({{"ERROR", 0, "Trouble"}, {"ERR_BAD_EPISODE_FILE %d %d", 0, "Entry %d names %d."}});
    EXPECT_EXIT(
        {
            platSystem_SetMessageBoxHook(mainTest_PrintBox);
            qxWin_FatalError("ERR_BAD_EPISODE_FILE %d %d", {2, 99});
        },
        ::testing::ExitedWithCode(1), "BOX\\[Trouble\\|Entry 2 names 99\\.\\|16\\]");
}

TEST_F(WinFixture, StartupTakesTheDiscFolderAndInstallTypeFromTheRegistry)
{
    // With the store open but neither key set, Startup leaves no disc folder, and the install type
    // is 9.
    stdRegistry_Open(HKEY_LOCAL_MACHINE, "Software\\Quellmark\\Varkhollow\\Demo2", "0.1");
    qxWin_Startup();
    EXPECT_STREQ(qxRes_state.discFolder, "") << "no disc path: no disc folder (never the root's \\QAVE)";
    EXPECT_EQ(qxRes_state.groups[QXRES_GROUP_DISC_RESOURCE].folder[0], 0);
    EXPECT_EQ(qxWin_installType, 9);
    // Startup adds one handler, the erase handler, so after Shutdown the count is one lower.
    const int handlers = stdWinApp_state.handlerCount;
    EXPECT_EQ(platWindow_SendMessage(window, 20, 0, 0), 1) << "erase handler registered";
    qxWin_Shutdown();
    EXPECT_EQ(stdWinApp_state.handlerCount, handlers - 1) << "erase handler removed";

    stdRegistry_Open(HKEY_LOCAL_MACHINE, "Software\\Quellmark\\Varkhollow\\Demo2", "0.1");
    // The registry now names the disc path cdrom and install type 0, and Startup turns the path
    // into cdrom\QAVE. The archive is built there, and resources are started and hooked first, so
    // packed.txt is found through the disc group.
    stdRegistry_SetString("CD Path", "cdrom");
    stdRegistry_SetInt("InstallType", 0);
    qxWin_installType = 9;
    ASSERT_TRUE(genCore_WriteFile("cdrom/QAVE/gamedata/resource/disc.gob",
                                  genGob_Build({{"packed.txt", genGob_Text("on the disc")}})));
    qxRes_Startup();
    ASSERT_EQ(qxRes_InstallHooks(&hooks), 1);
    qxWin_Startup();
    EXPECT_STREQ(qxRes_state.discFolder, "cdrom\\QAVE");
    EXPECT_EQ(qxWin_installType, 0);
    EXPECT_EQ(qxRes_state.groups[QXRES_GROUP_DISC_RESOURCE].numArchives, 1)
        << "the install type read from the registry decides on the disc's archives";
    char path[64];
    EXPECT_EQ(qxRes_GetFoundPath("packed.txt", path, sizeof path), 1);
    qxWin_Shutdown();
    // Cleanup in reverse order: the disc folder is cleared, the hooks removed, resources stopped,
    // and the install type put back to 9.
    qxRes_SetDiscFolder("");
    qxRes_RemoveHooks();
    qxRes_Shutdown();
    qxWin_installType = 9;
}

} // namespace
