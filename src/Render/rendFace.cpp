// The face record of model meshes and world surfaces: creation, initialisation
// and release of its index lists through the renderer's platform table.
#include "Render/rendFace.h"

#include "Render/rendCore.h"


rendFace* rendFace_New()
{
    rendFace* face = static_cast<rendFace*>(rendCore_Hooks()->alloc(sizeof(rendFace)));
    if (!face)
        return nullptr;
    // The modes are not part of the initialisation; give them a defined value.
    face->geometryMode = 0;
    face->lightingMode = 0;
    face->textureMode = 0;
    rendFace_Init(face);
    return face;
}

int rendFace_Init(rendFace* face)
{
    face->index = 0;
    face->type = 0;
    face->numVertices = 0;
    face->aVertIdx = nullptr;
    face->aTexIdx = nullptr;
    face->material = nullptr;
    face->celNum = -1;
    face->texOffset = {0.0f, 0.0f};
    face->extraLight = 0.0f;
    face->normal = {0.0f, 0.0f, 0.0f};
    return 1;
}

void rendFace_Free(rendFace* face)
{
    if (!face)
        return;
    rendFace_FreeContents(face);
    rendCore_Hooks()->free(face);
}

// The lists are cleared after freeing so a second release frees nothing twice.
void rendFace_FreeContents(rendFace* face)
{
    if (!face)
        return;
    if (face->aVertIdx) {
        rendCore_Hooks()->free(face->aVertIdx);
        face->aVertIdx = nullptr;
    }
    if (face->aTexIdx) {
        rendCore_Hooks()->free(face->aTexIdx);
        face->aTexIdx = nullptr;
    }
}
