// Writer of "SFNT" bitmap fonts for the demo data, the tests and the fuzz
// seeds: a procedural test font whose every glyph pixel tells which glyph and
// which place it came from, and fonts rasterised at generation time from a
// free system font with FreeType (tools only), plus damaged files.
#pragma once
#include "genBitmap.h"
#include "genCore.h"

#include <string>
#include <utility>
#include <vector>

struct genFontRange {
    uint16_t first = 0;
    uint16_t last = 0;
    std::vector<std::pair<int32_t, int32_t>> glyphs; // x offset, width; last - first + 1 of them
};

struct genFontSpec {
    int32_t extraSpacing = 1;
    int32_t spaceWidth = 4;
    uint16_t defaultChar = '?';
    std::vector<genFontRange> ranges;
    genBitmapSpec strip; // frame 0 holds the glyphs side by side
};

genBytes genFont_Build(const genFontSpec& spec);
bool genFont_Write(const std::string& path, const genFontSpec& spec);

// The test font: characters 'A'..'Z' and '0'..'9' in two ranges, glyph k
// (counted over both ranges) 3 + k % 4 pixels wide, all `height` rows high;
// pixel (x, y) of glyph k is 0 (the key colour) where (x + y) % 3 == 0 and
// else genFont_TestPixel(k, x, y). 8-bit indexed or 16-bit 5-6-5.
genFontSpec genFont_TestFont(int bpp, int height = 8);
uint32_t genFont_TestPixel(int bpp, int glyph, int x, int y);

// A font rasterised from a TrueType file at pixelSize for the given ranges,
// 8-bit (grey ramp palette, key 0, run-length strip) or 16-bit 5-6-5 (key 0).
// False (with a reason) without FreeType or when the font cannot be read.
bool genFont_Rasterize(const std::string& fontPath, int pixelSize,
                       const std::vector<std::pair<uint16_t, uint16_t>>& ranges, int bpp, genFontSpec* out,
                       std::string* error);
// The free system font used for rasterising ("" when it is not installed).
std::string genFont_SystemFontPath();

enum class genFontFault {
    ShortHeader,     // cut inside the 40-byte header
    BadMagic,        // "SFNX"
    BadVersion,      // version 9
    NoRanges,        // 0 ranges
    RangeBackwards,  // last below first
    GlyphPastStrip,  // a glyph's right edge past the strip's width
    NegativeOffset,  // a glyph at x offset -1
    HugeWidth,       // a glyph 0x7fffffff wide
    ShortGlyphs,     // cut inside the glyph entries
    MissingStrip,    // no strip after the ranges
    BadStrip,        // a strip with a bad ".bm" version
    ExtraRangeCount, // one range more than the file holds
    HugeSpacing,     // extra spacing 0x40000000
};
genBytes genFont_BuildFault(genFontFault fault);
std::vector<std::pair<genFontFault, const char*>> genFont_AllFaults();
