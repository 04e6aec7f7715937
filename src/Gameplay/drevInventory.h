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
struct drevPlayerRec;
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

// The inventory operations the script verbs, the weapons, the players and the
// game call, which tests replace (to script the bins or watch the script
// messages a bin sends); each entry starts as this module's own (the script
// message is the script system's) and each public function of the same name
// forwards to its entry.
struct drevInventoryCalls {
    float (*askCog)(drevCogRec* cog, int message, int senderType, int senderIndex, int sourceType, int sourceIndex,
                    int linkId, float param0, float param1, float param2, float param3);
    float (*getBinAmount)(drevThingRec* thing, int bin);
    float (*setBinAmount)(drevThingRec* thing, int bin, float amount);
    float (*changeBinAmount)(drevThingRec* thing, int bin, float delta);
    float (*getBinMin)(drevThingRec* thing, int bin);
    float (*getBinMax)(drevThingRec* thing, int bin);
    drevCogRec* (*getBinCog)(drevThingRec* thing, int bin);
    void (*setActivated)(drevThingRec* thing, int bin, int bOn);
    int (*isActivated)(drevThingRec* thing, int bin);
    void (*setAvailable)(drevThingRec* thing, int bin, int bOn);
    int (*isAvailable)(drevThingRec* thing, int bin);
    int (*activateBin)(drevThingRec* thing, drevCogRec* cog, float interval, int bin);
    float (*deactivateBin)(drevThingRec* thing, drevCogRec* cog, int bin);
    int (*getCurWeapon)(drevThingRec* thing);
    void (*setCurWeapon)(drevThingRec* thing, int bin);
    int (*weaponToBin)(int weapon);
    int (*binToWeapon)(int bin);
    float (*filterDamage)(drevThingRec* thing, int sourceType, int sourceIndex, int message, int flagMask, float damage,
                          uint32_t damageType, int spare0, int spare1);
    void (*levelReset)(drevThingRec* thing);
    drevThingRec* (*createBackpack)(drevThingRec* thing);
    int (*nthBackpackBin)(drevThingRec* backpack, int n);
    int (*numBackpackItems)(drevThingRec* backpack);
};
extern drevInventoryCalls drevInventory_calls;
extern const drevInventoryCalls drevInventory_defaultCalls;

// Every question the inventory and weapon modules put to a bin script goes
// through here (the script machine's message with four values and an
// answer); tests point it at scripted answers.
float drevInventory_AskCog(drevCogRec* cog, int message, int senderType, int senderIndex, int sourceType,
                           int sourceIndex, int linkId, float param0, float param1, float param2, float param3);

void drevInventory_DefineBin(int bin, drevCogRec* cog, const char* name, float min, float max, uint32_t flags);
// Engine callers only: no checks on the bin.
drevBinDef* drevInventory_BinDef(int bin);
drevBinDef* drevInventory_GetBinDef(drevThingRec* thing, int bin);
drevBinState* drevInventory_GetBinState(drevThingRec* thing, int bin);
// The player record whose bins the thing carries: null for a thing that is
// neither a player nor an actor.
drevPlayerRec* drevInventory_PlayerOf(drevThingRec* thing);
float drevInventory_GetBinAmount(drevThingRec* thing, int bin);
float drevInventory_SetBinAmount(drevThingRec* thing, int bin, float amount);
float drevInventory_ChangeBinAmount(drevThingRec* thing, int bin, float delta);
float drevInventory_GetBinMin(drevThingRec* thing, int bin);
float drevInventory_GetBinMax(drevThingRec* thing, int bin);
// The bin's script (verb getinvcog); null when the bin is not defined.
drevCogRec* drevInventory_GetBinCog(drevThingRec* thing, int bin);
void drevInventory_AddBinFlags(drevThingRec* thing, int bin, uint32_t flags);
void drevInventory_SetActivated(drevThingRec* thing, int bin, int bOn);
int drevInventory_IsActivated(drevThingRec* thing, int bin);
void drevInventory_SetAvailable(drevThingRec* thing, int bin, int bOn);
int drevInventory_IsAvailable(drevThingRec* thing, int bin);
int drevInventory_ActivateBin(drevThingRec* thing, drevCogRec* cog, float interval, int bin);
float drevInventory_DeactivateBin(drevThingRec* thing, drevCogRec* cog, int bin);
void drevInventory_SetBinWait(drevThingRec* thing, int bin, float seconds);
int drevInventory_NextInGroup(drevThingRec* thing, int bin, uint32_t groupFlag);
int drevInventory_PrevInGroup(drevThingRec* thing, int bin, uint32_t groupFlag);
void drevInventory_SelectItem(drevThingRec* thing, int bin);
void drevInventory_SelectSkill(drevThingRec* thing, int bin);
void drevInventory_NextSkill(drevThingRec* thing);
void drevInventory_PrevSkill(drevThingRec* thing);
int drevInventory_GetCurItem(drevThingRec* thing);
int drevInventory_GetCurSkill(drevThingRec* thing);
int drevInventory_GetCurWeapon(drevThingRec* thing);
void drevInventory_SetCurWeapon(drevThingRec* thing, int bin);
int drevInventory_WeaponToBin(int weapon);
int drevInventory_BinToWeapon(int bin);
float drevInventory_FilterDamage(drevThingRec* thing, int sourceType, int sourceIndex, int message, int flagMask,
                                 float damage, uint32_t damageType, int spare0, int spare1);
void drevInventory_SendKilled(drevThingRec* thing, drevThingRec* killer);
void drevInventory_DeathReset(drevThingRec* thing);
// The engine's level start calls it (its tests watch the call).
void drevInventory_LevelReset(drevThingRec* thing);
int drevInventory_BuildHotkeys();
drevThingRec* drevInventory_CreateBackpack(drevThingRec* thing);
void drevInventory_PickupBackpack(drevThingRec* thing, drevThingRec* backpack);
int drevInventory_NthBackpackBin(drevThingRec* backpack, int n);
float drevInventory_NthBackpackValue(drevThingRec* backpack, int n);
int drevInventory_NumBackpackItems(drevThingRec* backpack);
int drevInventory_InputHandler(drevThingRec* thing, float frameSecs);
void drevInventory_Tick(drevThingRec* thing, float frameSecs);
// The request to start the next level afresh (the game layer's new game).
void drevInventory_RequestFullReset();
// Where the backpack item keeps its contents (null for other things).
drevBackpack* drevInventory_GetBackpack(drevThingRec* backpack);

// ---- What the machines of a session know of a player's weapons (drevInventoryHeld.cpp) --
// The host keeps the record of every player's weapons from what it witnessed
// (the starting gear its scripts give, the pick-ups it grants and runs for
// the taker) and tells every machine of it with the bin-state record; a
// member's machine may report its own player's loss or agree, never add.
// Every machine judges a shot from a player by what it was told.

// A defined weapon-group bin.
int drevInventory_IsWeaponBin(int bin);
// The thing holds the weapon bin: a defined weapon-group bin it has some of
// and may select.
int drevInventory_HoldsWeapon(drevThingRec* thing, int bin);
// A record of the bin would give the thing a weapon this machine's record
// says it does not hold.
int drevInventory_AddsWeapon(drevThingRec* thing, int bin, const drevBinState& record);
// Tells of each weapon bin the player gained or lost since this machine last
// told of it (once a frame): the local player's machine tells the host, the
// host tells everybody of every player.
void drevInventory_TellWeapons(drevThingRec* thing);
// Tells one machine (a new player) of every weapon bin the player holds.
void drevInventory_TellHeldWeapons(drevThingRec* thing, int target);
// The host's word about a player's weapon bin holds: another machine's
// player takes it whole, the local player what it holds (its firing state
// stays), and what this machine told of the bin becomes what the host said.
void drevInventory_TakeHostsWord(drevThingRec* thing, int bin, const drevBinState& word);
// A new level: every machine forgot the weapons of the last one, so what it
// told of them is told again.
void drevInventory_ForgetToldWeapons();
// Another machine's player gave up its slot: its weapons of this machine's
// record no longer hold, nor what was told of them.
void drevInventory_ForgetWeapons(drevThingRec* thing);

// Which weapons can have fired a projectile, from the bins' scripts: the
// templates their symbols name.
enum drevInventoryShot {
    DREVINVENTORY_SHOT_NO_WEAPONS = 0, // no weapon's script names it, or an item's or skill's does too
    DREVINVENTORY_SHOT_HELD_WEAPON,    // the shooter holds a weapon whose script names it
    DREVINVENTORY_SHOT_UNHELD_WEAPON,  // only weapons name it, and the shooter holds none of them
};
drevInventoryShot drevInventory_WhoseShot(drevThingRec* shooter, const drevThingRec* projectileTemplate);
// A defined bin of the skill group: a power.
int drevInventory_IsPowerBin(int bin);
// The template of the pack a fallen player leaves in a session.
constexpr const char DREVINVENTORY_BACKPACK_TEMPLATE[] = "+backpack";
// What the player's things make in play: templates that its own template or
// class script names, or the script of a bin it may hold (a weapon this
// machine knows it holds; any item or power, of which no machine is told),
// and the effects those make (what they explode into, leave behind or
// fire). A member's machine makes things of no other template.
int drevInventory_MakesTemplate(drevThingRec* player, const drevThingRec* tmpl);
