// Stand-ins for the demo episode's colormap and materials: copies of the test
// materials under the names the demo levels use, so the levels load before
// the real textures arrive.
#include "genDemo.h"
#include "genRender.h"

namespace {

// A 16 x 16 texture of one hue ramp of the demo palette (1 red, 2 green,
// 3 blue, 4 yellow, 5 cyan, 6 magenta, 7 brown; the grey ramp 0 takes no
// light in the stand-in colormap): bricks, or a checker when `checker`.
genMaterialSpec StandIn(int ramp, bool checker)
{
    genMaterialSpec spec = genMaterial_Textured(16, 16, 1, false);
    std::vector<uint8_t>& texels = spec.textures[0].texels;
    for (int v = 0; v < 16; v++)
        for (int u = 0; u < 16; u++) {
            const bool line = checker ? ((u / 4 + v / 4) & 1) != 0 : (v % 8 == 0 || (u + (v / 8) * 8) % 16 == 0);
            texels[(size_t)v * 16 + u] = (uint8_t)(1 + 32 * ramp + (line ? 12 : 22 + (u * 7 + v * 3) % 5));
        }
    return spec;
}

bool WriteStandIns(const std::string& folder)
{
    bool ok = genCore_WriteFile(folder + "/misc/cmp/demo.cmp",
                                genColormap_Build(genColormap_FromPalette(genColormap_DemoPalette(), 0)));
    struct Look {
        const char* name;
        int ramp;
        bool checker;
    };
    const Look looks[] = {
        {"stone.mat", 7, false}, {"stonefloor.mat", 7, true}, {"metal.mat", 3, true},  {"wood.mat", 7, false},
        {"tile.mat", 5, true},   {"sky.mat", 3, false},       {"door.mat", 7, true},   {"lift.mat", 4, true},
        {"exit.mat", 2, true},   {"secret.mat", 6, true},     {"crate.mat", 4, false}, {"figure.mat", 1, true},
        {"weapon.mat", 3, true}, {"blade.mat", 5, false},
    };
    for (const Look& look : looks) {
        const genBytes bytes = genMaterial_Build(StandIn(look.ramp, look.checker));
        ok &= genCore_WriteFile(folder + "/mat/" + look.name, bytes);
        ok &= genCore_WriteFile(folder + "/3do/mat/" + look.name, bytes);
    }
    return ok;
}
GEN_DEMO("demo stand-ins", 39, WriteStandIns);

} // namespace
