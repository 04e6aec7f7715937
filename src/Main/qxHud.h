// The heads-up display over the 3D view: the two status panels at the bottom
// corners (bars and three-digit numbers), the crosshair, the target marker,
// and the text-entry line for chat and console commands.
#pragma once
#include <cstdint>

struct drevThingRec;
struct stdBitmap;
struct stdFontRec;

enum : int {
    QXHUD_NUM_WEAPONS = 21,
    QXHUD_NO_AMMO = -999,
    QXHUD_TALK_SIZE = 128,
};

enum qxHudBitmap : int {
    QXHUD_LEFT_PANEL,
    QXHUD_RIGHT_PANEL,
    QXHUD_FIELD_LIGHT,
    QXHUD_POWER_BAR,
    QXHUD_BATTERY_BAR,
    QXHUD_HEALTH_BAR,
    QXHUD_SHIELD_BAR,
    QXHUD_SUPER_POWER,
    QXHUD_NUM_BITMAPS,
};

enum qxHudFont : int {
    QXHUD_HEALTH_DIGITS,
    QXHUD_SHIELD_DIGITS,
    QXHUD_SUPER_DIGITS,
    QXHUD_AMMO_DIGITS,
    QXHUD_SUPER_AMMO_DIGITS,
    QXHUD_MESSAGE_FONT,
    QXHUD_NUM_FONTS,
};

enum qxHudShown : int {
    QXHUD_SHOWN_BATTERY,
    QXHUD_SHOWN_FIELD,
    QXHUD_SHOWN_POWER,
    QXHUD_SHOWN_SHIELD,
    QXHUD_SHOWN_HEALTH,
    QXHUD_SHOWN_AMMO,
    QXHUD_SHOWN_SUPER,
    QXHUD_NUM_SHOWN,
};

enum : int {
    QXHUD_SCORE_TOP = 60,
    QXHUD_SCORE_WIDTH = 240,
    QXHUD_SCORE_HEIGHT = 120,
    QXHUD_SCORE_PAGE = 8,
    QXHUD_NUM_TEAMS = 5,
    QXHUD_SCORE_NAME = 32,
};

struct qxHudScoreEntry {
    char16_t name[QXHUD_SCORE_NAME];
    char16_t model[QXHUD_SCORE_NAME]; // the model's short name
    int32_t score;
    int32_t team;
};

struct qxHudTeamEntry {
    int32_t team;
    int32_t score;
    int32_t present;
    int32_t players;
};

struct qxHudState {
    int started;
    int opened;
    stdBitmap* aBitmaps[QXHUD_NUM_BITMAPS];
    stdFontRec* aFonts[QXHUD_NUM_FONTS];
    int leftX, leftY, rightX, rightY;
    int32_t aShown[QXHUD_NUM_SHOWN]; // last value drawn into the panels
    int targetOn;
    drevThingRec* target;
    int aTargetColors[3];
    uint32_t aTargetPixels[3]; // the colours in the screen's format
    int statusCountdown;
    int statusHidden;
    char talk[QXHUD_TALK_SIZE];
    int talkLength;
    int talking;
    int talkMode; // -1 send to all, -2 command
    int scoreState; // 0 hidden, 1 teams, 2 players
    int scoreFirst;
    int scoreCount;
    int scoreClear;
    int scoreX; // the list's area: scoreX, QXHUD_SCORE_TOP, QXHUD_SCORE_WIDTH x QXHUD_SCORE_HEIGHT
    qxHudScoreEntry aScores[32];
    int numScores;
    qxHudTeamEntry aTeams[QXHUD_NUM_TEAMS];
};
extern qxHudState qxHud_state;

// The ammunition bin of each weapon number (-1: none).
extern const int qxHud_aAmmoBins[QXHUD_NUM_WEAPONS];

int qxHud_Startup();
void qxHud_Shutdown();
int qxHud_Open();
void qxHud_Close();
void qxHud_Erase();
void qxHud_Draw();
int qxHud_GetAmmo(drevThingRec* player);
void qxHud_BeginTalk();
void qxHud_TalkChar(int character);
void qxHud_EndTalk();
int qxHud_IsTalkOpen();
void qxHud_SetTarget(drevThingRec* thing);
void qxHud_EndTarget();
// Indices outside 0..255 are refused (0) before any palette lookup.
int qxHud_SetTargetColors(int a, int b, int c);
void qxHud_ToggleScores();
// The score list's area, centred on the view.
void qxHud_PlaceScoreArea();
// The players in use (highest score first) and, in a team game, the teams.
void qxHud_BuildScores();
const stdFontRec* qxHud_GetMessageFont();

// A typed chat line in a session: defines a taunt ("3=text"), sends to the
// recipients named before a colon ("r:text", "ann:text"), or sends to all.
void qxHud_SubmitChat(const char* text);
// The taunt expansion: a digit alone (blanks after it) becomes its taunt; an
// undefined taunt gives an empty text and a line saying so.
void qxHud_ExpandTaunt(const char* text, char* out, int outSize);
// The other players a recipient word names: a letter names a team, a longer
// word every player whose name contains it (case ignored). Returns the count.
int qxHud_FindRecipients(const char* word, int* out, int max);

// The three digits shown for a value: "%03d" of the value clamped to 0..999,
// ":::" for QXHUD_NO_AMMO.
void qxHud_FormatNumber(int value, char out[4]);
// The bar frame of a level: (frames - 1)(max - v)/max with v clamped to 0..max;
// a maximum of 0 or less gives the last frame.
int qxHud_BarFrame(int frames, float value, float maximum);
// Ammunition of a weapon number and its bin amount (QXHUD_NO_AMMO without).
int qxHud_AmmoOf(int weapon, const float* amount);
// The crosshair's four lines (x0, y0, x1, y1 each) on a W x H screen around
// the view centre.
void qxHud_CrosshairLines(int width, int height, float centerX, float centerY, int out[4][4]);
// The target marker's three circle radii at game time T seconds.
void qxHud_TargetRadii(float seconds, float out[3]);
