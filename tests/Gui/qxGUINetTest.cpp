// The multiplayer screens: the host settings' conversions and registry
// bounds, the game list over a scripted session list, the join answer and
// the paced join requests, the refusal of a session's foreign names, the
// score pages' order, pages and countdown.
#include "Engine/drevMain.h"
#include "Gameplay/drevPlayer.h"
#include "Gui/qxGUIDialog.h"
#include "Gui/qxGUIMultiplayer.h"
#include "Engine/drevState.h"
#include "Gui/qxGUIMultiplayerScore.h"
#include "Gui/qxGUIStartGame.h"
#include "Main/qxEpisode.h"
#include "Main/qxPlayer.h"
#include "Main/qxRes.h"
#include "Net/drevMulti.h"
#include "Net/drevMultiInternal.h"
#include "Net/drevNetMsg.h"
#include "Platform/platRandom.h"
#include "Win95/stdNet.h"
#include "qxGUITestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace guiTest;

// Turns a possibly null UTF-16 C string into a std::u16string, so a null pointer compares equal to
// the empty string instead of being dereferenced.
std::u16string U(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

// ---- Host settings ------------------------------------------------------------------

struct FillCase {
    // Text as typed into the player count box, before the fill converts and bounds it.
    const char16_t* players;
    // Typed time limit in minutes; the record holds it in milliseconds, so "10" is expected back
    // as 600000.
    const char16_t* minutes;
    const char16_t* score;
    // Passed through as the input's episode kind; the cases only try 0x2 and 0x10, and the
    // expected flags and rank differ between them.
    int32_t episodeKind;
    // Check-box states for ranked-only and team play, each 0 or 1.
    int rankedOnly, team;
    // Values the record must hold after the fill, already converted and clamped.
    int32_t wantPlayers, wantTime, wantScore;
    uint32_t wantFlags; // besides time and score, which stay unchecked
    // Rank bound the fill is expected to write for this combination of kind and ranked-only.
    int32_t wantRank;
};

// Each case fills a fresh record from typed strings and checks both the record and the stored
// copy, so a clamp applied to only one of them fails here.
TEST(QxHostSettings, TypedValuesAreHeldToTheSessionsBounds)
{
    // Row one: an empty player count gives 1, "0" minutes gives 60000 (one minute), and a score of
    // -5 gives 0. Row two: "1000" minutes is cut to 999 * 60000 and a score of 1000 to 999. Row
    // three: 40 players is cut to 32.
    const FillCase cases[] = {
        {u"", u"0", u"-5", 0x2, 0, 0, 1, 60000, 0, 0, 7},
        {u"0", u"1000", u"1000", 0x2, 1, 0, 1, 999 * 60000, 999, 0x1000, 4},
        {u"40", u"10", u"50", 0x10, 0, 1, 32, 600000, 50, 0x103 | 0x3000, 4},
        {u"8", u"5", u"7", 0x10, 1, 0, 8, 300000, 7, 0x3000, 4},
    };
    for (const FillCase& c : cases) {
        // The stored settings are reset on each pass because the fill writes into them, and a
        // value left from the previous case could hide a missing write.
        qxGUIStartGame_stored = qxGUIStartGameStored{};
        qxGUIStartGame_stored.tickRate = 222;
        qxGUIStartGame_stored.sessionFlags = 0x40;
        // The record is zeroed so every field the test checks comes from the fill.
        qxHostSettings out{};
        // The game name "a:b:c" is expected back as "a-b-c", so colons in a typed name become
        // dashes.
        const qxHostSettingsInput in = {u"a:b:c", c.players, c.score, c.minutes, u"pw", 0, 0, 0, c.team,
                                        c.rankedOnly, c.episodeKind, "ep", "lvl.qxl"};
        qxGUIStartGame_Fill(&out, &in);
        // Labels any failure with the case's expected player count, since the loop runs four
        // cases.
        SCOPED_TRACE(std::string("players ") + std::to_string(c.wantPlayers));
        EXPECT_EQ(out.maxPlayers, c.wantPlayers);
        EXPECT_EQ(out.timeLimit, c.wantTime);
        EXPECT_EQ(out.scoreLimit, c.wantScore);
        EXPECT_EQ(out.gameFlags, c.wantFlags);
        EXPECT_EQ(out.maxRank, c.wantRank);
        EXPECT_EQ(U(out.gameName), u"a-b-c");
        EXPECT_STREQ(out.episode, "ep");
        EXPECT_STREQ(out.level, "lvl.qxl");
        // Tick rate and session flags come from the stored settings, not from the input, so the
        // record must show 222 and 0x40 exactly as they were set.
        EXPECT_EQ(out.tickRate, 222);
        EXPECT_EQ(out.sessionFlags, 0x40u);
        // The stored copy takes what the record got.
        EXPECT_EQ(qxGUIStartGame_stored.maxPlayers, c.wantPlayers);
        EXPECT_EQ(qxGUIStartGame_stored.timeLimit, c.wantTime);
        EXPECT_EQ(qxGUIStartGame_stored.gameFlags, c.wantFlags);
    }
}

// The three check-box inputs set to 1 give gameFlags 0x8 | 0x10 | 0x80. Minutes() divides
// milliseconds by a minute and rounds down: 180000 gives 3 and 30 gives 0.
TEST(QxHostSettings, TheChecksSetTheirFlagsAndTheDefaultTimeShowsAsNoMinutes)
{
    qxGUIStartGame_stored = qxGUIStartGameStored{};
    qxHostSettings out{};
    const qxHostSettingsInput in = {u"g", u"4", u"10", u"3", u"", 1, 1, 1, 0, 0, 0x2, "ep", "l"};
    qxGUIStartGame_Fill(&out, &in);
    EXPECT_EQ(out.gameFlags, 0x8u | 0x10u | 0x80u);
    EXPECT_EQ(qxGUIStartGame_Minutes(30), 0);
    EXPECT_EQ(qxGUIStartGame_Minutes(180000), 3);
}

// The typed tick rate is held to 100..300: "50" becomes 100, "400" becomes 300, "180" stays, and
// an empty box falls back to 100. Every case must also clear the session flags in both the record
// and the stored copy.
TEST(QxHostSettings, TheAdvancedTickRateIsClampedAndClearsTheSessionFlags)
{
    const struct {
        const char16_t* typed;
        int32_t want;
    } cases[] = {{u"50", 100}, {u"400", 300}, {u"180", 180}, {u"", 100}};
    for (const auto& c : cases) {
        // Both copies start with 0x40, so finding 0 in each afterwards proves the apply step
        // cleared them.
        qxGUIStartGame_stored.sessionFlags = 0x40;
        qxHostSettings out{};
        out.sessionFlags = 0x40;
        qxGUIStartGame_ApplyTickRate(&out, c.typed);
        EXPECT_EQ(out.tickRate, c.want);
        EXPECT_EQ(qxGUIStartGame_stored.tickRate, c.want);
        EXPECT_EQ(out.sessionFlags, 0u);
        EXPECT_EQ(qxGUIStartGame_stored.sessionFlags, 0u);
    }
}

// ---- Score order ----------------------------------------------------------------------

drevPlayerRec Player(int score, int kills, int deaths, int suicides, uint32_t flags = 0x6, int team = 0)
{
    // Builds a player record with only the fields the ordering reads. The default flags 0x6 mark a
    // player who takes part; the tests use 0x2 and 0x4 for players who do not.
    drevPlayerRec p{};
    p.flags = flags;
    p.score = score;
    p.kills = kills;
    p.killed = deaths;
    p.suicides = suicides;
    p.team = team;
    return p;
}

// The first five players take part, so the function returns 5. Player 5 leads with score 6. Among
// the four with score 5, more kills ranks higher, then fewer deaths, then fewer suicides: 4 (2
// kills, 0 deaths, 0 suicides) before 3 (1 suicide), then 2 (1 death), then 0 (1 kill). Players 1
// and 6 follow in index order, whatever their scores.
TEST(QxScoreOrder, ParticipantsFirstThenScoreKillsFewerDeathsFewerSuicides)
{
    // The array is static because the ordering keeps the rows in place and only fills the index
    // array.
    static drevPlayerRec players[7];
    players[0] = Player(5, 1, 1, 1);
    players[1] = Player(9, 0, 0, 0, 0x2); // not connected: last whatever its score
    players[2] = Player(5, 2, 1, 1);
    players[3] = Player(5, 2, 0, 1);
    players[4] = Player(5, 2, 0, 0);
    players[5] = Player(6, 0, 9, 9);
    players[6] = Player(0, 0, 0, 0, 0x4);
    int order[7];
    EXPECT_EQ(qxGUIMultiplayerScore_Order(players, 7, order), 5);
    const int want[7] = {5, 4, 3, 2, 0, 1, 6};
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(order[i], want[i]) << "row " << i;
}

// The scores array is indexed by team number. Only teams 1 and 3 have a player taking part, so the
// count is 2. Team 3 (20) comes before team 1 (10), while team 2's 99 and team 4's 70 are left
// out.
TEST(QxScoreOrder, TeamsWithPlayersComeFirstByScore)
{
    static drevPlayerRec players[3];
    players[0] = Player(0, 0, 0, 0, 0x6, 1);
    players[1] = Player(0, 0, 0, 0, 0x6, 3);
    players[2] = Player(0, 0, 0, 0, 0x2, 4); // not taking part: team 4 absent
    const int32_t scores[5] = {50, 10, 99, 20, 70};
    int order[5];
    EXPECT_EQ(qxGUIMultiplayerScore_OrderTeams(players, 3, scores, order), 2);
    EXPECT_EQ(order[0], 3);
    EXPECT_EQ(order[1], 1);
}

// ---- Screens ----------------------------------------------------------------------------

std::vector<std::string> g_boxes;
// Stands in for the screens' message box and records each box as "title/text", so a test can
// compare the exact sequence of boxes shown.
void RecordBox(const char* title, const char* text) { g_boxes.push_back(std::string(title) + "/" + text); }

// Sessions the fake enumerator publishes on its next call; a test replaces this list to change
// what the next refresh sees.
std::vector<stdNetSession> g_listed;
int g_enums = 0;
int g_enumResult = 0;
// Replaces the transport's session enumeration: it counts the call, copies g_listed into the
// global session table the list screen reads, and returns the scripted result code.
int FakeEnum(int, const char16_t*)
{
    g_enums++;
    stdNet_numSessions = (int)g_listed.size();
    for (size_t i = 0; i < g_listed.size(); i++)
        stdNet_aSessions[i] = g_listed[i];
    return g_enumResult;
}

// Counts join attempts that reached the transport; the refusal tests expect this to stay 0.
int g_joins = 0;
int g_joinResult = 0;
int g_choices = 0;
// What the fake character chooser returns; 1 lets the join go on, and a test sets -1 for a player
// who backs out.
int g_chooseResult = 1;
std::string g_started;

// Builds a session the fixture's lone local episode "mp" can join. instance[0] holds the byte the
// list uses to recognise the same game across refreshes. user2 of 7 is accepted, while the version
// test lowers it to 6 to be refused.
stdNetSession Session(const char16_t* name, uint8_t guid, const char* episode = "mp",
                      const char* level = "one.qxl")
{
    stdNetSession s{};
    for (int i = 0; name[i]; i++)
        s.name[i] = name[i];
    s.instance[0] = guid;
    snprintf(s.secondField, sizeof s.secondField, "%s", episode);
    snprintf(s.thirdField, sizeof s.thirdField, "%s", level);
    s.maxPlayers = 8;
    s.numPlayers = 2;
    s.user2 = 7;
    s.user3High = 150;
    return s;
}

// Each function-pointer member captures the real hook when the fixture is constructed, before
// SetUp swaps in fakes, so TearDown can put the original back even for hooks a single test
// replaces.
class QxGuiNetTest : public GuiFixture {
protected:
    decltype(drevMulti_calls.enumSessions) savedEnum = drevMulti_calls.enumSessions;
    decltype(drevMulti_calls.joinSession) savedJoin = drevMulti_calls.joinSession;
    decltype(drevMulti_calls.sendJoinRequest) savedRequest = drevMulti_calls.sendJoinRequest;
    decltype(drevMulti_calls.initConnection) savedInit = drevMulti_calls.initConnection;
    decltype(drevMulti_calls.closeConnection) savedClose = drevMulti_calls.closeConnection;
    decltype(drevMulti_calls.startClient) savedClient = drevMulti_calls.startClient;
    decltype(drevNetMsg_calls.processIncoming) savedProcess = drevNetMsg_calls.processIncoming;
    decltype(drevNetMsg_calls.hostNetId) savedHost = drevNetMsg_calls.hostNetId;
    decltype(drevNetMsg_calls.stopProcessing) savedStop = drevNetMsg_calls.stopProcessing;

    // The GUI fixture's setup may already have failed; the fixture then stops before starting the
    // dialogs and resources.
    void SetUp() override
    {
        GuiFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Dialogs, resources and their hooks are started before the multiplayer screens, which use
        // them; TearDown stops them in the reverse order.
        ASSERT_EQ(qxGUIDialog_Startup(), 1);
        qxRes_Startup();
        ASSERT_EQ(qxRes_InstallHooks(&hooks), 1);
        ASSERT_EQ(qxGUIMultiplayer_Startup(), 1);
        ASSERT_EQ(qxGUIMultiplayerScore_Startup(), 1);
        g_boxes.clear();
        g_listed.clear();
        // The counters and scripted results are globals shared with the lambdas below, so each
        // test starts from zero, successful joins and a chooser that accepts.
        g_enums = g_joins = g_choices = 0;
        g_enumResult = g_joinResult = 0;
        g_chooseResult = 1;
        g_started.clear();
        qxGUIMultiplayer_calls.message = RecordBox;
        qxGUIMultiplayer_calls.chooseCharacter = [](qxCharacterRec*, const char*, const char*, int, int, int) {
            g_choices++;
            return g_chooseResult;
        };
        qxGUIMultiplayer_calls.startLevel = [](const char* e, const char* l) {
            g_started = std::string(e) + "/" + l;
            return 1;
        };
        drevMulti_calls.enumSessions = FakeEnum;
        drevMulti_calls.joinSession = [](int, const char16_t*) {
            g_joins++;
            return g_joinResult;
        };
        // Closing a connection and starting a client are silenced so a successful join in a test
        // touches no real transport.
        drevMulti_calls.closeConnection = [] {};
        drevMulti_calls.startClient = [](uint32_t) {};
        // One local episode, "mp".
        qxEpisode_list = qxEpisodeList{};
        qxEpisode_list.count = 1;
        snprintf(qxEpisode_list.items[0].folder, QXEPISODE_FILE_SIZE, "mp");
        qxEpisode_list.items[0].type = 2;
    }
    // Restores every hook and clears the session state, the mode flags and the player table, so no
    // test's joining flag or players reach the next test.
    void TearDown() override
    {
        qxGUIMultiplayer_calls = qxGUIMultiplayer_defaultCalls;
        drevMulti_calls.enumSessions = savedEnum;
        drevMulti_calls.joinSession = savedJoin;
        drevMulti_calls.sendJoinRequest = savedRequest;
        drevMulti_calls.initConnection = savedInit;
        drevMulti_calls.closeConnection = savedClose;
        drevMulti_calls.startClient = savedClient;
        drevNetMsg_calls.processIncoming = savedProcess;
        drevNetMsg_calls.hostNetId = savedHost;
        drevNetMsg_calls.stopProcessing = savedStop;
        drevGameState[DREVGAME_SESSION] = 0;
        stdNet_numSessions = 0;
        stdNet_bSessionOpen = 0;
        drevMulti_modeFlags = 0;
        memset(drevPlayer_aPlayers, 0, sizeof drevPlayer_aPlayers);
        qxGUIMultiplayer_Shutdown();
        qxRes_RemoveHooks();
        qxRes_Shutdown();
        qxGUIDialog_Shutdown();
        GuiFixture::TearDown();
    }

    static stdMenuElement& ListEl(int i) { return qxGUIMultiplayer_gameListMenu.elements[i]; }
    // Runs the list screen's periodic refresh on the game-list menu, as its idle handling would.
    void Refresh() { qxGUIMultiplayer_RefreshSessions(&qxGUIMultiplayer_gameListMenu); }
};

// The test checks the refresh pacing to the millisecond: 4999 ms after a refresh nothing happens,
// and at 5000 ms the list is enumerated again.
TEST_F(QxGuiNetTest, ARefreshKeepsTheSelectedGameByItsGuidAndAtMostEveryFiveSeconds)
{
    g_step = 0;
    // Building the list reads real episodes, so the count is forced back to the one episode the
    // fixture set up.
    qxEpisode_BuildList();
    qxEpisode_list.count = 1;
    g_listed = {Session(u"first", 1), Session(u"second", 2)};
    Refresh();
    ASSERT_EQ(g_enums, 1);
    // Selects "second" and updates the info panel, which shows OK for a game that can be joined.
    ListEl(QXGUIMULTI_LIST_EL_LIST).value = 1;
    qxGUIMultiplayer_SetInfo(1);
    EXPECT_TRUE(ListEl(QXGUIMULTI_LIST_EL_OK).visible);
    // The new list puts "third" in front, yet "second" must stay selected at row 1 once the
    // refresh runs.
    g_listed = {Session(u"third", 3), Session(u"second", 2), Session(u"first", 1)};
    g_now += 4999;
    Refresh();
    EXPECT_EQ(g_enums, 1) << "refreshed again within five seconds";
    g_now += 1;
    Refresh();
    EXPECT_EQ(g_enums, 2);
    EXPECT_EQ(ListEl(QXGUIMULTI_LIST_EL_LIST).value, 1);
    EXPECT_EQ(U(ListEl(QXGUIMULTI_LIST_EL_LIST).items[1].text), u"second");
    // With the selected game gone from the list, the selection becomes -1 and OK is hidden.
    g_listed = {Session(u"third", 3)};
    g_now += 5000;
    Refresh();
    EXPECT_EQ(ListEl(QXGUIMULTI_LIST_EL_LIST).value, -1) << "the selected game is gone";
    EXPECT_FALSE(ListEl(QXGUIMULTI_LIST_EL_OK).visible);
}

// With an empty session table the list shows the "no games" line in its first row, turns itself
// off and hides OK. Joining then returns 0 without calling the transport.
TEST_F(QxGuiNetTest, WithoutGamesTheListIsDisabledAndAClosedOneCannotBeJoined)
{
    g_step = 0;
    Refresh();
    stdMenuElement& list = ListEl(QXGUIMULTI_LIST_EL_LIST);
    EXPECT_TRUE(list.disabled);
    EXPECT_EQ(U(list.items[0].text), U(qxStrings_Get("GUI_NOGAMESTOJOIN")));
    EXPECT_FALSE(ListEl(QXGUIMULTI_LIST_EL_OK).visible);
    EXPECT_EQ(qxGUIMultiplayer_JoinSelected(), 0);
    EXPECT_EQ(g_joins, 0);

    stdNetSession closed = Session(u"closed", 4);
    // A session flagged closed and password-protected is still listed, but the info panel says it
    // is closed, hides OK and shows the password box.
    closed.flags = STDNET_SESSION_JOINDISABLED | STDNET_SESSION_PASSWORDREQUIRED;
    g_listed = {closed};
    g_now += 5000;
    Refresh();
    EXPECT_FALSE(list.disabled);
    qxGUIMultiplayer_SetInfo(0);
    EXPECT_FALSE(ListEl(QXGUIMULTI_LIST_EL_OK).visible);
    EXPECT_EQ(U(qxGUIMultiplayer_InfoLine(2)), U(qxStrings_Get("GUINET_GAMECLOSED")));
    EXPECT_TRUE(ListEl(QXGUIMULTI_LIST_EL_PASSWORD).visible);
}

// An enumeration error sets the menu's result to -1, which ends the list screen, and shows the
// matching box once.
TEST_F(QxGuiNetTest, AFailedRefreshEndsTheListWithABox)
{
    g_enumResult = STDNET_ERR_NOCONNECTION;
    qxGUIMultiplayer_gameListMenu.result = 0;
    Refresh();
    EXPECT_EQ(qxGUIMultiplayer_gameListMenu.result, -1);
    EXPECT_EQ(g_boxes, std::vector<std::string>{"GUINET_JOINERROR/GUINET_NOCONNECT"});
}

// Each case must be refused with its box before either the character chooser or the transport's
// join is called. The cases are an older session version, an episode not found locally, and
// episode or level names that begin with "..".
TEST_F(QxGuiNetTest, ForeignVersionsAndNamesAreRefusedBeforeAnyCharacterOrTransportCall)
{
    stdNetSession old = Session(u"old", 1);
    old.user2 = 6;
    const struct {
        stdNetSession session;
        const char* box;
    } cases[] = {
        {old, "GUINET_JOINERROR/GUINET_WRONGVERSION"},
        {Session(u"unknown", 2, "elsewhere"), "GUINET_JOINERROR/GUINET_WRONGLEVEL"},
        {Session(u"climb", 3, "mp", "..\\x"), "GUINET_JOINERROR/GUINET_WRONGLEVEL"},
        {Session(u"path", 4, "..", "one.qxl"), "GUINET_JOINERROR/GUINET_WRONGLEVEL"},
    };
    for (const auto& c : cases) {
        g_boxes.clear();
        g_listed = {c.session};
        // Moves past the five-second pacing so each case's refresh really enumerates its session.
        g_now += 5000;
        Refresh();
        ListEl(QXGUIMULTI_LIST_EL_LIST).value = 0;
        EXPECT_EQ(qxGUIMultiplayer_JoinSelected(), 0);
        EXPECT_EQ(g_boxes, std::vector<std::string>{c.box});
    }
    EXPECT_EQ(g_choices, 0);
    EXPECT_EQ(g_joins, 0);
}

// Each transport error from the join maps to its own box and returns 0. The last two runs then
// cover a player backing out of the character choice and a full success.
TEST_F(QxGuiNetTest, JoinFailuresShowTheirBoxesAndASuccessStartsTheSessionsLevel)
{
    const struct {
        int code;
        const char* box;
    } cases[] = {
        {STDNET_ERR_NONEWPLAYERS, "GUINET_JOINERROR/GUINET_GAMEFULL"},
        {STDNET_ERR_INVALIDPASSWORD, "GUINET_JOINERROR/GUINET_WRONGPASSWORD"},
        {STDNET_ERR_TIMEOUT, "GUINET_JOINERROR/GUINET_NOGAMECONNECT"},
    };
    g_listed = {Session(u"game", 1)};
    for (const auto& c : cases) {
        g_boxes.clear();
        // The fake transport returns this code for every join that reaches it, so each case tests
        // one error mapping.
        g_joinResult = c.code;
        g_now += 5000;
        Refresh();
        ListEl(QXGUIMULTI_LIST_EL_LIST).value = 0;
        EXPECT_EQ(qxGUIMultiplayer_JoinSelected(), 0);
        EXPECT_EQ(g_boxes, std::vector<std::string>{c.box});
    }
    // A chooser result of -1 must stop the join before the transport: the join count stays where
    // it was.
    g_chooseResult = -1;
    g_now += 5000;
    Refresh();
    ListEl(QXGUIMULTI_LIST_EL_LIST).value = 0;
    const int joinsBefore = g_joins;
    EXPECT_EQ(qxGUIMultiplayer_JoinSelected(), 0) << "no character chosen";
    EXPECT_EQ(g_joins, joinsBefore);
    g_chooseResult = 1;
    g_joinResult = 0;
    g_now += 5000;
    Refresh();
    ListEl(QXGUIMULTI_LIST_EL_LIST).value = 0;
    // A successful join starts the session's own episode and level, here "mp/one.qxl".
    EXPECT_EQ(qxGUIMultiplayer_JoinSelected(), 1);
    EXPECT_EQ(g_started, "mp/one.qxl");
}

// A single connection means the provider screen needs just one Return to confirm. Each error from
// initConnection maps to a network-error box and returns 0, and 0 from initConnection returns 1.
TEST_F(QxGuiNetTest, ProviderFailuresShowTheirBoxes)
{
    stdNet_numConnections = 1;
    const struct {
        int code;
        const char* box;
    } cases[] = {{STDNET_ERR_UNAVAILABLE, "GUINET_NETERROR/GUINET_NOTAVAIL"},
                 {STDNET_ERR_NOCONNECTION, "GUINET_NETERROR/GUINET_NOCONNECT"}};
    // Static because the captureless lambda below has to read it to serve as a plain function
    // pointer.
    static int code;
    drevMulti_calls.initConnection = [](int) { return code; };
    for (const auto& c : cases) {
        g_boxes.clear();
        code = c.code;
        Script({[] { Press(SC_RETURN); }});
        EXPECT_EQ(qxGUIMultiplayer_ChooseProvider(), 0);
        EXPECT_EQ(g_boxes, std::vector<std::string>{c.box});
    }
    code = 0;
    Script({[] { Press(SC_RETURN); }});
    EXPECT_EQ(qxGUIMultiplayer_ChooseProvider(), 1);
}

std::vector<uint32_t> g_requests;

// Two thousand idle calls 10 ms apart span 20 s of fake time. The first request must go out within
// a second, and each later gap must lie in 1500..2510 ms: the 2500 ms upper bound plus one 10 ms
// step of idle granularity. The fixed seed makes the random gaps repeat from run to run.
TEST_F(QxGuiNetTest, TheWaitingScreenSendsTheJoinRequestEveryOneAndAHalfToTwoAndAHalfSeconds)
{
    platRandom_Seed(12345);
    g_step = 0;
    g_requests.clear();
    // Records the fake time of each request so the gaps between them can be checked.
    drevMulti_calls.sendJoinRequest = [](int) {
        g_requests.push_back(g_now);
        return 1;
    };
    static int accept;
    accept = 0;
    // The host's acceptance arrives inside the receive loop and clears the flag.
    drevNetMsg_calls.processIncoming = [] {
        if (accept)
            drevGameState[DREVGAME_SESSION] &= ~DREVGAME_JOINING;
        return 0;
    };
    stdNet_bSessionOpen = 1;
    // The joining bit is what the idle loop waits on; while it stays set the menu result stays 0.
    drevGameState[DREVGAME_SESSION] |= DREVGAME_JOINING;
    stdMenuRec* wait = &qxGUIMultiplayer_waitMenu;
    wait->result = 0;
    const uint32_t start = g_now;
    for (int i = 0; i < 2000; i++) {
        qxGUIMultiplayer_JoinIdle(wait);
        g_now += 10;
    }
    ASSERT_GE(g_requests.size(), 8u);
    EXPECT_LE(g_requests[0] - start, 1000u);
    for (size_t i = 1; i < g_requests.size(); i++) {
        EXPECT_GE(g_requests[i] - g_requests[i - 1], 1500u);
        EXPECT_LE(g_requests[i] - g_requests[i - 1], 2510u);
    }
    EXPECT_EQ(wait->result, 0);
    // Once the incoming-message hook clears the joining bit, a single idle call sets the result to
    // 1.
    accept = 1;
    qxGUIMultiplayer_JoinIdle(wait);
    EXPECT_EQ(wait->result, 1) << "the host's acceptance clears the joining flag";
}

// When sending the request fails, the wait ends with -2 and one box. The loop stops as soon as the
// result changes, so a second box would show up as a failure.
TEST_F(QxGuiNetTest, AFailedJoinRequestEndsTheWaitWithMinusTwo)
{
    drevMulti_calls.sendJoinRequest = [](int) { return 0; };
    drevNetMsg_calls.processIncoming = [] { return 0; };
    stdNet_bSessionOpen = 1;
    drevGameState[DREVGAME_SESSION] |= DREVGAME_JOINING;
    g_step = 0;
    qxGUIMultiplayer_waitMenu.result = 0;
    for (int i = 0; i < 200 && qxGUIMultiplayer_waitMenu.result == 0; i++) {
        qxGUIMultiplayer_JoinIdle(&qxGUIMultiplayer_waitMenu);
        g_now += 10;
    }
    EXPECT_EQ(qxGUIMultiplayer_waitMenu.result, -2);
    EXPECT_EQ(g_boxes, std::vector<std::string>{"GUINET_JOINERROR/GUINET_NOGAMECONNECT"});
}

// The host lets a joiner go that has not taken the slot it was given: the
// joiner's wait ends with a line that says the join was cancelled, and no
// end of a level is left pending for the game a next join brings it into.
TEST_F(QxGuiNetTest, AJoinerTheHostLetsGoEndsItsWaitWithALine)
{
    // The kick is sent by id 5, the host, and its first payload byte, 7, matches the id set for
    // the local player just below.
    drevNetMsg_calls.hostNetId = [] { return 5; };
    drevMulti_calls.sendJoinRequest = [](int) { return 1; };
    drevMulti_SetOwnId(7);
    drevNetMsg_calls.processIncoming = [] {
        drevNetMsgRec kick{};
        kick.sender = 5;
        kick.id = 42;
        kick.length = 4;
        kick.payload[0] = 7;
        return drevMulti_HandleKick(&kick);
    };
    stdNet_bSessionOpen = 1;
    drevGameState[DREVGAME_SESSION] |= DREVGAME_JOINING;
    qxGUIMultiplayer_waitMenu.result = 0;
    qxGUIMultiplayer_JoinIdle(&qxGUIMultiplayer_waitMenu);
    EXPECT_EQ(qxGUIMultiplayer_waitMenu.result, -2);
    EXPECT_EQ(g_boxes, std::vector<std::string>{"GUINET_JOINERROR/GUINET_JOINCANCEL"});
    EXPECT_EQ(drevMulti_state.endKind, 0) << "nothing left to end a later game";
    // Checks that the joining flag for messages sent out reads 0 after the kick; the message says
    // it can be taken only once.
    EXPECT_EQ(drevMulti_TakeSentOutWhileJoining(), 0) << "the word is taken once";
    // Resets the local id so later tests start without one.
    drevMulti_SetOwnId(0);
}

// Counts calls to the stopProcessing hook; the join answers that end the wait call it once.
int g_stops = 0;

// Each row sets the joining bit and sender, sends a message whose first payload byte is the answer
// code, and checks the box, result, stop count and waiting text. Codes 0 and 1 only change the
// text. Codes 3 to 6 show a box, end with -2 and stop once. Codes 2 and 7 do nothing, and so does
// any code while not joining or from a sender other than 5.
TEST_F(QxGuiNetTest, TheJoinAnswerActsOnlyWhileJoiningAndOnlyFromTheHost)
{
    drevNetMsg_calls.hostNetId = [] { return 5; };
    drevNetMsg_calls.stopProcessing = [] { g_stops++; };
    const struct {
        int32_t code;
        int sender;
        int joining;
        const char* box;   // "" none
        const char* text;  // the waiting text afterwards, null unchanged
        int result, stops;
    } cases[] = {
        {0, 5, 1, "", "GUINET_JOININGOK", 0, 0},
        {1, 5, 1, "", "GUINET_JOININGBUSY", 0, 0},
        {3, 5, 1, "GUINET_JOINERROR/GUINET_JOINCANCEL", nullptr, -2, 1},
        {4, 5, 1, "GUINET_JOINERROR/GUINET_WRONGCHECKSUM", nullptr, -2, 1},
        {5, 5, 1, "GUINET_JOINERROR/GUINET_GAMEFULL", nullptr, -2, 1},
        {6, 5, 1, "GUINET_JOINERROR/GUINET_WRONGLEVEL", nullptr, -2, 1},
        {2, 5, 1, "", nullptr, 0, 0},
        {7, 5, 1, "", nullptr, 0, 0},
        {5, 5, 0, "", nullptr, 0, 0},
        {5, 9, 1, "", nullptr, 0, 0},
        {0, 9, 1, "", nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + " from " + std::to_string(c.sender));
        g_boxes.clear();
        g_stops = 0;
        qxGUIMultiplayer_waitMenu.result = 0;
        // The text is set to "before" so that a row which must leave it alone can show that
        // nothing was written.
        qxGUIMultiplayer_waitMenu.elements[QXGUIMULTI_WAIT_EL_TEXT].text = u"before";
        drevGameState[DREVGAME_SESSION] = c.joining ? (uint32_t)DREVGAME_JOINING : 0u;
        drevNetMsgRec msg{};
        msg.sender = c.sender;
        msg.id = 36;
        msg.length = 8;
        msg.payload[0] = (uint8_t)c.code;
        // The handler returns 1 for every row, including the ones it ignores.
        EXPECT_EQ(qxGUIMultiplayer_HandleJoinReply(&msg), 1);
        EXPECT_EQ(g_boxes.size(), c.box[0] ? 1u : 0u);
        if (c.box[0] && !g_boxes.empty()) {
            EXPECT_EQ(g_boxes[0], c.box);
        }
        EXPECT_EQ(qxGUIMultiplayer_waitMenu.result, c.result);
        EXPECT_EQ(g_stops, c.stops);
        const std::u16string text = U(qxGUIMultiplayer_waitMenu.elements[QXGUIMULTI_WAIT_EL_TEXT].text);
        EXPECT_EQ(text, c.text ? U(qxStrings_Get(c.text)) : u"before");
    }
}

// ---- Host settings screen -------------------------------------------------------------

TEST_F(QxGuiNetTest, TheRegistryValuesRoundTripAndAreHeldToTheirBoundsWhenRead)
{
    qxGUIStartGame_stored = qxGUIStartGameStored{};
    qxGUIStartGame_stored.maxPlayers = 12;
    qxGUIStartGame_stored.tickRate = 250;
    qxGUIStartGame_stored.gameFlags = 0x1011;
    qxGUIStartGame_stored.gameName[0] = u'Z';
    qxGUIStartGame_WriteRegistry();
    qxGUIStartGame_stored = qxGUIStartGameStored{};
    qxGUIStartGame_ReadRegistry();
    EXPECT_EQ(qxGUIStartGame_stored.maxPlayers, 12);
    EXPECT_EQ(qxGUIStartGame_stored.tickRate, 250);
    EXPECT_EQ(qxGUIStartGame_stored.gameFlags, 0x1011u);
    EXPECT_EQ(U(qxGUIStartGame_stored.gameName), u"Z");

    stdRegistry_SetInt("tickRate", 5);
    stdRegistry_SetInt("maxPlayers", 99);
    stdRegistry_SetInt("maxRank", -3);
    // Sixty-four bytes make 32 UTF-16 units, more than the stored name can hold with its
    // terminator.
    uint8_t longName[64];
    memset(longName, 'A', sizeof longName);
    stdRegistry_SetBinary("gameName", longName, sizeof longName);
    qxGUIStartGame_ReadRegistry();
    EXPECT_EQ(qxGUIStartGame_stored.tickRate, 100);
    EXPECT_EQ(qxGUIStartGame_stored.maxPlayers, 32);
    EXPECT_EQ(qxGUIStartGame_stored.maxRank, 8);
    EXPECT_EQ(U(qxGUIStartGame_stored.gameName).size(), 31u);
}

// The script answers OK twice and then Escape. All three steps must run, meaning OK kept the
// screen open, and the untouched record shows the cancel wrote nothing.
TEST_F(QxGuiNetTest, HostOkWithoutAnyLevelRunsTheSettingsAgain)
{
    ASSERT_EQ(qxGUIStartGame_Startup(), 1);
    qxHostSettings settings{};
    // No episode of a multiplayer kind: OK twice is refused, Cancel ends.
    Script({[] { Press(SC_RETURN); }, [] { Press(SC_RETURN); }, [] { Press(SC_ESCAPE); }});
    EXPECT_EQ(qxGUIStartGame_Show(&settings), -1);
    EXPECT_EQ(g_next, 3u);
    EXPECT_EQ(settings.maxPlayers, 0) << "the record stays empty";
}

// Players take turns hosting on one machine, each run keeping the settings
// in the registry: a name the screen made for one player is not the next
// player's, while a name a host typed stays.
TEST_F(QxGuiNetTest, EachHostSeesADefaultGameNameOfItsOwnAndATypedOneIsKept)
{
    ASSERT_EQ(qxGUIStartGame_Startup(), 1);
    // Simulates a new player taking over the machine: sets the player name, then writes and
    // rereads the registry as the end of one run and the start of the next would.
    const auto become = [](const char16_t* player) {
        qxGUINet_Copy16(qxGUI_aPlayerName, player, QXGUI_NAME_CHARS);
        qxGUIStartGame_WriteRegistry(); // the run before ends
        qxGUIStartGame_ReadRegistry();
    };
    // Opens the host screen, reads the name box from element 3 and leaves at once. The name is
    // static so the captureless script step can store it.
    const auto shown = [] {
        static std::u16string name;
        Script({[] {
            name = U(qxGUIStartGame_menu.elements[3].buffer);
            Press(SC_ESCAPE);
        }});
        qxHostSettings ignored{};
        qxGUIStartGame_Show(&ignored);
        return name;
    };
    // Fills a record from the given name, as if OK were pressed with it in the box; the record's
    // name must match the text.
    const auto host = [](const std::u16string& name) {
        qxHostSettings out{};
        const qxHostSettingsInput in = {name.c_str(), u"4", u"100", u"10", u"", 0, 0, 0, 0, 0, 0x2, "ep", "lvl.qxl"};
        qxGUIStartGame_Fill(&out, &in);
        EXPECT_EQ(U(out.gameName), name) << "the session bears the name shown";
    };
    // Formats the default game name the screen is expected to offer this player, cut to the box's
    // size.
    const auto byDefault = [](const char16_t* player) {
        char16_t text[QXHOST_NAME_BOX_CHARS];
        qxGUI_FormatKey(text, QXHOST_NAME_BOX_CHARS, "GUI_DEFAULT_GAME_NAME", {player});
        return U(text);
    };
    become(u"Ann");
    const std::u16string annsGame = shown();
    EXPECT_EQ(annsGame, byDefault(u"Ann"));
    EXPECT_NE(annsGame.find(u"Ann"), std::u16string::npos);
    host(annsGame);
    become(u"Bob");
    EXPECT_EQ(shown(), byDefault(u"Bob")) << "not Ann's game";
    // A long player name makes the default overflow, so the shown name must fill the box exactly,
    // one character short of its size for the terminator.
    become(u"Annabelle Long");
    const std::u16string cut = shown();
    EXPECT_EQ(cut.size(), (size_t)QXHOST_NAME_BOX_CHARS - 1) << "a long default fills the box";
    host(cut);
    become(u"Bob");
    EXPECT_EQ(shown(), byDefault(u"Bob"));
    host(u"Duel");
    become(u"Cy");
    EXPECT_EQ(shown(), u"Duel") << "a typed name is the host's choice";
}

// ---- Score pages ------------------------------------------------------------------------

class QxGuiScoreTest : public QxGuiNetTest {
protected:
    // Fills the first n slots with players who take part, with falling scores (100, 99, ...) so
    // the ranking follows slot order. Each slot gets net id 10 + i and the one-letter name A, B, C
    // and so on.
    static void Participants(int n)
    {
        for (int i = 0; i < n; i++) {
            drevPlayer_aPlayers[i] = Player(100 - i, 0, 0, 0);
            drevPlayer_aPlayers[i].netId = 10 + i;
            drevPlayer_aPlayers[i].name[0] = (char16_t)(u'A' + i);
        }
    }
    // Reads an element of the player score page by index.
    static stdMenuElement& El(int i) { return qxGUIMultiplayerScore_playerMenu.elements[i]; }
};

// Sixteen players fit on one page with no page label, so row 15 shows "P". Twenty need two pages:
// page two holds Q to T and leaves the remaining rows blank.
TEST_F(QxGuiScoreTest, SixteenShowOnOnePageAndTwentyOnTwo)
{
    Participants(16);
    Script({[] {
        EXPECT_EQ(U(El(QXSCORE_EL_PAGE).text), u"");
        EXPECT_EQ(U(El(QXSCORE_EL_NAMES + 15).text), u"P");
        EXPECT_FALSE(El(QXSCORE_EL_QUIT).visible) << "no countdown, no Quit";
        Press(SC_RETURN);
    }});
    EXPECT_EQ(qxGUIMultiplayerScore_Show(0), 1);
    EXPECT_EQ(g_next, 1u);

    Participants(20);
    drevPlayerRec local{};
    // Net id 12 belongs to slot 2, so row 2 of page one is drawn with font 1 in both the name and
    // kills columns. The second page's row 2 is someone else and stays font 0.
    local.netId = 12;
    drevPlayer_pLocal = &local;
    Script({[] {
                EXPECT_EQ(U(El(QXSCORE_EL_PAGE).text), U(qxStrings_Get("GUI_PAGE1")));
                EXPECT_EQ(U(El(QXSCORE_EL_NAMES).text), u"A");
                EXPECT_EQ(El(QXSCORE_EL_NAMES + 2).font, 1) << "the local row";
                EXPECT_EQ(El(QXSCORE_EL_KILLS + 2).font, 1);
                EXPECT_EQ(El(QXSCORE_EL_NAMES + 3).font, 0);
                Press(SC_RETURN);
            },
            [] {
                EXPECT_EQ(U(El(QXSCORE_EL_PAGE).text), U(qxStrings_Get("GUI_PAGE2")));
                EXPECT_EQ(U(El(QXSCORE_EL_NAMES).text), u"Q");
                EXPECT_EQ(U(El(QXSCORE_EL_NAMES + 3).text), u"T");
                EXPECT_EQ(U(El(QXSCORE_EL_NAMES + 4).text), u"");
                EXPECT_EQ(U(El(QXSCORE_EL_SCORES + 4).text), u"");
                EXPECT_EQ(El(QXSCORE_EL_NAMES + 2).font, 0);
                Press(SC_RETURN);
            }});
    EXPECT_EQ(qxGUIMultiplayerScore_Show(0), 1);
    EXPECT_EQ(g_next, 2u);
    // The local record lives on this test's stack, so the pointer is cleared before it goes out of
    // scope.
    drevPlayer_pLocal = nullptr;
}

// At a level's end the scores come after the level's close, which forgets
// the local player's record; a player who left has id 0 by then.
TEST_F(QxGuiScoreTest, AfterTheLevelsCloseTheLocalSlotsRowStandsOutAndNotOneThatLeft)
{
    // With no local record, slot 2, taken from drevPlayer_localNum, is marked, while slot 1, whose
    // net id is 0, is not.
    Participants(3);
    drevPlayer_aPlayers[1].netId = 0;
    drevPlayer_pLocal = nullptr;
    const int savedLocal = drevPlayer_localNum;
    drevPlayer_localNum = 2;
    Script({[] {
        EXPECT_EQ(El(QXSCORE_EL_NAMES + 1).font, 0) << "the player who left";
        EXPECT_EQ(El(QXSCORE_EL_NAMES + 2).font, 1) << "the local slot";
        EXPECT_EQ(El(QXSCORE_EL_NAMES + 0).font, 0);
        Press(SC_RETURN);
    }});
    EXPECT_EQ(qxGUIMultiplayerScore_Show(0), 1);
    EXPECT_EQ(g_next, 1u);
    drevPlayer_localNum = savedLocal;
}

// Show(1) gives the page a Quit. Escape asks first, a second Escape answers No and brings the page
// back, and only a Return at the third question ends it with -1, four steps in all.
TEST_F(QxGuiScoreTest, QuitAsksFirstAndOnlyYesEndsWithMinusOne)
{
    Participants(2);
    Script({[] { Press(SC_ESCAPE); }, [] { Press(SC_ESCAPE); }, [] { Press(SC_ESCAPE); }, [] { Press(SC_RETURN); }});
    EXPECT_EQ(qxGUIMultiplayerScore_Show(1), -1);
    EXPECT_EQ(g_next, 4u) << "No runs the page again";
}

// A team game adds a team page before the player pages. The team page and page one each take 14 s
// before Return, and 1 s into page two the countdown reads "1". The last 2 s step lets the
// thirty-second window run out, so page two closes by itself and Show returns 1.
TEST_F(QxGuiScoreTest, OneThirtySecondWindowServesEveryPage)
{
    Participants(20);
    drevMulti_modeFlags = DREVMULTI_TEAM_GAME;
    // The team page and page 1 each wait 14 s; page 2 closes by itself 2 s later.
    std::vector<std::function<void()>> steps;
    for (int page = 0; page < 2; page++) {
        for (int i = 0; i < 14; i++)
            steps.push_back([] { g_now += 1000; });
        steps.push_back([] { Press(SC_RETURN); });
    }
    steps.push_back([] {
        EXPECT_TRUE(El(QXSCORE_EL_QUIT).visible);
        g_now += 1000;
    });
    steps.push_back([] { EXPECT_EQ(U(El(QXSCORE_EL_COUNTDOWN).text), u"1"); });
    steps.push_back([] { g_now += 2000; });
    Script(steps);
    EXPECT_EQ(qxGUIMultiplayerScore_Show(1), 1);
    // The final clock step may be the last one run before the page closes, so one fewer than the
    // full step count is accepted.
    EXPECT_GE(g_next, steps.size() - 1);
    EXPECT_EQ(g_exhausted, 0) << "page 2 closed by the clock, not by the script running out";
}

} // namespace
