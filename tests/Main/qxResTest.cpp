// The resource search path over temporary trees: the order of folders and
// archives in the five groups, letter case, the disc groups by install type,
// "fail.log", handles of both kinds, the 32 slots and the routine switch.
#include "General/stdCore.h"
#include "Main/qxMain.h"
#include "Main/qxRes.h"
#include "Main/qxWin.h"
#include "genGob.h"
#include "mainTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Each test runs in a fresh "qxres" folder with the core started on default hooks and qxRes
// started. TearDown undoes SetUp in reverse and then deletes the tree. It uses the error_code form
// of remove_all so that a failed removal cannot throw out of TearDown.
struct ResFixture : ::testing::Test {
    mainTestFolder folder;
    stdPlatformHooks hooks{};
    void SetUp() override
    {
        folder.Enter("qxres");
        stdCore_InitDefaultHooks(&hooks);
        stdCore_Startup(&hooks);
        qxRes_Startup();
        // Install type 9 is the narrowest disc case: the disc test's table shows it finds only
        // loose files in the disc resource folder. Each test that wants another type sets it
        // itself.
        qxWin_installType = 9;
        // The first test points the extra group at "extra"; clearing the path keeps that folder
        // out of every other test's search.
        memset(qxMain_aExtraPath, 0, sizeof qxMain_aExtraPath);
    }
    void TearDown() override
    {
        // The episode and disc folder are emptied before the hooks come off, so the next SetUp
        // starts with neither set.
        qxRes_SetEpisode("");
        qxRes_SetDiscFolder("");
        qxRes_RemoveHooks();
        qxRes_Shutdown();
        memset(qxMain_aExtraPath, 0, sizeof qxMain_aExtraPath);
        qxWin_installType = 9;
        stdCore_Shutdown();
        folder.Leave();
        std::error_code ignored;
        std::filesystem::remove_all(folder.root, ignored);
    }
    // ASSERT inside a helper returns only from the helper, so a failed write lets the test go on
    // to fail on its reads.
    void Put(const std::string& path, const std::string& text) { ASSERT_TRUE(genCore_WriteFile(path, text)); }
    void Gob(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files)
    {
        std::vector<genGobEntry> entries;
        for (const auto& f : files)
            entries.push_back({f.first, genGob_Text(f.second)});
        ASSERT_TRUE(genGob_Write(path, entries));
    }
    // The whole text of a file opened by name through the table, or "<none>".
    std::string Read(const char* name)
    {
        // Opening through stdPlatform_pHS goes through whatever table is installed, so once
        // qxRes_InstallHooks has run every read walks the search path. The 128-byte buffer holds
        // any text these tests write.
        stdFile_t f = stdPlatform_pHS->fileOpen(name, "rb");
        if (!f)
            return "<none>";
        char buf[128];
        size_t n = stdPlatform_pHS->fileRead(f, buf, sizeof buf);
        stdPlatform_pHS->fileClose(f);
        return std::string(buf, n);
    }
};

struct Where {
    const char* name;
    const char* found;
};

TEST_F(ResFixture, NamesAreFoundInGroupOrderFoldersBeforeTheirArchives)
{
    Put("x1.txt", "as given");
    Put("resource/x1.txt", "resource");
    Put("resource/x2.txt", "resource plain");
    Put("extra/x3.txt", "extra");
    Put("episode/demo/x3.txt", "episode");
    Put("resource/x3.txt", "resource");
    Put("episode/demo/x4.txt", "episode");
    Put("episode/demo/x5.txt", "episode folder");
    Put("Resource/Sub/X8.TXT", "any case");
    Gob("resource/b.gob", {{"x2.txt", "resource archive"}, {"x7.txt", "gob"}, {"x9.txt", "gob"}});
    Gob("resource/a.goo", {{"x7.txt", "goo"}});
    Gob("resource/.hidden.goo", {{"x9.txt", "hidden archive"}});
    Gob("extra/pack.goo", {{"x4.txt", "extra archive"}});
    Gob("episode/demo.goo", {{"x5.txt", "episode archive"}, {"x6.txt", "episode archive"}, {"mat\\x10.mat", "mat"}});
    strcpy(qxMain_aExtraPath, "extra");
    // Install answers 1 the first time and 0 while a table is already installed.
    ASSERT_EQ(qxRes_InstallHooks(&hooks), 1);
    EXPECT_EQ(qxRes_InstallHooks(&hooks), 0) << "already installed";
    qxRes_SetEpisode("demo");

    // Traced against the tree above. x3 is in extra, the episode and resource, and "extra" wins.
    // x4 is in the episode folder and extra's archive, and the archive wins, so a group's archives
    // come before the next group's folder. x2 shows a folder before its own archives. x7 in a.goo
    // beats b.gob. x9 in .hidden.goo is skipped for b.gob. x8 matches in any case.
    const Where cases[] = {
        {"x1.txt", "as given"},
        {"x2.txt", "resource plain"},
        {"x3.txt", "extra"},
        {"x4.txt", "extra archive"},
        {"x5.txt", "episode folder"},
        {"x6.txt", "episode archive"},
        {"mat\\x10.mat", "mat"},
        {"x7.txt", "goo"},
        {"x9.txt", "gob"},
        {"sub\\x8.txt", "any case"},
        {"SUB\\x8.txt", "any case"},
        {"nowhere.txt", "<none>"},
    };
    for (const Where& c : cases)
        EXPECT_EQ(Read(c.name), c.found) << c.name;

    // With no episode its archive closes, but the extra folder is still searched.
    qxRes_SetEpisode("");
    EXPECT_EQ(Read("x6.txt"), "<none>") << "no episode: its archive is closed";
    EXPECT_EQ(Read("x3.txt"), "extra");
}

// A name no search found is found once a file of that name (in any case)
// is made in a folder of the path, however soon after the miss.
TEST_F(ResFixture, AFileMadeAfterAMissIsFoundByTheNextSearch)
{
    Put("resource/first.txt", "first");
    Put("episode/demo/ep.txt", "episode");
    ASSERT_EQ(qxRes_InstallHooks(&hooks), 1);
    qxRes_SetEpisode("demo");
    // Each case searches a name that misses, makes the file at the second path in other letter
    // case, and expects the next search to find it.
    const struct {
        const char* name;
        const char* made;
    } cases[] = {
        {"late.txt", "resource/LATE.txt"},
        {"mat\\late.mat", "episode/demo/Mat/Late.MAT"}, // in a folder made with it
        {"as given.txt", "AS GIVEN.TXT"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read(c.name), "<none>") << c.name;
        Put(c.made, "made");
        EXPECT_EQ(Read(c.name), "made") << c.name;
    }
}

// One name in several archives of a group: the first archive holding it
// answers; once that archive has no free slot, the next one holding it does.
TEST_F(ResFixture, TheFirstArchiveHoldingANameAnswersUntilItsSlotsAreTaken)
{
    Gob("resource/a.gob", {{"other.txt", "a"}});
    Gob("resource/b.gob", {{"dup.txt", "b"}, {"only.txt", "b only"}});
    // "DUP.TXT" is stored in upper case. A search for "DUP.txt" still matches the lower-case
    // "dup.txt" in c, as "Other.TXT" matches a's entry.
    Gob("resource/c.gob", {{"DUP.TXT", "upper case names are never found"}, {"dup.txt", "c"}});
    ASSERT_EQ(qxRes_InstallHooks(&hooks), 1);
    EXPECT_EQ(Read("only.txt"), "b only");
    EXPECT_EQ(Read("Other.TXT"), "a");
    std::vector<stdFile_t> fromB;
    // Sixteen opens of dup.txt take every slot of b, the first archive holding it.
    for (int i = 0; i < 16; i++) { // an archive keeps 16 open files
        fromB.push_back(stdPlatform_pHS->fileOpen("dup.txt", "rb"));
        ASSERT_NE(fromB.back(), 0);
    }
    // With b full, c is the next archive holding the name, so it answers.
    EXPECT_EQ(Read("DUP.txt"), "c");
    EXPECT_EQ(Read("only.txt"), "<none>") << "b has no slot left";
    for (stdFile_t h : fromB)
        stdPlatform_pHS->fileClose(h);
    // Closing b's handles frees its slots, and b answers first again.
    EXPECT_EQ(Read("dup.txt"), "b");
}

TEST_F(ResFixture, TheDiscGroupsFollowTheInstallType)
{
    Put("cd/gamedata/resource/plain.txt", "disc plain");
    Gob("cd/gamedata/resource/disc.gob", {{"packed.txt", "disc archive"}});
    Put("cd/gamedata/episode/demo/ep.txt", "disc episode folder");
    Gob("cd/gamedata/episode/demo.goo", {{"eppacked.txt", "disc episode archive"}});
    ASSERT_EQ(qxRes_InstallHooks(&hooks), 1);

    struct Case {
        int installType;
        const char* plain;
        const char* packed;
        const char* episodeFolder;
        const char* episodeArchive;
    };
    // Type 9 finds only disc loose files. Type 1 adds the disc archives. Types 0 and -2 add the
    // disc episode folder and archive.
    const Case cases[] = {
        {9, "disc plain", "<none>", "<none>", "<none>"},
        {1, "disc plain", "disc archive", "<none>", "<none>"},
        {0, "disc plain", "disc archive", "disc episode folder", "disc episode archive"},
        {-2, "disc plain", "disc archive", "disc episode folder", "disc episode archive"},
    };
    for (const Case& c : cases) {
        qxWin_installType = c.installType;
        qxRes_SetDiscFolder("cd");
        qxRes_SetEpisode("demo");
        EXPECT_EQ(Read("plain.txt"), c.plain) << c.installType;
        EXPECT_EQ(Read("packed.txt"), c.packed) << c.installType;
        EXPECT_EQ(Read("ep.txt"), c.episodeFolder) << c.installType;
        EXPECT_EQ(Read("eppacked.txt"), c.episodeArchive) << c.installType;
    }
}

// Reads straight from disk with std::ifstream, bypassing the hooks. A missing file gives an empty
// string.
std::string FileText(const char* path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(ResFixture, NamesNoSearchFindsGoToFailLog)
{
    // The log is opened with the platform routine before install. Each miss then adds its name and
    // a newline, in order, and removal closes it and zeroes failLog.
    qxRes_SetFailLog(hooks.fileOpen("fail.log", "w"));
    ASSERT_EQ(qxRes_InstallHooks(&hooks), 1);
    Read("missing.bm");
    Read("mat\\gone.mat");
    qxRes_RemoveHooks();
    EXPECT_EQ(FileText("fail.log"), "missing.bm\nmat\\gone.mat\n");
    EXPECT_EQ(qxRes_state.failLog, 0);
}

// A folder or found path cut to its field would name another file: such a
// name is not kept at all.
TEST_F(ResFixture, NamesTooLongForTheirFieldsAreRefusedNotCut)
{
    // 9 + 120 characters: longer than the 130-character disc folder is rejected, yet it must still
    // be usable as a found path.
    const std::string longFolder = "resource/" + std::string(120, 'f');
    Put(longFolder + "/deep.txt", "deep");
    Put("resource/plain.txt", "plain");
    ASSERT_EQ(qxRes_InstallHooks(&hooks), 1);

    qxRes_SetDiscFolder(std::string(130, 'c').c_str());
    EXPECT_STREQ(qxRes_state.discFolder, "");
    EXPECT_STREQ(qxRes_state.groups[QXRES_GROUP_DISC_RESOURCE].folder, "");

    const std::string deepName = std::string(120, 'f') + "\\deep.txt";
    char path[256];
    // "resource\\" + 120 f's + "\\deep.txt" is 138 characters, which fits the 256 buffer.
    EXPECT_EQ(qxRes_GetFoundPath(deepName.c_str(), path, sizeof path), 1) << "a found path longer than a folder";
    EXPECT_EQ(std::string(path), "resource\\" + deepName);
    char small[20];
    // "resource\\plain.txt" is 18 characters plus the NUL, so 20 fits and 10 returns 0 with no cut
    // text.
    EXPECT_EQ(qxRes_GetFoundPath("plain.txt", small, sizeof small), 1);
    EXPECT_STREQ(small, "resource\\plain.txt");
    EXPECT_EQ(qxRes_GetFoundPath("plain.txt", small, 10), 0) << "cut short it would be another path";
}

TEST_F(ResFixture, HandlesOfBothKindsAndTheirSlots)
{
    Put("resource/plain.txt", "line one\nline two\n");
    // The bytes are "hi\n" in UTF-16 little-endian, read back with fileGetws.
    Gob("resource/data.gob", {{"packed.txt", "alpha\nbeta\n"}, {"wide.uni", std::string("h\0i\0\n\0", 6)}});
    ASSERT_EQ(qxRes_InstallHooks(&hooks), 1);
    const stdPlatformHooks* t = stdPlatform_pHS;

    char path[128];
    EXPECT_EQ(qxRes_GetFoundPath("plain.txt", path, sizeof path), 1);
    EXPECT_STREQ(path, "resource\\plain.txt");
    EXPECT_EQ(qxRes_GetFoundPath("packed.txt", path, sizeof path), 1);
    // A name found in an archive reports itself bare; a folder file reports its path with a
    // backslash.
    EXPECT_STREQ(path, "packed.txt");
    EXPECT_EQ(qxRes_GetFoundPath("none.txt", path, sizeof path), 0);

    stdFile_t plain = t->fileOpen("plain.txt", "r");
    stdFile_t packed = t->fileOpen("packed.txt", "rb");
    ASSERT_NE(plain, 0);
    ASSERT_NE(packed, 0);
    // Handles are slot numbers from 1 to 32, whichever kind of file is behind them.
    EXPECT_TRUE(plain >= 1 && plain <= 32 && packed >= 1 && packed <= 32);
    char line[32];
    EXPECT_STREQ(t->fileGets(plain, line, sizeof line), "line one\n");
    EXPECT_STREQ(t->fileGets(packed, line, sizeof line), "alpha\n");
    // "alpha\n" is 6 bytes. Seeking -5 from the end of the 11-byte entry lands on 6, so reading 10
    // gives the 5 bytes "beta\n" and sets eof.
    EXPECT_EQ(t->fileTell(packed), 6);
    EXPECT_EQ(t->fileSeek(packed, -5, 2), 0) << "0 for a done seek, as for a plain file";
    EXPECT_EQ(t->fileSeek(packed, -50, 1), -1);
    EXPECT_EQ(t->fileSeek(plain, -50, 1), -1);
    EXPECT_EQ(t->fileRead(packed, line, 10), 5u);
    EXPECT_NE(t->fileEof(packed), 0);
    EXPECT_EQ(t->fileWrite(packed, "x", 1), 0u) << "archives are read-only";
    EXPECT_EQ(t->filePrintf(packed, "%d", 5), 0);
    stdFile_t wide = t->fileOpen("wide.uni", "rb");
    char16_t wline[8];
    EXPECT_EQ(std::u16string(t->fileGetws(wide, wline, 8)), u"hi\n");
    t->fileClose(wide);
    t->fileClose(plain);
    t->fileClose(packed);

    stdFile_t out = t->fileOpen("written.txt", "w");
    ASSERT_NE(out, 0);
    EXPECT_EQ(t->filePrintf(out, "n=%d", 42), 0);
    t->fileClose(out);
    EXPECT_EQ(FileText("written.txt"), "n=42");
    // The text is 9 + 9 = 18 bytes. fileSize takes only a real path and does not search.
    EXPECT_EQ(t->fileSize("resource\\plain.txt"), 18);
    EXPECT_EQ(t->fileSize("plain.txt"), 0) << "sizes are not searched";
}

// Opens that may write go to the name as given, never along the search
// path: a player file that cannot be written where it belongs is not
// written into a data folder or onto the disc's path instead.
TEST_F(ResFixture, WritesGoToTheNamedPathOrNowhere)
{
    snprintf(qxMain_aExtraPath, sizeof qxMain_aExtraPath, "extra");
    Put("extra/keep.txt", "extra");
    Put("resource/data/found.txt", "resource");
    // A plain file named "player" blocks the player folder, so every writable open of a save under
    // it fails. The loop after it checks that none was made along the search path instead.
    Put("player", "a file where the player folder belongs");
    ASSERT_EQ(qxRes_InstallHooks(&hooks), 1);
    qxRes_SetDiscFolder("cd");
    qxRes_SetEpisode("demo");
    for (const char* mode : {"w", "wb", "wc", "a", "ab", "w+", "wb+", "r+", "rb+"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(stdPlatform_pHS->fileOpen("player\\tester\\msav0001.qxs", mode), 0);
    }
    for (const char* folder : {"extra", "episode/demo", "resource", "cd/gamedata/resource"})
        EXPECT_FALSE(std::filesystem::exists(std::string(folder) + "/player")) << folder;

    // Found by a read along the path, the resource's copy is never opened to be changed.
    for (const char* mode : {"r+", "rb+"})
        EXPECT_EQ(stdPlatform_pHS->fileOpen("data\\found.txt", mode), 0) << mode;
    // A write opens "data\\found.txt" relative to the working folder, leaving the resource copy
    // unchanged.
    stdFile_t out = stdPlatform_pHS->fileOpen("data\\found.txt", "w");
    ASSERT_NE(out, 0) << "a writable name is written where it is named";
    EXPECT_EQ(stdPlatform_pHS->fileWrite(out, "new", 3), 3u);
    stdPlatform_pHS->fileClose(out);
    EXPECT_EQ(FileText("data/found.txt"), "new");
    EXPECT_EQ(FileText("resource/data/found.txt"), "resource");
}

TEST_F(ResFixture, AfterRemovalTheSwitchLeavesTheOldTableAlone)
{
    // A copy of the hooks table is installed, so the test can watch it after removal.
    stdPlatformHooks table = hooks;
    ASSERT_EQ(qxRes_InstallHooks(&table), 1);
    qxRes_HooksOn();
    qxRes_RemoveHooks();
    EXPECT_EQ(table.fileOpen, hooks.fileOpen) << "the platform routines are back";
    // With fileOpen nulled, an On/Off pair after removal must leave it null, so the switch no
    // longer writes into this table.
    table.fileOpen = nullptr; // the table's owner is done with it
    qxRes_HooksOn();
    qxRes_HooksOff();
    EXPECT_EQ(table.fileOpen, nullptr);
    EXPECT_EQ(qxRes_InstallHooks(&hooks), 1) << "a new table can be installed";
}

TEST_F(ResFixture, The33rdOpenFailsAndAClosedSlotIsFreeAgain)
{
    Gob("resource/data.gob", {{"packed.txt", "p"}});
    Put("resource/plain.txt", "p");
    ASSERT_EQ(qxRes_InstallHooks(&hooks), 1);
    stdFile_t handles[32];
    // Sixteen plain and sixteen packed opens fill all 32 slots without reaching the archive's own
    // limit of 16.
    for (int i = 0; i < 32; i++) { // an archive keeps 16 open files: half and half
        handles[i] = stdPlatform_pHS->fileOpen(i % 2 ? "packed.txt" : "plain.txt", "rb");
        ASSERT_NE(handles[i], 0) << i;
    }
    // The 33rd open fails even for a plain file, because the slots are shared.
    EXPECT_EQ(stdPlatform_pHS->fileOpen("plain.txt", "rb"), 0);
    stdPlatform_pHS->fileClose(handles[7]);
    stdFile_t again = stdPlatform_pHS->fileOpen("packed.txt", "rb");
    // handles[7] was a packed open, so closing it frees both the shared slot and one archive slot.
    // The next packed open gets that handle back.
    EXPECT_EQ(again, handles[7]);
    for (stdFile_t h : handles)
        stdPlatform_pHS->fileClose(h);
}

TEST_F(ResFixture, TheRoutineSwitchNestsAndRemovalPutsThePlatformBack)
{
    ASSERT_EQ(qxRes_InstallHooks(&hooks), 1);
    EXPECT_EQ(hooks.fileOpen, qxRes_FileOpen);
    qxRes_HooksOff();
    EXPECT_EQ(hooks.fileOpen, stdCore_FileOpen);
    // Off while already off leaves the count at 0, so the single On after it turns the routines
    // back on.
    qxRes_HooksOff(); // already off: stays off, the count stays 0
    qxRes_HooksOn();
    EXPECT_EQ(hooks.fileGetws, qxRes_FileGetws);
    qxRes_HooksOff();
    qxRes_HooksOn();
    EXPECT_EQ(hooks.fileOpen, qxRes_FileOpen) << "a balanced pair leaves the routines on";
    // Removal puts the platform routines back and clears installed, whatever the switch count is.
    qxRes_RemoveHooks();
    EXPECT_EQ(hooks.fileOpen, stdCore_FileOpen);
    EXPECT_EQ(hooks.filePrintf, stdCore_FilePrintf);
    EXPECT_EQ(qxRes_state.installed, 0);
}

} // namespace
