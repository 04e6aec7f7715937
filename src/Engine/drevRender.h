// The world renderer: per-level open and close. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

struct drevWorldRec;

extern void (*drevRender_Open)();
extern void (*drevRender_Close)();

extern void (*drevRender_WorldFlash)(float level, float rate);
extern void (*drevRender_EnableIRMode)(float sectorLevel, float thingLevel);
extern void (*drevRender_DisableIRMode)();
