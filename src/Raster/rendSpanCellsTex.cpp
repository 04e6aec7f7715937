// Textured cells of the span-buffer path: set-ups that fix a face's mip level,
// texel addressing and light rows once, opaque span-draw callbacks that run
// one span filler per face and then write the spans' depths, and colour-keyed
// callbacks that run their own span loops, which write colour and depth only
// where the texel is not 0.
#include "Raster/rendFillSpanBuf.h"
#include "Raster/rendSpanCells.h"
#include "Raster/rendSpanEdge.h"
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Render/rendColormap.h"
#include "Render/rendDrawList.h"
#include "Render/rendMaterial.h"
#include "Win95/stdDisplay.h"

namespace {

// UNLIT uses light row 63, FLAT uses one row chosen from the light level, and GOURAUD points at
// row 0 so the per-pixel light selects the row.
enum rendSpanCells_Lighting {
    RENDSPANCELLS_UNLIT,
    RENDSPANCELLS_FLAT,
    RENDSPANCELLS_GOURAUD,
};

// Only PERSP copies the per-pixel u/z, v/z and 1/z gradients and their 16-pixel multiples into the
// fill state.
enum rendSpanCells_Mapping {
    RENDSPANCELLS_AFFINE,
    RENDSPANCELLS_PERSP,
};

// Texture addressing for the face's mip level. A level without texels, or
// one smaller than the masks reach, leaves texels null: the face's spans are
// then not coloured.
void rendSpanCells_SetTexLevel(rendSpanFace* spanFace, const rendTexture* tex)
{
    const int m = spanFace->mipLevel;
    const tVBuffer* level = m >= 0 && m < RENDMATERIAL_MAX_MIPS ? tex->apMips[m] : nullptr;
    // This is the log2 width of the chosen level. For log2Width 6 and level 2 the shift is 4, a
    // 16-texel-wide level.
    const int shift = tex->log2Width - m;
    // texels is cleared first, so every early return leaves the face uncoloured. The row length
    // and shift are still recorded.
    spanFace->texels = nullptr;
    spanFace->mipRowLength = level ? level->format.pitch : 0;
    spanFace->mipWidthShift = shift;
    if (!level || !level->pixels || shift < 0 || shift > 16 || tex->widthMask < 0 || tex->heightMask < 0)
        return;
    // With widthMask 63 and level 2, columns is 16 and uMask is 15<<16, masking the integer part
    // of a 16.16 u. For 16 rows, vMask is 15<<4 = 240, a row offset measured in level widths.
    const uint32_t columns = ((uint32_t)tex->widthMask >> m) + 1;
    const uint32_t rows = ((uint32_t)tex->heightMask >> m) + 1;
    spanFace->uMask = (columns - 1) << 16;
    spanFace->vMask = (rows - 1) << shift;
    // Every index the masks allow must lie inside the level.
    if (columns > (1u << shift) || (int64_t)level->format.pitch < (int64_t)(1 << shift) ||
        (int64_t)level->format.height < (int64_t)rows)
        return;
    spanFace->texels = level->pixels;
}

// Light rows by colour depth; null where the colormap lacks the table.
void rendSpanCells_SetLightRows(rendSpanFace* spanFace, int lighting, float light)
{
    const rendColormap* cmap = spanFace->face->colormap;
    const uint8_t* table8 = cmap ? cmap->aLightLevels : nullptr;
    const uint16_t* table16 = cmap ? cmap->aLightLevels16 : nullptr;
    int row = 0;
    // Row stays 0 for gouraud, so the pointer is the table start.
    if (lighting == RENDSPANCELLS_UNLIT)
        row = 63;
    else if (lighting == RENDSPANCELLS_FLAT)
        row = rendRasterSpanBuf_LightRowOf(light);
    const int bpp = rendRasterSpanBuf_ColourDepth();
    // An unlit 8-bit face leaves lightRow8 untouched, since Publish never reads it in that case.
    // At 16 bits every lighting needs a row, and unlit uses row 63.
    if (bpp == 8 && lighting != RENDSPANCELLS_UNLIT)
        spanFace->lightRow8 = table8 ? table8 + row * 256 : nullptr;
    else if (bpp == 16)
        spanFace->lightRow16 = table16 ? table16 + row * 256 : nullptr;
}

void rendSpanCells_SetupTextured(rendSpanFace* spanFace, const rendCel* cel, int mapping, int lighting, float light,
                                 rendSpanFace_DrawSpansFn draw, rendSpanFace_SetupEdgeFn edge)
{
    const rendTexture* tex = cel->texture;
    // The top mip handed to the gradient set-up is clamped to 0..3. A null texture or numMips 0
    // gives 0, and numMips 6 gives 3.
    int maxMip = tex ? tex->numMips - 1 : 0;
    maxMip = maxMip < 0 ? 0 : (maxMip > 3 ? 3 : maxMip);
    if (mapping == RENDSPANCELLS_AFFINE) {
        rendRasterSpanBuf_SetupGradAffine(spanFace, maxMip);
    } else {
        rendRasterSpanBuf_SetupGradPersp(spanFace, maxMip);
        // The 16-pixel gradient steps are derived from the per-pixel gradients that SetupGradPersp
        // has just filled.
        spanFace->invZdx16 = 16.0f * spanFace->dInvZdx;
        spanFace->uZdx16 = 16.0f * spanFace->dUZdx;
        spanFace->vZdx16 = 16.0f * spanFace->dVZdx;
    }
    if (tex) {
        // SetTexLevel reads spanFace->mipLevel as it stands after the gradient set-up above.
        rendSpanCells_SetTexLevel(spanFace, tex);
    } else {
        // Without a texture texels is null, so every draw callback skips colour for this face.
        spanFace->texels = nullptr;
        spanFace->mipRowLength = 0;
    }
    rendSpanCells_SetLightRows(spanFace, lighting, light);
    spanFace->drawSpans = draw;
    spanFace->setupEdge = edge;
}

// Copies the face into the span-fill parameters. False when the face's spans
// cannot be coloured at this depth: no texels, a colour depth other than 8 or
// 16, or a light row its colormap lacks.
bool rendSpanCells_Publish(const rendSpanFace* spanFace, int mapping, int lighting, int bpp)
{
    rendSpanBufFaceState& fs = rendRasterSpanBuf_faceState;
    // Every field is copied before any check, so depthStep and the gradients are published even
    // when this returns false. The opaque path then still writes depths.
    fs.mipLevel = spanFace->mipLevel;
    fs.texels = spanFace->texels;
    fs.mipWidthShift = spanFace->mipWidthShift;
    fs.mipRowLength = spanFace->mipRowLength;
    fs.uMask = spanFace->uMask;
    fs.vMask = spanFace->vMask;
    fs.uBias = spanFace->uBias;
    fs.vBias = spanFace->vBias;
    fs.depthStep = spanFace->depthStep;
    if (mapping == RENDSPANCELLS_PERSP) {
        fs.dInvZdx = spanFace->dInvZdx;
        fs.dUZdx = spanFace->dUZdx;
        fs.dVZdx = spanFace->dVZdx;
        fs.invZdx16 = spanFace->invZdx16;
        fs.uZdx16 = spanFace->uZdx16;
        fs.vZdx16 = spanFace->vZdx16;
    }
    if (!fs.texels)
        return false;
    // At 16 bits every lighting, unlit included, needs lightRow16. At 8 bits only lit faces need
    // lightRow8, and an unlit 8-bit face succeeds with texels alone.
    if (bpp == 16) {
        fs.lightRow16 = spanFace->lightRow16;
        return fs.lightRow16 != nullptr;
    }
    if (bpp != 8)
        return false;
    if (lighting != RENDSPANCELLS_UNLIT) {
        fs.lightRow8 = spanFace->lightRow8;
        return fs.lightRow8 != nullptr;
    }
    return true;
}

// The fixed-width members assume rows exactly one level width long; a level
// stored with a wider row takes the generic member.
int rendSpanCells_MemberWidth(const rendSpanBufFaceState& fs)
{
    // The shift bounds keep 1<<shift defined. Shift 5 with row length 32 gives 32; row length 40
    // gives 0, the generic member.
    return fs.mipWidthShift >= 0 && fs.mipWidthShift < 31 && fs.mipRowLength == (1 << fs.mipWidthShift)
               ? fs.mipRowLength
               : 0;
}

// A group with lists (l8, l16) draws the face's spans as one list.
void rendSpanCells_DrawOpaque(rendSpanFace* spanFace, int mapping, int lighting, const rendFillSpanBuf_Group g8,
                              const rendFillSpanBuf_Group g16, const rendFillSpanBuf_SpanListFn* l8,
                              const rendFillSpanBuf_SpanListFn* l16)
{
    const int bpp = rendRasterSpanBuf_ColourDepth();
    if (rendSpanCells_Publish(spanFace, mapping, lighting, bpp)) {
        // The member is chosen from the width above. The per-span filler pointer is stored
        // globally even when a list routine draws the face.
        const int member = rendFillSpanBuf_MemberIndex(rendSpanCells_MemberWidth(rendRasterSpanBuf_faceState));
        rendRasterSpanBuf_pSpanFill = (bpp == 8 ? g8 : g16)[member];
        const rendFillSpanBuf_SpanListFn* lists = bpp == 8 ? l8 : l16;
        // Only the perspective groups supply list routines. Affine faces call the per-span filler
        // once for each span.
        if (lists) {
            lists[member](spanFace->spanHead);
        } else {
            for (const rendSpan* span = spanFace->spanHead; span; span = span->next)
                rendRasterSpanBuf_pSpanFill(span);
        }
    }
    // Depths follow colour and are written even when Publish failed.
    rendRasterSpanBuf_WriteDepths(spanFace);
}

void rendSpanCells_DrawKeyed(rendSpanFace* spanFace, int mapping, int lighting, rendRasterSpanBuf_SpanFillFn loop8,
                             rendRasterSpanBuf_SpanFillFn loop16)
{
    const int bpp = rendRasterSpanBuf_ColourDepth();
    // A keyed face draws nothing when Publish fails or when there is no z-buffer, unlike the
    // opaque path. Its loops write colour and depth together, so no separate depth pass follows.
    if (!rendSpanCells_Publish(spanFace, mapping, lighting, bpp))
        return;
    const rendCanvas* canvas = rendCamera_pCurrent->canvas;
    if (!canvas->zBuffer || !canvas->zBuffer->pixels)
        return;
    // loop16 is taken for any depth other than 8, but Publish only succeeds at 8 or 16.
    const rendRasterSpanBuf_SpanFillFn loop = bpp == 8 ? loop8 : loop16;
    for (const rendSpan* span = spanFace->spanHead; span; span = span->next)
        loop(span);
}

} // namespace

// ---------------------------------------------------------------------------
// Set-ups. A Keyed set-up is its opaque twin with another span-draw callback.

#define RENDSPANCELLS_SETUP(cell, mapping, lighting)                                                           \
    void rendRasterSpanBuf_Setup##cell(rendSpanFace* spanFace, rendCel* cel)                                   \
    {                                                                                                          \
        rendSpanCells_SetupTextured(spanFace, cel, mapping, lighting, 0.0f, rendRasterSpanBuf_DrawSpans##cell, \
                                    rendRasterSpanBuf_EdgeSetup##cell);                                        \
    }                                                                                                          \
    void rendRasterSpanBuf_Setup##cell##Keyed(rendSpanFace* spanFace, rendCel* cel)                            \
    {                                                                                                          \
        rendSpanCells_SetupTextured(spanFace, cel, mapping, lighting, 0.0f,                                    \
                                    rendRasterSpanBuf_DrawSpans##cell##Keyed, rendRasterSpanBuf_EdgeSetup##cell); \
    }

// The flat variant passes the caller's light level on to SetLightRows. The plain macro passes
// 0.0f, which unlit and gouraud lighting ignore.
#define RENDSPANCELLS_SETUP_FLAT(cell, mapping)                                                                \
    void rendRasterSpanBuf_Setup##cell(rendSpanFace* spanFace, rendCel* cel, float light)                      \
    {                                                                                                          \
        rendSpanCells_SetupTextured(spanFace, cel, mapping, RENDSPANCELLS_FLAT, light,                         \
                                    rendRasterSpanBuf_DrawSpans##cell, rendRasterSpanBuf_EdgeSetup##cell);     \
    }                                                                                                          \
    void rendRasterSpanBuf_Setup##cell##Keyed(rendSpanFace* spanFace, rendCel* cel, float light)               \
    {                                                                                                          \
        rendSpanCells_SetupTextured(spanFace, cel, mapping, RENDSPANCELLS_FLAT, light,                         \
                                    rendRasterSpanBuf_DrawSpans##cell##Keyed, rendRasterSpanBuf_EdgeSetup##cell); \
    }

// Each expansion defines an opaque set-up and its keyed twin, twelve set-ups in all. A twin shares
// the opaque cell's edge set-up.
RENDSPANCELLS_SETUP(AffineUnlit, RENDSPANCELLS_AFFINE, RENDSPANCELLS_UNLIT)
RENDSPANCELLS_SETUP_FLAT(AffineFlat, RENDSPANCELLS_AFFINE)
RENDSPANCELLS_SETUP(AffineGouraud, RENDSPANCELLS_AFFINE, RENDSPANCELLS_GOURAUD)
RENDSPANCELLS_SETUP(PerspUnlit, RENDSPANCELLS_PERSP, RENDSPANCELLS_UNLIT)
RENDSPANCELLS_SETUP_FLAT(PerspFlat, RENDSPANCELLS_PERSP)
RENDSPANCELLS_SETUP(PerspGouraud, RENDSPANCELLS_PERSP, RENDSPANCELLS_GOURAUD)

// ---------------------------------------------------------------------------
// Span-draw callbacks.

#define RENDSPANCELLS_DRAW(cell, mapping, lighting, lists8, lists16)                                            \
    void rendRasterSpanBuf_DrawSpans##cell(rendSpanFace* spanFace)                                             \
    {                                                                                                          \
        rendSpanCells_DrawOpaque(spanFace, mapping, lighting, rendFillSpanBuf_aSpan8##cell,                    \
                                 rendFillSpanBuf_aSpan16##cell, lists8, lists16);                              \
    }                                                                                                          \
    void rendRasterSpanBuf_DrawSpans##cell##Keyed(rendSpanFace* spanFace)                                      \
    {                                                                                                          \
        rendSpanCells_DrawKeyed(spanFace, mapping, lighting, rendRasterSpanBuf_Span8##cell##Keyed,             \
                                rendRasterSpanBuf_Span16##cell##Keyed);                                        \
    }

RENDSPANCELLS_DRAW(AffineUnlit, RENDSPANCELLS_AFFINE, RENDSPANCELLS_UNLIT, nullptr, nullptr)
RENDSPANCELLS_DRAW(AffineFlat, RENDSPANCELLS_AFFINE, RENDSPANCELLS_FLAT, nullptr, nullptr)
RENDSPANCELLS_DRAW(AffineGouraud, RENDSPANCELLS_AFFINE, RENDSPANCELLS_GOURAUD, nullptr, nullptr)
RENDSPANCELLS_DRAW(PerspUnlit, RENDSPANCELLS_PERSP, RENDSPANCELLS_UNLIT, rendFillSpanBuf_Span8PerspUnlitList,
                   rendFillSpanBuf_Span16PerspUnlitList)
RENDSPANCELLS_DRAW(PerspFlat, RENDSPANCELLS_PERSP, RENDSPANCELLS_FLAT, rendFillSpanBuf_Span8PerspFlatList,
                   rendFillSpanBuf_Span16PerspFlatList)
RENDSPANCELLS_DRAW(PerspGouraud, RENDSPANCELLS_PERSP, RENDSPANCELLS_GOURAUD, rendFillSpanBuf_Span8PerspGouraudList,
                   rendFillSpanBuf_Span16PerspGouraudList)
