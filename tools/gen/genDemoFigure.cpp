// The demo's models: the enemies' jointed figure (hips, torso, head, arms,
// legs and a blade in the right hand; the archer's holds a crossbow) with its
// puppet and keyframes (stand, walk, run, attack, hurt, die), the held weapon
// and blade seen in the first person with the blade's swing, and the door,
// lift, pick-up and bolt.
#include "genDemo.h"
#include "genRender.h"
#include "Render/rendKeyframe.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// A box mesh of half sizes h, its middle at `centre` of the node.
genModelMesh Box(const std::string& name, std::array<float, 3> h, std::array<float, 3> centre, int material)
{
    genModelMesh mesh = genModel_Cube("x.mat", 1.0f).geosets[0][0];
    mesh.name = name;
    for (auto& v : mesh.vertices)
        for (int k = 0; k < 3; k++)
            v[k] = v[k] * h[k] + centre[k];
    for (auto& face : mesh.faces)
        face.material = material;
    mesh.radius = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]) + std::fabs(centre[2]);
    return mesh;
}

// A one-node model of one box.
genModelSpec BoxModel(const std::string& material, std::array<float, 3> h, std::array<float, 3> centre = {})
{
    genModelSpec spec;
    spec.materials = {material};
    spec.geosets.push_back({Box("box", h, centre, 0)});
    spec.radius = spec.geosets[0][0].radius;
    genModelNode root;
    root.mesh = 0;
    root.name = "root";
    spec.nodes.push_back(root);
    return spec;
}

struct Part {
    const char* name;
    int parent;
    std::array<float, 3> position; // the joint, in the parent's frame
    std::array<float, 3> half;     // all 0: a joint without a box
    std::array<float, 3> centre;   // of the box, from the joint
    int material;
    std::array<float, 3> angles = {}; // pitch, yaw, roll of the joint
};

// The figure stands with its feet 0.3 below its origin (the player's height).
const Part kParts[] = {
    {"hips", -1, {0.0f, 0.0f, -0.04f}, {0.06f, 0.035f, 0.03f}, {0.0f, 0.0f, 0.0f}, 0},
    {"torso", 0, {0.0f, 0.0f, 0.03f}, {0.065f, 0.04f, 0.07f}, {0.0f, 0.0f, 0.07f}, 0},
    {"head", 1, {0.0f, 0.0f, 0.15f}, {0.035f, 0.035f, 0.04f}, {0.0f, 0.0f, 0.045f}, 0},
    {"larm", 1, {-0.085f, 0.0f, 0.13f}, {0.02f, 0.02f, 0.07f}, {0.0f, 0.0f, -0.06f}, 0},
    {"rarm", 1, {0.085f, 0.0f, 0.13f}, {0.02f, 0.02f, 0.07f}, {0.0f, 0.0f, -0.06f}, 0},
    {"lleg", 0, {-0.035f, 0.0f, -0.02f}, {0.025f, 0.025f, 0.12f}, {0.0f, 0.0f, -0.12f}, 0},
    {"rleg", 0, {0.035f, 0.0f, -0.02f}, {0.025f, 0.025f, 0.12f}, {0.0f, 0.0f, -0.12f}, 0},
    {"blade", 4, {0.0f, 0.0f, -0.12f}, {0.006f, 0.11f, 0.006f}, {0.0f, 0.1f, 0.0f}, 1},
};
constexpr int kNumParts = sizeof kParts / sizeof kParts[0];
enum { kHips, kTorso, kHead, kLArm, kRArm, kLLeg, kRLeg, kBlade };

// The archer is the same figure with a crossbow in its right hand instead
// of the blade: the stock where the blade was, the prod across its front.
// The puppet moves the first eight joints alike; the prod rides the stock.
struct ArcherParts {
    Part parts[kNumParts + 1];
    ArcherParts()
    {
        for (int i = 0; i < kNumParts; i++)
            parts[i] = kParts[i];
        parts[kBlade] = {"stock", kRArm, {0.0f, 0.0f, -0.12f}, {0.012f, 0.085f, 0.012f}, {0.0f, 0.07f, 0.0f}, 1};
        parts[kNumParts] = {"prod", kBlade, {0.0f, 0.15f, 0.0f}, {0.09f, 0.007f, 0.007f}, {0.0f, 0.0f, 0.0f}, 2};
    }
};

// A model of jointed boxes, each part's node a child of its parent's.
genModelSpec Jointed(const Part* parts, int count, const std::vector<std::string>& materials, float radius)
{
    genModelSpec spec;
    spec.materials = materials;
    spec.radius = radius;
    std::vector<genModelMesh> meshes;
    for (int i = 0; i < count; i++) {
        genModelNode n;
        if (parts[i].half != std::array<float, 3> {}) {
            n.mesh = (int)meshes.size();
            meshes.push_back(Box(parts[i].name, parts[i].half, parts[i].centre, parts[i].material));
        }
        n.parent = parts[i].parent;
        n.typeMask = 1u << (i < 16 ? i : 15);
        n.position = parts[i].position;
        n.angles = parts[i].angles;
        n.name = parts[i].name;
        spec.nodes.push_back(n);
    }
    spec.geosets.push_back(meshes);
    // Children in order: each node's first child, and each child's next sibling.
    for (int i = 0; i < count; i++) {
        int last = -1;
        for (int c = 0; c < count; c++) {
            if (parts[c].parent != i)
                continue;
            spec.nodes[i].numChildren++;
            if (last < 0)
                spec.nodes[i].firstChild = c;
            else
                spec.nodes[last].nextSibling = c;
            last = c;
        }
    }
    return spec;
}

// The boxes that wear the figure's skin (material 0) dressed by their part.
genModelSpec Dressed(genModelSpec spec)
{
    for (genModelMesh& mesh : spec.geosets[0])
        if (!mesh.faces.empty() && mesh.faces[0].material == 0)
            genDemo_DressBox(&mesh, mesh.name);
    return spec;
}

genModelSpec Figure() { return Dressed(Jointed(kParts, kNumParts, {"figure.mat", "blade.mat"}, 0.4f)); }

genModelSpec Archer()
{
    const ArcherParts archer;
    return Dressed(Jointed(archer.parts, kNumParts + 1, {"figure.mat", "wood.mat", "weapon.mat"}, 0.4f));
}

// Held in the first person, drawn where the player's thing stands (the eye
// 0.07 above) and turned with the view: the right forearm rises from the
// lower right of the view, its fist round a hilt whose last joint is where
// the player's lit blade grows from (node 5, the blade's node).
enum { kGlove, kSteel, kBright, kWood };
const std::vector<std::string> kHeldMaterials = {"glove.mat", "weapon.mat", "blade.mat", "wood.mat"};
const Part kBladeHeld[] = {
    {"forearm", -1, {0.11f, 0.085f, -0.045f}, {0.017f, 0.06f, 0.017f}, {0.0f, -0.01f, 0.0f}, kGlove,
     {30.0f, 25.0f, 0.0f}},
    {"fist", 0, {0.0f, 0.065f, 0.0f}, {0.021f, 0.019f, 0.021f}, {0.0f, 0.0f, 0.0f}, kGlove},
    {"hilt", 1, {0.0f, 0.0f, 0.0f}, {0.008f, 0.04f, 0.008f}, {0.0f, 0.01f, 0.0f}, kSteel, {15.0f, 0.0f, 0.0f}},
    {"guard", 2, {0.0f, 0.05f, 0.0f}, {0.024f, 0.005f, 0.01f}, {0.0f, 0.0f, 0.0f}, kBright},
    {"collar", 3, {0.0f, 0.005f, 0.0f}, {0.01f, 0.006f, 0.01f}, {0.0f, 0.006f, 0.0f}, kSteel},
    {"emitter", 4, {0.0f, 0.012f, 0.0f}, {}, {}, 0},
};
// The crossbow held low on the right, its prod across the stock's front.
const Part kBowHeld[] = {
    {"forearm", -1, {0.115f, 0.07f, -0.05f}, {0.02f, 0.07f, 0.02f}, {0.0f, -0.01f, 0.0f}, kGlove,
     {12.0f, 9.0f, 0.0f}},
    {"stock", 0, {0.0f, 0.07f, 0.02f}, {0.014f, 0.085f, 0.013f}, {0.0f, 0.035f, 0.0f}, kWood},
    {"prod", 1, {0.0f, 0.11f, 0.012f}, {0.1f, 0.008f, 0.007f}, {0.0f, 0.0f, 0.0f}, kSteel},
    {"bolt", 1, {0.0f, 0.06f, 0.018f}, {0.003f, 0.075f, 0.003f}, {0.0f, 0.0f, 0.0f}, kBright},
};

using Pose = genDemoPose;

// An entry moves its joint between frames only where its flags say so;
// without them the pose would jump from entry to entry.
uint32_t MovingFlags(const genKeyframeEntry& e)
{
    constexpr std::array<float, 3> still{};
    return (e.dPosition != still ? (uint32_t)RENDKEYFRAME_MOVE_POSITION : 0u) |
           (e.dAngles != still ? (uint32_t)RENDKEYFRAME_MOVE_ANGLES : 0u);
}

// A joint's pitch, yaw and roll in a pose.
std::array<float, 3> AnglesOf(const Pose& pose, int joint)
{
    const auto at = [joint](const std::vector<float>& angles) {
        return joint < (int)angles.size() ? angles[(size_t)joint] : 0.0f;
    };
    return {at(pose.pitch), at(pose.yaw), at(pose.roll)};
}

std::vector<genDemoJoint> FigureJoints()
{
    std::vector<genDemoJoint> joints;
    for (const Part& p : kParts)
        joints.push_back({p.name, p.position});
    return joints;
}

genKeyframeSpec Keyframes(const std::vector<Pose>& poses, int step, float fps, bool loop)
{
    return genDemo_PoseKeyframes(FigureJoints(), poses, step, fps, loop);
}

Pose Still() { return Pose{std::vector<float>(kNumParts, 0.0f)}; }

// The held blade's cut, played on each strike: the forearm draws back and
// up to the right, sweeps down across the view and comes back to rest.
genKeyframeSpec BladeSwing()
{
    using Angles = std::array<float, 3>;
    const Angles rest = kBladeHeld[0].angles;
    const std::vector<std::pair<int, Angles>> forearm = {
        {0, rest}, {2, {70.0f, 40.0f, -25.0f}}, {5, {20.0f, 0.0f, 55.0f}}, {9, rest}};
    genKeyframeSpec spec;
    const int count = (int)std::size(kBladeHeld);
    spec.joints = count;
    spec.fps = 24.0f;
    spec.frames = forearm.back().first + 1;
    for (int i = 0; i < count; i++) {
        genKeyframeNode node;
        node.number = i;
        node.meshName = kBladeHeld[i].name;
        for (size_t p = 0; p < (i == 0 ? forearm.size() : 1); p++) {
            genKeyframeEntry e;
            e.frame = (float)forearm[p].first;
            e.position = kBladeHeld[i].position;
            e.angles = i == 0 ? forearm[p].second : kBladeHeld[i].angles;
            if (i == 0 && p + 1 < forearm.size()) {
                const float frames = (float)(forearm[p + 1].first - forearm[p].first);
                for (int a = 0; a < 3; a++)
                    e.dAngles[a] = (forearm[p + 1].second[a] - e.angles[a]) / frames;
            }
            e.flags = MovingFlags(e);
            node.entries.push_back(e);
        }
        spec.nodes.push_back(node);
    }
    return spec;
}

// Legs and arms swinging against each other by `swing` degrees.
std::vector<Pose> Stride(float swing, float lean)
{
    Pose a = Still(), b = Still();
    a.pitch[kTorso] = b.pitch[kTorso] = -lean;
    a.pitch[kLLeg] = swing, a.pitch[kRLeg] = -swing, a.pitch[kLArm] = -swing * 0.8f, a.pitch[kRArm] = swing * 0.5f;
    b.pitch[kLLeg] = -swing, b.pitch[kRLeg] = swing, b.pitch[kLArm] = swing * 0.8f, b.pitch[kRArm] = -swing * 0.5f;
    return {a, b};
}

// The joints the motions both kinds of figure share move.
const genDemoBody kBody = {kHips, kTorso, kHead, kLArm, kRArm, kLLeg, kRLeg, kBlade};

std::string Puppet()
{
    return "# the demo figure\nmode=0\n"
           "stand fig_stand.key 0 0\nwalk fig_walk.key 0 0\nrun fig_run.key 0 0\nwalkback fig_walk.key 0 0\n"
           "strafeleft fig_walk.key 0 0\nstraferight fig_walk.key 0 0\n"
           "fire fig_attack.key 0 2 2\nfire2 fig_attack.key 0 2 2\nhit fig_hurt.key 0 2 2\nhit2 fig_hurt.key 0 2 2\n"
           "death fig_die.key 0x14 3 3\ndeath2 fig_die.key 0x14 3 3\n"
           "mode=1 basedon=0\nmode=2 basedon=0\n"
           "joints\n0=2\n1=1\nend\n";
}

// The crossbow as it lies on the floor, 0.07 below its thing.
const Part kBowLying[] = {
    {"stock", -1, {0.0f, 0.0f, -0.056f}, {0.014f, 0.085f, 0.013f}, {0.0f, 0.0f, 0.0f}, kWood},
    {"prod", 0, {0.0f, 0.075f, 0.006f}, {0.1f, 0.008f, 0.007f}, {0.0f, 0.0f, 0.0f}, kSteel},
};

// The rows of a skin's bands, in texels.
struct Band {
    float top, bottom;
};
constexpr Band kFaceRows = {0.0f, 5.0f}, kSkinRows = {3.0f, 5.0f}, kBeltRows = {8.0f, 13.0f},
               kTunicRows = {11.0f, 16.0f};
constexpr float kSkinWidth = 16.0f;

Band BandOf(const std::string& part, const std::array<float, 3>& normal)
{
    if (part == "head")
        return normal[1] > 0.5f ? kFaceRows : kSkinRows;
    if (part.size() >= 4 && part.compare(part.size() - 4, 4, "hand") == 0)
        return kSkinRows;
    if (part == "hips" || part == "pelvis")
        return kBeltRows;
    return kTunicRows;
}

} // namespace

void genDemo_DressBox(genModelMesh* box, const std::string& part)
{
    if (!box || box->vertices.empty())
        return;
    std::array<float, 3> lo = {box->vertices[0][0], box->vertices[0][1], box->vertices[0][2]}, hi = lo;
    for (const auto& v : box->vertices)
        for (int k = 0; k < 3; k++) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
    auto along = [&](const std::array<float, 4>& v, int k) {
        return hi[k] > lo[k] ? (v[k] - lo[k]) / (hi[k] - lo[k]) : 0.0f;
    };
    box->texVertices.clear();
    for (genModelFace& face : box->faces) {
        const Band band = BandOf(part, face.normal);
        // Sides run across x (front and back) or y (left and right) and
        // down z; the top and bottom across x and along y.
        const bool flat = std::fabs(face.normal[2]) > 0.5f;
        const int across = std::fabs(face.normal[1]) > 0.5f || flat ? 0 : 1;
        for (auto& corner : face.corners) {
            const auto& v = box->vertices[(size_t)corner.first];
            const float down = flat ? along(v, 1) : 1.0f - along(v, 2);
            corner.second = (int)box->texVertices.size();
            box->texVertices.push_back({along(v, across) * kSkinWidth, band.top + down * (band.bottom - band.top)});
        }
    }
}

genKeyframeSpec genDemo_PoseKeyframes(const std::vector<genDemoJoint>& joints, const std::vector<genDemoPose>& poses,
                                      int step, float fps, bool loop)
{
    genKeyframeSpec spec;
    spec.joints = (int)joints.size();
    spec.fps = fps;
    spec.frames = step * (int)(loop ? poses.size() : poses.size() - 1) + 1;
    const float frames = (float)step;
    for (int i = 0; i < (int)joints.size(); i++) {
        genKeyframeNode node;
        node.number = i;
        node.meshName = joints[i].name;
        const bool root = i == 0;
        for (size_t p = 0; p < poses.size(); p++) {
            const Pose& at = poses[p];
            const bool last = p + 1 == poses.size();
            const Pose& next = last ? (loop ? poses[0] : at) : poses[p + 1];
            genKeyframeEntry e;
            e.frame = (float)(step * (int)p);
            e.position = joints[i].position;
            if (root)
                e.position[2] -= at.sink;
            e.angles = AnglesOf(at, i);
            const std::array<float, 3> to = AnglesOf(next, i);
            for (int a = 0; a < 3; a++)
                e.dAngles[a] = (to[a] - e.angles[a]) / frames;
            if (root)
                e.dPosition = {0.0f, 0.0f, -(next.sink - at.sink) / frames};
            e.flags = MovingFlags(e);
            node.entries.push_back(e);
        }
        spec.nodes.push_back(node);
    }
    return spec;
}

std::vector<genDemoPose> genDemo_Strike(const genDemoPose& rest, const genDemoBody& body)
{
    genDemoPose raised = rest, cut = rest;
    raised.pitch[body.rightArm] = 150.0f;
    raised.pitch[body.torso] = 10.0f;
    cut.pitch[body.rightArm] = 60.0f;
    cut.pitch[body.torso] = -15.0f;
    return {rest, raised, cut, rest};
}

std::vector<genDemoPose> genDemo_Flinch(const genDemoPose& rest, const genDemoBody& body)
{
    genDemoPose hit = rest;
    hit.pitch[body.torso] = 25.0f;
    hit.pitch[body.head] = 20.0f;
    hit.pitch[body.leftArm] = hit.pitch[body.rightArm] = -30.0f;
    return {rest, hit, rest};
}

// The body lands on its back and does not lie straight: bent a little at the
// waist, the head turned aside, the arms flung out (the left bent back at
// the elbow), the knees fallen to one side (legs without knees splay). So it
// spreads across the floor whichever way it fell, and seen from above along
// its length it cannot pass for a figure standing with its arms at its sides.
std::vector<genDemoPose> genDemo_Fall(const genDemoPose& rest, const genDemoBody& body, float sag, float down)
{
    genDemoPose sagging = rest, lying = rest;
    sagging.pitch[body.torso] = 30.0f;
    sagging.pitch[body.leftLeg] = sagging.pitch[body.rightLeg] = -40.0f;
    sagging.sink = sag;
    lying.yaw.resize(rest.pitch.size(), 0.0f);
    lying.roll.resize(rest.pitch.size(), 0.0f);
    const auto turn = [&lying](int joint, float pitch, float yaw, float roll) {
        if (joint < 0)
            return;
        lying.pitch[(size_t)joint] = pitch;
        lying.yaw[(size_t)joint] = yaw;
        lying.roll[(size_t)joint] = roll;
    };
    const bool knees = body.leftShin >= 0 && body.rightShin >= 0;
    turn(body.root, 88.0f, 0.0f, 0.0f);
    turn(body.torso, 0.0f, 0.0f, 10.0f);
    turn(body.head, -10.0f, -45.0f, 15.0f);
    turn(body.leftArm, 0.0f, 0.0f, 100.0f);
    turn(body.leftForearm, 0.0f, 0.0f, -40.0f);
    turn(body.rightArm, 0.0f, 0.0f, -80.0f);
    turn(body.rightForearm, 0.0f, 0.0f, 0.0f); // no longer held up in front
    // Held in line with the arm it lies flat rather than standing up.
    turn(body.held, -90.0f, 0.0f, 0.0f);
    turn(body.leftLeg, 0.0f, 0.0f, knees ? -45.0f : -15.0f);
    turn(body.rightLeg, 0.0f, 0.0f, knees ? -65.0f : -40.0f);
    turn(body.leftShin, 0.0f, 0.0f, 80.0f);
    turn(body.rightShin, 0.0f, 0.0f, 95.0f);
    lying.sink = down;
    return {rest, sagging, lying};
}

std::map<std::string, std::string> genDemo_FigureFiles()
{
    Pose hold = Still();
    hold.pitch[kRArm] = 40.0f;
    genKeyframeSpec die = Keyframes(genDemo_Fall(Still(), kBody, 0.1f, 0.215f), 5, 10.0f, false);
    return {
        {"3do/figure.3do", genModel_Text(Figure())},
        {"3do/archer.3do", genModel_Text(Archer())},
        {"3do/key/bladeswing.key", genKeyframe_Text(BladeSwing())},
        {"3do/key/fig_stand.key", genKeyframe_Text(Keyframes({Still(), hold}, 10, 10.0f, true))},
        {"3do/key/fig_walk.key", genKeyframe_Text(Keyframes(Stride(30.0f, 5.0f), 5, 10.0f, true))},
        {"3do/key/fig_run.key", genKeyframe_Text(Keyframes(Stride(45.0f, 15.0f), 4, 12.0f, true))},
        {"3do/key/fig_attack.key", genKeyframe_Text(Keyframes(genDemo_Strike(Still(), kBody), 2, 12.0f, false))},
        {"3do/key/fig_hurt.key", genKeyframe_Text(Keyframes(genDemo_Flinch(Still(), kBody), 2, 10.0f, false))},
        {"3do/key/fig_die.key", genKeyframe_Text(die)},
        {"misc/pup/figure.pup", Puppet()},
        // The crossbow lying on the floor to be picked up.
        {"3do/weapon.3do", genModel_Text(Jointed(kBowLying, (int)std::size(kBowLying), kHeldMaterials, 0.15f))},
        // Held in the first person: the blade's hilt and the crossbow.
        {"3do/bladepov.3do", genModel_Text(Jointed(kBladeHeld, (int)std::size(kBladeHeld), kHeldMaterials, 0.3f))},
        {"3do/bowpov.3do", genModel_Text(Jointed(kBowHeld, (int)std::size(kBowHeld), kHeldMaterials, 0.3f))},
        // The first door is half as wide as its passage, between two metal
        // jambs: it fills the view only from within a step of it.
        {"3do/door.3do", genModel_Text(BoxModel("door.mat", {0.25f, 0.05f, 0.5f}))},
        {"3do/jamb.3do", genModel_Text(BoxModel("metal.mat", {0.125f, 0.125f, 0.5f}))},
        {"3do/lift.3do", genModel_Text(BoxModel("lift.mat", {0.45f, 0.45f, 0.04f}))},
        // The pick-ups stand on the floor 0.07 below their things: a crate
        // of bolts, a red vial, a glowing shield cell and a gold rune.
        {"3do/pickup.3do", genModel_Text(BoxModel("crate.mat", {0.06f, 0.06f, 0.06f}))},
        {"3do/vial.3do", genModel_Text(BoxModel("vial.mat", {0.025f, 0.025f, 0.05f}, {0.0f, 0.0f, -0.02f}))},
        {"3do/cell.3do", genModel_Text(BoxModel("cell.mat", {0.04f, 0.04f, 0.04f}, {0.0f, 0.0f, -0.03f}))},
        {"3do/rune.3do", genModel_Text(BoxModel("rune.mat", {0.05f, 0.05f, 0.012f}, {0.0f, 0.0f, -0.058f}))},
        {"3do/bolt.3do", genModel_Text(BoxModel("metal.mat", {0.008f, 0.05f, 0.008f}))},
    };
}
