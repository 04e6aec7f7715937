// AI awareness: the pending events, the once-a-second spreading through the
// adjoins into the per-sector table, and the aware events that follow.
#include "Ai/drevAIAwareness.h"

#include "Ai/drevAI.h"
#include "Engine/drevEvent.h"
#include "Engine/drevState.h"
#include "General/stdCore.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

#include <cmath>
#include <cstring>
#include <vector>

// One entry per sector, indexed by the sector's offset in the world's sector array; an entry
// counts only when its stamp equals the current period.
static drevAIAwarenessEntry* drevAIAwareness_aEntries;
// The world the tables were built for; null while there are none, so EntryOf returns null.
static const drevWorldRec* drevAIAwareness_pWorld;
static int drevAIAwareness_numEntries;
// The point of each adjoin of the world, worked out once at open.
static rendVector3* drevAIAwareness_aAdjoinPoints;
static int drevAIAwareness_numAdjoinPoints;
// Events wait here until the next periodic run; when the queue is full new ones are refused.
static drevAIAwarenessEvent drevAIAwareness_aEvents[DREVAIAWARENESS_MAX_EVENTS];
static int drevAIAwareness_numEvents;
// Raised once a period, so older entries go stale without a clearing pass.
static uint32_t drevAIAwareness_period;
static int drevAIAwareness_bOpen;

namespace {

drevAIAwarenessEntry* drevAIAwareness_EntryOf(const drevSectorRec* sector)
{
    const drevWorldRec* world = drevAIAwareness_pWorld;
    // The pointer range check keeps a sector from any other world from indexing the table.
    if (!sector || !drevAIAwareness_aEntries || !world || !world->aSectors || sector < world->aSectors ||
        sector >= world->aSectors + drevAIAwareness_numEntries)
        return nullptr;
    return &drevAIAwareness_aEntries[sector - world->aSectors];
}

} // namespace

const drevAIAwarenessEntry* drevAIAwareness_GetEntry(const drevSectorRec* sector)
{
    const drevAIAwarenessEntry* entry = drevAIAwareness_EntryOf(sector);
    // Null for a sector that no event reached this period.
    return entry && entry->stamp == drevAIAwareness_period ? entry : nullptr;
}

int drevAIAwareness_NumPending() { return drevAIAwareness_numEvents; }
uint32_t drevAIAwareness_Period() { return drevAIAwareness_period; }

namespace {

// Adapter from the event callback's signature; its arguments are ignored.
int drevAIAwareness_PeriodicEvent(uint32_t, uint32_t*) { return drevAIAwareness_Periodic(); }

void drevAIAwareness_FreeTable()
{
    drevWorld_FreeBlock(drevAIAwareness_aAdjoinPoints);
    drevAIAwareness_aAdjoinPoints = nullptr;
    drevAIAwareness_numAdjoinPoints = 0;
    drevWorld_FreeBlock(drevAIAwareness_aEntries);
    drevAIAwareness_aEntries = nullptr;
    drevAIAwareness_numEntries = 0;
    drevAIAwareness_pWorld = nullptr;
}

// The point an event enters the sector beyond an adjoin through: the middle
// of the adjoin's surface.
rendVector3 drevAIAwareness_SurfaceMiddle(const drevWorldRec* world, const drevAdjoinRec* adjoin,
                                          const rendVector3& fallback)
{
    // A missing surface or vertex array gives the caller's fallback.
    if (!adjoin->surface || !world || !world->aVertices)
        return fallback;
    const rendFace& face = adjoin->surface->face;
    rendVector3 sum{};
    int n = 0;
    for (int i = 0; i < face.numVertices && face.aVertIdx; i++) {
        int v = face.aVertIdx[i];
        // Vertex indices outside the world are skipped, and if all are skipped the fallback is
        // used; four corners of a square give its centre.
        if (v < 0 || v >= world->numVertices)
            continue;
        sum.x += world->aVertices[v].x;
        sum.y += world->aVertices[v].y;
        sum.z += world->aVertices[v].z;
        n++;
    }
    if (n == 0)
        return fallback;
    return {sum.x / (float)n, sum.y / (float)n, sum.z / (float)n};
}

void drevAIAwareness_MakeAdjoinPoints(const drevWorldRec* world)
{
    if (!world->aAdjoins || world->numAdjoins <= 0)
        return;
    drevAIAwareness_aAdjoinPoints = (rendVector3*)drevWorld_AllocArray(world->numAdjoins, sizeof(rendVector3));
    // When allocation fails the count stays zero, so AdjoinPoint works each point out as it is
    // needed.
    if (!drevAIAwareness_aAdjoinPoints)
        return;
    drevAIAwareness_numAdjoinPoints = world->numAdjoins;
    for (int i = 0; i < world->numAdjoins; i++)
        drevAIAwareness_aAdjoinPoints[i] = drevAIAwareness_SurfaceMiddle(world, &world->aAdjoins[i], rendVector3{});
}

rendVector3 drevAIAwareness_AdjoinPoint(const drevAdjoinRec* adjoin, const rendVector3& fallback)
{
    const drevWorldRec* world = drevAIAwareness_pWorld;
    // Cached points cover only adjoins of this world's array; others are computed with the
    // caller's fallback.
    if (world && world->aAdjoins && adjoin >= world->aAdjoins &&
        adjoin < world->aAdjoins + drevAIAwareness_numAdjoinPoints)
        return drevAIAwareness_aAdjoinPoints[adjoin - world->aAdjoins];
    return world ? drevAIAwareness_SurfaceMiddle(world, adjoin, fallback) : fallback;
}

void drevAIAwareness_OpenImpl()
{
    // Freeing first lets a second open replace the tables without leaking them, and queued events
    // are dropped.
    drevAIAwareness_FreeTable();
    drevAIAwareness_numEvents = 0;
    const drevWorldRec* world = drevMain_pCurrentWorld;
    if (!world || world->numSectors <= 0)
        return;
    drevAIAwareness_aEntries =
        (drevAIAwarenessEntry*)drevWorld_AllocArray(world->numSectors, sizeof(drevAIAwarenessEntry));
    if (!drevAIAwareness_aEntries)
        return;
    drevAIAwareness_numEntries = world->numSectors;
    drevAIAwareness_pWorld = world;
    drevAIAwareness_MakeAdjoinPoints(world);
    // The periodic callback runs every DREVAIAWARENESS_PERIOD_MS; if it cannot be registered the
    // tables are freed again.
    if (!drevEvent_RegisterType(DREVAIAWARENESS_EVENT_TYPE, drevAIAwareness_PeriodicEvent,
                                DREVAIAWARENESS_PERIOD_MS, DREVEVENT_PERIODIC)) {
        drevAIAwareness_FreeTable();
        return;
    }
    drevAIAwareness_bOpen = 1;
}

void drevAIAwareness_CloseImpl()
{
    drevAIAwareness_FreeTable();
    drevAIAwareness_numEvents = 0;
    drevAIAwareness_bOpen = 0;
    // Turns the periodic callback off.
    drevEvent_RegisterType(DREVAIAWARENESS_EVENT_TYPE, nullptr, 0, DREVEVENT_OFF);
}

int drevAIAwareness_PostEventImpl(drevSectorRec* sector, const rendVector3* position, int kind, float loudness,
                                  drevThingRec* source)
{
    // Posting depends on the AI module's open flag, not on this module's own.
    if (!drevAI_bOpen || drevAIAwareness_numEvents >= DREVAIAWARENESS_MAX_EVENTS || !sector || !position ||
        kind < 0 || kind >= DREVAIAWARENESS_NUM_KINDS)
        return 0;
    drevAIAwarenessEvent* event = &drevAIAwareness_aEvents[drevAIAwareness_numEvents++];
    event->sector = sector;
    event->source = source;
    event->position = *position;
    event->kind = kind;
    event->loudness = loudness;
    return 1;
}

// ---- Spreading ------------------------------------------------------------------------

// Level files may hold any distance; a bad one costs nothing.
float drevAIAwareness_Distance(const drevAdjoinRec* adjoin)
{
    // An adjoin without a mirror, or with an infinite, NaN or non-positive distance, costs
    // nothing, so the level passes through it undiminished.
    if (!adjoin->mirror)
        return 0.0f;
    float d = adjoin->mirror->distance;
    return std::isfinite(d) && d > 0.0f ? d : 0.0f;
}

// Marks the sector for this period; its entry when the level beats what the
// sector has for the event's kind, null otherwise.
drevAIAwarenessEntry* drevAIAwareness_Enter(const drevAIAwarenessEvent* event, drevSectorRec* sector,
                                            float level)
{
    drevAIAwarenessEntry* entry = drevAIAwareness_EntryOf(sector);
    if (!entry)
        return nullptr;
    // The first touch in a period zeroes the stale entry before it is compared.
    if (entry->stamp != drevAIAwareness_period) {
        memset(entry, 0, sizeof(*entry));
        entry->stamp = drevAIAwareness_period;
    }
    // A level must strictly beat the recorded one, which keeps sector loops from spreading
    // forever; NaN never wins.
    if (entry->level[event->kind] >= level || std::isnan(level))
        return nullptr;
    return entry;
}

void drevAIAwareness_Record(drevAIAwarenessEntry* entry, int k, float level, const rendVector3* position,
                            const rendVector3& via, drevThingRec* source)
{
    entry->level[k] = level;
    entry->position[k] = *position;
    entry->via[k] = via;
    entry->source[k] = source;
}

} // namespace

// Depth first in adjoin order, as a recursion would go, on a work list: a
// crafted level must not run the stack out.
void drevAIAwareness_Propagate(const drevAIAwarenessEvent* event, drevSectorRec* sector, const rendVector3* position,
                               const rendVector3* via, float level, float remaining, drevThingRec* source)
{
    if (!event || !position || !via || event->kind < 0 || event->kind >= DREVAIAWARENESS_NUM_KINDS)
        return;
    struct Frame {
        drevSectorRec* sector;
        drevAdjoinRec* next;
        float remaining;
    };
    drevAIAwarenessEntry* entry = drevAIAwareness_Enter(event, sector, level);
    if (!entry)
        return;
    drevAIAwareness_Record(entry, event->kind, level, position, *via, source);
    // A remaining level that is zero, negative or NaN records the origin sector only.
    if (!(remaining > 0.0f))
        return;
    // The list is reused between calls to keep its capacity; it is not safe for nested calls.
    static std::vector<Frame> work;
    work.clear();
    work.push_back({sector, sector->firstAdjoin, remaining});
    while (!work.empty()) {
        Frame& top = work.back();
        drevAdjoinRec* adjoin = top.next;
        if (!adjoin) {
            work.pop_back();
            continue;
        }
        // The frame is advanced before any push_back, since growing the list can move the element
        // that top refers to.
        top.next = adjoin->next;
        float here = top.remaining;
        drevSectorRec* next = adjoin->sector;
        drevAIAwarenessEntry* reached = next ? drevAIAwareness_Enter(event, next, here) : nullptr;
        if (!reached)
            continue;
        drevAIAwareness_Record(reached, event->kind, here, position, drevAIAwareness_AdjoinPoint(adjoin, *position),
                               source);
        // The neighbour records the frame's full level and only going beyond it pays the adjoin's
        // distance: loudness 10 across distances of 4 records 10, 10, 6 and 2, then stops.
        float beyond = here - drevAIAwareness_Distance(adjoin);
        if (beyond > 0.0f)
            work.push_back({next, next->firstAdjoin, beyond});
    }
}

int drevAIAwareness_Periodic()
{
    // The period rises before spreading, so the last period's entries are stale at once; with
    // nothing queued no sector has an entry this period.
    drevAIAwareness_period++;
    if (drevAIAwareness_numEvents == 0)
        return 1;
    for (int i = 0; i < drevAIAwareness_numEvents; i++) {
        const drevAIAwarenessEvent* e = &drevAIAwareness_aEvents[i];
        drevAIAwareness_Propagate(e, e->sector, &e->position, &e->position, e->loudness, e->loudness, e->source);
    }
    for (int n = 0; n <= drevAI_highestActor; n++) {
        drevAIActor* actor = &drevAI_aActors[n];
        const drevThingRec* thing = actor->thing;
        // Actors with no class, no thing, no sector or a removed or dead thing get no aware event.
        if (!actor->aiClass || !thing || (thing->flags & (DREVTHING_REMOVED | DREVTHING_DEAD)) || !thing->sector)
            continue;
        if (drevAIAwareness_GetEntry(thing->sector))
            drevAI_SendEvent(actor, DREVAI_EVENT_AWARE, nullptr);
    }
    // The queue is emptied after every event has spread and the actors have been told.
    drevAIAwareness_numEvents = 0;
    return 1;
}

// The public calls forward through the slot table so tests can replace them.
void drevAIAwareness_Open() { drevAIAwareness_calls.open(); }
void drevAIAwareness_Close() { drevAIAwareness_calls.close(); }
int drevAIAwareness_PostEvent(drevSectorRec* sector, const rendVector3* position, int kind, float loudness,
                              drevThingRec* source)
{
    return drevAIAwareness_calls.postEvent(sector, position, kind, loudness, source);
}

constexpr drevAIAwarenessCalls drevAIAwareness_defaultCalls = {
    .open = drevAIAwareness_OpenImpl,
    .close = drevAIAwareness_CloseImpl,
    .postEvent = drevAIAwareness_PostEventImpl,
};
drevAIAwarenessCalls drevAIAwareness_calls = drevAIAwareness_defaultCalls;

