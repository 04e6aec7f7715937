// The world renderer's things: the lights they give, the things drawn with
// their sector, the thing pass and the drawing of one thing.
#include "Engine/drevRender.h"

#include "Engine/drevCamera.h"
#include "Engine/drevGameHooks.h"
#include "Engine/drevState.h"
#include "General/stdMath.h"
#include "Platform/platFpu.h"
#include "Render/rendCamera.h"
#include "Render/rendClip.h"
#include "Render/rendColormap.h"
#include "Render/rendCore.h"
#include "Render/rendDrawList.h"
#include "Render/rendMatrix.h"
#include "Render/rendModel.h"
#include "Render/rendParticle.h"
#include "Render/rendPolyline.h"
#include "Render/rendSprite.h"
#include "World/drevArchLighting.h"
#include "World/drevScriptMsg.h"
#include "World/drevSector.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

namespace {

// Things neither pass draws: removed, hidden or disabled.
constexpr uint32_t kNotDrawn = DREVTHING_REMOVED | DREVTHING_HIDDEN | DREVTHING_DISABLED;
// Actor flag: the head light is on.
constexpr uint32_t kActorHeadLight = 0x4;
// Explosion flag: a flash of the screen not yet given.
constexpr uint32_t kExplosionFlash = 0x100;

// Takes the next slot of the fixed light array and registers it with the current render camera at
// the given world position. Once DREVRENDER_MAX_LIGHTS slots are used, further lights are dropped
// without notice. The intensity is written before the camera call, so the camera receives a filled
// slot.
void drevRender_AddLight(float intensity, const rendVector3& at)
{
    if (drevRender_numLights >= DREVRENDER_MAX_LIGHTS)
        return;
    rendLight* light = &drevRender_aLights[drevRender_numLights++];
    light->intensity = intensity;
    rendCamera_AddLight(rendCamera_pCurrent, light, &at);
}

// True only for the thing that the current eye camera has as its primary focus. Both thing passes
// skip that thing, so while an eye camera is active they never draw its focus.
bool drevRender_IsEyeFocus(const drevThingRec* thing)
{
    const drevCameraRec* camera = drevCamera_pCurrent;
    return camera && camera->type == DREVCAMERA_EYE && camera->primaryFocus == thing;
}

// Gives the radius used for frustum culling. Models, sprites and particles give their own radius,
// and a polyline gives its length. A missing object or any other type gives zero, so the thing is
// tested as a point.
float drevRender_ObjectRadius(const rendThing& r)
{
    switch (r.type) {
    case RENDTHING_MODEL:
        return r.model ? r.model->radius : 0.0f;
    case RENDTHING_SPRITE:
        return r.sprite ? r.sprite->radius : 0.0f;
    case RENDTHING_PARTICLES:
        return r.particles ? r.particles->radius : 0.0f;
    case RENDTHING_POLYLINE:
        return r.polyline ? r.polyline->length : 0.0f;
    default:
        return 0.0f;
    }
}

// Transforms the thing's position by the current view matrix. Callers treat the result's y as
// depth.
rendVector3 drevRender_InCamera(const drevThingRec* thing)
{
    rendVector3 p;
    rendMatrix_TransformPoint(&p, &thing->position, &rendCamera_pCurrent->viewMatrix);
    return p;
}

// The arch-lighting object of a thing, only when it matches the model's
// first geoset mesh for mesh and vertex for vertex.
const drevArchLightingObject* drevRender_ArchObject(const drevThingRec* thing, const rendModel* model)
{
    // An index of -1 means the thing has no arch-lighting object. An index outside the world's
    // array, a missing array or a model without geosets also gives null.
    const drevWorldRec* world = drevMain_pCurrentWorld;
    const int i = thing->archLightIndex;
    if (i == -1 || !world || !world->aArchObjects || i < 0 || i >= world->numArchObjects || model->numGeosets < 1)
        return nullptr;
    const drevArchLightingObject* object = &world->aArchObjects[i];
    const rendGeoset& geoset = model->aGeosets[0];
    // The object's per-vertex arrays replace the mesh's own arrays, so each mesh count and vertex
    // count must match exactly. Any mismatch gives null, and the model is then lit normally.
    if (object->numMeshes != geoset.numMeshes)
        return nullptr;
    for (int m = 0; m < geoset.numMeshes; m++)
        if (object->aMeshes[m].numVertices != geoset.aMeshes[m].numVertices)
            return nullptr;
    return object;
}

// Draws a sector-pass model, lit by its arch-lighting object when it has
// one; its meshes' own intensities are put back afterwards.
bool drevRender_DrawArchLit(drevThingRec* thing, rendModel* model)
{
    // In RGB mode, each mesh's red, green and blue pointers are aimed at the arch arrays. Without
    // an object, all three point at the mesh's base intensities. These pointers are left in place
    // after the draw.
    const drevArchLightingObject* object = drevRender_ArchObject(thing, model);
    rendGeoset& geoset = model->aGeosets[0];
    if (rendCore_rgbLighting) {
        for (int m = 0; m < geoset.numMeshes; m++) {
            rendMesh& mesh = geoset.aMeshes[m];
            const drevArchLightingMesh* arch = object ? &object->aMeshes[m] : nullptr;
            mesh.aRedIntensities = arch ? arch->aRed : mesh.aBaseIntensities;
            mesh.aGreenIntensities = arch ? arch->aGreen : mesh.aBaseIntensities;
            mesh.aBlueIntensities = arch ? arch->aBlue : mesh.aBaseIntensities;
        }
        return drevRender_DrawThing(thing) != 0;
    }
    if (!object)
        return drevRender_DrawThing(thing) != 0;
    // Only the base-intensity pointers are swapped here. n bounds the swap by the size of saved,
    // and the same n drives the restore loop, so every swapped pointer is put back.
    float* saved[RENDMODEL_MAX_VERTICES];
    const int n = geoset.numMeshes < RENDMODEL_MAX_VERTICES ? geoset.numMeshes : RENDMODEL_MAX_VERTICES;
    for (int m = 0; m < n; m++) {
        saved[m] = geoset.aMeshes[m].aBaseIntensities;
        geoset.aMeshes[m].aBaseIntensities = object->aMeshes[m].aIntensity;
    }
    // The draw must sit between the swap and the restore. Without the restore, later draws of this
    // model would keep the arch intensities.
    const bool drawn = drevRender_DrawThing(thing) != 0;
    for (int m = 0; m < n; m++)
        geoset.aMeshes[m].aBaseIntensities = saved[m];
    return drawn;
}

// Chooses a level of detail by comparing depth with the world's thresholds. With three geosets and
// d = {10, 20}, a depth of 15 is not below 10 but is below 20, giving geoset 1. Two geosets use
// only d[1]. Any other count gives -1, and the caller then keeps the current geoset.
int drevRender_GeosetFor(int numGeosets, float z, const float* d)
{
    switch (numGeosets) {
    case 2:
        return z < d[1] ? 0 : 1;
    case 3:
        return z < d[0] ? 0 : (z < d[1] ? 1 : 2);
    case 4:
        return z < d[0] ? 0 : (z < d[1] ? 1 : (z < d[2] ? 2 : 3));
    default:
        return -1;
    }
}

// Gives the smaller of the wanted mode and the highest mode allowed.
int drevRender_Cap(int want, int cap) { return want < cap ? want : cap; }

// Steps d to i of the thing pass; false when the thing is culled.
bool drevRender_PrepareThing(drevThingRec* thing, drevSectorRec* sector, float sectorLight, bool defaultColormap)
{
    rendThing& r = thing->renderObj;
    const rendVector3 p = drevRender_InCamera(thing);
    // The clip result is stored on the render object so the later draw can use it.
    r.clipResult = rendClip_SphereInFrustum(sector->clipFrustum, &p, drevRender_ObjectRadius(r));
    if (r.clipResult == RENDCLIP_SPHERE_OUTSIDE)
        return false;
    const drevCameraRec* camera = drevCamera_pCurrent;
    // When the camera is zoomed, depth is scaled by zoomScale. The level-of-detail, texture and
    // lighting thresholds below all compare against this scaled depth.
    const float z = (camera && camera->zoomFactor != 1.0f) ? p.y * camera->zoomScale : p.y;
    const drevWorldRec* world = drevMain_pCurrentWorld;
    if (r.type == RENDTHING_MODEL && r.model) {
        const int geoset = drevRender_GeosetFor(r.model->numGeosets, z, world->lodDistances);
        if (geoset >= 0)
            r.geoset = geoset;
    }
    // Texture mode may be at most 1 nearer than perspectiveDistance, and at most 0 beyond it.
    r.curTextureMode = drevRender_Cap(r.wantedTextureMode, z < world->perspectiveDistance ? 1 : 0);
    // Ambient light starts from the sector light and is raised to the thing's own light when that
    // is brighter. For example, sector light 0.4 with an intensity of 1.5 clamps to 1.0, so
    // ambient becomes 1.0.
    float ambient = sectorLight;
    if ((thing->flags & DREVTHING_LIGHT) && thing->lightIntensity > 0.0f) {
        const float own = platFpu_Clamp(thing->lightIntensity, 0.0f, 1.0f);
        if (own >= sectorLight)
            ambient = own;
    }
    rendCamera_SetAmbientLight(rendCamera_pCurrent, ambient);
    // A fully lit thing gets lighting mode at most 0 under the default colormap, otherwise at most
    // 2. A dimmer thing may use mode 3 when it is flagged Gouraud or nearer than gouraudDistance,
    // otherwise at most 2.
    if (ambient >= 1.0f)
        r.curLightingMode = drevRender_Cap(r.wantedLightingMode, defaultColormap ? 0 : 2);
    else
        r.curLightingMode = drevRender_Cap(r.wantedLightingMode,
                                           ((thing->flags & DREVTHING_GOURAUD) || z < world->gouraudDistance) ? 3 : 2);
    return true;
}

// True when the sector uses the world's first colormap. False when there is no world or no
// colormaps.
bool drevRender_IsDefaultColormap(const drevSectorRec* sector)
{
    const drevWorldRec* world = drevMain_pCurrentWorld;
    return world && world->numColormaps > 0 && sector->colormap == &world->aColormaps[0];
}

// A visible explosion flashes the player's screen once, fainter with its
// distance from the eye.
void drevRender_ExplosionFlash(drevThingRec* thing)
{
    // Only explosions that still carry the flash flag go on. The flag is cleared at the end even
    // when there is no camera or the strength is zero or below, so each explosion flashes at most
    // once.
    if (thing->type != DREVTHING_EXPLOSION || !(thing->explosion.typeFlags & kExplosionFlash))
        return;
    if (const rendCamera* camera = rendCamera_pCurrent) {
        rendVector3 eye;
        rendMatrix_TransformPoint(&eye, &thing->position, &camera->viewMatrix);
        const int32_t* rgb = thing->explosion.flashRGB;
        const float d = stdMath_Dist3D1(eye.x, eye.y, eye.z);
        // The colour comes from the level: its sum and products are held in range.
        const float x = ((float)((int64_t)rgb[0] + rgb[1] + rgb[2]) * 0.013020833f - camera->attenuation * d) * 0.1f;
        if (x > 0.0f)
            drevGameHooks_calls.addDynamicAdd(platFpu_TruncateHeld(rgb[0] * x + 0.5f),
                                              platFpu_TruncateHeld(rgb[1] * x + 0.5f),
                                              platFpu_TruncateHeld(rgb[2] * x + 0.5f));
    }
    thing->explosion.typeFlags &= ~kExplosionFlash;
}

} // namespace

// Walks the sector's thing list until the light array is full. Only things with the light flag and
// none of excludeMask's flags are used. Such a thing can add up to three lights: its own, an
// actor's head light and an actor's point light.
void drevRender_GatherSectorLights(drevSectorRec* sector, uint32_t excludeMask)
{
    for (drevThingRec* t = sector->firstThing; t && drevRender_numLights < DREVRENDER_MAX_LIGHTS; t = t->nextInSector) {
        if (!(t->flags & DREVTHING_LIGHT) || (t->flags & excludeMask))
            continue;
        if (t->lightIntensity > 0.0f)
            drevRender_AddLight(t->lightIntensity, t->position);
        if (t->type != DREVTHING_ACTOR && t->type != DREVTHING_PLAYER)
            continue;
        if ((t->actor.typeFlags & kActorHeadLight) && t->actor.lightIntensity > 0.0f) {
            rendVector3 offset;
            // The head-light offset is in the thing's own frame. Rotating it by orient and adding
            // the position gives its world position.
            rendMatrix_RotateVector(&offset, &t->actor.lightOffset, &t->orient);
            const rendVector3 at = {t->position.x + offset.x, t->position.y + offset.y, t->position.z + offset.z};
            drevRender_AddLight(t->actor.lightIntensity, at);
        }
        if (t->actor.pointLightIntensity > 0.0f)
            drevRender_AddLight(t->actor.pointLightIntensity, t->actor.pointLightPos);
    }
}

// Draws models flagged for the sector pass that are not removed, hidden, disabled or the eye
// camera's focus. Each is culled with its model radius before drawing.
void drevRender_DrawSectorThings(drevSectorRec* sector, float sectorLight)
{
    for (drevThingRec* t = sector->firstThing; t; t = t->nextInSector) {
        if (!(t->flags & DREVTHING_SECTOR_PASS) || (t->flags & kNotDrawn) || t->renderObj.type != RENDTHING_MODEL ||
            !t->renderObj.model || drevRender_IsEyeFocus(t))
            continue;
        const rendVector3 p = drevRender_InCamera(t);
        t->renderObj.clipResult = rendClip_SphereInFrustum(sector->clipFrustum, &p, t->renderObj.model->radius);
        if (t->renderObj.clipResult == RENDCLIP_SPHERE_OUTSIDE)
            continue;
        // This sets the wanted lighting mode on the thing itself, not the current mode.
        if (sectorLight >= 1.0f)
            t->renderObj.wantedLightingMode = 0;
        if (drevRender_DrawArchLit(t, t->renderObj.model))
            drevRender_numSectorThingsDrawn++;
    }
}

// Sets Z test and write, and turns span buffering and RGB lighting off for the whole pass. Each
// thing sector then supplies its own light and colormap to its things.
void drevRender_DrawThings()
{
    rendCore_SetZMode(RENDCORE_Z_TEST_WRITE);
    rendCore_SetSpanBufferMode(0);
    rendCore_SetRgbLighting(0);
    drevThingRec* deferred = nullptr;
    for (int i = 0; i < drevRender_numThingSectors; i++) {
        drevSectorRec* sector = drevRender_aThingSectors[i];
        const float light = drevRender_SectorLight(sector, drevRender_irMode.thingLight);
        const bool defaultColormap = drevRender_IsDefaultColormap(sector);
        // When a sector has no colormap, the colormap set for an earlier sector stays current.
        if (sector->colormap)
            rendColormap_SetCurrent(sector->colormap);
        for (drevThingRec* t = sector->firstThing; t; t = t->nextInSector) {
            // Things flagged for the sector pass are left to DrawSectorThings.
            if ((t->flags & (kNotDrawn | DREVTHING_SECTOR_PASS)) || drevRender_IsEyeFocus(t))
                continue;
            // In software rendering, sprites are counted before culling. Once
            // DREVRENDER_MAX_SPRITES have been counted, the rest are skipped, and skipped sprites
            // still raise the count.
            if (!rendCore_hardware && t->renderObj.type == RENDTHING_SPRITE &&
                drevRender_numSprites++ >= DREVRENDER_MAX_SPRITES)
                continue;
            if (!drevRender_PrepareThing(t, sector, light, defaultColormap))
                continue;
            // Only one deferred thing is kept, so a later draw-last thing replaces an earlier one
            // for this pass.
            if (t->flags & DREVTHING_DRAW_LAST) {
                deferred = t;
                continue;
            }
            if (drevRender_DrawThing(t))
                drevRender_numThingsDrawn++;
        }
    }
    // Flushing first means every other thing is sent out before the deferred thing, which then
    // gets its own flush.
    rendDrawList_Flush();
    if (deferred) {
        if (drevRender_DrawThing(deferred))
            drevRender_numThingsDrawn++;
        rendDrawList_Flush();
    }
}

int drevRender_DrawThing(drevThingRec* thing)
{
    // The first draw marks the thing as seen. It sends its scripts the sighted message and calls
    // the AI sighted handler when the thing is AI-controlled, has an AI actor and a handler
    // exists.
    if (!(thing->flags & DREVTHING_SEEN)) {
        if (thing->flags & DREVTHING_HAS_SCRIPTS)
            drevScriptMsg_ToThing(thing, nullptr, DREVCOG_MSG_SIGHTED);
        // An actor first seen by the player wakes up.
        const auto sighted = drevThing_ControlCalls(DREVTHING_CONTROL_AI)->sighted;
        if (thing->controlType == DREVTHING_CONTROL_AI && thing->aiActor && sighted)
            sighted(thing);
        thing->flags |= DREVTHING_SEEN;
    }
    thing->lastDrawnFrame = (int32_t)drevMain_frameCount;
    // orient carries the position only during the draw and is zeroed afterwards. Between draws it
    // holds rotation alone, which is what GatherSectorLights rotates head-light offsets by.
    thing->orient.pos = thing->position;
    const int drawn = rendThing_Draw(&thing->renderObj, &thing->orient);
    thing->orient.pos = {0.0f, 0.0f, 0.0f};
    // The draw hook runs only for things flagged with player info. The flash check then follows
    // every draw, and callers count a nonzero result as drawn.
    if (drevRender_drawHook && (thing->flags & DREVTHING_PLAYER_INFO))
        drevRender_drawHook(thing);
    drevRender_ExplosionFlash(thing);
    return drawn;
}
