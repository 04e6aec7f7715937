// The no-z software path: face drawers ("heads") that draw one draw-list face
// straight into the current camera's canvas without a depth buffer, one per
// geometry, lighting, texture, blend and key combination.
#pragma once

struct rendDrawFace;
struct rendCel;

void rendRasterNoZ_DrawPoints(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawWireframe(rendDrawFace* face, rendCel* cel);

void rendRasterNoZ_DrawSolidUnlit(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawSolidUnlitBlend(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawSolidFlat(rendDrawFace* face, rendCel* cel, float light);
void rendRasterNoZ_DrawSolidFlatBlend(rendDrawFace* face, rendCel* cel, float light);
void rendRasterNoZ_DrawSolidGouraud(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawSolidGouraudBlend(rendDrawFace* face, rendCel* cel);

void rendRasterNoZ_DrawAffineUnlit(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawAffineUnlitBlend(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawAffineUnlitKeyed(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawAffineUnlitKeyedBlend(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawAffineFlat(rendDrawFace* face, rendCel* cel, float light);
void rendRasterNoZ_DrawAffineFlatBlend(rendDrawFace* face, rendCel* cel, float light);
void rendRasterNoZ_DrawAffineFlatKeyed(rendDrawFace* face, rendCel* cel, float light);
void rendRasterNoZ_DrawAffineFlatKeyedBlend(rendDrawFace* face, rendCel* cel, float light);
void rendRasterNoZ_DrawAffineGouraud(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawAffineGouraudBlend(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawAffineGouraudKeyed(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawAffineGouraudKeyedBlend(rendDrawFace* face, rendCel* cel);

void rendRasterNoZ_DrawPerspUnlit(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawPerspUnlitBlend(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawPerspUnlitKeyed(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawPerspUnlitKeyedBlend(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawPerspFlat(rendDrawFace* face, rendCel* cel, float light);
void rendRasterNoZ_DrawPerspFlatBlend(rendDrawFace* face, rendCel* cel, float light);
void rendRasterNoZ_DrawPerspFlatKeyed(rendDrawFace* face, rendCel* cel, float light);
void rendRasterNoZ_DrawPerspFlatKeyedBlend(rendDrawFace* face, rendCel* cel, float light);
void rendRasterNoZ_DrawPerspGouraud(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawPerspGouraudBlend(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawPerspGouraudKeyed(rendDrawFace* face, rendCel* cel);
void rendRasterNoZ_DrawPerspGouraudKeyedBlend(rendDrawFace* face, rendCel* cel);
