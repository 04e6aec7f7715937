// The hit search: a stack of result lists, one per nested search, filled from
// the start sector and the sectors its sphere reaches through open adjoins.
#include "Engine/drevCollide.h"
#include "Engine/drevCamera.h"
#include "Engine/drevIntersect.h"
#include "Engine/drevIntersectMath.h"
#include "General/stdCore.h"
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

using namespace drevVec;

namespace {

// State of one open search. aHits is filled in the order hits are collected and is never sorted,
// so NextHit scans it for the nearest unused entry. aSectors lists the sectors already reached,
// with the start sector first, so no sector is swept twice.
struct SearchLevel {
    drevCollideHit aHits[DREVCOLLIDE_MAX_HITS];
    int numHits;
    drevSectorRec* aSectors[DREVCOLLIDE_MAX_SECTORS];
    int numSectors;
};

// The stack of open searches. Search pushes a level and EndSearch pops it; AppendHit and the
// spreading helpers always work on gLevels[gCurLevel].
SearchLevel gLevels[DREVCOLLIDE_MAX_LEVELS];
// Index of the innermost open search; -1 when no search is open.
int gCurLevel = -1;
// Searches refused because every level was open; each still gets its end.
int gRefused = 0;

bool HasSector(const SearchLevel& level, const drevSectorRec* sector)
{
    for (int i = 0; i < level.numSectors; i++)
        if (level.aSectors[i] == sector)
            return true;
    return false;
}

// Returns false for a sector already listed and also when the list is full. Callers treat false as
// "do not sweep it", so a full list quietly stops the search from spreading further.
bool AddSector(SearchLevel* level, drevSectorRec* sector)
{
    if (HasSector(*level, sector) || level->numSectors >= DREVCOLLIDE_MAX_SECTORS)
        return false;
    level->aSectors[level->numSectors++] = sector;
    return true;
}

// Writes into the innermost level. Value-initialising the record clears bUsed and every pointer
// left from an earlier search. Returns null when the level is full, and callers then drop the hit.
drevCollideHit* AppendHit(uint32_t flags)
{
    SearchLevel& level = gLevels[gCurLevel];
    if (level.numHits >= DREVCOLLIDE_MAX_HITS)
        return nullptr;
    drevCollideHit* hit = &level.aHits[level.numHits++];
    *hit = drevCollideHit{};
    hit->flags = flags;
    return hit;
}

// Passage and crossing hits pass a null normal and keep the zeroed one.
void AddSurfaceHit(uint32_t flags, drevSurfaceRec* surface, float distance, const rendVector3* normal)
{
    drevCollideHit* hit = AppendHit(flags);
    if (!hit)
        return;
    hit->surface = surface;
    hit->distance = distance;
    if (normal)
        hit->normal = *normal;
}

// The adjoin rules of the search flags.
bool IsAdjoinOpen(const drevAdjoinRec* adjoin, uint32_t flags)
{
    // A search with no walls treats every adjoin as open.
    if (flags & DREVSEARCH_NO_WALLS)
        return true;
    // Sight and visible-only searches go only through adjoins marked visible.
    if ((flags & (DREVSEARCH_SIGHT | DREVSEARCH_VISIBLE_ONLY)) && !(adjoin->flags & DREVADJOIN_VISIBLE))
        return false;
    // A player's move is stopped by no-player adjoins, but a sight search made for a player is
    // not.
    if ((flags & DREVSEARCH_PLAYER) && !(flags & DREVSEARCH_SIGHT) && (adjoin->flags & DREVADJOIN_NO_PLAYERS))
        return false;
    // A sight search passes any adjoin that got this far; every other search needs the passable
    // flag.
    return (flags & DREVSEARCH_SIGHT) || (adjoin->flags & DREVADJOIN_PASSABLE);
}

// Makes two sweeps against the opening. The first uses the full radius and records a PASSAGE when
// the sphere touches the opening, which tells SpreadThroughPassages to sweep the sector beyond.
// The second uses radius 0 and records a CROSSING where the centre line goes through.
void CollectAdjoin(drevSurfaceRec* surface, const rendVector3* aVerts, const rendVector3* start, const rendVector3* dir,
                   float dist, float radius, uint32_t flags)
{
    const SearchLevel& level = gLevels[gCurLevel];
    const drevSectorRec* beyond = surface->adjoin->sector;
    // With both no-walls and surfaces-only set, a passage is recorded only when the centre
    // crosses, so the search follows the line and not the whole sphere.
    bool bCentreOnly = (flags & DREVSEARCH_NO_WALLS) && (flags & DREVSEARCH_SURFACES_ONLY);
    float t;
    // No passage is recorded into a sector already in the level's list, so the search never loops
    // back through a pair of adjoins.
    if (drevIntersect_SweepSphereAdjoin(start, dir, dist, radius, &surface->face, aVerts, &t, flags) && !bCentreOnly &&
        !HasSector(level, beyond))
        AddSurfaceHit(DREVHIT_PASSAGE, surface, t, nullptr);
    if (flags & DREVSEARCH_NO_CROSSINGS)
        return;
    if (!drevIntersect_SweepSphereAdjoin(start, dir, dist, 0.0f, &surface->face, aVerts, &t, flags))
        return;
    // Here t comes from the centre sweep. The crossing below is added even when the sector beyond
    // is already listed.
    if (bCentreOnly && !HasSector(level, beyond))
        AddSurfaceHit(DREVHIT_PASSAGE, surface, t, nullptr);
    AddSurfaceHit(DREVHIT_CROSSING, surface, t, nullptr);
}

void CollectWall(drevSurfaceRec* surface, const rendVector3* aVerts, const rendVector3* start, const rendVector3* dir,
                 const rendVector3& end, float dist, float radius, uint32_t flags)
{
    // A no-walls search collects no wall surfaces at all.
    if (flags & DREVSEARCH_NO_WALLS)
        return;
    if ((flags & DREVSEARCH_FLOORS_ONLY) && !(surface->flags & DREVSURFACE_FLOOR))
        return;
    const rendFace& face = surface->face;
    // The sphere at the end of the move still lies more than radius in front of the face's plane,
    // measured from the face's first vertex, so the sweep is skipped.
    if (Dot(Sub(end, aVerts[face.aVertIdx[0]]), face.normal) > radius)
        return;
    float t;
    rendVector3 n;
    int kind = drevIntersect_SweepSphereFace(start, dir, dist, radius, &face, aVerts, &t, &n, flags);
    if (!kind)
        return;
    // A contact whose normal does not face against the move is dropped. A zero direction gives a
    // dot of 0, so only blast searches keep their hits in that case.
    if (!(flags & DREVSEARCH_BLAST) && Dot(*dir, n) >= 0.0f)
        return;
    // The sweep's non-zero kind is kept alongside DREVHIT_SURFACE in the hit's flags.
    AddSurfaceHit((uint32_t)kind | DREVHIT_SURFACE, surface, t, &n);
}

// The next hit that sends the search into the sector beyond an adjoin.
void SpreadThroughPassages(drevThingRec* mover, const rendVector3* start, const rendVector3* dir, float* dist,
                           float radius, uint32_t flags)
{
    SearchLevel& level = gLevels[gCurLevel];
    // numHits is read on every pass, and sweeping a new sector appends hits. Passages found in
    // those sectors are therefore followed in this same loop, spreading outward until no new
    // sector is added.
    for (int i = 0; i < level.numHits; i++) {
        drevCollideHit* hit = &level.aHits[i];
        // Only plain passage hits qualify; crossings and wall or thing hits are left alone.
        if (hit->flags != DREVHIT_PASSAGE)
            continue;
        // Marked used even when it is not followed, so NextHit never returns a passage to a
        // caller.
        hit->bUsed = 1;
        // Passages beyond the distance a stop test has cut are not followed. Blast searches skip
        // this test, because their distance is 0.
        if (!(flags & DREVSEARCH_BLAST) && hit->distance > *dist)
            continue;
        drevSectorRec* beyond = hit->surface->adjoin ? hit->surface->adjoin->sector : nullptr;
        if (!beyond || !AddSector(&level, beyond))
            continue;
        // Things go before surfaces so that a stop test can shorten the distance before that
        // sector's surfaces are swept.
        if (!(flags & DREVSEARCH_SURFACES_ONLY))
            *dist = drevCollide_CollectThings(beyond, mover, start, dir, *dist, radius, flags);
        drevCollide_CollectSurfaces(beyond, start, dir, *dist, radius, flags);
    }
}

void CollectNeighbourThings(drevThingRec* mover, const rendVector3* start, const rendVector3* dir, float* dist,
                            float radius, uint32_t flags)
{
    SearchLevel& level = gLevels[gCurLevel];
    // The count is taken before the loop, so sectors added here are not expanded in turn. Only one
    // ring of neighbours around the reached sectors is searched.
    int count = level.numSectors;
    for (int i = 0; i < count; i++) {
        for (drevAdjoinRec* adjoin = level.aSectors[i]->firstAdjoin; adjoin; adjoin = adjoin->next) {
            drevSectorRec* beyond = adjoin->sector;
            // Only passable adjoins leading into sectors that hold things count here; the search
            // flags' adjoin rules are not applied.
            if (!(adjoin->flags & DREVADJOIN_PASSABLE) || !beyond || !beyond->firstThing)
                continue;
            if (AddSector(&level, beyond))
                *dist = drevCollide_CollectThings(beyond, mover, start, dir, *dist, radius, flags);
        }
    }
}

} // namespace

// Open levels plus refused searches still waiting for their EndSearch. For example, four open
// levels and one refused search give 5.
int drevCollide_SearchDepth() { return gCurLevel + 1 + gRefused; }

// 1 while any refused search has not yet been ended.
int drevCollide_SearchRefused() { return gRefused > 0; }

namespace {

float Search(drevSectorRec* sector, drevThingRec* mover, const rendVector3* start, const rendVector3* dir,
                         float dist, float radius, uint32_t flags)
{
    // Once one search is refused, every search nested inside it is refused too, until EndSearch
    // has unwound all refused ones.
    if (gRefused > 0 || gCurLevel + 1 >= DREVCOLLIDE_MAX_LEVELS) {
        // A fifth nested search would run past the stack: it finds nothing.
        gRefused++;
        STD_WARNING("drevCollide: more than %d nested searches refused\n", DREVCOLLIDE_MAX_LEVELS);
        return 0.0f;
    }
    // The level is pushed before the arguments are checked, so even a search with a null argument
    // must be closed by EndSearch.
    SearchLevel& level = gLevels[++gCurLevel];
    level.numHits = 0;
    level.numSectors = 0;
    if (!sector || !start || !dir)
        return 0.0f;
    // The start sector is placed directly, since the list was just emptied and cannot hold it yet.
    level.aSectors[level.numSectors++] = sector;
    if (!(flags & DREVSEARCH_SURFACES_ONLY))
        dist = drevCollide_CollectThings(sector, mover, start, dir, dist, radius, flags);
    drevCollide_CollectSurfaces(sector, start, dir, dist, radius, flags);
    SpreadThroughPassages(mover, start, dir, &dist, radius, flags);
    // Neighbour things are skipped once a stop test has cut the move to zero.
    if (dist != 0.0f && (flags & DREVSEARCH_NEIGHBOURS))
        CollectNeighbourThings(mover, start, dir, &dist, radius, flags);
    // Returns the distance, which a thing's stop test may have shortened.
    return dist;
}

drevCollideHit* NextHit()
{
    // A refused search or no open search yields no hits.
    if (gRefused > 0 || gCurLevel < 0)
        return nullptr;
    SearchLevel& level = gLevels[gCurLevel];
    drevCollideHit* best = nullptr;
    for (int i = 0; i < level.numHits; i++) {
        drevCollideHit* hit = &level.aHits[i];
        if (hit->bUsed)
            continue;
        // The nearest unused hit wins. On an exact tie, a face contact beats an edge or vertex
        // contact. For example, an edge hit at 2.0 followed by a face hit at 2.0 returns the face
        // first and the edge on the next call.
        if (!best || hit->distance < best->distance ||
            (hit->distance == best->distance && (hit->flags & DREVHIT_FACE) &&
             (best->flags & (DREVHIT_EDGE | DREVHIT_VERTEX))))
            best = hit;
    }
    // Once every hit is used, the level is emptied, so each later call also returns null.
    if (!best) {
        level.numHits = 0;
        level.numSectors = 0;
        return nullptr;
    }
    // Each hit is returned at most once.
    best->bUsed = 1;
    return best;
}

void EndSearch()
{
    // Refused searches are always the innermost, so they are unwound before any real level is
    // popped.
    if (gRefused > 0) {
        gRefused--;
        return;
    }
    // An EndSearch with no search open leaves the stack at -1.
    if (gCurLevel >= 0)
        gCurLevel--;
}

} // namespace

// Sweeps every surface of one sector and adds its hits to the innermost level. It gives no result
// and does not change the distance.
void drevCollide_CollectSurfaces(drevSectorRec* sector, const rendVector3* start, const rendVector3* dir, float dist,
                                 float radius, uint32_t flags)
{
    const drevWorldRec* world = drevWorld_OfSector(sector);
    if (!world || !sector->firstSurface)
        return;
    rendVector3 end = AddScaled(*start, *dir, dist);
    // Well inside its collide box, the move cannot reach any of its surfaces.
    if (drevIntersect_IsSphereInCollideBox(&end, radius, sector))
        return;
    // Face vertex indices point into the world's shared vertex array.
    const rendVector3* aVerts = world->aVertices;
    for (int i = 0; i < sector->numSurfaces; i++) {
        drevSurfaceRec* surface = &sector->firstSurface[i];
        if (surface->face.numVertices <= 0)
            continue;
        // A surface that is neither solid nor an adjoin cannot be hit.
        if (!(surface->flags & DREVSURFACE_SOLID) && !surface->adjoin)
            continue;
        // Open adjoins give passage and crossing hits only. A closed adjoin falls through and is
        // swept as a wall, even when it is not solid.
        if (surface->adjoin && IsAdjoinOpen(surface->adjoin, flags)) {
            CollectAdjoin(surface, aVerts, start, dir, dist, radius, flags);
            continue;
        }
        CollectWall(surface, aVerts, start, dir, end, dist, radius, flags);
    }
}

namespace {

// Follows the segment from `from` to `to` through adjoins and returns the sector the end lies in.
// If a wall is met first, `to` is pulled back to the point of contact.
drevSectorRec* drevCollide_DoTraceSector(drevSectorRec* sector, const rendVector3* from, rendVector3* to,
                                         float radius)
{
    // Bad arguments return the given sector and leave `to` unchanged.
    if (!sector || !from || !to)
        return sector;
    // An end point already inside the start sector needs no trace.
    if (drevIntersect_IsSphereInSector(to, 0.0f, sector))
        return sector;
    rendVector3 dir = Sub(*to, *from);
    float dist = Normalize(&dir);
    // With surfaces only set, things are ignored, and only passable adjoins are open.
    drevCollide_Search(sector, nullptr, from, &dir, dist, radius, DREVSEARCH_SURFACES_ONLY);
    // Hits arrive nearest first. Each crossing moves the current sector to the one beyond, and the
    // first other hit ends the trace.
    while (drevCollideHit* hit = drevCollide_NextHit()) {
        if (hit->flags & DREVHIT_CROSSING) {
            if (hit->surface->adjoin && hit->surface->adjoin->sector)
                sector = hit->surface->adjoin->sector;
            continue;
        }
        *to = AddScaled(*from, dir, hit->distance);
        break;
    }
    // Always paired with the Search above, including when the loop ran to exhaustion.
    drevCollide_EndSearch();
    return sector;
}

} // namespace


// Returns the thing or surface of the nearest hit. The hit's flags are written to *hitFlags so the
// caller can tell which kind the pointer is; when nothing is hit, the result is null and the flags
// are 0.
void* drevCollide_FirstHit(drevSectorRec* sector, const rendVector3* start, const rendVector3* dir, float dist,
                           float radius, uint32_t* hitFlags)
{
    void* found = nullptr;
    uint32_t flags = 0;
    drevCollide_Search(sector, nullptr, start, dir, dist, radius, 0x103);
    if (drevCollideHit* hit = drevCollide_NextHit()) {
        flags = hit->flags;
        found = (hit->flags & DREVHIT_THING) ? (void*)hit->thing : (void*)hit->surface;
    }
    // The search is closed before returning, so the returned pointer is to the thing or surface,
    // not to the hit record.
    drevCollide_EndSearch();
    if (hitFlags)
        *hitFlags = flags;
    return found;
}

// The eye of the current engine camera looks through the renderer's current
// camera: a screen point becomes a direction from the eye, searched for the
// nearest surface or thing within 100 units.
void* drevCollide_PickFromCamera(int x, int y, uint32_t* hitFlags)
{
    // Cleared first so every early return reports no hit.
    if (hitFlags)
        *hitFlags = 0;
    const rendCamera* view = rendCamera_pCurrent;
    const drevCameraRec* eye = drevCamera_pCurrent;
    // The negated comparisons also reject NaN focal distances and aspects.
    if (!view || !view->canvas || !eye || !eye->sector || !(view->focalDist > 0.0f) || !(view->aspect > 0.0f))
        return nullptr;
    // Turns the pixel's offset from the canvas centre into a slope: x = centerX + focalDist gives
    // right = 1, which is 45 degrees off the look axis. Screen y grows downward, hence the flipped
    // subtraction, and aspect scales the vertical slope.
    const float right = ((float)x - view->canvas->centerX) / view->focalDist;
    const float up = (view->canvas->centerY - (float)y) / (view->focalDist * view->aspect);
    const rendMatrix34& m = eye->eyeMatrix;
    // The direction is look plus the two slopes along the eye's right and up axes, taken from the
    // eye matrix.
    rendVector3 dir = {m.right.x * right + m.look.x + m.up.x * up, m.right.y * right + m.look.y + m.up.y * up,
                       m.right.z * right + m.look.z + m.up.z * up};
    if (Normalize(&dir) <= 0.0f)
        return nullptr;
    // Radius 0 makes this a ray cast from the eye position in the eye's sector.
    return drevCollide_FirstHit(eye->sector, &m.pos, &dir, DREVCOLLIDE_PICK_RANGE, 0.0f, hitFlags);
}

int drevCollide_IsPathClear(drevSectorRec* sector, const rendVector3* from, const rendVector3* to, float radius)
{
    if (!from || !to)
        return 0;
    rendVector3 dir = Sub(*to, *from);
    float dist = Normalize(&dir);
    drevCollide_Search(sector, nullptr, from, &dir, dist, radius, 0x12a);
    // Any hit NextHit returns counts as blocking; passages never do, because they are already
    // marked used.
    int bClear = drevCollide_NextHit() == nullptr;
    drevCollide_EndSearch();
    return bClear;
}

// ---- Things ----------------------------------------------------------------------------

namespace {

bool IsCarriedBy(const drevThingRec* child, const drevThingRec* parent, uint32_t flags)
{
    // The child must be attached by face or by thing to exactly this parent. Rigid attachments
    // always count, and loose ones count only when the search asks for carried things.
    if (!(child->attach.flags & (DREVTHING_ATTACH_FACE | DREVTHING_ATTACH_THING)) || child->attach.parent != parent)
        return false;
    return (child->attach.flags & DREVTHING_ATTACH_RIGID) || (flags & DREVSEARCH_CARRIED);
}

// A guided shot passes by its siblings and its own shooter.
bool WeaponIgnores(const drevThingRec* weapon, const drevThingRec* other)
{
    if (weapon->type != DREVTHING_WEAPON || !(weapon->typeFlags & 0x1))
        return false;
    // Siblings share a creator, and both the pointer and the serial must match.
    if (weapon->creator && weapon->creator == other->creator && weapon->creatorSerial == other->creatorSerial)
        return true;
    // Also passes by its own creator, checked by pointer and serial.
    return weapon->creator == other && weapon->creatorSerial == other->serial;
}

bool SkipForMover(const drevThingRec* mover, const drevThingRec* thing, uint32_t flags)
{
    if (thing == mover)
        return true;
    // Without a handler for this pair of types the two never collide.
    const drevCollideHandler* h = drevCollide_GetHandler(mover->type, thing->type);
    if (!h || !h->handler)
        return true;
    if ((mover->flags & DREVTHING_DEAD) || (thing->flags & DREVTHING_DEAD))
        return true;
    // Checked both ways, because either one may be the weapon.
    if (WeaponIgnores(mover, thing) || WeaponIgnores(thing, mover))
        return true;
    // A thing never hits what carries it or what it carries.
    return IsCarriedBy(mover, thing, flags) || IsCarriedBy(thing, mover, flags);
}

} // namespace

// Appends a hit for each thing in the sector that the sphere sweep reaches. It returns the move
// distance, shortened by any stop test.
float drevCollide_CollectThings(drevSectorRec* sector, drevThingRec* mover, const rendVector3* start,
                                const rendVector3* dir, float dist, float radius, uint32_t flags)
{
    // Caps the walk at DREVTHING_MAX + 1 things, so a looped sector list cannot hang the search.
    int guard = 0;
    for (drevThingRec* thing = sector->firstThing; thing && guard <= DREVTHING_MAX;
         thing = thing->nextInSector, guard++) {
        if ((flags & DREVSEARCH_SEARCHABLE_ONLY) && !(thing->flags & DREVTHING_SEARCHABLE))
            continue;
        if ((flags & DREVSEARCH_FLOORS_ONLY) && !(thing->flags & DREVTHING_IS_FLOOR))
            continue;
        // Things with collide type 0, and removed or disabled things, are never hit.
        if (thing->collideType == 0 || (thing->flags & (DREVTHING_REMOVED | DREVTHING_DISABLED)))
            continue;
        if ((flags & DREVSEARCH_COGS_ONLY) && thing->type != DREVTHING_COG)
            continue;
        if (mover && SkipForMover(mover, thing, flags))
            continue;
        float t;
        rendMesh* mesh = nullptr;
        rendFace* face = nullptr;
        rendVector3 n{};
        int kind = drevIntersect_SweepSphereThing(mover, start, dir, dist, radius, thing, flags, &t, &mesh, &face, &n);
        if (!kind)
            continue;
        // When the level is full the hit is lost, but the stop test below still applies.
        drevCollideHit* hit = AppendHit((uint32_t)kind | DREVHIT_THING);
        if (hit) {
            hit->thing = thing;
            hit->face = face;
            hit->mesh = mesh;
            hit->normal = n;
            hit->distance = t;
        }
        if (mover) {
            const drevCollideHandler* h = drevCollide_GetHandler(mover->type, thing->type);
            // The handler's stop test cuts the distance to this contact, so later things and the
            // sector's surfaces are swept only that far.
            if (h && h->stopTest && h->stopTest(mover, thing))
                dist = t;
        }
    }
    return dist;
}

// The move and fall damage the table starts with (drevCollide.cpp).
float drevCollide_DoMoveThing(drevThingRec* thing, const rendVector3* dir, float dist, int moveFlags);
void drevCollide_DoFallDamage(drevThingRec* thing, float impact);

// The start-up implementations behind the drevCollide_ wrappers.
constexpr drevCollideCalls drevCollide_defaultCalls = {
    .search = Search,
    .nextHit = NextHit,
    .endSearch = EndSearch,
    .traceSector = drevCollide_DoTraceSector,
    .moveThing = drevCollide_DoMoveThing,
    .fallDamage = drevCollide_DoFallDamage,
};
// A mutable copy the wrappers call through. An entry can be replaced while the program runs and
// restored from the defaults.
drevCollideCalls drevCollide_calls = drevCollide_defaultCalls;

// Every public entry point dispatches through drevCollide_calls rather than calling the code in
// this file directly.
float drevCollide_Search(drevSectorRec* sector, drevThingRec* mover, const rendVector3* start, const rendVector3* dir,
                         float dist, float radius, uint32_t flags)
{
    return drevCollide_calls.search(sector, mover, start, dir, dist, radius, flags);
}
drevCollideHit* drevCollide_NextHit() { return drevCollide_calls.nextHit(); }
void drevCollide_EndSearch() { drevCollide_calls.endSearch(); }
drevSectorRec* drevCollide_TraceSector(drevSectorRec* sector, const rendVector3* from, rendVector3* to, float radius)
{
    return drevCollide_calls.traceSector(sector, from, to, radius);
}
float drevCollide_MoveThing(drevThingRec* thing, const rendVector3* dir, float dist, int moveFlags)
{
    return drevCollide_calls.moveThing(thing, dir, dist, moveFlags);
}
void drevCollide_FallDamage(drevThingRec* thing, float impact) { drevCollide_calls.fallDamage(thing, impact); }
