/*
 * Searches folders on the host file system for a folder plus wildcard name, and creates and
 * removes folders or deletes one file. FindFirst resolves the folder through platFile_Resolve,
 * reads every matching name at once, sorts them and returns a heap Search as the handle. FindNext
 * stats one name per call; FindClose frees the Search. Changes made after FindFirst are not seen
 * by that search. Each change call tells platDirCache that this thread changed a folder.
 */
#include "Platform/platDir.h"

#include "Platform/platDirCache.h"
#include "Platform/platFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// folder is the resolved host path under which each found name is stat'ed; next indexes the sorted
// names.
struct Search {
    std::string folder; // host path
    std::vector<std::string> names;
    size_t next = 0;
};

Search* FromHandle(platDirHandle h) { return reinterpret_cast<Search*>(h); }

// "." and ".." first, then by name without regard to case.
bool NameOrder(const std::string& a, const std::string& b)
{
    auto rank = [](const std::string& s) { return s == "." ? 0 : s == ".." ? 1 : 2; };
    if (rank(a) != rank(b))
        return rank(a) < rank(b);
    // Names equal without regard to case fall back to byte order, so the order is total: "a.txt"
    // precedes "B.txt", and "A" precedes "a".
    int c = strcasecmp(a.c_str(), b.c_str());
    return c != 0 ? c < 0 : a < b;
}

// '*' tries every split of the rest of the name, shortest first; '?' matches one character but not
// the end. Example: "*.txt" against "a.TXT" fails while '*' takes "", then matches once it takes
// "a".
bool Glob(const char* p, const char* n)
{
    for (; *p; p++, n++) {
        if (*p == '*') {
            for (const char* rest = n;; rest++) {
                if (Glob(p + 1, rest))
                    return true;
                if (!*rest)
                    return false;
            }
        }
        if (!*n)
            return false;
        if (*p != '?' && tolower((unsigned char)*p) != tolower((unsigned char)*n))
            return false;
    }
    return *n == 0;
}

// Moves Unix-epoch seconds to the origin the header names and scales to 100-ns units; a tv_nsec of
// 250 adds 2.
uint64_t ToSystemTime(const struct timespec& t)
{
    static const uint64_t kSecondsFrom1601 = 11644473600ull;
    return ((uint64_t)t.tv_sec + kSecondsFrom1601) * 10000000ull + (uint64_t)t.tv_nsec / 100;
}

// Names longer than 259 bytes are cut. When lstat fails, attributes and time stay 0. A link gets
// the folder bit only if its target is a folder, and keeps the link's own time.
void FillEntry(const Search& s, const std::string& name, platDirEntry* out)
{
    snprintf(out->name, sizeof out->name, "%s", name.c_str());
    out->attributes = 0;
    out->lastWriteTime = 0;
    std::string path = s.folder + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISLNK(st.st_mode)) {
        out->attributes |= PLAT_DIR_ATTR_LINK;
        struct stat target;
        if (stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
            out->attributes |= PLAT_DIR_ATTR_FOLDER;
    } else if (S_ISDIR(st.st_mode)) {
        out->attributes |= PLAT_DIR_ATTR_FOLDER;
    } else if (!(st.st_mode & S_IWUSR)) {
        out->attributes |= PLAT_DIR_ATTR_READONLY;
    }
    out->lastWriteTime = ToSystemTime(st.st_mtim);
}

} // namespace

bool platDir_MatchPattern(const char* pattern, const char* name)
{
    if (Glob(pattern, name))
        return true;
    // The system's old rule: a final ".*" also matches a name without a dot.
    size_t len = strlen(pattern);
    // Example: "*.*" against "README" fails above, then the shortened "*" matches.
    if (len >= 2 && strcmp(pattern + len - 2, ".*") == 0 && !strchr(name, '.')) {
        std::string shorter(pattern, len - 2);
        return Glob(shorter.c_str(), name);
    }
    return false;
}

platDirHandle platDir_FindFirst(const char* pattern, platDirEntry* out)
{
    if (!pattern || !out)
        return 0;
    std::string p(pattern);
    size_t slash = p.find_last_of("\\/");
    // "data\*.dat" splits into "data" and "*.dat"; "/x" keeps "/" as the folder; with no separator
    // the folder is "."; a trailing separator leaves no wildcard, so the search fails.
    std::string folder = slash == std::string::npos ? "." : p.substr(0, slash + (slash == 0 ? 1 : 0));
    std::string wild = slash == std::string::npos ? p : p.substr(slash + 1);
    if (wild.empty())
        return 0;

    std::string host = platFile_Resolve(folder.c_str());
    auto* s = new Search{host.empty() ? std::string(1, '.') : std::move(host), {}, 0};
    if (DIR* d = opendir(s->folder.c_str())) {
        while (dirent* e = readdir(d))
            if (platDir_MatchPattern(wild.c_str(), e->d_name))
                s->names.emplace_back(e->d_name);
        closedir(d);
    }
    std::sort(s->names.begin(), s->names.end(), NameOrder);
    platDirHandle h = reinterpret_cast<platDirHandle>(s);
    // The first entry comes through FindNext; when there is none, the Search is freed here and 0
    // is returned.
    if (!platDir_FindNext(h, out)) {
        delete s;
        return 0;
    }
    return h;
}

int platDir_FindNext(platDirHandle search, platDirEntry* out)
{
    Search* s = FromHandle(search);
    // At the end this returns 0 without freeing; FindClose is still needed.
    if (!s || !out || s->next >= s->names.size())
        return 0;
    FillEntry(*s, s->names[s->next++], out);
    return 1;
}

void platDir_FindClose(platDirHandle search) { delete FromHandle(search); }

int platDir_CreateFolder(const char* path)
{
    if (!path || !*path)
        return 0;
    int ok = mkdir(platFile_Resolve(path).c_str(), 0755) == 0;
    // Noted whether or not mkdir succeeded.
    platDirCache_NoteChange();
    return ok;
}

int platDir_RemoveFolder(const char* path)
{
    if (!path || !*path)
        return 0;
    int ok = rmdir(platFile_Resolve(path).c_str()) == 0;
    platDirCache_NoteChange();
    return ok;
}

bool platDir_IsLink(const char* path)
{
    struct stat st;
    return path && lstat(platFile_Resolve(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

int platDir_DeleteFile(const char* path)
{
    if (!path || !*path)
        return 0;
    std::string host = platFile_Resolve(path);
    struct stat st;
    // lstat looks at the link itself, so a link to a folder is not refused here and is unlinked.
    if (lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return 0;
    if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
        return 0;
    int ok = unlink(host.c_str()) == 0;
    platDirCache_NoteChange();
    return ok;
}
