// What the demo episode's two levels share: rooms of box cells, surface
// light from the lamps, the templates (player, enemies and their weapons,
// pick-ups, lamp, door, lift), the pick-up and weapon scripts and the enemy
// classes.
#include "genAI.h"
#include "genCog.h"
#include "genDemo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const char* const genDemo_aMaterials[GENDEMO_NUM_MATERIALS] = {
    "stone.mat", "stonefloor.mat", "metal.mat", "wood.mat",   "tile.mat",  "sky.mat",
    "door.mat",  "lift.mat",       "exit.mat",  "secret.mat", "crate.mat",
};
const char genDemo_kColormap[] = "demo.cmp";

genDemoRoom genDemo_AddRoom(genLevel* level, float x, float y, float z, int nx, int ny, float cellX, float cellY,
                            float height, int wall, int floor, int ceiling)
{
    genDemoRoom room;
    room.first = (int)level->sectors.size();
    room.nx = nx;
    room.ny = ny;
    for (int j = 0; j < ny; j++) {
        for (int i = 0; i < nx; i++) {
            const float x0 = x + cellX * (float)i, y0 = y + cellY * (float)j;
            const int s = genLevel_AddBox(level, {x0, y0, z}, {x0 + cellX, y0 + cellY, z + height});
            genLevelSector& sector = level->sectors[s];
            for (int f = 0; f < 6; f++)
                level->surfaces[sector.firstSurface + f].material = f < 4 ? wall : (f == 4 ? floor : ceiling);
            if (i > 0)
                genLevel_JoinAlongX(level, s - 1, s);
            if (j > 0)
                genLevel_JoinAlongY(level, s - nx, s);
        }
    }
    return room;
}

namespace {

// The players' health, at the start and at most: a health vial gives none to a player who has it all.
constexpr int kPlayerHealth = 100;

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The sector a surface belongs to.
int SectorOfSurface(const genLevel& level, size_t surface)
{
    for (size_t s = 0; s < level.sectors.size(); s++)
        if ((int)surface >= level.sectors[s].firstSurface &&
            (int)surface < level.sectors[s].firstSurface + level.sectors[s].numSurfaces)
            return (int)s;
    return 0;
}

} // namespace

void genDemo_LightSurfaces(genLevel* level, const std::vector<genDemoLight>& lights)
{
    for (size_t i = 0; i < level->surfaces.size(); i++) {
        genLevelSurface& surface = level->surfaces[i];
        const float ambient = level->sectors[SectorOfSurface(*level, i)].ambientLight;
        surface.light.clear();
        for (const auto& corner : surface.corners) {
            const auto& v = level->vertices[corner.first];
            float light = ambient * 0.6f;
            for (const genDemoLight& lamp : lights) {
                const float dx = v[0] - lamp.pos[0], dy = v[1] - lamp.pos[1], dz = v[2] - lamp.pos[2];
                const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
                if (d < lamp.reach)
                    light += lamp.intensity * (1.0f - d / lamp.reach);
            }
            light = Clamp01(light);
            surface.light.push_back({light, light, light, 0.0f});
        }
    }
}

std::vector<std::string> genDemo_PlayerShots()
{
    // A script's template symbol cannot name a world's first template (its
    // index 0 reads as none): a placeholder comes first.
    return {
        "+nothing none type=ghost",
        // The blade's cut sweeps a little more than a line: what stands in
        // front of the player within its reach is struck.
        "+cut none type=weapon typeflags=0x2001 damage=12 mindamage=8 range=0.55 size=0.08",
        "+playerbolt none type=weapon move=physics collide=1 size=0.03 movesize=0.03 model3d=bolt.3do timer=3 "
        "physflags=0x200 vel=(0/4/0) typeflags=0xd damage=35",
    };
}

// The blade is not aimed for the player: auto-aim would turn the cut toward
// whichever enemy in view lies nearest the line of sight, even one far
// beyond the blade's reach, and the enemy at hand would never be struck.
genDemoFire genDemo_BladeFire() { return {0x0, 0.0f, 0.0f}; }

std::vector<std::string> genDemo_Templates()
{
    std::vector<std::string> templates = genDemo_PlayerShots();
    const std::vector<std::string> level = {
        // The player: walks at about 0.75 units a second and runs at twice
        // that, turns at 180 degrees a second on the keys and as fast as a
        // mouse is moved, steps over a quarter unit. Type flag 0x1 gives it
        // a head that looks up and down (the look keys and the mouse),
        // within 70 degrees either way. Its body is the first of the looks a
        // multiplayer character may take (the camera outside it and the idle
        // camera show it), with their puppet: it stands on the floor 0.3
        // below the thing, its eyes at the eye offset.
        "_walkplayer none type=player collide=1 move=physics size=0.1 movesize=0.1 mass=80 physflags=0x5a4f "
        "maxvel=1.5 maxrotvel=1000 surfdrag=3 airdrag=0.8 staticdrag=0.3 height=0.3 health=" +
            std::to_string(kPlayerHealth) + " maxhealth=" + std::to_string(kPlayerHealth) + " "
        "maxthrust=2.2 maxrotthrust=180 jumpspeed=1.4 eyeoffset=(0/0/0.07) typeflags=0x1 minheadpitch=-70 "
        "maxheadpitch=70 model3d=ky.3do puppet=look.pup",
        "walkplayer _walkplayer",
        // What the enemies strike and shoot with; a bolt is gone once it hits.
        // The fighter strikes at a target whose near side is up to 0.5 away
        // and stops following anywhere up to there: its slash, measured from
        // its middle, reaches past that, or it would swing at the air.
        "+slash none type=weapon typeflags=0x2001 damage=6 mindamage=4 range=0.6",
        "+bolt none type=weapon move=physics collide=1 size=0.03 movesize=0.03 model3d=bolt.3do timer=3 "
        "physflags=0x200 vel=(0/2.5/0) typeflags=0xd damage=7",
        // The enemies: one fights with a blade up close, one shoots bolts
        // from a distance; both walk the figure's puppet.
        "_enemy none type=actor collide=1 move=physics size=0.1 movesize=0.1 mass=80 physflags=0x5a4f maxvel=1 "
        "maxrotvel=200 surfdrag=3 airdrag=0.8 staticdrag=0 height=0.3 maxthrust=1.2 maxrotthrust=200 "
        "model3d=figure.3do puppet=figure.pup eyeoffset=(0/0/0.07) fov=0.7 error=0.3 chance=0.4",
        "fighter _enemy health=70 maxhealth=70 aiclass=fighter.ai weapon=+slash",
        "archer _enemy health=45 maxhealth=45 aiclass=archer.ai weapon=+bolt model3d=archer.3do",
        // Pick-ups, each taken by its own script; they lie on the floor and
        // reach up to the player's middle.
        "_pickup none type=item collide=1 move=none size=0.3 movesize=0.3 model3d=pickup.3do",
        "healthvial _pickup model3d=vial.3do cog=pk_health.cog",
        "shieldcell _pickup model3d=cell.3do cog=pk_shield.cog",
        "crossbow _pickup model3d=weapon.3do cog=pk_bow.cog",
        "boltbox _pickup cog=pk_bolts.cog",
        "swiftrune _pickup model3d=rune.3do cog=pk_swift.cog",
        // A lamp is a light with nothing to draw.
        "lamp none type=cog move=none light=0.9 thingflags=0x1",
        // The door and the lift move along their frames; the jambs narrow the
        // door's passage to the door.
        "door none type=cog collide=3 move=path model3d=door.3do size=0.6",
        "doorjamb none type=cog collide=3 move=none model3d=jamb.3do",
        "lift none type=cog collide=3 move=path thingflags=0x40 model3d=lift.3do size=0.7",
    };
    templates.insert(templates.end(), level.begin(), level.end());
    return templates;
}

genLevel genDemo_NewLevel()
{
    genLevel level;
    level.colormaps = {genDemo_kColormap};
    level.materials.assign(genDemo_aMaterials, genDemo_aMaterials + GENDEMO_NUM_MATERIALS);
    return level;
}

void genDemo_FinishLevel(genLevel* level, const std::vector<std::pair<std::string, std::string>>& scripts)
{
    level->models = {"figure.3do", "door.3do",   "lift.3do",   "pickup.3do", "vial.3do", "cell.3do",
                     "rune.3do",   "weapon.3do", "bolt.3do",   "archer.3do", "ky.3do",   "jamb.3do"};
    // The scripts come before the templates, whose pick-ups make their own.
    level->aiClasses = genDemo_ClassSections() + genDemo_CogSections(scripts) + "\n";
    level->templates = genDemo_Templates();
    // Room for the shots, bolts and whatever else the level makes.
    level->thingSlots = 256;
    level->extra = "\nsection: qx\ngame layer 1\n";
}

std::string genDemo_ClassSections()
{
    // Room too for the held weapons' keyframes, which their scripts load.
    const char* const keys[] = {"fig_stand",  "fig_walk",   "fig_run",     "fig_attack", "fig_hurt",  "fig_die",
                                "look_stand", "look_walk", "look_run", "look_strike", "look_hurt", "look_fall"};
    const int spare = 2;
    std::string out = genAI_SectionText({"fighter.ai", "archer.ai"}, -1) + "\nsection: keyframes\nworld keyframes " +
                      std::to_string(std::size(keys) + spare) + "\n";
    int n = 0;
    for (const char* key : keys)
        out += std::to_string(n++) + ": " + key + ".key\n";
    return out + "end\n\nsection: animclass\nworld puppets 2\n0: figure.pup\n1: look.pup\nend\n\n";
}

std::string genDemo_CogSections(const std::vector<std::pair<std::string, std::string>>& instances)
{
    std::vector<std::string> scripts;
    for (const auto& instance : instances)
        if (std::find(scripts.begin(), scripts.end(), instance.first) == scripts.end())
            scripts.push_back(instance.first);
    // Room too for the scripts the templates and the items file name, which
    // are made while the level loads.
    const int spare = 12;
    std::string out = "\nsection: cogscripts\nworld scripts " + std::to_string(scripts.size() + spare) + "\n";
    for (size_t i = 0; i < scripts.size(); i++)
        out += std::to_string(i) + " " + scripts[i] + "\n";
    out += "end\n\nsection: cogs\nworld cogs " + std::to_string(instances.size() + spare) + "\n";
    for (size_t i = 0; i < instances.size(); i++)
        out += std::to_string(i) + " " + instances[i].first + (instances[i].second.empty() ? "" : " ") +
               instances[i].second + "\n";
    return out + "end\n";
}

namespace {

// A pick-up's script: the player who touches it takes it, unless `full`
// (the player has as much as it can hold of what the pick-up gives) says it
// stays where it lies for later; the taker is given what `give` does once
// the item is taken. In a game of several players the item is taken by the
// host's word: the taker's machine gives its own player what the item holds,
// and the host gives it the same in its record of that player.
std::string Pickup(const std::string& give, const std::string& full = "")
{
    const std::string stays = full.empty() ? "" : "  if (" + full + ") return;\n";
    return genCog_File("", {"thing player local", "thing item local", "message touched", "message taken"},
                       "touched:\n  item = getsenderref();\n  player = getsourceref();\n" + stays +
                           "  takeitem(item, player);\n  return;\n"
                           "taken:\n  player = getsourceref();\n" + give + "  return;\n");
}

// A pick-up of a bin's contents, full at the bin's most.
std::string BinPickup(int bin, int amount)
{
    const std::string b = std::to_string(bin);
    return Pickup("  changeinv(player, " + b + ", " + std::to_string(amount) + ");\n",
                  "getinv(player, " + b + ") >= getinvmax(player, " + b + ")");
}

// A weapon's script (weapon 1 is bin 2, weapon 2 bin 3: scripts name a
// weapon bin by its weapon number): selected, it is the current weapon and
// its model is held in view; held down, it
// fires every `wait` seconds what `fire` does, and the held model plays
// `swing` (when named) on each shot.
std::string Weapon(int weapon, float wait, const std::string& shot, const std::string& pov, std::string fire,
                   const std::string& swing = "")
{
    const std::string w = std::to_string(wait);
    std::vector<std::string> symbols = {"thing player local", "int mode local", "template shot=" + shot,
                                        "model pov=" + pov};
    if (!swing.empty()) {
        symbols.push_back("keyframe swing=" + swing);
        // Restarted on each shot at full weight, and gone at its end.
        fire = "  qxplaypovkey(player, swing, 1, 0x1a);\n" + fire;
    }
    for (const char* message : {"selected", "deselected", "activated", "deactivated", "fire", "autoselect"})
        symbols.push_back(std::string("message ") + message);
    return genCog_File("", symbols,
                       "selected:\n  player = getsourceref();\n  setcurweapon(player, " + std::to_string(weapon) +
                           ");\n  qxsetpovmodel(player, pov);\n  setmountwait(player, 0.2);\n  return;\n"
                           "deselected:\n  return;\n"
                           "activated:\n  player = getsourceref();\n  mode = getsenderref();\n"
                           "  activateweapon(player, " + w + ", mode);\n  return;\n"
                           "deactivated:\n  player = getsourceref();\n  deactivateweapon(player, getsenderref());\n"
                           "  return;\n"
                           "fire:\n  player = getsourceref();\n" + fire + "  return;\n"
                           "autoselect:\n  returnex(" + std::to_string((weapon + 1) * 100) + ");\n  return;\n");
}

std::string FireBlade()
{
    const genDemoFire f = genDemo_BladeFire();
    char line[160];
    snprintf(line, sizeof line, "  fireprojectile(player, shot, -1, 8, '0 0 0', '0 0 0', 1.0, 0x%x, %g, %g);\n",
             (unsigned)f.flags, (double)f.aimH, (double)f.aimV);
    return line;
}
const char kFireBow[] = "  if (getinv(player, 11) < 1) return;\n  changeinv(player, 11, -1);\n"
                        "  fireprojectile(player, shot, -1, 8, '0 0 0', '0 0 0', 1.0, 0x20, 40, 30);\n";

// The shields bin's script, asked by the inventory's damage filter for every
// blow the player who holds them takes: shields take half of the blow while
// they last.
std::string ShieldScript()
{
    return genCog_File("", {"thing victim local", "flex damage local", "flex shields local", "flex taken local",
                            "message damaged"},
                       "damaged:\n  victim = getsenderref();\n  shields = getinv(victim, 60);\n"
                       "  if (shields <= 0) return;\n  damage = getparam(0);\n  taken = damage / 2;\n"
                       "  if (taken > shields) taken = shields;\n  changeinv(victim, 60, -taken);\n"
                       "  returnex(damage - taken);\n  return;\n");
}

} // namespace

std::map<std::string, std::string> genDemo_Files()
{
    std::map<std::string, std::string> files = {
        {"cog/pk_health.cog", Pickup("  healthing(player, 30);\n",
                                     "getthinghealth(player) >= " + std::to_string(kPlayerHealth))},
        {"cog/pk_shield.cog", BinPickup(60, 50)},
        // The player's own machine takes the crossbow in hand.
        {"cog/pk_bow.cog", Pickup("  setinv(player, 2, 1);\n  setinvavailable(player, 3, 1);\n"
                                  "  changeinv(player, 11, 10);\n"
                                  "  if (player == getlocalplayerthing()) selectweapon(player, 2);\n")},
        {"cog/pk_bolts.cog", BinPickup(11, 15)},
        {"cog/pk_swift.cog", BinPickup(21, 1)},
        {"cog/shields.cog", ShieldScript()},
        {"cog/wp_blade.cog", Weapon(1, 0.45f, "+cut", "bladepov.3do", FireBlade(), "bladeswing.key")},
        {"cog/wp_bow.cog", Weapon(2, 0.7f, "+playerbolt", "bowpov.3do", kFireBow)},
        // The fighter closes in and cuts; the archer keeps its distance
        // and shoots.
        {"misc/ai/fighter.ai", "# blade fighter\nalignment=-2 rank=2 maxstep=0.3 sightdist=6 heardist=4 "
                               "wakeupdist=2 fov=140 accuracy=0.7\n"
                               "listen\nlookfortarget 400 6000\nfollow 0.3 0.4 0.35 0\n"
                               "primaryfire 1100 0.7 0.5 0 0 500 0 0 0 0\n"},
        // The archer sees across a room and hears a fight next door; it
        // shoots what comes within range. It cannot shoot what stands
        // closer than 0.3, so a blow from there makes it step back out of
        // reach (it would otherwise turn to face the blow, step into it and
        // stand idle under the blows) and shoot from there.
        {"misc/ai/archer.ai", "# archer\nalignment=-2 rank=2 maxstep=0.3 sightdist=6 heardist=5 wakeupdist=3 "
                              "fov=160 accuracy=0.5\n"
                              "listen 0 0\ndodge 0 0.6\nlookfortarget 400 6000\n"
                              "primaryfire 1800 0.8 4 0.05 0.3 600 0 0 0 0\n"},
    };
    for (const auto& figure : genDemo_FigureFiles())
        files.insert(figure);
    return files;
}

namespace {
bool WriteFiles(const std::string& folder)
{
    bool ok = true;
    for (const auto& file : genDemo_Files())
        ok &= genCore_WriteFile(folder + "/" + file.first, file.second);
    return ok;
}
GEN_DEMO("demo episode files", 62, WriteFiles);
} // namespace
