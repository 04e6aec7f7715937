// The game layer's script verbs on a fake script stack: registration order,
// what each verb pops and pushes, the string buffer, the print routing and
// its sync rule, bubbles and the multiplayer character's parameters.
#include "../Cog/cogVerbTestUtil.h"

#include <cmath>
#include <string>

#include "Main/qxBubble.h"
#include "Main/qxCog.h"
#include "Main/qxConsole.h"
#include "Main/qxMain.h"
#include "Main/qxMainState.h"
#include "Main/qxPlayer.h"
#include "Main/qxWin.h"

namespace {

using namespace verbtest;

// Calls the game layer's script verbs directly on a VerbTest cog stack. SetUp registers the verbs,
// saves the cog calls, main-state calls and player options, and replaces the outgoing send calls
// with recorders that append to gSent, so a test can see which messages a verb would send. It also
// empties the console, the string buffer, the bubbles and the player table. Lines and Buffer read
// back console lines and qxCog_aString narrowed to char, and Session builds a multiplayer game in
// which player n owns thing 1 + n.
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; text++)
        out += (char)*text;
    return out;
}

// One recorded send; a and b hold the text number and player for "text", the recipient and sender
// for "chat", and the thing index for "mesh".
struct Sent {
    std::string kind;
    int a;
    int b;
    std::string text;
};
std::vector<Sent> gSent;

void RecordText(int number, int player) { gSent.push_back({"text", number, player, ""}); }
void RecordChat(const char16_t* text, int recipient, int sender) { gSent.push_back({"chat", recipient, sender, Narrow(text)}); }
void RecordWeaponMesh(drevThingRec* thing) { gSent.push_back({"mesh", thing->index, 0, ""}); }
void RecordEndLevel() { gSent.push_back({"end", 0, 0, ""}); }

// Filled by the multi-parameter test and handed back through the multiParams call.
float gParams[QXCOG_NUM_MULTI_PARAMS];

class QxCogTest : public VerbTest {
protected:
    qxCogCalls savedCalls{};
    qxMainStateCalls savedState{};
    qxPlayerOptions savedOptions{};

    void SetUp() override
    {
        VerbTest::SetUp();
        // Registered into the shared symbol table so Verb and Call can find each verb by name.
        ASSERT_EQ(qxCog_RegisterVerbs(drevCog_pSymbolTable), 1);
        savedCalls = qxCog_calls;
        savedState = qxMainState_calls;
        savedOptions = qxMain_playerOptions;
        // Every call starts empty, so only the four recorders set below are live during a test.
        qxCog_calls = qxCogCalls{};
        qxCog_calls.sendText = RecordText;
        qxCog_calls.sendChat = RecordChat;
        qxCog_calls.sendWeaponMesh = RecordWeaponMesh;
        qxCog_calls.sendEndLevel = RecordEndLevel;
        gSent.clear();
        qxConsole_state = qxConsoleState{};
        qxCog_StringClear();
        qxBubble_Clear();
        drevPlayer_localNum = 0;
        memset(drevPlayer_aPlayers, 0, sizeof(drevPlayer_aPlayers));
    }
    void TearDown() override
    {
        qxCog_calls = savedCalls;
        qxMainState_calls = savedState;
        qxMain_playerOptions = savedOptions;
        qxConsole_state = qxConsoleState{};
        qxBubble_Clear();
        // Some tests point things at player infos on their own stack; these pointers must not
        // outlive them.
        for (drevThingRec& t : things)
            t.playerInfo = nullptr;
        memset(drevPlayer_aPlayers, 0, sizeof(drevPlayer_aPlayers));
        VerbTest::TearDown();
    }

    std::vector<std::string> Lines()
    {
        std::vector<std::string> out;
        for (int i = 0; i < qxConsole_state.numLines; i++)
            out.push_back(Narrow(qxConsole_state.aLines[i].text));
        return out;
    }
    std::string Buffer() { return Narrow(qxCog_aString); }

    // A multiplayer session of `count` players in use, the local one first,
    // each with a player thing in slot 1 + n.
    void Session(int count)
    {
        // The multiplayer bit and network output are what let the routing and sync rules send
        // anything.
        drevGameState[DREVGAME_SESSION] |= DREVGAME_MULTIPLAYER;
        drevPlayer_numPlayers = count;
        for (int n = 0; n < count; n++) {
            drevPlayer_aPlayers[n].flags = DREVPLAYER_IN_USE;
            drevPlayer_aPlayers[n].thing = Thing(1 + n, DREVTHING_PLAYER);
        }
        drevPlayer_localNum = 0;
        drevNetMsg_outputMask = DREVNETMSG_OUT_NETWORK;
    }
};

// The message names come first, then every verb in the table's order.
TEST_F(QxCogTest, RegistersMessageNamesThenVerbsInTableOrder)
{
    // Two message names followed by the 57 verbs, 59 symbols in all.
    static const char* const kOrder[] = {
        "enterbubble", "exitbubble", "qxgetlocalplayer", "qxsetflags", "qxgetflags", "qxclearflags", "qxendlevel",
        "qxprintunistring", "qxprintunivoice", "qxsetpovmodel", "qxplaypovkey", "qxstoppovkey", "qxsetweaponmesh",
        "qxenableblade", "qxdisableblade", "qxsetbladeinfo", "qxgetbladesidemat", "qxsetpersuasioninfo",
        "qxsetforcespeed", "qxsetinvis", "qxsetinvulnerable", "qxsyncforcepowers", "qxsetwaggle", "qxsetsuperflags",
        "qxclearsuperflags", "qxgetsuperflags", "qxsettarget", "qxendtarget", "qxsettargetcolors", "qxstringclear",
        "qxstringconcatspace", "qxstringconcatunistring", "qxstringconcatasciistring", "qxstringconcatplayername",
        "qxstringconcatint", "qxstringconcatformattedint", "qxstringconcatflex", "qxstringconcatformattedflex",
        "qxstringconcatvector", "qxstringoutput", "qxgetbladecam", "qxgetchoice", "qxbegincutscene",
        "qxendcutscene", "qxstartupcutscene", "qxgetmultiparam", "insidebren", "qxcreatebubble", "qxdestroybubble",
        "qxgetbubbledistance", "qxthinginbubble", "qxgetfirstbubble", "qxgetnextbubble", "qxgetbubbletype",
        "qxgetbubbleradius", "qxsetbubbletype", "qxsetbubbleradius", "qxscreenshot", "qxgetopenframes"};
    // A fresh table holds only what qxCog adds, so the count and order can be compared exactly.
    drevCogSymbolTable* table = drevCogParse_NewSymbolTable(DREVCOG_GLOBAL_SYMBOLS);
    ASSERT_EQ(qxCog_RegisterVerbs(table), 1);
    ASSERT_EQ(table->count, std::size(kOrder));
    for (uint32_t i = 0; i < table->count; i++)
        EXPECT_STREQ(table->symbols[i].name, kOrder[i]) << i;
    // The enter and exit message ids, the 45 and 46 the bubble tests hear.
    EXPECT_EQ(table->symbols[0].value.intValue, 45);
    EXPECT_EQ(table->symbols[1].value.intValue, 46);
    for (uint32_t i = 2; i < table->count; i++)
        EXPECT_EQ(table->symbols[i].value.type, DREVCOG_VALUE_VERB) << kOrder[i];
    drevCogParse_FreeSymbolTable(table);
}

// Each verb takes exactly its arguments off the stack (a marker below them
// survives) and pushes one value only when it has a result; with no valid
// thing a result verb pushes its "none" value.
TEST_F(QxCogTest, EachVerbPopsItsArgumentsAndPushesAtMostOneValue)
{
    struct Row {
        const char* name;
        int args;
        int pushes;
        int32_t none; // the int pushed with invalid things (INT32_MIN: not an int)
    };
    static const Row kRows[] = {
        {"qxgetlocalplayer", 0, 1, -1}, {"qxsetflags", 2, 0, 0}, {"qxgetflags", 1, 1, 0},
        {"qxclearflags", 2, 0, 0}, {"qxprintunistring", 2, 0, 0}, {"qxprintunivoice", 4, 0, 0},
        {"qxsetpovmodel", 2, 0, 0}, {"qxplaypovkey", 4, 1, -1}, {"qxstoppovkey", 3, 0, 0},
        {"qxsetweaponmesh", 2, 0, 0}, {"qxenableblade", 4, 0, 0}, {"qxdisableblade", 1, 0, 0},
        {"qxsetbladeinfo", 9, 0, 0}, {"qxgetbladesidemat", 1, 0, 0}, {"qxsetpersuasioninfo", 3, 0, 0},
        {"qxsetforcespeed", 1, 0, 0}, {"qxsetinvis", 2, 0, 0}, {"qxsetinvulnerable", 2, 0, 0},
        {"qxsyncforcepowers", 0, 0, 0}, {"qxsetwaggle", 3, 0, 0}, {"qxsetsuperflags", 1, 0, 0},
        {"qxclearsuperflags", 1, 0, 0}, {"qxgetsuperflags", 0, 1, 0}, {"qxendtarget", 0, 0, 0},
        {"qxstringclear", 0, 0, 0}, {"qxstringconcatspace", 0, 0, 0}, {"qxstringconcatunistring", 1, 0, 0},
        {"qxstringconcatasciistring", 1, 0, 0}, {"qxstringconcatplayername", 1, 0, 0},
        {"qxstringconcatint", 1, 0, 0}, {"qxstringconcatformattedint", 2, 0, 0}, {"qxstringconcatflex", 1, 0, 0},
        {"qxstringconcatformattedflex", 2, 0, 0}, {"qxstringconcatvector", 1, 0, 0}, {"qxstringoutput", 2, 0, 0},
        {"qxgetbladecam", 0, 1, 0}, {"qxgetchoice", 0, 1, 0}, {"qxendcutscene", 0, 0, 0},
        {"qxstartupcutscene", 1, 0, 0}, {"qxgetmultiparam", 1, 1, INT32_MIN}, {"insidebren", 0, 1, 0},
        {"qxcreatebubble", 3, 0, 0}, {"qxdestroybubble", 1, 0, 0}, {"qxgetbubbledistance", 1, 1, INT32_MIN},
        {"qxthinginbubble", 1, 1, -1}, {"qxgetfirstbubble", 0, 1, -1}, {"qxgetnextbubble", 0, 1, -1},
        {"qxgetbubbletype", 1, 1, -1}, {"qxgetbubbleradius", 1, 1, INT32_MIN}, {"qxsetbubbletype", 2, 0, 0},
        {"qxsetbubbleradius", 2, 0, 0},
    };
    // A marker pushed first shows any verb that pops more than its arguments.
    constexpr int32_t kMarker = 4242;
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        cog->stackCount = 0;
        Arg marker(kMarker);
        drevCogInterp_PushValue(cog, &marker.v);
        for (int i = 0; i < row.args; i++) {
            // Every argument is -1, which names no valid thing.
            Arg invalid(-1);
            drevCogInterp_PushValue(cog, &invalid.v);
        }
        drevCogVerbFn fn = Verb(row.name);
        ASSERT_NE(fn, nullptr);
        fn(cog);
        ASSERT_EQ(cog->stackCount, 1u + row.pushes);
        EXPECT_EQ(cog->stack[0].intValue, kMarker);
        // Rows marked INT32_MIN push a value that is not an int, so only the stack count is
        // checked for them.
        if (row.pushes && row.none != INT32_MIN) {
            EXPECT_EQ(cog->stack[1].type, DREVCOG_VALUE_INT);
            EXPECT_EQ(cog->stack[1].intValue, row.none);
        }
    }
}

// The choice bin holds a float that scripts, saved games and peers set: one
// that is no number or beyond the int range still answers a whole number.
TEST_F(QxCogTest, TheChoiceIsAWholeNumberWhateverItsBinHolds)
{
    const struct {
        float bin;
        int32_t want;
    } cases[] = {{2.7f, 2}, {-2.7f, -2}, {NAN, 0}, {3e38f, INT32_MAX}, {-INFINITY, INT32_MIN}};
    for (const auto& c : cases) {
        drevPlayer_SetLocalBin(18, c.bin);
        EXPECT_EQ(CallInt("qxgetchoice"), c.want) << c.bin;
    }
}

TEST_F(QxCogTest, StringBufferDropsAPieceThatWouldPass128Characters)
{
    // 120 characters plus 8 digits make exactly 128 and fit; the space would make 129 and is
    // dropped, and a 129-character piece is dropped whole.
    std::string full(120, 'a');
    Call("qxstringconcatasciistring", {Str(full.c_str())});
    Call("qxstringconcatint", {12345678});
    EXPECT_EQ(Buffer(), full + "12345678"); // exactly 128 fits
    Call("qxstringconcatspace");
    EXPECT_EQ(Buffer(), full + "12345678");
    Call("qxstringclear");
    std::string over(129, 'b');
    Call("qxstringconcatasciistring", {Str(over.c_str())});
    EXPECT_EQ(Buffer(), "");
    // String number 77 is shown as "COG_00077".
    Call("qxstringconcatunistring", {77});
    EXPECT_EQ(Buffer(), "COG_00077");
    // An int where a vector is expected adds "<Bad Vector>"; a real vector is printed with six
    // decimals per part.
    Call("qxstringconcatvector", {7});
    Call("qxstringconcatvector", {Vec(1, 2, 3)});
    EXPECT_EQ(Buffer(), "COG_00077<Bad Vector><1.000000 2.000000 3.000000>");
}

// A script's format goes through the checked formatter with its one value:
// %n and a conversion that does not match are shown literally.
TEST_F(QxCogTest, ScriptFormatsAreCheckedAgainstTheirOneValue)
{
    struct Row {
        const char* verb;
        const char* format; // null: no string given
        Arg value;
        const char* shown;
    };
    const Row kRows[] = {
        {"qxstringconcatformattedint", "%04d apples", 42, "0042 apples"},
        {"qxstringconcatformattedint", nullptr, 42, "42"},
        {"qxstringconcatformattedint", "%d%n", 42, "%d%n"},
        {"qxstringconcatformattedint", "%s", 42, "%s"},
        {"qxstringconcatformattedint", "%d %d", 42, "%d %d"},
        {"qxstringconcatformattedint", "%f", 42, "%f"},
        {"qxstringconcatformattedflex", "%.1f m", 2.25f, "2.2 m"},
        {"qxstringconcatformattedflex", nullptr, 0.5f, "0.500000"},
        {"qxstringconcatformattedflex", "%d", 0.5f, "%d"},
        {"qxstringconcatformattedflex", "%n", 0.5f, "%n"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.format ? row.format : "(none)");
        Call("qxstringclear");
        // An int 0 stands in for the format when a row gives none.
        Arg format = row.format ? Str(row.format) : Arg(0);
        Call(row.verb, {row.value, format});
        EXPECT_EQ(Buffer(), row.shown);
    }
}

// Where a printed text goes: -3 everyone (shown and message 55 to all
// machines), -1 here only, other negatives nowhere, the local player here,
// another player in range by message 55 to that player alone.
TEST_F(QxCogTest, PrintUniStringRoutesByDestination)
{
    // Things 1, 2 and 3 belong to players 0, 1 and 2; player 2 is then marked out of use.
    Session(3);
    drevPlayer_aPlayers[2].flags = 0; // slot 2 left the game
    struct Row {
        int32_t destination;
        bool shown;
        std::vector<std::pair<int, int>> sent; // (text, player)
    };
    const Row kRows[] = {
        {-3, true, {{5, -1}}}, {-1, true, {}}, {-2, false, {}}, {-7, false, {}},
        {1, true, {}},        // the local player's thing
        {2, false, {{5, 1}}}, // another player's thing
        {3, true, {}},        // a thing of no player in use turns into -1: shown here
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.destination);
        qxConsole_state = qxConsoleState{};
        gSent.clear();
        Call("qxprintunistring", {row.destination, 5});
        EXPECT_EQ(Lines(), row.shown ? std::vector<std::string>{"COG_00005"} : std::vector<std::string>{});
        std::vector<std::pair<int, int>> sent;
        for (const Sent& s : gSent)
            sent.push_back({s.a, s.b});
        EXPECT_EQ(sent, row.sent);
    }
    // A player number past the session's count is no player.
    drevPlayer_numPlayers = 1;
    gSent.clear();
    Call("qxprintunistring", {2, 5});
    EXPECT_TRUE(gSent.empty());
}

// Changes reach the other machines only with network output, without flag
// 0x200 on the cog, and outside the startup and shutdown handlers.
TEST_F(QxCogTest, SyncFollowsOutputFlagAndMessage)
{
    struct Row {
        uint32_t output;
        uint32_t cogFlags;
        int32_t message;
        bool sent;
    };
    const Row kRows[] = {
        {DREVNETMSG_OUT_NETWORK, 0, 0, true},   {0, 0, 0, false},
        {DREVNETMSG_OUT_NETWORK, 0x200, 0, false}, {DREVNETMSG_OUT_NETWORK, 0x40, 0, true},
        {DREVNETMSG_OUT_NETWORK, 0, 3, false},  {DREVNETMSG_OUT_NETWORK, 0, 22, false},
        {DREVNETMSG_OUT_NETWORK, 0, 27, true},
    };
    // The persuasion values are checked on every row to show the local change happens even when
    // nothing is sent.
    qxPlayerInfo info{};
    drevThingRec* thing = Thing(4, DREVTHING_ACTOR);
    thing->playerInfo = &info;
    for (const Row& row : kRows) {
        SCOPED_TRACE(testing::Message() << row.output << " " << row.cogFlags << " " << row.message);
        drevNetMsg_outputMask = row.output;
        cog->flags = row.cogFlags;
        cog->messageId = row.message;
        gSent.clear();
        Call("qxprintunistring", {-3, 9});
        Call("qxsetpersuasioninfo", {4, 3, 12});
        // When sending is allowed, the print and the persuasion call each send one message, hence
        // two.
        EXPECT_EQ(gSent.size(), row.sent ? 2u : 0u);
        EXPECT_EQ(info.twinkleMin, 3);
        EXPECT_EQ(info.twinkleMax, 12);
        EXPECT_EQ(Lines().back(), "COG_00009"); // shown whatever the rule says
    }
}

// The buffer goes out as a chat line of at most 127 characters from the
// sender's player; shown in full here.
TEST_F(QxCogTest, StringOutputSendsChatNarrowedTo127)
{
    Session(2);
    std::string text(128, 'x');
    Call("qxstringconcatasciistring", {Str(text.c_str())});
    // To everyone (-3) the chat goes to recipient -1 from thing 2's player 1, and 128 characters
    // are cut to 127.
    Call("qxstringoutput", {-3, 2});
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0].kind, "chat");
    EXPECT_EQ(gSent[0].a, -1);
    EXPECT_EQ(gSent[0].b, 1);
    EXPECT_EQ(gSent[0].text, std::string(127, 'x'));
    EXPECT_EQ(Lines().size(), 1u);
    gSent.clear();
    // Destination thing 2 is player 1; the sender, thing 1, is player 0.
    Call("qxstringoutput", {2, 1});
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0].a, 1);
    EXPECT_EQ(gSent[0].b, 0);
}

// Four values always; the text only with full subtitles.
TEST_F(QxCogTest, PrintUniVoiceAlwaysTakesFourValues)
{
    for (int subtitles : {0, 1}) {
        SCOPED_TRACE(subtitles);
        qxMain_playerOptions.fullsubtitles = subtitles;
        qxConsole_state = qxConsoleState{};
        // Call gives back what is left on the stack; empty means all four values were popped and
        // nothing pushed.
        auto left = Call("qxprintunivoice", {111, 222, -1, 8});
        EXPECT_TRUE(left.empty());
        EXPECT_EQ(Lines(), subtitles ? std::vector<std::string>{"COG_00008"} : std::vector<std::string>{});
    }
}

TEST_F(QxCogTest, BubbleVerbs)
{
    Thing(2, DREVTHING_ACTOR)->position = rendVector3{0, 0, 0};
    Thing(5, DREVTHING_ACTOR)->position = rendVector3{100, 0, 0};
    drevThingRec* outside = Thing(6, DREVTHING_ACTOR);
    outside->position = rendVector3{50, 0, 0};
    EXPECT_EQ(CallInt("qxgetfirstbubble"), -1);
    Call("qxcreatebubble", {2, 3.0f, 7});
    // A radius of 0 creates no bubble, so thing 5 stays outside the table until the next call.
    Call("qxcreatebubble", {5, 0.0f, 1}); // no radius: no bubble
    Call("qxcreatebubble", {5, 2.0f, 1});
    EXPECT_EQ(CallInt("qxgetfirstbubble"), 2);
    EXPECT_EQ(CallInt("qxgetnextbubble"), 5);
    EXPECT_EQ(CallInt("qxgetnextbubble"), -1);
    // Asking past the end keeps giving -1.
    EXPECT_EQ(CallInt("qxgetnextbubble"), -1);
    EXPECT_EQ(CallInt("qxgetbubbletype", {2}), 7);
    EXPECT_FLOAT_EQ(CallFlex("qxgetbubbleradius", {2}), 3.0f);
    EXPECT_EQ(CallInt("qxgetbubbletype", {6}), -1);
    EXPECT_FLOAT_EQ(CallFlex("qxgetbubbleradius", {6}), 0.0f);
    Call("qxsetbubbletype", {5, 9});
    Call("qxsetbubbleradius", {5, 4.0f});
    EXPECT_EQ(CallInt("qxgetbubbletype", {5}), 9);
    EXPECT_FLOAT_EQ(CallFlex("qxgetbubbleradius", {5}), 4.0f);
    // A thing in no bubble reads distance 1000000.
    EXPECT_FLOAT_EQ(CallFlex("qxgetbubbledistance", {6}), 1000000.0f);
    EXPECT_EQ(CallInt("qxthinginbubble", {6}), -1);
    outside->position = rendVector3{101, 0, 0};
    // At x 101 thing 6 is 1 from centre 5, inside its new radius of 4.
    EXPECT_EQ(CallInt("qxthinginbubble", {6}), 5);
    EXPECT_FLOAT_EQ(CallFlex("qxgetbubbledistance", {6}), 1.0f);
    Call("qxdestroybubble", {2});
    EXPECT_EQ(CallInt("qxgetfirstbubble"), 5);
}

// The local player's distance is the one its bubble state keeps.
TEST_F(QxCogTest, LocalPlayerBubbleDistanceComesFromItsState)
{
    qxPlayerInfo info{};
    drevThingRec* local = Thing(1, DREVTHING_PLAYER);
    local->playerInfo = &info;
    drevPlayer_pLocalThing = local;
    // For the local player the verb reads the stored bubble state, not positions: 1000000 with no
    // bubble, 12.5 once set.
    EXPECT_FLOAT_EQ(CallFlex("qxgetbubbledistance", {1}), 1000000.0f);
    info.inBubble = 1;
    info.bubbleDistance = 12.5f;
    EXPECT_FLOAT_EQ(CallFlex("qxgetbubbledistance", {1}), 12.5f);
}

TEST_F(QxCogTest, PlayPovKeyOnANonActorGivesMinusOne)
{
    qxPlayerInfo info{};
    // The thing type is changed each round; all four give -1 while the info has no first-person
    // puppet.
    for (int32_t type : {(int32_t)DREVTHING_ACTOR, (int32_t)DREVTHING_PLAYER, 3, 0}) {
        drevThingRec* t = Thing(3, type);
        t->playerInfo = &info; // no first-person puppet either way
        EXPECT_EQ(CallInt("qxplaypovkey", {3, 0, 1, 0}), -1) << type;
    }
}

// Single player ends the level itself, a host tells every machine, a
// client does nothing.
TEST_F(QxCogTest, EndLevelByRole)
{
    // Static so the capture-free rank callback can count calls.
    static int ranks;
    ranks = 0;
    qxMainState_calls.playerUpdateRank = [] { ranks++; };
    struct Row {
        bool multi;
        bool host;
        int ranks;
        size_t sent;
    };
    const Row kRows[] = {{false, false, 1, 0}, {true, true, 0, 1}, {true, false, 0, 0}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(testing::Message() << row.multi << row.host);
        ranks = 0;
        gSent.clear();
        drevGameState[DREVGAME_SESSION] = row.multi ? (uint32_t)DREVGAME_MULTIPLAYER : 0u;
        // The host flag decides between the host row, which sends one message, and the client row,
        // which does nothing.
        stdNet_bIsHost = row.host;
        Call("qxendlevel", {1});
        EXPECT_EQ(ranks, row.ranks);
        EXPECT_EQ(gSent.size(), row.sent);
    }
}

TEST_F(QxCogTest, MultiParamsCoverZeroTo255)
{
    // With no multiParams call installed the verb gives 0.
    EXPECT_FLOAT_EQ(CallFlex("qxgetmultiparam", {0}), 0.0f); // nothing loaded
    for (int i = 0; i < QXCOG_NUM_MULTI_PARAMS; i++)
        gParams[i] = (float)i + 0.5f;
    qxCog_calls.multiParams = [] { return (const float*)gParams; };
    for (int32_t index : {0, 1, 128, 255})
        EXPECT_FLOAT_EQ(CallFlex("qxgetmultiparam", {index}), (float)index + 0.5f) << index;
    for (int32_t index : {-1, 256, 100000})
        EXPECT_FLOAT_EQ(CallFlex("qxgetmultiparam", {index}), 0.0f) << index;
}

// The game-layer word: set and clear; super flags; the cutscene's HUD flag.
TEST_F(QxCogTest, FlagsSuperFlagsAndCutscene)
{
    drevThingRec* t = Thing(3, DREVTHING_ACTOR);
    // Setting 0x5 and clearing 0x4 leaves 0x1, which is what hookWord holds.
    Call("qxsetflags", {3, 0x5});
    Call("qxclearflags", {3, 0x4});
    EXPECT_EQ(CallInt("qxgetflags", {3}), 0x1);
    EXPECT_EQ(t->hookWord, 0x1);

    qxPlayerInfo info{};
    drevThingRec* local = Thing(1, DREVTHING_PLAYER);
    local->playerInfo = &info;
    drevPlayer_pLocalThing = local;
    // Super flags act on the local player's info: 0x7 less 0x2 is 0x5.
    Call("qxsetsuperflags", {0x7});
    Call("qxclearsuperflags", {0x2});
    EXPECT_EQ(CallInt("qxgetsuperflags"), 0x5);
    // Beginning a cutscene records the calling cog and sets the no-HUD flag on the local thing;
    // ending clears both.
    Call("qxbegincutscene");
    EXPECT_EQ(qxCog_pCutsceneCog, cog);
    EXPECT_TRUE(local->typeFlags & QXCOG_CUTSCENE_NO_HUD);
    Call("qxendcutscene");
    EXPECT_EQ(qxCog_pCutsceneCog, nullptr);
    EXPECT_FALSE(local->typeFlags & QXCOG_CUTSCENE_NO_HUD);
    Call("qxsetinvulnerable", {1, 1});
    EXPECT_TRUE(local->typeFlags & QXCOG_INVULNERABLE);
    Call("qxsetinvulnerable", {1, 0});
    EXPECT_FALSE(local->typeFlags & QXCOG_INVULNERABLE);
}

// Escape tells a running script cutscene (message 42) instead of opening the escape menu.
struct SentCogMessage {
    drevCogRec* cog;
    int message;
};
// Messages the replaced send call receives during the escape test.
std::vector<SentCogMessage> gCogMessages;
// Counts escape-menu requests made by the key handler.
int gEscapeRequests;

TEST_F(QxCogTest, EscapeDuringAScriptCutsceneTellsItsScript)
{
    const qxWinGameKeyCalls savedKeys = qxWin_gameKeyCalls;
    auto* savedSend = drevCog_calls.sendMessage;
    gCogMessages.clear();
    gEscapeRequests = 0;
    // Cog messages are captured instead of delivered, so the test can see who the escape went to.
    drevCog_calls.sendMessage = [](drevCogRec* target, int message, int, int, int, int, int) {
        gCogMessages.push_back({target, message});
    };
    ASSERT_EQ(qxCog_Startup(), 1);
    // With no talk check installed, the handler goes straight to the cutscene or escape choice.
    qxWin_gameKeyCalls.qxHud_IsTalkOpen = nullptr;
    qxWin_gameKeyCalls.qxMainState_RequestEscape = [] { gEscapeRequests++; };
    platLResult result = 0;
    auto PressEscape = [&] { qxWin_GameKeyHandler(0, QXWIN_MSG_KEYDOWN, QXWIN_VK_ESCAPE, 0, &result); };

    Call("qxbegincutscene");
    // While the cutscene cog is recorded, escape becomes an ESCAPED message to that cog and no
    // escape request.
    PressEscape();
    ASSERT_EQ(gCogMessages.size(), 1u);
    EXPECT_EQ(gCogMessages[0].cog, cog);
    EXPECT_EQ(gCogMessages[0].message, DREVCOG_MSG_ESCAPED);
    EXPECT_EQ(gEscapeRequests, 0);

    Call("qxendcutscene");
    // With the cutscene over, escape sends nothing more and asks for the escape menu once.
    PressEscape();
    EXPECT_EQ(gCogMessages.size(), 1u);
    EXPECT_EQ(gEscapeRequests, 1);

    // Shutdown and the restores undo the startup and the replaced calls for later tests.
    qxCog_Shutdown();
    drevCog_calls.sendMessage = savedSend;
    qxWin_gameKeyCalls = savedKeys;
}

} // namespace
