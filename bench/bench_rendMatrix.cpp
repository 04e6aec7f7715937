// rendMatrix_TransformPoints over a 512-vertex mesh against a plain loop of
// the same arithmetic on flat float arrays; the ratio is reported in the same run.
#include "Render/rendMatrix.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

const int kVertices = 512;

// Fills 512 points from a fixed-seed linear congruential generator. Each coordinate is the state's
// top 16 bits divided by 65536, minus 0.5, so it lies in [-0.5, 0.5).
std::vector<rendVector3> Mesh()
{
    std::vector<rendVector3> v(kVertices);
    uint32_t s = 777;
    for (rendVector3& p : v) {
        s = s * 1664525u + 1013904223u;
        p.x = (float)(s >> 16) / 65536.0f - 0.5f;
        s = s * 1664525u + 1013904223u;
        p.y = (float)(s >> 16) / 65536.0f - 0.5f;
        s = s * 1664525u + 1013904223u;
        p.z = (float)(s >> 16) / 65536.0f - 0.5f;
    }
    return v;
}

// One fixed rotation and translation, so every run transforms by the same matrix.
rendMatrix34 Frame()
{
    rendMatrix34 m;
    rendVector3 ang = {12, 34, 56}, pos = {1, 2, 3};
    rendMatrix_BuildRotateTranslate(&m, &ang, &pos);
    return m;
}

// Reads the matrix as 12 contiguous floats: three 3-float axes at offsets 0, 3 and 6, then the
// translation at 9 to 11. So out = translation + x*axis0 + y*axis1 + z*axis2.
void Baseline(const float* m, const float* in, float* out, int count)
{
    for (int i = 0; i < count; ++i, in += 3, out += 3) {
        out[0] = m[9] + in[0] * m[0] + in[1] * m[3] + in[2] * m[6];
        out[1] = m[10] + in[0] * m[1] + in[1] * m[4] + in[2] * m[7];
        out[2] = m[11] + in[0] * m[2] + in[1] * m[5] + in[2] * m[8];
    }
}

void BM_TransformPoints(benchmark::State& state)
{
    const auto in = Mesh();
    std::vector<rendVector3> out(kVertices);
    const rendMatrix34 m = Frame();
    for (auto _ : state) {
        rendMatrix_TransformPoints(&m, in.data(), out.data(), kVertices);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * kVertices);
}
BENCHMARK(BM_TransformPoints)->Name("rendMatrix_TransformPoints/512");

void BM_TransformBaseline(benchmark::State& state)
{
    const auto in = Mesh();
    std::vector<rendVector3> out(kVertices);
    const rendMatrix34 m = Frame();
    for (auto _ : state) {
        // Passes the matrix and point arrays as flat floats. This depends on rendMatrix34 and
        // rendVector3 holding only packed floats.
        Baseline(&m.right.x, &in[0].x, &out[0].x, kVertices);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * kVertices);
}
BENCHMARK(BM_TransformBaseline)->Name("plain_loop/512");

// Times both transforms in every iteration with steady_clock. ratio = ours / plain, so 1.5 means
// the library call takes half again as long as the plain loop. It is 0 when no plain time was
// recorded.
void BM_TransformRatio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto in = Mesh();
    std::vector<rendVector3> out(kVertices);
    const rendMatrix34 m = Frame();
    double ours = 0, plain = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        rendMatrix_TransformPoints(&m, in.data(), out.data(), kVertices);
        // The clobber before each clock read makes the stores happen before the timestamp is
        // taken.
        benchmark::ClobberMemory();
        auto t1 = Clock::now();
        Baseline(&m.right.x, &in[0].x, &out[0].x, kVertices);
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = plain > 0 ? ours / plain : 0.0;
}
BENCHMARK(BM_TransformRatio);

} // namespace
