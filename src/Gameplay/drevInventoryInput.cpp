// The inventory's control handler (items, skills and hotkeys of the local
// player) and the multiplayer backpack.
#include <cstddef>
#include <cstring>

#include "Cog/drevCog.h"
#include "Engine/drevState.h"
#include "Gameplay/drevControl.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetThing.h"
#include "World/drevTemplate.h"
#include "World/drevThing.h"

// Sender types for drevCog_SendMessage: ACTIVATED messages name the bin as the sender and
// DEACTIVATED messages name no sender. SOURCE_THING marks the source argument as the player
// thing's index.
static constexpr int SENDER_NONE = 0;
static constexpr int SENDER_BIN = 1;
static constexpr int SOURCE_THING = 3;
// A bit of the player actor's typeFlags. While it is set, the handler releases every use that is
// held and reads no keys.
static constexpr uint32_t PLAYER_CONTROLS_SUSPENDED = 0x200000;
// A bit of an item's typeFlags marking it as a backpack, so drevInventory_GetBackpack finds
// entries in its type part.
static constexpr uint32_t ITEM_BACKPACK = 0x4;

// Control functions read through drevControl_ReadKey. Hotkey slot k reads FN_ACTIVATE0 + k.
enum : int {
    FN_NEXTINV = 25,
    FN_PREVINV = 26,
    FN_USEINV = 27,
    FN_NEXTSKILL = 30,
    FN_PREVSKILL = 31,
    FN_USESKILL = 32,
    FN_ACTIVATE0 = 42,
};
// Events passed to drevCog_SendPlayerAction, with the bin number sent as a float. For use events,
// intArg 0 is a release, 1 a press and 2 a key still held. For select events, intArg 0 picks the
// bin in flexArg and 1 steps by flexArg (+1 or -1).
enum : int { EVENT_ITEM = 10, EVENT_SKILL = 11, EVENT_USE_ITEM = 12, EVENT_USE_SKILL = 13 };

namespace {

drevInventoryInputState& In() { return drevInventory_input; }

// A bin can be used only when its definition has a script and the thing has the bin available.
bool Usable(drevThingRec* thing, int bin)
{
    drevBinDef* def = drevInventory_GetBinDef(thing, bin);
    return def && def->cog && drevInventory_IsAvailable(thing, bin);
}

// Nothing is sent when the bin has no script. Otherwise the bin number goes as the sender id and
// the thing's index as the source.
void Send(drevThingRec* thing, int bin, int message, int senderType)
{
    drevBinDef* def = drevInventory_GetBinDef(thing, bin);
    if (def && def->cog)
        drevCog_SendMessage(def->cog, message, senderType, bin, SOURCE_THING, thing->index, 0);
}

// A bin fires only once the clock reaches its nextRepeatTime. A bin with no state never counts as
// due.
bool RepeatDue(drevThingRec* thing, int bin)
{
    drevBinState* s = drevInventory_GetBinState(thing, bin);
    return s && s->nextRepeatTime <= drevClock.totalSecs;
}

// The script side's verdict. A false return vetoes the select or use that was asked for.
bool Allowed(int event, int intArg, float flexArg) { return drevCog_SendPlayerAction(event, intArg, flexArg); }

// Used while controls are suspended, so that no hotkey, item or skill stays switched on. Each one
// that was down reports a release event, but DEACTIVATED goes only to a bin that is still usable
// or available.
void ReleaseAll(drevThingRec* thing)
{
    for (drevHotkeySlot& slot : drevInventory_aHotkeys) {
        if (!slot.bInUse || !slot.bDown)
            continue;
        slot.bDown = 0;
        Allowed(EVENT_USE_SKILL, 0, (float)slot.bin);
        if (Usable(thing, slot.bin))
            Send(thing, slot.bin, DREVCOG_MSG_DEACTIVATED, SENDER_NONE);
    }
    if (In().bItemInUse) {
        In().bItemInUse = 0;
        int item = drevInventory_GetCurItem(thing);
        Allowed(EVENT_USE_ITEM, 0, (float)item);
        if (drevInventory_IsAvailable(thing, item))
            Send(thing, item, DREVCOG_MSG_DEACTIVATED, SENDER_NONE);
    }
    if (In().bSkillInUse) {
        In().bSkillInUse = 0;
        int skill = drevInventory_GetCurSkill(thing);
        Allowed(EVENT_USE_SKILL, 0, (float)skill);
        if (drevInventory_IsAvailable(thing, skill))
            Send(thing, skill, DREVCOG_MSG_DEACTIVATED, SENDER_NONE);
    }
}

// USEINV and USESKILL: hold to use the current item or skill.
void UseKey(drevThingRec* thing, int function, int event, int bin, int32_t* mark, int32_t* inUse)
{
    // On key up, a release is reported only if a press was marked. DEACTIVATED goes only if the
    // use had started and the bin is still available.
    if (!drevControl_ReadKey(function, nullptr)) {
        if (*mark)
            Allowed(event, 0, (float)bin);
        *mark = 0;
        if (*inUse) {
            *inUse = 0;
            if (drevInventory_IsAvailable(thing, bin))
                Send(thing, bin, DREVCOG_MSG_DEACTIVATED, SENDER_NONE);
        }
        return;
    }
    // Once the use has started, holding the key does nothing more. The mark is set before the
    // veto, so a vetoed press still reports its release.
    if (*inUse)
        return;
    *mark = 1;
    // After a veto inUse stays clear, so the next call asks again while the key is down.
    if (!Allowed(event, 1, (float)bin))
        return;
    *inUse = 1;
    // inUse is set even when the repeat is not due or the bin is unusable, so a held key never
    // fires again until it is released.
    if (RepeatDue(thing, bin) && Usable(thing, bin))
        Send(thing, bin, DREVCOG_MSG_ACTIVATED, SENDER_BIN);
}

// DEACTIVATED goes only when the slot's bin is still the current skill or item. A bin that is
// neither a skill nor an item only has bDown cleared.
void HotkeyUp(drevThingRec* thing, drevHotkeySlot& slot, uint32_t defFlags)
{
    slot.bDown = 0;
    bool bCurrent = false;
    if (defFlags & DREVBIN_SKILL) {
        Allowed(EVENT_USE_SKILL, 0, (float)slot.bin);
        bCurrent = drevInventory_GetCurSkill(thing) == slot.bin;
    } else if (defFlags & DREVBIN_ITEM) {
        Allowed(EVENT_USE_ITEM, 0, (float)slot.bin);
        bCurrent = drevInventory_GetCurItem(thing) == slot.bin;
    }
    if (bCurrent && Usable(thing, slot.bin))
        Send(thing, slot.bin, DREVCOG_MSG_DEACTIVATED, SENDER_NONE);
}

// The bin is selected first, if that is allowed, and then its use is asked for. A bin that is
// neither a skill nor an item is used without asking.
void HotkeyDown(drevThingRec* thing, drevHotkeySlot& slot, uint32_t defFlags)
{
    slot.bDown = 1;
    In().bHotkeyTouched = 1;
    int bin = slot.bin;
    bool bUse;
    if (defFlags & DREVBIN_SKILL) {
        if (Allowed(EVENT_SKILL, 0, (float)bin))
            drevInventory_SelectSkill(thing, bin);
        bUse = Allowed(EVENT_USE_SKILL, 1, (float)bin);
    } else if (defFlags & DREVBIN_ITEM) {
        if (Allowed(EVENT_ITEM, 0, (float)bin))
            drevInventory_SelectItem(thing, bin);
        bUse = Allowed(EVENT_USE_ITEM, 1, (float)bin);
    } else {
        bUse = true;
    }
    if (bUse && RepeatDue(thing, bin) && Usable(thing, bin))
        Send(thing, bin, DREVCOG_MSG_ACTIVATED, SENDER_BIN);
}

// Each slot compares the key with its bDown to find the press and the release. A slot whose bin
// lacks DREVBIN_HOTKEY is skipped and keeps its bDown. While the key stays down, a hold event with
// intArg 2 goes out on every call.
void Hotkeys(drevThingRec* thing)
{
    for (int k = 0; k < DREVINVENTORY_NUM_HOTKEYS; k++) {
        drevHotkeySlot& slot = drevInventory_aHotkeys[k];
        if (!slot.bInUse)
            continue;
        drevBinDef* def = drevInventory_GetBinDef(thing, slot.bin);
        if (!def || !(def->flags & DREVBIN_HOTKEY))
            continue;
        int bDown = drevControl_ReadKey(FN_ACTIVATE0 + k, nullptr);
        if (!bDown && slot.bDown)
            HotkeyUp(thing, slot, def->flags);
        else if (bDown && !slot.bDown)
            HotkeyDown(thing, slot, def->flags);
        else if (bDown && (def->flags & DREVBIN_SKILL))
            Allowed(EVENT_USE_SKILL, 2, (float)slot.bin);
        else if (bDown && (def->flags & DREVBIN_ITEM))
            Allowed(EVENT_USE_ITEM, 2, (float)slot.bin);
    }
}

int Presses(int function)
{
    int count = 0;
    drevControl_ReadKey(function, &count);
    return count;
}

// The sign of step picks the next or the previous bin of the item group, counted from the current
// item.
void StepItem(drevThingRec* thing, int step)
{
    int cur = drevInventory_GetCurItem(thing);
    int next = step > 0 ? drevInventory_NextInGroup(thing, cur, DREVBIN_ITEM)
                        : drevInventory_PrevInGroup(thing, cur, DREVBIN_ITEM);
    drevInventory_SelectItem(thing, next);
    In().bItemTouched = 1;
}

// Each press is asked for on its own, so three next-item presses step up to three times, and any
// of them can be vetoed.
void GroupKeys(drevThingRec* thing)
{
    for (int n = Presses(FN_NEXTINV); n > 0; n--)
        if (Allowed(EVENT_ITEM, 1, 1.0f))
            StepItem(thing, 1);
    for (int n = Presses(FN_PREVINV); n > 0; n--)
        if (Allowed(EVENT_ITEM, 1, -1.0f))
            StepItem(thing, -1);
    for (int n = Presses(FN_NEXTSKILL); n > 0; n--)
        if (Allowed(EVENT_SKILL, 1, 1.0f)) {
            drevInventory_NextSkill(thing);
            In().bSkillTouched = 1;
        }
    for (int n = Presses(FN_PREVSKILL); n > 0; n--)
        if (Allowed(EVENT_SKILL, 1, -1.0f)) {
            drevInventory_PrevSkill(thing);
            In().bSkillTouched = 1;
        }
}

} // namespace

// Only a live player thing with a player record is handled, and the result is always 0. The use
// keys read the current item and skill before the hotkeys and group keys change the selection in
// this call.
int drevInventory_InputHandler(drevThingRec* thing, float)
{
    if (!thing || thing->type != DREVTHING_PLAYER || (thing->flags & DREVTHING_DEAD) || !thing->actor.player)
        return 0;
    if (thing->actor.typeFlags & PLAYER_CONTROLS_SUSPENDED) {
        ReleaseAll(thing);
        return 0;
    }
    UseKey(thing, FN_USEINV, EVENT_USE_ITEM, drevInventory_GetCurItem(thing), &In().bUseInvDown, &In().bItemInUse);
    UseKey(thing, FN_USESKILL, EVENT_USE_SKILL, drevInventory_GetCurSkill(thing), &In().bUseSkillDown,
           &In().bSkillInUse);
    Hotkeys(thing);
    GroupKeys(thing);
    return 0;
}

// ---- The backpack ----------------------------------------------------------------------

// The entries live in the item part's spare room after the item fields.
static constexpr size_t BACKPACK_OFFSET = (sizeof(drevThingItem) + 7) & ~(size_t)7;
// The entries start at the size of the item part rounded up to a multiple of 8, for example 24 for
// a 20-byte part. The assert bounds their end by the size of drevThingActor.
static_assert(BACKPACK_OFFSET + sizeof(drevBackpack) <= sizeof(drevThingActor), "backpack fits the type part");

// Returns null unless the thing is an item marked as a backpack.
drevBackpack* drevInventory_GetBackpack(drevThingRec* backpack)
{
    if (!backpack || backpack->type != DREVTHING_ITEM || !(backpack->item.typeFlags & ITEM_BACKPACK))
        return nullptr;
    return reinterpret_cast<drevBackpack*>(reinterpret_cast<uint8_t*>(&backpack->item) + BACKPACK_OFFSET);
}

namespace {

// Appends each defined backpack bin from first to last that has a positive amount, and stops once
// the pack is full. The count carries on from earlier calls.
void Collect(drevThingRec* thing, drevBackpack* pack, int first, int last)
{
    for (int bin = first; bin <= last && pack->count < DREVINVENTORY_BACKPACK_SIZE; bin++) {
        uint32_t flags = drevInventory_aBinDefs[bin].flags;
        float amount = drevInventory_GetBinAmount(thing, bin);
        if ((flags & DREVBIN_DEFINED) && (flags & DREVBIN_BACKPACK) && amount > 0.0f)
            pack->aEntries[pack->count++] = {(int16_t)bin, amount};
    }
}

} // namespace

// Works only in a multiplayer session. A thing that is made but is not an item is returned
// unfilled and never told to the other machines.
drevThingRec* drevInventory_CreateBackpackImpl(drevThingRec* thing)
{
    if (!(drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER) || !thing || !thing->actor.player)
        return nullptr;
    drevThingRec* templ = drevTemplate_LoadByName(DREVINVENTORY_BACKPACK_TEMPLATE);
    if (!templ)
        return nullptr;
    drevThingRec* pack = drevThing_CreateAtThing(templ, thing);
    if (!pack || pack->type != DREVTHING_ITEM)
        return pack;
    pack->item.typeFlags |= ITEM_BACKPACK;
    drevBackpack* contents = drevInventory_GetBackpack(pack);
    memset(contents, 0, sizeof(*contents));
    // The ranges are taken in this order, 120 to 140, then 11 to 119, then the rest. When the pack
    // fills, the earlier ranges win.
    Collect(thing, contents, 120, 140);
    Collect(thing, contents, 11, 119);
    Collect(thing, contents, 141, DREVINVENTORY_NUM_BINS - 1);
    // The other machines make the backpack at the player as this one did, then take its contents.
    drevNetThing_SendCreateThing(templ, pack, thing, nullptr, nullptr, nullptr, DREVNETMSG_OUT_NETWORK, 1);
    drevNetThing_SendState(pack, DREVNETMSG_TO_ALL, DREVNETMSG_OUT_NETWORK);
    return pack;
}

namespace {

// A count from a peer or a saved game is never trusted past the 16 entries.
int EntryCount(const drevBackpack* pack)
{
    // A negative count reads as an empty pack.
    if (!pack || pack->count < 0)
        return 0;
    return pack->count > DREVINVENTORY_BACKPACK_SIZE ? DREVINVENTORY_BACKPACK_SIZE : pack->count;
}

} // namespace

// Adds each entry's amount to the taker's bin. Entries outside the bin range, or naming a bin that
// is not a defined backpack bin, are skipped. A thing that is not a backpack yields no entries.
void drevInventory_PickupBackpack(drevThingRec* thing, drevThingRec* backpack)
{
    drevBackpack* pack = drevInventory_GetBackpack(backpack);
    int n = EntryCount(pack);
    for (int i = 0; i < n; i++) {
        int bin = pack->aEntries[i].bin;
        if (bin < 0 || bin >= DREVINVENTORY_NUM_BINS)
            continue;
        uint32_t flags = drevInventory_aBinDefs[bin].flags;
        if ((flags & DREVBIN_DEFINED) && (flags & DREVBIN_BACKPACK))
            drevInventory_ChangeBinAmount(thing, bin, pack->aEntries[i].amount);
    }
}

// Returns -1 for an index out of range or a thing that is not a backpack.
int drevInventory_NthBackpackBinImpl(drevThingRec* backpack, int n)
{
    drevBackpack* pack = drevInventory_GetBackpack(backpack);
    return n >= 0 && n < EntryCount(pack) ? pack->aEntries[n].bin : -1;
}

// Returns -1.0f in the same cases as drevInventory_NthBackpackBinImpl.
float drevInventory_NthBackpackValue(drevThingRec* backpack, int n)
{
    drevBackpack* pack = drevInventory_GetBackpack(backpack);
    return n >= 0 && n < EntryCount(pack) ? pack->aEntries[n].amount : -1.0f;
}

int drevInventory_NumBackpackItemsImpl(drevThingRec* backpack)
{
    return EntryCount(drevInventory_GetBackpack(backpack));
}

// The public calls go through the drevInventory_calls table and not straight to the Impl
// functions.
drevThingRec* drevInventory_CreateBackpack(drevThingRec* thing) { return drevInventory_calls.createBackpack(thing); }

int drevInventory_NthBackpackBin(drevThingRec* backpack, int n)
{
    return drevInventory_calls.nthBackpackBin(backpack, n);
}

int drevInventory_NumBackpackItems(drevThingRec* backpack) { return drevInventory_calls.numBackpackItems(backpack); }
