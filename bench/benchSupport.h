// What the span-filler benchmarks share: memory buffers over pixel vectors of
// their own, a 64x64 texture of noise, light tables laid out like a
// colormap's (the 8-bit rows on a 256-byte boundary), and the clock that
// times a filler and its baselines in the same run.
#pragma once
#include "Win95/stdDisplay.h"

#include <chrono>
#include <cstdint>
#include <vector>

using benchClock = std::chrono::steady_clock;

inline double benchSupport_Seconds(benchClock::time_point from, benchClock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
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
        lightStore.assign(64 * 256 + 256, 0);
        light8 = (uint8_t*)(((uintptr_t)lightStore.data() + 255) & ~(uintptr_t)255);
        for (int i = 0; i < 64 * 256; i++)
            light8[i] = (uint8_t)(i * 7);
        light16.resize(64 * 256);
        for (int i = 0; i < 64 * 256; i++)
            light16[i] = (uint16_t)(i * 3);
    }
};
