// Video buffers: system-memory pixels or display surfaces, their locks, fills,
// the clipped (optionally colour-keyed) copy in its four variants, the colour
// key and conversion to another colour format.
#include "General/stdVBuffer.h"

#include "General/stdCore.h"

#include <algorithm>
#include <cstring>

namespace {

// Set by stdVBuffer_SetSurfaceDevice. While it is null, every new buffer is made in system memory.
platDisplayDevice* (*g_surfaceDevice)() = nullptr;

bool SurfacesAvailable()
{
    // Asked at each buffer creation, so the answer can change between calls. A registered callback
    // that returns null also counts as no surfaces.
    return g_surfaceDevice && g_surfaceDevice();
}

bool IsModeXFront(const tVBuffer* b)
{
    const uint32_t both = PLAT_SCAPS_FRONTBUFFER | PLAT_SCAPS_MODEX;
    // Both bits must be set; a front buffer alone or ModeX alone does not count. Lock and fill
    // return 0 for such a buffer.
    return b->kind == STDVBUFFER_SURFACE && (b->surfaceDesc.caps & both) == both;
}

bool SupportedDepth(int bpp)
{
    return bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

// A 32-bit word of the value repeated, and the value's bytes in memory order.
void FillRow(uint8_t* row, size_t bytes, uint32_t word)
{
    const uint8_t first = (uint8_t)word;
    // When all four bytes of the word are equal, memset fills the row. An 8-bit value 7 repeats to
    // 0x07070707 and takes this path, while a 16-bit 0x1234 (word 0x12341234) does not.
    if (word == first * 0x01010101u) {
        std::memset(row, first, bytes); // a page cleared to one colour index or 0
        return;
    }
    // The pattern holds four copies of the word in memory order. Whole 16-byte blocks are copied,
    // and the remaining tail, always under 16 bytes, is taken from the start of the pattern.
    uint8_t pattern[16];
    for (int k = 0; k < 16; k += 4)
        std::memcpy(pattern + k, &word, 4);
    size_t i = 0;
    for (; i + 16 <= bytes; i += 16)
        std::memcpy(row + i, pattern, 16);
    for (size_t k = 0; i < bytes; ++i, ++k)
        row[i] = pattern[k];
}

uint32_t RepeatedWord(uint32_t value, int bpp)
{
    // Narrows the value to the pixel width, then repeats it across 32 bits: 0xAB becomes
    // 0xABABABAB and 0x1234 becomes 0x12341234. Any other depth returns the value unchanged.
    if (bpp == 8)
        return (value & 0xFF) * 0x01010101u;
    if (bpp == 16)
        return (value & 0xFFFF) * 0x00010001u;
    return value;
}

// The software copy shared by the three copiers that can reach pixels.
void SoftwareCopy(tVBuffer* dest, tVBuffer* src, int x, int y, const stdRect* srcRect, int flags)
{
    // Does nothing unless both buffers share a depth of 8, 16, 24 or 32 bits and both have pixels,
    // which means memory buffers or surfaces that are currently locked.
    const int bpp = src->format.colorFormat.bpp;
    if (!SupportedDepth(bpp) || dest->format.colorFormat.bpp != bpp || !src->pixels || !dest->pixels)
        return;
    stdRect r = srcRect ? *srcRect : stdRect{0, 0, src->format.width, src->format.height};

    // The source rectangle is kept inside the source buffer; the destination
    // position moves with any part cut off at the top or left.
    if (r.x < 0) {
        // With r.x = -3, width 10 and x = 2, the copy starts at x = 5 with width 7 from r.x = 0.
        x -= r.x;
        r.width += r.x;
        r.x = 0;
    }
    if (r.y < 0) {
        y -= r.y;
        r.height += r.y;
        r.y = 0;
    }
    // The right and bottom edges are clipped to the source size, so the copy never reads past the
    // source.
    r.width = std::min(r.width, src->format.width - r.x);
    r.height = std::min(r.height, src->format.height - r.y);
    if (r.width <= 0 || r.height <= 0)
        return;

    const int dw = dest->format.width, dh = dest->format.height;
    // A rectangle lying wholly off the destination copies nothing.
    if (x >= dw || y >= dh || x + r.width <= 0 || y + r.height <= 0)
        return;
    // Cutting at the destination's top or left moves the source start forward by the same amount.
    // For example, x = -4 with r.x = 0 gives sx = 4 and x = 0.
    int sx = r.x, sy = r.y;
    if (y < 0) {
        sy -= y;
        y = 0;
    }
    if (x < 0) {
        sx -= x;
        x = 0;
    }
    // The last row and column are whichever comes first: the end of the remaining source or the
    // destination edge. Continuing the example with width 10 and dw 100, lastCol = min(0 + (10 -
    // 4) - 1, 99) = 5, so 6 columns are copied.
    const int lastRow = std::min(y + (r.height - (sy - r.y)) - 1, dh - 1);
    const int lastCol = std::min(x + (r.width - (sx - r.x)) - 1, dw - 1);
    const int rows = lastRow - y + 1;
    const int cols = lastCol - x + 1;
    if (rows <= 0 || cols <= 0)
        return;

    const int bytes = bpp / 8;
    // 24-bit has no keyed path, so a keyed request at that depth copies every pixel. The key is
    // masked to the pixel width so that high bits of transparentColor cannot stop it from
    // matching.
    const bool keyed = (flags & STDVBUFFER_COPY_KEYED) && bpp != 24;
    const uint32_t key = bpp == 8 ? (src->transparentColor & 0xFF)
                         : bpp == 16 ? (src->transparentColor & 0xFFFF)
                                     : src->transparentColor;
    for (int row = 0; row < rows; ++row) {
        // Each buffer is addressed through its own pitch, which for a surface can be more than
        // width times bytes per pixel.
        const uint8_t* s = src->pixels + (size_t)(sy + row) * src->format.pitch + (size_t)sx * bytes;
        uint8_t* d = dest->pixels + (size_t)(y + row) * dest->format.pitch + (size_t)x * bytes;
        if (!keyed) {
            // memmove keeps a row correct when source and destination are the same memory.
            std::memmove(d, s, (size_t)cols * bytes);
            continue;
        }
        // Pixels equal to the key leave the destination pixel unchanged. 16- and 32-bit pixels are
        // read and written through memcpy, so the row needs no alignment.
        switch (bpp) {
        case 8:
            for (int c = 0; c < cols; ++c)
                if (s[c] != key)
                    d[c] = s[c];
            break;
        case 16:
            for (int c = 0; c < cols; ++c) {
                uint16_t v;
                std::memcpy(&v, s + 2 * c, 2);
                if (v != key)
                    std::memcpy(d + 2 * c, &v, 2);
            }
            break;
        default:
            for (int c = 0; c < cols; ++c) {
                uint32_t v;
                std::memcpy(&v, s + 4 * c, 4);
                if (v != key)
                    std::memcpy(d + 4 * c, &v, 4);
            }
            break;
        }
    }
}

bool EmptyRect(const stdRect* r)
{
    // Only a given rectangle of zero width or height counts as empty. Null means the whole buffer,
    // and negative sizes are not treated as empty here.
    return r && (r->width == 0 || r->height == 0);
}

} // namespace

void stdVBuffer_SetSurfaceDevice(platDisplayDevice* (*surfaceDevice)())
{
    g_surfaceDevice = surfaceDevice;
}

tVBuffer* stdDisplay_VBufferNew(const stdVBufferFormat* format, int wantSurface, int allowVideoMemory,
                                uint8_t* palette)
{
    // Returns null for an unsupported depth, a negative size, a size over INT32_MAX bytes or any
    // failed allocation. The pitch is width times bytes per pixel, so 640 pixels at 16 bits give
    // 1280 bytes.
    const int bpp = format->colorFormat.bpp;
    const int64_t pitch = (int64_t)format->width * (bpp / 8);
    if (!SupportedDepth(bpp) || format->width < 0 || format->height < 0 ||
        pitch * format->height > INT32_MAX)
        return nullptr;
    tVBuffer* buffer = (tVBuffer*)stdPlatform_pHS->alloc(sizeof(tVBuffer));
    if (!buffer)
        return nullptr;
    // Zeroing first gives lockCount, transparentColor and every pointer a starting value of 0.
    std::memset(buffer, 0, sizeof *buffer);
    buffer->format = *format;
    buffer->palette = palette;
    buffer->format.pitch = (int32_t)pitch;
    buffer->format.pitchInPixels = format->width;
    buffer->format.sizeInBytes = (int32_t)(pitch * format->height);

    // A surface is made only when one is asked for and a device is present. Otherwise the call
    // falls through to a memory buffer even if a surface was requested.
    if (wantSurface && SurfacesAvailable()) {
        buffer->kind = STDVBUFFER_SURFACE;
        platSurfaceDesc want = {};
        want.width = format->width;
        want.height = format->height;
        want.bpp = bpp;
        want.caps = PLAT_SCAPS_OFFSCREENPLAIN | (allowVideoMemory ? 0u : (uint32_t)PLAT_SCAPS_SYSTEMMEMORY);
        buffer->surface = platDisplay_CreateSurface(g_surfaceDevice(), &want);
        if (!buffer->surface) {
            stdPlatform_pHS->free(buffer);
            return nullptr;
        }
        // The surface's own pitch replaces the computed one, and sizeInBytes follows it;
        // inVideoMemory records where the platform actually placed the surface.
        platDisplay_GetSurfaceDesc(buffer->surface, &buffer->surfaceDesc);
        buffer->inVideoMemory = (buffer->surfaceDesc.caps & PLAT_SCAPS_VIDEOMEMORY) ? 1 : 0;
        buffer->format.pitch = buffer->surfaceDesc.pitch;
        buffer->format.pitchInPixels = buffer->surfaceDesc.pitch / (bpp / 8);
        buffer->format.sizeInBytes = buffer->format.pitch * format->height;
        // The 768-byte palette (3 bytes per entry) becomes 256 four-byte entries. Entries 0 and
        // 255 are black with fourth byte 0x40 whatever the palette holds; every other entry takes
        // its palette colour with fourth byte 1.
        if (palette) {
            uint8_t entries[1024] = {};
            for (int i = 0; i < 256; ++i) {
                const bool edge = i == 0 || i == 255;
                for (int c = 0; c < 3; ++c)
                    entries[4 * i + c] = edge ? 0 : palette[3 * i + c];
                entries[4 * i + 3] = edge ? 0x40 : 1;
            }
            buffer->ddPalette = platDisplay_CreatePalette(entries);
            platDisplay_SetSurfacePalette(buffer->surface, buffer->ddPalette);
        }
        return buffer;
    }

    buffer->kind = STDVBUFFER_MEMORY;
    buffer->inVideoMemory = 0;
    // Asks for at least one byte, so a width or height of 0 still requests pixel storage.
    buffer->pixels = (uint8_t*)stdPlatform_pHS->alloc((size_t)std::max(buffer->format.sizeInBytes, 1));
    if (!buffer->pixels) {
        stdPlatform_pHS->free(buffer);
        return nullptr;
    }
    // A memory buffer counts as locked from creation. Unlock never takes the count below 0 and
    // never clears its pixels.
    buffer->lockCount = 1;
    return buffer;
}

// Frees the pixel storage, or the surface and its palette, but keeps the tVBuffer itself. The
// pointers are nulled, so a second call frees nothing more.
void stdDisplay_VBufferReleaseSurface(tVBuffer* buffer)
{
    if (!buffer)
        return;
    if (buffer->kind == STDVBUFFER_SURFACE) {
        if (buffer->surface) {
            // The palette is detached from the surface before the surface is released.
            platDisplay_SetSurfacePalette(buffer->surface, nullptr);
            platDisplay_ReleaseSurface(buffer->surface);
        }
        if (buffer->ddPalette)
            platDisplay_ReleasePalette(buffer->ddPalette);
        buffer->surface = nullptr;
        buffer->ddPalette = nullptr;
    } else if (buffer->pixels) {
        stdPlatform_pHS->free(buffer->pixels);
    }
    buffer->pixels = nullptr;
}

void stdDisplay_VBufferFree(tVBuffer* buffer)
{
    if (!buffer)
        return;
    stdDisplay_VBufferReleaseSurface(buffer);
    stdPlatform_pHS->free(buffer);
}

int stdDisplay_VBufferLock(tVBuffer* buffer)
{
    // For memory buffers the lock is only counted.
    if (buffer->kind == STDVBUFFER_MEMORY) {
        ++buffer->lockCount;
        return 1;
    }
    // A ModeX front buffer or a failed platform lock returns 0 with pixels null and the count
    // unchanged. Nested locks each add one, and each successful lock needs one Unlock.
    if (IsModeXFront(buffer) || !platDisplay_LockSurface(buffer->surface, &buffer->surfaceDesc)) {
        buffer->pixels = nullptr;
        return 0;
    }
    buffer->pixels = buffer->surfaceDesc.pixels;
    ++buffer->lockCount;
    return 1;
}

int stdDisplay_VBufferUnlock(tVBuffer* buffer)
{
    if (buffer->kind == STDVBUFFER_MEMORY) {
        if (buffer->lockCount > 0)
            --buffer->lockCount;
        return 1;
    }
    // A surface with no locks returns 1 without calling the platform. A failed platform unlock
    // returns 0 and keeps the count, and pixels are cleared only when the last lock goes.
    if (buffer->lockCount == 0)
        return 1;
    if (!platDisplay_UnlockSurface(buffer->surface))
        return 0;
    if (--buffer->lockCount == 0)
        buffer->pixels = nullptr;
    return 1;
}

int stdDisplay_VBufferFill(tVBuffer* buffer, uint32_t value, const stdRect* rect)
{
    const int bpp = buffer->format.colorFormat.bpp;
    if (buffer->kind == STDVBUFFER_SURFACE) {
        // Surfaces are filled by the platform, with the rectangle given as left, top, right = x +
        // width and bottom = y + height. A null rectangle fills the whole surface.
        if (IsModeXFront(buffer) || EmptyRect(rect))
            return 0;
        int32_t ltrb[4];
        if (rect) {
            ltrb[0] = rect->x;
            ltrb[1] = rect->y;
            ltrb[2] = rect->x + rect->width;
            ltrb[3] = rect->y + rect->height;
        }
        return platDisplay_FillSurface(buffer->surface, rect ? ltrb : nullptr, value) ? 1 : 0;
    }

    // Only 8, 16 and 32 bits can be filled; anything else reports failure.
    if ((bpp != 8 && bpp != 16 && bpp != 32) || !buffer->pixels)
        return 0;
    const uint32_t word = RepeatedWord(value, bpp);
    if (!rect) {
        // Without a rectangle the whole block is filled in one run. Memory buffers have no row
        // padding, since their pitch is width times bytes per pixel.
        FillRow(buffer->pixels, (size_t)buffer->format.sizeInBytes, word);
        return 1;
    }
    // The rectangle is kept inside the buffer.
    const int bytes = bpp / 8;
    // With x = -2 and width 5 in a 4-pixel-wide buffer, left becomes 0 and right 3. A rectangle
    // lying wholly outside fills nothing but still returns 1.
    const int left = std::max(rect->x, 0);
    const int top = std::max(rect->y, 0);
    const int right = std::min(rect->x + rect->width, buffer->format.width);
    const int bottom = std::min(rect->y + rect->height, buffer->format.height);
    for (int y = top; y < bottom && left < right; ++y)
        FillRow(buffer->pixels + (size_t)y * buffer->format.pitch + (size_t)left * bytes,
                (size_t)(right - left) * bytes, word);
    return 1;
}

// Behaves exactly as stdDisplay_VBufferFill and returns its result.
int stdDisplay_VBufferFillSync(tVBuffer* buffer, uint32_t value, const stdRect* rect)
{
    // Fills of the stand-in finish before they return: nothing to wait for.
    return stdDisplay_VBufferFill(buffer, value, rect);
}

int stdDisplay_CopyMemToMem(tVBuffer* dest, tVBuffer* src, int x, int y, const stdRect* srcRect, int flags)
{
    // Always returns 1, whether or not anything was copied.
    SoftwareCopy(dest, src, x, y, srcRect, flags);
    return 1;
}

int stdDisplay_CopyMemToSurface(tVBuffer* dest, tVBuffer* src, int x, int y, const stdRect* srcRect, int flags)
{
    // Does nothing and still returns 1 when the rectangle is empty, the destination surface is
    // already locked, the source is 24-bit or the lock fails. Otherwise the destination is locked
    // just for the copy.
    if (EmptyRect(srcRect) || dest->lockCount != 0 || src->format.colorFormat.bpp == 24)
        return 1;
    if (!stdDisplay_VBufferLock(dest))
        return 1;
    SoftwareCopy(dest, src, x, y, srcRect, flags);
    stdDisplay_VBufferUnlock(dest);
    return 1;
}

int stdDisplay_CopySurfaceToMem(tVBuffer* dest, tVBuffer* src, int x, int y, const stdRect* srcRect, int flags)
{
    // The same rule as the memory-to-surface copy, but here it is the source surface that must be
    // unlocked and is locked for the copy.
    if (EmptyRect(srcRect) || src->lockCount != 0 || src->format.colorFormat.bpp == 24)
        return 1;
    if (!stdDisplay_VBufferLock(src))
        return 1;
    SoftwareCopy(dest, src, x, y, srcRect, flags);
    stdDisplay_VBufferUnlock(src);
    return 1;
}

int stdDisplay_CopySurfaceToSurface(tVBuffer* dest, tVBuffer* src, int x, int y, const stdRect* srcRect,
                                    int flags)
{
    // No pixels are touched here: the platform blits, given the rectangle as left, top, right,
    // bottom and the keyed flag as a bool. The blit's result is not passed on.
    if (EmptyRect(srcRect) || dest->lockCount != 0 || src->lockCount != 0)
        return 1;
    int32_t ltrb[4];
    if (srcRect) {
        ltrb[0] = srcRect->x;
        ltrb[1] = srcRect->y;
        ltrb[2] = srcRect->x + srcRect->width;
        ltrb[3] = srcRect->y + srcRect->height;
    }
    platDisplay_BltSurface(dest->surface, x, y, src->surface, srcRect ? ltrb : nullptr,
                           (flags & STDVBUFFER_COPY_KEYED) != 0);
    return 1;
}

int stdDisplay_VBufferCopy(tVBuffer* dest, tVBuffer* src, int x, int y, const stdRect* srcRect, int flags)
{
    // The copier is chosen by the two buffer kinds.
    const bool destSurface = dest->kind == STDVBUFFER_SURFACE;
    if (src->kind == STDVBUFFER_SURFACE)
        return destSurface ? stdDisplay_CopySurfaceToSurface(dest, src, x, y, srcRect, flags)
                           : stdDisplay_CopySurfaceToMem(dest, src, x, y, srcRect, flags);
    return destSurface ? stdDisplay_CopyMemToSurface(dest, src, x, y, srcRect, flags)
                       : stdDisplay_CopyMemToMem(dest, src, x, y, srcRect, flags);
}

int stdDisplay_VBufferSetColorKey(tVBuffer* buffer, uint32_t value)
{
    // Surfaces take the key on the platform side. Memory buffers keep it in transparentColor,
    // which the software copy reads from the source.
    if (buffer->kind == STDVBUFFER_SURFACE)
        platDisplay_SetSurfaceColorKey(buffer->surface, value);
    else
        buffer->transparentColor = value;
    return 1;
}

tVBuffer* stdDisplay_VBufferConvertColorFormat(const stdColorFormat* wanted, tVBuffer* buffer)
{
    // Returns the buffer unchanged when the formats are identical or both are indexed. have refers
    // into buffer->format, which is why the new colour format is written only at the end, after
    // conversion.
    const stdColorFormat& have = buffer->format.colorFormat;
    if (std::memcmp(wanted, &have, sizeof have) == 0 ||
        (wanted->colorMode == STDCOLOR_INDEXED && have.colorMode == STDCOLOR_INDEXED))
        return buffer;

    tVBuffer* result = buffer;
    // A depth change makes a new memory buffer and frees the old one, so the caller must use the
    // returned pointer only. On allocation failure null is returned and the old buffer is left as
    // it was.
    if (wanted->bpp != have.bpp) {
        stdVBufferFormat format = buffer->format;
        format.colorFormat = *wanted;
        result = stdDisplay_VBufferNew(&format, 0, 0, nullptr);
        if (!result) {
            stdCore_Report(stdPlatform_pHS->printError, __FILE__, __LINE__, "%s",
                           "Unable to allocate memory for new tVBuffer");
            return nullptr;
        }
    }

    // If either buffer has no pixels, no pixels are converted, but the key and format are still
    // updated.
    stdDisplay_VBufferLock(buffer);
    if (result != buffer)
        stdDisplay_VBufferLock(result);
    if (buffer->pixels && result->pixels) {
        for (int y = 0; y < buffer->format.height; ++y)
            stdColor_ConvertPixels(result->pixels + (size_t)y * result->format.pitch, wanted,
                                   buffer->pixels + (size_t)y * buffer->format.pitch, &have, buffer->format.width);
    }
    if (result != buffer)
        stdDisplay_VBufferUnlock(result);
    stdDisplay_VBufferUnlock(buffer);

    // Converted while have and the old buffer are still valid, before the old buffer is freed.
    result->transparentColor = stdColor_ConvertPixel(wanted, buffer->transparentColor, &have);
    if (result != buffer) {
        stdDisplay_VBufferFree(buffer);
    }
    result->format.colorFormat = *wanted;
    return result;
}

int stdDisplay_Convert8To16(tVBuffer* dest, tVBuffer* src, const uint8_t* palette768)
{
    stdDisplay_VBufferLock(dest);
    stdDisplay_VBufferLock(src);
    // Runs only for a 16-bit destination and an 8-bit source that both have pixels. Each index
    // goes through palette768 into the destination's colour format, over the shared top-left area:
    // 320x200 into 640x480 converts 320x200. Returns 1 in every case.
    if (dest->pixels && src->pixels && dest->format.colorFormat.bpp == 16 && src->format.colorFormat.bpp == 8) {
        const int width = std::min(dest->format.width, src->format.width);
        const int height = std::min(dest->format.height, src->format.height);
        for (int y = 0; y < height; ++y) {
            const uint8_t* s = src->pixels + (size_t)y * src->format.pitch;
            uint8_t* d = dest->pixels + (size_t)y * dest->format.pitch;
            for (int x = 0; x < width; ++x)
                stdColor_WritePixel(d + 2 * x, 16,
                                    stdColor_PaletteIndexToPixel(s[x], palette768, &dest->format.colorFormat));
        }
    }
    stdDisplay_VBufferUnlock(src);
    stdDisplay_VBufferUnlock(dest);
    return 1;
}
