// Inside the 3D device stand-in: the objects every backend shares and the
// narrow table a backend (OpenGL or the recorder) fills. The common code
// keeps textures, memory figures and execute buffers and checks every
// instruction; a backend only draws what it is handed.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Platform/plat3D.h"

struct plat3DDevice {
    platSurface* target = nullptr;
    platPixelLayout layout = PLAT_PIXELS_RGB565;
    int width = 0, height = 0;
    int zBits = 0; // 0: no z-buffer
    plat3DViewport viewport = {};
    uint32_t textureMemoryTotal = 0; // 0: unlimited
    uint32_t textureMemoryUsed = 0;
    uint32_t nextHandle = 1;
    std::unordered_map<uint32_t, plat3DTexture*> handles;
    bool inScene = false;
    void* backendData = nullptr;
};

struct plat3DTexture {
    plat3DDevice* device = nullptr;
    plat3DSurfaceDesc desc = {};
    std::vector<uint8_t> pixels;
    bool locked = false;
    bool hasColorKey = false;
    uint32_t colorKey = 0;
    bool loaded = false; // a video texture that holds pixels
    uint32_t handle = 0;
    uint32_t backendId = 0;
};

struct plat3DExecuteBuffer {
    plat3DDevice* device = nullptr;
    std::vector<uint8_t> bytes;
    bool locked = false;
    uint32_t vertexCount = 0;
    uint32_t instructionOffset = 0;
    uint32_t instructionLength = 0;
};

struct plat3DBackendOps {
    // Devices the backend offers; false when it has no 3D at all.
    bool (*enumerateDevices)(plat3DDeviceFn fn, void* context);
    bool (*enumerateTextureFormats)(plat3DTexFormatFn fn, void* context);
    uint32_t (*textureMemory)();
    bool (*openDevice)(plat3DDevice* device);
    void (*closeDevice)(plat3DDevice* device);
    bool (*createZBuffer)(plat3DDevice* device);
    bool (*clearZ)(plat3DDevice* device, int x, int y, int width, int height, uint32_t depth);
    bool (*beginScene)(plat3DDevice* device);
    bool (*endScene)(plat3DDevice* device);
    bool (*uploadTexture)(plat3DDevice* device, plat3DTexture* texture);
    void (*releaseTexture)(plat3DTexture* texture);
    void (*execute)(plat3DDevice* device, uint32_t vertexCount);
    void (*processVertices)(plat3DDevice* device, const plat3DProcessVertices* record);
    void (*setState)(plat3DDevice* device, uint32_t state, uint32_t value);
    void (*drawTriangles)(plat3DDevice* device, const plat3DTLVertex* vertices, uint32_t vertexCount,
                          const plat3DTriangleRecord* triangles, uint32_t count);
    void (*rejected)(plat3DDevice* device, uint8_t opcode);
};

extern const plat3DBackendOps plat3D_glOps;
extern const plat3DBackendOps plat3D_recordOps;

// The texture a handle names on the device; null for 0 or an unknown handle.
plat3DTexture* plat3D_FindTexture(plat3DDevice* device, uint32_t handle);
// Bytes of a texture of this description.
uint32_t plat3D_TextureBytes(const plat3DSurfaceDesc* desc);
// One texel of a 16-bit texture as 8-bit red, green, blue, alpha (alpha 255
// without an alpha channel; 0 for the colour key).
void plat3D_TexelToRGBA(const plat3DTexture* texture, uint16_t texel, uint8_t* rgba);
