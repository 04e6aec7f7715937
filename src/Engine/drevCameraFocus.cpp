// What the cameras read of their focus thing, and the collision queries that
// keep a camera out of walls.
#include "Engine/drevCamera.h"

#include "Engine/drevCollide.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"

namespace {
// Radius of the sphere that both the sector trace and the pull-in search sweep, so a camera keeps
// this clearance from whatever it meets.
constexpr float kEyeRadius = 0.02f;
// A camera is stopped by what stops the player's view of the world.
constexpr uint32_t kPullInSearch = DREVSEARCH_COGS_ONLY | DREVSEARCH_PLAYER;
} // namespace

bool drevCamera_ReadFocus(const drevThingRec* thing, drevCameraFocus* out)
{
    *out = {};
    if (!thing || thing->type == DREVTHING_FREE)
        return false;
    out->type = thing->type;
    out->moveType = thing->moveType;
    out->sector = thing->sector;
    out->position = thing->position;
    out->orient = thing->orient;
    // The position is carried in its own field; zeroing the translation leaves orient as a pure
    // rotation.
    out->orient.pos = {0.0f, 0.0f, 0.0f};
    // Only physics movers report a velocity; any other move type keeps the zero from the reset
    // above.
    if (thing->moveType == DREVTHING_MOVE_PHYSICS)
        out->velocity = thing->physics.vel;
    out->bActor = thing->type == DREVTHING_ACTOR || thing->type == DREVTHING_PLAYER;
    // Head angles and eye offset exist only in the actor part of the record, so they are read only
    // for actors and players.
    if (out->bActor) {
        out->headAngles = thing->actor.headAngles;
        out->eyeOffset = thing->actor.eyeOffset;
    }
    // A pointer into the thing's render object, not a copy of the node matrices.
    out->firstNode = thing->renderObj.aNodeMatrices;
    return true;
}

drevSectorRec* drevCamera_TraceSector(drevSectorRec* sector, const rendVector3* from, const rendVector3* to)
{
    if (!sector)
        return nullptr;
    // The trace may shorten its end point, so a local copy keeps the caller's target untouched;
    // only the reached sector comes back.
    rendVector3 end = *to;
    return drevCollide_TraceSector(sector, from, &end, kEyeRadius);
}

// Sweeps the eye sphere from `from` toward `to`, stepping the sector through each adjoin crossed,
// and pulls `to` back to the first blocking hit. For example, from (0,0,0) to (10,0,0) with a wall
// at distance 4, `to` becomes (4,0,0).
drevSectorRec* drevCamera_PullIn(drevSectorRec* sector, const rendVector3* from, rendVector3* to)
{
    if (!sector)
        return nullptr;
    rendVector3 dir = {to->x - from->x, to->y - from->y, to->z - from->z};
    const float length = rendVector_Normalize3InPlace(&dir);
    // The negated test also turns a NaN length back, leaving `to` and the sector as given.
    if (!(length > 0.0f))
        return sector;
    drevCollide_Search(sector, nullptr, from, &dir, length, kEyeRadius, kPullInSearch | DREVSEARCH_NEIGHBOURS);
    for (drevCollideHit* hit = drevCollide_NextHit(); hit; hit = drevCollide_NextHit()) {
        // Crossings never stop the camera; they only change the sector it is in.
        if (hit->flags & DREVHIT_CROSSING) {
            if (hit->surface && hit->surface->adjoin && hit->surface->adjoin->sector)
                sector = hit->surface->adjoin->sector;
            continue;
        }
        // Items, weapons and things touched at distance zero (already overlapping the start) are
        // passed over rather than pulling the camera in.
        if ((hit->flags & DREVHIT_THING) && hit->thing &&
            (hit->thing->type == DREVTHING_ITEM || hit->thing->type == DREVTHING_WEAPON || hit->distance == 0.0f))
            continue;
        *to = {from->x + dir.x * hit->distance, from->y + dir.y * hit->distance, from->z + dir.z * hit->distance};
        break;
    }
    // Every search level opened above must be closed, whether or not a hit stopped the loop.
    drevCollide_EndSearch();
    return sector;
}
