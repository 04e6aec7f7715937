// Render things: binding a host object's visual (model, sprite, particle
// cloud, polyline, camera or light), the draw dispatch by type, and the walk
// that turns node-relative matrices into world matrices down a model's tree.
#include "Render/rendThing.h"

#include <cstring>

#include "General/stdCore.h"
#include "Render/rendCore.h"
#include "Render/rendModel.h"
#include "Render/rendModelDraw.h"
#include "Render/rendParticle.h"
#include "Render/rendPolyline.h"
#include "Render/rendPuppet.h"
#include "Render/rendSprite.h"

namespace {

// Frees each node array that is set and nulls all three, so a later rebind or FreeContents finds
// nothing left to free.
void rendThing_FreeNodeArrays(rendThing* thing)
{
    if (thing->aNodeMatrices)
        stdPlatform_pHS->free(thing->aNodeMatrices);
    if (thing->aNodeExtraAngles)
        stdPlatform_pHS->free(thing->aNodeExtraAngles);
    if (thing->aNodeHidden)
        stdPlatform_pHS->free(thing->aNodeHidden);
    thing->aNodeMatrices = nullptr;
    thing->aNodeExtraAngles = nullptr;
    thing->aNodeHidden = nullptr;
}

// Returns a block of zero bytes, or null when the allocation fails; SetModel relies on this so
// that angles start at zero and every hide flag starts at 0, meaning shown.
void* rendThing_AllocZeroed(size_t size)
{
    void* block = stdPlatform_pHS->alloc(size);
    if (block)
        memset(block, 0, size);
    return block;
}

// One step of the recursive walk: on entry the node's slot holds its local matrix, and on exit it
// holds parent × translate(−parent pivot) × local × translate(node pivot). An index outside the
// model, or a depth past numNodes, ends the walk; this bounds the recursion even if node links
// form a cycle.
void rendThing_Accumulate(rendThing* thing, rendHierarchyNode* node, const rendMatrix34* parent, int depth)
{
    const rendModel* model = thing->model;
    int n = node->index;
    if (n < 0 || n >= model->numNodes || depth > model->numNodes)
        return;
    rendMatrix34 pivot, local;
    rendMatrix_BuildTranslate(&pivot, &node->pivot);
    rendMatrix_Multiply(&local, &thing->aNodeMatrices[n], &pivot);
    // Only a node with a parent undoes that parent's pivot; the root keeps just its own pivot
    // translation.
    if (node->parent) {
        rendVector3 back;
        rendVector_Neg3(&back, &node->parent->pivot);
        rendMatrix_BuildTranslate(&pivot, &back);
        rendMatrix34 tmp = local;
        rendMatrix_Multiply(&local, &pivot, &tmp);
    }
    // Overwrites the slot in place, so the local matrices must be written again before each walk;
    // a second walk without that would apply the parent chain twice.
    rendMatrix_Multiply(&thing->aNodeMatrices[n], parent, &local);
    rendHierarchyNode* child = node->firstChild;
    // Follows at most numChildren links along nextSibling and stops early at a null sibling. A
    // child with a non-zero hide flag is skipped with its whole subtree, so those slots keep their
    // local matrices.
    for (int i = 0; i < node->numChildren && child; i++, child = child->nextSibling) {
        if (child->index >= 0 && child->index < model->numNodes && thing->aNodeHidden[child->index] == 0)
            rendThing_Accumulate(thing, child, &thing->aNodeMatrices[n], depth + 1);
    }
}

} // namespace

rendThing* rendThing_New(void* owner)
{
    // The allocation is raw; Init zeroes the whole struct before any field is read.
    rendThing* thing = static_cast<rendThing*>(stdPlatform_pHS->alloc(sizeof(rendThing)));
    if (!thing)
        return nullptr;
    rendThing_Init(thing, owner);
    return thing;
}

int rendThing_Init(rendThing* thing, void* owner)
{
    // Zeroing clears the union pointer, node arrays, puppet, frame and flags; the non-zero
    // defaults follow.
    memset(thing, 0, sizeof(*thing));
    thing->type = RENDTHING_NONE;
    // celNum and geoset start at -1 rather than 0, the same values the Set functions reset them
    // to.
    thing->celNum = -1;
    thing->geoset = -1;
    // Wanted and current modes start equal: geometry 4, lighting 3, texture 2.
    thing->wantedGeometryMode = thing->curGeometryMode = 4;
    thing->wantedLightingMode = thing->curLightingMode = 3;
    thing->wantedTextureMode = thing->curTextureMode = 2;
    thing->owner = owner;
    return 1;
}

void rendThing_FreeContents(rendThing* thing)
{
    if (!thing)
        return;
    if (thing->type == RENDTHING_MODEL)
        rendThing_FreeNodeArrays(thing);
    rendPuppet_Free(thing->puppet);
    thing->puppet = nullptr;
}

void rendThing_Free(rendThing* thing)
{
    if (!thing)
        return;
    rendThing_FreeContents(thing);
    stdPlatform_pHS->free(thing);
}

int rendThing_SetModel(rendThing* thing, rendModel* model)
{
    rendThing_FreeNodeArrays(thing); // a thing bound again drops its old node arrays
    thing->type = RENDTHING_MODEL;
    thing->model = model;
    thing->geoset = -1;
    thing->frame = 0;
    // A model with no node array, or with numNodes of 0 or less, binds without node arrays and
    // still returns success.
    int n = model && model->aNodes ? model->numNodes : 0;
    if (n <= 0)
        return 1;
    thing->aNodeMatrices = static_cast<rendMatrix34*>(rendThing_AllocZeroed(sizeof(rendMatrix34) * (size_t)n));
    // On a failed allocation the arrays already allocated stay attached and are released by the
    // next rebind or by FreeContents.
    if (!thing->aNodeMatrices)
        return 0;
    thing->aNodeExtraAngles = static_cast<rendVector3*>(rendThing_AllocZeroed(sizeof(rendVector3) * (size_t)n));
    if (!thing->aNodeExtraAngles)
        return 0;
    thing->aNodeHidden = static_cast<int32_t*>(rendThing_AllocZeroed(sizeof(int32_t) * (size_t)n));
    if (!thing->aNodeHidden)
        return 0;
    // Writes each node's base matrix from its angles and position into the model itself, so every
    // thing bound to the same model rewrites the same matrices.
    for (int i = 0; i < n; i++) {
        rendHierarchyNode* node = &model->aNodes[i];
        rendMatrix_BuildRotateTranslate(&node->baseMatrix, &node->angles, &node->position);
    }
    return 1;
}

int rendThing_SetCamera(rendThing* thing, rendCamera* camera)
{
    thing->type = RENDTHING_CAMERA;
    thing->camera = camera;
    return 1;
}

int rendThing_SetLight(rendThing* thing, rendLight* light)
{
    thing->type = RENDTHING_LIGHT;
    thing->light = light;
    return 1;
}

int rendThing_SetSprite(rendThing* thing, rendSprite* sprite)
{
    thing->type = RENDTHING_SPRITE;
    thing->sprite = sprite;
    // Sprite and polyline binds both reset celNum to -1.
    thing->celNum = -1;
    return 1;
}

int rendThing_SetParticles(rendThing* thing, rendParticle* particles)
{
    thing->type = RENDTHING_PARTICLES;
    thing->particles = particles;
    return 1;
}

int rendThing_SetPolyline(rendThing* thing, rendPolyline* polyline)
{
    thing->type = RENDTHING_POLYLINE;
    thing->polyline = polyline;
    thing->celNum = -1;
    return 1;
}

int rendThing_Draw(rendThing* thing, const rendMatrix34* world)
{
    // Draws nothing and returns 0 when the maximum geometry mode is 0 or when no object is bound;
    // cameras, lights and unbound things reach the default case and also return 0.
    if (rendCore_maxGeometryMode == 0 || !thing || !thing->pObject)
        return 0;
    switch (thing->type) {
    case RENDTHING_MODEL:
        return rendModel_Draw(thing, world);
    case RENDTHING_SPRITE:
        return rendSprite_Draw(thing, world);
    case RENDTHING_PARTICLES:
        return rendParticle_Draw(thing, world);
    case RENDTHING_POLYLINE:
        return rendPolyline_Draw(thing, world);
    default:
        return 0;
    }
}

void rendThing_AccumulateNodeMatrices(rendThing* thing, rendHierarchyNode* node, const rendMatrix34* parent)
{
    // Checks every pointer that the walk dereferences, then starts at depth 0; the starting node
    // is walked even if its own hide flag is set, because only children are tested.
    if (!thing || !node || !parent || thing->type != RENDTHING_MODEL || !thing->model || !thing->aNodeMatrices)
        return;
    rendThing_Accumulate(thing, node, parent, 0);
}
