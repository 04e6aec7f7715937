// The tabbed setup screens of the main and escape menus: the row of five
// tabs (General, Gameplay, Display, Sound, Controls), under Controls a second
// row of four (Keyboard, Mouse, Joystick, Control options), and the three tab
// screens that are plain check boxes over the player's options.
#pragma once
#include "Gui/qxGUI.h"
#include "Gui/stdMenu.h"

#include <cstdint>

enum : int32_t {
    QXGUISETUP_TAB_GENERAL = 100,
    QXGUISETUP_TAB_GAMEPLAY = 101,
    QXGUISETUP_TAB_DISPLAY = 102,
    QXGUISETUP_TAB_SOUND = 103,
    QXGUISETUP_TAB_CONTROLS = 104,
    QXGUISETUP_TAB_KEYBOARD = 105,
    QXGUISETUP_TAB_MOUSE = 106,
    QXGUISETUP_TAB_JOYSTICK = 107,
    QXGUISETUP_TAB_CONTROLOPTIONS = 108,
    QXGUISETUP_ID_SAVECONFIG = 4444,
    QXGUISETUP_ID_LOADCONFIG = 4445,
};

// Element records of the shared tab rows: the hint line (element 0), the
// title and the five top tabs (1-6), and the four control tabs (7-10).
#define QXGUISETUP_ELEMENT(type, id, font, text, value, x, y, w, h, hint) \
    stdMenuElement { type, id, font, {text}, value, x, y, w, h, 1, 0, hint, nullptr, nullptr, nullptr, {}, 0 }
#define QXGUISETUP_BUTTON(id, font, text, x, y, w, h, hint) \
    QXGUISETUP_ELEMENT(STDMENU_TEXT_BUTTON, id, font, text, 3, x, y, w, h, hint)
#define QXGUISETUP_LABEL(font, text, x, y, w, h) QXGUISETUP_ELEMENT(STDMENU_LABEL, 0, font, text, 3, x, y, w, h, nullptr)
#define QXGUISETUP_CHECK(text, x, y, w, h, hint) \
    QXGUISETUP_ELEMENT(STDMENU_CHECK_BOX, 0, QXGUI_FONT_SMALL0, text, 0, x, y, w, h, hint)
#define QXGUISETUP_END QXGUISETUP_ELEMENT(STDMENU_END, 0, 0, nullptr, 0, 0, 0, 0, 0, nullptr)
#define QXGUISETUP_TOP_TABS                                                                                      \
    QXGUISETUP_ELEMENT(STDMENU_LABEL, 0, QXGUI_FONT_SMALL0, nullptr, 3, 0, 410, 640, 20, nullptr),               \
        QXGUISETUP_LABEL(6, u"GUI_SETUP", 20, 15, 600, 50),                                                      \
        QXGUISETUP_BUTTON(100, QXGUI_FONT_MED0, u"GUI_GENERAL", 20, 80, 120, 40, u"GUI_GENERAL_HINT"),           \
        QXGUISETUP_BUTTON(101, QXGUI_FONT_MED0, u"GUI_GAMEPLAY", 140, 80, 120, 40, u"GUI_GAMEPLAY_HINT"),        \
        QXGUISETUP_BUTTON(102, QXGUI_FONT_MED0, u"GUI_DISPLAY", 260, 80, 120, 40, u"GUI_DISPLAY_HINT"),          \
        QXGUISETUP_BUTTON(103, QXGUI_FONT_MED0, u"GUI_SOUND", 380, 80, 120, 40, u"GUI_SOUND_HINT"),              \
        QXGUISETUP_BUTTON(104, QXGUI_FONT_MED0, u"GUI_CONTROLS", 500, 80, 120, 40, u"GUI_CONTROLS_HINT")
#define QXGUISETUP_CONTROL_TABS                                                                                  \
    QXGUISETUP_BUTTON(105, QXGUI_FONT_MED0, u"GUI_KEYBOARD", 40, 120, 140, 40, u"GUI_KEYBOARD_HINT"),            \
        QXGUISETUP_BUTTON(106, QXGUI_FONT_MED0, u"GUI_MOUSE", 180, 120, 140, 40, u"GUI_MOUSE_HINT"),             \
        QXGUISETUP_BUTTON(107, QXGUI_FONT_MED0, u"GUI_JOYSTICK", 320, 120, 140, 40, u"GUI_JOYSTICK_HINT"),       \
        QXGUISETUP_BUTTON(108, QXGUI_FONT_MED0, u"GUI_CONTROLOPTIONS", 460, 120, 140, 40, u"GUI_CONTROLOPTIONS_HINT")
#define QXGUISETUP_OK QXGUISETUP_BUTTON(1, QXGUI_FONT_MED0, u"GUI_OK", 440, 430, 200, 40, nullptr)
#define QXGUISETUP_CANCEL QXGUISETUP_BUTTON(-1, QXGUI_FONT_MED0, u"GUI_CANCEL", 0, 430, 200, 40, nullptr)

extern stdMenuRec qxGUISetup_menu;
extern stdMenuRec qxGUISetup_controlsMenu;
extern stdMenuRec qxGUIGeneral_menu;
extern stdMenuRec qxGUIGameplay_menu;
extern stdMenuRec qxGUIControlOptions_menu;

// The system key hook the setup screens switch, which tests and the fuzzer
// replace; the entry starts as the window layer's and qxGUISetup_pSetWinKeyHook
// forwards to it.
struct qxGUISetupCalls {
    void (*setWinKeyHook)(int on);
};
extern qxGUISetupCalls qxGUISetup_calls;
extern const qxGUISetupCalls qxGUISetup_defaultCalls;

// Switches the Windows-key suppression; tests watch it here.
void qxGUISetup_pSetWinKeyHook(int on);

int qxGUISetup_Startup();
void qxGUISetup_Shutdown();
void qxGUISetup_Show();

int qxGUIGeneral_Startup();
void qxGUIGeneral_Shutdown();
int qxGUIGeneral_Show();
int qxGUIGameplay_Startup();
void qxGUIGameplay_Shutdown();
int qxGUIGameplay_Show();
int qxGUIControlOptions_Startup();
void qxGUIControlOptions_Shutdown();
int qxGUIControlOptions_Show();

// Prepares a setup-family menu on the setup background with the hint line at
// element 0 and the given caret and frame colours.
void qxGUISetup_PrepareMenu(stdMenuRec* menu, stdMenuElement* elements, uint32_t caret, uint32_t frame);
// The click sound of the menu kit.
void qxGUISetup_Click(stdMenuRec* menu);
// Writes the current player's file; 0 when it could not be written.
int qxGUISetup_WritePlayer();
// Reads the current player's file again (bindings a screen changed go back).
int qxGUISetup_ReadPlayer();
