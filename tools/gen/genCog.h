// Generator of cog script files: a writer of the file layout (flags line,
// symbols block, code body), a generated body of any length that uses every
// statement form, and a few sample scripts for the demo data and fuzz seeds.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A script file: an optional flags line (empty: none), the declaration lines
// of the symbols block, then the code body followed by "end".
std::string genCog_File(const std::string& flags, const std::vector<std::string>& declarations, const std::string& body);

// A code body of about `lines` lines mixing assignments, every operator,
// calls, if/else, while, do, for, goto and call, the same for the same seed.
// It declares what it uses through `declarations` (appended to).
std::string genCog_Body(int lines, uint32_t seed, std::vector<std::string>* declarations);

// A whole script of about `lines` body lines.
std::string genCog_LargeScript(int lines, uint32_t seed);

// Small complete scripts: (file name, text).
std::vector<std::pair<std::string, std::string>> genCog_SampleScripts();

// Every verb name the script system and the game layer register, in their
// order (the seeds and the word list of the script-running fuzz target).
std::vector<std::string> genCog_VerbNames();

// The demo level's own script: at start it prints script text 42 on the
// message lines, puts a bubble round the player thing and gives it a lit
// blade. The level sections that load it follow.
std::string genCog_BladeDemoScript();
// The blade the demo's player holds, longer than the default character's so
// that it reaches across the first-person view: the two material symbols a
// script declares for it, and the line that sizes a thing's blade with them.
constexpr float genCog_kPlayerBladeBase = 0.006f, genCog_kPlayerBladeTip = 0.004f, genCog_kPlayerBladeLength = 0.45f;
std::vector<std::string> genCog_PlayerBladeMaterials();
std::string genCog_SizePlayerBlade(const std::string& thing);
std::string genCog_BladeDemoSections();
