#include "genCore.h"

#include "Platform/platFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

bool genCore_WriteFile(const std::string& path, const void* data, size_t size)
{
    return platFile_WriteAtomic(path.c_str(), data, size);
}

namespace {

const char kRootVariable[] = "VK_TEMP_ROOT";

std::string MakeFolder(const std::string& parent, const std::string& name)
{
    std::string tmpl = parent + "/" + name + "_XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

// One folder a process tree: the first process makes it under $TMPDIR (or
// /tmp), names it in the environment for the processes it starts (a death
// test's child runs the test again, and may end without unwinding), and
// removes it with everything in them when it ends. A child made by fork
// leaves it to the process that made it.
struct TempRoot {
    pid_t owner = getpid();
    std::string path;
    TempRoot()
    {
        if (const char* inherited = getenv(kRootVariable); inherited && *inherited) {
            path = inherited;
            owner = 0;
            return;
        }
        const char* base = getenv("TMPDIR");
        path = MakeFolder(base && *base ? base : "/tmp", "vk_run");
        if (!path.empty())
            setenv(kRootVariable, path.c_str(), 1);
    }
    ~TempRoot()
    {
        if (getpid() == owner && !path.empty())
            genCore_RemoveTree(path);
    }
};

} // namespace

std::string genCore_TempDir(const char* tag)
{
    static TempRoot root;
    return root.path.empty() ? std::string() : MakeFolder(root.path, std::string("vk_") + tag);
}

void genCore_RemoveTree(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error, ignored;
    // A test may leave a folder read-only; its owner may always open it up again.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path, ignored);
}

#include <algorithm>
#include <cstring>

namespace {
struct Writer {
    std::string kind, name;
    int order;
    genWriterFn fn;
};
std::vector<Writer>& Writers()
{
    static std::vector<Writer> writers;
    return writers;
}
} // namespace

genRegistrar::genRegistrar(const char* kind, const char* name, int order, genWriterFn fn)
{
    Writers().push_back({kind, name, order, fn});
}

bool genCore_RunWriters(const char* kind, const std::string& folder)
{
    std::vector<Writer> list;
    for (const Writer& w : Writers())
        if (w.kind == kind)
            list.push_back(w);
    std::stable_sort(list.begin(), list.end(), [](const Writer& a, const Writer& b) { return a.order < b.order; });
    bool ok = platFile_MakeDirs(folder.c_str());
    for (const Writer& w : list) {
        std::string dir = strcmp(kind, "seeds") == 0 ? folder + "/" + w.name : folder;
        if (!platFile_MakeDirs(dir.c_str()) || !w.fn(dir)) {
            fprintf(stderr, "vkgen: %s writer %s failed\n", kind, w.name.c_str());
            ok = false;
        }
    }
    return ok;
}
