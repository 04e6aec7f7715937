/*
 * Finds WAV sounds by name, keeps one record per sound in a world's sound array and in a name
 * hash, and holds playable buffers within a byte budget. A level's sounds section allocates one
 * record more than its count, and the last slot serves as a scratch record that is never hashed or
 * counted. Loading a record reads only the header. Buffers are filled on LoadBuffer or on the
 * first GetPlayBuffer, and a sweep frees unused buffers first when the budget would be passed. The
 * sweep gives each buffer a second chance and saves its position across calls, moving between the
 * current and the static world. Indexes carrying DREVWORLD_STATIC_INDEX refer to the static world.
 */
#include "Engine/drevSound.h"

#include <cstdio>
#include <cstring>

#include "Engine/drevState.h"
#include "General/stdByteIO.h"
#include "General/stdCore.h"
#include "General/stdHashTable.h"
#include "General/stdTextFile.h"
#include "World/drevWorld.h"

int drevSound_bStarted = 0;
// Holds the sum of dataSize over every record whose buffer is loaded. Unload and LoadBuffer keep
// it in step.
uint32_t drevSound_loadedBytes = 0;
// The sweep resumes from this record index in the world chosen by drevSound_sweepWorld, where 0
// means the current world and anything else the static world.
int32_t drevSound_sweepIndex = 0;
int32_t drevSound_sweepWorld = 0;

static stdHashTableRec* drevSound_pHash = nullptr;
// Folders are tried in this order and separated by ';'.
static const char drevSound_kFolders[] = "sound;voice";

int drevSound_Startup()
{
    // A second start is refused. If the hash cannot be made, the sound system is closed again, so
    // a failed start leaves nothing open.
    if (drevSound_bStarted || !stdSound_Open())
        return 0;
    drevSound_pHash = stdHashTable_New(DREVSOUND_HASH_SIZE);
    if (!drevSound_pHash) {
        stdSound_Close();
        return 0;
    }
    drevSound_bStarted = 1;
    return 1;
}

int drevSound_Shutdown()
{
    if (!drevSound_bStarted)
        return 0;
    stdSound_Close();
    stdHashTable_Free(drevSound_pHash);
    drevSound_pHash = nullptr;
    drevSound_bStarted = 0;
    return 1;
}

// ---- Files -------------------------------------------------------------------

namespace {

stdFile_t drevSound_OpenIn(const char* folder, size_t folderLen, const char* name)
{
    char path[DREVWORLD_PATH_SIZE];
    // The folder and the name are joined by a backslash. folderLen lets one segment of the folder
    // list be used without copying it.
    snprintf(path, sizeof path, "%.*s%c%s", (int)folderLen, folder, '\\', name);
    return stdPlatform_pHS->fileOpen(path, "rb");
}

// Opens the file from the first folder of "sound;voice" that has it. Names
// come from level and class files, so only plain names are opened.
stdFile_t drevSound_OpenFile(const char* name)
{
    // Without platform file calls, or for a rejected name, no file is opened and 0 is returned.
    if (!stdPlatform_pHS || !drevWorld_AcceptName("Sound", name))
        return 0;
    const char* folder = drevSound_kFolders;
    for (;;) {
        // The first pass takes "sound" (length 5). The next starts after the ';' and takes "voice"
        // up to the end, where no further ';' means it is the last folder.
        const char* end = strchr(folder, ';');
        size_t len = end ? (size_t)(end - folder) : strlen(folder);
        if (stdFile_t file = drevSound_OpenIn(folder, len, name))
            return file;
        if (!end)
            return 0;
        folder = end + 1;
    }
}

void drevSound_CloseFile(stdFile_t file)
{
    if (file)
        stdPlatform_pHS->fileClose(file);
}

// The data chunk must lie inside the file: a size that claims more than the
// file holds marks a damaged or cut file, which is refused whole rather
// than played short.
bool drevSound_DataFits(stdFile_t file, uint32_t dataOffset, const char* name)
{
    uint8_t field[4];
    long size = -1;
    // Reads the four bytes just before the data offset, which hold the chunk's claimed size, then
    // finds the file size by seeking to the end. Each step must succeed, and the file must reach
    // the offset.
    bool ok = dataOffset >= 4 && stdPlatform_pHS->fileSeek(file, (long)dataOffset - 4, 0) == 0 &&
              stdPlatform_pHS->fileRead(file, field, 4) == 4 && stdPlatform_pHS->fileSeek(file, 0, 2) == 0 &&
              (size = stdPlatform_pHS->fileTell(file)) >= (long)dataOffset;
    // The comparison is done in 64 bits, after the checks above ensured that size is at least the
    // offset. For example, a 1000-byte file with data at offset 44 accepts a claim of 956 bytes
    // and refuses 957.
    if (ok && stdByteReader(field, 4).U32() <= (uint64_t)size - dataOffset)
        return true;
    STD_WARNING("Sound %s: its data runs past the end of the file.\n", name);
    return false;
}

// Reads the WAV header into the record; false for anything not playable.
bool drevSound_ReadHeader(stdFile_t file, drevSoundRec* sound)
{
    int rate = 0, bits = 0, bStereo = 0, offset = 0;
    uint32_t size = stdSound_ParseWav(file, &rate, &bits, &bStereo, &offset);
    // The parser refuses rates below 1000 Hz, so the length's division by
    // whole kilohertz below never divides by zero.
    if (size == 0 || rate < 1000 || (bits != 8 && bits != 16)) {
        STD_WARNING("Sound %s: no WAV of 1 or 2 channels of 8 or 16 bits at 1000 Hz or more; refused.\n", sound->name);
        return false;
    }
    if (!drevSound_DataFits(file, (uint32_t)offset, sound->name))
        return false;
    sound->dataSize = size;
    sound->sampleRate = (uint32_t)rate;
    sound->bitsPerSample = (uint32_t)bits;
    sound->bStereo = bStereo;
    sound->dataOffset = (uint32_t)offset;
    // Bytes are divided by whole kilohertz, then halved for 16-bit samples and for stereo. For
    // example, 88200 bytes at 22050 Hz, 16-bit stereo: 88200 / 22 = 4009, then 2004, then 1002 ms.
    uint32_t length = size / (sound->sampleRate / 1000);
    if (bits == 16)
        length >>= 1;
    if (bStereo)
        length >>= 1;
    sound->lengthMs = length;
    sound->flags = 0;
    // Marking the record as recently used lets a freshly read sound survive its first sweep.
    sound->bRecentlyUsed = 1;
    return true;
}

// Locks the whole buffer and reads the samples into it.
bool drevSound_FillBuffer(stdFile_t file, stdSoundBuffer* buffer, uint32_t dataOffset, uint32_t dataSize)
{
    if (stdPlatform_pHS->fileSeek(file, (long)dataOffset, 0) != 0)
        return false;
    int locked = 0;
    // The lock asks for the whole data size, and the read fills only as many bytes as were locked.
    // Unlocking passes the bytes actually read, so a short read is still unlocked.
    void* data = stdSound_BufferLock(buffer, (int)dataSize, &locked);
    if (!data)
        return false;
    size_t got = stdPlatform_pHS->fileRead(file, data, (size_t)locked);
    return stdSound_BufferUnlock(buffer, data, (int)got) != 0;
}

// ---- Buffers -----------------------------------------------------------------

void drevSound_Unload(drevSoundRec* sound)
{
    // Only loaded records are released. Subtracting their size keeps drevSound_loadedBytes equal
    // to the loaded total.
    if (!(sound->flags & DREVSOUND_LOADED))
        return;
    stdSound_BufferRelease(sound->buffer);
    sound->buffer = nullptr;
    sound->flags &= ~DREVSOUND_LOADED;
    drevSound_loadedBytes -= sound->dataSize;
}

} // namespace

int drevSound_LoadBuffer(drevSoundRec* sound)
{
    // An already loaded record returns 0 here, so callers test the loaded flag first.
    if (!sound || (sound->flags & DREVSOUND_LOADED))
        return 0;
    // The sweep asks for the sound's size plus DREVSOUND_SWEEP_EXTRA. The buffer is created even
    // if the sweep freed less than that.
    if (drevSound_loadedBytes + sound->dataSize > DREVSOUND_BUDGET)
        drevSound_FreeBufferMemory(sound->dataSize + DREVSOUND_SWEEP_EXTRA);
    stdSoundBuffer* buffer =
        stdSound_BufferCreate(sound->bStereo, (int)sound->sampleRate, (int)sound->bitsPerSample, (int)sound->dataSize);
    if (!buffer)
        return 0;
    sound->buffer = buffer;
    // The size is counted before the file is read. On any failure below, the buffer is released
    // and the count is taken back.
    drevSound_loadedBytes += sound->dataSize;
    stdFile_t file = drevSound_OpenFile(sound->name);
    if (file && drevSound_FillBuffer(file, buffer, sound->dataOffset, sound->dataSize)) {
        sound->flags |= DREVSOUND_LOADED;
        drevSound_CloseFile(file);
        return 1;
    }
    drevSound_CloseFile(file);
    stdSound_BufferRelease(buffer);
    sound->buffer = nullptr;
    drevSound_loadedBytes -= sound->dataSize;
    return 0;
}

stdSoundBuffer* drevSound_GetPlayBuffer(drevSoundRec* sound)
{
    // Loads the buffer on demand and marks the record as used for the sweep. The caller gets a
    // duplicate, and the record keeps its own buffer.
    if (!sound)
        return nullptr;
    if (!(sound->flags & DREVSOUND_LOADED) && !drevSound_LoadBuffer(sound))
        return nullptr;
    sound->bRecentlyUsed = 1;
    return stdSound_BufferDuplicate(sound->buffer);
}

namespace {

drevWorldRec* drevSound_SweepWorld(int selector)
{
    return selector ? drevMain_pStaticWorld : drevMain_pCurrentWorld;
}

// One record of the sweep: true when it was unloaded, adding its size.
bool drevSound_SweepRecord(drevSoundRec* sound, uint32_t* freed)
{
    // A record that is not loaded, still in use or playing is passed over. A recently used one
    // only loses its mark, and the next sweep that reaches it unloads it.
    if (!(sound->flags & DREVSOUND_LOADED) || sound->useCount != 0 || stdSound_BufferIsPlaying(sound->buffer, nullptr) != 0)
        return false;
    if (sound->bRecentlyUsed) {
        sound->bRecentlyUsed = 0;
        return false;
    }
    *freed += sound->dataSize;
    drevSound_Unload(sound);
    return true;
}

} // namespace

void drevSound_FreeBufferMemory(uint32_t bytesWanted)
{
    // A saved static-world selector falls back to the current world when no static world exists.
    int selector = drevSound_sweepWorld;
    if (selector != 0 && !drevMain_pStaticWorld)
        selector = 0;
    int32_t index = drevSound_sweepIndex;
    uint32_t freed = 0;
    // Each pass scans one world and then switches world. After the first pass the index restarts
    // at 0, so the third pass goes over the starting world again from its start. For example, with
    // 10000 bytes wanted and records freeing 6000 and then 5000, the sweep stops after the second
    // and saves the position just past it.
    for (int pass = 0; pass < 3; pass++) {
        drevWorldRec* world = drevSound_SweepWorld(selector);
        for (; world && world->aSounds && index < world->numSounds; index++) {
            // The saved position changes only when enough has been freed. If the sweep never
            // reaches the amount, the next sweep starts where this one did.
            if (!drevSound_SweepRecord(&world->aSounds[index], &freed) || freed < bytesWanted)
                continue;
            drevSound_sweepIndex = index + 1;
            drevSound_sweepWorld = selector;
            return;
        }
        // Without a static world its pass finds nothing.
        selector ^= 1;
        index = 0;
    }
}

// ---- Records -----------------------------------------------------------------

namespace {

drevWorldRec* drevSound_LoadingWorld() { return drevWorld_pLoading; }

// The scratch record, made ready for a new file; null when busy or absent.
drevSoundRec* drevSound_TakeScratch(drevWorldRec* world)
{
    // The scratch record is the last slot. It is refused while in use or playing, otherwise its
    // buffer is released and the record zeroed. Its index carries no static bit, and GetByIndex,
    // which stops at numSounds, never reaches it.
    if (!world || !world->aSounds || world->sizeSounds <= 0)
        return nullptr;
    drevSoundRec* sound = &world->aSounds[world->sizeSounds - 1];
    if (sound->useCount != 0)
        return nullptr;
    if ((sound->flags & DREVSOUND_LOADED) && stdSound_BufferIsPlaying(sound->buffer, nullptr) != 0)
        return nullptr;
    drevSound_Unload(sound);
    memset(sound, 0, sizeof *sound);
    sound->index = (uint32_t)(world->sizeSounds - 1);
    return sound;
}

drevSoundRec* drevSound_TakeNext(drevWorldRec* world, const char* name)
{
    // The last slot is the scratch record's.
    if (!world || !world->aSounds)
        return nullptr;
    // Room is checked against one fewer than the array size, so normal records never take the
    // scratch slot. The slot counts as taken only when LoadEx raises numSounds.
    if (!drevWorld_RoomFor("sound", name, world->numSounds, world->sizeSounds - 1))
        return nullptr;
    drevSoundRec* sound = &world->aSounds[world->numSounds];
    memset(sound, 0, sizeof *sound);
    sound->index = (uint32_t)world->numSounds;
    if (world->flags & DREVWORLD_STATIC)
        sound->index |= DREVWORLD_STATIC_INDEX;
    return sound;
}

drevSoundRec* drevSound_LoadEx(const char* name, int bPreload, bool bScratch)
{
    if (!drevSound_bStarted || !name || strcmp(name, "none") == 0)
        return nullptr;
    // Only normal loads look up the hash. A scratch load always reads the file again.
    if (!bScratch) {
        if (auto* found = (drevSoundRec*)stdHashTable_Find(drevSound_pHash, name)) {
            if (bPreload && !(found->flags & DREVSOUND_LOADED))
                drevSound_LoadBuffer(found);
            return found;
        }
    }
    stdFile_t file = drevSound_OpenFile(name);
    if (!file)
        return nullptr;
    drevWorldRec* world = drevSound_LoadingWorld();
    drevSoundRec* sound = bScratch ? drevSound_TakeScratch(world) : drevSound_TakeNext(world, name);
    if (!sound) {
        drevSound_CloseFile(file);
        return nullptr;
    }
    // The name is copied before the header is read because the header's warnings print it.
    snprintf(sound->name, sizeof sound->name, "%s", name);
    bool ok = drevSound_ReadHeader(file, sound);
    drevSound_CloseFile(file);
    // A failed header leaves the record zeroed but with its index kept, and numSounds is not
    // raised, so the slot is reused by the next load.
    if (!ok) {
        uint32_t index = sound->index;
        memset(sound, 0, sizeof *sound);
        sound->index = index;
        return nullptr;
    }
    // A scratch record is filled at once and returned only when its buffer loaded. It is never
    // hashed or counted.
    if (bScratch)
        return drevSound_LoadBuffer(sound) ? sound : nullptr;
    // The hash key is the record's own name storage, so each entry must be removed before its
    // record is freed, as FreeWorldSounds does.
    stdHashTable_Insert(drevSound_pHash, sound->name, sound);
    world->numSounds++;
    return sound;
}

} // namespace

drevSoundRec* drevSound_Load(const char* name, int bPreload) { return drevSound_LoadEx(name, bPreload, false); }

drevSoundRec* drevSound_LoadScratch(const char* name) { return drevSound_LoadEx(name, 1, true); }

drevSoundRec* drevSound_GetByIndex(int index)
{
    drevWorldRec* world = drevMain_pCurrentWorld;
    // A non-negative index with the static bit selects the static world, and the bit is removed.
    // Negative indexes are refused.
    if (index >= 0 && (index & DREVWORLD_STATIC_INDEX)) {
        world = drevMain_pStaticWorld;
        index &= ~DREVWORLD_STATIC_INDEX;
    }
    if (index < 0 || !world || !world->aSounds || index >= world->numSounds)
        return nullptr;
    return &world->aSounds[index];
}

// ---- The "sounds" section -----------------------------------------------------

int drevSound_LoadSoundsSection(drevWorldRec* world, int mode)
{
    // Only mode 0 loads anything. A count line that fails to read frees the world's sounds, while
    // a count of 0 succeeds without any array.
    if (mode != 0 || !world)
        return 0;
    drevWorld_ReportProgress(0.0f);
    int32_t count = 0;
    if (!drevWorld_ReadWorldCountLine("sounds", DREVWORLD_MAX_RESOURCES, &count)) {
        drevSound_FreeWorldSounds(world);
        return 0;
    }
    if (count == 0)
        return 1;
    if (world->aSounds) {
        STD_ERROR("A second sounds section, line %d.\n", drevWorld_LineNumber());
        return 0;
    }
    // The extra slot is for the scratch record.
    world->aSounds = (drevSoundRec*)drevWorld_AllocArray((int64_t)count + 1, sizeof(drevSoundRec));
    if (!world->aSounds)
        return 0;
    world->sizeSounds = count + 1;
    world->numSounds = 0;
    // Every entry line is read even when the sound system is not started, but sounds are loaded
    // only when it is. A second token on the line asks for preloading.
    while (drevWorld_NextEntryLine()) {
        if (drevSound_bStarted)
            drevSound_Load(stdTextFile_args.tokens[0].key, stdTextFile_args.numTokens > 1);
    }
    return 1;
}

void drevSound_FreeWorldSounds(drevWorldRec* world)
{
    if (!world)
        return;
    if (world->aSounds) {
        // A hash entry is removed only when it maps to this very record, so a record of the same
        // name in another world keeps its entry. The scratch slot is unloaded after the loop.
        for (int i = 0; i < world->numSounds; i++) {
            drevSoundRec* sound = &world->aSounds[i];
            drevSound_Unload(sound);
            if (drevSound_pHash && stdHashTable_Find(drevSound_pHash, sound->name) == sound)
                stdHashTable_Remove(drevSound_pHash, sound->name);
        }
        drevSound_Unload(&world->aSounds[world->sizeSounds - 1]);
    }
    drevWorld_FreeBlock(world->aSounds);
    world->aSounds = nullptr;
    world->numSounds = world->sizeSounds = 0;
}

// ---- The console's message sound ------------------------------------------------

stdSoundBuffer* drevSound_LoadStandalone(const char* fileName)
{
    // Searches only the "sound" folder and parses the header into a temporary record. The buffer
    // is not counted in drevSound_loadedBytes and is not held by any record.
    if (!fileName || !stdPlatform_pHS || !drevWorld_AcceptName("Sound", fileName))
        return nullptr;
    stdFile_t file = drevSound_OpenIn("sound", 5, fileName);
    if (!file)
        return nullptr;
    drevSoundRec header{};
    snprintf(header.name, sizeof header.name, "%s", fileName);
    stdSoundBuffer* buffer = nullptr;
    if (drevSound_ReadHeader(file, &header))
        buffer = stdSound_BufferCreate(header.bStereo, (int)header.sampleRate, (int)header.bitsPerSample,
                                       (int)header.dataSize);
    if (buffer && !drevSound_FillBuffer(file, buffer, header.dataOffset, header.dataSize)) {
        stdSound_BufferRelease(buffer);
        buffer = nullptr;
    }
    drevSound_CloseFile(file);
    return buffer;
}

// A null record gives -1. The index returned may carry the static bit.
int32_t drevSound_GetIndex(const drevSoundRec* sound) { return sound ? (int32_t)sound->index : -1; }

// A null record gives 0.
uint32_t drevSound_GetLengthMs(const drevSoundRec* sound) { return sound ? sound->lengthMs : 0; }
