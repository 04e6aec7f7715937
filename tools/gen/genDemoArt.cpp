// The demo's procedural materials in the designed palette.
#include "genDemoArt.h"

#include "genBlade.h"
#include "genLevel.h"
#include "genRender.h"

#include <algorithm>
#include <cmath>
#include <set>

float genDemo_Hash(int x, int y, uint32_t seed)
{
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (float)(h & 0xFFFFFF) / 16777216.0f;
}

float genDemo_Noise(int x, int y, int size, int period, uint32_t seed)
{
    const float cell = (float)size / (float)period;
    const float fx = (float)x / cell, fy = (float)y / cell;
    const int x0 = (int)std::floor(fx), y0 = (int)std::floor(fy);
    const float tx = fx - (float)x0, ty = fy - (float)y0;
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    auto at = [&](int cx, int cy) { return genDemo_Hash(((cx % period) + period) % period, ((cy % period) + period) % period, seed); };
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

namespace {

// Two octaves of noise over a square texture of `size`.
float Grain(int x, int y, int size, uint32_t seed)
{
    return 0.65f * genDemo_Noise(x, y, size, 4, seed) + 0.35f * genDemo_Noise(x, y, size, 16, seed + 1);
}

// Stone blocks in running bond: blocks of bw x bh with a two-texel mortar
// joint, each block its own shade, lit from the top left.
float BlockShade(int x, int y, int size, int bw, int bh, uint32_t seed)
{
    const int row = y / bh;
    const int shifted = (x + (row % 2) * bw / 2) % size;
    const int col = shifted / bw;
    const int inX = shifted % bw, inY = y % bh;
    if (inX < 2 || inY < 2)
        return 0.12f + 0.08f * genDemo_Hash(x, y, seed);
    float t = 0.38f + 0.22f * genDemo_Hash(col, row, seed) + 0.3f * (Grain(x, y, size, seed) - 0.5f);
    if (inX == 2 || inY == 2)
        t += 0.18f; // the lit edge
    if (inX == bw - 1 || inY == bh - 1)
        t -= 0.12f;
    return t;
}

uint8_t Stone(int x, int y) { return genDemo_Shade(genDemoRamp::Stone, BlockShade(x, y, 128, 32, 16, 11)); }

uint8_t StoneFloor(int x, int y)
{
    // Flagstones of 32 x 32 with every other row shifted by a quarter.
    const int row = y / 32;
    const int sx = (x + (row % 2) * 8) % 128;
    const int inX = sx % 32, inY = y % 32;
    if (inX < 1 || inY < 1)
        return genDemo_Shade(genDemoRamp::Grey, 0.08f);
    float t = 0.32f + 0.25f * genDemo_Hash(sx / 32, row, 23) + 0.35f * (Grain(x, y, 128, 29) - 0.5f);
    if (inX == 1 || inY == 1)
        t += 0.12f;
    return genDemo_Shade(genDemoRamp::Stone, t);
}

bool Rivet(int x, int y, int cx, int cy) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 2; }

uint8_t Metal(int x, int y)
{
    // One plate per tile, a seam round it and rivets in its corners and along its sides.
    if (x == 0 || y == 0)
        return genDemo_Shade(genDemoRamp::Metal, 0.08f);
    if (x == 63 || y == 63)
        return genDemo_Shade(genDemoRamp::Metal, 0.6f);
    for (int cx : {5, 32, 58})
        for (int cy : {5, 32, 58})
            if ((cx != 32 || cy != 32) && Rivet(x, y, cx, cy))
                return genDemo_Shade(genDemoRamp::Metal, (x < cx || y < cy) ? 0.9f : 0.35f);
    const float brushed = genDemo_Noise(x, y * 8, 64, 2, 31) * 0.15f + genDemo_Hash(0, y, 37) * 0.1f;
    return genDemo_Shade(genDemoRamp::Metal, 0.42f + brushed);
}

uint8_t Wood(int x, int y)
{
    // Planks 16 texels high, their butt joints at places of their own.
    const int plank = y / 16, inY = y % 16;
    const int joint = (int)(genDemo_Hash(plank, 0, 41) * 128);
    if (inY == 0 || x == joint)
        return genDemo_Shade(genDemoRamp::Wood, 0.05f);
    const float grain = std::sin((float)y * 1.7f + 6.0f * genDemo_Noise(x, y, 128, 4, 43 + plank)) * 0.5f + 0.5f;
    float t = 0.35f + 0.18f * genDemo_Hash(plank, 1, 47) + 0.2f * grain;
    if (inY == 1)
        t += 0.15f;
    if (inY == 15)
        t -= 0.12f;
    return genDemo_Shade(genDemoRamp::Wood, t);
}

uint8_t Tile(int x, int y)
{
    const int inX = x % 16, inY = y % 16;
    if (inX == 0 || inY == 0)
        return genDemo_Shade(genDemoRamp::Grey, 0.55f);
    const bool dark = ((x / 16) + (y / 16)) % 2 == 1;
    float t = (dark ? 0.42f : 0.62f) + 0.08f * (genDemo_Hash(x, y, 53) - 0.5f);
    if (inX == 1 || inY == 1)
        t += 0.1f;
    return genDemo_Shade(genDemoRamp::Tile, t);
}

uint8_t Sky(int x, int y)
{
    // Deep blue above to pale at the horizon (the bottom rows), with clouds.
    const float height = 1.0f - (float)y / 127.0f;
    const float cloud = 0.6f * genDemo_Noise(x, y * 2, 256, 8, 61) + 0.4f * genDemo_Noise(x, y * 2, 256, 16, 67);
    if (cloud > 0.62f)
        return genDemo_Shade(genDemoRamp::Grey, 0.7f + (cloud - 0.62f) * 1.2f);
    return genDemo_Shade(genDemoRamp::Sky, 0.85f - 0.6f * height + 0.1f * cloud);
}

uint8_t Door(int x, int y)
{
    // A steel frame round two recessed panels either side of a centre seam.
    if (x < 4 || x >= 60 || y < 4 || y >= 124)
        return genDemo_Shade(genDemoRamp::Metal, (x < 2 || y < 2) ? 0.75f : 0.5f);
    if (x == 31 || x == 32)
        return genDemo_Shade(genDemoRamp::Metal, x == 31 ? 0.08f : 0.6f);
    const bool panel = (x >= 9 && x <= 26) || (x >= 37 && x <= 54);
    const bool panelRow = (y >= 12 && y <= 58) || (y >= 70 && y <= 116);
    if (panel && panelRow) {
        const bool lit = x == 9 || x == 37 || y == 12 || y == 70;
        return genDemo_Shade(genDemoRamp::Metal, lit ? 0.22f : 0.3f + 0.1f * genDemo_Hash(x, y, 71));
    }
    if (Rivet(x, y, 16, 64) || Rivet(x, y, 47, 64))
        return genDemo_Shade(genDemoRamp::Gold, 0.6f);
    return genDemo_Shade(genDemoRamp::Metal, 0.55f + 0.08f * genDemo_Noise(x, y, 64, 4, 73));
}

uint8_t Lift(int x, int y)
{
    // A tread plate with a yellow and black striped edge.
    if (x < 6 || x >= 58 || y < 6 || y >= 58)
        return ((x + y) / 6) % 2 ? genDemo_Shade(genDemoRamp::Gold, 0.55f) : genDemo_Shade(genDemoRamp::Grey, 0.05f);
    const int dx = (x + (y / 8) * 4) % 8, dy = y % 8;
    if ((dx == 2 || dx == 3) && dy >= 2 && dy <= 5)
        return genDemo_Shade(genDemoRamp::Metal, dx == 2 ? 0.85f : 0.3f);
    return genDemo_Shade(genDemoRamp::Metal, 0.45f + 0.06f * genDemo_Hash(x, y, 79));
}

uint8_t Exit(int x, int y)
{
    // A glowing panel with an arrow pointing up, in a dark steel rim.
    if (x < 2 || x >= 30 || y < 2 || y >= 30)
        return genDemo_Shade(genDemoRamp::Metal, 0.3f);
    const float dx = (float)x - 15.5f, dy = (float)y - 15.5f;
    const bool head = y >= 7 && y <= 15 && std::fabs(dx) <= (float)(y - 7);
    const bool shaft = y > 15 && y <= 25 && std::fabs(dx) <= 3.0f;
    if (head || shaft)
        return genDemo_Shade(genDemoRamp::Teal, 1.0f);
    const float glow = 1.0f - std::sqrt(dx * dx + dy * dy) / 20.0f;
    return genDemo_Shade(genDemoRamp::Teal, 0.25f + 0.5f * glow);
}

uint8_t Secret(int x, int y)
{
    // The stone wall with a faint carved ring on one block.
    const float dx = (float)x - 80.0f, dy = (float)y - 40.0f;
    const float r = std::sqrt(dx * dx + dy * dy);
    if (r > 3.5f && r < 5.0f)
        return genDemo_Shade(genDemoRamp::Stone, BlockShade(x, y, 128, 32, 16, 11) - 0.1f);
    return Stone(x, y);
}

uint8_t Crate(int x, int y)
{
    // Planks in a frame with a diagonal brace.
    if (x < 3 || x >= 29 || y < 3 || y >= 29 || std::abs(x - y) <= 1)
        return genDemo_Shade(genDemoRamp::Wood, (x < 1 || y < 1) ? 0.85f : 0.62f);
    if (y % 7 == 0)
        return genDemo_Shade(genDemoRamp::Wood, 0.12f);
    return genDemo_Shade(genDemoRamp::Wood, 0.38f + 0.12f * genDemo_Noise(x, y, 32, 4, 83));
}

// A face over a tunic with a belt: the enemies' red, each look of the
// players' its own colour.
template <genDemoRamp kTunic> uint8_t Dressed(int x, int y)
{
    if (y < 5)
        return genDemo_Shade(genDemoRamp::Skin, (x == 5 || x == 10) && y == 2 ? 0.1f : 0.6f + 0.05f * (float)(y % 2));
    if (y == 10)
        return genDemo_Shade(genDemoRamp::Wood, 0.2f);
    return genDemo_Shade(kTunic, 0.45f + 0.15f * genDemo_Hash(x, y, 89));
}

uint8_t Figure(int x, int y) { return Dressed<genDemoRamp::Cloth>(x, y); }

uint8_t Weapon(int x, int y)
{
    const float t = 0.3f + 0.4f * (float)(15 - y) / 15.0f + ((x + y) % 5 == 0 ? 0.2f : 0.0f);
    return genDemo_Shade(genDemoRamp::Metal, t);
}

uint8_t Glove(int x, int y)
{
    // Leather with a seam down its middle and a darker cuff.
    if (x == 8)
        return genDemo_Shade(genDemoRamp::Wood, 0.15f);
    const float cuff = y >= 12 ? -0.12f : 0.0f;
    return genDemo_Shade(genDemoRamp::Wood, 0.5f + cuff + 0.12f * genDemo_Noise(x, y, 16, 4, 97));
}

uint8_t Vial(int x, int y)
{
    // Red glass with a pale glint and a dark stopper at the top.
    if (y < 3)
        return genDemo_Shade(genDemoRamp::Wood, 0.25f);
    return genDemo_Shade(genDemoRamp::Red, x == 3 && y > 4 && y < 12 ? 0.95f : 0.55f + 0.02f * (float)(y % 3));
}

uint8_t Cell(int x, int y)
{
    // A glowing core in a metal frame.
    if (x < 2 || y < 2 || x > 13 || y > 13)
        return genDemo_Shade(genDemoRamp::Metal, 0.55f);
    return genDemo_Shade(genDemoRamp::Teal, 0.6f + 0.3f * genDemo_Noise(x, y, 16, 4, 101));
}

uint8_t Rune(int x, int y)
{
    // A gold tablet with a swift mark cut into it.
    const bool mark = (x == y || x == y + 4 || x + y == 15) && x > 2 && x < 13;
    return genDemo_Shade(genDemoRamp::Gold, mark ? 0.25f : 0.7f + 0.1f * genDemo_Hash(x, y, 103));
}

uint8_t Blade(int x, int y) { return genDemo_Shade(genDemoRamp::Grey, 0.82f + 0.02f * (float)((x + y) % 4)); }

} // namespace

const std::vector<genDemoMaterial>& genDemo_Materials()
{
    using R = genDemoRamp;
    static const std::vector<genDemoMaterial> kMaterials = {
        {"stone.mat", 128, 128, {R::Stone}, Stone},
        {"stonefloor.mat", 128, 128, {R::Stone, R::Grey}, StoneFloor},
        {"metal.mat", 64, 64, {R::Metal}, Metal},
        {"wood.mat", 128, 64, {R::Wood}, Wood},
        {"tile.mat", 32, 32, {R::Tile, R::Grey}, Tile},
        {"sky.mat", 256, 128, {R::Sky, R::Grey}, Sky},
        {"door.mat", 64, 128, {R::Metal, R::Gold}, Door},
        {"lift.mat", 64, 64, {R::Metal, R::Gold, R::Grey}, Lift},
        {"exit.mat", 32, 32, {R::Teal, R::Metal}, Exit},
        {"secret.mat", 128, 128, {R::Stone}, Secret},
        {"crate.mat", 32, 32, {R::Wood}, Crate},
        {"figure.mat", 16, 16, {R::Skin, R::Cloth, R::Wood}, Figure},
        {"ky.mat", 16, 16, {R::Skin, R::Blue, R::Wood}, Dressed<R::Blue>},
        {"kz.mat", 16, 16, {R::Skin, R::Metal, R::Wood}, Dressed<R::Metal>},
        {"kw.mat", 16, 16, {R::Skin, R::Foliage, R::Wood}, Dressed<R::Foliage>},
        {"kv.mat", 16, 16, {R::Skin, R::Stone, R::Wood}, Dressed<R::Stone>},
        {"ku.mat", 16, 16, {R::Skin, R::Tile, R::Wood}, Dressed<R::Tile>},
        {"weapon.mat", 16, 16, {R::Metal}, Weapon},
        {"blade.mat", 8, 8, {R::Grey, R::Metal}, Blade},
        {"glove.mat", 16, 16, {R::Wood}, Glove},
        {"vial.mat", 16, 16, {R::Red, R::Wood}, Vial},
        {"cell.mat", 16, 16, {R::Teal, R::Metal}, Cell},
        {"rune.mat", 16, 16, {R::Gold}, Rune},
    };
    return kMaterials;
}

std::vector<uint8_t> genDemo_MipTexels(const genDemoMaterial& m, int numMips)
{
    const std::array<uint8_t, 768>& p = genDemo_Palette();
    std::vector<uint8_t> out;
    std::vector<float> rgb((size_t)m.width * m.height * 3);
    for (int y = 0; y < m.height; y++)
        for (int x = 0; x < m.width; x++) {
            const uint8_t i = m.texel(x, y);
            out.push_back(i);
            for (int c = 0; c < 3; c++)
                rgb[((size_t)y * m.width + x) * 3 + c] = p[3 * i + c];
        }
    int w = m.width, h = m.height;
    for (int mip = 1; mip < numMips; mip++) {
        const int hw = w / 2, hh = h / 2;
        std::vector<float> half((size_t)hw * hh * 3);
        for (int y = 0; y < hh; y++)
            for (int x = 0; x < hw; x++) {
                float c[3];
                for (int k = 0; k < 3; k++) {
                    auto at = [&](int xx, int yy) { return rgb[((size_t)yy * w + xx) * 3 + k]; };
                    c[k] = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) / 4;
                    half[((size_t)y * hw + x) * 3 + k] = c[k];
                }
                out.push_back(genDemo_NearestIn(m.ramps, c[0], c[1], c[2]));
            }
        rgb.swap(half);
        w = hw;
        h = hh;
    }
    return out;
}

void genDemo_Restyle(genLevel* level)
{
    level->colormaps = {"demo.cmp"};
    for (std::string& m : level->materials)
        m = m == "wall.mat" ? "stone.mat" : m == "dflt.mat" ? "stonefloor.mat" : m == "solid.mat" ? "metal.mat" : m;
}

namespace {

// The average colour of the top level: what untextured faces show.
uint8_t AverageEntry(const genDemoMaterial& m)
{
    const std::array<uint8_t, 768>& p = genDemo_Palette();
    double sum[3] = {0, 0, 0};
    for (int y = 0; y < m.height; y++)
        for (int x = 0; x < m.width; x++)
            for (int c = 0; c < 3; c++)
                sum[c] += p[3 * m.texel(x, y) + c];
    const double n = (double)m.width * m.height;
    return genDemo_NearestIn(m.ramps, (float)(sum[0] / n), (float)(sum[1] / n), (float)(sum[2] / n));
}

genMaterialSpec MaterialSpec(const genDemoMaterial& m)
{
    const int numMips = std::min(4, 1 + (int)std::log2((double)std::min(m.width, m.height)));
    genMaterialSpec spec;
    spec.type = 2;
    genMaterialCel cel;
    cel.flags = 8;
    cel.color = AverageEntry(m);
    spec.cels.push_back(cel);
    genMaterialTexture tex;
    tex.width = m.width;
    tex.height = m.height;
    tex.numMips = numMips;
    tex.texels = genDemo_MipTexels(m, numMips);
    spec.textures.push_back(tex);
    return spec;
}

bool WriteDemo(const std::string& folder)
{
    bool ok = true;
    for (const genDemoMaterial& m : genDemo_Materials())
        ok &= genCore_WriteFile(folder + "/mat/" + m.name, genMaterial_Build(MaterialSpec(m)));
    return ok;
}
GEN_DEMO("demo materials", 41, WriteDemo);

// The character preview of the menus draws its figures in the menus' palette:
// the preview writer (genMultiMenu.cpp) puts test stand-ins there first,
// these replace them (the held model's material and each look's).
bool WritePreviewDemo(const std::string& folder)
{
    bool ok = genCore_WriteFile(folder + "/misc/cmp/UIColormap.cmp", genColormap_Build(genDemo_Colormap()));
    const std::set<std::string> preview = {"figure.mat", "ky.mat", "kz.mat", "kw.mat", "kv.mat", "ku.mat"};
    for (const genDemoMaterial& m : genDemo_Materials())
        if (preview.count(m.name))
            ok &= genCore_WriteFile(folder + "/3do/mat/" + m.name, genMaterial_Build(MaterialSpec(m)));
    return ok;
}
GEN_DEMO("demo preview", 65, WritePreviewDemo);

// The blades glow in colours every light level keeps: the player's green,
// the enemies' red and the character editor's third choice, blue, each with
// a paler core. They replace the blade
// writer's test colours.
bool WriteBladesDemo(const std::string& folder)
{
    const struct {
        const char* name;
        uint8_t colour;
    } blades[] = {{"bladegreen0.mat", GENDEMO_CHECK_GREEN}, {"bladegreen1.mat", GENDEMO_CROSSHAIR},
                  {"bladered0.mat", GENDEMO_MARK_RED}, {"bladered1.mat", GENDEMO_PALE_RED},
                  {"saberblue0.mat", GENDEMO_MARK_BLUE}, {"saberblue1.mat", GENDEMO_MARK_CYAN}};
    bool ok = true;
    for (const auto& blade : blades)
        ok &= genCore_WriteFile(folder + "/mat/" + blade.name, genBlade_Material(blade.colour));
    return ok;
}
GEN_DEMO("demo blades", 66, WriteBladesDemo);

} // namespace
