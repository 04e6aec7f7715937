// Float vectors of 2, 3 and 4 components: the positions, directions, normals,
// texture coordinates and angle triples (pitch, yaw, roll in degrees) of the
// whole program. Plain functions on caller storage; nothing allocates.
#pragma once

struct rendVector2 {
    float x, y;
};

struct rendVector3 {
    float x, y, z;
};

struct rendVector4 {
    float x, y, z, w;
};

void rendVector_Set2(rendVector2* v, float x, float y);
void rendVector_Set3(rendVector3* v, float x, float y, float z);
void rendVector_Set4(rendVector4* v, float x, float y, float z, float w);

void rendVector_Copy2(rendVector2* out, const rendVector2* v);
void rendVector_Copy3(rendVector3* out, const rendVector3* v);
void rendVector_Copy4(rendVector4* out, const rendVector4* v);

void rendVector_Neg2(rendVector2* out, const rendVector2* v);
void rendVector_Neg3(rendVector3* out, const rendVector3* v);
void rendVector_Neg4(rendVector4* out, const rendVector4* v);
void rendVector_Neg2InPlace(rendVector2* v);
void rendVector_Neg3InPlace(rendVector3* v);
void rendVector_Neg4InPlace(rendVector4* v);

// The 3-component add, subtract, dot product and scale are defined here: the
// renderer calls them per vertex and per light, where a call costs more than
// the arithmetic.
void rendVector_Add2(rendVector2* out, const rendVector2* a, const rendVector2* b);
inline void rendVector_Add3(rendVector3* out, const rendVector3* a, const rendVector3* b)
{
    out->x = a->x + b->x;
    out->y = a->y + b->y;
    out->z = a->z + b->z;
}
void rendVector_Add4(rendVector4* out, const rendVector4* a, const rendVector4* b);
void rendVector_Add2Acc(rendVector2* a, const rendVector2* b);
void rendVector_Add3Acc(rendVector3* a, const rendVector3* b);
void rendVector_Add4Acc(rendVector4* a, const rendVector4* b);

void rendVector_Sub2(rendVector2* out, const rendVector2* a, const rendVector2* b);
inline void rendVector_Sub3(rendVector3* out, const rendVector3* a, const rendVector3* b)
{
    out->x = a->x - b->x;
    out->y = a->y - b->y;
    out->z = a->z - b->z;
}
void rendVector_Sub4(rendVector4* out, const rendVector4* a, const rendVector4* b);
void rendVector_Sub2Acc(rendVector2* a, const rendVector2* b);
void rendVector_Sub3Acc(rendVector3* a, const rendVector3* b);
void rendVector_Sub4Acc(rendVector4* a, const rendVector4* b);

float rendVector_Dot2(const rendVector2* a, const rendVector2* b);
inline float rendVector_Dot3(const rendVector3* a, const rendVector3* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}
float rendVector_Dot4(const rendVector4* a, const rendVector4* b);

float rendVector_Len2(const rendVector2* v);
float rendVector_Len3(const rendVector3* v);
float rendVector_Len4(const rendVector4* v);

// Return the length before normalising; a zero vector is copied / left as is.
float rendVector_Normalize2(rendVector2* out, const rendVector2* v);
float rendVector_Normalize3(rendVector3* out, const rendVector3* v);
float rendVector_Normalize4(rendVector4* out, const rendVector4* v);
float rendVector_Normalize2InPlace(rendVector2* v);
float rendVector_Normalize3InPlace(rendVector3* v);
float rendVector_Normalize4InPlace(rendVector4* v);

void rendVector_Scale2(rendVector2* out, const rendVector2* v, float s);
inline void rendVector_Scale3(rendVector3* out, const rendVector3* v, float s)
{
    out->x = v->x * s;
    out->y = v->y * s;
    out->z = v->z * s;
}
void rendVector_Scale4(rendVector4* out, const rendVector4* v, float s);
void rendVector_Scale2InPlace(rendVector2* v, float s);
void rendVector_Scale3InPlace(rendVector3* v, float s);
void rendVector_Scale4InPlace(rendVector4* v, float s);

// The 2-component forms divide each component; the others multiply by 1/s.
void rendVector_Div2(rendVector2* out, const rendVector2* v, float s);
void rendVector_Div3(rendVector3* out, const rendVector3* v, float s);
void rendVector_Div4(rendVector4* out, const rendVector4* v, float s);
void rendVector_Div2InPlace(rendVector2* v, float s);
void rendVector_Div3InPlace(rendVector3* v, float s);
void rendVector_Div4InPlace(rendVector4* v, float s);

void rendVector_Cross3(rendVector3* out, const rendVector3* a, const rendVector3* b);
void rendVector_Cross3InPlace(rendVector3* a, const rendVector3* b);

// Normalise by the cheap length largest + 0.34375 middle + 0.25 smallest;
// returns that length. Callers pass non-zero vectors.
float rendVector_NormalizeApprox3(rendVector3* out, const rendVector3* v);
float rendVector_NormalizeApprox3InPlace(rendVector3* v);

// v rotated by the rotation of the angles (pitch, yaw, roll).
void rendVector_Rotate3(rendVector3* out, const rendVector3* v, const rendVector3* angles);
void rendVector_Rotate3InPlace(rendVector3* v, const rendVector3* angles);

// Pitch and yaw of a unit direction; roll 0.
void rendVector_ExtractAngles(const rendVector3* dir, rendVector3* angles);
