// Attacks an actor makes on its target: ranged shots, leaps and charges.
#include "Ai/drevAI.h"

static int drevAI_FireAtTargetImpl(drevAIActor*, float, float, float, float, int, uint32_t) { return 0; }
static int drevAI_LeapAtTargetImpl(drevAIActor*, float, float, float, int, float, uint32_t) { return 0; }
static int drevAI_ChargeAtTargetImpl(drevAIActor*, float, float, float, int, float, uint32_t) { return 0; }

int (*drevAI_FireAtTarget)(drevAIActor*, float, float, float, float, int, uint32_t) = drevAI_FireAtTargetImpl;
int (*drevAI_LeapAtTarget)(drevAIActor*, float, float, float, int, float, uint32_t) = drevAI_LeapAtTargetImpl;
int (*drevAI_ChargeAtTarget)(drevAIActor*, float, float, float, int, float, uint32_t) = drevAI_ChargeAtTargetImpl;
