// The polygon record shared by model meshes and world surfaces: which vertices
// and texture vertices it uses, how it is drawn, its texture offset, extra
// light and normal. The face drawers turn it into draw-list faces.
#pragma once
#include "Render/rendVector.h"

struct rendMaterial;

// Bits of rendFace::type (the draw face receives the whole word).
enum {
    RENDFACE_TWO_SIDED = 0x01,
    RENDFACE_TRANSLUCENT = 0x02,
    RENDFACE_FORCE_FLAT = 0x10, // a model face drawn with lighting mode 1 whatever its own
};

struct rendFace {
    int index;
    int type;
    int geometryMode;
    int lightingMode;
    int textureMode;
    int numVertices;
    int* aVertIdx;
    int* aTexIdx;
    rendMaterial* material;
    int celNum;
    rendVector2 texOffset;
    float extraLight;
    rendVector3 normal;
};

rendFace* rendFace_New();
int rendFace_Init(rendFace* face);
void rendFace_Free(rendFace* face);
void rendFace_FreeContents(rendFace* face);
