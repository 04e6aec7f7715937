// The library core's snapshot of the display devices for the display
// settings screen: every device with copies of its video modes and, for
// full-screen devices, of its Direct3D devices, taken while each device is
// opened in turn and closed again.
#pragma once
#include <cstddef>
#include <cstdint>

#include "Win95/stdDisplay.h"

struct std3DDevice; // the Direct3D layer's device record

struct stdDisplayDeviceEntry {
    stdDisplayDevice device;
    int32_t numModes;
    stdVideoMode* aModes;
    int32_t num3DDevices;
    std3DDevice* a3DDevices;
};

struct stdDisplayDeviceList {
    int32_t numDevices;
    stdDisplayDeviceEntry* aDevices;
};

stdDisplayDeviceList* stdCore_BuildDisplayDeviceList();
void stdCore_FreeDisplayDeviceList(stdDisplayDeviceList* list);

// The Direct3D layer as the list uses it: started on the open display
// device, its device records read, shut down again.
struct stdCoreDisplayList3D {
    int (*startup)();
    void (*shutdown)();
    int (*numDevices)();
    const void* (*devices)();
    size_t recordSize;
};
// Replaces the Direct3D layer the list starts (tests); null restores it.
void stdCore_SetDisplayList3D(const stdCoreDisplayList3D* layer);
