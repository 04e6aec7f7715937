// The per-frame face queue, its flush and the per-face dispatchers (see rendDrawList.h).
#include "Render/rendDrawList.h"

#include <algorithm>
#include <cmath>

#include "Platform/platFpu.h"
#include "Render/rendColormap.h"
#include "Render/rendCore.h"
#include "Render/rendFace.h"
#include "Render/rendMaterial.h"

// Committed faces are slots 0 to rendDrawList_numFaces - 1; rendDrawList_NewFace hands out the
// slot at that count without committing it, so two calls without an rendDrawList_AddFace in
// between return the same slot.
rendDrawFace rendDrawList_aFaces[RENDDRAWLIST_MAX_FACES];
int rendDrawList_numFaces = 0;
// Each pool count advances only when a committed face names that pool in its mask, so a face that
// did not use a pool leaves its entries to the next face.
rendVector3 rendDrawList_aVertexPool[RENDDRAWLIST_POOL_SIZE];
int rendDrawList_numVertices = 0;
rendVector2 rendDrawList_aTexVertexPool[RENDDRAWLIST_POOL_SIZE];
int rendDrawList_numTexVertices = 0;
// Green and blue share the intensity count: entry i of all three pools belongs to the same vertex.
float rendDrawList_aIntensityPool[RENDDRAWLIST_POOL_SIZE];
float rendDrawList_aGreenPool[RENDDRAWLIST_POOL_SIZE];
float rendDrawList_aBluePool[RENDDRAWLIST_POOL_SIZE];
int rendDrawList_numIntensities = 0;
// Faces passed through a flush since the last rendDrawList_ResetStats, counted whether or not a
// head drew them.
int rendDrawList_facesDrawn = 0;

namespace {

// ---------------------------------------------------------------------------
// What the dispatchers share: capped modes, cel and light.
struct rendDrawList_Prepared {
    // The face's geometry, lighting and texture modes, each lowered to rendCore's cap for that
    // mode.
    int g, l, t;
    rendCel* cel;
    float light; // L for lighting modes 1 and 2, else 0
};

} // namespace

// The cel a face draws with: its number (or the material's current cel)
// limited to the material's cels. A material without cels gives none.
rendCel* rendDrawList_PickCel(const rendDrawFace* face)
{
    const rendMaterial* material = face->material;
    if (!material)
        return nullptr;
    // The count is capped at RENDMATERIAL_MAX_CELS so the index below stays inside apCels.
    const int numCels = std::min(material->numCels, static_cast<int32_t>(RENDMATERIAL_MAX_CELS));
    if (numCels <= 0)
        return nullptr;
    int n = face->celNum == -1 ? material->curCel : face->celNum;
    // Example: with 3 cels, cel number 5 gives cel 2, and a current cel of -2 gives cel 0.
    n = std::clamp(n, 0, numCels - 1);
    return material->apCels[n];
}

bool rendDrawList_CelIsTextured(const rendCel* cel)
{
    // A cel counts as textured only if its flag is set and it really has a texture, so the flag
    // alone never sends a face to a textured head.
    return cel && (cel->flags & RENDCEL_TEXTURED) && cel->texture;
}

bool rendDrawList_CelIsKeyed(const rendCel* cel)
{
    return rendDrawList_CelIsTextured(cel) && (cel->texture->flags & RENDTEXTURE_KEYED);
}

// A light value limited to 0..1, then raised to at least the extra light.
float rendDrawList_LimitLight(float x, float extra)
{
    const float c = platFpu_Clamp(x, 0.0f, 1.0f);
    // Example: x 1.4 with extra 0.2 gives 1.0; x -0.3 with extra 0.2 gives 0.2.
    return c > extra ? c : extra;
}

namespace {

// Steps 1 to 4 of every dispatcher; false when the capped geometry is 0.
bool rendDrawList_Prepare(rendDrawFace* face, rendDrawList_Prepared* out)
{
    out->g = std::min(face->geometryMode, rendCore_maxGeometryMode);
    out->l = std::min(face->lightingMode, rendCore_maxLightingMode);
    out->t = std::min(face->textureMode, rendCore_maxTextureMode);
    out->cel = nullptr;
    out->light = 0.0f;
    if (out->g == 0)
        return false;

    out->cel = rendDrawList_PickCel(face);
    // A textured face whose cel has no texture is drawn as a solid face instead of being dropped.
    if (out->g == 4 && !rendDrawList_CelIsTextured(out->cel))
        out->g = 3;

    // Only solid and textured faces use light. Points and wireframe keep a light of 0.
    if (out->g != 3 && out->g != 4)
        return true;
    // The extra light is a lower bound only while RENDCORE_AMBIENT_EXTRA is set. Otherwise 0
    // leaves the clamp alone.
    const float extra = (rendCore_flags & RENDCORE_AMBIENT_EXTRA) ? face->extraLight : 0.0f;
    switch (out->l) {
    case 1:
        // Example: faceLight 0.5, no extra: level 31.5. The level is also written back to
        // face->light.
        out->light = rendDrawList_LimitLight(face->faceLight, extra) * 63.0f;
        face->light = out->light;
        break;
    case 2:
        // The face's own light is added to faceLight before the limit, and face->light is then
        // replaced by the scaled level.
        out->light = rendDrawList_LimitLight(face->faceLight + face->light, extra) * 63.0f;
        face->light = out->light;
        break;
    case 3:
        // Per-vertex lighting changes each intensity in place to a level in 0..63. Example:
        // faceLight 0.2 and intensity 0.5 give 44.1. out->light stays 0.
        for (unsigned int i = 0; i < face->numVertices; i++)
            face->aIntensities[i] = rendDrawList_LimitLight(face->faceLight + face->aIntensities[i], extra) * 63.0f;
        break;
    default:
        break;
    }
    return true;
}

// Steps 5 and 6: the head of the combination, or nothing for a combination
// without one.
int rendDrawList_DispatchFace(rendDrawFace* face, const rendDrawList_HeadSet& heads)
{
    rendDrawList_Prepared p;
    // Returns 0 only when the capped geometry mode is 0. Every other case returns 1, drawn or not.
    if (!rendDrawList_Prepare(face, &p))
        return 0;
    // Every head reads the cel; a face without one has nothing to draw with.
    if (!p.cel)
        return 1;

    const int blend = (face->type & RENDFACE_TRANSLUCENT) ? 1 : 0;
    switch (p.g) {
    case 1:
        // Lighting modes above 4 draw no point or wireframe face. Solid and textured faces below
        // take only modes 0 to 3.
        if (p.l >= 0 && p.l <= 4)
            heads.points(face, p.cel);
        break;
    case 2:
        if (p.l >= 0 && p.l <= 4)
            heads.wireframe(face, p.cel);
        break;
    case 3:
        if (p.l == 0)
            heads.solidUnlit[blend](face, p.cel);
        else if (p.l == 1 || p.l == 2)
            heads.solidFlat[blend](face, p.cel, p.light);
        else if (p.l == 3)
            heads.solidGouraud[blend](face, p.cel);
        break;
    case 4: {
        // Only affine (0) and perspective (1) texture modes have heads. Other modes draw nothing.
        if (p.t != 0 && p.t != 1)
            break;
        // Example: a keyed, translucent face takes variant 3; a keyed, opaque one takes 2.
        const int variant = (rendDrawList_CelIsKeyed(p.cel) ? 2 : 0) + blend;
        if (p.l == 0)
            heads.texUnlit[p.t][variant](face, p.cel);
        else if (p.l == 1 || p.l == 2)
            heads.texFlat[p.t][variant](face, p.cel, p.light);
        else if (p.l == 3)
            heads.texGouraud[p.t][variant](face, p.cel);
        break;
    }
    default:
        break;
    }
    return 1;
}

// Depth key of the sort; a face whose depth is not a number sorts as the
// nearest so the order stays a strict weak ordering.
float rendDrawList_DepthKey(const rendDrawFace* face)
{
    // A NaN depth would make every comparison false and break std::sort's ordering rule.
    return std::isnan(face->minDepth) ? -INFINITY : face->minDepth;
}

// Whether a face of n vertices lies inside the pools and every pool its mask
// advances still has room for it. Faces from rendDrawList_NewFace with at
// most 32 vertices always fit.
bool rendDrawList_FaceFits(const rendDrawFace* face, unsigned int n, int poolMask)
{
    // n must lie in 1..32. A face's vertex pointer must lie in the vertex pool with all n vertices
    // inside it.
    if (n == 0 || n > RENDDRAWLIST_MAX_FACE_VERTICES)
        return false;
    const rendVector3* v = face->aVertices;
    if (!v || v < rendDrawList_aVertexPool || v + n > rendDrawList_aVertexPool + RENDDRAWLIST_POOL_SIZE)
        return false;
    const int count = static_cast<int>(n);
    if ((poolMask & RENDDRAWLIST_POOL_VERTICES) && rendDrawList_numVertices + count > RENDDRAWLIST_POOL_SIZE)
        return false;
    if ((poolMask & RENDDRAWLIST_POOL_TEXVERTICES) && rendDrawList_numTexVertices + count > RENDDRAWLIST_POOL_SIZE)
        return false;
    if ((poolMask & RENDDRAWLIST_POOL_INTENSITIES) && rendDrawList_numIntensities + count > RENDDRAWLIST_POOL_SIZE)
        return false;
    return true;
}

// Custom faces always go to their own drawFunc, whichever dispatcher the flush chose. Return
// values are dropped.
void rendDrawList_DrawEach(int (*dispatch)(rendDrawFace*))
{
    for (int i = 0; i < rendDrawList_numFaces; i++) {
        rendDrawFace* face = &rendDrawList_aFaces[i];
        if (face->flags & RENDDRAWFACE_CUSTOM)
            rendDrawList_DrawFaceCustom(face);
        else
            dispatch(face);
    }
}

} // namespace

int rendDrawList_Startup()
{
    return 1;
}

rendDrawFace* rendDrawList_NewFace()
{
    // A full queue is flushed first, so the slot handed out is slot 0 of an empty queue.
    if (rendDrawList_numFaces >= RENDDRAWLIST_MAX_FACES)
        rendDrawList_Flush();
    // Every pool must keep room for a face of the clippers' largest size, 32 corners. Otherwise no
    // face is given.
    if (RENDDRAWLIST_POOL_SIZE - rendDrawList_numVertices < RENDDRAWLIST_MAX_FACE_VERTICES ||
        RENDDRAWLIST_POOL_SIZE - rendDrawList_numTexVertices < RENDDRAWLIST_MAX_FACE_VERTICES ||
        RENDDRAWLIST_POOL_SIZE - rendDrawList_numIntensities < RENDDRAWLIST_MAX_FACE_VERTICES)
        return nullptr;
    rendDrawFace* face = &rendDrawList_aFaces[rendDrawList_numFaces];
    face->aVertices = &rendDrawList_aVertexPool[rendDrawList_numVertices];
    face->aTexVertices = &rendDrawList_aTexVertexPool[rendDrawList_numTexVertices];
    face->aIntensities = &rendDrawList_aIntensityPool[rendDrawList_numIntensities];
    // Red is the intensity pool itself, so writing red intensities writes the lighting intensities
    // too.
    face->aRed = face->aIntensities;
    face->aGreen = &rendDrawList_aGreenPool[rendDrawList_numIntensities];
    face->aBlue = &rendDrawList_aBluePool[rendDrawList_numIntensities];
    return face;
}

int rendDrawList_AddFace(int flags, unsigned int numVertices, int poolMask)
{
    // Unlike rendDrawList_NewFace, a full queue is refused here rather than flushed.
    if (rendDrawList_numFaces >= RENDDRAWLIST_MAX_FACES)
        return 0;
    rendDrawFace* face = &rendDrawList_aFaces[rendDrawList_numFaces];
    // A face owns at most the entries rendDrawList_NewFace reserved for it:
    // more would run past the pools.
    if (!rendDrawList_FaceFits(face, numVertices, poolMask))
        return 0;
    face->flags = flags;
    face->numVertices = numVertices;
    face->faceKey = rendCore_faceKey;

    const rendVector3* v = face->aVertices;
    float minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
    float minDepth = v[0].z, maxDepth = v[0].z;
    int top = 0, bottom = 0;
    // The strict comparisons keep the first vertex found at the smallest and at the largest y as
    // top and bottom.
    for (unsigned int i = 1; i < numVertices; i++) {
        minX = std::min(minX, v[i].x);
        maxX = std::max(maxX, v[i].x);
        if (v[i].y < minY) {
            minY = v[i].y;
            top = static_cast<int>(i);
        }
        if (v[i].y > maxY) {
            maxY = v[i].y;
            bottom = static_cast<int>(i);
        }
        minDepth = std::min(minDepth, v[i].z);
        maxDepth = std::max(maxDepth, v[i].z);
    }
    face->topVertex = top;
    face->bottomVertex = bottom;
    face->minDepth = minDepth;
    face->maxDepth = maxDepth;
    // Written with "not less" so that a face with a coordinate that is not a number is refused too.
    if (!(minX < maxX) || !(minY < maxY))
        return 0;
    // Bounds are rounded up, e.g. x from 1.2 to 4.0 gives minX 2 and maxX 4.
    face->minX = platFpu_Ceil(minX);
    face->maxX = platFpu_Ceil(maxX);
    face->minY = platFpu_Ceil(minY);
    face->maxY = platFpu_Ceil(maxY);

    if (poolMask & RENDDRAWLIST_POOL_VERTICES)
        rendDrawList_numVertices += static_cast<int>(numVertices);
    if (poolMask & RENDDRAWLIST_POOL_TEXVERTICES)
        rendDrawList_numTexVertices += static_cast<int>(numVertices);
    if (poolMask & RENDDRAWLIST_POOL_INTENSITIES)
        rendDrawList_numIntensities += static_cast<int>(numVertices);
    // The colormap current at commit time is the one the face draws with, even if it changes
    // before the flush.
    face->colormap = rendColormap_pCurrent;
    rendDrawList_numFaces++;
    return 1;
}

void rendDrawList_SortByDepth()
{
    // rendDrawList_CompareDepth puts the larger depth first. std::sort is not stable, so faces of
    // equal depth keep no set order.
    std::sort(rendDrawList_aFaces, rendDrawList_aFaces + rendDrawList_numFaces,
              [](const rendDrawFace& a, const rendDrawFace& b) { return rendDrawList_CompareDepth(&a, &b) < 0; });
}

void rendDrawList_Flush()
{
    // An empty queue is left as is, with no sort and no count.
    if (rendDrawList_numFaces == 0)
        return;
    if (rendCore_sortMode == RENDCORE_SORT_DEPTH)
        rendDrawList_SortByDepth();

    // Path order: Direct3D whenever hardware is on; then span buffer mode 1; then the no-z or
    // z-buffer dispatcher. Any other span or z setting draws no face here, but the queue is still
    // counted and cleared.
    if (rendCore_hardware > 0) {
        if (rendCore_hardwareHooks.flushDrawList)
            rendCore_hardwareHooks.flushDrawList();
    } else if (rendCore_spanBufferMode == 1) {
        rendDrawList_spanBuf.reset();
        rendDrawList_spanBuf.drawFaces();
    } else if (rendCore_spanBufferMode == 0 && rendCore_zMode == RENDCORE_Z_NONE) {
        rendDrawList_DrawEach(rendDrawList_DrawFaceNoZ);
    } else if (rendCore_spanBufferMode == 0 && rendCore_zMode == RENDCORE_Z_TEST_WRITE) {
        rendDrawList_DrawEach(rendDrawList_DrawFaceZBuf);
    }

    rendDrawList_facesDrawn += rendDrawList_numFaces;
    rendDrawList_Reset();
}

int rendDrawList_DrawFaceNoZ(rendDrawFace* face)
{
    return rendDrawList_DispatchFace(face, rendDrawList_noZHeads);
}

int rendDrawList_DrawFaceZBuf(rendDrawFace* face)
{
    return rendDrawList_DispatchFace(face, rendDrawList_zBufHeads);
}

int rendDrawList_DrawFaceCustom(rendDrawFace* face)
{
    rendDrawList_Prepared p;
    if (!rendDrawList_Prepare(face, &p))
        return 0;
    // The combinations allowed here match those that have a head in rendDrawList_DispatchFace. The
    // drawFunc gets the cel, which may be null, and the level L.
    bool drawn;
    switch (p.g) {
    case 1:
    case 2:
        drawn = p.l >= 0 && p.l <= 4;
        break;
    case 3:
        drawn = p.l >= 0 && p.l <= 3;
        break;
    case 4:
        drawn = (p.t == 0 || p.t == 1) && p.l >= 0 && p.l <= 3;
        break;
    default:
        drawn = false;
        break;
    }
    if (drawn && face->drawFunc)
        face->drawFunc(face, p.cel, p.light);
    return 1;
}

int rendDrawList_CompareDepth(const rendDrawFace* a, const rendDrawFace* b)
{
    // Returns -1 when a is farther, 1 when b is, 0 otherwise. A NaN depth ranks as nearest and so
    // ends up last.
    const float da = rendDrawList_DepthKey(a), db = rendDrawList_DepthKey(b);
    if (da > db)
        return -1;
    if (da < db)
        return 1;
    return 0;
}

int rendDrawList_Reset()
{
    // Only the counts are cleared. Face slots and pool entries keep their old data until
    // overwritten, and rendDrawList_facesDrawn is kept.
    rendDrawList_numFaces = 0;
    rendDrawList_numVertices = 0;
    rendDrawList_numTexVertices = 0;
    rendDrawList_numIntensities = 0;
    return 0;
}

void rendDrawList_ResetStats()
{
    rendDrawList_facesDrawn = 0;
}

void rendDrawList_EndScene()
{
    // Closes the hardware scene without flushing the queue, unlike rendCore_EndFrame.
    if (rendCore_hardware > 0 && rendCore_hardwareHooks.endScene)
        rendCore_hardwareHooks.endScene();
}
