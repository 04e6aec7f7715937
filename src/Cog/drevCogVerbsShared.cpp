// Shared pieces of the verb libraries and the defaults of the record slots.
#include "Cog/drevCogVerbsShared.h"

#include "Cog/drevCogInterp.h"
#include "Engine/drevAnim.h"
#include "Engine/drevState.h"
#include "General/stdMath.h"
#include "Gameplay/drevPlayer.h"
#include "Net/drevNetMsg.h"
#include "Win95/stdNet.h"

// Holds the pieces that the verb files share. These are the drevCogPlayer_aStandIn array of 32
// player records served by drevCogPlayer_GetSlot, a replaceable table of thing accessors, and
// helpers for syncing, session mode, vectors, clock arithmetic and player lookup. Each
// drevCogThing_ function forwards through the mutable drevCogThing_calls, which starts as a copy
// of drevCogThing_defaultCalls. With the default table getPlayerSlot is -1 for every thing, so
// drevCogVerbs_PlayerOf returns null and the player verbs find no record until that entry is
// replaced.
drevCogPlayerFields drevCogPlayer_aStandIn[32];

drevCogPlayerFields* drevCogPlayer_GetSlot(int playerNum)
{
    // Slots 0..31 map to array entries; any other number gives null.
    return playerNum >= 0 && playerNum < 32 ? &drevCogPlayer_aStandIn[playerNum] : nullptr;
}
// Captureless lambdas convert to the function pointers the table holds, which lets the defaults be
// constexpr.
constexpr drevCogThingCalls drevCogThing_defaultCalls = {
    .getPlayerSlot = [](const drevThingRec*) { return -1; },
    .getPos = [](const drevThingRec* thing, rendVector3* out) {
        *out = thing->position;
        return 1;
    },
    .getTemplate = [](const drevThingRec* thing) {
        return thing->templateThing;
    },
    .getAttachFlags = [](const drevThingRec* thing) {
        return thing->attach.flags;
    },
    .getItemFlags = [](const drevThingRec* thing) -> uint32_t {
        // Only item things report flags; every other type gives 0.
        return thing->type == DREVTHING_ITEM ? thing->item.typeFlags : 0;
    },
    .getViewFrame = drevCogVerbs_ViewFrame,
    .getAIActor = [](const drevThingRec* thing) -> drevAIActor* {
        // Null unless the thing is under AI control.
        return thing->controlType == DREVTHING_CONTROL_AI ? thing->aiActor : nullptr;
    },
};
// A mutable copy of the defaults; each wrapper below calls through it.
drevCogThingCalls drevCogThing_calls = drevCogThing_defaultCalls;

int drevCogThing_GetPlayerSlot(const drevThingRec* thing) { return drevCogThing_calls.getPlayerSlot(thing); }
int drevCogThing_GetPos(const drevThingRec* thing, rendVector3* out) { return drevCogThing_calls.getPos(thing, out); }
drevThingRec* drevCogThing_GetTemplate(const drevThingRec* thing) { return drevCogThing_calls.getTemplate(thing); }
uint32_t drevCogThing_GetAttachFlags(const drevThingRec* thing) { return drevCogThing_calls.getAttachFlags(thing); }
uint32_t drevCogThing_GetItemFlags(const drevThingRec* thing) { return drevCogThing_calls.getItemFlags(thing); }
int drevCogThing_GetViewFrame(const drevThingRec* thing, rendMatrix34* out)
{
    return drevCogThing_calls.getViewFrame(thing, out);
}
drevAIActor* drevCogThing_GetAIActor(const drevThingRec* thing) { return drevCogThing_calls.getAIActor(thing); }

int drevCogVerbs_ViewFrame(const drevThingRec* thing, rendMatrix34* out)
{
    *out = thing->orient;
    out->pos = thing->position;
    // Things other than actors and players get their plain orientation at their position.
    if (thing->type != DREVTHING_ACTOR && thing->type != DREVTHING_PLAYER)
        return 1;
    // The head pitch turns look and up about the right axis; the eyes sit at
    // the eye offset in the turned frame.
    float s, c;
    stdMath_SinCos(thing->actor.headAngles.x, &s, &c);
    rendVector3 look = out->look, up = out->up;
    // With sin 1 and cos 0, look becomes the old up and up becomes the old look negated.
    out->look = rendVector3{look.x * c + up.x * s, look.y * c + up.y * s, look.z * c + up.z * s};
    out->up = rendVector3{up.x * c - look.x * s, up.y * c - look.y * s, up.z * c - look.z * s};
    const rendVector3& e = thing->actor.eyeOffset;
    // The x of the offset runs along right, y along look and z along up.
    out->pos.x += out->right.x * e.x + out->look.x * e.y + out->up.x * e.z;
    out->pos.y += out->right.y * e.x + out->look.y * e.y + out->up.y * e.z;
    out->pos.z += out->right.z * e.x + out->look.z * e.y + out->up.z * e.z;
    return 1;
}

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
    // A sync needs a nonzero network output mask, a cog without DREVCOG_FLAG_NO_SYNC, and a
    // message other than startup or shutdown.
    return drevNetMsg_outputMask != 0 && !(cog->flags & DREVCOG_FLAG_NO_SYNC) &&
           cog->messageId != DREVCOG_MSG_STARTUP && cog->messageId != DREVCOG_MSG_SHUTDOWN;
}

bool drevCogVerbs_IsMulti() { return (drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER) != 0; }

bool drevCogVerbs_IsHost() { return stdNet_bIsHost != 0; }

bool drevCogVerbs_PopVec(drevCogRec* cog, rendVector3* out)
{
    float v[3] = {0.0f, 0.0f, 0.0f};
    // Returns whether drevCogInterp_PopVector reported success; out is filled from the zeroed
    // array either way.
    int ok = drevCogInterp_PopVector(cog, v);
    *out = rendVector3{v[0], v[1], v[2]};
    return ok != 0;
}

void drevCogVerbs_PushVec(drevCogRec* cog, const rendVector3& v) { drevCogInterp_PushVector(cog, v.x, v.y, v.z); }

uint32_t drevCogVerbs_HeldDelayMs(uint32_t delayMs)
{
    // Caps the delay so totalMs + delay cannot pass UINT32_MAX: with totalMs at UINT32_MAX - 100,
    // a 500 ms delay becomes 100, and drevCogVerbs_DueMs returns UINT32_MAX.
    const uint32_t room = UINT32_MAX - drevClock.totalMs;
    return delayMs < room ? delayMs : room;
}

uint32_t drevCogVerbs_DueMs(uint32_t delayMs) { return drevClock.totalMs + drevCogVerbs_HeldDelayMs(delayMs); }

int32_t drevCogVerbs_KeyPriority(int32_t priority)
{
    // Caps priority at INT32_MAX - DREVCOG_KEY_PRIORITY_STEP, so adding one step to the result
    // stays in the int range.
    return priority < INT32_MAX - DREVCOG_KEY_PRIORITY_STEP ? priority : INT32_MAX - DREVCOG_KEY_PRIORITY_STEP;
}

int32_t drevCogVerbs_AnimId(const drevAnimSlot* slot) { return slot ? (int32_t)slot->id : -1; }

drevThingRec* drevCogVerbs_LocalPlayerThing() { return drevPlayer_pLocalThing; }

drevCogPlayerFields* drevCogVerbs_PlayerOf(const drevThingRec* thing)
{
    // A null or non-player thing, a negative slot or a slot past 31 all yield null.
    if (!thing || thing->type != DREVTHING_PLAYER)
        return nullptr;
    int slot = drevCogThing_GetPlayerSlot(thing);
    return slot >= 0 ? drevCogPlayer_GetSlot(slot) : nullptr;
}
