// Patterned lines pixel by pixel, pattern cycling, circles, rectangles and
// triangles, and the steps that must not loop.
#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include "Render/rendPrim2D.h"
#include "rendCoreTestUtil.h"

namespace {

class rendPrim2DTest : public rendCoreFixture {
protected:
    void SetUp() override
    {
        rendCoreFixture::SetUp();
        MakeView(64, 48);
        Clear();
    }

    void Clear() { std::memset(colorBuffer->pixels, 0, colorBuffer->format.sizeInBytes); }

    // The set pixels of the 8-bit buffer.
    std::set<std::pair<int, int>> Plotted() const
    {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < colorBuffer->format.height; y++)
            for (int x = 0; x < colorBuffer->format.width; x++)
                if (Pixel8(x, y))
                    out.insert({x, y});
        return out;
    }
};

using rendPrim2DPixels = std::set<std::pair<int, int>>;

TEST_F(rendPrim2DTest, ShortLinePixelList)
{
    const struct {
        int x0, y0, x1, y1;
        uint32_t pattern;
        rendPrim2DPixels want;
    } rows[] = {
        // 3 steps in x and 1 in y, never diagonal; the tie at the second step goes to y.
        {0, 0, 3, 1, RENDPRIM2D_SOLID, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}}},
        {3, 1, 0, 0, RENDPRIM2D_SOLID, {{3, 1}, {2, 1}, {2, 0}, {1, 0}, {0, 0}}},
        {5, 5, 5, 8, RENDPRIM2D_SOLID, {{5, 5}, {5, 6}, {5, 7}, {5, 8}}},
        {2, 2, 4, 4, RENDPRIM2D_SOLID, {{2, 2}, {2, 3}, {3, 3}, {3, 4}, {4, 4}}},
        {0, 0, 3, 1, 0x7fffffffu, {{1, 0}, {1, 1}, {2, 1}, {3, 1}}}, // without its start point
        {7, 7, 7, 7, RENDPRIM2D_SOLID, {{7, 7}}},
        {7, 7, 7, 7, 0x7fffffffu, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x0 << "," << r.y0 << " - " << r.x1 << "," << r.y1);
        Clear();
        rendPrim2D_DrawLineNoClip(canvas, r.x0, r.y0, r.x1, r.y1, 9, r.pattern);
        EXPECT_EQ(Plotted(), r.want);
        if (!r.want.empty()) {
            EXPECT_EQ(Pixel8(r.want.begin()->first, r.want.begin()->second), 9);
        }
    }
}

TEST_F(rendPrim2DTest, PatternCycles)
{
    // Alternating bits from bit 31: the start point, then every second step.
    rendPrim2D_DrawLineNoClip(canvas, 0, 0, 40, 0, 1, 0xaaaaaaaau);
    for (int x = 0; x <= 40; x++) {
        EXPECT_EQ(Pixel8(x, 0), x % 2 == 0 ? 1 : 0) << x;
    }
    // Only bit 31: steps 0, 32, 64 ... (the pattern starts over after bit 0).
    rendPrim2D_DrawLineNoClip(canvas, 0, 2, 63, 2, 1, 0x80000000u);
    for (int x = 0; x <= 63; x++) {
        EXPECT_EQ(Pixel8(x, 2), (x == 0 || x == 32) ? 1 : 0) << x;
    }
    // Only bit 0: the 32nd step.
    rendPrim2D_DrawLineNoClip(canvas, 0, 4, 63, 4, 1, 0x1u);
    for (int x = 0; x <= 63; x++) {
        EXPECT_EQ(Pixel8(x, 4), x == 31 || x == 63 ? 1 : 0) << x;
    }
}

TEST_F(rendPrim2DTest, SixteenBitPixels)
{
    TearDown();
    MakeView(16, 16, 16);
    Clear();
    rendPrim2D_DrawLineNoClip(canvas, 1, 1, 3, 1, 0xbeef, RENDPRIM2D_SOLID);
    const uint16_t* p = reinterpret_cast<const uint16_t*>(colorBuffer->pixels) + colorBuffer->format.pitchInPixels;
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 0xbeef);
    EXPECT_EQ(p[3], 0xbeef);
    EXPECT_EQ(p[4], 0);
}

TEST_F(rendPrim2DTest, ClippedLines)
{
    EXPECT_EQ(rendPrim2D_DrawLine(canvas, -10, 5, -2, 9, 3, RENDPRIM2D_SOLID), 0);
    EXPECT_TRUE(Plotted().empty());
    EXPECT_EQ(rendPrim2D_DrawLine(canvas, -10, 5, 10, 5, 3, RENDPRIM2D_SOLID), 1);
    rendPrim2DPixels want;
    for (int x = 0; x <= 10; x++)
        want.insert({x, 5});
    EXPECT_EQ(Plotted(), want);
}

// Ends outside the buffer do not write outside it.
TEST_F(rendPrim2DTest, UnclippedLineStaysInTheBuffer)
{
    rendPrim2D_DrawLineNoClip(canvas, -5, 0, 70, 0, 4, RENDPRIM2D_SOLID);
    rendPrim2DPixels want;
    for (int x = 0; x < 64; x++)
        want.insert({x, 0});
    EXPECT_EQ(Plotted(), want);
}

TEST_F(rendPrim2DTest, CircleOfFourSegments)
{
    rendPrim2D_DrawCircle(canvas, 30, 20, 10.0f, 90.0f, 5, RENDPRIM2D_SOLID);
    const rendPrim2DPixels circle = Plotted();
    Clear();
    // (cx + 10, cy), (cx, cy + 10), (cx - 9, cy), (cx, cy - 9) and back.
    rendPrim2D_DrawLine(canvas, 40, 20, 30, 30, 5, RENDPRIM2D_SOLID);
    rendPrim2D_DrawLine(canvas, 30, 30, 21, 20, 5, RENDPRIM2D_SOLID);
    rendPrim2D_DrawLine(canvas, 21, 20, 30, 11, 5, RENDPRIM2D_SOLID);
    rendPrim2D_DrawLine(canvas, 30, 11, 40, 20, 5, RENDPRIM2D_SOLID);
    EXPECT_EQ(circle, Plotted());
    EXPECT_EQ(Pixel8(21, 20), 5);
    EXPECT_EQ(Pixel8(20, 20), 0);
}

TEST_F(rendPrim2DTest, CircleSkipsWhatCannotBeSeen)
{
    rendPrim2D_DrawCircle(canvas, 100, 20, 10.0f, 30.0f, 5, RENDPRIM2D_SOLID); // right of the rectangle
    rendPrim2D_DrawCircle(canvas, 20, -20, 10.0f, 30.0f, 5, RENDPRIM2D_SOLID); // above it
    rendPrim2D_DrawCircle(canvas, 30, 20, 10.0f, 400.0f, 5, RENDPRIM2D_SOLID); // step past a full turn
    EXPECT_TRUE(Plotted().empty());
}

// A step that never reaches a full turn draws nothing instead of looping.
TEST_F(rendPrim2DTest, CircleStepThatWouldNotEnd)
{
    for (float step : {0.0f, -15.0f, NAN, 1.0e-30f, RENDPRIM2D_MIN_CIRCLE_STEP * 0.5f}) {
        SCOPED_TRACE(step);
        rendPrim2D_DrawCircle(canvas, 30, 20, 10.0f, step, 5, RENDPRIM2D_SOLID);
        EXPECT_TRUE(Plotted().empty());
    }
    rendPrim2D_DrawCircle(canvas, 30, 20, 10.0f, RENDPRIM2D_MIN_CIRCLE_STEP, 5, RENDPRIM2D_SOLID);
    EXPECT_FALSE(Plotted().empty());
}

TEST_F(rendPrim2DTest, RectangleAndTriangle)
{
    EXPECT_EQ(rendPrim2D_DrawRect(canvas, 2, 3, 6, 5, 7, RENDPRIM2D_SOLID), 1);
    rendPrim2DPixels want;
    for (int x = 2; x <= 6; x++)
        want.insert({x, 3}), want.insert({x, 5});
    want.insert({2, 4});
    want.insert({6, 4});
    EXPECT_EQ(Plotted(), want);
    // The result is the last (bottom) line's, whatever the other three gave.
    EXPECT_EQ(rendPrim2D_DrawRect(canvas, 2, 3, 6, 60, 7, RENDPRIM2D_SOLID), 0);
    EXPECT_EQ(rendPrim2D_DrawRect(canvas, -5, 3, 6, 5, 7, RENDPRIM2D_SOLID), 1);

    Clear();
    EXPECT_EQ(rendPrim2D_DrawTriangle(canvas, 10, 10, 14, 10, 10, 14, 8, RENDPRIM2D_SOLID), 1);
    EXPECT_EQ(Pixel8(12, 10), 8);
    EXPECT_EQ(Pixel8(10, 12), 8);
    EXPECT_EQ(Pixel8(12, 12), 8);
    EXPECT_EQ(rendPrim2D_DrawTriangle(canvas, 100, 100, 140, 100, 100, 140, 8, RENDPRIM2D_SOLID), 0);
}

} // namespace
