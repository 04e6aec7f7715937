// The z-buffer software path: face drawers ("heads") that draw one draw-list
// face into the current camera's canvas against its 16-bit depth buffer, one
// per geometry, lighting, texture, blend and key combination.
#pragma once

struct rendDrawFace;
struct rendCel;

void rendRasterZBuf_DrawPoints(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawWireframe(rendDrawFace* face, rendCel* cel);

void rendRasterZBuf_DrawSolidUnlit(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawSolidUnlitBlend(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawSolidFlat(rendDrawFace* face, rendCel* cel, float light);
void rendRasterZBuf_DrawSolidFlatBlend(rendDrawFace* face, rendCel* cel, float light);
void rendRasterZBuf_DrawSolidGouraud(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawSolidGouraudBlend(rendDrawFace* face, rendCel* cel);

void rendRasterZBuf_DrawAffineUnlit(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawAffineUnlitBlend(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawAffineUnlitKeyed(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawAffineUnlitKeyedBlend(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawAffineFlat(rendDrawFace* face, rendCel* cel, float light);
void rendRasterZBuf_DrawAffineFlatBlend(rendDrawFace* face, rendCel* cel, float light);
void rendRasterZBuf_DrawAffineFlatKeyed(rendDrawFace* face, rendCel* cel, float light);
void rendRasterZBuf_DrawAffineFlatKeyedBlend(rendDrawFace* face, rendCel* cel, float light);
void rendRasterZBuf_DrawAffineGouraud(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawAffineGouraudBlend(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawAffineGouraudKeyed(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawAffineGouraudKeyedBlend(rendDrawFace* face, rendCel* cel);

void rendRasterZBuf_DrawPerspUnlit(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawPerspUnlitBlend(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawPerspUnlitKeyed(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawPerspUnlitKeyedBlend(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawPerspFlat(rendDrawFace* face, rendCel* cel, float light);
void rendRasterZBuf_DrawPerspFlatBlend(rendDrawFace* face, rendCel* cel, float light);
void rendRasterZBuf_DrawPerspFlatKeyed(rendDrawFace* face, rendCel* cel, float light);
void rendRasterZBuf_DrawPerspFlatKeyedBlend(rendDrawFace* face, rendCel* cel, float light);
void rendRasterZBuf_DrawPerspGouraud(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawPerspGouraudBlend(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawPerspGouraudKeyed(rendDrawFace* face, rendCel* cel);
void rendRasterZBuf_DrawPerspGouraudKeyedBlend(rendDrawFace* face, rendCel* cel);
