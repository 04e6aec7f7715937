// Blades: set-up, the per-tick growth and light, the sweep of each blade
// between two ticks with its sub-steps, hits, blocks and sparks, and arming.
#include "Main/qxBlade.h"

#include <cstring>

#include "Cog/drevCog.h"
#include "Engine/drevCollide.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevSoundClass.h"
#include "Engine/drevState.h"
#include "Gameplay/drevWeapon.h"
#include "Main/qxMainState.h"
#include "Main/qxPlayer.h"
#include "Render/rendModel.h"
#include "Render/rendPolyline.h"
#include "Render/rendPuppet.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"

// Goes through qxBlade_calls, so whichever function sits in that entry plays the deflection sound.
drevSoundChannel* qxBlade_pPlayModeRandom(drevThingRec* thing, int mode)
{
    return qxBlade_calls.playModeRandom(thing, mode);
}

namespace {

// hookWord is stored signed; these helpers do their bit operations on it as unsigned.
uint32_t Hook(const drevThingRec* thing) { return (uint32_t)thing->hookWord; }
void SetHook(drevThingRec* thing, uint32_t bits) { thing->hookWord = (int32_t)(Hook(thing) | bits); }
void ClearHook(drevThingRec* thing, uint32_t bits) { thing->hookWord = (int32_t)(Hook(thing) & ~bits); }

// Null for a null thing or for one without player info; every public call below returns early on
// null.
qxPlayerInfo* Info(drevThingRec* thing) { return thing ? static_cast<qxPlayerInfo*>(thing->playerInfo) : nullptr; }

// Only these types have the thing->actor fields (light, flags, head angles) that the helpers below
// touch.
bool IsCreature(const drevThingRec* thing)
{
    return thing->type == DREVTHING_ACTOR || thing->type == DREVTHING_PLAYER;
}

rendVector3 Along(const rendVector3& base, const rendVector3& dir, float dist)
{
    return {base.x + dir.x * dist, base.y + dir.y * dist, base.z + dir.z * dist};
}

// Blends directions as well as positions, and the blended direction is not renormalized.
rendVector3 Lerp(const rendVector3& a, const rendVector3& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The wielder's light follows the blade: its intensity scales with the length.
void SetWielderLight(drevThingRec* thing, float light)
{
    if (IsCreature(thing))
        thing->actor.lightIntensity = light;
}

// The light offset is kept in the wielder's frame, as the world renderer reads it.
void PlaceWielderLight(drevThingRec* thing, const rendVector3& tip)
{
    if (!IsCreature(thing))
        return;
    const rendVector3 rel = {tip.x - thing->position.x, tip.y - thing->position.y, tip.z - thing->position.z};
    // The world offset from the wielder to the tip is turned into the wielder's own frame by the
    // inverse of its orientation.
    rendMatrix_InverseRotateVector(&thing->actor.lightOffset, &rel, &thing->orient);
}

// A linear scan over at most QXBLADE_MAX_HITS entries; together with HasSurface it lets each thing
// or surface be hit once until the lists are cleared.
bool HasThing(const qxBladeCollision& c, const drevThingRec* thing)
{
    for (uint32_t i = 0; i < c.numThingsHit; i++)
        if (c.aThingsHit[i] == thing)
            return true;
    return false;
}

bool HasSurface(const qxBladeCollision& c, const drevSurfaceRec* surface)
{
    for (uint32_t i = 0; i < c.numSurfacesHit; i++)
        if (c.aSurfacesHit[i] == surface)
            return true;
    return false;
}

// Runs on qxBlade_EnableCollision and on a RESET_HITS hook, which opens every target to another
// hit.
void ClearHits(qxBladeCollision* c)
{
    c->numThingsHit = 0;
    c->numSurfacesHit = 0;
    memset(c->aThingsHit, 0, sizeof c->aThingsHit);
    memset(c->aSurfacesHit, 0, sizeof c->aSurfacesHit);
}

// The defender's look turned by its head pitch, against the way to the hit.
bool IsBlocked(drevThingRec* wielder, drevThingRec* defender, const rendVector3& point)
{
    // Three tests must all pass, in this order. The hit must lie inside the cone, where a
    // deflectCone of 0.5 means within 60 degrees of the look. Then a roll must fall under
    // deflectChance. Finally the wielder must not be unblockable. The roll is drawn only when the
    // hit is inside the cone.
    rendVector3 toHit = {point.x - defender->position.x, point.y - defender->position.y,
                         point.z - defender->position.z};
    rendVector3 d;
    rendVector_Normalize3(&d, &toHit);
    rendMatrix34 head = defender->orient;
    // Only the head's pitch is applied, pre-rotated so that it turns about the defender's own
    // axis.
    const rendVector3 pitch = {defender->actor.headAngles.x, 0.0f, 0.0f};
    rendMatrix_PreRotate(&head, &pitch);
    rendVector3 look;
    rendVector_Normalize3(&look, &head.look);
    if (rendVector_Dot3(&look, &d) < defender->actor.deflectCone)
        return false;
    if (qxPlayer_Rand01() >= defender->actor.deflectChance)
        return false;
    return !(wielder->actor.typeFlags & QXACTOR_UNBLOCKABLE);
}

void HitThing(drevThingRec* wielder, qxPlayerInfo* info, drevThingRec* target, drevSectorRec* sector,
              const rendVector3& point)
{
    qxBladeCollision& c = info->collision;
    // Wall sparks come before the repeat check, so a thing that was already hit still sparks,
    // subject only to the spark rate limit.
    if (!(IsCreature(target) && (target->actor.typeFlags & QXACTOR_SPARKS_LIKE_WALL) == 0))
        qxBlade_SpawnSpark(wielder, info, info->wallSparks, sector, &point);
    if (c.numThingsHit >= QXBLADE_MAX_HITS || HasThing(c, target))
        return;
    // A block deals no damage but is still recorded below, so the same swing cannot hit that
    // defender again.
    if (IsCreature(target) && (target->actor.typeFlags & QXACTOR_CAN_BLOCK) && IsBlocked(wielder, target, point)) {
        qxBlade_pPlayModeRandom(wielder, QXBLADE_SOUND_DEFLECTED);
        const int submode = qxPlayer_Rand01() < 0.5f ? QXBLADE_SUBMODE_BLOCK : QXBLADE_SUBMODE_BLOCK2;
        drevPuppet_PlayMode(target, submode, nullptr);
        qxBlade_SpawnSpark(wielder, info, info->blockSparks, sector, &point);
        drevCog_SendToThing(target, wielder, DREVCOG_MSG_BLOCKED);
    } else {
        qxBlade_SpawnSpark(wielder, info, info->bloodSparks, sector, &point);
        drevThing_Damage(target, wielder, c.damage, QXBLADE_DAMAGE_CLASS);
    }
    c.aThingsHit[c.numThingsHit++] = target;
}

void HitSurface(drevThingRec* wielder, qxPlayerInfo* info, drevSurfaceRec* surface, drevSectorRec* sector,
                const rendVector3& point)
{
    qxBladeCollision& c = info->collision;
    // Every contact may spark, but a surface takes damage once until the hits are cleared.
    qxBlade_SpawnSpark(wielder, info, info->wallSparks, sector, &point);
    if (c.numSurfacesHit >= QXBLADE_MAX_HITS || HasSurface(c, surface))
        return;
    drevSurface_Damage(surface, wielder, c.damage, QXBLADE_DAMAGE_CLASS);
    c.aSurfacesHit[c.numSurfacesHit++] = surface;
}

} // namespace

// Setting up again keeps the current length, so a lit blade stays the same length across the
// rebuild. The old render contents are freed before the polyline is zeroed and initialised.
void qxBlade_SetupBlade(drevThingRec* thing, const char* edgeMaterial, const char* tipMaterial, float baseRadius,
                        float tipRadius, float fullLength, drevThingRec* wallSparks, drevThingRec* bloodSparks,
                        drevThingRec* blockSparks)
{
    qxPlayerInfo* info = Info(thing);
    if (!info)
        return;
    float kept = 0.0f;
    if (info->bladeObj.pObject) {
        kept = info->bladePolyline.length;
        rendThing_FreeContents(&info->bladeObj);
        rendPolyline_FreeContents(&info->bladePolyline);
        info->bladeObj.pObject = nullptr;
    }
    memset(&info->bladePolyline, 0, sizeof info->bladePolyline);
    // A material that does not load leaves a blade without that face; it is still a blade.
    rendPolyline_Init(&info->bladePolyline, "Blade", edgeMaterial, tipMaterial, kept, baseRadius, tipRadius, 4, 0, 0,
                      0.0f);
    rendThing_Init(&info->bladeObj, thing);
    rendThing_SetPolyline(&info->bladeObj, &info->bladePolyline);
    info->wallSparks = wallSparks;
    info->bloodSparks = bloodSparks;
    info->blockSparks = blockSparks;
    info->fullBladeLength = fullLength;
}

// Without player info, only BLADE_ON is cleared. Extending is checked before retracting: a dead
// wielder's blade that is still growing first reaches full length, and it starts retracting on the
// tick after EXTENDING clears.
void qxBlade_Tick(drevThingRec* thing, float frameSecs)
{
    qxPlayerInfo* info = Info(thing);
    if (!info) {
        if (thing)
            ClearHook(thing, QXHOOK_BLADE_ON);
        return;
    }
    if ((thing->flags & DREVTHING_DEAD) || thing->type == DREVTHING_CORPSE)
        SetHook(thing, QXHOOK_RETRACTING);

    float& length = info->bladePolyline.length;
    const float full = info->fullBladeLength;
    if (Hook(thing) & QXHOOK_EXTENDING) {
        // Length moves by frameSecs × QXBLADE_GROWTH_RATE per tick and is clamped at the ends.
        // Light follows the fraction of full length, so half length gives half of
        // QXBLADE_FULL_LIGHT. A full length of zero or less is kept out of the division.
        length += frameSecs * QXBLADE_GROWTH_RATE;
        ClearHook(thing, QXHOOK_RETRACTING);
        SetWielderLight(thing, full > 0.0f ? length / full * QXBLADE_FULL_LIGHT : QXBLADE_FULL_LIGHT);
        if (length >= full) {
            length = full;
            SetWielderLight(thing, QXBLADE_FULL_LIGHT);
            ClearHook(thing, QXHOOK_EXTENDING);
        }
    } else if (Hook(thing) & QXHOOK_RETRACTING) {
        length -= frameSecs * QXBLADE_GROWTH_RATE;
        ClearHook(thing, QXHOOK_EXTENDING);
        SetWielderLight(thing, full > 0.0f ? length / full * QXBLADE_FULL_LIGHT : 0.0f);
        if (length <= 0.0f) {
            length = 0.0f;
            SetWielderLight(thing, 0.0f);
            ClearHook(thing, QXHOOK_BLADE_ON | QXHOOK_RETRACTING);
        }
    } else if (Hook(thing) & QXHOOK_EXTEND_AT_ONCE) {
        length = full;
        SetWielderLight(thing, QXBLADE_FULL_LIGHT);
        ClearHook(thing, QXHOOK_EXTENDING | QXHOOK_RETRACTING);
        SetHook(thing, QXHOOK_BLADE_ON);
    }

    const drevPuppetClass* cls = thing->puppetClass;
    if (!cls)
        return;
    // Blade 0 is always swept when its joint exists. Blade 1 is swept only with the SECOND_BLADE
    // hook. The index picks each blade's stored pose and validity bit.
    if (cls->joints[QXBLADE_JOINT_FIRST] >= 0)
        qxBlade_Sweep(thing, info, 0, cls->joints[QXBLADE_JOINT_FIRST], frameSecs);
    if ((Hook(thing) & QXHOOK_SECOND_BLADE) && cls->joints[QXBLADE_JOINT_SECOND] >= 0)
        qxBlade_Sweep(thing, info, 1, cls->joints[QXBLADE_JOINT_SECOND], frameSecs);
}

void qxBlade_Sweep(drevThingRec* thing, qxPlayerInfo* info, int blade, int node, float frameSecs)
{
    rendMatrix34 world = thing->orient;
    world.pos = thing->position;
    // Node matrices are rebuilt here only in the escape menu state; otherwise the render object's
    // current ones are read.
    if (qxMainState_GetState() == QXSTATE_ESCAPE_MENU)
        rendPuppet_BuildNodeMatrices(&thing->renderObj, &world);
    rendMatrix34 pose;
    if (!rendModel_GetNodeMatrix(&thing->renderObj, &world, node, &pose))
        return;
    const rendVector3 base = pose.pos;
    const rendVector3 dir = pose.look;
    // The light is placed every tick, even when the blade does not collide.
    PlaceWielderLight(thing, Along(base, dir, info->bladePolyline.length));

    qxBladeCollision& c = info->collision;
    if (Hook(thing) & QXHOOK_RESET_HITS) {
        ClearHook(thing, QXHOOK_RESET_HITS);
        ClearHits(&c);
    }
    if (!(Hook(thing) & QXHOOK_BLADE_COLLIDES) || !c.active)
        return;

    const int32_t bladeBit = 1 << blade;
    // Long frames are split into sub-steps between the last pose and this one. Example: a step of
    // 0.25 sweeps at t = 0.25, 0.5 and 0.75, and the final pose makes four sweeps. No sub-steps
    // run without a stored pose for this blade.
    if (frameSecs > QXBLADE_SUBSTEP_SECS && (c.prevPoseValid & bladeBit)) {
        const rendMatrix34& prev = c.aPrevPose[blade];
        const float step = QXBLADE_SUBSTEP_SECS / frameSecs;
        for (float t = step; t < 1.0f; t += step) {
            const rendVector3 subBase = Lerp(prev.pos, base, t);
            const rendVector3 subDir = Lerp(prev.look, dir, t);
            qxBlade_SweepStep(thing, info, &subBase, &subDir);
        }
    }
    qxBlade_SweepStep(thing, info, &base, &dir);
    // Kept for the next tick's sub-steps; enabling or disabling collision clears the bit.
    c.aPrevPose[blade] = pose;
    c.prevPoseValid |= bladeBit;
}

void qxBlade_SweepStep(drevThingRec* thing, qxPlayerInfo* info, const rendVector3* base, const rendVector3* dir)
{
    rendVector3 to = *base;
    // Finds the sector holding the blade base by tracing from the wielder's position. Without one,
    // nothing is swept.
    drevSectorRec* sector = drevCollide_TraceSector(thing->sector, &thing->position, &to, 0.0f);
    if (!sector)
        return;
    // The search length is the collision reach set by qxBlade_EnableCollision, not the drawn blade
    // length.
    drevCollide_Search(sector, thing, base, dir, info->collision.reach, 0.0f, 0);
    while (drevCollideHit* hit = drevCollide_NextHit()) {
        // Crossing hits only track the sector the sweep has reached, which is where sparks get
        // spawned.
        if (hit->flags & DREVHIT_CROSSING) {
            if (hit->surface && hit->surface->adjoin && hit->surface->adjoin->sector)
                sector = hit->surface->adjoin->sector;
            continue;
        }
        if ((hit->flags & DREVHIT_THING) && hit->thing) {
            drevThingRec* target = hit->thing;
            if (drevWeapon_PassesThing(target) || target->type == DREVTHING_EXPLOSION ||
                target->type == DREVTHING_PARTICLE)
                continue;
            HitThing(thing, info, target, sector, Along(*base, *dir, hit->distance));
            // The first thing or surface struck ends the step, so each step lands at most one hit.
            break;
        }
        if ((hit->flags & DREVHIT_SURFACE) && hit->surface) {
            // The surface point is pulled back along the blade so the spark appears in front of
            // the surface.
            HitSurface(thing, info, hit->surface, sector,
                       Along(*base, *dir, hit->distance - QXBLADE_SURFACE_PULLBACK));
            break;
        }
    }
    drevCollide_EndSearch();
}

void qxBlade_SpawnSpark(drevThingRec* thing, qxPlayerInfo* info, drevThingRec* templateThing,
                        drevSectorRec* sector, const rendVector3* point)
{
    qxBladeCollision& c = info->collision;
    const uint32_t now = drevClock.totalMs;
    // One limit is shared by wall, blood and block sparks. The timer moves only when a spark is
    // really created. A null template spawns nothing and leaves the timer as it is.
    if (now < c.lastSparkMs + QXBLADE_SPARK_MS || !templateThing)
        return;
    rendMatrix34 identity;
    rendMatrix_Identity34(&identity);
    drevThingRec* spark = drevThing_Create(templateThing, point, &identity, sector, thing);
    if (!spark)
        return;
    spark->creator = thing;
    spark->creatorSerial = thing->serial;
    c.lastSparkMs = now;
}

// Resets the spark timer, the hit lists and the stored poses, so the first sweep does not sub-step
// from a pose taken before collision was on.
void qxBlade_EnableCollision(drevThingRec* thing, float damage, float reach, float spare)
{
    qxPlayerInfo* info = Info(thing);
    if (!info)
        return;
    qxBladeCollision& c = info->collision;
    c.active = 1;
    c.damage = damage;
    c.reach = reach;
    c.spare = spare;
    c.lastSparkMs = 0;
    ClearHits(&c);
    c.prevPoseValid = 0;
}

// The hit lists are left as they are; the next qxBlade_EnableCollision clears them.
void qxBlade_DisableCollision(drevThingRec* thing)
{
    qxPlayerInfo* info = Info(thing);
    if (!info)
        return;
    info->collision.active = 0;
    info->collision.prevPoseValid = 0;
}
