// Sectors: the convex cells a world is made of, joined through adjoins. The
// "sectors" section of a level fills them; the engine finds the sector at a
// point, switches a sector's adjoins off and on, counts what stands in it
// and queues changed sectors for the other machines of a session.
#pragma once
#include <cstdint>

#include "Render/rendVector.h"

struct rendColormap;
struct drevAdjoinRec;
struct drevSurfaceRec;
struct drevThingRec;
struct drevSoundRec;
struct drevWorldRec;
struct rendFrustum;

// drevSectorRec::flags the engine itself tests; the file may set others.
enum : uint32_t {
    DREVSECTOR_NO_GRAVITY = 0x1,
    DREVSECTOR_UNDERWATER = 0x2,
    DREVSECTOR_COG_LINKED = 0x4,
    DREVSECTOR_THRUST = 0x8,
    DREVSECTOR_ADJOINS_OFF = 0x80,
    DREVSECTOR_HAS_COLLIDE_BOX = 0x1000,
    DREVSECTOR_SEEN = 0x4000,
    DREVSECTOR_SYNC = 0x8000,
};

struct drevSectorRec {
    uint32_t index;
    float ambientLight;
    float extraLight;
    rendColormap* colormap;
    rendVector3 tint;
    int32_t numVertices;
    int32_t* aVertexIdx;
    int32_t numSurfaces;
    drevSurfaceRec* firstSurface;
    drevAdjoinRec* firstAdjoin;
    drevThingRec* firstThing;
    uint32_t flags;
    rendVector3 center;
    rendVector3 thrust;
    drevSoundRec* sound;
    float soundVolume;
    rendVector3 collideBoxMin;
    rendVector3 collideBoxMax;
    rendVector3 boundBoxMin;
    rendVector3 boundBoxMax;
    float radius;
    uint32_t visitStamp;
    int32_t bOnPath;
    rendFrustum* clipFrustum;
};

constexpr int DREVSECTOR_SYNC_QUEUE = 16;

int drevSector_LoadSectorsSection(drevWorldRec* world, int mode);
void drevSector_FreeWorldSectors(drevWorldRec* world);
int drevSector_IsValid(const drevSectorRec* sector);
drevSectorRec* drevSector_GetByIndex(int index);
drevSectorRec* drevSector_FindAtPos(drevWorldRec* world, const rendVector3* point);
void drevSector_DisableAdjoins(drevSectorRec* sector);
void drevSector_EnableAdjoins(drevSectorRec* sector);
int drevSector_CountThings(const drevSectorRec* sector);
int drevSector_CountPlayers(const drevSectorRec* sector);
int drevSector_QueueSync(drevSectorRec* sector, int bFull);
void drevSector_FlushSync();
// Empties the queue without sending; the sectors keep their changed flag.
void drevSector_DiscardSync();
// Entries waiting for the next flush (tests and the multiplayer layer).
int drevSector_NumQueued();
