// The text reader over a generated 5 MB data file on disk, in MB/s, against
// plain fgets of the same file with the same line buffer. The paired
// benchmark reports reader time / fgets time from one run.
#include "General/stdCore.h"
#include "General/stdTextFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// 5 MiB, or 5,242,880 bytes. The generator stops at the first line that reaches this size, so the
// file ends slightly larger.
constexpr size_t kBytes = 5u << 20;

std::string MakeText()
{
    // Eight words, so next() % 8 picks any of them.
    const char* words[] = {"thing", "Template", "sector", "surface", "vertex", "light", "frame", "flags"};
    uint32_t seed = 12345;
    // A linear congruential step. Bits 8..23 are returned, so each value is 0..65535.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    std::string text;
    // The extra 256 bytes cover the last line that passes kBytes; a data line is well under that
    // length.
    text.reserve(kBytes + 256);
    while (text.size() < kBytes) {
        // Values 0 and 1 give a comment line and a blank line, 2 gives a backslash-continued pair,
        // and 3..7 give data lines, so five draws in eight produce data.
        switch (next() % 8) {
        case 0:
            text += "# a comment line\n";
            break;
        case 1:
            text += "\n";
            break;
        case 2:
            text += "long=1 \\\n   continued=2\n";
            break;
        default:
            text += std::to_string(next() % 500) + ":";
            for (int i = 0; i < 6; i++)
                text += std::string(" ") + words[next() % 8] + "=" + std::to_string(next()) + ".5";
            text += "   # tail\n";
        }
    }
    return text;
}

// Writes the text once per process; removed at exit.
const std::string& TextPath()
{
    // An empty path means the file has not been written yet. Later calls return the same path.
    static std::string path;
    if (path.empty()) {
        // Core startup happens here, so any benchmark that calls TextPath first has the core
        // running before the reader is used.
        static stdPlatformHooks hooks;
        stdCore_InitDefaultHooks(&hooks);
        stdCore_Startup(&hooks);
        char tmpl[] = "/tmp/vk_bench_text_XXXXXX";
        int fd = mkstemp(tmpl);
        std::string text = MakeText();
        if (fd >= 0) {
            if (write(fd, text.data(), text.size()) != (ssize_t)text.size())
                fprintf(stderr, "short write of the bench text\n");
            close(fd);
        }
        path = tmpl;
        // The lambda has no captures; this is possible only because path is static.
        atexit([] { unlink(path.c_str()); });
    }
    return path;
}

size_t ReadWithReader()
{
    size_t tokens = 0;
    // Open, ReadArgs and Close work on the reader's own global state, read through
    // stdTextFile_args, so they must be called in this order.
    stdTextFile_Open(TextPath().c_str());
    while (stdTextFile_ReadArgs())
        tokens += (size_t)stdTextFile_args.numTokens;
    stdTextFile_Close();
    return tokens;
}

size_t ReadWithFgets()
{
    size_t lines = 0;
    // The same line size as the reader, so both sides split long lines at the same length.
    char buf[STDTEXTFILE_LINE_SIZE];
    FILE* f = fopen(TextPath().c_str(), "r");
    if (!f)
        return 0;
    while (fgets(buf, sizeof buf, f))
        lines++;
    fclose(f);
    return lines;
}

void BM_stdTextFile_ReadArgs(benchmark::State& state)
{
    TextPath();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadWithReader());
    // Uses the nominal kBytes, not the file's exact length.
    state.SetBytesProcessed((int64_t)(state.iterations() * kBytes));
}

void BM_fgets_Lines(benchmark::State& state)
{
    TextPath();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadWithFgets());
    state.SetBytesProcessed((int64_t)(state.iterations() * kBytes));
}

void BM_stdTextFile_VsFgets(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    TextPath();
    double readerNs = 0, fgetsNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(ReadWithReader());
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(ReadWithFgets());
        auto t2 = Clock::now();
        readerNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        fgetsNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    // Megabytes read per side: iterations * kBytes / 2^20, so 5 per iteration. For example, 10
    // iterations in 0.5 s of reader time give 50 / 0.5 = 100 MB/s.
    double mb = static_cast<double>(state.iterations()) * kBytes / (1 << 20);
    state.counters["reader_MB_per_s"] = readerNs > 0 ? mb / (readerNs * 1e-9) : 0;
    state.counters["fgets_MB_per_s"] = fgetsNs > 0 ? mb / (fgetsNs * 1e-9) : 0;
    state.counters["reader_over_fgets"] = fgetsNs > 0 ? readerNs / fgetsNs : 0;
}

BENCHMARK(BM_stdTextFile_ReadArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fgets_Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stdTextFile_VsFgets)->Unit(benchmark::kMillisecond);

} // namespace
