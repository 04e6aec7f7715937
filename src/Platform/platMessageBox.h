// The stand-in's own modal message box: a window with the text wrapped to
// fit the screen and an OK button, drawn with the display stand-in's font,
// so that it shows its text on any display whatever fonts the system has.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct platMessageBoxLayout {
    int width = 0, height = 0; // the window's client area
    int scale = 1;             // the font's pixel size (glyphs are 6 x 9 cells of it)
    std::vector<std::string> lines;
    int textX = 0, textY = 0, lineHeight = 0;
    int buttonX = 0, buttonY = 0, buttonWidth = 0, buttonHeight = 0;
};

// The box for a text on a screen of that size: lines broken at spaces and
// newlines (a word longer than a line is broken where the line ends), the
// whole box inside the screen; lines that do not fit its height are dropped.
platMessageBoxLayout platMessageBox_Layout(const char* text, int screenWidth, int screenHeight);

// Draws the box into width x height pixels (0xAARRGGBB, rows packed); the
// kind's icon bit (MB_ICONERROR ...) colours the bar over the text.
void platMessageBox_Render(const platMessageBoxLayout& layout, unsigned type, uint32_t* pixels);

// Shows the box as a window of its own and waits until Return, Escape,
// Space, the OK button, the close box or a quit signal ends it. False when no window could
// be made (no display, no video subsystem); the caller then says it otherwise.
bool platMessageBox_Show(const char* caption, const char* text, unsigned type);
