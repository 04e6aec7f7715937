// The demo's string tables, written for a player. Every key the fixture
// tables name (tools/gen/genUi.cpp, genEpisode.cpp) has a text here; the
// writer refuses to write the game table when one is missing.
#include "genDemoText.h"

#include "genEpisode.h"

#include <cstdio>
#include <map>
#include <set>

namespace {

// Pairs a table key (first) with the text a player reads (second). Both point at string literals,
// so the static tables below need no storage of their own and stay valid for the whole run.
typedef std::pair<const char*, const char*> KeyText;

// The hand-written game table. Order matters only for duplicates: genDemo_GameStrings keeps the
// first text given for a key. Where a key spells out its format conversions, as in
// "ERR_BAD_EPISODE_FILE %d %d", the text carries the same conversions in the same order, so a
// caller's two integers land in the right places. Keys whose texts are whole words, such as
// GUI_OK, are also named in genDemo_WordKeys.
const KeyText kGame[] = {
    // Errors and message boxes.
    {"ERROR", "Error"},
    {"ERR_NEED_256_COLOR", "Varkhollow needs a desktop of 256 colours or more."},
    {"ERR_OUT_OF_MEMORY", "Varkhollow ran out of memory."},
    {"ERR_BAD_EPISODE_FILE %d %d", "The episode file is damaged: entry %d names line %d, which it does not have."},
    {"ERR_INVALID_EPISODE %s", "The episode %s is damaged and cannot be played."},
    {"ERR_CANNOT_LOAD_LEVEL", "The level could not be loaded."},
    {"ERR_CANNOT_LOAD_FILE %s", "The file %s could not be loaded."},
    {"ERR_CANNOT_WRITE_FILE %s", "The file %s could not be written; nothing was saved there."},
    {"ERR_CANNOT_SET_PLAYER %s", "%s could not be made the current player."},
    // The new-player and the new-character forms both show these three.
    {"ERR_BAD_PLAYER_NAME", "A name may use letters, digits and spaces only."},
    {"ERR_NO_PLAYER_NAME", "Please type a name first."},
    {"ERR_PLAYER_ALREADY_EXISTS", "That name is taken already; please choose another."},
    {"ERR_CANNOT_BIND_CONTROL", "That input cannot be given to this control."},
    {"ERR_REMOVING_CONTROL", "The input could not be removed from this control."},
    {"ERR_CHANGING_VIDEO_MODE", "Display mode"},
    {"ERR_CHANGING_VIDEO_DESC", "The display could not switch to that mode. The previous mode is kept."},
    {"ERR_CHANGING_VIDEO_ABORT", "The display could not switch modes, and the game must stop."},
    // The title and loading screens.
    {"GUI_TITLE_LEGAL1", "Varkhollow demo episode. Copyright Quillmoor Softworks."},
    {"GUI_TITLE_LEGAL2", "All characters and places in this game are fictional."},
    {"GUI_VERSION", "Version %d.%02d%c %s"},
    {"GUI_LOADING", "Loading"},
    {"GUI_PAUSED", "Paused"},
    {"EPISODE_DEMO", "The Hollow Gate"},
    {"EPISODE_ARENA", "The Arena"},
    {"DEMO1", "The Gatehouse"},
    {"DEMO2", "The Lower Halls"},
    // The cutscene viewer's row of the story's cutscene.
    {"DEMO1CS", "Below the Gate"},
    {"ARENA", "The Arena"},
    {"DEMO1_TEXT_00", "^The Gatehouse"},
    {"DEMO1_TEXT_01", "The old gatehouse above Varkhollow has been quiet for years. Tonight its lamps are lit."},
    {"DEMO1_TEXT_02", "Find the way through the gate and down into the halls below."},
    {"DEMO2_TEXT_00", "^The Lower Halls"},
    {"DEMO2_TEXT_01", "Something waits in the halls under the gate. Reach the exit panel at their far end."},
    {"ONE_TEXT_00", "^The First Level"},
    {"ONE_TEXT_01", "A short walk through a few quiet rooms."},
    {"TWO_TEXT_00", "The second level is shorter still."},
    // The main menu and the player screens.
    {"GUI_SINGLEPLAYER", "Single Player"},
    {"GUI_MULTIPLAYER", "Multiplayer"},
    {"GUI_QUIT", "Quit"},
    {"GUI_QUITCONFIRM", "Quit Varkhollow"},
    {"GUI_QUITCONFIRM_Q", "Do you really want to quit?"},
    {"GUI_CHOOSEPLAYER", "Change Player"},
    {"GUI_VIEWCUTSCENES", "Cutscenes"},
    {"GUI_SETUP", "Options"},
    {"GUI_CREDITS", "Credits"},
    {"GUI_NEWPLAYER", "New Player"},
    {"GUI_NAME", "Name"},
    {"GUI_NEW", "New"},
    {"GUI_REMOVE", "Remove"},
    {"GUI_CONFIRM_REMOVE_PLAYER", "Remove the player %s and all of their saved games?"},
    {"GUI_DIFFICULTY", "Difficulty"},
    {"GUI_EASY", "Easy"},
    {"GUI_MED", "Normal"},
    {"GUI_HARD", "Hard"},
    {"GUI_OK", "OK"},
    {"GUI_CANCEL", "Cancel"},
    {"GUI_YES", "Yes"},
    {"GUI_NO", "No"},
    {"GUI_DONE", "Done"},
    // Single player.
    {"GUI_SINGLE", "Solo"},
    {"GUI_NEWGAME", "New Game"},
    {"GUI_LOAD", "Load Game"},
    // The escape menu's save and the character editor's: one key for both.
    {"GUI_SAVE", "Save"},
    {"GUI_CHOOSEEPISODE", "Choose an episode"},
    {"GUI_CHOOSELEVEL", "Choose a level"},
    {"GUI_SINGLELEVEL", "Play One Level"},
    {"GUI_SINGLELEVEL_HINT", "Play a single level of an episode."},
    {"GUI_NO_LEVELS_IN_EPISODE", "This episode has no levels to play."},
    {"GUI_DEBUG_PLAY", "Test Play"},
    {"GUI_LEVEL", "%s: %s, %s"},
    // Saving and loading.
    {"GUI_SLSAVEGAME", "Save Game"},
    {"GUI_SLLOADGAME", "Load Game"},
    {"GUI_SLENTERGAMENAME", "Name of the saved game:"},
    {"GUI_SLGAMESELECT", "Saved games"},
    {"GUI_SLEPISODE", "Episode"},
    {"GUI_SLLEVEL", "Level"},
    {"GUI_SLHEALTH", "Health %d of %d"},
    {"GUI_SLSHIELDS", "Shields %d"},
    {"GUI_SLDELETE", "Delete"},
    {"GUI_SLOVERWRITE", "Overwrite"},
    {"GUI_SLCONFIRM_DELETE", "Delete this saved game?"},
    {"GUI_SLCONFIRM_OVERWRITE", "Replace this saved game with the game in progress?"},
    {"GUI_SLQUICKSAVE", "Quick save"},
    {"GUI_SLGAMEQUICKSAVED", "Game saved to the quick save."},
    {"GUI_DEFAULT_GAME_NAME", "%s's game"},
    // The escape menu and its screens.
    {"GUI_RETURN_TO_GAME", "Resume Game"},
    {"GUI_RESTART", "Restart"},
    {"GUI_RESTART_MISSION", "Restart Level"},
    {"GUI_CONFIRM_RESTART", "Start this level again from its beginning?"},
    {"GUI_ABORT", "Quit Game"},
    {"GUI_ABORT_GAME", "Quit the Game"},
    {"GUI_CONFIRM_ABORT", "Leave this game and go back to the main menu?"},
    {"GUI_CONFIRM_ABORTCD", "Leave this game? Progress since your last save will be lost."},
    {"GUI_OBJECTIVES", "Objectives"},
    {"GUI_MAP", "Map"},
    {"GUI_VAELPOWERS", "Powers"},
    {"GUI_FORCEPOWERS", "Powers"},
    {"GUI_NO_OBJECTIVES", "No objectives for this level."},
    {"GUI_SECRETS_FOUND", "Secrets found:"},
    {"GUI_NO_SECRETS", "none"},
    {"GUI_STARS_EARNED", "Stars earned"},
    {"GUI_NO_STARS", "No stars to spend"},
    {"GUI_MAXSTARS", "Most stars"},
    {"GUI_CHOOSE_N", "Choose %d"},
    {"GUI_RANK", "Rank %d: %s"},
    {"GUI_RANKLABEL", "Rank"},
    {"GUI_RANKLABELMAX", "Rank (at most %d)"},
    {"GUI_HINT_ABSORB", "Absorb: take in an attack's power."},
    {"GUI_HINT_BLADETHROW", "Blade Throw: hurl your blade."},
    {"GUI_HINT_BLINDING", "Blinding: dazzle the foes ahead."},
    {"GUI_HINT_CHAINLIGHT", "Chain Light: from foe to foe."},
    {"GUI_HINT_DEADLYSIGHT", "Deadly Sight: harm by a look."},
    {"GUI_HINT_DEFENSE", "Defence: turn aside blows and bolts."},
    {"GUI_HINT_DESTRUCTION", "Destruction: a blast that breaks."},
    {"GUI_HINT_FARSIGHT", "Far Sight: see through walls."},
    {"GUI_HINT_GRIP", "Grip: hold an enemy fast from afar."},
    {"GUI_HINT_HEALING", "Healing: mend your wounds."},
    {"GUI_HINT_JUMP", "Leap: jump far higher than you could."},
    {"GUI_HINT_PERSUASION", "Persuasion: walk past guards unseen."},
    {"GUI_HINT_PROJECTION", "Projection: send out your image."},
    {"GUI_HINT_PROTECTION", "Protection: a shield from harm."},
    {"GUI_HINT_PULL", "Pull: snatch weapons to you."},
    {"GUI_HINT_PUSH", "Push: throw enemies away."},
    {"GUI_HINT_SEEING", "Seeing: spot foes and traps."},
    {"GUI_HINT_SPEED", "Speed: run much faster for a while."},
    // Options: the tabs.
    {"GUI_GENERAL", "General"},
    {"GUI_GAMEPLAY", "Gameplay"},
    {"GUI_DISPLAY", "Display"},
    {"GUI_SOUND", "Sound"},
    {"GUI_CONTROLS", "Controls"},
    {"GUI_GENERAL_HINT", "Subtitles, cutscenes and the map."},
    {"GUI_GAMEPLAY_HINT", "Aiming, the crosshair and how you pick things up."},
    {"GUI_DISPLAY_HINT", "Display mode, brightness and drawing quality."},
    {"GUI_SOUND_HINT", "Volumes and sound channels."},
    {"GUI_CONTROLS_HINT", "Keys, mouse and joystick."},
    {"GUI_FULLSUB", "Show all subtitles"},
    {"GUI_FULLSUB_HINT", "Show the subtitles of every line, not only the important ones."},
    {"GUI_DISABLECUTSCENES", "Skip cutscenes"},
    {"GUI_DISABLECUTSCENES_HINT", "Do not play the cutscenes between levels."},
    {"GUI_ROTATEOVERLAY", "Turn the map with me"},
    {"GUI_ROTATEOVERLAY_HINT", "The overlay map turns so that up is the way you face."},
    {"GUI_AUTOAIM", "Aim for me"},
    {"GUI_AUTOAIM_HINT", "Shots bend towards the nearest enemy."},
    {"GUI_CROSSHAIR", "Show crosshair"},
    {"GUI_CROSSHAIR_HINT", "Draw a crosshair in the middle of the view."},
    {"GUI_BLADECAM", "Blade camera"},
    {"GUI_BLADECAM_HINT", "Step back into a third-person view while your blade is drawn."},
    {"GUI_FREELOOK", "Free look"},
    {"GUI_FREELOOK_HINT", "The mouse looks up and down as well as around."},
    {"GUI_VIEWCENTER", "Centre the view"},
    {"GUI_VIEWCENTER_HINT", "The view levels out again when you walk."},
    {"GUI_ALWAYSRUN", "Always run"},
    {"GUI_ALWAYSRUN_HINT", "Run without holding the run key."},
    {"GUI_NOWINKEY", "Ignore the system key"},
    {"GUI_NOWINKEY_HINT", "The system key does not leave the game."},
    {"GUI_AUTOPICKUP", "Pick up weapons"},
    {"GUI_AUTOPICKUP_HINT", "Which weapons you take when you walk over them."},
    {"GUI_AUTOSWITCH", "Switch to new weapons"},
    {"GUI_AUTOSWITCH_HINT", "Take a better weapon in hand as soon as you pick it up."},
    {"GUI_AUTORELOAD", "Reload by itself"},
    {"GUI_AUTORELOAD_HINT", "Reload an empty weapon without a key press."},
    {"GUI_KEEPBLADE", "Keep the blade"},
    {"GUI_KEEPBLADE_HINT", "Never switch away from the blade by itself."},
    {"GUI_NODANGER", "No dangerous weapons"},
    {"GUI_NODANGER_HINT", "Never switch to a weapon that could hurt you."},
    {"GUI_NOWEAKER", "Never a weaker weapon"},
    {"GUI_NOWEAKER_HINT", "Never switch to a weaker weapon."},
    {"GUI_LOADCONFIG", "Load Controls"},
    {"GUI_LOADCONFIG_HINT", "Load a saved set of controls."},
    {"GUI_SAVECONFIG", "Save Controls"},
    {"GUI_SAVECONFIG_HINT", "Save these controls as a set."},
    {"GUI_RESTORE_DEFAULTS", "Defaults"},
    {"GUI_RESTORE_DEFAULTS_Q", "Put back the default settings?"},
    {"GUI_RESET", "Reset"},
    {"GUI_OFF", "Off"},
    {"GUI_NONE", "None"},
    {"GUI_MIN", "Low"},
    {"GUI_MAX", "High"},
    // Display.
    {"GUI_VIDEOMODES", "Display modes"},
    {"GUI_VIDEOMODE_HINT", "The size and colour depth of the screen."},
    {"GUI_DISPLAYDEVICES", "Display devices"},
    {"GUI_DISPLAYDEVICES_HINT", "The display card that draws the game."},
    {"GUI_3DDEVICES", "3D devices"},
    {"GUI_3DDEVICES_HINT", "The 3D card that draws the game."},
    {"GUI_3DACCEL", "Use 3D hardware"},
    {"GUI_3DACCEL_HINT", "Draw the game with the 3D card instead of the processor."},
    {"GUI_8", "8"},
    {"GUI_16", "16"},
    {"GUI_24", "24"},
    {"GUI_BRIGHTNESS", "Brightness"},
    {"GUI_BRIGHTNESS_HINT", "Make the whole picture lighter or darker."},
    {"GUI_VIEWSIZE", "View size"},
    {"GUI_VIEWSIZE_HINT", "How much of the screen the view fills."},
    {"GUI_ADVANCED", "Advanced"},
    {"GUI_ADVANCED_HINT", "More settings, for experts."},
    {"GUI_ADVANCED_TITLE", "Advanced Display Settings"},
    {"GUI_ADVANCED_WARNING", "These settings can make the game slow or hard to see."},
    {"GUI_GEOMETRY", "Geometry"},
    {"GUI_GEOMETRY_HINT", "How surfaces are drawn."},
    {"GUI_GEOMETRY_SOLID", "Solid colour"},
    {"GUI_GEOMETRY_TEXTURE", "Textured"},
    {"GUI_GEOMETRY_VERTEX", "Points"},
    {"GUI_GEOMETRY_WIREFRAME", "Wire frame"},
    {"GUI_LIGHTING", "Lighting"},
    {"GUI_LIGHTING_HINT", "How light falls on surfaces."},
    {"GUI_LIGHTING_NONE", "Unlit"},
    {"GUI_LIGHTING_FULL", "Full bright"},
    {"GUI_LIGHTING_DIFFUSE", "Flat shaded"},
    {"GUI_LIGHTING_GOURAUD", "Smooth shaded"},
    {"GUI_TEXTURE", "Textures"},
    {"GUI_TEXTURE_HINT", "How textures are laid on surfaces."},
    {"GUI_TEXTURE_AFFINE", "Fast"},
    {"GUI_TEXTURE_PERSPECT", "Perspective"},
    {"GUI_MINTEXDIM", "Smallest texture"},
    {"GUI_MINTEXDIM_HINT", "Textures smaller than this are drawn at this size."},
    {"GUI_RGBVERTEX", "Coloured lights"},
    {"GUI_BACKBUF_IN_SYSMEM", "Back buffer in RAM"},
    {"GUI_DISABLE_PAGE_FLIP", "No page flips"},
    {"GUI_CLEAR_DISPLAY", "Clear screen"},
    // Sound.
    {"GUI_SFXVOLUME", "Effects volume"},
    {"GUI_SFXVOLUME_HINT", "How loud the sound effects play."},
    {"GUI_MUSICVOLUME", "Music volume"},
    {"GUI_MUSICVOLUME_HINT", "How loud the music plays."},
    {"GUI_DIGICHANNELS", "Sound channels"},
    {"GUI_DIGICHANNELS_HINT", "How many sounds may play at once."},
    {"GUI_ENABLE3DSOUND", "3D sound"},
    {"GUI_ENABLE3DSOUND_HINT", "Place sounds around you with the sound card's 3D mixer."},
    {"GUISOUND_WARNING", "Sound settings"},
    {"GUISOUND_MUSTRESTART", "The new sound settings take effect when Varkhollow starts again."},
    // Controls.
    {"GUI_KEYBOARD", "Keyboard"},
    {"GUI_KEYBOARD_HINT", "Which keys do what."},
    {"GUI_MOUSE", "Mouse"},
    {"GUI_MOUSE_HINT", "Mouse buttons, movement and sensitivity."},
    {"GUI_JOYSTICK", "Joystick"},
    {"GUI_JOYSTICK_HINT", "Joystick buttons and axes."},
    {"GUI_CONTROLOPTIONS", "Control options"},
    {"GUI_CONTROLOPTIONS_HINT", "Running, looking and the system key."},
    {"GUI_CONTROLSLIST_HINT", "Choose a line, then change its binding with the buttons."},
    {"GUI_ADD_CONTROL", "Add"},
    {"GUI_ADD_CONTROL_HINT", "Give the chosen control another input."},
    {"GUI_EDIT_CONTROL", "Change"},
    {"GUI_EDIT_CONTROL_HINT", "Change the settings of the chosen input."},
    {"GUI_REMOVE_CONTROL", "Remove"},
    {"GUI_REMOVE_CONTROL_HINT", "Take the chosen input away from its control."},
    {"GUI_HIT_KEY_TO_ATTACH", "Press the key or button for %s"},
    {"GUI_ALREADY_BOUND", "Input already in use"},
    {"GUI_ALREADY_BOUND_Q", "That input already controls %s. Move it to this control?"},
    {"GUI_MOUSE_ADD_HINT", "Choose what the chosen input does."},
    {"GUI_MOUSE_REMOVE_HINT", "Take the chosen input away from its control."},
    {"GUI_SENSITIVITY", "Sensitivity"},
    {"GUI_SENSITIVITY_HINT", "How far the view turns for a movement."},
    {"GUI_SENSITIVITY_TEXT", "Sensitivity"},
    {"GUI_REVERSE_AXIS", "Reverse"},
    {"GUI_REVERSE_HINT", "Turn the other way for this movement."},
    {"GUI_CONTROL_RAW", "Direct input"},
    {"GUI_RAW_HINT", "Read this axis without smoothing."},
    {"GUI_CAPTURE", "Capture"},
    {"GUI_CAPTURE_HINT", "Hold the mouse inside the game window."},
    {"GUI_CAPTURE_TEXT", "Move or press the input now"},
    {"GUI_CALIBRATE_JOYSTICK", "Calibrate"},
    {"GUI_CALIBRATE_JOYSTICK_HINT", "Teach the game the range of your joystick."},
    {"GUI_DISABLE_JOYSTICK", "Turn the joystick off"},
    {"GUI_DISABLE_JOYSTICK_HINT", "Ignore the joystick in the game."},
    {"GUI_JOYSTICK_DISABLED", "The joystick is turned off."},
    {"GUI_NO_JOYSTICK", "No joystick was found."},
    {"GUI_CSLLOADSET", "Load Controls"},
    {"GUI_CSLSAVESET", "Save Controls"},
    {"GUI_CSLSETSELECT", "Control sets"},
    {"GUI_CSLENTERSETNAME", "Name of the control set:"},
    {"GUI_CSLMUSTENTERNAME", "Please type a name to save it under."},
    {"GUI_CSLDELETE", "Delete"},
    {"GUI_CSLOVERWRITE", "Overwrite"},
    {"GUI_CSLCONFIRM_DELETE", "Delete this control set?"},
    {"GUI_CSLCONFIRM_OVERWRITE", "Replace this control set with the current controls?"},
    {"GUI_PAGE1", "Page 1"},
    {"GUI_PAGE2", "Page 2"},
    // Multiplayer.
    {"GUI_JOINGAME", "Join Game"},
    {"GUI_STARTGAME", "Start Game"},
    {"GUI_CHOOSEAPROVIDER", "Choose a connection"},
    {"GUI_PROVIDER_HINT", "How the computers of this game reach each other."},
    {"GUI_CHOOSEAGAME", "Choose a game"},
    {"GUI_NOGAMESTOJOIN", "No games are open to join."},
    {"GUI_GAMENAME", "Game name"},
    {"GUI_MAXPLAYERS", "Players"},
    {"GUI_TYPEOFGAME", "Kind of game"},
    {"GUI_TYPEPERSONALITIES", "Personalities"},
    {"GUI_TYPEVAELONLY", "Powers only"},
    {"GUI_VAELONLY_HINT", "Every player fights with powers alone."},
    {"GUI_PERSONALITIES_HINT", "Every player plays a personality of their choice."},
    {"GUI_TEAMMODE", "Teams"},
    {"GUI_TEAMMODE_HINT", "Players fight in teams."},
    {"GUI_SCORELIMIT", "Score limit"},
    {"GUI_SCORELIMIT_HINT", "The game ends when a player reaches this score."},
    {"GUI_TIMELIMIT", "Time limit"},
    {"GUI_TIMELIMIT_HINT", "The game ends after this many minutes."},
    {"GUI_TICKRATE", "Updates per second"},
    {"GUI_SYNCHRONIZING", "Waiting for the other players"},
    {"GUI_MP", "Group"},
    {"GUI_MULTIPLAYER_CHARACTERS", "Characters"},
    {"GUI_S_MULTIPLAYER_CHARACTERS", "%s's characters"},
    {"GUI_MULTIPLAYER_SCORE", "Scores"},
    {"GUI_NEW_CHARACTER", "New Character"},
    {"GUI_NEW_CHARACTER_CONFIG", "New character set-up"},
    {"GUI_EDIT", "Change"},
    {"GUI_EDIT_CHARACTER", "Change Character"},
    {"GUI_LOAD_CHARACTER", "Load Character"},
    {"GUI_NOVALIDCHARACTERS", "None of your characters may play in this game."},
    {"GUI_NOVALIDCHARTITLE", "No character"},
    {"GUI_PERSONALITY", "Personality"},
    {"GUI_MODEL", "Look"},
    {"GUI_TEAM", "Team"},
    {"GUI_TEAM_SCORE", "Team score"},
    {"GUI_SCORE", "Score"},
    {"GUI_KILLS", "Wins"},
    {"GUI_DEATHS", "Defeats"},
    {"GUI_SUICIDES", "Mishaps"},
    {"GUI_RED", "Red"},
    {"GUI_GOLD", "Gold"},
    {"GUI_BLUE", "Blue"},
    {"GUI_GREEN", "Green"},
    // The character editor's looks (misc\models.dat); the HUD's score list
    // shows them too.
    {"KY", "Wanderer"},
    {"KZ", "Sentinel"},
    {"KW", "Pilgrim"},
    {"KV", "Watcher"},
    {"KU", "Drifter"},
    {"KT", "Herald"},
    {"GUINET_NUMPLAYERS", "%d of %d players"},
    {"GUINET_MAXRANK", "highest rank %s (%d)"},
    {"GUINET_PASSWORD", "Password"},
    {"GUINET_GAMEPASSWORD", "This game needs a password."},
    {"GUINET_WRONGPASSWORD", "That password is not right."},
    {"GUINET_GAMEFULL", "This game has no room for another player."},
    {"GUINET_GAMECLOSED", "This game no longer takes new players."},
    {"GUINET_GAMEBLADEONLY", "This game is for blades only."},
    {"GUINET_GAMEVAELONLY", "This game is for powers only."},
    {"GUINET_GAMEPERSONALITIES", "In this game every player plays a personality."},
    {"GUINET_GAMETEAM", "This is a team game."},
    {"GUINET_HOSTERROR", "The game could not be opened."},
    {"GUINET_JOINERROR", "The game could not be joined."},
    {"GUINET_JOINCANCEL", "Joining was cancelled."},
    {"GUINET_JOININGBUSY", "Joining the game..."},
    {"GUINET_JOININGOK", "The host has let you in. The game is on its way..."},
    {"GUINET_NETERROR", "The connection failed."},
    {"GUINET_NOCONNECT", "No connection could be made."},
    {"GUINET_NOGAMECONNECT", "The game could not be reached."},
    {"GUINET_NOTAVAIL", "This connection is not available."},
    {"GUINET_USERCANCEL", "Cancelled."},
    {"GUINET_WAITHOSTSETTINGS", "Waiting for the host's settings..."},
    {"GUINET_WRONGCHECKSUM", "Your copy of this level differs from the host's."},
    {"GUINET_WRONGLEVEL", "You do not have the host's level."},
    {"GUINET_WRONGVERSION", "The host plays another version of Varkhollow."},
    // In the game.
    {"GAME_SCREENSIZE", "View size %d"},
    {"GAME_GAMMA", "Brightness %d"},
    {"GAME_SCREENSHOT", "Screenshot taken."},
    {"GAME_ALLITEMS", "You carry every item."},
    {"GAME_ALLWEAPONS", "You carry every weapon."},
    {"GAME_ALLMAP", "The whole map is shown."},
    {"GAME_HEAL", "You are healed."},
    {"GAME_MANA", "Your power is full."},
    {"GAME_LEVELUP", "Your rank rises."},
    {"GAME_UBERVAEL", "All powers at their height."},
    {"GAME_INTERNALCAM", "First-person view"},
    {"GAME_EXTERNALCAM", "Third-person view"},
    {"HUD_YOUSAY", "You say: %s"},
    {"HUD_SENDTOALL", "Say: "},
    {"HUD_COMMAND", "Command: "},
    {"HUD_CHANGETEAM", "%s joins the %s team."},
    {"HUD_TEAMSCORESTITLE", "Team scores"},
    {"HUD_TEAMNAME", "Team"},
    {"HUD_TEAMPLAYERS", "Players"},
    {"HUD_TEAMSCORE", "Score"},
    {"HUD_PLAYERSCORES", "Player scores"},
    {"TAUNT_DEFINED", "Taunt %d is now: %s"},
    {"TAUNT_UNDEFINED", "Taunt %d has no words yet."},
    // The controls' names.
    {"FORWARD", "Move"},
    {"TURN", "Turn"},
    {"SLIDE", "Step"},
    {"SLIDETOGGLE", "Sidestep mode"},
    {"JUMP", "Jump"},
    {"DUCK", "Crouch"},
    {"FAST", "Run"},
    {"SLOW", "Walk slowly"},
    {"PITCH", "Look"},
    {"CENTER", "Centre the view"},
    {"FIRE1", "Attack"},
    {"FIRE2", "Second attack"},
    {"ACTIVATE", "Use"},
    {"SELECT1", "Weapon 1"},
    {"SELECT2", "Weapon 2"},
    {"SELECT3", "Weapon 3"},
    {"SELECT4", "Weapon 4"},
    {"SELECT5", "Weapon 5"},
    {"SELECT6", "Weapon 6"},
    {"SELECT7", "Weapon 7"},
    {"SELECT8", "Weapon 8"},
    {"SELECT9", "Weapon 9"},
    {"SELECT0", "Weapon 10"},
    {"GAMESAVE", "Quick save"},
    {"DEBUG", "Developer keys"},
    {"NEXTINV", "Next item"},
    {"PREVINV", "Previous item"},
    {"USEINV", "Use item"},
    {"NEXTWEAPON", "Next weapon"},
    {"PREVWEAPON", "Previous weapon"},
    {"NEXTSKILL", "Next power"},
    {"PREVSKILL", "Previous power"},
    {"USESKILL", "Use power"},
    {"MAP", "Overlay map"},
    {"INCREASE", "Map zoom in"},
    {"DECREASE", "Map zoom out"},
    {"MLOOK", "Mouse look"},
    {"CAMERAMODE", "Change camera"},
    {"TALK", "Talk"},
    {"GAMMA", "Brightness"},
    {"SCREENSHOT", "Take a screenshot"},
    {"TALLY", "Show scores"},
    {"AXIS_MOUSE_X", "Mouse left and right"},
    {"AXIS_MOUSE_Y", "Mouse up and down"},
    {"AXIS_MOUSE_Z", "Mouse wheel"},
    {"AXIS_UNKNOWN", "Unknown axis"},
    {"KEY_UNKNOWN", "Unknown key"},
};

// Keyboard keys by their codes' names.
const KeyText kKeys[] = {
    {"ESCAPE", "Esc"},          {"MINUS", "-"},           {"EQUALS", "="},          {"BACK", "Backspace"},
    {"TAB", "Tab"},             {"LBRACKET", "["},        {"RBRACKET", "]"},        {"RETURN", "Enter"},
    {"LCONTROL", "Left Ctrl"},  {"SEMICOLON", ";"},       {"APOSTROPHE", "'"},      {"GRAVE", "`"},
    {"LSHIFT", "Left Shift"},   {"BACKSLASH", "\\"},      {"COMMA", ","},           {"PERIOD", "."},
    {"SLASH", "/"},             {"RSHIFT", "Right Shift"}, {"MULTIPLY", "Keypad *"}, {"LMENU", "Left Alt"},
    {"SPACE", "Space"},         {"CAPITAL", "Caps Lock"}, {"NUMLOCK", "Num Lock"},  {"SCROLL", "Scroll Lock"},
    {"SUBTRACT", "Keypad -"},   {"ADD", "Keypad +"},      {"DECIMAL", "Keypad ."},  {"KANA", "Kana"},
    {"CONVERT", "Convert"},     {"NOCONVERT", "No Convert"}, {"YEN", "Yen"},        {"NUMPADEQUALS", "Keypad ="},
    {"CIRCUMFLEX", "^"},        {"AT", "@"},              {"COLON", ":"},           {"UNDERLINE", "_"},
    {"KANJI", "Kanji"},         {"STOP", "Stop"},         {"AX", "AX"},             {"UNLABELED", "Unlabelled"},
    {"NUMPADENTER", "Keypad Enter"}, {"RCONTROL", "Right Ctrl"}, {"NUMPADCOMMA", "Keypad ,"},
    {"DIVIDE", "Keypad /"},     {"SYSRQ", "Print Screen"}, {"RMENU", "Right Alt"},  {"HOME", "Home"},
    {"UP", "Up Arrow"},         {"PRIOR", "Page Up"},     {"LEFT", "Left Arrow"},   {"RIGHT", "Right Arrow"},
    {"END", "End"},             {"DOWN", "Down Arrow"},   {"NEXT", "Page Down"},    {"INSERT", "Insert"},
    {"DELETE", "Delete"},       {"LWIN", "Left System"},  {"RWIN", "Right System"}, {"APPS", "Menu"},
};

// Indexed by rank 0 to 8 in Systematic's rank loop. The array's fixed size of nine must match that
// loop's bound, or the loop reads past the end.
const char* const kRankNames[9] = {"Novice", "Initiate", "Apprentice", "Adept", "Warden",
                                   "Knight", "Champion", "Master", "High Master"};
// Indexed by p - 1 for personalities 1 to 5, so GUI_PERSONALITY1 reads "Guardian" and
// GUI_PERSONALITY5 reads "Mystic".
const char* const kPersonalities[5] = {"Guardian", "Scout", "Soldier", "Hunter", "Mystic"};

// Builds, by loops rather than by hand, the entries whose keys follow a pattern: input names, the
// three parts of each axis function, the light and dark ranks and the personalities. Every entry
// gets the number 0, like the hand-written game keys.
std::vector<genTextStrEntry> Systematic()
{
    // Filled in family order. genDemo_GameStrings appends this after the hand-written table, so a
    // key that both produce keeps its hand-written text.
    std::vector<genTextStrEntry> out;
    // Each keyboard code name gains the DIK_ prefix: "ESCAPE" becomes the key "DIK_ESCAPE", with
    // the text "Esc".
    for (const KeyText& k : kKeys)
        out.push_back({std::string("DIK_") + k.first, 0, k.second});
    // Letters are looped rather than listed because a letter's key and text use the same
    // character. Adding a char to the std::string appends that single character, so 'Q' gives
    // "DIK_Q", reading "Q".
    for (char c = 'A'; c <= 'Z'; c++)
        out.push_back({std::string("DIK_") + c, 0, std::string(1, c)});
    // Top-row digits 0 to 9. std::to_string gives both the key's tail and the text, so "DIK_7"
    // reads "7".
    for (int d = 0; d <= 9; d++)
        out.push_back({"DIK_" + std::to_string(d), 0, std::to_string(d)});
    // Function keys F1 through F15. For example, "DIK_F12" reads "F12".
    for (int n = 1; n <= 15; n++)
        out.push_back({"DIK_F" + std::to_string(n), 0, "F" + std::to_string(n)});
    // Keypad digits are kept apart from the top row by their NUMPAD stem: "DIK_NUMPAD3" reads
    // "Keypad 3", while "DIK_3" reads "3".
    for (int n = 0; n <= 9; n++)
        out.push_back({"DIK_NUMPAD" + std::to_string(n), 0, "Keypad " + std::to_string(n)});
    // Two joysticks, each with 16 buttons, 4 hat directions and 6 axes. That makes 26 entries per
    // joystick and 52 in all.
    for (int joy = 1; joy <= 2; joy++) {
        // The shared start of every text for this joystick, such as "Joystick 2". The inner loops
        // append a space and the input's words to it.
        const std::string j = "Joystick " + std::to_string(joy);
        // Buttons count from 1, not 0, so the last one is "KEY_JOY1_B16", reading "Joystick 1
        // button 16".
        for (int b = 1; b <= 16; b++)
            out.push_back({"KEY_JOY" + std::to_string(joy) + "_B" + std::to_string(b), 0, j + " button " + std::to_string(b)});
        // Each row pairs a key suffix with the words that follow the joystick's name in the text.
        const char* const hats[4][2] = {{"HLEFT", "hat left"}, {"HUP", "hat up"}, {"HRIGHT", "hat right"}, {"HDOWN", "hat down"}};
        // With joy at 2, the row {"HUP", "hat up"} gives "KEY_JOY2_HUP", reading "Joystick 2 hat
        // up".
        for (const auto& h : hats)
            out.push_back({"KEY_JOY" + std::to_string(joy) + "_" + h[0], 0, j + " " + h[1]});
        // Axes take the AXIS_ stem rather than KEY_. The U and V axes are named only by their
        // place, as axis 5 and axis 6.
        const char* const axes[6][2] = {{"X", "left and right"}, {"Y", "push and pull"}, {"Z", "throttle"},
                                        {"R", "rudder"},         {"U", "axis 5"},          {"V", "axis 6"}};
        // With joy at 1, the row {"Z", "throttle"} gives "AXIS_JOY1_Z", reading "Joystick 1
        // throttle".
        for (const auto& a : axes)
            out.push_back({"AXIS_JOY" + std::to_string(joy) + "_" + a[0], 0, j + " " + a[1]});
    }
    // Four mouse buttons. The nested conditional names the first three and falls back to a
    // numbered name for b == 4, so "KEY_MOUSE_B3" reads "Middle mouse button" and "KEY_MOUSE_B4"
    // reads "Mouse button 4".
    for (int b = 1; b <= 4; b++)
        out.push_back({"KEY_MOUSE_B" + std::to_string(b), 0,
                       b == 1 ? "Left mouse button" : b == 2 ? "Right mouse button" : b == 3 ? "Middle mouse button"
                                                                                              : "Mouse button 4"});
    // An axis function's name is followed by its axis binding's text, its
    // key's direction or its reversed key's direction (the default keys:
    // Up, Left, A and Page Down; Down, Right, D and Page Up reversed). A
    // function's text must end before the key list's column.
    const char* const axisTexts[4][4] = {{"FORWARD", " forward (axis)", " forward", " back"},
                                         {"TURN", " (axis)", " left", " right"},
                                         {"SLIDE", " sideways (axis)", " left", " right"},
                                         {"PITCH", " up and down (axis)", " down", " up"}};
    // Each row gives one axis function three keys, taking columns 1, 2 and 3 in turn. Column 0 is
    // only the key's stem, so it must match the function's key in kGame, such as FORWARD or PITCH.
    for (const auto& axis : axisTexts) {
        // The _A key takes the axis text: "FORWARD_A" reads " forward (axis)". The leading space
        // keeps it apart from the function's name that it follows.
        out.push_back({std::string(axis[0]) + "_A", 0, axis[1]});
        // The _K key takes the key direction. For example, "TURN_K" reads " left", matching the
        // default Left key.
        out.push_back({std::string(axis[0]) + "_K", 0, axis[2]});
        // The _R key takes the reversed key's direction: "PITCH_R" reads " up", the opposite of
        // PITCH_K's " down".
        out.push_back({std::string(axis[0]) + "_R", 0, axis[3]});
    }
    // One light and one dark entry per rank, 18 in all. Rank 0 gives "RANK_0_L", reading "Novice".
    for (int rank = 0; rank <= 8; rank++) {
        // A rank of the light is the rank's plain name: "Rank 8: Grand Master"
        // fits the character editor's field, which is 140 pixels wide.
        out.push_back({"RANK_" + std::to_string(rank) + "_L", 0, kRankNames[rank]});
        // The dark name appends a fixed phrase to the same base name, so "RANK_8_D" reads "High
        // Master of the Dark". These texts are longer than the light ones.
        out.push_back({"RANK_" + std::to_string(rank) + "_D", 0, std::string(kRankNames[rank]) + " of the Dark"});
    }
    // The keys are numbered from 1, so p - 1 picks the array slot, and p never reaches 6.
    for (int p = 1; p <= 5; p++)
        out.push_back({"GUI_PERSONALITY" + std::to_string(p), 0, kPersonalities[p - 1]});
    return out;
}

} // namespace

// Builds the game table in the order it is written. The hand-written keys come first, then the
// pattern-built ones, then three intro subtitles. A set of keys already taken drops any later
// duplicate in the first two groups, so each of those keys appears once, with its first text.
std::vector<genTextStrEntry> genDemo_GameStrings()
{
    // Keeps the order in which entries are accepted; that is the order in which the table file
    // lists them.
    std::vector<genTextStrEntry> out;
    // Holds every key accepted so far. The second member of insert's result is true only when the
    // key was new, which makes the insert itself the duplicate test.
    std::set<std::string> seen;
    // Hand-written entries go first, so their texts win over any pattern-built entry with the same
    // key. Each one gets the number 0.
    for (const KeyText& k : kGame)
        if (seen.insert(k.first).second)
            out.push_back({k.first, 0, k.second});
    // Pattern-built entries pass through the same set. One whose key the hand-written table
    // already holds is skipped rather than listed twice.
    for (const genTextStrEntry& e : Systematic())
        if (seen.insert(e.key).second)
            out.push_back(e);
    // The demo intro's subtitles: "|" texts show always, the others only with
    // all subtitles on.
    out.push_back({"COG_70166", 70166, "|The valley has been quiet for a long time."});
    // These subtitle lines are appended without the set check. Each carries a nonzero number equal
    // to the digits of its key, such as 90012 for "COG_90012".
    out.push_back({"COG_90012", 90012, "Too quiet, some say."});
    // The leading "|" is part of the text string itself; the key stays plain "COG_50148".
    out.push_back({"COG_50148", 50148, "|Something stirs below Varkhollow."});
    // Returned by value. WriteDemo both checks and writes this one vector, so the keys it checks
    // are exactly the keys it writes.
    return out;
}

// The table of numbered lines. The COG_ entries carry their key's digits as their number, while
// the level and cutscene names and the goals carry 0. Entries go out in the order listed, so 42
// comes after 100.
std::vector<genTextStrEntry> genDemo_CogStrings()
{
    // Returned as a braced list. Unlike the game table, nothing here is checked for repeated keys.
    return {
        {"COG_00001", 1, "The gatehouse door grinds open."},
        {"COG_00002", 2, "You hear footsteps."},
        {"COG_00100", 100, "The way is shut."},
        {"COG_00042", 42, "A blade hums awake."},
        {"ONE", 0, "The First Level"},
        {"TWO", 0, "The Second Level"},
        {"THREE", 0, "The Third Level"},
        {"01INTRO", 0, "The Hollow Gate"},
        {"02ENDING", 0, "Daybreak"},
        // The levels' goals: bin 99 names the first of a level's goals.
        {"GOAL_00001", 0, "Open the gatehouse door."},
        {"GOAL_00002", 0, "Defeat the guards."},
        {"GOAL_00003", 0, "Find the way out."},
    };
}

// Numbers run from 1 to 28 in the listed order, one per entry, so the next free number is 29.
// Several keys are the format pattern itself, as in "%s_IS_%s", whose text "%s is %s" takes the
// same two arguments. Keys may also hold spaces, as "CONSOLE COMMAND NOT RECOGNIZED" does.
std::vector<genTextStrEntry> genDemo_EngineStrings()
{
    // As in the cog table, repeated keys and numbers are not checked here. The numbers stay in
    // order only because they are written that way by hand.
    return {
        {"ENGINE_LOADING", 1, "Loading..."},
        {"ENGINE_SAVED", 2, "Game saved."},
        {"ENGINE_PAUSED", 3, "Paused"},
        {"ENGINE_NO_LEVEL", 4, "The level file could not be read."},
        {"GAME_SAVED", 5, "Game saved."},
        {"PRESS_ACTIVATE_TO_RESPAWN", 6, "Press Use to return to the fight."},
        {"PRESS_ACTIVATE_TO_RESTART", 7, "Press Use to start the level again."},
        {"PRESS_ACTIVATE_TO_RESTORE", 8, "Press Use to load your last saved game."},
        {"MULTI_EJECTED", 9, "You were sent out of the game."},
        {"MULTI_SCORELIMIT", 10, "The score limit has been reached."},
        {"MULTI_TIMELIMIT", 11, "Time is up."},
        {"SERVER_LEFT_GAME", 12, "The host has left the game."},
        {"FLYING_ON", 13, "Flying"},
        {"FLYING_OFF", 14, "Walking"},
        {"CONSOLE COMMAND NOT RECOGNIZED", 15, "That command is not known."},
        {"%s_IS_%s", 16, "%s is %s"},
        {"ON", 17, "on"},
        {"OFF", 18, "off"},
        {"GAME_NOTSAVED", 19, "The game was not saved: %s could not be written."},
        // The multiplayer session's lines: the players' names are the arguments.
        {"%s_HAS_JOINED_THE_GAME", 20, "%s has joined the game."},
        {"%s_HAS_LEFT_THE_GAME", 21, "%s has left the game."},
        {"%s_SAYS_%s", 22, "%s: %s"},
        {"%s_WAS_KILLED_BY_%s", 23, "%s was defeated by %s."},
        {"%s_COMMITTED_SUICIDE0", 24, "%s fell by their own hand."},
        {"%s_COMMITTED_SUICIDE1", 25, "%s made one mistake too many."},
        {"%s_COMMITTED_SUICIDE2", 26, "%s forgot which end of the blade is sharp."},
        {"%s_COMMITTED_SUICIDE3", 27, "%s gave a point away."},
        {"%s_DIED", 28, "%s died."},
    };
}

// Builds the credits as one keyed line per shown line, in screen order: a title and a subtitle,
// then each section's heading and names after a blank line, then the studio line and a closing
// thanks, each after its own blank line.
std::vector<genTextStrEntry> genDemo_Credits()
{
    // Each entry is drawn right under the one before: blank lines part the
    // sections.
    const std::vector<std::pair<std::string, std::string>> sections = {
        {"Design", "Ada Quill, Hale Merrow, Iona Brack"},
        {"Engine", "Brin Tollaway, Cato Fenn, Dagny Oster, Elio Marsh, Fara Lindqvist, Gunnar Pike"},
        {"Art", "Dara Vessel, Emmet Rook, Jory Welk, Lorcan Ashby"},
        {"Sound and Music", "Kesia Dunmore, Mira Tallis"},
        {"Writing", "Nils Orrin, Petra Vane"},
        {"Testing", "Rafe Coldwell, Sela Marrow, Tove Ingram, Ulla Brisk"},
    };
    // The two opening lines have fixed keys. The _big suffix ends the key of each title or heading
    // line, as it does for the section headings and the studio line below.
    std::vector<genTextStrEntry> out = {
        {"credits_title_big", 0, "Varkhollow"},
        {"credits_sub", 0, "The Hollow Gate, a demo episode"},
    };
    // Counts the blank lines written so far. Because it is incremented inside the gap's key, it
    // also numbers each section from 1.
    int gap = 0;
    // C++17 structured bindings name each pair's heading and names. Sections are written in the
    // vector's order.
    for (const auto& [heading, names] : sections) {
        // With gap at 0 this writes "credits_gap0", and gap becomes 1 before the next line reads
        // it. The text is a single space, not empty.
        out.push_back({"credits_gap" + std::to_string(gap++), 0, " "});
        // The heading uses gap's new value. The first section's heading is "credits_1_big"
        // ("Design"), and the sixth section's heading is "credits_6_big".
        out.push_back({"credits_" + std::to_string(gap) + "_big", 0, heading});
        // The names line shares the section number but has no _big, so "credits_1" holds that
        // section's whole comma-separated list on one line.
        out.push_back({"credits_" + std::to_string(gap), 0, names});
    }
    // After six sections gap is 6, so this blank line is "credits_gap6" and gap becomes 7. The
    // "gap" infix keeps these keys apart from the numbered section keys.
    out.push_back({"credits_gap" + std::to_string(gap++), 0, " "});
    // The studio line has a fixed key, as the two opening lines do.
    out.push_back({"credits_studio_big", 0, "Quillmoor Softworks"});
    // The second trailing blank line, "credits_gap7", which leaves gap at 8.
    out.push_back({"credits_gap" + std::to_string(gap++), 0, " "});
    // The last line shown, with no blank line after it. Every credits entry carries the number 0.
    out.push_back({"credits_thanks", 0, "Thank you for playing."});
    // Returns entries only; WriteDemo turns them into the credits file.
    return out;
}

// Returns named keys of the game table together with three bare prefixes. The prefixes match the
// stems Systematic builds from: DIK_ for keyboard keys, KEY_ for joystick and mouse buttons, and
// AXIS_ for joystick and mouse axes. One prefix therefore stands for a whole family of generated
// keys instead of each key being listed.
std::vector<std::string> genDemo_WordKeys()
{
    // Named keys such as GUI_OK ("OK") and JUMP ("Jump") come from kGame; their texts there are
    // short labels.
    return {"ERROR",        "GUI_QUIT",     "GUI_CREDITS",  "GUI_NAME",       "GUI_NEW",        "GUI_REMOVE",
            "GUI_DIFFICULTY", "GUI_EASY",   "GUI_HARD",     "GUI_OK",         "GUI_CANCEL",     "GUI_YES",
            "GUI_NO",       "GUI_DONE",     "GUI_LOADING",  "GUI_PAUSED",     "GUI_OBJECTIVES", "GUI_MAP",
            "GUI_GENERAL",  "GUI_GAMEPLAY", "GUI_DISPLAY",  "GUI_SOUND",      "GUI_CONTROLS",   "GUI_RESET",
            "GUI_OFF",      "GUI_NONE",     "GUI_BRIGHTNESS", "GUI_ADVANCED", "GUI_GEOMETRY",   "GUI_LIGHTING",
            "GUI_KEYBOARD", "GUI_MOUSE",    "GUI_JOYSTICK", "GUI_SENSITIVITY", "GUI_CAPTURE",   "GUI_CALIBRATE_JOYSTICK",
            "GUI_RESTART",  "GUI_SAVE",     "GUI_MULTIPLAYER", "GUI_PERSONALITY", "GUI_TEAM",  "GUI_SCORE",      "GUI_RED",
            "GUI_GOLD",     "GUI_BLUE",     "GUI_GREEN",    "GUI_ADD_CONTROL", "GUI_REMOVE_CONTROL", "GUI_REVERSE_AXIS",
            "GUI_SLDELETE", "GUI_SLOVERWRITE", "GUI_CSLDELETE", "GUI_CSLOVERWRITE", "GUI_SLEPISODE", "GUI_SLLEVEL",
            "GUINET_PASSWORD", "GUI_RANKLABEL", "GUI_TEAMMODE", "GUI_TEXTURE", "GUISOUND_WARNING",
            "HUD_TEAMNAME", "HUD_TEAMPLAYERS", "HUD_TEAMSCORE", "JUMP", "TURN", "TALK", "GUI_EDIT",
            "GUI_SENSITIVITY_TEXT", "GUI_MULTIPLAYER_SCORE", "GUI_8", "GUI_16", "GUI_24", "GUI_STARS_EARNED",
            "GUI_LOAD_CHARACTER",
            // Keyboard keys, joystick and mouse inputs are named by their keys.
            "DIK_", "KEY_", "AXIS_"};
}

namespace {

// Checks the demo's game table against the fixture keys, then writes four string tables under
// folder. Returns false if any fixture key lacks a text or any file fails to write.
bool WriteDemo(const std::string& folder)
{
    // Every key the fixture tables know must have a written text.
    std::set<std::string> written;
    // Built once, so the key check and the written table see the same entries.
    const std::vector<genTextStrEntry> game = genDemo_GameStrings();
    // Only the keys matter for the check; texts and numbers are ignored.
    for (const genTextStrEntry& e : game)
        written.insert(e.key);
    // Starts true. Each failure below clears it, and nothing sets it back.
    bool ok = true;
    // The fixture list from genEpisode_GameStrings is the reference. Keys the demo has beyond that
    // list pass without notice.
    for (const genTextStrEntry& e : genEpisode_GameStrings())
        if (!written.count(e.key)) {
            // Reports every missing key, not only the first, so one run lists all the gaps.
            fprintf(stderr, "vkgen: the demo has no text for %s\n", e.key.c_str());
            // A gap clears the result but does not stop the loop or the writes below, so all four
            // files are still attempted.
            ok = false;
        }
    // Shared by the three numbered tables below.
    genTextStrTableOptions options;
    // The game, cog and engine tables are written with bComments set. The credits table uses a
    // fresh default options value.
    options.bComments = true;
    // The game table goes out exactly as checked above. `&=` on a bool does not short-circuit, so
    // each later write still runs after an earlier one fails.
    ok &= genCore_WriteFile(folder + "/resource/ui/qxstrings.uni", genText_StrTable(game, options));
    // The cog lines go under resource/misc, next to the game table's resource/ui.
    ok &= genCore_WriteFile(folder + "/resource/misc/cogStrings.uni", genText_StrTable(genDemo_CogStrings(), options));
    // The engine lines go under misc at the top of folder, not under resource.
    ok &= genCore_WriteFile(folder + "/misc/drevStrings.uni", genText_StrTable(genDemo_EngineStrings(), options));
    // The credits table takes genText_StrTable's single-argument form, so bComments is not set
    // here.
    ok &= genCore_WriteFile(folder + "/ui/credits.uni", genText_StrTable(genDemo_Credits()));
    // True only when every fixture key had a text and all four writes succeeded.
    return ok;
}
// Hands WriteDemo to GEN_DEMO under the name "demo texts". The function takes the output folder
// and reports success through its return value.
GEN_DEMO("demo texts", 21, WriteDemo);

} // namespace
