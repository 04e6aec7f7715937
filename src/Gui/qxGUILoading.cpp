// Title and level-loading screens: opened without a loop, the bar moved by
// the engine's progress hook for exactly the span the screen is up.
#include "Gui/qxGUILoading.h"

#include "General/stdUtil.h"
#include "Main/qxStrings.h"
#include "World/drevWorld.h"

#include <algorithm>

qxGUILoadingState qxGUILoading_state;
stdMenuRec qxGUILoading_titleMenu;
stdMenuRec qxGUILoading_levelMenu;

// An element row with the given draw routine and the fixed fields every element here shares.
// QXGUILOADING_END is the table's end marker.
#define QXGUILOADING_EL(type, font, text, x, y, w, h, draw) \
    {type, 0, font, {text}, 3, x, y, w, h, 1, 0, nullptr, draw, nullptr, nullptr, {}, 0}
#define QXGUILOADING_END {STDMENU_END, 0, 0, {nullptr}, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, {}, 0}

// Element indexes: the bar and version label within the title table, and the title and bar within
// the level table.
enum : int {
    QXGUILOADING_TITLE_BAR = 1,
    QXGUILOADING_TITLE_VERSION = 4,
    QXGUILOADING_LEVEL_TITLE = 0,
    QXGUILOADING_LEVEL_BAR = 1,
};

static stdMenuElement qxGUILoading_aTitleElements[] = {
    QXGUILOADING_EL(STDMENU_LABEL, QXGUI_FONT_MED0, u"GUI_LOADING", 60, 280, 520, 30, nullptr),
    QXGUILOADING_EL(STDMENU_CUSTOM, 0, nullptr, 220, 240, 200, 20, qxGUILoading_DrawProgressBar),
    QXGUILOADING_EL(STDMENU_LABEL, QXGUI_FONT_SMALL1, u"GUI_TITLE_LEGAL1", 10, 420, 620, 30, nullptr),
    QXGUILOADING_EL(STDMENU_LABEL, QXGUI_FONT_SMALL1, u"GUI_TITLE_LEGAL2", 10, 440, 620, 30, nullptr),
    QXGUILOADING_EL(STDMENU_LABEL, QXGUI_FONT_SMALL0, nullptr, 500, 440, 140, 30, nullptr),
    QXGUILOADING_END,
};

static stdMenuElement qxGUILoading_aLevelElements[] = {
    QXGUILOADING_EL(STDMENU_LABEL, QXGUI_FONT_MED0, nullptr, 250, 50, 390, 80, nullptr),
    QXGUILOADING_EL(STDMENU_CUSTOM, 0, nullptr, 330, 131, 240, 20, qxGUILoading_DrawProgressBar),
    QXGUILOADING_EL(STDMENU_LABEL, QXGUI_FONT_SMALL0, u"GUI_LOADING", 330, 152, 240, 20, nullptr),
    QXGUILOADING_EL(STDMENU_CUSTOM, QXGUI_FONT_FL0, nullptr, 310, 200, 280, 275, qxGUILoading_DrawTextLines),
    QXGUILOADING_END,
};

namespace {

// Both screens use the shared menu defaults on their own bitmap and frame colour. Hover and click
// sounds are removed because these screens take no input.
void qxGUILoading_Prepare(stdMenuRec* menu, stdMenuElement* elements, int bitmap, uint32_t frame)
{
    qxGUI_MenuDefaults(menu, elements, -1);
    qxGUI_InitMenu(menu, qxGUI_aBitmaps[bitmap]);
    menu->frameColor = frame;
    menu->hoverSound = nullptr;
    menu->clickSound = nullptr;
}

} // namespace

int qxGUILoading_Startup()
{
    qxGUILoading_Prepare(&qxGUILoading_titleMenu, qxGUILoading_aTitleElements, QXGUI_BM_MAIN,
                         QXGUILOADING_TITLE_FRAME);
    qxGUILoading_Prepare(&qxGUILoading_levelMenu, qxGUILoading_aLevelElements, QXGUI_BM_LOADING,
                         QXGUILOADING_LEVEL_FRAME);
    // Only a started module opens screens, and Shutdown clears the flag again.
    qxGUILoading_state = qxGUILoadingState {};
    qxGUILoading_state.started = 1;
    return 1;
}

void qxGUILoading_Shutdown()
{
    // Closing first removes the progress hook before the menus go away.
    if (qxGUILoading_state.open)
        qxGUILoading_Close();
    qxGUILoading_state.started = 0;
}

namespace {

const uint8_t* qxGUILoading_MainPalette()
{
    stdBitmap* bitmap = qxGUI_aBitmaps[QXGUI_BM_MAIN];
    return bitmap ? bitmap->palette : nullptr;
}

// Menu mode, the screen marked open and the hook installed: the span Close ends.
void qxGUILoading_Begin(int screen)
{
    qxGUI_EnterMenuMode(qxGUILoading_MainPalette());
    qxGUILoading_state.open = screen;
    qxGUILoading_state.lastPercent = -1;
    drevWorld_SetLoadProgressHook(qxGUILoading_OnProgress);
}

} // namespace

void qxGUILoading_ShowTitle()
{
    if (!qxGUILoading_state.started)
        return;
    qxGUILoading_Begin(QXGUILOADING_TITLE);
    // The version label points into state storage, which stays valid for as long as the title
    // screen is up.
    qxGUI_FormatKey(qxGUILoading_state.aVersion, QXGUILOADING_VERSION_CHARS, "GUI_VERSION", {1, 0, (int)'d', ""});
    qxGUILoading_aTitleElements[QXGUILOADING_TITLE_VERSION].text = qxGUILoading_state.aVersion;
    qxGUILoading_aTitleElements[QXGUILOADING_TITLE_BAR].value = 0;
    stdMenu_Open(&qxGUILoading_titleMenu);
}

void qxGUILoading_ShowLevel(const char* levelFile, const char16_t* title)
{
    if (!qxGUILoading_state.started)
        return;
    qxGUILoading_Begin(QXGUILOADING_LEVEL);
    stdMenu_SetCursorVisible(0);
    qxGUILoading_aLevelElements[QXGUILOADING_LEVEL_BAR].value = 0;
    // The level's own title is looked up every time, but a title passed by the caller replaces it.
    const char16_t* own = qxGUILoading_GetLevelTitle(&qxStrings_table, levelFile);
    qxGUILoading_aLevelElements[QXGUILOADING_LEVEL_TITLE].text = title ? title : own;
    stdMenu_Open(&qxGUILoading_levelMenu);
}

void qxGUILoading_Close()
{
    // Close does nothing when no screen is open, so callers may call it more than once.
    if (!qxGUILoading_state.open)
        return;
    qxGUI_LeaveMenuMode();
    // The hook is removed before the menu closes, so a late progress call cannot draw on a closed
    // screen.
    drevWorld_SetLoadProgressHook(nullptr);
    stdMenu_Close();
    qxGUILoading_state.open = QXGUILOADING_NONE;
}

void qxGUILoading_OnProgress(float percent)
{
    // Redraws only when the whole percent changes. Example: 42.1 then 42.9 draw once.
    const int whole = (int)percent;
    if (whole == qxGUILoading_state.lastPercent)
        return;
    qxGUILoading_state.lastPercent = whole;
    if (qxGUILoading_state.open == QXGUILOADING_TITLE) {
        // The title screen covers the load above 60 %.
        const int bar = std::max(5, (int)((percent - 60.0f) * 0.05f * 100.0f));
        stdMenuElement* e = &qxGUILoading_aTitleElements[QXGUILOADING_TITLE_BAR];
        e->value = bar;
        stdMenu_DrawElement(e, &qxGUILoading_titleMenu, 1);
    } else if (qxGUILoading_state.open == QXGUILOADING_LEVEL) {
        stdMenuElement* e = &qxGUILoading_aLevelElements[QXGUILOADING_LEVEL_BAR];
        e->value = whole;
        stdMenu_DrawElement(e, &qxGUILoading_levelMenu, 1);
    }
}

void qxGUILoading_DrawProgressBar(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase)
{
    if (!stdMenu_DrawAllowed() || !surface)
        return;
    // The value is clamped to 0..100 in place, so the stored value stays in range after a draw.
    element->value = std::clamp(element->value, 0, 100);
    stdRect r = stdMenu_ElementRect(element);
    if (erase)
        stdMenu_RestoreBackground(menu, &r);
    stdMenu_DrawRectOutline(surface, &r, menu->frameColor);
    // The fill sits 3 pixels inside the outline on each side. Example: width 200 leaves 194
    // pixels, so 50 % fills 97 pixels.
    const int width = element->value * (element->width - 6) / 100;
    if (width > 0) {
        const stdRect fill {element->x + 3, element->y + 3, width, element->height - 6};
        stdDisplay_VBufferFill(surface, QXGUILOADING_FILL_COLOR, &fill);
    }
}

void qxGUILoading_DrawTextLines(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase)
{
    if (!surface)
        return;
    if (erase) {
        const stdRect r = stdMenu_ElementRect(element);
        stdMenu_RestoreBackground(menu, &r);
    }
    int top = element->y;
    const int bottom = element->y + element->height;
    // A line starting with '^' is a heading, drawn in the medium font without the caret. Null
    // lines are skipped. Once the column is full, the remaining lines are skipped.
    for (const char16_t* line : qxGUILoading_apTextLines) {
        if (!line || top >= bottom)
            continue;
        const bool heading = line[0] == u'^';
        stdFontRec* font = stdMenu_GetFont(menu, heading ? QXGUI_FONT_MED0 : QXGUI_FONT_SMALL0);
        if (!font)
            continue;
        const char16_t* text = heading ? line + 1 : line;
        const stdRect r {element->x, top, element->width, bottom - top};
        stdFont_DrawAligned(surface, font, top, &r, STDMENU_ALIGN_HCENTER, text, STDVBUFFER_COPY_KEYED);
        const int height = stdFont_TextHeight(font, text, &r);
        // Lines are spaced by the text's height plus three quarters of a font line. Example: with
        // a font height of 16, the gap is 12 pixels.
        top += height + stdMenu_FontHeight(font) * 3 / 4;
    }
}
