// Clipping against the current view: Cohen-Sutherland for screen lines,
// point/sphere/line tests in camera space, and Sutherland-Hodgman polygon
// clippers. One template carries each attribute set so a face pays only for
// the attributes its modes need; the stage buffers are fixed module arrays.
#include "Render/rendClip.h"

#include <cmath>
#include <utility>

#include "Platform/platFpu.h"
#include "Render/rendCanvas.h"

// Bits of the planes that cut the last polygon, plus RENDCLIP_NEAR_VANISHED. Each polygon clip
// resets them; the line clips leave them as they were.
int rendClip_status = 0;

namespace {

// ---------------------------------------------------------------------------
// Planes.

enum ClipPlaneKind {
    // The limit scales with depth y, so the plane passes through the eye.
    PLANE_SLOPE, // coord <= slope * y (sign < 0: coord >= slope * y)
    PLANE_DEPTH, // y against a distance
    PLANE_BOUND, // coord against a fixed bound (orthographic)
};

struct ClipPlane {
    ClipPlaneKind kind;
    int axis;    // 0 x, 1 y, 2 z: the coordinate the plane limits
    float value; // slope, distance or bound
    bool upper;  // inside when coord <= limit (else coord >= limit)
    // Bit ORed into rendClip_status when the plane cuts a polygon.
    int bit;     // status bit
};

// A slope plane's limit depends on the point's depth: a slope of 0.5 at y = 10 allows x up to 5.
inline float PlaneLimit(const ClipPlane& pl, const float* p)
{
    return pl.kind == PLANE_SLOPE ? pl.value * p[1] : pl.value;
}

inline bool Outside(const ClipPlane& pl, const float* p)
{
    const float lim = PlaneLimit(pl, p);
    // A strict comparison, so a point exactly on the plane counts as inside.
    return pl.upper ? p[pl.axis] > lim : p[pl.axis] < lim;
}

// Exact float equality; it only stops a point lying on the plane from being emitted twice.
inline bool OnPlane(const ClipPlane& pl, const float* p) { return p[pl.axis] == PlaneLimit(pl, p); }

// Parameter along P->C where the segment meets the plane; the crossing
// point's limited coordinates are written to hit.
float Crossing(const ClipPlane& pl, const float* P, const float* C, float* hit)
{
    const int a = pl.axis;
    // Depth and bound planes are axis-aligned: t is linear along that one axis.
    if (pl.kind != PLANE_SLOPE) {
        const float t = (pl.value - P[a]) / (C[a] - P[a]);
        hit[a] = pl.value;
        return t;
    }
    // Solves a = L*y on the segment for the depth yI directly. If the segment runs parallel to the
    // plane (div 0), num is used unchanged. t is then taken along the larger of dy and da for
    // precision. With L = 1, P = (a 2, y 1) and C = (a 0, y 2): num 4, div 3, yI = aI = 4/3, t =
    // 1/3.
    const float L = pl.value;
    const float da = C[a] - P[a];
    const float dy = C[1] - P[1];
    const float num = P[a] * C[1] - C[a] * P[1];
    const float div = L * dy - da;
    const float yI = div != 0.0f ? num / div : num;
    const float aI = L * yI;
    hit[1] = yI;
    hit[a] = aI;
    return std::fabs(dy) > std::fabs(da) ? (yI - P[1]) / dy : (aI - P[a]) / da;
}

int BuildPerspPlanes(const rendFrustum* f, bool wide, ClipPlane* out)
{
    int n = 0;
    // Axis 0 is x, 2 is z (up) and 1 is depth. The wide set widens only left and top. There are 5
    // planes, or 6 when clipFar is set.
    out[n++] = {PLANE_SLOPE, 0, wide ? f->leftSlopeWide : f->leftSlope, false, RENDCLIP_LEFT};
    out[n++] = {PLANE_SLOPE, 0, f->rightSlope, true, RENDCLIP_RIGHT};
    out[n++] = {PLANE_SLOPE, 2, wide ? f->topSlopeWide : f->topSlope, true, RENDCLIP_TOP};
    out[n++] = {PLANE_SLOPE, 2, f->bottomSlope, false, RENDCLIP_BOTTOM};
    out[n++] = {PLANE_DEPTH, 1, f->nearDist, false, RENDCLIP_NEAR};
    if (f->clipFar)
        out[n++] = {PLANE_DEPTH, 1, f->farDist, true, RENDCLIP_FAR};
    return n;
}

int BuildOrthoPlanes(const rendFrustum* f, ClipPlane* out)
{
    int n = 0;
    out[n++] = {PLANE_BOUND, 0, f->orthoLeft, false, RENDCLIP_LEFT};
    out[n++] = {PLANE_BOUND, 0, f->orthoRight, true, RENDCLIP_RIGHT};
    out[n++] = {PLANE_BOUND, 2, f->orthoTop, true, RENDCLIP_TOP};
    out[n++] = {PLANE_BOUND, 2, f->orthoBottom, false, RENDCLIP_BOTTOM};
    out[n++] = {PLANE_DEPTH, 1, f->nearDist, false, RENDCLIP_NEAR};
    if (f->clipFar)
        out[n++] = {PLANE_DEPTH, 1, f->farDist, true, RENDCLIP_FAR};
    return n;
}

enum PlaneSet { PLANES_EXACT, PLANES_WIDE, PLANES_ORTHO };

int BuildPlanes(const rendFrustum* f, PlaneSet set, ClipPlane* out)
{
    return set == PLANES_ORTHO ? BuildOrthoPlanes(f, out) : BuildPerspPlanes(f, set == PLANES_WIDE, out);
}

// ---------------------------------------------------------------------------
// Polygon clip. A corner is its position followed by K carried attributes.

constexpr int kMaxAttrs = 5;

struct ClipCorner {
    // Position x, y, z, then the carried attributes; only the first 3 + K entries are read or
    // written.
    float v[3 + kMaxAttrs];
};

// Stage buffers shared by every polygon clip, alternating as source and target from plane to
// plane; two clips running at once would share them.
ClipCorner rendClip_aStageA[RENDCLIP_MAX_CORNERS];
ClipCorner rendClip_aStageB[RENDCLIP_MAX_CORNERS];

// The caller's attribute arrays: texture vertices (u, v) and up to three
// single floats (intensity, or red, green, blue).
struct ClipAttrs {
    rendVector2* tex;
    float* f[3];
};

// Packs texture u, v first, then each non-null float array in order, stopping at K attributes. A
// textured lit face with K = 3 packs u, v and intensity.
template <int K>
void GatherCorners(const rendVector3* pos, const ClipAttrs& at, int count, ClipCorner* out)
{
    for (int i = 0; i < count; ++i) {
        float* c = out[i].v;
        c[0] = pos[i].x;
        c[1] = pos[i].y;
        c[2] = pos[i].z;
        int k = 3;
        if (at.tex) {
            c[k++] = at.tex[i].x;
            c[k++] = at.tex[i].y;
        }
        for (int j = 0; j < 3 && k < 3 + K; ++j)
            if (at.f[j])
                c[k++] = at.f[j][i];
    }
}

// Unpacks in the same order as GatherCorners, so every attribute returns to the array it came
// from.
template <int K>
void ScatterCorners(const ClipCorner* in, int count, rendVector3* pos, const ClipAttrs& at)
{
    for (int i = 0; i < count; ++i) {
        const float* c = in[i].v;
        pos[i] = {c[0], c[1], c[2]};
        int k = 3;
        if (at.tex) {
            at.tex[i] = {c[k], c[k + 1]};
            k += 2;
        }
        for (int j = 0; j < 3 && k < 3 + K; ++j)
            if (at.f[j])
                at.f[j][i] = c[k++];
    }
}

// One Sutherland-Hodgman stage; -1 when the output would not fit the stage
// buffer (only possible for a polygon that is not convex).
template <int K>
int ClipStage(const ClipPlane& pl, const ClipCorner* in, int count, ClipCorner* out)
{
    int n = 0;
    // Walks edges from the last corner to the first, then onward, so the closing edge is clipped
    // too.
    const ClipCorner* P = &in[count - 1];
    bool pOut = Outside(pl, P->v);
    for (int i = 0; i < count; ++i) {
        const ClipCorner* C = &in[i];
        const bool cOut = Outside(pl, C->v);
        // A crossing is emitted only when the edge changes side and its inside end is not on the
        // plane; an inside end on the plane is kept as a corner of its own.
        if (pOut != cOut && !OnPlane(pl, pOut ? C->v : P->v)) {
            if (n >= RENDCLIP_MAX_CORNERS)
                return -1;
            ClipCorner& I = out[n++];
            const float t = Crossing(pl, P->v, C->v, I.v);
            // Crossing already wrote the coordinates the plane fixes (its axis, and depth for
            // slope planes); every other coordinate and attribute is interpolated by t.
            for (int k = 0; k < 3 + K; ++k) {
                if (k == pl.axis || (pl.kind == PLANE_SLOPE && k == 1))
                    continue;
                I.v[k] = P->v[k] + t * (C->v[k] - P->v[k]);
            }
            rendClip_status |= pl.bit;
        }
        if (!cOut) {
            if (n >= RENDCLIP_MAX_CORNERS)
                return -1;
            out[n++] = *C;
        }
        P = C;
        pOut = cOut;
    }
    return n;
}

template <int K>
int ClipPolygon(const rendFrustum* f, PlaneSet set, rendVector3* pos, const ClipAttrs& at, int count)
{
    // Reset per call, so the bits describe this polygon only.
    rendClip_status = 0;
    ClipPlane planes[6];
    const int numPlanes = BuildPlanes(f, set, planes);
    // Each plane may add a corner to a convex polygon: refuse one that could
    // outgrow the stage buffers (and the caller's arrays) before it starts.
    if (count < 0 || count + numPlanes > RENDCLIP_MAX_CORNERS)
        return 0;

    ClipCorner* src = rendClip_aStageA;
    ClipCorner* dst = rendClip_aStageB;
    GatherCorners<K>(pos, at, count, src);
    int n = count;
    for (int p = 0; p < numPlanes; ++p) {
        // Fewer than 3 corners is returned as is, and the caller's arrays are left untouched.
        if (n < 3)
            return n;
        n = ClipStage<K>(planes[p], src, n, dst);
        if (n < 0)
            return 0;
        std::swap(src, dst);
        // A polygon reduced below 3 corners is returned without writing back. If the near plane
        // removed it, RENDCLIP_NEAR_VANISHED is set as well.
        if (n < 3) {
            if (planes[p].bit == RENDCLIP_NEAR)
                rendClip_status |= RENDCLIP_NEAR_VANISHED;
            return n;
        }
    }
    // Only a polygon that survives every plane is written back, with n corners replacing the
    // caller's count.
    ScatterCorners<K>(src, n, pos, at);
    return n;
}

// ---------------------------------------------------------------------------
// Line clip: each plane moves at most one end of the segment.

int ClipLine(const ClipPlane* planes, int numPlanes, rendVector3* start, rendVector3* end, int* startMoved,
             int* endMoved)
{
    float s[3] = {start->x, start->y, start->z};
    float e[3] = {end->x, end->y, end->z};
    for (int p = 0; p < numPlanes; ++p) {
        const ClipPlane& pl = planes[p];
        const bool sOut = Outside(pl, s);
        const bool eOut = Outside(pl, e);
        // Both ends beyond one plane: the line is not visible and neither end is written back.
        if (sOut && eOut)
            return 0;
        if (!sOut && !eOut)
            continue;
        float hit[3];
        // The crossing is always taken from start toward end; it then replaces whichever end was
        // outside.
        const float t = Crossing(pl, s, e, hit);
        for (int k = 0; k < 3; ++k)
            if (k != pl.axis && !(pl.kind == PLANE_SLOPE && k == 1))
                hit[k] = s[k] + t * (e[k] - s[k]);
        float* moved = sOut ? s : e;
        for (int k = 0; k < 3; ++k)
            moved[k] = hit[k];
        // The flags are only ever set to 1, so the caller must zero them first.
        if (sOut && startMoved)
            *startMoved = 1;
        if (!sOut && endMoved)
            *endMoved = 1;
    }
    *start = {s[0], s[1], s[2]};
    *end = {e[0], e[1], e[2]};
    return 1;
}

bool CurrentIsPerspective()
{
    // With no current camera, the perspective planes are used.
    return !rendCamera_pCurrent || rendCamera_pCurrent->projectionType == RENDCAMERA_PERSPECTIVE;
}

} // namespace

// ---------------------------------------------------------------------------
// 2D line clip.

int rendClip_Outcode2D(const rendCanvas* canvas, int x, int y)
{
    int code = 0;
    // Each bound is tested on its own: on a rectangle given inside out a
    // point can be beyond both of a pair.
    if (x < canvas->clipX0)
        code |= RENDCLIP_OUT_LEFT;
    if (x > canvas->clipX1)
        code |= RENDCLIP_OUT_RIGHT;
    if (y < canvas->clipY0)
        code |= RENDCLIP_OUT_TOP;
    if (y > canvas->clipY1)
        code |= RENDCLIP_OUT_BOTTOM;
    return code;
}

int rendClip_Line2D(const rendCanvas* canvas, int* x0, int* y0, int* x1, int* y1)
{
    int code0 = rendClip_Outcode2D(canvas, *x0, *y0);
    int code1 = rendClip_Outcode2D(canvas, *x1, *y1);
    // Both ends inside: the line is unchanged.
    if (!code0 && !code1)
        return 1;
    // Vertical or horizontal lines keep their fixed coordinate, so the interpolation never divides
    // by a zero difference.
    const bool sameX = *x0 == *x1;
    const bool sameY = *y0 == *y1;
    float fx0 = (float)*x0, fy0 = (float)*y0, fx1 = (float)*x1, fy1 = (float)*y1;
    // Float error can in principle bounce an end between two boundaries; a
    // line that needs more moves than this is treated as not visible.
    for (int moves = 0; code0 || code1; ++moves) {
        // A side both ends share means the line is not visible.
        if ((code0 & code1) || moves >= 16)
            return 0;
        const bool first = code0 != 0;
        const int code = first ? code0 : code1;
        float x, y;
        // Edges are taken in the order top, bottom, right, left. Clipping (-50, 50)-(50, 50) to
        // 0..99 moves the first end to (0, 50), and both codes become 0.
        if (code & RENDCLIP_OUT_TOP) {
            y = (float)canvas->clipY0;
            x = sameX ? (first ? fx0 : fx1) : fx0 + (fx1 - fx0) * (y - fy0) / (fy1 - fy0);
        } else if (code & RENDCLIP_OUT_BOTTOM) {
            y = (float)canvas->clipY1;
            x = sameX ? (first ? fx0 : fx1) : fx0 + (fx1 - fx0) * (y - fy0) / (fy1 - fy0);
        } else if (code & RENDCLIP_OUT_RIGHT) {
            x = (float)canvas->clipX1;
            y = sameY ? (first ? fy0 : fy1) : fy0 + (fy1 - fy0) * (x - fx0) / (fx1 - fx0);
        } else {
            x = (float)canvas->clipX0;
            y = sameY ? (first ? fy0 : fy1) : fy0 + (fy1 - fy0) * (x - fx0) / (fx1 - fx0);
        }
        // The new code is computed on the truncated point the function will return.
        const int code2 = rendClip_Outcode2D(canvas, platFpu_Truncate(x), platFpu_Truncate(y));
        if (first) {
            fx0 = x;
            fy0 = y;
            code0 = code2;
        } else {
            fx1 = x;
            fy1 = y;
            code1 = code2;
        }
    }
    *x0 = platFpu_Truncate(fx0);
    *y0 = platFpu_Truncate(fy0);
    *x1 = platFpu_Truncate(fx1);
    *y1 = platFpu_Truncate(fy1);
    return 1;
}

// ---------------------------------------------------------------------------
// Frustum tests.

int rendClip_PointInFrustum(const rendFrustum* frustum, const rendVector3* point)
{
    ClipPlane planes[6];
    // Orthographic bounds are used when the current camera is not perspective.
    const int n = BuildPlanes(frustum, CurrentIsPerspective() ? PLANES_EXACT : PLANES_ORTHO, planes);
    const float p[3] = {point->x, point->y, point->z};
    // The depth planes come last in the table; test them first.
    for (int i = n - 1; i >= 0; --i)
        if (Outside(planes[i], p))
            return 0;
    return 1;
}

// Takes the sphere's nearest and farthest depths, y - r and y + r. For each side, the plane's
// limit is taken at both depths: the sphere is outside if it is beyond the plane at both, and only
// intersects if it reaches past it at either. With near 1, a centre at depth 0.5 and r 0.3 is
// outside, since 0.8 < 1.
int rendClip_SphereInFrustum(const rendFrustum* f, const rendVector3* centre, float r)
{
    const float x = centre->x, y = centre->y, z = centre->z;
    const float yn = y - r, yf = y + r;
    bool inside = true;

    if (yf < f->nearDist)
        return RENDCLIP_SPHERE_OUTSIDE;
    if (yn < f->nearDist)
        inside = false;
    if (f->clipFar) {
        if (yn > f->farDist)
            return RENDCLIP_SPHERE_OUTSIDE;
        if (yf > f->farDist)
            inside = false;
    }

    const bool persp = CurrentIsPerspective();
    const float topN = persp ? f->topSlope * yn : f->orthoTop;
    const float topF = persp ? f->topSlope * yf : f->orthoTop;
    if (z - r > topN && z - r > topF)
        return RENDCLIP_SPHERE_OUTSIDE;
    if (z + r > topN || z + r > topF)
        inside = false;

    const float botN = persp ? f->bottomSlope * yn : f->orthoBottom;
    const float botF = persp ? f->bottomSlope * yf : f->orthoBottom;
    if (z + r < botN && z + r < botF)
        return RENDCLIP_SPHERE_OUTSIDE;
    if (z - r < botN || z - r < botF)
        inside = false;

    const float leftN = persp ? f->leftSlope * yn : f->orthoLeft;
    const float leftF = persp ? f->leftSlope * yf : f->orthoLeft;
    if (x + r < leftN && x + r < leftF)
        return RENDCLIP_SPHERE_OUTSIDE;
    if (x - r < leftN || x - r < leftF)
        inside = false;

    const float rightN = persp ? f->rightSlope * yn : f->orthoRight;
    const float rightF = persp ? f->rightSlope * yf : f->orthoRight;
    if (x - r > rightN && x - r > rightF)
        return RENDCLIP_SPHERE_OUTSIDE;
    if (x + r > rightN || x + r > rightF)
        inside = false;

    return inside ? RENDCLIP_SPHERE_INSIDE : RENDCLIP_SPHERE_INTERSECTS;
}

// The depth planes come first, so the side planes cut a segment already limited in depth. Exact
// slopes are used, not the wide ones.
int rendClip_Line3D(const rendFrustum* f, rendVector3* start, rendVector3* end, int* startMoved, int* endMoved)
{
    ClipPlane planes[6];
    int n = 0;
    planes[n++] = {PLANE_DEPTH, 1, f->nearDist, false, RENDCLIP_NEAR};
    if (f->clipFar)
        planes[n++] = {PLANE_DEPTH, 1, f->farDist, true, RENDCLIP_FAR};
    planes[n++] = {PLANE_SLOPE, 0, f->leftSlope, false, RENDCLIP_LEFT};
    planes[n++] = {PLANE_SLOPE, 0, f->rightSlope, true, RENDCLIP_RIGHT};
    planes[n++] = {PLANE_SLOPE, 2, f->topSlope, true, RENDCLIP_TOP};
    planes[n++] = {PLANE_SLOPE, 2, f->bottomSlope, false, RENDCLIP_BOTTOM};
    return ClipLine(planes, n, start, end, startMoved, endMoved);
}

int rendClip_Line3DOrtho(const rendFrustum* f, rendVector3* start, rendVector3* end, int* startMoved,
                         int* endMoved)
{
    ClipPlane planes[6];
    int n = 0;
    planes[n++] = {PLANE_DEPTH, 1, f->nearDist, false, RENDCLIP_NEAR};
    if (f->clipFar)
        planes[n++] = {PLANE_DEPTH, 1, f->farDist, true, RENDCLIP_FAR};
    planes[n++] = {PLANE_BOUND, 0, f->orthoLeft, false, RENDCLIP_LEFT};
    planes[n++] = {PLANE_BOUND, 0, f->orthoRight, true, RENDCLIP_RIGHT};
    planes[n++] = {PLANE_BOUND, 2, f->orthoTop, true, RENDCLIP_TOP};
    planes[n++] = {PLANE_BOUND, 2, f->orthoBottom, false, RENDCLIP_BOTTOM};
    return ClipLine(planes, n, start, end, startMoved, endMoved);
}

// Transforms both ends into camera space with the current view matrix, then clips with the planes
// of its projection type. The ends are projected with the camera's own routine, screen x and y are
// truncated to whole pixels, and depth is kept.
int rendClip_ProjectLine3D(const rendFrustum* frustum, const rendVector3* worldStart, const rendVector3* worldEnd,
                           rendVector3* screenStart, rendVector3* screenEnd, int* startMoved, int* endMoved)
{
    const rendCamera* cam = rendCamera_pCurrent;
    if (!cam)
        return 0;
    rendVector3 a, b;
    rendMatrix_TransformPoint(&a, worldStart, &cam->viewMatrix);
    rendMatrix_TransformPoint(&b, worldEnd, &cam->viewMatrix);
    const int visible = cam->projectionType == RENDCAMERA_PERSPECTIVE
                            ? rendClip_Line3D(frustum, &a, &b, startMoved, endMoved)
                            : rendClip_Line3DOrtho(frustum, &a, &b, startMoved, endMoved);
    if (!visible)
        return 0;
    rendVector3 pa, pb;
    cam->projectPoint(&pa, &a);
    cam->projectPoint(&pb, &b);
    if (screenStart)
        *screenStart = {(float)platFpu_Truncate(pa.x), (float)platFpu_Truncate(pa.y), pa.z};
    if (screenEnd)
        *screenEnd = {(float)platFpu_Truncate(pb.x), (float)platFpu_Truncate(pb.y), pb.z};
    return 1;
}

// ---------------------------------------------------------------------------
// The twelve polygon clippers.

int rendClip_Polygon(const rendFrustum* f, rendVector3* pos, int count)
{
    // Position only, with the exact perspective planes.
    return ClipPolygon<0>(f, PLANES_EXACT, pos, ClipAttrs{}, count);
}

int rendClip_PolygonWide(const rendFrustum* f, rendVector3* pos, int count)
{
    return ClipPolygon<0>(f, PLANES_WIDE, pos, ClipAttrs{}, count);
}

int rendClip_PolygonOrtho(const rendFrustum* f, rendVector3* pos, int count)
{
    return ClipPolygon<0>(f, PLANES_ORTHO, pos, ClipAttrs{}, count);
}

// The orthographic planes have no widened variant, so this clips exactly as rendClip_PolygonOrtho
// does.
int rendClip_PolygonOrthoWide(const rendFrustum* f, rendVector3* pos, int count)
{
    return rendClip_PolygonOrtho(f, pos, count);
}

// Lit and textured perspective clips use the wide planes, unlike rendClip_Polygon.
int rendClip_PolygonLit(const rendFrustum* f, rendVector3* pos, float* intensities, int count)
{
    return ClipPolygon<1>(f, PLANES_WIDE, pos, ClipAttrs{nullptr, {intensities, nullptr, nullptr}}, count);
}

int rendClip_PolygonLitOrtho(const rendFrustum* f, rendVector3* pos, float* intensities, int count)
{
    return ClipPolygon<1>(f, PLANES_ORTHO, pos, ClipAttrs{nullptr, {intensities, nullptr, nullptr}}, count);
}

int rendClip_PolygonRgb(const rendFrustum* f, rendVector3* pos, float* red, float* green, float* blue, int count)
{
    return ClipPolygon<3>(f, PLANES_WIDE, pos, ClipAttrs{nullptr, {red, green, blue}}, count);
}

int rendClip_PolygonTex(const rendFrustum* f, rendVector3* pos, rendVector2* tex, int count)
{
    return ClipPolygon<2>(f, PLANES_WIDE, pos, ClipAttrs{tex, {nullptr, nullptr, nullptr}}, count);
}

int rendClip_PolygonTexOrtho(const rendFrustum* f, rendVector3* pos, rendVector2* tex, int count)
{
    return ClipPolygon<2>(f, PLANES_ORTHO, pos, ClipAttrs{tex, {nullptr, nullptr, nullptr}}, count);
}

int rendClip_PolygonTexLit(const rendFrustum* f, rendVector3* pos, rendVector2* tex, float* intensities, int count)
{
    return ClipPolygon<3>(f, PLANES_WIDE, pos, ClipAttrs{tex, {intensities, nullptr, nullptr}}, count);
}

int rendClip_PolygonTexRgb(const rendFrustum* f, rendVector3* pos, rendVector2* tex, float* red, float* green,
                           float* blue, int count)
{
    // The only clipper that fills all five attribute slots: u, v, red, green, blue.
    return ClipPolygon<5>(f, PLANES_WIDE, pos, ClipAttrs{tex, {red, green, blue}}, count);
}

int rendClip_PolygonTexLitOrtho(const rendFrustum* f, rendVector3* pos, rendVector2* tex, float* intensities,
                                int count)
{
    return ClipPolygon<3>(f, PLANES_ORTHO, pos, ClipAttrs{tex, {intensities, nullptr, nullptr}}, count);
}
