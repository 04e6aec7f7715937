// The character editor's tables and pictures for the demo data, the tests
// and the table reader's fuzz seeds.
#include "genMultiMenu.h"

#include "genBitmap.h"
#include "genCharacter.h"
#include "genCore.h"
#include "genSound.h"

#include <cmath>

namespace {

// What the demo offers: every entry names files the demo has.
const char* const kDemoBlades = "numblades: 3\n"
                                "0: blade0.bm bladegreen0.mat bladegreen1.mat\n"
                                "1: blade1.bm bladered0.mat bladered1.mat\n"
                                "2: blade2.bm saberblue0.mat saberblue1.mat\n";
const char* const kDemoModels = "nummodels: 5\n"
                                "0: ky.3do ky.snd 1\n"
                                "1: kz.3do kz.snd 2\n"
                                "2: kw.3do kw.snd 1\n"
                                "3: kv.3do kv.snd 2\n"
                                "4: ku.3do ku.snd 1\n";
const char* const kDemoLooks[] = {"ky", "kz", "kw", "kv", "ku"};

} // namespace

std::string genMultiMenu_BladesText()
{
    return std::string(kDemoBlades) +
           "3: blade3.bm past0.mat past1.mat\n"
           "1: short.bm only\n"
           "2: ..\\up.bm a.mat b.mat\n"
           "not a blade\n";
}

std::string genMultiMenu_ModelsText()
{
    return std::string(kDemoModels) +
           "5: kt.3do kt.snd 1\n"
           "-1: ks.3do ks.snd 1\n"
           "3: kr.3do\n"
           "4: c:\\x.3do kq.snd one\n";
}

bool genMultiMenu_WriteTables(const std::string& folder)
{
    bool ok = genCore_WriteFile(folder + "/misc/blades.dat", kDemoBlades);
    ok = genCore_WriteFile(folder + "/misc/models.dat", kDemoModels) && ok;
    // Each look sounds as the demo's player does, in a class of its own a
    // modder may change.
    const std::string playerSounds = genSound_Resources()["misc\\snd\\player.snd"];
    for (const char* look : kDemoLooks)
        ok = genCore_WriteFile(folder + "/misc/snd/" + look + ".snd", playerSounds) && ok;
    for (int i = 0; i < 3; i++)
        ok = genBitmap_Write(folder + "/ui/bm/blade" + std::to_string(i) + ".bm",
                             genBitmap_Sample(8, 0, 1, 50, 260, 40 + (uint32_t)i)) &&
             ok;
    return ok;
}

namespace {

// A box of the given half extents, from the unit cube's mesh.
genModelMesh Box(const std::string& name, const std::string& material, float hx, float hy, float hz)
{
    genModelMesh mesh = genModel_Cube(material, 1.0f).geosets[0][0];
    mesh.name = name;
    for (auto& v : mesh.vertices) {
        v[0] *= hx;
        v[1] *= hy;
        v[2] *= hz;
    }
    mesh.radius = std::sqrt(hx * hx + hy * hy + hz * hz);
    return mesh;
}

struct Part {
    const char* name;
    int parent;
    float x, y, z;    // offset from the parent
    float hx, hy, hz; // the box, hanging below the joint for limbs
    float dz;
};

// y forward, z up; about 0.2 tall with the feet near z = -0.19.
const Part kFigure[GENMULTIMENU_FIGURE_NODES] = {
    {"pelvis", -1, 0.0f, 0.0f, -0.06f, 0.02f, 0.012f, 0.012f, 0.0f},
    {"torso", 0, 0.0f, 0.0f, 0.012f, 0.022f, 0.014f, 0.03f, 0.03f},
    {"head", 1, 0.0f, 0.0f, 0.065f, 0.012f, 0.012f, 0.014f, 0.012f},
    {"larm", 1, -0.03f, 0.0f, 0.055f, 0.006f, 0.006f, 0.016f, -0.016f},
    {"lfore", 3, 0.0f, 0.0f, -0.032f, 0.005f, 0.005f, 0.015f, -0.015f},
    {"lhand", 4, 0.0f, 0.0f, -0.03f, 0.005f, 0.005f, 0.005f, -0.005f},
    {"rarm", 1, 0.03f, 0.0f, 0.055f, 0.006f, 0.006f, 0.016f, -0.016f},
    {"rfore", 6, 0.0f, 0.0f, -0.032f, 0.005f, 0.005f, 0.015f, -0.015f},
    {"lthigh", 0, -0.012f, 0.0f, -0.012f, 0.008f, 0.008f, 0.02f, -0.02f},
    {"lshin", 8, 0.0f, 0.0f, -0.04f, 0.007f, 0.007f, 0.02f, -0.02f},
    {"rthigh", 0, 0.012f, 0.0f, -0.012f, 0.008f, 0.008f, 0.02f, -0.02f},
    {"rshin", 10, 0.0f, 0.0f, -0.04f, 0.007f, 0.007f, 0.02f, -0.02f},
    {"rhand", 7, 0.0f, 0.0f, -0.03f, 0.005f, 0.005f, 0.005f, -0.005f},
    {"lfoot", 9, 0.0f, 0.0f, -0.04f, 0.007f, 0.012f, 0.004f, -0.004f},
};

// Children in index order: each node's first child and next sibling.
void Link(std::vector<genModelNode>& nodes)
{
    const int n = (int)nodes.size();
    for (int i = 0; i < n; i++) {
        int previous = -1;
        for (int c = 0; c < n; c++) {
            if (nodes[c].parent != i)
                continue;
            if (previous < 0)
                nodes[i].firstChild = c;
            else
                nodes[previous].nextSibling = c;
            nodes[i].numChildren++;
            previous = c;
        }
    }
}

} // namespace

genModelSpec genMultiMenu_Figure(const std::string& material)
{
    genModelSpec spec;
    spec.materials.push_back(material);
    spec.radius = 0.15f;
    std::vector<genModelMesh> meshes;
    for (int i = 0; i < GENMULTIMENU_FIGURE_NODES; i++) {
        const Part& p = kFigure[i];
        genModelMesh mesh = Box(p.name, material, p.hx, p.hy, p.hz);
        for (auto& v : mesh.vertices)
            v[2] += p.dz;
        mesh.radius += std::fabs(p.dz);
        meshes.push_back(mesh);
        genModelNode node;
        node.mesh = i;
        node.parent = p.parent;
        node.typeMask = 1;
        node.position = {p.x, p.y, p.z};
        node.name = p.name;
        spec.nodes.push_back(node);
    }
    spec.geosets.push_back(meshes);
    Link(spec.nodes);
    return spec;
}

genKeyframeSpec genMultiMenu_RunCycle()
{
    genKeyframeSpec spec;
    spec.joints = GENMULTIMENU_FIGURE_NODES;
    spec.frames = 20;
    spec.fps = 15.0f;
    // Arms and legs swing in opposite phases.
    const struct {
        int node;
        float sign;
    } kSwing[] = {{3, 1.0f}, {6, -1.0f}, {8, -1.0f}, {10, 1.0f}};
    for (const auto& s : kSwing) {
        genKeyframeNode node;
        node.number = s.node;
        const Part& p = kFigure[s.node];
        node.meshName = p.name;
        genKeyframeEntry forth;
        forth.frame = 0.0f;
        forth.flags = 2;
        forth.position = {p.x, p.y, p.z}; // entries place the node themselves
        forth.angles = {30.0f * s.sign, 0.0f, 0.0f};
        forth.dAngles = {-6.0f * s.sign, 0.0f, 0.0f};
        genKeyframeEntry back = forth;
        back.frame = 10.0f;
        back.angles = {-30.0f * s.sign, 0.0f, 0.0f};
        back.dAngles = {6.0f * s.sign, 0.0f, 0.0f};
        node.entries = {forth, back};
        spec.nodes.push_back(node);
    }
    return spec;
}

genModelSpec genMultiMenu_Held(const std::string& material)
{
    genModelSpec spec = genModel_Cube(material, 1.0f);
    spec.geosets[0][0] = Box("hilt", material, 0.004f, 0.004f, 0.02f);
    spec.radius = spec.geosets[0][0].radius;
    return spec;
}

bool genMultiMenu_WritePreview(const std::string& folder, const std::vector<std::string>& models)
{
    const std::string figure = genModel_Text(genMultiMenu_Figure("figure.mat"));
    bool ok = genCore_WriteFile(folder + "/misc/cmp/UIColormap.cmp",
                                genColormap_Build(genColormap_FromPalette(genColormap_DemoPalette(), 0)));
    ok = genCore_WriteFile(folder + "/3do/mat/figure.mat", genMaterial_Build(genMaterial_Textured(16, 16, 1, false))) &&
         ok;
    ok = genCore_WriteFile(folder + "/3do/key/previewrun.key", genKeyframe_Text(genMultiMenu_RunCycle())) && ok;
    ok = genCore_WriteFile(folder + "/3do/previewheld.3do", genModel_Text(genMultiMenu_Held("figure.mat"))) && ok;
    for (const std::string& model : models)
        ok = genCore_WriteFile(folder + "/3do/" + model, figure) && ok;
    return ok;
}

namespace {

bool WritePreviewDemo(const std::string& folder)
{
    return genMultiMenu_WritePreview(folder, {"ky.3do", "kz.3do", "kw.3do", "kv.3do", "ku.3do"});
}

bool WriteSeeds(const std::string& folder)
{
    bool ok = genCore_WriteFile(folder + "/blades.txt", "b" + genMultiMenu_BladesText());
    ok = genCore_WriteFile(folder + "/models.txt", "m" + genMultiMenu_ModelsText()) && ok;
    ok = genCore_WriteFile(folder + "/count_too_big.txt", std::string("bnumblades: 99\n0: a.bm b.mat c.mat\n")) && ok;
    ok = genCore_WriteFile(folder + "/negative.txt", std::string("mnummodels: -4\n0: a.3do a.snd 1\n")) && ok;
    return ok;
}

} // namespace

GEN_DEMO("charactertables", 63, genMultiMenu_WriteTables);

namespace {

// Seeds of the character listing target: the filter byte, then per file its
// name and plain text, each with its length.
std::string ListRecord(const std::string& name, int personality, int rank)
{
    genCharacterSpec spec;
    spec.personality = personality;
    spec.levels[1] = (float)rank; // bin 20
    const std::string plain = genCharacter_MpcText(spec);
    return std::string(1, (char)name.size()) + name + (char)(plain.size() & 255) + (char)(plain.size() >> 8) + plain;
}

bool WriteListSeeds(const std::string& folder)
{
    std::string mixed(1, '\0');
    mixed += ListRecord("ranked2", 1, 2) + ListRecord("guard", 2, 7) + ListRecord("bounty", 3, 7);
    mixed += ListRecord("odd\ttab", 1, 2) + ListRecord("namewaytoolongforthirtyonecharacters", 1, 1);
    std::string full(1, '\0');
    for (int i = 0; i < 33; i++)
        full += ListRecord("c" + std::to_string(100 + i), 2, 7);
    bool ok = genCore_WriteFile(folder + "/mixed", mixed);
    ok = genCore_WriteFile(folder + "/rank_filter", std::string(1, '\1') + mixed.substr(1)) && ok;
    return genCore_WriteFile(folder + "/thirty_three", full) && ok;
}

} // namespace

GEN_DEMO("characterpreview", 64, WritePreviewDemo);
GEN_SEEDS("fuzz_characterlist", WriteListSeeds);
GEN_SEEDS("fuzz_charactertables", WriteSeeds);
