/*
 * Tests the multiplayer layer on a fake network: game start, silence timeouts, kicks, chat,
 * scoring, lobby result reports, and the host's join sequence with its checks on every session
 * record that arrives. MultiTest builds on NetWorldFixture and resets the multiplayer globals. It
 * collects console output in gShown and answers transport membership queries from gListed. Each
 * test drives the code through Handle, Deliver, Tick and the public drevMulti calls, then inspects
 * sent datagrams, log lines and player slots. JoinTest makes this machine a host with two free
 * starting slots, and FourPlayerTest swaps in a four-start level; the record builders write
 * payloads field by field so single bytes can be corrupted.
 */
#include "Net/drevMulti.h"

#include "Engine/drevEvent.h"
#include "Gameplay/drevConsole.h"
#include "General/stdUtil.h"
#include "Net/drevMultiInternal.h"
#include "Net/drevNetThing.h"
#include "Net/drevNetWorld.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "Platform/platNet.h"
#include "Win95/stdNet.h"
#include "World/drevThing.h"
#include "genCore.h"
#include "netTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>

namespace {

// Every line the console was asked to print, narrowed to 8-bit text and kept in order; SetUp
// clears it, and so do tests before the step they check.
std::vector<std::string> gShown;
// Network ids the transport counts as listed: the transportLists spy answers 1 for an id in the
// set and 0 otherwise, so erasing or inserting an id decides how a join request or a PLAYERIDS
// record naming that machine is treated.
std::set<int> gListed;

// Converts through a fixed 512-byte buffer whose size is passed along, so the conversion is
// bounded by it.
std::string Narrow(const char16_t* text)
{
    char out[512];
    stdUtil_WideToChar(out, text, sizeof out);
    return out;
}

// The demo level in a session: this machine is player 0 (id 100), player 1
// is id 101. Whether this machine hosts is up to each test.
struct MultiTest : NetWorldFixture {
    // Resets the multiplayer globals before seating players, so one test's mode flags, host id or
    // ended session cannot reach the next. The spies are captureless lambdas turned into plain
    // function pointers by unary plus, which is why they write to namespace globals instead of
    // capturing members.
    void SetUp() override
    {
        NetWorldFixture::SetUp();
        gShown.clear();
        gListed = {100, 101, 102, 103, 104, 200, 201, 202};
        drevMulti_state = drevMultiState{};
        drevMulti_modeFlags = 0;
        drevMulti_bSessionOver = 0;
        drevMulti_hostId = 0;
        Spy(&drevConsole_calls.printWide, +[](const char16_t* text) { gShown.push_back(Narrow(text)); });
        Spy(&drevConsole_calls.print, +[](const char* text) { gShown.push_back(text); });
        Spy(&drevMultiJoin_calls.transportLists, +[](int id) { return (int)gListed.count(id); });
        // Each existing slot n becomes an in-use, connected player with net id 100 + n that spoke
        // at the current clock, so silence timers start now and all scores start at zero.
        for (int n = 0; n < drevPlayer_numPlayers; n++) {
            drevPlayer_aPlayers[n].netId = 100 + n;
            drevPlayer_aPlayers[n].flags |= DREVPLAYER_IN_USE | DREVPLAYER_CONNECTED;
            drevPlayer_aPlayers[n].lastMessageMs = drevClock.totalMs;
            drevPlayer_aPlayers[n].kills = drevPlayer_aPlayers[n].killed = drevPlayer_aPlayers[n].suicides = 0;
            drevPlayer_aPlayers[n].team = 0;
        }
        SetName(0, u"Ash");
        SetName(1, u"Birch");
        drevMulti_state.ownId = 100;
        drevMulti_state.bActive = 1;
    }
    // drevMulti_bHost is cleared here because Host() sets it and SetUp does not; the game state
    // goes back to running because several tests end the level.
    void TearDown() override
    {
        drevMulti_state = drevMultiState{};
        drevMulti_bHost = 0;
        drevMulti_modeFlags = 0;
        drevGameState[DREVGAME_STATE] = DREVGAME_RUNNING;
        NetWorldFixture::TearDown();
    }
    // Copies up to and including the terminator with no length bound, so callers pass names that
    // fit the slot's name field.
    static void SetName(int n, const char16_t* name)
    {
        size_t i = 0;
        for (; name[i]; i++)
            drevPlayer_aPlayers[n].name[i] = name[i];
        drevPlayer_aPlayers[n].name[i] = 0;
    }
    // Sets the four host markers together, all naming id 100, this machine: the game's host flag,
    // the transport's host flag, the host id the game checks senders against, and the fake
    // network's host id.
    void Host()
    {
        drevMulti_bHost = 1;
        drevMulti_state.bTransportHost = 1;
        drevMulti_hostId = 100;
        gNet.hostNetId = 100;
    }
    // Moves game time only; nothing is ticked, so callers follow with drevMulti_Tick or
    // drevMulti_KeepAlive.
    void Advance(uint32_t ms)
    {
        drevMain_SetGameTime(drevClock.totalMs + ms);
    }
    // The level ends ms of game time from now, not a millisecond earlier.
    void ExpectLevelEndsIn(uint32_t ms)
    {
        // For ms = 5000 the first check runs at 4999 ms and the second at 5000 ms; the 16 passed
        // to each tick does not move the end time.
        Advance(ms - 1);
        drevMulti_Tick(16);
        EXPECT_NE(drevGameState[DREVGAME_STATE], (uint32_t)DREVGAME_ENDED);
        Advance(1);
        drevMulti_Tick(16);
        EXPECT_EQ(drevGameState[DREVGAME_STATE], (uint32_t)DREVGAME_ENDED);
    }
    // Matches whole lines exactly, so a line with extra text around the wanted one does not count.
    bool Shown(const std::string& text) const
    {
        for (const std::string& s : gShown)
            if (s == text)
                return true;
        return false;
    }
};

// Runs the same start once as host and once as client on a freshly loaded world; actors are
// counted first so the test fails at once on a level without any.
TEST_F(MultiTest, StartingTheGameRemovesActorsAndAClientLeavesEveryOtherThingToTheHost)
{
    for (bool bHost : {true, false}) {
        SCOPED_TRACE(bHost);
        Fresh();
        drevMulti_state.bTransportHost = bHost;
        int actors = 0, others = 0;
        // Indices run up to lastThing inclusive, and empty slots, for which drevThing_GetByIndex
        // yields null, are skipped.
        for (int i = 0; i <= world->lastThing; i++)
            if (drevThingRec* t = drevThing_GetByIndex(i))
                (t->type == DREVTHING_ACTOR ? actors : others)++;
        ASSERT_GT(actors, 0);
        drevMulti_StartGame();
        EXPECT_TRUE(drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER);
        int remote = 0, left = 0;
        for (int i = 0; i <= world->lastThing; i++)
            if (drevThingRec* t = drevThing_GetByIndex(i)) {
                EXPECT_NE(t->type, DREVTHING_ACTOR);
                left++;
                remote += (t->flags & DREVTHING_REMOTE) != 0;
            }
        EXPECT_EQ(left, others);
        // On the host no remaining thing is marked remote; on a client every non-actor thing left
        // is.
        EXPECT_EQ(remote, bHost ? 0 : others);
        // Clears the session bits so the next pass starts outside a multiplayer game.
        drevGameState[DREVGAME_SESSION] = 0;
    }
}

// What changed before the game started is not sent: every machine loads the same level.
TEST_F(MultiTest, StartingTheGameEmptiesTheChangeQueuesWithoutSendingThem)
{
    Host();
    // A non-actor is chosen because StartGame removes actors, which would make a queued actor's
    // entry vanish for another reason.
    drevThingRec* thing = nullptr;
    for (int i = 0; i <= world->lastThing && !thing; i++)
        if (drevThingRec* t = drevThing_GetByIndex(i); t && t->type != DREVTHING_ACTOR)
            thing = t;
    ASSERT_NE(thing, nullptr);
    drevThing_QueueSync(thing, DREVTHING_SYNC_FULL | DREVTHING_SYNC_POS);
    drevSurface_QueueSync(&world->aSurfaces[0]);
    drevSector_QueueSync(&world->aSectors[0], 1);
    ASSERT_GT(drevThing_NumQueued(), 0);
    ASSERT_EQ(drevSurface_NumQueued(), 1);
    ASSERT_EQ(drevSector_NumQueued(), 1);

    // The queues empty, but the surface and sector keep their sync flags, which a later join reads
    // to send changed state to the newcomer.
    drevMulti_StartGame();
    EXPECT_EQ(drevThing_NumQueued(), 0);
    EXPECT_EQ(drevSurface_NumQueued(), 0);
    EXPECT_EQ(drevSector_NumQueued(), 0);
    EXPECT_TRUE(world->aSurfaces[0].flags & DREVSURFACE_SYNC) << "a joiner still gets the changed surface";
    EXPECT_TRUE(world->aSectors[0].flags & DREVSECTOR_SYNC);
    // Clearing the sent log first isolates whatever the first tick after the start sends.
    gNet.sent.clear();
    drevMulti_Tick(16);
    for (uint16_t id : {(uint16_t)DREVNETMSG_FULLTHING, (uint16_t)DREVNETMSG_THINGPOS,
                        (uint16_t)DREVNETMSG_SURFACESTATE, (uint16_t)DREVNETMSG_SECTORSTATE})
        EXPECT_TRUE(SentWithId(id).empty()) << id;
}

TEST_F(MultiTest, SilenceOf45SecondsKicksOnTheHostAndEndsTheClientsLevelFiveSecondsLater)
{
    // Host side: player 1's last message is stamped now, then exactly 45000 ms pass before the
    // first check and one more before the second.
    Host();
    drevPlayer_aPlayers[1].lastMessageMs = drevClock.totalMs;
    Advance(45000);
    drevMulti_KeepAlive(0, nullptr);
    EXPECT_TRUE(gNet.kicked.empty()) << "45 s exactly is not yet silence";
    Advance(1);
    drevMulti_KeepAlive(0, nullptr);
    ASSERT_EQ(gNet.kicked, std::vector<int>{101});
    EXPECT_TRUE(Shown("Birch_HAS_LEFT_THE_GAME"));
    EXPECT_FALSE(drevPlayer_aPlayers[1].flags & DREVPLAYER_IN_USE);

    // The client: its host (player 0) falls silent.
    drevMulti_bHost = 0;
    // The same machine now plays a client whose host is player 0 (id 100); the host's stamp is
    // renewed and 45001 ms pass, one past the limit.
    drevMulti_state.bTransportHost = 0;
    drevMulti_hostId = 100;
    gShown.clear();
    drevPlayer_aPlayers[0].lastMessageMs = drevClock.totalMs;
    Advance(45001);
    drevMulti_KeepAlive(0, nullptr);
    EXPECT_TRUE(Shown("SERVER_LEFT_GAME"));
    // After SERVER_LEFT_GAME is shown, the level ends exactly 5000 ms later.
    ExpectLevelEndsIn(5000);
}

// Little-endian bytes of v; Word(100) is {100, 0, 0, 0}.
std::vector<uint8_t> Word(uint32_t v) { return {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)}; }

TEST_F(MultiTest, KicksAreTakenFromTheHostAlone)
{
    // Id 101 (player 1) is the host here, which makes this machine a client.
    drevMulti_hostId = 101;
    gNet.hostNetId = 101;
    // A kick naming id 100 from 102 returns 0 and shows nothing; the same record from 101, the
    // host, returns 1 and shows MULTI_EJECTED.
    EXPECT_EQ(Handle(DREVNETMSG_KICK, Word(100), 102), 0);
    EXPECT_FALSE(Shown("MULTI_EJECTED"));
    EXPECT_EQ(Handle(DREVNETMSG_KICK, Word(100), 101), 1);
    EXPECT_TRUE(Shown("MULTI_EJECTED"));
    // A kick ends the level after the same 5000 ms as a silent host.
    Advance(5000);
    drevMulti_Tick(16);
    EXPECT_EQ(drevGameState[DREVGAME_STATE], (uint32_t)DREVGAME_ENDED);
}

// The host's transport lets this machine go (its own player destroyed): the
// player is told as by a kick, once, and the level ends as when the host
// leaves; the own slot is not taken for another player's that left.
TEST_F(MultiTest, AMachineItsHostLetsGoIsToldAndItsLevelEnds)
{
    drevMulti_hostId = 101;
    gNet.hostNetId = 101;
    // The second call checks that a repeat is ignored: one message, no departure line, and slot 0
    // still in use.
    drevMulti_PlayerLeft(100);
    drevMulti_PlayerLeft(100);
    EXPECT_EQ(std::count(gShown.begin(), gShown.end(), "MULTI_EJECTED"), 1);
    EXPECT_FALSE(Shown("Ash_HAS_LEFT_THE_GAME"));
    EXPECT_TRUE(drevPlayer_aPlayers[0].flags & DREVPLAYER_IN_USE);
    ExpectLevelEndsIn(5000);
}

// Layout: signed 16-bit recipient count, one signed 32-bit number per recipient, signed 32-bit
// sender, unsigned 32-bit length counting the terminating zero, then the text and its zero. By
// default player 1 sends to -1.
std::vector<uint8_t> Chat(const std::string& text, int sender = 1, std::vector<int32_t> to = {-1})
{
    stdByteWriter w;
    w.S16((int16_t)to.size());
    for (int32_t t : to)
        w.S32(t);
    w.S32(sender);
    w.U32((uint32_t)text.size() + 1);
    w.Bytes(text.c_str(), text.size() + 1);
    return w.bytes;
}

TEST_F(MultiTest, ChatShowsTextThroughTheCheckedFormatAndTauntsPlayInsteadOfShowing)
{
    // This machine is player 0: "%n%s%s" addressed to it is shown verbatim, so the text is never
    // used as a format; a line for players 1 and 2 only shows nothing, and neither do the two
    // texts naming .wav files, upper case or with a path.
    const struct {
        std::string text;
        std::vector<int32_t> to;
        const char* shown; // null: nothing shown
    } cases[] = {
        {"hello", {-1}, "Birch_SAYS_hello"},
        {"%n%s%s", {0}, "Birch_SAYS_%n%s%s"},
        {"not for me", {1, 2}, nullptr},
        {"TAUNT.WAV", {-1}, nullptr},
        {"..\\up.wav", {-1}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        gShown.clear();
        // Every case is accepted with 1, whether or not anything is shown.
        EXPECT_EQ(Handle(DREVNETMSG_CHAT, Chat(c.text, 1, c.to)), 1);
        if (c.shown)
            EXPECT_TRUE(Shown(c.shown)) << ::testing::PrintToString(gShown);
        else
            EXPECT_TRUE(gShown.empty()) << ::testing::PrintToString(gShown);
    }
}

TEST_F(MultiTest, ChatRecordsOutsideTheirLimitsAreRefused)
{
    // "abc" gets length 4 with its zero last; overwriting that last byte with 'd' keeps the
    // declared length but leaves no terminator.
    std::vector<uint8_t> unterminated = Chat("abc");
    unterminated.back() = 'd';
    // For "" the length field holds 1; with one recipient it starts at byte 2 + 4 + 4 = 10, and
    // zeroing that low byte makes the length 0.
    std::vector<uint8_t> zeroLength = Chat("");
    zeroLength[2 + 4 + 4] = 0;
    // "text of 129" is 128 characters plus the zero, a length of 129; "33 recipients" writes 33
    // entries of -1 after the count.
    const struct {
        const char* name;
        std::vector<uint8_t> record;
    } bad[] = {
        {"33 recipients", Chat("x", 1, std::vector<int32_t>(33, -1))},
        {"negative count", Chat("x", 1, std::vector<int32_t>{})},
        {"text of 129", Chat(std::string(128, 'a'))},
        {"length 0", zeroLength},
        {"no zero inside", unterminated},
        {"cut", Short(Chat("abc"))},
    };
    // bad is const, so the negative count is made on a copy: the empty recipient list's count
    // bytes become 0xFF 0xFF, read as -1, and the loop swaps that record in.
    std::vector<uint8_t> negative = bad[1].record;
    negative[0] = 0xFF;
    negative[1] = 0xFF;
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> record = c.record;
        if (std::string(c.name) == "negative count")
            record = negative;
        // Each record is refused with 0 and nothing printed.
        EXPECT_EQ(Handle(DREVNETMSG_CHAT, record), 0);
        EXPECT_TRUE(gShown.empty());
    }
}

// A line carries the name of the player whose machine sent it, or none; the
// host alone may speak for another player, and a machine that never joined
// (whose messages a joining machine still takes in) not at all.
TEST_F(MultiTest, AChatUnderAnotherPlayersNumberIsTakenFromTheHostAlone)
{
    // hostNetId 100 names this machine as host, which makes sender 101 a client; 101 makes the
    // sender the host. Sender numbers are player slots, -1 meaning nobody.
    const struct {
        const char* what;
        int hostNetId;   // this machine is 100 (player 0), the other one 101 (player 1)
        int32_t sender;  // the number in the record
        const char* shown; // null: refused
        int from = 101;
        const char* why = "another player";
    } cases[] = {
        {"a client as itself", 100, 1, "Birch_SAYS_hi"},
        {"a client as nobody", 100, -1, "hi"},
        {"a client as the host", 100, 0, nullptr},
        {"a client as a number no one has", 100, 7, nullptr},
        {"the host as itself", 101, 1, "Birch_SAYS_hi"},
        {"the host for this machine's player", 101, 0, "Ash_SAYS_hi"},
        {"a stranger as nobody", 101, -1, nullptr, 999, "has not joined"},
    };
    // Set so the stranger's record gets as far as the chat check, and cleared at the end so later
    // tests start outside a join.
    drevGameState[DREVGAME_SESSION] |= DREVGAME_JOINING;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gNet.hostNetId = c.hostNetId;
        gShown.clear();
        gLog.clear();
        // Deliver queues the datagram and ProcessIncoming runs the normal dispatch, so sender
        // checks apply; a refusal must leave exactly one log line containing the reason.
        Deliver(c.from, DREVNETMSG_CHAT, 0, Chat("hi", c.sender));
        drevNetMsg_ProcessIncoming();
        if (c.shown) {
            EXPECT_EQ(gShown, std::vector<std::string>{c.shown});
        } else {
            EXPECT_TRUE(gShown.empty()) << ::testing::PrintToString(gShown);
            ASSERT_EQ(gLog.size(), 1u);
            EXPECT_NE(gLog[0].find(c.why), std::string::npos) << gLog[0];
        }
    }
    drevGameState[DREVGAME_SESSION] &= ~DREVGAME_JOINING;
}

TEST_F(MultiTest, AChatOf200CharactersArrivesCutTo127)
{
    // Sends 200 'z' to everyone, then hands the sent payload back in as received; whichever side
    // cuts it, the line shown is "Ash_SAYS_" plus 127 characters.
    drevMulti_SendChatList(std::string(200, 'z').c_str(), 1, std::vector<int>{-1}.data(), 0);
    const std::vector<uint8_t> sent = SentWithId(DREVNETMSG_CHAT).back().payload;
    gShown.clear();
    ASSERT_EQ(Handle(DREVNETMSG_CHAT, sent), 1);
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0], "Ash_SAYS_" + std::string(127, 'z'));
}

TEST_F(MultiTest, ScoreLimitsCountTeamsInATeamGameAndPlayersOtherwise)
{
    Host();
    // With a limit of 3, Ash has 5 kills and Birch 3 suicides. In a team game both are on team 1,
    // totalling 5 - 3 = 2, under the limit, so play goes on and the time limit flag stays.
    // Otherwise Ash alone reaches it, the session ends and that flag is cleared.
    drevMulti_scoreLimit = 3;
    drevPlayer_aPlayers[0].team = 1;
    drevPlayer_aPlayers[1].team = 1;
    drevPlayer_aPlayers[0].kills = 5; // alone over the limit
    drevPlayer_aPlayers[1].suicides = 3;
    for (uint32_t team : {(uint32_t)DREVMULTI_TEAM_GAME, 0u}) {
        SCOPED_TRACE(team);
        // Reset on each pass so the second pass sees the session end fresh.
        drevMulti_bSessionOver = 0;
        drevMulti_modeFlags = DREVMULTI_SCORE_LIMIT | DREVMULTI_TIME_LIMIT | team;
        drevMulti_UpdateScores();
        EXPECT_EQ(drevPlayer_aPlayers[0].score, 5);
        EXPECT_EQ(drevMulti_bSessionOver, team ? 0 : 1);
        EXPECT_EQ(drevMulti_aTeamScores[1], team ? 2 : 0);
        EXPECT_EQ((drevMulti_modeFlags & DREVMULTI_TIME_LIMIT) != 0, team != 0);
    }
}

TEST_F(MultiTest, KillsAndSuicidesScore)
{
    Host();
    drevPlayerRec* ash = &drevPlayer_aPlayers[0];
    drevPlayerRec* birch = &drevPlayer_aPlayers[1];
    // Local player things are attached to both slots and the slots' own things put back at the
    // end, since CountDeath takes thing pointers and the slots are shared with later tests.
    drevThingRec things[2] = {};
    things[0].type = things[1].type = DREVTHING_PLAYER;
    drevThingRec* saved[2] = {ash->thing, birch->thing};
    ash->thing = &things[0];
    birch->thing = &things[1];
    // Two suicides: suicides 2, score -2.
    drevMulti_CountDeath(ash, ash->thing, ash->thing);
    drevMulti_CountDeath(ash, ash->thing, ash->thing);
    EXPECT_EQ(ash->suicides, 2);
    EXPECT_EQ(ash->score, -2);
    // Birch kills Ash: Birch's kills become 1, and Ash's killed count becomes 3, counting both
    // suicides.
    drevMulti_CountDeath(ash, ash->thing, birch->thing);
    EXPECT_TRUE(Shown("Ash_WAS_KILLED_BY_Birch"));
    EXPECT_EQ(birch->kills, 1);
    EXPECT_EQ(ash->killed, 3);
    // A death with no killer shows "_DIED"; Birch's one kill and this death leave its score at 0.
    drevMulti_CountDeath(birch, birch->thing, nullptr);
    EXPECT_TRUE(Shown("Birch_DIED"));
    EXPECT_EQ(birch->score, 0);
    ash->thing = saved[0];
    birch->thing = saved[1];
}

// A lobby results row: session name, kills, killed, suicides, team, score.
typedef std::tuple<std::u16string, int, int, int, int, int> ResultRow;

// A lobby's host whose results go to a file, on the fake network, in a
// transport of its own: the level is closed and the results reported; the
// rows the lobby reads.
std::vector<ResultRow> ReportAfterTheLevelsClose(uint32_t gameFlags)
{
    // The file lives in its own temporary directory, which is removed once the bytes are read.
    const std::string results = genCore_TempDir("results") + "/results.bin";
    // The transport state lives only for the inner block, so the report is complete and the
    // transport shut down before the file is opened.
    struct OwnTransport {
        stdNetState* state = stdNet_NewState();
        OwnTransport()
        {
            platNet_FakeEnable(true);
            stdNet_SwapState(state);
            stdNet_Startup();
        }
        ~OwnTransport()
        {
            stdNet_Shutdown();
            stdNet_SwapState(state);
            stdNet_FreeState(state);
            platNet_FakeEnable(false);
        }
    };
    {
        OwnTransport lobbyTransport;
        const std::vector<std::pair<const char*, std::string>> lobby = {
            {"VARKHOLLOW_LOBBY", "host"},       {"VARKHOLLOW_LOBBY_PLAYER", "Ash"},
            {"VARKHOLLOW_LOBBY_SESSION", "Duel"}, {"VARKHOLLOW_LOBBY_PORT", "24001"},
            {"VARKHOLLOW_LOBBY_RESULTS", results}};
        // The lobby settings go in as environment variables and are removed right after
        // connecting, so no later test sees them; with the host setting, the connect is expected
        // to return 1.
        for (const auto& [name, value] : lobby)
            setenv(name, value.c_str(), 1);
        char16_t session[STDNET_SESSION_NAME_CHARS], player[STDNET_NAME_CHARS];
        const int role = stdNet_LobbyConnect(session, player);
        for (const auto& entry : lobby)
            unsetenv(entry.first);
        EXPECT_EQ(role, 1) << stdNet_LobbyError();
        // Closing the level first empties the player count, as checked, so the report cannot rely
        // on the live count.
        drevMain_CloseLevel();
        EXPECT_EQ(drevPlayer_numPlayers, 0);
        drevMulti_ReportResults();
    }
    std::ifstream file(results, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(std::filesystem::path(results).parent_path());
    stdByteReader r((const uint8_t*)bytes.data(), bytes.size());
    // Skips a 40-byte header, then reads the size, the game flags, 20 more bytes and a 16-bit row
    // count. Each row is a 32-unit UTF-16 name (64 bytes) plus 12 bytes of four 16-bit counts and
    // a 32-bit score, so two rows give 4 + 20 + 2 + 2 × 76 = 178.
    r.Skip(4 + 4 + 16 + 16);
    const uint32_t size = r.U32();
    EXPECT_EQ(r.U32(), gameFlags);
    r.Skip(20);
    const int count = r.U16();
    EXPECT_EQ(size, 4u + 20 + 2 + count * (64 + 12));
    std::vector<ResultRow> rows;
    // r.Ok() stops the loop on a short file, and the check after it fails the test.
    for (int i = 0; i < count && r.Ok(); i++) {
        char16_t name[32];
        for (char16_t& c : name)
            c = r.U16();
        // The last unit is forced to zero so a name that fills its field still ends.
        name[31] = 0;
        const int kills = r.S16(), killed = r.S16(), suicides = r.S16(), team = r.S16();
        rows.emplace_back(name, kills, killed, suicides, team, (int)r.U32());
    }
    EXPECT_TRUE(r.Ok());
    return rows;
}

// Fields in row order: name, kills, killed, suicides, team, score.
const ResultRow kAsh{u"Ash's", 0, 3, 1, 2, -1}, kBirch{u"Birch's", 3, 0, 0, 1, 3}, kCedar{u"Cedar's", 1, 0, 0, 2, 1};

// Slot n joined by netId, with the row's name and scores.
void Seat(int n, int netId, const ResultRow& row)
{
    // The slot is cleared first so nothing from a previous case remains; the session name and the
    // display name both come from the row.
    drevPlayerRec& p = drevPlayer_aPlayers[n];
    drevPlayer_ClearSlot(n);
    p.flags |= DREVPLAYER_IN_USE | DREVPLAYER_CONNECTED;
    p.netId = netId;
    const std::u16string& name = std::get<0>(row);
    std::copy(name.begin(), name.end(), p.sessionName);
    p.sessionName[name.size()] = 0;
    MultiTest::SetName(n, name.c_str());
    // std::ignore skips the name, and the other five fields are assigned from the row in order.
    std::tie(std::ignore, p.kills, p.killed, p.suicides, p.team, p.score) = row;
    p.lastMessageMs = drevClock.totalMs;
}

// The level leave reports after the level's close, which empties the player
// count: the lobby still hears of everyone who played, with their scores,
// also of a player who left before the report (the leave of a player at the
// level's end may come first) and of one whose slot a newcomer took.
TEST_F(MultiTest, TheResultsReportedAfterTheLevelsCloseNameEveryoneWhoPlayed)
{
    // In "dropped as silent", 45001 ms pass after Birch's last stamp, so KeepAlive on the host
    // drops it; in the last case Cedar is seated in Birch's freed slot 1.
    struct Case {
        const char* what;
        void (*beforeTheClose)();
        std::vector<ResultRow> rows;
    } cases[] = {
        {"everyone still in the game", [] {}, {kAsh, kBirch}},
        {"Birch left before the report", [] { drevMulti_PlayerLeft(101); }, {kAsh, kBirch}},
        {"Birch was dropped as silent",
         [] {
             drevMain_SetGameTime(drevClock.totalMs + 45001);
             drevMulti_KeepAlive(0, nullptr);
         },
         {kAsh, kBirch}},
        {"Birch left and Cedar took the slot",
         [] {
             drevMulti_PlayerLeft(101);
             Seat(1, 102, kCedar);
         },
         {kAsh, kCedar, kBirch}},
    };
    // Host and lobby roles are set once; each case reloads the world, starts the game and seats
    // two players with fixed scores.
    Host();
    drevMulti_state.lobbyRole = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        drevMulti_StartGame();
        // Forced to 2 after StartGame so only slots 0 and 1 count.
        drevPlayer_numPlayers = 2;
        drevMulti_modeFlags = DREVMULTI_TIME_LIMIT;
        Seat(0, 100, kAsh);
        Seat(1, 101, kBirch);
        c.beforeTheClose();
        // With Cedar in slot 1, rows follow slot order, and Birch, who left, comes after them.
        EXPECT_EQ(ReportAfterTheLevelsClose(DREVMULTI_TIME_LIMIT), c.rows);
    }
}

TEST_F(MultiTest, TheClientsTickRateIsClampedAndTheRemovedListKeepsTheFirst256)
{
    // Pairs are (asked, got): 50 gives 100, 500 gives 300 and 200 stays, so the rate is held
    // within 100 to 300 ms.
    for (auto c : {std::pair<uint32_t, uint32_t>{50, 100}, {500, 300}, {200, 200}}) {
        drevMulti_StartClient(c.first);
        EXPECT_EQ(drevMulti_tickRateMs, c.second);
    }
    // Of 300 ids offered the list holds 256, ids 1 to 256; later ones are dropped.
    for (uint32_t id = 1; id <= 300; id++)
        drevMulti_AddRemovedThing(id);
    int n = 0;
    const uint32_t* removed = drevMulti_RemovedThings(&n);
    ASSERT_EQ(n, 256);
    EXPECT_EQ(removed[0], 1u);
    EXPECT_EQ(removed[255], 256u);
}

// ---------------------------------------------------------------- join

struct JoinTest : MultiTest {
    void SetUp() override
    {
        MultiTest::SetUp();
        Host();
        // 77 is the checksum Ask sends by default, so a plain Ask matches the host.
        drevMulti_state.checksum = 77;
        drevPlayer_numPlayers = 4;
        for (int n = 2; n < 4; n++) {
            // Assigned rather than or-ed, so slots 2 and 3 have a start but are not in use, with
            // no id or name: the two free places a joiner can get.
            drevPlayer_aPlayers[n].flags = DREVPLAYER_HAS_START;
            drevPlayer_aPlayers[n].netId = 0;
            drevPlayer_aPlayers[n].name[0] = 0;
        }
    }
    // The answers sent to id: (code, value) pairs.
    std::vector<std::pair<uint32_t, float>> Replies(int id) const
    {
        std::vector<std::pair<uint32_t, float>> out;
        for (const SentDatagram& d : SentWithId(DREVNETMSG_JOINREPLY)) {
            if (d.target != id)
                continue;
            stdByteReader r(d.payload.data(), d.payload.size());
            const uint32_t code = r.U32();
            out.push_back({code, r.F32()});
        }
        return out;
    }
    // Hands the host a join request from id and returns the handler's result; the defaults match
    // the host's level and checksum.
    int Ask(int id, const char* level = "test.qxl", uint32_t checksum = 77)
    {
        return Handle(DREVNETMSG_JOINREQUEST, netTest_JoinRequest(level, checksum), id);
    }
};

TEST_F(JoinTest, EveryAnswerCode)
{
    using Reply = std::pair<uint32_t, float>;
    // A request naming another level gets code 6.
    Ask(200, "other.qxl");
    EXPECT_EQ(Replies(200), (std::vector<Reply>{{6, 0.0f}}));
    // Checksum 78 against the host's 77 gets code 4, and slot 2 stays unnamed.
    Ask(201, "test.qxl", 78);
    EXPECT_EQ(Replies(201), (std::vector<Reply>{{4, 0.0f}}));
    EXPECT_EQ(drevPlayer_aPlayers[2].name[0], 0) << "a refused request leaves the free slot unnamed";
    // With 202 no longer listed, the host stays silent.
    gListed.erase(202);
    Ask(202);
    EXPECT_TRUE(Replies(202).empty()) << "a requester the transport does not list gets no answer";

    gListed.insert(103);
    // A first request from 103 is accepted with code 0 and 0.25; asking again gets code 0 with
    // 0.5.
    Ask(103);
    EXPECT_EQ(Replies(103), (std::vector<Reply>{{0, 0.25f}}));
    Ask(103);
    EXPECT_EQ(Replies(103).back(), (Reply{0, 0.5f}));
    // While 103's join runs, 104 gets code 1.
    Ask(104);
    EXPECT_EQ(Replies(104), (std::vector<Reply>{{1, 0.0f}}));

    // The join is stopped by hand and an end of kind 2 scheduled 100 ms ahead, which gets code 3;
    // endKind is reset afterwards so the next request is not answered for that end.
    drevMulti_state.sync.bRunning = 0;
    drevMulti_ScheduleEnd(drevClock.totalMs + 100, 2);
    Ask(104);
    EXPECT_EQ(Replies(104).back(), (Reply{3, 0.0f}));
    drevMulti_state.endKind = 0;

    // Both free starts now carry ids 302 and 303, so no place remains and 104 gets code 5.
    for (int n = 2; n < 4; n++)
        drevPlayer_aPlayers[n].netId = 300 + n;
    Ask(104);
    EXPECT_EQ(Replies(104).back(), (Reply{5, 0.0f}));

    // A player already in the table hears its slot again at once.
    gNet.sent.clear();
    // 101 already holds slot 1: it gets one PLAYERINFO whose first byte, the low byte of the slot
    // number, is 1.
    Ask(101);
    const auto info = SentWithId(DREVNETMSG_PLAYERINFO);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].target, 101);
    EXPECT_EQ(info[0].payload[0], 1);
}

// The transport counts only the players in the game, so it may let in more
// players than the game has room for: the game's join keeps the host's limit.
TEST_F(JoinTest, AJoinBeyondTheHostsPlayerLimitIsAnsweredAsAFullGame)
{
    using Reply = std::pair<uint32_t, float>;
    // Two players are seated against a maximum of 2, so 103 gets code 5 and no sync starts; with 3
    // allowed, the same request gets code 0.
    gListed.insert(103);
    drevMulti_state.maxPlayers = 2; // the host and player 1 play; two starts are free
    Ask(103);
    EXPECT_EQ(Replies(103), (std::vector<Reply>{{5, 0.0f}}));
    EXPECT_FALSE(drevMulti_state.sync.bRunning);
    drevMulti_state.maxPlayers = 3;
    Ask(103);
    EXPECT_EQ(Replies(103).back(), (Reply{0, 0.25f}));
}

// A joiner asks while the level's start has left it no slot of its own: the
// request still names its player and its session name, which the host's slot
// takes and the lobby's results carry.
TEST_F(JoinTest, TheRequestOfAJoinerWithoutASlotNamesItsPlayer)
{
    // The profile spy returns "Cedr"; the 16 bytes copied into the local name are "Cedar's" and
    // its zero, 8 UTF-16 units. The previous local name is saved and put back.
    Spy(&drevPlayer_calls.getProfileName, +[] { return u"Cedr"; });
    char16_t keptLocalName[32];
    memcpy(keptLocalName, drevMulti_localName, sizeof keptLocalName);
    memcpy(drevMulti_localName, u"Cedar's", 16);
    // The local slot is a cleared one, so the request cannot take names from it; localNum goes
    // back to 0 right after sending.
    drevPlayer_localNum = 3; // a cleared slot: the joiner's own is given later
    drevPlayer_ClearSlot(3);
    ASSERT_EQ(drevMulti_SendJoinRequest(100), 1);
    drevPlayer_localNum = 0;
    memcpy(drevMulti_localName, keptLocalName, sizeof keptLocalName);
    const std::vector<SentDatagram> requests = SentWithId(DREVNETMSG_JOINREQUEST);
    ASSERT_EQ(requests.size(), 1u);
    // The captured request is handed to the host as coming from 103, which gets free slot 2 with
    // both names.
    Handle(DREVNETMSG_JOINREQUEST, requests[0].payload, 103);
    ASSERT_EQ(Replies(103), (std::vector<std::pair<uint32_t, float>>{{0, 0.25f}}));
    EXPECT_EQ(std::u16string(drevPlayer_aPlayers[2].name), u"Cedr");
    EXPECT_EQ(std::u16string(drevPlayer_aPlayers[2].sessionName), u"Cedar's");
}

TEST_F(JoinTest, StepsGoInOrderOnePer60MsAndTheJoinerGetsItsSlotAndTeam)
{
    // Automatic teams are on, and surface 2, sector 1 and removed thing 5 give the early and late
    // steps something to send.
    drevMulti_modeFlags = DREVMULTI_TEAM_GAME | DREVMULTI_AUTO_TEAMS;
    world->aSurfaces[2].flags |= DREVSURFACE_SYNC;
    world->aSectors[1].flags |= DREVSECTOR_SYNC;
    drevMulti_AddRemovedThing(5);
    ASSERT_EQ(Ask(103), 1);
    ASSERT_TRUE(drevMulti_state.sync.bRunning);
    const int slot = drevMulti_state.sync.slot;
    EXPECT_EQ(slot, 2);
    gNet.sent.clear();
    // 59 ms sends nothing; the 60th millisecond sends the first step, a surface state.
    drevMulti_Tick(59);
    EXPECT_TRUE(gNet.sent.empty());
    drevMulti_Tick(1);
    ASSERT_EQ(gNet.sent.size(), 1u);
    EXPECT_EQ(gNet.sent[0].id, DREVNETMSG_SURFACESTATE);
    drevMulti_Tick(119); // one step, 59 ms carried
    drevMulti_Tick(1);    // the next
    // 180 ms in all allow at most three steps.
    EXPECT_LE(gNet.sent.size(), 3u);
    // 60 ms ticks finish the sequence; the cap of 400 keeps a stuck sequence from looping forever.
    for (int i = 0; i < 400 && drevMulti_state.sync.bRunning; i++)
        drevMulti_Tick(60);
    EXPECT_FALSE(drevMulti_state.sync.bRunning);
    std::vector<int> order;
    // Repeated sends of one id to 103 collapse into one entry, giving the order of step kinds.
    for (const SentDatagram& d : gNet.sent)
        if (d.target == 103 && (order.empty() || order.back() != d.id))
            order.push_back(d.id);
    ASSERT_GE(order.size(), 6u);
    EXPECT_EQ(order[0], DREVNETMSG_SURFACESTATE);
    EXPECT_EQ(order[1], DREVNETMSG_SECTORSTATE);
    EXPECT_EQ(order[order.size() - 3], DREVNETMSG_DESTROYTHING);
    EXPECT_EQ(order[order.size() - 2], DREVNETMSG_PLAYERLIST);
    EXPECT_EQ(order[order.size() - 1], DREVNETMSG_PLAYERINFO);
    EXPECT_EQ(drevPlayer_aPlayers[slot].netId, 103);
    EXPECT_EQ(drevPlayer_aPlayers[slot].team, 1); // slot 2
}

TEST_F(JoinTest, AutomaticTeamsAlternateBySlot)
{
    drevMulti_modeFlags = DREVMULTI_TEAM_GAME | DREVMULTI_AUTO_TEAMS;
    drevPlayer_numPlayers = 4;
    // Index 0 is unused: slots 1 and 3 get team 2, slot 2 gets team 1.
    const int expected[] = {0, 2, 1, 2};
    for (int slot = 1; slot <= 3; slot++) {
        for (int n = 1; n < 4; n++) {
            // In each pass only the slot under test is free; the other slots are in use with ids
            // 501 to 503, so the joiner must land there.
            drevPlayer_aPlayers[n].flags = n == slot ? DREVPLAYER_HAS_START : DREVPLAYER_IN_USE;
            drevPlayer_aPlayers[n].netId = n == slot ? 0 : 500 + n;
        }
        gListed.insert(600 + slot);
        ASSERT_EQ(Ask(600 + slot), 1);
        ASSERT_EQ(drevMulti_state.sync.slot, slot);
        for (int i = 0; i < 400 && drevMulti_state.sync.bRunning; i++)
            drevMulti_Tick(600);
        EXPECT_EQ(drevPlayer_aPlayers[slot].team, expected[slot]) << slot;
    }
}

// Records only the host may send, forged by another machine, are dropped.
TEST_F(JoinTest, ForgedHostRecordsAreDropped)
{
    // This machine becomes a client of 101 in the middle of a join.
    drevMulti_bHost = 0;
    drevMulti_state.bTransportHost = 0;
    gNet.hostNetId = 101;
    drevMulti_hostId = 101;
    drevGameState[DREVGAME_SESSION] |= DREVGAME_JOINING;
    const int players = drevPlayer_numPlayers;

    // The list is U32 0, then host id 999, then a 16-bit count of 0, sent by the unknown 999.
    stdByteWriter list;
    list.U32(0);
    list.S32(999); // claims to be the host
    list.S16(0);
    Deliver(999, DREVNETMSG_PLAYERLIST, 0, list.bytes);
    // Info for slot 1 naming id 100 with a 32-byte zero name, sent by 102.
    stdByteWriter info;
    info.U32(1);
    info.S32(100);
    info.Zeros(32);
    Deliver(102, DREVNETMSG_PLAYERINFO, 0, info.bytes); // a known machine speaking for another
    Deliver(999, 12, 0, std::vector<uint8_t>(40, 0));   // a full thing from a stranger
    drevNetMsg_ProcessIncoming();
    // None of the three changes the player count or ends the join.
    EXPECT_EQ(drevPlayer_numPlayers, players);
    EXPECT_TRUE(drevGameState[DREVGAME_SESSION] & DREVGAME_JOINING);

    // The same list from the host, but naming someone else as host.
    std::vector<uint8_t> forgedHost = list.bytes;
    // From the real host, the list still names 999 and is refused; bytes 4 to 7 hold the host id
    // and are rewritten to 101, after which it is accepted and its count of zero leaves no
    // players.
    EXPECT_EQ(Handle(DREVNETMSG_PLAYERLIST, forgedHost, 101), 0);
    forgedHost[4] = 101;
    forgedHost[5] = forgedHost[6] = forgedHost[7] = 0;
    EXPECT_EQ(Handle(DREVNETMSG_PLAYERLIST, forgedHost, 101), 1);
    EXPECT_EQ(drevPlayer_numPlayers, 0);
    drevGameState[DREVGAME_SESSION] &= ~DREVGAME_JOINING;
}

// A player-info record; an unterminated one fills its name field with 'd'.
std::vector<uint8_t> Info(uint32_t slot, int32_t netId, bool bTerminated = true, const char16_t* name = u"ddd")
{
    return netTest_PlayerInfo(slot, netId, bTerminated ? name : u"dddddddddddddddd");
}

// Layout: U32 0, S32 host id, S16 count, then per player U32 flags, S32 id (the host id first, 200
// + n after), a 16-byte name field, U8 team and four 16-bit zeros. At most 33 entries are written,
// and an unterminated name fills its field with 'x'.
std::vector<uint8_t> List(int32_t hostId, int16_t count, uint8_t team, bool bTerminated = true,
                          const char* name = "p")
{
    stdByteWriter w;
    w.U32(0);
    w.S32(hostId);
    w.S16(count);
    for (int n = 0; n < count && n < 33; n++) {
        w.U32(DREVPLAYER_CONNECTED | DREVPLAYER_IN_USE);
        w.S32(n == 0 ? hostId : 200 + n);
        if (bTerminated)
            w.FixedString(name, 16);
        else
            w.Bytes(std::string(16, 'x').data(), 16);
        w.U8(team);
        for (int k = 0; k < 4; k++)
            w.S16(0);
    }
    return w.bytes;
}

// Session records are checked whole: counts, teams, numbers and names. A
// name is printable within its field; a slot is named by the host, or by the
// joined machine whose slot it is.
TEST_F(JoinTest, PlayerRecordsOutsideTheirLimitsAreRefused)
{
    // Client of 101, with slot 2 already given to 103.
    drevMulti_bHost = 0;
    drevMulti_state.bTransportHost = 0;
    gNet.hostNetId = 101;
    drevPlayer_aPlayers[2].netId = 103; // joined: the host gave it slot 2
    const int players = drevPlayer_numPlayers;
    const struct {
        const char* name;
        uint16_t id;
        std::vector<uint8_t> record;
        int sender;
    } bad[] = {
        {"33 players", DREVNETMSG_PLAYERLIST, List(101, 33, 1), 101},
        {"team 5", DREVNETMSG_PLAYERLIST, List(101, 2, 5), 101},
        {"name without its zero", DREVNETMSG_PLAYERLIST, List(101, 2, 1, false), 101},
        {"list from another machine", DREVNETMSG_PLAYERLIST, List(102, 2, 1), 102},
        {"info beyond the player count", DREVNETMSG_PLAYERINFO, Info(4, 101), 101},
        {"info name without its zero", DREVNETMSG_PLAYERINFO, Info(1, 101, false), 101},
        {"info about another machine", DREVNETMSG_PLAYERINFO, Info(3, 104), 103},
        {"info from a machine that never joined, about another", DREVNETMSG_PLAYERINFO, Info(3, 104), 102},
        {"info naming another's slot", DREVNETMSG_PLAYERINFO, Info(0, 103), 103},
        {"info name with control characters", DREVNETMSG_PLAYERINFO, Info(1, 101, true, u"\aHACKED\n"), 101},
        {"info name with a C1 control", DREVNETMSG_PLAYERINFO, Info(1, 101, true, u"a\u0085b"), 101},
        {"list name with control characters", DREVNETMSG_PLAYERLIST, List(101, 2, 1, true, "p\x1b[2J"), 101},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        gLog.clear();
        // Each record is refused with 0, leaves the count and the names of slots 0, 1 and 3 as
        // they were, and logs one line.
        EXPECT_EQ(Handle(c.id, c.record, c.sender), 0);
        EXPECT_EQ(drevPlayer_numPlayers, players);
        EXPECT_EQ(gLog.size(), 1u) << "a refusal says why";
        EXPECT_EQ(Narrow(drevPlayer_aPlayers[0].name), "Ash");
        EXPECT_EQ(Narrow(drevPlayer_aPlayers[1].name), "Birch");
        EXPECT_EQ(drevPlayer_aPlayers[3].name[0], 0);
    }
    // A machine's word about itself before the host has joined it here is
    // left to the host's word: it takes no slot, and is no fault on a member.
    ClearLog();
    // 102 never joined here, so its info about itself returns 1 yet seats nothing and logs no
    // refusal.
    EXPECT_EQ(Handle(DREVNETMSG_PLAYERINFO, Info(3, 102), 102), 1);
    EXPECT_FALSE(drevPlayer_aPlayers[3].flags & DREVPLAYER_IN_USE);
    EXPECT_EQ(drevPlayer_aPlayers[3].name[0], 0);
    EXPECT_FALSE(Logged("refused"));
    // A joined machine may name its own slot, and the host any; names may be
    // any printable text.
    EXPECT_EQ(Handle(DREVNETMSG_PLAYERINFO, Info(2, 103, true, u"Ced\u00e9"), 103), 1);
    EXPECT_EQ(std::u16string(drevPlayer_aPlayers[2].name), u"Ced\u00e9");
    // The host 101 may name slot 3 for 104, and a list of two with team 4 is accepted, so team 4
    // is in range where 5 was not.
    EXPECT_EQ(Handle(DREVNETMSG_PLAYERINFO, Info(3, 104), 101), 1);
    EXPECT_EQ(Handle(DREVNETMSG_PLAYERLIST, List(101, 2, 4), 101), 1);
    EXPECT_EQ(drevPlayer_numPlayers, 2);

    // As host now: 105 holds no slot, so its info is refused and slot 2 keeps its name.
    drevMulti_bHost = 1;
    drevMulti_state.bTransportHost = 1;
    ClearLog();
    EXPECT_EQ(Handle(DREVNETMSG_PLAYERINFO, Info(2, 105), 105), 0) << "the host has seated no such machine";
    EXPECT_EQ(gLog.size(), 1u);
    EXPECT_EQ(std::u16string(drevPlayer_aPlayers[2].name), u"Ced\u00e9");
    std::vector<uint8_t> request = netTest_JoinRequest("test.qxl", 77);
    // Bytes 32 to 63 are the player name field; filled with 'x' it has no zero.
    std::fill(request.begin() + 32, request.begin() + 64, 'x'); // a player name without its zero
    EXPECT_EQ(Handle(DREVNETMSG_JOINREQUEST, request, 104), 0);
    // Slot 3 is made free and 104 listed, so only the names below can cause a refusal.
    drevPlayer_ClearSlot(3);
    drevPlayer_aPlayers[3].flags = DREVPLAYER_HAS_START;
    gListed.insert(104);
    for (int field : {32, 64}) { // the player name, then the session name
        SCOPED_TRACE(field);
        request = netTest_JoinRequest("test.qxl", 77);
        // Control characters are written at bytes field and field + 2; either field refuses the
        // request with no reply and no slot.
        request[field] = 7;
        request[field + 2] = '\n';
        gNet.sent.clear();
        EXPECT_EQ(Handle(DREVNETMSG_JOINREQUEST, request, 104), 0);
        EXPECT_TRUE(gNet.sent.empty()) << "no answer, no slot";
        EXPECT_FALSE(drevMulti_state.sync.bRunning);
        EXPECT_EQ(drevPlayer_aPlayers[3].name[0], 0);
    }
}

TEST_F(JoinTest, TheJoinerVerifiesTheTransportListAndRejoinsWhenItLacksAPlayer)
{
    drevMulti_bHost = 0;
    drevMulti_state.bTransportHost = 0;
    gNet.hostNetId = 101;
    drevGameState[DREVGAME_SESSION] |= DREVGAME_JOINING;
    // Static because the spy is a captureless lambda; reset on each run.
    static int rejoins;
    rejoins = 0;
    Spy(&drevMultiJoin_calls.rejoin, +[](uint32_t* own) {
        rejoins++;
        *own = 140;
        return 0;
    });
    // The PLAYERIDS record is a U8 count of 2, then 101 and 777. 777 is not listed, so the joiner
    // rejoins, takes own id 140 from the spy, and the ids stay unverified.
    stdByteWriter ids;
    ids.U8(2);
    ids.U32(101);
    ids.U32(777);
    EXPECT_EQ(Handle(DREVNETMSG_PLAYERIDS, ids.bytes, 101), 1);
    EXPECT_EQ(rejoins, 1);
    EXPECT_EQ(drevMulti_OwnId(), 140);
    EXPECT_FALSE(drevMulti_state.bIdsVerified);
    // Once 777 is listed, the same record verifies.
    gListed.insert(777);
    EXPECT_EQ(Handle(DREVNETMSG_PLAYERIDS, ids.bytes, 101), 1);
    EXPECT_TRUE(drevMulti_state.bIdsVerified);
    std::vector<uint8_t> cut = ids.bytes;
    // A count of 3 with only two ids present is refused.
    cut[0] = 3;
    drevMulti_state.bIdsVerified = 0;
    EXPECT_EQ(Handle(DREVNETMSG_PLAYERIDS, cut, 101), 0);
    drevGameState[DREVGAME_SESSION] &= ~DREVGAME_JOINING;
}

// ---------------------------------------------------------------- three and four players

std::vector<int> gJoins; // the join hook's calls, by player number

// The player-info records (33) sent: (target, slot, network id).
std::vector<std::tuple<int, uint32_t, int32_t>> InfosSent()
{
    // Reads the slot and network id at the front of each PLAYERINFO payload, in send order.
    std::vector<std::tuple<int, uint32_t, int32_t>> out;
    for (const SentDatagram& d : gNet.sent) {
        if (d.id != DREVNETMSG_PLAYERINFO)
            continue;
        stdByteReader r(d.payload.data(), d.payload.size());
        const uint32_t slot = r.U32();
        out.push_back({d.target, slot, r.S32()});
    }
    return out;
}

struct FourPlayerTest : JoinTest {
    // Set in the constructor, which gtest runs before SetUp.
    FourPlayerTest() { makeLevel = netTest_FourStarts; }
};

// The host seats newcomers one at a time: each is told its slot alone, and
// once its own word has joined it here, every member already in the game
// (not the newcomer, not the host) hears of it from the host. A fourth
// player fills the host's limit of four.
TEST_F(FourPlayerTest, TheHostTellsEveryMemberOfEachNewcomerUpToFourPlayers)
{
    // The hook records each announced slot in gJoins.
    drevMulti_SetJoinHook(+[](int n) { gJoins.push_back(n); });
    gJoins.clear();
    using Told = std::tuple<int, uint32_t, int32_t>;
    const struct {
        int id;
        int slot;
        const char16_t* name;
        std::vector<Told> toMembers;
    } newcomers[] = {
        {102, 2, u"Cedr", {{101, 2, 102}}},
        {103, 3, u"Dorn", {{101, 3, 103}, {102, 3, 103}}},
    };
    for (const auto& c : newcomers) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(Ask(c.id), 1);
        ASSERT_EQ(drevMulti_state.sync.slot, c.slot);
        gNet.sent.clear();
        for (int i = 0; i < 400 && drevMulti_state.sync.bRunning; i++)
            drevMulti_Tick(60);
        // During the sequence the newcomer alone receives a PLAYERINFO, for its own slot.
        EXPECT_EQ(InfosSent(), (std::vector<Told>{{c.id, (uint32_t)c.slot, c.id}})) << "the newcomer hears its slot";
        gNet.sent.clear();
        // On the newcomer's own info the host tells each seated member except itself and the
        // newcomer: 101 for Cedr, then 101 and 102 for Dorn. The join hook fires with the
        // newcomer's slot.
        EXPECT_EQ(Handle(DREVNETMSG_PLAYERINFO, Info(c.slot, c.id, true, c.name), c.id), 1);
        EXPECT_EQ(InfosSent(), c.toMembers);
        EXPECT_EQ(gJoins.back(), c.slot);
        gNet.sent.clear();
        // A repeat of the same info sends nothing more.
        EXPECT_EQ(Handle(DREVNETMSG_PLAYERINFO, Info(c.slot, c.id, true, c.name), c.id), 1);
        EXPECT_TRUE(InfosSent().empty()) << "its second word changes nothing";
    }
    EXPECT_EQ(gJoins, (std::vector<int>{2, 3}));
    for (int n = 0; n < 4; n++)
        EXPECT_TRUE(drevPlayer_aPlayers[n].flags & DREVPLAYER_IN_USE) << n;
    gNet.sent.clear();
    // A 1 ms tick sends one list to everyone; byte 8, after the U32 and the host id, is the low
    // byte of the count, 4.
    drevMulti_Tick(1);
    const std::vector<SentDatagram> lists = SentWithId(DREVNETMSG_PLAYERLIST);
    ASSERT_EQ(lists.size(), 1u) << "the list goes to everyone on the next tick";
    EXPECT_EQ(lists[0].target, DREVNETMSG_TO_ALL);
    EXPECT_EQ(lists[0].payload[8], 4) << "four players";
    // All four slots are in use, so 104 gets code 5.
    Ask(104);
    EXPECT_EQ(Replies(104), (std::vector<std::pair<uint32_t, float>>{{5, 0.0f}})) << "a fifth finds no room";
    drevMulti_SetJoinHook(nullptr);
}

// A member (Birch, slot 1) hears of a newcomer (Cedr, slot 2) three ways:
// the newcomer's own word, the host's word passed on, and the host's player
// list. They travel apart and may come in any order: in every order the
// member joins the newcomer's slot and announces it once, without a fault;
// the newcomer's own word makes no slot before the host's.
TEST_F(FourPlayerTest, AMemberComesToKnowANewcomerWhateverOrderItsRecordsArriveIn)
{
    // This machine is Birch (101), a client of 100.
    drevMulti_bHost = 0;
    drevMulti_state.bTransportHost = 0;
    drevMulti_hostId = 100;
    gNet.hostNetId = 100;
    drevMulti_state.ownId = 101;
    drevMulti_SetJoinHook(+[](int n) { gJoins.push_back(n); });
    struct Record {
        const char* what;
        uint16_t id;
        std::vector<uint8_t> payload;
        int sender;
    };
    const Record own = {"its own word", DREVNETMSG_PLAYERINFO, Info(2, 102, true, u"Cedr"), 102};
    const Record passed = {"the host's word", DREVNETMSG_PLAYERINFO, Info(2, 102, true, u"Cedr"), 100};
    const Record list = {"the host's list", DREVNETMSG_PLAYERLIST,
                         netTest_PlayerList(100, {{100, "Ash"}, {101, "Birch"}, {102, "Cedr"}, {0, ""}}), 100};
    // Sorting the pointers gives the lowest order, so next_permutation visits all six orders of
    // the three records.
    std::vector<const Record*> order = {&own, &passed, &list};
    std::sort(order.begin(), order.end());
    do {
        std::string what;
        for (const Record* r : order)
            what += std::string(what.empty() ? "" : ", then ") + r->what;
        SCOPED_TRACE(what);
        // Slot 2 is cleared, freed and given its start back, so each order begins with it empty.
        drevPlayer_ClearSlot(2);
        drevPlayer_FreeSlot(2);
        drevPlayer_aPlayers[2].flags = DREVPLAYER_HAS_START;
        gJoins.clear();
        bool vouched = false;
        for (const Record* r : order) {
            ClearLog();
            EXPECT_EQ(Handle(r->id, r->payload, r->sender), 1) << r->what;
            EXPECT_FALSE(Logged("refused")) << r->what;
            // vouched turns true with the first record not from Cedr itself; slot 2 must be in use
            // exactly from that record on.
            vouched = vouched || r != &own;
            EXPECT_EQ((drevPlayer_aPlayers[2].flags & DREVPLAYER_IN_USE) != 0, vouched) << r->what;
        }
        const drevPlayerRec& p = drevPlayer_aPlayers[2];
        EXPECT_TRUE(p.flags & DREVPLAYER_IN_USE);
        EXPECT_EQ(p.netId, 102);
        EXPECT_EQ(Narrow(p.name), "Cedr");
        EXPECT_EQ(gJoins, std::vector<int>{2}) << "announced once";
    } while (std::next_permutation(order.begin(), order.end()));
    drevMulti_SetJoinHook(nullptr);
}

} // namespace
