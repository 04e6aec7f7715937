// The powers screen: the stars a player has to spend, four columns of
// powers, the Defense power beneath them, and each power's level in stars.
#pragma once
#include "Gui/stdMenu.h"

enum : int {
    QXGUIFORCE_NUM_BITMAPS = 19,
    QXGUIFORCE_BM_STARS = 18,
    QXGUIFORCE_NUM_POWERS = 18, // elements 3-20: seventeen group powers and Defense
    QXGUIFORCE_FIRST_POWER_EL = 3,
    QXGUIFORCE_DEFENSE_EL = 20,
    QXGUIFORCE_CHOOSE_EL = 21,
    QXGUIFORCE_OK_EL = 25,
    QXGUIFORCE_RESET_EL = 26,
    QXGUIFORCE_QUIT_EL = 27,
    QXGUIFORCE_STARS_EL = 28,
    QXGUIFORCE_NUM_GROUPS = 4,
    QXGUIFORCE_GROUP_SIZE = 5,
    QXGUIFORCE_CHOOSE_CHARS = 100,
    QXGUIFORCE_MAX_LEVEL = 4,
    QXGUIFORCE_MAX_RANK = 8,
    QXGUIFORCE_BIN_EARNED = 16,
    QXGUIFORCE_BIN_STARS = 17,
    QXGUIFORCE_BIN_RANK = 20,
    QXGUIFORCE_BIN_DEFENSE = 19,
    QXGUIFORCE_OFFERED = 8,
    QXGUIFORCE_STAR_GAP = 19,
    QXGUIFORCE_STAR_DROP = 3,
};

extern const char* const qxGUIForce_aBitmapNames[QXGUIFORCE_NUM_BITMAPS];
extern stdBitmap* qxGUIForce_aBitmaps[QXGUIFORCE_NUM_BITMAPS];
extern const int qxGUIForce_aGroups[QXGUIFORCE_NUM_GROUPS][QXGUIFORCE_GROUP_SIZE];
extern const int qxGUIForce_aGroupLimits[QXGUIFORCE_MAX_RANK + 1][QXGUIFORCE_NUM_GROUPS];
extern const int qxGUIForce_aDefensePrereq[QXGUIFORCE_MAX_LEVEL];
extern stdMenuRec qxGUIForce_menu;
extern stdMenuElement qxGUIForce_aElements[];
extern char16_t qxGUIForce_aChoose[QXGUIFORCE_NUM_GROUPS][QXGUIFORCE_CHOOSE_CHARS];

struct qxGUIForceState {
    int32_t ranked;
    int32_t characterMode;
    float starsAtOpen;
    float aLevelsAtOpen[QXGUIFORCE_NUM_POWERS]; // per power element
};
extern qxGUIForceState qxGUIForce_state;

// What the screen asks of the player module and others (spies in tests).
struct qxGUIForceCalls {
    int (*runMenu)(stdMenuRec* menu);
    bool (*yesNo)(const char16_t* title, const char16_t* question);
    float (*getBin)(int bin);
    void (*setBin)(int bin, float value);
    int (*isOffered)(int bin);
    int (*syncPowers)(int rank, int characterMode); // stars given back
    int (*personality)();
    int (*defenseBase)();
};
extern qxGUIForceCalls qxGUIForce_calls;
extern const qxGUIForceCalls qxGUIForce_defaultCalls;

int qxGUIForce_Startup();
void qxGUIForce_Shutdown();
// 1 (OK or Escape) or -1 (quit confirmed); the done flag gets 1.
int qxGUIForce_Show(int ranked, int characterMode, int unused, const char16_t* characterName, int* done,
                    int quitAllowed);
void qxGUIForce_Refresh();
int qxGUIForce_PowerClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int qxGUIForce_ResetClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
void qxGUIForce_DrawStars(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase);
// A bin's level as a star frame and table index: truncated, within 0..4.
int qxGUIForce_Level(float value);
