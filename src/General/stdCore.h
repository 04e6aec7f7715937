// The platform hook table and the library core. Every portable module reaches
// memory, files, time and diagnostics only through the one table the game
// layer fills; the core keeps it, derives the floating-point control words
// and offers the report format and small whole-file helpers.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>

// File handles are pointer-sized; 0 means no file.
typedef intptr_t stdFile_t;

typedef int (*stdPrintFn)(const char* format, ...);
typedef void (*stdAssertFn)(const char* message, const char* sourceFile, int line);

struct stdPlatformHooks {
    float ticksPerSecond;
    stdPrintFn printStatus;
    stdPrintFn printMessage;
    stdPrintFn printWarning;
    stdPrintFn printError;
    stdPrintFn printVerbose;
    stdAssertFn assert; // call as (hooks->assert)(...) so the C macro stays out
    uintptr_t reserved;
    void* (*alloc)(size_t size);
    void (*free)(void* block);
    void* (*realloc)(void* block, size_t size);
    uint32_t (*getTicks)();
    stdFile_t (*fileOpen)(const char* path, const char* mode);
    int (*fileClose)(stdFile_t file);
    size_t (*fileRead)(stdFile_t file, void* buffer, size_t size);
    char* (*fileGets)(stdFile_t file, char* buffer, int size);
    size_t (*fileWrite)(stdFile_t file, const void* buffer, size_t size);
    int (*fileEof)(stdFile_t file);
    long (*fileTell)(stdFile_t file);
    int (*fileSeek)(stdFile_t file, long offset, int origin);
    long (*fileSize)(const char* path);
    int (*filePrintf)(stdFile_t file, const char* format, ...);
    char16_t* (*fileGetws)(stdFile_t file, char16_t* buffer, int count);
    void* (*rawAlloc)(size_t size);
    void (*rawFree)(void* block);
    void* (*rawRealloc)(void* block, size_t size);
    intptr_t (*spare1)(intptr_t value);
    void (*spare2)();
};

// The table kept by stdCore_Startup; every library module calls through it.
extern stdPlatformHooks* stdPlatform_pHS;

// Floating-point control words: the one in force at start-up and three
// derived from it (see platFpu.h for how they are emulated).
extern uint16_t stdFpuDefault;
extern uint16_t stdFpuRoundDown;
extern uint16_t stdFpuChop;
extern uint16_t stdFpuRoundUp;
extern int stdCore_bFpuValid;

stdPlatformHooks* stdCore_InitDefaultHooks(stdPlatformHooks* hooks);
void stdCore_Startup(stdPlatformHooks* hooks);
void stdCore_Shutdown();

int stdCore_Report(stdPrintFn slot, const char* sourceFile, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
const char* stdCore_FileNameFromPath(const char* path);
// The name after the last backslash or slash (host paths and __FILE__ use '/').
const char* stdCore_FileNameFromAnyPath(const char* path);
int stdCore_Log2(int n);
int stdCore_LoadFile(const char* path, void* buffer, size_t size);
uint8_t stdCore_ReadByte(stdFile_t file);
void stdCore_WriteByte(uint8_t byte, stdFile_t file);
void stdCore_WaitSeconds(int ignored, float seconds);
int stdCore_ReadConfigLine(int ignored, stdFile_t file, char* buffer, int size);

struct stdCoreErrorText {
    int code;
    const char* text;
};
const char* stdCore_FindErrorText(int code, const stdCoreErrorText* table, int count);
void stdCore_PrintAssert(const char* message, const char* sourceFile, int line);

void* stdCore_PatternAlloc(size_t size);
void stdCore_PatternFree(void* block);
void* stdCore_PatternRealloc(void* block, size_t size);

// The default file slots: the C run-time streams of the file layer.
stdFile_t stdCore_FileOpen(const char* path, const char* mode);
int stdCore_FileClose(stdFile_t file);
size_t stdCore_FileRead(stdFile_t file, void* buffer, size_t size);
char* stdCore_FileGets(stdFile_t file, char* buffer, int size);
size_t stdCore_FileWrite(stdFile_t file, const void* buffer, size_t size);
int stdCore_FileEof(stdFile_t file);
long stdCore_FileTell(stdFile_t file);
int stdCore_FileSeek(stdFile_t file, long offset, int origin);
long stdCore_FileSize(const char* path);
int stdCore_FilePrintf(stdFile_t file, const char* format, ...) __attribute__((format(printf, 2, 3)));
char16_t* stdCore_FileGetws(stdFile_t file, char16_t* buffer, int count);

// Located diagnostics through a print slot of the kept table.
#define STD_REPORT(slot, ...) \
    (stdPlatform_pHS ? stdCore_Report(stdPlatform_pHS->slot, __FILE__, __LINE__, __VA_ARGS__) : 0)
#define STD_ERROR(...) STD_REPORT(printError, __VA_ARGS__)
#define STD_WARNING(...) STD_REPORT(printWarning, __VA_ARGS__)
#define STD_STATUS(...) STD_REPORT(printStatus, __VA_ARGS__)
#define STD_VERBOSE(...) STD_REPORT(printVerbose, __VA_ARGS__)
// An assertion through the table's handler (never returns).
#define STD_ASSERT(cond)                                                     \
    do {                                                                     \
        if (!(cond) && stdPlatform_pHS && stdPlatform_pHS->assert)           \
            (stdPlatform_pHS->assert)(#cond, __FILE__, __LINE__);            \
    } while (0)
