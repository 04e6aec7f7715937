// The inventory: 200 numbered bins per player. What a bin is comes from one
// shared table of definitions (filled by the items file's reader); what a
// player holds is the bin-state array of its player record. Bin scripts get
// the selected, deselected, activated, deactivated, fire, changed and killed
// messages and drive the module back through the inventory verbs. The
// module's control handler uses and selects items and skills and fires the
// hotkeys of the bins that have one.
#pragma once
#include <cstdint>

struct drevCogRec;
struct drevThingRec;
struct stdBitmap;

constexpr int DREVINVENTORY_NUM_BINS = 200;
constexpr int DREVINVENTORY_NUM_HOTKEYS = 32;
constexpr int DREVINVENTORY_NUM_SKILLS = 17;
constexpr int DREVINVENTORY_BACKPACK_SIZE = 16;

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

struct drevHotkeySlot {
    int32_t bInUse;
    int32_t bin;
    int32_t bDown;
};

// The local player's input state; carried by the world-state message.
struct drevInventoryInputState {
    int32_t bItemInUse;
    int32_t bSkillInUse;
    int32_t bUseInvDown;
    int32_t bUseSkillDown;
    int32_t bHotkeyTouched;
    int32_t bItemTouched;
    int32_t bSkillTouched;
    int32_t bFullReset;
};

// The backpack's contents inside its item thing.
struct drevBackpackEntry {
    int16_t bin;
    float amount;
};
struct drevBackpack {
    int16_t count;
    drevBackpackEntry aEntries[DREVINVENTORY_BACKPACK_SIZE];
};

extern drevBinDef drevInventory_aBinDefs[DREVINVENTORY_NUM_BINS];
extern drevHotkeySlot drevInventory_aHotkeys[DREVINVENTORY_NUM_HOTKEYS];
extern drevInventoryInputState drevInventory_input;
extern const int drevInventory_aSkillOrder[DREVINVENTORY_NUM_SKILLS];

// Every question the inventory and weapon modules put to a bin script goes
// through here (the script machine's message with four values and an
// answer); tests point it at scripted answers.
extern float (*drevInventory_AskCog)(drevCogRec* cog, int message, int senderType, int senderIndex, int sourceType,
                                     int sourceIndex, int linkId, float param0, float param1, float param2,
                                     float param3);

void drevInventory_DefineBin(int bin, drevCogRec* cog, const char* name, float min, float max, uint32_t flags);
// Engine callers only: no checks on the bin.
drevBinDef* drevInventory_BinDef(int bin);
drevBinDef* drevInventory_GetBinDef(drevThingRec* thing, int bin);
drevBinState* drevInventory_GetBinState(drevThingRec* thing, int bin);
extern float (*drevInventory_GetBinAmount)(drevThingRec* thing, int bin);
extern float (*drevInventory_SetBinAmount)(drevThingRec* thing, int bin, float amount);
extern float (*drevInventory_ChangeBinAmount)(drevThingRec* thing, int bin, float delta);
extern float (*drevInventory_GetBinMin)(drevThingRec* thing, int bin);
extern float (*drevInventory_GetBinMax)(drevThingRec* thing, int bin);
// The bin's script (verb getinvcog); null when the bin is not defined.
extern drevCogRec* (*drevInventory_GetBinCog)(drevThingRec* thing, int bin);
void drevInventory_AddBinFlags(drevThingRec* thing, int bin, uint32_t flags);
extern void (*drevInventory_SetActivated)(drevThingRec* thing, int bin, int bOn);
extern int (*drevInventory_IsActivated)(drevThingRec* thing, int bin);
extern void (*drevInventory_SetAvailable)(drevThingRec* thing, int bin, int bOn);
extern int (*drevInventory_IsAvailable)(drevThingRec* thing, int bin);
extern int (*drevInventory_ActivateBin)(drevThingRec* thing, drevCogRec* cog, float interval, int bin);
extern float (*drevInventory_DeactivateBin)(drevThingRec* thing, drevCogRec* cog, int bin);
void drevInventory_SetBinWait(drevThingRec* thing, int bin, float seconds);
int drevInventory_NextInGroup(drevThingRec* thing, int bin, uint32_t groupFlag);
int drevInventory_PrevInGroup(drevThingRec* thing, int bin, uint32_t groupFlag);
void drevInventory_SelectItem(drevThingRec* thing, int bin);
void drevInventory_SelectSkill(drevThingRec* thing, int bin);
void drevInventory_NextSkill(drevThingRec* thing);
void drevInventory_PrevSkill(drevThingRec* thing);
int drevInventory_GetCurItem(drevThingRec* thing);
int drevInventory_GetCurSkill(drevThingRec* thing);
extern int (*drevInventory_GetCurWeapon)(drevThingRec* thing);
extern void (*drevInventory_SetCurWeapon)(drevThingRec* thing, int bin);
extern int (*drevInventory_WeaponToBin)(int weapon);
extern int (*drevInventory_BinToWeapon)(int bin);
extern float (*drevInventory_FilterDamage)(drevThingRec* thing, int sourceType, int sourceIndex, int message,
                                           int flagMask, float damage, uint32_t damageType, int spare0, int spare1);
void drevInventory_SendKilled(drevThingRec* thing, drevThingRec* killer);
void drevInventory_DeathReset(drevThingRec* thing);
// The engine's level start calls it through this slot (its tests watch the call).
extern void (*drevInventory_LevelReset)(drevThingRec* thing);
int drevInventory_BuildHotkeys();
extern drevThingRec* (*drevInventory_CreateBackpack)(drevThingRec* thing);
void drevInventory_PickupBackpack(drevThingRec* thing, drevThingRec* backpack);
extern int (*drevInventory_NthBackpackBin)(drevThingRec* backpack, int n);
float drevInventory_NthBackpackValue(drevThingRec* backpack, int n);
extern int (*drevInventory_NumBackpackItems)(drevThingRec* backpack);
int drevInventory_InputHandler(drevThingRec* thing, float frameSecs);
void drevInventory_Tick(drevThingRec* thing, float frameSecs);
// The request to start the next level afresh (the game layer's new game).
void drevInventory_RequestFullReset();
// Where the backpack item keeps its contents (null for other things).
drevBackpack* drevInventory_GetBackpack(drevThingRec* backpack);
