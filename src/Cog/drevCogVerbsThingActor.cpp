// Thing verbs for the type-specific properties of actors, weapons,
// particles and items, taking items, skill questions to a thing's cog, and
// the inventory bins of player things.
#include "Cog/drevCogInterp.h"
#include "Cog/drevCogVerbsThing.h"
#include "Engine/drevActor.h"
#include "Engine/drevItem.h"
#include "Engine/drevState.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Net/drevNetCog.h"
#include "World/drevThing.h"

namespace {

// Each verb pops its arguments from the cog stack, last script argument first, and gates every
// field access on the thing's type through ActorOf, ParticleOf or PlayerOf, because the type parts
// share storage. Refusals differ from verb to verb: most getters push -1, 0 or a zero vector, but
// some push nothing at all. The inventory verbs turn a script value into a bin through BinOf,
// where values 0 to kHighestWeapon are weapon numbers and any other value is a bin below kNumBins.
// The table at the end binds each script name to its handler, and drevCogVerbsThing_numActor
// counts it.
constexpr int32_t kHighestWeapon = 10;
// Bins run from 0 to 199. BinOf refuses anything at or above this bound, and because the
// comparison is unsigned, negative values are refused too.
constexpr uint32_t kNumBins = 200;
// Pushed in place of a vector when the thing is not an actor, so the script still receives a
// value.
constexpr rendVector3 kZero{0.0f, 0.0f, 0.0f};

drevThingRec* PopThing(drevCogRec* cog) { return drevCogInterp_PopThing(cog); }

// Hands out the actor part only when drevCogVerbsThing_IsActor accepts the thing, so callers never
// touch actor fields of another type's storage.
drevThingActor* ActorOf(drevThingRec* thing) { return drevCogVerbsThing_IsActor(thing) ? &thing->actor : nullptr; }

// ---- Actors --------------------------------------------------------------------------

void SetActorExtraSpeed(drevCogRec* cog)
{
    // The value is popped before the thing because it was the script's last argument.
    // drevActor_GetExtraSpeed may give no word, and then the value is dropped.
    float speed = drevCogInterp_PopFlex(cog);
    drevThingRec* thing = PopThing(cog);
    float* word = ActorOf(thing) ? drevActor_GetExtraSpeed(thing) : nullptr;
    if (word)
        *word = speed;
}

// The type parts share their storage, so the actor fields are read and
// written for actors only.
void GetThingFireOffset(drevCogRec* cog)
{
    // A null or non-actor thing reads as the zero vector rather than leaving the stack short.
    drevThingActor* actor = ActorOf(PopThing(cog));
    drevCogVerbs_PushVec(cog, actor ? actor->fireOffset : kZero);
}

void SetThingFireOffset(drevCogRec* cog)
{
    rendVector3 offset;
    drevCogVerbs_PopVec(cog, &offset);
    if (drevThingActor* actor = ActorOf(PopThing(cog)))
        actor->fireOffset = offset;
}

void SetHeadLightIntensity(drevCogRec* cog)
{
    // Echoes the stored intensity back, or -1 when the thing is not an actor, so the script can
    // tell whether the write happened.
    float intensity = drevCogInterp_PopFlex(cog);
    drevThingActor* actor = ActorOf(PopThing(cog));
    if (actor)
        actor->lightIntensity = intensity;
    drevCogInterp_PushFlex(cog, actor ? intensity : -1.0f);
}

void GetHeadLightIntensity(drevCogRec* cog)
{
    drevCogInterp_PopFlex(cog); // taken by scripts and not used
    drevThingActor* actor = ActorOf(PopThing(cog));
    drevCogInterp_PushFlex(cog, actor ? actor->lightIntensity : -1.0f);
}

void GetActorHeadPyr(drevCogRec* cog)
{
    drevThingActor* actor = ActorOf(PopThing(cog));
    drevCogVerbs_PushVec(cog, actor ? actor->headAngles : kZero);
}

void SetActorHeadPyr(drevCogRec* cog)
{
    rendVector3 angles;
    drevCogVerbs_PopVec(cog, &angles);
    if (drevThingActor* actor = ActorOf(PopThing(cog)))
        actor->headAngles = angles;
}

// Swaps a head-pitch limit and pushes the previous one. For example, with maxHeadPitch at 80 and
// 60 passed, it pushes 80 and stores 60. A missing thing pushes nothing, and a non-actor pushes
// -1.
void SwapHeadPitch(drevCogRec* cog, float drevThingActor::*field)
{
    float pitch = drevCogInterp_PopFlex(cog);
    drevThingRec* thing = PopThing(cog);
    if (!thing)
        return;
    drevThingActor* actor = ActorOf(thing);
    if (!actor) {
        drevCogInterp_PushFlex(cog, -1.0f);
        return;
    }
    drevCogInterp_PushFlex(cog, actor->*field);
    actor->*field = pitch;
}

void SetThingMaxHeadPitch(drevCogRec* cog) { SwapHeadPitch(cog, &drevThingActor::maxHeadPitch); }
void SetThingMinHeadPitch(drevCogRec* cog) { SwapHeadPitch(cog, &drevThingActor::minHeadPitch); }

void SetActorWeapon(drevCogRec* cog)
{
    // The script passes (thing, slot, template). Only slots 1 and 2 are written, and any other
    // slot number is ignored without a push.
    drevThingRec* templateThing = drevCogInterp_PopTemplate(cog);
    int32_t slot = drevCogInterp_PopInt(cog);
    drevThingActor* actor = ActorOf(PopThing(cog));
    if (!actor)
        return;
    if (slot == 1)
        actor->weapon = templateThing;
    else if (slot == 2)
        actor->weapon2 = templateThing;
}

// Slots other than 1 and 2 have no weapon, which the caller reports as -1.
drevThingRec* WeaponOfSlot(const drevThingActor* actor, int32_t slot)
{
    return slot == 1 ? actor->weapon : slot == 2 ? actor->weapon2 : nullptr;
}

// A non-actor pushes nothing. For a player, the template number is passed through
// drevInventory_BinToWeapon only when bPlayerAsWeapon is set, and an empty slot stays -1 without
// conversion.
void GetActorWeaponAs(drevCogRec* cog, bool bPlayerAsWeapon)
{
    int32_t slot = drevCogInterp_PopInt(cog);
    drevThingRec* thing = PopThing(cog);
    drevThingActor* actor = ActorOf(thing);
    if (!actor)
        return;
    drevThingRec* weapon = WeaponOfSlot(actor, slot);
    int32_t index = weapon ? drevCogVerbsThing_TemplateIndex(weapon) : -1;
    if (weapon && bPlayerAsWeapon && thing->type == DREVTHING_PLAYER)
        index = drevInventory_BinToWeapon(index);
    drevCogInterp_PushInt(cog, index);
}

// Only getactorweapon converts a player's template number; getactorweapon2 pushes it raw.
void GetActorWeapon(drevCogRec* cog) { GetActorWeaponAs(cog, true); }
void GetActorWeapon2(drevCogRec* cog) { GetActorWeaponAs(cog, false); }

// ---- Weapons, particles, items ------------------------------------------------------------

void SetWeaponTarget(drevCogRec* cog)
{
    // The script passes (weapon, target, rate). The test !(rate > 0) refuses zero, negative and
    // NaN rates. The target is stored unchecked, so a null target is stored as well.
    float rate = drevCogInterp_PopFlex(cog);
    drevThingRec* target = PopThing(cog);
    drevThingRec* weapon = PopThing(cog);
    if (!weapon || weapon->type != DREVTHING_WEAPON || !(rate > 0.0f))
        return;
    weapon->weapon.homingTarget = target;
    weapon->weapon.turnRate = rate;
}

drevThingParticle* ParticleOf(drevThingRec* thing)
{
    return thing && thing->type == DREVTHING_PARTICLE ? &thing->particle : nullptr;
}

// Member pointers let one getter and one setter serve the three particle values. Non-particles
// read as -1, and writes to them are dropped.
void GetParticleValue(drevCogRec* cog, float drevThingParticle::*field)
{
    drevThingParticle* particle = ParticleOf(PopThing(cog));
    drevCogInterp_PushFlex(cog, particle ? particle->*field : -1.0f);
}

void SetParticleValue(drevCogRec* cog, float drevThingParticle::*field)
{
    float value = drevCogInterp_PopFlex(cog);
    if (drevThingParticle* particle = ParticleOf(PopThing(cog)))
        particle->*field = value;
}

void GetParticleSize(drevCogRec* cog) { GetParticleValue(cog, &drevThingParticle::elementSize); }
void SetParticleSize(drevCogRec* cog) { SetParticleValue(cog, &drevThingParticle::elementSize); }
void GetParticleGrowthSpeed(drevCogRec* cog) { GetParticleValue(cog, &drevThingParticle::growthSpeed); }
void SetParticleGrowthSpeed(drevCogRec* cog) { SetParticleValue(cog, &drevThingParticle::growthSpeed); }
void GetParticleTimeoutRate(drevCogRec* cog) { GetParticleValue(cog, &drevThingParticle::rate); }
void SetParticleTimeoutRate(drevCogRec* cog) { SetParticleValue(cog, &drevThingParticle::rate); }

// Nothing is pushed for a missing thing or a non-item.
void GetThingRespawn(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    if (thing && thing->type == DREVTHING_ITEM)
        drevCogInterp_PushFlex(cog, thing->item.respawn);
}

void TakeItem(drevCogRec* cog)
{
    // The taker is popped first, so the script passes (item, taker).
    drevThingRec* taker = PopThing(cog);
    drevThingRec* item = PopThing(cog);
    if (item && taker && item->type == DREVTHING_ITEM)
        drevItem_Take(item, taker, 0);
}

// A player target of a multiplayer session answers on its own machine.
void SkillTarget(drevCogRec* cog)
{
    // The script passes (target, source, value0, value1). A missing target, source or class cog
    // pushes -1.
    float value1 = drevCogInterp_PopFlex(cog);
    float value0 = drevCogInterp_PopFlex(cog);
    drevThingRec* source = PopThing(cog);
    drevThingRec* target = PopThing(cog);
    if (!target || !source || !target->classCog) {
        drevCogInterp_PushFlex(cog, -1.0f);
        return;
    }
    // Outside multiplayer, or for a non-player target, the skill message runs locally and its
    // answer is pushed. A multiplayer player target is instead sent the message over the network
    // by its net id, and 0 is pushed because no answer comes back here.
    bool bMulti = (drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER) != 0;
    if (!bMulti || target->type != DREVTHING_PLAYER) {
        drevCogInterp_PushFlex(cog, drevCog_SendMessageEx(target->classCog, DREVCOG_MSG_SKILL, DREVCOG_SENDER_THING,
                                                          target->index, DREVCOG_SENDER_THING, source->index, 0,
                                                          value0, value1, 0.0f, 0.0f));
        return;
    }
    drevNetCog_SendMessage(target->classCog, DREVCOG_MSG_SKILL, DREVCOG_SENDER_THING, target->index,
                           DREVCOG_SENDER_THING, source->index, 0, value0, value1, 0.0f, 0.0f,
                           drevPlayer_GetNetId(target));
    drevCogInterp_PushFlex(cog, 0.0f);
}

// ---- Inventory -----------------------------------------------------------------------------

// The player thing whose bins the verbs may touch, or null.
drevThingRec* PlayerOf(drevThingRec* thing)
{
    // Requires the actor part's player link as well as the player type, since the bins hang off
    // that player.
    return thing && thing->type == DREVTHING_PLAYER && thing->actor.player ? thing : nullptr;
}

// Values up to 10 are weapon numbers; bins are compared without sign, so a
// negative one is refused. -1 when refused.
int32_t BinOf(int32_t value)
{
    // Worked cases: 3 is at most 10 unsigned and becomes drevInventory_WeaponToBin(3); 150 stays
    // bin 150; -5 and 250 both give -1 because they are at least 200 when compared unsigned. The
    // converted bin also has to pass the bound.
    int32_t bin = (uint32_t)value <= (uint32_t)kHighestWeapon ? drevInventory_WeaponToBin(value) : value;
    return (uint32_t)bin < kNumBins ? bin : -1;
}

// Pops (thing, bin): the player and its bin, or null.
drevThingRec* PopPlayerBin(drevCogRec* cog, int32_t* bin)
{
    *bin = BinOf(drevCogInterp_PopInt(cog));
    // The bin is popped before the thing, and a refused bin yields null even for a valid player,
    // so every bin verb falls back to its refusal value.
    drevThingRec* player = PlayerOf(PopThing(cog));
    return *bin >= 0 ? player : nullptr;
}

void GetInv(drevCogRec* cog)
{
    int32_t bin;
    drevThingRec* player = PopPlayerBin(cog, &bin);
    // A refused player or bin reads as amount 0.
    drevCogInterp_PushFlex(cog, player ? drevInventory_GetBinAmount(player, bin) : 0.0f);
}

void SetInv(drevCogRec* cog)
{
    // The script passes (thing, bin, amount). Nothing is pushed, whether or not the write happens.
    float amount = drevCogInterp_PopFlex(cog);
    int32_t bin;
    if (drevThingRec* player = PopPlayerBin(cog, &bin))
        drevInventory_SetBinAmount(player, bin, amount);
}

void ChangeInv(drevCogRec* cog)
{
    float delta = drevCogInterp_PopFlex(cog);
    int32_t bin;
    drevThingRec* player = PopPlayerBin(cog, &bin);
    // Pushes whatever drevInventory_ChangeBinAmount returns, or 0 on refusal.
    drevCogInterp_PushFlex(cog, player ? drevInventory_ChangeBinAmount(player, bin, delta) : 0.0f);
}

void GetInvCog(drevCogRec* cog)
{
    int32_t bin;
    drevThingRec* player = PopPlayerBin(cog, &bin);
    drevCogRec* binCog = player ? drevInventory_GetBinCog(player, bin) : nullptr;
    // Pushes the bin cog's index, or -1 when there is no player, no valid bin or no cog.
    drevCogInterp_PushInt(cog, binCog ? (int32_t)binCog->index : -1);
}

void GetInvMin(drevCogRec* cog)
{
    int32_t bin;
    drevThingRec* player = PopPlayerBin(cog, &bin);
    // -1 on refusal, like GetInvMax.
    drevCogInterp_PushFlex(cog, player ? drevInventory_GetBinMin(player, bin) : -1.0f);
}

void GetInvMax(drevCogRec* cog)
{
    int32_t bin;
    drevThingRec* player = PopPlayerBin(cog, &bin);
    drevCogInterp_PushFlex(cog, player ? drevInventory_GetBinMax(player, bin) : -1.0f);
}

void GetCurInvWeapon2(drevCogRec* cog)
{
    drevThingRec* player = PlayerOf(PopThing(cog));
    // The current weapon is pushed as drevInventory_GetCurWeapon returns it, without BinToWeapon.
    drevCogInterp_PushInt(cog, player ? drevInventory_GetCurWeapon(player) : -1);
}

// Unlike the other bin verbs, negative values count as weapon numbers here.
void SetCurInvWeapon(drevCogRec* cog)
{
    int32_t value = drevCogInterp_PopInt(cog);
    drevThingRec* player = PlayerOf(PopThing(cog));
    if (!player)
        return;
    // Values from 0 to 10 become bins, and values above 10 pass through as bins unchanged, with no
    // kNumBins bound. For example, 12 selects bin 12.
    int32_t bin = value;
    if (value < 0)
        bin = -1;
    else if (value <= kHighestWeapon)
        bin = drevInventory_WeaponToBin(value);
    drevInventory_SetCurWeapon(player, bin);
}

} // namespace

// Script name to handler. drevCogVerbsThing_RegisterAll enters these names in this order.
const drevThingVerbEntry drevCogVerbsThing_aActor[] = {
    {"setactorextraspeed", SetActorExtraSpeed},
    {"getthingfireoffset", GetThingFireOffset},
    {"setthingfireoffset", SetThingFireOffset},
    {"setheadlightintensity", SetHeadLightIntensity},
    {"getheadlightintensity", GetHeadLightIntensity},
    {"getactorheadpyr", GetActorHeadPyr},
    {"setactorheadpyr", SetActorHeadPyr},
    {"setthingmaxheadpitch", SetThingMaxHeadPitch},
    {"setthingminheadpitch", SetThingMinHeadPitch},
    {"setactorweapon", SetActorWeapon},
    {"getactorweapon", GetActorWeapon},
    {"getactorweapon2", GetActorWeapon2},
    {"setweapontarget", SetWeaponTarget},
    {"getparticlesize", GetParticleSize},
    {"setparticlesize", SetParticleSize},
    {"getparticlegrowthspeed", GetParticleGrowthSpeed},
    {"setparticlegrowthspeed", SetParticleGrowthSpeed},
    {"getparticletimeoutrate", GetParticleTimeoutRate},
    {"setparticletimeoutrate", SetParticleTimeoutRate},
    {"getthingrespawn", GetThingRespawn},
    {"takeitem", TakeItem},
    {"skilltarget", SkillTarget},
    {"getinv", GetInv},
    {"setinv", SetInv},
    {"changeinv", ChangeInv},
    {"getinvcog", GetInvCog},
    {"getinvmin", GetInvMin},
    {"getinvmax", GetInvMax},
    {"getcurinvweapon2", GetCurInvWeapon2},
    {"setcurinvweapon", SetCurInvWeapon},
};
// Derived from the array size, so adding an entry updates the count.
const int drevCogVerbsThing_numActor = (int)(sizeof drevCogVerbsThing_aActor / sizeof drevCogVerbsThing_aActor[0]);
