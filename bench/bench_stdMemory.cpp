// The small-block pool against glibc malloc/free on the same churn: sizes 8..4096
// with about 10 MB live, each step freeing one live block and allocating a new
// one in its place. The paired benchmark reports pool time / malloc time.
#include "General/stdMemory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr size_t kLiveBytes = 10u << 20;
constexpr size_t kMinSize = 8, kMaxSize = 4096;
constexpr size_t kSlots = kLiveBytes / ((kMinSize + kMaxSize) / 2);
constexpr size_t kSteps = 1 << 16; // length of the pre-drawn size and slot sequences

struct Allocator {
    void* (*alloc)(size_t);
    void (*release)(void*);
};
const Allocator kPool = {stdMemory_Alloc, stdMemory_Free};
const Allocator kMalloc = {malloc, free};

// A seeded sequence, the same for both allocators.
struct Churn {
    std::vector<uint32_t> sizes, slots;
    Churn()
    {
        uint32_t seed = 0x2545F491;
        auto next = [&seed] {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            return seed;
        };
        for (size_t i = 0; i < kSteps; i++) {
            sizes.push_back(static_cast<uint32_t>(kMinSize + next() % (kMaxSize - kMinSize + 1)));
            slots.push_back(static_cast<uint32_t>(next() % kSlots));
        }
    }
};
const Churn& TheChurn()
{
    static const Churn churn;
    return churn;
}

struct LiveSet {
    const Allocator& a;
    std::vector<void*> blocks;
    size_t step = 0;
    explicit LiveSet(const Allocator& allocator) : a(allocator), blocks(kSlots)
    {
        const Churn& c = TheChurn();
        for (size_t i = 0; i < kSlots; i++)
            blocks[i] = Take(c.sizes[i % kSteps]);
    }
    ~LiveSet()
    {
        for (void* b : blocks)
            a.release(b);
    }
    void* Take(size_t n)
    {
        auto* p = static_cast<uint8_t*>(a.alloc(n));
        p[0] = 1; // touch it, as a caller would
        return p;
    }
    void Step()
    {
        const Churn& c = TheChurn();
        size_t i = step++ % kSteps;
        void*& slot = blocks[c.slots[i]];
        a.release(slot);
        slot = Take(c.sizes[i]);
        benchmark::DoNotOptimize(slot);
    }
};

void RunChurn(benchmark::State& state, const Allocator& a)
{
    LiveSet live(a);
    for (auto _ : state)
        live.Step();
    state.SetItemsProcessed(state.iterations());
}

void BM_stdMemory_AllocFree(benchmark::State& state) { RunChurn(state, kPool); }
void BM_glibc_MallocFree(benchmark::State& state) { RunChurn(state, kMalloc); }

// Both allocators in one run, alternating batches, so the ratio compares like
// with like on the same machine state.
void BM_stdMemory_VsMalloc(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    LiveSet pool(kPool);
    LiveSet heap(kMalloc);
    constexpr int kBatch = 4096;
    double poolNs = 0, heapNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kBatch; i++)
            pool.Step();
        auto t1 = Clock::now();
        for (int i = 0; i < kBatch; i++)
            heap.Step();
        auto t2 = Clock::now();
        poolNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        heapNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    double ops = static_cast<double>(state.iterations()) * kBatch;
    state.counters["pool_ns_per_op"] = poolNs / ops;
    state.counters["malloc_ns_per_op"] = heapNs / ops;
    state.counters["pool_over_malloc"] = heapNs > 0 ? poolNs / heapNs : 0;
}

BENCHMARK(BM_stdMemory_AllocFree);
BENCHMARK(BM_glibc_MallocFree);
BENCHMARK(BM_stdMemory_VsMalloc);

} // namespace
