// Folder listings and folder changes: searching the entries of a folder (all,
// files only, folders only or by extension), creating folders and deleting
// files and whole folder trees (a player profile).
#pragma once
#include <cstdint>

#include "Platform/platDir.h"

enum stdDirSearchMode {
    STDDIR_ALL = 0,
    STDDIR_FILES = 1,
    STDDIR_FOLDERS = 2,
    STDDIR_BY_EXTENSION = 3,
    // Any negative mode takes the folder text itself as the pattern.
};

static const int32_t STDDIR_FOLDER_FLAG = 16;

struct stdDirSearch {
    platDirHandle hFind; // 0 until the first entry is asked for; -1 when the search could not start
    platDirEntry findData; // its name first holds the search pattern
    int mode;
};

struct stdDirEntry {
    char aFileName[260];
    int32_t folderFlag; // STDDIR_FOLDER_FLAG for a folder, else 0
    uint32_t lastWriteTime; // low 32 bits of the system file time
};

stdDirSearch* stdDirectory_BeginSearch(const char* folder, int mode, const char* extension);
int stdDirectory_NextEntry(stdDirSearch* search, stdDirEntry* out);
void stdDirectory_EndSearch(stdDirSearch* search);
void stdDirectory_CloseSearch(stdDirSearch* search);
int stdDirectory_FindFirst(const char* folder, int mode, const char* extension, stdDirEntry* out);
int stdDirectory_Count(const char* folder, int mode, const char* extension);
int stdDirectory_Exists(const char* pattern);
int stdDirectory_Create(const char* path);
int stdDirectory_RemoveFolder(const char* path);
int stdDirectory_DeleteFile(const char* path);
// Deletes the folder and everything in it; symbolic links inside are removed
// as links, never followed. 1 when the folder is gone.
int stdDirectory_DeleteTree(const char* folder);
