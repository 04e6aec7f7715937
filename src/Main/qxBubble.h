// The game layer's per-thing hook and the bubbles: up to 64 spheres centred
// on things; the local player's entering and leaving one is announced to its
// scripts and to the scripts of its available powers.
#pragma once
#include <cstdint>

struct drevThingRec;

constexpr int QXBUBBLE_MAX = 64;
// Above any squared distance in a level.
constexpr float QXBUBBLE_FAR = 999999995904.0f;

struct qxBubbleRec {
    drevThingRec* thing;
    float radiusSquared;
    int32_t type;
};

extern qxBubbleRec qxBubble_aBubbles[QXBUBBLE_MAX];
extern int qxBubble_lastFilled;

int qxBubble_Startup();
void qxBubble_Clear();
void qxBubble_Create(drevThingRec* thing, float radius, int type);
void qxBubble_Destroy(drevThingRec* thing);
int qxBubble_FindNearest(drevThingRec* thing, int* outType, drevThingRec** outBubble, float* outDistance);
void qxBubble_ThingHook(drevThingRec* thing, float frameSecs);
