// The player's multiplayer characters: the list reached from the
// multiplayer menu, the choice of the character a session is played with
// (filtered by the session's rules) and the creation of a new one.
#pragma once
#include "Gui/stdMenu.h"

#include <cstdint>

struct qxCharacterRec;

enum : int32_t {
    QXGUICHAR_ID_NEW = 100,
    QXGUICHAR_ID_EDIT = 101,
    QXGUICHAR_ID_REMOVE = 102,
    QXGUICHAR_ID_RANK_DOWN = 103,
    QXGUICHAR_ID_RANK_UP = 104,
    QXGUICHAR_MAX_SLOTS = 32,
    QXGUICHAR_NAME_CHARS = 32,
    QXGUICHAR_NEW_NAME_CHARS = 17,
};

// Which characters a listing admits.
struct qxGUICharFilter {
    int all;
    int rankLimited;
    int minRank;
    int maxRank;
};

extern stdMenuRec qxGUICharacters_listMenu;
extern stdMenuRec qxGUICharacters_chooseMenu;
extern stdMenuRec qxGUICharacters_newMenu;

// The character editor the list opens, which tests replace; the entry starts as
// the editor screen and qxGUICharacters_pEdit forwards to it.
struct qxGUICharactersCalls {
    int (*edit)(int isNew);
};
extern qxGUICharactersCalls qxGUICharacters_calls;
extern const qxGUICharactersCalls qxGUICharacters_defaultCalls;

// The editor the screens open (replaced in tests): 106 saved, -1 cancelled.
int qxGUICharacters_pEdit(int isNew);

int qxGUICharacters_Startup();
void qxGUICharacters_Shutdown();
int qxGUICharacters_Show();
// 1 chosen (read into character), -1 cancelled, 100 no character created.
int qxGUICharacters_ShowChoose(qxCharacterRec* character, const char* episode, const char* level, int minRank,
                               int maxRank, int rankLimited);
// 1 created, -1 cancelled.
int qxGUICharacters_ShowNew(int maxRank, int rankLimited, int noValidCharacter);

// Lists the current player's characters the filter admits into list (rows
// bound to box); the number of rows.
int qxGUICharacters_List(stdMenuList* list, stdMenuElement* box, int selected, const qxGUICharFilter* filter);
// The character behind a listed row (null outside the rows).
const qxCharacterRec* qxGUICharacters_Slot(int row);
