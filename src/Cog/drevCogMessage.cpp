// Message delivery to one cog, to all cogs and to the cogs attached to a
// thing, a sector or a surface; the per-frame cog tick with its pulses,
// timers and wake-ups; the thing pulse and timer; the timer event handler
// and the player-action hook.
#include <cstring>

#include "Cog/drevCog.h"
#include "Cog/drevCogInterp.h"
#include "Engine/drevGameHooks.h"
#include "Engine/drevState.h"
#include "Win95/stdNet.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

// Counts the handler runs now in progress, across all cogs. RunNested raises it around each run,
// so a handler whose messages set off further handlers stays bounded by
// DREVCOG_MAX_NESTED_DELIVERY.
int drevCog_deliveryDepth = 0;

namespace {

// Path state bits of a thing still moving or rotating along its path.
constexpr uint32_t kPathMoving = 0x1 | 0x2;

// Linear search over the script's handler table. The first entry whose messageId matches wins, so
// a later duplicate handler for the same message is never chosen. A cog with no script gives -1.
int FindHandler(const drevCogRec* cog, int message)
{
    const drevCogScriptRec* script = cog->script;
    for (uint32_t i = 0; script && i < script->numHandlers; i++)
        if (script->handlers[i].messageId == message)
            return (int)i;
    return -1;
}

// On a session's client, a cog that does not run locally leaves its
// messages to the host: pulses and timers are dropped, the rest forwarded.
bool LeftToHost(const drevCogRec* cog, int message)
{
    // Outside a multiplayer session, or on the host, every message runs locally; on a client,
    // startup and shutdown also always run locally.
    if (!(drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER) || stdNet_bIsHost)
        return false;
    if (message == DREVCOG_MSG_STARTUP || message == DREVCOG_MSG_SHUTDOWN)
        return false;
    return !(cog->flags & DREVCOG_FLAG_LOCAL);
}

// Runs the handler; a delivery nested too deep is dropped instead.
void RunNested(drevCogRec* cog, int handler, int message)
{
    // A dropped delivery leaves returnValue at DREVCOG_NO_ANSWER, because StoreContext ran first,
    // so the sender sees no answer rather than a stale one.
    if (drevCog_deliveryDepth >= DREVCOG_MAX_NESTED_DELIVERY) {
        drevCog_ConsolePrintf("Cog %s: Message %d dropped, deliveries nested deeper than %d.\n", cog->name, message,
                              DREVCOG_MAX_NESTED_DELIVERY);
        return;
    }
    drevCog_deliveryDepth++;
    drevCogInterp_RunHandler(cog, handler);
    drevCog_deliveryDepth--;
}

void StoreContext(drevCogRec* cog, int senderType, int senderIndex, int sourceType, int sourceIndex, int linkId,
                  const float params[4])
{
    // The handler reads its sender, source, link and parameters from these cog fields, so they
    // must be stored before the run; a nested delivery to the same cog overwrites them.
    cog->linkId = linkId;
    cog->senderIndex = senderIndex;
    cog->senderType = senderType;
    cog->sourceIndex = sourceIndex;
    cog->sourceType = sourceType;
    memcpy(cog->params, params, sizeof(cog->params));
    // Each delivery starts at DREVCOG_NO_ANSWER; drevCog_SendMessageEx returns whatever is left
    // here after the run, so a run that never sets it reports no answer.
    cog->returnValue = DREVCOG_NO_ANSWER;
}

bool Traced(const drevCogRec* cog) { return (cog->flags & DREVCOG_FLAG_TRACE) != 0; }

// The source's identity and the mask bit a link entry needs to hear it.
struct Source {
    int type;
    int index;
    uint32_t bit;
};

// A missing source hears as type bit 0 (mask 1). A thing's bit is its type taken modulo 32, so
// type 3 needs mask bit 8, and type 35 shares that bit.
Source SourceOf(const drevThingRec* source)
{
    if (!source)
        return {DREVCOG_SENDER_NONE, -1, 1u};
    return {DREVCOG_SENDER_THING, (int)source->index, 1u << ((uint32_t)source->type & 31)};
}

// Folds one receiver's answer into the result: "damaged" passes the damage
// on, every other message sums.
void Combine(int message, float answer, float* result, float* param0)
{
    // Receivers without a handler, disabled or paused give no answer and change nothing. For
    // "damaged", each answer replaces both the result and param0, so the next receiver sees the
    // reduced damage: 10 in, the class cog answers 6, the capture cog gets 6.
    if (answer == DREVCOG_NO_ANSWER)
        return;
    if (message == DREVCOG_MSG_DAMAGED) {
        *result = answer;
        *param0 = answer;
    } else {
        *result += answer;
    }
}

void SendToWorld(drevWorldRec* world, int message, int senderType, int senderIndex, int sourceType, int sourceIndex,
                 const float* params)
{
    // Without params, the plain send is used: zero parameters and no answers collected. The link
    // id is always 0 here.
    for (int32_t i = 0; world && world->aCogs && i < world->numCogs; i++) {
        if (params)
            drevCog_SendMessageEx(&world->aCogs[i], message, senderType, senderIndex, sourceType, sourceIndex, 0,
                                  params[0], params[1], params[2], params[3]);
        else
            drevCogMessage_Send(&world->aCogs[i], message, senderType, senderIndex, sourceType, sourceIndex, 0);
    }
}

void TickCog(drevCogRec* cog, uint32_t now)
{
    if (cog->flags & DREVCOG_FLAG_DISABLED)
        return;
    // The next pulse is set from now, not from the missed due time, so a long frame fires one
    // pulse instead of a burst of catch-up pulses.
    if ((cog->flags & DREVCOG_FLAG_PULSE) && now >= cog->nextPulse) {
        cog->nextPulse = now + cog->pulsePeriod;
        drevCogMessage_Send(cog, DREVCOG_MSG_PULSE, 0, 0, 0, 0, 0);
    }
    if ((cog->flags & DREVCOG_FLAG_TIMER) && now >= cog->timerTime) {
        // The timer flag is cleared before the send, so the handler can arm a new timer without it
        // being wiped afterwards.
        cog->flags &= ~DREVCOG_FLAG_TIMER;
        cog->timerTime = 0;
        drevCogMessage_Send(cog, DREVCOG_MSG_TIMER, 0, 0, 0, 0, 0);
    }
    // For a sleeping cog, waitArg is the wake time; it wakes only once the clock is strictly past
    // it. Pulse and timer fire as soon as the clock reaches their time.
    if (cog->runState == DREVCOG_SLEEPING && cog->waitArg < now) {
        if (Traced(cog))
            drevCog_ConsolePrintf("Cog %s: Waking up due to timer elapse.\n", cog->name);
        drevCogInterp_Execute(cog);
    } else if (cog->runState == DREVCOG_WAITING) {
        drevWorldRec* world = drevMain_pCurrentWorld;
        // For a waiting cog, waitArg is a thing index. An index out of range, a missing world, or
        // a thing not moving along a path wakes the cog at once.
        const drevThingRec* thing = world && world->aThings && cog->waitArg < (uint32_t)world->numThings
                                        ? &world->aThings[cog->waitArg]
                                        : nullptr;
        if (thing && thing->moveType == DREVTHING_MOVE_PATH && (thing->path.pathFlags & kPathMoving))
            return;
        if (Traced(cog))
            drevCog_ConsolePrintf("Cog %s: Waking up due to movement completion.\n", cog->name);
        drevCogInterp_Execute(cog);
    }
}

void TickWorld(drevWorldRec* world, uint32_t now)
{
    for (int32_t i = 0; world && world->aCogs && i < world->numCogs; i++)
        TickCog(&world->aCogs[i], now);
}

float FloatOfWord(uint32_t word)
{
    // The timer event carries floats as raw 32-bit words; memcpy reinterprets the bits without
    // converting the value.
    float f;
    memcpy(&f, &word, sizeof(f));
    return f;
}

} // namespace

// ---------------------------------------------------------------- one cog

float drevCog_SendMessageEx(drevCogRec* cog, int message, int senderType, int senderIndex, int sourceType,
                            int sourceIndex, int linkId, float param0, float param1, float param2, float param3)
{
    // Checks run in a fixed order: null, disabled, no handler, paused, left to host. Only a
    // delivery that passes all of them touches the cog's context fields.
    if (!cog)
        return DREVCOG_NO_ANSWER;
    if (Traced(cog))
        drevCog_ConsolePrintf("Cog %s: MessageEx %d delivered, senderType=%d, senderIndex=%d, sourceType=%d, "
                              "sourceIndex=%d, linkId=%d, param0=%g, param1=%g, param2=%g, param3=%g.\n",
                              cog->name, message, senderType, senderIndex, sourceType, sourceIndex, linkId,
                              (double)param0, (double)param1, (double)param2, (double)param3);
    if (cog->flags & DREVCOG_FLAG_DISABLED) {
        if (Traced(cog))
            drevCog_ConsolePrintf("Cog %s: Disabled, MessageEx ignored.\n", cog->name);
        return DREVCOG_NO_ANSWER;
    }
    int handler = FindHandler(cog, message);
    if (handler < 0) {
        if (Traced(cog))
            drevCog_ConsolePrintf("--Cog %s: MessageEx %d received but ignored.  No handler.\n", cog->name, message);
        return DREVCOG_NO_ANSWER;
    }
    if (cog->flags & DREVCOG_FLAG_PAUSED) {
        if (Traced(cog))
            drevCog_ConsolePrintf("--Cog %s: MessageEx %d received but COG is paused.\n", cog->name, message);
        return DREVCOG_NO_ANSWER;
    }
    if (LeftToHost(cog, message)) {
        // On a client, pulses and timers for a non-local cog are dropped; other messages go to the
        // host player with their four parameters. Either way 0 is returned, not DREVCOG_NO_ANSWER,
        // so Combine counts it as an answer of 0.
        if (message != DREVCOG_MSG_PULSE && message != DREVCOG_MSG_TIMER)
            drevGameHooks_calls.sendScriptMessage(cog, message, senderType, senderIndex, sourceType, sourceIndex,
                                                  linkId, param0, param1, param2, param3,
                                                  (int)stdNet_GetHostPlayerId());
        return 0.0f;
    }
    const float params[4] = {param0, param1, param2, param3};
    // The parameters are stored before the handler runs, so the handler can read them back from
    // the cog.
    StoreContext(cog, senderType, senderIndex, sourceType, sourceIndex, linkId, params);
    if (Traced(cog))
        drevCog_ConsolePrintf("--Cog %s: MessageEx %d received and accepted for execution.\n", cog->name, message);
    RunNested(cog, handler, message);
    return cog->returnValue;
}

void drevCogMessage_Send(drevCogRec* cog, int message, int senderType, int senderIndex, int sourceType,
                         int sourceIndex, int linkId)
{
    // Same path as drevCog_SendMessageEx, but with four zero parameters, and the answer is not
    // read.
    if (!cog)
        return;
    if (Traced(cog))
        drevCog_ConsolePrintf("Cog %s: Message %d delivered, senderType=%d, senderIndex=%d, sourceType=%d, "
                              "sourceIndex=%d, linkId=%d.\n",
                              cog->name, message, senderType, senderIndex, sourceType, sourceIndex, linkId);
    if (cog->flags & DREVCOG_FLAG_DISABLED) {
        if (Traced(cog))
            drevCog_ConsolePrintf("Cog %s: Disabled, message ignored.\n", cog->name);
        return;
    }
    int handler = FindHandler(cog, message);
    if (handler < 0) {
        if (Traced(cog))
            drevCog_ConsolePrintf("--Cog %s: Message %d received but ignored.  No handler.\n", cog->name, message);
        return;
    }
    if (cog->flags & DREVCOG_FLAG_PAUSED) {
        if (Traced(cog))
            drevCog_ConsolePrintf("--Cog %s: Message %d received but COG is paused.\n", cog->name, message);
        return;
    }
    if (LeftToHost(cog, message)) {
        if (message != DREVCOG_MSG_PULSE && message != DREVCOG_MSG_TIMER)
            drevGameHooks_calls.sendScriptMessage(cog, message, senderType, senderIndex, sourceType, sourceIndex,
                                                  linkId, 0.0f, 0.0f, 0.0f, 0.0f, (int)stdNet_GetHostPlayerId());
        return;
    }
    const float params[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    StoreContext(cog, senderType, senderIndex, sourceType, sourceIndex, linkId, params);
    if (Traced(cog))
        drevCog_ConsolePrintf("--Cog %s: Message %d received and accepted for execution.\n", cog->name, message);
    RunNested(cog, handler, message);
}

// ---------------------------------------------------------------- many cogs

void drevCogMessage_SendToAll(int message, int senderType, int senderIndex, int sourceType, int sourceIndex)
{
    // The static world goes first. The current world is skipped when it is the same world, so no
    // cog hears a broadcast twice.
    SendToWorld(drevMain_pStaticWorld, message, senderType, senderIndex, sourceType, sourceIndex, nullptr);
    if (drevMain_pCurrentWorld != drevMain_pStaticWorld)
        SendToWorld(drevMain_pCurrentWorld, message, senderType, senderIndex, sourceType, sourceIndex, nullptr);
}

void drevCog_SendToAllEx(int message, int senderType, int senderIndex, int sourceType, int sourceIndex, float param0,
                         float param1, float param2, float param3)
{
    const float params[4] = {param0, param1, param2, param3};
    SendToWorld(drevMain_pStaticWorld, message, senderType, senderIndex, sourceType, sourceIndex, params);
    if (drevMain_pCurrentWorld != drevMain_pStaticWorld)
        SendToWorld(drevMain_pCurrentWorld, message, senderType, senderIndex, sourceType, sourceIndex, params);
}

float drevCogMessage_SendToThingEx(drevThingRec* thing, drevThingRec* source, int message, float param0,
                                   float param1, float param2, float param3)
{
    // For "damaged", the result starts at the incoming damage, so a thing with no receivers passes
    // it through unchanged. Every other message starts at 0 and sums.
    float result = message == DREVCOG_MSG_DAMAGED ? param0 : 0.0f;
    if (!thing)
        return result;
    Source from = SourceOf(source);
    int senderIndex = (int)thing->index;
    // The class cog, then the capture cog, are sent to with link id 0 and without any mask check;
    // only link-table entries must hear the source's bit.
    drevCogRec* fixed[2] = {thing->classCog, thing->captureCog};
    for (drevCogRec* cog : fixed) {
        if (!cog)
            continue;
        float answer = drevCog_SendMessageEx(cog, message, DREVCOG_SENDER_THING, senderIndex, from.type, from.index,
                                             0, param0, param1, param2, param3);
        Combine(message, answer, &result, &param0);
    }
    uint32_t serial = thing->serial;
    // The count is taken once, and the live count is checked too. Links added by a handler during
    // the walk are not visited, and a table that shrinks ends the walk early.
    uint32_t count = drevCog_numThingLinks;
    for (uint32_t i = 0; i < count && i < drevCog_numThingLinks; i++) {
        // The entry is copied, so the fields used for this send stay fixed even if a handler
        // changes the table.
        const drevCogThingLink link = drevCog_aThingLinks[i];
        // The serial must match as well as the pointer, so a link made for an earlier thing in the
        // same slot no longer hears.
        if (link.thing != thing || link.serial != serial || !(link.mask & from.bit))
            continue;
        float answer = drevCog_SendMessageEx(link.cog, message, DREVCOG_SENDER_THING, senderIndex, from.type,
                                             from.index, link.linkId, param0, param1, param2, param3);
        Combine(message, answer, &result, &param0);
    }
    return result;
}

void drevCogMessage_SendToThing(drevThingRec* thing, drevThingRec* source, int message)
{
    drevCogMessage_SendToThingEx(thing, source, message, 0.0f, 0.0f, 0.0f, 0.0f);
}

namespace {

// Sectors and surfaces share the walk over their link table.
template <typename Link, typename Rec>
float SendToLinked(const Link* links, const uint32_t* numLinks, Rec* record, Rec* Link::*field, int senderType,
                   drevThingRec* source, int message, float param0, float param1, float param2, float param3)
{
    // Unlike the thing walk, "damaged" starts at 0 here too. The result becomes param0 at each
    // matching link, with or without an answer: 10 in, the first link has no answer (result 10),
    // the second answers 4 (result 4).
    float result = 0.0f;
    if (!record)
        return result;
    Source from = SourceOf(source);
    uint32_t count = *numLinks;
    // The count is bounded as in the thing walk, so links added during delivery are not visited.
    for (uint32_t i = 0; i < count && i < *numLinks; i++) {
        const Link link = links[i];
        if (link.*field != record || !(link.mask & from.bit))
            continue;
        float answer = drevCog_SendMessageEx(link.cog, message, senderType, (int)record->index, from.type,
                                             from.index, link.linkId, param0, param1, param2, param3);
        if (message == DREVCOG_MSG_DAMAGED) {
            if (answer != DREVCOG_NO_ANSWER)
                param0 = answer;
            result = param0;
        } else if (answer != DREVCOG_NO_ANSWER) {
            result += answer;
        }
    }
    return result;
}

} // namespace

float drevCog_SendToSectorEx(drevSectorRec* sector, drevThingRec* source, int message, float param0, float param1,
                             float param2, float param3)
{
    // The member pointer picks which field of the link entry must equal the record; sectors and
    // surfaces differ only in that field and in the sender type.
    return SendToLinked(drevCog_aSectorLinks, &drevCog_numSectorLinks, sector, &drevCogSectorLink::sector,
                        DREVCOG_SENDER_SECTOR, source, message, param0, param1, param2, param3);
}

void drevCogMessage_SendToSector(drevSectorRec* sector, drevThingRec* source, int message)
{
    drevCog_SendToSectorEx(sector, source, message, 0.0f, 0.0f, 0.0f, 0.0f);
}

float drevCogMessage_SendToSurfaceEx(drevSurfaceRec* surface, drevThingRec* source, int message, float param0,
                                     float param1, float param2, float param3)
{
    return SendToLinked(drevCog_aSurfaceLinks, &drevCog_numSurfaceLinks, surface, &drevCogSurfaceLink::surface,
                        DREVCOG_SENDER_SURFACE, source, message, param0, param1, param2, param3);
}

void drevCogMessage_SendToSurface(drevSurfaceRec* surface, drevThingRec* source, int message)
{
    drevCogMessage_SendToSurfaceEx(surface, source, message, 0.0f, 0.0f, 0.0f, 0.0f);
}

namespace {

template <typename Link, typename Rec>
int LinkHears(const Link* links, uint32_t numLinks, const Rec* record, Rec* Link::*field, const drevCogRec* cog,
               uint32_t bit, int linkId)
{
    for (uint32_t i = 0; i < numLinks; i++) {
        const Link& link = links[i];
        // A null record, such as an index that found no sector or surface, matches nothing, so the
        // answer is 0.
        if (record && link.*field == record && link.cog == cog && (link.mask & bit) && link.linkId == linkId)
            return 1;
    }
    return 0;
}

} // namespace

int drevCog_HearsSender(const drevCogRec* cog, int senderType, int senderIndex, const drevThingRec* source,
                        int linkId)
{
    if (!cog)
        return 0;
    const uint32_t bit = SourceOf(source).bit;
    switch (senderType) {
    case DREVCOG_SENDER_THING: {
        const drevThingRec* thing = drevThing_GetByIndex(senderIndex);
        // A free thing slot hears nothing, even if stale links still name it.
        if (!thing || thing->type == DREVTHING_FREE)
            return 0;
        // The class and capture cogs hear a thing only under link id 0, and with no mask test,
        // matching how drevCogMessage_SendToThingEx reaches them.
        if (linkId == 0 && (cog == thing->classCog || cog == thing->captureCog))
            return 1;
        for (uint32_t i = 0; i < drevCog_numThingLinks; i++) {
            const drevCogThingLink& link = drevCog_aThingLinks[i];
            if (link.thing == thing && link.serial == thing->serial && link.cog == cog && (link.mask & bit) &&
                link.linkId == linkId)
                return 1;
        }
        return 0;
    }
    case DREVCOG_SENDER_SECTOR:
        return LinkHears(drevCog_aSectorLinks, drevCog_numSectorLinks, drevSector_GetByIndex(senderIndex),
                         &drevCogSectorLink::sector, cog, bit, linkId);
    case DREVCOG_SENDER_SURFACE:
        return LinkHears(drevCog_aSurfaceLinks, drevCog_numSurfaceLinks, drevSurface_GetByIndex(senderIndex),
                         &drevCogSurfaceLink::surface, cog, bit, linkId);
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- ticks and events

void drevCogMessage_TickAll()
{
    // No cog ticks while controls are off. The current world ticks before the static one, the
    // reverse of the broadcast order.
    if (drevGameState[DREVGAME_STATE] == DREVGAME_NO_CONTROLS)
        return;
    uint32_t now = drevClock.totalMs;
    TickWorld(drevMain_pCurrentWorld, now);
    if (drevMain_pStaticWorld != drevMain_pCurrentWorld)
        TickWorld(drevMain_pStaticWorld, now);
}

void drevCogMessage_ThingTick(drevThingRec* thing)
{
    if (!thing)
        return;
    uint32_t now = drevClock.totalMs;
    // Uses <=, so a due time equal to now fires. The next pulse is set from now, as for cogs.
    if ((thing->flags & DREVCOG_THING_PULSE) && thing->pulseDueMs <= now) {
        thing->pulseDueMs = now + thing->pulsePeriodMs;
        drevCogMessage_SendToThingEx(thing, nullptr, DREVCOG_MSG_PULSE, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    if ((thing->flags & DREVCOG_THING_TIMER) && thing->timerDueMs <= now) {
        // Only the flag is cleared; timerDueMs keeps its old value until a new timer sets it.
        thing->flags &= ~DREVCOG_THING_TIMER;
        drevCogMessage_SendToThingEx(thing, nullptr, DREVCOG_MSG_TIMER, 0.0f, 0.0f, 0.0f, 0.0f);
    }
}

int drevCog_OnTimerEvent(uint32_t, uint32_t* params)
{
    if (!params)
        return 1;
    // params holds the cog index, the link id, and two floats stored as raw words. The message
    // names the cog itself as sender. The result is always 1, whether the cog is found or not.
    drevCogRec* cog = drevCog_GetByIndex((int32_t)params[0]);
    if (cog)
        drevCog_SendMessageEx(cog, DREVCOG_MSG_TIMER, DREVCOG_SENDER_COG, (int)cog->index, 0, 0, (int)params[1],
                              FloatOfWord(params[2]), FloatOfWord(params[3]), 0.0f, 0.0f);
    return 1;
}

int drevCogMessage_SendPlayerAction(int event, int intArg, float flexArg)
{
    // One mask bit per event, taken modulo 32, so events 1 and 33 share a bit. A missing action
    // cog or a clear bit returns 1 without sending.
    if (!drevCog_actionCog || !(drevCog_actionMask & (1u << ((uint32_t)event & 31))))
        return 1;
    float answer = drevCog_SendMessageEx(drevCog_actionCog, DREVCOG_MSG_PLAYERACTION, 0, 0, 0, 0, 0, (float)event,
                                         (float)intArg, flexArg, 0.0f);
    // Only an answer of exactly 0.0f returns 0, which includes a message forwarded to the host;
    // any other answer returns 1.
    return answer == 0.0f ? 0 : 1;
}
