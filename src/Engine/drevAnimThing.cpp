// What animation slots read and write of a thing.
#include "Engine/drevAnim.h"

#include "Render/rendSprite.h"
#include "World/drevThing.h"

// Reads and writes for the animation slots on a thing's record. A thing counts as gone once its
// record is freed or its serial no longer matches the serial the slot saved, which means the
// record was reused for another thing.
bool drevAnim_ThingGone(const drevAnimSlot* slot)
{
    return slot->thing->type == DREVTHING_FREE || slot->thing->serial != slot->thingSerial;
}

uint32_t drevAnim_ThingSerial(const drevThingRec* thing) { return thing->serial; }

rendMaterial* drevAnim_ThingSpriteMaterial(drevThingRec* thing)
{
    const rendThing& r = thing->renderObj;
    return (r.type == RENDTHING_SPRITE && r.sprite) ? r.sprite->face.material : nullptr;
}

void drevAnim_SetThingCel(drevThingRec* thing, int cel) { thing->renderObj.celNum = cel; }

float drevAnim_ThingLight(const drevThingRec* thing) { return thing->lightIntensity; }

// Setting the intensity also sets DREVTHING_LIGHT on the thing, so a light ramp also turns on a
// thing that had no light.
void drevAnim_SetThingLight(drevThingRec* thing, float light)
{
    thing->lightIntensity = light;
    thing->flags |= DREVTHING_LIGHT;
}
