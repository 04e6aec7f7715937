// BMP reading and writing. Every header field is checked against the file
// before it sizes anything: a file that is short, compressed, of a depth
// other than 8 or 24 bits, or of an absurd size reads as nothing.
#include "General/stdBmp.h"

#include "General/stdByteIO.h"
#include "General/stdCore.h"
#include "General/stdPictureFile.h"
#include "General/stdVBuffer.h"

#include <cstring>

// stdColor_ReadPixel puts a 24-bit pixel's first byte in bits 16..23, so a blue shift of 16 and a
// red shift of 0 make each pixel's first byte blue. BMP rows store bytes in that order, so their
// pixels go to the converters without reordering.
const stdColorFormat stdBmp_cfRGB24 = {STDCOLOR_RGB, 24, 8, 8, 8, 0, 8, 16, 0, 0, 0, 0, 0, 0};

namespace {

const uint16_t kType = 19778; // "BM"
// The 40-byte info header is the only one ReadHeader accepts. Larger headers that add fields read
// as not BMP.
const uint32_t kInfoSize = 40;
// The 14-byte file header (type 2, size 4, reserved 4, pixel offset 4) plus the 40-byte info
// header.
const uint32_t kHeadersSize = 54;

// Only the fields the reader uses; the others are skipped in place.
struct BmpHeader {
    uint16_t type;
    uint32_t infoSize;
    int32_t width;
    int32_t height;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t colorsUsed;
};

// Fields are read in file order without a check between them. A short buffer makes the reader
// return zeros and clear Ok(), so the single test at the end covers every field. The pixel offset
// is skipped, so the colour table and pixels are read straight after the 54 header bytes.
bool ReadHeader(stdByteReader& in, BmpHeader* h)
{
    h->type = in.U16();
    in.Skip(12); // file size, reserved, pixel offset
    h->infoSize = in.U32();
    h->width = in.S32();
    h->height = in.S32();
    in.U16(); // planes
    h->bitCount = in.U16();
    h->compression = in.U32();
    in.Skip(12); // image size, resolution
    h->colorsUsed = in.U32();
    in.U32(); // important colours
    return in.Ok() && h->type == kType && h->infoSize == kInfoSize;
}

// Only 8 and 24 bits pass; every other depth logs why and fails.
bool DepthSupported(int bitCount)
{
    switch (bitCount) {
    case 8:
    case 24:
        return true;
    case 16:
        STD_ERROR("16 bit-per-pixel BMP not yet supported.\n");
        return false;
    case 32:
        STD_ERROR("32bit-per-pixel BMP not yet supported.\n");
        return false;
    default:
        STD_ERROR("This BMP file uses a bit-depth which I do not support yet.\n");
        return false;
    }
}

// The colour table (blue, green, red, reserved) as the bitmap's palette.
bool ReadColorTable(stdByteReader& in, const BmpHeader& h, stdBitmap* bitmap)
{
    // A colorsUsed of 0 means a full table. For example, 16 reads 64 bytes and fills palette
    // entries 0..15, leaving the rest as stdPictureFile_EnsurePalette made them.
    const uint32_t count = h.colorsUsed ? h.colorsUsed : 256;
    // This is tested before the palette is made, so a bad table leaves the bitmap without one. The
    // 256 limit also keeps 3 * i inside the 768-byte palette.
    if (count > 256 || !in.Has((size_t)count * 4)) {
        STD_ERROR("Error: Bad colour table of %u entries in BMP file.\n", count);
        return false;
    }
    if (!stdPictureFile_EnsurePalette(bitmap))
        return false;
    for (uint32_t i = 0; i < count; i++) {
        // The file holds blue, green, red and a reserved byte; the palette stores red, green,
        // blue.
        const uint8_t blue = in.U8(), green = in.U8(), red = in.U8();
        in.U8();
        bitmap->palette[3 * i] = red;
        bitmap->palette[3 * i + 1] = green;
        bitmap->palette[3 * i + 2] = blue;
    }
    return true;
}

bool ReadPixels(stdByteReader& in, const BmpHeader& h, stdBitmap* bitmap, int wantSurface, int allowVideoMemory)
{
    // A negative height marks rows stored top row first. Widening to 64 bits lets even INT32_MIN
    // be negated.
    const int64_t height = h.height < 0 ? -(int64_t)h.height : h.height;
    if (!stdPictureFile_SideOk(h.width) || !stdPictureFile_SideOk(height)) {
        STD_ERROR("Error: Bad BMP picture size %d x %lld.\n", h.width, (long long)height);
        return false;
    }
    // The depth is already 8 or 24, so this is 1 or 3 bytes per pixel. For example, width 5 at 24
    // bits gives 15 bytes.
    const size_t rowBytes = (size_t)h.width * (h.bitCount / 8);
    // Rounds up to a multiple of 4: (15 + 3) & ~3 = 16.
    const size_t padded = (rowBytes + 3) & ~(size_t)3;
    // The buffer is sized only after both sides passed stdPictureFile_SideOk; it holds packed rows
    // without padding.
    std::vector<uint8_t> rows(rowBytes * height);
    for (int64_t y = 0; y < height; y++) {
        // The file's last row may go without its padding.
        if (!in.Bytes(rows.data() + y * rowBytes, rowBytes)) {
            STD_ERROR("Unable to read all the data from your BMP file.  It may be corrupted.\n");
            return false;
        }
        // The skip is clamped to what remains, so it never sets the reader's failure flag.
        in.Skip(padded - rowBytes < in.Remaining() ? padded - rowBytes : in.Remaining());
    }
    // Swaps row y with row height-1-y in place. With an odd height the middle row stays; for
    // example, height 3 swaps only rows 0 and 2.
    if (h.height > 0) // stored bottom row first
        for (int64_t y = 0; y < height / 2; y++)
            std::swap_ranges(rows.begin() + y * rowBytes, rows.begin() + (y + 1) * rowBytes,
                             rows.begin() + (height - 1 - y) * rowBytes);
    // The frame gets packed rows: stride rowBytes, top row first.
    return stdPictureFile_AddFrame(bitmap, h.width, (int)height, rows.data(), (int)rowBytes, wantSurface,
                                   allowVideoMemory);
}

} // namespace

// The whole file is parsed from memory into a new bitmap. The caller's record is written only on
// success, so every failure leaves it untouched.
int stdBmp_Read(const char* path, stdBitmap* bitmap, int wantSurface, int allowVideoMemory)
{
    std::vector<uint8_t> bytes;
    if (!stdPictureFile_ReadWhole(path, bytes))
        return 0;
    stdByteReader in(bytes.data(), bytes.size());
    BmpHeader h{};
    if (!ReadHeader(in, &h)) {
        STD_ERROR("Error: '%s' is not a BMP file.\n", path);
        return 0;
    }
    if (h.compression != 0) {
        STD_ERROR("Error: Compressed BMP file '%s' (method %u) is not supported.\n", path, h.compression);
        return 0;
    }
    if (!DepthSupported(h.bitCount))
        return 0;
    const bool indexed = h.bitCount == 8;
    stdBitmap* made = stdPictureFile_NewBitmap(path, indexed ? &stdColor_cfIndexed8 : &stdBmp_cfRGB24,
                                               indexed ? STDBITMAP_PALETTE : 0);
    if (!made)
        return 0;
    // The colour table comes before the pixels in the file, so it must be read first, and only for
    // 8-bit files.
    bool ok = (!indexed || ReadColorTable(in, h, made)) && ReadPixels(in, h, made, wantSurface, allowVideoMemory);
    if (!ok) {
        // Frees the frames, the palette and the record itself.
        stdBitmap_Free(made);
        return 0;
    }
    *bitmap = *made; // the caller's record is overwritten, as a cleared one
    // Only the shell is freed: the shallow copy moved ownership of the frames and palette to
    // *bitmap.
    stdPlatform_pHS->free(made);
    return 1;
}

// The record comes zeroed from the hook allocator and is freed again if reading fails. On success
// the caller releases it with stdBitmap_Free.
stdBitmap* stdBmp_Load(const char* path, int wantSurface, int allowVideoMemory)
{
    stdBitmap* bitmap = (stdBitmap*)stdPlatform_pHS->alloc(sizeof(stdBitmap));
    if (!bitmap)
        return nullptr;
    memset(bitmap, 0, sizeof *bitmap);
    if (!stdBmp_Read(path, bitmap, wantSurface, allowVideoMemory)) {
        stdPlatform_pHS->free(bitmap);
        return nullptr;
    }
    return bitmap;
}

int stdBmp_Write(const char* path, const stdBitmap* bitmap)
{
    std::vector<uint8_t> rows;
    int width, height, bytesPerPixel;
    // stdPictureFile_GetRows supplies packed rows, top row first, with the size and bytes per
    // pixel.
    if (!stdPictureFile_GetRows(bitmap, rows, &width, &height, &bytesPerPixel))
        return 0;
    const stdColorFormat& cf = bitmap->frames[0]->format.colorFormat;
    const bool indexed = cf.colorMode == STDCOLOR_INDEXED;
    if (!indexed && cf.bpp != 24) {
        STD_ERROR("Only 24bpp supported\n");
        return 0;
    }
    // At 8 bits, 4 << 8 = 1024 bytes, which is 256 entries.
    const uint32_t tableSize = indexed ? 4u << cf.bpp : 0; // 2^bpp entries of 4 bytes
    const size_t rowBytes = (size_t)width * bytesPerPixel;
    const size_t padded = (rowBytes + 3) & ~(size_t)3;
    // The image size counts row padding. For example, 5 x 2 at 8 bits gives 8-byte rows and 16
    // bytes in all.
    const uint32_t imageSize = (uint32_t)(padded * height);
    stdByteWriter out;
    out.U16(kType);
    // The total file size: in that example, 54 + 1024 + 16 = 1094.
    out.U32(kHeadersSize + tableSize + imageSize);
    out.U32(0);
    out.U32(kHeadersSize + tableSize);
    out.U32(kInfoSize);
    out.S32(width);
    // A positive height declares bottom-up rows, hence the reversed loop below.
    out.S32(height);
    out.U16(1);
    out.U16((uint16_t)cf.bpp);
    out.U32(0);
    out.U32(imageSize);
    out.S32(2834);
    out.S32(2834);
    // A colours-used count of 0 declares a full 2^bpp table.
    out.U32(0);
    out.U32(0);
    for (uint32_t i = 0; i < tableSize / 4; i++) {
        // Entries the palette cannot supply are written black; the i < 256 test keeps the read
        // inside 768 bytes.
        const uint8_t* rgb = bitmap->palette && i < 256 ? bitmap->palette + 3 * i : nullptr;
        out.U8(rgb ? rgb[2] : 0);
        out.U8(rgb ? rgb[1] : 0);
        out.U8(rgb ? rgb[0] : 0);
        out.U8(0);
    }
    // The bottom row goes first, each row zero-padded to a 4-byte boundary.
    for (int y = height - 1; y >= 0; y--) {
        out.Bytes(rows.data() + y * rowBytes, rowBytes);
        out.Zeros(padded - rowBytes);
    }
    return stdPictureFile_WriteWhole(path, out.bytes);
}
