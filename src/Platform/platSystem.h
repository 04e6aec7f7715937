// Process-wide choices of the platform stand-in: whether the real SDL
// backends or their headless twins run, the debug output, message boxes.
#pragma once

// True when VARKHOLLOW_HEADLESS=1 is set or no display is available. Decided
// once, on first call; tests may force it.
bool platSystem_IsHeadless();
void platSystem_SetHeadless(bool headless);

// The system debug output: a line for whoever watches (standard error here).
void platSystem_DebugOutput(const char* text);

// A modal message box; with no display the text goes to standard error.
void platSystem_MessageBox(const char* caption, const char* text);

// Message-box kinds (the icon a box shows); 0 is a plain box.
enum : unsigned {
    MB_OK = 0x00,
    MB_ICONERROR = 0x10,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
// A box of the given kind, or a plain one with kind 0.
void platSystem_MessageBoxType(const char* caption, const char* text, unsigned type);
// Tests see every box here instead of a window or standard error; null restores.
typedef void (*platSystemBoxFn)(const char* caption, const char* text, unsigned type);
void platSystem_SetMessageBoxHook(platSystemBoxFn fn);

// SIGTERM and SIGINT ask the program to end the normal way: while caught, a
// signal only raises a flag that the window layer's pump takes and turns into
// the main window's close, as the close box does. A second signal of the same
// kind ends the process at once, should the first never get through. Turning
// it off puts the previous handlers back.
void platSystem_CatchQuitSignals(bool on);
// True once for each caught signal.
bool platSystem_TakeQuitSignal();
// Whether a caught signal waits to be taken (it stays waiting).
bool platSystem_QuitSignalWaits();

// Ends the process with the code after flushing the C streams (0 normal end,
// 1 fatal error, 3 bad command line). Nothing else runs on the way out.
[[noreturn]] void platSystem_Exit(int code);

// Bits per pixel of the desktop (32 without a display); tests may force a
// depth, 0 gives the real one back.
int platSystem_GetDesktopBitsPerPixel();
void platSystem_SetDesktopBitsPerPixel(int bits);
