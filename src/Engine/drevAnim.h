// Animations of sectors, surfaces and things: per-level open, close and tick. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

extern void (*drevAnim_Open)();
extern void (*drevAnim_Close)();
extern void (*drevAnim_Tick)(float frameSecs);

struct drevSurfaceRec;
struct rendVector3;
extern void (*drevAnim_GetSurfaceSlide)(const drevSurfaceRec* surface, rendVector3* out);

#include <cstdint>

#include "Render/rendVector.h"

struct drevThingRec;
struct drevSectorRec;
struct rendMaterial;
struct drevAnimSlot {
    uint32_t id;
    uint32_t flags;
    drevThingRec* thing;
    uint32_t thingSerial;
    rendMaterial* source;
    drevSurfaceRec* surface;
    drevSectorRec* sector;
    float speedU;
    float speedV;
    rendVector3 velocity;
    uint32_t nextFrameMs;
    uint32_t periodMs;
    int32_t frame;
    float lightNow;
    float lightTarget;
    float lightRate;
    float lightStart;
};
// Ramps the thing's light to the target over the seconds; null when no slot
// is free.
extern drevAnimSlot* (*drevAnim_RampThingLight)(drevThingRec* thing, float target, float seconds, int loop);
