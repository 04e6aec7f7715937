// The 3-D map view drawn by the map screen. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

struct rendCamera;
struct rendMatrix34;

extern int (*drevMapView_Startup)(const void* config);
extern void (*drevMapView_Shutdown)();
extern void (*drevMapView_Draw)(rendCamera* camera, const rendMatrix34* placement);
