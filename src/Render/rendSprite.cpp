// Sprites: set-up from explicit parameters and drawing as one camera-facing
// quad through the face pipeline; also the mode caps and lighting reductions
// that polylines share.
#include "Render/rendSprite.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "General/stdCore.h"
#include "Render/rendCamera.h"
#include "Render/rendClip.h"
#include "Render/rendColormap.h"
#include "Render/rendCore.h"
#include "Render/rendDrawList.h"
#include "Render/rendMaterial.h"
#include "Render/rendPrim3D.h"
#include "Render/rendThing.h"

namespace {

// The list holds 0..3 in order; null when allocation fails, and the heap owns the memory.
int* rendSprite_NewIndexList()
{
    int* list = static_cast<int*>(stdPlatform_pHS->alloc(sizeof(int) * 4));
    if (list) {
        for (int i = 0; i < 4; i++)
            list[i] = i;
    }
    return list;
}

int rendSprite_MinMode(int a, int b, int c)
{
    int m = a < b ? a : b;
    return m < c ? m : c;
}

// No vertex light is carried by camera-facing faces.
float rendSprite_aNoIntensities[4] = {0.0f, 0.0f, 0.0f, 0.0f};

} // namespace

// Size in texels of the first mip of cel 0; returns 0, leaving the outputs unchanged, when the
// material, cel, texture or mip is missing.
int rendSprite_GetCel0Size(const rendMaterial* material, float* width, float* height)
{
    if (!material || material->numCels < 1 || !material->apCels[0])
        return 0;
    const rendTexture* texture = material->apCels[0]->texture;
    if (!texture || texture->numMips < 1 || !texture->apMips[0])
        return 0;
    *width = (float)texture->apMips[0]->format.width;
    *height = (float)texture->apMips[0]->format.height;
    return 1;
}

// Each mode is the lowest of the global cap, the face's mode and the thing's current mode.
void rendSprite_CapModes(const rendThing* thing, const rendFace* face, int* geometry, int* lighting, int* texture)
{
    *geometry = rendSprite_MinMode(rendCore_maxGeometryMode, face->geometryMode, thing->curGeometryMode);
    // With ambient-extra on and a full ambient light, lighting drops to mode 0.
    if ((rendCore_flags & RENDCORE_AMBIENT_EXTRA) && rendCamera_pCurrent->ambientLight >= 1.0f)
        *lighting = 0;
    else
        *lighting = rendSprite_MinMode(rendCore_maxLightingMode, face->lightingMode, thing->curLightingMode);
    *texture = rendSprite_MinMode(rendCore_maxTextureMode, face->textureMode, thing->curTextureMode);
}

// Lowers a face's lighting mode when a cheaper mode gives the same result. Mode-0 faces are left
// alone unless unlitToo is set. same is true when the current colormap is the palette one.
void rendSprite_ReduceLighting(rendDrawFace* face, float tolerance, int rgbFaces, int unlitToo)
{
    if (face->lightingMode == 0 && !unlitToo)
        return;
    const bool same = rendColormap_pCurrent == rendColormap_pPalette;
    // Full extra light: mode 0 with the palette colormap, otherwise mode 2 at light 1.
    if (face->extraLight >= 1.0f) {
        face->lightingMode = same ? 0 : 2;
        if (!same)
            face->light = 1.0f;
    } else if (face->lightingMode == 2) {
        if (face->light >= 1.0f && same)
            face->lightingMode = 0;
        else if (face->light <= 0.0f)
            face->lightingMode = 1;
    } else if (face->lightingMode == 3 && !rgbFaces) {
        const float first = face->aIntensities[0];
        for (unsigned int i = 1; i < face->numVertices; i++) {
            if (std::fabs(face->aIntensities[i] - first) > tolerance)
                return;
        }
        if (first == 1.0f) {
            face->lightingMode = same ? 0 : 2;
            face->light = 1.0f;
        } else if (first == 0.0f) {
            face->lightingMode = 1;
            face->light = 0.0f;
        } else {
            face->lightingMode = 2;
            face->light = first;
        }
    }
}

rendSprite* rendSprite_New(int type, const char* name, const char* materialName, float width, float height,
                           int geometryMode, int lightingMode, int textureMode, float extraLight,
                           const rendVector3* offset)
{
    rendSprite* sprite = static_cast<rendSprite*>(stdPlatform_pHS->alloc(sizeof(rendSprite)));
    if (!sprite)
        return nullptr;
    // Zero-filling lets a failed Init hand FreeContents null pointers for whatever it did not
    // allocate.
    memset(sprite, 0, sizeof(*sprite));
    if (!rendSprite_Init(sprite, name, type, materialName, width, height, geometryMode, lightingMode, textureMode,
                         extraLight, offset)) {
        rendSprite_Free(sprite);
        return nullptr;
    }
    return sprite;
}

int rendSprite_Init(rendSprite* sprite, const char* name, int type, const char* materialName, float width,
                    float height, int geometryMode, int lightingMode, int textureMode, float extraLight,
                    const rendVector3* offset)
{
    if (!sprite)
        return 0;
    // A longer name is cut to fit; with no name the field stays as it was.
    if (name)
        snprintf(sprite->name, sizeof(sprite->name), "%s", name);
    sprite->type = type;
    sprite->width = width;
    sprite->height = height;
    if (offset)
        sprite->offset = *offset;
    else
        sprite->offset = {0.0f, 0.0f, 0.0f};
    rendFace_Init(&sprite->face);
    sprite->face.type = 1;
    sprite->face.geometryMode = geometryMode;
    sprite->face.lightingMode = lightingMode;
    sprite->face.textureMode = textureMode;
    sprite->face.extraLight = extraLight;
    sprite->halfWidth = width / 2.0f;
    sprite->halfHeight = height / 2.0f;
    // Half the diagonal, used for the frustum sphere test: 2 by 1 gives halves 1 and 0.5 and a
    // radius of about 1.118.
    sprite->radius = std::sqrt(sprite->halfWidth * sprite->halfWidth + sprite->halfHeight * sprite->halfHeight);
    sprite->face.material = materialName ? rendMaterial_Load(materialName, 0, 0) : nullptr;
    // A sprite needs a material; a 0 return leaves any allocations to the caller, as New does
    // through Free.
    if (!sprite->face.material)
        return 0;
    sprite->face.numVertices = 4;
    sprite->face.aVertIdx = rendSprite_NewIndexList();
    if (!sprite->face.aVertIdx)
        return 0;
    // Geometry mode 4 needs texture coordinates spanning cel 0, inset by half a texel. A 64 by 32
    // cel gives (0.5, 31.5), (63.5, 31.5), (63.5, 0.5) and (0.5, 0.5); the first two go to the
    // corners at p.z - hh in Draw.
    if (geometryMode == 4) {
        float w, h;
        if (!rendSprite_GetCel0Size(sprite->face.material, &w, &h))
            return 0;
        sprite->face.aTexIdx = rendSprite_NewIndexList();
        sprite->aTexVertices = static_cast<rendVector2*>(stdPlatform_pHS->alloc(sizeof(rendVector2) * 4));
        if (!sprite->face.aTexIdx || !sprite->aTexVertices)
            return 0;
        sprite->aTexVertices[0] = {0.5f, h - 0.5f};
        sprite->aTexVertices[1] = {w - 0.5f, h - 0.5f};
        sprite->aTexVertices[2] = {w - 0.5f, 0.5f};
        sprite->aTexVertices[3] = {0.5f, 0.5f};
    }
    return 1;
}

void rendSprite_FreeContents(rendSprite* sprite)
{
    if (!sprite)
        return;
    if (sprite->aTexVertices)
        stdPlatform_pHS->free(sprite->aTexVertices);
    if (sprite->face.aVertIdx)
        stdPlatform_pHS->free(sprite->face.aVertIdx);
    if (sprite->face.aTexIdx)
        stdPlatform_pHS->free(sprite->face.aTexIdx);
    // Pointers are nulled so a second call frees nothing twice.
    sprite->aTexVertices = nullptr;
    sprite->face.aVertIdx = nullptr;
    sprite->face.aTexIdx = nullptr;
}

void rendSprite_Free(rendSprite* sprite)
{
    if (!sprite)
        return;
    rendSprite_FreeContents(sprite);
    stdPlatform_pHS->free(sprite);
}

int rendSprite_Draw(rendThing* thing, const rendMatrix34* world)
{
    rendCamera* camera = rendCamera_pCurrent;
    rendSprite* sprite = thing ? thing->sprite : nullptr;
    if (!sprite || !camera || !world || !sprite->face.aVertIdx)
        return 0;
    rendVector3 c;
    // Only the thing's position goes into camera space, and the quad is built around it there.
    rendMatrix_TransformPoint(&c, &world->pos, &camera->viewMatrix);
    // With cull bit 0x2 set, the sphere test is redone here; otherwise the thing's stored clip
    // result is used.
    int clip = (rendCore_cullFlags & 0x2) ? rendClip_SphereInFrustum(camera->frustum, &c, sprite->radius)
                                          : thing->clipResult;
    if (clip == RENDCLIP_SPHERE_OUTSIDE)
        return 0;
    // The face is added to the list only by AddFace at the end; the early returns below do not add
    // it.
    rendDrawFace* face = rendDrawList_NewFace();
    if (!face)
        return 0;
    rendVector3 p;
    rendVector_Add3(&p, &c, &sprite->offset);
    const float hw = sprite->halfWidth, hh = sprite->halfHeight;
    // The quad spans x and z around p, all four corners at p's y.
    rendVector3 corners[4] = {
        {p.x - hw, p.y, p.z - hh}, {p.x + hw, p.y, p.z - hh}, {p.x + hw, p.y, p.z + hh}, {p.x - hw, p.y, p.z + hh}};
    int geometry, lighting, texture;
    rendSprite_CapModes(thing, &sprite->face, &geometry, &lighting, &texture);
    // Without texture coordinates, geometry falls back to mode 3.
    if (geometry == 4 && (!sprite->aTexVertices || !sprite->face.aTexIdx))
        geometry = 3;
    rendVector3 clipped[RENDCLIP_MAX_CORNERS];
    rendPolygon in = {};
    in.numVertices = 4;
    in.aVertIdx = sprite->face.aVertIdx;
    in.aTexIdx = sprite->face.aTexIdx;
    in.aVertices = corners;
    in.aTexVertices = sprite->aTexVertices;
    in.aIntensities = rendSprite_aNoIntensities;
    rendPolygon out = {};
    out.aVertices = clipped;
    out.aTexVertices = face->aTexVertices;
    out.aIntensities = face->aIntensities;
    out.aRed = face->aRed;
    out.aGreen = face->aGreen;
    out.aBlue = face->aBlue;
    // Only a sphere that crosses the frustum is clipped; one wholly inside is copied.
    if (clip == RENDCLIP_SPHERE_INTERSECTS)
        rendPrim3D_ClipFace(camera->frustum, geometry, lighting, texture, &in, &out, &sprite->face.texOffset);
    else
        rendPrim3D_CopyFace(geometry, lighting, texture, &in, &out, &sprite->face.texOffset);
    // Clipping can leave fewer than three corners, which make no face.
    if (out.numVertices < 3)
        return 0;
    camera->projectList(face->aVertices, clipped, out.numVertices);
    face->numVertices = out.numVertices;
    face->geometryMode = geometry;
    face->lightingMode = lighting;
    face->textureMode = texture;
    // The camera's ambient light becomes extra light only with ambient-extra on.
    face->extraLight = (rendCore_flags & RENDCORE_AMBIENT_EXTRA) ? camera->ambientLight : 0.0f;
    face->light = 0.0f;
    face->winding = 0;
    // Tolerance 0 without RGB and without touching mode-0 faces: per-corner intensities collapse
    // only when exactly equal.
    rendSprite_ReduceLighting(face, 0.0f, 0, 0);
    face->celNum = thing->celNum;
    face->type = sprite->face.type;
    // The sprite's own extra light travels as faceLight.
    face->faceLight = sprite->face.extraLight;
    face->material = sprite->face.material;
    // Per-vertex intensities are pooled only when lighting mode 3 or higher is still in use after
    // the reduction.
    int mask = geometry >= 4 ? 3 : 1;
    if (face->lightingMode >= 3)
        mask |= RENDDRAWLIST_POOL_INTENSITIES;
    rendDrawList_AddFace(0, out.numVertices, mask);
    return 1;
}
