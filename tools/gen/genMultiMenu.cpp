// The character editor's tables and pictures for the demo data, the tests
// and the table reader's fuzz seeds.
#include "genMultiMenu.h"

#include "genBitmap.h"
#include "genCharacter.h"
#include "genCore.h"
#include "genDemo.h"
#include "genDemoPalette.h"
#include "genSound.h"

#include <algorithm>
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
    // Each blade's picture glows in its materials' colours: the side's, the
    // tip's at its core.
    const struct {
        uint8_t glow, core;
        genDemoRamp haze;
    } kPictures[] = {{GENDEMO_CHECK_GREEN, GENDEMO_CROSSHAIR, genDemoRamp::Foliage},
                     {GENDEMO_MARK_RED, GENDEMO_PALE_RED, genDemoRamp::Red},
                     {GENDEMO_MARK_BLUE, GENDEMO_MARK_CYAN, genDemoRamp::Sky}};
    for (int i = 0; i < 3; i++)
        ok = genBitmap_Write(folder + "/ui/bm/blade" + std::to_string(i) + ".bm",
                             genMultiMenu_BladePicture(kPictures[i].glow, kPictures[i].core,
                                                       genDemo_Shade(kPictures[i].haze, 0.35f))) &&
             ok;
    return ok;
}

genBitmapSpec genMultiMenu_BladePicture(uint8_t glow, uint8_t core, uint8_t haze)
{
    constexpr int kWidth = 50, kHeight = 260, kMiddle = kWidth / 2;
    constexpr int kTip = 14, kEmitter = 184; // the blade runs from its tip down to the hilt's emitter
    const uint8_t ground = genDemo_Shade(genDemoRamp::Blue, 0.08f);
    const uint8_t steel = genDemo_Shade(genDemoRamp::Metal, 0.7f);
    const uint8_t dark = genDemo_Shade(genDemoRamp::Metal, 0.35f);
    const uint8_t grip = genDemo_Shade(genDemoRamp::Wood, 0.3f);
    genBitmapFrame f;
    f.width = kWidth;
    f.height = kHeight;
    f.pixels.assign((size_t)kWidth * kHeight, ground);
    const auto put = [&](int x, int y, uint8_t c) { f.pixels[(size_t)y * kWidth + x] = c; };
    const auto bar = [&](int y0, int y1, int half, uint8_t c) {
        for (int y = y0; y < y1; y++)
            for (int x = kMiddle - half; x < kMiddle + half; x++)
                put(x, y, c);
    };
    // The blade: a pale core in its glow and a haze round it, rounded at the tip.
    for (int y = kTip - 6; y < kEmitter; y++)
        for (int x = 0; x < kWidth; x++) {
            const float dx = std::fabs((float)x + 0.5f - (float)kMiddle);
            const float dy = y < kTip ? (float)(kTip - y) : 0.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < 2.5f)
                put(x, y, core);
            else if (d < 5.0f)
                put(x, y, glow);
            else if (d < 8.0f)
                put(x, y, haze);
        }
    // The hilt: emitter, guard, a ridged grip and the pommel.
    bar(kEmitter, kEmitter + 8, 7, steel);
    bar(kEmitter + 8, kEmitter + 14, 15, dark);
    for (int y = kEmitter + 14; y < kEmitter + 60; y++)
        bar(y, y + 1, 5, (y - kEmitter) % 6 == 0 ? dark : grip);
    bar(kEmitter + 60, kEmitter + 68, 7, steel);
    genBitmapSpec spec;
    spec.flags = 2;
    spec.palette = genDemo_PaletteBytes();
    spec.frames = {f};
    return spec;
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

// y forward, z up: a player's height (0.41), standing on the floor 0.3 below
// the origin, as the players' template stands its thing 0.3 above the floor;
// the eyes are near the template's eye offset (0.07).
const Part kFigure[GENMULTIMENU_FIGURE_NODES] = {
    {"pelvis", -1, 0.0f, 0.0f, -0.1f, 0.045f, 0.028f, 0.022f, 0.0f},
    {"torso", 0, 0.0f, 0.0f, 0.022f, 0.05f, 0.03f, 0.062f, 0.062f},
    {"head", 1, 0.0f, 0.0f, 0.132f, 0.027f, 0.03f, 0.03f, 0.03f},
    {"larm", 1, -0.064f, 0.0f, 0.112f, 0.014f, 0.014f, 0.038f, -0.038f},
    {"lfore", 3, 0.0f, 0.0f, -0.076f, 0.012f, 0.012f, 0.034f, -0.034f},
    {"lhand", 4, 0.0f, 0.0f, -0.068f, 0.012f, 0.012f, 0.012f, -0.012f},
    {"rarm", 1, 0.064f, 0.0f, 0.112f, 0.014f, 0.014f, 0.038f, -0.038f},
    {"rfore", 6, 0.0f, 0.0f, -0.076f, 0.012f, 0.012f, 0.034f, -0.034f},
    {"lthigh", 0, -0.024f, 0.0f, -0.02f, 0.019f, 0.019f, 0.046f, -0.046f},
    {"lshin", 8, 0.0f, 0.0f, -0.092f, 0.016f, 0.016f, 0.04f, -0.04f},
    {"rthigh", 0, 0.024f, 0.0f, -0.02f, 0.019f, 0.019f, 0.046f, -0.046f},
    {"rshin", 10, 0.0f, 0.0f, -0.092f, 0.016f, 0.016f, 0.04f, -0.04f},
    {"rhand", 7, 0.0f, 0.0f, -0.068f, 0.012f, 0.012f, 0.012f, -0.012f},
    {"lfoot", 9, 0.0f, 0.0f, -0.08f, 0.016f, 0.028f, 0.004f, -0.004f},
    {"rfoot", 11, 0.0f, 0.0f, -0.08f, 0.016f, 0.028f, 0.004f, -0.004f},
};
enum { kPelvis, kTorso, kHead, kLArm, kLFore, kLHand, kRArm, kRFore, kLThigh, kLShin, kRThigh, kRShin };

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
    spec.radius = 0.31f;
    std::vector<genModelMesh> meshes;
    for (int i = 0; i < GENMULTIMENU_FIGURE_NODES; i++) {
        const Part& p = kFigure[i];
        genModelMesh mesh = Box(p.name, material, p.hx, p.hy, p.hz);
        for (auto& v : mesh.vertices)
            v[2] += p.dz;
        mesh.radius += std::fabs(p.dz);
        genDemo_DressBox(&mesh, p.name);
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

// A hilt through the fist (the hand's box hangs 0.012 below its joint),
// showing above and below it.
genModelSpec genMultiMenu_Held(const std::string& material)
{
    genModelSpec spec = genModel_Cube(material, 1.0f);
    spec.geosets[0][0] = Box("hilt", material, 0.006f, 0.006f, 0.045f);
    spec.nodes[0].position = {0.0f, 0.0f, -0.012f};
    spec.radius = spec.geosets[0][0].radius + 0.012f;
    return spec;
}

std::string genMultiMenu_LookMaterial(const std::string& model) { return model.substr(0, model.find('.')) + ".mat"; }

bool genMultiMenu_WritePreview(const std::string& folder, const std::vector<std::string>& models)
{
    const genBytes standIn = genMaterial_Build(genMaterial_Textured(16, 16, 1, false));
    bool ok = genCore_WriteFile(folder + "/misc/cmp/UIColormap.cmp",
                                genColormap_Build(genColormap_FromPalette(genColormap_DemoPalette(), 0)));
    ok = genCore_WriteFile(folder + "/3do/mat/figure.mat", standIn) && ok;
    ok = genCore_WriteFile(folder + "/3do/key/previewrun.key", genKeyframe_Text(genMultiMenu_RunCycle())) && ok;
    ok = genCore_WriteFile(folder + "/3do/previewheld.3do", genModel_Text(genMultiMenu_Held("figure.mat"))) && ok;
    for (const std::string& model : models) {
        const std::string material = genMultiMenu_LookMaterial(model);
        ok = genCore_WriteFile(folder + "/3do/mat/" + material, standIn) && ok;
        ok = genCore_WriteFile(folder + "/3do/" + model, genModel_Text(genMultiMenu_Figure(material))) && ok;
    }
    return ok;
}

namespace {

// ---- The looks in a level: their puppet and keyframes ---------------------------

using Pose = genDemoPose;

std::vector<genDemoJoint> LookJoints()
{
    std::vector<genDemoJoint> joints;
    for (const Part& p : kFigure)
        joints.push_back({p.name, {p.x, p.y, p.z}});
    return joints;
}

// The right forearm is held up in front, so that the blade drawn from the
// hand points ahead.
Pose Ready()
{
    Pose p{std::vector<float>(GENMULTIMENU_FIGURE_NODES, 0.0f)};
    p.pitch[kRFore] = 50.0f;
    return p;
}

// Legs and arms swinging against each other by `swing` degrees, the trailing
// knee bent, the body leaning into the stride.
std::vector<Pose> Stride(float swing, float lean)
{
    Pose a = Ready(), b = Ready();
    a.pitch[kTorso] = b.pitch[kTorso] = -lean;
    a.pitch[kLThigh] = swing, a.pitch[kRThigh] = -swing, a.pitch[kRShin] = -swing * 0.8f;
    b.pitch[kLThigh] = -swing, b.pitch[kRThigh] = swing, b.pitch[kLShin] = -swing * 0.8f;
    a.pitch[kLArm] = -swing * 0.8f, a.pitch[kRArm] = swing * 0.3f;
    b.pitch[kLArm] = swing * 0.8f, b.pitch[kRArm] = -swing * 0.3f;
    return {a, b};
}

const genDemoBody kBody = {kPelvis, kTorso, kHead, kLArm, kRArm, kLThigh, kRThigh, -1, kLFore, kRFore, kLShin, kRShin};

std::string LookKey(const std::vector<Pose>& poses, int step, float fps, bool loop)
{
    return genKeyframe_Text(genDemo_PoseKeyframes(LookJoints(), poses, step, fps, loop));
}

} // namespace

std::map<std::string, std::string> genMultiMenu_LookFiles()
{
    Pose breath = Ready();
    breath.pitch[kRArm] = 10.0f;
    return {
        {"3do/key/look_stand.key", LookKey({Ready(), breath}, 10, 10.0f, true)},
        {"3do/key/look_walk.key", LookKey(Stride(30.0f, 5.0f), 5, 10.0f, true)},
        {"3do/key/look_run.key", LookKey(Stride(45.0f, 15.0f), 4, 12.0f, true)},
        {"3do/key/look_strike.key", LookKey(genDemo_Strike(Ready(), kBody), 2, 12.0f, false)},
        {"3do/key/look_hurt.key", LookKey(genDemo_Flinch(Ready(), kBody), 2, 10.0f, false)},
        {"3do/key/look_fall.key", LookKey(genDemo_Fall(Ready(), kBody, 0.08f, 0.165f), 5, 10.0f, false)},
        // Joint 3, where a player's blade and held weapon are drawn, is the right hand.
        {"misc/pup/look.pup",
         "# the looks' figure\nmode=0\n"
         "stand look_stand.key 0 0\nwalk look_walk.key 0 0\nrun look_run.key 0 0\nwalkback look_walk.key 0 0\n"
         "strafeleft look_walk.key 0 0\nstraferight look_walk.key 0 0\n"
         "fire look_strike.key 0 2 2\nfire2 look_strike.key 0 2 2\nhit look_hurt.key 0 2 2\n"
         "hit2 look_hurt.key 0 2 2\ndeath look_fall.key 0x14 3 3\ndeath2 look_fall.key 0x14 3 3\n"
         "mode=1 basedon=0\nmode=2 basedon=0\n"
         "joints\n0=2\n1=1\n3=" +
             std::to_string(GENMULTIMENU_HAND_NODE) + "\nend\n"},
    };
}

namespace {

bool WritePreviewDemo(const std::string& folder)
{
    bool ok = genMultiMenu_WritePreview(folder, {"ky.3do", "kz.3do", "kw.3do", "kv.3do", "ku.3do"});
    for (const auto& [path, text] : genMultiMenu_LookFiles())
        ok = genCore_WriteFile(folder + "/" + path, text) && ok;
    return ok;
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
