// The step between a polygon in camera space and a draw-list face: gathers
// the attributes a face's modes need (positions, shifted texture vertices,
// intensities or colour), clips them against the current frustum or copies
// them unclipped; plus single world points, lines and circles for debugging.
#pragma once
#include <cstdint>

#include "Render/rendVector.h"

struct rendFace;
struct rendFrustum;

// As input: index lists into the caller's vertex arrays. As output: one entry
// per corner; output arrays must hold 32 corners (the clippers' stages).
struct rendPolygon {
    unsigned int numVertices;
    int* aVertIdx;
    int* aTexIdx;
    rendVector3* aVertices;
    rendVector2* aTexVertices;
    float* aIntensities;
    float* aCornerIntensities; // optional per-corner addition (input only)
    float* aRed;
    float* aGreen;
    float* aBlue;
};

// A projected point: whole pixels and the camera-space depth.
struct rendScreenPoint {
    int x;
    int y;
    float depth;
};

void rendPrim3D_ClipFace(const rendFrustum* frustum, int geometryMode, int lightingMode, int textureMode,
                         const rendPolygon* in, rendPolygon* out, const rendVector2* texOffset);
void rendPrim3D_ClipFaceRgb(const rendFrustum* frustum, int geometryMode, int lightingMode, int textureMode,
                            const rendPolygon* in, rendPolygon* out, const rendVector2* texOffset);
void rendPrim3D_ClipFaceRgbCorners(const rendFrustum* frustum, int geometryMode, int lightingMode, int textureMode,
                                   const rendPolygon* in, rendPolygon* out, const rendVector2* texOffset);
void rendPrim3D_CopyFace(int geometryMode, int lightingMode, int textureMode, const rendPolygon* in, rendPolygon* out,
                         const rendVector2* texOffset);
void rendPrim3D_CopyFaceRgb(int geometryMode, int lightingMode, int textureMode, const rendPolygon* in,
                            rendPolygon* out, const rendVector2* texOffset);
void rendPrim3D_GatherFace(const rendFace* face, int geometryMode, int lightingMode, int textureMode,
                           const rendPolygon* source, rendPolygon* out);
void rendPrim3D_ClipPolygon(const rendFrustum* frustum, int geometryMode, int lightingMode, int textureMode,
                            rendPolygon* polygon);

int rendPrim3D_ProjectPoint(const rendVector3* world, rendScreenPoint* out);
int rendPrim3D_DrawPoint(const rendVector3* world, rendScreenPoint* out, uint32_t color);
int rendPrim3D_DrawLine(const rendVector3* worldA, const rendVector3* worldB, rendScreenPoint* outA,
                        rendScreenPoint* outB, int* clippedA, int* clippedB, uint32_t color, uint32_t pattern);
void rendPrim3D_DrawCircle(const rendVector3* worldCentre, float worldRadius, float step, uint32_t color,
                           uint32_t pattern);
