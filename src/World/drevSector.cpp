/*
 * Reads the "sectors" section into the world's sector array. It also answers lookups on the
 * current world, switches a sector's adjoins off and on, and counts what stands in a sector. A
 * held-line flag lets an optional pattern that misses leave its line for the next pattern. A
 * sector's vertices, colormap and surface range are checked against what the world already holds,
 * so those sections must be read first; each surface in the range gets a pointer back to its
 * sector. The sync queue holds each sector once until FlushSync sends it or DiscardSync drops it.
 */
#include "World/drevSector.h"

#include <cstdio>
#include <cstring>

#include "Engine/drevGameHooks.h"
#include "Engine/drevIntersect.h"
#include "Engine/drevSound.h"
#include "Engine/drevState.h"
#include "General/stdCore.h"
#include "General/stdScan.h"
#include "General/stdTextFile.h"
#include "Render/rendColormap.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

// Vertices one sector may list.
constexpr int32_t DREVSECTOR_MAX_VERTICES = 1 << 16;

// bFull chooses a full send over a flags-only send when flushed.
struct drevSectorSyncEntry {
    drevSectorRec* sector;
    int bFull;
};
// A fixed size; a sector arriving when the queue is full is not queued.
static drevSectorSyncEntry drevSector_aSync[DREVSECTOR_SYNC_QUEUE];
static int drevSector_numSync = 0;

// ---- The "sectors" section -------------------------------------------------------

namespace {

// Tries the current line against an optional pattern; on a miss the line
// stays for the next pattern. Returns whether it matched.
bool drevSector_TryLine(bool* bHaveLine, int want, const char* pattern, float* out)
{
    // A new line is read only when none is held.
    if (!*bHaveLine) {
        if (!drevWorld_NextLine())
            return false;
        *bHaveLine = true;
    }
    float v[6];
    int got = stdScan_Format(drevWorld_Line(), pattern, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    // A partial match such as "tint 1 2" (2 of 3) counts as a miss, and the line stays held.
    if (got != want)
        return false;
    // Only the wanted values are copied into out.
    memcpy(out, v, sizeof(float) * (size_t)want);
    *bHaveLine = false;
    return true;
}

// The line the required pattern must match: the held one, or the next.
const char* drevSector_RequiredLine(bool* bHaveLine)
{
    // The held line is consumed here even if the caller's pattern then fails.
    if (!*bHaveLine && !drevWorld_NextLine())
        return nullptr;
    *bHaveLine = false;
    return drevWorld_Line();
}

// The optional "sound <name> <volume>" line; a name longer than the field
// is cut to it.
int drevSector_ReadSound(drevSectorRec* sector, bool* bHaveLine)
{
    // Returns 0 only at the end of the file. A line that is not "sound <name> <number>", e.g.
    // "sound drip.wav 0.5", is left held and 1 is returned.
    if (!*bHaveLine) {
        if (!drevWorld_NextLine())
            return 0;
        *bHaveLine = true;
    }
    char line[STDTEXTFILE_LINE_SIZE];
    snprintf(line, sizeof line, "%s", drevWorld_Line());
    const char* delimiters = " \t\r\n";
    char* keyword = strtok(line, delimiters);
    char* name = keyword ? strtok(nullptr, delimiters) : nullptr;
    char* volumeText = name ? strtok(nullptr, delimiters) : nullptr;
    float volume = 0.0f;
    if (!volumeText || strcmp(keyword, "sound") != 0 || stdScan_Format(volumeText, "%f", &volume) != 1)
        return 1;
    char kept[DREVWORLD_NAME_SIZE];
    snprintf(kept, sizeof kept, "%s", name);
    sector->sound = drevSound_Load(kept, 0);
    sector->soundVolume = volume;
    *bHaveLine = false;
    return 1;
}

int drevSector_ReadVertexList(drevWorldRec* world, drevSectorRec* sector, const char* line)
{
    int count = 0;
    // Expects " vertices N" followed by N lines of "i: v"; i is read but not checked.
    if (!line || stdScan_Format(line, " vertices %d", &count) != 1)
        return 0;
    if (!drevWorld_CountFits(count, DREVSECTOR_MAX_VERTICES)) {
        STD_ERROR("Sector %u lists %d vertices, line %d.\n", sector->index, count, drevWorld_LineNumber());
        return 0;
    }
    sector->aVertexIdx = (int32_t*)drevWorld_AllocArray(count, sizeof(int32_t));
    if (count > 0 && !sector->aVertexIdx)
        return 0;
    // Set before the entries are read, so a failure part way leaves the array on the sector for
    // FreeWorldSectors.
    sector->numVertices = count;
    for (int i = 0; i < count; i++) {
        int number = 0, vertex = 0;
        if (!drevWorld_ScanLine(2, " %d: %d", &number, &vertex))
            return 0;
        if (vertex < 0 || vertex >= world->numVertices) {
            STD_ERROR("Sector %u names vertex %d of %d, line %d.\n", sector->index, vertex, (int)world->numVertices,
                      drevWorld_LineNumber());
            return 0;
        }
        sector->aVertexIdx[i] = vertex;
    }
    return 1;
}

int drevSector_ReadSurfaceRange(drevWorldRec* world, drevSectorRec* sector, const char* line)
{
    int first = 0, count = 0;
    if (!line || stdScan_Format(line, " surfaces %d %d", &first, &count) != 2)
        return 0;
    // Written as count > numSurfaces - first so the check cannot overflow. With 100 surfaces,
    // first 90 with count 10 passes, while count 11 fails.
    if (first < 0 || count < 0 || first > world->numSurfaces || count > world->numSurfaces - first) {
        STD_ERROR("Sector %u surfaces %d..%lld outside the %d surfaces, line %d.\n", sector->index, first,
                  (long long)first + count, (int)world->numSurfaces, drevWorld_LineNumber());
        return 0;
    }
    // An empty range gives a null firstSurface.
    sector->firstSurface = count > 0 ? &world->aSurfaces[first] : nullptr;
    sector->numSurfaces = count;
    for (int i = 0; i < count; i++)
        world->aSurfaces[first + i].sector = sector;
    return 1;
}

int drevSector_ReadOne(drevWorldRec* world, drevSectorRec* sector)
{
    // Lines in order: sector, flags, ambient light, extra light, colormap, optional tint,
    // boundbox, optional collidebox, optional sound, center, radius, vertices, surfaces. The
    // sector number is read but not compared with the index.
    int number = 0, colormap = 0;
    unsigned flags = 0;
    float light[4];
    if (!drevWorld_ScanLine(1, " sector %d", &number) || !drevWorld_ScanLine(1, " flags %x", &flags))
        return 0;
    sector->flags = flags;
    if (!drevWorld_NextLine())
        return 0;
    // One or four values are accepted; only the first is kept.
    int numLight = stdScan_Format(drevWorld_Line(), " ambient light %f %f %f %f", &light[0], &light[1], &light[2],
                                  &light[3]);
    if (numLight != 1 && numLight != 4)
        return 0;
    sector->ambientLight = light[0];
    if (!drevWorld_ScanLine(1, " extra light %f", &sector->extraLight) ||
        !drevWorld_ScanLine(1, " colormap %d", &colormap))
        return 0;
    if (colormap < 0 || colormap >= world->numColormaps) {
        STD_ERROR("Sector %u names colormap %d of %d, line %d.\n", sector->index, colormap, (int)world->numColormaps,
                  drevWorld_LineNumber());
        return 0;
    }
    sector->colormap = &world->aColormaps[colormap];

    bool bHaveLine = false;
    float v[6];
    if (drevSector_TryLine(&bHaveLine, 3, " tint %f %f %f", v))
        sector->tint = rendVector3{v[0], v[1], v[2]};
    if (!drevSector_TryLine(&bHaveLine, 6, " boundbox %f %f %f %f %f %f ", v))
        return 0;
    sector->boundBoxMin = rendVector3{v[0], v[1], v[2]};
    sector->boundBoxMax = rendVector3{v[3], v[4], v[5]};
    // DREVSECTOR_HAS_COLLIDE_BOX is set only when the line is present.
    if (drevSector_TryLine(&bHaveLine, 6, " collidebox %f %f %f %f %f %f ", v)) {
        sector->collideBoxMin = rendVector3{v[0], v[1], v[2]};
        sector->collideBoxMax = rendVector3{v[3], v[4], v[5]};
        sector->flags |= DREVSECTOR_HAS_COLLIDE_BOX;
    }
    if (!drevSector_ReadSound(sector, &bHaveLine))
        return 0;
    if (!drevSector_TryLine(&bHaveLine, 3, " center %f %f %f", v))
        return 0;
    sector->center = rendVector3{v[0], v[1], v[2]};
    if (!drevSector_TryLine(&bHaveLine, 1, " radius %f", v))
        return 0;
    sector->radius = v[0];
    if (!drevSector_ReadVertexList(world, sector, drevSector_RequiredLine(&bHaveLine)))
        return 0;
    return drevSector_ReadSurfaceRange(world, sector, drevSector_RequiredLine(&bHaveLine));
}

} // namespace

int drevSector_LoadSectorsSection(drevWorldRec* world, int mode)
{
    if (mode != 0 || !world)
        return 0;
    int32_t count = 0;
    // The count is capped at DREVWORLD_MAX_SECTORS.
    if (!drevWorld_ReadCount(" world sectors %d", DREVWORLD_MAX_SECTORS, &count))
        return 0;
    // Surfaces and things already point into the first section's sectors.
    if (world->aSectors) {
        STD_ERROR("A second sectors section, line %d.\n", drevWorld_LineNumber());
        return 0;
    }
    world->aSectors = (drevSectorRec*)drevWorld_AllocArray(count, sizeof(drevSectorRec));
    if (count > 0 && !world->aSectors)
        return 0;
    world->numSectors = count;
    // Every index is set before any block is read, so error messages name the sector and
    // drevSector_IsValid holds for each slot.
    for (int i = 0; i < count; i++)
        world->aSectors[i].index = (uint32_t)i;
    // The first bad block fails the section; numSectors already covers every slot, so
    // FreeWorldSectors still frees each vertex list.
    for (int i = 0; i < count; i++)
        if (!drevSector_ReadOne(world, &world->aSectors[i]))
            return 0;
    return 1;
}

void drevSector_FreeWorldSectors(drevWorldRec* world)
{
    if (!world || !world->aSectors)
        return;
    for (int i = 0; i < world->numSectors; i++)
        drevWorld_FreeBlock(world->aSectors[i].aVertexIdx);
    drevWorld_FreeBlock(world->aSectors);
    world->aSectors = nullptr;
    world->numSectors = 0;
    // The queue is emptied because its entries point into the freed array.
    drevSector_numSync = 0;
}

// ---- Lookups -------------------------------------------------------------------

int drevSector_IsValid(const drevSectorRec* sector)
{
    const drevWorldRec* world = drevMain_pCurrentWorld;
    // Only pointers into the current world's array pass, e.g. a static-world sector gives 0. The
    // index must also match the slot.
    if (!sector || !world || !world->aSectors || sector < world->aSectors ||
        sector >= world->aSectors + world->numSectors)
        return 0;
    return sector->index == (uint32_t)(sector - world->aSectors);
}

drevSectorRec* drevSector_GetByIndex(int index)
{
    const drevWorldRec* world = drevMain_pCurrentWorld;
    // Indexes only the current world.
    if (!world || index < 0 || index >= world->numSectors)
        return nullptr;
    return &world->aSectors[index];
}

namespace {

bool drevSector_BoxHolds(const drevSectorRec* sector, const rendVector3* p)
{
    return p->x >= sector->boundBoxMin.x && p->x <= sector->boundBoxMax.x && p->y >= sector->boundBoxMin.y &&
           p->y <= sector->boundBoxMax.y && p->z >= sector->boundBoxMin.z && p->z <= sector->boundBoxMax.z;
}

} // namespace

drevSectorRec* drevSector_FindAtPos(drevWorldRec* world, const rendVector3* point)
{
    if (!world || !point)
        return nullptr;
    for (int i = 0; i < world->numSectors; i++) {
        drevSectorRec* sector = &world->aSectors[i];
        // The box test rejects cheaply before the intersect test with radius 0; the first matching
        // sector in array order wins.
        if (drevSector_BoxHolds(sector, point) && drevIntersect_IsSphereInSector(point, 0.0f, sector))
            return sector;
    }
    return nullptr;
}

// ---- Adjoins off and on -------------------------------------------------------------

void drevSector_DisableAdjoins(drevSectorRec* sector)
{
    if (!sector)
        return;
    // Every adjoin in the sector's list is hidden, and the flag records that they are off.
    for (drevAdjoinRec* adjoin = sector->firstAdjoin; adjoin; adjoin = adjoin->next)
        drevSurface_HideAdjoin(adjoin);
    sector->flags |= DREVSECTOR_ADJOINS_OFF;
}

void drevSector_EnableAdjoins(drevSectorRec* sector)
{
    if (!sector)
        return;
    for (drevAdjoinRec* adjoin = sector->firstAdjoin; adjoin; adjoin = adjoin->next)
        drevSurface_ShowAdjoin(adjoin);
    sector->flags &= ~DREVSECTOR_ADJOINS_OFF;
}

// ---- What stands in a sector ------------------------------------------------------

int drevSector_CountThings(const drevSectorRec* sector)
{
    int n = 0;
    for (const drevThingRec* thing = sector ? sector->firstThing : nullptr; thing; thing = thing->nextInSector)
        n++;
    return n;
}

int drevSector_CountPlayers(const drevSectorRec* sector)
{
    int n = 0;
    for (const drevThingRec* thing = sector ? sector->firstThing : nullptr; thing; thing = thing->nextInSector)
        if (thing->type == DREVTHING_PLAYER)
            n++;
    return n;
}

// ---- The change queue ----------------------------------------------------------------

int drevSector_QueueSync(drevSectorRec* sector, int bFull)
{
    if (!sector)
        return 0;
    // DREVSECTOR_SYNC is set even when output is not networked.
    if (bFull)
        sector->flags |= DREVSECTOR_SYNC;
    // Returns the slot, or 0 when output is not networked, the sector is null or the queue is
    // full.
    if (!(drevNetMsg_outputMask & DREVNETMSG_OUT_NETWORK))
        return 0;
    for (int i = 0; i < drevSector_numSync; i++) {
        if (drevSector_aSync[i].sector == sector) {
            // The request is ORed in, so a flags-only request never downgrades a pending full one.
            drevSector_aSync[i].bFull |= bFull;
            return i;
        }
    }
    if (drevSector_numSync >= DREVSECTOR_SYNC_QUEUE)
        return 0;
    drevSector_aSync[drevSector_numSync] = {sector, bFull};
    return drevSector_numSync++;
}

void drevSector_FlushSync()
{
    // Full entries go through sendSector and the others through sendSectorFlags; the queue is then
    // emptied.
    for (int i = 0; i < drevSector_numSync; i++) {
        if (drevSector_aSync[i].bFull)
            drevGameHooks_calls.sendSector(drevSector_aSync[i].sector, -1, DREVNETMSG_OUT_NETWORK);
        else
            drevGameHooks_calls.sendSectorFlags(drevSector_aSync[i].sector, -1, DREVNETMSG_OUT_NETWORK);
    }
    drevSector_numSync = 0;
}

// Empties the queue without sending.
void drevSector_DiscardSync() { drevSector_numSync = 0; }

int drevSector_NumQueued() { return drevSector_numSync; }
