// The host settings screen and its advanced tick-rate screen. Numbers the
// host types are held to what the session can carry; the registry copy is
// held to the same bounds when read, so a hand-edited settings file cannot
// hand the transport a tick rate or player limit it would not accept.
#include "Gui/qxGUIStartGame.h"

#include "General/stdCore.h"
#include "General/stdUtil.h"
#include "Gui/qxGUI.h"
#include "Gui/qxGUISingleplayer.h"
#include "Main/qxEpisode.h"
#include "Main/qxMain.h"
#include "Main/qxRes.h"
#include "Main/qxStrings.h"
#include "Win95/stdRegistry.h"

#include <cstdio>
#include <cstring>
#include <string_view>

// Loaded by ReadRegistry at Startup and written back at Shutdown. Fill and ApplyTickRate update it
// each time a game is hosted.
qxGUIStartGameStored qxGUIStartGame_stored;
stdMenuRec qxGUIStartGame_menu;
stdMenuRec qxGUIStartGame_advancedMenu;

namespace {

// EL_ values index gElements and ADV_ values index gAdvanced; both follow the array order below.
enum : int {
    EL_GAMENAME = 3,
    EL_PLAYERS = 5,
    EL_SCORE_CHECK = 6,
    EL_SCORE = 7,
    EL_TIME_CHECK = 8,
    EL_TIME = 9,
    EL_TEAM = 10,
    EL_SINGLE = 11,
    EL_RANK = 12,
    EL_RANK_LEFT = 13,
    EL_RANK_RIGHT = 14,
    EL_PERSONALITIES = 15,
    EL_RANKED = 16,
    EL_PASSWORD = 18,
    EL_EPISODES = 20,
    EL_LEVELS = 22,
    EL_OK = 24,
    EL_CANCEL = 25,
    ADV_TICK = 3,
    ADV_OK = 4,
    ADV_CANCEL = 5,
};

// Text-box buffers bound at Startup. Each size matches the character limit in its box's value
// field: 4 for players, 5 for score and time, 17 for password, 32 for tick.
char16_t gName[QXHOST_NAME_BOX_CHARS];
char16_t gPlayers[4];
char16_t gScore[5];
char16_t gTime[5];
char16_t gPassword[17];
char16_t gTick[32];
char16_t gRankText[128];
stdMenuList gEpisodes;
stdMenuList gLevels;
qxGUILevelRows gLevelRows;
// The selected episode's type, updated by FillLevels.
int gEpisodeKind;

// Declared ahead because gElements names these handlers.
int EpisodeClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int RankClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int RankedClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int PersonalitiesClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);

#define SG_EL(type, id, font, text, value, x, y, w, h, hint, click) \
    {type, id, font, {text}, value, x, y, w, h, 1, 0, hint, nullptr, click, nullptr, {}, 0}
#define SG_END {STDMENU_END, 0, 0, {nullptr}, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, {}, 0}

// The hint line stands where every other screen has it, above the buttons:
// a line at the screen's top edge has no room for its letters.
stdMenuElement gElements[] = {
    SG_EL(STDMENU_LABEL, 0, 0, nullptr, 3, 0, 410, 640, 20, nullptr, nullptr),
    SG_EL(STDMENU_LABEL, 0, 6, u"GUI_MULTIPLAYER", 3, 20, 15, 600, 50, nullptr, nullptr),
    SG_EL(STDMENU_LABEL, 0, 0, u"GUI_GAMENAME", 0, 20, 90, 270, 20, nullptr, nullptr),
    SG_EL(STDMENU_TEXT_BOX, 0, 0, nullptr, QXHOST_NAME_BOX_CHARS, 20, 115, 270, 20, nullptr, nullptr),
    SG_EL(STDMENU_LABEL, 0, 0, u"GUI_MAXPLAYERS", 0, 20, 145, 200, 40, nullptr, nullptr),
    SG_EL(STDMENU_TEXT_BOX, 0, 0, nullptr, 4, 225, 150, 65, 20, nullptr, nullptr),
    SG_EL(STDMENU_CHECK_BOX, 0, 0, u"GUI_SCORELIMIT", 0, 20, 180, 200, 40, u"GUI_SCORELIMIT_HINT", nullptr),
    SG_EL(STDMENU_TEXT_BOX, 0, 0, nullptr, 5, 225, 185, 65, 20, nullptr, nullptr),
    SG_EL(STDMENU_CHECK_BOX, 0, 0, u"GUI_TIMELIMIT", 0, 20, 215, 200, 40, u"GUI_TIMELIMIT_HINT", nullptr),
    SG_EL(STDMENU_TEXT_BOX, 0, 0, nullptr, 5, 225, 220, 65, 20, nullptr, nullptr),
    SG_EL(STDMENU_CHECK_BOX, 0, 0, u"GUI_TEAMMODE", 0, 20, 250, 200, 40, u"GUI_TEAMMODE_HINT", nullptr),
    SG_EL(STDMENU_CHECK_BOX, 0, 0, u"GUI_SINGLELEVEL", 0, 20, 285, 200, 40, u"GUI_SINGLELEVEL_HINT", nullptr),
    SG_EL(STDMENU_LABEL, 0, 0, nullptr, 0, 400, 130, 120, 30, nullptr, nullptr),
    SG_EL(STDMENU_PICTURE_BUTTON, 1, 0, nullptr, QXGUI_BM_ARROW_LEFT, 335, 130, 30, 30, nullptr, RankClick),
    SG_EL(STDMENU_PICTURE_BUTTON, 2, 0, nullptr, QXGUI_BM_ARROW_RIGHT, 365, 130, 30, 30, nullptr, RankClick),
    SG_EL(STDMENU_CHECK_BOX, 0, 0, u"GUI_TYPEPERSONALITIES", 0, 310, 88, 330, 20, u"GUI_PERSONALITIES_HINT",
          PersonalitiesClick),
    SG_EL(STDMENU_CHECK_BOX, 0, 0, u"GUI_TYPEVAELONLY", 0, 310, 108, 330, 20, u"GUI_VAELONLY_HINT", RankedClick),
    SG_EL(STDMENU_LABEL, 0, 0, u"GUINET_PASSWORD", 0, 20, 360, 270, 20, nullptr, nullptr),
    SG_EL(STDMENU_TEXT_BOX, 0, 0, nullptr, 17, 20, 380, 270, 20, nullptr, nullptr),
    SG_EL(STDMENU_LABEL, 0, 0, u"GUI_CHOOSEEPISODE", 0, 310, 173, 240, 20, nullptr, nullptr),
    SG_EL(STDMENU_LIST_BOX, 0, 0, nullptr, 0, 310, 195, 320, 75, nullptr, EpisodeClick),
    SG_EL(STDMENU_LABEL, 0, 0, u"GUI_CHOOSELEVEL", 0, 310, 268, 260, 20, nullptr, nullptr),
    SG_EL(STDMENU_LIST_BOX, 1, 0, nullptr, 0, 310, 290, 320, 110, nullptr, nullptr),
    SG_EL(STDMENU_TEXT_BUTTON, QXGUISTARTGAME_ID_ADVANCED, 2, u"GUI_ADVANCED", 3, 220, 430, 200, 40,
          u"GUI_ADVANCED_HINT", nullptr),
    SG_EL(STDMENU_TEXT_BUTTON, 1, 2, u"GUI_OK", 3, 420, 430, 200, 40, nullptr, nullptr),
    SG_EL(STDMENU_TEXT_BUTTON, -1, 2, u"GUI_CANCEL", 3, 20, 430, 200, 40, nullptr, nullptr),
    SG_END,
};

stdMenuElement gAdvanced[] = {
    SG_EL(STDMENU_LABEL, 0, 0, nullptr, 3, 0, 410, 640, 20, nullptr, nullptr),
    SG_EL(STDMENU_LABEL, 0, 6, u"GUI_MULTIPLAYER", 3, 20, 15, 600, 50, nullptr, nullptr),
    SG_EL(STDMENU_LABEL, 0, 0, u"GUI_TICKRATE", 0, 70, 230, 200, 40, nullptr, nullptr),
    SG_EL(STDMENU_TEXT_BOX, 0, 0, nullptr, 32, 280, 240, 50, 20, nullptr, nullptr),
    SG_EL(STDMENU_TEXT_BUTTON, 1, 2, u"GUI_OK", 3, 420, 430, 200, 40, nullptr, nullptr),
    SG_EL(STDMENU_TEXT_BUTTON, -1, 2, u"GUI_CANCEL", 3, 20, 430, 200, 40, nullptr, nullptr),
    SG_END,
};

// Digits are widened from ASCII and cut to size - 1 characters plus a terminator: 60 with size 4
// gives "60".
void SetNumber(char16_t* out, int size, int32_t value)
{
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    int i = 0;
    for (; text[i] && i < size - 1; i++)
        out[i] = (char16_t)text[i];
    out[i] = 0;
}

// The current player's default game name, as the name box holds it.
void DefaultGameName(char16_t* out)
{
    qxGUI_FormatKey(out, QXHOST_NAME_BOX_CHARS, "GUI_DEFAULT_GAME_NAME", {qxGUI_aPlayerName});
}

void ShowRankControls(int show)
{
    gElements[EL_RANK].visible = show;
    gElements[EL_RANK_LEFT].visible = show;
    gElements[EL_RANK_RIGHT].visible = show;
}

// The rank label points at gRankText, so that buffer must outlive the screen.
void SetRankText()
{
    qxGUINet_RankText(gRankText, (int)(sizeof gRankText / sizeof gRankText[0]), qxGUIStartGame_stored.maxRank);
    gElements[EL_RANK].text = gRankText;
}

// Null for the terminating row or an id outside qxEpisode_list.
const qxEpisodeListItem* SelectedEpisode()
{
    const stdMenuListItem* item = stdMenu_ListGetItem(&gEpisodes, gElements[EL_EPISODES].value);
    if (!item || !item->text || item->id < 0 || item->id >= qxEpisode_list.count)
        return nullptr;
    return &qxEpisode_list.items[item->id];
}

// The record is loaded into a local, used to build the level rows, and freed before returning.
// With no episode, or when loading fails, the list holds one "no levels" row with id -1, which
// LevelFile rejects.
void FillLevels()
{
    const qxEpisodeListItem* episode = SelectedEpisode();
    gEpisodeKind = episode ? episode->type : 0;
    qxEpisodeRec rec{};
    int loaded = 0;
    if (episode) {
        qxRes_SetEpisode(episode->folder);
        loaded = qxEpisode_Load(&rec);
    }
    if (loaded) {
        // AddLevel copies each file name into gLevelRows, so rec can be freed below.
        qxGUISingleplayer_BuildLevelList(&gLevels, &gLevelRows, &gElements[EL_LEVELS], 0, episode->folder, rec.count,
                                         rec.entries);
    } else {
        if (gLevels.items.data)
            stdMenu_ListFree(&gLevels);
        stdMenu_ListInit(&gLevels, 2, 1);
        gLevelRows.count = 0;
        // No file behind this row: OK on it is no choice.
        stdMenu_ListAdd(&gLevels, qxStrings_Get("GUI_NO_LEVELS_IN_EPISODE"), -1);
        stdMenu_ListAdd(&gLevels, nullptr, 0);
        stdMenu_ListBind(&gElements[EL_LEVELS], &gLevels);
        gElements[EL_LEVELS].value = 0;
    }
    // Run on both paths; the record was zeroed when nothing was loaded.
    qxEpisode_Free(&rec);
    // An episode of the blade kind forces ranked play, hides the personalities box and shows the
    // rank controls.
    if (gEpisodeKind & QXHOST_EPISODE_BLADE_KIND) {
        gElements[EL_PERSONALITIES].visible = 0;
        gElements[EL_RANKED].value = 1;
        ShowRankControls(1);
    } else {
        gElements[EL_PERSONALITIES].visible = 1;
    }
}

int EpisodeClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick)
{
    // The standard list-box click runs first so the box value names the new row before FillLevels
    // reads it.
    stdMenuTypeHandlers[STDMENU_LIST_BOX].click(element, menu, x, y, doubleClick);
    FillLevels();
    stdMenu_Redraw(menu);
    return 0;
}

// Id 1 is the left arrow and id 2 the right; the rank stays within 0..QXHOST_MAX_RANK. Only the
// rank label is redrawn.
int RankClick(stdMenuElement* element, stdMenuRec* menu, int, int, int)
{
    int32_t& rank = qxGUIStartGame_stored.maxRank;
    if (element->id == 1 && rank != 0)
        rank--;
    else if (element->id == 2 && rank < QXHOST_MAX_RANK)
        rank++;
    SetRankText();
    stdMenu_DrawElement(&gElements[EL_RANK], menu, 1);
    return 0;
}

// With PersonalitiesClick this makes the two boxes act as a pair where one is always on, and the
// rank controls follow the ranked box.
int RankedClick(stdMenuElement*, stdMenuRec* menu, int, int, int)
{
    gElements[EL_RANKED].value = 1;
    gElements[EL_PERSONALITIES].value = 0;
    ShowRankControls(1);
    stdMenu_Redraw(menu);
    return 0;
}

int PersonalitiesClick(stdMenuElement*, stdMenuRec* menu, int, int, int)
{
    gElements[EL_PERSONALITIES].value = 1;
    gElements[EL_RANKED].value = 0;
    ShowRankControls(0);
    stdMenu_Redraw(menu);
    return 0;
}

// Only episodes with a multiplayer kind bit are listed; row ids index qxEpisode_list.
void FillEpisodes()
{
    if (gEpisodes.items.data)
        stdMenu_ListFree(&gEpisodes);
    stdMenu_ListInit(&gEpisodes, 8, 1);
    qxEpisode_BuildList();
    for (int i = 0; i < qxEpisode_list.count; i++)
        if (qxEpisode_list.items[i].type & QXHOST_EPISODE_MULTI_KINDS)
            stdMenu_ListAdd(&gEpisodes, qxEpisode_list.items[i].title, i);
    stdMenu_ListAdd(&gEpisodes, nullptr, 0);
    stdMenu_ListBind(&gElements[EL_EPISODES], &gEpisodes);
    gElements[EL_EPISODES].value = 0;
}

// Flags are loaded before FillLevels, which may then force ranked play for a blade episode.
// FillEpisodes must run before FillLevels, which reads the selected episode. The password box
// always starts empty.
void PrepareScreen()
{
    qxGUIStartGameStored& s = qxGUIStartGame_stored;
    gElements[EL_SCORE_CHECK].value = (s.gameFlags & QXHOST_FLAG_SCORE) != 0;
    gElements[EL_TIME_CHECK].value = (s.gameFlags & QXHOST_FLAG_TIME) != 0;
    gElements[EL_SINGLE].value = (s.gameFlags & QXHOST_FLAG_SINGLE_LEVEL) != 0;
    gElements[EL_TEAM].value = (s.gameFlags & QXHOST_FLAG_TEAM) != 0;
    gElements[EL_RANKED].value = (s.gameFlags & QXHOST_FLAG_RANKED) != 0;
    gElements[EL_PERSONALITIES].value = !gElements[EL_RANKED].value;
    ShowRankControls(gElements[EL_RANKED].value);
    if (s.gameName[0])
        qxGUINet_Copy16(gName, s.gameName, QXHOST_NAME_BOX_CHARS);
    else
        DefaultGameName(gName);
    SetNumber(gPlayers, 4, s.maxPlayers);
    SetNumber(gScore, 5, s.scoreLimit);
    SetNumber(gTime, 5, qxGUIStartGame_Minutes(s.timeLimit));
    gPassword[0] = 0;
    SetRankText();
    FillEpisodes();
    FillLevels();
}

// The tick box starts from the stored rate; only OK applies what was typed.
void RunAdvanced(qxHostSettings* settings)
{
    SetNumber(gTick, 32, qxGUIStartGame_stored.tickRate);
    stdMenu_SetEnterElement(&qxGUIStartGame_advancedMenu, &gAdvanced[ADV_OK]);
    stdMenu_SetEscapeElement(&qxGUIStartGame_advancedMenu, &gAdvanced[ADV_CANCEL]);
    if (stdMenu_Run(&qxGUIStartGame_advancedMenu) == STDMENU_RESULT_OK)
        qxGUIStartGame_ApplyTickRate(settings, gTick);
}

} // namespace

int32_t qxGUINet_Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Skips leading spaces, takes one sign, then reads digits up to the first non-digit. The value
// saturates at INT32_MAX, so "  -7x" gives -7, "99999999999" gives 2147483647, and empty or null
// text gives 0.
int32_t qxGUINet_ParseInt(const char16_t* text)
{
    if (!text)
        return 0;
    int i = 0;
    while (text[i] == u' ')
        i++;
    int negative = 0;
    if (text[i] == u'-' || text[i] == u'+')
        negative = text[i++] == u'-';
    int64_t value = 0;
    for (; text[i] >= u'0' && text[i] <= u'9'; i++) {
        value = value * 10 + (text[i] - u'0');
        if (value > INT32_MAX)
            value = INT32_MAX;
    }
    return (int32_t)(negative ? -value : value);
}

// A null source gives an empty string; at most size - 1 characters are copied.
void qxGUINet_Copy16(char16_t* out, const char16_t* in, int size)
{
    int i = 0;
    for (; in && in[i] && i < size - 1; i++)
        out[i] = in[i];
    out[i] = 0;
}

void qxGUINet_Copy8(char* out, const char* in, int size) { snprintf(out, (size_t)size, "%s", in ? in : ""); }

void qxGUINet_RankText(char16_t* out, int size, int rank)
{
    char key[32];
    // Rank 3 builds the key "RANK_3_L".
    snprintf(key, sizeof key, "RANK_%d_L", rank);
    qxGUI_FormatKey(out, (size_t)size, "GUI_RANK", {rank, qxStrings_Get(key)});
}

// Whole minutes rounded down: 90000 ms gives 1.
int32_t qxGUIStartGame_Minutes(int32_t ms) { return ms / 60000; }

void qxGUIStartGame_ReadRegistry()
{
    qxGUIStartGameStored& s = qxGUIStartGame_stored;
    const qxMainHostSettings& d = qxMain_hostSettings;
    // Every field is zeroed first, then read with qxMain_hostSettings as the fallback.
    s = qxGUIStartGameStored{};
    s.maxRank = stdRegistry_GetInt("maxRank", d.maxRank);
    // The unsigned compare also catches negative values: -1 becomes QXHOST_MAX_RANK.
    if ((uint32_t)s.maxRank > QXHOST_MAX_RANK)
        s.maxRank = QXHOST_MAX_RANK;
    s.sessionFlags = (uint32_t)stdRegistry_GetInt("sessionFlags", d.sessionFlags);
    s.gameFlags = (uint32_t)stdRegistry_GetInt("gameFlags", d.gameFlags);
    s.timeLimit = stdRegistry_GetInt("timeLimit", d.timeLimit);
    s.scoreLimit = stdRegistry_GetInt("scoreLimit", d.scoreLimit);
    s.maxPlayers = qxGUINet_Clamp(stdRegistry_GetInt("maxPlayers", d.maxPlayers), 1, QXHOST_MAX_PLAYERS);
    s.tickRate = qxGUINet_Clamp(stdRegistry_GetInt("tickRate", d.tickRate), QXHOST_MIN_TICK, QXHOST_MAX_TICK);
    uint8_t raw[QXHOST_NAME_CHARS * 2] = {};
    // The stored bytes are little-endian pairs, two per character, the same layout WriteRegistry
    // produces. The last character is always forced to 0.
    if (stdRegistry_GetBinary("gameName", raw, sizeof raw))
        for (int i = 0; i < QXHOST_NAME_CHARS; i++)
            s.gameName[i] = (char16_t)(raw[2 * i] | raw[2 * i + 1] << 8);
    s.gameName[QXHOST_NAME_CHARS - 1] = 0;
}

void qxGUIStartGame_WriteRegistry()
{
    const qxGUIStartGameStored& s = qxGUIStartGame_stored;
    stdRegistry_SetInt("maxRank", s.maxRank);
    stdRegistry_SetInt("sessionFlags", (int32_t)s.sessionFlags);
    stdRegistry_SetInt("gameFlags", (int32_t)s.gameFlags);
    stdRegistry_SetInt("timeLimit", s.timeLimit);
    stdRegistry_SetInt("scoreLimit", s.scoreLimit);
    stdRegistry_SetInt("maxPlayers", s.maxPlayers);
    stdRegistry_SetInt("tickRate", s.tickRate);
    uint8_t raw[QXHOST_NAME_CHARS * 2];
    for (int i = 0; i < QXHOST_NAME_CHARS; i++) {
        raw[2 * i] = (uint8_t)(s.gameName[i] & 0xFF);
        raw[2 * i + 1] = (uint8_t)(s.gameName[i] >> 8);
    }
    stdRegistry_SetBinary("gameName", raw, sizeof raw);
}

// Both menus are set up and their buffers bound before the registry is read; PrepareScreen later
// fills those buffers from the stored values.
int qxGUIStartGame_Startup()
{
    qxGUI_MenuDefaults(&qxGUIStartGame_menu, gElements, 0);
    qxGUI_InitMenu(&qxGUIStartGame_menu, qxGUI_aBitmaps[QXGUI_BM_MULTI]);
    qxGUI_MenuDefaults(&qxGUIStartGame_advancedMenu, gAdvanced, 0);
    qxGUI_InitMenu(&qxGUIStartGame_advancedMenu, qxGUI_aBitmaps[QXGUI_BM_SETUP]);
    gElements[EL_GAMENAME].buffer = gName;
    gElements[EL_PLAYERS].buffer = gPlayers;
    gElements[EL_SCORE].buffer = gScore;
    gElements[EL_TIME].buffer = gTime;
    gElements[EL_PASSWORD].buffer = gPassword;
    gElements[EL_EPISODES].bitmapPair = qxGUI_aListArrows;
    gElements[EL_LEVELS].bitmapPair = qxGUI_aListArrows;
    gAdvanced[ADV_TICK].buffer = gTick;
    qxGUIStartGame_ReadRegistry();
    return 1;
}

void qxGUIStartGame_Shutdown() { qxGUIStartGame_WriteRegistry(); }

// The output flags start from zero. Colons in the name become dashes. Each typed number is
// clamped: time to 1..999 minutes, stored in ms, so "0" gives 60000; score to 0..999; players to
// 1..QXHOST_MAX_PLAYERS. The clamped values are also kept in the stored settings.
void qxGUIStartGame_Fill(qxHostSettings* out, const qxHostSettingsInput* in)
{
    qxGUIStartGameStored& s = qxGUIStartGame_stored;
    out->gameFlags = 0;
    qxGUINet_Copy16(out->gameName, in->gameName, QXHOST_NAME_CHARS);
    for (char16_t* c = out->gameName; *c; c++)
        if (*c == u':')
            *c = u'-';
    qxGUINet_Copy8(out->episode, in->episode, QXHOST_EPISODE_CHARS);
    qxGUINet_Copy8(out->level, in->level, QXHOST_LEVEL_CHARS);
    out->maxPlayers = qxGUINet_Clamp(qxGUINet_ParseInt(in->maxPlayers), 1, QXHOST_MAX_PLAYERS);
    s.maxPlayers = out->maxPlayers;
    out->maxRank = s.maxRank;
    out->timeLimit = qxGUINet_Clamp(qxGUINet_ParseInt(in->timeMinutes), 1, 999) * 60000;
    s.timeLimit = out->timeLimit;
    if (in->timeChecked)
        out->gameFlags |= QXHOST_FLAG_TIME;
    out->scoreLimit = qxGUINet_Clamp(qxGUINet_ParseInt(in->scoreLimit), 0, 999);
    s.scoreLimit = out->scoreLimit;
    if (in->scoreChecked)
        out->gameFlags |= QXHOST_FLAG_SCORE;
    if (in->singleLevel)
        out->gameFlags |= QXHOST_FLAG_SINGLE_LEVEL;
    if (in->team)
        out->gameFlags |= QXHOST_FLAG_TEAM_ALL;
    out->gameFlags &= ~(QXHOST_FLAG_RANKED | QXHOST_FLAG_BLADE_ONLY);
    // Blade episodes set both ranked flags. Otherwise the ranked box sets the ranked flag, and
    // without it any rank may join.
    if (in->episodeKind & QXHOST_EPISODE_BLADE_KIND)
        out->gameFlags |= QXHOST_FLAG_RANKED | QXHOST_FLAG_BLADE_ONLY;
    else if (in->rankedOnly)
        out->gameFlags |= QXHOST_FLAG_RANKED;
    else
        out->maxRank = QXHOST_ANY_RANK;
    qxGUINet_Copy16(out->password, in->password, QXHOST_NAME_CHARS);
    out->tickRate = s.tickRate;
    out->sessionFlags = s.sessionFlags;
    s.gameFlags = out->gameFlags;
    // A default name was made for the player hosting now, not chosen: kept,
    // it would name the next host's game after this player.
    char16_t byDefault[QXHOST_NAME_BOX_CHARS];
    DefaultGameName(byDefault);
    // A name equal to the default is stored as empty, so the next host gets their own default.
    if (in->gameName && std::u16string_view(in->gameName) == byDefault)
        s.gameName[0] = 0;
    else
        qxGUINet_Copy16(s.gameName, in->gameName, QXHOST_NAME_CHARS);
}

// The tick is clamped to QXHOST_MIN_TICK..QXHOST_MAX_TICK, and session flags are cleared in both
// the live settings and the stored copy.
void qxGUIStartGame_ApplyTickRate(qxHostSettings* settings, const char16_t* typed)
{
    const int32_t tick = qxGUINet_Clamp(qxGUINet_ParseInt(typed), QXHOST_MIN_TICK, QXHOST_MAX_TICK);
    settings->tickRate = tick;
    qxGUIStartGame_stored.tickRate = tick;
    settings->sessionFlags = 0;
    qxGUIStartGame_stored.sessionFlags = 0;
}

// The screen is filled once; Advanced and an OK with nothing to host both run the menu again. Fill
// copies the episode folder and level name into settings before the lists are freed below, so the
// pointers into gLevelRows are not kept.
int qxGUIStartGame_Show(qxHostSettings* settings)
{
    PrepareScreen();
    int result;
    for (;;) {
        stdMenu_SetEnterElement(&qxGUIStartGame_menu, &gElements[EL_OK]);
        stdMenu_SetEscapeElement(&qxGUIStartGame_menu, &gElements[EL_CANCEL]);
        result = stdMenu_Run(&qxGUIStartGame_menu);
        if (result == QXGUISTARTGAME_ID_ADVANCED) {
            RunAdvanced(settings);
            // A quit there has shut the game down beneath this screen.
            if (qxGUI_IsQuitting()) {
                result = STDMENU_RESULT_CANCEL;
                break;
            }
            continue;
        }
        if (result != STDMENU_RESULT_OK)
            break;
        const qxEpisodeListItem* episode = SelectedEpisode();
        const char* level = qxGUISingleplayer_LevelFile(&gLevels, &gLevelRows, gElements[EL_LEVELS].value);
        if (!episode || !level) {
            // Nothing to host: no episode, or only the "no levels" row.
            if (qxGUI_IsQuitting()) {
                result = STDMENU_RESULT_CANCEL;
                break;
            }
            continue;
        }
        const qxHostSettingsInput input = {
            gName, gPlayers, gScore, gTime, gPassword, gElements[EL_SCORE_CHECK].value,
            gElements[EL_TIME_CHECK].value, gElements[EL_SINGLE].value, gElements[EL_TEAM].value,
            gElements[EL_RANKED].value, episode->type, episode->folder, level,
        };
        qxGUIStartGame_Fill(settings, &input);
        break;
    }
    if (gEpisodes.items.data)
        stdMenu_ListFree(&gEpisodes);
    if (gLevels.items.data)
        stdMenu_ListFree(&gLevels);
    return result;
}
