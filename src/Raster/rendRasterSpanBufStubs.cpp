// Span-buffer cells not built yet: placeholder set-ups that prepare nothing,
// so the engine takes no face. Removed when the real cells land.
#include "Raster/rendSpanFace.h"

// Sixteen span-buffer set-up entries take a span face and a cell and write nothing into either.
// They are one wireframe form; solid, affine and perspective forms, each unlit, flat and Gouraud;
// and keyed affine and perspective forms. The flat forms also accept a light value and drop it, so
// every face passed here ends up with no fields set.
void rendRasterSpanBuf_SetupWireframe(rendSpanFace*, rendCel*) {}
void rendRasterSpanBuf_SetupSolidUnlit(rendSpanFace*, rendCel*) {}
void rendRasterSpanBuf_SetupSolidFlat(rendSpanFace*, rendCel*, float) {}
void rendRasterSpanBuf_SetupSolidGouraud(rendSpanFace*, rendCel*) {}
void rendRasterSpanBuf_SetupAffineUnlit(rendSpanFace*, rendCel*) {}
void rendRasterSpanBuf_SetupAffineFlat(rendSpanFace*, rendCel*, float) {}
void rendRasterSpanBuf_SetupAffineGouraud(rendSpanFace*, rendCel*) {}
void rendRasterSpanBuf_SetupPerspUnlit(rendSpanFace*, rendCel*) {}
void rendRasterSpanBuf_SetupPerspFlat(rendSpanFace*, rendCel*, float) {}
void rendRasterSpanBuf_SetupPerspGouraud(rendSpanFace*, rendCel*) {}
// Keyed set-ups exist only for the textured kinds; neither wireframe nor solid has a keyed form.
void rendRasterSpanBuf_SetupAffineUnlitKeyed(rendSpanFace*, rendCel*) {}
void rendRasterSpanBuf_SetupAffineFlatKeyed(rendSpanFace*, rendCel*, float) {}
void rendRasterSpanBuf_SetupAffineGouraudKeyed(rendSpanFace*, rendCel*) {}
void rendRasterSpanBuf_SetupPerspUnlitKeyed(rendSpanFace*, rendCel*) {}
void rendRasterSpanBuf_SetupPerspFlatKeyed(rendSpanFace*, rendCel*, float) {}
void rendRasterSpanBuf_SetupPerspGouraudKeyed(rendSpanFace*, rendCel*) {}
