// The menu screens' assets for the demo data and the tests.
#include "genUi.h"

#include "genEpisode.h"
#include "genFont.h"
#include "genMenu.h"
#include "genWav.h"

#include "Gui/qxGUI.h"

#include <algorithm>
#include <cstdio>
#include <utility>

// Within each trio the faces differ in height, so a drawn button shows which
// face drew it.
const int genUi_aFontHeights[12] = {10, 11, 14, 15, 16, 20, 22, 24, 12, 13, 14, 28};

// Power icon names. WritePictures gives each one a keyed picture: 10 frames of 16 by 16 for
// "foStars.bm", and 4 frames of 48 by 48 for the others.
const char* const genUi_aPowerNames[19] = {
    "foAbsorb.bm",  "foBlinding.bm",     "foChainLight.bm",  "foDeadlySight.bm", "foDefense.bm",
    "foDestruct.bm", "foFarSight.bm",    "foGrip.bm",        "foHealth.bm",      "foJump.bm",
    "foPersuasion.bm", "foProjection.bm", "foProtection.bm", "foPull.bm",        "foPush.bm",
    "foBladeThrow.bm", "foSeeing.bm",    "foSpeed.bm",       "foStars.bm",
};

namespace {

genBitmapFrame Solid(int width, int height, uint8_t value)
{
    genBitmapFrame f;
    f.width = width;
    f.height = height;
    // The multiply is done in size_t, so a large width times height does not overflow int.
    f.pixels.assign((size_t)width * height, value);
    return f;
}

genBitmapSpec Background(int index, const genBytes& palette)
{
    genBitmapSpec s;
    s.encoding = 1;
    s.flags = 2;
    s.palette = palette;
    genBitmapFrame f = Solid(640, 480, 0);
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            f.pixels[(size_t)y * 640 + x] = genUi_BackgroundPixel(index, x, y);
    s.frames = {f};
    return s;
}

// A keyed picture of `frames` frames, frame k solid first + k.
genBitmapSpec Picture(int frames, int width, int height, uint8_t first, int x = 0, int y = 0)
{
    genBitmapSpec s;
    s.encoding = 1;
    s.flags = 1;
    s.transparentColor = GENMENU_KEY;
    s.xPos = x;
    s.yPos = y;
    for (int k = 0; k < frames; k++) {
        // The frame value wraps above 255 because of the uint8_t cast. For example, Picture(3, 24,
        // 24, 140) gives frames of 140, 141 and 142.
        genBitmapFrame f = Solid(width, height, (uint8_t)(first + k));
        // The top-left pixel of every frame is the key colour, so each frame has at least one
        // transparent pixel.
        f.pixels[0] = GENMENU_KEY;
        s.frames.push_back(f);
    }
    return s;
}

genBitmapSpec MenuBitmap(int index)
{
    const std::string name = qxGUI_aBitmapNames[index];
    // Checked before the "bk" prefix rule, because "bkDialog.bm" also starts with "bk".
    if (name == "bkDialog.bm")
        return Picture(1, GENUI_DIALOG_W, GENUI_DIALOG_H, GENUI_DIALOG, GENUI_DIALOG_X, GENUI_DIALOG_Y);
    // rfind with a start position of 0 tests only for a prefix. bkMulti.bm gets the inverted
    // palette; every other background gets the menu palette.
    if (name.rfind("bk", 0) == 0)
        return Background(index, name == "bkMulti.bm" ? genUi_MultiPalette() : genMenu_Palette());
    if (name == "up15.bm" || name == "down15.bm")
        return genMenu_Arrow(name == "up15.bm", 15, 15);
    if (name == "check.bm" || name == "objectivescheck.bm")
        return genMenu_CheckBox(name == "check.bm" ? 16 : 20);
    if (name == "sliderThumb.bm")
        return genMenu_SliderThumb(12, 24, 0, 3);
    if (name == "sliderBack.bm")
        return genMenu_SliderTrack(320, 30);
    if (name == "sliderBack200.bm")
        return genMenu_SliderTrack(200, 30);
    if (name == "arrowLeft.bm" || name == "arrowRight.bm")
        return Picture(3, 24, 24, 140, 0, 0);
    // fl*.bm: the character editor's buttons, each at a place of its own.
    const int n = index - 20;
    return genMenu_Button(40, 40, 20 + (n % 7) * 48, 380 + (n / 7) * 44);
}

genFontSpec Font(int index, const genUiOptions& options)
{
    const int height = genUi_aFontHeights[index];
    genFontSpec spec;
    std::string error;
    const std::string system = genFont_SystemFontPath();
    // Rasterizes only when asked and when a system font path is found. If rasterizing fails, the
    // error text is dropped and the generated font is used instead.
    if (options.bRasterize && !system.empty() &&
        genFont_Rasterize(system, height, {{32, 126}, {160, 255}}, 8, &spec, &error))
        return spec;
    // The second argument is 40 plus the font index, so each face gets a value of its own.
    return genMenu_Font(height, (uint8_t)(40 + index));
}

// Every entry made here has number 0.
genTextStrEntry E(const std::string& key, const std::string& text) { return {key, 0, text}; }

// Plain labels: the key's own words, readable in the demo.
std::string Words(const std::string& key)
{
    std::string text;
    size_t start = key.find('_');
    // Drops everything up to and including the first '_' (or nothing if there is none), turns
    // underscores into spaces and lowers capitals.
    for (size_t i = start == std::string::npos ? 0 : start + 1; i < key.size(); i++)
        text += key[i] == '_' ? ' ' : (char)(key[i] >= 'A' && key[i] <= 'Z' ? key[i] - 'A' + 'a' : key[i]);
    // Only a leading letter is capitalized: "GUI_ABORT_GAME" gives "Abort game", while "GUI_16"
    // stays "16".
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = (char)(text[0] - 'a' + 'A');
    return text;
}

// Every key gets its own words as text through Words.
const char* const kPlainKeys[] = {
    "ERR_BAD_PLAYER_NAME", "ERR_CANNOT_BIND_CONTROL", "ERR_NO_PLAYER_NAME", "ERR_PLAYER_ALREADY_EXISTS",
    "ERR_REMOVING_CONTROL", "GUINET_GAMEBLADEONLY", "GUINET_GAMECLOSED", "GUINET_GAMEFULL", "GUINET_GAMEPASSWORD",
    "GUINET_GAMEPERSONALITIES", "GUINET_GAMETEAM", "GUINET_GAMEVAELONLY", "GUINET_HOSTERROR", "GUINET_JOINCANCEL",
    "GUINET_JOINERROR", "GUINET_JOININGBUSY", "GUINET_JOININGOK", "GUINET_NETERROR", "GUINET_NOCONNECT",
    "GUINET_NOGAMECONNECT", "GUINET_NOTAVAIL", "GUINET_PASSWORD", "GUINET_USERCANCEL", "GUINET_WAITHOSTSETTINGS",
    "GUINET_WRONGCHECKSUM", "GUINET_WRONGLEVEL", "GUINET_WRONGPASSWORD", "GUINET_WRONGVERSION",
    "GUISOUND_MUSTRESTART", "GUISOUND_WARNING", "GUI_16", "GUI_24", "GUI_3DACCEL", "GUI_3DACCEL_HINT",
    "GUI_3DDEVICES", "GUI_3DDEVICES_HINT", "GUI_8", "GUI_ABORT", "GUI_ABORT_GAME", "GUI_ADD_CONTROL",
    "GUI_ADD_CONTROL_HINT", "GUI_ADVANCED", "GUI_ADVANCED_HINT", "GUI_ADVANCED_TITLE", "GUI_ADVANCED_WARNING",
    "GUI_ALREADY_BOUND", "GUI_ALWAYSRUN", "GUI_AUTOAIM", "GUI_AUTOPICKUP", "GUI_AUTOPICKUP_HINT",
    "GUI_AUTORELOAD", "GUI_AUTOSWITCH", "GUI_BACKBUF_IN_SYSMEM", "GUI_BLADECAM", "GUI_BLUE", "GUI_BRIGHTNESS",
    "GUI_BRIGHTNESS_HINT", "GUI_CALIBRATE_JOYSTICK", "GUI_CALIBRATE_JOYSTICK_HINT", "GUI_CANCEL", "GUI_CAPTURE",
    "GUI_CAPTURE_HINT", "GUI_CAPTURE_TEXT", "GUI_CHOOSEAGAME", "GUI_CHOOSEAPROVIDER", "GUI_CHOOSEEPISODE",
    "GUI_CHOOSELEVEL", "GUI_CHOOSEPLAYER", "GUI_CLEAR_DISPLAY", "GUI_CONFIRM_ABORT", "GUI_CONFIRM_ABORTCD",
    "GUI_CONFIRM_RESTART", "GUI_CONTROLOPTIONS", "GUI_CONTROLS", "GUI_CONTROLSLIST_HINT", "GUI_CONTROL_RAW",
    "GUI_CREDITS", "GUI_CROSSHAIR", "GUI_CSLCONFIRM_DELETE", "GUI_CSLCONFIRM_OVERWRITE", "GUI_CSLDELETE",
    "GUI_CSLENTERSETNAME", "GUI_CSLLOADSET", "GUI_CSLMUSTENTERNAME", "GUI_CSLOVERWRITE", "GUI_CSLSAVESET",
    "GUI_CSLSETSELECT", "GUI_DEATHS", "GUI_DEBUG_PLAY", "GUI_DIFFICULTY", "GUI_DIGICHANNELS",
    "GUI_DIGICHANNELS_HINT", "GUI_DISABLECUTSCENES", "GUI_DISABLE_JOYSTICK", "GUI_DISABLE_JOYSTICK_HINT",
    "GUI_DISABLE_PAGE_FLIP", "GUI_DISPLAY", "GUI_DISPLAYDEVICES", "GUI_DISPLAYDEVICES_HINT", "GUI_DONE",
    "GUI_EASY", "GUI_EDIT", "GUI_EDIT_CHARACTER", "GUI_EDIT_CONTROL", "GUI_EDIT_CONTROL_HINT", "GUI_ENABLE3DSOUND",
    "GUI_ENABLE3DSOUND_HINT", "GUI_FORCEPOWERS", "GUI_FREELOOK", "GUI_FULLSUB", "GUI_GAMENAME", "GUI_GAMEPLAY",
    "GUI_GENERAL", "GUI_GEOMETRY", "GUI_GEOMETRY_HINT", "GUI_GEOMETRY_SOLID", "GUI_GEOMETRY_TEXTURE",
    "GUI_GEOMETRY_VERTEX", "GUI_GEOMETRY_WIREFRAME", "GUI_GOLD", "GUI_GREEN", "GUI_HARD", "GUI_HINT_ABSORB",
    "GUI_HINT_BLADETHROW", "GUI_HINT_BLINDING", "GUI_HINT_CHAINLIGHT", "GUI_HINT_DEADLYSIGHT", "GUI_HINT_DEFENSE",
    "GUI_HINT_DESTRUCTION", "GUI_HINT_FARSIGHT", "GUI_HINT_GRIP", "GUI_HINT_HEALING", "GUI_HINT_JUMP",
    "GUI_HINT_PERSUASION", "GUI_HINT_PROJECTION", "GUI_HINT_PROTECTION", "GUI_HINT_PULL", "GUI_HINT_PUSH",
    "GUI_HINT_SEEING", "GUI_HINT_SPEED", "GUI_JOINGAME", "GUI_JOYSTICK", "GUI_JOYSTICK_DISABLED",
    "GUI_KEEPBLADE", "GUI_KEYBOARD", "GUI_KILLS", "GUI_LIGHTING", "GUI_LIGHTING_DIFFUSE", "GUI_LIGHTING_FULL",
    "GUI_LIGHTING_GOURAUD", "GUI_LIGHTING_HINT", "GUI_LIGHTING_NONE", "GUI_LOAD", "GUI_LOADCONFIG", "GUI_LOADING",
    "GUI_LOAD_CHARACTER", "GUI_MAP", "GUI_MAX", "GUI_MAXPLAYERS", "GUI_MAXSTARS", "GUI_MED", "GUI_MIN",
    "GUI_MINTEXDIM", "GUI_MINTEXDIM_HINT", "GUI_MODEL", "GUI_MOUSE", "GUI_MOUSE_ADD_HINT", "GUI_MOUSE_REMOVE_HINT",
    "GUI_MP", "GUI_MULTIPLAYER", "GUI_MULTIPLAYER_CHARACTERS", "GUI_MULTIPLAYER_SCORE", "GUI_MUSICVOLUME",
    "GUI_MUSICVOLUME_HINT", "GUI_NAME", "GUI_NEW", "GUI_NEWGAME", "GUI_NEWPLAYER", "GUI_NEW_CHARACTER",
    "GUI_NEW_CHARACTER_CONFIG", "GUI_NO", "GUI_NODANGER", "GUI_NOGAMESTOJOIN", "GUI_NONE", "GUI_NOVALIDCHARACTERS",
    "GUI_NOVALIDCHARTITLE", "GUI_NOWEAKER", "GUI_NOWINKEY", "GUI_NO_JOYSTICK", "GUI_NO_LEVELS_IN_EPISODE",
    "GUI_NO_OBJECTIVES", "GUI_NO_SECRETS", "GUI_NO_STARS", "GUI_OBJECTIVES", "GUI_OFF", "GUI_OK", "GUI_PAGE1",
    "GUI_PAGE2", "GUI_PERSONALITIES_HINT", "GUI_PERSONALITY", "GUI_PROVIDER_HINT", "GUI_QUIT", "GUI_QUITCONFIRM",
    "GUI_QUITCONFIRM_Q", "GUI_RANKLABEL", "GUI_RAW_HINT", "GUI_RED", "GUI_REMOVE", "GUI_REMOVE_CONTROL",
    "GUI_REMOVE_CONTROL_HINT", "GUI_RESET", "GUI_RESTART", "GUI_RESTART_MISSION", "GUI_RESTORE_DEFAULTS",
    "GUI_RESTORE_DEFAULTS_Q", "GUI_RETURN_TO_GAME", "GUI_REVERSE_AXIS", "GUI_REVERSE_HINT", "GUI_RGBVERTEX",
    "GUI_ROTATEOVERLAY", "GUI_SAVE", "GUI_SAVECONFIG", "GUI_SCORE", "GUI_SCORELIMIT", "GUI_SCORELIMIT_HINT",
    "GUI_SECRETS_FOUND", "GUI_SENSITIVITY", "GUI_SENSITIVITY_HINT", "GUI_SENSITIVITY_TEXT", "GUI_SETUP",
    "GUI_SFXVOLUME", "GUI_SFXVOLUME_HINT", "GUI_SINGLE", "GUI_SINGLELEVEL", "GUI_SINGLELEVEL_HINT",
    "GUI_SINGLEPLAYER", "GUI_SLCONFIRM_DELETE", "GUI_SLCONFIRM_OVERWRITE", "GUI_SLDELETE", "GUI_SLENTERGAMENAME",
    "GUI_SLEPISODE", "GUI_SLGAMESELECT", "GUI_SLLEVEL", "GUI_SLLOADGAME", "GUI_SLOVERWRITE", "GUI_SLSAVEGAME",
    "GUI_SOUND", "GUI_STARS_EARNED", "GUI_STARTGAME", "GUI_SUICIDES", "GUI_SYNCHRONIZING", "GUI_TEAM",
    "GUI_TEAMMODE", "GUI_TEAMMODE_HINT", "GUI_TEAM_SCORE", "GUI_TEXTURE", "GUI_TEXTURE_AFFINE", "GUI_TEXTURE_HINT",
    "GUI_TEXTURE_PERSPECT", "GUI_TICKRATE", "GUI_TIMELIMIT", "GUI_TIMELIMIT_HINT", "GUI_TYPEOFGAME",
    "GUI_TYPEPERSONALITIES", "GUI_TYPEVAELONLY", "GUI_VAELONLY_HINT", "GUI_VAELPOWERS", "GUI_VIDEOMODES",
    "GUI_VIDEOMODE_HINT", "GUI_VIEWCENTER", "GUI_VIEWCUTSCENES", "GUI_VIEWSIZE", "GUI_VIEWSIZE_HINT", "GUI_YES",
    // The setup tabs' and option boxes' hints: the text's key and "_HINT".
    "GUI_GENERAL_HINT", "GUI_GAMEPLAY_HINT", "GUI_DISPLAY_HINT", "GUI_SOUND_HINT", "GUI_CONTROLS_HINT",
    "GUI_KEYBOARD_HINT", "GUI_MOUSE_HINT", "GUI_JOYSTICK_HINT", "GUI_CONTROLOPTIONS_HINT", "GUI_FULLSUB_HINT",
    "GUI_ROTATEOVERLAY_HINT", "GUI_DISABLECUTSCENES_HINT", "GUI_AUTOAIM_HINT", "GUI_CROSSHAIR_HINT",
    "GUI_BLADECAM_HINT", "GUI_FREELOOK_HINT", "GUI_VIEWCENTER_HINT", "GUI_ALWAYSRUN_HINT", "GUI_NOWINKEY_HINT",
};

// Texts used as formats: each with exactly the conversions its caller passes.
const genTextStrEntry kFormats[] = {
    {"ERR_CANNOT_LOAD_FILE %s", 0, "Cannot load the file %s."},
    {"ERR_CANNOT_SET_PLAYER %s", 0, "Cannot make %s the current player."},
    {"ERR_CANNOT_WRITE_FILE %s", 0, "Could not write %s: nothing was saved there."},
    {"GUI_VERSION", 0, "Version %d.%02d%c %s"},
    {"GUI_CONFIRM_REMOVE_PLAYER", 0, "Remove %s for good?"},
    {"GUI_SLHEALTH", 0, "Health %d/%d"},
    {"GUI_SLSHIELDS", 0, "Shields %d"},
    {"GUI_DEFAULT_GAME_NAME", 0, "%s's game"},
    {"GUI_LEVEL", 0, "%s: %s, %s"},
    {"GUINET_NUMPLAYERS", 0, "%d of %d players"},
    {"GUINET_MAXRANK", 0, "highest rank %s (%d)"},
    {"GUI_RANK", 0, "Rank %d: %s"},
    {"GUI_S_MULTIPLAYER_CHARACTERS", 0, "Characters of %s"},
    {"GUI_RANKLABELMAX", 0, "Rank (at most %d)"},
    {"GUI_CHOOSE_N", 0, "Choose %d"},
    {"GUI_HIT_KEY_TO_ATTACH", 0, "Press the input for %s"},
    {"GUI_ALREADY_BOUND_Q", 0, "That input already controls %s. Move it?"},
    {"GAME_SCREENSIZE", 0, "View size %d"},
    {"GAME_GAMMA", 0, "Brightness %d"},
    {"HUD_YOUSAY", 0, "You say: %s"},
    {"TAUNT_DEFINED", 0, "Taunt %d is now: %s"},
    {"TAUNT_UNDEFINED", 0, "Taunt %d is not defined"},
};

// DirectInput key names by scan code, in the bindings screen's order.
const char* const kDikNames[] = {
    "DIK_ESCAPE", "DIK_1", "DIK_2", "DIK_3", "DIK_4", "DIK_5", "DIK_6", "DIK_7", "DIK_8", "DIK_9", "DIK_0",
    "DIK_MINUS", "DIK_EQUALS", "DIK_BACK", "DIK_TAB", "DIK_Q", "DIK_W", "DIK_E", "DIK_R", "DIK_T", "DIK_Y",
    "DIK_U", "DIK_I", "DIK_O", "DIK_P", "DIK_LBRACKET", "DIK_RBRACKET", "DIK_RETURN", "DIK_LCONTROL", "DIK_A",
    "DIK_S", "DIK_D", "DIK_F", "DIK_G", "DIK_H", "DIK_J", "DIK_K", "DIK_L", "DIK_SEMICOLON", "DIK_APOSTROPHE",
    "DIK_GRAVE", "DIK_LSHIFT", "DIK_BACKSLASH", "DIK_Z", "DIK_X", "DIK_C", "DIK_V", "DIK_B", "DIK_N", "DIK_M",
    "DIK_COMMA", "DIK_PERIOD", "DIK_SLASH", "DIK_RSHIFT", "DIK_MULTIPLY", "DIK_LMENU", "DIK_SPACE", "DIK_CAPITAL",
    "DIK_F1", "DIK_F2", "DIK_F3", "DIK_F4", "DIK_F5", "DIK_F6", "DIK_F7", "DIK_F8", "DIK_F9", "DIK_F10",
    "DIK_NUMLOCK", "DIK_SCROLL", "DIK_NUMPAD7", "DIK_NUMPAD8", "DIK_NUMPAD9", "DIK_SUBTRACT", "DIK_NUMPAD4",
    "DIK_NUMPAD5", "DIK_NUMPAD6", "DIK_ADD", "DIK_NUMPAD1", "DIK_NUMPAD2", "DIK_NUMPAD3", "DIK_NUMPAD0",
    "DIK_DECIMAL", "DIK_F11", "DIK_F12", "DIK_F13", "DIK_F14", "DIK_F15", "DIK_KANA", "DIK_CONVERT",
    "DIK_NOCONVERT", "DIK_YEN", "DIK_NUMPADEQUALS", "DIK_CIRCUMFLEX", "DIK_AT", "DIK_COLON", "DIK_UNDERLINE",
    "DIK_KANJI", "DIK_STOP", "DIK_AX", "DIK_UNLABELED", "DIK_NUMPADENTER", "DIK_RCONTROL", "DIK_NUMPADCOMMA",
    "DIK_DIVIDE", "DIK_SYSRQ", "DIK_RMENU", "DIK_HOME", "DIK_UP", "DIK_PRIOR", "DIK_LEFT", "DIK_RIGHT", "DIK_END",
    "DIK_DOWN", "DIK_NEXT", "DIK_INSERT", "DIK_DELETE", "DIK_LWIN", "DIK_RWIN", "DIK_APPS",
};

const char* const kControls[] = {
    "FORWARD", "TURN", "SLIDE", "SLIDETOGGLE", "JUMP", "DUCK", "FAST", "SLOW", "PITCH", "CENTER", "FIRE1",
    "FIRE2", "ACTIVATE", "SELECT1", "SELECT2", "SELECT3", "SELECT4", "SELECT5", "SELECT6", "SELECT7", "SELECT8",
    "SELECT9", "SELECT0", "GAMESAVE", "DEBUG", "NEXTINV", "PREVINV", "USEINV", "NEXTWEAPON", "PREVWEAPON",
    "NEXTSKILL", "PREVSKILL", "USESKILL", "MAP", "INCREASE", "DECREASE", "MLOOK", "CAMERAMODE", "TALK", "GAMMA",
    "SCREENSHOT", "TALLY",
};
const char* const kAxisControls[] = {"FORWARD", "TURN", "SLIDE", "PITCH"};

const char* const kMissingKeys[] = {"GUI_YES", "GUI_3DACCEL_HINT", "GUI_VIDEOMODES"};

const char* const kLevels[] = {"one", "two", "three"};

void AddInputNames(std::vector<genTextStrEntry>* out)
{
    // Every name starts with "DIK_", so dik + 4 is the rest of the name: "DIK_ESCAPE" shows as
    // "ESCAPE".
    for (const char* dik : kDikNames)
        out->push_back(E(dik, dik + 4));
    // Each joystick gets 16 buttons, 4 hat directions and 6 axes, which is 26 keys each and 52 for
    // both.
    for (int joy = 1; joy <= 2; joy++) {
        char key[32];
        for (int b = 1; b <= 16; b++) {
            // The longest key, such as "KEY_JOY2_HRIGHT", fits easily in 32 bytes.
            snprintf(key, sizeof key, "KEY_JOY%d_B%d", joy, b);
            // Words drops the first prefix: "KEY_JOY1_B3" becomes "Joy1 b3".
            out->push_back(E(key, Words(key)));
        }
        for (const char* hat : {"HLEFT", "HUP", "HRIGHT", "HDOWN"}) {
            snprintf(key, sizeof key, "KEY_JOY%d_%s", joy, hat);
            out->push_back(E(key, Words(key)));
        }
        for (const char* axis : {"X", "Y", "Z", "R", "U", "V"}) {
            snprintf(key, sizeof key, "AXIS_JOY%d_%s", joy, axis);
            out->push_back(E(key, Words(key)));
        }
    }
    for (int b = 1; b <= 4; b++)
        out->push_back(E("KEY_MOUSE_B" + std::to_string(b), "Mouse button " + std::to_string(b)));
    for (const char* key : {"AXIS_MOUSE_X", "AXIS_MOUSE_Y", "AXIS_MOUSE_Z", "AXIS_UNKNOWN", "KEY_UNKNOWN"})
        out->push_back(E(key, Words(key)));
}

void AddControls(std::vector<genTextStrEntry>* out)
{
    // The added leading '_' makes Words keep the whole name: "SLIDETOGGLE" becomes "Slidetoggle".
    for (const char* control : kControls)
        out->push_back(E(control, Words(std::string("_") + control)));
    for (const char* control : kAxisControls)
        for (const char* suffix : {"_A", "_R", "_K"})
            out->push_back(E(std::string(control) + suffix, suffix[1] == 'A' ? "(axis)" : suffix[1] == 'R' ? "(reversed)" : "(key)"));
}

} // namespace

uint8_t genUi_BackgroundPixel(int background, int x, int y)
{
    // Colours cycle through 16 values in diagonal bands of 8 by 8 pixel blocks, and each
    // background starts the cycle at a different point. For example, background 3 at (20, 9) gives
    // 2 + 1 + 3 = 6, so GENUI_BACKGROUND + 6.
    return (uint8_t)(GENUI_BACKGROUND + (x / 8 + y / 8 + background) % 16);
}

genBytes genUi_MultiPalette()
{
    genBytes palette = genMenu_Palette();
    // Inverting every byte gives the multiplayer background colours that differ from the menu
    // palette.
    for (uint8_t& c : palette)
        c = (uint8_t)(255 - c);
    return palette;
}

std::vector<genTextStrEntry> genUi_GameStrings()
{
    std::vector<genTextStrEntry> out;
    for (const char* key : kPlainKeys)
        out.push_back(E(key, Words(key)));
    // The format entries are copied as they stand, including the keys that contain " %s".
    out.insert(out.end(), std::begin(kFormats), std::end(kFormats));
    // Ranks 0 to 8 each get a light entry and a dark entry, which makes 18 entries.
    for (int rank = 0; rank <= 8; rank++) {
        out.push_back(E("RANK_" + std::to_string(rank) + "_L", "Light rank " + std::to_string(rank)));
        out.push_back(E("RANK_" + std::to_string(rank) + "_D", "Dark rank " + std::to_string(rank)));
    }
    for (int p = 1; p <= 5; p++)
        out.push_back(E("GUI_PERSONALITY" + std::to_string(p), "Personality " + std::to_string(p)));
    AddInputNames(&out);
    AddControls(&out);
    // The loading screen's lines of the first level: a heading ("^") and text.
    out.push_back(E("ONE_TEXT_00", "^The first level"));
    out.push_back(E("ONE_TEXT_01", "A short walk through the demo's rooms."));
    out.push_back(E("TWO_TEXT_00", "The second level has one line."));
    // The game view's chat prompt and score lists.
    for (const auto& [key, text] : {std::pair<const char*, const char*>{"HUD_SENDTOALL", "Say: "},
                                    {"HUD_COMMAND", "Command: "},
                                    {"HUD_TEAMSCORESTITLE", "Team scores"},
                                    {"HUD_TEAMNAME", "Team"},
                                    {"HUD_TEAMPLAYERS", "Players"},
                                    {"HUD_TEAMSCORE", "Score"},
                                    {"HUD_PLAYERSCORES", "Player scores"}})
        out.push_back(E(key, text));
    return out;
}

std::vector<genTextStrEntry> genUi_CogStrings()
{
    std::vector<genTextStrEntry> out;
    for (const char* level : kLevels) {
        std::string key = level;
        // Subtracting 'a' and adding 'A' only works for lowercase letters, which is all kLevels
        // holds: "one" becomes "ONE".
        std::transform(key.begin(), key.end(), key.begin(), [](char c) { return (char)(c - 'a' + 'A'); });
        out.push_back(E(key, "Level " + std::string(level)));
    }
    out.push_back(E("01INTRO", "The demo's opening"));
    out.push_back(E("02ENDING", "The demo's ending"));
    for (int goal = 1; goal <= 3; goal++) {
        char key[16];
        // Zero-padded to five digits, so goal 1 gives "GOAL_00001".
        snprintf(key, sizeof key, "GOAL_%05d", goal);
        out.push_back(E(key, "Objective " + std::to_string(goal)));
    }
    return out;
}

std::vector<std::string> genUi_MissingKeys() { return {std::begin(kMissingKeys), std::end(kMissingKeys)}; }

static std::vector<genTextStrEntry> Without(std::vector<genTextStrEntry> entries, const std::vector<std::string>& keys)
{
    // Every entry whose key matches one of keys exactly is removed, duplicates included. The input
    // is taken by value, so the caller's list is left unchanged.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const genTextStrEntry& e) {
                                     return std::find(keys.begin(), keys.end(), e.key) != keys.end();
                                 }),
                  entries.end());
    return entries;
}

static bool WritePictures(const std::string& bm)
{
    bool ok = true;
    // The 35 menu bitmaps, by index into qxGUI_aBitmapNames; bm must end with '/'.
    for (int i = 0; i < 35; i++)
        ok &= genBitmap_Write(bm + qxGUI_aBitmapNames[i], MenuBitmap(i));
    for (int i = 0; i < 19; i++) {
        const bool stars = std::string(genUi_aPowerNames[i]) == "foStars.bm";
        // Start values cycle through 150, 160, 170 and 180 by index modulo 4. Stars are 16 by 16;
        // the other icons are 48 by 48.
        ok &= genBitmap_Write(bm + genUi_aPowerNames[i], Picture(stars ? 10 : 4, stars ? 16 : 48, 16 + (stars ? 0 : 32),
                                                                  (uint8_t)(150 + (i % 4) * 10)));
    }
    ok &= genBitmap_Write(bm + "oneStar.bm", Picture(1, 16, 16, 180));
    return ok;
}

static bool WriteSounds(const std::string& sound)
{
    genWavSpec hover;
    hover.rate = 11025;
    hover.data = genWav_Tone(1, 8, 11025, 1102, 440.0, 0.3);
    genWavSpec click;
    click.rate = 11025;
    click.data = genWav_Tone(1, 8, 11025, 551, 1320.0, 0.5);
    // && stops at the first failure, so if the hover sound is not written, the click sound is not
    // attempted.
    return genWav_Write(sound + "thermloop01.wav", hover) && genWav_Write(sound + "thrmlpu2.wav", click);
}

bool genUi_WriteAssets(const std::string& folder, const genUiOptions& options)
{
    // Everything goes under folder/resource: fonts in ui/sft, pictures in ui/bm, sounds in sound,
    // and the two string tables in ui and misc.
    const std::string root = folder + "/resource/";
    bool ok = true;
    for (int i = 0; i < 12; i++) {
        // Without bComplete, the font med1.sft is left out and the keys from genUi_MissingKeys are
        // dropped, giving an incomplete asset set.
        if (!options.bComplete && std::string(qxGUI_aFontNames[i]) == "med1.sft")
            continue;
        // &= keeps writing the remaining assets after a failure; the result is false if any write
        // failed.
        ok &= genFont_Write(root + "ui/sft/" + qxGUI_aFontNames[i], Font(i, options));
    }
    ok &= WritePictures(root + "ui/bm/");
    ok &= WriteSounds(root + "sound/");
    std::vector<genTextStrEntry> game = genEpisode_GameStrings();
    if (!options.bComplete)
        game = Without(game, genUi_MissingKeys());
    ok &= genCore_WriteFile(root + "ui/qxstrings.uni", genText_StrTable(game));
    ok &= genCore_WriteFile(root + "misc/cogStrings.uni", genText_StrTable(genEpisode_CogStrings()));
    return ok;
}

namespace {
// The demo's texts, fonts and pictures come from genDemoText.cpp and
// genDemoUi.cpp; this writes the menus' sounds.
bool WriteDemo(const std::string& folder) { return WriteSounds(folder + "/resource/sound/"); }
GEN_DEMO("ui", 53, WriteDemo);
} // namespace
