// The world's deliveries to scripts, through the table the script system
// fills. Until it does (and for any entry it leaves out) a delivery reaches
// no one and an asking one gets no answer.
#include "World/drevScriptMsg.h"

#include "General/stdUtil.h"

namespace {

// The do-nothing entries: drevScriptMsg_calls starts as this table, and each asking entry answers
// DREVCOG_NO_ANSWER.
constexpr drevScriptMsgCalls kNone = {
    .toThing = [](drevThingRec*, drevThingRec*, int) {},
    .askThing = [](drevThingRec*, drevThingRec*, int, float, float, float, float) { return DREVCOG_NO_ANSWER; },
    .toSector = [](drevSectorRec*, drevThingRec*, int) {},
    .toSurface = [](drevSurfaceRec*, drevThingRec*, int) {},
    .askSurface = [](drevSurfaceRec*, drevThingRec*, int, float, float, float, float) { return DREVCOG_NO_ANSWER; },
    .toThingScript = [](drevCogRec*, drevThingRec*, int, int) {},
    .thingPulseAndTimer = [](drevThingRec*) {},
};

} // namespace

drevScriptMsgCalls drevScriptMsg_calls = kNone;

void drevScriptMsg_SetCalls(const drevScriptMsgCalls* calls)
{
    // A null table makes kNone the source, so every entry is reset.
    const drevScriptMsgCalls& c = calls ? *calls : kNone;
    drevScriptMsgCalls& t = drevScriptMsg_calls;
    // kNone's entry is passed alongside the new one for each of the seven entries.
    stdUtil_TakeCall(t.toThing, c.toThing, kNone.toThing);
    stdUtil_TakeCall(t.askThing, c.askThing, kNone.askThing);
    stdUtil_TakeCall(t.toSector, c.toSector, kNone.toSector);
    stdUtil_TakeCall(t.toSurface, c.toSurface, kNone.toSurface);
    stdUtil_TakeCall(t.askSurface, c.askSurface, kNone.askSurface);
    stdUtil_TakeCall(t.toThingScript, c.toThingScript, kNone.toThingScript);
    stdUtil_TakeCall(t.thingPulseAndTimer, c.thingPulseAndTimer, kNone.thingPulseAndTimer);
}

void drevScriptMsg_ToThing(drevThingRec* thing, drevThingRec* source, int message)
{
    // Calls the entry without a null check, so the table must always hold a callable entry in each
    // place.
    drevScriptMsg_calls.toThing(thing, source, message);
}

float drevScriptMsg_AskThing(drevThingRec* thing, drevThingRec* source, int message, float param0, float param1,
                             float param2, float param3)
{
    // The answer is whatever the entry returns; with the kNone entry it is DREVCOG_NO_ANSWER.
    return drevScriptMsg_calls.askThing(thing, source, message, param0, param1, param2, param3);
}

void drevScriptMsg_ToSector(drevSectorRec* sector, drevThingRec* source, int message)
{
    drevScriptMsg_calls.toSector(sector, source, message);
}

void drevScriptMsg_ToSurface(drevSurfaceRec* surface, drevThingRec* source, int message)
{
    drevScriptMsg_calls.toSurface(surface, source, message);
}

float drevScriptMsg_AskSurface(drevSurfaceRec* surface, drevThingRec* source, int message, float param0, float param1,
                               float param2, float param3)
{
    return drevScriptMsg_calls.askSurface(surface, source, message, param0, param1, param2, param3);
}

void drevScriptMsg_ToThingScript(drevCogRec* cog, drevThingRec* thing, int message, int sourceIndex)
{
    drevScriptMsg_calls.toThingScript(cog, thing, message, sourceIndex);
}

void drevScriptMsg_ThingPulseAndTimer(drevThingRec* thing) { drevScriptMsg_calls.thingPulseAndTimer(thing); }
