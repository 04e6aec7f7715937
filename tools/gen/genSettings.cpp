// Seeds for the settings file parser: a settings file as the game writes it,
// and the same with damaged lines.
#include "Platform/platSettings.h"
#include "genCore.h"

namespace {

// Writes three seed files into folder: the formatted store, that text with damaged lines appended,
// and its first half. The result is true only if all three writes succeed.
bool WriteSettingsSeeds(const std::string& folder)
{
    platSettingsStore store;
    // The binary values are built with an explicit length of four, so their zero bytes stay in the
    // data.
    store.keys.push_back({HKEY_LOCAL_MACHINE,
                          "Software\\Quellmark\\Varkhollow\\Demo2",
                          {
                              {"Version", REG_SZ, "0.1"},
                              {"tickRate", REG_BINARY, std::string("\x1e\0\0\0", 4)},
                              {"sfxVolume", REG_BINARY, std::string("\0\0\x40\x3f", 4)},
                              {"playerShortName", REG_SZ, "Kyra=%;[x]\n"},
                              {"CD Path", REG_SZ, ""},
                          }});
    store.keys.push_back({HKEY_CURRENT_USER, "", {{"", REG_BINARY, std::string()}}});
    std::string good = platSettings_Format(store);
    // The appended lines include one with no '=', short and odd values, a header with an unknown
    // root, and a header left unclosed at the very end.
    std::string damaged = good + "bad line\nv=bin:0\nv=sz:%4\n[HKEY_NOWHERE\\x]\nw=bin:00\n[HKEY_USERS\\unclosed\n";
    bool ok = genCore_WriteFile(folder + "/good.ini", good);
    ok = genCore_WriteFile(folder + "/damaged.ini", damaged) && ok;
    // Cutting at half the byte count can end the file partway through a line.
    ok = genCore_WriteFile(folder + "/truncated.ini", good.substr(0, good.size() / 2)) && ok;
    return ok;
}

} // namespace

GEN_SEEDS("fuzz_settings", WriteSettingsSeeds);
