// The template registry and the "templates" section.
#include "World/drevTemplate.h"

#include <cstdio>
#include <cstring>

#include "Engine/drevState.h"
#include "General/stdCore.h"
#include "General/stdHashTable.h"
#include "General/stdTextFile.h"
#include "Render/rendPuppet.h"
#include "World/drevThing.h"
#include "World/drevThingInternal.h"
#include "World/drevWorld.h"

// The one name-to-record hash for every loaded world's templates. Its values point into a world's
// aTemplates array, so FreeWorldTemplates removes a world's entries before that array is freed.
static stdHashTableRec* drevTemplate_pHash = nullptr;

// Calling this again keeps the existing table. It returns 1 only if a table exists after the call.
int drevTemplate_Startup()
{
    if (!drevTemplate_pHash)
        drevTemplate_pHash = stdHashTable_New(DREVTEMPLATE_HASH_SIZE);
    return drevTemplate_pHash ? 1 : 0;
}

// The pointer is cleared even when no table was made, so a later Startup builds a fresh one.
void drevTemplate_Shutdown()
{
    if (drevTemplate_pHash)
        stdHashTable_Free(drevTemplate_pHash);
    drevTemplate_pHash = nullptr;
}

drevThingRec* drevTemplate_LoadByName(const char* name)
{
    // The name "none" means no template, so it returns null without a lookup; so does any call
    // made before Startup.
    if (!name || !drevTemplate_pHash || strcmp(name, "none") == 0)
        return nullptr;
    // The name is copied into a DREVTHING_NAME_SIZE buffer, and names longer than the buffer are
    // cut short before lookup.
    char key[DREVTHING_NAME_SIZE];
    snprintf(key, sizeof key, "%s", name);
    return (drevThingRec*)stdHashTable_Find(drevTemplate_pHash, key);
}

drevThingRec* drevTemplate_GetByIndex(int index)
{
    // The DREVWORLD_STATIC_INDEX bit picks the static world over the current one; the bit is then
    // stripped, so the static-flagged index 3 reads the static world's aTemplates[3].
    const drevWorldRec* world = (index & DREVWORLD_STATIC_INDEX) ? drevMain_pStaticWorld : drevMain_pCurrentWorld;
    index &= ~DREVWORLD_STATIC_INDEX;
    // Index 0, negative indices and anything at or past numTemplates give null.
    if (!world || !world->aTemplates || index <= 0 || index >= world->numTemplates)
        return nullptr;
    return &world->aTemplates[index];
}

namespace {

// A copy that is not kept gives back what its parameters loaded for it.
void drevTemplate_Discard(drevThingRec* record) { drevThing_FreeOwnedParts(record); }

} // namespace

// Handles one template line: token 0 is the new name, token 1 the base template, and parameters
// start at token 2. A name already in the hash returns that record, and the rest of the line is
// ignored.
drevThingRec* drevTemplate_ParseLine(drevWorldRec* world)
{
    if (!world || stdTextFile_args.numTokens < 2)
        return nullptr;
    const char* name = stdTextFile_args.tokens[0].key;
    if (drevThingRec* existing = drevTemplate_LoadByName(name))
        return existing;

    // The record is built on the stack, so a refused line leaves the world's array and count
    // unchanged.
    drevThingRec record;
    memset((void*)&record, 0, sizeof record);
    drevThing_Reset(&record);
    // An unknown base or "none" leaves the record as reset; a known base is copied with its own
    // render object and path frames.
    if (drevThingRec* base = drevTemplate_LoadByName(stdTextFile_args.tokens[1].key))
        drevThing_CopyTemplate(&record, base);
    // The name is written after the copy, replacing the base's name.
    snprintf(record.name, sizeof record.name, "%s", name);
    drevThing_ParseParams(&record, 2);

    // DREVTHING_FREE is the free-slot marker, so a template that no parameter gave a type is
    // refused.
    if (record.type == DREVTHING_FREE) {
        STD_WARNING("Template '%s' on line %d has no type; refused.\n", record.name, drevWorld_LineNumber());
        drevTemplate_Discard(&record);
        return nullptr;
    }
    // A world whose section declared no templates has no array, so every line is refused.
    if (!world->aTemplates || !drevWorld_RoomFor("template", record.name, world->numTemplates, world->sizeTemplates)) {
        drevTemplate_Discard(&record);
        return nullptr;
    }
    drevThingRec* slot = &world->aTemplates[world->numTemplates];
    // The slot's index was set by LoadTemplatesSection and may include the static bit. The memcpy
    // would overwrite it with the stack record's index, so it is saved here and put back.
    int32_t index = slot->index;
    memcpy((void*)slot, &record, sizeof record);
    slot->index = index;
    // After the memcpy, the render object's owner and the puppet's back-pointer still point at the
    // stack record, so they are pointed at the slot.
    slot->renderObj.owner = slot;
    if (slot->renderObj.puppet)
        slot->renderObj.puppet->thing = &slot->renderObj;
    // If the insert fails, the slot's parts are released and it is reset; numTemplates stays the
    // same, so the next line reuses the slot.
    if (!stdHashTable_Insert(drevTemplate_pHash, slot->name, slot)) {
        drevTemplate_Discard(slot);
        drevThing_Reset(slot);
        return nullptr;
    }
    world->numTemplates++;
    return slot;
}

// Only mode 0 loads. The count is capped at DREVTEMPLATE_MAX, so each index fits in the 15 bits
// below the static-world bit.
int drevTemplate_LoadTemplatesSection(drevWorldRec* world, int mode)
{
    if (!world || mode != 0)
        return 0;
    int32_t count = 0;
    if (!drevWorld_ReadWorldCountLine("templates", DREVTEMPLATE_MAX, &count))
        return 0;
    // A world may hold only one templates section; a second one fails without touching the first.
    if (world->aTemplates) {
        STD_ERROR("A second templates section, line %d.\n", drevWorld_LineNumber());
        return 0;
    }
    if (count > 0) {
        world->aTemplates = (drevThingRec*)drevWorld_AllocArray(count, sizeof(drevThingRec));
        if (!world->aTemplates)
            return 0;
        // In the static world, slot 5 gets index 5 | DREVWORLD_STATIC_INDEX, so GetByIndex sends
        // that index back to the static world.
        int32_t staticBit = (world->flags & DREVWORLD_STATIC) ? DREVWORLD_STATIC_INDEX : 0;
        for (int i = 0; i < count; i++) {
            drevThing_Reset(&world->aTemplates[i]);
            world->aTemplates[i].index = i | staticBit;
        }
    }
    world->sizeTemplates = count;
    world->numTemplates = 0;
    // Refused lines are skipped, so the section still returns 1 even if some of its templates were
    // not loaded.
    while (drevWorld_NextEntryLine())
        drevTemplate_ParseLine(world);
    return 1;
}

// A hash entry is removed only when the hash maps the name to this very record, so the same name
// held by another world's record is kept.
void drevTemplate_FreeWorldTemplates(drevWorldRec* world)
{
    if (!world)
        return;
    for (int i = 0; world->aTemplates && i < world->numTemplates; i++) {
        drevThingRec* record = &world->aTemplates[i];
        drevThing_FreeOwnedParts(record);
        if (drevTemplate_pHash && stdHashTable_Find(drevTemplate_pHash, record->name) == record)
            stdHashTable_Remove(drevTemplate_pHash, record->name);
    }
    drevWorld_FreeBlock(world->aTemplates);
    world->aTemplates = nullptr;
    world->numTemplates = 0;
    world->sizeTemplates = 0;
}
