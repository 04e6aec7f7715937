// Clipping: the polygon clippers against a double-precision reference clipper
// written here (corners inside every plane, attributes carried linearly),
// on-plane corners, the near-plane status, stage-buffer limits, and the
// point, sphere, 3D line and 2D line tests.
#include "General/stdCore.h"
#include "Render/rendCanvas.h"
#include "Render/rendClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <vector>

namespace {

// The values are deliberately asymmetric so each plane is distinguishable. x is horizontal, y is
// depth and z is vertical. At y = 10 the exact planes bound x to -8..9 and z to -5.5..6. The wide
// slopes lie further out, at -8.4 and 6.3. clipFar decides whether the far plane at 30 applies.
rendFrustum TestFrustum(int clipFar)
{
    rendFrustum f{};
    f.clipFar = clipFar;
    f.nearDist = 1.0f;
    f.farDist = 30.0f;
    f.orthoLeft = -9.0f;
    f.orthoRight = 8.0f;
    f.orthoTop = 6.0f;
    f.orthoBottom = -5.5f;
    f.topSlope = 0.6f;
    f.bottomSlope = -0.55f;
    f.leftSlope = -0.8f;
    f.rightSlope = 0.9f;
    f.topSlopeWide = 0.63f;
    f.leftSlopeWide = -0.84f;
    return f;
}

// ---------------------------------------------------------------------------
// Reference clipper in double precision.

struct RefPlane {
    // axis, slope and upper together define one half-space. slope makes the limit proportional to
    // depth, and upper says whether the coordinate must stay at or below the limit.
    int axis;     // 0 x, 1 y, 2 z
    bool slope;   // limit = value * y
    double value;
    bool upper;   // inside when coord <= limit
    // The status bit that the clipper must report when this plane cuts an edge.
    int bit;
};

struct RefCorner {
    // Holds x, y, z and up to five attributes (u, v and three floats).
    double v[8]; // x, y, z, then attributes
};

enum Kind { EXACT, WIDE, ORTHO };

// Planes are listed left, right, top, bottom, near, then far. The order matters because corners
// are compared in sequence and clipping stops at the first plane that leaves fewer than three
// corners. Both orthographic clippers are checked against the same four orthographic bounds.
std::vector<RefPlane> RefPlanes(const rendFrustum& f, Kind kind)
{
    std::vector<RefPlane> p;
    if (kind == ORTHO) {
        p.push_back({0, false, f.orthoLeft, false, RENDCLIP_LEFT});
        p.push_back({0, false, f.orthoRight, true, RENDCLIP_RIGHT});
        p.push_back({2, false, f.orthoTop, true, RENDCLIP_TOP});
        p.push_back({2, false, f.orthoBottom, false, RENDCLIP_BOTTOM});
    } else {
        p.push_back({0, true, kind == WIDE ? f.leftSlopeWide : f.leftSlope, false, RENDCLIP_LEFT});
        p.push_back({0, true, f.rightSlope, true, RENDCLIP_RIGHT});
        p.push_back({2, true, kind == WIDE ? f.topSlopeWide : f.topSlope, true, RENDCLIP_TOP});
        p.push_back({2, true, f.bottomSlope, false, RENDCLIP_BOTTOM});
    }
    p.push_back({1, false, f.nearDist, false, RENDCLIP_NEAR});
    if (f.clipFar)
        p.push_back({1, false, f.farDist, true, RENDCLIP_FAR});
    return p;
}

// For the left slope -0.8 at y = 10 the limit is -8, so x = -12 gives an excess of 4 and x = -4
// gives -4.
double Excess(const RefPlane& pl, const double* v) // > 0: outside
{
    const double lim = pl.slope ? pl.value * v[1] : pl.value;
    return pl.upper ? v[pl.axis] - lim : lim - v[pl.axis];
}

// A polygon is clipped one plane at a time by walking each edge from the previous corner P to the
// current corner C. A plane's bit is set only when it creates an intersection. A polygon that
// vanishes at the far or a side plane gets no extra bit; only the near plane adds
// RENDCLIP_NEAR_VANISHED.
int RefClip(std::vector<RefCorner>& poly, const std::vector<RefPlane>& planes, int nattr)
{
    int status = 0;
    for (const RefPlane& pl : planes) {
        std::vector<RefCorner> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const RefCorner& P = poly[(i + poly.size() - 1) % poly.size()];
            const RefCorner& C = poly[i];
            const double eP = Excess(pl, P.v), eC = Excess(pl, C.v);
            // A corner lying exactly on the plane has zero excess: it is kept as it is and no
            // intersection is made next to it, so no duplicate corner and no status bit appear.
            if ((eP > 0) != (eC > 0) && eP != 0 && eC != 0) {
                // With eP = 4 and eC = -2, t = 4 / 6, so the new corner lies two thirds of the way
                // from P to C.
                const double t = eP / (eP - eC); // excess is linear along the edge
                RefCorner I;
                for (int k = 0; k < 3 + nattr; ++k)
                    I.v[k] = P.v[k] + t * (C.v[k] - P.v[k]);
                out.push_back(I);
                status |= pl.bit;
            }
            if (eC <= 0)
                out.push_back(C);
        }
        poly = out;
        // The remaining planes are skipped, but bits set by earlier planes stay in the result.
        if (poly.size() < 3) {
            if (pl.bit == RENDCLIP_NEAR)
                status |= RENDCLIP_NEAR_VANISHED;
            break;
        }
    }
    return status;
}

// ---------------------------------------------------------------------------
// The clippers under test, called through one signature.

struct Clipper {
    const char* name;
    Kind kind;
    bool tex;
    int floats; // 0, 1 (intensity) or 3 (red, green, blue)
    // One signature for every clipper: each lambda ignores the arrays its clipper does not take.
    int (*call)(const rendFrustum*, rendVector3*, rendVector2*, float* f[3], int);
};

// Each clipper is paired with the plane set it must match. Here every attribute-carrying
// perspective clipper uses the wide left and top planes, and only rendClip_Polygon uses the exact
// ones.
const Clipper kClippers[] = {
    {"Polygon", EXACT, false, 0, [](const rendFrustum* f, rendVector3* p, rendVector2*, float**, int n) {
         return rendClip_Polygon(f, p, n);
     }},
    {"PolygonWide", WIDE, false, 0, [](const rendFrustum* f, rendVector3* p, rendVector2*, float**, int n) {
         return rendClip_PolygonWide(f, p, n);
     }},
    {"PolygonOrtho", ORTHO, false, 0, [](const rendFrustum* f, rendVector3* p, rendVector2*, float**, int n) {
         return rendClip_PolygonOrtho(f, p, n);
     }},
    {"PolygonOrthoWide", ORTHO, false, 0, [](const rendFrustum* f, rendVector3* p, rendVector2*, float**, int n) {
         return rendClip_PolygonOrthoWide(f, p, n);
     }},
    {"PolygonLit", WIDE, false, 1, [](const rendFrustum* f, rendVector3* p, rendVector2*, float** a, int n) {
         return rendClip_PolygonLit(f, p, a[0], n);
     }},
    {"PolygonLitOrtho", ORTHO, false, 1, [](const rendFrustum* f, rendVector3* p, rendVector2*, float** a, int n) {
         return rendClip_PolygonLitOrtho(f, p, a[0], n);
     }},
    {"PolygonRgb", WIDE, false, 3, [](const rendFrustum* f, rendVector3* p, rendVector2*, float** a, int n) {
         return rendClip_PolygonRgb(f, p, a[0], a[1], a[2], n);
     }},
    {"PolygonTex", WIDE, true, 0, [](const rendFrustum* f, rendVector3* p, rendVector2* t, float**, int n) {
         return rendClip_PolygonTex(f, p, t, n);
     }},
    {"PolygonTexOrtho", ORTHO, true, 0, [](const rendFrustum* f, rendVector3* p, rendVector2* t, float**, int n) {
         return rendClip_PolygonTexOrtho(f, p, t, n);
     }},
    {"PolygonTexLit", WIDE, true, 1, [](const rendFrustum* f, rendVector3* p, rendVector2* t, float** a, int n) {
         return rendClip_PolygonTexLit(f, p, t, a[0], n);
     }},
    {"PolygonTexRgb", WIDE, true, 3, [](const rendFrustum* f, rendVector3* p, rendVector2* t, float** a, int n) {
         return rendClip_PolygonTexRgb(f, p, t, a[0], a[1], a[2], n);
     }},
    {"PolygonTexLitOrtho", ORTHO, true, 1,
     [](const rendFrustum* f, rendVector3* p, rendVector2* t, float** a, int n) {
         return rendClip_PolygonTexLitOrtho(f, p, t, a[0], n);
     }},
};

// A fixed seed gives the same polygons on every run.
struct Rng {
    uint32_t s;
    double Next() // 0..1
    {
        s = s * 1664525u + 1013904223u;
        // The top 24 bits of the state are divided by 2^24, so the result lies in [0, 1) and never
        // reaches 1.
        return (double)(s >> 8) / (double)(1u << 24);
    }
    double Range(double a, double b) { return a + (b - a) * Next(); }
};

// A polygon with its attribute arrays sized as the clippers require.
struct Poly {
    // Sized by RENDCLIP_MAX_CORNERS because the clippers write the clipped polygon, which can gain
    // corners, back into these same arrays.
    rendVector3 pos[RENDCLIP_MAX_CORNERS];
    rendVector2 tex[RENDCLIP_MAX_CORNERS];
    float f[3][RENDCLIP_MAX_CORNERS];
    int count = 0;
};

// The float attribute arrays of a polygon, as the clippers take them.
struct FloatArrays {
    float* p[3];
};
FloatArrays Fp(Poly& poly) { return {{poly.f[0], poly.f[1], poly.f[2]}}; }

// Attribute k (u, v, then up to three floats) is an affine function of the
// position, so a linearly carried attribute stays on it after clipping.
struct Affine {
    // Row k holds a constant and x, y, z coefficients for one attribute: u, v, then three floats.
    double c[5][4];
    double At(int k, double x, double y, double z) const { return c[k][0] + c[k][1] * x + c[k][2] * y + c[k][3] * z; }
};

// Random convex polygon: corners on an ellipse in a random plane.
void MakeConvex(Rng& rng, const Affine& aff, Poly& poly)
{
    // Next() stays below 1, so the polygon has 3 to 11 corners.
    const int n = 3 + (int)(rng.Next() * 9);
    // Centres range from behind the near plane (y -5) to beyond the far plane (y 45) and past
    // every side, so every plane gets to cut.
    double centre[3] = {rng.Range(-25, 25), rng.Range(-5, 45), rng.Range(-18, 18)};
    double u[3], w[3];
    for (int k = 0; k < 3; ++k)
        u[k] = rng.Range(-1, 1);
    // Adding 1e-9 keeps the division finite if all three random components come out as zero.
    double ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]) + 1e-9;
    for (double& x : u)
        x /= ul;
    double r[3] = {rng.Range(-1, 1), rng.Range(-1, 1), rng.Range(-1, 1)};
    // w = u x r is perpendicular to u, so the two span the polygon's plane.
    w[0] = u[1] * r[2] - u[2] * r[1];
    w[1] = u[2] * r[0] - u[0] * r[2];
    w[2] = u[0] * r[1] - u[1] * r[0];
    double wl = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]) + 1e-9;
    for (double& x : w)
        x /= wl;
    const double ra = rng.Range(1, 20), rb = rng.Range(1, 20);
    std::vector<double> ang(n);
    for (double& a : ang)
        a = rng.Range(0, 2 * M_PI);
    // Sorted angles put the corners in order around the ellipse, which keeps the polygon convex.
    std::sort(ang.begin(), ang.end());
    poly.count = n;
    for (int i = 0; i < n; ++i) {
        double p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = centre[k] + ra * std::cos(ang[i]) * u[k] + rb * std::sin(ang[i]) * w[k];
        poly.pos[i] = {(float)p[0], (float)p[1], (float)p[2]};
        const rendVector3& q = poly.pos[i];
        // Attributes are computed from the float-rounded position, so they lie on the affine
        // function for exactly the point the clipper receives.
        poly.tex[i] = {(float)aff.At(0, q.x, q.y, q.z), (float)aff.At(1, q.x, q.y, q.z)};
        for (int j = 0; j < 3; ++j)
            poly.f[j][i] = (float)aff.At(2 + j, q.x, q.y, q.z);
    }
}

// For (3, -10, 2) this gives 16, so tolerances grow with the size of the coordinates.
double Scale(const rendVector3& p) { return 1.0 + std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z); }

// There are 1500 random polygons, with the far plane alternating via iter & 1, and each is run
// through all twelve clippers. Surviving corners must lie inside every plane, carry their
// attributes linearly, and match the reference in count, order and status.
TEST(rendClipPolygon, MatchesTheDoublePrecisionReference)
{
    Rng rng{12345};
    int compared = 0, clippedSome = 0;
    for (int iter = 0; iter < 1500; ++iter) {
        const rendFrustum f = TestFrustum(iter & 1);
        Affine aff;
        for (auto& row : aff.c)
            for (double& c : row)
                c = rng.Range(-2, 2);
        Poly base;
        MakeConvex(rng, aff, base);
        for (const Clipper& clip : kClippers) {
            SCOPED_TRACE(testing::Message() << clip.name << " iteration " << iter);
            Poly poly = base;
            const int nattr = (clip.tex ? 2 : 0) + clip.floats;
            std::vector<RefCorner> ref(base.count);
            for (int i = 0; i < base.count; ++i) {
                ref[i].v[0] = base.pos[i].x;
                ref[i].v[1] = base.pos[i].y;
                ref[i].v[2] = base.pos[i].z;
            }
            const std::vector<RefPlane> planes = RefPlanes(f, clip.kind);
            // The reference clips positions only; attributes are checked against the affine
            // function instead.
            const int refStatus = RefClip(ref, planes, 0);
            const int n = clip.call(&f, poly.pos, poly.tex, Fp(poly).p, poly.count);

            // Corners inside every plane (up to float rounding).
            for (int i = 0; i < n; ++i) {
                const double v[3] = {poly.pos[i].x, poly.pos[i].y, poly.pos[i].z};
                for (const RefPlane& pl : planes) {
                    EXPECT_LE(Excess(pl, v), 2e-5 * Scale(poly.pos[i])) << "corner " << i;
                }
                // Attributes carried linearly.
                const rendVector3& q = poly.pos[i];
                // For a corner at (1, 10, 1) the tolerance is 1e-4 * 13 * 8 = 0.0104.
                const double tol = 1e-4 * Scale(q) * 8;
                if (clip.tex) {
                    EXPECT_NEAR(poly.tex[i].x, aff.At(0, q.x, q.y, q.z), tol);
                    EXPECT_NEAR(poly.tex[i].y, aff.At(1, q.x, q.y, q.z), tol);
                }
                for (int j = 0; j < clip.floats; ++j) {
                    EXPECT_NEAR(poly.f[j][i], aff.At(2 + j, q.x, q.y, q.z), tol);
                }
            }
            (void)nattr;
            // Same corners, in the same order, as the reference.
            ASSERT_EQ(n, (int)ref.size());
            if (n >= 3) {
                // The full status is compared only for survivors. When the polygon vanishes, only
                // the near-vanished bit must agree.
                EXPECT_EQ(rendClip_status, refStatus);
                ++clippedSome;
            } else {
                EXPECT_EQ(rendClip_status & RENDCLIP_NEAR_VANISHED, refStatus & RENDCLIP_NEAR_VANISHED);
            }
            for (int i = 0; i < n && n >= 3; ++i) {
                const double tol = 1e-4 * Scale(poly.pos[i]);
                EXPECT_NEAR(poly.pos[i].x, ref[i].v[0], tol);
                EXPECT_NEAR(poly.pos[i].y, ref[i].v[1], tol);
                EXPECT_NEAR(poly.pos[i].z, ref[i].v[2], tol);
            }
            ++compared;
        }
    }
    // Requires at least a tenth of the comparisons to keep a polygon, so the test cannot pass by
    // everything vanishing.
    EXPECT_GT(clippedSome, compared / 10);
}

Poly Triangle(rendVector3 a, rendVector3 b, rendVector3 c)
{
    Poly p;
    p.count = 3;
    p.pos[0] = a;
    p.pos[1] = b;
    p.pos[2] = c;
    for (int i = 0; i < 3; ++i) {
        // Every corner gets distinct attributes, (i, 10i) and 0.25i, so a byte comparison catches
        // any change to them.
        p.tex[i] = {(float)i, (float)(10 * i)};
        p.f[0][i] = p.f[1][i] = p.f[2][i] = 0.25f * (float)i;
    }
    return p;
}

TEST(rendClipPolygon, InsideAndOnPlaneCornersAreKeptAsTheyAre)
{
    const rendFrustum f = TestFrustum(1);
    const Poly inside = Triangle({0, 10, 0}, {1, 12, 1}, {-1, 11, 2});
    // -0.8 * 10 puts the first corner exactly on the exact left plane, and the next triangle puts
    // a corner exactly on the near plane. On-plane corners must come back unchanged, with status
    // 0.
    const Poly onLeft = Triangle({f.leftSlope * 10.0f, 10, 0}, {1, 12, 1}, {-1, 11, 2});
    const Poly onNear = Triangle({0, f.nearDist, 0}, {1, 12, 1}, {-1, 11, 2});
    for (const Poly* src : {&inside, &onLeft, &onNear})
        for (const Clipper& clip : kClippers) {
            if (clip.kind == WIDE && src == &onLeft)
                continue; // the wide left plane lies further out
            SCOPED_TRACE(clip.name);
            Poly p = *src;
            // Preset to -1 so that a 0 afterwards shows the clipper actually wrote the status.
            rendClip_status = -1;
            EXPECT_EQ(clip.call(&f, p.pos, p.tex, Fp(p).p, 3), 3);
            EXPECT_EQ(rendClip_status, 0);
            EXPECT_EQ(0, memcmp(p.pos, src->pos, sizeof(rendVector3) * 3));
            EXPECT_EQ(0, memcmp(p.tex, src->tex, sizeof(rendVector2) * 3));
        }
    // The wide clippers treat the wide left plane the same way.
    const Poly onWide = Triangle({f.leftSlopeWide * 10.0f, 10, 0}, {1, 12, 1}, {-1, 11, 2});
    Poly p = onWide;
    EXPECT_EQ(rendClip_PolygonWide(&f, p.pos, 3), 3);
    EXPECT_EQ(rendClip_status, 0);
    p = onWide;
    // The corner at x = -8.4 lies outside the exact plane x = -8, so the exact clipper cuts off
    // that tip and turns the triangle into four corners.
    EXPECT_EQ(rendClip_Polygon(&f, p.pos, 3), 4); // the exact plane cuts it
    EXPECT_EQ(rendClip_status, RENDCLIP_LEFT);
}

TEST(rendClipPolygon, EverythingBeforeTheNearPlaneVanishes)
{
    const rendFrustum f = TestFrustum(0);
    for (const Clipper& clip : kClippers) {
        SCOPED_TRACE(clip.name);
        // All three corners have y between 0.5 and 0.7, short of the near distance 1, so every
        // clipper returns 0 and sets exactly the near-vanished bit.
        Poly p = Triangle({0, 0.5f, 0}, {0.1f, 0.6f, 0.1f}, {-0.1f, 0.7f, -0.1f});
        EXPECT_EQ(clip.call(&f, p.pos, p.tex, Fp(p).p, 3), 0);
        EXPECT_EQ(rendClip_status, RENDCLIP_NEAR_VANISHED);
    }
    // Gone at a side plane already: no near-plane bit.
    Poly p = Triangle({-50, 5, 0}, {-60, 6, 0}, {-55, 7, 1});
    EXPECT_LT(rendClip_Polygon(&f, p.pos, 3), 3);
    EXPECT_EQ(rendClip_status & RENDCLIP_NEAR_VANISHED, 0);
}

TEST(rendClipPolygon, SquareAcrossTheLeftPlaneIsCutOnIt)
{
    const rendFrustum f = TestFrustum(0);
    Poly p;
    p.pos[0] = {-12, 10, -2};
    p.pos[1] = {-4, 10, -2};
    p.pos[2] = {-4, 10, 2};
    p.pos[3] = {-12, 10, 2};
    // The square spans x -12..-4 at y 10 and the left plane is x = -8. Its left half is replaced
    // by two corners at x = -8 (z = -2 and 2), so it keeps four corners.
    const int n = rendClip_Polygon(&f, p.pos, 4);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(rendClip_status, RENDCLIP_LEFT);
    int onPlane = 0;
    for (int i = 0; i < n; ++i) {
        EXPECT_GE(p.pos[i].x, f.leftSlope * p.pos[i].y - 1e-5f);
        if (std::fabs(p.pos[i].x - f.leftSlope * p.pos[i].y) < 1e-5f) {
            ++onPlane;
            EXPECT_NEAR(p.pos[i].x, -8.0f, 1e-5f);
            EXPECT_NEAR(p.pos[i].y, 10.0f, 1e-5f);
        }
    }
    EXPECT_EQ(onPlane, 2);
}

TEST(rendClipPolygon, FarPlaneOnlyWhenAsked)
{
    for (int clipFar : {0, 1}) {
        const rendFrustum f = TestFrustum(clipFar);
        // y 100..102 lies beyond the far distance 30: it is dropped with the far plane and kept
        // without it, and neither case sets a bit.
        Poly p = Triangle({0, 100, 0}, {1, 101, 1}, {-1, 102, 2});
        const int n = rendClip_Polygon(&f, p.pos, 3);
        EXPECT_EQ(n, clipFar ? 0 : 3);
        EXPECT_EQ(rendClip_status, 0); // vanishing beyond far sets no bit
        // This triangle spans y 20..40 inside the side planes, so only the far plane cuts it.
        Poly q = Triangle({0, 20, 0}, {1, 40, 1}, {-1, 25, 2});
        rendClip_Polygon(&f, q.pos, 3);
        EXPECT_EQ(rendClip_status, clipFar ? RENDCLIP_FAR : 0);
    }
}

// A convex polygon of n corners, fully inside, around the view axis.
Poly Ring(int n)
{
    Poly p;
    p.count = n;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        p.pos[i] = {(float)(2 * std::cos(a)), 10.0f, (float)(2 * std::sin(a))};
    }
    return p;
}

TEST(rendClipPolygon, PolygonsThatCouldOutgrowTheStagesAreRefused)
{
    struct Case {
        int clipFar, corners, result;
    } cases[] = {
        {1, 26, 26}, // 26 + 6 planes fit the 32-corner stages
        {1, 27, 0},
        {0, 27, 27}, // 5 planes without the far plane
        {0, 28, 0},
        {1, 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.corners << " corners, clipFar " << c.clipFar);
        const rendFrustum f = TestFrustum(c.clipFar);
        // The ring is capped at the array size while the full count is passed, so a count beyond
        // the arrays can be tested without reading past them.
        Poly p = Ring(std::min(c.corners, (int)RENDCLIP_MAX_CORNERS));
        const Poly before = p;
        // The count is what matters: the arrays only hold 32 corners.
        EXPECT_EQ(rendClip_PolygonTexRgb(&f, p.pos, p.tex, Fp(p).p[0], Fp(p).p[1], Fp(p).p[2], c.corners), c.result);
        if (!c.result) {
            // A refused polygon is returned with its corners untouched.
            EXPECT_EQ(0, memcmp(p.pos, before.pos, sizeof p.pos));
        }
    }
}

TEST(rendClipPolygon, ZigzagThatWouldOverflowAStageIsRefused)
{
    // 26 corners alternating inside and outside the left plane: one stage
    // would need 13 kept corners plus 26 crossings.
    const rendFrustum f = TestFrustum(1);
    Poly p;
    for (int i = 0; i < 26; ++i)
        p.pos[i] = {(i & 1) ? -20.0f : 0.0f, 10.0f, (float)i * 0.1f};
    // 26 corners pass the count rule (26 + 6 = 32), yet both clippers still return 0.
    EXPECT_EQ(rendClip_PolygonTexLit(&f, p.pos, p.tex, Fp(p).p[0], 26), 0);
    EXPECT_EQ(rendClip_Polygon(&f, p.pos, 26), 0);
}

// ---------------------------------------------------------------------------
// Point, sphere and line tests.

struct CurrentProjection {
    rendCamera cam{};
    rendCamera* saved;
    // Swaps in a zeroed camera whose projectionType decides whether the point and sphere tests use
    // the slopes or the orthographic bounds. The destructor puts the previous current camera back.
    explicit CurrentProjection(int type) : saved(rendCamera_pCurrent)
    {
        cam.projectionType = type;
        rendCamera_pCurrent = &cam;
    }
    ~CurrentProjection() { rendCamera_pCurrent = saved; }
};

TEST(rendClipTests, PointInFrustum)
{
    const rendFrustum f = TestFrustum(1);
    struct Case {
        rendVector3 p;
        int persp, ortho;
    } cases[] = {
        {{0, 10, 0}, 1, 1},
        {{0, 0.5f, 0}, 0, 0},     // before near
        {{0, 31, 0}, 0, 0},       // beyond far
        {{-8, 10, 0}, 1, 1},      // on the left plane (both kinds)
        {{-8.5f, 10, 0}, 0, 1},   // left of the slope, right of orthoLeft
        {{0, 10, 6.5f}, 0, 0},    // above both tops
        {{8.5f, 10, 0}, 1, 0},    // right of orthoRight only
        {{0, 20, -6}, 1, 0},      // below orthoBottom only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << "," << c.p.z);
        {
            CurrentProjection cp(RENDCAMERA_PERSPECTIVE);
            EXPECT_EQ(rendClip_PointInFrustum(&f, &c.p), c.persp);
        }
        CurrentProjection cp(RENDCAMERA_ORTHO);
        EXPECT_EQ(rendClip_PointInFrustum(&f, &c.p), c.ortho);
    }
    rendFrustum open = TestFrustum(0);
    const rendVector3 far = {0, 100, 0};
    // With clipFar 0 nothing limits depth, so y = 100 is inside.
    EXPECT_EQ(rendClip_PointInFrustum(&open, &far), 1);
}

TEST(rendClipTests, SphereInFrustum)
{
    const rendFrustum f = TestFrustum(1);
    struct Case {
        rendVector3 c;
        float r;
        int persp, ortho;
    } cases[] = {
        {{0, 10, 0}, 1, 0, 0},
        {{0, 0.5f, 0}, 0.5f, 1, 1},    // far side touches near exactly: intersecting
        {{0, 0.4f, 0}, 0.5f, 2, 2},    // wholly before near
        {{0, 29.5f, 0}, 1, 1, 1},      // reaches past far
        {{0, 32, 0}, 1, 2, 2},         // beyond far
        {{-20, 10, 0}, 1, 2, 2},       // left of every plane
        {{-8, 10, 0}, 1, 1, 0},        // on the left slope; inside ortho bounds
        {{0, 10, 20}, 2, 2, 2},
        {{0, 10, -6}, 1, 1, 1},
        {{9.5f, 10, 0}, 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.c.x << "," << c.c.y << "," << c.c.z << " r " << c.r);
        {
            CurrentProjection cp(RENDCAMERA_PERSPECTIVE);
            EXPECT_EQ(rendClip_SphereInFrustum(&f, &c.c, c.r), c.persp);
        }
        CurrentProjection cp(RENDCAMERA_ORTHO);
        EXPECT_EQ(rendClip_SphereInFrustum(&f, &c.c, c.r), c.ortho);
    }
    const rendFrustum open = TestFrustum(0);
    const rendVector3 far = {0, 100, 0};
    // Without the far plane a sphere at depth 100 is wholly inside.
    EXPECT_EQ(rendClip_SphereInFrustum(&open, &far, 1), 0);
}

TEST(rendClipTests, Line3DMovesTheEndsOntoThePlanes)
{
    const rendFrustum f = TestFrustum(1);
    rendVector3 a = {0, 10, 0}, b = {1, 12, 1};
    int sm = 0, em = 0;
    // Returns 1 when any part survives. The start and end flags report which end was moved, and
    // zero here shows an inside segment is left alone.
    EXPECT_EQ(rendClip_Line3D(&f, &a, &b, &sm, &em), 1);
    EXPECT_EQ(sm + em, 0);
    EXPECT_EQ(b.y, 12.0f);

    a = {0, 0, 0};
    b = {0, 10, 2};
    // The start at y 0 moves onto the near plane y = 1, and z is carried along the segment: 2 * (1
    // / 10) = 0.2.
    EXPECT_EQ(rendClip_Line3D(&f, &a, &b, &sm, &em), 1);
    EXPECT_EQ(sm, 1);
    EXPECT_EQ(em, 0);
    EXPECT_EQ(a.y, f.nearDist);
    EXPECT_FLOAT_EQ(a.z, 0.2f);

    a = {0, 10, 0};
    b = {-30, 10, 0};
    sm = em = 0;
    // The flag pointers may be null, in which case the matching report is skipped.
    EXPECT_EQ(rendClip_Line3D(&f, &a, &b, nullptr, &em), 1);
    EXPECT_EQ(em, 1);
    EXPECT_NEAR(b.x, f.leftSlope * b.y, 1e-5f);
    EXPECT_NEAR(b.x, -8.0f, 1e-5f);

    a = {0, -5, 0};
    b = {0, 0.5f, 0};
    EXPECT_EQ(rendClip_Line3D(&f, &a, &b, nullptr, nullptr), 0);

    a = {0, 10, 0};
    b = {-30, 10, 0};
    em = 0;
    EXPECT_EQ(rendClip_Line3DOrtho(&f, &a, &b, nullptr, &em), 1);
    EXPECT_EQ(em, 1);
    // The orthographic end lands exactly on orthoLeft -9, with no slope involved.
    EXPECT_EQ(b.x, f.orthoLeft);
    a = {0, 10, 7};
    b = {3, 20, 9};
    // The segment spans z 7..9, wholly above orthoTop 6, so nothing survives.
    EXPECT_EQ(rendClip_Line3DOrtho(&f, &a, &b, nullptr, nullptr), 0);
}

TEST(rendClipTests, ProjectLine3DClipsAndProjects)
{
    static stdPlatformHooks hs;
    stdCore_InitDefaultHooks(&hs);
    stdCore_Startup(&hs);
    rendCanvas canvas{};
    canvas.centerX = 160;
    canvas.centerY = 100;
    canvas.clipX1 = 319;
    canvas.clipY1 = 199;
    rendCamera* cam = rendCamera_New(90, 0, 1.0f, 100.0f, 1.0f);
    ASSERT_NE(cam, nullptr);
    rendCamera_SetCanvas(cam, &canvas);
    rendCamera* saved = rendCamera_pCurrent;
    rendCamera_SetCurrent(cam);
    const rendVector3 a = {0, 0, 0}, b = {0, 10, 2};
    rendVector3 sa, sb;
    int sm = 0, em = 0;
    // The segment is clipped as in rendClip_Line3D and then projected with the current camera.
    // With f = 159.5 / tan 45 = 159.5, the near end (0, 1, 0) goes to x = 160, depth 1.
    EXPECT_EQ(rendClip_ProjectLine3D(cam->frustum, &a, &b, &sa, &sb, &sm, &em), 1);
    EXPECT_EQ(sm, 1);
    EXPECT_EQ(sa.x, 160.0f);
    EXPECT_EQ(sa.z, 1.0f);
    // Screen y is truncated: 100 - 159.5 * 2 / 10 = 68.1 becomes 68.
    EXPECT_EQ(sb.y, std::trunc(100.0f - cam->focalDist / 10 * 2));
    const rendVector3 behindA = {0, -3, 0}, behindB = {1, -1, 0};
    // Both ends have negative depth, so the segment is clipped away and 0 is returned.
    EXPECT_EQ(rendClip_ProjectLine3D(cam->frustum, &behindA, &behindB, &sa, &sb, &sm, &em), 0);
    rendCamera_pCurrent = saved;
    rendCamera_Free(cam);
    stdCore_Shutdown();
}

TEST(rendClipTests, Line2DAgainstTheClipRectangle)
{
    rendCanvas canvas{};
    canvas.clipX0 = 0;
    canvas.clipY0 = 0;
    canvas.clipX1 = 319;
    canvas.clipY1 = 199;
    struct Case {
        int in[4];
        int result;
        int out[4];
    } cases[] = {
        {{-10, 5, 10, 5}, 1, {0, 5, 10, 5}},
        {{-10, 5, -1, 50}, 0, {-10, 5, -1, 50}},     // both left
        {{10, 20, 300, 150}, 1, {10, 20, 300, 150}}, // inside
        {{50, -20, 50, 400}, 1, {50, 0, 50, 199}},    // vertical through both edges
        {{-100, -100, 400, 400}, 1, {0, 0, 199, 199}},
        {{330, 10, 340, 500}, 0, {330, 10, 340, 500}},
        {{-50, 250, 250, -50}, 1, {1, 199, 200, 0}}, // y = 200 - x
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in[0] << "," << c.in[1] << " " << c.in[2] << "," << c.in[3]);
        int x0 = c.in[0], y0 = c.in[1], x1 = c.in[2], y1 = c.in[3];
        EXPECT_EQ(rendClip_Line2D(&canvas, &x0, &y0, &x1, &y1), c.result);
        if (c.result) {
            EXPECT_EQ(x0, c.out[0]);
            EXPECT_EQ(y0, c.out[1]);
            EXPECT_EQ(x1, c.out[2]);
            EXPECT_EQ(y1, c.out[3]);
        }
    }
    // Bits are set for x below clipX0, x above clipX1, y below clipY0 and y above clipY1. The
    // bounds themselves are inside.
    EXPECT_EQ(rendClip_Outcode2D(&canvas, -1, 200), RENDCLIP_OUT_LEFT | RENDCLIP_OUT_BOTTOM);
    EXPECT_EQ(rendClip_Outcode2D(&canvas, 320, -1), RENDCLIP_OUT_RIGHT | RENDCLIP_OUT_TOP);
    EXPECT_EQ(rendClip_Outcode2D(&canvas, 319, 199), 0);
    // Inside out, a point lies beyond both bounds of a pair and gets both bits.
    rendCanvas flipped{};
    flipped.clipX0 = 100;
    flipped.clipX1 = 50;
    flipped.clipY0 = 80;
    flipped.clipY1 = 40;
    EXPECT_EQ(rendClip_Outcode2D(&flipped, 70, 60),
              RENDCLIP_OUT_LEFT | RENDCLIP_OUT_RIGHT | RENDCLIP_OUT_TOP | RENDCLIP_OUT_BOTTOM);
}

} // namespace
