// The 3D device stand-in: 3D devices of a display driver and their
// capabilities, texture formats, video-memory textures with handles, a
// z-buffer, viewports and execute buffers of immediate-mode instructions run
// between the begin and end of a scene. The real backend draws with OpenGL
// (platGL.cpp) into the display's back-buffer surface; the headless twin
// records every instruction it executes for tests (plat3DRecord.cpp).
#pragma once
#include <cstdint>
#include <vector>

#include "Platform/platDisplay.h"

// ---------------------------------------------------------------------------
// Capability bits of a device description.
enum : uint32_t {
    PLAT3D_COLOR_MONO = 0x1,
    PLAT3D_COLOR_RGB = 0x2,

    PLAT3D_TEXCAPS_PERSPECTIVE = 0x01,
    PLAT3D_TEXCAPS_ALPHA = 0x04,
    PLAT3D_TEXCAPS_TRANSPARENCY = 0x08,
    PLAT3D_TEXCAPS_SQUAREONLY = 0x20,

    PLAT3D_SHADECAPS_ALPHAFLATBLEND = 0x00001000,
    PLAT3D_SHADECAPS_ALPHAFLATSTIPPLED = 0x00002000,
    PLAT3D_SHADECAPS_ALPHAGOURAUDBLEND = 0x00004000,

    PLAT3D_TBLENDCAPS_MODULATEALPHA = 0x08,

    // Bit depths of render targets and z-buffers.
    PLAT3D_DEPTH_1 = 0x4000,
    PLAT3D_DEPTH_2 = 0x2000,
    PLAT3D_DEPTH_4 = 0x1000,
    PLAT3D_DEPTH_8 = 0x0800,
    PLAT3D_DEPTH_16 = 0x0400,
    PLAT3D_DEPTH_24 = 0x0200,
    PLAT3D_DEPTH_32 = 0x0100,

    // Comparison capabilities: bit (function - 1).
    PLAT3D_CMPCAPS_LESS = 0x02,
    PLAT3D_CMPCAPS_GREATER = 0x10,
};

// One description of a device (what the hardware does, or what the
// emulation does). colorModel 0 means "no such description".
struct plat3DDeviceDesc {
    uint32_t colorModel;
    uint32_t textureCaps;
    uint32_t shadeCaps;
    uint32_t textureBlendCaps;
    uint32_t zCompareCaps;
    uint32_t renderDepths;
    uint32_t zBufferDepths;
    uint32_t maxBufferSize;  // bytes of an execute buffer, 0: no limit given
    uint32_t maxVertexCount; // 0: no limit given
};

struct plat3DDeviceInfo {
    uint8_t guid[16];
    const char* name;
    const char* description;
    plat3DDeviceDesc hardware;
    plat3DDeviceDesc emulation;
};

// Texture pixel formats (the template surface description of each).
enum : uint32_t {
    PLAT3D_PF_ALPHAPIXELS = 0x01,
    PLAT3D_PF_PALETTEINDEXED4 = 0x08,
    PLAT3D_PF_PALETTEINDEXED8 = 0x20,
    PLAT3D_PF_RGB = 0x40,
};
struct plat3DPixelFormat {
    uint32_t flags;
    int32_t bpp;
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    uint32_t alphaMask;
};

// A texture surface: its size, pixel format and where it lives.
enum : uint32_t {
    PLAT3D_TCAPS_SYSTEMMEMORY = 0x0800,
    PLAT3D_TCAPS_TEXTURE = 0x1000,
    PLAT3D_TCAPS_VIDEOMEMORY = 0x4000,
    PLAT3D_TCAPS_ALLOCONLOAD = 0x04000000,
};
struct plat3DSurfaceDesc {
    int32_t width;
    int32_t height;
    int32_t pitch; // bytes per row (filled at creation)
    uint32_t caps;
    plat3DPixelFormat format;
};

// Results of calls that the callers tell apart.
enum plat3DResult : int {
    PLAT3D_OK = 0,
    PLAT3D_ERR_FAILED = 1,
    PLAT3D_ERR_OUTOFVIDEOMEMORY = 2,
    PLAT3D_ERR_SURFACELOST = 3,
};

// ---------------------------------------------------------------------------
// Transformed-and-lit vertex (32 bytes): screen position, z in 0..1, the
// reciprocal of w, colour 0xAARRGGBB, specular, texture coordinates.
struct plat3DTLVertex {
    float sx, sy, sz, rhw;
    uint32_t color;
    uint32_t specular;
    float tu, tv;
};
static_assert(sizeof(plat3DTLVertex) == 32, "a vertex record is 32 bytes");

// ---------------------------------------------------------------------------
// Execute-buffer instructions: a 4-byte header (opcode, record size, record
// count) followed by count records of that size.
enum : uint8_t {
    PLAT3D_OP_TRIANGLE = 3,         // records: three 16-bit vertex indices and 16-bit flags
    PLAT3D_OP_STATERENDER = 8,      // records: 32-bit render state, 32-bit value
    PLAT3D_OP_PROCESSVERTICES = 9,  // record: flags, start, destination, count, reserved
    PLAT3D_OP_EXIT = 11,            // ends the instruction stream
};
enum : uint32_t {
    PLAT3D_PROCESSVERTICES_COPY = 0x2, // vertices are already transformed and lit
    PLAT3D_TRIFLAG_EDGES = 0x0700,     // all three edges enabled
    PLAT3D_EXECUTE_UNCLIPPED = 0x2,
};
struct plat3DInstruction {
    uint8_t opcode;
    uint8_t size;
    uint16_t count;
};
struct plat3DStateRecord {
    uint32_t state;
    uint32_t value;
};
struct plat3DProcessVertices {
    uint32_t flags;
    uint16_t start;
    uint16_t dest;
    uint32_t count;
    uint32_t reserved;
};
struct plat3DTriangleRecord {
    uint16_t v1, v2, v3;
    uint16_t flags;
};
static_assert(sizeof(plat3DInstruction) == 4 && sizeof(plat3DStateRecord) == 8 &&
                  sizeof(plat3DProcessVertices) == 16 && sizeof(plat3DTriangleRecord) == 8,
              "instruction records have their fixed sizes");

// Render states, one line each: what the value means.
enum : uint32_t {
    PLAT3D_RS_TEXTUREHANDLE = 1,       // texture handle of later triangles, 0 untextured
    PLAT3D_RS_ANTIALIAS = 2,           // 0/1
    PLAT3D_RS_TEXTUREPERSPECTIVE = 4,  // 0 affine, 1 perspective-correct texturing
    PLAT3D_RS_WRAPU = 5,               // 0/1 (kept, no effect here)
    PLAT3D_RS_WRAPV = 6,               // 0/1 (kept, no effect here)
    PLAT3D_RS_ZENABLE = 7,             // 0/1 depth test and write at all
    PLAT3D_RS_FILLMODE = 8,            // PLAT3D_FILL_*
    PLAT3D_RS_SHADEMODE = 9,           // PLAT3D_SHADE_*
    PLAT3D_RS_MONOENABLE = 11,         // 1: intensity only (kept, colour drawn here)
    PLAT3D_RS_ZWRITEENABLE = 14,       // 0/1
    PLAT3D_RS_ALPHATESTENABLE = 15,    // 0/1 with the alpha function against 0
    PLAT3D_RS_TEXTUREMAG = 17,         // PLAT3D_FILTER_*
    PLAT3D_RS_TEXTUREMIN = 18,         // PLAT3D_FILTER_*
    PLAT3D_RS_SRCBLEND = 19,           // PLAT3D_BLEND_*
    PLAT3D_RS_DESTBLEND = 20,          // PLAT3D_BLEND_*
    PLAT3D_RS_TEXTUREMAPBLEND = 21,    // PLAT3D_TBLEND_*
    PLAT3D_RS_CULLMODE = 22,           // PLAT3D_CULL_*
    PLAT3D_RS_ZFUNC = 23,              // PLAT3D_CMP_*
    PLAT3D_RS_ALPHAFUNC = 25,          // PLAT3D_CMP_*
    PLAT3D_RS_DITHERENABLE = 26,       // 0/1
    PLAT3D_RS_ALPHABLENDENABLE = 27,   // 0/1
    PLAT3D_RS_FOGENABLE = 28,          // 0/1
    PLAT3D_RS_SPECULARENABLE = 29,     // 0/1 (specular is always 0 here)
    PLAT3D_RS_SUBPIXEL = 31,           // 0/1 (always sub-pixel here)
    PLAT3D_RS_SUBPIXELX = 32,          // 0/1 (always sub-pixel here)
    PLAT3D_RS_STIPPLEDALPHA = 33,      // 0/1 (blended here)
    PLAT3D_RS_FOGCOLOR = 34,           // 0x00RRGGBB
    PLAT3D_RS_FOGTABLEMODE = 35,       // PLAT3D_FOG_*
    PLAT3D_RS_FOGTABLESTART = 36,      // float bits
    PLAT3D_RS_FOGTABLEEND = 37,        // float bits
};
enum : uint32_t {
    PLAT3D_FILTER_NEAREST = 1,
    PLAT3D_FILTER_LINEAR = 2,
    PLAT3D_BLEND_ZERO = 1,
    PLAT3D_BLEND_ONE = 2,
    PLAT3D_BLEND_SRCALPHA = 5,
    PLAT3D_BLEND_INVSRCALPHA = 6,
    PLAT3D_TBLEND_MODULATE = 2,
    PLAT3D_TBLEND_MODULATEALPHA = 4,
    PLAT3D_CMP_NEVER = 1,
    PLAT3D_CMP_LESS = 2,
    PLAT3D_CMP_EQUAL = 3,
    PLAT3D_CMP_LESSEQUAL = 4,
    PLAT3D_CMP_GREATER = 5,
    PLAT3D_CMP_NOTEQUAL = 6,
    PLAT3D_CMP_GREATEREQUAL = 7,
    PLAT3D_CMP_ALWAYS = 8,
    PLAT3D_SHADE_FLAT = 1,
    PLAT3D_SHADE_GOURAUD = 2,
    PLAT3D_FILL_SOLID = 3,
    PLAT3D_CULL_NONE = 1,
    PLAT3D_FOG_LINEAR = 3,
};

// ---------------------------------------------------------------------------
// Handles of the stand-in's objects.
struct plat3DDevice;
struct plat3DTexture;
struct plat3DExecuteBuffer;

// Calls fn for each 3D device until it returns false; false when the 3D
// interface is not available at all.
typedef bool (*plat3DDeviceFn)(const plat3DDeviceInfo* device, void* context);
bool plat3D_EnumerateDevices(plat3DDeviceFn fn, void* context);

// A device drawing into a 16-bit back-buffer surface (kept by the caller)
// of pixels in the given layout (5-6-5 or 5-5-5).
plat3DDevice* plat3D_CreateDevice(platSurface* backBuffer, platPixelLayout layout, const uint8_t* guid);
void plat3D_ReleaseDevice(plat3DDevice* device);
// A z-buffer of the given bit depth attached to the device's target.
bool plat3D_CreateZBuffer(plat3DDevice* device, int width, int height, int bitDepth, bool videoMemory);
// Fills the rectangle of the z-buffer with a depth (0..0xFFFF).
plat3DResult plat3D_ClearZBuffer(plat3DDevice* device, int x, int y, int width, int height, uint32_t depth);
bool plat3D_RestoreZBuffer(plat3DDevice* device);
// Texture formats of the device; fn returns false to stop.
typedef bool (*plat3DTexFormatFn)(const plat3DPixelFormat* format, void* context);
bool plat3D_EnumerateTextureFormats(plat3DDevice* device, plat3DTexFormatFn fn, void* context);

struct plat3DViewport {
    int32_t x, y, width, height;
    float scaleX, scaleY, maxX, maxY, minZ, maxZ;
};
bool plat3D_SetViewport(plat3DDevice* device, const plat3DViewport* viewport);
bool plat3D_BeginScene(plat3DDevice* device);
bool plat3D_EndScene(plat3DDevice* device);
// Texture memory of the device in bytes.
bool plat3D_GetTextureMemory(plat3DDevice* device, uint32_t* total, uint32_t* free);

// Execute buffers.
plat3DExecuteBuffer* plat3D_CreateExecuteBuffer(plat3DDevice* device, uint32_t size);
void plat3D_ReleaseExecuteBuffer(plat3DExecuteBuffer* buffer);
uint8_t* plat3D_LockExecuteBuffer(plat3DExecuteBuffer* buffer, uint32_t* size);
bool plat3D_UnlockExecuteBuffer(plat3DExecuteBuffer* buffer);
bool plat3D_SetExecuteData(plat3DExecuteBuffer* buffer, uint32_t vertexCount, uint32_t instructionOffset,
                           uint32_t instructionLength);
// Runs the buffer's instructions. Every record is checked against the
// buffer and every triangle index against the vertex count; a faulty
// instruction stops the run with a log line and false.
bool plat3D_Execute(plat3DDevice* device, plat3DExecuteBuffer* buffer, uint32_t flags);

// Textures: a system-memory surface is filled through lock/unlock and
// loaded into a video-memory one, which gives the handle triangles use.
plat3DTexture* plat3D_CreateTexture(plat3DDevice* device, const plat3DSurfaceDesc* desc, plat3DResult* result);
void plat3D_ReleaseTexture(plat3DTexture* texture);
uint8_t* plat3D_LockTexture(plat3DTexture* texture, int32_t* pitch);
bool plat3D_UnlockTexture(plat3DTexture* texture);
void plat3D_GetTextureDesc(plat3DTexture* texture, plat3DSurfaceDesc* out);
bool plat3D_SetTextureColorKey(plat3DTexture* texture, uint32_t key);
bool plat3D_LoadTexture(plat3DTexture* dest, plat3DTexture* src);
uint32_t plat3D_GetTextureHandle(plat3DDevice* device, plat3DTexture* texture);

// ---------------------------------------------------------------------------
// The backend: OpenGL, or the recorder (chosen headless, or by tests).
enum plat3DBackendKind : int {
    PLAT3D_BACKEND_AUTO = 0,
    PLAT3D_BACKEND_GL = 1,
    PLAT3D_BACKEND_RECORD = 2,
};
void plat3D_SetBackend(plat3DBackendKind kind);
plat3DBackendKind plat3D_GetBackend();
// Lets go of what the backend holds for 3D (the GL context and its window);
// devices must be released first.
void plat3D_Shutdown();

// ---------------------------------------------------------------------------
// The recorder: what it executed, and the devices and memory it pretends to have.
enum plat3DRecordKind : int {
    PLAT3D_REC_BEGINSCENE,
    PLAT3D_REC_ENDSCENE,
    PLAT3D_REC_EXECUTE,   // a = vertex count
    PLAT3D_REC_PROCESS,   // a = flags, b = count
    PLAT3D_REC_STATE,     // a = state, b = value
    PLAT3D_REC_TRIANGLES, // a = count of the instruction; tris holds them
    PLAT3D_REC_CLEARZ,    // a = depth, b = x | y << 16, c = width | height << 16
    PLAT3D_REC_REJECTED,  // an instruction refused by the checks; a = opcode
};
struct plat3DRecordEvent {
    plat3DRecordKind kind;
    uint32_t a, b, c;
    std::vector<plat3DTriangleRecord> tris;
};
const std::vector<plat3DRecordEvent>& plat3DRecord_Events();
// The vertices of the last executed buffer.
const std::vector<plat3DTLVertex>& plat3DRecord_LastVertices();
void plat3DRecord_ClearEvents();
// The devices listed (null: one hardware device with alpha textures and
// vertex alpha); the list must outlive its use.
void plat3DRecord_SetDevices(const plat3DDeviceInfo* devices, int count);
// Texture formats offered (null: 5-6-5, 1-5-5-5 and 4-4-4-4).
void plat3DRecord_SetTextureFormats(const plat3DPixelFormat* formats, int count);
// Video memory for textures in bytes (0: unlimited).
void plat3DRecord_SetTextureMemory(uint32_t bytes);
// Textures alive in video memory, and a video texture's pixels by handle.
int plat3DRecord_VideoTextureCount();
const uint16_t* plat3DRecord_TexturePixels(uint32_t handle, int* width, int* height, uint32_t* colorKey);
// The log keeps at most this many events; past it, it starts over (a
// headless game running for long must not grow it without bound).
enum { PLAT3D_RECORD_MAX_EVENTS = 1 << 20 };
// Forgets everything (textures, buffers, devices, events and settings).
void plat3DRecord_Reset();
