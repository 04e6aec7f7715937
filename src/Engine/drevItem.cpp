#include "Engine/drevItem.h"

#include "Engine/drevActor.h"
#include "Engine/drevCollide.h"
#include "Engine/drevGameHooks.h"
#include "Engine/drevState.h"
#include "General/stdTextFile.h"
#include "Platform/platFpu.h"
#include "Platform/platRandom.h"
#include "World/drevScriptMsg.h"
#include "World/drevThing.h"

constexpr uint32_t LINGER_MS = 3000;
constexpr float DEFAULT_RESPAWN_FACTOR = 0.9f;

namespace {

bool drevItem_IsMultiplayer() { return (drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER) != 0; }

// Whether the item comes back in this kind of game.
bool drevItem_Respawns(const drevThingRec* item)
{
    uint32_t want = drevItem_IsMultiplayer() ? DREVITEM_RESPAWN_MULTI : DREVITEM_RESPAWN_SINGLE;
    return (item->item.typeFlags & want) != 0;
}

} // namespace

void drevItem_Init(drevThingRec* item)
{
    if (!item)
        return;
    item->item.spawnPos = item->position;
    item->item.spawnSector = item->sector;
    item->item.respawnFactor = DEFAULT_RESPAWN_FACTOR;
}

int drevItem_Touched(drevThingRec* item, drevThingRec* player, drevCollideHit*, int)
{
    if (!item || !player)
        return 0;
    if (drevItem_IsMultiplayer() && (player->flags & DREVTHING_REMOTE))
        return 0;
    if (player->actor.typeFlags & DREVACTOR_PLAYER_NO_ITEMS)
        return 0;
    if (!drevCollide_HasLineOfSight(player, item, 0))
        return 0;
    uint32_t now = drevClock.totalMs;
    if (item->item.nextTouchMs < now) {
        drevScriptMsg_ToThing(item, player, DREVCOG_MSG_TOUCHED);
        item->item.nextTouchMs = now + DREVITEM_TOUCH_MS;
    }
    return 0;
}

namespace {

// The other player slots in use scale the respawn time once each.
float drevItem_RespawnSecs(const drevThingRec* item)
{
    float d = item->item.respawn;
    if (!drevItem_IsMultiplayer() || item->item.respawnFactor == 1.0f)
        return d;
    for (int i = 1; i < drevPlayer_numPlayers; i++)
        d *= item->item.respawnFactor;
    return d;
}

} // namespace

void drevItem_Take(drevThingRec* item, drevThingRec* taker, int bHost)
{
    if (!item)
        return;
    if (drevItem_IsMultiplayer() && !bHost) {
        drevGameHooks_calls.requestTakeItem(item, taker, 255);
        // A client hides its copy until the host answers; the host decided at once, and an item whose take it
        // refused stays as it was.
        const bool bTaken = !drevMulti_bHost || (item->flags & (DREVTHING_DISABLED | DREVTHING_REMOVED));
        if (item->collideType == 1 && bTaken) {
            item->collideType = 0;
            item->flags |= DREVTHING_HIDDEN;
        }
        return;
    }
    // The taker's own machine gives it what the item holds; the host does so
    // too for every other machine's player, in its record of that player.
    const bool hostsTaker = drevItem_IsMultiplayer() && drevMulti_bHost && taker && taker->type == DREVTHING_PLAYER;
    if (taker && (taker == drevPlayer_pLocalThing || hostsTaker))
        drevScriptMsg_ToThing(item, taker, DREVCOG_MSG_TAKEN);
    if (!drevItem_Respawns(item)) {
        drevThing_Destroy(item);
        return;
    }
    item->flags |= DREVTHING_DISABLED;
    if (item->collideType == 0) {
        item->flags &= ~DREVTHING_HIDDEN;
        item->collideType = 1;
    }
    float u = (float)platRandom_Rand() * (1.0f / 32767.0f);
    double ms = (0.75 + u * 0.5) * (double)drevItem_RespawnSecs(item) * 1000.0;
    // A negative or huge respawn time from data gives the nearest lifetime
    // that fits, never an undefined conversion.
    item->lifetimeMs = platFpu_TruncateHeldUnsigned(ms);
}

void drevItem_Respawn(drevThingRec* item)
{
    if (!item)
        return;
    if (drevItem_IsMultiplayer() && !drevMulti_bHost) {
        item->lifetimeMs = 0;
        return;
    }
    if (item->item.spawnSector && drevItem_Respawns(item)) {
        if (item->moveType == DREVTHING_MOVE_PHYSICS)
            item->physics.vel = rendVector3{0.0f, 0.0f, 0.0f};
        drevThing_LeaveSector(item);
        drevThing_SetPosAndOrient(item, &item->item.spawnPos, &item->orient);
        drevThing_EnterSector(item, item->item.spawnSector, 1);
        item->flags &= ~DREVTHING_DISABLED;
        item->lifetimeMs = 0;
        if (item->collideType == 0) {
            item->collideType = 1;
            item->flags &= ~DREVTHING_HIDDEN;
        }
        drevScriptMsg_ToThing(item, item, DREVCOG_MSG_RESPAWN);
    } else if ((uint32_t)(item->lastDrawnFrame + 1) == drevMain_frameCount) {
        item->lifetimeMs = LINGER_MS;
    } else {
        drevThing_Destroy(item);
    }
    if (drevNetMsg_outputMask & 0x1) {
        drevGameHooks_calls.sendState(item, -1, 255);
        drevGameHooks_calls.sendPos(item, -1, 1);
    }
}

int drevItem_ParseParam(const stdTextFileArg* t, drevThingRec* thing, int id)
{
    if (!t || !thing)
        return 0;
    drevThingItem* item = &thing->item;
    switch (id) {
    case DREVPARAM_TYPEFLAGS:
        return drevThing_ParamHex(t, &item->typeFlags);
    case DREVPARAM_RESPAWN:
        return drevThing_ParamFloat(t, &item->respawn);
    case DREVPARAM_RESPAWNFACTOR:
        return drevThing_ParamFloat(t, &item->respawnFactor);
    default:
        return 0;
    }
}
