// Renderer library entry, global settings and the frame brackets (see rendCore.h).
#include "Render/rendCore.h"

#include <cstring>

#include "Render/rendCamera.h"
#include "Render/rendDrawList.h"
#include "Render/rendModel.h"
#include "Render/rendRasterTables.h"
#include "Win95/std3D.h"

rendCoreHardwareHooks rendCore_hardwareHooks = {std3D_BeginScene, std3D_EndScene, rendDrawList_FlushD3D};

stdPlatformHooks* rendCore_pPlatform = nullptr;
int rendCore_hardware = 0;
int rendCore_maxGeometryMode = 5;
int rendCore_maxLightingMode = 5;
int rendCore_maxTextureMode = 3;
int rendCore_flags = RENDCORE_BACKFACE_CULL;
int rendCore_sortMode = 0;
int rendCore_spanBufferMode = 0;
int rendCore_zMode = RENDCORE_Z_NONE;
int rendCore_cullFlags = 3;
int rendCore_faceKey = 0;
int rendCore_rgbLighting = 0;
stdPalEffect rendCore_colorEffect = {0, 0, 0, 0.0f, 0.0f, 0.0f, 0, 0, 0, 1.0f};
float rendCore_mipmapDistances[4] = {10.0f, 20.0f, 40.0f, 80.0f};
int rendCore_frameNumber = 0;

static int rendCore_bStarted = 0;
static int rendCore_bOpen = 0;

namespace {

// Wraps without overflow and never comes back to 0, the stamp of a render
// thing that was never built, so a stamp is current only for its own frame.
int rendCore_NextFrameNumber(int frame)
{
    const uint32_t next = (uint32_t)frame + 1u;
    return (int)(next == 0 ? 1u : next);
}

} // namespace

int rendCore_Startup(stdPlatformHooks* platform)
{
    if (rendCore_bStarted)
        return 1;
    rendCore_pPlatform = platform;
    rendCore_frameNumber = 0;
    rendDrawList_Startup();
    rendDrawList_StartSpanBuf();
    rendRasterTables_Build();
    rendCore_bStarted = 1;
    return 1;
}

// The host's table may go before the library's records do (a level closed
// after the renderer shut down frees its models), so nothing may keep it.
void rendCore_Shutdown()
{
    rendCore_pPlatform = nullptr;
    rendCore_bStarted = 0;
}

stdPlatformHooks* rendCore_Hooks() { return rendCore_pPlatform ? rendCore_pPlatform : stdPlatform_pHS; }

int rendCore_Open(int hardware)
{
    if (rendCore_bOpen)
        return 1;
    // The z mode and the mip distances are deliberately left as the last pass set them.
    rendCore_maxGeometryMode = 5;
    rendCore_maxLightingMode = 5;
    rendCore_maxTextureMode = 3;
    rendCore_flags = RENDCORE_BACKFACE_CULL;
    rendCore_sortMode = 0;
    rendCore_spanBufferMode = 0;
    rendCore_cullFlags = 3;
    rendCore_faceKey = 0;
    rendCore_rgbLighting = 0;
    stdPalEffects_ResetEffect(&rendCore_colorEffect);
    // The frame number runs on across a close and an open: render things keep
    // their stamps while the game shows a menu, and a number counted again
    // from 0 would leave each of them with the pose of its last frame before
    // the close (drawn where it stood then) until the count passed its stamp.
    rendCore_ResetStats();
    rendCore_bOpen = 1;
    rendCore_hardware = hardware;
    return 1;
}

void rendCore_Close()
{
    rendCore_bOpen = 0;
}

void rendCore_SetFlags(int flags) { rendCore_flags = flags; }
int rendCore_GetFlags() { return rendCore_flags; }
void rendCore_SetMaxGeometryMode(int mode) { rendCore_maxGeometryMode = mode; }
void rendCore_SetMaxLightingMode(int mode) { rendCore_maxLightingMode = mode; }
void rendCore_SetMaxTextureMode(int mode) { rendCore_maxTextureMode = mode; }
int rendCore_GetMaxGeometryMode() { return rendCore_maxGeometryMode; }
int rendCore_GetMaxLightingMode() { return rendCore_maxLightingMode; }
int rendCore_GetMaxTextureMode() { return rendCore_maxTextureMode; }
void rendCore_SetSortMode(int mode) { rendCore_sortMode = mode; }
void rendCore_SetSpanBufferMode(int mode) { rendCore_spanBufferMode = mode; }
void rendCore_SetZMode(int mode) { rendCore_zMode = mode; }
void rendCore_SetCullFlags(int flags) { rendCore_cullFlags = flags; }
void rendCore_SetFaceKey(int key) { rendCore_faceKey = key; }
void rendCore_SetRgbLighting(int on) { rendCore_rgbLighting = on; }
int rendCore_GetSortMode() { return rendCore_sortMode; }
int rendCore_GetSpanBufferMode() { return rendCore_spanBufferMode; }
int rendCore_GetZMode() { return rendCore_zMode; }
int rendCore_GetCullFlags() { return rendCore_cullFlags; }
int rendCore_GetFaceKey() { return rendCore_faceKey; }
int rendCore_GetRgbLighting() { return rendCore_rgbLighting; }

int rendCore_SetMipmapDistances(const float distances[4])
{
    std::memcpy(rendCore_mipmapDistances, distances, sizeof(rendCore_mipmapDistances));
    return 1;
}

int rendCore_SetColorEffect(const stdPalEffect* effect)
{
    rendCore_colorEffect = *effect;
    return 1;
}

void rendCore_StartFrame()
{
    rendCore_ResetStats();
    rendCore_frameNumber = rendCore_NextFrameNumber(rendCore_frameNumber);
    rendCamera_ClearCanvas();
    if (rendCore_hardware > 0 && rendCore_hardwareHooks.beginScene)
        rendCore_hardwareHooks.beginScene();
}

void rendCore_EndFrame()
{
    rendDrawList_Flush();
    if (rendCore_hardware > 0 && rendCore_hardwareHooks.endScene)
        rendCore_hardwareHooks.endScene();
}

void rendCore_ResetStats()
{
    rendDrawList_ResetStats();
    rendDrawList_spanBuf.resetFaceCount();
    rendModel_ResetDrawCount();
}
