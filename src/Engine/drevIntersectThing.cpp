// Sweeps against things: their bounding sphere, the spheres of their model's
// nodes (tree mode) and their model's faces (face mode).
#include "Engine/drevIntersect.h"
#include "Engine/drevIntersectMath.h"
#include "Render/rendMatrix.h"
#include "Render/rendModel.h"
#include "Render/rendThing.h"
#include "World/drevThing.h"

#include <cfloat>

using namespace drevVec;

namespace {

// collideType values for node-sphere and model-face tests; any other value uses the bounding
// sphere alone.
constexpr int kCollideTree = 2;
constexpr int kCollideFaces = 3;

rendModel* ModelOf(drevThingRec* thing)
{
    return thing->renderObj.type == RENDTHING_MODEL ? thing->renderObj.model : nullptr;
}

// The thing's own geoset overrides the model's current one when it is 0 or more. Either way, an
// index outside the model gives -1, which callers treat as no geometry.
int GeosetOf(const drevThingRec* thing, const rendModel* model)
{
    int g = thing->renderObj.geoset >= 0 ? thing->renderObj.geoset : model->curGeoset;
    return (g >= 0 && g < model->numGeosets) ? g : -1;
}

rendMatrix34 FrameOf(const drevThingRec* thing)
{
    rendMatrix34 frame = thing->orient;
    frame.pos = thing->position;
    return frame;
}

// The model's faces swept in its own frame; the normal comes back in the world.
int SweepFaces(drevThingRec* owner, const rendVector3* s, const rendVector3* dir, float dist, float r, float* t,
               rendMesh** meshOut, rendFace** faceOut, rendVector3* normal)
{
    rendModel* model = ModelOf(owner);
    int g = model ? GeosetOf(owner, model) : -1;
    if (g < 0)
        return 0;
    // The path is moved into the model's frame rather than the faces into the world. dist and r
    // carry over unchanged, which holds only while the frame has no scale.
    rendMatrix34 frame = FrameOf(owner), inverse;
    rendMatrix_InvertOrtho(&inverse, &frame);
    rendVector3 ls, ld;
    rendMatrix_TransformPoint(&ls, s, &inverse);
    rendMatrix_RotateVector(&ld, dir, &inverse);
    float best = dist;
    int kind = 0;
    rendFace* bestFace = nullptr;
    rendMesh* bestMesh = nullptr;
    rendVector3 bestNormal{};
    const rendGeoset& geoset = model->aGeosets[g];
    for (int m = 0; m < geoset.numMeshes; m++) {
        rendMesh* mesh = &geoset.aMeshes[m];
        rendFace* f = nullptr;
        rendVector3 n;
        // best is shared across meshes and each face is searched only up to it. A mesh that
        // returns a kind therefore holds the nearest contact so far, and the last such mesh wins.
        int k = drevIntersect_SweepSphereMesh(&ls, &ld, dist, r, mesh, &best, &f, &n);
        if (!k)
            continue;
        kind = k;
        bestFace = f;
        bestMesh = mesh;
        bestNormal = n;
    }
    if (!kind)
        return 0;
    // Only the normal goes back to world space; normal must not be null.
    rendMatrix_RotateVector(normal, &bestNormal, &frame);
    *t = best;
    if (meshOut)
        *meshOut = bestMesh;
    if (faceOut)
        *faceOut = bestFace;
    return kind;
}

} // namespace

// Walks the node tree depth-first. A node carrying a mesh of the current geoset becomes a sphere
// at its world position, with three quarters of the mesh radius, swept with overlap allowed. *best
// falls to each nearer contact and centre follows that node. Returns 1 when some node in the
// subtree lowered *best.
int drevIntersect_SweepSphereNodes(rendHierarchyNode* node, const rendVector3* s, const rendVector3* dir, float dist,
                                   float r, drevThingRec* thing, float* best, rendVector3* centre, uint32_t flags)
{
    if (!node)
        return 0;
    rendModel* model = ModelOf(thing);
    if (!model)
        return 0;
    int bHit = 0;
    int g = GeosetOf(thing, model);
    if (node->meshIndex >= 0 && g >= 0 && node->meshIndex < model->aGeosets[g].numMeshes) {
        rendMatrix34 frame = FrameOf(thing), nodeMatrix;
        if (rendModel_GetNodeMatrix(&thing->renderObj, &frame, node->index, &nodeMatrix)) {
            float radius = 0.75f * model->aGeosets[g].aMeshes[node->meshIndex].radius;
            float t;
            if (drevIntersect_SweepSphereSphere(s, dir, dist, r, &nodeMatrix.pos, radius, &t, 1, flags) && t < *best) {
                *best = t;
                if (centre)
                    *centre = nodeMatrix.pos;
                bHit = 1;
            }
        }
    }
    for (rendHierarchyNode* child = node->firstChild; child; child = child->nextSibling) {
        // A hidden child is skipped along with its whole subtree; the node passed in is never
        // checked for hiding.
        bool bHidden = thing->renderObj.aNodeHidden && child->index >= 0 && child->index < model->numNodes &&
                       thing->renderObj.aNodeHidden[child->index];
        if (!bHidden && drevIntersect_SweepSphereNodes(child, s, dir, dist, r, thing, best, centre, flags))
            bHit = 1;
    }
    return bHit;
}

int drevIntersect_SweepSphereThing(drevThingRec* mover, const rendVector3* s, const rendVector3* dir, float dist, float r,
                                   drevThingRec* thing, uint32_t flags, float* t, rendMesh** mesh, rendFace** face,
                                   rendVector3* normal)
{
    bool bFace = false, bTree = false;
    // SPHERE_ONLY keeps both bounding spheres. Otherwise either thing using tree or face mode
    // switches the test to that model, and tree wins when both modes apply.
    if (!(flags & DREVINTERSECT_SPHERE_ONLY)) {
        bFace = thing->collideType == kCollideFaces || (mover && mover->collideType == kCollideFaces);
        bTree = thing->collideType == kCollideTree || (mover && mover->collideType == kCollideTree);
    }
    float size = thing->collideSize;
    float moverRadius = r;
    // In tree mode the thing's tree size replaces its collide size. If only the mover is in tree
    // mode the two radii trade places, leaving their sum at r plus the mover's tree size.
    if (bTree) {
        if (thing->collideType == kCollideTree)
            size = thing->treeSize;
        else if (mover) {
            size = r;
            moverRadius = mover->treeSize;
        }
    }
    float hitT;
    // The bounding spheres are tested first, and overlap at the start is allowed only when a model
    // test follows.
    if (!drevIntersect_SweepSphereSphere(s, dir, dist, moverRadius, &thing->position, size, &hitT, bFace || bTree, flags))
        return 0;
    if (mesh)
        *mesh = nullptr;
    if (face)
        *face = nullptr;
    if (!bFace && !bTree) {
        // In plain mode the normal runs from the thing's centre to the swept centre at contact;
        // *normal must not be null.
        rendVector3 n = Sub(AddScaled(*s, *dir, hitT), thing->position);
        Normalize(&n);
        *normal = n;
        *t = hitT;
        return 1;
    }
    // The model of whichever of the two is in the mode; for the mover's model
    // the other thing's sphere is swept back toward it.
    int mode = bTree ? kCollideTree : kCollideFaces;
    // When the thing has the mode, or there is no mover, its own model is swept as given.
    // Otherwise the mover's model is hit by the thing's sphere, starting from the thing's position
    // and moving the opposite way, and the normal is flipped back afterwards.
    bool bOwn = thing->collideType == mode || !mover;
    drevThingRec* owner = bOwn ? thing : mover;
    rendVector3 start = bOwn ? *s : thing->position;
    rendVector3 sweepDir = bOwn ? *dir : Scale(*dir, -1.0f);
    float sweepR = bOwn ? r : thing->collideSize;
    rendVector3 n;
    float best;
    if (bTree) {
        best = FLT_MAX;
        rendVector3 centre{};
        rendModel* model = ModelOf(owner);
        if (!model || !model->aNodes ||
            !drevIntersect_SweepSphereNodes(&model->aNodes[0], &start, &sweepDir, dist, sweepR, owner, &best, &centre, flags))
            return 0;
        // The normal runs from the hit node's centre to the swept sphere's centre at contact, with
        // best starting at FLT_MAX so any node contact lowers it.
        n = Sub(AddScaled(start, sweepDir, best), centre);
        Normalize(&n);
        if (!bOwn)
            n = Scale(n, -1.0f);
        *normal = n;
        *t = best;
        return 1;
    }
    int kind = SweepFaces(owner, &start, &sweepDir, dist, sweepR, &best, mesh, face, &n);
    if (!kind)
        return 0;
    if (!bOwn)
        n = Scale(n, -1.0f);
    *normal = n;
    *t = best;
    // Face-mode hits add bit 1 to the kind: a face contact returns 5, an edge 9, a corner 17. Tree
    // hits return plain 1.
    return kind | 1;
}
