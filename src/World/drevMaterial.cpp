/*
 * Keeps a by-name registry of materials. drevMaterial_Load returns a record that is already in the
 * hash. Otherwise it reads the file into the next free slot of the loading world's array, trying
 * each folder in turn, and falls back to "dflt.mat" when nothing reads. Startup makes the hash and
 * installs Load as the renderer's load hook, keeping the previous hook for Shutdown to put back.
 * The materials section allocates the arrays that Load fills, so no load succeeds before it. The
 * section also records, in line order, the record each line got, until ReleaseLoadTable drops that
 * table.
 */
#include "World/drevMaterial.h"

#include <cstdio>
#include <cstring>

#include "Engine/drevState.h"
#include "General/stdCore.h"
#include "General/stdHashTable.h"
#include "General/stdScan.h"
#include "General/stdTextFile.h"
#include "Render/rendMaterial.h"
#include "World/drevWorld.h"

// Each key points at its record's own name field, so an entry is valid only while its record
// lives; FreeWorldMaterials removes entries before freeing records.
static stdHashTableRec* drevMaterial_pHash = nullptr;
static rendMaterial_LoadHook drevMaterial_pfnPrevLoadHook = nullptr;
// The section's line order to records, for the surfaces that follow.
static rendMaterial** drevMaterial_apLoadTable = nullptr;
// Capacity of the load table; drevMaterial_numLoadTable is one past the last line filled.
static int drevMaterial_sizeLoadTable = 0;
static int drevMaterial_numLoadTable = 0;

// Tried in this order; the first folder that reads wins.
static const char* const drevMaterial_aFolders[] = {"mat", "3do\\mat"};
static const char drevMaterial_kFallback[] = "dflt.mat";

int drevMaterial_Startup()
{
    if (!drevMaterial_pHash)
        drevMaterial_pHash = stdHashTable_New(DREVMATERIAL_HASH_SIZE);
    // Returns 0 only when the hash cannot be made; the hook is then left as it was.
    if (!drevMaterial_pHash)
        return 0;
    // Models and sprites find their materials through this registry too.
    drevMaterial_pfnPrevLoadHook = rendMaterial_SetLoadHook(drevMaterial_Load);
    return 1;
}

void drevMaterial_Shutdown()
{
    rendMaterial_SetLoadHook(drevMaterial_pfnPrevLoadHook);
    drevMaterial_pfnPrevLoadHook = nullptr;
    drevMaterial_ReleaseLoadTable();
    if (drevMaterial_pHash)
        stdHashTable_Free(drevMaterial_pHash);
    drevMaterial_pHash = nullptr;
}

// 0 before any materials section and after ReleaseLoadTable.
int drevMaterial_NumLoadEntries() { return drevMaterial_apLoadTable ? drevMaterial_numLoadTable : 0; }

rendMaterial* drevMaterial_GetLoadEntry(int line)
{
    if (!drevMaterial_apLoadTable || line < 0 || line >= drevMaterial_numLoadTable)
        return nullptr;
    return drevMaterial_apLoadTable[line];
}

// Only the line table goes; the world's arrays and records stay.
void drevMaterial_ReleaseLoadTable()
{
    drevWorld_FreeBlock(drevMaterial_apLoadTable);
    drevMaterial_apLoadTable = nullptr;
    drevMaterial_sizeLoadTable = drevMaterial_numLoadTable = 0;
}

namespace {

// A failed read frees what it left and zeroes the record, so the next folder starts from a blank
// record and a total miss leaves the slot empty. For example, "wall.mat" tries "mat\wall.mat",
// then "3do\mat\wall.mat".
bool drevMaterial_ReadFromFolders(const char* name, rendMaterial* record, int option1, int option2)
{
    for (const char* folder : drevMaterial_aFolders) {
        char path[DREVWORLD_PATH_SIZE];
        snprintf(path, sizeof path, "%s\\%s", folder, name);
        if (rendMaterial_Read(path, record, option1, option2))
            return true;
        rendMaterial_FreeContents(record);
        memset(record, 0, sizeof *record);
    }
    return false;
}

} // namespace

rendMaterial* drevMaterial_Load(const char* fileName, int option1, int option2)
{
    drevWorldRec* world = drevWorld_pLoading;
    if (!fileName || !drevMaterial_pHash)
        return nullptr;
    char name[DREVWORLD_NAME_SIZE];
    // Names longer than DREVWORLD_NAME_SIZE are cut, so two long names with the same prefix map to
    // one entry. The hash lookup finds records of either world.
    snprintf(name, sizeof name, "%s", fileName);
    if (rendMaterial* found = (rendMaterial*)stdHashTable_Find(drevMaterial_pHash, name))
        return found;
    if (!world || !world->aMaterials || !drevWorld_RoomFor("material", name, world->numMaterials, world->sizeMaterials))
        return nullptr;
    // The slot is committed only by the increment after the hash accepts it; any earlier failure
    // leaves numMaterials unchanged.
    rendMaterial* record = &world->aMaterials[world->numMaterials];
    if (drevWorld_AcceptName("Material", name) && drevMaterial_ReadFromFolders(name, record, option1, option2)) {
        // The record keeps its own name; the hash key must stay the same.
        snprintf(record->name, sizeof record->name, "%s", name);
        if (!stdHashTable_Insert(drevMaterial_pHash, record->name, record)) {
            rendMaterial_FreeContents(record);
            memset(record, 0, sizeof *record);
            return nullptr;
        }
        // Slot number plus the static bit, e.g. slot 3 of the static world gives 3 |
        // DREVWORLD_STATIC_INDEX.
        record->index = world->numMaterials | ((world->flags & DREVWORLD_STATIC) ? DREVWORLD_STATIC_INDEX : 0);
        world->numMaterials++;
        return record;
    }
    // The fallback's own failure returns nullptr, so the recursion is at most one step deep; once
    // loaded, the fallback is found in the hash.
    if (strcmp(name, drevMaterial_kFallback) == 0)
        return nullptr;
    return drevMaterial_Load(drevMaterial_kFallback, option1, option2);
}

rendMaterial* drevMaterial_GetByIndex(int index)
{
    // The static bit picks the world and is then cleared, so the same slot number serves either
    // world.
    const drevWorldRec* world = (index & DREVWORLD_STATIC_INDEX) ? drevMain_pStaticWorld : drevMain_pCurrentWorld;
    index &= ~DREVWORLD_STATIC_INDEX;
    if (!world || index < 0 || index >= world->numMaterials)
        return nullptr;
    return &world->aMaterials[index];
}

// Only the current world's materials; the static world's are left alone.
void drevMaterial_ResetD3DTextures()
{
    const drevWorldRec* world = drevMain_pCurrentWorld;
    for (int i = 0; world && i < world->numMaterials; i++)
        rendMaterial_ResetD3DTextures(&world->aMaterials[i]);
}

namespace {

int drevMaterial_AllocSection(drevWorldRec* world, int32_t count)
{
    // The extra slots leave room for materials that models and sprites load by name after the
    // section. For example, a count of 40 gives 296 slots.
    int32_t capacity = count + DREVMATERIAL_EXTRA;
    world->aMaterials = (rendMaterial*)drevWorld_AllocArray(capacity, sizeof(rendMaterial));
    world->aMaterialValues = (float(*)[2])drevWorld_AllocArray(capacity, sizeof(float[2]));
    // Any earlier line table is released before a new one is made at the same capacity.
    drevMaterial_ReleaseLoadTable();
    drevMaterial_apLoadTable = (rendMaterial**)drevWorld_AllocArray(capacity, sizeof(rendMaterial*));
    if (!world->aMaterials || !world->aMaterialValues || !drevMaterial_apLoadTable)
        return 0;
    // The capacity is recorded only on success; until then RoomFor sees no space.
    world->sizeMaterials = capacity;
    drevMaterial_sizeLoadTable = capacity;
    return 1;
}

} // namespace

int drevMaterial_LoadMaterialsSection(drevWorldRec* world, int mode)
{
    // Accepts modes 0 and 3 only. Progress runs from 5 to 50 over the section.
    if ((mode != 0 && mode != 3) || !world || !drevMaterial_pHash)
        return 0;
    drevWorld_ReportProgress(5.0f);
    int32_t count = 0;
    // The cap keeps count plus the extra slots within DREVWORLD_MAX_RESOURCES.
    if (!drevWorld_ReadCount(" world materials %d", DREVWORLD_MAX_RESOURCES - DREVMATERIAL_EXTRA, &count))
        return 0;
    // Refused so that the arrays the hash keys point into are never replaced.
    if (world->aMaterials) {
        STD_ERROR("A second materials section, line %d.\n", drevWorld_LineNumber());
        return 0;
    }
    if (!drevMaterial_AllocSection(world, count))
        return 0;
    // A line needs a name (token 1) and two numbers (tokens 2 and 3); any bad line or failed load
    // fails the whole section. Reaching the end of the file without "end" still succeeds.
    for (int line = 0;; line++) {
        if (!drevWorld_NextLine() || stdTextFile_TokenizeString(stdTextFile_reader.lineBuffer) < 1)
            break;
        if (strcmp(stdTextFile_args.tokens[0].key, "end") == 0)
            break;
        // Line order indexes the table, whatever the registry did with the
        // name: a full table ends the section.
        if (line >= drevMaterial_sizeLoadTable) {
            STD_ERROR("More materials than the %d the section has room for, line %d.\n", drevMaterial_sizeLoadTable,
                      drevWorld_LineNumber());
            return 0;
        }
        if (stdTextFile_args.numTokens < 4)
            return 0;
        float a = 0.0f, b = 0.0f;
        if (stdScan_Format(stdTextFile_args.tokens[2].key, "%f", &a) != 1 ||
            stdScan_Format(stdTextFile_args.tokens[3].key, "%f", &b) != 1)
            return 0;
        // This may be a record loaded earlier, a static-world record or the fallback, so several
        // lines can share one record.
        rendMaterial* material = drevMaterial_Load(stdTextFile_args.tokens[1].key, 0, 0);
        if (!material)
            return 0;
        drevMaterial_apLoadTable[line] = material;
        drevMaterial_numLoadTable = line + 1;
        // The values are indexed by line, not by record slot.
        world->aMaterialValues[line][0] = a;
        world->aMaterialValues[line][1] = b;
        drevWorld_ReportProgress(count > 0 ? 5.0f + 45.0f * (float)(line + 1) / (float)count : 50.0f);
    }
    drevWorld_ReportProgress(50.0f);
    return 1;
}

void drevMaterial_FreeWorldMaterials(drevWorldRec* world)
{
    if (!world)
        return;
    for (int i = 0; i < world->numMaterials && world->aMaterials; i++) {
        rendMaterial* material = &world->aMaterials[i];
        // Removed only if the hash still maps the name to this record, so a same-named record of
        // the other world stays registered.
        if (drevMaterial_pHash && stdHashTable_Find(drevMaterial_pHash, material->name) == material)
            stdHashTable_Remove(drevMaterial_pHash, material->name);
        rendMaterial_FreeContents(material);
    }
    drevWorld_FreeBlock(world->aMaterials);
    drevWorld_FreeBlock(world->aMaterialValues);
    world->aMaterials = nullptr;
    world->aMaterialValues = nullptr;
    world->numMaterials = world->sizeMaterials = 0;
}
