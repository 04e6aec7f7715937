// The Mouse and Joystick tabs. The panel of a bound axis is stored into its
// binding whenever the selection moves on, so the slider's nearest position
// becomes the scale: a scale the slider cannot show settles after one visit.
#include "Gui/qxGUIMouse.h"

#include "General/stdUtil.h"
#include "Gui/qxGUI.h"
#include "Gui/qxGUIDialog.h"
#include "Gui/qxGUIKeyboard.h"
#include "Gui/qxGUISetup.h"
#include "Main/qxMain.h"
#include "Main/qxStrings.h"
#include "Platform/platFpu.h"
#include "Platform/platWindow.h"
#include "Win95/stdInput.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

// One screen state per tab. qxGUIMouse_ScreenOf maps a menu back to its screen, so the shared
// click handlers serve both tabs.
qxGUIBindScreen qxGUIMouse_screen;
qxGUIBindScreen qxGUIJoystick_screen;
stdMenuRec qxGUIMouse_menu;
stdMenuRec qxGUIJoystick_menu;

namespace {

// The default runCommand only writes the command line to the log.
void qxGUIJoystick_LogCommand(const char* commandLine)
{
    qxMain_LogPrint("No joystick control panel here (%s)\n", commandLine);
}

} // namespace

// Routed through qxGUIMouse_calls so tests can catch the calibration command.
void qxGUIJoystick_pRunCommand(const char* commandLine) { qxGUIMouse_calls.runCommand(commandLine); }

constexpr qxGUIMouseCalls qxGUIMouse_defaultCalls = {
    .runCommand = qxGUIJoystick_LogCommand,
};
qxGUIMouseCalls qxGUIMouse_calls = qxGUIMouse_defaultCalls;

// Bits of an input row's code. A joystick code is the second-joystick bit, then the kind bit, then
// the index: button 3 of the second joystick is 0x80 | 0x20 | 3 = 0xA3, and axis 2 of the first is
// just 2. QXGUIMOUSE_REVERSED_ID is set on a key function id instead, to mark its reversed (_R)
// row.
enum : uint32_t {
    QXGUIMOUSE_KIND_BUTTON = 0x20,
    QXGUIMOUSE_KIND_HAT = 0x10,
    QXGUIMOUSE_SECOND_JOY = 0x80,
    QXGUIMOUSE_REVERSED_ID = 0x80000000u,
};

// QXGUIMOUSE_ESCAPE is the input id CapturePoll reads for Escape; QXGUIMOUSE_SCALE_CHARS sizes the
// joystick scale text and its buffer.
enum : int {
    QXGUIMOUSE_LIST_ROOM = 64,
    QXGUIMOUSE_SCALE_CHARS = 16,
    QXGUIMOUSE_CAPTURE_NAMES = 3,
    QXGUIMOUSE_ESCAPE = 1,
};

// Element indices of one variant; -1 where it has none.
struct qxGUIBindLayout {
    // Each field indexes the variant's element array, so Wire, Refresh and the click handlers
    // drive both tabs through one code path.
    int list, axisFns, keyFns, add, edit, remove, capture, calibrate, reverse, raw, sensLabel, slider, textBox,
        textLabel, ok, cancel, defaults, disable, captureLabel, wideLabel, inputLabel0;
};
// The mouse tab has no capture, calibrate, scale text, disable or capture labels. Those fields are
// -1, so qxGUIMouse_El returns null for them and SetShown skips them.
static const qxGUIBindLayout kMouseLayout = {11, 12, 13, 14, 15, 16, -1, -1, 17, 18, 19, 20, -1,
                                             -1, 23, 24, 25, -1, -1, -1, -1};
// Must match the order of qxGUIJoystick_aElements element for element.
static const qxGUIBindLayout kJoystickLayout = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                                22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

// The inputs of whichever tab is shown. Both tabs share this list and Rebuild refills it for the
// screen in use, which is why qxGUIMouse_NumInputs and qxGUIMouse_Input ignore their screen
// argument.
static std::vector<qxGUIInputRow> qxGUIMouse_inputs;
// Parallel to qxGUIMouse_fnIds: row i of list k shows fnTexts[k][i] and binds function id
// fnIds[k][i].
static std::vector<std::u16string> qxGUIMouse_fnTexts[2]; // [0] key functions, [1] axis functions
static std::vector<int32_t> qxGUIMouse_fnIds[2];
// [1] is filled from the axis functions and [2] from the key functions, the reverse of the index
// order of fnTexts.
static stdMenuList qxGUIMouse_lists[3]; // inputs, axis functions, key functions
// Backs the joystick tab's text box, which takes the slider's place for a raw axis.
static char16_t qxGUIJoystick_aScaleText[QXGUIMOUSE_SCALE_CHARS];
// Text of the three capture labels. Startup points the labels at these arrays, so writing a name
// changes a label without touching the element.
static char16_t qxGUIJoystick_aCaptureNames[QXGUIMOUSE_CAPTURE_NAMES][64];
// Puts the function column of each "name\tfunction" input row at x 180.
static const int qxGUIMouse_aTabStops[] = {180, 0};
// The sensitivity sliders are 205 pixels wide: the 200-pixel track fits them,
// where the other screens' 320-pixel track would hang out on both sides and
// hide the thumb's low positions (the usual 0.4 among them) past the left edge.
static const int32_t qxGUIMouse_aSliderPictures[2] = {QXGUI_BM_SLIDER_BACK200, QXGUI_BM_SLIDER_THUMB};

namespace {

int qxGUIMouse_InputClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int qxGUIMouse_FunctionClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int qxGUIMouse_AddClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int qxGUIMouse_RemoveClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int qxGUIMouse_RawClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int qxGUIMouse_OkCancelClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int qxGUIMouse_DefaultsClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int qxGUIJoystick_CaptureClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int qxGUIJoystick_CalibrateClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int qxGUIJoystick_DisableClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);

#define QXGUIMOUSE_LIST(x, y, w, h, hint) QXGUISETUP_ELEMENT(STDMENU_LIST_BOX, 0, QXGUI_FONT_SMALL0, nullptr, 0, x, y, w, h, hint)
#define QXGUIMOUSE_SMALL(text, x, y, w, h) QXGUISETUP_ELEMENT(STDMENU_LABEL, 0, QXGUI_FONT_SMALL0, text, 0, x, y, w, h, nullptr)
#define QXGUIMOUSE_NONE QXGUISETUP_ELEMENT(STDMENU_LABEL, 0, QXGUI_FONT_SMALL0, nullptr, 0, 0, 0, 0, 0, nullptr)

stdMenuElement qxGUIMouse_aElements[] = {
    QXGUISETUP_TOP_TABS,
    QXGUISETUP_CONTROL_TABS,
    QXGUIMOUSE_LIST(20, 170, 380, 141, u"GUI_CONTROLSLIST_HINT"),
    QXGUIMOUSE_LIST(420, 170, 200, 141, nullptr),
    QXGUIMOUSE_LIST(420, 170, 200, 141, nullptr),
    QXGUISETUP_BUTTON(0, QXGUI_FONT_MED0, u"GUI_ADD_CONTROL", 420, 190, 200, 40, u"GUI_MOUSE_ADD_HINT"),
    QXGUISETUP_BUTTON(0, QXGUI_FONT_MED0, u"GUI_EDIT_CONTROL", 420, 190, 200, 40, u"GUI_EDIT_CONTROL_HINT"),
    QXGUISETUP_BUTTON(0, QXGUI_FONT_MED0, u"GUI_REMOVE_CONTROL", 420, 230, 200, 40, u"GUI_MOUSE_REMOVE_HINT"),
    QXGUISETUP_CHECK(u"GUI_REVERSE_AXIS", 320, 335, 300, 20, u"GUI_REVERSE_HINT"),
    QXGUISETUP_CHECK(u"GUI_CONTROL_RAW", 320, 365, 300, 20, u"GUI_RAW_HINT"),
    QXGUIMOUSE_SMALL(u"GUI_SENSITIVITY", 50, 335, 170, 20),
    QXGUISETUP_ELEMENT(STDMENU_SLIDER, 0, 0, nullptr, 50, 60, 355, 205, 30, u"GUI_SENSITIVITY_HINT"),
    QXGUIMOUSE_NONE,
    QXGUIMOUSE_NONE,
    QXGUISETUP_BUTTON(1, QXGUI_FONT_MED0, u"GUI_OK", 440, 430, 200, 40, nullptr),
    QXGUISETUP_BUTTON(-1, QXGUI_FONT_MED0, u"GUI_CANCEL", 0, 430, 200, 40, nullptr),
    QXGUISETUP_BUTTON(0, QXGUI_FONT_MED0, u"GUI_RESTORE_DEFAULTS", 200, 430, 240, 40, nullptr),
    QXGUISETUP_END,
};

stdMenuElement qxGUIJoystick_aElements[] = {
    QXGUISETUP_TOP_TABS,
    QXGUISETUP_CONTROL_TABS,
    QXGUIMOUSE_LIST(20, 170, 380, 141, u"GUI_CONTROLSLIST_HINT"),
    QXGUIMOUSE_LIST(420, 170, 200, 141, nullptr),
    QXGUIMOUSE_LIST(420, 170, 200, 141, nullptr),
    QXGUISETUP_BUTTON(0, QXGUI_FONT_MED0, u"GUI_ADD_CONTROL", 420, 165, 200, 40, u"GUI_MOUSE_ADD_HINT"),
    QXGUISETUP_BUTTON(0, QXGUI_FONT_MED0, u"GUI_EDIT_CONTROL", 420, 165, 200, 40, u"GUI_EDIT_CONTROL_HINT"),
    QXGUISETUP_BUTTON(0, QXGUI_FONT_MED0, u"GUI_REMOVE_CONTROL", 420, 205, 200, 40, u"GUI_MOUSE_REMOVE_HINT"),
    QXGUISETUP_BUTTON(0, QXGUI_FONT_MED0, u"GUI_CAPTURE", 420, 245, 200, 40, u"GUI_CAPTURE_HINT"),
    QXGUISETUP_BUTTON(0, QXGUI_FONT_MED0, u"GUI_CALIBRATE_JOYSTICK", 420, 285, 200, 40, u"GUI_CALIBRATE_JOYSTICK_HINT"),
    QXGUISETUP_CHECK(u"GUI_REVERSE_AXIS", 320, 355, 300, 20, u"GUI_REVERSE_HINT"),
    QXGUISETUP_CHECK(u"GUI_CONTROL_RAW", 320, 375, 300, 20, u"GUI_RAW_HINT"),
    QXGUIMOUSE_SMALL(u"GUI_SENSITIVITY", 50, 335, 170, 20),
    QXGUISETUP_ELEMENT(STDMENU_SLIDER, 0, 0, nullptr, 50, 60, 355, 205, 30, u"GUI_SENSITIVITY_HINT"),
    QXGUISETUP_ELEMENT(STDMENU_TEXT_BOX, 0, QXGUI_FONT_SMALL0, nullptr, QXGUIMOUSE_SCALE_CHARS, 60, 360, 200, 20, nullptr),
    QXGUIMOUSE_SMALL(u"GUI_SENSITIVITY_TEXT", 60, 385, 200, 20),
    QXGUISETUP_BUTTON(1, QXGUI_FONT_MED0, u"GUI_OK", 440, 430, 200, 40, nullptr),
    QXGUISETUP_BUTTON(-1, QXGUI_FONT_MED0, u"GUI_CANCEL", 0, 430, 200, 40, nullptr),
    QXGUISETUP_BUTTON(0, QXGUI_FONT_MED0, u"GUI_RESTORE_DEFAULTS", 200, 430, 240, 40, nullptr),
    QXGUISETUP_CHECK(u"GUI_DISABLE_JOYSTICK", 320, 335, 300, 20, u"GUI_DISABLE_JOYSTICK_HINT"),
    QXGUISETUP_ELEMENT(STDMENU_LABEL, 0, QXGUI_FONT_MED0, nullptr, 3, 50, 180, 320, 120, nullptr),
    QXGUISETUP_ELEMENT(STDMENU_LABEL, 0, QXGUI_FONT_MED0, nullptr, 3, 50, 180, 540, 120, nullptr),
    QXGUIMOUSE_SMALL(nullptr, 20, 310, 380, 25),
    QXGUIMOUSE_SMALL(nullptr, 20, 335, 380, 25),
    QXGUIMOUSE_SMALL(nullptr, 20, 360, 380, 25),
    QXGUISETUP_END,
};

// ---- Screens ------------------------------------------------------------------------------

const qxGUIBindLayout& qxGUIMouse_Layout(const qxGUIBindScreen* s) { return s->joystick ? kJoystickLayout : kMouseLayout; }
stdMenuRec* qxGUIMouse_Menu(const qxGUIBindScreen* s) { return s->joystick ? &qxGUIJoystick_menu : &qxGUIMouse_menu; }
// Any menu other than the joystick menu maps to the mouse screen.
qxGUIBindScreen* qxGUIMouse_ScreenOf(const stdMenuRec* menu)
{
    return menu == &qxGUIJoystick_menu ? &qxGUIJoystick_screen : &qxGUIMouse_screen;
}
stdMenuElement* qxGUIMouse_El(const qxGUIBindScreen* s, int index)
{
    // A -1 index from a layout yields null, which SetShown treats as nothing to do.
    return index >= 0 ? &qxGUIMouse_Menu(s)->elements[index] : nullptr;
}
void qxGUIMouse_SetShown(const qxGUIBindScreen* s, int index, int visible)
{
    if (stdMenuElement* e = qxGUIMouse_El(s, index))
        e->visible = visible;
}

// Add and Edit share one handler, since both only enter editing. The slider runs from 0 to 100,
// the range that ScaleToSlider and SliderToScale map.
void qxGUIMouse_Wire(stdMenuElement* e, const qxGUIBindLayout& l)
{
    for (int list : {l.list, l.axisFns, l.keyFns})
        e[list].bitmapPair = qxGUI_aListArrows;
    e[l.list].click = qxGUIMouse_InputClick;
    e[l.axisFns].click = qxGUIMouse_FunctionClick;
    e[l.keyFns].click = qxGUIMouse_FunctionClick;
    e[l.add].click = qxGUIMouse_AddClick;
    e[l.edit].click = qxGUIMouse_AddClick;
    e[l.remove].click = qxGUIMouse_RemoveClick;
    e[l.raw].click = qxGUIMouse_RawClick;
    e[l.ok].click = qxGUIMouse_OkCancelClick;
    e[l.cancel].click = qxGUIMouse_OkCancelClick;
    e[l.defaults].click = qxGUIMouse_DefaultsClick;
    e[l.slider].maximum = 100;
    e[l.slider].bitmapPair = qxGUIMouse_aSliderPictures;
}

void qxGUIMouse_PrepareMenu(stdMenuRec* menu, stdMenuElement* e)
{
    qxGUISetup_PrepareMenu(menu, e, 225, 255);
    menu->tabStops = qxGUIMouse_aTabStops;
}

} // namespace

int qxGUIMouse_Startup()
{
    stdMenuElement* e = qxGUIMouse_aElements;
    qxGUIMouse_Wire(e, kMouseLayout);
    // The mouse tab's two empty labels stay hidden.
    e[21].visible = e[22].visible = 0;
    qxGUIMouse_PrepareMenu(&qxGUIMouse_menu, e);
    qxGUIMouse_screen = qxGUIBindScreen {};
    return 1;
}

void qxGUIMouse_Shutdown() {}

int qxGUIJoystick_Startup()
{
    stdMenuElement* e = qxGUIJoystick_aElements;
    const qxGUIBindLayout& l = kJoystickLayout;
    qxGUIMouse_Wire(e, l);
    e[l.capture].click = qxGUIJoystick_CaptureClick;
    e[l.calibrate].click = qxGUIJoystick_CalibrateClick;
    e[l.disable].click = qxGUIJoystick_DisableClick;
    // The text box edits qxGUIJoystick_aScaleText in place, and StorePanel reads it back from
    // there.
    e[l.textBox].buffer = qxGUIJoystick_aScaleText;
    for (int i = 0; i < QXGUIMOUSE_CAPTURE_NAMES; i++)
        e[l.inputLabel0 + i].text = qxGUIJoystick_aCaptureNames[i];
    qxGUIMouse_PrepareMenu(&qxGUIJoystick_menu, e);
    // CapturePoll runs as the joystick menu's idle hook; it both starts a capture and drives it.
    qxGUIJoystick_menu.idle = qxGUIJoystick_CapturePoll;
    qxGUIJoystick_screen = qxGUIBindScreen {};
    qxGUIJoystick_screen.joystick = 1;
    return 1;
}

void qxGUIJoystick_Shutdown() {}

// ---- Sensitivity ----------------------------------------------------------------------------

int qxGUIMouse_ScaleToSlider(float scale)
{
    // A scale of 0 is shown as 1, which is position 50.
    const float s = scale == 0.0f ? 1.0f : scale;
    // Up to 1, the range 0.25..1 maps linearly onto 0..50; above 1, the range 1..4 maps onto
    // 50..100. Adding 0.5 before platFpu_TruncateHeld rounds to the nearest position. A scale of
    // 0.4 gives 10.0 + 0.5, so position 10. A scale of 2.0 gives 66.67 + 0.5, so position 67,
    // which reads back as 2.02.
    const float p = s > 1.0f ? (s - 1.0f) * 16.666666f + 50.0f : (s - 0.25f) * 66.666664f;
    return platFpu_TruncateHeld(p + 0.5f);
}

float qxGUIMouse_SliderToScale(int position)
{
    // The inverse of ScaleToSlider. Position 10 gives 10 × 0.015 + 0.25 = 0.4, and position 67
    // gives 17 × 0.06 + 1 = 2.02. Position 50 takes the lower branch and gives 1.0.
    return position > 50 ? (float)(position - 50) * 0.06f + 1.0f : (float)position * 0.015f + 0.25f;
}

// ---- Tables ---------------------------------------------------------------------------------

namespace {

void qxGUIMouse_AddInput(const char* key, int isAxis, int id, uint32_t code)
{
    // The binding fields start empty, with function -1; FindBindings fills them.
    qxGUIMouse_inputs.push_back({key, isAxis, id, code, -1, 0, nullptr, -1, 0});
}

// The list order is the screen's row order. The mouse tab lists each present mouse axis, coded by
// its offset from STDINPUT_AXIS_MOUSE_X, then four buttons with no presence check. The joystick
// tab lists, for each present joystick, its present axes among six, its buttons up to both 16 and
// numButtons, and four hat rows when it has a hat.
void qxGUIMouse_BuildInputs(const qxGUIBindScreen* s)
{
    qxGUIMouse_inputs.clear();
    if (!s->joystick) {
        for (int axis = STDINPUT_AXIS_MOUSE_X; axis <= STDINPUT_AXIS_MOUSE_WHEEL; axis++)
            if (stdInput_aAxes[axis].flags & STDINPUT_AXIS_PRESENT)
                qxGUIMouse_AddInput(qxGUIKeyboard_InputKey(axis, 1), 1, axis, (uint32_t)(axis - STDINPUT_AXIS_MOUSE_X));
        for (int b = 0; b < 4; b++)
            qxGUIMouse_AddInput(qxGUIKeyboard_InputKey(STDINPUT_SLOT_MOUSE_BUTTON + b, 0), 0,
                                STDINPUT_SLOT_MOUSE_BUTTON + b, QXGUIMOUSE_KIND_BUTTON | (uint32_t)b);
        return;
    }
    // Button rows take their name keys from this table rather than from qxGUIKeyboard_InputKey.
    static const char* const kButtons[2][16] = {
        {"KEY_JOY1_B1", "KEY_JOY1_B2", "KEY_JOY1_B3", "KEY_JOY1_B4", "KEY_JOY1_B5", "KEY_JOY1_B6", "KEY_JOY1_B7", "KEY_JOY1_B8",
         "KEY_JOY1_B9", "KEY_JOY1_B10", "KEY_JOY1_B11", "KEY_JOY1_B12", "KEY_JOY1_B13", "KEY_JOY1_B14", "KEY_JOY1_B15", "KEY_JOY1_B16"},
        {"KEY_JOY2_B1", "KEY_JOY2_B2", "KEY_JOY2_B3", "KEY_JOY2_B4", "KEY_JOY2_B5", "KEY_JOY2_B6", "KEY_JOY2_B7", "KEY_JOY2_B8",
         "KEY_JOY2_B9", "KEY_JOY2_B10", "KEY_JOY2_B11", "KEY_JOY2_B12", "KEY_JOY2_B13", "KEY_JOY2_B14", "KEY_JOY2_B15", "KEY_JOY2_B16"}};
    for (int j = 0; j < 2; j++) {
        const stdInputJoystick& joy = stdInput_aJoysticks[j];
        if (!joy.bPresent)
            continue;
        const uint32_t second = j ? (uint32_t)QXGUIMOUSE_SECOND_JOY : 0u;
        const int firstAxis = j ? STDINPUT_AXIS_JOY2 : STDINPUT_AXIS_JOY1;
        // Axes not flagged present leave a gap in the codes but not in the list.
        for (int a = 0; a < 6; a++)
            if (stdInput_aAxes[firstAxis + a].flags & STDINPUT_AXIS_PRESENT)
                qxGUIMouse_AddInput(qxGUIKeyboard_InputKey(firstAxis + a, 1), 1, firstAxis + a, second | (uint32_t)a);
        const int firstButton = j ? STDINPUT_SLOT_JOY2_BUTTON : STDINPUT_SLOT_JOY1_BUTTON;
        for (int b = 0; b < 16 && b < joy.numButtons; b++)
            qxGUIMouse_AddInput(kButtons[j][b], 0, firstButton + b, second | QXGUIMOUSE_KIND_BUTTON | (uint32_t)b);
        if (joy.bHat) {
            const int firstHat = j ? STDINPUT_SLOT_JOY2_HAT : STDINPUT_SLOT_JOY1_HAT;
            for (int h = 0; h < 4; h++)
                qxGUIMouse_AddInput(qxGUIKeyboard_InputKey(firstHat + h, 0), 0, firstHat + h,
                                    second | QXGUIMOUSE_KIND_HAT | (uint32_t)h);
        }
    }
}

// A text already in the list is dropped, so when two functions share a text the first keeps the
// row. Texts and ids are pushed together, so the two vectors stay the same length.
void qxGUIMouse_AddFunction(int axisList, const std::u16string& text, int32_t id)
{
    for (const std::u16string& t : qxGUIMouse_fnTexts[axisList])
        if (t == text)
            return;
    qxGUIMouse_fnTexts[axisList].push_back(text);
    qxGUIMouse_fnIds[axisList].push_back(id);
}

const char16_t* qxGUIMouse_Suffixed(const char* name, const char* suffix)
{
    return qxStrings_Find((std::string(name) + suffix).c_str());
}

// Lists only bindable functions that have a string. An axis function can give three rows: its _A
// text in the axis list, and its _K and _R texts in the key list. The _R row carries the id with
// QXGUIMOUSE_REVERSED_ID set. A suffix with no string gives no row, and a function flagged as both
// axis and key is listed as an axis function.
void qxGUIMouse_BuildFunctions()
{
    for (int i = 0; i < 2; i++) {
        qxGUIMouse_fnTexts[i].clear();
        qxGUIMouse_fnIds[i].clear();
    }
    for (int f = 0; f < DREVCONTROL_MAXFUNCTIONS; f++) {
        const uint32_t flags = drevControl_aFunctionFlags[f];
        const char* name = drevControl_aFunctionNames[f];
        const char16_t* text = name ? qxStrings_Find(name) : nullptr;
        if (!(flags & DREVCONTROL_FN_BINDABLE) || !text)
            continue;
        if (flags & DREVCONTROL_FN_AXIS) {
            const char16_t* a = qxGUIMouse_Suffixed(name, "_A");
            const char16_t* k = qxGUIMouse_Suffixed(name, "_K");
            const char16_t* r = qxGUIMouse_Suffixed(name, "_R");
            if (a)
                qxGUIMouse_AddFunction(1, std::u16string(text) + a, f);
            if (k)
                qxGUIMouse_AddFunction(0, std::u16string(text) + k, f);
            if (r)
                qxGUIMouse_AddFunction(0, std::u16string(text) + r, (int32_t)((uint32_t)f | QXGUIMOUSE_REVERSED_ID));
        } else if (flags & DREVCONTROL_FN_KEY) {
            qxGUIMouse_AddFunction(0, text, f);
        }
    }
}

} // namespace

// Any nonzero axisList picks the axis list.
int qxGUIMouse_NumFunctions(int axisList) { return (int)qxGUIMouse_fnTexts[axisList ? 1 : 0].size(); }
const char16_t* qxGUIMouse_FunctionText(int axisList, int row)
{
    const auto& t = qxGUIMouse_fnTexts[axisList ? 1 : 0];
    return row >= 0 && row < (int)t.size() ? t[(size_t)row].c_str() : nullptr;
}
int32_t qxGUIMouse_FunctionId(int axisList, int row)
{
    const auto& t = qxGUIMouse_fnIds[axisList ? 1 : 0];
    // -1 for a row outside the list, which BindRow treats as no function to bind.
    return row >= 0 && row < (int)t.size() ? t[(size_t)row] : -1;
}

namespace {

// Returns row 0 when the id is not listed, so an input bound to an unlisted function shows and
// edits the first row.
int qxGUIMouse_FindFunctionRow(int axisList, int32_t id)
{
    const auto& ids = qxGUIMouse_fnIds[axisList ? 1 : 0];
    for (size_t i = 0; i < ids.size(); i++)
        if (ids[i] == id)
            return (int)i;
    return 0;
}

// The binding of each input: the function, its flags, the record and slot.
void qxGUIMouse_FindBindings()
{
    for (qxGUIInputRow& row : qxGUIMouse_inputs) {
        row.function = -1;
        row.binding = nullptr;
        row.bindingSlot = -1;
        row.functionFlags = 0;
        row.functionRow = 0;
        // Functions are searched in index order and the first match wins. The break below stops at
        // the first matching binding, and the row.function < 0 test ends the outer loop.
        for (int f = 0; f < DREVCONTROL_MAXFUNCTIONS && row.function < 0; f++) {
            drevControlFunction& fn = drevControl_aFunctions[f];
            for (uint32_t i = 0; i < fn.count && i < DREVCONTROL_MAX_BINDINGS; i++) {
                drevControlBinding& b = fn.aBindings[i];
                const bool isKey = (b.flags & DREVCONTROL_BIND_KEY) != 0;
                // Key bindings go only to button and hat rows, and all other bindings only to axis
                // rows.
                if (b.inputId != row.id || isKey == (row.isAxis != 0))
                    continue;
                row.function = f;
                row.functionFlags = drevControl_aFunctionFlags[f];
                row.binding = &b;
                row.bindingSlot = (int)i;
                // Reversal is read only for key rows, so a key bound reversed finds its _R row:
                // function 7 reversed looks up id 0x80000007.
                const bool reversed = !row.isAxis && (b.flags & DREVCONTROL_BIND_REVERSED);
                row.functionRow = qxGUIMouse_FindFunctionRow(row.isAxis, reversed ? (int32_t)((uint32_t)f | QXGUIMOUSE_REVERSED_ID) : f);
                break;
            }
        }
    }
}

} // namespace

int qxGUIMouse_NumInputs(const qxGUIBindScreen*) { return (int)qxGUIMouse_inputs.size(); }
const qxGUIInputRow* qxGUIMouse_Input(const qxGUIBindScreen*, int row)
{
    return row >= 0 && row < (int)qxGUIMouse_inputs.size() ? &qxGUIMouse_inputs[(size_t)row] : nullptr;
}

namespace {

// Rebuilds the list from nothing and closes it with a null item. The selection is kept if it still
// names a row, else it is set to 0: with row 5 selected and three rows left, it becomes 0.
void qxGUIMouse_FillList(stdMenuList* list, stdMenuElement* element, const std::vector<std::u16string>& rows)
{
    const int selected = element->value;
    if (list->items.data)
        stdMenu_ListFree(list);
    stdMenu_ListInit(list, QXGUIMOUSE_LIST_ROOM, 1);
    for (size_t i = 0; i < rows.size(); i++)
        stdMenu_ListAdd(list, rows[i].c_str(), (int)i);
    stdMenu_ListAdd(list, nullptr, 0);
    stdMenu_ListBind(element, list);
    element->value = selected >= 0 && selected < (int)rows.size() ? selected : 0;
}

} // namespace

// The order of the first three steps matters. FindBindings looks up function rows in the ids
// BuildFunctions has just made, and the input rows' text needs those bindings. Each input row
// reads "name<tab>function", with "--" for an unbound input.
void qxGUIMouse_Rebuild(qxGUIBindScreen* s)
{
    const qxGUIBindLayout& l = qxGUIMouse_Layout(s);
    qxGUIMouse_BuildInputs(s);
    qxGUIMouse_BuildFunctions();
    qxGUIMouse_FindBindings();
    std::vector<std::u16string> rows;
    for (const qxGUIInputRow& row : qxGUIMouse_inputs) {
        std::u16string text = qxStrings_Get(row.nameKey);
        text += u'\t';
        const char16_t* fn = row.function >= 0 ? qxGUIMouse_FunctionText(row.isAxis, row.functionRow) : nullptr;
        text += fn ? fn : u"--";
        rows.push_back(std::move(text));
    }
    qxGUIMouse_FillList(&qxGUIMouse_lists[0], qxGUIMouse_El(s, l.list), rows);
    qxGUIMouse_FillList(&qxGUIMouse_lists[1], qxGUIMouse_El(s, l.axisFns), qxGUIMouse_fnTexts[1]);
    qxGUIMouse_FillList(&qxGUIMouse_lists[2], qxGUIMouse_El(s, l.keyFns), qxGUIMouse_fnTexts[0]);
}

// ---- The panel ------------------------------------------------------------------------------

namespace {

// Writes into the binding of previousRow, the input the panel was showing, not the newly selected
// one. It does nothing when that row is unbound or previousRow is -1. Only visible controls are
// stored: the slider if it is shown, else the joystick text box, then raw and reverse. The reverse
// box is inverted: ticked clears DREVCONTROL_BIND_REVERSED, unticked sets it.
void qxGUIMouse_StorePanel(qxGUIBindScreen* s)
{
    const qxGUIBindLayout& l = qxGUIMouse_Layout(s);
    const qxGUIInputRow* row = qxGUIMouse_Input(s, s->previousRow);
    if (!row || !row->binding)
        return;
    drevControlBinding* b = row->binding;
    stdMenuElement* slider = qxGUIMouse_El(s, l.slider);
    stdMenuElement* text = qxGUIMouse_El(s, l.textBox);
    if (slider->visible) {
        b->scale = qxGUIMouse_SliderToScale(slider->value);
    } else if (text && text->visible) {
        // Room for the 16 characters of the scale text plus a terminator.
        char number[QXGUIMOUSE_SCALE_CHARS + 1];
        stdUtil_WideToChar(number, text->buffer, sizeof number);
        char* end = nullptr;
        const double v = strtod(number, &end);
        // A typed value that is not a finite number keeps the scale.
        if (end != number && std::isfinite(v))
            b->scale = (float)v;
    }
    stdMenuElement* raw = qxGUIMouse_El(s, l.raw);
    if (raw->visible)
        b->flags = raw->value ? (b->flags | DREVCONTROL_BIND_RELATIVE) : (b->flags & ~DREVCONTROL_BIND_RELATIVE);
    stdMenuElement* reverse = qxGUIMouse_El(s, l.reverse);
    if (reverse->visible)
        b->flags = reverse->value ? (b->flags & ~DREVCONTROL_BIND_REVERSED) : (b->flags | DREVCONTROL_BIND_REVERSED);
}

// The joystick tab hides its controls when it has no input rows or Disable is ticked; the mouse
// tab never hides them.
bool qxGUIJoystick_Hidden(const qxGUIBindScreen* s)
{
    if (!s->joystick)
        return false;
    return qxGUIMouse_inputs.empty() || qxGUIMouse_El(s, kJoystickLayout.disable)->value;
}

} // namespace

// First stores the old row's panel when the selection has moved, then sets what is shown from the
// selection and the editing state. The panel's controls are loaded from the binding only when the
// selection changes, so a plain redraw keeps unstored edits. Callers set previousRow to -1 to
// force a reload: Input(-1) is null, so nothing is stored over the binding.
void qxGUIMouse_Refresh(qxGUIBindScreen* s, int redraw)
{
    const qxGUIBindLayout& l = qxGUIMouse_Layout(s);
    stdMenuRec* menu = qxGUIMouse_Menu(s);
    const int selected = qxGUIMouse_El(s, l.list)->value;
    if (selected != s->previousRow)
        qxGUIMouse_StorePanel(s);
    const qxGUIInputRow* row = qxGUIMouse_Input(s, selected);
    const bool bound = row && row->binding;
    // Editing shows the function list that matches the row's kind, with the bound row selected,
    // and hides Add, Edit and Remove.
    const bool editing = s->editing && row;
    qxGUIMouse_SetShown(s, l.axisFns, editing && row->isAxis);
    qxGUIMouse_SetShown(s, l.keyFns, editing && !row->isAxis);
    if (editing)
        qxGUIMouse_El(s, row->isAxis ? l.axisFns : l.keyFns)->value = row->functionRow;
    // Add appears only for an unbound input; Edit and Remove only for a bound one.
    qxGUIMouse_SetShown(s, l.add, !editing && row && !bound);
    qxGUIMouse_SetShown(s, l.edit, !editing && bound);
    qxGUIMouse_SetShown(s, l.remove, !editing && bound);
    // The sensitivity panel is for bound axes. Raw is offered only when the bound function is
    // flagged DREVCONTROL_FN_MOUSE.
    const bool panel = !editing && bound && row->isAxis;
    const bool rawShown = panel && (row->functionFlags & DREVCONTROL_FN_MOUSE);
    stdMenuElement* raw = qxGUIMouse_El(s, l.raw);
    if (panel && selected != s->previousRow) {
        qxGUIMouse_El(s, l.reverse)->value = !(row->binding->flags & DREVCONTROL_BIND_REVERSED);
        raw->value = (row->binding->flags & DREVCONTROL_BIND_RELATIVE) != 0;
        qxGUIMouse_El(s, l.slider)->value = qxGUIMouse_ScaleToSlider(row->binding->scale);
    }
    if (panel && s->joystick && selected != s->previousRow) {
        char text[QXGUIMOUSE_SCALE_CHARS];
        // A scale of 0 is written as 1, the same as on the slider; "%g" turns 0.4 into "0.4".
        stdUtil_Format(text, sizeof text, "%g", (double)(row->binding->scale == 0.0f ? 1.0f : row->binding->scale));
        stdUtil_CharToWide(qxGUIJoystick_aScaleText, text, QXGUIMOUSE_SCALE_CHARS);
    }
    // On the joystick tab, a ticked raw box swaps the slider for the text box.
    const bool textShown = s->joystick && rawShown && raw->value;
    qxGUIMouse_SetShown(s, l.reverse, panel);
    qxGUIMouse_SetShown(s, l.sensLabel, panel);
    qxGUIMouse_SetShown(s, l.slider, panel && !textShown);
    qxGUIMouse_SetShown(s, l.raw, rawShown);
    qxGUIMouse_SetShown(s, l.textBox, textShown);
    qxGUIMouse_SetShown(s, l.textLabel, textShown);
    if (s->joystick) {
        const bool none = qxGUIMouse_inputs.empty();
        const bool hidden = qxGUIJoystick_Hidden(s);
        // When hidden, the binding controls and Restore Defaults go, and the wide label says
        // whether there is no joystick or it is disabled.
        if (hidden) {
            for (int e : {l.list, l.axisFns, l.keyFns, l.add, l.edit, l.remove, l.capture, l.calibrate, l.reverse,
                          l.raw, l.sensLabel, l.slider, l.textBox, l.textLabel, l.defaults})
                qxGUIMouse_SetShown(s, e, 0);
            qxGUIMouse_El(s, l.wideLabel)->text = qxStrings_Get(none ? "GUI_NO_JOYSTICK" : "GUI_JOYSTICK_DISABLED");
        } else {
            // While capturing, the list gives way to the capture labels.
            qxGUIMouse_SetShown(s, l.list, s->capturing == 0);
            qxGUIMouse_SetShown(s, l.capture, 1);
            qxGUIMouse_SetShown(s, l.calibrate, 1);
            qxGUIMouse_SetShown(s, l.defaults, 1);
        }
        qxGUIMouse_SetShown(s, l.wideLabel, hidden);
        // With no input rows OK is hidden, so Cancel or Escape is the only way out.
        qxGUIMouse_SetShown(s, l.ok, !none);
        qxGUIMouse_SetShown(s, l.disable, !none && s->capturing == 0);
    }
    // Remembered so the next Refresh can tell that the selection moved and store this row's panel.
    s->previousRow = selected;
    if (redraw) {
        stdMenu_Redraw(menu);
        stdMenu_UpdateHoverFromCursor(menu);
    }
}

// ---- Binding --------------------------------------------------------------------------------

bool qxGUIMouse_BindRow(qxGUIBindScreen* s, int functionRow)
{
    // Binds the selected input to row functionRow of the list for its kind, after removing its old
    // binding. A new axis binding starts with DREVCONTROL_BIND_REVERSED set, so the reverse box
    // shows unticked. It is made relative only for a mouse function on the mouse tab, and keeps
    // the old scale, or 1 if there was none. For a key row, the id is split into the function and
    // the reversed flag. On failure an error is shown and the lists are rebuilt from the bindings
    // as they now stand.
    const qxGUIBindLayout& l = qxGUIMouse_Layout(s);
    const int selected = qxGUIMouse_El(s, l.list)->value;
    const qxGUIInputRow* row = qxGUIMouse_Input(s, selected);
    if (!row)
        return false;
    const int32_t id = qxGUIMouse_FunctionId(row->isAxis, functionRow);
    const float oldScale = row->binding ? row->binding->scale : 1.0f;
    if (row->function >= 0)
        drevControl_RemoveBinding(row->function, row->bindingSlot);
    drevControlBinding* b = nullptr;
    if (row->isAxis) {
        b = id >= 0 ? drevControl_BindAxis(id, row->id, DREVCONTROL_BIND_AXIS) : nullptr;
        if (b) {
            b->flags = (b->flags | DREVCONTROL_BIND_REVERSED) & ~DREVCONTROL_BIND_RELATIVE;
            if (!s->joystick && (drevControl_aFunctionFlags[id] & DREVCONTROL_FN_MOUSE))
                b->flags |= DREVCONTROL_BIND_RELATIVE;
            b->scale = oldScale;
        }
    } else if (id != -1) {
        const uint32_t fn = (uint32_t)id & ~QXGUIMOUSE_REVERSED_ID;
        const uint32_t reversed = ((uint32_t)id & QXGUIMOUSE_REVERSED_ID) ? (uint32_t)DREVCONTROL_BIND_REVERSED : 0u;
        b = drevControl_BindKey((int)fn, row->id, DREVCONTROL_BIND_KEY | reversed);
    }
    s->editing = 0;
    // -1 so no Refresh can store the panel over the binding just made.
    s->previousRow = -1;
    if (b) {
        qxGUIMouse_Rebuild(s);
        qxGUIMouse_FindBindings();
        // The panel shows the new binding without storing over it.
        s->previousRow = -1;
        qxGUIMouse_Refresh(s, 1);
        return true;
    }
    qxGUIDialog_Message(qxStrings_Get("ERROR"), qxStrings_Get("ERR_CANNOT_BIND_CONTROL"));
    qxGUIMouse_Rebuild(s);
    qxGUIMouse_Refresh(s, 1);
    return false;
}

// ---- Clicks ---------------------------------------------------------------------------------

namespace {

// A single click selects a row and leaves editing; a double click selects it and opens the
// function list for that row.
int qxGUIMouse_InputClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick)
{
    qxGUIBindScreen* s = qxGUIMouse_ScreenOf(menu);
    if (s->capturing)
        return 0;
    stdMenu_ListClick(element, menu, x, y, doubleClick);
    s->editing = doubleClick != 0;
    qxGUIMouse_Refresh(s, 1);
    return 0;
}

int qxGUIMouse_FunctionClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick)
{
    qxGUIBindScreen* s = qxGUIMouse_ScreenOf(menu);
    stdMenu_ListClick(element, menu, x, y, doubleClick);
    // A double click binds the function row just clicked.
    if (doubleClick)
        qxGUIMouse_BindRow(s, element->value);
    return 0;
}

int qxGUIMouse_AddClick(stdMenuElement*, stdMenuRec* menu, int, int, int)
{
    qxGUIBindScreen* s = qxGUIMouse_ScreenOf(menu);
    if (s->capturing)
        return 0;
    qxGUISetup_Click(menu);
    s->editing = 1;
    qxGUIMouse_Refresh(s, 1);
    return 0;
}

int qxGUIMouse_RemoveClick(stdMenuElement*, stdMenuRec* menu, int, int, int)
{
    qxGUIBindScreen* s = qxGUIMouse_ScreenOf(menu);
    if (s->capturing)
        return 0;
    // Removes the selected input's binding, if it has one; the rows are then rebuilt and the panel
    // reloads from the bindings.
    const qxGUIInputRow* row = qxGUIMouse_Input(s, qxGUIMouse_El(s, qxGUIMouse_Layout(s).list)->value);
    if (row && row->function >= 0)
        drevControl_RemoveBinding(row->function, row->bindingSlot);
    qxGUISetup_Click(menu);
    qxGUIMouse_Rebuild(s);
    s->previousRow = -1;
    qxGUIMouse_Refresh(s, 1);
    return 0;
}

int qxGUIMouse_RawClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick)
{
    qxGUIBindScreen* s = qxGUIMouse_ScreenOf(menu);
    stdMenu_CheckBoxClick(element, menu, x, y, doubleClick);
    // The raw box swaps the slider and text box at once only while the panel is shown, which the
    // visible reverse box marks. previousRow is left alone, so the panel is not reloaded.
    if (s->joystick && qxGUIMouse_El(s, kJoystickLayout.reverse)->visible) {
        const int text = element->value != 0;
        qxGUIMouse_SetShown(s, kJoystickLayout.slider, !text);
        qxGUIMouse_SetShown(s, kJoystickLayout.textBox, text);
        qxGUIMouse_SetShown(s, kJoystickLayout.textLabel, text);
    }
    stdMenu_Redraw(menu);
    return 0;
}

// Outside editing, OK and Cancel hand their id back to the menu run-time. While editing, OK binds
// the highlighted function row, and Cancel, or OK with no row selected, just leaves editing.
int qxGUIMouse_OkCancelClick(stdMenuElement* element, stdMenuRec* menu, int, int, int)
{
    qxGUIBindScreen* s = qxGUIMouse_ScreenOf(menu);
    // While capturing, and for the press that ended it, Escape belongs to
    // the capture, which polls it.
    if (s->capturing || s->escapeTaken)
        return 0;
    qxGUISetup_Click(menu);
    if (!s->editing)
        return element->id;
    const qxGUIBindLayout& l = qxGUIMouse_Layout(s);
    const qxGUIInputRow* row = qxGUIMouse_Input(s, qxGUIMouse_El(s, l.list)->value);
    if (element->id == QXGUI_ID_OK && row) {
        qxGUIMouse_BindRow(s, qxGUIMouse_El(s, row->isAxis ? l.axisFns : l.keyFns)->value);
        return 0;
    }
    s->editing = 0;
    qxGUIMouse_Refresh(s, 1);
    return 0;
}

int qxGUIMouse_DefaultsClick(stdMenuElement*, stdMenuRec* menu, int, int, int)
{
    qxGUIBindScreen* s = qxGUIMouse_ScreenOf(menu);
    if (s->capturing)
        return 0;
    // The Refresh below runs whether or not the reset was confirmed.
    if (qxGUIDialog_YesNo(qxStrings_Get("GUI_RESTORE_DEFAULTS"), qxStrings_Get("GUI_RESTORE_DEFAULTS_Q"))) {
        if (s->joystick)
            drevControl_ResetJoystick();
        else
            drevControl_ResetMouse();
        qxGUIMouse_Rebuild(s);
        // -1 so the panel loads the reset bindings rather than storing its old values over them.
        s->previousRow = -1;
    }
    qxGUIMouse_Refresh(s, 1);
    return 0;
}

} // namespace

// ---- Joystick capture -----------------------------------------------------------------------

const char16_t* qxGUIJoystick_CaptureName(int index)
{
    return index >= 0 && index < QXGUIMOUSE_CAPTURE_NAMES ? qxGUIJoystick_aCaptureNames[index] : nullptr;
}

namespace {

// Shows the capture labels in place of the list and Disable, hides the whole panel on entering,
// and hides the cursor while capturing. On leaving, the panel comes back only through EndCapture's
// Refresh.
void qxGUIJoystick_SetCaptureShown(qxGUIBindScreen* s, int on)
{
    const qxGUIBindLayout& l = kJoystickLayout;
    qxGUIMouse_SetShown(s, l.captureLabel, on);
    for (int i = 0; i < QXGUIMOUSE_CAPTURE_NAMES; i++)
        qxGUIMouse_SetShown(s, l.inputLabel0 + i, on);
    qxGUIMouse_SetShown(s, l.list, !on);
    qxGUIMouse_SetShown(s, l.disable, !on);
    if (on)
        for (int e : {l.reverse, l.raw, l.sensLabel, l.slider, l.textBox, l.textLabel})
            qxGUIMouse_SetShown(s, e, 0);
    stdMenu_SetCursorVisible(!on);
}

// If input was open when the screen started, it is only reactivated; otherwise it is opened, and
// EndCapture undoes it the same way. Axes that were not enabled are enabled for the capture and
// recorded in axesWereOff, one bit per axis id. One poll then records each axis's start position,
// the baseline CapturePoll measures movement from. capturing = 2 marks a running capture.
void qxGUIJoystick_BeginCapture(qxGUIBindScreen* s)
{
    qxGUIMouse_El(s, kJoystickLayout.captureLabel)->text = qxStrings_Get("GUI_CAPTURE_TEXT");
    for (auto& name : qxGUIJoystick_aCaptureNames)
        name[0] = 0;
    qxGUIJoystick_SetCaptureShown(s, 1);
    if (s->inputWasOpen)
        stdInput_SetActive(1);
    else
        drevControl_OpenInput();
    stdInput_Flush();
    s->axesWereOff = 0;
    for (const qxGUIInputRow& row : qxGUIMouse_inputs) {
        if (!row.isAxis)
            continue;
        if (!(stdInput_aAxes[row.id].flags & STDINPUT_AXIS_ENABLED)) {
            s->axesWereOff |= 1u << row.id;
            stdInput_EnableAxis(row.id);
        }
    }
    stdInput_Poll();
    for (const qxGUIInputRow& row : qxGUIMouse_inputs)
        if (row.isAxis)
            s->startPos[row.id] = stdInput_GetAxis(row.id);
    stdInput_EndPoll();
    s->capturing = 2;
    stdMenu_Redraw(qxGUIMouse_Menu(s));
}

// Turns off again only the axes BeginCapture turned on, returns input to how it was, and rebuilds
// with previousRow -1 so the panel reloads.
void qxGUIJoystick_EndCapture(qxGUIBindScreen* s)
{
    qxGUISetup_Click(qxGUIMouse_Menu(s));
    qxGUIJoystick_SetCaptureShown(s, 0);
    s->previousRow = -1;
    for (int axis = 0; axis < DREVCONTROL_NUM_AXES; axis++)
        if (s->axesWereOff & (1u << axis))
            stdInput_aAxes[axis].flags &= ~STDINPUT_AXIS_ENABLED;
    if (s->inputWasOpen)
        stdInput_SetActive(0);
    else
        drevControl_CloseInput();
    s->capturing = 0;
    qxGUIMouse_Rebuild(s);
    qxGUIMouse_Refresh(s, 1);
}

} // namespace

// capturing goes from 0 to 1 on a Capture click, to 2 when this hook begins the capture on the
// next idle pass, and back to 0 when Escape ends it. Each pass at 2 polls once and names up to
// three active inputs in list order. An axis counts when it is more than 0.2 from its start, a
// button or hat when it is down.
void qxGUIJoystick_CapturePoll(stdMenuRec* menu)
{
    qxGUIBindScreen* s = qxGUIMouse_ScreenOf(menu);
    // One pass of the menu loop has gone by: the window's messages of the
    // Escape the capture took have been delivered.
    s->escapeTaken = 0;
    if (s->capturing == 1)
        qxGUIJoystick_BeginCapture(s);
    if (s->capturing != 2)
        return;
    stdInput_Poll();
    int presses = 0;
    // Escape counts if it is down now or has been pressed since the last poll.
    if (stdInput_GetKeyDown(QXGUIMOUSE_ESCAPE, &presses) || presses > 0) {
        stdInput_EndPoll();
        // Makes OkCancelClick ignore the Cancel that this same Escape press sets off; the flag is
        // cleared at the top of the next pass.
        s->escapeTaken = 1;
        qxGUIJoystick_EndCapture(s);
        return;
    }
    int named = 0;
    for (const qxGUIInputRow& row : qxGUIMouse_inputs) {
        if (named >= QXGUIMOUSE_CAPTURE_NAMES)
            break;
        const bool active = row.isAxis ? std::fabs(stdInput_GetAxis(row.id) - s->startPos[row.id]) > 0.2f
                                       : stdInput_GetKeyDown(row.id, nullptr) != 0;
        if (!active)
            continue;
        stdUtil_WideInsert(qxGUIJoystick_aCaptureNames[named], 64, 0, u"");
        qxGUIJoystick_aCaptureNames[named][0] = 0;
        stdUtil_WideInsert(qxGUIJoystick_aCaptureNames[named], 64, 0, qxStrings_Get(row.nameKey));
        named++;
    }
    // Unused labels are emptied, so the name of a released input disappears.
    for (int i = named; i < QXGUIMOUSE_CAPTURE_NAMES; i++)
        qxGUIJoystick_aCaptureNames[i][0] = 0;
    stdInput_EndPoll();
    // Only the three labels are redrawn, not the whole menu.
    for (int i = 0; i < QXGUIMOUSE_CAPTURE_NAMES; i++)
        stdMenu_DrawElement(qxGUIMouse_El(s, kJoystickLayout.inputLabel0 + i), menu, 1);
}

namespace {

int qxGUIJoystick_CaptureClick(stdMenuElement*, stdMenuRec* menu, int, int, int)
{
    qxGUIBindScreen* s = qxGUIMouse_ScreenOf(menu);
    // A click during a capture changes nothing; the capture itself begins from the idle hook.
    if (!s->capturing)
        s->capturing = 1;
    return 0;
}

int qxGUIJoystick_CalibrateClick(stdMenuElement*, stdMenuRec* menu, int, int, int)
{
    if (qxGUIMouse_ScreenOf(menu)->capturing)
        return 0;
    qxGUISetup_Click(menu);
    // Goes through qxGUIMouse_calls.runCommand, which by default only logs it.
    qxGUIJoystick_pRunCommand("CONTROL JOY.CPL");
    return 0;
}

int qxGUIJoystick_DisableClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick)
{
    qxGUIBindScreen* s = qxGUIMouse_ScreenOf(menu);
    if (s->capturing)
        return 0;
    stdMenu_CheckBoxClick(element, menu, x, y, doubleClick);
    // previousRow -1 makes Refresh reload the panel from the binding instead of storing it first.
    s->previousRow = -1;
    qxGUIMouse_Refresh(s, 1);
    return 0;
}

// ---- Show -----------------------------------------------------------------------------------

int qxGUIMouse_Run(qxGUIBindScreen* s, int tab)
{
    // Resets the per-show state, rebuilds and shows the tab, and runs the menu; any result other
    // than QXGUI_ID_OK counts as Cancel. Afterwards a running capture is ended, the selected row's
    // panel is stored unless the joystick controls are hidden, and the disable setting is written
    // for either result. OK then calls qxGUISetup_WritePlayer, Cancel calls qxGUISetup_ReadPlayer,
    // and the lists are freed.
    const qxGUIBindLayout& l = qxGUIMouse_Layout(s);
    stdMenuRec* menu = qxGUIMouse_Menu(s);
    // Remembered so a capture opens and closes input only when it was not already open.
    s->inputWasOpen = drevControl_IsOpen();
    s->editing = 0;
    s->capturing = 0;
    s->escapeTaken = 0;
    s->previousRow = -1;
    for (int list : {l.list, l.axisFns, l.keyFns})
        qxGUIMouse_El(s, list)->value = 0;
    if (s->joystick) {
        qxGUIMouse_El(s, l.disable)->value = (drevControl_settings & DREVCONTROL_JOYSTICK_DISABLED) != 0;
        qxGUIMouse_SetShown(s, l.captureLabel, 0);
        for (int i = 0; i < QXGUIMOUSE_CAPTURE_NAMES; i++)
            qxGUIMouse_SetShown(s, l.inputLabel0 + i, 0);
    }
    qxGUIMouse_Rebuild(s);
    qxGUI_HighlightTab(menu, QXGUI_ID_TAB_FIRST, 104, 104);
    qxGUI_HighlightTab(menu, 105, 108, tab);
    stdMenu_SetHotkey(qxGUIMouse_El(s, l.add), VK_INSERT);
    stdMenu_SetHotkey(qxGUIMouse_El(s, l.remove), VK_DELETE);
    stdMenu_SetEnterElement(menu, qxGUIMouse_El(s, l.ok));
    stdMenu_SetEscapeElement(menu, qxGUIMouse_El(s, l.cancel));
    qxGUI_DisableSetupTabs(menu, 1);
    // No redraw here: this only settles what is shown before stdMenu_Run.
    qxGUIMouse_Refresh(s, 0);
    const int result = stdMenu_Run(menu) == QXGUI_ID_OK ? QXGUI_ID_OK : QXGUI_ID_CANCEL;
    // A capture at 1 has opened nothing yet, so only state 2 needs ending.
    if (s->capturing == 2)
        qxGUIJoystick_EndCapture(s);
    // The pending panel edits go into the selected input's binding.
    s->previousRow = qxGUIMouse_El(s, l.list)->value;
    if (!qxGUIJoystick_Hidden(s))
        qxGUIMouse_StorePanel(s);
    if (s->joystick) {
        if (qxGUIMouse_El(s, l.disable)->value)
            drevControl_settings |= DREVCONTROL_JOYSTICK_DISABLED;
        else
            drevControl_settings &= ~DREVCONTROL_JOYSTICK_DISABLED;
    }
    if (result == QXGUI_ID_OK)
        qxGUISetup_WritePlayer();
    else
        qxGUISetup_ReadPlayer();
    // Lists never filled have no data and are skipped.
    for (stdMenuList& list : qxGUIMouse_lists)
        if (list.items.data)
            stdMenu_ListFree(&list);
    return result;
}

} // namespace

// 106 and 107 are the Mouse and Joystick tabs highlighted among the control tabs 105 to 108.
int qxGUIMouse_Show() { return qxGUIMouse_Run(&qxGUIMouse_screen, 106); }
int qxGUIJoystick_Show() { return qxGUIMouse_Run(&qxGUIJoystick_screen, 107); }
