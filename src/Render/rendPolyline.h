// Polylines: a tapered camera-facing beam from a thing's position along its
// look axis, capped at both ends with camera-facing squares.
#pragma once
#include <cstdint>

#include "Render/rendFace.h"
#include "Render/rendMatrix.h"
#include "Render/rendVector.h"

struct rendThing;
struct rendPolygon;

struct rendPolyline {
    char name[32];
    float length;
    float baseWidth;
    float tipWidth;
    int32_t geometryMode;
    int32_t lightingMode;
    int32_t textureMode;
    rendFace edgeFace;
    rendFace capFace;
    rendVector2* aEdgeTexVertices; // 4, geometry 4 only
    rendVector2* aCapTexVertices;  // 4, geometry 4 only
};

rendPolyline* rendPolyline_New(const char* name, const char* edgeMaterialName, const char* capMaterialName,
                               float length, float baseWidth, float tipWidth, int geometryMode, int lightingMode,
                               int textureMode, float extraLight);
int rendPolyline_Init(rendPolyline* polyline, const char* name, const char* edgeMaterialName,
                      const char* capMaterialName, float length, float baseWidth, float tipWidth, int geometryMode,
                      int lightingMode, int textureMode, float extraLight);
void rendPolyline_FreeContents(rendPolyline* polyline);
void rendPolyline_Free(rendPolyline* polyline);
int rendPolyline_Draw(rendThing* thing, const rendMatrix34* world);
// Queues one polyline face from four camera-space corners; the polygon
// carries the face's texture vertices. 1 when a face was committed.
int rendPolyline_DrawFace(rendThing* thing, const rendFace* face, rendVector3* corners, rendPolygon* polygon);
