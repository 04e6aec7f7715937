// The display-device list. Whatever fails part-way (the display module, a
// device, the Direct3D layer) leaves no device open and nothing allocated.
#include "General/stdCoreDisplayList.h"

#include "General/stdCore.h"
#include "Win95/std3D.h"

#include <cstring>

namespace {

// Adapters that make the Direct3D layer's globals fit the function-pointer record that g3D points
// at.
int Num3D() { return std3D_numDevices; }
const void* Devices3D() { return std3D_aDevices; }
const stdCoreDisplayList3D kDirect3D = {std3D_Startup, std3D_Shutdown, Num3D, Devices3D, sizeof(std3DDevice)};

const stdCoreDisplayList3D* g3D = &kDirect3D;

void* CopyOf(const void* source, size_t bytes)
{
    // Zero bytes gives null without allocating, so callers treat null as failure only when the
    // count was positive.
    if (bytes == 0)
        return nullptr;
    void* copy = stdPlatform_pHS->alloc(bytes);
    if (copy)
        memcpy(copy, source, bytes);
    return copy;
}

// The device now open: its modes and, when it runs full screen, its 3D devices.
bool FillEntry(stdDisplayDeviceEntry* entry)
{
    entry->numModes = stdDisplay_numVideoModes;
    entry->aModes = (stdVideoMode*)CopyOf(stdDisplay_aVideoModes, sizeof(stdVideoMode) * (size_t)entry->numModes);
    if (entry->numModes > 0 && !entry->aModes)
        return false;
    // No 3D devices are looked up for a device with no modes or one not running full screen; both
    // 3D fields stay zero from the caller's memset.
    if (entry->numModes == 0 || !entry->device.caps.bFullScreen)
        return true;
    if (!g3D->startup())
        return false;
    const int count = g3D->numDevices();
    // A negative count is clamped to zero, and the records are copied before the layer is shut
    // down, since they belong to it.
    entry->num3DDevices = count > 0 ? count : 0;
    entry->a3DDevices = (std3DDevice*)CopyOf(g3D->devices(), g3D->recordSize * (size_t)entry->num3DDevices);
    g3D->shutdown();
    return entry->num3DDevices == 0 || entry->a3DDevices;
}

} // namespace

void stdCore_SetDisplayList3D(const stdCoreDisplayList3D* layer) { g3D = layer ? layer : &kDirect3D; }

stdDisplayDeviceList* stdCore_BuildDisplayDeviceList()
{
    stdDisplayDeviceList* list = (stdDisplayDeviceList*)stdPlatform_pHS->alloc(sizeof(stdDisplayDeviceList));
    if (!list)
        return nullptr;
    memset(list, 0, sizeof *list);
    if (!stdDisplay_Startup()) {
        stdPlatform_pHS->free(list);
        return nullptr;
    }
    const int count = stdDisplay_numDevices;
    // At least one entry is allocated so a machine with no devices still gets a non-null array.
    list->aDevices =
        (stdDisplayDeviceEntry*)stdPlatform_pHS->alloc(sizeof(stdDisplayDeviceEntry) * (size_t)(count > 0 ? count : 1));
    bool ok = list->aDevices != nullptr;
    for (int i = 0; ok && i < count; i++) {
        stdDisplayDeviceEntry* entry = &list->aDevices[i];
        memset(entry, 0, sizeof *entry);
        entry->device = stdDisplay_aDisplayDevices[i];
        // Counted before Open so that a failure from here on still lets the free routine visit
        // this entry, whose zeroed pointers it skips.
        list->numDevices = i + 1;
        if (!stdDisplay_Open(i)) {
            ok = false;
            break;
        }
        // The device is closed again whether or not its 3D devices came.
        ok = FillEntry(entry);
        stdDisplay_Close();
    }
    // Runs on success and failure alike, after the last device has been closed.
    stdDisplay_Shutdown();
    if (!ok) {
        stdCore_FreeDisplayDeviceList(list);
        return nullptr;
    }
    return list;
}

void stdCore_FreeDisplayDeviceList(stdDisplayDeviceList* list)
{
    if (!list)
        return;
    // Walks only the first numDevices entries, so a half-built list from a failed build is freed
    // whole; a null list does nothing.
    for (int i = 0; list->aDevices && i < list->numDevices; i++) {
        if (list->aDevices[i].aModes)
            stdPlatform_pHS->free(list->aDevices[i].aModes);
        if (list->aDevices[i].a3DDevices)
            stdPlatform_pHS->free(list->aDevices[i].a3DDevices);
    }
    if (list->aDevices)
        stdPlatform_pHS->free(list->aDevices);
    stdPlatform_pHS->free(list);
}
