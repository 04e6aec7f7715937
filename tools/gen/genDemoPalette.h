// The demo's designed 256-colour palette: colour 0 black, a block of fixed
// interface colours (the entries the game's code names: map bands, team and
// marker colours, the dialog caret and frame), and shade ramps for stone,
// metal, wood, skin, cloth, foliage, fire, sky, tiles and the interface. The
// demo colormap ("misc\cmp\demo.cmp") is built from it with its light rows
// and translucency table; menus, fonts, the HUD and the textures use it too.
#pragma once
#include "genCore.h"
#include "genRender.h"

#include <array>
#include <cstdint>
#include <vector>

enum class genDemoRamp : int {
    Grey,    // neutral grey, near black to near white
    Stone,   // warm grey-brown
    Metal,   // blue-grey steel
    Wood,    // brown
    Skin,
    Cloth,   // dark red cloth
    Foliage, // green
    Fire,    // dark red through orange and yellow to white (full bright)
    Sky,     // deep to pale blue
    Tile,    // terracotta
    Gold,    // interface text and highlights (full bright)
    Teal,    // glowing panels and shields (full bright)
    Blue,    // interface panels
    Red,     // health and warnings
    Count,
};

// Fixed entries: their colours are what the game's code expects of them.
enum : uint8_t {
    GENDEMO_BLACK = 0,
    GENDEMO_MARK_RED = 1,   // overlay band 1, map-screen actors, target colour 1
    GENDEMO_MARK_GREEN = 2, // overlay band 2, team green
    GENDEMO_MARK_BLUE = 3,
    GENDEMO_MARK_YELLOW = 4,
    GENDEMO_MARK_CYAN = 5,
    GENDEMO_TEAM_RED = 6,   // overlay player, team red
    GENDEMO_HEADING = 7,    // overlay player heading
    GENDEMO_PANEL_DARK = 8,
    GENDEMO_PANEL = 9,
    GENDEMO_ITEM = 11,      // overlay items
    GENDEMO_PANEL_EDGE = 12,
    GENDEMO_TEXT_WHITE = 13,
    GENDEMO_TEXT_GREY = 14,
    GENDEMO_SHADOW = 15,    // text shadows and outlines
    GENDEMO_NEAR_BLACK = 16,
    GENDEMO_WEAPON = 17,    // overlay weapons
    GENDEMO_CHECK_GREEN = 29,
    GENDEMO_TEAM_BLUE = 31,
    GENDEMO_MAP_OTHER = 44,
    GENDEMO_CROSSHAIR = 48,
    GENDEMO_MAP_TEAM_BLUE = 55,
    GENDEMO_MAP_TEAM_GOLD = 56,
    GENDEMO_TEAM_GOLD = 105,
    GENDEMO_ACTOR = 114,
    GENDEMO_ACTOR_HEADING = 116,
    GENDEMO_MAP_WEAPON = 208,
    GENDEMO_CARET = 225,     // the dialog caret, the loading bars' fill and frame
    GENDEMO_TITLE_FRAME = 227,
    GENDEMO_MAP_ITEM = 251,
    GENDEMO_WHITE = 255,
};

const std::array<uint8_t, 768>& genDemo_Palette();
genBytes genDemo_PaletteBytes();
// The palette entries of a ramp, darkest first.
const std::vector<uint8_t>& genDemo_Ramp(genDemoRamp ramp);
// The shade of a ramp at t (0 darkest, 1 brightest; clamped).
uint8_t genDemo_Shade(genDemoRamp ramp, float t);
// The entry nearest to a colour among the ramps (never a fixed entry).
uint8_t genDemo_Nearest(float r, float g, float b);
// The same among the given ramps only.
uint8_t genDemo_NearestIn(const std::vector<genDemoRamp>& ramps, float r, float g, float b);
// True for the entries that light does not darken (the fixed block, fire,
// gold and teal).
bool genDemo_IsFullBright(int index);
// The colormap: light rows (row 63 the colours themselves, row 0 black) and
// a half-opaque translucency table.
genColormapSpec genDemo_Colormap();
