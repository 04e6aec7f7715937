// Surfaces and adjoins: the faces of sectors, each carrying a renderer face,
// and the portals through some of them into the sector beyond. Both come
// from a level's "georesource" section after its vertices.
#pragma once
#include <cstdint>

#include "Render/rendFace.h"
#include "Render/rendVector.h"

struct drevSectorRec;
struct drevSurfaceRec;
struct drevThingRec;
struct drevWorldRec;

// drevSurfaceRec::flags the engine itself tests.
enum : uint32_t {
    DREVSURFACE_FLOOR = 0x1,
    DREVSURFACE_COG_LINKED = 0x2,
    DREVSURFACE_SOLID = 0x4,
    DREVSURFACE_NO_FALL_DAMAGE = 0x80,
    DREVSURFACE_HORIZON_SKY = 0x200,
    DREVSURFACE_CEILING_SKY = 0x400,
    DREVSURFACE_SCROLLING = 0x800,
    DREVSURFACE_LOW_FRICTION = 0x1000,
    DREVSURFACE_LOWER_FRICTION = 0x2000,
    DREVSURFACE_SYNC = 0x8000,
    DREVSURFACE_METAL = 0x10000,
    DREVSURFACE_RGB_LIGHT = 0x1000000,
};

// drevAdjoinRec::flags.
enum : uint32_t {
    DREVADJOIN_VISIBLE = 0x1,
    DREVADJOIN_PASSABLE = 0x2,
    DREVADJOIN_NO_PLAYERS = 0x10,
    DREVADJOIN_WAS_VISIBLE = 0x20,
    DREVADJOIN_VIEW_BLOCKED = 0x80,
};

// rendFace::type bits the loader looks at.
enum : uint32_t {
    DREVSURFACE_FACE_TRANSLUCENT = 0x2,
    DREVSURFACE_FACE_KEEP_4 = 0x4,
};

struct drevAdjoinRec {
    uint32_t flags;
    drevSectorRec* sector;
    drevSurfaceRec* surface;
    drevAdjoinRec* mirror;
    drevAdjoinRec* next;
    uint32_t word;
    float distance;
    uint32_t aWords[3];
};

struct drevSurfaceRec {
    uint32_t index;
    uint32_t visitStamp;
    drevSectorRec* sector;
    drevAdjoinRec* adjoin;
    uint32_t flags;
    rendFace face;
    // One run of intensities, or with DREVSURFACE_RGB_LIGHT four runs
    // (intensity, red, green, blue) of face.numVertices values each. Kept in
    // the block of face.aVertIdx (after face.aTexIdx): freeing that block
    // frees all three.
    float* aLight;
    uint32_t lastTouchMs;
};

constexpr int DREVSURFACE_MIN_VERTICES = 3;
constexpr int DREVSURFACE_MAX_VERTICES = 24;
constexpr int DREVSURFACE_SYNC_QUEUE = 32;

int drevSurface_LoadAdjoinsAndSurfaces(drevWorldRec* world);
void drevSurface_FreeWorldSurfaces(drevWorldRec* world);
void drevSurface_HideAdjoin(drevAdjoinRec* adjoin);
void drevSurface_ShowAdjoin(drevAdjoinRec* adjoin);
int drevSurface_IsValid(const drevSurfaceRec* surface);
int drevSurface_CheckAll(const drevWorldRec* world);
void drevSurface_Damage(drevSurfaceRec* surface, drevThingRec* source, float amount, int damageClass);
int drevSurface_GetCenter(const drevSurfaceRec* surface, rendVector3* out);
void drevSurface_QueueSync(drevSurfaceRec* surface);
void drevSurface_FlushSync();
// Empties the queue without sending; the surfaces keep their changed flag.
void drevSurface_DiscardSync();
drevSurfaceRec* drevSurface_GetByIndex(int index);
int drevSurface_NumQueued();
