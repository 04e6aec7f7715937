// Weapon things: their template parameters, the per-frame tick, rays that
// resolve along a line at once, projectiles flying under physics, their
// hits, bounces, sticking and explosions, and how a shooter fires.
#include "Gameplay/drevWeapon.h"

#include <cmath>
#include <cstdio>

#include "Engine/drevActor.h"
#include "Engine/drevCamera.h"
#include "Engine/drevCollide.h"
#include "Engine/drevGameHooks.h"
#include "Engine/drevPhysics.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevSoundClass.h"
#include "Engine/drevSoundMixer.h"
#include "Engine/drevState.h"
#include "Gameplay/drevConsole.h"
#include "Platform/platRandom.h"
#include "Render/rendFace.h"
#include "Render/rendMaterial.h"
#include "Render/rendMatrix.h"
#include "Render/rendVector.h"
#include "World/drevMaterial.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"

namespace {

// Bits and sound modes used only by this file, named as the code uses them: thing and surface
// deflectors, the actor bit that swaps the flesh hit for the explosion, the item bit that stops
// weapons, and the two physics hold bits.
constexpr uint32_t THING_DEFLECTOR = 0x4;
constexpr uint32_t SURFACE_DEFLECTOR = 0x4000;
constexpr uint32_t ACTOR_EXPLODE_ON_HIT = 0x100;
constexpr uint32_t ITEM_WEAPONS_HIT = 0x10;
constexpr uint32_t PHYS_HELD = 0x1;
constexpr uint32_t PHYS_STUCK = 0x400000;
constexpr uint32_t DEBUG_TRACK_SHOTS = 0x40;
constexpr int SOUND_FLY = 1;
constexpr int SOUND_ARMED = 2;
constexpr int SOUND_STICK = 46;
constexpr int SOUND_BOUNCE = 49;
// MAX_BOUNCES caps every bounce. GRENADE_BOUNCES limits only the DREVWEAPON_BOUNCES bounces;
// deflector bounces are limited by MAX_BOUNCES alone.
constexpr int MAX_BOUNCES = 6;
constexpr int GRENADE_BOUNCES = 2;
constexpr uint32_t PRIMED_FUSE_MS = 550;
constexpr uint32_t DAMAGED_FUSE_MS = 250;

rendVector3 Add(const rendVector3& a, const rendVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
rendVector3 Sub(const rendVector3& a, const rendVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
rendVector3 Scale(const rendVector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(const rendVector3& a, const rendVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const rendVector3& a) { return std::sqrt(Dot(a, a)); }
rendVector3 Normalized(const rendVector3& a)
{
    float len = Length(a);
    // A zero vector comes back unchanged, so callers never divide by zero.
    return len > 0.0f ? Scale(a, 1.0f / len) : a;
}

// Divided by 32767. WanderStep maps the result to a signed turn with 2x − 1.
float Random01() { return (float)platRandom_Rand() / 32767.0f; }

bool IsActorOrPlayer(const drevThingRec* t) { return t->type == DREVTHING_ACTOR || t->type == DREVTHING_PLAYER; }

rendMatrix34 DefaultOrient()
{
    rendMatrix34 m;
    rendMatrix_Identity34(&m);
    return m;
}

// The look axis follows the velocity; right and up are rebuilt against the world up.
void FaceVelocity(drevThingRec* weapon)
{
    // A weapon that is not moving has no direction to face and keeps its orientation.
    if (Length(weapon->physics.vel) <= 0.0f)
        return;
    rendMatrix34 m;
    rendVector3 look = Normalized(weapon->physics.vel);
    rendMatrix_BuildFromLook(&m, &look);
    // Only the rotation is rebuilt; the weapon's translation is kept.
    m.pos = weapon->orient.pos;
    weapon->orient = m;
}

// The explosion or flesh-hit thing where the weapon ends; then the weapon goes.
void MakeAndDestroy(drevThingRec* weapon, drevThingRec* templ)
{
    // With no template or no sector nothing is made, but the weapon is still destroyed below.
    if (templ && weapon->sector) {
        drevThingRec* root = drevThing_GetRootParent(weapon);
        rendMatrix34 orient = DefaultOrient();
        drevThingRec* made = drevThing_Create(templ, &weapon->position, &orient, weapon->sector, root);
        if (made) {
            // Only things made from the local player's shots raise an AI noise, with radius 2.0 at
            // the made thing's position.
            if (root && root == drevPlayer_pLocalThing)
                drevGameHooks_calls.aiNoise(made->sector, &made->position, 2.0f, root);
            // A remote weapon's result is marked remote as well.
            if (weapon->flags & DREVTHING_REMOTE)
                made->flags |= DREVTHING_REMOTE;
        }
    }
    drevThing_Destroy(weapon);
}

float DecayedDamage(const drevThingWeapon& w, float distance)
{
    // Example: damage 50, rate 2 and a hit at distance 10 give 30 with DECAYS; a minDamage of 40
    // raises that to 40. Without DECAYS only the minDamage floor applies.
    float damage = w.damage;
    if (w.typeFlags & DREVWEAPON_DECAYS)
        damage -= distance * w.rate;
    return damage < w.minDamage ? w.minDamage : damage;
}

// A spacing that does not move the trail on lays no trail at all.
bool TrailSpacingUsable(float size) { return std::isfinite(size) && size > 0.0f; }

bool LaysTrail(const drevThingWeapon& w)
{
    // Checked once per ray in WalkRay. A zero or NaN spacing would stop the trail loops from
    // advancing.
    return (w.typeFlags & DREVWEAPON_TRAIL) && w.trail && TrailSpacingUsable(w.elementSize);
}

// A ray's end at a thing or a surface: the damage, the push, the explosion.
void RayHit(drevThingRec* weapon, drevCollideHit* hit, const rendVector3& dir, drevSectorRec* sector, bool bWandering)
{
    const drevThingWeapon& w = weapon->weapon;
    // A ray's damage decays with the hit distance, not with time.
    float damage = DecayedDamage(w, hit->distance);
    if (hit->flags & DREVHIT_THING) {
        drevThingRec* other = hit->thing;
        drevThing_Damage(other, weapon, damage, w.damageClass);
        // Physics things are pushed by the impulse, but items are pushed only by wandering rays.
        bool bPushed = other->moveType == DREVTHING_MOVE_PHYSICS && (bWandering || other->type != DREVTHING_ITEM);
        if (w.force != 0.0f && bPushed) {
            rendVector3 impulse = Scale(dir, w.force);
            drevPhysics_ApplyImpulse(other, &impulse);
        }
    } else {
        drevSurface_Damage(hit->surface, weapon, damage, (int)w.damageClass);
    }
    // The explosion is made at the hit point in the sector the walk has reached, not at the
    // weapon. WalkRay destroys the weapon afterwards.
    if (w.explode && sector) {
        rendVector3 at = Add(weapon->position, Scale(dir, hit->distance));
        rendMatrix34 orient = DefaultOrient();
        drevThing_Create(w.explode, &at, &orient, sector, drevThing_GetRootParent(weapon));
    }
}

drevSectorRec* BeyondCrossing(drevCollideHit* hit, drevSectorRec* sector)
{
    // A crossing through an adjoin moves the walk into the adjoined surface's sector; otherwise
    // the sector stays as it was.
    if (hit->surface && hit->surface->adjoin && hit->surface->adjoin->sector)
        return hit->surface->adjoin->sector;
    return sector;
}

void LayTrailThing(drevThingRec* weapon, const rendVector3& at, const rendMatrix34& orient, drevSectorRec* sector)
{
    // Trail things take orient's rotation but not its translation.
    rendMatrix34 o = orient;
    o.pos = {0.0f, 0.0f, 0.0f};
    drevThing_Create(weapon->weapon.trail, &at, &o, sector, drevThing_GetRootParent(weapon));
}

// The wandering trail's walker.
struct Wander {
    // The walker's position and orientation start at the weapon's own.
    rendVector3 p;
    rendMatrix34 o;
};

// q is the ray point at the walker's projection d. Inside trailCylRadius the walker turns randomly
// by up to trailRandAngle per axis. Outside it steers back, blending the ray direction with the
// direction to q by a random weight up to 0.5. Each step lays one element, then advances
// elementSize along the walker's look.
void WanderStep(drevThingRec* weapon, Wander& wd, const rendVector3& dir, float d, drevSectorRec* sector)
{
    const drevThingWeapon& w = weapon->weapon;
    rendVector3 q = Add(weapon->position, Scale(dir, d));
    rendVector3 off = Sub(q, wd.p);
    if (Length(off) <= w.trailCylRadius) {
        float a = w.trailRandAngle;
        rendVector3 turn = {(Random01() * 2.0f - 1.0f) * a, (Random01() * 2.0f - 1.0f) * a,
                            (Random01() * 2.0f - 1.0f) * a};
        rendMatrix_PostRotate(&wd.o, &turn);
        // A turn that leaves the walker facing backward resets it to the weapon's orientation, so
        // its projection on the ray keeps growing.
        if (Dot(wd.o.look, dir) < 0.0f)
            wd.o = weapon->orient;
    } else {
        float t = Random01() * 0.5f;
        rendVector3 look = Normalized(Add(Scale(dir, 1.0f - t), Scale(Normalized(off), t)));
        rendMatrix_BuildFromLook(&wd.o, &look);
    }
    drevSectorRec* at = sector;
    rendVector3 target = wd.p;
    // Finds the sector of the walker's point by tracing from the ray point. A failed trace falls
    // back to the ray's sector.
    drevSectorRec* reached = drevCollide_TraceSector(sector, &q, &target, 0.0f);
    if (reached)
        at = reached;
    LayTrailThing(weapon, wd.p, wd.o, at);
    wd.p = Add(wd.p, Scale(wd.o.look, w.elementSize));
}

void WalkRay(drevThingRec* weapon, bool bWandering)
{
    drevThingWeapon& w = weapon->weapon;
    rendVector3 dir = weapon->orient.look;
    drevSectorRec* sector = weapon->sector;
    bool bTrail = LaysTrail(w);
    // t is shared by every layUpTo call, so the straight trail continues where it stopped.
    // Example: spacing 2 and a crossing at 7 lay elements at 2, 4 and 6; the next call starts at
    // 8.
    float t = w.elementSize;
    Wander wd = {weapon->position, weapon->orient};
    auto layUpTo = [&](float limit) {
        if (!bTrail)
            return;
        if (!bWandering) {
            for (; t < limit; t += w.elementSize)
                LayTrailThing(weapon, Add(weapon->position, Scale(dir, t)), weapon->orient, sector);
            return;
        }
        // The projection only moves on while the walker keeps looking forward.
        for (int guard = 0; guard < 100000; guard++) {
            float d = Dot(Sub(wd.p, weapon->position), dir);
            if (!(d < limit))
                break;
            WanderStep(weapon, wd, dir, d, sector);
        }
    };
    bool bStopped = false;
    if (sector) {
        // Searches from the weapon along its look over the full range with the weapon's
        // collideSize as radius. Flag 0 keeps crossings among the hits.
        drevCollide_Search(sector, weapon, &weapon->position, &dir, w.range, weapon->collideSize, 0);
        while (drevCollideHit* hit = drevCollide_NextHit()) {
            // The trail is laid up to each hit before the hit is judged, so it also reaches
            // crossings and things the ray passes.
            layUpTo(hit->distance);
            if (hit->flags & DREVHIT_CROSSING) {
                sector = BeyondCrossing(hit, sector);
                continue;
            }
            if ((hit->flags & DREVHIT_THING) && drevWeapon_PassesThing(hit->thing))
                continue;
            // A hit that is neither a thing nor a surface is skipped.
            if (hit->flags & (DREVHIT_THING | DREVHIT_SURFACE)) {
                RayHit(weapon, hit, dir, sector, bWandering);
                bStopped = true;
                break;
            }
        }
        drevCollide_EndSearch();
        // A ray that was never stopped lays its trail out to the full range.
        if (!bStopped)
            layUpTo(w.range);
    }
    // Every ray weapon is destroyed here after a single walk, whether it stopped or had no sector.
    drevThing_Destroy(weapon);
}

} // namespace

// ---- Template parameters ---------------------------------------------------------------

namespace {

// Returns 1 whatever drevThing_ParamHex does with the text.
int WeaponHex(const stdTextFileArg* t, uint32_t* out)
{
    drevThing_ParamHex(t, out);
    return 1;
}

} // namespace

// Ids not listed here return 0; the float and template cases pass on their helpers' results.
int drevWeapon_ParseParam(const stdTextFileArg* t, drevThingRec* thing, int id)
{
    drevThingWeapon* w = &thing->weapon;
    switch (id) {
    case DREVPARAM_TYPEFLAGS:
        return WeaponHex(t, &w->typeFlags);
    case DREVPARAM_DAMAGECLASS:
        return WeaponHex(t, &w->damageClass);
    case DREVPARAM_DAMAGE:
        return drevThing_ParamFloat(t, &w->damage);
    case DREVPARAM_MINDAMAGE:
        return drevThing_ParamFloat(t, &w->minDamage);
    case DREVPARAM_EXPLODE:
        return drevThing_ParamTemplate(t, &w->explode);
    case DREVPARAM_FORCE:
        return drevThing_ParamFloat(t, &w->force);
    case DREVPARAM_RANGE:
        return drevThing_ParamFloat(t, &w->range);
    case DREVPARAM_RATE:
        return drevThing_ParamFloat(t, &w->rate);
    case DREVPARAM_ELEMENTSIZE:
        return drevThing_ParamFloat(t, &w->elementSize);
    case DREVPARAM_TRAILTHING:
        return drevThing_ParamTemplate(t, &w->trail);
    case DREVPARAM_TRAILCYLRADIUS:
        return drevThing_ParamFloat(t, &w->trailCylRadius);
    case DREVPARAM_TRAILRANDANGLE:
        return drevThing_ParamFloat(t, &w->trailRandAngle);
    case DREVPARAM_FLESHHIT:
        return drevThing_ParamTemplate(t, &w->fleshHit);
    default:
        return 0;
    }
}

// ---- Tick, rays, expiry and damage -----------------------------------------------------

void drevWeapon_FireRay(drevThingRec* weapon) { WalkRay(weapon, false); }
void drevWeapon_FireWanderingRay(drevThingRec* weapon) { WalkRay(weapon, true); }

// Ray weapons fire on their tick and are destroyed by the walk. The wandering flag is tested
// first, so a weapon with both flags walks as a wandering ray.
void drevWeapon_Tick(drevThingRec* weapon, float frameSecs)
{
    drevThingWeapon& w = weapon->weapon;
    if (w.typeFlags & DREVWEAPON_WANDERING_RAY) {
        drevWeapon_FireWanderingRay(weapon);
        return;
    }
    if (w.typeFlags & DREVWEAPON_RAY) {
        drevWeapon_FireRay(weapon);
        return;
    }
    // A projectile's damage decays with time. Example: 50 at rate 10 over a 0.1 s frame becomes
    // 49, and never goes below minDamage.
    if ((w.typeFlags & DREVWEAPON_DECAYS) && w.damage > w.minDamage) {
        w.damage -= w.rate * frameSecs;
        if (w.damage < w.minDamage)
            w.damage = w.minDamage;
    }
    // Adding the thing's index spreads noisy weapons across frames; each raises the AI projectile
    // alert on every eighth frame.
    if ((w.typeFlags & DREVWEAPON_NOISY) && ((uint32_t)weapon->index + drevMain_frameCount) % 8 == 0)
        drevGameHooks_calls.aiProjectile(weapon->sector, &weapon->position, 2.0f, weapon);
}

void drevWeapon_ExpireImpl(drevThingRec* weapon)
{
    const drevThingWeapon& w = weapon->weapon;
    // Without EXPLODE_ON_EXPIRY the weapon is destroyed and nothing is made.
    MakeAndDestroy(weapon, (w.typeFlags & DREVWEAPON_EXPLODE_ON_EXPIRY) ? w.explode : nullptr);
}

void drevWeapon_DamagedImpl(drevThingRec* weapon, drevThingRec*, float damage)
{
    // The damage must be above 1; a NaN fails this test too.
    if (!(weapon->weapon.typeFlags & DREVWEAPON_EXPLODE_WHEN_DAMAGED) || !(damage > 1.0f))
        return;
    // Shortens the fuse to 250 ms but never lengthens a shorter one. A lifetime of 0 also gets the
    // fuse.
    if (weapon->lifetimeMs == 0 || weapon->lifetimeMs > DAMAGED_FUSE_MS)
        weapon->lifetimeMs = DAMAGED_FUSE_MS;
}

// Both public entries forward through drevWeapon_calls so tests can replace them.
void drevWeapon_Expire(drevThingRec* weapon) { drevWeapon_calls.expire(weapon); }
void drevWeapon_Damaged(drevThingRec* weapon, drevThingRec* source, float damage)
{
    drevWeapon_calls.damaged(weapon, source, damage);
}

// ---- Hits ------------------------------------------------------------------------------

namespace {

bool MayBounce(drevThingRec* weapon)
{
    // Post-increment: the first six calls return true, and each call counts even if the caller
    // then gives up.
    return weapon->weapon.bounceCount++ < (uint32_t)MAX_BOUNCES;
}

void StickTo(drevThingRec* weapon, drevThingRec* target)
{
    drevPhysics_ResetMotion(weapon);
    drevThing_AttachToThing(weapon, target);
    weapon->attach.flags |= DREVTHING_ATTACH_RIGID;
    weapon->physics.physflags |= PHYS_HELD;
}

int HitActor(drevThingRec* weapon, drevThingRec* other, drevCollideHit* hit, int bReverse)
{
    drevThingWeapon& w = weapon->weapon;
    // The local player can deflect only once drevWeapon_state.nextFireTime has passed; every other
    // actor is always ready.
    bool bLocalReady = other != drevPlayer_pLocalThing || drevWeapon_state.nextFireTime <= drevClock.totalSecs;
    if ((other->actor.typeFlags & DREVACTOR_DEFLECTS) && (w.typeFlags & DREVWEAPON_DEFLECTABLE) &&
        !(other->flags & (DREVTHING_DEAD | DREVTHING_REMOVED)) && bLocalReady &&
        drevActor_Deflect(weapon, other, hit))
        return 1;
    // A weapon without damage that neither flesh-hits nor sticks gets no collision response from
    // actors.
    if (w.damage == 0.0f && !(w.typeFlags & (DREVWEAPON_FLESH_HIT | DREVWEAPON_STICK_TO_FLESH)))
        return 0;
    // The default response must accept the contact before any damage or effect is applied.
    if (!drevCollide_DefaultThingResponse(weapon, other, hit, bReverse))
        return 0;
    if (w.damage != 0.0f)
        drevThing_Damage(other, weapon, w.damage, w.damageClass);
    if (w.typeFlags & DREVWEAPON_FLESH_HIT) {
        // Actors with the explode-on-hit bit get the explosion template; all others get the
        // flesh-hit template.
        MakeAndDestroy(weapon, (other->actor.typeFlags & ACTOR_EXPLODE_ON_HIT) ? w.explode : w.fleshHit);
    } else if (w.typeFlags & DREVWEAPON_STICK_TO_FLESH) {
        StickTo(weapon, other);
    }
    return 1;
}

} // namespace

int drevWeapon_PassesThing(const drevThingRec* other)
{
    return other->type == DREVTHING_ITEM && !(other->item.typeFlags & ITEM_WEAPONS_HIT);
}

int drevWeapon_HitThing(drevThingRec* weapon, drevThingRec* other, drevCollideHit* hit, int bReverse)
{
    drevThingWeapon& w = weapon->weapon;
    // Checks run in a fixed order: passing items, priming, bounces, actors, reverse cog contacts,
    // damage, impact explosion, sticking, then the default response.
    if (drevWeapon_PassesThing(other))
        return 0;
    // The first contact arms a primed weapon, unless it is a reverse contact with a cog thing.
    // Arming swaps to explode-on-expiry, zeroes moveSize, starts the 550 ms fuse and plays the
    // armed sound; it returns 0, so no response is made.
    if (w.typeFlags & DREVWEAPON_PRIMED) {
        if (other->type == DREVTHING_COG && bReverse)
            return 0;
        w.typeFlags = (w.typeFlags & ~DREVWEAPON_PRIMED) | DREVWEAPON_EXPLODE_ON_EXPIRY;
        weapon->moveSize = 0.0f;
        weapon->lifetimeMs = PRIMED_FUSE_MS;
        drevSoundClass_PlayModeFirst(weapon, SOUND_ARMED);
        return 0;
    }
    bool bDeflects = (w.typeFlags & DREVWEAPON_DEFLECTABLE) && (other->flags & THING_DEFLECTOR);
    // The bounces flag bounces only off cog things, and only before the second bounce.
    bool bGrenade = other->type == DREVTHING_COG && (w.typeFlags & DREVWEAPON_BOUNCES) &&
                    w.bounceCount < (uint32_t)GRENADE_BOUNCES;
    if ((bDeflects || bGrenade) && MayBounce(weapon)) {
        // The velocity is saved before the default response can change it, then reflected about
        // the normal. Example: v (0,0,−4), n (0,0,1) gives vn −4 and a new v of (0,0,4).
        rendVector3 v = weapon->physics.vel;
        if (!drevCollide_DefaultThingResponse(weapon, other, hit, bReverse))
            return 0;
        float vn = Dot(v, hit->normal);
        weapon->physics.vel = Sub(v, Scale(hit->normal, bReverse ? -2.0f * vn : 2.0f * vn));
        FaceVelocity(weapon);
        drevSoundClass_PlayModeRandom(weapon, SOUND_BOUNCE);
        // After its first bounce the weapon is no longer fresh.
        w.typeFlags &= ~DREVWEAPON_FRESH;
        return 1;
    }
    if (IsActorOrPlayer(other))
        return HitActor(weapon, other, hit, bReverse);
    if (other->type == DREVTHING_COG && bReverse)
        return 0;
    if (w.damage != 0.0f)
        drevThing_Damage(other, weapon, w.damage, w.damageClass);
    if (w.typeFlags & DREVWEAPON_EXPLODE_ON_IMPACT) {
        MakeAndDestroy(weapon, w.explode);
        return 1;
    }
    // A sticky weapon stops, swaps its fly sound for the stick sound, zeroes both sizes, and
    // attaches rigidly and held with its up vector along the hit normal.
    if (w.typeFlags & DREVWEAPON_STICKY) {
        drevPhysics_ResetMotion(weapon);
        drevSoundClass_StopMode(weapon, SOUND_FLY);
        drevSoundClass_PlayModeFirst(weapon, SOUND_STICK);
        weapon->collideSize = weapon->moveSize = 0.0f;
        drevThing_AttachToThing(weapon, other);
        drevPhysics_AlignUpVector(weapon, &hit->normal, 0.0f);
        weapon->attach.flags |= DREVTHING_ATTACH_RIGID;
        weapon->physics.physflags |= PHYS_HELD;
        return 1;
    }
    return drevCollide_DefaultThingResponse(weapon, other, hit, bReverse);
}

namespace {

void TrackShot(drevSurfaceRec* surface)
{
    const rendMaterial* material = surface->face.material;
    char line[256];
    // snprintf cuts the line to fit 256 bytes. A surface with no sector prints −1, and a missing
    // material prints "none".
    snprintf(line, sizeof(line), "Weapon hit surface %d, sector %d, material '%s'.\n", (int)surface->index,
             surface->sector ? (int)surface->sector->index : -1, material ? material->name : "none");
    drevConsole_Print(line);
}

} // namespace

int drevWeapon_HitSurface(drevThingRec* weapon, drevSurfaceRec* surface, drevCollideHit* hit)
{
    // Only weapons moving under physics handle surface hits; all others return 0.
    if (weapon->moveType != DREVTHING_MOVE_PHYSICS)
        return 0;
    drevThingWeapon& w = weapon->weapon;
    if (drevGameState[DREVGAME_DEBUG] & DEBUG_TRACK_SHOTS)
        TrackShot(surface);
    // Sky surfaces destroy the weapon with no explosion and no damage.
    if (surface->flags & (DREVSURFACE_HORIZON_SKY | DREVSURFACE_CEILING_SKY)) {
        drevThing_Destroy(weapon);
        return 1;
    }
    bool bDeflects = (w.typeFlags & DREVWEAPON_DEFLECTABLE) && (surface->flags & SURFACE_DEFLECTOR);
    // Off surfaces the bounces flag works on any surface, again only before the second bounce.
    bool bGrenade = (w.typeFlags & DREVWEAPON_BOUNCES) && w.bounceCount < (uint32_t)GRENADE_BOUNCES;
    if ((bDeflects || bGrenade) && MayBounce(weapon)) {
        // The bouncy flag is forced on for the response and then set back to its earlier state.
        // Other flags the response changed are kept.
        uint32_t saved = weapon->physics.physflags;
        weapon->physics.physflags |= DREVPHYS_BOUNCY;
        drevCollide_DefaultSurfaceResponse(weapon, surface, hit);
        weapon->physics.physflags = (weapon->physics.physflags & ~DREVPHYS_BOUNCY) | (saved & DREVPHYS_BOUNCY);
        FaceVelocity(weapon);
        w.typeFlags &= ~DREVWEAPON_FRESH;
        drevSoundClass_PlayModeRandom(weapon, SOUND_BOUNCE);
        return 1;
    }
    // Damage applies before the checks below, even when the weapon neither explodes nor sticks.
    if (w.damage != 0.0f)
        drevSurface_Damage(surface, weapon, w.damage, (int)w.damageClass);
    if ((w.typeFlags & DREVWEAPON_EXPLODE_ON_IMPACT) ||
        ((w.typeFlags & DREVWEAPON_FLOOR_EXPLODES) && (surface->flags & DREVSURFACE_FLOOR))) {
        MakeAndDestroy(weapon, w.explode);
        return 1;
    }
    // Surface sticking runs the response first, plays no stick sound, and marks the weapon stuck
    // rather than held and rigid.
    if (w.typeFlags & DREVWEAPON_STICKY) {
        drevCollide_DefaultSurfaceResponse(weapon, surface, hit);
        drevPhysics_ResetMotion(weapon);
        drevSoundClass_StopMode(weapon, SOUND_FLY);
        weapon->collideSize = weapon->moveSize = 0.0f;
        drevThing_AttachToSurface(weapon, surface, 1);
        drevPhysics_AlignUpVector(weapon, &hit->normal, 0.0f);
        weapon->physics.physflags |= PHYS_STUCK;
        return 1;
    }
    return drevCollide_DefaultSurfaceResponse(weapon, surface, hit);
}
