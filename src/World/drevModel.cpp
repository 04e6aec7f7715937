/*
 * Keeps a by-name registry of models, in the same way as the materials. drevModel_Load returns the
 * hashed record or reads "3do\<name>" into the loading world's next free slot, falling back once
 * to "dflt.3do". The models section sizes the array at the count plus 16 and loads the second
 * token of each entry line, ignoring failures. Each record's index carries the static bit that
 * GetByIndex decodes. FreeWorldModels drops hash entries before freeing the records.
 */
#include "World/drevModel.h"

#include <cstdio>
#include <cstring>

#include "Engine/drevState.h"
#include "General/stdCore.h"
#include "General/stdHashTable.h"
#include "General/stdTextFile.h"
#include "Render/rendModel.h"
#include "World/drevWorld.h"

static stdHashTableRec* drevModel_pHash = nullptr;
static const char drevModel_kFallback[] = "dflt.3do";

int drevModel_Startup()
{
    if (!drevModel_pHash)
        drevModel_pHash = stdHashTable_New(DREVMODEL_HASH_SIZE);
    return drevModel_pHash ? 1 : 0;
}

void drevModel_Shutdown()
{
    if (drevModel_pHash)
        stdHashTable_Free(drevModel_pHash);
    drevModel_pHash = nullptr;
}

// When bFallback is set, a failure returns nullptr. The fallback call passes 1, so at most one
// retry happens.
rendModel* drevModel_Load(const char* fileName, int bFallback)
{
    drevWorldRec* world = drevWorld_pLoading;
    if (!fileName || !drevModel_pHash)
        return nullptr;
    char name[DREVWORLD_NAME_SIZE];
    snprintf(name, sizeof name, "%s", fileName);
    if (rendModel* found = (rendModel*)stdHashTable_Find(drevModel_pHash, name))
        return found;
    if (!world || !world->aModels || !drevWorld_RoomFor("model", name, world->numModels, world->sizeModels))
        return nullptr;
    rendModel* record = &world->aModels[world->numModels];
    char path[DREVWORLD_PATH_SIZE];
    snprintf(path, sizeof path, "3do\\%s", name);
    // A rejected name or a failed read is cleaned up and zeroed, so the slot stays free for the
    // next load.
    if (!drevWorld_AcceptName("Model", name) || !rendModel_Read(path, record)) {
        rendModel_FreeContentsKeepMaterials(record);
        memset(record, 0, sizeof *record);
        if (bFallback)
            return nullptr;
        return drevModel_Load(drevModel_kFallback, 1);
    }
    snprintf(record->name, sizeof record->name, "%s", name);
    // A failed insert discards the record without trying the fallback.
    if (!stdHashTable_Insert(drevModel_pHash, record->name, record)) {
        rendModel_FreeContentsKeepMaterials(record);
        memset(record, 0, sizeof *record);
        return nullptr;
    }
    // For example, slot 5 of a non-static world gives index 5.
    record->index = world->numModels | ((world->flags & DREVWORLD_STATIC) ? DREVWORLD_STATIC_INDEX : 0);
    world->numModels++;
    return record;
}

rendModel* drevModel_GetByIndex(int index)
{
    const drevWorldRec* world = (index & DREVWORLD_STATIC_INDEX) ? drevMain_pStaticWorld : drevMain_pCurrentWorld;
    index &= ~DREVWORLD_STATIC_INDEX;
    if (!world || index < 0 || index >= world->numModels)
        return nullptr;
    return &world->aModels[index];
}

int drevModel_LoadModelsSection(drevWorldRec* world, int mode)
{
    // Only mode 0 is accepted. Progress runs from 60 to 70.
    if (mode != 0 || !world)
        return 0;
    // The capacity is the count + 16, so a count down to -16 is one; a
    // capacity of 0 succeeds without an array.
    int32_t count = 0;
    if (!drevWorld_ReadWorldCountLineFrom("models", -DREVMODEL_EXTRA, DREVWORLD_MAX_RESOURCES - DREVMODEL_EXTRA,
                                          &count))
        return 0;
    if (world->aModels) {
        STD_ERROR("A second models section, line %d.\n", drevWorld_LineNumber());
        return 0;
    }
    int32_t capacity = count + DREVMODEL_EXTRA;
    // With a capacity of 0 there is no array, so every later Load returns nullptr while the entry
    // lines are still read.
    world->aModels = capacity > 0 ? (rendModel*)drevWorld_AllocArray(capacity, sizeof(rendModel)) : nullptr;
    if (capacity > 0 && !world->aModels) {
        STD_ERROR("Memory error while reading models, line %d.\n", drevWorld_LineNumber());
        return 0;
    }
    world->sizeModels = capacity;
    float progress = 60.0f;
    drevWorld_ReportProgress(progress);
    // Lines past the capacity are read too, but Load finds no room for them.
    while (drevWorld_NextEntryLine()) {
        // A model that does not load is no error here.
        if (stdTextFile_args.numTokens >= 2)
            drevModel_Load(stdTextFile_args.tokens[1].key, 0);
        // Each line adds 10 / capacity, e.g. 0.5 with a capacity of 20.
        if (capacity > 0)
            progress += 10.0f / (float)capacity;
        drevWorld_ReportProgress(progress);
    }
    drevWorld_ReportProgress(70.0f);
    return 1;
}

void drevModel_FreeWorldModels(drevWorldRec* world)
{
    if (!world)
        return;
    for (int i = 0; i < world->numModels && world->aModels; i++) {
        rendModel* model = &world->aModels[i];
        // Removed only while the hash maps the name to this record.
        if (drevModel_pHash && stdHashTable_Find(drevModel_pHash, model->name) == model)
            stdHashTable_Remove(drevModel_pHash, model->name);
        rendModel_FreeContentsKeepMaterials(model);
    }
    drevWorld_FreeBlock(world->aModels);
    world->aModels = nullptr;
    world->numModels = world->sizeModels = 0;
}
