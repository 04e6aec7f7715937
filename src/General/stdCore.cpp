/*
 * Keeps the platform hook table that every library call goes through, derives floating-point
 * control words from the one in force at start-up, and supplies the report formatter,
 * pattern-filled memory blocks, small file and config-line readers and the default file slots that
 * forward to the platform file layer. stdCore_Startup must run before any helper that calls
 * through stdPlatform_pHS. stdCore_Shutdown puts back the start-up control word and swaps in a
 * library-owned default table so later frees still reach the platform. Report and FilePrintf each
 * format into their own static 2048-byte buffer, so neither may run twice at once.
 */
#include "General/stdCore.h"
#include "Platform/platClock.h"

#include "Platform/platFile.h"
#include "Platform/platFpu.h"
#include "Win95/stdPlatform.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Null until stdCore_Startup; the STD_REPORT and STD_ASSERT macros test it, but the file, time and
// memory helpers below dereference it without a check.
stdPlatformHooks* stdPlatform_pHS = nullptr;

// These stay zero, and stdCore_bFpuValid stays 0, when the platform cannot set the control word;
// Shutdown restores stdFpuDefault only while the flag is set.
uint16_t stdFpuDefault = 0;
uint16_t stdFpuRoundDown = 0;
uint16_t stdFpuChop = 0;
uint16_t stdFpuRoundUp = 0;
int stdCore_bFpuValid = 0;

static char stdCore_aReportBuf[2048];
static char stdCore_aFilePrintBuf[2048];

namespace {

// Keeps the low byte of word and replaces the high byte, e.g. word 0x127F with high 0x0C gives
// 0x0C7F.
uint16_t stdCore_WithHighByte(uint16_t word, uint8_t high) { return (uint16_t)((word & 0x00ff) | (high << 8)); }

} // namespace

stdPlatformHooks* stdCore_InitDefaultHooks(stdPlatformHooks* hooks) { return stdPlatform_InitHooks(hooks); }

void stdCore_Startup(stdPlatformHooks* hooks)
{
    stdPlatform_pHS = hooks;
    // The three derived words share the start-up word's low byte and differ only in their high
    // byte.
    if (stdPlatform_CanSetFpuControl()) {
        stdFpuDefault = platFpu_GetControlWord();
        stdFpuRoundDown = stdCore_WithHighByte(stdFpuDefault, 0x07);
        stdFpuChop = stdCore_WithHighByte(stdFpuDefault, 0x0C);
        stdFpuRoundUp = stdCore_WithHighByte(stdFpuDefault, 0x0B);
        stdCore_bFpuValid = 1;
    }
}

void stdCore_Shutdown()
{
    if (stdCore_bFpuValid)
        platFpu_SetControlWord(stdFpuDefault);
    stdCore_bFpuValid = 0;
    // The host's table may not outlive the library, but what is freed while the
    // program unwinds after this (menus still open when the window went) must
    // still reach the platform: the library's own table takes over.
    static stdPlatformHooks fallback;
    stdCore_InitDefaultHooks(&fallback);
    stdPlatform_pHS = &fallback;
}

// Only a backslash ends a folder here; a path without one is returned whole, and the result points
// into path itself.
const char* stdCore_FileNameFromPath(const char* path)
{
    const char* slash = strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

const char* stdCore_FileNameFromAnyPath(const char* path)
{
    // Backslash first, then slash within what is left, so "a\b/c.cpp" yields "c.cpp".
    const char* name = stdCore_FileNameFromPath(path);
    if (const char* slash = strrchr(name, '/'))
        name = slash + 1;
    return name;
}

int stdCore_Report(stdPrintFn slot, const char* sourceFile, int line, const char* format, ...)
{
    // Without a slot nothing is formatted and the shared buffer is left as it was.
    if (!slot)
        return 0;
    char* buf = stdCore_aReportBuf;
    size_t size = sizeof stdCore_aReportBuf;
    // Sources compiled here carry '/' in __FILE__; both separators end a folder.
    const char* name = stdCore_FileNameFromAnyPath(sourceFile);
    // The prefix comes first, e.g. "foo.cpp(12): "; if it fills the whole buffer the message text
    // is dropped.
    int n = snprintf(buf, size, "%s(%d): ", name, line);
    if (n < 0)
        n = 0;
    if ((size_t)n < size) {
        va_list args;
        va_start(args, format);
        vsnprintf(buf + n, size - (size_t)n, format, args);
        va_end(args);
    }
    // Every report is a whole line: one without its newline gets it (a report
    // cut to the buffer ends with it too), so no two reports share a line.
    size_t length = strnlen(buf, size - 1);
    if (length == 0 || buf[length - 1] != '\n') {
        // At the 2047-character limit the last character is overwritten so that '\n' and the
        // terminator still fit in the 2048 bytes.
        if (length + 1 >= size)
            length = size - 2;
        buf[length] = '\n';
        buf[length + 1] = 0;
    }
    // The text is data, never a format of its own.
    slot("%s", buf);
    return 0;
}

// Floor of the base-2 logarithm by counting halvings: 1000 gives 9, 1024 gives 10, and any n of 1
// or less gives 0.
int stdCore_Log2(int n)
{
    int count = 0;
    while (n > 1) {
        n >>= 1;
        count++;
    }
    return count;
}

int stdCore_LoadFile(const char* path, void* buffer, size_t size)
{
    // Reads at most size bytes through the hook table; the result tells only whether the file
    // opened.
    stdFile_t f = stdPlatform_pHS->fileOpen(path, "rb");
    if (!f)
        return 0;
    stdPlatform_pHS->fileRead(f, buffer, size);
    stdPlatform_pHS->fileClose(f);
    return 1;
}

uint8_t stdCore_ReadByte(stdFile_t file)
{
    // Starts at zero so a failed read returns 0.
    uint8_t b = 0;
    stdPlatform_pHS->fileRead(file, &b, 1);
    return b;
}

void stdCore_WriteByte(uint8_t byte, stdFile_t file) { stdPlatform_pHS->fileWrite(file, &byte, 1); }

void stdCore_WaitSeconds(int, float seconds)
{
    uint32_t start = stdPlatform_pHS->getTicks();
    // Seconds become ticks, e.g. 0.25 s at 1000 ticks per second waits 250 ticks; the unsigned
    // subtraction below keeps the elapsed count right across a tick-counter wrap.
    uint32_t wait = (uint32_t)platFpu_NearestEven(seconds * stdPlatform_pHS->ticksPerSecond);
    // On the platform's own millisecond clock the rest is slept, not spun.
    const bool ownClock = stdPlatform_pHS->getTicks == platClock_GetTicks && stdPlatform_pHS->ticksPerSecond == 1000;
    // With any other clock the loop spins on getTicks until the wait has passed.
    for (uint32_t gone; (gone = stdPlatform_pHS->getTicks() - start) < wait;)
        if (ownClock)
            platClock_Delay(wait - gone);
}

// Skips lines whose first non-blank character is a newline or '#'; the first other line loses its
// trailing newline and is upper-cased whole, leading blanks kept. Returns 0 at end of file.
int stdCore_ReadConfigLine(int, stdFile_t file, char* buffer, int size)
{
    while (stdPlatform_pHS->fileGets(file, buffer, size)) {
        const char* p = buffer;
        while (*p == ' ' || *p == '\t')
            p++;
        if (*p == '\n' || *p == '#')
            continue;
        size_t len = strlen(buffer);
        if (len && buffer[len - 1] == '\n')
            buffer[len - 1] = 0;
        for (char* c = buffer; *c; c++)
            *c = (char)toupper((unsigned char)*c);
        return 1;
    }
    return 0;
}

// Linear scan for the first entry with the code; an empty table or an unknown code gives the fixed
// text.
const char* stdCore_FindErrorText(int code, const stdCoreErrorText* table, int count)
{
    for (int i = 0; i < count; i++)
        if (table[i].code == code)
            return table[i].text;
    return "Unknown Error";
}

void stdCore_PrintAssert(const char* message, const char* sourceFile, int line)
{
    printf("[ASSERT] %s(%d): %s\n", sourceFile, line, message);
}

// Pattern blocks: a size word in front, fresh bytes 0xDD, freed bytes 0xBB.
// The size word is 16 bytes wide here so the payload keeps its alignment.
static const size_t kPatternHeader = 16;

// Layout: the size is copied into the start of a 16-byte header and the payload is filled with
// 0xDD; the caller gets the address just past the header and must release it with
// stdCore_PatternFree.
void* stdCore_PatternAlloc(size_t size)
{
    uint8_t* raw = static_cast<uint8_t*>(malloc(size + kPatternHeader));
    if (!raw)
        return nullptr;
    memcpy(raw, &size, sizeof size);
    memset(raw + kPatternHeader, 0xDD, size);
    return raw + kPatternHeader;
}

void stdCore_PatternFree(void* block)
{
    if (!block)
        return;
    uint8_t* raw = static_cast<uint8_t*>(block) - kPatternHeader;
    size_t size;
    memcpy(&size, raw, sizeof size);
    // Header and payload are both overwritten with 0xBB before the memory goes back to the C
    // run-time.
    memset(raw, 0xBB, size + kPatternHeader);
    free(raw);
}

// Always moves the block: a new one is made, the smaller of the two sizes is copied (100 bytes
// shrunk to 40 keeps 40), and the old one is freed; on failure null comes back and the old block
// stays valid.
void* stdCore_PatternRealloc(void* block, size_t size)
{
    if (!block)
        return stdCore_PatternAlloc(size);
    uint8_t* raw = static_cast<uint8_t*>(block) - kPatternHeader;
    size_t old;
    memcpy(&old, raw, sizeof old);
    void* fresh = stdCore_PatternAlloc(size);
    if (!fresh)
        return nullptr;
    memcpy(fresh, block, old < size ? old : size);
    stdCore_PatternFree(block);
    return fresh;
}

// Each default slot passes straight to the platform file layer.
stdFile_t stdCore_FileOpen(const char* path, const char* mode) { return platFile_Open(path, mode); }
int stdCore_FileClose(stdFile_t file) { return platFile_Close(file); }
size_t stdCore_FileRead(stdFile_t file, void* buffer, size_t size) { return platFile_Read(file, buffer, size); }
char* stdCore_FileGets(stdFile_t file, char* buffer, int size) { return platFile_Gets(file, buffer, size); }
size_t stdCore_FileWrite(stdFile_t file, const void* buffer, size_t size) { return platFile_Write(file, buffer, size); }
int stdCore_FileEof(stdFile_t file) { return platFile_Eof(file); }
long stdCore_FileTell(stdFile_t file) { return platFile_Tell(file); }
int stdCore_FileSeek(stdFile_t file, long offset, int origin) { return platFile_Seek(file, offset, origin); }
long stdCore_FileSize(const char* path) { return platFile_Size(path); }
char16_t* stdCore_FileGetws(stdFile_t file, char16_t* buffer, int count) { return platFile_Getws(file, buffer, count); }

int stdCore_FilePrintf(stdFile_t file, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Output longer than 2047 characters is cut; the result is always 0 whatever the write
    // returned.
    vsnprintf(stdCore_aFilePrintBuf, sizeof stdCore_aFilePrintBuf, format, args);
    va_end(args);
    platFile_Write(file, stdCore_aFilePrintBuf, strlen(stdCore_aFilePrintBuf));
    return 0;
}
