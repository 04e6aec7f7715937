// The 16-bit-to-index table of a translucent colormap built at load, beside
// the plain nearest-colour search over every value that gives the same bytes.
#include "General/stdColor.h"
#include "General/stdCore.h"
#include "benchSupport.h"
#include "Render/rendColormap.h"
#include "genRender.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

const std::array<uint8_t, 768>& Palette()
{
    benchSupport_StartCore();
    static const std::array<uint8_t, 768> palette = genColormap_DemoPalette();
    return palette;
}

void BM_BuildRgbToIndex(benchmark::State& state)
{
    const std::array<uint8_t, 768>& palette = Palette();
    std::vector<uint8_t> table(65536);
    for (auto _ : state) {
        rendColormap_BuildRgbToIndex(table.data(), palette.data(), &rendColormap_colorFormat16);
        benchmark::DoNotOptimize(table.data());
    }
}
BENCHMARK(BM_BuildRgbToIndex)->Unit(benchmark::kMillisecond);

// Baseline: the nearest entry among 1..254 searched for each of the 65536 values.
void BM_PlainNearestSearch(benchmark::State& state)
{
    const std::array<uint8_t, 768>& palette = Palette();
    std::vector<uint8_t> table(65536);
    for (auto _ : state) {
        for (uint32_t v = 0; v < 65536; v++)
            table[v] = (uint8_t)(stdColor_FindClosestIndex(palette.data() + 3, 254, (float)((v >> 11) << 3),
                                                           (float)(((v >> 5) & 63) << 2), (float)((v & 31) << 3)) +
                                 1);
        benchmark::DoNotOptimize(table.data());
    }
}
BENCHMARK(BM_PlainNearestSearch)->Unit(benchmark::kMillisecond);

} // namespace
