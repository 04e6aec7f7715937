// Menu records: start-up, surfaces and palette, finding and changing
// elements, the event and click dispatch through the type handler table.
#include "Gui/stdMenu.h"

#include "General/stdCore.h"

#include <algorithm>
#include <cstring>

// Holds the menu run-time's single state and the record-level operations: start-up and shut-down,
// the draw and front surfaces, the palette copy, element lookup, the enter and escape roles, and
// the dispatch of events and clicks. Events and clicks reach an element's type through
// stdMenuTypeHandlers, indexed by the element's type. For clicks, an element's own click function
// takes the place of its type's. Setting or clearing the surfaces resets onScreen to null, the
// state of a blank display, so stdMenu_SetVisible draws nothing until a menu is drawn whole again.
stdMenuState stdMenu_state;

// Indexed by stdMenuElementType 0-7, each row giving event, draw and click. Labels and check boxes
// get no events, and text boxes and sliders have no click. The custom row is all null, so a custom
// element acts only through its own draw and click functions.
const stdMenuTypeHandler stdMenuTypeHandlers[8] = {
    {stdMenu_TextButtonEvent, stdMenu_TextButtonDraw, stdMenu_ButtonClick},
    {stdMenu_PictureButtonEvent, stdMenu_PictureButtonDraw, stdMenu_ButtonClick},
    {nullptr, stdMenu_LabelDraw, nullptr},
    {nullptr, stdMenu_CheckBoxDraw, stdMenu_CheckBoxClick},
    {stdMenu_ListEvent, stdMenu_ListDraw, stdMenu_ListClick},
    {stdMenu_TextBoxEvent, stdMenu_TextBoxDraw, nullptr},
    {stdMenu_SliderEvent, stdMenu_SliderDraw, nullptr},
    {nullptr, nullptr, nullptr},
};

namespace {

// Guards the table index: STDMENU_END (9), or any type outside 0-7, gets no handler, so sending it
// an event does nothing.
const stdMenuTypeHandler* stdMenu_Handler(const stdMenuElement* element)
{
    if (element->type < 0 || element->type >= 8)
        return nullptr;
    return &stdMenuTypeHandlers[element->type];
}

} // namespace

int stdMenu_Startup()
{
    stdMenu_state.started = 1;
    return 1;
}

namespace {

void stdMenu_FreeSounds()
{
    // Releases each slot's buffer and name, then zeroes the slot so a later call finds nothing
    // left to release.
    for (stdMenuSoundSlot& slot : stdMenu_state.sounds) {
        if (slot.sound)
            stdSound_BufferRelease(slot.sound);
        if (slot.name && stdPlatform_pHS)
            stdPlatform_pHS->free(slot.name);
        slot = stdMenuSoundSlot {};
    }
}

} // namespace

void stdMenu_Shutdown()
{
    stdMenu_FreeSounds();
    stdMenu_state.started = 0;
}

void stdMenu_SetSurfaces(tVBuffer* drawSurface, tVBuffer* frontSurface, uint32_t clearColor)
{
    stdMenu_state.drawSurface = drawSurface;
    stdMenu_state.frontSurface = frontSurface;
    stdMenu_state.clearColor = clearColor;
    stdMenu_state.surfacesSet = 1;
    // The new surfaces hold no menu's picture yet.
    stdMenu_state.onScreen = nullptr;
}

void stdMenu_ClearSurfaces()
{
    // Does nothing unless stdMenu_SetSurfaces ran, so a repeated call leaves the state unchanged.
    if (!stdMenu_state.surfacesSet)
        return;
    stdMenu_state.drawSurface = nullptr;
    stdMenu_state.frontSurface = nullptr;
    stdMenu_state.surfacesSet = 0;
    stdMenu_state.onScreen = nullptr;
}

void stdMenu_SetPalette(const uint8_t* palette768)
{
    // A null palette keeps the 768 bytes already stored.
    if (palette768)
        std::memcpy(stdMenu_state.palette, palette768, sizeof stdMenu_state.palette);
}

stdMenuElement* stdMenu_FindElement(stdMenuRec* menu, int id)
{
    // Walks up to the STDMENU_END sentinel; a null element table finds nothing, and with duplicate
    // ids the first in table order wins.
    for (stdMenuElement* e = menu->elements; e && e->type != STDMENU_END; e++)
        if (e->id == id)
            return e;
    return nullptr;
}

void stdMenu_SetHotkey(stdMenuElement* element, int virtualKey) { element->hotkey = virtualKey; }

stdMenuElement* stdMenu_SetEnterElement(stdMenuRec* menu, stdMenuElement* element)
{
    menu->enterElement = element;
    return element;
}

stdMenuElement* stdMenu_SetEscapeElement(stdMenuRec* menu, stdMenuElement* element)
{
    menu->escapeElement = element;
    return element;
}

void stdMenu_SetVisible(stdMenuElement* element, stdMenuRec* menu, int visible)
{
    // Compares truth values only, so changing visible from 1 to 2 counts as no change and draws
    // nothing.
    if ((element->visible != 0) == (visible != 0))
        return;
    element->visible = visible;
    // On screen, stdMenu_DrawElement redraws or erases the element, and a hidden one gives up its
    // roles there when drawing is possible. Off screen, only a hide needs the roles handed on,
    // done without any drawing.
    if (menu == stdMenu_state.onScreen)
        stdMenu_DrawElement(element, menu, 1);
    else if (!visible)
        stdMenu_LoseRoles(element, menu, 0);
}

int stdMenu_SendEvent(stdMenuElement* element, stdMenuRec* menu, int code, uintptr_t wParam, intptr_t lParam)
{
    if (!element)
        return 0;
    // INIT reaches hidden and disabled elements too, so each one gets its layout worked out; every
    // other event reaches only visible, enabled elements.
    if (code != STDMENU_EVENT_INIT && (!element->visible || element->disabled))
        return 0;
    const stdMenuTypeHandler* h = stdMenu_Handler(element);
    if (!h || !h->event)
        return 0;
    return h->event(element, menu, code, wParam, lParam);
}

int stdMenu_Click(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick)
{
    if (!element->visible || element->disabled)
        return 0;
    stdMenuClickFn click = element->click;
    if (!click) {
        const stdMenuTypeHandler* h = stdMenu_Handler(element);
        click = h ? h->click : nullptr;
    }
    // With no click function the result is left as it was and returned. With one, its return
    // value, even 0, overwrites menu->result.
    if (click)
        menu->result = click(element, menu, x, y, doubleClick);
    return menu->result;
}

int stdMenu_ButtonClick(stdMenuElement* element, stdMenuRec* menu, int, int, int)
{
    stdMenu_PlaySound(menu->clickSound);
    // A button's result is its id, so a non-zero id ends the modal loop.
    return element->id;
}

int stdMenu_CheckBoxClick(stdMenuElement* element, stdMenuRec* menu, int, int, int)
{
    // Any non-zero value counts as checked and becomes 0; the return of 0 means a check box never
    // ends the loop by itself.
    element->value = element->value ? 0 : 1;
    stdMenu_DrawElement(element, menu, 1);
    return 0;
}

int stdMenu_ListClick(stdMenuElement* element, stdMenuRec* menu, int, int, int doubleClick)
{
    // A single click returns 0 and keeps the menu running; only a double click gives the list's id
    // as the result.
    if (!doubleClick)
        return 0;
    stdMenu_PlaySound(menu->clickSound);
    return element->id;
}

int stdMenu_CanFocus(const stdMenuElement* element)
{
    return element && element->visible && !element->disabled &&
           (element->type == STDMENU_LIST_BOX || element->type == STDMENU_TEXT_BOX);
}

int stdMenu_IsRunning() { return stdMenu_state.modalDepth > 0; }

void stdMenu_SetAbort(int flag) { stdMenu_state.abort = flag; }

// ---------------------------------------------------------------------------

stdFontRec* stdMenu_GetFont(const stdMenuRec* menu, int index)
{
    // The caller keeps index inside the font table; a negative index or a null table gives null.
    return menu->fonts && index >= 0 ? menu->fonts[index] : nullptr;
}

int stdMenu_FontHeight(const stdFontRec* font)
{
    // A font without a first frame measures 0; otherwise that frame's height is the line height.
    if (!font || !font->strip || font->strip->numFrames <= 0 || !font->strip->frames[0])
        return 0;
    return font->strip->frames[0]->format.height;
}

stdBitmap* stdMenu_GetBitmap(const stdMenuRec* menu, int index)
{
    return menu->bitmaps && index >= 0 ? menu->bitmaps[index] : nullptr;
}

tVBuffer* stdMenu_BitmapFrame(const stdBitmap* bitmap, int frame)
{
    if (!bitmap || bitmap->numFrames <= 0 || !bitmap->frames)
        return nullptr;
    // Example: frame 5 of a 3-frame bitmap gives frame 2, and frame -1 gives frame 0.
    return bitmap->frames[std::clamp(frame, 0, bitmap->numFrames - 1)];
}

int stdMenu_Face(const stdMenuElement* element, const stdMenuRec* menu)
{
    // A pressed element the cursor has left shows face 0, not 2.
    if (element != menu->hovered)
        return 0;
    return element == menu->pressed ? 2 : 1;
}

stdRect stdMenu_ElementRect(const stdMenuElement* element)
{
    return stdRect {element->x, element->y, element->width, element->height};
}

stdRect stdMenu_DrawnRect(const stdMenuElement* element)
{
    const int32_t* s = element->state;
    // List and text boxes keep their frame in state words set at INIT: the element widened by 2
    // pixels on each side.
    if (element->type == STDMENU_LIST_BOX)
        return stdRect {s[STDMENU_LIST_FRAME], s[STDMENU_LIST_FRAME + 1], s[STDMENU_LIST_FRAME + 2],
                        s[STDMENU_LIST_FRAME + 3]};
    if (element->type == STDMENU_TEXT_BOX)
        return stdRect {s[STDMENU_TEXT_FRAME], s[STDMENU_TEXT_FRAME + 1], s[STDMENU_TEXT_FRAME + 2],
                        s[STDMENU_TEXT_FRAME + 3]};
    return stdMenu_ElementRect(element);
}
