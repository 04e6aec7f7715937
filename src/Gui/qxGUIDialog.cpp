// Message and yes/no boxes. The box's background is a copy of the screen as
// it stood, with the dialog frame drawn over it; the screen underneath gets
// its own background back on its next redraw.
#include "Gui/qxGUIDialog.h"

#include "Gui/qxGUI.h"
#include "Main/qxStrings.h"

// Element order must match QXGUIDIALOG_TITLE, TEXT and FIRST_BUTTON; both label texts stay null
// outside Run.
static stdMenuElement qxGUIDialog_aMessageElements[] = {
    {STDMENU_LABEL, 0, QXGUI_FONT_MED0, {nullptr}, 3, 130, 140, 390, 40, 1, 0, nullptr, nullptr, nullptr, nullptr, {}, 0},
    {STDMENU_LABEL, 0, QXGUI_FONT_SMALL0, {nullptr}, 3, 130, 190, 390, 90, 1, 0, nullptr, nullptr, nullptr, nullptr, {}, 0},
    {STDMENU_TEXT_BUTTON, 1, QXGUI_FONT_MED0, {u"GUI_OK"}, 3, 280, 290, 190, 40, 1, 0, nullptr, nullptr, nullptr, nullptr, {}, 0},
    {STDMENU_END, 0, 0, {nullptr}, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, {}, 0},
};

// Yes returns 1 and No -1 from the menu run; YesNo compares with 1.
static stdMenuElement qxGUIDialog_aYesNoElements[] = {
    {STDMENU_LABEL, 0, QXGUI_FONT_MED0, {nullptr}, 3, 130, 140, 390, 40, 1, 0, nullptr, nullptr, nullptr, nullptr, {}, 0},
    {STDMENU_LABEL, 0, QXGUI_FONT_SMALL0, {nullptr}, 3, 130, 190, 390, 90, 1, 0, nullptr, nullptr, nullptr, nullptr, {}, 0},
    {STDMENU_TEXT_BUTTON, 1, QXGUI_FONT_MED0, {u"GUI_YES"}, 3, 330, 290, 190, 40, 1, 0, nullptr, nullptr, nullptr, nullptr, {}, 0},
    {STDMENU_TEXT_BUTTON, -1, QXGUI_FONT_MED0, {u"GUI_NO"}, 3, 130, 290, 190, 40, 1, 0, nullptr, nullptr, nullptr, nullptr, {}, 0},
    {STDMENU_END, 0, 0, {nullptr}, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, {}, 0},
};

stdMenuRec qxGUIDialog_messageMenu;
stdMenuRec qxGUIDialog_yesNoMenu;

namespace {

// The menu is built with no background, since Run puts a fresh frozen copy of the screen in place
// for each call and removes it afterwards.
void qxGUIDialog_PrepareMenu(stdMenuRec* menu, stdMenuElement* elements)
{
    *menu = stdMenuRec {};
    qxGUI_MenuDefaults(menu, elements, -1);
    menu->caretColor = 225;
    menu->frameColor = 255;
    qxGUI_InitMenu(menu, nullptr);
}

} // namespace

int qxGUIDialog_Startup()
{
    qxGUIDialog_PrepareMenu(&qxGUIDialog_messageMenu, qxGUIDialog_aMessageElements);
    qxGUIDialog_PrepareMenu(&qxGUIDialog_yesNoMenu, qxGUIDialog_aYesNoElements);
    return 1;
}

void qxGUIDialog_Shutdown() {}

namespace {

// The screen as it stands with the dialog frame over it, or null.
tVBuffer* qxGUIDialog_FreezeScreen()
{
    // Null without a main bitmap that has a frame; the copy takes that frame's format. The back
    // buffer is copied only while a display mode is set, otherwise only the dialog frame is drawn
    // into the copy.
    stdBitmap* main = qxGUI_aBitmaps[QXGUI_BM_MAIN];
    if (!main || main->numFrames < 1)
        return nullptr;
    tVBuffer* frozen = stdDisplay_VBufferNew(&main->frames[0]->format, 0, 0, stdDisplay_GetPalette());
    if (!frozen)
        return nullptr;
    if (stdDisplay_bModeSet)
        stdDisplay_VBufferCopy(frozen, &stdDisplay_backBuffer, 0, 0, nullptr, 0);
    stdBitmap* frame = qxGUI_aBitmaps[QXGUI_BM_DIALOG];
    if (frame && frame->numFrames > 0)
        stdDisplay_VBufferCopy(frozen, frame->frames[0], frame->xPos, frame->yPos, nullptr, 0);
    return frozen;
}

int qxGUIDialog_Run(stdMenuRec* menu, const char16_t* title, const char16_t* text, int buttons)
{
    stdBitmap* main = qxGUI_aBitmaps[QXGUI_BM_MAIN];
    // Menu mode is entered only when not already active, and entered records that, so only the
    // call that entered it leaves it.
    const int entered = !qxGUI_state.menuActive && qxGUI_EnterMenuMode(main ? main->palette : nullptr);
    stdMenuElement* e = menu->elements;
    e[QXGUIDIALOG_TITLE].text = title;
    e[QXGUIDIALOG_TEXT].text = text;
    tVBuffer* background = qxGUIDialog_FreezeScreen();
    menu->background = background;
    menu->palette = nullptr;
    // With one button it answers both Enter and Escape; otherwise Enter presses Yes and Escape
    // presses No, and the second button is made visible.
    if (buttons == 1) {
        e[QXGUIDIALOG_FIRST_BUTTON].text = qxStrings_Get("GUI_OK");
        stdMenu_SetEnterElement(menu, &e[QXGUIDIALOG_FIRST_BUTTON]);
        stdMenu_SetEscapeElement(menu, &e[QXGUIDIALOG_FIRST_BUTTON]);
    } else {
        e[QXGUIDIALOG_FIRST_BUTTON].text = qxStrings_Get("GUI_YES");
        e[QXGUIDIALOG_SECOND_BUTTON].text = qxStrings_Get("GUI_NO");
        e[QXGUIDIALOG_SECOND_BUTTON].visible = 1;
        stdMenu_SetEnterElement(menu, &e[QXGUIDIALOG_FIRST_BUTTON]);
        stdMenu_SetEscapeElement(menu, &e[QXGUIDIALOG_SECOND_BUTTON]);
    }
    const int result = stdMenu_Run(menu);
    // The frozen copy is freed after the run and the pointer cleared, so no later call draws a
    // freed buffer.
    if (background)
        stdDisplay_VBufferFree(background);
    menu->background = nullptr;
    // The caller's texts are lent for the call only.
    e[QXGUIDIALOG_TITLE].text = nullptr;
    e[QXGUIDIALOG_TEXT].text = nullptr;
    if (entered)
        qxGUI_LeaveMenuMode();
    return result;
}

} // namespace

void qxGUIDialog_Message(const char16_t* title, const char16_t* text)
{
    qxGUIDialog_Run(&qxGUIDialog_messageMenu, title, text, 1);
}

bool qxGUIDialog_YesNo(const char16_t* title, const char16_t* question)
{
    // Only result 1, the Yes button, gives true; No's -1 and any other result give false.
    return qxGUIDialog_Run(&qxGUIDialog_yesNoMenu, title, question, 2) == 1;
}
