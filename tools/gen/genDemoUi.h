// The demo's look outside the 3-D view (genDemoUi.cpp): what tests of the
// demo data need to know of it.
#pragma once
#include "genFont.h"

#include <cstdint>
#include <string>

// Every menu backdrop is framed by a gold line this far inside the screen's
// edges, and the dialog box by a line this far inside its own: a screen's
// texts stand inside them.
enum : int {
    GENDEMO_FRAME_INSET = 10,
    GENDEMO_DIALOG_INSET = 6,
};

// Writes the menu screens' look, their fonts and pictures, under folder +
// "/resource"; false when a file could not be written.
bool genDemo_WriteMenuLook(const std::string& folder);

// The status panels' outer bottom and right edge (8-bit).
uint8_t genDemo_PanelEdge();

// The HUD's figures '0'..'9' and ':' in the ink and edge colours.
genFontSpec genDemo_DigitFont(uint8_t ink, uint8_t edge);

// The message lines' font (the HUD's "msgFont", or its small face for small
// screens), also the score lists'.
genFontSpec genDemo_MessageFont(bool small);
// The menus' font of an index (0-11, the menus' font table).
genFontSpec genDemo_MenuFont(int index);
