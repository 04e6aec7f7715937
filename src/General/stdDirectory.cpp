/*
 * Wraps the platform directory search in a heap record that carries its pattern until the first
 * step, then filters found entries by mode. BeginSearch writes the pattern into findData.name and
 * leaves hFind at zero; the first NextEntry opens the platform search from that pattern and later
 * calls step it, with -1 marking a search that never opened. EndSearch closes any open handle and
 * frees the record, so each BeginSearch needs one EndSearch. FindFirst, Count and DeleteTree run
 * this cycle; the remaining calls forward to the platform layer.
 */
#include "General/stdDirectory.h"

#include "General/stdCore.h"

#include <cstdio>
#include <cstring>

// hFind states: 0 not yet started, this value when the first find failed, anything else an open
// platform handle.
static const platDirHandle kInvalidSearch = -1;

namespace {

// Builds the pattern of a search; 0 when it does not fit the find record.
int stdDirectory_BuildPattern(char* out, size_t size, const char* folder, int mode, const char* extension)
{
    int n;
    // A negative mode uses folder itself as the pattern and modes other than by-extension match
    // everything; an extension with a dot is a whole name, e.g. "save" and "game.sav" give
    // "save\game.sav", while "sav" gives "save\*.sav".
    if (mode < 0)
        n = snprintf(out, size, "%s", folder);
    else if (mode != STDDIR_BY_EXTENSION)
        n = snprintf(out, size, "%s\\*.*", folder);
    else if (extension && strchr(extension, '.'))
        n = snprintf(out, size, "%s\\%s", folder, extension);
    else
        n = snprintf(out, size, "%s\\*.%s", folder, extension ? extension : "");
    // A negative or truncated snprintf result counts as too long.
    return n >= 0 && (size_t)n < size;
}

} // namespace

stdDirSearch* stdDirectory_BeginSearch(const char* folder, int mode, const char* extension)
{
    if (!folder)
        return nullptr;
    auto* search = static_cast<stdDirSearch*>(stdPlatform_pHS->alloc(sizeof(stdDirSearch)));
    if (!search)
        return nullptr;
    // Zeroing leaves hFind at 0, the not-yet-started state that Advance checks for.
    memset(search, 0, sizeof *search);
    search->mode = mode;
    if (!stdDirectory_BuildPattern(search->findData.name, sizeof search->findData.name, folder, mode, extension)) {
        STD_ERROR("Search pattern for folder '%s' is too long.", folder);
        stdPlatform_pHS->free(search);
        return nullptr;
    }
    return search;
}

namespace {

// Moves the search on by one system entry; 0 when there is none.
int stdDirectory_Advance(stdDirSearch* search)
{
    if (search->hFind == kInvalidSearch)
        return 0;
    if (search->hFind == 0) {
        // The pattern is copied out first because FindFirst writes the found entry into the same
        // findData that holds it.
        char pattern[sizeof search->findData.name];
        memcpy(pattern, search->findData.name, sizeof pattern);
        search->hFind = platDir_FindFirst(pattern, &search->findData);
        if (search->hFind == 0) {
            // Marked so that later calls return 0 at once instead of trying again.
            search->hFind = kInvalidSearch;
            return 0;
        }
        return 1;
    }
    return platDir_FindNext(search->hFind, &search->findData);
}

} // namespace

int stdDirectory_NextEntry(stdDirSearch* search, stdDirEntry* out)
{
    if (!search || !out)
        return 0;
    while (stdDirectory_Advance(search)) {
        const platDirEntry& found = search->findData;
        // The entry is written before the mode filter, so when 0 is returned out may still hold
        // the last skipped entry.
        snprintf(out->aFileName, sizeof out->aFileName, "%s", found.name);
        // folderFlag keeps the masked attribute bit itself, so test it as nonzero rather than as
        // 1.
        out->folderFlag = (int32_t)(found.attributes & PLAT_DIR_ATTR_FOLDER);
        out->lastWriteTime = (uint32_t)found.lastWriteTime;
        if (search->mode == STDDIR_FILES && out->folderFlag)
            continue;
        if (search->mode == STDDIR_FOLDERS && !out->folderFlag)
            continue;
        return 1;
    }
    return 0;
}

void stdDirectory_CloseSearch(stdDirSearch* search)
{
    if (!search)
        return;
    // Only a handle that was really opened is closed.
    if (search->hFind != 0 && search->hFind != kInvalidSearch)
        platDir_FindClose(search->hFind);
    search->hFind = 0;
}

void stdDirectory_EndSearch(stdDirSearch* search)
{
    if (!search)
        return;
    stdDirectory_CloseSearch(search);
    stdPlatform_pHS->free(search);
}

int stdDirectory_FindFirst(const char* folder, int mode, const char* extension, stdDirEntry* out)
{
    stdDirSearch* search = stdDirectory_BeginSearch(folder, mode, extension);
    if (!search)
        return 0;
    // Only the first matching entry is reported; the search is ended either way.
    int found = stdDirectory_NextEntry(search, out);
    stdDirectory_EndSearch(search);
    return found;
}

int stdDirectory_Count(const char* folder, int mode, const char* extension)
{
    stdDirSearch* search = stdDirectory_BeginSearch(folder, mode, extension);
    if (!search)
        return 0;
    int count = 0;
    stdDirEntry entry;
    while (stdDirectory_NextEntry(search, &entry))
        count++;
    stdDirectory_EndSearch(search);
    return count;
}

int stdDirectory_Exists(const char* pattern)
{
    platDirEntry entry;
    // True when anything matches the pattern; the handle is closed at once.
    platDirHandle h = platDir_FindFirst(pattern, &entry);
    if (!h)
        return 0;
    platDir_FindClose(h);
    return 1;
}

int stdDirectory_Create(const char* path) { return platDir_CreateFolder(path); }

int stdDirectory_RemoveFolder(const char* path) { return platDir_RemoveFolder(path); }

int stdDirectory_DeleteFile(const char* path) { return platDir_DeleteFile(path); }

namespace {

int stdDirectory_IsDotName(const char* name) { return !strcmp(name, ".") || !strcmp(name, ".."); }

} // namespace

int stdDirectory_DeleteTree(const char* folder)
{
    if (!folder)
        return 0;
    // A link is never entered: deleting it removes the link alone.
    if (platDir_IsLink(folder))
        return platDir_DeleteFile(folder);
    stdDirSearch* search = stdDirectory_BeginSearch(folder, STDDIR_ALL, nullptr);
    if (!search)
        return 0;
    int ok = 1;
    stdDirEntry entry;
    // Stops at the first failing entry; '.' and '..' are skipped so the walk never climbs back up
    // or loops.
    while (ok && stdDirectory_NextEntry(search, &entry)) {
        if (stdDirectory_IsDotName(entry.aFileName))
            continue;
        char path[1024];
        // A path longer than 1023 characters fails the walk rather than being cut.
        int n = snprintf(path, sizeof path, "%s\\%s", folder, entry.aFileName);
        if (n < 0 || (size_t)n >= sizeof path)
            ok = 0;
        else if (entry.folderFlag && !platDir_IsLink(path))
            ok = stdDirectory_DeleteTree(path);
        else
            ok = stdDirectory_DeleteFile(path);
    }
    // A folder that could not be searched at all is not deleted.
    int started = search->hFind != -1;
    stdDirectory_EndSearch(search);
    // A search that opened but found nothing still counts as started, so an empty folder is
    // removed.
    if (!ok || !started)
        return 0;
    return stdDirectory_RemoveFolder(folder);
}
