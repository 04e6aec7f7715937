// The score pages at the end of a multiplayer level: in a team game first
// the team scores, then one or two pages of up to sixteen players each. In a
// running session the pages close by themselves thirty seconds after the
// first opened.
#pragma once
#include "Gui/stdMenu.h"

#include <cstdint>

struct drevPlayerRec;

enum : int {
    QXSCORE_ROWS = 16,
    QXSCORE_TEAMS = 5,
    QXSCORE_WINDOW_MS = 30000,
    QXSCORE_EL_NAMES = 7,
    QXSCORE_EL_SCORES = 23,
    QXSCORE_EL_KILLS = 39,
    QXSCORE_EL_DEATHS = 55,
    QXSCORE_EL_SUICIDES = 71,
    QXSCORE_EL_PAGE = 87,
    QXSCORE_EL_COUNTDOWN = 88,
    QXSCORE_EL_QUIT = 89,
    QXSCORE_EL_OK = 90,
    QXSCORE_TEAM_EL_NAMES = 4,
    QXSCORE_TEAM_EL_SCORES = 9,
    QXSCORE_TEAM_EL_COUNTDOWN = 14,
    QXSCORE_TEAM_EL_QUIT = 15,
};

extern stdMenuRec qxGUIMultiplayerScore_playerMenu;
extern stdMenuRec qxGUIMultiplayerScore_teamMenu;

int qxGUIMultiplayerScore_Startup();
void qxGUIMultiplayerScore_Shutdown();
// 1, or -1 when the user confirmed quitting.
int qxGUIMultiplayerScore_Show(int countdown);

// Player numbers ordered for the pages: participants first, by score, kills,
// fewer deaths, fewer suicides; the number of participants.
int qxGUIMultiplayerScore_Order(const drevPlayerRec* players, int count, int* order);
// Teams 0-4 ordered: teams with a participant first, higher score first;
// the number of teams present.
int qxGUIMultiplayerScore_OrderTeams(const drevPlayerRec* players, int count, const int32_t* scores, int* order);
