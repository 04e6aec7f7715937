// DIB sections for the windowed display: 8-bit with a colour table, 16-bit
// 5-5-5 or 5-6-5, and the colour table / palette updates of 8-bit sections.
#pragma once
#include <cstdint>

#include "Platform/platDisplay.h"

platHbitmap stdGdi_CreateDib8(platHdc dc, int width, int height, uint8_t** pixels, const uint8_t* palette768);
platHbitmap stdGdi_CreateDib8Indexed(platHdc dc, int width, int height, uint8_t** pixels);
platHbitmap stdGdi_CreateDib16(platHdc dc, int width, int height, uint8_t** pixels);
platHbitmap stdGdi_CreateDib565(platHdc dc, int width, int height, uint8_t** pixels);
int stdGdi_SetPalette(platHdc dc, const uint8_t* palette768);
int stdGdi_SetPaletteRange(platHdc dc, const uint8_t* entries, int first, int count);
