// What the cameras read of their focus thing, and the collision queries that
// keep a camera out of walls.
#include "Engine/drevCamera.h"

#include "Engine/drevCollide.h"
#include "World/drevThing.h"

namespace {
constexpr float kEyeRadius = 0.02f;
}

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
    out->orient.pos = {0.0f, 0.0f, 0.0f};
    if (thing->moveType == DREVTHING_MOVE_PHYSICS)
        out->velocity = thing->physics.vel;
    out->bActor = thing->type == DREVTHING_ACTOR || thing->type == DREVTHING_PLAYER;
    if (out->bActor) {
        out->headAngles = thing->actor.headAngles;
        out->eyeOffset = thing->actor.eyeOffset;
    }
    out->firstNode = thing->renderObj.aNodeMatrices;
    return true;
}

drevSectorRec* drevCamera_TraceSector(drevSectorRec* sector, const rendVector3* from, const rendVector3* to)
{
    if (!sector)
        return nullptr;
    rendVector3 end = *to;
    return drevCollide_TraceSector(sector, from, &end, kEyeRadius);
}

// Until the collision search is here the eye is not pulled in front of what
// stands between it and its focus; only its sector is followed.
drevSectorRec* drevCamera_PullIn(drevSectorRec* sector, const rendVector3* from, rendVector3* to)
{
    return drevCamera_TraceSector(sector, from, to);
}
