// Perspective span fillers of the no-z path: pixels per second of each family's
// W64 member and generic member (and the 16-bit rows of the opaque heads) on
// spans of 16, 40 and 320 pixels, timed in the same run as a memset / uint16
// fill of the same pixels, an indexed-gather loop (texel then light-row lookups
// over precomputed indices, the ceiling of a lookup-bound loop) and the generic
// member. Ratios are speeds: baseline time / filler time (the 8-bit unlit W64
// member aims at 0.5 or more of the gather loop at 40 and 320 pixels and 0.3
// at 16, and at least 1.0 of the generic member).
#include <benchmark/benchmark.h>

#include "benchNoZFill.h"

namespace {

const benchNoZFillers kPersp = {
    {rendFillNoZ_aPerspUnlit, rendFillNoZ_aPerspFlat, rendFillNoZ_aPerspGouraud},
    {rendRasterNoZ_PerspUnlitSpan16, rendRasterNoZ_PerspFlatSpan16, rendRasterNoZ_PerspGouraudSpan16},
};

struct BenchWorld : benchSpanTargets {
    BenchWorld()
    {
        benchSpanFill_TextureLevel(rendRasterNoZ_faceState, texels.data());
        benchSpanFill_PerspSteps(rendRasterNoZ_faceState, 0.0001f, 0.03f, -0.01f);
    }
};

void BM_PerspFill(benchmark::State& state)
{
    static BenchWorld world;
    const benchFillerTimes t = benchNoZFill_Time(state, world, kPersp, true, true);
    benchSpanFill_ReportSpeeds(state, t, (int)state.range(2));
}
BENCHMARK(BM_PerspFill)->Apply(benchNoZFill_Args);

} // namespace
