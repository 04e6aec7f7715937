// Models: hierarchical polygon objects read from ".3do" text files. The
// record (materials, up to four geosets of meshes, the hierarchy of nodes),
// loading by name through a settable hook, freeing, and the maintenance
// routines (normals and radii, validation, mesh replacement, node matrices).
#pragma once
#include <cstdint>

#include "Render/rendFace.h"
#include "Render/rendMatrix.h"
#include "Render/rendVector.h"

struct rendMaterial;
struct rendThing;

enum {
    RENDMODEL_MAX_GEOSETS = 4,
    RENDMODEL_MAX_VERTICES = 512,
    RENDMODEL_MAX_TEXVERTICES = 768,
    RENDMODEL_MAX_FACES = 512,
    RENDMODEL_MAX_FACE_VERTICES = 24,
};

// rendHierarchyNode::flags
enum { RENDNODE_LIGHT_FROM_ANCESTOR = 0x2 };

// rendMesh::lightingMode set by drawing for a mesh lit like its parent.
enum { RENDMESH_LIGHT_FROM_PARENT = 6 };

struct rendMesh {
    int32_t index;
    int32_t geometryMode;
    int32_t lightingMode;
    int32_t textureMode;
    rendVector3* aVertices;
    rendVector2* aTexVertices;
    float* aBaseIntensities;
    float* aRedIntensities;
    float* aGreenIntensities;
    float* aBlueIntensities;
    float* aLitIntensities;
    rendFace* aFaces;
    rendVector3* aVertexNormals;
    int32_t numVertices;
    int32_t numTexVertices;
    int32_t numFaces;
    float meshLight;
    float radius;
};

struct rendGeoset {
    int32_t numMeshes;
    rendMesh* aMeshes;
};

struct rendHierarchyNode {
    uint32_t flags;
    int32_t index;
    uint32_t typeMask;
    int32_t meshIndex; // -1 for none
    int32_t depth;
    rendHierarchyNode* parent;
    int32_t numChildren;
    rendHierarchyNode* firstChild;
    rendHierarchyNode* nextSibling;
    rendVector3 pivot;
    rendVector3 position;
    rendVector3 angles;
    rendMatrix34 baseMatrix;
};

struct rendModel {
    char name[32];
    int32_t index;
    rendGeoset aGeosets[RENDMODEL_MAX_GEOSETS];
    int32_t numGeosets;
    rendMaterial** apMaterials;
    int32_t numMaterials;
    int32_t curGeoset;
    int32_t numNodes;
    rendHierarchyNode* aNodes;
    float radius;
    rendVector3 insertOffset;
};

typedef rendModel* (*rendModel_LoadHook)(const char* fileName, int flag);
typedef void (*rendModel_FreeHook)(rendModel* model);

// Models drawn this frame (model drawing counts, the renderer core clears).
extern int rendModel_numDrawn;

rendModel_LoadHook rendModel_SetLoadHook(rendModel_LoadHook hook);
rendModel_FreeHook rendModel_SetFreeHook(rendModel_FreeHook hook);
void rendModel_Init(rendModel* model);
rendModel* rendModel_Load(const char* fileName);
int rendModel_Read(const char* fileName, rendModel* model);
void rendModel_Free(rendModel* model);
void rendModel_FreeContents(rendModel* model);
void rendModel_FreeContentsKeepMaterials(rendModel* model);
void rendModel_CalcNormalsAndRadii(rendModel* model);
int rendModel_Validate(const rendModel* model);
int rendModel_ReplaceMesh(rendModel* model, int geoset, int meshIndex, const rendMesh* mesh);
void rendModel_ResetDrawCount();
int rendModel_GetNodeMatrix(rendThing* thing, const rendMatrix34* world, int nodeIndex, rendMatrix34* out);

// Node depths from the parent chains; 0 when a chain loops (the file is refused).
int rendModel_CalcNodeDepths(rendModel* model);

// The character editor's preview hook: a fresh record read from "3do";
// null when the read fails.
rendModel* rendModel_LoadPreview(const char* fileName, int flag);
