// Pixel formats and colour conversion: packing palette entries into pixels,
// converting pixels between formats channel by channel, palette gamma, the
// nearest palette colour and RGB <-> HSV. Portable: files and the assertion
// go through the hook table.
#include "General/stdColor.h"

#include "General/stdCore.h"

#include <cmath>
#include <cstring>

// The fields are mode, bpp, red/green/blue bits, red/green/blue shifts, red/green/blue losses,
// then the alpha fields. For example, RGB555 packs 8-bit red 200 as (200 >> 3) << 10.
const stdColorFormat stdColor_cfIndexed8 = {STDCOLOR_INDEXED, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const stdColorFormat stdColor_cfRGB555 = {STDCOLOR_RGB, 16, 5, 5, 5, 10, 5, 0, 3, 3, 3, 0, 0, 0};
// Green keeps 6 bits (loss 2) at shift 5; red has loss 3 and sits at shift 11.
const stdColorFormat stdColor_cfRGB565 = {STDCOLOR_RGB, 16, 5, 6, 5, 11, 5, 0, 3, 2, 3, 0, 0, 0};

namespace {

// Formats also come from files (bitmaps, materials): a loss or shift outside
// 0..31 drops the channel instead of shifting by more than a word holds.
uint32_t PackChannel(uint32_t value, int loss, int shift)
{
    if (loss < 0 || loss >= 32 || shift < 0 || shift >= 32)
        return 0;
    return (value >> loss) << shift;
}

// Alpha is never included. For example, white (255,255,255) in RGB565 gives 31 << 11 | 63 << 5 |
// 31 = 0xFFFF.
uint32_t PackEntry(const uint8_t* entry, const stdColorFormat* format)
{
    return PackChannel(entry[0], format->redLoss, format->redShift) |
           PackChannel(entry[1], format->greenLoss, format->greenShift) |
           PackChannel(entry[2], format->blueLoss, format->blueShift);
}

// Gives 0 for no bits, so an absent channel contributes nothing; 5 bits gives 0x1F.
uint32_t ChannelMask(int bits)
{
    if (bits <= 0)
        return 0;
    if (bits >= 32)
        return 0xFFFFFFFFu;
    return 0xFFFFFFFFu >> (32 - bits);
}

// The channel is rescaled by shifting without rounding. For example, a 5-bit 31 widened to 8 bits
// becomes 31 << 3 = 248, and an 8-bit 200 narrowed to 5 bits becomes 25.
uint32_t ConvertChannel(uint32_t pixel, int srcShift, int srcBits, int dstShift, int dstBits)
{
    uint32_t c = (srcShift >= 0 && srcShift < 32) ? (pixel >> srcShift) & ChannelMask(srcBits) : 0;
    const int d = srcBits - dstBits;
    if (d > 0)
        c = d < 32 ? c >> d : 0;
    else
        c = -d < 32 ? c << -d : 0;
    return (dstShift >= 0 && dstShift < 32) ? c << dstShift : 0;
}

bool SupportedDepth(int bpp)
{
    return bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

} // namespace

// Unlike 16 and 32 bits, the 24-bit case puts the first byte highest. Depths other than these four
// read as 0.
uint32_t stdColor_ReadPixel(const uint8_t* p, int bpp)
{
    switch (bpp) {
    case 8:
        return p[0];
    case 16:
        return (uint32_t)p[0] | (uint32_t)p[1] << 8;
    case 24:
        return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
    case 32:
        return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    default:
        return 0;
    }
}

// The inverse of stdColor_ReadPixel for each depth; any other depth writes nothing.
void stdColor_WritePixel(uint8_t* p, int bpp, uint32_t value)
{
    switch (bpp) {
    case 8:
        p[0] = (uint8_t)value;
        break;
    case 16:
        p[0] = (uint8_t)value;
        p[1] = (uint8_t)(value >> 8);
        break;
    case 24:
        p[0] = (uint8_t)(value >> 16);
        p[1] = (uint8_t)(value >> 8);
        p[2] = (uint8_t)value;
        break;
    case 32:
        p[0] = (uint8_t)value;
        p[1] = (uint8_t)(value >> 8);
        p[2] = (uint8_t)(value >> 16);
        p[3] = (uint8_t)(value >> 24);
        break;
    default:
        break;
    }
}

// Returns 1 once the file opens, and 0 only when it cannot be opened.
int stdColor_LoadPalette(const char* path, uint8_t* palette768)
{
    stdFile_t file = stdPlatform_pHS->fileOpen(path, "rb");
    if (!file)
        return 0;
    stdPlatform_pHS->fileRead(file, palette768, 768);
    stdPlatform_pHS->fileClose(file);
    return 1;
}

// Works on count * 3 channel bytes, each read before it is written, so dest may equal src. For
// example, gamma 0.5 turns 64 into 255 * sqrt(64/255) = 127.75, truncated to 127.
void stdColor_GammaCorrect(uint8_t* dest, const uint8_t* src, int count, double gamma)
{
    for (int i = 0; i < count * 3; ++i) {
        double v = 255.0 * std::pow((double)src[i] / 255.0, gamma);
        if (v > 255.0)
            v = 255.0;
        dest[i] = (uint8_t)(int)std::trunc(v);
    }
}

// Uses squared channel differences weighted 0.299/0.587/0.114. Ties keep the lower index, an exact
// match (distance 0) stops the search, and a count of 0 returns 0.
uint8_t stdColor_FindClosestIndex(const uint8_t* palette, int count, float red, float green, float blue)
{
    float best = 3.4e38f;
    int bestIndex = 0;
    for (int i = 0; i < count; ++i) {
        if (!(best > 0.0f))
            break;
        const float dr = (float)palette[3 * i] - red;
        const float dg = (float)palette[3 * i + 1] - green;
        const float db = (float)palette[3 * i + 2] - blue;
        const float distance = 0.299f * dr * dr + 0.587f * dg * dg + 0.114f * db * db;
        if (distance < best) {
            best = distance;
            bestIndex = i;
        }
    }
    return (uint8_t)bestIndex;
}

// Inputs are 0..255; hue comes out in degrees 0..360, saturation and value in 0..1. Grey
// (saturation 0) gets hue 0.
void stdColor_RGBToHSV(float red, float green, float blue, float* hue, float* saturation, float* value)
{
    const float r = red / 255.0f, g = green / 255.0f, b = blue / 255.0f;
    const float largest = std::fmax(r, std::fmax(g, b));
    const float smallest = std::fmin(r, std::fmin(g, b));
    const float range = largest - smallest;
    *value = largest;
    *saturation = largest != 0.0f ? range / largest : 0.0f;
    if (*saturation == 0.0f) {
        *hue = 0.0f;
        return;
    }
    const float rc = (largest - r) / range;
    const float gc = (largest - g) / range;
    const float bc = (largest - b) / range;
    float h;
    // For example, pure red gives bc - gc = 1 - 1 = 0, and pure blue gives 4 + 1 - 1 = 4, which is
    // 240 degrees.
    if (r == largest)
        h = bc - gc;
    else if (g == largest)
        h = 2.0f + rc - bc;
    else
        h = 4.0f + gc - rc;
    h *= 60.0f;
    if (h < 0.0f)
        h += 360.0f;
    *hue = h;
}

void stdColor_HSVToRGB(float hue, float saturation, float value, float* red, float* green, float* blue)
{
    if (saturation == 0.0f) {
        *red = *green = *blue = value * 255.0f;
        return;
    }
    // Mapping 360 to 0 keeps the sector at 0 instead of 6.
    if (hue == 360.0f)
        hue = 0.0f;
    // hue / 60. For example, hue 90 at full saturation and value gives sector 1 and f 0.5, so q =
    // 0.5 and the output is (127.5, 255, 0).
    const float h = hue * 0.016666668f;
    const int sector = (int)h; // toward zero
    const float f = h - (float)sector;
    const float p = value * (1.0f - saturation);
    const float q = value * (1.0f - saturation * f);
    const float t = value * (1.0f - saturation * (1.0f - f));
    float r, g, b;
    switch (sector) {
    case 0: r = value; g = t; b = p; break;
    case 1: r = q; g = value; b = p; break;
    case 2: r = p; g = value; b = t; break;
    case 3: r = p; g = q; b = value; break;
    case 4: r = t; g = p; b = value; break;
    case 5: r = value; g = p; b = q; break;
    default: return; // hue above 360: outputs stay as they were
    }
    *red = r * 255.0f;
    *green = g * 255.0f;
    *blue = b * 255.0f;
}

// Each of the 256 palette entries is packed and cut to 16 bits, so the table suits 16-bit formats.
int stdColor_MakePixelTable(const uint8_t* palette768, uint16_t* table256, const stdColorFormat* format)
{
    for (int i = 0; i < 256; ++i)
        table256[i] = (uint16_t)PackEntry(palette768 + 3 * i, format);
    return 1;
}

int stdColor_MakePixelTableAlpha(const uint8_t* palette768, uint16_t* table256, const stdColorFormat* format,
                                 uint8_t alpha)
{
    // The alpha bits go on every entry except index 0, which keeps alpha 0.
    const uint32_t alphaBits = PackChannel(alpha, format->alphaLoss, format->alphaShift);
    for (int i = 0; i < 256; ++i) {
        uint32_t pixel = PackEntry(palette768 + 3 * i, format);
        if (i != 0)
            pixel |= alphaBits;
        table256[i] = (uint16_t)pixel;
    }
    return 1;
}

int stdColor_MakePixelTableKeyed(const uint8_t* palette768, uint16_t* table256, const stdColorFormat* format)
{
    return stdColor_MakePixelTableAlpha(palette768, table256, format, 255);
}

// Only red, green and blue are carried across; destination alpha bits stay 0. If the source depth
// is unsupported, nothing is written. If the destination depth is unsupported, the pointers still
// advance but nothing is stored.
void stdColor_ConvertPixels(void* dest, const stdColorFormat* destFormat, const void* src,
                            const stdColorFormat* srcFormat, int count)
{
    if (!SupportedDepth(srcFormat->bpp)) {
        if (stdPlatform_pHS && stdPlatform_pHS->assert)
            (stdPlatform_pHS->assert)(
                "Unsupported pixel depth.  Only 8, 16, 24, & 32 bits per pixel supported at the moment.", __FILE__,
                __LINE__);
        return;
    }
    const uint8_t* s = (const uint8_t*)src;
    uint8_t* d = (uint8_t*)dest;
    const int srcStep = srcFormat->bpp / 8;
    const int dstStep = destFormat->bpp / 8;
    for (int i = 0; i < count; ++i) {
        const uint32_t pixel = stdColor_ReadPixel(s, srcFormat->bpp);
        const uint32_t out =
            ConvertChannel(pixel, srcFormat->redShift, srcFormat->redBits, destFormat->redShift, destFormat->redBits) |
            ConvertChannel(pixel, srcFormat->greenShift, srcFormat->greenBits, destFormat->greenShift,
                           destFormat->greenBits) |
            ConvertChannel(pixel, srcFormat->blueShift, srcFormat->blueBits, destFormat->blueShift,
                           destFormat->blueBits);
        if (SupportedDepth(destFormat->bpp))
            stdColor_WritePixel(d, destFormat->bpp, out);
        s += srcStep;
        d += dstStep;
    }
}

// Goes through 4-byte zeroed scratch buffers, one pixel at a time.
uint32_t stdColor_ConvertPixel(const stdColorFormat* destFormat, uint32_t pixel, const stdColorFormat* srcFormat)
{
    uint8_t in[4] = {};
    uint8_t out[4] = {};
    stdColor_WritePixel(in, srcFormat->bpp, pixel);
    stdColor_ConvertPixels(out, destFormat, in, srcFormat, 1);
    return stdColor_ReadPixel(out, destFormat->bpp);
}

uint32_t stdColor_PaletteIndexToPixel(int index, const uint8_t* palette768, const stdColorFormat* format)
{
    // The mask makes index -1 read entry 255.
    return PackEntry(palette768 + 3 * (index & 0xFF), format);
}

// Shift is the lowest set bit, bits is the run of set bits above it, and loss is floor(log2(255 /
// (mask >> shift))). For example, 0xF800 gives shift 11, bits 5 and 255/31 = 8, so loss 3. A zero
// mask gives shift 32, which the packers drop.
void stdColor_ChannelFromMask(uint32_t mask, int32_t* bits, int32_t* shift, int32_t* loss)
{
    int s = 0;
    while (s < 32 && !(mask & (1u << s)))
        ++s;
    int b = 0;
    while (s + b < 32 && (mask & (1u << (s + b))))
        ++b;
    const uint32_t top = s < 32 ? mask >> s : 0;
    uint32_t ratio = top ? 255u / top : 0;
    int l = 0;
    while (ratio > 1) {
        ratio >>= 1;
        ++l;
    }
    *bits = b;
    *shift = s;
    *loss = l;
}
