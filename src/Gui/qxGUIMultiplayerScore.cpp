// The score pages. The player records are copied when the pages open, so a
// session that goes on underneath cannot reorder rows while they show.
#include "Gui/qxGUIMultiplayerScore.h"

#include "Engine/drevState.h"
#include "Gameplay/drevPlayer.h"
#include "Gui/qxGUI.h"
#include "Gui/qxGUIDialog.h"
#include "Main/qxStrings.h"
#include "Net/drevMulti.h"
#include "Platform/platClock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The player page's menu; Startup binds it to gPlayer and CountdownIdle, and CountdownIdle tells
// it apart from the team menu by address to pick the countdown label.
stdMenuRec qxGUIMultiplayerScore_playerMenu;
stdMenuRec qxGUIMultiplayerScore_teamMenu;

namespace {

// Cell width in UTF-16 units with the terminator, so names are cut to 39 units.
constexpr int kCellChars = 40;
// Two titles, five heads, 5 × 16 cells (indices 7 to 86), page, countdown, Quit and OK make 91;
// the STDMENU_END marker takes index 91, hence the extra slot.
constexpr int kPlayerElements = 91;
// Title, level title, two heads, five names (4 to 8), five scores (9 to 13), countdown, Quit and
// OK at 16; the end marker takes index 17.
constexpr int kTeamElements = 17;

stdMenuElement gPlayer[kPlayerElements + 1];
stdMenuElement gTeam[kTeamElements + 1];
// Indexed column, row, text: column c of row r is shown by element QXSCORE_EL_NAMES + c *
// QXSCORE_ROWS + r, so column 1 row 0 is element 23, QXSCORE_EL_SCORES.
char16_t gCells[5][QXSCORE_ROWS][kCellChars];
char16_t gTeamCells[2][QXSCORE_TEAMS][kCellChars];
char16_t gCountdown[32];
// The snapshot that every page of one Show call reads.
drevPlayerRec gCopy[DREVPLAYER_MAX];

// Shared by both pages: on mirrors Show's countdown argument, startMs is taken once per Show, and
// lastShown is the whole second last drawn, -1 to force the next draw.
struct Countdown {
    int on;
    uint32_t startMs;
    int lastShown;
} gClock;

// Every other field is zeroed and the element is visible.
stdMenuElement Element(int type, int id, int font, const char16_t* text, int value, int x, int y, int w, int h)
{
    stdMenuElement e{};
    e.type = type;
    e.id = id;
    e.font = font;
    e.text = text;
    e.value = value;
    e.x = x;
    e.y = y;
    e.width = w;
    e.height = h;
    e.visible = 1;
    return e;
}

// Decimal as UTF-16 with a terminator, at most twelve units, which every cell and gCountdown hold.
void SetNumber(char16_t* out, int value)
{
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    int i = 0;
    for (; text[i]; i++)
        out[i] = (char16_t)text[i];
    out[i] = 0;
}

// Both the start and the connected flag are needed; a record with only one sorts after the
// participants and gets no row.
int Participates(const drevPlayerRec& p)
{
    return (p.flags & (DREVPLAYER_HAS_START | DREVPLAYER_CONNECTED)) ==
           (DREVPLAYER_HAS_START | DREVPLAYER_CONNECTED);
}

// Run once at startup; the cell elements point into gCells, so rewriting a cell changes what it
// shows without touching the elements. Column 0 is 200 wide, the others 90.
void BuildPlayerElements()
{
    stdMenuElement* e = gPlayer;
    e[0] = Element(STDMENU_LABEL, 0, 2, u"GUI_MULTIPLAYER_SCORE", 3, 90, 20, 460, 30);
    e[1] = Element(STDMENU_LABEL, 0, 2, nullptr, 3, 0, 50, 640, 30);
    const char16_t* heads[5] = {u"GUI_NAME", u"GUI_SCORE", u"GUI_KILLS", u"GUI_DEATHS", u"GUI_SUICIDES"};
    const int xs[5] = {20, 220, 310, 400, 490};
    for (int c = 0; c < 5; c++)
        e[2 + c] = Element(STDMENU_LABEL, 0, 2, heads[c], 0, xs[c], 90, c ? 90 : 200, 30);
    for (int c = 0; c < 5; c++)
        for (int row = 0; row < QXSCORE_ROWS; row++)
            e[QXSCORE_EL_NAMES + c * QXSCORE_ROWS + row] =
                Element(STDMENU_LABEL, 0, 0, gCells[c][row], 0, xs[c], 120 + 20 * row, c ? 90 : 200, 20);
    e[QXSCORE_EL_PAGE] = Element(STDMENU_LABEL, 0, 2, u"", 0, 550, 20, 90, 30);
    e[QXSCORE_EL_COUNTDOWN] = Element(STDMENU_LABEL, 0, 0, gCountdown, 3, 245, 440, 150, 40);
    e[QXSCORE_EL_QUIT] = Element(STDMENU_TEXT_BUTTON, -1, 2, u"GUI_QUIT", 3, 0, 440, 150, 40);
    e[QXSCORE_EL_OK] = Element(STDMENU_TEXT_BUTTON, 1, 2, u"GUI_OK", 3, 490, 440, 150, 40);
    e[kPlayerElements] = Element(STDMENU_END, 0, 0, nullptr, 0, 0, 0, 0, 0);
}

// The player layout with one row per team, 30 pixels apart, pointing into gTeamCells.
void BuildTeamElements()
{
    stdMenuElement* e = gTeam;
    e[0] = Element(STDMENU_LABEL, 0, 2, u"GUI_TEAM_SCORE", 3, 0, 20, 640, 30);
    e[1] = Element(STDMENU_LABEL, 0, 2, nullptr, 3, 0, 50, 640, 30);
    e[2] = Element(STDMENU_LABEL, 0, 2, u"GUI_TEAM", 0, 150, 90, 210, 30);
    e[3] = Element(STDMENU_LABEL, 0, 2, u"GUI_SCORE", 0, 360, 90, 90, 30);
    for (int row = 0; row < QXSCORE_TEAMS; row++) {
        e[QXSCORE_TEAM_EL_NAMES + row] = Element(STDMENU_LABEL, 0, 2, gTeamCells[0][row], 0, 150, 120 + 30 * row, 210, 30);
        e[QXSCORE_TEAM_EL_SCORES + row] = Element(STDMENU_LABEL, 0, 2, gTeamCells[1][row], 0, 360, 120 + 30 * row, 90, 30);
    }
    e[QXSCORE_TEAM_EL_COUNTDOWN] = Element(STDMENU_LABEL, 0, 0, gCountdown, 3, 245, 440, 150, 40);
    e[QXSCORE_TEAM_EL_QUIT] = Element(STDMENU_TEXT_BUTTON, -1, 2, u"GUI_QUIT", 3, 0, 440, 150, 40);
    e[16] = Element(STDMENU_TEXT_BUTTON, 1, 2, u"GUI_OK", 3, 490, 440, 150, 40);
    e[kTeamElements] = Element(STDMENU_END, 0, 0, nullptr, 0, 0, 0, 0, 0);
}

// One window for every page of a call: past it the page ends; each new whole
// second redraws the seconds left.
void CountdownIdle(stdMenuRec* menu)
{
    // With the countdown off the page has no time limit and the label stays empty.
    if (!gClock.on)
        return;
    const uint32_t elapsed = platClock_Elapsed(gClock.startMs, platClock_GetTicks());
    // Ending with OK makes RunPage return 1, so the next page opens and ends at its first idle
    // call, as the window has already passed.
    if (elapsed > QXSCORE_WINDOW_MS) {
        menu->result = STDMENU_RESULT_OK;
        return;
    }
    const int seconds = (int)(elapsed / 1000);
    if (seconds == gClock.lastShown)
        return;
    gClock.lastShown = seconds;
    // Seconds left count down from 30: at 0 ms elapsed the label shows 30, at 29 999 ms it shows
    // 1.
    SetNumber(gCountdown, QXSCORE_WINDOW_MS / 1000 - seconds);
    const int label = menu == &qxGUIMultiplayerScore_teamMenu ? QXSCORE_TEAM_EL_COUNTDOWN : QXSCORE_EL_COUNTDOWN;
    stdMenu_DrawElement(&menu->elements[label], menu, 1);
}

// Runs a page until OK, or until quitting is confirmed.
int RunPage(stdMenuRec* menu, stdMenuElement* ok, stdMenuElement* quit)
{
    for (;;) {
        // Enter maps to OK and Escape to Quit before every run, reruns after a declined
        // confirmation included.
        stdMenu_SetEnterElement(menu, ok);
        stdMenu_SetEscapeElement(menu, quit);
        // Any result but OK and CANCEL runs the page again.
        const int result = stdMenu_Run(menu);
        if (result == STDMENU_RESULT_OK)
            return 1;
        if (result == STDMENU_RESULT_CANCEL) {
            if (qxGUIDialog_YesNo(qxGUI_Localise(u"GUI_ABORT_GAME"), qxGUI_Localise(u"GUI_CONFIRM_ABORT")))
                return -1;
            // A run ended from outside (the window closed, every menu told
            // to end) answers No and must not ask again forever.
            if (qxGUI_IsQuitting() || stdMenu_state.abort)
                return 1;
        }
    }
}

const uint8_t* TallyPalette()
{
    // The tally bitmap's palette, or null when that bitmap is absent.
    const stdBitmap* bitmap = qxGUI_aBitmaps[QXGUI_BM_TALLY];
    return bitmap ? bitmap->palette : nullptr;
}

// Whether a copied record is the local player's. At a level's end the
// scores come after the level's close, which forgets the local player's
// record (and a player who left has id 0, as the forgotten record would):
// then the local slot, whose number stays, is the local player's row.
bool IsLocalRow(int slot)
{
    if (drevPlayer_pLocal)
        return gCopy[slot].netId == drevPlayer_pLocal->netId;
    return slot == drevPlayer_localNum;
}

// Rows show order[first] onward; rows at or past count are blanked. Example: count 20, first 16
// fills rows 0-3 and blanks 4-15. Fonts are reset on every row, as page two reuses page one's
// elements: 1 marks the local row.
void FillRows(const int* order, int first, int count)
{
    for (int row = 0; row < QXSCORE_ROWS; row++) {
        const int n = first + row;
        int font = 0;
        if (n < count) {
            const drevPlayerRec& p = gCopy[order[n]];
            int i = 0;
            // Stops at 39 units, the record's name size or its terminator, whichever comes first.
            for (; i < kCellChars - 1 && i < DREVPLAYER_NAME_SIZE && p.name[i]; i++)
                gCells[0][row][i] = p.name[i];
            gCells[0][row][i] = 0;
            SetNumber(gCells[1][row], p.score);
            SetNumber(gCells[2][row], p.kills);
            SetNumber(gCells[3][row], p.killed);
            SetNumber(gCells[4][row], p.suicides);
            if (IsLocalRow(order[n]))
                font = 1;
        } else {
            for (int c = 0; c < 5; c++)
                gCells[c][row][0] = 0;
        }
        for (int c = 0; c < 5; c++)
            gPlayer[QXSCORE_EL_NAMES + c * QXSCORE_ROWS + row].font = font;
    }
}

// Rows from present on stay empty; Quit shows only with the countdown.
int ShowTeamPage()
{
    gClock.lastShown = -1;
    qxGUI_EnterMenuMode(TallyPalette());
    stdMenuRec* menu = &qxGUIMultiplayerScore_teamMenu;
    gTeam[1].text = qxGUI_GetLevelTitle();
    gTeam[QXSCORE_TEAM_EL_QUIT].visible = gClock.on;
    int order[QXSCORE_TEAMS];
    const int present =
        qxGUIMultiplayerScore_OrderTeams(gCopy, DREVPLAYER_MAX, drevMulti_aTeamScores, order);
    static const char* const names[QXSCORE_TEAMS] = {"GUI_NONE", "GUI_RED", "GUI_GOLD", "GUI_BLUE", "GUI_GREEN"};
    for (int row = 0; row < QXSCORE_TEAMS; row++) {
        gTeamCells[0][row][0] = gTeamCells[1][row][0] = 0;
        if (row >= present)
            continue;
        const int team = order[row];
        // order holds team numbers 0 to 4, so names[team] is always in range.
        const char16_t* name = qxStrings_Get(names[team]);
        int i = 0;
        for (; name && name[i] && i < kCellChars - 1; i++)
            gTeamCells[0][row][i] = name[i];
        gTeamCells[0][row][i] = 0;
        SetNumber(gTeamCells[1][row], drevMulti_aTeamScores[team]);
    }
    const int result = RunPage(menu, &gTeam[16], &gTeam[QXSCORE_TEAM_EL_QUIT]);
    qxGUI_LeaveMenuMode();
    return result;
}

} // namespace

// stable_sort keeps player-number order among records equal in every field. Example: two
// participants at score 10 with 5 and 3 kills come out 5 first. Participants sort to the front,
// and their count is returned.
int qxGUIMultiplayerScore_Order(const drevPlayerRec* players, int count, int* order)
{
    int participants = 0;
    for (int i = 0; i < count; i++)
        order[i] = i;
    std::stable_sort(order, order + count, [players](int a, int b) {
        const drevPlayerRec& x = players[a];
        const drevPlayerRec& y = players[b];
        if (Participates(x) != Participates(y))
            return Participates(x) > Participates(y);
        if (x.score != y.score)
            return x.score > y.score;
        if (x.kills != y.kills)
            return x.kills > y.kills;
        if (x.killed != y.killed)
            return x.killed < y.killed;
        return x.suicides < y.suicides;
    });
    for (int i = 0; i < count; i++)
        participants += Participates(players[i]);
    return participants;
}

// Team numbers outside 0-4 are ignored and absent teams sink to the end. Example: participants
// only in teams 1 and 3, scoring 5 and 8, give order 3, 1, 0, 2, 4 and a return of 2.
int qxGUIMultiplayerScore_OrderTeams(const drevPlayerRec* players, int count, const int32_t* scores, int* order)
{
    int present[QXSCORE_TEAMS] = {};
    for (int i = 0; i < count; i++)
        if (Participates(players[i]) && players[i].team >= 0 && players[i].team < QXSCORE_TEAMS)
            present[players[i].team] = 1;
    for (int t = 0; t < QXSCORE_TEAMS; t++)
        order[t] = t;
    std::stable_sort(order, order + QXSCORE_TEAMS, [&](int a, int b) {
        if (present[a] != present[b])
            return present[a] > present[b];
        return scores[a] > scores[b];
    });
    int n = 0;
    for (int t = 0; t < QXSCORE_TEAMS; t++)
        n += present[t];
    return n;
}

// Must run before Show: it builds the element tables the menus point at and gives both menus the
// shared idle handler.
int qxGUIMultiplayerScore_Startup()
{
    BuildPlayerElements();
    BuildTeamElements();
    qxGUI_MenuDefaults(&qxGUIMultiplayerScore_playerMenu, gPlayer, -1);
    qxGUI_InitMenu(&qxGUIMultiplayerScore_playerMenu, qxGUI_aBitmaps[QXGUI_BM_TALLY]);
    qxGUIMultiplayerScore_playerMenu.idle = CountdownIdle;
    qxGUI_MenuDefaults(&qxGUIMultiplayerScore_teamMenu, gTeam, -1);
    qxGUI_InitMenu(&qxGUIMultiplayerScore_teamMenu, qxGUI_aBitmaps[QXGUI_BM_TALLY]);
    qxGUIMultiplayerScore_teamMenu.idle = CountdownIdle;
    return 1;
}

void qxGUIMultiplayerScore_Shutdown() {}

int qxGUIMultiplayerScore_Show(int countdown)
{
    // Cleared so the label stays empty when countdown is 0, as CountdownIdle then never writes it.
    gCountdown[0] = 0;
    gClock.on = countdown;
    gClock.startMs = platClock_GetTicks();
    gClock.lastShown = -1;
    memcpy(static_cast<void*>(gCopy), drevPlayer_aPlayers, sizeof gCopy);
    // The team page comes first only in a team game without the 0x200 mode bit; a quit confirmed
    // there skips the player pages.
    if ((drevMulti_modeFlags & DREVMULTI_TEAM_GAME) && !(drevMulti_modeFlags & 0x200))
        if (ShowTeamPage() == -1)
            return -1;
    qxGUI_EnterMenuMode(TallyPalette());
    stdMenuRec* menu = &qxGUIMultiplayerScore_playerMenu;
    gPlayer[1].text = qxGUI_GetLevelTitle();
    gPlayer[QXSCORE_EL_QUIT].visible = countdown;
    int order[DREVPLAYER_MAX];
    const int count = qxGUIMultiplayerScore_Order(gCopy, DREVPLAYER_MAX, order);
    FillRows(order, 0, count);
    // The page label is shown only for more than 16 participants.
    gPlayer[QXSCORE_EL_PAGE].text = count > QXSCORE_ROWS ? qxStrings_Get("GUI_PAGE1") : u"";
    int result = RunPage(menu, &gPlayer[QXSCORE_EL_OK], &gPlayer[QXSCORE_EL_QUIT]);
    // Page two runs only when page one ended with OK or timed out; its result becomes Show's.
    if (result == 1 && count > QXSCORE_ROWS) {
        FillRows(order, QXSCORE_ROWS, count);
        gPlayer[QXSCORE_EL_PAGE].text = qxStrings_Get("GUI_PAGE2");
        result = RunPage(menu, &gPlayer[QXSCORE_EL_OK], &gPlayer[QXSCORE_EL_QUIT]);
    }
    qxGUI_LeaveMenuMode();
    return result;
}
