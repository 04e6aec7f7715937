// The world renderer's things: the lights they give, the things drawn with
// their sector, the thing pass and the drawing of one thing.
#include "Engine/drevRender.h"

#include "Render/rendCore.h"
#include "Render/rendDrawList.h"

void drevRender_GatherSectorLights(drevSectorRec* sector, uint32_t excludeMask)
{
    (void)sector;
    (void)excludeMask;
}

void drevRender_DrawSectorThings(drevSectorRec* sector, float sectorLight)
{
    (void)sector;
    (void)sectorLight;
}

void drevRender_DrawThings()
{
    rendCore_SetZMode(RENDCORE_Z_TEST_WRITE);
    rendCore_SetSpanBufferMode(0);
    rendCore_SetRgbLighting(0);
    rendDrawList_Flush();
}

int drevRender_DrawThing(drevThingRec* thing)
{
    (void)thing;
    return 0;
}
