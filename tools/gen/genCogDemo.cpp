// The demo level's script of the game-layer verbs.
#include "genCog.h"

#include "genCore.h"

#include <cstdio>

namespace {
const char kScriptName[] = "bladedemo.cog";
const char kTextNumber[] = "42";
// Lit and growing to its full length.
const char kBladeFlags[] = "0x5";
} // namespace

std::vector<std::string> genCog_PlayerBladeMaterials()
{
    return {"material side=bladegreen0.mat local", "material tip=bladegreen1.mat local"};
}

std::string genCog_SizePlayerBlade(const std::string& thing)
{
    char line[160];
    snprintf(line, sizeof line, "  qxsetbladeinfo(%s, side, tip, %g, %g, %g, -1, -1, -1);\n", thing.c_str(),
             (double)genCog_kPlayerBladeBase, (double)genCog_kPlayerBladeTip, (double)genCog_kPlayerBladeLength);
    return line;
}

std::string genCog_BladeDemoScript()
{
    std::vector<std::string> symbols = {"message startup", "thing actor"};
    for (const std::string& m : genCog_PlayerBladeMaterials())
        symbols.push_back(m);
    return genCog_File("", symbols,
                       // The player information is linked when the level has started: wait a moment.
                       std::string("startup:\n  sleep(0.05);\n  qxprintunistring(-1, ") + kTextNumber +
                           ");\n  qxcreatebubble(actor, 1.5, 1);\n" + genCog_SizePlayerBlade("actor") +
                           "  qxsetflags(actor, " + kBladeFlags + ");\n  return;\n");
}

std::string genCog_BladeDemoSections()
{
    return std::string("\nsection: cogscripts\nworld scripts 1\n0 ") + kScriptName + "\nend\n\nsection: cogs\n" +
           "world cogs 1\n0 " + kScriptName + " 0\nend\n";
}

namespace {
bool WriteDemo(const std::string& folder)
{
    return genCore_WriteFile(folder + "/cog/" + kScriptName, genCog_BladeDemoScript());
}
GEN_DEMO("bladedemo cog", 41, WriteDemo);
} // namespace

namespace {
// Seeds for the cheat words' fuzz target: a cheat byte (past 15: no word),
// a session byte and the typed rest of the line.
bool WriteCheatSeeds(const std::string& folder)
{
    struct Seed {
        const char* file;
        char cheat, session;
        const char* rest;
    };
    const Seed seeds[] = {
        {"toggle.txt", 0, 0, "on"},     {"warp.txt", 3, 0, "1 1 1"},     {"activate.txt", 4, 0, "199"},
        {"weapons.txt", 8, 0, ""},      {"levelup.txt", 11, 0, ""},      {"levelwarp.txt", 15, 0, "2"},
        {"session.txt", 12, 1, ""},     {"typed.txt", 100, 0, "Hello, World\r\n"},
        {"format.txt", 2, 0, "%n%s%s"}, {"long.txt", 100, 0, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
    };
    for (const Seed& s : seeds) {
        std::string bytes = {s.cheat, s.session};
        bytes += s.rest;
        if (!genCore_WriteFile(folder + "/" + s.file, bytes))
            return false;
    }
    return true;
}
GEN_SEEDS("fuzz_cheat", WriteCheatSeeds);
} // namespace
