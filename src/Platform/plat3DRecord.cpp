// The headless twin of the 3D device: it draws nothing and keeps a log of
// every scene, state, vertex process and triangle run it was asked to
// execute, with a texture memory of a size tests choose.
#include <cstring>

#include "Platform/plat3D.h"
#include "Platform/plat3DBackend.h"

namespace {

// The device listed when tests give none. Its hardware description claims RGB colour, perspective,
// alpha and transparent textures, flat and Gouraud alpha blending, every compare function from
// NEVER to ALWAYS (0xFF, one bit per function minus one), and 16-bit render and z depths. The
// zeroed emulation description has colorModel 0, so it counts as absent.
const plat3DDeviceInfo kDefaultDevice = {
    {'r', 'e', 'c', 'o', 'r', 'd', 'e', 'r', 0, 0, 0, 0, 0, 0, 0, 1},
    "Recording device",
    "Headless 3D device that records its instructions",
    {PLAT3D_COLOR_RGB, PLAT3D_TEXCAPS_PERSPECTIVE | PLAT3D_TEXCAPS_ALPHA | PLAT3D_TEXCAPS_TRANSPARENCY,
     PLAT3D_SHADECAPS_ALPHAFLATBLEND | PLAT3D_SHADECAPS_ALPHAGOURAUDBLEND, PLAT3D_TBLENDCAPS_MODULATEALPHA,
     0xFF, PLAT3D_DEPTH_16, PLAT3D_DEPTH_16, 0, 0},
    {},
};

// The default formats: 5-6-5 without alpha, 1-5-5-5 with the top bit as alpha, and 4-4-4-4 with
// the top nibble as alpha.
const plat3DPixelFormat kDefaultFormats[] = {
    {PLAT3D_PF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0},
    {PLAT3D_PF_RGB | PLAT3D_PF_ALPHAPIXELS, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {PLAT3D_PF_RGB | PLAT3D_PF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
};

// State shared by the backend table below and the plat3DRecord_ functions. devices and formats
// point at the caller's arrays, not copies.
struct Recorder {
    const plat3DDeviceInfo* devices = &kDefaultDevice;
    int deviceCount = 1;
    const plat3DPixelFormat* formats = kDefaultFormats;
    int formatCount = 3;
    // TextureMemory reports this value, and 0 stands for unlimited memory.
    uint32_t memory = 0;
    std::vector<plat3DRecordEvent> events;
    std::vector<plat3DTLVertex> vertices;
    // The map is keyed by backend id, not by texture handle, so plat3DRecord_TexturePixels has to
    // scan it to find a handle.
    std::unordered_map<uint32_t, plat3DTexture*> videoTextures; // by backend id
    uint32_t nextId = 1;
};
Recorder g_rec;

// Once the log holds PLAT3D_RECORD_MAX_EVENTS entries it is emptied before the push, so a reader
// only sees the events since the last wrap.
void Push(plat3DRecordEvent&& e)
{
    if (g_rec.events.size() >= PLAT3D_RECORD_MAX_EVENTS)
        g_rec.events.clear();
    g_rec.events.push_back(std::move(e));
}

void Add(plat3DRecordKind kind, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0)
{
    Push({kind, a, b, c, {}});
}

bool EnumerateDevices(plat3DDeviceFn fn, void* context)
{
    for (int i = 0; i < g_rec.deviceCount; i++)
        if (!fn(&g_rec.devices[i], context))
            break;
    // Returns true even when deviceCount is 0, so the recorder always claims a 3D interface.
    return true;
}

bool EnumerateFormats(plat3DTexFormatFn fn, void* context)
{
    for (int i = 0; i < g_rec.formatCount; i++)
        if (!fn(&g_rec.formats[i], context))
            break;
    // Returns false only when no formats are set.
    return g_rec.formatCount > 0;
}

uint32_t TextureMemory() { return g_rec.memory; }
bool OpenDevice(plat3DDevice*) { return true; }
void CloseDevice(plat3DDevice*) {}
bool CreateZBuffer(plat3DDevice*) { return true; }

bool ClearZ(plat3DDevice*, int x, int y, int width, int height, uint32_t depth)
{
    // Packs each pair into 16-bit halves. For example, x=10 and y=20 give 10 | 20<<16 =
    // 0x0014000A. x and width are masked to 16 bits, while y and height are shifted as they are.
    Add(PLAT3D_REC_CLEARZ, depth, (uint32_t)(x & 0xFFFF) | (uint32_t)y << 16,
        (uint32_t)(width & 0xFFFF) | (uint32_t)height << 16);
    return true;
}

bool BeginScene(plat3DDevice*)
{
    Add(PLAT3D_REC_BEGINSCENE);
    return true;
}

bool EndScene(plat3DDevice*)
{
    Add(PLAT3D_REC_ENDSCENE);
    return true;
}

bool UploadTexture(plat3DDevice*, plat3DTexture* texture)
{
    // A texture gets an id on its first upload only, so later loads into the same texture keep one
    // id and one map entry.
    if (!texture->backendId) {
        texture->backendId = g_rec.nextId++;
        g_rec.videoTextures[texture->backendId] = texture;
    }
    return true;
}

void ReleaseTexture(plat3DTexture* texture)
{
    // Textures that were never uploaded have no entry to remove.
    if (texture->backendId)
        g_rec.videoTextures.erase(texture->backendId);
}

void Execute(plat3DDevice*, uint32_t vertexCount) { Add(PLAT3D_REC_EXECUTE, vertexCount); }

void ProcessVertices(plat3DDevice*, const plat3DProcessVertices* record)
{
    Add(PLAT3D_REC_PROCESS, record->flags, record->count);
}

void SetState(plat3DDevice*, uint32_t state, uint32_t value) { Add(PLAT3D_REC_STATE, state, value); }

void DrawTriangles(plat3DDevice*, const plat3DTLVertex* vertices, uint32_t vertexCount,
                   const plat3DTriangleRecord* triangles, uint32_t count)
{
    // Replaced on every triangle run, so LastVertices holds the vertex array handed to the latest
    // triangle instruction.
    g_rec.vertices.assign(vertices, vertices + vertexCount);
    plat3DRecordEvent e = {PLAT3D_REC_TRIANGLES, count, 0, 0, {}};
    e.tris.assign(triangles, triangles + count);
    Push(std::move(e));
}

void Rejected(plat3DDevice*, uint8_t opcode) { Add(PLAT3D_REC_REJECTED, opcode); }

} // namespace

// Positional initialisation, so the entries must follow the field order of plat3DBackendOps.
const plat3DBackendOps plat3D_recordOps = {
    EnumerateDevices, EnumerateFormats, TextureMemory, OpenDevice,      CloseDevice, CreateZBuffer,
    ClearZ,           BeginScene,       EndScene,      UploadTexture,   ReleaseTexture,
    Execute,          ProcessVertices,  SetState,      DrawTriangles,   Rejected,
};

const std::vector<plat3DRecordEvent>& plat3DRecord_Events() { return g_rec.events; }
const std::vector<plat3DTLVertex>& plat3DRecord_LastVertices() { return g_rec.vertices; }

void plat3DRecord_ClearEvents()
{
    g_rec.events.clear();
    g_rec.vertices.clear();
}

void plat3DRecord_SetDevices(const plat3DDeviceInfo* devices, int count)
{
    g_rec.devices = devices ? devices : &kDefaultDevice;
    g_rec.deviceCount = devices ? count : 1;
}

void plat3DRecord_SetTextureFormats(const plat3DPixelFormat* formats, int count)
{
    g_rec.formats = formats ? formats : kDefaultFormats;
    g_rec.formatCount = formats ? count : 3;
}

void plat3DRecord_SetTextureMemory(uint32_t bytes) { g_rec.memory = bytes; }

int plat3DRecord_VideoTextureCount() { return (int)g_rec.videoTextures.size(); }

// On an unknown handle it returns null and leaves the outputs untouched. 0xFFFFFFFF in colorKey
// means no key was set.
const uint16_t* plat3DRecord_TexturePixels(uint32_t handle, int* width, int* height, uint32_t* colorKey)
{
    for (const auto& [id, texture] : g_rec.videoTextures) {
        if (texture->handle != handle)
            continue;
        *width = texture->desc.width;
        *height = texture->desc.height;
        *colorKey = texture->hasColorKey ? texture->colorKey : 0xFFFFFFFFu;
        return reinterpret_cast<const uint16_t*>(texture->pixels.data());
    }
    return nullptr;
}

// Drops the map entries without touching the textures themselves, and nextId keeps counting.
void plat3DRecord_Reset()
{
    g_rec.devices = &kDefaultDevice;
    g_rec.deviceCount = 1;
    g_rec.formats = kDefaultFormats;
    g_rec.formatCount = 3;
    g_rec.memory = 0;
    g_rec.events.clear();
    g_rec.vertices.clear();
    g_rec.videoTextures.clear();
}
