// The game's display settings between runs: the list of display devices with
// their modes and 3D devices, the settings read at start-up with sensible
// defaults, the Display tab and its advanced screen, and the settings written
// back at shut-down. The game view opens its mode from these settings.
#pragma once
#include "General/stdCoreDisplayList.h"
#include "Gui/stdMenu.h"

#include <cstdint>

enum : int32_t {
    QXGUIDISPLAY_SOFTWARE_3D = 69, // the 3D device number of the software renderer
    QXGUIDISPLAY_ID_ADVANCED = 200,
};

// What the display settings need to know of one 3D device.
struct qxGUIDisplay3DCaps {
    int32_t bHardware;
    int32_t bPerspective;
    int32_t bZBuffer;
    int32_t bAlphaTextures;
    int32_t bStippledAlpha;
    int32_t bAlphaBlend;
    uint32_t renderDepths;
    uint32_t zCompare;
    uint8_t guid[16];
    char name[128];
};

// Reads 3D device `index` of a listed display device; 0 when there is none.
typedef int (*qxGUIDisplay3DReader)(const stdDisplayDeviceEntry* entry, int index, qxGUIDisplay3DCaps* out);
// Replaces the reader (tests); null restores the Direct3D layer's own.
void qxGUIDisplay_Set3DReader(qxGUIDisplay3DReader reader);

// Builds the device list (the caller frees it with
// stdCore_FreeDisplayDeviceList); replaceable by tests, null restores it.
typedef stdDisplayDeviceList* (*qxGUIDisplayListBuilder)();
void qxGUIDisplay_SetListBuilder(qxGUIDisplayListBuilder builder);

// The software renderer's own GUID: no 3D device has it.
extern const uint8_t qxGUIDisplay_aSoftwareGuid[16];

struct qxGUIDisplayState {
    stdDisplayDeviceList* list;
    int32_t defaultDevice;
    int32_t defaultMode;
    int32_t bHardware3D;    // a hardware 3D device exists
    int32_t hardwareDevice; // the display device and 3D device found for it
    int32_t hardware3DDevice;
};
extern qxGUIDisplayState qxGUIDisplay_state;

extern stdMenuRec qxGUIDisplay_menu;
extern stdMenuRec qxGUIDisplay_advancedMenu;

int qxGUIDisplay_Startup();
void qxGUIDisplay_Shutdown();
int qxGUIDisplay_Show();
void qxGUIDisplay_UpdateViewSizes();

// 3D device `index` of listed display device `device`; false when none.
bool qxGUIDisplay_Read3D(int device, int index, qxGUIDisplay3DCaps* out);
// Click routines of the 3D acceleration box and the advanced screen's
// display device list.
int qxGUIDisplay_3DAccelClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
int qxGUIDisplay_DeviceClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick);
// Frees the rows of the tab's lists.
void qxGUIDisplay_FreeLists();

// The first 3D device that passes the hardware search of the two passes;
// false when none does.
bool qxGUIDisplay_FindHardware3D(int* device, int* device3D);
