// Small vector-geometry routines for the loaders and the lighting code:
// triangle normals, collinearity, point-plane distance, angles between
// vectors and snapping of tiny components to zero.
#pragma once
#include "Render/rendVector.h"

void rendGeometry_TriangleNormal(rendVector3* out, const rendVector3* a, const rendVector3* b, const rendVector3* c);
int rendGeometry_IsCollinear(const rendVector3* a, const rendVector3* b, const rendVector3* c);
float rendGeometry_PlaneDistance(const rendVector3* point, const rendVector3* normal, const rendVector3* onPlane);
float rendGeometry_AngleBetween(const rendVector3* a, const rendVector3* b);
float rendGeometry_SignedAngleAbout(const rendVector3* a, const rendVector3* b, const rendVector3* axis);
void rendGeometry_SnapToZero(rendVector3* v, float threshold);
