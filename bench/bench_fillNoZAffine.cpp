// Affine span fillers of the no-z path: pixels per second of each family's W64
// member and generic member (and the 16-bit rows of the opaque heads) on spans
// of 16, 40 and 320 pixels, timed in the same run as a memset / uint16 fill of
// the same pixels and an indexed-gather loop (texel then light-row lookups over
// precomputed indices, the ceiling of a lookup-bound loop). Ratios are
// filler time / baseline time.
#include <benchmark/benchmark.h>

#include "benchNoZFill.h"

namespace {

const benchNoZFillers kAffine = {
    {rendFillNoZ_aAffineUnlit, rendFillNoZ_aAffineFlat, rendFillNoZ_aAffineGouraud},
    {rendRasterNoZ_AffineUnlitSpan16, rendRasterNoZ_AffineFlatSpan16, rendRasterNoZ_AffineGouraudSpan16},
};

struct BenchWorld : benchSpanTargets {
    BenchWorld() { benchSpanFill_TextureLevel(rendRasterNoZ_faceState, texels.data()); }
};

void BM_AffineFill(benchmark::State& state)
{
    static BenchWorld world;
    const benchFillerTimes t = benchNoZFill_Time(state, world, kAffine, false, false);
    benchSpanFill_ReportRatios(state, t, (int)state.range(2));
}
BENCHMARK(BM_AffineFill)->Apply(benchNoZFill_Args);

} // namespace
