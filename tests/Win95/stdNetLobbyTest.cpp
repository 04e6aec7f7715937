// The lobby start: the settings a launching program hands over in the
// environment, the session it hosts or joins at start-up, and the results
// channel it names. Both machines run over the fake network (see
// netTwoMachines.h), so no real port is taken.
#include "Win95/stdNet.h"

#include "General/stdCore.h"
#include "Platform/platClock.h"
#include "Platform/platNet.h"
#include "Platform/platRandom.h"
#include "Platform/platSystem.h"
#include "Platform/platWindow.h"
#include "Win95/stdWinApp.h"
#include "Win95/stdWinUtil.h"

#include "netTwoMachines.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Handed to stdWinUtil_SetAppGuid in SetUp.
const uint8_t kAppGuid[16] = {7, 7, 7, 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
// StartBoth gets this variable's address, so the fake network shares the clock with platClock.
uint32_t gNow = 1000;
uint32_t Now() { return gNow; }
stdPlatformHooks gHooks;

// Every lobby variable. SetLobby unsets them all first, so nothing from the shell or an earlier
// case leaks into a case.
const char* const kVariables[] = {"VARKHOLLOW_LOBBY",         "VARKHOLLOW_LOBBY_PLAYER", "VARKHOLLOW_LOBBY_SESSION",
                                  "VARKHOLLOW_LOBBY_ADDRESS", "VARKHOLLOW_LOBBY_PORT",   "VARKHOLLOW_LOBBY_RESULTS"};

typedef std::vector<std::pair<const char*, std::string>> Settings;

// Exactly the given lobby variables are set.
void SetLobby(const Settings& settings)
{
    for (const char* name : kVariables)
        unsetenv(name);
    for (const auto& [name, value] : settings)
        setenv(name, value.c_str(), 1);
}

// Keeps the low byte of each char16_t. That is enough for the ASCII names used here.
std::string Narrow(const char16_t* s)
{
    std::string out;
    for (; *s; s++)
        out.push_back((char)*s);
    return out;
}

// The three set-property messages of one report, as the lobby reads them.
std::vector<uint8_t> Report(const std::string& data)
{
    static const uint8_t kDataProperty[16] = {0x00, 0xBE, 0x92, 0xBD, 0x1C, 0x1B, 0xD1, 0x11,
                                              0x99, 0xC9, 0x00, 0xA0, 0x24, 0x76, 0xAD, 0x4B};
    static const uint8_t kSecondProperty[16] = {0x5F, 0xB9, 0xD4, 0xBD, 0x5C, 0xD3, 0xD0, 0x11,
                                                0xB6, 0x25, 0x00, 0xC0, 0x4F, 0xC3, 0x3E, 0xA1};
    std::vector<uint8_t> out;
    // Little-endian: 0x12345678 is pushed as 78 56 34 12.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; i++)
            out.push_back((uint8_t)(v >> (8 * i)));
    };
    auto message = [&](const uint8_t* property, const std::string& bytes) {
        u32(5);
        u32(0);
        out.insert(out.end(), 16, 0);
        out.insert(out.end(), property, property + 16);
        u32((uint32_t)bytes.size());
        out.insert(out.end(), bytes.begin(), bytes.end());
        u32(0);
    };
    message(kDataProperty, data);
    message(kSecondProperty, std::string("\x02\0\0\0", 4));
    message(kSecondProperty, std::string("\x01\0\0\0", 4));
    return out;
}

// Reads until read returns 0 (end of file) or -1. On the non-blocking pipe, an empty pipe gives
// -1, so the call returns what was buffered instead of waiting for a writer that stays open.
std::vector<uint8_t> ReadAll(int fd)
{
    std::vector<uint8_t> out;
    uint8_t buf[512];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out.insert(out.end(), buf, buf + n);
    return out;
}

class stdNetLobbyTest : public ::testing::Test, protected netTwoMachines {
protected:
    std::string folder;
    // Connect fills these with the session and player names the lobby start used.
    char16_t session[STDNET_SESSION_NAME_CHARS] = {};
    char16_t player[STDNET_NAME_CHARS] = {};

    void SetUp() override
    {
        stdCore_InitDefaultHooks(&gHooks);
        // Both log hooks go to CaptureLog, so Logged can find the lines the menus' host road
        // prints.
        gHooks.printError = CaptureLog;
        gHooks.printVerbose = CaptureLog;
        stdCore_Startup(&gHooks);
        stdWinUtil_SetAppGuid(kAppGuid);
        ClearLog();
        platClock_SetSource(Now);
        platRandom_Seed(3);
        ASSERT_TRUE(StartBoth(&gNow));
        // mkdtemp rewrites the six X's in place, so it needs a writable array. Each test gets its
        // own folder, which TearDown removes.
        char dir[] = "/tmp/vk-lobby-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        folder = dir;
    }
    void TearDown() override
    {
        SetLobby({});
        StopBoth();
        platClock_SetSource(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // Results seen here: 0 when not started by a lobby, -1 on a failure with a line in
    // stdNet_LobbyError, 1 for a host, 2 for a join, and STDNET_LOBBY_QUIT when the window is
    // closed during the search.
    int Connect() { return stdNet_LobbyConnect(session, player); }
    // The lobby start failed and left nothing open: no socket, no session,
    // the game's port free.
    void ExpectNothingLeft(uint16_t port)
    {
        EXPECT_EQ(stdNet_GetLocalPort(), 0);
        EXPECT_FALSE(stdNet_bSessionOpen);
        EXPECT_EQ(stdNet_lobbyMode, 0);
        // Opening the port again shows that the failed start released it.
        platNetSocket* again = platNet_Open(port);
        EXPECT_NE(again, nullptr) << "port " << port << " is free again";
        platNet_Close(again);
    }
    // Hosts the lobby's session "Duel" on port 24000 with the player Ann.
    void HostDuel(const Settings& more = {})
    {
        AsHost();
        Settings s = {{"VARKHOLLOW_LOBBY", "host"},
                      {"VARKHOLLOW_LOBBY_PLAYER", "Ann"},
                      {"VARKHOLLOW_LOBBY_SESSION", "Duel"},
                      {"VARKHOLLOW_LOBBY_PORT", "24000"}};
        s.insert(s.end(), more.begin(), more.end());
        SetLobby(s);
        ASSERT_EQ(Connect(), 1);
        ASSERT_NE(stdNet_CreatePlayer(player, player), 0u);
        AsClient();
    }
};

TEST_F(stdNetLobbyTest, WithoutLobbySettingsTheProgramWasNotStartedByALobby)
{
    const uint16_t port = stdNet_GetLocalPort();
    // An empty VARKHOLLOW_LOBBY counts as unset, so even the bad port "x" is not examined and no
    // line is written.
    for (const Settings& s : {Settings{}, Settings{{"VARKHOLLOW_LOBBY", ""}, {"VARKHOLLOW_LOBBY_PORT", "x"}}}) {
        SetLobby(s);
        EXPECT_EQ(Connect(), 0);
        EXPECT_STREQ(stdNet_LobbyError(), "");
        EXPECT_EQ(stdNet_lobbyMode, 0);
        EXPECT_EQ(stdNet_GetLocalPort(), port) << "the connection is left as it was";
    }
}

// Each bad setting is named in one line, and nothing is left connected or
// open: no socket, no session, no results file made.
TEST_F(stdNetLobbyTest, InvalidSettingsSayWhichInOneLineAndLeaveNothingBehind)
{
    const std::string results = folder + "/results.bin";
    // readOnly[0] is the pipe's read end, used for the case that names a descriptor open for
    // reading only.
    int readOnly[2];
    ASSERT_EQ(pipe(readOnly), 0);
    const Settings host = {{"VARKHOLLOW_LOBBY", "host"}, {"VARKHOLLOW_LOBBY_PLAYER", "Ann"},
                           {"VARKHOLLOW_LOBBY_SESSION", "Duel"}, {"VARKHOLLOW_LOBBY_RESULTS", results}};
    const Settings join = {{"VARKHOLLOW_LOBBY", "join"}, {"VARKHOLLOW_LOBBY_PLAYER", "Bob"},
                           {"VARKHOLLOW_LOBBY_ADDRESS", "127.0.0.1"}, {"VARKHOLLOW_LOBBY_RESULTS", results}};
    // line is matched as a substring, so long values need only their opening characters listed.
    struct Case {
        const Settings* base;
        const char* variable;
        std::string value; // "" unsets it
        const char* line;  // what the line says after "Varkhollow: lobby start: "
    } cases[] = {
        {&host, "VARKHOLLOW_LOBBY", "server", "VARKHOLLOW_LOBBY is \"server\": it must be host or join"},
        {&host, "VARKHOLLOW_LOBBY_PLAYER", "", "VARKHOLLOW_LOBBY_PLAYER is not set: the player's name must be"},
        {&join, "VARKHOLLOW_LOBBY_PLAYER", std::string(32, 'p'), "VARKHOLLOW_LOBBY_PLAYER is \"pppp"},
        {&join, "VARKHOLLOW_LOBBY_PLAYER", "Bo\nb", "VARKHOLLOW_LOBBY_PLAYER is \"Bo?b\""},
        {&host, "VARKHOLLOW_LOBBY_SESSION", "", "VARKHOLLOW_LOBBY_SESSION is not set"},
        {&host, "VARKHOLLOW_LOBBY_SESSION", "a:b", "VARKHOLLOW_LOBBY_SESSION is \"a:b\": the session's name must"},
        {&join, "VARKHOLLOW_LOBBY_SESSION", std::string(40, 's'), "VARKHOLLOW_LOBBY_SESSION is \"ssss"},
        {&host, "VARKHOLLOW_LOBBY_PORT", "0", "VARKHOLLOW_LOBBY_PORT is \"0\": the game's port must be a number"},
        {&join, "VARKHOLLOW_LOBBY_PORT", "65536", "VARKHOLLOW_LOBBY_PORT is \"65536\""},
        {&join, "VARKHOLLOW_LOBBY_PORT", "80x", "VARKHOLLOW_LOBBY_PORT is \"80x\""},
        {&join, "VARKHOLLOW_LOBBY_ADDRESS", "", "VARKHOLLOW_LOBBY_ADDRESS is not set: a join needs the host's address"},
        {&join, "VARKHOLLOW_LOBBY_ADDRESS", "10.0.0", "VARKHOLLOW_LOBBY_ADDRESS is \"10.0.0\""},
        {&join, "VARKHOLLOW_LOBBY_ADDRESS", "host.example", "VARKHOLLOW_LOBBY_ADDRESS is \"host.example\""},
        {&join, "VARKHOLLOW_LOBBY_ADDRESS", "10.0.0.1:0", "VARKHOLLOW_LOBBY_ADDRESS is \"10.0.0.1:0\""},
        {&join, "VARKHOLLOW_LOBBY_ADDRESS", "255.255.255.255", "VARKHOLLOW_LOBBY_ADDRESS is \"255.255.255.255\""},
        {&host, "VARKHOLLOW_LOBBY_RESULTS", folder + "/no/such/folder",
         "VARKHOLLOW_LOBBY_RESULTS is \"/tmp/vk-lobby-"},
        {&host, "VARKHOLLOW_LOBBY_RESULTS", "fd:987654", "VARKHOLLOW_LOBBY_RESULTS is \"fd:987654\": the results"},
        {&join, "VARKHOLLOW_LOBBY_RESULTS", "fd:", "VARKHOLLOW_LOBBY_RESULTS is \"fd:\""},
        {&join, "VARKHOLLOW_LOBBY_RESULTS", "fd:" + std::to_string(readOnly[0]), "open for reading only"},
    };
    for (const Case& c : cases) {
        // Each case starts from its base with the variable dropped, then adds it back unless the
        // value is empty.
        Settings s;
        for (const auto& setting : *c.base)
            if (strcmp(setting.first, c.variable) != 0)
                s.push_back(setting);
        if (!c.value.empty())
            s.emplace_back(c.variable, c.value);
        SetLobby(s);
        EXPECT_EQ(Connect(), -1) << c.line;
        const std::string line = stdNet_LobbyError();
        // rfind with position 0 only matches at the start, so this checks the line's prefix.
        EXPECT_EQ(line.rfind("Varkhollow: lobby start: ", 0), 0u) << line;
        EXPECT_NE(line.find(c.line), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << "one line: " << line;
        ExpectNothingLeft(STDNET_DEFAULT_PORT);
        // A failed start must not create the results file, even when it names a creatable path.
        EXPECT_FALSE(std::filesystem::exists(results)) << line;
    }
    close(readOnly[0]);
    close(readOnly[1]);
}

// The lobby's host binds the game's port; when another program holds it,
// the line names the port. The multiplayer screens' host road logs the same.
TEST_F(stdNetLobbyTest, AHostWhosePortIsTakenSaysWhichPort)
{
    // Holding 24000 first makes the host's bind fail.
    platNetSocket* squatter = platNet_Open(24000);
    ASSERT_NE(squatter, nullptr);
    AsHost();
    SetLobby({{"VARKHOLLOW_LOBBY", "host"},
              {"VARKHOLLOW_LOBBY_PLAYER", "Ann"},
              {"VARKHOLLOW_LOBBY_SESSION", "Duel"},
              {"VARKHOLLOW_LOBBY_PORT", "24000"}});
    EXPECT_EQ(Connect(), -1);
    EXPECT_STREQ(stdNet_LobbyError(),
                 "Varkhollow: lobby start: the game cannot be hosted on port 24000: Address already in use.");
    EXPECT_EQ(stdNet_GetLocalPort(), 0);
    EXPECT_FALSE(stdNet_bSessionOpen);
    AsClient();

    // The menus' road, on a transport never told where to host: the game's
    // port, taken.
    platNetSocket* gamePort = platNet_Open(STDNET_DEFAULT_PORT);
    ASSERT_NE(gamePort, nullptr);
    ClearLog();
    stdNetSession settings{};
    settings.name[0] = u'G';
    // This road reports through the log and an error code, not through stdNet_LobbyError.
    EXPECT_EQ(stdNet_HostSession(&settings), STDNET_ERR_GENERIC);
    EXPECT_TRUE(Logged("The game cannot be hosted on port 23925: Address already in use."));
    EXPECT_FALSE(stdNet_bSessionOpen);
    platNet_Close(gamePort);
    // The same settings host once the squatting socket is closed.
    EXPECT_EQ(stdNet_HostSession(&settings), 0) << "once the port is free";
    EXPECT_EQ(stdNet_GetLocalPort(), STDNET_DEFAULT_PORT);
    platNet_Close(squatter);
}

// A join's search for a host that does not answer, in a headless window:
// on the third wait of the search a key and the close box come.
std::vector<uint32_t> gServed;
// gSearchWaits counts idle calls; gWaitsAfterClose counts calls made after the third, which must
// stay 0.
int gSearchWaits;
int gWaitsAfterClose;
// Records each message the window procedure is given, so delivered messages can be told from ones
// still queued.
platLResult RecordServed(platHwnd, uint32_t message, uintptr_t, intptr_t)
{
    gServed.push_back(message);
    return 0;
}
// Runs the other machine's idle work first, so the fake network keeps moving. Because gSearchWaits
// is tested before the increment, gWaitsAfterClose counts the fifth and later calls, and a fourth
// shows in gSearchWaits instead.
void CloseOnTheThirdWait(void* machines)
{
    netTwoMachines::Idle(machines);
    gWaitsAfterClose += gSearchWaits > 3;
    if (++gSearchWaits != 3)
        return;
    const platHwnd window = platWindow_FindWindow("lobbyWait", "lobby wait");
    platWindow_PostMessage(window, WM_KEYDOWN, 0, 0);
    platWindow_ScriptClose();
}

// The search serves the window meanwhile, and a quit ends it at once: the
// close stays queued for the loop that ends the program, nothing is left
// connected and no line says the start failed.
TEST_F(stdNetLobbyTest, AQuitWhileAJoinSearchesForItsHostEndsTheSearchAtOnce)
{
    // Headless mode and a reset give a fresh window table with no real display.
    platSystem_SetHeadless(true);
    platWindow_Reset();
    ASSERT_TRUE(platWindow_RegisterClass("lobbyWait", 0, RecordServed));
    ASSERT_NE(platWindow_CreateWindow(0, "lobbyWait", "lobby wait", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, 0), 0u);
    gServed.clear();
    gSearchWaits = gWaitsAfterClose = 0;
    // The fake network calls this hook on each wait. The cast makes the void pointer address the
    // netTwoMachines base that Idle reads.
    platNet_FakeSetIdleHook(CloseOnTheThirdWait, static_cast<netTwoMachines*>(this));
    // Set only around Connect and cleared right after, so later tests wait without serving
    // windows.
    stdNet_SetWaitHook(stdWinApp_ServeWhileStarting);
    SetLobby({{"VARKHOLLOW_LOBBY", "join"}, {"VARKHOLLOW_LOBBY_PLAYER", "Bob"}, {"VARKHOLLOW_LOBBY_ADDRESS", "127.0.0.1"}});
    EXPECT_EQ(Connect(), STDNET_LOBBY_QUIT);
    stdNet_SetWaitHook(nullptr);
    EXPECT_EQ(gSearchWaits, 3) << "the search ended on the wait the close came in";
    EXPECT_EQ(gWaitsAfterClose, 0);
    EXPECT_STREQ(stdNet_LobbyError(), "");
    ExpectNothingLeft(STDNET_DEFAULT_PORT);
    // The key was delivered to the window during the search, but the close was not; it is still
    // first in the queue.
    EXPECT_NE(std::find(gServed.begin(), gServed.end(), (uint32_t)WM_KEYDOWN), gServed.end())
        << "the window was served meanwhile";
    EXPECT_EQ(std::find(gServed.begin(), gServed.end(), (uint32_t)WM_CLOSE), gServed.end());
    platMsg waiting{};
    ASSERT_TRUE(platWindow_PeekMessage(&waiting, false));
    EXPECT_EQ(waiting.message, (uint32_t)WM_CLOSE) << "left for the loop";
    // Removes the test's window so it cannot reach later tests.
    platWindow_Reset();
}

TEST_F(stdNetLobbyTest, AJoinFindsTheLobbysSessionAtTheHostsAddress)
{
    // The host binds 24000 and reports lobby mode 1; a join reports 2.
    HostDuel();
    AsHost();
    EXPECT_EQ(Narrow(session), "Duel");
    EXPECT_EQ(Narrow(player), "Ann");
    EXPECT_EQ(stdNet_GetLocalPort(), 24000);
    EXPECT_TRUE(stdNet_bIsHost);
    EXPECT_EQ(stdNet_lobbyMode, 1);
    AsClient();

    // The cases give an address with its port, an address with a separate port and a matching
    // session name, a wrong session name, and an address with no port. The last falls back to
    // 23925, where nobody answers.
    struct Case {
        Settings where;
        int role;
        const char* line;
    } cases[] = {
        {{{"VARKHOLLOW_LOBBY_ADDRESS", "127.0.0.1:24000"}}, 2, ""},
        {{{"VARKHOLLOW_LOBBY_ADDRESS", "127.0.0.1"}, {"VARKHOLLOW_LOBBY_PORT", "24000"}, {"VARKHOLLOW_LOBBY_SESSION", "Duel"}},
         2, ""},
        {{{"VARKHOLLOW_LOBBY_ADDRESS", "127.0.0.1:24000"}, {"VARKHOLLOW_LOBBY_SESSION", "Brawl"}},
         -1,
         "Varkhollow: lobby start: the session at 127.0.0.1:24000 is not named \"Brawl\" (VARKHOLLOW_LOBBY_SESSION)."},
        {{{"VARKHOLLOW_LOBBY_ADDRESS", "127.0.0.1"}}, -1,
         "Varkhollow: lobby start: no game session answered at 127.0.0.1:23925 within 0 seconds."},
    };
    for (const Case& c : cases) {
        Settings s = {{"VARKHOLLOW_LOBBY", "join"}, {"VARKHOLLOW_LOBBY_PLAYER", "Bob"}};
        s.insert(s.end(), c.where.begin(), c.where.end());
        SetLobby(s);
        const int sentBefore = platNet_FakeSentCount();
        // ASSERT stops the whole test at the first case whose role differs, since the later checks
        // assume the role.
        ASSERT_EQ(Connect(), c.role) << c.line;
        EXPECT_STREQ(stdNet_LobbyError(), c.line);
        if (c.role < 0) {
            ExpectNothingLeft(STDNET_DEFAULT_PORT);
            continue;
        }
        EXPECT_EQ(Narrow(session), "Duel");
        EXPECT_EQ(Narrow(player), "Bob");
        EXPECT_TRUE(stdNet_bSessionOpen);
        EXPECT_FALSE(stdNet_bIsHost);
        EXPECT_EQ(stdNet_lobbyMode, 2);
        const uint32_t bob = stdNet_CreatePlayer(player, player);
        ASSERT_NE(bob, 0u);
        // Creating Bob must have sent datagrams to the host.
        EXPECT_GT(platNet_FakeSentCount(), sentBefore);
        stdNet_DestroyPlayer(bob);
        // Each joining case closes, so the next one starts with nothing open.
        stdNet_Close();
    }
}

// A join whose host is not there (yet) asks again for a while, then gives up.
TEST_F(stdNetLobbyTest, AJoinWithNoHostAsksAgainThenGivesUp)
{
    SetLobby({{"VARKHOLLOW_LOBBY", "join"}, {"VARKHOLLOW_LOBBY_PLAYER", "Bob"},
              {"VARKHOLLOW_LOBBY_ADDRESS", "10.1.2.3:24001"}});
    // Worked count: the failure below expects 5 * (1 + 4) = 25 datagrams, five searches each
    // repeated in four quiet slices.
    stdNet_SetWaitSlices(4, 0);
    const int sentBefore = platNet_FakeSentCount();
    EXPECT_EQ(Connect(), -1);
    EXPECT_STREQ(stdNet_LobbyError(),
                 "Varkhollow: lobby start: no game session answered at 10.1.2.3:24001 within 0 seconds.");
    EXPECT_EQ(platNet_FakeSentCount() - sentBefore, 5 * (1 + 4)) << "five searches, each asked again in its four quiet slices";
    // Port 24001 was the only one named, so it is the one that must be free.
    ExpectNothingLeft(24001);
}

// Each report reaches the channel the launching program named as the three
// set-property messages, byte for byte: a file gets them appended, a
// descriptor gets them in order, and a reader that went away ends nothing.
TEST_F(stdNetLobbyTest, ResultsReachTheNamedChannelByteForByte)
{
    // The file already holds "old", so the test can see reports appended rather than overwriting
    // it.
    const std::string file = folder + "/results.bin";
    {
        FILE* f = fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs("old", f);
        fclose(f);
    }
    HostDuel({{"VARKHOLLOW_LOBBY_RESULTS", file}});
    AsHost();
    stdNet_SendLobbyProperties("first game", 10);
    stdNet_SendLobbyProperties("second", 6);
    std::vector<uint8_t> expected = {'o', 'l', 'd'};
    // The expected content is "old" followed by both reports, in the order they were sent.
    for (const std::vector<uint8_t>& report : {Report("first game"), Report("second")})
        expected.insert(expected.end(), report.begin(), report.end());
    const int readBack = open(file.c_str(), O_RDONLY);
    ASSERT_GE(readBack, 0);
    EXPECT_EQ(ReadAll(readBack), expected);
    close(readBack);
    stdNet_Close();
    AsClient();

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The results go to descriptor fds[1], which the test itself keeps open.
    HostDuel({{"VARKHOLLOW_LOBBY_RESULTS", "fd:" + std::to_string(fds[1])}});
    AsHost();
    const uint8_t results[] = {0x90, 0, 0, 0, 1, 0, 0, 0};
    stdNet_SendLobbyProperties(results, sizeof results);
    // Non-blocking, so ReadAll returns at an empty pipe even though fds[1] is still open.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    EXPECT_EQ(ReadAll(fds[0]), Report(std::string((const char*)results, sizeof results)));
    close(fds[0]);
    ClearLog();
    // With the reader gone, the write fails. The failure is logged and does not end the game.
    stdNet_SendLobbyProperties(results, sizeof results);
    EXPECT_TRUE(Logged("The game's results could not be written to fd:"));
    stdNet_Shutdown();
    // F_GETFD succeeds only on an open descriptor, so shutdown left fds[1] open.
    EXPECT_NE(fcntl(fds[1], F_GETFD), -1) << "the launching program's descriptor stays its own";
    close(fds[1]);
    AsClient();
}

} // namespace
