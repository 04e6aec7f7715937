#include "Engine/drevIntersect.h"

#include "Engine/drevMain.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevWorld.h"

static bool drevIntersect_InsideCollideBox(const rendVector3* p, float r, const drevSectorRec* sector)
{
    if (!(sector->flags & DREVSECTOR_HAS_COLLIDE_BOX))
        return false;
    const rendVector3& lo = sector->collideBoxMin;
    const rendVector3& hi = sector->collideBoxMax;
    return p->x - r > lo.x && p->x + r < hi.x && p->y - r > lo.y && p->y + r < hi.y && p->z - r > lo.z &&
           p->z + r < hi.z;
}

int drevIntersect_IsSphereInSector(const rendVector3* p, float r, const drevSectorRec* sector)
{
    if (!p || !sector)
        return 0;
    if (drevIntersect_InsideCollideBox(p, r, sector))
        return 1;
    const drevWorldRec* world = drevWorld_OfSector(sector);
    if (!world || !sector->firstSurface)
        return 1;
    for (int i = 0; i < sector->numSurfaces; i++) {
        const drevSurfaceRec* surface = &sector->firstSurface[i];
        bool bBounds = (surface->flags & DREVSURFACE_SOLID) ||
                       (surface->adjoin && (surface->adjoin->flags & DREVADJOIN_PASSABLE));
        if (!bBounds || surface->face.numVertices <= 0)
            continue;
        const rendVector3& v = world->aVertices[surface->face.aVertIdx[0]];
        const rendVector3& n = surface->face.normal;
        float d = drevIntersect_Snap((p->x - v.x) * n.x + (p->y - v.y) * n.y + (p->z - v.z) * n.z);
        if (r > d)
            return 0;
    }
    return 1;
}
