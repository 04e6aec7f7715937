// Name lookups: stdHashTable_Find over 10k names against
// std::unordered_map<std::string, void*> holding the same names. The paired
// benchmark alternates both in one run and reports table time / map time.
#include "General/stdCore.h"
#include "benchSupport.h"
#include "General/stdHashTable.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// One table entry and one map entry per name. The lookup order has this many indexes too.
constexpr size_t kNames = 10000;

struct Names {
    std::vector<std::string> names;
    std::vector<size_t> order; // a fixed shuffled lookup order
    Names()
    {
        for (size_t i = 0; i < kNames; i++)
            names.push_back("thing_" + std::to_string(i * 7919 % 100003) + (i % 3 ? ".3do" : ".mat"));
        // A fixed seed with a linear congruential step gives the same lookup order on every run.
        // seed % kNames keeps each index in 0..9999, and indexes may repeat.
        uint32_t seed = 0x9E3779B9;
        for (size_t i = 0; i < kNames; i++) {
            seed = seed * 1664525u + 1013904223u;
            order.push_back(seed % kNames);
        }
    }
};
// Built on the first call and shared by every Tables instance, so the stored values (addresses of
// these strings) stay valid.
const Names& TheNames()
{
    static const Names names;
    return names;
}


// Each benchmark builds its own Tables before its timed loop, so inserting all the names is never
// timed.
struct Tables {
    stdHashTableRec* table;
    std::unordered_map<std::string, void*> map;
    Tables()
    {
        benchSupport_StartCore();
        const Names& n = TheNames();
        table = stdHashTable_New((int32_t)kNames);
        for (const std::string& name : n.names) {
            stdHashTable_Insert(table, name.c_str(), (void*)&name);
            map.emplace(name, (void*)&name);
        }
    }
    ~Tables() { stdHashTable_Free(table); }
};

void BM_stdHashTable_Find(benchmark::State& state)
{
    Tables t;
    const Names& n = TheNames();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(stdHashTable_Find(t.table, n.names[n.order[i]].c_str()));
        // Wraps after kNames lookups, so the shuffled order repeats.
        i = (i + 1) % kNames;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_unordered_map_Find(benchmark::State& state)
{
    Tables t;
    const Names& n = TheNames();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.map.find(n.names[n.order[i]]));
        i = (i + 1) % kNames;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_stdHashTable_VsUnorderedMap(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Tables t;
    const Names& n = TheNames();
    double tableNs = 0, mapNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // Each iteration walks the whole order once for each container, so both sides do the same
        // finds.
        for (size_t i : n.order)
            benchmark::DoNotOptimize(stdHashTable_Find(t.table, n.names[i].c_str()));
        auto t1 = Clock::now();
        for (size_t i : n.order)
            benchmark::DoNotOptimize(t.map.find(n.names[i]));
        auto t2 = Clock::now();
        tableNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        mapNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    // Finds per side. For example, 50 iterations give 500,000 finds, so tableNs / 500,000 is the
    // nanoseconds per find.
    double ops = static_cast<double>(state.iterations()) * kNames;
    state.counters["table_ns_per_find"] = tableNs / ops;
    state.counters["map_ns_per_find"] = mapNs / ops;
    // 0 when the map time is zero, which avoids a division by zero.
    state.counters["table_over_map"] = mapNs > 0 ? tableNs / mapNs : 0;
}

BENCHMARK(BM_stdHashTable_Find);
BENCHMARK(BM_unordered_map_Find);
BENCHMARK(BM_stdHashTable_VsUnorderedMap);

} // namespace
