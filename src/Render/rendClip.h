// Tests and clips against a camera's view: the 2D clip of a screen line to the
// canvas clip rectangle, point, sphere and line tests against a frustum in
// camera space (x right, y depth, z up), and the polygon clippers that cut a
// polygon and the attributes carried at its corners against the frustum.
#pragma once
#include "Render/rendCamera.h"

// Stage buffers hold this many corners; callers' arrays must hold as many.
enum {
    RENDCLIP_MAX_CORNERS = 32,
};

// Bits of rendClip_status, set by the last polygon clip.
enum {
    RENDCLIP_NEAR = 0x01,
    RENDCLIP_FAR = 0x02,
    RENDCLIP_TOP = 0x04,
    RENDCLIP_BOTTOM = 0x08,
    RENDCLIP_LEFT = 0x10,
    RENDCLIP_RIGHT = 0x20,
    RENDCLIP_NEAR_VANISHED = 0x40, // fewer than 3 corners after the near plane
};

// Outcode bits of the 2D clip.
enum {
    RENDCLIP_OUT_LEFT = 0x0001,
    RENDCLIP_OUT_RIGHT = 0x0010,
    RENDCLIP_OUT_BOTTOM = 0x0100,
    RENDCLIP_OUT_TOP = 0x1000,
};

// Results of rendClip_SphereInFrustum.
enum {
    RENDCLIP_SPHERE_INSIDE = 0,
    RENDCLIP_SPHERE_INTERSECTS = 1,
    RENDCLIP_SPHERE_OUTSIDE = 2,
};

extern int rendClip_status;

int rendClip_Line2D(const rendCanvas* canvas, int* x0, int* y0, int* x1, int* y1);
int rendClip_Outcode2D(const rendCanvas* canvas, int x, int y);

int rendClip_PointInFrustum(const rendFrustum* frustum, const rendVector3* point);
int rendClip_SphereInFrustum(const rendFrustum* frustum, const rendVector3* centre, float radius);
int rendClip_Line3D(const rendFrustum* frustum, rendVector3* start, rendVector3* end, int* startMoved, int* endMoved);
int rendClip_Line3DOrtho(const rendFrustum* frustum, rendVector3* start, rendVector3* end, int* startMoved,
                         int* endMoved);
int rendClip_ProjectLine3D(const rendFrustum* frustum, const rendVector3* worldStart, const rendVector3* worldEnd,
                           rendVector3* screenStart, rendVector3* screenEnd, int* startMoved, int* endMoved);

// Polygon clippers: the arrays are updated in place and must hold
// RENDCLIP_MAX_CORNERS entries; the result is the new corner count (below 3:
// nothing left). A polygon that could outgrow the stage buffers is refused
// with 0.
int rendClip_Polygon(const rendFrustum* frustum, rendVector3* pos, int count);
int rendClip_PolygonWide(const rendFrustum* frustum, rendVector3* pos, int count);
int rendClip_PolygonOrtho(const rendFrustum* frustum, rendVector3* pos, int count);
int rendClip_PolygonOrthoWide(const rendFrustum* frustum, rendVector3* pos, int count);
int rendClip_PolygonLit(const rendFrustum* frustum, rendVector3* pos, float* intensities, int count);
int rendClip_PolygonLitOrtho(const rendFrustum* frustum, rendVector3* pos, float* intensities, int count);
int rendClip_PolygonRgb(const rendFrustum* frustum, rendVector3* pos, float* red, float* green, float* blue,
                        int count);
int rendClip_PolygonTex(const rendFrustum* frustum, rendVector3* pos, rendVector2* tex, int count);
int rendClip_PolygonTexOrtho(const rendFrustum* frustum, rendVector3* pos, rendVector2* tex, int count);
int rendClip_PolygonTexLit(const rendFrustum* frustum, rendVector3* pos, rendVector2* tex, float* intensities,
                           int count);
int rendClip_PolygonTexRgb(const rendFrustum* frustum, rendVector3* pos, rendVector2* tex, float* red, float* green,
                           float* blue, int count);
int rendClip_PolygonTexLitOrtho(const rendFrustum* frustum, rendVector3* pos, rendVector2* tex, float* intensities,
                                int count);
