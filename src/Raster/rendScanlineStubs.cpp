// The span-buffer engine is not built yet: a placeholder that draws nothing.
#include "Raster/rendScanline.h"

int rendScanline_Startup() { return 1; }
void rendScanline_Reset() {}
void rendScanline_DrawFaces() {}
void rendScanline_ResetFaceCount() {}
