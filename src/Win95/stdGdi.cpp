// DIB sections of the windowed display on the stand-in's GDI. All sections
// are top-down; the window shows a section through its colour table (8-bit)
// or its channel masks (16-bit).
#include "Win95/stdGdi.h"

#include <cstring>

namespace {

platHbitmap CreateDib(platHdc dc, platDibHeader* header, int width, int height, int bpp, uint8_t** pixels)
{
    header->width = width;
    header->height = -height; // top-down
    header->bpp = bpp;
    void* bits = nullptr;
    const platHbitmap dib = platDisplay_CreateDibSection(dc, header, &bits);
    if (pixels)
        *pixels = (uint8_t*)bits;
    return dib;
}

// Colour-table entries (blue, green, red, reserved 0) from RGB triples.
void ToColorTable(uint8_t* bgrx, const uint8_t* rgb, int count)
{
    for (int i = 0; i < count; ++i) {
        bgrx[4 * i] = rgb[3 * i + 2];
        bgrx[4 * i + 1] = rgb[3 * i + 1];
        bgrx[4 * i + 2] = rgb[3 * i];
        bgrx[4 * i + 3] = 0;
    }
}

} // namespace

platHbitmap stdGdi_CreateDib8(platHdc dc, int width, int height, uint8_t** pixels, const uint8_t* palette768)
{
    platDibHeader header = {};
    header.colorCount = 256;
    if (palette768)
        ToColorTable(header.colorTable, palette768, 256);
    return CreateDib(dc, &header, width, height, 8, pixels);
}

// The colour table would name entries of the selected logical palette; the
// stand-in has none, so such a section shows black until a table is set.
platHbitmap stdGdi_CreateDib8Indexed(platHdc dc, int width, int height, uint8_t** pixels)
{
    platDibHeader header = {};
    header.colorCount = 256;
    return CreateDib(dc, &header, width, height, 8, pixels);
}

platHbitmap stdGdi_CreateDib16(platHdc dc, int width, int height, uint8_t** pixels)
{
    platDibHeader header = {};
    return CreateDib(dc, &header, width, height, 16, pixels);
}

platHbitmap stdGdi_CreateDib565(platHdc dc, int width, int height, uint8_t** pixels)
{
    platDibHeader header = {};
    header.bitfields = 1;
    header.masks[0] = 0xF800;
    header.masks[1] = 0x07E0;
    header.masks[2] = 0x001F;
    return CreateDib(dc, &header, width, height, 16, pixels);
}

// The logical palette that a palettised desktop would also realise has no
// counterpart here: the window shows the section through its colour table.
int stdGdi_SetPalette(platHdc dc, const uint8_t* palette768)
{
    return stdGdi_SetPaletteRange(dc, palette768, 0, 256);
}

int stdGdi_SetPaletteRange(platHdc dc, const uint8_t* entries, int first, int count)
{
    if (!entries || first < 0 || count <= 0 || first + count > 256)
        return 0;
    uint8_t table[256 * 4];
    ToColorTable(table, entries, count);
    return platDisplay_SetDibColorTable(dc, first, count, table) ? 1 : 0;
}
