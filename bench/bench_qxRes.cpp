// Opening a file along the resource search path (five groups, 64 archives
// holding 2000 entries), found in the last archive searched and not found at
// all, beside a plain fopen of the same bytes as a plain file. The ratio
// benchmarks time both in one loop.
#include "General/stdByteIO.h"
#include "General/stdCore.h"
#include "Main/qxMain.h"
#include "Main/qxRes.h"
#include "Main/qxWin.h"
#include "Win95/stdGob.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const int kArchives = 64;
// 2000 / 64 = 31 entries per archive; the last archive takes the rest, 2000 - 63 * 31 = 47.
const int kEntries = 2000;

struct Fixture {
    std::string dir;
    std::string hitName;   // an entry of the last archive
    std::string plainPath; // the same bytes as a plain file
    bool ready = false;
};

// Returns true only if every byte was written and the close succeeded.
bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* fp = fopen(path.c_str(), "wb");
    if (!fp)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    return fclose(fp) == 0 && ok;
}

// Builds an archive as a 12-byte header, the entry data back to back, then the directory. The word
// at offset 8 is patched to the directory's start. For example, two 512-byte entries sit at 12 and
// 524 and the directory starts at 1036, with a count followed by offset, size and a 128-byte name
// for each entry.
std::vector<uint8_t> Gob(const std::vector<std::string>& names, const std::vector<uint8_t>& bytes)
{
    stdByteWriter out;
    out.Bytes("GOB ", 4);
    out.U32(20);
    out.U32(0);
    std::vector<uint32_t> offsets;
    for (size_t i = 0; i < names.size(); i++) {
        offsets.push_back((uint32_t)out.Size());
        out.Bytes(bytes.data(), bytes.size());
    }
    out.PatchU32(8, (uint32_t)out.Size());
    out.U32((uint32_t)names.size());
    for (size_t i = 0; i < names.size(); i++) {
        out.U32(offsets[i]);
        out.U32((uint32_t)bytes.size());
        out.FixedString(names[i].c_str(), 128);
    }
    return out.bytes;
}

Fixture& Get()
{
    // Built once, on first use. On any failure it returns early with ready still false.
    static Fixture fx = [] {
        Fixture f;
        char tmpl[] = "/tmp/vk_benchres_XXXXXX";
        if (!mkdtemp(tmpl))
            return f;
        f.dir = tmpl;
        // atexit takes only a captureless function, so the directory path is kept in a static for
        // the cleanup to read.
        static std::string made = f.dir;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        // The process works inside the temporary directory, so the relative paths below and the
        // search roots ("extra", "disc") resolve there.
        if (chdir(f.dir.c_str()) != 0)
            return f;
        for (const char* d : {"extra", "resource", "episode", "episode/ep", "disc", "disc/gamedata",
                              "disc/gamedata/resource", "disc/gamedata/episode", "disc/gamedata/episode/ep"})
            mkdir(d, 0755);
        // Each entry holds 512 bytes, 0 to 255 twice, and so does the plain file.
        std::vector<uint8_t> bytes(512);
        for (size_t k = 0; k < bytes.size(); k++)
            bytes[k] = (uint8_t)k;
        int perArchive = kEntries / kArchives;
        int written = 0;
        for (int a = 0; a < kArchives; a++) {
            int count = a == kArchives - 1 ? kEntries - written : perArchive;
            std::vector<std::string> names;
            for (int i = 0; i < count; i++)
                names.push_back("misc\\e" + std::to_string(written + i) + ".dat");
            written += count;
            char path[64];
            snprintf(path, sizeof path, "resource/r%02d.gob", a);
            WriteWhole(path, Gob(names, bytes));
            if (a == kArchives - 1)
                f.hitName = names.back();
        }
        f.plainPath = f.dir + "/plain.dat";
        WriteWhole(f.plainPath, bytes);

        static stdPlatformHooks hs;
        stdCore_InitDefaultHooks(&hs);
        stdCore_Startup(&hs);
        stdGob_Startup(&hs);
        snprintf(qxMain_aExtraPath, sizeof qxMain_aExtraPath, "extra");
        qxWin_installType = 0;
        // Startup order: the core, the archive reader, the extra path, then qxRes and its hooks,
        // and finally the disc folder and episode.
        qxRes_Startup();
        if (!qxRes_InstallHooks(&hs))
            return f;
        qxRes_SetDiscFolder("disc");
        qxRes_SetEpisode("ep");
        f.ready = true;
        return f;
    }();
    return fx;
}

// Returns the number of bytes read, or 0 when the name is not found on the search path.
size_t OpenRead(const char* name, char* buf, size_t size)
{
    stdFile_t file = qxRes_FileOpen(name, "rb");
    if (!file)
        return 0;
    size_t n = qxRes_FileRead(file, buf, size);
    qxRes_FileClose(file);
    return n;
}

size_t PlainRead(const std::string& path, char* buf, size_t size)
{
    FILE* fp = fopen(path.c_str(), "rb");
    if (!fp)
        return 0;
    size_t n = fread(buf, 1, size, fp);
    fclose(fp);
    return n;
}

// Both reads are timed in the same iteration, so machine noise affects both sides alike. The
// counter is path time over plain time, or 0 if the plain time never registered.
void Ratio(benchmark::State& state, const char* name, const char* counter)
{
    Fixture& f = Get();
    if (!f.ready) {
        state.SkipWithError("search path not set up");
        return;
    }
    char buf[512];
    double pathSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(OpenRead(name, buf, sizeof buf));
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(PlainRead(f.plainPath, buf, sizeof buf));
        auto t2 = std::chrono::steady_clock::now();
        pathSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters[counter] = plainSeconds > 0 ? pathSeconds / plainSeconds : 0;
}

void BM_SearchPathHitVsFopen(benchmark::State& state)
{
    Fixture& f = Get();
    char buf[512];
    // An entry is 512 bytes, so a full buffer confirms the hit. When setup failed this check is
    // skipped and Ratio reports the error.
    if (f.ready && OpenRead(f.hitName.c_str(), buf, sizeof buf) != sizeof buf) {
        state.SkipWithError("the entry was not found");
        return;
    }
    Ratio(state, f.hitName.c_str(), "hit/fopen");
}
BENCHMARK(BM_SearchPathHitVsFopen);

// This name appears in no archive, so every group and archive is searched in vain.
void BM_SearchPathMissVsFopen(benchmark::State& state) { Ratio(state, "misc\\nowhere.dat", "miss/fopen"); }
BENCHMARK(BM_SearchPathMissVsFopen);

void BM_PlainFopen(benchmark::State& state)
{
    Fixture& f = Get();
    char buf[512];
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainRead(f.plainPath, buf, sizeof buf));
}
BENCHMARK(BM_PlainFopen);

} // namespace
