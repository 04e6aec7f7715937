// The demo's designed palette and the colormap built from it.
#include "genDemoPalette.h"

#include <algorithm>
#include <cmath>

namespace {

struct Rgb {
    float r, g, b;
};

// The fixed block 1..31 and the fixed entries above it. The map screen draws
// its height bands in 24, 25, 26, 18, 10, 19, 27, 28, 20, 21, 22: a spectrum
// from deep blue (low) to pale red (high).
struct Fixed {
    int index;
    Rgb colour;
};
// Each listed index is marked fixed, so the ramp filling skips it. Entry 0 is not listed and stays
// black because the palette starts zeroed.
const Fixed kFixed[] = {
    {1, {235, 60, 45}},    {2, {60, 210, 80}},    {3, {70, 130, 255}},   {4, {240, 220, 70}},
    {5, {70, 220, 230}},   {6, {240, 50, 40}},    {7, {255, 235, 90}},   {8, {18, 24, 38}},
    {9, {34, 46, 70}},     {10, {60, 200, 120}},  {11, {255, 205, 40}},  {12, {96, 118, 160}},
    {13, {245, 245, 240}}, {14, {170, 172, 180}}, {15, {10, 10, 14}},    {16, {22, 22, 26}},
    {17, {255, 140, 30}},  {18, {50, 190, 190}},  {19, {120, 210, 70}},  {20, {240, 110, 40}},
    {21, {230, 60, 50}},   {22, {250, 200, 200}}, {23, {220, 90, 200}},  {24, {30, 60, 170}},
    {25, {40, 100, 210}},  {26, {50, 150, 225}},  {27, {200, 210, 60}},  {28, {240, 170, 50}},
    {29, {80, 225, 95}},   {30, {120, 24, 20}},   {31, {60, 110, 255}},  {44, {200, 200, 212}},
    {48, {210, 255, 210}}, {55, {70, 130, 255}},  {56, {250, 200, 60}},  {105, {250, 200, 60}},
    {114, {255, 80, 40}},  {116, {255, 190, 130}}, {208, {255, 150, 40}}, {225, {255, 240, 120}}, {227, {250, 200, 80}},
    {251, {255, 225, 60}}, {255, {255, 255, 255}},
};

struct RampSpec {
    genDemoRamp ramp;
    int size;
    std::vector<Rgb> stops; // darkest first, spread evenly over the ramp
};
// The ramps are filled in this order, upward from entry 32. Their sizes sum to 212. The range
// 32..254 holds 223 entries, and 11 of them are fixed (44, 48, 55, 56, 105, 114, 116, 208, 225,
// 227, 251), which leaves exactly 212.
const RampSpec kRamps[] = {
    {genDemoRamp::Grey, 20, {{8, 8, 10}, {120, 120, 126}, {240, 240, 245}}},
    {genDemoRamp::Stone, 20, {{14, 12, 10}, {104, 96, 84}, {206, 196, 176}}},
    {genDemoRamp::Metal, 18, {{10, 12, 18}, {88, 98, 116}, {205, 218, 238}}},
    {genDemoRamp::Wood, 18, {{20, 10, 4}, {122, 74, 36}, {226, 176, 114}}},
    {genDemoRamp::Skin, 12, {{44, 22, 14}, {178, 118, 84}, {252, 214, 184}}},
    {genDemoRamp::Cloth, 12, {{22, 6, 8}, {124, 30, 28}, {214, 96, 80}}},
    {genDemoRamp::Foliage, 12, {{6, 20, 6}, {56, 120, 36}, {160, 226, 96}}},
    {genDemoRamp::Fire, 16, {{70, 4, 0}, {230, 70, 0}, {255, 200, 60}, {255, 255, 230}}},
    {genDemoRamp::Sky, 16, {{12, 22, 64}, {70, 120, 210}, {170, 205, 255}, {236, 244, 255}}},
    {genDemoRamp::Tile, 16, {{26, 10, 6}, {150, 70, 40}, {214, 124, 80}, {244, 196, 156}}},
    {genDemoRamp::Gold, 16, {{44, 28, 4}, {176, 120, 24}, {252, 204, 80}, {255, 248, 210}}},
    {genDemoRamp::Teal, 12, {{0, 32, 32}, {30, 170, 160}, {90, 240, 220}, {210, 255, 248}}},
    {genDemoRamp::Blue, 12, {{6, 10, 30}, {40, 64, 130}, {100, 140, 220}, {190, 214, 255}}},
    {genDemoRamp::Red, 12, {{34, 4, 4}, {170, 24, 20}, {240, 60, 44}, {255, 176, 160}}},
};

// Interpolates linearly between evenly spaced stops; it needs at least two stops. The segment
// index is clamped to the last pair, so t = 1 gives the last stop. For example, with three stops
// and t = 0.75, at = 1.5, i = 1 and f = 0.5, which lands halfway between stops 1 and 2. With t =
// 1, at = 2, i = min(2, 1) = 1 and f = 1, so the result is exactly stop 2.
Rgb Along(const std::vector<Rgb>& stops, float t)
{
    const float at = t * (float)(stops.size() - 1);
    const int i = std::min((int)at, (int)stops.size() - 2);
    const float f = at - (float)i;
    return {stops[i].r + (stops[i + 1].r - stops[i].r) * f, stops[i].g + (stops[i + 1].g - stops[i].g) * f,
            stops[i].b + (stops[i + 1].b - stops[i].b) * f};
}

// The palette holds three bytes per entry. Each ramps vector lists that ramp's entries darkest
// first. rampIndices is what genDemo_Nearest searches, so it never returns a fixed entry.
struct Built {
    std::array<uint8_t, 768> palette{};
    std::vector<uint8_t> ramps[(int)genDemoRamp::Count];
    std::vector<uint8_t> rampIndices; // every entry of every ramp
    bool fixed[256] = {};
};

const Built& Palette()
{
    // Built once, on the first call, as a function-local static; every accessor below shares this
    // one table.
    static const Built built = [] {
        Built b;
        b.fixed[0] = true;
        for (int i = 1; i < 32; i++)
            b.fixed[i] = true;
        for (const Fixed& f : kFixed) {
            b.fixed[f.index] = true;
            b.palette[3 * f.index] = (uint8_t)f.colour.r;
            b.palette[3 * f.index + 1] = (uint8_t)f.colour.g;
            b.palette[3 * f.index + 2] = (uint8_t)f.colour.b;
        }
        // A single cursor runs across all ramps, so each ramp takes the next free entries after
        // the previous ramp's.
        int next = 32;
        for (const RampSpec& spec : kRamps) {
            for (int k = 0; k < spec.size; k++) {
                while (next < 255 && b.fixed[next])
                    next++;
                if (next >= 255)
                    break; // the ramps are sized to fit: never reached
                // Uses k / (size - 1), so the first entry is the darkest stop and the last is the
                // brightest. For example, Grey's 20th entry (k = 19) gets t = 1 and so (240, 240,
                // 245).
                const Rgb c = Along(spec.stops, spec.size > 1 ? (float)k / (float)(spec.size - 1) : 1.0f);
                b.palette[3 * next] = (uint8_t)std::lround(c.r);
                b.palette[3 * next + 1] = (uint8_t)std::lround(c.g);
                b.palette[3 * next + 2] = (uint8_t)std::lround(c.b);
                b.ramps[(int)spec.ramp].push_back((uint8_t)next);
                b.rampIndices.push_back((uint8_t)next);
                next++;
            }
        }
        return b;
    }();
    return built;
}

// Squared distance weighted toward green, since green differences count most here. No square root
// is taken because it is only compared.
float Distance(const std::array<uint8_t, 768>& p, int i, float r, float g, float b)
{
    const float dr = p[3 * i] - r, dg = p[3 * i + 1] - g, db = p[3 * i + 2] - b;
    return 0.30f * dr * dr + 0.59f * dg * dg + 0.11f * db * db;
}

// Empty candidates yield 0. The strict < keeps the earliest candidate on a tie.
uint8_t NearestAmong(const std::vector<uint8_t>& candidates, float r, float g, float b)
{
    const std::array<uint8_t, 768>& p = Palette().palette;
    float best = 3.4e38f;
    uint8_t bestIndex = candidates.empty() ? 0 : candidates[0];
    for (uint8_t i : candidates) {
        const float d = Distance(p, i, r, g, b);
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    return bestIndex;
}

} // namespace

const std::array<uint8_t, 768>& genDemo_Palette() { return Palette().palette; }

genBytes genDemo_PaletteBytes() { return genBytes(genDemo_Palette().begin(), genDemo_Palette().end()); }

const std::vector<uint8_t>& genDemo_Ramp(genDemoRamp ramp) { return Palette().ramps[(int)ramp]; }

uint8_t genDemo_Shade(genDemoRamp ramp, float t)
{
    const std::vector<uint8_t>& r = genDemo_Ramp(ramp);
    const float clamped = std::clamp(t, 0.0f, 1.0f);
    // Rounds to the nearest entry. For example, on a 12-entry ramp t = 0.5 gives lround(5.5) = 6.
    return r[std::min(r.size() - 1, (size_t)std::lround(clamped * (float)(r.size() - 1)))];
}

uint8_t genDemo_Nearest(float r, float g, float b) { return NearestAmong(Palette().rampIndices, r, g, b); }

// Candidates are joined in argument order, so on a tie the earlier ramp's entry wins.
uint8_t genDemo_NearestIn(const std::vector<genDemoRamp>& ramps, float r, float g, float b)
{
    std::vector<uint8_t> candidates;
    for (genDemoRamp ramp : ramps)
        candidates.insert(candidates.end(), genDemo_Ramp(ramp).begin(), genDemo_Ramp(ramp).end());
    return NearestAmong(candidates, r, g, b);
}

// Indices outside 0..255 are false. Entry 0 and every fixed entry are true. Otherwise it searches
// the three glowing ramps linearly.
bool genDemo_IsFullBright(int index)
{
    if (index < 0 || index > 255)
        return false;
    if (Palette().fixed[index])
        return true;
    for (genDemoRamp ramp : {genDemoRamp::Fire, genDemoRamp::Gold, genDemoRamp::Teal})
        for (uint8_t i : genDemo_Ramp(ramp))
            if (i == index)
                return true;
    return false;
}

namespace {
genColormapSpec BuildColormap()
{
    const std::array<uint8_t, 768>& p = genDemo_Palette();
    genColormapSpec spec;
    spec.flags = 1;
    spec.palette = p;
    spec.light.resize(64 * 256);
    // Light row `level` scales each colour by level / 63 and then takes the nearest ramp entry, so
    // row 0 maps every darkened entry to a ramp's darkest shade. Entry 0, row 63 and the
    // full-bright entries map to themselves.
    for (int i = 0; i < 256; i++)
        for (int level = 0; level < 64; level++) {
            const float f = (float)level / 63.0f;
            spec.light[level * 256 + i] = i == 0 || level == 63 || genDemo_IsFullBright(i)
                                              ? (uint8_t)i
                                              : genDemo_Nearest(p[3 * i] * f, p[3 * i + 1] * f, p[3 * i + 2] * f);
        }
    // Half-opaque blends, the table symmetric; blends of like colours repeat,
    // so a cache of 5-bit cells keeps the generator quick.
    std::vector<int16_t> cache(32 * 32 * 32, -1);
    spec.translucency.resize(65536);
    // Only pairs with d >= s are computed, and each result is written to both halves of the table.
    for (int s = 0; s < 256; s++)
        for (int d = s; d < 256; d++) {
            const int r = (p[3 * s] + p[3 * d]) / 2, g = (p[3 * s + 1] + p[3 * d + 1]) / 2,
                      b = (p[3 * s + 2] + p[3 * d + 2]) / 2;
            // Uses 5 bits per channel, giving 32768 cells. The nearest colour is taken at the
            // cell's centre: r = 100 falls in cell 12, whose centre is 96 + 4 = 100. So every
            // blend in a cell shares one answer.
            int16_t& cell = cache[(size_t)(r >> 3) << 10 | (size_t)(g >> 3) << 5 | (size_t)(b >> 3)];
            if (cell < 0)
                cell = genDemo_Nearest((float)((r & ~7) + 4), (float)((g & ~7) + 4), (float)((b & ~7) + 4));
            spec.translucency[s * 256 + d] = spec.translucency[d * 256 + s] = (uint8_t)cell;
        }
    return spec;
}
} // namespace

genColormapSpec genDemo_Colormap()
{
    // Built once; each call returns a copy of the stored spec.
    static const genColormapSpec built = BuildColormap();
    return built;
}

namespace {
bool WriteDemo(const std::string& folder)
{
    // Writes the built colormap bytes under the output folder and reports whether the write
    // succeeded.
    return genCore_WriteFile(folder + "/misc/cmp/demo.cmp", genColormap_Build(genDemo_Colormap()));
}
GEN_DEMO("demo colormap", 40, WriteDemo);
} // namespace
