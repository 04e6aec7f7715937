// The sky: horizon sky surfaces are textured like a panorama at a fixed
// distance that scrolls with the camera's yaw and pitch, ceiling sky
// surfaces like a flat plane high above the level. The sector pass hands
// each clipped and projected sky face here for its texture vertices.
#pragma once
#include "Render/rendVector.h"

struct rendDrawFace;
struct rendFace;

struct drevSkyState {
    float horizonPixelsPerRev;
    float horizonPixelsPerDegree;
    float horizonDistance;
    rendVector3 ceilingPoint;
    float horizonScale;
    float sinRoll;
    float cosRoll;
    float horizonStartU;
    float horizonStartV;
};

extern drevSkyState drevSky_state;

// The ceiling is mapped at this many texels per world unit.
constexpr float DREVSKY_CEILING_TEXELS = 16.0f;
constexpr float DREVSKY_MAX_RAY = 1000.0f;

int drevSky_Open(float horizonPixelsPerRev, float horizonDistance, float ceilingSkyZ);
void drevSky_Close();
void drevSky_UpdateFrame();
void drevSky_SetupHorizonFace(rendDrawFace* face, const rendFace* surfaceFace, int numVertices);
void drevSky_SetupCeilingFace(rendDrawFace* face, const rendFace* surfaceFace, const rendVector3* cameraVertices,
                              int numVertices);
