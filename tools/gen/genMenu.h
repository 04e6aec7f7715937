// Menu fixtures for the tests and the demo data: backgrounds with and without
// a palette of their own, three-frame picture buttons with stored positions,
// two-frame check boxes and slider pictures, three-frame list arrows, fonts of
// different heights whose glyphs are solid blocks of one colour (so a drawn
// pixel tells which face drew it and where each glyph lies), and a string
// table that lacks some of the keys a menu asks for.
#pragma once
#include "genBitmap.h"
#include "genFont.h"

#include <string>
#include <vector>

// Pixel values of the 8-bit fixtures. Backgrounds use 200-215 only.
enum : uint8_t {
    GENMENU_KEY = 0,             // the key colour of every picture and font
    GENMENU_BUTTON = 100,        // picture button frames 100, 101, 102
    GENMENU_CHECK = 110,         // check box frames 110 (clear), 111 (checked)
    GENMENU_TRACK = 120,         // slider track frames 120, 121
    GENMENU_THUMB = 124,         // slider thumb frames 124, 125
    GENMENU_ARROW_UP = 130,      // up arrow frames 130, 131, 132
    GENMENU_ARROW_DOWN = 134,    // down arrow frames 134, 135, 136
    GENMENU_BACKGROUND = 200,    // background pixels 200 ... 215
    GENMENU_BACKGROUND_SPAN = 16,
};

// Background pixel (x, y): 200 + ((x / 8 + y / 8) % 16).
uint8_t genMenu_BackgroundPixel(int x, int y);
// A width x height background, 8-bit; with a palette of its own or none.
genBitmapSpec genMenu_Background(int width, int height, bool withPalette);
// The palette the menu fixtures share (the demo palette).
genBytes genMenu_Palette();
// A picture button: three frames of width x height, frame k solid 100 + k
// with its four corner pixels keyed, stored at (x, y).
genBitmapSpec genMenu_Button(int width, int height, int x, int y);
// Check box: two size x size frames, 110 and 111, corners keyed.
genBitmapSpec genMenu_CheckBox(int size);
// Slider track (two frames, 120 and 121) and thumb (two frames, 124 and 125,
// stored at thumbX, thumbY: its offset from the track).
genBitmapSpec genMenu_SliderTrack(int width, int height);
genBitmapSpec genMenu_SliderThumb(int width, int height, int thumbX, int thumbY);
// List arrows: three frames each, up 130-132 and down 134-136.
genBitmapSpec genMenu_Arrow(bool up, int width, int height);

// A menu font: characters ' ' to '~', glyph c (width genMenu_GlyphWidth(c)) a
// solid block of `colour`, `height` rows; blank 4 pixels, 1 pixel between glyphs.
genFontSpec genMenu_Font(int height, uint8_t colour);
int genMenu_GlyphWidth(char16_t c);

// The string table: keys present and the keys it lacks on purpose.
std::string genMenu_StringTable();
std::vector<std::string> genMenu_StringKeys();
std::vector<std::string> genMenu_MissingStringKeys();

// Writes every fixture into a folder under the names the demo data uses
// ("ui/bm/mnu*.bm", "ui/sft/mnuFont*.sft", "ui/mnustrings.uni").
bool genMenu_WriteFixtures(const std::string& folder);
