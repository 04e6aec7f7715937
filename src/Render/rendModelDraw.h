// Model drawing: turns a model render thing into draw-list faces — frustum
// test, geoset, node matrices, mode caps, the lights that reach the model and
// each mesh, back-face culling and the lighting simplifications that let
// cheaper drawers run.
#pragma once
#include "Render/rendMatrix.h"

struct rendThing;
struct rendHierarchyNode;
struct rendMesh;
struct rendFace;

int rendModel_Draw(rendThing* thing, const rendMatrix34* world);
void rendModel_DrawNode(rendHierarchyNode* node);
void rendModel_DrawMesh(rendMesh* mesh, const rendMatrix34* nodeWorld);
int rendModel_DrawFace(rendFace* face, int back);
