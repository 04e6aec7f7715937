// The screen: display devices and their modes, the palette and gamma of 8-bit
// modes, presenting the back page and GDI text. Its pages are video buffers
// (tVBuffer, in the general library's stdVBuffer).
#pragma once
#include <cstdint>

#include "General/stdColor.h"
#include "General/stdUtil.h" // stdRect
#include "General/stdVBuffer.h"
#include "Platform/platDisplay.h"

// ---------------------------------------------------------------------------
// Devices and modes.
struct stdDisplayDeviceCaps {
    int32_t bDirectDraw;
    int32_t bHasGuid;
    int32_t b3DHardware;
    int32_t bPrimaryDriver;
    int32_t bFullScreen;
};

struct stdDisplayDevice {
    char driverName[128];
    char description[128];
    stdDisplayDeviceCaps caps;
    uint32_t totalVideoMemory;
    uint32_t freeVideoMemory;
    uint8_t guid[16];
};

struct stdVideoMode {
    int32_t bModeX;
    float aspect;
    stdVBufferFormat format;
};

enum : int {
    STDDISPLAY_MAX_DEVICES = 16,
    STDDISPLAY_MAX_MODES = 64,
};

int stdDisplay_Startup();
void stdDisplay_Shutdown();
int stdDisplay_Open(int deviceIndex);
int stdDisplay_Close();
int stdDisplay_SetMode(int modeIndex, const uint8_t* palette768, int pageFlip);
int stdDisplay_ClearMode();
void stdDisplay_ReleaseAll();
void stdDisplay_Suspend();
void stdDisplay_Resume();
int stdDisplay_Flip();
int stdDisplay_WaitFlipDone();
int stdDisplay_WaitVBlank();
int stdDisplay_SetPalette(const uint8_t* palette768);
int stdDisplay_SetMasterPalette(const uint8_t* palette768);
int stdDisplay_SetPaletteRange(const uint8_t* entries, int first, int count);
void stdDisplay_SetGammaTable(int count, double* table);
int stdDisplay_SetGammaLevel(int level);
int stdDisplay_GammaCorrectPalette(uint8_t* dest, const uint8_t* src, int ignored, int level);
uint8_t* stdDisplay_GetPalette();
// The colours an 8-bit picture shows in now: the full-screen device's palette
// where one is set, else the current palette. 0 when there is neither.
int stdDisplay_GetShownPalette(uint8_t* palette768);
int stdDisplay_SetBlackPalette();
int stdDisplay_DrawText(const char* text, int x, int y);
int stdDisplay_FindClosestDevice(const stdDisplayDeviceCaps* wanted);
int stdDisplay_FindClosestMode(const stdVideoMode* wanted, const stdVideoMode* modes, int count);
int stdDisplay_GetWindowedGdi(platHdc* windowDc, platHdc* memoryDc, platHbitmap* dib, uint8_t** dibPixels);
platDisplayDevice* stdDisplay_GetDirectDraw();
// Height in pixels of the text font of the current mode (0 without a mode).
int stdDisplay_GetTextFontHeight();

// Module-internal steps with names of their own.
bool stdDisplay_EnumDeviceCallback(const platDisplayDriverDesc* driver, void* context);
bool stdDisplay_EnumModeCallback(const platDisplayModeDesc* mode, void* context);
bool stdDisplay_EnumModeXCallback(const platDisplayModeDesc* mode, void* context);
int stdDisplay_EnumModes();
int stdDisplay_CompareModes(const void* a, const void* b);
int stdDisplay_SetDDrawMode(const uint8_t* palette768, int pageFlip);
int stdDisplay_CreateWindowedDIB(const uint8_t* palette768);
void stdDisplay_ReleaseWindowedDIB();
void stdDisplay_ReleaseDDrawBuffers();
void stdDisplay_ReleaseDirectDraw();
int stdDisplay_FlipPrimary();
int stdDisplay_SetDDrawPaletteEntries(const uint8_t* palette768);

// ---------------------------------------------------------------------------
// State read by the Direct3D layer and the game layer (valid while set).
extern int stdDisplay_bStartup;
extern int stdDisplay_bOpen;
extern int stdDisplay_bModeSet;
extern int stdDisplay_bPageFlip;
extern int stdDisplay_numDevices;
extern stdDisplayDevice stdDisplay_aDisplayDevices[STDDISPLAY_MAX_DEVICES];
extern int stdDisplay_curDevice;
extern stdDisplayDevice* stdDisplay_pCurDevice;
extern int stdDisplay_numVideoModes;
extern stdVideoMode stdDisplay_aVideoModes[STDDISPLAY_MAX_MODES];
extern int stdDisplay_curMode;
extern stdVideoMode stdDisplay_curVideoMode;
extern tVBuffer stdDisplay_frontBuffer;
extern tVBuffer stdDisplay_backBuffer;
