// The no-z software path: face drawers ("heads") that draw one draw-list face
// straight into the current camera's canvas without a depth buffer, one per
// geometry, lighting, texture, blend and key combination.
#pragma once
#include <cstdint>

#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Render/rendRasterTables.h"

struct rendDrawFace;
struct rendCel;
struct rendVector2;
struct rendVector3;

void rendRasterNoZ_DrawPoints(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawWireframe(rendDrawFace* face, rendCel* cel);

void rendRasterNoZ_DrawSolidUnlit(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawSolidUnlitBlend(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawSolidFlat(rendDrawFace* face, rendCel* cel, float light);
void rendRasterNoZ_DrawSolidFlatBlend(rendDrawFace* face, rendCel* cel, float light);
void rendRasterNoZ_DrawSolidGouraud(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawSolidGouraudBlend(rendDrawFace* face, rendCel* cel);

void rendRasterNoZ_DrawAffineUnlit(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawAffineUnlitBlend(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawAffineUnlitKeyed(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawAffineUnlitKeyedBlend(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawAffineFlat(rendDrawFace* face, rendCel* cel, float light);
void rendRasterNoZ_DrawAffineFlatBlend(rendDrawFace* face, rendCel* cel, float light);
void rendRasterNoZ_DrawAffineFlatKeyed(rendDrawFace* face, rendCel* cel, float light);
void rendRasterNoZ_DrawAffineFlatKeyedBlend(rendDrawFace* face, rendCel* cel, float light);
void rendRasterNoZ_DrawAffineGouraud(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawAffineGouraudBlend(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawAffineGouraudKeyed(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawAffineGouraudKeyedBlend(rendDrawFace* face, rendCel* cel);

void rendRasterNoZ_DrawPerspUnlit(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawPerspUnlitBlend(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawPerspUnlitKeyed(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawPerspUnlitKeyedBlend(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawPerspFlat(rendDrawFace* face, rendCel* cel, float light);
void rendRasterNoZ_DrawPerspFlatBlend(rendDrawFace* face, rendCel* cel, float light);
void rendRasterNoZ_DrawPerspFlatKeyed(rendDrawFace* face, rendCel* cel, float light);
void rendRasterNoZ_DrawPerspFlatKeyedBlend(rendDrawFace* face, rendCel* cel, float light);
void rendRasterNoZ_DrawPerspGouraud(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawPerspGouraudBlend(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawPerspGouraudKeyed(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawPerspGouraudKeyedBlend(rendDrawFace* face, rendCel* cel);

// ---------------------------------------------------------------------------
// Face set-up, side walking and the per-face state shared by the heads, their
// side walkers and the span fillers (rendFillNoZ.h). Not reentrant: one face at
// a time, on the main thread, inside the draw-list flush.


enum {
    RENDRASTERNOZ_MAX_VERTS = 32, // the draw list reserves this many pool entries per face
};

// One side of a face on the current row. Every head keeps a left and a right
// one; a side walker fills only the fields of its kind and the fillers read
// them. The row drawn is the left record's y.
struct rendWalkEdge {
    int32_t x;         // 16.16 screen x of the side on this row
    int32_t xStep;     // 16.16 per row
    int32_t rowsLeft;  // rows still to draw on this side, the current one included
    int32_t endVertex; // vertex where the side ends (the top vertex before the first side)
    float invZ;        // 1/z at the side's exact x (perspective heads)
    float invZStep;
    float uOverZ;
    float uOverZStep;
    float vOverZ;
    float vOverZStep;
    int32_t u;         // 16.16 texel u of mip level 0 (affine heads)
    int32_t uStep;
    int32_t v;         // 16.16 texel v of mip level 0 (affine heads)
    int32_t vStep;
    int32_t light;     // 16.16 light level 0..63 (gouraud heads)
    int32_t lightStep;
    int32_t y;         // the row
};

// Declares one group of row fillers over two walk edges: the generic member
// and the members for level widths 8..256 (both software paths use it).
#define RENDWALKEDGE_FILLER_GROUP(name)                                   \
    void name(const rendWalkEdge* left, const rendWalkEdge* right);       \
    void name##W8(const rendWalkEdge* left, const rendWalkEdge* right);   \
    void name##W16(const rendWalkEdge* left, const rendWalkEdge* right);  \
    void name##W32(const rendWalkEdge* left, const rendWalkEdge* right);  \
    void name##W64(const rendWalkEdge* left, const rendWalkEdge* right);  \
    void name##W128(const rendWalkEdge* left, const rendWalkEdge* right); \
    void name##W256(const rendWalkEdge* left, const rendWalkEdge* right);

// A span filler / row routine: fills the left record's row between the sides.
typedef void (*rendRasterNoZ_SpanFillFn)(const rendWalkEdge* left, const rendWalkEdge* right);
// A side walker: starts the next side with rows. 0 = the record is on the first
// row of a side; 1 = the walk reached the bottom vertex (the face is done).
typedef int (*rendRasterNoZ_NextSideFn)(rendWalkEdge* edge);

// The per-face values of the no-z path, overwritten by every face.
struct rendNoZFaceState {
    int nVerts;
    const rendVector3* pVerts;    // screen x, y and depth
    const rendVector2* pTexVerts; // u, v in texels of the largest mip level
    const float* pLights;         // per-vertex light levels 0..63 (gouraud heads)
    int topVertex;
    int bottomVertex;
    int leftDir; // +1 or -1: vertex index step of the left walk
    int rightDir;
    int maxMipLevel;
    int mipLevel; // 0..3
    int32_t uBias; // 0x8000 or 0x7fff
    int32_t vBias;
    const uint8_t* pTexels; // 8-bit texel indices of the chosen level
    int texPitch;           // bytes per row of the chosen level
    int texShift;           // log2 of the chosen level's width
    uint32_t uMask;         // (level width - 1) << 16
    uint32_t vMask;         // (level height - 1) << texShift
    const uint8_t* pLightRow;    // 8-bit light-level row (flat: the face's row, gouraud: row 0)
    const uint16_t* pLightRow16; // 16-bit light row (unlit: 63, flat: the face's row, gouraud: row 0)
    uint8_t solidColor;
    uint16_t solidColor16;
    const uint8_t* pTransTable;   // palette colormap's translucency, [source * 256 + dest]
    const uint8_t* pIndexTable16; // face colormap's 16-bit colour -> palette index
    float invZ[RENDRASTERNOZ_MAX_VERTS];
    float uOverZ[RENDRASTERNOZ_MAX_VERTS];
    float vOverZ[RENDRASTERNOZ_MAX_VERTS];
    float dInvZdX, dInvZdY;
    float dUOverZdX, dUOverZdY;
    float dVOverZdX, dVOverZdY;
    float dInvZdX16, dUOverZdX16, dVOverZdX16; // x gradients x 16 (runs of 16 pixels)
};

extern rendNoZFaceState rendRasterNoZ_faceState;
// The span filler chosen for the face; keeps the last opaque head's choice.
extern rendRasterNoZ_SpanFillFn rendRasterNoZ_pSpanFill;

// Texture set-ups: mip level and texel biases (and the perspective terms).
void rendRasterNoZ_SetupTexAffine(float minDepth);
// 0 when the gradients are not finite (a reference triangle of zero area, a
// vertex at depth 0): the face is skipped rather than converting inf/NaN.
int rendRasterNoZ_SetupTexPersp(float minDepth);

// Shared head frame. Every head calls these in this order.
enum rendRasterNoZ_LightKind {
    RENDRASTERNOZ_UNLIT = 0,
    RENDRASTERNOZ_FLAT = 1,
    RENDRASTERNOZ_GOURAUD = 2,
};
// Bits per pixel of the current camera's colour buffer when the path draws on
// it (8 or 16), else 0: nothing is drawn.
int rendRasterNoZ_ColorDepth();
// Light rows of a textured head (the table of the affine heads' set-up) and,
// with blend, the translucency tables. Flat levels are floored and clamped to
// 0..63. 0 when a table the drawing needs is absent: the face is skipped.
int rendRasterNoZ_LoadTexLightRows(const rendDrawFace* face, int bpp, int kind, int blend, float light);
// Copies the face into the face state (textured: with the cel's mip count) and
// sets the walk directions. 0 when the face cannot be drawn (no vertices, more
// than 32, a textured face without texture, a canvas beyond 2047 x 1024).
int rendRasterNoZ_LoadFace(const rendDrawFace* face, const rendCel* cel, int textured);
// Level state of the chosen mip level. 0 when the level has no texels.
int rendRasterNoZ_LoadTexLevel(const rendCel* cel);
// 8-bit filler of a group by texPitch: members[0] the generic member, then W8,
// W16, W32, W64, W128, W256.
rendRasterNoZ_SpanFillFn rendRasterNoZ_ChooseFiller(const rendRasterNoZ_SpanFillFn members[7]);
// Fields the row loop steps besides x.
enum {
    RENDRASTERNOZ_STEP_TEX = 0x1,   // u, v
    RENDRASTERNOZ_STEP_LIGHT = 0x2, // light
    RENDRASTERNOZ_STEP_PERSP = 0x4, // invZ, uOverZ, vOverZ (left side only)
    RENDRASTERNOZ_SLOPE_DIVIDE = 0x8, // walker: dx by a division, not times 1/(y(next) - y(cur))
};
// Starts both sides at the top vertex and runs the row loop with the filler.
void rendRasterNoZ_WalkFace(rendRasterNoZ_NextSideFn nextLeft, rendRasterNoZ_NextSideFn nextRight,
                            rendRasterNoZ_SpanFillFn fill, int stepMask);

// First pixel and end (excluded) of the row: the coverage rule.
inline int32_t rendRasterNoZ_FirstPixel(int32_t x) { return (int32_t)(((int64_t)x + 0xffff) >> 16); }
// The current camera's colour buffer as the rows see it: its pixels, pitch in
// bytes, and width and height kept to the canvas limits. False when there is
// no buffer to draw on.
struct rendRasterNoZ_Target {
    uint8_t* pixels;
    intptr_t pitch;
    int32_t width, height;
};
inline bool rendRasterNoZ_GetTarget(rendRasterNoZ_Target* t)
{
    if (!rendCamera_pCurrent || !rendCamera_pCurrent->canvas)
        return false;
    const tVBuffer* buf = rendCamera_pCurrent->canvas->colorBuffer;
    if (!buf || !buf->pixels)
        return false;
    t->pixels = buf->pixels;
    t->pitch = buf->format.pitch;
    t->width = buf->format.width < RENDCANVAS_MAX_WIDTH ? buf->format.width : RENDCANVAS_MAX_WIDTH;
    t->height = buf->format.height < RENDCANVAS_MAX_HEIGHT ? buf->format.height : RENDCANVAS_MAX_HEIGHT;
    return true;
}
// The row's pixels on the target by the coverage rule, kept inside it (never
// left of it, never past its width, no row outside it): false when there is
// nothing to draw, else its first pixel's x and the count.
inline bool rendRasterNoZ_ClipRow(const rendRasterNoZ_Target& t, const rendWalkEdge* left,
                                  const rendWalkEdge* right, int32_t* pFirst, int32_t* pCount)
{
    int32_t first = rendRasterNoZ_FirstPixel(left->x);
    int32_t end = rendRasterNoZ_FirstPixel(right->x);
    const int32_t y = left->y;
    if (y < 0 || y >= t.height)
        return false;
    if (first < 0)
        first = 0;
    if (end > t.width)
        end = t.width;
    if (end <= first)
        return false;
    *pFirst = first;
    *pCount = end - first;
    return true;
}
// The row's pixels on the current camera's colour buffer (see ClipRow). Null
// when there is nothing to draw; else the address of the first pixel
// (bytesPerPixel 1 or 2), its x and the count. Inline: every row of every
// head and filler that takes its rows one by one starts here, and a short row
// cannot afford a call and its results passed through memory.
inline uint8_t* rendRasterNoZ_RowStart(const rendWalkEdge* left, const rendWalkEdge* right, int bytesPerPixel,
                                       int32_t* pFirst, int32_t* pCount)
{
    if (rendRasterNoZ_FirstPixel(right->x) <= rendRasterNoZ_FirstPixel(left->x))
        return nullptr;
    rendRasterNoZ_Target t;
    if (!rendRasterNoZ_GetTarget(&t) || !rendRasterNoZ_ClipRow(t, left, right, pFirst, pCount))
        return nullptr;
    if (bytesPerPixel == 2)
        return t.pixels + 2 * ((intptr_t)left->y * (t.pitch / 2) + *pFirst);
    return t.pixels + (intptr_t)left->y * t.pitch + *pFirst;
}
// 65536 / the row's whole pixel count (before RowStart kept it inside the
// buffer), for per-pixel steps that keep a clipped row on its texture: the
// table entry, or the division for a row longer than the table.
inline int32_t rendRasterNoZ_RowRecip16(const rendWalkEdge* left, const rendWalkEdge* right)
{
    int64_t count = (int64_t)rendRasterNoZ_FirstPixel(right->x) - rendRasterNoZ_FirstPixel(left->x);
    if (count <= 0)
        return 0;
    if (count < RENDRASTERTABLES_SIZE)
        return rendRasterTables_aRecip16[count];
    return (int32_t)(65536 / count);
}

// A row of a face as the walk hands it to a row list: only what differs from
// row to row, the rest being the face state's and the target's.
struct rendRasterNoZ_Row {
    uint8_t* dst;        // the first pixel
    int32_t x0, count;   // its x and the pixel count, inside the target
    int32_t sub;         // from the left side to the first pixel, 1/65536 pixel
    float invZ, uOverZ, vOverZ; // at the left side
    uint32_t light, dLight;     // gouraud: at the first pixel, and per pixel
};
// Draws rows (count at least 1) of the face on the current camera's colour
// buffer, each as the span filler of the same member draws it from its sides.
typedef void (*rendRasterNoZ_RowListFn)(const rendRasterNoZ_Row* rows, int count);
// The row loop of rendRasterNoZ_WalkFace handing the rows over in lists: the
// 8-bit target is checked once, each row is clipped and its light worked out
// (gouraud) as the filler would, and a list is drawn when full and at the end.
// The first row drawn goes alone, so that the walk steps every later row under
// the word the row leaves loaded, as it would after a filler's row.
void rendRasterNoZ_WalkRowLists(rendRasterNoZ_NextSideFn nextLeft, rendRasterNoZ_NextSideFn nextRight,
                                int stepMask, bool gouraud, rendRasterNoZ_RowListFn rows);
// The row between two sides as a row list takes it; false when it has no
// pixel on the target.
inline bool rendRasterNoZ_PrepareRow(const rendRasterNoZ_Target& t, const rendWalkEdge* left,
                                     const rendWalkEdge* right, bool gouraud, rendRasterNoZ_Row* r)
{
    if (!rendRasterNoZ_ClipRow(t, left, right, &r->x0, &r->count))
        return false;
    r->dst = t.pixels + (intptr_t)left->y * t.pitch + r->x0;
    r->sub = (int32_t)(((int64_t)r->x0 << 16) - left->x);
    r->invZ = left->invZ;
    r->uOverZ = left->uOverZ;
    r->vOverZ = left->vOverZ;
    r->light = r->dLight = 0;
    if (gouraud) {
        const int32_t diff = (int32_t)((uint32_t)right->light - (uint32_t)left->light);
        int32_t dl = (int32_t)(((int64_t)diff * rendRasterNoZ_RowRecip16(left, right)) >> 16);
        if (dl < 0 && dl > -1310)
            dl = 0;
        r->dLight = (uint32_t)dl;
        r->light = (uint32_t)left->light + (uint32_t)(int32_t)(((int64_t)r->sub * dl) >> 16);
    }
    return true;
}

// Side walkers.
int rendRasterNoZ_SolidUnlitNextLeft(rendWalkEdge* edge);
int rendRasterNoZ_SolidUnlitNextRight(rendWalkEdge* edge);
int rendRasterNoZ_SolidFlatNextLeft(rendWalkEdge* edge);
int rendRasterNoZ_SolidFlatNextRight(rendWalkEdge* edge);
int rendRasterNoZ_SolidGouraudNextLeft(rendWalkEdge* edge);
int rendRasterNoZ_SolidGouraudNextRight(rendWalkEdge* edge);
int rendRasterNoZ_AffineUnlitNextLeft(rendWalkEdge* edge);
int rendRasterNoZ_AffineUnlitNextRight(rendWalkEdge* edge);
int rendRasterNoZ_AffineFlatNextLeft(rendWalkEdge* edge);
int rendRasterNoZ_AffineFlatNextRight(rendWalkEdge* edge);
int rendRasterNoZ_AffineGouraudNextLeft(rendWalkEdge* edge);
int rendRasterNoZ_AffineGouraudNextRight(rendWalkEdge* edge);
int rendRasterNoZ_PerspUnlitNextLeft(rendWalkEdge* edge);
int rendRasterNoZ_PerspUnlitNextRight(rendWalkEdge* edge);
int rendRasterNoZ_PerspFlatNextLeft(rendWalkEdge* edge);
int rendRasterNoZ_PerspFlatNextRight(rendWalkEdge* edge);
int rendRasterNoZ_PerspGouraudNextLeft(rendWalkEdge* edge);
int rendRasterNoZ_PerspGouraudNextRight(rendWalkEdge* edge);

// The walker core every kind is built from: dir is the face state's leftDir or
// rightDir, stepMask the fields besides x it sets (TEX: u, v; LIGHT: light;
// PERSP: invZ, uOverZ, vOverZ and their steps from the face state's per-vertex
// terms and gradients, a one-row side moving its terms but keeping its steps).
int rendRasterNoZ_NextSide(rendWalkEdge* edge, int dir, int stepMask);

// Row routines of the untextured heads.
void rendRasterNoZ_SolidUnlitSpan8(const rendWalkEdge* left, const rendWalkEdge* right);
void rendRasterNoZ_SolidUnlitSpan16(const rendWalkEdge* left, const rendWalkEdge* right);
void rendRasterNoZ_SolidUnlitBlendSpan8(const rendWalkEdge* left, const rendWalkEdge* right);
void rendRasterNoZ_SolidUnlitBlendSpan16(const rendWalkEdge* left, const rendWalkEdge* right);
void rendRasterNoZ_SolidFlatSpan8(const rendWalkEdge* left, const rendWalkEdge* right);
void rendRasterNoZ_SolidFlatSpan16(const rendWalkEdge* left, const rendWalkEdge* right);
void rendRasterNoZ_SolidFlatBlendSpan8(const rendWalkEdge* left, const rendWalkEdge* right);
void rendRasterNoZ_SolidFlatBlendSpan16(const rendWalkEdge* left, const rendWalkEdge* right);
void rendRasterNoZ_SolidGouraudSpan8(const rendWalkEdge* left, const rendWalkEdge* right);
void rendRasterNoZ_SolidGouraudSpan16(const rendWalkEdge* left, const rendWalkEdge* right);
void rendRasterNoZ_SolidGouraudBlendSpan8(const rendWalkEdge* left, const rendWalkEdge* right);
void rendRasterNoZ_SolidGouraudBlendSpan16(const rendWalkEdge* left, const rendWalkEdge* right);

// Row routines of the affine heads.
#define RENDRASTERNOZ_ROWS(kind)                                                                  \
    void rendRasterNoZ_##kind##Span8(const rendWalkEdge* left, const rendWalkEdge* right);        \
    void rendRasterNoZ_##kind##Span16(const rendWalkEdge* left, const rendWalkEdge* right);       \
    void rendRasterNoZ_##kind##BlendSpan8(const rendWalkEdge* left, const rendWalkEdge* right);   \
    void rendRasterNoZ_##kind##BlendSpan16(const rendWalkEdge* left, const rendWalkEdge* right);  \
    void rendRasterNoZ_##kind##KeyedSpan8(const rendWalkEdge* left, const rendWalkEdge* right);   \
    void rendRasterNoZ_##kind##KeyedSpan16(const rendWalkEdge* left, const rendWalkEdge* right);  \
    void rendRasterNoZ_##kind##KeyedBlendSpan8(const rendWalkEdge* left, const rendWalkEdge* right); \
    void rendRasterNoZ_##kind##KeyedBlendSpan16(const rendWalkEdge* left, const rendWalkEdge* right);
RENDRASTERNOZ_ROWS(AffineUnlit)
RENDRASTERNOZ_ROWS(AffineFlat)
RENDRASTERNOZ_ROWS(AffineGouraud)
// Row routines of the perspective heads.
RENDRASTERNOZ_ROWS(PerspUnlit)
RENDRASTERNOZ_ROWS(PerspFlat)
RENDRASTERNOZ_ROWS(PerspGouraud)
#undef RENDRASTERNOZ_ROWS
