// Folder listings kept exact by the kernel's change notices. A listing is
// used only when every folder above it on the path is kept too, so a folder
// renamed, removed or replaced anywhere above drops what was kept below it.
#include "Platform/platDirCache.h"

#include <cerrno>
#include <dirent.h>
#include <map>
#include <mutex>
#include <new>
#include <pthread.h>
#include <string_view>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view> {}(s); }
};

// One folder's names grouped by their lower-case form; each group keeps its
// spellings in the order the folder gave them.
struct Listing {
    int watch = -1;
    std::unordered_map<std::string, std::vector<std::string>, NameHash, std::equal_to<>> spellings;
};

struct Cache {
    // By host folder path: "" is the current folder, "/" the root. Ordered so
    // that a folder and everything below it form one range.
    std::map<std::string, Listing, std::less<>> listings;
    std::unordered_map<int, std::vector<std::string>> foldersOfWatch;
    int notices = -1;
    bool useNotices = true;
    bool forked = false;
    bool currentKnown = false;
    dev_t currentDevice = 0;
    ino_t currentInode = 0;
};

std::mutex gLock;
Cache gCache;
// A run of lookups checks the notices, and the current folder when a name
// is relative to it, once.
thread_local int tRunDepth = 0;
thread_local bool tRunNoticesTaken = false;
thread_local bool tRunCurrentChecked = false;

constexpr uint32_t kWatchMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// File systems whose every change passes through this kernel, so its notices
// miss none. Network and user-space file systems are left out on purpose.
bool NoticesSeeEveryChange(long type)
{
    static const long kLocal[] = {
        0xEF53,     // ext2, ext3, ext4
        0x58465342, // xfs
        0x9123683E, // btrfs
        0x01021994, // tmpfs
        0x858458F6, // ramfs
        0xF2F52010, // f2fs
        0x794C7630, // overlay
        0x2FC12FC1, // zfs
        0xCA451A4E, // bcachefs
        0x3153464A, // jfs
        0x52654973, // reiserfs
        0x4D44,     // fat
        0x2011BAB0, // exfat
        0x7366746E, // ntfs3
        0x482B,     // hfs+
        0x9660,     // iso9660
        0x15013346, // udf
        0x73717368, // squashfs
    };
    for (long t : kLocal)
        if (type == t)
            return true;
    return false;
}

void FoldInto(std::string_view name, std::string& out)
{
    out.assign(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
}

void AddName(Listing& listing, std::string_view name)
{
    std::string key;
    FoldInto(name, key);
    std::vector<std::string>& group = listing.spellings[key];
    for (const std::string& s : group)
        if (s == name)
            return;
    group.emplace_back(name);
}

void RemoveName(Listing& listing, std::string_view name)
{
    std::string key;
    FoldInto(name, key);
    auto it = listing.spellings.find(key);
    if (it == listing.spellings.end())
        return;
    std::vector<std::string>& group = it->second;
    for (size_t i = 0; i < group.size(); i++) {
        if (group[i] == name) {
            group.erase(group.begin() + (std::ptrdiff_t)i);
            break;
        }
    }
    if (group.empty())
        listing.spellings.erase(it);
}

// The exact spelling when the folder holds it, else its first spelling
// without regard to case; null when none.
const std::string* Pick(const Listing& listing, std::string_view name, std::string& fold)
{
    FoldInto(name, fold);
    auto it = listing.spellings.find(std::string_view(fold));
    if (it == listing.spellings.end())
        return nullptr;
    for (const std::string& s : it->second)
        if (s == name)
            return &s;
    return &it->second.front();
}

void AppendComponent(std::string& path, std::string_view name)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
}

std::string Join(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    AppendComponent(path, name);
    return path;
}

const char* HostFolder(const std::string& folder) { return folder.empty() ? "." : folder.c_str(); }

// Drops the listing of a folder and of everything below it.
void DropBelow(Cache& c, const std::string& folder)
{
    if (folder.empty()) {
        for (auto it = c.listings.begin(); it != c.listings.end();)
            it = it->first.empty() || it->first[0] != '/' ? c.listings.erase(it) : std::next(it);
        return;
    }
    c.listings.erase(folder);
    std::string low = folder.back() == '/' ? folder : folder + "/";
    std::string high = low;
    high.back() = '/' + 1;
    c.listings.erase(c.listings.lower_bound(low), c.listings.lower_bound(high));
}

void ChildAfterFork()
{
    // Another thread may have held the lock; the child has only this one.
    new (&gLock) std::mutex;
    gCache.forked = true;
}

void Forget(Cache& c)
{
    c.listings.clear();
    c.foldersOfWatch.clear();
    if (c.notices >= 0)
        close(c.notices);
    c.notices = -1;
    c.currentKnown = false;
}

// A child of fork shares the parent's notice queue: what one reads the other
// would never see. The child starts over with a queue of its own.
int NoticeQueue(Cache& c)
{
    static bool registered = false;
    if (!registered) {
        pthread_atfork(nullptr, nullptr, ChildAfterFork);
        registered = true;
    }
    if (c.notices < 0)
        c.notices = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return c.notices;
}

void ApplyNotice(Cache& c, const inotify_event* e)
{
    auto watch = c.foldersOfWatch.find(e->wd);
    if (watch == c.foldersOfWatch.end())
        return;
    const bool self = e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT);
    const std::vector<std::string> folders = watch->second;
    if (e->mask & IN_IGNORED)
        c.foldersOfWatch.erase(watch);
    for (const std::string& folder : folders) {
        auto it = c.listings.find(folder);
        if (it == c.listings.end() || it->second.watch != e->wd)
            continue; // kept since under another watch
        if (self) {
            DropBelow(c, folder);
            continue;
        }
        if (e->len == 0)
            continue;
        std::string_view name(e->name);
        // The entry may be a folder, or a link to one, whose listings were
        // kept: they no longer follow this path.
        DropBelow(c, Join(folder, name));
        it = c.listings.find(folder);
        if (e->mask & (IN_CREATE | IN_MOVED_TO))
            AddName(it->second, name);
        else if (e->mask & (IN_DELETE | IN_MOVED_FROM))
            RemoveName(it->second, name);
    }
}

void TakeNotices(Cache& c)
{
    if (c.notices < 0)
        return;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        ssize_t n = read(c.notices, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // nothing waits
        for (ssize_t at = 0; at + (ssize_t)sizeof(inotify_event) <= n;) {
            const inotify_event* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->mask & IN_Q_OVERFLOW) {
                Forget(c); // notices were lost
                return;
            }
            ApplyNotice(c, e);
            at += (ssize_t)(sizeof(inotify_event) + e->len);
        }
        // A short read emptied the queue as it stood.
        if ((size_t)n + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer)
            return;
    }
}

// Names under the current folder are kept by its identity: another current
// folder drops them.
void CheckCurrentFolder(Cache& c)
{
    struct stat st;
    const bool known = stat(".", &st) == 0;
    if (known && c.currentKnown && st.st_dev == c.currentDevice && st.st_ino == c.currentInode)
        return;
    DropBelow(c, "");
    c.currentKnown = known;
    c.currentDevice = known ? st.st_dev : 0;
    c.currentInode = known ? st.st_ino : 0;
}

void BringUpToDate(Cache& c)
{
    if (c.forked) {
        c.forked = false;
        Forget(c); // closes only this process's copy of the parent's queue
    }
    TakeNotices(c);
}

// Reads a folder's names. With keep, the folder is watched first (so no
// change after the read goes unseen) and the listing is kept when the watch
// holds; *kept tells which. Null when the folder cannot be read.
Listing* ReadFolder(Cache& c, const std::string& folder, bool keep, Listing& scratch, bool* kept)
{
    *kept = false;
    DIR* d = opendir(HostFolder(folder));
    if (!d)
        return nullptr;
    int watch = -1;
    struct statfs fs;
    if (keep && fstatfs(dirfd(d), &fs) == 0 && NoticesSeeEveryChange((long)fs.f_type) && NoticeQueue(c) >= 0)
        watch = inotify_add_watch(c.notices, HostFolder(folder), kWatchMask);
    Listing listing;
    listing.watch = watch;
    while (dirent* e = readdir(d))
        AddName(listing, e->d_name);
    closedir(d);
    if (watch < 0) {
        scratch = std::move(listing);
        return &scratch;
    }
    std::vector<std::string>& folders = c.foldersOfWatch[watch];
    bool listed = false;
    for (const std::string& f : folders)
        listed = listed || f == folder;
    if (!listed)
        folders.push_back(folder);
    *kept = true;
    return &(c.listings[folder] = std::move(listing));
}

// Finds one component in a folder. keptAbove: every folder above is kept
// (cleared once the path leaves kept folders).
const std::string* FindComponent(Cache& c, const std::string& folder, std::string_view name, bool* keptAbove,
                                 Listing& scratch, std::string& fold)
{
    if (*keptAbove) {
        auto it = c.listings.find(folder);
        if (it != c.listings.end())
            return Pick(it->second, name, fold);
    } else {
        // Not kept: the exact name as the folder stands now, else its names.
        scratch.spellings.clear();
        fold.assign(name);
        struct stat st;
        if (stat(Join(folder, name).c_str(), &st) == 0)
            return &fold;
    }
    bool kept = false;
    const Listing* listing = ReadFolder(c, folder, *keptAbove, scratch, &kept);
    *keptAbove = *keptAbove && kept;
    if (listing)
        return Pick(*listing, name, fold);
    // An unreadable folder may still be passed through by exact names.
    struct stat st;
    fold.assign(name);
    return stat(Join(folder, name).c_str(), &st) == 0 ? &fold : nullptr;
}

} // namespace

std::string platDirCache_Resolve(const char* path, bool* missing)
{
    std::string p(path ? path : "");
    for (char& ch : p)
        if (ch == '\\')
            ch = '/';
    if (missing)
        *missing = false;
    if (p.empty())
        return p;

    std::lock_guard<std::mutex> lock(gLock);
    Cache& c = gCache;
    if (tRunDepth == 0 || !tRunNoticesTaken) {
        BringUpToDate(c);
        tRunNoticesTaken = tRunDepth > 0;
    }
    const bool relative = p[0] != '/';
    if (relative && (tRunDepth == 0 || !tRunCurrentChecked)) {
        CheckCurrentFolder(c);
        tRunCurrentChecked = tRunDepth > 0;
    }
    std::string out = relative ? "" : "/";
    bool keptAbove = c.useNotices;
    bool absent = false;
    bool restTried = false;
    Listing scratch;
    std::string fold;
    for (size_t pos = 0; pos < p.size();) {
        size_t slash = p.find('/', pos);
        if (slash == std::string::npos)
            slash = p.size();
        std::string_view name(p.data() + pos, slash - pos);
        const size_t start = pos;
        pos = slash + 1;
        if (name.empty())
            continue;
        if (!keptAbove && !absent && !restTried) {
            // Past the kept folders: the rest as given, when it is there, needs
            // no folder read.
            restTried = true;
            std::string whole = out;
            AppendComponent(whole, std::string_view(p).substr(start));
            struct stat st;
            if (stat(whole.c_str(), &st) == 0)
                return whole;
        }
        const std::string* found = absent ? nullptr : FindComponent(c, out, name, &keptAbove, scratch, fold);
        absent = absent || !found;
        AppendComponent(out, found ? std::string_view(*found) : name);
    }
    if (p.back() == '/' && out.back() != '/')
        out += '/';
    if (missing)
        *missing = absent;
    return out;
}

void platDirCache_Flush()
{
    std::lock_guard<std::mutex> lock(gLock);
    Forget(gCache);
}

void platDirCache_NoteChange() { tRunNoticesTaken = false; }

void platDirCache_BeginLookups()
{
    if (tRunDepth++ == 0)
        tRunNoticesTaken = tRunCurrentChecked = false;
}

void platDirCache_EndLookups()
{
    if (tRunDepth > 0)
        tRunDepth--;
}

void platDirCache_UseChangeNotices(bool on)
{
    std::lock_guard<std::mutex> lock(gLock);
    Forget(gCache);
    gCache.useNotices = on;
}
