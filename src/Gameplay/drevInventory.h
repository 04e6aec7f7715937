// The inventory: 200 numbered bins per player, their shared definitions and
// the per-player states. Until the module lands, each operation below is a
// slot with a harmless default that the module or a test may replace.
#pragma once
#include <cstdint>

struct drevCogRec;
struct drevThingRec;
struct stdBitmap;

constexpr int DREVINVENTORY_NUM_BINS = 200;

// drevBinDef::flags.
enum : uint32_t {
    DREVBIN_DEFINED = 0x1,
    DREVBIN_ITEM = 0x2,
    DREVBIN_WEAPON = 0x4,
    DREVBIN_SKILL = 0x8,
    DREVBIN_FILTERS_DAMAGE = 0x10,
    DREVBIN_AVAILABLE_AFTER_RESET = 0x20,
    DREVBIN_EMPTIED_AT_START = 0x40,
    DREVBIN_BACKPACK = 0x80,
    DREVBIN_HOTKEY = 0x100,
};

// drevBinState::flags.
enum : uint32_t {
    DREVBINSTATE_CHANGED = 0x1,
    DREVBINSTATE_ACTIVATED = 0x2,
    DREVBINSTATE_AVAILABLE = 0x4,
    DREVBINSTATE_ASSIGNED = 0x8,
};

struct drevBinDef {
    uint32_t flags;
    char name[128];
    float min;
    float max;
    drevCogRec* cog;
    stdBitmap* icon;
};

struct drevBinState {
    float amount;
    float reserved;
    uint32_t flags;
    float activationTime;
    float repeatInterval;
    float nextRepeatTime;
};

extern void (*drevInventory_LevelReset)(drevThingRec* playerThing);
extern void (*drevInventory_DeathReset)(drevThingRec* playerThing);
extern void (*drevInventory_SendKilled)(drevThingRec* playerThing, drevThingRec* killer);
extern void (*drevInventory_Tick)(drevThingRec* playerThing, float frameSecs);
extern int (*drevInventory_InputHandler)(drevThingRec* thing, float frameSecs);
