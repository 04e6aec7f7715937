// Two whole programs play a short deathmatch in the demo's arena as two
// players on one local network would: each runs in a network namespace of
// its own, the two joined by a virtual cable. Both are started through the
// lobby road (the launching program's environment): Ann hosts, Bob joins.
// Each one's blade grows as long as the episode's, in its character's colour,
// and each shows the other's as long.
// Ann picks up the crossbow and a shield cell; Bob walks up to her and
// strikes her with the blade until she dies (her shields take half of each
// blow, and the fall strips them and the crossbow); she comes back into the
// fight with the blade in hand and says a line that Bob reads; the time limit
// ends the level; both see the score screen and reach the main menu. Then
// the two play again the other way round through the multiplayer screens
// (the main menu keeps its multiplayer button hidden, so its first button
// leads there, as a test reaches it): Bob hosts, Ann joins, picks up the
// crossbow and shoots a bolt that Bob's machine makes, both leave through
// the escape menu, and both programs end. The lobby's results
// channel must carry the kill. How each program is played: arenaTestSupport.h.
#include "Gameplay/drevControl.h"
#include "Main/qxConsole.h"
#include "Main/qxHud.h"
#include "World/drevWorld.h"
#include "arenaTestSupport.h"
#include "genCog.h"
#include "netNamespacePair.h"

#include <gtest/gtest.h>

namespace {

using namespace arena;

// ---- The two sides ---------------------------------------------------------------

struct Side {
    const char* name;        // the player's profile and session name
    const char16_t* peer;    // the other player's name
    bool bFirstHost;         // hosts the lobby game, joins the second
    const char* peerAddress; // the other side's address on the cable
};
const Side kAnn = {"Ann", u"Bob", true, netPair_kJoinAddress};
const Side kBob = {"Bob", u"Ann", false, netPair_kHostAddress};

const char kChatLine[] = "well struck";
constexpr uint16_t kSecondGamePort = 23926;

// Each side's own display in a real-window run.
std::string gDisplays[2];

const Side* gSide;

drevPlayerRec* Peer() { return Slot(gSide->peer); }

// ---- Fighting ----------------------------------------------------------------------------

// One frame of the fight: close in on the other player and strike while in
// reach and facing it; true once it lies dead.
bool StrikeDown()
{
    if (!InLevel() || !NewFrame())
        return false;
    drevPlayerRec* peer = Peer();
    if (!peer)
        return false;
    if (Dead(peer->thing)) {
        ReleaseAll();
        return true;
    }
    float distance = 0.0f;
    const float angle = Face(peer->thing->position, &distance);
    if (distance > 0.3f && std::fabs(angle) < 25.0f)
        Hold(SDL_SCANCODE_UP);
    else
        Release(SDL_SCANCODE_UP);
    if (distance < 0.45f && std::fabs(angle) < 10.0f)
        Hold(SDL_SCANCODE_LCTRL);
    else
        Release(SDL_SCANCODE_LCTRL);
    return false;
}

// ---- The roads into a game ---------------------------------------------------------------

// Both play the same look, each with a blade of its own colour.
void WriteCharacter()
{
    const Look look = {"kz.3do", "kz.snd", gSide->bFirstHost ? "bladegreen0.mat" : "bladered0.mat",
                       gSide->bFirstHost ? "bladegreen1.mat" : "bladered1.mat"};
    arena::WriteCharacter(gSide->name, look);
}

// The host's settings: a time limit of one minute (the shortest the screen
// takes), on top of the stored settings.
constexpr int kTimeCheck = 8, kTimeMinutes = 9; // the screen's elements

void HostSettings()
{
    gSteps.push_back(When("the host-settings screen", kMenuBound, [] { return MenuIs(&qxGUIStartGame_menu); }, [] {
        WriteCharacter();
        Click(40, 235);
    }));
    gSteps.push_back(When("the time limit ticked", kMenuBound,
                          [] { return qxGUIStartGame_menu.elements[kTimeCheck].value == 1; }, [] {
                              Click(257, 230);
                              Press(SDL_SCANCODE_BACKSPACE);
                              Press(SDL_SCANCODE_BACKSPACE);
                              Type("1");
                          }));
    gSteps.push_back(When("one minute typed", kMenuBound,
                          [] { return std::u16string(qxGUIStartGame_menu.elements[kTimeMinutes].buffer) == u"1"; },
                          [] { Press(SDL_SCANCODE_RETURN); }));
}

void LevelWithPeer(const std::string& what)
{
    gSteps.push_back(Wait(what, kLevelBound, [] {
        drevPlayerRec* peer = Peer();
        return InLevel() && peer && !(peer->thing->flags & DREVTHING_DISABLED) && !Dead(drevPlayer_pLocalThing);
    }));
    gSteps.push_back(Wait("the blade in hand", kArmBound, BladeInHand));
    gSteps.push_back(When("the blade grown", kArmBound, BladeGrown, [] { Note(BladesSeen(gSide->peer)); }));
}

void LobbyHost()
{
    FirstRunPlayer(gSide->name);
    HostSettings();
    ChooseCharacter();
    LevelWithPeer("the lobby game's level with the other player in it");
}

void LobbyJoin()
{
    FirstRunPlayer(gSide->name);
    gSteps.push_back(When("the wait for the host's settings", kMenuBound,
                          [] { return MenuIs(&qxGUIMultiplayer_waitMenu); }, WriteCharacter));
    ChooseCharacter();
    LevelWithPeer("the lobby game's level with the other player in it");
}

// The multiplayer screens from the main menu (its first button leads there),
// their choice to host or join, and the provider with the addresses the
// transport takes: a host binds the second game's port, a joiner asks the
// other side's address.
void MultiplayerScreens(bool host)
{
    gSteps.push_back(When(host ? "the main menu before hosting" : "the main menu before joining", kLevelBound,
                          OnMainMenu, [] { Click(320, 220); }));
    gSteps.push_back(When("the multiplayer choice", kMenuBound, [] { return MenuIs(&qxGUIMultiplayer_choiceMenu); },
                          [host] { Click(host ? 400 : 150, 100); }));
    gSteps.push_back(When("the provider", kMenuBound, [] { return MenuIs(&qxGUIMultiplayer_providerMenu); }, [host] {
        if (host)
            stdNet_SetAddresses(kSecondGamePort, "");
        else
            stdNet_SetAddresses(0, (std::string(gSide->peerAddress) + ":" + std::to_string(kSecondGamePort)).c_str());
        Press(SDL_SCANCODE_RETURN);
    }));
}

void ScreensHost()
{
    MultiplayerScreens(true);
    gSteps.push_back(When("the host-settings screen again", kMenuBound,
                          [] { return MenuIs(&qxGUIStartGame_menu); }, [] { Press(SDL_SCANCODE_RETURN); }));
    ChooseCharacter();
    LevelWithPeer("the second game's level with the other player in it");
}

void ScreensJoin()
{
    MultiplayerScreens(false);
    gSteps.push_back(When(
        "the other player's game in the list", kLevelBound,
        [] {
            return MenuIs(&qxGUIMultiplayer_gameListMenu) && stdNet_numSessions > 0 &&
                   !qxGUIMultiplayer_gameListMenu.elements[QXGUIMULTI_LIST_EL_LIST].disabled;
        },
        [] {
            Click(200, 160);
            Press(SDL_SCANCODE_RETURN);
        }));
    ChooseCharacter();
    LevelWithPeer("the second game's level with the other player in it");
}

// ---- The match ----------------------------------------------------------------------------

// A bolt the other player shot, made on this machine from its fire message:
// a weapon thing of the crossbow's shot in the other machine's numbering.
bool PeersBoltMade()
{
    drevPlayerRec* peer = Peer();
    const drevWorldRec* world = drevMain_pCurrentWorld;
    if (!peer || !world)
        return false;
    const uint32_t numbering = (uint32_t)(peer - drevPlayer_aPlayers) + 1;
    for (int i = 0; i <= world->lastThing && i < world->numThings; i++) {
        const drevThingRec& t = world->aThings[i];
        if (t.type == DREVTHING_WEAPON && t.templateThing && strcmp(t.templateThing->name, "+playerbolt") == 0 &&
            (t.netId >> 16) == numbering)
            return true;
    }
    return false;
}

void WatchForPeersBolt()
{
    static bool bSeen = false;
    if (!bSeen && PeersBoltMade()) {
        bSeen = true;
        Note("the other player's bolt seen");
    }
}

void AttackerFight()
{
    gSteps.push_back(Wait("the other player armed in the shield cell's corner", kFightBound, [] {
        WatchForPeersBolt();
        drevPlayerRec* peer = Peer();
        if (!InLevel() || !peer)
            return false;
        const float dx = peer->thing->position.x - kShieldCorner.x, dy = peer->thing->position.y - kShieldCorner.y;
        return dx * dx + dy * dy < 0.35f * 0.35f;
    }));
    gSteps.push_back(Wait("the walk to the courtyard's middle", kFightBound, [] { return WalkTo(kYardMiddle, 0.3f); }));
    gSteps.push_back(Wait("the fight", kFightBound, StrikeDown));
    gSteps.push_back(Wait("the kill counted", kMenuBound, [] { return Me() && Me()->kills == 1; }));
    gSteps.push_back(Wait("the other player back in the fight", kFightBound, [] {
        drevPlayerRec* peer = Peer();
        if (!peer || Dead(peer->thing) || !AtAStart(peer->thing))
            return false;
        Note("peer back at " + std::to_string(peer->thing->position.x) + " " + std::to_string(peer->thing->position.y));
        // This machine's record of the risen player: what a blow on it here reads.
        Note("the other player back with health " + std::to_string(std::lround(peer->thing->actor.health)) + " of " +
             std::to_string(std::lround(peer->thing->actor.maxHealth)));
        return true;
    }));
    gSteps.push_back(Wait("the other player's line", kFightBound, [] {
        for (const qxConsoleLine& line : qxConsole_state.aLines)
            if (Narrow(line.text).find(kChatLine) != std::string::npos) {
                Note("chat: " + Narrow(line.text));
                return true;
            }
        return false;
    }));
}

std::string Amount(float v) { return std::to_string((int)std::lround(v)); }

// Over the crossbow's corner, which puts the crossbow in hand, back to the
// courtyard's middle and a bolt across it, away from the other player: the
// other machine makes it too. `game` names the game in the steps.
void ShootTheCrossbow(const std::string& game)
{
    gSteps.push_back(Wait("the walk to the courtyard's middle" + game, kFightBound,
                          [] { return WalkTo(kYardMiddle, 0.3f); }));
    gSteps.push_back(Wait("the walk over the crossbow" + game, kFightBound,
                          [] { return WalkTo(kCrossbowCorner, 0.2f); }));
    gSteps.push_back(Wait("the crossbow in hand" + game, kArmBound, [] { return InHand(kBinCrossbow, "bowpov.3do"); }));
    gSteps.push_back(Wait("the walk back to the middle" + game, kFightBound, [] { return WalkTo(kYardMiddle, 0.3f); }));
    gSteps.push_back(When("the crossbow aimed" + game, kArmBound, [] { return InLevel() && NewFrame(); },
                          [] { Hold(SDL_SCANCODE_LCTRL); }));
    gSteps.push_back(Wait("a bolt shot" + game, kArmBound, [game] {
        if (LocalBin(kBinBolts) >= kBoltsInABox)
            return false;
        Release(SDL_SCANCODE_LCTRL);
        Note("a bolt shot" + game + ", bolts " + Amount(LocalBin(kBinBolts)));
        return true;
    }));
}

// The victim arms itself first: the crossbow, then over the shield cell's
// corner, where it waits for the fight.
void VictimArms()
{
    ShootTheCrossbow("");
    gSteps.push_back(Wait("the walk over the shield cell", kFightBound, [] { return WalkTo(kShieldCorner, 0.2f); }));
    gSteps.push_back(Wait("the shields on", kArmBound, [] { return LocalBin(kBinShields) > 0.0f; }));
}

void VictimFight()
{
    VictimArms();
    gSteps.push_back(Wait("struck down", kFightBound, [first = std::make_shared<bool>(true)] {
        drevThingRec* me = drevPlayer_pLocalThing;
        if (!InLevel())
            return false;
        if (*first && me->actor.health < me->actor.maxHealth) {
            *first = false;
            Note("first blow: health lost " + Amount(me->actor.maxHealth - me->actor.health) + ", shields lost " +
                 Amount(50.0f - LocalBin(kBinShields)));
        }
        if (!Dead(me))
            return false;
        drevPlayerRec* peer = Peer();
        Note("killed " + std::to_string(drevPlayer_pLocal->killed) + ", peer kills " +
             std::to_string(peer ? peer->kills : -1));
        Note("fallen with crossbow " + Amount(LocalBin(kBinCrossbow)) +
             ((drevPlayer_pLocal->aBins[kBinCrossbow].flags & DREVBINSTATE_AVAILABLE) ? " (available)" : "") +
             ", shields " + Amount(LocalBin(kBinShields)));
        return true;
    }));
    gSteps.push_back(When("the prompt to go back into the fight", kFightBound,
                          [] { return InLevel() && Dead(drevPlayer_pLocalThing) && drevControl_respawnDelayEnd == 0; },
                          [] { Press(SDL_SCANCODE_SPACE); }));
    gSteps.push_back(Wait("back in the fight at a start with full health", kFightBound, [] {
        const drevThingRec* me = drevPlayer_pLocalThing;
        return InLevel() && !Dead(me) && AtAStart(me) && me->actor.health == me->actor.maxHealth;
    }));
    gSteps.push_back(Wait("the blade in hand again", kArmBound, BladeInHand));
    // A line to the other player: the talk key opens the line, then the words and Return.
    gSteps.push_back(When("the talk key", kMenuBound, [] { return InLevel() && NewFrame(); },
                          [] { Hold(SDL_SCANCODE_T); }));
    gSteps.push_back(When("the talk line open", kMenuBound, [] { return NewFrame() && qxHud_IsTalkOpen(); }, [] {
        Release(SDL_SCANCODE_T);
        Type(kChatLine);
        Press(SDL_SCANCODE_RETURN);
    }));
    gSteps.push_back(Wait("the talk line sent", kMenuBound, [] { return !qxHud_IsTalkOpen(); }));
}

// The second game's end: out through the escape menu, the scores, the main menu.
void LeaveTheSecondGame(const std::string& when, std::function<bool()> until)
{
    LeaveThroughEscape(when, std::move(until));
    ScoreScreen("the scores of the second game", kMenuBound, 2);
    gSteps.push_back(Wait("the main menu after the second game", kLevelBound, OnMainMenu));
}

void BuildSteps()
{
    gSteps.clear();
    gStep = 0;
    gStepTicks = 0;
    if (gSide->bFirstHost) {
        LobbyHost();
        VictimFight();
    } else {
        LobbyJoin();
        AttackerFight();
    }
    ScoreScreen("the scores of the lobby game", kMatchBound, 2);
    gSteps.push_back(Wait("the main menu after the lobby game", kLevelBound, OnMainMenu));
    // In the second game the first host is a member: the crossbow it picks up
    // there is the host's to grant, and its bolt is made on the host's machine.
    if (gSide->bFirstHost) {
        ScreensJoin();
        ShootTheCrossbow(" in the second game");
        LeaveTheSecondGame("a second in the second game", FramesPass(12));
    } else {
        ScreensHost();
        gSteps.push_back(Wait("the other player's bolt in the second game", kFightBound, PeersBoltMade));
        LeaveTheSecondGame("the other player gone", [] { return InLevel() && !Peer(); });
    }
}

// ---- The program ------------------------------------------------------------------------

// One side's whole program; its exit code. The report says what it did.
int RunSide(const Side& side)
{
    gSide = &side;
    gPeers = {side.peer};
    SetLobbyEnvironment(side.name, side.bFirstHost ? nullptr : side.peerAddress);
    BuildSteps();
    return RunProgram(side.name, gDisplays[side.bFirstHost ? 0 : 1], gRealWindow ? "-fixed -windowGUI" : "-fixed");
}

int RunAnn() { return RunSide(kAnn); }
int RunBob() { return RunSide(kBob); }

// ---- The match, and what the test reads afterwards -----------------------------------------

void PlayTheMatch(bool realWindow)
{
    gRealWindow = realWindow;
    OwnDisplay displays[2];
    if (realWindow && !StartDisplays(displays, gDisplays, 2))
        GTEST_SKIP() << "no Xvfb to give each player a screen of its own";
    gRunRoot = genCore_TempDir("arena");
    ASSERT_FALSE(gRunRoot.empty());
    const netPairResult run = netPair_Run(RunAnn, RunBob);
    if (!run.bRan)
        GTEST_SKIP() << "two network namespaces cannot be made here: " << run.why;
    const std::vector<std::string> ann = ReadLines(ReportPath(kAnn.name));
    const std::vector<std::string> bob = ReadLines(ReportPath(kBob.name));
    const auto both = [&](const std::string& line) {
        EXPECT_TRUE(Has(ann, line)) << "Ann: " << line;
        EXPECT_TRUE(Has(bob, line)) << "Bob: " << line;
    };
    EXPECT_EQ(Failures(ann), "");
    EXPECT_EQ(Failures(bob), "");
    EXPECT_TRUE(WIFEXITED(run.hostStatus) && WEXITSTATUS(run.hostStatus) == 0) << "Ann's program ended normally";
    EXPECT_TRUE(WIFEXITED(run.joinStatus) && WEXITSTATUS(run.joinStatus) == 0) << "Bob's program ended normally";
    both("all steps done");
    // Each side's blade grows as long as the episode's, in its character's
    // colour, and each side shows the other's as long.
    const std::string whole = BladeLength(genCog_kPlayerBladeLength);
    EXPECT_TRUE(Has(ann, "own blade grown to " + whole + " in bladegreen0.mat, the other player's " + whole));
    EXPECT_TRUE(Has(bob, "own blade grown to " + whole + " in bladered0.mat, the other player's " + whole));
    EXPECT_TRUE(Has(ann, "killed 1, peer kills 1")) << "the host counted the kill";
    EXPECT_TRUE(Has(bob, "the other player back with health 100 of 100"))
        << "the other machine's record of a risen player holds the health its respawn gave it";
    EXPECT_TRUE(Has(ann, "first blow: health lost 6, shields lost 6")) << "the shields took half the blade's blow";
    EXPECT_TRUE(Has(ann, "fallen with crossbow 0, shields 0")) << "a fallen player loses the crossbow and shields";
    EXPECT_TRUE(Has(ann, "a bolt shot, bolts 9")) << "the crossbow shoots";
    EXPECT_TRUE(Has(bob, "the other player's bolt seen")) << "a bolt from the crossbow its player picked up is made "
                                                                 "on the other machine";
    EXPECT_TRUE(Has(ann, "a bolt shot in the second game, bolts 9")) << "a member's crossbow shoots";
    EXPECT_TRUE(Has(bob, "done: the other player's bolt in the second game"))
        << "the crossbow a member picked up is the host's grant: its bolt is made on the host's machine";
    const auto chat = std::find_if(bob.begin(), bob.end(), [](const std::string& l) { return l.rfind("chat: ", 0) == 0; });
    EXPECT_NE(chat, bob.end()) << "Ann's line reached Bob";
    if (chat != bob.end()) {
        EXPECT_NE(chat->find("Ann"), std::string::npos) << *chat << ": the line names who said it";
        EXPECT_EQ(chat->find("_SAYS_"), std::string::npos) << *chat << ": the line is a text, not a string key";
    }
    both("the scores of the lobby game row 0: Bob score 1 kills 1 deaths 0");
    both("the scores of the lobby game row 1: Ann score 0 kills 0 deaths 1");
    for (const char* game : {"the scores of the lobby game", "the scores of the second game"}) {
        EXPECT_TRUE(Has(ann, std::string(game) + ": own row Ann")) << game << ": Ann's own row stands out on her screen";
        EXPECT_TRUE(Has(bob, std::string(game) + ": own row Bob")) << game << ": Bob's own row stands out on his screen";
    }

    std::vector<std::string> records;
    std::vector<ResultRow> rows;
    EXPECT_TRUE(ReadRecords(&records)) << "the lobby results channel holds whole records";
    EXPECT_EQ(records.size(), 3u) << "the lobby's game reported once: its results, then the values 2 and 1";
    EXPECT_TRUE(!records.empty() && ReadResultRows(records[0], &rows)) << "the results name their players";
    bool annSeen = false, bobSeen = false;
    for (const ResultRow& row : rows) {
        SCOPED_TRACE(std::string(row.name.begin(), row.name.end()));
        EXPECT_EQ(row.suicides, 0);
        if (row.name == u"Ann") {
            annSeen = true;
            EXPECT_EQ(row.kills, 0);
            EXPECT_EQ(row.killed, 1);
        }
        if (row.name == u"Bob") {
            bobSeen = true;
            EXPECT_EQ(row.kills, 1);
            EXPECT_EQ(row.killed, 0);
        }
    }
    EXPECT_TRUE(annSeen && bobSeen) << "both players are in the results";
    if (::testing::Test::HasFailure())
        for (const auto& [name, lines] : {std::pair{"Ann", ann}, std::pair{"Bob", bob}})
            PrintReport(name, lines);
}

TEST(WholeProgramArenaMatchTest, TwoPlayersStartedByTheLobbyFightTalkSeeTheScoresAndPlayAgain)
{
    PlayTheMatch(false);
}

// The same match in two real windows (run under xvfb-run).
TEST(WholeProgramArenaMatchXvfbTest, TwoPlayersPlayTheMatchInRealWindows)
{
    if (mainTest_NoDisplay())
        GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
    PlayTheMatch(true);
}

} // namespace
