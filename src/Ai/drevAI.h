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

struct drevThingRec;
struct drevAIActor;
struct drevAIClassRec;
struct stdTextFileArg;

// What the thing module asks of AI: actor blocks, control and the frame
// parameters of an AI thing. drevAI_SetActorClass hands a loaded class to a
// thing's existing actor block.
extern void (*drevAI_NewActor)(drevThingRec* thing);
extern void (*drevAI_FreeActor)(drevThingRec* thing);
extern void (*drevAI_ControlThing)(drevThingRec* thing, float frameSecs);
extern int (*drevAI_ParseFrameParam)(const stdTextFileArg* token, drevThingRec* thing, int paramId);
extern void (*drevAI_SetActorClass)(drevAIActor* actor, drevAIClassRec* aiClass);
#include <cstdint>

#include "Render/rendMatrix.h"
#include "Render/rendVector.h"

struct drevThingRec;
struct drevSectorRec;
struct drevAIClassRec;

// Mode flags of an actor block.
enum : uint32_t {
    DREVAI_MODE_MOVING = 0x1,
    DREVAI_MODE_HAS_FIRE_TARGET = 0x20,
    DREVAI_MODE_FLEEING = 0x800,
};
// AI event: the mode flags changed (argument: the old flags).
constexpr uint32_t DREVAI_EVENT_MODE_CHANGED = 256;

// The fields of an actor block that the script verbs use.
struct drevAIActor {
    drevThingRec* thing;
    drevAIClassRec* aiClass;
    uint32_t mode;
    int32_t numInstincts;
    rendVector3 movePos;
    float moveSpeed; // 1.5 for a new block
    drevThingRec* target;
    rendVector3 targetPos;
    drevThingRec* interest;
    drevThingRec* fleeFrom;
    drevThingRec* fireTarget;
    uint32_t fireTargetMs;
    int32_t targetSight; // last sight test of the target, 0 when seen
    uint32_t jumpLockMs; // game time until which a jump keeps the move target
    int32_t numFrames;
    rendVector3* aFrames;
};

// The player alignment priorities, kept with the AI data.
struct drevAIAlignmentPriority {
    int32_t bInUse;
    float alignment;
    int32_t priority;
};
constexpr int DREVAI_NUM_PRIORITIES = 10;
extern drevAIAlignmentPriority drevAI_aAlignmentPriorities[DREVAI_NUM_PRIORITIES];

extern void (*drevAI_SetDistractor)(drevThingRec* thing);
extern void (*drevAI_SetMovePos)(drevAIActor* actor, const rendVector3* pos, float speed);
extern void (*drevAI_SetLookPos)(drevAIActor* actor, const rendVector3* pos);
extern void (*drevAI_SendEvent)(drevAIActor* actor, uint32_t event, int32_t argument);
extern void (*drevAI_SetPlayerAlignment)(float alignment);
// The things of the masked types seen from the frame, starting in the
// sector; at most maxResults; the number found.
extern int (*drevAI_FindThingsInView)(drevSectorRec* sector, const rendMatrix34* frame, float fovX, float fovY,
                                      int maxResults, drevThingRec** results, uint32_t typeMask, float range);
extern int (*drevAI_FindThingsInCone)(drevSectorRec* sector, const rendMatrix34* frame, float fovX, float fovY,
                                      int maxResults, drevThingRec** results, uint32_t typeMask, float range);
// The core (per level and per frame).
extern int (*drevAI_Startup)();
extern void (*drevAI_Shutdown)();
extern drevAIInstinctRec* (*drevAI_RegisterInstinct)(const char* name, drevAIInstinctFn handler, uint32_t modeMask,
                                                     uint32_t excludedModeMask, uint32_t eventMask);
extern drevAIInstinctRec* (*drevAI_FindInstinct)(const char* name);
extern void (*drevAI_RunInstincts)(drevAIActor* actor);
// Movement and sensing.
extern void (*drevAI_MotionTick)(drevThingRec* thing, float frameSecs);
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
extern drevThingRec* (*drevAI_FindOpposingTarget)(drevAIActor* actor);
extern void (*drevAI_SpreadDirection)(rendVector3* direction, float amount);
// Attacks.
extern int (*drevAI_FireAtTarget)(drevAIActor* actor, float minDistance, float maxDistance, float aimCone, float spread,
                                  int weapon, uint32_t attackFlags);
extern int (*drevAI_LeapAtTarget)(drevAIActor* actor, float minDistance, float maxDistance, float aimCone, int weapon,
                                  float speed, uint32_t attackFlags);
extern int (*drevAI_ChargeAtTarget)(drevAIActor* actor, float minDistance, float maxDistance, float aimCone, int weapon,
                                    float speed, uint32_t attackFlags);
