// Animations the scripts and effects start and forget: sliding a surface's
// texture (which also carries what stands on it), sliding the skies, frame
// animations of a surface, a material or a sprite thing, and ramps of the
// light of a surface, a sector or a thing. Each runs in one of 256 slots,
// advanced by the engine tick with the frame time.
#pragma once
#include <cstdint>

#include "Render/rendVector.h"

struct drevThingRec;
struct drevSurfaceRec;
struct drevSectorRec;
struct rendMaterial;

enum { DREVANIM_NUM_SLOTS = 256 };

// Kind bits of drevAnimSlot::flags (the low 16 bits are the play flags).
enum : uint32_t {
    DREVANIM_MATERIAL = 0x10000,
    DREVANIM_SURFACE = 0x20000,
    DREVANIM_THING_LIGHT = 0x40000,
    DREVANIM_THING = 0x80000,
    DREVANIM_SLIDE = 0x100000,
    DREVANIM_FRAMES = 0x200000,
    DREVANIM_LIGHT = 0x400000,
    DREVANIM_HORIZON_SKY = 0x800000,
    DREVANIM_CEILING_SKY = 0x1000000,
    DREVANIM_SECTOR = 0x2000000,
};

// Play flags.
enum : uint32_t {
    DREVANIM_LOOP = 0x1,
    DREVANIM_LOOP_FROM_1 = 0x2,
    DREVANIM_LOOP_FROM_2 = 0x4,
    DREVANIM_END_ON_0 = 0x8,
};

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

extern drevAnimSlot drevAnim_aSlots[DREVANIM_NUM_SLOTS];
extern int drevAnim_numFree;
extern int drevAnim_highest;
extern int drevAnim_bOpen;

// The animation operations the engine main and the thing module call, in a
// table so that their tests can stand in for them: level open and close, the
// tick and a surface's slide. Each entry starts as the module's own
// operation; tests replace entries and put back drevAnim_defaultCalls. Each
// drevAnim_ function below forwards to its entry.
struct drevAnimCalls {
    void (*open)();
    void (*close)();
    void (*tick)(float frameSecs);
    void (*getSurfaceSlide)(const drevSurfaceRec* surface, rendVector3* out);
};
extern drevAnimCalls drevAnim_calls;
extern const drevAnimCalls drevAnim_defaultCalls;

int drevAnim_Startup();
void drevAnim_Shutdown();
// Per level and per tick, called by the engine main (through drevAnim_calls).
void drevAnim_Open();
void drevAnim_Close();
void drevAnim_Tick(float frameSecs);
void drevAnim_Reset();
drevAnimSlot* drevAnim_Alloc();
int drevAnim_Stop(drevAnimSlot* slot);
drevAnimSlot* drevAnim_GetById(uint32_t id);
drevAnimSlot* drevAnim_FindSurfaceAnim(const drevSurfaceRec* surface);
int drevAnim_GetSurfaceAnimSlot(const drevSurfaceRec* surface);
// Through drevAnim_calls, so that the thing module's tests may watch it.
void drevAnim_GetSurfaceSlide(const drevSurfaceRec* surface, rendVector3* out);
drevAnimSlot* drevAnim_SlideSurface(drevSurfaceRec* surface, const rendVector3* velocity);
drevAnimSlot* drevAnim_SlideSky(int which, float speedU, float speedV);
drevAnimSlot* drevAnim_StartThingAnim(drevThingRec* thing, float fps, uint32_t playFlags);
drevAnimSlot* drevAnim_StartSurfaceAnim(drevSurfaceRec* surface, float fps, uint32_t playFlags);
drevAnimSlot* drevAnim_StartMaterialAnim(rendMaterial* material, float fps, uint32_t playFlags);
drevAnimSlot* drevAnim_RampSurfaceLight(drevSurfaceRec* surface, float target, float seconds);
drevAnimSlot* drevAnim_RampSectorLight(drevSectorRec* sector, float target, float seconds, int loop);
drevAnimSlot* drevAnim_RampThingLight(drevThingRec* thing, float target, float seconds, int loop);
void drevAnim_SendAll(uint32_t outputMask);

// What the slots read and write of a thing (drevAnimThing.cpp).
bool drevAnim_ThingGone(const drevAnimSlot* slot);
uint32_t drevAnim_ThingSerial(const drevThingRec* thing);
rendMaterial* drevAnim_ThingSpriteMaterial(drevThingRec* thing);
void drevAnim_SetThingCel(drevThingRec* thing, int cel);
float drevAnim_ThingLight(const drevThingRec* thing);
void drevAnim_SetThingLight(drevThingRec* thing, float light);
