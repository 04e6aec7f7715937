// Episodes: the ordered levels, cutscenes and decisions of "episode.qx",
// the current entry and its successors, and the list of every episode the
// menus offer (folders and ".goo" archives of "episode").
#pragma once
#include <cstdint>

enum : int {
    QXEPISODE_FILE_SIZE = 32,
    QXEPISODE_LIST_MAX = 64,
    QXEPISODE_TITLE_CHARS = 64,
    QXEPISODE_MAX_SEQ = 1024, // entries a file may announce
    QXEPISODE_LINE_SIZE = 128,
};

enum qxEpisodeKind : int32_t {
    QXEPISODE_LEVEL = 0,
    QXEPISODE_CUTSCENE = 1,
    QXEPISODE_DECISION = 2,
};

struct qxEpisodeEntry {
    int32_t line;  // the label gotos refer to
    int32_t disc;
    int32_t level; // consecutive entries of one level number are one level
    int32_t kind;
    char file[QXEPISODE_FILE_SIZE];
    int32_t extra1; // read and kept; nothing else uses them
    int32_t extra2;
    int32_t gotoA; // next on the main branch; -1 ends the episode
    int32_t gotoB; // second branch of a decision; -1 none
};

struct qxEpisodeRec {
    int32_t type;
    int32_t count;
    int32_t current;
    qxEpisodeEntry* entries; // count + 1 entries, freed through the hook table
};

struct qxEpisodeListItem {
    char folder[QXEPISODE_FILE_SIZE];
    char16_t title[QXEPISODE_TITLE_CHARS];
    int32_t type;
};

struct qxEpisodeList {
    qxEpisodeListItem items[QXEPISODE_LIST_MAX];
    int32_t count;
};

extern qxEpisodeList qxEpisode_list;

// Reads "episode.qx" through the search path; 1 when the entries loaded.
int qxEpisode_Load(qxEpisodeRec* episode);
// Frees the entry array (count and current back to 0).
void qxEpisode_Free(qxEpisodeRec* episode);
qxEpisodeEntry* qxEpisode_Current(qxEpisodeRec* episode);
// The entry named by the current entry's goto A (branch non-zero) or goto B,
// made current; null when that goto is -1.
qxEpisodeEntry* qxEpisode_Follow(qxEpisodeRec* episode, int branch);
int qxEpisode_SelectByLevel(qxEpisodeRec* episode, int level);
int qxEpisode_SelectByFile(qxEpisodeRec* episode, const char* file);
void qxEpisode_BuildList();

// The reader alone, over an open file of the hook table (for the fuzz target
// and the loader): the result of qxEpisode_Load before the script strings.
int qxEpisode_Read(qxEpisodeRec* episode, intptr_t file);
