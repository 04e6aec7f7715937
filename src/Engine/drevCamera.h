// Cameras: seven camera slots, the current one and the camera state flags.
// Until the module lands, each operation below is a slot with a harmless
// default that the module or a test may replace.
#pragma once
#include <cstdint>

struct drevThingRec;
struct rendVector3;

extern uint32_t drevCamera_stateFlags;
extern void (*drevCamera_SetFocus)(int camera, drevThingRec* primary, drevThingRec* secondary);
// which 0: primary focus, 1: secondary focus; null for none.
extern drevThingRec* (*drevCamera_GetFocus)(int camera, int which);
// Refused while the current camera has a higher priority.
extern void (*drevCamera_SetCurrent)(int camera);
// Number of the current camera, -1 when there is none.
extern int (*drevCamera_GetCurrentNum)();
extern void (*drevCamera_CycleCamera)();
extern void (*drevCamera_SetPovShake)(const rendVector3* offset, const rendVector3* angles, float offsetRate,
                                      float angleRate);
extern void (*drevCamera_SetZoom)(int camera, float zoom, float rate);
