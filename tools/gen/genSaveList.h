// Saved-game headers as the save and load screen lists them: a good one and
// each kind the listing must leave out or cut short.
#pragma once
#include <string>
#include <vector>

struct genSaveListHeader {
    unsigned version = 2006;
    std::string episode = "demo";
    std::string level = "level1.qxl";
    float health = 80.0f;
    float maxHealth = 100.0f;
    float shields = 25.0f;
    std::u16string description = u"Level one~First save";
    bool terminateEpisode = true;
    bool terminateLevel = true;
    bool terminateDescription = true;
};

// The 1580 header bytes, field by field, little-endian.
std::string genSaveList_Header(const genSaveListHeader& h);

struct genSaveListFile {
    std::string name;
    std::string bytes;
    bool listed; // whether the screen lists it
};
// A valid save, another version, no "~", automatic saves in mixed case, the
// quick save, msav0000 and msav0002, a short file, fields without a
// terminator and names that are not plain.
std::vector<genSaveListFile> genSaveList_Fixtures();
