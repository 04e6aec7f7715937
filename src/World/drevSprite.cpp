/*
 * Keeps a name-keyed registry of sprites whose records live in the loading world's aSprites array.
 * drevSprite_Startup creates the hash that every lookup needs, and drevSprite_Load returns nullptr
 * until it exists. drevSprite_LoadSpritesSection sizes the array from the section's count and
 * calls drevSprite_Load for each entry. drevSprite_Load returns a record already registered under
 * that name, or reads the one-line file under misc\spr into the next free slot and registers it.
 * drevSprite_FreeWorldSprites unregisters and frees a world's records, so it must run before that
 * array goes away.
 */
#include "World/drevSprite.h"

#include <cstdio>
#include <cstring>

#include "General/stdCore.h"
#include "General/stdHashTable.h"
#include "General/stdScan.h"
#include "General/stdTextFile.h"
#include "Render/rendSprite.h"
#include "World/drevWorld.h"

// Maps a sprite name to its record; the key is the record's own name buffer, so an entry stays
// usable only while its world's array does.
static stdHashTableRec* drevSprite_pHash = nullptr;
static const char drevSprite_kFallback[] = "default.spr";
// A material name followed by ten numbers.
constexpr int SPRITE_TOKENS = 11;

int drevSprite_Startup()
{
    if (!drevSprite_pHash)
        drevSprite_pHash = stdHashTable_New(DREVSPRITE_HASH_SIZE);
    if (!drevSprite_pHash) {
        STD_ERROR("Failed to allocate memory for sprites.\n");
        return 0;
    }
    return 1;
}

void drevSprite_Shutdown()
{
    if (drevSprite_pHash)
        stdHashTable_Free(drevSprite_pHash);
    drevSprite_pHash = nullptr;
}

namespace {

// Reads the sprite file's one line into the record; false on any fault.
bool drevSprite_ReadRecord(const char* name, rendSprite* record)
{
    // Token order: material, type, width, height, geometry, lighting and texture modes, extra
    // light, then the offset's x, y and z.
    if (!drevWorld_NextLine() || stdTextFile_TokenizeString(stdTextFile_reader.lineBuffer) < SPRITE_TOKENS)
        return false;
    char material[DREVWORLD_NAME_SIZE];
    snprintf(material, sizeof material, "%s", stdTextFile_args.tokens[0].key);
    int type = 0, geometry = 0, lighting = 0, texture = 0;
    float width = 0.0f, height = 0.0f, extraLight = 0.0f;
    rendVector3 offset = {0.0f, 0.0f, 0.0f};
    auto tok = [](int i) { return stdTextFile_args.tokens[i].key; };
    if (stdScan_Format(tok(1), "%d", &type) != 1 || stdScan_Format(tok(2), "%f", &width) != 1 ||
        stdScan_Format(tok(3), "%f", &height) != 1 || stdScan_Format(tok(4), "%d", &geometry) != 1 ||
        stdScan_Format(tok(5), "%d", &lighting) != 1 || stdScan_Format(tok(6), "%d", &texture) != 1 ||
        stdScan_Format(tok(7), "%f", &extraLight) != 1 || stdScan_Format(tok(8), "%f", &offset.x) != 1 ||
        stdScan_Format(tok(9), "%f", &offset.y) != 1 || stdScan_Format(tok(10), "%f", &offset.z) != 1)
        return false;
    // Type must be 0, 1 or 2; the negated comparisons also refuse a NaN width or height.
    if (type < 0 || type > 2 || !(width > 0.0f) || !(height > 0.0f))
        return false;
    return rendSprite_Init(record, name, type, material, width, height, geometry, lighting, texture, extraLight,
                           &offset) != 0;
}

} // namespace

rendSprite* drevSprite_Load(const char* fileName)
{
    drevWorldRec* world = drevWorld_pLoading;
    if (!fileName || !drevSprite_pHash)
        return nullptr;
    char name[DREVWORLD_NAME_SIZE];
    // The name is cut to the buffer size first, so the lookup and the stored key agree.
    snprintf(name, sizeof name, "%s", fileName);
    if (rendSprite* found = (rendSprite*)stdHashTable_Find(drevSprite_pHash, name))
        return found;
    // A miss can only be filled while a world is loading and its array has a free slot.
    if (!world || !world->aSprites || !drevWorld_RoomFor("sprite", name, world->numSprites, world->sizeSprites))
        return nullptr;
    char path[DREVWORLD_PATH_SIZE];
    snprintf(path, sizeof path, "misc\\spr\\%s", name);
    // A refused name or a file that will not open falls back to default.spr; the strcmp stops the
    // recursion when the fallback itself cannot be opened.
    if (!drevWorld_AcceptName("Sprite", name) || !stdTextFile_Open(path)) {
        if (strcmp(name, drevSprite_kFallback) == 0)
            return nullptr;
        return drevSprite_Load(drevSprite_kFallback);
    }
    // Filled in place; numSprites grows only on success, and a failure zeroes the slot so the next
    // load reuses it.
    rendSprite* record = &world->aSprites[world->numSprites];
    bool ok = drevSprite_ReadRecord(name, record);
    if (!ok)
        STD_WARNING("Sprite '%s' refused: line %d is not what the format expects.\n", path, drevWorld_LineNumber());
    stdTextFile_Close();
    if (ok)
        snprintf(record->name, sizeof record->name, "%s", name);
    if (!ok || !stdHashTable_Insert(drevSprite_pHash, record->name, record)) {
        rendSprite_FreeContents(record);
        memset(record, 0, sizeof *record);
        return nullptr;
    }
    world->numSprites++;
    return record;
}

int drevSprite_LoadSpritesSection(drevWorldRec* world, int mode)
{
    // Only mode 0 reads the section.
    if (mode != 0 || !world)
        return 0;
    int32_t count = 0;
    if (!drevWorld_ReadWorldCountLine("sprites", DREVWORLD_MAX_RESOURCES, &count))
        return 0;
    // An empty section succeeds without an array, and later calls to drevSprite_Load then return
    // nullptr for any name not already registered.
    if (count == 0)
        return 1;
    if (world->aSprites) {
        STD_ERROR("A second sprites section, line %d.\n", drevWorld_LineNumber());
        return 0;
    }
    world->aSprites = (rendSprite*)drevWorld_AllocArray(count, sizeof(rendSprite));
    if (!world->aSprites) {
        STD_ERROR("Memory error while reading sprites, line %d.\n", drevWorld_LineNumber());
        return 0;
    }
    world->sizeSprites = count;
    // Progress moves from 70 to 80 across the entries: with 5 entries each adds 2.
    float progress = 70.0f;
    for (;;) {
        drevWorld_ReportProgress(progress);
        if (!drevWorld_NextEntryLine())
            break;
        // The file name is the entry's second token; a name already registered counts as success
        // without taking a slot.
        if (stdTextFile_args.numTokens < 2 || !drevSprite_Load(stdTextFile_args.tokens[1].key)) {
            STD_ERROR("Parse error while reading sprites, line %d.\n", drevWorld_LineNumber());
            return 0;
        }
        progress += 10.0f / (float)count;
    }
    drevWorld_ReportProgress(80.0f);
    return 1;
}

void drevSprite_FreeWorldSprites(drevWorldRec* world)
{
    if (!world)
        return;
    for (int i = 0; i < world->numSprites && world->aSprites; i++) {
        rendSprite* sprite = &world->aSprites[i];
        // Removes only an entry that still points at this record.
        if (drevSprite_pHash && stdHashTable_Find(drevSprite_pHash, sprite->name) == sprite)
            stdHashTable_Remove(drevSprite_pHash, sprite->name);
        rendSprite_FreeContents(sprite);
    }
    drevWorld_FreeBlock(world->aSprites);
    world->aSprites = nullptr;
    world->numSprites = world->sizeSprites = 0;
}
