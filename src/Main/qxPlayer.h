// The game layer's player: the profile a person keeps under "player" (the
// difficulty, the player options, taunts, weapon settings, bindings and the
// cutscenes seen so far).
#pragma once
#include <cstdint>

enum : int {
    QXPLAYER_NAME_CHARS = 32,
    QXPLAYER_NUM_TAUNTS = 10,
    QXPLAYER_MAX_SEEN = 32,
    QXPLAYER_FILE_SIZE = 32,
    QXPLAYER_PROFILE_VERSION = 2,
    QXPLAYER_PATH_SIZE = 128,
};

struct qxPlayerSeenCutscene {
    char file[QXPLAYER_FILE_SIZE];
    int32_t value;
};

struct qxPlayerProfileState {
    char16_t name[QXPLAYER_NAME_CHARS];
    char* aTaunts[QXPLAYER_NUM_TAUNTS]; // heap texts, null = undefined
    qxPlayerSeenCutscene aSeen[QXPLAYER_MAX_SEEN];
    int32_t numSeen;
};
extern qxPlayerProfileState qxPlayer_profile;

// The modules whose lines a profile carries and whose defaults a new player
// gets (weapons, controls, icon-bar keys, local bins).
struct qxPlayerProfileHooks {
    int (*writeWeaponSettings)();
    int (*readWeaponSettings)();
    int (*writeBindings)();
    int (*readBindings)();
    void (*setDefaultBindings)();
    void (*setDefaultIconKeys)();
    void (*resetWeaponSettings)();
    void (*setLocalBin)(int bin, float value);
    int (*controlIsOpen)();
    void (*controlOpen)();
    void (*controlClose)();
    uint32_t (*controlSettings)(); // 0x40: the Windows keys are suppressed
    void (*setWinKeyHook)(int on);
};
extern qxPlayerProfileHooks qxPlayer_profileHooks;
extern const qxPlayerProfileHooks qxPlayer_defaultProfileHooks;

int qxPlayer_IsValidName(const char16_t* name);
void qxPlayer_CreatePlayer(const char16_t* name);
int qxPlayer_ReadPlayerFile(const char16_t* name);
// 1 when the whole profile was written; on failure the old file stays.
int qxPlayer_WritePlayerFile(const char16_t* name);
int qxPlayer_AddSeenCutscene(int value, const char* file);
// "player\<name>\<name>.plr"; 0 when the name is not valid.
int qxPlayer_ProfilePath(const char16_t* name, char* path, int size);
// Forgets the current player (taunts freed, name empty).
void qxPlayer_ClearProfile();
