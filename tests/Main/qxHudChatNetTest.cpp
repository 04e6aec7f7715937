// A chat line typed into the HUD travels as the session's chat message and
// is shown by exactly the machines of the players it names.
#include "Engine/drevMain.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdUtil.h"
#include "Main/qxConsole.h"
#include "Main/qxHud.h"
#include "Net/drevMulti.h"
#include "Net/netTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Collects each console line the HUD prints, narrowed to char, so a reader's display can be
// compared with the expected text; it is cleared before each reader's turn.
std::vector<std::string> gShown;

// Four machines: this one is player 0 ("Me", red); Anna and Bob are red,
// Hannah gold. Player n has network id 100 + n.
struct HudChatNetTest : NetWorldFixture {
    // Holds the session word from before SetUp sets the multiplayer bit, so TearDown can put it
    // back exactly.
    uint32_t savedSession = 0;
    void SetUp() override
    {
        NetWorldFixture::SetUp();
        Players(4);
        const struct {
            const char16_t* name;
            int team;
        } players[] = {{u"Me", 1}, {u"Anna", 1}, {u"Hannah", 2}, {u"Bob", 1}};
        for (int n = 0; n < 4; n++) {
            drevPlayerRec& p = drevPlayer_aPlayers[n];
            const std::u16string name = players[n].name;
            // Copies size() + 1 characters so the terminating zero lands in the player's name too.
            std::copy(name.c_str(), name.c_str() + name.size() + 1, p.name);
            p.team = players[n].team;
            p.netId = 100 + n;
            p.flags |= DREVPLAYER_IN_USE | DREVPLAYER_CONNECTED;
        }
        savedSession = drevGameState[DREVGAME_SESSION];
        drevGameState[DREVGAME_SESSION] |= DREVGAME_MULTIPLAYER;
        // Console state is reset here and again in TearDown so no lines from another test are left
        // behind.
        qxConsole_state = qxConsoleState{};
        // The spy narrows each wide line into a 256-byte buffer before recording it.
        Spy(&drevConsole_calls.printWide, +[](const char16_t* text) {
            char narrow[256];
            stdUtil_WideToChar(narrow, text, sizeof narrow);
            gShown.push_back(narrow);
        });
        qxHud_Startup();
    }
    void TearDown() override
    {
        qxHud_Shutdown();
        qxConsole_state = qxConsoleState{};
        drevGameState[DREVGAME_SESSION] = savedSession;
        NetWorldFixture::TearDown();
    }
    static void Type(const std::string& line)
    {
        // Opens talk, feeds each character, then '\r' ends the line; the test expects talk to be
        // closed afterwards.
        qxHud_BeginTalk();
        for (char c : line)
            qxHud_TalkChar(c);
        qxHud_TalkChar('\r');
    }
};

TEST_F(HudChatNetTest, ATypedLineReachesTheMachinesOfTheNamedPlayersOnly)
{
    // Readers come from the fixture's names and teams: "r:" reaches red Anna and Bob (1, 3); "g:"
    // reaches gold Hannah (2); "ann:" reaches Anna and Hannah, whose names both contain "ann"; a
    // plain line reaches every other player.
    const struct Case {
        const char* typed;
        const char* shown;
        std::set<int> readers; // the players whose machines show it
    } cases[] = {
        {"r:hello", "Me_SAYS_hello", {1, 3}},
        {"g:psst", "Me_SAYS_psst", {2}},
        {"ann:hi", "Me_SAYS_hi", {1, 2}},
        {"hi all", "Me_SAYS_hi all", {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        gNet.sent.clear();
        drevPlayer_localNum = 0;
        Type(c.typed);
        EXPECT_FALSE(qxHud_IsTalkOpen());
        const std::vector<SentDatagram> sent = SentWithId(DREVNETMSG_CHAT);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].target, DREVNETMSG_TO_ALL) << "every machine gets it and picks itself out";
        for (int reader = 1; reader < 4; reader++) {
            // Each reader's machine is played by switching the local player number and handing it
            // the same payload, sent from network id 100, which is player 0's.
            drevPlayer_localNum = reader;
            gShown.clear();
            EXPECT_EQ(Handle(DREVNETMSG_CHAT, sent.front().payload, 100), 1);
            // A reader counts as shown only if exactly one line appeared and it matches the
            // expected text.
            const bool shown = gShown.size() == 1 && gShown[0] == c.shown;
            EXPECT_EQ(shown, c.readers.count(reader) == 1) << "player " << reader;
        }
    }
    drevPlayer_localNum = 0;
    gNet.sent.clear();
    Type("x:nobody");
    EXPECT_TRUE(SentWithId(DREVNETMSG_CHAT).empty()) << "a letter that names no team sends nothing";
}

} // namespace
