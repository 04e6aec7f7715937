// What the benchmarks share: the clock that times an engine path and its
// baselines in the same run, the core started once, memory buffers over pixel
// vectors of their own, a 64x64 texture of noise, light tables laid out like a
// colormap's (the 8-bit rows on a 256-byte boundary), and a frame timed beside
// a clear of the same colour and depth bytes.
#pragma once
#include "General/stdCore.h"
#include "Win95/stdDisplay.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

using benchClock = std::chrono::steady_clock;

inline double benchSupport_Seconds(benchClock::time_point from, benchClock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Starts the core with the default hooks, once per program.
inline void benchSupport_StartCore()
{
    static stdPlatformHooks hs;
    static bool started = false;
    if (!started) {
        stdCore_InitDefaultHooks(&hs);
        stdCore_Startup(&hs);
        started = true;
    }
}

inline void benchSupport_MemoryBuffer(tVBuffer* b, uint8_t* pixels, int width, int height, int bpp, int pitch)
{
    b->kind = STDVBUFFER_MEMORY;
    b->format.width = width;
    b->format.height = height;
    b->format.pitch = pitch;
    b->format.colorFormat.bpp = bpp;
    b->pixels = pixels;
}

// 64 8-bit light rows (entry i holds i * 7) in `store`, the first row on a
// 256-byte boundary as a colormap keeps them; returns row 0.
inline uint8_t* benchSupport_LightRows8(std::vector<uint8_t>& store)
{
    store.assign(64 * 256 + 256, 0);
    uint8_t* rows = (uint8_t*)(((uintptr_t)store.data() + 255) & ~(uintptr_t)255);
    for (int i = 0; i < 64 * 256; i++)
        rows[i] = (uint8_t)(i * 7);
    return rows;
}

// The texture and the 64 light rows at 8 and 16 bits the fillers read.
struct benchTextureAndLight {
    std::vector<uint8_t> texels, lightStore;
    std::vector<uint16_t> light16;
    uint8_t* light8 = nullptr;

    benchTextureAndLight()
    {
        texels.resize(64 * 64);
        uint32_t x = 1;
        for (auto& t : texels) {
            x = x * 1103515245u + 12345u;
            t = (uint8_t)(x >> 16);
        }
        light8 = benchSupport_LightRows8(lightStore);
        light16.resize(64 * 256);
        for (int i = 0; i < 64 * 256; i++)
            light16[i] = (uint16_t)(i * 3);
    }
};

// Times `draw` and a clear of the same colour and depth bytes (`rows` rows of
// each buffer) pass after pass; reports "ms_per_frame", "ms_clear" and
// "x_clear" = frame time / clear time.
template <class Draw>
void benchSupport_FrameBesideClear(benchmark::State& state, const tVBuffer* color, const tVBuffer* depth, int rows,
                                   Draw draw)
{
    const size_t colorBytes = (size_t)color->format.pitch * (size_t)rows;
    const size_t depthBytes = (size_t)depth->format.pitch * (size_t)rows;
    double frame = 0.0, clear = 0.0;
    for (auto _ : state) {
        const auto t0 = benchClock::now();
        draw();
        const auto t1 = benchClock::now();
        memset(color->pixels, 0, colorBytes);
        memset(depth->pixels, 0, depthBytes);
        benchmark::ClobberMemory();
        const auto t2 = benchClock::now();
        frame += benchSupport_Seconds(t0, t1);
        clear += benchSupport_Seconds(t1, t2);
    }
    const double n = (double)state.iterations();
    state.counters["ms_per_frame"] = frame / n * 1000.0;
    state.counters["ms_clear"] = clear / n * 1000.0;
    state.counters["x_clear"] = clear > 0.0 ? frame / clear : 0.0;
}
