// The resource search path: takes over the file slots of the hook table so
// that every name is looked for as given, then in the -path folder, the
// current episode (folder and archive, on disk and on the disc), the
// "resource" folder and the disc's resource folder, each folder before its
// GOB archives. A handle stands for a plain file or a file in an archive.
#pragma once
#include "General/stdCore.h"
#include "Win95/stdGob.h"

#include <cstdint>

enum : int {
    QXRES_NUM_GROUPS = 5,
    QXRES_MAX_ARCHIVES = 64,
    QXRES_NUM_SLOTS = 32,
    QXRES_PATH_SIZE = 128,
    QXRES_EPISODE_SIZE = 32,
    QXRES_ARCHIVE_SLOTS = 16, // open files per archive
};

// Search groups, in search order.
enum : int {
    QXRES_GROUP_EXTRA = 0,
    QXRES_GROUP_EPISODE = 1,
    QXRES_GROUP_DISC_EPISODE = 2,
    QXRES_GROUP_RESOURCE = 3,
    QXRES_GROUP_DISC_RESOURCE = 4,
};

struct qxResGroup {
    char folder[QXRES_PATH_SIZE]; // empty: the group is skipped
    int32_t numArchives;
    stdGobArchive* archives[QXRES_MAX_ARCHIVES];
};

struct qxResSlot {
    int32_t inUse;
    char path[QXRES_PATH_SIZE * 2 + 2]; // where the file was found: a group folder and a name
    int32_t isPlain;
    stdFile_t plainFile;
    stdGobFile* archiveFile;
};

struct qxResState {
    int32_t started;
    int32_t installed;
    stdPlatformHooks saved; // the table as it was: the platform's own file routines
    stdPlatformHooks* live;
    int32_t hooksOn; // nesting count of qxRes_HooksOn
    char episode[QXRES_EPISODE_SIZE];
    char discFolder[QXRES_PATH_SIZE];
    stdFile_t failLog; // opened by -fail through the platform, or 0
    qxResGroup groups[QXRES_NUM_GROUPS];
    qxResSlot slots[QXRES_NUM_SLOTS];
};

extern qxResState qxRes_state;

void qxRes_Startup();
void qxRes_Shutdown();
int qxRes_InstallHooks(stdPlatformHooks* hooks);
void qxRes_RemoveHooks();
void qxRes_HooksOn();
void qxRes_HooksOff();
void qxRes_SetDiscFolder(const char* folder);
void qxRes_SetEpisode(const char* name);
int qxRes_GetFoundPath(const char* name, char* buffer, int size);
// The "fail.log" of -fail, opened with the platform's own routines; names no
// search finds are written to it. Closed by qxRes_RemoveHooks.
void qxRes_SetFailLog(stdFile_t file);

// The eleven routines written into the table's file slots.
stdFile_t qxRes_FileOpen(const char* name, const char* mode);
int qxRes_FileClose(stdFile_t handle);
size_t qxRes_FileRead(stdFile_t handle, void* buffer, size_t size);
char* qxRes_FileGets(stdFile_t handle, char* buffer, int size);
size_t qxRes_FileWrite(stdFile_t handle, const void* buffer, size_t size);
int qxRes_FileEof(stdFile_t handle);
long qxRes_FileTell(stdFile_t handle);
int qxRes_FileSeek(stdFile_t handle, long offset, int origin);
long qxRes_FileSize(const char* path);
int qxRes_FilePrintf(stdFile_t handle, const char* format, ...) __attribute__((format(printf, 2, 3)));
char16_t* qxRes_FileGetws(stdFile_t handle, char16_t* buffer, int count);
