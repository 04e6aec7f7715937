// The script system's shared records: values of the script machine, symbol
// tables, compiled scripts, running instances and the tables that link
// instances to things, sectors and surfaces. The compiler, the virtual
// machine, message delivery and every verb library work on these.
#pragma once
#include <cstdint>

#include "World/drevScriptMsg.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"

struct stdHashTableRec;
struct drevCogRec;

// A verb handler: pops its arguments last first, pushes at most one result.
typedef void (*drevCogVerbFn)(drevCogRec* cog);

// Value types of the script machine.
enum : int32_t {
    DREVCOG_VALUE_VERB = 0,    // pointer to the verb handler
    DREVCOG_VALUE_SYMBOL = 1,  // symbol id
    DREVCOG_VALUE_FLEX = 2,    // 32-bit float
    DREVCOG_VALUE_INT = 3,     // signed 32-bit integer
    DREVCOG_VALUE_STRING = 4,  // text owned by the symbol that holds it
    DREVCOG_VALUE_VECTOR = 5,  // three floats
};

struct drevCogValue {
    int32_t type;
    union {
        drevCogVerbFn verb;
        uint32_t symbolId;
        float flex;
        int32_t intValue;
        char* text;
        float vector[3];
    };
};

struct drevCogSymbol {
    uint32_t id;      // the table's first id plus the position
    drevCogValue value;
    uint32_t label;   // label number: jump target when the name labels a statement
    char* name;       // lower-case heap copy, null for string literals
};

struct drevCogSymbolTable {
    drevCogSymbol* symbols;
    stdHashTableRec* nameIndex; // null in an instance's copy
    uint32_t count;
    uint32_t capacity;
    uint32_t firstId;           // 0 for scripts, 256 for the global table
    uint32_t isCopy;            // names and texts belong to the script's table
};

// Ids from here on name the global table at id - base.
constexpr uint32_t DREVCOG_GLOBAL_ID_BASE = 256;
// An id that names no symbol in any table.
constexpr uint32_t DREVCOG_NO_SYMBOL = 0xffffffffu;

constexpr uint32_t DREVCOG_SCRIPT_SYMBOLS = 256;
constexpr uint32_t DREVCOG_GLOBAL_SYMBOLS = 1024;
constexpr uint32_t DREVCOG_MAX_DESCS = 128;
constexpr uint32_t DREVCOG_MAX_HANDLERS = 32;
constexpr uint32_t DREVCOG_NAME_SIZE = 32;
constexpr uint32_t DREVCOG_STACK_SIZE = 64;
constexpr uint32_t DREVCOG_CALL_DEPTH = 4;
constexpr uint32_t DREVCOG_LINKS = 512;

struct drevCogHandler {
    int32_t messageId;
    int32_t codePos;  // -1 while the handler's label is not placed
    uint32_t label;
};

// Declaration kinds of the symbols block that a level may bind.
enum : int32_t {
    DREVCOG_DESC_INT = 1,
    DREVCOG_DESC_FLEX = 2,
    DREVCOG_DESC_THING = 3,
    DREVCOG_DESC_TEMPLATE = 4,
    DREVCOG_DESC_SECTOR = 5,
    DREVCOG_DESC_SURFACE = 6,
    DREVCOG_DESC_KEYFRAME = 7,
    DREVCOG_DESC_SOUND = 8,
    DREVCOG_DESC_COG = 9,
    DREVCOG_DESC_MATERIAL = 10,
    DREVCOG_DESC_VECTOR = 11,
    DREVCOG_DESC_MODEL = 12,
    DREVCOG_DESC_AI = 13,
};

constexpr uint32_t DREVCOG_DESC_LOCAL = 0x1;
constexpr uint32_t DREVCOG_DEFAULT_MASK = 0x401;

struct drevCogSymbolDesc {
    int32_t type;
    uint32_t flags;
    int32_t linkId;     // -1: not linked
    uint32_t mask;      // source thing types a linked cog hears
    uint32_t symbolIndex;
    char* description;  // only when descriptions were asked for
    char defaultValue[DREVCOG_NAME_SIZE];
};

struct drevCogScriptRec {
    uint32_t flags;
    char name[DREVCOG_NAME_SIZE];
    uint32_t* code;
    uint32_t codeLength;  // words, the final return included
    drevCogSymbolTable* symbolTable;
    uint32_t numHandlers;
    drevCogHandler handlers[DREVCOG_MAX_HANDLERS];
    drevCogSymbolDesc* descs;
    uint32_t numDescs;
};

// Instance flags.
enum : uint32_t {
    DREVCOG_FLAG_TRACE = 0x1,
    DREVCOG_FLAG_DISABLED = 0x2,
    DREVCOG_FLAG_PULSE = 0x4,
    DREVCOG_FLAG_TIMER = 0x8,
    DREVCOG_FLAG_PAUSED = 0x10,
    DREVCOG_FLAG_CLASS = 0x20,
    DREVCOG_FLAG_LOCAL = 0x40,
    DREVCOG_FLAG_NOT_LOCAL_CLASS = 0x80,
    DREVCOG_FLAG_NO_SYNC = 0x200,
};

// Run states.
enum : int32_t {
    DREVCOG_STOPPED = 0,
    DREVCOG_RUNNING = 1,
    DREVCOG_SLEEPING = 2,
    DREVCOG_WAITING = 3,
    DREVCOG_NESTED = 4,
};

// Sender and source types.
enum : int32_t {
    DREVCOG_SENDER_NONE = 0,
    DREVCOG_SENDER_THING = 3,
    DREVCOG_SENDER_SECTOR = 5,
    DREVCOG_SENDER_SURFACE = 6,
    DREVCOG_SENDER_COG = 9,
};

struct drevCogCallFrame {
    uint32_t codePos;
    int32_t runState;
    uint32_t waitArg;
    int32_t messageId;
};

struct drevCogRec {
    drevCogScriptRec* script;
    uint32_t flags;
    uint32_t index;       // bit 15 for cogs of the static world
    int32_t runState;
    uint32_t codePos;
    uint32_t waitArg;     // wake time (sleeping) or thing index (waiting)
    uint32_t pulsePeriod;
    uint32_t nextPulse;
    uint32_t timerTime;
    int32_t linkId;
    int32_t senderIndex;
    int32_t senderType;
    int32_t sourceIndex;
    int32_t sourceType;
    int32_t messageId;
    float params[4];
    float returnValue;
    drevCogCallFrame calls[DREVCOG_CALL_DEPTH];
    uint32_t callDepth;
    drevCogSymbolTable* symbolTable;
    drevCogValue stack[DREVCOG_STACK_SIZE];
    uint32_t stackCount;
    char name[DREVCOG_NAME_SIZE];
    char** valueTexts;    // one slot per descriptor of the script
    drevCogValue* heap;
    uint32_t heapCount;
};

struct drevCogThingLink {
    drevThingRec* thing;
    uint32_t serial;
    drevCogRec* cog;
    int32_t linkId;
    uint32_t mask;
};

struct drevCogSectorLink {
    drevSectorRec* sector;
    drevCogRec* cog;
    int32_t linkId;
    uint32_t mask;
};

struct drevCogSurfaceLink {
    drevSurfaceRec* surface;
    drevCogRec* cog;
    int32_t linkId;
    uint32_t mask;
};

// The global symbol table (verbs, message names, global variables), null
// until the script system has started.
extern drevCogSymbolTable* drevCog_pSymbolTable;
// Compiled scripts by name, shared by the static and the level world.
extern stdHashTableRec* drevCog_pScriptIndex;

extern drevCogThingLink drevCog_aThingLinks[DREVCOG_LINKS];
extern uint32_t drevCog_numThingLinks;
extern drevCogSectorLink drevCog_aSectorLinks[DREVCOG_LINKS];
extern uint32_t drevCog_numSectorLinks;
extern drevCogSurfaceLink drevCog_aSurfaceLinks[DREVCOG_LINKS];
extern uint32_t drevCog_numSurfaceLinks;

extern drevCogRec* drevCog_actionCog;
extern uint32_t drevCog_actionMask;
extern drevCogRec* drevCog_masterCog;
extern int drevCog_bWakeupRequested;
extern drevCogRec* drevCog_pWakeupCog;
extern int drevCog_bStarted;
extern int drevCog_bLevelStarted;

struct drevWorldRec;

// The script system's operations that the engine, the world and the game
// call, in one table so that their tests can stand in for them: level start
// and end, the tick, message delivery, a thing's tick and class scripts.
// Every entry starts as the script system's own operation (drevCogMessage,
// drevCogLevel) and nothing replaces it at run time; tests set entries and
// put back drevCog_defaultCalls. Each drevCog_ function below forwards to
// its entry.
struct drevCogCalls {
    void (*startLevel)();
    void (*endLevel)();
    void (*tickAll)();
    void (*sendToAll)(int message, int senderType, int senderIndex, int sourceType, int sourceIndex);
    void (*sendMessage)(drevCogRec* cog, int message, int senderType, int senderIndex, int sourceType, int sourceIndex,
                        int linkId);
    int (*sendPlayerAction)(int event, int intArg, float flexArg);
    float (*sendToSurfaceEx)(drevSurfaceRec* surface, drevThingRec* source, int message, float param0, float param1,
                             float param2, float param3);
    void (*sendToThing)(drevThingRec* thing, drevThingRec* source, int message);
    float (*sendToThingEx)(drevThingRec* thing, drevThingRec* source, int message, float param0, float param1,
                           float param2, float param3);
    void (*sendToSector)(drevSectorRec* sector, drevThingRec* source, int message);
    void (*sendToSurface)(drevSurfaceRec* surface, drevThingRec* source, int message);
    void (*thingTick)(drevThingRec* thing);
    drevCogRec* (*createFromScript)(const char* scriptName);
};
extern drevCogCalls drevCog_calls;
extern const drevCogCalls drevCog_defaultCalls;

// What the world and the engine tell scripts: drevCog_Startup hands these to
// drevScriptMsg_calls and drevCog_Shutdown takes them back (a test that
// builds the script system by hand hands them over itself). Each goes
// through the drevCog_ function of its delivery, so drevCog_calls sees the
// world's messages too.
extern const drevScriptMsgCalls drevCog_deliveryCalls;

// What the engine asks of the script system at level start and end and every
// tick, and what the game sends (through drevCog_calls).
void drevCog_StartLevel();
void drevCog_EndLevel();
void drevCog_TickAll();
void drevCog_SendToAll(int message, int senderType, int senderIndex, int sourceType, int sourceIndex);
void drevCog_SendMessage(drevCogRec* cog, int message, int senderType, int senderIndex, int sourceType, int sourceIndex,
                         int linkId);
int drevCog_SendPlayerAction(int event, int intArg, float flexArg);
float drevCog_SendToSurfaceEx(drevSurfaceRec* surface, drevThingRec* source, int message, float param0, float param1,
                              float param2, float param3);
int drevCog_ReadScriptsSection(drevWorldRec* world, int mode);
int drevCog_ReadCogsSection(drevWorldRec* world, int mode);
void drevCog_FreeWorld(drevWorldRec* world);

// Delivery to a thing, a sector or a surface, a thing's pulse and timer (the
// world reaches these through drevCog_deliveryCalls), and class scripts
// (through drevCog_calls as well).
void drevCog_SendToThing(drevThingRec* thing, drevThingRec* source, int message);
float drevCog_SendToThingEx(drevThingRec* thing, drevThingRec* source, int message, float param0, float param1,
                            float param2, float param3);
void drevCog_SendToSector(drevSectorRec* sector, drevThingRec* source, int message);
void drevCog_SendToSurface(drevSurfaceRec* surface, drevThingRec* source, int message);
void drevCog_ThingTick(drevThingRec* thing);
drevCogRec* drevCog_CreateFromScript(const char* scriptName);

// ---- Start-up, instances and level sections -------------------------------

int drevCog_Startup();
void drevCog_Shutdown();
// Adds a global verb, int or flex symbol; null when the table is full.
drevCogSymbol* drevCog_RegisterVerb(drevCogSymbolTable* table, drevCogVerbFn handler, const char* name);
drevCogSymbol* drevCog_AddIntSymbol(drevCogSymbolTable* table, int32_t value, const char* name);
drevCogSymbol* drevCog_AddFlexSymbol(drevCogSymbolTable* table, const char* name, float value);
drevCogScriptRec* drevCog_LoadScript(const char* name, int bKeepDescriptions);
drevCogRec* drevCog_GetByIndex(int32_t index);
int drevCog_ParseSymbolValue(drevCogSymbol* symbol, const drevCogSymbolDesc* desc, const char* text);
int drevCog_LinkSymbol(drevCogRec* cog, const drevCogSymbolDesc* desc, const drevCogSymbol* symbol);
int drevCog_IsThingLinked(const drevThingRec* thing);
int drevCog_LinkThing(drevCogRec* cog, drevThingRec* thing, int32_t linkId, uint32_t mask);
int drevCog_LinkSector(drevCogRec* cog, drevSectorRec* sector, int32_t linkId, uint32_t mask);
int drevCog_LinkSurface(drevCogRec* cog, drevSurfaceRec* surface, int32_t linkId, uint32_t mask);
int drevCog_AllocScripts(drevWorldRec* world, int32_t n);
int drevCog_AllocCogs(drevWorldRec* world, int32_t n);
void drevCog_FreeScript(drevCogScriptRec* script);
void drevCog_FreeCog(drevCogRec* cog);
// The "cogstatus" console command: args is the command's argument text.
int drevCog_CogStatus(const char* args);

// The calls table's own operations.
int drevCogLevel_Start();
void drevCogLevel_End();
int drevCogLevel_ReadScriptsSection(drevWorldRec* world, int mode);
int drevCogLevel_ReadCogsSection(drevWorldRec* world, int mode);
void drevCogLevel_FreeWorld(drevWorldRec* world);
drevCogRec* drevCogLevel_CreateFromScript(const char* name);

// ---- Message delivery and wake-ups ----------------------------------------

float drevCog_SendMessageEx(drevCogRec* cog, int message, int senderType, int senderIndex, int sourceType,
                            int sourceIndex, int linkId, float param0, float param1, float param2, float param3);
void drevCog_SendToAllEx(int message, int senderType, int senderIndex, int sourceType, int sourceIndex, float param0,
                         float param1, float param2, float param3);
float drevCog_SendToSectorEx(drevSectorRec* sector, drevThingRec* source, int message, float param0, float param1,
                             float param2, float param3);
int drevCog_OnTimerEvent(uint32_t elapsedMs, uint32_t* params);
// Whether a delivery to the thing, sector or surface (the sender) from the
// source would reach the cog with the link id: the thing's class or capture
// script, or a link of the sender that hears things of the source's type.
int drevCog_HearsSender(const drevCogRec* cog, int senderType, int senderIndex, const drevThingRec* source,
                        int linkId);

// The calls table's own operations.
void drevCogMessage_Send(drevCogRec* cog, int message, int senderType, int senderIndex, int sourceType,
                         int sourceIndex, int linkId);
void drevCogMessage_SendToAll(int message, int senderType, int senderIndex, int sourceType, int sourceIndex);
float drevCogMessage_SendToSurfaceEx(drevSurfaceRec* surface, drevThingRec* source, int message, float param0,
                                     float param1, float param2, float param3);
void drevCogMessage_TickAll();
int drevCogMessage_SendPlayerAction(int event, int intArg, float flexArg);
void drevCogMessage_SendToThing(drevThingRec* thing, drevThingRec* source, int message);
float drevCogMessage_SendToThingEx(drevThingRec* thing, drevThingRec* source, int message, float param0,
                                   float param1, float param2, float param3);
void drevCogMessage_SendToSector(drevSectorRec* sector, drevThingRec* source, int message);
void drevCogMessage_SendToSurface(drevSurfaceRec* surface, drevThingRec* source, int message);
void drevCogMessage_ThingTick(drevThingRec* thing);

// Deliveries nested deeper than this are dropped (a handler that messages
// itself in a loop would otherwise recurse until the stack ran out). One
// nesting level costs under 1 KB of stack (measured: 656 bytes through
// "sendmessage", 768 through "sendmessageex", in the debug build with the
// address sanitizer; less in the others), so 512 levels take well under a
// megabyte of the main thread's stack while scripts chain hundreds of
// messages.
constexpr int DREVCOG_MAX_NESTED_DELIVERY = 512;
extern int drevCog_deliveryDepth;

// One console line; the format is always the program's own, script and level
// text only ever travels in the arguments.
int drevCog_ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- What the script system reads of things, sectors and surfaces ---------
// Thing flags the script system reads and writes.
enum : uint32_t {
    DREVCOG_THING_LINKED = 0x400,
    DREVCOG_THING_PULSE = 0x20000,
    DREVCOG_THING_TIMER = 0x40000,
};
constexpr uint32_t DREVCOG_SECTOR_LINKED = 0x4;
constexpr uint32_t DREVCOG_SURFACE_LINKED = 0x2;

// Name lookups of resource kinds whose modules are not here yet: the index
// of a keyframe, sound or AI class of that name in the world being loaded,
// -1 when there is none.
int32_t drevCogLevel_FindKeyframe(const char* name);
int32_t drevCogLevel_FindSound(const char* name);
int32_t drevCogLevel_FindAIClass(const char* name);
