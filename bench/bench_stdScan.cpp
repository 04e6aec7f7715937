// The checked number reader on the level file's commonest lines, beside the
// C library's sscanf over the same lines and patterns; the paired benchmark
// reports checked time / sscanf time from one run.
#include "General/stdScan.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Vertex, texture-vertex and sector-vertex lines as a level writes them.
std::vector<std::string> Lines()
{
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; i++) {
        lines.push_back(std::to_string(i) + ": " + std::to_string(i * 0.25f - 40.0f) + " " + std::to_string(i * -0.5f) +
                        " " + std::to_string(i % 17 * 1.125f));
        lines.push_back(std::to_string(i) + ": " + std::to_string(i % 64) + " " + std::to_string(i % 3));
    }
    return lines;
}

template<typename Scan> int64_t ScanAll(const std::vector<std::string>& lines, Scan scan)
{
    int64_t sum = 0;
    for (size_t i = 0; i < lines.size(); i += 2) {
        int number = 0, a = 0, b = 0;
        float x = 0, y = 0, z = 0;
        sum += scan(lines[i].c_str(), " %d: %f %f %f", &number, &x, &y, &z);
        sum += scan(lines[i + 1].c_str(), " %d: %d %d", &number, &a, &b) + a + b;
    }
    return sum;
}

int64_t Checked(const std::vector<std::string>& lines)
{
    return ScanAll(lines, [](const char* text, const char* pattern, auto... out) {
        return stdScan_Format(text, pattern, out...);
    });
}

int64_t Library(const std::vector<std::string>& lines)
{
    return ScanAll(lines,
                   [](const char* text, const char* pattern, auto... out) { return sscanf(text, pattern, out...); });
}

void BM_Scan(benchmark::State& state, int64_t (*scan)(const std::vector<std::string>&))
{
    const std::vector<std::string> lines = Lines();
    for (auto _ : state)
        benchmark::DoNotOptimize(scan(lines));
    state.SetItemsProcessed(state.iterations() * (int64_t)lines.size());
}
BENCHMARK_CAPTURE(BM_Scan, Checked, Checked);
BENCHMARK_CAPTURE(BM_Scan, LibrarySscanf, Library);

// Both in one run; "ratio" is the checked reader's time over sscanf's.
void BM_CheckedOverSscanf(benchmark::State& state)
{
    const std::vector<std::string> lines = Lines();
    double checked = 0, library = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Checked(lines));
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Library(lines));
        auto t2 = std::chrono::steady_clock::now();
        checked += std::chrono::duration<double>(t1 - t0).count();
        library += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = library > 0 ? checked / library : 0;
}
BENCHMARK(BM_CheckedOverSscanf);

} // namespace
