// The inventory's bins: definitions, amounts, activation, group selection,
// the damage filter, the resets, the hotkeys and the multiplayer backpack.
#include "Gameplay/drevInventory.h"

#include <cstdio>
#include <cstring>

#include "Cog/drevCog.h"
#include "Engine/drevState.h"
#include "Gameplay/drevControl.h"
#include "Gameplay/drevPlayer.h"
#include "Platform/platFpu.h"
#include "World/drevTemplate.h"
#include "World/drevThing.h"

drevBinDef drevInventory_aBinDefs[DREVINVENTORY_NUM_BINS];
drevHotkeySlot drevInventory_aHotkeys[DREVINVENTORY_NUM_HOTKEYS];
// The eighth field, bFullReset, starts at 1. In a single-player game, the first level reset
// therefore also runs the death reset and clears that flag.
drevInventoryInputState drevInventory_input = {0, 0, 0, 0, 0, 0, 0, 1};
// The order in which the skill walk visits bins: 17 bin numbers. A bin not in this list counts as
// position 0 in SkillPosition.
const int drevInventory_aSkillOrder[DREVINVENTORY_NUM_SKILLS] = {21, 22, 23, 36, 38, 24, 31, 35, 37,
                                                                 25, 26, 27, 39, 28, 29, 33, 34};
float drevInventory_AskCog(drevCogRec* cog, int message, int senderType, int senderIndex, int sourceType,
                           int sourceIndex, int linkId, float param0, float param1, float param2, float param3)
{
    // Goes through the call table, so a test that replaces askCog sees every question asked of a
    // bin script, including the damage filter's.
    return drevInventory_calls.askCog(cog, message, senderType, senderIndex, sourceType, sourceIndex, linkId, param0,
                                      param1, param2, param3);
}

// Sender and source type codes handed to drevCog_SendMessage alongside the sender's and source's
// indices.
static constexpr int SENDER_NONE = 0;
static constexpr int SENDER_BIN = 1;
static constexpr int SOURCE_THING = 3;

namespace {

// Every activation, repeat and wait time in this file is measured on this one clock, in seconds.
float Now() { return drevClock.totalSecs; }
bool BinInRange(int bin) { return bin >= 0 && bin < DREVINVENTORY_NUM_BINS; }
// Tests the range before indexing, so an out-of-range bin is never read and counts as undefined.
bool IsDefined(int bin) { return BinInRange(bin) && (drevInventory_aBinDefs[bin].flags & DREVBIN_DEFINED); }

} // namespace

drevPlayerRec* drevInventory_PlayerOf(drevThingRec* thing)
{
    // Only players and actors carry bins. Any other thing, or a null thing, yields null, and every
    // bin operation then becomes a no-op or answers zero.
    if (!thing || (thing->type != DREVTHING_PLAYER && thing->type != DREVTHING_ACTOR))
        return nullptr;
    return thing->actor.player;
}

// Needs only a player and a bin in range, not a defined bin. Most callers therefore also check
// IsDefined before reading or writing the record.
drevBinState* drevInventory_GetBinState(drevThingRec* thing, int bin)
{
    drevPlayerRec* player = drevInventory_PlayerOf(thing);
    if (!player || !BinInRange(bin))
        return nullptr;
    return &player->aBins[bin];
}

namespace {

drevCogRec* CogOf(int bin) { return IsDefined(bin) ? drevInventory_aBinDefs[bin].cog : nullptr; }

// Does nothing for an undefined bin or one without a script. Otherwise the message carries the bin
// as sender index and the thing as source.
void SendToBin(drevThingRec* thing, int bin, int message, int senderType)
{
    drevCogRec* cog = CogOf(bin);
    if (cog)
        drevCog_SendMessage(cog, message, senderType, bin, SOURCE_THING, thing->index, 0);
}

bool IsAvailable(drevThingRec* thing, int bin)
{
    drevBinState* s = drevInventory_GetBinState(thing, bin);
    return s && IsDefined(bin) && (s->flags & DREVBINSTATE_AVAILABLE);
}

} // namespace

// ---- Definitions and amounts -----------------------------------------------------------

void drevInventory_DefineBin(int bin, drevCogRec* cog, const char* name, float min, float max, uint32_t flags)
{
    // An out-of-range bin is ignored, and a null name is stored as empty. snprintf cuts a long
    // name to fit 127 characters plus the terminator. The icon field is left untouched, and
    // DEFINED is always added.
    if (!BinInRange(bin))
        return;
    drevBinDef* def = &drevInventory_aBinDefs[bin];
    def->cog = cog;
    snprintf(def->name, sizeof(def->name), "%s", name ? name : "");
    def->min = min;
    def->max = max;
    def->flags = flags | DREVBIN_DEFINED;
}

// No range check: the caller must pass 0 to 199.
drevBinDef* drevInventory_BinDef(int bin) { return &drevInventory_aBinDefs[bin]; }

// Requires a player or actor thing as well as a defined bin, although the definition returned is
// shared by every player.
drevBinDef* drevInventory_GetBinDef(drevThingRec* thing, int bin)
{
    if (!drevInventory_PlayerOf(thing) || !IsDefined(bin))
        return nullptr;
    return &drevInventory_aBinDefs[bin];
}

namespace {

float OwnGetBinAmount(drevThingRec* thing, int bin)
{
    drevBinState* s = drevInventory_GetBinState(thing, bin);
    return s && IsDefined(bin) ? s->amount : 0.0f;
}

// Passes the amount through platFpu_Clamp with the definition's min and max. Only when the stored
// value actually changes does it mark the state CHANGED and send the script a CHANGED message with
// the bin as the last value, so storing the same amount twice notifies once. Returns the amount
// stored, not the one asked for.
float StoreAmount(drevThingRec* thing, int bin, float amount)
{
    drevBinState* s = drevInventory_GetBinState(thing, bin);
    if (!s || !IsDefined(bin))
        return 0.0f;
    const drevBinDef* def = &drevInventory_aBinDefs[bin];
    amount = platFpu_Clamp(amount, def->min, def->max);
    if (s->amount != amount) {
        s->amount = amount;
        s->flags |= DREVBINSTATE_CHANGED;
        if (def->cog)
            drevCog_SendMessage(def->cog, DREVCOG_MSG_CHANGED, SENDER_NONE, 0, SOURCE_THING, thing->index, bin);
    }
    return s->amount;
}

float OwnSetBinAmount(drevThingRec* thing, int bin, float amount) { return StoreAmount(thing, bin, amount); }

// Adds the delta to the current amount and stores the sum through the same clamp. For example, 40
// with a delta of -15 stores 25.
float OwnChangeBinAmount(drevThingRec* thing, int bin, float delta)
{
    drevBinState* s = drevInventory_GetBinState(thing, bin);
    if (!s || !IsDefined(bin))
        return 0.0f;
    return StoreAmount(thing, bin, s->amount + delta);
}

float OwnGetBinMin(drevThingRec* thing, int bin)
{
    // A non-player thing or an undefined bin answers 0.0 for both limits.
    return drevInventory_GetBinDef(thing, bin) ? drevInventory_aBinDefs[bin].min : 0.0f;
}

float OwnGetBinMax(drevThingRec* thing, int bin)
{
    return drevInventory_GetBinDef(thing, bin) ? drevInventory_aBinDefs[bin].max : 0.0f;
}

} // namespace

// The flags are added to the shared definition, so they apply to every player's bin, even though a
// player thing is required to reach it.
void drevInventory_AddBinFlags(drevThingRec* thing, int bin, uint32_t flags)
{
    if (drevInventory_GetBinDef(thing, bin))
        drevInventory_aBinDefs[bin].flags |= flags;
}

namespace {

// Silently ignored for a non-player or an undefined bin.
void SetStateFlag(drevThingRec* thing, int bin, uint32_t flag, int bOn)
{
    drevBinState* s = drevInventory_GetBinState(thing, bin);
    if (!s || !IsDefined(bin))
        return;
    if (bOn)
        s->flags |= flag;
    else
        s->flags &= ~flag;
}

int HasStateFlag(drevThingRec* thing, int bin, uint32_t flag)
{
    drevBinState* s = drevInventory_GetBinState(thing, bin);
    // Answers 0 when the thing has no player or the bin is undefined, whatever the flag bits hold.
    return s && IsDefined(bin) && (s->flags & flag) ? 1 : 0;
}

void OwnSetActivated(drevThingRec* thing, int bin, int bOn)
{
    SetStateFlag(thing, bin, DREVBINSTATE_ACTIVATED, bOn);
}
int OwnIsActivated(drevThingRec* thing, int bin)
{
    return HasStateFlag(thing, bin, DREVBINSTATE_ACTIVATED);
}
void OwnSetAvailable(drevThingRec* thing, int bin, int bOn)
{
    SetStateFlag(thing, bin, DREVBINSTATE_AVAILABLE, bOn);
}
int OwnIsAvailable(drevThingRec* thing, int bin)
{
    return HasStateFlag(thing, bin, DREVBINSTATE_AVAILABLE);
}

// ---- Activation and repeats ------------------------------------------------------------

int OwnActivateBin(drevThingRec* thing, drevCogRec* cog, float interval, int bin)
{
    // Records the activation time and interval on every call. An interval that is not above zero
    // (including NaN) cancels any pending repeat. With no repeat pending (-1), it returns at once
    // without firing, and Tick fires skill bins. When a wait was set with SetBinWait, a call
    // before that time does nothing more. A call at or after it sends FIRE and schedules the next
    // one at now plus interval. Returns 1 for any defined bin of a player.
    drevBinState* s = drevInventory_GetBinState(thing, bin);
    if (!s || !IsDefined(bin))
        return 0;
    float now = Now();
    s->activationTime = now;
    s->repeatInterval = interval;
    if (!(interval > 0.0f))
        s->nextRepeatTime = -1.0f;
    if (s->nextRepeatTime == -1.0f)
        return 1;
    if (now >= s->nextRepeatTime) {
        if (cog)
            drevCog_SendMessage(cog, DREVCOG_MSG_FIRE, SENDER_BIN, bin, SOURCE_THING, thing->index, 0);
        s->nextRepeatTime = now + interval;
    }
    return 1;
}

// Returns how long the bin was held. Activated at 10.0 and deactivated at 12.5 gives 2.5, and a
// bin never activated (-1) gives 0. All three timers are reset to -1, so the next activation
// starts fresh.
float OwnDeactivateBin(drevThingRec* thing, drevCogRec*, int bin)
{
    drevBinState* s = drevInventory_GetBinState(thing, bin);
    if (!s || !IsDefined(bin))
        return 0.0f;
    float result = s->activationTime == -1.0f ? 0.0f : Now() - s->activationTime;
    s->activationTime = -1.0f;
    s->repeatInterval = -1.0f;
    s->nextRepeatTime = -1.0f;
    return result;
}

} // namespace

// Sets when the next repeat may fire. For example, 1.5 seconds means ActivateBin and Tick wait
// until now + 1.5.
void drevInventory_SetBinWait(drevThingRec* thing, int bin, float seconds)
{
    drevBinState* s = drevInventory_GetBinState(thing, bin);
    if (s && IsDefined(bin))
        s->nextRepeatTime = Now() + seconds;
}

// Only the local player's thing is processed; every other thing returns here.
void drevInventory_Tick(drevThingRec* thing, float)
{
    drevPlayerRec* player = drevInventory_PlayerOf(thing);
    if (!player || thing != drevPlayer_pLocalThing)
        return;
    // The other machines of a session hear of a weapon gained or lost in the frame it happened.
    drevInventory_TellWeapons(thing);
    float now = Now();
    for (int bin = 0; bin < DREVINVENTORY_NUM_BINS; bin++) {
        drevBinState* s = &player->aBins[bin];
        const drevBinDef* def = &drevInventory_aBinDefs[bin];
        // Fires only skill bins with a script and a positive interval whose next time has come. A
        // fresh activation leaves the next time at -1, which is already past, so the bin fires on
        // the very next tick and is then rescheduled interval seconds on.
        if (!(s->repeatInterval > 0.0f) || s->nextRepeatTime > now || !(def->flags & DREVBIN_SKILL) || !def->cog)
            continue;
        s->nextRepeatTime = now + s->repeatInterval;
        drevCog_SendMessage(def->cog, DREVCOG_MSG_FIRE, SENDER_BIN, bin, SOURCE_THING, thing->index, 0);
    }
}

// ---- Groups and selection --------------------------------------------------------------

namespace {

bool GroupCandidate(drevThingRec* thing, int bin, uint32_t group)
{
    return IsAvailable(thing, bin) && (drevInventory_aBinDefs[bin].flags & group);
}

// A bin not in the skill order answers position 0, so a walk from bin 0 or any non-skill bin
// starts from the first listed skill.
int SkillPosition(int bin)
{
    for (int i = 0; i < DREVINVENTORY_NUM_SKILLS; i++)
        if (drevInventory_aSkillOrder[i] == bin)
            return i;
    return 0;
}

// Visits the other 16 positions once each, in the step's direction, and never returns the starting
// bin. The double modulo keeps the index non-negative: from position 0 with step -1, (-1 % 17 +
// 17) % 17 = 16. Returns -1 when no listed skill is available.
int WalkSkills(drevThingRec* thing, int bin, int step)
{
    int pos = SkillPosition(bin);
    for (int k = 1; k < DREVINVENTORY_NUM_SKILLS; k++) {
        int i = ((pos + step * k) % DREVINVENTORY_NUM_SKILLS + DREVINVENTORY_NUM_SKILLS) % DREVINVENTORY_NUM_SKILLS;
        int candidate = drevInventory_aSkillOrder[i];
        if (candidate != bin && IsAvailable(thing, candidate))
            return candidate;
    }
    return -1;
}

// Visits every other bin number once, wrapping at 200; from bin 0 stepping -1, the first candidate
// is 199. Only available bins whose definition carries one of the group's bits qualify. Returns -1
// if none does.
int WalkBins(drevThingRec* thing, int bin, uint32_t group, int step)
{
    for (int k = 1; k < DREVINVENTORY_NUM_BINS; k++) {
        int candidate = ((bin + step * k) % DREVINVENTORY_NUM_BINS + DREVINVENTORY_NUM_BINS) % DREVINVENTORY_NUM_BINS;
        if (GroupCandidate(thing, candidate, group))
            return candidate;
    }
    return -1;
}

} // namespace

int drevInventory_NextInGroup(drevThingRec* thing, int bin, uint32_t groupFlag)
{
    if (!drevInventory_PlayerOf(thing))
        return -1;
    // The skill group follows the fixed skill order. Any other group walks bin numbers, with an
    // out-of-range start taken as bin 0.
    if (groupFlag == DREVBIN_SKILL)
        return WalkSkills(thing, bin, 1);
    return WalkBins(thing, BinInRange(bin) ? bin : 0, groupFlag, 1);
}

int drevInventory_PrevInGroup(drevThingRec* thing, int bin, uint32_t groupFlag)
{
    if (!drevInventory_PlayerOf(thing))
        return -1;
    if (groupFlag == DREVBIN_SKILL)
        return WalkSkills(thing, bin, -1);
    return WalkBins(thing, BinInRange(bin) ? bin : 0, groupFlag, -1);
}

namespace {

// An unavailable target leaves the selection untouched. Otherwise the old bin is told it is
// deselected, and also deactivated if it was in use, before the new bin is told it is selected.
// Reselecting the current bin sends both messages to it.
void Select(drevThingRec* thing, int bin, int32_t* current, int32_t* bInUse)
{
    if (!IsAvailable(thing, bin))
        return;
    SendToBin(thing, *current, DREVCOG_MSG_DESELECTED, SENDER_BIN);
    if (*bInUse) {
        SendToBin(thing, *current, DREVCOG_MSG_DEACTIVATED, SENDER_BIN);
        *bInUse = 0;
    }
    SendToBin(thing, bin, DREVCOG_MSG_SELECTED, SENDER_BIN);
    *current = bin;
}

} // namespace

void drevInventory_SelectItem(drevThingRec* thing, int bin)
{
    drevPlayerRec* player = drevInventory_PlayerOf(thing);
    if (player)
        Select(thing, bin, &player->curItem, &drevInventory_input.bItemInUse);
}

void drevInventory_SelectSkill(drevThingRec* thing, int bin)
{
    drevPlayerRec* player = drevInventory_PlayerOf(thing);
    if (player)
        Select(thing, bin, &player->curSkill, &drevInventory_input.bSkillInUse);
}

namespace {

// A current skill that is no longer available gives way to the next one.
void RefreshCurSkill(drevThingRec* thing, drevPlayerRec* player)
{
    // 0 stands for no skill. An unavailable current skill moves on to the next available one in
    // skill order, or to 0 if none is left.
    if (player->curSkill != 0 && !IsAvailable(thing, player->curSkill)) {
        int next = drevInventory_NextInGroup(thing, player->curSkill, DREVBIN_SKILL);
        player->curSkill = next < 0 ? 0 : next;
    }
}

// The old skill is always deselected, and deactivated if it was in use. Only a found neighbour is
// selected and becomes current. When none is found, curSkill keeps the old value.
void StepSkill(drevThingRec* thing, int step, int senderType)
{
    drevPlayerRec* player = drevInventory_PlayerOf(thing);
    if (!player)
        return;
    RefreshCurSkill(thing, player);
    int cur = player->curSkill;
    int next = step > 0 ? drevInventory_NextInGroup(thing, cur, DREVBIN_SKILL)
                        : drevInventory_PrevInGroup(thing, cur, DREVBIN_SKILL);
    SendToBin(thing, cur, DREVCOG_MSG_DESELECTED, senderType);
    if (drevInventory_input.bSkillInUse) {
        SendToBin(thing, cur, DREVCOG_MSG_DEACTIVATED, senderType);
        drevInventory_input.bSkillInUse = 0;
    }
    if (next >= 0) {
        SendToBin(thing, next, DREVCOG_MSG_SELECTED, senderType);
        player->curSkill = next;
    }
}

} // namespace

// The two directions differ in the sender type given with their messages: a bin going forward,
// none going back.
void drevInventory_NextSkill(drevThingRec* thing) { StepSkill(thing, 1, SENDER_BIN); }
void drevInventory_PrevSkill(drevThingRec* thing) { StepSkill(thing, -1, SENDER_NONE); }

int drevInventory_GetCurItem(drevThingRec* thing)
{
    drevPlayerRec* player = drevInventory_PlayerOf(thing);
    return player ? player->curItem : 0;
}

int drevInventory_GetCurSkill(drevThingRec* thing)
{
    drevPlayerRec* player = drevInventory_PlayerOf(thing);
    if (!player)
        return 0;
    RefreshCurSkill(thing, player);
    return player->curSkill;
}

namespace {

int OwnGetCurWeapon(drevThingRec* thing)
{
    drevPlayerRec* player = drevInventory_PlayerOf(thing);
    return player ? player->curWeapon : 0;
}

void OwnSetCurWeapon(drevThingRec* thing, int bin)
{
    drevPlayerRec* player = drevInventory_PlayerOf(thing);
    if (player && BinInRange(bin))
        player->curWeapon = bin;
}

// Counts weapon-flagged bins in ascending order, starting from 0. With weapon flags on bins 3, 7
// and 12, weapon 1 is bin 7, and weapon 3 is -1. Only the flag is tested, not whether the bin is
// defined.
int OwnWeaponToBin(int weapon)
{
    if (weapon < 0)
        return -1;
    for (int bin = 0; bin < DREVINVENTORY_NUM_BINS; bin++)
        if ((drevInventory_aBinDefs[bin].flags & DREVBIN_WEAPON) && weapon-- == 0)
            return bin;
    return -1;
}

// The inverse count: with the same bins, bin 12 gives 2, and a bin without the weapon flag gives
// -1.
int OwnBinToWeapon(int bin)
{
    if (!BinInRange(bin) || !(drevInventory_aBinDefs[bin].flags & DREVBIN_WEAPON))
        return -1;
    int n = 0;
    for (int i = 0; i < bin; i++)
        if (drevInventory_aBinDefs[i].flags & DREVBIN_WEAPON)
            n++;
    return n;
}

// ---- Damage, death and level resets ----------------------------------------------------

float OwnFilterDamage(drevThingRec* thing, int sourceType, int sourceIndex, int message, int flagMask,
                      float damage, uint32_t damageType, int, int)
{
    // A thing without a player takes the damage unchanged.
    if (!drevInventory_PlayerOf(thing))
        return damage;
    // Asks each available bin with a script and one of the mask's flags, in ascending bin order.
    // Each answer becomes the damage the next bin is asked about, so the filters chain.
    for (int bin = 0; bin < DREVINVENTORY_NUM_BINS; bin++) {
        const drevBinDef* def = &drevInventory_aBinDefs[bin];
        if (!IsAvailable(thing, bin) || !(def->flags & (uint32_t)flagMask) || !def->cog)
            continue;
        float answer = drevInventory_AskCog(def->cog, message, SOURCE_THING, thing->index, sourceType, sourceIndex, -1,
                                            damage, (float)damageType, 0.0f, 0.0f);
        // A script that sets no return value leaves the damage as it was.
        if (answer != DREVCOG_NO_ANSWER)
            damage = answer;
    }
    return damage;
}

} // namespace

// Each available bin with a script hears of the death. The killer's index is -1 when no killer is
// given.
void drevInventory_SendKilled(drevThingRec* thing, drevThingRec* killer)
{
    if (!drevInventory_PlayerOf(thing))
        return;
    for (int bin = 0; bin < DREVINVENTORY_NUM_BINS; bin++) {
        drevCogRec* cog = CogOf(bin);
        if (cog && IsAvailable(thing, bin))
            drevCog_SendMessage(cog, DREVCOG_MSG_KILLED, SOURCE_THING, thing->index, SOURCE_THING,
                                killer ? killer->index : -1, 0);
    }
}

void drevInventory_DeathReset(drevThingRec* thing)
{
    drevPlayerRec* player = drevInventory_PlayerOf(thing);
    if (!player)
        return;
    for (int bin = 0; bin < DREVINVENTORY_NUM_BINS; bin++) {
        // Empties every bin through the call table, so a replaced setBinAmount sees each call. The
        // default store ignores undefined bins and notifies only bins whose amount was not already
        // zero.
        drevInventory_SetBinAmount(thing, bin, 0.0f);
        if (!IsDefined(bin))
            continue;
        drevBinState* s = &player->aBins[bin];
        // Availability, activation and assignment are cleared, then availability is restored only
        // for bins marked to be available after a reset. Activation times are left as they were.
        s->flags &= ~(DREVBINSTATE_AVAILABLE | DREVBINSTATE_ACTIVATED | DREVBINSTATE_ASSIGNED);
        if (drevInventory_aBinDefs[bin].flags & DREVBIN_AVAILABLE_AFTER_RESET)
            s->flags |= DREVBINSTATE_AVAILABLE;
    }
}

// Consumed by the next level reset, and only in a single-player game.
void drevInventory_RequestFullReset() { drevInventory_input.bFullReset = 1; }

namespace {

void LevelReset(drevThingRec* thing)
{
    // Every machine forgot the weapons of the last level: they are told again.
    drevInventory_ForgetToldWeapons();
    drevPlayerRec* player = drevInventory_PlayerOf(thing);
    if (!player)
        return;
    // In a multiplayer session the request is neither acted on nor cleared, so it stays pending.
    if (drevInventory_input.bFullReset && !(drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER)) {
        drevInventory_DeathReset(thing);
        drevInventory_input.bFullReset = 0;
    }
    for (int bin = 0; bin < DREVINVENTORY_NUM_BINS; bin++) {
        // Bins emptied at start lose availability and amount. Every defined bin also loses its
        // pending repeat and its activated flag.
        if (drevInventory_aBinDefs[bin].flags & DREVBIN_EMPTIED_AT_START) {
            player->aBins[bin].flags &= ~DREVBINSTATE_AVAILABLE;
            drevInventory_SetBinAmount(thing, bin, 0.0f);
        }
        if (IsDefined(bin)) {
            player->aBins[bin].nextRepeatTime = -1.0f;
            player->aBins[bin].flags &= ~DREVBINSTATE_ACTIVATED;
        }
    }
    // Selections fall back to 0, and the shared input flags clear, so nothing is held in use
    // across levels.
    player->curItem = 0;
    player->curWeapon = 0;
    player->curSkill = 0;
    drevInventory_input.bItemInUse = 0;
    drevInventory_input.bSkillInUse = 0;
    drevInventory_input.bHotkeyTouched = 0;
    drevInventory_input.bItemTouched = 0;
    drevInventory_input.bSkillTouched = 0;
}

} // namespace

// Forwards through the call table, so tests can watch or replace the level reset.
void drevInventory_LevelReset(drevThingRec* thing) { drevInventory_calls.levelReset(thing); }

// ---- Hotkeys ---------------------------------------------------------------------------

static constexpr int FN_ACTIVATE0 = 42;

int drevInventory_BuildHotkeys()
{
    // Rebuilt from scratch each time. Slots are handed to hotkey bins in ascending bin order, slot
    // n binding key function FN_ACTIVATE0 + n, and any hotkey bins beyond the 32nd get no slot.
    // Returns the number of slots filled.
    memset(drevInventory_aHotkeys, 0, sizeof(drevInventory_aHotkeys));
    int n = 0;
    for (int bin = 0; bin < DREVINVENTORY_NUM_BINS && n < DREVINVENTORY_NUM_HOTKEYS; bin++) {
        if (!(drevInventory_aBinDefs[bin].flags & DREVBIN_HOTKEY))
            continue;
        drevInventory_aHotkeys[n] = {1, bin, 0};
        drevControl_SetKeyFunction(FN_ACTIVATE0 + n);
        n++;
    }
    return n;
}

// This and the public functions below forward to the matching call-table entry, so a test's
// replacement is used by every caller.
float drevInventory_FilterDamage(drevThingRec* thing, int sourceType, int sourceIndex, int message, int flagMask,
                                 float damage, uint32_t damageType, int spare0, int spare1)
{
    return drevInventory_calls.filterDamage(thing, sourceType, sourceIndex, message, flagMask, damage, damageType,
                                            spare0, spare1);
}

void drevInventory_SetActivated(drevThingRec* thing, int bin, int bOn)
{
    drevInventory_calls.setActivated(thing, bin, bOn);
}

void drevInventory_SetAvailable(drevThingRec* thing, int bin, int bOn)
{
    drevInventory_calls.setAvailable(thing, bin, bOn);
}

int drevInventory_IsActivated(drevThingRec* thing, int bin) { return drevInventory_calls.isActivated(thing, bin); }

int drevInventory_IsAvailable(drevThingRec* thing, int bin) { return drevInventory_calls.isAvailable(thing, bin); }

float drevInventory_GetBinAmount(drevThingRec* thing, int bin) { return drevInventory_calls.getBinAmount(thing, bin); }

float drevInventory_SetBinAmount(drevThingRec* thing, int bin, float amount)
{
    return drevInventory_calls.setBinAmount(thing, bin, amount);
}

int drevInventory_ActivateBin(drevThingRec* thing, drevCogRec* cog, float interval, int bin)
{
    return drevInventory_calls.activateBin(thing, cog, interval, bin);
}

float drevInventory_DeactivateBin(drevThingRec* thing, drevCogRec* cog, int bin)
{
    return drevInventory_calls.deactivateBin(thing, cog, bin);
}

int drevInventory_WeaponToBin(int weapon) { return drevInventory_calls.weaponToBin(weapon); }

int drevInventory_BinToWeapon(int bin) { return drevInventory_calls.binToWeapon(bin); }

void drevInventory_SetCurWeapon(drevThingRec* thing, int bin) { drevInventory_calls.setCurWeapon(thing, bin); }

int drevInventory_GetCurWeapon(drevThingRec* thing) { return drevInventory_calls.getCurWeapon(thing); }

namespace {

// Null for a non-player thing or an undefined bin.
drevCogRec* OwnGetBinCog(drevThingRec* thing, int bin)
{
    drevBinDef* def = drevInventory_GetBinDef(thing, bin);
    return def ? def->cog : nullptr;
}

} // namespace

float drevInventory_ChangeBinAmount(drevThingRec* thing, int bin, float delta)
{
    return drevInventory_calls.changeBinAmount(thing, bin, delta);
}
float drevInventory_GetBinMin(drevThingRec* thing, int bin) { return drevInventory_calls.getBinMin(thing, bin); }
float drevInventory_GetBinMax(drevThingRec* thing, int bin) { return drevInventory_calls.getBinMax(thing, bin); }
drevCogRec* drevInventory_GetBinCog(drevThingRec* thing, int bin) { return drevInventory_calls.getBinCog(thing, bin); }

// The defaults the module's other sources define.
drevThingRec* drevInventory_CreateBackpackImpl(drevThingRec* thing);
int drevInventory_NthBackpackBinImpl(drevThingRec* backpack, int n);
int drevInventory_NumBackpackItemsImpl(drevThingRec* backpack);

// Designated initialisers must follow the struct's field order. askCog points straight at the
// script system's message call, and the three backpack entries are defined outside this file.
constexpr drevInventoryCalls drevInventory_defaultCalls = {
    .askCog = drevCog_SendMessageEx,
    .getBinAmount = OwnGetBinAmount,
    .setBinAmount = OwnSetBinAmount,
    .changeBinAmount = OwnChangeBinAmount,
    .getBinMin = OwnGetBinMin,
    .getBinMax = OwnGetBinMax,
    .getBinCog = OwnGetBinCog,
    .setActivated = OwnSetActivated,
    .isActivated = OwnIsActivated,
    .setAvailable = OwnSetAvailable,
    .isAvailable = OwnIsAvailable,
    .activateBin = OwnActivateBin,
    .deactivateBin = OwnDeactivateBin,
    .getCurWeapon = OwnGetCurWeapon,
    .setCurWeapon = OwnSetCurWeapon,
    .weaponToBin = OwnWeaponToBin,
    .binToWeapon = OwnBinToWeapon,
    .filterDamage = OwnFilterDamage,
    .levelReset = LevelReset,
    .createBackpack = drevInventory_CreateBackpackImpl,
    .nthBackpackBin = drevInventory_NthBackpackBinImpl,
    .numBackpackItems = drevInventory_NumBackpackItemsImpl,
};
// Starts as a copy of the defaults. Assigning drevInventory_defaultCalls back restores every entry
// after a test.
drevInventoryCalls drevInventory_calls = drevInventory_defaultCalls;
