// The AI: actor blocks, the instinct registry, events, movement and sensing,
// and attacks; per-level open, close and tick. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once
#include <cstdint>

#include "Render/rendMatrix.h"

struct drevAIActor;
struct drevAIInstinctRec;
struct drevSectorRec;
struct drevThingRec;
struct stdTextFileArg;

// An instinct handler: (actor, instinct record, its instinct state, event, argument); the answer ends the event.
typedef int (*drevAIInstinctFn)(drevAIActor* actor, drevAIInstinctRec* instinct, void* state, int event,
                                intptr_t argument);

extern void (*drevAI_Open)();
extern void (*drevAI_Close)();
extern void (*drevAI_Tick)(float frameSecs);
// The core (per level and per frame).
extern int (*drevAI_Startup)();
extern void (*drevAI_Shutdown)();
extern drevAIInstinctRec* (*drevAI_RegisterInstinct)(const char* name, drevAIInstinctFn handler, uint32_t modeMask,
                                                     uint32_t excludedModeMask, uint32_t eventMask);
extern drevAIInstinctRec* (*drevAI_FindInstinct)(const char* name);
extern void (*drevAI_NewActor)(drevThingRec* thing);
extern void (*drevAI_FreeActor)(drevThingRec* thing);
extern void (*drevAI_RunInstincts)(drevAIActor* actor);
extern void (*drevAI_SendEvent)(drevAIActor* actor, int event, intptr_t argument);
extern void (*drevAI_SetPlayerAlignment)(float alignment);
extern void (*drevAI_SetDistractor)(drevThingRec* thing);
extern int (*drevAI_ParseFrameParam)(const stdTextFileArg* token, drevThingRec* thing, int paramId);
// Movement and sensing.
extern void (*drevAI_MotionTick)(drevThingRec* thing, float frameSecs);
extern void (*drevAI_SetLookPos)(drevAIActor* actor, const rendVector3* position);
extern void (*drevAI_SetMovePos)(drevAIActor* actor, const rendVector3* position, float speed);
extern void (*drevAI_Jump)(drevAIActor* actor, const rendVector3* position, float factor);
extern void (*drevAI_UpdateTargetSight)(drevAIActor* actor);
extern void (*drevAI_UpdateMoveThingSight)(drevAIActor* actor);
extern int (*drevAI_CanSeeThing)(drevThingRec* thing, const rendVector3* eye, drevThingRec* other, float cone,
                                 float range, float spare, rendVector3* outDirection, float* outDistance);
extern int (*drevAI_CanSeePoint)(drevThingRec* thing, const rendVector3* eye, const rendVector3* point, float cone,
                                 float range, float sweepRadius, rendVector3* outDirection, float* outDistance);
extern int (*drevAI_CheckStep)(drevAIActor* actor, const rendVector3* position, int* outChanged);
extern int (*drevAI_CheckStepInSector)(drevAIActor* actor, const rendVector3* position, drevSectorRec* sector,
                                       int* outChanged);
extern int (*drevAI_NoticeChance)(drevAIActor* actor, drevThingRec* target, float distance);
extern int (*drevAI_FindThingsInView)(drevSectorRec* sector, const rendMatrix34* view, float fovX, float fovY,
                                      int maxCount, drevThingRec** outList, uint32_t typeMask, float maxDistance);
extern int (*drevAI_FindThingsInCone)(const rendMatrix34* view, float fovX, float fovY, int maxCount,
                                      drevThingRec** outList, uint32_t typeMask, float maxDistance);
extern drevThingRec* (*drevAI_FindOpposingTarget)(drevAIActor* actor);
extern void (*drevAI_SpreadDirection)(rendVector3* direction, float amount);
// Attacks.
extern int (*drevAI_FireAtTarget)(drevAIActor* actor, float minDistance, float maxDistance, float aimCone, float spread,
                                  int weapon, uint32_t attackFlags);
extern int (*drevAI_LeapAtTarget)(drevAIActor* actor, float minDistance, float maxDistance, float aimCone, int weapon,
                                  float speed, uint32_t attackFlags);
extern int (*drevAI_ChargeAtTarget)(drevAIActor* actor, float minDistance, float maxDistance, float aimCone, int weapon,
                                    float speed, uint32_t attackFlags);
