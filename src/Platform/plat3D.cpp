// The 3D device stand-in's common part (see plat3D.h): devices, textures,
// memory figures, execute buffers and the checked instruction walk; the
// drawing itself is the backend's.
#include "Platform/plat3D.h"

#include <cstdio>
#include <cstring>

#include "Platform/plat3DBackend.h"
#include "Platform/platGL.h"
#include "Platform/platSystem.h"

namespace {

plat3DBackendKind g_kind = PLAT3D_BACKEND_AUTO;

const plat3DBackendOps& Ops()
{
    // The recording backend is used when chosen, or when the kind is AUTO and the system is
    // headless; every other case uses GL.
    const bool record =
        g_kind == PLAT3D_BACKEND_RECORD || (g_kind == PLAT3D_BACKEND_AUTO && platSystem_IsHeadless());
    return record ? plat3D_recordOps : plat3D_glOps;
}

void Log(const char* text)
{
    fprintf(stderr, "plat3D: %s\n", text);
}

bool IsSixteenBit(const plat3DSurfaceDesc* desc)
{
    // Only 16-bit RGB surfaces pass, which is the one texture format accepted.
    return desc->format.bpp == 16 && (desc->format.flags & PLAT3D_PF_RGB);
}

int ChannelShift(uint32_t mask)
{
    // Counts the zero bits below the lowest set bit, so 0x07E0 gives 5; a zero mask gives 0.
    int shift = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        shift++;
    }
    return shift;
}

uint8_t Widen(uint16_t texel, uint32_t mask)
{
    // A format without this channel reads as full intensity.
    if (!mask)
        return 255;
    const uint32_t shift = (uint32_t)ChannelShift(mask);
    const uint32_t max = mask >> shift;
    // Scales the channel value to 0..255. For the RGB565 green mask 0x07E0, max is 63, so 63 gives
    // 255 and 32 gives 32*255/63 = 129.
    return (uint8_t)(((texel & mask) >> shift) * 255u / max);
}

// ---------------------------------------------------------------------------
// The instruction walk. Records must lie inside the instruction range, and
// a triangle's indices below the vertex count.

struct Walk {
    plat3DDevice* device;
    const plat3DBackendOps& ops;
    const uint8_t* bytes;
    // The copy plat3D_Execute makes, not the buffer's own bytes.
    const plat3DTLVertex* vertices;
    uint32_t vertexCount;
    // Byte offsets into bytes for the instruction range; while a handler runs, pos points just
    // past the current instruction header.
    uint32_t pos, end;
};

bool Reject(Walk& w, uint8_t opcode, const char* why)
{
    // Logs the reason, tells the backend which opcode was refused and returns false, so callers
    // can return its result directly.
    Log(why);
    w.ops.rejected(w.device, opcode);
    return false;
}

bool WalkStates(Walk& w, const plat3DInstruction& in)
{
    // The record size must match exactly. WalkInstructions has already checked that count records
    // of that size fit, so each copy stays inside the range.
    if (in.size != sizeof(plat3DStateRecord))
        return Reject(w, in.opcode, "a render-state record has the wrong size");
    for (uint32_t i = 0; i < in.count; i++) {
        plat3DStateRecord rec;
        // memcpy reads the record at any alignment.
        std::memcpy(&rec, w.bytes + w.pos + i * sizeof rec, sizeof rec);
        w.ops.setState(w.device, rec.state, rec.value);
    }
    return true;
}

bool WalkProcess(Walk& w, const plat3DInstruction& in)
{
    if (in.size != sizeof(plat3DProcessVertices))
        return Reject(w, in.opcode, "a process-vertices record has the wrong size");
    for (uint32_t i = 0; i < in.count; i++) {
        plat3DProcessVertices rec;
        std::memcpy(&rec, w.bytes + w.pos + i * sizeof rec, sizeof rec);
        // The sums are taken in 64 bits, so start 0xFFFFFFFF with count 2 is refused instead of
        // wrapping to 1.
        if ((uint64_t)rec.start + rec.count > w.vertexCount || (uint64_t)rec.dest + rec.count > w.vertexCount)
            return Reject(w, in.opcode, "processed vertices lie outside the buffer's vertices");
        w.ops.processVertices(w.device, &rec);
    }
    return true;
}

bool WalkTriangles(Walk& w, const plat3DInstruction& in)
{
    if (in.size != sizeof(plat3DTriangleRecord))
        return Reject(w, in.opcode, "a triangle record has the wrong size");
    if (in.count == 0)
        return true;
    // Every index is checked before anything is drawn, so one bad triangle refuses the whole
    // instruction with none of it drawn.
    std::vector<plat3DTriangleRecord> tris(in.count);
    std::memcpy(tris.data(), w.bytes + w.pos, in.count * sizeof(plat3DTriangleRecord));
    for (const plat3DTriangleRecord& t : tris)
        if (t.v1 >= w.vertexCount || t.v2 >= w.vertexCount || t.v3 >= w.vertexCount)
            return Reject(w, in.opcode, "a triangle names a vertex the buffer does not hold");
    w.ops.drawTriangles(w.device, w.vertices, w.vertexCount, tris.data(), in.count);
    return true;
}

bool WalkInstructions(Walk& w)
{
    // Stops when fewer bytes than one instruction header remain. pos moves past the header before
    // the handler runs, and past its records only afterwards.
    while (w.pos + sizeof(plat3DInstruction) <= w.end) {
        plat3DInstruction in;
        std::memcpy(&in, w.bytes + w.pos, sizeof in);
        w.pos += sizeof in;
        if (in.opcode == PLAT3D_OP_EXIT)
            return true;
        // The product is taken in 64 bits: size 16 with count 0x10000000 would wrap to 0 in 32
        // bits and pass.
        if ((uint64_t)in.size * in.count > w.end - w.pos)
            return Reject(w, in.opcode, "an instruction runs past the end of the buffer");
        bool ok;
        switch (in.opcode) {
        case PLAT3D_OP_STATERENDER:
            ok = WalkStates(w, in);
            break;
        case PLAT3D_OP_PROCESSVERTICES:
            ok = WalkProcess(w, in);
            break;
        case PLAT3D_OP_TRIANGLE:
            ok = WalkTriangles(w, in);
            break;
        default:
            ok = Reject(w, in.opcode, "an unknown instruction");
            break;
        }
        if (!ok)
            return false;
        // The product fits in 32 bits here, because it was just checked against end - pos.
        w.pos += (uint32_t)in.size * in.count;
    }
    // Running out of bytes without an exit instruction is refused and reported with opcode 0.
    return Reject(w, 0, "the instructions do not end with an exit");
}

} // namespace

// ---------------------------------------------------------------------------

void plat3D_SetBackend(plat3DBackendKind kind) { g_kind = kind; }

plat3DBackendKind plat3D_GetBackend()
{
    // Reports the resolved backend, never AUTO.
    return &Ops() == &plat3D_recordOps ? PLAT3D_BACKEND_RECORD : PLAT3D_BACKEND_GL;
}

// Shuts GL down whichever backend is selected.
void plat3D_Shutdown() { platGL_Shutdown(); }

bool plat3D_EnumerateDevices(plat3DDeviceFn fn, void* context)
{
    return Ops().enumerateDevices(fn, context);
}

plat3DDevice* plat3D_CreateDevice(platSurface* backBuffer, platPixelLayout layout, const uint8_t* /*guid*/)
{
    // Only 16-bit back buffers in RGB565 or RGB555 layout get a device; the device takes the
    // buffer's width and height.
    if (!backBuffer || (layout != PLAT_PIXELS_RGB565 && layout != PLAT_PIXELS_RGB555))
        return nullptr;
    platSurfaceDesc desc;
    platDisplay_GetSurfaceDesc(backBuffer, &desc);
    if (desc.bpp != 16 || desc.width <= 0 || desc.height <= 0)
        return nullptr;
    plat3DDevice* device = new plat3DDevice;
    device->target = backBuffer;
    device->layout = layout;
    device->width = desc.width;
    device->height = desc.height;
    // A total of 0 from the backend means no limit: GetTextureMemory then reports 0x7FFFFFFF, and
    // CreateTexture skips its video-memory check.
    device->textureMemoryTotal = Ops().textureMemory();
    if (!Ops().openDevice(device)) {
        delete device;
        return nullptr;
    }
    return device;
}

void plat3D_ReleaseDevice(plat3DDevice* device)
{
    if (!device)
        return;
    Ops().closeDevice(device);
    delete device;
}

bool plat3D_CreateZBuffer(plat3DDevice* device, int width, int height, int bitDepth, bool /*videoMemory*/)
{
    // The z-buffer must match the device size; ClearZBuffer and RestoreZBuffer test the zBits set
    // here.
    if (!device || width != device->width || height != device->height || bitDepth <= 0)
        return false;
    device->zBits = bitDepth;
    return Ops().createZBuffer(device);
}

plat3DResult plat3D_ClearZBuffer(plat3DDevice* device, int x, int y, int width, int height, uint32_t depth)
{
    if (!device || !device->zBits)
        return PLAT3D_ERR_FAILED;
    return Ops().clearZ(device, x, y, width, height, depth) ? PLAT3D_OK : PLAT3D_ERR_FAILED;
}

bool plat3D_RestoreZBuffer(plat3DDevice* device) { return device && device->zBits; }

bool plat3D_EnumerateTextureFormats(plat3DDevice* device, plat3DTexFormatFn fn, void* context)
{
    return device && Ops().enumerateTextureFormats(fn, context);
}

bool plat3D_SetViewport(plat3DDevice* device, const plat3DViewport* viewport)
{
    if (!device || !viewport || viewport->width <= 0 || viewport->height <= 0)
        return false;
    device->viewport = *viewport;
    return true;
}

bool plat3D_BeginScene(plat3DDevice* device)
{
    if (!device || device->inScene)
        return false;
    // inScene takes the backend's result, so a scene the backend refused can be begun again.
    device->inScene = Ops().beginScene(device);
    return device->inScene;
}

bool plat3D_EndScene(plat3DDevice* device)
{
    if (!device || !device->inScene)
        return false;
    // The scene counts as ended even when the backend's endScene fails.
    device->inScene = false;
    return Ops().endScene(device);
}

bool plat3D_GetTextureMemory(plat3DDevice* device, uint32_t* total, uint32_t* free)
{
    if (!device)
        return false;
    // With a limit, free is the total less the bytes of the video-memory textures.
    const uint32_t all = device->textureMemoryTotal ? device->textureMemoryTotal : 0x7FFFFFFFu;
    *total = all;
    *free = all - device->textureMemoryUsed;
    return true;
}

// ---------------------------------------------------------------------------

plat3DExecuteBuffer* plat3D_CreateExecuteBuffer(plat3DDevice* device, uint32_t size)
{
    // A buffer holds at least one instruction header and at most 16 MiB, and its bytes start
    // zeroed.
    if (!device || size < sizeof(plat3DInstruction) || size > (16u << 20))
        return nullptr;
    plat3DExecuteBuffer* buffer = new plat3DExecuteBuffer;
    buffer->device = device;
    buffer->bytes.assign(size, 0);
    return buffer;
}

void plat3D_ReleaseExecuteBuffer(plat3DExecuteBuffer* buffer) { delete buffer; }

uint8_t* plat3D_LockExecuteBuffer(plat3DExecuteBuffer* buffer, uint32_t* size)
{
    // Only one lock at a time, and plat3D_Execute refuses a buffer that is still locked.
    if (!buffer || buffer->locked)
        return nullptr;
    buffer->locked = true;
    *size = (uint32_t)buffer->bytes.size();
    return buffer->bytes.data();
}

bool plat3D_UnlockExecuteBuffer(plat3DExecuteBuffer* buffer)
{
    if (!buffer || !buffer->locked)
        return false;
    buffer->locked = false;
    return true;
}

bool plat3D_SetExecuteData(plat3DExecuteBuffer* buffer, uint32_t vertexCount, uint32_t instructionOffset,
                           uint32_t instructionLength)
{
    if (!buffer)
        return false;
    const uint64_t size = buffer->bytes.size();
    // Vertices fill the start of the buffer and must end at or before the instructions. The sums
    // are taken in 64 bits, so a large offset plus length cannot wrap past the size check.
    if ((uint64_t)vertexCount * sizeof(plat3DTLVertex) > instructionOffset ||
        (uint64_t)instructionOffset + instructionLength > size) {
        Log("execute data lies outside the buffer");
        return false;
    }
    buffer->vertexCount = vertexCount;
    buffer->instructionOffset = instructionOffset;
    buffer->instructionLength = instructionLength;
    return true;
}

bool plat3D_Execute(plat3DDevice* device, plat3DExecuteBuffer* buffer, uint32_t /*flags*/)
{
    // A buffer runs only on the device that created it.
    if (!device || !buffer || buffer->locked || buffer->device != device)
        return false;
    const plat3DBackendOps& ops = Ops();
    // The vertices are copied out so that a record can never alias them.
    std::vector<plat3DTLVertex> vertices(buffer->vertexCount);
    if (!vertices.empty())
        std::memcpy(vertices.data(), buffer->bytes.data(), vertices.size() * sizeof(plat3DTLVertex));
    ops.execute(device, buffer->vertexCount);
    Walk w = {device,
              ops,
              buffer->bytes.data(),
              vertices.data(),
              buffer->vertexCount,
              buffer->instructionOffset,
              buffer->instructionOffset + buffer->instructionLength};
    return WalkInstructions(w);
}

// ---------------------------------------------------------------------------

uint32_t plat3D_TextureBytes(const plat3DSurfaceDesc* desc)
{
    // A 16-bit texture takes 2 bytes per texel, so 256 by 256 is 131072 bytes.
    return (uint32_t)desc->width * (uint32_t)desc->height * (uint32_t)(desc->format.bpp / 8);
}

plat3DTexture* plat3D_CreateTexture(plat3DDevice* device, const plat3DSurfaceDesc* desc, plat3DResult* result)
{
    *result = PLAT3D_ERR_FAILED;
    if (!device || !desc || desc->width <= 0 || desc->height <= 0 || desc->width > 4096 || desc->height > 4096 ||
        !IsSixteenBit(desc))
        return nullptr;
    const bool video = (desc->caps & PLAT3D_TCAPS_VIDEOMEMORY) != 0;
    const uint32_t bytes = plat3D_TextureBytes(desc);
    // Free space is computed as total minus used, so the comparison cannot overflow; a total of 0
    // skips the check.
    if (video && device->textureMemoryTotal && bytes > device->textureMemoryTotal - device->textureMemoryUsed) {
        *result = PLAT3D_ERR_OUTOFVIDEOMEMORY;
        return nullptr;
    }
    plat3DTexture* texture = new plat3DTexture;
    texture->device = device;
    texture->desc = *desc;
    // The pitch is fixed at 2 bytes per texel, with no row padding.
    texture->desc.pitch = desc->width * 2;
    texture->pixels.assign(bytes, 0);
    // Only video-memory textures count against the device's texture memory; ReleaseTexture
    // subtracts the same figure.
    if (video)
        device->textureMemoryUsed += bytes;
    *result = PLAT3D_OK;
    return texture;
}

void plat3D_ReleaseTexture(plat3DTexture* texture)
{
    if (!texture)
        return;
    plat3DDevice* device = texture->device;
    if (texture->desc.caps & PLAT3D_TCAPS_VIDEOMEMORY)
        device->textureMemoryUsed -= plat3D_TextureBytes(&texture->desc);
    // The handle is dropped from the device map, so FindTexture no longer returns this texture.
    if (texture->handle)
        device->handles.erase(texture->handle);
    Ops().releaseTexture(texture);
    delete texture;
}

uint8_t* plat3D_LockTexture(plat3DTexture* texture, int32_t* pitch)
{
    // Video-memory textures cannot be locked; their pixels are filled through a system-memory
    // texture and plat3D_LoadTexture.
    if (!texture || texture->locked || (texture->desc.caps & PLAT3D_TCAPS_VIDEOMEMORY))
        return nullptr;
    texture->locked = true;
    *pitch = texture->desc.pitch;
    return texture->pixels.data();
}

bool plat3D_UnlockTexture(plat3DTexture* texture)
{
    if (!texture || !texture->locked)
        return false;
    texture->locked = false;
    return true;
}

void plat3D_GetTextureDesc(plat3DTexture* texture, plat3DSurfaceDesc* out) { *out = texture->desc; }

bool plat3D_SetTextureColorKey(plat3DTexture* texture, uint32_t key)
{
    if (!texture)
        return false;
    texture->hasColorKey = true;
    // Only the low 16 bits are kept, to match the 16-bit texels the key is compared with.
    texture->colorKey = key & 0xFFFF;
    return true;
}

bool plat3D_LoadTexture(plat3DTexture* dest, plat3DTexture* src)
{
    // The copy needs a video-memory destination of the same size and format as an unlocked source.
    if (!dest || !src || dest == src || src->locked || !(dest->desc.caps & PLAT3D_TCAPS_VIDEOMEMORY) ||
        dest->desc.width != src->desc.width || dest->desc.height != src->desc.height ||
        std::memcmp(&dest->desc.format, &src->desc.format, sizeof dest->desc.format) != 0)
        return false;
    dest->pixels = src->pixels;
    dest->hasColorKey = src->hasColorKey;
    dest->colorKey = src->colorKey;
    if (!Ops().uploadTexture(dest->device, dest))
        return false;
    // Marked loaded only when the backend upload succeeds, and only loaded textures get handles.
    dest->loaded = true;
    return true;
}

uint32_t plat3D_GetTextureHandle(plat3DDevice* device, plat3DTexture* texture)
{
    if (!device || !texture || texture->device != device || !texture->loaded)
        return 0;
    // A handle is given on the first request, from the device's counter, and is kept until the
    // texture is released.
    if (!texture->handle) {
        texture->handle = device->nextHandle++;
        device->handles[texture->handle] = texture;
    }
    return texture->handle;
}

plat3DTexture* plat3D_FindTexture(plat3DDevice* device, uint32_t handle)
{
    // A handle that is not in the map gives null.
    auto it = device->handles.find(handle);
    return it == device->handles.end() ? nullptr : it->second;
}

void plat3D_TexelToRGBA(const plat3DTexture* texture, uint16_t texel, uint8_t* rgba)
{
    const plat3DPixelFormat& f = texture->desc.format;
    rgba[0] = Widen(texel, f.redMask);
    rgba[1] = Widen(texel, f.greenMask);
    rgba[2] = Widen(texel, f.blueMask);
    rgba[3] = (f.flags & PLAT3D_PF_ALPHAPIXELS) ? Widen(texel, f.alphaMask) : 255;
    // A texel equal to the colour key becomes fully transparent, whatever its alpha.
    if (texture->hasColorKey && texel == texture->colorKey)
        rgba[3] = 0;
}
