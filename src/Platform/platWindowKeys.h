// Key and text messages synthesised from the keyboard: WM_KEYDOWN, WM_KEYUP
// (WM_SYSKEY* with Alt) with the scan code in lParam, and WM_CHAR in UTF-16.
// The scan code conversions callers use are declared in platWindow.h.
#pragma once

// Posts the key message of an SDL scan code (nothing for unmapped keys) to
// the focus window, and the character of keys that make one themselves.
void platWindow_PostKey(int sdlScancode, bool down, bool repeat, bool alt);
// Posts text input (UTF-8) as WM_CHAR to the focus window.
void platWindow_TranslateText(const char* utf8);
