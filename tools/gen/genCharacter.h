// Multiplayer character fixtures: the five personality files of the demo
// data and character files scrambled as the game scrambles them.
#pragma once
#include <string>
#include <utility>
#include <vector>

struct genCharacterSpec {
    std::string model = "zqh4.3do";
    std::string soundClass = "zq.snd";
    std::string edgeMaterial = "saberred0.mat";
    std::string tipMaterial = "saberred1.mat";
    int personality = 2;
    float levels[21] = {}; // bins 19..39
    float stars = 0.0f;
};

extern const char* const genCharacter_aPersonalities[5];
// "version 2" and one "param N: V" line per pair.
std::string genCharacter_PersonalityText(const std::vector<std::pair<int, float>>& params);
// The demo personality of an index (0..4).
std::string genCharacter_DemoPersonality(int index);
// The plain lines of a character file.
std::string genCharacter_MpcText(const genCharacterSpec& spec);
// Text as the scrambler codes it for a file of that name (its last component counts).
std::string genCharacter_Scramble(const std::string& fileName, const std::string& plain);
// Writes misc/per/<name>.per for all five into folder.
bool genCharacter_WritePersonalities(const std::string& folder);
