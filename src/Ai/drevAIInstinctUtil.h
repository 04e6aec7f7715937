// What the instinct handlers share: their arguments, the clock, sounds and
// the target and mode changes several of them make.
#pragma once
#include <cstdint>

#include "Ai/drevAI.h"
#include "Ai/drevAIClass.h"
#include "Ai/drevAIMath.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevSoundClass.h"
#include "Engine/drevState.h"
#include "World/drevThing.h"

namespace drevAIInstinctUtil {

using namespace drevAIMath;

// Sight calls that test no view cone.
constexpr float kNoCone = -1.0f;

// Sound-class modes.
enum : int {
    kSoundActivate = 2,
    kSoundJump = 36,
    kSoundFire1 = 71,
    kSoundCurious = 75,
    kSoundAlert = 76,
    kSoundGloat = 78,
    kSoundFear = 79,
    kSoundBoast = 80,
    kSoundHappy = 81,
    kSoundVictory = 82,
    kSoundFlee = 84,
    kSoundSearch = 85,
    kSoundSurprise = 87,
};
constexpr int kSubmodeFire = 8;
constexpr int kSubmodeFire3 = 9;
constexpr int kSubmodeVictory = 37;

// Argument n (from 1) of the class line, and its floor.
inline float Arg(const drevAIClassInstinct* inst, int n) { return inst->aArgs[n - 1]; }
inline int IArg(const drevAIClassInstinct* inst, int n) { return inst->aIntArgs[n - 1]; }

inline uint32_t Now() { return drevClock.totalMs; }
inline float NowSecs() { return drevClock.totalSecs; }

inline bool Gone(const drevThingRec* thing) { return !thing || (thing->flags & (DREVTHING_REMOVED | DREVTHING_DEAD)); }

inline bool IsActorOrPlayer(const drevThingRec* thing)
{
    return thing->type == DREVTHING_ACTOR || thing->type == DREVTHING_PLAYER;
}

inline bool MovesByPhysics(const drevThingRec* thing)
{
    return thing->moveType == DREVTHING_MOVE_PHYSICS &&
           (thing->physics.vel.x != 0.0f || thing->physics.vel.y != 0.0f || thing->physics.vel.z != 0.0f);
}

inline bool Flies(const drevThingRec* thing)
{
    return thing->moveType == DREVTHING_MOVE_PHYSICS && (thing->physics.physflags & 0x2000);
}

inline void Sound(drevThingRec* thing, int mode) { drevSoundClass_PlayModeRandom(thing, mode); }

inline void LookAt(drevAIActor* actor, const rendVector3& p) { drevAI_SetLookPos(actor, &p); }
inline void WalkTo(drevAIActor* actor, const rendVector3& p, float speed) { drevAI_SetMovePos(actor, &p, speed); }

constexpr uint32_t kEngagedBits = DREVAI_MODE_HAS_TARGET | DREVAI_MODE_HAS_FIRE_TARGET | DREVAI_MODE_ALERT;

inline void LoseTarget(drevAIActor* actor) { actor->mode = (actor->mode & ~kEngagedBits) | DREVAI_MODE_IDLE; }

inline void StandDown(drevAIActor* actor)
{
    actor->mode = (actor->mode & ~(kEngagedBits | DREVAI_MODE_ATTACKING)) | DREVAI_MODE_IDLE;
}

// The target is down: a cheer when the actor was fighting, then it stands down.
inline void Victory(drevAIActor* actor)
{
    if (actor->mode & DREVAI_MODE_ATTACKING) {
        Sound(actor->thing, kSoundVictory);
        drevPuppet_PlayMode(actor->thing, kSubmodeVictory, nullptr);
    }
    StandDown(actor);
}

inline void StartFleeing(drevAIActor* actor)
{
    actor->mode = (actor->mode & ~DREVAI_MODE_IDLE) | DREVAI_MODE_FLEEING;
}

// A miss of an attack instinct: face the target where it can be seen.
inline void AfterMiss(drevAIActor* actor)
{
    switch (actor->targetSight) {
    case DREVAI_SIGHT_OUTSIDE_CONE:
        LookAt(actor, actor->targetPos);
        break;
    case DREVAI_SIGHT_VISIBLE:
        if (actor->target && MovesByPhysics(actor->target))
            LookAt(actor, Add(actor->target->position, Scale(actor->target->physics.vel, 0.5f)));
        break;
    case DREVAI_SIGHT_HIDDEN:
        actor->mode &= ~DREVAI_MODE_ATTACKING;
        break;
    default:
        break;
    }
}

} // namespace drevAIInstinctUtil
