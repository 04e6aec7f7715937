// Untextured cells of the span-buffer path: wireframe outlines of the visible
// spans, and flat-coloured or gouraud-lit solid spans whose depths are written
// afterwards; and what every cell shares (colour depth, flat light rows, the
// depth pass).
#include <cmath>
#include <cstring>

#include "Raster/rendFillSpanBuf.h"
#include "Raster/rendSpanCells.h"
#include "Raster/rendSpanEdge.h"
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Render/rendColormap.h"
#include "Render/rendDrawList.h"
#include "Render/rendMaterial.h"
#include "Win95/stdDisplay.h"

// Returns 0 when there is no current camera, canvas or colour buffer. Every cell treats any depth
// other than 8 or 16 as "colour nothing", so 0 leads to depth-only drawing or none.
int rendRasterSpanBuf_ColourDepth()
{
    const rendCanvas* canvas = rendCamera_pCurrent ? rendCamera_pCurrent->canvas : nullptr;
    if (!canvas || !canvas->colorBuffer)
        return 0;
    return canvas->colorBuffer->format.colorFormat.bpp;
}

// The negated test also catches NaN, because NaN >= 0 is false. Examples: 12.7 gives 12, -3 gives
// 0, 70 gives 63, and 63.0 gives 63.
int rendRasterSpanBuf_LightRowOf(float light)
{
    if (!(light >= 0.0f))
        return 0;
    if (light >= 63.0f)
        return 63;
    return (int)std::floor(light);
}

// Writes nothing when the canvas has no z-buffer or its pixels are null. Otherwise it hands the
// face's whole span list to rendFillSpanBuf_WriteListZ in a single call.
void rendRasterSpanBuf_WriteDepths(const rendSpanFace* spanFace)
{
    const rendCanvas* canvas = rendCamera_pCurrent->canvas;
    if (!canvas->zBuffer || !canvas->zBuffer->pixels)
        return;
    rendFillSpanBuf_WriteListZ(spanFace->spanHead);
}

namespace {

// Stores 1/z per vertex. The count is capped at RENDSPANFACE_MAX_VERTS, so a face with more
// vertices fills only the first entries of invZ.
void rendSpanCells_SetInvZ(rendSpanFace* spanFace)
{
    const rendDrawFace* face = spanFace->face;
    const unsigned maxVerts = RENDSPANFACE_MAX_VERTS;
    const unsigned n = face->numVertices < maxVerts ? face->numVertices : maxVerts;
    for (unsigned i = 0; i < n; i++)
        spanFace->invZ[i] = 1.0f / face->aVertices[i].z;
}

// The 16-bit light-level table of the face's colormap, or null when the face has no colormap.
const uint16_t* rendSpanCells_Table16(const rendSpanFace* spanFace)
{
    const rendColormap* cmap = spanFace->face->colormap;
    return cmap ? cmap->aLightLevels16 : nullptr;
}

// The 8-bit light-level table of the face's colormap, or null when the face has no colormap.
const uint8_t* rendSpanCells_Table8(const rendSpanFace* spanFace)
{
    const rendColormap* cmap = spanFace->face->colormap;
    return cmap ? cmap->aLightLevels : nullptr;
}

// The face's colour for the colour depth; false when the colormap lacks the
// table the colour comes from (the face is then not coloured).
bool rendSpanCells_PublishColour(const rendSpanFace* spanFace, int bpp)
{
    rendSpanBufFaceState& fs = rendRasterSpanBuf_faceState;
    // colour8 is published at every depth, because the 16-bit path below uses the same palette
    // index to look up its colour.
    fs.colour8 = (uint8_t)spanFace->colour;
    if (bpp == 8)
        return true;
    if (bpp != 16)
        return false;
    const uint16_t* table16 = rendSpanCells_Table16(spanFace);
    if (!table16)
        return false;
    // Row 63 of the 16-bit table, indexed by the low byte of the colour. For colour 0x1A5 the
    // index is 63*256 + 0xA5 = 16293. A SolidFlat face's colour is already a lit palette index,
    // and it is converted here through row 63.
    fs.colour16 = table16[63 * 256 + (spanFace->colour & 255)];
    return true;
}

uint8_t* rendSpanCells_Pixel(const tVBuffer* vb, int32_t x, int32_t y, int bytesPerPixel)
{
    // The intptr_t casts make y*pitch and x*bytes compute at pointer width, not int width. The
    // pitch is used as a byte count.
    return vb->pixels + (intptr_t)y * vb->format.pitch + (intptr_t)x * bytesPerPixel;
}

void rendSpanCells_Put(uint8_t* p, int bpp)
{
    // memcpy writes the 16-bit colour without requiring a 2-byte-aligned address.
    const rendSpanBufFaceState& fs = rendRasterSpanBuf_faceState;
    if (bpp == 8)
        *p = fs.colour8;
    else
        std::memcpy(p, &fs.colour16, 2);
}

// Four 8-bit or two 16-bit pixels per 32-bit store, then the rest one by one.
void rendSpanCells_FillSpan(const tVBuffer* vb, const rendSpan* span, int bpp)
{
    const rendSpanBufFaceState& fs = rendRasterSpanBuf_faceState;
    int32_t n = span->count;
    if (bpp == 8) {
        uint8_t* p = rendSpanCells_Pixel(vb, span->x, span->y, 1);
        // Multiplying by 0x01010101 copies the byte into all four lanes: 0x3C becomes 0x3C3C3C3C.
        // A 7-pixel span takes one 4-byte store and then three single bytes.
        const uint32_t word = fs.colour8 * 0x01010101u;
        for (; n >= 4; n -= 4, p += 4)
            std::memcpy(p, &word, 4);
        for (; n > 0; n--)
            *p++ = fs.colour8;
    } else {
        uint8_t* p = rendSpanCells_Pixel(vb, span->x, span->y, 2);
        // Multiplying by 0x00010001 copies the pixel into both halves: 0x1234 becomes 0x12341234.
        // A 5-pixel span takes two word stores covering four pixels, then one 2-byte write.
        const uint32_t word = fs.colour16 * 0x00010001u;
        for (; n >= 2; n -= 2, p += 4)
            std::memcpy(p, &word, 4);
        if (n > 0)
            std::memcpy(p, &fs.colour16, 2);
    }
}

void rendSpanCells_GouraudSpan(const tVBuffer* vb, const rendSpan* span, int bpp)
{
    const rendSpanBufFaceState& fs = rendRasterSpanBuf_faceState;
    // The 16.16 light is kept unsigned, so repeated steps wrap instead of overflowing a signed
    // int. The integer part, masked to 0..63, picks the light row and colour8 picks the column.
    // With light 10.5 (0x000A8000) and step 0.5 (0x8000), the pixels use rows 10, 11, 11, 12.
    uint32_t light = (uint32_t)span->light;
    const uint32_t step = (uint32_t)span->lightStep;
    if (bpp == 8) {
        uint8_t* p = rendSpanCells_Pixel(vb, span->x, span->y, 1);
        for (int32_t i = 0; i < span->count; i++, light += step)
            p[i] = fs.lightRow8[((light >> 16) & 63u) * 256u + fs.colour8];
    } else {
        uint8_t* p = rendSpanCells_Pixel(vb, span->x, span->y, 2);
        for (int32_t i = 0; i < span->count; i++, light += step) {
            const uint16_t c = fs.lightRow16[((light >> 16) & 63u) * 256u + fs.colour8];
            std::memcpy(p + 2 * i, &c, 2);
        }
    }
}

void rendSpanCells_SetupUntextured(rendSpanFace* spanFace, const rendCel* cel, rendSpanFace_DrawSpansFn draw,
                                   rendSpanFace_SetupEdgeFn edge)
{
    // Shared by the four untextured set-ups. The colour is cel->color unlit here; SolidFlat
    // overwrites it afterwards with its lit index.
    rendSpanCells_SetInvZ(spanFace);
    spanFace->colour = (int32_t)cel->color;
    spanFace->drawSpans = draw;
    spanFace->setupEdge = edge;
}

} // namespace

// ---------------------------------------------------------------------------
// Set-ups.

void rendRasterSpanBuf_SetupWireframe(rendSpanFace* spanFace, rendCel* cel)
{
    rendSpanCells_SetupUntextured(spanFace, cel, rendRasterSpanBuf_DrawSpansWireframe,
                                  rendRasterSpanBuf_EdgeSetupWireframe);
}

void rendRasterSpanBuf_SetupSolidUnlit(rendSpanFace* spanFace, rendCel* cel)
{
    rendSpanCells_SetupUntextured(spanFace, cel, rendRasterSpanBuf_DrawSpansSolidUnlit,
                                  rendRasterSpanBuf_EdgeSetupSolidUnlit);
}

void rendRasterSpanBuf_SetupSolidFlat(rendSpanFace* spanFace, rendCel* cel, float light)
{
    // The flat set-up consults only the 8-bit table. Light 20.4 gives row 20, so the colour
    // becomes table8[20*256 + (color & 255)]. A 16-bit canvas then maps that lit index through row
    // 63 in PublishColour.
    rendSpanCells_SetupUntextured(spanFace, cel, rendRasterSpanBuf_DrawSpansSolidFlat,
                                  rendRasterSpanBuf_EdgeSetupSolidFlat);
    // The lit colour; without a light-level table the colour stays unlit.
    const uint8_t* table8 = rendSpanCells_Table8(spanFace);
    if (table8)
        spanFace->colour = table8[rendRasterSpanBuf_LightRowOf(light) * 256 + (cel->color & 255)];
}

void rendRasterSpanBuf_SetupSolidGouraud(rendSpanFace* spanFace, rendCel* cel)
{
    rendSpanCells_SetupUntextured(spanFace, cel, rendRasterSpanBuf_DrawSpansSolidGouraud,
                                  rendRasterSpanBuf_EdgeSetupSolidGouraud);
    // Gouraud keeps the whole table, not one row, because the row changes per pixel with the
    // interpolated light. At any other depth neither pointer is set here.
    const int bpp = rendRasterSpanBuf_ColourDepth();
    if (bpp == 8)
        spanFace->lightRow8 = rendSpanCells_Table8(spanFace);
    else if (bpp == 16)
        spanFace->lightRow16 = rendSpanCells_Table16(spanFace);
}

// ---------------------------------------------------------------------------
// Span-draw callbacks.

void rendRasterSpanBuf_DrawSpansWireframe(rendSpanFace* spanFace)
{
    // Wireframe colours only the first and last pixel of each visible span, so the outline is made
    // of span ends. Depths are not written.
    const int bpp = rendRasterSpanBuf_ColourDepth();
    if (!rendSpanCells_PublishColour(spanFace, bpp))
        return;
    const tVBuffer* vb = rendCamera_pCurrent->canvas->colorBuffer;
    const int bytes = bpp / 8;
    for (const rendSpan* span = spanFace->spanHead; span; span = span->next) {
        rendSpanCells_Put(rendSpanCells_Pixel(vb, span->x, span->y, bytes), bpp);
        if (span->count > 1)
            rendSpanCells_Put(rendSpanCells_Pixel(vb, span->x + span->count - 1, span->y, bytes), bpp);
    }
}

// SolidUnlit and SolidFlat are one computation: the flat colour was lit by the set-up.
void rendRasterSpanBuf_DrawSpansSolidUnlit(rendSpanFace* spanFace)
{
    const int bpp = rendRasterSpanBuf_ColourDepth();
    // depthStep is set before the colour check, so it is in place for the depth pass even when the
    // face's colour cannot be drawn.
    rendRasterSpanBuf_faceState.depthStep = spanFace->depthStep;
    if (rendSpanCells_PublishColour(spanFace, bpp)) {
        const tVBuffer* vb = rendCamera_pCurrent->canvas->colorBuffer;
        for (const rendSpan* span = spanFace->spanHead; span; span = span->next)
            rendSpanCells_FillSpan(vb, span, bpp);
    }
    // Depths are written even when no colour was drawn, such as with a missing 16-bit table or an
    // unsupported depth.
    rendRasterSpanBuf_WriteDepths(spanFace);
}

void rendRasterSpanBuf_DrawSpansSolidFlat(rendSpanFace* spanFace) { rendRasterSpanBuf_DrawSpansSolidUnlit(spanFace); }

void rendRasterSpanBuf_DrawSpansSolidGouraud(rendSpanFace* spanFace)
{
    rendSpanBufFaceState& fs = rendRasterSpanBuf_faceState;
    const int bpp = rendRasterSpanBuf_ColourDepth();
    // colour8 is published directly rather than through PublishColour, because both depths look it
    // up per pixel in the light table.
    fs.colour8 = (uint8_t)spanFace->colour;
    fs.depthStep = spanFace->depthStep;
    bool drawable = false;
    if (bpp == 8) {
        fs.lightRow8 = spanFace->lightRow8;
        drawable = fs.lightRow8 != nullptr;
    } else if (bpp == 16) {
        fs.lightRow16 = spanFace->lightRow16;
        drawable = fs.lightRow16 != nullptr;
    }
    // Nothing is coloured at other depths or without the table, but depths are still written
    // below.
    if (drawable) {
        const tVBuffer* vb = rendCamera_pCurrent->canvas->colorBuffer;
        for (const rendSpan* span = spanFace->spanHead; span; span = span->next)
            rendSpanCells_GouraudSpan(vb, span, bpp);
    }
    rendRasterSpanBuf_WriteDepths(spanFace);
}
