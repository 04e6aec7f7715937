// The span-buffer path's per-face record: what a cell set-up prepares for the
// span engine (edge set-up, span-draw callback, per-vertex 1/z, gradients,
// texture addressing, light rows), the gradient set-ups shared by the
// textured cells, and the per-face values a span-draw callback publishes to
// the span fillers and depth writers.
#pragma once
#include <cstdint>

struct rendDrawFace;
struct rendCel;
struct rendSpan;
struct rendSpanEdge;
struct rendSpanFace;

enum {
    RENDSPANFACE_MAX_VERTS = 32,
};

// Draws every span of the face's list (spanHead onward); the engine empties
// the list afterwards.
typedef void (*rendSpanFace_DrawSpansFn)(rendSpanFace* spanFace);
// Builds one edge from the side between two vertices (in walking order):
// 1 when built, 0 when the side covers no pixel row.
typedef int (*rendSpanFace_SetupEdgeFn)(rendSpanEdge* edge, rendSpanFace* spanFace, int fromVertex, int toVertex);

// What the engine decided a face is drawn as, kept for span emission: which
// start values a span of the face carries.
enum rendSpanFace_SpanKind {
    RENDSPANFACE_SPAN_SOLID = 0,  // u = the face's colour
    RENDSPANFACE_SPAN_AFFINE = 1, // 16.16 u, v and their steps
    RENDSPANFACE_SPAN_PERSP = 2,  // u/z, v/z (texture modes 1 and 2)
};

// What a row's walk reads of every face it crosses comes first, in one cache
// line; the per-vertex terms, read only while the face is set up, come last.
struct rendSpanFace {
    rendDrawFace* face;
    rendSpanEdge* leftEdge; // the face's edges on the current row
    rendSpanEdge* rightEdge;
    rendSpanFace* prevOpen; // toward the viewer in the row's stack of open faces
    rendSpanFace* nextOpen; // away from the viewer
    int32_t spanStartX; // 16.16 whole pixel where the current visible run began
    int32_t crossings;  // left minus right edges passed on the current row
    // Engine-owned: the span form and light of the face's cell.
    int32_t spanKind; // rendSpanFace_SpanKind
    int32_t gouraud;  // spans carry light and its step
    uint32_t crossingsWalk; // engine-owned: the row walk that last counted crossings
    float dInvZdx; // perspective faces: the plane gradient; others: the engine's, anew on each row
    float dUZdx, dVZdx;
    int32_t depthStep; // 16.16 change of 1/z per pixel
    int32_t mipLevel;  // 0..3
    int32_t colour;    // palette index of an untextured face
    rendSpan* spanHead; // visible spans since the span buffer was last handed over
    rendSpan* spanTail;
    float dInvZdy;
    float dUZdy;
    float dVZdy;
    int32_t uBias; // 0x8000 or 0x7fff
    int32_t vBias;
    float invZdx16, uZdx16, vZdx16; // the x gradients x 16
    rendSpanFace_DrawSpansFn drawSpans;
    const uint8_t* texels;
    int32_t mipWidthShift; // log2 of the chosen level's width
    int32_t mipRowLength;  // bytes per row of the chosen level
    uint32_t uMask;        // (level width - 1) << 16
    uint32_t vMask;        // (level height - 1) << mipWidthShift
    const uint8_t* lightRow8;
    const uint16_t* lightRow16;
    rendSpanFace_SetupEdgeFn setupEdge;
    float invZ[RENDSPANFACE_MAX_VERTS];
    float uOverZ[RENDSPANFACE_MAX_VERTS];
    float vOverZ[RENDSPANFACE_MAX_VERTS];
};

// Gradient set-ups of the textured cells. maxMipLevel: the texture's mip count
// minus 1 (0..3). Affine: invZ, uBias, vBias, mipLevel. Perspective: also
// uOverZ, vOverZ, the six gradients and depthStep (truncated toward zero).
void rendRasterSpanBuf_SetupGradAffine(rendSpanFace* spanFace, int maxMipLevel);
void rendRasterSpanBuf_SetupGradPersp(rendSpanFace* spanFace, int maxMipLevel);
// The reference vertices A, B, C of the plane gradients.
void rendRasterSpanBuf_ChooseRefVerts(const rendDrawFace* face, int* pA, int* pB, int* pC);
// The mip level for a face's nearest depth (the camera's mip scale applied).
int rendRasterSpanBuf_ChooseMipLevel(float minDepth, int maxMipLevel);

// Cell set-ups, one per cell; the engine calls the one its modes choose.
void rendRasterSpanBuf_SetupWireframe(rendSpanFace* spanFace, rendCel* cel);
void rendRasterSpanBuf_SetupSolidUnlit(rendSpanFace* spanFace, rendCel* cel);
void rendRasterSpanBuf_SetupSolidFlat(rendSpanFace* spanFace, rendCel* cel, float light);
void rendRasterSpanBuf_SetupSolidGouraud(rendSpanFace* spanFace, rendCel* cel);
void rendRasterSpanBuf_SetupAffineUnlit(rendSpanFace* spanFace, rendCel* cel);
void rendRasterSpanBuf_SetupAffineFlat(rendSpanFace* spanFace, rendCel* cel, float light);
void rendRasterSpanBuf_SetupAffineGouraud(rendSpanFace* spanFace, rendCel* cel);
void rendRasterSpanBuf_SetupPerspUnlit(rendSpanFace* spanFace, rendCel* cel);
void rendRasterSpanBuf_SetupPerspFlat(rendSpanFace* spanFace, rendCel* cel, float light);
void rendRasterSpanBuf_SetupPerspGouraud(rendSpanFace* spanFace, rendCel* cel);
void rendRasterSpanBuf_SetupAffineUnlitKeyed(rendSpanFace* spanFace, rendCel* cel);
void rendRasterSpanBuf_SetupAffineFlatKeyed(rendSpanFace* spanFace, rendCel* cel, float light);
void rendRasterSpanBuf_SetupAffineGouraudKeyed(rendSpanFace* spanFace, rendCel* cel);
void rendRasterSpanBuf_SetupPerspUnlitKeyed(rendSpanFace* spanFace, rendCel* cel);
void rendRasterSpanBuf_SetupPerspFlatKeyed(rendSpanFace* spanFace, rendCel* cel, float light);
void rendRasterSpanBuf_SetupPerspGouraudKeyed(rendSpanFace* spanFace, rendCel* cel);

// The per-face values a span-draw callback publishes before it runs the span
// fillers, keyed span loops and depth writers on the face's spans. Defined
// with the span-draw callbacks; nothing else writes it.
struct rendSpanBufFaceState {
    int32_t mipLevel;
    const uint8_t* texels;
    int32_t mipWidthShift;
    int32_t mipRowLength;
    uint32_t uMask;
    uint32_t vMask;
    int32_t uBias;
    int32_t vBias;
    int32_t depthStep;
    const uint8_t* lightRow8;
    const uint16_t* lightRow16;
    float dInvZdx, dUZdx, dVZdx;
    float invZdx16, uZdx16, vZdx16;
    uint8_t colour8;   // untextured cells
    uint16_t colour16;
};
extern rendSpanBufFaceState rendRasterSpanBuf_faceState;

// A span filler: draws one span of the current face (colour only).
typedef void (*rendRasterSpanBuf_SpanFillFn)(const rendSpan* span);
// The filler an opaque textured span-draw callback chose for its face.
extern rendRasterSpanBuf_SpanFillFn rendRasterSpanBuf_pSpanFill;
