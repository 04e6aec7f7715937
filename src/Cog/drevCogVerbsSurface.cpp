// Surface verbs: flags, face modes, material and cel, light and vertex
// light, sliding textures and light animations, the sky offsets and the
// geometry queries of the current world's surfaces.
#include "Cog/drevCogInterp.h"
#include "Cog/drevCogVerbsCore.h"
#include "Engine/drevAnim.h"
#include "Engine/drevState.h"
#include "Render/rendMaterial.h"
#include "World/drevSurface.h"
#include "World/drevWorld.h"

namespace {

// This is the vector pushed when a surface or vertex is missing.
const rendVector3 kZero{0.0f, 0.0f, 0.0f};
// These kind values are handed to drevAnim_SlideSky, one for each sky.
constexpr int kSkyHorizon = 512;
constexpr int kSkyCeiling = 1024;
// These are the geometry modes that SetFaceGeoMode compares against and falls back to. Any other
// mode is stored as given.
constexpr int kGeoTextured = 4;
constexpr int kGeoLit = 3;
// Scales the slidewall speed; speed 20 along (1,0,0) gives a velocity of (2,0,0).
constexpr float kSlideScale = 0.1f;

// Queues the surface for sending only when this cog's changes may go to the other machines;
// syncsurface queues without that test.
void Sync(drevCogRec* cog, drevSurfaceRec* surface)
{
    if (drevCogVerbs_MaySync(cog))
        drevSurface_QueueSync(surface);
}

bool VertexInRange(const drevSurfaceRec* surface, int32_t n)
{
    // Guards every per-vertex read and write: a null surface fails, and n must lie in
    // 0..numVertices-1.
    return surface && n >= 0 && n < surface->face.numVertices;
}

bool HasRgb(const drevSurfaceRec* surface) { return (surface->flags & DREVSURFACE_RGB_LIGHT) != 0; }

// Turns a material pointer back into its slot in the current world's material array by pointer
// difference, so the eighth material gives 7. A null material, or no world or array, gives -1.
int32_t MaterialIndex(const rendMaterial* material)
{
    drevWorldRec* world = drevMain_pCurrentWorld;
    if (!material || !world || !world->aMaterials)
        return -1;
    int64_t at = material - world->aMaterials;
    return at >= 0 && at < world->numMaterials ? (int32_t)at : -1;
}

// ---- geometry

void GetSurfaceAdjoin(drevCogRec* cog)
{
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    int32_t ref = -1;
    // Follows the adjoin to its mirror and then to that mirror's surface, which gives the index of
    // the surface on the other side. Any missing link gives -1.
    if (surface && surface->adjoin && surface->adjoin->mirror && surface->adjoin->mirror->surface)
        ref = (int32_t)surface->adjoin->mirror->surface->index;
    drevCogInterp_PushInt(cog, ref);
}

void GetSurfaceSector(drevCogRec* cog)
{
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    drevCogInterp_PushInt(cog, surface && surface->sector ? (int32_t)surface->sector->index : -1);
}

void GetNumSurfaceVertices(drevCogRec* cog)
{
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    drevCogInterp_PushInt(cog, surface ? surface->face.numVertices : -1);
}

void GetSurfaceVertexPos(drevCogRec* cog)
{
    int32_t n = drevCogInterp_PopInt(cog);
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    drevWorldRec* world = drevMain_pCurrentWorld;
    rendVector3 pos = kZero;
    // Two bounds apply: n must index the face's vertex list, and the world vertex it names must
    // lie in the world's array. If either fails, the zero vector is pushed.
    if (VertexInRange(surface, n) && world && world->aVertices && surface->face.aVertIdx) {
        int v = surface->face.aVertIdx[n];
        if (v >= 0 && v < world->numVertices)
            pos = world->aVertices[v];
    }
    drevCogVerbs_PushVec(cog, pos);
}

void GetSurfaceVertexLight(drevCogRec* cog)
{
    int32_t n = drevCogInterp_PopInt(cog);
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    bool ok = VertexInRange(surface, n) && surface->aLight;
    // A failed read pushes -1.0.
    drevCogInterp_PushFlex(cog, ok ? surface->aLight[n] : -1.0f);
}

void SetSurfaceVertexLight(drevCogRec* cog)
{
    float light = drevCogInterp_PopFlex(cog);
    int32_t n = drevCogInterp_PopInt(cog);
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    if (VertexInRange(surface, n) && surface->aLight)
        surface->aLight[n] = light;
}

// The red, green and blue runs follow the intensities.
float* RgbRun(drevSurfaceRec* surface, int channel)
{
    // aLight holds numVertices intensities, followed by one run of numVertices values for each
    // colour channel. With 4 vertices, green (channel 1) starts at aLight + 8.
    return surface->aLight + (size_t)(channel + 1) * (size_t)surface->face.numVertices;
}

void GetSurfaceVertexLightRgb(drevCogRec* cog)
{
    int32_t n = drevCogInterp_PopInt(cog);
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    // Only surfaces with the RGB light flag have the colour runs; any other surface pushes (-1,
    // -1, -1).
    if (VertexInRange(surface, n) && HasRgb(surface) && surface->aLight)
        drevCogInterp_PushVector(cog, RgbRun(surface, 0)[n], RgbRun(surface, 1)[n], RgbRun(surface, 2)[n]);
    else
        drevCogInterp_PushVector(cog, -1.0f, -1.0f, -1.0f);
}

void SetSurfaceVertexLightRgb(drevCogRec* cog)
{
    rendVector3 c;
    drevCogVerbs_PopVec(cog, &c);
    int32_t n = drevCogInterp_PopInt(cog);
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    if (!VertexInRange(surface, n) || !HasRgb(surface) || !surface->aLight)
        return;
    // The vector's x, y and z go to the red, green and blue runs.
    RgbRun(surface, 0)[n] = c.x;
    RgbRun(surface, 1)[n] = c.y;
    RgbRun(surface, 2)[n] = c.z;
}

// ---- sky

void SetSkyOffset(drevCogRec* cog, rendVector2 drevWorldRec::*offset)
{
    rendVector3 v;
    drevCogVerbs_PopVec(cog, &v);
    if (drevMain_pCurrentWorld)
        drevMain_pCurrentWorld->*offset = rendVector2{v.x, v.y};
}

void GetSkyOffset(drevCogRec* cog, rendVector2 drevWorldRec::*offset)
{
    // Without a world the offset reads as (0, 0); z is always pushed as 0.
    rendVector2 o = drevMain_pCurrentWorld ? drevMain_pCurrentWorld->*offset : rendVector2{0.0f, 0.0f};
    drevCogInterp_PushVector(cog, o.x, o.y, 0.0f);
}

void SetHorizonSkyOffset(drevCogRec* cog) { SetSkyOffset(cog, &drevWorldRec::horizonSkyOffset); }
void GetHorizonSkyOffset(drevCogRec* cog) { GetSkyOffset(cog, &drevWorldRec::horizonSkyOffset); }
void SetCeilingSkyOffset(drevCogRec* cog) { SetSkyOffset(cog, &drevWorldRec::ceilingSkyOffset); }
void GetCeilingSkyOffset(drevCogRec* cog) { GetSkyOffset(cog, &drevWorldRec::ceilingSkyOffset); }

void SlideSky(drevCogRec* cog, int kind)
{
    float y = drevCogInterp_PopFlex(cog);
    float x = drevCogInterp_PopFlex(cog);
    // The script pushes x before y. The started animation is reported by id, or -1 when none was
    // made.
    drevCogInterp_PushInt(cog, drevCogVerbs_AnimId(drevAnim_SlideSky(kind, x, y)));
}

void SlideHorizonSky(drevCogRec* cog) { SlideSky(cog, kSkyHorizon); }
void SlideCeilingSky(drevCogRec* cog) { SlideSky(cog, kSkyCeiling); }

// ---- animations

void SurfaceLightAnim(drevCogRec* cog)
{
    float seconds = drevCogInterp_PopFlex(cog);
    float end = drevCogInterp_PopFlex(cog);
    float start = drevCogInterp_PopFlex(cog);
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    int32_t id = -1;
    // The animation needs end >= start and positive seconds; otherwise -1 is pushed and the
    // surface is left untouched.
    if (surface && end >= start && seconds > 0.0f) {
        // The light is set to start at once and then ramped to end over half the given time. For
        // example, start 0, end 1 and 4 seconds ramps from 0 to 1 in 2 seconds.
        surface->face.extraLight = start;
        drevAnimSlot* slot = drevAnim_RampSurfaceLight(surface, end, seconds * 0.5f);
        if (slot) {
            slot->flags |= DREVANIM_LOOP;
            slot->lightStart = start; // the light keeps going between the two values
        }
        id = drevCogVerbs_AnimId(slot);
    }
    drevCogInterp_PushInt(cog, id);
}

void SlideWall(drevCogRec* cog)
{
    float speed = drevCogInterp_PopFlex(cog);
    rendVector3 dir;
    bool isVector = drevCogVerbs_PopVec(cog, &dir);
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    int32_t id = -1;
    // The wall needs a material, and the direction must really be a vector. Its velocity is
    // direction × speed × kSlideScale, and the surface is sent only once a slide was started.
    if (surface && surface->face.material && isVector) {
        float k = speed * kSlideScale;
        rendVector3 velocity{dir.x * k, dir.y * k, dir.z * k};
        id = drevCogVerbs_AnimId(drevAnim_SlideSurface(surface, &velocity));
        if (id != -1)
            Sync(cog, surface);
    }
    drevCogInterp_PushInt(cog, id);
}

// ---- material and cel

void GetWallCel(drevCogRec* cog)
{
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    drevCogInterp_PushInt(cog, surface && surface->face.material ? surface->face.celNum : -1);
}

void SetWallCel(drevCogRec* cog)
{
    int32_t cel = drevCogInterp_PopInt(cog);
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    // Valid cels run from -1 to the material's numCels-1. A surface without a material or a cel
    // out of that range pushes -1 and changes nothing.
    if (!surface || !surface->face.material || cel < -1 || cel >= surface->face.material->numCels) {
        drevCogInterp_PushInt(cog, -1);
        return;
    }
    // On success the old cel is pushed, so moving from cel 2 to cel 0 pushes 2.
    int32_t previous = surface->face.celNum;
    surface->face.celNum = cel;
    Sync(cog, surface);
    drevCogInterp_PushInt(cog, previous);
}

void GetSurfaceMat(drevCogRec* cog)
{
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    drevCogInterp_PushInt(cog, surface ? MaterialIndex(surface->face.material) : -1);
}

void SetSurfaceMat(drevCogRec* cog)
{
    rendMaterial* material = drevCogInterp_PopMaterial(cog);
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    if (!surface) {
        drevCogInterp_PushInt(cog, -1);
        return;
    }
    int32_t previous = MaterialIndex(surface->face.material);
    surface->face.material = material;
    drevCogInterp_PushInt(cog, previous);
    Sync(cog, surface);
}

// ---- flags and face modes

void SetSurfaceFlags(drevCogRec* cog)
{
    uint32_t flags = (uint32_t)drevCogInterp_PopInt(cog);
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    // Zero flags are a no-op and send nothing. Otherwise the bits are ORed in and the surface is
    // queued.
    if (!surface || !flags)
        return;
    surface->flags |= flags;
    Sync(cog, surface);
}

void ClearSurfaceFlags(drevCogRec* cog)
{
    uint32_t flags = (uint32_t)drevCogInterp_PopInt(cog);
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    if (!surface || !flags)
        return;
    // Clears only the given bits; flags 0x6 applied to 0x7 leave 0x1.
    surface->flags &= ~flags;
    Sync(cog, surface);
}

void GetSurfaceFlags(drevCogRec* cog)
{
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    drevCogInterp_PushInt(cog, surface ? (int32_t)surface->flags : -1);
}

void SetAdjoinFlags(drevCogRec* cog)
{
    uint32_t flags = (uint32_t)drevCogInterp_PopInt(cog);
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    // A surface without an adjoin has no adjoin flags, so the verb ends without effect.
    if (!surface || !surface->adjoin || !flags)
        return;
    surface->adjoin->flags |= flags;
    Sync(cog, surface);
}

void ClearAdjoinFlags(drevCogRec* cog)
{
    uint32_t flags = (uint32_t)drevCogInterp_PopInt(cog);
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    if (!surface || !surface->adjoin || !flags)
        return;
    surface->adjoin->flags &= ~flags;
    Sync(cog, surface);
}

void GetAdjoinFlags(drevCogRec* cog)
{
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    if (!surface)
        drevCogInterp_PushInt(cog, -1);
    else if (surface->adjoin)
        drevCogInterp_PushInt(cog, (int32_t)surface->adjoin->flags);
}

void SetFaceType(drevCogRec* cog)
{
    int32_t flags = drevCogInterp_PopInt(cog);
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    if (!surface)
        return;
    // Unlike the flag verbs, a value of zero still queues a sync.
    surface->face.type |= flags;
    Sync(cog, surface);
}

void ClearFaceType(drevCogRec* cog)
{
    int32_t flags = drevCogInterp_PopInt(cog);
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    if (!surface)
        return;
    surface->face.type &= ~flags;
    Sync(cog, surface);
}

// The member pointer selects one int field of the face. This lets the type and the three mode
// getters share one body, while the lighting and texture setters share SetFaceField.
void PushFaceField(drevCogRec* cog, int rendFace::*field)
{
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    drevCogInterp_PushInt(cog, surface ? surface->face.*field : -1);
}

void SetFaceField(drevCogRec* cog, int rendFace::*field)
{
    int32_t mode = drevCogInterp_PopInt(cog);
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    if (!surface)
        return;
    surface->face.*field = mode;
    Sync(cog, surface);
}

void GetFaceType(drevCogRec* cog) { PushFaceField(cog, &rendFace::type); }

void SetFaceGeoMode(drevCogRec* cog)
{
    int32_t mode = drevCogInterp_PopInt(cog);
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    if (!surface)
        return;
    // A face without a material is forced to mode 0. kGeoTextured falls back to kGeoLit when the
    // face has no aTexIdx, so mode 4 on such a face is stored as 3.
    if (!surface->face.material)
        mode = 0;
    else if (mode == kGeoTextured && !surface->face.aTexIdx)
        mode = kGeoLit;
    surface->face.geometryMode = mode;
    Sync(cog, surface);
}

void GetFaceGeoMode(drevCogRec* cog) { PushFaceField(cog, &rendFace::geometryMode); }
void SetFaceLightMode(drevCogRec* cog) { SetFaceField(cog, &rendFace::lightingMode); }
void GetFaceLightMode(drevCogRec* cog) { PushFaceField(cog, &rendFace::lightingMode); }
void SetFaceTexMode(drevCogRec* cog) { SetFaceField(cog, &rendFace::textureMode); }
void GetFaceTexMode(drevCogRec* cog) { PushFaceField(cog, &rendFace::textureMode); }

// ---- light

void SetSurfaceLight(drevCogRec* cog)
{
    float seconds = drevCogInterp_PopFlex(cog);
    float light = drevCogInterp_PopFlex(cog);
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    // Negative light is refused. A non-zero time, negative included, starts a ramp and returns
    // without sending; zero seconds sets the light at once and queues a sync.
    if (!surface || light < 0.0f)
        return;
    if (seconds != 0.0f) {
        drevAnim_RampSurfaceLight(surface, light, seconds);
        return;
    }
    surface->face.extraLight = light;
    Sync(cog, surface);
}

void GetSurfaceLight(drevCogRec* cog)
{
    if (drevSurfaceRec* surface = drevCogInterp_PopSurface(cog))
        drevCogInterp_PushFlex(cog, surface->face.extraLight);
}

void GetSurfaceCenter(drevCogRec* cog)
{
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    rendVector3 center = kZero;
    // A missing surface pushes the zero vector.
    if (surface)
        drevSurface_GetCenter(surface, &center);
    drevCogVerbs_PushVec(cog, center);
}

void GetSurfaceCount(drevCogRec* cog)
{
    drevWorldRec* world = drevMain_pCurrentWorld;
    // Takes no argument. It pushes the current world's surface count, or -1 when there is no
    // world.
    drevCogInterp_PushInt(cog, world ? world->numSurfaces : -1);
}

void GetSurfaceNormal(drevCogRec* cog)
{
    drevSurfaceRec* surface = drevCogInterp_PopSurface(cog);
    drevCogVerbs_PushVec(cog, surface ? surface->face.normal : kZero);
}

void SyncSurface(drevCogRec* cog)
{
    // Queues the surface whatever MaySync says, unlike the change verbs that go through Sync.
    if (drevSurfaceRec* surface = drevCogInterp_PopSurface(cog))
        drevSurface_QueueSync(surface);
}

// Several names share one handler, such as slidesurface with slidewall and surfacelight with
// setsurfacelight, so each alias takes the same arguments.
const drevCogVerbEntry kSurfaceVerbs[] = {
    {"getsurfaceadjoin", GetSurfaceAdjoin},
    {"getsurfacesector", GetSurfaceSector},
    {"getnumsurfacevertices", GetNumSurfaceVertices},
    {"getsurfacevertexpos", GetSurfaceVertexPos},
    {"getsurfacevertexlight", GetSurfaceVertexLight},
    {"setsurfacevertexlight", SetSurfaceVertexLight},
    {"getsurfacevertexlightrgb", GetSurfaceVertexLightRgb},
    {"setsurfacevertexlightrgb", SetSurfaceVertexLightRgb},
    {"sethorizonskyoffset", SetHorizonSkyOffset},
    {"gethorizonskyoffset", GetHorizonSkyOffset},
    {"setceilingskyoffset", SetCeilingSkyOffset},
    {"getceilingskyoffset", GetCeilingSkyOffset},
    {"slidehorizonsky", SlideHorizonSky},
    {"slideceilingsky", SlideCeilingSky},
    {"surfacelightanim", SurfaceLightAnim},
    {"slidewall", SlideWall},
    {"slidesurface", SlideWall},
    {"getwallcel", GetWallCel},
    {"getsurfacecel", GetWallCel},
    {"setwallcel", SetWallCel},
    {"setsurfacecel", SetWallCel},
    {"getsurfacemat", GetSurfaceMat},
    {"setsurfacemat", SetSurfaceMat},
    {"setsurfaceflags", SetSurfaceFlags},
    {"clearsurfaceflags", ClearSurfaceFlags},
    {"getsurfaceflags", GetSurfaceFlags},
    {"setadjoinflags", SetAdjoinFlags},
    {"clearadjoinflags", ClearAdjoinFlags},
    {"getadjoinflags", GetAdjoinFlags},
    {"setfacetype", SetFaceType},
    {"clearfacetype", ClearFaceType},
    {"getfacetype", GetFaceType},
    {"setfacegeomode", SetFaceGeoMode},
    {"getfacegeomode", GetFaceGeoMode},
    {"setfacelightmode", SetFaceLightMode},
    {"getfacelightmode", GetFaceLightMode},
    {"setfacetexmode", SetFaceTexMode},
    {"getfacetexmode", GetFaceTexMode},
    {"setsurfacelight", SetSurfaceLight},
    {"surfacelight", SetSurfaceLight},
    {"getsurfacelight", GetSurfaceLight},
    {"getsurfacecenter", GetSurfaceCenter},
    {"surfacecenter", GetSurfaceCenter},
    {"getsurfacecount", GetSurfaceCount},
    {"getsurfacenormal", GetSurfaceNormal},
    {"syncsurface", SyncSurface},
};

} // namespace

void drevCogVerbsSurface_RegisterAll(drevCogSymbolTable* table)
{
    // The count is derived from kSurfaceVerbs itself, so aliases added to the table need no other
    // change.
    drevCogVerbs_RegisterTable(table, kSurfaceVerbs, (int)(sizeof(kSurfaceVerbs) / sizeof(kSurfaceVerbs[0])));
}
