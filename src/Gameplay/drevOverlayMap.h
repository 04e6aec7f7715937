// The overlay map drawn over the game view. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

extern void (*drevOverlayMap_Toggle)();
extern void (*drevOverlayMap_ZoomIn)();
extern void (*drevOverlayMap_ZoomOut)();
