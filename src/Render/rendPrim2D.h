// Outlines drawn straight into a canvas's colour buffer: patterned lines with
// and without clipping, circles as polygons of line segments, rectangles and
// triangles, at 8 or 16 bits per pixel with the caller's pixel value.
#pragma once
#include <cstdint>

struct rendCanvas;

// A pattern of all ones draws a solid line; bit 31 decides the start point,
// bits 30 .. 0 the following pixels, then bit 31 again.
enum : uint32_t {
    RENDPRIM2D_SOLID = 0xffffffffu,
};

// Steps finer than this would need more than 65536 segments for one circle.
constexpr float RENDPRIM2D_MIN_CIRCLE_STEP = 360.0f / 65536.0f;

void rendPrim2D_DrawLineNoClip(rendCanvas* canvas, int x0, int y0, int x1, int y1, uint32_t color, uint32_t pattern);
int rendPrim2D_DrawLine(rendCanvas* canvas, int x0, int y0, int x1, int y1, uint32_t color, uint32_t pattern);
void rendPrim2D_DrawCircle(rendCanvas* canvas, int cx, int cy, float radius, float step, uint32_t color,
                           uint32_t pattern);
int rendPrim2D_DrawRect(rendCanvas* canvas, int x0, int y0, int x1, int y1, uint32_t color, uint32_t pattern);
int rendPrim2D_DrawTriangle(rendCanvas* canvas, int x0, int y0, int x1, int y1, int x2, int y2, uint32_t color,
                            uint32_t pattern);
