// Direct3D device layer: devices, opening, render states, execute-buffer
// batches, the z-buffer clear and the colour overlay (see std3D.h).
#include "Win95/std3D.h"

#include <algorithm>
#include <cstring>

#include "General/stdCore.h"
#include "General/stdPalEffects.h"

int std3D_bStartup = 0;
int std3D_bOpen = 0;
int std3D_numDevices = 0;
std3DDevice std3D_aDevices[STD3D_MAX_DEVICES];
int std3D_curDevice = -1;
std3DDevice* std3D_pCurDevice = nullptr;
tVBuffer std3D_zBuffer;
int std3D_bHasZBuffer = 0;
uint32_t std3D_zFunc = PLAT3D_CMP_LESSEQUAL; // with no z-buffer the test is off anyway
// The flag word callers want; std3D_batchRenderState is the one last sent to the device.
uint32_t std3D_renderState = STD3D_RS_INITIAL;
uint32_t std3D_batchRenderState = STD3D_RS_INITIAL;
// Incremented by each StartBatch.
uint32_t std3D_batchCounter = 1;
int std3D_batchVertexLimit = STD3D_DEFAULT_BATCH_VERTICES;
int std3D_minTexWidth = 1, std3D_minTexHeight = 1, std3D_maxTexWidth = 256, std3D_maxTexHeight = 256;
stdRect std3D_screenRect = {0, 0, 0, 0};

namespace {

// A texture handle no texture has: the first run of a batch always sets its own.
constexpr uint32_t kNoHandle = 0xFFFFFFFFu;
// Room always kept for the closing exit instruction.
constexpr uint32_t kExitSize = sizeof(plat3DInstruction);

// One execute buffer. It is locked by StartBatch and unlocked by ExecuteBatch, and holds the
// vertices first and then the instructions.
struct Batch {
    plat3DDevice* device = nullptr;
    plat3DViewport viewport = {};
    plat3DExecuteBuffer* buffer = nullptr;
    uint32_t bufferSize = 0;
    uint8_t* bytes = nullptr; // while locked
    uint32_t writePos = 0;
    // Offset of the process-vertices instruction; it stays 0 when none was written.
    uint32_t instructionStart = 0;
    int vertexCount = 0;
    uint32_t textureHandle = kNoHandle;
    uint8_t fogRed = 0, fogGreen = 0, fogBlue = 0;
    uint32_t fogStart = 0, fogEnd = 0;
    // Corners of the screen rectangle, set by std3D_SetScreenRect. Colour and texture are filled
    // in per draw.
    plat3DTLVertex overlay[4] = {};
    std3DTriangle overlayTriangles[2] = {};
};
Batch g_batch;

// ---------------------------------------------------------------------------
// Writing into the locked execute buffer. Every write checks the room left,
// keeping the exit instruction's bytes free.

bool HasRoom(uint32_t bytes)
{
    // The 64-bit sum cannot wrap. Every check also reserves room for the exit instruction, and
    // nothing fits while the buffer is not locked.
    return g_batch.bytes && (uint64_t)g_batch.writePos + bytes + kExitSize <= g_batch.bufferSize;
}

void Put(const void* data, uint32_t size)
{
    // Does no room check of its own; each caller tests HasRoom first.
    std::memcpy(g_batch.bytes + g_batch.writePos, data, size);
    g_batch.writePos += size;
}

void PutInstruction(uint8_t opcode, uint8_t size, uint16_t count)
{
    const plat3DInstruction in = {opcode, size, count};
    Put(&in, sizeof in);
}

// One render-state instruction holding the states given.
bool PutStates(const plat3DStateRecord* states, int count)
{
    // Nothing to change writes no instruction and counts as success.
    if (count == 0)
        return true;
    if (!HasRoom(sizeof(plat3DInstruction) + count * sizeof(plat3DStateRecord))) {
        STD_WARNING("%s", "std3D: a batch's render states do not fit its execute buffer\n");
        return false;
    }
    PutInstruction(PLAT3D_OP_STATERENDER, sizeof(plat3DStateRecord), (uint16_t)count);
    Put(states, count * sizeof(plat3DStateRecord));
    return true;
}

// ---------------------------------------------------------------------------
// States from the flag word.

uint32_t Bit(uint32_t flags, uint32_t bit) { return (flags & bit) ? 1u : 0u; }
bool Blending(uint32_t flags) { return (flags & (STD3D_RS_BLEND_MODULATE | STD3D_RS_BLEND_MODALPHA)) != 0; }

// Source blend, destination blend, texture blend, blend enable.
int BlendStates(uint32_t flags, plat3DStateRecord* out)
{
    // Always writes four records. The alpha-modulating texture blend is chosen only when blending
    // is on and the MODALPHA bit is set.
    const bool blend = Blending(flags);
    out[0] = {PLAT3D_RS_SRCBLEND, blend ? PLAT3D_BLEND_SRCALPHA : PLAT3D_BLEND_ONE};
    out[1] = {PLAT3D_RS_DESTBLEND, blend ? PLAT3D_BLEND_INVSRCALPHA : PLAT3D_BLEND_ZERO};
    out[2] = {PLAT3D_RS_TEXTUREMAPBLEND,
              (blend && (flags & STD3D_RS_BLEND_MODALPHA)) ? PLAT3D_TBLEND_MODULATEALPHA : PLAT3D_TBLEND_MODULATE};
    out[3] = {PLAT3D_RS_ALPHABLENDENABLE, blend ? 1u : 0u};
    return 4;
}

// The complete render state, in its fixed order.
int CompleteStates(uint32_t flags, plat3DStateRecord* out)
{
    const bool blend = Blending(flags);
    const uint32_t filterMag = (flags & STD3D_RS_MAG_LINEAR) ? PLAT3D_FILTER_LINEAR : PLAT3D_FILTER_NEAREST;
    const uint32_t filterMin = (flags & STD3D_RS_MIN_LINEAR) ? PLAT3D_FILTER_LINEAR : PLAT3D_FILTER_NEAREST;
    // Reads 0 before a device has been chosen.
    const uint32_t stippled = std3D_pCurDevice ? (uint32_t)std3D_pCurDevice->bStippledAlphaOnly : 0u;
    // Writes 25 records, exactly the size of std3D_InitRenderState's array; adding a state needs
    // that array enlarged.
    int n = 0;
    out[n++] = {PLAT3D_RS_TEXTUREPERSPECTIVE, Bit(flags, STD3D_RS_PERSPECTIVE)};
    out[n++] = {PLAT3D_RS_TEXTUREMAG, filterMag};
    out[n++] = {PLAT3D_RS_TEXTUREMIN, filterMin};
    out[n++] = {PLAT3D_RS_SUBPIXEL, Bit(flags, STD3D_RS_SUBPIXEL)};
    out[n++] = {PLAT3D_RS_SUBPIXELX, Bit(flags, STD3D_RS_SUBPIXELX)};
    out[n++] = {PLAT3D_RS_WRAPU, 0};
    out[n++] = {PLAT3D_RS_WRAPV, 0};
    out[n++] = {PLAT3D_RS_ALPHABLENDENABLE, blend ? 1u : 0u};
    out[n++] = {PLAT3D_RS_TEXTUREMAPBLEND,
                (blend && (flags & STD3D_RS_BLEND_MODALPHA)) ? PLAT3D_TBLEND_MODULATEALPHA : PLAT3D_TBLEND_MODULATE};
    out[n++] = {PLAT3D_RS_SRCBLEND, blend ? PLAT3D_BLEND_SRCALPHA : PLAT3D_BLEND_ONE};
    out[n++] = {PLAT3D_RS_DESTBLEND, blend ? PLAT3D_BLEND_INVSRCALPHA : PLAT3D_BLEND_ZERO};
    out[n++] = {PLAT3D_RS_ALPHATESTENABLE, 1};
    out[n++] = {PLAT3D_RS_ALPHAFUNC, PLAT3D_CMP_NOTEQUAL};
    out[n++] = {PLAT3D_RS_STIPPLEDALPHA, stippled};
    out[n++] = {PLAT3D_RS_SHADEMODE, PLAT3D_SHADE_GOURAUD};
    out[n++] = {PLAT3D_RS_MONOENABLE, (flags & STD3D_RS_RGB) ? 0u : 1u};
    out[n++] = {PLAT3D_RS_SPECULARENABLE, Bit(flags, STD3D_RS_SPECULAR)};
    out[n++] = {PLAT3D_RS_FOGENABLE, Bit(flags, STD3D_RS_FOG)};
    out[n++] = {PLAT3D_RS_FILLMODE, PLAT3D_FILL_SOLID};
    out[n++] = {PLAT3D_RS_DITHERENABLE, Bit(flags, STD3D_RS_DITHER)};
    out[n++] = {PLAT3D_RS_ANTIALIAS, Bit(flags, STD3D_RS_ANTIALIAS)};
    // The z states follow whether a z-buffer exists, not the ZTEST or ZWRITE bits; later changes
    // by flag go through ChangedStates.
    out[n++] = {PLAT3D_RS_ZENABLE, std3D_bHasZBuffer ? 1u : 0u};
    out[n++] = {PLAT3D_RS_ZWRITEENABLE, std3D_bHasZBuffer ? 1u : 0u};
    out[n++] = {PLAT3D_RS_ZFUNC, std3D_zFunc};
    out[n++] = {PLAT3D_RS_CULLMODE, PLAT3D_CULL_NONE};
    return n;
}

// The states for the bits of `flags` that differ from `current`, in the
// order the batch changes list them.
int ChangedStates(uint32_t flags, uint32_t current, plat3DStateRecord* out)
{
    // At most 1 + 4 + 2 + 5 = 12 records, within ChangeRenderState's array of 16. Flag bits not
    // tested here produce no record.
    const uint32_t diff = flags ^ current;
    int n = 0;
    if (diff & STD3D_RS_RGB)
        out[n++] = {PLAT3D_RS_MONOENABLE, (flags & STD3D_RS_RGB) ? 0u : 1u};
    if (diff & (STD3D_RS_BLEND_MODULATE | STD3D_RS_BLEND_MODALPHA))
        n += BlendStates(flags, out + n);
    if (diff & (STD3D_RS_ZTEST | STD3D_RS_ZWRITE)) {
        // Switching the z test off is done with an ALWAYS compare, not by disabling z.
        out[n++] = {PLAT3D_RS_ZFUNC, (flags & STD3D_RS_ZTEST) ? std3D_zFunc : (uint32_t)PLAT3D_CMP_ALWAYS};
        out[n++] = {PLAT3D_RS_ZWRITEENABLE, Bit(flags, STD3D_RS_ZWRITE)};
    }
    if (diff & STD3D_RS_FOG) {
        if (flags & STD3D_RS_FOG) {
            out[n++] = {PLAT3D_RS_FOGENABLE, 1};
            // Packed as 0x00RRGGBB from std3D_SetFogColor; for example 255, 128, 0 gives 0xFF8000.
            // The fog range is the one last set.
            out[n++] = {PLAT3D_RS_FOGCOLOR,
                        (uint32_t)g_batch.fogRed << 16 | (uint32_t)g_batch.fogGreen << 8 | g_batch.fogBlue};
            out[n++] = {PLAT3D_RS_FOGTABLEMODE, PLAT3D_FOG_LINEAR};
            out[n++] = {PLAT3D_RS_FOGTABLESTART, g_batch.fogStart};
            out[n++] = {PLAT3D_RS_FOGTABLEEND, g_batch.fogEnd};
        } else {
            out[n++] = {PLAT3D_RS_FOGENABLE, 0};
        }
    }
    return n;
}

// ---------------------------------------------------------------------------
// Device descriptions.

uint32_t RenderDepthBits(uint32_t depths)
{
    // Maps each platform depth flag to bits 0 to 6 in this order; for example depths 16 and 32
    // give bits 4 and 6, that is 0x50.
    static const uint32_t kDepths[7] = {PLAT3D_DEPTH_1,  PLAT3D_DEPTH_2,  PLAT3D_DEPTH_4, PLAT3D_DEPTH_8,
                                        PLAT3D_DEPTH_16, PLAT3D_DEPTH_24, PLAT3D_DEPTH_32};
    uint32_t bits = 0;
    for (int i = 0; i < 7; i++)
        if (depths & kDepths[i])
            bits |= 1u << i;
    return bits;
}

void CopyName(char* dest, const char* src)
{
    // The field is zeroed and at most 127 bytes are copied, so the name stays terminated. A null
    // source leaves it empty.
    std::memset(dest, 0, 128);
    if (src)
        std::strncpy(dest, src, 127);
}

void DescribeDevice(std3DDevice* d, const plat3DDeviceInfo* info)
{
    std::memset(d, 0, sizeof *d);
    std::memcpy(d->guid, info->guid, sizeof d->guid);
    CopyName(d->name, info->name);
    CopyName(d->description, info->description);
    // A device counts as hardware when its hardware description names a colour model; otherwise
    // the emulation capabilities are used.
    d->bHardware = info->hardware.colorModel != 0 ? 1 : 0;
    d->desc = d->bHardware ? info->hardware : info->emulation;
    const plat3DDeviceDesc& desc = d->desc;
    d->bPerspective = (desc.textureCaps & PLAT3D_TEXCAPS_PERSPECTIVE) ? 1 : 0;
    d->bZBuffer = desc.zBufferDepths != 0 ? 1 : 0;
    d->bTransparency = (desc.textureCaps & PLAT3D_TEXCAPS_TRANSPARENCY) ? 1 : 0;
    d->bAlphaTextures = (desc.textureCaps & PLAT3D_TEXCAPS_ALPHA) ? 1 : 0;
    d->bStippledAlphaOnly = ((desc.shadeCaps & PLAT3D_SHADECAPS_ALPHAFLATSTIPPLED) &&
                             !(desc.shadeCaps & PLAT3D_SHADECAPS_ALPHAFLATBLEND))
                                ? 1
                                : 0;
    // Vertex alpha is taken as available with alpha-modulating texture blend plus Gouraud alpha
    // blending, or when the device only stipples alpha.
    d->bVertexAlpha = (((desc.textureBlendCaps & PLAT3D_TBLENDCAPS_MODULATEALPHA) &&
                        (desc.shadeCaps & PLAT3D_SHADECAPS_ALPHAGOURAUDBLEND)) ||
                       d->bStippledAlphaOnly)
                          ? 1
                          : 0;
    d->bSquareOnly = (desc.textureCaps & PLAT3D_TEXCAPS_SQUAREONLY) ? 1 : 0;
    d->colorModels = desc.colorModel & 3u;
    d->renderDepths = RenderDepthBits(desc.renderDepths);
    d->zCompare = desc.zCompareCaps & 0xFFu;
    // The texture size limits start at 1 to 256 whatever the device reports.
    d->minTexWidth = 1;
    d->minTexHeight = 1;
    d->maxTexWidth = 256;
    d->maxTexHeight = 256;
    d->maxBufferSize = desc.maxBufferSize;
    d->maxVertexCount = desc.maxVertexCount;
}

// ---------------------------------------------------------------------------
// Running a short instruction stream outside the flush's batches.

bool ExecuteStates(const plat3DStateRecord* states, int count)
{
    // Uses a temporary buffer of its own, holding one render-state instruction and an exit, run in
    // a scene of its own.
    plat3DExecuteBuffer* buffer = plat3D_CreateExecuteBuffer(g_batch.device, STD3D_INIT_BUFFER_SIZE);
    if (!buffer)
        return false;
    uint32_t size = 0;
    uint8_t* bytes = plat3D_LockExecuteBuffer(buffer, &size);
    bool ok = bytes != nullptr;
    if (ok) {
        uint32_t pos = 0;
        const plat3DInstruction in = {PLAT3D_OP_STATERENDER, sizeof(plat3DStateRecord), (uint16_t)count};
        std::memcpy(bytes + pos, &in, sizeof in);
        pos += sizeof in;
        std::memcpy(bytes + pos, states, count * sizeof(plat3DStateRecord));
        pos += count * sizeof(plat3DStateRecord);
        const plat3DInstruction exitIn = {PLAT3D_OP_EXIT, 0, 0};
        std::memcpy(bytes + pos, &exitIn, sizeof exitIn);
        pos += sizeof exitIn;
        plat3D_UnlockExecuteBuffer(buffer);
        // No vertices: the instructions start at offset 0 and run for pos bytes.
        ok = plat3D_SetExecuteData(buffer, 0, 0, pos);
        const bool began = ok && plat3D_BeginScene(g_batch.device);
        ok = began && plat3D_Execute(g_batch.device, buffer, PLAT3D_EXECUTE_UNCLIPPED);
        // The scene is ended whenever it began, also when the execute failed. The buffer is
        // released on every path after it was created.
        if (began)
            ok = plat3D_EndScene(g_batch.device) && ok;
    }
    plat3D_ReleaseExecuteBuffer(buffer);
    return ok;
}

// The overlay's colour: each add value scaled so the largest is 255, and
// its alpha; false when nothing is to be drawn.
bool OverlayColor(uint32_t* argb)
{
    const stdPalEffectsState& s = stdPalEffects_state;
    if (!s.bActive || (s.addRed == 0 && s.addGreen == 0 && s.addBlue == 0))
        return false;
    // For example, adds of 100, 50 and 0 give m = 100 and colour 255, 127, 0. 50 / 100 * 255 =
    // 127.5 is truncated, and negative adds clamp to 0.
    const int32_t m = std::max({s.addRed, s.addGreen, s.addBlue});
    if (m <= 0) // only darkening adds: nothing additive to show
        return false;
    const auto scale = [m](int32_t add) {
        const int32_t c = (int32_t)((float)add / (float)m * 255.0f);
        return (uint32_t)std::clamp(c, 0, 255);
    };
    const bool stippled = std3D_pCurDevice && std3D_pCurDevice->bStippledAlphaOnly;
    // For m = 100, alpha is 90, or 73 on a stipple-only device (73.6 truncated). It clamps at 255,
    // so m = 300 gives 255.
    const double alpha = (double)m * (double)(stippled ? 0.736f : 0.9f);
    const uint32_t a = (uint32_t)std::clamp(alpha, 0.0, 255.0);
    if (a == 0)
        return false;
    *argb = a << 24 | scale(s.addRed) << 16 | scale(s.addGreen) << 8 | scale(s.addBlue);
    return true;
}

bool DrawOverlayQuad(uint32_t vertexColor, std3DCachedTexture* texture)
{
    for (plat3DTLVertex& v : g_batch.overlay)
        v.color = vertexColor;
    for (std3DTriangle& t : g_batch.overlayTriangles)
        t.texture = texture;
    if (!std3D_BeginScene())
        return false;
    // Draws one batch in one scene: four vertices, a process instruction, two triangles, then the
    // execute. The scene is ended even when a step fails, and both results count.
    const bool ok = std3D_StartBatch() && std3D_AddVertices(g_batch.overlay, 4) && std3D_EmitProcessVertices() &&
                    std3D_AddTriangles(g_batch.overlayTriangles, 2) && std3D_ExecuteBatch();
    return std3D_EndScene() && ok;
}

// The overlay colour packed into the alpha texture format.
uint16_t PackAlphaPixel(uint32_t argb)
{
    // Each 8-bit channel is shifted down by its loss and up to its position; for example, a loss
    // of 4 turns 255 into 15.
    const stdColorFormat& f = std3D_aTexFormats[std3D_alphaFormat].colorFormat;
    const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF, a = argb >> 24;
    return (uint16_t)((r >> f.redLoss) << f.redShift | (g >> f.greenLoss) << f.greenShift |
                      (b >> f.blueLoss) << f.blueShift | (a >> f.alphaLoss) << f.alphaShift);
}

// Used when the device lacks vertex alpha. It fills the overlay buffer with one 16-bit pixel,
// uploads it as a temporary texture and draws it under white vertices, so the texture alone gives
// colour and alpha. The texture is unlinked and released afterwards.
void DrawOverlayTextured(uint32_t argb)
{
    tVBuffer* buffer = std3D_pOverlayBuffer;
    // Nothing is drawn without an overlay buffer or an alpha texture format.
    if (!buffer || std3D_alphaFormat < 0)
        return;
    stdDisplay_VBufferLock(buffer);
    const uint16_t pixel = PackAlphaPixel(argb);
    for (int y = 0; y < buffer->format.height; y++) {
        uint8_t* row = buffer->pixels + (size_t)y * buffer->format.pitch;
        for (int x = 0; x < buffer->format.width; x++)
            std::memcpy(row + 2 * x, &pixel, 2);
    }
    stdDisplay_VBufferUnlock(buffer);
    std3DCachedTexture entry;
    std::memset(&entry, 0, sizeof entry);
    if (!std3D_LoadTexture(buffer, &entry, 0, 1))
        return;
    DrawOverlayQuad(0xFFFFFFFFu, &entry);
    std3D_UnlinkTexture(&entry);
    plat3D_ReleaseTexture(entry.pSurface);
}

} // namespace

// ---------------------------------------------------------------------------
// Start-up, devices and opening.

bool std3D_EnumDeviceCallback(const plat3DDeviceInfo* info, void* /*context*/)
{
    // Returning false ends the enumeration. It does so once the table is full, including right
    // after the last slot is filled.
    if (std3D_numDevices >= STD3D_MAX_DEVICES)
        return false;
    DescribeDevice(&std3D_aDevices[std3D_numDevices], info);
    std3D_numDevices++;
    return std3D_numDevices < STD3D_MAX_DEVICES;
}

int std3D_Startup()
{
    if (!stdDisplay_GetDirectDraw())
        return 0;
    std3D_renderState = STD3D_RS_INITIAL;
    // Open recomputes this flag from the device and the render state.
    std3D_bHasZBuffer = 1;
    std3D_numDevices = 0;
    // Start-up fails when no device is found.
    if (!plat3D_EnumerateDevices(std3D_EnumDeviceCallback, nullptr) || std3D_numDevices == 0)
        return 0;
    std3D_bStartup = 1;
    return 1;
}

void std3D_Shutdown()
{
    // The platform layer is shut down only when no device is open.
    if (!std3D_bOpen)
        plat3D_Shutdown();
    std3D_bStartup = 0;
}

int std3D_IsStarted() { return std3D_bStartup; }

plat3DDevice* std3D_GetPlatDevice() { return g_batch.device; }

// Needs std3D_pCurDevice and the device created, as std3D_Open sets them first. The depth is
// picked in the order 32, then 16, then 8 bits, so a device with only 24 bits gets no z-buffer.
int std3D_CreateZBuffer(int width, int height)
{
    std::memset(&std3D_zBuffer, 0, sizeof std3D_zBuffer);
    std3D_zBuffer.format = stdDisplay_curVideoMode.format;
    std3D_zBuffer.format.width = width;
    std3D_zBuffer.format.height = height;
    std3D_zBuffer.kind = STDVBUFFER_SURFACE;
    const uint32_t depths = std3D_pCurDevice->desc.zBufferDepths;
    int bits = 0;
    if (depths & PLAT3D_DEPTH_32)
        bits = 32;
    else if (depths & PLAT3D_DEPTH_16)
        bits = 16;
    else if (depths & PLAT3D_DEPTH_8)
        bits = 8;
    if (!bits)
        return 0;
    // A hardware device gets its z-buffer in video memory.
    const bool video = std3D_pCurDevice->bHardware != 0;
    if (!plat3D_CreateZBuffer(g_batch.device, width, height, bits, video))
        return 0;
    std3D_zBuffer.inVideoMemory = video ? 1 : 0;
    return 1;
}

int std3D_CreateViewport(int width, int height)
{
    plat3DViewport v = {};
    v.width = width;
    v.height = height;
    // Half the width and height map the unit range onto the screen. The screen rectangle set next
    // also places the overlay quad.
    v.scaleX = (float)width / 2.0f;
    v.scaleY = (float)height / 2.0f;
    v.maxX = 1.0f;
    v.maxY = 1.0f;
    if (!plat3D_SetViewport(g_batch.device, &v))
        return 0;
    g_batch.viewport = v;
    const stdRect rect = {0, 0, width, height};
    std3D_SetScreenRect(&rect);
    return 1;
}

int std3D_Open(int deviceIndex, int wantZBuffer)
{
    if (std3D_bOpen || deviceIndex < 0 || deviceIndex >= std3D_numDevices)
        return 0;
    std3D_curDevice = deviceIndex;
    std3D_pCurDevice = &std3D_aDevices[deviceIndex];
    const int width = stdDisplay_curVideoMode.format.width, height = stdDisplay_curVideoMode.format.height;
    if (g_batch.device) // what a failed open left behind
        std3D_Close();

    // The stand-in's z-buffer belongs to its device, so the device comes first.
    const bool rgb555 = stdDisplay_curVideoMode.format.colorFormat.greenBits == 5;
    // 5 green bits choose RGB555, anything else RGB565.
    g_batch.device = plat3D_CreateDevice(stdDisplay_backBuffer.surface, rgb555 ? PLAT_PIXELS_RGB555 : PLAT_PIXELS_RGB565,
                                         std3D_pCurDevice->guid);
    if (!g_batch.device)
        return 0;
    std3D_bHasZBuffer = 0;
    // A z-buffer is made only when asked for, supported by the device and wanted by the current
    // render state (z test or z write).
    if (wantZBuffer && std3D_pCurDevice->bZBuffer && (std3D_renderState & (STD3D_RS_ZTEST | STD3D_RS_ZWRITE))) {
        if (!std3D_CreateZBuffer(width, height))
            return 0;
        std3D_bHasZBuffer = 1;
        // GREATER when the device supports it, otherwise LESS. std3D_ClearZBuffer clears to 0 for
        // GREATER and 0xFFFF otherwise.
        std3D_zFunc = (std3D_pCurDevice->zCompare & PLAT3D_CMPCAPS_GREATER) ? PLAT3D_CMP_GREATER : PLAT3D_CMP_LESS;
    }
    std3D_numTexFormats = 0;
    if (!plat3D_EnumerateTextureFormats(g_batch.device, std3D_EnumTextureFormatCallback, nullptr) ||
        std3D_numTexFormats == 0)
        return 0;
    // The render state goes out after the z-buffer decision because CompleteStates reads
    // std3D_bHasZBuffer and std3D_zFunc.
    if (!std3D_CreateViewport(width, height) || !std3D_InitRenderState())
        return 0;

    g_batch.bufferSize = std3D_pCurDevice->maxBufferSize ? std3D_pCurDevice->maxBufferSize
                                                         : (uint32_t)STD3D_DEFAULT_BUFFER_SIZE;
    const uint32_t maxVertices = std3D_pCurDevice->maxVertexCount;
    // A device limit from 1 to 511 is used as reported; 0 or anything above takes the default.
    std3D_batchVertexLimit = (maxVertices >= 1 && maxVertices <= 511) ? (int)maxVertices
                                                                      : STD3D_DEFAULT_BATCH_VERTICES;
    g_batch.buffer = plat3D_CreateExecuteBuffer(g_batch.device, g_batch.bufferSize);
    if (!g_batch.buffer)
        return 0;

    std3D_batchCounter = 1;
    std3D_ChooseTextureFormats();
    std3D_GetAvailableVidMem(&std3D_pCurDevice->totalVideoMemory, &std3D_pCurDevice->freeVideoMemory);
    // Set only once every step has succeeded; an earlier return leaves the device open flag at 0.
    std3D_bOpen = 1;
    return 1;
}

void std3D_Close()
{
    // A batch left locked is unlocked before its buffer is released. Cached textures are purged
    // before the device itself is released.
    std3D_ReleaseOverlayBuffer();
    if (g_batch.buffer) {
        if (g_batch.bytes)
            plat3D_UnlockExecuteBuffer(g_batch.buffer);
        plat3D_ReleaseExecuteBuffer(g_batch.buffer);
    }
    g_batch.buffer = nullptr;
    g_batch.bytes = nullptr;
    std3D_PurgeTextureCache();
    std::memset(&std3D_zBuffer, 0, sizeof std3D_zBuffer);
    std3D_bHasZBuffer = 0;
    plat3D_ReleaseDevice(g_batch.device);
    g_batch.device = nullptr;
    std3D_bOpen = 0;
}

// Returns the first device that passes the perspective, z-buffer and colour-model checks and has
// the wanted hardware kind. Otherwise it returns the device that got furthest through those
// checks, the earliest on ties. For example, against a wanted hardware device with a z-buffer, a
// software device that passes everything scores 3 and beats a device lacking z (1). An empty table
// gives 0.
int std3D_FindClosestDevice(const std3DDevice* wanted)
{
    int best = 0, bestScore = -1;
    for (int i = 0; i < std3D_numDevices; i++) {
        const std3DDevice& d = std3D_aDevices[i];
        int score;
        if (wanted->bPerspective && d.bPerspective != wanted->bPerspective)
            score = 0;
        else if (wanted->bZBuffer && d.bZBuffer != wanted->bZBuffer)
            score = 1;
        else if (!(d.colorModels & wanted->colorModels))
            score = 2;
        else if (d.bHardware == wanted->bHardware)
            return i;
        else
            score = 3;
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------
// Render states.

uint32_t std3D_GetRenderState() { return std3D_renderState; }

void std3D_SetRenderState(uint32_t flags)
{
    // Stored even when the device refuses the states; std3D_batchRenderState changes only on
    // success.
    std3D_renderState = flags;
    std3D_InitRenderState();
}

int std3D_InitRenderState()
{
    plat3DStateRecord states[25];
    const int count = CompleteStates(std3D_renderState, states);
    if (!g_batch.device || !ExecuteStates(states, count))
        return 0;
    // Later batch changes are computed against what the device now has.
    std3D_batchRenderState = std3D_renderState;
    return 1;
}

void std3D_SetFogColor(int red, int green, int blue)
{
    // Used only when a batch change turns fog on.
    g_batch.fogRed = (uint8_t)red;
    g_batch.fogGreen = (uint8_t)green;
    g_batch.fogBlue = (uint8_t)blue;
}

void std3D_SetFogRange(uint32_t start, uint32_t end)
{
    g_batch.fogStart = start;
    g_batch.fogEnd = end;
}

void std3D_SetTextureSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    std3D_minTexWidth = minWidth;
    std3D_minTexHeight = minHeight;
    std3D_maxTexWidth = maxWidth;
    std3D_maxTexHeight = maxHeight;
}

void std3D_ChangeRenderState(uint32_t flags)
{
    // Writes into the locked batch. Flags differing only in bits ChangedStates ignores write
    // nothing but still become current. When the records do not fit, the old state stays so a
    // later run tries again.
    if (flags == std3D_batchRenderState)
        return;
    plat3DStateRecord states[16];
    const int count = ChangedStates(flags, std3D_batchRenderState, states);
    if (PutStates(states, count))
        std3D_batchRenderState = flags;
}

// ---------------------------------------------------------------------------
// Scenes and batches.

int std3D_BeginScene() { return plat3D_BeginScene(g_batch.device) ? 1 : 0; }
int std3D_EndScene() { return plat3D_EndScene(g_batch.device) ? 1 : 0; }

int std3D_StartBatch()
{
    if (!g_batch.buffer)
        return 0;
    // The texture handle is reset so the first triangle run of a batch always sets its texture.
    std3D_batchCounter++;
    g_batch.vertexCount = 0;
    g_batch.textureHandle = kNoHandle;
    if (!g_batch.bytes) {
        uint32_t size = 0;
        g_batch.bytes = plat3D_LockExecuteBuffer(g_batch.buffer, &size);
        if (!g_batch.bytes)
            return 0;
        // The size the lock reports replaces the one asked for at open.
        g_batch.bufferSize = size;
    }
    g_batch.writePos = 0;
    g_batch.instructionStart = 0;
    return 1;
}

int std3D_AddVertices(const plat3DTLVertex* vertices, int count)
{
    // Vertices must be written before any instruction, because the process instruction starts at
    // vertex 0 at the buffer's start.
    if (count < 0 || g_batch.vertexCount + count > std3D_batchVertexLimit)
        return 0;
    const uint32_t bytes = (uint32_t)count * sizeof(plat3DTLVertex);
    if (!HasRoom(bytes))
        return 0;
    uint8_t* dest = g_batch.bytes + g_batch.writePos;
    // The copy is skipped when the caller built the vertices in place in the locked buffer.
    if ((const void*)dest != (const void*)vertices)
        std::memcpy(dest, vertices, bytes);
    g_batch.writePos += bytes;
    g_batch.vertexCount += count;
    return 1;
}

int std3D_EmitProcessVertices()
{
    if (!HasRoom(sizeof(plat3DInstruction) + sizeof(plat3DProcessVertices)))
        return 0;
    g_batch.instructionStart = g_batch.writePos;
    PutInstruction(PLAT3D_OP_PROCESSVERTICES, sizeof(plat3DProcessVertices), 1);
    // Processes every vertex added so far, from index 0.
    const plat3DProcessVertices pv = {PLAT3D_PROCESSVERTICES_COPY, 0, 0, (uint32_t)g_batch.vertexCount, 0};
    Put(&pv, sizeof pv);
    return 1;
}

// Runs of consecutive triangles with one texture entry and one flag word
// share one triangle instruction, after the state changes they need.
int std3D_AddTriangles(const std3DTriangle* triangles, int count)
{
    int i = 0;
    while (i < count) {
        const std3DTriangle& first = triangles[i];
        // For example, three triangles with one texture and flags A, A, B form two runs, of 2 and
        // 1. A run stops at 0xFFFF so its count fits 16 bits.
        int end = i + 1;
        while (end < count && end - i < 0xFFFF && triangles[end].texture == first.texture &&
               triangles[end].flags == first.flags)
            end++;
        std3D_ChangeRenderState(first.flags);
        // A null texture selects handle 0.
        const uint32_t handle = first.texture ? first.texture->handle : 0;
        if (handle != g_batch.textureHandle) {
            const plat3DStateRecord state = {PLAT3D_RS_TEXTUREHANDLE, handle};
            if (!PutStates(&state, 1))
                return 0;
            g_batch.textureHandle = handle;
        }
        const uint32_t run = (uint32_t)(end - i);
        if (!HasRoom(sizeof(plat3DInstruction) + run * sizeof(plat3DTriangleRecord))) {
            STD_WARNING("%s", "std3D: a batch's triangles do not fit its execute buffer\n");
            return 0;
        }
        PutInstruction(PLAT3D_OP_TRIANGLE, sizeof(plat3DTriangleRecord), (uint16_t)run);
        for (int k = i; k < end; k++) {
            // Indices are written as 16 bits, each triangle with the edge flags.
            const plat3DTriangleRecord rec = {(uint16_t)triangles[k].aIndices[0], (uint16_t)triangles[k].aIndices[1],
                                              (uint16_t)triangles[k].aIndices[2], (uint16_t)PLAT3D_TRIFLAG_EDGES};
            Put(&rec, sizeof rec);
        }
        i = end;
    }
    return 1;
}

int std3D_ExecuteBatch()
{
    if (!g_batch.bytes)
        return 0;
    PutInstruction(PLAT3D_OP_EXIT, 0, 0); // its room was always kept
    // The buffer must be locked again by std3D_StartBatch before more is written.
    g_batch.bytes = nullptr;
    plat3D_UnlockExecuteBuffer(g_batch.buffer);
    uint32_t start = g_batch.instructionStart;
    // The instructions are taken to begin right after the vertices when they would otherwise
    // overlap them.
    if (start < (uint32_t)g_batch.vertexCount * sizeof(plat3DTLVertex))
        start = (uint32_t)g_batch.vertexCount * sizeof(plat3DTLVertex); // no process instruction was written
    if (!plat3D_SetExecuteData(g_batch.buffer, (uint32_t)g_batch.vertexCount, start, g_batch.writePos - start))
        return 0;
    return plat3D_Execute(g_batch.device, g_batch.buffer, PLAT3D_EXECUTE_UNCLIPPED) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Z-buffer clear and the screen rectangle.

int std3D_ClearZBuffer()
{
    if (!std3D_bHasZBuffer)
        return 0;
    // With GREATER nearer depths are larger, so the clear value is 0; otherwise it is 0xFFFF.
    const uint32_t depth = std3D_zFunc == PLAT3D_CMP_GREATER ? 0u : 0xFFFFu;
    const stdRect& r = std3D_screenRect;
    plat3DResult result = plat3D_ClearZBuffer(g_batch.device, r.x, r.y, r.width, r.height, depth);
    // A lost surface is restored and the clear tried once more.
    if (result == PLAT3D_ERR_SURFACELOST && plat3D_RestoreZBuffer(g_batch.device))
        result = plat3D_ClearZBuffer(g_batch.device, r.x, r.y, r.width, r.height, depth);
    return result == PLAT3D_OK ? 1 : 0;
}

void std3D_SetScreenRect(const stdRect* rect)
{
    std3D_screenRect = *rect;
    const float x0 = (float)rect->x, y0 = (float)rect->y;
    const float x1 = (float)(rect->x + rect->width), y1 = (float)(rect->y + rect->height);
    // The corners run top-left, top-right, bottom-right, bottom-left. For example, {10, 20, 100,
    // 50} gives (10, 20), (110, 20), (110, 70), (10, 70).
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; i++) {
        g_batch.overlay[i] = {};
        g_batch.overlay[i].sx = corners[i][0];
        g_batch.overlay[i].sy = corners[i][1];
    }
    // The quad is split along the 0 to 2 diagonal. Both triangles use RGB with modulate blending,
    // so the overlay blends by its alpha.
    g_batch.overlayTriangles[0] = {{0, 1, 2}, STD3D_RS_RGB | STD3D_RS_BLEND_MODULATE, nullptr};
    g_batch.overlayTriangles[1] = {{0, 2, 3}, STD3D_RS_RGB | STD3D_RS_BLEND_MODULATE, nullptr};
}

void std3D_DrawColorOverlay()
{
    uint32_t argb;
    if (!std3D_bOpen || !OverlayColor(&argb))
        return;
    // Devices with vertex alpha get coloured vertices with no texture; the others get a filled
    // alpha texture.
    if (std3D_pCurDevice->bVertexAlpha)
        DrawOverlayQuad(argb, nullptr);
    else
        DrawOverlayTextured(argb);
}
