// Seeds for the target that runs scripts in the demo's first level: the
// demo's own scripts as the demo data holds them, and for each verb the
// script system and the game layer register, a script that calls it in a few
// shapes (no arguments, a thing, numbers, a vector, texts) from its start-up,
// pulse, timer and message handlers.
#include "Cog/drevCog.h"
#include "Cog/drevCogParse.h"
#include "Cog/drevCogVerbsCore.h"
#include "Cog/drevCogVerbsThing.h"
#include "General/stdCore.h"
#include "Main/qxCog.h"
#include "genCog.h"
#include "genCore.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// From a global table of their own; the library core is started when it is
// not yet.
std::vector<std::string> genCog_VerbNames()
{
    static stdPlatformHooks hooks;
    if (!stdPlatform_pHS) {
        stdCore_InitDefaultHooks(&hooks);
        stdCore_Startup(&hooks);
    }
    drevCogSymbolTable* saved = drevCog_pSymbolTable;
    drevCogSymbolTable* table = drevCogParse_NewSymbolTable(DREVCOG_GLOBAL_SYMBOLS);
    std::vector<std::string> names;
    if (!table)
        return names;
    table->firstId = DREVCOG_GLOBAL_ID_BASE;
    drevCog_pSymbolTable = table;
    drevCogVerbsCore_RegisterAll(table);
    drevCogVerbsThing_RegisterAll(table);
    drevCogVerbsAI_RegisterAll(table);
    drevCogVerbsSurface_RegisterAll(table);
    drevCogVerbsSound_RegisterAll(table);
    drevCogVerbsSector_RegisterAll(table);
    drevCogVerbsPlayer_RegisterAll(table);
    qxCog_RegisterVerbs(table);
    for (uint32_t i = 0; i < table->count; i++)
        if (table->symbols[i].value.type == DREVCOG_VALUE_VERB && table->symbols[i].name)
            names.push_back(table->symbols[i].name);
    drevCog_pSymbolTable = saved;
    drevCogParse_FreeSymbolTable(table);
    return names;
}

namespace {

// A script calling the verb: things, a sector and a surface of the first
// level by their defaults, the calls spread over the handlers the level's
// run sends.
std::string VerbScript(const std::string& verb)
{
    const std::vector<std::string> symbols = {
        "thing player local", "thing guard=5 mask=0xfff", "thing door=2", "sector room=0", "surface wall=3",
        "int n local",        "message startup",         "message pulse", "message timer", "message touched",
        "message damaged",    "message activated",       "message user0", "message entered"};
    const std::string v = "  n = " + verb;
    return genCog_File(
        "", symbols,
        "startup:\n  player = getlocalplayerthing();\n" + v + "();\n" + v + "(player);\n" + v + "(player, 1, 0.5);\n" +
            v + "(guard, '0.5 0.5 0.25', 2, 0x1, 1.0);\n" + v + "(player, \"fighter\");\n" +
            "  setpulse(0.1);\n  settimer(0.3);\n  return;\n"
            "pulse:\n" +
            v + "(player, room, wall, 1);\n  return;\n"
                "timer:\n" +
            v + "(door, 1, 0, 1);\n" + v + "(\"fig_walk.key\");\n  return;\n"
                                          "touched:\ndamaged:\nactivated:\n" +
            v + "(getsenderref(), getsourceref(), getparam(0));\n  return;\n"
                "user0:\nentered:\n" +
            v + "(n, 2147483647, -1, 1e30);\n  return;\n");
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool WriteSeeds(const std::string& folder)
{
    bool ok = true;
    for (const std::string& verb : genCog_VerbNames())
        ok &= genCore_WriteFile(folder + "/verb_" + verb + ".cog", VerbScript(verb));
    // The demo's scripts, from the demo data itself.
    const std::string demo = genCore_TempDir("cogrun_demo");
    ok &= !demo.empty() && genCore_RunWriters("demo", demo);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(demo + "/cog", error))
        if (entry.path().extension() == ".cog")
            ok &= genCore_WriteFile(folder + "/demo_" + entry.path().filename().string(), ReadAll(entry.path()));
    genCore_RemoveTree(demo);
    return ok && !error;
}
GEN_SEEDS("fuzz_cogrun", WriteSeeds);

} // namespace
