// AI awareness: noises, shots, deaths and explosions posted at a place are
// spread once a second from their sector through the adjoins, weaker with
// each adjoin's distance, into a per-sector table; every actor standing in a
// sector the spreading reached is then told (and woken).
#pragma once
#include <cstdint>

#include "Render/rendVector.h"

struct drevSectorRec;
struct drevThingRec;

constexpr int DREVAIAWARENESS_MAX_EVENTS = 32;
constexpr int DREVAIAWARENESS_NUM_KINDS = 3;
constexpr uint32_t DREVAIAWARENESS_PERIOD_MS = 1000;
constexpr int DREVAIAWARENESS_EVENT_TYPE = 3;

// Kinds of sense event.
enum {
    DREVAIAWARENESS_NOISE = 0,      // hostile presence
    DREVAIAWARENESS_BLAST = 1,      // danger
    DREVAIAWARENESS_PROJECTILE = 2, // projectile in flight
};

struct drevAIAwarenessEvent {
    drevSectorRec* sector;
    drevThingRec* source;
    rendVector3 position;
    int32_t kind;
    float loudness;
};

struct drevAIAwarenessEntry {
    uint32_t stamp;
    float level[DREVAIAWARENESS_NUM_KINDS];
    rendVector3 position[DREVAIAWARENESS_NUM_KINDS];
    rendVector3 via[DREVAIAWARENESS_NUM_KINDS];
    drevThingRec* source[DREVAIAWARENESS_NUM_KINDS];
};

// The awareness operations the engine calls and tests replace (the engine's and
// the instincts' tests watch them); each entry starts as this module's own and
// each public function of the same name forwards to its entry.
struct drevAIAwarenessCalls {
    void (*open)();
    void (*close)();
    int (*postEvent)(drevSectorRec* sector, const rendVector3* position, int kind, float loudness,
                     drevThingRec* source);
};
extern drevAIAwarenessCalls drevAIAwareness_calls;
extern const drevAIAwarenessCalls drevAIAwareness_defaultCalls;

void drevAIAwareness_Open();
void drevAIAwareness_Close();
int drevAIAwareness_PostEvent(drevSectorRec* sector, const rendVector3* position, int kind, float loudness,
                              drevThingRec* source);
int drevAIAwareness_Periodic();
void drevAIAwareness_Propagate(const drevAIAwarenessEvent* event, drevSectorRec* sector, const rendVector3* position,
                               const rendVector3* via, float level, float remaining, drevThingRec* source);

// The entry of a sector valid in the current period, null otherwise
// (instincts read what their sector sensed).
const drevAIAwarenessEntry* drevAIAwareness_GetEntry(const drevSectorRec* sector);
int drevAIAwareness_NumPending();
uint32_t drevAIAwareness_Period();
