// Direct3D textures: the device's texture formats and the three chosen
// from them, the palette tables that turn 8-bit pixels into texels, the
// upload of a frame (tiled up to the device's size rules) and the cache of
// uploaded textures with least-recently-used eviction (see std3D.h).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "General/stdCore.h"
#include "Win95/std3D.h"

// Count of filled slots in std3D_aTexFormats; the enumeration callback raises it, up to
// STD3D_MAX_TEXFORMATS.
int std3D_numTexFormats = 0;
std3DTexFormat std3D_aTexFormats[STD3D_MAX_TEXFORMATS];
// Indices into std3D_aTexFormats, set by std3D_ChooseTextureFormats; -1 means no format was
// chosen, and PickFormat then hands -1 to std3D_LoadTexture, which fails the upload.
int std3D_opaqueFormat = -1, std3D_keyedFormat = -1, std3D_alphaFormat = -1;
// Each table maps an 8-bit pixel value to the 16-bit texel of its format. std3D_SetPalette
// rebuilds a table only when its format is 16-bit, so a table can keep an earlier palette's
// entries.
uint16_t std3D_aPlainTable[256];
uint16_t std3D_aKeyedTable[256];
uint16_t std3D_aAlphaTable[256];
// The cache is a doubly linked list running from oldest (evicted first) to newest.
// std3D_LinkTexture and std3D_UnlinkTexture keep this count and the device's free figure in step
// with it.
int std3D_numCachedTextures = 0;
std3DCachedTexture* std3D_pOldestTexture = nullptr;
std3DCachedTexture* std3D_pNewestTexture = nullptr;
tVBuffer* std3D_pOverlayBuffer = nullptr;

namespace {

// The last palette passed to std3D_SetPalette, as 256 RGB triples; it is kept even when no device
// is current.
uint8_t g_palette[768];

// 16-bit RGB with alpha, 5 bits a colour and 1 alpha bit; and 4 and 4.
const stdColorFormat kWantKeyed = {STDCOLOR_RGBA, 16, 5, 5, 5, 10, 5, 0, 3, 3, 3, 1, 15, 7};
// Targets for std3D_FindClosestFormat: a device format with the same mode, bpp and channel widths
// is taken at once, otherwise the nearest one.
const stdColorFormat kWantAlpha = {STDCOLOR_RGBA, 16, 4, 4, 4, 8, 4, 0, 4, 4, 4, 4, 12, 4};

// Declared here so that the helpers above its definition can reach the platform device.
plat3DDevice* Device();

// True only for a chosen index (not -1) whose format has the given mode at 16 bits per pixel, the
// only case the 16-bit tables can serve.
bool IsRGB16(int index, int32_t mode)
{
    return index >= 0 && std3D_aTexFormats[index].colorFormat.colorMode == mode &&
           std3D_aTexFormats[index].colorFormat.bpp == 16;
}

// The size a frame is raised to when the device's rules ask for it; false
// when the frame can stay as it is.
bool NeedsTiling(int width, int height, int* outWidth, int* outHeight)
{
    // Squareness matters only when the device demands square textures and this frame is not
    // square.
    const bool square = std3D_pCurDevice && std3D_pCurDevice->bSquareOnly && width != height;
    // With minimums of 8 x 8 and no square rule, a 4 x 16 frame gets the target 8 x 16; a 16 x 16
    // frame returns false and stays as it is.
    if (width >= std3D_minTexWidth && height >= std3D_minTexHeight && !square)
        return false;
    // In the square case the minimums are not applied; both sides become the larger one, so 32 x
    // 64 gives 64 x 64.
    if (square) {
        *outWidth = *outHeight = std::max(width, height);
    } else {
        *outWidth = std::max(width, std3D_minTexWidth);
        *outHeight = std::max(height, std3D_minTexHeight);
    }
    return true;
}

// The nearest whole number of copies, halves up.
int RepeatCount(int target, int side) { return (int)std::floor((double)target / (double)side + 0.5); }

// The frame repeated into a new memory buffer of repeat x side in each
// direction; null on failure.
tVBuffer* TileFrame(tVBuffer* frame, int width, int height, int targetWidth, int targetHeight)
{
    // The buffer is made of whole copies, so its size can differ from the target: side 24 with
    // target 64 gives 3 copies, 72 wide. The max keeps at least one copy.
    const int across = std::max(1, RepeatCount(targetWidth, width));
    const int down = std::max(1, RepeatCount(targetHeight, height));
    stdVBufferFormat format = frame->format;
    format.width = across * width;
    format.height = down * height;
    // The new buffer is given the frame's palette pointer, so indexed pixels keep their meaning.
    tVBuffer* tiled = stdDisplay_VBufferNew(&format, 0, 0, frame->palette);
    if (!tiled)
        return nullptr;
    // Carried over because std3D_LoadTexture reads the colour key of non-indexed frames from the
    // buffer it uploads, which is this one after tiling.
    tiled->transparentColor = frame->transparentColor;
    const stdRect source = {0, 0, width, height};
    for (int y = 0; y < down; y++)
        for (int x = 0; x < across; x++)
            stdDisplay_VBufferCopy(tiled, frame, x * width, y * height, &source, 0);
    return tiled;
}

// Step 3: which format, which table, and the entry's alpha flag.
int PickFormat(int transparent, int alpha, const uint16_t** table, int32_t* alphaFlag)
{
    // Transparent frames on a device with alpha textures get the alpha format and table if alpha
    // is asked for, else the keyed ones. Opaque frames asking for alpha get the alpha ones.
    // Everything else, including transparent frames on a device without alpha textures, gets the
    // plain table and the opaque format, and std3D_LoadTexture sets a colour key instead.
    const bool alphaTextures = std3D_pCurDevice->bAlphaTextures != 0;
    if (transparent && alphaTextures) {
        *alphaFlag = 1;
        if (alpha) {
            *table = std3D_aAlphaTable;
            return std3D_alphaFormat;
        }
        *table = std3D_aKeyedTable;
        return std3D_keyedFormat;
    }
    if (!transparent && alpha) {
        *alphaFlag = 1;
        *table = std3D_aAlphaTable;
        return std3D_alphaFormat;
    }
    *alphaFlag = 0;
    *table = std3D_aPlainTable;
    return std3D_opaqueFormat;
}

// Step 5: the frame's pixels into the locked system texture.
void FillTexels(tVBuffer* frame, int width, int height, uint8_t* dest, int32_t pitch, const uint16_t* table)
{
    // The frame is locked so its pixels can be read; the loop ends at once if the lock leaves
    // pixels null.
    stdDisplay_VBufferLock(frame);
    for (int y = 0; y < height && frame->pixels; y++) {
        const uint8_t* src = frame->pixels + (size_t)y * frame->format.pitch;
        uint8_t* row = dest + (size_t)y * pitch;
        // Indexed pixels go through the table, one byte in and two bytes out. Other frames are
        // copied at two bytes a pixel, row by row, because the source pitch and the texture pitch
        // can differ.
        if (frame->format.colorFormat.colorMode == STDCOLOR_INDEXED) {
            for (int x = 0; x < width; x++)
                std::memcpy(row + 2 * x, &table[src[x]], 2);
        } else {
            std::memcpy(row, src, (size_t)width * 2);
        }
    }
    stdDisplay_VBufferUnlock(frame);
}

// Takes the entry's texture off the device and the entry off the cache.
void Evict(std3DCachedTexture* entry)
{
    // pTexture and pSurface point to the same video texture (see std3D_LoadTexture), so one
    // release frees it.
    plat3D_ReleaseTexture(entry->pSurface);
    entry->pTexture = entry->pSurface = nullptr;
    entry->loaded = 0;
    // Unlinking gives the entry's pixel count back to the device's free figure and lowers the
    // cache count.
    std3D_UnlinkTexture(entry);
}

// Step 8: the video texture, evicting from the oldest end while the device
// runs out of video memory. Each round frees at least the new texture's
// pixel count and never a texture of the current batch.
plat3DTexture* CreateVideoTexture(const plat3DSurfaceDesc* desc, int32_t pixelCount)
{
    // Each pass tries to create the texture, then runs one eviction round when video memory is
    // short, and tries again.
    plat3DResult result;
    for (;;) {
        plat3DTexture* texture = plat3D_CreateTexture(Device(), desc, &result);
        if (texture)
            return texture;
        // Any failure other than a lack of video memory ends the attempt at once.
        if (result != PLAT3D_ERR_OUTOFVIDEOMEMORY)
            return nullptr;
        int64_t freed = 0;
        // The walk stops at the first entry stamped with the current batch rather than skipping
        // it, so newer entries behind that one are never reached in this round.
        while (std3D_pOldestTexture && freed < pixelCount &&
               std3D_pOldestTexture->lastBatch != std3D_batchCounter) {
            std3DCachedTexture* oldest = std3D_pOldestTexture;
            freed += oldest->pixelCount;
            Evict(oldest);
        }
        // A round that frees too little ends the attempt. For example, with 4096 pixels needed and
        // oldest entries of 1024 and 2048 followed by one used in this batch, 3072 are freed and
        // null is returned.
        if (freed < pixelCount)
            return nullptr;
    }
}

// Clears the texture pointers, handle and state, but leaves the list links, sizes, pixel count and
// alpha flag alone. An entry still in the cache must be unlinked first, as std3D_LoadTexture does
// through Evict.
void ClearEntry(std3DCachedTexture* entry)
{
    entry->pTexture = entry->pSurface = nullptr;
    entry->handle = 0;
    entry->loaded = 0;
    entry->lastBatch = 0;
}

plat3DDevice* Device() { return std3D_GetPlatDevice(); }

} // namespace

// ---------------------------------------------------------------------------
// Formats and tables.

bool std3D_EnumTextureFormatCallback(const plat3DPixelFormat* format, void* /*context*/)
{
    // A full table ends the enumeration without recording this format.
    if (std3D_numTexFormats >= STD3D_MAX_TEXFORMATS)
        return false;
    // Formats of 4-bit palette indices are skipped, but the enumeration goes on.
    if (format->flags & PLAT3D_PF_PALETTEINDEXED4)
        return true;
    std3DTexFormat& f = std3D_aTexFormats[std3D_numTexFormats];
    // Zeroed so channel fields that are never set (all of them for indexed formats, the alpha ones
    // for RGB) read as 0 in std3D_FindClosestFormat.
    std::memset(&f, 0, sizeof f);
    f.desc = *format;
    stdColorFormat& c = f.colorFormat;
    if (format->flags & PLAT3D_PF_PALETTEINDEXED8) {
        c.colorMode = STDCOLOR_INDEXED;
        c.bpp = 8;
    } else {
        c.colorMode = (format->flags & PLAT3D_PF_ALPHAPIXELS) ? STDCOLOR_RGBA : STDCOLOR_RGB;
        c.bpp = format->bpp;
        // Each colour mask is turned into the channel's bit count, its shift, and the bits lost
        // from an 8-bit value.
        stdColor_ChannelFromMask(format->redMask, &c.redBits, &c.redShift, &c.redLoss);
        stdColor_ChannelFromMask(format->greenMask, &c.greenBits, &c.greenShift, &c.greenLoss);
        stdColor_ChannelFromMask(format->blueMask, &c.blueBits, &c.blueShift, &c.blueLoss);
        if (c.colorMode == STDCOLOR_RGBA)
            stdColor_ChannelFromMask(format->alphaMask, &c.alphaBits, &c.alphaShift, &c.alphaLoss);
    }
    std3D_numTexFormats++;
    // Returns false once the last slot has been filled, so the enumeration stops.
    return std3D_numTexFormats < STD3D_MAX_TEXFORMATS;
}

// An exact match returns at once: indexed with the same bpp, RGB with the same channel widths, or
// RGBA with the same widths including alpha. Other formats score 0 for a different mode, 1 for a
// different bpp, 2 for a near RGB and 3 for a near RGBA, and the first highest score wins. For
// example, wanting RGBA 4-4-4-4 from [RGB 5-6-5, RGBA 5-5-5-1] scores 0 and 3, giving 1.
int std3D_FindClosestFormat(const stdColorFormat* wanted, const std3DTexFormat* formats, int count)
{
    int best = 0, bestScore = -1;
    for (int i = 0; i < count; i++) {
        const stdColorFormat& c = formats[i].colorFormat;
        int score;
        if (c.colorMode != wanted->colorMode) {
            score = 0;
        } else if (c.bpp != wanted->bpp) {
            score = 1;
        } else if (c.colorMode == STDCOLOR_INDEXED) {
            return i;
        } else {
            const bool rgb = c.redBits == wanted->redBits && c.greenBits == wanted->greenBits &&
                             c.blueBits == wanted->blueBits;
            if (c.colorMode == STDCOLOR_RGB) {
                if (rgb)
                    return i;
                score = 2;
            } else {
                if (rgb && c.alphaBits == wanted->alphaBits)
                    return i;
                score = 3;
            }
        }
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

void std3D_ChooseTextureFormats()
{
    // The overlay buffer is built in the alpha format, so it is freed before the formats can
    // change.
    std3D_ReleaseOverlayBuffer();
    // Opaque textures follow the colour format of the current display mode.
    std3D_opaqueFormat = std3D_FindClosestFormat(&stdDisplay_curVideoMode.format.colorFormat, std3D_aTexFormats,
                                                 std3D_numTexFormats);
    std3D_keyedFormat = -1;
    std3D_alphaFormat = -1;
    // Without alpha textures, the keyed and alpha formats stay -1 and no overlay is made.
    if (!std3D_pCurDevice->bAlphaTextures)
        return;
    std3D_keyedFormat = std3D_FindClosestFormat(&kWantKeyed, std3D_aTexFormats, std3D_numTexFormats);
    // Devices with vertex alpha get a keyed format but no alpha format and no overlay buffer.
    if (std3D_pCurDevice->bVertexAlpha)
        return;
    std3D_alphaFormat = std3D_FindClosestFormat(&kWantAlpha, std3D_aTexFormats, std3D_numTexFormats);
    stdVBufferFormat format = {};
    format.width = STD3D_OVERLAY_SIZE;
    format.height = STD3D_OVERLAY_SIZE;
    format.colorFormat = std3D_aTexFormats[std3D_alphaFormat].colorFormat;
    // A square overlay of STD3D_OVERLAY_SIZE in the alpha format, with no palette; it is null if
    // the allocation fails.
    std3D_pOverlayBuffer = stdDisplay_VBufferNew(&format, 0, 0, nullptr);
}

void std3D_ReleaseOverlayBuffer()
{
    if (std3D_pOverlayBuffer)
        stdDisplay_VBufferFree(std3D_pOverlayBuffer);
    std3D_pOverlayBuffer = nullptr;
}

int std3D_SetPalette(const uint8_t* palette768, uint8_t alpha)
{
    // Copied before the device check, so the palette is stored even when no table can be built.
    std::memcpy(g_palette, palette768, sizeof g_palette);
    if (!std3D_pCurDevice)
        return 1;
    // Each table is rebuilt only for a chosen 16-bit format of the matching mode; otherwise it
    // keeps its old contents.
    if (IsRGB16(std3D_opaqueFormat, STDCOLOR_RGB))
        stdColor_MakePixelTable(g_palette, std3D_aPlainTable, &std3D_aTexFormats[std3D_opaqueFormat].colorFormat);
    if (std3D_pCurDevice->bAlphaTextures) {
        if (IsRGB16(std3D_keyedFormat, STDCOLOR_RGBA))
            stdColor_MakePixelTableKeyed(g_palette, std3D_aKeyedTable,
                                         &std3D_aTexFormats[std3D_keyedFormat].colorFormat);
        // Follows std3D_ChooseTextureFormats, which gives vertex-alpha devices no alpha format.
        // Only this table takes the alpha value.
        if (!std3D_pCurDevice->bVertexAlpha && IsRGB16(std3D_alphaFormat, STDCOLOR_RGBA))
            stdColor_MakePixelTableAlpha(g_palette, std3D_aAlphaTable,
                                         &std3D_aTexFormats[std3D_alphaFormat].colorFormat, alpha);
    }
    return 1;
}

void std3D_GetValidDimensions(int width, int height, int* outWidth, int* outHeight)
{
    // A zero side becomes 1 and a side over the maximum is cut to it; for example, 0 x 1024 with a
    // maximum of 256 becomes 1 x 256 before the tiling rules raise it.
    int w = width == 0 ? 1 : std::min(width, std3D_maxTexWidth);
    int h = height == 0 ? 1 : std::min(height, std3D_maxTexHeight);
    int tw, th;
    if (NeedsTiling(w, h, &tw, &th)) {
        w = tw;
        h = th;
    }
    *outWidth = w;
    *outHeight = h;
}

// ---------------------------------------------------------------------------
// Upload and cache.

int std3D_LoadTexture(tVBuffer* frame, std3DCachedTexture* entry, int transparent, int alpha)
{
    // An owner that forgot its entry without a purge must not get it linked twice.
    if (entry->pPrev || entry->pNext || std3D_pOldestTexture == entry)
        Evict(entry);
    // Follows the eviction so that a reused entry starts with no texture, handle or batch stamp.
    ClearEntry(entry);
    if (!frame || !std3D_bOpen)
        return 0;
    // The clamp caps each side at 256, and only the top-left part is uploaded, since FillTexels
    // reads just width columns and height rows. The min with the real size matters only for sides
    // below 1: a width of 0 clamps to 1, then drops back to 0 and fails.
    int width = std::clamp((int)frame->format.width, 1, 256);
    int height = std::clamp((int)frame->format.height, 1, 256);
    width = std::min(width, (int)frame->format.width);
    height = std::min(height, (int)frame->format.height);
    if (width < 1 || height < 1)
        return 0;

    tVBuffer* tiled = nullptr;
    int targetWidth, targetHeight;
    // After tiling, the tiled buffer stands in for the frame, and its whole size (whole copies,
    // not the target) becomes the texture size.
    if (NeedsTiling(width, height, &targetWidth, &targetHeight)) {
        tiled = TileFrame(frame, width, height, targetWidth, targetHeight);
        if (!tiled)
            return 0;
        frame = tiled;
        width = tiled->format.width;
        height = tiled->format.height;
    }

    const uint16_t* table = nullptr;
    // PickFormat writes the entry's alpha flag directly.
    const int formatIndex = PickFormat(transparent, alpha, &table, &entry->alpha);
    plat3DTexture* system = nullptr;
    plat3DTexture* video = nullptr;
    bool ok = formatIndex >= 0;
    plat3DSurfaceDesc desc = {};
    if (ok) {
        desc.width = width;
        desc.height = height;
        // A system-memory texture is filled from the frame, then loaded into a video-memory
        // texture.
        desc.caps = PLAT3D_TCAPS_TEXTURE | PLAT3D_TCAPS_SYSTEMMEMORY;
        desc.format = std3D_aTexFormats[formatIndex].desc;
        plat3DResult result;
        system = plat3D_CreateTexture(Device(), &desc, &result);
        ok = system != nullptr;
    }
    int32_t pitch = 0;
    // The texture is locked only when it was created; a failed lock leaves ok false.
    uint8_t* texels = ok ? plat3D_LockTexture(system, &pitch) : nullptr;
    ok = texels != nullptr;
    if (ok) {
        FillTexels(frame, width, height, texels, pitch, table);
        plat3D_UnlockTexture(system);
        // Without alpha textures, transparency comes from a colour key: the plain texel of index 0
        // for indexed frames, otherwise the frame's transparent colour.
        if (transparent && !std3D_pCurDevice->bAlphaTextures) {
            const bool indexed = frame->format.colorFormat.colorMode == STDCOLOR_INDEXED;
            plat3D_SetTextureColorKey(system, indexed ? std3D_aPlainTable[0] : frame->transparentColor);
        }
        // The desc the device actually gave is read back and reused for the video texture, so the
        // two match for the load.
        plat3D_GetTextureDesc(system, &entry->surfaceDesc);
        desc = entry->surfaceDesc;
        desc.caps = PLAT3D_TCAPS_TEXTURE | PLAT3D_TCAPS_VIDEOMEMORY | PLAT3D_TCAPS_ALLOCONLOAD;
        // The pixel count is the amount that an eviction round has to free.
        video = CreateVideoTexture(&desc, width * height);
        ok = video && plat3D_LoadTexture(video, system);
    }
    // Released on every path once the load is done or abandoned; the tiled buffer too.
    plat3D_ReleaseTexture(system);
    if (tiled)
        stdDisplay_VBufferFree(tiled);
    if (!ok) {
        // Covers a video texture that was created but could not be loaded.
        plat3D_ReleaseTexture(video);
        ClearEntry(entry);
        return 0;
    }

    entry->pTexture = entry->pSurface = video;
    entry->width = width;
    entry->height = height;
    entry->handle = plat3D_GetTextureHandle(Device(), video);
    // Stamped with the current batch so that eviction in the same batch skips it.
    entry->lastBatch = std3D_batchCounter;
    entry->pixelCount = width * height;
    entry->loaded = 1;
    // Linking charges the pixel count against the device's free figure.
    std3D_LinkTexture(entry);
    return 1;
}

// Always stamps the batch, but moves the entry to the newest end only if it is cached and not
// already there.
void std3D_MarkTextureUsed(std3DCachedTexture* entry)
{
    entry->lastBatch = std3D_batchCounter;
    // An entry counts as cached if it has a neighbour or is the oldest; a lone cached entry has no
    // neighbours but is the oldest.
    const bool linked = entry->pPrev || entry->pNext || std3D_pOldestTexture == entry;
    if (entry == std3D_pNewestTexture || !linked)
        return;
    // Moving keeps the count and the free figure as they are.
    const uint32_t free = std3D_pCurDevice ? std3D_pCurDevice->freeVideoMemory : 0;
    // Unlinking and relinking puts the entry at the newest end, the last place eviction reaches.
    std3D_UnlinkTexture(entry);
    std3D_LinkTexture(entry);
    if (std3D_pCurDevice)
        std3D_pCurDevice->freeVideoMemory = free;
}

// Appends at the newest end. The entry must not already be in the list, or the count and the free
// figure would be charged twice.
void std3D_LinkTexture(std3DCachedTexture* entry)
{
    entry->pPrev = std3D_pNewestTexture;
    entry->pNext = nullptr;
    if (std3D_pNewestTexture)
        std3D_pNewestTexture->pNext = entry;
    else
        std3D_pOldestTexture = entry;
    std3D_pNewestTexture = entry;
    std3D_numCachedTextures++;
    if (std3D_pCurDevice)
        std3D_pCurDevice->freeVideoMemory -= (uint32_t)entry->pixelCount;
}

// An entry with no predecessor that is not the oldest is taken as not cached, so a second unlink
// changes nothing.
void std3D_UnlinkTexture(std3DCachedTexture* entry)
{
    if (entry->pPrev)
        entry->pPrev->pNext = entry->pNext;
    else if (std3D_pOldestTexture == entry)
        std3D_pOldestTexture = entry->pNext;
    else
        return; // not in the cache
    // Removing the last entry moves the newest end back to its predecessor, or to null when the
    // list empties.
    if (entry->pNext)
        entry->pNext->pPrev = entry->pPrev;
    else
        std3D_pNewestTexture = entry->pPrev;
    entry->pPrev = entry->pNext = nullptr;
    std3D_numCachedTextures--;
    if (std3D_pCurDevice)
        std3D_pCurDevice->freeVideoMemory += (uint32_t)entry->pixelCount;
}

// Releases every cached texture and clears each entry's links and state directly, without
// std3D_UnlinkTexture, then sets the free figure back to the total instead of adding each entry
// back.
void std3D_PurgeTextureCache()
{
    std3DCachedTexture* entry = std3D_pOldestTexture;
    while (entry) {
        std3DCachedTexture* next = entry->pNext;
        plat3D_ReleaseTexture(entry->pSurface);
        entry->pTexture = entry->pSurface = nullptr;
        entry->loaded = 0;
        // Stamps are zeroed; since the counter restarts at 1, no purged entry matches the current
        // batch.
        entry->lastBatch = 0;
        entry->pPrev = entry->pNext = nullptr;
        entry = next;
    }
    std3D_pOldestTexture = std3D_pNewestTexture = nullptr;
    std3D_numCachedTextures = 0;
    if (std3D_pCurDevice)
        std3D_pCurDevice->freeVideoMemory = std3D_pCurDevice->totalVideoMemory;
    std3D_batchCounter = 1;
}

// Returns 1 when the platform layer reports the totals. These figures come from the device query,
// not from the pixel figure the cache keeps.
int std3D_GetAvailableVidMem(uint32_t* total, uint32_t* free)
{
    return plat3D_GetTextureMemory(std3D_GetPlatDevice(), total, free) ? 1 : 0;
}
