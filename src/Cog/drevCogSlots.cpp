// Harmless defaults of the script system's engine slots.
#include "Cog/drevCog.h"

void (*drevCog_StartLevel)() = [] {};
void (*drevCog_EndLevel)() = [] {};
void (*drevCog_TickAll)() = [] {};
void (*drevCog_SendToAll)(int, int, int, int, int) = [](int, int, int, int, int) {};
void (*drevCog_SendMessage)(drevCogRec*, int, int, int, int, int, int) = [](drevCogRec*, int, int, int, int, int,
                                                                             int) {};
int (*drevCog_SendPlayerAction)(int, int, float) = [](int, int, float) { return 1; };
float (*drevCog_SendToSurfaceEx)(drevSurfaceRec*, drevThingRec*, int, float, float, float,
                                 float) = [](drevSurfaceRec*, drevThingRec*, int, float, float, float, float) {
    return DREVCOG_NO_ANSWER;
};
int (*drevCog_ReadScriptsSection)(drevWorldRec*, int) = [](drevWorldRec*, int) { return 1; };
int (*drevCog_ReadCogsSection)(drevWorldRec*, int) = [](drevWorldRec*, int) { return 1; };
void (*drevCog_FreeWorld)(drevWorldRec*) = [](drevWorldRec*) {};

void (*drevCog_SendToThing)(drevThingRec*, drevThingRec*, int) = [](drevThingRec*, drevThingRec*, int) {};
float (*drevCog_SendToThingEx)(drevThingRec*, drevThingRec*, int, float, float, float,
                               float) = [](drevThingRec*, drevThingRec*, int, float, float, float, float) {
    return DREVCOG_NO_ANSWER;
};
void (*drevCog_SendToSector)(drevSectorRec*, drevThingRec*, int) = [](drevSectorRec*, drevThingRec*, int) {};
void (*drevCog_SendToSurface)(drevSurfaceRec*, drevThingRec*, int) = [](drevSurfaceRec*, drevThingRec*, int) {};
void (*drevCog_ThingTick)(drevThingRec*) = [](drevThingRec*) {};
drevCogRec* (*drevCog_CreateFromScript)(const char*) = [](const char*) -> drevCogRec* { return nullptr; };
