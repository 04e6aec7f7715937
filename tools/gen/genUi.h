// The menu screens' assets: twelve menu fonts, thirty-five menu bitmaps,
// nineteen power bitmaps, the tally star, the two menu sounds, and the
// string keys the screens look up in the game and script string tables.
#pragma once
#include "genBitmap.h"
#include "genCore.h"
#include "genText.h"

#include <string>
#include <vector>

// Pixel values of the generated menu pictures (8-bit).
enum : uint8_t {
    GENUI_DIALOG = 190,     // the dialog frame's pixels
    GENUI_BACKGROUND = 200, // background n: 200 + ((x / 8 + y / 8 + n) % 16)
};

enum : int {
    // Where bkDialog.bm is stored to be drawn: centred on the boxes' texts
    // and buttons, which span x 130 to 520 and y 140 to 330.
    GENUI_DIALOG_X = 120,
    GENUI_DIALOG_Y = 120,
    GENUI_DIALOG_W = 410,
    GENUI_DIALOG_H = 230,
};

struct genUiOptions {
    bool bRasterize = false;   // fonts from the system font (else solid glyph blocks)
    bool bComplete = true;     // false: the variant without "med1.sft" and some string keys
};

// Heights of the fonts qxGUI_aFontNames lists, in its order.
extern const int genUi_aFontHeights[12];
extern const char* const genUi_aPowerNames[19];

uint8_t genUi_BackgroundPixel(int background, int x, int y);
// The palette of bkMulti.bm: unlike every other background, its own.
genBytes genUi_MultiPalette();

// Keys of the game table ("ui\qxstrings.uni") and of the script table
// ("misc\cogStrings.uni") the menu screens look up.
std::vector<genTextStrEntry> genUi_GameStrings();
std::vector<genTextStrEntry> genUi_CogStrings();
// Keys the incomplete variant leaves out.
std::vector<std::string> genUi_MissingKeys();

// Writes every asset under folder + "/resource" (fonts, bitmaps, sounds and
// both string tables); false when a file could not be written.
bool genUi_WriteAssets(const std::string& folder, const genUiOptions& options = {});
