// How a shooter fires: the fire position, auto-aim, aim error, the catch-up
// of rapid fire, the projectile's creation, its warning and its noise.
#include <cmath>
#include <cstring>

#include "Ai/drevAI.h"
#include "Ai/drevAIAwareness.h"
#include "Engine/drevCamera.h"
#include "Engine/drevCollide.h"
#include "Engine/drevPhysics.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevSoundMixer.h"
#include "Engine/drevState.h"
#include "Gameplay/drevPlayer.h"
#include "Gameplay/drevWeapon.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetThing.h"
#include "Render/rendMatrix.h"
#include "Render/rendVector.h"
#include "World/drevThing.h"

namespace {

// Turns atan2's radians into degrees so that TooSteep can add the template's launch elevation to
// the frame's extracted pitch and compare the sum with MAX_ELEVATION.
constexpr float RAD_TO_DEG = 57.29577951308232f;
constexpr float MAX_ELEVATION = 80.0f;
// A lead of MIN_LEAD seconds or less gets no physics pre-step in drevWeapon_CreateProjectile, so a
// first rapid shot with lead 0 starts exactly at the fire position.
constexpr float MIN_LEAD = 0.02f;
// WarnTarget looks ahead three seconds of travel, capped here: a speed of 1 searches 3 units, a
// speed of 4 searches 5 rather than 12.
constexpr float WARN_MAX_DISTANCE = 5.0f;
constexpr uint32_t AI_EVENT_INCOMING = 0x1000;
constexpr int AWARE_SHOT = 1;
// The size of the auto-aim candidate array; the count the AI search returns is clamped to it
// before the array is read.
constexpr int MAX_AIM_TARGETS = 16;
constexpr uint32_t AIM_TYPE_MASK = 0x404;
constexpr uint32_t ACTOR_NOT_A_TARGET = 0x100000;
constexpr uint32_t FIRE_SOUND_FLAGS = 0x180;

float Dot(const rendVector3& a, const rendVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const rendVector3& a) { return std::sqrt(Dot(a, a)); }
rendVector3 Sub(const rendVector3& a, const rendVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
rendVector3 Scale(const rendVector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

bool IsActorOrPlayer(const drevThingRec* t) { return t->type == DREVTHING_ACTOR || t->type == DREVTHING_PLAYER; }
bool NetMessagesOn() { return (drevNetMsg_outputMask & DREVNETMSG_OUT_NETWORK) != 0; }

// Tells the other machines about a shot; the projectile's id lets them match
// the one they create, and a script's user data goes with it only when given.
void SendShot(drevThingRec* shooter, drevThingRec* shot, drevThingRec* templ, const rendVector3* direction,
              const rendVector3* firePos, drevSoundRec* sound, int submode, float scale, uint32_t fireFlags,
              float leadSecs, float* userData)
{
    // The projectile's netId goes as an int; a null userData sends no user data.
    drevNetThing_SendFire(shooter, templ, direction, firePos, sound, submode, scale, fireFlags, leadSecs,
                          (int)shot->netId, -1, DREVNETMSG_OUT_NETWORK, userData);
}
bool Multiplayer() { return (drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER) != 0; }

// Moves a thing by a vector with collision.
void MoveBy(drevThingRec* thing, const rendVector3& v)
{
    // A zero-length move returns early, which also keeps the division by len below from dividing
    // by zero.
    float len = Length(v);
    if (len <= 0.0f)
        return;
    rendVector3 dir = Scale(v, 1.0f / len);
    // The collision move takes a unit direction and a distance, so a wall between start and end
    // stops the thing short.
    drevCollide_MoveThing(thing, &dir, len, 0);
}

void ApplyFireScale(drevThingRec* thing, float scale, uint32_t flags)
{
    // Each flag multiplies on its own; a scale of 1 leaves everything as it is, and a scale of 2
    // with only the velocity flag doubles the launch speed.
    if (flags & DREVFIRE_SCALE_VELOCITY)
        thing->physics.vel = Scale(thing->physics.vel, scale);
    // The same words are an explosion's force and range.
    if (flags & DREVFIRE_SCALE_DAMAGE)
        thing->weapon.damage *= scale;
    if (flags & DREVFIRE_SCALE_DAMAGE2)
        thing->weapon.damage *= scale;
    if (flags & DREVFIRE_SCALE_RESERVED)
        thing->weapon.reserved *= scale;
}

// An AI thing in the shot's path hears it coming.
void WarnTarget(drevThingRec* shot)
{
    // With no speed there is no direction to search along, and with no sector there is nothing to
    // search in.
    float speed = Length(shot->physics.vel);
    if (speed <= 0.0f || !shot->sector)
        return;
    rendVector3 dir = Scale(shot->physics.vel, 1.0f / speed);
    float dist = std::fmin(3.0f * speed, WARN_MAX_DISTANCE);
    drevCollide_Search(shot->sector, shot, &shot->position, &dir, dist, 0.0f, 0);
    drevCollideHit* hit = nullptr;
    // Skips every hit that is not a thing, so surfaces in the path are passed over and the first
    // thing hit, if any, is the one warned.
    while ((hit = drevCollide_NextHit()) && !(hit->flags & DREVHIT_THING)) {
    }
    // Only AI-controlled things that have an AI actor get the incoming event.
    if (hit && hit->thing->controlType == DREVTHING_CONTROL_AI && hit->thing->aiActor)
        drevAI_SendEvent(hit->thing->aiActor, AI_EVENT_INCOMING, shot);
    // Every path that started the search reaches this, including when no thing was hit.
    drevCollide_EndSearch();
}

// A steep launch keeps no vertical speed of the template.
bool TooSteep(const rendMatrix34& frame, const drevThingRec* templ)
{
    rendVector3 angles;
    rendMatrix_ExtractAngles(&frame, &angles);
    const rendVector3& v = templ->physics.vel;
    // The elevation of the template's velocity in its own forward/up plane; both components zero
    // gives 0 rather than an atan2 of zeros. With a frame pitch of 60 and a velocity of (0, 1, 1),
    // the elevation is 45, the sum 105 exceeds 80, and the shot is too steep.
    float elevation = (v.y == 0.0f && v.z == 0.0f) ? 0.0f : std::atan2(v.z, v.y) * RAD_TO_DEG;
    return std::fabs(angles.x + elevation) > MAX_ELEVATION;
}

// True only when a current camera exists and it is the chase slot.
bool ChaseCameraCurrent() { return drevCamera_pCurrent && drevCamera_pCurrent == drevCamera_GetSlot(DREVCAMERA_SLOT_CHASE); }

} // namespace

drevThingRec* drevWeapon_CreateProjectile(drevThingRec* shooter, drevThingRec* templ, const rendVector3* direction,
                                          const rendVector3* firePos, drevSoundRec* fireSound, int submode,
                                          float scale, uint32_t fireFlags, float leadSecs, float userData)
{
    if (!shooter || !direction || !templ)
        return nullptr;
    rendMatrix34 frame;
    // The frame's position is zeroed because drevThing_Create takes the position separately, as
    // the shooter's.
    rendMatrix_BuildFromLook(&frame, direction);
    frame.pos = {0.0f, 0.0f, 0.0f};
    // The template's upward speed is changed only for the creation and restored right after it,
    // before the result is checked, so a failed creation still leaves the template unchanged.
    float savedUp = templ->physics.vel.z;
    if (TooSteep(frame, templ))
        templ->physics.vel.z = 0.0f;
    drevThingRec* shot = drevThing_Create(templ, &shooter->position, &frame, shooter->sector, shooter);
    templ->physics.vel.z = savedUp;
    if (!shot)
        return nullptr;
    // Only things that have a user-data word get it.
    if (float* word = drevThing_GetUserData(shot))
        *word = userData;
    // Scaling comes before the moves, so the lead tick below runs with the scaled velocity.
    ApplyFireScale(shot, scale, fireFlags);
    // The shot is created at the shooter and then collide-moved to the fire position, so a wall
    // between them stops it there.
    if (firePos) {
        rendVector3 d = Sub(*firePos, shooter->position);
        if (d.x != 0.0f || d.y != 0.0f || d.z != 0.0f)
            MoveBy(shot, d);
    }
    // One physics tick of leadSecs computes the move the shot would already have made; it is
    // applied with collision and the pending move is cleared so it is not applied a second time.
    if (leadSecs > MIN_LEAD) {
        drevPhysics_Tick(shot, leadSecs);
        rendVector3 pending = shot->physics.pendingMove;
        shot->physics.pendingMove = {0.0f, 0.0f, 0.0f};
        MoveBy(shot, pending);
    }
    // Warning happens only in single player, above the lowest difficulty, for the local player's
    // shots, and for weapon things flagged DREVWEAPON_WARNS.
    if (!Multiplayer() && drevGameState[DREVGAME_DIFFICULTY] > 0 && shooter == drevPlayer_pLocalThing &&
        shot->type == DREVTHING_WEAPON && (shot->weapon.typeFlags & DREVWEAPON_WARNS))
        WarnTarget(shot);
    if (fireSound)
        drevSoundMixer_PlaySoundThing(fireSound, shooter, 1.0f, 1.0f, 4.0f, FIRE_SOUND_FLAGS);
    // A submode of -1 skips the shooter's puppet animation.
    if (submode >= 0 && shooter->puppetState)
        drevPuppet_PlayMode(shooter, submode, nullptr);
    return shot;
}

drevThingRec* drevWeapon_FireSimple(drevThingRec* shooter, drevThingRec* templ, const rendVector3* direction,
                                    const rendVector3* firePos, drevSoundRec* fireSound, int submode, float scale,
                                    uint32_t fireFlags, float leadSecs)
{
    if (!shooter)
        return nullptr;
    // AI awareness hears the shot only when it has a fire sound.
    if (fireSound)
        drevAIAwareness_PostEvent(shooter->sector, &shooter->position, AWARE_SHOT, 4.0f, shooter);
    drevThingRec* shot = drevWeapon_CreateProjectile(shooter, templ, direction, firePos, fireSound, submode, scale,
                                                     fireFlags, leadSecs, 0.0f);
    if (shot && NetMessagesOn())
        SendShot(shooter, shot, templ, direction, firePos, fireSound, submode, scale, fireFlags, leadSecs, nullptr);
    return shot;
}

// The result starts as a copy of frame; a zero cone returns that copy unchanged, as does a search
// that finds no target.
rendMatrix34* drevWeapon_AutoAim(rendMatrix34* out, drevThingRec* shooter, const rendMatrix34* frame,
                                 const rendVector3* firePos, float angleH, float angleV)
{
    *out = *frame;
    if (angleH == 0.0f && angleV == 0.0f)
        return out;
    // The cone is widened or narrowed by difficulty (2 uses hardFactor, 0 uses easyFactor, others
    // 1) and by the chase camera. With the defaults, hard with the chase camera gives 0.5 × 2 = 1,
    // so an angleH of 10 searches 10.
    float factor = 1.0f;
    if (drevGameState[DREVGAME_DIFFICULTY] == 2)
        factor = drevWeapon_autoAim.hardFactor;
    else if (drevGameState[DREVGAME_DIFFICULTY] == 0)
        factor = drevWeapon_autoAim.easyFactor;
    if (ChaseCameraCurrent())
        factor *= drevWeapon_autoAim.chaseFactor;
    rendMatrix34 search = *frame;
    // The search looks out from the fire position along the shooter's frame.
    search.pos = *firePos;
    drevThingRec* found[MAX_AIM_TARGETS] = {};
    int n = drevAI_FindThingsInView(shooter->sector, &search, angleH * factor, angleV * factor, MAX_AIM_TARGETS, found,
                                    AIM_TYPE_MASK, drevWeapon_autoAim.searchDistance);
    if (n > MAX_AIM_TARGETS)
        n = MAX_AIM_TARGETS;
    drevThingRec* best = nullptr;
    // The absolute cosine below is never negative, so the first candidate that survives the checks
    // always beats this start value.
    float bestCos = -1.0f;
    for (int i = 0; i < n; i++) {
        drevThingRec* t = found[i];
        // Skips empty entries, the shooter itself, and actors or players whose type flags mark
        // them as not a target.
        if (!t || t == shooter || (IsActorOrPlayer(t) && (t->actor.typeFlags & ACTOR_NOT_A_TARGET)))
            continue;
        rendVector3 d = Sub(t->position, shooter->position);
        float dist = Length(d);
        // Candidates at or inside minDistance, or with no line of sight to the shooter, are passed
        // over.
        if (dist <= drevWeapon_autoAim.minDistance || dist <= 0.0f || !drevCollide_HasLineOfSight(shooter, t, 0))
            continue;
        // The candidate whose direction is nearest the look line along either direction wins.
        float c = std::fabs(Dot(Scale(d, 1.0f / dist), frame->look));
        if (c > bestCos) {
            bestCos = c;
            best = t;
        }
    }
    // The result's look then runs from the fire position to the chosen target.
    if (best)
        rendMatrix_BuildLookAt(out, firePos, &best->position, 0.0f);
    return out;
}

drevThingRec* drevWeapon_FireProjectileImpl(drevThingRec* shooter, drevThingRec* templ, drevSoundRec* sound,
                                            int submode, const rendVector3* offset, const rendVector3* errorAngles,
                                            float scale, uint32_t fireFlags, float angleH, float angleV, void* data)
{
    if (!shooter || !templ)
        return nullptr;
    // The script's data is read as an int32_t and carried as a float: 7 becomes 7.0.
    float userData = data ? (float)*static_cast<const int32_t*>(data) : 0.0f;
    rendMatrix34 f = shooter->orient;
    f.pos = {0.0f, 0.0f, 0.0f};
    // Actors and players aim with their head angles applied on top of their body orientation.
    if (IsActorOrPlayer(shooter))
        rendMatrix_PostRotate(&f, &shooter->actor.headAngles);
    rendVector3 firePos = shooter->position;
    if (offset && (offset->x != 0.0f || offset->y != 0.0f || offset->z != 0.0f)) {
        rendVector3 turned;
        // The offset is turned by the aim frame, so it follows the shooter's facing.
        rendMatrix_RotateVector(&turned, offset, &f);
        firePos = {firePos.x + turned.x, firePos.y + turned.y, firePos.z + turned.z};
    }
    rendMatrix34 aim = f;
    // Auto-aim needs bit 0 of the setting and the fire flag, and in multiplayer also
    // DREVFIRE_AUTOAIM_MULTI.
    bool bAutoAim = (drevWeapon_autoAimSetting & 1) && (fireFlags & DREVFIRE_AUTOAIM) &&
                    (!Multiplayer() || (fireFlags & DREVFIRE_AUTOAIM_MULTI));
    if (bAutoAim)
        drevWeapon_AutoAim(&aim, shooter, &f, &firePos, angleH, angleV);
    // Error angles come after auto-aim, so even an aimed shot gets its spread.
    if (errorAngles && (errorAngles->x != 0.0f || errorAngles->y != 0.0f || errorAngles->z != 0.0f))
        rendMatrix_PostRotate(&aim, errorAngles);
    rendVector3 dir = aim.look;

    drevWeaponFiringState& s = drevWeapon_state;
    float now = drevClock.totalSecs;
    float lead = 0.0f;
    // Rapid fire catches up on periods missed between calls. With fireWait 0.1, lastFireTime 0.0
    // and now 0.35, w starts at 2.5; the loop fires extras with leads 0.15 and 0.05, stops at w =
    // 0.5, and the main shot takes lead 0.05. A first rapid shot (lastFireTime -1) gives w = 1, no
    // extras and lead 0.
    if (fireFlags & DREVFIRE_RAPID) {
        float w = 1.0f;
        if (s.lastFireTime != -1.0f && s.fireWait > 0.0f)
            w = (now - s.lastFireTime) / s.fireWait - 1.0f;
        s.lastFireTime = now;
        bool bLooped = false;
        while (w > 1.0f) {
            w -= 1.0f;
            bLooped = true;
            // The catch-up extras have no sound and no puppet submode.
            drevThingRec* extra = drevWeapon_CreateProjectile(shooter, templ, &dir, &firePos, nullptr, -1, scale,
                                                              fireFlags, w * s.fireWait, userData);
            // A pool that cannot take another shot ends the catch-up.
            if (!extra)
                break;
            if (NetMessagesOn())
                SendShot(shooter, extra, templ, &dir, &firePos, nullptr, -1, scale, fireFlags, w * s.fireWait,
                         data ? &userData : nullptr);
        }
        if (bLooped)
            lead = w * s.fireWait;
    } else {
        // A non-rapid shot clears the timestamp, so the next rapid shot starts with no catch-up.
        s.lastFireTime = -1.0f;
    }
    if (sound)
        drevAIAwareness_PostEvent(shooter->sector, &shooter->position, AWARE_SHOT, 4.0f, shooter);
    drevThingRec* shot = drevWeapon_CreateProjectile(shooter, templ, &dir, &firePos, sound, submode, scale, fireFlags,
                                                     lead, userData);
    if (shot && NetMessagesOn())
        SendShot(shooter, shot, templ, &dir, &firePos, sound, submode, scale, fireFlags, lead, data ? &userData : nullptr);
    return shot;
}

drevThingRec* drevWeapon_FireProjectile(drevThingRec* shooter, drevThingRec* projectileTemplate, drevSoundRec* sound,
                                        int submode, const rendVector3* offset, const rendVector3* errorAngles,
                                        float scale, uint32_t fireFlags, float angleH, float angleV, void* userData)
{
    // Goes through the call table, so a replaced entry takes every call.
    return drevWeapon_calls.fireProjectile(shooter, projectileTemplate, sound, submode, offset, errorAngles, scale,
                                           fireFlags, angleH, angleV, userData);
}
