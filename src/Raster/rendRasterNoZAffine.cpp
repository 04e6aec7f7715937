// The no-z heads of affinely textured faces: unlit, flat and gouraud lit, each
// opaque, translucent (Blend), colour-keyed (texel 0 is a hole) or both, with
// their own rows at 16 bits per pixel and for the translucent and keyed kinds.
#include <cstring>

#include "Raster/rendFillNoZ.h"
#include "Raster/rendRasterCommon.h"
#include "Raster/rendRasterNoZ.h"
#include "Render/rendDrawList.h"
#include "Render/rendMaterial.h"

namespace {

// The values equal the RENDRASTERNOZ_ light constants, so a template's kind can go straight to
// rendRasterNoZ_LoadTexLightRows as its int kind.
enum rendAffineLight { UNLIT = RENDRASTERNOZ_UNLIT, FLAT = RENDRASTERNOZ_FLAT, GOURAUD = RENDRASTERNOZ_GOURAUD };

// One row of an affine head; every pixel is sampled, written or (keyed, texel
// 0) left as it was, and the coordinates step either way.
template <rendAffineLight kind, bool blend, bool keyed, int bytesPerPixel>
void rendRasterNoZ_AffineRow(const rendWalkEdge* left, const rendWalkEdge* right)
{
    // SetupAffine fills in the start u, v and light, their per-pixel steps, the pixel count and
    // the destination; light is set up only when the kind is gouraud.
    rendFillNoZ_AffineSpan s;
    // On false the row draws nothing and leaves the destination untouched.
    if (!rendFillNoZ_SetupAffine(left, right, bytesPerPixel, kind == GOURAUD, &s))
        return;
    const rendNoZFaceState& fs = rendRasterNoZ_faceState;
    // v is 16.16, so this shift leaves its whole part scaled by 2^texShift: with texShift 6 the
    // shift is 10, and v = 3.0 (0x30000) becomes 192 before vMask.
    const int shift = 16 - fs.texShift;
    const uint8_t* trans = fs.pTransTable;
    const uint8_t* index16 = fs.pIndexTable16;
    uint32_t u = s.u, v = s.v, light = s.light;
    for (int32_t i = 0; i < s.count; i++) {
        // The row part comes from v and the column part from u; uMask is applied before the shift,
        // so it is in 16.16 units, while vMask acts on the already-scaled row offset.
        uint8_t t = fs.pTexels[((v >> shift) & fs.vMask) + ((u & fs.uMask) >> 16)];
        // Gouraud picks a light row from the current light value; the flat and unlit kinds use
        // offset 0 from pLightRow.
        uint32_t g = kind == GOURAUD ? rendFillNoZ_LightRowOffset(light) : 0;
        // A keyed texel 0 skips the write only: u, v and light still step below, so the pixels
        // after the hole sample the right texels.
        if (!keyed || t != 0) {
            // The template decides the depth at compile time, so each instantiation has one store
            // path.
            if constexpr (bytesPerPixel == 1) {
                uint8_t* dest = s.pDest + i;
                // The light row is unused by the unlit kinds.
                *dest = rendRaster_TexelColour8<kind, blend, keyed>(t, *dest, fs.pLightRow + g, trans);
            } else {
                // pDest is a byte pointer; the cast makes +i advance two bytes per pixel.
                uint16_t* dest = (uint16_t*)s.pDest + i;
                *dest = rendRaster_TexelColour16<kind, blend, keyed>(t, *dest, fs.pLightRow16 + g, trans, index16);
            }
        }
        // The coordinates are unsigned, so stepping past the top wraps without overflow, and the
        // masks above bring them back into the texture.
        u += s.du;
        v += s.dv;
        // Only gouraud steps light; for the other kinds it keeps its setup value and is never
        // read.
        if constexpr (kind == GOURAUD)
            light += s.dl;
    }
}

// The shared head body: it checks and loads the face state in order, picks the row routine for the
// depth and kind, then walks the face's sides, calling the row for each span.
template <rendAffineLight kind, bool blend, bool keyed>
void rendRasterNoZ_DrawAffine(rendDrawFace* face, rendCel* cel, float light, const rendRasterNoZ_SpanFillFn* group,
                              rendRasterNoZ_NextSideFn nextLeft, rendRasterNoZ_NextSideFn nextRight)
{
    // A depth of 0 or a null cel ends the face with nothing drawn.
    int bpp = rendRasterNoZ_ColorDepth();
    if (!bpp || !cel)
        return;
    // The face is loaded before its intensities are checked and before the light rows are built
    // from it.
    if (!rendRasterNoZ_LoadFace(face, cel, 1))
        return;
    // A gouraud face with no intensity array cannot be lit, so it is skipped.
    if (kind == GOURAUD && !face->aIntensities)
        return;
    if (!rendRasterNoZ_LoadTexLightRows(face, bpp, kind, blend, light))
        return;
    // Affine set-up takes the face's minDepth, and runs before the texture level is loaded.
    rendRasterNoZ_SetupTexAffine(face->minDepth);
    if (!rendRasterNoZ_LoadTexLevel(cel))
        return;
    // The template row is the default; the translucent and keyed kinds always use it.
    rendRasterNoZ_SpanFillFn fill;
    if (bpp == 8)
        fill = rendRasterNoZ_AffineRow<kind, blend, keyed, 1>;
    else
        fill = rendRasterNoZ_AffineRow<kind, blend, keyed, 2>;
    // Only opaque faces reach here, so only they read group; the others pass nullptr safely.
    if (!blend && !keyed) {
        // At 8 bits the filler comes from the kind's group; at 16 bits it is this file's own row
        // for the kind.
        if (bpp == 8)
            fill = rendRasterNoZ_ChooseFiller(group);
        else
            fill = kind == UNLIT ? rendRasterNoZ_AffineUnlitSpan16
                   : kind == FLAT ? rendRasterNoZ_AffineFlatSpan16
                                  : rendRasterNoZ_AffineGouraudSpan16;
        // Only opaque heads store their row as the face's span filler.
        rendRasterNoZ_pSpanFill = fill;
    }
    // Texture coordinates are always stepped along the sides; light only for gouraud, matching the
    // row's use of light.
    int stepMask = RENDRASTERNOZ_STEP_TEX | (kind == GOURAUD ? RENDRASTERNOZ_STEP_LIGHT : 0);
    rendRasterNoZ_WalkFace(nextLeft, nextRight, fill, stepMask);
}

} // namespace

// Rows.
void rendRasterNoZ_AffineUnlitSpan8(const rendWalkEdge* l, const rendWalkEdge* r)
{
    // The opaque 8-bit rows forward to the rendFillNoZ fillers rather than the template.
    rendFillNoZ_Span8AffineUnlit(l, r);
}
void rendRasterNoZ_AffineFlatSpan8(const rendWalkEdge* l, const rendWalkEdge* r) { rendFillNoZ_Span8AffineFlat(l, r); }
void rendRasterNoZ_AffineGouraudSpan8(const rendWalkEdge* l, const rendWalkEdge* r)
{
    rendFillNoZ_Span8AffineGouraud(l, r);
}

// Defines seven rows for each kind: opaque 16-bit, plus translucent, keyed and keyed-translucent
// at both depths; the opaque 8-bit rows are the three above.
#define RENDRASTERNOZ_DEFINE_ROWS(name, kind)                                                              \
    void rendRasterNoZ_##name##Span16(const rendWalkEdge* l, const rendWalkEdge* r)                        \
    {                                                                                                      \
        rendRasterNoZ_AffineRow<kind, false, false, 2>(l, r);                                              \
    }                                                                                                      \
    void rendRasterNoZ_##name##BlendSpan8(const rendWalkEdge* l, const rendWalkEdge* r)                    \
    {                                                                                                      \
        rendRasterNoZ_AffineRow<kind, true, false, 1>(l, r);                                               \
    }                                                                                                      \
    void rendRasterNoZ_##name##BlendSpan16(const rendWalkEdge* l, const rendWalkEdge* r)                   \
    {                                                                                                      \
        rendRasterNoZ_AffineRow<kind, true, false, 2>(l, r);                                               \
    }                                                                                                      \
    void rendRasterNoZ_##name##KeyedSpan8(const rendWalkEdge* l, const rendWalkEdge* r)                    \
    {                                                                                                      \
        rendRasterNoZ_AffineRow<kind, false, true, 1>(l, r);                                               \
    }                                                                                                      \
    void rendRasterNoZ_##name##KeyedSpan16(const rendWalkEdge* l, const rendWalkEdge* r)                   \
    {                                                                                                      \
        rendRasterNoZ_AffineRow<kind, false, true, 2>(l, r);                                               \
    }                                                                                                      \
    void rendRasterNoZ_##name##KeyedBlendSpan8(const rendWalkEdge* l, const rendWalkEdge* r)               \
    {                                                                                                      \
        rendRasterNoZ_AffineRow<kind, true, true, 1>(l, r);                                                \
    }                                                                                                      \
    void rendRasterNoZ_##name##KeyedBlendSpan16(const rendWalkEdge* l, const rendWalkEdge* r)              \
    {                                                                                                      \
        rendRasterNoZ_AffineRow<kind, true, true, 2>(l, r);                                                \
    }

// One set of rows for each of the three light kinds.
RENDRASTERNOZ_DEFINE_ROWS(AffineUnlit, UNLIT)
RENDRASTERNOZ_DEFINE_ROWS(AffineFlat, FLAT)
RENDRASTERNOZ_DEFINE_ROWS(AffineGouraud, GOURAUD)
#undef RENDRASTERNOZ_DEFINE_ROWS

// Heads.
#define RENDRASTERNOZ_UNLIT_PAIR rendRasterNoZ_AffineUnlitNextLeft, rendRasterNoZ_AffineUnlitNextRight
#define RENDRASTERNOZ_FLAT_PAIR rendRasterNoZ_AffineFlatNextLeft, rendRasterNoZ_AffineFlatNextRight
#define RENDRASTERNOZ_GOURAUD_PAIR rendRasterNoZ_AffineGouraudNextLeft, rendRasterNoZ_AffineGouraudNextRight

void rendRasterNoZ_DrawAffineUnlit(rendDrawFace* face, rendCel* cel)
{
    // Only the opaque heads pass a filler group; every other head passes nullptr, which DrawAffine
    // never reads for them.
    rendRasterNoZ_DrawAffine<UNLIT, false, false>(face, cel, 0.0f, rendFillNoZ_aAffineUnlit, RENDRASTERNOZ_UNLIT_PAIR);
}
void rendRasterNoZ_DrawAffineUnlitBlend(rendDrawFace* face, rendCel* cel)
{
    rendRasterNoZ_DrawAffine<UNLIT, true, false>(face, cel, 0.0f, nullptr, RENDRASTERNOZ_UNLIT_PAIR);
}
void rendRasterNoZ_DrawAffineUnlitKeyed(rendDrawFace* face, rendCel* cel)
{
    rendRasterNoZ_DrawAffine<UNLIT, false, true>(face, cel, 0.0f, nullptr, RENDRASTERNOZ_UNLIT_PAIR);
}
void rendRasterNoZ_DrawAffineUnlitKeyedBlend(rendDrawFace* face, rendCel* cel)
{
    rendRasterNoZ_DrawAffine<UNLIT, true, true>(face, cel, 0.0f, nullptr, RENDRASTERNOZ_UNLIT_PAIR);
}
// The flat heads pass the caller's light level through; the unlit heads pass 0.0f.
void rendRasterNoZ_DrawAffineFlat(rendDrawFace* face, rendCel* cel, float light)
{
    rendRasterNoZ_DrawAffine<FLAT, false, false>(face, cel, light, rendFillNoZ_aAffineFlat, RENDRASTERNOZ_FLAT_PAIR);
}
void rendRasterNoZ_DrawAffineFlatBlend(rendDrawFace* face, rendCel* cel, float light)
{
    rendRasterNoZ_DrawAffine<FLAT, true, false>(face, cel, light, nullptr, RENDRASTERNOZ_FLAT_PAIR);
}
void rendRasterNoZ_DrawAffineFlatKeyed(rendDrawFace* face, rendCel* cel, float light)
{
    rendRasterNoZ_DrawAffine<FLAT, false, true>(face, cel, light, nullptr, RENDRASTERNOZ_FLAT_PAIR);
}
void rendRasterNoZ_DrawAffineFlatKeyedBlend(rendDrawFace* face, rendCel* cel, float light)
{
    rendRasterNoZ_DrawAffine<FLAT, true, true>(face, cel, light, nullptr, RENDRASTERNOZ_FLAT_PAIR);
}
// Gouraud takes its light from the face's intensities, so the level passed is 0.0f.
void rendRasterNoZ_DrawAffineGouraud(rendDrawFace* face, rendCel* cel)
{
    rendRasterNoZ_DrawAffine<GOURAUD, false, false>(face, cel, 0.0f, rendFillNoZ_aAffineGouraud,
                                                    RENDRASTERNOZ_GOURAUD_PAIR);
}
// The translucent, keyed and keyed-translucent gouraud heads draw with their own template rows and
// the gouraud side walkers.
void rendRasterNoZ_DrawAffineGouraudBlend(rendDrawFace* face, rendCel* cel)
{
    rendRasterNoZ_DrawAffine<GOURAUD, true, false>(face, cel, 0.0f, nullptr, RENDRASTERNOZ_GOURAUD_PAIR);
}
void rendRasterNoZ_DrawAffineGouraudKeyed(rendDrawFace* face, rendCel* cel)
{
    rendRasterNoZ_DrawAffine<GOURAUD, false, true>(face, cel, 0.0f, nullptr, RENDRASTERNOZ_GOURAUD_PAIR);
}
void rendRasterNoZ_DrawAffineGouraudKeyedBlend(rendDrawFace* face, rendCel* cel)
{
    rendRasterNoZ_DrawAffine<GOURAUD, true, true>(face, cel, 0.0f, nullptr, RENDRASTERNOZ_GOURAUD_PAIR);
}
