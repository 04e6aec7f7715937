// The script system's global state: the global symbol table, the script
// index, the link tables and the single cogs and flags that message delivery
// consults; start-up, shut-down and the registration of global symbols.
#include "Cog/drevCog.h"

#include <cstdarg>
#include <cstdio>
#include <iterator>

#include "Cog/drevCogParse.h"
#include "Cog/drevCogVerbs.h"
#include "Engine/drevEvent.h"
#include "Engine/drevGameHooks.h"
#include "General/stdCore.h"
#include "General/stdHashTable.h"

// Created by drevCog_Startup and set back to null by drevCog_Shutdown.
drevCogSymbolTable* drevCog_pSymbolTable = nullptr;
// Built in drevCog_Startup with stdHashTable_New(256) and freed in drevCog_Shutdown.
stdHashTableRec* drevCog_pScriptIndex = nullptr;

// Each of the three link arrays has DREVCOG_LINKS (512) slots, and its count starts at 0.
drevCogThingLink drevCog_aThingLinks[DREVCOG_LINKS];
uint32_t drevCog_numThingLinks = 0;
drevCogSectorLink drevCog_aSectorLinks[DREVCOG_LINKS];
uint32_t drevCog_numSectorLinks = 0;
drevCogSurfaceLink drevCog_aSurfaceLinks[DREVCOG_LINKS];
uint32_t drevCog_numSurfaceLinks = 0;

drevCogRec* drevCog_actionCog = nullptr;
// Starts with all 32 bits set.
uint32_t drevCog_actionMask = 0xffffffffu;
drevCogRec* drevCog_masterCog = nullptr;
int drevCog_bWakeupRequested = 0;
drevCogRec* drevCog_pWakeupCog = nullptr;
// Set only as the last step of a successful drevCog_Startup and cleared by drevCog_Shutdown.
int drevCog_bStarted = 0;
int drevCog_bLevelStarted = 0;

namespace {

// Pairs a name that scripts may use with the message id it stands for.
struct MessageConstant {
    const char* name;
    int32_t id;
};

// In the order the global table receives them; "activate" and "activated"
// both name message 1.
constexpr MessageConstant kMessageConstants[] = {
    {"activate", DREVCOG_MSG_ACTIVATED},
    {"activated", DREVCOG_MSG_ACTIVATED},
    {"startup", DREVCOG_MSG_STARTUP},
    {"timer", DREVCOG_MSG_TIMER},
    {"blocked", DREVCOG_MSG_BLOCKED},
    {"entered", DREVCOG_MSG_ENTERED},
    {"exited", DREVCOG_MSG_EXITED},
    {"crossed", DREVCOG_MSG_CROSSED},
    {"sighted", DREVCOG_MSG_SIGHTED},
    {"damaged", DREVCOG_MSG_DAMAGED},
    {"arrived", DREVCOG_MSG_ARRIVED},
    {"killed", DREVCOG_MSG_KILLED},
    {"pulse", DREVCOG_MSG_PULSE},
    {"touched", DREVCOG_MSG_TOUCHED},
    {"created", DREVCOG_MSG_CREATED},
    {"loading", DREVCOG_MSG_LOADING},
    {"selected", DREVCOG_MSG_SELECTED},
    {"deselected", DREVCOG_MSG_DESELECTED},
    {"changed", DREVCOG_MSG_CHANGED},
    {"deactivated", DREVCOG_MSG_DEACTIVATED},
    {"shutdown", DREVCOG_MSG_SHUTDOWN},
    {"respawn", DREVCOG_MSG_RESPAWN},
    {"removed", DREVCOG_MSG_REMOVED},
    {"autoselect", DREVCOG_MSG_AUTOSELECT},
    {"aievent", DREVCOG_MSG_AIEVENT},
    {"skill", DREVCOG_MSG_SKILL},
    {"taken", DREVCOG_MSG_TAKEN},
    {"user0", DREVCOG_MSG_USER0},
    {"user1", DREVCOG_MSG_USER1},
    {"user2", DREVCOG_MSG_USER2},
    {"user3", DREVCOG_MSG_USER3},
    {"user4", DREVCOG_MSG_USER4},
    {"user5", DREVCOG_MSG_USER5},
    {"user6", DREVCOG_MSG_USER6},
    {"user7", DREVCOG_MSG_USER7},
    {"newplayer", DREVCOG_MSG_NEWPLAYER},
    {"fire", DREVCOG_MSG_FIRE},
    {"join", DREVCOG_MSG_JOIN},
    {"leave", DREVCOG_MSG_LEAVE},
    {"splash", DREVCOG_MSG_SPLASH},
    {"trigger", DREVCOG_MSG_TRIGGER},
    {"preblock", DREVCOG_MSG_PREBLOCK},
    {"escaped", DREVCOG_MSG_ESCAPED},
    {"attachkilled", DREVCOG_MSG_ATTACHKILLED},
    {"playeraction", DREVCOG_MSG_PLAYERACTION},
};

// Scripts can name every message of the engine.
constexpr bool NamesEveryEngineMessage()
{
    // Checked at compile time: each id from DREVCOG_MSG_ACTIVATED through DREVCOG_MSG_LAST_ENGINE
    // must appear at least once in the table.
    for (int32_t id = DREVCOG_MSG_ACTIVATED; id <= DREVCOG_MSG_LAST_ENGINE; id++) {
        bool named = false;
        for (const MessageConstant& m : kMessageConstants)
            named = named || m.id == id;
        if (!named)
            return false;
    }
    return true;
}
static_assert(NamesEveryEngineMessage(), "an engine message has no script name");
// The table has 45 entries, so DREVCOG_MSG_LAST_ENGINE must be 44. Adding a message without a
// name, adding a second alias, or naming a message past the last id breaks the build.
static_assert(std::size(kMessageConstants) == DREVCOG_MSG_LAST_ENGINE + 1, "one name per message, two for message 1");

// The event kind under which drevCog_Startup registers drevCog_OnTimerEvent.
constexpr int kTimerEventKind = 4;

} // namespace

// Formats into a 512-byte buffer, so longer text is cut to 511 characters before printing. The
// return value is vsnprintf's, which can be larger than what was actually printed.
int drevCog_ConsolePrintf(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    drevGameHooks_calls.print(text);
    return n;
}

namespace {

// Returns null when drevCogParse_AddSymbol does; the value is copied only into a symbol that was
// actually added.
drevCogSymbol* drevCog_AddValue(drevCogSymbolTable* table, const char* name, const drevCogValue& value)
{
    drevCogSymbol* symbol = drevCogParse_AddSymbol(table, name);
    if (symbol)
        symbol->value = value;
    return symbol;
}

} // namespace

drevCogSymbol* drevCog_RegisterVerb(drevCogSymbolTable* table, drevCogVerbFn handler, const char* name)
{
    return drevCog_AddValue(table, name, drevCogValue{DREVCOG_VALUE_VERB, {.verb = handler}});
}

drevCogSymbol* drevCog_AddIntSymbol(drevCogSymbolTable* table, int32_t value, const char* name)
{
    return drevCog_AddValue(table, name, drevCogValue{DREVCOG_VALUE_INT, {.intValue = value}});
}

drevCogSymbol* drevCog_AddFlexSymbol(drevCogSymbolTable* table, const char* name, float value)
{
    return drevCog_AddValue(table, name, drevCogValue{DREVCOG_VALUE_FLEX, {.flex = value}});
}

// Order matters because a symbol's id is the table's first id plus its position. Verbs come first,
// then message names, then globals. With firstId 256, the first verb registered gets id 256.
int drevCog_Startup()
{
    drevCog_pSymbolTable = drevCogParse_NewSymbolTable(DREVCOG_GLOBAL_SYMBOLS);
    if (!drevCog_pSymbolTable) {
        STD_ERROR("Could not allocate COG symboltable\n");
        return 0;
    }
    drevCog_pSymbolTable->firstId = DREVCOG_GLOBAL_ID_BASE;
    drevCog_pScriptIndex = stdHashTable_New(256);
    if (!drevCog_pScriptIndex) {
        STD_ERROR("Could not allocate COG hashtable.\n");
        // Frees the table on this failure so that a failed start leaves both globals null and
        // drevCog_bStarted at 0.
        drevCogParse_FreeSymbolTable(drevCog_pSymbolTable);
        drevCog_pSymbolTable = nullptr;
        return 0;
    }
    drevCogSymbolTable* table = drevCog_pSymbolTable;
    drevCogVerbsCore_Register(table);
    drevCogVerbsThing_Register(table);
    drevCogVerbsAI_Register(table);
    drevCogVerbsSurface_Register(table);
    drevCogVerbsSound_Register(table);
    drevCogVerbsSector_Register(table);
    drevCogVerbsPlayer_Register(table);
    // Each name becomes an int symbol holding its id, so "activate" and "activated" both hold 1.
    for (const MessageConstant& m : kMessageConstants)
        drevCog_AddIntSymbol(table, m.id, m.name);
    // Adds sixteen flex globals, "global0" through "global15", each starting at 0.0. The longest
    // name takes nine bytes of the 16-byte buffer.
    for (int i = 0; i < 16; i++) {
        char name[16];
        snprintf(name, sizeof(name), "global%d", i);
        drevCog_AddFlexSymbol(table, name, 0.0f);
    }
    drevEvent_RegisterType(kTimerEventKind, drevCog_OnTimerEvent, 0, DREVEVENT_TIMERS_ONLY);
    drevScriptMsg_SetCalls(&drevCog_deliveryCalls);
    drevCog_bStarted = 1;
    return 1;
}

void drevCog_Shutdown()
{
    // Withdraws the delivery calls before freeing the tables below. The null checks let this run
    // after a failed start or a second time.
    drevScriptMsg_SetCalls(nullptr);
    if (drevCog_pSymbolTable) {
        drevCogParse_FreeSymbolTable(drevCog_pSymbolTable);
        drevCog_pSymbolTable = nullptr;
    }
    if (drevCog_pScriptIndex) {
        stdHashTable_Free(drevCog_pScriptIndex);
        drevCog_pScriptIndex = nullptr;
    }
    drevCogParse_FreeNodePool();
    drevCog_bStarted = 0;
}
