// Choosing, making and removing the player profile the game keeps settings,
// bindings, seen cutscenes and saved games under ("player\<name>").
#pragma once
#include "Gui/stdMenu.h"

enum : int {
    QXGUIPLAYER_NAME_LIMIT = 16,
    QXGUIPLAYER_NAME_BUFFER = 28,
    QXGUIPLAYER_ROW_CHARS = 256,
};

extern stdMenuRec qxGUIPlayer_chooseMenu;
extern stdMenuRec qxGUIPlayer_newMenu;

int qxGUIPlayer_Startup();
void qxGUIPlayer_Shutdown();
// On return a player is current, an error box said why not, or the program
// is closing.
void qxGUIPlayer_ShowChoosePlayer(int mustChoose);
// Fills the choose list; the number of players, the current one selected.
int qxGUIPlayer_BuildList();
// The difficulty a player file names (0..2), 1 when it does not say.
int qxGUIPlayer_ReadDifficulty(const char* path);
int qxGUIPlayer_RadioClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
