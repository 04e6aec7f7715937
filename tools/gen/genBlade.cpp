/*
 * Builds the blade fixtures and writes them into the demo folder through the GEN_DEMO registration
 * at the end. The materials, the first-person arm model, its keyframe and the puppet class are
 * written as separate files, and the two levels refer to them by name: "blader.pup" and
 * "crate.3do" in the guard template, and the material name passed to the model. genBlade_Text must
 * be used on any level carrying these templates, because it places the puppet class section ahead
 * of the templates.
 */
#include "genBlade.h"

#include "genCore.h"

const char* const genBlade_aTemplates[4] = {
    "+ssparks_wall none type=debris timer=0.3",
    "+ssparks_blood none type=debris timer=0.3",
    "+ssparks_blade none type=debris timer=0.3",
    "+twinkle none type=debris timer=0.2",
};

genBytes genBlade_Material(uint32_t color)
{
    // A beam face is textured: a small texture of one colour.
    genMaterialSpec spec = genMaterial_Textured(8, 8, 1, false);
    // Every texel of every texture takes the low byte of color; higher bits of color are dropped
    // by the cast.
    for (genMaterialTexture& texture : spec.textures)
        for (uint8_t& texel : texture.texels)
            texel = (uint8_t)color;
    return genMaterial_Build(spec);
}

genModelSpec genBlade_PovModel(const std::string& material)
{
    genModelSpec spec = genModel_Cube(material, 0.02f);
    spec.radius = 0.5f;
    // Appends a chain of six nodes: node i has parent i - 1 (node 0 has -1) and the single child i
    // + 1. Only the last node, "hand", carries mesh 0. Node 0 sits at (0, 0.05, -0.04) and each
    // later node 0.02 above its parent.
    for (int i = 0; i < 6; i++) {
        genModelNode n;
        n.mesh = i == 5 ? 0 : -1;
        n.parent = i - 1;
        n.firstChild = i < 5 ? i + 1 : -1;
        n.numChildren = i < 5 ? 1 : 0;
        n.position = {0.0f, i == 0 ? 0.05f : 0.02f, i == 0 ? -0.04f : 0.0f};
        n.name = i == 5 ? "hand" : "arm" + std::to_string(i);
        spec.nodes.push_back(n);
    }
    return spec;
}

std::string genBlade_PuppetText(int handNode)
{
    // Joints 3 and 4 both map to handNode. The demo passes 0 to the writer.
    return "# blade wielder\njoints\n3=" + std::to_string(handNode) + "\n4=" + std::to_string(handNode) + "\nend\n";
}

namespace {

const char* kAnimClass = "section: animclass\nworld puppets 4\n0: blader.pup\nend\n\n";
const char* kBlader = "bladeguard none type=actor collide=1 move=physics size=0.2 mass=120 physflags=0x4a4f "
                      "health=60 maxthrust=1 maxrotthrust=90 fov=0.7 chance=0.3 typeflags=0x2200 "
                      "model3d=crate.3do puppet=blader.pup";

void AddBladeTemplates(genLevel* level)
{
    for (const char* t : genBlade_aTemplates)
        level->templates.push_back(t);
    level->templates.push_back(kBlader);
}

} // namespace

std::string genBlade_Text(const genLevel& level)
{
    // The puppet classes are read before the templates that name them.
    std::string text = genLevel_Text(level);
    const size_t at = text.find("section: templates");
    // With no templates section the puppet classes go at the end of the text instead.
    text.insert(at == std::string::npos ? text.size() : at, kAnimClass);
    return text;
}

genLevel genBlade_DemoLevel()
{
    genLevel level = genLevel_Demo();
    AddBladeTemplates(&level);
    level.things.push_back({5, "bladeguard", "blader1", {3.0f, 1.5f, 0.5f}, {0.0f, 180.0f, 0.0f}, 1, -1, ""});
    return level;
}

genLevel genBlade_Wielders(int count)
{
    // One room per eight wielders, rounded up: 65 wielders give 9 rooms.
    const int rooms = (count + 7) / 8;
    genLevel level = genLevel_Chain(rooms);
    // Models and templates are replaced rather than appended to, so only the walking player and
    // the blade templates are present.
    level.models = {"crate.3do"};
    level.templates = {"walkplayer none type=player collide=1 move=physics size=0.2 mass=150 physflags=0x4a4f"};
    AddBladeTemplates(&level);
    level.things.push_back({0, "walkplayer", "start", {1.0f, 1.0f, 0.5f}, {}, 0, -1, ""});
    for (int i = 0; i < count; i++) {
        // Group i / 8 starts at x = 2 * group + 0.25 and steps 0.2 per member. Wielder 9 lands at
        // 2 + 0.25 + 0.2 = 2.45, with i / 8 = 1 as its seventh value. Thing ids start at 1 because
        // the player start is thing 0.
        const float x = 2.0f * (float)(i / 8) + 0.25f + 0.2f * (float)(i % 8);
        level.things.push_back({i + 1, "bladeguard", "blader" + std::to_string(i), {x, 1.0f, 0.5f}, {}, i / 8, -1,
                                ""});
    }
    return level;
}

namespace {

bool WriteBladeDemo(const std::string& folder)
{
    bool ok = true;
    const struct {
        const char* name;
        uint32_t color;
    } mats[] = {{"bladegreen0.mat", 112}, {"bladegreen1.mat", 120}, {"bladered0.mat", 32}, {"bladered1.mat", 40}};
    for (const auto& m : mats)
        ok &= genCore_WriteFile(folder + "/mat/" + m.name, genBlade_Material(m.color));
    ok &= genCore_WriteFile(folder + "/3do/povarms.3do", genModel_Text(genBlade_PovModel("dflt.mat")));
    ok &= genCore_WriteFile(folder + "/3do/key/povswing.key", genKeyframe_Text(genKeyframe_Wave(6, 0)));
    ok &= genCore_WriteFile(folder + "/misc/pup/blader.pup", genBlade_PuppetText(0));
    ok &= genCore_WriteFile(folder + "/qxl/blades.qxl", genBlade_Text(genBlade_DemoLevel()));
    ok &= genCore_WriteFile(folder + "/qxl/wielders65.qxl", genBlade_Text(genBlade_Wielders(65)));
    return ok;
}
GEN_DEMO("blades", 61, WriteBladeDemo);

} // namespace
