// Minimal main and escape menus: the road from the title into the story and
// out again, with no screen of their own yet.
#include "Gui/qxGUIMain.h"

#include "Main/qxEpisode.h"
#include "Main/qxMain.h"
#include "Main/qxMainState.h"
#include "Platform/platWindow.h"
#include "Win95/stdWinUtil.h"

static int qxGUIMain_shown;

void qxGUIMain_Reset() { qxGUIMain_shown = 0; }

// The first episode of the single-player story (type bit 0), as the new
// game of a single player starts it.
static void qxGUIMain_NewGame()
{
    qxEpisode_BuildList();
    for (int i = 0; i < qxEpisode_list.count; i++) {
        if (qxEpisode_list.items[i].type & 1) {
            qxMainState_StartEpisode(qxEpisode_list.items[i].folder);
            return;
        }
    }
    qxMain_LogPrint("No single-player episode was found\n");
}

void qxGUIMain_Show()
{
    if (qxGUIMain_shown++ == 0) {
        qxGUIMain_NewGame();
        return;
    }
    platWindow_PostMessage(stdWinUtil_GetWindow(), WM_CLOSE, 0, 0);
}

void qxGUIEsc_Show() { qxMainState_GotoMenu(); }
