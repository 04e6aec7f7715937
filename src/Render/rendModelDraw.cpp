// Model drawing: frustum test, geoset and node matrices, mode caps, the
// lights that reach the model and each mesh, back-face culling, and each face
// through the face pipeline into the draw list with its lighting simplified.
#include "Render/rendModelDraw.h"

#include <cstring>

#include "General/stdCore.h"
#include "Render/rendCamera.h"
#include "Render/rendClip.h"
#include "Render/rendCore.h"
#include "Render/rendDrawList.h"
#include "Render/rendLight.h"
#include "Render/rendMaterial.h"
#include "Render/rendModel.h"
#include "Render/rendPrim3D.h"
#include "Render/rendPuppet.h"
#include "Render/rendSprite.h"
#include "Render/rendThing.h"

namespace {

// Working storage of the model being drawn: one set, main thread only.
struct rendModelDrawState {
    // Set by rendModel_Draw before the node walk starts. Because the state has static storage,
    // this is null until the first model is drawn, and rendModel_DrawNode does nothing while it is
    // null.
    rendModel* model;
    rendThing* thing;
    // Already checked by rendModel_Draw against numGeosets and RENDMODEL_MAX_GEOSETS, so the
    // helpers index aGeosets with it without testing again.
    int geoset;
    // The thing's current modes, each capped by the renderer's maximum. Each mesh mode is then
    // capped by these, and each face mode by the mesh result.
    int capGeometry;
    int capLighting;
    int capTexture;
    // Never more than RENDCAMERA_MAX_LIGHTS, because the camera's light count is clamped before
    // the loop that fills these arrays.
    int numThingLights;
    rendLight* apThingLights[RENDCAMERA_MAX_LIGHTS];
    rendVector3 aThingLightPositions[RENDCAMERA_MAX_LIGHTS];
    // the mesh being drawn
    rendMesh* mesh;
    // Nonzero sends every face of the mesh through frustum clipping. Zero comes only from the mesh
    // sphere test and lets faces be copied unclipped.
    int clip;
    int meshGeometry;
    int meshLighting;
    int meshTexture;
    int numMeshLights;
    rendLight* apMeshLights[RENDCAMERA_MAX_LIGHTS];
    rendVector3 aMeshLightPositions[RENDCAMERA_MAX_LIGHTS];
    rendVector3 aMeshLightDirections[RENDCAMERA_MAX_LIGHTS];
    // Mesh vertices in camera space, indexed by the faces' vertex indices. rendModel_DrawMesh
    // refuses meshes with more than RENDMODEL_MAX_VERTICES vertices before it fills this.
    rendVector3 aCameraVertices[RENDMODEL_MAX_VERTICES];
    // The camera eye moved into the current mesh's frame, so the back-face test can use the
    // untransformed face normals.
    rendVector3 eye;
    rendVector3 aClipped[RENDCLIP_MAX_CORNERS];
};

// One shared instance. rendModel_DrawMesh and rendModel_DrawFace read fields left by earlier
// calls, so calls must come in the order draw, node, mesh, face.
rendModelDrawState rendModelDraw_state;

int rendModelDraw_Min(int a, int b) { return a < b ? a : b; }

// Squared distance, so reach tests compare against reach squared and need no square root.
float rendModelDraw_Dist2(const rendVector3* a, const rendVector3* b)
{
    rendVector3 d;
    rendVector_Sub3(&d, a, b);
    return rendVector_Dot3(&d, &d);
}

// Keeps the camera lights whose range overlaps the model's bounding sphere at the world position,
// with their positions copied. For example, model radius 2 and light range 3 give a reach of 5, so
// the light is kept when the squared distance is below 25. No lights are kept when the lighting
// cap is 1 or less.
void rendModelDraw_GatherThingLights(const rendMatrix34* world)
{
    auto& s = rendModelDraw_state;
    s.numThingLights = 0;
    if (s.capLighting <= 1)
        return;
    const rendCamera* camera = rendCamera_pCurrent;
    unsigned int n = camera->numLights < (unsigned int)RENDCAMERA_MAX_LIGHTS ? camera->numLights : (unsigned int)RENDCAMERA_MAX_LIGHTS;
    for (unsigned int i = 0; i < n; i++) {
        rendLight* light = camera->aLights[i];
        if (!light)
            continue;
        float reach = s.model->radius + light->range;
        if (rendModelDraw_Dist2(&camera->aLightPositions[i], &world->pos) < reach * reach) {
            s.apThingLights[s.numThingLights] = light;
            s.aThingLightPositions[s.numThingLights] = camera->aLightPositions[i];
            s.numThingLights++;
        }
    }
}

// Lights of the thing's list that reach the mesh, moved into the mesh frame.
void rendModelDraw_GatherMeshLights(const rendMatrix34* nodeWorld, const rendMatrix34* toMesh)
{
    auto& s = rendModelDraw_state;
    s.numMeshLights = 0;
    // Each thing light is tested again against the mesh's own radius at the node's world position.
    // Because the mesh list is a subset of the thing list, k stays under RENDCAMERA_MAX_LIGHTS.
    for (int i = 0; i < s.numThingLights; i++) {
        rendLight* light = s.apThingLights[i];
        float reach = light->range + s.mesh->radius;
        if (rendModelDraw_Dist2(&s.aThingLightPositions[i], &nodeWorld->pos) >= reach * reach)
            continue;
        int k = s.numMeshLights++;
        s.apMeshLights[k] = light;
        rendMatrix_TransformPoint(&s.aMeshLightPositions[k], &s.aThingLightPositions[i], toMesh);
        // Non-spot lights get a zero direction. A spot light's direction is negated and rotated,
        // but not translated, into the mesh frame.
        s.aMeshLightDirections[k] = {0.0f, 0.0f, 0.0f};
        if (light->type == RENDLIGHT_SPOT) {
            rendVector3 back;
            rendVector_Neg3(&back, &light->direction);
            rendMatrix_RotateVector(&s.aMeshLightDirections[k], &back, toMesh);
        }
    }
}

// The mesh light of the nearest ancestor lit on its own; null when there is
// none (a root carrying the flag keeps its own lighting).
rendMesh* rendModelDraw_LightAncestorMesh(const rendHierarchyNode* node)
{
    auto& s = rendModelDraw_state;
    const rendGeoset* g = &s.model->aGeosets[s.geoset];
    // Bounds the upward walk to numNodes steps, so a parent chain that loops ends with null.
    // Flagged ancestors are skipped, and the first unflagged one decides the result: its mesh, or
    // null when it has no valid mesh index.
    int guard = s.model->numNodes;
    for (const rendHierarchyNode* a = node->parent; a && guard-- > 0; a = a->parent) {
        if (a->flags & RENDNODE_LIGHT_FROM_ANCESTOR)
            continue;
        if (a->meshIndex < 0 || a->meshIndex >= g->numMeshes)
            return nullptr;
        return &g->aMeshes[a->meshIndex];
    }
    return nullptr;
}

void rendModelDraw_Node(rendHierarchyNode* node, int depth)
{
    auto& s = rendModelDraw_state;
    // The index check guards aNodeMatrices and aNodeHidden. A depth greater than numNodes can only
    // come from looping child links, so it stops the recursion.
    if (node->index < 0 || node->index >= s.model->numNodes || depth > s.model->numNodes)
        return;
    const rendGeoset* g = &s.model->aGeosets[s.geoset];
    if (node->meshIndex >= 0 && node->meshIndex < g->numMeshes) {
        rendMesh* mesh = &g->aMeshes[node->meshIndex];
        // The borrowed mode and light are written into the shared mesh itself. Parents are drawn
        // before children, so any meshLight the ancestor's mesh computed this frame is already in
        // place.
        if (node->flags & RENDNODE_LIGHT_FROM_ANCESTOR) {
            if (rendMesh* from = rendModelDraw_LightAncestorMesh(node)) {
                mesh->lightingMode = RENDMESH_LIGHT_FROM_PARENT;
                mesh->meshLight = from->meshLight;
            }
        }
        rendModel_DrawMesh(mesh, &s.thing->aNodeMatrices[node->index]);
    }
    rendHierarchyNode* child = node->firstChild;
    // Stops at numChildren or at a null sibling, whichever comes first. A hidden child is skipped
    // together with its whole subtree.
    for (int i = 0; i < node->numChildren && child; i++, child = child->nextSibling) {
        if (child->index >= 0 && child->index < s.model->numNodes && s.thing->aNodeHidden[child->index] == 0)
            rendModelDraw_Node(child, depth + 1);
    }
}

bool rendModelDraw_HasRgb(const rendMesh* mesh)
{
    // The coloured path needs all three channel arrays; one missing channel falls back to the
    // single intensity.
    return mesh->aRedIntensities && mesh->aGreenIntensities && mesh->aBlueIntensities;
}

} // namespace

// Returns 1 once the model passes its checks and its root is walked. Returns 0 for missing data, a
// sphere outside the frustum or a bad geoset.
int rendModel_Draw(rendThing* thing, const rendMatrix34* world)
{
    auto& s = rendModelDraw_state;
    rendCamera* camera = rendCamera_pCurrent;
    rendModel* model = thing ? thing->model : nullptr;
    if (!model || !camera || !world || !model->aNodes || model->numNodes <= 0 || !thing->aNodeMatrices ||
        !thing->aNodeHidden)
        return 0;
    rendVector3 c;
    rendMatrix_TransformPoint(&c, &world->pos, &camera->viewMatrix);
    // When cull flag 0x2 is set, the model's sphere is tested in camera space. Otherwise the clip
    // result already stored on the thing is reused.
    int clip = (rendCore_cullFlags & 0x2) ? rendClip_SphereInFrustum(camera->frustum, &c, model->radius)
                                          : thing->clipResult;
    if (clip == RENDCLIP_SPHERE_OUTSIDE)
        return 0;
    // A thing geoset of -1 means use the model's current geoset.
    int geoset = thing->geoset == -1 ? model->curGeoset : thing->geoset;
    if (geoset < 0 || geoset >= model->numGeosets || geoset >= RENDMODEL_MAX_GEOSETS)
        return 0;
    // Node matrices are built only when the thing's frame stamp differs from the current frame
    // number.
    if (thing->frame != rendCore_frameNumber)
        rendPuppet_BuildNodeMatrices(thing, world);
    s.model = model;
    s.thing = thing;
    s.geoset = geoset;
    s.capGeometry = rendModelDraw_Min(thing->curGeometryMode, rendCore_maxGeometryMode);
    s.capTexture = rendModelDraw_Min(thing->curTextureMode, rendCore_maxTextureMode);
    // With ambient-as-extra on and full ambient, the lighting cap drops to 0, so gathering lights
    // and lighting per face or per vertex are skipped.
    if ((rendCore_flags & RENDCORE_AMBIENT_EXTRA) && camera->ambientLight >= 1.0f)
        s.capLighting = 0;
    else
        s.capLighting = rendModelDraw_Min(thing->curLightingMode, rendCore_maxLightingMode);
    rendModelDraw_GatherThingLights(world);
    // Node 0 is taken as the root of the hierarchy.
    rendModel_DrawNode(&model->aNodes[0]);
    rendModel_numDrawn++;
    return 1;
}

void rendModel_DrawNode(rendHierarchyNode* node)
{
    if (node && rendModelDraw_state.model)
        rendModelDraw_Node(node, 0);
}

void rendModel_DrawMesh(rendMesh* mesh, const rendMatrix34* nodeWorld)
{
    auto& s = rendModelDraw_state;
    rendCamera* camera = rendCamera_pCurrent;
    // Meshes with geometry mode 0 are skipped. The vertex bound keeps aCameraVertices from
    // overflowing.
    if (!mesh || mesh->geometryMode == 0 || mesh->numVertices < 0 || mesh->numVertices > RENDMODEL_MAX_VERTICES)
        return;
    rendVector3 p;
    rendMatrix_TransformPoint(&p, &nodeWorld->pos, &camera->viewMatrix);
    // Defaults to clipping. Only mesh culling (flag 0x1) can prove a mesh needs no clipping.
    s.clip = 1;
    if (rendCore_cullFlags & 0x1) {
        s.clip = rendClip_SphereInFrustum(camera->frustum, &p, mesh->radius);
        if (s.clip == RENDCLIP_SPHERE_OUTSIDE)
            return;
    }
    s.mesh = mesh;
    rendMatrix34 m, toMesh;
    // View times node world takes mesh vertices straight into camera space in one pass.
    rendMatrix_Multiply(&m, &camera->viewMatrix, nodeWorld);
    if (mesh->numVertices > 0 && mesh->aVertices)
        rendMatrix_TransformPoints(&m, mesh->aVertices, s.aCameraVertices, mesh->numVertices);
    // An orthonormal inverse of the node matrix. It moves lights and the eye into mesh space so
    // that normals and vertices stay untransformed.
    rendMatrix_InvertOrtho(&toMesh, nodeWorld);
    s.meshGeometry = rendModelDraw_Min(mesh->geometryMode, s.capGeometry);
    s.meshTexture = rendModelDraw_Min(mesh->textureMode, s.capTexture);
    // The borrowed-light mode passes through uncapped. At the face it is still capped by the
    // face's own lighting mode.
    s.meshLighting = mesh->lightingMode == RENDMESH_LIGHT_FROM_PARENT
                         ? RENDMESH_LIGHT_FROM_PARENT
                         : rendModelDraw_Min(mesh->lightingMode, s.capLighting);
    s.numMeshLights = 0;
    // Lights are gathered only for modes 2 (whole face) and 3 (per vertex). Other modes draw with
    // no mesh lights.
    if (s.meshLighting == 2 || s.meshLighting == 3)
        rendModelDraw_GatherMeshLights(nodeWorld, &toMesh);
    if (s.meshLighting == 3 && mesh->aVertices && mesh->aVertexNormals && mesh->aBaseIntensities &&
        mesh->aLitIntensities) {
        // Fills aLitIntensities from the mesh lights. The returned value becomes meshLight, which
        // flagged descendants copy.
        mesh->meshLight = rendLight_LightVertices(s.apMeshLights, s.aMeshLightPositions, s.aMeshLightDirections,
                                                  s.numMeshLights, mesh->aVertexNormals, mesh->aVertices,
                                                  mesh->aBaseIntensities, mesh->aLitIntensities, mesh->numVertices,
                                                  camera->attenuation);
    } else if (s.meshLighting == RENDMESH_LIGHT_FROM_PARENT && mesh->aFaces) {
        // The borrowed light is stored on each face, and rendModel_DrawFace passes it on as the
        // draw face's faceLight.
        for (int i = 0; i < mesh->numFaces; i++)
            mesh->aFaces[i].extraLight = mesh->meshLight;
    }
    rendMatrix_TransformPoint(&s.eye, &rendCamera_eyeMatrix.pos, &toMesh);
    if (!mesh->aFaces || !mesh->aVertices)
        return;
    const bool cullBack = (rendCore_flags & RENDCORE_BACKFACE_CULL) != 0;
    // Front faces have a positive dot product between the normal and the vector from the first
    // vertex to the eye. For example, normal (0,0,1), eye at z=5 and vertex at z=0 give 5, so the
    // face is front. Other faces are drawn reversed only if two-sided or if back-face culling is
    // off.
    for (int i = 0; i < mesh->numFaces; i++) {
        rendFace* face = &mesh->aFaces[i];
        if (face->numVertices < 1 || !face->aVertIdx)
            continue;
        int first = face->aVertIdx[0];
        if (first < 0 || first >= mesh->numVertices)
            continue;
        rendVector3 toEye;
        rendVector_Sub3(&toEye, &s.eye, &mesh->aVertices[first]);
        if (rendVector_Dot3(&face->normal, &toEye) > 0.0f)
            rendModel_DrawFace(face, 0);
        else if ((face->type & RENDFACE_TWO_SIDED) || !cullBack)
            rendModel_DrawFace(face, 1);
    }
}

int rendModel_DrawFace(rendFace* face, int back)
{
    auto& s = rendModelDraw_state;
    rendCamera* camera = rendCamera_pCurrent;
    rendMesh* mesh = s.mesh;
    // Faces with more than RENDMODEL_MAX_FACE_VERTICES corners are refused before a draw-list slot
    // is taken.
    if (!face || !mesh || face->numVertices > RENDMODEL_MAX_FACE_VERTICES)
        return 0;
    rendDrawFace* df = rendDrawList_NewFace();
    if (!df)
        return 0;
    // Each mode is the lower of the mesh result and the face's own mode.
    int geometry = rendModelDraw_Min(s.meshGeometry, face->geometryMode);
    int lighting = rendModelDraw_Min(s.meshLighting, face->lightingMode);
    int texture = rendModelDraw_Min(s.meshTexture, face->textureMode);
    if (face->type & RENDFACE_FORCE_FLAT)
        lighting = 1;
    // Geometry mode 4 needs both texture indices and texture vertices. Without them, mode 3 is
    // used.
    if (geometry == 4 && (!face->aTexIdx || !mesh->aTexVertices))
        geometry = 3;
    rendPolygon in = {};
    in.numVertices = (unsigned int)face->numVertices;
    in.aVertIdx = face->aVertIdx;
    in.aTexIdx = face->aTexIdx;
    in.aVertices = s.aCameraVertices;
    in.aTexVertices = mesh->aTexVertices;
    in.aIntensities = mesh->aLitIntensities;
    in.aRed = mesh->aRedIntensities;
    in.aGreen = mesh->aGreenIntensities;
    in.aBlue = mesh->aBlueIntensities;
    rendPolygon out = {};
    out.aVertices = s.aClipped;
    out.aTexVertices = df->aTexVertices;
    out.aIntensities = df->aIntensities;
    out.aRed = df->aRed;
    out.aGreen = df->aGreen;
    out.aBlue = df->aBlue;
    // The coloured path is taken only when renderer RGB lighting is on, the face is not lit as a
    // whole (mode 2), and the mesh has all three channels.
    const bool rgb = rendCore_rgbLighting && lighting != 2 && rendModelDraw_HasRgb(mesh);
    // Mode 3 and above read per-vertex intensities. Without them and without RGB, the face falls
    // back to mode 1.
    if (lighting >= 3 && !mesh->aLitIntensities && !rgb)
        lighting = 1;
    if (rgb) {
        if (s.clip)
            rendPrim3D_ClipFaceRgb(camera->frustum, geometry, lighting, texture, &in, &out, &face->texOffset);
        else
            rendPrim3D_CopyFaceRgb(geometry, lighting, texture, &in, &out, &face->texOffset);
    } else if (s.clip) {
        rendPrim3D_ClipFace(camera->frustum, geometry, lighting, texture, &in, &out, &face->texOffset);
    } else {
        rendPrim3D_CopyFace(geometry, lighting, texture, &in, &out, &face->texOffset);
    }
    // Clipping can leave fewer than three corners, and then nothing is queued.
    if (out.numVertices < 3)
        return 0;
    df->light = 0.0f;
    // Mode 2 lights the face as a whole from its normal. For reversed faces the normal is flipped
    // so that the side facing the eye is the one lit.
    if (lighting == 2) {
        rendVector3 normal = face->normal;
        if (back)
            rendVector_Neg3InPlace(&normal);
        df->light = rendLight_LightFaces(s.apMeshLights, s.aMeshLightPositions, s.aMeshLightDirections,
                                         s.numMeshLights, face, &normal, mesh->aVertices, camera->attenuation);
    }
    camera->projectList(df->aVertices, s.aClipped, out.numVertices);
    df->numVertices = out.numVertices;
    df->geometryMode = geometry;
    df->lightingMode = lighting;
    df->textureMode = texture;
    df->extraLight = (rendCore_flags & RENDCORE_AMBIENT_EXTRA) ? camera->ambientLight : 0.0f;
    df->celNum = face->celNum;
    // A face cel of -1 means follow the material's current cel.
    if (face->celNum == -1 && face->material)
        df->celNum = face->material->curCel;
    rendSprite_ReduceLighting(df, 1.0f / 64.0f, rendCore_rgbLighting, 1);
    df->winding = back;
    df->type = face->type;
    df->faceLight = face->extraLight;
    df->material = face->material;
    // The pool mask reads df->lightingMode rather than the local lighting, so any change
    // rendSprite_ReduceLighting made to the mode decides whether intensities are pooled.
    int mask = geometry >= 4 ? 3 : 1;
    if (df->lightingMode >= 3)
        mask |= RENDDRAWLIST_POOL_INTENSITIES;
    rendDrawList_AddFace(0, out.numVertices, mask);
    return 1;
}
