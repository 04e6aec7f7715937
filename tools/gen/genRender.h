// Writers of the renderer's resource files for the demo data, the tests and
// the fuzz seeds: ".cmp" colormaps (built from a palette, or synthetic ones
// whose tables encode their inputs), ".mat" materials with mip-mapped
// textures whose texels encode (u, v), ".3do" models and ".key" keyframes,
// plus damaged variants of each that a reader must refuse.
#pragma once
#include "genCore.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct rendColormap;

// ---- Colormaps ------------------------------------------------------------
struct genColormapSpec {
    uint32_t flags = 0; // bit 0 translucency (+ with bit 2 the two 16-bit-to-index tables), bit 2 16-bit
    float tint[3] = {1.0f, 1.0f, 1.0f};
    uint32_t version = 30;
    std::array<uint8_t, 768> palette{};
    std::vector<uint8_t> light;        // 64 x 256
    std::vector<uint8_t> translucency; // 256 x 256, written with bit 0
    std::vector<uint8_t> rgb565;       // 65536, written with bits 0 and 2
    std::vector<uint8_t> rgb555;       // 65536, written with bits 0 and 2
};
genBytes genColormap_Build(const genColormapSpec& spec);

// The demo palette: 0 black, 255 white, eight hue ramps between.
std::array<uint8_t, 768> genColormap_DemoPalette();
// A colormap of a palette with light rows fading to black, and (by flags)
// a half-opaque translucency table and the 16-bit-to-index tables, each
// found by nearest colour over entries 1..254.
genColormapSpec genColormap_FromPalette(const std::array<uint8_t, 768>& palette, uint32_t flags);

// Synthetic tables that encode their inputs, so a pixel names what made it:
//   palette entry i      = (i, 255 - i, i / 2)
//   light row L, index i = (i + L) & 255
//   translucency [s][d]  = (s + 16 d) & 255       (unique for s, d < 16)
//   16-bit light [L][i]  = (L << 8) | i           (in-memory record only)
//   16-bit to index [x]  = x & 255                (inverts the 16-bit light)
uint8_t genColormap_SynthLight(int level, int index);
uint8_t genColormap_SynthBlend(int source, int dest);
genColormapSpec genColormap_Synthetic(uint32_t flags);
// Fills a record with the synthetic tables (allocated through the hook
// table, so rendColormap_FreeContents frees them); false when out of memory.
bool genColormap_MakeSynthetic(rendColormap* out, uint32_t flags);

// ---- Materials ------------------------------------------------------------
struct genMaterialCel {
    uint32_t flags = 0; // bit 3 textured
    uint32_t color = 0;
    uint32_t words[4] = {0, 0, 0, 0};
    uint32_t textureWord = 0;
    int32_t textureIndex = 0;
};
struct genMaterialTexture {
    int32_t width = 8;
    int32_t height = 8;
    uint32_t flags = 0; // bit 0 keyed
    uint32_t word = 0;
    uint32_t colorKey = 0;
    int32_t numMips = 1;
    std::vector<uint8_t> texels; // every mip level, level 0 first
};
struct genMaterialSpec {
    uint8_t magic[4] = {'M', 'A', 'T', ' '};
    int32_t version = 50;
    uint32_t type = 0; // bit 0 palette, bit 1 textured
    int32_t bpp = 8;   // of the colour format
    std::vector<genMaterialCel> cels;
    std::vector<genMaterialTexture> textures;
    std::array<uint8_t, 768> palette{};
    int32_t celCountOverride = -1;     // written instead of the cel count unless -1
    int32_t textureCountOverride = -1; // likewise for the texture count
};
genBytes genMaterial_Build(const genMaterialSpec& spec);

// The texel at (u, v) of mip level `mip`: ((v & 15) << 4) | (u & 15), so a
// pixel names the texel it came from (texel 0 is at (0, 0)).
uint8_t genMaterial_UVTexel(int u, int v, int mip);
// A texture of width x height with numMips levels of (u, v) texels.
genMaterialTexture genMaterial_UVTexture(int width, int height, int numMips, bool keyed);
// Solid cels of the given colours, no textures.
genMaterialSpec genMaterial_Solid(const std::vector<uint32_t>& colors);
// One textured cel over one (u, v) texture.
genMaterialSpec genMaterial_Textured(int width, int height, int numMips, bool keyed);

enum class genMaterialFault {
    ShortHeader,       // cut inside the header
    BadMagic,          // "MAX "
    Version49,         // version 49
    CelCount17,        // 17 cels
    CelCountNegative,  // -1 cels
    TextureCountHuge,  // more textures than the file holds
    MipCount0,         // a texture with 0 mips
    MipCount5,         // a texture with 5 mips
    TextureIndexOut,   // a cel naming texture 1 of 1
    TextureIndexNeg,   // a cel naming texture -1
    SizeNotPowerOfTwo, // a 24 x 16 texture
    SizeZero,          // a 0 x 8 texture
    MipBelowOnePixel,  // a 4 x 2 texture with 3 mips
    Texels16Bit,       // 16 bits per pixel
    TexelsShort,       // cut inside the texels
    PaletteShort,      // type bit 0 without the full palette
    // Colour formats of a solid material (no texels to refuse it otherwise):
    FormatBpp12,       // 12 bits per pixel
    FormatMode3,       // colour mode 3
    FormatBits33,      // 33 green bits
    FormatShift32,     // red shifted by 32
    FormatLossNegative, // blue loss -1
};
struct genMaterialFaultInfo {
    genMaterialFault fault;
    const char* name;
};
const std::vector<genMaterialFaultInfo>& genMaterial_Faults();
genBytes genMaterial_BuildFaulty(genMaterialFault fault);

// ---- Models ----------------------------------------------------------------
struct genModelFace {
    int material = -1;
    uint32_t type = 0;
    int geometryMode = 4, lightingMode = 3, textureMode = 1;
    float extraLight = 0.0f;
    std::vector<std::pair<int, int>> corners; // vertex, texture vertex
    std::array<float, 3> normal{0.0f, 0.0f, 1.0f};
};
struct genModelMesh {
    std::string name = "mesh";
    float radius = 1.0f;
    int geometryMode = 4, lightingMode = 3, textureMode = 1;
    std::vector<std::array<float, 4>> vertices; // x, y, z, intensity
    std::vector<std::array<float, 2>> texVertices;
    std::vector<std::array<float, 3>> vertexNormals; // one per vertex; zeros when empty
    std::vector<genModelFace> faces;
};
struct genModelNode {
    uint32_t flags = 0, typeMask = 1;
    int mesh = -1, parent = -1, firstChild = -1, nextSibling = -1, numChildren = 0;
    std::array<float, 3> position{}, angles{}, pivot{};
    std::string name = "node";
};
struct genModelSpec {
    std::vector<std::string> materials;
    float radius = 1.0f;
    std::array<float, 3> insertOffset{};
    std::vector<std::vector<genModelMesh>> geosets;
    std::vector<genModelNode> nodes;
    bool upperCase = false; // keywords written in capitals (the reader lower-cases)
    int geosetCountOverride = -1;
};
std::string genModel_Text(const genModelSpec& spec);

// A unit cube (8 vertices, 6 quads, each face textured with the material).
genModelSpec genModel_Cube(const std::string& material, float half);
// Three nodes in a chain (root, child, grandchild), each with its own cube
// mesh, offset along +y by 1 and with distinct pivots.
genModelSpec genModel_ThreeNode(const std::string& material);
// One node, one mesh of numVertices vertices on a circle, numTexVertices
// texture vertices and one face of numCorners corners (vertex i % count).
genModelSpec genModel_Limits(int numVertices, int numTexVertices, int numCorners, const std::string& material);

// ---- Keyframes ------------------------------------------------------------
struct genKeyframeEntry {
    float frame = 0.0f;
    uint32_t flags = 0;
    std::array<float, 3> position{}, angles{}, dPosition{}, dAngles{};
};
struct genKeyframeNode {
    int number = 0;
    std::string meshName = "mesh";
    std::vector<genKeyframeEntry> entries;
};
struct genKeyframeSpec {
    int flags = 0;
    uint32_t typeMask = 0xffff;
    int frames = 20;
    float fps = 10.0f;
    int joints = 3;
    bool markersSection = false;
    std::vector<std::pair<float, int>> markers;
    int markerCountOverride = -1;
    std::vector<genKeyframeNode> nodes;
};
std::string genKeyframe_Text(const genKeyframeSpec& spec);
// Two entries per node for nodes 0..joints-1: a move along +z and a turn.
genKeyframeSpec genKeyframe_Wave(int joints, int numMarkers);
