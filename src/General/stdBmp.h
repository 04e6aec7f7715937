// Windows BMP pictures: 8-bit (with its colour table as the palette) and
// 24-bit uncompressed files read into one-frame bitmaps, and frame 0 of a
// bitmap written as an uncompressed BMP (screenshots in 3D modes).
#pragma once
#include "General/stdBitmap.h"

stdBitmap* stdBmp_Load(const char* path, int wantSurface, int allowVideoMemory);
int stdBmp_Read(const char* path, stdBitmap* bitmap, int wantSurface, int allowVideoMemory);
int stdBmp_Write(const char* path, const stdBitmap* bitmap);

// The 24-bit colour format of BMP pixels: bytes blue, green, red in memory.
extern const stdColorFormat stdBmp_cfRGB24;
