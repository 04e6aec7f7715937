// The demo episode a player plays: two levels built from box cells, the
// templates and scripts they share (player, enemies, pick-ups, weapons), the
// enemies' figure model with its keyframes and puppet, the held weapon and
// blade models, and the input script that plays the whole episode.
#pragma once
#include "genLevel.h"
#include "genRender.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The materials both levels name, in this order (indices in the levels).
enum genDemoLevelMaterial {
    GENDEMO_STONE,
    GENDEMO_STONEFLOOR,
    GENDEMO_METAL,
    GENDEMO_WOOD,
    GENDEMO_TILE,
    GENDEMO_SKY,
    GENDEMO_DOOR,
    GENDEMO_LIFT,
    GENDEMO_EXIT,
    GENDEMO_SECRET,
    GENDEMO_CRATE,
    GENDEMO_NUM_MATERIALS,
};
extern const char* const genDemo_aMaterials[GENDEMO_NUM_MATERIALS];
extern const char genDemo_kColormap[];

// A room of nx x ny cells of `cell` units from (x, y) with its floor at z and
// the given height, cells joined by open doorways; walls, floor and ceiling
// take the materials given. Sector index of cell (i, j) = first + j * nx + i.
struct genDemoRoom {
    int first = 0;
    int nx = 1, ny = 1;
    int Cell(int i, int j) const { return first + j * nx + i; }
};
genDemoRoom genDemo_AddRoom(genLevel* level, float x, float y, float z, int nx, int ny, float cellX, float cellY,
                            float height, int wall, int floor, int ceiling);
// A light at a place of the level with its intensity and reach: every
// surface corner of the level is lit by the lights near it, over the
// sector's ambient light.
struct genDemoLight {
    std::array<float, 3> pos;
    float intensity;
    float reach;
};
void genDemo_LightSurfaces(genLevel* level, const std::vector<genDemoLight>& lights);

// What the player's weapons fire (the static world's templates, as the
// weapons' scripts are made with it).
std::vector<std::string> genDemo_PlayerShots();
// How the blade's script fires its cut: the fire flags and the auto-aim
// angles it passes to "fireprojectile".
struct genDemoFire {
    uint32_t flags;
    float aimH, aimV;
};
genDemoFire genDemo_BladeFire();
// A level of the demo's colormap and materials, and what makes it playable
// once its rooms and things are placed: the models, the enemy classes and
// puppet, the templates, room for the things it makes, the scripts (each a
// name and its symbol values) and the game layer's section.
genLevel genDemo_NewLevel();
void genDemo_FinishLevel(genLevel* level, const std::vector<std::pair<std::string, std::string>>& scripts);
// Templates both levels hold: the player, the two kinds of enemy, their
// weapons, the pick-ups, a lamp, the door and the lift.
std::vector<std::string> genDemo_Templates();
// The level files.
genLevel genDemo_Level1();
genLevel genDemo_Level2();
// The multiplayer episode's deathmatch arena.
genLevel genDemo_ArenaLevel();
// The sections that size a level's enemy classes, keyframes and puppets
// (written before the templates that name them).
std::string genDemo_ClassSections();
// Level sections naming the scripts and their instances ("cogscripts",
// "cogs"): each instance is a script name and its symbol values; they leave
// room for the scripts that templates and the items file name.
std::string genDemo_CogSections(const std::vector<std::pair<std::string, std::string>>& instances);

// The scripts, enemy classes, models, keyframes and puppet of the episode,
// by host path under the data folder ("cog/demo1.cog").
std::map<std::string, std::string> genDemo_Files();
std::map<std::string, std::string> genDemo_FigureFiles();

// A jointed figure's joints (a node's name and its place in its parent) and
// a pose of it: each joint's pitch, yaw and roll (yaw and roll none where
// their lists stop short) and how far its root (joint 0) sinks. Keyframes
// move the figure from pose to pose, `step` frames apart, back to the first
// pose when they loop.
struct genDemoJoint {
    std::string name;
    std::array<float, 3> position;
};
struct genDemoPose {
    std::vector<float> pitch;
    float sink = 0.0f;
    std::vector<float> yaw = {}, roll = {};
};
genKeyframeSpec genDemo_PoseKeyframes(const std::vector<genDemoJoint>& joints, const std::vector<genDemoPose>& poses,
                                      int step, float fps, bool loop);
// The joints of a figure that the motions both the enemies' and the players'
// figures share move (-1 for a joint the figure lacks: what it holds, its
// forearms, its shins), and those motions from a rest pose: a strike of the
// right arm (rest, raised, cut, rest), a flinch (rest, hit, rest) and a fall
// whose root sinks by `sag`, then by `down` to lie sprawled on its back on
// the floor.
struct genDemoBody {
    int root, torso, head, leftArm, rightArm, leftLeg, rightLeg;
    int held = -1, leftForearm = -1, rightForearm = -1, leftShin = -1, rightShin = -1;
};
std::vector<genDemoPose> genDemo_Strike(const genDemoPose& rest, const genDemoBody& body);
std::vector<genDemoPose> genDemo_Flinch(const genDemoPose& rest, const genDemoBody& body);
std::vector<genDemoPose> genDemo_Fall(const genDemoPose& rest, const genDemoBody& body, float sag, float down);

// The figures' skins (16 x 16 texels) are a face in rows 0-4, its eyes in
// row 2, over a tunic with a belt in row 10. A box of a figure wears the
// band of its part, each side upright (top rows up): the head its face on
// the front (+y) and skin on the other sides, a hand skin, the hips the
// belt, every other part the tunic. Parts are named as the figures name them.
void genDemo_DressBox(genModelMesh* box, const std::string& part);

// The input script that plays the episode from the main menu of a first run
// to the credits, and the first level of it alone (for a screenshot).
std::string genDemo_PlayScript();
