// No-z perspective heads not built yet.
// Placeholders until these heads are built: they draw nothing.
#include "Raster/rendRasterNoZ.h"

// Twelve no-z perspective heads, made of unlit, flat and Gouraud kinds each in plain, blend, keyed
// and keyed-blend forms, have empty bodies. The flat forms take a light value and ignore it, so a
// face routed to any of these heads leaves the canvas and every other state as they were.
void rendRasterNoZ_DrawPerspUnlit(rendDrawFace*, rendCel*) {}
void rendRasterNoZ_DrawPerspUnlitBlend(rendDrawFace*, rendCel*) {}
void rendRasterNoZ_DrawPerspUnlitKeyed(rendDrawFace*, rendCel*) {}
void rendRasterNoZ_DrawPerspUnlitKeyedBlend(rendDrawFace*, rendCel*) {}
void rendRasterNoZ_DrawPerspFlat(rendDrawFace*, rendCel*, float) {}
void rendRasterNoZ_DrawPerspFlatBlend(rendDrawFace*, rendCel*, float) {}
void rendRasterNoZ_DrawPerspFlatKeyed(rendDrawFace*, rendCel*, float) {}
void rendRasterNoZ_DrawPerspFlatKeyedBlend(rendDrawFace*, rendCel*, float) {}
void rendRasterNoZ_DrawPerspGouraud(rendDrawFace*, rendCel*) {}
void rendRasterNoZ_DrawPerspGouraudBlend(rendDrawFace*, rendCel*) {}
void rendRasterNoZ_DrawPerspGouraudKeyed(rendDrawFace*, rendCel*) {}
void rendRasterNoZ_DrawPerspGouraudKeyedBlend(rendDrawFace*, rendCel*) {}
