// Bitmaps: one or more frames (video buffers) of one colour format with an
// optional palette, a transparent colour and a drawing position, read from and
// written to ".bm" files, raw or run-length encoded, optionally scaled on load.
#pragma once
#include <cstdint>

#include "General/stdColor.h"
#include "General/stdCore.h"

struct tVBuffer;

enum : int32_t {
    STDBITMAP_ENCODING_RAW = 0,
    STDBITMAP_ENCODING_RLE = 1,
};

enum : int32_t {
    STDBITMAP_TRANSPARENT = 0x1, // the transparent colour keys every frame
    STDBITMAP_PALETTE = 0x2,     // a 768-byte palette follows the frames
};

enum : int {
    STDBITMAP_HEADER_SIZE = 128,
    STDBITMAP_VERSION = 70,
    STDBITMAP_MAX_SIDE = 4096,   // larger frames are refused as damaged files
    STDBITMAP_MAX_FRAMES = 4096, // likewise larger frame counts
};

struct stdBitmap {
    char name[32];
    int32_t encoding;
    int32_t flags;
    stdColorFormat colorFormat;
    uint8_t* palette; // 768 bytes, owned, or null
    int32_t numFrames;
    int32_t xPos;
    int32_t yPos;
    uint32_t transparentColor;
    tVBuffer** frames; // numFrames buffers, owned
};

stdBitmap* stdBitmap_Load(const char* path, int wantSurface, int allowVideoMemory);
stdBitmap* stdBitmap_LoadScaled(const char* path, int wantSurface, int allowVideoMemory, int xScale, int yScale);
stdBitmap* stdBitmap_LoadFromFile(stdFile_t file, int wantSurface, int allowVideoMemory);
stdBitmap* stdBitmap_LoadFromFileScaled(stdFile_t file, int wantSurface, int allowVideoMemory, int xScale,
                                        int yScale);
int stdBitmap_LoadInto(const char* path, stdBitmap* bitmap, int wantSurface, int allowVideoMemory);
int stdBitmap_LoadIntoScaled(const char* path, stdBitmap* bitmap, int wantSurface, int allowVideoMemory, int xScale,
                             int yScale);
int stdBitmap_ReadFromFile(stdFile_t file, stdBitmap* bitmap, int wantSurface, int allowVideoMemory);
int stdBitmap_Read(stdFile_t file, stdBitmap* bitmap, int wantSurface, int allowVideoMemory, int xScale, int yScale);

void stdBitmap_Free(stdBitmap* bitmap);
void stdBitmap_FreeElements(stdBitmap* bitmap);

// 1 when a colour format read from a file is one the pixel converters can
// take: 8, 16, 24 or 32 bits, a known mode, channel fields 0 ... 32, shifts
// below 32 (materials hold the same fields).
int stdBitmap_IsColorFormatUsable(const stdColorFormat* format);

int stdBitmap_WriteFile(stdFile_t file, const stdBitmap* bitmap);
int stdBitmap_Write(const char* path, const stdBitmap* bitmap);

// 1, or 0 when a frame could not be converted (that frame is left as it was).
int stdBitmap_ConvertColorFormat(const stdColorFormat* wanted, stdBitmap* bitmap);
void stdBitmap_Convert24To16(stdBitmap* bitmap);
stdBitmap* stdBitmap_NewFromVBuffer(tVBuffer* buffer, int wantSurface, int allowVideoMemory);
// The palette, when given, passes to the bitmap (it must come from the hook
// table's allocator: stdBitmap_Free frees it).
stdBitmap* stdBitmap_New(int numFrames, uint8_t* palette, int encoding, int flags, const stdColorFormat* format);
int stdBitmap_Init(stdBitmap* bitmap, int numFrames, uint8_t* palette, int encoding, int flags,
                   const stdColorFormat* format);
// 1, or 0 for an index outside the frame array.
int stdBitmap_SetFrame(stdBitmap* bitmap, int index, tVBuffer* buffer);

// The run-length code of one row of 8-bit pixels (runs never cross the row);
// returns the bytes written to out, which must hold 2 x width bytes.
int stdBitmap_EncodeRleRow(const uint8_t* row, int width, uint8_t* out);
