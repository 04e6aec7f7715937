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

extern void (*drevInventory_DefineBin)(int bin, drevCogRec* cog, const char* name, float min, float max,
                                       uint32_t flags);
extern drevBinDef* (*drevInventory_BinDef)(int bin);
extern drevBinDef* (*drevInventory_GetBinDef)(drevThingRec* thing, int bin);
extern drevBinState* (*drevInventory_GetBinState)(drevThingRec* thing, int bin);
extern float (*drevInventory_GetBinAmount)(drevThingRec* thing, int bin);
extern float (*drevInventory_SetBinAmount)(drevThingRec* thing, int bin, float amount);
extern float (*drevInventory_ChangeBinAmount)(drevThingRec* thing, int bin, float delta);
extern float (*drevInventory_GetBinMin)(drevThingRec* thing, int bin);
extern float (*drevInventory_GetBinMax)(drevThingRec* thing, int bin);
extern void (*drevInventory_AddBinFlags)(drevThingRec* thing, int bin, uint32_t flags);
extern void (*drevInventory_SetActivated)(drevThingRec* thing, int bin, int bOn);
extern int (*drevInventory_IsActivated)(drevThingRec* thing, int bin);
extern void (*drevInventory_SetAvailable)(drevThingRec* thing, int bin, int bOn);
extern int (*drevInventory_IsAvailable)(drevThingRec* thing, int bin);
extern float (*drevInventory_DeactivateBin)(drevThingRec* thing, drevCogRec* cog, int bin);
extern int (*drevInventory_NextInGroup)(drevThingRec* thing, int bin, uint32_t groupFlag);
extern int (*drevInventory_PrevInGroup)(drevThingRec* thing, int bin, uint32_t groupFlag);
extern void (*drevInventory_SelectItem)(drevThingRec* thing, int bin);
extern void (*drevInventory_SelectSkill)(drevThingRec* thing, int bin);
extern void (*drevInventory_NextSkill)(drevThingRec* thing);
extern void (*drevInventory_PrevSkill)(drevThingRec* thing);
extern int (*drevInventory_GetCurItem)(drevThingRec* thing);
extern int (*drevInventory_GetCurSkill)(drevThingRec* thing);
extern int (*drevInventory_GetCurWeapon)(drevThingRec* thing);
extern void (*drevInventory_SetCurWeapon)(drevThingRec* thing, int bin);
extern int (*drevInventory_WeaponToBin)(int weapon);
extern int (*drevInventory_BinToWeapon)(int bin);
extern float (*drevInventory_FilterDamage)(drevThingRec* thing, int sourceType, int sourceIndex, int message,
                                           uint32_t flagMask, float damage, int damageType, int spare0, int spare1);
extern int (*drevInventory_BuildHotkeys)();
extern int (*drevInventory_NthBackpackBin)(drevThingRec* backpack, int n);
extern float (*drevInventory_NthBackpackValue)(drevThingRec* backpack, int n);
extern int (*drevInventory_NumBackpackItems)(drevThingRec* backpack);
extern int (*drevInventory_ActivateBin)(drevThingRec* thing, drevCogRec* cog, float delay, int bin);
extern void (*drevInventory_SetBinWait)(drevThingRec* thing, int bin, float delay);
extern drevCogRec* (*drevInventory_GetBinCog)(drevThingRec* thing, int bin);
extern void (*drevInventory_LevelReset)(drevThingRec* playerThing);
extern void (*drevInventory_PickupBackpack)(drevThingRec* player, drevThingRec* backpack);
extern drevThingRec* (*drevInventory_CreateBackpack)(drevThingRec* player);
extern void (*drevInventory_DeathReset)(drevThingRec* playerThing);
extern void (*drevInventory_SendKilled)(drevThingRec* playerThing, drevThingRec* killer);
extern void (*drevInventory_Tick)(drevThingRec* playerThing, float frameSecs);
extern int (*drevInventory_InputHandler)(drevThingRec* thing, float frameSecs);
