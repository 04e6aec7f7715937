// Three whole programs meet in the demo's arena as three players on one local network would: each runs in a network
// namespace of its own, each joiner joined to the host by a cable of its own, all started through the lobby road. Ann
// hosts; one joiner comes in, and only once it plays in the level does the other start its program and join. Every
// player must see the two others as they chose to look, and where they walk to (each to a spot around the courtyard's
// middle, facing it, where a screenshot shows what it sees), and every list of scores (the overlay in the level, the
// score screen at its end, the host's lobby results) must name all three. The match runs twice, the joins in one
// order and then in the other. In the first, the host leaves through its escape menu; in the second, it ends its
// program with SIGTERM in the middle of the game, and its lobby still hears the results. How each program is played:
// arenaTestSupport.h.
#include "Gameplay/drevControl.h"
#include "Main/qxHud.h"
#include "arenaTestSupport.h"
#include "netNamespacePair.h"

#include <gtest/gtest.h>

namespace {

using namespace arena;

struct Player {
    const char* name;
    const char16_t* wideName;
    Look look;
    const char* lookName; // the look's name on the scores overlay
};
const Player kAnn = {"Ann", u"Ann", {"kz.3do", "kz.snd", "bladegreen0.mat", "bladegreen1.mat"}, "Sentinel"};
const Player kBob = {"Bob", u"Bob", {"kv.3do", "kv.snd", "bladered0.mat", "bladered1.mat"}, "Watcher"};
const Player kCid = {"Cid", u"Cid", {"ky.3do", "ky.snd", "saberblue0.mat", "saberblue1.mat"}, "Wanderer"};
const Player* const kAll[3] = {&kAnn, &kBob, &kCid};

// How the host leaves the game once everybody has seen everybody.
enum class HostLeaves { kThroughTheEscapeMenu, kBySigterm };

// What every program of a run knows before it forks: who joins first, how
// the host leaves, and each player's own display in a real-window run.
const Player* gJoiners[2];
HostLeaves gHostLeaves;
std::string gDisplays[3];

const Player* gMe;

std::string Marker(const std::string& what) { return gRunRoot + "/" + what; }
void Mark(const std::string& what) { std::ofstream(Marker(what)) << "\n"; }
bool Marked(const std::string& what) { return std::filesystem::exists(Marker(what)); }

// An other player as this one sees it: in the game with its thing, showing
// the model of the look it chose, up and about.
bool SeesAsChosen(const Player& other)
{
    const drevPlayerRec* p = Slot(other.wideName);
    const rendModel* model = p ? p->thing->renderObj.model : nullptr;
    return p && model && strcmp(model->name, other.look.model) == 0 && !(p->thing->flags & DREVTHING_DISABLED) &&
           !Dead(p->thing);
}

bool SeesEveryone()
{
    if (!InLevel())
        return false;
    for (const Player* other : kAll)
        if (other != gMe && !SeesAsChosen(*other))
            return false;
    return true;
}

// The scores overlay's rows, as a line: "name (look) score" each.
std::string OverlayRows()
{
    const qxHudState& hud = qxHud_state;
    std::string out;
    for (int i = 0; i < hud.numScores; i++)
        out += std::string(i ? ", " : "") + Narrow(hud.aScores[i].name) + " (" + Narrow(hud.aScores[i].model) + ")";
    return out;
}

// Where each player stands to meet the others: on a circle around the
// courtyard's middle, facing it, so that each has the two others in view.
rendVector3 SpotOf(const Player& p)
{
    const int i = (int)(std::find(std::begin(kAll), std::end(kAll), &p) - std::begin(kAll));
    const float angle = (90.0f + 120.0f * (float)i) / 57.29578f;
    return {kYardMiddle.x + 0.6f * std::cos(angle), kYardMiddle.y + 0.6f * std::sin(angle), kYardMiddle.z};
}

bool Near(const rendVector3& at, const rendVector3& spot)
{
    return std::fabs(at.x - spot.x) < 0.2f && std::fabs(at.y - spot.y) < 0.2f;
}

bool EveryoneMarked(const char* what)
{
    for (const Player* p : kAll)
        if (!Marked(std::string(p->name) + "." + what))
            return false;
    return true;
}

bool JoinersMarked(const char* what)
{
    return Marked(std::string(gJoiners[0]->name) + "." + what) && Marked(std::string(gJoiners[1]->name) + "." + what);
}

// Each opens its game menu and closes it again before the walk, the joiners
// first; the host's menu stays open until the joiners are on their way, so
// they walk while it opens and closes. Every machine draws every other player
// where its record stands, from the first frames after its menu on.
void OpenAndCloseTheMenu()
{
    const bool host = gMe == &kAnn;
    if (host)
        gSteps.push_back(Wait("the joiners' menus opened and closed", kLevelBound, [] { return JoinersMarked("menu"); }));
    gSteps.push_back(When("the escape key", kMenuBound, [] { return InLevel() && NewFrame(); },
                          [] { Press(SDL_SCANCODE_ESCAPE); }));
    if (host) {
        gSteps.push_back(When("the escape menu", kMenuBound, [] { return MenuIs(&qxGUIEsc_menu); },
                              [] { Mark("host.menu"); }));
        gSteps.push_back(When("the joiners on their way", kLevelBound, [] { return JoinersMarked("walking"); },
                              [] { Press(SDL_SCANCODE_ESCAPE); }));
    } else {
        gSteps.push_back(When("the escape menu", kMenuBound, [] { return MenuIs(&qxGUIEsc_menu); },
                              [] { Press(SDL_SCANCODE_ESCAPE); }));
    }
    gSteps.push_back(When("back in the level", kMenuBound, InLevel, [] { Mark(std::string(gMe->name) + ".menu"); }));
    if (!host)
        gSteps.push_back(When("the host's menu open", kLevelBound, [] { return Marked("host.menu"); },
                              [] { Mark(std::string(gMe->name) + ".walking"); }));
}

// In the level with the others: each takes a screenshot of what it sees as
// they come in, opens and closes its menu, walks to its spot and faces the
// middle; once all stand there,
// each notes where it sees the others, shows the scores overlay (the tally
// key), notes its rows and takes another screenshot; then it marks that it
// has seen everyone.
void MeetTheOthers(long bound)
{
    gSteps.push_back(Wait("the two others in the level as they chose to look", bound, [] {
        if (!SeesEveryone())
            return false;
        for (const Player* other : kAll)
            if (other != gMe)
                Note(std::string("sees ") + other->name + " as " + Slot(other->wideName)->thing->renderObj.model->name);
        return true;
    }));
    // A first screenshot as the others come into the level, wherever they stand.
    gSteps.push_back(When("a frame with the others in the level", kMenuBound, FramesPass(3),
                          [] { Press(SDL_SCANCODE_F12); }));
    OpenAndCloseTheMenu();
    // At rest within reach: a player let go of the walk key still slides a
    // little, and on a busy machine far enough to stand off its spot.
    gSteps.push_back(Wait("the walk to its spot", kFightBound, [] {
        if (!WalkTo(SpotOf(*gMe), 0.1f))
            return false;
        const rendVector3& v = drevPlayer_pLocalThing->physics.vel;
        return v.x * v.x + v.y * v.y < 1e-4f;
    }));
    gSteps.push_back(Wait("facing the middle", kFightBound, [] {
        float distance = 0.0f;
        if (!InLevel() || !NewFrame() || std::fabs(Face(kYardMiddle, &distance)) > 3.0f)
            return false;
        Mark(std::string(gMe->name) + ".placed");
        return true;
    }));
    gSteps.push_back(Wait("the others at their spots", kLevelBound, [] {
        if (!InLevel() || !EveryoneMarked("placed"))
            return false;
        for (const Player* other : kAll) {
            const drevPlayerRec* p = Slot(other->wideName);
            if (other != gMe && (!p || !Near(p->thing->position, SpotOf(*other))))
                return false;
        }
        for (const Player* other : kAll)
            if (other != gMe)
                Note(std::string("sees ") + other->name + " at its spot");
        return true;
    }));
    gSteps.push_back(When("the tally key", kMenuBound, [] { return InLevel() && NewFrame(); },
                          [] { Press(SDL_SCANCODE_GRAVE); }));
    gSteps.push_back(Wait("the scores overlay with three rows", kMenuBound, [] {
        if (qxHud_state.scoreState != 2 || qxHud_state.numScores != 3)
            return false;
        Note("overlay: " + OverlayRows());
        return true;
    }));
    gSteps.push_back(When("a frame with the overlay", kMenuBound, FramesPass(3), [] { Press(SDL_SCANCODE_F12); }));
    gSteps.push_back(When("the screenshot taken", kMenuBound, FramesPass(3), [] {
        Note("draws of the others watched: " + std::to_string(gOthersDrawn));
        Mark(std::string(gMe->name) + ".seen");
    }));
}


void HostSteps()
{
    FirstRunPlayer(gMe->name);
    gSteps.push_back(When("the host-settings screen", kMenuBound, [] { return MenuIs(&qxGUIStartGame_menu); }, [] {
        WriteCharacter(gMe->name, gMe->look);
        Press(SDL_SCANCODE_RETURN);
    }));
    ChooseCharacter();
    MeetTheOthers(3 * kLevelBound);
    gSteps.push_back(Wait("everyone has seen everyone", kLevelBound, [] { return EveryoneMarked("seen"); }));
    if (gHostLeaves == HostLeaves::kBySigterm) {
        gSteps.push_back(When("SIGTERM in the game", kMenuBound, InLevel, [] {
            Note("ends its program by SIGTERM");
            gEnded = true;
            raise(SIGTERM);
        }));
        return;
    }
    LeaveThroughEscape("the escape key", InLevel);
    ScoreScreen("the scores", kMenuBound, 3);
    gSteps.push_back(Wait("the main menu", kLevelBound, OnMainMenu));
}

void JoinSteps(bool first)
{
    FirstRunPlayer(gMe->name);
    gSteps.push_back(When("the wait for the host's settings", kMenuBound,
                          [] { return MenuIs(&qxGUIMultiplayer_waitMenu); },
                          [] { WriteCharacter(gMe->name, gMe->look); }));
    ChooseCharacter();
    if (first)
        gSteps.push_back(When("the level", kLevelBound, InLevel, [] { Mark("first.joined"); }));
    MeetTheOthers(first ? 3 * kLevelBound : kLevelBound);
    gSteps.push_back(Wait("the host gone", kLevelBound, [] { return !Slot(kAnn.wideName); }));
    ScoreScreen("the scores", kLevelBound, 3);
    gSteps.push_back(Wait("the main menu", kLevelBound, OnMainMenu));
}

int RunPlayer(const Player& me, int joiner)
{
    gMe = &me;
    gPeers.clear();
    for (const Player* other : kAll)
        if (other != &me)
            gPeers.push_back(other->wideName);
    const std::string hostAddress = joiner >= 0 ? netPair_HostAddress(joiner) : "";
    SetLobbyEnvironment(me.name, joiner >= 0 ? hostAddress.c_str() : nullptr);
    gSteps.clear();
    gWatchDraws = true;
    if (joiner < 0)
        HostSteps();
    else
        JoinSteps(joiner == 0);
    const int display = joiner + 1;
    return RunProgram(me.name, gDisplays[display], gRealWindow ? "-fixed -windowGUI" : "-fixed");
}

int RunHost() { return RunPlayer(kAnn, -1); }
int RunFirstJoiner() { return RunPlayer(*gJoiners[0], 0); }

// The second joiner starts its program only once the first plays in the
// level (or has given up).
int RunSecondJoiner()
{
    const std::string firstReport = ReportPath(gJoiners[0]->name);
    for (int i = 0; i < 20 * 60 * 20 && !Marked("first.joined"); i++) {
        const std::vector<std::string> lines = ReadLines(firstReport);
        if (Has(lines, "exit 0") || !Failures(lines).empty())
            break;
        usleep(50 * 1000);
    }
    if (!Marked("first.joined")) {
        gReport = fopen(ReportPath(gJoiners[1]->name).c_str(), "w");
        Note("FAILED: the first joiner never came into the level");
        fclose(gReport);
        return 91;
    }
    return RunPlayer(*gJoiners[1], 1);
}

void ExpectTheRun(const std::string& runName)
{
    SCOPED_TRACE(runName);
    std::vector<std::string> reports[3];
    for (int i = 0; i < 3; i++) {
        reports[i] = ReadLines(ReportPath(kAll[i]->name));
        EXPECT_EQ(Failures(reports[i]), "") << kAll[i]->name;
    }
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(kAll[i]->name);
        const std::vector<std::string>& r = reports[i];
        for (const Player* other : kAll) {
            if (other != kAll[i]) {
                EXPECT_TRUE(Has(r, std::string("sees ") + other->name + " as " + other->look.model));
                EXPECT_TRUE(Has(r, std::string("sees ") + other->name + " at its spot"));
            }
        }
        // The overlay: highest score first, all three at 0 here, in the order of their slots.
        const auto overlay =
            std::find_if(r.begin(), r.end(), [](const std::string& l) { return l.rfind("overlay: ", 0) == 0; });
        EXPECT_NE(overlay, r.end()) << "the scores overlay was seen";
        for (const Player* p : kAll)
            if (overlay != r.end()) {
                EXPECT_NE(overlay->find(std::string(p->name) + " (" + p->lookName + ")"), std::string::npos)
                    << *overlay;
            }
        const bool hostBySignal = i == 0 && gHostLeaves == HostLeaves::kBySigterm;
        if (!hostBySignal) {
            std::set<std::string> rows;
            for (int row = 0; row < 3; row++)
                for (const Player* p : kAll)
                    if (Has(r, "the scores row " + std::to_string(row) + ": " + p->name + " score 0 kills 0 deaths 0"))
                        rows.insert(p->name);
            EXPECT_EQ(rows.size(), 3u) << "the score screen names all three";
            EXPECT_TRUE(Has(r, std::string("the scores: own row ") + kAll[i]->name));
            EXPECT_TRUE(Has(r, "all steps done"));
        }
        EXPECT_TRUE(Has(r, "done: back in the level")) << "the game menu opened and closed";
        const auto watched = std::find_if(r.begin(), r.end(), [](const std::string& l) {
            return l.rfind("draws of the others watched: ", 0) == 0;
        });
        EXPECT_NE(watched, r.end()) << "the draws of the others were counted";
        if (watched != r.end()) {
            EXPECT_GT(std::stol(watched->substr(watched->find(": ") + 2)), 100) << "the others were drawn and watched";
        }
    }
    std::vector<std::string> records;
    std::vector<ResultRow> rows;
    EXPECT_TRUE(ReadRecords(&records)) << "the lobby results channel holds whole records";
    EXPECT_EQ(records.size(), 3u) << "the game reported once: its results, then the values 2 and 1";
    EXPECT_TRUE(!records.empty() && ReadResultRows(records[0], &rows)) << "the results name their players";
    std::set<std::u16string> named;
    for (const ResultRow& row : rows)
        named.insert(row.name);
    EXPECT_EQ(named, (std::set<std::u16string>{u"Ann", u"Bob", u"Cid"}));
    if (::testing::Test::HasFailure())
        for (int i = 0; i < 3; i++)
            PrintReport(kAll[i]->name, reports[i]);
}

void PlayTheMatch(const Player& firstJoiner, const Player& secondJoiner, HostLeaves leaves, bool realWindow)
{
    gRealWindow = realWindow;
    OwnDisplay displays[3];
    if (realWindow && !StartDisplays(displays, gDisplays, 3))
        GTEST_SKIP() << "no Xvfb to give each player a screen of its own";
    gJoiners[0] = &firstJoiner;
    gJoiners[1] = &secondJoiner;
    gHostLeaves = leaves;
    gRunRoot = genCore_TempDir("arena3");
    ASSERT_FALSE(gRunRoot.empty());
    const netPairResult run = netPair_RunGroup(RunHost, {RunFirstJoiner, RunSecondJoiner});
    if (!run.bRan)
        GTEST_SKIP() << "three network namespaces cannot be made here: " << run.why;
    EXPECT_TRUE(WIFEXITED(run.hostStatus) && WEXITSTATUS(run.hostStatus) == 0) << "the host's program ended normally";
    for (int status : run.joinStatuses)
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a joiner's program ended normally";
    ExpectTheRun(std::string(firstJoiner.name) + " joins first");
    if (realWindow)
        fprintf(stderr, "the players' screenshots: %s/{Ann,Bob,Cid}/SHOT*.PCX\n", gRunRoot.c_str());
}

TEST(WholeProgramArenaThreeTest, EachOfThreePlayersSeesTheOtherTwoWhicheverJoinsFirst)
{
    PlayTheMatch(kBob, kCid, HostLeaves::kThroughTheEscapeMenu, false);
    PlayTheMatch(kCid, kBob, HostLeaves::kBySigterm, false);
}

// The same match in three real windows (run under xvfb-run).
TEST(WholeProgramArenaThreeXvfbTest, ThreePlayersMeetInRealWindows)
{
    if (mainTest_NoDisplay())
        GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
    PlayTheMatch(kBob, kCid, HostLeaves::kThroughTheEscapeMenu, true);
}

} // namespace
