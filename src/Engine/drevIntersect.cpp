/*
 * Tests a sphere of radius r whose centre moves from s along a unit direction dir for up to dist,
 * and checks whether a sphere sits inside a sector. The plane sweep is the base: the face and
 * adjoin sweeps call it for the first touch and then bound the contact by the polygon. That bound
 * comes from a 2D edge test on the two axes the face is flattened onto; when the contact lies
 * outside some edges but within r of them, a search for the nearest edge or corner decides. Mesh
 * and model sweeps thread a shared best distance through the face sweep, so later faces are only
 * searched up to the nearest contact so far. Radius 0 turns the sweeps into rays.
 */
#include "Engine/drevIntersect.h"

#include "Engine/drevIntersectMath.h"
#include "Render/rendFace.h"
#include "Render/rendModel.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevWorld.h"

#include <cmath>

using namespace drevVec;

// Strict test on all three axes, with no touching allowed. For a box spanning x 0 to 10 and p.x 5,
// r 4 passes (1 > 0, 9 < 10) but r 5 fails. A sector without the collide-box flag always gives 0.
int drevIntersect_IsSphereInCollideBox(const rendVector3* p, float r, const drevSectorRec* sector)
{
    if (!(sector->flags & DREVSECTOR_HAS_COLLIDE_BOX))
        return 0;
    const rendVector3& lo = sector->collideBoxMin;
    const rendVector3& hi = sector->collideBoxMax;
    return p->x - r > lo.x && p->x + r < hi.x && p->y - r > lo.y && p->y + r < hi.y && p->z - r > lo.z &&
           p->z + r < hi.z;
}

// Only solid surfaces and surfaces joined by a passable adjoin bound the sector; other surfaces
// are ignored. A collide-box hit answers 1 at once. A sector with no world or no surface array is
// taken to contain any sphere.
int drevIntersect_IsSphereInSector(const rendVector3* p, float r, const drevSectorRec* sector)
{
    if (!p || !sector)
        return 0;
    if (drevIntersect_IsSphereInCollideBox(p, r, sector))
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
        // d is the centre's snapped signed distance from the plane through the surface's first
        // corner. The centre must lie at least r on the normal's side of every bounding plane, and
        // touching passes: with r 1, d 0.5 gives 0 while d 1 goes on.
        if (r > d)
            return 0;
    }
    return 1;
}

// The plane is one-sided, so a start behind it, even one overlapping it, never touches it. e is
// the gap between the sphere's surface and the plane.
int drevIntersect_SweepSpherePlane(const rendVector3* s, const rendVector3* dir, float dist, float r, const rendVector3* n,
                                   const rendVector3* v, float* t, uint32_t flags)
{
    float f = drevIntersect_Snap(Dot(Sub(*s, *v), *n));
    if (f < 0.0f)
        return 0;
    float e = f - r;
    if (e > dist)
        return 0;
    // The sphere already overlaps the plane at the start: t is 0, or for a blast the centre's
    // distance from the plane.
    if (e < 0.0f) {
        *t = (flags & DREVINTERSECT_BLAST) ? f : 0.0f;
        return 1;
    }
    float l = -Dot(*dir, *n);
    // l is how much of each unit moved along dir closes the gap, and 0 or less means moving
    // parallel or away. Example: f 5 and r 1 give e 4. Moving straight at the plane (l 1) with
    // dist 10, the sphere touches at t 4. At l 0.5 and dist 6 it would need 8 units, so the result
    // is 0.
    if (l <= 0.0f || l * dist < e)
        return 0;
    float hit = e / l;
    *t = hit < 0.0f ? 0.0f : hit;
    return 1;
}

namespace {

// The two axes a polygon is projected on: those of the plane most facing its
// normal, ordered so that inside stays on the same side of every edge.
void drevIntersect_ProjectionAxes(const rendVector3& n, int* a, int* b)
{
    float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    int k;
    // Ties between x and y drop y, and any tie with z as the largest drops z. For example, n (0.6,
    // 0.6, 0.5) drops y and n (0.5, 0.5, 0.7) drops z. A zero or NaN component along the dropped
    // axis swaps the pair, as a negative one does.
    if (ax > ay && ax > az) {
        k = 0;
        *a = 2;
        *b = 1;
    } else if (ay >= ax && ay > az) {
        k = 1;
        *a = 0;
        *b = 2;
    } else {
        k = 2;
        *a = 1;
        *b = 0;
    }
    float nk = k == 0 ? n.x : (k == 1 ? n.y : n.z);
    if (!(nk > 0.0f)) {
        int swap = *a;
        *a = *b;
        *b = swap;
    }
}

inline float drevIntersect_Axis(const rendVector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

} // namespace

int drevIntersect_PointInPolygon(const rendVector3* p, float r, const rendFace* face, const rendVector3* aVertices,
                                 uint32_t* mask)
{
    if (mask)
        *mask = 0;
    int a, b;
    drevIntersect_ProjectionAxes(face->normal, &a, &b);
    int count = face->numVertices;
    for (int i = 0; i < count; i++) {
        const rendVector3& vi = aVertices[face->aVertIdx[i]];
        const rendVector3& vj = aVertices[face->aVertIdx[(i + 1) % count]];
        float ea = drevIntersect_Axis(vj, a) - drevIntersect_Axis(vi, a);
        float eb = drevIntersect_Axis(vj, b) - drevIntersect_Axis(vi, b);
        float da = drevIntersect_Axis(*p, a) - drevIntersect_Axis(vi, a);
        float db = drevIntersect_Axis(*p, b) - drevIntersect_Axis(vi, b);
        // 2D cross product of edge vi to vi+1 (wrapping to corner 0) with p. c >= 0 is the inside
        // side, so a point on an edge counts as in.
        float c = da * eb - db * ea;
        if (c >= 0.0f)
            continue;
        // Outside an edge, radius 0 or a null mask ends the test with 0. Otherwise -c/len is p's
        // distance from that edge's line in the projected plane. For example, c -0.3 on an edge of
        // length 1 is 0.3 away: the edge is marked for r 0.5 and rejected for r 0.2. A zero-length
        // edge that p lies outside of rejects.
        if (r == 0.0f || !mask)
            return 0;
        float len = std::sqrt(ea * ea + eb * eb);
        if (len == 0.0f || -c / len > r)
            return 0;
        if (i < 32)
            *mask |= 1u << i;
    }
    return 1;
}

int drevIntersect_NearestEdgeOrVertex(const rendVector3* p, float r, const rendFace* face, const rendVector3* aVertices,
                                      uint32_t mask, rendVector3* nearest)
{
    // Starts above r, so the first candidate within r always wins; later ties keep the earlier
    // edge because the comparison is strict.
    float best = r + 1.0f;
    int kind = DREVINTERSECT_NONE;
    rendVector3 bestPoint{};
    int count = face->numVertices;
    for (int i = 0; i < count && i < 32; i++) {
        if (!(mask & (1u << i)))
            continue;
        const rendVector3& vi = aVertices[face->aVertIdx[i]];
        const rendVector3& vj = aVertices[face->aVertIdx[(i + 1) % count]];
        rendVector3 u = Sub(vj, vi);
        // A zero-length edge leaves u zero, which gives w 0 and vi reported as an edge point.
        float len = Normalize(&u);
        float w = Dot(Sub(*p, vi), u);
        if (w < -r || w - r > len)
            continue;
        rendVector3 point;
        int pointKind;
        if (w >= 0.0f && w <= len) {
            point = AddScaled(vi, u, w);
            pointKind = DREVINTERSECT_EDGE;
        } else {
            // Past an end the nearest point is that corner. Take the edge from 0 to 2 on x, p (3,
            // 0.1, 0) and r 1.5: w is 3, which is past len 2, so vj at distance about 1.005 is a
            // vertex contact.
            point = w < 0.0f ? vi : vj;
            pointKind = DREVINTERSECT_VERTEX;
        }
        float f = Len(Sub(point, *p));
        if (f <= r && f < best) {
            best = f;
            kind = pointKind;
            bestPoint = point;
        }
    }
    if (nearest && kind)
        *nearest = bestPoint;
    return kind;
}

// The sphere's centre at the plane contact is dropped onto the plane and checked against the
// polygon with r as tolerance. Returns the contact kind; *t and *normal are written only on a hit.
int drevIntersect_SweepSphereFace(const rendVector3* s, const rendVector3* dir, float dist, float r, const rendFace* face,
                                  const rendVector3* aVertices, float* t, rendVector3* normal, uint32_t flags)
{
    if (face->numVertices <= 0)
        return 0;
    const rendVector3& n = face->normal;
    const rendVector3& v0 = aVertices[face->aVertIdx[0]];
    float hit;
    if (!drevIntersect_SweepSpherePlane(s, dir, dist, r, &n, &v0, &hit, flags))
        return 0;
    // Without BLAST, only a sphere moving into the front of the face counts, so one overlapping it
    // while moving away or sideways is let through.
    if (!(flags & DREVINTERSECT_BLAST) && Dot(*dir, n) >= 0.0f)
        return 0;
    rendVector3 c = hit != 0.0f ? AddScaled(*s, *dir, hit) : *s;
    float off = drevIntersect_Snap(Dot(Sub(c, v0), n));
    if (off != 0.0f)
        c = AddScaled(c, n, -off);
    uint32_t mask;
    if (!drevIntersect_PointInPolygon(&c, r, face, aVertices, &mask))
        return 0;
    int kind = DREVINTERSECT_FACE;
    rendVector3 nearest{};
    if (mask) {
        kind = drevIntersect_NearestEdgeOrVertex(&c, r, face, aVertices, mask, &nearest);
        if (!kind)
            return 0;
    }
    *t = hit;
    // An edge or corner contact's normal points from that point back to the start s, not to the
    // contact centre.
    if (normal) {
        if (kind == DREVINTERSECT_FACE) {
            *normal = n;
        } else {
            *normal = Sub(*s, nearest);
            Normalize(normal);
        }
    }
    return kind;
}

// For a sphere, any touch of the adjoin's plane counts whatever the polygon is. A ray (r 0) must
// also cross inside the polygon, with no tolerance.
int drevIntersect_SweepSphereAdjoin(const rendVector3* s, const rendVector3* dir, float dist, float r, const rendFace* face,
                                    const rendVector3* aVertices, float* t, uint32_t flags)
{
    if (face->numVertices <= 0)
        return 0;
    float hit;
    if (!drevIntersect_SweepSpherePlane(s, dir, dist, r, &face->normal, &aVertices[face->aVertIdx[0]], &hit, flags))
        return 0;
    if (r == 0.0f) {
        rendVector3 c = AddScaled(*s, *dir, hit);
        if (!drevIntersect_PointInPolygon(&c, 0.0f, face, aVertices, nullptr))
            return 0;
    }
    *t = hit;
    return DREVINTERSECT_FACE;
}

int drevIntersect_SweepSphereSphere(const rendVector3* s, const rendVector3* dir, float dist, float r, const rendVector3* c,
                                    float rc, float* t, int bAllowOverlap, uint32_t flags)
{
    float e = r + rc;
    rendVector3 q = Sub(*c, *s);
    if (dist != 0.0f) {
        float w = Dot(*dir, q);
        // The path case applies when the centre's projection w lies between 0 and dist + e, and f
        // is the centre's distance from the line of travel. Example: s at the origin, dir +x, c
        // (5, 3, 0), r 1 and rc 4 give e 5, w 5 and f 3. Entry is then 5 - 4 = 1, so t is 1 when
        // dist is at least 1, and a negative entry clamps to 0.
        if (w >= 0.0f && w <= dist + e) {
            float f = Len(AddScaled(q, *dir, -w));
            if (f >= e)
                return 0;
            float entry = w - std::sqrt(e * e - f * f);
            if (entry < 0.0f) {
                *t = 0.0f;
                return 1;
            }
            if (entry > dist)
                return 0;
            *t = entry;
            return 1;
        }
        // With the target behind the start or past reach, only an overlap already at the start can
        // count, and only when bAllowOverlap is set. dist 0 always goes to that static test, which
        // reports 0, or for a blast the distance between the centres.
        if (!bAllowOverlap)
            return 0;
    }
    float h = Len(q);
    if (h >= e)
        return 0;
    *t = (flags & DREVINTERSECT_BLAST) ? h : 0.0f;
    return 1;
}

// *best is read and written, so each face is searched only up to the nearest contact so far.
// Returns the kind taken in this call, or DREVINTERSECT_NONE when no face reached *best.
int drevIntersect_SweepSphereMesh(const rendVector3* s, const rendVector3* dir, float dist, float r, const rendMesh* mesh,
                                  float* best, rendFace** face, rendVector3* normal)
{
    int bestKind = DREVINTERSECT_NONE;
    float bestHeadOn = 1.0f;
    for (int i = 0; i < mesh->numFaces; i++) {
        rendFace* f = &mesh->aFaces[i];
        float t;
        rendVector3 n;
        float reach = *best < dist ? *best : dist;
        int kind = drevIntersect_SweepSphereFace(s, dir, reach, r, f, mesh->aVertices, &t, &n, 0);
        if (!kind)
            continue;
        float headOn = Dot(*dir, f->normal);
        bool bTake = bestKind == DREVINTERSECT_NONE || t < *best;
        // At an equal distance, a face contact beats an earlier edge or corner one. Otherwise the
        // contact whose face meets dir more squarely (smaller dot) wins.
        if (!bTake && t == *best)
            bTake = (kind == DREVINTERSECT_FACE && bestKind != DREVINTERSECT_FACE) || headOn < bestHeadOn;
        if (!bTake)
            continue;
        *best = t;
        bestKind = kind;
        bestHeadOn = headOn;
        if (face)
            *face = f;
        if (normal)
            *normal = n;
    }
    return bestKind;
}

int drevIntersect_PointInFace(const rendVector3* p, float r, const rendFace* face, const rendVector3* aVertices)
{
    uint32_t mask;
    if (!drevIntersect_PointInPolygon(p, r, face, aVertices, &mask))
        return DREVINTERSECT_NONE;
    if (!mask)
        return DREVINTERSECT_FACE;
    return drevIntersect_NearestEdgeOrVertex(p, r, face, aVertices, mask, nullptr);
}

// Treats every surface as an unbounded plane, shrinking the reach to the nearest touch so far.
// Returns dist unchanged when nothing is touched.
float drevIntersect_SweepSphereSurfaces(const rendVector3* s, const rendVector3* dir, float dist, float r,
                                        const drevSurfaceRec* aSurfaces, int count, const rendVector3* aVertices)
{
    float best = dist;
    for (int i = 0; i < count; i++) {
        const rendFace& f = aSurfaces[i].face;
        if (f.numVertices <= 0)
            continue;
        float t;
        if (drevIntersect_SweepSpherePlane(s, dir, best, r, &f.normal, &aVertices[f.aVertIdx[0]], &t, 0) && t < best)
            best = t;
    }
    return best;
}

// A null model or a geoset out of range gives 0 and leaves *best untouched. Meshes share *best, so
// the kind returned is that of the last mesh that found a contact no farther than the best so far.
int drevIntersect_SweepSphereModel(const rendVector3* s, const rendVector3* dir, float dist, float r, const rendModel* model,
                                   int geoset, float* best, rendFace** face, rendVector3* normal)
{
    if (!model || geoset < 0 || geoset >= model->numGeosets)
        return 0;
    int kind = 0;
    const rendGeoset& g = model->aGeosets[geoset];
    for (int m = 0; m < g.numMeshes; m++) {
        int k = drevIntersect_SweepSphereMesh(s, dir, dist, r, &g.aMeshes[m], best, face, normal);
        if (k)
            kind = k;
    }
    return kind;
}
