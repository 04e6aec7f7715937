// Items: pick-ups that tell their scripts when a player touches them, and
// are taken for good or until they respawn where they were created.
#pragma once
#include <cstdint>

#include "Render/rendVector.h"

struct drevThingRec;
struct drevSectorRec;
struct drevCollideHit;
struct stdTextFileArg;

// drevThingItem::typeFlags
enum : uint32_t {
    DREVITEM_RESPAWN_MULTI = 0x1,
    DREVITEM_RESPAWN_SINGLE = 0x2,
    DREVITEM_WEAPONS_COLLIDE = 0x10,
};

constexpr uint32_t DREVITEM_TOUCH_INTERVAL_MS = 500;

struct drevThingItem {
    uint32_t typeFlags;
    rendVector3 spawnPosition;
    drevSectorRec* spawnSector;
    float respawnSecs;
    float respawnFactor;
    uint32_t nextTouchMs;
};

void drevItem_Init(drevThingRec* item);
int drevItem_Touched(drevThingRec* item, drevThingRec* player, drevCollideHit* hit, int bReversed);
void drevItem_Take(drevThingRec* item, drevThingRec* taker, int bHost);
void drevItem_Respawn(drevThingRec* item);
int drevItem_ParseParam(const stdTextFileArg* param, drevThingRec* thing, int paramId);
