// Core verbs of the weapon scripts (firing, fire modes and waits, weapon
// choice, bin flags) and the multiplayer settings of the session.
#include "Cog/drevCogInterp.h"
#include "Cog/drevCogVerbsCore.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevWeapon.h"
#include "Net/drevMulti.h"
#include "Net/drevNetMsg.h"
#include "Platform/platFpu.h"

namespace {

// Values up to this count as weapon numbers and are turned into bins.
constexpr int32_t kMaxWeapon = 10;
// Valid bins are 0..199 wherever a range is checked.
constexpr int32_t kNumBins = 200;
// Pushed by getteamscore for a team outside 1..4.
constexpr int32_t kNoTeamScore = -999999;
// Converts milliseconds to minutes; for example, 300000 ms is 5.0 minutes.
constexpr float kMsPerMinute = 60000.0f;

// IsPlayerThing checks only the thing's type. HasPlayerRecord needs a player record behind the
// thing, and IsLocalPlayer needs the local player's own thing.
bool IsPlayerThing(const drevThingRec* thing) { return thing && thing->type == DREVTHING_PLAYER; }
bool HasPlayerRecord(const drevThingRec* thing) { return drevCogVerbs_PlayerOf(thing) != nullptr; }
bool IsLocalPlayer(const drevThingRec* thing) { return thing && thing == drevCogVerbs_LocalPlayerThing(); }
// Fire modes 0 and 1 only.
bool ValidMode(int32_t mode) { return mode == 0 || mode == 1; }

// A value up to 10 names a weapon (negative ones too) and becomes its bin.
int32_t WeaponOrBin(int32_t value) { return value <= kMaxWeapon ? drevInventory_WeaponToBin(value) : value; }

void FireProjectile(drevCogRec* cog) { drevCogVerbsCore_FireProjectile(cog, nullptr); }

// data is the last argument and is popped first. Only its address is passed, and the local lives
// just for the call.
void FireProjectileData(drevCogRec* cog)
{
    int32_t data = drevCogInterp_PopInt(cog);
    drevCogVerbsCore_FireProjectile(cog, &data);
}

// Builds this firing here only: nothing of it is sent.
void FireProjectileLocal(drevCogRec* cog)
{
    // Zeroes the output mask around the firing and then restores it. Without the restore, every
    // later network message would also be held back.
    uint32_t saved = drevNetMsg_outputMask;
    drevNetMsg_outputMask = 0;
    FireProjectile(cog);
    drevNetMsg_outputMask = saved;
}

// Pops mode, wait, then thing. A negative wait or a mode other than 0 or 1 activates nothing.
void ActivateWeapon(drevCogRec* cog)
{
    int32_t mode = drevCogInterp_PopInt(cog);
    float wait = drevCogInterp_PopFlex(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    if (thing && wait >= 0.0f && ValidMode(mode))
        drevWeapon_Activate(thing, cog, wait, mode);
}

void DeactivateWeapon(drevCogRec* cog)
{
    int32_t mode = drevCogInterp_PopInt(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    // Pushes what drevWeapon_Deactivate returns, or -1.0 when the thing or mode is invalid.
    float held = thing && ValidMode(mode) ? drevWeapon_Deactivate(thing, cog, mode) : -1.0f;
    drevCogInterp_PushFlex(cog, held);
}

void SetMountWait(drevCogRec* cog)
{
    float delay = drevCogInterp_PopFlex(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    // Only the local player's thing is changed. A delay of -1 is accepted, while -1.5 is ignored.
    if (IsLocalPlayer(thing) && delay >= -1.0f)
        drevWeapon_SetMountWait(thing, delay);
}

void SetFireWait(drevCogRec* cog)
{
    float delay = drevCogInterp_PopFlex(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    if (IsLocalPlayer(thing) && delay >= -1.0f)
        drevWeapon_SetFireWait(thing, delay);
}

void ChangeFireRate(drevCogRec* cog)
{
    float wait = drevCogInterp_PopFlex(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    // Only a positive wait is applied, and only to the local player's thing.
    if (IsLocalPlayer(thing) && wait > 0.0f)
        drevWeapon_SetFireRate(thing, wait);
}

void SelectWeapon(drevCogRec* cog)
{
    int32_t bin = WeaponOrBin(drevCogInterp_PopInt(cog));
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    // Accepts bin 0, while AssignWeapon below needs a bin above 0. The two differ in the last
    // argument to drevWeapon_Select.
    if (HasPlayerRecord(thing) && bin >= 0)
        drevWeapon_Select(thing, bin, 0);
}

void AssignWeapon(drevCogRec* cog)
{
    int32_t bin = WeaponOrBin(drevCogInterp_PopInt(cog));
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    if (HasPlayerRecord(thing) && bin > 0)
        drevWeapon_Select(thing, bin, 1);
}

void AutoSelectWeapon(drevCogRec* cog)
{
    int32_t mode = drevCogInterp_PopInt(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    int32_t weapon = -1;
    // Modes 0..2 are passed as a float. The chosen bin is turned back into a weapon number, and -1
    // is pushed otherwise.
    if (HasPlayerRecord(thing) && mode >= 0 && mode <= 2)
        weapon = drevInventory_BinToWeapon(drevWeapon_AutoSelect(thing, (float)mode));
    drevCogInterp_PushInt(cog, weapon);
}

void GetWeaponPriority(drevCogRec* cog)
{
    int32_t mode = drevCogInterp_PopInt(cog);
    int32_t bin = WeaponOrBin(drevCogInterp_PopInt(cog));
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    // An invalid mode pushes the int -1, while the other failures push the flex -1.0.
    if (mode < 0 || mode > 2) {
        drevCogInterp_PushInt(cog, -1);
        return;
    }
    bool ok = IsPlayerThing(thing) && bin >= 0 && bin < kNumBins;
    drevCogInterp_PushFlex(cog, ok ? drevWeapon_GetPriority(thing, bin, (float)mode) : -1.0f);
}

void SetCurWeapon(drevCogRec* cog)
{
    int32_t value = drevCogInterp_PopInt(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    // The unsigned compare converts only 0..10. A negative value such as -1 stays a bin here,
    // unlike WeaponOrBin, which converts it.
    int32_t bin = (uint32_t)value <= (uint32_t)kMaxWeapon ? drevInventory_WeaponToBin(value) : value;
    if (HasPlayerRecord(thing))
        drevInventory_SetCurWeapon(thing, bin);
}

void GetCurWeapon(drevCogRec* cog)
{
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    int32_t weapon = HasPlayerRecord(thing) ? drevInventory_BinToWeapon(drevInventory_GetCurWeapon(thing)) : -1;
    drevCogInterp_PushInt(cog, weapon);
}

void GetCurWeaponMode(drevCogRec* cog) { drevCogInterp_PushInt(cog, drevWeapon_GetCurMode()); }

// Converts any value, with no range check.
void GetWeaponBin(drevCogRec* cog) { drevCogInterp_PushInt(cog, drevInventory_WeaponToBin(drevCogInterp_PopInt(cog))); }

void SetInvFlags(drevCogRec* cog)
{
    uint32_t flags = (uint32_t)drevCogInterp_PopInt(cog);
    int32_t bin = WeaponOrBin(drevCogInterp_PopInt(cog));
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    // Flags are applied only to bins 0..199 of a thing with a player record.
    if (HasPlayerRecord(thing) && bin >= 0 && bin < kNumBins)
        drevInventory_AddBinFlags(thing, bin, flags);
}

// ---- multiplayer settings

void SetMultiModeFlags(drevCogRec* cog) { drevMulti_modeFlags |= (uint32_t)drevCogInterp_PopInt(cog); }
// Set and clear below OR in or mask off the popped bits of the same session word.
void GetMultiModeFlags(drevCogRec* cog) { drevCogInterp_PushInt(cog, (int32_t)drevMulti_modeFlags); }
void ClearMultiModeFlags(drevCogRec* cog) { drevMulti_modeFlags &= ~(uint32_t)drevCogInterp_PopInt(cog); }
void IsMulti(drevCogRec* cog) { drevCogInterp_PushInt(cog, drevCogVerbs_IsMulti() ? 1 : 0); }
void IsServer(drevCogRec* cog) { drevCogInterp_PushInt(cog, drevCogVerbs_IsHost() ? 1 : 0); }

// Team scores are indexed directly by team number, 1..4.
bool ValidTeam(int32_t team) { return team >= 1 && team <= 4; }

void GetTeamScore(drevCogRec* cog)
{
    int32_t team = drevCogInterp_PopInt(cog);
    drevCogInterp_PushInt(cog, ValidTeam(team) ? drevMulti_aTeamScores[team] : kNoTeamScore);
}

void SetTeamScore(drevCogRec* cog)
{
    // The score is the last argument, so it is popped before the team.
    int32_t score = drevCogInterp_PopInt(cog);
    int32_t team = drevCogInterp_PopInt(cog);
    if (ValidTeam(team))
        drevMulti_aTeamScores[team] = score;
}

void GetTimeLimit(drevCogRec* cog) { drevCogInterp_PushFlex(cog, (float)drevMulti_timeLimitMs * (1.0f / kMsPerMinute)); }

void SetTimeLimit(drevCogRec* cog)
{
    float minutes = drevCogInterp_PopFlex(cog);
    // Written as a negated >= so that NaN is rejected as well as negatives. For example, 2.5
    // minutes stores 150000 ms.
    if (!(minutes >= 0.0f))
        return;
    drevMulti_timeLimitMs = platFpu_TruncateHeldUnsigned(minutes * kMsPerMinute);
}

void GetScoreLimit(drevCogRec* cog) { drevCogInterp_PushInt(cog, drevMulti_scoreLimit); }
// Stores any popped value, negative ones included.
void SetScoreLimit(drevCogRec* cog) { drevMulti_scoreLimit = drevCogInterp_PopInt(cog); }

} // namespace

// Script arguments run from thing to aim distance and are popped in reverse. data is passed
// through unchanged, as null when the verb has none.
void drevCogVerbsCore_FireProjectile(drevCogRec* cog, int32_t* data)
{
    float aimDistance = drevCogInterp_PopFlex(cog);
    float aimAngle = drevCogInterp_PopFlex(cog);
    uint32_t flags = (uint32_t)drevCogInterp_PopInt(cog);
    float scale = drevCogInterp_PopFlex(cog);
    rendVector3 error, offset;
    drevCogVerbs_PopVec(cog, &error);
    drevCogVerbs_PopVec(cog, &offset);
    int32_t submode = drevCogInterp_PopInt(cog);
    drevSoundRec* sound = drevCogInterp_PopSound(cog);
    drevThingRec* tmpl = drevCogInterp_PopTemplate(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    drevThingRec* projectile = nullptr;
    // Fires only when the thing resolves. Pushes the projectile's index, or -1 when nothing was
    // created.
    if (thing)
        projectile = drevWeapon_FireProjectile(thing, tmpl, sound, submode, &offset, &error, scale, flags, aimAngle,
                                               aimDistance, (void*)data);
    drevCogInterp_PushInt(cog, projectile ? (int32_t)projectile->index : -1);
}

// Maps each weapon and multiplayer verb name to its handler.
const drevCogVerbEntry drevCogVerbsCore_aWeapons[] = {
    {"fireprojectile", FireProjectile},
    {"fireprojectiledata", FireProjectileData},
    {"fireprojectilelocal", FireProjectileLocal},
    {"activateweapon", ActivateWeapon},
    {"deactivateweapon", DeactivateWeapon},
    {"setmountwait", SetMountWait},
    {"setfirewait", SetFireWait},
    {"changefirerate", ChangeFireRate},
    {"selectweapon", SelectWeapon},
    {"assignweapon", AssignWeapon},
    {"autoselectweapon", AutoSelectWeapon},
    {"getweaponpriority", GetWeaponPriority},
    {"setcurweapon", SetCurWeapon},
    {"getcurweapon", GetCurWeapon},
    {"getcurweaponmode", GetCurWeaponMode},
    {"getweaponbin", GetWeaponBin},
    {"setinvflags", SetInvFlags},
    {"setmultimodeflags", SetMultiModeFlags},
    {"getmultimodeflags", GetMultiModeFlags},
    {"clearmultimodeflags", ClearMultiModeFlags},
    {"ismulti", IsMulti},
    {"isserver", IsServer},
    {"getteamscore", GetTeamScore},
    {"setteamscore", SetTeamScore},
    {"gettimelimit", GetTimeLimit},
    {"settimelimit", SetTimeLimit},
    {"getscorelimit", GetScoreLimit},
    {"setscorelimit", SetScoreLimit},
};
// Counted from the array, so it stays in step with the table.
const int drevCogVerbsCore_numWeapons = (int)(sizeof(drevCogVerbsCore_aWeapons) / sizeof(drevCogVerbsCore_aWeapons[0]));
