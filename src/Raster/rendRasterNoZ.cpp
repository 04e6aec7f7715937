// The no-z path's shared frame: per-face state, texture set-ups (mip level,
// texel biases, perspective gradients), side walking by the coverage rule, the
// row loop, and the untextured heads (points, wireframe, solid polygons).
#include "Raster/rendRasterNoZ.h"

#include <cmath>
#include <cstring>

#include "General/stdCore.h"
#include "Raster/rendRasterCommon.h"
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Render/rendColormap.h"
#include "Render/rendCore.h"
#include "Render/rendDrawList.h"
#include "Render/rendMaterial.h"
#include "Render/rendPrim2D.h"
#include "Render/rendRasterTables.h"

// The single face state of the no-z path. Each head loads it for the face it draws, and the side
// walkers and span fillers read it while the rows run, so only one face can be in flight at a
// time.
rendNoZFaceState rendRasterNoZ_faceState;
rendRasterNoZ_SpanFillFn rendRasterNoZ_pSpanFill = nullptr;

namespace {

rendNoZFaceState& fs = rendRasterNoZ_faceState;

// The colour buffer of the current camera's canvas, or null when there is no camera or it has no
// canvas.
tVBuffer* rendRasterNoZ_ColorBuffer()
{
    if (!rendCamera_pCurrent || !rendCamera_pCurrent->canvas)
        return nullptr;
    return rendCamera_pCurrent->canvas->colorBuffer;
}

// Neighbouring vertex index in direction dir, wrapping round the vertex count of the face
// currently loaded into fs.
int rendRasterNoZ_Wrap(int index, int dir) { return rendRaster_Wrap(index, dir, fs.nVerts); }

// Advances an edge by one row. x always moves; u and v move only under STEP_TEX, light only under
// STEP_LIGHT, and the three perspective floats only under STEP_PERSP. The mask must match the
// fields NextSide filled for this edge, or stale steps get added. The 16.16 sums go through
// rendRaster_Add, so they wrap like 32-bit registers instead of overflowing as signed ints.
void rendRasterNoZ_StepEdge(rendWalkEdge* e, int stepMask)
{
    e->x = (int32_t)rendRaster_Add(e->x, e->xStep);
    if (stepMask & RENDRASTERNOZ_STEP_TEX) {
        e->u = (int32_t)rendRaster_Add(e->u, e->uStep);
        e->v = (int32_t)rendRaster_Add(e->v, e->vStep);
    }
    if (stepMask & RENDRASTERNOZ_STEP_LIGHT)
        e->light = (int32_t)rendRaster_Add(e->light, e->lightStep);
    if (stepMask & RENDRASTERNOZ_STEP_PERSP) {
        e->invZ += e->invZStep;
        e->uOverZ += e->uOverZStep;
        e->vOverZ += e->vOverZStep;
    }
    e->y++;
}

// The three vertices the gradients come from.
void rendRasterNoZ_GradientVertices(int* pa, int* pb, int* pc)
{
    // A triangle has only one choice: vertices 0, 1 and 2.
    if (fs.nVerts == 3) {
        *pa = 0;
        *pb = 1;
        *pc = 2;
        return;
    }
    const rendVector3* vt = fs.pVerts;
    int top = fs.topVertex;
    int bottom = fs.bottomVertex;
    int dir;
    // The default third vertex is top's +1 neighbour. It is kept when no vertex on the searched
    // side lies farther in x from the midpoint.
    int c = rendRasterNoZ_Wrap(top, +1);
    // When top's +1 neighbour is the bottom, that side holds no middle vertex, so the search runs
    // over the -1 side, starting from top's -1 neighbour.
    if (rendRasterNoZ_Wrap(top, +1) == bottom) {
        dir = -1;
        c = rendRasterNoZ_Wrap(top, -1);
    } else if (rendRasterNoZ_Wrap(top, -1) == bottom) {
        dir = +1;
    } else {
        // Both sides have middle vertices, so top's +1 neighbour m decides. If m lies within one
        // pixel in x (truncated) of both top and bottom, the -1 side is used. Otherwise t is m's
        // vertical distance from the top-bottom line at m's x. For example, top (0,0), bottom
        // (10,10) and m (5,5) give t = 5 - 5 = 0, so m lies on that line and the -1 side is
        // searched.
        int m = c;
        double xm = vt[m].x;
        int toBottom = (int)std::trunc(xm - (double)vt[bottom].x);
        int toTop = (int)std::trunc(xm - (double)vt[top].x);
        if (std::abs(toBottom) <= 1 && std::abs(toTop) <= 1) {
            dir = -1;
        } else {
            double t = (double)vt[m].y -
                       ((double)vt[top].y + ((double)vt[bottom].y - (double)vt[top].y) /
                                                ((double)vt[bottom].x - (double)vt[top].x) *
                                                (xm - (double)vt[top].x));
            dir = std::fabs(t) < 1.0 ? -1 : +1;
        }
    }
    // Picks, on the chosen side, the vertex whose x is farthest from the midpoint of top and
    // bottom x. Because best starts at 0 and needs a strict increase, a vertex exactly on the
    // midpoint never replaces the default. The loop stops at bottom, and also at top in case the
    // walk wraps all the way round.
    double mid = ((double)vt[top].x + (double)vt[bottom].x) * 0.5;
    double best = 0.0;
    for (int i = rendRasterNoZ_Wrap(top, dir); i != bottom && i != top; i = rendRasterNoZ_Wrap(i, dir)) {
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

// Chooses fs.mipLevel from the face's nearest depth times the camera's mip scale. With no extra
// levels it is 0. With one extra level it is 0 only while d <= dist[1]. Otherwise it is the first
// level whose distance is not exceeded, capped at maxMipLevel. For example, with distances 10, 20,
// 40 and d = 25, the level steps past 10 and 20 and stops at 2.
void rendRasterNoZ_ChooseMipLevel(float minDepth)
{
    if (fs.maxMipLevel <= 0) {
        fs.mipLevel = 0;
        return;
    }
    double d = (double)minDepth * (double)rendCamera_GetMipScale();
    const float* dist = rendCore_mipmapDistances;
    if (fs.maxMipLevel == 1) {
        fs.mipLevel = d <= dist[1] ? 0 : 1;
        return;
    }
    int level = 0;
    while (level < fs.maxMipLevel && d > dist[level])
        level++;
    fs.mipLevel = level;
}

} // namespace

// ---------------------------------------------------------------------------
// Shared head frame

int rendRasterNoZ_ColorDepth()
{
    // Returns 0 when there is no drawable buffer or its depth is neither 8 nor 16. Heads treat 0
    // as "draw nothing", and a non-zero result also means the camera, canvas and buffer exist.
    tVBuffer* buf = rendRasterNoZ_ColorBuffer();
    if (!buf || !buf->pixels)
        return 0;
    int bpp = buf->format.colorFormat.bpp;
    return (bpp == 8 || bpp == 16) ? bpp : 0;
}

// Validates the face and copies it into fs. The copy happens before the texture checks, so a
// textured load that fails still leaves fs pointing at this face. For textured faces, maxMipLevel
// becomes the highest valid mip index, and that must be set before a texture set-up chooses a
// level.
int rendRasterNoZ_LoadFace(const rendDrawFace* face, const rendCel* cel, int textured)
{
    int n = rendRaster_FaceVertexCount(face, RENDRASTERNOZ_MAX_VERTS);
    if (!n)
        return 0;
    // Rows are drawn through 65536/n tables and a span buffer of 1024 rows.
#ifndef NDEBUG
    const rendCanvas* canvas = rendCamera_pCurrent ? rendCamera_pCurrent->canvas : nullptr;
    // The clip rectangle must start at 0 or more and end below the canvas maxima.
    if (canvas) {
        STD_ASSERT(canvas->clipX1 < RENDCANVAS_MAX_WIDTH && canvas->clipY1 < RENDCANVAS_MAX_HEIGHT);
        STD_ASSERT(canvas->clipX0 >= 0 && canvas->clipY0 >= 0);
    }
#endif
    rendRaster_CopyFace(fs, face, n);
    if (textured) {
        if (!cel || !cel->texture || !face->aTexVertices)
            return 0;
        int mips = cel->texture->numMips;
        if (mips < 1 || mips > RENDMATERIAL_MAX_MIPS)
            return 0;
        fs.maxMipLevel = mips - 1;
    }
    // winding true makes the left walk step -1 and the right walk +1; false swaps them.
    rendRaster_SetWalkDirs(fs, face->winding);
    return 1;
}

// Reads fs.mipLevel, so it must come after SetupTexAffine or SetupTexPersp has chosen the level
// for this face.
int rendRasterNoZ_LoadTexLevel(const rendCel* cel) { return rendRaster_LoadTexLevel(fs, cel->texture); }

int rendRasterNoZ_LoadTexLightRows(const rendDrawFace* face, int bpp, int kind, int blend, float light)
{
    return rendRaster_LoadTexLightRows(fs, face, bpp, kind, blend, light);
}

// Picks the group member specialised for the level's texel pitch, or slot 0 for any other pitch.
// It reads fs.texPitch, so LoadTexLevel must run first.
rendRasterNoZ_SpanFillFn rendRasterNoZ_ChooseFiller(const rendRasterNoZ_SpanFillFn members[7])
{
    return members[rendRaster_FillerIndex(fs.texPitch)];
}

// Runs the shared row loop from the face's top vertex. The same mask steps both sides, so it must
// equal the mask the two walkers pass to NextSide.
void rendRasterNoZ_WalkFace(rendRasterNoZ_NextSideFn nextLeft, rendRasterNoZ_NextSideFn nextRight,
                            rendRasterNoZ_SpanFillFn fill, int stepMask)
{
    auto step = [stepMask](rendWalkEdge* e) { rendRasterNoZ_StepEdge(e, stepMask); };
    rendRaster_WalkFace(fs.topVertex, nextLeft, nextRight, fill, step, step);
}

// Runs the row loop but collects rows instead of filling them. Rows that PrepareRow rejects are
// dropped. The first accepted row is handed to drawRows on its own, because limit starts at 1.
// After that, rows go out in batches of 64, and any remainder is flushed after the walk. Nothing
// is walked when no target is available.
void rendRasterNoZ_WalkRowLists(rendRasterNoZ_NextSideFn nextLeft, rendRasterNoZ_NextSideFn nextRight,
                                int stepMask, bool gouraud, rendRasterNoZ_RowListFn drawRows)
{
    rendRasterNoZ_Target t;
    if (!rendRasterNoZ_GetTarget(&t))
        return;
    enum { LIST_ROWS = 64 };
    rendRasterNoZ_Row rows[LIST_ROWS];
    int n = 0;
    int limit = 1;
    auto add = [&](const rendWalkEdge* left, const rendWalkEdge* right) {
        if (!rendRasterNoZ_PrepareRow(t, left, right, gouraud, &rows[n]))
            return;
        if (++n == limit) {
            drawRows(rows, n);
            n = 0;
            limit = LIST_ROWS;
        }
    };
    auto step = [stepMask](rendWalkEdge* e) { rendRasterNoZ_StepEdge(e, stepMask); };
    rendRaster_WalkFace(fs.topVertex, nextLeft, nextRight, add, step, step);
    if (n > 0)
        drawRows(rows, n);
}

// ---------------------------------------------------------------------------
// Texture set-ups

void rendRasterNoZ_SetupTexAffine(float minDepth)
{
    // The u and v gradients are used only for their signs. These pick each coordinate's rounding
    // bias: 0x8000 when the coordinate rises in x, or is flat in x and not falling in y, and
    // 0x7fff otherwise.
    int a, b, c;
    rendRasterNoZ_GradientVertices(&a, &b, &c);
    rendRaster_Plane pl = rendRaster_MakePlane(fs.pVerts, a, b, c);
    const rendVector2* tv = fs.pTexVerts;
    double dudx, dudy, dvdx, dvdy;
    pl.Gradient(tv[a].x, tv[b].x, tv[c].x, &dudx, &dudy);
    pl.Gradient(tv[a].y, tv[b].y, tv[c].y, &dvdx, &dvdy);
    rendRasterNoZ_ChooseMipLevel(minDepth);
    fs.uBias = rendRaster_Bias(dudx, dudy);
    fs.vBias = rendRaster_Bias(dvdx, dvdy);
}

// Fills per-vertex 1/z, u/z and v/z into fs. It returns 0 as soon as one of them is not finite,
// for example when a vertex has z == 0.
int rendRasterNoZ_SetupTexPersp(float minDepth)
{
    const rendVector3* vt = fs.pVerts;
    const rendVector2* tv = fs.pTexVerts;
    for (int i = 0; i < fs.nVerts; i++) {
        fs.invZ[i] = 1.0f / vt[i].z;
        fs.uOverZ[i] = tv[i].x * fs.invZ[i];
        fs.vOverZ[i] = tv[i].y * fs.invZ[i];
        if (!std::isfinite(fs.invZ[i]) || !std::isfinite(fs.uOverZ[i]) || !std::isfinite(fs.vOverZ[i]))
            return 0;
    }
    int a, b, c;
    rendRasterNoZ_GradientVertices(&a, &b, &c);
    rendRaster_Plane pl = rendRaster_MakePlane(fs.pVerts, a, b, c);
    // Collinear gradient vertices make the determinant 0 and invDet infinite; such a face is
    // refused.
    if (!std::isfinite(pl.invDet))
        return 0;
    if (!rendRaster_PerspGradients(fs, pl, a, b, c))
        return 0;
    rendRasterNoZ_ChooseMipLevel(minDepth);
    // The biases are taken from the screen gradients of u and v at vertex a, the top vertex for
    // faces of more than three vertices.
    rendRaster_PerspBiases(fs, a);
    return 1;
}

// ---------------------------------------------------------------------------
// Side walkers

int rendRasterNoZ_NextSide(rendWalkEdge* edge, int dir, int stepMask)
{
    // Starts the next side from the vertex the edge last ended on. It returns 1 when that vertex
    // is the bottom, which ends the walk, and 0 once the edge is set up.
    const rendVector3* vt = fs.pVerts;
    int cur = edge->endVertex;
    if (cur == fs.bottomVertex)
        return 1;
    int next;
    int32_t ys;
    // A side covers the rows from ceil(y of cur) up to, but not including, ceil(y of next). For
    // example, y from 2.3 to 5.0 gives rows 3 and 4. Sides with no rows, such as horizontal ones
    // or ones within a single row, are skipped, and reaching the bottom while skipping ends the
    // walk.
    for (;;) {
        next = rendRasterNoZ_Wrap(cur, dir);
        ys = rendRaster_CeilInt(vt[cur].y);
        int32_t ye = rendRaster_CeilInt(vt[next].y);
        edge->y = ys;
        edge->rowsLeft = ye - ys;
        if (edge->rowsLeft > 0)
            break;
        cur = next;
        if (cur == fs.bottomVertex) {
            edge->endVertex = cur;
            return 1;
        }
    }
    double x0 = vt[cur].x;
    // Distance from the vertex down to the first covered row's y, in 0..1; for example, 3 - 2.3 =
    // 0.7.
    double prestep = (double)ys - (double)vt[cur].y;
    // A one-row side needs no steps, because the row loop starts the next side before it would
    // step. So x, u, v and light are taken at the vertex itself without prestep, the step fields
    // keep their old values, and only the perspective values move down by prestep in y.
    if (edge->rowsLeft == 1) {
        edge->x = rendRaster_FloorInt(x0 * 65536.0);
        if (stepMask & RENDRASTERNOZ_STEP_TEX) {
            edge->u = rendRaster_FloorInt((double)fs.pTexVerts[cur].x * 65536.0);
            edge->v = rendRaster_FloorInt((double)fs.pTexVerts[cur].y * 65536.0);
        }
        if (stepMask & RENDRASTERNOZ_STEP_LIGHT)
            edge->light = rendRaster_FloorInt((double)fs.pLights[cur] * 65536.0);
        if (stepMask & RENDRASTERNOZ_STEP_PERSP) {
            edge->invZ = (float)(fs.invZ[cur] + prestep * fs.dInvZdY);
            edge->uOverZ = (float)(fs.uOverZ[cur] + prestep * fs.dUOverZdY);
            edge->vOverZ = (float)(fs.vOverZ[cur] + prestep * fs.dVOverZdY);
        }
    } else {
        // With SLOPE_DIVIDE the x slope is divided directly rather than multiplied by the
        // reciprocal, which can differ in the last bit. For example, x 10 to 16 over y 2.3 to 5.3
        // gives dx = 2, and the first row's x is 10 + 2 x 0.7 = 11.4, stored as floor(11.4 x
        // 65536) = 747110.
        double dy = (double)vt[next].y - (double)vt[cur].y;
        double r = 1.0 / dy;
        double dx = (stepMask & RENDRASTERNOZ_SLOPE_DIVIDE) ? ((double)vt[next].x - x0) / dy
                                                            : ((double)vt[next].x - x0) * r;
        edge->xStep = rendRaster_FloorInt(dx * 65536.0);
        edge->x = rendRaster_FloorInt((x0 + dx * prestep) * 65536.0);
        auto interpolate = [&](double q0, double q1, int32_t* value, int32_t* step) {
            double dq = (q1 - q0) * r;
            *step = rendRaster_FloorInt(dq * 65536.0);
            *value = rendRaster_FloorInt((q0 + dq * prestep) * 65536.0);
        };
        if (stepMask & RENDRASTERNOZ_STEP_TEX) {
            interpolate(fs.pTexVerts[cur].x, fs.pTexVerts[next].x, &edge->u, &edge->uStep);
            interpolate(fs.pTexVerts[cur].y, fs.pTexVerts[next].y, &edge->v, &edge->vStep);
        }
        if (stepMask & RENDRASTERNOZ_STEP_LIGHT)
            interpolate(fs.pLights[cur], fs.pLights[next], &edge->light, &edge->lightStep);
        // The perspective values are read off the plane at the edge's point on the first row,
        // offset by prestep in y and dx x prestep in x. Each row then moves dx in x and 1 in y,
        // which gives the per-row steps.
        if (stepMask & RENDRASTERNOZ_STEP_PERSP) {
            double xOff = dx * prestep;
            edge->invZ = (float)(fs.invZ[cur] + prestep * fs.dInvZdY + xOff * fs.dInvZdX);
            edge->invZStep = (float)(dx * fs.dInvZdX + fs.dInvZdY);
            edge->uOverZ = (float)(fs.uOverZ[cur] + prestep * fs.dUOverZdY + xOff * fs.dUOverZdX);
            edge->uOverZStep = (float)(dx * fs.dUOverZdX + fs.dUOverZdY);
            edge->vOverZ = (float)(fs.vOverZ[cur] + prestep * fs.dVOverZdY + xOff * fs.dVOverZdX);
            edge->vOverZStep = (float)(dx * fs.dVOverZdX + fs.dVOverZdY);
        }
    }
    edge->endVertex = next;
    return 0;
}

// Walker pairs bind each head's direction and step mask. Solid unlit and flat sides need only x,
// gouraud adds light, and affine adds u and v. Each pair's mask must match the one its head passes
// to WalkFace.
int rendRasterNoZ_SolidUnlitNextLeft(rendWalkEdge* edge) { return rendRasterNoZ_NextSide(edge, fs.leftDir, 0); }
int rendRasterNoZ_SolidUnlitNextRight(rendWalkEdge* edge) { return rendRasterNoZ_NextSide(edge, fs.rightDir, 0); }
int rendRasterNoZ_SolidFlatNextLeft(rendWalkEdge* edge) { return rendRasterNoZ_NextSide(edge, fs.leftDir, 0); }
int rendRasterNoZ_SolidFlatNextRight(rendWalkEdge* edge) { return rendRasterNoZ_NextSide(edge, fs.rightDir, 0); }
int rendRasterNoZ_SolidGouraudNextLeft(rendWalkEdge* edge)
{
    return rendRasterNoZ_NextSide(edge, fs.leftDir, RENDRASTERNOZ_STEP_LIGHT);
}
int rendRasterNoZ_SolidGouraudNextRight(rendWalkEdge* edge)
{
    return rendRasterNoZ_NextSide(edge, fs.rightDir, RENDRASTERNOZ_STEP_LIGHT);
}
int rendRasterNoZ_AffineUnlitNextLeft(rendWalkEdge* edge)
{
    return rendRasterNoZ_NextSide(edge, fs.leftDir, RENDRASTERNOZ_STEP_TEX);
}
int rendRasterNoZ_AffineUnlitNextRight(rendWalkEdge* edge)
{
    return rendRasterNoZ_NextSide(edge, fs.rightDir, RENDRASTERNOZ_STEP_TEX);
}
int rendRasterNoZ_AffineFlatNextLeft(rendWalkEdge* edge)
{
    return rendRasterNoZ_NextSide(edge, fs.leftDir, RENDRASTERNOZ_STEP_TEX);
}
int rendRasterNoZ_AffineFlatNextRight(rendWalkEdge* edge)
{
    return rendRasterNoZ_NextSide(edge, fs.rightDir, RENDRASTERNOZ_STEP_TEX);
}
int rendRasterNoZ_AffineGouraudNextLeft(rendWalkEdge* edge)
{
    return rendRasterNoZ_NextSide(edge, fs.leftDir, RENDRASTERNOZ_STEP_TEX | RENDRASTERNOZ_STEP_LIGHT);
}
int rendRasterNoZ_AffineGouraudNextRight(rendWalkEdge* edge)
{
    return rendRasterNoZ_NextSide(edge, fs.rightDir, RENDRASTERNOZ_STEP_TEX | RENDRASTERNOZ_STEP_LIGHT);
}

// ---------------------------------------------------------------------------
// Untextured rows

namespace {

struct rendRasterNoZ_Row8 {
    uint8_t* p;
    int32_t first;
    int32_t count;
};

// Gouraud light across a row: step from the two sides, the small-fall dead
// zone, start at the first pixel centre.
void rendRasterNoZ_RowLight(const rendWalkEdge* left, const rendWalkEdge* right, int32_t first, uint32_t* light,
                            uint32_t* dl)
{
    // pre is the 16.16 distance from the left edge's x to the first pixel. For example, left x
    // 10.25 (671744) with first pixel 11 gives 720896 - 671744 = 49152, three quarters of a pixel,
    // so the row starts at left light + 0.75 x step.
    rendRaster_RowLight(left->light, right->light, rendRasterNoZ_RowRecip16(left, right),
                        (int64_t)first * 65536 - left->x, light, dl);
}

} // namespace

// RowStart gives the first pixel's address and the pixel count at 1 byte per pixel; a null address
// skips the row.
void rendRasterNoZ_SolidUnlitSpan8(const rendWalkEdge* left, const rendWalkEdge* right)
{
    int32_t first, count;
    uint8_t* p = rendRasterNoZ_RowStart(left, right, 1, &first, &count);
    if (p)
        std::memset(p, fs.solidColor, (size_t)count);
}

// solidColor16 is already a 16-bit colour taken from the head's light table, so the row is a plain
// fill.
void rendRasterNoZ_SolidUnlitSpan16(const rendWalkEdge* left, const rendWalkEdge* right)
{
    int32_t first, count;
    uint16_t* p = (uint16_t*)rendRasterNoZ_RowStart(left, right, 2, &first, &count);
    if (!p)
        return;
    uint16_t c = fs.solidColor16;
    for (int32_t i = 0; i < count; i++)
        p[i] = c;
}

// Each pixel becomes the translucency entry at row solidColor and column old pixel, i.e. trans[256
// x colour + old].
void rendRasterNoZ_SolidUnlitBlendSpan8(const rendWalkEdge* left, const rendWalkEdge* right)
{
    int32_t first, count;
    uint8_t* p = rendRasterNoZ_RowStart(left, right, 1, &first, &count);
    if (!p)
        return;
    const uint8_t* trans = fs.pTransTable + 256 * fs.solidColor;
    for (int32_t i = 0; i < count; i++)
        p[i] = trans[p[i]];
}

// The old 16-bit pixel is turned into a palette index through pIndexTable16, mixed with the index
// in solidColor, and turned back into 16 bits through pLightRow16. The blend heads set that to row
// 63 of the 16-bit table.
void rendRasterNoZ_SolidUnlitBlendSpan16(const rendWalkEdge* left, const rendWalkEdge* right)
{
    int32_t first, count;
    uint16_t* p = (uint16_t*)rendRasterNoZ_RowStart(left, right, 2, &first, &count);
    if (!p)
        return;
    const uint8_t* trans = fs.pTransTable + 256 * fs.solidColor;
    for (int32_t i = 0; i < count; i++)
        p[i] = fs.pLightRow16[trans[fs.pIndexTable16[p[i]]]];
}

// The flat rows differ from the unlit ones only in the colour the head chose.
void rendRasterNoZ_SolidFlatSpan8(const rendWalkEdge* left, const rendWalkEdge* right)
{
    rendRasterNoZ_SolidUnlitSpan8(left, right);
}
void rendRasterNoZ_SolidFlatSpan16(const rendWalkEdge* left, const rendWalkEdge* right)
{
    rendRasterNoZ_SolidUnlitSpan16(left, right);
}
void rendRasterNoZ_SolidFlatBlendSpan8(const rendWalkEdge* left, const rendWalkEdge* right)
{
    rendRasterNoZ_SolidUnlitBlendSpan8(left, right);
}
void rendRasterNoZ_SolidFlatBlendSpan16(const rendWalkEdge* left, const rendWalkEdge* right)
{
    rendRasterNoZ_SolidUnlitBlendSpan16(left, right);
}

// pLightRow is the whole 64 x 256 table, offset by the colour. Each pixel adds its level's row
// offset, masked to 0..63 so a wrapped light stays inside the table. For example, light 0x002A8000
// gives level 42 and offset 10752.
void rendRasterNoZ_SolidGouraudSpan8(const rendWalkEdge* left, const rendWalkEdge* right)
{
    int32_t first, count;
    uint8_t* p = rendRasterNoZ_RowStart(left, right, 1, &first, &count);
    if (!p)
        return;
    uint32_t light, dl;
    rendRasterNoZ_RowLight(left, right, first, &light, &dl);
    const uint8_t* rows = fs.pLightRow + fs.solidColor;
    for (int32_t i = 0; i < count; i++, light += dl)
        p[i] = rows[rendRaster_LightLevel(light)];
}

void rendRasterNoZ_SolidGouraudSpan16(const rendWalkEdge* left, const rendWalkEdge* right)
{
    int32_t first, count;
    uint16_t* p = (uint16_t*)rendRasterNoZ_RowStart(left, right, 2, &first, &count);
    if (!p)
        return;
    uint32_t light, dl;
    rendRasterNoZ_RowLight(left, right, first, &light, &dl);
    const uint16_t* rows = fs.pLightRow16 + fs.solidColor;
    for (int32_t i = 0; i < count; i++, light += dl)
        p[i] = rows[rendRaster_LightLevel(light)];
}

// The colour is lit at the pixel's level first, and that lit index is then blended over the old
// pixel.
void rendRasterNoZ_SolidGouraudBlendSpan8(const rendWalkEdge* left, const rendWalkEdge* right)
{
    int32_t first, count;
    uint8_t* p = rendRasterNoZ_RowStart(left, right, 1, &first, &count);
    if (!p)
        return;
    uint32_t light, dl;
    rendRasterNoZ_RowLight(left, right, first, &light, &dl);
    const uint8_t* rows = fs.pLightRow + fs.solidColor;
    for (int32_t i = 0; i < count; i++, light += dl)
        p[i] = fs.pTransTable[256 * rows[rendRaster_LightLevel(light)] + p[i]];
}

// At 16 bits the order reverses: the solid index is blended with the old pixel's index, then the
// mix is lit at the pixel's level.
void rendRasterNoZ_SolidGouraudBlendSpan16(const rendWalkEdge* left, const rendWalkEdge* right)
{
    int32_t first, count;
    uint16_t* p = (uint16_t*)rendRasterNoZ_RowStart(left, right, 2, &first, &count);
    if (!p)
        return;
    uint32_t light, dl;
    rendRasterNoZ_RowLight(left, right, first, &light, &dl);
    const uint8_t* trans = fs.pTransTable + 256 * fs.solidColor;
    for (int32_t i = 0; i < count; i++, light += dl)
        p[i] = fs.pLightRow16[rendRaster_LightLevel(light) + trans[fs.pIndexTable16[p[i]]]];
}

// ---------------------------------------------------------------------------
// Untextured heads

namespace {

// Tables a solid head needs, checked before anything is drawn.
struct rendRasterNoZ_SolidTables {
    // The 8-bit light table and the 16-bit one, indexed as level x 256 + colour with levels 0..63.
    const uint8_t* light8;
    const uint16_t* light16;
    const uint8_t* trans;
    const uint8_t* index16;
};

// Fails without a colormap. 8-bit drawing needs the 8-bit light table only when lit8 is set.
// 16-bit drawing always needs the 16-bit one, because even unlit colours are converted through it.
// A blend needs the translucency table, and a 16-bit blend also needs the 16-bit-to-index table.
bool rendRasterNoZ_GetSolidTables(const rendDrawFace* face, int bpp, bool lit8, bool blend,
                                  rendRasterNoZ_SolidTables* t)
{
    const rendColormap* cmap = face->colormap;
    if (!cmap)
        return false;
    t->light8 = cmap->aLightLevels;
    t->light16 = cmap->aLightLevels16;
    t->trans = rendColormap_pPalette ? rendColormap_pPalette->aTranslucency : nullptr;
    t->index16 = cmap->aRgbToIndex;
    if (bpp == 8 && lit8 && !t->light8)
        return false;
    if (bpp == 16 && !t->light16)
        return false;
    if (blend && !t->trans)
        return false;
    if (blend && bpp == 16 && !t->index16)
        return false;
    return true;
}

// Preamble of a solid head: depth, face state; 0 draws nothing.
int rendRasterNoZ_BeginSolid(const rendDrawFace* face, const rendCel* cel, bool lit8, bool blend,
                             rendRasterNoZ_SolidTables* t)
{
    // Tables are checked before LoadFace, so a face with missing tables leaves fs untouched. The
    // blend tables are stored only after the face has loaded. The return value is the colour
    // depth, or 0 to draw nothing.
    int bpp = rendRasterNoZ_ColorDepth();
    if (!bpp || !cel)
        return 0;
    if (!rendRasterNoZ_GetSolidTables(face, bpp, lit8, blend, t))
        return 0;
    if (!rendRasterNoZ_LoadFace(face, cel, 0))
        return 0;
    if (blend)
        fs.pTransTable = t->trans;
    if (blend && bpp == 16)
        fs.pIndexTable16 = t->index16;
    return bpp;
}

// The cel colour's low byte, used as a palette index.
uint8_t rendRasterNoZ_CelColor(const rendCel* cel) { return (uint8_t)(cel->color & 0xff); }

// The pen colour of the points and wireframe heads; false when a 16-bit table is absent.
bool rendRasterNoZ_PenColor(const rendDrawFace* face, const rendCel* cel, int bpp, uint32_t* color)
{
    // At 8 bits the pen is the palette index itself; at 16 bits it is that index's entry in row 63
    // of the 16-bit light table.
    uint8_t c = rendRasterNoZ_CelColor(cel);
    if (bpp == 8) {
        *color = c;
        return true;
    }
    if (!face->colormap || !face->colormap->aLightLevels16)
        return false;
    *color = face->colormap->aLightLevels16[63 * 256 + c];
    return true;
}

} // namespace

void rendRasterNoZ_DrawPoints(rendDrawFace* face, rendCel* cel)
{
    // A non-zero depth means the colour buffer exists, so buf below is not null.
    int bpp = rendRasterNoZ_ColorDepth();
    uint32_t color;
    if (!bpp || !cel || !face->aVertices || !rendRasterNoZ_PenColor(face, cel, bpp, &color))
        return;
    tVBuffer* buf = rendRasterNoZ_ColorBuffer();
    for (unsigned int i = 0; i < face->numVertices; i++) {
        int32_t x = rendRaster_FloorInt(face->aVertices[i].x);
        int32_t y = rendRaster_FloorInt(face->aVertices[i].y);
        // The draw list keeps vertices inside the clip rectangle; a stray one
        // must still not land outside the buffer.
        if (x < 0 || y < 0 || x >= buf->format.width || y >= buf->format.height)
            continue;
        // pitch is in bytes, so the 16-bit store divides it by 2 to index 16-bit elements.
        if (bpp == 8)
            buf->pixels[(intptr_t)y * buf->format.pitch + x] = (uint8_t)color;
        else
            ((uint16_t*)buf->pixels)[(intptr_t)y * (buf->format.pitch / 2) + x] = (uint16_t)color;
    }
}

// Draws the closed outline, from each vertex to the next and from the last back to the first. An
// edge with either end outside the buffer is skipped entirely, not clipped.
void rendRasterNoZ_DrawWireframe(rendDrawFace* face, rendCel* cel)
{
    int bpp = rendRasterNoZ_ColorDepth();
    uint32_t color;
    if (!bpp || !cel || !face->aVertices || face->numVertices == 0 ||
        !rendRasterNoZ_PenColor(face, cel, bpp, &color))
        return;
    // ColorDepth succeeded, so the camera and its canvas are present here.
    rendCanvas* canvas = rendCamera_pCurrent->canvas;
    const tVBuffer* buf = canvas->colorBuffer;
    unsigned int n = face->numVertices;
    auto inside = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < buf->format.width && y < buf->format.height;
    };
    for (unsigned int i = 0; i < n; i++) {
        const rendVector3& a = face->aVertices[i];
        const rendVector3& b = face->aVertices[(i + 1) % n];
        int32_t x0 = rendRaster_FloorInt(a.x), y0 = rendRaster_FloorInt(a.y);
        int32_t x1 = rendRaster_FloorInt(b.x), y1 = rendRaster_FloorInt(b.y);
        if (!inside(x0, y0) || !inside(x1, y1))
            continue;
        rendPrim2D_DrawLineNoClip(canvas, x0, y0, x1, y1, color, 0xffffffffu);
    }
}

// At 16 bits the cel colour goes through row 63 of the 16-bit table; at 8 bits it is written as
// is.
void rendRasterNoZ_DrawSolidUnlit(rendDrawFace* face, rendCel* cel)
{
    rendRasterNoZ_SolidTables t;
    int bpp = rendRasterNoZ_BeginSolid(face, cel, false, false, &t);
    if (!bpp)
        return;
    uint8_t c = rendRasterNoZ_CelColor(cel);
    if (bpp == 8)
        fs.solidColor = c;
    else
        fs.solidColor16 = t.light16[63 * 256 + c];
    rendRasterNoZ_WalkFace(rendRasterNoZ_SolidUnlitNextLeft, rendRasterNoZ_SolidUnlitNextRight,
                           bpp == 8 ? rendRasterNoZ_SolidUnlitSpan8 : rendRasterNoZ_SolidUnlitSpan16, 0);
}

// At 16 bits the span mixes palette indices, so solidColor becomes the index of the 16-bit colour,
// and row 63 converts each blended index back into a 16-bit colour.
void rendRasterNoZ_DrawSolidUnlitBlend(rendDrawFace* face, rendCel* cel)
{
    rendRasterNoZ_SolidTables t;
    int bpp = rendRasterNoZ_BeginSolid(face, cel, false, true, &t);
    if (!bpp)
        return;
    uint8_t c = rendRasterNoZ_CelColor(cel);
    if (bpp == 8) {
        fs.solidColor = c;
    } else {
        fs.solidColor16 = t.light16[63 * 256 + c];
        fs.solidColor = t.index16[fs.solidColor16];
        fs.pLightRow16 = t.light16 + 63 * 256;
    }
    rendRasterNoZ_WalkFace(rendRasterNoZ_SolidUnlitNextLeft, rendRasterNoZ_SolidUnlitNextRight,
                           bpp == 8 ? rendRasterNoZ_SolidUnlitBlendSpan8 : rendRasterNoZ_SolidUnlitBlendSpan16, 0);
}

// The colour is lit once at the floored, clamped level, so the rows themselves need no light.
void rendRasterNoZ_DrawSolidFlat(rendDrawFace* face, rendCel* cel, float light)
{
    rendRasterNoZ_SolidTables t;
    int bpp = rendRasterNoZ_BeginSolid(face, cel, true, false, &t);
    if (!bpp)
        return;
    int f = rendRaster_FlatRow(light);
    uint8_t c = rendRasterNoZ_CelColor(cel);
    if (bpp == 8)
        fs.solidColor = t.light8[f * 256 + c];
    else
        fs.solidColor16 = t.light16[f * 256 + c];
    rendRasterNoZ_WalkFace(rendRasterNoZ_SolidFlatNextLeft, rendRasterNoZ_SolidFlatNextRight,
                           bpp == 8 ? rendRasterNoZ_SolidFlatSpan8 : rendRasterNoZ_SolidFlatSpan16, 0);
}

// As the unlit blend, but the colour is first lit at the flat level; at 16 bits that lit colour is
// converted to an index before blending.
void rendRasterNoZ_DrawSolidFlatBlend(rendDrawFace* face, rendCel* cel, float light)
{
    rendRasterNoZ_SolidTables t;
    int bpp = rendRasterNoZ_BeginSolid(face, cel, true, true, &t);
    if (!bpp)
        return;
    int f = rendRaster_FlatRow(light);
    uint8_t c = rendRasterNoZ_CelColor(cel);
    if (bpp == 8) {
        fs.solidColor = t.light8[f * 256 + c];
    } else {
        fs.solidColor16 = t.light16[f * 256 + c];
        fs.solidColor = t.index16[fs.solidColor16];
        fs.pLightRow16 = t.light16 + 63 * 256;
    }
    rendRasterNoZ_WalkFace(rendRasterNoZ_SolidFlatNextLeft, rendRasterNoZ_SolidFlatNextRight,
                           bpp == 8 ? rendRasterNoZ_SolidFlatBlendSpan8 : rendRasterNoZ_SolidFlatBlendSpan16, 0);
}

// Needs per-vertex intensities for the light walk. The light table base is stored unoffset, and
// each span adds the colour and the pixel's level row.
void rendRasterNoZ_DrawSolidGouraud(rendDrawFace* face, rendCel* cel)
{
    rendRasterNoZ_SolidTables t;
    int bpp = rendRasterNoZ_BeginSolid(face, cel, true, false, &t);
    if (!bpp || !face->aIntensities)
        return;
    fs.solidColor = rendRasterNoZ_CelColor(cel);
    if (bpp == 8)
        fs.pLightRow = t.light8;
    else
        fs.pLightRow16 = t.light16;
    rendRasterNoZ_WalkFace(rendRasterNoZ_SolidGouraudNextLeft, rendRasterNoZ_SolidGouraudNextRight,
                           bpp == 8 ? rendRasterNoZ_SolidGouraudSpan8 : rendRasterNoZ_SolidGouraudSpan16,
                           RENDRASTERNOZ_STEP_LIGHT);
}

// At 16 bits the unlit colour (row 63) is converted to an index for the blend, and pLightRow16 is
// the whole table, so the span lights the blended index at each pixel's level.
void rendRasterNoZ_DrawSolidGouraudBlend(rendDrawFace* face, rendCel* cel)
{
    rendRasterNoZ_SolidTables t;
    int bpp = rendRasterNoZ_BeginSolid(face, cel, true, true, &t);
    if (!bpp || !face->aIntensities)
        return;
    uint8_t c = rendRasterNoZ_CelColor(cel);
    if (bpp == 8) {
        fs.solidColor = c;
        fs.pLightRow = t.light8;
    } else {
        fs.solidColor16 = t.light16[63 * 256 + c];
        fs.solidColor = t.index16[fs.solidColor16];
        fs.pLightRow16 = t.light16;
    }
    rendRasterNoZ_WalkFace(rendRasterNoZ_SolidGouraudNextLeft, rendRasterNoZ_SolidGouraudNextRight,
                           bpp == 8 ? rendRasterNoZ_SolidGouraudBlendSpan8 : rendRasterNoZ_SolidGouraudBlendSpan16,
                           RENDRASTERNOZ_STEP_LIGHT);
}

// The draw list takes its no-z heads from here.
rendDrawList_HeadSet rendDrawList_noZHeads = RENDDRAWLIST_HEADSET(rendRasterNoZ_);
