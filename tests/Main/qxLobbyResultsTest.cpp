// A host the lobby started ends its program in the middle of a game: by the
// window's close box, by SIGTERM or by SIGINT. Each ends the normal way, and
// the lobby's results channel hears of the game as when the host leaves it
// through the menus: one report naming the host. The program runs in a
// network namespace of its own (it binds the game's port). How it is played:
// arenaTestSupport.h.
#include "arenaTestSupport.h"
#include "netNamespacePair.h"

#include <gtest/gtest.h>

namespace {

using namespace arena;

enum class EndWay { kCloseBox, kSigterm, kSigint };
EndWay gEndWay;

void EndTheProgram()
{
    gEnded = true;
    switch (gEndWay) {
    case EndWay::kCloseBox: mainTest_CloseWindow(); break;
    case EndWay::kSigterm: raise(SIGTERM); break;
    case EndWay::kSigint: raise(SIGINT); break;
    }
}

int RunHost()
{
    gPeers.clear();
    SetLobbyEnvironment("Ann", nullptr);
    gSteps.clear();
    FirstRunPlayer("Ann");
    gSteps.push_back(When("the host-settings screen", kMenuBound, [] { return MenuIs(&qxGUIStartGame_menu); }, [] {
        WriteCharacter("Ann", {"kz.3do", "kz.snd", "bladegreen0.mat", "bladegreen1.mat"});
        Press(SDL_SCANCODE_RETURN);
    }));
    ChooseCharacter();
    gSteps.push_back(When("a few frames of the game", kLevelBound, FramesPass(5), EndTheProgram));
    return RunProgram("Ann", "", "-fixed");
}

TEST(WholeProgramLobbyResultsTest, AHostThatEndsItsProgramInAGameReportsItToItsLobby)
{
    const struct {
        const char* what;
        EndWay way;
    } cases[] = {{"close box", EndWay::kCloseBox}, {"SIGTERM", EndWay::kSigterm}, {"SIGINT", EndWay::kSigint}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gEndWay = c.way;
        gRealWindow = false;
        gRunRoot = genCore_TempDir("results");
        ASSERT_FALSE(gRunRoot.empty());
        const netPairResult run = netPair_RunGroup(RunHost, {});
        if (!run.bRan)
            GTEST_SKIP() << "a network namespace cannot be made here: " << run.why;
        const std::vector<std::string> report = ReadLines(ReportPath("Ann"));
        EXPECT_EQ(Failures(report), "");
        EXPECT_TRUE(Has(report, "exit 0")) << "the program ended the normal way";
        EXPECT_TRUE(WIFEXITED(run.hostStatus) && WEXITSTATUS(run.hostStatus) == 0);
        std::vector<std::string> records;
        std::vector<ResultRow> rows;
        EXPECT_TRUE(ReadRecords(&records)) << "the lobby results channel holds whole records";
        // Every way is checked, whichever fails first.
        EXPECT_EQ(records.size(), 3u) << "the game reported once: its results, then the values 2 and 1";
        if (records.size() != 3u)
            continue;
        EXPECT_TRUE(ReadResultRows(records[0], &rows));
        EXPECT_EQ(rows.size(), 1u);
        if (!rows.empty()) {
            EXPECT_EQ(rows[0].name, u"Ann");
        }
    }
}

} // namespace
