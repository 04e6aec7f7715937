// Pre-computed vertex lighting of a level's models: per object a list of
// meshes, each with intensity and colour per vertex ("archlighting").
#pragma once
#include <cstdint>

struct drevWorldRec;

struct drevArchLightingMesh {
    int32_t numVertices;
    float* aIntensity;
    float* aRed;
    float* aGreen;
    float* aBlue;
};

struct drevArchLightingObject {
    int32_t numMeshes;
    drevArchLightingMesh* aMeshes;
};

// Bounds on the counts a section may ask for.
constexpr int32_t DREVARCHLIGHTING_MAX_OBJECTS = 4096;
constexpr int32_t DREVARCHLIGHTING_MAX_MESHES = 64;
constexpr int32_t DREVARCHLIGHTING_MAX_VERTICES = 1 << 16;

int drevArchLighting_LoadSection(drevWorldRec* world, int mode);
void drevArchLighting_FreeWorld(drevWorldRec* world);
