// Z-buffer heads not built yet.
// Placeholders until these heads are built: they draw nothing.
#include "Raster/rendRasterZBuf.h"

// Each of these heads ignores its arguments and returns at once, writing neither colour nor depth.
void rendRasterZBuf_DrawPoints(rendDrawFace*, rendCel*) {}
void rendRasterZBuf_DrawWireframe(rendDrawFace*, rendCel*) {}
void rendRasterZBuf_DrawSolidUnlit(rendDrawFace*, rendCel*) {}
void rendRasterZBuf_DrawSolidUnlitBlend(rendDrawFace*, rendCel*) {}
// The flat heads take a light value and ignore it as well.
void rendRasterZBuf_DrawSolidFlat(rendDrawFace*, rendCel*, float) {}
void rendRasterZBuf_DrawSolidFlatBlend(rendDrawFace*, rendCel*, float) {}
void rendRasterZBuf_DrawSolidGouraud(rendDrawFace*, rendCel*) {}
void rendRasterZBuf_DrawSolidGouraudBlend(rendDrawFace*, rendCel*) {}
// The affine textured heads, in all four forms, draw nothing.
void rendRasterZBuf_DrawAffineUnlit(rendDrawFace*, rendCel*) {}
void rendRasterZBuf_DrawAffineUnlitBlend(rendDrawFace*, rendCel*) {}
void rendRasterZBuf_DrawAffineUnlitKeyed(rendDrawFace*, rendCel*) {}
void rendRasterZBuf_DrawAffineUnlitKeyedBlend(rendDrawFace*, rendCel*) {}
void rendRasterZBuf_DrawAffineFlat(rendDrawFace*, rendCel*, float) {}
void rendRasterZBuf_DrawAffineFlatBlend(rendDrawFace*, rendCel*, float) {}
void rendRasterZBuf_DrawAffineFlatKeyed(rendDrawFace*, rendCel*, float) {}
void rendRasterZBuf_DrawAffineFlatKeyedBlend(rendDrawFace*, rendCel*, float) {}
void rendRasterZBuf_DrawAffineGouraud(rendDrawFace*, rendCel*) {}
void rendRasterZBuf_DrawAffineGouraudBlend(rendDrawFace*, rendCel*) {}
void rendRasterZBuf_DrawAffineGouraudKeyed(rendDrawFace*, rendCel*) {}
void rendRasterZBuf_DrawAffineGouraudKeyedBlend(rendDrawFace*, rendCel*) {}
// The perspective heads here, unlit, flat and gouraud in all forms, likewise write no pixel and
// read no face state.
void rendRasterZBuf_DrawPerspUnlit(rendDrawFace*, rendCel*) {}
void rendRasterZBuf_DrawPerspUnlitBlend(rendDrawFace*, rendCel*) {}
void rendRasterZBuf_DrawPerspUnlitKeyed(rendDrawFace*, rendCel*) {}
void rendRasterZBuf_DrawPerspUnlitKeyedBlend(rendDrawFace*, rendCel*) {}
void rendRasterZBuf_DrawPerspFlat(rendDrawFace*, rendCel*, float) {}
void rendRasterZBuf_DrawPerspFlatBlend(rendDrawFace*, rendCel*, float) {}
void rendRasterZBuf_DrawPerspFlatKeyed(rendDrawFace*, rendCel*, float) {}
void rendRasterZBuf_DrawPerspFlatKeyedBlend(rendDrawFace*, rendCel*, float) {}
// A caller gets no result or status from any of these heads, so nothing here reports that a face
// went undrawn.
void rendRasterZBuf_DrawPerspGouraud(rendDrawFace*, rendCel*) {}
void rendRasterZBuf_DrawPerspGouraudBlend(rendDrawFace*, rendCel*) {}
void rendRasterZBuf_DrawPerspGouraudKeyed(rendDrawFace*, rendCel*) {}
void rendRasterZBuf_DrawPerspGouraudKeyedBlend(rendDrawFace*, rendCel*) {}
