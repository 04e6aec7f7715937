/*
 * Fills the hook table with this platform's default slots and supplies the functions behind
 * several of them. Printing goes through one shared buffer to the platform's debug output, an
 * assertion reports and ends the process, and raw allocation sits directly on malloc. It also
 * formats the local time and converts between a 7-bit flag set and bit positions in a word.
 */
#include "Win95/stdPlatform.h"

#include "General/stdMemory.h"
#include "Platform/platClock.h"
#include "Platform/platSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// Shared by every DebugPrint call; output past 2047 characters is cut off by vsnprintf.
static char stdPlatform_aPrintBuf[2048];
// Set by the first assertion; an assertion raised while one is being reported exits at once
// through _Exit.
static int stdPlatform_bInAssert = 0;

stdPlatformHooks* stdPlatform_InitHooks(stdPlatformHooks* hooks)
{
    hooks->ticksPerSecond = 1000.0f;
    hooks->printStatus = stdPlatform_DebugPrint;
    hooks->printMessage = stdPlatform_DebugPrint;
    hooks->printWarning = stdPlatform_DebugPrint;
    hooks->printError = stdPlatform_DebugPrint;
    hooks->printVerbose = nullptr;
    hooks->assert = stdPlatform_Assert;
    hooks->reserved = 0;
    hooks->alloc = stdMemory_Alloc;
    hooks->free = stdMemory_Free;
    hooks->realloc = stdMemory_Realloc;
    hooks->getTicks = platClock_GetTicks;
    hooks->fileOpen = stdCore_FileOpen;
    hooks->fileClose = stdCore_FileClose;
    hooks->fileRead = stdCore_FileRead;
    hooks->fileGets = stdCore_FileGets;
    hooks->fileWrite = stdCore_FileWrite;
    hooks->fileEof = stdCore_FileEof;
    hooks->fileTell = stdCore_FileTell;
    hooks->fileSeek = stdCore_FileSeek;
    hooks->fileSize = stdCore_FileSize;
    hooks->filePrintf = stdCore_FilePrintf;
    hooks->fileGetws = stdCore_FileGetws;
    hooks->rawAlloc = stdPlatform_RawAlloc;
    hooks->rawFree = stdPlatform_RawFree;
    hooks->rawRealloc = stdPlatform_RawRealloc;
    hooks->spare1 = stdPlatform_Spare1;
    hooks->spare2 = stdPlatform_Spare2;
    return hooks;
}

int stdPlatform_CanSetFpuControl() { return 1; }

int stdPlatform_DebugPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(stdPlatform_aPrintBuf, sizeof stdPlatform_aPrintBuf, format, args);
    va_end(args);
    platSystem_DebugOutput(stdPlatform_aPrintBuf);
    return 1;
}

// Reports "name(line):  message" with the file's base name, through the hook table's printError
// when one is installed and then a message box, and ends the process with exit(1).
void stdPlatform_Assert(const char* message, const char* sourceFile, int line)
{
    if (stdPlatform_bInAssert)
        _Exit(1);
    stdPlatform_bInAssert = 1;
    const char* name = stdCore_FileNameFromAnyPath(sourceFile);
    char text[512];
    snprintf(text, sizeof text, "%s(%d):  %s\n", name, line, message);
    if (stdPlatform_pHS && stdPlatform_pHS->printError)
        stdPlatform_pHS->printError("ASSERT: %s", text);
    platSystem_MessageBox("Assert Handler", text);
    exit(1);
}

void* stdPlatform_RawAlloc(size_t size) { return malloc(size); }
void stdPlatform_RawFree(void* block) { free(block); }
void* stdPlatform_RawRealloc(void* block, size_t size) { return realloc(block, size); }
intptr_t stdPlatform_Spare1(intptr_t value) { return value; }
void stdPlatform_Spare2() {}

// Writes month/day/two-digit year, then hour:minute with am or pm. Hours above 12 are reduced by
// 12, so 15:07 becomes 3:07pm. The result is cut to size-1 characters.
void stdPlatform_FormatLocalTime(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    int hour = t.tm_hour;
    const char* suffix = "am";
    if (hour > 12) {
        hour -= 12;
        suffix = "pm";
    }
    char tmp[64];
    snprintf(tmp, sizeof tmp, "%d/%d/%02d %d:%02d%s", t.tm_mon + 1, t.tm_mday, t.tm_year % 100, hour, t.tm_min,
             suffix);
    snprintf(buffer, (size_t)size, "%s", tmp);
}

// Bit 14 of the word is flag bit 0, bit 13 flag bit 1, ... bit 8 flag bit 6.
uint32_t stdPlatform_FlagsFromWord(uint32_t word)
{
    // For example, word 0x4100, with bits 14 and 8 set, gives flags 0x41.
    uint32_t flags = 0;
    for (int k = 0; k <= 6; k++)
        if (word & (1u << (14 - k)))
            flags |= 1u << k;
    return flags;
}

uint32_t stdPlatform_WordFromFlags(uint32_t flags)
{
    // The inverse of FlagsFromWord; flag bits above 6 are dropped, so flags 0x81 give word 0x4000.
    uint32_t word = 0;
    for (int k = 0; k <= 6; k++)
        if (flags & (1u << k))
            word |= 1u << (14 - k);
    return word;
}

uint32_t stdPlatform_CopyFlags(uint32_t flags) { return flags & 0xff; }

uint32_t stdPlatform_FlagNumber(uint32_t flags)
{
    // ORs k+1 for each set bit k: 0x08 alone gives 4, while 0x05 gives 1|3 = 3.
    uint32_t number = 0;
    for (int k = 0; k < 8; k++)
        if (flags & (1u << k))
            number |= (uint32_t)(k + 1);
    return number;
}
