// The demo's textured materials ("mat\*.mat"), drawn procedurally in the
// designed palette with their mip-maps: stone blocks, flagstones, riveted
// plates, planks, floor tiles, a sky, a door, a lift, an exit panel, a secret
// wall, crates and the small skins of figures, weapons and blades. Their
// widths run from 8 to 256 texels, so every width the span fillers
// specialise on is drawn.
#pragma once
#include "genCore.h"
#include "genDemoPalette.h"

#include <functional>

struct genLevel;
#include <string>
#include <vector>

struct genDemoMaterial {
    const char* name; // file name in "mat\"
    int width, height;
    std::vector<genDemoRamp> ramps; // the mip-maps keep to these
    // Texel (x, y) of the top level as a palette entry.
    std::function<uint8_t(int x, int y)> texel;
};

const std::vector<genDemoMaterial>& genDemo_Materials();
// The texels of every mip level, the top first (numMips levels, each half the one before).
std::vector<uint8_t> genDemo_MipTexels(const genDemoMaterial& m, int numMips);
// A tileable value noise in [0, 1] with `period` cells over `size` texels.
float genDemo_Noise(int x, int y, int size, int period, uint32_t seed);
// Hash of (x, y, seed) in [0, 1).
float genDemo_Hash(int x, int y, uint32_t seed);
// Gives a level the demo's colormap and materials in place of the test
// fixtures' (wall.mat: stone, dflt.mat: flagstones, solid.mat: plates).
void genDemo_Restyle(genLevel* level);
