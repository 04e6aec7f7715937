// The world renderer's surface passes: the sector pass (the visible sectors'
// surfaces, then the things standing in each) and the translucent pass (the
// see-through portal surfaces, farthest first).
#include <cstring>

#include "Engine/drevCamera.h"
#include "Engine/drevRender.h"
#include "Engine/drevSky.h"
#include "Engine/drevState.h"
#include "Render/rendClip.h"
#include "Render/rendColormap.h"
#include "Render/rendCore.h"
#include "Render/rendDrawList.h"
#include "Render/rendMaterial.h"
#include "Render/rendPrim3D.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevWorld.h"

namespace {

// Per-vertex intensities within this of the first count as equal in the
// sector pass.
constexpr float kEvenLightTolerance = 0.015625f;

// A polygon to emit: its corners' vertex and texture-vertex indices and its
// per-corner intensity, red, green and blue.
struct drevRenderPolygon {
    int n;
    const int* vertIdx;
    const int* texIdx;
    // Four runs of n floats each, in the order intensity, red, green, blue. For a surface without
    // RGB light, all four point at the same run (see drevRender_CornerRuns).
    const float* corner[4];
};

// How one pass emits a surface.
struct drevRenderPassMode {
    bool sectorPass;   // infra-red caps and levels, sky set-up, RGB lighting
    // The translucent pass uses 0, so only intensities exactly equal to the first are flattened.
    float tolerance;   // of the even-light test
};

int drevRender_Min(int a, int b) { return a < b ? a : b; }

// False when there is no world or it has no colormaps; otherwise true only when the sector uses
// the world's first colormap.
bool drevRender_IsDefaultColormap(const drevSectorRec* sector)
{
    const drevWorldRec* world = drevMain_pCurrentWorld;
    return world && world->numColormaps > 0 && sector->colormap == &world->aColormaps[0];
}

// Lighting mode 0 on the default colormap; on any other colormap, flat mode 2 at light 1.0.
void drevRender_UnlitOrFull(rendDrawFace* df, bool defaultColormap)
{
    if (defaultColormap) {
        df->lightingMode = 0;
    } else {
        df->lightingMode = 2;
        df->light = 1.0f;
    }
}

// A face lit evenly needs no per-vertex light; a face at full light on the
// default colormap needs no light at all.
void drevRender_AdaptLight(rendDrawFace* df, bool defaultColormap, float tolerance, bool perVertex)
{
    // Full extra light decides first, whatever the face's lighting mode.
    if (df->extraLight >= 1.0f) {
        drevRender_UnlitOrFull(df, defaultColormap);
    } else if (df->lightingMode == 2) {
        if (df->light >= 1.0f && defaultColormap)
            df->lightingMode = 0;
        else if (df->light <= 0.0f)
            df->lightingMode = 1;
    } else if (df->lightingMode == 3 && perVertex) {
        const float first = df->aIntensities[0];
        for (unsigned int i = 1; i < df->numVertices; i++) {
            const float d = df->aIntensities[i] - first;
            if (d > tolerance || d < -tolerance)
                return;
        }
        // The flattened level gets the same treatment a flat face would: full, zero, or mode 2 at
        // that level.
        if (first >= 1.0f) {
            drevRender_UnlitOrFull(df, defaultColormap);
        } else if (first <= 0.0f) {
            df->lightingMode = 1;
            df->light = 0.0f;
        } else {
            df->lightingMode = 2;
            df->light = first;
        }
    }
}

// Back-face test on the untransformed world vertices, so it works before
// drevRender_TransformSurface. An eye exactly on the plane (dot 0) counts as not facing.
bool drevRender_FacesEye(const drevSurfaceRec* surface)
{
    const drevWorldRec* world = drevMain_pCurrentWorld;
    const rendVector3& p = world->aVertices[surface->face.aVertIdx[0]];
    const rendVector3& eye = drevCamera_pCurrent->position;
    const rendVector3& n = surface->face.normal;
    return (eye.x - p.x) * n.x + (eye.y - p.y) * n.y + (eye.z - p.z) * n.z > 0.0f;
}

bool drevRender_IsSky(const drevSurfaceRec* surface)
{
    return (surface->flags & (DREVSURFACE_HORIZON_SKY | DREVSURFACE_CEILING_SKY)) != 0;
}

// The clipped camera-space corners of the face being emitted (the ceiling
// sky needs them after projection).
rendVector3 drevRender_aClipped[RENDCLIP_MAX_CORNERS];

// Clips, projects, lights and commits one polygon of a surface; false when
// nothing was queued.
bool drevRender_EmitPolygon(drevSurfaceRec* surface, const drevSectorRec* sector, const drevRenderPolygon& poly,
                            const drevRenderPassMode& mode)
{
    const rendFace& face = surface->face;
    // Infra-red and RGB lighting apply only in the sector pass.
    const bool ir = mode.sectorPass && drevRender_irMode.bOn;
    const bool rgb = mode.sectorPass && rendCore_rgbLighting;
    // The face is only queued by the rendDrawList_AddFace call at the end; every early return
    // leaves it unqueued.
    rendDrawFace* df = rendDrawList_NewFace();
    if (!df)
        return false;
    // Each mode is capped by the renderer's global mode. A sky in the sector pass ignores its own
    // geometry mode: with global 4 it gets min(4, 3) = 3.
    int geometry = drevRender_Min(face.geometryMode, drevRender_geometryMode);
    if (mode.sectorPass && drevRender_IsSky(surface))
        geometry = drevRender_Min(drevRender_geometryMode, 3);
    // Geometry 4 and above need both texture indices and the world's texture vertices; without
    // them it falls back to 3.
    if (geometry >= 4 && (!poly.texIdx || !drevMain_pCurrentWorld->aTexVertices))
        geometry = 3;
    // Infra-red caps lighting at 2, so no per-vertex light is used in that view.
    int lighting = drevRender_Min(face.lightingMode, drevRender_lightingMode);
    if (ir)
        lighting = drevRender_Min(lighting, 2);
    const int texture = drevRender_Min(face.textureMode, drevRender_textureMode);

    // The input indexes the world's transformed vertices and intensities. The output writes
    // straight into the clipped-corner array and the draw face's own arrays.
    rendPolygon in = {};
    in.numVertices = (unsigned int)poly.n;
    in.aVertIdx = const_cast<int*>(poly.vertIdx);
    in.aTexIdx = const_cast<int*>(poly.texIdx);
    in.aVertices = drevMain_pCurrentWorld->aTransformedVertices;
    in.aTexVertices = drevMain_pCurrentWorld->aTexVertices;
    in.aIntensities = drevRender_aVertexIntensities;
    in.aCornerIntensities = const_cast<float*>(poly.corner[0]);
    rendPolygon out = {};
    out.aVertices = drevRender_aClipped;
    out.aTexVertices = df->aTexVertices;
    out.aIntensities = df->aIntensities;
    out.aRed = df->aRed;
    out.aGreen = df->aGreen;
    out.aBlue = df->aBlue;
    // Only the RGB clip reads the per-corner red, green and blue runs.
    if (rgb) {
        in.aRed = const_cast<float*>(poly.corner[1]);
        in.aGreen = const_cast<float*>(poly.corner[2]);
        in.aBlue = const_cast<float*>(poly.corner[3]);
        rendPrim3D_ClipFaceRgbCorners(sector->clipFrustum, geometry, lighting, texture, &in, &out, &face.texOffset);
    } else {
        rendPrim3D_ClipFace(sector->clipFrustum, geometry, lighting, texture, &in, &out, &face.texOffset);
    }
    // Clipping can leave fewer than three corners, e.g. a face wholly outside the sector's clip
    // frustum.
    if (out.numVertices < 3)
        return false;
    // Projection writes into the draw face. drevRender_aClipped keeps the camera-space corners for
    // the ceiling sky set-up below.
    rendCamera_pCurrent->projectList(df->aVertices, drevRender_aClipped, out.numVertices);
    df->numVertices = out.numVertices;
    df->geometryMode = geometry;
    df->lightingMode = lighting;
    df->textureMode = texture;
    df->extraLight = ir ? drevRender_irMode.sectorLight : drevRender_SectorExtraLight(sector);
    // The face's light is set before the adaptation tests it.
    df->light = 0.0f;
    // With light 0, a face still at mode 2 drops to mode 1 here unless its extra light is full.
    // RGB faces skip the even-light flattening.
    drevRender_AdaptLight(df, drevRender_IsDefaultColormap(sector), mode.tolerance, !rgb);
    // The sky set-up runs after the light adaptation.
    if (mode.sectorPass && (surface->flags & DREVSURFACE_HORIZON_SKY))
        drevSky_SetupHorizonFace(df, &face, (int)out.numVertices);
    else if (mode.sectorPass && (surface->flags & DREVSURFACE_CEILING_SKY))
        drevSky_SetupCeilingFace(df, &face, drevRender_aClipped, (int)out.numVertices);
    df->faceLight = face.extraLight;
    df->celNum = face.celNum;
    df->type = face.type;
    df->material = face.material;
    df->winding = 0;
    df->flags = 0;
    // The pool mask follows the modes after adaptation, so a flattened face does not pool its
    // intensities.
    int mask = RENDDRAWLIST_POOL_VERTICES;
    if (df->geometryMode >= 4)
        mask |= RENDDRAWLIST_POOL_TEXVERTICES;
    if (df->lightingMode >= 3)
        mask |= RENDDRAWLIST_POOL_INTENSITIES;
    return rendDrawList_AddFace(0, out.numVertices, mask) != 0;
}

// The four per-corner runs of a surface: intensity, red, green, blue.
void drevRender_CornerRuns(const drevSurfaceRec* surface, const float* runs[4])
{
    // An RGB surface stores four consecutive runs of n values in aLight: intensity, red, green,
    // blue. Otherwise there is one run, shared by all four.
    const int n = surface->face.numVertices;
    const bool rgb = (surface->flags & DREVSURFACE_RGB_LIGHT) != 0;
    for (int k = 0; k < 4; k++)
        runs[k] = surface->aLight + (rgb ? k * n : 0);
}

// A polygon of n corners as n - 2 triangles, alternating between the two
// ends so that the triangles stay fan-free: a pentagon gives (0, 1, 4),
// (1, 2, 4), (4, 2, 3).
void drevRender_EmitTriangles(drevSurfaceRec* surface, const drevSectorRec* sector, const drevRenderPassMode& mode)
{
    const rendFace& face = surface->face;
    const int n = face.numVertices;
    const float* runs[4];
    drevRender_CornerRuns(surface, runs);
    // a and b walk up from the low end, c walks down from the high end. A quad gives (0, 1, 3),
    // then (1, 2, 3).
    int a = 0, b = 1, c = n - 1;
    // Emits n - 2 triangles. Callers only pass surfaces with more than three corners.
    for (int k = 0; k <= n - 3; k++) {
        const int corners[3] = {a, b, c};
        int vi[3], ti[3];
        // light[r] holds run r for the triangle's three corners, matching the corner layout of
        // drevRenderPolygon.
        float light[4][3];
        for (int i = 0; i < 3; i++) {
            vi[i] = face.aVertIdx[corners[i]];
            // Index 0 is only a filler; with no texture indices the polygon gets a null texIdx,
            // and the emit caps geometry at 3.
            ti[i] = face.aTexIdx ? face.aTexIdx[corners[i]] : 0;
            for (int r = 0; r < 4; r++)
                light[r][i] = runs[r][corners[i]];
        }
        drevRenderPolygon poly = {3, vi, face.aTexIdx ? ti : nullptr, {light[0], light[1], light[2], light[3]}};
        // The result is ignored, so a triangle clipped away does not stop the rest.
        drevRender_EmitPolygon(surface, sector, poly, mode);
        // Even steps advance the low end and odd steps the high end, so each triangle shares an
        // edge with the one before: in the pentagon, 1-4 and then 2-4.
        if ((k & 1) == 0) {
            a = b;
            b = b + 1;
        } else {
            a = c;
            c = c - 1;
        }
    }
}

// A see-through portal needs an adjoin and a material. It also needs either the translucent face
// type or a shown cel that is textured with a keyed texture.
bool drevRender_IsSeeThroughPortal(const drevSurfaceRec* surface)
{
    if (!surface->adjoin || !surface->face.material)
        return false;
    if (surface->face.type & DREVSURFACE_FACE_TRANSLUCENT)
        return true;
    const rendCel* cel = drevRender_SurfaceCel(surface);
    return cel && (cel->flags & RENDCEL_TEXTURED) && cel->texture && (cel->texture->flags & RENDTEXTURE_KEYED);
}

void drevRender_DrawSectorSurfaces(drevSectorRec* sector)
{
    static const drevRenderPassMode kSectorPass = {true, kEvenLightTolerance};
    for (int i = 0; i < sector->numSurfaces; i++) {
        drevSurfaceRec* surface = &sector->firstSurface[i];
        const rendFace& face = surface->face;
        // These skips come before the portal test, so back-facing or empty portals are never
        // queued for the translucent pass.
        if (face.geometryMode == 0 || face.numVertices < 3 || !drevRender_FacesEye(surface))
            continue;
        // Queued portals are not drawn here and not transformed until the translucent pass. Any
        // beyond DREVRENDER_MAX_TRANSLUCENT are not drawn at all.
        if (drevRender_IsSeeThroughPortal(surface)) {
            if (drevRender_numTranslucentSurfaces < DREVRENDER_MAX_TRANSLUCENT)
                drevRender_aTranslucentSurfaces[drevRender_numTranslucentSurfaces++] = surface;
            continue;
        }
        drevRender_TransformSurface(surface);
        // Triangles only when the flag is on, the face has more than three corners, is not a sky,
        // and its own lighting mode is not 0.
        if ((drevRender_flags & DREVRENDER_TRIANGLES) && face.numVertices > 3 && !drevRender_IsSky(surface) &&
            face.lightingMode != 0) {
            drevRender_EmitTriangles(surface, sector, kSectorPass);
            continue;
        }
        drevRenderPolygon poly = {face.numVertices, face.aVertIdx, face.aTexIdx, {}};
        drevRender_CornerRuns(surface, poly.corner);
        drevRender_EmitPolygon(surface, sector, poly, kSectorPass);
    }
}

} // namespace

// Hardware draws with depth test and write, and RGB lighting follows DREVRENDER_RGB_3D. Software
// always has RGB lighting off.
void drevRender_DrawSectors()
{
    if (rendCore_hardware) {
        rendCore_SetZMode(RENDCORE_Z_TEST_WRITE);
        rendCore_SetRgbLighting((drevRender_flags & DREVRENDER_RGB_3D) ? 1 : 0);
    } else {
        // The span buffer writes depth for the passes after it; without it
        // the faces are drawn one by one, which only the z-buffered path
        // does here.
        const bool spanBuffer = !(drevRender_flags & DREVRENDER_NO_SPANBUF);
        rendCore_SetZMode(spanBuffer ? RENDCORE_Z_WRITE : RENDCORE_Z_TEST_WRITE);
        rendCore_SetSpanBufferMode(spanBuffer ? 1 : 0);
        rendCore_SetRgbLighting(0);
    }
    // Sort mode 0 here; the translucent pass switches to depth sorting.
    rendCore_SetSortMode(0);
    rendCamera* camera = rendCamera_pCurrent;
    // The camera's frustum is saved here and put back after the flush that ends the pass.
    rendFrustum* ownFrustum = camera->frustum;
    for (int i = 0; i < drevRender_numVisibleSectors; i++) {
        drevSectorRec* sector = drevRender_aVisibleSectors[i];
        // Ambient light and colormap are set before both the surfaces and the things of the
        // sector. A sector without a colormap keeps whichever one was current.
        const float light = drevRender_SectorLight(sector, drevRender_irMode.sectorLight);
        rendCamera_SetAmbientLight(camera, light);
        if (sector->colormap)
            rendColormap_SetCurrent(sector->colormap);
        // Surfaces are keyed by the sector index; the sector's things use the same index with bit
        // 16 set.
        rendCore_SetFaceKey((int)sector->index);
        drevRender_DrawSectorSurfaces(sector);
        // On the span buffer a sector's things win over its surfaces.
        rendCore_SetFaceKey((int)(sector->index | 0x10000));
        drevRender_DrawSectorThings(sector, light);
        // Counts up only; it is not reset here.
        drevRender_numSectorsDrawn++;
    }
    rendDrawList_Flush();
    camera->frustum = ownFrustum;
}

// Depth test and write with no span buffer and depth sorting. This draws the queued portals
// farthest first over the depth the earlier passes wrote.
void drevRender_DrawTranslucentSurfaces()
{
    static const drevRenderPassMode kTranslucentPass = {false, 0.0f};
    rendCore_SetZMode(RENDCORE_Z_TEST_WRITE);
    rendCore_SetSpanBufferMode(0);
    rendCore_SetSortMode(RENDCORE_SORT_DEPTH);
    rendCamera* camera = rendCamera_pCurrent;
    for (int i = 0; i < drevRender_numTranslucentSurfaces; i++) {
        drevSurfaceRec* surface = drevRender_aTranslucentSurfaces[i];
        // Light and colormap come from the surface's own sector, not from the order the sectors
        // were walked.
        drevSectorRec* sector = surface->sector;
        rendCamera_SetAmbientLight(camera, drevRender_SectorLight(sector, drevRender_irMode.sectorLight));
        if (sector->colormap)
            rendColormap_SetCurrent(sector->colormap);
        // The first transform for these surfaces, since the sector pass skipped them before
        // transforming.
        drevRender_TransformSurface(surface);
        rendCore_SetFaceKey((int)sector->index);
        const rendFace& face = surface->face;
        drevRenderPolygon poly = {face.numVertices, face.aVertIdx, face.aTexIdx, {}};
        drevRender_CornerRuns(surface, poly.corner);
        // The translucent pass mode applies no infra-red levels, no sky set-up, no RGB lighting,
        // and flattens only exactly even light.
        drevRender_EmitPolygon(surface, sector, poly, kTranslucentPass);
    }
    rendDrawList_Flush();
}
