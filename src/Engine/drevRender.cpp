// The world renderer's settings, the frame entry, the portal walk, the
// nearby visit, dynamic vertex lighting and the world flash (see drevRender.h).
#include "Engine/drevRender.h"

#include <cmath>
#include <cstring>

#include "Engine/drevCamera.h"
#include "Engine/drevGameHooks.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevSky.h"
#include "Engine/drevState.h"
#include "General/stdMath.h"
#include "Platform/platFpu.h"
#include "Render/rendClip.h"
#include "Render/rendColormap.h"
#include "Render/rendCore.h"
#include "Render/rendKeyframe.h"
#include "Render/rendMaterial.h"
#include "Render/rendModel.h"
#include "Win95/std3D.h"
#include "World/drevMaterial.h"
#include "World/drevModel.h"
#include "World/drevScriptMsg.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevWorld.h"

// Cleared by Startup; DREVRENDER_PORTAL_LIMIT and DREVRENDER_VERTEX_LIGHT are the bits read here.
uint32_t drevRender_flags = 0;
// These three defaults are the same values OpenLevel restores for each level.
int drevRender_geometryMode = 4;
int drevRender_lightingMode = 3;
int drevRender_textureMode = 1;
drevRenderIRMode drevRender_irMode = {};
drevRenderFlash drevRender_flash = {};
// Raised while the camera is in an underwater sector, so the camera's own FOV and aspect are put
// back once on leaving.
int drevRender_bWobble = 0;
drevRender_DrawHookFn drevRender_drawHook = nullptr;
// Only read when DREVRENDER_PORTAL_LIMIT is set. A portal at or beyond this accumulated distance
// is not looked through.
float drevRender_portalDistanceLimit = 0.0f;

// The per-frame lists are emptied by ResetFrameLists at the start of each frame. A sector is
// listed at most once per frame because of its visit stamp.
drevSectorRec* drevRender_aVisibleSectors[DREVRENDER_MAX_VISIBLE];
int drevRender_numVisibleSectors = 0;
drevSectorRec* drevRender_aThingSectors[DREVRENDER_MAX_THING_SECTORS];
int drevRender_numThingSectors = 0;
// Holds one frustum per listed sector. Each sector's clipFrustum points into this array or at the
// camera's frustum, so it is only meaningful for the current frame.
rendFrustum drevRender_aFrustums[DREVRENDER_MAX_VISIBLE];
int drevRender_numFrustums = 0;
rendLight drevRender_aLights[DREVRENDER_MAX_LIGHTS];
int drevRender_numLights = 0;
drevSurfaceRec* drevRender_aTranslucentSurfaces[DREVRENDER_MAX_TRANSLUCENT];
int drevRender_numTranslucentSurfaces = 0;
int drevRender_numSprites = 0;
int drevRender_numSectorsDrawn = 0;
int drevRender_numSectorThingsDrawn = 0;
int drevRender_numThingsDrawn = 0;

// One light intensity per world vertex, allocated per level by OpenLevel. It stays null when the
// world has no vertices, and LightVertices then does nothing.
float* drevRender_aVertexIntensities = nullptr;
int drevRender_numVertexIntensities = 0;

// The lambda drops OpenLevel's int result to fit the table's open entry.
constexpr drevRenderCalls drevRender_defaultCalls = {
    .open = [] { drevRender_OpenLevel(); },
    .close = drevRender_CloseLevel,
};
drevRenderCalls drevRender_calls = drevRender_defaultCalls;

void drevRender_Open() { drevRender_calls.open(); }
void drevRender_Close() { drevRender_calls.close(); }

namespace {

// The hooks that were installed before Startup; Shutdown puts them back.
rendModel_LoadHook drevRender_pfnPrevModelHook = nullptr;
rendKeyframe_LoadHook drevRender_pfnPrevKeyframeHook = nullptr;
int drevRender_bStarted = 0;
// The alpha the 3D palette is built with after a display change.
constexpr uint8_t kPaletteAlpha = 90;

// The renderer's second argument is ignored, and models always load with 1.
rendModel* drevRender_LoadModel(const char* fileName, int) { return drevModel_Load(fileName, 1); }

float drevRender_Dist(const rendVector3& a, const rendVector3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return sqrtf(dx * dx + dy * dy + dz * dz);
}

void drevRender_FreeVertexIntensities()
{
    if (drevRender_aVertexIntensities)
        drevWorld_FreeBlock(drevRender_aVertexIntensities);
    drevRender_aVertexIntensities = nullptr;
    drevRender_numVertexIntensities = 0;
}

// The camera's sector is the only one whose portals are looked through
// from exactly their plane.
bool drevRender_FacesCamera(const drevSurfaceRec* surface, const drevSectorRec* sector)
{
    const drevWorldRec* world = drevMain_pCurrentWorld;
    const rendVector3& p = world->aVertices[surface->face.aVertIdx[0]];
    const rendVector3& eye = drevCamera_pCurrent->position;
    const rendVector3& n = surface->face.normal;
    const float d = (eye.x - p.x) * n.x + (eye.y - p.y) * n.y + (eye.z - p.z) * n.z;
    // This is the signed distance of the eye from the face's plane, measured along its normal. A
    // portal faces the camera when the eye is in front of it.
    return d > 0.0f || (d == 0.0f && sector == drevCamera_pCurrent->sector);
}

// Whether an adjoin's surface hides what lies beyond it.
bool drevRender_PortalBlocks(const drevAdjoinRec* adjoin)
{
    // An adjoin without the visible flag always blocks. An opening with no material, geometry mode
    // 0 or a translucent face never blocks.
    if (!(adjoin->flags & DREVADJOIN_VISIBLE))
        return true;
    const drevSurfaceRec* surface = adjoin->surface;
    const rendFace& face = surface->face;
    if (!face.material || face.geometryMode == 0 || (face.type & DREVSURFACE_FACE_TRANSLUCENT))
        return false;
    const rendCel* cel = drevRender_SurfaceCel(surface);
    // Otherwise the surface blocks unless its current cel is a textured cel whose texture is
    // keyed.
    return !(cel && (cel->flags & RENDCEL_TEXTURED) && cel->texture && (cel->texture->flags & RENDTEXTURE_KEYED));
}

// The screen box of a projected opening as a frustum: bounds rounded up, the
// low ones then rounded half up.
void drevRender_OpeningFrustum(const rendVector3* projected, int n, rendFrustum* out)
{
    // The screen bounding box of the clipped, projected corners; n must be at least 1.
    float minX = projected[0].x, maxX = minX, minY = projected[0].y, maxY = minY;
    for (int i = 1; i < n; i++) {
        minX = fminf(minX, projected[i].x);
        maxX = fmaxf(maxX, projected[i].x);
        minY = fminf(minY, projected[i].y);
        maxY = fmaxf(maxY, projected[i].y);
    }
    const int x0 = platFpu_TruncateHeld(ceilf(minX) + 0.5f), y0 = platFpu_TruncateHeld(ceilf(minY) + 0.5f);
    rendCamera_BuildRectFrustum(rendCamera_pCurrent, out, x0, y0, platFpu_TruncateHeld(ceilf(maxX)),
                                platFpu_TruncateHeld(ceilf(maxY)));
}

void drevRender_LookThrough(drevSectorRec* sector, drevAdjoinRec* adjoin, const rendFrustum* frustum, float distance)
{
    drevSurfaceRec* surface = adjoin->surface;
    // Surfaces with fewer than 3 or more than DREVSURFACE_MAX_VERTICES vertices are skipped, which
    // keeps the corner arrays in bounds.
    if (!surface || surface->face.numVertices < 3 || surface->face.numVertices > DREVSURFACE_MAX_VERTICES)
        return;
    if (!drevRender_FacesCamera(surface, sector))
        return;
    drevRender_TransformSurface(surface);
    rendVector3 pos[RENDCLIP_MAX_CORNERS];
    const drevWorldRec* world = drevMain_pCurrentWorld;
    for (int i = 0; i < surface->face.numVertices; i++)
        pos[i] = world->aTransformedVertices[surface->face.aVertIdx[i]];
    // The clip status tells whether the near plane cut the opening or swallowed it completely.
    const int n = rendClip_Polygon(frustum, pos, surface->face.numVertices);
    const bool nearCut = (rendClip_status & (RENDCLIP_NEAR | RENDCLIP_NEAR_VANISHED)) != 0;
    // An opening clipped to fewer than 3 corners is dropped, unless the near plane swallowed it
    // whole; in that case the walk goes on through it.
    if (n < 3 && !(rendClip_status & RENDCLIP_NEAR_VANISHED))
        return;
    // The blocking test is skipped when the near plane cut the opening.
    if (!nearCut && drevRender_PortalBlocks(adjoin))
        return;
    rendFrustum beyond;
    if (nearCut) {
        // A near-cut opening does not narrow the view: the sector beyond is walked with the
        // current frustum unchanged.
        beyond = *frustum;
    } else {
        rendVector3 projected[RENDCLIP_MAX_CORNERS];
        rendCamera_pCurrent->projectList(projected, pos, (unsigned int)n);
        drevRender_OpeningFrustum(projected, n, &beyond);
    }
    // The distance adds up along the path. For example, adjoin 3 plus mirror 2 plus 10 so far
    // gives 15, which a limit of 12 stops.
    const float beyondDistance = (adjoin->mirror ? adjoin->mirror->distance : 0.0f) + adjoin->distance + distance;
    if ((drevRender_flags & DREVRENDER_PORTAL_LIMIT) && !(beyondDistance < drevRender_portalDistanceLimit))
        return;
    drevRender_WalkSector(adjoin->sector, &beyond, beyondDistance);
}

void drevRender_SendSighted(drevSectorRec* sector) { drevScriptMsg_ToSector(sector, nullptr, DREVCOG_MSG_SIGHTED); }

void drevRender_SetupFrameCore(drevCameraRec* camera)
{
    const drevWorldRec* world = drevMain_pCurrentWorld;
    rendCore_SetMaxGeometryMode(drevRender_geometryMode);
    // IR mode caps lighting at mode 2, whatever the mode setting is.
    rendCore_SetMaxLightingMode(drevRender_irMode.bOn && drevRender_lightingMode > 2 ? 2 : drevRender_lightingMode);
    rendCore_SetMaxTextureMode(drevRender_textureMode);
    rendCore_SetFlags(rendCore_GetFlags() | RENDCORE_AMBIENT_EXTRA);
    (void)camera;
    rendCore_SetSortMode(0);
    if (world)
        rendCore_SetMipmapDistances(world->mipmapDistances);
    rendCore_SetCullFlags(1);
    rendCamera_ClearLights(&camera->camera3D);
}

void drevRender_Wobble(drevCameraRec* camera)
{
    rendCamera* camera3D = &camera->camera3D;
    if (camera->sector && (camera->sector->flags & DREVSECTOR_UNDERWATER)) {
        float s, c;
        // Underwater, the FOV swings by the sine of 70 times the elapsed seconds, within ±1. The
        // aspect swings by the sine of 100 times the elapsed seconds, scaled by 1/60.
        stdMath_SinCos(drevClock.totalSecs * 70.0f, &s, &c);
        rendCamera_SetFOV(camera3D, camera->fov + s);
        stdMath_SinCos(drevClock.totalSecs * 100.0f, &s, &c);
        rendCamera_SetAspect(camera3D, camera->aspect + s * 0.016666668f);
        drevRender_bWobble = 1;
    } else if (drevRender_bWobble) {
        rendCamera_SetFOV(camera3D, camera->fov);
        rendCamera_SetAspect(camera3D, camera->aspect);
        drevRender_bWobble = 0;
    }
}

void drevRender_ResetFrameLists()
{
    drevRender_numVisibleSectors = 0;
    drevRender_numThingSectors = 0;
    drevRender_numLights = 0;
    drevRender_numFrustums = 0;
    drevRender_numTranslucentSurfaces = 0;
    drevRender_numSprites = 0;
    drevRender_numSectorsDrawn = 0;
    drevRender_numSectorThingsDrawn = 0;
    drevRender_numThingsDrawn = 0;
}

void drevRender_VisitNearby()
{
    // Only sectors the portal walk listed are scanned. VisitNearbySector stamps the neighbours it
    // reaches but never adds them to the visible list.
    for (int i = 0; i < drevRender_numVisibleSectors; i++) {
        drevSectorRec* sector = drevRender_aVisibleSectors[i];
        for (drevAdjoinRec* a = sector->firstAdjoin; a; a = a->next) {
            if (!(a->flags & DREVADJOIN_VISIBLE) || !a->sector || a->sector->visitStamp == drevMain_visitStamp)
                continue;
            // A neighbour reached this way clips with the frustum of the sector it was reached
            // from.
            a->sector->clipFrustum = sector->clipFrustum;
            drevRender_VisitNearbySector(a->sector, 0.0f, a->distance);
        }
    }
}

} // namespace

int drevRender_Startup()
{
    // The load hooks are installed only once. Repeated calls just reset the flags and the draw
    // hook.
    if (!drevRender_bStarted) {
        drevRender_pfnPrevModelHook = rendModel_SetLoadHook(drevRender_LoadModel);
        drevRender_pfnPrevKeyframeHook = rendKeyframe_SetLoadHook(drevPuppet_LoadKeyframe);
        drevRender_bStarted = 1;
    }
    drevRender_flags = 0;
    drevRender_drawHook = nullptr;
    return 1;
}

void drevRender_Shutdown()
{
    if (drevRender_bStarted) {
        // This undoes Startup's hooks; the vertex intensities are freed either way.
        rendModel_SetLoadHook(drevRender_pfnPrevModelHook);
        rendKeyframe_SetLoadHook(drevRender_pfnPrevKeyframeHook);
        drevRender_bStarted = 0;
    }
    drevRender_FreeVertexIntensities();
}

int drevRender_OpenLevel()
{
    drevRender_geometryMode = 4;
    drevRender_lightingMode = 3;
    drevRender_textureMode = 1;
    for (rendLight& light : drevRender_aLights)
        rendLight_Init(&light);
    drevRender_FreeVertexIntensities();
    const drevWorldRec* world = drevMain_pCurrentWorld;
    if (world) {
        // Colormap 0 becomes both the current and the palette colormap, as ResetDisplay does again
        // after a display change.
        if (world->numColormaps > 0 && world->aColormaps) {
            rendColormap_SetCurrent(&world->aColormaps[0]);
            rendColormap_SetPaletteColormap(&world->aColormaps[0]);
        }
        if (world->numVertices > 0) {
            drevRender_aVertexIntensities =
                (float*)drevWorld_AllocArray(world->numVertices, sizeof(float));
            if (drevRender_aVertexIntensities)
                drevRender_numVertexIntensities = world->numVertices;
        }
        drevSky_Open(world->horizonPixelsPerRev, world->horizonDistance, world->ceilingSkyZ);
    }
    drevRender_irMode.bOn = 0;
    drevRender_bWobble = 0;
    // IR mode, wobble and flash are reset for each level.
    drevRender_flash = {};
    return 1;
}

void drevRender_CloseLevel()
{
    drevSky_Close();
    drevRender_FreeVertexIntensities();
}

void drevRender_SetFlags(uint32_t flags) { drevRender_flags = flags; }
uint32_t drevRender_GetFlags() { return drevRender_flags; }
void drevRender_SetGeometryMode(int mode) { drevRender_geometryMode = mode; }
void drevRender_SetLightingMode(int mode) { drevRender_lightingMode = mode; }
void drevRender_SetTextureMode(int mode) { drevRender_textureMode = mode; }

void drevRender_EnableIRMode(float sectorLight, float thingLight)
{
    drevRender_irMode.bOn = 1;
    // Both light levels are clamped to 0..1.
    drevRender_irMode.sectorLight = platFpu_Clamp(sectorLight, 0.0f, 1.0f);
    drevRender_irMode.thingLight = platFpu_Clamp(thingLight, 0.0f, 1.0f);
}

void drevRender_DisableIRMode() { drevRender_irMode.bOn = 0; }

void drevRender_WorldFlash(float level, float rate)
{
    // A zero level is ignored, and so is a rate that is not positive, NaN included. Otherwise the
    // flash replaces any flash already running.
    if (level == 0.0f || !(rate > 0.0f))
        return;
    drevRender_flash.bActive = 1;
    drevRender_flash.level = level;
    drevRender_flash.rate = rate;
}

int drevRender_SetDrawHook(drevRender_DrawHookFn hook)
{
    drevRender_drawHook = hook;
    return 1;
}

void drevRender_ResetDisplay(const uint8_t* palette768)
{
    const drevWorldRec* world = drevMain_pCurrentWorld;
    if (world && world->numColormaps > 0 && world->aColormaps) {
        rendColormap_SetCurrent(&world->aColormaps[0]);
        rendColormap_SetPaletteColormap(&world->aColormaps[0]);
    }
    // Without hardware rendering only the colormaps are reset. With it, the textures are reset and
    // the cache purged, and the palette is set only when one is given.
    if (!rendCore_hardware)
        return;
    drevMaterial_ResetD3DTextures();
    std3D_PurgeTextureCache();
    if (palette768)
        std3D_SetPalette(palette768, kPaletteAlpha);
}

rendCel* drevRender_SurfaceCel(const drevSurfaceRec* surface)
{
    const rendMaterial* material = surface->face.material;
    if (!material || material->numCels <= 0)
        return nullptr;
    // celNum -1 follows the material's current cel, and the result is clamped to the material's
    // cels. For example, celNum 7 on a 4-cel material gives cel 3.
    int cel = surface->face.celNum == -1 ? material->curCel : surface->face.celNum;
    if (cel < 0)
        cel = 0;
    if (cel >= material->numCels)
        cel = material->numCels - 1;
    return material->apCels[cel];
}

void drevRender_TransformSurface(drevSurfaceRec* surface)
{
    // Surface and vertex stamps make each shared vertex transform at most once per frame.
    const uint32_t stamp = drevMain_visitStamp;
    if (surface->visitStamp == stamp)
        return;
    drevWorldRec* world = drevMain_pCurrentWorld;
    const rendMatrix34& view = rendCamera_pCurrent->viewMatrix;
    for (int i = 0; i < surface->face.numVertices; i++) {
        const int v = surface->face.aVertIdx[i];
        if (world->aVertexVisitStamps[v] == stamp)
            continue;
        rendMatrix_TransformPoint(&world->aTransformedVertices[v], &world->aVertices[v], &view);
        world->aVertexVisitStamps[v] = stamp;
    }
    surface->visitStamp = stamp;
}

float drevRender_SectorLight(const drevSectorRec* sector, float irLevel)
{
    // In IR mode the given level is used as it is. Otherwise ambient, extra and flash light add up
    // and are clamped, so 0.6 + 0.3 + 0.2 gives 1.
    if (drevRender_irMode.bOn)
        return irLevel;
    return platFpu_Clamp(sector->ambientLight + sector->extraLight + drevRender_flash.level, 0.0f, 1.0f);
}

float drevRender_SectorExtraLight(const drevSectorRec* sector)
{
    return platFpu_Clamp(sector->extraLight + drevRender_flash.level, 0.0f, 1.0f);
}

void drevMain_RenderFrame()
{
    // A session that is still joining draws nothing and does not even advance the visit stamp.
    if (drevGameState[DREVGAME_SESSION] & DREVGAME_JOINING)
        return;
    // A new stamp makes every sector, surface and vertex stamp from the last frame stale.
    drevMain_NextVisitStamp();
    drevCameraRec* camera = drevCamera_pCurrent;
    if (!camera)
        return;
    drevCamera_Update(camera);
    rendCamera_SetCurrent(&camera->camera3D);
    rendCamera_SetEyeMatrix(&camera->eyeMatrix);
    drevSky_UpdateFrame();
    // The camera and sky are updated even when there is no geometry, no world or no camera sector
    // to draw.
    if (drevRender_geometryMode == 0 || !drevMain_pCurrentWorld || !camera->sector)
        return;
    drevGameHooks_calls.setSectorTint(camera->sector->tint.x, camera->sector->tint.y, camera->sector->tint.z);
    drevRender_SetupFrameCore(camera);
    drevRender_Wobble(camera);
    drevRender_ResetFrameLists();

    // The walk, the nearby visit, vertex lighting and the flash decay run in this order before any
    // drawing. Drawing things and translucent surfaces is skipped when their lists are empty.
    drevRender_WalkSector(camera->sector, camera->camera3D.frustum, 0.0f);
    drevRender_VisitNearby();
    if (drevRender_flags & DREVRENDER_VERTEX_LIGHT)
        drevRender_LightVertices();
    drevRender_DecayFlash(drevClock.frameSecs);

    drevRender_DrawSectors();
    if (drevRender_numThingSectors > 0)
        drevRender_DrawThings();
    if (drevRender_numTranslucentSurfaces > 0)
        drevRender_DrawTranslucentSurfaces();
    // Cull flags are set to 3 after the frame; SetupFrameCore sets them to 1 for the next one.
    rendCore_SetCullFlags(3);
}

void drevRender_WalkSector(drevSectorRec* sector, rendFrustum* frustum, float distance)
{
    // The stamp marks a sector as listed this frame. A later path through another opening still
    // walks its adjoins again.
    if (sector->visitStamp == drevMain_visitStamp) {
        // Reached again through another opening: clipped against the whole
        // view from now on.
        sector->clipFrustum = rendCamera_pCurrent->frustum;
    } else {
        sector->visitStamp = drevMain_visitStamp;
        // Once the list is full, the sector is stamped but neither listed nor walked any further.
        if (drevRender_numVisibleSectors >= DREVRENDER_MAX_VISIBLE)
            return;
        drevRender_aVisibleSectors[drevRender_numVisibleSectors++] = sector;
        if (!(sector->flags & DREVSECTOR_SEEN)) {
            sector->flags |= DREVSECTOR_SEEN;
            if (sector->flags & DREVSECTOR_COG_LINKED)
                drevRender_SendSighted(sector);
        }
        rendFrustum* copy = &drevRender_aFrustums[drevRender_numFrustums++];
        *copy = *frustum;
        sector->clipFrustum = copy;
        drevRender_GatherSectorLights(sector, 0x80012);
        // Every listed sector also joins the thing list while that list has room.
        if (drevRender_numThingSectors < DREVRENDER_MAX_THING_SECTORS)
            drevRender_aThingSectors[drevRender_numThingSectors++] = sector;
    }
    // bOnPath guards only the current path, which stops cycles. Restoring it lets another path
    // pass through the same sector.
    const int32_t wasOnPath = sector->bOnPath;
    sector->bOnPath = 1;
    for (drevAdjoinRec* adjoin = sector->firstAdjoin; adjoin; adjoin = adjoin->next) {
        if (!adjoin->sector || adjoin->sector->bOnPath)
            continue;
        drevRender_LookThrough(sector, adjoin, frustum, distance);
    }
    sector->bOnPath = wasOnPath;
}

void drevRender_VisitNearbySector(drevSectorRec* sector, float distance, float extraDistance)
{
    if (sector->visitStamp == drevMain_visitStamp)
        return;
    sector->visitStamp = drevMain_visitStamp;
    // Within 2 units of accumulated distance the sector's lights are gathered, and within 0.8 its
    // things are drawn too. For example, 0.5 + 1.0 = 1.5 gathers lights but not things.
    if (distance < 2.0f)
        drevRender_GatherSectorLights(sector, 0x80002);
    if (distance < 0.8f && drevRender_numThingSectors < DREVRENDER_MAX_THING_SECTORS)
        drevRender_aThingSectors[drevRender_numThingSectors++] = sector;
    for (drevAdjoinRec* a = sector->firstAdjoin; a; a = a->next) {
        if (!(a->flags & DREVADJOIN_VISIBLE) || !a->sector || a->sector->visitStamp == drevMain_visitStamp)
            continue;
        // The extra distance counts only for the first step from a visible sector and is passed on
        // as 0.
        const float total = a->distance + (a->mirror ? a->mirror->distance : 0.0f) + extraDistance + distance;
        if (total < 2.0f) {
            a->sector->clipFrustum = sector->clipFrustum;
            drevRender_VisitNearbySector(a->sector, total, 0.0f);
        }
    }
}

void drevRender_LightVertices()
{
    drevWorldRec* world = drevMain_pCurrentWorld;
    const rendCamera* camera = rendCamera_pCurrent;
    if (!world || !camera || !drevRender_aVertexIntensities)
        return;
    const uint32_t stamp = drevMain_visitStamp;
    const float farAttenuation = camera->farAttenuation;
    unsigned int candidates[RENDCAMERA_MAX_LIGHTS];
    for (int s = 0; s < drevRender_numVisibleSectors; s++) {
        const drevSectorRec* sector = drevRender_aVisibleSectors[s];
        unsigned int n = 0;
        // A light is a candidate when its range reaches the sector's bounding sphere, measured
        // from the sector center plus its radius.
        for (unsigned int l = 0; l < camera->numLights; l++)
            if (drevRender_Dist(camera->aLightPositions[l], sector->center) <
                camera->aLights[l]->range + sector->radius)
                candidates[n++] = l;
        for (int k = 0; k < sector->numVertices; k++) {
            const int v = sector->aVertexIdx[k];
            // Vertices outside the intensity array, or already lit this frame through another
            // sector, are skipped.
            if (v < 0 || v >= drevRender_numVertexIntensities || world->aVertexLightStamps[v] == stamp)
                continue;
            float intensity = 0.0f;
            // Each light within its far range adds its intensity minus distance times far
            // attenuation; for example, 1 - 4 × 0.1 = 0.6. Summing stops once the total reaches 1,
            // but the total is not clamped.
            for (unsigned int c = 0; c < n && intensity < 1.0f; c++) {
                const rendLight* light = camera->aLights[candidates[c]];
                const float d = drevRender_Dist(world->aVertices[v], camera->aLightPositions[candidates[c]]);
                if (d < light->farRange)
                    intensity += light->intensity - d * farAttenuation;
            }
            drevRender_aVertexIntensities[v] = intensity;
            world->aVertexLightStamps[v] = stamp;
        }
    }
}

void drevRender_DecayFlash(float frameSecs)
{
    if (!drevRender_flash.bActive)
        return;
    const float level = drevRender_flash.level;
    const float sign = level > 0.0f ? 1.0f : (level < 0.0f ? -1.0f : 0.0f);
    // The level moves towards zero by rate times frameSecs. For example, 0.3 at rate 1 over 0.5 s
    // gives -0.2.
    float next = level - drevRender_flash.rate * frameSecs * sign;
    const float nextSign = next > 0.0f ? 1.0f : (next < 0.0f ? -1.0f : 0.0f);
    // Crossing zero flips the sign, so the level stops at 0, and reaching 0 clears the whole
    // flash.
    if (nextSign != sign)
        next = 0.0f;
    drevRender_flash.level = next;
    if (next == 0.0f)
        drevRender_flash = {};
}
