// The level's goals with their check marks and the secrets found (escape
// menu), and the end-of-level tally: name, rank, secrets and stars earned.
#pragma once
#include "Gui/stdMenu.h"

enum : int {
    QXGUIOBJ_NUM_GOALS = 50,
    QXGUIOBJ_SECRETS_CHARS = 128,
    QXGUITALLY_SECRETS_CHARS = 32,
    QXGUITALLY_RANK_CHARS = 64,
    QXGUIOBJ_BIN_FIRST_GOAL = 99,
    QXGUIOBJ_BIN_GOAL_FLAGS = 100,
    QXGUIOBJ_BIN_SECRETS_FOUND = 70,
    QXGUIOBJ_BIN_SECRETS = 71,
    QXGUITALLY_BIN_STARS = 16,
    QXGUITALLY_BIN_RANK = 20,
    QXGUITALLY_MAX_RANK = 8,
};

// Goal flag bits of bins 100-149.
enum : int {
    QXGUIOBJ_GOAL_SHOWN = 1,
    QXGUIOBJ_GOAL_DONE = 2,
    QXGUIOBJ_GOAL_ALTERNATE = 4,
};

enum : int {
    QXGUIOBJ_EL_TITLE = 1,
    QXGUIOBJ_EL_GOALS = 2,
    QXGUIOBJ_EL_SECRETS = 3,
    QXGUIOBJ_EL_OK = 4,
    QXGUITALLY_EL_NAME = 0,
    QXGUITALLY_EL_RANK = 1,
    QXGUITALLY_EL_SECRETS = 2,
    QXGUITALLY_EL_STARS = 4,
    QXGUITALLY_EL_QUIT = 5,
    QXGUITALLY_EL_OK = 6,
};

extern stdMenuRec qxGUIObjectives_menu;
extern stdMenuElement qxGUIObjectives_aElements[];
extern stdMenuRec qxGUITally_menu;
extern stdMenuElement qxGUITally_aElements[];
extern const char16_t* qxGUIObjectives_apGoals[QXGUIOBJ_NUM_GOALS];
extern stdBitmap* qxGUITally_pStar;

// What the screens ask of others (replaced by spies in tests).
struct qxGUIObjectivesCalls {
    int (*runMenu)(stdMenuRec* menu);
    float (*getBin)(int bin);
    bool (*yesNo)(const char16_t* title, const char16_t* question);
    float (*sideBalance)();
};
extern qxGUIObjectivesCalls qxGUIObjectives_calls;
extern const qxGUIObjectivesCalls qxGUIObjectives_defaultCalls;

int qxGUIObjectives_Startup();
void qxGUIObjectives_Shutdown();
int qxGUIObjectives_Show();
int qxGUITally_Startup();
void qxGUITally_Shutdown();
int qxGUITally_Show();

// A bin's value as a whole number: truncated, limited to the int range,
// 0 for a value that is no number.
int qxGUIObjectives_Whole(float value);
// Both screens' secrets line.
void qxGUIObjectives_FormatSecrets(char16_t* out, size_t outSize);
void qxGUIObjectives_DrawGoals(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase);
void qxGUITally_DrawStars(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase);
// "RANK_<rank>_<L or D>" with the rank limited to the ranks there are.
void qxGUITally_RankKey(char* out, size_t outSize, float rank, float balance);
