// Bitmaps: ".bm" reading (raw or run-length frames, optional scaling by
// nearest neighbour), writing, colour conversion and the small constructors
// the screenshot code and the picture readers use.
#include "General/stdBitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "General/stdByteIO.h"
#include "General/stdVBuffer.h"

namespace {

// Reads and writes the ".bm" bitmap format: a fixed-size header (signature, version, encoding,
// flags, frame count, anchor position, transparent colour and a fourteen-field colour format),
// then each frame as an 8-byte width and height followed by raw rows or run-length code, then a
// 768-byte palette when flagged. Loading validates the header in a local record before touching
// the caller's, builds each frame in a display buffer (resampling it when per-mille scale factors
// are given) and releases partial work on any failure. Writing uses the same field order, and the
// remaining functions convert or build bitmaps in memory.
const char kMagic[4] = {'B', 'M', ' ', ' '};
// The colour format is read and written as one run of 32-bit fields starting at colorMode, so the
// struct's field order must match the file's.
const int kFormatFields = 14;

// ---------------------------------------------------------------------------
// Small helpers.

bool ReadExact(stdFile_t file, void* buffer, size_t size)
{
    // A short read counts as failure, so callers never act on a partly filled buffer.
    return stdPlatform_pHS->fileRead(file, buffer, size) == size;
}

bool WriteExact(stdFile_t file, const void* buffer, size_t size)
{
    return stdPlatform_pHS->fileWrite(file, buffer, size) == size;
}

// For the formats that stdBitmap_IsColorFormatUsable accepts, 8, 16, 24 and 32 bits give 1, 2, 3
// and 4 bytes.
int BytesPerPixel(const stdColorFormat* format) { return format->bpp / 8; }

bool SameFormat(const stdColorFormat* a, const stdColorFormat* b)
{
    // The whole struct is compared byte for byte, so a difference in any field makes the formats
    // differ.
    return memcmp(a, b, sizeof(stdColorFormat)) == 0;
}

// The file-name part of a path, whichever separator it uses.
void SetNameFromPath(stdBitmap* bitmap, const char* path)
{
    const char* name = stdCore_FileNameFromAnyPath(path);
    // The name is cut to fit the field and leaves room for the terminator.
    size_t n = strnlen(name, sizeof bitmap->name - 1);
    memcpy(bitmap->name, name, n);
    bitmap->name[n] = 0;
}

void ReadColorFormat(stdByteReader& in, stdColorFormat* format)
{
    int32_t* fields = &format->colorMode;
    for (int i = 0; i < kFormatFields; i++)
        fields[i] = in.S32();
}

void WriteColorFormat(stdByteWriter& out, const stdColorFormat* format)
{
    const int32_t* fields = &format->colorMode;
    for (int i = 0; i < kFormatFields; i++)
        out.S32(fields[i]);
}

// ---------------------------------------------------------------------------
// Run-length frames.

// The fewest code bytes that can yield `pixels` pixels (63 per two-byte run).
size_t MinCodeBytes(size_t pixels) { return 2 * (pixels / 63) + (pixels % 63 ? 1 : 0); }

// Decodes `count` pixels of run-length code from the file. Each read asks
// only for as many bytes as the missing pixels need at the least, so the file
// is left exactly at the end of the frame's code; a run that would pass the
// frame or a code that ends with the file fails the frame.
bool ReadRleFrame(stdFile_t file, uint8_t* dest, size_t count)
{
    uint8_t chunk[4096];
    size_t done = 0;
    size_t runLength = 0;
    bool runPending = false;
    while (done < count) {
        // Mid-run, only the value byte is missing, so one byte is read. Otherwise the read takes
        // the lower bound; for example, 130 missing pixels give 2*2+1 = 5 bytes, and no 5 code
        // bytes can finish more than 130 pixels, so the read never takes bytes that follow the
        // frame.
        size_t want = runPending ? 1 : MinCodeBytes(count - done);
        if (want > sizeof chunk)
            want = sizeof chunk;
        if (!ReadExact(file, chunk, want)) {
            STD_ERROR("Error: Bitmap file ends inside a run-length frame.\n");
            return false;
        }
        for (size_t i = 0; i < want; i++) {
            const uint8_t b = chunk[i];
            if (runPending) {
                // A run longer than the pixels left is rejected, not clipped. A code of 0xC0 is a
                // run of zero pixels that still uses up its value byte.
                if (runLength > count - done) {
                    STD_ERROR("Error: Run of %zu pixels passes the end of a bitmap frame.\n", runLength);
                    return false;
                }
                memset(dest + done, b, runLength);
                done += runLength;
                runPending = false;
            } else if (b >= 0xC0) {
                runLength = b & 0x3F;
                runPending = true;
            } else {
                if (done >= count)
                    return false; // unreachable: reads never run ahead of the frame
                dest[done++] = b;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Scaling.

// Nearest neighbour with an error accumulator: returns, for each of newSize
// destination steps, the source step it copies.
void ScaleSteps(int oldSize, int newSize, int* steps)
{
    // acc starts at newSize, and each destination step subtracts oldSize; the source index
    // advances once for each newSize added back. Shrinking 4 to 2 gives steps {0, 2}, growing 2 to
    // 4 gives {0, 0, 1, 1}, and equal sizes give the identity.
    int64_t acc = newSize;
    int src = 0;
    for (int d = 0; d < newSize; d++) {
        steps[d] = src;
        acc -= oldSize;
        while (acc < 1) {
            acc += newSize;
            src++;
        }
    }
}

bool Resample(const uint8_t* src, int width, int height, tVBuffer* frame, int bytesPerPixel)
{
    const int newWidth = frame->format.width;
    const int newHeight = frame->format.height;
    // One allocation holds both tables: newWidth column indices followed by newHeight row indices.
    int* columns = (int*)stdPlatform_pHS->alloc(sizeof(int) * (size_t)(newWidth + newHeight));
    if (!columns)
        return false;
    int* rows = columns + newWidth;
    ScaleSteps(width, newWidth, columns);
    ScaleSteps(height, newHeight, rows);
    // The source block is packed at width times bytes per pixel, while the destination rows use
    // the frame's own pitch, which may be padded.
    const size_t srcPitch = (size_t)width * bytesPerPixel;
    const size_t rowBytes = (size_t)newWidth * bytesPerPixel;
    for (int y = 0; y < newHeight; y++) {
        uint8_t* out = frame->pixels + (size_t)y * frame->format.pitch;
        // When consecutive destination rows map to the same source row, the row just built is
        // copied instead of being gathered pixel by pixel again.
        if (y > 0 && rows[y] == rows[y - 1]) {
            memcpy(out, out - frame->format.pitch, rowBytes);
            continue;
        }
        const uint8_t* in = src + (size_t)rows[y] * srcPitch;
        for (int x = 0; x < newWidth; x++)
            memcpy(out + (size_t)x * bytesPerPixel, in + (size_t)columns[x] * bytesPerPixel, bytesPerPixel);
    }
    stdPlatform_pHS->free(columns);
    return true;
}

// ---------------------------------------------------------------------------
// Reading.

bool ReadStoredPixels(stdFile_t file, const stdBitmap* bitmap, uint8_t* dest, int width, int height, size_t pitch)
{
    const size_t rowBytes = (size_t)width * BytesPerPixel(&bitmap->colorFormat);
    if (bitmap->encoding == STDBITMAP_ENCODING_RLE)
        return pitch == rowBytes && ReadRleFrame(file, dest, rowBytes * height);
    // Raw rows are read one at a time, so any padding at the end of each destination row is left
    // as it was.
    for (int y = 0; y < height; y++) {
        if (!ReadExact(file, dest + (size_t)y * pitch, rowBytes)) {
            STD_ERROR("Error: Bitmap file ends inside a frame.\n");
            return false;
        }
    }
    return true;
}

bool ReadScaledPixels(stdFile_t file, const stdBitmap* bitmap, tVBuffer* frame, int width, int height)
{
    const int bytesPerPixel = BytesPerPixel(&bitmap->colorFormat);
    const size_t rowBytes = (size_t)width * bytesPerPixel;
    // The stored frame is read at its file size into a packed block and then resampled into the
    // frame at its new size.
    uint8_t* block = (uint8_t*)stdPlatform_pHS->alloc(rowBytes * height);
    if (!block) {
        STD_ERROR("Error: Out of memory trying to load bitmap.\n");
        return false;
    }
    bool ok = ReadStoredPixels(file, bitmap, block, width, height, rowBytes);
    if (ok && !Resample(block, width, height, frame, bytesPerPixel)) {
        STD_ERROR("Error: Out of memory trying to load bitmap.\n");
        ok = false;
    }
    stdPlatform_pHS->free(block);
    return ok;
}

// Scale is in thousandths: 1000 keeps the side and 500 halves it (320 at 500 gives 160). The
// 64-bit product cannot overflow for int inputs.
int64_t ScaledSide(int side, int scale) { return (int64_t)side * scale / 1000; }

int32_t ScaledPosition(int32_t position, int scale)
{
    // A negative position truncates toward zero, for example -7 at 500 gives -3. The result is
    // clamped so that a large scale cannot carry it outside int32.
    return (int32_t)std::clamp<int64_t>((int64_t)position * scale / 1000, INT32_MIN, INT32_MAX);
}

bool ReadFrame(stdFile_t file, stdBitmap* bitmap, int index, int wantSurface, int allowVideoMemory, int xScale,
               int yScale)
{
    uint8_t sizeBytes[8];
    if (!ReadExact(file, sizeBytes, sizeof sizeBytes)) {
        STD_ERROR("Error: Bitmap file ends inside a frame.\n");
        return false;
    }
    stdByteReader in(sizeBytes, sizeof sizeBytes);
    const int32_t width = in.S32();
    const int32_t height = in.S32();
    // The stored size is checked before any scaling or allocation, so a bad header costs nothing.
    if (width <= 0 || height <= 0 || width > STDBITMAP_MAX_SIDE || height > STDBITMAP_MAX_SIDE) {
        STD_ERROR("Error: Bad frame size %d x %d in bitmap file.\n", width, height);
        return false;
    }
    const int64_t newWidth = ScaledSide(width, xScale);
    const int64_t newHeight = ScaledSide(height, yScale);
    // A small scale can round a side down to 0 (3 at 300 gives 0), and that fails the frame.
    if (newWidth <= 0 || newHeight <= 0 || newWidth > STDBITMAP_MAX_SIDE || newHeight > STDBITMAP_MAX_SIDE) {
        STD_ERROR("Error: Scaled frame size %lld x %lld out of range.\n", (long long)newWidth, (long long)newHeight);
        return false;
    }

    stdVBufferFormat format{};
    format.width = (int32_t)newWidth;
    format.height = (int32_t)newHeight;
    format.colorFormat = bitmap->colorFormat;
    tVBuffer* frame = stdDisplay_VBufferNew(&format, wantSurface, allowVideoMemory, nullptr);
    if (!frame) {
        STD_ERROR("Error: Out of memory trying to load bitmap.\n");
        return false;
    }
    // The frame is stored before it is locked, so any failure from here on still leaves it where
    // ReleaseElements will free it.
    bitmap->frames[index] = frame;
    if (!stdDisplay_VBufferLock(frame)) {
        STD_ERROR("Error: Unable to lock a bitmap frame.\n");
        return false;
    }
    // Run-length code runs across rows, so a frame with padded rows (a
    // surface) decodes through a packed block like a scaled one.
    const bool packed = (size_t)frame->format.pitch == (size_t)width * BytesPerPixel(&bitmap->colorFormat);
    // The direct path needs no scaling and either packed rows or raw encoding (raw reads row by
    // row at the frame's pitch). Everything else goes through ReadScaledPixels, whose resample at
    // scale 1000 copies pixels one to one.
    const bool direct = xScale == 1000 && yScale == 1000 && (packed || bitmap->encoding == STDBITMAP_ENCODING_RAW);
    bool ok;
    if (direct)
        ok = ReadStoredPixels(file, bitmap, frame->pixels, width, height, (size_t)frame->format.pitch);
    else
        ok = ReadScaledPixels(file, bitmap, frame, width, height);
    // The frame is unlocked whatever the outcome, and the colour key is set only on success.
    stdDisplay_VBufferUnlock(frame);
    if (ok && (bitmap->flags & STDBITMAP_TRANSPARENT))
        stdDisplay_VBufferSetColorKey(frame, bitmap->transparentColor);
    return ok;
}

bool HeaderUsable(const stdBitmap* header, uint32_t numFrames, int xScale, int yScale)
{
    if (header->encoding != STDBITMAP_ENCODING_RAW && header->encoding != STDBITMAP_ENCODING_RLE) {
        STD_ERROR("Error: Bad encoding %d in bitmap file.\n", header->encoding);
        return false;
    }
    if (!stdBitmap_IsColorFormatUsable(&header->colorFormat)) {
        STD_ERROR("Error: Bad colour format (%d bits per pixel) in bitmap file.\n", header->colorFormat.bpp);
        return false;
    }
    // Run-length frames must be 8-bit because each value byte in the code is one whole pixel.
    if (header->encoding == STDBITMAP_ENCODING_RLE && header->colorFormat.bpp != 8) {
        STD_ERROR("Error: Run-length frames of %d bits per pixel in bitmap file.\n", header->colorFormat.bpp);
        return false;
    }
    // The count is read unsigned, so a negative-looking count in the file shows up as a huge one
    // and is rejected.
    if (numFrames == 0 || numFrames > STDBITMAP_MAX_FRAMES) {
        STD_ERROR("Error: Bad frame count %u in bitmap file.\n", numFrames);
        return false;
    }
    if (xScale <= 0 || yScale <= 0) {
        STD_ERROR("Error: Bad scale %d, %d for bitmap.\n", xScale, yScale);
        return false;
    }
    return true;
}

// Frees what a failed read made, keeping the record (no messages: the
// loaders report the free of the record themselves).
void ReleaseElements(stdBitmap* bitmap)
{
    // Slots for frames not yet read are null, because the frame array is zeroed before reading
    // starts.
    if (bitmap->frames) {
        for (int i = 0; i < bitmap->numFrames; i++)
            if (bitmap->frames[i])
                stdDisplay_VBufferFree(bitmap->frames[i]);
        stdPlatform_pHS->free(bitmap->frames);
    }
    if (bitmap->palette)
        stdPlatform_pHS->free(bitmap->palette);
    // Pointers and count are reset, so a second release or a later stdBitmap_Free finds nothing
    // left to free.
    bitmap->frames = nullptr;
    bitmap->palette = nullptr;
    bitmap->numFrames = 0;
}

stdBitmap* NewRecord()
{
    stdBitmap* bitmap = (stdBitmap*)stdPlatform_pHS->alloc(sizeof(stdBitmap));
    // The record is zeroed so that every pointer starts null and freeing it after an early failure
    // is harmless.
    if (bitmap)
        memset(bitmap, 0, sizeof *bitmap);
    return bitmap;
}

// ---------------------------------------------------------------------------
// Writing.

bool WriteRleFrame(stdFile_t file, const tVBuffer* frame)
{
    const int width = frame->format.width;
    // Two bytes per pixel is the most a row can need, since each pixel becomes at most one run
    // code and one value.
    uint8_t* code = (uint8_t*)stdPlatform_pHS->alloc((size_t)width * 2);
    if (!code)
        return false;
    bool ok = true;
    for (int y = 0; ok && y < frame->format.height; y++) {
        // Each row is encoded on its own, so written runs never cross rows, although the reader
        // accepts runs that do.
        const int n = stdBitmap_EncodeRleRow(frame->pixels + (size_t)y * frame->format.pitch, width, code);
        if (!WriteExact(file, code, (size_t)n)) {
            STD_ERROR("Error: Unable to write %d bytes to file.\n", n);
            ok = false;
        }
    }
    stdPlatform_pHS->free(code);
    return ok;
}

bool WriteRawFrame(stdFile_t file, const tVBuffer* frame)
{
    // Only width times bytes per pixel is written for each row, so any padding in the frame's
    // pitch stays out of the file.
    const size_t rowBytes = (size_t)frame->format.width * BytesPerPixel(&frame->format.colorFormat);
    for (int y = 0; y < frame->format.height; y++) {
        if (!WriteExact(file, frame->pixels + (size_t)y * frame->format.pitch, rowBytes)) {
            STD_ERROR("Error: Unable to write %d bytes to file.\n", (int)(rowBytes * frame->format.height));
            return false;
        }
    }
    return true;
}

bool WriteFrame(stdFile_t file, const stdBitmap* bitmap, tVBuffer* frame)
{
    stdByteWriter size;
    size.S32(frame->format.width);
    size.S32(frame->format.height);
    // Width and height go out as two 32-bit values, the 8 bytes that ReadFrame reads first.
    if (!WriteExact(file, size.bytes.data(), size.Size())) {
        STD_ERROR("Error: Unable to write %d bytes to file.\n", 8);
        return false;
    }
    if (!stdDisplay_VBufferLock(frame)) {
        STD_ERROR("Error: Unable to lock a bitmap frame.\n");
        return false;
    }
    bool ok = bitmap->encoding == STDBITMAP_ENCODING_RLE ? WriteRleFrame(file, frame) : WriteRawFrame(file, frame);
    stdDisplay_VBufferUnlock(frame);
    return ok;
}

bool FramesWritable(const stdBitmap* bitmap)
{
    // Every frame is checked before the header is written, so a missing or non-8-bit run-length
    // frame fails before any byte reaches the file.
    for (int i = 0; i < bitmap->numFrames; i++) {
        const tVBuffer* frame = bitmap->frames ? bitmap->frames[i] : nullptr;
        if (!frame) {
            STD_ERROR("Error: Bitmap frame %d is missing.\n", i);
            return false;
        }
        if (bitmap->encoding == STDBITMAP_ENCODING_RLE && frame->format.colorFormat.bpp != 8) {
            STD_ERROR("Error: Run-length frames need 8-bit pixels, frame %d has %d.\n", i,
                      frame->format.colorFormat.bpp);
            return false;
        }
    }
    if ((bitmap->flags & STDBITMAP_PALETTE) && !bitmap->palette) {
        STD_ERROR("Error: Bitmap flags a palette it does not have.\n");
        return false;
    }
    return true;
}

tVBuffer* CopyOfBuffer(const tVBuffer* source, int wantSurface, int allowVideoMemory)
{
    stdVBufferFormat format{};
    format.width = source->format.width;
    format.height = source->format.height;
    format.colorFormat = source->format.colorFormat;
    tVBuffer* copy = stdDisplay_VBufferNew(&format, wantSurface, allowVideoMemory, nullptr);
    if (!copy)
        return nullptr;
    if (!stdDisplay_VBufferLock(copy)) {
        stdDisplay_VBufferFree(copy);
        return nullptr;
    }
    // Only the pixel bytes of each row are copied, so the source and the copy may have different
    // pitches.
    const size_t rowBytes = (size_t)format.width * BytesPerPixel(&format.colorFormat);
    for (int y = 0; y < format.height; y++)
        memcpy(copy->pixels + (size_t)y * copy->format.pitch, source->pixels + (size_t)y * source->format.pitch,
               rowBytes);
    stdDisplay_VBufferUnlock(copy);
    return copy;
}

} // namespace

// Channel fields outside these bounds would make the pixel converters shift
// by more than a word holds.
int stdBitmap_IsColorFormatUsable(const stdColorFormat* format)
{
    const int32_t bpp = format->bpp;
    if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return 0;
    if (format->colorMode < STDCOLOR_INDEXED || format->colorMode > STDCOLOR_RGBA)
        return 0;
    // The twelve consecutive fields from redBits on must each lie in 0..32, and the four shifts
    // must also be below 32.
    const int32_t* channel = &format->redBits;
    for (int i = 0; i < kFormatFields - 2; i++)
        if (channel[i] < 0 || channel[i] > 32)
            return 0;
    const bool shiftsFit =
        format->redShift < 32 && format->greenShift < 32 && format->blueShift < 32 && format->alphaShift < 32;
    return shiftsFit ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Loading.

int stdBitmap_Read(stdFile_t file, stdBitmap* bitmap, int wantSurface, int allowVideoMemory, int xScale, int yScale)
{
    uint8_t head[STDBITMAP_HEADER_SIZE];
    if (!ReadExact(file, head, sizeof head)) {
        STD_ERROR("Error: Bitmap file ends inside its header.\n");
        return 0;
    }
    // All fields are parsed from the in-memory header before any of them is checked; the order of
    // the reads must match the order that stdBitmap_WriteFile writes.
    stdByteReader in(head, sizeof head);
    char magic[4];
    in.Bytes(magic, 4);
    const int32_t version = in.S32();
    // The header goes into a local record, so a rejected file leaves the caller's record
    // untouched.
    stdBitmap header{};
    header.encoding = in.S32();
    header.flags = in.S32();
    const uint32_t numFrames = in.U32();
    // Positions are signed (a piece drawn left of or above its anchor): a
    // negative one keeps its sign when scaled, truncated toward zero.
    header.xPos = ScaledPosition(in.S32(), xScale);
    header.yPos = ScaledPosition(in.S32(), yScale);
    header.transparentColor = in.U32();
    ReadColorFormat(in, &header.colorFormat);

    if (memcmp(magic, kMagic, 4) != 0) {
        STD_ERROR("Error: Bad signature in header of bitmap file.\n");
        return 0;
    }
    if (version != STDBITMAP_VERSION) {
        STD_ERROR("Error: Bad version %d for bitmap file\n", version);
        return 0;
    }
    if (!HeaderUsable(&header, numFrames, xScale, yScale))
        return 0;

    // From here on the caller's record is reset, so the caller must already have released anything
    // it held.
    memset(bitmap, 0, sizeof *bitmap);
    bitmap->frames = (tVBuffer**)stdPlatform_pHS->alloc(sizeof(tVBuffer*) * numFrames);
    if (!bitmap->frames) {
        STD_STATUS("Ran out of memory trying allocate bitmap.\n");
        return 0;
    }
    // Slots are zeroed so that ReleaseElements can tell frames already read from frames not yet
    // read.
    memset(bitmap->frames, 0, sizeof(tVBuffer*) * numFrames);
    bitmap->encoding = header.encoding;
    bitmap->flags = header.flags;
    bitmap->colorFormat = header.colorFormat;
    bitmap->numFrames = (int32_t)numFrames;
    bitmap->xPos = header.xPos;
    bitmap->yPos = header.yPos;
    bitmap->transparentColor = header.transparentColor;

    // Frames must be read in file order, because each frame's length is known only from its own
    // 8-byte size.
    for (int i = 0; i < bitmap->numFrames; i++) {
        if (!ReadFrame(file, bitmap, i, wantSurface, allowVideoMemory, xScale, yScale)) {
            ReleaseElements(bitmap);
            return 0;
        }
    }
    // The palette, when flagged, follows the last frame.
    if (bitmap->flags & STDBITMAP_PALETTE) {
        bitmap->palette = (uint8_t*)stdPlatform_pHS->alloc(768);
        if (!bitmap->palette) {
            STD_ERROR("Error: Out of memory trying to load bitmap.\n");
            ReleaseElements(bitmap);
            return 0;
        }
        if (!ReadExact(file, bitmap->palette, 768)) {
            STD_ERROR("Error: Bitmap file ends inside its palette.\n");
            ReleaseElements(bitmap);
            return 0;
        }
    }
    return 1;
}

int stdBitmap_ReadFromFile(stdFile_t file, stdBitmap* bitmap, int wantSurface, int allowVideoMemory)
{
    // A scale of 1000 on both axes loads the bitmap at its stored size.
    return stdBitmap_Read(file, bitmap, wantSurface, allowVideoMemory, 1000, 1000);
}

stdBitmap* stdBitmap_LoadFromFileScaled(stdFile_t file, int wantSurface, int allowVideoMemory, int xScale,
                                        int yScale)
{
    // Because the record starts zeroed, stdBitmap_Free after a failed read frees only what the
    // read left behind.
    stdBitmap* bitmap = NewRecord();
    if (!bitmap) {
        STD_ERROR("Error: Unable to allocate memory for bitmap.\n");
        return nullptr;
    }
    if (!stdBitmap_Read(file, bitmap, wantSurface, allowVideoMemory, xScale, yScale)) {
        stdBitmap_Free(bitmap);
        return nullptr;
    }
    return bitmap;
}

stdBitmap* stdBitmap_LoadFromFile(stdFile_t file, int wantSurface, int allowVideoMemory)
{
    return stdBitmap_LoadFromFileScaled(file, wantSurface, allowVideoMemory, 1000, 1000);
}

stdBitmap* stdBitmap_LoadScaled(const char* path, int wantSurface, int allowVideoMemory, int xScale, int yScale)
{
    stdFile_t file = stdPlatform_pHS->fileOpen(path, "rb");
    if (!file) {
        STD_ERROR("Error: Invalid load filename '%s'.\n", path);
        return nullptr;
    }
    stdBitmap* bitmap = NewRecord();
    if (!bitmap) {
        STD_ERROR("Error: Unable to allocate memory for bitmap '%s'\n", path);
        stdPlatform_pHS->fileClose(file);
        return nullptr;
    }
    const int ok = stdBitmap_Read(file, bitmap, wantSurface, allowVideoMemory, xScale, yScale);
    // The file is closed before the result is checked, so both the success and the failure paths
    // close it.
    stdPlatform_pHS->fileClose(file);
    if (!ok) {
        stdBitmap_Free(bitmap);
        return nullptr;
    }
    // The name is set only after a successful read, because stdBitmap_Read resets the record.
    SetNameFromPath(bitmap, path);
    return bitmap;
}

stdBitmap* stdBitmap_Load(const char* path, int wantSurface, int allowVideoMemory)
{
    return stdBitmap_LoadScaled(path, wantSurface, allowVideoMemory, 1000, 1000);
}

int stdBitmap_LoadIntoScaled(const char* path, stdBitmap* bitmap, int wantSurface, int allowVideoMemory, int xScale,
                             int yScale)
{
    stdFile_t file = stdPlatform_pHS->fileOpen(path, "rb");
    if (!file) {
        STD_ERROR("Error: Invalid load filename '%s'.\n", path);
        return 0;
    }
    // On failure the bitmap is either untouched, when the header was rejected, or reset with its
    // elements released.
    const int ok = stdBitmap_Read(file, bitmap, wantSurface, allowVideoMemory, xScale, yScale);
    stdPlatform_pHS->fileClose(file);
    if (ok)
        SetNameFromPath(bitmap, path);
    return ok;
}

int stdBitmap_LoadInto(const char* path, stdBitmap* bitmap, int wantSurface, int allowVideoMemory)
{
    return stdBitmap_LoadIntoScaled(path, bitmap, wantSurface, allowVideoMemory, 1000, 1000);
}

// ---------------------------------------------------------------------------
// Freeing.

void stdBitmap_FreeElements(stdBitmap* bitmap)
{
    if (!bitmap)
        return;
    // The record itself is kept and can be read into again.
    ReleaseElements(bitmap);
    STD_VERBOSE("Bitmap elements successfully freed.\n");
}

void stdBitmap_Free(stdBitmap* bitmap)
{
    if (!bitmap)
        return;
    stdBitmap_FreeElements(bitmap);
    stdPlatform_pHS->free(bitmap);
    STD_VERBOSE("Bitmap successfully freed.\n");
}

// ---------------------------------------------------------------------------
// Writing.

int stdBitmap_EncodeRleRow(const uint8_t* row, int width, uint8_t* out)
{
    int n = 0;
    int x = 0;
    while (x < width) {
        const uint8_t value = row[x];
        int run = 1;
        // A run stops at 63 pixels, the most that six bits can hold, or at the end of the row.
        while (run < 63 && x + run < width && row[x + run] == value)
            run++;
        // A single pixel is written bare unless its value is 0xC0 or above, which would read back
        // as a run code. For example, the row {5,5,5,200} encodes as C3 05 C1 C8.
        if (run > 1 || value >= 0xC0) {
            out[n++] = (uint8_t)(0xC0 + run);
            out[n++] = value;
        } else {
            out[n++] = value;
        }
        x += run;
    }
    return n;
}

int stdBitmap_WriteFile(stdFile_t file, const stdBitmap* bitmap)
{
    if (!FramesWritable(bitmap))
        return 0;
    stdByteWriter head;
    head.Bytes(kMagic, 4);
    head.S32(STDBITMAP_VERSION);
    head.S32(bitmap->encoding);
    head.S32(bitmap->flags);
    head.S32(bitmap->numFrames);
    head.S32(bitmap->xPos);
    head.S32(bitmap->yPos);
    head.U32(bitmap->transparentColor);
    WriteColorFormat(head, &bitmap->colorFormat);
    // The header is padded with zeros to the fixed size that the reader reads in one go.
    head.Zeros(STDBITMAP_HEADER_SIZE - head.Size());
    if (!WriteExact(file, head.bytes.data(), head.Size())) {
        STD_ERROR("Error: Unable to write %d bytes to file.\n", STDBITMAP_HEADER_SIZE);
        return 0;
    }
    for (int i = 0; i < bitmap->numFrames; i++)
        if (!WriteFrame(file, bitmap, bitmap->frames[i]))
            return 0;
    // The palette is written after the frames, where stdBitmap_Read expects it.
    if ((bitmap->flags & STDBITMAP_PALETTE) && !WriteExact(file, bitmap->palette, 768)) {
        STD_ERROR("Error: Unable to write %d bytes to file.\n", 768);
        return 0;
    }
    return 1;
}

int stdBitmap_Write(const char* path, const stdBitmap* bitmap)
{
    // Mode "wb+" creates the file or truncates an existing one.
    stdFile_t file = stdPlatform_pHS->fileOpen(path, "wb+");
    if (!file) {
        STD_ERROR("Error: Invalid write filename '%s'.\n", path);
        return 0;
    }
    const int ok = stdBitmap_WriteFile(file, bitmap);
    stdPlatform_pHS->fileClose(file);
    if (!ok) {
        STD_ERROR("Error writing to file '%s'.\n", path);
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Conversion and construction.

int stdBitmap_ConvertColorFormat(const stdColorFormat* wanted, stdBitmap* bitmap)
{
    // Nothing is done when the formats match byte for byte or both are indexed, so indexed frames
    // keep their indices.
    if (SameFormat(wanted, &bitmap->colorFormat) ||
        (wanted->colorMode == STDCOLOR_INDEXED && bitmap->colorFormat.colorMode == STDCOLOR_INDEXED))
        return 1;
    for (int i = 0; i < bitmap->numFrames; i++) {
        if (!bitmap->frames[i])
            continue;
        tVBuffer* converted = stdDisplay_VBufferConvertColorFormat(wanted, bitmap->frames[i]);
        if (!converted) {
            (stdPlatform_pHS->assert)("Unable to allocate a new frame when converting image from 24 to 16bpp.",
                                      __FILE__, __LINE__);
            return 0;
        }
        bitmap->frames[i] = converted;
        // The colour key is set from the converted buffer's own transparentColor.
        if (bitmap->flags & STDBITMAP_TRANSPARENT)
            stdDisplay_VBufferSetColorKey(converted, converted->transparentColor);
    }
    // The transparent colour is converted from the old format, so it must be done before the
    // record's format is replaced on the next line.
    bitmap->transparentColor = stdColor_ConvertPixel(wanted, bitmap->transparentColor, &bitmap->colorFormat);
    bitmap->colorFormat = *wanted;
    return 1;
}

void stdBitmap_Convert24To16(stdBitmap* bitmap)
{
    bool converted = false;
    for (int i = 0; i < bitmap->numFrames; i++) {
        tVBuffer* old = bitmap->frames[i];
        // Only 24-bit frames are converted. Frames whose allocation or lock fails are skipped and
        // keep their old pixels.
        if (!old || old->format.colorFormat.bpp != 24)
            continue;
        stdVBufferFormat format{};
        format.width = old->format.width;
        format.height = old->format.height;
        format.colorFormat = stdColor_cfRGB555;
        tVBuffer* frame = stdDisplay_VBufferNew(&format, 0, 0, nullptr);
        if (!frame)
            continue;
        if (!stdDisplay_VBufferLock(old)) {
            stdDisplay_VBufferFree(frame);
            continue;
        }
        stdDisplay_VBufferLock(frame);
        for (int y = 0; y < format.height; y++) {
            const uint8_t* in = old->pixels + (size_t)y * old->format.pitch;
            uint8_t* out = frame->pixels + (size_t)y * frame->format.pitch;
            for (int x = 0; x < format.width; x++, in += 3) {
                // The top five bits of the third, second and first bytes fill bits 10-14, 5-9 and
                // 0-4. For example, bytes {0xFF, 0x00, 0x80} give 16<<10 | 31 = 0x401F, stored low
                // byte first as 1F 40.
                const uint16_t v = (uint16_t)(((in[2] >> 3) << 10) | ((in[1] >> 3) << 5) | (in[0] >> 3));
                out[2 * x] = (uint8_t)v;
                out[2 * x + 1] = (uint8_t)(v >> 8);
            }
        }
        stdDisplay_VBufferUnlock(frame);
        stdDisplay_VBufferUnlock(old);
        stdDisplay_VBufferFree(old);
        bitmap->frames[i] = frame;
        converted = true;
    }
    if (converted || bitmap->colorFormat.bpp == 24)
        bitmap->colorFormat = stdColor_cfRGB555;
}

stdBitmap* stdBitmap_NewFromVBuffer(tVBuffer* buffer, int wantSurface, int allowVideoMemory)
{
    // The caller holds a lock on the buffer; it is given back below.
    if (!buffer->pixels)
        return nullptr;
    // The new bitmap has one raw frame in the buffer's own colour format.
    stdBitmap* bitmap = stdBitmap_New(1, nullptr, STDBITMAP_ENCODING_RAW, 0, &buffer->format.colorFormat);
    if (!bitmap)
        return nullptr;
    // The pixels are copied, so the bitmap owns its frame apart from the caller's buffer.
    bitmap->frames[0] = CopyOfBuffer(buffer, wantSurface, allowVideoMemory);
    if (!bitmap->frames[0]) {
        stdBitmap_Free(bitmap);
        return nullptr;
    }
    if (buffer->palette) {
        bitmap->palette = (uint8_t*)stdPlatform_pHS->alloc(768);
        if (!bitmap->palette) {
            stdBitmap_Free(bitmap);
            return nullptr;
        }
        memcpy(bitmap->palette, buffer->palette, 768);
        // The flags are replaced outright, leaving only the palette flag set.
        bitmap->flags = STDBITMAP_PALETTE;
    }
    // On success the buffer is unlocked here.
    stdDisplay_VBufferUnlock(buffer);
    return bitmap;
}

int stdBitmap_Init(stdBitmap* bitmap, int numFrames, uint8_t* palette, int encoding, int flags,
                   const stdColorFormat* format)
{
    memset(bitmap, 0, sizeof *bitmap);
    if (numFrames < 0 || numFrames > STDBITMAP_MAX_FRAMES)
        return 0;
    // A count of 0 still gets one slot, so frames is non-null after any successful init.
    bitmap->frames = (tVBuffer**)stdPlatform_pHS->alloc(sizeof(tVBuffer*) * (size_t)(numFrames ? numFrames : 1));
    if (!bitmap->frames)
        return 0;
    memset(bitmap->frames, 0, sizeof(tVBuffer*) * (size_t)(numFrames ? numFrames : 1));
    bitmap->numFrames = numFrames;
    // The palette pointer is taken as given, not copied, and ReleaseElements later frees it with
    // the record's elements.
    bitmap->palette = palette;
    bitmap->encoding = encoding;
    bitmap->flags = flags;
    bitmap->colorFormat = *format;
    return 1;
}

stdBitmap* stdBitmap_New(int numFrames, uint8_t* palette, int encoding, int flags, const stdColorFormat* format)
{
    stdBitmap* bitmap = NewRecord();
    // Only the record is freed here, since a failing init allocated nothing that it keeps.
    if (!bitmap || !stdBitmap_Init(bitmap, numFrames, palette, encoding, flags, format)) {
        if (bitmap)
            stdPlatform_pHS->free(bitmap);
        STD_STATUS("Ran out of memory trying allocate bitmap.\n");
        return nullptr;
    }
    return bitmap;
}

int stdBitmap_SetFrame(stdBitmap* bitmap, int index, tVBuffer* buffer)
{
    if (index < 0 || index >= bitmap->numFrames)
        return 0;
    // The frame already at that index is not freed here, and the bitmap now holds the given
    // buffer.
    bitmap->frames[index] = buffer;
    return 1;
}
