// Patterned lines, circles, rectangles and triangles (see rendPrim2D.h).
#include "Render/rendPrim2D.h"

#include <cmath>
#include <cstdlib>

#include "General/stdMath.h"
#include "Platform/platFpu.h"
#include "Render/rendCanvas.h"
#include "Render/rendClip.h"

namespace {

// Lines reach here already clipped; the buffer test only keeps a line given
// wrong ends from writing outside the colour buffer.
void rendPrim2D_PutPixel(const tVBuffer* buffer, int64_t x, int64_t y, uint32_t color)
{
    const stdVBufferFormat& f = buffer->format;
    if (x < 0 || y < 0 || x >= f.width || y >= f.height)
        return;
    if (f.colorFormat.bpp == 8)
        buffer->pixels[y * f.pitch + x] = static_cast<uint8_t>(color);
    else
        reinterpret_cast<uint16_t*>(buffer->pixels)[y * f.pitchInPixels + x] = static_cast<uint16_t>(color);
}

bool rendPrim2D_PatternBit(uint32_t pattern, int64_t stepIndex)
{
    return (pattern >> (31 - (stepIndex & 31))) & 1u;
}

} // namespace

void rendPrim2D_DrawLineNoClip(rendCanvas* canvas, int x0, int y0, int x1, int y1, uint32_t color, uint32_t pattern)
{
    const tVBuffer* buffer = canvas->colorBuffer;
    if (!buffer || !buffer->pixels)
        return;
    const int64_t dx = static_cast<int64_t>(x1) - x0, dy = static_cast<int64_t>(y1) - y0;
    const int64_t sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    // e = dy (x - x0) - dx (y - y0): how far the current pixel is off the true line.
    int64_t e = 0;
    int64_t x = x0, y = y0;
    if (rendPrim2D_PatternBit(pattern, 0))
        rendPrim2D_PutPixel(buffer, x, y, color);
    const int64_t steps = std::llabs(dx) + std::llabs(dy);
    for (int64_t step = 1; step <= steps && (x != x1 || y != y1); step++) {
        const int64_t eX = e + sx * dy, eY = e - sy * dx;
        if (std::llabs(eX) < std::llabs(eY)) {
            x += sx;
            e = eX;
        } else {
            y += sy;
            e = eY;
        }
        if (rendPrim2D_PatternBit(pattern, step))
            rendPrim2D_PutPixel(buffer, x, y, color);
    }
}

int rendPrim2D_DrawLine(rendCanvas* canvas, int x0, int y0, int x1, int y1, uint32_t color, uint32_t pattern)
{
    if (!rendClip_Line2D(canvas, &x0, &y0, &x1, &y1))
        return 0;
    rendPrim2D_DrawLineNoClip(canvas, x0, y0, x1, y1, color, pattern);
    return 1;
}

void rendPrim2D_DrawCircle(rendCanvas* canvas, int cx, int cy, float radius, float step, uint32_t color,
                           uint32_t pattern)
{
    // A step of zero, a negative or a non-number step never reaches 360
    // degrees; a vanishing one would take practically forever.
    if (!(step >= RENDPRIM2D_MIN_CIRCLE_STEP))
        return;
    // Far beyond any canvas (or not a number): nothing of it can be seen.
    if (!(std::fabs(radius) < 1.0e8f))
        return;
    const int r = platFpu_Truncate(radius + 0.5f);
    if (cx + r < canvas->clipX0 || cx - r > canvas->clipX1 || cy + r < canvas->clipY0 || cy - r > canvas->clipY1)
        return;

    float sine, cosine;
    stdMath_SinCos(0.0f, &sine, &cosine);
    int prevX = cx + platFpu_Truncate(radius * cosine + 0.5f);
    int prevY = cy + platFpu_Truncate(radius * sine + 0.5f);
    for (int k = 1;; k++) {
        const float angle = static_cast<float>(k) * step;
        if (!(angle <= 360.0f))
            break;
        stdMath_SinCos(angle, &sine, &cosine);
        const int x = cx + platFpu_Truncate(radius * cosine + 0.5f);
        const int y = cy + platFpu_Truncate(radius * sine + 0.5f);
        rendPrim2D_DrawLine(canvas, prevX, prevY, x, y, color, pattern);
        prevX = x;
        prevY = y;
    }
}

int rendPrim2D_DrawRect(rendCanvas* canvas, int x0, int y0, int x1, int y1, uint32_t color, uint32_t pattern)
{
    rendPrim2D_DrawLine(canvas, x0, y0, x1, y0, color, pattern);
    rendPrim2D_DrawLine(canvas, x1, y0, x1, y1, color, pattern);
    rendPrim2D_DrawLine(canvas, x0, y0, x0, y1, color, pattern);
    return rendPrim2D_DrawLine(canvas, x0, y1, x1, y1, color, pattern);
}

int rendPrim2D_DrawTriangle(rendCanvas* canvas, int x0, int y0, int x1, int y1, int x2, int y2, uint32_t color,
                            uint32_t pattern)
{
    rendPrim2D_DrawLine(canvas, x0, y0, x1, y1, color, pattern);
    rendPrim2D_DrawLine(canvas, x1, y1, x2, y2, color, pattern);
    return rendPrim2D_DrawLine(canvas, x2, y2, x0, y0, color, pattern);
}
