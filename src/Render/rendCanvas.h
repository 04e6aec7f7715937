// The surface a camera draws into: a colour buffer, an optional 16-bit
// z-buffer and an inclusive clip rectangle with its centre. The canvas does
// not own its buffers; whoever created them frees them.
#pragma once
#include "Win95/stdDisplay.h"

enum {
    RENDCANVAS_HAS_RECT = 0x1, // the creator supplies the clip rectangle
    RENDCANVAS_CLEAR_Z = 0x2,  // clear the z-buffer at frame start (with render flag 0x100)
};

// The reciprocal tables cover runs of at most 2047 pixels and the span buffer
// 1024 rows, so no software canvas draws outside this area.
enum {
    RENDCANVAS_MAX_WIDTH = 2047,
    RENDCANVAS_MAX_HEIGHT = 1024,
};

struct rendCanvas {
    int flags;
    tVBuffer* colorBuffer;
    float centerX;
    float centerY;
    tVBuffer* zBuffer;
    int zShift;
    int clipX0;
    int clipY0;
    int clipX1;
    int clipY1;
};

rendCanvas* rendCanvas_New(int flags, tVBuffer* colorBuffer, tVBuffer* zBuffer, int x0, int y0, int x1, int y1,
                           int zShift);
int rendCanvas_Init(rendCanvas* canvas, int flags, tVBuffer* colorBuffer, tVBuffer* zBuffer, int x0, int y0, int x1,
                    int y1, int zShift);
void rendCanvas_Free(rendCanvas* canvas);
