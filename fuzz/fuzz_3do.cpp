// Drives the model reader over any text; the file may name the materials
// "a.mat" (textured) and "b.mat" (solid), which exist in memory. A model
// that reads is walked the way drawing walks it and its normals rebuilt.
#include "General/stdCore.h"
#include "Render/rendMaterial.h"
#include "Render/rendModel.h"
#include "fuzzSupport.h"
#include "genRender.h"
#include "genText.h"

#include <cstddef>
#include <cstdint>
#include <string>

static int Walk(const rendHierarchyNode* node, int depth)
{
    int visited = 1;
    const rendHierarchyNode* child = node->firstChild;
    for (int c = 0; c < node->numChildren; c++, child = child->nextSibling)
        visited += Walk(child, depth + 1);
    return visited;
}

static fuzzAim gModel("a model read, walked and validated");

FUZZ_TARGET(data, size)
{
    fuzzSupport_Start();
    fuzzSupport_PutInput("in.3do", data, size);
    static const genBytes kTextured = genMaterial_Build(genMaterial_Textured(8, 8, 1, false));
    static const genBytes kSolid = genMaterial_Build(genMaterial_Solid({1, 2}));
    genText_MemPut("a.mat", std::string(kTextured.begin(), kTextured.end()));
    genText_MemPut("b.mat", std::string(kSolid.begin(), kSolid.end()));
    rendModel* model = rendModel_Load("in.3do");
    if (!model)
        return 0;
    gModel.Reached();
    if (model->numNodes > 0)
        Walk(&model->aNodes[0], 0);
    rendModel_CalcNormalsAndRadii(model);
    rendModel_Validate(model);
    rendModel_Free(model);
    return 0;
}
