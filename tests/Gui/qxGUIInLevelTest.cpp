// The screens reached from a running level: the escape menu's visibility
// and results, the save and load screen over a temporary player folder, the
// secrets line and the tally's rank, the powers screen's click rules and the
// map screen's held buttons, each with spies for the screens and modules
// around it.
#include "Engine/drevMain.h"
#include "Gameplay/drevPlayer.h"
#include "Gui/qxGUIEsc.h"
#include "Gui/qxGUIForce.h"
#include "Gui/qxGUIMap.h"
#include "Gui/qxGUIObjectives.h"
#include "Gui/qxGUISaveLoad.h"
#include "Main/qxCog.h"
#include "Main/qxEpisode.h"
#include "World/drevWorld.h"
#include "genSaveList.h"
#include "qxGUITestSupport.h"

#include <cmath>
#include <deque>
#include <map>
#include <string>

namespace {

using namespace guiTest;

// Queue of scripted menu runs. Each call to RunScripted takes the front entry, so a test lists the
// results of successive runs of a screen in order. Once the queue is empty every further run gives
// -1, which ends the loops these tests drive.
std::deque<std::function<int(stdMenuRec*)>> g_runs;
// Hands the menu to the next scripted run and drops that entry. With no entry left it returns -1
// without touching the menu.
int RunScripted(stdMenuRec* menu)
{
    if (g_runs.empty())
        return -1;
    auto next = g_runs.front();
    g_runs.pop_front();
    return next(menu);
}
// Makes a scripted run that ignores the menu and gives the fixed result.
std::function<int(stdMenuRec*)> Answer(int result)
{
    return [result](stdMenuRec*) { return result; };
}

// Scripted answers to yes/no questions, consumed front first.
std::deque<bool> g_answers;
// Counts every question asked, including those asked after the answers ran out, so a test can tell
// a refusal by an empty queue from no question at all.
int g_asked = 0;
// With no answer left the question gets No. TallyEscapeAsksAndNoReturnsToTheTally depends on this
// for its second Escape.
bool YesNoScripted(const char16_t*, const char16_t*)
{
    g_asked++;
    if (g_answers.empty())
        return false;
    const bool a = g_answers.front();
    g_answers.pop_front();
    return a;
}

// ---- Escape menu ------------------------------------------------------------------

struct EscSpy {
    // How often each neighbouring screen or level action was reached from the escape menu.
    int objectives = 0, map = 0, powers = 0, setup = 0, resumed = 0, restarted = 0, menu = 0;
    // Starts at -1 so a later 0 proves the powers screen was opened with mode 0.
    int powersMode = -1;
    std::deque<int> saveLoad; // results of the save and load screen
    // The argument of each call to the save and load screen, in order. LoadAndSaveOpenTheirForms
    // shows that load passes 0 and save passes 1.
    std::vector<int> saveLoadForms;
};
// The callbacks below capture nothing, so they reach the spy through this global.
EscSpy g_esc;

class EscTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test, and every case of EachResultActsAndEndsOrLoops, starts from zeroed counters
        // and empty scripts.
        g_esc = EscSpy {};
        g_runs.clear();
        g_answers.clear();
        g_asked = 0;
        // Each screen and level action the escape menu reaches is routed to a spy. isMultiplayer
        // gives 0, so Show runs as a single-player session.
        qxGUIEsc_calls = {
            .runMenu = RunScripted,
            .objectivesShow = [] { return g_esc.objectives++, 1; },
            .mapShow = [] { return g_esc.map++, 1; },
            .forceShow = [](int mode) { return g_esc.powers++, g_esc.powersMode = mode, 1; },
            .saveLoadShow =
                [](int save) {
                    g_esc.saveLoadForms.push_back(save);
                    // An empty queue gives -1, the cancel result, and the screen is still recorded
                    // in saveLoadForms.
                    int r = g_esc.saveLoad.empty() ? -1 : g_esc.saveLoad.front();
                    if (!g_esc.saveLoad.empty())
                        g_esc.saveLoad.pop_front();
                    return r;
                },
            .setupShow = [] { g_esc.setup++; },
            .yesNo = YesNoScripted,
            .isMultiplayer = [] { return 0; },
            .resumeLevel = [] { g_esc.resumed++; },
            .restartLevel = [] { return g_esc.restarted++, 1; },
            .gotoMenu = [] { g_esc.menu++; },
        };
    }
    // Restores the real calls so later tests do not reach these spies.
    void TearDown() override { qxGUIEsc_calls = qxGUIEsc_defaultCalls; }
};

TEST_F(EscTest, VisibilityFollowsTheSessionAndTheSaveFlags)
{
    // For a session kind and two flag words, this is which of the four optional entries must show.
    // Map, powers and abort show in every row.
    struct Case {
        int multiplayer;
        uint32_t thingFlags, typeFlags;
        int objectives, load, save, restart;
    } cases[] = {
        {0, 0, 0, 1, 1, 1, 1},
        {1, 0, 0, 0, 0, 0, 0},
        {1, 0x200, 0x200000, 0, 0, 0, 0},
        {0, 0x200, 0, 1, 1, 0, 1},
        {0, 0, 0x200000, 1, 0, 0, 0},
        {0, 0x200, 0x200000, 1, 0, 0, 0},
    };
    // Multiplayer hides all four entries whatever the flags. In single player, 0x200 in the first
    // word hides only Save, and 0x200000 in the second word hides Load, Save and Restart.
    for (const Case& c : cases) {
        qxGUIEsc_SetVisibility(c.multiplayer, c.thingFlags, c.typeFlags);
        const stdMenuElement* e = qxGUIEsc_aElements;
        EXPECT_EQ(e[QXGUIESC_EL_OBJECTIVES].visible, c.objectives) << c.multiplayer << " " << c.thingFlags;
        EXPECT_EQ(e[QXGUIESC_EL_LOAD].visible, c.load) << c.multiplayer << " " << c.thingFlags;
        EXPECT_EQ(e[QXGUIESC_EL_SAVE].visible, c.save) << c.multiplayer << " " << c.thingFlags;
        EXPECT_EQ(e[QXGUIESC_EL_RESTART].visible, c.restart) << c.multiplayer << " " << c.thingFlags;
        EXPECT_EQ(e[QXGUIESC_EL_MAP].visible, 1);
        EXPECT_EQ(e[QXGUIESC_EL_POWERS].visible, 1);
        EXPECT_EQ(e[QXGUIESC_EL_ABORT].visible, 1);
    }
}

TEST_F(EscTest, EachResultActsAndEndsOrLoops)
{
    // Each case gives the run results of the escape menu, the save and load screen's results and
    // the yes/no answers. The last four fields are the expected resume, restart and main-menu
    // counts and how many scripted runs Show left unread.
    struct Case {
        const char* name;
        std::vector<int> results;
        std::deque<int> saveLoad;
        std::deque<bool> answers;
        int resumed, restarted, menu, runsLeft;
    } cases[] = {
        {"return", {1, 99}, {}, {}, 1, 0, 0, 1},
        {"load in place", {13, 99}, {1}, {}, 1, 0, 0, 1},
        {"load elsewhere", {13, 99}, {34}, {}, 0, 0, 0, 1},
        {"load cancelled", {13, -1}, {-1}, {}, 0, 0, 0, 0},
        {"restart yes", {14, 99}, {}, {true}, 1, 1, 0, 1},
        {"restart no", {14, -1}, {}, {false}, 0, 0, 0, 0},
        {"save done", {15, 99}, {1}, {}, 1, 0, 0, 1},
        {"save cancelled", {15, -1}, {-1}, {}, 0, 0, 0, 0},
        {"abort yes", {17, 99}, {}, {true}, 0, 0, 1, 1},
        {"abort no", {17, -1}, {}, {false}, 0, 0, 0, 0},
        {"state change", {-1, 99}, {}, {}, 0, 0, 0, 1},
        {"others loop", {10, 11, 12, 16, 55, -1}, {}, {}, 0, 0, 0, 0},
    };
    // A trailing 99 stays unread (runsLeft 1) when the action ends Show. It is consumed when Show
    // loops back into the menu, and then the final -1 ends it.
    for (const Case& c : cases) {
        // Resets the spy and scripts between cases. The counts checked after the loop therefore
        // come from the last case alone.
        SetUp();
        for (int r : c.results)
            g_runs.push_back(Answer(r));
        g_esc.saveLoad = c.saveLoad;
        g_answers = c.answers;
        // Examples from the table: result 13 with the load screen giving 1 resumes the level and
        // ends. Giving 34 ends without resuming. Giving -1 returns to the menu, whose next run
        // gives -1.
        qxGUIEsc_Show();
        EXPECT_EQ(g_esc.resumed, c.resumed) << c.name;
        EXPECT_EQ(g_esc.restarted, c.restarted) << c.name;
        EXPECT_EQ(g_esc.menu, c.menu) << c.name;
        EXPECT_EQ((int)g_runs.size(), c.runsLeft) << c.name;
    }
    // From the last case: results 10, 11, 12 and 16 open the objectives, map, powers and setup
    // screens once each between them. Result 55 does nothing, and all of them loop back to the
    // menu.
    EXPECT_EQ(g_esc.objectives, 1);
    EXPECT_EQ(g_esc.map, 1);
    EXPECT_EQ(g_esc.powers, 1);
    EXPECT_EQ(g_esc.powersMode, 0);
    EXPECT_EQ(g_esc.setup, 1);
}

TEST_F(EscTest, LoadAndSaveOpenTheirForms)
{
    // Load (13) and save (15) each get -1 from the empty spy queue and return to the menu, and the
    // final -1 ends Show.
    g_runs = {Answer(13), Answer(15), Answer(-1)};
    qxGUIEsc_Show();
    EXPECT_EQ(g_esc.saveLoadForms, (std::vector<int> {0, 1}));
}

// ---- Save and load ----------------------------------------------------------------

struct SaveSpy {
    // Counts of loads in place, load requests for another level, save requests, pending-work runs
    // and messages shown.
    int inPlace = 0, other = 0, saves = 0, processed = 0, messages = 0;
    int saveResult = 1; // what the pending save gives
    // The arguments of the most recent load, load request and save request.
    std::string file, episode, level, saveFile;
    std::u16string title, description, message;
};
SaveSpy g_save;

class SaveLoadTest : public GuiFixture {
protected:
    // The level record that OpenLevel makes current.
    drevWorldRec world {};
    // The globals the tests change, kept here so TearDown can restore them.
    drevWorldRec* oldWorld = nullptr;
    int oldOpen = 0;
    drevPlayerRec* oldLocal = nullptr;

    void SetUp() override
    {
        GuiFixture::SetUp();
        oldWorld = drevMain_pCurrentWorld;
        oldOpen = drevMain_bLevelOpen;
        oldLocal = drevPlayer_pLocal;
        // Points the local player at its slot in the player array, which the screen reads.
        drevPlayer_pLocal = &drevPlayer_aPlayers[drevPlayer_localNum];
        // The profile in use; a level's start gives the local player its name.
        std::u16string name = u"tester";
        // Both the profile name and the local player's record are set to "tester", the folder that
        // Folder() names.
        std::copy(name.begin(), name.end() + 1, qxGUI_aPlayerName);
        std::copy(name.begin(), name.end() + 1, drevPlayer_aPlayers[drevPlayer_localNum].name);
        g_save = SaveSpy {};
        g_runs.clear();
        g_answers.clear();
        g_asked = 0;
        // Startup runs before the spies are installed, so the spies take over only after it.
        qxGUISaveLoad_Startup();
        // Loads in place and save requests succeed and record their arguments. Whether a pending
        // save was written is left to saveResult.
        qxGUISaveLoad_calls = {
            .runMenu = RunScripted,
            .yesNo = YesNoScripted,
            .message = [](const char16_t*, const char16_t* text) { g_save.messages++, g_save.message = text; },
            .loadInPlace = [](const char* f) { return g_save.inPlace++, g_save.file = f, 1; },
            .requestLoadGame =
                [](const char* e, const char* f, const char* l, const char16_t* t) {
                    g_save.other++;
                    g_save.episode = e, g_save.file = f, g_save.level = l, g_save.title = t;
                },
            .requestSave =
                [](const char* f, int, int, const char16_t* d) {
                    return g_save.saves++, g_save.saveFile = f, g_save.description = d, 1;
                },
            .processPending = [] { return g_save.processed++, g_save.saveResult; },
        };
    }
    void TearDown() override
    {
        qxGUISaveLoad_calls = qxGUISaveLoad_defaultCalls;
        // Frees the list that BuildList or Show built during the test.
        qxGUISaveLoad_FreeList();
        drevMain_pCurrentWorld = oldWorld;
        drevMain_bLevelOpen = oldOpen;
        drevPlayer_pLocal = oldLocal;
        // Empties the record's name so later tests start with no name recorded.
        drevPlayer_aPlayers[drevPlayer_localNum].name[0] = 0;
        GuiFixture::TearDown();
    }
    // The profile's save folder under the fixture's root.
    std::string Folder() { return root + "/resource/player/tester/"; }
    // Writes each fixture save under its own name into the profile folder.
    void WriteFixtures()
    {
        for (const genSaveListFile& f : genSaveList_Fixtures())
            ASSERT_TRUE(genCore_WriteFile(Folder() + f.name, f.bytes));
    }
    // The list's texts in order, read until ListGetText finds no row at that index.
    std::vector<std::u16string> Rows()
    {
        std::vector<std::u16string> out;
        for (int i = 0; const char16_t* t = stdMenu_ListGetText(&qxGUISaveLoad_list, i); i++)
            out.push_back(t);
        return out;
    }
    // Makes a scripted run that selects the row with the given text and then gives the result.
    // With duplicate texts the last match is selected. With no match the selection is left as it
    // was.
    static std::function<int(stdMenuRec*)> SelectAndAnswer(const std::u16string& text, int result)
    {
        return [text, result](stdMenuRec*) {
            stdMenuElement* list = &qxGUISaveLoad_aElements[QXGUISL_EL_LIST];
            for (int i = 0; const char16_t* t = stdMenu_ListGetText(&qxGUISaveLoad_list, i); i++)
                if (text == t)
                    list->value = i;
            return result;
        };
    }
    // Makes a level current and open. snprintf cuts each name to its field and ends it with a
    // zero.
    void OpenLevel(const char* episode, const char* level)
    {
        snprintf(world.episodeName, sizeof world.episodeName, "%s", episode);
        snprintf(world.fileName, sizeof world.fileName, "%s", level);
        drevMain_pCurrentWorld = &world;
        drevMain_bLevelOpen = 1;
    }
};

TEST_F(SaveLoadTest, HeaderReaderKeepsOnlyListableHeaders)
{
    // Files left out by their names are skipped: their headers may well be valid, so the header
    // reader alone would list them.
    for (const genSaveListFile& f : genSaveList_Fixtures()) {
        if (f.name.rfind("_", 0) == 0 || f.name.rfind("_qx", 0) == 0)
            continue; // left out by name, not by header
        drevSaveHeader h;
        // The reader's result must match whether the fixture is meant to be listed.
        const int ok = qxGUISaveLoad_ReadHeader(reinterpret_cast<const uint8_t*>(f.bytes.data()), f.bytes.size(), &h);
        EXPECT_EQ(ok, f.listed ? 1 : 0) << f.name;
        // Even for a refused header, both names and the description must end within their fields,
        // so the caller never reads past them.
        EXPECT_TRUE(memchr(h.episodeName, 0, sizeof h.episodeName)) << f.name;
        EXPECT_TRUE(memchr(h.levelName, 0, sizeof h.levelName)) << f.name;
        EXPECT_EQ(h.description[DREVSAVEGAME_DESC_CHARS - 1], 0) << f.name;
    }
}

TEST_F(SaveLoadTest, ListingFiltersAndSortsIgnoringCaseWithEmptyTextsLast)
{
    // Besides the fixtures, two saves are written whose descriptions have nothing after '~'. One
    // of them has a backslash in its file name.
    WriteFixtures();
    genSaveListHeader empty;
    empty.description = u"Level one~";
    ASSERT_TRUE(genCore_WriteFile(Folder() + "empty.qxs", genSaveList_Header(empty)));
    ASSERT_TRUE(genCore_WriteFile(Folder() + "back\\slash.qxs", genSaveList_Header(empty)));
    // Clears the log so only BuildList's messages are checked.
    ClearLog();
    qxGUISaveLoad_BuildList();
    // Each file left out for its header or its name says why.
    const struct {
        const char* file;
        const char* why;
    } refused[] = {{"version2005.qxs", "it is a saved game of another version"},
                   {"notilde.qxs", "its description has no '~'"},
                   {"short.qxs", "its header is cut short"},
                   {"climb.qxs", "it names an episode or level that is not a plain name"},
                   {"levelpath.qxs", "it names an episode or level that is not a plain name"}};
    for (const auto& r : refused)
        EXPECT_TRUE(Logged(std::string("Saved game '") + r.file + "' is not listed: " + r.why + ".")) << r.file;
    const std::u16string longText = u"First save" + std::u16string(255 - 20, u'y');
    // The rows are sorted ignoring case, with "alpha" before "Beta". Duplicate texts are kept. The
    // single empty text comes last, which shows that the file whose name holds a backslash is not
    // listed.
    EXPECT_EQ(Rows(), (std::vector<std::u16string> {u"alpha", u"Beta", u"First save", u"First save", longText,
                                                    u"Quick save", u""}));
    char next[32];
    // The fixtures leave msav0001 as the lowest free number.
    qxGUISaveLoad_NextFileName(next, sizeof next);
    EXPECT_STREQ(next, "msav0001.qxs");
}

TEST_F(SaveLoadTest, LoadOfTheOpenLevelLoadsInPlaceAndAnotherIsRequested)
{
    WriteFixtures();
    // Only an exact match of both names loads in place (result 1). A difference in case alone, as
    // in "Demo" or "LEVEL1.qxl", is treated as another level and gives 34.
    struct Case {
        const char* episode;
        const char* level;
        int result, inPlace, other;
    } cases[] = {
        {"demo", "level1.qxl", 1, 1, 0},
        {"Demo", "level1.qxl", 34, 0, 1},
        {"demo", "LEVEL1.qxl", 34, 0, 1},
        {"other", "level2.qxl", 34, 0, 1},
    };
    for (const Case& c : cases) {
        // Starts each case with an empty spy.
        g_save = SaveSpy {};
        OpenLevel(c.episode, c.level);
        // Any result but -1, here 12345, lets the screen go on and load the selected row.
        g_runs = {SelectAndAnswer(u"Beta", 12345)};
        EXPECT_EQ(qxGUISaveLoad_Show(0), c.result) << c.episode << c.level;
        EXPECT_EQ(g_save.inPlace, c.inPlace);
        EXPECT_EQ(g_save.other, c.other);
        // The row "Beta" comes from msav0002.qxs, saved in episode "demo" at "level1.qxl", as the
        // request's arguments show.
        EXPECT_EQ(g_save.file, "msav0002.qxs");
        if (c.other) {
            EXPECT_EQ(g_save.episode, "demo");
            EXPECT_EQ(g_save.level, "level1.qxl");
            EXPECT_EQ(g_save.title, u"Beta");
        }
    }
}

TEST_F(SaveLoadTest, SavingAsksBeforeOverwritingAndOtherwiseTakesTheFirstFreeNumber)
{
    WriteFixtures();
    OpenLevel("demo", "level1.qxl");
    // An empty name is refused; the name of a listed save asks; No runs again.
    g_runs = {Answer(1),
              [](stdMenuRec*) {
                  std::u16string n = u"Beta";
                  std::copy(n.begin(), n.end() + 1, qxGUISaveLoad_aName);
                  return 1;
              },
              Answer(-1)};
    g_answers = {false};
    EXPECT_EQ(qxGUISaveLoad_Show(1), -1);
    EXPECT_EQ(g_save.messages, 1);
    EXPECT_EQ(g_asked, 1);
    EXPECT_EQ(g_save.saves, 0);

    g_runs = {[](stdMenuRec*) {
        std::u16string n = u"Beta";
        std::copy(n.begin(), n.end() + 1, qxGUISaveLoad_aName);
        return 1;
    }};
    g_answers = {true};
    // With Yes, the save goes over Beta's own file.
    EXPECT_EQ(qxGUISaveLoad_Show(1), 1);
    EXPECT_EQ(g_save.saveFile, "msav0002.qxs");

    // "beta" does not match "Beta" here. Had the screen asked, the empty answer queue would have
    // said No, the run queue would have given -1, and Show would have returned -1, not 1.
    g_runs = {[](stdMenuRec*) {
        std::u16string n = u"beta";
        std::copy(n.begin(), n.end() + 1, qxGUISaveLoad_aName);
        return 1;
    }};
    EXPECT_EQ(qxGUISaveLoad_Show(1), 1);
    EXPECT_EQ(g_save.saveFile, "msav0001.qxs");
    // The part of the description after '~' is the typed name.
    EXPECT_EQ(g_save.description.substr(g_save.description.find(u'~')), u"~beta");
    // One pending-work run for each of the two saves requested in this test.
    EXPECT_EQ(g_save.processed, 2);
}

// A save that was not written is never taken for done: the player reads
// which file failed, and the screen stays for another try or a cancel.
TEST_F(SaveLoadTest, ASaveThatWasNotWrittenSaysSoAndTheScreenStays)
{
    WriteFixtures();
    OpenLevel("demo", "level1.qxl");
    // The pending work reports that the save was not written.
    g_save.saveResult = 0;
    g_runs = {[](stdMenuRec*) {
                  std::u16string n = u"Gamma";
                  std::copy(n.begin(), n.end() + 1, qxGUISaveLoad_aName);
                  return 1;
              },
              Answer(-1)};
    // The failed save shows a message and returns to the menu. The second scripted run then
    // cancels, so Show returns -1 with no run left.
    EXPECT_EQ(qxGUISaveLoad_Show(1), -1);
    EXPECT_TRUE(g_runs.empty());
    EXPECT_EQ(g_save.processed, 1);
    EXPECT_EQ(g_save.messages, 1);
    ASSERT_FALSE(g_save.saveFile.empty());
    // Widens the plain file name character by character so it can be searched for in the message.
    const std::u16string file(g_save.saveFile.begin(), g_save.saveFile.end());
    EXPECT_NE(g_save.message.find(file), std::u16string::npos);
}

TEST_F(SaveLoadTest, NoSavesShowNeitherOkNorDeleteAndCancelReturnsMinusOne)
{
    // With nothing in the folder, the checks run inside the screen's first run, while the screen
    // is shown.
    g_runs = {[](stdMenuRec*) {
        EXPECT_EQ(qxGUISaveLoad_aElements[QXGUISL_EL_OK].visible, 0);
        EXPECT_EQ(qxGUISaveLoad_aElements[QXGUISL_EL_DELETE].visible, 0);
        EXPECT_EQ(qxGUISaveLoad_aHealthLine[0], 0);
        return -1;
    }};
    EXPECT_EQ(qxGUISaveLoad_Show(0), -1);
    EXPECT_TRUE(g_runs.empty());
}

// Before the first level of a run the local player's record names no one,
// and after another player was chosen it names the one before: either way
// the list shows the saves of the profile in use.
TEST_F(SaveLoadTest, TheListReadsTheFolderOfTheProfileInUse)
{
    genSaveListHeader h;
    h.description = u"Level one~Mine";
    ASSERT_TRUE(genCore_WriteFile(Folder() + "msav0000.qxs", genSaveList_Header(h)));
    h.description = u"Level one~Theirs";
    ASSERT_TRUE(genCore_WriteFile(root + "/resource/player/other/msav0000.qxs", genSaveList_Header(h)));
    // First with no recorded name, then with another player's name recorded. Either way only the
    // "tester" folder may be read.
    for (const std::u16string recorded : {u"", u"other"}) {
        std::copy(recorded.begin(), recorded.end() + 1, drevPlayer_aPlayers[drevPlayer_localNum].name);
        // Static so the lambda can fill it without capturing it.
        static std::vector<std::u16string> shown;
        shown.clear();
        g_runs = {[this](stdMenuRec*) { return shown = Rows(), -1; }};
        EXPECT_EQ(qxGUISaveLoad_Show(0), -1);
        EXPECT_EQ(shown, (std::vector<std::u16string> {u"Mine"})) << "recorded name of length " << recorded.size();
    }
}

TEST_F(SaveLoadTest, DeleteSparesTheQuickSaveRebuildsAndHidesItselfWhenNoneRemain)
{
    genSaveListHeader h;
    h.description = u"Level one~Quick save";
    ASSERT_TRUE(genCore_WriteFile(Folder() + "quicksave.qxs", genSaveList_Header(h)));
    h.description = u"Level one~Only";
    ASSERT_TRUE(genCore_WriteFile(Folder() + "msav0000.qxs", genSaveList_Header(h)));
    // Startup again before building the list from these two files alone.
    qxGUISaveLoad_Startup();
    qxGUISaveLoad_BuildList();
    stdMenuElement* del = &qxGUISaveLoad_aElements[QXGUISL_EL_DELETE];
    stdMenuElement* list = &qxGUISaveLoad_aElements[QXGUISL_EL_LIST];
    // The selected row decides whether Delete shows. For the quick save it is hidden, and clicking
    // it neither asks nor deletes.
    list->value = 1; // "Quick save" sorts after "Only"
    qxGUISaveLoad_RefreshPreview(0);
    EXPECT_EQ(del->visible, 0);
    qxGUISaveLoad_DeleteClick(del, &qxGUISaveLoad_menu, 0, 0, 0);
    EXPECT_EQ(g_asked, 0);
    EXPECT_TRUE(std::filesystem::exists(Folder() + "quicksave.qxs"));

    // Selecting the other save shows Delete. The preview fills the health, shields and name lines
    // from that save.
    list->value = 0;
    qxGUISaveLoad_RefreshPreview(0);
    EXPECT_EQ(del->visible, 1);
    EXPECT_EQ(std::u16string(qxGUISaveLoad_aHealthLine), u"Health 80/100");
    EXPECT_EQ(std::u16string(qxGUISaveLoad_aShieldsLine), u"Shields 25");
    EXPECT_EQ(std::u16string(qxGUISaveLoad_aName), u"Only");
    g_answers = {true};
    // After Yes the file is gone and the list is rebuilt. The quick save, which cannot be deleted,
    // is the only row left, so Delete hides again.
    qxGUISaveLoad_DeleteClick(del, &qxGUISaveLoad_menu, 0, 0, 0);
    EXPECT_FALSE(std::filesystem::exists(Folder() + "msav0000.qxs"));
    EXPECT_EQ(Rows(), (std::vector<std::u16string> {u"Quick save"}));
    EXPECT_EQ(del->visible, 0);
}

// ---- Objectives and tally ---------------------------------------------------------

std::map<int, float> g_bins;
// A bin never set reads 0. Checking count first keeps the read from adding the bin.
float GetBin(int bin) { return g_bins.count(bin) ? g_bins[bin] : 0.0f; }
void SetBin(int bin, float value) { g_bins[bin] = value; }
// What the objectives screen's balance callback returns.
float g_balance = 0.0f;

class ObjectivesTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        g_bins.clear();
        g_runs.clear();
        g_answers.clear();
        g_asked = 0;
        // Positional, in the order menu run, bin read, yes/no question, balance.
        qxGUIObjectives_calls = {RunScripted, GetBin, YesNoScripted, [] { return g_balance; }};
    }
    void TearDown() override
    {
        qxGUIObjectives_calls = qxGUIObjectives_defaultCalls;
        GuiFixture::TearDown();
    }
};

TEST_F(ObjectivesTest, SecretsLineHasTwoForms)
{
    char16_t line[128];
    std::u16string found = qxStrings_Get("GUI_SECRETS_FOUND");
    // Bin 70's 2.9 prints as 2 and bin 71's 5 as 5, so the count is cut, not rounded.
    g_bins = {{70, 2.9f}, {71, 5.0f}};
    qxGUIObjectives_FormatSecrets(line, 128);
    EXPECT_EQ(std::u16string(line), found + u" 2/5");
    // A second bin of 0 gives the other form, whatever the first bin holds.
    g_bins = {{70, 3.0f}, {71, 0.0f}};
    qxGUIObjectives_FormatSecrets(line, 128);
    EXPECT_EQ(std::u16string(line), found + u" " + qxStrings_Get("GUI_NO_SECRETS"));
}

TEST_F(ObjectivesTest, TallyRankLetterFollowsTheBalanceSign)
{
    struct Case {
        float rank, balance;
        // The rank is cut to a whole number (3.7 gives 3) and kept within 0 to 8 (12 gives 8, -2
        // gives 0, NaN gives 0). A balance of zero or more picks L and a negative one picks D.
        const char* key;
    } cases[] = {{3.7f, 0.0f, "RANK_3_L"}, {3.0f, -0.5f, "RANK_3_D"}, {12.0f, 5.0f, "RANK_8_L"},
                 {-2.0f, -1.0f, "RANK_0_D"}, {NAN, 1.0f, "RANK_0_L"}};
    for (const Case& c : cases) {
        char key[32];
        qxGUITally_RankKey(key, sizeof key, c.rank, c.balance);
        EXPECT_STREQ(key, c.key);
    }
}

TEST_F(ObjectivesTest, TallyEscapeAsksAndNoReturnsToTheTally)
{
    qxGUITally_Startup();
    // Each -1 from the menu asks. The first question gets No and the second finds no answer, so
    // both return to the tally, and the run giving 1 ends it with 1.
    g_runs = {Answer(-1), Answer(-1), Answer(1)};
    g_answers = {false};
    EXPECT_EQ(qxGUITally_Show(), 1);
    EXPECT_EQ(g_asked, 2); // the second Escape asked too and was refused (no answer left)
    // One -1 answered Yes ends the tally with -1.
    g_runs = {Answer(-1)};
    g_answers = {true};
    EXPECT_EQ(qxGUITally_Show(), -1);
    qxGUITally_Shutdown();
}

// ---- Powers -----------------------------------------------------------------------

int g_offered = 1;
// What the isOffered callback returns for every power.
int g_personality = 1;
int g_defenseBase = 0;

class ForceTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        g_bins.clear();
        g_runs.clear();
        g_answers.clear();
        g_asked = 0;
        // Reset in each test so every power is offered.
        g_offered = 1;
        qxGUIForce_calls = {
            .runMenu = RunScripted,
            .yesNo = YesNoScripted,
            .getBin = GetBin,
            .setBin = SetBin,
            .isOffered = [](int) { return g_offered; },
            .syncPowers = [](int, int) { return 0; },
            .personality = [] { return g_personality; },
            .defenseBase = [] { return g_defenseBase; },
        };
        // A fresh state for each test. ranked is set so power clicks act;
        // UnrankedClicksAndResetAreInert shows clicks doing nothing without it.
        qxGUIForce_state = qxGUIForceState {};
        qxGUIForce_state.ranked = 1;
    }
    void TearDown() override
    {
        qxGUIForce_calls = qxGUIForce_defaultCalls;
        GuiFixture::TearDown();
    }
    // The power element whose id is the given bin, or null if no power uses that bin.
    static stdMenuElement* Power(int bin)
    {
        for (int i = 0; i < QXGUIFORCE_NUM_POWERS; i++)
            if (qxGUIForce_aElements[QXGUIFORCE_FIRST_POWER_EL + i].id == bin)
                return &qxGUIForce_aElements[QXGUIFORCE_FIRST_POWER_EL + i];
        return nullptr;
    }
    // Sets the bins and records, as the screen does when it opens, the stars in bin 17 and each
    // power's level at that moment.
    static void OpenAt(std::map<int, float> bins, int characterMode)
    {
        // Replaces every bin, so each case starts only from its own opening values.
        g_bins = bins;
        qxGUIForce_state.characterMode = characterMode;
        qxGUIForce_state.starsAtOpen = GetBin(17);
        for (int i = 0; i < QXGUIFORCE_NUM_POWERS; i++)
            qxGUIForce_state.aLevelsAtOpen[i] = GetBin(qxGUIForce_aElements[QXGUIFORCE_FIRST_POWER_EL + i].id);
    }
};

TEST_F(ForceTest, ClicksSpendStarsAndRefundToTheBase)
{
    struct Case {
        const char* name;
        // The bins at opening, whether the screen is in character mode, the power clicked, any
        // bins changed after opening, and the level and stars expected after one click.
        std::map<int, float> open;
        int characterMode;
        int bin;
        std::map<int, float> before; // changes after opening
        float level, stars;
    } cases[] = {
        {"raise", {{17, 3}, {21, 1}}, 0, 21, {}, 2, 2},
        {"defense costs two", {{17, 3}, {19, 0}}, 0, 19, {}, 1, 1},
        {"level 4 refunds to the opening level", {{17, 0}, {21, 1}}, 0, 21, {{21, 4}}, 1, 3},
        {"too few stars refund", {{17, 0}, {21, 2}}, 0, 21, {{21, 3}}, 2, 1},
        {"nothing at the opening level", {{17, 0}, {21, 2}}, 0, 21, {}, 2, 0},
        {"character mode base 0", {{17, 0}, {21, 3}}, 1, 21, {}, 0, 3},
        {"defense base in character mode", {{17, 1}, {19, 3}}, 1, 19, {}, 1, 5},
        {"defense blocked at 0 by group 3", {{17, 5}, {19, 0}, {28, 1}}, 0, 19, {}, 0, 5},
        {"defense blocked at 1 by group 2", {{17, 5}, {19, 1}, {26, 1}}, 0, 19, {}, 1, 5},
        {"defense blocked at 2 by group 1", {{17, 5}, {19, 2}, {31, 1}}, 0, 19, {}, 2, 5},
        {"defense blocked at 3 by group 0", {{17, 5}, {19, 3}, {22, 1}}, 0, 19, {}, 3, 5},
        {"defense free of another group", {{17, 5}, {19, 0}, {22, 1}}, 0, 19, {}, 1, 3},
        {"level 7 treated as 4", {{17, 0}, {21, 7}}, 1, 21, {}, 0, 4},
    };
    // Only the character-mode defense case falls back to this base. The other cases fall back to
    // their opening level.
    g_defenseBase = 1;
    for (const Case& c : cases) {
        OpenAt(c.open, c.characterMode);
        // Applies the changes made after opening, so they differ from the opening levels OpenAt
        // recorded.
        for (auto [bin, v] : c.before)
            g_bins[bin] = v;
        qxGUIForce_PowerClick(Power(c.bin), &qxGUIForce_menu, 0, 0, 0);
        EXPECT_EQ(GetBin(c.bin), c.level) << c.name;
        EXPECT_EQ(GetBin(17), c.stars) << c.name;
    }
}

TEST_F(ForceTest, UnrankedClicksAndResetAreInert)
{
    OpenAt({{17, 3}, {21, 1}}, 0);
    qxGUIForce_state.ranked = 0;
    // Unranked, the click leaves the level alone.
    qxGUIForce_PowerClick(Power(21), &qxGUIForce_menu, 0, 0, 0);
    EXPECT_EQ(GetBin(21), 1);
    qxGUIForce_state.ranked = 1;
    // Ranked, bins 21 and 24 are raised from their opening levels of 1 and 0. The reset then puts
    // every level and the stars back as they were at opening.
    qxGUIForce_PowerClick(Power(21), &qxGUIForce_menu, 0, 0, 0);
    qxGUIForce_PowerClick(Power(24), &qxGUIForce_menu, 0, 0, 0);
    qxGUIForce_ResetClick(nullptr, &qxGUIForce_menu, 0, 0, 0);
    EXPECT_EQ(GetBin(21), 1);
    EXPECT_EQ(GetBin(24), 0);
    EXPECT_EQ(GetBin(17), 3);
}

TEST_F(ForceTest, ShowAddsEarnedStarsAndCharacterModeClearsLeftovers)
{
    // Bin 16 holds 2 and bin 17 holds 1 before the screen opens.
    g_bins = {{16, 2}, {17, 1}};
    g_runs = {[](stdMenuRec*) {
                  // While the screen runs, bin 16 has been added to bin 17 (1 + 2 = 3) and then
                  // cleared.
                  EXPECT_EQ(GetBin(17), 3);
                  EXPECT_EQ(GetBin(16), 0);
                  return 12345;
              },
              Answer(-1)};
    g_answers = {false};
    int done = 0;
    // The first show ends with 1, sets done and keeps the added stars.
    EXPECT_EQ(qxGUIForce_Show(1, 0, 0, nullptr, &done, 1), 1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(GetBin(17), 3);
    g_runs = {Answer(12345)};
    g_answers = {true};
    // In character mode the show ends with -1 and leaves both bins at 0.
    EXPECT_EQ(qxGUIForce_Show(1, 1, 0, u"Kid", nullptr, 1), -1);
    EXPECT_EQ(GetBin(16), 0);
    EXPECT_EQ(GetBin(17), 0);
}

TEST_F(ForceTest, GroupLinesFollowTheRankWithTheRankClamped)
{
    struct Case {
        float rank;
        int lines[4];
    } cases[] = {{0, {0, 0, 0, 0}}, {5, {4, 2, 1, 0}}, {12, {4, 2, 2, 2}}, {-3, {0, 0, 0, 0}}, {1e9f, {4, 2, 2, 2}}};
    for (const Case& c : cases) {
        g_bins = {{20, c.rank}};
        qxGUIForce_Refresh();
        for (int g = 0; g < 4; g++) {
            int n = 0;
            // Takes the last decimal digit in the line, so only one-digit counts can be read this
            // way.
            for (const char16_t* p = qxGUIForce_aChoose[g]; *p; p++)
                if (*p >= u'0' && *p <= u'9')
                    n = *p - u'0';
            EXPECT_EQ(n, c.lines[g]) << c.rank << " group " << g;
        }
    }
}

// ---- Map --------------------------------------------------------------------------

uint32_t g_now = 0;

class MapTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // The map reads the time from g_now, which the test moves on by hand.
        qxGUIMap_calls.now = [] { return g_now; };
        // Clears the map state, then puts the eye at y = -2, a distance of 2 from the map, the
        // view Reset returns to.
        qxGUIMap_state = qxGUIMapState {};
        const rendVector3 start = {0.0f, -2.0f, 0.3f};
        rendMatrix_BuildTranslate(&qxGUIMap_state.eye, &start);
        g_now = 1000;
        // No button is held at the start.
        qxGUIMap_menu.pressed = nullptr;
    }
    void TearDown() override
    {
        qxGUIMap_calls = qxGUIMap_defaultCalls;
        qxGUIMap_menu.pressed = nullptr;
        GuiFixture::TearDown();
    }
    static stdMenuElement* Button(int id) { return stdMenu_FindElement(&qxGUIMap_menu, id); }
    // Holds the button for the given number of idle ticks, moving the clock on by stepMs after
    // each one, then releases it.
    static void Hold(int id, int ticks, uint32_t stepMs)
    {
        qxGUIMap_menu.pressed = Button(id);
        for (int i = 0; i < ticks; i++, g_now += stepMs)
            qxGUIMap_Idle(&qxGUIMap_menu);
        qxGUIMap_menu.pressed = nullptr;
    }
};

TEST_F(MapTest, HeldZoomStepsEveryFiftyMillisecondsAndStopsAtItsLimits)
{
    qxGUIMap_menu.elements = qxGUIMap_aElements;
    // Ticks at 1000, 1025, 1050 and 1075 give two steps, each moving the eye 0.1 nearer (from -2
    // to -1.8).
    Hold(QXGUIMAP_ID_ZOOM_IN, 4, 25); // two steps in 100 ms
    EXPECT_NEAR(qxGUIMap_state.eye.pos.y, -1.8f, 1e-4);
    Hold(QXGUIMAP_ID_ZOOM_IN, 100, 50);
    // A long hold stops at a distance between 0.2 and 0.3.
    EXPECT_LE(-qxGUIMap_state.eye.pos.y, 0.3f + 1e-4);
    EXPECT_GT(-qxGUIMap_state.eye.pos.y, 0.2f);
    // A long hold out stops at a distance of about 10.
    Hold(QXGUIMAP_ID_ZOOM_OUT, 200, 50);
    EXPECT_GE(-qxGUIMap_state.eye.pos.y, 10.0f - 1e-3);
    EXPECT_LT(-qxGUIMap_state.eye.pos.y, 10.1f + 1e-3);
}

TEST_F(MapTest, TiltStopsAtNinetyDegreesAndSpinTurnsUntilReset)
{
    qxGUIMap_menu.elements = qxGUIMap_aElements;
    // The tilt stops at -90 going up and at +90 going down, however long the button is held.
    Hold(QXGUIMAP_ID_UP, 40, 50);
    EXPECT_EQ(qxGUIMap_state.viewAngles.x, -90.0f);
    Hold(QXGUIMAP_ID_DOWN, 80, 50);
    EXPECT_EQ(qxGUIMap_state.viewAngles.x, 90.0f);
    qxGUIMap_SpinClick(nullptr, &qxGUIMap_menu, 0, 0, 0);
    // Six ticks 25 ms apart after starting the spin turn it by 15 degrees.
    for (int i = 0; i < 6; i++, g_now += 25)
        qxGUIMap_Idle(&qxGUIMap_menu);
    EXPECT_EQ(qxGUIMap_state.spinAngles.y, 15.0f);
    // The second click stops the spin, so a later tick leaves the angle where it was.
    qxGUIMap_SpinClick(nullptr, &qxGUIMap_menu, 0, 0, 0);
    g_now += 100;
    qxGUIMap_Idle(&qxGUIMap_menu);
    EXPECT_EQ(qxGUIMap_state.spinAngles.y, 15.0f);
    // Reset zeroes the spin and the tilt and puts the eye back at y = -2.
    qxGUIMap_ResetClick(nullptr, &qxGUIMap_menu, 0, 0, 0);
    EXPECT_EQ(qxGUIMap_state.spinAngles.y, 0.0f);
    EXPECT_EQ(qxGUIMap_state.viewAngles.x, 0.0f);
    EXPECT_EQ(qxGUIMap_state.eye.pos.y, -2.0f);
}

// A held button's step, a spin step and the reset each draw the view anew
// and show it at once, not only on the hidden page until something else
// reaches the screen.
TEST_F(MapTest, EveryRedrawOfTheViewReachesTheScreen)
{
    // Enters menu mode with the main palette so the screen can draw to the display.
    ASSERT_EQ(qxGUI_EnterMenuMode(qxGUI_aBitmaps[QXGUI_BM_MAIN]->palette), 1);
    qxGUIMap_menu.elements = qxGUIMap_aElements;
    // Static so the lambdas below can reach it without capturing it.
    static std::vector<std::pair<std::string, uint32_t>> shown;
    shown.clear();
    // Each step runs inside the screen's own run, while the map screen is live.
    qxGUIMap_calls.runMenu = [](stdMenuRec* menu) {
        const stdRect view {QXGUIMAP_X, QXGUIMAP_Y, QXGUIMAP_WIDTH, QXGUIMAP_HEIGHT};
        const std::vector<std::pair<std::string, std::function<void()>>> steps = {
            {"zoom held", [] { Hold(QXGUIMAP_ID_ZOOM_IN, 1, 50); }},
            {"turn held", [] { Hold(QXGUIMAP_ID_LEFT, 1, 50); }},
            {"spin", [menu] {
                 qxGUIMap_SpinClick(nullptr, menu, 0, 0, 0);
                 g_now += 50;
                 qxGUIMap_Idle(menu);
             }},
            {"reset", [menu] { qxGUIMap_ResetClick(nullptr, menu, 0, 0, 0); }},
        };
        for (const auto& [what, step] : steps) {
            // The screen shows an old picture of the view.
            stdDisplay_VBufferFill(&stdDisplay_frontBuffer, 77, &view);
            step();
            // Samples the centre of the view on the front buffer right after the step.
            shown.emplace_back(what, FrontPixel(view.x + view.width / 2, view.y + view.height / 2));
        }
        return 1;
    };
    EXPECT_EQ(qxGUIMap_Show(), 1);
    ASSERT_EQ(shown.size(), 4u);
    for (const auto& [what, pixel] : shown)
        EXPECT_EQ(pixel, 0u) << what << ": the view drawn anew (empty, no level) is on the screen";
}

TEST_F(MapTest, AFailedRendererOpenStillRunsTheScreen)
{
    int runs = 0, closes = 0;
    static int* pRuns;
    static int* pCloses;
    pRuns = &runs;
    pCloses = &closes;
    // The renderer fails to open.
    qxGUIMap_calls.openRenderer = [] { return 0; };
    qxGUIMap_calls.closeRenderer = [] { (*pCloses)++; };
    // Static pointers let these captureless lambdas count into the test's locals.
    qxGUIMap_calls.runMenu = [](stdMenuRec*) { return (*pRuns)++, 1; };
    EXPECT_EQ(qxGUIMap_Show(), 1);
    EXPECT_EQ(runs, 1);
    // The screen still runs once, never closes the renderer it failed to open, and ends not live.
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(qxGUIMap_state.live, 0);
}

// Both screens end only by their OK picture: Return and Escape must reach it.
using OneButtonScreenTest = GuiFixture;
TEST_F(OneButtonScreenTest, ReturnAndEscapeTakeTheOkButton)
{
    // Static so the captureless run callback can record the menu it was given.
    static stdMenuRec* seen;
    const struct {
        stdMenuRec* menu;
        int (*show)();
    } screens[] = {{&qxGUIObjectives_menu, qxGUIObjectives_Show}, {&qxGUIMap_menu, qxGUIMap_Show}};
    qxGUIObjectives_calls.runMenu = qxGUIMap_calls.runMenu = [](stdMenuRec* menu) { return seen = menu, 1; };
    // The map screen runs here without a renderer.
    qxGUIMap_calls.openRenderer = [] { return 0; };
    qxGUIObjectives_menu.elements = qxGUIObjectives_aElements;
    qxGUIMap_menu.elements = qxGUIMap_aElements;
    for (const auto& screen : screens) {
        seen = nullptr;
        // Cleared, so only Show can set the keys' targets.
        screen.menu->enterElement = screen.menu->escapeElement = nullptr;
        EXPECT_EQ(screen.show(), 1);
        ASSERT_EQ(seen, screen.menu);
        // Element id 1 is the OK picture button, and Return and Escape must both point at it.
        const stdMenuElement* ok = stdMenu_FindElement(screen.menu, 1);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->type, STDMENU_PICTURE_BUTTON);
        EXPECT_EQ(screen.menu->enterElement, ok);
        EXPECT_EQ(screen.menu->escapeElement, ok);
    }
    qxGUIObjectives_calls = qxGUIObjectives_defaultCalls;
    qxGUIMap_calls = qxGUIMap_defaultCalls;
}

} // namespace

namespace {

// ---- Drawing: check marks, star rows and power stars -------------------------------

tVBuffer* NewCanvas()
{
    // A 640 by 480 canvas of 8-bit colour indices, filled with 0.
    stdVBufferFormat format = {};
    format.width = 640;
    format.height = 480;
    format.colorFormat = stdColor_cfIndexed8;
    tVBuffer* b = stdDisplay_VBufferNew(&format, 0, 0, nullptr);
    stdDisplay_VBufferFill(b, 0, nullptr);
    return b;
}

// Whether every opaque pixel of the frame lies on the canvas at (x, y).
bool FrameAt(const tVBuffer* canvas, const tVBuffer* frame, int x, int y)
{
    // A frame with no opaque pixel is never reported as found.
    int opaque = 0;
    for (int fy = 0; fy < frame->format.height; fy++)
        for (int fx = 0; fx < frame->format.width; fx++) {
            const uint32_t v = Pixel(frame, fx, fy);
            if (v == frame->transparentColor)
                continue;
            opaque++;
            // The bounds are those of NewCanvas's canvas. Any opaque pixel off the canvas, or of
            // another colour there, fails the match.
            if (x + fx < 0 || y + fy < 0 || x + fx >= 640 || y + fy >= 480 || Pixel(canvas, x + fx, y + fy) != v)
                return false;
        }
    return opaque > 0;
}

// Counts the non-zero pixels in the half-open rectangle from (x0, y0) up to (x1, y1).
int CountNonZero(const tVBuffer* canvas, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            n += Pixel(canvas, x, y) != 0;
    return n;
}

TEST_F(ObjectivesTest, CheckMarksSitBesideEachShownGoalCentredOnItsText)
{
    ASSERT_EQ(qxGUIObjectives_Startup(), 1);
    // Clears every goal so only the three set below are drawn.
    for (auto& g : qxGUIObjectives_apGoals)
        g = nullptr;
    qxGUIObjectives_apGoals[0] = u"Find the gate";
    qxGUIObjectives_apGoals[1] = u"Hidden goal";
    qxGUIObjectives_apGoals[2] = u"Open the long northern gate of the old keep and cross the bridge beyond it";
    // Goal 0 with 1 is drawn open. Goal 1 with 2 alone is not drawn. Goal 2 with 1|2|4 is drawn
    // done, in font 10.
    g_bins = {{100, 1}, {101, 2}, {102, 1 | 2 | 4}};
    tVBuffer* canvas = NewCanvas();
    stdMenuElement* e = &qxGUIObjectives_aElements[QXGUIOBJ_EL_GOALS];
    qxGUIObjectives_DrawGoals(e, &qxGUIObjectives_menu, canvas, 0);

    stdBitmap* check = qxGUI_aBitmaps[QXGUI_BM_OBJECTIVESCHECK];
    tVBuffer* open = stdMenu_BitmapFrame(check, 0);
    tVBuffer* done = stdMenu_BitmapFrame(check, 1);
    stdFontRec* normal = qxGUI_aFonts[8];
    stdFontRec* alternate = qxGUI_aFonts[10];
    // The space left between goals is one line of the normal font.
    const int gap = stdMenu_FontHeight(normal);
    // A first measure with a height of 0 gives the text's height. A second measure, in a box that
    // tall plus the gap, gives the height the mark is centred on.
    const stdRect first {e->x + 30, e->y, e->width - 30, 0};
    const int height = stdFont_TextHeight(normal, qxGUIObjectives_apGoals[0], &first);
    const stdRect r0 {e->x + 30, e->y, e->width - 30, height + gap};
    const int h0 = stdFont_TextHeight(normal, qxGUIObjectives_apGoals[0], &r0);
    // The mark sits at the element's left edge, centred on the text with whole-number halving, and
    // the text starts 30 pixels to its right.
    EXPECT_TRUE(FrameAt(canvas, open, e->x, e->y + (h0 - (int)open->format.height) / 2));
    // The hidden goal takes no room; the third follows the first, done and in the other font.
    const int top = e->y + h0 + gap;
    const stdRect r2 {e->x + 30, top, e->width - 30, height + gap};
    const int h2 = stdFont_TextHeight(alternate, qxGUIObjectives_apGoals[2], &r2);
    EXPECT_TRUE(FrameAt(canvas, done, e->x, top + (h2 - (int)done->format.height) / 2));
    // The open mark is not drawn for a done goal.
    EXPECT_FALSE(FrameAt(canvas, open, e->x, top + (h2 - (int)open->format.height) / 2));
    stdDisplay_VBufferFree(canvas);
}

TEST_F(ObjectivesTest, NoShownGoalSaysSo)
{
    ASSERT_EQ(qxGUIObjectives_Startup(), 1);
    for (auto& g : qxGUIObjectives_apGoals)
        g = nullptr;
    qxGUIObjectives_apGoals[0] = u"Find the gate";
    // The only goal is not shown.
    g_bins = {{100, 2}};
    tVBuffer* canvas = NewCanvas();
    stdMenuElement* e = &qxGUIObjectives_aElements[QXGUIOBJ_EL_GOALS];
    qxGUIObjectives_DrawGoals(e, &qxGUIObjectives_menu, canvas, 0);
    tVBuffer* expected = NewCanvas();
    stdFont_Draw(expected, qxGUI_aFonts[8], e->x + 30, e->y, e->width, qxStrings_Get("GUI_NO_OBJECTIVES"), 0);
    // The expected picture has to contain some text, or two empty canvases would match.
    EXPECT_GT(CountNonZero(expected, 0, 0, 640, 480), 0);
    // Compares every byte of both canvases, pitch included.
    EXPECT_EQ(memcmp(canvas->pixels, expected->pixels, (size_t)canvas->format.pitch * 480), 0);
    stdDisplay_VBufferFree(canvas);
    stdDisplay_VBufferFree(expected);
}

TEST_F(ObjectivesTest, StarRowIsCentredAtTheTopAndNeverWiderThanItsElement)
{
    ASSERT_EQ(qxGUITally_Startup(), 1);
    ASSERT_NE(qxGUITally_pStar, nullptr);
    tVBuffer* star = stdMenu_BitmapFrame(qxGUITally_pStar, 0);
    const int w = (int)star->format.width;
    stdMenuElement* e = &qxGUITally_aElements[QXGUITALLY_EL_STARS];
    struct Case {
        float stars;
        int drawn;
    } cases[] = {{0, 0}, {-3, 0}, {3.9f, 3}, {1e9f, 640 / w}, {INFINITY, 0}};
    for (const Case& c : cases) {
        g_bins = {{16, c.stars}};
        tVBuffer* canvas = NewCanvas();
        qxGUITally_DrawStars(e, &qxGUITally_menu, canvas, 0);
        // The row is centred across the element's width at the element's top.
        const int left = e->x + (e->width - c.drawn * w) / 2;
        for (int i = 0; i < c.drawn; i++)
            EXPECT_TRUE(FrameAt(canvas, star, left + i * w, e->y)) << c.stars << " star " << i;
        if (c.drawn == 0) {
            EXPECT_EQ(CountNonZero(canvas, 0, 0, 640, 480), 0) << c.stars;
        }
        stdDisplay_VBufferFree(canvas);
    }
    qxGUITally_Shutdown();
}

TEST_F(ForceTest, LevelStarsSitLeftOfEachPowerAndRightOfDefenseForAnyBinValue)
{
    ASSERT_EQ(qxGUIForce_Startup(), 1);
    stdBitmap* stars = qxGUIForce_aBitmaps[QXGUIFORCE_BM_STARS];
    struct Case {
        float level;
        int frame;
    } cases[] = {{0, 0}, {2.5f, 2}, {4, 4}, {7, 4}, {-1, 0}, {NAN, 0}};
    for (const Case& c : cases) {
        // A rank of 12 and huge stars in bin 16. Bins 21 and 19, a power and defense, both get the
        // case's level.
        g_bins = {{20, 12}, {16, 1e9f}, {21, c.level}, {19, c.level}};
        // Character mode, in which every power is drawn.
        qxGUIForce_state.characterMode = 1;
        for (int i = 0; i < QXGUIFORCE_NUM_POWERS; i++) {
            stdMenuElement* p = &qxGUIForce_aElements[QXGUIFORCE_FIRST_POWER_EL + i];
            // Initialises each power element and then forces it visible.
            stdMenu_SendEvent(p, &qxGUIForce_menu, STDMENU_EVENT_INIT, 0, 0);
            p->visible = 1;
        }
        tVBuffer* canvas = NewCanvas();
        qxGUIForce_DrawStars(&qxGUIForce_aElements[QXGUIFORCE_STARS_EL], &qxGUIForce_menu, canvas, 0);
        const stdMenuElement* jump = Power(21);
        const stdMenuElement* defense = Power(19);
        // The frame is the level cut to a whole number and kept within 0 to 4. NaN and negatives
        // give 0.
        const tVBuffer* small = stdMenu_BitmapFrame(stars, c.frame);
        const int w = (int)small->format.width;
        // Frame plus 5 is drawn 19 pixels left of each power, 3 pixels down. Defense also gets the
        // plain frame 19 pixels to its right.
        EXPECT_TRUE(FrameAt(canvas, stdMenu_BitmapFrame(stars, c.frame + 5), jump->x - w - 19, jump->y + 3))
            << c.level;
        EXPECT_TRUE(FrameAt(canvas, stdMenu_BitmapFrame(stars, c.frame + 5), defense->x - w - 19, defense->y + 3))
            << c.level;
        EXPECT_TRUE(FrameAt(canvas, stdMenu_BitmapFrame(stars, c.frame), defense->x + defense->width + 19,
                            defense->y + 3))
            << c.level;
        stdDisplay_VBufferFree(canvas);
    }
    qxGUIForce_Shutdown();
}

} // namespace

namespace {

// ---- Keys on the real menu run-time ------------------------------------------------

enum : int { kScEscape = 41, kScReturn = 40 };

TEST_F(ForceTest, EscapeIsOkAndEnterIsOk)
{
    ASSERT_EQ(qxGUIForce_Startup(), 1);
    // The real menu loop, so the scripted key presses pass through key handling.
    qxGUIForce_calls.runMenu = stdMenu_Run;
    // Escape and Return each end the screen with 1 and set done, and neither asks a question.
    for (int scancode : {kScEscape, kScReturn}) {
        Script({[scancode] { Press(scancode); }});
        int done = 0;
        EXPECT_EQ(qxGUIForce_Show(1, 0, 0, nullptr, &done, 1), 1) << scancode;
        EXPECT_EQ(done, 1);
        EXPECT_EQ(g_asked, 0);
    }
    qxGUIForce_Shutdown();
}

TEST_F(ObjectivesTest, TallyEscapeAsksNoReturnsAndEnterEnds)
{
    ASSERT_EQ(qxGUITally_Startup(), 1);
    // The tally runs on the real menu loop too.
    qxGUIObjectives_calls.runMenu = stdMenu_Run;
    g_answers = {false};
    // Escape asks and the answer No returns to the tally. A step with no key follows, then Return
    // ends the tally with 1, after a single question.
    Script({[] { Press(kScEscape); }, [] {}, [] { Press(kScReturn); }});
    EXPECT_EQ(qxGUITally_Show(), 1);
    EXPECT_EQ(g_asked, 1);
    qxGUITally_Shutdown();
}

} // namespace

namespace {

TEST_F(ObjectivesTest, GoalTextsComeFromTheLevelsFirstGoalNumberOn)
{
    ASSERT_EQ(qxGUIObjectives_Startup(), 1);
    // The demo's goal texts come with the script strings.
    ASSERT_TRUE(stdStrTable_Load(&qxCog_scriptStrings, "misc\\cogStrings.uni"));
    g_runs = {Answer(1)};
    // Bin 99 is the level's first goal number. From 2, goals 2 and 3 are read, and the third slot
    // stays empty.
    g_bins = {{99, 2}};
    EXPECT_EQ(qxGUIObjectives_Show(), 1);
    EXPECT_EQ(std::u16string(qxGUIObjectives_apGoals[0]), u"Objective 2");
    EXPECT_EQ(std::u16string(qxGUIObjectives_apGoals[1]), u"Objective 3");
    EXPECT_EQ(qxGUIObjectives_apGoals[2], nullptr);
    g_runs = {Answer(1)};
    // With 0 in bin 99, every goal slot is left empty.
    g_bins = {{99, 0}};
    qxGUIObjectives_Show();
    for (const char16_t* goal : qxGUIObjectives_apGoals)
        EXPECT_EQ(goal, nullptr);
    stdStrTable_Free(&qxCog_scriptStrings);
}

TEST_F(SaveLoadTest, EpisodeLineShowsTheListedTitleOfAnExactFolderMatch)
{
    genSaveListHeader h;
    h.description = u"Level one~Row";
    ASSERT_TRUE(genCore_WriteFile(Folder() + "msav0000.qxs", genSaveList_Header(h)));
    // The episode list is changed here and restored at the end of the test.
    const qxEpisodeList saved = qxEpisode_list;
    qxEpisode_list = qxEpisodeList {};
    // A folder name that differs from the save's "demo" only in case.
    snprintf(qxEpisode_list.items[0].folder, sizeof qxEpisode_list.items[0].folder, "Demo");
    std::u16string title = u"Wrong case";
    std::copy(title.begin(), title.end() + 1, qxEpisode_list.items[0].title);
    qxEpisode_list.count = 1;
    qxGUISaveLoad_BuildList();
    qxGUISaveLoad_RefreshPreview(0);
    // Without an exact folder match, the line shows the episode name stored in the save.
    EXPECT_EQ(std::u16string(qxGUISaveLoad_aEpisodeLine), u"demo");
    EXPECT_EQ(std::u16string(qxGUISaveLoad_aLevelLine), u"Level one");
    // With the exact folder name, the line shows the episode's listed title.
    snprintf(qxEpisode_list.items[0].folder, sizeof qxEpisode_list.items[0].folder, "demo");
    title = u"The Demo";
    std::copy(title.begin(), title.end() + 1, qxEpisode_list.items[0].title);
    qxGUISaveLoad_RefreshPreview(0);
    EXPECT_EQ(std::u16string(qxGUISaveLoad_aEpisodeLine), u"The Demo");
    qxEpisode_list = saved;
}

} // namespace

namespace {

TEST_F(ForceTest, AMissingPowerBitmapEndsTheProgram)
{
    // Runs the death test in a fresh process that re-runs the test from the start.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Removes one bitmap the powers screen loads at startup.
    std::filesystem::remove(root + "/resource/ui/bm/foGrip.bm");
    // Startup must end the process with exit code 1, and its output must match this pattern, which
    // includes the missing file's name.
    EXPECT_EXIT(qxGUIForce_Startup(), ::testing::ExitedWithCode(1), "BOX\\[.*foGrip\\.bm");
}

} // namespace
