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
