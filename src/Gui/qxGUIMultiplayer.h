// The road from the main menu into a multiplayer session: the choice of a
// connection, the list of games to join (with password and character) or
// the host settings of a new one, the start of a game a lobby launched, the
// synchronising screen of a joining client and the host's answer to its
// join request.
#pragma once
#include "Gui/stdMenu.h"

#include <cstdint>

struct drevNetMsgRec;
struct qxCharacterRec;
struct qxHostSettings;

enum : int32_t {
    QXGUIMULTI_ID_JOIN = 100,
    QXGUIMULTI_ID_START = 101,
    QXGUIMULTI_ID_CHARACTERS = 102,
    QXGUIMULTI_VERSION = 7,
    QXGUIMULTI_REFRESH_MS = 5000,
    QXGUIMULTI_LOBBY_POLL_MS = 2000,
    QXGUIMULTI_INFO_CHARS = 128,
};

// Game-list elements the tests look at.
enum : int {
    QXGUIMULTI_LIST_EL_LIST = 3,
    QXGUIMULTI_LIST_EL_PASSLABEL = 4,
    QXGUIMULTI_LIST_EL_PASSWORD = 5,
    QXGUIMULTI_LIST_EL_INFO1 = 6,
    QXGUIMULTI_LIST_EL_INFO2 = 7,
    QXGUIMULTI_LIST_EL_INFO3 = 8,
    QXGUIMULTI_LIST_EL_OK = 9,
    QXGUIMULTI_LIST_EL_CANCEL = 10,
    QXGUIMULTI_WAIT_EL_TEXT = 1,
};

extern stdMenuRec qxGUIMultiplayer_choiceMenu;
extern stdMenuRec qxGUIMultiplayer_providerMenu;
extern stdMenuRec qxGUIMultiplayer_gameListMenu;
extern stdMenuRec qxGUIMultiplayer_waitMenu;

// The screens and requests this one hands over to (replaced in tests).
struct qxGUIMultiplayerCalls {
    int (*hostSettings)(qxHostSettings* settings);
    int (*chooseCharacter)(qxCharacterRec* character, const char* episode, const char* level, int minRank,
                           int maxRank, int rankLimited);
    int (*showCharacters)();
    int (*startLevel)(const char* episode, const char* level);
    void (*message)(const char* titleKey, const char* textKey);
};
extern qxGUIMultiplayerCalls qxGUIMultiplayer_calls;
extern const qxGUIMultiplayerCalls qxGUIMultiplayer_defaultCalls;

int qxGUIMultiplayer_Startup();
void qxGUIMultiplayer_Shutdown();
// 1 when a session's level has been requested, -1 when the user left.
int qxGUIMultiplayer_Show();
// 1 when the lobby's session is starting, -1 otherwise.
int qxGUIMultiplayer_LobbyStart();
// Whether the program was started by a lobby.
int qxGUIMultiplayer_IsLobbyLaunched();
// 1 accepted, -1 cancelled, -2 refused or unreachable.
int qxGUIMultiplayer_ShowSynchronizing();
// Message 36: the host's answer to this machine's join request.
int qxGUIMultiplayer_HandleJoinReply(drevNetMsgRec* msg);

// The session's episode and level are used only when the episode is one of
// this machine's and both are plain names; 1 when they may be.
int qxGUIMultiplayer_IsKnownLevel(const char* episode, const char* level);
// The game list's idle work and its info lines (for tests).
void qxGUIMultiplayer_RefreshSessions(stdMenuRec* menu);
void qxGUIMultiplayer_SetInfo(int row);
void qxGUIMultiplayer_JoinIdle(stdMenuRec* menu);
// The provider menu and the connection it opens: 1 open, 0 back to the choice.
int qxGUIMultiplayer_ChooseProvider();
// OK on the game list's selected row: 1 the level start was accepted, 0 back
// to the list, -1 the start was refused (the connection is closed).
int qxGUIMultiplayer_JoinSelected();
// The info line buffers (1-3).
const char16_t* qxGUIMultiplayer_InfoLine(int line);
