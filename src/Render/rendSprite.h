// Sprites: one camera-facing quad of a given size and offset, painted with a
// material's cel, built in camera space so that it always faces the viewer.
#pragma once
#include <cstdint>

#include "Render/rendFace.h"
#include "Render/rendMatrix.h"
#include "Render/rendVector.h"

struct rendThing;

struct rendSprite {
    char name[32];
    int32_t type;
    float radius;
    float width;
    float height;
    float halfWidth;
    float halfHeight;
    rendFace face;
    rendVector2* aTexVertices; // 4, geometry 4 only
    rendVector3 offset;
};

rendSprite* rendSprite_New(int type, const char* name, const char* materialName, float width, float height,
                           int geometryMode, int lightingMode, int textureMode, float extraLight,
                           const rendVector3* offset);
int rendSprite_Init(rendSprite* sprite, const char* name, int type, const char* materialName, float width,
                    float height, int geometryMode, int lightingMode, int textureMode, float extraLight,
                    const rendVector3* offset);
void rendSprite_FreeContents(rendSprite* sprite);
void rendSprite_Free(rendSprite* sprite);
int rendSprite_Draw(rendThing* thing, const rendMatrix34* world);

// Shared by sprites and polylines.
struct rendMaterial;
struct rendDrawFace;
// Width and height of mip level 0 of the texture of the material's cel 0; 0
// when the material has no such texture.
int rendSprite_GetCel0Size(const rendMaterial* material, float* width, float* height);
// The lighting reductions of a camera-facing face before commit: full light
// and flat cases demoted to cheaper modes (intensities within tolerance of
// the first count as equal; faces that carry colour instead keep lighting 3;
// unlitToo also lets a full-light face take a non-palette colormap's light).
void rendSprite_ReduceLighting(rendDrawFace* face, float tolerance, int rgbFaces, int unlitToo);
// The face modes capped by the renderer's caps and the thing's current modes.
void rendSprite_CapModes(const rendThing* thing, const rendFace* face, int* geometry, int* lighting, int* texture);
