// The display stand-in's own small text font: 5 x 7 glyphs for printable
// ASCII (lower case drawn as upper case), one byte per row, bit 4 leftmost.
#pragma once
#include <cstdint>

// Rows of a glyph; an unknown character gives the box glyph.
const uint8_t* platDisplayFont_Glyph(char c);
// The same with glyphs of their own for lower case, whose tails take two
// rows below the line: nine rows in all.
constexpr int PLATDISPLAYFONT_CASED_ROWS = 9;
void platDisplayFont_CasedGlyph(char c, uint8_t rows[PLATDISPLAYFONT_CASED_ROWS]);
