#include "World/drevThing.h"

int (*drevThing_LoadThingsSection)(drevWorldRec*, int) = [](drevWorldRec*, int) { return 1; };
void (*drevThing_FreeWorldThings)(drevWorldRec*) = [](drevWorldRec*) {};
void (*drevThing_Tick)(float, uint32_t) = [](float, uint32_t) {};
uint32_t (*drevThing_Checksum)(const drevThingRec*, uint32_t) = [](const drevThingRec*, uint32_t seed) { return seed; };

int (*drevTemplate_LoadTemplatesSection)(drevWorldRec*, int) = [](drevWorldRec*, int) { return 1; };
void (*drevTemplate_FreeWorldTemplates)(drevWorldRec*) = [](drevWorldRec*) {};

int32_t (*drevTemplate_LoadByName)(const char*) = [](const char*) -> int32_t { return -1; };
