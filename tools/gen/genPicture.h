// Writers of the standard picture files (BMP, PCX, GIF, IFF PBM) for tests
// and fuzz seeds, written independently of the library's own so that round
// trips compare two implementations: a GIF here uses literal codes only
// (a clear code before the table would grow), an IFF body packs runs its own
// way. Damaged variants give one fault each that a reader must refuse.
#pragma once
#include "genCore.h"

#include <string>
#include <utility>
#include <vector>

struct genPicture {
    int width = 0;
    int height = 0;
    genBytes pixels;  // 8-bit, rows packed, top row first
    genBytes palette; // 768 bytes
};

// Pixels that encode their place (the same for the same seed) over the
// generator's demo palette.
genPicture genPicture_Pattern(int width, int height, uint32_t seed);

genBytes genPicture_Bmp8(const genPicture& p, bool topDown);
// rgb: width x height pixels of three bytes in file order (blue, green, red), top row first.
genBytes genPicture_Bmp24(int width, int height, const genBytes& rgb, bool topDown);
// bytesPerLine 0: the width.
genBytes genPicture_Pcx(const genPicture& p, int bytesPerLine = 0);
genBytes genPicture_Gif(const genPicture& p, bool interlaced, bool extension89a, bool lowerCaseSignature = false);
// compression 0 plain rows, 1 ByteRun1; odd widths get a pad byte a row.
genBytes genPicture_Lbm(const genPicture& p, int compression);

enum class genPictureFault {
    BmpShortHeader,
    BmpCompressed,
    BmpDepth16,
    BmpHugeColorTable,
    BmpNegativeWidth,
    BmpHugeHeight,
    BmpShortPixels,
    BmpMostNegativeHeight,
    PcxDepth1,
    PcxDepth4,
    PcxWidthPastLine,
    PcxRunPastEnd,
    PcxShortPalette,
    PcxNoBytesPerLine,
    GifCodeAboveNext,
    GifCodeSize12,
    GifFirstCodeFromTable,
    GifZeroWidth,
    GifNoSeparator,
    GifShortColorTable,
    LbmPlainBodyTooLarge,
    LbmRunPastRow,
    LbmNoColorMap,
    LbmNoHeader,
    LbmBodyPastFile,
    LbmCompression2,
    LbmZeroWidth,
    LbmPackedBodyEndsEarly,
};
// The damaged file and the extension it is read by (".bmp" ...).
genBytes genPicture_BuildFault(genPictureFault fault);
const char* genPicture_FaultExtension(genPictureFault fault);
std::vector<std::pair<genPictureFault, const char*>> genPicture_AllFaults();
