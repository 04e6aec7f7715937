// A floor seen in perspective, drawn span by span: thousands of distinct short
// spans (each its own length, start, 1/z slope and texture step, grouped by the
// tile face they belong to) through the perspective unlit fillers of both
// software paths, beside a classic portable span filler (one float division at
// the span's start and one per 16 pixels, 16.16 stepping in between) and a
// gather loop over the same pixels. Every floor is also drawn as whole rows, so
// the per-pixel rate of each filler is known and the rest of its time on short
// spans is its per-span set-up: setup_ns = (short time - pixels x per-pixel
// time) / spans. Each figure is the fastest of the passes; ratios are speeds
// (baseline time / filler time). The same floor with every span of a face in
// the shape of its middle row's (its length and start, on each row) shows what
// the branches that depend on a span's shape cost when they are mispredicted:
// there the predictors learn the shape, and the difference of the two set-up
// figures is what mispredictions add per span.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Raster/rendFillNoZ.h"
#include "Raster/rendFillSpanBuf.h"
#include "Raster/rendRasterNoZ.h"
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Render/rendRasterTables.h"
#include "benchSpanFill.h"

namespace {

constexpr int kW = 640;
constexpr int kH = 480;
constexpr float kCentreX = 320.0f;

using FloorWorld = benchSpanTargetsOf<kW, kH>;

FloorWorld& World()
{
    static FloorWorld world;
    return world;
}

// One tile face: its plane gradients per pixel along x.
struct FloorFace {
    float dInvZdx, dUZdx, dVZdx;
    std::vector<rendSpan> spans;                 // span-buffer form
    std::vector<rendWalkEdge> lefts, rights;     // direct form, the sides at sub-pixel x
};

struct Floor {
    std::vector<FloorFace> faces;
    int spans = 0;
    long pixels = 0;
};

// 1/z of a floor row: far at the top of the screen, near at the bottom.
float RowInvZ(int y) { return 0.002f + 0.00005f * (float)y; }

// Every span (and pair of sides) of a face becomes a copy of its middle row's,
// kept on its own row; pixels follows the change of lengths.
void RepeatMiddleShape(FloorFace* f, long* pixels)
{
    const size_t m = f->spans.size() / 2;
    for (size_t i = 0; i < f->spans.size(); i++) {
        const int y = f->spans[i].y;
        *pixels += f->spans[m].count - f->spans[i].count;
        f->spans[i] = f->spans[m];
        f->lefts[i] = f->lefts[m];
        f->rights[i] = f->rights[m];
        f->spans[i].y = f->lefts[i].y = f->rights[i].y = y;
    }
}

// A floor of tiles whose columns are meanLength pixels wide on the middle row,
// narrower toward the top and wider toward the bottom, each column jittered so
// no two spans share a length; meanLength 0 makes each row one span of one face.
// repeatShape gives every span of a face its middle row's length, start and
// terms, each on its own row.
Floor MakeFloor(int meanLength, bool repeatShape = false)
{
    const int columns = meanLength > 0 ? kW / meanLength + 2 : 1;
    Floor floor;
    floor.faces.resize((size_t)columns);
    for (int k = 0; k < columns; k++) {
        FloorFace& f = floor.faces[(size_t)k];
        const float angle = 0.37f * (float)k;
        const float texelsPerPixel = meanLength > 0 ? 64.0f / (float)meanLength : 0.35f;
        f.dInvZdx = 1e-7f * (float)(k % 7 - 3);
        f.dUZdx = texelsPerPixel * std::cos(angle) * RowInvZ(kH / 2);
        f.dVZdx = texelsPerPixel * std::sin(angle) * RowInvZ(kH / 2);
    }
    for (int y = 0; y < kH; y++) {
        const float scale = RowInvZ(y) / RowInvZ(kH / 2);
        for (int k = 0; k < columns; k++) {
            float x0 = 0.0f, x1 = (float)kW;
            if (meanLength > 0) {
                // Column k's sides on this row: lines toward the vanishing point, jittered.
                const auto side = [&](int c) {
                    const float jitter = 0.3f * std::sin(1.7f * (float)c);
                    return kCentreX + ((float)(c - columns / 2) + jitter + 0.013f * (float)y) * (float)meanLength *
                                          scale;
                };
                x0 = std::max(side(k), 0.0f);
                x1 = std::min(side(k + 1), (float)kW);
            }
            const int first = (int)std::ceil(x0), end = (int)std::ceil(x1);
            if (end <= first)
                continue;
            FloorFace& f = floor.faces[(size_t)k];
            const auto at = [&](float x, rendWalkEdge* e) {
                e->x = (int32_t)std::floor(x * 65536.0f);
                e->y = y;
                e->invZ = RowInvZ(y) + f.dInvZdx * (x - kCentreX);
                e->uOverZ = e->invZ * (5.3f * (float)k + 0.01f * x);
                e->vOverZ = e->invZ * (0.17f * (float)y + 3.1f);
            };
            rendWalkEdge l{}, r{};
            at(x0, &l);
            at(x1, &r);
            f.lefts.push_back(l);
            f.rights.push_back(r);
            rendSpan s{};
            s.x = first;
            s.count = end - first;
            s.y = y;
            const float along = (float)first - x0;
            s.invZ = l.invZ + f.dInvZdx * along;
            s.uOverZ = l.uOverZ + f.dUZdx * along;
            s.vOverZ = l.vOverZ + f.dVZdx * along;
            f.spans.push_back(s);
            floor.spans++;
            floor.pixels += s.count;
        }
    }
    if (repeatShape)
        for (FloorFace& f : floor.faces)
            RepeatMiddleShape(&f, &floor.pixels);
    for (FloorFace& f : floor.faces)
        for (size_t i = 0; i + 1 < f.spans.size(); i++)
            f.spans[i].next = &f.spans[i + 1];
    return floor;
}

enum Path { DIRECT8, SPANBUF8, SPANBUF16 };
const char* const kPathNames[] = {"direct 8-bit", "span-buffer 8-bit", "span-buffer 16-bit"};

void Publish(const FloorFace& f)
{
    const FloorWorld& w = World();
    benchSpanFill_TextureLevel(rendRasterNoZ_faceState, w.texels.data());
    benchSpanFill_PerspSteps(rendRasterNoZ_faceState, f.dInvZdx, f.dUZdx, f.dVZdx);
    rendSpanBufFaceState& sb = rendRasterSpanBuf_faceState;
    benchSpanFill_TextureLevel(sb, w.texels.data());
    benchSpanFill_PerspSteps(sb, f.dInvZdx, f.dUZdx, f.dVZdx);
    sb.lightRow16 = w.light16.data() + 63 * 256;
}

void DrawFloor(const Floor& floor, Path path)
{
    for (const FloorFace& f : floor.faces) {
        Publish(f);
        if (path == DIRECT8) {
            // As a head's walk hands its rows over: prepared one by one, drawn in lists.
            rendRasterNoZ_Target target;
            if (!rendRasterNoZ_GetTarget(&target))
                return;
            rendRasterNoZ_Row rows[64];
            int n = 0;
            for (size_t i = 0; i < f.lefts.size(); i++) {
                if (rendRasterNoZ_PrepareRow(target, &f.lefts[i], &f.rights[i], false, &rows[n]) && ++n == 64) {
                    rendFillNoZ_aPerspUnlitRows[4](rows, n);
                    n = 0;
                }
            }
            if (n > 0)
                rendFillNoZ_aPerspUnlitRows[4](rows, n);
        } else {
            // As a span-draw callback draws a face: its whole list at once.
            (path == SPANBUF8 ? rendFillSpanBuf_Span8PerspUnlitList : rendFillSpanBuf_Span16PerspUnlitList)[4](
                f.spans.data());
        }
    }
}

// The classic portable filler: u and v by a division at the span's first
// pixel and every 16 pixels on, 16.16 steps in between, on 64 x 64 texels.
// put(i, texel index) takes each pixel.
template <typename Put>
inline void PortableSpan(const rendSpan& s, const FloorFace& f, Put put)
{
    float w = s.invZ, uz = s.uOverZ, vz = s.vOverZ;
    float z = 1.0f / w;
    float u = uz * z, v = vz * z;
    int i = 0;
    while (i < s.count) {
        const int n = s.count - i < 16 ? s.count - i : 16;
        w += f.dInvZdx * (float)n;
        uz += f.dUZdx * (float)n;
        vz += f.dVZdx * (float)n;
        z = 1.0f / w;
        const float u1 = uz * z, v1 = vz * z;
        uint32_t fu = (uint32_t)(int32_t)(u * 65536.0f), fv = (uint32_t)(int32_t)(v * 65536.0f);
        const int32_t du = (int32_t)((u1 - u) * 65536.0f) / n, dv = (int32_t)((v1 - v) * 65536.0f) / n;
        for (const int end = i + n; i < end; i++) {
            put(i, ((fv >> 10) & (63u << 6)) + ((fu >> 16) & 63u));
            fu += (uint32_t)du;
            fv += (uint32_t)dv;
        }
        u = u1;
        v = v1;
    }
}

void DrawPortable(const Floor& floor, Path path)
{
    FloorWorld& w = World();
    const uint8_t* tex = w.texels.data();
    const uint16_t* row16 = w.light16.data() + 63 * 256;
    for (const FloorFace& f : floor.faces)
        for (const rendSpan& s : f.spans) {
            if (path == SPANBUF16) {
                uint16_t* d = (uint16_t*)w.pixels16.data() + (size_t)s.y * kW + s.x;
                PortableSpan(s, f, [&](int i, uint32_t t) { d[i] = row16[tex[t]]; });
            } else {
                uint8_t* d = w.pixels8.data() + (size_t)s.y * kW + s.x;
                PortableSpan(s, f, [&](int i, uint32_t t) { d[i] = tex[t]; });
            }
        }
}

// The gather ceiling: the portable filler's texel indices, precomputed.
std::vector<uint32_t> GatherIndices(const Floor& floor)
{
    std::vector<uint32_t> out;
    for (const FloorFace& f : floor.faces)
        for (const rendSpan& s : f.spans)
            PortableSpan(s, f, [&](int, uint32_t t) { out.push_back(t); });
    return out;
}

void DrawGather(const Floor& floor, const std::vector<uint32_t>& indices, Path path)
{
    FloorWorld& w = World();
    const uint8_t* tex = w.texels.data();
    const uint16_t* row16 = w.light16.data() + 63 * 256;
    const uint32_t* idx = indices.data();
    for (const FloorFace& f : floor.faces)
        for (const rendSpan& s : f.spans) {
            if (path == SPANBUF16) {
                uint16_t* d = (uint16_t*)w.pixels16.data() + (size_t)s.y * kW + s.x;
                for (int i = 0; i < s.count; i++)
                    d[i] = row16[tex[*idx++]];
            } else {
                uint8_t* d = w.pixels8.data() + (size_t)s.y * kW + s.x;
                for (int i = 0; i < s.count; i++)
                    d[i] = tex[*idx++];
            }
        }
}

template <typename Fn>
double Timed(Fn fn)
{
    const auto t0 = benchClock::now();
    fn();
    benchmark::ClobberMemory();
    return benchSupport_Seconds(t0, benchClock::now());
}

void FloorSpans(benchmark::State& state, bool repeatShape)
{
    const Path path = (Path)state.range(0);
    const int meanLength = (int)state.range(1);
    FloorWorld& w = World();
    rendCamera_pCurrent = path == SPANBUF16 ? &w.camera16 : &w.camera8;
    const Floor floor = MakeFloor(meanLength, repeatShape);
    const Floor rows = MakeFloor(0);
    const std::vector<uint32_t> indices = GatherIndices(floor);
    // The fastest pass of each: what a busy machine adds to a pass falls out.
    double filler = 1e9, fillerRows = 1e9, portable = 1e9, portableRows = 1e9, gather = 1e9;
    for (auto _ : state) {
        filler = std::min(filler, Timed([&] { DrawFloor(floor, path); }));
        fillerRows = std::min(fillerRows, Timed([&] { DrawFloor(rows, path); }));
        portable = std::min(portable, Timed([&] { DrawPortable(floor, path); }));
        portableRows = std::min(portableRows, Timed([&] { DrawPortable(rows, path); }));
        gather = std::min(gather, Timed([&] { DrawGather(floor, indices, path); }));
    }
    const double spans = (double)floor.spans, pixels = (double)floor.pixels, rowPixels = (double)rows.pixels;
    const auto setup = [&](double shortTime, double rowTime) {
        return (shortTime - pixels * rowTime / rowPixels) / spans * 1e9;
    };
    const double fillerSetup = setup(filler, fillerRows), portableSetup = setup(portable, portableRows);
    state.counters["spans"] = spans;
    state.counters["mean_px"] = pixels / spans;
    state.counters["ns_per_span"] = filler / spans * 1e9;
    state.counters["setup_ns"] = fillerSetup;
    state.counters["portable_setup_ns"] = portableSetup;
    state.counters["setup_vs_portable"] = portableSetup != 0 ? fillerSetup / portableSetup : 0;
    state.counters["speed_vs_portable"] = portable / filler;
    state.counters["speed_vs_gather"] = gather / filler;
    state.counters["rows_speed_vs_portable"] = portableRows / fillerRows;
    state.SetItemsProcessed((int64_t)((double)state.iterations() * pixels));
    state.SetLabel(std::string(kPathNames[path]));
    rendCamera_pCurrent = nullptr;
}

void BM_FloorSpans(benchmark::State& state) { FloorSpans(state, false); }
void BM_FloorSpansRepeatedShape(benchmark::State& state) { FloorSpans(state, true); }

BENCHMARK(BM_FloorSpans)
    ->ArgNames({"path", "mean"})
    ->ArgsProduct({{DIRECT8, SPANBUF8, SPANBUF16}, {16, 40}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorSpansRepeatedShape)
    ->ArgNames({"path", "mean"})
    ->ArgsProduct({{DIRECT8, SPANBUF8, SPANBUF16}, {16}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
