// The menu kit under every screen of the game: a screen is a static
// stdMenuRec with a table of stdMenuElement records; the kit draws the
// elements into the menu draw surface, routes mouse and keyboard input to them
// through a per-type handler table, and runs the screen modally until a click
// produces a result. It knows nothing of the game.
#pragma once
#include <cstdint>

#include "General/Darray.h"
#include "General/stdBitmap.h"
#include "General/stdFont.h"
#include "General/stdUtil.h" // stdRect
#include "Platform/platWindow.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdSound.h"
#include "Win95/stdWinApp.h"

struct stdMenuRec;
struct stdMenuElement;

enum stdMenuElementType : int32_t {
    STDMENU_TEXT_BUTTON = 0,
    STDMENU_PICTURE_BUTTON = 1,
    STDMENU_LABEL = 2,
    STDMENU_CHECK_BOX = 3,
    STDMENU_LIST_BOX = 4,
    STDMENU_TEXT_BOX = 5,
    STDMENU_SLIDER = 6,
    STDMENU_CUSTOM = 7,
    STDMENU_END = 9,
};

enum : int {
    STDMENU_EVENT_INIT = 0,
    STDMENU_EVENT_MOUSEDOWN = 1,
    STDMENU_EVENT_MOUSEMOVE = 3,
    STDMENU_EVENT_KEYDOWN = 4,
    STDMENU_EVENT_CHAR = 5,
};

// Alignment flags of text buttons and labels (the element's value).
enum : int32_t {
    STDMENU_ALIGN_HCENTER = 1,
    STDMENU_ALIGN_VCENTER = 2,
};

// Results the screens give meaning to (the run-time itself only knows that a
// non-zero result ends the loop and that an abort gives -1).
enum : int32_t {
    STDMENU_RESULT_OK = 1,
    STDMENU_RESULT_CANCEL = -1,
    STDMENU_RESULT_LIST_CHOICE = 12345,
};

typedef int (*stdMenuEventFn)(stdMenuElement* element, stdMenuRec* menu, int code, uintptr_t wParam,
                              intptr_t lParam);
typedef void (*stdMenuDrawFn)(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase);
typedef int (*stdMenuClickFn)(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
typedef void (*stdMenuIdleFn)(stdMenuRec* menu);

// One row of a list box: its text (null ends the rows) and id.
struct stdMenuListItem {
    char16_t* text;
    int32_t id;
};

// The item store behind a list box.
struct stdMenuList {
    Darray items; // of stdMenuListItem
    int32_t ownsCopies;
};

enum : int {
    STDMENU_STATE_WORDS = 9,
    // list box
    STDMENU_LIST_ROW_HEIGHT = 0,
    STDMENU_LIST_COUNT = 1,
    STDMENU_LIST_ROWS = 2,
    STDMENU_LIST_FIRST = 3,
    STDMENU_LIST_ESCAPING = 4,
    STDMENU_LIST_FRAME = 5, // x, y, width, height in words 5-8
    // text box
    STDMENU_TEXT_CARET = 0,
    STDMENU_TEXT_FIRST = 1,
    STDMENU_TEXT_FRAME = 2, // x, y, width, height in words 2-5
    // slider
    STDMENU_SLIDER_DRAGGING = 0,
    STDMENU_SLIDER_START = 1,
};

struct stdMenuElement {
    int32_t type;
    int32_t id;
    int32_t font;
    // Buttons, labels, check boxes: the text. Text box: the screen's buffer of
    // `value` characters. List box: the bound item array. Slider: the maximum.
    union {
        const char16_t* text;
        char16_t* buffer;
        stdMenuListItem* items;
        intptr_t maximum;
    };
    int32_t value;
    int32_t x, y, width, height;
    int32_t visible;
    int32_t disabled;
    const char16_t* hint;
    stdMenuDrawFn draw;
    stdMenuClickFn click;
    const int32_t* bitmapPair; // two indices into the menu's bitmaps
    int32_t state[STDMENU_STATE_WORDS];
    int32_t hotkey; // virtual key, 0 for none
};

struct stdMenuRec {
    stdMenuElement* elements; // ended by a STDMENU_END element
    int32_t hintElement;      // negative: none
    uint32_t caretColor;
    uint32_t frameColor;
    int32_t checkBitmap;
    tVBuffer* background;
    uint8_t* palette; // 768 bytes or null
    stdBitmap** bitmaps;
    stdFontRec** fonts;
    const int* tabStops; // zero-terminated
    stdMenuIdleFn idle;
    const char* hoverSound;
    const char* clickSound;
    stdMenuElement* focused;
    stdMenuElement* pressed;
    stdMenuElement* hovered;
    int32_t result;
    stdMenuElement* enterElement;
    stdMenuElement* escapeElement;
    // The element that takes the focus when the menu starts, where it can
    // (a form whose field is not its first list or text box); null: the
    // first element that can.
    stdMenuElement* firstFocus;
};

// The event, draw and click functions of one element type.
struct stdMenuTypeHandler {
    stdMenuEventFn event;
    stdMenuDrawFn draw;
    stdMenuClickFn click;
};
extern const stdMenuTypeHandler stdMenuTypeHandlers[8];

struct stdMenuSoundSlot {
    char* name;
    stdSoundBuffer* sound;
};

enum : int {
    STDMENU_SOUND_SLOTS = 4,
    STDMENU_DOUBLE_CLICK_MS = 300,
    STDMENU_DOUBLE_CLICK_PIXELS = 4,
};

// The run-time's one state.
struct stdMenuState {
    stdMenuRec* current;
    // The menu whose picture the display holds: the last one drawn whole, or
    // the running menu a nested one returned to. Null on a blank display.
    stdMenuRec* onScreen;
    int32_t modalDepth;
    int32_t abort;
    int32_t installCount;
    tVBuffer* drawSurface;
    tVBuffer* frontSurface;
    uint32_t clearColor;
    int32_t surfacesSet;
    uint8_t palette[768];
    uint32_t paletteChecksum;
    int32_t drawingSuspended;
    int32_t started;
    int32_t cursorVisible = 1;
    stdMenuSoundSlot sounds[STDMENU_SOUND_SLOTS]; // slot 0 the most recently loaded
    uint32_t lastClickTime;
    int32_t lastClickX, lastClickY;
    int32_t shift;
    int32_t lastScanCode = -1; // lParam & 0xFF0000 of the last key the menu consumed; -1 none
    int32_t listScrollDirection;
    int32_t soundOffSaid; // the notice that menu sounds are off has been given
    platHcursor cursor;
    int32_t mouseX, mouseY; // last WM_MOUSEMOVE position
    stdWinAppCallback savedSuspend;
    stdWinAppCallback savedResume;
};
extern stdMenuState stdMenu_state;

// ---------------------------------------------------------------------------
// Records and element operations.
int stdMenu_Startup();
void stdMenu_Shutdown();
void stdMenu_SetSurfaces(tVBuffer* drawSurface, tVBuffer* frontSurface, uint32_t clearColor);
void stdMenu_ClearSurfaces();
void stdMenu_SetPalette(const uint8_t* palette768);
stdMenuElement* stdMenu_FindElement(stdMenuRec* menu, int id);
void stdMenu_SetHotkey(stdMenuElement* element, int virtualKey);
stdMenuElement* stdMenu_SetEnterElement(stdMenuRec* menu, stdMenuElement* element);
stdMenuElement* stdMenu_SetEscapeElement(stdMenuRec* menu, stdMenuElement* element);
// Redraws the element only when its menu is on the screen: a screen that sets
// its elements up before it shows draws nothing over the screen before it.
void stdMenu_SetVisible(stdMenuElement* element, stdMenuRec* menu, int visible);
int stdMenu_SendEvent(stdMenuElement* element, stdMenuRec* menu, int code, uintptr_t wParam, intptr_t lParam);
int stdMenu_Click(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int stdMenu_ButtonClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int stdMenu_CheckBoxClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int stdMenu_ListClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int stdMenu_CanFocus(const stdMenuElement* element);

// The state a later game layer reads and sets: whether a menu runs modally,
// and the request that every running menu end with -1.
int stdMenu_IsRunning();
void stdMenu_SetAbort(int flag);

// ---------------------------------------------------------------------------
// The modal loop and input.
int stdMenu_Run(stdMenuRec* menu);
void stdMenu_Prepare(stdMenuRec* menu);
void stdMenu_Open(stdMenuRec* menu);
void stdMenu_Close();
void stdMenu_Redraw(stdMenuRec* menu);
void stdMenu_Present(stdMenuRec* menu, const stdRect* rect);
void stdMenu_ClearScreen();
void stdMenu_SetCursorVisible(int visible);
void stdMenu_PlaySound(const char* name);
void stdMenu_HoverAt(stdMenuRec* menu, int x, int y);
void stdMenu_UpdateHoverFromCursor(stdMenuRec* menu);
void stdMenu_GetCursorPos(int* x, int* y);
void stdMenu_UpdateHint(stdMenuRec* menu);
void stdMenu_ResetDoubleClick();
void stdMenu_SetFocus(stdMenuRec* menu, stdMenuElement* element);
void stdMenu_FocusNext(stdMenuRec* menu);
void stdMenu_FocusPrev(stdMenuRec* menu);
int stdMenu_WindowProc(platHwnd window, uint32_t message, uintptr_t wParam, intptr_t lParam, platLResult* result);
int stdMenu_OnSuspend();
int stdMenu_OnResume();
// Drawing is allowed while the window layer's window is active and running
// and the run-time has not suspended drawing.
int stdMenu_DrawAllowed();
// Drawing is allowed and there is a draw surface to draw into.
int stdMenu_CanDraw();

// ---------------------------------------------------------------------------
// Element drawing, list boxes, sliders and text boxes.
void stdMenu_DrawElement(stdMenuElement* element, stdMenuRec* menu, int erase);
// A hidden element gives up hover, focus and press; the focus passes on to the
// next element that can take it. With `redraw` both are redrawn with erasing.
void stdMenu_LoseRoles(stdMenuElement* element, stdMenuRec* menu, int redraw);
void stdMenu_RestoreBackground(stdMenuRec* menu, const stdRect* rect);
void stdMenu_DrawRectOutline(tVBuffer* surface, const stdRect* rect, uint32_t color);
int stdMenu_TextButtonEvent(stdMenuElement* element, stdMenuRec* menu, int code, uintptr_t wParam, intptr_t lParam);
void stdMenu_TextButtonDraw(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase);
int stdMenu_PictureButtonEvent(stdMenuElement* element, stdMenuRec* menu, int code, uintptr_t wParam,
                               intptr_t lParam);
void stdMenu_PictureButtonDraw(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase);
void stdMenu_LabelDraw(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase);
void stdMenu_CheckBoxDraw(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase);
int stdMenu_ListEvent(stdMenuElement* element, stdMenuRec* menu, int code, uintptr_t wParam, intptr_t lParam);
void stdMenu_ListDraw(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase);
int stdMenu_TextBoxEvent(stdMenuElement* element, stdMenuRec* menu, int code, uintptr_t wParam, intptr_t lParam);
void stdMenu_TextBoxDraw(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase);
int stdMenu_SliderEvent(stdMenuElement* element, stdMenuRec* menu, int code, uintptr_t wParam, intptr_t lParam);
void stdMenu_SliderDraw(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase);
void stdMenu_ListLayout(stdMenuElement* element);
void stdMenu_ListScroll(stdMenuRec* menu, stdMenuElement* element, int direction);

int stdMenu_ListInit(stdMenuList* list, int initialCapacity, int ownsCopies);
int stdMenu_ListAdd(stdMenuList* list, const char16_t* text, int id);
int stdMenu_ListAddNarrow(stdMenuList* list, const char* text, int id);
void stdMenu_ListBind(stdMenuElement* element, stdMenuList* list);
// Outside the list: null text, id 0, null item.
const char16_t* stdMenu_ListGetText(stdMenuList* list, int index);
int stdMenu_ListGetId(stdMenuList* list, int index);
stdMenuListItem* stdMenu_ListGetItem(stdMenuList* list, int index);
void stdMenu_ListClear(stdMenuList* list);
void stdMenu_ListFree(stdMenuList* list);

// Small helpers the three parts of the kit share.
stdFontRec* stdMenu_GetFont(const stdMenuRec* menu, int index);
int stdMenu_FontHeight(const stdFontRec* font);
stdBitmap* stdMenu_GetBitmap(const stdMenuRec* menu, int index);
// Frame `frame` of the bitmap, limited to its last frame; null without one.
tVBuffer* stdMenu_BitmapFrame(const stdBitmap* bitmap, int frame);
// 0 normal, 1 hovered, 2 hovered while pressed.
int stdMenu_Face(const stdMenuElement* element, const stdMenuRec* menu);
stdRect stdMenu_ElementRect(const stdMenuElement* element);
// The rectangle an element's drawing covers (list and text boxes: their frame).
stdRect stdMenu_DrawnRect(const stdMenuElement* element);
