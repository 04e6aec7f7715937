// Generator of the game layer's text data: episode files "episode.qx" (good
// ones and every fault the reader must refuse), episode trees of folders and
// ".goo" archives, and the game's string tables.
#pragma once
#include "genCore.h"
#include "genText.h"

#include <map>
#include <string>
#include <vector>

struct genEpisodeEntry {
    int line;
    int disc;
    int level;
    std::string kind; // the kind word as written ("Level", "l", "Choice" ...)
    std::string file;
    int gotoA;
    int gotoB;
};

struct genEpisodeOptions {
    std::string titleKey = "EPISODE_TITLE";
    std::string typeLine;     // empty: "TYPE <type>"
    int type = 1;
    std::string seqLine;      // empty: "SEQ <number of entries>"
    bool bComments = false;   // "#" lines and blank lines between all lines
    bool bEnd = true;         // the closing "end" line
    const char* lineEnd = "\n";
};

// An episode file; entries are written as " n: disc level kind file 0 0 a b".
std::string genEpisode_File(const std::vector<genEpisodeEntry>& entries, const genEpisodeOptions& options = {});
// The one entry line the file writes for an entry.
std::string genEpisode_EntryLine(const genEpisodeEntry& entry);

// A small story with a decision: level 1, a cutscene, a decision whose
// branches lead to levels 2 and 3, both ending the episode.
std::vector<genEpisodeEntry> genEpisode_Branching();

// One episode of a tree under "<root>/episode".
struct genEpisodeTreeItem {
    std::string name;
    bool bFolder = true;  // a folder "episode/<name>"
    bool bArchive = false; // an archive "episode/<name>.goo"
    bool bEpisodeFile = true; // the folder or archive holds "episode.qx"
    std::string titleKey = "EPISODE_TITLE";
    int type = 1;
};
bool genEpisode_WriteTree(const std::string& root, const std::vector<genEpisodeTreeItem>& items);

// The game's string tables: "ui\qxstrings.uni" and "misc\cogStrings.uni".
std::vector<genTextStrEntry> genEpisode_GameStrings();
std::vector<genTextStrEntry> genEpisode_CogStrings();

// The demo's single-player story (episode "demo") and its levels by file
// name in "qxl" ("static.qxl" included).
std::vector<genEpisodeEntry> genEpisode_Demo();
std::string genEpisode_DemoFile();
std::map<std::string, std::string> genEpisode_DemoLevels();
// The multiplayer-only episode's level.
std::string genEpisode_ArenaLevel();
// The demo's episode files, "<root>/episode/demo/episode.qx" (the story) and
// "<root>/episode/arena/episode.qx" (the multiplayer episode).
bool genEpisode_WriteDemoEpisodes(const std::string& root);
// "<root>/episode/demo.goo": the story, its levels and its cutscene.
bool genEpisode_WriteDemoArchive(const std::string& root);
// A profile ".plr" text: the version, difficulty, taunts (empty = undefined),
// seen cutscenes and the count written (-1: the list's size).
std::string genEpisode_Profile(int version, int difficulty, const std::vector<std::string>& taunts,
                               const std::vector<std::string>& seen, int seenCount = -1);
