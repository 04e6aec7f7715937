#include "Platform/platDirCache.h"
#include "Platform/platFile.h"
#include "Platform/platRandom.h"
#include "genCore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string ReadBack(const std::string& path)
{
    std::string s;
    EXPECT_TRUE(platFile_ReadAll(path.c_str(), s)) << path;
    return s;
}

// A temporary folder removed with everything in it when the test ends.
struct TempFolder {
    std::string path;
    explicit TempFolder(const char* tag) : path(genCore_TempDir(tag)) {}
    ~TempFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

bool Touch(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "wb");
    return f && fclose(f) == 0;
}

} // namespace

TEST(platFile, NamesFromDataResolveWithoutRegardToCase)
{
    TempFolder folder("files");
    const std::string& dir = folder.path;
    ASSERT_TRUE(genCore_WriteFile(dir + "/Resource/Misc/Items.DAT", std::string("items")));
    const struct {
        std::string name;
        bool found;
    } cases[] = {
        {dir + "/Resource/Misc/Items.DAT", true},
        {dir + "\\resource\\misc\\items.dat", true},
        {dir + "/RESOURCE/MISC/ITEMS.dat", true},
        {dir + "/resource/misc/", true},
        {dir + "/resource/misc/missing.dat", false},
        {dir + "/nothere/items.dat", false},
    };
    for (const auto& c : cases) {
        platFileHandle h = platFile_Open(c.name.c_str(), "rb");
        EXPECT_EQ(h != 0, c.found && c.name.back() != '/') << c.name;
        platFile_Close(h);
        EXPECT_EQ(platFile_Exists(c.name.c_str()), c.found) << c.name;
    }
    EXPECT_EQ(platFile_Size((dir + "\\RESOURCE\\misc\\items.dat").c_str()), 5);
    EXPECT_EQ(platFile_Size((dir + "\\nothing").c_str()), 0);
}

TEST(platFile, FilesMadeBehindOurBackAreFoundAfterTheFolderWasListed)
{
    TempFolder folder("behind");
    const std::string& dir = folder.path;
    ASSERT_TRUE(genCore_WriteFile(dir + "/Data/First.txt", std::string("1")));
    EXPECT_TRUE(platFile_Exists((dir + "/data/FIRST.TXT").c_str())) << "lists the folder";
    // Made at once after the listing: the folder's time may not have moved.
    FILE* f = fopen((dir + "/Data/Second.txt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_TRUE(platFile_Exists((dir + "/data/SECOND.TXT").c_str()));
    // A folder listed long after its last change is trusted until it changes again.
    struct timespec old[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir + "/Data").c_str(), old, 0), 0);
    EXPECT_FALSE(platFile_Exists((dir + "/data/third.txt").c_str())) << "lists the settled folder";
    f = fopen((dir + "/Data/Third.txt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_TRUE(platFile_Exists((dir + "/data/THIRD.TXT").c_str())) << "the change moved the folder's time";
}

// Kept listings follow every change made outside this layer: with change
// notices, and by the rule for file systems without them (a miss reads the
// folder again). A file made within the timestamp tick of the folder's last
// change leaves the folder's time as it was, and must still be found.
TEST(platFile, ChangesBehindOurBackAreSeenWithAndWithoutChangeNotices)
{
    for (bool notices : {true, false}) {
        SCOPED_TRACE(notices ? "change notices" : "no change notices");
        platDirCache_UseChangeNotices(notices);
        TempFolder folder("seen");
        const std::string& dir = folder.path;
        ASSERT_TRUE(genCore_WriteFile(dir + "/Data/First.txt", std::string("1")));
        // The folder's time is long past when it is listed, and stays so.
        const struct timespec tick[2] = {{1000, 0}, {1000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (dir + "/Data").c_str(), tick, 0), 0);
        EXPECT_FALSE(platFile_Exists((dir + "/data/late.txt").c_str())) << "lists the folder";
        ASSERT_TRUE(Touch(dir + "/Data/Late.TXT"));
        ASSERT_EQ(utimensat(AT_FDCWD, (dir + "/Data").c_str(), tick, 0), 0);
        EXPECT_TRUE(platFile_Exists((dir + "/DATA/late.txt").c_str())) << "made in the same tick";
        platFileHandle h = platFile_Open((dir + "\\data\\LATE.txt").c_str(), "rb");
        EXPECT_NE(h, 0);
        platFile_Close(h);

        ASSERT_EQ(unlink((dir + "/Data/Late.TXT").c_str()), 0);
        EXPECT_FALSE(platFile_Exists((dir + "/data/late.txt").c_str())) << "removed";

        // The folder is replaced by another of the same name.
        ASSERT_EQ(rename((dir + "/Data").c_str(), (dir + "/Old").c_str()), 0);
        ASSERT_TRUE(genCore_WriteFile(dir + "/Data/Second.txt", std::string("2")));
        EXPECT_TRUE(platFile_Exists((dir + "/data/SECOND.txt").c_str()));
        EXPECT_FALSE(platFile_Exists((dir + "/data/first.txt").c_str()));
        EXPECT_TRUE(platFile_Exists((dir + "/old/first.txt").c_str()));

        // A link turned to another folder.
        ASSERT_EQ(symlink("Old", (dir + "/Link").c_str()), 0);
        EXPECT_TRUE(platFile_Exists((dir + "/link/first.txt").c_str()));
        ASSERT_EQ(unlink((dir + "/Link").c_str()), 0);
        ASSERT_EQ(symlink("Data", (dir + "/Link").c_str()), 0);
        EXPECT_FALSE(platFile_Exists((dir + "/link/first.txt").c_str()));
        EXPECT_TRUE(platFile_Exists((dir + "/LINK/second.txt").c_str()));
    }
    platDirCache_UseChangeNotices(true);
}

// Names relative to the current folder are resolved in the folder current
// at the lookup, not in the one whose listing was kept.
TEST(platFile, RelativeNamesFollowTheCurrentFolder)
{
    TempFolder first("cwdone");
    TempFolder second("cwdtwo");
    ASSERT_TRUE(genCore_WriteFile(first.path + "/Sub/One.txt", std::string("1")));
    ASSERT_TRUE(genCore_WriteFile(second.path + "/SUB/Two.txt", std::string("2")));
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(first.path.c_str()), 0);
    EXPECT_TRUE(platFile_Exists("sub\\one.txt"));
    ASSERT_EQ(chdir(second.path.c_str()), 0);
    EXPECT_TRUE(platFile_Exists("sub\\two.txt"));
    EXPECT_FALSE(platFile_Exists("sub\\one.txt"));
    // A run of lookups checks the current folder at its first lookup.
    ASSERT_EQ(chdir(first.path.c_str()), 0);
    platDirCache_BeginLookups();
    EXPECT_TRUE(platFile_Exists("sub\\one.txt"));
    EXPECT_FALSE(platFile_Exists("sub\\two.txt"));
    platDirCache_EndLookups();
    ASSERT_EQ(chdir(old), 0);
}

// A forked child inherits the queue of change notices; what it reads there
// must not be lost to the parent.
TEST(platFile, AForkedChildLeavesTheParentsChangeNoticesAlone)
{
    TempFolder folder("fork");
    const std::string& dir = folder.path;
    ASSERT_TRUE(genCore_WriteFile(dir + "/Data/First.txt", std::string("1")));
    EXPECT_FALSE(platFile_Exists((dir + "/data/late.txt").c_str())) << "lists the folder";
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char c;
        bool ok = read(go[0], &c, 1) == 1 && platFile_Exists((dir + "/data/first.txt").c_str());
        _exit(ok ? 0 : 1);
    }
    ASSERT_TRUE(Touch(dir + "/Data/Late.txt")); // its notice waits in the shared queue
    ASSERT_EQ(write(go[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(go[0]);
    close(go[1]);
    EXPECT_TRUE(platFile_Exists((dir + "/data/LATE.txt").c_str()));
}

TEST(platFile, WritesCreateFoldersWithTheGivenNames)
{
    TempFolder folder("write");
    const std::string& dir = folder.path;
    std::string name = dir + "\\Player\\Kyra\\kyra.plr";
    platFileHandle h = platFile_Open(name.c_str(), "wt+");
    ASSERT_NE(h, 0);
    EXPECT_EQ(platFile_Write(h, "a\n", 2), 2u);
    platFile_Close(h);
    struct stat st;
    EXPECT_EQ(stat((dir + "/Player/Kyra/kyra.plr").c_str(), &st), 0);
}

TEST(platFile, ModeWcWritesLikeW)
{
    TempFolder folder("wc");
    const std::string& dir = folder.path;
    std::string name = dir + "/cog.log";
    ASSERT_TRUE(genCore_WriteFile(name, std::string("old contents")));
    platFileHandle h = platFile_Open(name.c_str(), "wc");
    ASSERT_NE(h, 0);
    EXPECT_EQ(platFile_Write(h, "new", 3), 3u);
    platFile_Close(h);
    EXPECT_EQ(ReadBack(name), "new");
}

TEST(platFile, TextModeReadsCrLfAsLf)
{
    TempFolder folder("text");
    const std::string& dir = folder.path;
    std::string path = dir + "/t.txt";
    ASSERT_TRUE(genCore_WriteFile(path, std::string("one\r\ntwo\rthree\nlast")));

    platFileHandle h = platFile_Open(path.c_str(), "rt");
    char line[64];
    const char* want[] = {"one\n", "two\rthree\n", "last"};
    for (const char* w : want) {
        ASSERT_NE(platFile_Gets(h, line, sizeof line), nullptr);
        EXPECT_STREQ(line, w);
    }
    EXPECT_EQ(platFile_Gets(h, line, sizeof line), nullptr);
    EXPECT_TRUE(platFile_Eof(h));
    platFile_Close(h);

    // A line that fits only once its CR LF became LF still comes whole.
    h = platFile_Open(path.c_str(), "rt");
    const char* fitting[] = {"one\n", "two\r", "thre", "e\n", "last"};
    for (const char* w : fitting) {
        ASSERT_NE(platFile_Gets(h, line, 5), nullptr);
        EXPECT_STREQ(line, w);
    }
    EXPECT_EQ(platFile_Gets(h, line, 5), nullptr);
    platFile_Close(h);

    h = platFile_Open(path.c_str(), "r");
    char buf[64] = {};
    EXPECT_EQ(platFile_Read(h, buf, sizeof buf), 18u);
    EXPECT_STREQ(buf, "one\ntwo\rthree\nlast");
    platFile_Close(h);

    h = platFile_Open(path.c_str(), "rb");
    EXPECT_EQ(platFile_Read(h, buf, sizeof buf), 19u);
    platFile_Close(h);
}

TEST(platFile, GetwsReadsLittleEndianLines)
{
    TempFolder folder("wide");
    const std::string& dir = folder.path;
    std::string path = dir + "/w.txt";
    const char bytes[] = {'h', 0, 'i', 0, '\r', 0, '\n', 0, 0x34, 0x12};
    ASSERT_TRUE(genCore_WriteFile(path, bytes, sizeof bytes));
    platFileHandle h = platFile_Open(path.c_str(), "rt");
    char16_t line[8];
    ASSERT_NE(platFile_Getws(h, line, 8), nullptr);
    EXPECT_EQ(std::u16string(line), u"hi\n");
    ASSERT_NE(platFile_Getws(h, line, 8), nullptr);
    EXPECT_EQ(std::u16string(line), u"\x1234");
    EXPECT_EQ(platFile_Getws(h, line, 8), nullptr);
    platFile_Close(h);
}

TEST(platFile, SeekRefusesNegativePositions)
{
    TempFolder folder("seek");
    const std::string& dir = folder.path;
    std::string path = dir + "/s.bin";
    ASSERT_TRUE(genCore_WriteFile(path, std::string("0123456789")));
    platFileHandle h = platFile_Open(path.c_str(), "rb");
    EXPECT_EQ(platFile_Seek(h, -1, 0), -1);
    EXPECT_EQ(platFile_Seek(h, 4, 0), 0);
    EXPECT_EQ(platFile_Seek(h, -20, 1), -1);
    EXPECT_EQ(platFile_Tell(h), 4);
    EXPECT_EQ(platFile_Seek(h, -2, 2), 0);
    EXPECT_EQ(platFile_Tell(h), 8);
    EXPECT_EQ(platFile_Seek(h, 0, 3), -1);
    platFile_Close(h);
}

TEST(platFile, AtomicWriteKeepsTheOldFileOnFailure)
{
    TempFolder folder("atomic");
    const std::string& dir = folder.path;
    std::string path = dir + "/settings.ini";
    ASSERT_TRUE(platFile_WriteAtomic(path.c_str(), "old", 3));
    ASSERT_TRUE(platFile_WriteAtomic(path.c_str(), "new!", 4));
    EXPECT_EQ(ReadBack(path), "new!");

    // The temporary name is taken by a folder: the write fails, nothing is lost.
    ASSERT_TRUE(platFile_MakeDirs((path + ".tmp/x").c_str()));
    EXPECT_FALSE(platFile_WriteAtomic(path.c_str(), "lost", 4));
    EXPECT_EQ(ReadBack(path), "new!");
}

// A finished temporary file replaces the old one under a name from data
// (backslashes, any case); a missing source changes nothing.
TEST(platFile, RenameReplacesTheOldFileAndAMissingSourceFails)
{
    TempFolder folder("rename");
    const std::string& dir = folder.path;
    ASSERT_TRUE(platFile_MakeDirs((dir + "/Player").c_str()));
    ASSERT_TRUE(platFile_WriteAtomic((dir + "/Player/a.qxs").c_str(), "old", 3));
    ASSERT_TRUE(platFile_WriteAtomic((dir + "/Player/a.qxs.tmp").c_str(), "newer", 5));
    EXPECT_TRUE(platFile_Rename((dir + "\\player\\a.qxs.tmp").c_str(), (dir + "\\PLAYER\\a.qxs").c_str()));
    EXPECT_EQ(ReadBack(dir + "/Player/a.qxs"), "newer");
    EXPECT_FALSE(platFile_Exists((dir + "/Player/a.qxs.tmp").c_str()));
    EXPECT_FALSE(platFile_Rename((dir + "/Player/gone.tmp").c_str(), (dir + "/Player/a.qxs").c_str()));
    EXPECT_EQ(ReadBack(dir + "/Player/a.qxs"), "newer");
}

TEST(platRandom, FollowsTheClassicSequence)
{
    platRandom_Seed(1);
    const int want[] = {41, 18467, 6334, 26500, 19169};
    for (int w : want) {
        EXPECT_EQ(platRandom_Rand(), w);
    }
    platRandom_Seed(12345);
    for (int i = 0; i < 10000; i++) {
        int r = platRandom_Rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, PLAT_RAND_MAX);
    }
}
