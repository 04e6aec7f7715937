// Keys and text to messages: the key map from SDL scan codes to DirectInput
// scan codes and virtual keys, the key messages with their lParam, and text
// input as UTF-16 characters carrying the scan code of the key that typed
// them.
#include "Platform/platWindowKeys.h"

#include "Platform/platWindow.h"
#include "Platform/platWindowState.h"

#include <SDL.h>

using namespace platWindowState;

namespace {

struct platKeyMap {
    uint8_t sdl;
    // Only the low 7 bits go into lParam's scan field; bit 7 becomes lParam's extended-key bit.
    uint8_t scan; // DirectInput numbering: extended keys carry bit 7
    uint8_t vk;
};

const platKeyMap kKeyMap[] = {
    {SDL_SCANCODE_A, 30, 'A'}, {SDL_SCANCODE_B, 48, 'B'}, {SDL_SCANCODE_C, 46, 'C'},
    {SDL_SCANCODE_D, 32, 'D'}, {SDL_SCANCODE_E, 18, 'E'}, {SDL_SCANCODE_F, 33, 'F'},
    {SDL_SCANCODE_G, 34, 'G'}, {SDL_SCANCODE_H, 35, 'H'}, {SDL_SCANCODE_I, 23, 'I'},
    {SDL_SCANCODE_J, 36, 'J'}, {SDL_SCANCODE_K, 37, 'K'}, {SDL_SCANCODE_L, 38, 'L'},
    {SDL_SCANCODE_M, 50, 'M'}, {SDL_SCANCODE_N, 49, 'N'}, {SDL_SCANCODE_O, 24, 'O'},
    {SDL_SCANCODE_P, 25, 'P'}, {SDL_SCANCODE_Q, 16, 'Q'}, {SDL_SCANCODE_R, 19, 'R'},
    {SDL_SCANCODE_S, 31, 'S'}, {SDL_SCANCODE_T, 20, 'T'}, {SDL_SCANCODE_U, 22, 'U'},
    {SDL_SCANCODE_V, 47, 'V'}, {SDL_SCANCODE_W, 17, 'W'}, {SDL_SCANCODE_X, 45, 'X'},
    {SDL_SCANCODE_Y, 21, 'Y'}, {SDL_SCANCODE_Z, 44, 'Z'},
    {SDL_SCANCODE_1, 2, '1'}, {SDL_SCANCODE_2, 3, '2'}, {SDL_SCANCODE_3, 4, '3'},
    {SDL_SCANCODE_4, 5, '4'}, {SDL_SCANCODE_5, 6, '5'}, {SDL_SCANCODE_6, 7, '6'},
    {SDL_SCANCODE_7, 8, '7'}, {SDL_SCANCODE_8, 9, '8'}, {SDL_SCANCODE_9, 10, '9'},
    {SDL_SCANCODE_0, 11, '0'},
    {SDL_SCANCODE_RETURN, 28, 0x0D}, {SDL_SCANCODE_ESCAPE, 1, 0x1B}, {SDL_SCANCODE_BACKSPACE, 14, 0x08},
    {SDL_SCANCODE_TAB, 15, 0x09}, {SDL_SCANCODE_SPACE, 57, 0x20}, {SDL_SCANCODE_MINUS, 12, 0xBD},
    {SDL_SCANCODE_EQUALS, 13, 0xBB}, {SDL_SCANCODE_LEFTBRACKET, 26, 0xDB}, {SDL_SCANCODE_RIGHTBRACKET, 27, 0xDD},
    {SDL_SCANCODE_BACKSLASH, 43, 0xDC}, {SDL_SCANCODE_SEMICOLON, 39, 0xBA}, {SDL_SCANCODE_APOSTROPHE, 40, 0xDE},
    {SDL_SCANCODE_GRAVE, 41, 0xC0}, {SDL_SCANCODE_COMMA, 51, 0xBC}, {SDL_SCANCODE_PERIOD, 52, 0xBE},
    {SDL_SCANCODE_SLASH, 53, 0xBF}, {SDL_SCANCODE_CAPSLOCK, 58, 0x14},
    {SDL_SCANCODE_F1, 59, 0x70}, {SDL_SCANCODE_F2, 60, 0x71}, {SDL_SCANCODE_F3, 61, 0x72},
    {SDL_SCANCODE_F4, 62, 0x73}, {SDL_SCANCODE_F5, 63, 0x74}, {SDL_SCANCODE_F6, 64, 0x75},
    {SDL_SCANCODE_F7, 65, 0x76}, {SDL_SCANCODE_F8, 66, 0x77}, {SDL_SCANCODE_F9, 67, 0x78},
    {SDL_SCANCODE_F10, 68, 0x79}, {SDL_SCANCODE_F11, 87, 0x7A}, {SDL_SCANCODE_F12, 88, 0x7B},
    {SDL_SCANCODE_PRINTSCREEN, 183, 0x2C}, {SDL_SCANCODE_SCROLLLOCK, 70, 0x91}, {SDL_SCANCODE_PAUSE, 197, 0x13},
    {SDL_SCANCODE_INSERT, 210, 0x2D}, {SDL_SCANCODE_HOME, 199, 0x24}, {SDL_SCANCODE_PAGEUP, 201, 0x21},
    {SDL_SCANCODE_DELETE, 211, 0x2E}, {SDL_SCANCODE_END, 207, 0x23}, {SDL_SCANCODE_PAGEDOWN, 209, 0x22},
    {SDL_SCANCODE_RIGHT, 205, 0x27}, {SDL_SCANCODE_LEFT, 203, 0x25}, {SDL_SCANCODE_DOWN, 208, 0x28},
    {SDL_SCANCODE_UP, 200, 0x26}, {SDL_SCANCODE_NUMLOCKCLEAR, 69, 0x90},
    {SDL_SCANCODE_KP_DIVIDE, 181, 0x6F}, {SDL_SCANCODE_KP_MULTIPLY, 55, 0x6A}, {SDL_SCANCODE_KP_MINUS, 74, 0x6D},
    {SDL_SCANCODE_KP_PLUS, 78, 0x6B}, {SDL_SCANCODE_KP_ENTER, 156, 0x0D}, {SDL_SCANCODE_KP_1, 79, 0x61},
    {SDL_SCANCODE_KP_2, 80, 0x62}, {SDL_SCANCODE_KP_3, 81, 0x63}, {SDL_SCANCODE_KP_4, 75, 0x64},
    {SDL_SCANCODE_KP_5, 76, 0x65}, {SDL_SCANCODE_KP_6, 77, 0x66}, {SDL_SCANCODE_KP_7, 71, 0x67},
    {SDL_SCANCODE_KP_8, 72, 0x68}, {SDL_SCANCODE_KP_9, 73, 0x69}, {SDL_SCANCODE_KP_0, 82, 0x60},
    {SDL_SCANCODE_KP_PERIOD, 83, 0x6E}, {SDL_SCANCODE_NONUSBACKSLASH, 86, 0xE2},
    {SDL_SCANCODE_LCTRL, 29, 0x11}, {SDL_SCANCODE_LSHIFT, 42, 0x10}, {SDL_SCANCODE_LALT, 56, 0x12},
    {SDL_SCANCODE_LGUI, 219, 0x5B}, {SDL_SCANCODE_RCTRL, 157, 0x11}, {SDL_SCANCODE_RSHIFT, 54, 0x10},
    {SDL_SCANCODE_RALT, 184, 0x12}, {SDL_SCANCODE_RGUI, 220, 0x5C},
};

// Linear search over the table, so the first entry for a scan code wins. Unmapped codes give null,
// which the callers turn into nothing posted or 0.
const platKeyMap* platWindow_FindKey(int sdlScancode)
{
    for (const platKeyMap& k : kKeyMap)
        if (k.sdl == sdlScancode)
            return &k;
    return nullptr;
}

// Keys go to the focus window, else the active window, else the first top-level window.
platHwnd platWindow_KeyTarget()
{
    if (g_focus)
        return g_focus;
    return g_active ? g_active : platWindow_FirstTopLevel();
}

// Keys that make a character of their own when they go down (the text input
// has none for them, or, for Space, one that is dropped).
char16_t platWindow_KeyChar(uint8_t vk)
{
    switch (vk) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    // The virtual key value itself serves as the character.
    case VK_SPACE: return vk;
    default: return 0;
    }
}

// The next code point of UTF-8 text; malformed bytes stand for themselves.
uint32_t platWindow_NextCodePoint(const uint8_t** text)
{
    // The lead byte sets how many continuation bytes follow. For example, C3 A9: 0xC3 gives more=1
    // and mask 0x1F, so c is 0x03; then (0x03<<6)|0x29 gives 0xE9. A missing continuation byte, or
    // the terminating NUL, ends the loop early, so the byte after it is read fresh.
    const uint8_t* p = *text;
    uint32_t c = *p++;
    if (c >= 0xC0) {
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        c &= 0x3F >> more;
        for (; more > 0 && (*p & 0xC0) == 0x80; more--)
            c = c << 6 | (*p++ & 0x3F);
    }
    *text = p;
    return c;
}

} // namespace

void platWindow_PostKey(int sdlScancode, bool down, bool repeat, bool alt)
{
    const platKeyMap* map = platWindow_FindKey(sdlScancode);
    if (!map)
        return;
    // Bits 0–15 hold repeat count 1, and the scan code goes in bits 16–23. Bit 24 marks extended
    // keys, bit 29 Alt, bit 30 a repeat or a key that was already down, and bit 31 release. For
    // example, Insert (scan 210): 0x52<<16 | 1 | 1<<24 gives 0x01520001.
    uint32_t lParam = 1u | (uint32_t)(map->scan & 0x7F) << 16;
    if (map->scan & 0x80)
        lParam |= 1u << 24;
    if (alt)
        lParam |= 1u << 29;
    if (down && repeat)
        lParam |= 1u << 30;
    // A release sets bits 30 and 31 together.
    if (!down)
        lParam |= 3u << 30;
    uint32_t message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    platHwnd target = platWindow_KeyTarget();
    platWindow_PostMessage(target, message, map->vk, (intptr_t)lParam);
    // Releases and Alt combinations produce no characters and leave the saved lParam unchanged.
    if (!down || alt)
        return;
    // Saved so that the text events that follow carry this key's scan code in their WM_CHAR.
    g_charLParam = (intptr_t)lParam;
    g_spaceTyped = false;
    if (char16_t c = platWindow_KeyChar(map->vk)) {
        platWindow_PostMessage(target, WM_CHAR, c, (intptr_t)lParam);
        // Space is flagged so that the single-space text event that comes with the same key press
        // is not posted a second time.
        g_spaceTyped = c == VK_SPACE;
    }
}

// Text input as WM_CHAR in UTF-16 (a pair of surrogates above U+FFFF), each
// carrying the scan code of the key that typed it.
void platWindow_TranslateText(const char* utf8)
{
    // Only a text event that is exactly " " right after a Space press is dropped. Any text event
    // clears the flag, so the drop happens at most once.
    bool dropSpace = g_spaceTyped && utf8[0] == ' ' && utf8[1] == 0;
    g_spaceTyped = false;
    if (dropSpace)
        return;
    platHwnd target = platWindow_KeyTarget();
    const uint8_t* p = (const uint8_t*)utf8;
    while (*p) {
        uint32_t c = platWindow_NextCodePoint(&p);
        // Skipped: control characters, DEL, values above U+10FFFF, and surrogate code points that
        // came straight from the bytes.
        if (c < 0x20 || c == 0x7F || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
            continue;
        // For example, U+1F600: subtracting 0x10000 gives 0xF600. The high unit is 0xD800|0x3D =
        // 0xD83D and the low unit is 0xDC00|0x200 = 0xDE00, both sent with the same lParam.
        if (c >= 0x10000) {
            c -= 0x10000;
            platWindow_PostMessage(target, WM_CHAR, 0xD800 | c >> 10, g_charLParam);
            platWindow_PostMessage(target, WM_CHAR, 0xDC00 | (c & 0x3FF), g_charLParam);
        } else {
            platWindow_PostMessage(target, WM_CHAR, c, g_charLParam);
        }
    }
}

int platWindow_ScanFromSdlScancode(int sdlScancode)
{
    const platKeyMap* map = platWindow_FindKey(sdlScancode);
    // Unmapped keys give 0.
    return map ? map->scan : 0;
}

int platWindow_VkFromSdlScancode(int sdlScancode)
{
    const platKeyMap* map = platWindow_FindKey(sdlScancode);
    // Unmapped keys give 0.
    return map ? map->vk : 0;
}
