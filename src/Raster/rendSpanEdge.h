// Span edges: one per polygon side of a span-buffer face that covers at least
// one pixel row. Each cell has an edge set-up that classifies the side as a
// left or right edge, starts it on its first row with the values the cell's
// spans need, and installs the stepper that moves it down one row.
#pragma once
#include <cstdint>

struct rendSpanFace;
struct rendSpanEdge;

typedef void (*rendSpanEdge_StepFn)(rendSpanEdge* edge);

// What a row's walk and stepping read comes first, in one cache line.
struct rendSpanEdge {
    rendSpanEdge* prev; // active list; next also chains the start-row bucket
    rendSpanEdge* next;
    rendSpanFace* spanFace;
    rendSpanEdge_StepFn step;
    int32_t x, xStep; // 16.16, rounded down
    int32_t isLeft;   // 1: the face lies right of the edge; 0: a right edge
    float invZ, invZStep;
    float uOverZ, uOverZStep; // perspective left edges
    float vOverZ;
    float vOverZStep;
    int32_t startRow;
    int32_t rows; // at least 1
    int32_t u, uStep; // 16.16 texels of mip level 0 (affine cells)
    int32_t v, vStep;
    int32_t light, lightStep; // 16.16 light level 0..63 (gouraud cells)
    rendSpanEdge* nextEnding; // edges whose last row is the same
};

// Edge set-ups (rendSpanFace_SetupEdgeFn): 1 when built, 0 for a side that
// covers no pixel row. A keyed cell uses its opaque twin's.
int rendRasterSpanBuf_EdgeSetupWireframe(rendSpanEdge* edge, rendSpanFace* spanFace, int fromVertex, int toVertex);
int rendRasterSpanBuf_EdgeSetupSolidUnlit(rendSpanEdge* edge, rendSpanFace* spanFace, int fromVertex, int toVertex);
int rendRasterSpanBuf_EdgeSetupSolidFlat(rendSpanEdge* edge, rendSpanFace* spanFace, int fromVertex, int toVertex);
int rendRasterSpanBuf_EdgeSetupSolidGouraud(rendSpanEdge* edge, rendSpanFace* spanFace, int fromVertex, int toVertex);
int rendRasterSpanBuf_EdgeSetupAffineUnlit(rendSpanEdge* edge, rendSpanFace* spanFace, int fromVertex, int toVertex);
int rendRasterSpanBuf_EdgeSetupAffineFlat(rendSpanEdge* edge, rendSpanFace* spanFace, int fromVertex, int toVertex);
int rendRasterSpanBuf_EdgeSetupAffineGouraud(rendSpanEdge* edge, rendSpanFace* spanFace, int fromVertex,
                                             int toVertex);
int rendRasterSpanBuf_EdgeSetupPerspUnlit(rendSpanEdge* edge, rendSpanFace* spanFace, int fromVertex, int toVertex);
int rendRasterSpanBuf_EdgeSetupPerspFlat(rendSpanEdge* edge, rendSpanFace* spanFace, int fromVertex, int toVertex);
int rendRasterSpanBuf_EdgeSetupPerspGouraud(rendSpanEdge* edge, rendSpanFace* spanFace, int fromVertex, int toVertex);

// Steppers: one row down.
void rendRasterSpanBuf_StepLeftWireframe(rendSpanEdge* edge);
void rendRasterSpanBuf_StepRightWireframe(rendSpanEdge* edge);
void rendRasterSpanBuf_StepLeftSolidUnlit(rendSpanEdge* edge);
void rendRasterSpanBuf_StepRightSolidUnlit(rendSpanEdge* edge);
void rendRasterSpanBuf_StepLeftSolidFlat(rendSpanEdge* edge);
void rendRasterSpanBuf_StepRightSolidFlat(rendSpanEdge* edge);
void rendRasterSpanBuf_StepLeftSolidGouraud(rendSpanEdge* edge);
void rendRasterSpanBuf_StepRightSolidGouraud(rendSpanEdge* edge);
void rendRasterSpanBuf_StepLeftAffineUnlit(rendSpanEdge* edge);
void rendRasterSpanBuf_StepRightAffineUnlit(rendSpanEdge* edge);
void rendRasterSpanBuf_StepLeftAffineFlat(rendSpanEdge* edge);
void rendRasterSpanBuf_StepRightAffineFlat(rendSpanEdge* edge);
void rendRasterSpanBuf_StepLeftAffineGouraud(rendSpanEdge* edge);
void rendRasterSpanBuf_StepRightAffineGouraud(rendSpanEdge* edge);
void rendRasterSpanBuf_StepLeftPerspUnlit(rendSpanEdge* edge);
void rendRasterSpanBuf_StepRightPerspUnlit(rendSpanEdge* edge);
void rendRasterSpanBuf_StepLeftPerspFlat(rendSpanEdge* edge);
void rendRasterSpanBuf_StepRightPerspFlat(rendSpanEdge* edge);
void rendRasterSpanBuf_StepLeftPerspGouraud(rendSpanEdge* edge);
void rendRasterSpanBuf_StepRightPerspGouraud(rendSpanEdge* edge);
