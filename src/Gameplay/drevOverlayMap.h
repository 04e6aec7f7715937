// The overlay map drawn over the game view. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

struct rendCanvas;

extern void (*drevOverlayMap_Toggle)();
extern void (*drevOverlayMap_ZoomIn)();
extern void (*drevOverlayMap_ZoomOut)();
extern int (*drevOverlayMap_Open)(const void* config);
extern void (*drevOverlayMap_Close)();
extern void (*drevOverlayMap_Draw)(rendCanvas* canvas);
