// The span-buffer engine: draws a whole draw list at once, resolving
// visibility scanline by scanline so that every screen pixel is written once.
// Faces become span faces (their cell set-up installs edge set-up and
// span-draw callbacks), sides become edges bucketed by first row, and every
// row's front-most runs become spans handed to their face's span-draw callback.
#pragma once
#include <cstdint>

#include "Raster/rendSpanEdge.h"
#include "Raster/rendSpanFace.h"

struct rendDrawFace;
struct rendCel;

enum {
    RENDSCANLINE_MAX_FACES = 1024,
    RENDSCANLINE_MAX_EDGES = 4096,
    RENDSCANLINE_MAX_SPANS = 2048,
    RENDSCANLINE_MAX_ROWS = 1024,
};

// One visible run of one face on one row. Words 4 and 5 have two forms: the
// affine (and solid) form and, for perspective faces, u/z and v/z.
struct rendSpan {
    int32_t x;     // first pixel
    int32_t count; // at least 1
    int32_t y;
    union {
        int32_t u;    // affine: 16.16 u at the first pixel (mip level texels); solid: the face's colour
        float uOverZ; // perspective: u/z at the first pixel (mip level 0 texels)
    };
    union {
        int32_t uStep; // affine: 16.16 per pixel
        float vOverZ;  // perspective: v/z at the first pixel
    };
    int32_t v; // affine: 16.16 v at the first pixel
    int32_t vStep;
    float invZ;        // 1/z at the first pixel
    int32_t light;     // gouraud: 16.16 light level at the first pixel
    int32_t lightStep; // gouraud: 16.16 per pixel, never -1309..-1
    rendSpan* next;    // next span of the same face
};

int rendScanline_Startup();
void rendScanline_Reset();
void rendScanline_DrawFaces();
void rendScanline_ResetFaceCount();
// Accepts every draw-list face and builds all edges.
void rendScanline_BuildEdges();
// 1 when the face took a span face, 0 when it was refused.
int rendScanline_AddFace(rendDrawFace* face);
// Resolves the current row into spans.
void rendScanline_EmitSpans();
// Hands every face's spans to its span-draw callback and empties the buffer.
void rendScanline_FlushSpans();

// The engine's tables and state, for its tests and statistics.
extern rendSpanFace rendScanline_aSpanFaces[RENDSCANLINE_MAX_FACES];
extern int rendScanline_numSpanFaces;
extern rendSpanEdge rendScanline_aEdges[RENDSCANLINE_MAX_EDGES];
extern int rendScanline_numEdges;
extern rendSpan rendScanline_aSpans[RENDSCANLINE_MAX_SPANS];
extern int rendScanline_numSpans;
extern int rendScanline_curRow;
extern int rendScanline_numFacesAccepted; // since the renderer last cleared its statistics

// The cell set-ups the engine chooses among. It starts with the rasteriser's
// cells; tests may install set-ups of their own. Textured entries are
// [0 affine / 1 perspective][0 opaque / 1 colour-keyed].
typedef void (*rendScanline_SetupFn)(rendSpanFace* spanFace, rendCel* cel);
typedef void (*rendScanline_LitSetupFn)(rendSpanFace* spanFace, rendCel* cel, float light);
struct rendScanline_CellSetups {
    rendScanline_SetupFn wireframe;
    rendScanline_SetupFn solidUnlit;
    rendScanline_LitSetupFn solidFlat;
    rendScanline_SetupFn solidGouraud;
    rendScanline_SetupFn texUnlit[2][2];
    rendScanline_LitSetupFn texFlat[2][2];
    rendScanline_SetupFn texGouraud[2][2];
};
extern rendScanline_CellSetups rendScanline_cellSetups;
