// What the span-filler benchmarks build alike: 8- and 16-bit rows (and a
// depth buffer on the paths that have one) behind canvases and cameras, the
// 64x64 texture level in a face state, the affine texel walk the gather
// baselines follow, and the loop that times a filler beside its baselines.
#pragma once
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Raster/rendSpanFace.h"
#include "Render/rendRasterTables.h"
#include "benchSupport.h"

#include <benchmark/benchmark.h>

#include <type_traits>

enum benchSpanFill_Light { BENCH_UNLIT, BENCH_FLAT, BENCH_GOURAUD };

// A canvas of width x rows drawing into `color` with the 16-bit depth buffer
// `depth` (depth shift 6, as on every canvas the program makes).
inline void benchSpanFill_DepthCanvas(rendCanvas* c, tVBuffer* color, tVBuffer* depth, int width, int rows)
{
    c->colorBuffer = color;
    c->zBuffer = depth;
    c->zShift = 6;
    c->clipX1 = width - 1;
    c->clipY1 = rows - 1;
}

// Rows of pixels at 8 and at 16 bits, each behind a canvas and a camera, over
// the shared texture and light rows.
template <int Width, int Rows>
struct benchSpanTargetsOf : benchTextureAndLight {
    static constexpr int kRows = Rows;
    static constexpr int kWidth = Width;
    std::vector<uint8_t> pixels8, pixels16, depths;
    tVBuffer buffer8{}, buffer16{}, zbuffer{};
    rendCanvas canvas8{}, canvas16{};
    rendCamera camera8{}, camera16{};

    benchSpanTargetsOf()
    {
        rendRasterTables_Build();
        pixels8.assign((size_t)kWidth * kRows, 0);
        pixels16.assign((size_t)kWidth * 2 * kRows, 0);
        benchSupport_MemoryBuffer(&buffer8, pixels8.data(), kWidth, kRows, 8, kWidth);
        benchSupport_MemoryBuffer(&buffer16, pixels16.data(), kWidth, kRows, 16, kWidth * 2);
        canvas8.colorBuffer = &buffer8;
        canvas16.colorBuffer = &buffer16;
        camera8.canvas = &canvas8;
        camera16.canvas = &canvas16;
    }
    // Gives both canvases one 16-bit depth buffer of the same size.
    void AttachDepth()
    {
        depths.assign((size_t)kWidth * 2 * kRows, 0);
        benchSupport_MemoryBuffer(&zbuffer, depths.data(), kWidth, kRows, 16, kWidth * 2);
        benchSpanFill_DepthCanvas(&canvas8, &buffer8, &zbuffer, kWidth, kRows);
        benchSpanFill_DepthCanvas(&canvas16, &buffer16, &zbuffer, kWidth, kRows);
    }
    rendCamera* Camera(bool wide) { return wide ? &camera16 : &camera8; }
    uint8_t* Row8(int y, int x) { return pixels8.data() + (size_t)y * kWidth + x; }
    uint16_t* Row16(int y, int x) { return (uint16_t*)pixels16.data() + (size_t)y * kWidth + x; }
    uint16_t* DepthRow(int y, int x) { return (uint16_t*)depths.data() + (size_t)y * kWidth + x; }
};

// What the filler benchmarks draw into: 64 rows of 400 pixels.
using benchSpanTargets = benchSpanTargetsOf<400, 64>;

// The 64x64 level 0 of a texture in the face state of the no-z or z-buffer path.
template <class FaceState>
void benchSpanFill_TextureLevel(FaceState& fs, const uint8_t* texels)
{
    fs.pTexels = texels;
    fs.texPitch = 64;
    fs.texShift = 6;
    fs.uMask = 63u << 16;
    fs.vMask = 63u << 6;
    fs.mipLevel = 0;
    fs.uBias = 0x8000;
    fs.vBias = 0x8000;
}

// The perspective x gradients of the no-z or z-buffer face state, and their
// values over runs of 16 pixels.
template <class FaceState>
void benchSpanFill_PerspSteps(FaceState& fs, float dInvZ, float dUOverZ, float dVOverZ)
{
    fs.dInvZdX = dInvZ;
    fs.dUOverZdX = dUOverZ;
    fs.dVOverZdX = dVOverZ;
    fs.dInvZdX16 = 16.0f * fs.dInvZdX;
    fs.dUOverZdX16 = 16.0f * fs.dUOverZdX;
    fs.dVOverZdX16 = 16.0f * fs.dVOverZdX;
}

// The same level and gradients in the span-buffer path's face state.
inline void benchSpanFill_TextureLevel(rendSpanBufFaceState& fs, const uint8_t* texels)
{
    fs.texels = texels;
    fs.mipRowLength = 64;
    fs.mipWidthShift = 6;
    fs.uMask = 63u << 16;
    fs.vMask = 63u << 6;
    fs.mipLevel = 0;
    fs.uBias = 0x8000;
    fs.vBias = 0x8000;
}
inline void benchSpanFill_PerspSteps(rendSpanBufFaceState& fs, float dInvZ, float dUOverZ, float dVOverZ)
{
    fs.dInvZdx = dInvZ;
    fs.dUZdx = dUOverZ;
    fs.dVZdx = dVOverZ;
    fs.invZdx16 = 16.0f * fs.dInvZdx;
    fs.uZdx16 = 16.0f * fs.dUZdx;
    fs.vZdx16 = 16.0f * fs.dVZdx;
}

// The affine walk of row y: u and v start at y * 0x1234 and y * 0x8765 and
// step by these per pixel.
constexpr int32_t benchSpanFill_kUStep = 0x9000;
constexpr int32_t benchSpanFill_kVStep = -0x3400;

// Appends the texel index of each of the row's `length` pixels on the affine
// walk, for the gather baselines to read without addressing.
inline void benchSpanFill_AffineIndices(std::vector<uint32_t>& out, int y, int length, uint32_t uMask, uint32_t vMask)
{
    uint32_t u = (uint32_t)y * 0x1234u, v = (uint32_t)y * 0x8765u;
    for (int i = 0; i < length; i++, u += benchSpanFill_kUStep, v += benchSpanFill_kVStep)
        out.push_back(((v >> 10) & vMask) + ((u & uMask) >> 16));
}

struct benchFillerTimes {
    double filler = 0, fill = 0, gather = 0, generic = 0; // seconds
};

// Times, pass after pass and each behind a ClobberMemory: the filler, the
// plain fill, and where given the gather loop and the generic member.
// `prepare`, where given, runs untimed before each pass. Pass nullptr for the
// steps a benchmark does not have.
template <class Prepare, class Filler, class Fill, class Gather, class Generic>
benchFillerTimes benchSpanFill_Time(benchmark::State& state, Prepare prepare, Filler filler, Fill fill, Gather gather,
                                    Generic generic)
{
    benchFillerTimes t;
    for (auto _ : state) {
        if constexpr (!std::is_null_pointer_v<Prepare>)
            prepare();
        auto t0 = benchClock::now();
        filler();
        benchmark::ClobberMemory();
        auto t1 = benchClock::now();
        fill();
        benchmark::ClobberMemory();
        auto t2 = benchClock::now();
        if constexpr (!std::is_null_pointer_v<Gather>) {
            gather();
            benchmark::ClobberMemory();
        }
        auto t3 = benchClock::now();
        if constexpr (!std::is_null_pointer_v<Generic>) {
            generic();
            benchmark::ClobberMemory();
            t.generic += benchSupport_Seconds(t3, benchClock::now());
        }
        t.filler += benchSupport_Seconds(t0, t1);
        t.fill += benchSupport_Seconds(t1, t2);
        if constexpr (!std::is_null_pointer_v<Gather>)
            t.gather += benchSupport_Seconds(t2, t3);
    }
    return t;
}

inline double benchSpanFill_Pixels(const benchmark::State& state, int length)
{
    return (double)state.iterations() * benchSpanTargets::kRows * length;
}

// "Mpix_per_s", and the ratios as filler time / baseline time: "vs_fill", "vs_gather".
inline void benchSpanFill_ReportRatios(benchmark::State& state, const benchFillerTimes& t, int length)
{
    const double pixels = benchSpanFill_Pixels(state, length);
    state.counters["Mpix_per_s"] = t.filler > 0 ? pixels / t.filler / 1e6 : 0;
    state.counters["vs_fill"] = t.fill > 0 ? t.filler / t.fill : 0;
    state.counters["vs_gather"] = t.gather > 0 ? t.filler / t.gather : 0;
    state.SetItemsProcessed((int64_t)pixels);
}

// "Mpix_per_s", and the ratios as speeds, baseline time / filler time:
// "speed_vs_fill", "speed_vs_gather", "speed_vs_generic".
inline void benchSpanFill_ReportSpeeds(benchmark::State& state, const benchFillerTimes& t, int length)
{
    const double pixels = benchSpanFill_Pixels(state, length);
    state.counters["Mpix_per_s"] = t.filler > 0 ? pixels / t.filler / 1e6 : 0;
    state.counters["speed_vs_fill"] = t.filler > 0 ? t.fill / t.filler : 0;
    state.counters["speed_vs_gather"] = t.filler > 0 ? t.gather / t.filler : 0;
    state.counters["speed_vs_generic"] = t.filler > 0 ? t.generic / t.filler : 0;
    state.SetItemsProcessed((int64_t)pixels);
}
