// Weapons: the weapon things (rays resolved at once, projectiles flying
// under physics, their hits, bounces, sticking and explosions), how a
// shooter fires, and the local player's weapon selection, firing state and
// weapon settings with the weapon control handler.
#pragma once
#include <cstdint>

struct drevCogRec;
struct drevCollideHit;
struct drevSoundRec;
struct drevSurfaceRec;
struct drevThingRec;
struct stdTextFileArg;
struct rendMatrix34;
struct rendVector3;

// drevThingWeapon::typeFlags.
enum : uint32_t {
    DREVWEAPON_FRESH = 0x1,
    DREVWEAPON_EXPLODE_ON_IMPACT = 0x4,
    DREVWEAPON_FLESH_HIT = 0x8,
    DREVWEAPON_STICKY = 0x80,
    DREVWEAPON_EXPLODE_ON_EXPIRY = 0x100,
    DREVWEAPON_EXPLODE_WHEN_DAMAGED = 0x200,
    DREVWEAPON_DEFLECTABLE = 0x400,
    DREVWEAPON_STICK_TO_FLESH = 0x800,
    DREVWEAPON_PRIMED = 0x1000,
    DREVWEAPON_RAY = 0x2000,
    DREVWEAPON_DECAYS = 0x4000,
    DREVWEAPON_TRAIL = 0x8000,
    DREVWEAPON_WANDERING_RAY = 0x10000,
    DREVWEAPON_NOISY = 0x40000,
    DREVWEAPON_BOUNCES = 0x80000,
    DREVWEAPON_WARNS = 0x200000,
    DREVWEAPON_FLOOR_EXPLODES = 0x400000,
};

// Fire flags.
enum : uint32_t {
    DREVFIRE_SCALE_VELOCITY = 0x1,
    DREVFIRE_SCALE_DAMAGE = 0x2,
    DREVFIRE_SCALE_DAMAGE2 = 0x4,
    DREVFIRE_SCALE_RESERVED = 0x8,
    DREVFIRE_RAPID = 0x10,
    DREVFIRE_AUTOAIM = 0x20,
    DREVFIRE_AUTOAIM_MULTI = 0x40,
};

// The local player's firing state.
struct drevWeaponFiringState {
    int32_t pendingWeapon;
    int32_t pendingMark;
    int32_t aModeHeld[2];
    float mountWaitEnd;
    float aActivationTime[2];
    float nextFireTime;
    float fireWait;
    float lastFireTime;
    int32_t bActivateAfterMount;
    int32_t curMode;
    int32_t curWeaponNum;
    int32_t aSlotMemory[10];
};

// The auto-settings of single-player [0] and multiplayer [1] games, which
// the script verbs read and write, and auto-aim (bit 0 on).
enum { DREVWEAPON_AUTO_SWITCH = 0, DREVWEAPON_AUTO_PICKUP = 1, DREVWEAPON_AUTO_RELOAD = 2 };
extern int32_t drevWeapon_aAutoSettings[2][3];
extern uint32_t drevWeapon_autoAimSetting;

struct drevWeaponAutoAimConsts {
    float minDistance;
    float searchDistance;
    float easyFactor;
    float hardFactor;
    float chaseFactor;
};

extern drevWeaponFiringState drevWeapon_state;
extern drevWeaponAutoAimConsts drevWeapon_autoAim;

// ---- Weapon things and firing ----------------------------------------------------------
int drevWeapon_ParseParam(const stdTextFileArg* token, drevThingRec* thing, int paramId);
void drevWeapon_FireRay(drevThingRec* weapon);
void drevWeapon_FireWanderingRay(drevThingRec* weapon);
int drevWeapon_HitThing(drevThingRec* weapon, drevThingRec* other, drevCollideHit* hit, int bReverse);
// 1 when every blow and shot goes through the thing untouched: an item that
// does not take weapon hits. Projectiles, rays and swung blades all ask this.
int drevWeapon_PassesThing(const drevThingRec* other);
int drevWeapon_HitSurface(drevThingRec* weapon, drevSurfaceRec* surface, drevCollideHit* hit);

// The weapon operations the thing module, the script verbs and the AI call,
// which tests replace; each entry starts as this module's own and each public
// function of the same name forwards to its entry.
struct drevWeaponCalls {
    void (*expire)(drevThingRec* weapon);
    void (*damaged)(drevThingRec* weapon, drevThingRec* source, float damage);
    drevThingRec* (*fireProjectile)(drevThingRec* shooter, drevThingRec* projectileTemplate, drevSoundRec* sound,
                                    int submode, const rendVector3* offset, const rendVector3* errorAngles, float scale,
                                    uint32_t fireFlags, float angleH, float angleV, void* userData);
    void (*resetLevel)();
    int (*select)(drevThingRec* thing, int bin, int mark);
    void (*setFireWait)(drevThingRec* thing, float seconds);
    void (*setMountWait)(drevThingRec* thing, float seconds);
    void (*setFireRate)(drevThingRec* thing, float seconds);
    int (*autoSelect)(drevThingRec* thing, float value);
    float (*getPriority)(drevThingRec* thing, int bin, float value);
};
extern drevWeaponCalls drevWeapon_calls;
extern const drevWeaponCalls drevWeapon_defaultCalls;

// The thing module calls these three (its tests watch the last two).
void drevWeapon_Tick(drevThingRec* weapon, float frameSecs);
void drevWeapon_Expire(drevThingRec* weapon);
void drevWeapon_Damaged(drevThingRec* weapon, drevThingRec* source, float damage);
drevThingRec* drevWeapon_CreateProjectile(drevThingRec* shooter, drevThingRec* projectileTemplate,
                                          const rendVector3* direction, const rendVector3* firePos,
                                          drevSoundRec* fireSound, int submode, float scale, uint32_t fireFlags,
                                          float leadSecs, float userData);
drevThingRec* drevWeapon_FireSimple(drevThingRec* shooter, drevThingRec* projectileTemplate,
                                    const rendVector3* direction, const rendVector3* firePos, drevSoundRec* fireSound,
                                    int submode, float scale, uint32_t fireFlags, float leadSecs);
// userData: the script's data value (an int32_t), null for none; the
// projectile's user-data float takes it.
drevThingRec* drevWeapon_FireProjectile(drevThingRec* shooter, drevThingRec* projectileTemplate, drevSoundRec* sound,
                                        int submode, const rendVector3* offset, const rendVector3* errorAngles,
                                        float scale, uint32_t fireFlags, float angleH, float angleV, void* userData);
rendMatrix34* drevWeapon_AutoAim(rendMatrix34* out, drevThingRec* shooter, const rendMatrix34* frame,
                                 const rendVector3* firePos, float angleH, float angleV);

// ---- Selection, firing state and settings ----------------------------------------------
void drevWeapon_SetDefaults();
int drevWeapon_WriteSettings();
int drevWeapon_ReadSettings();
// The engine's level open calls it (its tests watch the call).
void drevWeapon_ResetLevel();
int drevWeapon_Select(drevThingRec* thing, int bin, int mark);
void drevWeapon_PlayerTick(drevThingRec* thing, float frameSecs);
void drevWeapon_Activate(drevThingRec* thing, drevCogRec* cog, float fireWait, int mode);
float drevWeapon_Deactivate(drevThingRec* thing, drevCogRec* cog, int mode);
void drevWeapon_SetFireWait(drevThingRec* thing, float seconds);
void drevWeapon_SetMountWait(drevThingRec* thing, float seconds);
void drevWeapon_SetFireRate(drevThingRec* thing, float seconds);
// The value is the autoselect question's sender index.
int drevWeapon_AutoSelect(drevThingRec* thing, float value);
float drevWeapon_GetPriority(drevThingRec* thing, int bin, float value);
int drevWeapon_GetCurMode();
void drevWeapon_DeactivateCurMode(drevThingRec* thing);
void drevWeapon_NextWeapon(drevThingRec* thing);
void drevWeapon_PrevWeapon(drevThingRec* thing);
int drevWeapon_InputHandler(drevThingRec* thing, float frameSecs);
