// PCX reading and writing. The reader takes 8-bit single-plane pictures
// only: bytes per line, the maximum x and y, every run and the palette are
// checked against the file before use.
#include "General/stdPcx.h"

#include "General/stdByteIO.h"
#include "General/stdCore.h"
#include "General/stdPictureFile.h"
#include "General/stdVBuffer.h"

#include <cstring>

namespace {

const int kHeaderSize = 128;
const uint8_t kManufacturer = 10;
const uint8_t kPaletteMarker = 12;

// Run-length code as the ".bm" format has it, over `count` bytes; a run
// that passes the end or code that ends early fails.
bool DecodeRuns(stdByteReader& in, uint8_t* out, size_t count)
{
    size_t done = 0;
    while (done < count) {
        const uint8_t b = in.U8();
        if (!in.Ok())
            return false;
        if (b < 0xC0) {
            out[done++] = b;
            continue;
        }
        const size_t run = b & 0x3F;
        const uint8_t value = in.U8();
        if (!in.Ok() || run > count - done)
            return false;
        memset(out + done, value, run);
        done += run;
    }
    return true;
}

} // namespace

stdBitmap* stdPcx_Load(const char* path, int wantSurface, int allowVideoMemory)
{
    std::vector<uint8_t> bytes;
    if (!stdPictureFile_ReadWhole(path, bytes))
        return nullptr;
    stdByteReader in(bytes.data(), bytes.size());
    const uint8_t* head = in.Span(kHeaderSize);
    if (!head || head[0] != kManufacturer) {
        STD_ERROR("Error: '%s' is not a PCX file.\n", path);
        return nullptr;
    }
    stdByteReader h(head, kHeaderSize);
    h.Seek(3);
    const int bitsPerPixel = h.U8();
    h.Seek(8);
    const int maxX = h.U16();
    const int maxY = h.U16();
    h.Seek(66);
    const int bytesPerLine = h.U16();
    // Fewer than 8 bits a pixel would make the frame width a division by
    // zero; more would be planes this reader does not take.
    if (bitsPerPixel != 8) {
        STD_ERROR("Error: PCX file '%s' has %d bits per pixel; only 8 are supported.\n", path, bitsPerPixel);
        return nullptr;
    }
    const int width = maxX + 1;
    const int height = maxY + 1;
    if (!stdPictureFile_SideOk(bytesPerLine) || !stdPictureFile_SideOk(height) || width > bytesPerLine) {
        STD_ERROR("Error: Bad PCX picture size (%d of %d bytes a line, %d rows).\n", width, bytesPerLine, height);
        return nullptr;
    }
    std::vector<uint8_t> pixels((size_t)bytesPerLine * height);
    if (!DecodeRuns(in, pixels.data(), pixels.size())) {
        STD_ERROR("Error: PCX file '%s' ends inside its pixels or has a run past its end.\n", path);
        return nullptr;
    }
    in.Skip(1); // the palette marker
    const uint8_t* palette = in.Span(768);
    if (!palette) {
        STD_ERROR("Error: PCX file '%s' ends inside its palette.\n", path);
        return nullptr;
    }
    stdBitmap* bitmap = stdPictureFile_NewIndexed(path, bytesPerLine, height, pixels.data(), bytesPerLine, palette,
                                                  768, wantSurface, allowVideoMemory);
    if (!bitmap)
        return nullptr;
    // The frame is as wide as the picture; its rows keep the file's length.
    bitmap->frames[0]->format.width = width;
    return bitmap;
}

int stdPcx_Write(const char* path, const stdBitmap* bitmap)
{
    std::vector<uint8_t> rows;
    int width, height;
    if (!stdPictureFile_Get8BitRows(bitmap, rows, &width, &height, "PCX"))
        return 0;
    stdByteWriter out;
    out.U8(kManufacturer);
    out.U8(5); // version
    out.U8(1); // run-length encoded
    out.U8(8);
    out.U16(0);
    out.U16(0);
    out.U16((uint16_t)(width - 1));
    out.U16((uint16_t)(height - 1));
    out.U16((uint16_t)width);
    out.U16((uint16_t)height);
    out.Zeros(48);
    out.U8(0);
    out.U8(1); // planes
    out.U16((uint16_t)width);
    out.U16(0);
    out.Zeros(kHeaderSize - out.Size());
    std::vector<uint8_t> code((size_t)width * 2);
    for (int y = 0; y < height; y++) {
        const int n = stdBitmap_EncodeRleRow(rows.data() + (size_t)y * width, width, code.data());
        out.Bytes(code.data(), (size_t)n);
    }
    out.U8(kPaletteMarker);
    if (bitmap->palette)
        out.Bytes(bitmap->palette, 768);
    else
        out.Zeros(768);
    return stdPictureFile_WriteWhole(path, out.bytes);
}
