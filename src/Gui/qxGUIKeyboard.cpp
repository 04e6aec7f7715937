// The Keyboard tab. The list groups bindings of one kind under one function
// name; a binding is added by pressing the key while the screen captures.
#include "Gui/qxGUIKeyboard.h"

#include "General/stdUtil.h"
#include "Gameplay/drevControl.h"
#include "Gui/qxGUI.h"
#include "Gui/qxGUIDialog.h"
#include "Gui/qxGUISetup.h"
#include "Main/qxPlayer.h"
#include "Main/qxStrings.h"
#include "Platform/platWindow.h"
#include "Win95/stdInput.h"

#include <string>
#include <vector>

// The Keyboard tab's shared state: whether it captures, whether its last poll took a key, the
// function and reversed flag of the binding being added, and whether the control input was already
// open when the screen was shown. Show resets it; the clicks and the capture poll read and change
// it.
qxGUIKeyboardState qxGUIKeyboard_state;
stdMenuRec qxGUIKeyboard_menu;

// Element ids are indexes into the element table, counting the entries that the two tab macros put
// before the prompt label. QXGUIKEYBOARD_ESCAPE is the input code that ends a capture without
// binding, and QXGUIKEYBOARD_LAST_KEY is the highest code the capture poll scans.
enum : int {
    QXGUIKEYBOARD_EL_PROMPT = 11,
    QXGUIKEYBOARD_EL_LIST = 12,
    QXGUIKEYBOARD_EL_ADD = 13,
    QXGUIKEYBOARD_EL_REMOVE = 14,
    QXGUIKEYBOARD_EL_OK = 15,
    QXGUIKEYBOARD_EL_CANCEL = 16,
    QXGUIKEYBOARD_EL_DEFAULTS = 17,
    QXGUIKEYBOARD_ESCAPE = 1,
    QXGUIKEYBOARD_LAST_KEY = 255,
};

// Text of the capture prompt, formatted on each StartCapture and shown by the prompt element in
// place of a string key.
static char16_t qxGUIKeyboard_aPrompt[QXGUIKEYBOARD_PROMPT_CHARS];
// Parallel to qxGUIKeyboard_texts: row i of the list is rows[i] with texts[i]. Only BuildRows
// refills both together, so an index into one is always valid in the other.
static std::vector<qxGUIKeyboardRow> qxGUIKeyboard_rows;
static std::vector<std::u16string> qxGUIKeyboard_texts;
// The list box's items point into qxGUIKeyboard_texts. It must be rebuilt whenever those strings
// are cleared, and BuildRows does both in the same call.
static stdMenuList qxGUIKeyboard_list;
static const int qxGUIKeyboard_aTabStops[] = {220, 0};

namespace {

int qxGUIKeyboard_ListClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int qxGUIKeyboard_AddClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int qxGUIKeyboard_RemoveClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int qxGUIKeyboard_OkCancelClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int qxGUIKeyboard_DefaultsClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);

stdMenuElement qxGUIKeyboard_aElements[] = {
    QXGUISETUP_TOP_TABS,
    QXGUISETUP_CONTROL_TABS,
    QXGUISETUP_ELEMENT(STDMENU_LABEL, 0, QXGUI_FONT_MED0, nullptr, 3, 50, 220, 320, 80, nullptr),
    QXGUISETUP_ELEMENT(STDMENU_LIST_BOX, 0, QXGUI_FONT_SMALL0, nullptr, 0, 10, 170, 400, 216, u"GUI_CONTROLSLIST_HINT"),
    QXGUISETUP_BUTTON(0, QXGUI_FONT_MED0, u"GUI_ADD_CONTROL", 420, 210, 210, 40, u"GUI_ADD_CONTROL_HINT"),
    QXGUISETUP_BUTTON(0, QXGUI_FONT_MED0, u"GUI_REMOVE_CONTROL", 420, 250, 210, 40, u"GUI_REMOVE_CONTROL_HINT"),
    QXGUISETUP_BUTTON(1, QXGUI_FONT_MED0, u"GUI_OK", 440, 430, 200, 40, nullptr),
    QXGUISETUP_BUTTON(-1, QXGUI_FONT_MED0, u"GUI_CANCEL", 0, 430, 200, 40, nullptr),
    QXGUISETUP_BUTTON(0, QXGUI_FONT_MED0, u"GUI_RESTORE_DEFAULTS", 200, 430, 240, 40, nullptr),
    QXGUISETUP_END,
};

// Reaches an element through the prepared menu rather than the static table. Visibility and value
// changes made after Startup are therefore the ones the menu draws.
stdMenuElement* qxGUIKeyboard_El(int index) { return &qxGUIKeyboard_menu.elements[index]; }

} // namespace

// The table is patched before qxGUISetup_PrepareMenu so that the prepared menu takes these click
// handlers and the prompt buffer. The idle hook makes the menu loop call the capture poll on each
// pass.
int qxGUIKeyboard_Startup()
{
    stdMenuElement* e = qxGUIKeyboard_aElements;
    e[QXGUIKEYBOARD_EL_PROMPT].text = qxGUIKeyboard_aPrompt;
    e[QXGUIKEYBOARD_EL_PROMPT].visible = 0;
    e[QXGUIKEYBOARD_EL_LIST].bitmapPair = qxGUI_aListArrows;
    e[QXGUIKEYBOARD_EL_LIST].click = qxGUIKeyboard_ListClick;
    e[QXGUIKEYBOARD_EL_ADD].click = qxGUIKeyboard_AddClick;
    e[QXGUIKEYBOARD_EL_REMOVE].click = qxGUIKeyboard_RemoveClick;
    e[QXGUIKEYBOARD_EL_OK].click = qxGUIKeyboard_OkCancelClick;
    e[QXGUIKEYBOARD_EL_CANCEL].click = qxGUIKeyboard_OkCancelClick;
    e[QXGUIKEYBOARD_EL_DEFAULTS].click = qxGUIKeyboard_DefaultsClick;
    qxGUISetup_PrepareMenu(&qxGUIKeyboard_menu, e, 225, 255);
    qxGUIKeyboard_menu.tabStops = qxGUIKeyboard_aTabStops;
    qxGUIKeyboard_menu.idle = qxGUIKeyboard_CapturePoll;
    return 1;
}

void qxGUIKeyboard_Shutdown() {}

// ---- Rows -------------------------------------------------------------------------------

int qxGUIKeyboard_NumRows() { return (int)qxGUIKeyboard_rows.size(); }

// Returns nullptr for any index outside the last built rows, including -1 and the index one past
// the end. Callers can therefore pass a list selection unchecked.
const qxGUIKeyboardRow* qxGUIKeyboard_Row(int index)
{
    return index >= 0 && index < qxGUIKeyboard_NumRows() ? &qxGUIKeyboard_rows[(size_t)index] : nullptr;
}

const char16_t* qxGUIKeyboard_RowText(int index)
{
    return index >= 0 && index < qxGUIKeyboard_NumRows() ? qxGUIKeyboard_texts[(size_t)index].c_str() : nullptr;
}

namespace {

// Enumeration callback, called once per binding; every path returns 1. Only key bindings whose
// function name has a string become rows. The text is the function's text, with a "_R" or "_K"
// suffix string for axis functions, then a tab, then the input's name or "--" when unbound. The
// row keeps the kind bits (flags & 5) and the reversed bit (flags & 4).
int qxGUIKeyboard_AddRow(int function, const char* name, uint32_t functionFlags, int bindingIndex, int inputId,
                         uint32_t bindingFlags, drevControlBinding*, void*)
{
    if (!(bindingFlags & DREVCONTROL_BIND_KEY))
        return 1; // axis rows belong to the other tabs
    const char16_t* nameText = name ? qxStrings_Find(name) : nullptr;
    if (!nameText)
        return 1;
    std::u16string text = nameText;
    if (functionFlags & DREVCONTROL_FN_AXIS) {
        // For a function named X, a reversed key binding looks up "X_R" and any other looks up
        // "X_K". If either string is missing, the row is dropped entirely rather than shown
        // without its suffix.
        std::string key = std::string(name) + ((bindingFlags & DREVCONTROL_BIND_REVERSED) ? "_R" : "_K");
        const char16_t* suffix = qxStrings_Find(key.c_str());
        if (!suffix)
            return 1;
        text += suffix;
    }
    text += u'\t';
    // A negative binding index marks a function with no key. Its row shows "--" and still lets the
    // user add a binding to it.
    text += bindingIndex < 0 ? std::u16string(u"--") : std::u16string(qxGUIKeyboard_InputText(inputId, 0));
    qxGUIKeyboard_rows.push_back({function, inputId, bindingIndex, bindingFlags & 5u, bindingFlags & 4u,
                                  functionFlags & DREVCONTROL_FN_AXIS});
    qxGUIKeyboard_texts.push_back(std::move(text));
    return 1;
}

// Within one function's run of rows, rows of one kind follow the first of
// that kind and show only their input.
void qxGUIKeyboard_Group()
{
    // Builds new vectors and swaps them in at the end, so the reads of the old rows by index stay
    // valid throughout. Example: one function's rows with kinds k1, k2, k1 come out in the order
    // first, third, second. The third row's text is cut to "\t<input>", so it shows under the
    // first.
    std::vector<qxGUIKeyboardRow> rows;
    std::vector<std::u16string> texts;
    const size_t n = qxGUIKeyboard_rows.size();
    for (size_t start = 0; start < n;) {
        size_t end = start;
        // Only consecutive rows of one function form a run. The grouping therefore relies on the
        // enumeration giving a function's bindings together.
        while (end < n && qxGUIKeyboard_rows[end].function == qxGUIKeyboard_rows[start].function)
            end++;
        std::vector<bool> taken(end - start, false);
        for (size_t i = start; i < end; i++) {
            if (taken[i - start])
                continue;
            rows.push_back(qxGUIKeyboard_rows[i]);
            texts.push_back(qxGUIKeyboard_texts[i]);
            for (size_t j = i + 1; j < end; j++) {
                if (taken[j - start] || qxGUIKeyboard_rows[j].kindFlags != qxGUIKeyboard_rows[i].kindFlags)
                    continue;
                taken[j - start] = true;
                rows.push_back(qxGUIKeyboard_rows[j]);
                const std::u16string& t = qxGUIKeyboard_texts[j];
                // AddRow put a tab in every text, so find never fails here. The kept text starts
                // with the tab, which leaves the function column empty.
                texts.push_back(t.substr(t.find(u'\t')));
            }
        }
        start = end;
    }
    qxGUIKeyboard_rows.swap(rows);
    qxGUIKeyboard_texts.swap(texts);
}

void qxGUIKeyboard_ShowRemove()
{
    const qxGUIKeyboardRow* row = qxGUIKeyboard_Row(qxGUIKeyboard_El(QXGUIKEYBOARD_EL_LIST)->value);
    // Remove is offered only for a selected row that has a real binding, not for a "--" row or an
    // empty selection.
    qxGUIKeyboard_El(QXGUIKEYBOARD_EL_REMOVE)->visible = row && row->bindingIndex >= 0;
}

} // namespace

void qxGUIKeyboard_BuildRows()
{
    // Both vectors are emptied before enumeration, because AddRow only appends.
    qxGUIKeyboard_rows.clear();
    qxGUIKeyboard_texts.clear();
    drevControl_EnumBindings(qxGUIKeyboard_AddRow, 1, 0, 0, nullptr);
    qxGUIKeyboard_Group();
    if (qxGUIKeyboard_list.items.data)
        stdMenu_ListFree(&qxGUIKeyboard_list);
    // The old list is freed first, because its items point at the strings just cleared. Each
    // item's id is its row index, and a null entry ends the list.
    stdMenu_ListInit(&qxGUIKeyboard_list, 100, 1);
    for (int i = 0; i < qxGUIKeyboard_NumRows(); i++)
        stdMenu_ListAdd(&qxGUIKeyboard_list, qxGUIKeyboard_texts[(size_t)i].c_str(), i);
    stdMenu_ListAdd(&qxGUIKeyboard_list, nullptr, 0);
    stdMenuElement* list = qxGUIKeyboard_El(QXGUIKEYBOARD_EL_LIST);
    stdMenu_ListBind(list, &qxGUIKeyboard_list);
    // After a removal the list can be shorter than the old selection. The selection falls back to
    // the first row rather than pointing past the end.
    if (list->value >= qxGUIKeyboard_NumRows())
        list->value = 0;
    qxGUIKeyboard_ShowRemove();
}

// ---- Capture ----------------------------------------------------------------------------

namespace {

// The prompt lies inside the list's frame: whichever of the two is hidden is
// erased first, so that erasing it does not wipe the one just shown.
void qxGUIKeyboard_ShowCapture(int capturing)
{
    stdMenuRec* menu = &qxGUIKeyboard_menu;
    qxGUIKeyboard_state.capturing = capturing;
    stdMenuElement* prompt = qxGUIKeyboard_El(QXGUIKEYBOARD_EL_PROMPT);
    stdMenuElement* list = qxGUIKeyboard_El(QXGUIKEYBOARD_EL_LIST);
    stdMenu_SetVisible(capturing ? list : prompt, menu, 0);
    stdMenu_SetVisible(capturing ? prompt : list, menu, 1);
    stdMenu_SetCursorVisible(!capturing);
}

// If the input was open before the screen, it is only activated and deactivated here, never
// closed. The screen thus leaves the input as it found it.
void qxGUIKeyboard_InputOn()
{
    if (qxGUIKeyboard_state.inputWasOpen)
        stdInput_SetActive(1);
    else
        drevControl_OpenInput();
}

void qxGUIKeyboard_InputOff()
{
    if (qxGUIKeyboard_state.inputWasOpen)
        stdInput_SetActive(0);
    else
        drevControl_CloseInput();
}

} // namespace

void qxGUIKeyboard_StartCapture()
{
    // A second start while capturing is ignored, so the input is not opened twice.
    if (qxGUIKeyboard_state.capturing)
        return;
    const int index = qxGUIKeyboard_El(QXGUIKEYBOARD_EL_LIST)->value;
    const qxGUIKeyboardRow* row = qxGUIKeyboard_Row(index);
    if (!row)
        return;
    qxGUISetup_Click(&qxGUIKeyboard_menu);
    qxGUIKeyboard_state.function = row->function;
    qxGUIKeyboard_state.reversed = row->reversed;
    qxGUIKeyboard_InputOn();
    // Polling and then flushing drops whatever was down before the capture began. Without this,
    // the click or Insert key that started it could be bound at once.
    stdInput_Poll();
    stdInput_Flush();
    // The function's text: the row's text before its tab, or the group's.
    std::u16string name;
    // Grouped rows have an empty function column. The walk goes back to the group's first row,
    // whose text before the tab names the function.
    for (int i = index; i >= 0 && name.empty(); i--) {
        const std::u16string& t = qxGUIKeyboard_texts[(size_t)i];
        name = t.substr(0, t.find(u'\t'));
    }
    qxGUI_FormatKey(qxGUIKeyboard_aPrompt, QXGUIKEYBOARD_PROMPT_CHARS, "GUI_HIT_KEY_TO_ATTACH", {name.c_str()});
    qxGUIKeyboard_ShowCapture(1);
}

namespace {

// The function text of the row bound to this key, or empty when none is.
std::u16string qxGUIKeyboard_BoundElsewhere(int code)
{
    // Only bound rows count. For a grouped row, the walk back stops at the first text that does
    // not start with a tab, which is the group's function.
    for (int i = 0; i < qxGUIKeyboard_NumRows(); i++) {
        const qxGUIKeyboardRow& r = qxGUIKeyboard_rows[(size_t)i];
        if (r.bindingIndex < 0 || r.inputId != code)
            continue;
        for (int j = i; j >= 0; j--) {
            const std::u16string& t = qxGUIKeyboard_texts[(size_t)j];
            const size_t tab = t.find(u'\t');
            if (tab != 0)
                return t.substr(0, tab);
        }
    }
    return {};
}

// Binds a captured key; false when the user wants another key.
bool qxGUIKeyboard_Bind(stdMenuRec* menu, int code)
{
    // With a conflict, the user chooses between keeping the new key (Yes) and picking another
    // (No). A Yes still calls drevControl_BindKey, and the rows are rebuilt only if that succeeds.
    const std::u16string other = qxGUIKeyboard_BoundElsewhere(code);
    if (!other.empty()) {
        char16_t question[QXGUIKEYBOARD_PROMPT_CHARS];
        qxGUI_FormatKey(question, QXGUIKEYBOARD_PROMPT_CHARS, "GUI_ALREADY_BOUND_Q", {other.c_str()});
        if (!qxGUIDialog_YesNo(qxStrings_Get("GUI_ALREADY_BOUND"), question))
            return false;
    }
    // The reversed bit is saved from the selected row, so a reversed row's new key is bound
    // reversed too.
    if (drevControl_BindKey(qxGUIKeyboard_state.function, code, DREVCONTROL_BIND_KEY | qxGUIKeyboard_state.reversed))
        qxGUIKeyboard_BuildRows();
    else
        qxGUIDialog_Message(qxStrings_Get("ERROR"), qxStrings_Get("ERR_CANNOT_BIND_CONTROL"));
    stdMenu_Redraw(menu);
    return true;
}

// After a No the screen waits for another key. The refused key went up
// while the box had the keyboard, and the input never saw it: its down state
// is dropped, so only a new press is taken. This poll's presses of the codes
// after it still count. The screen is drawn again over the box.
void qxGUIKeyboard_CaptureAgain(stdMenuRec* menu)
{
    qxGUIKeyboard_InputOn();
    stdInput_Flush();
    qxGUIKeyboard_ShowCapture(1);
    stdMenu_Redraw(menu);
}

bool qxGUIKeyboard_IsDown(int code)
{
    // Counts a key that is down now, or one that was pressed and released since the last poll, so
    // a quick tap is not missed.
    int presses = 0;
    return stdInput_GetKeyDown(code, &presses) || presses > 0;
}

} // namespace

void qxGUIKeyboard_CapturePoll(stdMenuRec* menu)
{
    // One pass of the menu loop has gone by: the window's messages of the
    // press the capture took have been delivered.
    qxGUIKeyboard_state.keyTaken = 0;
    // keyTaken is cleared even when no capture runs. A press counts as taken for exactly one pass
    // of the menu loop.
    if (!qxGUIKeyboard_state.capturing)
        return;
    stdInput_Poll();
    // The loop also stops when a bind ends the capture. After a No, CaptureAgain sets capturing
    // again, so the scan continues with the higher codes of this same poll.
    for (int code = 0; code <= QXGUIKEYBOARD_LAST_KEY && qxGUIKeyboard_state.capturing; code++) {
        if (!qxGUIKeyboard_IsDown(code))
            continue;
        // The game's input can see a press before the window's message of it
        // reaches the menu; that message must not also click a button.
        qxGUIKeyboard_state.keyTaken = 1;
        // Escape ends the capture with no binding. The input is turned off before the prompt is
        // hidden, so no later poll sees keys.
        if (code == QXGUIKEYBOARD_ESCAPE) {
            qxGUIKeyboard_InputOff();
            qxGUIKeyboard_ShowCapture(0);
            break;
        }
        qxGUIKeyboard_InputOff();
        qxGUIKeyboard_ShowCapture(0);
        // Input is turned off before Bind because Bind may open a dialog that needs the keyboard.
        if (!qxGUIKeyboard_Bind(menu, code))
            qxGUIKeyboard_CaptureAgain(menu);
    }
    stdInput_EndPoll();
}

namespace {

// ---- Clicks -----------------------------------------------------------------------------

// The screen's buttons wait while it captures, and for the press it took.
bool qxGUIKeyboard_Busy() { return qxGUIKeyboard_state.capturing || qxGUIKeyboard_state.keyTaken; }

int qxGUIKeyboard_AddClick(stdMenuElement*, stdMenuRec*, int, int, int)
{
    // Every click handler returns 0, which keeps the menu running.
    if (!qxGUIKeyboard_Busy())
        qxGUIKeyboard_StartCapture();
    return 0;
}

int qxGUIKeyboard_ListClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick)
{
    if (qxGUIKeyboard_Busy())
        return 0;
    // The list handles the selection first, so the Remove button's visibility follows the new row.
    // A double click then captures for that row.
    stdMenu_ListClick(element, menu, x, y, doubleClick);
    qxGUIKeyboard_ShowRemove();
    stdMenu_DrawElement(qxGUIKeyboard_El(QXGUIKEYBOARD_EL_REMOVE), menu, 1);
    if (doubleClick)
        qxGUIKeyboard_StartCapture();
    return 0;
}

int qxGUIKeyboard_RemoveClick(stdMenuElement*, stdMenuRec* menu, int, int, int)
{
    if (qxGUIKeyboard_Busy())
        return 0;
    qxGUISetup_Click(menu);
    const qxGUIKeyboardRow* row = qxGUIKeyboard_Row(qxGUIKeyboard_El(QXGUIKEYBOARD_EL_LIST)->value);
    // If the selection is not a bound row, the handler shows an error, redraws and beeps instead.
    if (row && row->bindingIndex >= 0) {
        drevControl_RemoveBinding(row->function, row->bindingIndex);
        qxGUIKeyboard_BuildRows();
        stdMenu_Redraw(menu);
        return 0;
    }
    qxGUIDialog_Message(qxStrings_Get("ERROR"), qxStrings_Get("ERR_REMOVING_CONTROL"));
    stdMenu_Redraw(menu);
    qxGUI_Beep();
    return 0;
}

int qxGUIKeyboard_DefaultsClick(stdMenuElement*, stdMenuRec* menu, int, int, int)
{
    if (qxGUIKeyboard_Busy())
        return 0;
    qxGUISetup_Click(menu);
    // On Yes, the keyboard bindings are reset and the optional profile hook is run before the list
    // is rebuilt. On No, only the redraw happens.
    if (qxGUIDialog_YesNo(qxStrings_Get("GUI_RESTORE_DEFAULTS"), qxStrings_Get("GUI_RESTORE_DEFAULTS_Q"))) {
        drevControl_ResetKeyboard();
        if (qxPlayer_profileHooks.setDefaultIconKeys)
            qxPlayer_profileHooks.setDefaultIconKeys();
        qxGUIKeyboard_BuildRows();
    }
    stdMenu_Redraw(menu);
    return 0;
}

int qxGUIKeyboard_OkCancelClick(stdMenuElement* element, stdMenuRec* menu, int, int, int)
{
    // While the screen is busy, OK is ignored, so Enter pressed as the captured key does not also
    // close the screen.
    if (element->id == QXGUI_ID_OK) {
        if (qxGUIKeyboard_Busy())
            return 0;
        qxGUISetup_Click(menu);
        return QXGUI_ID_OK;
    }
    // While capturing, Cancel (or Escape routed to it) ends the capture and the screen stays open.
    if (qxGUIKeyboard_state.capturing) {
        qxGUISetup_Click(menu);
        qxGUIKeyboard_InputOff();
        qxGUIKeyboard_ShowCapture(0);
        return 0;
    }
    // The press the capture took (an Escape that ended it) is not Cancel's as well.
    if (qxGUIKeyboard_state.keyTaken)
        return 0;
    qxGUISetup_Click(menu);
    return QXGUI_ID_CANCEL;
}

} // namespace

// ---- The screen -------------------------------------------------------------------------

int qxGUIKeyboard_Show()
{
    stdMenuRec* menu = &qxGUIKeyboard_menu;
    // The state is reset and the input's prior openness recorded before anything can call InputOn
    // or InputOff.
    qxGUIKeyboard_state = qxGUIKeyboardState {};
    qxGUIKeyboard_state.inputWasOpen = drevControl_IsOpen();
    qxGUIKeyboard_El(QXGUIKEYBOARD_EL_LIST)->value = 0;
    qxGUIKeyboard_BuildRows();
    qxGUIKeyboard_El(QXGUIKEYBOARD_EL_PROMPT)->visible = 0;
    qxGUIKeyboard_El(QXGUIKEYBOARD_EL_LIST)->visible = 1;
    qxGUI_HighlightTab(menu, QXGUI_ID_TAB_FIRST, 104, 104);
    qxGUI_HighlightTab(menu, 105, 108, 105);
    stdMenu_SetEnterElement(menu, qxGUIKeyboard_El(QXGUIKEYBOARD_EL_OK));
    stdMenu_SetEscapeElement(menu, qxGUIKeyboard_El(QXGUIKEYBOARD_EL_CANCEL));
    stdMenu_SetHotkey(qxGUIKeyboard_El(QXGUIKEYBOARD_EL_ADD), VK_INSERT);
    stdMenu_SetHotkey(qxGUIKeyboard_El(QXGUIKEYBOARD_EL_REMOVE), VK_DELETE);
    qxGUI_DisableSetupTabs(menu, 1);
    // Any result other than OK counts as Cancel, including an aborted menu loop.
    const int result = stdMenu_Run(menu) == QXGUI_ID_OK ? QXGUI_ID_OK : QXGUI_ID_CANCEL;
    // A capture still running when the loop ends is stopped here, so the input is closed or
    // deactivated as it was found.
    if (qxGUIKeyboard_state.capturing) {
        qxGUIKeyboard_InputOff();
        qxGUIKeyboard_ShowCapture(0);
    }
    // OK writes the player's bindings. Any other result reads them back instead, so edits made on
    // this screen are not kept.
    if (result == QXGUI_ID_OK)
        qxGUISetup_WritePlayer();
    else
        qxGUISetup_ReadPlayer();
    if (qxGUIKeyboard_list.items.data)
        stdMenu_ListFree(&qxGUIKeyboard_list);
    return result;
}
