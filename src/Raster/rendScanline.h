// The span-buffer engine: draws a whole draw list at once, resolving
// visibility scanline by scanline so that every screen pixel is written once.
#pragma once

int rendScanline_Startup();
void rendScanline_Reset();
void rendScanline_DrawFaces();
void rendScanline_ResetFaceCount();
