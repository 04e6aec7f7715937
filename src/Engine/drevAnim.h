// Animations of sectors, surfaces and things: per-level open, close and tick. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once
#include <cstdint>

extern void (*drevAnim_Open)();
extern void (*drevAnim_Close)();
extern void (*drevAnim_Tick)(float frameSecs);

struct drevSurfaceRec;
struct rendVector3;
extern void (*drevAnim_GetSurfaceSlide)(const drevSurfaceRec* surface, rendVector3* out);

struct drevThingRec;
// A frame animation of a sprite thing's material cels; the slot or 0.
extern int (*drevAnim_StartThingAnim)(drevThingRec* thing, float fps, uint32_t flags);
