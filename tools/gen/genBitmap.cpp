// ".bm" writer: header, frames (raw rows or run-length code), palette; the
// procedural pictures, the damaged variants, fuzz seeds and demo bitmaps.
#include "genBitmap.h"

#include "General/stdByteIO.h"

#include <cmath>

namespace {

// Fields go out in this fixed order, 14 of them or 56 bytes; kBppAt and kRedShiftAt depend on bpp
// being second and red shift sixth.
void WriteFormat(stdByteWriter& out, const stdColorFormat& f)
{
    const int32_t fields[14] = {f.colorMode, f.bpp,     f.redBits,  f.greenBits, f.blueBits,  f.redShift, f.greenShift,
                                f.blueShift, f.redLoss, f.greenLoss, f.blueLoss, f.alphaBits, f.alphaShift, f.alphaLoss};
    for (int32_t v : fields)
        out.S32(v);
}

// Overwrites four bytes starting at at, low byte first; at + 4 must not pass the end of b.
void PatchS32(genBytes& b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = (uint8_t)((uint32_t)v >> (8 * i));
}

// Offsets inside a built file.
const size_t kEncodingAt = 8;
const size_t kFramesAt = 16;
// The format starts at 32, after magic, version, encoding, flags, frame count, x, y and key
// colour, so bpp is at 32 + 4 and red shift at 32 + 20.
const size_t kBppAt = 36;
const size_t kRedShiftAt = 52;
// 32 header bytes, 56 format bytes and 40 zero bytes put the first frame's width at 128 and its
// height at 132.
const size_t kFirstFrameAt = 128;

} // namespace

genBytes genBitmap_RleRow(const uint8_t* row, int width)
{
    genBytes out;
    // Each step emits one run of up to 63 equal pixels, the most 0xC0 | run can count (0xFF). x
    // advances by the run, so no run crosses the row's end.
    for (int x = 0; x < width;) {
        int run = 1;
        while (run < 63 && x + run < width && row[x + run] == row[x])
            run++;
        // A lone pixel is written bare unless it is 0xC0 or above, where it would read as a run
        // byte. Example: row 5 5 5 0xD0 9 codes as 0xC3 5 0xC1 0xD0 9.
        if (run > 1 || row[x] >= 0xC0)
            out.push_back((uint8_t)(0xC0 | run));
        out.push_back(row[x]);
        x += run;
    }
    return out;
}

genBytes genBitmap_Build(const genBitmapSpec& spec)
{
    stdByteWriter out;
    out.Bytes("BM  ", 4);
    out.S32(70);
    out.S32(spec.encoding);
    out.S32(spec.flags);
    out.S32((int32_t)spec.frames.size());
    out.S32(spec.xPos);
    out.S32(spec.yPos);
    out.U32(spec.transparentColor);
    WriteFormat(out, spec.format);
    out.Zeros(40);
    for (const genBitmapFrame& f : spec.frames) {
        out.S32(f.width);
        out.S32(f.height);
        // genBitmap_RleRow reads width bytes per row, one per pixel, so this path codes 8-bit
        // frames; raw frames copy their bytes as they stand.
        if (spec.encoding == 1) {
            for (int y = 0; y < f.height; y++) {
                genBytes code = genBitmap_RleRow(f.pixels.data() + (size_t)y * f.width, f.width);
                out.Bytes(code.data(), code.size());
            }
        } else {
            out.Bytes(f.pixels.data(), f.pixels.size());
        }
    }
    // The palette is written only when flag bit 1 is set, even if the spec holds one.
    if (spec.flags & 2)
        out.Bytes(spec.palette.data(), spec.palette.size());
    return out.bytes;
}

bool genBitmap_Write(const std::string& path, const genBitmapSpec& spec)
{
    return genCore_WriteFile(path, genBitmap_Build(spec));
}

genBitmapFrame genBitmap_Pattern8(int width, int height, uint32_t seed)
{
    genBitmapFrame f;
    f.width = width;
    f.height = height;
    f.pixels.resize((size_t)width * height);
    for (int y = 0; y < height; y++) {
        // Runs of 1 to 7 equal pixels, every fourth row one long run, and
        // values above 0xC0 that must be coded as runs of one.
        const int runLength = 1 + (int)((y + seed) % 7);
        for (int x = 0; x < width; x++) {
            // Pixels in a run share x / runLength, and the sums wrap in a byte, reaching values of
            // 0xC0 and above. Example: seed 1, y 0 gives runLength 2 and pixels 29 29 66 66 103
            // 103.
            uint8_t v = (uint8_t)((x / runLength) * 37 + y * 11 + seed * 29);
            if ((y + seed) % 4 == 3)
                v = (uint8_t)(y + seed);
            f.pixels[(size_t)y * width + x] = v;
        }
    }
    return f;
}

genBitmapFrame genBitmap_Pattern565(int width, int height, uint32_t seed)
{
    genBitmapFrame f;
    f.width = width;
    f.height = height;
    f.pixels.resize((size_t)width * height * 2);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            // Red is (x + seed) mod 32, green y mod 64, blue (x + y + 3 * seed) mod 32; each pixel
            // is stored low byte first.
            const uint16_t v = (uint16_t)(((x + seed) & 31) << 11 | (y & 63) << 5 | ((x + y + seed * 3) & 31));
            f.pixels[((size_t)y * width + x) * 2] = (uint8_t)v;
            f.pixels[((size_t)y * width + x) * 2 + 1] = (uint8_t)(v >> 8);
        }
    }
    return f;
}

genBytes genBitmap_DemoPalette()
{
    genBytes p(768);
    for (int i = 0; i < 256; i++) {
        // Level spans 0 to 255 over a ramp's 64 entries: entry 63 gives 63 * 4 + 3 = 255.
        const uint8_t level = (uint8_t)((i & 63) * 4 + (i & 63) / 16);
        const int ramp = i / 64; // grey, red, green, blue
        p[i * 3 + 0] = ramp == 0 || ramp == 1 ? level : 0;
        p[i * 3 + 1] = ramp == 0 || ramp == 2 ? level : 0;
        p[i * 3 + 2] = ramp == 0 || ramp == 3 ? level : 0;
    }
    return p;
}

genBitmapSpec genBitmap_Sample(int bpp, int encoding, int numFrames, int width, int height, uint32_t seed)
{
    genBitmapSpec s;
    s.encoding = encoding;
    if (bpp == 16) {
        s.format = stdColor_cfRGB565;
        s.flags = 1;
        s.transparentColor = 0xF81F; // magenta
    } else {
        s.format = stdColor_cfIndexed8;
        // 8-bit samples set both the key flag (key colour 0) and the palette flag.
        s.flags = 1 | 2;
        s.palette = genBitmap_DemoPalette();
    }
    s.xPos = 3;
    s.yPos = 5;
    for (int i = 0; i < numFrames; i++)
        s.frames.push_back(bpp == 16 ? genBitmap_Pattern565(width, height, seed + i)
                                     : genBitmap_Pattern8(width, height, seed + i));
    return s;
}

genBytes genBitmap_BuildFault(genBitmapFault fault)
{
    // Each case damages one thing in a raw 8-bit 6 x 4 frame with palette, unless it builds its
    // own spec.
    genBitmapSpec s = genBitmap_Sample(8, 0, 1, 6, 4, 1);
    genBytes b;
    switch (fault) {
    case genBitmapFault::ShortHeader:
        b = genBitmap_Build(s);
        b.resize(60);
        break;
    case genBitmapFault::BadMagic:
        b = genBitmap_Build(s);
        b[2] = b[3] = 0;
        break;
    case genBitmapFault::BadVersion:
        b = genBitmap_Build(s);
        PatchS32(b, 4, 69);
        break;
    case genBitmapFault::BadEncoding:
        b = genBitmap_Build(s);
        PatchS32(b, kEncodingAt, 2);
        break;
    case genBitmapFault::BadDepth:
        b = genBitmap_Build(s);
        PatchS32(b, kBppAt, 12);
        break;
    case genBitmapFault::RleDepth:
        // A raw 16-bit build relabelled as run-length by patching the encoding alone.
        s = genBitmap_Sample(16, 0, 1, 6, 4, 1);
        b = genBitmap_Build(s);
        PatchS32(b, kEncodingAt, 1);
        break;
    case genBitmapFault::ZeroFrames:
        b = genBitmap_Build(s);
        PatchS32(b, kFramesAt, 0);
        break;
    case genBitmapFault::HugeFrameCount:
        b = genBitmap_Build(s);
        PatchS32(b, kFramesAt, 0x7FFFFFFF);
        break;
    case genBitmapFault::ZeroWidth:
        b = genBitmap_Build(s);
        PatchS32(b, kFirstFrameAt, 0);
        break;
    case genBitmapFault::NegativeHeight:
        b = genBitmap_Build(s);
        PatchS32(b, kFirstFrameAt + 4, -1);
        break;
    case genBitmapFault::HugeSide:
        b = genBitmap_Build(s);
        PatchS32(b, kFirstFrameAt, 4097);
        break;
    case genBitmapFault::ProductWraps:
        b = genBitmap_Build(s);
        // 65536 * 65536 is 2^32, so a 32-bit product of the sides is 0.
        PatchS32(b, kFirstFrameAt, 65536);
        PatchS32(b, kFirstFrameAt + 4, 65536);
        break;
    case genBitmapFault::ShortPixels:
        // With the palette flag off nothing follows the pixels, so the 5 bytes cut are pixel data.
        s.flags = 1;
        b = genBitmap_Build(s);
        b.resize(b.size() - 5);
        break;
    case genBitmapFault::RunPastFrame: {
        // A 6 x 4 frame (24 pixels) whose code holds a run of 30.
        s.encoding = 1;
        s.flags = 1;
        s.frames[0].pixels.assign(24, 7);
        b = genBitmap_Build(s);
        // Keeps header, width and height, then supplies new code: runs of 20 and 30 give 50 pixels
        // for a 24-pixel frame.
        b.resize(kFirstFrameAt + 8);
        const uint8_t code[] = {0xC0 | 20, 1, 0xC0 | 30, 2, 0, 0, 0, 0};
        b.insert(b.end(), code, code + sizeof code);
        break;
    }
    case genBitmapFault::RleEndsEarly:
        s.encoding = 1;
        s.flags = 1;
        b = genBitmap_Build(s);
        // Five code bytes end inside the first row, whose code takes 6.
        b.resize(kFirstFrameAt + 8 + 5);
        break;
    case genBitmapFault::RunValueMissing:
        s.encoding = 1;
        s.flags = 1;
        b = genBitmap_Build(s);
        // The code is only the run byte 0xCA.
        b.resize(kFirstFrameAt + 8);
        b.push_back(0xC0 | 10);
        break;
    case genBitmapFault::ShortPalette:
        b = genBitmap_Build(s);
        // Only the first 100 of the trailing 768 palette bytes remain.
        b.resize(b.size() - 768 + 100);
        break;
    case genBitmapFault::HugeShift:
        s = genBitmap_Sample(16, 0, 1, 6, 4, 1);
        b = genBitmap_Build(s);
        PatchS32(b, kRedShiftAt, 40);
        break;
    }
    return b;
}

// Each name is the stem of a seed file, written as "bad_<name>.bm".
std::vector<std::pair<genBitmapFault, const char*>> genBitmap_AllFaults()
{
    return {
        {genBitmapFault::ShortHeader, "short_header"},
        {genBitmapFault::BadMagic, "bad_magic"},
        {genBitmapFault::BadVersion, "bad_version"},
        {genBitmapFault::BadEncoding, "bad_encoding"},
        {genBitmapFault::BadDepth, "bad_depth"},
        {genBitmapFault::RleDepth, "rle_depth"},
        {genBitmapFault::ZeroFrames, "zero_frames"},
        {genBitmapFault::HugeFrameCount, "huge_frame_count"},
        {genBitmapFault::ZeroWidth, "zero_width"},
        {genBitmapFault::NegativeHeight, "negative_height"},
        {genBitmapFault::HugeSide, "huge_side"},
        {genBitmapFault::ProductWraps, "product_wraps"},
        {genBitmapFault::ShortPixels, "short_pixels"},
        {genBitmapFault::RunPastFrame, "run_past_frame"},
        {genBitmapFault::RleEndsEarly, "rle_ends_early"},
        {genBitmapFault::RunValueMissing, "run_value_missing"},
        {genBitmapFault::ShortPalette, "short_palette"},
        {genBitmapFault::HugeShift, "huge_shift"},
    };
}

namespace {

bool WriteSeeds(const std::string& folder)
{
    bool ok = true;
    // &= keeps writing after a failure; the result is false if any write failed.
    ok &= genBitmap_Write(folder + "/raw8.bm", genBitmap_Sample(8, 0, 2, 12, 7, 1));
    ok &= genBitmap_Write(folder + "/rle8.bm", genBitmap_Sample(8, 1, 3, 40, 9, 2));
    ok &= genBitmap_Write(folder + "/raw565.bm", genBitmap_Sample(16, 0, 2, 9, 5, 3));
    for (const auto& f : genBitmap_AllFaults())
        ok &= genCore_WriteFile(folder + "/bad_" + f.second + ".bm", genBitmap_BuildFault(f.first));
    return ok;
}
GEN_SEEDS("fuzz_bm", WriteSeeds);

} // namespace

// palette must hold 768 bytes, since index 255 reads bytes 765 to 767. Each channel keeps its top
// 5, 6 and 5 bits.
genBitmapFrame genBitmap_To565(const genBitmapFrame& f8, const genBytes& palette)
{
    genBitmapFrame f;
    f.width = f8.width;
    f.height = f8.height;
    for (uint8_t i : f8.pixels) {
        uint16_t v = 0;
        if (i) {
            v = (uint16_t)((palette[i * 3] >> 3) << 11 | (palette[i * 3 + 1] >> 2) << 5 | (palette[i * 3 + 2] >> 3));
            // Only 0xF81F changes, to 0xF81E, so the key colour stands for index 0 alone.
            if (v == 0xF81F)
                v ^= 1; // keep clear of the key colour
        } else {
            v = 0xF81F;
        }
        f.pixels.push_back((uint8_t)v);
        f.pixels.push_back((uint8_t)(v >> 8));
    }
    return f;
}

bool genBitmap_WriteBothDepths(const std::string& path8, const std::string& path16,
                               const std::vector<genBitmapFrame>& frames, int xPos, int yPos, const genBytes& palette)
{
    // The 8-bit file keeps the spec defaults: raw encoding, indexed format and key colour 0.
    genBitmapSpec s8;
    s8.flags = 1 | 2;
    s8.palette = palette;
    s8.xPos = xPos;
    s8.yPos = yPos;
    s8.frames = frames;
    bool ok = genBitmap_Write(path8, s8);
    genBitmapSpec s16;
    s16.format = stdColor_cfRGB565;
    s16.flags = 1;
    s16.xPos = xPos;
    s16.yPos = yPos;
    s16.transparentColor = 0xF81F;
    for (const genBitmapFrame& f : frames)
        s16.frames.push_back(genBitmap_To565(f, palette));
    ok &= genBitmap_Write(path16, s16);
    return ok;
}
