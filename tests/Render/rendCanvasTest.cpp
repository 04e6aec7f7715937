// Canvas rectangles and centres, and the limits that keep drawing inside the
// buffers and inside what the software paths can draw.
#include "rendCoreTestUtil.h"

namespace {

class rendCanvasTest : public rendCoreFixture {};

TEST_F(rendCanvasTest, RectangleAndCentre)
{
    const struct {
        int width, height, flags, x0, y0, x1, y1;
        int wantX0, wantY0, wantX1, wantY1;
        float wantCenterX, wantCenterY;
    } rows[] = {
        {320, 200, 0, 5, 5, 9, 9, 0, 0, 319, 199, 160.0f, 100.0f},         // flags 0: the whole buffer
        {520, 320, 0, 0, 0, 0, 0, 0, 0, 519, 319, 260.0f, 160.0f},
        {320, 240, 1, 10, 20, 109, 219, 10, 20, 109, 219, 60.0f, 120.0f},  // given rectangle kept
        {320, 240, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f},                 // one pixel
        {641, 481, 0, 0, 0, 0, 0, 0, 0, 640, 480, 320.5f, 240.5f},         // odd sizes: half pixels
        {320, 200, 1, -10, -5, 400, 300, 0, 0, 319, 199, 160.0f, 100.0f}, // rectangle past the buffer
        {3000, 1200, 0, 0, 0, 0, 0, 0, 0, 2046, 1023, 1023.5f, 512.0f},    // past the software limits
        {2047, 1024, 0, 0, 0, 0, 0, 0, 0, 2046, 1023, 1023.5f, 512.0f},    // exactly the limits
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.width << "x" << r.height << " flags " << r.flags);
        tVBuffer* buffer = rendTest_NewBuffer(r.width, r.height, 8);
        ASSERT_NE(buffer, nullptr);
        rendCanvas* c = rendCanvas_New(r.flags, buffer, nullptr, r.x0, r.y0, r.x1, r.y1, 6);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->flags, r.flags);
        EXPECT_EQ(c->colorBuffer, buffer);
        EXPECT_EQ(c->zShift, 6);
        EXPECT_EQ(c->clipX0, r.wantX0);
        EXPECT_EQ(c->clipY0, r.wantY0);
        EXPECT_EQ(c->clipX1, r.wantX1);
        EXPECT_EQ(c->clipY1, r.wantY1);
        EXPECT_FLOAT_EQ(c->centerX, r.wantCenterX);
        EXPECT_FLOAT_EQ(c->centerY, r.wantCenterY);
        rendCanvas_Free(c);
        stdDisplay_VBufferFree(buffer);
    }
}

TEST_F(rendCanvasTest, SmallerZBufferLimitsTheRectangle)
{
    tVBuffer* color = rendTest_NewBuffer(320, 200, 8);
    tVBuffer* depth = rendTest_NewBuffer(160, 100, 16);
    rendCanvas c;
    EXPECT_EQ(rendCanvas_Init(&c, 0, color, depth, 0, 0, 0, 0, 6), 1);
    EXPECT_EQ(c.zBuffer, depth);
    EXPECT_EQ(c.clipX1, 159);
    EXPECT_EQ(c.clipY1, 99);
    stdDisplay_VBufferFree(color);
    stdDisplay_VBufferFree(depth);
}

TEST_F(rendCanvasTest, FreeIgnoresNull)
{
    rendCanvas_Free(nullptr);
}

} // namespace
