// The polygon clippers on a stream of random polygons around the view,
// beside a baseline that only classifies the same corners against the six
// planes (the least any clipper must do); the ratio is reported in the same run.
#include "Render/rendClip.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

// Every iteration clips the same 1024 polygons.
const int kPolygons = 1024;

// y is depth. The classify baseline compares x and z against slope * y. The wide slopes lie
// slightly outside the top and left ones.
rendFrustum Frustum()
{
    rendFrustum f{};
    f.clipFar = 1;
    f.nearDist = 0.25f;
    f.farDist = 64.0f;
    f.topSlope = 0.62f;
    f.bottomSlope = -0.62f;
    f.leftSlope = -1.0f;
    f.rightSlope = 1.0f;
    f.topSlopeWide = 0.63f;
    f.leftSlopeWide = -1.01f;
    return f;
}

struct Stream {
    std::vector<rendVector3> pos;
    std::vector<rendVector2> tex;
    std::vector<float> light;
    std::vector<int> counts;
};

// Built once from a fixed linear congruential generator, so every run sees the same stream. next()
// takes the top 24 bits over 2^24, which gives [0, 1).
const Stream& Polygons()
{
    static Stream s = [] {
        Stream st;
        uint32_t r = 4242;
        auto next = [&r] {
            r = r * 1664525u + 1013904223u;
            return (float)(r >> 8) / (float)(1u << 24);
        };
        for (int p = 0; p < kPolygons; ++p) {
            // 3 + floor(next() * 4) gives 3 to 6 corners.
            const int n = 3 + (int)(next() * 4);
            // Centres fall in x [-20, 20), y [-4, 36) and z [-12, 12), with radius [1, 9), so some
            // polygons lie behind the near plane and some beyond the sides.
            const float cx = next() * 40 - 20, cy = next() * 40 - 4, cz = next() * 24 - 12, rad = 1 + next() * 8;
            for (int i = 0; i < n; ++i) {
                const float a = 6.2831853f * (float)i / (float)n;
                st.pos.push_back({cx + rad * std::cos(a), cy + rad * std::sin(a) * 0.5f, cz + rad * std::sin(a)});
                st.tex.push_back({std::cos(a), std::sin(a)});
                st.light.push_back(next());
            }
            st.counts.push_back(n);
        }
        return st;
    }();
    return s;
}

// Each polygon is copied into local arrays before it is clipped, so nothing the clipper does to
// its input reaches the shared stream. The returned counts are summed so the work cannot be
// discarded.
int ClipAll(bool textured)
{
    const Stream& s = Polygons();
    const rendFrustum f = Frustum();
    rendVector3 pos[RENDCLIP_MAX_CORNERS];
    rendVector2 tex[RENDCLIP_MAX_CORNERS];
    float light[RENDCLIP_MAX_CORNERS];
    int total = 0;
    size_t at = 0;
    for (int n : s.counts) {
        for (int i = 0; i < n; ++i) {
            pos[i] = s.pos[at + i];
            tex[i] = s.tex[at + i];
            light[i] = s.light[at + i];
        }
        at += (size_t)n;
        total += textured ? rendClip_PolygonTexLit(&f, pos, tex, light, n) : rendClip_Polygon(&f, pos, n);
    }
    return total;
}

// Pays for the same copy as ClipAll, then makes six plane tests per corner. The sum counts the
// passed tests.
int ClassifyAll()
{
    const Stream& s = Polygons();
    const rendFrustum f = Frustum();
    rendVector3 pos[RENDCLIP_MAX_CORNERS];
    int total = 0;
    size_t at = 0;
    for (int n : s.counts) {
        for (int i = 0; i < n; ++i)
            pos[i] = s.pos[at + i];
        at += (size_t)n;
        for (int i = 0; i < n; ++i) {
            const rendVector3& p = pos[i];
            total += (p.x >= f.leftSlope * p.y) + (p.x <= f.rightSlope * p.y) + (p.z <= f.topSlope * p.y) +
                     (p.z >= f.bottomSlope * p.y) + (p.y >= f.nearDist) + (p.y <= f.farDist);
        }
    }
    return total;
}

void BM_ClipPolygon(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ClipAll(false));
    // Items are polygons, 1024 per iteration.
    state.SetItemsProcessed((int64_t)state.iterations() * kPolygons);
}
BENCHMARK(BM_ClipPolygon)->Name("rendClip_Polygon/1024");

void BM_ClipTexLit(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ClipAll(true));
    state.SetItemsProcessed((int64_t)state.iterations() * kPolygons);
}
BENCHMARK(BM_ClipTexLit)->Name("rendClip_PolygonTexLit/1024");

void BM_Classify(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ClassifyAll());
    state.SetItemsProcessed((int64_t)state.iterations() * kPolygons);
}
BENCHMARK(BM_Classify)->Name("classify_only/1024");

// Clip and classify run back to back in each iteration, so the ratio comes from matched
// conditions. It is 0 if classify never registered time.
void BM_ClipRatio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    double clip = 0, classify = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(ClipAll(false));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(ClassifyAll());
        auto t2 = Clock::now();
        clip += std::chrono::duration<double>(t1 - t0).count();
        classify += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = classify > 0 ? clip / classify : 0.0;
}
BENCHMARK(BM_ClipRatio);

} // namespace
