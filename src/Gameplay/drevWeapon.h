// Weapons: weapon things and firing, selection, firing state, settings and
// the per-level reset. Until the module
// lands, each operation below is a slot with a harmless default that the
// module or a test may replace.
#pragma once
#include <cstdint>

struct drevCogRec;
struct drevCollideHit;
struct drevSoundRec;
struct drevSurfaceRec;
struct stdTextFileArg;
struct rendMatrix34;
struct rendVector3;

struct drevThingRec;

extern void (*drevWeapon_ResetLevel)();

struct drevThingRec;
struct stdTextFileArg;

// What the thing module asks of weapons.
extern void (*drevWeapon_Tick)(drevThingRec* thing, float frameSecs);
extern void (*drevWeapon_Expire)(drevThingRec* thing);
extern void (*drevWeapon_Damaged)(drevThingRec* thing, drevThingRec* source, float damage);
extern int (*drevWeapon_ParseParam)(const stdTextFileArg* token, drevThingRec* thing, int paramId);
#include <cstdint>
struct drevThingRec;
struct drevCogRec;
struct drevSoundRec;
struct rendVector3;

// The auto-settings of single-player [0] and multiplayer [1] games.
enum { DREVWEAPON_AUTO_SWITCH = 0, DREVWEAPON_AUTO_PICKUP = 1, DREVWEAPON_AUTO_RELOAD = 2 };
extern int32_t drevWeapon_aAutoSettings[2][3];

// userData: the script's data value (an int32_t), null for none. The
// projectile, or null when none was made.
extern drevThingRec* (*drevWeapon_FireProjectile)(drevThingRec* firer, drevThingRec* projectileTemplate,
                                                  drevSoundRec* sound, int submode, const rendVector3* offset,
                                                  const rendVector3* errorAngles, float scale, uint32_t flags,
                                                  float autoAimH, float autoAimV, void* userData);
extern void (*drevWeapon_Activate)(drevThingRec* thing, drevCogRec* cog, float fireWait, int mode);
extern float (*drevWeapon_Deactivate)(drevThingRec* thing, drevCogRec* cog, int mode);
extern void (*drevWeapon_SetMountWait)(drevThingRec* thing, float delay);
extern void (*drevWeapon_SetFireWait)(drevThingRec* thing, float delay);
extern void (*drevWeapon_SetFireRate)(drevThingRec* thing, float fireWait);
extern int (*drevWeapon_Select)(drevThingRec* thing, int bin, int mark);
extern int (*drevWeapon_AutoSelect)(drevThingRec* thing, float value);
extern float (*drevWeapon_GetPriority)(drevThingRec* thing, int bin, float value);
extern int (*drevWeapon_GetCurMode)();
extern void (*drevWeapon_PlayerTick)(drevThingRec* playerThing, float frameSecs);
extern void (*drevWeapon_DeactivateCurMode)(drevThingRec* playerThing);
extern int (*drevWeapon_InputHandler)(drevThingRec* thing, float frameSecs);
extern int (*drevWeapon_HitThing)(drevThingRec* weapon, drevThingRec* other, drevCollideHit* hit, int bReverse);
extern int (*drevWeapon_HitSurface)(drevThingRec* weapon, drevSurfaceRec* surface, drevCollideHit* hit);
extern drevThingRec* (*drevWeapon_CreateProjectile)(drevThingRec* shooter, drevThingRec* projectileTemplate,
                                                    const rendVector3* direction, const rendVector3* firePos,
                                                    drevSoundRec* fireSound, int submode, float scale,
                                                    uint32_t fireFlags, float leadSecs, void* userData);
extern drevThingRec* (*drevWeapon_FireSimple)(drevThingRec* shooter, drevThingRec* projectileTemplate,
                                              const rendVector3* direction, const rendVector3* firePos,
                                              drevSoundRec* fireSound, int submode, float scale, uint32_t fireFlags,
                                              float leadSecs);
extern rendMatrix34* (*drevWeapon_AutoAim)(rendMatrix34* out, drevThingRec* shooter, const rendMatrix34* frame,
                                           const rendVector3* firePos, float angleH, float angleV);
extern void (*drevWeapon_SetDefaults)();
extern int (*drevWeapon_WriteSettings)();
extern int (*drevWeapon_ReadSettings)();
extern void (*drevWeapon_NextWeapon)(drevThingRec* thing);
