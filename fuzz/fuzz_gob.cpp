// Fuzzes GOB directory loading and every kind of read inside its entries. The
// input is served as the archive file by an in-memory file layer installed in
// the hook table the archive module copies at start-up.
#include "General/stdCore.h"
#include "Win95/stdGob.h"
#include "fuzzSupport.h"

#include <cstring>
#include <vector>

namespace {

// The current input, set before each load; every MemFile handle reads these same bytes.
const uint8_t* gData;
size_t gSize;

// Per-handle state: a cursor into gData and an end flag; the handle itself is this object's
// pointer cast to stdFile_t.
struct MemFile {
    size_t pos;
    bool eof;
};

MemFile* AsFile(stdFile_t h) { return reinterpret_cast<MemFile*>(h); }

// Only modes starting with 'r' open; any other mode returns the 0 handle as a failure.
stdFile_t MemOpen(const char*, const char* mode)
{
    if (mode[0] != 'r')
        return 0;
    return reinterpret_cast<stdFile_t>(new MemFile{0, false});
}

int MemClose(stdFile_t h)
{
    delete AsFile(h);
    return 0;
}

// Copies what is left from pos, up to size bytes, and sets eof on a short read, for example gSize
// 10, pos 8, size 5 gives n = 2 and eof.
size_t MemRead(stdFile_t h, void* buffer, size_t size)
{
    MemFile* f = AsFile(h);
    // pos can lie past the end after a seek, so the remaining count clamps to zero instead of
    // wrapping.
    size_t left = f->pos < gSize ? gSize - f->pos : 0;
    size_t n = size < left ? size : left;
    if (n)
        memcpy(buffer, gData + f->pos, n);
    f->pos += n;
    if (n < size)
        f->eof = true;
    return n;
}

// Behaves like fgets: stops after a newline or size-1 bytes and always terminates; returns null
// and sets eof when nothing is left.
char* MemGets(stdFile_t h, char* buffer, int size)
{
    MemFile* f = AsFile(h);
    if (size <= 0 || f->pos >= gSize) {
        f->eof = true;
        return nullptr;
    }
    int n = 0;
    while (n < size - 1 && f->pos < gSize) {
        char c = (char)gData[f->pos++];
        buffer[n++] = c;
        if (c == '\n')
            break;
    }
    buffer[n] = 0;
    return buffer;
}

// Reads little-endian 16-bit units up to a newline or count-1 units; a trailing odd byte is never
// read, and reading none (also when count is 1 or less) returns null with eof.
char16_t* MemGetws(stdFile_t h, char16_t* buffer, int count)
{
    MemFile* f = AsFile(h);
    int n = 0;
    while (n < count - 1 && f->pos + 2 <= gSize) {
        char16_t c = (char16_t)(gData[f->pos] | (gData[f->pos + 1] << 8));
        f->pos += 2;
        buffer[n++] = c;
        if (c == u'\n')
            break;
    }
    if (n == 0) {
        f->eof = true;
        return nullptr;
    }
    buffer[n] = 0;
    return buffer;
}

int MemEof(stdFile_t h) { return AsFile(h)->eof; }
long MemTell(stdFile_t h) { return (long)AsFile(h)->pos; }

// Origins 0, 1 and 2 mean start, current and end; any other origin fails, as does a negative
// result, such as pos 4 and offset -5 from current; seeking past the end is allowed and clears
// eof.
int MemSeek(stdFile_t h, long offset, int origin)
{
    MemFile* f = AsFile(h);
    long base = origin == 0 ? 0 : origin == 1 ? (long)f->pos : origin == 2 ? (long)gSize : -1;
    if (base < 0 || (offset < 0 && -offset > base))
        return -1;
    f->pos = (size_t)(base + offset);
    f->eof = false;
    return 0;
}

int Quiet(const char*, ...) { return 0; }

// Print hooks are silenced and the file hooks replaced before both start-ups, so the core and the
// archive module see only the in-memory layer.
void Start()
{
    static stdPlatformHooks hs;
    stdCore_InitDefaultHooks(&hs);
    hs.printStatus = hs.printMessage = hs.printWarning = hs.printError = Quiet;
    hs.printVerbose = nullptr;
    hs.fileOpen = MemOpen;
    hs.fileClose = MemClose;
    hs.fileRead = MemRead;
    hs.fileGets = MemGets;
    hs.fileGetws = MemGetws;
    hs.fileEof = MemEof;
    hs.fileTell = MemTell;
    hs.fileSeek = MemSeek;
    stdCore_Startup(&hs);
    stdGob_Startup(&hs);
}

// Reads one entry every way there is, interleaved with a second open file of
// the same archive so the shared handle keeps moving under it.
void Exercise(stdGobArchive* archive, const char* name, stdGobFile* other)
{
    stdGobFile* f = stdGob_FileOpen(archive, name);
    if (!f)
        return;
    char buf[67];
    char16_t wide[19];
    // Cycles through read, gets, getws and a read on the other file, for up to 64 steps or until
    // the entry reports end of file.
    for (int step = 0; step < 64 && !stdGob_FileEof(f); step++) {
        switch (step % 4) {
        // step is below 64, so step % 67 is step itself and the sizes run from 1 to 64.
        case 0: stdGob_FileRead(f, buf, 1 + step % sizeof buf); break;
        case 1: stdGob_FileGets(f, buf, 1 + step % (int)sizeof buf); break;
        case 2: stdGob_FileGetws(f, wide, 1 + step % 19); break;
        case 3:
            if (other)
                stdGob_FileRead(other, buf, 5);
            break;
        }
    }
    // Seeks to three bytes before the end, then tries a negative offset from the start, then steps
    // one forward from the current position.
    stdGob_FileSeek(f, -3, 2);
    stdGob_FileRead(f, buf, sizeof buf);
    stdGob_FileSeek(f, -1, 0);
    stdGob_FileSeek(f, 1, 1);
    // Reads lines until gets returns null.
    while (stdGob_FileGets(f, buf, sizeof buf)) {
    }
    stdGob_FileSeek(f, 0, 0);
    while (stdGob_FileGetws(f, wide, 19)) {
    }
    (void)stdGob_FileTell(f);
    stdGob_FileClose(f);
}

} // namespace

static fuzzAim gArchive("an archive with entries");

FUZZ_TARGET(data, size)
{
    // Static initialisation runs Start once per process.
    static bool started = (Start(), true);
    (void)started;
    // Set before loading, because the load reads the archive through MemOpen and MemRead.
    gData = data;
    gSize = size;
    stdGobArchive* archive = stdGob_Load("fuzz.gob", 4, 0);
    if (!archive)
        return 0;
    gArchive.Reached(archive->numEntries > 0);
    // One file on the first entry stays open across every Exercise call, including the one on that
    // same entry.
    stdGobFile* other = archive->numEntries ? stdGob_FileOpen(archive, archive->entries[0].fileName) : nullptr;
    for (uint32_t i = 0; i < archive->numEntries && i < 64; i++) {
        char name[128];
        // Exercise gets a local copy of the name rather than a pointer into the archive's entry
        // table.
        memcpy(name, archive->entries[i].fileName, sizeof name);
        Exercise(archive, name, other);
    }
    stdGob_Free(archive);
    return 0;
}
