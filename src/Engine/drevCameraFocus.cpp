// What the cameras read of their focus thing, and the collision queries that
// keep a camera out of walls.
#include "Engine/drevCamera.h"

bool drevCamera_ReadFocus(const drevThingRec* thing, drevCameraFocus* out)
{
    (void)thing;
    *out = {};
    return false;
}

drevSectorRec* drevCamera_TraceSector(drevSectorRec* sector, const rendVector3* from, const rendVector3* to)
{
    (void)from;
    (void)to;
    return sector;
}

drevSectorRec* drevCamera_PullIn(drevSectorRec* sector, const rendVector3* from, rendVector3* to)
{
    (void)from;
    (void)to;
    return sector;
}
