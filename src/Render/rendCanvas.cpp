// The surface a camera draws into (see rendCanvas.h).
#include "Render/rendCanvas.h"

#include <algorithm>

#include "General/stdCore.h"
#include "Render/rendCore.h"

namespace {

stdPlatformHooks* rendCanvas_Hooks() { return rendCore_pPlatform ? rendCore_pPlatform : stdPlatform_pHS; }

// The largest pixel coordinates drawing may touch: inside the colour buffer,
// inside the z-buffer when there is one, and inside the area the reciprocal
// tables and the span buffer cover.
void rendCanvas_DrawableLimits(const tVBuffer* colorBuffer, const tVBuffer* zBuffer, int* maxX, int* maxY)
{
    int width = colorBuffer ? colorBuffer->format.width : 0;
    int height = colorBuffer ? colorBuffer->format.height : 0;
    if (zBuffer) {
        width = std::min(width, static_cast<int>(zBuffer->format.width));
        height = std::min(height, static_cast<int>(zBuffer->format.height));
    }
    *maxX = std::min(width, static_cast<int>(RENDCANVAS_MAX_WIDTH)) - 1;
    *maxY = std::min(height, static_cast<int>(RENDCANVAS_MAX_HEIGHT)) - 1;
}

int rendCanvas_Limit(int value, int maxValue)
{
    return std::clamp(value, 0, std::max(maxValue, 0));
}

} // namespace

rendCanvas* rendCanvas_New(int flags, tVBuffer* colorBuffer, tVBuffer* zBuffer, int x0, int y0, int x1, int y1,
                           int zShift)
{
    rendCanvas* canvas = static_cast<rendCanvas*>(rendCanvas_Hooks()->alloc(sizeof(rendCanvas)));
    if (!canvas)
        return nullptr;
    rendCanvas_Init(canvas, flags, colorBuffer, zBuffer, x0, y0, x1, y1, zShift);
    return canvas;
}

int rendCanvas_Init(rendCanvas* canvas, int flags, tVBuffer* colorBuffer, tVBuffer* zBuffer, int x0, int y0, int x1,
                    int y1, int zShift)
{
    canvas->flags = flags;
    canvas->colorBuffer = colorBuffer;
    canvas->zBuffer = zBuffer;
    canvas->zShift = zShift;

    int maxX, maxY;
    rendCanvas_DrawableLimits(colorBuffer, zBuffer, &maxX, &maxY);
    if (!(flags & RENDCANVAS_HAS_RECT)) {
        x0 = 0;
        y0 = 0;
        x1 = colorBuffer ? colorBuffer->format.width - 1 : -1;
        y1 = colorBuffer ? colorBuffer->format.height - 1 : -1;
    }
    // A rectangle reaching past the buffers (or past what the software paths
    // can draw) would let every drawer write outside them: keep it inside.
    const int cx0 = rendCanvas_Limit(x0, maxX), cy0 = rendCanvas_Limit(y0, maxY);
    const int cx1 = rendCanvas_Limit(x1, maxX), cy1 = rendCanvas_Limit(y1, maxY);
    if (cx0 != x0 || cy0 != y0 || cx1 != x1 || cy1 != y1)
        STD_WARNING("canvas rectangle %d,%d-%d,%d limited to %d,%d-%d,%d", x0, y0, x1, y1, cx0, cy0, cx1, cy1);
    canvas->clipX0 = cx0;
    canvas->clipY0 = cy0;
    canvas->clipX1 = cx1;
    canvas->clipY1 = cy1;

    canvas->centerX = static_cast<float>(cx0 + (cx1 - cx0 + 1) * 0.5);
    canvas->centerY = static_cast<float>(cy0 + (cy1 - cy0 + 1) * 0.5);
    return 1;
}

void rendCanvas_Free(rendCanvas* canvas)
{
    if (canvas)
        rendCanvas_Hooks()->free(canvas);
}
