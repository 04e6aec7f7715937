// The per-thing hook and the bubble table.
#include "Main/qxBubble.h"

#include <cstring>

#include "Cog/drevCog.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Main/qxBlade.h"
#include "Main/qxPlayer.h"
#include "World/drevThing.h"

// Keeps a fixed table of spheres centred on things and, through the per-thing hook, tells the
// local player's scripts when it enters, leaves or changes bubble. Create stores a squared radius
// and sets the bubble bit in the thing's hook word. FindNearest scans the table, drops entries
// whose thing is free or has lost that bit, and reports the closest bubble that contains the
// point. Each frame the hook compares that result with the local player's stored info and sends
// exit and enter messages. Startup must run first to install the hook.
qxBubbleRec qxBubble_aBubbles[QXBUBBLE_MAX];
// Slot filled most recently; the search for a free slot starts just after it, so slots are reused
// in turn.
int qxBubble_lastFilled = 0;

namespace {

// Sender-type value sent with the player index, and with the bubble index when there is a bubble.
constexpr int kSenderThing = 3;

void ClearBubbleBit(drevThingRec* thing) { thing->hookWord = (int32_t)((uint32_t)thing->hookWord & ~QXHOOK_BUBBLE); }

// Clears every entry for the thing, so after Create a thing has at most one entry.
void RemoveEntries(drevThingRec* thing)
{
    for (qxBubbleRec& b : qxBubble_aBubbles)
        if (b.thing == thing)
            b.thing = nullptr;
    ClearBubbleBit(thing);
}

// Enter or leave: the player's own scripts, then every available power with a script.
void Announce(drevThingRec* player, int message, int type, drevThingRec* bubble)
{
    // The bubble type goes to the player's own scripts as the first float parameter.
    drevCog_SendToThingEx(player, bubble, message, (float)type, 0.0f, 0.0f, 0.0f);
    for (int bin = 0; bin < DREVINVENTORY_NUM_BINS; bin++) {
        if (!drevInventory_IsAvailable(player, bin))
            continue;
        const drevBinDef* def = drevInventory_GetBinDef(player, bin);
        if (!def || !(def->flags & DREVBIN_SKILL) || !def->cog)
            continue;
        // On leaving, the bubble is null, so the second sender is sent as 0 with index -1.
        drevCog_SendMessageEx(def->cog, message, kSenderThing, player->index, bubble ? kSenderThing : 0,
                              bubble ? bubble->index : -1, 0, (float)type, 0.0f, 0.0f, 0.0f);
    }
}

} // namespace

int qxBubble_Startup()
{
    drevThing_SetHook(qxBubble_ThingHook);
    qxBubble_lastFilled = 0;
    return 1;
}

void qxBubble_Clear() { memset(qxBubble_aBubbles, 0, sizeof qxBubble_aBubbles); }

void qxBubble_Create(drevThingRec* thing, float radius, int type)
{
    if (!thing)
        return;
    // Recreating a bubble on the same thing replaces its radius and type instead of adding a
    // duplicate.
    RemoveEntries(thing);
    // The most recently filled entry is tried last, so a full table still
    // takes a bubble whose old entry was that one.
    int chosen = -1;
    // With lastFilled 5, slots are tried in the order 6 to 63, then 0 to 5.
    for (int k = 1; k <= QXBUBBLE_MAX; k++) {
        const int i = (qxBubble_lastFilled + k) % QXBUBBLE_MAX;
        if (!qxBubble_aBubbles[i].thing) {
            chosen = i;
            break;
        }
    }
    // When every slot holds another thing, nothing is stored and the thing's bit stays clear.
    if (chosen < 0)
        return;
    qxBubble_lastFilled = chosen;
    // Only the squared radius is stored, so FindNearest needs no square root; radius 3 stores 9.
    qxBubble_aBubbles[chosen] = {thing, radius * radius, type};
    thing->hookWord = (int32_t)((uint32_t)thing->hookWord | QXHOOK_BUBBLE);
}

void qxBubble_Destroy(drevThingRec* thing)
{
    if (thing)
        RemoveEntries(thing);
}

int qxBubble_FindNearest(drevThingRec* thing, int* outType, drevThingRec** outBubble, float* outDistance)
{
    if (!thing)
        return 0;
    float best = QXBUBBLE_FAR;
    int result = 0;
    for (qxBubbleRec& b : qxBubble_aBubbles) {
        drevThingRec* c = b.thing;
        if (!c)
            continue;
        // Stale entries are removed lazily here, whether the thing was freed or its bit was
        // cleared elsewhere.
        if (c->type == DREVTHING_FREE || !((uint32_t)c->hookWord & QXHOOK_BUBBLE)) {
            RemoveEntries(c);
            continue;
        }
        const float dx = c->position.x - thing->position.x;
        const float dy = c->position.y - thing->position.y;
        const float dz = c->position.z - thing->position.z;
        const float d = dx * dx + dy * dy + dz * dz;
        // The comparison is strict, so a point exactly on the surface is outside, and on a tie the
        // earlier slot wins. The distance reported is squared.
        if (d < b.radiusSquared && d < best) {
            best = d;
            if (outType)
                *outType = b.type;
            if (outBubble)
                *outBubble = c;
            if (outDistance)
                *outDistance = d;
            result = 1;
        }
    }
    return result;
}

void qxBubble_ThingHook(drevThingRec* thing, float frameSecs)
{
    if (!thing)
        return;
    // Blades tick for every hooked thing, not only for the player.
    if ((uint32_t)thing->hookWord & QXHOOK_BLADE_ON)
        qxBlade_Tick(thing, frameSecs);
    if (!drevPlayer_pLocalThing || thing != drevPlayer_pLocalThing)
        return;
    qxPlayerInfo* r = qxPlayer_GetLocalInfo();
    if (!r)
        return;
    int type = 0;
    drevThingRec* bubble = nullptr;
    float distance = 0.0f;
    const int inside = qxBubble_FindNearest(thing, &type, &bubble, &distance);
    // Moving between two bubbles of the same type sends nothing. A change of type sends exit, then
    // enter.
    if (inside && !r->inBubble) {
        Announce(thing, DREVCOG_MSG_ENTERBUBBLE, type, bubble);
    } else if (inside && type != r->bubbleType) {
        Announce(thing, DREVCOG_MSG_EXITBUBBLE, r->bubbleType, nullptr);
        Announce(thing, DREVCOG_MSG_ENTERBUBBLE, type, bubble);
    } else if (!inside && r->inBubble) {
        Announce(thing, DREVCOG_MSG_EXITBUBBLE, r->bubbleType, nullptr);
    }
    // This is stored every frame; outside any bubble the type and distance are reset to 0.
    r->inBubble = inside;
    r->bubbleType = type;
    r->bubbleDistance = distance;
}
