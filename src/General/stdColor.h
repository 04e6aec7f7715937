// Pixel formats and colour conversion: the one record that describes every
// pixel surface, conversions between formats, 16-bit lookup tables built from
// a palette, palette gamma, nearest palette colour and RGB <-> HSV.
#pragma once
#include <cstdint>

// Fourteen 32-bit fields in this order; the order is part of the video-mode,
// bitmap and material layouts.
struct stdColorFormat {
    int32_t colorMode; // 0 indexed, 1 RGB, 2 RGB with alpha
    int32_t bpp;       // 8, 16, 24 or 32
    int32_t redBits;
    int32_t greenBits;
    int32_t blueBits;
    int32_t redShift;
    int32_t greenShift;
    int32_t blueShift;
    int32_t redLoss; // right shift from 8 bits to the channel width
    int32_t greenLoss;
    int32_t blueLoss;
    int32_t alphaBits;
    int32_t alphaShift;
    int32_t alphaLoss;
};

enum : int32_t {
    STDCOLOR_INDEXED = 0,
    STDCOLOR_RGB = 1,
    STDCOLOR_RGBA = 2,
};

// The formats the windowed display offers.
extern const stdColorFormat stdColor_cfIndexed8;
extern const stdColorFormat stdColor_cfRGB555;
extern const stdColorFormat stdColor_cfRGB565;

int stdColor_LoadPalette(const char* path, uint8_t* palette768);
void stdColor_GammaCorrect(uint8_t* dest, const uint8_t* src, int count, double gamma);
uint8_t stdColor_FindClosestIndex(const uint8_t* palette, int count, float red, float green, float blue);
void stdColor_RGBToHSV(float red, float green, float blue, float* hue, float* saturation, float* value);
void stdColor_HSVToRGB(float hue, float saturation, float value, float* red, float* green, float* blue);
int stdColor_MakePixelTable(const uint8_t* palette768, uint16_t* table256, const stdColorFormat* format);
int stdColor_MakePixelTableKeyed(const uint8_t* palette768, uint16_t* table256, const stdColorFormat* format);
int stdColor_MakePixelTableAlpha(const uint8_t* palette768, uint16_t* table256, const stdColorFormat* format,
                                 uint8_t alpha);
void stdColor_ConvertPixels(void* dest, const stdColorFormat* destFormat, const void* src,
                            const stdColorFormat* srcFormat, int count);
uint32_t stdColor_ConvertPixel(const stdColorFormat* destFormat, uint32_t pixel, const stdColorFormat* srcFormat);
uint32_t stdColor_PaletteIndexToPixel(int index, const uint8_t* palette768, const stdColorFormat* format);

// A driver's channel mask as bits, shift and loss (the display enumerations use it).
void stdColor_ChannelFromMask(uint32_t mask, int32_t* bits, int32_t* shift, int32_t* loss);

// Pixel values in memory by bits per pixel (24 bits: first byte most significant).
uint32_t stdColor_ReadPixel(const uint8_t* p, int bpp);
void stdColor_WritePixel(uint8_t* p, int bpp, uint32_t value);
