// GIF pictures: the first image of a GIF 87a or 89a file read into a
// one-frame 8-bit bitmap with palette, and frame 0 of an 8-bit bitmap
// written as a GIF 89a file (variable-length LZW in sub-blocks).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "General/stdBitmap.h"

stdBitmap* stdGif_Load(const char* path, int wantSurface, int allowVideoMemory);
int stdGif_Write(const char* path, const stdBitmap* bitmap);

// The image data being read: sub-blocks taken from the file's bytes.
struct stdGifSource {
    const uint8_t* data;
    size_t size;
    size_t pos;          // next byte of the file
    uint8_t block[255];  // the current data sub-block
    int blockLength;
    int blockPos;
    uint32_t bits;       // bits read but not yet used
    int bitCount;
};
// The next code of the current code size; -1 when a sub-block cannot be read.
int stdGif_DecodeLzw(stdGifSource* source);

// The encoded image data being written (sub-blocks appended to out).
struct stdGifSink {
    std::vector<uint8_t> out;
    uint8_t block[255];
    int blockLength;
    uint32_t bits;
    int bitCount;
};
// Appends a code of the current size, writes each sub-block that fills and
// grows or resets the code size as the table grows or is cleared.
void stdGif_PutCode(stdGifSink* sink, int code);
