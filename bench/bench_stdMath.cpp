// Table sine/cosine against the C library's std::sin/std::cos over the same
// angles; the ratio (table time / library time) is reported in the same run.
#include "General/stdCore.h"
#include "General/stdMath.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

// 4096 angles built once and reused by every run, so each side sees the same inputs.
const std::vector<float>& Angles()
{
    static std::vector<float> angles = [] {
        std::vector<float> a(4096);
        uint32_t x = 12345;
        for (float& v : a) {
            x = x * 1103515245u + 12345u;
            // x >> 8 is a 24-bit value; dividing by 2^24 gives [0, 1), and * 720 - 360 maps that
            // to degrees in [-360, 360). For example, x >> 8 = 2^23 gives 0.5 * 720 - 360 = 0.
            v = (float)(x >> 8) / (float)(1u << 24) * 720.0f - 360.0f;
        }
        return a;
    }();
    return angles;
}

// Angles are passed as they are. The sum is returned so the loop's work has a result for
// DoNotOptimize to keep.
float TableRun(const std::vector<float>& angles)
{
    float sum = 0.0f;
    for (float a : angles) {
        float s, c;
        stdMath_SinCos(a, &s, &c);
        sum += s + c;
    }
    return sum;
}

float LibraryRun(const std::vector<float>& angles)
{
    // Converts degrees to radians, so both runs see the same angles.
    const float kRadians = (float)(M_PI / 180.0);
    float sum = 0.0f;
    for (float a : angles) {
        float r = a * kRadians;
        sum += std::sin(r) + std::cos(r);
    }
    return sum;
}

// The run function is a template argument, so one benchmark body serves both named registrations.
template <float (*Run)(const std::vector<float>&)>
void BM_SinCos(benchmark::State& state)
{
    const auto& angles = Angles();
    for (auto _ : state)
        benchmark::DoNotOptimize(Run(angles));
    // Items are iterations times 4096 angles.
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)angles.size());
}
BENCHMARK_TEMPLATE(BM_SinCos, TableRun)->Name("stdMath_SinCos");
BENCHMARK_TEMPLATE(BM_SinCos, LibraryRun)->Name("std_sin_cos");

// Both loops timed alternately inside one benchmark so the ratio compares
// like with like.
void BM_SinCosRatio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto& angles = Angles();
    double table = 0.0, library = 0.0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(TableRun(angles));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(LibraryRun(angles));
        auto t2 = Clock::now();
        table += std::chrono::duration<double>(t1 - t0).count();
        library += std::chrono::duration<double>(t2 - t1).count();
    }
    // Calls per side. Seconds / calls * 1e9 gives nanoseconds per sin-cos pair.
    double calls = (double)state.iterations() * (double)angles.size();
    state.counters["stdMath_ns"] = table / calls * 1e9;
    state.counters["std_ns"] = library / calls * 1e9;
    // 0 when the library time is zero, which avoids a division by zero.
    state.counters["ratio"] = library > 0.0 ? table / library : 0.0;
}
BENCHMARK(BM_SinCosRatio);

} // namespace
