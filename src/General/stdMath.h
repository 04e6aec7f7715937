// Angle arithmetic in degrees for the whole program: normalising angles,
// sine, cosine and tangent from quarter-wave tables with linear
// interpolation, arcsine and arctangent from short series, and cheap length
// estimates. Everything is 32-bit float; the tables and constants fix the
// exact values cameras, matrices, puppets and scripts receive.
#pragma once
#include <cstdint>

static const int STDMATH_TABLE_SIZE = 4096;

// Quarter-wave tables: S[i] = sin(i x 90/4096 degrees) to six decimals and
// T[i] = tan(i x 90/4096 degrees); no entry for 90 degrees itself.
extern float stdMath_aSinTable[STDMATH_TABLE_SIZE];
extern float stdMath_aTanTable[STDMATH_TABLE_SIZE];

float stdMath_NormalizeAngle(float degrees);
float stdMath_NormalizeAngleSigned(float degrees);
float stdMath_DeltaAngle(float from, float to);

void stdMath_SinCos(float degrees, float* sine, float* cosine);
float stdMath_Tan(float degrees);

float stdMath_ArcSin1(float sine);
float stdMath_ArcSin2(float sine);
float stdMath_ArcSin3(float sine);
// Minus the angle of the vector (a, b) from the a axis toward the b axis.
float stdMath_ArcTan1(float a, float b);
float stdMath_ArcTan2(float a, float b);
float stdMath_ArcTan3(float a, float b);
float stdMath_ArcTan4(float a, float b);

float stdMath_IntPow(float x, int n);
// Division rounding toward minus infinity; remainder in [0, b) for positive b.
int stdMath_FloorDivMod(int a, int b, int* quotient, int* remainder);

float stdMath_Dist2D1(float x, float y);
float stdMath_Dist2D2(float x, float y);
float stdMath_Dist2D3(float x, float y);
float stdMath_Dist2D4(float x, float y);
float stdMath_Dist3D1(float x, float y, float z);
float stdMath_Dist3D2(float x, float y, float z);
float stdMath_Dist3D3(float x, float y, float z);

// Rounds to an integral value under the round-down control word.
float stdMath_Floor(float x);
float stdMath_Sqrt(float x);
