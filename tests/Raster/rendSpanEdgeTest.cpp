// Span edges: which sides become edges, left or right, their first row, x and
// carried values on it, their steps, and what each cell's stepper moves.
#include "Raster/rendScanlineTestUtil.h"

namespace {

// Fixture whose `sf` is rebuilt around one two-vertex side at a time, so each set-up call sees
// that side as vertices 0 and 1.
class rendSpanEdgeTest : public rendScanlineFixture {
protected:
    // Span face handed to every edge set-up; `Side` replaces it wholesale, so any gradients a test
    // sets must come after `Side`.
    rendSpanFace sf{};

    // A two-vertex "face" for one side.
    void Side(rendVector3 a, rendVector3 b)
    {
        // Emptying the draw list first makes `AddFace` reuse the first slot, so repeated `Side`
        // calls in one test never accumulate faces.
        rendDrawList_numFaces = 0;
        sf = rendSpanFace{};
        // The third vertex only completes the face; its z of 1 gives `invZ[2]` = 1.
        sf.face = AddFace({a, b, {0, 0, 1}});
        // Each `invZ` entry is the reciprocal of its vertex depth, so the z values 2 and 4 used
        // below give 0.5 and 0.25.
        for (int i = 0; i < 3; i++)
            sf.invZ[i] = 1.0f / sf.face->aVertices[i].z;
    }
};

TEST_F(rendSpanEdgeTest, RowsSideAndStartFollowTheRoundedEnds)
{
    // `built` is the set-up's return value; the other fields are checked only when it is 1.
    struct Case {
        float ya, yb;
        int built, isLeft, startRow, rows;
    } cases[] = {
        {10.2f, 10.9f, 0, 0, 0, 0}, // both round up to 11
        {10.0f, 11.0f, 1, 1, 10, 1},
        {10.0f, 10.5f, 1, 1, 10, 1},
        {30.0f, 5.0f, 1, 0, 5, 25}, // walked upward: a right edge from its upper end
        {5.0f, 30.0f, 1, 1, 5, 25},
        {-0.5f, 2.5f, 1, 1, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ya << " -> " << c.yb);
        // Both end y values are rounded up. For example, -0.5 -> 2.5 gives rows 0..2, which is
        // `startRow` 0 and 3 rows; an upward side starts from its lower y.
        Side({10, c.ya, 2}, {20, c.yb, 4});
        rendSpanEdge e{};
        ASSERT_EQ(rendRasterSpanBuf_EdgeSetupSolidUnlit(&e, &sf, 0, 1), c.built);
        if (!c.built)
            continue;
        EXPECT_EQ(e.isLeft, c.isLeft);
        EXPECT_EQ(e.startRow, c.startRow);
        EXPECT_EQ(e.rows, c.rows);
        // The stepper is chosen only by side: left edges get the left stepper, right edges the
        // right one.
        EXPECT_EQ(e.step, c.isLeft ? rendRasterSpanBuf_StepLeftSolidUnlit : rendRasterSpanBuf_StepRightSolidUnlit);
    }
}

TEST_F(rendSpanEdgeTest, XOnTheFirstRowAndItsStep)
{
    // One row: the top vertex's x, uncorrected.
    Side({0, 9.9f, 2}, {40, 10.4f, 2});
    rendSpanEdge e{};
    // 9.9 and 10.4 round up to rows 10 and 11, a single row. So x is vertex 0's x in 16.16 (0),
    // and `invZ` is 1/2.
    ASSERT_EQ(rendRasterSpanBuf_EdgeSetupSolidFlat(&e, &sf, 0, 1), 1);
    EXPECT_EQ(e.rows, 1);
    EXPECT_EQ(e.x, 0);
    EXPECT_FLOAT_EQ(e.invZ, 0.5f);

    // Several rows: corrected to the row centre-free sample point.
    Side({10, 0.5f, 2}, {30, 10.5f, 4});
    ASSERT_EQ(rendRasterSpanBuf_EdgeSetupSolidFlat(&e, &sf, 0, 1), 1);
    EXPECT_EQ(e.startRow, 1);
    EXPECT_EQ(e.rows, 10);
    // The slope is 20 in x over 10 in y, which is 2, or 2 * 65536 in 16.16.
    EXPECT_EQ(e.xStep, 131072);
    // The first row is 1, half a row below y 0.5, so x = 10 + 0.5 * 2 = 11, which is 11 * 65536.
    EXPECT_EQ(e.x, 720896);
    const float s = (0.25f - 0.5f) * (1.0f / 10.0f);
    EXPECT_FLOAT_EQ(e.invZStep, s);
    EXPECT_FLOAT_EQ(e.invZ, 0.5f + 0.5f * s);
    // One step adds `xStep` to x and `invZStep` to `invZ`.
    e.step(&e);
    EXPECT_EQ(e.x, 720896 + 131072);
    EXPECT_FLOAT_EQ(e.invZ, 0.5f + 1.5f * s);

    // x rounds toward minus infinity.
    Side({-0.3f, 0.0f, 2}, {-0.3f, 4.0f, 2});
    ASSERT_EQ(rendRasterSpanBuf_EdgeSetupSolidUnlit(&e, &sf, 0, 1), 1);
    // -0.3 * 65536 is -19660.8, which must become -19661 (floor), not -19660 (truncation).
    EXPECT_EQ(e.x, (int32_t)std::floor(-0.3f * 65536.0f));
}

TEST_F(rendSpanEdgeTest, AffineAndGouraudValuesAtTheFirstRow)
{
    Side({10, 0.5f, 2}, {30, 10.5f, 4});
    sf.face->aTexVertices[0] = {4.0f, 100.0f};
    sf.face->aTexVertices[1] = {24.0f, 80.0f};
    sf.face->aIntensities[0] = 63.0f;
    sf.face->aIntensities[1] = 3.0f;
    rendSpanEdge e{};
    ASSERT_EQ(rendRasterSpanBuf_EdgeSetupAffineGouraud(&e, &sf, 0, 1), 1);
    // u moves from 4 to 24 over 10 rows, 2 per row; the 0.5 prestep puts the first row at 5.
    EXPECT_EQ(e.uStep, 2 * 65536);
    EXPECT_EQ(e.u, 5 * 65536);
    EXPECT_EQ(e.vStep, -2 * 65536);
    EXPECT_EQ(e.v, 99 * 65536);
    // Intensity falls from 63 to 3 over 10 rows, -6 per row, so the first row is 63 - 3 = 60.
    EXPECT_EQ(e.lightStep, -6 * 65536);
    EXPECT_EQ(e.light, 60 * 65536);
    e.step(&e);
    EXPECT_EQ(e.u, 7 * 65536);
    EXPECT_EQ(e.v, 97 * 65536);
    EXPECT_EQ(e.light, 54 * 65536);

    // One row: the top vertex's own values.
    Side({10, 9.9f, 2}, {30, 10.4f, 4});
    sf.face->aTexVertices[0] = {4.5f, 100.25f};
    sf.face->aIntensities[0] = 12.5f;
    // With one row there is no prestep scaling, so the fractional vertex values come through
    // unchanged.
    ASSERT_EQ(rendRasterSpanBuf_EdgeSetupAffineGouraud(&e, &sf, 0, 1), 1);
    EXPECT_EQ(e.u, (int32_t)(4.5 * 65536));
    EXPECT_EQ(e.v, (int32_t)(100.25 * 65536));
    EXPECT_EQ(e.light, (int32_t)(12.5 * 65536));
}

TEST_F(rendSpanEdgeTest, PerspectiveLeftEdgesFollowThePlaneAndRightEdgesCarryNoDepth)
{
    Side({10, 0.5f, 2}, {30, 10.5f, 4});
    sf.invZ[0] = 0.5f;
    sf.uOverZ[0] = 3.0f;
    sf.vOverZ[0] = 7.0f;
    sf.dInvZdx = 0.01f;
    sf.dInvZdy = -0.02f;
    sf.dUZdx = 0.5f;
    sf.dUZdy = 0.25f;
    sf.dVZdx = -0.125f;
    sf.dVZdy = 1.0f;
    rendSpanEdge e{};
    ASSERT_EQ(rendRasterSpanBuf_EdgeSetupPerspUnlit(&e, &sf, 0, 1), 1);
    // pre 0.5, slope 2: dxe = 1.
    EXPECT_FLOAT_EQ(e.invZ, 0.5f + 0.01f * 1.0f + -0.02f * 0.5f);
    // Per row the edge moves 2 in x and 1 in y, so the step is 2 * `dInvZdx` + `dInvZdy`.
    EXPECT_FLOAT_EQ(e.invZStep, 0.01f * 2.0f - 0.02f);
    // u/z at the first row is 3 + 0.5 * dxe(1) + 0.25 * pre(0.5); its step is 0.5 * 2 + 0.25.
    EXPECT_FLOAT_EQ(e.uOverZ, 3.0f + 0.5f + 0.125f);
    EXPECT_FLOAT_EQ(e.uOverZStep, 1.0f + 0.25f);
    EXPECT_FLOAT_EQ(e.vOverZ, 7.0f - 0.125f + 0.5f);
    EXPECT_FLOAT_EQ(e.vOverZStep, -0.25f + 1.0f);

    // One row: moved down along the plane, not sideways.
    Side({10, 9.5f, 2}, {40, 10.2f, 4});
    sf.invZ[0] = 0.5f;
    sf.uOverZ[0] = 3.0f;
    sf.dInvZdx = 0.01f;
    sf.dInvZdy = -0.02f;
    sf.dUZdx = 0.5f;
    sf.dUZdy = 0.25f;
    // 9.5 and 10.2 give a single row 10. Only the 0.5 vertical prestep is applied along `dInvZdy`
    // and `dUZdy`, with no x term.
    ASSERT_EQ(rendRasterSpanBuf_EdgeSetupPerspFlat(&e, &sf, 0, 1), 1);
    EXPECT_FLOAT_EQ(e.invZ, 0.5f + -0.02f * 0.5f);
    EXPECT_FLOAT_EQ(e.uOverZ, 3.0f + 0.25f * 0.5f);

    // A right edge: x only; its 1/z is never set nor stepped.
    Side({30, 10.5f, 4}, {10, 0.5f, 2});
    rendSpanEdge r{};
    // The sentinel values show whether set-up or stepping writes `invZ` on a right edge.
    r.invZ = 123.0f;
    r.invZStep = 1.0f;
    ASSERT_EQ(rendRasterSpanBuf_EdgeSetupPerspUnlit(&r, &sf, 0, 1), 1);
    EXPECT_EQ(r.isLeft, 0);
    // Same line as the left case walked from the other end, so x and its step match 11 * 65536 and
    // 2 * 65536.
    EXPECT_EQ(r.x, 720896);
    r.step(&r);
    EXPECT_EQ(r.x, 720896 + 131072);
    EXPECT_FLOAT_EQ(r.invZ, 123.0f);
}

TEST_F(rendSpanEdgeTest, StepperTableMovesExactlyWhatEachCellCarries)
{
    using SetupFn = int (*)(rendSpanEdge*, rendSpanFace*, int, int);
    // Bits for what a stepper moves: x, affine `invZ`, u/v, light, and the perspective trio
    // `invZ`, `uOverZ` and `vOverZ`.
    enum { X = 1, Z = 2, T = 4, L = 8, P = 16 };
    struct Case {
        const char* name;
        SetupFn setup;
        int left, right;
    } cases[] = {
        {"Wireframe", rendRasterSpanBuf_EdgeSetupWireframe, X | Z, X | Z},
        {"SolidUnlit", rendRasterSpanBuf_EdgeSetupSolidUnlit, X | Z, X | Z},
        {"SolidFlat", rendRasterSpanBuf_EdgeSetupSolidFlat, X | Z, X | Z},
        {"SolidGouraud", rendRasterSpanBuf_EdgeSetupSolidGouraud, X | Z | L, X | Z | L},
        {"AffineUnlit", rendRasterSpanBuf_EdgeSetupAffineUnlit, X | Z | T, X | Z | T},
        {"AffineFlat", rendRasterSpanBuf_EdgeSetupAffineFlat, X | Z | T, X | Z | T},
        {"AffineGouraud", rendRasterSpanBuf_EdgeSetupAffineGouraud, X | Z | T | L, X | Z | T | L},
        {"PerspUnlit", rendRasterSpanBuf_EdgeSetupPerspUnlit, X | P, X},
        {"PerspFlat", rendRasterSpanBuf_EdgeSetupPerspFlat, X | P, X},
        {"PerspGouraud", rendRasterSpanBuf_EdgeSetupPerspGouraud, X | P | L, X | L},
    };
    for (const Case& c : cases) {
        for (int left = 0; left < 2; left++) {
            SCOPED_TRACE(testing::Message() << c.name << (left ? " left" : " right"));
            if (left)
                Side({10, 0.5f, 2}, {30, 10.5f, 4});
            else
                Side({30, 10.5f, 4}, {10, 0.5f, 2});
            rendSpanEdge e{};
            ASSERT_EQ(c.setup(&e, &sf, 0, 1), 1);
            // Every step is forced to a nonzero value, so any field the stepper advances must
            // differ from the `before` snapshot.
            e.xStep = 1;
            e.invZStep = e.uOverZStep = e.vOverZStep = 1.0f;
            e.uStep = e.vStep = e.lightStep = 1;
            const rendSpanEdge before = e;
            e.step(&e);
            const int want = left ? c.left : c.right;
            EXPECT_EQ(e.x != before.x, (want & X) != 0);
            // `invZ` should move for both affine depth and perspective cells; perspective right
            // edges carry only x, plus light for Gouraud.
            EXPECT_EQ(e.invZ != before.invZ, (want & (Z | P)) != 0);
            EXPECT_EQ(e.uOverZ != before.uOverZ, (want & P) != 0);
            EXPECT_EQ(e.vOverZ != before.vOverZ, (want & P) != 0);
            EXPECT_EQ(e.u != before.u, (want & T) != 0);
            EXPECT_EQ(e.v != before.v, (want & T) != 0);
            EXPECT_EQ(e.light != before.light, (want & L) != 0);
        }
    }
}

} // namespace
