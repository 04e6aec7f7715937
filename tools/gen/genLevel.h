// The level-file writer and its scenes: every section the engine's world
// loader reads ("header", "copyright", "georesource", "sectors", "materials",
// "models", "sprites", "archlighting"), written as the text reader wants it
// (lower case, no "#", short tokens and lines), plus the resource files the
// scenes name.
#pragma once
#include "genCore.h"

#include <array>
#include <map>
#include <string>
#include <vector>

struct genLevelAdjoin {
    uint32_t flags = 0x3; // visible, passable
    int mirror = 0;
    float distance = 0.0f;
};

struct genLevelSurface {
    int material = 0;
    uint32_t flags = 0x4; // solid
    uint32_t faceType = 0;
    int geometry = 4, lighting = 3, texture = 1;
    int adjoin = -1;
    float extraLight = 0.0f;
    std::vector<std::pair<int, int>> corners; // vertex, texture vertex
    std::vector<std::array<float, 4>> light;  // per corner; empty: 0.5 grey
    std::array<float, 3> normal{0.0f, 0.0f, 1.0f};
};

struct genLevelSector {
    uint32_t flags = 0;
    float ambientLight = 0.5f;
    int ambientValues = 1; // 1 or 4 numbers on the line (others make it fail)
    float extraLight = 0.0f;
    int colormap = 0;
    bool bTint = false;
    std::array<float, 3> tint{};
    std::array<float, 6> boundBox{};
    bool bCollideBox = false;
    std::array<float, 6> collideBox{};
    std::string sound; // empty: no sound line
    float soundVolume = 1.0f;
    std::array<float, 3> center{};
    float radius = 1.0f;
    std::vector<int> vertices;
    int firstSurface = 0;
    int numSurfaces = 0;
};

struct genLevelArchMesh {
    bool bLabel = true;
    std::vector<std::array<float, 4>> vertices;
};
struct genLevelArchObject {
    bool bLabel = true;
    std::vector<genLevelArchMesh> meshes;
};

// One line of the "things" section: slot, template, name, place, angles,
// sector, arch-lighting object, then parameters ("key=value ...").
struct genLevelThing {
    int slot = 0;
    std::string templateName;
    std::string name;
    std::array<float, 3> pos{};
    std::array<float, 3> angles{};
    int sector = 0;
    int archObject = -1;
    std::string params;
};

struct genLevel {
    int version = 4;
    float gravity = 4.0f;
    bool bCopyright = true;
    std::vector<std::string> copyrightRows; // empty: the program's own picture
    std::vector<std::string> colormaps{"level.cmp"};
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<float, 2>> texVertices;
    std::vector<genLevelAdjoin> adjoins;
    std::vector<genLevelSurface> surfaces;
    std::vector<genLevelSector> sectors;
    std::vector<std::string> materials{"wall.mat"};
    int materialsCount = -1; // written instead of the entry count unless -1
    std::vector<std::string> models;
    std::vector<std::string> sprites;
    std::vector<genLevelArchObject> archObjects;
    bool bArchLighting = false;
    // A "templates" section unless empty: lines of name, base template and
    // parameters; the count written is templatesCount unless -1.
    std::vector<std::string> templates;
    int templatesCount = -1;
    // A "things" section with thingSlots slots (things.size() when -1) and
    // these lines; none at all when both are empty.
    int thingSlots = -1;
    std::vector<genLevelThing> things;
    // A "sounds" section (lines as written: a file name, and a second token
    // to preload) unless soundsCount is -1; and a "soundclass" section.
    int soundsCount = -1;
    std::vector<std::string> sounds;
    std::vector<std::string> soundClasses;
    // Raw text written before the templates (an "aiclass" section, whose
    // classes the templates and things name).
    std::string aiClasses;
    std::string extra;   // raw text appended at the end (more sections)
};

std::string genLevel_Text(const genLevel& level);

// Appends an axis-aligned box room (8 vertices, 6 faces facing inward, 4
// texture vertices shared) as a new sector; returns its sector index.
int genLevel_AddBox(genLevel* level, const std::array<float, 3>& lo, const std::array<float, 3>& hi);
// Joins two box rooms that touch along x (a's +x face is b's -x face) by a
// pair of mirrored adjoins on those faces.
void genLevel_JoinAlongX(genLevel* level, int sectorA, int sectorB);

// The same along y: a's +y face is b's -y face.
void genLevel_JoinAlongY(genLevel* level, int sectorA, int sectorB);
// And along z: a's ceiling is b's floor.
void genLevel_JoinAlongZ(genLevel* level, int sectorA, int sectorB);
// Gives both faces of the adjoin on sector a's face (0..5 as genLevel_AddBox
// orders them) a material and face type, so that the opening is drawn.
void genLevel_DressPortal(genLevel* level, int sectorA, int face, int material, uint32_t faceType);

// Scenes.
genLevel genLevel_BoxRoom();
// cols x rows rooms of 2 x 2 x 3 units on a floor at z = 0, each joined to
// its neighbours along x and y (sector index = row * cols + col).
genLevel genLevel_Grid(int cols, int rows);
genLevel genLevel_TwoRooms();
genLevel genLevel_Chain(int rooms);
genLevel genLevel_FewThings(int slots);
// Two rooms joined by a door, with templates for a player start, items, an
// actor and the door, and the things placed from them.
genLevel genLevel_Demo();
// Two rooms with every optional part: several materials, models (one
// missing), a sprite, arch lighting, tint, collide box, coloured light.
genLevel genLevel_Full();
// Rooms in a chain until the level holds at least this many surfaces.
genLevel genLevel_Surfaces(int surfaces);
// `count` thin rooms of `depth` along x, each 2 wide and 2 high, joined by
// full-face doorways: seen down the row, every room shows through the last.
genLevel genLevel_Slices(int count, float depth);
// The world renderer's demo: a hall of three rooms (an open doorway, then a
// keyed grating into a room under a ceiling sky) and, beside the first, a
// room behind a translucent pane whose far wall is horizon sky; rooms lit
// differently, some walls with per-corner light. Rooms that meet share whole
// faces, so no wall has a corner in the middle of another's edge.
genLevel genLevel_Halls();
// The world renderer's benchmark: 500 thin rooms in a row seen down its
// length (so that 128 are visible), 640 small crates spread over them, 32 of
// them giving light in the first rooms.
genLevel genLevel_WorldBench();

// A "keyframes" section naming the generator's walk keyframes and an
// "animclass" section naming one puppet file (for level.extra); and the
// text of a puppet file over those keyframes.
std::string genLevel_PuppetSections(const std::string& puppetFile);
std::string genLevel_PuppetText();

// The resource files the scenes name, by the engine's path ("mat\wall.mat").
std::map<std::string, std::string> genLevel_Resources();
// Puts the resources and the level as "qxl\<name>" into the in-memory files.
void genLevel_MemPut(const std::string& name, const std::string& text);
