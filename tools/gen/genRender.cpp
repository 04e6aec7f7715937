// Writers of ".cmp", ".mat", ".3do" and ".key" files, with the default
// resources of the demo data and the fuzz seeds of the four readers.
#include "genRender.h"

#include <cctype>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "General/stdByteIO.h"
#include "General/stdCore.h"
#include "Render/rendColormap.h"

// ---- Colormaps ------------------------------------------------------------

genBytes genColormap_Build(const genColormapSpec& spec)
{
    // After the header and palette comes the 64 x 256 light table; the translucency table follows
    // only with flag bit 1, and the two 65536-byte RGB tables only when bits 1 and 4 are both set,
    // so flags 4 alone writes neither.
    stdByteWriter out;
    out.Bytes("CMP ", 4);
    out.U32(spec.version);
    out.U32(spec.flags);
    for (float t : spec.tint)
        out.F32(t);
    out.Zeros(40);
    out.Bytes(spec.palette.data(), 768);
    // A table shorter than its size is written as all zeros rather than in part, and a longer one
    // is cut to size.
    auto table = [&out](const std::vector<uint8_t>& t, size_t size) {
        if (t.size() >= size)
            out.Bytes(t.data(), size);
        else
            out.Zeros(size);
    };
    table(spec.light, 64 * 256);
    if (spec.flags & 1) {
        table(spec.translucency, 65536);
        if (spec.flags & 4) {
            table(spec.rgb565, 65536);
            table(spec.rgb555, 65536);
        }
    }
    return out.bytes;
}

// Entry 0 stays black and 255 is white; 1 to 254 form eight ramps, each step a 32nd of its hue,
// and the last ramp stops after 30 steps.
std::array<uint8_t, 768> genColormap_DemoPalette()
{
    std::array<uint8_t, 768> p{};
    static const int kHues[8][3] = {{255, 255, 255}, {255, 64, 64}, {64, 255, 64}, {64, 64, 255},
                                    {255, 255, 64},  {64, 255, 255}, {255, 64, 255}, {200, 140, 80}};
    for (int i = 1; i < 255; i++) {
        // i = 33 is ramp 1, step 1, giving (255 / 32, 64 / 32, 64 / 32) = (7, 2, 2); i = 254 is
        // ramp 7, step 30.
        const int ramp = (i - 1) / 32 % 8, step = (i - 1) % 32 + 1;
        for (int c = 0; c < 3; c++)
            p[3 * i + c] = (uint8_t)(kHues[ramp][c] * step / 32);
    }
    p[765] = p[766] = p[767] = 255;
    return p;
}

namespace {

// Nearest palette entry among 1..254 with the channel weights of the program.
uint8_t Nearest(const std::array<uint8_t, 768>& p, float r, float g, float b)
{
    // The strict comparison keeps the lowest index on a tie; entries 0 and 255 are never returned.
    float best = 3.4e38f;
    int bestIndex = 1;
    for (int i = 1; i < 255; i++) {
        const float dr = p[3 * i] - r, dg = p[3 * i + 1] - g, db = p[3 * i + 2] - b;
        const float d = 0.299f * dr * dr + 0.587f * dg * dg + 0.114f * db * db;
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    return (uint8_t)bestIndex;
}

// Builds a 65536-entry table from 16-bit colours: blue in the low 5 bits, green in the next
// greenBits bits, red above, each widened to 8 bits by shifting left.
std::vector<uint8_t> RgbToIndex(const std::array<uint8_t, 768>& p, int greenBits)
{
    std::vector<uint8_t> t(65536);
    const int redShift = 5 + greenBits;
    for (int v = 0; v < 65536; v++) {
        // For greenBits 6 the value 0xFFFF gives red 248, green 252, blue 248; for greenBits 5 the
        // & 31 drops the value's top bit.
        const int r = ((v >> redShift) & 31) << 3;
        const int g = ((v >> 5) & ((1 << greenBits) - 1)) << (8 - greenBits);
        const int b = (v & 31) << 3;
        t[v] = Nearest(p, (float)r, (float)g, (float)b);
    }
    return t;
}

} // namespace

// Light entries are stored level-major, at level * 256 + index.
genColormapSpec genColormap_FromPalette(const std::array<uint8_t, 768>& palette, uint32_t flags)
{
    genColormapSpec spec;
    spec.flags = flags;
    spec.palette = palette;
    spec.light.resize(64 * 256);
    for (int i = 0; i < 256; i++)
        for (int level = 0; level < 64; level++) {
            const float f = (float)level / 63.0f;
            // Indices below 32 and level 63 map to themselves; any other entry takes the nearest
            // colour to its own scaled by level / 63, so at level 0 every index from 32 up maps to
            // the entry nearest black.
            spec.light[level * 256 + i] =
                (i < 32 || level == 63)
                    ? (uint8_t)i
                    : Nearest(palette, palette[3 * i] * f, palette[3 * i + 1] * f, palette[3 * i + 2] * f);
        }
    if (flags & 1) {
        spec.translucency.resize(65536);
        // Entry s * 256 + d is the nearest colour to the plain average of the two palette colours.
        for (int s = 0; s < 256; s++)
            for (int d = 0; d < 256; d++)
                spec.translucency[s * 256 + d] =
                    Nearest(palette, 0.5f * (palette[3 * s] + palette[3 * d]),
                            0.5f * (palette[3 * s + 1] + palette[3 * d + 1]),
                            0.5f * (palette[3 * s + 2] + palette[3 * d + 2]));
        // Built only when both bits are set, matching what genColormap_Build writes.
        if (flags & 4) {
            spec.rgb565 = RgbToIndex(palette, 6);
            spec.rgb555 = RgbToIndex(palette, 5);
        }
    }
    return spec;
}

// Each entry follows from its indices alone so tests can predict it: level 3, index 254 gives 257
// & 255 = 1.
uint8_t genColormap_SynthLight(int level, int index) { return (uint8_t)((index + level) & 255); }
// Source 5 over dest 17 gives (5 + 272) & 255 = 21.
uint8_t genColormap_SynthBlend(int source, int dest) { return (uint8_t)((source + 16 * dest) & 255); }

// Palette entry i is (i, 255 - i, i / 2), and both RGB tables map a value to its low byte.
genColormapSpec genColormap_Synthetic(uint32_t flags)
{
    genColormapSpec spec;
    spec.flags = flags;
    for (int i = 0; i < 256; i++) {
        spec.palette[3 * i] = (uint8_t)i;
        spec.palette[3 * i + 1] = (uint8_t)(255 - i);
        spec.palette[3 * i + 2] = (uint8_t)(i / 2);
    }
    spec.light.resize(64 * 256);
    for (int level = 0; level < 64; level++)
        for (int i = 0; i < 256; i++)
            spec.light[level * 256 + i] = genColormap_SynthLight(level, i);
    if (flags & 1) {
        spec.translucency.resize(65536);
        for (int s = 0; s < 256; s++)
            for (int d = 0; d < 256; d++)
                spec.translucency[s * 256 + d] = genColormap_SynthBlend(s, d);
        if (flags & 4) {
            spec.rgb565.resize(65536);
            spec.rgb555.resize(65536);
            for (int v = 0; v < 65536; v++)
                spec.rgb565[v] = spec.rgb555[v] = (uint8_t)(v & 255);
        }
    }
    return spec;
}

// Fills a rendColormap in memory without a file; the spec is always built with bits 1 and 4 so
// every table exists, while out->flags keeps the caller's flags.
bool genColormap_MakeSynthetic(rendColormap* out, uint32_t flags)
{
    const genColormapSpec spec = genColormap_Synthetic(flags | 1 | 4);
    // Zeroing first leaves every field not set below at zero.
    memset(out, 0, sizeof *out);
    strcpy(out->name, "SYNTH.CMP");
    out->flags = flags;
    out->tintRed = out->tintGreen = out->tintBlue = 1.0f;
    memcpy(out->palette, spec.palette.data(), 768);
    // Rounds an address up to a multiple of 256, so 0x1010 becomes 0x1100; each block is allocated
    // 256 bytes larger so the rounded start still leaves room for the whole table.
    auto aligned = [](void* block) { return (uint8_t*)(((uintptr_t)block + 255) & ~(uintptr_t)255); };
    out->pLightLevelsBlock = stdPlatform_pHS->alloc(64 * 256 + 256);
    out->pTranslucencyBlock = stdPlatform_pHS->alloc(65536 + 256);
    out->aLightLevels16 = (uint16_t*)stdPlatform_pHS->alloc(64 * 256 * sizeof(uint16_t));
    out->aRgbToIndex = (uint8_t*)stdPlatform_pHS->alloc(65536);
    // Returns false on any null allocation, before any table is copied.
    if (!out->pLightLevelsBlock || !out->pTranslucencyBlock || !out->aLightLevels16 || !out->aRgbToIndex)
        return false;
    out->aLightLevels = aligned(out->pLightLevelsBlock);
    out->aTranslucency = aligned(out->pTranslucencyBlock);
    memcpy(out->aLightLevels, spec.light.data(), 64 * 256);
    memcpy(out->aTranslucency, spec.translucency.data(), 65536);
    memcpy(out->aRgbToIndex, spec.rgb565.data(), 65536);
    // Each 16-bit entry holds the level in the high byte and the index in the low: level 2, index
    // 5 is 0x0205.
    for (int level = 0; level < 64; level++)
        for (int i = 0; i < 256; i++)
            out->aLightLevels16[level * 256 + i] = (uint16_t)((level << 8) | i);
    return true;
}

// ---- Materials ------------------------------------------------------------

genBytes genMaterial_Build(const genMaterialSpec& spec)
{
    // Writes a 76-byte header (magic, version, type, both counts, 14 format fields), the cels, the
    // textures and, with type bit 1, the palette; the overrides let the counts disagree with what
    // follows.
    stdByteWriter out;
    out.Bytes(spec.magic, 4);
    out.S32(spec.version);
    out.U32(spec.type);
    out.S32(spec.celCountOverride != -1 ? spec.celCountOverride : (int32_t)spec.cels.size());
    out.S32(spec.textureCountOverride != -1 ? spec.textureCountOverride : (int32_t)spec.textures.size());
    // Colour format: indexed, or 5-6-5 RGB for wider texels.
    const int32_t bpp = spec.bpp;
    // At 8 bits every field but the depth is zero; otherwise bits 5, 6, 5 at shifts 11, 5, 0 fill
    // 16 bits (11 + 5 = 16), and losses 3, 2, 3 are what each field lacks of 8 bits.
    const int32_t format[14] = {bpp == 8 ? 0 : 1, bpp, bpp == 8 ? 0 : 5, bpp == 8 ? 0 : 6, bpp == 8 ? 0 : 5,
                                bpp == 8 ? 0 : 11, bpp == 8 ? 0 : 5, 0, bpp == 8 ? 0 : 3, bpp == 8 ? 0 : 2,
                                bpp == 8 ? 0 : 3, 0, 0, 0};
    for (int32_t v : format)
        out.S32(v);
    for (const genMaterialCel& cel : spec.cels) {
        out.U32(cel.flags);
        out.U32(cel.color);
        for (uint32_t w : cel.words)
            out.U32(w);
        // Only cels with flag bit 8 carry the texture word, 8 zero bytes and the texture index.
        if (cel.flags & 8) {
            out.U32(cel.textureWord);
            out.Zeros(8);
            out.S32(cel.textureIndex);
        }
    }
    for (const genMaterialTexture& tex : spec.textures) {
        out.S32(tex.width);
        out.S32(tex.height);
        out.U32(tex.flags);
        out.U32(tex.word);
        out.U32(tex.colorKey);
        out.S32(tex.numMips);
        // Texels go out as given, with no check against size or mips, so faults can make them
        // short or long.
        out.Bytes(tex.texels.data(), tex.texels.size());
    }
    if (spec.type & 1)
        out.Bytes(spec.palette.data(), 768);
    return out.bytes;
}

// High nibble v, low nibble u, repeating every 16 texels: (3, 2) gives 0x23 on every mip level.
uint8_t genMaterial_UVTexel(int u, int v, int /*mip*/) { return (uint8_t)(((v & 15) << 4) | (u & 15)); }

genMaterialTexture genMaterial_UVTexture(int width, int height, int numMips, bool keyed)
{
    genMaterialTexture tex;
    tex.width = width;
    tex.height = height;
    tex.numMips = numMips;
    tex.flags = keyed ? 1 : 0;
    tex.colorKey = 0;
    // Each level halves both sizes: 8 x 8 with 2 mips gives 64 + 16 = 80 texels; a size shifted
    // down to 0 adds none.
    for (int mip = 0; mip < numMips; mip++)
        for (int v = 0; v < (height >> mip); v++)
            for (int u = 0; u < (width >> mip); u++)
                tex.texels.push_back(genMaterial_UVTexel(u, v, mip));
    return tex;
}

// One untextured cel per colour and no textures.
genMaterialSpec genMaterial_Solid(const std::vector<uint32_t>& colors)
{
    genMaterialSpec spec;
    for (uint32_t c : colors) {
        genMaterialCel cel;
        cel.color = c;
        spec.cels.push_back(cel);
    }
    return spec;
}

// Type 2 lacks bit 1, so no palette is written; flag 8 ties the single cel to texture 0.
genMaterialSpec genMaterial_Textured(int width, int height, int numMips, bool keyed)
{
    genMaterialSpec spec;
    spec.type = 2;
    genMaterialCel cel;
    cel.flags = 8;
    cel.color = 7;
    cel.textureIndex = 0;
    spec.cels.push_back(cel);
    spec.textures.push_back(genMaterial_UVTexture(width, height, numMips, keyed));
    return spec;
}

// Each name becomes part of a seed file name, fault_<name>.mat.
const std::vector<genMaterialFaultInfo>& genMaterial_Faults()
{
    static const std::vector<genMaterialFaultInfo> kFaults = {
        {genMaterialFault::ShortHeader, "short_header"},
        {genMaterialFault::BadMagic, "bad_magic"},
        {genMaterialFault::Version49, "version49"},
        {genMaterialFault::CelCount17, "cels17"},
        {genMaterialFault::CelCountNegative, "cels_negative"},
        {genMaterialFault::TextureCountHuge, "textures_huge"},
        {genMaterialFault::MipCount0, "mips0"},
        {genMaterialFault::MipCount5, "mips5"},
        {genMaterialFault::TextureIndexOut, "texture_index_out"},
        {genMaterialFault::TextureIndexNeg, "texture_index_negative"},
        {genMaterialFault::SizeNotPowerOfTwo, "size_not_pow2"},
        {genMaterialFault::SizeZero, "size_zero"},
        {genMaterialFault::MipBelowOnePixel, "mip_below_1x1"},
        {genMaterialFault::Texels16Bit, "texels16"},
        {genMaterialFault::TexelsShort, "texels_short"},
        {genMaterialFault::PaletteShort, "palette_short"},
        {genMaterialFault::FormatBpp12, "format_bpp12"},
        {genMaterialFault::FormatMode3, "format_mode3"},
        {genMaterialFault::FormatBits33, "format_bits33"},
        {genMaterialFault::FormatShift32, "format_shift32"},
        {genMaterialFault::FormatLossNegative, "format_loss_negative"},
    };
    return kFaults;
}

genBytes genMaterial_BuildFaulty(genMaterialFault fault)
{
    // Most cases edit this 8 x 8, 2-mip textured spec and fall through to the build at the end;
    // the cutting cases build, shorten and return at once.
    genMaterialSpec spec = genMaterial_Textured(8, 8, 2, false);
    genBytes cut;
    switch (fault) {
    case genMaterialFault::ShortHeader:
        cut = genMaterial_Build(spec);
        // 40 bytes stop inside the 76-byte header.
        cut.resize(40);
        return cut;
    case genMaterialFault::BadMagic:
        spec.magic[2] = 'X';
        break;
    case genMaterialFault::Version49:
        spec.version = 49;
        break;
    case genMaterialFault::CelCount17:
        // Replaces the whole spec with 17 solid cels.
        spec = genMaterial_Solid(std::vector<uint32_t>(17, 3));
        break;
    case genMaterialFault::CelCountNegative:
        spec.celCountOverride = -5;
        break;
    case genMaterialFault::TextureCountHuge:
        spec.textureCountOverride = 0x7fffffff;
        break;
    case genMaterialFault::MipCount0:
        spec.textures[0] = genMaterial_UVTexture(8, 8, 1, false);
        // A full 64-texel texture declaring no mip levels.
        spec.textures[0].numMips = 0;
        break;
    case genMaterialFault::MipCount5:
        // 32 x 32 over 5 levels needs 1024 + 256 + 64 + 16 + 4 = 1364 texels.
        spec.textures[0] = genMaterial_UVTexture(32, 32, 5, false);
        break;
    case genMaterialFault::TextureIndexOut:
        spec.cels[0].textureIndex = 1;
        break;
    case genMaterialFault::TextureIndexNeg:
        spec.cels[0].textureIndex = -1;
        break;
    case genMaterialFault::SizeNotPowerOfTwo:
        spec.textures[0] = genMaterial_UVTexture(24, 16, 1, false);
        break;
    case genMaterialFault::SizeZero:
        // Width 0 yields no texels at all.
        spec.textures[0] = genMaterial_UVTexture(0, 8, 1, false);
        break;
    case genMaterialFault::MipBelowOnePixel:
        // 4 x 2 has levels of 8 and 2 texels; a third level would be 1 x 0 since 2 >> 2 = 0, and
        // one texel is appended for it.
        spec.textures[0] = genMaterial_UVTexture(4, 2, 2, false);
        spec.textures[0].numMips = 3;
        spec.textures[0].texels.push_back(0);
        break;
    case genMaterialFault::Texels16Bit:
        spec.bpp = 16;
        spec.textures[0] = genMaterial_UVTexture(8, 8, 1, false);
        // 8 x 8 at two bytes a texel is 128 bytes, the new ones set to 1.
        spec.textures[0].texels.resize(8 * 8 * 2, 1);
        break;
    case genMaterialFault::TexelsShort:
        cut = genMaterial_Build(spec);
        // Type 2 writes no palette, so the cut falls in the texels.
        cut.resize(cut.size() - 10);
        return cut;
    case genMaterialFault::PaletteShort:
        spec.type |= 1;
        cut = genMaterial_Build(spec);
        // Drops 100 of the 768 palette bytes.
        cut.resize(cut.size() - 100);
        return cut;
    case genMaterialFault::FormatBpp12:
    case genMaterialFault::FormatMode3:
    case genMaterialFault::FormatBits33:
    case genMaterialFault::FormatShift32:
    case genMaterialFault::FormatLossNegative: {
        // The colour format's fields start at byte 20: mode, bpp, bits, shifts, losses.
        const struct {
            genMaterialFault fault;
            size_t at;
            int32_t value;
        } patches[] = {{genMaterialFault::FormatBpp12, 24, 12},   {genMaterialFault::FormatMode3, 20, 3},
                       {genMaterialFault::FormatBits33, 32, 33},  {genMaterialFault::FormatShift32, 40, 32},
                       {genMaterialFault::FormatLossNegative, 60, -1}};
        // Each patch overwrites one little-endian 32-bit format field of a two-cel solid material:
        // depth 12 at 24, mode 3 at 20, 33 in the second bits field at 32, shift 32 at 40, and -1
        // in the last loss field at 60.
        cut = genMaterial_Build(genMaterial_Solid({5, 6}));
        for (const auto& p : patches)
            if (p.fault == fault)
                for (int i = 0; i < 4; i++)
                    cut[p.at + (size_t)i] = (uint8_t)((uint32_t)p.value >> (8 * i));
        return cut;
    }
    }
    return genMaterial_Build(spec);
}

// ---- Models ----------------------------------------------------------------

namespace {

// The format attribute lets the compiler check the arguments against the format string.
void Appendf(std::string* s, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Appendf(std::string* s, const char* format, ...)
{
    char buf[1024];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts output longer than 1023 characters, so a very long name is truncated.
    vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    *s += buf;
}

// Writes one mesh in a fixed order: header, vertices, texture vertices, one normal per vertex,
// faces, then one normal per face.
void AppendMesh(std::string* s, int number, const genModelMesh& mesh)
{
    Appendf(s, "\n# Mesh definition\nMESH %d\nNAME %s\nRADIUS %.6f\n", number, mesh.name.c_str(), mesh.radius);
    Appendf(s, "GEOMETRYMODE\t%d\nLIGHTINGMODE\t%d\nTEXTUREMODE\t%d\n", mesh.geometryMode, mesh.lightingMode,
            mesh.textureMode);
    Appendf(s, "\nVERTICES %d\n\n", (int)mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); i++)
        Appendf(s, "  %3d: %10.6f %10.6f %10.6f %10.6f\n", (int)i, mesh.vertices[i][0], mesh.vertices[i][1],
                mesh.vertices[i][2], mesh.vertices[i][3]);
    Appendf(s, "\nTEXTURE VERTICES %d\n\n", (int)mesh.texVertices.size());
    for (size_t i = 0; i < mesh.texVertices.size(); i++)
        Appendf(s, "  %3d: %10.6f %10.6f\n", (int)i, mesh.texVertices[i][0], mesh.texVertices[i][1]);
    Appendf(s, "\nVERTEX NORMALS\n\n");
    for (size_t i = 0; i < mesh.vertices.size(); i++) {
        // A vertex with no entry in vertexNormals gets a zero normal.
        const std::array<float, 3> n = i < mesh.vertexNormals.size() ? mesh.vertexNormals[i] : std::array<float, 3>{};
        Appendf(s, "  %3d: %10.6f %10.6f %10.6f\n", (int)i, n[0], n[1], n[2]);
    }
    Appendf(s, "\nFACES %d\n\n", (int)mesh.faces.size());
    for (size_t i = 0; i < mesh.faces.size(); i++) {
        const genModelFace& f = mesh.faces[i];
        // Each face line gives its index, material, type in hex, the three modes, extra light and
        // corner count, then one vertex, texture-vertex pair per corner.
        Appendf(s, "  %3d: %3d 0x%04x %d %d %d %9.4f %d", (int)i, f.material, f.type, f.geometryMode, f.lightingMode,
                f.textureMode, f.extraLight, (int)f.corners.size());
        for (const auto& c : f.corners)
            Appendf(s, " %d, %d", c.first, c.second);
        *s += "\n";
    }
    Appendf(s, "\nFACE NORMALS\n\n");
    for (size_t i = 0; i < mesh.faces.size(); i++)
        Appendf(s, "  %3d: %10.6f %10.6f %10.6f\n", (int)i, mesh.faces[i].normal[0], mesh.faces[i].normal[1],
                mesh.faces[i].normal[2]);
}

} // namespace

// Emits the HEADER, MODELRESOURCE, GEOMETRYDEF and HIERARCHYDEF sections; mesh numbers restart at
// 0 in each geoset.
std::string genModel_Text(const genModelSpec& spec)
{
    std::string s = "# generated model\n\nSECTION: HEADER\n\n3DO 2.1\n\nSECTION: MODELRESOURCE\n\n";
    Appendf(&s, "MATERIALS %d\n\n", (int)spec.materials.size());
    for (size_t i = 0; i < spec.materials.size(); i++)
        Appendf(&s, "  %d: %s\n", (int)i, spec.materials[i].c_str());
    Appendf(&s, "\nSECTION: GEOMETRYDEF\n\nRADIUS %.6f\nINSERT OFFSET %.6f %.6f %.6f\n", spec.radius,
            spec.insertOffset[0], spec.insertOffset[1], spec.insertOffset[2]);
    // The count can be overridden while every geoset is still written.
    Appendf(&s, "GEOSETS %d\n",
            spec.geosetCountOverride != -1 ? spec.geosetCountOverride : (int)spec.geosets.size());
    for (size_t g = 0; g < spec.geosets.size(); g++) {
        Appendf(&s, "\nGEOSET %d\n\nMESHES %d\n", (int)g, (int)spec.geosets[g].size());
        for (size_t m = 0; m < spec.geosets[g].size(); m++)
            AppendMesh(&s, (int)m, spec.geosets[g][m]);
    }
    Appendf(&s, "\nSECTION: HIERARCHYDEF\n\nHIERARCHY NODES %d\n", (int)spec.nodes.size());
    for (size_t i = 0; i < spec.nodes.size(); i++) {
        const genModelNode& n = spec.nodes[i];
        // Node fields in order: flags, type mask, mesh, parent, first child, next sibling, child
        // count, position, angles, pivot, name.
        Appendf(&s,
                "  %d: 0x%04x 0x%05x %d %d %d %d %d %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %s\n", (int)i,
                n.flags, n.typeMask, n.mesh, n.parent, n.firstChild, n.nextSibling, n.numChildren, n.position[0],
                n.position[1], n.position[2], n.angles[0], n.angles[1], n.angles[2], n.pivot[0], n.pivot[1],
                n.pivot[2], n.name.c_str());
    }
    // Upper-cases the whole text, keywords, names and hex prefixes alike, so "dflt.mat" becomes
    // "DFLT.MAT" and 0x becomes 0X; the unsigned char cast keeps toupper's argument in range.
    if (spec.upperCase)
        for (char& c : s)
            c = (char)toupper((unsigned char)c);
    return s;
}

namespace {

// Vertex i takes bit 0 for x, bit 1 for y and bit 2 for z, so vertex 7 is (+half, +half, +half);
// each vertex normal points from the centre to its corner.
genModelMesh CubeMesh(const std::string& name, float half, bool textured)
{
    genModelMesh mesh;
    mesh.name = name;
    // Distance from the centre to a corner: half 0.1 gives about 0.1732.
    mesh.radius = half * std::sqrt(3.0f);
    for (int i = 0; i < 8; i++) {
        const float x = (i & 1) ? half : -half, y = (i & 2) ? half : -half, z = (i & 4) ? half : -half;
        const float len = std::sqrt(x * x + y * y + z * z);
        mesh.vertices.push_back({x, y, z, 1.0f});
        mesh.vertexNormals.push_back({x / len, y / len, z / len});
    }
    // Corner c of every face uses texture vertex c, spanning 16 x 16.
    mesh.texVertices = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
    // Corners counter-clockwise seen from outside.
    static const int kQuads[6][4] = {{4, 5, 7, 6}, {0, 2, 3, 1}, {1, 3, 7, 5},
                                     {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}};
    static const float kNormals[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int f = 0; f < 6; f++) {
        genModelFace face;
        // Material -1 with geometry mode 0 when untextured, material 0 with mode 4 when textured.
        face.material = textured ? 0 : -1;
        face.geometryMode = textured ? 4 : 0;
        for (int c = 0; c < 4; c++)
            face.corners.push_back({kQuads[f][c], c});
        face.normal = {kNormals[f][0], kNormals[f][1], kNormals[f][2]};
        mesh.faces.push_back(face);
    }
    return mesh;
}

} // namespace

// An empty material leaves the material list empty and the faces untextured; the single root node
// refers to mesh 0.
genModelSpec genModel_Cube(const std::string& material, float half)
{
    genModelSpec spec;
    if (!material.empty())
        spec.materials.push_back(material);
    spec.radius = half * std::sqrt(3.0f);
    spec.geosets.push_back({CubeMesh("cube", half, !material.empty())});
    genModelNode root;
    root.mesh = 0;
    root.name = "root";
    spec.nodes.push_back(root);
    return spec;
}

// Three cube meshes part0 to part2 in one geoset, hung as a chain: node i refers to mesh i, its
// parent is i - 1 (-1 for the root) and its only child is i + 1.
genModelSpec genModel_ThreeNode(const std::string& material)
{
    genModelSpec spec;
    if (!material.empty())
        spec.materials.push_back(material);
    spec.radius = 3.0f;
    std::vector<genModelMesh> meshes;
    for (int i = 0; i < 3; i++)
        meshes.push_back(CubeMesh("part" + std::to_string(i), 0.25f, !material.empty()));
    spec.geosets.push_back(meshes);
    for (int i = 0; i < 3; i++) {
        genModelNode n;
        n.mesh = i;
        n.parent = i - 1;
        n.firstChild = i < 2 ? i + 1 : -1;
        n.numChildren = i < 2 ? 1 : 0;
        n.typeMask = 1u << i;
        // Children sit 1 above their parent in y, pivots move 0.1 further along z per node, and
        // type mask bit i marks node i.
        n.position = {0.0f, i == 0 ? 0.0f : 1.0f, 0.0f};
        n.pivot = {0.0f, 0.0f, 0.1f * (float)i};
        n.name = "node" + std::to_string(i);
        spec.nodes.push_back(n);
    }
    return spec;
}

// Puts numVertices points evenly on the unit circle at z 0, texture vertices in rows of 64, and
// one face of numCorners corners.
genModelSpec genModel_Limits(int numVertices, int numTexVertices, int numCorners, const std::string& material)
{
    genModelSpec spec;
    if (!material.empty())
        spec.materials.push_back(material);
    genModelMesh mesh;
    for (int i = 0; i < numVertices; i++) {
        const float a = 6.2831853f * (float)i / (float)numVertices;
        mesh.vertices.push_back({std::cos(a), std::sin(a), 0.0f, 1.0f});
    }
    for (int i = 0; i < numTexVertices; i++)
        mesh.texVertices.push_back({(float)(i % 64), (float)(i / 64)});
    genModelFace face;
    face.material = material.empty() ? -1 : 0;
    face.geometryMode = material.empty() ? 0 : 4;
    for (int c = 0; c < numCorners; c++)
        face.corners.push_back({numVertices ? c % numVertices : 0, numTexVertices ? c % numTexVertices : 0});
    mesh.faces.push_back(face);
    spec.geosets.push_back({mesh});
    genModelNode root;
    root.mesh = 0;
    spec.nodes.push_back(root);
    return spec;
}

// ---- Keyframes ------------------------------------------------------------

std::string genKeyframe_Text(const genKeyframeSpec& spec)
{
    // Writes the header, an optional MARKERS section, then each node with two lines per entry:
    // frame, flags, position and angles, then their deltas.
    std::string s = "# generated keyframe\n\nSECTION: HEADER\n\n";
    Appendf(&s, "FLAGS %d\nTYPE 0x%x\nFRAMES %d\nFPS %.3f\nJOINTS %d\n", spec.flags, spec.typeMask, spec.frames,
            spec.fps, spec.joints);
    if (spec.markersSection) {
        // Any negative override writes the real marker count.
        Appendf(&s, "\nSECTION: MARKERS\n\nMARKERS %d\n",
                spec.markerCountOverride >= 0 ? spec.markerCountOverride : (int)spec.markers.size());
        for (const auto& m : spec.markers)
            Appendf(&s, "%.6f %d\n", m.first, m.second);
    }
    Appendf(&s, "\nSECTION: KEYFRAME NODES\n\nNODES %d\n", (int)spec.nodes.size());
    for (const genKeyframeNode& n : spec.nodes) {
        Appendf(&s, "\nNODE %d\nMESH NAME %s\nENTRIES %d\n\n", n.number, n.meshName.c_str(), (int)n.entries.size());
        for (size_t i = 0; i < n.entries.size(); i++) {
            const genKeyframeEntry& e = n.entries[i];
            Appendf(&s, "  %d: %.6f 0x%x %.6f %.6f %.6f %.6f %.6f %.6f\n", (int)i, e.frame, e.flags, e.position[0],
                    e.position[1], e.position[2], e.angles[0], e.angles[1], e.angles[2]);
            Appendf(&s, "     %.6f %.6f %.6f %.6f %.6f %.6f\n", e.dPosition[0], e.dPosition[1], e.dPosition[2],
                    e.dAngles[0], e.dAngles[1], e.dAngles[2]);
        }
    }
    return s;
}

// Frames 20; markers fall on frames 1, 3, 5 and so on with values 1, 2, 3, so 2 markers give (1.0,
// 1) and (3.0, 2).
genKeyframeSpec genKeyframe_Wave(int joints, int numMarkers)
{
    genKeyframeSpec spec;
    spec.joints = joints;
    spec.frames = 20;
    spec.markersSection = numMarkers > 0;
    for (int i = 0; i < numMarkers; i++)
        spec.markers.push_back({2.0f * (float)i + 1.0f, i + 1});
    for (int j = 0; j < joints; j++) {
        genKeyframeNode node;
        node.number = j;
        // The names part0 onward match the mesh names genModel_ThreeNode gives.
        node.meshName = "part" + std::to_string(j);
        genKeyframeEntry move;
        move.frame = 0.0f;
        move.flags = 1;
        move.dPosition = {0.0f, 0.0f, 0.05f};
        genKeyframeEntry turn;
        turn.frame = 10.0f;
        turn.flags = 2;
        turn.position = {0.0f, 0.0f, 0.5f};
        // The angle delta grows with the joint: 9, 18, 27 for joints 0, 1, 2.
        turn.dAngles = {0.0f, 9.0f * (float)(j + 1), 0.0f};
        node.entries = {move, turn};
        spec.nodes.push_back(node);
    }
    return spec;
}

// ---- Demo data and fuzz seeds --------------------------------------------

namespace {

// The fallbacks the engine loads when a material or model is missing: a
// checker-like (u, v) texture and a small cube painted with it.
bool WriteDemoResources(const std::string& folder)
{
    bool ok = true;
    // 64 x 64 with 4 mips holds 4096 + 1024 + 256 + 64 = 5440 texels; the same file goes under mat
    // and 3do/mat.
    genMaterialSpec dflt = genMaterial_Textured(64, 64, 4, false);
    ok &= genCore_WriteFile(folder + "/mat/dflt.mat", genMaterial_Build(dflt));
    ok &= genCore_WriteFile(folder + "/3do/mat/dflt.mat", genMaterial_Build(dflt));
    ok &= genCore_WriteFile(folder + "/mat/solid.mat", genMaterial_Build(genMaterial_Solid({40, 72, 104})));
    ok &= genCore_WriteFile(folder + "/3do/dflt.3do", genModel_Text(genModel_Cube("dflt.mat", 0.1f)));
    ok &= genCore_WriteFile(folder + "/3do/chain.3do", genModel_Text(genModel_ThreeNode("dflt.mat")));
    // Three joints, named like the meshes of chain.3do.
    ok &= genCore_WriteFile(folder + "/3do/key/wave.key", genKeyframe_Text(genKeyframe_Wave(3, 2)));
    return ok;
}
GEN_DEMO("render", 40, WriteDemoResources);

// A failed write clears ok, but the remaining files are still written.
bool WriteSeeds(const std::string& folder, const std::vector<std::pair<std::string, genBytes>>& files)
{
    bool ok = true;
    for (const auto& f : files)
        ok &= genCore_WriteFile(folder + "/" + f.first, f.second);
    return ok;
}

// Copies the characters without a terminating zero.
genBytes TextBytes(const std::string& s) { return genBytes(s.begin(), s.end()); }

bool WriteCmpSeeds(const std::string& folder)
{
    std::vector<std::pair<std::string, genBytes>> files;
    // Flags 0, 1, 4 and 5 give light only, light and translucency, light only again since bit 4
    // needs bit 1, and all four tables.
    for (uint32_t flags : {0u, 1u, 4u, 5u})
        files.push_back({"synth" + std::to_string(flags) + ".cmp", genColormap_Build(genColormap_Synthetic(flags))});
    genBytes cut = genColormap_Build(genColormap_Synthetic(0));
    // 500 bytes end before the 768-byte palette is complete.
    cut.resize(500);
    files.push_back({"short.cmp", cut});
    genBytes magic = genColormap_Build(genColormap_Synthetic(0));
    magic[0] = 'X';
    files.push_back({"magic.cmp", magic});
    return WriteSeeds(folder, files);
}
GEN_SEEDS("fuzz_cmp", WriteCmpSeeds);

bool WriteMatSeeds(const std::string& folder)
{
    // Three valid files, then every fault genMaterial_Faults lists.
    std::vector<std::pair<std::string, genBytes>> files = {
        {"solid.mat", genMaterial_Build(genMaterial_Solid({1, 2, 3}))},
        {"tex64x32.mat", genMaterial_Build(genMaterial_Textured(64, 32, 3, false))},
        {"keyed.mat", genMaterial_Build(genMaterial_Textured(8, 8, 4, true))},
    };
    for (const genMaterialFaultInfo& f : genMaterial_Faults())
        files.push_back({std::string("fault_") + f.name + ".mat", genMaterial_BuildFaulty(f.fault)});
    return WriteSeeds(folder, files);
}
GEN_SEEDS("fuzz_mat", WriteMatSeeds);

bool Write3doSeeds(const std::string& folder)
{
    genModelSpec upper = genModel_Cube("", 1.0f);
    upper.upperCase = true;
    // None of these models has a material, so every face uses material -1; limits.3do holds 12
    // vertices, 12 texture vertices and one 24-corner face.
    return WriteSeeds(folder, {
                                  {"cube.3do", TextBytes(genModel_Text(genModel_Cube("", 1.0f)))},
                                  {"chain.3do", TextBytes(genModel_Text(genModel_ThreeNode("")))},
                                  {"upper.3do", TextBytes(genModel_Text(upper))},
                                  {"limits.3do", TextBytes(genModel_Text(genModel_Limits(12, 12, 24, "")))},
                              });
}
GEN_SEEDS("fuzz_3do", Write3doSeeds);

bool WriteKeySeeds(const std::string& folder)
{
    // plain.key has 3 joints and no MARKERS section, since 0 markers turns it off; markers.key has
    // 2 joints and 8 markers.
    return WriteSeeds(folder, {
                                  {"plain.key", TextBytes(genKeyframe_Text(genKeyframe_Wave(3, 0)))},
                                  {"markers.key", TextBytes(genKeyframe_Text(genKeyframe_Wave(2, 8)))},
                              });
}
GEN_SEEDS("fuzz_key", WriteKeySeeds);

} // namespace
