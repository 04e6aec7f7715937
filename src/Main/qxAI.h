// The game layer's instincts for blade-wielding actors: graded blade swings
// with guarding in between, a lunge that carries the lit blade into the
// target, powers asked of the actor's script, and a blade move that does nothing.
#pragma once
#include "Ai/drevAI.h"
#include "Ai/drevAIClass.h"

#include <cstdint>

// Sound-class modes and puppet submodes the instincts play.
enum : int {
    QXAI_SOUND_FIRE1 = 71,
    QXAI_SOUND_LUNGE = 88,     // "reserved1"
    QXAI_SOUND_LUNGE_HIT = 89, // "reserved2"
    QXAI_SUBMODE_FIRE = 8,
    QXAI_SUBMODE_FIRE2 = 18,
    QXAI_SUBMODE_FIRE3 = 9,
    QXAI_SUBMODE_FIRE4 = 10,
};

struct drevSoundChannel;

// The swing's sound (the sound class's first pick of a mode), which tests
// replace; the entry starts as the sound class's and qxAI_pPlayModeFirst
// forwards to it.
struct qxAICalls {
    drevSoundChannel* (*playModeFirst)(drevThingRec* thing, int mode);
};
extern qxAICalls qxAI_calls;
extern const qxAICalls qxAI_defaultCalls;

// A swing's sound: the first of its mode, never a random one.
drevSoundChannel* qxAI_pPlayModeFirst(drevThingRec* thing, int mode);

void qxAI_Startup();

int qxAI_BladeFighting(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int event,
                       intptr_t arg);
int qxAI_SpecialAttack(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int event,
                       intptr_t arg);
int qxAI_ForcePowers(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int event,
                     intptr_t arg);
int qxAI_BladeMove(drevAIActor* actor, drevAIClassInstinct* inst, drevAIInstinctState* state, int event,
                   intptr_t arg);

// The swing count of bladefighting: how many leading swings reach the
// distance; the count stops at the first that falls short.
int qxAI_ReachingSwings(const drevAIClassInstinct* inst, float distance);
