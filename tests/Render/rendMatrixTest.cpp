// Vectors and matrices: axis and angle conventions, the composition order of
// pitch, yaw and roll, angle extraction over a grid (poles included),
// multiplication order, inversion and the 4x4 counterparts.
#include "Render/rendMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The table cosine reads its mirrored table one step short, so table sines
// and cosines are off by up to one step (about 4e-4); leave room for products.
const float kAxisTol = 1e-3f;

// The default tolerance covers the table sines, and a tolerance of 0 demands exact equality.
void ExpectVec(const rendVector3& v, float x, float y, float z, float tol = kAxisTol)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// All four rows are compared, the position included, each against the same tolerance.
void ExpectMatrixNear(const rendMatrix34& a, const rendMatrix34& b, float tol)
{
    ExpectVec(a.right, b.right.x, b.right.y, b.right.z, tol);
    ExpectVec(a.look, b.look.x, b.look.y, b.look.z, tol);
    ExpectVec(a.up, b.up.x, b.up.y, b.up.z, tol);
    ExpectVec(a.pos, b.pos.x, b.pos.y, b.pos.z, tol);
}

// Double-precision rotation about one axis, as columns (images of the unit axes).
struct M3 {
    double c[3][3]; // c[column][row]
};

// Returns a*b in the c[column][row] layout: column col of the result is a applied to column col of
// b, so the product applies b first and then a.
M3 Mul(const M3& a, const M3& b)
{
    M3 r{};
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            for (int k = 0; k < 3; ++k)
                r.c[col][row] += a.c[k][row] * b.c[col][k];
    return r;
}

// Axes 0, 1 and 2 are x, y and z, and i, j are the next two axes cyclically. A positive angle
// turns axis i toward j: RotAbout(2, 90) sends x to (0,1,0) and y to (-1,0,0), the yaw-90 case in
// the conventions table.
M3 RotAbout(int axis, double degrees)
{
    const double a = degrees * M_PI / 180.0, s = std::sin(a), c = std::cos(a);
    M3 m{};
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    m.c[axis][axis] = 1.0;
    m.c[i][i] = c;
    m.c[i][j] = s;
    m.c[j][i] = -s;
    m.c[j][j] = c;
    return m;
}

// The exact rotation of (pitch, yaw, roll): orthonormal to double precision.
rendMatrix34 ExactRotation(double p, double y, double r)
{
    // Roll about y is applied first, then pitch about x, then yaw about z; the columns become
    // right, look and up. The result carries none of the table-sine error, so it serves as the
    // input for the extraction tests.
    M3 e = Mul(RotAbout(2, y), Mul(RotAbout(0, p), RotAbout(1, r)));
    rendMatrix34 m;
    m.right = {(float)e.c[0][0], (float)e.c[0][1], (float)e.c[0][2]};
    m.look = {(float)e.c[1][0], (float)e.c[1][1], (float)e.c[1][2]};
    m.up = {(float)e.c[2][0], (float)e.c[2][1], (float)e.c[2][2]};
    m.pos = {0, 0, 0};
    return m;
}

// Wraps a difference into [-180, 180] before taking its size, so 179 against -179 gives 358, then
// -2, then 2; fmod keeps the sign of a-b, and the second branch handles negative results.
float AngleDiff(float a, float b)
{
    float d = std::fmod(a - b, 360.0f);
    if (d > 180)
        d -= 360;
    if (d < -180)
        d += 360;
    return std::fabs(d);
}

void ExpectMatchesM3(const rendMatrix34& m, const M3& r, float tol)
{
    // Only the three axes are compared with the reference columns; the position is left out.
    ExpectVec(m.right, (float)r.c[0][0], (float)r.c[0][1], (float)r.c[0][2], tol);
    ExpectVec(m.look, (float)r.c[1][0], (float)r.c[1][1], (float)r.c[1][2], tol);
    ExpectVec(m.up, (float)r.c[2][0], (float)r.c[2][1], (float)r.c[2][2], tol);
}

TEST(rendMatrixConventions, AnglesTurnTheAxesAsDocumented)
{
    // Each case lists the angles as pitch, yaw, roll and the expected images of the three unit
    // axes.
    struct Case {
        rendVector3 angles;
        rendVector3 right, look, up;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 90, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},   // yaw turns look from +y toward -x
        {{90, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   // pitch raises look toward +z
        {{0, 0, 90}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},   // roll turns up toward +x
        {{0, -90, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{-90, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angles.x << "," << c.angles.y << "," << c.angles.z);
        rendMatrix34 m;
        rendMatrix_BuildRotate(&m, &c.angles);
        ExpectVec(m.right, c.right.x, c.right.y, c.right.z);
        ExpectVec(m.look, c.look.x, c.look.y, c.look.z);
        ExpectVec(m.up, c.up.x, c.up.y, c.up.z);
        // A pure rotation must leave the position exactly zero.
        ExpectVec(m.pos, 0, 0, 0, 0);
    }
}

TEST(rendMatrixConventions, RotationIsYawAfterPitchAfterRoll)
{
    // Rz(yaw) Rx(pitch) Ry(roll) in double precision against the closed form.
    for (float p = -90; p <= 90; p += 30)
        for (float y = -180; y <= 180; y += 45)
            for (float r = -180; r <= 180; r += 45) {
                SCOPED_TRACE(testing::Message() << p << "," << y << "," << r);
                rendVector3 a = {p, y, r};
                rendMatrix34 m;
                rendMatrix_BuildRotate(&m, &a);
                M3 ref = Mul(RotAbout(2, y), Mul(RotAbout(0, p), RotAbout(1, r)));
                ExpectMatchesM3(m, ref, kAxisTol);
            }
}

TEST(rendMatrixConventions, AxisAngleMatchesTheSingleAngleRotations)
{
    const rendVector3 xAxis = {1, 0, 0}, yAxis = {0, 1, 0}, zAxis = {0, 0, 1}, negZ = {0, 0, -1};
    // Values run from -170 to 170 in steps of 34, eleven in all including 0. The x axis matches
    // pitch, y matches roll, z matches yaw, and -z matches the negated yaw.
    for (float deg = -170; deg <= 170; deg += 34) {
        SCOPED_TRACE(deg);
        rendMatrix34 m, ref;
        rendVector3 pitch = {deg, 0, 0}, yaw = {0, deg, 0}, roll = {0, 0, deg}, negYaw = {0, -deg, 0};
        rendMatrix_BuildAxisAngle(&m, &xAxis, deg);
        rendMatrix_BuildRotate(&ref, &pitch);
        ExpectMatrixNear(m, ref, kAxisTol);
        rendMatrix_BuildAxisAngle(&m, &yAxis, deg);
        rendMatrix_BuildRotate(&ref, &roll);
        ExpectMatrixNear(m, ref, kAxisTol);
        rendMatrix_BuildAxisAngle(&m, &zAxis, deg);
        rendMatrix_BuildRotate(&ref, &yaw);
        ExpectMatrixNear(m, ref, kAxisTol);
        rendMatrix_BuildAxisAngle(&m, &negZ, deg);
        rendMatrix_BuildRotate(&ref, &negYaw);
        ExpectMatrixNear(m, ref, kAxisTol);
    }
    // A general axis: Rodrigues' formula against the double reference.
    rendVector3 axis = {1, 2, 2};
    rendVector_Normalize3InPlace(&axis);
    rendMatrix34 m;
    rendMatrix_BuildAxisAngle(&m, &axis, 50.0f);
    rendVector3 v = {0.3f, -0.7f, 0.2f}, out;
    rendMatrix_RotateVector(&out, &v, &m);
    // Rodrigues in double: v cos + (k x v) sin + k (k.v)(1 - cos), right-hand rule.
    const double a = 50.0 * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    // The reference uses the float axis after normalizing, so it and the code under test rotate
    // about the very same axis.
    const double k[3] = {axis.x, axis.y, axis.z}, w[3] = {v.x, v.y, v.z};
    const double kw = k[0] * w[0] + k[1] * w[1] + k[2] * w[2];
    const double kx[3] = {k[1] * w[2] - k[2] * w[1], k[2] * w[0] - k[0] * w[2], k[0] * w[1] - k[1] * w[0]};
    double ref[3];
    for (int i = 0; i < 3; ++i)
        ref[i] = w[i] * c + kx[i] * s + k[i] * kw * (1 - c);
    ExpectVec(out, (float)ref[0], (float)ref[1], (float)ref[2]);
}

TEST(rendMatrixAngles, ExtractAnglesInvertsBuildRotateOverTheGrid)
{
    // Steps of 15 on all three angles give 13 x 25 x 25 = 8125 matrices, the poles included.
    for (float p = -90; p <= 90; p += 15)
        for (float y = -180; y <= 180; y += 15)
            for (float r = -180; r <= 180; r += 15) {
                SCOPED_TRACE(testing::Message() << p << "," << y << "," << r);
                const rendMatrix34 m = ExactRotation(p, y, r);
                rendVector3 out;
                rendMatrix_ExtractAngles(&m, &out);
                // Extracted pitch must lie in [-90, 90], and yaw and roll in [-180, 180].
                EXPECT_GE(out.x, -90.0f);
                EXPECT_LE(out.x, 90.0f);
                EXPECT_GE(out.y, -180.0f);
                EXPECT_LE(out.y, 180.0f);
                EXPECT_GE(out.z, -180.0f);
                EXPECT_LE(out.z, 180.0f);
                rendMatrix34 back;
                rendMatrix_BuildRotate(&back, &out);
                // Rebuilding with the table sines lets the matrix drift from the exact input,
                // hence a looser tolerance than kAxisTol.
                ExpectMatrixNear(back, m, 1.5e-3f);
                if (std::fabs(p) < 90) { // at the poles yaw and roll trade places
                    EXPECT_NEAR(out.x, p, 0.05f);
                    EXPECT_LT(AngleDiff(out.y, y), 0.05f);
                    EXPECT_LT(AngleDiff(out.z, r), 0.05f);
                }
            }
}

TEST(rendMatrixAngles, PolesPutTheWholeTurnIntoRoll)
{
    // At pitch +-90 yaw and roll cannot be told apart, so extraction reports yaw 0 and puts the
    // turn into roll: +yaw at +90 and -yaw at -90.
    for (float pitch : {90.0f, -90.0f})
        for (float yaw = -150; yaw <= 150; yaw += 50) {
            SCOPED_TRACE(testing::Message() << pitch << "," << yaw);
            const rendMatrix34 m = ExactRotation(pitch, yaw, 0);
            rendVector3 out;
            rendMatrix34 back;
            rendMatrix_ExtractAngles(&m, &out);
            EXPECT_FLOAT_EQ(out.x, pitch);
            EXPECT_FLOAT_EQ(out.y, 0.0f);
            EXPECT_LT(AngleDiff(out.z, pitch > 0 ? yaw : -yaw), 0.05f);
            rendMatrix_BuildRotate(&back, &out);
            ExpectMatrixNear(back, m, 1.5e-3f);
        }
    // Also from a matrix built with the table sines.
    rendVector3 in = {30, -120, 45}, out;
    rendMatrix34 m;
    rendMatrix_BuildRotate(&m, &in);
    rendMatrix_ExtractAngles(&m, &out);
    EXPECT_NEAR(out.x, 30.0f, 0.1f);
    EXPECT_NEAR(out.y, -120.0f, 0.1f);
    EXPECT_NEAR(out.z, 45.0f, 0.1f);
}

TEST(rendMatrixMultiply, ProductAppliesTheRightOperandFirst)
{
    rendVector3 angA = {10, 40, -20}, posA = {1, 2, 3};
    rendVector3 angB = {-35, 100, 70}, posB = {-4, 0.5f, 8};
    rendMatrix34 a, b, ab, ba;
    rendMatrix_BuildRotateTranslate(&a, &angA, &posA);
    rendMatrix_BuildRotateTranslate(&b, &angB, &posB);
    // ab is a*b and ba is b*a; both are used to show that the order matters.
    rendMatrix_Multiply(&ab, &a, &b);
    rendMatrix_Multiply(&ba, &b, &a);

    const rendVector3 p = {0.7f, -3.0f, 2.5f};
    rendVector3 viaProduct, step, viaSteps, other;
    rendMatrix_TransformPoint(&viaProduct, &p, &ab);
    rendMatrix_TransformPoint(&step, &p, &b);
    rendMatrix_TransformPoint(&viaSteps, &step, &a);
    // Transforming by the product gives the same point as applying b and then a.
    ExpectVec(viaProduct, viaSteps.x, viaSteps.y, viaSteps.z, 1e-4f);
    rendMatrix_TransformPoint(&other, &p, &ba);
    // The reversed product moves the point elsewhere, so the check above really depends on the
    // order.
    EXPECT_GT(std::fabs(other.x - viaProduct.x) + std::fabs(other.y - viaProduct.y), 0.1f);

    // Post: m = m * a; Pre: m = a * m; aliasing the output with an input works.
    rendMatrix34 m = a;
    rendMatrix_PostMultiply(&m, &b);
    ExpectMatrixNear(m, ab, 1e-5f);
    m = a;
    rendMatrix_PreMultiply(&m, &b);
    ExpectMatrixNear(m, ba, 1e-5f);
    m = a;
    // The output may alias the left input and still give a*b.
    rendMatrix_Multiply(&m, &m, &b);
    ExpectMatrixNear(m, ab, 1e-5f);
}

TEST(rendMatrixMultiply, TranslationsAndRotationsOnEitherSide)
{
    rendVector3 ang = {0, 90, 0}, step = {0, 2, 0};
    rendMatrix34 m;
    rendMatrix_BuildRotate(&m, &ang); // looks along -x
    rendMatrix34 post = m, pre = m;
    // Post-translation moves along the matrix's own axes: 2 along a look of (-1, 0, 0) gives a
    // position of (-2, 0, 0).
    rendMatrix_PostTranslate(&post, &step); // moves along its own look axis
    ExpectVec(post.pos, -2, 0, 0);
    // Pre-translation adds the step in world axes, so the position becomes (0, 2, 0).
    rendMatrix_PreTranslate(&pre, &step); // adds to the position
    ExpectVec(pre.pos, 0, 2, 0);

    rendVector3 turn = {30, 0, 0};
    rendMatrix34 r, expectPost, expectPre;
    rendMatrix_BuildRotate(&r, &turn);
    // Post-rotation is expected to equal m*r, and pre-rotation r*m.
    rendMatrix_Multiply(&expectPost, &m, &r);
    rendMatrix_Multiply(&expectPre, &r, &m);
    post = m;
    rendMatrix_PostRotate(&post, &turn);
    ExpectMatrixNear(post, expectPost, 1e-6f);
    pre = m;
    rendMatrix_PreRotate(&pre, &turn);
    ExpectMatrixNear(pre, expectPre, 1e-6f);

    rendVector3 s = {2, 3, 4};
    rendMatrix34 sc;
    rendMatrix_BuildScale(&sc, &s);
    rendMatrix34 t = m;
    // The position is set so that the two scales differ: scaling before t leaves the position at
    // (1,1,1), while scaling after t multiplies it into (2,3,4).
    t.pos = {1, 1, 1};
    rendMatrix_Multiply(&expectPost, &t, &sc);
    rendMatrix_Multiply(&expectPre, &sc, &t);
    post = t;
    rendMatrix_PostScale(&post, &s);
    ExpectMatrixNear(post, expectPost, 1e-6f);
    pre = t;
    rendMatrix_PreScale(&pre, &s);
    ExpectMatrixNear(pre, expectPre, 1e-6f);
}

TEST(rendMatrixInverse, InvertOrthoUndoesTheMatrix)
{
    // Yaw takes the values -170, -85, 0, 85 and 170, with pitch and roll fixed.
    for (float y = -170; y <= 170; y += 85) {
        rendMatrix34 m = ExactRotation(25, y, -60), inv, prod;
        m.pos = {5, -7, 3};
        // InvertOrtho is given an exactly orthonormal rotation part, and the inverse is checked as
        // both a left and a right inverse.
        rendMatrix_InvertOrtho(&inv, &m);
        rendMatrix_Multiply(&prod, &inv, &m);
        ExpectMatrixNear(prod, rendMatrix_identity34, 1e-5f);
        rendMatrix_Multiply(&prod, &m, &inv);
        ExpectMatrixNear(prod, rendMatrix_identity34, 1e-5f);
        rendMatrix_InvertOrtho(&m, &m); // in place
        // Inverting in place must give the same floats as writing to a separate output, hence the
        // zero tolerance.
        ExpectMatrixNear(m, inv, 0.0f);
    }
}

TEST(rendMatrixBuilders, InverseRotateTranslateAndReversed)
{
    rendVector3 ang = {20, -50, 75}, neg = {-20, 50, -75}, pos = {1, 2, 3};
    rendMatrix34 rot, m;
    rendMatrix_BuildRotate(&rot, &ang);
    rendMatrix_BuildInverseRotateTranslate(&m, &ang, &pos);
    // The rotation part is the transpose of BuildRotate for the same angles: its rows become the
    // columns.
    ExpectVec(m.right, rot.right.x, rot.look.x, rot.up.x, 1e-6f);
    ExpectVec(m.look, rot.right.y, rot.look.y, rot.up.y, 1e-6f);
    ExpectVec(m.up, rot.right.z, rot.look.z, rot.up.z, 1e-6f);
    // The position holds the input negated, component by component, with no rotation applied.
    ExpectVec(m.pos, -1, -2, -3, 0);

    rendMatrix34 negRot, rev;
    rendMatrix_BuildRotate(&negRot, &neg);
    rendMatrix_BuildRotateReversed(&rev, &ang);
    // The reversed build is the transpose of the rotation for the negated angles.
    ExpectVec(rev.right, negRot.right.x, negRot.look.x, negRot.up.x);
    ExpectVec(rev.look, negRot.right.y, negRot.look.y, negRot.up.y);
    ExpectVec(rev.up, negRot.right.z, negRot.look.z, negRot.up.z);
    // The same matrix is also roll after pitch after yaw, Ry(75) Rx(20) Rz(-50), the reverse of
    // BuildRotate's composition order.
    M3 ref = Mul(RotAbout(1, 75), Mul(RotAbout(0, 20), RotAbout(2, -50)));
    ExpectMatchesM3(rev, ref, kAxisTol);
}

// Checks that right and look are unit length and perpendicular, and that up equals right x look,
// so the axes also form a right-handed frame; each test is to 1e-5.
bool Orthonormal(const rendMatrix34& m)
{
    rendVector3 c;
    rendVector_Cross3(&c, &m.right, &m.look);
    return std::fabs(rendVector_Len3(&m.right) - 1) < 1e-5f && std::fabs(rendVector_Len3(&m.look) - 1) < 1e-5f &&
           std::fabs(rendVector_Dot3(&m.right, &m.look)) < 1e-5f && std::fabs(c.x - m.up.x) < 1e-5f &&
           std::fabs(c.y - m.up.y) < 1e-5f && std::fabs(c.z - m.up.z) < 1e-5f;
}

TEST(rendMatrixBuilders, FromLookAndLookAt)
{
    rendMatrix34 m = rendMatrix_identity34;
    m.pos = {9, 9, 9};
    rendVector3 up = {0, 0, 1};
    rendMatrix_BuildFromLook(&m, &up); // vertical: the second branch
    EXPECT_TRUE(Orthonormal(m));
    ExpectVec(m.look, 0, 0, 1, 0);
    ExpectVec(m.pos, 9, 9, 9, 0); // the position is not written

    rendVector3 look = {1, 1, 0};
    rendVector_Normalize3InPlace(&look);
    // A horizontal look keeps up along +z.
    rendMatrix_BuildFromLook(&m, &look);
    EXPECT_TRUE(Orthonormal(m));
    EXPECT_NEAR(m.up.z, 1.0f, 1e-6f);

    const rendVector3 eye = {1, 2, 3}, above = {1, 2, 10}, ahead = {1, 12, 3};
    // From eye to above is straight up, so this is again the vertical case.
    rendMatrix_BuildLookAt(&m, &eye, &above, 0.0f);
    ExpectVec(m.look, 0, 0, 1);
    ExpectVec(m.right, 1, 0, 0); // reference (0, -1, 0)
    ExpectVec(m.up, 0, -1, 0);
    ExpectVec(m.pos, 1, 2, 3, 0);

    rendMatrix_BuildLookAt(&m, &eye, &ahead, 0.0f);
    // Looking from eye along +y gives the identity rotation, with eye as the position.
    ExpectMatrixNear(m, rendMatrix34{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}}, kAxisTol);
    rendMatrix_BuildLookAt(&m, &eye, &ahead, 90.0f);
    EXPECT_TRUE(Orthonormal(m));
    ExpectVec(m.look, 0, 1, 0);
    // A roll of 90 swings up onto the x axis; only its size is checked here, not its sign.
    EXPECT_NEAR(std::fabs(m.up.x), 1.0f, kAxisTol); // rolled a quarter turn
}

TEST(rendMatrixBuilders, NormalizeRestoresOrthonormalAxes)
{
    rendVector3 ang = {12, 34, 56};
    rendMatrix34 m;
    rendMatrix_BuildRotate(&m, &ang);
    // The three nudges break unit length and orthogonality, and Normalize must restore both.
    m.right.x += 0.05f;
    m.look.y *= 1.1f;
    m.up.z -= 0.2f;
    rendMatrix_Normalize(&m);
    EXPECT_TRUE(Orthonormal(m));
}

TEST(rendMatrix44, AgreesWithThe34Forms)
{
    rendVector3 angA = {10, 40, -20}, posA = {1, 2, 3}, angB = {-35, 100, 70}, posB = {-4, 0.5f, 8};
    rendMatrix34 a, b, ab, back;
    rendMatrix44 a4, b4, ab4;
    rendMatrix_BuildRotateTranslate(&a, &angA, &posA);
    rendMatrix_BuildRotateTranslate(&b, &angB, &posB);
    rendMatrix_BuildRotateTranslate44(&a4, &angA, &posA);
    rendMatrix_BuildRotateTranslate44(&b4, &angB, &posB);
    rendMatrix_Multiply(&ab, &a, &b);
    rendMatrix_Multiply44(&ab4, &a4, &b4);
    // From44 drops the w column; the result must match the 3x4 product.
    rendMatrix_From44(&back, &ab4);
    ExpectMatrixNear(back, ab, 1e-5f);
    // The product stays affine: w is 1 on the position row and 0 on the axes.
    EXPECT_FLOAT_EQ(ab4.pos.w, 1.0f);
    EXPECT_FLOAT_EQ(ab4.right.w, 0.0f);

    const rendVector3 p = {3, -1, 2};
    rendVector3 q;
    rendVector4 q4;
    rendMatrix_TransformPoint(&q, &p, &ab);
    // The point comes out in four components with w equal to 1.
    rendMatrix_TransformPointTo4(&q4, &p, &ab4);
    ExpectVec({q4.x, q4.y, q4.z}, q.x, q.y, q.z, 1e-4f);
    EXPECT_FLOAT_EQ(q4.w, 1.0f);

    rendMatrix44 t, tt;
    rendMatrix_Transpose44(&t, &ab4);
    // Transposing swaps rows and columns, so the w of right becomes the x of the position row.
    EXPECT_FLOAT_EQ(t.right.y, ab4.look.x);
    EXPECT_FLOAT_EQ(t.pos.x, ab4.right.w);
    rendMatrix_Transpose44(&tt, &t);
    // Transposing twice must give the original matrix bit for bit.
    EXPECT_EQ(0, memcmp(&tt, &ab4, sizeof tt));

    rendVector3 s = {2, 3, 4};
    rendMatrix44 s4;
    rendMatrix_BuildScale44(&s4, &s);
    EXPECT_FLOAT_EQ(s4.right.x, 2);
    EXPECT_FLOAT_EQ(s4.look.y, 3);
    EXPECT_FLOAT_EQ(s4.up.z, 4);
    EXPECT_FLOAT_EQ(s4.pos.w, 1);
    EXPECT_FLOAT_EQ(s4.right.y, 0);

    rendVector3 row;
    // Row 3 of a 4x4 matrix is the position row.
    rendMatrix_GetRow44(&ab4, 3, &row);
    ExpectVec(row, ab4.pos.x, ab4.pos.y, ab4.pos.z, 0);
    // Axis index 1 selects look.
    rendMatrix_GetAxis(&ab, 1, &row);
    ExpectVec(row, ab.look.x, ab.look.y, ab.look.z, 0);
}

TEST(rendMatrixTransform, PointsAndInverseRotation)
{
    rendVector3 ang = {0, 90, 0}, pos = {10, 0, 0};
    rendMatrix34 m;
    // Yaw 90 with a position of (10,0,0): x maps to (0,1,0)+pos = (10,1,0), y maps to (-1,0,0)+pos
    // = (9,0,0), and z stays at (10,0,1).
    rendMatrix_BuildRotateTranslate(&m, &ang, &pos);
    rendVector3 in[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, out[3];
    rendMatrix_TransformPoints(&m, in, out, 3);
    ExpectVec(out[0], 10, 1, 0);
    ExpectVec(out[1], 9, 0, 0);
    ExpectVec(out[2], 10, 0, 1);

    rendVector3 v = {0.3f, 0.4f, 0.5f}, r, back;
    // RotateVector ignores the position, and InverseRotateVector undoes it to within 1e-6.
    rendMatrix_RotateVector(&r, &v, &m);
    rendMatrix_InverseRotateVector(&back, &r, &m);
    ExpectVec(back, v.x, v.y, v.z, 1e-6f);
}

} // namespace
