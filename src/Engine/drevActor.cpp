/*
 * Runs what happens to actors and players: taking damage, dying, drowning, turning the head,
 * deflecting weapons, colliding, and reading template parameters. Damage goes from
 * drevActor_Damage through the player damage filter, the AI notice, alignment scaling and the team
 * check into health. Health below 1 hands over to drevActor_Kill, which tells scripts, plays
 * sounds, alerts the AI, and then either explodes the thing, makes it a corpse at once, or sets a
 * short dying lifetime. Physics flags are reached only through drevActor_PhysFlags, so things
 * moved by paths skip every flag change.
 */
#include "Engine/drevActor.h"

#include <cmath>

#include "Engine/drevCamera.h"
#include "Engine/drevCollide.h"
#include "Engine/drevGameHooks.h"
#include "Engine/drevPhysics.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevSoundClass.h"
#include "Engine/drevSoundMixer.h"
#include "Engine/drevState.h"
#include "General/stdTextFile.h"
#include "Platform/platRandom.h"
#include "Render/rendMatrix.h"
#include "Render/rendModel.h"
#include "World/drevScriptMsg.h"
#include "World/drevSector.h"
#include "World/drevThing.h"

// Sound-class modes.
enum : int {
    // Mode numbers for drevSoundClass_Play*; the hurt modes are picked by damage type in
    // drevActor_PlayHurtSound and the death modes by drevActor_DeathMode.
    MODE_DEFLECTED = 49,
    MODE_HURT_IMPACT = 56,
    MODE_HURT_ENERGY = 57,
    MODE_HURT_FIRE = 58,
    MODE_HURT_MAGIC = 59,
    MODE_HURT_SPECIAL = 60,
    MODE_DROWNING = 61,
    MODE_DEATH1 = 63,
    MODE_DEATH2 = 64,
    MODE_DEATH_UNDER = 65,
    MODE_DROWNED = 66,
    MODE_SPLATTERED = 67,
    MODE_BREATH = 69,
    MODE_GASP = 70,
};
// Puppet submodes.
enum : int {
    SUBMODE_DEATH = 7,
    SUBMODE_DEATH2 = 11,
    SUBMODE_HIT = 12,
    SUBMODE_BLOCK = 29,
    SUBMODE_BLOCK2 = 30,
};
// Physics flags.
enum : uint32_t {
    // PHYS_CROUCHED is cleared on every death that reaches the flag step; PHYS_CORPSE_AT_ONCE
    // picks an immediate corpse in drevActor_Kill.
    PHYS_CROUCHED = 0x10000,
    PHYS_CORPSE_AT_ONCE = 0x2000,
    PHYS_AT_SURFACE = 0x100000,
    // drevActor_BecomeCorpse clears these bits and then ORs in PHYS_CORPSE_SET, so a corpse no
    // longer carries PHYS_CORPSE_AT_ONCE.
    PHYS_CORPSE_CLEAR = 0x80 | 0x100 | 0x800 | 0x2000,
    PHYS_CORPSE_SET = 0x1 | 0x10 | 0x40,
};

// breathMs counts up while submerged. Past 20000 each hit of drowning damage takes 2000 back, so
// hits repeat every 2000 ms. On surfacing, more than 18000 plays a gasp and more than 10000 a
// breath.
constexpr uint32_t BREATH_LIMIT_MS = 20000;
constexpr uint32_t BREATH_GASP_MS = 18000;
constexpr uint32_t BREATH_BREATH_MS = 10000;
constexpr uint32_t BREATH_REPEAT_MS = 2000;
constexpr float DROWNING_DAMAGE = 10.0f;
constexpr float DEATH_NOISE = 5.0f;

namespace {

// Scales platRandom_Rand by 1/32767, so 32767 maps to 1.0; callers compare the result against
// chances and fractions.
float drevActor_Random() { return (float)platRandom_Rand() * (1.0f / 32767.0f); }

// Multiplayer is a bit of the session word in drevGameState.
bool drevActor_IsMultiplayer() { return (drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER) != 0; }

// Null-safe, and true only when the thing is AI-controlled and also has an aiActor attached.
bool drevActor_IsAI(const drevThingRec* thing)
{
    return thing && thing->controlType == DREVTHING_CONTROL_AI && thing->aiActor;
}

// Unlike drevActor_IsAI this reads thing without a null check, so callers must pass a real thing.
bool drevActor_IsPlayer(const drevThingRec* thing) { return thing->type == DREVTHING_PLAYER; }

// What the AI registered to hear of its actors.
const drevThingControlCalls& drevActor_AI() { return *drevThing_ControlCalls(DREVTHING_CONTROL_AI); }

// Physics flags live in the move part, which path things use otherwise.
uint32_t* drevActor_PhysFlags(drevThingRec* thing)
{
    // Null for any move type other than physics, so each caller must test the pointer.
    return thing->moveType == DREVTHING_MOVE_PHYSICS ? &thing->physics.physflags : nullptr;
}

// ---- Damage -----------------------------------------------------------------------

// Damage between AI actors: a tenth between friends, half between enemies.
float drevActor_ScaleByAlignment(const drevThingRec* thing, const drevThingRec* root, float amount,
                                 uint32_t type)
{
    // Unscaled when the root source is missing or not an actor, opts out with
    // DREVACTOR_UNSCALED_DAMAGE, the target is not an actor, or the damage is drowning or falling.
    // Player things are not DREVTHING_ACTOR, so damage to players is never scaled here.
    if (!root || root->type != DREVTHING_ACTOR || (root->actor.typeFlags & DREVACTOR_UNSCALED_DAMAGE) ||
        thing->type != DREVTHING_ACTOR || type == DREVDAMAGE_DROWNING || type == DREVDAMAGE_FALLING)
        return amount;
    const auto alignment = drevActor_AI().alignment;
    // Enemies need both sides to be AI with an aiClass, plus an alignment callback whose product
    // is at most -1: alignments 1 and -1 give -1, so half; 1 and 1 give 1, so a tenth. Every other
    // pairing, including no callback, takes the tenth, so 20 damage becomes 2.
    bool enemies = drevActor_IsAI(thing) && drevActor_IsAI(root) && thing->aiClass && root->aiClass && alignment &&
                   alignment(thing) * alignment(root) <= -1.0f;
    return amount * (enemies ? 0.5f : 0.1f);
}

} // namespace

// Returns the damage counted against the thing; 0 when it was refused or filtered away.
float drevActor_Damage(drevThingRec* thing, drevThingRec* source, float amount, uint32_t type)
{
    if (!thing)
        return 0.0f;
    // A remote thing in multiplayer skips all health bookkeeping; only the flinch and the hurt
    // sound run locally.
    if (!(drevActor_IsMultiplayer() && (thing->flags & DREVTHING_REMOTE))) {
        drevThingActor* a = &thing->actor;
        // Such actors take nothing but falling damage.
        if ((a->typeFlags & DREVACTOR_HURT_BY_FALLS_ONLY) && type != DREVDAMAGE_FALLING)
            return 0.0f;
        // An already dead actor loses nothing but still reports the full amount back.
        if (a->health <= 0.0f)
            return amount;
        if (drevActor_IsPlayer(thing)) {
            // Player damage goes through the filterDamage hook with the DAMAGED message; a result
            // of exactly 0 cancels the hit.
            amount = drevGameHooks_calls.filterDamage(thing, 3, source ? source->index : -1, DREVCOG_MSG_DAMAGED, 16,
                                                      amount, type, 0, 0);
            if (amount == 0.0f)
                return 0.0f;
        }
        if (source) {
            // The AI hears of the direct source before the root lookup, so it sees a projectile
            // rather than its firer; self-damage such as drowning is not reported.
            if (source != thing && drevActor_IsAI(thing) && drevActor_AI().damagedBy)
                drevActor_AI().damagedBy(thing, source);
            // Scaling and the team check both use the root parent returned by
            // drevThing_GetRootParent, not the direct source.
            source = drevThing_GetRootParent(source);
            amount = drevActor_ScaleByAlignment(thing, source, amount, type);
            // Team damage is cancelled only when bit 0x2 of drevMulti_modeFlags is set and the
            // sameTeam hook agrees; by then damagedBy has already run.
            if (drevActor_IsMultiplayer() && (drevMulti_modeFlags & 0x2) &&
                drevGameHooks_calls.sameTeam(thing, source))
                return 0.0f;
        }
        a->health -= amount;
        // The local player's red tint grows with the damage: 25 damage gives 1.0.
        if (thing == drevPlayer_pLocalThing)
            drevGameHooks_calls.addDynamicTint(amount * 0.04f, 0.0f, 0.0f);
        // Anything under 1 counts as death, so health 0.5 dies.
        if (a->health < 1.0f) {
            // The death message goes out before drevActor_Kill, while the thing is still an intact
            // actor.
            if (drevNetMsg_outputMask & 0x1)
                drevGameHooks_calls.sendDeath(thing, source, 0, -1, 255);
            drevActor_Kill(thing, source, type);
            // Read after drevActor_Kill, which zeroes health first unless the thing already
            // carries DREVTHING_DEAD.
            return amount - a->health;
        }
    }
    // Flinch chance is 5% per point: 10 damage gives 50%, and 20 or more always flinches.
    // Self-inflicted damage never flinches.
    if (thing->puppetState && source != thing && drevActor_Random() < amount * 0.05f)
        drevPuppet_PlayMode(thing, SUBMODE_HIT, nullptr);
    // drevActor_PlayHurtSound returns early on health at or below 0, so a killing hit plays no
    // hurt sound.
    drevActor_PlayHurtSound(thing, amount, type);
    return amount;
}

void drevActor_PlayHurtSound(drevThingRec* thing, float amount, uint32_t type)
{
    // Silent for dead actors and for hits under 3; from drevActor_Damage, health has already been
    // reduced.
    if (!thing || thing->actor.health <= 0.0f || amount < 3.0f)
        return;
    // Loudness is the hit relative to the remaining health: 10 on 50 gives 0.3, 40 on 50 gives
    // 1.2, clamped to 1. 3 on 500 gives 0.009, which is dropped.
    float x = amount / thing->actor.health * 1.5f;
    if (x < 0.01f)
        return;
    if (x > 1.0f)
        x = 1.0f;
    // The type is matched as an exact value, so impact, any unlisted type and any combination of
    // bits all use the impact mode.
    int mode = MODE_HURT_IMPACT;
    switch (type) {
    case DREVDAMAGE_ENERGY: mode = MODE_HURT_ENERGY; break;
    case DREVDAMAGE_FIRE: mode = MODE_HURT_FIRE; break;
    case DREVDAMAGE_MAGIC: mode = MODE_HURT_MAGIC; break;
    case DREVDAMAGE_SPECIAL: mode = MODE_HURT_SPECIAL; break;
    case DREVDAMAGE_DROWNING: mode = MODE_DROWNING; break;
    default: break;
    }
    drevSoundClass_PlayModeIndexed(thing, mode, x);
}

// ---- Death ------------------------------------------------------------------------

namespace {

int drevActor_DeathMode(const drevThingRec* thing, uint32_t type, float health)
{
    // Order of precedence: drowning, falling, dying in water, then overkill. Health is the value
    // before it was zeroed, so below -10 picks the second death mode.
    if (type == DREVDAMAGE_DROWNING)
        return MODE_DROWNED;
    if (type == DREVDAMAGE_FALLING)
        return MODE_SPLATTERED;
    if (thing->flags & DREVTHING_IN_WATER)
        return MODE_DEATH_UNDER;
    return health < -10.0f ? MODE_DEATH2 : MODE_DEATH1;
}

// Tells the thing's scripts and those of everything attached to it; false
// when the scripts removed the thing.
bool drevActor_TellScripts(drevThingRec* thing, drevThingRec* source)
{
    // With no scripts nothing can remove the thing, so the kill continues.
    if (!(thing->flags & DREVTHING_HAS_SCRIPTS))
        return true;
    drevScriptMsg_ToThing(thing, source, DREVCOG_MSG_KILLED);
    // Only direct children, followed through nextSibling, get ATTACHKILLED, with the dead thing's
    // index as the first parameter.
    for (drevThingRec* child = thing->firstChild; child; child = child->nextSibling)
        drevScriptMsg_AskThing(child, source, DREVCOG_MSG_ATTACHKILLED, (float)thing->index, 0.0f, 0.0f, 0.0f);
    // A script may have removed the thing while handling these messages; drevActor_Kill stops
    // there.
    return !(thing->flags & DREVTHING_REMOVED);
}

void drevActor_ShowDeath(drevThingRec* thing, float health)
{
    // A camera focused on the dying thing switches to the external camera slot.
    if (drevCamera_pCurrent && drevCamera_pCurrent->primaryFocus == thing)
        drevCamera_SetCurrent(drevCamera_aCameras[DREVCAMERA_SLOT_EXTERNAL]);
    if (thing->puppetState) {
        drevPuppet_Reset(thing);
        // The puppet is reset before the death mode plays; an overkill below -10 picks the second
        // death submode.
        const int track = drevPuppet_PlayMode(thing, health < -10.0f ? SUBMODE_DEATH2 : SUBMODE_DEATH, nullptr);
        // A respawn stops the death animation by this track.
        if (thing->puppetState)
            thing->puppetState->deathTrack = track;
    }
}

} // namespace

void drevActor_Kill(drevThingRec* thing, drevThingRec* source, uint32_t type)
{
    // DREVTHING_DEAD is set only by drevActor_BecomeCorpse, so a thing still in its dying lifetime
    // is not blocked here.
    if (!thing || (thing->flags & DREVTHING_DEAD))
        return;
    // Health is kept before zeroing because it picks the death sound and the death animation.
    float health = thing->actor.health;
    thing->actor.health = 0.0f;
    // Zeroing breath means no gasp plays on a later drowning tick.
    thing->actor.breathMs = 0;
    // If the scripts removed the thing, every step below is skipped.
    if (!drevActor_TellScripts(thing, source))
        return;
    // A silent death skips the death sound, the AI noise, the camera and animation change, and the
    // explosion.
    bool silent = type == DREVDAMAGE_SILENT;
    // All of the thing's sounds stop before any death sound starts.
    drevSoundMixer_StopThingSounds(thing, nullptr);
    if (!silent)
        drevSoundClass_PlayModeRandom(thing, drevActor_DeathMode(thing, type, health));
    const rendVector3 level = {0.0f, 0.0f, 0.0f};
    // Levelling the head through drevActor_SetHeadPitch also resets the neck joint pitches and
    // clears DREVACTOR_HEAD_SET.
    drevActor_SetHeadPitch(thing, &level);
    if (!silent)
        drevGameHooks_calls.aiNoise(thing->sector, &thing->position, DEATH_NOISE, source);
    if (drevActor_IsPlayer(thing))
        drevGameHooks_calls.playerKilled(thing, source);
    if (!silent)
        drevActor_ShowDeath(thing, health);
    if (uint32_t* physflags = drevActor_PhysFlags(thing))
        *physflags &= ~PHYS_CROUCHED;
    // Players stop here: no explosion, no buoyancy change, no corpse and no lifetime.
    if (drevActor_IsPlayer(thing))
        return;
    // An exploding actor spawns its explode template at its own position, orientation and sector,
    // then is destroyed.
    if (!silent && (thing->actor.typeFlags & DREVACTOR_EXPLODES) && thing->actor.explode) {
        drevThing_Create(thing->actor.explode, &thing->position, &thing->orient, thing->sector, nullptr);
        drevThing_Destroy(thing);
        return;
    }
    // Corpses of actors that cannot drown get buoyancy 0.3 instead of 0.01.
    if (thing->moveType == DREVTHING_MOVE_PHYSICS)
        thing->physics.buoyancy = (thing->actor.typeFlags & DREVACTOR_NO_DROWNING) ? 0.3f : 0.01f;
    uint32_t* physflags = drevActor_PhysFlags(thing);
    // Without the at-once flag the thing only gets the DREVACTOR_DYING_MS lifetime.
    if (physflags && (*physflags & PHYS_CORPSE_AT_ONCE))
        drevActor_BecomeCorpse(thing);
    else
        thing->lifetimeMs = DREVACTOR_DYING_MS;
}

void drevActor_BecomeCorpse(drevThingRec* thing)
{
    if (!thing)
        return;
    // The flag makes later drevActor_Kill and drevActor_TickDrowning calls return at once.
    thing->flags |= DREVTHING_DEAD;
    drevThing_DetachChildren(thing);
    // As a corpse the thing is no longer DREVTHING_ACTOR, so alignment scaling stops treating it
    // as an actor.
    thing->type = DREVTHING_CORPSE;
    if (uint32_t* physflags = drevActor_PhysFlags(thing))
        *physflags = (*physflags & ~PHYS_CORPSE_CLEAR) | PHYS_CORPSE_SET;
    thing->lifetimeMs = DREVACTOR_CORPSE_MS;
    drevPhysics_FindFloor(thing, 0);
}

void drevActor_CorpseExpire(drevThingRec* thing)
{
    if (!thing)
        return;
    // A corpse in view lingers until it is out of sight.
    if ((uint32_t)(thing->lastDrawnFrame + 1) == drevMain_frameCount)
        thing->lifetimeMs = DREVACTOR_LINGER_MS;
    else
        drevThing_Destroy(thing);
}

// ---- Drowning ---------------------------------------------------------------------

void drevActor_TickDrowning(drevThingRec* thing, uint32_t ms)
{
    // Dead here means DREVTHING_DEAD, which only corpses have; removed things are skipped too.
    if (!thing || (thing->actor.typeFlags & DREVACTOR_NO_DROWNING) ||
        (thing->flags & (DREVTHING_REMOVED | DREVTHING_DEAD)))
        return;
    drevThingActor* a = &thing->actor;
    uint32_t* physflags = drevActor_PhysFlags(thing);
    // The surface flag exists only for physics things; any other thing counts as submerged
    // whenever its sector is underwater.
    bool atSurface = physflags && (*physflags & PHYS_AT_SURFACE);
    bool underwater = thing->sector && (thing->sector->flags & DREVSECTOR_UNDERWATER);
    // In air the counter resets: held 19000 plays a gasp, 15000 a breath, 9000 nothing.
    if (atSurface || !underwater) {
        if (a->breathMs > BREATH_GASP_MS)
            drevSoundClass_PlayModeRandom(thing, MODE_GASP);
        else if (a->breathMs > BREATH_BREATH_MS)
            drevSoundClass_PlayModeRandom(thing, MODE_BREATH);
        a->breathMs = 0;
        return;
    }
    // Worked case: at 20016 ms a hit lands and breath drops to 18016, so the next hit comes once
    // it passes 20000 again.
    a->breathMs += ms;
    // The thing damages itself through drevThing_Damage, so alignment scaling and the AI damagedBy
    // notice are both skipped.
    if (a->breathMs > BREATH_LIMIT_MS) {
        drevThing_Damage(thing, thing, DROWNING_DAMAGE, DREVDAMAGE_DROWNING);
        a->breathMs -= BREATH_REPEAT_MS;
    }
}

// ---- The head ---------------------------------------------------------------------

namespace {

// The model node angles of a joint slot, or null when the slot names no
// node of the thing's model.
rendVector3* drevActor_JointAngles(drevThingRec* thing, int joint)
{
    const rendThing* r = &thing->renderObj;
    // A joint slot gives angles only for a puppet with a model render object that has a node-angle
    // array.
    if (!thing->puppetState || r->type != RENDTHING_MODEL || !r->model || !r->aNodeExtraAngles)
        return nullptr;
    int node = drevPuppet_GetJointNode(thing, joint);
    // The joint's node is range-checked against the model, so a joint that maps to no node is
    // ignored.
    if (node < 0 || node >= r->model->numNodes)
        return nullptr;
    return &r->aNodeExtraAngles[node];
}

} // namespace

void drevActor_SetHeadPitch(drevThingRec* thing, const rendVector3* angles)
{
    if (!thing || !angles)
        return;
    thing->actor.typeFlags &= ~DREVACTOR_HEAD_SET;
    thing->actor.headAngles = *angles;
    const struct {
        int joint;
        float share;
    } neck[] = {{1, 0.5f}, {2, 0.5f}, {5, 0.3f}, {6, 0.3f}};
    for (const auto& n : neck)
        if (rendVector3* node = drevActor_JointAngles(thing, n.joint))
            node->x = angles->x * n.share;
}

void drevActor_UpdateHeadJoints(drevThingRec* thing)
{
    if (!thing)
        return;
    // Joint slot 7 takes the full stored pitch.
    if (rendVector3* node = drevActor_JointAngles(thing, 7))
        node->x = thing->actor.headAngles.x;
    // Joint slot 8 takes the yaw (y) rather than the pitch.
    if (rendVector3* node = drevActor_JointAngles(thing, 8))
        node->y = thing->actor.headAngles.y;
}

void drevActor_ScaleHealthForDifficulty(drevThingRec* thing)
{
    if (!thing)
        return;
    float scale = 1.0f;
    // Difficulty 0 scales by 0.8, 2 by 1.2, and any other value leaves health as it is; 100 health
    // at difficulty 2 becomes 120.
    if (drevGameState[DREVGAME_DIFFICULTY] == 0)
        scale = 0.8f;
    else if (drevGameState[DREVGAME_DIFFICULTY] == 2)
        scale = 1.2f;
    // Both current and maximum are scaled, and each call multiplies again.
    thing->actor.health *= scale;
    thing->actor.maxHealth *= scale;
}

// ---- Deflection -------------------------------------------------------------------

namespace {

// Whether the weapon comes from inside the actor's blocking cone.
bool drevActor_InCone(drevThingRec* weapon, drevThingRec* actor, rendVector3* d)
{
    // d comes back to the caller as the unit direction from the actor to the weapon.
    rendVector_Sub3(d, &weapon->position, &actor->position);
    rendVector_Normalize3InPlace(d);
    rendMatrix34 view = actor->orient;
    // Actors and players judge the cone along their head direction, not their body.
    if (actor->type == DREVTHING_ACTOR || actor->type == DREVTHING_PLAYER)
        rendMatrix_PostRotate(&view, &actor->actor.headAngles);
    rendVector3 v = view.look;
    rendVector_Normalize3InPlace(&v);
    float cone = actor->actor.deflectCone;
    float m = cone;
    // Forward speed along the body's look narrows the cone; moving backward or a non-physics mover
    // keeps the plain cone value.
    float l = actor->moveType == DREVTHING_MOVE_PHYSICS ? rendVector_Dot3(&actor->physics.vel, &actor->orient.look)
                                                       : 0.0f;
    if (l > 0.0f) {
        // Worked case with cone 0.4: speed 0 keeps 0.4, speed 3 gives 0.7, and speed 6 gives 1
        // (dead ahead only). Above 6 the threshold passes 1, so nothing is in the cone.
        m = 1.0f - (1.0f - cone) * (6.0f - l) / 6.0f;
        if (m < 0.0f)
            m = 0.0f;
    }
    // The cone is a cosine threshold on the dot of the look direction and the weapon direction.
    return rendVector_Dot3(&v, d) >= m;
}

void drevActor_AimAlongVelocity(drevThingRec* weapon)
{
    rendMatrix34* o = &weapon->orient;
    // The weapon's look follows its new velocity; right comes from look crossed with world up, and
    // up from right crossed with look.
    rendVector_Normalize3(&o->look, &weapon->physics.vel);
    const rendVector3 up = {0.0f, 0.0f, 1.0f};
    // right is normalised because look and world up are not generally perpendicular.
    rendVector_Cross3(&o->right, &o->look, &up);
    rendVector_Normalize3InPlace(&o->right);
    rendVector_Cross3(&o->up, &o->right, &o->look);
}

} // namespace

int drevActor_Deflect(drevThingRec* weapon, drevThingRec* actor, drevCollideHit* hit)
{
    // The roll fails when it is above deflectChance, so a chance of 0.3 allows an attempt about
    // 30% of the time.
    if (!weapon || !actor || drevActor_Random() > actor->actor.deflectChance)
        return 0;
    rendVector3 d;
    if (!drevActor_InCone(weapon, actor, &d))
        return 0;
    // Only a script's answer consents: no handler at all is no consent.
    float consent = drevScriptMsg_AskThing(actor, weapon, DREVCOG_MSG_PREBLOCK, 0.0f, 0.0f, 0.0f, 0.0f);
    if (consent == 0.0f || consent == DREVCOG_NO_ANSWER)
        return 0;
    // The incoming velocity is saved because the default response changes it.
    rendVector3 before = weapon->physics.vel;
    if (!drevCollide_DefaultThingResponse(weapon, actor, hit, 0))
        return 0;
    // The response's own bounce is replaced by the exact reverse of the incoming velocity.
    rendVector_Neg3(&weapon->physics.vel, &before);
    if (drevActor_Random() < actor->actor.deflectError) {
        // An error turns the reversed path by up to 45 degrees either way about x and y.
        rendVector3 turn = {(drevActor_Random() - 0.5f) * 90.0f, (drevActor_Random() - 0.5f) * 90.0f, 0.0f};
        rendVector_Rotate3InPlace(&weapon->physics.vel, &turn);
    }
    drevActor_AimAlongVelocity(weapon);
    drevSoundClass_PlayModeFirst(weapon, MODE_DEFLECTED);
    // A weapon on the upper side of the actor (d along orient.up) plays the first block submode,
    // otherwise the second.
    drevPuppet_PlayMode(actor, rendVector_Dot3(&actor->orient.up, &d) > 0.0f ? SUBMODE_BLOCK : SUBMODE_BLOCK2,
                        nullptr);
    weapon->weapon.typeFlags &= ~0x1u;
    drevScriptMsg_ToThing(actor, weapon, DREVCOG_MSG_BLOCKED);
    // The creator is rewritten after BLOCKED is sent, so the script message still sees the
    // weapon's original creator.
    weapon->creator = actor;
    weapon->creatorSerial = actor->serial;
    return 1;
}

// ---- Collision handlers -------------------------------------------------------------

int drevActor_CollideSurface(drevThingRec* thing, drevSurfaceRec* surface, drevCollideHit* hit)
{
    int result = drevCollide_DefaultSurfaceResponse(thing, surface, hit);
    // The AI's hitSurface hears only of contacts that the default response reports as 1.
    if (result == 1 && drevActor_IsAI(thing) && drevActor_AI().hitSurface)
        drevActor_AI().hitSurface(thing, surface);
    return result;
}

int drevActor_CollideThing(drevThingRec* a, drevThingRec* b, drevCollideHit* hit, int bReversed)
{
    // A zero result means no contact was handled, so neither side's AI hears of it.
    int result = drevCollide_DefaultThingResponse(a, b, hit, bReversed);
    if (!result)
        return result;
    // Each AI side is told of the other, so two AI actors that touch both get notices.
    const auto touched = drevActor_AI().touched;
    if (drevActor_IsAI(a) && touched)
        touched(a, b);
    if (drevActor_IsAI(b) && touched)
        touched(b, a);
    return result;
}

// ---- Parameters and templates ----------------------------------------------------------

namespace {

int drevActor_SetLightFlag(int taken, drevThingRec* thing)
{
    // DREVTHING_LIGHT is set only when the parse succeeded; the parse result is passed back
    // unchanged.
    if (taken)
        thing->flags |= DREVTHING_LIGHT;
    return taken;
}

} // namespace

int drevActor_ParseParam(const stdTextFileArg* t, drevThingRec* thing, int id)
{
    if (!t || !thing)
        return 0;
    drevThingActor* a = &thing->actor;
    switch (id) {
    case DREVPARAM_TYPEFLAGS:
        return drevThing_ParamHex(t, &a->typeFlags);
    case DREVPARAM_HEALTH:
        // Returns 1 when the parameter was taken and 0 otherwise, including when the value does
        // not parse.
        if (!drevThing_ParamNonNegative(t, &a->health))
            return 0;
        // A health above maxHealth raises maxHealth, though a later MAXHEALTH entry can lower it
        // again.
        if (a->maxHealth < a->health)
            a->maxHealth = a->health;
        return 1;
    case DREVPARAM_MAXTHRUST:
        return drevThing_ParamNonNegative(t, &a->maxThrust);
    case DREVPARAM_MAXROTTHRUST:
        return drevThing_ParamNonNegative(t, &a->maxRotThrust);
    case DREVPARAM_JUMPSPEED:
        return drevThing_ParamNonNegative(t, &a->jumpSpeed);
    case DREVPARAM_WEAPON:
        return drevThing_ParamTemplate(t, &a->weapon);
    case DREVPARAM_WEAPON2:
        return drevThing_ParamTemplate(t, &a->weapon2);
    case DREVPARAM_EXPLODE:
        return drevThing_ParamTemplate(t, &a->explode);
    case DREVPARAM_MAXHEALTH:
        return drevThing_ParamNonNegative(t, &a->maxHealth);
    case DREVPARAM_EYEOFFSET:
        return drevThing_ParamVector(t, &a->eyeOffset);
    case DREVPARAM_MINHEADPITCH:
        return drevThing_ParamFloat(t, &a->minHeadPitch);
    case DREVPARAM_MAXHEADPITCH:
        return drevThing_ParamFloat(t, &a->maxHeadPitch);
    case DREVPARAM_FIREOFFSET:
        return drevThing_ParamVector(t, &a->fireOffset);
    case DREVPARAM_LIGHTOFFSET:
        return drevActor_SetLightFlag(drevThing_ParamVector(t, &a->lightOffset), thing);
    case DREVPARAM_LIGHTINTENSITY:
        return drevActor_SetLightFlag(drevThing_ParamFloat(t, &a->lightIntensity), thing);
    // These three entries feed the deflection fields read by drevActor_InCone and
    // drevActor_Deflect.
    case DREVPARAM_ERROR:
        return drevThing_ParamFloat(t, &a->deflectError);
    case DREVPARAM_FOV:
        return drevThing_ParamFloat(t, &a->deflectCone);
    case DREVPARAM_CHANCE:
        return drevThing_ParamFloat(t, &a->deflectChance);
    // An unknown id is not taken, which lets the caller try another parser.
    default:
        return 0;
    }
}

void drevActor_ReapplyTemplate(drevThingRec* thing, const drevThingRec* templ)
{
    if (!thing || !templ)
        return;
    drevPlayerRec* player = thing->actor.player;
    // The whole actor part is copied, but the player pointer is kept from the thing.
    thing->actor = templ->actor;
    thing->actor.player = player;
    // A path's frames belong to the thing that holds them; only the
    // physics part is copied whole.
    if (templ->moveType == DREVTHING_MOVE_PHYSICS && thing->moveType == DREVTHING_MOVE_PHYSICS)
        thing->physics = templ->physics;
    thing->classCog = templ->classCog;
}
