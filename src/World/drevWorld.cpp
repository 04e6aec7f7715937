/*
 * Holds the level section table, the hooks and the helpers that every section parser uses to read
 * the open level file, and it checks, checksums and sizes a world record. Parsers read lines
 * through the shared stdTextFile reader with NextLine or ScanLine. They bound each count with
 * CountFitsFrom before AllocArray gets it, and they refuse file names that IsPlainName rejects.
 * drevWorld_fileBytes, which the loader sets, tightens every count limit further. Visit stamps
 * live in the world's vertex arrays and in each sector and surface, and ClearFrameMarks zeroes
 * them together when the engine's stamp wraps.
 */
#include "World/drevWorld.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Engine/drevGameHooks.h"
#include "Engine/drevState.h"
#include "General/stdScan.h"
#include "General/stdTextFile.h"
#include "General/stdUtil.h"
#include "Render/rendMaterial.h"
#include "Render/rendModel.h"
#include "Render/rendSprite.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"

// Entries 0..numSections-1 are live and packed at the front. Unregistering shifts the later
// entries down, so the order of registration is kept.
drevSectionEntry drevWorld_aSections[DREVWORLD_MAX_SECTIONS];
int drevWorld_numSections = 0;
// OfSector searches this world too, so sector pointers of a world that is still being read can be
// resolved.
drevWorldRec* drevWorld_pLoading = nullptr;
int drevWorld_bCopyrightMatched = 0;
int drevWorld_bLevelLoaded = 0;
int drevWorld_bShowParseTimes = 0;

// When this is null, ReportProgress does nothing.
static drevWorldProgressHook drevWorld_pfnProgress = nullptr;
static drevWorldChecksumHook drevWorld_pfnChecksum = nullptr;
long drevWorld_fileBytes = 0;

// Each row holds 32 characters plus its terminator, and only the first 32 bytes of each row are
// compared with the file.
const char drevWorld_aCopyright[DREVWORLD_COPYRIGHT_ROWS][DREVWORLD_COPYRIGHT_COLS + 1] = {
    "********************************",
    "*                              *",
    "*   varkhollow world engine    *",
    "*                              *",
    "*   level file picture mark    *",
    "*                              *",
    "*  ..........................  *",
    "*  .  x   x    xxx   x   x  .  *",
    "*  .  x   x   x   x  x  x   .  *",
    "*  .  x   x   x   x  x x    .  *",
    "*  .  x   x   xxxxx  xx     .  *",
    "*  .   x x    x   x  x x    .  *",
    "*  .   x x    x   x  x  x   .  *",
    "*  .    x     x   x  x   x  .  *",
    "*  .                        .  *",
    "*  .  x   x   xxx   x    x  .  *",
    "*  .  x   x  x   x  x    x  .  *",
    "*  .  xxxxx  x   x  x    x  .  *",
    "*  .  x   x  x   x  x    x  .  *",
    "*  .  x   x   xxx   xxx  xxx.  *",
    "*  .                        .  *",
    "*  .   xxx   x   x   x   x  .  *",
    "*  .  x   x  x   x   x   x  .  *",
    "*  .  x   x  x x x   x x x  .  *",
    "*  .  x   x  xx xx   xx xx  .  *",
    "*  .   xxx   x   x   x   x  .  *",
    "*  ..........................  *",
    "*                              *",
    "*   made by the varkhollow     *",
    "*   project from its own code  *",
    "*                              *",
    "*   no level loads without it  *",
    "*                              *",
    "********************************",
};

// ---- Shared helpers of the section parsers -----------------------------------

void* drevWorld_AllocArray(int64_t count, size_t size)
{
    // Refuses a count of zero or less and any product that would overflow size_t, so a huge count
    // gives null rather than a short block. For example, on a 64-bit build a count of 2^40 with a
    // size of 2^30 exceeds SIZE_MAX/size (about 2^34).
    if (count <= 0 || size == 0 || (uint64_t)count > SIZE_MAX / size)
        return nullptr;
    void* block = stdPlatform_pHS->alloc((size_t)count * size);
    // The block is zeroed so that pointers and counts in new records start as null and 0.
    if (block)
        memset(block, 0, (size_t)count * size);
    return block;
}

void drevWorld_FreeBlock(void* block)
{
    if (block)
        stdPlatform_pHS->free(block);
}

int drevWorld_NextLine() { return stdTextFile_ReadLine(); }

// Gives an empty string when the reader has no buffer, so callers can scan the line without a null
// check.
const char* drevWorld_Line() { return stdTextFile_reader.lineBuffer ? stdTextFile_reader.lineBuffer : ""; }

int drevWorld_LineNumber() { return stdTextFile_reader.lineNumber; }

int drevWorld_ScanLine(int want, const char* pattern, ...)
{
    if (!drevWorld_NextLine())
        return 0;
    va_list args;
    va_start(args, pattern);
    // Success needs exactly `want` conversions. For example, " %d: %f %f %f" with want 4 fails
    // when any of the three floats is missing.
    int got = stdScan_FormatV(drevWorld_Line(), pattern, args);
    va_end(args);
    return got == want;
}

int drevWorld_CountFits(int64_t count, int32_t limit) { return drevWorld_CountFitsFrom(count, 0, limit); }

int drevWorld_CountFitsFrom(int64_t count, int32_t lowest, int32_t limit)
{
    // Every record takes at least one line of two bytes.
    if (drevWorld_fileBytes > 0 && limit > drevWorld_fileBytes / 2)
        limit = (int32_t)(drevWorld_fileBytes / 2);
    // Example: for a 1000-byte file the limit drops to 500, so a count of 600 is refused even when
    // the caller passed 1<<20.
    if (count >= lowest && count <= limit)
        return 1;
    STD_ERROR("Count %lld out of range %d..%d, line %d.\n", (long long)count, (int)lowest, (int)limit,
              drevWorld_LineNumber());
    return 0;
}

int drevWorld_ReadCount(const char* pattern, int32_t limit, int32_t* out)
{
    int value = 0;
    // The scanned int goes through CountFits, whose lowest bound of 0 also rejects negative
    // counts; *out is only written on success.
    if (!drevWorld_ScanLine(1, pattern, &value) || !drevWorld_CountFits(value, limit))
        return 0;
    *out = value;
    return 1;
}

bool drevWorld_IsPlainName(const char* name)
{
    // Refuses null, empty, any slash, backslash or drive colon, and "." and "..", so a name from
    // data can only be appended to a fixed folder.
    return name && name[0] && !strpbrk(name, "/\\:") && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

bool drevWorld_AcceptName(const char* kind, const char* name)
{
    if (drevWorld_IsPlainName(name))
        return true;
    STD_ERROR("%s name '%s' is no plain name; refused.\n", kind, name ? name : "");
    return false;
}

bool drevWorld_RoomFor(const char* kind, const char* name, int32_t count, int32_t capacity)
{
    // A table whose count equals its capacity counts as full.
    if (count < capacity)
        return true;
    STD_ERROR("No room for %s '%s': the level's %d are loaded.\n", kind, name, (int)capacity);
    return false;
}

int drevWorld_ReadWorldCountLine(const char* kind, int32_t limit, int32_t* out)
{
    return drevWorld_ReadWorldCountLineFrom(kind, 0, limit, out);
}

int drevWorld_ReadWorldCountLineFrom(const char* kind, int32_t lowest, int32_t limit, int32_t* out)
{
    // Example: with kind "sounds", the line "world sounds 12" passes this test; four tokens or a
    // different first word fail.
    if (!drevWorld_NextLine() || stdTextFile_TokenizeString(stdTextFile_reader.lineBuffer) != 3 ||
        strcmp(stdTextFile_args.tokens[0].key, "world") != 0 || strcmp(stdTextFile_args.tokens[1].key, kind) != 0)
        return 0;
    int value = 0;
    // The third token must scan as an integer and fit lowest..limit, with the file-size cap
    // applied as well.
    if (stdScan_Format(stdTextFile_args.tokens[2].key, "%d", &value) != 1 ||
        !drevWorld_CountFitsFrom(value, lowest, limit))
        return 0;
    *out = value;
    return 1;
}

int drevWorld_NextEntryLine()
{
    if (!drevWorld_NextLine() || stdTextFile_TokenizeString(stdTextFile_reader.lineBuffer) < 1)
        return 0;
    // Returns 1 for any other non-empty entry line, leaving its tokens in stdTextFile_args;
    // returns 0 at "end", at an empty line or at the end of the file.
    return strcmp(stdTextFile_args.tokens[0].key, "end") != 0;
}

const drevWorldRec* drevWorld_OfSector(const drevSectorRec* sector)
{
    // Checks the current world, then the static world, then the loading world, and returns the
    // first whose sector array's address range contains the pointer.
    const drevWorldRec* worlds[] = {drevMain_pCurrentWorld, drevMain_pStaticWorld, drevWorld_pLoading};
    for (const drevWorldRec* world : worlds)
        if (world && world->aSectors && sector >= world->aSectors && sector < world->aSectors + world->numSectors)
            return world;
    return nullptr;
}

namespace {

void drevWorld_CopyName(char* out, size_t size, const char* name)
{
    // snprintf cuts the name to size-1 characters and always terminates it; a null name becomes
    // empty.
    snprintf(out, size, "%s", name ? name : "");
}

} // namespace

// ---- The section table -------------------------------------------------------

int drevWorld_FindSection(const char* name)
{
    if (!name)
        return -1;
    // The match ignores case, so "Sectors" in a file finds the "sectors" entry.
    for (int i = 0; i < drevWorld_numSections; i++)
        if (strcasecmp(drevWorld_aSections[i].name, name) == 0)
            return i;
    return -1;
}

int drevWorld_RegisterSection(const char* name, drevSectionParser parser)
{
    if (!name)
        return 0;
    // The stored name is cut to the field, so a long name is found again by
    // its kept part.
    char kept[DREVWORLD_NAME_SIZE];
    drevWorld_CopyName(kept, sizeof kept, name);
    // Registering a name again replaces its parser in place and keeps its slot.
    int index = drevWorld_FindSection(kept);
    if (index < 0) {
        // A full table leaves everything unchanged and returns 0.
        if (drevWorld_numSections >= DREVWORLD_MAX_SECTIONS)
            return 0;
        index = drevWorld_numSections++;
    }
    memcpy(drevWorld_aSections[index].name, kept, sizeof kept);
    drevWorld_aSections[index].parser = parser;
    return 1;
}

int drevWorld_UnregisterSection(const char* name)
{
    int index = drevWorld_FindSection(name);
    if (index < 0)
        return 0;
    // Moves numSections-index-1 entries down by one. For example, removing index 3 of 5 moves only
    // entry 4.
    memmove(&drevWorld_aSections[index], &drevWorld_aSections[index + 1],
            (size_t)(drevWorld_numSections - index - 1) * sizeof drevWorld_aSections[0]);
    drevWorld_numSections--;
    // Zeroes the vacated last slot so no stale name or parser remains past the count.
    memset(&drevWorld_aSections[drevWorld_numSections], 0, sizeof drevWorld_aSections[0]);
    return 1;
}

// ---- Hooks -------------------------------------------------------------------

void drevWorld_SetLoadProgressHook(drevWorldProgressHook hook) { drevWorld_pfnProgress = hook; }

void drevWorld_ReportProgress(float percent)
{
    if (drevWorld_pfnProgress)
        drevWorld_pfnProgress(percent);
}

void drevWorld_SetChecksumHook(drevWorldChecksumHook hook) { drevWorld_pfnChecksum = hook; }

// ---- A new world and its check ------------------------------------------------------

drevWorldRec* drevWorld_New()
{
    drevWorldRec* world = (drevWorldRec*)drevWorld_AllocArray(1, sizeof(drevWorldRec));
    // lastThing -1 marks that no thing slot is used; every other field starts at zero.
    if (world)
        world->lastThing = -1;
    return world;
}

int drevWorld_Validate(const drevWorldRec* world)
{
    // A nonzero count with a null array fails. Things, sprites and models may be absent when their
    // count is 0, but sectors, surfaces and vertices are always required.
    if (world->numThings && !world->aThings) {
        STD_ERROR("Problem with things array, should not be NULL.\n");
        return 0;
    }
    if (world->numSprites && !world->aSprites) {
        STD_ERROR("Problem with spriates array, should not be NULL.\n");
        return 0;
    }
    if (world->numModels && !world->aModels) {
        STD_ERROR("Problem with models array, should not be NULL.\n");
        return 0;
    }
    if (!world->aSectors || !world->aSurfaces || !world->aVertices) {
        STD_ERROR("A required geometry section is missing from the level file.\n");
        return 0;
    }
    if (!drevSurface_CheckAll(world)) {
        STD_ERROR("Surface resources did not pass validation.\n");
        return 0;
    }
    return 1;
}

// ---- Per-frame marks, dynamic state, players -------------------------------------

void drevWorld_ClearFrameMarks(drevWorldRec* world)
{
    if (!world)
        return;
    // Each stamp array holds numVertices 32-bit words.
    if (world->aVertexVisitStamps)
        memset(world->aVertexVisitStamps, 0, (size_t)world->numVertices * sizeof(uint32_t));
    if (world->aVertexLightStamps)
        memset(world->aVertexLightStamps, 0, (size_t)world->numVertices * sizeof(uint32_t));
    for (int i = 0; i < world->numSectors && world->aSectors; i++) {
        drevSectorRec* sector = &world->aSectors[i];
        sector->visitStamp = 0;
        // A sector's surfaces are reached as a contiguous run of numSurfaces starting at
        // firstSurface.
        for (int s = 0; s < sector->numSurfaces && sector->firstSurface; s++)
            sector->firstSurface[s].visitStamp = 0;
    }
}

void drevMain_NextVisitStamp()
{
    // While the incremented stamp is nonzero nothing else is done. On wrap to 0, every mark is
    // zeroed so no old mark can equal a new stamp, and counting restarts at 1 so a zeroed mark
    // never matches.
    if (++drevMain_visitStamp != 0)
        return;
    if (drevMain_pCurrentWorld)
        drevWorld_ClearFrameMarks(drevMain_pCurrentWorld);
    drevMain_visitStamp = 1;
}

void drevWorld_ResetDynamicState(drevWorldRec* world)
{
    if (!world)
        return;
    // Rewinds each material to cel 0 and zeroes each sector's tint and thrust; the palette effects
    // are then reset by the game.
    for (int i = 0; i < world->numMaterials && world->aMaterials; i++)
        world->aMaterials[i].curCel = 0;
    for (int i = 0; i < world->numSectors && world->aSectors; i++) {
        world->aSectors[i].tint = rendVector3{0.0f, 0.0f, 0.0f};
        world->aSectors[i].thrust = rendVector3{0.0f, 0.0f, 0.0f};
    }
    drevGameHooks_calls.resetPaletteEffects();
}

int drevWorld_SetupPlayers(drevWorldRec*)
{
    // Frees player slots 1 and up, then makes slot 0 the local player; the world argument is not
    // used.
    for (int i = 1; i < drevPlayer_numPlayers; i++)
        drevGameHooks_calls.freePlayerSlot(i);
    drevGameHooks_calls.makeLocalPlayer(0);
    drevGameHooks_calls.resetPaletteEffects();
    return 1;
}

// ---- Checksum and memory report ------------------------------------------------------

uint32_t drevWorld_Checksum(const drevWorldRec* world, uint32_t seed)
{
    // The seed runs through this world's scripts, its vertex bytes and each template, then the
    // static world's scripts. Each step takes the previous sum, so the order changes the result,
    // and a set hook gets the last word.
    uint32_t sum = seed;
    if (world) {
        sum = drevGameHooks_calls.checksumScripts(world, sum);
        if (world->aVertices)
            sum = stdUtil_Checksum(world->aVertices, (size_t)world->numVertices * sizeof(rendVector3), sum);
        for (int i = 0; i < world->numTemplates && world->aTemplates; i++)
            sum = drevThing_Checksum(&world->aTemplates[i], sum);
    }
    if (drevMain_pStaticWorld)
        sum = drevGameHooks_calls.checksumScripts(drevMain_pStaticWorld, sum);
    return drevWorld_pfnChecksum ? drevWorld_pfnChecksum(sum) : sum;
}

// Word index of each kind in drevWorldMemStats.
enum {
    MEM_MATERIALS,
    MEM_VERTICES,
    MEM_TEX_VERTICES,
    MEM_SURFACES,
    MEM_ADJOINS,
    MEM_SECTORS,
    MEM_SOUNDS,
    MEM_COGS,
    MEM_SCRIPTS,
    MEM_UNUSED1,
    MEM_MODELS,
    MEM_KEYFRAMES,
    MEM_PUPPETS,
    MEM_SPRITES,
    MEM_TEMPLATES,
    MEM_THINGS,
};

namespace {

uint32_t drevWorld_SurfaceBytes(const drevWorldRec* world)
{
    uint32_t bytes = 0;
    for (int i = 0; i < world->numSurfaces && world->aSurfaces; i++) {
        const drevSurfaceRec* s = &world->aSurfaces[i];
        // Counts 92 bytes per surface plus 12 per vertex, doubled for RGB-lit surfaces. For
        // example, a 4-vertex surface counts 92+48=140 bytes, or 92+96=188 when RGB-lit.
        uint32_t perVertex = 12u * (uint32_t)s->face.numVertices;
        bytes += 92u + ((s->flags & DREVSURFACE_RGB_LIGHT) ? 2u * perVertex : perVertex);
    }
    return bytes;
}

} // namespace

void drevWorld_GetMemoryStats(const drevWorldRec* world, drevWorldMemStats* sizes, drevWorldMemStats* counts)
{
    // Both records are zeroed first, so a null world reports all zeros and any kind not put stays
    // 0.
    memset(sizes, 0, sizeof *sizes);
    memset(counts, 0, sizeof *counts);
    if (!world)
        return;
    // Byte totals are computed in 64 bits, but only their low 32 bits are stored.
    auto put = [&](int k, int32_t count, uint64_t bytes) {
        counts->words[k] = (uint32_t)count;
        sizes->words[k] = (uint32_t)bytes;
    };
    put(MEM_MATERIALS, world->numMaterials, (uint64_t)world->numMaterials * sizeof(rendMaterial));
    // Counts 12 bytes per vertex and 8 per texture vertex.
    put(MEM_VERTICES, world->numVertices, (uint64_t)world->numVertices * 12u);
    put(MEM_TEX_VERTICES, world->numTexVertices, (uint64_t)world->numTexVertices * 8u);
    put(MEM_SURFACES, world->numSurfaces, drevWorld_SurfaceBytes(world));
    put(MEM_ADJOINS, world->numAdjoins, (uint64_t)world->numAdjoins * sizeof(drevAdjoinRec));
    uint64_t sectorBytes = 0;
    for (int i = 0; i < world->numSectors && world->aSectors; i++)
        sectorBytes += sizeof(drevSectorRec) + 4u * (uint64_t)world->aSectors[i].numVertices;
    put(MEM_SECTORS, world->numSectors, sectorBytes);
    // Sounds, keyframes and puppets report a count with a size of 0.
    put(MEM_SOUNDS, world->numSounds, 0);
    uint64_t cogBytes = 0, scriptBytes = 0;
    // The game hook fills both script byte totals.
    drevGameHooks_calls.scriptMemory(world, &cogBytes, &scriptBytes);
    put(MEM_COGS, world->numCogs, cogBytes);
    put(MEM_SCRIPTS, world->numScripts, scriptBytes);
    put(MEM_MODELS, world->numModels, (uint64_t)world->numModels * sizeof(rendModel));
    put(MEM_KEYFRAMES, world->numKeyframes, 0);
    put(MEM_PUPPETS, world->numPuppets, 0);
    put(MEM_SPRITES, world->numSprites, (uint64_t)world->numSprites * sizeof(rendSprite));
    put(MEM_TEMPLATES, world->numTemplates, (uint64_t)world->numTemplates * sizeof(drevThingRec));
    put(MEM_THINGS, world->numThings, (uint64_t)world->numThings * sizeof(drevThingRec));
}
