// Video buffer hot paths beside their baselines in the same run: the unkeyed
// copy of a 640 x 480 page against memcpy of the same rows, the keyed copy of
// such a page, and the 8-bit -> 32-bit presenter conversion at 640 x 480 and
// 1280 x 1024 against memcpy of the converted bytes. Each pair reports
// "ratio" = engine time / baseline time and the engine's time per frame in ms.
#include "Platform/platDisplay.h"
#include "Win95/stdDisplay.h"
#include "benchSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

tVBuffer* NewPage(int width, int height)
{
    stdVBufferFormat f = {};
    f.width = width;
    f.height = height;
    f.colorFormat = stdColor_cfIndexed8;
    tVBuffer* b = stdDisplay_VBufferNew(&f, 0, 0, nullptr);
    uint32_t seed = 12345;
    for (int i = 0; i < f.width * f.height; ++i) {
        seed = seed * 1103515245u + 12345u;
        b->pixels[i] = (uint8_t)(seed >> 16);
    }
    return b;
}

// Times `engine` and `baseline` in alternating batches and reports the ratio.
template <class Engine, class Baseline>
void Paired(benchmark::State& state, Engine engine, Baseline baseline)
{
    double engineNs = 0, baseNs = 0;
    bool engineFirst = true; // alternate the order so neither side always runs on warm caches
    for (auto _ : state) {
        const auto t0 = benchClock::now();
        engineFirst ? engine() : baseline();
        const auto t1 = benchClock::now();
        engineFirst ? baseline() : engine();
        const auto t2 = benchClock::now();
        const double first = std::chrono::duration<double, std::nano>(t1 - t0).count();
        const double second = std::chrono::duration<double, std::nano>(t2 - t1).count();
        engineNs += engineFirst ? first : second;
        baseNs += engineFirst ? second : first;
        engineFirst = !engineFirst;
    }
    const double n = (double)state.iterations();
    state.counters["ratio"] = engineNs / baseNs;
    state.counters["engine_ms"] = engineNs / n / 1e6;
    state.counters["baseline_ms"] = baseNs / n / 1e6;
}

// A 640 x 480 page copied onto another with `flags`, beside memcpy of the
// same rows; keyed, a quarter of the source is the transparent colour.
void CopyVsMemcpy(benchmark::State& state, int flags)
{
    benchSupport_StartCore();
    tVBuffer* src = NewPage(640, 480);
    tVBuffer* dst = NewPage(640, 480);
    if (flags & STDVBUFFER_COPY_KEYED) {
        for (int i = 0; i < 640 * 480; i += 4)
            src->pixels[i] = 0;
        stdDisplay_VBufferSetColorKey(src, 0);
    }
    Paired(
        state,
        [&] {
            stdDisplay_VBufferCopy(dst, src, 0, 0, nullptr, flags);
            benchmark::DoNotOptimize(dst->pixels);
        },
        [&] {
            for (int y = 0; y < src->format.height; ++y)
                std::memcpy(dst->pixels + y * dst->format.pitch, src->pixels + y * src->format.pitch,
                            (size_t)src->format.width);
            benchmark::DoNotOptimize(dst->pixels);
        });
    state.SetBytesProcessed((int64_t)state.iterations() * 640 * 480);
    stdDisplay_VBufferFree(src);
    stdDisplay_VBufferFree(dst);
}

void BM_VBufferCopy_VsMemcpy(benchmark::State& state) { CopyVsMemcpy(state, 0); }

void BM_VBufferCopyKeyed_VsMemcpy(benchmark::State& state) { CopyVsMemcpy(state, STDVBUFFER_COPY_KEYED); }

void BM_PresentConvert8_VsMemcpy(benchmark::State& state)
{
    benchSupport_StartCore();
    const int width = (int)state.range(0), height = (int)state.range(1);
    tVBuffer* page = NewPage(width, height);
    uint8_t palette[768];
    for (int i = 0; i < 768; ++i)
        palette[i] = (uint8_t)(i * 5);
    std::vector<uint32_t> out((size_t)width * height), copy((size_t)width * height), from((size_t)width * height);
    Paired(
        state,
        [&] {
            platDisplay_ConvertRows(out.data(), width, page->pixels, page->format.pitch, width, height,
                                    PLAT_PIXELS_INDEXED8, palette);
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            std::memcpy(copy.data(), from.data(), copy.size() * 4);
            benchmark::DoNotOptimize(copy.data());
        });
    state.SetItemsProcessed((int64_t)state.iterations() * width * height);
    stdDisplay_VBufferFree(page);
}

} // namespace

BENCHMARK(BM_VBufferCopy_VsMemcpy);
BENCHMARK(BM_VBufferCopyKeyed_VsMemcpy);
BENCHMARK(BM_PresentConvert8_VsMemcpy)->Args({640, 480})->Args({1280, 1024});
