// Sector verbs: tint, light, colormap, thrust, flags and adjoins of the
// current world's sectors, and the geometry queries.
#include "Cog/drevCogInterp.h"
#include "Cog/drevCogVerbsCore.h"
#include "Engine/drevAnim.h"
#include "Engine/drevIntersect.h"
#include "Engine/drevState.h"
#include "Platform/platFpu.h"
#include "Render/rendColormap.h"
#include "World/drevSector.h"
#include "World/drevWorld.h"

namespace {

// Script verbs that read and change the sectors of drevMain_pCurrentWorld: tint, light, colormap,
// thrust, flags and adjoins, plus counts and geometry lookups. Most handlers pop the sector after
// their other arguments. When the sector is missing, getters push a fixed default (kZero, 0 or -1)
// and setters return without change. Setters that change something visible queue a network sync
// through SyncFull or SyncFlags, which both defer to drevCogVerbs_MaySync, while syncsector queues
// one unconditionally. kSectorVerbs maps several alias names to shared handlers, and
// drevCogVerbsSector_RegisterAll registers the table.
const rendVector3 kZero{0.0f, 0.0f, 0.0f};

void SyncFull(drevCogRec* cog, drevSectorRec* sector)
{
    // SyncFull passes 1 and SyncFlags passes 0 to drevSector_QueueSync; both queue nothing when
    // drevCogVerbs_MaySync refuses, e.g. during the cog's startup or shutdown message.
    if (drevCogVerbs_MaySync(cog))
        drevSector_QueueSync(sector, 1);
}

void SyncFlags(drevCogRec* cog, drevSectorRec* sector)
{
    if (drevCogVerbs_MaySync(cog))
        drevSector_QueueSync(sector, 0);
}

void GetSectorTint(drevCogRec* cog)
{
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    drevCogVerbs_PushVec(cog, sector ? sector->tint : kZero);
}

void SetSectorTint(drevCogRec* cog)
{
    rendVector3 tint;
    // Stack order is sector, tint; the result of PopVec is not checked here.
    drevCogVerbs_PopVec(cog, &tint);
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    if (!sector)
        return;
    // Each channel is clamped to 0..1: (1.5, -0.2, 0.4) is stored as (1, 0, 0.4).
    sector->tint = rendVector3{platFpu_Clamp(tint.x, 0.0f, 1.0f), platFpu_Clamp(tint.y, 0.0f, 1.0f),
                               platFpu_Clamp(tint.z, 0.0f, 1.0f)};
    SyncFull(cog, sector);
}

void GetSectorLight(drevCogRec* cog)
{
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    drevCogInterp_PushFlex(cog, sector ? sector->extraLight : 0.0f);
}

void SetSectorLight(drevCogRec* cog)
{
    // Stack order is sector, light, seconds.
    float seconds = drevCogInterp_PopFlex(cog);
    float light = drevCogInterp_PopFlex(cog);
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    // A negative light is ignored, as is a missing sector.
    if (!sector || light < 0.0f)
        return;
    // Any nonzero seconds, negative included, hands the change to drevAnim_RampSectorLight and
    // returns without a sync. A ramp is started only when the target differs from the current
    // extra light.
    if (seconds != 0.0f) {
        if (sector->extraLight != light)
            drevAnim_RampSectorLight(sector, light, seconds, 0);
        return;
    }
    // Zero seconds sets the light at once and queues a full sync.
    sector->extraLight = light;
    SyncFull(cog, sector);
}

void GetSectorAmbientLight(drevCogRec* cog)
{
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    drevCogInterp_PushFlex(cog, sector ? sector->ambientLight : 0.0f);
}

void SetSectorAmbientLight(drevCogRec* cog)
{
    float light = drevCogInterp_PopFlex(cog);
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    // Negative ambient light is refused, and this setter queues no sync.
    if (sector && light >= 0.0f)
        sector->ambientLight = light;
}

void SetSectorAdjoins(drevCogRec* cog)
{
    int32_t on = drevCogInterp_PopInt(cog);
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    if (!sector)
        return;
    // The flag records the current state, so a request that matches it (on with adjoins already
    // on, or off with them already off) returns before any sync is queued.
    bool off = (sector->flags & DREVSECTOR_ADJOINS_OFF) != 0;
    if (on == 0 && !off)
        drevSector_DisableAdjoins(sector);
    else if (on != 0 && off)
        drevSector_EnableAdjoins(sector);
    else
        return;
    SyncFlags(cog, sector);
}

void GetSectorColormap(drevCogRec* cog)
{
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    drevWorldRec* world = drevMain_pCurrentWorld;
    int32_t n = -1;
    if (sector && world && world->aColormaps && sector->colormap) {
        // The colormap is found by pointer difference from the world's array: a sector pointing at
        // &aColormaps[2] pushes 2. A pointer outside the array, or any null, pushes -1.
        int64_t at = sector->colormap - world->aColormaps;
        if (at >= 0 && at < world->numColormaps)
            n = (int32_t)at;
    }
    drevCogInterp_PushInt(cog, n);
}

void SetSectorColormap(drevCogRec* cog)
{
    int32_t n = drevCogInterp_PopInt(cog);
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    drevWorldRec* world = drevMain_pCurrentWorld;
    // The unsigned compare rejects negative n along with n >= numColormaps.
    if (!sector || !world || !world->aColormaps || (uint32_t)n >= (uint32_t)world->numColormaps)
        return;
    sector->colormap = &world->aColormaps[n];
    SyncFull(cog, sector);
}

void GetSectorThrust(drevCogRec* cog)
{
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    drevCogVerbs_PushVec(cog, sector ? sector->thrust : kZero);
}

void SetSectorThrust(drevCogRec* cog)
{
    // Stack order is sector, direction, strength; a direction argument that is not a vector makes
    // the verb do nothing.
    float strength = drevCogInterp_PopFlex(cog);
    rendVector3 dir;
    bool isVector = drevCogVerbs_PopVec(cog, &dir);
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    if (!sector || !isVector)
        return;
    // A nonzero direction is scaled by strength and turns DREVSECTOR_THRUST on: (0, 0, 1) with
    // strength 2 gives thrust (0, 0, 2). Strength 0 still sets the flag, with zero thrust.
    if (dir.x != 0.0f || dir.y != 0.0f || dir.z != 0.0f) {
        sector->flags |= DREVSECTOR_THRUST;
        sector->thrust = rendVector3{dir.x * strength, dir.y * strength, dir.z * strength};
    } else {
        // A zero direction clears both the flag and the thrust, whatever the strength.
        sector->flags &= ~DREVSECTOR_THRUST;
        sector->thrust = kZero;
    }
    SyncFull(cog, sector);
}

void SetSectorFlags(drevCogRec* cog)
{
    uint32_t flags = (uint32_t)drevCogInterp_PopInt(cog);
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    // Zero flags change nothing, so no sync is queued.
    if (!sector || !flags)
        return;
    // Bits are ORed in and never replaced; clearsectorflags removes them.
    sector->flags |= flags;
    SyncFlags(cog, sector);
}

void ClearSectorFlags(drevCogRec* cog)
{
    uint32_t flags = (uint32_t)drevCogInterp_PopInt(cog);
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    if (!sector || !flags)
        return;
    sector->flags &= ~flags;
    SyncFlags(cog, sector);
}

void GetSectorFlags(drevCogRec* cog)
{
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    // Flags with the top bit set read back as negative; a missing sector also pushes -1.
    drevCogInterp_PushInt(cog, sector ? (int32_t)sector->flags : -1);
}

void GetSectorThingCount(drevCogRec* cog)
{
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    drevCogInterp_PushInt(cog, sector ? drevSector_CountThings(sector) : -1);
}

void GetSectorPlayerCount(drevCogRec* cog)
{
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    drevCogInterp_PushInt(cog, sector ? drevSector_CountPlayers(sector) : -1);
}

void GetSectorCount(drevCogRec* cog)
{
    drevWorldRec* world = drevMain_pCurrentWorld;
    // With no current world the count is 0, not -1.
    drevCogInterp_PushInt(cog, world ? world->numSectors : 0);
}

void GetSectorCenter(drevCogRec* cog)
{
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    drevCogVerbs_PushVec(cog, sector ? sector->center : kZero);
}

void GetNumSectorVertices(drevCogRec* cog)
{
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    drevCogInterp_PushInt(cog, sector ? sector->numVertices : -1);
}

void GetNumSectorSurfaces(drevCogRec* cog)
{
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    drevCogInterp_PushInt(cog, sector ? sector->numSurfaces : -1);
}

void GetSectorVertexPos(drevCogRec* cog)
{
    int32_t n = drevCogInterp_PopInt(cog);
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    drevWorldRec* world = drevMain_pCurrentWorld;
    rendVector3 pos = kZero;
    // There are two checks: n must index the sector's own vertex list, and the world vertex index
    // stored there must lie inside the world's array. A miss on either pushes the zero vector.
    if (sector && world && sector->aVertexIdx && n >= 0 && n < sector->numVertices) {
        int32_t v = sector->aVertexIdx[n];
        if (v >= 0 && v < world->numVertices && world->aVertices)
            pos = world->aVertices[v];
    }
    drevCogVerbs_PushVec(cog, pos);
}

void GetSectorSurfaceRef(drevCogRec* cog)
{
    int32_t n = drevCogInterp_PopInt(cog);
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    int32_t ref = -1;
    // Pushes the index of the nth surface counted from the sector's firstSurface, or -1 when n is
    // outside 0..numSurfaces-1.
    if (sector && sector->firstSurface && n >= 0 && n < sector->numSurfaces)
        ref = (int32_t)sector->firstSurface[n].index;
    drevCogInterp_PushInt(cog, ref);
}

void SyncSector(drevCogRec* cog)
{
    // Queues a full sync without asking drevCogVerbs_MaySync, so it is queued even in cases where
    // the setters' syncs are skipped.
    if (drevSectorRec* sector = drevCogInterp_PopSector(cog))
        drevSector_QueueSync(sector, 1);
}

void ChangeAllSectorsLight(drevCogRec* cog)
{
    // Adds delta to every sector's extra light at once, with no ramp and no sync. Unlike
    // setsectorlight, the result is not kept at or above 0.
    float delta = drevCogInterp_PopFlex(cog);
    drevWorldRec* world = drevMain_pCurrentWorld;
    if (!world || !world->aSectors)
        return;
    for (int32_t i = 0; i < world->numSectors; i++)
        world->aSectors[i].extraLight += delta;
}

void FindSectorAtPos(drevCogRec* cog)
{
    rendVector3 pos;
    drevCogVerbs_PopVec(cog, &pos);
    // Pushes -1 when there is no world or no sector contains the position.
    drevSectorRec* sector = drevMain_pCurrentWorld ? drevSector_FindAtPos(drevMain_pCurrentWorld, &pos) : nullptr;
    drevCogInterp_PushInt(cog, sector ? (int32_t)sector->index : -1);
}

void IsSphereInSector(drevCogRec* cog)
{
    // Pops in the order sector, radius, position, so scripts pass position, radius, sector.
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    float radius = drevCogInterp_PopFlex(cog);
    rendVector3 pos;
    drevCogVerbs_PopVec(cog, &pos);
    // A negative radius or a missing sector answers 0 without testing.
    bool in = sector && radius >= 0.0f && drevIntersect_IsSphereInSector(&pos, radius, sector);
    drevCogInterp_PushInt(cog, in ? 1 : 0);
}

// Some names are aliases: sectorlight, sectoradjoins, getcolormap, setcolormap, sectorthrust,
// sectorthingcount and sectorplayercount share handlers with the longer names.
const drevCogVerbEntry kSectorVerbs[] = {
    {"getsectortint", GetSectorTint},
    {"setsectortint", SetSectorTint},
    {"getsectorlight", GetSectorLight},
    {"setsectorlight", SetSectorLight},
    {"sectorlight", SetSectorLight},
    {"getsectorambientlight", GetSectorAmbientLight},
    {"setsectorambientlight", SetSectorAmbientLight},
    {"setsectoradjoins", SetSectorAdjoins},
    {"sectoradjoins", SetSectorAdjoins},
    {"getcolormap", GetSectorColormap},
    {"getsectorcolormap", GetSectorColormap},
    {"setcolormap", SetSectorColormap},
    {"setsectorcolormap", SetSectorColormap},
    {"getsectorthrust", GetSectorThrust},
    {"setsectorthrust", SetSectorThrust},
    {"sectorthrust", SetSectorThrust},
    {"setsectorflags", SetSectorFlags},
    {"clearsectorflags", ClearSectorFlags},
    {"getsectorflags", GetSectorFlags},
    {"getsectorthingcount", GetSectorThingCount},
    {"sectorthingcount", GetSectorThingCount},
    {"getsectorplayercount", GetSectorPlayerCount},
    {"sectorplayercount", GetSectorPlayerCount},
    {"getsectorcount", GetSectorCount},
    {"getsectorcenter", GetSectorCenter},
    {"getnumsectorvertices", GetNumSectorVertices},
    {"getnumsectorsurfaces", GetNumSectorSurfaces},
    {"getsectorvertexpos", GetSectorVertexPos},
    {"getsectorsurfaceref", GetSectorSurfaceRef},
    {"syncsector", SyncSector},
    {"changeallsectorslight", ChangeAllSectorsLight},
    {"findsectoratpos", FindSectorAtPos},
    {"issphereinsector", IsSphereInSector},
};

} // namespace

void drevCogVerbsSector_RegisterAll(drevCogSymbolTable* table)
{
    // drevCogVerbs_RegisterTable counts the names it registers, but that count is not used here.
    drevCogVerbs_RegisterTable(table, kSectorVerbs, (int)(sizeof(kSectorVerbs) / sizeof(kSectorVerbs[0])));
}
