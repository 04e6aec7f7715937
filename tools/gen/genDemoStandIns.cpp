// Stand-ins for the demo episode's colormap and materials: copies of the test
// materials under the names the demo levels use, so the levels load before
// the real textures arrive.
#include "genDemo.h"
#include "genRender.h"

namespace {

bool WriteStandIns(const std::string& folder)
{
    bool ok = genCore_WriteFile(folder + "/misc/cmp/demo.cmp",
                                genColormap_Build(genColormap_FromPalette(genColormap_DemoPalette(), 0)));
    for (int i = 0; i < GENDEMO_NUM_MATERIALS; i++) {
        const bool keyed = i == GENDEMO_CRATE;
        genMaterialSpec spec = i == GENDEMO_SKY ? genMaterial_Solid({(uint32_t)(100 + i)})
                                                : genMaterial_Textured(16, 16, 1, keyed);
        ok &= genCore_WriteFile(folder + "/mat/" + genDemo_aMaterials[i], genMaterial_Build(spec));
        ok &= genCore_WriteFile(folder + "/3do/mat/" + genDemo_aMaterials[i], genMaterial_Build(spec));
    }
    for (const char* held : {"figure.mat", "weapon.mat", "blade.mat"}) {
        ok &= genCore_WriteFile(folder + "/mat/" + held, genMaterial_Build(genMaterial_Textured(16, 16, 1, false)));
        ok &= genCore_WriteFile(folder + "/3do/mat/" + held, genMaterial_Build(genMaterial_Textured(16, 16, 1, false)));
    }
    return ok;
}
GEN_DEMO("demo stand-ins", 39, WriteStandIns);

} // namespace
