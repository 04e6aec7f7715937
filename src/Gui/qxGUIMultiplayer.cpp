// The multiplayer connection screens. What a session's listing says comes
// from another machine: its episode and level become paths only when the
// episode is one of ours and both are plain names, and the join answer is
// taken from the session's host alone.
#include "Gui/qxGUIMultiplayer.h"

#include "Engine/drevState.h"
#include "General/stdCore.h"
#include "Gui/qxGUI.h"
#include "Gui/qxGUICharacters.h"
#include "Gui/qxGUIDialog.h"
#include "Gui/qxGUIStartGame.h"
#include "Main/qxBlade.h"
#include "Main/qxEpisode.h"
#include "Main/qxMainState.h"
#include "Main/qxPlayer.h"
#include "Main/qxStrings.h"
#include "Net/drevMulti.h"
#include "Net/drevNetMsg.h"
#include "Platform/platClock.h"
#include "Platform/platRandom.h"
#include "Win95/stdNet.h"

#include <cstdio>
#include <cstring>

// The four screens the connection flow runs. Startup gives each its defaults, background bitmap
// and element table.
stdMenuRec qxGUIMultiplayer_choiceMenu;
stdMenuRec qxGUIMultiplayer_providerMenu;
stdMenuRec qxGUIMultiplayer_gameListMenu;
stdMenuRec qxGUIMultiplayer_waitMenu;

namespace {

// Looks up both keys in the string table and shows them as a dialog's title and text. The default
// message entry points here.
void Message(const char* titleKey, const char* textKey)
{
    qxGUIDialog_Message(qxStrings_Get(titleKey), qxStrings_Get(textKey));
}

} // namespace

// Every outside step these screens take goes through qxGUIMultiplayer_calls, which starts as a
// copy of this table. Replacing an entry there redirects that step without touching the flow.
const qxGUIMultiplayerCalls qxGUIMultiplayer_defaultCalls = {
    .hostSettings = qxGUIStartGame_Show,
    .chooseCharacter = qxGUICharacters_ShowChoose,
    .showCharacters = qxGUICharacters_Show,
    .startLevel = qxMainState_StartMultiLevel,
    .message = Message,
};
qxGUIMultiplayerCalls qxGUIMultiplayer_calls = qxGUIMultiplayer_defaultCalls;

namespace {

// The size of gPassword in characters, terminator included. The password text box also gets it as
// its value.
constexpr int kPasswordChars = 32;

// The timestamps come with their own flags (refreshed, polled, requestScheduled). A cleared flag
// makes the next idle call act at once, whatever the stored time. guid and haveGuid remember the
// selected session, so a refresh can select it again.
struct State {
    int started;
    uint8_t guid[16];
    int haveGuid;
    uint32_t lastRefreshMs;
    int refreshed;
    uint32_t nextRequestMs;
    int requestScheduled;
    uint32_t lastPollMs;
    int polled;
    char episode[QXHOST_EPISODE_CHARS];
    char level[QXHOST_EPISODE_CHARS];
} S;

// The three info lines under the game list. Startup binds the three info labels to these buffers,
// so writing a line changes what the label shows.
char16_t gInfo[3][QXGUIMULTI_INFO_CHARS];
char16_t gPassword[kPasswordChars];
const char16_t* gWaitText = u"";
stdMenuList gProviders;
stdMenuList gSessions;

// Every element starts visible with no handlers. Startup fills in handlers, buffers and text
// later, by array index.
#define MP_EL(type, id, font, text, value, x, y, w, h) \
    {type, id, font, {text}, value, x, y, w, h, 1, 0, nullptr, nullptr, nullptr, nullptr, {}, 0}
#define MP_END {STDMENU_END, 0, 0, {nullptr}, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, {}, 0}
// A thin full-width label at index 0. Startup passes hint index 0 for the two tables that open
// with it and -1 for the two that do not.
#define MP_HINT MP_EL(STDMENU_LABEL, 0, 0, nullptr, 3, 0, 0, 640, 8)
#define MP_TITLE MP_EL(STDMENU_LABEL, 0, 6, u"GUI_MULTIPLAYER", 3, 20, 15, 600, 50)

// stdMenu_Run returns the pressed button's id: JOIN, START, CHARACTERS, or -1 for Cancel. Show
// makes index 4 the Escape element.
stdMenuElement gChoice[] = {
    MP_TITLE,
    MP_EL(STDMENU_TEXT_BUTTON, QXGUIMULTI_ID_JOIN, 2, u"GUI_JOINGAME", 3, 80, 80, 200, 40),
    MP_EL(STDMENU_TEXT_BUTTON, QXGUIMULTI_ID_START, 2, u"GUI_STARTGAME", 3, 360, 80, 200, 40),
    MP_EL(STDMENU_TEXT_BUTTON, QXGUIMULTI_ID_CHARACTERS, 2, u"GUI_MULTIPLAYER_CHARACTERS", 3, 170, 120, 300, 40),
    MP_EL(STDMENU_TEXT_BUTTON, -1, 2, u"GUI_CANCEL", 3, 20, 430, 200, 40),
    MP_END,
};

// Code refers to these by index: 3 is the list box, 4 is OK (Enter) and 5 is Cancel (Escape).
stdMenuElement gProvider[] = {
    MP_HINT,
    MP_TITLE,
    MP_EL(STDMENU_LABEL, 0, 2, u"GUI_CHOOSEAPROVIDER", 0, 170, 130, 470, 40),
    MP_EL(STDMENU_LIST_BOX, 1, 0, nullptr, 0, 100, 180, 440, 110),
    MP_EL(STDMENU_TEXT_BUTTON, 1, 2, u"GUI_OK", 3, 420, 430, 200, 40),
    MP_EL(STDMENU_TEXT_BUTTON, -1, 2, u"GUI_CANCEL", 3, 20, 430, 200, 40),
    MP_END,
};

// Declared ahead so it can be named before its definition. Startup installs it as the game list
// box's click handler.
int GameListClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);

// The QXGUIMULTI_LIST_EL_* constants index into this table. The text box's value is the buffer
// length, and the three last labels show gInfo.
stdMenuElement gGameList[] = {
    MP_HINT,
    MP_TITLE,
    MP_EL(STDMENU_LABEL, 0, 0, u"GUI_CHOOSEAGAME", 0, 170, 120, 450, 20),
    MP_EL(STDMENU_LIST_BOX, 1, 0, nullptr, 0, 170, 150, 320, 110),
    MP_EL(STDMENU_LABEL, 0, 0, u"GUINET_PASSWORD", 0, 170, 280, 100, 20),
    MP_EL(STDMENU_TEXT_BOX, 0, 0, nullptr, kPasswordChars, 280, 275, 210, 20),
    MP_EL(STDMENU_LABEL, 0, 1, nullptr, 0, 10, 305, 620, 40),
    MP_EL(STDMENU_LABEL, 0, 0, nullptr, 0, 10, 345, 620, 40),
    MP_EL(STDMENU_LABEL, 0, 0, nullptr, 0, 10, 385, 620, 40),
    MP_EL(STDMENU_TEXT_BUTTON, 1, 2, u"GUI_OK", 3, 420, 430, 200, 40),
    MP_EL(STDMENU_TEXT_BUTTON, -1, 2, u"GUI_CANCEL", 3, 20, 430, 200, 40),
    MP_END,
};

// Index 1 is the status text that RunWaitText and the join reply change. Index 2 is Cancel, used
// as the Escape element.
stdMenuElement gWait[] = {
    MP_TITLE,
    MP_EL(STDMENU_LABEL, 0, 2, nullptr, 3, 0, 210, 640, 40),
    MP_EL(STDMENU_TEXT_BUTTON, -1, 2, u"GUI_CANCEL", 3, 20, 430, 200, 40),
    MP_END,
};

uint32_t Now() { return platClock_GetTicks(); }

// Finds the current end of line, then copies text while room remains, and always writes a
// terminator. A null text appends nothing. A line that already holds QXGUIMULTI_INFO_CHARS - 1
// characters stays unchanged. line must point to a buffer of at least QXGUIMULTI_INFO_CHARS
// characters.
void Append(char16_t* line, const char16_t* text)
{
    int n = 0;
    while (n < QXGUIMULTI_INFO_CHARS - 1 && line[n])
        n++;
    for (int i = 0; text && text[i] && n < QXGUIMULTI_INFO_CHARS - 1; i++)
        line[n++] = text[i];
    line[n] = 0;
}

// RunWaitMenu sets this flag. The join wait ends with result 1 once other code clears it.
int Joining() { return (drevGameState[DREVGAME_SESSION] & DREVGAME_JOINING) != 0; }

// The session a game-list row names (null for the "no games" row).
const stdNetSession* RowSession(int row)
{
    // The null-text item is the list's terminator row. Id -1 is the "no games" row. An id at or
    // past stdNet_numSessions no longer names a table entry. Each of these gives null.
    const stdMenuListItem* item = stdMenu_ListGetItem(&gSessions, row);
    if (!item || !item->text || item->id < 0 || item->id >= stdNet_numSessions)
        return nullptr;
    return &stdNet_aSessions[item->id];
}

// Copies at most 32 characters of the player name into the name the network layer announces.
void SetLocalName() { qxGUINet_Copy16(drevMulti_localName, qxGUI_aPlayerName, 32); }

} // namespace

// Lists each connection with its table index as id, runs the chooser and initializes the chosen
// connection. Returns 1 only when that initialization returns 0.
int qxGUIMultiplayer_ChooseProvider()
{
    if (gProviders.items.data)
        stdMenu_ListFree(&gProviders);
    stdMenu_ListInit(&gProviders, 4, 1);
    for (int i = 0; i < stdNet_numConnections; i++)
        stdMenu_ListAdd(&gProviders, stdNet_aConnections[i].name, i);
    // The null-text row ends the list. With no connections it is the only row, so the selection is
    // invalid and the function returns 0.
    stdMenu_ListAdd(&gProviders, nullptr, 0);
    stdMenu_ListBind(&gProvider[3], &gProviders);
    gProvider[3].value = 0;
    stdMenu_SetEnterElement(&qxGUIMultiplayer_providerMenu, &gProvider[4]);
    stdMenu_SetEscapeElement(&qxGUIMultiplayer_providerMenu, &gProvider[5]);
    int result = stdMenu_Run(&qxGUIMultiplayer_providerMenu);
    // The id and text are read before the list is freed two lines below. After the free they are
    // gone.
    const int connection = stdMenu_ListGetId(&gProviders, gProvider[3].value);
    const int valid = stdMenu_ListGetText(&gProviders, gProvider[3].value) != nullptr;
    stdMenu_ListFree(&gProviders);
    // Both the OK button and a list choice accept. Cancel or any other result leaves without
    // initializing a connection.
    if (result != STDMENU_RESULT_OK && result != STDMENU_RESULT_LIST_CHOICE)
        return 0;
    if (!valid)
        return 0;
    const int code = drevMulti_InitConnection(connection);
    if (code == 0)
        return 1;
    qxGUIMultiplayer_calls.message("GUINET_NETERROR",
                                   code == STDNET_ERR_UNAVAILABLE ? "GUINET_NOTAVAIL" : "GUINET_NOCONNECT");
    return 0;
}

namespace {

// Leaves only the terminator row, with value -1 so that no row is selected until the first refresh
// fills the list.
void BindEmptySessions()
{
    if (gSessions.items.data)
        stdMenu_ListFree(&gSessions);
    stdMenu_ListInit(&gSessions, 8, 1);
    stdMenu_ListAdd(&gSessions, nullptr, 0);
    stdMenu_ListBind(&gGameList[QXGUIMULTI_LIST_EL_LIST], &gSessions);
    gGameList[QXGUIMULTI_LIST_EL_LIST].value = -1;
}

void ShowPassword(int show)
{
    gGameList[QXGUIMULTI_LIST_EL_PASSLABEL].visible = show;
    gGameList[QXGUIMULTI_LIST_EL_PASSWORD].visible = show;
}

// Runs the standard list-box click first, so element->value already holds the clicked row when the
// info lines are updated. A single click returns 0 and the menu keeps running. A double click
// passes the handler's result through.
int GameListClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick)
{
    const int result = stdMenuTypeHandlers[STDMENU_LIST_BOX].click(element, menu, x, y, doubleClick);
    if (RowSession(element->value))
        qxGUIMultiplayer_SetInfo(element->value);
    return doubleClick ? result : 0;
}

// Hosts with the settings and the chosen character; 1 when the level start was accepted.
int HostWith(const qxHostSettings* settings)
{
    // The limits go to the network layer before the character choice. A refused choice therefore
    // leaves them set.
    drevMulti_scoreLimit = settings->scoreLimit;
    drevMulti_timeLimitMs = (uint32_t)settings->timeLimit;
    const int rankLimited = (settings->gameFlags & QXHOST_FLAG_RANKED) != 0;
    // Only a result of 1 from the chooser goes on to hosting. The ranked flag and maxRank limit
    // which characters it offers.
    if (qxGUIMultiplayer_calls.chooseCharacter(&qxPlayer_sessionCharacter, settings->episode, settings->level, 0,
                                               settings->maxRank, rankLimited) != 1)
        return 0;
    SetLocalName();
    const int code = drevMulti_HostGame(settings->gameName, settings->password, settings->episode, settings->level,
                                        settings->maxPlayers, settings->sessionFlags, settings->gameFlags,
                                        (uint32_t)settings->tickRate, settings->maxRank);
    // Any nonzero code from hosting shows an error and returns 0. The connection is left open for
    // StartRoad's loop to retry.
    if (code != 0) {
        qxGUIMultiplayer_calls.message("GUINET_HOSTERROR",
                                       code == STDNET_ERR_USERCANCEL ? "GUINET_USERCANCEL" : "GUINET_NOCONNECT");
        return 0;
    }
    return qxGUIMultiplayer_calls.startLevel(settings->episode, settings->level) ? 1 : 0;
}

// The settings screen repeats until hosting succeeds, the user leaves it, or the game is quitting.
// The same settings object is passed each time, so the user's entries survive a failed attempt.
// Every failure path closes the connection.
int StartRoad()
{
    if (!qxGUIMultiplayer_ChooseProvider())
        return 0;
    qxHostSettings settings{};
    qxGUI_FormatKey(settings.gameName, QXHOST_NAME_CHARS, "GUI_DEFAULT_GAME_NAME", {qxGUI_aPlayerName});
    while (qxGUIMultiplayer_calls.hostSettings(&settings) == 1) {
        if (HostWith(&settings))
            return 1;
        if (qxGUI_IsQuitting())
            break;
    }
    drevMulti_CloseConnection();
    return 0;
}

// The session's level, checked and copied; 0 with the box shown when refused.
int TakeSessionLevel(const stdNetSession* session)
{
    // Both fields come from the remote listing. Only after the check do they get copied, bounded,
    // into S, where startLevel and the character chooser read them.
    if (!qxGUIMultiplayer_IsKnownLevel(session->secondField, session->thirdField)) {
        qxGUIMultiplayer_calls.message("GUINET_JOINERROR", "GUINET_WRONGLEVEL");
        return 0;
    }
    qxGUINet_Copy8(S.episode, session->secondField, QXHOST_EPISODE_CHARS);
    qxGUINet_Copy8(S.level, session->thirdField, QXHOST_EPISODE_CHARS);
    return 1;
}

} // namespace

// Returns 1 when joined and the level started. Returns 0 when refused before or during the join,
// with the connection kept so the list can be shown again. Returns -1 when joined but the level
// did not start, after closing the connection.
int qxGUIMultiplayer_JoinSelected()
{
    const int row = gGameList[QXGUIMULTI_LIST_EL_LIST].value;
    const stdNetSession* session = RowSession(row);
    if (!session)
        return 0;
    // user2 carries the host's version. A mismatch refuses the session before anything else is
    // taken from it.
    if (session->user2 != QXGUIMULTI_VERSION) {
        qxGUIMultiplayer_calls.message("GUINET_JOINERROR", "GUINET_WRONGVERSION");
        return 0;
    }
    if (!TakeSessionLevel(session))
        return 0;
    const stdNetSession chosen = *session; // the list may be refreshed below
    // The row's id is the session's index in stdNet_aSessions, which is what the join call takes.
    const int index = stdMenu_ListGetId(&gSessions, row);
    const int rankLimited = (chosen.user4 & QXHOST_FLAG_RANKED) != 0;
    // The host's user3Low limits the rank and its ranked flag limits the characters, as on the
    // hosting side.
    if (qxGUIMultiplayer_calls.chooseCharacter(&qxPlayer_sessionCharacter, S.episode, S.level, 0,
                                               (int)chosen.user3Low, rankLimited) != 1)
        return 0;
    SetLocalName();
    char16_t password[kPasswordChars];
    qxGUINet_Copy16(password, gPassword, kPasswordChars);
    const int code = drevMulti_JoinSession(index, password);
    if (code != 0) {
        // Full and wrong password get their own texts. Every other nonzero code reads as a failed
        // connection.
        const char* text = code == STDNET_ERR_NONEWPLAYERS      ? "GUINET_GAMEFULL"
                           : code == STDNET_ERR_INVALIDPASSWORD ? "GUINET_WRONGPASSWORD"
                                                                : "GUINET_NOGAMECONNECT";
        qxGUIMultiplayer_calls.message("GUINET_JOINERROR", text);
        return 0;
    }
    // The list is freed before the client starts. user3High from the copied session goes to
    // drevMulti_StartClient.
    stdMenu_ListFree(&gSessions);
    drevMulti_StartClient(chosen.user3High);
    if (qxGUIMultiplayer_calls.startLevel(S.episode, S.level))
        return 1;
    drevMulti_CloseConnection();
    return -1;
}

namespace {

// Clears the remembered session, the info lines and the password. It also clears refreshed, so the
// first idle call enumerates at once. OK stays hidden until SetInfo finds a joinable session.
int JoinRoad()
{
    if (!qxGUIMultiplayer_ChooseProvider())
        return 0;
    memset(S.guid, 0, sizeof S.guid);
    S.haveGuid = 0;
    S.refreshed = 0;
    for (auto& line : gInfo)
        line[0] = 0;
    gPassword[0] = 0;
    BindEmptySessions();
    gGameList[QXGUIMULTI_LIST_EL_OK].visible = 0;
    ShowPassword(0);
    for (;;) {
        stdMenu_SetEnterElement(&qxGUIMultiplayer_gameListMenu, &gGameList[QXGUIMULTI_LIST_EL_OK]);
        stdMenu_SetEscapeElement(&qxGUIMultiplayer_gameListMenu, &gGameList[QXGUIMULTI_LIST_EL_CANCEL]);
        int result = stdMenu_Run(&qxGUIMultiplayer_gameListMenu);
        // A double-click's list choice counts as OK.
        if (result == STDMENU_RESULT_LIST_CHOICE)
            result = STDMENU_RESULT_OK;
        // OK only tries to join while the OK button is visible. With the button hidden, OK just
        // runs the menu again.
        if (result == STDMENU_RESULT_OK && gGameList[QXGUIMULTI_LIST_EL_OK].visible) {
            const int joined = qxGUIMultiplayer_JoinSelected();
            if (joined == 1)
                return 1;
            if (joined == -1)
                return 0;
            // After a refused join the list is shown again, unless the game is quitting.
            if (!qxGUI_IsQuitting())
                continue;
        } else if (result == STDMENU_RESULT_OK && !qxGUI_IsQuitting()) {
            continue;
        }
        break;
    }
    // Every exit other than a successful join stops enumeration, frees the list and closes the
    // connection.
    drevMulti_StopEnumSessions();
    if (gSessions.items.data)
        stdMenu_ListFree(&gSessions);
    drevMulti_CloseConnection();
    return 0;
}

// Stores the pointer itself, not a copy. The text must stay valid while the wait menu may draw it.
void RunWaitText(const char16_t* text) { gWaitText = text; gWait[QXGUIMULTI_WAIT_EL_TEXT].text = text; }

const uint8_t* MultiPalette()
{
    // With no multiplayer bitmap loaded, menu mode is entered with a null palette.
    const stdBitmap* bitmap = qxGUI_aBitmaps[QXGUI_BM_MULTI];
    return bitmap ? bitmap->palette : nullptr;
}

// Sets the joining flag before running, and this function never clears it. The idle function
// decides when the menu ends: 1 once joining completes, -2 on failure. The join reply can also set
// -2.
int RunWaitMenu(const char* textKey, stdMenuIdleFn idle)
{
    drevGameState[DREVGAME_SESSION] |= DREVGAME_JOINING;
    qxGUI_EnterMenuMode(MultiPalette());
    RunWaitText(qxStrings_Get(textKey));
    qxGUIMultiplayer_waitMenu.idle = idle;
    stdMenu_SetEscapeElement(&qxGUIMultiplayer_waitMenu, &gWait[2]);
    const int result = stdMenu_Run(&qxGUIMultiplayer_waitMenu);
    qxGUI_LeaveMenuMode();
    return result;
}

// The lobby's joining client waits until the host has published its settings.
void LobbyIdle(stdMenuRec* menu)
{
    // Polls at most once per QXGUIMULTI_LOBBY_POLL_MS. LobbyJoin clears polled, so the first call
    // polls at once.
    const uint32_t now = Now();
    if (S.polled && platClock_Elapsed(S.lastPollMs, now) < QXGUIMULTI_LOBBY_POLL_MS)
        return;
    S.polled = 1;
    S.lastPollMs = now;
    stdNetSession desc{};
    // A nonzero user2 marks a description the host has published. It is stored in slot 0 for
    // LobbyJoin, with the host's player id, and the menu ends with result 1.
    if (stdNet_GetSessionDesc(&desc) && desc.user2 != 0) {
        drevMulti_hostId = (int)stdNet_GetHostPlayerId();
        stdNet_aSessions[0] = desc;
        menu->result = 1;
    }
}

int LobbyHost()
{
    qxHostSettings settings{};
    qxGUI_FormatKey(settings.gameName, QXHOST_NAME_CHARS, "GUI_DEFAULT_GAME_NAME", {qxGUI_aPlayerName});
    // A single settings pass: declining it, or a failed host, ends the lobby start without
    // retrying.
    if (qxGUIMultiplayer_calls.hostSettings(&settings) != 1)
        return 0;
    return HostWith(&settings);
}

int LobbyJoin()
{
    S.polled = 0;
    if (RunWaitMenu("GUINET_WAITHOSTSETTINGS", LobbyIdle) != 1)
        return 0;
    // A copy of the description LobbyIdle put in slot 0.
    const stdNetSession session = stdNet_aSessions[0];
    if (!TakeSessionLevel(&session))
        return 0;
    if (qxGUIMultiplayer_calls.chooseCharacter(&qxPlayer_sessionCharacter, S.episode, S.level, 0,
                                               (int)session.user3Low, (session.user4 & QXHOST_FLAG_RANKED) != 0) != 1)
        return 0;
    drevMulti_StartClient(session.user3High);
    return qxGUIMultiplayer_calls.startLevel(S.episode, S.level) ? 1 : 0;
}

} // namespace

// Returns 1 only when both names are plain and the episode matches, ignoring case, one of the
// listed episode folders. The level is checked only for being plain. For example, "../x" and "a:b"
// fail.
int qxGUIMultiplayer_IsKnownLevel(const char* episode, const char* level)
{
    auto plain = [](const char* name) {
        // A name filling all QXHOST_EPISODE_CHARS bytes without a terminator gives n equal to the
        // limit and fails. Because of the short-circuit, strchr and strstr then never run past the
        // buffer.
        const size_t n = name ? strnlen(name, QXHOST_EPISODE_CHARS) : 0;
        return n > 0 && n < QXHOST_EPISODE_CHARS && !strchr(name, '/') && !strchr(name, '\\') &&
               !strchr(name, ':') && !strstr(name, "..");
    };
    if (!plain(episode) || !plain(level))
        return 0;
    // The episode list is built on demand the first time it is found empty.
    if (qxEpisode_list.count == 0)
        qxEpisode_BuildList();
    for (int i = 0; i < qxEpisode_list.count; i++)
        if (strcasecmp(qxEpisode_list.items[i].folder, episode) == 0)
            return 1;
    return 0;
}

// Lines are numbered 1 to 3. Any other number gives null.
const char16_t* qxGUIMultiplayer_InfoLine(int line) { return line >= 1 && line <= 3 ? gInfo[line - 1] : nullptr; }

void qxGUIMultiplayer_SetInfo(int row)
{
    // A negative row, the "no games" row and the terminator all end up with a null session. That
    // hides OK and the password and forgets the remembered session.
    const stdNetSession* session = row >= 0 ? RowSession(row) : nullptr;
    for (auto& line : gInfo)
        line[0] = 0;
    if (!session) {
        gGameList[QXGUIMULTI_LIST_EL_OK].visible = 0;
        S.haveGuid = 0;
        ShowPassword(0);
        stdMenu_Redraw(&qxGUIMultiplayer_gameListMenu);
        return;
    }
    char16_t episode[QXHOST_EPISODE_CHARS], level[QXHOST_EPISODE_CHARS];
    // Each remote byte 0..255 becomes the same code point. The forced terminator below covers
    // fields that arrive without one.
    for (int i = 0; i < QXHOST_EPISODE_CHARS; i++) {
        episode[i] = (unsigned char)session->secondField[i];
        level[i] = (unsigned char)session->thirdField[i];
    }
    episode[QXHOST_EPISODE_CHARS - 1] = level[QXHOST_EPISODE_CHARS - 1] = 0;
    char16_t name[STDNET_NAME_CHARS];
    qxGUINet_Copy16(name, session->name, STDNET_NAME_CHARS);
    qxGUI_FormatKey(gInfo[0], QXGUIMULTI_INFO_CHARS, "GUI_LEVEL", {name, episode, level});
    qxGUI_FormatKey(gInfo[1], QXGUIMULTI_INFO_CHARS, "GUINET_NUMPLAYERS", {session->numPlayers, session->maxPlayers});
    // Remembering the instance lets the next refresh select this session again, even if its row
    // moved.
    memcpy(S.guid, session->instance, sizeof S.guid);
    S.haveGuid = 1;
    const int locked = (session->flags & STDNET_SESSION_PASSWORDREQUIRED) != 0;
    if (locked)
        Append(gInfo[1], qxStrings_Get("GUINET_GAMEPASSWORD"));
    ShowPassword(locked);
    if (session->user4 & QXHOST_FLAG_TEAM)
        Append(gInfo[1], qxStrings_Get("GUINET_GAMETEAM"));
    if (session->user4 & QXHOST_FLAG_BLADE_ONLY)
        Append(gInfo[2], qxStrings_Get("GUINET_GAMEBLADEONLY"));
    else if (session->user4 & QXHOST_FLAG_RANKED)
        Append(gInfo[2], qxStrings_Get("GUINET_GAMEVAELONLY"));
    else
        Append(gInfo[2], qxStrings_Get("GUINET_GAMEPERSONALITIES"));
    if (session->user4 & QXHOST_FLAG_RANKED) {
        char key[32];
        // For example, user3Low 5 looks up "RANK_5_L" for the rank's name.
        snprintf(key, sizeof key, "RANK_%d_L", (int)session->user3Low);
        char16_t rank[QXGUIMULTI_INFO_CHARS];
        qxGUI_FormatKey(rank, QXGUIMULTI_INFO_CHARS, "GUINET_MAXRANK", {qxStrings_Get(key), (int)session->user3Low});
        Append(gInfo[2], rank);
    }
    // A session that refuses joins has its player line replaced by the closed text and keeps OK
    // hidden. Every other session shows OK.
    if (session->flags & STDNET_SESSION_JOINDISABLED) {
        gInfo[1][0] = 0;
        Append(gInfo[1], qxStrings_Get("GUINET_GAMECLOSED"));
        gGameList[QXGUIMULTI_LIST_EL_OK].visible = 0;
    } else {
        gGameList[QXGUIMULTI_LIST_EL_OK].visible = 1;
    }
    stdMenu_Redraw(&qxGUIMultiplayer_gameListMenu);
}

// The game list's idle function. It does nothing while drawing is not allowed, and enumerates at
// most once per QXGUIMULTI_REFRESH_MS. A failed enumeration cancels the menu, with a message
// unless the user cancelled.
void qxGUIMultiplayer_RefreshSessions(stdMenuRec* menu)
{
    if (!stdMenu_DrawAllowed())
        return;
    const uint32_t now = Now();
    if (S.refreshed && platClock_Elapsed(S.lastRefreshMs, now) < QXGUIMULTI_REFRESH_MS)
        return;
    S.refreshed = 1;
    S.lastRefreshMs = now;
    const int code = drevMulti_EnumSessions(1, gPassword);
    if (code != 0) {
        if (code != STDNET_ERR_USERCANCEL)
            qxGUIMultiplayer_calls.message("GUINET_JOINERROR", "GUINET_NOCONNECT");
        menu->result = STDMENU_RESULT_CANCEL;
        return;
    }
    stdMenuElement* box = &gGameList[QXGUIMULTI_LIST_EL_LIST];
    if (gSessions.items.data)
        stdMenu_ListClear(&gSessions);
    else
        stdMenu_ListInit(&gSessions, 8, 1);
    int selected = -1;
    // Row ids are session indices, which RowSession and the join rely on. Selection follows the
    // remembered instance. If that session is gone, selected stays -1 and SetInfo below clears the
    // panel.
    for (int i = 0; i < stdNet_numSessions; i++) {
        char16_t name[STDNET_NAME_CHARS];
        qxGUINet_Copy16(name, stdNet_aSessions[i].name, STDNET_NAME_CHARS);
        stdMenu_ListAdd(&gSessions, name, i);
        if (S.haveGuid && memcmp(stdNet_aSessions[i].instance, S.guid, sizeof S.guid) == 0)
            selected = i;
    }
    // With no sessions, an id -1 row says so and the box is disabled. The null-text terminator
    // follows in either case.
    if (stdNet_numSessions == 0) {
        stdMenu_ListAdd(&gSessions, qxStrings_Get("GUI_NOGAMESTOJOIN"), -1);
        box->disabled = 1;
    } else {
        box->disabled = 0;
    }
    stdMenu_ListAdd(&gSessions, nullptr, 0);
    stdMenu_ListBind(box, &gSessions);
    box->value = selected;
    qxGUIMultiplayer_SetInfo(selected);
    stdMenu_DrawElement(box, menu, 1);
}

void qxGUIMultiplayer_JoinIdle(stdMenuRec* menu)
{
    // Outside an open, joining session, the next call schedules afresh.
    if (!stdNet_bSessionOpen || !Joining()) {
        S.requestScheduled = 0;
        return;
    }
    const uint32_t now = Now();
    if (!S.requestScheduled) {
        S.requestScheduled = 1;
        // The first request waits a random delay of up to about two seconds. For example, a random
        // value of 32767 gives 32767 * 2000 / 65534 = 1000 ms. Later requests come every 1500 ms
        // plus such a delay.
        S.nextRequestMs = now + (uint32_t)(platRandom_Rand() * 2000 / 65534);
    }
    // The signed difference survives tick wraparound. For example, now 5 and nextRequestMs
    // 0xFFFFFFF0 differ by 21, which counts as due.
    if ((int32_t)(now - S.nextRequestMs) >= 0) {
        S.nextRequestMs = now + 1500 + (uint32_t)(platRandom_Rand() * 2000 / 65534);
        if (!drevMulti_SendJoinRequest((int)stdNet_GetHostPlayerId())) {
            qxGUIMultiplayer_calls.message("GUINET_JOINERROR", "GUINET_NOGAMECONNECT");
            S.requestScheduled = 0;
            menu->result = -2;
            return;
        }
    }
    // Incoming messages may include the join reply, which can set the wait menu's result to -2.
    // The checks on result == 0 below keep that outcome.
    drevNetMsg_ProcessIncoming();
    if (menu->result == 0 && drevMulti_TakeSentOutWhileJoining()) {
        qxGUIMultiplayer_calls.message("GUINET_JOINERROR", "GUINET_JOINCANCEL");
        S.requestScheduled = 0;
        menu->result = -2;
        return;
    }
    // Joining is done once the flag has been cleared during message processing, and the wait ends
    // with result 1.
    if (menu->result == 0 && !Joining())
        menu->result = 1;
}

// Installed as qxBlade_calls.joinReply, it returns 1 on every path. A reply is ignored when it is
// shorter than four bytes, when no join is waiting, or when it does not come from the session's
// host.
int qxGUIMultiplayer_HandleJoinReply(drevNetMsgRec* msg)
{
    if (msg->length < 4 || !Joining())
        return 1;
    if (msg->sender != drevNetMsg_HostNetId()) {
        STD_VERBOSE("a join answer from %d, who does not host the session, is ignored", msg->sender);
        return 1;
    }
    // A little-endian 32-bit code. For example, bytes 05 00 00 00 give 5, which shows the
    // game-full text.
    const int32_t code =
        (int32_t)(msg->payload[0] | msg->payload[1] << 8 | msg->payload[2] << 16 | (uint32_t)msg->payload[3] << 24);
    static const char* const texts[7] = {"GUINET_JOININGOK", "GUINET_JOININGBUSY", nullptr,
                                         "GUINET_JOINCANCEL", "GUINET_WRONGCHECKSUM", "GUINET_GAMEFULL",
                                         "GUINET_WRONGLEVEL"};
    // Codes 0 and 1 only change the wait text. Codes 3 to 6 show an error, end the wait with -2
    // and stop message processing. Code 2 and out-of-range codes do nothing.
    if (code == 0 || code == 1) {
        RunWaitText(qxStrings_Get(texts[code]));
        stdMenu_DrawElement(&gWait[QXGUIMULTI_WAIT_EL_TEXT], &qxGUIMultiplayer_waitMenu, 1);
    } else if (code >= 3 && code <= 6) {
        qxGUIMultiplayer_calls.message("GUINET_JOINERROR", texts[code]);
        qxGUIMultiplayer_waitMenu.result = -2;
        drevNetMsg_StopProcessing();
    }
    return 1;
}

int qxGUIMultiplayer_Startup()
{
    stdMenuRec* menus[4] = {&qxGUIMultiplayer_choiceMenu, &qxGUIMultiplayer_providerMenu,
                            &qxGUIMultiplayer_gameListMenu, &qxGUIMultiplayer_waitMenu};
    stdMenuElement* elements[4] = {gChoice, gProvider, gGameList, gWait};
    const int hints[4] = {-1, 0, 0, -1};
    for (int i = 0; i < 4; i++) {
        // The hint index is the hint label's position: 0 in the provider and game-list tables that
        // open with MP_HINT, -1 in the others.
        qxGUI_MenuDefaults(menus[i], elements[i], hints[i]);
        qxGUI_InitMenu(menus[i], qxGUI_aBitmaps[QXGUI_BM_MULTI]);
    }
    gProvider[3].bitmapPair = qxGUI_aListArrows;
    gGameList[QXGUIMULTI_LIST_EL_LIST].bitmapPair = qxGUI_aListArrows;
    // The list box gets GameListClick, the text box gets gPassword, and the labels get gInfo.
    // These bindings are made here, not in the tables.
    gGameList[QXGUIMULTI_LIST_EL_LIST].click = GameListClick;
    gGameList[QXGUIMULTI_LIST_EL_PASSWORD].buffer = gPassword;
    for (int i = 0; i < 3; i++)
        gGameList[QXGUIMULTI_LIST_EL_INFO1 + i].text = gInfo[i];
    qxGUIMultiplayer_gameListMenu.idle = qxGUIMultiplayer_RefreshSessions;
    gWait[QXGUIMULTI_WAIT_EL_TEXT].text = gWaitText;
    qxBlade_calls.joinReply = qxGUIMultiplayer_HandleJoinReply;
    // State is reset after the join-reply hook is installed, so every timer and remembered session
    // starts cleared.
    S = State{};
    S.started = 1;
    return 1;
}

void qxGUIMultiplayer_Shutdown() { S.started = 0; }

// Runs the choice menu until a road succeeds (1), or until Cancel or quitting (-1). A road that
// returns 0, or a closed characters screen, shows the choice menu again.
int qxGUIMultiplayer_Show()
{
    for (;;) {
        stdMenu_SetEscapeElement(&qxGUIMultiplayer_choiceMenu, &gChoice[4]);
        const int result = stdMenu_Run(&qxGUIMultiplayer_choiceMenu);
        if (result == QXGUIMULTI_ID_JOIN && JoinRoad())
            return 1;
        if (result == QXGUIMULTI_ID_START && StartRoad())
            return 1;
        if (result == QXGUIMULTI_ID_CHARACTERS)
            qxGUIMultiplayer_calls.showCharacters();
        if (result == STDMENU_RESULT_CANCEL || qxGUI_IsQuitting())
            return -1;
    }
}

int qxGUIMultiplayer_IsLobbyLaunched() { return stdNet_lobbyMode != 0; }

// Lobby mode 1 hosts and any other nonzero mode joins. A failed start closes the connection and
// returns -1, as does running outside lobby mode.
int qxGUIMultiplayer_LobbyStart()
{
    int started = 0;
    if (stdNet_lobbyMode == 0)
        return -1;
    if (stdNet_lobbyMode == 1)
        started = LobbyHost();
    else
        started = LobbyJoin();
    if (started)
        return 1;
    drevMulti_CloseConnection();
    return -1;
}

int qxGUIMultiplayer_ShowSynchronizing()
{
    // Clearing the schedule times the first join request afresh for this wait.
    S.requestScheduled = 0;
    return RunWaitMenu("GUI_SYNCHRONIZING", qxGUIMultiplayer_JoinIdle);
}
