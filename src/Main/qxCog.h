// The game layer's side of the script system: its verbs (the "qx" family and
// the two bubble message names), the script string table
// "misc\cogStrings.uni" (reloaded for each episode, so an episode brings its
// own texts), the numbered script texts keyed "COG_%05d" and the string
// buffer that scripts build a line in before sending it.
#pragma once
#include <cstdint>

#include "General/stdStrTable.h"

struct drevCogRec;
struct drevCogSymbolTable;
struct drevThingRec;

enum : int {
    QXCOG_NUM_VERBS = 57,
    QXCOG_STRING_MAX = 128, // characters the string buffer holds
    QXCOG_CHAT_MAX = 127,   // characters a chat message carries
    QXCOG_NUM_MULTI_PARAMS = 256,
    QXCOG_DEST_EVERYONE = -3,
    QXCOG_DEST_LOCAL = -1,
};
constexpr float QXCOG_NO_BUBBLE_DISTANCE = 1000000.0f;
// The local player's type flag that hides the HUD during a script cutscene.
constexpr uint32_t QXCOG_CUTSCENE_NO_HUD = 0x800000;
constexpr uint32_t QXCOG_INVULNERABLE = 0x8;

struct qxCogVerbName {
    const char* name;
    void (*handler)(drevCogRec* cog);
};
// The verbs in registration order.
extern const qxCogVerbName qxCog_aVerbs[QXCOG_NUM_VERBS];

// What the verbs hand to other modules: the game messages that carry their
// changes to the other machines, chat, and the player's rank and
// personality. Each slot is filled by the module that owns the operation;
// a null slot does nothing (reads give 0 or null), so tests watch them.
struct qxCogCalls {
    void (*sendText)(int textNumber, int playerNum);       // game message 55; -1 every machine
    void (*sendEndLevel)();                                // game message 56
    void (*sendCollision)(drevThingRec* thing);            // game message 48
    void (*sendBladeInfo)(drevThingRec* thing);            // game message 49
    void (*sendCharacter)(drevThingRec* thing, int value); // game message 58
    void (*sendWeaponMesh)(drevThingRec* thing);           // game message 59
    void (*sendTeam)(int team);                            // game message 60
    void (*sendChat)(const char16_t* text, int recipient, int sender);
    void (*syncForcePowers)(int rank, int bMulti);
    int (*getRank)();
    void (*setRank)(int rank);
    // The personality parameters loaded with the multiplayer character.
    const float* (*multiParams)();
};
extern qxCogCalls qxCog_calls;

extern stdStrTableRec qxCog_scriptStrings;
// The string buffer (at most 128 characters, always terminated).
extern char16_t qxCog_aString[QXCOG_STRING_MAX + 2];
// The entry the last first/next bubble query returned.
extern int qxCog_bubbleIndex;
// The cog running a script cutscene (Escape sends it message 42), or null.
extern drevCogRec* qxCog_pCutsceneCog;

// Registers the message names and the verbs with the script system.
int qxCog_Startup();
int qxCog_RegisterVerbs(drevCogSymbolTable* table);
// Frees the script string table.
void qxCog_Shutdown();
// The level's scripts are going (the level closes, or a saved game replaces
// their state): no script cutscene runs any more, and Escape no longer
// reaches the cog that began one.
void qxCog_ForgetLevel();
// Frees and reloads the script string table through the search path.
int qxCog_LoadStrings();
// The text of a script text number: the script table first, then the game
// lookup; a number no table holds shows its key.
const char16_t* qxCog_GetText(int number);
// Appends a piece to the string buffer when the whole piece fits; 0 when it
// was dropped.
int qxCog_StringAppend(const char16_t* piece);
void qxCog_StringClear();
// Shows a text by the destination rule of the print verbs: a destination of
// 0 or more is a player number; text number and chat text say what to send
// to another machine (game message 55 or a chat line).
void qxCog_Route(drevCogRec* cog, int destination, const char16_t* text, int textNumber, const char16_t* chat,
                 int sender);
