// Folder search and folder changes of the platform stand-in, shaped like the
// system calls the library expects: a pattern search (folder + wildcard name,
// '*' and '?', any letter case), creating and removing one folder, deleting
// one file. Names from data use backslashes and any letter case.
#pragma once
#include <cstdint>

typedef intptr_t platDirHandle; // 0 = none

enum platDirAttribute : uint32_t {
    PLAT_DIR_ATTR_READONLY = 0x01,
    PLAT_DIR_ATTR_FOLDER = 0x10,
    PLAT_DIR_ATTR_LINK = 0x400, // a symbolic link (the folder bit tells what it points at)
};

struct platDirEntry {
    char name[260];
    uint32_t attributes;
    // 100-ns intervals since 1601-01-01, as the system's file times count.
    uint64_t lastWriteTime;
};

// Starts a search; null when the folder cannot be read or nothing matches.
// Entries come in a stable order: "." and ".." first, then by name.
platDirHandle platDir_FindFirst(const char* pattern, platDirEntry* out);
int platDir_FindNext(platDirHandle search, platDirEntry* out);
void platDir_FindClose(platDirHandle search);

// Wildcard match without regard to case; "*.*" also matches names without a dot.
bool platDir_MatchPattern(const char* pattern, const char* name);

// 1 on success, 0 on failure, like the system calls they stand for.
int platDir_CreateFolder(const char* path);
int platDir_RemoveFolder(const char* path);
// Deletes one file. A file without write permission counts as read-only and is
// refused; a symbolic link is removed itself, never what it points at.
int platDir_DeleteFile(const char* path);
bool platDir_IsLink(const char* path);
