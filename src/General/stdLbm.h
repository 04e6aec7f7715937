// IFF "FORM" "PBM " pictures: chunky 8-bit pixels, plain or packed with
// ByteRun1 row by row, with big-endian chunk sizes and header fields, read
// into and written from one-frame bitmaps with palette.
#pragma once
#include <cstdint>
#include <vector>

#include "General/stdBitmap.h"

stdBitmap* stdLbm_Load(const char* path, int wantSurface, int allowVideoMemory);
int stdLbm_Write(const char* path, const stdBitmap* bitmap);

// The ByteRun1 packer of one row: start it on an output, feed the row's
// pixels one by one, then end the row (a held-back byte is written then).
void stdLbm_PackRowStart(std::vector<uint8_t>* out);
void stdLbm_PackRow(uint8_t pixel);
void stdLbm_PackRowEnd();
