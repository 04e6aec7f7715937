// Shared pieces of the verb libraries and the defaults of the record slots.
#include "Cog/drevCogVerbsShared.h"

#include "Cog/drevCogInterp.h"
#include "Engine/drevMain.h"
#include "Gameplay/drevPlayer.h"
#include "Net/drevNetMsg.h"
#include "Win95/stdNet.h"

namespace {
constexpr int kMessageStartup = 3;
constexpr int kMessageShutdown = 22;
} // namespace

drevCogPlayerFields drevCogPlayer_aStandIn[32];

drevCogPlayerFields* (*drevCogPlayer_GetSlot)(int) = [](int playerNum) -> drevCogPlayerFields* {
    return playerNum >= 0 && playerNum < 32 ? &drevCogPlayer_aStandIn[playerNum] : nullptr;
};
int (*drevCogThing_GetPlayerSlot)(const drevThingRec*) = [](const drevThingRec*) { return -1; };
int (*drevCogThing_GetPos)(const drevThingRec*, rendVector3*) = [](const drevThingRec*, rendVector3* out) {
    *out = rendVector3{0.0f, 0.0f, 0.0f};
    return 0;
};
drevThingRec* (*drevCogThing_GetTemplate)(const drevThingRec*) = [](const drevThingRec*) -> drevThingRec* {
    return nullptr;
};
uint32_t (*drevCogThing_GetAttachFlags)(const drevThingRec*) = [](const drevThingRec*) -> uint32_t { return 0; };
uint32_t (*drevCogThing_GetItemFlags)(const drevThingRec*) = [](const drevThingRec*) -> uint32_t { return 0; };
int (*drevCogThing_GetViewFrame)(const drevThingRec*, rendMatrix34*) = [](const drevThingRec*, rendMatrix34* out) {
    *out = rendMatrix_identity34;
    return 0;
};
drevAIActor* (*drevCogThing_GetAIActor)(const drevThingRec*) = [](const drevThingRec*) -> drevAIActor* {
    return nullptr;
};

int drevCogVerbs_RegisterTable(drevCogSymbolTable* table, const drevCogVerbEntry* entries, int count)
{
    int n = 0;
    for (int i = 0; i < count; i++)
        if (drevCog_RegisterVerb(table, entries[i].handler, entries[i].name))
            n++;
    return n;
}

bool drevCogVerbs_MaySync(const drevCogRec* cog)
{
    return drevNetMsg_outputMask != 0 && !(cog->flags & DREVCOG_FLAG_NO_SYNC) && cog->messageId != kMessageStartup &&
           cog->messageId != kMessageShutdown;
}

bool drevCogVerbs_IsMulti() { return (drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER) != 0; }

bool drevCogVerbs_IsHost() { return stdNet_bIsHost != 0; }

bool drevCogVerbs_PopVec(drevCogRec* cog, rendVector3* out)
{
    float v[3];
    int ok = drevCogInterp_PopVector(cog, v);
    *out = rendVector3{v[0], v[1], v[2]};
    return ok != 0;
}

void drevCogVerbs_PushVec(drevCogRec* cog, const rendVector3& v) { drevCogInterp_PushVector(cog, v.x, v.y, v.z); }

drevThingRec* drevCogVerbs_LocalPlayerThing() { return drevPlayer_pLocalThing; }

drevCogPlayerFields* drevCogVerbs_PlayerOf(const drevThingRec* thing)
{
    if (!thing || thing->type != DREVTHING_PLAYER)
        return nullptr;
    int slot = drevCogThing_GetPlayerSlot(thing);
    return slot >= 0 ? drevCogPlayer_GetSlot(slot) : nullptr;
}
