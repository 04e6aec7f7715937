// Shared steps of the picture readers and writers.
#include "General/stdPictureFile.h"

#include "General/stdCore.h"
#include "General/stdVBuffer.h"

#include <cstring>

bool stdPictureFile_SideOk(int64_t side) { return side > 0 && side <= STDPICTURE_MAX_SIDE; }

// Reads 8192-byte chunks until a read comes back short, so a file that is an exact multiple of
// 8192 bytes ends with one read of zero bytes. On failure out may still hold the bytes read so
// far.
bool stdPictureFile_ReadWhole(const char* path, std::vector<uint8_t>& out)
{
    out.clear();
    stdFile_t file = stdPlatform_pHS->fileOpen(path, "rb");
    if (!file) {
        STD_ERROR("Error: Unable to open picture file '%s'.\n", path);
        return false;
    }
    uint8_t chunk[8192];
    bool ok = true;
    for (;;) {
        const size_t n = stdPlatform_pHS->fileRead(file, chunk, sizeof chunk);
        out.insert(out.end(), chunk, chunk + n);
        // The check runs after each append, so the refusal comes once the total passes
        // STDPICTURE_MAX_FILE: a file one byte over the limit is read in full, then refused.
        if (out.size() > (size_t)STDPICTURE_MAX_FILE) {
            STD_ERROR("Error: Picture file '%s' is too large.\n", path);
            ok = false;
            break;
        }
        if (n < sizeof chunk)
            break;
    }
    stdPlatform_pHS->fileClose(file);
    return ok;
}

int stdPictureFile_WriteWhole(const char* path, const std::vector<uint8_t>& bytes)
{
    stdFile_t file = stdPlatform_pHS->fileOpen(path, "wb");
    if (!file) {
        STD_ERROR("Unable to open file '%s' for writing.\n", path);
        return 0;
    }
    // An empty vector skips the write call, so n is 0, matching the size: an empty file is created
    // and 1 is returned.
    const size_t n = bytes.empty() ? 0 : stdPlatform_pHS->fileWrite(file, bytes.data(), bytes.size());
    stdPlatform_pHS->fileClose(file);
    if (n != bytes.size()) {
        STD_ERROR("Error attempting to write %d bytes to file '%s'.\n", (int)bytes.size(), path);
        return 0;
    }
    return 1;
}

stdBitmap* stdPictureFile_NewBitmap(const char* path, const stdColorFormat* format, int flags)
{
    // The bitmap is made with one frame and raw encoding, but frames[0] stays unfilled until
    // stdPictureFile_AddFrame.
    stdBitmap* bitmap = stdBitmap_New(1, nullptr, STDBITMAP_ENCODING_RAW, flags, format);
    if (!bitmap)
        return nullptr;
    const char* name = stdCore_FileNameFromAnyPath(path);
    // strnlen caps the copy at one byte below the name field, so a long file name is cut and still
    // terminated.
    const size_t n = strnlen(name, sizeof bitmap->name - 1);
    memcpy(bitmap->name, name, n);
    bitmap->name[n] = 0;
    return bitmap;
}

bool stdPictureFile_AddFrame(stdBitmap* bitmap, int width, int height, const uint8_t* packed, int rowBytes,
                             int wantSurface, int allowVideoMemory)
{
    stdVBufferFormat format{};
    format.width = width;
    format.height = height;
    format.colorFormat = bitmap->colorFormat;
    tVBuffer* frame = stdDisplay_VBufferNew(&format, wantSurface, allowVideoMemory, bitmap->palette);
    if (!frame) {
        STD_ERROR("Unable to allocate memory.\n");
        return false;
    }
    // The frame goes into frames[0] before the lock is tried, so a lock failure still leaves it
    // held by the bitmap rather than lost.
    bitmap->frames[0] = frame;
    if (!stdDisplay_VBufferLock(frame)) {
        STD_ERROR("Unable to lock VBuffer memory.\n");
        return false;
    }
    // Each row copies the smaller of rowBytes and the pitch. With PCX's bytesPerLine of 320 and a
    // pitch of 320, whole rows are copied; with a shorter pitch, each row's tail is dropped.
    const size_t copy = (size_t)rowBytes < (size_t)frame->format.pitch ? (size_t)rowBytes : (size_t)frame->format.pitch;
    for (int y = 0; y < height; y++)
        memcpy(frame->pixels + (size_t)y * frame->format.pitch, packed + (size_t)y * rowBytes, copy);
    stdDisplay_VBufferUnlock(frame);
    return true;
}

bool stdPictureFile_GetRows(const stdBitmap* bitmap, std::vector<uint8_t>& out, int* width, int* height,
                            int* bytesPerPixel)
{
    // The frame is null when the bitmap is null, has no frames or has no frame array. One message
    // covers both that case and a failed lock.
    tVBuffer* frame = bitmap && bitmap->numFrames > 0 && bitmap->frames ? bitmap->frames[0] : nullptr;
    if (!frame || !stdDisplay_VBufferLock(frame)) {
        STD_ERROR("Error: Picture has no frame to write.\n");
        return false;
    }
    *width = frame->format.width;
    *height = frame->format.height;
    *bytesPerPixel = frame->format.colorFormat.bpp / 8;
    // Rows are packed without the pitch's padding. At 8 bpp, a width of 320 and a pitch of 384,
    // out holds 320 bytes per row.
    const size_t rowBytes = (size_t)*width * *bytesPerPixel;
    out.resize(rowBytes * *height);
    for (int y = 0; y < *height; y++)
        memcpy(out.data() + y * rowBytes, frame->pixels + (size_t)y * frame->format.pitch, rowBytes);
    stdDisplay_VBufferUnlock(frame);
    return true;
}

bool stdPictureFile_EnsurePalette(stdBitmap* bitmap)
{
    // An existing palette is kept as it is. Otherwise 768 zeroed bytes (256 RGB triples) are
    // allocated, and false means only that the allocation failed.
    if (bitmap->palette)
        return true;
    bitmap->palette = (uint8_t*)stdPlatform_pHS->alloc(768);
    if (!bitmap->palette)
        return false;
    memset(bitmap->palette, 0, 768);
    return true;
}

bool stdPictureFile_Get8BitRows(const stdBitmap* bitmap, std::vector<uint8_t>& out, int* width, int* height,
                                const char* format)
{
    int bytesPerPixel = 0;
    if (!stdPictureFile_GetRows(bitmap, out, width, height, &bytesPerPixel))
        return false;
    // The 0xFFFF limit matches the 16-bit width and height fields the writers store; the PCX
    // writer casts both to uint16_t.
    if (bytesPerPixel != 1 || *width > 0xFFFF || *height > 0xFFFF) {
        STD_ERROR("Error: %s files hold 8-bit pictures only.\n", format);
        return false;
    }
    return true;
}

stdBitmap* stdPictureFile_NewIndexed(const char* path, int width, int height, const uint8_t* packed, int rowBytes,
                                     const uint8_t* palette, size_t paletteBytes, int wantSurface,
                                     int allowVideoMemory)
{
    stdBitmap* bitmap = stdPictureFile_NewBitmap(path, &stdColor_cfIndexed8, STDBITMAP_PALETTE);
    if (!bitmap)
        return nullptr;
    bool ok = stdPictureFile_EnsurePalette(bitmap);
    if (ok) {
        // At most 768 bytes are copied; a shorter palette leaves the rest as the zeros
        // stdPictureFile_EnsurePalette wrote.
        memcpy(bitmap->palette, palette, paletteBytes < 768 ? paletteBytes : 768);
        ok = stdPictureFile_AddFrame(bitmap, width, height, packed, rowBytes, wantSurface, allowVideoMemory);
    }
    // Any failure frees the whole bitmap, so the caller gets either a complete bitmap or null with
    // nothing to release.
    if (!ok) {
        stdBitmap_Free(bitmap);
        return nullptr;
    }
    return bitmap;
}
