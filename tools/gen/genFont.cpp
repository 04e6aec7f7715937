// "SFNT" writer: header, ranges with glyph entries, the strip as ".bm"; the
// procedural test font, fonts rasterised with FreeType, damaged variants,
// and fuzz seeds (the demo's own fonts are in genDemoUi.cpp).
#include "genFont.h"

#include "General/stdByteIO.h"

#include <algorithm>
#include <unistd.h>

#ifdef VK_HAVE_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace {

// 4 magic, 4 version, 4 spacing, 4 space width, 2 default char, 2 zero, 4 range count and 16 zero
// bytes: the first range starts at byte 40.
const size_t kHeaderSize = 40;

// Writes v little-endian over four existing bytes; the caller keeps at + 4 within b.
void PatchS32(genBytes& b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = (uint8_t)((uint32_t)v >> (8 * i));
}

// 16-bit pixels take two bytes, low byte first; 8-bit pixels one byte; rows are width pixels long.
void PutPixel(genBitmapFrame& f, int bpp, int x, int y, uint32_t v)
{
    if (bpp == 16) {
        f.pixels[((size_t)y * f.width + x) * 2] = (uint8_t)v;
        f.pixels[((size_t)y * f.width + x) * 2 + 1] = (uint8_t)(v >> 8);
    } else {
        f.pixels[(size_t)y * f.width + x] = (uint8_t)v;
    }
}

// An empty keyed strip of the given depth.
genBitmapSpec EmptyStrip(int bpp, int width, int height, const genBytes& palette)
{
    genBitmapSpec s;
    if (bpp == 16) {
        s.format = stdColor_cfRGB565;
        s.flags = 1;
    } else {
        s.format = stdColor_cfIndexed8;
        s.flags = 1 | 2;
        s.palette = palette;
        s.encoding = 1;
    }
    s.transparentColor = 0;
    genBitmapFrame f;
    f.width = width;
    f.height = height;
    f.pixels.assign((size_t)width * height * (bpp / 8), 0);
    s.frames.push_back(f);
    return s;
}

} // namespace

// After the 40-byte header each range is two U16s, first and last, then an S32 pair per glyph,
// strip offset and width; the strip bitmap follows. The version is 10 at byte 4, spacing at byte 8
// and the range count at byte 20.
genBytes genFont_Build(const genFontSpec& spec)
{
    stdByteWriter out;
    out.Bytes("SFNT", 4);
    out.S32(10);
    out.S32(spec.extraSpacing);
    out.S32(spec.spaceWidth);
    out.U16(spec.defaultChar);
    out.U16(0);
    out.U32((uint32_t)spec.ranges.size());
    out.Zeros(16);
    for (const genFontRange& r : spec.ranges) {
        out.U16(r.first);
        out.U16(r.last);
        for (const auto& g : r.glyphs) {
            out.S32(g.first);
            out.S32(g.second);
        }
    }
    genBytes strip = genBitmap_Build(spec.strip);
    out.Bytes(strip.data(), strip.size());
    return out.bytes;
}

bool genFont_Write(const std::string& path, const genFontSpec& spec)
{
    return genCore_WriteFile(path, genFont_Build(spec));
}

uint32_t genFont_TestPixel(int bpp, int glyph, int x, int y)
{
    // Bit 15 stays set after the mask, so a 16-bit test pixel is never the key colour 0; the
    // glyph, x and y fields overlap once x or y reaches 16.
    if (bpp == 16)
        return (uint32_t)(0x8000 | glyph << 8 | x << 4 | y) & 0xFFFF;
    // 8-bit test pixels lie in 1..250, never 0: glyph 2 at x 1, y 0 gives 1 + (14 + 3 + 0) % 250 =
    // 18.
    return (uint32_t)(1 + (glyph * 7 + x * 3 + y) % 250);
}

genFontSpec genFont_TestFont(int bpp, int height)
{
    genFontSpec spec;
    spec.extraSpacing = 1;
    spec.spaceWidth = 4;
    spec.defaultChar = 'Z';
    genFontRange letters{'A', 'Z', {}};
    genFontRange digits{'0', '9', {}};
    int x = 0;
    int k = 0;
    std::vector<int> widths;
    // k runs on across both ranges, so widths cycle 3, 4, 5, 6 over all 36 glyphs, and '0' (k =
    // 26) gets 3 + 26 % 4 = 5; the strip is 9 × 18 = 162 pixels wide.
    for (genFontRange* r : {&letters, &digits}) {
        for (int c = r->first; c <= r->last; c++, k++) {
            const int w = 3 + k % 4;
            r->glyphs.push_back({x, w});
            widths.push_back(w);
            x += w;
        }
    }
    spec.ranges = {letters, digits};
    spec.strip = EmptyStrip(bpp, x, height, genBitmap_DemoPalette());
    genBitmapFrame& f = spec.strip.frames[0];
    x = 0;
    for (k = 0; k < (int)widths.size(); k++) {
        for (int gy = 0; gy < height; gy++)
            for (int gx = 0; gx < widths[k]; gx++)
                PutPixel(f, bpp, x + gx, gy, (gx + gy) % 3 == 0 ? 0 : genFont_TestPixel(bpp, k, gx, gy));
        x += widths[k];
    }
    return spec;
}

std::string genFont_SystemFontPath()
{
    static const char* const kPaths[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/TTF/DejaVuSans.ttf",
    };
    // The first readable path wins; an empty string means none was found.
    for (const char* p : kPaths)
        if (access(p, R_OK) == 0)
            return p;
    return std::string();
}

#ifdef VK_HAVE_FREETYPE

namespace {

struct RenderedGlyph {
    int left = 0;    // columns of the bitmap inside the cell
    int top = 0;     // rows above the baseline
    int width = 0;   // bitmap columns
    int rows = 0;    // bitmap rows
    int cell = 1;    // cell width in the strip
    genBytes coverage; // rows x width, 0..255
};

bool RenderGlyph(FT_Face face, uint16_t ch, RenderedGlyph* out)
{
    // A glyph FreeType cannot load returns false and leaves out unchanged.
    if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL))
        return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    // A negative left bearing is clamped to column 0.
    out->left = std::max(0, (int)slot->bitmap_left);
    out->top = slot->bitmap_top;
    out->width = (int)bm.width;
    out->rows = (int)bm.rows;
    // The advance is in 26.6 fixed point; adding 32 before the shift rounds it to whole pixels.
    const int advance = (int)((slot->advance.x + 32) >> 6);
    // The cell is at least one column and wide enough for the bitmap at its offset.
    out->cell = std::max({1, advance, out->left + out->width});
    out->coverage.assign((size_t)out->width * out->rows, 0);
    for (int y = 0; y < out->rows; y++)
        for (int x = 0; x < out->width; x++)
            out->coverage[(size_t)y * out->width + x] = bm.buffer[y * bm.pitch + x];
    return true;
}

// Coverage as a pixel: below a quarter it is the key colour; 8-bit pixels
// use the grey ramp 1..63, 16-bit pixels a grey that is never 0.
uint32_t CoveragePixel(int bpp, uint8_t c)
{
    // Coverage 200 gives 50 in 8 bits and (25 << 11) | (50 << 5) | 25 in RGB565; any coverage of
    // 64 or more puts at least 8 in red, so a 16-bit pixel is never 0.
    if (c < 64)
        return 0;
    if (bpp == 16) {
        const uint32_t g = c;
        return (g >> 3) << 11 | (g >> 2) << 5 | (g >> 3);
    }
    return std::max(1, c >> 2);
}

} // namespace

bool genFont_Rasterize(const std::string& fontPath, int pixelSize,
                       const std::vector<std::pair<uint16_t, uint16_t>>& ranges, int bpp, genFontSpec* out,
                       std::string* error)
{
    FT_Library library;
    if (FT_Init_FreeType(&library)) {
        *error = "FreeType did not start";
        return false;
    }
    FT_Face face;
    if (FT_New_Face(library, fontPath.c_str(), 0, &face)) {
        FT_Done_FreeType(library);
        *error = "cannot read " + fontPath;
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, (FT_UInt)pixelSize);
    // Ascent and descent are rounded up from 26.6 units; the strip's height is their sum.
    const int ascent = (int)((face->size->metrics.ascender + 63) >> 6);
    const int descent = (int)((-face->size->metrics.descender + 63) >> 6);
    const int height = ascent + descent;

    genFontSpec spec;
    spec.extraSpacing = 0;
    spec.defaultChar = '?';
    RenderedGlyph space;
    // A missing space glyph falls back to a third of the pixel size.
    spec.spaceWidth = RenderGlyph(face, ' ', &space) ? space.cell : pixelSize / 3;
    std::vector<RenderedGlyph> glyphs;
    int stripWidth = 0;
    for (const auto& range : ranges) {
        genFontRange r{range.first, range.second, {}};
        for (int c = range.first; c <= range.second; c++) {
            RenderedGlyph g;
            // A character that fails to render becomes a default glyph, one blank column wide, so
            // it keeps its place in the range and the offsets of later glyphs stay in step.
            if (!RenderGlyph(face, (uint16_t)c, &g))
                g = RenderedGlyph{};
            r.glyphs.push_back({stripWidth, g.cell});
            stripWidth += g.cell;
            glyphs.push_back(std::move(g));
        }
        spec.ranges.push_back(r);
    }
    // The face and library are released before the width check; every glyph's data has been copied
    // into glyphs by then.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    // A strip over 4096 pixels fails without touching out.
    if (stripWidth > 4096) {
        *error = "strip wider than 4096 pixels";
        return false;
    }

    // Index 0 is black; index i above it is grey (i & 63) * 4 + 3, so 1..63 rise from 7 to 255 and
    // the ramp repeats from 64 on.
    genBytes palette(768);
    for (int i = 0; i < 256; i++) {
        const uint8_t level = (uint8_t)std::min(255, (i & 63) * 4 + 3);
        palette[i * 3] = palette[i * 3 + 1] = palette[i * 3 + 2] = i ? level : 0;
    }
    spec.strip = EmptyStrip(bpp, stripWidth, height, palette);
    genBitmapFrame& f = spec.strip.frames[0];
    int x = 0;
    for (const RenderedGlyph& g : glyphs) {
        for (int gy = 0; gy < g.rows; gy++) {
            // A glyph's top row lands ascent - top rows below the strip's top; rows outside the
            // strip are skipped and columns past the cell are cut off.
            const int y = ascent - g.top + gy;
            if (y < 0 || y >= height)
                continue;
            for (int gx = 0; gx < g.width && g.left + gx < g.cell; gx++)
                PutPixel(f, bpp, x + g.left + gx, y, CoveragePixel(bpp, g.coverage[(size_t)gy * g.width + gx]));
        }
        x += g.cell;
    }
    *out = std::move(spec);
    return true;
}

#else

// Without FreeType this always fails with its message.
bool genFont_Rasterize(const std::string&, int, const std::vector<std::pair<uint16_t, uint16_t>>&, int,
                       genFontSpec*, std::string* error)
{
    *error = "built without FreeType";
    return false;
}

#endif

genBytes genFont_BuildFault(genFontFault fault)
{
    genFontSpec spec = genFont_TestFont(8, 6);
    // Byte 44 is the first glyph's offset, just past the first range's first and last fields.
    const size_t firstGlyphAt = kHeaderSize + 4;
    genBytes b;
    switch (fault) {
    case genFontFault::ShortHeader:
        b = genFont_Build(spec);
        // 30 bytes cut the file off inside its header.
        b.resize(30);
        break;
    case genFontFault::BadMagic:
        b = genFont_Build(spec);
        b[3] = 'X';
        break;
    case genFontFault::BadVersion:
        b = genFont_Build(spec);
        // Version 9 instead of the 10 genFont_Build writes.
        PatchS32(b, 4, 9);
        break;
    case genFontFault::NoRanges:
        b = genFont_Build(spec);
        // The range count becomes 0 while the range bytes stay in the file.
        PatchS32(b, 20, 0);
        break;
    case genFontFault::RangeBackwards:
        // One range 'A'..'A' with one glyph is built, then the first bytes of its first and last
        // fields become 'B' and 'A'.
        spec.ranges.resize(1);
        spec.ranges[0].last = spec.ranges[0].first;
        spec.ranges[0].glyphs.resize(1);
        b = genFont_Build(spec);
        b[kHeaderSize] = 'B';
        b[kHeaderSize + 2] = 'A';
        break;
    case genFontFault::GlyphPastStrip:
        // The last digit's width grows by one, so it ends one column past the strip.
        spec.ranges[1].glyphs.back().second += 1;
        b = genFont_Build(spec);
        break;
    case genFontFault::NegativeOffset:
        spec.ranges[0].glyphs[0].first = -1;
        b = genFont_Build(spec);
        break;
    case genFontFault::HugeWidth:
        b = genFont_Build(spec);
        // The first glyph's width, at byte 48, becomes the largest 32-bit value.
        PatchS32(b, firstGlyphAt + 4, 0x7FFFFFFF);
        break;
    case genFontFault::ShortGlyphs:
        b = genFont_Build(spec);
        // 20 bytes past byte 44 leave two and a half 8-byte glyph entries.
        b.resize(firstGlyphAt + 20);
        break;
    case genFontFault::MissingStrip: {
        b = genFont_Build(spec);
        // The strip is built again only to learn its size; cutting that many bytes leaves the file
        // ending after the glyph table.
        const size_t stripSize = genBitmap_Build(spec.strip).size();
        b.resize(b.size() - stripSize);
        break;
    }
    case genFontFault::BadStrip: {
        b = genFont_Build(spec);
        const size_t stripAt = b.size() - genBitmap_Build(spec.strip).size();
        // The 32-bit field four bytes into the strip is set to 71.
        PatchS32(b, stripAt + 4, 71);
        break;
    }
    case genFontFault::ExtraRangeCount:
        b = genFont_Build(spec);
        // One range more than is written, so a reader takes strip bytes as a range.
        PatchS32(b, 20, (int32_t)spec.ranges.size() + 1);
        break;
    case genFontFault::HugeSpacing:
        b = genFont_Build(spec);
        // extraSpacing, at byte 8, becomes 0x40000000.
        PatchS32(b, 8, 0x40000000);
        break;
    }
    return b;
}

// The names form the seed files' names, "bad_<name>.sft".
std::vector<std::pair<genFontFault, const char*>> genFont_AllFaults()
{
    return {
        {genFontFault::ShortHeader, "short_header"},
        {genFontFault::BadMagic, "bad_magic"},
        {genFontFault::BadVersion, "bad_version"},
        {genFontFault::NoRanges, "no_ranges"},
        {genFontFault::RangeBackwards, "range_backwards"},
        {genFontFault::GlyphPastStrip, "glyph_past_strip"},
        {genFontFault::NegativeOffset, "negative_offset"},
        {genFontFault::HugeWidth, "huge_width"},
        {genFontFault::ShortGlyphs, "short_glyphs"},
        {genFontFault::MissingStrip, "missing_strip"},
        {genFontFault::BadStrip, "bad_strip"},
        {genFontFault::ExtraRangeCount, "extra_range_count"},
        {genFontFault::HugeSpacing, "huge_spacing"},
    };
}

namespace {

bool WriteSeeds(const std::string& folder)
{
    bool ok = genFont_Write(folder + "/test8.sft", genFont_TestFont(8));
    ok &= genFont_Write(folder + "/test16.sft", genFont_TestFont(16, 5));
    genFontSpec small;
    std::string error;
    const std::string system = genFont_SystemFontPath();
    // The rasterised digits seed is written only when a system font exists and FreeType succeeds;
    // otherwise it is skipped without making ok false.
    if (!system.empty() && genFont_Rasterize(system, 10, {{48, 57}}, 8, &small, &error))
        ok &= genFont_Write(folder + "/digits8.sft", small);
    for (const auto& f : genFont_AllFaults())
        ok &= genCore_WriteFile(folder + "/bad_" + f.second + ".sft", genFont_BuildFault(f.first));
    return ok;
}
GEN_SEEDS("fuzz_sfnt", WriteSeeds);

} // namespace
