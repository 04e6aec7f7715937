// Entry to the renderer library: the host's platform table, every global
// render setting the drawing code reads (mode caps, flags, sort, span buffer,
// z mode, culling, face key, RGB lighting, hardware switch, colour effect,
// mip distances), and the brackets of a frame.
#pragma once
#include "General/stdCore.h"
#include "General/stdPalEffects.h"

// Bits of rendCore_flags.
enum {
    RENDCORE_BACKFACE_CULL = 0x1,   // model meshes reject faces seen from behind
    RENDCORE_AMBIENT_EXTRA = 0x2,   // the camera's ambient light is every face's lower light bound
    RENDCORE_CLEAR_ZBUFFER = 0x100, // clear the current canvas's z-buffer at frame start
};

// Values of rendCore_zMode.
enum {
    RENDCORE_Z_NONE = 0,
    RENDCORE_Z_WRITE = 1,
    RENDCORE_Z_TEST_WRITE = 2,
    RENDCORE_Z_TEST = 3,
};

enum {
    RENDCORE_SORT_DEPTH = 2, // rendCore_sortMode: farthest face first
};

// The Direct3D side: std3D's scene brackets and the Direct3D flush of the
// draw list. Tests may put their own routines in the slots; a null slot does
// nothing.
struct rendCoreHardwareHooks {
    int (*beginScene)();
    int (*endScene)();
    int (*flushDrawList)(); // draws the whole draw list; 0 when it had to stop early
};
extern rendCoreHardwareHooks rendCore_hardwareHooks;

extern stdPlatformHooks* rendCore_pPlatform;
// The table to allocate through: the host's while started, else the general library's.
stdPlatformHooks* rendCore_Hooks();
extern int rendCore_hardware;
extern int rendCore_maxGeometryMode;
extern int rendCore_maxLightingMode;
extern int rendCore_maxTextureMode;
extern int rendCore_flags;
extern int rendCore_sortMode;
extern int rendCore_spanBufferMode;
extern int rendCore_zMode;
extern int rendCore_cullFlags;
extern int rendCore_faceKey;
extern int rendCore_rgbLighting;
extern stdPalEffect rendCore_colorEffect;
extern float rendCore_mipmapDistances[4];
extern int rendCore_frameNumber;

int rendCore_Startup(stdPlatformHooks* platform);
void rendCore_Shutdown();
int rendCore_Open(int hardware);
void rendCore_Close();

void rendCore_SetFlags(int flags);
int rendCore_GetFlags();
void rendCore_SetMaxGeometryMode(int mode);
void rendCore_SetMaxLightingMode(int mode);
void rendCore_SetMaxTextureMode(int mode);
int rendCore_GetMaxGeometryMode();
int rendCore_GetMaxLightingMode();
int rendCore_GetMaxTextureMode();
void rendCore_SetSortMode(int mode);
void rendCore_SetSpanBufferMode(int mode);
void rendCore_SetZMode(int mode);
void rendCore_SetCullFlags(int flags);
void rendCore_SetFaceKey(int key);
void rendCore_SetRgbLighting(int on);
int rendCore_GetSortMode();
int rendCore_GetSpanBufferMode();
int rendCore_GetZMode();
int rendCore_GetCullFlags();
int rendCore_GetFaceKey();
int rendCore_GetRgbLighting();
int rendCore_SetMipmapDistances(const float distances[4]);
int rendCore_SetColorEffect(const stdPalEffect* effect);

void rendCore_StartFrame();
void rendCore_EndFrame();
void rendCore_ResetStats();
