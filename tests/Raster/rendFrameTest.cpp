// Whole frames of the generated scene through the three software paths as the
// game combines them (world span-buffered, things z-buffered, the held model
// direct), at 8 and 16 bits: compared with the committed golden frames
// (rewritten only by `vkgen goldens tests/Raster/golden`), plus checks that
// need no golden: every pixel written, the grating's holes showing the room
// behind it, and the three paths agreeing on the world.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "General/stdCore.h"
#include "Render/rendCore.h"
#include "Render/rendDrawList.h"
#include "Win95/stdDisplay.h"
#include "genScene.h"

namespace {

const int kW = GENSCENE_GOLDEN_WIDTH;
const int kH = GENSCENE_GOLDEN_HEIGHT;

// The build names the tests' source folder: __FILE__ may be relative (ccache
// rewrites paths) and the test runs from the build folder.
std::string GoldenDir()
{
    return std::string(VK_TESTS_SOURCE_DIR) + "/Raster/golden";
}

bool ReadFile(const std::string& path, genBytes* out)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        out->insert(out->end(), buf, buf + n);
    fclose(f);
    return true;
}

// A colour no face of the scene produces: the light tables never give
// index 0, and no palette colour packs to full red and blue without green.
uint32_t Canary(int bpp) { return bpp == 8 ? 0u : 0xF81Fu; }

uint32_t PixelOf(const genSceneImage& img, int x, int y)
{
    const size_t i = (size_t)y * (size_t)img.width + (size_t)x;
    if (img.bpp == 8)
        return img.pixels[i];
    return (uint32_t)img.pixels[2 * i] | ((uint32_t)img.pixels[2 * i + 1] << 8);
}

struct FrameFixture : ::testing::Test {
    static inline stdPlatformHooks hs;
    genScene scene;
    genSceneTarget target;

    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hs);
        stdCore_Startup(&hs);
        rendCore_Startup(&hs);
        rendCore_Close();
        rendCore_Open(0);
        rendCore_hardwareHooks = {nullptr, nullptr, nullptr};
        ASSERT_TRUE(genScene_Load(&scene));
    }
    void TearDown() override
    {
        genScene_FreeTarget(&target);
        genScene_Free(&scene);
        rendDrawList_Reset();
    }
    void MakeTarget(int bpp, int w = kW, int h = kH)
    {
        genScene_FreeTarget(&target);
        ASSERT_TRUE(genScene_NewTarget(&target, w, h, bpp));
    }
    genSceneImage Render(const genSceneView& view, int path, int parts = GENSCENE_ALL)
    {
        const int bpp = target.color->format.colorFormat.bpp == 8 ? 8 : 16;
        genScene_RenderFrame(&scene, &target, view, path, parts, Canary(bpp));
        return genScene_Capture(target.color);
    }
};

TEST_F(FrameFixture, FramesMatchTheGoldenImages)
{
    for (int bpp : {8, 16}) {
        MakeTarget(bpp);
        for (const genSceneView& view : genScene_Views()) {
            const std::string name = genScene_GoldenName(view, bpp);
            SCOPED_TRACE(name);
            const genSceneImage actual = Render(view, GENSCENE_PATH_COMBINED);
            genBytes bytes;
            genSceneImage golden;
            ASSERT_TRUE(ReadFile(GoldenDir() + "/" + name, &bytes))
                << "missing golden " << GoldenDir() << "/" << name << " (vkgen goldens <folder> writes them)";
            ASSERT_TRUE(genScene_DecodeImage(bytes, &golden)) << "damaged golden " << name;
            ASSERT_EQ(golden.width, actual.width);
            ASSERT_EQ(golden.height, actual.height);
            ASSERT_EQ(golden.bpp, actual.bpp);
            int differing = 0, firstX = -1, firstY = -1;
            for (int y = 0; y < kH; y++)
                for (int x = 0; x < kW; x++)
                    if (PixelOf(golden, x, y) != PixelOf(actual, x, y) && differing++ == 0) {
                        firstX = x;
                        firstY = y;
                    }
            if (differing) {
                // Kept beside the build for a look (or to become the new golden).
                const std::string out = name.substr(0, name.size() - 4) + ".actual.vkf";
                genCore_WriteFile(out, genScene_EncodeImage(actual));
                ADD_FAILURE() << differing << " pixels differ; the first at (" << firstX << ", " << firstY
                              << "): golden 0x" << std::hex << PixelOf(golden, firstX, firstY) << ", drawn 0x"
                              << PixelOf(actual, firstX, firstY) << std::dec << "; frame written to " << out;
            }
        }
    }
}

TEST_F(FrameFixture, EveryPixelIsWrittenOnEveryPath)
{
    const int paths[] = {GENSCENE_PATH_COMBINED, GENSCENE_PATH_SPANBUF, GENSCENE_PATH_ZBUF, GENSCENE_PATH_DIRECT};
    for (int bpp : {8, 16}) {
        MakeTarget(bpp);
        for (const genSceneView& view : genScene_Views())
            for (int path : paths) {
                SCOPED_TRACE(testing::Message() << view.name << " bpp " << bpp << " path " << path);
                const genSceneImage img = Render(view, path);
                int unwritten = 0, firstX = -1, firstY = -1;
                for (int y = 0; y < kH; y++)
                    for (int x = 0; x < kW; x++)
                        if (PixelOf(img, x, y) == Canary(bpp) && unwritten++ == 0) {
                            firstX = x;
                            firstY = y;
                        }
                EXPECT_EQ(unwritten, 0) << "first at (" << firstX << ", " << firstY << ")";
            }
    }
}

// Where the grating's texel is 0 nothing of it is drawn: with the far room
// left out those pixels keep the background, and with the far room in they
// are exactly what the frame without the grating shows there.
TEST_F(FrameFixture, GratingHolesShowTheRoomBehind)
{
    const int paths[] = {GENSCENE_PATH_COMBINED, GENSCENE_PATH_ZBUF, GENSCENE_PATH_DIRECT};
    const int world = GENSCENE_FAR_ROOM | GENSCENE_NEAR_ROOM;
    for (int bpp : {8, 16}) {
        MakeTarget(bpp);
        for (const genSceneView& view : genScene_Views())
            for (int path : paths) {
                SCOPED_TRACE(testing::Message() << view.name << " bpp " << bpp << " path " << path);
                int x0, y0, x1, y1;
                ASSERT_TRUE(genScene_PortalRect(&scene, &target, view, &x0, &y0, &x1, &y1));
                const genSceneImage holes = Render(view, path, GENSCENE_NEAR_ROOM | GENSCENE_PORTAL);
                const genSceneImage open = Render(view, path, world);
                const genSceneImage closed = Render(view, path, world | GENSCENE_PORTAL);
                int holePixels = 0, barPixels = 0, wrong = 0;
                for (int y = y0; y <= y1; y++)
                    for (int x = x0; x <= x1; x++) {
                        if (PixelOf(holes, x, y) == Canary(bpp)) {
                            holePixels++;
                            wrong += PixelOf(closed, x, y) != PixelOf(open, x, y);
                        } else if (PixelOf(closed, x, y) != PixelOf(open, x, y)) {
                            barPixels++;
                        }
                    }
                EXPECT_EQ(wrong, 0);
                const int area = (x1 - x0 + 1) * (y1 - y0 + 1);
                EXPECT_GT(holePixels, area / 6);
                EXPECT_GT(barPixels, area / 6);
            }
    }
}

// The same world drawn on each path alone: the span buffer, the z-buffer
// and the sorted direct path resolve it to nearly the same picture (their
// texture stepping and edge rounding may differ by a texel here and there).
TEST_F(FrameFixture, ThePathsAgreeOnTheWorld)
{
    const int world = GENSCENE_FAR_ROOM | GENSCENE_NEAR_ROOM;
    for (int bpp : {8, 16}) {
        MakeTarget(bpp);
        for (const genSceneView& view : genScene_Views()) {
            SCOPED_TRACE(testing::Message() << view.name << " bpp " << bpp);
            const genSceneImage span = Render(view, GENSCENE_PATH_SPANBUF, world);
            const genSceneImage zbuf = Render(view, GENSCENE_PATH_ZBUF, world);
            const genSceneImage direct = Render(view, GENSCENE_PATH_DIRECT, world);
            int spanVsZ = 0, zVsDirect = 0;
            for (int y = 0; y < kH; y++)
                for (int x = 0; x < kW; x++) {
                    spanVsZ += PixelOf(span, x, y) != PixelOf(zbuf, x, y);
                    zVsDirect += PixelOf(zbuf, x, y) != PixelOf(direct, x, y);
                }
            EXPECT_LT(spanVsZ, kW * kH / 100);
            EXPECT_LT(zVsDirect, kW * kH / 100);
        }
    }
}

// The golden file format: what is written reads back, and a file cut short,
// padded, of another kind or of an unknown depth is refused.
TEST(FrameImageFormat, RoundTripAndDamagedFiles)
{
    genSceneImage img;
    img.width = 3;
    img.height = 2;
    img.bpp = 16;
    img.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const genBytes good = genScene_EncodeImage(img);
    ASSERT_EQ(good.size(), 20u + 12u);
    EXPECT_EQ(good[20], 1);
    EXPECT_EQ(good[21], 2);
    genSceneImage back;
    ASSERT_TRUE(genScene_DecodeImage(good, &back));
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.bpp, 16);
    EXPECT_EQ(back.pixels, img.pixels);

    struct Case {
        const char* name;
        size_t offset; // byte to change, or the new size when resize is set
        uint8_t value;
        bool resize;
    };
    const Case cases[] = {
        {"cut in the header", 10, 0, true}, {"cut in the pixels", 31, 0, true}, {"one byte too many", 33, 0, true},
        {"other magic", 0, 'X', false},      {"version 2", 4, 2, false},          {"24 bits", 16, 24, false},
        {"width 0", 8, 0, false},            {"height 4", 12, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        genBytes bad = good;
        if (c.resize)
            bad.resize(c.offset);
        else
            bad[c.offset] = c.value;
        EXPECT_FALSE(genScene_DecodeImage(bad, &back));
    }
}

} // namespace
