// What every menu screen of the game stands on: the twelve menu fonts, the
// thirty-five menu bitmaps, the 640 x 480 palettised menu mode entered and
// left with a nesting count, the localisation of a screen's element table,
// the tab row helpers and the name of the level being loaded.
#pragma once
#include "General/stdStrTable.h"
#include "General/stdWFormat.h"
#include "Gui/stdMenu.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

enum : int {
    QXGUI_NUM_FONTS = 12,
    QXGUI_NUM_BITMAPS = 35,
    QXGUI_NAME_CHARS = 32, // the current player name, 31 and a terminator
    QXGUI_LEVEL_NAME_SIZE = 32,
    QXGUI_MENU_WIDTH = 640,
    QXGUI_MENU_HEIGHT = 480,
    QXGUI_MENU_BPP = 8,
};

// Font numbers elements carry: a text button of font n draws in n, n+1, n+2.
enum : int32_t {
    QXGUI_FONT_SMALL0 = 0,
    QXGUI_FONT_SMALL1 = 1,
    QXGUI_FONT_MED0 = 2,
    QXGUI_FONT_MED1 = 3,
    QXGUI_FONT_MED2 = 4,
    QXGUI_FONT_LARGE0 = 5,
    QXGUI_FONT_FL0 = 8,
    QXGUI_FONT_FLTITLE = 11,
};

// Bitmap numbers picture buttons, list boxes and sliders name.
enum : int32_t {
    QXGUI_BM_MAIN = 0,
    QXGUI_BM_SINGLE = 1,
    QXGUI_BM_MULTI = 2,
    QXGUI_BM_SETUP = 3,
    QXGUI_BM_ESC = 4,
    QXGUI_BM_LOADING = 5,
    QXGUI_BM_FIELDLOG = 6,
    QXGUI_BM_DIALOG = 7,
    QXGUI_BM_FORCE = 9,
    QXGUI_BM_TALLY = 10,
    QXGUI_BM_BUILDMULTI = 11,
    QXGUI_BM_BUILDLOAD = 12,
    QXGUI_BM_UP = 13,
    QXGUI_BM_DOWN = 14,
    QXGUI_BM_CHECK = 15,
    QXGUI_BM_OBJECTIVESCHECK = 16,
    QXGUI_BM_SLIDER_THUMB = 17,
    QXGUI_BM_SLIDER_BACK = 18,
    QXGUI_BM_SLIDER_BACK200 = 19,
    QXGUI_BM_ARROW_LEFT = 33,
    QXGUI_BM_ARROW_RIGHT = 34,
};

// Element ids every screen shares.
enum : int32_t {
    QXGUI_ID_OK = 1,
    QXGUI_ID_CANCEL = -1,
    QXGUI_ID_TAB_FIRST = 100,
    QXGUI_ID_TAB_LAST = 108,
    QXGUI_ID_QUIT_GAME = 12345,
};

extern const char* const qxGUI_aFontNames[QXGUI_NUM_FONTS];
extern const char* const qxGUI_aBitmapNames[QXGUI_NUM_BITMAPS];
extern stdFontRec* qxGUI_aFonts[QXGUI_NUM_FONTS];
extern stdBitmap* qxGUI_aBitmaps[QXGUI_NUM_BITMAPS];
// The pairs list boxes ({up, down}) and sliders ({track, thumb}) name.
extern const int32_t qxGUI_aListArrows[2];
extern const int32_t qxGUI_aSliderPictures[2];

// The current player name (31 characters and a terminator): the profile in
// use, kept between runs as "playerShortName".
extern char16_t qxGUI_aPlayerName[QXGUI_NAME_CHARS];

struct qxGUIState {
    int32_t started;
    int32_t menuNesting; // successful enters not yet left
    int32_t menuActive;
    char levelName[QXGUI_LEVEL_NAME_SIZE];
};
extern qxGUIState qxGUI_state;

int qxGUI_Startup();
void qxGUI_Shutdown();

// The shape every screen's menu shares: the font and bitmap tables, check
// bitmap 15, the hover and click sounds, caret and frame colours 0xFFFF,
// the hint element (negative: none).
void qxGUI_MenuDefaults(stdMenuRec* menu, stdMenuElement* elements, int hintElement);
// Prepares a static menu once: the bitmap's palette and first frame become
// the menu's (when given), and every key found in the string tables is
// replaced by its text. Keys are written as 16-bit text; one not found stays.
void qxGUI_InitMenu(stdMenuRec* menu, stdBitmap* bitmap);
// The string tables' text of a 16-bit key, or the key itself.
const char16_t* qxGUI_Localise(const char16_t* key);

int qxGUI_EnterMenuMode(const uint8_t* palette);
void qxGUI_LeaveMenuMode();
void qxGUI_HighlightTab(stdMenuRec* menu, int first, int last, int current);
void qxGUI_DisableSetupTabs(stdMenuRec* menu, int alsoControlTabs);
void qxGUI_Beep();

void qxGUI_SetLevelName(const char* name);
const char* qxGUI_GetLevelName();
const char16_t* qxGUI_GetLevelTitle();

// A screen loop that would run its menu again stops once the window closed.
int qxGUI_IsQuitting();

// The text of a string-table key used as a format with the arguments,
// through the checked formatter: a text whose conversions do not match the
// arguments (or that holds %n) is shown as it stands, with a log line.
// Returns 1 when formatted.
int qxGUI_FormatKey(char16_t* out, size_t outSize, const char* key, std::initializer_list<stdWFormatArg> args);

// Title lookup of the loading screens (the rest of that module comes with
// the loading screens themselves).
enum : int {
    QXGUILOADING_NUM_LINES = 20,
    QXGUILOADING_BASE_CHARS = 64,
};
extern const char16_t* qxGUILoading_apTextLines[QXGUILOADING_NUM_LINES];
const char16_t* qxGUILoading_GetLevelTitle(stdStrTableRec* table, const char* levelFile);
void qxGUILoading_ToUpper(char* text);
