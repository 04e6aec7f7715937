// Tests of folder search and deletion on a temporary tree: search modes and
// patterns in any letter case, entry records, and tree deletion that stops
// at an undeletable file and never follows a symbolic link out of the tree.
#include "General/stdCore.h"
#include "General/stdDirectory.h"
#include "Platform/platDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Each test gets a fresh folder from mkdtemp. The library is started with a static hook table,
// whose address outlives SetUp.
class stdDirectoryTest : public ::testing::Test {
protected:
    std::string root;

    void SetUp() override
    {
        static stdPlatformHooks hs;
        stdCore_InitDefaultHooks(&hs);
        stdCore_Startup(&hs);
        // mkdtemp rewrites the six X characters in place, so the name must be a writable array.
        char dir[] = "/tmp/stdDirectoryTestXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        root = dir;
    }
    // Write permission is restored first, so read-only files left by a test can still be removed.
    // The result of system is deliberately discarded.
    void TearDown() override { (void)!system(("chmod -R u+w " + root + " && rm -rf " + root).c_str()); }

    // Builds a slash path for the direct POSIX calls in the helpers.
    std::string Host(const std::string& rel) const { return root + "/" + rel; }
    // The name as data would give it: backslashes.
    std::string Data(const std::string& rel) const
    {
        std::string s = root + "\\" + rel;
        // Only the part after root is converted, and a backslash joins it to the root: root
        // "/tmp/x" with "a/b" gives "/tmp/x\a\b".
        std::replace(s.begin() + (long)root.size(), s.end(), '/', '\\');
        return s;
    }
    void MakeFile(const std::string& rel, const char* text = "x") const
    {
        FILE* f = fopen(Host(rel).c_str(), "w");
        ASSERT_NE(f, nullptr) << rel;
        fputs(text, f);
        fclose(f);
    }
    void MakeFolder(const std::string& rel) const { ASSERT_EQ(mkdir(Host(rel).c_str(), 0755), 0) << rel; }
    // lstat checks a symbolic link itself, so a link counts as existing even when its target is
    // gone.
    bool Exists(const std::string& rel) const
    {
        struct stat st;
        return lstat(Host(rel).c_str(), &st) == 0;
    }

    // Names are collected in search order, and folders get a trailing slash. A failed BeginSearch
    // yields the single name "(no search)", which keeps failure apart from an empty result.
    std::vector<std::string> List(const std::string& folder, int mode, const char* extension) const
    {
        std::vector<std::string> names;
        stdDirSearch* search = stdDirectory_BeginSearch(folder.c_str(), mode, extension);
        if (!search)
            return {"(no search)"};
        stdDirEntry entry;
        while (stdDirectory_NextEntry(search, &entry))
            names.push_back(std::string(entry.aFileName) + (entry.folderFlag ? "/" : ""));
        stdDirectory_EndSearch(search);
        return names;
    }
};

using Names = std::vector<std::string>;

TEST_F(stdDirectoryTest, SearchModesTable)
{
    MakeFolder("Player");
    MakeFolder("Player/Jo");
    MakeFolder("Player/Kim.d");
    MakeFile("Player/Jo.PLR");
    MakeFile("Player/amy.plr");
    MakeFile("Player/notes");
    MakeFile("Player/set0001.ctm");

    // Lower-case "player" against the on-disk "Player" checks that the folder is found whatever
    // its letter case.
    const std::string folder = Data("player"); // another case than on disk
    // Expected order: "." and ".." first, then names compared without regard to case, so amy comes
    // before Jo and "Jo" before "Jo.PLR". The extension "plr" matches "Jo.PLR", and text holding
    // '?' works as a whole file pattern.
    const struct {
        int mode;
        const char* extension;
        Names want;
    } cases[] = {
        {STDDIR_ALL, nullptr, {"./", "../", "amy.plr", "Jo/", "Jo.PLR", "Kim.d/", "notes", "set0001.ctm"}},
        {STDDIR_FILES, nullptr, {"amy.plr", "Jo.PLR", "notes", "set0001.ctm"}},
        {STDDIR_FOLDERS, nullptr, {"./", "../", "Jo/", "Kim.d/"}},
        {STDDIR_BY_EXTENSION, "plr", {"amy.plr", "Jo.PLR"}},
        {STDDIR_BY_EXTENSION, "set????.ctm", {"set0001.ctm"}},
        {STDDIR_BY_EXTENSION, "wav", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(List(folder, c.mode, c.extension), c.want) << "mode " << c.mode;
    }

    // A negative mode takes the text as the whole pattern.
    EXPECT_EQ(List(Data("PLAYER\\j*"), -1, nullptr), (Names{"Jo/", "Jo.PLR"}));
    // A missing folder still yields a search that simply finds nothing, not a failed search.
    EXPECT_EQ(List(Data("missing"), STDDIR_ALL, nullptr), Names{});
}

TEST_F(stdDirectoryTest, EntryRecordAndOneShotHelpers)
{
    MakeFolder("save");
    MakeFile("save/msav0001.qxs");
    // The modification time is set to 10^9 seconds after 1970, so the recorded time is known in
    // advance.
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Host("save/msav0001.qxs").c_str(), times, 0), 0);

    stdDirEntry entry;
    ASSERT_EQ(stdDirectory_FindFirst(Data("save").c_str(), STDDIR_FILES, nullptr, &entry), 1);
    EXPECT_STREQ(entry.aFileName, "msav0001.qxs");
    EXPECT_EQ(entry.folderFlag, 0);
    // Low 32 bits of (seconds since 1601) x 10^7.
    const uint64_t fileTime = (1000000000ull + 11644473600ull) * 10000000ull;
    EXPECT_EQ(entry.lastWriteTime, (uint32_t)fileTime);
    // The first entry in folder mode is ".", so the folder flag is set.
    ASSERT_EQ(stdDirectory_FindFirst(Data("save").c_str(), STDDIR_FOLDERS, nullptr, &entry), 1);
    EXPECT_EQ(entry.folderFlag, STDDIR_FOLDER_FLAG);

    // The count is 3: ".", ".." and the one file.
    EXPECT_EQ(stdDirectory_Count(Data("save").c_str(), STDDIR_ALL, nullptr), 3);
    // The folder is written "SAVE" here, unlike on disk, and the pattern still finds the file.
    EXPECT_EQ(stdDirectory_Exists(Data("SAVE\\*.qxs").c_str()), 1);
    EXPECT_EQ(stdDirectory_Exists(Data("save\\*.ctm").c_str()), 0);
    EXPECT_EQ(stdDirectory_FindFirst(Data("nowhere").c_str(), STDDIR_ALL, nullptr, &entry), 0);

    // A closed search keeps its record; asking again finds nothing more.
    stdDirSearch* search = stdDirectory_BeginSearch(Data("save").c_str(), STDDIR_FILES, nullptr);
    ASSERT_NE(search, nullptr);
    ASSERT_EQ(stdDirectory_NextEntry(search, &entry), 1);
    EXPECT_EQ(stdDirectory_NextEntry(search, &entry), 0);
    stdDirectory_CloseSearch(search);
    // EndSearch must accept a search that is already closed, and it must accept null.
    stdDirectory_EndSearch(search);
    stdDirectory_EndSearch(nullptr);
}

TEST_F(stdDirectoryTest, CreateRemoveAndDeleteFile)
{
    // Create returns 1 when it makes the folder and 0 when the folder already exists.
    EXPECT_EQ(stdDirectory_Create(Data("new").c_str()), 1);
    EXPECT_EQ(stdDirectory_Create(Data("new").c_str()), 0);
    MakeFile("new/f.txt");
    EXPECT_EQ(stdDirectory_RemoveFolder(Data("NEW").c_str()), 0); // not empty
    // The upper-case name still deletes the lower-case file; deleting it again returns 0.
    EXPECT_EQ(stdDirectory_DeleteFile(Data("new\\F.TXT").c_str()), 1);
    EXPECT_EQ(stdDirectory_DeleteFile(Data("new\\f.txt").c_str()), 0);
    EXPECT_EQ(stdDirectory_RemoveFolder(Data("new").c_str()), 1);
    EXPECT_FALSE(Exists("new"));
}

TEST_F(stdDirectoryTest, DeleteTreeRemovesEverything)
{
    MakeFolder("player");
    MakeFolder("player/jo");
    MakeFolder("player/jo/sub");
    MakeFolder("player/jo/empty");
    MakeFile("player/jo/jo.plr");
    MakeFile("player/jo/sub/a.ctm");
    // A nonzero result means the whole tree, including its root, was removed. The parent stays.
    EXPECT_NE(stdDirectory_DeleteTree(Data("player\\Jo").c_str()), 0);
    EXPECT_FALSE(Exists("player/jo"));
    EXPECT_TRUE(Exists("player"));
    EXPECT_EQ(stdDirectory_DeleteTree(Data("player\\jo").c_str()), 0); // nothing to search
}

TEST_F(stdDirectoryTest, DeleteTreeStopsAtAFileThatCannotBeDeleted)
{
    MakeFolder("jo");
    MakeFolder("jo/sub");
    MakeFile("jo/sub/locked.plr");
    // The library refuses a file without write permission, so the tree delete returns 0 and leaves
    // both that file and the root.
    ASSERT_EQ(chmod(Host("jo/sub/locked.plr").c_str(), 0444), 0); // read-only
    EXPECT_EQ(stdDirectory_DeleteTree(Data("jo").c_str()), 0);
    EXPECT_TRUE(Exists("jo/sub/locked.plr"));
    EXPECT_TRUE(Exists("jo"));
}

// Links inside the tree are removed as links: what they point at, outside
// the tree, stays untouched.
TEST_F(stdDirectoryTest, DeleteTreeNeverFollowsSymbolicLinks)
{
    MakeFolder("outside");
    MakeFile("outside/keep.txt");
    MakeFile("outside/keep2.txt");
    MakeFolder("jo");
    MakeFile("jo/jo.plr");
    // Three links: one to a folder outside the tree, one to a file outside it, and one dangling to
    // a path that does not exist.
    ASSERT_EQ(symlink(Host("outside").c_str(), Host("jo/linkdir").c_str()), 0);
    ASSERT_EQ(symlink(Host("outside/keep2.txt").c_str(), Host("jo/linkfile").c_str()), 0);
    ASSERT_EQ(symlink(Host("gone").c_str(), Host("jo/dangling").c_str()), 0);

    // The search itself reports a link to a folder as a folder.
    stdDirEntry entry;
    // Mode -1 with the link's own name as the whole pattern.
    ASSERT_EQ(stdDirectory_FindFirst(Data("jo\\linkdir").c_str(), -1, nullptr, &entry), 1);
    EXPECT_EQ(entry.folderFlag, STDDIR_FOLDER_FLAG);

    EXPECT_NE(stdDirectory_DeleteTree(Data("jo").c_str()), 0);
    EXPECT_FALSE(Exists("jo"));
    EXPECT_TRUE(Exists("outside/keep.txt"));
    EXPECT_TRUE(Exists("outside/keep2.txt"));

    // A link given as the tree itself is removed alone.
    ASSERT_EQ(symlink(Host("outside").c_str(), Host("profile").c_str()), 0);
    EXPECT_NE(stdDirectory_DeleteTree(Data("profile").c_str()), 0);
    EXPECT_FALSE(Exists("profile"));
    EXPECT_TRUE(Exists("outside/keep.txt"));
}

TEST(platDir, MatchPatternTable)
{
    // Letter case is ignored. '*' matches any run, empty included; '?' matches exactly one
    // character, so "a?c" rejects "ac". "*.*" also matches a name without a dot.
    const struct {
        const char* pattern;
        const char* name;
        bool want;
    } cases[] = {
        {"*.*", "readme", true},  {"*.*", "a.b", true},      {"*.PLR", "jo.plr", true},
        {"*.plr", "jo.plrx", false}, {"set????.ctm", "set0012.ctm", true}, {"set????.ctm", "set012.ctm", false},
        {"*", "", true},           {"j*o", "jxyzo", true},    {"a?c", "ac", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platDir_MatchPattern(c.pattern, c.name), c.want) << c.pattern << " " << c.name;
    }
}

} // namespace
