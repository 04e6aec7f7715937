// Models, keyframes and materials built in memory for the render-thing,
// puppet and drawing tests: node trees with given parents, quad meshes and
// keyframes whose poses are easy to predict.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "General/stdCore.h"
#include "Win95/stdDisplay.h"
#include "Render/rendKeyframe.h"
#include "Render/rendMaterial.h"
#include "Render/rendModel.h"
#include "Render/rendThing.h"

// A model whose arrays live in the record's owner (never freed through the
// renderer's free routines).
struct rendTestModel {
    // model.aNodes and the mesh arrays point into this record's containers. A copy of the record
    // would still point at the original's storage.
    rendModel model{};
    std::vector<rendHierarchyNode> nodes;
    // Deques are used because push_back on a deque keeps references to earlier elements valid, so
    // data() pointers handed to earlier meshes stay good.
    std::deque<std::vector<rendVector3>> vertexArrays;
    std::deque<std::vector<rendVector3>> normalArrays;
    std::deque<std::vector<float>> floatArrays;
    std::deque<std::vector<rendVector2>> texArrays;
    std::deque<std::vector<int>> indexArrays;
    std::deque<std::vector<rendFace>> faceArrays;
    // A plain vector can reallocate when a mesh is added, which is why Relink refreshes aMeshes
    // after each push.
    std::vector<rendMesh> meshes;

    // parents[i] is the parent of node i (-1 for the root); children are
    // linked in index order.
    explicit rendTestModel(const std::vector<int>& parents)
    {
        // The nodes are sized once here. parent, firstChild and nextSibling point into this
        // vector, so it must never be resized afterwards.
        nodes.resize(parents.size());
        for (size_t i = 0; i < parents.size(); i++) {
            rendHierarchyNode& n = nodes[i];
            memset(&n, 0, sizeof(n));
            n.index = (int)i;
            // Nodes start with no mesh (meshIndex -1) and type mask 1.
            n.meshIndex = -1;
            n.typeMask = 1;
        }
        // Linking runs only once all nodes exist. Each child is appended at the end of its
        // parent's sibling chain. For {-1, 0, 1, 0}, node 0 gets firstChild 1, node 1 gets
        // nextSibling 3, and node 0 has two children.
        for (size_t i = 0; i < parents.size(); i++) {
            if (parents[i] < 0)
                continue;
            rendHierarchyNode* p = &nodes[parents[i]];
            nodes[i].parent = p;
            p->numChildren++;
            if (!p->firstChild) {
                p->firstChild = &nodes[i];
            } else {
                rendHierarchyNode* c = p->firstChild;
                while (c->nextSibling)
                    c = c->nextSibling;
                c->nextSibling = &nodes[i];
            }
        }
        // One geoset with a radius of 1. The geoset's meshes are filled in by Relink.
        model.numNodes = (int)nodes.size();
        model.aNodes = nodes.data();
        model.numGeosets = 1;
        model.radius = 1.0f;
        strcpy(model.name, "test.3do");
    }

    // A square mesh of half size h in the x-z plane at local y = 0, facing
    // -y (toward a camera at the origin looking along +y); flip faces +y.
    int AddQuadMesh(float h, bool flip = false, int lighting = 3, float intensity = 1.0f)
    {
        // The corners go (-h,-h), (h,-h), (h,h), (-h,h) in x-z, each at y = 0.
        vertexArrays.push_back({{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}});
        normalArrays.push_back(std::vector<rendVector3>(4, rendVector3{0, flip ? 1.0f : -1.0f, 0}));
        floatArrays.push_back(std::vector<float>(4, intensity));
        // The references taken from back() stay valid through the next push_back onto the same
        // deque.
        std::vector<float>& base = floatArrays.back();
        floatArrays.push_back(std::vector<float>(4, 0.0f));
        std::vector<float>& lit = floatArrays.back();
        texArrays.push_back({{0, 0}, {8, 0}, {8, 8}, {0, 8}});
        // Flipping reverses the vertex order, and so the winding, while the texture indices stay 0
        // to 3.
        indexArrays.push_back(flip ? std::vector<int>{3, 2, 1, 0} : std::vector<int>{0, 1, 2, 3});
        std::vector<int>& idx = indexArrays.back();
        indexArrays.push_back({0, 1, 2, 3});
        std::vector<int>& tidx = indexArrays.back();
        rendFace face;
        memset(&face, 0, sizeof(face));
        face.type = 0;
        face.geometryMode = 3;
        face.lightingMode = lighting;
        face.textureMode = 0;
        face.numVertices = 4;
        face.aVertIdx = idx.data();
        face.aTexIdx = tidx.data();
        // The face has no cel and geometry mode 3. The mesh itself is set to geometry 4 and
        // texture mode 1.
        face.celNum = -1;
        face.normal = {0, flip ? 1.0f : -1.0f, 0};
        faceArrays.push_back({face});
        rendMesh mesh;
        memset(&mesh, 0, sizeof(mesh));
        // The new mesh's index is the count of meshes before it is pushed.
        mesh.index = (int)meshes.size();
        mesh.geometryMode = 4;
        mesh.lightingMode = lighting;
        mesh.textureMode = 1;
        mesh.aVertices = vertexArrays.back().data();
        mesh.aTexVertices = texArrays.back().data();
        mesh.aBaseIntensities = base.data();
        mesh.aLitIntensities = lit.data();
        mesh.aFaces = faceArrays.back().data();
        mesh.aVertexNormals = normalArrays.back().data();
        mesh.numVertices = 4;
        mesh.numTexVertices = 4;
        mesh.numFaces = 1;
        // 1.5h encloses the corners, whose distance from the centre is h * sqrt(2), about 1.414h.
        mesh.radius = h * 1.5f;
        meshes.push_back(mesh);
        Relink();
        return mesh.index;
    }

    void Relink()
    {
        model.aGeosets[0].numMeshes = (int)meshes.size();
        model.aGeosets[0].aMeshes = meshes.data();
    }

    rendMesh& Mesh(int i) { return meshes[i]; }
    // Each mesh made here has exactly one face.
    rendFace& Face(int mesh) { return meshes[mesh].aFaces[0]; }
};

// A keyframe over `joints` nodes whose arrays live in the record's owner.
struct rendTestKeyframe {
    rendKeyframe kf{};
    std::vector<rendKeyframeNode> nodes;
    std::deque<std::vector<rendKeyframeEntry>> entries;

    rendTestKeyframe(int joints, uint32_t frames, float fps, uint32_t typeMask = 1)
    {
        // Joint i drives node i. The node and joint counts are both set to joints.
        nodes.resize(joints);
        memset(nodes.data(), 0, sizeof(rendKeyframeNode) * nodes.size());
        for (int i = 0; i < joints; i++)
            nodes[i].nodeNum = i;
        strcpy(kf.name, "test.key");
        kf.numJoints = joints;
        kf.numNodes = joints;
        kf.aNodes = nodes.data();
        kf.numFrames = frames;
        kf.fps = fps;
        kf.typeMask = typeMask;
    }

    // One entry holding a pose from frame 0 on.
    void Pose(int node, rendVector3 pos, rendVector3 angles) { Entries(node, {MakeEntry(0, pos, angles)}); }

    // Each entry list is kept in a deque, so earlier nodes' aEntries pointers survive later calls.
    void Entries(int node, std::vector<rendKeyframeEntry> list)
    {
        entries.push_back(std::move(list));
        nodes[node].numEntries = (int)entries.back().size();
        nodes[node].aEntries = entries.back().data();
    }

    // Appends at numMarkers with no bound check. The caller must keep the count within the marker
    // arrays.
    void Marker(float frame, int type)
    {
        kf.aMarkerFrames[kf.numMarkers] = frame;
        kf.aMarkerTypes[kf.numMarkers] = type;
        kf.numMarkers++;
    }

    static rendKeyframeEntry MakeEntry(float frame, rendVector3 pos, rendVector3 angles, uint32_t flags = 0,
                                       rendVector3 dPos = {}, rendVector3 dAngles = {})
    {
        // Fields not set here stay zero.
        rendKeyframeEntry e;
        memset(&e, 0, sizeof(e));
        e.frame = frame;
        e.flags = flags;
        e.position = pos;
        e.angles = angles;
        e.dPosition = dPos;
        e.dAngles = dAngles;
        return e;
    }
};

inline void rendTest_ExpectMatrixNear(const rendMatrix34& a, const rendMatrix34& b, float eps = 1e-4f)
{
    // The matrix is read as 12 consecutive floats from right.x through pos.z.
    const float* pa = &a.right.x;
    const float* pb = &b.right.x;
    for (int i = 0; i < 12; i++)
        EXPECT_NEAR(pa[i], pb[i], eps) << "element " << i;
}

inline void rendTest_StartHooks()
{
    // The hooks record is static, so it stays alive after being handed to stdCore_Startup.
    static stdPlatformHooks hs;
    stdCore_InitDefaultHooks(&hs);
    stdCore_Startup(&hs);
}

// Materials handed out by name through the material load hook: "tex.mat"
// (one textured cel over a 64 x 32 mip), "solid.mat" (three solid cels),
// anything else fails to load.
struct rendTestMaterials {
    tVBuffer mip{};
    rendTexture texture{};
    rendCel texCel{};
    rendCel solidCels[3]{};
    rendMaterial textured{};
    rendMaterial solid{};
    rendMaterial_LoadHook previous = nullptr;

    rendTestMaterials()
    {
        // One 64 x 32 mip. SpriteTest's expected texture vertices of 0.5, 63.5 and 31.5 come from
        // these sizes.
        mip.format.width = 64;
        mip.format.height = 32;
        texture.numMips = 1;
        texture.apMips[0] = &mip;
        texCel.flags = RENDCEL_TEXTURED;
        texCel.texture = &texture;
        strcpy(textured.name, "tex.mat");
        textured.type = RENDMATERIAL_TEXTURED;
        textured.numCels = 1;
        textured.apCels[0] = &texCel;
        strcpy(solid.name, "solid.mat");
        // The solid cels carry colours 10, 11 and 12 but not the RENDCEL_TEXTURED flag. That is
        // why a textured sprite over "solid.mat" is refused.
        solid.numCels = 3;
        for (int i = 0; i < 3; i++) {
            solidCels[i].color = (uint32_t)(10 + i);
            solid.apCels[i] = &solidCels[i];
        }
        // Only one instance can be current. The previous hook is saved here and restored by the
        // destructor.
        Current() = this;
        previous = rendMaterial_SetLoadHook(Hook);
    }
    ~rendTestMaterials()
    {
        rendMaterial_SetLoadHook(previous);
        Current() = nullptr;
    }
    // The static pointer lets the plain-function Hook find the live instance.
    static rendTestMaterials*& Current()
    {
        static rendTestMaterials* current = nullptr;
        return current;
    }
    static rendMaterial* Hook(const char* name, int, int)
    {
        rendTestMaterials* m = Current();
        // With no live instance or a null name the lookup fails. The two int arguments are
        // ignored.
        if (!m || !name)
            return nullptr;
        if (strcmp(name, "tex.mat") == 0)
            return &m->textured;
        if (strcmp(name, "solid.mat") == 0)
            return &m->solid;
        return nullptr;
    }
};
