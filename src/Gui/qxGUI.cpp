// The screen-set core: fonts, bitmaps, the menu mode and the helpers every
// menu screen of the game shares.
#include "Gui/qxGUI.h"

#include "General/stdCore.h"
#include "General/stdPath.h"
#include "General/stdUtil.h"
#include "Gui/qxGUIDialog.h"
#include "Main/qxGame.h"
#include "Main/qxMain.h"
#include "Main/qxStrings.h"
#include "Main/qxWin.h"
#include "Win95/stdRegistry.h"

#include <cstring>

const char* const qxGUI_aFontNames[QXGUI_NUM_FONTS] = {
    "small0.sft", "small1.sft", "med0.sft",    "med1.sft",    "med2.sft",    "large0.sft",
    "large1.sft", "large2.sft", "FLFont0.sft", "FLFont1.sft", "FLFont2.sft", "FLTitle.sft",
};

// bkEsc.bm twice: the escape menu and the powers screen of the escape menu
// each keep their own slot.
const char* const qxGUI_aBitmapNames[QXGUI_NUM_BITMAPS] = {
    "bkMain.bm",     "bkSingle.bm",         "bkMulti.bm",       "bkSetup.bm",      "bkEsc.bm",
    "bkLoading.bm",  "bkFieldLog.bm",       "bkDialog.bm",      "bkEsc.bm",        "bkForce.bm",
    "bkTally.bm",    "bkBuildMulti.bm",     "bkBuildLoad.bm",   "up15.bm",         "down15.bm",
    "check.bm",      "objectivescheck.bm",  "sliderThumb.bm",   "sliderBack.bm",   "sliderBack200.bm",
    "flOk.bm",       "flRotLef.bm",         "flRotRig.bm",      "flRotUp.bm",      "flRotDow.bm",
    "flPlus.bm",     "flMinus.bm",          "flTransLeft.bm",   "flTransRight.bm", "flTransUp.bm",
    "flTransDown.bm", "flSpin.bm",          "flReset.bm",       "arrowLeft.bm",    "arrowRight.bm",
};

stdFontRec* qxGUI_aFonts[QXGUI_NUM_FONTS];
stdBitmap* qxGUI_aBitmaps[QXGUI_NUM_BITMAPS];
const int32_t qxGUI_aListArrows[2] = {QXGUI_BM_UP, QXGUI_BM_DOWN};
const int32_t qxGUI_aSliderPictures[2] = {QXGUI_BM_SLIDER_BACK, QXGUI_BM_SLIDER_THUMB};
char16_t qxGUI_aPlayerName[QXGUI_NAME_CHARS];
qxGUIState qxGUI_state;

enum : int {
    QXGUI_PATH_SIZE = 128,
    QXGUI_KEY_CHARS = 128,
    QXGUI_MAX_KEYED_ELEMENTS = 2048,
};

// ---- Start-up and shut-down -------------------------------------------------------

namespace {

void qxGUI_LoadPlayerName()
{
    char narrow[QXGUI_NAME_CHARS];
    stdUtil_WideToChar(narrow, qxGUI_aPlayerName, sizeof narrow);
    char stored[QXGUI_NAME_CHARS];
    stdRegistry_GetString("playerShortName", stored, sizeof stored, narrow);
    stored[QXGUI_NAME_CHARS - 1] = 0;
    stdUtil_CharToWide(qxGUI_aPlayerName, stored, QXGUI_NAME_CHARS);
    qxGUI_aPlayerName[QXGUI_NAME_CHARS - 1] = 0;
}

void qxGUI_StorePlayerName()
{
    char narrow[QXGUI_NAME_CHARS];
    stdUtil_WideToChar(narrow, qxGUI_aPlayerName, sizeof narrow);
    narrow[QXGUI_NAME_CHARS - 1] = 0;
    stdRegistry_SetString("playerShortName", narrow);
}

void qxGUI_LoadFonts()
{
    for (int i = 0; i < QXGUI_NUM_FONTS; i++) {
        char path[QXGUI_PATH_SIZE];
        stdUtil_Format(path, sizeof path, "ui\\sft\\%s", qxGUI_aFontNames[i]);
        qxGUI_aFonts[i] = stdFont_Load(path, 0, 0);
        if (!qxGUI_aFonts[i])
            qxWin_FatalError("ERR_CANNOT_LOAD_FILE %s", {path});
    }
}

void qxGUI_LoadBitmaps()
{
    for (int i = 0; i < QXGUI_NUM_BITMAPS; i++) {
        char path[QXGUI_PATH_SIZE];
        stdUtil_Format(path, sizeof path, "ui\\bm\\%s", qxGUI_aBitmapNames[i]);
        qxGUI_aBitmaps[i] = stdBitmap_Load(path, 1, 0);
        if (!qxGUI_aBitmaps[i])
            qxWin_FatalError("ERR_CANNOT_LOAD_FILE %s", {path});
    }
}

// The game view and the window layer ask the menus through these, so that
// Main names nothing of Gui.
int qxGUI_IsMenuActive() { return qxGUI_state.menuActive; }

void qxGUI_HandOverMenuCalls(bool on)
{
    qxWin_menuCalls = on ? qxWinMenuCalls{qxGUI_IsMenuActive, qxGUIDialog_Message} : qxWinMenuCalls{};
    qxGame_menuCalls = on ? qxGameMenuCalls{qxGUI_GetLevelTitle} : qxGameMenuCalls{};
}

} // namespace

int qxGUI_Startup()
{
    qxGUI_LoadPlayerName();
    qxGUI_LoadFonts();
    qxGUI_LoadBitmaps();
    stdWinApp_SetDisplayMode(!qxMain_devOptions.windowGUI, QXGUI_MENU_WIDTH, QXGUI_MENU_HEIGHT);
    stdMenu_SetPalette(qxGUI_aBitmaps[QXGUI_BM_MAIN]->palette);
    qxGUI_HandOverMenuCalls(true);
    qxGUI_state.started = 1;
    return 1;
}

void qxGUI_Shutdown()
{
    qxGUI_HandOverMenuCalls(false);
    for (stdFontRec*& font : qxGUI_aFonts) {
        if (font)
            stdFont_Free(font);
        font = nullptr;
    }
    for (stdBitmap*& bitmap : qxGUI_aBitmaps) {
        if (bitmap)
            stdBitmap_Free(bitmap);
        bitmap = nullptr;
    }
    qxGUI_StorePlayerName();
    stdDisplay_ClearMode();
    qxGUI_state.started = 0;
}

// ---- Menus --------------------------------------------------------------------------

void qxGUI_MenuDefaults(stdMenuRec* menu, stdMenuElement* elements, int hintElement)
{
    menu->elements = elements;
    menu->hintElement = hintElement;
    menu->caretColor = 0xFFFF;
    menu->frameColor = 0xFFFF;
    menu->checkBitmap = QXGUI_BM_CHECK;
    menu->bitmaps = qxGUI_aBitmaps;
    menu->fonts = qxGUI_aFonts;
    menu->hoverSound = "thermloop01.wav";
    menu->clickSound = "thrmlpu2.wav";
}

const char16_t* qxGUI_Localise(const char16_t* key)
{
    if (!key || !key[0])
        return key;
    char narrow[QXGUI_KEY_CHARS];
    stdUtil_WideToChar(narrow, key, sizeof narrow);
    const char16_t* text = qxStrings_Find(narrow);
    if (!text)
        stdStrTable_RecordMiss(narrow);
    return text ? text : key;
}

namespace {

bool qxGUI_HasText(const stdMenuElement* element)
{
    return element->type == STDMENU_TEXT_BUTTON || element->type == STDMENU_LABEL ||
           element->type == STDMENU_CHECK_BOX;
}

} // namespace

// The keys an element was written with, kept from the first time its menu
// is prepared. A static table outlives a run of the screens, and the texts
// that replaced its keys go with the string tables, so a later start-up
// localises from these keys (and not from whatever the run-time left in the
// element, such as the hint line's last hint). A text that is empty then is
// a screen's own buffer, filled while the screen shows: it is no key, and a
// later start-up puts the buffer back as it is, whatever an earlier run left
// written in it.
struct qxGUIElementKeys {
    const stdMenuElement* element;
    const char16_t* text;
    const char16_t* hint;
    bool textIsKey;
    bool hintIsKey;
};
static qxGUIElementKeys qxGUI_aKeys[QXGUI_MAX_KEYED_ELEMENTS];
static int qxGUI_numKeys;

namespace {

bool qxGUI_IsKey(const char16_t* text) { return text && text[0]; }

const qxGUIElementKeys* qxGUI_KeysOf(const stdMenuElement* e)
{
    for (int i = 0; i < qxGUI_numKeys; i++)
        if (qxGUI_aKeys[i].element == e)
            return &qxGUI_aKeys[i];
    if (qxGUI_numKeys >= QXGUI_MAX_KEYED_ELEMENTS)
        return nullptr;
    const char16_t* text = qxGUI_HasText(e) ? e->text : nullptr;
    qxGUI_aKeys[qxGUI_numKeys] = {e, text, e->hint, qxGUI_IsKey(text), qxGUI_IsKey(e->hint)};
    return &qxGUI_aKeys[qxGUI_numKeys++];
}

const char16_t* qxGUI_LocaliseKept(const char16_t* kept, bool isKey) { return isKey ? qxGUI_Localise(kept) : kept; }

} // namespace

void qxGUI_InitMenu(stdMenuRec* menu, stdBitmap* bitmap)
{
    if (bitmap) {
        menu->palette = bitmap->palette;
        menu->background = bitmap->numFrames > 0 ? bitmap->frames[0] : nullptr;
    }
    for (stdMenuElement* e = menu->elements; e && e->type != STDMENU_END; e++) {
        const qxGUIElementKeys* keys = qxGUI_KeysOf(e);
        if (!keys) {
            e->hint = qxGUI_Localise(e->hint);
            if (qxGUI_HasText(e))
                e->text = qxGUI_Localise(e->text);
            continue;
        }
        e->hint = qxGUI_LocaliseKept(keys->hint, keys->hintIsKey);
        if (qxGUI_HasText(e))
            e->text = qxGUI_LocaliseKept(keys->text, keys->textIsKey);
    }
}

// ---- Menu mode ---------------------------------------------------------------------

namespace {

// The device the menus draw on, opened unless it already is.
int qxGUI_OpenMenuDevice(int* kept)
{
    const stdDisplayDeviceCaps wanted = {1, 0, 0, 1, qxMain_devOptions.windowGUI ? 0 : 1};
    const int device = stdDisplay_FindClosestDevice(&wanted);
    *kept = stdDisplay_bOpen && stdDisplay_curDevice == device;
    if (*kept)
        return 1;
    if (stdDisplay_bOpen)
        stdDisplay_Close();
    if (stdDisplay_Open(device))
        return 1;
    STD_ERROR("Error opening display device.\n");
    return 0;
}

int qxGUI_SetMenuMode(const uint8_t* palette, int kept)
{
    stdVideoMode wanted {};
    wanted.format.width = QXGUI_MENU_WIDTH;
    wanted.format.height = QXGUI_MENU_HEIGHT;
    wanted.format.colorFormat.colorMode = 0;
    wanted.format.colorFormat.bpp = QXGUI_MENU_BPP;
    const int mode = stdDisplay_FindClosestMode(&wanted, stdDisplay_aVideoModes, stdDisplay_numVideoModes);
    if (kept && stdDisplay_bModeSet && stdDisplay_curMode == mode && stdDisplay_bPageFlip)
        return 1;
    if (stdDisplay_SetMode(mode, palette, 1))
        return 1;
    STD_ERROR("Unable to set video mode to %d x %d, %d bits-per-pixel.\n", QXGUI_MENU_WIDTH, QXGUI_MENU_HEIGHT,
              QXGUI_MENU_BPP);
    return 0;
}

} // namespace

// Only a successful enter counts a level (an enter while active counts too),
// so a failed open or mode set leaves nothing for a later leave to undo.
int qxGUI_EnterMenuMode(const uint8_t* palette)
{
    if (qxGUI_state.menuActive) {
        qxGUI_state.menuNesting++;
        return 0;
    }
    int kept = 0;
    if (!qxGUI_OpenMenuDevice(&kept))
        return 0;
    stdWinApp_SetDisplayMode(!qxMain_devOptions.windowGUI, QXGUI_MENU_WIDTH, QXGUI_MENU_HEIGHT);
    if (!qxGUI_SetMenuMode(palette, kept))
        return 0;
    stdMenu_SetSurfaces(&stdDisplay_backBuffer, &stdDisplay_frontBuffer, 0);
    qxGUI_state.menuNesting++;
    qxGUI_state.menuActive = 1;
    return 1;
}

void qxGUI_LeaveMenuMode()
{
    if (!qxGUI_state.menuActive)
        return;
    if (--qxGUI_state.menuNesting > 0)
        return;
    qxGUI_state.menuNesting = 0;
    stdMenu_ClearSurfaces();
    qxGUI_state.menuActive = 0;
}

// ---- Tabs -------------------------------------------------------------------------

void qxGUI_HighlightTab(stdMenuRec* menu, int first, int last, int current)
{
    for (stdMenuElement* e = menu->elements; e && e->type != STDMENU_END; e++) {
        if (e->id < first || e->id > last)
            continue;
        const bool isCurrent = e->id == current;
        e->type = isCurrent ? STDMENU_LABEL : STDMENU_TEXT_BUTTON;
        e->font = isCurrent ? QXGUI_FONT_MED1 : QXGUI_FONT_MED0;
    }
    menu->pressed = nullptr;
    menu->hovered = nullptr;
}

void qxGUI_DisableSetupTabs(stdMenuRec* menu, int alsoControlTabs)
{
    const int last = alsoControlTabs ? 10 : 6;
    for (int i = 2; i <= last; i++)
        menu->elements[i].disabled = 1;
}

// There is no system warning sound to play here.
void qxGUI_Beep() {}

// ---- Level name -------------------------------------------------------------------

void qxGUI_SetLevelName(const char* name)
{
    stdUtil_Format(qxGUI_state.levelName, sizeof qxGUI_state.levelName, "%s", name ? name : "");
}

const char* qxGUI_GetLevelName() { return qxGUI_state.levelName; }

const char16_t* qxGUI_GetLevelTitle() { return qxGUILoading_GetLevelTitle(&qxStrings_table, qxGUI_state.levelName); }

// ---- Shared helpers ---------------------------------------------------------------

int qxGUI_IsQuitting() { return stdWinApp_state.quit != 0; }

int qxGUI_FormatKey(char16_t* out, size_t outSize, const char* key, std::initializer_list<stdWFormatArg> args)
{
    return stdWFormat_Format(out, outSize, qxStrings_Get(key), args);
}

// ---- Level titles -----------------------------------------------------------------

const char16_t* qxGUILoading_apTextLines[QXGUILOADING_NUM_LINES];

void qxGUILoading_ToUpper(char* text)
{
    for (; text && *text; text++)
        if (*text >= 'a' && *text <= 'z')
            *text = (char)(*text - 'a' + 'A');
}

const char16_t* qxGUILoading_GetLevelTitle(stdStrTableRec* table, const char* levelFile)
{
    char base[QXGUILOADING_BASE_CHARS];
    stdPath_CopyBaseName(base, sizeof base, levelFile ? levelFile : "");
    qxGUILoading_ToUpper(base);
    const char16_t* title = table ? stdStrTable_Find(table, base) : nullptr;
    if (!title)
        title = qxStrings_Get(base);
    for (int i = 0; i < QXGUILOADING_NUM_LINES; i++) {
        char key[QXGUILOADING_BASE_CHARS + 16];
        stdUtil_Format(key, sizeof key, "%s_TEXT_%02d", base, i);
        qxGUILoading_apTextLines[i] = stdStrTable_Find(&qxStrings_table, key);
    }
    return title;
}
