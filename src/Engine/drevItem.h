// Items: pick-ups that tell their scripts when a player touches them, and
// are taken for good or until they respawn where they were created. The
// item part of the thing record (drevThingItem) is declared with the record.
#pragma once
#include <cstdint>

struct drevThingRec;
struct drevCollideHit;
struct stdTextFileArg;

// drevThingItem::typeFlags
enum : uint32_t {
    DREVITEM_RESPAWN_MULTI = 0x1,
    DREVITEM_RESPAWN_SINGLE = 0x2,
    DREVITEM_WEAPONS_COLLIDE = 0x10,
};

constexpr uint32_t DREVITEM_TOUCH_MS = 500;

void drevItem_Init(drevThingRec* item);
// The item-player collision handler, registered by the collision module's
// start-up; the player walks on (0).
int drevItem_Touched(drevThingRec* item, drevThingRec* player, drevCollideHit* hit, int bReversed);
void drevItem_Take(drevThingRec* item, drevThingRec* taker, int bHost);
void drevItem_Respawn(drevThingRec* item);
int drevItem_ParseParam(const stdTextFileArg* token, drevThingRec* thing, int paramId);
