// Colormaps: the lighting and blending lookup data of one palette (64 light
// rows, an optional translucency table and 16-bit tables), the ".cmp" file
// reader and writer, and the current and palette colormap choices.
#pragma once
#include <cstdint>

#include "General/stdColor.h"

enum {
    RENDCOLORMAP_TRANSLUCENT = 0x1, // translucency table (and with bit 2 a 16-bit-to-index table)
    RENDCOLORMAP_16BIT = 0x4,       // 16-bit tables present
};

enum {
    RENDCOLORMAP_LIGHT_LEVELS = 64,
    RENDCOLORMAP_LIGHT_SIZE = 64 * 256,          // light rows
    RENDCOLORMAP_TRANSLUCENCY_SIZE = 256 * 256,  // translucency entries
    RENDCOLORMAP_RGB_TO_INDEX_SIZE = 65536,      // one byte per 16-bit pixel
    RENDCOLORMAP_HEADER_SIZE = 64,
    RENDCOLORMAP_FILE_VERSION = 30,
};

struct rendColormap {
    char name[32];
    uint32_t flags;
    float tintRed;
    float tintGreen;
    float tintBlue;
    uint8_t palette[768];
    uint8_t* aLightLevels;      // 64 rows of 256 bytes, 256-byte aligned
    void* pLightLevelsBlock;    // the allocation that holds aLightLevels
    uint8_t* aTranslucency;     // 256 rows of 256 bytes, 256-byte aligned; null without bit 0
    void* pTranslucencyBlock;   // the allocation that holds aTranslucency
    uint16_t* aLightLevels16;   // 64 rows of 256 pixels in rendColormap_colorFormat16
    uint8_t* aRgbToIndex;       // 65536 bytes: nearest palette index of each 5-6-5 pixel
};

// The module's 16-bit format: RGB 5-6-5.
extern const stdColorFormat rendColormap_colorFormat16;

extern rendColormap* rendColormap_pCurrent;
extern rendColormap* rendColormap_pPalette;

int rendColormap_Read(const char* fileName, rendColormap* cmap);
rendColormap* rendColormap_Load(const char* fileName);
void rendColormap_FreeContents(rendColormap* cmap);
void rendColormap_Free(rendColormap* cmap);
int rendColormap_Write(const char* fileName, const rendColormap* cmap);
int rendColormap_SetCurrent(rendColormap* cmap);
int rendColormap_SetPaletteColormap(rendColormap* cmap);
int rendColormap_MakeGreyRamp(rendColormap* cmap);
int rendColormap_BuildLightLevels(uint8_t* table, const uint8_t* palette, uint8_t red, uint8_t green, uint8_t blue);
int rendColormap_Build16BitLightTable(uint16_t* table, const uint8_t* palette, uint8_t red, uint8_t green,
                                      uint8_t blue, const stdColorFormat* format);
int rendColormap_BuildRgbToIndex(uint8_t* table, const uint8_t* palette, const stdColorFormat* format);
int rendColormap_BuildTranslucency(uint8_t* table, const uint8_t* palette, float opacity);

// Tells the module whether the renderer is open on the Direct3D path, so that
// a new palette colormap hands its palette to the texture layer; and the
// routine that takes it (std3D_SetPalette unless replaced).
typedef int (*rendColormap_SetPaletteFn)(const uint8_t* palette768, uint8_t alpha);
rendColormap_SetPaletteFn rendColormap_SetD3DPaletteHook(rendColormap_SetPaletteFn fn);
