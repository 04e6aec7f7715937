// Models: reading ".3do" files (limits, faces without material, upper-case
// keywords, hierarchy links and depths), every refused count and index,
// normals and radii against independent sums, validation, and the hooks.
#include "General/stdCore.h"
#include "Render/rendMaterial.h"
#include "Render/rendMatrix.h"
#include "Render/rendModel.h"
#include "genRender.h"
#include "genText.h"
#include "testSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Accepts printf-style arguments, prints nothing and reports zero characters written. It stands in
// for both print hooks, so the warnings and errors from deliberately refused reads stay out of the
// test output.
int QuietPrint(const char*, ...) { return 0; }

// Each test starts from an in-memory file store that holds only two generated materials: "tex.mat"
// (textured) and "solid.mat" (untextured). The zeroed model is the one that ReadSpec fills and
// TearDown frees.
struct ModelFixture : ::testing::Test {
    stdPlatformHooks hooks{};
    rendModel model{};
    void SetUp() override
    {
        // The hook table is filled in full (defaults, then the in-memory files, then the silenced
        // printers) before stdCore_Startup receives it.
        stdCore_InitDefaultHooks(&hooks);
        genText_MemInstall(&hooks);
        hooks.printWarning = hooks.printError = QuietPrint;
        stdCore_Startup(&hooks);
        // Empties the store before the materials are added, so no file from an earlier test can
        // satisfy a read.
        genText_MemClear();
        // Materials are generated as bytes and stored as strings under the names that model specs
        // list, so the model reader loads them like any other file.
        const genBytes tex = genMaterial_Build(genMaterial_Textured(16, 16, 1, false));
        const genBytes solid = genMaterial_Build(genMaterial_Solid({3}));
        genText_MemPut("tex.mat", std::string(tex.begin(), tex.end()));
        genText_MemPut("solid.mat", std::string(solid.begin(), solid.end()));
    }
    void TearDown() override
    {
        // Frees whatever the test's last read left in the model, whether that read succeeded or
        // was refused.
        rendModel_FreeContents(&model);
        // The load and free hooks are set through global setters, so they are cleared here to keep
        // one test's hooks out of the next test.
        rendModel_SetLoadHook(nullptr);
        rendModel_SetFreeHook(nullptr);
        // Every file the reader opened must have been closed again, including the files of refused
        // reads.
        EXPECT_EQ(genText_MemOpenCount(), 0);
        genText_MemClear();
        stdCore_Shutdown();
    }
    // Renders the spec as ".3do" text, stores it under the name, empties the model and reads into
    // it. It returns the reader's result: 1 when the model is read, 0 when it is refused. Freeing
    // first lets one test read several specs into the same model.
    int ReadSpec(const genModelSpec& spec, const char* name = "m.3do")
    {
        genText_MemPut(name, genModel_Text(spec));
        rendModel_FreeContents(&model);
        return rendModel_Read(name, &model);
    }
};

TEST_F(ModelFixture, CubeReadsMaterialsMeshesFacesAndNode)
{
    // The file name carries a folder, but the model keeps only the part after the last backslash,
    // as the next check shows.
    ASSERT_EQ(ReadSpec(genModel_Cube("tex.mat", 0.5f), "3do\\cube.3do"), 1);
    EXPECT_STREQ(model.name, "cube.3do");
    ASSERT_EQ(model.numMaterials, 1);
    EXPECT_STREQ(model.apMaterials[0]->name, "tex.mat");
    EXPECT_EQ(model.numGeosets, 1);
    EXPECT_EQ(model.curGeoset, 0);
    // For a cube of half-size 0.5, the corner distance is sqrt(3 × 0.25) = 0.5·√3 ≈ 0.866.
    EXPECT_NEAR(model.radius, 0.5f * std::sqrt(3.0f), 1e-5);
    const rendMesh& mesh = model.aGeosets[0].aMeshes[0];
    EXPECT_EQ(mesh.numVertices, 8);
    EXPECT_EQ(mesh.numTexVertices, 4);
    ASSERT_EQ(mesh.numFaces, 6);
    EXPECT_EQ(mesh.geometryMode, 4);
    EXPECT_EQ(mesh.aVertices[7].x, 0.5f);
    // Vertices read with a base intensity of 1 and a lit intensity of 0.
    EXPECT_EQ(mesh.aBaseIntensities[3], 1.0f);
    EXPECT_EQ(mesh.aLitIntensities[3], 0.0f);
    // The texture vertex x of 16 matches the 16-wide texture that "tex.mat" was built with.
    EXPECT_EQ(mesh.aTexVertices[2].x, 16.0f);
    const rendFace& top = mesh.aFaces[0];
    EXPECT_EQ(top.material, model.apMaterials[0]);
    EXPECT_EQ(top.numVertices, 4);
    EXPECT_EQ(top.aVertIdx[2], 7);
    ASSERT_NE(top.aTexIdx, nullptr);
    EXPECT_EQ(top.aTexIdx[3], 3);
    // A cel number of -1 is what the cube's faces carry.
    EXPECT_EQ(top.celNum, -1);
    EXPECT_EQ(top.normal.z, 1.0f);
    EXPECT_EQ(mesh.aFaces[5].index, 5);
    ASSERT_EQ(model.numNodes, 1);
    EXPECT_EQ(model.aNodes[0].meshIndex, 0);
    EXPECT_EQ(model.aNodes[0].parent, nullptr);
    EXPECT_EQ(model.aNodes[0].depth, 0);
    // The cube's faces use geometry mode 4, and the textured material passes validation at that
    // mode. The solid material does not, as ValidateRejectsModesTheMaterialCannotDraw shows.
    EXPECT_EQ(rendModel_Validate(&model), 1);
}

// One generated model per row: its vertex, texture-vertex and corner counts, and the result the
// reader must return.
struct LimitCase {
    int vertices, texVertices, corners;
    int expected;
};

TEST_F(ModelFixture, CountLimits)
{
    // Each limit appears twice: once at the largest accepted value and once at the first refused
    // value. The limits are 512 vertices, 768 texture vertices and 24 corners per face. A face
    // with no corners is refused.
    const LimitCase cases[] = {
        {512, 4, 3, 1}, {513, 4, 3, 0},  // vertices
        {8, 768, 3, 1}, {8, 769, 3, 0},  // texture vertices
        {30, 30, 24, 1}, {30, 30, 25, 0}, // corners of one face
        {8, 4, 0, 0},                     // a face needs a corner
    };
    for (const LimitCase& c : cases) {
        // The trace labels a failure by its counts, for example "513/4/3".
        SCOPED_TRACE(std::to_string(c.vertices) + "/" + std::to_string(c.texVertices) + "/" +
                     std::to_string(c.corners));
        EXPECT_EQ(ReadSpec(genModel_Limits(c.vertices, c.texVertices, c.corners, "tex.mat")), c.expected);
    }
    // The face limit is tested by cloning face 0. The resize fills with copies of that face, so
    // 512 identical faces are accepted and 513 are refused.
    genModelSpec faces = genModel_Limits(8, 4, 3, "");
    faces.geosets[0][0].faces.resize(512, faces.geosets[0][0].faces[0]);
    EXPECT_EQ(ReadSpec(faces), 1);
    faces.geosets[0][0].faces.resize(513, faces.geosets[0][0].faces[0]);
    EXPECT_EQ(ReadSpec(faces), 0);
}

// A face with material -1 and geometry mode 0 has its corners read as vertex indices only. Each
// second number is skipped unchecked, even 900 and -7 against a mesh of 4 texture vertices, and no
// texture-index array is made.
TEST_F(ModelFixture, FaceWithoutMaterialSkipsTheTextureIndices)
{
    genModelSpec spec = genModel_Limits(8, 4, 3, "tex.mat");
    genModelFace& face = spec.geosets[0][0].faces[0];
    face.material = -1;
    face.geometryMode = 0;
    // Second numbers that would be out of range are never looked at.
    face.corners = {{5, 900}, {6, -7}, {7, 1000}};
    ASSERT_EQ(ReadSpec(spec), 1);
    const rendFace& f = model.aGeosets[0].aMeshes[0].aFaces[0];
    EXPECT_EQ(f.material, nullptr);
    EXPECT_EQ(f.aTexIdx, nullptr);
    EXPECT_EQ(f.aVertIdx[0], 5);
    EXPECT_EQ(f.aVertIdx[2], 7);
    // So does a face whose material is untextured.
    spec.materials = {"solid.mat"};
    face.material = 0;
    ASSERT_EQ(ReadSpec(spec), 1);
    EXPECT_EQ(model.aGeosets[0].aMeshes[0].aFaces[0].aTexIdx, nullptr);
}

// Keywords written in upper case are matched as well, and the model still reads all three nodes
// and its material.
TEST_F(ModelFixture, UpperCaseKeywordsMatch)
{
    genModelSpec spec = genModel_ThreeNode("tex.mat");
    spec.upperCase = true;
    ASSERT_EQ(ReadSpec(spec), 1);
    EXPECT_EQ(model.numNodes, 3);
    EXPECT_STREQ(model.apMaterials[0]->name, "tex.mat");
}

TEST_F(ModelFixture, HierarchyLinksAndDepths)
{
    // The three-node chain is extended to four levels. The new node keeps the generator's default
    // mesh, which reads back as meshIndex -1.
    genModelSpec spec = genModel_ThreeNode("");
    // A fourth node below the grandchild.
    spec.nodes[2].firstChild = 3;
    spec.nodes[2].numChildren = 1;
    genModelNode n;
    n.parent = 2;
    n.typeMask = 0x10;
    spec.nodes.push_back(n);
    ASSERT_EQ(ReadSpec(spec), 1);
    ASSERT_EQ(model.numNodes, 4);
    // In a straight chain, node i sits at depth i. Its parent is node i−1 and its first child is
    // node i+1; the root has no parent and the last node has no child.
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(model.aNodes[i].depth, i);
        EXPECT_EQ(model.aNodes[i].index, i);
        EXPECT_EQ(model.aNodes[i].parent, i ? &model.aNodes[i - 1] : nullptr);
        EXPECT_EQ(model.aNodes[i].firstChild, i < 3 ? &model.aNodes[i + 1] : nullptr);
    }
    EXPECT_EQ(model.aNodes[3].meshIndex, -1);
    EXPECT_EQ(model.aNodes[3].typeMask, 0x10u);
    // The position and pivot values come from genModel_ThreeNode, and show that node fields are
    // read in place.
    EXPECT_EQ(model.aNodes[1].position.y, 1.0f);
    EXPECT_NEAR(model.aNodes[2].pivot.z, 0.2f, 1e-6);
}

// A mesh with zero vertices and zero faces is accepted. Its arrays stay null rather than being
// allocated with zero length.
TEST_F(ModelFixture, MeshWithoutVerticesReadsOn)
{
    genModelSpec spec = genModel_Limits(0, 0, 0, "");
    spec.geosets[0][0].faces.clear();
    ASSERT_EQ(ReadSpec(spec), 1);
    const rendMesh& mesh = model.aGeosets[0].aMeshes[0];
    EXPECT_EQ(mesh.aVertices, nullptr);
    EXPECT_EQ(mesh.aBaseIntensities, nullptr);
    EXPECT_EQ(mesh.aVertexNormals, nullptr);
    EXPECT_EQ(mesh.aFaces, nullptr);
}

// A label for SCOPED_TRACE, and a change that breaks one thing in an otherwise valid spec.
struct BadModelCase {
    const char* name;
    std::function<void(genModelSpec&)> damage;
};

// Every case damages a fresh unit cube, which has 1 material, 8 vertices, 4 texture vertices, 1
// mesh and 1 node. So material 1, vertex 8, texture vertex 4, mesh 1 and node 1 or 3 are each just
// out of range. The node cases build a two-node loop, a child whose parent is not the listing
// node, and a child count larger than the nodes that follow.
TEST_F(ModelFixture, RefusedCountsIndicesAndLinks)
{
    const BadModelCase cases[] = {
        {"geosets 5", [](genModelSpec& s) { s.geosetCountOverride = 5; }},
        {"geosets -1", [](genModelSpec& s) { s.geosetCountOverride = -2; }},
        {"material index past the list", [](genModelSpec& s) { s.geosets[0][0].faces[0].material = 1; }},
        {"material index -2", [](genModelSpec& s) { s.geosets[0][0].faces[0].material = -2; }},
        {"vertex index past the mesh", [](genModelSpec& s) { s.geosets[0][0].faces[0].corners[1].first = 8; }},
        {"vertex index negative", [](genModelSpec& s) { s.geosets[0][0].faces[0].corners[1].first = -1; }},
        {"texture vertex past the mesh", [](genModelSpec& s) { s.geosets[0][0].faces[0].corners[0].second = 4; }},
        {"node mesh past the geoset", [](genModelSpec& s) { s.nodes[0].mesh = 1; }},
        {"node mesh -2", [](genModelSpec& s) { s.nodes[0].mesh = -2; }},
        {"parent past the nodes", [](genModelSpec& s) { s.nodes[0].parent = 3; }},
        {"child past the nodes", [](genModelSpec& s) { s.nodes[0].firstChild = 1; s.nodes[0].numChildren = 1; }},
        {"negative child count", [](genModelSpec& s) { s.nodes[0].numChildren = -1; }},
        {"node cycle", [](genModelSpec& s) {
             genModelNode other;
             other.parent = 0;
             s.nodes.push_back(other);
             s.nodes[0].parent = 1;
         }},
        {"child that is not a child", [](genModelSpec& s) {
             s.nodes.push_back(genModelNode{});
             s.nodes[0].firstChild = 1;
             s.nodes[0].numChildren = 1;
         }},
        {"child count past the siblings", [](genModelSpec& s) {
             genModelNode child;
             child.parent = 0;
             s.nodes.push_back(child);
             s.nodes[0].firstChild = 1;
             s.nodes[0].numChildren = 2;
         }},
        {"material that does not load", [](genModelSpec& s) { s.materials[0] = "missing.mat"; }},
        {"material named with a folder", [](genModelSpec& s) { s.materials[0] = "..\\tex.mat"; }},
    };
    // Refusals are reported through printWarning. Capturing them lets each case check that the
    // message is there.
    hooks.printWarning = CaptureLog;
    for (const BadModelCase& c : cases) {
        SCOPED_TRACE(c.name);
        genModelSpec spec = genModel_Cube("tex.mat", 1.0f);
        c.damage(spec);
        // The file name stays fixed at "bad.3do", so the expected log prefix can quote it.
        genText_MemPut("bad.3do", genModel_Text(spec));
        rendModel_FreeContents(&model);
        ClearLog();
        // The damaged model must be refused, not read in part.
        EXPECT_EQ(rendModel_Read("bad.3do", &model), 0);
        EXPECT_TRUE(Logged("Model 'bad.3do' refused: line ")); // every refusal names the file
    }
}

// Mend: a nan or an infinity anywhere in a model refuses it, with a log line;
// a float too large for its type reads as an infinity too.
TEST_F(ModelFixture, NonFiniteNumbersAreRefused)
{
    // Each case puts a nan or an infinity into exactly one float field of a valid cube.
    const BadModelCase cases[] = {
        {"vertex x nan", [](genModelSpec& s) { s.geosets[0][0].vertices[2][0] = NAN; }},
        {"vertex intensity inf", [](genModelSpec& s) { s.geosets[0][0].vertices[5][3] = INFINITY; }},
        {"model radius inf", [](genModelSpec& s) { s.radius = INFINITY; }},
        {"mesh radius -inf", [](genModelSpec& s) { s.geosets[0][0].radius = -INFINITY; }},
        {"insert offset nan", [](genModelSpec& s) { s.insertOffset[1] = NAN; }},
        {"texture vertex nan", [](genModelSpec& s) { s.geosets[0][0].texVertices[3][1] = NAN; }},
        {"vertex normal inf", [](genModelSpec& s) { s.geosets[0][0].vertexNormals.assign(8, {0, 0, INFINITY}); }},
        {"face light nan", [](genModelSpec& s) { s.geosets[0][0].faces[4].extraLight = NAN; }},
        {"face normal nan", [](genModelSpec& s) { s.geosets[0][0].faces[5].normal[0] = NAN; }},
        {"node pivot inf", [](genModelSpec& s) { s.nodes[0].pivot[2] = INFINITY; }},
        {"node angle nan", [](genModelSpec& s) { s.nodes[0].angles[0] = NAN; }},
    };
    hooks.printWarning = CaptureLog;
    for (const BadModelCase& c : cases) {
        SCOPED_TRACE(c.name);
        genModelSpec spec = genModel_Cube("tex.mat", 1.0f);
        c.damage(spec);
        ClearLog();
        EXPECT_EQ(ReadSpec(spec), 0);
        EXPECT_TRUE(Logged("not finite"));
    }
    // The text is edited directly because a float spec cannot hold 1e39. That value is beyond the
    // float range (about 3.4e38), so reading it gives an infinity, and the model must be refused.
    std::string text = genModel_Text(genModel_Cube("tex.mat", 1.0f));
    const size_t radius = text.find("RADIUS");
    ASSERT_NE(radius, std::string::npos);
    // Replaces the first RADIUS line up to its newline and keeps the newline, so the following
    // lines are unchanged.
    text.replace(radius, text.find('\n', radius) - radius, "RADIUS 1e39");
    genText_MemPut("huge.3do", text);
    rendModel_FreeContents(&model);
    EXPECT_EQ(rendModel_Read("huge.3do", &model), 0);
    // The same cube without damage still reads. This shows the refusals above come from the damage
    // alone.
    EXPECT_EQ(ReadSpec(genModel_Cube("tex.mat", 1.0f)), 1); // the undamaged cube reads
}

TEST_F(ModelFixture, NegativeFaceAndMeshCountsAreRefused)
{
    // Each pair edits the first match in the generated cube text. The replacement is either a
    // negative count or a geoset numbered 1 where the cube's only geoset is written as 0.
    const char* const replacements[][2] = {
        {"FACES 6", "FACES -1"}, {"MESHES 1", "MESHES -3"}, {"MATERIALS 1", "MATERIALS -1"},
        {"HIERARCHY NODES 1", "HIERARCHY NODES -1"}, {"TEXTURE VERTICES 4", "TEXTURE VERTICES -4"},
        {"GEOSET 0", "GEOSET 1"}, {"VERTICES 8", "VERTICES -1"},
    };
    for (const auto& r : replacements) {
        SCOPED_TRACE(r[1]);
        std::string text = genModel_Text(genModel_Cube("tex.mat", 1.0f));
        const size_t at = text.find(r[0]);
        ASSERT_NE(at, std::string::npos);
        // Only the matched keyword and number are replaced; the rest of the line stays.
        text.replace(at, strlen(r[0]), r[1]);
        genText_MemPut("bad.3do", text);
        rendModel_FreeContents(&model);
        EXPECT_EQ(rendModel_Read("bad.3do", &model), 0);
    }
}

// The farthest vertex of the three-node chain, composed by hand: each node
// sits at its position about its pivot, undoing its parent's pivot.
float ChainRadius(const genModelSpec& spec)
{
    // The world matrix builds up from node to node. Each node's local matrix is multiplied onto
    // the previous node's world matrix, which only holds when node i's parent is node i−1, as in
    // the three-node chain.
    rendMatrix34 world = rendMatrix_identity34;
    float farthest = 0;
    for (size_t i = 0; i < spec.nodes.size(); i++) {
        const genModelNode& n = spec.nodes[i];
        rendVector3 angles = {n.angles[0], n.angles[1], n.angles[2]};
        rendVector3 pos = {n.position[0], n.position[1], n.position[2]};
        rendMatrix34 local;
        // The local matrix rotates by the node's angles and moves to its position, then applies
        // its own pivot. For every node except the root, the parent's negated pivot is applied as
        // well.
        rendMatrix_BuildRotateTranslate(&local, &angles, &pos);
        rendVector3 pivot = {n.pivot[0], n.pivot[1], n.pivot[2]};
        rendMatrix_PostTranslate(&local, &pivot);
        if (i > 0) {
            rendVector3 undo = {-spec.nodes[i - 1].pivot[0], -spec.nodes[i - 1].pivot[1], -spec.nodes[i - 1].pivot[2]};
            rendMatrix_PreTranslate(&local, &undo);
        }
        rendMatrix34 next;
        rendMatrix_Multiply(&next, &world, &local);
        world = next;
        // Every vertex of the node's mesh is placed in world space, and the farthest distance from
        // the origin is kept.
        for (const auto& v : spec.geosets[0][n.mesh].vertices) {
            rendVector3 p = {v[0], v[1], v[2]}, out;
            rendMatrix_TransformPoint(&out, &p, &world);
            farthest = std::fmax(farthest, std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z));
        }
    }
    // The 10% margin matches the factor the mesh radius is expected to carry in
    // NormalsAndRadiiAreRecomputed.
    return 1.1f * farthest;
}

TEST_F(ModelFixture, NormalsAndRadiiAreRecomputed)
{
    genModelSpec spec = genModel_ThreeNode("");
    // The 90° and 30°/10° turns make the model radius depend on the rotations, not only on the
    // positions.
    spec.nodes[1].angles = {0.0f, 90.0f, 0.0f};
    spec.nodes[2].angles = {30.0f, 0.0f, 10.0f};
    // Spoil what the file says so only recomputed values can pass.
    for (auto& mesh : spec.geosets[0]) {
        mesh.radius = 99.0f;
        for (auto& f : mesh.faces)
            f.normal = {0.0f, 0.0f, 0.0f};
        mesh.vertexNormals.clear();
    }
    spec.radius = 99.0f;
    ASSERT_EQ(ReadSpec(spec), 1);
    for (int i = 0; i < model.numNodes; i++)
        model.aNodes[i].depth = 7;
    rendModel_CalcNormalsAndRadii(&model);
    const rendMesh& mesh = model.aGeosets[0].aMeshes[0];
    // Mesh 0 is a cube of half-size 0.25. Its corner distance is 0.25·√3 ≈ 0.433, and × 1.1 ≈
    // 0.476.
    EXPECT_NEAR(mesh.radius, 1.1f * 0.25f * std::sqrt(3.0f), 1e-5);
    EXPECT_NEAR(model.radius, ChainRadius(spec), 1e-4);
    // Faces in cube order: top, bottom, +x, −x, +y, −y.
    const float expected[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int f = 0; f < 6; f++) {
        EXPECT_FLOAT_EQ(mesh.aFaces[f].normal.x, expected[f][0]) << f;
        EXPECT_FLOAT_EQ(mesh.aFaces[f].normal.y, expected[f][1]) << f;
        EXPECT_FLOAT_EQ(mesh.aFaces[f].normal.z, expected[f][2]) << f;
    }
    // Each cube corner is shared by three faces: the corner's direction.
    const float c = 1.0f / std::sqrt(3.0f);
    // c ≈ 0.577. Vertex 7 lies on the +x side and vertex 0 on the −y side.
    EXPECT_NEAR(mesh.aVertexNormals[7].x, c, 1e-5);
    EXPECT_NEAR(mesh.aVertexNormals[0].y, -c, 1e-5);
    // The depth written as 7 is recomputed from the hierarchy to 2.
    EXPECT_EQ(model.aNodes[2].depth, 2);
}

TEST_F(ModelFixture, VertexNormalsOfUnusedAndSingleFaceVertices)
{
    // One triangle uses vertices 0–2. Vertices 3 and 4 belong to no face.
    genModelSpec spec = genModel_Limits(5, 3, 3, "");
    // Vertices 0..2 are on one face, 3 and 4 on none.
    ASSERT_EQ(ReadSpec(spec), 1);
    rendModel_CalcNormalsAndRadii(&model);
    const rendMesh& mesh = model.aGeosets[0].aMeshes[0];
    EXPECT_FLOAT_EQ(mesh.aFaces[0].normal.z, 1.0f);
    // A vertex on a single face takes that face's normal.
    EXPECT_FLOAT_EQ(mesh.aVertexNormals[1].z, 1.0f);
    // An unused vertex has no faces to sum. It still gets exact components (x of 1 on vertex 3, z
    // of 0 on vertex 4), so no nan is left in the array.
    EXPECT_EQ(mesh.aVertexNormals[3].x, 1.0f);
    EXPECT_EQ(mesh.aVertexNormals[4].z, 0.0f);
}

TEST_F(ModelFixture, ValidateRejectsModesTheMaterialCannotDraw)
{
    ASSERT_EQ(ReadSpec(genModel_Cube("solid.mat", 1.0f)), 1);
    // An untextured material allows up to solid drawing.
    EXPECT_EQ(rendModel_Validate(&model), 0);
    // All six faces are set to mode 3, face 0 first and then the loop, and the model then
    // validates.
    model.aGeosets[0].aMeshes[0].aFaces[0].geometryMode = 3;
    for (int f = 1; f < 6; f++)
        model.aGeosets[0].aMeshes[0].aFaces[f].geometryMode = 3;
    EXPECT_EQ(rendModel_Validate(&model), 1);
    // A face without a material fails at mode 3 and passes once its mode drops to 0.
    model.aGeosets[0].aMeshes[0].aFaces[2].material = nullptr;
    EXPECT_EQ(rendModel_Validate(&model), 0);
    model.aGeosets[0].aMeshes[0].aFaces[2].geometryMode = 0;
    EXPECT_EQ(rendModel_Validate(&model), 1);
}

TEST_F(ModelFixture, ReplaceMeshAndNodeMatrixRangeChecks)
{
    ASSERT_EQ(ReadSpec(genModel_ThreeNode("")), 1);
    // A plain struct copy shares the model's mesh arrays. It is only used in calls that are
    // refused.
    rendMesh copy = model.aGeosets[0].aMeshes[0];
    // Each call passes an index outside the three-node model, and both are refused.
    EXPECT_EQ(rendModel_ReplaceMesh(&model, 0, 3, &copy), 0);
    EXPECT_EQ(rendModel_ReplaceMesh(&model, 4, 0, &copy), 0);
    rendMatrix34 out;
    // A null model is refused and returns 0.
    EXPECT_EQ(rendModel_GetNodeMatrix(nullptr, &rendMatrix_identity34, 0, &out), 0);
    // rendModel_numDrawn is a global counter that rendModel_ResetDrawCount sets back to zero.
    rendModel_numDrawn = 5;
    rendModel_ResetDrawCount();
    EXPECT_EQ(rendModel_numDrawn, 0);
}

rendModel* gHookModel;
// Starts at -1, so a recorded 0 proves the load hook was called and passed flag 0.
int gHookFlag = -1;
// A load hook that records its flag and returns the prepared model without reading any file.
rendModel* RecordingLoad(const char*, int flag)
{
    gHookFlag = flag;
    return gHookModel;
}
int gFreed;
// Counts each call, then frees as the default does: the contents first, then the struct through
// the platform's free.
void RecordingFree(rendModel* m)
{
    gFreed++;
    rendModel_FreeContents(m);
    stdPlatform_pHS->free(m);
}

TEST_F(ModelFixture, HooksAndFreeing)
{
    rendModel fake{};
    gHookModel = &fake;
    rendModel_SetLoadHook(RecordingLoad);
    // With a load hook installed, rendModel_Load returns the hook's model as it is.
    EXPECT_EQ(rendModel_Load("x.3do"), &fake);
    EXPECT_EQ(gHookFlag, 0);
    // Setting a hook returns the previous one, which is how the test clears it here.
    EXPECT_EQ(rendModel_SetLoadHook(nullptr), RecordingLoad);

    gFreed = 0;
    rendModel_SetFreeHook(RecordingFree);
    // This text is refused. rendModel_Load returns null and frees its model through the free hook
    // exactly once.
    genText_MemPut("bad.3do", "section: header\n");
    EXPECT_EQ(rendModel_Load("bad.3do"), nullptr);
    EXPECT_EQ(gFreed, 1);
    // Removed so that the later frees do not pass through RecordingFree.
    rendModel_SetFreeHook(nullptr);

    genText_MemPut("good.3do", genModel_Text(genModel_Cube("tex.mat", 1.0f)));
    rendModel* m = rendModel_Load("good.3do");
    ASSERT_NE(m, nullptr);
    // Keeping the materials leaves them to their owner.
    rendMaterial* mat = m->apMaterials[0];
    rendModel_FreeContentsKeepMaterials(m);
    EXPECT_EQ(m->apMaterials, nullptr);
    EXPECT_EQ(m->aNodes, nullptr);
    EXPECT_EQ(m->aGeosets[0].aMeshes, nullptr);
    rendMaterial_Free(mat);
    // rendModel_Free accepts both the emptied model and a null pointer.
    rendModel_Free(m);
    rendModel_Free(nullptr);
}

TEST_F(ModelFixture, PreviewHookReadsFromThe3doFolder)
{
    // A file missing from the folder yields null.
    EXPECT_EQ(rendModel_LoadPreview("none.3do", 0), nullptr);
    // The file is stored under "3do\\" and asked for by its bare name, so the preview looks in
    // that folder. The model's name is the bare file name.
    genText_MemPut("3do\\cube.3do", genModel_Text(genModel_Cube("tex.mat", 1.0f)));
    rendModel* m = rendModel_LoadPreview("cube.3do", 0);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->name, "cube.3do");
    rendModel_Free(m);
}

} // namespace
