// What the picture readers and writers (BMP, PCX, GIF, IFF) share: a whole
// file read into memory through the hook table (so every field is read
// through the bounded reader), one-frame bitmaps, rows copied in and out of
// a frame by its pitch, and whole-file writing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "General/stdBitmap.h"
#include "General/stdColor.h"

enum : int {
    STDPICTURE_MAX_SIDE = STDBITMAP_MAX_SIDE, // larger pictures are refused as damaged
    STDPICTURE_MAX_FILE = 64 << 20,
};

// False (with a log line) when the file does not open, is larger than
// STDPICTURE_MAX_FILE or cannot be read.
bool stdPictureFile_ReadWhole(const char* path, std::vector<uint8_t>& out);
// 1 when every byte was written; on failure logs "Error attempting to write
// %d bytes to file '%s'." as the writers report it.
int stdPictureFile_WriteWhole(const char* path, const std::vector<uint8_t>& bytes);

// A cleared record named after the file, encoding 0, one frame of the given
// format and size (no frame yet: stdPictureFile_AddFrame makes it).
stdBitmap* stdPictureFile_NewBitmap(const char* path, const stdColorFormat* format, int flags);
// Makes frame 0 (width x height) and copies rows of rowBytes from packed
// (rows one after another) into it by the frame's pitch. False on failure.
bool stdPictureFile_AddFrame(stdBitmap* bitmap, int width, int height, const uint8_t* packed, int rowBytes,
                             int wantSurface, int allowVideoMemory);
// Frame 0's rows (width x bytes per pixel each, top first) packed into out;
// false when the bitmap has no frame 0 or it cannot be locked.
bool stdPictureFile_GetRows(const stdBitmap* bitmap, std::vector<uint8_t>& out, int* width, int* height,
                            int* bytesPerPixel);
// Frame 0 of an 8-bit bitmap as rows (the writers of PCX, GIF and IFF);
// false with "<format> files hold 8-bit pictures only." otherwise.
bool stdPictureFile_Get8BitRows(const stdBitmap* bitmap, std::vector<uint8_t>& out, int* width, int* height,
                                const char* format);
// A one-frame 8-bit bitmap with palette (paletteBytes of it copied, the rest
// zero) and frame rows of rowBytes from packed; null on failure.
stdBitmap* stdPictureFile_NewIndexed(const char* path, int width, int height, const uint8_t* packed, int rowBytes,
                                     const uint8_t* palette, size_t paletteBytes, int wantSurface,
                                     int allowVideoMemory);
// A 768-byte palette owned by the bitmap (zeros when the bitmap has none).
bool stdPictureFile_EnsurePalette(stdBitmap* bitmap);
// Whether a side read from a file is one the library can hold.
bool stdPictureFile_SideOk(int64_t side);
