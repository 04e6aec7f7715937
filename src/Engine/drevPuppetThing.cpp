// The puppet state of a thing: choosing and playing its submodes, its tick
// and the default marker callback.
#include "Engine/drevPuppet.h"

void drevPuppet_New(drevThingRec*) {}
void drevPuppet_Free(drevThingRec*) {}
void drevPuppet_Reset(drevThingRec*) {}
void drevPuppet_SetWaterMode(drevThingRec*, int) {}
void drevPuppet_SetArmedMode(drevThingRec*, int) {}
int drevPuppet_PlayMode(drevThingRec*, int, drevPuppet_MarkerFn) { return -1; }
float drevPuppet_ChooseSubmode(drevThingRec*) { return 0.0f; }
void drevPuppet_SetSubmode(drevThingRec*, drevPuppetSubmode*) {}
void drevPuppet_Tick(drevThingRec*, float) {}
void drevPuppet_MarkerCallback(void*, int, int) {}
