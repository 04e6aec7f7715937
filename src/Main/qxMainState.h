// The top-level state machine: what the program is doing at any moment, and
// the walk through the current episode. A change of state is only requested;
// the next idle tick leaves the old state and enters the new one.
#pragma once
#include "Main/qxEpisode.h"

#include <cstdint>

enum qxMainStateId : int {
    QXSTATE_NONE = 0,
    QXSTATE_INTRO_VIDEO = 1,
    QXSTATE_TITLE = 2,
    QXSTATE_MAIN_MENU = 3,
    QXSTATE_VIEWER_VIDEO = 4,
    QXSTATE_LEVEL = 5,
    QXSTATE_ESCAPE_MENU = 6,
    QXSTATE_LEAVE_FOR_CUTSCENE = 7,
    QXSTATE_CUTSCENE_IN_LEVEL = 8,
    QXSTATE_END_LEVEL = 9,
    QXSTATE_CUTSCENE = 10,
    QXSTATE_CHOICE = 11,
    QXSTATE_CUTSCENE_VIEWER = 12,
    QXSTATE_CREDITS = 13,
    QXSTATE_LOAD_GAME = 14,
    QXSTATE_LEVEL_START_VIDEO = 15,
    QXSTATE_COUNT = 16,
};

// Load modes of the next Level entry.
enum : int32_t {
    QXSTATE_LOAD_NEW = 0,
    QXSTATE_LOAD_SAVE = 1,
    QXSTATE_LOAD_MULTI = 2,
    QXSTATE_LOAD_RESTART = 4,
};

enum : int {
    QXSTATE_NAME_SIZE = 128,
    QXSTATE_TICK_MS = 20,
    QXSTATE_PEER_NAME_MAX = 31, // episode and level names a peer may give
};

struct qxMainStateSlot {
    void (*enter)(int newState, int previous);
    void (*tick)(int current);
    void (*leave)(int current, int requested);
};
extern qxMainStateSlot qxMainStateTable[QXSTATE_COUNT];

struct qxMainStateRec {
    int32_t started{};
    int32_t current{};
    int32_t requested{};
    int32_t pending{};
    int32_t wasActive = 1;
    int32_t levelOpen{};
    int32_t levelSetUp{};
    int32_t gameDisplay{};
    int32_t busy{};
    int32_t loadMode{};
    char target[QXSTATE_NAME_SIZE]{};
    char savedLevel[QXSTATE_NAME_SIZE]{};
    char levelVideo[QXSTATE_NAME_SIZE]{};
    char saveEpisode[QXSTATE_NAME_SIZE]{};
    char saveLevel[QXSTATE_NAME_SIZE]{};
    char16_t saveTitle[QXSTATE_NAME_SIZE]{};
    uint32_t lastTickMs{};
    uint32_t gameplayMs{};
    uint32_t drawMs{};
    qxEpisodeRec episode{};
    int32_t previousEntry = -1; // indices into the episode's entries; -1 none
    int32_t nextEntry = -1;
    int32_t advance = 1;
};
extern qxMainStateRec qxMainState_state;

// Everything outside the state machine that its states run; tests put their
// own fakes in.
struct qxMainStateCalls {
    int (*isForeground)();
    uint32_t (*now)();
    int (*isMenuRunning)();
    void (*setMenuAbort)(int flag);
    void (*inputSetActive)(int active);
    void (*inputFlush)();
    int (*isMultiplayer)();
    int (*isHost)();
    int (*multiGameFlags)();
    int (*takeLevelOver)(); // reads and clears the multiplayer level-over flag
    void (*multiReportResults)();
    void (*multiLeaveGame)();
    void (*netSetJoinable)(int on);
    void (*netUpdateSessionName)(const char* level);
    int (*lobbyConnect)();
    // Engine.
    int (*engineTick)();
    uint32_t (*engineGameState)();
    int (*takeEngineAdvance)(); // reads and clears the engine's advance request
    int (*loadStaticWorld)(const char* name);
    int (*openLevel)(const char* name);
    int (*openMultiplayerLevel)(const char* name);
    int (*requestLoadSave)(const char* name, int remember);
    void (*startLevel)();
    void (*closeLevel)();
    void (*pauseClock)();
    void (*resumeClock)();
    void (*soundPauseAll)();
    void (*soundResumeAll)();
    void (*musicTick)(int force);
    void (*cameraResetForLevel)();
    void (*controlOpen)();
    void (*controlClose)();
    int (*controlIsOpen)();
    void (*setInventoryResetFlag)(int on);
    void (*inventoryDeathReset)();
    float (*getLocalBin)(int bin);
    void (*setLocalBin)(int bin, float value);
    // Game layer.
    void (*playerUpdateRank)();
    void (*playerFreeStaleInfos)();
    void (*playerLoadPersonality)(int personality);
    int (*playerPersonality)(); // the one chosen for the multiplayer game
    void (*playerUpdatePowerAvailability)();
    void (*playerInitLevelPlayers)();
    void (*playerRelinkInfos)();
    void (*playerLoadLevelCharacter)();
    void (*playerFreeInfoTables)();
    void (*setLocalPersonality)();
    int (*addSeenCutscene)(int value, const char* file);
    void (*blade)(int what); // 0 end-level announcement, 1 level-start announcement
    void (*bubbleClear)();
    void (*hudLoadItems)();
    int (*cutsceneOpen)(const char* path);
    int (*cutsceneTick)(); // 1 when the video has ended
    void (*cutsceneClose)();
    void (*cutsceneRefresh)();
    int (*creditsOpen)();
    void (*creditsTick)();
    void (*creditsClose)();
    int (*gameOpenMode)();
    void (*gameCloseMode)();
    void (*gameClearPages)();
    void (*gameDrawFrame)();
    void (*restoreDisplaySettings)();
    void (*updateViewSizes)();
    void (*enterGameWindow)();
    void (*leaveGameWindow)();
    // Screens.
    void (*loadingShowTitle)();
    void (*loadingShowLevel)(const char* level);
    void (*loadingClose)();
    void (*setLevelName)(const char* level);
    void (*mainShow)();
    void (*escShow)();
    int (*tallyShow)();
    int (*forceShow)(int mode); // -1 main menu; the Choice mode returns the branch
    void (*mainShowCutscenes)();
    int (*showSynchronizing)();
    int (*multiScoreShow)();
    int (*enterMenuMode)();
    void (*leaveMenuMode)();
    void (*dialogMessage)(const char* titleKey, const char* textKey);
    void (*errorBox)(const char* key, const char* name);
    int (*findVideo)(const char* name, char* path, int size); // "video\<name>" on the search path
    int (*restartSave)(const char* save); // the saved-game module's load request
};
extern qxMainStateCalls qxMainState_calls;
extern const qxMainStateCalls qxMainState_defaultCalls;

int qxMainState_Startup();
void qxMainState_Shutdown();
int qxMainState_GetState();

// Requests.
int qxMainState_PlayIntro(const char* videoName);
void qxMainState_RequestEscape();
void qxMainState_GotoMenu();
void qxMainState_ResumeLevel();
void qxMainState_StartLevel(const char* levelFile);
void qxMainState_RequestLoadGame(const char* episode, const char* saveFile, const char* levelFile,
                                 const char16_t* title);
int qxMainState_StartEpisode(const char* episodeName);
int qxMainState_StartMultiLevel(const char* episodeName, const char* levelFile);
void qxMainState_ShowCutscenes();
void qxMainState_PlayVideo(const char* videoPath);
void qxMainState_ShowCredits();
int qxMainState_RequestLevelVideo(const char* videoName);
int qxMainState_RestartLevel();
int qxMainState_LoadGameInPlace(const char* saveFile);

// The episode walk.
int qxMainState_Advance(int start, int branch);
int qxMainState_StartEntry(qxEpisodeEntry* entry);
int qxMainState_EndLevel(int branch);
int qxMainState_GotoLevelNumber(int level);

// The idle tick and the per-frame work of a running level.
void qxMainState_Tick();
int qxMainState_GameplayTick(int current);

// The states' helpers.
int qxMainState_OpenGameDisplay();
void qxMainState_CloseGameDisplay();
void qxMainState_FreePlayerInfo();
// Closes the set-up level: the game layer's records of its things and
// scripts go first, then the engine's world.
void qxMainState_CloseLevel();
// Relinks the player information and turns the first-person view back to
// the identity.
void qxMainState_ResetPovMatrix();

// The request itself, as every requester makes it.
void qxMainState_Request(int state);
