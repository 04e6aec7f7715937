// GOB archives: many named files inside one file with a directory at a known
// place. An archive keeps one open handle shared by all its open files; each
// open file keeps its own position and the handle is re-sought only when a
// different file used it last.
#pragma once
#include "General/stdCore.h"

#include <cstdint>

struct stdHashTableRec;

enum : uint32_t {
    STDGOB_VERSION = 20,
    STDGOB_HEADER_SIZE = 12, // signature, version, directory offset
    STDGOB_ENTRY_SIZE = 136, // offset, size, 128-byte name
    STDGOB_NAME_SIZE = 128,
};

// One directory entry: where a file's data lies in the archive, and its name
// (a lower-case relative path with backslashes, always terminated here).
struct stdGobEntry {
    uint32_t fileOffset;
    uint32_t fileSize;
    char fileName[STDGOB_NAME_SIZE];
};

struct stdGobArchive;

// An open-file slot of an archive.
struct stdGobFile {
    int isUsed;
    stdGobArchive* archive;
    stdGobEntry* entry;
    long position; // bytes from the start of the entry's data
};

struct stdGobArchive {
    char fileName[128];
    stdFile_t fileHandle;
    uint32_t numEntries;
    stdGobEntry* entries;
    stdHashTableRec* nameTable;
    int numSlots;
    stdGobFile* slots;
    stdGobFile* lastUser; // the open file that positioned the handle last
};

void stdGob_Startup(stdPlatformHooks* hooks);
void stdGob_Shutdown();

stdGobArchive* stdGob_Load(const char* path, int numSlots, int bMapped);
int stdGob_LoadEntries(stdGobArchive* archive, const char* path, int numSlots, int bMapped);
void stdGob_Free(stdGobArchive* archive);
void stdGob_Unload(stdGobArchive* archive);

stdGobFile* stdGob_FileOpen(stdGobArchive* archive, const char* name);
void stdGob_FileClose(stdGobFile* file);
int stdGob_FileSeek(stdGobFile* file, long offset, int origin);
long stdGob_FileTell(stdGobFile* file);
int stdGob_FileEof(stdGobFile* file);
size_t stdGob_FileRead(stdGobFile* file, void* buffer, size_t n);
char* stdGob_FileGets(stdGobFile* file, char* buffer, int n);
char16_t* stdGob_FileGetws(stdGobFile* file, char16_t* buffer, int n);
