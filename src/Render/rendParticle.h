// Particle clouds: one solid camera-facing square per particle, coloured by
// a cel of one material; the ".par" text files they come from, read and
// written here, and loading through a settable hook.
#pragma once
#include <cstdint>

#include "Render/rendMatrix.h"
#include "Render/rendVector.h"

struct rendMaterial;
struct rendThing;

enum {
    RENDPARTICLE_MAX_FILE_PARTICLES = 256,
    // The most any cloud holds, whatever its count came from (a template's
    // "count", a copy): a count is never taken as an allocation size unchecked.
    RENDPARTICLE_MAX_PARTICLES = 4096,
};

struct rendParticle {
    char name[32];
    int32_t lightingMode;
    int32_t count;
    rendVector3* aPositions;
    int32_t* aCels; // -1: the material's current cel
    float size;
    float halfSize;
    rendMaterial* material; // not owned
    float radius;
    int32_t ownsArrays;
    rendVector3 insertOffset;
};

typedef rendParticle* (*rendParticle_LoadHook)(const char* fileName);

rendParticle_LoadHook rendParticle_SetLoadHook(rendParticle_LoadHook hook);
rendParticle* rendParticle_New(int count, float size, rendMaterial* material, int lightingMode, int ownsArrays);
int rendParticle_Init(rendParticle* cloud, int count, float size, rendMaterial* material, int lightingMode,
                      int ownsArrays);
rendParticle* rendParticle_Clone(const rendParticle* cloud);
void rendParticle_FreeContents(rendParticle* cloud);
void rendParticle_Free(rendParticle* cloud);
rendParticle* rendParticle_Load(const char* fileName);
int rendParticle_Read(const char* fileName, rendParticle* cloud);
int rendParticle_Write(const char* fileName, const rendParticle* cloud, const char* sourceName);
int rendParticle_Draw(rendThing* thing, const rendMatrix34* world);
