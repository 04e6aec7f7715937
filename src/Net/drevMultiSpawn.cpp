// The choice of a respawn point: a random start among those the player's
// respawn mask allows, moving on while a live player stands on it. Single
// player uses it too.
#include "Gameplay/drevPlayer.h"
#include "Engine/drevActor.h"
#include "Engine/drevCollide.h"
#include "Engine/drevPhysics.h"
#include "Net/drevMulti.h"
#include "Platform/platRandom.h"
#include "World/drevThing.h"

namespace {

constexpr uint32_t kDeadOrRemoved = 0x202;

// A sphere of the thing's size at the start, searched with zero length: any live player thing hit occupies it.
bool Occupied(drevThingRec* thing, const drevPlayerRec& start)
{
    rendVector3 at = start.spawnFrame.pos;
    rendVector3 direction = start.spawnFrame.look;
    drevCollide_Search(start.spawnSector, thing, &at, &direction, 0.0f, thing->collideSize, 0);
    bool occupied = false;
    while (drevCollideHit* hit = drevCollide_NextHit()) {
        const drevThingRec* other = hit->thing;
        if ((hit->flags & DREVHIT_THING) && other && other->type == DREVTHING_PLAYER &&
            !(other->flags & kDeadOrRemoved)) {
            occupied = true;
            break;
        }
    }
    drevCollide_EndSearch();
    return occupied;
}

} // namespace

int drevMulti_ChooseSpawnPoint(drevThingRec* thing)
{
    if (!thing)
        return 0;
    uint32_t mask = thing->actor.player ? thing->actor.player->respawnMask : 0;
    int candidates[DREVPLAYER_MAX];
    int n = 0;
    for (int i = 0; i < drevPlayer_numPlayers && i < DREVPLAYER_MAX; i++)
        if (!(mask & (1u << i)))
            candidates[n++] = i;
    if (n == 0)
        return 0;
    if (n == 1)
        return candidates[0];
    int index = (int)((float)n * (float)platRandom_Rand() / 32767.0f);
    if (index > n - 1)
        index = n - 1;
    int tested = candidates[index];
    for (int tests = 0; tests < n + 1; tests++) {
        tested = candidates[index];
        if (!Occupied(thing, drevPlayer_aPlayers[tested]))
            return tested;
        index = (index + 1) % n;
    }
    return tested;
}
