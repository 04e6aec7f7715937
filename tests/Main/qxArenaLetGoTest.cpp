// Two whole programs in the demo's arena, each in a network namespace of its
// own, started through the lobby road: Ann hosts, Bob joins. Once both play,
// Bob's datagrams start to leave his machine from a second address of his
// (as behind a router that has given his connection a new one), so Ann hears
// nothing more from him while he still hears her: she lets him go after the
// silence limit and tells him at the address he joined from. Bob's screen
// says he was sent out of the game, his level ends as for a host that left,
// he sees the scores and reaches the main menu; Ann plays on alone and leaves
// through her escape menu. How each program is played: arenaTestSupport.h.
#include "Gameplay/drevConsole.h"
#include "Main/qxConsole.h"
#include "arenaTestSupport.h"
#include "netNamespacePair.h"

#include <gtest/gtest.h>

namespace {

using namespace arena;

struct Side {
    const char* name;
    const char16_t* peer;
    bool bHost;
};
const Side kAnn = {"Ann", u"Bob", true};
const Side kBob = {"Bob", u"Ann", false};
const Side* gSide;

// The text of a sent-out player, and of a player that left, as the demo's strings have them.
const char kSentOut[] = "You were sent out of the game.";
const char kBobLeft[] = "Bob has left the game.";

drevPlayerRec* Peer() { return Slot(gSide->peer); }

bool OnScreen(const char* text)
{
    for (const qxConsoleLine& line : qxConsole_state.aLines)
        if (Narrow(line.text) == text)
            return true;
    return false;
}

void LevelWithPeer()
{
    gSteps.push_back(Wait("the level with the other player in it", kLevelBound, [] {
        drevPlayerRec* peer = Peer();
        return InLevel() && peer && !(peer->thing->flags & DREVTHING_DISABLED);
    }));
    gSteps.push_back(When("a few frames together", kMenuBound, FramesPass(20), [] {}));
}

// Bob's machine takes a second address on its cable and sends from it: what
// it sends reaches Ann from an address she does not know, what she sends
// still reaches it.
void SendFromASecondAddress()
{
    gSteps.push_back(When("datagrams from a second address", kMenuBound, InLevel, [] {
        const std::string ip = netPair::FindIp();
        const std::string second = "10.59.0.3";
        for (const auto& args : std::vector<std::vector<std::string>>{
                 {"addr", "add", second + "/24", "dev", "vkjoin"},
                 {"route", "replace", "10.59.0.0/24", "dev", "vkjoin", "src", second}})
            if (std::string why = netPair::RunIp(ip, args); !why.empty()) {
                Note("FAILED: " + why);
                EndRun();
                return;
            }
        Note("sends from " + second);
    }));
}

void HostSteps()
{
    FirstRunPlayer(gSide->name);
    gSteps.push_back(When("the host-settings screen", kMenuBound, [] { return MenuIs(&qxGUIStartGame_menu); }, [] {
        WriteCharacter(gSide->name, {"kz.3do", "kz.snd", "bladegreen0.mat", "bladegreen1.mat"});
        Press(SDL_SCANCODE_RETURN);
    }));
    ChooseCharacter();
    LevelWithPeer();
    gSteps.push_back(Wait("the other player let go", kLevelBound, [] {
        if (!InLevel() || Peer() || !OnScreen(kBobLeft))
            return false;
        Note(std::string("on screen: ") + kBobLeft);
        return true;
    }));
    gSteps.push_back(When("a while alone", kMenuBound, FramesPass(20), [] {}));
    LeaveThroughEscape("the escape key", InLevel);
    ScoreScreen("the scores", kMenuBound, 2);
    gSteps.push_back(Wait("the main menu", kLevelBound, OnMainMenu));
}

void JoinSteps()
{
    FirstRunPlayer(gSide->name);
    gSteps.push_back(When("the wait for the host's settings", kMenuBound,
                          [] { return MenuIs(&qxGUIMultiplayer_waitMenu); },
                          [] { WriteCharacter(gSide->name, {"kv.3do", "kv.snd", "bladered0.mat", "bladered1.mat"}); }));
    ChooseCharacter();
    LevelWithPeer();
    SendFromASecondAddress();
    gSteps.push_back(Wait("told it was sent out", 3 * kLevelBound, [] {
        if (!OnScreen(kSentOut))
            return false;
        Note(std::string("on screen: ") + kSentOut);
        return true;
    }));
    gSteps.push_back(When("a frame with the line", kMenuBound, FramesPass(3), [] { Press(SDL_SCANCODE_F12); }));
    ScoreScreen("the scores", kLevelBound, 2);
    gSteps.push_back(Wait("the main menu", kLevelBound, OnMainMenu));
}

int RunSide(const Side& side)
{
    gSide = &side;
    gPeers = {side.peer};
    SetLobbyEnvironment(side.name, side.bHost ? nullptr : netPair_kHostAddress);
    gSteps.clear();
    if (side.bHost)
        HostSteps();
    else
        JoinSteps();
    return RunProgram(side.name, "", "-fixed");
}

int RunAnn() { return RunSide(kAnn); }
int RunBob() { return RunSide(kBob); }

TEST(WholeProgramArenaLetGoTest, AMemberTheHostLetsGoSeesItOnItsScreenAndReachesTheMainMenu)
{
    gRealWindow = false;
    gRunRoot = genCore_TempDir("arena-letgo");
    ASSERT_FALSE(gRunRoot.empty());
    const netPairResult run = netPair_Run(RunAnn, RunBob);
    if (!run.bRan)
        GTEST_SKIP() << "two network namespaces cannot be made here: " << run.why;
    const std::vector<std::string> ann = ReadLines(ReportPath(kAnn.name));
    const std::vector<std::string> bob = ReadLines(ReportPath(kBob.name));
    EXPECT_EQ(Failures(ann), "");
    EXPECT_EQ(Failures(bob), "");
    EXPECT_TRUE(WIFEXITED(run.hostStatus) && WEXITSTATUS(run.hostStatus) == 0) << "Ann's program ended normally";
    EXPECT_TRUE(WIFEXITED(run.joinStatus) && WEXITSTATUS(run.joinStatus) == 0) << "Bob's program ended normally";
    EXPECT_TRUE(Has(ann, std::string("on screen: ") + kBobLeft));
    EXPECT_TRUE(Has(bob, std::string("on screen: ") + kSentOut));
    EXPECT_TRUE(Has(bob, "done: the main menu"));
    EXPECT_TRUE(Has(ann, "all steps done"));
    EXPECT_TRUE(Has(bob, "all steps done"));
    if (::testing::Test::HasFailure())
        for (const auto& [name, lines] : {std::pair{"Ann", ann}, std::pair{"Bob", bob}})
            PrintReport(name, lines);
    else
        fprintf(stderr, "Bob's screenshot: %s/Bob/SHOT0000.PCX\n", gRunRoot.c_str());
}

} // namespace
