// Opening and reading many small entries of a GOB archive against opening and
// reading the same bytes as plain files with fopen/fread; the ratio benchmark
// times both in one run.
#include "General/stdByteIO.h"
#include "General/stdCore.h"
#include "Win95/stdGob.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Number of entries, written both into the archive and as separate plain files; the items count in
// each benchmark uses it too.
const int kEntries = 1000;

// Built once by Get and shared by every benchmark here. names and plainPaths hold the same entry
// at the same index.
struct Fixture {
    std::string dir;
    std::vector<std::string> names;      // entry names inside the archive
    std::vector<std::string> plainPaths; // the same bytes as plain files
    stdGobArchive* archive = nullptr;
};

// An entry is 64 + (i * 37) % 960 bytes, so 64 to 1023, which always fits the 1024-byte read
// buffer. For example, i = 1 gives 101 bytes and i = 26 gives 64 + 962 % 960 = 66 bytes. Byte k
// holds the low 8 bits of i + k.
std::vector<uint8_t> EntryBytes(int i)
{
    std::vector<uint8_t> b(64 + (i * 37) % 960);
    for (size_t k = 0; k < b.size(); k++)
        b[k] = (uint8_t)(i + k);
    return b;
}

// fclose is evaluated before ok, so the file is closed even after a short write. The result is
// true only if every byte was written and the close succeeded.
bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* fp = fopen(path.c_str(), "wb");
    if (!fp)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    return fclose(fp) == 0 && ok;
}

Fixture& Get()
{
    // A function-local static initialised by a lambda, so the archive and the files are built on
    // the first call only.
    static Fixture fx = [] {
        Fixture f;
        // Static so the hooks object outlives this initializer, since the startups receive its
        // address.
        static stdPlatformHooks hs;
        stdCore_InitDefaultHooks(&hs);
        stdCore_Startup(&hs);
        stdGob_Startup(&hs);
        char tmpl[] = "/tmp/vk_benchgob_XXXXXX";
        // mkdtemp replaces the XXXXXX in tmpl in place. If it fails, the files go straight into
        // /tmp.
        f.dir = mkdtemp(tmpl) ? tmpl : "/tmp";

        stdByteWriter out;
        // Header: a 4-byte tag, a word of 20, then a zero placeholder at byte 8 that is patched
        // below.
        out.Bytes("GOB ", 4);
        out.U32(20);
        out.U32(0);
        std::vector<uint32_t> offsets, sizes;
        for (int i = 0; i < kEntries; i++) {
            std::vector<uint8_t> b = EntryBytes(i);
            f.names.push_back("misc\\file" + std::to_string(i) + ".dat");
            f.plainPaths.push_back(f.dir + "/file" + std::to_string(i) + ".dat");
            WriteWhole(f.plainPaths.back(), b);
            // The offset is taken before the entry's bytes are appended, so it is the entry's
            // start within the archive.
            offsets.push_back((uint32_t)out.Size());
            sizes.push_back((uint32_t)b.size());
            out.Bytes(b.data(), b.size());
        }
        // Once all data is written, Size() is where the directory starts; that position is stored
        // at byte 8. The directory is the entry count, then an offset, a size and a 128-byte name
        // for each entry.
        out.PatchU32(8, (uint32_t)out.Size());
        out.U32(kEntries);
        for (int i = 0; i < kEntries; i++) {
            out.U32(offsets[i]);
            out.U32(sizes[i]);
            out.FixedString(f.names[i].c_str(), 128);
        }
        std::string gob = f.dir + "/bench.gob";
        WriteWhole(gob, out.bytes);
        // May be null; the archive benchmarks check for that and skip.
        f.archive = stdGob_Load(gob.c_str(), 16, 0);
        return f;
    }();
    return fx;
}

// Names that fail to open are skipped. Each read asks for up to size bytes, which here is a whole
// entry.
size_t ReadAllGob(Fixture& f, char* buf, size_t size)
{
    size_t total = 0;
    for (const std::string& name : f.names) {
        stdGobFile* file = stdGob_FileOpen(f.archive, name.c_str());
        if (!file)
            continue;
        total += stdGob_FileRead(file, buf, size);
        stdGob_FileClose(file);
    }
    return total;
}

size_t ReadAllPlain(Fixture& f, char* buf, size_t size)
{
    size_t total = 0;
    for (const std::string& path : f.plainPaths) {
        FILE* fp = fopen(path.c_str(), "rb");
        if (!fp)
            continue;
        total += fread(buf, 1, size, fp);
        fclose(fp);
    }
    return total;
}

void BM_GobOpenRead(benchmark::State& state)
{
    Fixture& f = Get();
    if (!f.archive) {
        state.SkipWithError("archive did not load");
        return;
    }
    // Larger than the biggest entry (1023 bytes), so one read per entry takes all of it.
    char buf[1024];
    size_t bytes = 0;
    for (auto _ : state)
        bytes += ReadAllGob(f, buf, sizeof buf);
    state.SetBytesProcessed((int64_t)bytes);
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_GobOpenRead);

void BM_PlainFopenFread(benchmark::State& state)
{
    // No archive check here, because only the plain files are read.
    Fixture& f = Get();
    char buf[1024];
    size_t bytes = 0;
    for (auto _ : state)
        bytes += ReadAllPlain(f, buf, sizeof buf);
    state.SetBytesProcessed((int64_t)bytes);
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_PlainFopenFread);

// Both in the same loop; "gob/plain" below 1 means the archive is faster.
void BM_GobVsPlainRatio(benchmark::State& state)
{
    Fixture& f = Get();
    if (!f.archive) {
        state.SkipWithError("archive did not load");
        return;
    }
    char buf[1024];
    double gobSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ReadAllGob(f, buf, sizeof buf));
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ReadAllPlain(f, buf, sizeof buf));
        auto t2 = std::chrono::steady_clock::now();
        gobSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // The ratio is 0 when the plain time is zero, which avoids a division by zero.
    state.counters["gob/plain"] = plainSeconds > 0 ? gobSeconds / plainSeconds : 0;
}
BENCHMARK(BM_GobVsPlainRatio);

} // namespace
