// Depth sort of a full draw list (1024 faces, sorted in place as records)
// against std::sort of an index array by the same key, in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Render/rendDrawList.h"

namespace {

// Reproducible depths without the program's generator.
std::vector<float> rendBench_Depths()
{
    std::vector<float> depths(RENDDRAWLIST_MAX_FACES);
    uint32_t state = 12345u;
    for (float& d : depths) {
        state = state * 1103515245u + 12345u;
        d = 1.0f + static_cast<float>((state >> 8) % 100000u) * 0.01f;
    }
    return depths;
}

// The queue as the flush finds it: unsorted face records.
struct rendBench_Queue {
    rendDrawFace unsorted[RENDDRAWLIST_MAX_FACES] = {};
    rendBench_Queue()
    {
        const std::vector<float> depths = rendBench_Depths();
        for (int i = 0; i < RENDDRAWLIST_MAX_FACES; i++)
            unsorted[i].minDepth = depths[i];
    }
    void SortOnce()
    {
        std::memcpy(rendDrawList_aFaces, unsorted, sizeof(unsorted));
        rendDrawList_numFaces = RENDDRAWLIST_MAX_FACES;
        rendDrawList_SortByDepth();
        benchmark::DoNotOptimize(rendDrawList_aFaces[0].minDepth);
        rendDrawList_numFaces = 0;
    }
};

// The baseline: the same keys, an index array sorted instead of the records.
struct rendBench_Indices {
    std::vector<float> depths = rendBench_Depths();
    std::vector<int> unsorted, order;
    rendBench_Indices() : unsorted(RENDDRAWLIST_MAX_FACES), order(RENDDRAWLIST_MAX_FACES)
    {
        for (int i = 0; i < RENDDRAWLIST_MAX_FACES; i++)
            unsorted[i] = i;
    }
    void SortOnce()
    {
        order = unsorted;
        std::sort(order.begin(), order.end(), [&](int a, int b) { return depths[a] > depths[b]; });
        benchmark::DoNotOptimize(order.data());
    }
};

rendBench_Queue& rendBench_GetQueue()
{
    static rendBench_Queue* queue = new rendBench_Queue();
    return *queue;
}

void BM_DrawListDepthSort(benchmark::State& state)
{
    rendBench_Queue& queue = rendBench_GetQueue();
    for (auto _ : state)
        queue.SortOnce();
    state.SetItemsProcessed(state.iterations() * RENDDRAWLIST_MAX_FACES);
}
BENCHMARK(BM_DrawListDepthSort);

void BM_BaselineSortIndices(benchmark::State& state)
{
    rendBench_Indices indices;
    for (auto _ : state)
        indices.SortOnce();
    state.SetItemsProcessed(state.iterations() * RENDDRAWLIST_MAX_FACES);
}
BENCHMARK(BM_BaselineSortIndices);

// Both in the same loop; "records/indices" above 1 means moving whole face
// records costs that many times the index sort.
void BM_DepthSortVsIndicesRatio(benchmark::State& state)
{
    rendBench_Queue& queue = rendBench_GetQueue();
    rendBench_Indices indices;
    double recordSeconds = 0, indexSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        queue.SortOnce();
        const auto t1 = std::chrono::steady_clock::now();
        indices.SortOnce();
        const auto t2 = std::chrono::steady_clock::now();
        recordSeconds += std::chrono::duration<double>(t1 - t0).count();
        indexSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["records/indices"] = indexSeconds > 0 ? recordSeconds / indexSeconds : 0;
}
BENCHMARK(BM_DepthSortVsIndicesRatio);

} // namespace
