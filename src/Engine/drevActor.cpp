#include "Engine/drevActor.h"

#include "Engine/drevMain.h"
#include "World/drevThing.h"

void drevActor_ScaleHealthForDifficulty(drevThingRec* thing)
{
    if (!thing)
        return;
    float scale = 1.0f;
    if (drevGameState[DREVGAME_DIFFICULTY] == 0)
        scale = 0.8f;
    else if (drevGameState[DREVGAME_DIFFICULTY] == 2)
        scale = 1.2f;
    thing->actor.health *= scale;
    thing->actor.maxHealth *= scale;
}
