// Core verbs with which a cog steers its own run: sleeping and waking,
// pulses and timers, who sent the current message, sending messages, the
// master and action cogs, cog flags, a private heap and console printing.
// The registrar of the whole core library lives here too.
#include "Cog/drevCogVerbsCore.h"

#include <cstring>

#include "Cog/drevCogInterp.h"
#include "Engine/drevEvent.h"
#include "Engine/drevState.h"
#include "Gameplay/drevConsole.h"
#include "General/stdUtil.h"
#include "Net/drevNetCog.h"
#include "Platform/platFpu.h"
#include "World/drevWorld.h"

namespace {

// The event kind of SetTimerEx timers. KillTimerEx matches on it so that it removes only these
// timers.
constexpr int kTimerEventKind = 4;
// Pushed by GetParam for an index outside 0..3.
constexpr float kNoParam = -9999.0f;
// Things with any of these three flags are left out of SendMessageExRadius.
constexpr uint32_t kThingRemoveRequested = 0x2;
constexpr uint32_t kThingDead = 0x200;
constexpr uint32_t kThingDisabled = 0x80000;
// A player has to pass both its type bit and this extra mask bit before it takes part in a radius
// send.
constexpr uint32_t kMaskPlayers = 0x400;

// Seconds from a script as whole ms, truncated as the game clock counts
// them; out-of-range and NaN values saturate instead of converting wildly.
uint32_t SecondsToMs(float seconds) { return platFpu_TruncateHeldUnsigned(seconds * 1000.0f); }

// Verbs that send drop any message outside 0..DREVCOG_MSG_LAST_ENGINE without sending it.
bool ValidMessage(int message) { return message >= 0 && message <= DREVCOG_MSG_LAST_ENGINE; }

void Trace(const drevCogRec* cog, const char* format, float seconds)
{
    if (cog->flags & DREVCOG_FLAG_TRACE)
        drevCog_ConsolePrintf(format, cog->name, seconds);
}

// memcpy copies the float's bits into a word without breaking aliasing rules, so a timer can carry
// float values in its integer parameters.
uint32_t WordOfFloat(float f)
{
    uint32_t w;
    memcpy(&w, &f, sizeof(w));
    return w;
}

// ---- sleeping, pulses and timers

void Sleep(drevCogRec* cog)
{
    // A non-positive wait becomes 0.1 s: sleep(0) waits 100 ms. The wake time is stored as an
    // absolute due time in waitArg.
    float seconds = drevCogInterp_PopFlex(cog);
    if (seconds <= 0.0f)
        seconds = 0.1f;
    if (cog->flags & DREVCOG_FLAG_TRACE)
        drevCog_ConsolePrintf("Cog %s: Sleeping for %f seconds.\n", cog->name, (double)seconds);
    cog->runState = DREVCOG_SLEEPING;
    cog->waitArg = drevCogVerbs_DueMs(SecondsToMs(seconds));
}

void Wakeup(drevCogRec* cog)
{
    // Only records the request and the requesting cog; the wake itself happens wherever these
    // globals are read.
    drevCog_bWakeupRequested = 1;
    drevCog_pWakeupCog = cog;
}

void Reset(drevCogRec* cog) { cog->callDepth = 0; }

void SetPulse(drevCogRec* cog)
{
    float seconds = drevCogInterp_PopFlex(cog);
    if (seconds > 0.0f) {
        Trace(cog, "Cog %s: Pulse set to %f seconds.\n", seconds);
        cog->flags |= DREVCOG_FLAG_PULSE;
        // The period is kept so that later pulses can be rescheduled from it, and the first pulse
        // falls one period from now. A period of 0 or less turns the pulse off.
        cog->pulsePeriod = SecondsToMs(seconds);
        cog->nextPulse = drevCogVerbs_DueMs(cog->pulsePeriod);
    } else {
        if (cog->flags & DREVCOG_FLAG_TRACE)
            drevCog_ConsolePrintf("Cog %s: Pulse disabled.\n", cog->name);
        cog->flags &= ~DREVCOG_FLAG_PULSE;
    }
}

void SetTimer(drevCogRec* cog)
{
    float seconds = drevCogInterp_PopFlex(cog);
    if (seconds > 0.0f) {
        Trace(cog, "Cog %s: Timer set for %f seconds.\n", seconds);
        cog->flags |= DREVCOG_FLAG_TIMER;
        // A zero or negative time cancels the timer instead of firing it at once.
        cog->timerTime = drevCogVerbs_DueMs(SecondsToMs(seconds));
    } else {
        if (cog->flags & DREVCOG_FLAG_TRACE)
            drevCog_ConsolePrintf("Cog %s: Timer cancelled.\n", cog->name);
        cog->flags &= ~DREVCOG_FLAG_TIMER;
    }
}

void SetTimerEx(drevCogRec* cog)
{
    float value1 = drevCogInterp_PopFlex(cog);
    float value0 = drevCogInterp_PopFlex(cog);
    int32_t id = drevCogInterp_PopInt(cog);
    float delay = drevCogInterp_PopFlex(cog);
    // The delay is floored to whole ms (1.5 s gives 1500), and a negative result drops the
    // request.
    int32_t ms = platFpu_FloorHeld(delay * 1000.0f);
    if (ms < 0)
        return;
    // The timer carries the cog index, the script's id and the two values as raw float bits.
    const uint32_t params[4] = {cog->index, (uint32_t)id, WordOfFloat(value0), WordOfFloat(value1)};
    drevEvent_SetTimer(kTimerEventKind, params, drevCogVerbs_HeldDelayMs((uint32_t)ms));
}

void KillTimerEx(drevCogRec* cog)
{
    int32_t id = drevCogInterp_PopInt(cog);
    // Ids of zero or below remove nothing.
    if (id <= 0)
        return;
    // The walk follows a pointer to the current link, so the head and inner nodes unlink the same
    // way. Every matching timer is removed, not only the first.
    drevTimerRec** link = &drevEvent_pTimerList;
    while (*link) {
        drevTimerRec* timer = *link;
        if (timer->kind == kTimerEventKind && timer->params[0] == cog->index && timer->params[1] == (uint32_t)id) {
            *link = timer->next;
            drevEvent_FreeTimer(timer);
        } else {
            link = &timer->next;
        }
    }
}

// ---- the current message

void GetSenderId(drevCogRec* cog) { drevCogInterp_PushInt(cog, cog->linkId); }
void GetSenderRef(drevCogRec* cog) { drevCogInterp_PushInt(cog, cog->senderIndex); }
void GetSenderType(drevCogRec* cog) { drevCogInterp_PushInt(cog, cog->senderType); }
void GetSourceRef(drevCogRec* cog) { drevCogInterp_PushInt(cog, cog->sourceIndex); }
void GetSourceType(drevCogRec* cog) { drevCogInterp_PushInt(cog, cog->sourceType); }

void ReturnEx(drevCogRec* cog) { cog->returnValue = drevCogInterp_PopFlex(cog); }

void GetParam(drevCogRec* cog)
{
    int32_t index = drevCogInterp_PopInt(cog);
    drevCogInterp_PushFlex(cog, index >= 0 && index < 4 ? cog->params[index] : kNoParam);
}

void SetParam(drevCogRec* cog)
{
    float value = drevCogInterp_PopFlex(cog);
    int32_t index = drevCogInterp_PopInt(cog);
    if (index >= 0 && index < 4)
        cog->params[index] = value;
}

// ---- sending messages

void SendMessage(drevCogRec* cog)
{
    // The script passes the target cog and then the message. The sender becomes this cog, while
    // the source of the current message is passed on unchanged.
    int32_t message = drevCogInterp_PopInt(cog);
    drevCogRec* target = drevCogInterp_PopCog(cog);
    if (!target || !ValidMessage(message))
        return;
    drevCog_SendMessage(target, message, DREVCOG_SENDER_COG, (int)cog->index, cog->sourceType, cog->sourceIndex, 0);
}

void PopParams(drevCogRec* cog, float params[4])
{
    // Fills from index 3 down because the last argument is on top, so p[0] holds the first of the
    // four values.
    for (int i = 3; i >= 0; i--)
        params[i] = drevCogInterp_PopFlex(cog);
}

void SendMessageEx(drevCogRec* cog)
{
    float p[4];
    PopParams(cog, p);
    int32_t message = drevCogInterp_PopInt(cog);
    drevCogRec* target = drevCogInterp_PopCog(cog);
    if (!target || !ValidMessage(message))
        return;
    float answer = drevCog_SendMessageEx(target, message, DREVCOG_SENDER_COG, (int)cog->index, cog->sourceType,
                                         cog->sourceIndex, 0, p[0], p[1], p[2], p[3]);
    drevCogInterp_PushFlex(cog, answer);
}

bool TakesPartInRadius(const drevThingRec* thing, uint32_t mask, const rendVector3& pos, float radius)
{
    // Types outside 0..31 are rejected before the shift, so 1u << type always stays defined.
    if (thing->type < 0 || thing->type > 31 || !(mask & (1u << thing->type)))
        return false;
    if (thing->flags & (kThingRemoveRequested | kThingDead | kThingDisabled))
        return false;
    if (thing->type == DREVTHING_PLAYER && !(mask & kMaskPlayers))
        return false;
    rendVector3 at;
    drevCogThing_GetPos(thing, &at);
    rendVector3 d{at.x - pos.x, at.y - pos.y, at.z - pos.z};
    // The distance is compared inclusively: a thing exactly at the radius takes part.
    return rendVector_Len3(&d) <= radius;
}

void SendMessageExRadius(drevCogRec* cog)
{
    float p[4];
    PopParams(cog, p);
    int32_t message = drevCogInterp_PopInt(cog);
    // Script arguments are the position, radius, mask, message and the four values. A bad vector
    // or message sends nothing.
    uint32_t mask = (uint32_t)drevCogInterp_PopInt(cog);
    float radius = drevCogInterp_PopFlex(cog);
    rendVector3 pos;
    if (!drevCogVerbs_PopVec(cog, &pos) || !ValidMessage(message))
        return;
    drevWorldRec* world = drevMain_pCurrentWorld;
    if (!world || !world->aThings)
        return;
    // The walk runs from the last used thing down, and the start is capped at numThings - 1.
    int last = world->lastThing < world->numThings ? world->lastThing : world->numThings - 1;
    for (int i = last; i >= 0; i--) {
        drevThingRec* thing = &world->aThings[i];
        if (thing->type != DREVTHING_FREE && TakesPartInRadius(thing, mask, pos, radius))
            drevCog_SendToThingEx(thing, nullptr, message, p[0], p[1], p[2], p[3]);
    }
}

void SendTrigger(drevCogRec* cog)
{
    float p[4];
    PopParams(cog, p);
    int32_t sourceId = drevCogInterp_PopInt(cog);
    drevThingRec* thing = drevCogInterp_PopThing(cog);
    drevThingRec* local = drevCogVerbs_LocalPlayerThing();
    int localIndex = local ? (int)local->index : -1;
    // With a thing given, it must be a player in use. A remote player gets the trigger over the
    // net only, while the local player gets it only locally, through the broadcast below.
    if (thing) {
        drevCogPlayerFields* player = drevCogVerbs_PlayerOf(thing);
        if (!player || !(player->flags & DREVCOG_PLAYER_IN_USE))
            return;
        if (thing != local) {
            drevNetCog_SendMessage(nullptr, DREVCOG_MSG_TRIGGER, DREVCOG_SENDER_THING, localIndex, 0, sourceId, 0, p[0],
                                   p[1], p[2], p[3], player->netId);
            return;
        }
    } else {
        // With no thing, the trigger goes to all over the net (-1) and is then also delivered
        // locally.
        drevNetCog_SendMessage(nullptr, DREVCOG_MSG_TRIGGER, DREVCOG_SENDER_THING, localIndex, 0, sourceId, 0, p[0],
                               p[1], p[2], p[3], -1);
    }
    drevCog_SendToAllEx(DREVCOG_MSG_TRIGGER, DREVCOG_SENDER_THING, localIndex, 0, sourceId, p[0], p[1], p[2], p[3]);
}

// ---- cog state

void PushCogIndex(drevCogRec* cog, const drevCogRec* which) { drevCogInterp_PushInt(cog, which ? (int32_t)which->index : -1); }

void GetSelfCog(drevCogRec* cog) { drevCogInterp_PushInt(cog, (int32_t)cog->index); }
void GetMasterCog(drevCogRec* cog) { PushCogIndex(cog, drevCog_masterCog); }
// A null pop clears the master cog.
void SetMasterCog(drevCogRec* cog) { drevCog_masterCog = drevCogInterp_PopCog(cog); }
void GetActionCog(drevCogRec* cog) { PushCogIndex(cog, drevCog_actionCog); }

void SetActionCog(drevCogRec* cog)
{
    // The mask and the cog are both stored even when the cog is null.
    uint32_t mask = (uint32_t)drevCogInterp_PopInt(cog);
    drevCogRec* target = drevCogInterp_PopCog(cog);
    drevCog_actionMask = mask;
    drevCog_actionCog = target;
}

void GetCogFlags(drevCogRec* cog)
{
    drevCogRec* target = drevCogInterp_PopCog(cog);
    // 0 stands for a missing cog, so it cannot be told apart from a cog whose flags are all clear.
    drevCogInterp_PushInt(cog, target ? (int32_t)target->flags : 0);
}

void SetCogFlags(drevCogRec* cog)
{
    uint32_t flags = (uint32_t)drevCogInterp_PopInt(cog);
    if (drevCogRec* target = drevCogInterp_PopCog(cog))
        target->flags |= flags;
}

void ClearCogFlags(drevCogRec* cog)
{
    uint32_t flags = (uint32_t)drevCogInterp_PopInt(cog);
    if (drevCogRec* target = drevCogInterp_PopCog(cog))
        target->flags &= ~flags;
}

void DebugBreak(drevCogRec*) {}

// ---- the heap

void FreeHeap(drevCogRec* cog)
{
    drevWorld_FreeBlock(cog->heap);
    cog->heap = nullptr;
    cog->heapCount = 0;
}

void HeapNew(drevCogRec* cog)
{
    // A count of zero or below, or one over the limit, leaves any existing heap as it is.
    // Otherwise the old heap is freed first, so a failed allocation leaves the cog with no heap.
    int32_t count = drevCogInterp_PopInt(cog);
    if (count <= 0)
        return;
    if (count > DREVCOG_MAX_HEAP) {
        drevCog_ConsolePrintf("Cog %s: heap of %d values refused (at most %d).\n", cog->name, count,
                              DREVCOG_MAX_HEAP);
        return;
    }
    FreeHeap(cog);
    cog->heap = (drevCogValue*)drevWorld_AllocArray(count, sizeof(drevCogValue));
    if (cog->heap)
        cog->heapCount = (uint32_t)count;
    else
        drevCog_ConsolePrintf("Cog %s: no memory for a heap of %d values.\n", cog->name, count);
}

void HeapSet(drevCogRec* cog)
{
    drevCogValue value;
    // A failed pop stores a zero value. An index outside the heap stores nothing.
    if (!drevCogInterp_PopValue(cog, &value))
        value = drevCogValue{};
    int32_t index = drevCogInterp_PopInt(cog);
    if (cog->heap && index >= 0 && (uint32_t)index < cog->heapCount)
        cog->heap[index] = value;
}

void HeapGet(drevCogRec* cog)
{
    int32_t index = drevCogInterp_PopInt(cog);
    // An index outside the heap, or a missing heap, pushes 0 instead of a value.
    if (cog->heap && index >= 0 && (uint32_t)index < cog->heapCount)
        drevCogInterp_PushValue(cog, &cog->heap[index]);
    else
        drevCogInterp_PushInt(cog, 0);
}

void HeapFree(drevCogRec* cog) { FreeHeap(cog); }

// ---- printing

// Numbers print through a 32-character buffer: a line is at most 31 long.
constexpr size_t kPrintBuffer = 32;

void Print(drevCogRec* cog)
{
    if (const char* text = drevCogInterp_PopString(cog))
        drevConsole_Print(text);
}

void PrintInt(drevCogRec* cog)
{
    char text[kPrintBuffer];
    stdUtil_Format(text, sizeof(text), "%d", drevCogInterp_PopInt(cog));
    drevConsole_Print(text);
}

void PrintFlex(drevCogRec* cog)
{
    char text[kPrintBuffer];
    stdUtil_Format(text, sizeof(text), "%f", (double)drevCogInterp_PopFlex(cog));
    drevConsole_Print(text);
}

void PrintVector(drevCogRec* cog)
{
    char text[kPrintBuffer];
    rendVector3 v;
    // A vector that fails to pop prints a fixed message instead of numbers.
    if (drevCogVerbs_PopVec(cog, &v))
        stdUtil_Format(text, sizeof(text), "<%f %f %f>", (double)v.x, (double)v.y, (double)v.z);
    else
        stdUtil_Format(text, sizeof(text), "%s", "Bad vector");
    drevConsole_Print(text);
}

} // namespace

// Exported so that the core registrar can enter it next to the other core tables.
const drevCogVerbEntry drevCogVerbsCore_aFlow[] = {
    {"sleep", Sleep},
    {"wakeup", Wakeup},
    {"reset", Reset},
    {"setpulse", SetPulse},
    {"settimer", SetTimer},
    {"settimerex", SetTimerEx},
    {"killtimerex", KillTimerEx},
    {"getsenderid", GetSenderId},
    {"getsenderref", GetSenderRef},
    {"getsendertype", GetSenderType},
    {"getsourceref", GetSourceRef},
    {"getsourcetype", GetSourceType},
    {"sendmessage", SendMessage},
    {"sendmessageex", SendMessageEx},
    {"sendmessageexradius", SendMessageExRadius},
    {"sendtrigger", SendTrigger},
    {"returnex", ReturnEx},
    {"getparam", GetParam},
    {"setparam", SetParam},
    {"getselfcog", GetSelfCog},
    {"getmastercog", GetMasterCog},
    {"setmastercog", SetMasterCog},
    {"getactioncog", GetActionCog},
    {"setactioncog", SetActionCog},
    {"getcogflags", GetCogFlags},
    {"setcogflags", SetCogFlags},
    {"clearcogflags", ClearCogFlags},
    {"debugbreak", DebugBreak},
    {"heapnew", HeapNew},
    {"heapset", HeapSet},
    {"heapget", HeapGet},
    {"heapfree", HeapFree},
    {"print", Print},
    {"printint", PrintInt},
    {"printflex", PrintFlex},
    {"printvector", PrintVector},
};
const int drevCogVerbsCore_numFlow = (int)(sizeof(drevCogVerbsCore_aFlow) / sizeof(drevCogVerbsCore_aFlow[0]));

// Enters the flow, value, view and weapon tables, in that order.
void drevCogVerbsCore_RegisterAll(drevCogSymbolTable* table)
{
    drevCogVerbs_RegisterTable(table, drevCogVerbsCore_aFlow, drevCogVerbsCore_numFlow);
    drevCogVerbs_RegisterTable(table, drevCogVerbsCore_aValues, drevCogVerbsCore_numValues);
    drevCogVerbs_RegisterTable(table, drevCogVerbsCore_aView, drevCogVerbsCore_numView);
    drevCogVerbs_RegisterTable(table, drevCogVerbsCore_aWeapons, drevCogVerbsCore_numWeapons);
}
