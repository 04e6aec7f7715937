// Keyframes: the ".key" text reader and the load and free operations with
// their settable hooks. The puppet mixer plays what is read here.
#include "Render/rendKeyframe.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "General/stdCore.h"
#include "General/stdScan.h"
#include "General/stdTextFile.h"

namespace {

// Counts the format leaves open; a file beyond them is not a keyframe.
const int kMaxJoints = 1024;
// Caps the entries read for one node, so a bad count cannot ask for an unbounded allocation.
const int kMaxEntries = 65536;

// Both hooks are null by default; once set, a hook takes over the whole load or the whole release.
rendKeyframe_LoadHook rendKeyframe_pfnLoadHook = nullptr;
rendKeyframe_FreeHook rendKeyframe_pfnFreeHook = nullptr;

bool NextLine() { return stdTextFile_ReadLine() != 0; }
const char* Line() { return stdTextFile_reader.lineBuffer; }

bool ReadSection(char* name, size_t size)
{
    char format[32];
    // For a 64-byte buffer this builds " section: %63s", leaving room for the terminator so the
    // scan cannot overrun the buffer.
    snprintf(format, sizeof format, " section: %%%zus", size - 1);
    return NextLine() && stdScan_Format(Line(), format, name) == 1;
}

bool Finite3(const rendVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A nan or an infinity in a rate, a frame or a pose would reach the puppet
// mixer's frame arithmetic and the node matrices.
bool RefuseNotFinite(const rendKeyframe* key, bool finite, const char* what)
{
    // Only a failure is reported; the flag is returned unchanged so the check can sit inside a
    // read condition.
    if (!finite)
        STD_WARNING("Keyframe '%s': %s is not a finite number.\n", key->name, what);
    return finite;
}

bool ReadHeader(rendKeyframe* key)
{
    char name[64];
    int frames = 0;
    if (!ReadSection(name, sizeof name))
        return false;
    int flags = 0;
    if (!NextLine() || stdScan_Format(Line(), " flags %d", &flags) != 1)
        return false;
    key->flags = (uint32_t)flags;
    if (!NextLine() || stdScan_Format(Line(), " type %x", &key->typeMask) != 1)
        return false;
    // The mixer divides by the frame count.
    if (!NextLine() || stdScan_Format(Line(), " frames %d", &frames) != 1 || frames <= 0)
        return false;
    key->numFrames = (uint32_t)frames;
    if (!NextLine() || stdScan_Format(Line(), " fps %f", &key->fps) != 1 ||
        !RefuseNotFinite(key, std::isfinite(key->fps), "the rate"))
        return false;
    int joints = 0;
    // Zero joints leave aNodes null; ReadBody then accepts only a node count of zero.
    if (!NextLine() || stdScan_Format(Line(), " joints %d", &joints) != 1 || joints < 0 || joints > kMaxJoints)
        return false;
    if (joints > 0) {
        key->aNodes = (rendKeyframeNode*)stdPlatform_pHS->alloc(sizeof(rendKeyframeNode) * (size_t)joints);
        if (!key->aNodes)
            return false;
        memset(key->aNodes, 0, sizeof(rendKeyframeNode) * (size_t)joints);
    }
    // numNodes equals the allocated count, so FreeContents visits every node, including nodes the
    // file never names.
    key->numJoints = joints;
    key->numNodes = joints;
    return true;
}

bool ReadMarkers(rendKeyframe* key)
{
    int count = 0;
    // The marker arrays live inside the record, so the count is bounded by their fixed size.
    if (!NextLine() || stdScan_Format(Line(), " markers %d", &count) != 1 || count < 0 ||
        count > RENDKEYFRAME_MAX_MARKERS)
        return false;
    for (int i = 0; i < count; i++) {
        if (!NextLine() || stdScan_Format(Line(), "%f %d", &key->aMarkerFrames[i], &key->aMarkerTypes[i]) != 2 ||
            !RefuseNotFinite(key, std::isfinite(key->aMarkerFrames[i]), "a marker frame"))
            return false;
        // Set after each complete line, so a failure leaves the count of markers that were fully
        // read.
        key->numMarkers = i + 1;
    }
    return true;
}

bool ReadEntry(const rendKeyframe* key, rendKeyframeEntry* e)
{
    int number;
    if (!NextLine() ||
        stdScan_Format(Line(), " %d: %f %x %f %f %f %f %f %f", &number, &e->frame, &e->flags, &e->position.x,
                       &e->position.y, &e->position.z, &e->angles.x, &e->angles.y, &e->angles.z) != 9)
        return false;
    if (!NextLine() ||
        stdScan_Format(Line(), " %f %f %f %f %f %f", &e->dPosition.x, &e->dPosition.y, &e->dPosition.z, &e->dAngles.x,
                       &e->dAngles.y, &e->dAngles.z) != 6)
        return false;
    // The finiteness check runs only after both lines of the entry have been scanned.
    return RefuseNotFinite(key,
                           std::isfinite(e->frame) && Finite3(e->position) && Finite3(e->angles) &&
                               Finite3(e->dPosition) && Finite3(e->dAngles),
                           "an entry's frame or pose");
}

bool ReadNode(rendKeyframe* key)
{
    int number = 0, count = 0;
    char meshName[64];
    if (!NextLine() || stdScan_Format(Line(), " node %d", &number) != 1)
        return false;
    // The number indexes aNodes directly, so it must be below the joint count.
    if (number < 0 || number >= key->numJoints) {
        STD_WARNING("Keyframe '%s': node %d is not below the joint count %d.\n", key->name, number,
                    (int)key->numJoints);
        return false;
    }
    rendKeyframeNode* node = &key->aNodes[number];
    // A repeat is recognised by an existing entries list.
    if (node->aEntries)
        return false; // the same node twice
    if (!NextLine() || stdScan_Format(Line(), " mesh name %63s", meshName) != 1)
        return false;
    if (!NextLine() || stdScan_Format(Line(), " entries %d", &count) != 1 || count < 0 || count > kMaxEntries)
        return false;
    node->nodeNum = number;
    if (count == 0)
        return true;
    node->aEntries = (rendKeyframeEntry*)stdPlatform_pHS->alloc(sizeof(rendKeyframeEntry) * (size_t)count);
    if (!node->aEntries)
        return false;
    memset(node->aEntries, 0, sizeof(rendKeyframeEntry) * (size_t)count);
    // Set before any entry is read, so if a read fails the zeroed list is still freed by
    // FreeContents.
    node->numEntries = count;
    for (int i = 0; i < count; i++)
        if (!ReadEntry(key, &node->aEntries[i]))
            return false;
    return true;
}

bool ReadBody(rendKeyframe* key)
{
    char section[64];
    if (!ReadHeader(key) || !ReadSection(section, sizeof section))
        return false;
    // The markers block is optional; when the section is not "markers", its line is taken as the
    // one before the node count, and its name is not checked.
    if (strcmp(section, "markers") == 0 && (!ReadMarkers(key) || !ReadSection(section, sizeof section)))
        return false;
    int count = 0;
    if (!NextLine() || stdScan_Format(Line(), " nodes %d", &count) != 1 || count < 0 || count > key->numJoints)
        return false;
    for (int i = 0; i < count; i++)
        if (!ReadNode(key))
            return false;
    return true;
}

// When a free hook is set, it also receives records that Load allocated itself after a failed
// read.
void FreeRecordOrHook(rendKeyframe* key)
{
    if (rendKeyframe_pfnFreeHook) {
        rendKeyframe_pfnFreeHook(key);
        return;
    }
    rendKeyframe_FreeContents(key);
    stdPlatform_pHS->free(key);
}

bool IsPlainName(const char* name)
{
    // Accepts only a non-empty name of at most 120 characters with no path separators or drive
    // colon and not "." or "..", so the 8-character prefix plus the name fits in the 160-byte
    // path.
    return name[0] && strlen(name) <= 120 && !strpbrk(name, "/\\:") && strcmp(name, ".") != 0 &&
           strcmp(name, "..") != 0;
}

} // namespace

rendKeyframe_LoadHook rendKeyframe_SetLoadHook(rendKeyframe_LoadHook hook)
{
    rendKeyframe_LoadHook previous = rendKeyframe_pfnLoadHook;
    rendKeyframe_pfnLoadHook = hook;
    return previous;
}

rendKeyframe_FreeHook rendKeyframe_SetFreeHook(rendKeyframe_FreeHook hook)
{
    rendKeyframe_FreeHook previous = rendKeyframe_pfnFreeHook;
    rendKeyframe_pfnFreeHook = hook;
    return previous;
}

void rendKeyframe_Init(rendKeyframe* key)
{
    memset(key, 0, sizeof *key);
    // Zeroing first leaves every count at 0 and every pointer null, so a read that fails early can
    // still be freed.
    strcpy(key->name, "UNKNOWN");
}

int rendKeyframe_Read(const char* fileName, rendKeyframe* key)
{
    rendKeyframe_Init(key);
    // strncpy leaves no terminator when it truncates, so the last byte is set explicitly.
    strncpy(key->name, stdCore_FileNameFromPath(fileName), sizeof key->name - 1);
    key->name[sizeof key->name - 1] = '\0';
    if (!stdTextFile_Open(fileName))
        return 0;
    const bool ok = ReadBody(key);
    if (!ok)
        STD_WARNING("Keyframe '%s' refused: line %d is not what the format expects.\n", fileName,
                    (int)stdTextFile_reader.lineNumber);
    stdTextFile_Close();
    return ok ? 1 : 0;
}

rendKeyframe* rendKeyframe_Load(const char* fileName)
{
    // The hook replaces the whole load, including the allocation of the record.
    if (rendKeyframe_pfnLoadHook)
        return rendKeyframe_pfnLoadHook(fileName);
    rendKeyframe* key = (rendKeyframe*)stdPlatform_pHS->alloc(sizeof(rendKeyframe));
    if (!key)
        return nullptr;
    if (rendKeyframe_Read(fileName, key))
        return key;
    FreeRecordOrHook(key);
    return nullptr;
}

void rendKeyframe_Free(rendKeyframe* key)
{
    if (key)
        FreeRecordOrHook(key);
}

void rendKeyframe_FreeContents(rendKeyframe* key)
{
    if (!key)
        return;
    if (key->aNodes) {
        // Each pointer is cleared after freeing, so a second call frees nothing twice.
        for (int i = 0; i < key->numNodes; i++) {
            if (key->aNodes[i].aEntries)
                stdPlatform_pHS->free(key->aNodes[i].aEntries);
            key->aNodes[i].aEntries = nullptr;
            key->aNodes[i].numEntries = 0;
        }
        stdPlatform_pHS->free(key->aNodes);
    }
    key->aNodes = nullptr;
    key->numNodes = 0;
}

rendKeyframe* rendKeyframe_LoadPreview(const char* fileName)
{
    if (!fileName || !IsPlainName(fileName))
        return nullptr;
    rendKeyframe* key = (rendKeyframe*)stdPlatform_pHS->alloc(sizeof(rendKeyframe));
    if (!key)
        return nullptr;
    char path[160];
    snprintf(path, sizeof path, "3do\\key\\%s", fileName);
    if (rendKeyframe_Read(path, key))
        return key;
    // Released directly rather than through the free hook, unlike Load.
    rendKeyframe_FreeContents(key);
    stdPlatform_pHS->free(key);
    return nullptr;
}
