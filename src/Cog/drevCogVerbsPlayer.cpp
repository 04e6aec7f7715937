// Player verbs: inventory bins and goals, the session's players, teams and
// scores, backpacks, the weapon auto-settings, respawn masks, bin
// activation and the quiet kill of the local player.
#include "Cog/drevCogInterp.h"
#include "Cog/drevCogVerbsCore.h"
#include "Engine/drevActor.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Gameplay/drevWeapon.h"
#include "Net/drevMulti.h"
#include "Platform/platFpu.h"

namespace {

// Script verbs that read and change player records, inventory bins and goals, backpacks, teams and
// the weapon auto-settings. Each handler pops its arguments off the cog's stack, the last argument
// first, and pushes any result back. A player argument goes through PopPlayer, which turns a thing
// into its drevCogPlayerFields record by way of drevCogVerbs_PlayerOf. When a thing yields no
// record, most verbs do nothing or push -1. Session-wide verbs walk slots 0 up to SessionSlots and
// skip slots without DREVCOG_PLAYER_IN_USE, and kPlayerVerbs binds each script name to its handler
// for drevCogVerbsPlayer_RegisterAll.
constexpr int32_t kNumBins = 200;
constexpr int32_t kNumGoals = 100;
constexpr int32_t kFirstGoalBin = 100;
constexpr int32_t kAbsoluteMaxPlayers = 32;
constexpr int kQuietDamage = 12345678;
constexpr uint32_t kItemBackpack = 0x4;

// Accepts bins 0..199; 200 and any negative bin are refused.
bool ValidBin(int32_t bin) { return bin >= 0 && bin < kNumBins; }

// The integer part of a bin amount read as a bit set; amounts past the int
// range saturate (NaN reads as no bits).
int32_t AmountBits(float amount)
{
    // NaN is the only value that compares unequal to itself, so this catches it before the range
    // tests below.
    if (!(amount == amount))
        return 0;
    // The float literal rounds to 2^31, so every amount from 2^31 up, e.g. 3.0e9, saturates
    // instead of overflowing the truncation.
    if (amount >= 2147483647.0f)
        return INT32_MAX;
    if (amount <= -2147483648.0f)
        return INT32_MIN;
    // Inside the range the fraction is dropped: 5.9 gives bits 5.
    return platFpu_Truncate(amount);
}

drevThingRec* PopPlayer(drevCogRec* cog, drevCogPlayerFields** record)
{
    // *record is always written, null for a thing with no player record; the thing is returned
    // only alongside a record, so a non-null return means *record can be dereferenced.
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    *record = drevCogVerbs_PlayerOf(thing);
    return *record ? thing : nullptr;
}

// A score plus what a script adds, held at the int range rather than wrapped.
int32_t AddHeld(int32_t a, int32_t b)
{
    // Widening to 64 bits makes the sum exact before clamping: INT32_MAX - 5 plus 10 gives
    // INT32_MAX, not a negative wrap.
    const int64_t sum = (int64_t)a + b;
    return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : (int32_t)sum;
}

// The smaller of drevPlayer_numPlayers and kAbsoluteMaxPlayers: 40 gives 32, 4 gives 4.
int SessionSlots() { return drevPlayer_numPlayers < kAbsoluteMaxPlayers ? drevPlayer_numPlayers : kAbsoluteMaxPlayers; }

drevCogPlayerFields* SlotInUse(int n)
{
    drevCogPlayerFields* p = drevCogPlayer_GetSlot(n);
    // Null for a slot that does not exist or lacks DREVCOG_PLAYER_IN_USE, so loops skip empty
    // slots with one check.
    return p && (p->flags & DREVCOG_PLAYER_IN_USE) ? p : nullptr;
}

// ---- bins and goals

void SetBinFlag(drevCogRec* cog, void (*set)(drevThingRec*, int, int))
{
    // The stack holds player, bin, flag; they come off in reverse, flag first.
    int32_t on = drevCogInterp_PopInt(cog);
    int32_t bin = drevCogInterp_PopInt(cog);
    drevCogPlayerFields* record;
    drevThingRec* thing = PopPlayer(cog, &record);
    // A bad player or bin does nothing; any nonzero flag is passed on as 1.
    if (thing && ValidBin(bin))
        set(thing, bin, on != 0);
}

void PushBinFlag(drevCogRec* cog, int (*get)(drevThingRec*, int))
{
    int32_t bin = drevCogInterp_PopInt(cog);
    drevCogPlayerFields* record;
    drevThingRec* thing = PopPlayer(cog, &record);
    // On a bad player or bin nothing is pushed; otherwise the result is normalised to 0 or 1.
    if (thing && ValidBin(bin))
        drevCogInterp_PushInt(cog, get(thing, bin) ? 1 : 0);
}

void SetInvActivated(drevCogRec* cog) { SetBinFlag(cog, drevInventory_SetActivated); }
void SetInvAvailable(drevCogRec* cog) { SetBinFlag(cog, drevInventory_SetAvailable); }
void IsInvActivated(drevCogRec* cog) { PushBinFlag(cog, drevInventory_IsActivated); }
void IsInvAvailable(drevCogRec* cog) { PushBinFlag(cog, drevInventory_IsAvailable); }

// Goal bits live in the amounts of bins 100..199; a goal outside 0..99
// names no goal bin.
void ChangeGoalFlags(drevCogRec* cog, bool set)
{
    // Stack order is player, goal, bits.
    int32_t bits = drevCogInterp_PopInt(cog);
    int32_t goal = drevCogInterp_PopInt(cog);
    drevCogPlayerFields* record;
    drevThingRec* thing = PopPlayer(cog, &record);
    if (!thing || goal < 0 || goal >= kNumGoals)
        return;
    int32_t bin = kFirstGoalBin + goal;
    // The bin's float amount is read as a bit set, changed and stored back as a float: amount 5.0
    // with set bits 2 gives 7.0, and clearing bits 1 from 5.0 gives 4.0.
    int32_t value = AmountBits(drevInventory_GetBinAmount(thing, bin));
    value = set ? (value | bits) : (value & ~bits);
    drevInventory_SetBinAmount(thing, bin, (float)value);
}

void SetGoalFlags(drevCogRec* cog) { ChangeGoalFlags(cog, true); }
void ClearGoalFlags(drevCogRec* cog) { ChangeGoalFlags(cog, false); }

// ---- the session's players

void GetNumPlayers(drevCogRec* cog)
{
    // Counts only in-use slots below SessionSlots, so the count can be less than what
    // getmaxplayers reports.
    int32_t n = 0;
    for (int i = 0; i < SessionSlots(); i++)
        if (SlotInUse(i))
            n++;
    drevCogInterp_PushInt(cog, n);
}

// Pushes drevPlayer_numPlayers unclamped, unlike the loops that stop at SessionSlots.
void GetMaxPlayers(drevCogRec* cog) { drevCogInterp_PushInt(cog, drevPlayer_numPlayers); }
void GetAbsoluteMaxPlayers(drevCogRec* cog) { drevCogInterp_PushInt(cog, kAbsoluteMaxPlayers); }

void PushThingIndex(drevCogRec* cog, const drevThingRec* thing)
{
    // A null thing is pushed as -1.
    drevCogInterp_PushInt(cog, thing ? (int32_t)thing->index : -1);
}

void GetLocalPlayerThing(drevCogRec* cog) { PushThingIndex(cog, drevCogVerbs_LocalPlayerThing()); }

void GetPlayerThing(drevCogRec* cog)
{
    int32_t n = drevCogInterp_PopInt(cog);
    // The unsigned compare also rejects negatives: -1 becomes 0xFFFFFFFF, above any slot count.
    // The slot's in-use flag is not checked, so a free slot pushes whatever thing it holds, or -1
    // if it holds none.
    drevCogPlayerFields* p = (uint32_t)n < (uint32_t)SessionSlots() ? drevCogPlayer_GetSlot(n) : nullptr;
    PushThingIndex(cog, p ? p->thing : nullptr);
}

void GetPlayerNum(drevCogRec* cog)
{
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    int32_t n = -1;
    // Only player-type things get a number; anything else pushes -1.
    if (thing && thing->type == DREVTHING_PLAYER) {
        if (!drevCogVerbs_IsMulti()) {
            // Outside multiplayer a player is always number 0, and the slots are not consulted.
            n = 0;
        } else {
            // Stops at the first in-use slot holding this thing; with no match, n stays -1.
            for (int i = 0; i < SessionSlots() && n < 0; i++) {
                drevCogPlayerFields* p = SlotInUse(i);
                if (p && p->thing == thing)
                    n = i;
            }
        }
    }
    drevCogInterp_PushInt(cog, n);
}

// The pointer-to-member lets one helper read team, score, kills, killed or suicides; a non-player
// pushes -1.
void PushField(drevCogRec* cog, int32_t drevCogPlayerFields::*field)
{
    drevCogPlayerFields* record;
    drevThingRec* thing = PopPlayer(cog, &record);
    drevCogInterp_PushInt(cog, thing ? record->*field : -1);
}

// Teams and scores are the host's to change; everybody then hears the new
// player list from it.
void SetField(drevCogRec* cog, int32_t drevCogPlayerFields::*field, bool hostOnly)
{
    // Stack order is player, value.
    int32_t value = drevCogInterp_PopInt(cog);
    drevCogPlayerFields* record;
    drevThingRec* thing = PopPlayer(cog, &record);
    if (!thing)
        return;
    bool multi = drevCogVerbs_IsMulti();
    // In multiplayer a non-host's write to a hostOnly field is dropped silently; in single player
    // every write goes through.
    if (hostOnly && multi && !drevCogVerbs_IsHost())
        return;
    record->*field = value;
    if (multi)
        drevMulti_RequestPlayerList();
}

void GetPlayerTeam(drevCogRec* cog) { PushField(cog, &drevCogPlayerFields::team); }
void SetPlayerTeam(drevCogRec* cog) { SetField(cog, &drevCogPlayerFields::team, true); }
void GetPlayerScore(drevCogRec* cog) { PushField(cog, &drevCogPlayerFields::score); }
void SetPlayerScore(drevCogRec* cog) { SetField(cog, &drevCogPlayerFields::score, true); }
void GetPlayerKills(drevCogRec* cog) { PushField(cog, &drevCogPlayerFields::kills); }
void SetPlayerKills(drevCogRec* cog) { SetField(cog, &drevCogPlayerFields::kills, true); }
void GetPlayerKilled(drevCogRec* cog) { PushField(cog, &drevCogPlayerFields::killed); }
void SetPlayerKilled(drevCogRec* cog) { SetField(cog, &drevCogPlayerFields::killed, true); }
void GetPlayerSuicides(drevCogRec* cog) { PushField(cog, &drevCogPlayerFields::suicides); }
// Suicides is the one stat any machine may set, since hostOnly is false here.
void SetPlayerSuicides(drevCogRec* cog) { SetField(cog, &drevCogPlayerFields::suicides, false); }

// ---- backpacks

drevThingRec* PopBackpack(drevCogRec* cog)
{
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    // Accepts only item things whose item flags include the kItemBackpack bit; the flags come
    // through drevCogThing_GetItemFlags, so they follow whatever drevCogThing_calls holds.
    bool ok = thing && thing->type == DREVTHING_ITEM && (drevCogThing_GetItemFlags(thing) & kItemBackpack);
    return ok ? thing : nullptr;
}

void PickupBackpack(drevCogRec* cog)
{
    // The backpack is popped before the player, so scripts pass the player and then the backpack;
    // both must be valid or nothing happens.
    drevThingRec* backpack = PopBackpack(cog);
    drevCogPlayerFields* record;
    drevThingRec* player = PopPlayer(cog, &record);
    if (player && backpack)
        drevInventory_PickupBackpack(player, backpack);
}

void CreateBackpack(drevCogRec* cog)
{
    drevCogPlayerFields* record;
    drevThingRec* player = PopPlayer(cog, &record);
    if (!player)
        return;
    // Backpacks are made only in multiplayer. In single player, or when creation returns null, -1
    // is pushed; a non-player pushes nothing.
    drevThingRec* backpack = drevCogVerbs_IsMulti() ? drevInventory_CreateBackpack(player) : nullptr;
    PushThingIndex(cog, backpack);
}

void NthBackpackBin(drevCogRec* cog)
{
    // Stack order is backpack, n; n goes to drevInventory_NthBackpackBin as is, and nothing is
    // pushed when the thing is not a backpack.
    int32_t n = drevCogInterp_PopInt(cog);
    if (drevThingRec* backpack = PopBackpack(cog))
        drevCogInterp_PushInt(cog, drevInventory_NthBackpackBin(backpack, n));
}

void NthBackpackValue(drevCogRec* cog)
{
    int32_t n = drevCogInterp_PopInt(cog);
    // Same as nthbackpackbin, except that the value is pushed as a flex.
    if (drevThingRec* backpack = PopBackpack(cog))
        drevCogInterp_PushFlex(cog, drevInventory_NthBackpackValue(backpack, n));
}

void NumBackpackItems(drevCogRec* cog)
{
    if (drevThingRec* backpack = PopBackpack(cog))
        drevCogInterp_PushInt(cog, drevInventory_NumBackpackItems(backpack));
}

// ---- weapon auto-settings

int32_t& AutoSetting(int which) { return drevWeapon_aAutoSettings[drevCogVerbs_IsMulti() ? 1 : 0][which]; }

// AutoSetting picks row 1 of drevWeapon_aAutoSettings in multiplayer and row 0 otherwise, and it
// returns a reference. Each setter below therefore writes the current mode's row in place and
// leaves the other mode's value untouched.
void GetAutoSwitch(drevCogRec* cog) { drevCogInterp_PushInt(cog, AutoSetting(DREVWEAPON_AUTO_SWITCH)); }
void SetAutoSwitch(drevCogRec* cog) { AutoSetting(DREVWEAPON_AUTO_SWITCH) = drevCogInterp_PopInt(cog); }
void GetAutoPickup(drevCogRec* cog) { drevCogInterp_PushInt(cog, AutoSetting(DREVWEAPON_AUTO_PICKUP)); }
void SetAutoPickup(drevCogRec* cog) { AutoSetting(DREVWEAPON_AUTO_PICKUP) = drevCogInterp_PopInt(cog); }
void GetAutoReload(drevCogRec* cog) { drevCogInterp_PushInt(cog, AutoSetting(DREVWEAPON_AUTO_RELOAD)); }
void SetAutoReload(drevCogRec* cog) { AutoSetting(DREVWEAPON_AUTO_RELOAD) = drevCogInterp_PopInt(cog); }

// ---- respawn mask and bin activation

void GetRespawnMask(drevCogRec* cog)
{
    drevCogPlayerFields* record;
    drevThingRec* thing = PopPlayer(cog, &record);
    // A non-player pushes -1; the unsigned mask is reinterpreted as int32, so a mask with the top
    // bit set reads as negative.
    drevCogInterp_PushInt(cog, thing ? (int32_t)record->respawnMask : -1);
}

void SetRespawnMask(drevCogRec* cog)
{
    // The popped int's bits are kept unchanged by the cast to the unsigned mask.
    uint32_t mask = (uint32_t)drevCogInterp_PopInt(cog);
    drevCogPlayerFields* record;
    if (PopPlayer(cog, &record))
        record->respawnMask = mask;
}

void ActivateBin(drevCogRec* cog)
{
    // Stack order is player, delay, bin, which differs from setbinwait's player, bin, delay.
    int32_t bin = drevCogInterp_PopInt(cog);
    float delay = drevCogInterp_PopFlex(cog);
    drevCogPlayerFields* record;
    drevThingRec* thing = PopPlayer(cog, &record);
    // A negative delay is refused here.
    if (thing && delay >= 0.0f && ValidBin(bin))
        drevInventory_ActivateBin(thing, cog, delay, bin);
}

void DeactivateBin(drevCogRec* cog)
{
    int32_t bin = drevCogInterp_PopInt(cog);
    drevCogPlayerFields* record;
    drevThingRec* thing = PopPlayer(cog, &record);
    float seconds = -1.0f;
    // Pushes -1 for a non-player, 0 for an invalid bin, and otherwise the seconds returned by
    // drevInventory_DeactivateBin.
    if (thing)
        seconds = ValidBin(bin) ? drevInventory_DeactivateBin(thing, cog, bin) : 0.0f;
    drevCogInterp_PushFlex(cog, seconds);
}

void SetBinWait(drevCogRec* cog)
{
    float delay = drevCogInterp_PopFlex(cog);
    int32_t bin = drevCogInterp_PopInt(cog);
    drevCogPlayerFields* record;
    drevThingRec* thing = PopPlayer(cog, &record);
    // Delays from -1 up are accepted, so -1 passes here although activatebin would refuse it; -1.5
    // is dropped.
    if (thing && delay >= -1.0f && ValidBin(bin))
        drevInventory_SetBinWait(thing, bin, delay);
}

// ---- teams

void GetNumPlayersInTeam(drevCogRec* cog)
{
    int32_t team = drevCogInterp_PopInt(cog);
    int32_t n = 0;
    for (int i = 0; i < SessionSlots(); i++) {
        drevCogPlayerFields* p = SlotInUse(i);
        // Team numbers are compared exactly, and only in-use slots count.
        if (p && p->team == team)
            n++;
    }
    drevCogInterp_PushInt(cog, n);
}

void AddScoreToTeamMembers(drevCogRec* cog)
{
    // Stack order is team, score.
    int32_t score = drevCogInterp_PopInt(cog);
    int32_t team = drevCogInterp_PopInt(cog);
    for (int i = 0; i < SessionSlots(); i++) {
        drevCogPlayerFields* p = SlotInUse(i);
        // Each matching member's score is added with AddHeld, so it saturates. Unlike
        // setplayerscore, there is no host check and no player list request; syncscores provides
        // the request.
        if (p && p->team == team)
            p->score = AddHeld(p->score, score);
    }
}

void SyncScores(drevCogRec*)
{
    if (drevCogVerbs_IsMulti())
        drevMulti_RequestPlayerList();
}

void KillPlayerQuietly(drevCogRec*)
{
    // Targets only the local player thing, with no source thing and damage kQuietDamage; nothing
    // happens when there is no local player.
    if (drevThingRec* local = drevCogVerbs_LocalPlayerThing())
        drevActor_Kill(local, nullptr, kQuietDamage);
}

// Script names are all lower case, and each entry pairs one name with its handler.
const drevCogVerbEntry kPlayerVerbs[] = {
    {"setinvactivated", SetInvActivated},
    {"setinvavailable", SetInvAvailable},
    {"isinvactivated", IsInvActivated},
    {"isinvavailable", IsInvAvailable},
    {"setgoalflags", SetGoalFlags},
    {"cleargoalflags", ClearGoalFlags},
    {"getnumplayers", GetNumPlayers},
    {"getmaxplayers", GetMaxPlayers},
    {"getabsolutemaxplayers", GetAbsoluteMaxPlayers},
    {"getlocalplayerthing", GetLocalPlayerThing},
    {"getplayerthing", GetPlayerThing},
    {"getplayernum", GetPlayerNum},
    {"getplayerteam", GetPlayerTeam},
    {"setplayerteam", SetPlayerTeam},
    {"getplayerscore", GetPlayerScore},
    {"setplayerscore", SetPlayerScore},
    {"getplayerkills", GetPlayerKills},
    {"setplayerkills", SetPlayerKills},
    {"getplayerkilled", GetPlayerKilled},
    {"setplayerkilled", SetPlayerKilled},
    {"getplayersuicides", GetPlayerSuicides},
    {"setplayersuicides", SetPlayerSuicides},
    {"pickupbackpack", PickupBackpack},
    {"createbackpack", CreateBackpack},
    {"nthbackpackbin", NthBackpackBin},
    {"nthbackpackvalue", NthBackpackValue},
    {"numbackpackitems", NumBackpackItems},
    {"getautoswitch", GetAutoSwitch},
    {"setautoswitch", SetAutoSwitch},
    {"getautopickup", GetAutoPickup},
    {"setautopickup", SetAutoPickup},
    {"getautoreload", GetAutoReload},
    {"setautoreload", SetAutoReload},
    {"getrespawnmask", GetRespawnMask},
    {"setrespawnmask", SetRespawnMask},
    {"activatebin", ActivateBin},
    {"deactivatebin", DeactivateBin},
    {"setbinwait", SetBinWait},
    {"getnumplayersinteam", GetNumPlayersInTeam},
    {"addscoretoteammembers", AddScoreToTeamMembers},
    {"syncscores", SyncScores},
    {"killplayerquietly", KillPlayerQuietly},
};

} // namespace

void drevCogVerbsPlayer_RegisterAll(drevCogSymbolTable* table)
{
    // The element count comes from sizeof, so entries added to kPlayerVerbs are registered without
    // other changes; the count that drevCogVerbs_RegisterTable returns is dropped.
    drevCogVerbs_RegisterTable(table, kPlayerVerbs, (int)(sizeof(kPlayerVerbs) / sizeof(kPlayerVerbs[0])));
}
