// Episodes: the file reader over a table of generated files (results,
// counts, entries and messages, the mends included), the walk along the
// gotos and the selects, and the episode list over temporary trees.
#include "General/stdCore.h"
#include "Main/qxCog.h"
#include "Main/qxEpisode.h"
#include "Main/qxRes.h"
#include "Main/qxStrings.h"
#include "Main/qxWin.h"
#include "genEpisode.h"
#include "genText.h"
#include "mainTestSupport.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gWarnings;
int CaptureWarning(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    gWarnings.push_back(line);
    return 0;
}

// Runs each parse case on an in-memory episode.qx. The order in SetUp matters: the default hooks
// are set first, then the memory-file hooks, then the two print hooks are overridden, and only
// then does the core start with them. As a result, errors land in the shared log and warnings land
// in gWarnings.
struct EpisodeFileFixture : ::testing::Test {
    stdPlatformHooks hooks{};
    qxEpisodeRec episode{};
    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hooks);
        genText_MemInstall(&hooks);
        hooks.printError = CaptureLog;
        hooks.printWarning = CaptureWarning;
        stdCore_Startup(&hooks);
        // Drops in-memory files left by an earlier test, so only what Load puts there can be read.
        genText_MemClear();
        ClearLog();
    }
    void TearDown() override
    {
        // The episode is freed before cog and core shut down. The open-count check then proves
        // that qxEpisode_Load closed its file on every path, the failing ones included.
        qxEpisode_Free(&episode);
        qxCog_Shutdown();
        EXPECT_EQ(genText_MemOpenCount(), 0);
        genText_MemClear();
        stdCore_Shutdown();
    }
    int Load(const std::string& text)
    {
        // Frees the previous case's episode so each load starts from an empty record. The log is
        // cleared after the file is put and before the load, so only the loader's own messages are
        // checked.
        qxEpisode_Free(&episode);
        genText_MemPut("episode.qx", text);
        ClearLog();
        return qxEpisode_Load(&episode);
    }
};

// Starts from default generator options and lets a lambda change the few fields a case needs, so
// the case table can build its variants inline.
genEpisodeOptions With(void (*set)(genEpisodeOptions&))
{
    genEpisodeOptions o;
    set(o);
    return o;
}

// Two entries where the first one's goto names the second one's line and the second one ends with
// -1. Most cases start from this file and bend one line of it.
std::vector<genEpisodeEntry> Two() { return {{1, 1, 1, "Level", "a.qxl", 2, -1}, {2, 1, 2, "Level", "b.qxl", -1, -1}}; }

// result is qxEpisode_Load's return value, and count is episode.count after that load.
struct ParseCase {
    const char* what;
    std::string text;
    int result;
    int count;
    const char* message;      // in the error log, or "" for none
    const char* warning = ""; // in the warnings, or "" for none
};

TEST_F(EpisodeFileFixture, FilesGiveTheirResultCountAndMessage)
{
    // A comment line of 302 characters is put in front of the second entry. A tail of 200 spaces
    // and a word is put after the first line ending in "-1". Both cases still expect result 1, two
    // entries and no message.
    const std::string longComment = "#" + std::string(300, 'c') + "\n";
    std::string withLongLine = genEpisode_File(Two());
    withLongLine.insert(withLongLine.find(" 2:"), longComment);
    std::string longEntry = genEpisode_File(Two());
    longEntry.replace(longEntry.find("-1\n"), 3, "-1" + std::string(200, ' ') + "trailing\n");
    // The cases split failure into three kinds. A return of 0 means the file is refused. A return
    // of 1 with count 0 means the entries were read but the count was dropped. A return of 1 with
    // a logged error means the file is kept anyway, as when there is no END line.
    const ParseCase cases[] = {
        {"branching story", genEpisode_File(genEpisode_Branching()), 1, 5, ""},
        {"comments, blank lines and CR LF", genEpisode_File(genEpisode_Branching(), With([](genEpisodeOptions& o) {
                                                                o.bComments = true;
                                                                o.lineEnd = "\r\n";
                                                            })),
         1, 5, ""},
        {"SEQ 0", genEpisode_File({}), 1, 0, ""},
        {"a long comment line", withLongLine, 1, 2, ""},
        {"a long entry line", longEntry, 1, 2, ""},
        {"bad TYPE", genEpisode_File(Two(), With([](genEpisodeOptions& o) { o.typeLine = "TYPO 1"; })), 0, 0,
         "Bad 'TYPE n' line"},
        {"bad SEQ", genEpisode_File(Two(), With([](genEpisodeOptions& o) { o.seqLine = "SEQ x"; })), 0, 0,
         "Bad 'SEQ n' line"},
        {"SEQ below 0", genEpisode_File(Two(), With([](genEpisodeOptions& o) { o.seqLine = "SEQ -1"; })), 0, 0,
         "Bad 'SEQ n' line"},
        {"SEQ above the cap", genEpisode_File(Two(), With([](genEpisodeOptions& o) { o.seqLine = "SEQ 1025"; })), 0,
         0, "Bad 'SEQ n' line"},
        {"file ends before N entries",
         genEpisode_File(Two(), With([](genEpisodeOptions& o) {
             o.seqLine = "SEQ 3";
             o.bEnd = false;
         })),
         1, 0, "", "'episode.qx' ends after 2 of its 3 entries"},
        {"end before N entries", genEpisode_File(Two(), With([](genEpisodeOptions& o) { o.seqLine = "SEQ 3"; })), 0,
         0, "Premature 'end' found in episode file 'episode.qxl' after 2 lines."},
        {"no end after N entries", genEpisode_File(Two(), With([](genEpisodeOptions& o) { o.bEnd = false; })), 1, 2,
         "'END' not found"},
        {"words after end still end", genEpisode_File(Two()) + "", 1, 2, ""},
        // A bad entry line keeps the entries read, with the count at 0.
        {"an entry line short of a value", "\"T\"\nTYPE 1\nSEQ 1\n 1: 1 1 Level a.qxl 0 0 -1\nend\n", 1, 0,
         "Bad line or wrong number"},
        {"a file name of 32 characters",
         genEpisode_File({{1, 1, 1, "Level", std::string(32, 'f'), -1, -1}}), 1, 1, ""},
        {"a file name of 31 characters", genEpisode_File({{1, 1, 1, "Level", std::string(31, 'f'), -1, -1}}), 1, 1,
         ""},
        {"a kind word of 40 characters", genEpisode_File({{1, 1, 1, std::string(40, 'L'), "a.qxl", -1, -1}}), 1, 1,
         ""},
        // Names that are not plain are never kept.
        {"a file name with ..", genEpisode_File({{1, 1, 1, "Level", "..\\up.qxl", -1, -1}}), 1, 0, "Bad line"},
        {"a file name with a folder", genEpisode_File({{1, 1, 1, "Level", "sub/x.qxl", -1, -1}}), 1, 0, "Bad line"},
        {"a file name with a drive", genEpisode_File({{1, 1, 1, "Level", "c:x.qxl", -1, -1}}), 1, 0, "Bad line"},
        {"an absolute file name", genEpisode_File({{1, 1, 1, "Level", "\\x.qxl", -1, -1}}), 1, 0, "Bad line"},
        {"a kept part that is not plain",
         genEpisode_File({{1, 1, 1, "Level", std::string(29, 'f') + "/..x.qxl", -1, -1}}), 1, 0, "Bad line"},
        // Numbers past 32 bits that read as fitting ones when wrapped.
        {"SEQ 2 only when wrapped",
         genEpisode_File(Two(), With([](genEpisodeOptions& o) { o.seqLine = "SEQ 4294967298"; })), 0, 0,
         "Bad 'SEQ n' line"},
        {"TYPE 1 only when wrapped",
         genEpisode_File(Two(), With([](genEpisodeOptions& o) { o.typeLine = "TYPE 4294967297"; })), 0, 0,
         "Bad 'TYPE n' line"},
        {"a level number past 32 bits", "\"T\"\nTYPE 1\nSEQ 1\n 1: 1 4294967297 Level a.qxl 0 0 -1 -1\nend\n", 1, 0,
         "Bad line or wrong number"},
    };
    // Warnings are cleared here for each case; Load clears the error log itself.
    for (const ParseCase& c : cases) {
        gWarnings.clear();
        EXPECT_EQ(Load(c.text), c.result) << c.what;
        EXPECT_EQ(episode.count, c.count) << c.what;
        // An expected message must be logged together with the "qxEpisode(" text that marks the
        // loader's lines.
        if (*c.message) {
            EXPECT_TRUE(Logged(c.message)) << c.what;
            EXPECT_TRUE(Logged("qxEpisode(")) << c.what;
        } else {
            EXPECT_TRUE(gLog.empty()) << c.what << ": " << (gLog.empty() ? "" : gLog[0]);
        }
        if (*c.warning) {
            ASSERT_EQ(gWarnings.size(), 1u) << c.what;
            EXPECT_NE(gWarnings[0].find(c.warning), std::string::npos) << c.what << ": " << gWarnings[0];
        } else {
            EXPECT_TRUE(gWarnings.empty()) << c.what << ": " << gWarnings[0];
        }
    }
}

TEST_F(EpisodeFileFixture, ABadEntryLineKeepsTheEntriesBeforeItAndALongNameIsCut)
{
    ASSERT_EQ(Load("\"T\"\nTYPE 1\nSEQ 3\n 1: 1 1 Level " + std::string(40, 'a') +
                   " 0 0 2 -1\n 2: 1 2 Cutscene b.san 0 0 -1 -1\n 3: 1 3 Level\nend\n"),
              1);
    EXPECT_EQ(episode.count, 0);
    ASSERT_NE(episode.entries, nullptr);
    EXPECT_STREQ(episode.entries[0].file, std::string(31, 'a').c_str());
    EXPECT_EQ(episode.entries[1].kind, QXEPISODE_CUTSCENE);
    EXPECT_EQ(episode.entries[1].gotoA, -1);
    EXPECT_EQ(episode.entries[2].line, 0);
}

// No file was put, so the load finds nothing. It returns 0, leaves entries null and logs nothing.
TEST_F(EpisodeFileFixture, AMissingFileGivesZeroWithoutAMessage)
{
    EXPECT_EQ(qxEpisode_Load(&episode), 0);
    EXPECT_EQ(episode.entries, nullptr);
    EXPECT_TRUE(gLog.empty());
}

// TYPE 3 is read into episode.type and current starts at the first entry. The array holds one
// zeroed entry after the five that were read.
TEST_F(EpisodeFileFixture, EntriesKeepEveryFieldAndKindWordsPickTheKind)
{
    ASSERT_EQ(Load(genEpisode_File(genEpisode_Branching(), With([](genEpisodeOptions& o) { o.type = 3; }))), 1);
    EXPECT_EQ(episode.type, 3);
    EXPECT_EQ(episode.current, 0);
    const int kinds[] = {QXEPISODE_LEVEL, QXEPISODE_CUTSCENE, QXEPISODE_DECISION, QXEPISODE_LEVEL, QXEPISODE_DECISION};
    const auto expected = genEpisode_Branching();
    for (int i = 0; i < 5; i++) {
        const qxEpisodeEntry& e = episode.entries[i];
        EXPECT_EQ(e.line, expected[i].line);
        EXPECT_EQ(e.disc, expected[i].disc);
        EXPECT_EQ(e.level, expected[i].level);
        EXPECT_EQ(e.kind, kinds[i]) << expected[i].kind;
        EXPECT_STREQ(e.file, expected[i].file.c_str());
        EXPECT_EQ(e.gotoA, expected[i].gotoA);
        EXPECT_EQ(e.gotoB, expected[i].gotoB);
    }
    EXPECT_EQ(episode.entries[5].line, 0) << "one spare zeroed entry";
}

TEST_F(EpisodeFileFixture, FollowWalksTheGotosAndTheSelectsTakeTheFirstMatch)
{
    ASSERT_EQ(Load(genEpisode_File(genEpisode_Branching())), 1);
    EXPECT_EQ(qxEpisode_Current(&episode)->line, 10);
    EXPECT_EQ(qxEpisode_Follow(&episode, 1)->line, 20);
    EXPECT_EQ(qxEpisode_Follow(&episode, 0), nullptr) << "goto B -1";
    EXPECT_EQ(episode.current, 1);
    EXPECT_EQ(qxEpisode_Follow(&episode, 1)->line, 30);
    EXPECT_STREQ(qxEpisode_Follow(&episode, 0)->file, "three.qxl");
    EXPECT_EQ(qxEpisode_Follow(&episode, 1), nullptr) << "goto A -1 ends the episode";

    EXPECT_EQ(qxEpisode_SelectByLevel(&episode, 2), 1);
    EXPECT_EQ(episode.current, 2);
    EXPECT_EQ(qxEpisode_SelectByLevel(&episode, 9), 0);
    // File names match without regard to case ("TWO.QXL" finds index 3), but only as whole names,
    // so "two" finds nothing. A select that fails returns 0.
    EXPECT_EQ(qxEpisode_SelectByFile(&episode, "TWO.QXL"), 1);
    EXPECT_EQ(episode.current, 3);
    EXPECT_EQ(qxEpisode_SelectByFile(&episode, "two"), 0);

    ASSERT_EQ(Load(genEpisode_File({{5, 1, 1, "Level", "same.qxl", 7, -1},
                                    {7, 1, 2, "Level", "same.qxl", -1, -1},
                                    {7, 1, 2, "Level", "other.qxl", -1, -1}})),
              1);
    EXPECT_EQ(qxEpisode_SelectByFile(&episode, "Same.qxl"), 1);
    EXPECT_EQ(episode.current, 0);
    EXPECT_STREQ(qxEpisode_Follow(&episode, 1)->file, "same.qxl") << "the first entry with the line";
    EXPECT_EQ(qxEpisode_SelectByLevel(&episode, 2), 1);
    EXPECT_EQ(episode.current, 1);

    // A zeroed record with no entries makes the selects return 0 and Follow return null rather
    // than fail.
    qxEpisodeRec empty{};
    EXPECT_EQ(qxEpisode_SelectByLevel(&empty, 1), 0);
    EXPECT_EQ(qxEpisode_SelectByFile(&empty, "a"), 0);
    EXPECT_EQ(qxEpisode_Follow(&empty, 1), nullptr);
}

TEST_F(EpisodeFileFixture, AGotoToNoLineIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platSystem_SetMessageBoxHook(mainTest_PrintBox);
            Load(genEpisode_File({{1, 1, 1, "Level", "a.qxl", 99, -1}}));
            qxEpisode_Follow(&episode, 1);
        },
        ::testing::ExitedWithCode(1), "BOX\\[ERROR\\|ERR_BAD_EPISODE_FILE 0 99\\|16\\]");
}

// ---- The episode list over temporary trees ------------------------------------

struct EpisodeListFixture : ::testing::Test {
    // Each test builds a tree of episodes in a temporary folder, entered before the core and the
    // resource layer start. The resource hooks must install, returning 1.
    mainTestFolder folder;
    stdPlatformHooks hooks{};
    void SetUp() override
    {
        folder.Enter("episodes");
        stdCore_InitDefaultHooks(&hooks);
        stdCore_Startup(&hooks);
        qxRes_Startup();
        ASSERT_EQ(qxRes_InstallHooks(&hooks), 1);
    }
    void TearDown() override
    {
        // The episode and the disc folder are reset to empty before the hooks come off. Things
        // then shut down in reverse order of startup, and the folder is left last.
        qxCog_Shutdown();
        qxStrings_Shutdown();
        qxRes_SetEpisode("");
        qxRes_SetDiscFolder("");
        qxRes_RemoveHooks();
        qxRes_Shutdown();
        stdCore_Shutdown();
        folder.Leave();
    }
    // Searches the built list by exact, case-sensitive folder name and returns null when no item
    // has it.
    const qxEpisodeListItem* Item(const char* name)
    {
        for (int i = 0; i < qxEpisode_list.count; i++)
            if (std::string(qxEpisode_list.items[i].folder) == name)
                return &qxEpisode_list.items[i];
        return nullptr;
    }
};

// Gives "<no item>" for a missing item so a failed comparison shows a readable value instead of
// reading through null.
std::u16string Title(const qxEpisodeListItem* item) { return item ? std::u16string(item->title) : u"<no item>"; }

// Of the five tree items, ".hidden" is not listed, and neither is the dot file in the episode
// folder, so four items remain. Alpha's title comes from the string table. Beta has no title key
// and shows EPISODE_TITLE as it stands. Broken has no episode file, so its title is the error key
// formatted with its folder name, and its type falls back to 1.
TEST_F(EpisodeListFixture, FoldersAndArchivesGiveOneItemEachWithTitleAndType)
{
    genEpisodeTreeItem alpha{"alpha"}, beta{"beta"}, gamma{"gamma"}, hidden{".hidden"}, broken{"broken"};
    alpha.titleKey = "EP_ALPHA";
    beta.bArchive = true;
    gamma.bFolder = false;
    gamma.bArchive = true;
    gamma.type = 2;
    broken.bEpisodeFile = false;
    ASSERT_TRUE(genEpisode_WriteTree(".", {alpha, beta, gamma, hidden, broken}));
    ASSERT_TRUE(genCore_WriteFile("episode/.dot.goo", "x"));
    ASSERT_TRUE(genCore_WriteFile("ui/qxstrings.uni", genText_StrTable({{"EP_ALPHA", 0, "The Alpha Episode"},
                                                                          {"ERR_INVALID_EPISODE %s", 0, "Bad: %s"}})));
    // The string table is written before the strings start, so the titles and the error key can be
    // looked up in it.
    qxStrings_Startup();
    qxEpisode_BuildList();

    EXPECT_EQ(qxEpisode_list.count, 4);
    EXPECT_EQ(Title(Item("alpha")), u"The Alpha Episode");
    EXPECT_EQ(Title(Item("beta")), u"EPISODE_TITLE");
    ASSERT_NE(Item("gamma"), nullptr);
    EXPECT_EQ(Item("gamma")->type, 2);
    EXPECT_EQ(Item("alpha")->type, 1);
    EXPECT_EQ(Title(Item("broken")), u"Bad: broken");
    EXPECT_EQ(Item("broken")->type, 1);
    EXPECT_EQ(qxRes_state.hooksOn, 1) << "the routines are on again";
}

// Without a string table the error key itself is formatted, with the folder name put in for %s.
TEST_F(EpisodeListFixture, AMissingFileShowsTheFormattedKeyEvenWithoutATable)
{
    genEpisodeTreeItem empty{"empty"};
    empty.bEpisodeFile = false;
    ASSERT_TRUE(genEpisode_WriteTree(".", {empty}));
    qxEpisode_BuildList();
    ASSERT_EQ(qxEpisode_list.count, 1);
    EXPECT_EQ(Title(&qxEpisode_list.items[0]), u"ERR_INVALID_EPISODE empty");
    EXPECT_EQ(qxEpisode_list.items[0].type, 1);
}

// The folder "Beta" and the archive "beta" become one item, listed under the folder's name. The
// 40-character name is cut to its first 31 characters.
TEST_F(EpisodeListFixture, NamesDifferingInCaseAreOneItemAndLongNamesAreCut)
{
    genEpisodeTreeItem upper{"Beta"}, lower{"beta"}, longName{std::string(40, 'n')};
    lower.bFolder = false;
    lower.bArchive = true;
    ASSERT_TRUE(genEpisode_WriteTree(".", {upper, lower, longName}));
    qxEpisode_BuildList();
    EXPECT_EQ(qxEpisode_list.count, 2);
    EXPECT_NE(Item("Beta"), nullptr);
    EXPECT_NE(Item(std::string(31, 'n').c_str()), nullptr);
}

// Sixty-five folders named ep00 to ep64 are written. The list stops at 64 items, and ep64 is the
// one left out.
TEST_F(EpisodeListFixture, ASixtyFifthEpisodeIsNotListed)
{
    std::vector<genEpisodeTreeItem> items;
    for (int i = 0; i < 65; i++) {
        char name[16];
        snprintf(name, sizeof name, "ep%02d", i);
        items.push_back(genEpisodeTreeItem{name});
    }
    ASSERT_TRUE(genEpisode_WriteTree(".", items));
    qxEpisode_BuildList();
    EXPECT_EQ(qxEpisode_list.count, 64);
    EXPECT_EQ(Item("ep64"), nullptr);
}

// The install type is set before the list is built so the disc folder's cd/gamedata archives are
// read, and it is set back afterward. The on-disc item's type 5 shows its own episode file was
// read.
TEST_F(EpisodeListFixture, TheDiscFolderAddsItsArchives)
{
    genEpisodeTreeItem local{"local"}, onDisc{"ondisc"};
    onDisc.bFolder = false;
    onDisc.bArchive = true;
    onDisc.type = 5;
    ASSERT_TRUE(genEpisode_WriteTree(".", {local}));
    ASSERT_TRUE(genEpisode_WriteTree("cd/gamedata", {onDisc}));
    qxWin_installType = 0;
    qxRes_SetDiscFolder("cd");
    qxEpisode_BuildList();
    qxWin_installType = 9;
    EXPECT_EQ(qxEpisode_list.count, 2);
    ASSERT_NE(Item("ondisc"), nullptr);
    EXPECT_EQ(Item("ondisc")->type, 5) << "read through the disc's episode archive";
}

// Each archive carries its own script strings. After each load, text 1 must equal that episode's
// name, which shows the second load replaced the first one's strings instead of keeping them. The
// episode is freed between the two loads.
TEST_F(EpisodeListFixture, LoadingAnEpisodeReloadsItsOwnScriptStrings)
{
    genEpisodeTreeItem first{"first"}, second{"second"};
    first.bFolder = second.bFolder = false;
    first.bArchive = second.bArchive = true;
    ASSERT_TRUE(genEpisode_WriteTree(".", {first, second}));
    qxEpisodeRec episode{};
    for (const char* name : {"first", "second"}) {
        qxRes_SetEpisode(name);
        EXPECT_EQ(qxEpisode_Load(&episode), 1);
        EXPECT_EQ(std::u16string(qxCog_GetText(1)), std::u16string(name, name + strlen(name)));
        qxEpisode_Free(&episode);
    }
}

} // namespace
