// Writer of ".bm" bitmaps for the demo data, the tests and the fuzz seeds:
// raw and run-length frames, 8-bit indexed and 16-bit 5-6-5 pixels, several
// frames, a key colour and a palette, plus procedural pictures and damaged
// files, one per fault a reader must refuse. The writer is independent of the
// library's own so that round trips compare two implementations.
#pragma once
#include "genCore.h"

#include "General/stdColor.h"

#include <string>
#include <vector>

struct genBitmapFrame {
    int32_t width = 0;
    int32_t height = 0;
    genBytes pixels; // rows packed, top row first, little-endian pixels
};

struct genBitmapSpec {
    int32_t encoding = 0; // 0 raw, 1 run-length
    int32_t flags = 0;    // bit 0 key colour, bit 1 palette
    stdColorFormat format = stdColor_cfIndexed8;
    int32_t xPos = 0;
    int32_t yPos = 0;
    uint32_t transparentColor = 0;
    std::vector<genBitmapFrame> frames;
    genBytes palette; // 768 bytes when flag bit 1 is set
};

genBytes genBitmap_Build(const genBitmapSpec& spec);
bool genBitmap_Write(const std::string& path, const genBitmapSpec& spec);
// One row of 8-bit pixels as run-length code (runs up to 63, never across the row).
genBytes genBitmap_RleRow(const uint8_t* row, int width);

// Procedural pictures: an 8-bit frame whose pixel (x, y) encodes its place
// (the same for the same seed), a 5-6-5 frame likewise, and a palette of
// grey, red, green and blue ramps.
genBitmapFrame genBitmap_Pattern8(int width, int height, uint32_t seed);
genBitmapFrame genBitmap_Pattern565(int width, int height, uint32_t seed);
genBytes genBitmap_DemoPalette();
// An 8-bit frame in 5-6-5 with the demo palette: index 0 becomes the key
// colour 0xF81F, which no other pixel takes.
genBitmapFrame genBitmap_To565(const genBitmapFrame& f8, const genBytes& palette);
// The same frames as an 8-bit file (key 0, the given palette: the demo
// palette above by default) and a 5-6-5 one, both placed at (xPos, yPos).
bool genBitmap_WriteBothDepths(const std::string& path8, const std::string& path16,
                               const std::vector<genBitmapFrame>& frames, int xPos = 0, int yPos = 0,
                               const genBytes& palette = genBitmap_DemoPalette());

// A spec with n frames of the given size: 8-bit (with palette) or 5-6-5.
genBitmapSpec genBitmap_Sample(int bpp, int encoding, int numFrames, int width, int height, uint32_t seed);

enum class genBitmapFault {
    ShortHeader,      // the file cut inside the header
    BadMagic,         // "BM" followed by two zero bytes
    BadVersion,       // version 69
    BadEncoding,      // encoding 2
    BadDepth,         // 12 bits per pixel
    RleDepth,         // run-length frames of 16-bit pixels
    ZeroFrames,       // no frames
    HugeFrameCount,   // 0x7fffffff frames
    ZeroWidth,        // a frame 0 pixels wide
    NegativeHeight,   // a frame -1 rows high
    HugeSide,         // a frame 4097 pixels wide
    ProductWraps,     // 65536 x 65536 (the byte count wraps 32 bits)
    ShortPixels,      // raw pixels cut short
    RunPastFrame,     // a run that passes the frame's end
    RleEndsEarly,     // run-length code cut inside the frame
    RunValueMissing,  // the file ends between a run byte and its value
    ShortPalette,     // flag bit 1 with 100 palette bytes
    HugeShift,        // a channel shift of 40
};
genBytes genBitmap_BuildFault(genBitmapFault fault);
std::vector<std::pair<genBitmapFault, const char*>> genBitmap_AllFaults();
