// Intersection tests under every movement and sight test: a sphere swept from
// a start point along a unit direction over a distance, against a plane, a
// convex polygon with its edges and corners, an adjoin, another sphere, the
// node spheres and faces of a model, and whether a sphere lies in a sector.
#pragma once
#include <cstdint>

#include "Render/rendVector.h"

struct drevSectorRec;
struct drevSurfaceRec;
struct drevThingRec;
struct rendFace;
struct rendMesh;
struct rendModel;
struct rendHierarchyNode;

// Magnitudes this small count as zero before a sign test.
constexpr float DREVINTERSECT_SNAP = 0.00001f;

inline float drevIntersect_Snap(float value) { return (value <= DREVINTERSECT_SNAP && value >= -DREVINTERSECT_SNAP) ? 0.0f : value; }

// Contact kinds of the polygon tests (the same bits as the search's hit flags).
enum : int {
    DREVINTERSECT_NONE = 0,
    DREVINTERSECT_FACE = 0x4,
    DREVINTERSECT_EDGE = 0x8,
    DREVINTERSECT_VERTEX = 0x10,
};

// Search flags the tests themselves look at.
enum : uint32_t {
    DREVINTERSECT_SPHERE_ONLY = 0x80,
    DREVINTERSECT_BLAST = 0x400,
};

// 1 when a sphere of radius r at p lies inside the sector's solid and
// passable surfaces (or strictly inside its collide box), else 0.
int drevIntersect_IsSphereInSector(const rendVector3* p, float r, const drevSectorRec* sector);

// Sphere against the plane through v with unit normal n; on contact *t is
// the distance along dir at which the sphere first touches it.
int drevIntersect_SweepSpherePlane(const rendVector3* s, const rendVector3* dir, float dist, float r, const rendVector3* n,
                                   const rendVector3* v, float* t, uint32_t flags);
// 1 when p lies in the polygon or within r of it; bit i of *mask marks each
// edge i that p lies outside of (faces of more than 32 corners never set
// bits beyond 31).
int drevIntersect_PointInPolygon(const rendVector3* p, float r, const rendFace* face, const rendVector3* aVertices,
                                 uint32_t* mask);
int drevIntersect_NearestEdgeOrVertex(const rendVector3* p, float r, const rendFace* face, const rendVector3* aVertices,
                                      uint32_t mask, rendVector3* nearest);
int drevIntersect_SweepSphereFace(const rendVector3* s, const rendVector3* dir, float dist, float r, const rendFace* face,
                                  const rendVector3* aVertices, float* t, rendVector3* normal, uint32_t flags);
int drevIntersect_SweepSphereAdjoin(const rendVector3* s, const rendVector3* dir, float dist, float r, const rendFace* face,
                                    const rendVector3* aVertices, float* t, uint32_t flags);
int drevIntersect_SweepSphereSphere(const rendVector3* s, const rendVector3* dir, float dist, float r, const rendVector3* c,
                                    float rc, float* t, int bAllowOverlap, uint32_t flags);
int drevIntersect_SweepSphereMesh(const rendVector3* s, const rendVector3* dir, float dist, float r, const rendMesh* mesh,
                                  float* best, rendFace** face, rendVector3* normal);
int drevIntersect_SweepSphereNodes(rendHierarchyNode* node, const rendVector3* s, const rendVector3* dir, float dist, float r,
                                   drevThingRec* thing, float* best, rendVector3* centre, uint32_t flags);
// Hit flags (0 none; 1, or 1 | kind for a face contact) of a sweep against a thing.
int drevIntersect_SweepSphereThing(drevThingRec* mover, const rendVector3* s, const rendVector3* dir, float dist, float r,
                                   drevThingRec* thing, uint32_t flags, float* t, rendMesh** mesh, rendFace** face,
                                   rendVector3* normal);

// Kept for tools.
int drevIntersect_PointInFace(const rendVector3* p, float r, const rendFace* face, const rendVector3* aVertices);
float drevIntersect_SweepSphereSurfaces(const rendVector3* s, const rendVector3* dir, float dist, float r,
                                        const drevSurfaceRec* aSurfaces, int count, const rendVector3* aVertices);
int drevIntersect_SweepSphereModel(const rendVector3* s, const rendVector3* dir, float dist, float r, const rendModel* model,
                                   int geoset, float* best, rendFace** face, rendVector3* normal);
