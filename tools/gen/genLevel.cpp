/*
 * Turns a genLevel description into level-file text, one section at a time, and builds sample
 * levels out of axis-aligned boxes. genLevel_AddBox appends eight vertices, six surfaces and one
 * sector. The join functions then turn two facing surfaces into a doorway through a pair of
 * adjoins that mirror each other, and genLevel_DressPortal gives both sides of such a doorway a
 * material. Count fields set to -1 (or, for materials, any negative value) take the size of their
 * list, and other values are written as given, so a header can disagree with its lines. The level
 * text, the resources it names, and two-level and puppet files are written as fuzz seeds and demo
 * data.
 */
#include "genLevel.h"

#include "genSound.h"

#include "genRender.h"
#include "genText.h"
#include "World/drevWorld.h"

#include <cstdio>

namespace {

// "%g" keeps at most six significant digits and drops trailing zeros: 0.5f becomes "0.5" and
// 150.0f becomes "150", while very small values switch to exponent form.
std::string Num(float v)
{
    char buf[32];
    snprintf(buf, sizeof buf, "%g", (double)v);
    return buf;
}

// Lower-case hex with no padding, so 0x400 is written as "0x400" and 0 as "0x0".
std::string Hex(uint32_t v)
{
    char buf[16];
    snprintf(buf, sizeof buf, "0x%x", v);
    return buf;
}

// Only the version and the gravity come from the level. Every other header line is the same in
// each file written.
void Header(std::string* out, const genLevel& level)
{
    *out += "section: header\n";
    *out += "version " + std::to_string(level.version) + "\n";
    *out += "world gravity " + Num(level.gravity) + "\n";
    *out += "ceiling sky z 15\nhorizon distance 200\nhorizon pixels per rev 768\n";
    *out += "horizon sky offset 0 0\nceiling sky offset 0 0\n";
    *out += "mipmap distances 1 2 3 4\nlod distances 0.3 0.6 0.9 1.2\n";
    *out += "perspective distance 2\ngouraud distance 4\n\n";
}

void Copyright(std::string* out, const genLevel& level)
{
    *out += "section: copyright\n";
    // The level's own rows, when it has any, take the place of the rows of drevWorld_aCopyright.
    if (!level.copyrightRows.empty()) {
        for (const std::string& row : level.copyrightRows)
            *out += row + "\n";
    } else {
        for (const char* row : drevWorld_aCopyright)
            *out += std::string(row) + "\n";
    }
    *out += "\n";
}

void Materials(std::string* out, const genLevel& level)
{
    // A materialsCount of 0 or more is written as the count even when the list holds a different
    // number of names. The numbered lines always follow the list.
    int count = level.materialsCount >= 0 ? level.materialsCount : (int)level.materials.size();
    *out += "section: materials\nworld materials " + std::to_string(count) + "\n";
    for (size_t i = 0; i < level.materials.size(); i++)
        *out += std::to_string(i) + ": " + level.materials[i] + " 1 1\n";
    *out += "end\n\n";
}

// The fields are, in order: material, flags, face type, geometry, lighting, texture, adjoin, extra
// light, corner count, then "vertex,texvertex" pairs, then four light values per corner.
void SurfaceLine(std::string* out, size_t i, const genLevelSurface& s)
{
    *out += std::to_string(i) + ": " + std::to_string(s.material) + " " + Hex(s.flags) + " " + Hex(s.faceType) + " " +
            std::to_string(s.geometry) + " " + std::to_string(s.lighting) + " " + std::to_string(s.texture) + " " +
            std::to_string(s.adjoin) + " " + Num(s.extraLight) + " " + std::to_string(s.corners.size());
    for (const auto& c : s.corners)
        *out += " " + std::to_string(c.first) + "," + std::to_string(c.second);
    for (size_t k = 0; k < s.corners.size(); k++) {
        // A surface with fewer light entries than corners gets (0.5, 0.5, 0.5, 0) for the rest. A
        // box face with no light entries writes 16 values, four of these per corner.
        std::array<float, 4> l = k < s.light.size() ? s.light[k] : std::array<float, 4>{0.5f, 0.5f, 0.5f, 0.0f};
        for (float v : l)
            *out += " " + Num(v);
    }
    *out += "\n";
}

void Georesource(std::string* out, const genLevel& level)
{
    *out += "section: georesource\n";
    *out += "world colormaps " + std::to_string(level.colormaps.size()) + "\n";
    for (size_t i = 0; i < level.colormaps.size(); i++)
        *out += std::to_string(i) + ": " + level.colormaps[i] + "\n";
    *out += "world vertices " + std::to_string(level.vertices.size()) + "\n";
    for (size_t i = 0; i < level.vertices.size(); i++)
        *out += std::to_string(i) + ": " + Num(level.vertices[i][0]) + " " + Num(level.vertices[i][1]) + " " +
                Num(level.vertices[i][2]) + "\n";
    *out += "world texture vertices " + std::to_string(level.texVertices.size()) + "\n";
    for (size_t i = 0; i < level.texVertices.size(); i++)
        *out += std::to_string(i) + ": " + Num(level.texVertices[i][0]) + " " + Num(level.texVertices[i][1]) + "\n";
    *out += "world adjoins " + std::to_string(level.adjoins.size()) + "\n";
    for (size_t i = 0; i < level.adjoins.size(); i++)
        *out += std::to_string(i) + ": " + Hex(level.adjoins[i].flags) + " " + std::to_string(level.adjoins[i].mirror) +
                " " + Num(level.adjoins[i].distance) + "\n";
    *out += "world surfaces " + std::to_string(level.surfaces.size()) + "\n";
    for (size_t i = 0; i < level.surfaces.size(); i++)
        SurfaceLine(out, i, level.surfaces[i]);
    // The normals follow all the surface lines as a second list with the same indices and no count
    // line of their own.
    for (size_t i = 0; i < level.surfaces.size(); i++) {
        const auto& n = level.surfaces[i].normal;
        *out += std::to_string(i) + ": " + Num(n[0]) + " " + Num(n[1]) + " " + Num(n[2]) + "\n";
    }
    *out += "\n";
}

std::string Six(const std::array<float, 6>& v)
{
    std::string s;
    for (float f : v)
        s += " " + Num(f);
    return s;
}

void Sectors(std::string* out, const genLevel& level)
{
    *out += "section: sectors\nworld sectors " + std::to_string(level.sectors.size()) + "\n";
    for (size_t i = 0; i < level.sectors.size(); i++) {
        const genLevelSector& s = level.sectors[i];
        *out += "sector " + std::to_string(i) + "\nflags " + Hex(s.flags) + "\nambient light";
        // The first value is ambientLight and any further ones are 0.25. For example,
        // ambientValues 4 with ambientLight 0.6 writes "ambient light 0.6 0.25 0.25 0.25", and 0
        // writes the label alone.
        for (int k = 0; k < s.ambientValues; k++)
            *out += " " + Num(k == 0 ? s.ambientLight : 0.25f);
        *out += "\nextra light " + Num(s.extraLight) + "\ncolormap " + std::to_string(s.colormap) + "\n";
        if (s.bTint)
            *out += "tint " + Num(s.tint[0]) + " " + Num(s.tint[1]) + " " + Num(s.tint[2]) + "\n";
        *out += "boundbox" + Six(s.boundBox) + "\n";
        if (s.bCollideBox)
            *out += "collidebox" + Six(s.collideBox) + "\n";
        if (!s.sound.empty())
            *out += "sound " + s.sound + " " + Num(s.soundVolume) + "\n";
        *out += "center " + Num(s.center[0]) + " " + Num(s.center[1]) + " " + Num(s.center[2]) + "\n";
        *out += "radius " + Num(s.radius) + "\nvertices " + std::to_string(s.vertices.size()) + "\n";
        for (size_t k = 0; k < s.vertices.size(); k++)
            *out += std::to_string(k) + ": " + std::to_string(s.vertices[k]) + "\n";
        *out += "surfaces " + std::to_string(s.firstSurface) + " " + std::to_string(s.numSurfaces) + "\n\n";
    }
    *out += "end\n\n";
}

// An empty list writes no section at all. The section name defaults to the kind, so soundclasses
// can be given the section name "soundclass".
void NameList(std::string* out, const char* kind, const std::vector<std::string>& names, const char* section = nullptr)
{
    if (names.empty())
        return;
    *out += std::string("section: ") + (section ? section : kind) + "\nworld " + kind + " " +
            std::to_string(names.size()) + "\n";
    for (size_t i = 0; i < names.size(); i++)
        *out += std::to_string(i) + ": " + names[i] + "\n";
    *out += "end\n\n";
}

void Sounds(std::string* out, const genLevel& level)
{
    // A negative soundsCount leaves the section out. Otherwise the count and the raw lines are
    // written without being checked against each other.
    if (level.soundsCount < 0)
        return;
    *out += "section: sounds\nworld sounds " + std::to_string(level.soundsCount) + "\n";
    for (const std::string& line : level.sounds)
        *out += line + "\n";
    *out += "end\n\n";
}

// A labelled object or mesh writes "nummeshes:" or "numvertices:" followed by its children. An
// unlabelled one writes "meshes:" or "vertices:" with the count and no children.
void ArchLighting(std::string* out, const genLevel& level)
{
    if (!level.bArchLighting)
        return;
    *out += "section: archlighting\nnum archobjects " + std::to_string(level.archObjects.size()) + "\n";
    for (size_t o = 0; o < level.archObjects.size(); o++) {
        const genLevelArchObject& object = level.archObjects[o];
        *out += std::to_string(o) + "\n";
        *out += (object.bLabel ? "nummeshes: " : "meshes: ") + std::to_string(object.meshes.size()) + "\n";
        if (!object.bLabel)
            continue;
        for (size_t m = 0; m < object.meshes.size(); m++) {
            const genLevelArchMesh& mesh = object.meshes[m];
            *out += std::to_string(m) + "\n";
            *out += (mesh.bLabel ? "numvertices: " : "vertices: ") + std::to_string(mesh.vertices.size()) + "\n";
            if (!mesh.bLabel)
                continue;
            for (size_t v = 0; v < mesh.vertices.size(); v++)
                *out += std::to_string(v) + " " + Num(mesh.vertices[v][0]) + " " + Num(mesh.vertices[v][1]) + " " +
                        Num(mesh.vertices[v][2]) + " " + Num(mesh.vertices[v][3]) + "\n";
        }
    }
    *out += "\n";
}

void Templates(std::string* out, const genLevel& level)
{
    // An empty template list skips the section even when templatesCount is set.
    if (level.templates.empty())
        return;
    int count = level.templatesCount != -1 ? level.templatesCount : (int)level.templates.size();
    *out += "section: templates\nworld templates " + std::to_string(count) + "\n";
    for (const std::string& line : level.templates)
        *out += line + "\n";
    *out += "end\n\n";
}

void Things(std::string* out, const genLevel& level)
{
    // The section is written when thingSlots is set even if there are no things, which is how
    // genLevel_FewThings gets a slot count with an empty list. Each line uses the thing's own slot
    // number, not its list index.
    if (level.thingSlots == -1 && level.things.empty())
        return;
    int slots = level.thingSlots != -1 ? level.thingSlots : (int)level.things.size();
    *out += "section: things\nworld things " + std::to_string(slots) + "\n";
    for (const genLevelThing& t : level.things) {
        *out += std::to_string(t.slot) + ": " + t.templateName + " " + t.name;
        for (float v : t.pos)
            *out += " " + Num(v);
        for (float v : t.angles)
            *out += " " + Num(v);
        *out += " " + std::to_string(t.sector) + " " + std::to_string(t.archObject);
        if (!t.params.empty())
            *out += " " + t.params;
        *out += "\n";
    }
    *out += "end\n\n";
}

} // namespace

std::string genLevel_Text(const genLevel& level)
{
    std::string out = "; level written by the varkhollow data generator\n\n";
    Header(&out, level);
    if (level.bCopyright)
        Copyright(&out, level);
    Sounds(&out, level);
    Materials(&out, level);
    Georesource(&out, level);
    Sectors(&out, level);
    NameList(&out, "models", level.models);
    NameList(&out, "sprites", level.sprites);
    NameList(&out, "soundclasses", level.soundClasses, "soundclass");
    ArchLighting(&out, level);
    out += level.aiClasses;
    Templates(&out, level);
    Things(&out, level);
    out += level.extra;
    return out;
}

int genLevel_AddBox(genLevel* level, const std::array<float, 3>& lo, const std::array<float, 3>& hi)
{
    // The four texture vertices of a 64-pixel square are added once, by the first box. Every face
    // corner k then refers to texture vertex k.
    if (level->texVertices.empty())
        level->texVertices = {{0.0f, 0.0f}, {64.0f, 0.0f}, {64.0f, 64.0f}, {0.0f, 64.0f}};
    int v0 = (int)level->vertices.size();
    // Bits 0, 1 and 2 of i pick hi over lo for x, y and z. For example, vertex 5 (binary 101) is
    // (hi x, lo y, hi z).
    for (int i = 0; i < 8; i++)
        level->vertices.push_back({(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]});
    // Corners of each face and the normal into the room: -x, +x, -y, +y, -z, +z. Seen from inside the room the
    // corners run counter-clockwise, the winding the collision polygon tests take as the front.
    static const int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    // Each normal points into the room, so it is the opposite of the face's outward side: the -x
    // face gets (1, 0, 0).
    static const float kNormals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    genLevelSector sector;
    sector.firstSurface = (int)level->surfaces.size();
    sector.numSurfaces = 6;
    for (int f = 0; f < 6; f++) {
        genLevelSurface surface;
        // Face 4, the -z floor, is the only one given flags 0x5; the other five faces get 0x4.
        surface.flags = f == 4 ? 0x5 : 0x4;
        for (int k = 0; k < 4; k++)
            surface.corners.push_back({v0 + kFaces[f][k], k});
        surface.normal = {kNormals[f][0], kNormals[f][1], kNormals[f][2]};
        level->surfaces.push_back(surface);
    }
    for (int i = 0; i < 8; i++)
        sector.vertices.push_back(v0 + i);
    sector.boundBox = {lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]};
    sector.center = {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f};
    // The radius is the sum of the three edge lengths, so a 2 by 2 by 3 box gets 7.
    sector.radius = (hi[0] - lo[0]) + (hi[1] - lo[1]) + (hi[2] - lo[2]);
    level->sectors.push_back(sector);
    // The new sector's index is returned; the join functions take it.
    return (int)level->sectors.size() - 1;
}

// Joins face fa of sector a with face fb of sector b by a pair of mirrored
// adjoins, the two faces becoming an open doorway.
static void genLevel_JoinFaces(genLevel* level, int sectorA, int fa, int sectorB, int fb)
{
    // These references stay valid because only the adjoin list grows below, never the surface
    // list.
    genLevelSurface& a = level->surfaces[level->sectors[sectorA].firstSurface + fa];
    genLevelSurface& b = level->surfaces[level->sectors[sectorB].firstSurface + fb];
    int ia = (int)level->adjoins.size();
    // Adjoin ia mirrors ia + 1 and ia + 1 mirrors ia, so each side of the doorway can find the
    // other.
    level->adjoins.push_back({0x3, ia + 1, 0.0f});
    level->adjoins.push_back({0x3, ia, 0.0f});
    a.adjoin = ia;
    b.adjoin = ia + 1;
    // An open doorway: no material, nothing drawn, not solid.
    for (genLevelSurface* s : {&a, &b}) {
        s->material = -1;
        s->flags = 0;
    }
}

// This does nothing for a face without an adjoin. Otherwise the loop finds the partner face as the
// surface whose adjoin is this face's mirror, then sets the material and face type on both sides.
void genLevel_DressPortal(genLevel* level, int sectorA, int face, int material, uint32_t faceType)
{
    genLevelSurface& a = level->surfaces[level->sectors[sectorA].firstSurface + face];
    if (a.adjoin < 0)
        return;
    const int mirror = level->adjoins[a.adjoin].mirror;
    for (genLevelSurface& s : level->surfaces) {
        if (&s == &a || s.adjoin == mirror) {
            s.material = material;
            s.faceType = faceType;
        }
    }
}

// Face 1 of a box is its +x side, face 0 its -x side; 3 and 2 the same along y.
void genLevel_JoinAlongX(genLevel* level, int sectorA, int sectorB) { genLevel_JoinFaces(level, sectorA, 1, sectorB, 0); }

void genLevel_JoinAlongY(genLevel* level, int sectorA, int sectorB) { genLevel_JoinFaces(level, sectorA, 3, sectorB, 2); }

// Joins sector a's +z ceiling (face 5) to sector b's -z floor (face 4).
void genLevel_JoinAlongZ(genLevel* level, int sectorA, int sectorB) { genLevel_JoinFaces(level, sectorA, 5, sectorB, 4); }

// Boxes are 2 by 2 by 3 and laid out row by row, so sector r * cols + c sits at (2c, 2r). With
// cols 20, sector 25 joins sector 24 along x and sector 5, the box in the row before, along y.
genLevel genLevel_Grid(int cols, int rows)
{
    genLevel level;
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < cols; c++) {
            float x = 2.0f * (float)c, y = 2.0f * (float)r;
            int s = genLevel_AddBox(&level, {x, y, 0.0f}, {x + 2.0f, y + 2.0f, 3.0f});
            if (c > 0)
                genLevel_JoinAlongX(&level, s - 1, s);
            if (r > 0)
                genLevel_JoinAlongY(&level, s - cols, s);
        }
    }
    return level;
}

genLevel genLevel_BoxRoom()
{
    genLevel level;
    genLevel_AddBox(&level, {0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    return level;
}

genLevel genLevel_TwoRooms() { return genLevel_Chain(2); }

// Room i spans x from 2i to 2i + 2 and joins room i - 1. Zero rooms gives an empty level.
genLevel genLevel_Chain(int rooms)
{
    genLevel level;
    for (int i = 0; i < rooms; i++) {
        genLevel_AddBox(&level, {2.0f * (float)i, 0.0f, 0.0f}, {2.0f * (float)(i + 1), 2.0f, 2.0f});
        if (i > 0)
            genLevel_JoinAlongX(&level, i - 1, i);
    }
    return level;
}

// The box room with a slot count and no things.
genLevel genLevel_FewThings(int slots)
{
    genLevel level = genLevel_BoxRoom();
    level.thingSlots = slots;
    return level;
}

// The things' sector numbers 0 and 1 refer to the two rooms of genLevel_TwoRooms. The guard at x =
// 3 lies in room 1, and the door at x = 2 stands on the doorway between the rooms.
genLevel genLevel_Demo()
{
    genLevel level = genLevel_TwoRooms();
    level.models = {"crate.3do"};
    level.sprites = {"torch.spr"};
    level.templates = {
        "_walkplayer none type=player collide=1 move=physics size=0.2 mass=150 physflags=0x4a4f height=0.18 "
        "health=100 maxhealth=100 maxthrust=2 maxrotthrust=180 jumpspeed=1.5 eyeoffset=(0/0/0.05)",
        "walkplayer _walkplayer",
        "_item none type=item collide=1 move=physics size=0.1 physflags=0x40 model3d=crate.3do",
        "healthpack _item typeflags=0x3 respawn=30 respawnfactor=1",
        "ammobox _item typeflags=0x1 respawn=20",
        "_actor none type=actor collide=1 move=physics size=0.2 mass=120 physflags=0x4a4f health=40 "
        "maxthrust=1 maxrotthrust=90 fov=0.7 chance=0.1 error=0.5",
        "guard _actor model3d=crate.3do health=60 typeflags=0x2200 aiclass=guard.ai",
        "door none type=cog collide=1 move=path thingflags=0x400 model3d=crate.3do size=0.5",
    };
    level.things = {
        {0, "walkplayer", "start", {1.0f, 1.0f, 0.5f}, {0.0f, 90.0f, 0.0f}, 0, -1, ""},
        {1, "healthpack", "health1", {0.5f, 1.5f, 0.1f}, {}, 0, -1, ""},
        {2, "ammobox", "ammo1", {1.5f, 0.5f, 0.1f}, {}, 0, -1, "thingflags=0x10000"},
        {3, "guard", "guard1", {3.0f, 1.0f, 0.5f}, {0.0f, 180.0f, 0.0f}, 1, -1, ""},
        {4, "door", "door1", {2.0f, 1.0f, 1.0f}, {}, 0, -1,
         "numframes=2 frame=(2/1/1:0/0/0) frame=(2/1/1.8:0/0/0)"},
    };
    genSound_Dress(&level);
    return level;
}

// The count is rounded up to whole rooms of six surfaces: 13 surfaces gives 3 rooms, which hold
// 18.
genLevel genLevel_Surfaces(int surfaces) { return genLevel_Chain((surfaces + 5) / 6); }

// The same chain as genLevel_Chain, with rooms `depth` deep along x instead of 2.
genLevel genLevel_Slices(int count, float depth)
{
    genLevel level;
    for (int i = 0; i < count; i++) {
        genLevel_AddBox(&level, {depth * (float)i, 0.0f, 0.0f}, {depth * (float)(i + 1), 2.0f, 2.0f});
        if (i > 0)
            genLevel_JoinAlongX(&level, i - 1, i);
    }
    return level;
}

// Rooms a, b and c form a row along x, and d sits beside a along y. The material numbers used
// below index the four names in level.materials.
genLevel genLevel_Halls()
{
    genLevel level;
    level.materials = {"wall.mat", "solid.mat", "keyed.mat", "dflt.mat"};
    const float h = 1.5f;
    const int a = genLevel_AddBox(&level, {0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, h});
    const int b = genLevel_AddBox(&level, {2.0f, 0.0f, 0.0f}, {4.0f, 2.0f, h});
    const int c = genLevel_AddBox(&level, {4.0f, 0.0f, 0.0f}, {6.0f, 2.0f, h});
    const int d = genLevel_AddBox(&level, {0.0f, 2.0f, 0.0f}, {2.0f, 4.0f, h});
    genLevel_JoinAlongX(&level, a, b);
    genLevel_JoinAlongX(&level, b, c);
    // The b to c doorway gets material 2 ("keyed.mat") with face type 0. The a to d doorway, set
    // below, gets material 0 with face type 0x2.
    genLevel_DressPortal(&level, b, 1, 2, 0);
    genLevel_JoinAlongY(&level, a, d);
    genLevel_DressPortal(&level, a, 3, 0, 0x2);
    auto face = [&](int sector, int f) -> genLevelSurface& {
        return level.surfaces[level.sectors[sector].firstSurface + f];
    };
    // Face 4 of each room is its floor. It gets material 3, "dflt.mat".
    for (int sector : {a, b, c, d})
        face(sector, 4).material = 3; // floors
    face(a, 2).material = 1;          // a plain wall
    face(a, 2).lighting = 2;
    face(c, 5).flags |= 0x400;        // ceiling sky
    face(d, 3).flags |= 0x200;        // horizon sky
    // Light falling off along the hall's walls.
    face(b, 2).light = {{0.9f, 0, 0, 0}, {0.2f, 0, 0, 0}, {0.2f, 0, 0, 0}, {0.9f, 0, 0, 0}};
    face(b, 3).light = {{0.3f, 0, 0, 0}, {0.3f, 0, 0, 0}, {1.0f, 0, 0, 0}, {1.0f, 0, 0, 0}};
    face(c, 1).light = {{0.7f, 0, 0, 0}, {0.7f, 0, 0, 0}, {0.7f, 0, 0, 0}, {0.7f, 0, 0, 0}};
    level.sectors[a].ambientLight = 0.4f;
    level.sectors[b].ambientLight = 0.6f;
    level.sectors[b].extraLight = 0.1f;
    level.sectors[c].ambientLight = 0.8f;
    level.sectors[d].ambientLight = 0.3f;
    level.sectors[d].extraLight = 0.2f;
    // Things: crates drawn with their room and in the thing pass, a lamp
    // sprite that gives light, and a cloud of sparks.
    level.models = {"crate.3do"};
    level.sprites = {"torch.spr"};
    level.templates = {
        "crate none type=cog move=none model3d=crate.3do",
        "lamp none type=cog move=none sprite=torch.spr light=0.8 thingflags=0x1",
        "sparks none type=particle move=none material=keyed.mat count=24 elementsize=0.03 range=0.3 minsize=0.1",
    };
    level.things = {
        {0, "crate", "crate1", {3.2f, 0.6f, 0.25f}, {0.0f, 20.0f, 0.0f}, b, -1, "thingflags=0x8"},
        {1, "crate", "crate2", {0.3f, 1.7f, 0.25f}, {0.0f, -30.0f, 0.0f}, a, -1, ""},
        {2, "lamp", "lamp1", {5.0f, 1.0f, 0.9f}, {}, c, -1, ""},
        {3, "lamp", "lamp2", {1.0f, 3.2f, 1.0f}, {}, d, -1, ""},
        {4, "sparks", "sparks1", {3.0f, 1.4f, 0.9f}, {}, b, -1, ""},
    };
    return level;
}

genLevel genLevel_WorldBench()
{
    // 500 slices 0.25 deep make a hall 125 long holding 640 things, the first 32 of them lamps.
    const int rooms = 500, things = 640, lights = 32;
    const float depth = 0.25f;
    genLevel level = genLevel_Slices(rooms, depth);
    level.models = {"dflt.3do"};
    level.templates = {
        "box none type=cog move=none model3d=dflt.3do",
        "lamp none type=cog move=none model3d=dflt.3do light=0.6 thingflags=0x1",
    };
    for (int i = 0; i < things; i++) {
        const int room = i % rooms;
        const bool lamp = i < lights;
        // Lamp i stands in slice 3i, so the lamps cover slices 0 to 93. Each box stands in slice i
        // % 500.
        const int at = lamp ? i * 3 : room;
        // Things past the first 500 wrap around to the other side of the hall. For example, thing
        // 510 stands in slice 10 at x = 0.25 * 10.5 = 2.625 with side 1.5.
        const float side = (i / rooms) % 2 == 0 ? 0.5f : 1.5f;
        level.things.push_back({i, lamp ? "lamp" : "box", "t" + std::to_string(i),
                                {depth * ((float)at + 0.5f), lamp ? 1.0f : side, lamp ? 1.6f : 0.2f},
                                {0.0f, 15.0f * (float)(i % 6), 0.0f}, at, -1, ""});
    }
    return level;
}

genLevel genLevel_Full()
{
    genLevel full = genLevel_TwoRooms();
    full.materials = {"wall.mat", "solid.mat", "keyed.mat"};
    full.models = {"crate.3do", "missing.3do"};
    full.sprites = {"torch.spr"};
    full.bArchLighting = true;
    // Two arch objects: the first is labelled and holds one labelled mesh of two vertices, and the
    // second is unlabelled and empty, so both spellings of the labels get written.
    full.archObjects = {{true, {{true, {{1, 1, 1, 1}, {0.5f, 0.2f, 0.3f, 0.4f}}}}}, {false, {}}};
    full.sectors[0].bTint = true;
    full.sectors[0].tint = {0.1f, 0.2f, 0.3f};
    full.sectors[1].bCollideBox = true;
    // Sector 1 spans x from 2 to 4, and its collide box lies 0.1 inside that on each side.
    full.sectors[1].collideBox = {2.1f, 0.1f, 0.1f, 3.9f, 1.9f, 1.9f};
    full.sectors[1].ambientValues = 4;
    // Surface 2 is face 2, the -y wall, of sector 0.
    full.surfaces[2].material = 1;
    full.surfaces[3].light = {{1, 0.5f, 0.25f, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}};
    return full;
}

std::string genLevel_PuppetSections(const std::string& puppetFile)
{
    // The keyframes section claims 4 keyframes while listing only one.
    return "section: keyframes\nworld keyframes 4\n0: stand.key\nend\n\n"
           "section: animclass\nworld puppets 1\n0: " +
           puppetFile + "\nend\n\n";
}

std::string genLevel_PuppetText()
{
    return "mode=0\nstand stand.key 0 1 2\nwalk walk.key 1 2\nrun run.key 1 2 3\nfall none\n"
           "mode=2 basedon=0\nrun walk.key 11 4 5\nmode=3\nstand stand.key 10\n"
           "joints\n0=5\n9=3\nend\n";
}

std::map<std::string, std::string> genLevel_Resources()
{
    // Binary resources are copied byte for byte into std::string, so zero bytes are kept.
    auto text = [](const genBytes& b) { return std::string(b.begin(), b.end()); };
    std::map<std::string, std::string> files;
    files["misc\\cmp\\level.cmp"] = text(genColormap_Build(genColormap_Synthetic(0)));
    files["mat\\wall.mat"] = text(genMaterial_Build(genMaterial_Textured(16, 16, 1, false)));
    files["mat\\dflt.mat"] = text(genMaterial_Build(genMaterial_Textured(8, 8, 1, false)));
    files["mat\\solid.mat"] = text(genMaterial_Build(genMaterial_Solid({7, 9})));
    files["mat\\keyed.mat"] = text(genMaterial_Build(genMaterial_Textured(8, 8, 1, true)));
    files["3do\\dflt.3do"] = genModel_Text(genModel_Cube("dflt.mat", 0.1f));
    files["3do\\crate.3do"] = genModel_Text(genModel_Cube("wall.mat", 0.5f));
    files["misc\\spr\\default.spr"] = "dflt.mat 0 0.1 0.1 4 0 0 0 0 0 0\n";
    files["misc\\spr\\torch.spr"] = "wall.mat 2 0.25 0.5 4 3 0 0.5 0 0 0.1\n";
    // One wave keyframe text is stored under all three keyframe names.
    const std::string key = genKeyframe_Text(genKeyframe_Wave(1, 1));
    for (const char* name : {"stand.key", "walk.key", "run.key"})
        files[std::string("3do\\key\\") + name] = key;
    files["misc\\pup\\walker.pup"] = genLevel_PuppetText();
    // The demo guard fights with its blade: four graded swings, a lunge, and
    // powers its script may use.
    files["misc\\ai\\guard.ai"] = "# blade guard\nalignment=-2 rank=2 maxstep=0.4 sightdist=6 heardist=4 "
                                    "wakeupdist=3 fov=120 accuracy=0.6\n"
                                    "lookfortarget 500 4000\n"
                                    "bladefighting 0.3 0.35 10 900 0.28 15 1100 0.22 20 1400 0.16 25 1800\n"
                                    "specialattack 2500 0.4 0.5 1.5 700 18 0 20 1500\n"
                                    "usepowers 3000 1 3 0 0 0 0 0.3 0 0 2500 0 0\n";
    return files;
}

// Each call stores every resource again, then stores the level under "qxl\" plus the given name.
void genLevel_MemPut(const std::string& name, const std::string& text)
{
    for (const auto& f : genLevel_Resources())
        genText_MemPut(f.first, f.second);
    genText_MemPut("qxl\\" + name, text);
}

namespace {

// Engine paths use backslashes, and the files on disk use forward slashes.
std::string HostPath(const std::string& enginePath)
{
    std::string p = enginePath;
    for (char& c : p)
        if (c == '\\')
            c = '/';
    return p;
}

bool WriteLevelSeeds(const std::string& folder)
{
    bool ok = true;
    ok &= genCore_WriteFile(folder + "/box.qxl", genLevel_Text(genLevel_BoxRoom()));
    ok &= genCore_WriteFile(folder + "/two.qxl", genLevel_Text(genLevel_TwoRooms()));
    ok &= genCore_WriteFile(folder + "/chain5.qxl", genLevel_Text(genLevel_Chain(5)));
    ok &= genCore_WriteFile(folder + "/full.qxl", genLevel_Text(genLevel_Full()));
    ok &= genCore_WriteFile(folder + "/demo.qxl", genLevel_Text(genLevel_Demo()));
    return ok;
}
GEN_SEEDS("fuzz_level", WriteLevelSeeds);

// Pairs of levels for the two-level target, cut at a zero byte: a level that
// fails its checks after its players were taken, then one without geometry;
// and good levels after each other and after a failure.
bool WriteLevelPairSeeds(const std::string& folder)
{
    genLevel broken = genLevel_Demo();
    // The last sector claims only five of its six surfaces.
    broken.sectors.back().numSurfaces--;
    const std::string demo = genLevel_Text(genLevel_Demo());
    // Everything before the materials section, so no geometry. Materials always writes that
    // heading, so find cannot fail here.
    const std::string bare = demo.substr(0, demo.find("section: materials"));
    const std::string two = genLevel_Text(genLevel_TwoRooms());
    // std::string(1, '\0') is needed for the zero byte, since a "\0" literal added as a C string
    // would add nothing.
    auto pair = [](const std::string& a, const std::string& b) { return a + std::string(1, '\0') + b; };
    bool ok = true;
    ok &= genCore_WriteFile(folder + "/failed-then-bare.bin", pair(genLevel_Text(broken), bare));
    ok &= genCore_WriteFile(folder + "/failed-then-demo.bin", pair(genLevel_Text(broken), demo));
    ok &= genCore_WriteFile(folder + "/demo-then-two.bin", pair(demo, two));
    ok &= genCore_WriteFile(folder + "/bare-then-demo.bin", pair(bare, demo));
    return ok;
}
GEN_SEEDS("fuzz_levelpair", WriteLevelPairSeeds);

bool WritePuppetSeeds(const std::string& folder)
{
    bool ok = genCore_WriteFile(folder + "/walker.pup", genLevel_PuppetText());
    ok &= genCore_WriteFile(folder + "/refused.pup", "mode=9 basedon=-3\nstand stand.key 0\nmode=1 basedon=7\n"
                                                     "joints\n77=1\n-1=2\nend\n");
    return ok;
}
GEN_SEEDS("fuzz_pup", WritePuppetSeeds);

bool WriteDemoLevels(const std::string& folder)
{
    bool ok = true;
    for (const auto& f : genLevel_Resources())
        if (f.first.rfind("misc\\cmp\\", 0) == 0 || f.first.rfind("misc\\spr\\", 0) == 0 || f.first == "mat\\wall.mat" ||
            f.first.rfind("3do\\", 0) == 0 || f.first == "mat\\dflt.mat")
            ok &= genCore_WriteFile(folder + "/" + HostPath(f.first), f.second);
    ok &= genCore_WriteFile(folder + "/qxl/box.qxl", genLevel_Text(genLevel_BoxRoom()));
    ok &= genCore_WriteFile(folder + "/qxl/tworooms.qxl", genLevel_Text(genLevel_TwoRooms()));
    // A chain of 130 rooms, and a 20 by 10 grid of 200 rooms.
    ok &= genCore_WriteFile(folder + "/qxl/chain.qxl", genLevel_Text(genLevel_Chain(130)));
    ok &= genCore_WriteFile(folder + "/qxl/grid.qxl", genLevel_Text(genLevel_Grid(20, 10)));
    ok &= genCore_WriteFile(folder + "/qxl/demo.qxl", genLevel_Text(genLevel_Demo()));
    return ok;
}
GEN_DEMO("levels", 60, WriteDemoLevels);

} // namespace
