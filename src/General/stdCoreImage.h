// The library core's picture entry points: one reader and one writer that
// choose the picture format by the path's extension.
#pragma once
#include "General/stdBitmap.h"

// Reads .lbm, .pcx, .gif, .bm, .zbm or .bmp (a path without an extension is
// read as .lbm); null for another extension or a bad file.
stdBitmap* stdCore_LoadImage(const char* path, int wantSurface, int allowVideoMemory);
// Writes by the file name's extension (none: ".lbm" is added); 1 or 0.
int stdCore_SaveImage(const char* path, const stdBitmap* bitmap);
