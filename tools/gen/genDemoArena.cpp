// The demo's deathmatch arena: a courtyard open to the sky with a wing on
// each side, a player start at the far end of every wing facing the
// courtyard's middle, the crossbow, bolts, health and a shield cell to pick
// up (each comes back a while after it was taken), and the scripts that arm
// every player with the blade when it enters the fight and strip what a
// fallen player carried.
#include "genCog.h"
#include "genDemo.h"

namespace {

const char kLevelScript[] = "arena.cog";
const char kPlayerScript[] = "arenaplayer.cog";

// What the scripts hand out. The inventory verbs read a number up to 10 as a
// weapon number (weapon 1 is bin 2, weapon 2 bin 3) and a larger one as a
// bin; the bin flag verbs always take a bin.
constexpr int kWeaponBlade = 1, kWeaponCrossbow = 2;
constexpr int kBinBlade = 2, kBinCrossbow = 3, kBinBolts = 11, kBinShields = 60;

// The game layer's flags of a player thing: its blade lit and growing to its full length.
const char kLitBlade[] = "0x5";

std::string Num(int n) { return std::to_string(n); }

// The level's script: the local player takes the blade in hand, lit, at the
// start of the level and each time it comes back into the fight. It runs on
// every machine (flag 0x40), each arming its own player; the host also gives
// the blade to each player who joins its game, in its record of that player
// (the host hears of every join), since a player holds only what the host
// saw it given. Every player's blade is the episode's: each machine sizes
// them all at the start, before the players' characters give them their
// colours (a level's start asks for the local player's character once the
// start's scripts have run, and the others' come later), so every machine
// shows every blade at one size without telling the others.
std::string LevelScript()
{
    const std::string give = "  setinv(player, " + Num(kWeaponBlade) + ", 1);\n  setinvavailable(player, " +
                             Num(kBinBlade) + ", 1);\n";
    std::vector<std::string> symbols = {"thing player local", "int n local", "message startup",
                                        "message newplayer", "message join"};
    for (const std::string& m : genCog_PlayerBladeMaterials())
        symbols.push_back(m);
    return genCog_File(
        "0x40", symbols,
        "startup:\n  for (n = 0; n < getmaxplayers(); n = n + 1) {\n    player = getplayerthing(n);\n"
        "    if (player >= 0)\n    " + genCog_SizePlayerBlade("player") + "  }\n"
        // The local player is armed once the level has started: wait a moment.
        "  sleep(0.05);\n  call arm;\n  return;\n"
        "newplayer:\n  if (getsenderref() != getlocalplayerthing()) return;\n  call arm;\n  return;\n"
        "join:\n  player = getsenderref();\n" + give + "  return;\n"
        "arm:\n  player = getlocalplayerthing();\n  if (player < 0) return;\n" + give +
        "  selectweapon(player, " + Num(kWeaponBlade) + ");\n  qxsetflags(player, " + kLitBlade + ");\n"
        "  return;\n");
}

// The players' class script: a player who falls loses the crossbow, its
// bolts and the shields; the blade stays. (Shields take their part of a blow
// through their bin's own script, here as in the episode.)
std::string PlayerScript()
{
    return genCog_File(
        "", {"thing victim local", "message killed"},
        "killed:\n  victim = getsenderref();\n  if (victim != getlocalplayerthing()) return;\n"
        "  setinv(victim, " + Num(kWeaponCrossbow) + ", 0);\n  setinvavailable(victim, " + Num(kBinCrossbow) +
            ", 0);\n  setinv(victim, " + Num(kBinBolts) + ", 0);\n  setinv(victim, " + Num(kBinShields) +
            ", 0);\n  return;\n");
}

// The arena's own templates: its players carry the class script, and in a
// game of several players every pick-up comes back a while after it was
// taken.
std::vector<std::string> ArenaTemplates()
{
    return {
        std::string("arenaplayer walkplayer cog=") + kPlayerScript,
        "arenabow crossbow typeflags=0x1 respawn=30",
        "arenabolts boltbox typeflags=0x1 respawn=20",
        "arenavial healthvial typeflags=0x1 respawn=25",
        "arenashield shieldcell typeflags=0x1 respawn=40",
    };
}

} // namespace

genLevel genDemo_ArenaLevel()
{
    genLevel level = genDemo_NewLevel();
    // The courtyard's cells, then the wings: each wing's cell (0, 0) or
    // (1, 0) on the far side holds a start.
    const genDemoRoom yard = genDemo_AddRoom(&level, 0, 0, 0, 3, 3, 1, 1, 1, GENDEMO_STONE, GENDEMO_STONEFLOOR,
                                             GENDEMO_SKY);
    const genDemoRoom south = genDemo_AddRoom(&level, 1, -2, 0, 1, 2, 1, 1, 1, GENDEMO_STONE, GENDEMO_TILE,
                                              GENDEMO_WOOD);
    const genDemoRoom north = genDemo_AddRoom(&level, 1, 3, 0, 1, 2, 1, 1, 1, GENDEMO_STONE, GENDEMO_TILE,
                                              GENDEMO_WOOD);
    const genDemoRoom west = genDemo_AddRoom(&level, -2, 1, 0, 2, 1, 1, 1, 1, GENDEMO_WOOD, GENDEMO_WOOD,
                                             GENDEMO_WOOD);
    const genDemoRoom east = genDemo_AddRoom(&level, 3, 1, 0, 2, 1, 1, 1, 1, GENDEMO_METAL, GENDEMO_METAL,
                                             GENDEMO_METAL);
    genLevel_JoinAlongY(&level, south.Cell(0, 1), yard.Cell(1, 0));
    genLevel_JoinAlongY(&level, yard.Cell(1, 2), north.Cell(0, 0));
    genLevel_JoinAlongX(&level, west.Cell(1, 0), yard.Cell(0, 1));
    genLevel_JoinAlongX(&level, yard.Cell(2, 1), east.Cell(0, 0));
    // The courtyard's ceiling is the sky.
    for (int k = 0; k < yard.nx * yard.ny; k++)
        level.surfaces[level.sectors[yard.first + k].firstSurface + 5].flags |= 0x400;

    auto ambient = [&](const genDemoRoom& room, float light) {
        for (int k = 0; k < room.nx * room.ny; k++)
            level.sectors[room.first + k].ambientLight = light;
    };
    ambient(yard, 0.6f), ambient(south, 0.35f), ambient(north, 0.35f), ambient(west, 0.4f), ambient(east, 0.35f);
    // A lamp at the far end of each wing.
    const std::vector<genDemoLight> lights = {
        {{1.5f, -1.5f, 0.9f}, 0.6f, 1.6f},
        {{1.5f, 4.5f, 0.9f}, 0.6f, 1.6f},
        {{-1.5f, 1.5f, 0.9f}, 0.6f, 1.6f},
        {{4.5f, 1.5f, 0.9f}, 0.6f, 1.6f},
    };
    genDemo_LightSurfaces(&level, lights);

    // Looking along +y is yaw 0; a yaw of 90 looks along -x.
    level.things = {
        {0, "arenaplayer", "start1", {1.5f, -1.5f, 0.3f}, {0.0f, 0.0f, 0.0f}, south.Cell(0, 0), -1, ""},
        {1, "arenaplayer", "start2", {1.5f, 4.5f, 0.3f}, {0.0f, 180.0f, 0.0f}, north.Cell(0, 1), -1, ""},
        {2, "arenaplayer", "start3", {-1.5f, 1.5f, 0.3f}, {0.0f, 270.0f, 0.0f}, west.Cell(0, 0), -1, ""},
        {3, "arenaplayer", "start4", {4.5f, 1.5f, 0.3f}, {0.0f, 90.0f, 0.0f}, east.Cell(1, 0), -1, ""},
        // In the courtyard's corners, away from the ways from the wings to
        // its middle.
        {4, "arenabow", "bow", {0.5f, 2.5f, 0.07f}, {0.0f, 45.0f, 0.0f}, yard.Cell(0, 2), -1, ""},
        {5, "arenashield", "shield", {2.5f, 0.5f, 0.07f}, {}, yard.Cell(2, 0), -1, ""},
        {6, "arenavial", "vial1", {2.5f, 2.5f, 0.07f}, {}, yard.Cell(2, 2), -1, ""},
        {7, "arenavial", "vial2", {0.5f, 0.5f, 0.07f}, {}, yard.Cell(0, 0), -1, ""},
        // Bolts by the side walls of the west and east wings.
        {8, "arenabolts", "bolts1", {-0.5f, 1.2f, 0.07f}, {}, west.Cell(1, 0), -1, ""},
        {9, "arenabolts", "bolts2", {3.5f, 1.8f, 0.07f}, {}, east.Cell(0, 0), -1, ""},
    };
    const int lampSectors[] = {south.Cell(0, 0), north.Cell(0, 1), west.Cell(0, 0), east.Cell(1, 0)};
    for (size_t i = 0; i < lights.size(); i++)
        level.things.push_back({(int)level.things.size(), "lamp", "lamp" + std::to_string(i), lights[i].pos, {},
                                lampSectors[i], -1, ""});

    genDemo_FinishLevel(&level, {{kLevelScript, ""}});
    for (const std::string& t : ArenaTemplates())
        level.templates.push_back(t);
    return level;
}

namespace {
bool WriteArenaScripts(const std::string& folder)
{
    return genCore_WriteFile(folder + "/cog/" + kLevelScript, LevelScript()) &&
           genCore_WriteFile(folder + "/cog/" + kPlayerScript, PlayerScript());
}
GEN_DEMO("demo arena", 62, WriteArenaScripts);
} // namespace
