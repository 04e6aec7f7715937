// Collision: the hit search (a sphere swept along a line through the sectors
// it reaches, collecting the things and surfaces it touches), the collision
// move that walks those hits and lets each pair of thing types respond, the
// default responses, turning things with what they carry, and line of sight.
#pragma once
#include <cstdint>

#include "Render/rendMatrix.h"
#include "Render/rendVector.h"

struct drevThingRec;
struct drevSectorRec;
struct drevSurfaceRec;
struct rendFace;
struct rendMesh;

constexpr int DREVCOLLIDE_MAX_LEVELS = 4;
constexpr int DREVCOLLIDE_MAX_HITS = 128;
constexpr int DREVCOLLIDE_MAX_SECTORS = 64;
constexpr int DREVCOLLIDE_NUM_TYPES = 12;
constexpr int DREVCOLLIDE_MAX_PASSES = 4;

// drevCollideHit::flags
enum : uint32_t {
    DREVHIT_THING = 0x1,
    DREVHIT_SURFACE = 0x2,
    DREVHIT_FACE = 0x4,
    DREVHIT_EDGE = 0x8,
    DREVHIT_VERTEX = 0x10,
    DREVHIT_CROSSING = 0x20, // the centre crosses an adjoin
    DREVHIT_PASSAGE = 0x40,  // the sphere reaches an adjoin: the search goes on beyond it
};

// Search flags of drevCollide_Search (and move flags of drevCollide_MoveThing).
enum : uint32_t {
    DREVSEARCH_SURFACES_ONLY = 0x1,
    DREVSEARCH_NO_CROSSINGS = 0x2,
    DREVSEARCH_NO_WALLS = 0x4,
    DREVSEARCH_SEARCHABLE_ONLY = 0x8,
    DREVSEARCH_FLOORS_ONLY = 0x10,
    DREVSEARCH_CARRIED = 0x40,
    DREVSEARCH_SPHERES_ONLY = 0x80,
    DREVSEARCH_SIGHT = 0x100,
    DREVSEARCH_PLAYER = 0x200,
    DREVSEARCH_BLAST = 0x400,
    DREVSEARCH_NEIGHBOURS = 0x800,
    DREVSEARCH_VISIBLE_ONLY = 0x1000,
    DREVSEARCH_COGS_ONLY = 0x2000,
};

struct drevCollideHit {
    uint32_t flags;
    drevThingRec* thing;
    drevSurfaceRec* surface;
    rendFace* face;
    rendMesh* mesh;
    rendVector3 normal;
    float distance;
    int bUsed;
};

// A response: non-zero when the hit stopped the move.
typedef int (*drevCollideThingFn)(drevThingRec* a, drevThingRec* b, drevCollideHit* hit, int bReversed);
typedef int (*drevCollideStopFn)(drevThingRec* mover, drevThingRec* thing);
typedef int (*drevCollideSurfaceFn)(drevThingRec* thing, drevSurfaceRec* surface, drevCollideHit* hit);

struct drevCollideHandler {
    drevCollideThingFn handler;
    drevCollideStopFn stopTest;
    int bReversed;
};

// ---- Start-up and the handler tables ----------------------------------------------
int drevCollide_Startup();
void drevCollide_Shutdown();
// Entry [a][b] and, when a != b, the mirrored [b][a] called with the things
// swapped. Modules whose handlers come later (actors, weapons, items)
// register them here once the tables are started; types out of range are
// refused (0).
int drevCollide_RegisterHandler(int typeA, int typeB, drevCollideThingFn handler, drevCollideStopFn stopTest);
int drevCollide_RegisterSurfaceHandler(int type, drevCollideSurfaceFn handler);
const drevCollideHandler* drevCollide_GetHandler(int moverType, int thingType);

// The hit search, the sector trace, the collision move and fall damage, in
// a table so that the thing module's and the game's tests can hand out hits
// or watch moves. Each entry starts as the real operation
// (drevCollideSearch.cpp, drevCollide.cpp); tests replace entries and put
// back drevCollide_defaultCalls. Each drevCollide_ function of these names
// forwards to its entry.
struct drevCollideCalls {
    float (*search)(drevSectorRec* sector, drevThingRec* mover, const rendVector3* start, const rendVector3* dir,
                    float dist, float radius, uint32_t flags);
    drevCollideHit* (*nextHit)();
    void (*endSearch)();
    drevSectorRec* (*traceSector)(drevSectorRec* sector, const rendVector3* from, rendVector3* to, float radius);
    float (*moveThing)(drevThingRec* thing, const rendVector3* dir, float dist, int moveFlags);
    void (*fallDamage)(drevThingRec* thing, float impact);
};
extern drevCollideCalls drevCollide_calls;
extern const drevCollideCalls drevCollide_defaultCalls;

// ---- The hit search ------------------------------------------------------------------
// Opens a search level; every call must be closed with drevCollide_EndSearch.
// With all levels open the search is refused: it finds nothing, returns 0 and
// drevCollide_SearchRefused answers 1 until its matching end. The three go
// through drevCollide_calls, so tests can hand out hits.
float drevCollide_Search(drevSectorRec* sector, drevThingRec* mover, const rendVector3* start, const rendVector3* dir,
                         float dist, float radius, uint32_t flags);
drevCollideHit* drevCollide_NextHit();
void drevCollide_EndSearch();
int drevCollide_SearchRefused();
// Open levels (0 when none).
int drevCollide_SearchDepth();
float drevCollide_CollectThings(drevSectorRec* sector, drevThingRec* mover, const rendVector3* start,
                                const rendVector3* dir, float dist, float radius, uint32_t flags);
void drevCollide_CollectSurfaces(drevSectorRec* sector, const rendVector3* start, const rendVector3* dir, float dist,
                                 float radius, uint32_t flags);
// The sector reached by a straight move; shortens to at a wall. (Through
// drevCollide_calls, as are the move and fall damage below.)
drevSectorRec* drevCollide_TraceSector(drevSectorRec* sector, const rendVector3* from, rendVector3* to, float radius);
// Kept for tools: the nearest hit within 100 units of a screen point.
constexpr float DREVCOLLIDE_PICK_RANGE = 100.0f;
void* drevCollide_PickFromCamera(int x, int y, uint32_t* hitFlags);
void* drevCollide_FirstHit(drevSectorRec* sector, const rendVector3* start, const rendVector3* dir, float dist,
                           float radius, uint32_t* hitFlags);
int drevCollide_IsPathClear(drevSectorRec* sector, const rendVector3* from, const rendVector3* to, float radius);

// ---- The collision move and its responses ---------------------------------------------
float drevCollide_MoveThing(drevThingRec* thing, const rendVector3* dir, float dist, int moveFlags);
void drevCollide_RotateThing(drevThingRec* thing, const rendMatrix34* rotation);
void drevCollide_SetThingOrient(drevThingRec* thing, const rendMatrix34* orient);
int drevCollide_HasLineOfSight(drevThingRec* a, drevThingRec* b, int bMovement);
int drevCollide_DefaultSurfaceResponse(drevThingRec* thing, drevSurfaceRec* surface, drevCollideHit* hit);
int drevCollide_DefaultThingResponse(drevThingRec* a, drevThingRec* b, drevCollideHit* hit, int bReversed);
int drevCollide_ReflectMotion(drevThingRec* thing, const rendVector3* normal, float hitDist, int bNoDamage);
void drevCollide_FallDamage(drevThingRec* thing, float impact);
int drevCollide_DebrisHitThing(drevThingRec* debris, drevThingRec* thing, drevCollideHit* hit, int bReversed);
// 1 when making child hang from parent would close a loop (the parent is the
// child itself or carried by it, at any depth).
int drevCollide_WouldLoop(const drevThingRec* child, const drevThingRec* parent);
