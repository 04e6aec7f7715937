// BMP, PCX, GIF and IFF writers of the generator, their damaged variants
// and the fuzz seeds of the four readers.
#include "genPicture.h"

#include "genBitmap.h"

#include "General/stdByteIO.h"

#include <cstring>

namespace {

// Appends v high byte first, the byte order of every IFF length and BMHD field that LbmFile
// writes.
void PutBe16(genBytes& b, uint16_t v)
{
    b.push_back((uint8_t)(v >> 8));
    b.push_back((uint8_t)v);
}

void PutBe32(genBytes& b, uint32_t v)
{
    PutBe16(b, (uint16_t)(v >> 16));
    PutBe16(b, (uint16_t)v);
}

// Overwrites four bytes already in b, starting at at, low byte first, to patch one BMP header
// field after the whole file is built; at + 3 must lie inside b.
void PutLe32(genBytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = (uint8_t)(v >> (8 * i));
}

// Lays out the 14-byte file header, the 40-byte info header, the colour table, then the rows, each
// padded with zeros to a multiple of four bytes; rowsTopFirst must hold width * (bpp / 8) * height
// bytes.
genBytes BmpFile(int width, int height, int bpp, const genBytes& table, const genBytes& rowsTopFirst, bool topDown,
                 uint32_t compression = 0, uint32_t colorsUsed = 0)
{
    const size_t rowBytes = (size_t)width * (bpp / 8);
    // Rounds the row up to a multiple of four: a 6-pixel 8-bit row of 6 bytes takes 8, and a
    // 7-pixel 24-bit row of 21 bytes takes 24.
    const size_t padded = (rowBytes + 3) & ~(size_t)3;
    stdByteWriter w;
    w.U16(19778);
    // The 54 covers the two headers written before the table; 6 x 4 pixels at 8 bits with a
    // 1024-byte table give 54 + 1024 + 8 * 4 = 1110.
    w.U32((uint32_t)(54 + table.size() + padded * height));
    w.U32(0);
    w.U32((uint32_t)(54 + table.size()));
    w.U32(40);
    w.S32(width);
    // A negative height marks rows stored top row first, as the BMP format reads it.
    w.S32(topDown ? -height : height);
    w.U16(1);
    w.U16((uint16_t)bpp);
    w.U32(compression);
    w.U32((uint32_t)(padded * height));
    w.S32(2834);
    w.S32(2834);
    // Zero unless a caller passes a count; BmpHugeColorTable puts 300 here while only 256 entries
    // follow.
    w.U32(colorsUsed);
    w.U32(0);
    w.Bytes(table.data(), table.size());
    for (int i = 0; i < height; i++) {
        // Bottom-up files store the last picture row first, so i = 0 takes row height - 1.
        const int y = topDown ? i : height - 1 - i;
        w.Bytes(rowsTopFirst.data() + (size_t)y * rowBytes, rowBytes);
        w.Zeros(padded - rowBytes);
    }
    return w.bytes;
}

// Turns the 768-byte RGB palette into 256 four-byte entries in blue, green, red, zero order, 1024
// bytes in all.
genBytes BmpTable(const genBytes& palette)
{
    genBytes t;
    for (int i = 0; i < 256; i++) {
        t.push_back(palette[3 * i + 2]);
        t.push_back(palette[3 * i + 1]);
        t.push_back(palette[3 * i]);
        t.push_back(0);
    }
    return t;
}

// Run-length rows of the PCX body: runs of up to 63, never across a row.
void PcxRow(genBytes& out, const uint8_t* row, int n)
{
    // Each row is encoded on its own, so the row length passed in, not the picture width, bounds
    // every run.
    genBytes code = genBitmap_RleRow(row, n);
    out.insert(out.end(), code.begin(), code.end());
}

// 9-bit literal codes, a clear code first and again before the decoder's
// table would make codes 10 bits wide.
genBytes GifLiterals(const genBytes& pixels)
{
    // Codes are packed low bit first; count is below 8 after each put, so bits never holds more
    // than 16 pending bits.
    genBytes data;
    uint32_t bits = 0;
    int count = 0;
    // Places the 9-bit code above the pending bits and moves out every complete byte: three codes
    // take 27 bits, so three bytes go out and 3 bits stay pending.
    auto put = [&](int code) {
        bits |= (uint32_t)code << count;
        count += 9;
        while (count >= 8) {
            data.push_back((uint8_t)bits);
            bits >>= 8;
            count -= 8;
        }
    };
    // With the minimum code size 8 that genPicture_Gif writes, 256 is the clear code and 257 the
    // end code.
    put(256);
    int sinceClear = 0;
    for (uint8_t p : pixels) {
        // After a clear the first literal adds no table entry and each later one adds one, so
        // after 254 literals the decoder's next free code is 258 + 253 = 511, the last that fits 9
        // bits.
        if (sinceClear == 254) {
            put(256);
            sinceClear = 0;
        }
        put(p);
        sinceClear++;
    }
    put(257);
    if (count > 0)
        data.push_back((uint8_t)bits);
    genBytes blocks;
    // Cuts the stream into sub-blocks of at most 255 bytes, each led by its length: 600 bytes
    // become 255, 255 and 90, then the zero-length terminator.
    for (size_t i = 0; i < data.size(); i += 255) {
        const size_t n = data.size() - i < 255 ? data.size() - i : 255;
        blocks.push_back((uint8_t)n);
        blocks.insert(blocks.end(), data.begin() + (long)i, data.begin() + (long)(i + n));
    }
    blocks.push_back(0);
    return blocks;
}

// ByteRun1 of one row: runs of 3 or more as repeats, the rest as literals.
void PackBits(genBytes& out, const uint8_t* row, int n)
{
    // Repeats are written as the count byte 1 - run, from -2 to -127, and literals as lit - 1,
    // from 0 to 127: the row 1 1 1 2 3 gives FE 01, then 01 02 03.
    int x = 0;
    while (x < n) {
        int run = 1;
        while (x + run < n && run < 128 && row[x + run] == row[x])
            run++;
        if (run >= 3) {
            out.push_back((uint8_t)(int8_t)(1 - run));
            out.push_back(row[x]);
            x += run;
            continue;
        }
        // The literal stretch grows until three equal bytes begin or 128 bytes are taken, so pairs
        // of equal bytes stay inside literals.
        int lit = 0;
        while (x + lit < n && lit < 128) {
            int r = 1;
            while (x + lit + r < n && r < 3 && row[x + lit + r] == row[x + lit])
                r++;
            if (r >= 3)
                break;
            lit++;
        }
        out.push_back((uint8_t)(lit - 1));
        out.insert(out.end(), row + x, row + x + lit);
        x += lit;
    }
}

// Builds FORM PBM from a BMHD chunk, an optional CMAP and a BODY; a given body replaces the
// encoded rows as is, and widthField is written in place of the width so faults can declare a
// width other than the rows'.
genBytes LbmFile(const genPicture& p, int compression, bool withCmap, uint16_t widthField, const genBytes* body)
{
    // Rows are stored at an even length: width 9 stores 10 bytes, the last one zero.
    const int stored = p.width + (p.width & 1);
    genBytes rows;
    if (body) {
        rows = *body;
    } else {
        genBytes padded((size_t)stored);
        for (int y = 0; y < p.height; y++) {
            std::fill(padded.begin(), padded.end(), 0);
            memcpy(padded.data(), p.pixels.data() + (size_t)y * p.width, (size_t)p.width);
            // Packing each padded row separately keeps runs from crossing into the next row.
            if (compression == 1)
                PackBits(rows, padded.data(), stored);
            else
                rows.insert(rows.end(), padded.begin(), padded.end());
        }
    }
    genBytes f = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'P', 'B', 'M', ' ', 'B', 'M', 'H', 'D'};
    // BMHD data is 20 bytes: width, height, two zero 16-bit origin fields, the eight single bytes
    // below, then page width and height.
    PutBe32(f, 20);
    PutBe16(f, widthField);
    PutBe16(f, (uint16_t)p.height);
    PutBe32(f, 0);
    // The third of these bytes is the compression, at offset 10 of the BMHD data and byte 30 of
    // the file, where LbmCompression2 patches it.
    f.insert(f.end(), {8, 0, (uint8_t)compression, 0, 0, 0, 6, 5});
    PutBe16(f, (uint16_t)p.width);
    PutBe16(f, (uint16_t)p.height);
    // The CMAP chunk copies the whole palette, so p.palette must hold 768 bytes.
    if (withCmap) {
        f.insert(f.end(), {'C', 'M', 'A', 'P'});
        PutBe32(f, 768);
        f.insert(f.end(), p.palette.begin(), p.palette.end());
    }
    f.insert(f.end(), {'B', 'O', 'D', 'Y'});
    PutBe32(f, (uint32_t)rows.size());
    f.insert(f.end(), rows.begin(), rows.end());
    // IFF chunks have even length; BODY is the last chunk, so one pad byte at the end of the file
    // covers it, while the BODY length above leaves it out.
    if (f.size() & 1)
        f.push_back(0);
    // The form length counts everything after its own 8 bytes, pad included, and is stored high
    // byte first in the placeholder.
    const uint32_t form = (uint32_t)(f.size() - 8);
    for (int i = 0; i < 4; i++)
        f[4 + i] = (uint8_t)(form >> (24 - 8 * i));
    return f;
}

} // namespace

genPicture genPicture_Pattern(int width, int height, uint32_t seed)
{
    genPicture p;
    p.width = width;
    p.height = height;
    p.pixels = genBitmap_Pattern8(width, height, seed).pixels;
    p.palette = genBitmap_DemoPalette();
    return p;
}

genBytes genPicture_Bmp8(const genPicture& p, bool topDown)
{
    return BmpFile(p.width, p.height, 8, BmpTable(p.palette), p.pixels, topDown);
}

genBytes genPicture_Bmp24(int width, int height, const genBytes& rgb, bool topDown)
{
    return BmpFile(width, height, 24, {}, rgb, topDown);
}

// Writes a 128-byte header, the run-length rows, a marker byte and the 768-byte palette; a
// bytesPerLine above the width pads each row with zeros, as the seed with 8 bytes for width 5
// does.
genBytes genPicture_Pcx(const genPicture& p, int bytesPerLine)
{
    const int line = bytesPerLine ? bytesPerLine : p.width;
    stdByteWriter w;
    w.U8(10);
    w.U8(5);
    w.U8(1);
    w.U8(8);
    w.U16(0);
    w.U16(0);
    // The header holds the inclusive last column and row, so a 6 x 4 picture stores 5 and 3; the
    // low byte of the last column is file byte 8.
    w.U16((uint16_t)(p.width - 1));
    w.U16((uint16_t)(p.height - 1));
    w.U16(72);
    w.U16(72);
    w.Zeros(48);
    w.U8(0);
    w.U8(1);
    // Bytes per line sits at file bytes 66 and 67, after the planes byte at 65.
    w.U16((uint16_t)line);
    w.U16(1);
    // 70 bytes have been written, so 58 zeros complete the header.
    w.Zeros(128 - w.Size());
    genBytes body;
    genBytes row((size_t)line, 0);
    for (int y = 0; y < p.height; y++) {
        memcpy(row.data(), p.pixels.data() + (size_t)y * p.width, (size_t)p.width);
        PcxRow(body, row.data(), line);
    }
    w.Bytes(body.data(), body.size());
    // Marker before the palette; PcxShortPalette cuts 500 of these last 769 bytes.
    w.U8(12);
    w.Bytes(p.palette.data(), 768);
    return w.bytes;
}

// Without the extension the image separator sits at byte 6 + 7 + 768 = 781, the offset every GIF
// fault patches from.
genBytes genPicture_Gif(const genPicture& p, bool interlaced, bool extension89a, bool lowerCaseSignature)
{
    stdByteWriter w;
    w.Bytes(lowerCaseSignature ? "gif" : "GIF", 3);
    w.Bytes(extension89a ? "89a" : "87a", 3);
    w.U16((uint16_t)p.width);
    w.U16((uint16_t)p.height);
    w.U8(0xF7);
    w.U8(0);
    w.U8(0);
    w.Bytes(p.palette.data(), 768);
    if (extension89a) {
        // A graphic control extension whose data holds zero bytes.
        const uint8_t gce[] = {0x21, 0xF9, 4, 0, 0, 0, 0, 0};
        w.Bytes(gce, sizeof gce);
    }
    w.U8(0x2C);
    w.U16(0);
    w.U16(0);
    w.U16((uint16_t)p.width);
    w.U16((uint16_t)p.height);
    w.U8(interlaced ? 0x40 : 0);
    // Minimum code size 8, matching the clear and end codes GifLiterals emits.
    w.U8(8);
    genBytes order;
    if (interlaced) {
        // Interlaced rows go out in four passes: every 8th row from 0, every 8th from 4, every 4th
        // from 2, every 2nd from 1; height 9 gives rows 0 8 4 2 6 1 3 5 7.
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; pass++)
            for (int y = start[pass]; y < p.height; y += step[pass])
                order.insert(order.end(), p.pixels.begin() + (long)y * p.width,
                             p.pixels.begin() + (long)(y + 1) * p.width);
    } else {
        order = p.pixels;
    }
    genBytes data = GifLiterals(order);
    w.Bytes(data.data(), data.size());
    w.U8(';');
    return w.bytes;
}

genBytes genPicture_Lbm(const genPicture& p, int compression)
{
    return LbmFile(p, compression, true, (uint16_t)p.width, nullptr);
}

genBytes genPicture_BuildFault(genPictureFault fault)
{
    // Each fault starts from this 6 x 4 picture of 24 pixels unless its case builds its own.
    const genPicture p = genPicture_Pattern(6, 4, 3);
    switch (fault) {
    case genPictureFault::BmpShortHeader: {
        genBytes b = genPicture_Bmp8(p, false);
        // Cuts the file inside the 54 header bytes.
        b.resize(40);
        return b;
    }
    case genPictureFault::BmpCompressed:
        return BmpFile(p.width, p.height, 8, BmpTable(p.palette), p.pixels, false, 1);
    case genPictureFault::BmpDepth16:
        // 16 bits at 3 x 2 gives 6-byte rows padded to 8, taken from 12 bytes of 7.
        return BmpFile(3, 2, 16, {}, genBytes(12, 7), false);
    case genPictureFault::BmpHugeColorTable:
        return BmpFile(p.width, p.height, 8, BmpTable(p.palette), p.pixels, false, 0, 300);
    case genPictureFault::BmpNegativeWidth: {
        genBytes b = genPicture_Bmp8(p, false);
        // The width field is at byte 18, after the 14-byte file header and the info header's size
        // field; it becomes -6.
        PutLe32(b, 18, (uint32_t)-6);
        return b;
    }
    case genPictureFault::BmpHugeHeight: {
        genBytes b = genPicture_Bmp8(p, false);
        // The height field at byte 22 claims 100000 rows over 4 stored ones.
        PutLe32(b, 22, 100000);
        return b;
    }
    case genPictureFault::BmpShortPixels: {
        genBytes b = genPicture_Bmp8(p, false);
        // The 4 rows of 6 take 32 padded bytes, so 23 pixel bytes remain.
        b.resize(b.size() - 9);
        return b;
    }
    case genPictureFault::BmpMostNegativeHeight: {
        genBytes b = genPicture_Bmp8(p, false);
        // The most negative 32-bit height, whose negation does not fit an int32.
        PutLe32(b, 22, 0x80000000u);
        return b;
    }
    case genPictureFault::PcxDepth1:
    case genPictureFault::PcxDepth4: {
        genBytes b = genPicture_Pcx(p);
        b[3] = fault == genPictureFault::PcxDepth1 ? 1 : 4;
        return b;
    }
    case genPictureFault::PcxWidthPastLine: {
        genBytes b = genPicture_Pcx(p);
        b[8] = 20; // maximum x 20 on lines of 6 bytes
        return b;
    }
    case genPictureFault::PcxRunPastEnd: {
        genBytes b = genPicture_Pcx(p);
        // Keeps only the 128-byte header, then writes one run byte, its value, the palette marker
        // and a zero palette.
        b.resize(128);
        b.push_back(0xC0 | 30); // 30 pixels in a picture of 24
        b.push_back(5);
        b.push_back(12);
        b.insert(b.end(), 768, 0);
        return b;
    }
    case genPictureFault::PcxShortPalette: {
        genBytes b = genPicture_Pcx(p);
        b.resize(b.size() - 500);
        return b;
    }
    case genPictureFault::PcxNoBytesPerLine: {
        genBytes b = genPicture_Pcx(p);
        b[66] = b[67] = 0;
        return b;
    }
    case genPictureFault::GifCodeAboveNext: {
        // Clear, literal 1, then code 300 while the next free code is 258.
        genPicture q = genPicture_Pattern(4, 1, 1);
        genBytes b = genPicture_Gif(q, false, false);
        // Signature 6, screen descriptor 7, global table 768 and image descriptor 10 bytes, then
        // the minimum code size byte.
        const size_t data = 6 + 7 + 768 + 10 + 1; // the first sub-block's count byte
        // Three 9-bit codes packed low bit first take 27 bits, which fit the four bytes written
        // below.
        const uint32_t codes = 256u | (1u << 9) | (300u << 18);
        b[data] = 4;
        for (int i = 0; i < 4; i++)
            b[data + 1 + i] = (uint8_t)(codes >> (8 * i));
        b.resize(data + 5);
        b.push_back(0);
        b.push_back(';');
        return b;
    }
    case genPictureFault::GifCodeSize12: {
        genBytes b = genPicture_Gif(p, false, false);
        b[6 + 7 + 768 + 10] = 12;
        return b;
    }
    // The first code after the clear is 258 while the table holds nothing past the end code; the
    // two codes take 18 bits in three bytes.
    case genPictureFault::GifFirstCodeFromTable: {
        genPicture q = genPicture_Pattern(4, 1, 1);
        genBytes b = genPicture_Gif(q, false, false);
        const size_t data = 6 + 7 + 768 + 10 + 1;
        const uint32_t codes = 256u | (258u << 9);
        b[data] = 3;
        for (int i = 0; i < 3; i++)
            b[data + 1 + i] = (uint8_t)(codes >> (8 * i));
        b.resize(data + 4);
        b.push_back(0);
        b.push_back(';');
        return b;
    }
    case genPictureFault::GifZeroWidth: {
        genBytes b = genPicture_Gif(p, false, false);
        // Zeroes the image width at separator offsets 5 and 6.
        b[6 + 7 + 768 + 5] = b[6 + 7 + 768 + 6] = 0;
        return b;
    }
    case genPictureFault::GifNoSeparator: {
        genBytes b = genPicture_Gif(p, false, false);
        // Puts the trailer byte where the image separator belongs.
        b[6 + 7 + 768] = 0x3B;
        return b;
    }
    case genPictureFault::GifShortColorTable: {
        genBytes b = genPicture_Gif(p, false, false);
        b.resize(6 + 7 + 300);
        return b;
    }
    case genPictureFault::LbmPlainBodyTooLarge: {
        // Width 6 is even, so plain rows take 24 bytes; this body has 74.
        genBytes body((size_t)(p.width * p.height + 50), 9);
        return LbmFile(p, 0, true, (uint16_t)p.width, &body);
    }
    case genPictureFault::LbmRunPastRow: {
        genBytes body = {(uint8_t)(int8_t)-20, 3}; // 21 pixels in a row of 6
        return LbmFile(p, 1, true, (uint16_t)p.width, &body);
    }
    case genPictureFault::LbmNoColorMap:
        return LbmFile(p, 1, false, (uint16_t)p.width, nullptr);
    case genPictureFault::LbmNoHeader: {
        genBytes b = genPicture_Lbm(p, 1);
        // Byte 12 is the BMHD chunk id, after FORM, its length and PBM.
        memcpy(b.data() + 12, "XXXX", 4);
        return b;
    }
    case genPictureFault::LbmBodyPastFile: {
        genBytes b = genPicture_Lbm(p, 1);
        // Cuts 6 bytes, so the BODY length reaches past the end of the file.
        b.resize(b.size() - 6);
        return b;
    }
    case genPictureFault::LbmCompression2: {
        genBytes b = genPicture_Lbm(p, 1);
        b[20 + 10] = 2;
        return b;
    }
    case genPictureFault::LbmZeroWidth:
        return LbmFile(p, 1, true, 0, nullptr);
    case genPictureFault::LbmPackedBodyEndsEarly: {
        // The count 5 takes six literal bytes, a full first row; the second count 5 has only two
        // bytes after it.
        genBytes body = {5, 1, 2, 3, 4, 5, 6, 5, 1, 2}; // the second row stops short
        return LbmFile(p, 1, true, (uint16_t)p.width, &body);
    }
    }
    // Reached only for a value outside the listed enumerators, giving an empty file.
    return {};
}

// Relies on the enumerators being grouped by format in the order BMP, PCX, GIF, IFF; a new fault
// placed outside its group gets the wrong extension.
const char* genPicture_FaultExtension(genPictureFault fault)
{
    if (fault <= genPictureFault::BmpMostNegativeHeight)
        return ".bmp";
    if (fault <= genPictureFault::PcxNoBytesPerLine)
        return ".pcx";
    if (fault <= genPictureFault::GifShortColorTable)
        return ".gif";
    return ".lbm";
}

std::vector<std::pair<genPictureFault, const char*>> genPicture_AllFaults()
{
    // Lists each enumerator once; the name also becomes the fault's seed file name.
    return {
        {genPictureFault::BmpShortHeader, "BmpShortHeader"},
        {genPictureFault::BmpCompressed, "BmpCompressed"},
        {genPictureFault::BmpDepth16, "BmpDepth16"},
        {genPictureFault::BmpHugeColorTable, "BmpHugeColorTable"},
        {genPictureFault::BmpNegativeWidth, "BmpNegativeWidth"},
        {genPictureFault::BmpHugeHeight, "BmpHugeHeight"},
        {genPictureFault::BmpShortPixels, "BmpShortPixels"},
        {genPictureFault::BmpMostNegativeHeight, "BmpMostNegativeHeight"},
        {genPictureFault::PcxDepth1, "PcxDepth1"},
        {genPictureFault::PcxDepth4, "PcxDepth4"},
        {genPictureFault::PcxWidthPastLine, "PcxWidthPastLine"},
        {genPictureFault::PcxRunPastEnd, "PcxRunPastEnd"},
        {genPictureFault::PcxShortPalette, "PcxShortPalette"},
        {genPictureFault::PcxNoBytesPerLine, "PcxNoBytesPerLine"},
        {genPictureFault::GifCodeAboveNext, "GifCodeAboveNext"},
        {genPictureFault::GifCodeSize12, "GifCodeSize12"},
        {genPictureFault::GifFirstCodeFromTable, "GifFirstCodeFromTable"},
        {genPictureFault::GifZeroWidth, "GifZeroWidth"},
        {genPictureFault::GifNoSeparator, "GifNoSeparator"},
        {genPictureFault::GifShortColorTable, "GifShortColorTable"},
        {genPictureFault::LbmPlainBodyTooLarge, "LbmPlainBodyTooLarge"},
        {genPictureFault::LbmRunPastRow, "LbmRunPastRow"},
        {genPictureFault::LbmNoColorMap, "LbmNoColorMap"},
        {genPictureFault::LbmNoHeader, "LbmNoHeader"},
        {genPictureFault::LbmBodyPastFile, "LbmBodyPastFile"},
        {genPictureFault::LbmCompression2, "LbmCompression2"},
        {genPictureFault::LbmZeroWidth, "LbmZeroWidth"},
        {genPictureFault::LbmPackedBodyEndsEarly, "LbmPackedBodyEndsEarly"},
    };
}

namespace {

// Writes the good files as good0, good1 and so on, then every fault whose extension matches; a
// failed write clears ok but later files are still written.
bool WriteSeedsOf(const std::string& folder, const char* ext, const std::vector<genBytes>& good)
{
    bool ok = true;
    int n = 0;
    for (const genBytes& b : good)
        ok &= genCore_WriteFile(folder + "/good" + std::to_string(n++) + ext, b);
    for (const auto& [fault, name] : genPicture_AllFaults())
        if (strcmp(genPicture_FaultExtension(fault), ext) == 0)
            ok &= genCore_WriteFile(folder + "/" + name + ext, genPicture_BuildFault(fault));
    return ok;
}

bool BmpSeeds(const std::string& folder)
{
    // Width 7 makes 7-byte and 21-byte rows, both padded, at 8 and 24 bits.
    const genPicture p = genPicture_Pattern(7, 5, 1);
    genBytes rgb(7 * 5 * 3);
    for (size_t i = 0; i < rgb.size(); i++)
        rgb[i] = (uint8_t)(i * 7);
    return WriteSeedsOf(folder, ".bmp",
                        {genPicture_Bmp8(p, false), genPicture_Bmp8(p, true), genPicture_Bmp24(7, 5, rgb, false)});
}

bool PcxSeeds(const std::string& folder)
{
    return WriteSeedsOf(folder, ".pcx",
                        {genPicture_Pcx(genPicture_Pattern(9, 6, 2)), genPicture_Pcx(genPicture_Pattern(5, 3, 3), 8)});
}

bool GifSeeds(const std::string& folder)
{
    const genPicture p = genPicture_Pattern(11, 9, 4);
    return WriteSeedsOf(folder, ".gif", {genPicture_Gif(p, false, false), genPicture_Gif(p, true, true)});
}

bool LbmSeeds(const std::string& folder)
{
    const genPicture p = genPicture_Pattern(9, 7, 5);
    // Width 9 is odd, so every row carries a pad byte, plain and packed.
    return WriteSeedsOf(folder, ".lbm", {genPicture_Lbm(p, 0), genPicture_Lbm(p, 1)});
}

} // namespace

GEN_SEEDS("fuzz_bmp", BmpSeeds);
GEN_SEEDS("fuzz_pcx", PcxSeeds);
GEN_SEEDS("fuzz_gif", GifSeeds);
GEN_SEEDS("fuzz_lbm", LbmSeeds);
