#include "genCore.h"

#include "Platform/platFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

bool genCore_WriteFile(const std::string& path, const void* data, size_t size)
{
    return platFile_WriteAtomic(path.c_str(), data, size);
}

std::string genCore_TempDir(const char* tag)
{
    const char* base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/vk_" + tag + "_XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data()))
        return std::string();
    return std::string(buf.data());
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
