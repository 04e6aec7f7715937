/*
 * Loads sound classes for the world being loaded and plays their entries on things. Startup
 * creates a global table of mode names and a global table of class names, and must run before any
 * class can load. LoadSection reserves a world's array of class records, and Load reads each class
 * file line by line into one linked list per mode, reusing any class already in the name table.
 * Playback picks the first, a random or a selector-chosen entry of a mode, checks its
 * one-at-a-time flags and hands it to the mixer as a fixed-position or thing-following sound.
 * FreeWorldClasses frees the lists and the array and removes their names from the table.
 */
#include "Engine/drevSoundClass.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Engine/drevSound.h"
#include "Engine/drevSoundMixer.h"
#include "Engine/drevState.h"
#include "General/stdCore.h"
#include "General/stdHashTable.h"
#include "General/stdScan.h"
#include "General/stdTextFile.h"
#include "Platform/platRandom.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

// Indexed by mode number. Startup hashes every name except index 0, so drevSoundClass_ModeOf maps
// the reserved name to 0, the same as an unknown name.
const char* const drevSoundClass_aModeNames[DREVSOUNDCLASS_NUM_MODES] = {
    "--reserved--", "create", "activate", "startmove", "stopmove", "moving", "lwalkhard", "rwalkhard", "lrunhard",
    "rrunhard", "lwalkmetal", "rwalkmetal", "lrunmetal", "rrunmetal", "lwalkwater", "rwalkwater", "lrunwater",
    "rrunwater", "lwalkpuddle", "rwalkpuddle", "lrunpuddle", "rrunpuddle", "lwalkearth", "rwalkearth", "lrunearth",
    "rrunearth", "enterwater", "enterwaterslow", "exitwater", "exitwaterslow", "lswimsurface", "rswimsurface",
    "treadsurface", "lswimunder", "rswimunder", "treadunder", "jump", "jumpmetal", "jumpwater", "jumpearth",
    "landhard", "landmetal", "landwater", "landpuddle", "landearth", "landhurt", "hithard", "hitmetal", "hitearth",
    "deflected", "scrapehard", "scrapemetal", "scrapeearth", "hitdamaged", "falling", "corpsehit", "hurtimpact",
    "hurtenergy", "hurtfire", "hurtmagic", "hurtspecial", "drowning", "choking", "death1", "death2", "deathunder",
    "drowned", "splattered", "pant", "breath", "gasp", "fire1", "fire2", "fire3", "fire4", "curious", "alert", "idle",
    "gloat", "fear", "boast", "happy", "victory", "help", "flee", "search", "calm", "surprise", "reserved1",
    "reserved2", "reserved3", "reserved4", "reserved5", "reserved6", "reserved7", "reserved8",
};

// Class name to the class record inside some world's aSoundClasses; the key is the record's own
// name buffer, so it lives as long as the record.
static stdHashTableRec* drevSoundClass_pHash = nullptr;
// Mode name to mode number, stored directly as the pointer value, so a failed lookup (null) reads
// as mode 0.
static stdHashTableRec* drevSoundClass_pModeHash = nullptr;

// Defaults for a class line that gives only mode and sound: positional at the thing's current
// place, heard fully up to 0.5 and fading to nothing at 2.5.
constexpr uint32_t ENTRY_DEFAULT_FLAGS = DREVSOUND_POS;
constexpr float ENTRY_DEFAULT_MIN = 0.5f;
constexpr float ENTRY_DEFAULT_MAX = 2.5f;

int drevSoundClass_Startup()
{
    drevSoundClass_pHash = stdHashTable_New(DREVSOUNDCLASS_HASH_SIZE);
    drevSoundClass_pModeHash = stdHashTable_New(DREVSOUNDCLASS_MODE_HASH_SIZE);
    if (!drevSoundClass_pHash || !drevSoundClass_pModeHash) {
        STD_ERROR("Could not allocate hashtable for soundclasses.\n");
        // Frees whichever table was created, so a half-finished startup leaves no table behind.
        drevSoundClass_Shutdown();
        return 0;
    }
    for (intptr_t mode = 1; mode < DREVSOUNDCLASS_NUM_MODES; mode++)
        stdHashTable_Insert(drevSoundClass_pModeHash, drevSoundClass_aModeNames[mode], (void*)mode);
    return 1;
}

void drevSoundClass_Shutdown()
{
    if (drevSoundClass_pHash)
        stdHashTable_Free(drevSoundClass_pHash);
    if (drevSoundClass_pModeHash)
        stdHashTable_Free(drevSoundClass_pModeHash);
    drevSoundClass_pHash = nullptr;
    drevSoundClass_pModeHash = nullptr;
}

// ---- Reading a class file --------------------------------------------------------

namespace {

// Frees every entry of every mode list and clears the heads. The sounds the entries point to are
// left alone.
void drevSoundClass_FreeEntries(drevSoundClassRec* soundClass)
{
    for (drevSoundClassEntry*& first : soundClass->aModes) {
        for (drevSoundClassEntry* e = first; e;) {
            drevSoundClassEntry* next = e->next;
            stdPlatform_pHS->free(e);
            e = next;
        }
        first = nullptr;
    }
}

// The mode number of a name, or 0 for a name that is not a mode.
int drevSoundClass_ModeOf(const char* name)
{
    if (!drevSoundClass_pModeHash)
        return 0;
    // Any name not in the table yields null, which becomes 0 here; the range check also rejects
    // values outside 1 to 95.
    intptr_t mode = (intptr_t)stdHashTable_Find(drevSoundClass_pModeHash, name);
    return mode > 0 && mode < DREVSOUNDCLASS_NUM_MODES ? (int)mode : 0;
}

// Appends at the tail and stores the new list length in the head's count; only the head's count is
// kept current. Example: a list of 2 entries walks two links, n ends at 3, and the head's count
// becomes 3. An empty list makes the entry the head with count 1.
void drevSoundClass_Append(drevSoundClassRec* soundClass, int mode, drevSoundClassEntry* entry)
{
    drevSoundClassEntry** link = &soundClass->aModes[mode];
    uint32_t n = 1;
    for (; *link; link = &(*link)->next)
        n++;
    *link = entry;
    soundClass->aModes[mode]->count = n;
}

void drevSoundClass_SkipLine(const char* why)
{
    STD_WARNING("Sound class '%s', line %d: %s; skipped.\n", stdTextFile_reader.fileName,
                (int)stdTextFile_reader.lineNumber, why);
}

// One line of a class file: mode, sound, then optionally hexadecimal flags,
// minimum and maximum distance and volume.
void drevSoundClass_ReadLine(drevSoundClassRec* soundClass)
{
    const stdTextFileArgs& a = stdTextFile_args;
    if (a.numTokens < 2)
        return drevSoundClass_SkipLine("no mode and sound");
    int mode = drevSoundClass_ModeOf(a.tokens[0].key);
    if (mode == 0)
        return drevSoundClass_SkipLine("no such mode");
    drevSoundRec* sound = nullptr;
    // "none" gives an entry with no sound. It still counts toward the list length, so a random
    // pick can land on it and play nothing.
    if (strcmp(a.tokens[1].key, "none") != 0) {
        sound = drevSound_Load(a.tokens[1].key, 0);
        if (!sound)
            return drevSoundClass_SkipLine("the sound does not load");
    }
    auto* entry = (drevSoundClassEntry*)stdPlatform_pHS->alloc(sizeof(drevSoundClassEntry));
    // An allocation failure drops the line without a warning.
    if (!entry)
        return;
    *entry = drevSoundClassEntry{sound, ENTRY_DEFAULT_FLAGS, 1.0f, ENTRY_DEFAULT_MIN, ENTRY_DEFAULT_MAX, 0, nullptr};
    unsigned flags = 0;
    // The flags replace the defaults only when the hexadecimal token parses; a parsed "0" clears
    // DREVSOUND_POS, so the entry then plays through PlaySoundThing and follows the thing.
    if (a.numTokens > 2 && stdScan_Format(a.tokens[2].key, "%x", &flags) == 1)
        entry->flags = flags;
    if (a.numTokens > 3)
        stdScan_Format(a.tokens[3].key, "%f", &entry->minDist);
    if (a.numTokens > 4)
        stdScan_Format(a.tokens[4].key, "%f", &entry->maxDist);
    if (a.numTokens > 5)
        stdScan_Format(a.tokens[5].key, "%f", &entry->volume);
    // A preloaded entry gets its sample buffer now rather than on first play.
    if ((entry->flags & DREVSOUNDCLASS_PRELOAD) && sound)
        drevSound_LoadBuffer(sound);
    drevSoundClass_Append(soundClass, mode, entry);
}

bool drevSoundClass_ReadFile(const char* path, drevSoundClassRec* soundClass)
{
    // Only a file that cannot be opened fails; bad lines are warned about and skipped.
    if (!stdTextFile_Open(path))
        return false;
    while (stdTextFile_ReadLine()) {
        stdTextFile_TokenizeString(stdTextFile_reader.lineBuffer);
        drevSoundClass_ReadLine(soundClass);
    }
    stdTextFile_Close();
    return true;
}

} // namespace

drevSoundClassRec* drevSoundClass_Load(const char* fileName)
{
    drevWorldRec* world = drevWorld_pLoading;
    // Without a world being loaded, or without a soundclass section that allocated the array,
    // nothing can be stored.
    if (!fileName || strcmp(fileName, "none") == 0 || !world || !world->aSoundClasses || !drevSoundClass_pHash)
        return nullptr;
    char name[DREVSOUNDCLASS_NAME_SIZE];
    // Truncates the name to the record's buffer size, so lookups and the stored key use the same
    // truncated name.
    snprintf(name, sizeof name, "%s", fileName);
    if (!drevWorld_AcceptName("Sound class", name))
        return nullptr;
    char path[DREVWORLD_PATH_SIZE];
    snprintf(path, sizeof path, "%s%c%s", "misc\\snd", '\\', name);
    // A class already loaded under this name is shared rather than read again.
    if (auto* found = (drevSoundClassRec*)stdHashTable_Find(drevSoundClass_pHash, name))
        return found;
    if (!drevWorld_RoomFor("sound class", name, world->numSoundClasses, world->sizeSoundClasses))
        return nullptr;
    drevSoundClassRec* soundClass = &world->aSoundClasses[world->numSoundClasses];
    memset(soundClass, 0, sizeof *soundClass);
    snprintf(soundClass->name, sizeof soundClass->name, "%s", name);
    // The record is filled in the next free slot but only counted and hashed on success; on
    // failure it is cleared so the slot is used by the next class.
    if (!drevSoundClass_ReadFile(path, soundClass)) {
        drevSoundClass_FreeEntries(soundClass);
        memset(soundClass, 0, sizeof *soundClass);
        return nullptr;
    }
    world->numSoundClasses++;
    stdHashTable_Insert(drevSoundClass_pHash, soundClass->name, soundClass);
    return soundClass;
}

// ---- The "soundclass" section and freeing -------------------------------------------

int drevSoundClass_LoadSection(drevWorldRec* world, int mode)
{
    // Only pass 0 reads the section; other passes report failure.
    if (mode != 0 || !world)
        return 0;
    int32_t count = 0;
    if (!drevWorld_ReadWorldCountLine("soundclasses", DREVWORLD_MAX_RESOURCES, &count))
        return 0;
    // An empty section leaves aSoundClasses null, so every later drevSoundClass_Load returns null.
    if (count <= 0)
        return 1;
    if (world->aSoundClasses) {
        STD_ERROR("A second soundclass section, line %d.\n", drevWorld_LineNumber());
        return 0;
    }
    int64_t size = count;
    if (drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER)
        size += DREVSOUNDCLASS_MULTI_EXTRA;
    world->aSoundClasses = (drevSoundClassRec*)drevWorld_AllocArray(size, sizeof(drevSoundClassRec));
    if (!world->aSoundClasses) {
        STD_ERROR("Memory error while reading soundclasses, line %d.\n", drevWorld_LineNumber());
        return 0;
    }
    world->sizeSoundClasses = (int32_t)size;
    world->numSoundClasses = 0;
    // Token 0 of each entry line is ignored and token 1 is the file name. Classes that fail to
    // load are skipped and the section still succeeds.
    while (drevWorld_NextEntryLine()) {
        if (stdTextFile_args.numTokens < 2)
            continue;
        char name[DREVSOUNDCLASS_NAME_SIZE];
        snprintf(name, sizeof name, "%s", stdTextFile_args.tokens[1].key);
        drevSoundClass_Load(name);
    }
    return 1;
}

void drevSoundClass_FreeWorldClasses(drevWorldRec* world)
{
    if (!world)
        return;
    for (int i = 0; i < world->numSoundClasses && world->aSoundClasses; i++) {
        drevSoundClassRec* soundClass = &world->aSoundClasses[i];
        // The name entry is removed only when it points at this record, so a class of the same
        // name held elsewhere keeps its entry.
        if (drevSoundClass_pHash && stdHashTable_Find(drevSoundClass_pHash, soundClass->name) == soundClass)
            stdHashTable_Remove(drevSoundClass_pHash, soundClass->name);
        drevSoundClass_FreeEntries(soundClass);
    }
    drevWorld_FreeBlock(world->aSoundClasses);
    world->aSoundClasses = nullptr;
    world->numSoundClasses = world->sizeSoundClasses = 0;
}

// ---- Playing ---------------------------------------------------------------------

int drevSoundClass_SetThingClass(drevThingRec* thing, drevSoundClassRec* soundClass)
{
    // Returns 1 only when the thing's class actually changed.
    if (!thing || thing->soundClass == soundClass)
        return 0;
    thing->soundClass = soundClass;
    return 1;
}

drevSoundChannel* drevSoundClass_PlayEntry(drevThingRec* thing, const drevSoundClassEntry* entry, float factor)
{
    if (!thing || !entry || !entry->sound)
        return nullptr;
    // With ONE_ANYWHERE, a null thing in the search matches the sound on any channel.
    // ONE_PER_THING is checked only when ONE_ANYWHERE is clear.
    if (entry->flags & DREVSOUNDCLASS_ONE_ANYWHERE) {
        if (drevSoundMixer_FindChannel(nullptr, entry->sound) >= 0)
            return nullptr;
    } else if ((entry->flags & DREVSOUNDCLASS_ONE_PER_THING) && drevSoundMixer_FindChannel(thing, entry->sound) >= 0) {
        return nullptr;
    }
    // The product may exceed the mixer's maximum; the mixer clamps it to 0 to 1.5.
    float volume = entry->volume * factor;
    // A positional entry is played at the thing's position and sector as they are now and does not
    // move with the thing; otherwise the mixer follows the thing.
    if (entry->flags & DREVSOUND_POS)
        return drevSoundMixer_PlaySoundPos(entry->sound, &thing->position, thing->sector, volume, entry->minDist,
                                           entry->maxDist, entry->flags);
    return drevSoundMixer_PlaySoundThing(entry->sound, thing, volume, entry->minDist, entry->maxDist, entry->flags);
}

namespace {

// The first entry of a thing's mode, or null when there is nothing to play.
const drevSoundClassEntry* drevSoundClass_First(const drevThingRec* thing, int mode)
{
    if (!thing || !thing->soundClass || mode < 0 || mode >= DREVSOUNDCLASS_NUM_MODES)
        return nullptr;
    return thing->soundClass->aModes[mode];
}

// Walks k links. A k past the end gives the first entry, and k of 0 or below gives the first entry
// too. Example: k = 5 in a 3-entry list runs off the end and returns first.
const drevSoundClassEntry* drevSoundClass_Nth(const drevSoundClassEntry* first, int k)
{
    const drevSoundClassEntry* e = first;
    for (; e && k > 0; k--)
        e = e->next;
    return e ? e : first;
}

} // namespace

// Scales r from 0 to 32767 onto 0 to n-1. Example: n = 3, r = 16000 gives x about 1.46, so index
// 1; r = 32767 gives x = 3, clamped to 2.
int drevSoundClass_RandomIndex(int n, int r)
{
    float x = (float)n * (float)r * (1.0f / 32767.0f);
    int k = (int)x;
    return k < n - 1 ? k : n - 1;
}

// Clamps selector times n into 0 to n-1, then takes one less, with 0 for results below 2. Example:
// n = 4, selector 0.6 gives x = 2.4, k = 2 and index 1; selector 0.9 gives k = 3 and index 2; a
// negative selector gives 0.
int drevSoundClass_IndexedIndex(int n, float selector)
{
    float x = (float)n * selector;
    int k = x >= 0.0f ? (x < (float)n ? (int)x : n) : 0;
    if (k > n - 1)
        k = n - 1;
    return k >= 2 ? k - 1 : 0;
}

drevSoundChannel* drevSoundClass_PlayModeScaled(drevThingRec* thing, int mode, float factor)
{
    return drevSoundClass_PlayEntry(thing, drevSoundClass_First(thing, mode), factor);
}

drevSoundChannel* drevSoundClass_PlayModeFirst(drevThingRec* thing, int mode)
{
    return drevSoundClass_PlayModeScaled(thing, mode, 1.0f);
}

namespace {

drevSoundChannel* PlayModeRandom(drevThingRec* thing, int mode)
{
    const drevSoundClassEntry* first = drevSoundClass_First(thing, mode);
    if (!first)
        return nullptr;
    // A single-entry list skips the random draw.
    int k = first->count > 1 ? drevSoundClass_RandomIndex((int)first->count, platRandom_Rand()) : 0;
    return drevSoundClass_PlayEntry(thing, drevSoundClass_Nth(first, k), 1.0f);
}

} // namespace

drevSoundChannel* drevSoundClass_PlayModeIndexed(drevThingRec* thing, int mode, float selector)
{
    const drevSoundClassEntry* first = drevSoundClass_First(thing, mode);
    if (!first)
        return nullptr;
    int k = first->count > 1 ? drevSoundClass_IndexedIndex((int)first->count, selector) : 0;
    return drevSoundClass_PlayEntry(thing, drevSoundClass_Nth(first, k), 1.0f);
}

void drevSoundClass_StopMode(drevThingRec* thing, int mode)
{
    // Stops only this thing's channels playing the first entry's sound; the sounds of other
    // entries in the mode keep playing.
    const drevSoundClassEntry* first = drevSoundClass_First(thing, mode);
    if (first && first->sound)
        drevSoundMixer_StopThingSounds(thing, first->sound);
}

// Tests reset drevSoundClass_calls from this copy.
constexpr drevSoundClassCalls drevSoundClass_defaultCalls = {
    .playModeRandom = PlayModeRandom,
};
drevSoundClassCalls drevSoundClass_calls = drevSoundClass_defaultCalls;

drevSoundChannel* drevSoundClass_PlayModeRandom(drevThingRec* thing, int mode)
{
    // Goes through the table so that a test's replacement takes effect for every caller.
    return drevSoundClass_calls.playModeRandom(thing, mode);
}
