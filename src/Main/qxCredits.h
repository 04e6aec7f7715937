// The credits screen: the texts of the credits table scroll up at 40 rows a
// second over a top and bottom edge that fade to black, while CD music plays.
#pragma once
#include "General/stdFont.h"
#include "General/stdStrTable.h"
#include "Platform/platWindow.h"
#include "Win95/stdDisplay.h"

#include <cstdint>

enum {
    QXCREDITS_WIDTH = 640,
    QXCREDITS_HEIGHT = 480,
    QXCREDITS_EDGE = 32,        // faded rows at the top and at the bottom
    QXCREDITS_ROWS_PER_SECOND = 40,
};

struct qxCreditsState {
    int32_t bStarted;
    stdStrTableRec table;
    int32_t bTable;
    stdFontRec* largeFont;
    stdFontRec* smallFont;
    int32_t bOpen;
    int32_t bFinished;
    uint8_t palette[768];
    tVBuffer* textBuffer;
    tVBuffer* edgeBuffer; // unfaded rows 0-31 and 448-479 of the last frame
    uint8_t* fadeTable;   // 32 rows of 256 entries
    uint32_t startTime;
    int32_t scrolled;
    int32_t nextEntry;
    int32_t blockLeft;
    int32_t blockTaken;
    int32_t bBlankBlock; // the closing blank screen is scrolling
};
extern qxCreditsState qxCredits_state;

void qxCredits_Startup(const char* tablePath);
void qxCredits_Shutdown();
int qxCredits_Open();
int qxCredits_Tick();
int qxCredits_Close();
int qxCredits_KeyHandler(platHwnd window, uint32_t message, uintptr_t wParam, intptr_t lParam, platLResult* result);

// One tick's scroll of d rows (1 to 480) from the front page into the back page.
void qxCredits_Scroll(int d);
void qxCredits_BuildPalette(uint8_t* palette768);
void qxCredits_BuildFadeTable(uint8_t* table);
// Rows 0 to 31 and 479 - r to 448: every group of four pixels not all colour 0
// goes through fade row r.
void qxCredits_FadeEdges(uint8_t* pixels, int pitch, const uint8_t* fadeTable);
