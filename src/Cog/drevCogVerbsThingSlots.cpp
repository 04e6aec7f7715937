// The per-thing words the thing verbs keep beside the thing record: the
// script's user value and an actor's extra speed.
#include "Engine/drevActor.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "World/drevThing.h"


namespace {
float aUserData[DREVTHING_MAX];
float aExtraSpeed[DREVTHING_MAX];

float* WordOf(float* words, const drevThingRec* thing)
{
    return thing && thing->index >= 0 && thing->index < DREVTHING_MAX ? &words[thing->index] : nullptr;
}
} // namespace

float* drevThing_GetUserData(drevThingRec* thing) { return WordOf(aUserData, thing); }
float* drevActor_GetExtraSpeed(drevThingRec* thing) { return WordOf(aExtraSpeed, thing); }
