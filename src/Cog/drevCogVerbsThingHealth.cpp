// Thing verbs for health and damage, the flag words, collision type and
// sizes, mass, speed limits and the scripts' user data.
#include "Cog/drevCogInterp.h"
#include "Cog/drevCogVerbsThing.h"
#include "Engine/drevPhysics.h"
#include "Net/drevMulti.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetThing.h"
#include "World/drevThing.h"

namespace {

// Handles script verbs for health and damage, the three flag words, collision type and sizes,
// physics limits and the script user data. Each verb pops its arguments last-first, checks the
// thing's type, and writes the field. Some setters then call drevCogVerbsThing_Sync with
// DREVTHING_SYNC_STATE: thing flags, type flags, set physics flags, collide type and mass. The
// other setters change only the local copy. Several script names in the table share one handler,
// and the per-type flag names all reach the type-flag handlers, which do not compare the thing's
// type with the name used. kMaxCollideType caps SetCollideType at 0 to 3.
constexpr int32_t kMaxCollideType = 3;

drevThingRec* PopThing(drevCogRec* cog) { return drevCogInterp_PopThing(cog); }

void DamageThing(drevCogRec* cog)
{
    // The script passes (thing, damage, damageClass, source). A missing thing, or damage that is
    // not positive (including NaN), pushes the int -1. A missing source counts as the thing
    // itself.
    drevThingRec* source = PopThing(cog);
    int32_t damageClass = drevCogInterp_PopInt(cog);
    float damage = drevCogInterp_PopFlex(cog);
    drevThingRec* thing = PopThing(cog);
    if (!thing || !(damage > 0.0f)) {
        drevCogInterp_PushInt(cog, -1);
        return;
    }
    if (!source)
        source = thing;
    // Clients leave telling the others to the host and still deal it here.
    if (drevCogVerbs_MaySync(cog) && drevMulti_bHost)
        drevNetThing_SendDamage(thing, source, damage, damageClass, DREVNETMSG_TO_ALL, DREVNETMSG_OUT_NETWORK);
    // The damage is applied locally on every machine, and the float that drevThing_Damage returns
    // is the verb's result.
    drevCogInterp_PushFlex(cog, drevThing_Damage(thing, source, damage, (uint32_t)damageClass));
}

void HealThing(drevCogRec* cog)
{
    // The result is capped at maxHealth. For example, with health 80, maximum 100 and amount 30,
    // health becomes 100. With health already at 120, any heal lowers it to 100. A non-positive
    // amount is ignored, and nothing is pushed.
    float amount = drevCogInterp_PopFlex(cog);
    drevThingRec* thing = PopThing(cog);
    if (!drevCogVerbsThing_IsActor(thing) || !(amount > 0.0f))
        return;
    float health = thing->actor.health + amount;
    thing->actor.health = health > thing->actor.maxHealth ? thing->actor.maxHealth : health;
}

void GetThingHealth(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    drevCogInterp_PushFlex(cog, drevCogVerbsThing_IsActor(thing) ? thing->actor.health : -1.0f);
}

void SetThingHealth(drevCogRec* cog)
{
    // Unlike HealThing, any value is stored with no cap and no sync.
    float health = drevCogInterp_PopFlex(cog);
    drevThingRec* thing = PopThing(cog);
    if (drevCogVerbsThing_IsActor(thing))
        thing->actor.health = health;
}

// ---- Flag words -------------------------------------------------------------------

void GetThingFlags(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    drevCogInterp_PushInt(cog, thing ? (int32_t)thing->flags : -1);
}

void ChangeThingFlags(drevCogRec* cog, bool bSet)
{
    // A zero mask returns before any change or sync. For example, with flags 0x5, clearing 0x4
    // leaves 0x1.
    uint32_t flags = (uint32_t)drevCogInterp_PopInt(cog);
    drevThingRec* thing = PopThing(cog);
    if (!thing || flags == 0)
        return;
    thing->flags = bSet ? thing->flags | flags : thing->flags & ~flags;
    drevCogVerbsThing_Sync(cog, thing, DREVTHING_SYNC_STATE);
}

void SetThingFlags(drevCogRec* cog) { ChangeThingFlags(cog, true); }
void ClearThingFlags(drevCogRec* cog) { ChangeThingFlags(cog, false); }

// Types whose part begins with the type flag word.
bool HasTypeFlags(const drevThingRec* thing)
{
    switch (thing->type) {
    case DREVTHING_ACTOR:
    case DREVTHING_WEAPON:
    case DREVTHING_ITEM:
    case DREVTHING_EXPLOSION:
    case DREVTHING_PLAYER:
    case DREVTHING_PARTICLE:
        return true;
    default:
        return false;
    }
}

void GetTypeFlags(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    drevCogInterp_PushInt(cog, thing && HasTypeFlags(thing) ? (int32_t)thing->typeFlags : -1);
}

void ChangeTypeFlags(drevCogRec* cog, bool bSet)
{
    uint32_t flags = (uint32_t)drevCogInterp_PopInt(cog);
    drevThingRec* thing = PopThing(cog);
    if (!thing || flags == 0)
        return;
    // A type without a type flag word keeps its storage untouched, but the sync is still queued.
    if (HasTypeFlags(thing))
        thing->typeFlags = bSet ? thing->typeFlags | flags : thing->typeFlags & ~flags;
    drevCogVerbsThing_Sync(cog, thing, DREVTHING_SYNC_STATE);
}

void SetTypeFlags(drevCogRec* cog) { ChangeTypeFlags(cog, true); }
void ClearTypeFlags(drevCogRec* cog) { ChangeTypeFlags(cog, false); }

void GetPhysicsFlags(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    drevCogInterp_PushInt(cog, drevCogVerbsThing_IsPhysics(thing) ? (int32_t)thing->physics.physflags : -1);
}

void SetPhysicsFlags(drevCogRec* cog)
{
    uint32_t flags = (uint32_t)drevCogInterp_PopInt(cog);
    drevThingRec* thing = PopThing(cog);
    if (!drevCogVerbsThing_IsPhysics(thing) || flags == 0)
        return;
    // Bits are only ORed in here. ClearPhysicsFlags removes them without queuing a sync.
    thing->physics.physflags |= flags;
    drevCogVerbsThing_Sync(cog, thing, DREVTHING_SYNC_STATE);
}

void ClearPhysicsFlags(drevCogRec* cog)
{
    uint32_t flags = (uint32_t)drevCogInterp_PopInt(cog);
    drevThingRec* thing = PopThing(cog);
    if (drevCogVerbsThing_IsPhysics(thing) && flags != 0)
        thing->physics.physflags &= ~flags;
}

void IsThingCrouching(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    // Pushes -1 for non-physics things, otherwise 1 or 0 from the crouched bit.
    if (!drevCogVerbsThing_IsPhysics(thing)) {
        drevCogInterp_PushInt(cog, -1);
        return;
    }
    drevCogInterp_PushInt(cog, (thing->physics.physflags & DREVPHYS_CROUCHED) ? 1 : 0);
}

// ---- Collision and sizes ------------------------------------------------------------

void GetCollideType(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    drevCogInterp_PushInt(cog, thing ? thing->collideType : -1);
}

void SetCollideType(drevCogRec* cog)
{
    int32_t type = drevCogInterp_PopInt(cog);
    drevThingRec* thing = PopThing(cog);
    // Types outside 0 to kMaxCollideType are ignored, and nothing is synced.
    if (!thing || type < 0 || type > kMaxCollideType)
        return;
    thing->collideType = type;
    drevCogVerbsThing_Sync(cog, thing, DREVTHING_SYNC_STATE);
}

void GetThingCollideSize(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    drevCogInterp_PushFlex(cog, thing ? thing->collideSize : -1.0f);
}

void SetThingCollideSize(drevCogRec* cog)
{
    // Any size is accepted, with no sync. SetThingMoveSize behaves the same way.
    float size = drevCogInterp_PopFlex(cog);
    if (drevThingRec* thing = PopThing(cog))
        thing->collideSize = size;
}

void GetThingMoveSize(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    drevCogInterp_PushFlex(cog, thing ? thing->moveSize : -1.0f);
}

void SetThingMoveSize(drevCogRec* cog)
{
    float size = drevCogInterp_PopFlex(cog);
    if (drevThingRec* thing = PopThing(cog))
        thing->moveSize = size;
}

// ---- Physics values ------------------------------------------------------------------

// The physics value of a physics thing, 0.0 for other move types; nothing
// for an invalid thing.
void PushPhysicsValue(drevCogRec* cog, float drevThingPhysics::*field)
{
    drevThingRec* thing = PopThing(cog);
    if (!thing)
        return;
    // A valid thing with another move type reads 0.0, not -1.
    drevCogInterp_PushFlex(cog, drevCogVerbsThing_IsPhysics(thing) ? thing->physics.*field : 0.0f);
}

// Sets a physics value; whether the change is sent is the verb's.
drevThingRec* SetPhysicsValue(drevCogRec* cog, float drevThingPhysics::*field)
{
    float value = drevCogInterp_PopFlex(cog);
    drevThingRec* thing = PopThing(cog);
    if (!drevCogVerbsThing_IsPhysics(thing))
        return nullptr;
    thing->physics.*field = value;
    return thing;
}

void GetThingMass(drevCogRec* cog) { PushPhysicsValue(cog, &drevThingPhysics::mass); }

void SetThingMass(drevCogRec* cog)
{
    // Mass is the only physics value whose change is synced. The velocity limits below stay local.
    if (drevThingRec* thing = SetPhysicsValue(cog, &drevThingPhysics::mass))
        drevCogVerbsThing_Sync(cog, thing, DREVTHING_SYNC_STATE);
}

void GetThingMaxVelocity(drevCogRec* cog) { PushPhysicsValue(cog, &drevThingPhysics::maxvel); }
void SetThingMaxVelocity(drevCogRec* cog) { SetPhysicsValue(cog, &drevThingPhysics::maxvel); }
void GetThingMaxAngularVelocity(drevCogRec* cog) { PushPhysicsValue(cog, &drevThingPhysics::maxrotvel); }
void SetThingMaxAngularVelocity(drevCogRec* cog) { SetPhysicsValue(cog, &drevThingPhysics::maxrotvel); }

void GetThingUserData(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    // drevThing_GetUserData may give no word. Reads then return -1, and writes are dropped.
    float* data = thing ? drevThing_GetUserData(thing) : nullptr;
    drevCogInterp_PushFlex(cog, data ? *data : -1.0f);
}

void SetThingUserData(drevCogRec* cog)
{
    float value = drevCogInterp_PopFlex(cog);
    drevThingRec* thing = PopThing(cog);
    if (float* data = thing ? drevThing_GetUserData(thing) : nullptr)
        *data = value;
}

} // namespace

// Script name to handler. Aliases such as gethealth and the per-type flag names share handlers.
const drevThingVerbEntry drevCogVerbsThing_aHealth[] = {
    {"damagething", DamageThing},
    {"healthing", HealThing},
    {"getthinghealth", GetThingHealth},
    {"gethealth", GetThingHealth},
    {"setthinghealth", SetThingHealth},
    {"sethealth", SetThingHealth},
    {"getthingflags", GetThingFlags},
    {"setthingflags", SetThingFlags},
    {"clearthingflags", ClearThingFlags},
    {"gettypeflags", GetTypeFlags},
    {"getactorflags", GetTypeFlags},
    {"getweaponflags", GetTypeFlags},
    {"getexplosionflags", GetTypeFlags},
    {"getitemflags", GetTypeFlags},
    {"getparticleflags", GetTypeFlags},
    {"settypeflags", SetTypeFlags},
    {"setactorflags", SetTypeFlags},
    {"setweaponflags", SetTypeFlags},
    {"setexplosionflags", SetTypeFlags},
    {"setitemflags", SetTypeFlags},
    {"setparticleflags", SetTypeFlags},
    {"cleartypeflags", ClearTypeFlags},
    {"clearactorflags", ClearTypeFlags},
    {"clearweaponflags", ClearTypeFlags},
    {"clearexplosionflags", ClearTypeFlags},
    {"clearitemflags", ClearTypeFlags},
    {"clearparticleflags", ClearTypeFlags},
    {"getphysicsflags", GetPhysicsFlags},
    {"setphysicsflags", SetPhysicsFlags},
    {"clearphysicsflags", ClearPhysicsFlags},
    {"isthingcrouching", IsThingCrouching},
    {"iscrouching", IsThingCrouching},
    {"getcollidetype", GetCollideType},
    {"setcollidetype", SetCollideType},
    {"getthingcollidesize", GetThingCollideSize},
    {"setthingcollidesize", SetThingCollideSize},
    {"getthingmovesize", GetThingMoveSize},
    {"setthingmovesize", SetThingMoveSize},
    {"getthingmass", GetThingMass},
    {"setthingmass", SetThingMass},
    {"getthingmaxvelocity", GetThingMaxVelocity},
    {"setthingmaxvelocity", SetThingMaxVelocity},
    {"getthingmaxangularvelocity", GetThingMaxAngularVelocity},
    {"setthingmaxangularvelocity", SetThingMaxAngularVelocity},
    {"getthinguserdata", GetThingUserData},
    {"setthinguserdata", SetThingUserData},
};
// Derived from the array size, so it follows any edit to the table.
const int drevCogVerbsThing_numHealth = (int)(sizeof drevCogVerbsThing_aHealth / sizeof drevCogVerbsThing_aHealth[0]);
