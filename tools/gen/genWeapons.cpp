/*
 * Builds weapon template lines, a chain level that carries them, and text blocks of weapon
 * settings, then writes fuzz seeds from them. Each template seed is the full settings block
 * followed by one template line. A last seed pairs valid settings with a malformed hex value, a
 * negative value and nan.
 */
#include "genWeapons.h"

#include "genCore.h"

std::vector<std::string> genWeapons_Templates()
{
    // The first four lines are the things the weapon lines name through trailthing, explode and
    // fleshhit.
    return {
        "+trail none type=ghost",
        "+boom none type=explosion",
        "+flesh none type=explosion",
        "+backpack none type=item",
        "+ray none type=weapon typeflags=0xe000 damage=50 mindamage=10 rate=2 range=10 elementsize=1 "
        "trailthing=+trail explode=+boom",
        "+wander none type=weapon typeflags=0x18000 damage=5 range=6 elementsize=0.5 trailcylradius=0.25 "
        "trailrandangle=20 trailthing=+trail",
        "+grenade none type=weapon move=physics typeflags=0x80004 damage=20 explode=+boom",
        "+primed none type=weapon move=physics typeflags=0x1000 damage=20 explode=+boom",
        "+sticky none type=weapon move=physics typeflags=0x80 damage=5",
        "+deflect none type=weapon move=physics typeflags=0x40c damage=10 fleshhit=+flesh explode=+boom",
        "+floorboom none type=weapon move=physics typeflags=0x400000 damage=10 explode=+boom",
    };
}

genLevel genWeapons_Range(int rooms)
{
    // A chain of the given number of rooms, with every template attached.
    genLevel level = genLevel_Chain(rooms);
    level.templates = genWeapons_Templates();
    return level;
}

std::string genWeapons_SettingsBlock(const std::string& kind)
{
    // missing3 leaves out the autoReload line and uses other values; autoreload2 sets autoReload
    // 2, and any other kind sets 0.
    if (kind == "missing3")
        return "autoPickup 0\nautoSwitch 1\nmultiAutoPickup 7\nmultiAutoSwitch 0\nmultiAutoReload 1\nautoAim 0\n";
    std::string reload = kind == "autoreload2" ? "2" : "0";
    return "autoPickup 1\nautoSwitch 3\nautoReload " + reload +
           "\nmultiAutoPickup 15\nmultiAutoSwitch 3\nmultiAutoReload 3\nautoAim 1\n";
}

// Seeds: the settings blocks, then template parameter lines (the fuzz
// target reads the first line as settings and the rest as parameters).
static bool WriteSeeds(const std::string& folder)
{
    bool ok = true;
    for (const char* kind : {"full", "autoreload2", "missing3"})
        ok &= genCore_WriteFile(folder + "/settings_" + kind + ".txt", genWeapons_SettingsBlock(kind));
    int n = 0;
    // Template seeds are numbered template_0.txt, template_1.txt and so on, in list order.
    for (const std::string& line : genWeapons_Templates())
        ok &= genCore_WriteFile(folder + "/template_" + std::to_string(n++) + ".txt",
                                genWeapons_SettingsBlock("full") + line + "\n");
    ok &= genCore_WriteFile(folder + "/hex_bad.txt", "autoPickup 1\ntypeflags=0xzz damageclass=-5 rate=nan\n");
    return ok;
}
GEN_SEEDS("fuzz_weaponSettings", WriteSeeds);
