// The demo episode's first level: a start room, a door between two jambs
// that the player opens, a corridor into a hall where a blade fighter waits
// with a crossbow and bolts on the floor, a lift in the hall's corner up to
// a secret room, a side room with an archer, and the exit beyond it. Its
// script sets the goals and ticks them off, opens the door, runs the lift,
// counts the secret and ends the level at the exit.
#include "genCog.h"
#include "genDemo.h"

namespace {

std::string LevelScript()
{
    return genCog_File(
        "",
        {"thing door1", "thing lift1", "thing guard1 mask=0xfff", "thing archer1 mask=0xfff",
         "sector liftlow mask=0x400", "sector secret mask=0x400", "sector exitsec mask=0x400", "thing player local",
         "int guarddead=0 local", "int archerdead=0 local", "int opened=0 local", "int liftstate=0 local",
         "int found=0 local", "int ending=0 local", "message startup", "message activated", "message entered",
         "message killed", "message arrived", "message timer"},
        // The player is linked once the level has started: wait a moment.
        "startup:\n  sleep(0.05);\n  player = getlocalplayerthing();\n"
        // The goals of the level before are not this level's.
        "  setinv(player, 100, 0);\n  setinv(player, 101, 0);\n  setinv(player, 102, 0);\n  setinv(player, 103, 0);\n"
        "  setinv(player, 99, 1);\n  setgoalflags(player, 0, 1);\n  setgoalflags(player, 1, 1);\n"
        "  setgoalflags(player, 2, 1);\n  setinv(player, 71, 1);\n  setinv(player, 70, 0);\n"
        "  setinv(player, 1, 1);\n  setinvavailable(player, 2, 1);\n  selectweapon(player, 1);\n  return;\n"
        "activated:\n  if (getsenderref() != door1) return;\n  if (opened) return;\n  opened = 1;\n"
        "  movetoframe(door1, 1, 12);\n  setgoalflags(player, 0, 2);\n  qxprintunistring(-1, 1);\n  return;\n"
        "entered:\n"
        // The lift rises a moment after the player steps on it, waits at the
        // top and comes down again.
        "  if (getsenderref() == liftlow)\n  {\n    if (liftstate == 0)\n    {\n      liftstate = 1;\n"
        "      settimer(1.2);\n    }\n    return;\n  }\n"
        "  if (getsenderref() == secret)\n  {\n    if (found == 0)\n    {\n      found = 1;\n"
        "      changeinv(player, 70, 1);\n    }\n    return;\n  }\n"
        "  if (getsenderref() != exitsec) return;\n  if (ending) return;\n  ending = 1;\n"
        "  setgoalflags(player, 2, 2);\n  qxendlevel(1);\n  return;\n"
        // The goal is done once each guard has died, however often a
        // death is reported.
        "killed:\n  if (getsenderref() == guard1) guarddead = 1;\n  if (getsenderref() == archer1) archerdead = 1;\n"
        "  if (guarddead && archerdead) setgoalflags(player, 1, 2);\n  return;\n"
        "arrived:\n  if (getsenderref() != lift1) return;\n  if (getcurframe(lift1) == 1)\n  {\n"
        "    liftstate = 2;\n    settimer(8);\n    return;\n  }\n  liftstate = 0;\n  return;\n"
        "timer:\n  if (liftstate == 1)\n  {\n    liftstate = 3;\n    movetoframe(lift1, 1, 4);\n  }\n"
        "  else if (liftstate == 2)\n  {\n    liftstate = 4;\n    movetoframe(lift1, 0, 4);\n  }\n"
        "  return;\n");
}

std::string Frames(std::array<float, 3> a, std::array<float, 3> b)
{
    auto v = [](std::array<float, 3> p) {
        char buf[64];
        snprintf(buf, sizeof buf, "(%g/%g/%g:0/0/0)", (double)p[0], (double)p[1], (double)p[2]);
        return std::string(buf);
    };
    return "numframes=2 frame=" + v(a) + " frame=" + v(b);
}

} // namespace

genLevel genDemo_Level1()
{
    genLevel level = genDemo_NewLevel();
    const genDemoRoom start = genDemo_AddRoom(&level, 0, 0, 0, 2, 2, 1, 1, 1, GENDEMO_STONE, GENDEMO_STONEFLOOR,
                                              GENDEMO_WOOD);
    const genDemoRoom door = genDemo_AddRoom(&level, 1, 2, 0, 1, 1, 1, 0.25f, 1, GENDEMO_METAL, GENDEMO_METAL,
                                             GENDEMO_METAL);
    const genDemoRoom doorTop = genDemo_AddRoom(&level, 1, 2, 1, 1, 1, 1, 0.25f, 1, GENDEMO_METAL, GENDEMO_METAL,
                                                GENDEMO_METAL);
    const genDemoRoom corridor = genDemo_AddRoom(&level, 1, 2.25f, 0, 1, 3, 1, 1, 1, GENDEMO_STONE, GENDEMO_TILE,
                                                 GENDEMO_WOOD);
    const genDemoRoom hall = genDemo_AddRoom(&level, -1, 5.25f, 0, 4, 3, 1, 1, 1, GENDEMO_STONE,
                                             GENDEMO_STONEFLOOR, GENDEMO_STONE);
    const genDemoRoom side = genDemo_AddRoom(&level, 3, 6.25f, 0, 2, 2, 1, 1, 1, GENDEMO_WOOD, GENDEMO_WOOD,
                                             GENDEMO_WOOD);
    const genDemoRoom exit = genDemo_AddRoom(&level, 5, 7.25f, 0, 1, 1, 1, 1, 1, GENDEMO_EXIT, GENDEMO_EXIT,
                                             GENDEMO_EXIT);
    const genDemoRoom shaft = genDemo_AddRoom(&level, -1, 7.25f, 1, 1, 1, 1, 1, 1, GENDEMO_METAL, GENDEMO_METAL,
                                              GENDEMO_METAL);
    const genDemoRoom secret = genDemo_AddRoom(&level, -2, 7.25f, 1, 1, 1, 1, 1, 1, GENDEMO_SECRET, GENDEMO_SECRET,
                                               GENDEMO_SECRET);
    genLevel_JoinAlongY(&level, start.Cell(1, 1), door.Cell(0, 0));
    genLevel_JoinAlongZ(&level, door.Cell(0, 0), doorTop.Cell(0, 0));
    genLevel_JoinAlongY(&level, door.Cell(0, 0), corridor.Cell(0, 0));
    genLevel_JoinAlongY(&level, corridor.Cell(0, 2), hall.Cell(2, 0));
    genLevel_JoinAlongX(&level, hall.Cell(3, 1), side.Cell(0, 0));
    genLevel_JoinAlongX(&level, hall.Cell(3, 2), side.Cell(0, 1));
    genLevel_JoinAlongX(&level, side.Cell(1, 1), exit.Cell(0, 0));
    genLevel_JoinAlongZ(&level, hall.Cell(0, 2), shaft.Cell(0, 0));
    genLevel_JoinAlongX(&level, secret.Cell(0, 0), shaft.Cell(0, 0));

    // Light: a warm start room, a dim corridor, a hall lit from two lamps, a
    // glowing exit and secret.
    auto ambient = [&](const genDemoRoom& room, float light) {
        for (int k = 0; k < room.nx * room.ny; k++)
            level.sectors[room.first + k].ambientLight = light;
    };
    ambient(start, 0.45f), ambient(door, 0.35f), ambient(doorTop, 0.3f), ambient(corridor, 0.25f);
    ambient(hall, 0.4f), ambient(side, 0.35f), ambient(exit, 0.9f), ambient(shaft, 0.4f), ambient(secret, 0.7f);
    const std::vector<genDemoLight> lights = {
        {{1.0f, 1.0f, 0.9f}, 0.6f, 1.6f},   {{1.5f, 3.75f, 0.95f}, 0.5f, 1.2f}, {{0.0f, 6.25f, 0.95f}, 0.6f, 1.8f},
        {{2.0f, 7.75f, 0.95f}, 0.6f, 1.8f}, {{4.0f, 7.25f, 0.95f}, 0.5f, 1.5f}, {{5.5f, 7.75f, 0.6f}, 0.8f, 1.5f},
        {{-1.5f, 7.75f, 1.8f}, 0.6f, 1.2f},
    };
    genDemo_LightSurfaces(&level, lights);

    const int liftLow = hall.Cell(0, 2);
    level.things = {
        {0, "walkplayer", "start", {0.5f, 0.5f, 0.3f}, {0.0f, 0.0f, 0.0f}, start.Cell(0, 0), -1, ""},
        {1, "healthvial", "vial1", {1.5f, 0.5f, 0.07f}, {}, start.Cell(1, 0), -1, ""},
        {2, "door", "door1", {1.5f, 2.125f, 0.5f}, {}, door.Cell(0, 0), -1,
         Frames({1.5f, 2.125f, 0.5f}, {1.5f, 2.125f, 1.45f})},
        {3, "crossbow", "bow1", {0.2f, 5.4f, 0.07f}, {0.0f, 30.0f, 0.0f}, hall.Cell(1, 0), -1, ""},
        {4, "boltbox", "bolts1", {-0.5f, 5.4f, 0.07f}, {}, hall.Cell(0, 0), -1, ""},
        {5, "fighter", "guard1", {1.5f, 7.75f, 0.3f}, {0.0f, 180.0f, 0.0f}, hall.Cell(2, 2), -1, ""},
        {6, "archer", "archer1", {4.6f, 7.95f, 0.3f}, {0.0f, 90.0f, 0.0f}, side.Cell(1, 1), -1, ""},
        {7, "lift", "lift1", {-0.5f, 7.75f, 0.04f}, {}, liftLow, -1,
         Frames({-0.5f, 7.75f, 0.04f}, {-0.5f, 7.75f, 0.96f})},
        {8, "shieldcell", "shield1", {-1.45f, 7.75f, 1.07f}, {}, secret.Cell(0, 0), -1, ""},
        {9, "swiftrune", "rune1", {-1.8f, 7.75f, 1.07f}, {}, secret.Cell(0, 0), -1, ""},
        {10, "healthvial", "vial2", {4.8f, 7.55f, 0.07f}, {}, side.Cell(1, 1), -1, ""},
    };
    for (size_t i = 0; i < lights.size(); i++)
        level.things.push_back({(int)level.things.size(), "lamp", "lamp" + std::to_string(i), lights[i].pos, {}, 0,
                                -1, ""});
    // A lamp's sector is the one it hangs in.
    const int lampSectors[] = {start.Cell(0, 0), corridor.Cell(0, 1), hall.Cell(1, 1), hall.Cell(3, 2),
                               side.Cell(1, 1), exit.Cell(0, 0), secret.Cell(0, 0)};
    for (size_t i = 0; i < lights.size(); i++)
        level.things[11 + i].sector = lampSectors[i];
    // The jambs fill the door's passage on both sides of the door.
    for (float x : {1.125f, 1.875f})
        level.things.push_back({(int)level.things.size(), "doorjamb", "jamb", {x, 2.125f, 0.5f}, {}, door.Cell(0, 0),
                                -1, ""});

    // The blade script lights the player's blade (thing 0); the level's own
    // names the door, lift, guards and the lift's, secret's and exit's rooms.
    const std::string symbols = "2 7 5 6 " + std::to_string(liftLow) + " " + std::to_string(secret.Cell(0, 0)) + " " +
                                std::to_string(exit.Cell(0, 0));
    genDemo_FinishLevel(&level, {{"bladedemo.cog", "0"}, {"demo1.cog", symbols}});
    return level;
}

namespace {
// The level itself is written with the episode.
bool WriteLevel1(const std::string& folder) { return genCore_WriteFile(folder + "/cog/demo1.cog", LevelScript()); }
GEN_DEMO("demo level 1", 62, WriteLevel1);
} // namespace
