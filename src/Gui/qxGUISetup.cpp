// The setup menu's tab loop and the three check-box tabs: General, Gameplay
// and Control options. Options chosen with OK go to the player file at once.
#include "Gui/qxGUISetup.h"

#include "Gameplay/drevControl.h"
#include "Gameplay/drevWeapon.h"
#include "Gui/qxGUIControlSets.h"
#include "Gui/qxGUIDisplay.h"
#include "Gui/qxGUIKeyboard.h"
#include "Gui/qxGUIMouse.h"
#include "Gui/qxGUISound.h"
#include "Main/qxMain.h"
#include "Main/qxPlayer.h"
#include "Main/qxWin.h"

// Goes through qxGUISetup_calls rather than calling the window layer directly, so a test that
// swaps the table entry sees every switch the setup screens make.
void qxGUISetup_pSetWinKeyHook(int on) { qxGUISetup_calls.setWinKeyHook(on); }

// The fixed table of real entries; a test can restore qxGUISetup_calls by assigning this back
// after replacing an entry.
constexpr qxGUISetupCalls qxGUISetup_defaultCalls = {
    .setWinKeyHook = qxWin_SetWinKeyHook,
};
// The live table starts as a copy of the defaults and is the only one the screens read.
qxGUISetupCalls qxGUISetup_calls = qxGUISetup_defaultCalls;

stdMenuRec qxGUISetup_menu;
stdMenuRec qxGUISetup_controlsMenu;
stdMenuRec qxGUIGeneral_menu;
stdMenuRec qxGUIGameplay_menu;
stdMenuRec qxGUIControlOptions_menu;

enum : int {
    // A result of the Controls tab that ends the whole setup.
    QXGUISETUP_END_SETUP = 0x7FFF,
    // The Controls menu holds the hint line and top tabs at 0-6 and the four control tabs at 7-10,
    // which puts its lone button at index 11.
    QXGUISETUP_CONTROLS_OK = 11, // the controls menu's OK element
    // The top menu has only the seven top-row elements (0-6) before its button, so the button sits
    // at index 7.
    QXGUISETUP_TOP_OK = 7,
};

// The lone button carries id -1, the id QXGUISETUP_CANCEL gives its Cancel button, so leaving by
// it reads as a cancel to whoever runs the menu.
static stdMenuElement qxGUISetup_aElements[] = {QXGUISETUP_TOP_TABS, QXGUISETUP_BUTTON(-1, QXGUI_FONT_MED0, u"GUI_OK", 440, 430, 200, 40, nullptr), QXGUISETUP_END};
static stdMenuElement qxGUISetup_aControlsElements[] = {QXGUISETUP_TOP_TABS, QXGUISETUP_CONTROL_TABS, QXGUISETUP_BUTTON(-1, QXGUI_FONT_MED0, u"GUI_OK", 440, 430, 200, 40, nullptr), QXGUISETUP_END};

// Indexes follow from the macros: 0-6 the tab row, 7-9 the three boxes, 10 OK and 11 Cancel,
// matching the QXGUIGENERAL_EL_ values below.
static stdMenuElement qxGUIGeneral_aElements[] = {
    QXGUISETUP_TOP_TABS,
    QXGUISETUP_CHECK(u"GUI_FULLSUB", 20, 150, 300, 40, u"GUI_FULLSUB_HINT"),
    QXGUISETUP_CHECK(u"GUI_ROTATEOVERLAY", 330, 150, 300, 40, u"GUI_ROTATEOVERLAY_HINT"),
    QXGUISETUP_CHECK(u"GUI_DISABLECUTSCENES", 20, 180, 300, 40, u"GUI_DISABLECUTSCENES_HINT"),
    QXGUISETUP_OK,
    QXGUISETUP_CANCEL,
    QXGUISETUP_END,
};

// A caption-less box; the labels beside the columns name each row instead.
#define QXGUIGAMEPLAY_BOX(x, y, hint) QXGUISETUP_CHECK(nullptr, x, y, 40, 20, hint)
// Layout by index: 0-6 tab row, 7-9 the captioned boxes, 10-19 the ten labels, 20-27 the
// single-player column at x 320, 28-35 the multiplayer column at x 360, then OK at 36 and Cancel
// at 37. Adding or moving an element before 20 shifts both columns off QXGUIGAMEPLAY_EL_SINGLE.
static stdMenuElement qxGUIGameplay_aElements[] = {
    QXGUISETUP_TOP_TABS,
    QXGUISETUP_CHECK(u"GUI_AUTOAIM", 30, 170, 270, 20, u"GUI_AUTOAIM_HINT"),
    QXGUISETUP_CHECK(u"GUI_CROSSHAIR", 30, 200, 270, 20, u"GUI_CROSSHAIR_HINT"),
    QXGUISETUP_CHECK(u"GUI_BLADECAM", 30, 230, 270, 20, u"GUI_BLADECAM_HINT"),
    QXGUISETUP_ELEMENT(STDMENU_LABEL, 0, QXGUI_FONT_SMALL0, u"GUI_SINGLE", 0, 310, 130, 60, 20, nullptr),
    QXGUISETUP_ELEMENT(STDMENU_LABEL, 0, QXGUI_FONT_SMALL0, u"GUI_MP", 0, 360, 130, 60, 20, nullptr),
    QXGUISETUP_ELEMENT(STDMENU_LABEL, 0, QXGUI_FONT_SMALL0, u"GUI_AUTOPICKUP", 0, 400, 170, 220, 20, nullptr),
    QXGUISETUP_ELEMENT(STDMENU_LABEL, 0, QXGUI_FONT_SMALL0, u"GUI_NODANGER", 0, 420, 190, 200, 20, nullptr),
    QXGUISETUP_ELEMENT(STDMENU_LABEL, 0, QXGUI_FONT_SMALL0, u"GUI_NOWEAKER", 0, 420, 210, 200, 20, nullptr),
    QXGUISETUP_ELEMENT(STDMENU_LABEL, 0, QXGUI_FONT_SMALL0, u"GUI_KEEPBLADE", 0, 420, 230, 200, 20, nullptr),
    QXGUISETUP_ELEMENT(STDMENU_LABEL, 0, QXGUI_FONT_SMALL0, u"GUI_AUTOSWITCH", 0, 400, 270, 220, 20, nullptr),
    QXGUISETUP_ELEMENT(STDMENU_LABEL, 0, QXGUI_FONT_SMALL0, u"GUI_NODANGER", 0, 420, 290, 200, 20, nullptr),
    QXGUISETUP_ELEMENT(STDMENU_LABEL, 0, QXGUI_FONT_SMALL0, u"GUI_AUTORELOAD", 0, 400, 330, 220, 20, nullptr),
    QXGUISETUP_ELEMENT(STDMENU_LABEL, 0, QXGUI_FONT_SMALL0, u"GUI_KEEPBLADE", 0, 420, 350, 200, 20, nullptr),
    QXGUIGAMEPLAY_BOX(320, 170, u"GUI_AUTOPICKUP_HINT"),
    QXGUIGAMEPLAY_BOX(320, 190, u"GUI_NODANGER_HINT"),
    QXGUIGAMEPLAY_BOX(320, 210, u"GUI_NOWEAKER_HINT"),
    QXGUIGAMEPLAY_BOX(320, 230, u"GUI_KEEPBLADE_HINT"),
    QXGUIGAMEPLAY_BOX(320, 270, u"GUI_AUTOSWITCH_HINT"),
    QXGUIGAMEPLAY_BOX(320, 290, u"GUI_NODANGER_HINT"),
    QXGUIGAMEPLAY_BOX(320, 330, u"GUI_AUTORELOAD_HINT"),
    QXGUIGAMEPLAY_BOX(320, 350, u"GUI_KEEPBLADE_HINT"),
    QXGUIGAMEPLAY_BOX(360, 170, u"GUI_AUTOPICKUP_HINT"),
    QXGUIGAMEPLAY_BOX(360, 190, u"GUI_NODANGER_HINT"),
    QXGUIGAMEPLAY_BOX(360, 210, u"GUI_NOWEAKER_HINT"),
    QXGUIGAMEPLAY_BOX(360, 230, u"GUI_KEEPBLADE_HINT"),
    QXGUIGAMEPLAY_BOX(360, 270, u"GUI_AUTOSWITCH_HINT"),
    QXGUIGAMEPLAY_BOX(360, 290, u"GUI_NODANGER_HINT"),
    QXGUIGAMEPLAY_BOX(360, 330, u"GUI_AUTORELOAD_HINT"),
    QXGUIGAMEPLAY_BOX(360, 350, u"GUI_KEEPBLADE_HINT"),
    QXGUISETUP_OK,
    QXGUISETUP_CANCEL,
    QXGUISETUP_END,
};

// Boxes land at 11-14 after the two tab rows (0-10), which QXGUICONTROLOPTIONS_EL_FIRST_BOX relies
// on; the config buttons follow at 15 and 16.
static stdMenuElement qxGUIControlOptions_aElements[] = {
    QXGUISETUP_TOP_TABS,
    QXGUISETUP_CONTROL_TABS,
    QXGUISETUP_CHECK(u"GUI_FREELOOK", 40, 230, 360, 20, u"GUI_FREELOOK_HINT"),
    QXGUISETUP_CHECK(u"GUI_VIEWCENTER", 40, 260, 360, 20, u"GUI_VIEWCENTER_HINT"),
    QXGUISETUP_CHECK(u"GUI_ALWAYSRUN", 40, 290, 360, 20, u"GUI_ALWAYSRUN_HINT"),
    QXGUISETUP_CHECK(u"GUI_NOWINKEY", 40, 320, 360, 20, u"GUI_NOWINKEY_HINT"),
    QXGUISETUP_BUTTON(QXGUISETUP_ID_LOADCONFIG, QXGUI_FONT_MED0, u"GUI_LOADCONFIG", 0, 170, 320, 50, u"GUI_LOADCONFIG_HINT"),
    QXGUISETUP_BUTTON(QXGUISETUP_ID_SAVECONFIG, QXGUI_FONT_MED0, u"GUI_SAVECONFIG", 320, 170, 320, 50, u"GUI_SAVECONFIG_HINT"),
    QXGUISETUP_OK,
    QXGUISETUP_CANCEL,
    QXGUISETUP_END,
};

// ---- Shared helpers -------------------------------------------------------------------

void qxGUISetup_PrepareMenu(stdMenuRec* menu, stdMenuElement* elements, uint32_t caret, uint32_t frame)
{
    *menu = stdMenuRec {};
    // Runs on a freshly zeroed record, so nothing from an earlier preparation of the same menu
    // survives.
    qxGUI_MenuDefaults(menu, elements, 0);
    // Set after the defaults call so that call cannot overwrite the given colours.
    menu->caretColor = caret;
    menu->frameColor = frame;
    qxGUI_InitMenu(menu, qxGUI_aBitmaps[QXGUI_BM_SETUP]);
}

void qxGUISetup_Click(stdMenuRec* menu) { stdMenu_PlaySound(menu->clickSound); }

// Passes the player layer's result through unchanged; the Show functions below ignore it.
int qxGUISetup_WritePlayer() { return qxPlayer_WritePlayerFile(qxGUI_aPlayerName); }

int qxGUISetup_ReadPlayer() { return qxPlayer_ReadPlayerFile(qxGUI_aPlayerName); }

namespace {

// Covers all five top tabs, 100 to 104, Display and Sound included.
int qxGUISetup_IsTopTab(int id) { return id >= QXGUISETUP_TAB_GENERAL && id <= QXGUISETUP_TAB_CONTROLS; }
int qxGUISetup_IsControlTab(int id)
{
    // Covers the second row only, 105 to 108.
    return id >= QXGUISETUP_TAB_KEYBOARD && id <= QXGUISETUP_TAB_CONTROLOPTIONS;
}

void qxGUISetup_EnterEscape(stdMenuRec* menu, stdMenuElement* ok, stdMenuElement* cancel)
{
    stdMenu_SetEnterElement(menu, ok);
    stdMenu_SetEscapeElement(menu, cancel);
}

} // namespace

// ---- The setup menu ---------------------------------------------------------------------

int qxGUISetup_Startup()
{
    // Every menu built in this file uses the same caret and frame colours.
    qxGUISetup_PrepareMenu(&qxGUISetup_menu, qxGUISetup_aElements, 255, 225);
    qxGUISetup_PrepareMenu(&qxGUISetup_controlsMenu, qxGUISetup_aControlsElements, 255, 225);
    // Always reports success; nothing here can fail.
    return 1;
}

void qxGUISetup_Shutdown() {}

namespace {

int qxGUISetup_RunControlScreen(int id)
{
    // Only reached with a control-tab id, so the default case stands for Control options (108).
    switch (id) {
    case QXGUISETUP_TAB_KEYBOARD:
        return qxGUIKeyboard_Show();
    case QXGUISETUP_TAB_MOUSE:
        return qxGUIMouse_Show();
    case QXGUISETUP_TAB_JOYSTICK:
        return qxGUIJoystick_Show();
    default:
        return qxGUIControlOptions_Show();
    }
}

// The Controls tab: a top-row tab id to open next, or the end of the setup.
int qxGUISetup_RunControls()
{
    stdMenuRec* menu = &qxGUISetup_controlsMenu;
    while (!qxGUI_IsQuitting()) {
        // A highlight of 0 leaves every control tab unmarked while Controls stays marked in the
        // top row.
        qxGUI_HighlightTab(menu, QXGUISETUP_TAB_KEYBOARD, QXGUISETUP_TAB_CONTROLOPTIONS, 0);
        qxGUI_HighlightTab(menu, QXGUISETUP_TAB_GENERAL, QXGUISETUP_TAB_CONTROLS, QXGUISETUP_TAB_CONTROLS);
        stdMenuElement* ok = &menu->elements[QXGUISETUP_CONTROLS_OK];
        // Enter and Escape both press the one button, so Escape leaves this menu the same way OK
        // does.
        qxGUISetup_EnterEscape(menu, ok, ok);
        int result = stdMenu_Run(menu);
        if (result == QXGUI_ID_CANCEL)
            return QXGUISETUP_END_SETUP;
        if (qxGUISetup_IsTopTab(result))
            return result;
        // Each control screen may hand back another control tab, for example Keyboard returning
        // 106 opens Mouse at once; any other result stops the chain.
        while (qxGUISetup_IsControlTab(result) && !qxGUI_IsQuitting())
            result = qxGUISetup_RunControlScreen(result);
        // A result that is neither a top tab nor a control tab (a screen's OK or Cancel) falls
        // through, and the loop shows the Controls menu again.
        if (qxGUISetup_IsTopTab(result))
            return result;
    }
    // Only reached when the program is quitting.
    return QXGUISETUP_END_SETUP;
}

int qxGUISetup_RunTab(int id)
{
    // The default case stands for Controls (104), the only top tab left.
    switch (id) {
    case QXGUISETUP_TAB_GENERAL:
        return qxGUIGeneral_Show();
    case QXGUISETUP_TAB_GAMEPLAY:
        return qxGUIGameplay_Show();
    case QXGUISETUP_TAB_DISPLAY:
        return qxGUIDisplay_Show();
    case QXGUISETUP_TAB_SOUND:
        return qxGUISound_Show();
    default:
        return qxGUISetup_RunControls();
    }
}

} // namespace

void qxGUISetup_Show()
{
    stdMenuRec* menu = &qxGUISetup_menu;
    // Repeats until quitting, so after a tab screen returns OK or Cancel the top menu is shown
    // again.
    while (!qxGUI_IsQuitting()) {
        qxGUI_HighlightTab(menu, QXGUISETUP_TAB_GENERAL, QXGUISETUP_TAB_CONTROLS, 0);
        stdMenuElement* ok = &menu->elements[QXGUISETUP_TOP_OK];
        qxGUISetup_EnterEscape(menu, ok, ok);
        int result = stdMenu_Run(menu);
        if (result == QXGUI_ID_OK || result == QXGUI_ID_CANCEL)
            return;
        // Lets one tab hand over to another without returning to the top menu; for example
        // RunControls returning 102 opens Display next.
        while (qxGUISetup_IsTopTab(result) && !qxGUI_IsQuitting()) {
            result = qxGUISetup_RunTab(result);
            if (result == QXGUISETUP_END_SETUP)
                return;
            if (qxGUISetup_IsTopTab(result)) {
                qxGUI_HighlightTab(menu, QXGUISETUP_TAB_GENERAL, QXGUISETUP_TAB_CONTROLS, result);
                // Element 0 is the hint line; clearing it drops the previous screen's hint before
                // the redraw.
                menu->elements[0].text = nullptr;
                stdMenu_Redraw(menu);
            }
        }
    }
}

// ---- General --------------------------------------------------------------------------

enum : int {
    // Indexes into qxGUIGeneral_aElements; they must move with any change to that array.
    QXGUIGENERAL_EL_FULLSUB = 7,
    QXGUIGENERAL_EL_ROTATE = 8,
    QXGUIGENERAL_EL_CUTSCENES = 9,
    QXGUIGENERAL_EL_OK = 10,
    QXGUIGENERAL_EL_CANCEL = 11,
};

int qxGUIGeneral_Startup()
{
    qxGUISetup_PrepareMenu(&qxGUIGeneral_menu, qxGUIGeneral_aElements, 255, 225);
    return 1;
}

void qxGUIGeneral_Shutdown() {}

namespace {

// Runs a simple tab screen: its own tab highlighted, tabs disabled, Enter on
// OK and Escape on Cancel.
int qxGUISetup_RunSimple(stdMenuRec* menu, int ownTab, int controlTab)
{
    qxGUI_HighlightTab(menu, QXGUISETUP_TAB_GENERAL, QXGUISETUP_TAB_CONTROLS, ownTab);
    if (controlTab)
        qxGUI_HighlightTab(menu, QXGUISETUP_TAB_KEYBOARD, QXGUISETUP_TAB_CONTROLOPTIONS, controlTab);
    // Found by id rather than index, so it works for every tab screen whatever its layout.
    qxGUISetup_EnterEscape(menu, stdMenu_FindElement(menu, QXGUI_ID_OK), stdMenu_FindElement(menu, QXGUI_ID_CANCEL));
    // The flag tells the kit whether the second tab row is present.
    qxGUI_DisableSetupTabs(menu, controlTab != 0);
    return stdMenu_Run(menu);
}

} // namespace

int qxGUIGeneral_Show()
{
    stdMenuElement* e = qxGUIGeneral_menu.elements;
    qxPlayerOptions& o = qxMain_playerOptions;
    // Stored as 0 or 1 so each box starts exactly ticked or not.
    e[QXGUIGENERAL_EL_FULLSUB].value = o.fullsubtitles != 0;
    e[QXGUIGENERAL_EL_ROTATE].value = o.rotateoverlaymap != 0;
    e[QXGUIGENERAL_EL_CUTSCENES].value = o.disablecutscenes != 0;
    // Any result but OK leaves qxMain_playerOptions untouched, discarding the ticks the player
    // changed.
    if (qxGUISetup_RunSimple(&qxGUIGeneral_menu, QXGUISETUP_TAB_GENERAL, 0) != QXGUI_ID_OK)
        return QXGUI_ID_CANCEL;
    o.fullsubtitles = e[QXGUIGENERAL_EL_FULLSUB].value != 0;
    o.rotateoverlaymap = e[QXGUIGENERAL_EL_ROTATE].value != 0;
    o.disablecutscenes = e[QXGUIGENERAL_EL_CUTSCENES].value != 0;
    qxGUISetup_WritePlayer();
    return QXGUI_ID_OK;
}

// ---- Gameplay -------------------------------------------------------------------------

enum : int {
    QXGUIGAMEPLAY_EL_AUTOAIM = 7,
    QXGUIGAMEPLAY_EL_CROSSHAIR = 8,
    QXGUIGAMEPLAY_EL_BLADECAM = 9,
    // Multiplayer boxes start at 28 (20 + 8); row r of game g is element 20 + 8g + r.
    QXGUIGAMEPLAY_EL_SINGLE = 20, // the single-player column; multiplayer is 8 further on
    QXGUIGAMEPLAY_COLUMN = 8,
};

// The weapon word and bit of each row of the two columns.
struct qxGUIGameplayRow {
    // Must be below 3, since Show rebuilds three words per game.
    int32_t word; // index into the weapon settings' auto words
    uint32_t bit;
};
// Row order matches the label order in the layout: four pickup bits, two switch bits, two reload
// bits.
static const qxGUIGameplayRow qxGUIGameplay_aRows[QXGUIGAMEPLAY_COLUMN] = {
    {DREVWEAPON_AUTO_PICKUP, 0x1}, {DREVWEAPON_AUTO_PICKUP, 0x2}, {DREVWEAPON_AUTO_PICKUP, 0x4},
    {DREVWEAPON_AUTO_PICKUP, 0x8}, {DREVWEAPON_AUTO_SWITCH, 0x1}, {DREVWEAPON_AUTO_SWITCH, 0x2},
    {DREVWEAPON_AUTO_RELOAD, 0x1}, {DREVWEAPON_AUTO_RELOAD, 0x2},
};

int qxGUIGameplay_Startup()
{
    // Changes the static array before PrepareMenu, so the menu is built with the new values; the
    // walk ends at STDMENU_END.
    for (stdMenuElement* e = qxGUIGameplay_aElements; e->type != STDMENU_END; e++)
        if (e->type == STDMENU_LABEL && e->y >= 130 && e->x >= 310)
            e->value = 0; // left-aligned column and row labels
    qxGUISetup_PrepareMenu(&qxGUIGameplay_menu, qxGUIGameplay_aElements, 255, 225);
    return 1;
}

void qxGUIGameplay_Shutdown() {}

int qxGUIGameplay_Show()
{
    stdMenuElement* e = qxGUIGameplay_menu.elements;
    // Only bit 0x1 drives the box; other bits of the setting are not shown.
    e[QXGUIGAMEPLAY_EL_AUTOAIM].value = (drevWeapon_autoAimSetting & 0x1) != 0;
    e[QXGUIGAMEPLAY_EL_CROSSHAIR].value = qxMain_playerOptions.crosshair != 0;
    e[QXGUIGAMEPLAY_EL_BLADECAM].value = qxMain_playerOptions.bladecam != 0;
    for (int game = 0; game < 2; game++)
        for (int row = 0; row < QXGUIGAMEPLAY_COLUMN; row++) {
            const qxGUIGameplayRow& r = qxGUIGameplay_aRows[row];
            // For example game 1, row 4 is element 32, the multiplayer box for the first
            // auto-switch bit.
            e[QXGUIGAMEPLAY_EL_SINGLE + game * QXGUIGAMEPLAY_COLUMN + row].value =
                ((uint32_t)drevWeapon_aAutoSettings[game][r.word] & r.bit) != 0;
        }
    if (qxGUISetup_RunSimple(&qxGUIGameplay_menu, QXGUISETUP_TAB_GAMEPLAY, 0) != QXGUI_ID_OK)
        return QXGUI_ID_CANCEL;
    // Each word is rebuilt from its boxes alone: bits without a box become 0.
    int32_t words[2][3] = {};
    for (int game = 0; game < 2; game++)
        for (int row = 0; row < QXGUIGAMEPLAY_COLUMN; row++)
            if (e[QXGUIGAMEPLAY_EL_SINGLE + game * QXGUIGAMEPLAY_COLUMN + row].value)
                words[game][qxGUIGameplay_aRows[row].word] |= (int32_t)qxGUIGameplay_aRows[row].bit;
    // All three words of both games are replaced, including bits no box sets.
    for (int game = 0; game < 2; game++)
        for (int w = 0; w < 3; w++)
            drevWeapon_aAutoSettings[game][w] = words[game][w];
    // Writes 0x1 or 0, so any other bit of the setting is cleared on OK.
    drevWeapon_autoAimSetting = e[QXGUIGAMEPLAY_EL_AUTOAIM].value ? 0x1 : 0;
    qxMain_playerOptions.crosshair = e[QXGUIGAMEPLAY_EL_CROSSHAIR].value != 0;
    qxMain_playerOptions.bladecam = e[QXGUIGAMEPLAY_EL_BLADECAM].value != 0;
    qxGUISetup_WritePlayer();
    return QXGUI_ID_OK;
}

// ---- Control options ------------------------------------------------------------------

enum : int {
    QXGUICONTROLOPTIONS_EL_FIRST_BOX = 11,
    QXGUICONTROLOPTIONS_NUM_BOXES = 4,
};
// Same order as the four boxes at elements 11-14.
static const uint32_t qxGUIControlOptions_aBits[QXGUICONTROLOPTIONS_NUM_BOXES] = {
    DREVCONTROL_FREE_LOOK, DREVCONTROL_VIEW_CENTERING, DREVCONTROL_ALWAYS_RUN, DREVCONTROL_NO_WINDOWS_KEY};

int qxGUIControlOptions_Startup()
{
    qxGUISetup_PrepareMenu(&qxGUIControlOptions_menu, qxGUIControlOptions_aElements, 255, 225);
    return 1;
}

void qxGUIControlOptions_Shutdown() {}

namespace {

void qxGUIControlOptions_SetBoxes()
{
    stdMenuElement* e = qxGUIControlOptions_menu.elements;
    for (int i = 0; i < QXGUICONTROLOPTIONS_NUM_BOXES; i++)
        e[QXGUICONTROLOPTIONS_EL_FIRST_BOX + i].value = (drevControl_settings & qxGUIControlOptions_aBits[i]) != 0;
}

} // namespace

int qxGUIControlOptions_Show()
{
    stdMenuRec* menu = &qxGUIControlOptions_menu;
    qxGUIControlOptions_SetBoxes();
    int result;
    for (;;) {
        // Loops so a config load or save returns to this screen instead of ending it.
        result = qxGUISetup_RunSimple(menu, QXGUISETUP_TAB_CONTROLS, QXGUISETUP_TAB_CONTROLOPTIONS);
        if (result != QXGUISETUP_ID_SAVECONFIG && result != QXGUISETUP_ID_LOADCONFIG)
            break;
        const int load = result == QXGUISETUP_ID_LOADCONFIG;
        // A loaded set shows its own flags, so that OK keeps them.
        if (qxGUIControlSets_Show(!load) != QXGUI_ID_CANCEL && load)
            qxGUIControlOptions_SetBoxes();
        // Quitting from inside the config dialog leaves without applying the boxes.
        if (qxGUI_IsQuitting())
            return QXGUI_ID_CANCEL;
    }
    if (result != QXGUI_ID_OK)
        return QXGUI_ID_CANCEL;
    stdMenuElement* e = menu->elements;
    for (int i = 0; i < QXGUICONTROLOPTIONS_NUM_BOXES; i++) {
        // Unlike Gameplay, only the four boxed bits change; every other bit of
        // drevControl_settings is kept.
        if (e[QXGUICONTROLOPTIONS_EL_FIRST_BOX + i].value)
            drevControl_settings |= qxGUIControlOptions_aBits[i];
        else
            drevControl_settings &= ~qxGUIControlOptions_aBits[i];
    }
    // Called on every OK, even when the flag did not change, so the hook always matches the stored
    // setting.
    qxGUISetup_pSetWinKeyHook((drevControl_settings & DREVCONTROL_NO_WINDOWS_KEY) != 0);
    qxGUISetup_WritePlayer();
    return QXGUI_ID_OK;
}
