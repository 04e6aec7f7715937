// The game layer's instincts (see qxAI.h).
#include "Main/qxAI.h"
#include "Ai/drevAIInstinctUtil.h"
#include "Cog/drevCog.h"
#include "Gameplay/drevPlayer.h"
#include "Main/qxBlade.h"
#include "Main/qxPlayer.h"
#include "Platform/platFpu.h"

#include <cmath>

using namespace drevAIInstinctUtil;

// Goes through qxAI_calls rather than calling the sound class directly, so whichever function sits
// in that entry decides the sound a swing plays.
drevSoundChannel* qxAI_pPlayModeFirst(drevThingRec* thing, int mode) { return qxAI_calls.playModeFirst(thing, mode); }

constexpr qxAICalls qxAI_defaultCalls = {
    .playModeFirst = drevSoundClass_PlayModeFirst,
};
// Starts as a copy of qxAI_defaultCalls; assigning qxAI_defaultCalls back restores the sound
// class's own call.
qxAICalls qxAI_calls = qxAI_defaultCalls;

namespace {

// Thing type flags the instincts read.
enum : uint32_t {
    kCanBlock = 0x2000,
    kSeesHidden = 0x10000800,
    kUnseenByBlade = 0x80,
    kNoBladeFight = 0x8040000,
};

// Passed as the blade reach to qxBlade_EnableCollision when a lunge starts; kLungeSpeed goes to
// WalkTo and kLungeFadeSecs to the puppet key stop in EndLunge.
constexpr float kLungeReach = 0.3f;
constexpr float kLungeSpeed = 4.0f;
constexpr float kLungeFadeSecs = 0.5f;

struct Swing {
    int submode;
    int sound;
};

// Maps a swing pick to its puppet submode and sound mode. Picks 0 to 2 have their own cases; every
// larger pick falls to FIRE4 with sound QXAI_SOUND_FIRE1 + pick, which for pick 3 is 74.
Swing SwingOf(int pick)
{
    switch (pick) {
    case 0: return {QXAI_SUBMODE_FIRE, QXAI_SOUND_FIRE1};
    case 1: return {QXAI_SUBMODE_FIRE2, QXAI_SOUND_FIRE1 + 1};
    case 2: return {QXAI_SUBMODE_FIRE3, QXAI_SOUND_FIRE1 + 2};
    default: return {QXAI_SUBMODE_FIRE4, QXAI_SOUND_FIRE1 + pick};
    }
}

// Swings and lunges clear this flag, so an actor can block only between attacks.
void Guard(drevThingRec* thing) { thing->typeFlags |= kCanBlock; }

// Acts only while the blade is shorter than its full length; the EXTENDING hook set here is what
// qxBlade_Tick grows the blade on.
void LightBlade(drevThingRec* thing, const qxPlayerInfo* info)
{
    if (info->bladePolyline.length < info->fullBladeLength) {
        drevPuppet_SetArmedMode(thing, 2);
        thing->hookWord |= QXHOOK_EXTENDING;
    }
}

// Swing i reads three instinct args from 2 + 3i: its reach, its damage and its delay in ms.
// Example: reaching 3 and a roll of 0.5 give pick floor(1.5) = 1, so the swing uses reach Arg 5,
// damage Arg 6 and delay IArg 7.
void SwingAt(drevAIActor* actor, const drevAIClassInstinct* inst, drevAIInstinctState* state, int reaching)
{
    // floor(i x r) is i itself when r is exactly 1: that swing would not reach.
    int pick = (int)std::floor((float)reaching * qxPlayer_Rand01());
    if (pick > reaching - 1)
        pick = reaching - 1;
    const int first = 2 + 3 * pick;
    const Swing swing = SwingOf(pick);
    drevThingRec* thing = actor->thing;
    thing->typeFlags &= ~kCanBlock;
    actor->mode |= DREVAI_MODE_ATTACKING;
    qxAI_pPlayModeFirst(thing, swing.sound);
    drevPuppet_PlayMode(thing, swing.submode, nullptr);
    qxBlade_EnableCollision(thing, Arg(inst, first + 1), Arg(inst, first), 0.0f);
    // Both times get the swing's delay, so qxAI_BladeFighting returns early until the swing is
    // over.
    state->nextUpdate = actor->nextFireMs = Now() + (uint32_t)IArg(inst, first + 2);
}

// The lunge in progress: params[0] its puppet track, params[1] set while it
// runs (a lunge on track 0 is running too).
bool LungeRunning(const drevAIInstinctState* state) { return state->params[1] != 0.0f; }

// The track is kept as a float in params[0] and truncated back to an int to stop its key. Zeroing
// params[1] makes LungeRunning false, so a second touch cannot hit again.
void EndLunge(drevAIActor* actor, drevAIInstinctState* state, uint32_t next)
{
    drevThingRec* thing = actor->thing;
    if (thing->puppetState)
        drevPuppet_StopKey(thing->renderObj.puppet, platFpu_TruncateHeld(state->params[0]), kLungeFadeSecs);
    qxBlade_DisableCollision(thing);
    state->params[0] = 0.0f;
    state->params[1] = 0.0f;
    state->nextUpdate = next;
}

} // namespace

// All four instincts need a target mode; only specialattack also asks for touch events, which is
// how a lunge lands its hit.
void qxAI_Startup()
{
    drevAI_RegisterInstinct("bladefighting", qxAI_BladeFighting, DREVAI_MODE_HAS_TARGET, 0, 0);
    drevAI_RegisterInstinct("usepowers", qxAI_ForcePowers, DREVAI_MODE_HAS_TARGET, 0, 0);
    drevAI_RegisterInstinct("blademove", qxAI_BladeMove, DREVAI_MODE_HAS_TARGET, 0, 0);
    drevAI_RegisterInstinct("specialattack", qxAI_SpecialAttack, DREVAI_MODE_HAS_TARGET, 0, DREVAI_EVENT_TOUCHED);
}

// Example: reaches 1.0, 0.8, 0.5 and 0.9 at a distance of 0.6 give 2. The third swing falls short,
// so the fourth is never checked.
int qxAI_ReachingSwings(const drevAIClassInstinct* inst, float distance)
{
    int i = 0;
    while (i < 4 && Arg(inst, 2 + 3 * i) >= distance)
        i++;
    return i;
}

// Every event is ignored. The result is 1 only when the target is gone and Victory runs.
int qxAI_BladeFighting(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int event, intptr_t)
{
    drevThingRec* thing = actor->thing;
    const qxPlayerInfo* info = (const qxPlayerInfo*)thing->playerInfo;
    if (event || !info || !actor->target)
        return 0;
    if (Gone(actor->target)) {
        Victory(actor);
        return 1;
    }
    if (thing->typeFlags & kNoBladeFight)
        return 0;
    LightBlade(thing, info);
    state->nextUpdate = Now() + 500;
    if (Now() < actor->nextFireMs)
        return 0;
    drevAI_UpdateTargetSight(actor);
    const uint32_t sight = actor->targetSight;
    const bool seesHidden = (thing->typeFlags & kSeesHidden) || (actor->target->typeFlags & kUnseenByBlade);
    // A hidden target that this actor can still sense is treated as touching. The distance is
    // zeroed, so every swing with a reach of zero or more counts, and both the look and the random
    // hold are skipped.
    if (sight == DREVAI_SIGHT_HIDDEN && seesHidden) {
        actor->targetDist = 0.0f;
    } else {
        if (sight != DREVAI_SIGHT_HIDDEN)
            LookAt(actor, actor->target->position);
        if (sight != DREVAI_SIGHT_VISIBLE) {
            Guard(thing);
            return 0;
        }
        // Arg 1 is a chance to keep guarding instead of swinging; a value of 0 turns the check
        // off.
        if (Arg(inst, 1) != 0.0f && Arg(inst, 1) > qxPlayer_Rand01()) {
            Guard(thing);
            return 0;
        }
    }
    const int reaching = qxAI_ReachingSwings(inst, actor->targetDist);
    if (reaching == 0) {
        actor->mode &= ~DREVAI_MODE_ATTACKING;
        Guard(thing);
        return 0;
    }
    SwingAt(actor, inst, state, reaching);
    return 0;
}

int qxAI_SpecialAttack(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int event,
                       intptr_t arg)
{
    drevThingRec* thing = actor->thing;
    // A touch hurts only the local player, and only while a lunge runs. It deals Arg 8, then ends
    // the lunge with a rest of IArg 9 ms.
    if (event == DREVAI_EVENT_TOUCHED) {
        drevThingRec* other = (drevThingRec*)arg;
        if (!LungeRunning(state) || !other || other != drevPlayer_pLocalThing)
            return 0;
        drevThing_Damage(other, thing, Arg(inst, 8), QXBLADE_DAMAGE_CLASS);
        Sound(thing, QXAI_SOUND_LUNGE_HIT);
        EndLunge(actor, state, Now() + (uint32_t)IArg(inst, 9));
        return 0;
    }
    if (event)
        return 0;
    if (LungeRunning(state))
        EndLunge(actor, state, Now() + (uint32_t)IArg(inst, 9));
    if (!actor->target)
        return 0;
    state->nextUpdate = Now() + (uint32_t)IArg(inst, 1);
    // Arg 2 is the chance to try a lunge. Arg 3 and Arg 4 below bound the distance at which one
    // starts.
    if (Now() < actor->nextFireMs || qxPlayer_Rand01() > Arg(inst, 2))
        return 0;
    drevAI_UpdateTargetSight(actor);
    if (actor->targetDist < Arg(inst, 3) || actor->targetDist > Arg(inst, 4))
        return 0;
    Sound(thing, QXAI_SOUND_LUNGE);
    thing->typeFlags &= ~kCanBlock;
    const int track = drevPuppet_PlayMode(thing, IArg(inst, 6), nullptr);
    // Track -1 means no animation played. The lunge is then not recorded, although the sound has
    // played and blocking is already off.
    if (track == -1)
        return 0;
    state->params[0] = (float)track;
    state->params[1] = 1.0f;
    qxBlade_EnableCollision(thing, Arg(inst, 8), kLungeReach, 0.0f);
    WalkTo(actor, actor->target->position, kLungeSpeed);
    state->nextUpdate = actor->nextFireMs = Now() + (uint32_t)IArg(inst, 5);
    return 0;
}

// Three powers share one roll. Power c needs r < Arg(7 + c) and a distance between Arg(2c) and
// Arg(2c + 1). The first power that qualifies is sent to the actor's script with the target index
// and c, and the next update is set IArg(10 + c) ms later. Example: r 0.3 with Arg 8 at 0.2 skips
// power 1; with Arg 9 at 0.5 and a distance of 2 inside Arg 4..5 = 1..4, power 2 is sent.
int qxAI_ForcePowers(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int, intptr_t)
{
    state->nextUpdate = Now() + (uint32_t)IArg(inst, 1);
    drevAI_UpdateTargetSight(actor);
    if (!actor->target || actor->targetSight != DREVAI_SIGHT_VISIBLE)
        return 0;
    const float r = qxPlayer_Rand01();
    const float d = actor->targetDist;
    for (int c = 1; c <= 3; c++) {
        if (!(r < Arg(inst, 7 + c) && Arg(inst, 2 * c) <= d && d <= Arg(inst, 2 * c + 1)))
            continue;
        drevCog_SendToThingEx(actor->thing, nullptr, DREVCOG_MSG_USER0, (float)actor->target->index, (float)c, 0.0f,
                              0.0f);
        state->nextUpdate = Now() + (uint32_t)IArg(inst, 10 + c);
        return 0;
    }
    return 0;
}

// Registered as blademove, but it takes no action and always returns 0.
int qxAI_BladeMove(drevAIActor*, drevAIClassInstinct*, drevAIInstinctState*, int, intptr_t) { return 0; }
