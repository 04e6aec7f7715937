// The z-buffer software path: face drawers ("heads") that draw one draw-list
// face into the current camera's canvas against its 16-bit depth buffer, one
// per geometry, lighting, texture, blend and key combination.
#pragma once
#include <cstdint>

#include "Raster/rendRasterNoZ.h" // rendWalkEdge

struct rendDrawFace;
struct rendCel;
struct rendVector2;
struct rendVector3;

void rendRasterZBuf_DrawPoints(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawWireframe(rendDrawFace* face, rendCel* cel);

void rendRasterZBuf_DrawSolidUnlit(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawSolidUnlitBlend(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawSolidFlat(rendDrawFace* face, rendCel* cel, float light);
void rendRasterZBuf_DrawSolidFlatBlend(rendDrawFace* face, rendCel* cel, float light);
void rendRasterZBuf_DrawSolidGouraud(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawSolidGouraudBlend(rendDrawFace* face, rendCel* cel);

void rendRasterZBuf_DrawAffineUnlit(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawAffineUnlitBlend(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawAffineUnlitKeyed(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawAffineUnlitKeyedBlend(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawAffineFlat(rendDrawFace* face, rendCel* cel, float light);
void rendRasterZBuf_DrawAffineFlatBlend(rendDrawFace* face, rendCel* cel, float light);
void rendRasterZBuf_DrawAffineFlatKeyed(rendDrawFace* face, rendCel* cel, float light);
void rendRasterZBuf_DrawAffineFlatKeyedBlend(rendDrawFace* face, rendCel* cel, float light);
void rendRasterZBuf_DrawAffineGouraud(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawAffineGouraudBlend(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawAffineGouraudKeyed(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawAffineGouraudKeyedBlend(rendDrawFace* face, rendCel* cel);

void rendRasterZBuf_DrawPerspUnlit(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawPerspUnlitBlend(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawPerspUnlitKeyed(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawPerspUnlitKeyedBlend(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawPerspFlat(rendDrawFace* face, rendCel* cel, float light);
void rendRasterZBuf_DrawPerspFlatBlend(rendDrawFace* face, rendCel* cel, float light);
void rendRasterZBuf_DrawPerspFlatKeyed(rendDrawFace* face, rendCel* cel, float light);
void rendRasterZBuf_DrawPerspFlatKeyedBlend(rendDrawFace* face, rendCel* cel, float light);
void rendRasterZBuf_DrawPerspGouraud(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawPerspGouraudBlend(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawPerspGouraudKeyed(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawPerspGouraudKeyedBlend(rendDrawFace* face, rendCel* cel);

// ---------------------------------------------------------------------------
// Face state, set-ups, side walking and row helpers shared by the heads, their
// side walkers, row routines and the z-buffered fillers (rendFillZBuf.h). Not
// reentrant: one face at a time, on the main thread, inside the draw-list flush.

enum {
    RENDRASTERZBUF_MAX_VERTS = 32,
};

// The per-face values of the z-buffer path, overwritten by every face.
struct rendZBufFaceState {
    int nVerts;
    int maxMipLevel;              // the cel texture's mip count - 1
    const rendVector3* pVerts;    // screen x, y and depth
    const rendVector2* pTexVerts; // u, v in texels of the largest mip level
    const float* pLights;         // per-vertex light levels 0..63 (gouraud heads)
    int topVertex;
    int bottomVertex;
    int leftDir; // +1 or -1: vertex index step of the left walk
    int rightDir;
    float invZ[RENDRASTERZBUF_MAX_VERTS]; // 1 / depth of each vertex
    float uOverZ[RENDRASTERZBUF_MAX_VERTS];
    float vOverZ[RENDRASTERZBUF_MAX_VERTS];
    int zShift;    // the canvas's depth shift (6 on every canvas the program makes)
    int mipLevel;  // 0..3
    int32_t uBias; // 0x8000 or 0x7fff, added after the mip shift
    int32_t vBias;
    float dInvZdX, dInvZdY;
    float dUOverZdX, dUOverZdY;
    float dVOverZdX, dVOverZdY;
    int32_t dInvZdXFixed;                       // dInvZdX x 65536 toward zero: perspective depth step
    float dInvZdX16, dUOverZdX16, dVOverZdX16; // x gradients x 16 (runs of 16 pixels)
    uint8_t solidColor;
    uint16_t solidColor16;
    const uint8_t* pLightRow;     // 8-bit light-level row (flat: the face's row, gouraud: row 0)
    const uint16_t* pLightRow16;  // 16-bit light row (unlit: 63, flat: the face's row, gouraud: row 0)
    const uint8_t* pTransTable;   // palette colormap's translucency, [source * 256 + dest]
    const uint8_t* pIndexTable16; // face colormap's 16-bit colour -> palette index
    const uint8_t* pTexels;       // 8-bit texel indices of the chosen level
    int texPitch;                 // bytes per row of the chosen level: picks the filler
    int texShift;                 // log2 of the chosen level's width
    uint32_t uMask;               // (level width - 1) << 16
    uint32_t vMask;               // (level height - 1) << texShift
};

extern rendZBufFaceState rendRasterZBuf_faceState;

// A row routine / span filler: fills the left record's row between the sides.
typedef void (*rendRasterZBuf_SpanFillFn)(const rendWalkEdge* left, const rendWalkEdge* right);
// A side walker: 0 = the record is on the first row of a side with rows;
// 1 = the walk reached the bottom vertex (the face is done).
typedef int (*rendRasterZBuf_NextSideFn)(rendWalkEdge* edge);

// The current opaque textured face's row routine; keeps the last choice.
extern rendRasterZBuf_SpanFillFn rendRasterZBuf_pSpanFill;

// Texture set-ups. Both return 0 when the face cannot be set up without a
// non-finite value (a vertex at depth 0, gradients of a collinear reference
// triangle in the perspective one): the head then draws nothing.
int rendRasterZBuf_SetupTexAffine(float minDepth);
int rendRasterZBuf_SetupTexPersp(float minDepth);

// Shared head frame.
enum rendRasterZBuf_LightKind {
    RENDRASTERZBUF_UNLIT = 0,
    RENDRASTERZBUF_FLAT = 1,
    RENDRASTERZBUF_GOURAUD = 2,
};
// Bits per pixel of the current camera's colour buffer when it can be drawn
// with depth (8 or 16, a z-buffer of the same size present), else 0.
int rendRasterZBuf_ColorDepth();
// Copies the face into the face state (textured: with the cel's mip count),
// sets the walk directions and zShift. 0 when the face cannot be drawn (no
// vertices, more than 32, coordinates beyond the canvas range, a textured face
// without texture or texture vertices).
int rendRasterZBuf_LoadFace(const rendDrawFace* face, const rendCel* cel, int textured);
// w = 1 / depth of every vertex (the untextured heads' own loop), kept where
// the 16-bit depth cannot wrap. 0 when a depth gives no finite w.
int rendRasterZBuf_LoadInvZ();
// 1 when the face carries a finite light level for each of its nVerts
// vertices (the gouraud heads' side walks convert them to 16.16).
int rendRasterZBuf_LightsUsable(const rendDrawFace* face);
// Light rows of a textured head and, with blend, the translucency tables.
// Flat levels are floored and clamped to 0..63. 0 when a table the drawing
// needs is absent: the face is skipped.
int rendRasterZBuf_LoadTexLightRows(const rendDrawFace* face, int bpp, int kind, int blend, float light);
// pTexels, texPitch, texShift, uMask, vMask of the chosen mip level. 0 when
// the level has no texels or its masks reach past them.
int rendRasterZBuf_LoadTexLevel(const rendCel* cel);
// Filler of a group by texPitch: members[0] the generic member, then W8, W16,
// W32, W64, W128, W256.
rendRasterZBuf_SpanFillFn rendRasterZBuf_ChooseFiller(const rendRasterZBuf_SpanFillFn members[7]);

// Fields a walk edge carries besides x, y and the row count.
enum {
    RENDRASTERZBUF_STEP_DEPTH = 0x1, // invZ (float, linear along the side)
    RENDRASTERZBUF_STEP_TEX = 0x2,   // u, v (16.16)
    RENDRASTERZBUF_STEP_LIGHT = 0x4, // light (16.16)
    RENDRASTERZBUF_STEP_PERSP = 0x8, // invZ, uOverZ, vOverZ (floats; the perspective left side)
};
// The side set-up every untextured and affine walker is built from: dir is
// leftDir or rightDir, stepMask the fields it sets (DEPTH, TEX, LIGHT).
int rendRasterZBuf_NextSide(rendWalkEdge* edge, int dir, int stepMask);
// Starts both sides at the top vertex and runs the row loop: fill, then each
// side counted down, set up again or stepped by its mask.
void rendRasterZBuf_WalkFace(rendRasterZBuf_NextSideFn nextLeft, rendRasterZBuf_NextSideFn nextRight,
                             rendRasterZBuf_SpanFillFn fill, int leftStepMask, int rightStepMask);

// Side walkers.
int rendRasterZBuf_SolidUnlitNextLeft(rendWalkEdge* edge);
int rendRasterZBuf_SolidUnlitNextRight(rendWalkEdge* edge);
int rendRasterZBuf_SolidFlatNextLeft(rendWalkEdge* edge);
int rendRasterZBuf_SolidFlatNextRight(rendWalkEdge* edge);
int rendRasterZBuf_SolidGouraudNextLeft(rendWalkEdge* edge);
int rendRasterZBuf_SolidGouraudNextRight(rendWalkEdge* edge);
int rendRasterZBuf_AffineUnlitNextLeft(rendWalkEdge* edge);
int rendRasterZBuf_AffineUnlitNextRight(rendWalkEdge* edge);
int rendRasterZBuf_AffineGouraudNextLeft(rendWalkEdge* edge);
int rendRasterZBuf_AffineGouraudNextRight(rendWalkEdge* edge);
int rendRasterZBuf_LeftEdgePerspUnlit(rendWalkEdge* edge);
int rendRasterZBuf_LeftEdgePerspFlat(rendWalkEdge* edge);
int rendRasterZBuf_LeftEdgePerspGouraud(rendWalkEdge* edge);
int rendRasterZBuf_RightEdgePerspUnlit(rendWalkEdge* edge);
int rendRasterZBuf_RightEdgePerspFlat(rendWalkEdge* edge);
int rendRasterZBuf_RightEdgePerspGouraud(rendWalkEdge* edge);

// ---------------------------------------------------------------------------
// One row: coverage, clipping to the buffers, depth, texture and light starts.

// The covered pixels of a row. x0, n and pre are the unclipped span of the
// coverage rule (steps and start values come from them); skip and count are
// the part inside both buffers, so no column left of 0 or past the buffer
// width (or 2047) is ever addressed.
struct rendZBufSpan {
    int32_t x0;         // first covered column
    int32_t n;          // covered pixel count
    int32_t pre;        // 16.16 distance from the left side's x to column x0 (0..65535)
    int32_t skip;       // covered pixels left of the buffer
    int32_t count;      // pixels to draw from column x0 + skip
    uint8_t* pColor;    // colour of column x0 + skip (1 or 2 bytes a pixel)
    uint16_t* pZ;       // depth entry of column x0 + skip
};
// 0 when the row draws nothing (empty, off the buffers, no colour buffer or
// z-buffer on the current canvas).
int rendRasterZBuf_RowStart(const rendWalkEdge* left, const rendWalkEdge* right, int bytesPerPixel,
                            rendZBufSpan* s);
// 65536 / n and 1 / n: the reciprocal tables, computed beyond their end.
int32_t rendRasterZBuf_Recip16(int32_t n);
float rendRasterZBuf_RecipF(int32_t n);
// Affine depth of the span: z at column x0 = floor((dw x pre + left w) x 65536)
// and zStep = floor(dw x 65536), dw = (right w - left w) / n.
void rendRasterZBuf_AffineDepth(const rendWalkEdge* left, const rendWalkEdge* right, const rendZBufSpan* s,
                                int32_t* z, int32_t* zStep);
// Perspective depth at column x0: floor((left w + pre x dInvZdX) x 65536).
int32_t rendRasterZBuf_PerspDepth(const rendWalkEdge* left, const rendZBufSpan* s);
// u, v at column x0 (shifted by the mip level, biased) and their per-pixel steps.
void rendRasterZBuf_AffineTex(const rendWalkEdge* left, const rendWalkEdge* right, const rendZBufSpan* s,
                              uint32_t* u, uint32_t* v, uint32_t* du, uint32_t* dv);
// Gouraud light at column x0 and its step (a fall of less than 1310 a pixel is none).
void rendRasterZBuf_RowLight(const rendWalkEdge* left, const rendWalkEdge* right, const rendZBufSpan* s,
                             uint32_t* light, uint32_t* dl);
// The stored form of a 16.16 depth.
inline uint16_t rendRasterZBuf_DepthValue(int32_t z, int shift) { return (uint16_t)((uint32_t)(z >> shift) & 0xffffu); }

// ---------------------------------------------------------------------------
// Row routines of the untextured heads.
void rendRasterZBuf_SolidUnlitSpan8(const rendWalkEdge* left, const rendWalkEdge* right);
void rendRasterZBuf_SolidUnlitSpan16(const rendWalkEdge* left, const rendWalkEdge* right);
void rendRasterZBuf_SolidUnlitBlendSpan8(const rendWalkEdge* left, const rendWalkEdge* right);
void rendRasterZBuf_SolidUnlitBlendSpan16(const rendWalkEdge* left, const rendWalkEdge* right);
void rendRasterZBuf_SolidFlatSpan8(const rendWalkEdge* left, const rendWalkEdge* right);
void rendRasterZBuf_SolidFlatSpan16(const rendWalkEdge* left, const rendWalkEdge* right);
void rendRasterZBuf_SolidFlatBlendSpan8(const rendWalkEdge* left, const rendWalkEdge* right);
void rendRasterZBuf_SolidFlatBlendSpan16(const rendWalkEdge* left, const rendWalkEdge* right);
void rendRasterZBuf_SolidGouraudSpan8(const rendWalkEdge* left, const rendWalkEdge* right);
void rendRasterZBuf_SolidGouraudSpan16(const rendWalkEdge* left, const rendWalkEdge* right);
void rendRasterZBuf_SolidGouraudBlendSpan8(const rendWalkEdge* left, const rendWalkEdge* right);
void rendRasterZBuf_SolidGouraudBlendSpan16(const rendWalkEdge* left, const rendWalkEdge* right);

// Row routines of the affine heads.
#define RENDRASTERZBUF_ROWS(kind)                                                                    \
    void rendRasterZBuf_##kind##Span8(const rendWalkEdge* left, const rendWalkEdge* right);           \
    void rendRasterZBuf_##kind##Span16(const rendWalkEdge* left, const rendWalkEdge* right);          \
    void rendRasterZBuf_##kind##BlendSpan8(const rendWalkEdge* left, const rendWalkEdge* right);      \
    void rendRasterZBuf_##kind##BlendSpan16(const rendWalkEdge* left, const rendWalkEdge* right);     \
    void rendRasterZBuf_##kind##KeyedSpan8(const rendWalkEdge* left, const rendWalkEdge* right);      \
    void rendRasterZBuf_##kind##KeyedSpan16(const rendWalkEdge* left, const rendWalkEdge* right);     \
    void rendRasterZBuf_##kind##KeyedBlendSpan8(const rendWalkEdge* left, const rendWalkEdge* right); \
    void rendRasterZBuf_##kind##KeyedBlendSpan16(const rendWalkEdge* left, const rendWalkEdge* right);
RENDRASTERZBUF_ROWS(AffineUnlit)
RENDRASTERZBUF_ROWS(AffineFlat)
RENDRASTERZBUF_ROWS(AffineGouraud)
#undef RENDRASTERZBUF_ROWS

// Row routines of the perspective heads.
#define RENDRASTERZBUF_PERSP_ROWS(kind)                                                              \
    void rendRasterZBuf_Span8##kind(const rendWalkEdge* left, const rendWalkEdge* right);             \
    void rendRasterZBuf_Span16##kind(const rendWalkEdge* left, const rendWalkEdge* right);            \
    void rendRasterZBuf_Span8##kind##Blend(const rendWalkEdge* left, const rendWalkEdge* right);      \
    void rendRasterZBuf_Span16##kind##Blend(const rendWalkEdge* left, const rendWalkEdge* right);     \
    void rendRasterZBuf_Span8##kind##Keyed(const rendWalkEdge* left, const rendWalkEdge* right);      \
    void rendRasterZBuf_Span16##kind##Keyed(const rendWalkEdge* left, const rendWalkEdge* right);     \
    void rendRasterZBuf_Span8##kind##KeyedBlend(const rendWalkEdge* left, const rendWalkEdge* right); \
    void rendRasterZBuf_Span16##kind##KeyedBlend(const rendWalkEdge* left, const rendWalkEdge* right);
RENDRASTERZBUF_PERSP_ROWS(PerspUnlit)
RENDRASTERZBUF_PERSP_ROWS(PerspFlat)
RENDRASTERZBUF_PERSP_ROWS(PerspGouraud)
#undef RENDRASTERZBUF_PERSP_ROWS
