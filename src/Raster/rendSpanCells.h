// The span-buffer path's cells: the span-draw callbacks that colour a face's
// visible spans (untextured, textured opaque through the span fillers, and
// colour-keyed through their own span loops) and write their depths. The
// cell set-ups are declared with the span-face record (rendSpanFace.h).
#pragma once
#include "Raster/rendScanline.h"
#include "Raster/rendSpanFace.h"

// Untextured cells.
void rendRasterSpanBuf_DrawSpansWireframe(rendSpanFace* spanFace);
void rendRasterSpanBuf_DrawSpansSolidUnlit(rendSpanFace* spanFace);
void rendRasterSpanBuf_DrawSpansSolidFlat(rendSpanFace* spanFace);
void rendRasterSpanBuf_DrawSpansSolidGouraud(rendSpanFace* spanFace);

// Textured cells, opaque.
void rendRasterSpanBuf_DrawSpansAffineUnlit(rendSpanFace* spanFace);
void rendRasterSpanBuf_DrawSpansAffineFlat(rendSpanFace* spanFace);
void rendRasterSpanBuf_DrawSpansAffineGouraud(rendSpanFace* spanFace);
void rendRasterSpanBuf_DrawSpansPerspUnlit(rendSpanFace* spanFace);
void rendRasterSpanBuf_DrawSpansPerspFlat(rendSpanFace* spanFace);
void rendRasterSpanBuf_DrawSpansPerspGouraud(rendSpanFace* spanFace);

// Textured cells, colour-keyed: texel 0 leaves colour and depth alone.
void rendRasterSpanBuf_DrawSpansAffineUnlitKeyed(rendSpanFace* spanFace);
void rendRasterSpanBuf_DrawSpansAffineFlatKeyed(rendSpanFace* spanFace);
void rendRasterSpanBuf_DrawSpansAffineGouraudKeyed(rendSpanFace* spanFace);
void rendRasterSpanBuf_DrawSpansPerspUnlitKeyed(rendSpanFace* spanFace);
void rendRasterSpanBuf_DrawSpansPerspFlatKeyed(rendSpanFace* spanFace);
void rendRasterSpanBuf_DrawSpansPerspGouraudKeyed(rendSpanFace* spanFace);

// Colour-keyed span loops: colour and depth of each pixel whose texel is not 0.
void rendRasterSpanBuf_Span8AffineUnlitKeyed(const rendSpan* span);
void rendRasterSpanBuf_Span8AffineFlatKeyed(const rendSpan* span);
void rendRasterSpanBuf_Span8AffineGouraudKeyed(const rendSpan* span);
void rendRasterSpanBuf_Span8PerspUnlitKeyed(const rendSpan* span);
void rendRasterSpanBuf_Span8PerspFlatKeyed(const rendSpan* span);
void rendRasterSpanBuf_Span8PerspGouraudKeyed(const rendSpan* span);
void rendRasterSpanBuf_Span16AffineUnlitKeyed(const rendSpan* span);
void rendRasterSpanBuf_Span16AffineFlatKeyed(const rendSpan* span);
void rendRasterSpanBuf_Span16AffineGouraudKeyed(const rendSpan* span);
void rendRasterSpanBuf_Span16PerspUnlitKeyed(const rendSpan* span);
void rendRasterSpanBuf_Span16PerspFlatKeyed(const rendSpan* span);
void rendRasterSpanBuf_Span16PerspGouraudKeyed(const rendSpan* span);

// Shared by the cells: bits per pixel of the current camera's colour buffer;
// a flat light level as a light row 0..63 (floored, then clamped: a level
// outside 0..63 or not a number never indexes outside the table).
int rendRasterSpanBuf_ColourDepth();
int rendRasterSpanBuf_LightRowOf(float light);
// Writes every span's depth with the writer the canvas's z shift chooses.
void rendRasterSpanBuf_WriteDepths(const rendSpanFace* spanFace);
