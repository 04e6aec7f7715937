// The script system's global state: the global symbol table, the script
// index, the link tables and the single cogs and flags that message delivery
// consults; start-up, shut-down and the registration of global symbols.
#include "Cog/drevCog.h"

#include <cstdarg>
#include <cstdio>

#include "Cog/drevCogParse.h"
#include "Cog/drevCogVerbs.h"
#include "Engine/drevEvent.h"
#include "Engine/drevGameHooks.h"
#include "General/stdCore.h"
#include "General/stdHashTable.h"

drevCogSymbolTable* drevCog_pSymbolTable = nullptr;
stdHashTableRec* drevCog_pScriptIndex = nullptr;

drevCogThingLink drevCog_aThingLinks[DREVCOG_LINKS];
uint32_t drevCog_numThingLinks = 0;
drevCogSectorLink drevCog_aSectorLinks[DREVCOG_LINKS];
uint32_t drevCog_numSectorLinks = 0;
drevCogSurfaceLink drevCog_aSurfaceLinks[DREVCOG_LINKS];
uint32_t drevCog_numSurfaceLinks = 0;

drevCogRec* drevCog_actionCog = nullptr;
uint32_t drevCog_actionMask = 0xffffffffu;
drevCogRec* drevCog_masterCog = nullptr;
int drevCog_bWakeupRequested = 0;
drevCogRec* drevCog_pWakeupCog = nullptr;
int drevCog_bStarted = 0;
int drevCog_bLevelStarted = 0;

namespace {

struct MessageConstant {
    const char* name;
    int32_t id;
};

// In the order the global table receives them.
const MessageConstant kMessageConstants[] = {
    {"activate", 1},      {"activated", 1},   {"startup", 3},     {"timer", 4},         {"blocked", 5},
    {"entered", 6},       {"exited", 7},      {"crossed", 8},     {"sighted", 9},       {"damaged", 10},
    {"arrived", 11},      {"killed", 12},     {"pulse", 13},      {"touched", 14},      {"created", 15},
    {"loading", 16},      {"selected", 17},   {"deselected", 18}, {"changed", 20},      {"deactivated", 21},
    {"shutdown", 22},     {"respawn", 23},    {"removed", 2},     {"autoselect", 19},   {"aievent", 24},
    {"skill", 25},        {"taken", 26},      {"user0", 27},      {"user1", 28},        {"user2", 29},
    {"user3", 30},        {"user4", 31},      {"user5", 32},      {"user6", 33},        {"user7", 34},
    {"newplayer", 35},    {"fire", 36},       {"join", 37},       {"leave", 38},        {"splash", 39},
    {"trigger", 40},      {"preblock", 41},   {"escaped", 42},    {"attachkilled", 43}, {"playeraction", 44},
};

constexpr int kTimerEventKind = 4;

} // namespace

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

static drevCogSymbol* drevCog_AddValue(drevCogSymbolTable* table, const char* name, const drevCogValue& value)
{
    drevCogSymbol* symbol = drevCogParse_AddSymbol(table, name);
    if (symbol)
        symbol->value = value;
    return symbol;
}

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
    for (const MessageConstant& m : kMessageConstants)
        drevCog_AddIntSymbol(table, m.id, m.name);
    for (int i = 0; i < 16; i++) {
        char name[16];
        snprintf(name, sizeof(name), "global%d", i);
        drevCog_AddFlexSymbol(table, name, 0.0f);
    }
    drevEvent_RegisterType(kTimerEventKind, drevCog_OnTimerEvent, 0, DREVEVENT_TIMERS_ONLY);
    drevCog_bStarted = 1;
    return 1;
}

void drevCog_Shutdown()
{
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
