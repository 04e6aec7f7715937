// The display stand-in's own small text font: 5 x 7 glyphs for printable
// ASCII (lower case drawn as upper case), one byte per row, bit 4 leftmost.
#pragma once
#include <cstdint>

// Rows of a glyph; an unknown character gives the box glyph.
const uint8_t* platDisplayFont_Glyph(char c);
