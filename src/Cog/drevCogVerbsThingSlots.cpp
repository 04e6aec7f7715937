// Harmless defaults of the slots the thing verbs call in modules that are
// not built yet (net messages, inventory, the player's machine), and of the
// record words not laid out yet.
#include "Engine/drevActor.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Net/drevNetThing.h"
#include "World/drevThing.h"

void (*drevNetThing_SendCreateThing)(drevThingRec*, drevThingRec*, drevSectorRec*, const rendVector3*,
                                     const rendVector3*, int) = [](drevThingRec*, drevThingRec*, drevSectorRec*,
                                                                   const rendVector3*, const rendVector3*, int) {};
void (*drevNetThing_SendCreateOwned)(drevThingRec*, drevThingRec*, drevSectorRec*, const rendVector3*,
                                     const rendVector3*, drevThingRec*) = [](drevThingRec*, drevThingRec*,
                                                                             drevSectorRec*, const rendVector3*,
                                                                             const rendVector3*, drevThingRec*) {};
void (*drevNetThing_SendDestroy)(uint32_t, int) = [](uint32_t, int) {};
void (*drevNetThing_SendDamage)(drevThingRec*, drevThingRec*, float, uint32_t) = [](drevThingRec*, drevThingRec*,
                                                                                    float, uint32_t) {};
void (*drevNetThing_SendPathMove)(drevThingRec*, int, float, int) = [](drevThingRec*, int, float, int) {};
void (*drevNetThing_SendAttach)(drevThingRec*, int) = [](drevThingRec*, int) {};
void (*drevNetThing_SendPlayKey)(drevThingRec*, rendKeyframe*, uint32_t, int, uint32_t) = [](drevThingRec*,
                                                                                             rendKeyframe*, uint32_t,
                                                                                             int, uint32_t) {};
void (*drevNetThing_SendStopKey)(drevThingRec*, uint32_t, float) = [](drevThingRec*, uint32_t, float) {};
void (*drevNetThing_SendModel)(drevThingRec*, const char*) = [](drevThingRec*, const char*) {};

drevCogRec* (*drevInventory_GetBinCog)(drevThingRec*, int) = [](drevThingRec*, int) -> drevCogRec* { return nullptr; };


namespace {
float aUserData[DREVTHING_MAX];
float aExtraSpeed[DREVTHING_MAX];

float* WordOf(float* words, const drevThingRec* thing)
{
    return thing && thing->index >= 0 && thing->index < DREVTHING_MAX ? &words[thing->index] : nullptr;
}
} // namespace

float* (*drevThing_GetUserData)(drevThingRec*) = [](drevThingRec* thing) { return WordOf(aUserData, thing); };
float* (*drevActor_GetExtraSpeed)(drevThingRec*) = [](drevThingRec* thing) { return WordOf(aExtraSpeed, thing); };
