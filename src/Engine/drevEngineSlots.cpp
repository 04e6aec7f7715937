// Harmless defaults of the engine modules' slots that the world, the things
// and the engine main call before those modules exist.
#include "Engine/drevPuppet.h"

int (*drevPuppet_GetJointNode)(const drevThingRec*, int) = [](const drevThingRec*, int) { return -1; };
