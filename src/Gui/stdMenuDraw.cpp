// Element drawing and the behaviour of each element type: buttons, labels and
// check boxes; the list box with its arrow rows and paging; the one-line text
// box with its caret; the slider with its track and thumb; and the item store
// that screens bind to list boxes.
#include "Gui/stdMenu.h"

#include "General/stdColor.h"
#include "General/stdCore.h"
#include "Win95/stdInput.h"

#include <algorithm>
#include <cstring>

namespace {

// Draws each element type and gives it its behaviour, working on the draw surface in
// stdMenu_state. Every redraw goes through stdMenu_DrawElement, which picks the element's own draw
// function or its type's, erases by restoring the menu background, presents the drawn rectangle,
// and for a hidden element hands hover, focus and press on. Each type keeps its layout in the
// element's nine state words, filled at INIT; list operations re-run stdMenu_ListLayout before
// reading them, since the bound items may have changed. A list box with more items than rows uses
// its first and last rows as scroll arrows, and the item store frees the texts it owns on clear.
constexpr int kCursorMargin = 16;
// How many pixels the cursor may wander outside a slider during a drag; any further and the value
// goes back to where the press started.
constexpr int kSliderSnapBack = 32;
// Pixels on either side of the thumb that still count as grabbing it on a press.
constexpr int kSliderGrab = 4;

tVBuffer* stdMenu_Surface() { return stdMenu_state.drawSurface; }

int stdMenu_Width(const tVBuffer* b) { return b ? b->format.width : 0; }
int stdMenu_Height(const tVBuffer* b) { return b ? b->format.height : 0; }

// Copies a frame with its key colour transparent, cut to a clip rectangle.
void stdMenu_CopyKeyed(tVBuffer* surface, tVBuffer* frame, int x, int y, const stdRect* clip)
{
    if (!frame)
        return;
    // Clips the frame's rectangle at (x, y) to the clip rectangle, then offsets the source into
    // the frame. Example: a frame 20 wide at x 90 with a clip ending at x 100 copies source x 0,
    // width 10, to x 90.
    int left = x, top = y, right = x + stdMenu_Width(frame), bottom = y + stdMenu_Height(frame);
    if (clip) {
        left = std::max(left, clip->x);
        top = std::max(top, clip->y);
        right = std::min(right, clip->x + clip->width);
        bottom = std::min(bottom, clip->y + clip->height);
    }
    if (right <= left || bottom <= top)
        return;
    const stdRect source {left - x, top - y, right - left, bottom - top};
    stdDisplay_VBufferCopy(surface, frame, left, top, &source, STDVBUFFER_COPY_KEYED);
}

void stdMenu_DrawText(tVBuffer* surface, stdFontRec* font, const stdRect& rect, int flags, const char16_t* text)
{
    // Nothing is drawn without a font or a text.
    if (font && text)
        stdFont_DrawAligned(surface, font, rect.y, &rect, flags, text, STDVBUFFER_COPY_KEYED);
}

int stdMenu_TallestFont(const stdMenuRec* menu, int first, int count)
{
    // Takes the tallest of count consecutive fonts starting at first. Buttons pass their three
    // faces (normal, hovered, pressed) and lists their two (normal, selected), so the element fits
    // its largest face.
    int height = 0;
    for (int i = 0; i < count; i++)
        height = std::max(height, stdMenu_FontHeight(stdMenu_GetFont(menu, first + i)));
    return height;
}

void stdMenu_EraseDrawn(stdMenuElement* element, stdMenuRec* menu, int erase)
{
    // The drawn rectangle of list and text boxes includes the focus frame outside the element, so
    // erasing clears that as well.
    if (erase) {
        const stdRect r = stdMenu_DrawnRect(element);
        stdMenu_RestoreBackground(menu, &r);
    }
}

// ---- list box ---------------------------------------------------------------

int32_t& ListWord(stdMenuElement* e, int word) { return e->state[word]; }

bool stdMenu_ListOverflows(const stdMenuElement* e)
{
    // When the list overflows, rows 0 and rows-1 hold arrows, so only rows-2 items are shown.
    return e->state[STDMENU_LIST_ROWS] < e->state[STDMENU_LIST_COUNT];
}

void stdMenu_ListSelect(stdMenuElement* e, stdMenuRec* menu, int index)
{
    e->value = index;
    stdMenu_ListLayout(e);
    stdMenu_DrawElement(e, menu, 1);
    // The hover sound also marks each change of selection.
    stdMenu_PlaySound(menu->hoverSound);
}

int stdMenu_ListMouseDown(stdMenuElement* e, stdMenuRec* menu)
{
    const int rowHeight = ListWord(e, STDMENU_LIST_ROW_HEIGHT);
    const int rows = ListWord(e, STDMENU_LIST_ROWS);
    // The row height is 0 before INIT or without fonts; returning here avoids dividing by it.
    if (rowHeight <= 0)
        return 0;
    int cx, cy;
    stdMenu_GetCursorPos(&cx, &cy);
    // The 3 is the list's top inset. Example: row height 10, element y 100, cursor y 125 gives row
    // (125-100-3)/10 = 2.
    const int row = (cy - e->y - 3) / rowHeight;
    if (row < 0 || row >= rows)
        return 0;
    // Refreshes the count and first before a row is turned into an item index.
    stdMenu_ListLayout(e);
    int index = ListWord(e, STDMENU_LIST_FIRST) + row;
    // With arrows, the first and last rows page the list and reset the double-click timer, so a
    // quick second arrow click is not taken as a double click. Other rows show item first+row-1,
    // because row 0 is an arrow. Example: first 4 and row 3 select item 6.
    if (stdMenu_ListOverflows(e)) {
        if (row == 0 || row == rows - 1) {
            stdMenu_ListScroll(menu, e, row == 0 ? -1 : 1);
            stdMenu_ResetDoubleClick();
            return 0;
        }
        index--;
    }
    // Rows below the last item hold nothing to select.
    if (index >= ListWord(e, STDMENU_LIST_COUNT))
        return 0;
    stdMenu_ListSelect(e, menu, index);
    return 0;
}

int stdMenu_ListKey(stdMenuElement* e, stdMenuRec* menu, uint32_t vk)
{
    stdMenu_ListLayout(e);
    const int count = ListWord(e, STDMENU_LIST_COUNT);
    const int before = e->value;
    // The y of the selected row, passed to the click function as the click position; with arrows
    // the row sits one row lower. Example: y 100, row height 10, value 7, first 4, overflowing:
    // 100+30+4+10 = 144.
    auto refY = [e]() {
        const int rowHeight = e->state[STDMENU_LIST_ROW_HEIGHT];
        return e->y + rowHeight * (e->value - e->state[STDMENU_LIST_FIRST]) + 4 +
               (stdMenu_ListOverflows(e) ? rowHeight : 0);
    };
    switch (vk) {
    case VK_RETURN:
        // Enter is passed as a double click, so stdMenu_ListClick gives the list's id and ends the
        // loop.
        if (e->click)
            menu->result = e->click(e, menu, e->x + 1, refY(), 1);
        break;
    case VK_ESCAPE:
        // The word is set only for the duration of the call, so a click function can tell Escape
        // from a real click; the call is made as a single click.
        ListWord(e, STDMENU_LIST_ESCAPING) = 1;
        if (e->click)
            menu->result = e->click(e, menu, e->x + 1, refY(), 0);
        ListWord(e, STDMENU_LIST_ESCAPING) = 0;
        break;
    case VK_PRIOR: stdMenu_ListScroll(menu, e, -1); break;
    case VK_NEXT: stdMenu_ListScroll(menu, e, 1); break;
    case VK_UP:
    case VK_DOWN:
        if (count == 0)
            return 0;
        // Up and Down move the selection one item and stop at the ends. An empty list returns
        // first, because the clamp range 0..-1 would be invalid.
        stdMenu_ListSelect(e, menu, std::clamp(e->value + (vk == VK_UP ? -1 : 1), 0, count - 1));
        break;
    default: return 0;
    }
    // Any change of selection, by arrows or paging, is reported to the click function as a single
    // click at the new row.
    if (e->value != before && e->click)
        menu->result = e->click(e, menu, e->x + 1, refY(), 0);
    return 0;
}

void stdMenu_ListDrawArrow(tVBuffer* surface, stdMenuElement* e, stdMenuRec* menu, int which, int row, int frame)
{
    if (!e->bitmapPair)
        return;
    tVBuffer* arrow = stdMenu_BitmapFrame(stdMenu_GetBitmap(menu, e->bitmapPair[which]), frame);
    if (!arrow)
        return;
    const int rowHeight = e->state[STDMENU_LIST_ROW_HEIGHT];
    const int rowY = e->y + 3 + row * rowHeight;
    // Centred in its row and moved right by the 6-pixel text inset. Example: x 50, width 100, a
    // 20x8 arrow, row height 12, row 0 at y 100: drawn at (96, 105).
    stdMenu_CopyKeyed(surface, arrow, e->x + 6 + (e->width - stdMenu_Width(arrow)) / 2,
                      rowY + (rowHeight - stdMenu_Height(arrow)) / 2, nullptr);
}

// ---- text box ---------------------------------------------------------------

// The text's length, never past the buffer's capacity less its terminator.
int stdMenu_TextLength(const stdMenuElement* e)
{
    // For a text box, value is the buffer capacity including the terminator. Example: capacity 17
    // stops counting at 16 even with no terminator in the buffer.
    if (!e->buffer || e->value <= 0)
        return 0;
    int n = 0;
    while (n < e->value - 1 && e->buffer[n])
        n++;
    return n;
}

int& TextCaret(stdMenuElement* e) { return e->state[STDMENU_TEXT_CARET]; }

void stdMenu_TextInit(stdMenuElement* e, stdMenuRec* menu)
{
    // The box grows to the font height plus 3 if it is shorter, and its frame words hold the box
    // widened by 2 pixels on each side.
    const int height = stdMenu_FontHeight(stdMenu_GetFont(menu, e->font)) + 3;
    if (height > e->height)
        e->height = height;
    e->state[STDMENU_TEXT_FRAME] = e->x - 2;
    e->state[STDMENU_TEXT_FRAME + 1] = e->y - 2;
    e->state[STDMENU_TEXT_FRAME + 2] = e->width + 4;
    e->state[STDMENU_TEXT_FRAME + 3] = e->height + 4;
    // A text as long as the buffer or longer is cut so that it ends inside it.
    const int length = stdMenu_TextLength(e);
    // The terminator at the counted length cuts a text that fills the buffer to capacity-1
    // characters; the caret starts after the text.
    if (e->buffer && e->value > 0)
        e->buffer[length] = 0;
    TextCaret(e) = length;
}

bool stdMenu_TextKey(stdMenuElement* e, uint32_t vk)
{
    const int length = stdMenu_TextLength(e);
    int& caret = TextCaret(e);
    // Clamped before each use, so a buffer that has become shorter since the last key leaves no
    // caret past its end.
    caret = std::clamp(caret, 0, length);
    switch (vk) {
    // Returning true asks the caller to redraw; unhandled keys return false and draw nothing.
    case VK_END: caret = length; return true;
    case VK_HOME: caret = 0; return true;
    case VK_LEFT:
        if (caret > 0)
            caret--;
        return true;
    case VK_RIGHT:
        if (caret < length)
            caret++;
        return true;
    case VK_DELETE:
        // Delete removes the character at the caret and leaves the caret where it is.
        if (caret < length)
            stdUtil_WideDelete(e->buffer, caret, 1);
        return true;
    default: return false;
    }
}

void stdMenu_TextChar(stdMenuElement* e, stdMenuRec* menu, char16_t c)
{
    const int length = stdMenu_TextLength(e);
    int& caret = TextCaret(e);
    caret = std::clamp(caret, 0, length);
    // Backspace arrives as a character, since VK_BACK has the backspace code 8; it removes the
    // character before the caret.
    if (c == VK_BACK) {
        if (caret > 0) {
            stdUtil_WideDelete(e->buffer, caret - 1, 1);
            caret--;
        }
        return;
    }
    // Characters the font cannot draw are dropped, and so is any character once the text fills
    // capacity-1. Example: capacity 17 with 16 characters inserts nothing.
    if (!stdFont_HasChar(stdMenu_GetFont(menu, e->font), c) || length >= e->value - 1)
        return;
    const char16_t text[2] = {c, 0};
    stdUtil_WideInsert(e->buffer, e->value, caret, text);
    caret = std::min(caret + 1, e->value - 1);
}

// ---- slider -----------------------------------------------------------------

struct SliderGeometry {
    int trackWidth, trackHeight, thumbWidth, travel, maximum;
};

// Measures the track and thumb frames of the given frame index; without a track bitmap the
// element's own size is used. Travel is how far the thumb can move, and the maximum comes from the
// union, clamped to 0..INT32_MAX.
SliderGeometry stdMenu_SliderGeometry(const stdMenuElement* e, const stdMenuRec* menu, int frame)
{
    SliderGeometry g {};
    tVBuffer* track = nullptr;
    tVBuffer* thumb = nullptr;
    if (e->bitmapPair) {
        track = stdMenu_BitmapFrame(stdMenu_GetBitmap(menu, e->bitmapPair[0]), frame);
        thumb = stdMenu_BitmapFrame(stdMenu_GetBitmap(menu, e->bitmapPair[1]), frame);
    }
    g.trackWidth = track ? stdMenu_Width(track) : e->width;
    g.trackHeight = track ? stdMenu_Height(track) : e->height;
    g.thumbWidth = stdMenu_Width(thumb);
    g.travel = g.trackWidth - g.thumbWidth;
    g.maximum = (int)std::clamp<intptr_t>(e->maximum, 0, INT32_MAX);
    return g;
}

int stdMenu_SliderOffset(const SliderGeometry& g, int value)
{
    if (g.maximum <= 0)
        return 0;
    // Thumb offset travel*value/maximum, computed in 64 bits. Example: travel 80, maximum 10,
    // value 3 gives 24.
    return (int)((int64_t)g.travel * std::clamp(value, 0, g.maximum) / g.maximum);
}

int stdMenu_SliderMouse(stdMenuElement* e, stdMenuRec* menu, int code)
{
    // Moves count only during a drag. A press starts a drag only when it lands on the thumb or
    // within kSliderGrab pixels of it.
    if (code == STDMENU_EVENT_MOUSEMOVE && !e->state[STDMENU_SLIDER_DRAGGING])
        return 0;
    const SliderGeometry g = stdMenu_SliderGeometry(e, menu, 0);
    int cx, cy;
    stdMenu_GetCursorPos(&cx, &cy);
    const int before = e->value;
    const int trackLeft = e->x + (e->width - g.trackWidth) / 2;
    if (code == STDMENU_EVENT_MOUSEDOWN) {
        // Remembers the starting value for the snap-back below.
        e->state[STDMENU_SLIDER_START] = e->value;
        const int thumbX = trackLeft + stdMenu_SliderOffset(g, e->value);
        e->state[STDMENU_SLIDER_DRAGGING] = cx >= thumbX - kSliderGrab && cx < thumbX + g.thumbWidth + kSliderGrab;
    }
    const bool farAway = cx < e->x - kSliderSnapBack || cx >= e->x + e->width + kSliderSnapBack ||
                         cy < e->y - kSliderSnapBack || cy >= e->y + e->height + kSliderSnapBack;
    // Otherwise the value follows the cursor, and a press anywhere on the track jumps there even
    // when it misses the thumb. Example: track left 100, travel 80, maximum 10, cursor at 124
    // gives 24*10/80 = 3.
    if (farAway)
        e->value = e->state[STDMENU_SLIDER_START];
    else if (g.travel > 0)
        e->value = (int)std::clamp<int64_t>((int64_t)(cx - trackLeft) * g.maximum / g.travel, 0, g.maximum);
    if (e->value != before)
        stdMenu_DrawElement(e, menu, 1);
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------

void stdMenu_DrawElement(stdMenuElement* element, stdMenuRec* menu, int erase)
{
    if (!stdMenu_CanDraw())
        return;
    int cx, cy;
    stdMenu_GetCursorPos(&cx, &cy);
    // The cursor is hidden while drawing when it lies within kCursorMargin pixels of the element,
    // and shown again at the end.
    const bool hideCursor = cx >= element->x - kCursorMargin && cx <= element->x + element->width + kCursorMargin &&
                            cy >= element->y - kCursorMargin && cy <= element->y + element->height + kCursorMargin;
    if (hideCursor)
        stdInput_ShowCursor(0);
    if (element->visible) {
        stdMenuDrawFn draw = element->draw;
        // The element's own draw function takes the place of its type's.
        if (!draw && element->type >= 0 && element->type < 8)
            draw = stdMenuTypeHandlers[element->type].draw;
        if (draw && element->disabled) {
            // Drawn without its hover or press look; the hover itself stays.
            stdMenuElement* hovered = menu->hovered;
            menu->hovered = nullptr;
            draw(element, menu, stdMenu_Surface(), erase);
            // hovered is restored only if the draw function did not set a new one.
            if (!menu->hovered)
                menu->hovered = hovered;
        } else if (draw) {
            draw(element, menu, stdMenu_Surface(), erase);
        }
    } else if (erase) {
        // A hidden element is only erased, and only when erasing.
        stdMenu_EraseDrawn(element, menu, 1);
    }
    if (erase) {
        // List and text boxes draw their focus frame outside the element.
        const stdRect r = stdMenu_DrawnRect(element);
        // Only an erasing draw presents its rectangle; a non-erasing draw leaves presenting to its
        // caller.
        stdMenu_Present(menu, &r);
    }
    if (!element->visible)
        stdMenu_LoseRoles(element, menu, 1);
    if (hideCursor)
        stdInput_ShowCursor(1);
}

void stdMenu_LoseRoles(stdMenuElement* element, stdMenuRec* menu, int redraw)
{
    if (menu->hovered == element)
        menu->hovered = nullptr;
    if (menu->focused == element) {
        // Counts the elements up to the sentinel so the search below can wrap around.
        int n = 0;
        while (menu->elements[n].type != STDMENU_END)
            n++;
        const int at = (int)(element - menu->elements);
        // Searches the elements after this one, wrapping, and never the element itself. Example:
        // with 5 elements and element 3 hidden, it tries 4, 0, 1, 2.
        for (int k = 1; k < n; k++) {
            stdMenuElement* next = &menu->elements[(at + k) % n];
            if (stdMenu_CanFocus(next)) {
                menu->focused = next;
                if (redraw) {
                    // The old element is redrawn first, without its focus frame, then the new
                    // focus with its frame.
                    stdMenu_DrawElement(element, menu, 1);
                    stdMenu_DrawElement(next, menu, 1);
                }
                break;
            }
        }
    }
    if (menu->pressed == element)
        menu->pressed = nullptr;
}

void stdMenu_RestoreBackground(stdMenuRec* menu, const stdRect* rect)
{
    if (!menu->background || !stdMenu_Surface())
        return;
    // Clipped to the background's size and copied to the same position, so the background is laid
    // out in screen coordinates.
    const int left = std::max(rect->x, 0), top = std::max(rect->y, 0);
    const int right = std::min(rect->x + rect->width, stdMenu_Width(menu->background));
    const int bottom = std::min(rect->y + rect->height, stdMenu_Height(menu->background));
    if (right <= left || bottom <= top)
        return;
    const stdRect source {left, top, right - left, bottom - top};
    stdDisplay_VBufferCopy(stdMenu_Surface(), menu->background, left, top, &source, 0);
}

void stdMenu_DrawRectOutline(tVBuffer* surface, const stdRect* rect, uint32_t color)
{
    if (!surface || !rect)
        return;
    int x = rect->x, y = rect->y, width = rect->width, height = rect->height;
    // Cuts the rectangle to the surface on all four sides before locking it.
    if (x < 0) {
        width += x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        y = 0;
    }
    width = std::min(width, surface->format.width - x);
    height = std::min(height, surface->format.height - y);
    if (width <= 0 || height <= 0 || !stdDisplay_VBufferLock(surface))
        return;
    const int bpp = surface->format.colorFormat.bpp;
    // Pixels are written low byte first, and only for 8- and 16-bit surfaces; other depths lock
    // and unlock the surface without drawing.
    const int bytes = bpp / 8;
    auto put = [&](int px, int py) {
        uint8_t* p = surface->pixels + (size_t)py * surface->format.pitch + (size_t)px * bytes;
        if (bytes == 2) {
            p[0] = (uint8_t)color;
            p[1] = (uint8_t)(color >> 8);
        } else if (bytes == 1) {
            p[0] = (uint8_t)color;
        }
    };
    for (int i = 0; i < width; i++) {
        put(x + i, y);
        put(x + i, y + height - 1);
    }
    for (int j = 0; j < height; j++) {
        put(x, y + j);
        put(x + width - 1, y + j);
    }
    stdDisplay_VBufferUnlock(surface);
}

// ---- buttons, labels, check boxes ------------------------------------------

int stdMenu_TextButtonEvent(stdMenuElement* element, stdMenuRec* menu, int code, uintptr_t, intptr_t)
{
    if (code == STDMENU_EVENT_INIT)
        element->height = std::max(element->height, stdMenu_TallestFont(menu, element->font, 3));
    return 0;
}

void stdMenu_TextButtonDraw(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase)
{
    stdMenu_EraseDrawn(element, menu, erase);
    // The font index is font plus face, so the button's normal, hovered and pressed fonts sit next
    // to each other in the menu's table.
    stdMenu_DrawText(surface, stdMenu_GetFont(menu, element->font + stdMenu_Face(element, menu)),
                     stdMenu_ElementRect(element), element->value, element->text);
}

int stdMenu_PictureButtonEvent(stdMenuElement* element, stdMenuRec* menu, int code, uintptr_t, intptr_t)
{
    if (code != STDMENU_EVENT_INIT)
        return 0;
    // A picture button's value is its bitmap index.
    const stdBitmap* bitmap = stdMenu_GetBitmap(menu, element->value);
    const tVBuffer* frame = stdMenu_BitmapFrame(bitmap, 0);
    if (!frame)
        return 0;
    // A negative position or size takes the bitmap's stored position or its first frame's size.
    if (element->x < 0)
        element->x = bitmap->xPos;
    if (element->y < 0)
        element->y = bitmap->yPos;
    if (element->width < 0)
        element->width = frame->format.width;
    if (element->height < 0)
        element->height = frame->format.height;
    return 0;
}

void stdMenu_PictureButtonDraw(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase)
{
    stdMenu_EraseDrawn(element, menu, erase);
    // Frames 0, 1 and 2 show normal, hovered and pressed; a bitmap with fewer frames shows its
    // last.
    tVBuffer* frame = stdMenu_BitmapFrame(stdMenu_GetBitmap(menu, element->value), stdMenu_Face(element, menu));
    const stdRect clip = stdMenu_ElementRect(element);
    stdMenu_CopyKeyed(surface, frame, element->x, element->y, &clip);
}

void stdMenu_LabelDraw(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase)
{
    stdMenu_EraseDrawn(element, menu, erase);
    stdMenu_DrawText(surface, stdMenu_GetFont(menu, element->font), stdMenu_ElementRect(element), element->value,
                     element->text);
}

void stdMenu_CheckBoxDraw(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase)
{
    stdMenu_EraseDrawn(element, menu, erase);
    // Frame 1 of the menu's check bitmap shows a checked box, frame 0 an unchecked one. The
    // picture is centred vertically, and the text starts 4 pixels to its right.
    tVBuffer* picture = stdMenu_BitmapFrame(stdMenu_GetBitmap(menu, menu->checkBitmap), element->value ? 1 : 0);
    const int pictureWidth = stdMenu_Width(picture);
    stdMenu_CopyKeyed(surface, picture, element->x, element->y + (element->height - stdMenu_Height(picture)) / 2,
                      nullptr);
    if (!element->text)
        return;
    const int left = element->x + pictureWidth + 4;
    const stdRect textRect {left, element->y, element->x + element->width - left, element->height};
    stdFontRec* font = stdMenu_GetFont(menu, element->font + (menu->hovered == element ? 1 : 0));
    stdMenu_DrawText(surface, font, textRect, STDMENU_ALIGN_VCENTER, element->text);
}

// ---- list box ---------------------------------------------------------------

int stdMenu_ListEvent(stdMenuElement* element, stdMenuRec* menu, int code, uintptr_t wParam, intptr_t)
{
    int32_t* s = element->state;
    switch (code) {
    case STDMENU_EVENT_INIT: {
        // Rows are whole rows after the 3-pixel inset, and the height is cut to fit them. Example:
        // height 50, row height 10: 4 rows, height 46, frame x-2, y-2, width+4, 50.
        const int rowHeight = stdMenu_TallestFont(menu, element->font, 2);
        const int rows = rowHeight > 0 ? std::max((element->height - 3) / rowHeight, 0) : 0;
        s[STDMENU_LIST_ROW_HEIGHT] = rowHeight;
        s[STDMENU_LIST_ROWS] = rows;
        element->height = rowHeight * rows + 6;
        s[STDMENU_LIST_FRAME] = element->x - 2;
        s[STDMENU_LIST_FRAME + 1] = element->y - 2;
        s[STDMENU_LIST_FRAME + 2] = element->width + 4;
        s[STDMENU_LIST_FRAME + 3] = element->height + 4;
        stdMenu_ListLayout(element);
        return 0;
    }
    case STDMENU_EVENT_MOUSEDOWN: return stdMenu_ListMouseDown(element, menu);
    case STDMENU_EVENT_KEYDOWN: return stdMenu_ListKey(element, menu, (uint32_t)wParam);
    default: return 0;
    }
}

void stdMenu_ListLayout(stdMenuElement* element)
{
    int32_t* s = element->state;
    int count = 0;
    if (element->items)
        while (element->items[count].text)
            count++;
    s[STDMENU_LIST_COUNT] = count;
    // A negative selection becomes 0, and one past the end becomes count-1, which is -1 for an
    // empty list.
    element->value = element->value >= 0 ? std::min(element->value, count - 1) : 0;
    const int rows = s[STDMENU_LIST_ROWS];
    int first = s[STDMENU_LIST_FIRST];
    if (rows >= count) {
        first = 0;
    } else {
        // With arrows only rows-2 items show, so first is kept between 0 and count-rows+2 and
        // moved until value lies in first..first+rows-3. Example: rows 6, count 20, value 10,
        // first 0: first climbs to 7.
        first = first < 0 ? 0 : std::min(first, count - rows + 2);
        while (element->value < first)
            first--;
        while (element->value >= first + rows - 2)
            first++;
    }
    s[STDMENU_LIST_FIRST] = first;
}

void stdMenu_ListDraw(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase)
{
    stdMenu_EraseDrawn(element, menu, erase);
    const stdRect frame = stdMenu_DrawnRect(element);
    const stdRect own = stdMenu_ElementRect(element);
    // The outer frame marks focus; the element's own outline is always drawn.
    if (menu->focused == element)
        stdMenu_DrawRectOutline(surface, &frame, menu->frameColor);
    stdMenu_DrawRectOutline(surface, &own, menu->frameColor);
    stdMenu_ListLayout(element);
    const int32_t* s = element->state;
    const int count = s[STDMENU_LIST_COUNT], rows = s[STDMENU_LIST_ROWS], first = s[STDMENU_LIST_FIRST];
    const int rowHeight = s[STDMENU_LIST_ROW_HEIGHT];
    if (count == 0)
        return;
    const bool overflow = stdMenu_ListOverflows(element);
    int firstRow = 0, lastRow = rows - 1;
    if (overflow) {
        const int dir = stdMenu_state.listScrollDirection;
        // An arrow shows frame 0 when nothing lies that way, 2 while the list is paging that way,
        // and 1 otherwise; lastShown is the last item on view.
        const int upFrame = first == 0 ? 0 : (dir == -1 ? 2 : 1);
        const int lastShown = first + rows - 3;
        const int downFrame = lastShown >= count - 1 ? 0 : (dir == 1 ? 2 : 1);
        stdMenu_ListDrawArrow(surface, element, menu, 0, 0, upFrame);
        stdMenu_ListDrawArrow(surface, element, menu, 1, rows - 1, downFrame);
        firstRow = 1;
        lastRow = rows - 2;
    }
    for (int row = firstRow; row <= lastRow; row++) {
        const int index = first + row - firstRow;
        if (index < 0 || index >= count)
            break;
        // The selected item is drawn with the next font in the table.
        stdFontRec* font = stdMenu_GetFont(menu, element->font + (index == element->value ? 1 : 0));
        if (font)
            stdFont_DrawTabbed(surface, font, element->x + 6, element->y + 3 + row * rowHeight, element->width - 6,
                               menu->tabStops, element->items[index].text, STDVBUFFER_COPY_KEYED);
    }
}

void stdMenu_ListScroll(stdMenuRec* menu, stdMenuElement* element, int direction)
{
    stdMenu_ListLayout(element);
    int32_t* s = element->state;
    const int rows = s[STDMENU_LIST_ROWS];
    // A list whose items all fit has nothing to page through.
    if (rows >= s[STDMENU_LIST_COUNT])
        return;
    stdMenu_PlaySound(menu->hoverSound);
    // Pages rows-3 steps, at least 1, moving selection and first together one step at a time and
    // redrawing each step so the list is seen to scroll. Example: 6 rows page up to 3 steps.
    const int steps = std::max(rows - 3, 1);
    bool moved = false;
    for (int step = 0; step < steps; step++) {
        const int selection = element->value;
        const int first = s[STDMENU_LIST_FIRST];
        element->value += direction;
        s[STDMENU_LIST_FIRST] += direction;
        stdMenu_ListLayout(element);
        // If layout pulled first back to where it was, the end has been reached: the step's
        // selection is undone and paging stops.
        if (s[STDMENU_LIST_FIRST] == first) {
            element->value = selection;
            break;
        }
        moved = true;
        stdMenu_state.listScrollDirection = direction;
        stdMenu_DrawElement(element, menu, 1);
    }
    if (!moved) {
        // If no step moved, the selection goes to the edge instead, first when going up or
        // first+rows-1 when going down, and layout clamps it.
        element->value = direction < 0 ? s[STDMENU_LIST_FIRST] : s[STDMENU_LIST_FIRST] + rows - 1;
        stdMenu_ListLayout(element);
    }
    // The direction is cleared so the final draw shows the arrows in their plain frames.
    stdMenu_state.listScrollDirection = 0;
    stdMenu_DrawElement(element, menu, 1);
}

// ---- text box ---------------------------------------------------------------

int stdMenu_TextBoxEvent(stdMenuElement* element, stdMenuRec* menu, int code, uintptr_t wParam, intptr_t)
{
    switch (code) {
    case STDMENU_EVENT_INIT: stdMenu_TextInit(element, menu); return 0;
    case STDMENU_EVENT_KEYDOWN:
        // Only keys that stdMenu_TextKey handled cause a redraw.
        if (element->buffer && stdMenu_TextKey(element, (uint32_t)wParam))
            stdMenu_DrawElement(element, menu, 1);
        return 0;
    case STDMENU_EVENT_CHAR:
        if (element->buffer)
            stdMenu_TextChar(element, menu, (char16_t)wParam);
        // Every character redraws the box, even one that was dropped.
        stdMenu_DrawElement(element, menu, 1);
        return 0;
    default: return 0;
    }
}

void stdMenu_TextBoxDraw(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase)
{
    stdMenu_EraseDrawn(element, menu, erase);
    const stdRect frame = stdMenu_DrawnRect(element);
    const stdRect own = stdMenu_ElementRect(element);
    const bool focused = menu->focused == element;
    if (focused)
        stdMenu_DrawRectOutline(surface, &frame, menu->frameColor);
    stdMenu_DrawRectOutline(surface, &own, menu->frameColor);
    stdFontRec* font = stdMenu_GetFont(menu, element->font);
    if (!font || !element->buffer)
        return;
    const char16_t* text = element->buffer;
    const int length = stdMenu_TextLength(element);
    const int caret = std::clamp(TextCaret(element), 0, length);
    int first = element->state[STDMENU_TEXT_FIRST];
    // first is the first character shown. When the caret sits at the left edge, the view starts
    // again from 0 to show as much as possible before the caret.
    if (first == caret)
        first = 0;
    if (caret < first)
        first = caret;
    first = std::clamp(first, 0, length);
    // first moves on until the text from first up to and including the character after the caret
    // fits in width-6.
    while (first < caret && stdFont_TextWidthN(font, text + first, caret - first + 1) > element->width - 6)
        first++;
    element->state[STDMENU_TEXT_FIRST] = first;
    stdFont_Draw(surface, font, element->x + 3, element->y + 3, element->width - 3, text + first,
                 STDVBUFFER_COPY_KEYED);
    if (!focused)
        return;
    const int caretX = element->x + 3 + stdFont_TextWidthN(font, text + first, caret - first);
    // The caret is drawn only inside the box, one pixel wide and height-5 tall.
    if (caretX + 1 < element->x + element->width) {
        const stdRect line {caretX, element->y + 3, 1, element->height - 5};
        if (line.height > 0)
            stdDisplay_VBufferFill(surface, menu->caretColor, &line);
    }
}

// ---- slider -----------------------------------------------------------------

int stdMenu_SliderEvent(stdMenuElement* element, stdMenuRec* menu, int code, uintptr_t wParam, intptr_t)
{
    switch (code) {
    // INIT ends any drag left over from before.
    case STDMENU_EVENT_INIT: element->state[STDMENU_SLIDER_DRAGGING] = 0; return 0;
    case STDMENU_EVENT_MOUSEDOWN:
    case STDMENU_EVENT_MOUSEMOVE: return stdMenu_SliderMouse(element, menu, code);
    case STDMENU_EVENT_KEYDOWN: {
        if (wParam != VK_LEFT && wParam != VK_RIGHT)
            return 0;
        const SliderGeometry g = stdMenu_SliderGeometry(element, menu, 0);
        // Arrow keys step the value by 1 within 0..maximum.
        element->value = std::clamp(element->value + (wParam == VK_LEFT ? -1 : 1), 0, g.maximum);
        stdMenu_DrawElement(element, menu, 1);
        return 0;
    }
    default: return 0;
    }
}

void stdMenu_SliderDraw(stdMenuElement* element, stdMenuRec* menu, tVBuffer* surface, int erase)
{
    stdMenu_EraseDrawn(element, menu, erase);
    if (!element->bitmapPair)
        return;
    // Frame 1 of the track and thumb shows the hovered look.
    const int frame = menu->hovered == element ? 1 : 0;
    const stdBitmap* thumbBitmap = stdMenu_GetBitmap(menu, element->bitmapPair[1]);
    tVBuffer* track = stdMenu_BitmapFrame(stdMenu_GetBitmap(menu, element->bitmapPair[0]), frame);
    tVBuffer* thumb = stdMenu_BitmapFrame(thumbBitmap, frame);
    if (!track || !thumb)
        return;
    const SliderGeometry g = stdMenu_SliderGeometry(element, menu, frame);
    const stdRect clip = stdMenu_ElementRect(element);
    const int trackX = element->x + (element->width - g.trackWidth) / 2;
    const int trackY = element->y + (element->height - g.trackHeight) / 2;
    stdMenu_CopyKeyed(surface, track, trackX, trackY, &clip);
    // The thumb is placed by its bitmap's stored offset plus the value's offset along the track.
    stdMenu_CopyKeyed(surface, thumb, trackX + thumbBitmap->xPos + stdMenu_SliderOffset(g, element->value),
                      trackY + thumbBitmap->yPos, &clip);
}

// ---- the item store ---------------------------------------------------------

int stdMenu_ListInit(stdMenuList* list, int initialCapacity, int ownsCopies)
{
    list->ownsCopies = ownsCopies;
    return Darray_Init(&list->items, (int32_t)sizeof(stdMenuListItem), initialCapacity);
}

namespace {

int stdMenu_ListAppend(stdMenuList* list, char16_t* text, int id)
{
    auto* item = static_cast<stdMenuListItem*>(Darray_NewEntry(&list->items));
    if (!item)
        return 0;
    item->text = text;
    item->id = id;
    return 1;
}

} // namespace

int stdMenu_ListAdd(stdMenuList* list, const char16_t* text, int id)
{
    // Without ownership the caller's pointer is stored as it is, so the text must outlive the
    // store. A null text is stored too, and the rows of a bound list end at the first null text.
    if (!list->ownsCopies || !text)
        return stdMenu_ListAppend(list, const_cast<char16_t*>(text), id);
    const size_t length = stdUtil_WideLength(text);
    // Allocates 2 bytes per character plus the terminator. Example: a length of 5 needs 12 bytes.
    auto* copy = static_cast<char16_t*>(stdPlatform_pHS->alloc(length * 2 + 2));
    if (!copy)
        return 0;
    std::memcpy(copy, text, length * 2 + 2);
    if (stdMenu_ListAppend(list, copy, id))
        return 1;
    // The copy is freed again if appending fails, so a failed add keeps nothing.
    stdPlatform_pHS->free(copy);
    return 0;
}

int stdMenu_ListAddNarrow(stdMenuList* list, const char* text, int id)
{
    char16_t* copy = nullptr;
    // A null text is appended as null; otherwise a new wide copy is made, and it is freed if
    // appending fails.
    if (text) {
        copy = stdUtil_DupCharToWide(text);
        if (!copy)
            return 0;
    }
    if (stdMenu_ListAppend(list, copy, id))
        return 1;
    if (copy)
        stdPlatform_pHS->free(copy);
    return 0;
}

void stdMenu_ListBind(stdMenuElement* element, stdMenuList* list)
{
    // Stores the store's current data pointer; a later change of that pointer is not seen until
    // the list is bound again.
    element->items = static_cast<stdMenuListItem*>(list->items.data);
}

stdMenuListItem* stdMenu_ListGetItem(stdMenuList* list, int index)
{
    if (index < 0 || index >= list->items.count)
        return nullptr;
    return static_cast<stdMenuListItem*>(list->items.data) + index;
}

const char16_t* stdMenu_ListGetText(stdMenuList* list, int index)
{
    const stdMenuListItem* item = stdMenu_ListGetItem(list, index);
    return item ? item->text : nullptr;
}

int stdMenu_ListGetId(stdMenuList* list, int index)
{
    const stdMenuListItem* item = stdMenu_ListGetItem(list, index);
    return item ? item->id : 0;
}

void stdMenu_ListClear(stdMenuList* list)
{
    // Texts are freed only when the store owns copies; the array is then emptied.
    if (list->ownsCopies)
        for (int i = 0; i < list->items.count; i++)
            if (char16_t* text = static_cast<stdMenuListItem*>(list->items.data)[i].text)
                stdPlatform_pHS->free(text);
    Darray_Clear(&list->items);
}

void stdMenu_ListFree(stdMenuList* list)
{
    // Clears first so owned texts are freed before the array storage goes.
    stdMenu_ListClear(list);
    Darray_Free(&list->items);
}
