// The script string table, the numbered script texts, the string buffer and
// the start-up that hands the game layer's verbs to the script system.
#include "Main/qxCog.h"

#include "Cog/drevCog.h"
#include "Cog/drevCogVerbsShared.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdUtil.h"
#include "Main/qxConsole.h"
#include "Main/qxStrings.h"
#include "Main/qxWin.h"

// Holds the script string table, a wide-character buffer that scripts build text in, and the
// routing of script text to the console or to other players. Startup clears the buffer, plugs the
// cutscene queries into the window key calls and registers the bubble message names and the verbs.
// Shutdown frees the strings and unplugs those queries. Route prints text locally and, when the
// cog may sync, sends a text number or a chat line through the callbacks in qxCog_calls.
stdStrTableRec qxCog_scriptStrings;
// StringAppend keeps the length at most QXCOG_STRING_MAX, so the terminator always fits.
char16_t qxCog_aString[QXCOG_STRING_MAX + 2];
int qxCog_bubbleIndex;
drevCogRec* qxCog_pCutsceneCog;
qxCogCalls qxCog_calls;

int qxCog_RegisterVerbs(drevCogSymbolTable* table)
{
    if (!table)
        return 0;
    drevCog_AddIntSymbol(table, DREVCOG_MSG_ENTERBUBBLE, "enterbubble");
    drevCog_AddIntSymbol(table, DREVCOG_MSG_EXITBUBBLE, "exitbubble");
    int registered = 0;
    // Every verb is tried even after one fails; the result is 1 only if all QXCOG_NUM_VERBS
    // registered.
    for (const qxCogVerbName& verb : qxCog_aVerbs)
        registered += drevCog_RegisterVerb(table, verb.handler, verb.name) != nullptr;
    return registered == QXCOG_NUM_VERBS;
}

namespace {

// Escape during a script cutscene tells its script, which decides how to end it.
int qxCog_IsCutsceneRunning() { return qxCog_pCutsceneCog != nullptr; }
void qxCog_SendCutsceneMessage(int message)
{
    if (qxCog_pCutsceneCog)
        drevCog_SendMessage(qxCog_pCutsceneCog, message, DREVCOG_SENDER_NONE, 0, 0, 0, 0);
}

} // namespace

int qxCog_Startup()
{
    qxCog_StringClear();
    qxCog_bubbleIndex = 0;
    qxCog_pCutsceneCog = nullptr;
    // Key handling reaches the cutscene only through these pointers, which Shutdown clears.
    qxWin_gameKeyCalls.qxCog_IsCutsceneRunning = qxCog_IsCutsceneRunning;
    qxWin_gameKeyCalls.qxCog_SendCutsceneMessage = qxCog_SendCutsceneMessage;
    return qxCog_RegisterVerbs(drevCog_pSymbolTable);
}

void qxCog_Shutdown()
{
    stdStrTable_Free(&qxCog_scriptStrings);
    qxCog_pCutsceneCog = nullptr;
    qxWin_gameKeyCalls.qxCog_IsCutsceneRunning = nullptr;
    qxWin_gameKeyCalls.qxCog_SendCutsceneMessage = nullptr;
}

// Dropping the pointer means a later escape press sends nothing to a cog from the old level.
void qxCog_ForgetLevel() { qxCog_pCutsceneCog = nullptr; }

int qxCog_LoadStrings()
{
    // Any earlier table is freed first, so repeated loads replace it.
    stdStrTable_Free(&qxCog_scriptStrings);
    return stdStrTable_Load(&qxCog_scriptStrings, "misc\\cogStrings.uni");
}

const char16_t* qxCog_GetText(int number)
{
    char key[32];
    // Number 42 gives the key COG_00042; the general strings are the fallback.
    stdUtil_Format(key, sizeof key, "COG_%05d", number);
    if (const char16_t* text = stdStrTable_Find(&qxCog_scriptStrings, key))
        return text;
    return qxStrings_Get(key);
}

void qxCog_StringClear() { qxCog_aString[0] = 0; }

int qxCog_StringAppend(const char16_t* piece)
{
    if (!piece)
        return 0;
    size_t have = stdUtil_WideLength(qxCog_aString);
    size_t add = stdUtil_WideLength(piece);
    // A piece that does not fit is rejected whole and leaves the buffer unchanged.
    if (have + add > QXCOG_STRING_MAX)
        return 0;
    // The loop includes index add, so the terminator is copied too.
    for (size_t i = 0; i <= add; i++)
        qxCog_aString[have + i] = piece[i];
    return 1;
}

namespace {

bool qxCog_IsOtherPlayer(int playerNum)
{
    // Only upper bounds are checked; Route has already returned on negative numbers.
    return playerNum < drevPlayer_numPlayers && playerNum < DREVPLAYER_MAX &&
           (drevPlayer_aPlayers[playerNum].flags & DREVPLAYER_IN_USE);
}

// Game message 55 carries the text number; a chat line carries the text.
void qxCog_SendTo(int recipient, int textNumber, const char16_t* chat, int sender)
{
    // A chat line takes precedence over the text number; a null callback sends nothing.
    if (chat) {
        if (qxCog_calls.sendChat)
            qxCog_calls.sendChat(chat, recipient, sender);
    } else if (qxCog_calls.sendText) {
        qxCog_calls.sendText(textNumber, recipient);
    }
}

} // namespace

void qxCog_Route(drevCogRec* cog, int destination, const char16_t* text, int textNumber, const char16_t* chat,
                 int sender)
{
    // Text for everyone is always printed locally and goes to the network, as recipient -1, only
    // when the cog may sync.
    if (destination == QXCOG_DEST_EVERYONE) {
        qxConsole_PrintMessage(text);
        if (drevCogVerbs_MaySync(cog))
            qxCog_SendTo(-1, textNumber, chat, sender);
        return;
    }
    // The local player's own number is treated like the local destination: print only.
    if (destination == QXCOG_DEST_LOCAL || destination == drevPlayer_localNum) {
        qxConsole_PrintMessage(text);
        return;
    }
    if (destination < 0)
        return;
    // Text for another player is not printed here, only sent.
    if (drevCogVerbs_MaySync(cog) && qxCog_IsOtherPlayer(destination))
        qxCog_SendTo(destination, textNumber, chat, sender);
}
