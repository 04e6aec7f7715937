// The Direct3D device layer: the 3D devices of the open display device, one
// opened on the display's back buffer with an optional z-buffer, the
// render-state flag word turned into render-state instructions, execute-buffer
// batches of transformed-and-lit vertices and triangles, the z-buffer clear and
// the palette effects' additive colour as a translucent quad. Textures, their
// formats and the cache of uploaded textures are std3DTexture.cpp.
#pragma once
#include <cstdint>

#include "General/stdColor.h"
#include "General/stdUtil.h" // stdRect
#include "Platform/plat3D.h"
#include "Win95/stdDisplay.h"

enum : int {
    STD3D_MAX_DEVICES = 4,
    STD3D_MAX_TEXFORMATS = 8,
    STD3D_DEFAULT_BATCH_VERTICES = 512,
    STD3D_DEFAULT_BUFFER_SIZE = 65536,
    STD3D_INIT_BUFFER_SIZE = 4096,
    STD3D_OVERLAY_SIZE = 32,
};

// The render-state flag word, one bit per line.
enum : uint32_t {
    STD3D_RS_PERSPECTIVE = 0x1,       // perspective-correct texturing
    STD3D_RS_DITHER = 0x2,            // dithering
    STD3D_RS_SPECULAR = 0x4,          // specular
    STD3D_RS_ANTIALIAS = 0x8,         // antialiasing
    STD3D_RS_SUBPIXEL = 0x10,         // subpixel
    STD3D_RS_SUBPIXELX = 0x20,        // subpixel x
    STD3D_RS_FOG = 0x40,              // fog
    STD3D_RS_MAG_LINEAR = 0x80,       // linear filtering when magnifying (else nearest)
    STD3D_RS_MIN_LINEAR = 0x100,      // linear filtering when minifying (else nearest)
    STD3D_RS_BLEND_MODULATE = 0x200,  // alpha blending, texture blend modulate
    STD3D_RS_BLEND_MODALPHA = 0x400,  // alpha blending, texture blend modulate-alpha
    STD3D_RS_ZTEST = 0x800,           // z test with the device's z function (else always)
    STD3D_RS_ZWRITE = 0x1000,         // z write
    STD3D_RS_RGB = 0x8000,            // RGB colour (mono rendering off)
    STD3D_RS_INITIAL = 0x19B3,
};

// One 3D device.
struct std3DDevice {
    int32_t bHardware;
    int32_t bPerspective;
    int32_t bZBuffer;
    int32_t bTransparency;
    int32_t bAlphaTextures;
    int32_t bStippledAlphaOnly;
    int32_t bVertexAlpha;
    int32_t bSquareOnly;
    uint32_t colorModels;  // bit 0 mono, bit 1 RGB
    uint32_t renderDepths; // bits 0..6: 1, 2, 4, 8, 16, 24, 32 bits per pixel
    uint32_t zCompare;     // low 8 bits of the triangle z-compare capabilities
    int32_t minTexWidth;
    int32_t minTexHeight;
    int32_t maxTexWidth;
    int32_t maxTexHeight;
    uint32_t maxBufferSize;
    uint32_t maxVertexCount;
    char name[128];
    char description[128];
    uint32_t totalVideoMemory;
    uint32_t freeVideoMemory;
    plat3DDeviceDesc desc;
    uint8_t guid[16];
};

// One cache entry, kept inside its owner (a texture's mip level); the
// texture layer links it into its cache.
struct std3DCachedTexture {
    plat3DTexture* pTexture; // the video-memory texture
    plat3DTexture* pSurface; // the same object: the stand-in has one for both roles
    plat3DSurfaceDesc surfaceDesc;
    uint32_t handle;
    int32_t loaded;
    int32_t alpha;
    int32_t width;
    int32_t height;
    int32_t pixelCount;
    uint32_t lastBatch;
    std3DCachedTexture* pPrev; // toward older entries
    std3DCachedTexture* pNext; // toward newer entries
};

struct std3DTriangle {
    uint32_t aIndices[3]; // low 16 bits used
    uint32_t flags;       // the render-state flag word of this triangle
    std3DCachedTexture* texture; // null: untextured
};

struct std3DTexFormat {
    stdColorFormat colorFormat;
    plat3DPixelFormat desc;
};

// ---------------------------------------------------------------------------
// Module state others read.
extern int std3D_bStartup;
extern int std3D_bOpen;
extern int std3D_numDevices;
extern std3DDevice std3D_aDevices[STD3D_MAX_DEVICES];
extern int std3D_curDevice;
extern std3DDevice* std3D_pCurDevice;
extern tVBuffer std3D_zBuffer; // the z-buffer's record (format only: its pixels live with the device)
extern int std3D_bHasZBuffer;
extern uint32_t std3D_zFunc;
extern uint32_t std3D_renderState;
extern uint32_t std3D_batchRenderState;
extern uint32_t std3D_batchCounter;
extern int std3D_batchVertexLimit;
extern int std3D_minTexWidth, std3D_minTexHeight, std3D_maxTexWidth, std3D_maxTexHeight;
extern stdRect std3D_screenRect;

extern int std3D_numTexFormats;
extern std3DTexFormat std3D_aTexFormats[STD3D_MAX_TEXFORMATS];
extern int std3D_opaqueFormat, std3D_keyedFormat, std3D_alphaFormat; // indices, -1 none
extern uint16_t std3D_aPlainTable[256];
extern uint16_t std3D_aKeyedTable[256];
extern uint16_t std3D_aAlphaTable[256];
extern int std3D_numCachedTextures;
extern std3DCachedTexture* std3D_pOldestTexture;
extern std3DCachedTexture* std3D_pNewestTexture;
extern tVBuffer* std3D_pOverlayBuffer;

// ---------------------------------------------------------------------------
// Devices, scenes and batches.
int std3D_Startup();
void std3D_Shutdown();
int std3D_IsStarted();
int std3D_Open(int deviceIndex, int wantZBuffer);
void std3D_Close();
uint32_t std3D_GetRenderState();
void std3D_SetRenderState(uint32_t flags);
int std3D_InitRenderState();
void std3D_SetFogColor(int red, int green, int blue);
void std3D_SetFogRange(uint32_t start, uint32_t end);
void std3D_SetTextureSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight);
int std3D_BeginScene();
int std3D_EndScene();
int std3D_StartBatch();
int std3D_AddVertices(const plat3DTLVertex* vertices, int count);
int std3D_EmitProcessVertices();
int std3D_AddTriangles(const std3DTriangle* triangles, int count);
void std3D_ChangeRenderState(uint32_t flags);
int std3D_ExecuteBatch();
int std3D_ClearZBuffer();
void std3D_SetScreenRect(const stdRect* rect);
void std3D_DrawColorOverlay();
int std3D_CreateViewport(int width, int height);
int std3D_CreateZBuffer(int width, int height);
int std3D_FindClosestDevice(const std3DDevice* wanted);
bool std3D_EnumDeviceCallback(const plat3DDeviceInfo* info, void* context);

// ---------------------------------------------------------------------------
// Textures and their cache.
bool std3D_EnumTextureFormatCallback(const plat3DPixelFormat* format, void* context);
int std3D_FindClosestFormat(const stdColorFormat* wanted, const std3DTexFormat* formats, int count);
int std3D_SetPalette(const uint8_t* palette768, uint8_t alpha);
void std3D_GetValidDimensions(int width, int height, int* outWidth, int* outHeight);
int std3D_LoadTexture(tVBuffer* frame, std3DCachedTexture* entry, int transparent, int alpha);
void std3D_MarkTextureUsed(std3DCachedTexture* entry);
void std3D_PurgeTextureCache();
void std3D_LinkTexture(std3DCachedTexture* entry);
void std3D_UnlinkTexture(std3DCachedTexture* entry);
int std3D_GetAvailableVidMem(uint32_t* total, uint32_t* free);

// The open device's stand-in object (null when none).
plat3DDevice* std3D_GetPlatDevice();
// Texture-side steps std3D_Open and std3D_Close run.
void std3D_ChooseTextureFormats();
void std3D_ReleaseOverlayBuffer();
