// The host's settings of a new multiplayer session: game name, limits, team
// and single-level play, the kind of characters allowed, password, episode
// and level, and (advanced) the tick rate. The last choices are kept in the
// registry between runs.
#pragma once
#include "Gui/stdMenu.h"

#include <cstdint>

enum : int {
    QXHOST_NAME_CHARS = 32,
    QXHOST_NAME_BOX_CHARS = 17, // the game name box: 16 characters and the terminator
    QXHOST_EPISODE_CHARS = 32,
    QXHOST_LEVEL_CHARS = 128,
    QXHOST_MIN_TICK = 100,
    QXHOST_MAX_TICK = 300,
    QXHOST_MAX_PLAYERS = 32,
    QXHOST_MAX_RANK = 8,
    QXHOST_ANY_RANK = 7, // personalities games: every character is rank 7
};

// Game-flag bits the screen reads and writes.
enum : uint32_t {
    QXHOST_FLAG_TEAM = 0x1,
    QXHOST_FLAG_TEAM_ALL = 0x103,
    QXHOST_FLAG_TIME = 0x8,
    QXHOST_FLAG_SCORE = 0x10,
    QXHOST_FLAG_SINGLE_LEVEL = 0x80,
    QXHOST_FLAG_NO_TEAM_PAGE = 0x200,
    QXHOST_FLAG_RANKED = 0x1000,
    QXHOST_FLAG_BLADE_ONLY = 0x2000,
    QXHOST_EPISODE_MULTI_KINDS = 0x1E,
    QXHOST_EPISODE_BLADE_KIND = 0x10,
};

enum : int32_t {
    QXGUISTARTGAME_ID_ADVANCED = 200,
};

struct qxHostSettings {
    int32_t reserved;
    char16_t gameName[QXHOST_NAME_CHARS];
    char episode[QXHOST_EPISODE_CHARS];
    char level[QXHOST_LEVEL_CHARS];
    int32_t maxPlayers;
    char16_t password[QXHOST_NAME_CHARS];
    uint32_t sessionFlags;
    uint32_t gameFlags;
    int32_t maxRank;
    int32_t timeLimit; // ms
    int32_t scoreLimit;
    int32_t tickRate; // ms
};

// The values kept in the registry.
struct qxGUIStartGameStored {
    int32_t maxRank = 4;
    uint32_t sessionFlags = 0;
    uint32_t gameFlags = 0x90;
    int32_t timeLimit = 30;
    int32_t scoreLimit = 100;
    int32_t maxPlayers = 4;
    int32_t tickRate = 180;
    char16_t gameName[QXHOST_NAME_CHARS] = {};
};
extern qxGUIStartGameStored qxGUIStartGame_stored;

// What the host typed and checked when OK was pressed.
struct qxHostSettingsInput {
    const char16_t* gameName;
    const char16_t* maxPlayers;
    const char16_t* scoreLimit;
    const char16_t* timeMinutes;
    const char16_t* password;
    int scoreChecked, timeChecked, singleLevel, team, rankedOnly;
    int32_t episodeKind;
    const char* episode;
    const char* level;
};

extern stdMenuRec qxGUIStartGame_menu;
extern stdMenuRec qxGUIStartGame_advancedMenu;

int qxGUIStartGame_Startup();
void qxGUIStartGame_Shutdown();
// Reads and writes the registry copy (start-up and shut-down do).
void qxGUIStartGame_ReadRegistry();
void qxGUIStartGame_WriteRegistry();
// 1 on OK with the record filled, -1 on cancel.
int qxGUIStartGame_Show(qxHostSettings* settings);
// The record from the typed values; the stored copy takes the limits, the
// flags and the game name, unless that is the current player's default name
// (then none is kept, and the next host sees a default of its own).
void qxGUIStartGame_Fill(qxHostSettings* settings, const qxHostSettingsInput* input);
// The advanced screen's tick rate: clamped, stored in both, session flags 0.
void qxGUIStartGame_ApplyTickRate(qxHostSettings* settings, const char16_t* typed);
// The whole minutes a time limit in ms shows as.
int32_t qxGUIStartGame_Minutes(int32_t ms);

// Small text helpers the multiplayer screens share.
// A base-10 number from a typed text (empty or none: 0).
int32_t qxGUINet_ParseInt(const char16_t* text);
// Copies at most size - 1 characters and terminates.
void qxGUINet_Copy16(char16_t* out, const char16_t* in, int size);
void qxGUINet_Copy8(char* out, const char* in, int size);
// "GUI_RANK" with the rank and the text of "RANK_<rank>_L".
void qxGUINet_RankText(char16_t* out, int size, int rank);
int32_t qxGUINet_Clamp(int32_t v, int32_t lo, int32_t hi);
