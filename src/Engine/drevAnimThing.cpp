// What animation slots read and write of a thing.
#include "Engine/drevAnim.h"

bool drevAnim_ThingGone(const drevAnimSlot* slot) { return slot->thing == nullptr; }
uint32_t drevAnim_ThingSerial(const drevThingRec*) { return 0; }
rendMaterial* drevAnim_ThingSpriteMaterial(drevThingRec*) { return nullptr; }
void drevAnim_SetThingCel(drevThingRec*, int) {}
float drevAnim_ThingLight(const drevThingRec*) { return 0.0f; }
void drevAnim_SetThingLight(drevThingRec*, float) {}
