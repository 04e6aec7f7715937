// Tests of path splitting and joining with backslash paths, including the
// bounded extension changes that must never write past their buffer.
#include "General/stdPath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Table-driven checks of the backslash path helpers: finding a file name and extension, editing an
// extension in place, copying path parts into bounded buffers, and joining folders and names. Each
// edit starts from a fresh copy of the case's path, so no helper's result feeds the next one. Opt
// turns a result that may be null into a string, printing null as "(null)", so a missing extension
// and an empty one compare as different values.
std::string Opt(const char* s) { return s ? s : "(null)"; }

TEST(stdPath, FileNameAndExtensionTable)
{
    // A null extension means the file name has no '.', and an empty one means the name ends in
    // '.'. Only the last '.' counts, so "archive.tar.gz" gives "gz".
    const struct {
        const char* path;
        const char* fileName;
        const char* extension;
    } cases[] = {
        {"3do\\mat\\wall.mat", "wall.mat", "mat"},
        {"wall.mat", "wall.mat", "mat"},
        {"episode.dir\\readme", "readme", nullptr}, // the folder's '.' does not count
        {"name.", "name.", ""},
        {"archive.tar.gz", "archive.tar.gz", "gz"},
        {"folder\\", "", nullptr},
        {"", "", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(stdPath_FindFileName(c.path), c.fileName) << c.path;
        EXPECT_EQ(Opt(stdPath_FindExtension(c.path)), Opt(c.extension)) << c.path;
    }
}

TEST(stdPath, ExtensionEditsTable)
{
    const struct {
        const char* path;
        const char* stripped;
        const char* changed; // to "bak"
        const char* defaulted; // default "txt"
        // 1 when AddDefaultExtension appended "txt" because the name had none, and 0 when it left
        // the path unchanged.
        int addedDefault;
        // ClearExtensionText keeps the '.' and drops only the text after it. With no extension the
        // path stays as it was.
        const char* cleared;
    } cases[] = {
        {"misc\\ai\\guard.ai", "misc\\ai\\guard", "misc\\ai\\guard.bak", "misc\\ai\\guard.ai", 0, "misc\\ai\\guard."},
        {"misc.d\\readme", "misc.d\\readme", "misc.d\\readme.bak", "misc.d\\readme.txt", 1, "misc.d\\readme"},
        {"a.b.c", "a.b", "a.b.bak", "a.b.c", 0, "a.b."},
        {"end.", "end", "end.bak", "end.", 0, "end."},
    };
    for (const auto& c : cases) {
        char buf[64];
        // Every helper edits in place, so each one gets its own fresh copy of the path.
        strcpy(buf, c.path);
        stdPath_StripExtension(buf);
        EXPECT_STREQ(buf, c.stripped) << c.path;
        strcpy(buf, c.path);
        stdPath_ChangeExtension(buf, sizeof buf, "bak");
        EXPECT_STREQ(buf, c.changed) << c.path;
        strcpy(buf, c.path);
        EXPECT_EQ(stdPath_AddDefaultExtension(buf, sizeof buf, "txt"), c.addedDefault) << c.path;
        EXPECT_STREQ(buf, c.defaulted) << c.path;
        strcpy(buf, c.path);
        stdPath_ClearExtensionText(buf);
        EXPECT_STREQ(buf, c.cleared) << c.path;
    }
}

// Adding or changing an extension on a full buffer cuts the name at the
// buffer's end instead of running past it.
TEST(stdPath, ExtensionEditsStayInsideTheBuffer)
{
    struct Guarded {
        char buf[8];
        char guard[8];
    } g;
    // Zeroing the whole struct first leaves buf's spare bytes zero. The guard is then filled with
    // 'G', so any byte written past buf's eight shows up.
    memset(&g, 0, sizeof g);
    memset(g.guard, 'G', sizeof g.guard);

    strcpy(g.buf, "abcde");
    // "abcde" plus ".wav" needs ten bytes with its terminator. Eight bytes hold seven characters,
    // so the extension is cut to ".w".
    EXPECT_EQ(stdPath_AddDefaultExtension(g.buf, sizeof g.buf, "wav"), 1);
    EXPECT_STREQ(g.buf, "abcde.w");
    EXPECT_EQ(std::string(g.guard, 8), "GGGGGGGG");

    strcpy(g.buf, "ab.x");
    stdPath_ChangeExtension(g.buf, sizeof g.buf, "long");
    EXPECT_STREQ(g.buf, "ab.long");
    strcpy(g.buf, "abcdef");
    stdPath_ChangeExtension(g.buf, sizeof g.buf, "long");
    // Six characters and the '.' use seven of the eight bytes, which leaves no room for any of
    // "long".
    EXPECT_STREQ(g.buf, "abcdef.");
    EXPECT_EQ(std::string(g.guard, 8), "GGGGGGGG");
}

TEST(stdPath, CopiesTable)
{
    const struct {
        const char* path;
        size_t size;
        const char* extension;
        int hasExtension;
        const char* fileName;
        const char* folder; // null: no backslash
        const char* folderOut;
        const char* baseName;
    } cases[] = {
        {"player\\jo\\jo.plr", 64, "plr", 1, "jo.plr", "player\\jo", "player\\jo", "jo"},
        {"jo.plr", 64, "plr", 1, "jo.plr", nullptr, "jo.plr", "jo"},
        {"player\\jo", 64, "", 0, "jo", "player", "player", "jo"},
        {"player\\longname.plr", 5, "plr", 1, "long", nullptr, "play", "long"}, // the cut text has no backslash
    };
    for (const auto& c : cases) {
        char out[64];
        // CopyExtension writes an empty string and returns 0 when the name has no extension.
        EXPECT_EQ(stdPath_CopyExtension(out, c.size, c.path), c.hasExtension) << c.path;
        EXPECT_STREQ(out, c.extension) << c.path;
        stdPath_CopyFileName(out, c.size, c.path);
        EXPECT_STREQ(out, c.fileName) << c.path;
        // CopyFolder copies at most size - 1 characters and ends the copy at its last backslash.
        // If there is none it returns null, so a size of 5 leaves "play".
        char* folder = stdPath_CopyFolder(out, c.size, c.path);
        EXPECT_EQ(folder != nullptr, c.folder != nullptr) << c.path;
        EXPECT_STREQ(out, c.folderOut) << c.path;
        stdPath_CopyBaseName(out, c.size, c.path);
        EXPECT_STREQ(out, c.baseName) << c.path;
    }
}

TEST(stdPath, ToBaseName)
{
    const struct {
        const char* path;
        const char* want;
    } cases[] = {
        {"c:\\games\\data\\level.qxl", "level"},
        {"d:intro.san", "intro"},
        {"plain", "plain"},
        {"a.b.c", "a.b"},
    };
    for (const auto& c : cases) {
        char buf[64];
        strcpy(buf, c.path);
        // The drive prefix up to ':' is removed along with the folders, and only the last
        // extension is removed.
        stdPath_ToBaseName(buf);
        EXPECT_STREQ(buf, c.want) << c.path;
    }
}

TEST(stdPath, CombineTable)
{
    const struct {
        const char* folder;
        const char* name;
        size_t size;
        const char* want;
    } cases[] = {
        {"", "name.txt", 64, "name.txt"},
        {"folder\\", "name.txt", 64, "folder\\name.txt"},
        {"folder", "name.txt", 64, "folder\\name.txt"},
        {"folder", "name.txt", 10, "folder\\na"},
        {"folder", "name.txt", 7, "folder"}, // no room for the backslash: nothing more
        {"folderlong", "x", 5, "fold"},
    };
    for (const auto& c : cases) {
        char out[64];
        // Combine returns its output buffer. It adds a backslash only after a non-empty folder
        // that does not already end in one, and it stops at size - 1 characters, so size 10 gives
        // the nine characters of "folder\na".
        EXPECT_EQ(stdPath_Combine(out, c.size, c.folder, c.name), out);
        EXPECT_STREQ(out, c.want) << c.folder << " + " << c.name;
    }
    char out[64];
    // The trailing backslash of the middle part is not doubled.
    EXPECT_STREQ(stdPath_Combine3(out, sizeof out, "player", "jo\\", "jo.plr"), "player\\jo\\jo.plr");
    char path[16] = "a";
    // Append joins in place and takes the buffer size as its last argument, unlike Combine.
    EXPECT_STREQ(stdPath_Append(path, "b", sizeof path), "a\\b");
}

} // namespace
