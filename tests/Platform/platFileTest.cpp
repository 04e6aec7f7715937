#include "Platform/platFile.h"
#include "Platform/platRandom.h"
#include "genCore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

std::string ReadBack(const std::string& path)
{
    std::string s;
    EXPECT_TRUE(platFile_ReadAll(path.c_str(), s)) << path;
    return s;
}

} // namespace

TEST(platFile, NamesFromDataResolveWithoutRegardToCase)
{
    std::string dir = genCore_TempDir("files");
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
    std::string dir = genCore_TempDir("behind");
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

TEST(platFile, WritesCreateFoldersWithTheGivenNames)
{
    std::string dir = genCore_TempDir("write");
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
    std::string dir = genCore_TempDir("wc");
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
    std::string dir = genCore_TempDir("text");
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
    std::string dir = genCore_TempDir("wide");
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
    std::string dir = genCore_TempDir("seek");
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
    std::string dir = genCore_TempDir("atomic");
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
    std::string dir = genCore_TempDir("rename");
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
