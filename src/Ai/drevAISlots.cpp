// Harmless defaults of the AI modules' slots that the engine calls before
// those modules exist.
#include "Ai/drevAI.h"
#include "Ai/drevAIAwareness.h"
#include "Ai/drevAIClass.h"

void (*drevAI_Open)() = [] {};
void (*drevAI_Close)() = [] {};
void (*drevAI_Tick)(float) = [](float) {};

void (*drevAIAwareness_Open)() = [] {};
void (*drevAIAwareness_Close)() = [] {};

int (*drevAIClass_ParseSection)(drevWorldRec*, int) = [](drevWorldRec*, int) { return 1; };
void (*drevAIClass_FreeAll)(drevWorldRec*) = [](drevWorldRec*) {};
