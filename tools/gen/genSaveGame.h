// Saved-game fixtures: the layout of a saved game as the loader reads it, a
// mutator that damages a good file in every way the loader must refuse, and
// a small synthetic save for the fuzz seeds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SaveGameRecord {
    size_t at;   // offset of the record's tag
    size_t size; // header and payload
    uint32_t tag;
    uint16_t id;
};

struct SaveGameLayout {
    bool ok = false;
    size_t recordsAt = 0; // after the header, level name, clock and game-state block
    std::vector<SaveGameRecord> records;
};

// Reads a save with no game-layer header bytes; ok is false when it does not parse.
SaveGameLayout SaveGameLayout_Parse(const std::string& bytes);

struct SaveGameMutant {
    std::string name;
    std::string bytes;
};

// Every damaged variant of a good save (with at least one record) the loader must refuse: versions 2005 and
// 2007, a cut at every field boundary that is not a record boundary, a tag without the 0xFA mark, a smaller tag,
// length 2049, id 65, unterminated names and bad level names, and a cog state for no cog.
std::vector<SaveGameMutant> SaveGameMutator_All(const std::string& good);

// The payload of an engine-state record (31) that any level takes: no cogs,
// the firing state at rest, the music looping tracks 1 and 2 at the given
// volume factor, and an empty alignment table.
std::string genSaveGame_EngineState(float musicFactor);

// A well-formed save of the named level without a world behind it: header, level name, clock, game state and a
// few records.
std::string genSaveGame_Synthetic(const char* level);
