// The visual part of a host object: what it shows (model, sprite, particle
// cloud, polyline, or a camera or light that shows nothing), the modes it is
// drawn with, its puppet and, for models, the per-node matrices, extra
// rotations and hide flags; binding, draw dispatch and the node hierarchy walk.
#pragma once
#include <cstdint>

#include "Render/rendMatrix.h"
#include "Render/rendVector.h"

struct rendModel;
struct rendCamera;
struct rendLight;
struct rendSprite;
struct rendParticle;
struct rendPolyline;
struct rendPuppet;
struct rendHierarchyNode;

// rendThing::type
enum {
    RENDTHING_NONE = 0,
    RENDTHING_MODEL = 1,
    RENDTHING_CAMERA = 2,
    RENDTHING_LIGHT = 3,
    RENDTHING_SPRITE = 4,
    RENDTHING_PARTICLES = 5,
    RENDTHING_POLYLINE = 6,
};

struct rendThing {
    int32_t type;
    union {
        void* pObject;
        rendModel* model;
        rendCamera* camera;
        rendLight* light;
        rendSprite* sprite;
        rendParticle* particles;
        rendPolyline* polyline;
    };
    int32_t wantedGeometryMode;
    int32_t wantedLightingMode;
    int32_t wantedTextureMode;
    rendPuppet* puppet;
    int32_t frozen;
    int32_t frame;
    rendMatrix34* aNodeMatrices;
    rendVector3* aNodeExtraAngles;
    int32_t* aNodeHidden;
    int32_t celNum;
    int32_t geoset;
    int32_t curGeometryMode;
    int32_t curLightingMode;
    int32_t curTextureMode;
    int32_t clipResult;
    void* owner;
};

rendThing* rendThing_New(void* owner);
int rendThing_Init(rendThing* thing, void* owner);
void rendThing_Free(rendThing* thing);
void rendThing_FreeContents(rendThing* thing);
int rendThing_SetModel(rendThing* thing, rendModel* model);
int rendThing_SetCamera(rendThing* thing, rendCamera* camera);
int rendThing_SetLight(rendThing* thing, rendLight* light);
int rendThing_SetSprite(rendThing* thing, rendSprite* sprite);
int rendThing_SetParticles(rendThing* thing, rendParticle* particles);
int rendThing_SetPolyline(rendThing* thing, rendPolyline* polyline);
int rendThing_Draw(rendThing* thing, const rendMatrix34* world);
void rendThing_AccumulateNodeMatrices(rendThing* thing, rendHierarchyNode* node, const rendMatrix34* parent);
