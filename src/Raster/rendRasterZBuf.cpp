// The z-buffer path's shared frame: per-face state, 1/depth per vertex, texture
// set-ups (mip level, texel biases, perspective gradients), side walking with
// depth, row coverage with the 16-bit depth test, and the untextured heads.
#include "Raster/rendRasterZBuf.h"

#include <cmath>
#include <cstring>

#include "General/stdCore.h"
#include "Raster/rendFillZBuf.h"
#include "Raster/rendRasterCommon.h"
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Render/rendColormap.h"
#include "Render/rendCore.h"
#include "Render/rendDrawList.h"
#include "Render/rendMaterial.h"
#include "Render/rendRasterTables.h"

// Rasterises one polygon face at a time into the current camera's canvas, using a 16-bit depth
// test. A head checks the colour depth and its tables, copies the face into the shared face state
// through LoadFace, computes 1/depth per vertex and, for textured cells, sets texel biases,
// gradients and the mip level. WalkFace then follows the left and right sides down from the top
// vertex through the NextSide callbacks and calls one row routine per scanline. Each row clips to
// both buffers, derives start values and per-pixel steps for depth, texture and light from the two
// edges, and writes only pixels whose depth value beats the stored one. Because the face state is
// a single global, calls must not overlap.
rendZBufFaceState rendRasterZBuf_faceState;
// Set by the plain affine heads to the row routine they picked; blend and keyed heads leave it as
// it was.
rendRasterZBuf_SpanFillFn rendRasterZBuf_pSpanFill = nullptr;

namespace {

// Short alias for the shared face state that every routine below reads and writes.
rendZBufFaceState& fs = rendRasterZBuf_faceState;

// No current camera gives no canvas, and each buffer accessor then returns null, which makes the
// heads draw nothing.
rendCanvas* rendRasterZBuf_Canvas() { return rendCamera_pCurrent ? rendCamera_pCurrent->canvas : nullptr; }

tVBuffer* rendRasterZBuf_ColorBuffer()
{
    rendCanvas* canvas = rendRasterZBuf_Canvas();
    return canvas ? canvas->colorBuffer : nullptr;
}

tVBuffer* rendRasterZBuf_ZBuffer()
{
    rendCanvas* canvas = rendRasterZBuf_Canvas();
    return canvas ? canvas->zBuffer : nullptr;
}

// fs.nVerts is the vertex count of the face loaded last, so LoadFace must run before any wrap.
int rendRasterZBuf_Wrap(int index, int dir) { return rendRaster_Wrap(index, dir, fs.nVerts); }

// The largest w whose stored depth does not wrap: (floor(w x 65536) >> zShift)
// must stay below 65536 (and the 16.16 value inside 32 bits). A vertex nearer
// than that is drawn at the nearest depth the buffer can hold.
float rendRasterZBuf_MaxInvZ()
{
    // zShift is capped at 15 so that w x 65536 stays under 2^31: 2^15 x 1023/1024 = 32736, and
    // 32736 x 65536 = 2145386496.
    int shift = fs.zShift < 15 ? fs.zShift : 15;
    // Example: zShift 6 gives 64 x 1023/1024 = 63.9375, and floor(63.9375 x 65536) >> 6 = 65472,
    // just below 65536.
    return std::ldexp(1.0f, shift) * (1.0f - 1.0f / 1024.0f);
}

// w = 1 / depth, or false when it is not a finite number.
bool rendRasterZBuf_InvZ(float depth, float wMax, float* w)
{
    // A zero depth gives an infinity and a NaN depth gives NaN, and both reject the face. A
    // negative reciprocal clamps to 0, the farthest value, and anything above wMax clamps to wMax.
    float v = 1.0f / depth;
    if (!std::isfinite(v))
        return false;
    if (v < 0.0f)
        v = 0.0f;
    if (v > wMax)
        v = wMax;
    *w = v;
    return true;
}

// Checks count floats spaced stride apart; a count of 0 passes.
bool rendRasterZBuf_AllFinite(const float* values, int count, int stride)
{
    for (int i = 0; i < count; i++) {
        if (!std::isfinite(values[i * stride]))
            return false;
    }
    return true;
}

void rendRasterZBuf_StepEdge(rendWalkEdge* e, int stepMask)
{
    // x steps on every call, while the other quantities step only when the mask names them, so an
    // edge never advances fields its NextSide did not load.
    e->x = (int32_t)rendRaster_Add(e->x, e->xStep);
    if (stepMask & RENDRASTERZBUF_STEP_DEPTH)
        e->invZ += e->invZStep;
    if (stepMask & RENDRASTERZBUF_STEP_TEX) {
        e->u = (int32_t)rendRaster_Add(e->u, e->uStep);
        e->v = (int32_t)rendRaster_Add(e->v, e->vStep);
    }
    if (stepMask & RENDRASTERZBUF_STEP_LIGHT)
        e->light = (int32_t)rendRaster_Add(e->light, e->lightStep);
    // Perspective stepping also needs 1/depth. It is stepped here only when the depth bit has not
    // already done so, so a mask carrying both bits steps invZ once.
    if (stepMask & RENDRASTERZBUF_STEP_PERSP) {
        if (!(stepMask & RENDRASTERZBUF_STEP_DEPTH))
            e->invZ += e->invZStep;
        e->uOverZ += e->uOverZStep;
        e->vOverZ += e->vOverZStep;
    }
    // y advances on every call, and RowStart uses the left edge's y as the row to draw.
    e->y++;
}

// The three vertices the gradients come from. Unlike the no-z path there is
// no test of next's whole-pixel distances before the line test.
void rendRasterZBuf_GradientVertices(int* pa, int* pb, int* pc)
{
    // A triangle's own three vertices are the reference triangle.
    if (fs.nVerts == 3) {
        *pa = 0;
        *pb = 1;
        *pc = 2;
        return;
    }
    const rendVector3* vt = fs.pVerts;
    int top = fs.topVertex;
    int bottom = fs.bottomVertex;
    int next = rendRasterZBuf_Wrap(top, +1);
    int prev = rendRasterZBuf_Wrap(top, -1);
    int dir;
    // When top's next neighbour is the bottom vertex, the chain through next holds no middle
    // vertex, so the search runs the other way; the same holds the other way round.
    if (next == bottom) {
        dir = -1;
    } else if (prev == bottom) {
        dir = +1;
    } else {
        double dxAB = (double)vt[bottom].x - vt[top].x;
        // onLine is the y of the top-bottom line at next's x. Example: top (0,0), bottom (10,10),
        // next (5,2) gives onLine 5, and |2 - 5| = 3 >= 1 picks dir +1.
        double onLine = (double)vt[top].y + ((double)vt[next].x - vt[top].x) * ((double)vt[bottom].y - vt[top].y) / dxAB;
        // A vertical A-B gives an infinite or NaN distance: the comparison
        // decides, nothing is converted.
        dir = std::fabs((double)vt[next].y - onLine) >= 1.0 ? +1 : -1;
    }
    // Neither neighbour is B: C starts as next. Otherwise the first candidate.
    int c = (next != bottom && prev != bottom) ? next : rendRasterZBuf_Wrap(top, dir);
    // mid is halfway between the top and bottom x values; the third vertex is the one lying
    // farthest from it in x.
    double mid = ((double)vt[top].x + (double)vt[bottom].x) * 0.5;
    double best = 0.0;
    // Walks from the top toward the bottom in dir. Only a strictly larger distance replaces c, so
    // ties keep the earlier vertex, and if no vertex lies off mid, c keeps its starting value.
    for (int i = rendRasterZBuf_Wrap(top, dir); i != bottom && i != top; i = rendRasterZBuf_Wrap(i, dir)) {
        double d = std::fabs((double)vt[i].x - mid);
        if (d > best) {
            best = d;
            c = i;
        }
    }
    *pa = top;
    *pb = bottom;
    *pc = c;
}

void rendRasterZBuf_ChooseMipLevel(float minDepth)
{
    // maxMipLevel 0 means the texture has one level, so level 0 is the only choice.
    if (fs.maxMipLevel <= 0) {
        fs.mipLevel = 0;
        return;
    }
    // s grows with the face's nearest depth, so nearer faces get finer levels.
    float s = rendCamera_GetMipScale() * minDepth;
    const float* dist = rendCore_mipmapDistances;
    if (fs.maxMipLevel == 1) {
        // With two levels only the second distance decides.
        fs.mipLevel = s > dist[1] ? 1 : 0;
        return;
    }
    int level = 0;
    // The level rises while s passes each distance, stopping at maxMipLevel and never above 3, so
    // only dist[0] to dist[2] are read. Example: maxMipLevel 3 with dist[0] < s <= dist[1] gives
    // level 1.
    while (level < fs.maxMipLevel && level < 3 && s > dist[level])
        level++;
    fs.mipLevel = level;
}

} // namespace

// ---------------------------------------------------------------------------
// Shared head frame

int rendRasterZBuf_ColorDepth()
{
    tVBuffer* color = rendRasterZBuf_ColorBuffer();
    tVBuffer* z = rendRasterZBuf_ZBuffer();
    // Without both buffers and their pixel memory the head has nowhere to test or write.
    if (!color || !color->pixels || !z || !z->pixels)
        return 0;
    int bpp = color->format.colorFormat.bpp;
    // Any depth other than 8 or 16 bits returns 0, and the head draws nothing.
    return (bpp == 8 || bpp == 16) ? bpp : 0;
}

int rendRasterZBuf_LoadFace(const rendDrawFace* face, const rendCel* cel, int textured)
{
    // A count of 0 from the shared helper rejects the face before any state is touched.
    int n = rendRaster_FaceVertexCount(face, RENDRASTERZBUF_MAX_VERTS);
    if (!n)
        return 0;
    const rendCanvas* canvas = rendRasterZBuf_Canvas();
    // zShift is used later as a shift count, so values outside 0 to 31 are refused.
    if (!canvas || canvas->zShift < 0 || canvas->zShift > 31)
        return 0;
    // Rows are stepped through the 65536/n tables; and 1/depth only fits the
    // 16-bit depth down to the nearest near plane a camera accepts.
    STD_ASSERT(canvas->clipX1 < RENDCANVAS_MAX_WIDTH && canvas->clipY1 < RENDCANVAS_MAX_HEIGHT);
    STD_ASSERT(canvas->clipX0 >= 0 && canvas->clipY0 >= 0);
    STD_ASSERT(!rendCamera_pCurrent->frustum || rendCamera_pCurrent->frustum->nearDist >= RENDCAMERA_MIN_NEAR);
    // Copied before the face, because MaxInvZ and the depth values read it from fs.
    fs.zShift = canvas->zShift;
    rendRaster_CopyFace(fs, face, n);
    if (textured) {
        // A textured head needs the cel's texture and per-vertex texture coordinates; a missing
        // one of these rejects the face.
        if (!cel || !cel->texture || !face->aTexVertices)
            return 0;
        // Reads 2n consecutive floats from the first vertex's x, which covers every u and v when
        // the texture vertices are packed as x, y pairs.
        if (!rendRasterZBuf_AllFinite(&face->aTexVertices[0].x, 2 * n, 1))
            return 0;
        // maxMipLevel = mips - 1 keeps every level that ChooseMipLevel can pick inside the
        // texture's own levels.
        int mips = cel->texture->numMips;
        if (mips < 1 || mips > RENDMATERIAL_MAX_MIPS)
            return 0;
        fs.maxMipLevel = mips - 1;
    }
    rendRaster_SetWalkDirs(fs, face->winding);
    return 1;
}

// Must follow LoadFace, which sets nVerts, pVerts and zShift. A single vertex whose reciprocal is
// not finite rejects the whole face.
int rendRasterZBuf_LoadInvZ()
{
    float wMax = rendRasterZBuf_MaxInvZ();
    for (int i = 0; i < fs.nVerts; i++) {
        if (!rendRasterZBuf_InvZ(fs.pVerts[i].z, wMax, &fs.invZ[i]))
            return 0;
    }
    return 1;
}

int rendRasterZBuf_LightsUsable(const rendDrawFace* face)
{
    // A null intensity array or any non-finite intensity makes a Gouraud head draw nothing.
    return face->aIntensities && rendRasterZBuf_AllFinite(face->aIntensities, fs.nVerts, 1);
}

static_assert((int)RENDRASTERZBUF_UNLIT == (int)RENDRASTERNOZ_UNLIT &&
                  (int)RENDRASTERZBUF_FLAT == (int)RENDRASTERNOZ_FLAT &&
                  (int)RENDRASTERZBUF_GOURAUD == (int)RENDRASTERNOZ_GOURAUD,
              "the light-row loads number the light kinds as the no-z path does");

int rendRasterZBuf_LoadTexLightRows(const rendDrawFace* face, int bpp, int kind, int blend, float light)
{
    // kind is passed through unchanged; the static_assert above is what lets the shared loader
    // read it as a no-z light kind.
    return rendRaster_LoadTexLightRows(fs, face, bpp, kind, blend, light);
}

int rendRasterZBuf_LoadTexLevel(const rendCel* cel)
{
    // ChooseMipLevel has to have run first; this check keeps the level index within the texture's
    // levels.
    if (fs.mipLevel < 0 || fs.mipLevel >= cel->texture->numMips)
        return 0;
    return rendRaster_LoadTexLevel(fs, cel->texture);
}

rendRasterZBuf_SpanFillFn rendRasterZBuf_ChooseFiller(const rendRasterZBuf_SpanFillFn members[7])
{
    // The texture pitch alone selects one of the seven fillers.
    return members[rendRaster_FillerIndex(fs.texPitch)];
}

// ---------------------------------------------------------------------------
// Texture set-ups

int rendRasterZBuf_SetupTexAffine(float minDepth)
{
    // Affine texturing still needs w for the depth test, so 1/depth is loaded first.
    if (!rendRasterZBuf_LoadInvZ())
        return 0;
    int a, b, c;
    rendRasterZBuf_GradientVertices(&a, &b, &c);
    // The plane through the three reference vertices turns per-vertex u and v into screen-space
    // gradients in x and y.
    rendRaster_Plane pl = rendRaster_MakePlane(fs.pVerts, a, b, c);
    const rendVector2* tv = fs.pTexVerts;
    double dudx, dudy, dvdx, dvdy;
    pl.Gradient(tv[a].x, tv[b].x, tv[c].x, &dudx, &dudy);
    pl.Gradient(tv[a].y, tv[b].y, tv[c].y, &dvdx, &dvdy);
    // The gradients only pick the biases; of a collinear reference triangle
    // they are not finite and the comparisons fall to 0x7fff.
    fs.uBias = rendRaster_Bias(dudx, dudy);
    fs.vBias = rendRaster_Bias(dvdx, dvdy);
    rendRasterZBuf_ChooseMipLevel(minDepth);
    return 1;
}

int rendRasterZBuf_SetupTexPersp(float minDepth)
{
    const rendVector2* tv = fs.pTexVerts;
    if (!rendRasterZBuf_LoadInvZ())
        return 0;
    for (int i = 0; i < fs.nVerts; i++) {
        // u/z and v/z vary linearly across the screen where u and v do not, so these products, not
        // u and v, are what get interpolated.
        fs.uOverZ[i] = tv[i].x * fs.invZ[i];
        fs.vOverZ[i] = tv[i].y * fs.invZ[i];
        if (!std::isfinite(fs.uOverZ[i]) || !std::isfinite(fs.vOverZ[i]))
            return 0;
    }
    int a, b, c;
    rendRasterZBuf_GradientVertices(&a, &b, &c);
    rendRaster_Plane pl = rendRaster_MakePlane(fs.pVerts, a, b, c);
    // A reference triangle whose gradients cannot be formed rejects the face.
    if (!rendRaster_PerspGradients(fs, pl, a, b, c))
        return 0;
    // d(1/z)/dx as 16.16 fixed point, truncated toward zero: 0.001 gives 65.536, truncated to 65.
    // A value outside the int32 range, or NaN (which fails both comparisons), rejects the face.
    double step = std::trunc((double)fs.dInvZdX * 65536.0);
    if (!(step >= -2147483648.0 && step < 2147483648.0))
        return 0;
    fs.dInvZdXFixed = (int32_t)step;
    rendRaster_PerspBiases(fs, a);
    rendRasterZBuf_ChooseMipLevel(minDepth);
    return 1;
}

// ---------------------------------------------------------------------------
// Side walking

int rendRasterZBuf_NextSide(rendWalkEdge* edge, int dir, int stepMask)
{
    const rendVector3* vt = fs.pVerts;
    int cur = edge->endVertex;
    if (cur == fs.bottomVertex)
        return 1;
    int next;
    int32_t ys;
    // Skips sides that cross no pixel row, where both ends have the same ceil(y). Example: y 2.3
    // to 2.9 ceil to 3 and 3, so rowsLeft is 0 and the walk moves on to the next vertex.
    for (;;) {
        next = rendRasterZBuf_Wrap(cur, dir);
        // The first row drawn is the first whole row at or below the vertex's y.
        ys = rendRaster_CeilInt(vt[cur].y);
        edge->y = ys;
        edge->rowsLeft = rendRaster_CeilInt(vt[next].y) - ys;
        if (edge->rowsLeft > 0)
            break;
        cur = next;
        if (cur == fs.bottomVertex) {
            edge->endVertex = cur;
            return 1;
        }
    }
    if (edge->rowsLeft == 1) {
        // A one-row side starts at its top vertex's own values.
        edge->x = rendRaster_FloorInt((double)vt[cur].x * 65536.0);
        if (stepMask & RENDRASTERZBUF_STEP_DEPTH)
            edge->invZ = fs.invZ[cur];
        if (stepMask & RENDRASTERZBUF_STEP_TEX) {
            edge->u = rendRaster_FloorInt((double)fs.pTexVerts[cur].x * 65536.0);
            edge->v = rendRaster_FloorInt((double)fs.pTexVerts[cur].y * 65536.0);
        }
        if (stepMask & RENDRASTERZBUF_STEP_LIGHT)
            edge->light = rendRaster_FloorInt((double)fs.pLights[cur] * 65536.0);
    } else {
        // pre is the gap from the vertex down to the first row, and every value starts advanced by
        // pre rows. Example: (x 10, y 2.25) to (x 20, y 6.25) gives r 0.25, 2.5 per row, ys 3, pre
        // 0.75 and 4 rows; x starts at 11.875 (778240) with step 163840.
        double pre = (double)ys - (double)vt[cur].y;
        double r = 1.0 / ((double)vt[next].y - (double)vt[cur].y);
        auto interpolate = [&](double q0, double q1, int32_t* value, int32_t* step) {
            double d = (q1 - q0) * r;
            *step = rendRaster_FloorInt(d * 65536.0);
            *value = rendRaster_FloorInt((d * pre + q0) * 65536.0);
        };
        interpolate(vt[cur].x, vt[next].x, &edge->x, &edge->xStep);
        if (stepMask & RENDRASTERZBUF_STEP_DEPTH) {
            // Depth stays in float along the side; it becomes fixed point only per row.
            double d = ((double)fs.invZ[next] - fs.invZ[cur]) * r;
            edge->invZStep = (float)d;
            edge->invZ = (float)(d * pre + fs.invZ[cur]);
        }
        if (stepMask & RENDRASTERZBUF_STEP_TEX) {
            interpolate(fs.pTexVerts[cur].x, fs.pTexVerts[next].x, &edge->u, &edge->uStep);
            interpolate(fs.pTexVerts[cur].y, fs.pTexVerts[next].y, &edge->v, &edge->vStep);
        }
        if (stepMask & RENDRASTERZBUF_STEP_LIGHT)
            interpolate(fs.pLights[cur], fs.pLights[next], &edge->light, &edge->lightStep);
    }
    // The side's far vertex becomes the start of the next call.
    edge->endVertex = next;
    return 0;
}

void rendRasterZBuf_WalkFace(rendRasterZBuf_NextSideFn nextLeft, rendRasterZBuf_NextSideFn nextRight,
                             rendRasterZBuf_SpanFillFn fill, int leftStepMask, int rightStepMask)
{
    // Each step lambda captures its side's mask, and that mask must match the one that side's
    // NextSide loaded with, or the edges step fields they never set.
    rendRaster_WalkFace(
        fs.topVertex, nextLeft, nextRight, fill,
        [leftStepMask](rendWalkEdge* e) { rendRasterZBuf_StepEdge(e, leftStepMask); },
        [rightStepMask](rendWalkEdge* e) { rendRasterZBuf_StepEdge(e, rightStepMask); });
}

namespace {
// Step masks for the side walkers. Each one is also passed to WalkFace with the matching NextSide
// pair, so loading and stepping name the same fields.
constexpr int RENDRASTERZBUF_SOLID = RENDRASTERZBUF_STEP_DEPTH;
constexpr int RENDRASTERZBUF_SOLID_GOURAUD = RENDRASTERZBUF_STEP_DEPTH | RENDRASTERZBUF_STEP_LIGHT;
constexpr int RENDRASTERZBUF_AFFINE = RENDRASTERZBUF_STEP_DEPTH | RENDRASTERZBUF_STEP_TEX;
constexpr int RENDRASTERZBUF_AFFINE_GOURAUD =
    RENDRASTERZBUF_STEP_DEPTH | RENDRASTERZBUF_STEP_TEX | RENDRASTERZBUF_STEP_LIGHT;
} // namespace

int rendRasterZBuf_SolidUnlitNextLeft(rendWalkEdge* e)
{
    return rendRasterZBuf_NextSide(e, fs.leftDir, RENDRASTERZBUF_SOLID);
}
int rendRasterZBuf_SolidUnlitNextRight(rendWalkEdge* e)
{
    return rendRasterZBuf_NextSide(e, fs.rightDir, RENDRASTERZBUF_SOLID);
}
// Flat light is one value for the whole face, so flat sides walk exactly what unlit sides walk.
int rendRasterZBuf_SolidFlatNextLeft(rendWalkEdge* e) { return rendRasterZBuf_SolidUnlitNextLeft(e); }
int rendRasterZBuf_SolidFlatNextRight(rendWalkEdge* e) { return rendRasterZBuf_SolidUnlitNextRight(e); }
int rendRasterZBuf_SolidGouraudNextLeft(rendWalkEdge* e)
{
    return rendRasterZBuf_NextSide(e, fs.leftDir, RENDRASTERZBUF_SOLID_GOURAUD);
}
int rendRasterZBuf_SolidGouraudNextRight(rendWalkEdge* e)
{
    return rendRasterZBuf_NextSide(e, fs.rightDir, RENDRASTERZBUF_SOLID_GOURAUD);
}
int rendRasterZBuf_AffineUnlitNextLeft(rendWalkEdge* e)
{
    return rendRasterZBuf_NextSide(e, fs.leftDir, RENDRASTERZBUF_AFFINE);
}
int rendRasterZBuf_AffineUnlitNextRight(rendWalkEdge* e)
{
    return rendRasterZBuf_NextSide(e, fs.rightDir, RENDRASTERZBUF_AFFINE);
}
int rendRasterZBuf_AffineGouraudNextLeft(rendWalkEdge* e)
{
    return rendRasterZBuf_NextSide(e, fs.leftDir, RENDRASTERZBUF_AFFINE_GOURAUD);
}
int rendRasterZBuf_AffineGouraudNextRight(rendWalkEdge* e)
{
    return rendRasterZBuf_NextSide(e, fs.rightDir, RENDRASTERZBUF_AFFINE_GOURAUD);
}

// ---------------------------------------------------------------------------
// One row

int rendRasterZBuf_RowStart(const rendWalkEdge* left, const rendWalkEdge* right, int bytesPerPixel,
                            rendZBufSpan* s)
{
    int32_t first = rendRasterNoZ_FirstPixel(left->x);
    int32_t end = rendRasterNoZ_FirstPixel(right->x);
    // end is exclusive, so end <= first means the row covers no pixel.
    if (end <= first)
        return 0;
    tVBuffer* color = rendRasterZBuf_ColorBuffer();
    tVBuffer* zbuf = rendRasterZBuf_ZBuffer();
    if (!color || !color->pixels || !zbuf || !zbuf->pixels)
        return 0;
    // The drawable area is the smaller of the two buffers, capped at the canvas maxima, so neither
    // buffer is indexed past its size.
    int32_t width = color->format.width;
    if (zbuf->format.width < width)
        width = zbuf->format.width;
    if (width > RENDCANVAS_MAX_WIDTH)
        width = RENDCANVAS_MAX_WIDTH;
    int32_t height = color->format.height;
    if (zbuf->format.height < height)
        height = zbuf->format.height;
    if (height > RENDCANVAS_MAX_HEIGHT)
        height = RENDCANVAS_MAX_HEIGHT;
    int32_t y = left->y;
    if (y < 0 || y >= height)
        return 0;
    // Clipping changes only which pixels get written; n and pre stay unclipped, so steps and start
    // values match those of the whole row.
    int32_t c0 = first < 0 ? 0 : first;
    int32_t c1 = end > width ? width : end;
    if (c1 <= c0)
        return 0;
    s->x0 = first;
    s->n = end - first;
    // pre is the 16.16 distance from the left edge to the first pixel. Example: if first is 11 and
    // the left x is 10.25 (671744), pre = 720896 - 671744 = 49152, three quarters of a pixel.
    s->pre = (int32_t)((int64_t)first * 65536 - left->x);
    // skip counts the pixels cut off on the left, which the rows add to their start values before
    // the loop.
    s->skip = c0 - first;
    s->count = c1 - c0;
    int32_t pitch = color->format.pitch;
    // In 16-bit mode the pitch is in bytes, halved to pixels, then doubled back to a byte offset.
    if (bytesPerPixel == 2)
        s->pColor = color->pixels + 2 * ((intptr_t)y * (pitch / 2) + c0);
    else
        s->pColor = color->pixels + (intptr_t)y * pitch + c0;
    // The depth buffer holds 2 bytes per pixel, and its own pitch is used, since it may differ
    // from the colour buffer's.
    s->pZ = (uint16_t*)(zbuf->pixels + (intptr_t)y * zbuf->format.pitch + 2 * (intptr_t)c0);
    return 1;
}

int32_t rendRasterZBuf_Recip16(int32_t n)
{
    // Example: n 4 gives 65536 / 4 = 16384. n <= 0 is treated as n = 1 and gives 65536.
    if (n > 0 && n < RENDRASTERTABLES_SIZE)
        return rendRasterTables_aRecip16[n];
    return n > 0 ? 65536 / n : 65536;
}

float rendRasterZBuf_RecipF(int32_t n)
{
    if (n > 0 && n < RENDRASTERTABLES_SIZE)
        return rendRasterTables_aRecip[n];
    return n > 0 ? 1.0f / (float)n : 1.0f;
}

void rendRasterZBuf_AffineDepth(const rendWalkEdge* left, const rendWalkEdge* right, const rendZBufSpan* s,
                                int32_t* z, int32_t* zStep)
{
    // Depth changes linearly across the row. Example: left w 0.5, right w 0.25, n 4 gives dw
    // -0.0625 and zStep -4096.
    float dw = (right->invZ - left->invZ) * rendRasterZBuf_RecipF(s->n);
    float pre = (float)s->pre * (1.0f / 65536.0f);
    *zStep = rendRaster_FloorInt((double)dw * 65536.0);
    *z = rendRaster_FloorInt(((double)dw * pre + left->invZ) * 65536.0);
}

int32_t rendRasterZBuf_PerspDepth(const rendWalkEdge* left, const rendZBufSpan* s)
{
    float pre = (float)s->pre * (1.0f / 65536.0f);
    // The perspective rows take the face-wide d(1/z)/dx instead of the difference between the two
    // edges.
    return rendRaster_FloorInt(((double)pre * fs.dInvZdX + left->invZ) * 65536.0);
}

void rendRasterZBuf_AffineTex(const rendWalkEdge* left, const rendWalkEdge* right, const rendZBufSpan* s,
                              uint32_t* u, uint32_t* v, uint32_t* du, uint32_t* dv)
{
    // Example: u from 0 to 4.0 (262144) over n 4 gives 262144 x 16384 >> 16 = 65536, one texel per
    // pixel.
    int64_t r = rendRasterZBuf_Recip16(s->n);
    int64_t p = s->pre;
    int mip = fs.mipLevel;
    // Differences are taken in unsigned arithmetic and then reinterpreted, so edges far apart wrap
    // instead of overflowing.
    int32_t du0 = (int32_t)(((int64_t)(int32_t)((uint32_t)right->u - (uint32_t)left->u) * r) >> 16);
    int32_t dv0 = (int32_t)(((int64_t)(int32_t)((uint32_t)right->v - (uint32_t)left->v) * r) >> 16);
    int32_t u0 = (int32_t)((uint32_t)(int32_t)((p * du0) >> 16) + (uint32_t)left->u);
    int32_t v0 = (int32_t)((uint32_t)(int32_t)((p * dv0) >> 16) + (uint32_t)left->v);
    *du = (uint32_t)(du0 >> mip);
    *dv = (uint32_t)(dv0 >> mip);
    *u = (uint32_t)(u0 >> mip) + (uint32_t)fs.uBias;
    *v = (uint32_t)(v0 >> mip) + (uint32_t)fs.vBias;
}

void rendRasterZBuf_RowLight(const rendWalkEdge* left, const rendWalkEdge* right, const rendZBufSpan* s,
                             uint32_t* light, uint32_t* dl)
{
    rendRaster_RowLight(left->light, right->light, rendRasterZBuf_Recip16(s->n), s->pre, light, dl);
}

// ---------------------------------------------------------------------------
// Untextured rows

namespace {

// Local names for the three light kinds with the z-buffer constants' values, used as template
// arguments.
enum rendZBufLight { UNLIT = RENDRASTERZBUF_UNLIT, FLAT = RENDRASTERZBUF_FLAT, GOURAUD = RENDRASTERZBUF_GOURAUD };

// One solid row: depth first; a passing pixel gets the cell's colour (for a
// translucent cell over the pixel under it) and stores its depth. Unlit and
// flat differ only in the colour the head chose.
template <bool gouraud, bool blend, int bytesPerPixel>
void rendRasterZBuf_SolidRow(const rendWalkEdge* left, const rendWalkEdge* right)
{
    rendZBufSpan s;
    if (!rendRasterZBuf_RowStart(left, right, bytesPerPixel, &s))
        return;
    int32_t z0, zStep;
    rendRasterZBuf_AffineDepth(left, right, &s, &z0, &zStep);
    // Starts at the first visible pixel by adding skip steps; unsigned arithmetic wraps rather
    // than overflowing.
    uint32_t z = (uint32_t)z0 + (uint32_t)s.skip * (uint32_t)zStep;
    uint32_t light = 0, dl = 0;
    if constexpr (gouraud) {
        rendRasterZBuf_RowLight(left, right, &s, &light, &dl);
        light += (uint32_t)s.skip * dl;
    }
    const int shift = fs.zShift;
    const uint8_t c = fs.solidColor;
    const uint8_t* trans = fs.pTransTable;
    uint16_t* pz = s.pZ;
    for (int32_t i = 0; i < s.count; i++, z += (uint32_t)zStep, light += dl) {
        uint16_t d = rendRasterZBuf_DepthValue((int32_t)z, shift);
        // w = 1/depth, so a larger value is nearer. An equal stored value fails the test, so a
        // second face at the same depth leaves the first in place.
        if (d <= pz[i])
            continue;
        pz[i] = d;
        if constexpr (bytesPerPixel == 1) {
            uint8_t* dest = s.pColor + i;
            // Gouraud at 8 bits looks up the colour in the light table, using the light level's
            // row offset plus the cell's colour index.
            uint8_t src = gouraud ? fs.pLightRow[rendRaster_LightLevel(light) + c] : c;
            *dest = blend ? trans[256 * src + *dest] : src;
        } else {
            uint16_t* dest = (uint16_t*)s.pColor + i;
            uint32_t row = gouraud ? rendRaster_LightLevel(light) : 0;
            // A 16-bit blend turns the destination back into an 8-bit index, blends the two
            // indices, and maps the result through the light row.
            if constexpr (blend)
                *dest = fs.pLightRow16[row + trans[256 * c + fs.pIndexTable16[*dest]]];
            else
                *dest = gouraud ? fs.pLightRow16[row + c] : fs.solidColor16;
        }
    }
}

} // namespace

void rendRasterZBuf_SolidUnlitSpan8(const rendWalkEdge* l, const rendWalkEdge* r)
{
    rendRasterZBuf_SolidRow<false, false, 1>(l, r);
}
void rendRasterZBuf_SolidUnlitSpan16(const rendWalkEdge* l, const rendWalkEdge* r)
{
    rendRasterZBuf_SolidRow<false, false, 2>(l, r);
}
void rendRasterZBuf_SolidUnlitBlendSpan8(const rendWalkEdge* l, const rendWalkEdge* r)
{
    rendRasterZBuf_SolidRow<false, true, 1>(l, r);
}
void rendRasterZBuf_SolidUnlitBlendSpan16(const rendWalkEdge* l, const rendWalkEdge* r)
{
    rendRasterZBuf_SolidRow<false, true, 2>(l, r);
}
// The flat colour was already baked into fs.solidColor for the whole face, so the flat rows are
// the unlit rows.
void rendRasterZBuf_SolidFlatSpan8(const rendWalkEdge* l, const rendWalkEdge* r)
{
    rendRasterZBuf_SolidUnlitSpan8(l, r);
}
void rendRasterZBuf_SolidFlatSpan16(const rendWalkEdge* l, const rendWalkEdge* r)
{
    rendRasterZBuf_SolidUnlitSpan16(l, r);
}
void rendRasterZBuf_SolidFlatBlendSpan8(const rendWalkEdge* l, const rendWalkEdge* r)
{
    rendRasterZBuf_SolidUnlitBlendSpan8(l, r);
}
void rendRasterZBuf_SolidFlatBlendSpan16(const rendWalkEdge* l, const rendWalkEdge* r)
{
    rendRasterZBuf_SolidUnlitBlendSpan16(l, r);
}
void rendRasterZBuf_SolidGouraudSpan8(const rendWalkEdge* l, const rendWalkEdge* r)
{
    rendRasterZBuf_SolidRow<true, false, 1>(l, r);
}
void rendRasterZBuf_SolidGouraudSpan16(const rendWalkEdge* l, const rendWalkEdge* r)
{
    rendRasterZBuf_SolidRow<true, false, 2>(l, r);
}
void rendRasterZBuf_SolidGouraudBlendSpan8(const rendWalkEdge* l, const rendWalkEdge* r)
{
    rendRasterZBuf_SolidRow<true, true, 1>(l, r);
}
void rendRasterZBuf_SolidGouraudBlendSpan16(const rendWalkEdge* l, const rendWalkEdge* r)
{
    rendRasterZBuf_SolidRow<true, true, 2>(l, r);
}

// ---------------------------------------------------------------------------
// Untextured heads

// Points and wireframe are the no-z routines: they neither test nor store depth.
void rendRasterZBuf_DrawPoints(rendDrawFace* face, rendCel* cel) { rendRasterNoZ_DrawPoints(face, cel); }
void rendRasterZBuf_DrawWireframe(rendDrawFace* face, rendCel* cel) { rendRasterNoZ_DrawWireframe(face, cel); }

namespace {

// Preamble of a solid head: colour depth, the tables the cell needs (checked
// before anything is drawn), face state and w. 0 draws nothing.
int rendRasterZBuf_BeginSolid(const rendDrawFace* face, const rendCel* cel, rendZBufLight kind, bool blend)
{
    int bpp = rendRasterZBuf_ColorDepth();
    if (!bpp || !cel)
        return 0;
    const rendColormap* cmap = face->colormap;
    if (!cmap)
        return 0;
    // 8-bit unlit writes the cell's index directly and needs no light table; 16-bit needs one for
    // every kind, since every colour comes from aLightLevels16.
    if (bpp == 8 && kind != UNLIT && !cmap->aLightLevels)
        return 0;
    if (bpp == 16 && !cmap->aLightLevels16)
        return 0;
    const uint8_t* trans = rendColormap_pPalette ? rendColormap_pPalette->aTranslucency : nullptr;
    // Blending needs the palette's translucency table and, at 16 bits, the table that turns pixels
    // back into indices.
    if (blend && (!trans || (bpp == 16 && !cmap->aRgbToIndex)))
        return 0;
    // An untextured load: the cel's texture and the texture vertices are not read.
    if (!rendRasterZBuf_LoadFace(face, cel, 0))
        return 0;
    if (kind == GOURAUD && !rendRasterZBuf_LightsUsable(face))
        return 0;
    if (!rendRasterZBuf_LoadInvZ())
        return 0;
    // The blend tables are stored only once every check has passed.
    if (blend) {
        fs.pTransTable = trans;
        if (bpp == 16)
            fs.pIndexTable16 = cmap->aRgbToIndex;
    }
    return bpp;
}

// The per-face colour values of the solid cells.
void rendRasterZBuf_SolidColors(const rendDrawFace* face, const rendCel* cel, int bpp, rendZBufLight kind, bool blend,
                                float light)
{
    const rendColormap* cmap = face->colormap;
    uint8_t c = (uint8_t)(cel->color & 0xff);
    // Flat uses the row that rendRaster_FlatRow gives for the light; the other kinds use row 63.
    int f = kind == FLAT ? rendRaster_FlatRow(light) : 63;
    if (bpp == 8) {
        // 8-bit flat looks up the lit colour once per face, so the rows need no table.
        if (kind == FLAT)
            fs.solidColor = cmap->aLightLevels[256 * f + c];
        else
            fs.solidColor = c;
        if (kind == GOURAUD)
            fs.pLightRow = cmap->aLightLevels;
        return;
    }
    const uint16_t* l16 = cmap->aLightLevels16;
    // 16-bit Gouraud without blend keeps the index and the whole table, and the row picks a light
    // row per pixel.
    if (kind == GOURAUD && !blend) {
        fs.solidColor = c;
        fs.pLightRow16 = l16;
        return;
    }
    fs.solidColor16 = l16[256 * f + c];
    if (blend) {
        // Blending works on 8-bit indices, so the 16-bit colour is turned back into an index.
        // Non-Gouraud blends map their result through row 63, while Gouraud keeps the whole table
        // and adds a row offset per pixel.
        fs.solidColor = fs.pIndexTable16[fs.solidColor16];
        fs.pLightRow16 = kind == GOURAUD ? l16 : l16 + 256 * 63;
    }
}

void rendRasterZBuf_DrawSolid(rendDrawFace* face, rendCel* cel, float light, rendZBufLight kind, bool blend)
{
    int bpp = rendRasterZBuf_BeginSolid(face, cel, kind, blend);
    if (!bpp)
        return;
    rendRasterZBuf_SolidColors(face, cel, bpp, kind, blend, light);
    // Indexed by [Gouraud][blend][16-bit]; unlit and flat share the first half.
    static const rendRasterZBuf_SpanFillFn rows[2][2][2] = {
        {{rendRasterZBuf_SolidUnlitSpan8, rendRasterZBuf_SolidUnlitSpan16},
         {rendRasterZBuf_SolidUnlitBlendSpan8, rendRasterZBuf_SolidUnlitBlendSpan16}},
        {{rendRasterZBuf_SolidGouraudSpan8, rendRasterZBuf_SolidGouraudSpan16},
         {rendRasterZBuf_SolidGouraudBlendSpan8, rendRasterZBuf_SolidGouraudBlendSpan16}},
    };
    rendRasterZBuf_SpanFillFn fill = rows[kind == GOURAUD][blend][bpp == 16];
    if (kind == GOURAUD)
        rendRasterZBuf_WalkFace(rendRasterZBuf_SolidGouraudNextLeft, rendRasterZBuf_SolidGouraudNextRight, fill,
                                RENDRASTERZBUF_SOLID_GOURAUD, RENDRASTERZBUF_SOLID_GOURAUD);
    else
        rendRasterZBuf_WalkFace(rendRasterZBuf_SolidUnlitNextLeft, rendRasterZBuf_SolidUnlitNextRight, fill,
                                RENDRASTERZBUF_SOLID, RENDRASTERZBUF_SOLID);
}

} // namespace

void rendRasterZBuf_DrawSolidUnlit(rendDrawFace* face, rendCel* cel)
{
    // SolidColors reads light only for the flat kind, so the value passed by the unlit and Gouraud
    // heads goes unused.
    rendRasterZBuf_DrawSolid(face, cel, 63.0f, UNLIT, false);
}
void rendRasterZBuf_DrawSolidUnlitBlend(rendDrawFace* face, rendCel* cel)
{
    rendRasterZBuf_DrawSolid(face, cel, 63.0f, UNLIT, true);
}
void rendRasterZBuf_DrawSolidFlat(rendDrawFace* face, rendCel* cel, float light)
{
    rendRasterZBuf_DrawSolid(face, cel, light, FLAT, false);
}
void rendRasterZBuf_DrawSolidFlatBlend(rendDrawFace* face, rendCel* cel, float light)
{
    rendRasterZBuf_DrawSolid(face, cel, light, FLAT, true);
}
void rendRasterZBuf_DrawSolidGouraud(rendDrawFace* face, rendCel* cel)
{
    rendRasterZBuf_DrawSolid(face, cel, 0.0f, GOURAUD, false);
}
void rendRasterZBuf_DrawSolidGouraudBlend(rendDrawFace* face, rendCel* cel)
{
    rendRasterZBuf_DrawSolid(face, cel, 0.0f, GOURAUD, true);
}

// ---------------------------------------------------------------------------
// Affine textured rows and heads

namespace {

// One row of an affine head's own routine: depth first (a hidden pixel reads
// no texel), a keyed hole writes neither colour nor depth, every other passing
// pixel writes both, and u, v, depth and light step whether drawn or not.
template <rendZBufLight kind, bool blend, bool keyed, int bytesPerPixel>
void rendRasterZBuf_AffineRow(const rendWalkEdge* left, const rendWalkEdge* right)
{
    rendZBufSpan s;
    if (!rendRasterZBuf_RowStart(left, right, bytesPerPixel, &s))
        return;
    int32_t z0, zStep;
    rendRasterZBuf_AffineDepth(left, right, &s, &z0, &zStep);
    uint32_t u, v, du, dv;
    rendRasterZBuf_AffineTex(left, right, &s, &u, &v, &du, &dv);
    uint32_t light = 0, dl = 0;
    if constexpr (kind == GOURAUD)
        rendRasterZBuf_RowLight(left, right, &s, &light, &dl);
    uint32_t skip = (uint32_t)s.skip;
    uint32_t z = (uint32_t)z0 + skip * (uint32_t)zStep;
    u += skip * du;
    v += skip * dv;
    light += skip * dl;
    const int zShift = fs.zShift;
    // v >> (16 - texShift) yields v's whole part times 2^texShift plus fraction bits; vMask and
    // uMask decide which bits survive into the texel index.
    const int vShift = 16 - fs.texShift;
    const uint8_t* texels = fs.pTexels;
    const uint8_t* trans = fs.pTransTable;
    const uint8_t* index16 = fs.pIndexTable16;
    uint16_t* pz = s.pZ;
    for (int32_t i = 0; i < s.count; i++, z += (uint32_t)zStep, u += du, v += dv, light += dl) {
        uint16_t d = rendRasterZBuf_DepthValue((int32_t)z, zShift);
        if (d <= pz[i])
            continue;
        uint8_t t = texels[((v >> vShift) & fs.vMask) + ((u & fs.uMask) >> 16)];
        // Index 0 is a hole in keyed cells. It is skipped before the depth store, so a face drawn
        // later behind it can still show through.
        if (keyed && t == 0)
            continue;
        pz[i] = d;
        // Non-Gouraud kinds use offset 0, and fs.pLightRow alone carries the flat or unlit row.
        uint32_t g = kind == GOURAUD ? rendRaster_LightLevel(light) : 0;
        if constexpr (bytesPerPixel == 1) {
            uint8_t* dest = s.pColor + i;
            // The light row is unused by the unlit kinds.
            *dest = rendRaster_TexelColour8<kind, blend, keyed>(t, *dest, fs.pLightRow + g, trans);
        } else {
            uint16_t* dest = (uint16_t*)s.pColor + i;
            *dest = rendRaster_TexelColour16<kind, blend, keyed>(t, *dest, fs.pLightRow16 + g, trans, index16);
        }
    }
}

template <rendZBufLight kind, bool blend, bool keyed>
void rendRasterZBuf_DrawAffine(rendDrawFace* face, rendCel* cel, float light, rendRasterZBuf_SpanFillFn own8,
                               rendRasterZBuf_SpanFillFn own16, const rendRasterZBuf_SpanFillFn* group8,
                               const rendRasterZBuf_SpanFillFn* group16)
{
    int bpp = rendRasterZBuf_ColorDepth();
    if (!bpp || !cel)
        return;
    if (!rendRasterZBuf_LoadFace(face, cel, 1))
        return;
    if (kind == GOURAUD && !rendRasterZBuf_LightsUsable(face))
        return;
    // The light rows are loaded before the texture set-up, and LoadTexLevel runs after it, since
    // it reads the mip level the set-up chose.
    if (!rendRasterZBuf_LoadTexLightRows(face, bpp, kind, blend, light))
        return;
    if (!rendRasterZBuf_SetupTexAffine(face->minDepth))
        return;
    if (!rendRasterZBuf_LoadTexLevel(cel))
        return;
    // Blend and keyed heads always use this file's own rows.
    rendRasterZBuf_SpanFillFn fill = bpp == 8 ? own8 : own16;
    if (!blend && !keyed) {
        // The fillers shift depth by 6 as a constant.
        if (fs.zShift == 6)
            fill = rendRasterZBuf_ChooseFiller(bpp == 8 ? group8 : group16);
        // A plain head records its choice here even when it uses its own row.
        rendRasterZBuf_pSpanFill = fill;
    }
    if (kind == GOURAUD)
        rendRasterZBuf_WalkFace(rendRasterZBuf_AffineGouraudNextLeft, rendRasterZBuf_AffineGouraudNextRight, fill,
                                RENDRASTERZBUF_AFFINE_GOURAUD, RENDRASTERZBUF_AFFINE_GOURAUD);
    else
        rendRasterZBuf_WalkFace(rendRasterZBuf_AffineUnlitNextLeft, rendRasterZBuf_AffineUnlitNextRight, fill,
                                RENDRASTERZBUF_AFFINE, RENDRASTERZBUF_AFFINE);
}

} // namespace

// Eight row routines per kind: plain, blend, keyed and keyed-blend, each at 8 and 16 bits.
#define RENDRASTERZBUF_DEFINE_ROWS(name, kind)                                                                  \
    void rendRasterZBuf_##name##Span8(const rendWalkEdge* l, const rendWalkEdge* r)                             \
    {                                                                                                           \
        rendRasterZBuf_AffineRow<kind, false, false, 1>(l, r);                                                  \
    }                                                                                                           \
    void rendRasterZBuf_##name##Span16(const rendWalkEdge* l, const rendWalkEdge* r)                            \
    {                                                                                                           \
        rendRasterZBuf_AffineRow<kind, false, false, 2>(l, r);                                                  \
    }                                                                                                           \
    void rendRasterZBuf_##name##BlendSpan8(const rendWalkEdge* l, const rendWalkEdge* r)                        \
    {                                                                                                           \
        rendRasterZBuf_AffineRow<kind, true, false, 1>(l, r);                                                   \
    }                                                                                                           \
    void rendRasterZBuf_##name##BlendSpan16(const rendWalkEdge* l, const rendWalkEdge* r)                       \
    {                                                                                                           \
        rendRasterZBuf_AffineRow<kind, true, false, 2>(l, r);                                                   \
    }                                                                                                           \
    void rendRasterZBuf_##name##KeyedSpan8(const rendWalkEdge* l, const rendWalkEdge* r)                        \
    {                                                                                                           \
        rendRasterZBuf_AffineRow<kind, false, true, 1>(l, r);                                                   \
    }                                                                                                           \
    void rendRasterZBuf_##name##KeyedSpan16(const rendWalkEdge* l, const rendWalkEdge* r)                       \
    {                                                                                                           \
        rendRasterZBuf_AffineRow<kind, false, true, 2>(l, r);                                                   \
    }                                                                                                           \
    void rendRasterZBuf_##name##KeyedBlendSpan8(const rendWalkEdge* l, const rendWalkEdge* r)                   \
    {                                                                                                           \
        rendRasterZBuf_AffineRow<kind, true, true, 1>(l, r);                                                    \
    }                                                                                                           \
    void rendRasterZBuf_##name##KeyedBlendSpan16(const rendWalkEdge* l, const rendWalkEdge* r)                  \
    {                                                                                                           \
        rendRasterZBuf_AffineRow<kind, true, true, 2>(l, r);                                                    \
    }
// Three kinds give 24 row routines. The heads defined below pass group filler tables only to the
// plain forms and null to the others.
RENDRASTERZBUF_DEFINE_ROWS(AffineUnlit, UNLIT)
RENDRASTERZBUF_DEFINE_ROWS(AffineFlat, FLAT)
RENDRASTERZBUF_DEFINE_ROWS(AffineGouraud, GOURAUD)
#undef RENDRASTERZBUF_DEFINE_ROWS

#define RENDRASTERZBUF_DEFINE_HEADS(name, kind, lightArg, lightValue, g8, g16)                                  \
    void rendRasterZBuf_Draw##name(rendDrawFace* face, rendCel* cel lightArg)                                   \
    {                                                                                                           \
        rendRasterZBuf_DrawAffine<kind, false, false>(face, cel, lightValue, rendRasterZBuf_##name##Span8,      \
                                                      rendRasterZBuf_##name##Span16, g8, g16);                  \
    }                                                                                                           \
    void rendRasterZBuf_Draw##name##Blend(rendDrawFace* face, rendCel* cel lightArg)                            \
    {                                                                                                           \
        rendRasterZBuf_DrawAffine<kind, true, false>(face, cel, lightValue, rendRasterZBuf_##name##BlendSpan8,         \
                                                 rendRasterZBuf_##name##BlendSpan16, nullptr, nullptr);                  \
    }                                                                                                           \
    void rendRasterZBuf_Draw##name##Keyed(rendDrawFace* face, rendCel* cel lightArg)                            \
    {                                                                                                           \
        rendRasterZBuf_DrawAffine<kind, false, true>(face, cel, lightValue, rendRasterZBuf_##name##KeyedSpan8,         \
                                                 rendRasterZBuf_##name##KeyedSpan16, nullptr, nullptr);                  \
    }                                                                                                           \
    void rendRasterZBuf_Draw##name##KeyedBlend(rendDrawFace* face, rendCel* cel lightArg)                       \
    {                                                                                                           \
        rendRasterZBuf_DrawAffine<kind, true, true>(face, cel, lightValue, rendRasterZBuf_##name##KeyedBlendSpan8,         \
                                                 rendRasterZBuf_##name##KeyedBlendSpan16, nullptr, nullptr);                   \
    }
#define RENDRASTERZBUF_NO_ARG
#define RENDRASTERZBUF_LIGHT_ARG , float light
RENDRASTERZBUF_DEFINE_HEADS(AffineUnlit, UNLIT, RENDRASTERZBUF_NO_ARG, 63.0f, rendFillZBuf_aSpan8AffineUnlit,
                            rendFillZBuf_aSpan16AffineUnlit)
RENDRASTERZBUF_DEFINE_HEADS(AffineFlat, FLAT, RENDRASTERZBUF_LIGHT_ARG, light, rendFillZBuf_aSpan8AffineFlat,
                            rendFillZBuf_aSpan16AffineFlat)
RENDRASTERZBUF_DEFINE_HEADS(AffineGouraud, GOURAUD, RENDRASTERZBUF_NO_ARG, 0.0f, rendFillZBuf_aSpan8AffineGouraud,
                            rendFillZBuf_aSpan16AffineGouraud)
#undef RENDRASTERZBUF_NO_ARG
#undef RENDRASTERZBUF_LIGHT_ARG
#undef RENDRASTERZBUF_DEFINE_HEADS

// The draw list takes its z-buffer heads from here.
rendDrawList_HeadSet rendDrawList_zBufHeads = RENDDRAWLIST_HEADSET(rendRasterZBuf_);
