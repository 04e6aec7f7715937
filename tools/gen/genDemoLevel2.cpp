// The demo episode's second level: a start room with a crossbow, a corridor,
// and a chamber open to the sky where a blade fighter and an archer guard the
// way to the ending, whose script ends the episode.
#include "genCog.h"
#include "genDemo.h"

namespace {

// Startup waits 0.05 before asking for the local player, clears inventory 100 to 103, sets 99 to
// 2, marks goals 0 and 1 with flag 1 and arms weapon 1. Goal 0 gets flag 2 only once both guard2
// and archer2 have been reported killed, in either order. The first entry into endsec sets goal
// 1's flag 2 and ends the level; `ending` makes any later entry do nothing.
std::string LevelScript()
{
    // The three symbols without `local` take their values, in this order, from the "4 5 <sector>"
    // string passed to genDemo_FinishLevel.
    return genCog_File(
        "",
        {"thing guard2 mask=0xfff", "thing archer2 mask=0xfff", "sector endsec mask=0x400", "thing player local",
         "int guarddead=0 local", "int archerdead=0 local", "int ending=0 local", "message startup",
         "message entered", "message killed"},
        "startup:\n  sleep(0.05);\n  player = getlocalplayerthing();\n"
        // The goals of the level before are not this level's.
        "  setinv(player, 100, 0);\n  setinv(player, 101, 0);\n  setinv(player, 102, 0);\n  setinv(player, 103, 0);\n"
        "  setinv(player, 99, 2);\n  setgoalflags(player, 0, 1);\n  setgoalflags(player, 1, 1);\n"
        "  setinv(player, 71, 0);\n  setinv(player, 70, 0);\n"
        "  setinv(player, 1, 1);\n  setinvavailable(player, 2, 1);\n  selectweapon(player, 1);\n  return;\n"
        "killed:\n  if (getsenderref() == guard2) guarddead = 1;\n  if (getsenderref() == archer2) archerdead = 1;\n"
        "  if (guarddead && archerdead) setgoalflags(player, 0, 2);\n  return;\n"
        "entered:\n  if (getsenderref() != endsec) return;\n  if (ending) return;\n  ending = 1;\n"
        "  setgoalflags(player, 1, 2);\n  qxendlevel(1);\n  return;\n");
}

} // namespace

genLevel genDemo_Level2()
{
    genLevel level = genDemo_NewLevel();
    // Rooms sit on a y line: start at y 0 (2 by 2), corridor at y 2 (1 by 2), chamber at y 4 (3 by
    // 3), ending at y 7. The ending shares x 1 with the chamber's middle column.
    const genDemoRoom start = genDemo_AddRoom(&level, 0, 0, 0, 2, 2, 1, 1, 1, GENDEMO_STONE, GENDEMO_TILE,
                                              GENDEMO_WOOD);
    const genDemoRoom corridor = genDemo_AddRoom(&level, 1, 2, 0, 1, 2, 1, 1, 1, GENDEMO_METAL, GENDEMO_METAL,
                                                 GENDEMO_METAL);
    const genDemoRoom chamber = genDemo_AddRoom(&level, 0, 4, 0, 3, 3, 1, 1, 1, GENDEMO_STONE, GENDEMO_STONEFLOOR,
                                                GENDEMO_SKY);
    const genDemoRoom ending = genDemo_AddRoom(&level, 1, 7, 0, 1, 1, 1, 1, 1, GENDEMO_EXIT, GENDEMO_EXIT,
                                               GENDEMO_EXIT);
    // Each join links neighbouring cells of two rooms, so the path runs start, corridor, the
    // chamber's front middle cell, its back middle cell, ending.
    genLevel_JoinAlongY(&level, start.Cell(1, 1), corridor.Cell(0, 0));
    genLevel_JoinAlongY(&level, corridor.Cell(0, 1), chamber.Cell(1, 0));
    genLevel_JoinAlongY(&level, chamber.Cell(1, 2), ending.Cell(0, 0));
    // The chamber's ceiling is the sky.
    for (int k = 0; k < 9; k++)
        level.surfaces[level.sectors[chamber.first + k].firstSurface + 5].flags |= 0x400;
    // These counts (4, 2, 9), like the 9 in the sky loop, are each room's nx times ny. They must
    // change with the room sizes or sectors will be skipped or overrun.
    for (int k = 0; k < 4; k++)
        level.sectors[start.first + k].ambientLight = 0.45f;
    for (int k = 0; k < 2; k++)
        level.sectors[corridor.first + k].ambientLight = 0.25f;
    for (int k = 0; k < 9; k++)
        level.sectors[chamber.first + k].ambientLight = 0.6f;
    level.sectors[ending.first].ambientLight = 0.9f;
    // Each light's position is reused by the lamp thing with the same index below, so the two
    // lists must stay in step.
    const std::vector<genDemoLight> lights = {
        {{1.0f, 1.0f, 0.9f}, 0.6f, 1.6f}, {{1.5f, 3.0f, 0.95f}, 0.4f, 1.2f}, {{1.5f, 7.5f, 0.6f}, 0.8f, 1.5f}};
    genDemo_LightSurfaces(&level, lights);

    // A thing's number is its index. Guard2 (4), archer2 (5) and the player (0) are named by
    // number in the script strings passed to genDemo_FinishLevel.
    level.things = {
        {0, "walkplayer", "start", {0.5f, 0.5f, 0.3f}, {}, start.Cell(0, 0), -1, ""},
        {1, "crossbow", "bow2", {1.5f, 0.5f, 0.07f}, {}, start.Cell(1, 0), -1, ""},
        {2, "healthvial", "vial3", {0.5f, 1.5f, 0.07f}, {}, start.Cell(0, 1), -1, ""},
        {3, "boltbox", "bolts2", {1.5f, 2.5f, 0.07f}, {}, corridor.Cell(0, 0), -1, ""},
        {4, "fighter", "guard2", {1.5f, 6.0f, 0.3f}, {0.0f, 180.0f, 0.0f}, chamber.Cell(1, 2), -1, ""},
        {5, "archer", "archer2", {2.5f, 6.5f, 0.3f}, {0.0f, 180.0f, 0.0f}, chamber.Cell(2, 2), -1, ""},
        {6, "lamp", "lamp0", lights[0].pos, {}, start.Cell(0, 0), -1, ""},
        {7, "lamp", "lamp1", lights[1].pos, {}, corridor.Cell(0, 1), -1, ""},
        {8, "lamp", "lamp2", lights[2].pos, {}, ending.Cell(0, 0), -1, ""},
    };
    // The blade script lights the player's blade here too (thing 0).
    genDemo_FinishLevel(&level, {{"bladedemo.cog", "0"}, {"demo2.cog", "4 5 " + std::to_string(ending.Cell(0, 0))}});
    return level;
}

namespace {
// The path must match the demo2.cog that genDemo_FinishLevel attaches to the level.
bool WriteLevel2(const std::string& folder) { return genCore_WriteFile(folder + "/cog/demo2.cog", LevelScript()); }
GEN_DEMO("demo level 2", 62, WriteLevel2);
} // namespace
