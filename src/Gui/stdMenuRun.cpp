// The modal menu loop and the menus' input: preparing and drawing a menu,
// the window-message handler (hover, clicks and double clicks, Enter,
// Escape, Tab, hot keys, focus, keys and characters for the focused
// element), presenting, the cursor, the hover-sound cache, and suspend and
// resume of the display while a menu is shown.
#include "Gui/stdMenu.h"

#include "General/stdCore.h"
#include "Platform/platClock.h"
#include "Win95/stdInput.h"
#include "Win95/stdWinUtil.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kPaletteWaitMs = 100;
// Selects bits 16 to 23 of a key message's lParam, its scan code. A key that a menu consumes
// stores its scan code in lastScanCode, so the WM_CHAR that the same key produces is dropped.
constexpr uint32_t kScanCodeMask = 0xFF0000;

// True only when the display is open, a device is set and that device reports full screen. This
// choice decides both how Present shows a frame and where the cursor position is read from.
bool stdMenu_FullScreenDevice()
{
    return stdDisplay_bOpen && stdDisplay_pCurDevice && stdDisplay_pCurDevice->caps.bFullScreen;
}

// Something reached the visible page: the stand-in shows it, as the
// hardware's primary surface did by itself.
void stdMenu_ShowFront(tVBuffer* front)
{
    if (front && front->kind == STDVBUFFER_SURFACE)
        platDisplay_PresentSurface(front->surface);
}

// The cursor's display counter driven to exactly `target` through the
// input layer's show and hide calls.
void stdMenu_DriveCursor(int target)
{
    // The first call shows the cursor for a target of 0 or more and hides it otherwise. The loops
    // then step the returned count one call at a time until it equals the target. For example, a
    // target of -1 and a first result of 0 needs one more hide.
    int count = stdInput_ShowCursor(target >= 0 ? 1 : 0);
    while (count < target)
        count = stdInput_ShowCursor(1);
    while (count > target)
        count = stdInput_ShowCursor(0);
}

// Visible means a counter of exactly 0 and hidden means exactly -1, whatever the counter was
// before.
void stdMenu_ApplyCursorVisibility() { stdMenu_DriveCursor(stdMenu_state.cursorVisible ? 0 : -1); }

// A sum of the first 768 bytes, each weighted by its index, so the same bytes in another order
// usually give another sum. Prepare uses it only to detect that the palette changed.
uint32_t stdMenu_PaletteChecksum(const uint8_t* palette)
{
    uint32_t sum = 0;
    for (uint32_t i = 0; i < 768; i++)
        sum += i * palette[i];
    return sum;
}

} // namespace

// Nothing happens, not even recording onScreen, when drawing isn't possible. Otherwise the menu is
// drawn in full: background at 0,0, then each element up to STDMENU_END, then a full-screen
// present.
void stdMenu_Redraw(stdMenuRec* menu)
{
    if (!stdMenu_CanDraw())
        return;
    stdMenu_state.onScreen = menu;
    // The single hide here is not matched by a show. ApplyCursorVisibility afterwards drives the
    // counter back to the wanted value.
    stdInput_ShowCursor(0);
    stdDisplay_SetPalette(stdMenu_state.palette);
    if (menu->background)
        stdDisplay_VBufferCopy(stdMenu_state.drawSurface, menu->background, 0, 0, nullptr, 0);
    for (stdMenuElement* e = menu->elements; e && e->type != STDMENU_END; e++)
        stdMenu_DrawElement(e, menu, 0);
    stdMenu_Present(menu, nullptr);
    stdMenu_ApplyCursorVisibility();
}

namespace {

// Reference counted. Only the first install adds the window handler and replaces the suspend and
// resume handlers, saving the old ones for the last Uninstall to restore. Nested runs therefore
// share one installation.
void stdMenu_Install()
{
    if (stdMenu_state.installCount == 0) {
        stdWinApp_AddMsgHandler(stdMenu_WindowProc);
        stdWinApp_GetSuspendResume(&stdMenu_state.savedSuspend, &stdMenu_state.savedResume);
        stdWinApp_SetSuspendResume(stdMenu_OnSuspend, stdMenu_OnResume);
    }
    stdMenu_state.installCount++;
}

// A close without a matching open leaves the count at zero.
void stdMenu_Uninstall()
{
    if (stdMenu_state.installCount <= 0)
        return;
    if (--stdMenu_state.installCount == 0) {
        stdWinApp_RemoveMsgHandler(stdMenu_WindowProc);
        stdWinApp_SetSuspendResume(stdMenu_state.savedSuspend, stdMenu_state.savedResume);
    }
}

// Counts elements before STDMENU_END. A menu with no element array counts 0.
int stdMenu_ElementCount(const stdMenuRec* menu)
{
    int n = 0;
    while (menu->elements && menu->elements[n].type != STDMENU_END)
        n++;
    return n;
}

// A null element is unusable, so unset enter, escape or hovered elements can be passed directly.
bool stdMenu_Usable(const stdMenuElement* e) { return e && e->visible && !e->disabled; }

// A half-open rectangle: an element at x 10 with width 5 covers x 10 to 14.
bool stdMenu_Contains(const stdMenuElement* e, int x, int y)
{
    return x >= e->x && x < e->x + e->width && y >= e->y && y < e->y + e->height;
}

bool stdMenu_HoverSoundType(int32_t type)
{
    // Depends on the element type order: types from 0 up to STDMENU_SLIDER qualify, except labels
    // and custom elements.
    return type != STDMENU_LABEL && type != STDMENU_CUSTOM && type >= 0 && type <= STDMENU_SLIDER;
}

// The focus search: from the element after the focused one (or after the
// first when none is), wrapping, stopping before the start again.
void stdMenu_FocusStep(stdMenuRec* menu, int step)
{
    const int n = stdMenu_ElementCount(menu);
    if (n == 0)
        return;
    const int begin = menu->focused ? (int)(menu->focused - menu->elements) : 0;
    for (int k = 1; k < n; k++) {
        // The double modulo keeps backward steps in range. With n 4, begin 0, step -1 and k 1, (-1
        // % 4 + 4) % 4 gives 3. At most n-1 other elements are tried, and if none can take focus,
        // the focus is unchanged.
        stdMenuElement* e = &menu->elements[((begin + step * k) % n + n) % n];
        if (stdMenu_CanFocus(e)) {
            stdMenu_SetFocus(menu, e);
            return;
        }
    }
}

// Acts as a single click one pixel inside the element's corner, never as a double click. It
// returns 1 to report the key as handled.
int stdMenu_ConsumeClick(stdMenuRec* menu, stdMenuElement* element, intptr_t lParam)
{
    stdMenu_Click(element, menu, element->x + 1, element->y + 1, 0);
    stdMenu_state.lastScanCode = (int32_t)(lParam & kScanCodeMask);
    return 1;
}

// Order of precedence: Enter, Escape, Tab, then hot keys in element order. Only a key none of
// these took is forwarded to the focused element. That path returns 0 and clears lastScanCode so
// its character passes.
int stdMenu_KeyDown(stdMenuRec* menu, uintptr_t wParam, intptr_t lParam)
{
    const uint32_t vk = (uint32_t)wParam;
    if (vk == VK_SHIFT || vk == VK_LSHIFT || vk == VK_RSHIFT)
        stdMenu_state.shift = 1;
    if (vk == VK_RETURN && stdMenu_Usable(menu->enterElement))
        return stdMenu_ConsumeClick(menu, menu->enterElement, lParam);
    if (vk == VK_ESCAPE && stdMenu_Usable(menu->escapeElement))
        return stdMenu_ConsumeClick(menu, menu->escapeElement, lParam);
    if (vk == VK_TAB) {
        if (stdMenu_state.shift)
            stdMenu_FocusPrev(menu);
        else
            stdMenu_FocusNext(menu);
        // Tab is consumed even when no other element could take focus.
        stdMenu_state.lastScanCode = (int32_t)(lParam & kScanCodeMask);
        return 1;
    }
    for (stdMenuElement* e = menu->elements; e && e->type != STDMENU_END; e++)
        if (e->hotkey != 0 && (uint32_t)e->hotkey == vk && stdMenu_Usable(e))
            return stdMenu_ConsumeClick(menu, e, lParam);
    stdMenu_state.lastScanCode = -1;
    stdMenu_SendEvent(menu->focused, menu, STDMENU_EVENT_KEYDOWN, wParam, lParam);
    return 0;
}

// Each axis must be strictly within STDMENU_DOUBLE_CLICK_PIXELS of the last click, and the time
// strictly within STDMENU_DOUBLE_CLICK_MS. ResetDoubleClick's time of 0 rules out a match once the
// clock has passed that interval.
bool stdMenu_IsDoubleClick(uint32_t now, int x, int y)
{
    const stdMenuState& s = stdMenu_state;
    return s.lastClickX - STDMENU_DOUBLE_CLICK_PIXELS < x && x < s.lastClickX + STDMENU_DOUBLE_CLICK_PIXELS &&
           s.lastClickY - STDMENU_DOUBLE_CLICK_PIXELS < y && y < s.lastClickY + STDMENU_DOUBLE_CLICK_PIXELS &&
           now < s.lastClickTime + STDMENU_DOUBLE_CLICK_MS;
}

void stdMenu_ButtonUp(stdMenuRec* menu)
{
    if (!menu->pressed)
        return;
    // A click counts only when the button is released over the element it went down on. Only such
    // clicks update the stored position and time for the next double-click test.
    if (menu->pressed == menu->hovered) {
        const uint32_t now = platClock_GetTicks();
        int x, y;
        stdMenu_GetCursorPos(&x, &y);
        const int doubleClick = stdMenu_IsDoubleClick(now, x, y) ? 1 : 0;
        stdMenu_state.lastClickX = x;
        stdMenu_state.lastClickY = y;
        stdMenu_state.lastClickTime = now;
        stdMenu_Click(menu->hovered, menu, x, y, doubleClick);
    }
    // The pressed element is read again after the click rather than reused. It is cleared before
    // redrawing so the element draws without its pressed look.
    if (menu->pressed) {
        stdMenuElement* released = menu->pressed;
        menu->pressed = nullptr;
        if (released->visible)
            stdMenu_DrawElement(released, menu, 1);
    }
}

} // namespace

// WindowProc needs only this. CanDraw also requires a draw surface.
int stdMenu_DrawAllowed()
{
    return stdWinApp_state.foreground && stdWinApp_state.running && !stdMenu_state.drawingSuspended;
}

int stdMenu_CanDraw() { return stdMenu_DrawAllowed() && stdMenu_state.drawSurface; }

// Without a full-screen device the whole frame is flipped and the rectangle is ignored. Otherwise
// the rectangle, or the whole video mode when null, is copied from the draw surface to the front
// and shown.
void stdMenu_Present(stdMenuRec*, const stdRect* rect)
{
    if (!stdMenu_CanDraw())
        return;
    if (!stdMenu_FullScreenDevice()) {
        stdDisplay_Flip();
        return;
    }
    tVBuffer* draw = stdMenu_state.drawSurface;
    tVBuffer* front = stdMenu_state.frontSurface;
    if (!front)
        return;
    stdRect r = rect ? *rect
                     : stdRect {0, 0, stdDisplay_curVideoMode.format.width, stdDisplay_curVideoMode.format.height};
    // Clipped to the draw surface: list and text frames reach past their element.
    const int left = std::max(r.x, 0), top = std::max(r.y, 0);
    // For example, a rectangle at x -5 with width 20 clips to left 0 and right 15. An empty result
    // draws nothing.
    const int right = std::min(r.x + r.width, draw->format.width);
    const int bottom = std::min(r.y + r.height, draw->format.height);
    if (right <= left || bottom <= top)
        return;
    // When front and draw are the same buffer, nothing is copied and the front is only shown.
    if (front != draw) {
        const stdRect source {left, top, right - left, bottom - top};
        stdDisplay_VBufferCopy(front, draw, left, top, &source, 0);
    }
    stdMenu_ShowFront(front);
}

void stdMenu_ClearScreen()
{
    if (!stdMenu_CanDraw())
        return;
    stdDisplay_VBufferFill(stdMenu_state.drawSurface, stdMenu_state.clearColor, nullptr);
    // Forgets the displayed menu, since its picture is gone.
    stdMenu_state.onScreen = nullptr;
    if (stdMenu_state.frontSurface && stdMenu_state.frontSurface != stdMenu_state.drawSurface) {
        stdDisplay_VBufferFill(stdMenu_state.frontSurface, stdMenu_state.clearColor, nullptr);
        stdMenu_ShowFront(stdMenu_state.frontSurface);
    }
    // The wait happens even when the front is the draw surface.
    stdUtil_Delay(kPaletteWaitMs);
}

void stdMenu_SetCursorVisible(int visible)
{
    // Kept in state so Redraw and Run can apply it again later.
    stdMenu_state.cursorVisible = visible;
    stdMenu_ApplyCursorVisibility();
}

void stdMenu_Prepare(stdMenuRec* menu)
{
    // Restored afterwards instead of being set to 0, so a suspension from a display suspend
    // survives Prepare.
    const int32_t suspended = stdMenu_state.drawingSuspended;
    menu->focused = nullptr;
    menu->pressed = nullptr;
    menu->hovered = nullptr;
    menu->result = 0;
    // A negative index means the menu has no hint element.
    if (menu->hintElement >= 0)
        menu->elements[menu->hintElement].text = nullptr;
    if (menu->palette)
        std::memcpy(stdMenu_state.palette, menu->palette, sizeof stdMenu_state.palette);

    bool paletteChanged = false;
    const uint32_t checksum = stdMenu_PaletteChecksum(stdMenu_state.palette);
    // On a palette change, the screen is blanked in the clear color and shown before the new
    // palette is set, followed by a pause.
    if (checksum != stdMenu_state.paletteChecksum) {
        stdMenu_state.paletteChecksum = checksum;
        if (stdMenu_CanDraw()) {
            stdDisplay_VBufferFill(stdMenu_state.drawSurface, stdMenu_state.clearColor, nullptr);
            if (tVBuffer* front = stdMenu_state.frontSurface) {
                stdDisplay_VBufferFillSync(front, stdMenu_state.clearColor, nullptr);
                stdMenu_ShowFront(front);
            }
            stdUtil_Delay(kPaletteWaitMs);
        }
        paletteChanged = true;
    }
    stdDisplay_SetPalette(stdMenu_state.palette);
    if (paletteChanged)
        stdUtil_Delay(kPaletteWaitMs);

    // Element INIT handlers run with drawing suspended, so CanDraw is false while they run. Each
    // element's state is zeroed first.
    stdMenu_state.drawingSuspended = 1;
    for (stdMenuElement* e = menu->elements; e && e->type != STDMENU_END; e++) {
        std::memset(e->state, 0, sizeof e->state);
        stdMenu_SendEvent(e, menu, STDMENU_EVENT_INIT, 0, 0);
    }
    stdMenu_state.drawingSuspended = suspended;

    if (stdMenu_CanFocus(menu->firstFocus))
        menu->focused = menu->firstFocus;
    // Falls back to the first focusable element in array order. The loop stops once focus is set.
    for (stdMenuElement* e = menu->elements; !menu->focused && e && e->type != STDMENU_END; e++)
        if (stdMenu_CanFocus(e))
            menu->focused = e;
    stdMenu_Redraw(menu);
    // The pause after drawing happens only when no palette pause ran earlier.
    if (!paletteChanged)
        stdUtil_Delay(kPaletteWaitMs);
    stdMenu_UpdateHoverFromCursor(menu);
    // A click left over from the previous menu can't pair with the first click here.
    stdMenu_ResetDoubleClick();
}

// Saves the current menu so a nested Run restores it. Prepare draws once and Redraw draws again
// after the handler is installed. The loop runs until something sets a nonzero result.
int stdMenu_Run(stdMenuRec* menu)
{
    stdMenuRec* saved = stdMenu_state.current;
    stdMenu_state.current = menu;
    stdMenu_Prepare(menu);
    stdMenu_state.modalDepth++;
    stdMenu_Install();
    stdMenu_Redraw(menu);
    stdMenu_state.cursorVisible = 1;
    stdMenu_ApplyCursorVisibility();
    while (menu->result == 0) {
        // A closed window unwinds every running menu with -1, so that the
        // program leaves its loops and shuts down the normal way; once the
        // window is gone the game's idle tick is not run again.
        if (stdWinApp_state.quit) {
            menu->result = -1;
            continue;
        }
        stdWinApp_PumpMessages();
        // The abort flag is left set when it ends a menu, so each enclosing Run also sees it after
        // its next pump and ends with -1.
        if (stdMenu_state.abort && stdMenu_state.modalDepth != 0) {
            menu->result = -1;
            continue;
        }
        stdMenu_state.abort = 0;
        if (stdWinApp_state.quit) {
            menu->result = -1;
            continue;
        }
        // The idle callback is skipped when a message handled during the pump already set a
        // result.
        if (menu->idle && menu->result == 0)
            menu->idle(menu);
    }
    stdMenu_Uninstall();
    stdMenu_state.modalDepth--;
    stdMenu_state.current = saved;
    // The screen a nested box returns to draws over the box's picture until it
    // redraws itself; a menu that ends at the top stays on the display.
    if (saved)
        stdMenu_state.onScreen = saved;
    return menu->result;
}

// Non-modal: same preparation and installation, but modalDepth is unchanged and the previous
// current menu is not saved. Each Open needs a Close to balance the install count.
void stdMenu_Open(stdMenuRec* menu)
{
    stdMenu_state.current = menu;
    stdMenu_Prepare(menu);
    stdMenu_Install();
    stdMenu_Redraw(menu);
}

void stdMenu_Close()
{
    stdMenu_Uninstall();
    stdMenu_state.current = nullptr;
}

// A most-recently-loaded cache of STDMENU_SOUND_SLOTS sounds, matched by name without regard to
// case. A hit rewinds and replays the sound. A slot with a name but no buffer plays nothing.
void stdMenu_PlaySound(const char* name)
{
    if (!name || !stdPlatform_pHS)
        return;
    // Without a sound device no menu sound can play: that is said once, not
    // at every move over the menus, and said again only after a device was
    // open in between.
    if (!stdSound_state.pDevice) {
        if (!stdMenu_state.soundOffSaid)
            STD_WARNING("Menu sounds are off: no sound device is open.\n");
        stdMenu_state.soundOffSaid = 1;
        return;
    }
    stdMenu_state.soundOffSaid = 0;
    stdMenuSoundSlot* slots = stdMenu_state.sounds;
    for (int i = 0; i < STDMENU_SOUND_SLOTS; i++) {
        if (slots[i].name && strcasecmp(slots[i].name, name) == 0) {
            if (slots[i].sound) {
                stdSound_BufferReset(slots[i].sound);
                stdSound_BufferPlay(slots[i].sound, 0);
            }
            return;
        }
    }
    char path[260];
    // The path is formed as the sound folder, a backslash, then the given name.
    snprintf(path, sizeof path, "sound%c%s", '\\', name);
    stdFile_t file = stdPlatform_pHS->fileOpen(path, "rb");
    if (!file)
        return;
    int rate = 0, bits = 0, stereo = 0, dataOffset = 0;
    stdSoundBuffer* sound = nullptr;
    const uint32_t size = stdSound_ParseWav(file, &rate, &bits, &stereo, &dataOffset);
    bool loaded = false;
    // The size is capped because it is passed on as an int. The buffer is made only after the file
    // is positioned at the sample data.
    if (size && size <= 0x7FFFFFFF && stdPlatform_pHS->fileSeek(file, dataOffset, 0) == 0)
        sound = stdSound_BufferCreate(stereo, rate, bits, (int)size);
    if (sound) {
        int locked = 0;
        void* data = stdSound_BufferLock(sound, (int)size, &locked);
        // Only a lock of exactly the full size allows reading. A shorter lock fails the load,
        // though it is still unlocked.
        if (data && locked == (int)size)
            loaded = stdPlatform_pHS->fileRead(file, data, size) == size;
        if (data)
            stdSound_BufferUnlock(sound, data, locked);
    }
    stdPlatform_pHS->fileClose(file);
    if (!loaded) {
        STD_WARNING("Menu sound '%s' is no WAV that plays; refused.\n", path);
        if (sound)
            stdSound_BufferRelease(sound);
        return;
    }
    // With three slots holding a, b and c, loading d releases c and leaves d, a, b.
    stdMenuSoundSlot& last = slots[STDMENU_SOUND_SLOTS - 1];
    if (last.sound)
        stdSound_BufferRelease(last.sound);
    if (last.name)
        stdPlatform_pHS->free(last.name);
    for (int i = STDMENU_SOUND_SLOTS - 1; i > 0; i--)
        slots[i] = slots[i - 1];
    const size_t length = strlen(name) + 1;
    char* copy = (char*)stdPlatform_pHS->alloc(length);
    // If the copy can't be allocated, the slot keeps a null name and never matches, so that sound
    // loads again at every play.
    if (copy)
        std::memcpy(copy, name, length);
    slots[0] = stdMenuSoundSlot {copy, sound};
    stdSound_BufferPlay(sound, 0);
}

void stdMenu_GetCursorPos(int* x, int* y)
{
    // With a full-screen device the window layer supplies the position. Otherwise it is the last
    // position a WM_MOUSEMOVE stored.
    if (stdMenu_FullScreenDevice()) {
        platWindow_GetCursorPos(x, y);
        return;
    }
    *x = stdMenu_state.mouseX;
    *y = stdMenu_state.mouseY;
}

void stdMenu_UpdateHoverFromCursor(stdMenuRec* menu)
{
    int x, y;
    stdMenu_GetCursorPos(&x, &y);
    stdMenu_HoverAt(menu, x, y);
}

void stdMenu_HoverAt(stdMenuRec* menu, int x, int y)
{
    stdMenuElement* old = menu->hovered;
    // The hovered element keeps hover while the point is inside it, even where another element
    // overlaps. Otherwise the first visible element in array order wins.
    if (old && old->visible && stdMenu_Contains(old, x, y))
        return;
    stdMenuElement* candidate = nullptr;
    for (stdMenuElement* e = menu->elements; e && e->type != STDMENU_END; e++) {
        if (e->visible && stdMenu_Contains(e, x, y)) {
            candidate = e;
            break;
        }
    }
    if (candidate == old)
        return;
    menu->hovered = candidate;
    // Moving onto empty space redraws the old element and clears the hint, and no sound plays.
    if (old)
        stdMenu_DrawElement(old, menu, 1);
    if (candidate)
        stdMenu_DrawElement(candidate, menu, 1);
    stdMenu_UpdateHint(menu);
    if (stdMenu_Usable(candidate) && stdMenu_HoverSoundType(candidate->type))
        stdMenu_PlaySound(menu->hoverSound);
}

void stdMenu_UpdateHint(stdMenuRec* menu)
{
    if (!stdMenu_CanDraw() || menu->hintElement < 0)
        return;
    // The hint shows the hovered element's hint only while that element is usable, and is blank
    // otherwise.
    stdMenuElement* hint = &menu->elements[menu->hintElement];
    const stdMenuElement* h = menu->hovered;
    hint->text = stdMenu_Usable(h) && h->hint ? h->hint : nullptr;
    stdMenu_DrawElement(hint, menu, 1);
}

void stdMenu_ResetDoubleClick() { stdMenu_state.lastClickTime = 0; }

void stdMenu_SetFocus(stdMenuRec* menu, stdMenuElement* element)
{
    // An element that can't take focus is refused and the old focus stays. Choosing the focused
    // element again redraws nothing.
    if (!stdMenu_CanFocus(element))
        return;
    stdMenuElement* old = menu->focused;
    menu->focused = element;
    if (old == element)
        return;
    if (old)
        stdMenu_DrawElement(old, menu, 1);
    stdMenu_DrawElement(element, menu, 1);
}

void stdMenu_FocusNext(stdMenuRec* menu) { stdMenu_FocusStep(menu, 1); }

void stdMenu_FocusPrev(stdMenuRec* menu) { stdMenu_FocusStep(menu, -1); }

int stdMenu_WindowProc(platHwnd window, uint32_t message, uintptr_t wParam, intptr_t lParam, platLResult* result)
{
    stdMenuRec* menu = stdMenu_state.current;
    // Returns 0, meaning not handled, while drawing is not allowed or no menu is current. Handled
    // messages return 1.
    if (!stdMenu_DrawAllowed() || !menu)
        return 0;
    *result = 0;
    switch (message) {
    case WM_PAINT: {
        platPaint paint;
        // BeginPaint is called only when an update region exists. The menu is redrawn either way,
        // and EndPaint is paired only with a begun paint.
        const bool begun = platWindow_GetUpdateRect(window, nullptr) && platWindow_BeginPaint(window, &paint);
        stdMenu_Redraw(menu);
        if (begun)
            platWindow_EndPaint(window, &paint);
        return 1;
    }
    case WM_SETCURSOR:
        // The cursor is loaded once and kept in state.
        if (!stdMenu_state.cursor)
            stdMenu_state.cursor = platWindow_LoadCursor(PLAT_CURSOR_MENU);
        platWindow_SetCursor(stdMenu_state.cursor);
        *result = 1;
        return 1;
    case WM_KEYDOWN: return stdMenu_KeyDown(menu, wParam, lParam);
    case WM_KEYUP:
        if (wParam == VK_SHIFT || wParam == VK_LSHIFT || wParam == VK_RSHIFT)
            stdMenu_state.shift = 0;
        return 0;
    case WM_CHAR:
        // Drops the character that a consumed key produced, such as Enter's, so it doesn't reach
        // the focused element. The reset lets only one character be dropped.
        if ((int32_t)(lParam & kScanCodeMask) != stdMenu_state.lastScanCode)
            stdMenu_SendEvent(menu->focused, menu, STDMENU_EVENT_CHAR, wParam, lParam);
        stdMenu_state.lastScanCode = -1;
        return 0;
    case WM_MOUSEMOVE: {
        // Both 16-bit halves are read as unsigned, so a position left of or above the window
        // becomes a large value.
        stdMenu_state.mouseX = (int32_t)(lParam & 0xFFFF);
        stdMenu_state.mouseY = (int32_t)((lParam >> 16) & 0xFFFF);
        int x = stdMenu_state.mouseX, y = stdMenu_state.mouseY;
        if (stdMenu_FullScreenDevice())
            platWindow_GetCursorPos(&x, &y);
        stdMenu_HoverAt(menu, x, y);
        // The pressed element keeps receiving moves while the button is held, even away from it.
        if (menu->pressed)
            stdMenu_SendEvent(menu->pressed, menu, STDMENU_EVENT_MOUSEMOVE, wParam, lParam);
        return 1;
    }
    case WM_LBUTTONDOWN:
        // Pressing over empty space clears pressed. Focus moves to the pressed element only when
        // it can take focus.
        menu->pressed = menu->hovered;
        stdMenu_SetFocus(menu, menu->pressed);
        if (menu->pressed) {
            stdMenu_DrawElement(menu->pressed, menu, 1);
            stdMenu_SendEvent(menu->pressed, menu, STDMENU_EVENT_MOUSEDOWN, wParam, lParam);
        }
        return 0;
    case WM_LBUTTONUP: stdMenu_ButtonUp(menu); return 0;
    default: return 0;
    }
}

// Installed by Install in place of the application's handler; the saved handler is not called from
// here.
int stdMenu_OnSuspend()
{
    stdDisplay_Suspend();
    stdMenu_state.drawingSuspended = 1;
    return 1;
}

int stdMenu_OnResume()
{
    stdDisplay_Resume();
    // Resume sets drawing to allowed and invalidates the whole window, so WM_PAINT redraws the
    // current menu.
    stdMenu_state.drawingSuspended = 0;
    platWindow_InvalidateRect(stdWinUtil_GetWindow(), nullptr, true);
    return 1;
}
