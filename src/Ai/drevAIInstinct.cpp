// The engine's instinct library registers its handlers with the AI core at
// start-up; none are built yet.
#include "Ai/drevAIInstinct.h"

void (*drevAIInstinct_Register)() = [] {};
