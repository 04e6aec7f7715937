// Script messages and script state over the message layer: message 8 runs
// one cog message on the machine that owns the world, message 13 carries a
// whole cog (run state, pulse, timer, symbol values) for saved games.
#include "Net/drevNetCog.h"

#include "Cog/drevCog.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "General/stdCore.h"
#include "Net/drevMulti.h"
#include "Net/drevNetCodec.h"
#include "Net/drevNetMsg.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kNumRunWords = 7;

uint32_t WireSender(int type, int index)
{
    if (type != DREVCOG_SENDER_THING)
        return (uint32_t)index;
    drevThingRec* thing = drevThing_GetByIndex(index);
    return thing ? thing->netId : (uint32_t)index;
}

int LocalSender(int type, uint32_t value)
{
    if (type != DREVCOG_SENDER_THING)
        return (int)value;
    drevThingRec* thing = drevThing_GetById(value);
    return thing ? thing->index : (int)value;
}

float FlexOf(uint32_t bits)
{
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

void SendMessage(drevCogRec* cog, int message, int senderType, int senderIndex, int sourceType, int sourceIndex,
                 int linkId, float param0, float param1, float param2, float param3, int target)
{
    drevNetWriter w(DREVNETMSG_COGMESSAGE);
    w.S32(linkId);
    w.U16(cog ? (uint16_t)cog->index : 0xFFFF);
    w.U8((uint8_t)senderType);
    w.U8((uint8_t)sourceType);
    w.U32(WireSender(senderType, senderIndex));
    w.U32(WireSender(sourceType, sourceIndex));
    w.U16((uint16_t)(message & 0xFF));
    w.F32(param0);
    w.F32(param1);
    w.F32(param2);
    w.F32(param3);
    drevNetMsg_Send(&drevNetMsg_msg, target, DREVNETMSG_OUT_NETWORK, message != DREVCOG_MSG_TOUCHED);
}

// Verb and string symbols hold a handler and a text of this machine: a
// record may neither give a symbol those types nor overwrite such a symbol.
bool IsLocalReference(int32_t type) { return type == DREVCOG_VALUE_VERB || type == DREVCOG_VALUE_STRING; }

int SymbolWords(int32_t type)
{
    if (type == DREVCOG_VALUE_STRING)
        return 0;
    return type == DREVCOG_VALUE_VECTOR ? 3 : 1;
}

void WriteSymbolValue(drevNetWriter& w, const drevCogValue& v)
{
    switch (v.type) {
    case DREVCOG_VALUE_STRING:
        break;
    case DREVCOG_VALUE_VECTOR:
        w.F32(v.vector[0]);
        w.F32(v.vector[1]);
        w.F32(v.vector[2]);
        break;
    case DREVCOG_VALUE_FLEX:
        w.F32(v.flex);
        break;
    case DREVCOG_VALUE_VERB:
        w.U32(0); // a handler address means nothing on another machine
        break;
    default:
        w.U32((uint32_t)v.intValue);
        break;
    }
}

uint32_t SymbolCount(const drevCogRec* cog) { return cog->symbolTable ? cog->symbolTable->count : 0; }

const drevThingRec* ThingOf(int type, int index)
{
    return type == DREVCOG_SENDER_THING ? drevThing_GetByIndex(index) : nullptr;
}

// Why the member's own thing cannot have met the other party of its message
// (the thing, surface or sector it touched, entered, activated or struck, or
// the thing that happened to it), or null: the other party stands within
// reach of it by the measure of a take, or is the member's own too, or is
// nothing of the world (no sender, a cog, a bin).
const char* OutOfReach(const drevNetMsgRec* msg, const drevThingRec* own, int type, int index)
{
    const char* const kFar = "a script message about something beyond its sender's reach";
    switch (type) {
    case DREVCOG_SENDER_THING: {
        const drevThingRec* other = ThingOf(type, index);
        if (!other || other->type == DREVTHING_FREE)
            return "a script message about a thing that is not here";
        return drevNet_SenderOwns(msg, other) || drevNet_ReachesThing(own, other) ? nullptr : kFar;
    }
    case DREVCOG_SENDER_SURFACE: {
        const drevSurfaceRec* surface = drevSurface_GetByIndex(index);
        if (!surface)
            return "a script message about a surface that is not here";
        return drevNet_ReachesSurface(own, surface) ? nullptr : kFar;
    }
    case DREVCOG_SENDER_SECTOR: {
        const drevSectorRec* sector = drevSector_GetByIndex(index);
        if (!sector)
            return "a script message about a sector that is not here";
        return drevNet_ReachesSector(own, sector) ? nullptr : kFar;
    }
    default:
        return nullptr;
    }
}

// A skill forwarded to the machine of the player it is aimed at: the one
// script message a member sends across the level. It asks this machine's
// player's class script, with the thing of the member's that uses a power as
// its source and the power's bin as its first value.
bool IsSkillAimedHere(const drevCogRec* cog, int message, const drevThingRec* sender, int sourceType)
{
    return message == DREVCOG_MSG_SKILL && cog && sender && sender == drevPlayer_pLocalThing &&
           cog == sender->classCog && sourceType == DREVCOG_SENDER_THING;
}

const char* SkillRefusal(const drevNetMsgRec* msg, const drevThingRec* source, float power)
{
    if (!source || !drevNet_SenderOwns(msg, source))
        return "a skill from a thing its sender does not own";
    // No machine is told another's power levels: the skill must name a power, and the sender's own machine
    // judges whether its player holds it.
    if (!(power >= 0.0f && power < (float)DREVINVENTORY_NUM_BINS) || (float)(int)power != power ||
        !drevInventory_IsPowerBin((int)power))
        return "a skill of no power";
    return nullptr;
}

// Why a member's script message is refused, or null. A member forwards what
// its own player (or a thing it made) did to what stands within its reach,
// and what happened to its own things, to the scripts the host runs that
// hear of them; it sends triggers to every script and aims skills at other
// machines' players. What happens to a machine's own player is that
// machine's word alone.
const char* MemberMessageRefusal(const drevNetMsgRec* msg, int16_t cogIndex, const drevCogRec* cog, int message,
                                 int senderType, int senderIndex, int sourceType, int sourceIndex, int linkId,
                                 float param0)
{
    const drevThingRec* sender = ThingOf(senderType, senderIndex);
    const drevThingRec* source = ThingOf(sourceType, sourceIndex);
    if (IsSkillAimedHere(cog, message, sender, sourceType))
        return SkillRefusal(msg, source, param0);
    if (cogIndex == -1) {
        if (message != DREVCOG_MSG_TRIGGER)
            return "a script message to every script other than a trigger";
    } else if (cog) {
        if (cog->flags & DREVCOG_FLAG_LOCAL)
            return "a script message for a cog its sender runs itself";
        if (!drevMulti_bHost)
            return "a script message for a cog the host runs";
        if (!drevCog_HearsSender(cog, senderType, senderIndex, source, linkId))
            return "a script message for a cog that does not hear its sender";
    }
    if (sender && sender->type == DREVTHING_PLAYER && !drevNet_SenderOwns(msg, sender))
        return "a script message about another machine's player";
    const bool ownSource = source && drevNet_SenderOwns(msg, source);
    const drevThingRec* own = ownSource ? source : (sender && drevNet_SenderOwns(msg, sender) ? sender : nullptr);
    if (!own)
        return "a script message about things its sender does not own";
    return ownSource ? OutOfReach(msg, own, senderType, senderIndex) : OutOfReach(msg, own, sourceType, sourceIndex);
}

} // namespace

constexpr drevNetCogCalls drevNetCog_defaultCalls = {
    .sendMessage = SendMessage,
};
drevNetCogCalls drevNetCog_calls = drevNetCog_defaultCalls;

void drevNetCog_SendMessage(drevCogRec* cog, int message, int senderType, int senderIndex, int sourceType,
                            int sourceIndex, int linkId, float param0, float param1, float param2, float param3,
                            int target)
{
    drevNetCog_calls.sendMessage(cog, message, senderType, senderIndex, sourceType, sourceIndex, linkId, param0, param1,
                                 param2, param3, target);
}

int drevNetCog_SendCogState(drevCogRec* cog, int target, uint32_t outputs)
{
    if (!cog)
        return 0;
    drevNetWriter w(DREVNETMSG_COGSTATE);
    w.U32(cog->index);
    w.S32(cog->runState);
    w.U32(cog->flags);
    if (cog->runState != DREVCOG_STOPPED) {
        w.U32(cog->waitArg);
        w.U32(cog->codePos);
        w.S32(cog->linkId);
        w.S32(cog->senderIndex);
        w.S32(cog->senderType);
        w.S32(cog->sourceIndex);
        w.S32(cog->sourceType);
    }
    if (cog->flags & DREVCOG_FLAG_PULSE) {
        w.U32(cog->pulsePeriod);
        w.U32(cog->nextPulse);
    }
    if (cog->flags & DREVCOG_FLAG_TIMER)
        w.U32(cog->timerTime);
    const uint32_t n = SymbolCount(cog);
    for (uint32_t i = 0; i < n; i++)
        w.U8((uint8_t)cog->symbolTable->symbols[i].value.type);
    for (uint32_t i = 0; i < n; i++)
        WriteSymbolValue(w, cog->symbolTable->symbols[i].value);
    if (w.failed) {
        STD_WARNING("cog %u state does not fit one message (%u symbols)", cog->index, n);
        return 0;
    }
    return drevNetMsg_Send(&drevNetMsg_msg, target, outputs, 1);
}

int drevNetCog_HandleMessage(drevNetMsgRec* msg)
{
    drevNetReader r = drevNet_Reader(msg);
    const int32_t linkId = r.S32();
    const int16_t cogIndex = r.S16();
    const int senderType = r.U8();
    const int sourceType = r.U8();
    const uint32_t sender = r.U32();
    const uint32_t source = r.U32();
    const int message = r.U16() & 0xFF;
    float params[4];
    for (float& p : params)
        p = r.ScriptF32();
    if (!r.Ok())
        return drevNet_RefuseRead(msg, r, "cog message too short");
    const int senderIndex = LocalSender(senderType, sender);
    const int sourceIndex = LocalSender(sourceType, source);
    drevCogRec* cog = cogIndex == -1 ? nullptr : drevNet_CogByIndex((uint16_t)cogIndex);
    if (!drevNet_FromWorldKeeper(msg))
        if (const char* why = MemberMessageRefusal(msg, cogIndex, cog, message, senderType, senderIndex, sourceType,
                                                   sourceIndex, linkId, params[0]))
            return drevNet_Refuse(msg, why);
    if (cogIndex == -1) {
        drevCog_SendToAllEx(message, senderType, senderIndex, sourceType, sourceIndex, params[0], params[1], params[2],
                            params[3]);
        return 1;
    }
    if (!cog)
        return 1;
    if (senderType == DREVCOG_SENDER_THING) {
        const drevThingRec* thing = drevThing_GetByIndex(senderIndex);
        if (!thing || !(thing->flags & DREVTHING_HAS_SCRIPTS))
            return 1;
    }
    drevCog_SendMessageEx(cog, message, senderType, senderIndex, sourceType, sourceIndex, linkId, params[0], params[1],
                          params[2], params[3]);
    return 1;
}

int drevNetCog_HandleCogState(drevNetMsgRec* msg)
{
    if (!drevNet_FromWorldKeeper(msg))
        return drevNet_Refuse(msg, drevNet_kNotWorldKeeper);
    drevNetReader r = drevNet_Reader(msg);
    const uint32_t index = r.U32();
    drevCogRec* cog = r.Ok() && index <= 0xFFFF ? drevNet_CogByIndex((int32_t)index) : nullptr;
    if (!cog)
        return drevNet_Refuse(msg, "no such cog");
    const int32_t runState = r.S32();
    const uint32_t flags = r.U32();
    uint32_t run[kNumRunWords] = {};
    if (runState != DREVCOG_STOPPED)
        for (uint32_t& word : run)
            word = r.U32();
    uint32_t pulse[2] = {cog->pulsePeriod, cog->nextPulse};
    if (flags & DREVCOG_FLAG_PULSE) {
        pulse[0] = r.U32();
        pulse[1] = r.U32();
    }
    const uint32_t timer = (flags & DREVCOG_FLAG_TIMER) ? r.U32() : cog->timerTime;
    if (!r.Ok())
        return drevNet_Refuse(msg, "cog state too short");
    if (runState < DREVCOG_STOPPED || runState > DREVCOG_NESTED)
        return drevNet_Refuse(msg, "cog run state out of range");
    const uint32_t codeLength = cog->script ? cog->script->codeLength : 0;
    if (runState != DREVCOG_STOPPED && run[1] >= codeLength)
        return drevNet_Refuse(msg, "cog code position outside its script");

    // The symbol block is checked whole before any symbol changes.
    const uint32_t n = SymbolCount(cog);
    const size_t typesAt = r.pos;
    if (!r.Skip(n))
        return drevNet_Refuse(msg, "cog symbol types missing");
    size_t valueBytes = 0;
    for (uint32_t i = 0; i < n; i++)
        valueBytes += 4u * (size_t)SymbolWords((int8_t)msg->payload[typesAt + i]);
    if (!r.Has(valueBytes))
        return drevNet_Refuse(msg, "cog symbol values missing");

    cog->runState = runState;
    cog->flags = flags;
    if (runState != DREVCOG_STOPPED) {
        cog->waitArg = run[0];
        cog->codePos = run[1];
        cog->linkId = (int32_t)run[2];
        cog->senderIndex = (int32_t)run[3];
        cog->senderType = (int32_t)run[4];
        cog->sourceIndex = (int32_t)run[5];
        cog->sourceType = (int32_t)run[6];
    }
    cog->pulsePeriod = pulse[0];
    cog->nextPulse = pulse[1];
    cog->timerTime = timer;
    for (uint32_t i = 0; i < n; i++) {
        const int32_t type = (int8_t)msg->payload[typesAt + i];
        uint32_t words[3] = {};
        for (int k = 0; k < SymbolWords(type); k++)
            words[k] = r.U32();
        drevCogValue& v = cog->symbolTable->symbols[i].value;
        if (IsLocalReference(type) || IsLocalReference(v.type))
            continue;
        v.type = type;
        if (type == DREVCOG_VALUE_VECTOR) {
            for (int k = 0; k < 3; k++)
                v.vector[k] = FlexOf(words[k]);
        } else if (type == DREVCOG_VALUE_FLEX) {
            v.flex = FlexOf(words[0]);
        } else {
            v.intValue = (int32_t)words[0];
        }
    }
    return 1;
}
