/*
 * Writes character files and personality files as text, scrambles character text with the
 * library's own per-file-name routine, and registers both fuzz seeds and a demo. Personality text
 * is a "version 2" line followed by one "param" line per pair. Character text lists 21 power bins
 * then the filler bins, each number passed through qxPlayer_ScrambleBinNumber with a running row
 * counter.
 */
#include "genCharacter.h"

#include "General/stdTextFile.h"
#include "Main/qxPlayer.h"
#include "genCore.h"

#include <cstdio>

const char* const genCharacter_aPersonalities[5] = {"single", "vael", "bounty", "scout", "soldier"};

std::string genCharacter_PersonalityText(const std::vector<std::pair<int, float>>& params)
{
    std::string text = "version 2\n";
    char line[64];
    for (const auto& [number, value] : params) {
        snprintf(line, sizeof line, "param %d: %f\n", number, (double)value);
        text += line;
    }
    return text;
}

// Each personality but the first raises two powers to level 1 and caps one item bin.
std::string genCharacter_DemoPersonality(int index)
{
    // Row 0 is never read, because index 0 writes only param 200 (value 0). index must be 0 to 4.
    // Example for index 2: param 50 = 62, 51 = 200, 136 = 1, 123 = 1, 200 = 0.5.
    static const int kPowers[5][2] = {{0, 0}, {21, 24}, {36, 23}, {22, 31}, {38, 37}};
    std::vector<std::pair<int, float>> params;
    if (index > 0) {
        params.push_back({50, 60.0f + (float)index});
        params.push_back({51, 100.0f + 50.0f * (float)index});
        params.push_back({100 + kPowers[index][0], 1.0f});
        params.push_back({100 + kPowers[index][1], 1.0f});
    }
    params.push_back({200, 0.25f * (float)index});
    return genCharacter_PersonalityText(params);
}

std::string genCharacter_MpcText(const genCharacterSpec& spec)
{
    char line[128];
    std::string text = "version 2\n";
    text += "model: " + spec.model + "\n";
    text += "soundclass: " + spec.soundClass + "\n";
    text += "sidemat: " + spec.edgeMaterial + "\n";
    text += "tipmat: " + spec.tipMaterial + "\n";
    text += "personality: " + std::to_string(spec.personality) + "\n";
    text += "\nforcepowers:\n";
    int row = 0;
    // Bins 19 to 39 take levels[0] to levels[20] in order. row counts every line written, so the
    // fillers continue from row 21 instead of restarting at 0.
    for (int bin = 19; bin <= 39; bin++, row++) {
        snprintf(line, sizeof line, "bin: %d value: %f\n", qxPlayer_ScrambleBinNumber(bin, row),
                 (double)spec.levels[bin - 19]);
        text += line;
    }
    // Filler bins start at 40 and always carry the value 0.
    for (int k = 0; k < QXPLAYER_MPC_FILLERS; k++, row++) {
        snprintf(line, sizeof line, "bin: %d value: %f\n", qxPlayer_ScrambleBinNumber(40 + k, row), 0.0);
        text += line;
    }
    snprintf(line, sizeof line, "spendable stars: %f\n", (double)spec.stars);
    return text + line;
}

std::string genCharacter_Scramble(const std::string& fileName, const std::string& plain)
{
    // The state starts from the file name and is updated byte by byte. The same text therefore
    // scrambles differently under another name, and the seed must be unscrambled as "hero.mpc".
    uint8_t state = stdTextFile_ScrambleSeed(fileName.c_str());
    std::string out = plain;
    for (char& c : out)
        c = (char)stdTextFile_ScrambleByte(&state, (uint8_t)c);
    return out;
}

bool genCharacter_WritePersonalities(const std::string& folder)
{
    // Stops at the first failed write and returns false.
    for (int i = 0; i < 5; i++) {
        const std::string path = folder + "/misc/per/" + genCharacter_aPersonalities[i] + ".per";
        if (!genCore_WriteFile(path, genCharacter_DemoPersonality(i)))
            return false;
    }
    return true;
}

namespace {

// Seeds of the character target: the first byte picks the reader (even: a
// character file, odd: a personality file), the rest is the file.
bool WriteSeeds(const std::string& folder)
{
    genCharacterSpec spec;
    spec.levels[0] = 1.0f;
    spec.levels[2] = 3.0f;
    spec.stars = 4.0f;
    // A leading 0 selects the character reader; each personality seed below starts with 1 instead.
    // Because of &&, a failed write skips the rest.
    const std::string mpc = std::string(1, '\0') + genCharacter_Scramble("hero.mpc", genCharacter_MpcText(spec));
    bool ok = genCore_WriteFile(folder + "/mpc", mpc);
    for (int i = 0; i < 5; i++)
        ok = ok && genCore_WriteFile(folder + "/per" + std::to_string(i), "\x01" + genCharacter_DemoPersonality(i));
    return ok;
}

} // namespace

GEN_SEEDS("fuzz_character", WriteSeeds);
GEN_DEMO("personalities", 62, genCharacter_WritePersonalities);
