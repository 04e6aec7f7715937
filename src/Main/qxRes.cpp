// The resource search path. Plain files go through the platform's own file
// routines saved at installation; archive files through the GOB module,
// which keeps its own copy of those routines.
#include "Main/qxRes.h"

#include "Engine/drevMain.h"
#include "General/stdDirectory.h"
#include "General/stdHashTable.h"
#include "General/stdUtil.h"
#include "Main/qxMain.h"
#include "Main/qxWin.h"
#include "Platform/platDirCache.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// The search state: the saved and live hook tables, the groups in search order, and the open-file
// slots that handles index.
qxResState qxRes_state;

// Per group, every name its archives hold, to the first archive holding it
// (index + 1): a search asks that archive instead of each in turn. Built at
// the first search after the group's archives changed.
static stdHashTableRec* qxRes_aGroupIndex[QXRES_NUM_GROUPS];

namespace {

// Copies the text only when it fits with its terminator (else leaves it
// empty): a folder or path cut short would name another file.
bool qxRes_Copy(char* out, size_t size, const char* text)
{
    // Null text counts as empty and always fits.
    const char* from = text ? text : "";
    // strnlen stops at size, so a length equal to size means no terminator fits. With size 8,
    // "abcdefgh" leaves out empty and returns false, while "abcdefg" is copied whole.
    const size_t length = strnlen(from, size);
    if (length >= size) {
        out[0] = 0;
        return false;
    }
    memcpy(out, from, length + 1);
    return true;
}

} // namespace

void qxRes_Startup()
{
    // Hands the GOB module the platform table it works with.
    stdGob_Startup(stdPlatform_pHS);
    qxRes_state.started = 1;
}

void qxRes_Shutdown()
{
    stdGob_Shutdown();
    qxRes_state.started = 0;
}

// ---- Switching the routines -------------------------------------------------

namespace {

// Points the table's eleven file slots at this file's routines; the table's other slots are
// untouched.
void qxRes_WriteSearchRoutines(stdPlatformHooks* t)
{
    t->fileOpen = qxRes_FileOpen;
    t->fileClose = qxRes_FileClose;
    t->fileRead = qxRes_FileRead;
    t->fileGets = qxRes_FileGets;
    t->fileWrite = qxRes_FileWrite;
    t->fileEof = qxRes_FileEof;
    t->fileTell = qxRes_FileTell;
    t->fileSeek = qxRes_FileSeek;
    t->fileSize = qxRes_FileSize;
    t->filePrintf = qxRes_FilePrintf;
    t->fileGetws = qxRes_FileGetws;
}

// Copies the platform's file routines back from the saved table.
void qxRes_WritePlatformRoutines(stdPlatformHooks* t)
{
    const stdPlatformHooks& s = qxRes_state.saved;
    t->fileOpen = s.fileOpen;
    t->fileClose = s.fileClose;
    t->fileRead = s.fileRead;
    t->fileGets = s.fileGets;
    t->fileWrite = s.fileWrite;
    t->fileEof = s.fileEof;
    t->fileTell = s.fileTell;
    t->fileSeek = s.fileSeek;
    t->fileSize = s.fileSize;
    t->filePrintf = s.filePrintf;
    t->fileGetws = s.fileGetws;
}

} // namespace

void qxRes_HooksOn()
{
    // Does nothing when there is no live table, that is, before install or after removal.
    if (!qxRes_state.live)
        return;
    // Nested calls only count; the search routines are written only on the step from 0 to 1.
    if (qxRes_state.hooksOn == 0)
        qxRes_WriteSearchRoutines(qxRes_state.live);
    qxRes_state.hooksOn++;
}

void qxRes_HooksOff()
{
    if (!qxRes_state.live || qxRes_state.hooksOn <= 0)
        return;
    // Every call with a positive count writes the platform routines, not only the one that brings
    // the count to 0.
    qxRes_WritePlatformRoutines(qxRes_state.live);
    qxRes_state.hooksOn--;
}

// ---- Groups -------------------------------------------------------------------

namespace {

void qxRes_DropGroupIndex(const qxResGroup* group)
{
    // The index slot is found by the group's position in qxRes_state.groups, so group must point
    // into that array.
    stdHashTableRec*& index = qxRes_aGroupIndex[group - qxRes_state.groups];
    if (index)
        stdHashTable_Free(index);
    index = nullptr;
}

stdHashTableRec* qxRes_GroupIndex(const qxResGroup* group)
{
    stdHashTableRec*& index = qxRes_aGroupIndex[group - qxRes_state.groups];
    // An index already built, or the null of a group without archives, is returned as is.
    if (index || group->numArchives == 0)
        return index;
    int64_t names = 0;
    for (int i = 0; i < group->numArchives; i++)
        names += group->archives[i]->numEntries;
    // The entry total sizes the table, capped at INT32_MAX.
    index = stdHashTable_New((int32_t)(names < INT32_MAX ? names : INT32_MAX));
    for (int i = 0; index && i < group->numArchives; i++) {
        const stdGobArchive* archive = group->archives[i];
        for (uint32_t e = 0; e < archive->numEntries; e++) {
            const char* key = archive->entries[e].fileName;
            // Only the first archive holding a name is recorded, as i + 1, so a null find means
            // absent. A name held by archives 2 and 5 maps to 3.
            if (!stdHashTable_Find(index, key) && !stdHashTable_Insert(index, key, (void*)(intptr_t)(i + 1))) {
                qxRes_DropGroupIndex(group); // out of memory: every archive is asked
                return nullptr;
            }
        }
    }
    return index;
}

void qxRes_FreeGroupArchives(qxResGroup* group)
{
    // The index goes first; then every archive is freed and the count emptied.
    qxRes_DropGroupIndex(group);
    for (int i = 0; i < group->numArchives; i++) {
        stdGob_Free(group->archives[i]);
        group->archives[i] = nullptr;
    }
    group->numArchives = 0;
}

void qxRes_AddArchive(qxResGroup* group, const char* path)
{
    // Archives beyond QXRES_MAX_ARCHIVES are not loaded.
    if (group->numArchives >= QXRES_MAX_ARCHIVES)
        return;
    stdGobArchive* archive = stdGob_Load(path, QXRES_ARCHIVE_SLOTS, 0);
    if (archive) {
        group->archives[group->numArchives++] = archive;
        // A new archive invalidates the index, which the next search rebuilds.
        qxRes_DropGroupIndex(group);
    }
}

void qxRes_ScanArchives(qxResGroup* group, const char* folder, const char* extension)
{
    stdDirSearch* search = stdDirectory_BeginSearch(folder, STDDIR_BY_EXTENSION, extension);
    if (!search)
        return;
    stdDirEntry entry;
    while (stdDirectory_NextEntry(search, &entry)) {
        // Entries starting with '.' and folders are skipped.
        if (entry.aFileName[0] == '.' || entry.folderFlag)
            continue;
        char path[QXRES_PATH_SIZE * 2 + 2];
        // A path that would be cut short is not loaded.
        if (stdUtil_Format(path, sizeof path, "%s\\%s", folder, entry.aFileName) < (int)sizeof path)
            qxRes_AddArchive(group, path);
    }
    stdDirectory_EndSearch(search);
}

void qxRes_FillGroup(int index, const char* folder, int scanArchives)
{
    qxResGroup* group = &qxRes_state.groups[index];
    // The count is zeroed without freeing archives. Callers either free first or start from groups
    // that InstallHooks zeroed.
    group->numArchives = 0;
    // A folder name too long leaves the folder empty, so searches skip this group.
    if (!qxRes_Copy(group->folder, sizeof group->folder, folder))
        qxMain_LogPrint("Search folder name too long, skipped: %s\n", folder);
    if (!scanArchives || !group->folder[0])
        return;
    // The live table holds the platform routines while folders are scanned and archives loaded.
    // ".goo" archives are added before ".gob" ones, so the index sends a name both hold to the
    // ".goo".
    qxRes_HooksOff();
    qxRes_ScanArchives(group, group->folder, "goo");
    qxRes_ScanArchives(group, group->folder, "gob");
    qxRes_HooksOn();
}

// The one archive "<folder>\<episode>.goo" of an episode group, when present.
void qxRes_OpenEpisodeArchive(qxResGroup* group, const char* folder)
{
    char path[QXRES_PATH_SIZE * 2];
    // For episode "e1" under "episode", the path is "episode\e1.goo".
    snprintf(path, sizeof path, "%s\\%s.goo", folder, qxRes_state.episode);
    qxRes_HooksOff();
    // The probe uses the saved open, so a missing archive neither goes through the search nor
    // reaches the fail log.
    stdFile_t probe = qxRes_state.saved.fileOpen(path, "rb");
    if (probe) {
        qxRes_state.saved.fileClose(probe);
        qxRes_AddArchive(group, path);
    }
    qxRes_HooksOn();
}

} // namespace

int qxRes_InstallHooks(stdPlatformHooks* hooks)
{
    // Refuses a second install or a null table.
    if (qxRes_state.installed || !hooks)
        return 0;
    qxRes_state.saved = *hooks;
    qxRes_state.live = hooks;
    // Groups are zeroed because FillGroup does not free archives. The episode groups stay empty
    // until qxRes_SetEpisode, and the disc resource group until qxRes_SetDiscFolder.
    memset(qxRes_state.groups, 0, sizeof qxRes_state.groups);
    qxRes_state.hooksOn = 0;
    // After this the count is 1 and the live table searches.
    qxRes_HooksOn();
    if (qxMain_aExtraPath[0])
        qxRes_FillGroup(QXRES_GROUP_EXTRA, qxMain_aExtraPath, 1);
    qxRes_FillGroup(QXRES_GROUP_RESOURCE, "resource", 1);
    memset(qxRes_state.slots, 0, sizeof qxRes_state.slots);
    qxRes_state.installed = 1;
    return 1;
}

void qxRes_RemoveHooks()
{
    if (!qxRes_state.installed)
        return;
    // Restores the platform routines once, whatever the nesting count, since the count is reset
    // below.
    if (qxRes_state.hooksOn > 0) {
        qxRes_WritePlatformRoutines(qxRes_state.live);
        qxRes_state.hooksOn--;
    }
    for (qxResGroup& group : qxRes_state.groups)
        qxRes_FreeGroupArchives(&group);
    if (qxRes_state.failLog) {
        // Closed with the saved routine because the log was opened by the platform and is no slot
        // handle.
        qxRes_state.saved.fileClose(qxRes_state.failLog);
        qxRes_state.failLog = 0;
    }
    // The table is the caller's and may go: a later switch must not write into it.
    qxRes_state.live = nullptr;
    qxRes_state.hooksOn = 0;
    qxRes_state.installed = 0;
}

void qxRes_SetFailLog(stdFile_t file) { qxRes_state.failLog = file; }

void qxRes_SetDiscFolder(const char* folder)
{
    // A folder name too long leaves discFolder empty, and the disc resource group then stays
    // empty.
    if (!qxRes_Copy(qxRes_state.discFolder, sizeof qxRes_state.discFolder, folder))
        qxMain_LogPrint("Disc folder name too long, skipped: %s\n", folder);
    qxResGroup* group = &qxRes_state.groups[QXRES_GROUP_DISC_RESOURCE];
    qxRes_FreeGroupArchives(group);
    if (!qxRes_state.discFolder[0])
        return;
    char path[QXRES_PATH_SIZE + 32];
    snprintf(path, sizeof path, "%s\\gamedata\\resource", qxRes_state.discFolder);
    // The folder is always searched; its archives are scanned unless qxWin_installType is 9.
    qxRes_FillGroup(QXRES_GROUP_DISC_RESOURCE, path, qxWin_installType != 9);
}

void qxRes_SetEpisode(const char* name)
{
    drevMain_SetEpisodeName(name);
    qxResGroup* episode = &qxRes_state.groups[QXRES_GROUP_EPISODE];
    qxResGroup* discEpisode = &qxRes_state.groups[QXRES_GROUP_DISC_EPISODE];
    qxRes_FreeGroupArchives(episode);
    qxRes_FreeGroupArchives(discEpisode);
    // A name too long leaves the episode empty, so both episode groups stay empty.
    qxRes_Copy(qxRes_state.episode, sizeof qxRes_state.episode, name);
    if (!qxRes_state.episode[0])
        return;
    // The episode group searches the folder "episode\<name>" and only the one archive, without a
    // scan.
    snprintf(episode->folder, sizeof episode->folder, "episode\\%s", qxRes_state.episode);
    qxRes_OpenEpisodeArchive(episode, "episode");
    // The disc episode group is filled only with a disc folder set and qxWin_installType at 0 or
    // below.
    if (!qxRes_state.discFolder[0] || qxWin_installType > 0)
        return;
    char folder[QXRES_PATH_SIZE + 32];
    snprintf(folder, sizeof folder, "%s\\gamedata\\episode", qxRes_state.discFolder);
    stdUtil_Format(discEpisode->folder, sizeof discEpisode->folder, "%s\\%s", folder, qxRes_state.episode);
    qxRes_OpenEpisodeArchive(discEpisode, folder);
}

// Runs the full search and copies where it found the name. A plain hit in the resource folder
// gives "resource\<name>", and an archive hit gives the name alone. With a null buffer or size 0
// or less, it only reports whether the name is found.
int qxRes_GetFoundPath(const char* name, char* buffer, int size)
{
    stdFile_t handle = qxRes_FileOpen(name, "r");
    if (!handle)
        return 0;
    // A name too long to keep as the found path is not reported as found.
    const char* found = qxRes_state.slots[handle - 1].path;
    const bool fits = found[0] && (!buffer || size <= 0 || qxRes_Copy(buffer, (size_t)size, found));
    qxRes_FileClose(handle);
    return fits ? 1 : 0;
}

// ---- The file routines ------------------------------------------------------

namespace {

qxResSlot* qxRes_Slot(stdFile_t handle)
{
    // Handles are slot indices plus one. Zero, out-of-range handles and free slots give null.
    if (handle < 1 || handle > QXRES_NUM_SLOTS)
        return nullptr;
    qxResSlot* slot = &qxRes_state.slots[handle - 1];
    return slot->inUse ? slot : nullptr;
}

bool qxRes_TryPlain(qxResSlot* slot, const char* path, const char* mode)
{
    stdFile_t file = qxRes_state.saved.fileOpen(path, mode);
    if (!file)
        return false;
    slot->isPlain = 1;
    slot->plainFile = file;
    slot->archiveFile = nullptr;
    // A path too long for the slot leaves it empty, which GetFoundPath reports as not found.
    qxRes_Copy(slot->path, sizeof slot->path, path);
    return true;
}

bool qxRes_TryGroup(qxResSlot* slot, const qxResGroup* group, const char* name, const char* mode)
{
    char path[QXRES_PATH_SIZE * 2 + 2];
    // The group's folder is tried before its archives.
    int n = snprintf(path, sizeof path, "%s\\%s", group->folder, name);
    if (n > 0 && (size_t)n < sizeof path && qxRes_TryPlain(slot, path, mode))
        return true;
    // Without an index, either because the group has no archives or the build ran out of memory,
    // every archive is asked from the first.
    int first = 0;
    if (const stdHashTableRec* index = qxRes_GroupIndex(group)) {
        // Looked up as the archives look names up: cut to their field, lower case.
        char key[STDGOB_NAME_SIZE];
        snprintf(key, sizeof key, "%s", name);
        stdUtil_ToLower(key);
        // A null find gives -1, and no archive is asked.
        first = (int)(intptr_t)stdHashTable_Find(index, key) - 1;
        if (first < 0)
            return false;
    }
    // An archive with no free slot passes the name to the next one holding it.
    for (int i = first; i < group->numArchives; i++) {
        stdGobFile* file = stdGob_FileOpen(group->archives[i], name);
        if (file) {
            slot->isPlain = 0;
            slot->plainFile = 0;
            slot->archiveFile = file;
            qxRes_Copy(slot->path, sizeof slot->path, name);
            return true;
        }
    }
    return false;
}

} // namespace

stdFile_t qxRes_FileOpen(const char* name, const char* mode)
{
    if (!name || !mode)
        return 0;
    int index = 0;
    // Takes the first free slot; with all QXRES_NUM_SLOTS in use, the open fails with 0.
    while (index < QXRES_NUM_SLOTS && qxRes_state.slots[index].inUse)
        index++;
    if (index == QXRES_NUM_SLOTS)
        return 0;
    qxResSlot* slot = &qxRes_state.slots[index];
    // One search: the folders' change notices are taken in once for all tries.
    platDirCache_BeginLookups();
    // The name is tried first exactly as given.
    bool found = qxRes_TryPlain(slot, name, mode);
    // A file is written where it is named or not at all: a write that fails
    // there must not land in a data folder or on the disc's path instead.
    const bool writing = strpbrk(mode, "wa+") != nullptr;
    // Groups are tried in index order, which is the search order. Mode "rb" searches; "r+" or "wb"
    // does not.
    for (int g = 0; !found && !writing && g < QXRES_NUM_GROUPS; g++)
        if (qxRes_state.groups[g].folder[0])
            found = qxRes_TryGroup(slot, &qxRes_state.groups[g], name, mode);
    platDirCache_EndLookups();
    if (!found) {
        // Each name that no search found goes on its own line of the fail log, through the saved
        // routines.
        if (qxRes_state.failLog) {
            qxRes_state.saved.fileWrite(qxRes_state.failLog, name, strlen(name));
            qxRes_state.saved.fileWrite(qxRes_state.failLog, "\n", 1);
        }
        return 0;
    }
    // The slot is marked in use only on success. The handle is index + 1, so 0 stays the failure
    // value.
    slot->inUse = 1;
    return index + 1;
}

int qxRes_FileClose(stdFile_t handle)
{
    qxResSlot* slot = qxRes_Slot(handle);
    if (!slot)
        return -1;
    int result = 0;
    if (slot->isPlain)
        result = qxRes_state.saved.fileClose(slot->plainFile);
    else
        stdGob_FileClose(slot->archiveFile);
    // Zeroing the slot frees it for the next open.
    memset(slot, 0, sizeof *slot);
    return result;
}

size_t qxRes_FileRead(stdFile_t handle, void* buffer, size_t size)
{
    qxResSlot* slot = qxRes_Slot(handle);
    if (!slot)
        return 0;
    // The read is dispatched by isPlain to the platform or the GOB module.
    return slot->isPlain ? qxRes_state.saved.fileRead(slot->plainFile, buffer, size)
                         : stdGob_FileRead(slot->archiveFile, buffer, size);
}

char* qxRes_FileGets(stdFile_t handle, char* buffer, int size)
{
    qxResSlot* slot = qxRes_Slot(handle);
    if (!slot)
        return nullptr;
    return slot->isPlain ? qxRes_state.saved.fileGets(slot->plainFile, buffer, size)
                         : stdGob_FileGets(slot->archiveFile, buffer, size);
}

size_t qxRes_FileWrite(stdFile_t handle, const void* buffer, size_t size)
{
    qxResSlot* slot = qxRes_Slot(handle);
    // Archive files take no writes, and 0 is returned for them.
    if (!slot || !slot->isPlain)
        return 0;
    return qxRes_state.saved.fileWrite(slot->plainFile, buffer, size);
}

int qxRes_FileEof(stdFile_t handle)
{
    qxResSlot* slot = qxRes_Slot(handle);
    // A bad handle reports end of file, so a reading loop stops.
    if (!slot)
        return 1;
    return slot->isPlain ? qxRes_state.saved.fileEof(slot->plainFile) : stdGob_FileEof(slot->archiveFile);
}

long qxRes_FileTell(stdFile_t handle)
{
    qxResSlot* slot = qxRes_Slot(handle);
    if (!slot)
        return -1;
    return slot->isPlain ? qxRes_state.saved.fileTell(slot->plainFile) : stdGob_FileTell(slot->archiveFile);
}

int qxRes_FileSeek(stdFile_t handle, long offset, int origin)
{
    qxResSlot* slot = qxRes_Slot(handle);
    if (!slot)
        return -1;
    if (slot->isPlain)
        return qxRes_state.saved.fileSeek(slot->plainFile, offset, origin);
    // The archive module answers 1 for a done seek; callers of the slot
    // test 0 for success, as for a plain file.
    return stdGob_FileSeek(slot->archiveFile, offset, origin) ? 0 : -1;
}

// Not searched: the path is sized as given, through the platform routine.
long qxRes_FileSize(const char* path) { return qxRes_state.saved.fileSize(path); }

int qxRes_FilePrintf(stdFile_t handle, const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    // Output over 2047 characters is cut. Only plain files receive it, and 0 is returned in every
    // case.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    qxResSlot* slot = qxRes_Slot(handle);
    if (slot && slot->isPlain)
        qxRes_state.saved.fileWrite(slot->plainFile, text, strlen(text));
    return 0;
}

char16_t* qxRes_FileGetws(stdFile_t handle, char16_t* buffer, int count)
{
    qxResSlot* slot = qxRes_Slot(handle);
    if (!slot)
        return nullptr;
    return slot->isPlain ? qxRes_state.saved.fileGetws(slot->plainFile, buffer, count)
                         : stdGob_FileGetws(slot->archiveFile, buffer, count);
}
