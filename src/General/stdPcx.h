// ZSoft PCX pictures: 8-bit run-length rows with a 256-colour palette at the
// end, read into and written from one-frame bitmaps (screenshots in 8-bit
// modes).
#pragma once
#include "General/stdBitmap.h"

stdBitmap* stdPcx_Load(const char* path, int wantSurface, int allowVideoMemory);
int stdPcx_Write(const char* path, const stdBitmap* bitmap);
