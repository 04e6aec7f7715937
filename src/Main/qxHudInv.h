// The icon bar (a column of the switched-on items and powers at the right
// edge, and a carousel of the selected one for a few seconds) and the items
// file that defines the inventory's bins.
#pragma once
#include <cstdint>

#include "General/stdColor.h"

struct stdBitmap;
struct stdFontRec;

enum : int {
    QXHUDINV_NUM_BINS = 200,
    QXHUDINV_SHOW_MS = 5000,
    QXHUDINV_BRACKET_MS = 100,
    QXHUDINV_GROUP_ITEMS = 0x2,
    QXHUDINV_GROUP_SKILLS = 0x8,
    QXHUDINV_ROW_STEP = 28,
    QXHUDINV_ICON_SIZE = 24,
};

struct qxHudInvLayout {
    int bracketX, bracketY;       // the centre icon's place
    int itemBracketX, itemBracketY;
    int powerBracketX, powerBracketY;
    int barX, barY, barWidth, barHeight;
    int columnX;
    int maxRows;
};

struct qxHudInvState {
    float aSavedMax[QXHUDINV_NUM_BINS];
    int* aSkillBins;
    int numSkillBins;
    stdBitmap* itemBracket;
    stdBitmap* powerBracket;
    stdBitmap* defaultIcon;
    stdFontRec* numberFont;
    stdColorFormat format;
    int formatKnown;
    int screenWidth, screenHeight;
    qxHudInvLayout layout;
    int group, prevGroup;
    int bracketFrame;
    uint32_t nextFrameMs;
    uint32_t showUntilMs;
    int shown;
    int showItems, showSkills;
    int columnRows;
    int columnErase, columnFirst, columnLast;
    int barErase;
};
extern qxHudInvState qxHudInv_state;

// Where the bar draws: the back page and the game canvas's clip rectangle.
struct qxHudInvTarget {
    struct tVBuffer* back;
    int clipX0, clipY0, clipX1, clipY1;
};
// Where the bar draws, which tests replace; the entry starts as
// qxHudInv_defaultTarget and qxHudInv_GetTarget forwards to it.
struct qxHudInvCalls {
    qxHudInvTarget (*getTarget)();
};
extern qxHudInvCalls qxHudInv_calls;
extern const qxHudInvCalls qxHudInv_defaultCalls;

qxHudInvTarget qxHudInv_GetTarget();
qxHudInvTarget qxHudInv_defaultTarget();

int qxHudInv_LoadItems();
int qxHudInv_ReadItemsFile(const char* fileName);
void qxHudInv_RestoreBinMaxima();
int qxHudInv_Startup();
void qxHudInv_Open();
void qxHudInv_Close();
int qxHudInv_Shutdown();
void qxHudInv_Erase();
void qxHudInv_Draw();
void qxHudInv_SetDefaultBindings();

// The layout of a W x H screen for brackets of the given sizes.
qxHudInvLayout qxHudInv_ComputeLayout(int width, int height, int itemW, int itemH, int powerW, int powerH);
