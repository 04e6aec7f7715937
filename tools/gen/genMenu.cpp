// Menu fixtures: backgrounds, picture buttons, check boxes, slider and arrow
// pictures, solid-glyph fonts and a string table with gaps.
#include "genMenu.h"

#include "genText.h"

namespace {

// Fills width x height with value; with keyCorners the four corner pixels become GENMENU_KEY, e.g.
// a 4 x 3 frame keys indices 0, 3, 8 and 11. Frames one pixel wide or high are left unkeyed.
genBitmapFrame Solid(int width, int height, uint8_t value, bool keyCorners)
{
    genBitmapFrame f;
    f.width = width;
    f.height = height;
    f.pixels.assign((size_t)width * height, value);
    if (keyCorners && width > 1 && height > 1) {
        f.pixels[0] = GENMENU_KEY;
        f.pixels[(size_t)width - 1] = GENMENU_KEY;
        f.pixels[(size_t)(height - 1) * width] = GENMENU_KEY;
        f.pixels[(size_t)height * width - 1] = GENMENU_KEY;
    }
    return f;
}

// Every picture here except the background passes through this, so they share encoding 1 and
// GENMENU_KEY as their transparent colour; x and y are the position stored with the picture.
genBitmapSpec Keyed(const std::vector<genBitmapFrame>& frames, int x = 0, int y = 0)
{
    genBitmapSpec s;
    s.encoding = 1;
    s.flags = 1;
    s.transparentColor = GENMENU_KEY;
    s.frames = frames;
    s.xPos = x;
    s.yPos = y;
    return s;
}

// Frame k is solid first + k with keyed corners, so genMenu_Button's first value of 100 yields
// frames 100, 101 and 102, the values the header's enum reserves.
genBitmapSpec Frames(int count, int width, int height, uint8_t first, int x = 0, int y = 0)
{
    std::vector<genBitmapFrame> frames;
    for (int k = 0; k < count; k++)
        frames.push_back(Solid(width, height, (uint8_t)(first + k), true));
    return Keyed(frames, x, y);
}

const genTextStrEntry kStrings[] = {
    {"MENU_TITLE", 0, "Menu test"},
    {"MENU_OK", 0, "OK"},
    {"MENU_CANCEL", 0, "CANCEL"},
    {"MENU_SOUND", 0, "SOUND"},
    {"MENU_NAME", 0, "NAME"},
};
const char* const kMissing[] = {"MENU_HINT_OK", "MENU_VOLUME"};

} // namespace

// The value steps every 8 pixels along both axes and wraps after 16 steps: (17, 9) gives 17 / 8 +
// 9 / 8 = 3, so 203; (128, 0) gives 16 % 16 = 0, so 200 again.
uint8_t genMenu_BackgroundPixel(int x, int y)
{
    return (uint8_t)(GENMENU_BACKGROUND + (x / 8 + y / 8) % GENMENU_BACKGROUND_SPAN);
}

genBytes genMenu_Palette() { return genBitmap_DemoPalette(); }

// Without a palette, flags and palette keep genBitmapSpec's defaults; with one, flags 2 marks the
// palette that follows.
genBitmapSpec genMenu_Background(int width, int height, bool withPalette)
{
    genBitmapSpec s;
    s.encoding = 1;
    genBitmapFrame f;
    f.width = width;
    f.height = height;
    f.pixels.resize((size_t)width * height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            f.pixels[(size_t)y * width + x] = genMenu_BackgroundPixel(x, y);
    s.frames.push_back(f);
    if (withPalette) {
        s.flags = 2;
        s.palette = genMenu_Palette();
    }
    return s;
}

genBitmapSpec genMenu_Button(int width, int height, int x, int y)
{
    return Frames(3, width, height, GENMENU_BUTTON, x, y);
}

genBitmapSpec genMenu_CheckBox(int size) { return Frames(2, size, size, GENMENU_CHECK); }

genBitmapSpec genMenu_SliderTrack(int width, int height) { return Frames(2, width, height, GENMENU_TRACK); }

genBitmapSpec genMenu_SliderThumb(int width, int height, int thumbX, int thumbY)
{
    return Frames(2, width, height, GENMENU_THUMB, thumbX, thumbY);
}

genBitmapSpec genMenu_Arrow(bool up, int width, int height)
{
    return Frames(3, width, height, up ? GENMENU_ARROW_UP : GENMENU_ARROW_DOWN);
}

// Widths run 3 to 6 by code modulo 4: '!' (33) is 4 wide, '"' (34) is 5.
int genMenu_GlyphWidth(char16_t c) { return 3 + c % 4; }

genFontSpec genMenu_Font(int height, uint8_t colour)
{
    genFontSpec spec;
    spec.extraSpacing = 1;
    spec.spaceWidth = 4;
    spec.defaultChar = '?';
    // Glyphs sit side by side in one strip; x is each glyph's left edge and ends as the strip's
    // total width. '!' starts at 0, '"' at 4. Characters outside the range fall outside the glyph
    // table.
    genFontRange range {'!', '~', {}};
    int x = 0;
    for (int c = range.first; c <= range.last; c++) {
        range.glyphs.push_back({x, genMenu_GlyphWidth((char16_t)c)});
        x += genMenu_GlyphWidth((char16_t)c);
    }
    spec.ranges = {range};
    // The strip is one unkeyed block of colour; flags 1 | 2 joins Keyed's flag with the palette
    // flag genMenu_Background uses.
    genBitmapSpec strip = Keyed({Solid(x, height, colour, false)});
    strip.flags = 1 | 2;
    strip.palette = genMenu_Palette();
    spec.strip = strip;
    return spec;
}

// Built only from kStrings, so the keys in kMissing never appear in the table.
std::string genMenu_StringTable() { return genText_StrTable({std::begin(kStrings), std::end(kStrings)}); }

std::vector<std::string> genMenu_StringKeys()
{
    std::vector<std::string> keys;
    for (const genTextStrEntry& e : kStrings)
        keys.push_back(e.key);
    return keys;
}

std::vector<std::string> genMenu_MissingStringKeys() { return {std::begin(kMissing), std::end(kMissing)}; }

// Each write runs even after an earlier one fails; ok ends false if any of them failed.
bool genMenu_WriteFixtures(const std::string& folder)
{
    bool ok = genBitmap_Write(folder + "/ui/bm/mnuBack.bm", genMenu_Background(640, 480, true));
    ok &= genBitmap_Write(folder + "/ui/bm/mnuBackNoPal.bm", genMenu_Background(640, 480, false));
    ok &= genBitmap_Write(folder + "/ui/bm/mnuButton.bm", genMenu_Button(120, 32, 260, 400));
    ok &= genBitmap_Write(folder + "/ui/bm/mnuCheck.bm", genMenu_CheckBox(12));
    ok &= genBitmap_Write(folder + "/ui/bm/mnuTrack.bm", genMenu_SliderTrack(100, 8));
    ok &= genBitmap_Write(folder + "/ui/bm/mnuThumb.bm", genMenu_SliderThumb(8, 12, 2, 1));
    ok &= genBitmap_Write(folder + "/ui/bm/mnuArrowUp.bm", genMenu_Arrow(true, 10, 6));
    ok &= genBitmap_Write(folder + "/ui/bm/mnuArrowDown.bm", genMenu_Arrow(false, 10, 6));
    ok &= genFont_Write(folder + "/ui/sft/mnuFont8.sft", genMenu_Font(8, 40));
    ok &= genFont_Write(folder + "/ui/sft/mnuFont12.sft", genMenu_Font(12, 41));
    ok &= genFont_Write(folder + "/ui/sft/mnuFont16.sft", genMenu_Font(16, 42));
    ok &= genCore_WriteFile(folder + "/ui/mnustrings.uni", genMenu_StringTable());
    return ok;
}

namespace {
GEN_DEMO("menus", 52, genMenu_WriteFixtures);
}
