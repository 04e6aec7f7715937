// Point and spot lights, and the lighting formulas model drawing applies to
// vertices and faces with the lights the camera lists for the frame.
#pragma once
#include <cstdint>
#include "Render/rendVector.h"

struct rendFace;

enum {
    RENDLIGHT_POINT = 2,
    RENDLIGHT_SPOT = 3,
};

struct rendLight {
    int32_t listIndex;  // position in the camera's light list
    int32_t type;       // RENDLIGHT_POINT or RENDLIGHT_SPOT
    int32_t active;     // 0: face lighting skips the light
    rendVector3 direction;
    float intensity;
    uint32_t color;     // 0xFFFFFF by default
    float angleInner;
    float cosInner;
    float angleOuter;
    float cosOuter;
    float coneFactor;   // 1 / (cosInner - cosOuter)
    float range;        // intensity / camera attenuation
    float farRange;     // intensity / camera far attenuation
};

rendLight* rendLight_New();
int rendLight_Init(rendLight* light);
void rendLight_SetSpotAngles(rendLight* light, float inner, float outer);
void rendLight_Free(rendLight* light);
void rendLight_FreeContents(rendLight* light);

float rendLight_LightVertices(rendLight** lights, const rendVector3* lightPositions, const rendVector3* lightDirections,
                              int numLights, const rendVector3* normals, const rendVector3* vertices,
                              const float* baseIntensities, float* litIntensities, int numVertices,
                              float attenuation);
float rendLight_LightFaces(rendLight** lights, const rendVector3* lightPositions, const rendVector3* lightDirections,
                           int numLights, const rendFace* face, const rendVector3* faceNormal,
                           const rendVector3* vertices, float attenuation);
void rendLight_LightVerticesNoNormals(rendLight** lights, const rendVector3* lightPositions, int numLights,
                                      const rendVector3* vertices, const float* baseIntensities,
                                      float* litIntensities, int numVertices, float attenuation);
float rendLight_LightFacesNoNormals(rendLight** lights, const rendVector3* lightPositions, int numLights,
                                    const rendFace* face, const rendVector3* vertices, float attenuation);
