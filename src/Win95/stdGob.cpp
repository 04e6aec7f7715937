// GOB archives: the directory is read once into memory with a hash of the
// names; files inside are read through the archive's one handle, which the
// module reaches only through its own copy of the hook table, taken before the
// search path redirects the table's file slots.
#include "Win95/stdGob.h"

#include "General/stdByteIO.h"
#include "General/stdHashTable.h"
#include "General/stdUtil.h"

#include <cstring>

// The hook table copied at startup. Every file, memory and error call in this module goes through
// this copy, so later changes to the caller's table do not reach archives that are already loaded.
static stdPlatformHooks stdGob_hooks;
// Load and LoadEntries refuse to work while this is 0. Shutdown clears it but leaves loaded
// archives and the copied hooks as they are.
static int stdGob_bStarted;
// The lowered name of the last open, kept between calls.
static char stdGob_aNameBuf[128];

void stdGob_Startup(stdPlatformHooks* hooks)
{
    stdGob_hooks = *hooks;
    stdGob_bStarted = 1;
}

void stdGob_Shutdown() { stdGob_bStarted = 0; }

// ---------------------------------------------------------------- loading

namespace {

// A zero size is raised to one byte, so a directory of 0 entries still gets a non-null block and
// does not fail the null checks in ReadDirectory.
void* stdGob_Alloc(size_t size) { return stdGob_hooks.alloc(size ? size : 1); }

void stdGob_FreeBlock(void* block)
{
    // Skipping null lets ReleaseContents run on an archive that a failed load left only partly
    // built.
    if (block)
        stdGob_hooks.free(block);
}

// Frees everything an archive holds and closes its file; the record stays.
void stdGob_ReleaseContents(stdGobArchive* archive)
{
    if (archive->nameTable)
        stdHashTable_Free(archive->nameTable);
    stdGob_FreeBlock(archive->entries);
    stdGob_FreeBlock(archive->slots);
    if (archive->fileHandle)
        stdGob_hooks.fileClose(archive->fileHandle);
    // The fields are reset so that a second release, or Free after a failed load, finds nothing
    // left to free or close.
    archive->nameTable = nullptr;
    archive->entries = nullptr;
    archive->slots = nullptr;
    archive->fileHandle = 0;
    archive->numEntries = 0;
    archive->numSlots = 0;
    archive->lastUser = nullptr;
}

// Reads exactly size bytes at an absolute position of the archive file.
bool stdGob_ReadAt(stdFile_t handle, long at, void* buffer, size_t size)
{
    // Origin 0 counts from the start of the file, as the other seek calls in this module use it. A
    // failed seek stops the read.
    if (stdGob_hooks.fileSeek(handle, at, 0) != 0)
        return false;
    // A short read counts as a failure, so callers never parse a buffer that was only partly
    // filled.
    return stdGob_hooks.fileRead(handle, buffer, size) == size;
}

// The real length of the archive file, -1 when it cannot be measured.
long stdGob_MeasureFile(stdFile_t handle)
{
    // Seeks to the end and takes the position there as the size, then rewinds so the header read
    // starts from a known place.
    if (stdGob_hooks.fileSeek(handle, 0, 2) != 0)
        return -1;
    long size = stdGob_hooks.fileTell(handle);
    if (stdGob_hooks.fileSeek(handle, 0, 0) != 0)
        return -1;
    return size;
}

// Checks the header: four signature bytes, a version that must equal STDGOB_VERSION, then the
// directory offset. The offset is only handed back here; ReadDirectory checks it against the file.
// Each failure is reported and returns 0.
int stdGob_ReadHeader(stdGobArchive* archive, long fileSize, uint32_t* dirOffset)
{
    uint8_t header[STDGOB_HEADER_SIZE];
    // A file shorter than the header is rejected before anything is read.
    if (fileSize < (long)sizeof header || !stdGob_ReadAt(archive->fileHandle, 0, header, sizeof header)) {
        stdCore_Report(stdGob_hooks.printError, __FILE__, __LINE__, "Error: Short header in gob file %s.\n",
                       archive->fileName);
        return 0;
    }
    stdByteReader in(header, sizeof header);
    char signature[4];
    in.Bytes(signature, 4);
    int32_t version = in.S32();
    *dirOffset = in.U32();
    if (memcmp(signature, "GOB ", 4) != 0) {
        stdCore_Report(stdGob_hooks.printError, __FILE__, __LINE__, "Error: Bad signature in header of gob file.\n");
        return 0;
    }
    if (version != (int32_t)STDGOB_VERSION) {
        stdCore_Report(stdGob_hooks.printError, __FILE__, __LINE__, "Error: Bad version %d for gob file\n", version);
        return 0;
    }
    return 1;
}

// Reads the entry count and the entries, each checked against the file.
int stdGob_ReadDirectory(stdGobArchive* archive, long fileSize, uint32_t dirOffset)
{
    // The bounds are computed in 64 bits so that an offset near the top of the 32-bit range cannot
    // wrap. For example, 0xFFFFFFFE + 4 would become 2 in 32 bits.
    const uint64_t size = (uint64_t)fileSize;
    uint8_t countBytes[4];
    if ((uint64_t)dirOffset + 4 > size || !stdGob_ReadAt(archive->fileHandle, (long)dirOffset, countBytes, 4)) {
        stdCore_Report(stdGob_hooks.printError, __FILE__, __LINE__,
                       "Error: Directory offset %u lies outside gob file %s.\n", dirOffset, archive->fileName);
        return 0;
    }
    stdByteReader countIn(countBytes, 4);
    const uint32_t count = countIn.U32();
    // Example: 3 entries take 3 * 136 = 408 bytes, so the file must hold at least dirOffset + 4 +
    // 408 bytes.
    const uint64_t dirBytes = (uint64_t)count * STDGOB_ENTRY_SIZE;
    if ((uint64_t)dirOffset + 4 + dirBytes > size) {
        stdCore_Report(stdGob_hooks.printError, __FILE__, __LINE__,
                       "Error: Directory of %u entries does not fit in gob file %s.\n", count, archive->fileName);
        return 0;
    }

    // All three allocations are tried before any is checked. raw is freed below, and the caller's
    // ReleaseContents frees the entries and the table if the load fails.
    uint8_t* raw = static_cast<uint8_t*>(stdGob_Alloc((size_t)dirBytes));
    archive->entries = static_cast<stdGobEntry*>(stdGob_Alloc((size_t)count * sizeof(stdGobEntry)));
    archive->nameTable = stdHashTable_New(1024);
    int ok = raw && archive->entries && archive->nameTable &&
             stdGob_hooks.fileRead(archive->fileHandle, raw, (size_t)dirBytes) == dirBytes;
    if (!ok)
        stdCore_Report(stdGob_hooks.printError, __FILE__, __LINE__, "Error: Cannot read the directory of gob file %s.\n",
                       archive->fileName);

    // After a failure the reader gets length 0 and the loop below does not run.
    stdByteReader in(raw, ok ? (size_t)dirBytes : 0);
    for (uint32_t i = 0; ok && i < count; i++) {
        stdGobEntry* entry = &archive->entries[i];
        entry->fileOffset = in.U32();
        entry->fileSize = in.U32();
        in.FixedString(entry->fileName, STDGOB_NAME_SIZE, sizeof entry->fileName);
        // Each entry's data range is checked in 64 bits against the real file size, so later reads
        // never seek past the file for any entry that was accepted.
        if ((uint64_t)entry->fileOffset + entry->fileSize > size) {
            stdCore_Report(stdGob_hooks.printError, __FILE__, __LINE__,
                           "Error: Entry %u of gob file %s lies outside the file.\n", i, archive->fileName);
            ok = 0;
        } else if (!stdHashTable_Find(archive->nameTable, entry->fileName) &&
                   !stdHashTable_Insert(archive->nameTable, entry->fileName, entry)) {
            ok = 0; // out of memory; the first of two equal names stays the one found
        }
        // Counts the entries parsed so far, including one that has just failed, so the count
        // reflects how far the parse got.
        archive->numEntries = i + 1;
    }
    stdGob_FreeBlock(raw);
    // The load also fails if the reader reports a problem after the loop.
    return ok && in.Ok();
}

} // namespace

// Fills a record supplied by the caller: it opens the file, allocates numSlots zeroed open-file
// slots, measures the file, then reads the header and the directory. Any failure releases what was
// taken and returns 0. The record itself stays with the caller.
int stdGob_LoadEntries(stdGobArchive* archive, const char* path, int numSlots, int)
{
    if (!stdGob_bStarted || !archive || !path || numSlots <= 0)
        return 0;
    // Zeroing first makes every pointer null, so ReleaseContents is correct at any later failure
    // point. It also keeps fileName terminated, because strncpy copies at most 127 bytes into it.
    memset(archive, 0, sizeof *archive);
    strncpy(archive->fileName, path, sizeof archive->fileName - 1);
    archive->numSlots = numSlots;

    // Read-only: archives on read-only media must still open.
    archive->fileHandle = stdGob_hooks.fileOpen(path, "rb");
    if (!archive->fileHandle)
        return 0;
    archive->slots = static_cast<stdGobFile*>(stdGob_Alloc((size_t)numSlots * sizeof(stdGobFile)));
    if (!archive->slots) {
        stdGob_ReleaseContents(archive);
        return 0;
    }
    memset(archive->slots, 0, (size_t)numSlots * sizeof(stdGobFile));

    const long fileSize = stdGob_MeasureFile(archive->fileHandle);
    uint32_t dirOffset = 0;
    if (fileSize < 0 || !stdGob_ReadHeader(archive, fileSize, &dirOffset) ||
        !stdGob_ReadDirectory(archive, fileSize, dirOffset)) {
        stdGob_ReleaseContents(archive);
        return 0;
    }
    return 1;
}

// The record is freed here on failure because LoadEntries releases only its contents.
stdGobArchive* stdGob_Load(const char* path, int numSlots, int bMapped)
{
    if (!stdGob_bStarted)
        return nullptr;
    stdGobArchive* archive = static_cast<stdGobArchive*>(stdGob_Alloc(sizeof(stdGobArchive)));
    if (!archive)
        return nullptr;
    if (!stdGob_LoadEntries(archive, path, numSlots, bMapped)) {
        stdGob_hooks.free(archive);
        return nullptr;
    }
    return archive;
}

void stdGob_Free(stdGobArchive* archive)
{
    if (!archive)
        return;
    // The file handle is closed together with the tables and slots before the record itself is
    // freed.
    stdGob_ReleaseContents(archive);
    stdGob_hooks.free(archive);
}

// Drops only the directory and the name table. The file handle and the slot array stay, and
// FileOpen returns null afterwards because nameTable is null.
void stdGob_Unload(stdGobArchive* archive)
{
    if (!archive)
        return;
    if (archive->nameTable)
        stdHashTable_Free(archive->nameTable);
    stdGob_FreeBlock(archive->entries);
    archive->nameTable = nullptr;
    archive->entries = nullptr;
    archive->numEntries = 0;
    // Open files pointed into the directory just freed.
    for (int i = 0; i < archive->numSlots; i++)
        archive->slots[i].isUsed = 0;
    // With no owner recorded, the next read on any slot seeks again.
    archive->lastUser = nullptr;
}

// ---------------------------------------------------------------- open files

stdGobFile* stdGob_FileOpen(stdGobArchive* archive, const char* name)
{
    if (!archive || !name || !archive->nameTable)
        return nullptr;
    // The query is lowered into the static buffer before lookup, and names longer than 127 bytes
    // are cut. The stored names are used exactly as they appear in the directory, so only names
    // stored in lower case can be found.
    strncpy(stdGob_aNameBuf, name, sizeof stdGob_aNameBuf - 1);
    stdGob_aNameBuf[sizeof stdGob_aNameBuf - 1] = 0;
    stdUtil_ToLower(stdGob_aNameBuf);
    stdGobEntry* entry = static_cast<stdGobEntry*>(stdHashTable_Find(archive->nameTable, stdGob_aNameBuf));
    if (!entry)
        return nullptr;
    // The first free slot is taken. When all numSlots are in use the open returns null even though
    // the name exists.
    for (int i = 0; i < archive->numSlots; i++) {
        stdGobFile* file = &archive->slots[i];
        if (!file->isUsed) {
            file->isUsed = 1;
            file->archive = archive;
            file->entry = entry;
            file->position = 0;
            return file;
        }
    }
    return nullptr;
}

namespace {

// Every public call below checks this first, so a closed slot or a slot whose directory was
// unloaded answers as not open.
bool stdGob_IsOpen(const stdGobFile* file) { return file && file->isUsed && file->archive && file->entry; }

} // namespace

void stdGob_FileClose(stdGobFile* file)
{
    if (!file)
        return;
    // If the closing file owned the handle position, clearing the owner makes the slot's next user
    // seek instead of trusting a stale position.
    if (file->archive && file->archive->lastUser == file)
        file->archive->lastUser = nullptr;
    file->isUsed = 0;
}

int stdGob_FileSeek(stdGobFile* file, long offset, int origin)
{
    if (!stdGob_IsOpen(file))
        return 0;
    long base;
    // The origins are start, current position and end of the entry's data. Any other value fails
    // and leaves the position unchanged.
    switch (origin) {
    case 0: base = 0; break;
    case 1: base = file->position; break;
    case 2: base = (long)file->entry->fileSize; break;
    default: return 0;
    }
    long target;
    // The target may lie past the entry's end; reads there return 0 and Eof reports 1. Example: at
    // position 10, seeking -11 from the current position gives -1, so the call fails.
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        return 0;
    file->position = target;
    // The handle itself is not moved here. Dropping ownership makes the next read seek to the new
    // position.
    if (file->archive->lastUser == file)
        file->archive->lastUser = nullptr;
    return 1;
}

long stdGob_FileTell(stdGobFile* file) { return stdGob_IsOpen(file) ? file->position : -1; }

int stdGob_FileEof(stdGobFile* file)
{
    if (!stdGob_IsOpen(file))
        return 1;
    // An invalid file reports end of file above, so read loops stop on it.
    return file->position >= (long)file->entry->fileSize;
}

namespace {

// Bytes of the entry after the position, 0 at or beyond its end.
long stdGob_BytesLeft(const stdGobFile* file)
{
    // Example: an entry of 100 bytes read up to position 120 gives -20, which becomes 0.
    long left = (long)file->entry->fileSize - file->position;
    return left > 0 ? left : 0;
}

// Puts the shared handle at this file's position unless it is already there.
bool stdGob_PositionHandle(stdGobFile* file)
{
    stdGobArchive* archive = file->archive;
    if (archive->lastUser == file)
        return true;
    // The owner is cleared before the seek, so a failed seek leaves no owner and the next read
    // tries again.
    archive->lastUser = nullptr;
    // Example: an entry whose data starts at 4096, with position 10, seeks to 4106.
    if (stdGob_hooks.fileSeek(archive->fileHandle, (long)file->entry->fileOffset + file->position, 0) != 0)
        return false;
    archive->lastUser = file;
    return true;
}

} // namespace

size_t stdGob_FileRead(stdGobFile* file, void* buffer, size_t n)
{
    if (!stdGob_IsOpen(file) || !buffer)
        return 0;
    // The count is clamped to what is left of the entry, so a read never runs into the data of the
    // next entry.
    const size_t left = (size_t)stdGob_BytesLeft(file);
    const size_t want = n < left ? n : left;
    if (want == 0 || !stdGob_PositionHandle(file))
        return 0;
    size_t got = stdGob_hooks.fileRead(file->archive->fileHandle, buffer, want);
    // A hook that reports more than it was asked for is capped, so position never moves past the
    // bytes requested.
    if (got > want)
        got = want;
    // After a short read the handle's place is unknown, so the next read must seek.
    if (got < want)
        file->archive->lastUser = nullptr;
    file->position += (long)got;
    return got;
}

namespace {

// Advances past a line just read. A line cut short by a zero byte (or by a
// read failure) hides how far the handle went, so ask the handle; without an
// answer the next read re-seeks and an empty line ends the text.
bool stdGob_AdvancePastLine(stdGobFile* file, size_t textBytes, size_t unitBytes, bool complete)
{
    if (complete) {
        file->position += (long)textBytes;
        return true;
    }
    stdGobArchive* archive = file->archive;
    const long start = (long)file->entry->fileOffset + file->position;
    const long consumed = stdGob_hooks.fileTell(archive->fileHandle) - start;
    // The handle's movement is trusted only if it covers at least one character and stays inside
    // the entry. For example, a 10-byte line cut at byte 4 by a zero byte may report 10 consumed.
    if (consumed >= (long)unitBytes && consumed <= stdGob_BytesLeft(file)) {
        file->position += consumed;
        return true;
    }
    archive->lastUser = nullptr;
    file->position += (long)textBytes;
    // Returns false only when nothing was read, which ends the text for the caller.
    return textBytes != 0;
}

} // namespace

char* stdGob_FileGets(stdGobFile* file, char* buffer, int n)
{
    if (!stdGob_IsOpen(file) || !buffer || n <= 0)
        return nullptr;
    const long left = stdGob_BytesLeft(file);
    if (left <= 0)
        return nullptr;
    // Never read past the entry, never write past the caller's buffer.
    const int bound = left + 1 < (long)n ? (int)(left + 1) : n;
    // A bound under 2 leaves no room for one character and its terminator. Example: 5 bytes left
    // and n of 80 gives a bound of 6, so at most 5 bytes are read.
    if (bound < 2 || !stdGob_PositionHandle(file))
        return nullptr;
    if (!stdGob_hooks.fileGets(file->archive->fileHandle, buffer, bound)) {
        file->archive->lastUser = nullptr;
        return nullptr;
    }
    // The terminator is forced at the last place the hook was allowed to fill.
    buffer[bound - 1] = 0;
    const size_t len = strlen(buffer);
    // A line is complete when it filled the bound or ends in a newline. A shorter line without a
    // newline was cut by a zero byte, so the handle is asked how far it went.
    const bool complete = len == (size_t)bound - 1 || (len > 0 && buffer[len - 1] == '\n');
    return stdGob_AdvancePastLine(file, len, 1, complete) ? buffer : nullptr;
}

char16_t* stdGob_FileGetws(stdGobFile* file, char16_t* buffer, int n)
{
    if (!stdGob_IsOpen(file) || !buffer || n <= 0)
        return nullptr;
    const long left = stdGob_BytesLeft(file);
    if (left <= 0)
        return nullptr;
    // left counts bytes at two per character. Example: 7 bytes left gives 3 characters plus the
    // terminator, a bound of 4, and the odd byte is never read.
    const int bound = left / 2 + 1 < (long)n ? (int)(left / 2 + 1) : n;
    if (bound < 2 || !stdGob_PositionHandle(file))
        return nullptr;
    if (!stdGob_hooks.fileGetws(file->archive->fileHandle, buffer, bound)) {
        file->archive->lastUser = nullptr;
        return nullptr;
    }
    buffer[bound - 1] = 0;
    size_t len = 0;
    // The length is counted by hand because the buffer holds 16-bit characters.
    while (buffer[len])
        len++;
    const bool complete = len == (size_t)bound - 1 || (len > 0 && buffer[len - 1] == u'\n');
    return stdGob_AdvancePastLine(file, len * 2, 2, complete) ? buffer : nullptr;
}
