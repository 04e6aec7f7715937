// Loading a generated level of 10 000 surfaces (1 667 rooms in a chain) from
// in-memory files, in ms, beside reading the same bytes line by line with
// the text reader alone. The paired benchmark reports load / read from one run.
#include "Engine/drevMain.h"
#include "General/stdCore.h"
#include "General/stdTextFile.h"
#include "World/drevWorld.h"
#include "World/drevWorldLoad.h"
#include "genLevel.h"
#include "genText.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

// Swallows every print hook's text and returns 0, so loading messages stay out of the timings.
int Quiet(const char*, ...) { return 0; }

// Starts the engine over in-memory files holding the level once per process.
size_t Setup()
{
    // The cached size doubles as the started flag: once it is nonzero, later calls skip the
    // start-up and return it.
    static size_t bytes = 0;
    if (bytes)
        return bytes;
    static stdPlatformHooks hooks;
    stdCore_InitDefaultHooks(&hooks);
    genText_MemInstall(&hooks);
    hooks.printError = hooks.printWarning = hooks.printStatus = hooks.printVerbose = hooks.printMessage = Quiet;
    stdCore_Startup(&hooks);
    drevMain_Startup(&hooks);
    // The level text of 10 000 surfaces is built and stored as an in-memory file before any timing
    // starts.
    std::string text = genLevel_Text(genLevel_Surfaces(10000));
    genLevel_MemPut("bench.qxl", text);
    bytes = text.size();
    return bytes;
}

// Returns the loaded world's surface count, or 0 when the open fails; the level is closed each
// time, so every iteration loads it from scratch.
int LoadLevel()
{
    int ok = drevMain_OpenLevel("bench.qxl");
    int surfaces = ok ? drevMain_pCurrentWorld->numSurfaces : 0;
    drevMain_CloseLevel();
    return surfaces;
}

// Counts the lines the text reader returns until ReadLine reports the end, doing no other work
// with them.
size_t ReadLines()
{
    size_t lines = 0;
    stdTextFile_Open("qxl\\bench.qxl");
    while (stdTextFile_ReadLine())
        lines++;
    stdTextFile_Close();
    return lines;
}

void BM_drevWorld_Load10kSurfaces(benchmark::State& state)
{
    size_t bytes = Setup();
    for (auto _ : state)
        if (LoadLevel() < 10000)
            state.SkipWithError("the level did not load");
    state.SetBytesProcessed((int64_t)(state.iterations() * bytes));
}

void BM_stdTextFile_ReadSameBytes(benchmark::State& state)
{
    size_t bytes = Setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadLines());
    state.SetBytesProcessed((int64_t)(state.iterations() * bytes));
}

// Both steps are timed in the same iteration, so the two figures share the machine's conditions
// and their ratio comes from one run.
void BM_drevWorld_LoadVsRead(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Setup();
    double loadNs = 0, readNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(LoadLevel());
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(ReadLines());
        auto t2 = Clock::now();
        loadNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        readNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    double n = (double)state.iterations();
    state.counters["load_ms"] = loadNs * 1e-6 / n;
    state.counters["read_ms"] = readNs * 1e-6 / n;
    // Reported as 0 when no read time was measured, to avoid dividing by zero.
    state.counters["load_over_read"] = readNs > 0 ? loadNs / readNs : 0;
}

BENCHMARK(BM_drevWorld_Load10kSurfaces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stdTextFile_ReadSameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_drevWorld_LoadVsRead)->Unit(benchmark::kMillisecond);

} // namespace
