// The console's game side: the cheat words (scramble, look-up, each cheat's
// effect, nothing in a session), the six commands, and the console window
// standing on the terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Engine/drevMain.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevDebugCmd.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdCore.h"
#include "Main/qxCog.h"
#include "Main/qxConsole.h"
#include "Main/qxMain.h"
#include "Main/qxMainState.h"
#include "Platform/platTermDialog.h"
#include "Platform/platWindow.h"
#include "Win95/stdNet.h"
#include "World/drevThing.h"
#include "Main/qxStrings.h"
#include "genCore.h"
#include "genText.h"

namespace {

// Casts each 16-bit code unit to char, keeping only its low byte, so it is exact only for ASCII
// text, which is all these tests compare. A null pointer yields an empty string.
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; text++)
        out += (char)*text;
    return out;
}

// Collects what the hooked calls report for one cheat or command. bins keeps the last amount per
// bin, available keeps bins switched on, and printed keeps console output in order. The other
// members record what the qxCog hooks were asked to send. Tests reset it with gFx = Effects{}
// before each case, so every check is per case.
struct Effects {
    std::map<int, float> bins;
    std::set<int> available;
    std::vector<std::string> printed;
    std::vector<int> ranks;
    std::vector<std::string> chats;
    std::vector<int> teams;
    int endLevels = 0;
};
// Global because the hooks are plain function pointers and captureless lambdas, which cannot reach
// the fixture.
Effects gFx;

// Stands in for the inventory's setBinAmount. A second set of the same bin overwrites the first,
// so tests compare final amounts only. It returns the amount it was given.
float RecordBin(drevThingRec*, int bin, float amount)
{
    gFx.bins[bin] = amount;
    return amount;
}
// Only "on" calls are recorded. An "off" call never removes a bin already in the set.
void RecordAvailable(drevThingRec*, int bin, int on)
{
    if (on)
        gFx.available.insert(bin);
}
// Both print hooks feed one list, so wide and narrow output stay in call order.
void RecordWide(const char16_t* text) { gFx.printed.push_back(Narrow(text)); }
void RecordNarrow(const char* text) { gFx.printed.push_back(text); }

// Lines the terminal dialog hands to its output hook. It is filled only in
// TerminalLinesRunThroughTheConsole and cleared in SetUp.
std::vector<std::string> gShown;

// Every global a test changes is saved in SetUp and put back in TearDown: dev options, call
// tables, inventory and print hooks, and the game-state words. This keeps each test independent of
// the order in which the tests run.
class ConsoleCheatTest : public ::testing::Test {
protected:
    drevThingRec local{};
    drevPlayerRec player{};
    qxDevOptions savedDev{};
    qxCogCalls savedCalls{};
    qxMainStateCalls savedState{};
    decltype(drevInventory_calls.setBinAmount) savedBin{};
    decltype(drevInventory_calls.setAvailable) savedAvailable{};
    uint32_t savedGame[DREVGAME_NUM_WORDS]{};
    stdPlatformHooks hooks{};
    decltype(drevConsole_calls.print) savedPrint{};
    decltype(drevConsole_calls.printWide) savedPrintWide{};

    // The originals are saved before any hook is replaced. drevGameState is zeroed so each test
    // starts with no session, map or debug bits. The local player starts at health 10 of 150 so a
    // heal is visible. Capture runs after qxConsole_Startup, so the recording hooks replace
    // whatever print hooks are in place once the console has started.
    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hooks);
        stdCore_Startup(&hooks);
        savedDev = qxMain_devOptions;
        savedCalls = qxCog_calls;
        savedState = qxMainState_calls;
        savedBin = drevInventory_calls.setBinAmount;
        savedAvailable = drevInventory_calls.setAvailable;
        memcpy(savedGame, drevGameState, sizeof savedGame);
        memset(drevGameState, 0, sizeof savedGame);
        gFx = Effects{};
        gShown.clear();
        local.type = DREVTHING_PLAYER;
        local.actor.health = 10;
        local.actor.maxHealth = 150;
        drevPlayer_pLocalThing = &local;
        drevPlayer_pLocal = &player;
        drevInventory_calls.setBinAmount = RecordBin;
        drevInventory_calls.setAvailable = RecordAvailable;
        // The table is emptied first, so any hook not set below is value-initialised. The four
        // captureless lambdas then record ranks, chat text, teams and end-level requests into gFx.
        qxCog_calls = qxCogCalls{};
        qxCog_calls.setRank = [](int rank) { gFx.ranks.push_back(rank); };
        qxCog_calls.sendChat = [](const char16_t* text, int, int) { gFx.chats.push_back(Narrow(text)); };
        qxCog_calls.sendTeam = [](int team) { gFx.teams.push_back(team); };
        qxCog_calls.sendEndLevel = [] { gFx.endLevels++; };
        savedPrint = drevConsole_calls.print;
        savedPrintWide = drevConsole_calls.printWide;
        ASSERT_EQ(qxConsole_Startup(), 1);
        Capture();
    }
    // Terminal input -1 and a null output hook detach the pipe that one test attaches. The episode
    // is reset because tests point it at stack arrays that are gone after the test. stdNet_bIsHost
    // is cleared because ToggleAndVersionCommands sets it.
    void TearDown() override
    {
        qxConsole_Shutdown();
        Release();
        platTermDialog_SetInput(-1);
        platTermDialog_SetOutput(nullptr);
        qxMain_devOptions = savedDev;
        qxCog_calls = savedCalls;
        qxMainState_calls = savedState;
        qxMainState_state.episode = qxEpisodeRec{};
        drevInventory_calls.setBinAmount = savedBin;
        drevInventory_calls.setAvailable = savedAvailable;
        memcpy(drevGameState, savedGame, sizeof savedGame);
        drevPlayer_pLocalThing = nullptr;
        drevPlayer_pLocal = nullptr;
        stdNet_bIsHost = 0;
    }

    // What the console prints is recorded instead of shown.
    void Capture()
    {
        drevConsole_calls.printWide = RecordWide;
        drevConsole_calls.print = RecordNarrow;
    }

    // Puts back the print hooks saved in SetUp. TerminalLinesRunThroughTheConsole calls it early,
    // so the engine console's answer reaches qxConsole_state's line list instead of gFx.
    void Release()
    {
        drevConsole_calls.print = savedPrint;
        drevConsole_calls.printWide = savedPrintWide;
    }

    // The plain word of cheat n, recovered from its stored scramble.
    static std::string Word(int n)
    {
        // qxConsole_GetCheatWord fills the buffer with the stored, still scrambled bytes and
        // returns their count, and Unscramble restores them in place. The stored words are checked
        // to be at most 10 bytes, within these 16.
        uint8_t bytes[16];
        int length = qxConsole_GetCheatWord(n, bytes);
        qxConsole_Unscramble(bytes, length);
        return std::string((const char*)bytes, (size_t)length);
    }

    int Cheat(int n, const std::string& rest = "")
    {
        // Builds the word, then one blank and rest only when rest is non-empty. It returns
        // TryCheat's result, which the tests expect to be 1 whenever the word is recognised.
        std::string line = Word(n) + (rest.empty() ? "" : " " + rest);
        return qxConsole_TryCheat(line.c_str());
    }

    int Execute(const char* text)
    {
        // Copies the text into a writable local buffer before handing it to drevConsole_Execute.
        // snprintf cuts anything past 255 characters.
        char line[256];
        snprintf(line, sizeof line, "%s", text);
        return drevConsole_Execute(line);
    }
};

// Cheat indices in the order qxConsole_GetCheatWord numbers them. The tests pass these values
// straight to it as n.
enum Cheat {
    kDisableAI, kFly, kInvul, kWarp, kActivate, kSlowmo, kJump, kEndLevel, kAllWeapons, kAllItems, kFullPowers,
    kLevelUp, kHeal, kFullMap, kFullMana, kLevelWarp,
};

// Samples include one byte, 31 bytes and bytes with the high bit set. For each, Scramble must
// change the bytes and Unscramble must restore them. Then every stored word must be 1 to 10
// lower-case letters, all words must differ, and the count must equal QXCONSOLE_NUM_CHEATS.
TEST_F(ConsoleCheatTest, ScrambleRoundTripsAndStoredWordsAreDistinct)
{
    const std::vector<std::string> kWords = {"a", "ab", "hello", std::string(31, 'z'), "\x01\xff\x80x"};
    for (const std::string& w : kWords) {
        std::vector<uint8_t> bytes(w.begin(), w.end());
        qxConsole_Scramble(bytes.data(), (int)bytes.size());
        EXPECT_NE(std::string(bytes.begin(), bytes.end()), w);
        qxConsole_Unscramble(bytes.data(), (int)bytes.size());
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), w);
    }
    std::set<std::string> words;
    for (int n = 0; n < QXCONSOLE_NUM_CHEATS; n++) {
        std::string w = Word(n);
        EXPECT_GE(w.size(), 1u);
        EXPECT_LE(w.size(), 10u);
        EXPECT_TRUE(std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; })) << n;
        words.insert(w);
    }
    EXPECT_EQ(words.size(), (size_t)QXCONSOLE_NUM_CHEATS);
    EXPECT_EQ(qxConsole_numCheats, QXCONSOLE_NUM_CHEATS);
}

// The line is lower-cased, its first word taken (comma, blank, tab, line
// ends separate) and cut at 31 characters.
TEST_F(ConsoleCheatTest, TryCheatReadsTheFirstWordOfTheLine)
{
    // The full-mana word is used because that cheat sets only bin 14, so one entry in bin 14 shows
    // it ran. The word followed by 40 q's still fails after the 31-character cut, since the cut
    // word is not the stored word. The 500-character line checks that a long line is handled.
    std::string w = Word(kFullMana);
    std::string upper = w;
    for (char& c : upper)
        c = (char)toupper((unsigned char)c);
    struct Row {
        std::string line;
        int ran;
    };
    const Row kRows[] = {
        {w, 1}, {upper, 1}, {"  " + w + ", extra", 1}, {"\t" + w + "\r\n", 1}, {w + ",", 1},
        {w.substr(0, w.size() - 1), 0}, {w + "x", 0}, {"say " + w, 0}, {"", 0}, {" , ", 0},
        {w + std::string(40, 'q'), 0}, {std::string(500, 'k'), 0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.line);
        gFx = Effects{};
        EXPECT_EQ(qxConsole_TryCheat(row.line.c_str()), row.ran);
        // The count is 1 exactly when the cheat ran and 0 when the line was rejected.
        EXPECT_EQ(gFx.bins.count(14), (size_t)row.ran);
    }
    EXPECT_EQ(qxConsole_TryCheat(nullptr), 0);
}

TEST_F(ConsoleCheatTest, EachCheatSetsItsBins)
{
    using Bins = std::map<int, float>;
    struct Row {
        int cheat;
        Bins bins;
        std::set<int> available;
        std::string printed;
        std::vector<int> ranks;
    };
    // Weapons sets three groups of bins to 1, 100 or 500. Items sets bin 40 to 9 and bins 41 to 57
    // to 1, and marks 40 to 57 available. Full powers sets bin 20 to 8, bin 14 to 400 and eighteen
    // further bins to 4, marks those eighteen available, and asks for rank 8.
    Bins weapons;
    for (int b : {122, 123, 126, 127, 129, 131, 132, 133, 135, 137, 138, 140})
        weapons[b] = 1;
    for (int b : {124, 128, 130, 134, 13, 14, 15, 90, 91})
        weapons[b] = 100;
    for (int b : {11, 12, 92})
        weapons[b] = 500;
    Bins items{{40, 9}};
    std::set<int> itemsAvailable;
    for (int b = 40; b <= 57; b++) {
        itemsAvailable.insert(b);
        if (b > 40)
            items[b] = 1;
    }
    Bins powers{{20, 8}, {14, 400}};
    std::set<int> powersAvailable;
    for (int b : {19, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 33, 34, 35, 36, 37, 38, 39}) {
        powers[b] = 4;
        powersAvailable.insert(b);
    }
    const Row kRows[] = {
        {kAllWeapons, weapons, {}, "GAME_ALLWEAPONS", {}},
        {kAllItems, items, itemsAvailable, "GAME_ALLITEMS", {}},
        {kFullPowers, powers, powersAvailable, "GAME_UBERVAEL", {8}},
        {kHeal, Bins{{60, 200}}, {}, "GAME_HEAL", {}},
        {kFullMana, Bins{{14, 400}}, {}, "GAME_MANA", {}},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(Word(row.cheat));
        gFx = Effects{};
        EXPECT_EQ(Cheat(row.cheat), 1);
        EXPECT_EQ(gFx.bins, row.bins);
        EXPECT_EQ(gFx.available, row.available);
        // Each cheat prints exactly one line, and the expected text is the listed string-table
        // key.
        EXPECT_EQ(gFx.printed, std::vector<std::string>{row.printed});
        EXPECT_EQ(gFx.ranks, row.ranks);
    }
    // Checked once after all rows: the starting health of 10 has been raised to the maxHealth of
    // 150 set in SetUp.
    EXPECT_EQ(local.actor.health, 150.0f);
}

// Level up climbs 1..4 and starts again at 1; rank, mana and powers follow.
TEST_F(ConsoleCheatTest, LevelUpCyclesThroughFourSteps)
{
    // At step n the cheat asks for rank 2n and sets bin 20 to 2n, bin 14 to 100n, and six power
    // bins to n. For example, step 3 gives rank 6, bin 14 = 300 and bin 21 = 3. The fifth call
    // shows the count wrapping back to 1.
    for (int step : {1, 2, 3, 4, 1}) {
        SCOPED_TRACE(step);
        gFx = Effects{};
        Cheat(kLevelUp);
        EXPECT_EQ(gFx.ranks, std::vector<int>{step * 2});
        EXPECT_EQ(gFx.bins[20], step * 2.0f);
        EXPECT_EQ(gFx.bins[14], step * 100.0f);
        for (int b : {21, 25, 29, 31, 33, 34})
            EXPECT_EQ(gFx.bins[b], (float)step) << b;
        // Bins 30 and 35 belong to full powers but are left alone by level up.
        EXPECT_EQ(gFx.bins.count(30), 0u);
        EXPECT_EQ(gFx.bins.count(35), 0u);
        EXPECT_EQ(gFx.printed, std::vector<std::string>{"GAME_LEVELUP"});
    }
}

TEST_F(ConsoleCheatTest, FullMapTogglesTheMapFlags)
{
    // The values go 0x1, then 0x43, then back to 0x1. This shows each use flips the 0x42 bits and
    // leaves bit 0x1 as it was.
    drevGameState[DREVGAME_MAP] = 0x1;
    Cheat(kFullMap);
    EXPECT_EQ(drevGameState[DREVGAME_MAP], 0x43u);
    Cheat(kFullMap);
    EXPECT_EQ(drevGameState[DREVGAME_MAP], 0x1u);
}

// In a multiplayer session every cheat is found and does nothing.
TEST_F(ConsoleCheatTest, NoCheatActsInASession)
{
    // Each cheat gets arguments under which it would act outside a session. Warp gets three
    // numbers, level warp gets level 2 of a loaded episode, and the rest get "on". Every cheat is
    // still reported as recognised (1), yet no bin, print, rank, map bit, debug bit, health or
    // target changes.
    drevGameState[DREVGAME_SESSION] = DREVGAME_MULTIPLAYER;
    drevGameState[DREVGAME_MAP] = 0x1;
    // Static, because the captureless lambda below can only reach a variable with static storage.
    static int ranks;
    ranks = 0;
    qxMainState_calls.playerUpdateRank = [] { ranks++; };
    // A two-level episode, so level warp has a level 2 to reach. The record points at this stack
    // array, and TearDown clears it.
    qxEpisodeEntry entries[2] = {{0, 0, 1, QXEPISODE_LEVEL, "one.lvl", 0, 0, 1, -1},
                                 {1, 0, 2, QXEPISODE_LEVEL, "two.lvl", 0, 0, -1, -1}};
    qxMainState_state.episode = qxEpisodeRec{0, 2, 0, entries};
    qxMainState_state.target[0] = '\0';
    for (int n = 0; n < QXCONSOLE_NUM_CHEATS; n++) {
        SCOPED_TRACE(Word(n));
        EXPECT_EQ(Cheat(n, n == kWarp ? "1 2 3" : n == kLevelWarp ? "2" : "on"), 1);
    }
    EXPECT_TRUE(gFx.bins.empty());
    EXPECT_TRUE(gFx.available.empty());
    EXPECT_TRUE(gFx.printed.empty());
    EXPECT_TRUE(gFx.ranks.empty());
    EXPECT_EQ(ranks, 0);
    EXPECT_EQ(drevGameState[DREVGAME_MAP], 0x1u);
    EXPECT_EQ(drevGameState[DREVGAME_DEBUG], 0u);
    EXPECT_EQ(local.actor.health, 10.0f);
    EXPECT_STREQ(qxMainState_state.target, "");
}

// The debug toggles read "on"/"1" and "off"/"0" after the word.
TEST_F(ConsoleCheatTest, DebugTogglesReadOnAndOff)
{
    struct Row {
        int cheat;
        uint32_t bit;
    };
    for (Row row : {Row{kDisableAI, DREVDEBUG_AI_OFF}, Row{kSlowmo, DREVDEBUG_SLOW_MOTION}}) {
        SCOPED_TRACE(Word(row.cheat));
        // Both spellings of each state are tried, alternating on and off, so a toggle that ignored
        // its argument would fail at least one row.
        for (auto [word, on] : {std::pair{"on", true}, {"0", false}, {"1", true}, {"off", false}}) {
            Cheat(row.cheat, word);
            EXPECT_EQ((drevGameState[DREVGAME_DEBUG] & row.bit) != 0, on) << word;
        }
    }
}

// A level number warps only with an episode loaded.
TEST_F(ConsoleCheatTest, LevelWarpNeedsAnEpisode)
{
    // With no episode loaded, the word is still recognised but sets no target. "nothing" is not a
    // level number. "2" selects entry 1, since current counts from 0, and copies that entry's file
    // name into target.
    qxMainState_state.target[0] = '\0';
    EXPECT_EQ(Cheat(kLevelWarp, "2"), 1);
    EXPECT_STREQ(qxMainState_state.target, "");
    qxEpisodeEntry entries[2] = {{0, 0, 1, QXEPISODE_LEVEL, "one.lvl", 0, 0, 1, -1},
                                 {1, 0, 2, QXEPISODE_LEVEL, "two.lvl", 0, 0, -1, -1}};
    qxMainState_state.episode = qxEpisodeRec{0, 2, 0, entries};
    Cheat(kLevelWarp, "nothing");
    EXPECT_STREQ(qxMainState_state.target, "");
    Cheat(kLevelWarp, "2");
    EXPECT_EQ(qxMainState_state.episode.current, 1);
    EXPECT_STREQ(qxMainState_state.target, "two.lvl");
}

// "team" acts only in a team game with automatic teams and a team 1 to 4.
TEST_F(ConsoleCheatTest, TeamCommandOnlyInATeamSession)
{
    // Static for the captureless lambda. The rows show that only a multiplayer session with flags
    // 0x101 and a team from 1 to 4 sends anything; flags 0x1 or 0x100 alone do not. Each accepted
    // team command also sends exactly one chat line.
    static int flags;
    qxMainState_calls.multiGameFlags = [] { return flags; };
    struct Row {
        bool session;
        int flags;
        const char* line;
        std::vector<int> teams;
    };
    const Row kRows[] = {
        {false, 0x101, "team 2", {}}, {true, 0x1, "team 2", {}},   {true, 0x100, "team 2", {}},
        {true, 0x101, "team 0", {}},  {true, 0x101, "team 5", {}}, {true, 0x101, "team", {}},
        {true, 0x101, "team 2", {2}}, {true, 0x101, "team 4", {4}},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.line);
        gFx = Effects{};
        flags = row.flags;
        drevGameState[DREVGAME_SESSION] = row.session ? (uint32_t)DREVGAME_MULTIPLAYER : 0u;
        Execute(row.line);
        EXPECT_EQ(gFx.teams, row.teams);
        EXPECT_EQ(gFx.chats.size(), row.teams.size());
    }
}

// The team message's text is a format from the string table: it goes
// through the checked formatter with the name and the team, and one that
// asks for anything else (or %n) is sent as it stands.
TEST_F(ConsoleCheatTest, TeamMessageFormatIsChecked)
{
    qxMainState_calls.multiGameFlags = [] { return 0x101; };
    drevGameState[DREVGAME_SESSION] = DREVGAME_MULTIPLAYER;
    const char16_t kName[] = u"Ria";
    // sizeof kName includes the terminating zero, so the name is copied as a complete string.
    memcpy(player.name, kName, sizeof kName);
    struct Row {
        const char* format;
        const char* sent;
    };
    // With the name Ria and team 3, the first format gives "Ria joins Blue", so team 3 is named
    // from GUI_BLUE. Formats with %n, with %d, or with a third %s are sent unformatted.
    const Row kRows[] = {
        {"%s joins %s", "Ria joins Blue"},
        {"%s joins %s%n", "%s joins %s%n"},
        {"%s joins %d", "%s joins %d"},
        {"%s %s %s", "%s %s %s"},
    };
    const std::string folder = genCore_TempDir("teamfmt");
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.format);
        const std::string path = folder + "/strings.uni";
        ASSERT_TRUE(genCore_WriteFile(path, genText_StrTable({{"HUD_CHANGETEAM", 1, row.format},
                                                              {"GUI_BLUE", 2, "Blue"}})));
        // The previous row's table is freed before the new file is loaded, and the last one is
        // freed after the loop.
        stdStrTable_Free(&qxStrings_table);
        ASSERT_EQ(stdStrTable_Load(&qxStrings_table, path.c_str()), 1);
        gFx = Effects{};
        Execute("team 3");
        EXPECT_EQ(gFx.chats, std::vector<std::string>{row.sent});
    }
    stdStrTable_Free(&qxStrings_table);
}

TEST_F(ConsoleCheatTest, ToggleAndVersionCommands)
{
    // Each command flips its flag: frameRate goes from 0 to 1 and dispStats from 1 to 0. The
    // version line must start with "Kelvane v1.0d ".
    qxMain_devOptions.frameRate = 0;
    qxMain_devOptions.dispStats = 1;
    Execute("framerate");
    Execute("dispstats");
    EXPECT_EQ(qxMain_devOptions.frameRate, 1);
    EXPECT_EQ(qxMain_devOptions.dispStats, 0);
    Execute("version");
    ASSERT_FALSE(gFx.printed.empty());
    EXPECT_EQ(gFx.printed.back().rfind("Kelvane v1.0d ", 0), 0u);

    // In a multiplayer session, endlevel is sent only once stdNet_bIsHost is set.
    drevGameState[DREVGAME_SESSION] = DREVGAME_MULTIPLAYER;
    Execute("endlevel");
    EXPECT_EQ(gFx.endLevels, 0); // not the host
    stdNet_bIsHost = 1;
    Execute("endlevel");
    EXPECT_EQ(gFx.endLevels, 1);
}

// Developer mode alone opens no window.
TEST_F(ConsoleCheatTest, WindowOnlyWithDevModeAndWindowGui)
{
    // SetUp already started the console under the saved options, so it is shut down and restarted
    // for the new dev options to take effect. A handle of 0 means no terminal window was opened.
    qxConsole_Shutdown();
    qxMain_devOptions.devMode = 1;
    qxMain_devOptions.windowGUI = 0;
    ASSERT_EQ(qxConsole_Startup(), 1);
    EXPECT_EQ(platTermDialog_Handle(), 0u);
    EXPECT_EQ(Execute("framerate"), 1); // commands still come through the engine console
}

// A line typed on the terminal is echoed ">line" and run by the engine
// console; the window's list keeps 50 lines; the end of input ends only
// the input.
TEST_F(ConsoleCheatTest, TerminalLinesRunThroughTheConsole)
{
    // The read end of a pipe serves as the terminal's input. Poll returns how many complete lines
    // it ran: two here, with the trailing "\r" dropped. The unterminated "fram" waits until
    // "erate\n" completes it, which toggles frameRate back to 0. The 3000-character line is echoed
    // as ">" followed by 2046 characters. After the write end closes, Poll keeps returning -1
    // while the window stays open. Sixty prints leave 50 entries in its list.
    qxConsole_Shutdown();
    Release();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    platTermDialog_SetInput(fds[0]);
    platTermDialog_SetOutput([](const char* line) { gShown.push_back(line); });
    qxMain_devOptions.devMode = 1;
    qxMain_devOptions.windowGUI = 1;
    qxMain_devOptions.frameRate = 0;
    ASSERT_EQ(qxConsole_Startup(), 1);
    ASSERT_NE(platTermDialog_Handle(), 0u);

    const char kTyped[] = "framerate\r\nnosuchcommand\nfram";
    ASSERT_EQ(write(fds[1], kTyped, sizeof kTyped - 1), (ssize_t)(sizeof kTyped - 1));
    EXPECT_EQ(platTermDialog_Poll(), 2);
    EXPECT_EQ(qxMain_devOptions.frameRate, 1);
    EXPECT_EQ(gShown, (std::vector<std::string>{">framerate", ">nosuchcommand"}));
    // The engine console's own answer is a 16-bit line: a message line only.
    ASSERT_EQ(qxConsole_state.numLines, 3);
    EXPECT_EQ(Narrow(qxConsole_state.aLines[1].text), ">nosuchcommand");
    EXPECT_NE(Narrow(qxConsole_state.aLines[2].text).find("RECOGNIZED"), std::string::npos);
    EXPECT_EQ(platTermDialog_Poll(), 0); // nothing waiting: no block

    ASSERT_EQ(write(fds[1], "erate\n", 6), 6);
    EXPECT_EQ(platTermDialog_Poll(), 1);
    EXPECT_EQ(qxMain_devOptions.frameRate, 0);
    // A line past the edit line's size is cut to it.
    gShown.clear();
    const std::string longLine(3000, 'w');
    ASSERT_EQ(write(fds[1], (longLine + "\n").data(), longLine.size() + 1), (ssize_t)longLine.size() + 1);
    EXPECT_EQ(platTermDialog_Poll(), 1);
    ASSERT_FALSE(gShown.empty());
    EXPECT_EQ(gShown[0], ">" + std::string(2046, 'w'));
    close(fds[1]);
    EXPECT_EQ(platTermDialog_Poll(), -1);
    EXPECT_EQ(platTermDialog_Poll(), -1);
    EXPECT_NE(platTermDialog_Handle(), 0u);

    for (int i = 0; i < 60; i++)
        qxConsole_PrintNarrow("line");
    EXPECT_EQ(platWindow_ListBoxGetCount(platTermDialog_ListBox()), 50);
    close(fds[0]);
}

} // namespace
