// Player information: the three record tables, level set-up, re-linking,
// records linked on demand and their sweep when a thing slot is reused.
#include "Main/qxPlayer.h"

#include <cstring>

#include "Engine/drevState.h"
#include "Gameplay/drevPlayer.h"
#include "Main/qxBlade.h"
#include "Main/qxHudInv.h"
#include "Platform/platRandom.h"
#include "Render/rendPuppet.h"
#include "World/drevTemplate.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

qxPlayerInfo qxPlayer_aPlayers[QXPLAYER_MAX_PLAYERS];
int qxPlayer_numPlayers = 0;
qxPlayerInfo qxPlayer_aBladeActors[QXPLAYER_MAX_BLADE_ACTORS];
int qxPlayer_numBladeActors = 0;
qxPlayerInfo qxPlayer_aDynamic[QXPLAYER_MAX_DYNAMIC];

// Every random draw goes through qxPlayer_calls.rand, so the source can be swapped.
int qxPlayer_pRand() { return qxPlayer_calls.rand(); }

constexpr qxPlayerCalls qxPlayer_defaultCalls = {
    .rand = platRandom_Rand,
    .restoreBinMaxima = qxHudInv_RestoreBinMaxima,
};
qxPlayerCalls qxPlayer_calls = qxPlayer_defaultCalls;

namespace {

constexpr int kTwinkleMin = 8;
constexpr int kTwinkleMax = 16;

// Hangs a record on a thing and lets the draw hook see the thing.
void qxPlayer_Link(qxPlayerInfo* info, drevThingRec* thing)
{
    // The link runs both ways, and the flag is what lets the thing draw hook find the record.
    info->thing = thing;
    thing->playerInfo = info;
    thing->flags |= DREVTHING_PLAYER_INFO;
}

void qxPlayer_SetupDefaultBlade(drevThingRec* thing, const char* edge, const char* tip)
{
    drevThingRec* wall = drevTemplate_LoadByName("+ssparks_wall");
    drevThingRec* blood = drevTemplate_LoadByName("+ssparks_blood");
    drevThingRec* block = drevTemplate_LoadByName("+ssparks_blade");
    qxBlade_SetupBlade(thing, edge, tip, QXBLADE_DEFAULT_BASE_RADIUS, QXBLADE_DEFAULT_TIP_RADIUS, QXBLADE_DEFAULT_LENGTH,
                       wall, blood, block);
}

// Releases what a record's render objects hold; the record itself stays.
void qxPlayer_FreeObjects(qxPlayerInfo* info)
{
    if (info->bladeObj.pObject) {
        rendThing_FreeContents(&info->bladeObj);
        rendPolyline_FreeContents(&info->bladePolyline);
        info->bladeObj.pObject = nullptr;
    }
    // The first-person model's puppet is the record's own allocation.
    rendThing_FreeContents(&info->povModel);
}

// A slot's thing may be null; callers skip such slots.
drevThingRec* qxPlayer_SlotThing(int n) { return drevPlayer_aPlayers[n].thing; }

int qxPlayer_PlayerCount()
{
    // Clamped so that the engine's count never runs past the 32-entry table.
    return drevPlayer_numPlayers < QXPLAYER_MAX_PLAYERS ? drevPlayer_numPlayers : QXPLAYER_MAX_PLAYERS;
}

} // namespace

// A draw of 0 gives 0.0 and a draw of 32767 gives 1.0.
float qxPlayer_Rand01() { return (float)qxPlayer_pRand() / 32767.0f; }

void qxPlayer_InitLevelPlayers()
{
    qxPlayer_numPlayers = qxPlayer_PlayerCount();
    if (qxPlayer_numPlayers <= 0)
        return;
    for (int n = 0; n < qxPlayer_numPlayers; n++) {
        drevThingRec* thing = qxPlayer_SlotThing(n);
        // Records of slots without a thing are left untouched.
        if (!thing)
            continue;
        qxPlayerInfo* info = &qxPlayer_aPlayers[n];
        info->twinkleMin = kTwinkleMin;
        info->twinkleMax = kTwinkleMax;
        info->superFlag1 = info->superFlag2 = info->superFlag4 = 0;
        info->inBubble = 0;
        info->bubbleType = 0;
        info->bubbleDistance = 0.0f;
        qxPlayer_Link(info, thing);
        // thingId keeps the thing's netId from the moment of linking.
        info->thingId = (int32_t)thing->netId;
        qxPlayer_SetupDefaultBlade(thing, "bladegreen1.mat", "bladegreen0.mat");
    }
}

void qxPlayer_RelinkInfos()
{
    qxPlayer_numPlayers = qxPlayer_PlayerCount();
    for (int n = 0; n < qxPlayer_numPlayers; n++) {
        if (drevThingRec* thing = qxPlayer_SlotThing(n))
            qxPlayer_Link(&qxPlayer_aPlayers[n], thing);
    }

    // The blade-actor table is rebuilt from slot 0 on each call, in the order of the world's
    // things.
    qxPlayer_numBladeActors = 0;
    drevWorldRec* world = drevMain_pCurrentWorld;
    if (!world || !world->aThings)
        return;
    // Bounded by both lastThing and numThings.
    for (int i = 0; i <= world->lastThing && i < world->numThings; i++) {
        drevThingRec* thing = &world->aThings[i];
        if (thing->type != DREVTHING_ACTOR || !(thing->actor.typeFlags & QXACTOR_BLADE_WIELDER))
            continue;
        // Blade-wielding actors after the 64th get no record.
        if (qxPlayer_numBladeActors >= QXPLAYER_MAX_BLADE_ACTORS)
            break;
        qxPlayerInfo* info = &qxPlayer_aBladeActors[qxPlayer_numBladeActors];
        qxPlayer_Link(info, thing);
        info->weaponMesh.model = nullptr;
        // A record that already holds a blade object keeps it; only records without one get the
        // red default blade.
        if (!info->bladeObj.pObject)
            qxPlayer_SetupDefaultBlade(thing, "bladered1.mat", "bladered0.mat");
        qxPlayer_numBladeActors++;
    }
}

qxPlayerInfo* qxPlayer_NewDynamicInfo(drevThingRec* thing)
{
    if (!thing)
        return nullptr;
    // The first record with no thing is taken. When all 64 are in use, null is returned.
    for (qxPlayerInfo& info : qxPlayer_aDynamic) {
        if (info.thing)
            continue;
        qxPlayer_Link(&info, thing);
        info.thingId = (int32_t)thing->netId;
        info.weaponMesh.model = nullptr;
        return &info;
    }
    return nullptr;
}

void qxPlayer_FreeStaleInfos()
{
    // The local player's thing gets its hook bit again on every sweep.
    if (drevPlayer_pLocalThing)
        drevPlayer_pLocalThing->hookWord = (int32_t)((uint32_t)drevPlayer_pLocalThing->hookWord | QXHOOK_LOCAL_PLAYER);
    for (qxPlayerInfo& info : qxPlayer_aDynamic) {
        // A thing whose netId no longer matches the stored id means its slot was reused. The
        // record's objects are freed and the record zeroed, which frees it for NewDynamicInfo.
        if (!info.thing || (int32_t)info.thing->netId == info.thingId)
            continue;
        qxPlayer_FreeObjects(&info);
        memset(&info, 0, sizeof info);
    }
}

void qxPlayer_SetPovModel(qxPlayerInfo* info, rendModel* model)
{
    if (!info)
        return;
    // If the same model is already set, nothing is done and the existing puppet is kept.
    if (info->povModel.type == RENDTHING_MODEL && info->povModel.model && info->povModel.model == model)
        return;
    rendThing_FreeContents(&info->povModel);
    rendThing_Init(&info->povModel, info->thing);
    // A null model leaves povModel freshly initialised and empty.
    if (!model)
        return;
    rendThing_SetModel(&info->povModel, model);
    info->povModel.puppet = rendPuppet_New(&info->povModel);
}

qxPlayerInfo* qxPlayer_GetLocalInfo()
{
    // An out-of-range local slot number gives null.
    if (drevPlayer_localNum < 0 || drevPlayer_localNum >= QXPLAYER_MAX_PLAYERS)
        return nullptr;
    return &qxPlayer_aPlayers[drevPlayer_localNum];
}

void qxPlayer_FreeAllInfos()
{
    for (qxPlayerInfo& info : qxPlayer_aPlayers)
        qxPlayer_FreeObjects(&info);
    for (qxPlayerInfo& info : qxPlayer_aBladeActors)
        qxPlayer_FreeObjects(&info);
    for (qxPlayerInfo& info : qxPlayer_aDynamic)
        qxPlayer_FreeObjects(&info);
    // The objects are freed before the tables are zeroed, because zeroing drops their pointers.
    memset(qxPlayer_aPlayers, 0, sizeof qxPlayer_aPlayers);
    memset(qxPlayer_aBladeActors, 0, sizeof qxPlayer_aBladeActors);
    memset(qxPlayer_aDynamic, 0, sizeof qxPlayer_aDynamic);
    qxPlayer_numPlayers = 0;
    qxPlayer_numBladeActors = 0;
}
