// Load time of a generated resource set: 100 models of 512 vertices and 50
// materials read from memory, beside copying the same bytes as a baseline.
#include "General/stdCore.h"
#include "Render/rendMaterial.h"
#include "Render/rendModel.h"
#include "genRender.h"
#include "genText.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Sizes of the generated set: 100 models and 50 materials, each kept as a memory file under its
// own name.
const int kModels = 100;
const int kMaterials = 50;

// Holds the names loaded in each iteration and totalBytes, the summed size of every generated
// file, which turns iteration time into a byte rate.
struct LoadSet {
    std::vector<std::string> materialNames;
    std::vector<std::string> modelNames;
    size_t totalBytes = 0;
};

// Builds the set on the first call only. bReady makes later calls return the same statics at once,
// so both benchmarks load and copy one set.
const LoadSet& Prepare()
{
    static stdPlatformHooks hooks;
    static LoadSet set;
    static bool bReady = false;
    if (bReady)
        return set;
    // The memory-file layer goes into the hooks before startup, so the loads below read the
    // generated files rather than disk.
    stdCore_InitDefaultHooks(&hooks);
    genText_MemInstall(&hooks);
    stdCore_Startup(&hooks);
    for (int i = 0; i < kMaterials; i++) {
        // The last argument alternates between 0 and 1 with the material's index.
        const genBytes b = genMaterial_Build(genMaterial_Textured(64, 64, 4, i & 1));
        set.materialNames.push_back("m" + std::to_string(i) + ".mat");
        genText_MemPut(set.materialNames.back(), std::string(b.begin(), b.end()));
        set.totalBytes += b.size();
    }
    for (int i = 0; i < kModels; i++) {
        // Model i names material i % 50, so model 73 uses m23.mat and each material serves two
        // models.
        genModelSpec spec = genModel_Limits(512, 64, 3, set.materialNames[i % kMaterials]);
        // Enough faces to reach every vertex.
        genModelFace face = spec.geosets[0][0].faces[0];
        // The generated faces are replaced by triangles over consecutive vertices, (0,1,2),
        // (3,4,5) and so on while f + 2 < 512, giving 170 faces. Each corner's second index wraps
        // at 64.
        spec.geosets[0][0].faces.clear();
        for (int f = 0; f + 2 < 512; f += 3) {
            face.corners = {{f, f % 64}, {f + 1, (f + 1) % 64}, {f + 2, (f + 2) % 64}};
            spec.geosets[0][0].faces.push_back(face);
        }
        const std::string text = genModel_Text(spec);
        set.modelNames.push_back("o" + std::to_string(i) + ".3do");
        genText_MemPut(set.modelNames.back(), text);
        set.totalBytes += text.size();
    }
    bReady = true;
    return set;
}

void BM_LoadResourceSet(benchmark::State& state)
{
    const LoadSet& set = Prepare();
    for (auto _ : state) {
        // Materials are loaded before any model and freed only after every model has been loaded
        // and freed.
        std::vector<rendMaterial*> materials;
        for (const std::string& name : set.materialNames)
            materials.push_back(rendMaterial_Load(name.c_str(), 0, 0));
        for (const std::string& name : set.modelNames) {
            rendModel* model = rendModel_Load(name.c_str());
            benchmark::DoNotOptimize(model);
            rendModel_Free(model);
        }
        for (rendMaterial* m : materials)
            rendMaterial_Free(m);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)set.totalBytes);
}
BENCHMARK(BM_LoadResourceSet)->Unit(benchmark::kMillisecond);

// Baseline: copying the same number of bytes.
void BM_CopySameBytes(benchmark::State& state)
{
    const LoadSet& set = Prepare();
    // The source is sized to totalBytes, so both benchmarks report the same bytes per iteration.
    std::vector<char> src(set.totalBytes, 1), dst(set.totalBytes);
    for (auto _ : state) {
        memcpy(dst.data(), src.data(), src.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)set.totalBytes);
}
BENCHMARK(BM_CopySameBytes)->Unit(benchmark::kMillisecond);

} // namespace
