// 3x4 and 4x4 float matrices: orientations and frames of the whole program.
// A rendMatrix34 holds the right, look and up axes (the columns of the
// rotation) and the position; angles are (pitch, yaw, roll) in degrees and
// compose as Rz(yaw) * Rx(pitch) * Ry(roll).
#pragma once
#include "Render/rendVector.h"

// A local point (x, y, z) maps to pos + x right + y look + z up. InvertOrtho, InverseRotateVector
// and ExtractAngles need the three axes orthonormal.
struct rendMatrix34 {
    rendVector3 right;
    rendVector3 look;
    rendVector3 up;
    rendVector3 pos;
};

// Rows as in rendMatrix34, plus w. The w values noted hold for matrices built here, but the 4x4
// products use w in full.
struct rendMatrix44 {
    rendVector4 right; // w = 0
    rendVector4 look;  // w = 0
    rendVector4 up;    // w = 0
    rendVector4 pos;   // w = 1
};

// Identity frames: axes along world x, y and z, at the origin.
extern const rendMatrix34 rendMatrix_identity34;
extern const rendMatrix44 rendMatrix_identity44;

// Builders.
void rendMatrix_BuildRotateTranslate(rendMatrix34* m, const rendVector3* angles, const rendVector3* pos);
void rendMatrix_BuildRotateTranslate44(rendMatrix44* m, const rendVector3* angles, const rendVector3* pos);
void rendMatrix_BuildRotate(rendMatrix34* m, const rendVector3* angles);
void rendMatrix_BuildRotate44(rendMatrix44* m, const rendVector3* angles);
void rendMatrix_BuildTranslate(rendMatrix34* m, const rendVector3* v);
void rendMatrix_BuildTranslate44(rendMatrix44* m, const rendVector3* v);
void rendMatrix_BuildScale(rendMatrix34* m, const rendVector3* v);
void rendMatrix_BuildScale44(rendMatrix44* m, const rendVector3* v);
void rendMatrix_BuildInverseRotateTranslate(rendMatrix34* m, const rendVector3* angles, const rendVector3* pos);
void rendMatrix_BuildRotateReversed(rendMatrix34* m, const rendVector3* angles);
// axis must be unit length; angle is in degrees like the other angles.
void rendMatrix_BuildAxisAngle(rendMatrix34* m, const rendVector3* axis, float angle);
void rendMatrix_BuildFromLook(rendMatrix34* m, const rendVector3* look);
// Frame at eye, looking toward target, turned by roll about the view direction.
void rendMatrix_BuildLookAt(rendMatrix34* m, const rendVector3* eye, const rendVector3* target, float roll);

// Exact only when m's axes are orthonormal; out may equal m.
void rendMatrix_InvertOrtho(rendMatrix34* out, const rendMatrix34* m);
// Writes (pitch, yaw, roll). Pitch lies in -90..90; yaw and roll lie in -180..180.
void rendMatrix_ExtractAngles(const rendMatrix34* m, rendVector3* angles);
void rendMatrix_Normalize(rendMatrix34* m);

void rendMatrix_Identity34(rendMatrix34* m);
void rendMatrix_Identity44(rendMatrix44* m);
void rendMatrix_Copy34(rendMatrix34* out, const rendMatrix34* m);
void rendMatrix_Copy44(rendMatrix44* out, const rendMatrix44* m);
// The rows get w 0 and pos gets w 1.
void rendMatrix_To44(rendMatrix44* out, const rendMatrix34* m);
// Every w is dropped, with no divide.
void rendMatrix_From44(rendMatrix34* out, const rendMatrix44* m);
void rendMatrix_Transpose44(rendMatrix44* out, const rendMatrix44* m);

// out = a * b: b applied first, then a.
void rendMatrix_Multiply(rendMatrix34* out, const rendMatrix34* a, const rendMatrix34* b);
void rendMatrix_Multiply44(rendMatrix44* out, const rendMatrix44* a, const rendMatrix44* b);
// m = m * a.
void rendMatrix_PostMultiply(rendMatrix34* m, const rendMatrix34* a);
void rendMatrix_PostMultiply44(rendMatrix44* m, const rendMatrix44* a);
// m = a * m.
void rendMatrix_PreMultiply(rendMatrix34* m, const rendMatrix34* a);
void rendMatrix_PreMultiply44(rendMatrix44* m, const rendMatrix44* a);
void rendMatrix_PostRotate(rendMatrix34* m, const rendVector3* angles);
void rendMatrix_PostRotate44(rendMatrix44* m, const rendVector3* angles);
void rendMatrix_PreRotate(rendMatrix34* m, const rendVector3* angles);
void rendMatrix_PreRotate44(rendMatrix44* m, const rendVector3* angles);
// v is given in m's own frame.
void rendMatrix_PostTranslate(rendMatrix34* m, const rendVector3* v);
void rendMatrix_PostTranslate44(rendMatrix44* m, const rendVector3* v);
// v is given in the outer frame.
void rendMatrix_PreTranslate(rendMatrix34* m, const rendVector3* v);
void rendMatrix_PreTranslate44(rendMatrix44* m, const rendVector3* v);
void rendMatrix_PostScale(rendMatrix34* m, const rendVector3* v);
void rendMatrix_PostScale44(rendMatrix44* m, const rendVector3* v);
void rendMatrix_PreScale(rendMatrix34* m, const rendVector3* v);
void rendMatrix_PreScale44(rendMatrix44* m, const rendVector3* v);

// Axis i: 0 right, 1 look, 2 up, 3 position.
void rendMatrix_SetAxis(rendMatrix34* m, int i, const rendVector3* v);
// Rows use the same index as the axes; an out-of-range i is ignored.
void rendMatrix_SetRow44(rendMatrix44* m, int i, const rendVector4* v);
void rendMatrix_GetAxis(const rendMatrix34* m, int i, rendVector3* out);
// Returns the x, y and z of row i, dropping w.
void rendMatrix_GetRow44(const rendMatrix44* m, int i, rendVector3* out);

// Rotating a vector and transforming a point are defined here, so the
// per-vertex loops that call them keep the matrix in registers.
inline void rendMatrix_RotateVector(rendVector3* out, const rendVector3* v, const rendMatrix34* m)
{
    // Ignores pos. The components are read first, so out may be v.
    float x = v->x, y = v->y, z = v->z;
    out->x = x * m->right.x + y * m->look.x + z * m->up.x;
    out->y = x * m->right.y + y * m->look.y + z * m->up.y;
    out->z = x * m->right.z + y * m->look.z + z * m->up.z;
}
// Applies the transpose, which is the inverse for orthonormal axes.
void rendMatrix_InverseRotateVector(rendVector3* out, const rendVector3* v, const rendMatrix34* m);
void rendMatrix_RotateVectorInPlace(rendVector3* v, const rendMatrix34* m);
inline void rendMatrix_TransformPoint(rendVector3* out, const rendVector3* p, const rendMatrix34* m)
{
    // Adds pos; out may be p.
    float x = p->x, y = p->y, z = p->z;
    out->x = m->pos.x + x * m->right.x + y * m->look.x + z * m->up.x;
    out->y = m->pos.y + x * m->right.y + y * m->look.y + z * m->up.y;
    out->z = m->pos.z + x * m->right.z + y * m->look.z + z * m->up.z;
}
void rendMatrix_TransformPointInPlace(rendVector3* p, const rendMatrix34* m);
// A w of 1 adds pos, and a w of 0 does not.
void rendMatrix_TransformVector44(rendVector4* out, const rendVector4* v, const rendMatrix44* m);
void rendMatrix_TransformVector44InPlace(rendVector4* v, const rendMatrix44* m);
void rendMatrix_TransformPointTo4(rendVector4* out, const rendVector3* p, const rendMatrix44* m);
void rendMatrix_TransformPointTo4InPlace(rendVector4* p, const rendMatrix44* m);
// Applies TransformPoint to count elements of in, writing them to out.
void rendMatrix_TransformPoints(const rendMatrix34* m, const rendVector3* in, rendVector3* out, int count);
void rendMatrix_TransformPoints44(const rendMatrix44* m, const rendVector4* in, rendVector4* out, int count);
