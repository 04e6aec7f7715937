// Engine services the players, the controls and the player actions call
// whose owning modules (things, collision, physics, actors, puppets, sound
// classes, cameras) are not in the program yet. Each is a slot under the
// owner's name with a harmless default; when the owner lands, its own
// declaration replaces the slot here.
#pragma once
#include <cstdint>

#include "Render/rendMatrix.h"

struct drevSectorRec;
struct drevSurfaceRec;
struct drevThingRec;
struct drevCameraRec;
struct rendModel;

// Camera types.
enum {
    DREVCAMERA_EYE = 1,
    DREVCAMERA_CHASE = 4,
    DREVCAMERA_FREE = 8,
    DREVCAMERA_ORBIT = 32,
    DREVCAMERA_EXTERNAL = 64,
    DREVCAMERA_FIXED = 128,
};

// One hit of a collision search.
enum : uint32_t {
    DREVCOLLIDE_HIT_THING = 0x1,
    DREVCOLLIDE_HIT_SURFACE = 0x2,
    DREVCOLLIDE_HIT_ADJOIN = 0x20,
};
struct drevCollideHit {
    uint32_t kind;
    drevThingRec* thing;
    drevSurfaceRec* surface;
    float distance;
};

// Cameras: the camera of a type, the current one, its type and field of view.
extern drevCameraRec* (*drevCamera_GetByType)(int type);
extern drevCameraRec* (*drevCamera_GetCurrent)();
extern int (*drevCamera_GetType)(const drevCameraRec* camera);
extern float (*drevCamera_GetFov)(const drevCameraRec* camera);
extern int (*drevCamera_SetCurrent)(drevCameraRec* camera);
extern void (*drevCamera_RestoreCurrent)();
extern void (*drevCamera_SetFocus)(drevCameraRec* camera, drevThingRec* primary, drevThingRec* secondary);
extern void (*drevCamera_Update)(drevCameraRec* camera);
// The scripts' camera state flags (bit 0 keeps the idle camera away).
extern uint32_t (*drevCamera_GetStateFlags)();
// The fixed camera's offset frame, moved by the developer free camera.
extern void (*drevCamera_SetFixedFrame)(const rendMatrix34* frame);

// Collision searches.
extern void (*drevCollide_Search)(drevSectorRec* sector, drevThingRec* thing, const rendVector3* from,
                                  const rendVector3* direction, float distance, float radius, uint32_t flags);
extern drevCollideHit* (*drevCollide_NextHit)();
extern void (*drevCollide_EndSearch)();
extern drevSectorRec* (*drevCollide_TraceSector)(drevSectorRec* sector, const rendVector3* from,
                                                 const rendVector3* to, uint32_t flags);

// Things (the thing module defines each of these; drop the slot when merging it).
extern void (*drevThing_Detach)(drevThingRec* thing);
extern void (*drevThing_DetachChildren)(drevThingRec* thing);
extern void (*drevThing_EnterSector)(drevThingRec* thing, drevSectorRec* sector, int flag);
extern void (*drevThing_LeaveSector)(drevThingRec* thing);
extern void (*drevThing_LinkToSector)(drevThingRec* thing, drevSectorRec* sector, int bLink, int flag);
extern void (*drevThing_QueueSync)(drevThingRec* thing, uint32_t changes);
extern int (*drevThing_SetModel)(drevThingRec* thing, rendModel* model);

// Physics and actors.
extern void (*drevPhysics_ResetMotion)(drevThingRec* thing);
extern void (*drevPhysics_AlignUpVector)(drevThingRec* thing, const rendVector3* normal, float rate);
extern void (*drevActor_SetHeadPitch)(drevThingRec* thing, const rendVector3* angles);
extern void (*drevActor_Damage)(drevThingRec* thing, drevThingRec* source, float amount, int damageClass);

// Puppets and sounds: a track or channel handle, -1 / 0 when none played.
extern int (*drevPuppet_PlayMode)(drevThingRec* thing, int submode, void* callback);
extern int (*drevSoundClass_PlayModeRandom)(drevThingRec* thing, int mode);
extern void (*drevSoundMixer_StopThingSounds)(drevThingRec* thing, void* sound);

// The sound mixer's plain play and stop (a channel handle, 0 when none).
struct drevSoundRec;
extern void* (*drevSoundMixer_PlaySound)(drevSoundRec* sound, float volume, float pan, uint32_t flags);
extern void (*drevSoundMixer_StopChannel)(void* channel);
