// Drives the 3D device's instruction walk over any stream: the first two
// bytes are the vertex count, the rest the instructions, run on the
// recording device over a small 16-bit back buffer.
#include "Platform/plat3D.h"
#include "Platform/platDisplay.h"
#include "fuzzSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Size passed to plat3D_CreateExecuteBuffer; the vertex area and the copied instructions must both
// fit inside it.
constexpr uint32_t kBufferSize = 8192;
// Cap on the vertex count: the first two input bytes are reduced modulo 65, so the count is always
// 0 to 64.
constexpr uint32_t kMaxVertices = 64;

// Builds the display, the 16x16 16-bit target and the device on the first call, then returns the
// same device; if creation fails it stays null and is retried on the next call.
plat3DDevice* Device()
{
    static platDisplayDevice* display = nullptr;
    static platSurface* target = nullptr;
    static plat3DDevice* device = nullptr;
    if (!device) {
        // The recording backend is chosen before any device is created, so the device made below
        // is a recording one.
        plat3D_SetBackend(PLAT3D_BACKEND_RECORD);
        display = platDisplay_CreateDevice(nullptr);
        platSurfaceDesc want = {};
        want.width = 16;
        want.height = 16;
        want.bpp = 16;
        want.caps = PLAT_SCAPS_OFFSCREENPLAIN | PLAT_SCAPS_SYSTEMMEMORY;
        target = platDisplay_CreateSurface(display, &want);
        device = plat3D_CreateDevice(target, PLAT_PIXELS_RGB565, nullptr);
    }
    return device;
}

} // namespace

static fuzzAim gExecuted("an instruction stream executed");

FUZZ_TARGET(data, size)
{
    fuzzSupport_Start();
    plat3DDevice* device = Device();
    if (!device || size < 2)
        return 0;
    // Little-endian count, for example bytes 0x05 0x01 give 261 % 65 = 1 vertex, and 0x41 0x00
    // give 65 % 65 = 0.
    const uint32_t vertices = (uint32_t)(data[0] | data[1] << 8) % (kMaxVertices + 1);
    const uint32_t offset = vertices * sizeof(plat3DTLVertex);
    // Instructions are clamped to the space left after the vertex area; an input of exactly two
    // bytes gives length 0.
    const uint32_t length = (uint32_t)std::min<size_t>(size - 2, kBufferSize - offset);
    // Created once on the first run and reused by every later run.
    static plat3DExecuteBuffer* buffer = plat3D_CreateExecuteBuffer(device, kBufferSize);
    uint32_t bufferSize = 0;
    uint8_t* bytes = plat3D_LockExecuteBuffer(buffer, &bufferSize);
    if (!bytes)
        return 0;
    // Vertices are zero rather than leftover bytes from the previous run, so each run depends only
    // on its own input.
    std::memset(bytes, 0, offset);
    std::memcpy(bytes + offset, data + 2, length);
    plat3D_UnlockExecuteBuffer(buffer);
    if (plat3D_SetExecuteData(buffer, vertices, offset, length)) {
        gExecuted.Reached();
        plat3D_Execute(device, buffer, PLAT3D_EXECUTE_UNCLIPPED);
    }
    // Events recorded by this run are dropped so they do not pile up across runs.
    plat3DRecord_ClearEvents();
    return 0;
}
