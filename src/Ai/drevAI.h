// The AI: things whose control type is AI become actors that run the
// instincts of their class on timers and events. This header holds the
// instinct registry, the 256 actor blocks and their two drivers (the
// per-frame tick and event dispatch), and the operations instincts and
// script verbs use to turn, walk, jump, see and notice.
//
// Every operation is a slot whose default is the real routine, so the
// modules that call the AI keep calling through the same names and their
// tests may stand in for them.
#pragma once
#include <cstdint>

#include "Render/rendMatrix.h"
#include "Render/rendVector.h"

struct drevThingRec;
struct drevSectorRec;
struct drevAIClassRec;
struct drevAIClassInstinct;
struct drevAIInstinctState;
struct drevAIActor;
struct stdTextFileArg;

constexpr int DREVAI_MAX_INSTINCTS = 32;
constexpr int DREVAI_MAX_ACTORS = 256;
constexpr int DREVAI_ACTOR_INSTINCTS = 16;
constexpr int DREVAI_INSTINCT_NAME_SIZE = 32;
// The earliest next run of an actor with nothing due.
constexpr uint32_t DREVAI_IDLE_MS = 5000;
// aievent's first parameter when the interest thing is gone: above any mode.
constexpr float DREVAI_INTEREST_GONE = 65536.0f;
// The cone finder's distance list.
constexpr int DREVAI_CONE_MAX = 96;

// drevAIActor::mode
enum : uint32_t {
    DREVAI_MODE_MOVING = 0x1,
    DREVAI_MODE_HAS_TARGET = 0x2,
    DREVAI_MODE_IDLE = 0x4,
    DREVAI_MODE_TURNING = 0x8,
    DREVAI_MODE_ENGAGED = 0x10,
    DREVAI_MODE_HAS_FIRE_TARGET = 0x20,
    DREVAI_MODE_NO_STEP_CHECK = 0x40,
    DREVAI_MODE_ALERT = 0x200,
    DREVAI_MODE_ATTACKING = 0x400,
    DREVAI_MODE_FLEEING = 0x800,
    DREVAI_MODE_ASLEEP = 0x1000,
    DREVAI_MODE_DISABLED = 0x2000,
    DREVAI_MODE_INITIAL = DREVAI_MODE_IDLE | DREVAI_MODE_ASLEEP,
};

// AI event bits.
enum : int {
    DREVAI_EVENT_DAMAGED = 1,
    DREVAI_EVENT_AWARE = 2,
    DREVAI_EVENT_TOUCHED = 4,
    DREVAI_EVENT_MODE_CHANGED = 256,
    DREVAI_EVENT_HIT_SURFACE = 512,
    DREVAI_EVENT_BLOCKED = 1024,
    DREVAI_EVENT_ARRIVED = 2048,
    DREVAI_EVENT_INCOMING = 4096,
};

// Sight results.
enum : int {
    DREVAI_SIGHT_VISIBLE = 0,
    DREVAI_SIGHT_TOO_FAR = 1,
    DREVAI_SIGHT_OUTSIDE_CONE = 2,
    DREVAI_SIGHT_HIDDEN = 3,
};

// drevAIInstinctState::flags
enum : uint32_t { DREVAIINSTINCT_DISABLED = 0x1 };

// Handler of an instinct: (actor, class entry, its per-actor state, event,
// argument); non-zero means handled. Periodic runs pass event 0.
typedef int (*drevAIInstinctFn)(drevAIActor* actor, drevAIClassInstinct* instinct, drevAIInstinctState* state,
                                int event, intptr_t argument);

struct drevAIInstinctRec {
    char name[DREVAI_INSTINCT_NAME_SIZE];
    drevAIInstinctFn handler;
    uint32_t modeMask;
    uint32_t excludedModeMask;
    uint32_t eventMask;
};

struct drevAIInstinctState {
    uint32_t flags;
    uint32_t nextUpdate;
    float params[4];
};

struct drevAIActor {
    drevThingRec* thing;
    drevAIClassRec* aiClass;
    uint32_t mode;
    drevAIInstinctState aInstincts[DREVAI_ACTOR_INSTINCTS];
    uint32_t numInstincts;
    uint32_t nextUpdate;
    drevThingRec* interest;
    rendVector3 lookDir;
    rendVector3 movePos;
    rendVector3 moveDir;
    float moveDist;
    float moveSpeed;
    drevThingRec* fleeFrom;
    rendVector3 heardPos;
    drevThingRec* target;
    rendVector3 targetPos;
    uint32_t targetSightFrame;
    rendVector3 targetDir;
    float targetDist;
    uint32_t targetSight;
    rendVector3 targetLastSeenPos;
    uint32_t targetLastSeenMs;
    rendVector3 firePoint;
    drevThingRec* moveThing;
    rendVector3 moveThingPoint;
    uint32_t moveThingSightFrame;
    rendVector3 moveThingDir;
    float moveThingDist;
    uint32_t moveThingSight;
    rendVector3 moveThingLastSeenPos;
    uint32_t moveThingLastSeenMs;
    rendVector3 homePos;
    rendVector3 homeLook;
    float pendingAttackAmount;
    uint32_t pendingAttackFlags;
    uint32_t pendingAttackWeapon;
    int32_t moods[3];
    uint32_t nextFireMs;
    uint32_t jumpLockMs;
    rendVector3* aFrames;
    uint32_t numFrames;
    uint32_t sizeFrames;
};

// The player alignment priorities the scripts keep with the AI data.
struct drevAIAlignmentPriority {
    int32_t bInUse;
    float alignment;
    int32_t priority;
};
constexpr int DREVAI_NUM_PRIORITIES = 10;
extern drevAIAlignmentPriority drevAI_aAlignmentPriorities[DREVAI_NUM_PRIORITIES];

// Module state, read by awareness, the verbs, the console and tests.
extern drevAIActor drevAI_aActors[DREVAI_MAX_ACTORS];
extern int drevAI_highestActor; // -1 when none in use
extern int drevAI_bStarted;
extern int drevAI_bOpen;
extern float drevAI_playerAlignment;
extern drevThingRec* drevAI_pDistractor;

// The AI operations other modules and tests replace, one entry each: the
// tests put spies in place of the core's, the motion's and the attacks' calls,
// and of the three slots the AI reaches out through (the simple shot, the
// random number and the head's pitch). Every entry starts as this module's own
// and each public function of the same name forwards to its entry.
struct drevAICalls {
    void (*open)();
    void (*close)();
    void (*tick)(float frameSecs);
    drevAIInstinctRec* (*registerInstinct)(const char* name, drevAIInstinctFn handler, uint32_t modeMask,
                                           uint32_t excludedModeMask, uint32_t eventMask);
    void (*sendEvent)(drevAIActor* actor, uint32_t events, void* arg);
    void (*setPlayerAlignment)(float alignment);
    void (*controlThing)(drevThingRec* thing, float frameSecs);
    void (*setLookPos)(drevAIActor* actor, const rendVector3* position);
    void (*setMovePos)(drevAIActor* actor, const rendVector3* position, float speed);
    void (*jump)(drevAIActor* actor, const rendVector3* position, float factor);
    void (*updateTargetSight)(drevAIActor* actor);
    void (*updateMoveThingSight)(drevAIActor* actor);
    int (*canSeeThing)(drevThingRec* thing, const rendVector3* eye, drevThingRec* other, float cone, float range,
                       float spare, rendVector3* outDirection, float* outDistance);
    int (*canSeePoint)(drevThingRec* thing, const rendVector3* eye, const rendVector3* point, float cone, float range,
                       float sweepRadius, rendVector3* outDirection, float* outDistance);
    int (*checkStep)(drevAIActor* actor, const rendVector3* position, int* outChanged);
    int (*checkStepInSector)(drevAIActor* actor, const rendVector3* position, drevSectorRec* sector, int* outChanged);
    int (*findThingsInView)(drevSectorRec* sector, const rendMatrix34* view, float fovX, float fovY, int maxCount,
                            drevThingRec** outList, uint32_t typeMask, float maxDistance);
    int (*findThingsInCone)(const rendMatrix34* view, float fovX, float fovY, int maxCount, drevThingRec** outList,
                            uint32_t typeMask, float maxDistance);
    int (*fireAtTarget)(drevAIActor* actor, float minDist, float maxDist, float aimCone, float spread, int weaponChoice,
                        uint32_t flags);
    int (*chargeAtTarget)(drevAIActor* actor, float minDist, float maxDist, float aimCone, int weaponChoice,
                          float speed, uint32_t flags);
    drevThingRec* (*fireSlot)(drevThingRec* shooter, drevThingRec* projectileTemplate, const rendVector3* direction,
                              const rendVector3* firePos, void* fireSound, int submode, float scale, uint32_t fireFlags,
                              float leadSecs);
    int (*randSlot)();
    void (*setHeadPitchSlot)(drevThingRec* thing, const rendVector3* angles);
};
extern drevAICalls drevAI_calls;
extern const drevAICalls drevAI_defaultCalls;

// ---- The core --------------------------------------------------------------------
int drevAI_Startup();
void drevAI_Shutdown();
void drevAI_Open();
void drevAI_Close();
void drevAI_Tick(float frameSecs);
drevAIInstinctRec* drevAI_RegisterInstinct(const char* name, drevAIInstinctFn handler, uint32_t modeMask,
                                           uint32_t excludedModeMask, uint32_t eventMask);
drevAIInstinctRec* drevAI_FindInstinct(const char* name);
void drevAI_NewActor(drevThingRec* thing);
void drevAI_FreeActor(drevThingRec* thing);
void drevAI_RunInstincts(drevAIActor* actor);
// The argument is the thing concerned, or for mode changed the flags before
// the change carried in the pointer; instincts receive it as an integer.
void drevAI_SendEvent(drevAIActor* actor, uint32_t events, void* arg);
void drevAI_SetPlayerAlignment(float alignment);
void drevAI_SetDistractor(drevThingRec* thing);
int drevAI_ParseFrameParam(const stdTextFileArg* token, drevThingRec* thing, int paramId);
// Points a thing's actor block at another class (thing parameter "aiclass",
// verb aisetclass); the per-actor instinct states stay.
void drevAI_SetActorClass(drevAIActor* actor, drevAIClassRec* aiClass);
// Registered instincts (tests and the console).
int drevAI_NumInstincts();
// Console commands "ailist" and "aistatus"; 1 when done, 0 when refused.
int drevAI_ListCommand(const char* args);
int drevAI_StatusCommand(const char* args);

// ---- Movement and sensing ------------------------------------------------------
void drevAI_MotionTick(drevThingRec* thing, float frameSecs);
// The thing module's name for the motion tick.
void drevAI_ControlThing(drevThingRec* thing, float frameSecs);
void drevAI_SetLookPos(drevAIActor* actor, const rendVector3* position);
void drevAI_SetMovePos(drevAIActor* actor, const rendVector3* position, float speed);
void drevAI_Jump(drevAIActor* actor, const rendVector3* position, float factor);
void drevAI_UpdateTargetSight(drevAIActor* actor);
void drevAI_UpdateMoveThingSight(drevAIActor* actor);
int drevAI_CanSeeThing(drevThingRec* thing, const rendVector3* eye, drevThingRec* other, float cone, float range,
                       float spare, rendVector3* outDirection, float* outDistance);
int drevAI_CanSeePoint(drevThingRec* thing, const rendVector3* eye, const rendVector3* point, float cone, float range,
                       float sweepRadius, rendVector3* outDirection, float* outDistance);
int drevAI_CheckStep(drevAIActor* actor, const rendVector3* position, int* outChanged);
int drevAI_CheckStepInSector(drevAIActor* actor, const rendVector3* position, drevSectorRec* sector, int* outChanged);
int drevAI_NoticeChance(drevAIActor* actor, drevThingRec* target, float distance);
int drevAI_FindThingsInView(drevSectorRec* sector, const rendMatrix34* view, float fovX, float fovY, int maxCount,
                            drevThingRec** outList, uint32_t typeMask, float maxDistance);
int drevAI_FindThingsInCone(const rendMatrix34* view, float fovX, float fovY, int maxCount, drevThingRec** outList,
                            uint32_t typeMask, float maxDistance);
drevThingRec* drevAI_FindOpposingTarget(drevAIActor* actor);
void drevAI_SpreadDirection(rendVector3* direction, float amount);
// The view-cone test of the visibility tests: 1 when d is outside cone c.
int drevAI_OutsideCone(const rendMatrix34* orient, const rendVector3* d, float cone);

// ---- Attacks ---------------------------------------------------------------------
// Attack flags.
enum : uint32_t {
    DREVAI_ATTACK_LEAD = 0x1,
    DREVAI_ATTACK_LOB = 0x2,
    // Completing an attack an animation started: no range, cone or timing gates.
    DREVAI_ATTACK_NOW = 0x8,
};
// The move speed that marks a charge in progress.
constexpr float DREVAI_CHARGE_SPEED = 1313.0f;
// Each gives 1 when an attack was made or started (left pending for an
// animation marker on a thing whose animations time its attacks).
int drevAI_FireAtTarget(drevAIActor* actor, float minDist, float maxDist, float aimCone, float spread, int weaponChoice,
                        uint32_t flags);
int drevAI_LeapAtTarget(drevAIActor* actor, float minDist, float maxDist, float aimCone, int weaponChoice,
                        float speed, uint32_t flags);
int drevAI_ChargeAtTarget(drevAIActor* actor, float minDist, float maxDist, float aimCone, int weaponChoice,
                          float speed, uint32_t flags);

// The shot and the chances the attacks and instincts take; they default to
// the weapons module's simple fire and the program's random generator.
drevThingRec* drevAI_FireSlot(drevThingRec* shooter, drevThingRec* projectileTemplate, const rendVector3* direction,
                              const rendVector3* firePos, void* fireSound, int submode, float scale, uint32_t fireFlags,
                              float leadSecs);
int drevAI_RandSlot();

// The head pitch as the AI calls it; tests may watch it. It defaults to the
// actors module's.
void drevAI_SetHeadPitchSlot(drevThingRec* thing, const rendVector3* angles);
