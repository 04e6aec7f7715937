// End to end on a real X display (run under Xvfb with Mesa): the generated
// scene drawn through the Direct3D path, which the OpenGL backend renders
// into the display's 16-bit back buffer, against the same frame drawn by the
// z-buffered software path. The two rasterise, sample and light differently
// (GL's texel centres, vertex-colour modulation instead of light rows), so
// they are compared by a histogram of per-pixel colour differences with a
// stated tolerance. Skipped when no display is set.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "General/stdCore.h"
#include "Platform/plat3D.h"
#include "Platform/platDisplay.h"
#include "Platform/platGL.h"
#include "Platform/platSystem.h"
#include "Platform/platWindow.h"
#include "Render/rendColormap.h"
#include "Render/rendCore.h"
#include "Render/rendDrawList.h"
#include "Win95/std3D.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdWinUtil.h"
#include "genScene.h"

namespace {

constexpr int kW = 640, kH = 480;
// The background: a colour no face of the scene has (full red and blue).
constexpr uint16_t kBackground = 0xF81F;

// Differences in 8-bit units of the largest channel difference; bucket i
// counts pixels below kEdges[i] (and not below the edge before).
constexpr std::array<int, 6> kEdges = {1, 9, 17, 33, 65, 256};

// The tolerance. Measured with Mesa llvmpipe on both views: 84-86 % of the
// pixels within 16, 97.8-97.9 % within 64, mean 10.7-11.4. What differs is
// light (64 light rows against continuous vertex colours) and texel seams
// where the two sample a texel boundary a little apart; a missing or
// misplaced face would push the gross share and the mean far past these.
constexpr double kWithin16 = 0.80; // share of pixels differing by at most 16
constexpr double kWithin64 = 0.96; // by at most 64
constexpr double kMeanLimit = 13.0; // mean largest-channel difference

// One full-screen driver with a 5-6-5 and a 5-5-5 mode of the test's size.
const platDisplayModeDesc kModes[] = {
    {kW, kH, kW * 2, 16, 0, 0xF800, 0x07E0, 0x001F, 0},
    {kW, kH, kW * 2, 16, 0, 0x7C00, 0x03E0, 0x001F, 0},
};
const platDisplayDriverDesc kDriver = {"3D test", "a display with both 16-bit layouts", 0, {}, 1, 8u << 20,
                                       8u << 20, kModes, 2};

platLResult Proc(platHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return platWindow_DefWindowProc(hwnd, message, wParam, lParam);
}

void Channels(uint16_t p, int* rgb)
{
    rgb[0] = (p >> 11) * 255 / 31;
    rgb[1] = ((p >> 5) & 63) * 255 / 63;
    rgb[2] = (p & 31) * 255 / 31;
}

class rendD3DXvfbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
        static stdPlatformHooks hs;
        stdCore_InitDefaultHooks(&hs);
        stdCore_Startup(&hs);
        rendCore_Startup(&hs);
        platSystem_SetHeadless(false);
        plat3D_SetBackend(PLAT3D_BACKEND_GL);
        platWindow_RegisterClass("xvfb3D", 0, Proc);
        window = platWindow_CreateWindow(0, "xvfb3D", "3D test", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, 0);
        if (!platWindow_GetSdlWindow())
            GTEST_SKIP() << "the display cannot open an SDL window";
        stdWinUtil_SetWindow(window);
        platDisplay_SetDriverList(&kDriver, 1);
        ASSERT_EQ(stdDisplay_Startup(), 1);
        ASSERT_EQ(stdDisplay_Open(1), 1);
    }

    // A 640 x 480 16-bit mode (5-6-5 or 5-5-5) and the GL device on it.
    void OpenDevice(int greenBits)
    {
        int mode = -1;
        for (int i = 0; i < stdDisplay_numVideoModes && mode < 0; ++i) {
            const stdVBufferFormat& f = stdDisplay_aVideoModes[i].format;
            if (f.width == kW && f.height == kH && f.colorFormat.bpp == 16 && f.colorFormat.greenBits == greenBits)
                mode = i;
        }
        ASSERT_GE(mode, 0);
        ASSERT_EQ(stdDisplay_SetMode(mode, nullptr, 1), 1);
        if (!std3D_Startup())
            GTEST_SKIP() << "no OpenGL device on this display";
        ASSERT_EQ(std3D_Open(0, 1), 1);
        opened = true;
    }

    void LoadScene()
    {
        // The software path samples the nearest texel: so does the device here.
        std3D_SetRenderState(std3D_GetRenderState() & ~(STD3D_RS_MAG_LINEAR | STD3D_RS_MIN_LINEAR));
        ASSERT_TRUE(genScene_Load(&scene));
        ASSERT_TRUE(genScene_NewTarget(&target, kW, kH, 16));
        sceneLoaded = true;
    }

    void TearDown() override
    {
        std3D_PurgeTextureCache(); // before the scene's materials go
        if (sceneLoaded) {
            genScene_FreeTarget(&target);
            genScene_Free(&scene);
        }
        if (opened) {
            std3D_Close();
            std3D_Shutdown();
        }
        rendCore_Close();
        rendDrawList_Reset();
        rendColormap_pPalette = nullptr;
        rendColormap_pCurrent = nullptr;
        stdDisplay_ReleaseAll();
        platDisplay_SetDriverList(nullptr, 0);
        platGL_Shutdown();
        platDisplay_Shutdown();
        platWindow_Shutdown();
        plat3D_SetBackend(PLAT3D_BACKEND_AUTO);
        platSystem_SetHeadless(true);
    }

    // The frame through the software z-buffer path, rows of 5-6-5 pixels.
    std::vector<uint16_t> SoftwareFrame(const genSceneView& view)
    {
        rendCore_Close();
        rendCore_Open(0);
        rendColormap_pPalette = nullptr;
        genScene_RenderFrame(&scene, &target, view, GENSCENE_PATH_ZBUF, GENSCENE_ALL, kBackground);
        return Rows(target.color);
    }

    // The same frame through the Direct3D path into the back buffer.
    std::vector<uint16_t> HardwareFrame(const genSceneView& view)
    {
        rendCore_Close();
        rendCore_Open(1);
        rendColormap_pPalette = nullptr; // the frame's palette colormap reaches the texture tables
        stdDisplay_VBufferFill(&stdDisplay_backBuffer, kBackground, nullptr);
        genScene_RenderFrame(&scene, &target, view, GENSCENE_PATH_ZBUF, GENSCENE_ALL, kBackground);
        return Rows(&stdDisplay_backBuffer);
    }

    static std::vector<uint16_t> Rows(tVBuffer* buffer)
    {
        std::vector<uint16_t> out((size_t)kW * kH);
        stdDisplay_VBufferLock(buffer);
        for (int y = 0; y < kH; y++)
            std::memcpy(&out[(size_t)y * kW], buffer->pixels + (size_t)y * buffer->format.pitch, kW * 2);
        stdDisplay_VBufferUnlock(buffer);
        return out;
    }

    platHwnd window = 0;
    bool opened = false;
    bool sceneLoaded = false;
    genScene scene;
    genSceneTarget target;
};

// A scene over the back buffer's own pixels: what is not drawn keeps them
// exactly, and a quad covers the pixels the software rule covers (from the
// ceiling of its left and top edges up to, not including, those of its right
// and bottom edges), in both 16-bit layouts.
TEST_F(rendD3DXvfbTest, BackBufferRoundTripAndPixelCoverage)
{
    for (int greenBits : {6, 5}) {
        SCOPED_TRACE(greenBits);
        OpenDevice(greenBits);
        if (!opened)
            return;
        stdDisplay_VBufferLock(&stdDisplay_backBuffer);
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++) {
                const uint16_t v = (uint16_t)((x * 7 + y * 13) & 0x7FFF);
                std::memcpy(stdDisplay_backBuffer.pixels + (size_t)y * stdDisplay_backBuffer.format.pitch + 2 * x, &v,
                            2);
            }
        stdDisplay_VBufferUnlock(&stdDisplay_backBuffer);
        const std::vector<uint16_t> before = Rows(&stdDisplay_backBuffer);

        const float x0 = 100.5f, y0 = 100.0f, x1 = 200.0f, y1 = 150.25f;
        plat3DTLVertex quad[4] = {};
        const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (int i = 0; i < 4; i++) {
            quad[i].sx = corners[i][0];
            quad[i].sy = corners[i][1];
            quad[i].sz = 0.5f;
            quad[i].rhw = 1.0f;
            quad[i].color = 0xFF00FF00u; // green
        }
        const std3DTriangle tris[2] = {{{0, 1, 2}, STD3D_RS_RGB | 0x33, nullptr}, {{0, 2, 3}, STD3D_RS_RGB | 0x33, nullptr}};
        ASSERT_EQ(std3D_BeginScene(), 1);
        ASSERT_EQ(std3D_StartBatch(), 1);
        ASSERT_EQ(std3D_AddVertices(quad, 4), 1);
        ASSERT_EQ(std3D_EmitProcessVertices(), 1);
        ASSERT_EQ(std3D_AddTriangles(tris, 2), 1);
        ASSERT_EQ(std3D_ExecuteBatch(), 1);
        ASSERT_EQ(std3D_EndScene(), 1);
        const std::vector<uint16_t> after = Rows(&stdDisplay_backBuffer);

        const uint16_t green = greenBits == 6 ? 0x07E0 : 0x03E0;
        int wrongInside = 0, wrongOutside = 0;
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++) {
                const size_t i = (size_t)y * kW + x;
                const bool inside = x >= 101 && x < 200 && y >= 100 && y < 151;
                if (inside)
                    wrongInside += (after[i] & 0x7FFF) != green;
                else
                    wrongOutside += (after[i] & 0x7FFF) != (before[i] & 0x7FFF);
            }
        EXPECT_EQ(wrongInside, 0);
        EXPECT_EQ(wrongOutside, 0);
        std3D_Close();
        std3D_Shutdown();
        opened = false;
    }
}

TEST_F(rendD3DXvfbTest, GLFrameMatchesTheSoftwareFrameWithinTolerance)
{
    OpenDevice(6);
    if (!opened)
        return;
    LoadScene();
    for (const genSceneView& view : genScene_Views()) {
        SCOPED_TRACE(view.name);
        const std::vector<uint16_t> soft = SoftwareFrame(view);
        const std::vector<uint16_t> hard = HardwareFrame(view);
        if (std::getenv("VK_DUMP3D")) { // both frames as pictures beside the build, for a look
            for (int k = 0; k < 2; k++) {
                std::string name = std::string("d3d_") + view.name + (k ? "_gl.ppm" : "_sw.ppm");
                FILE* f = fopen(name.c_str(), "wb");
                fprintf(f, "P6 %d %d 255\n", kW, kH);
                for (uint16_t p : (k ? hard : soft)) {
                    int c[3];
                    Channels(p, c);
                    for (int j = 0; j < 3; j++)
                        fputc(c[j], f);
                }
                fclose(f);
            }
        }
        std::array<int, kEdges.size()> histogram = {};
        double sum = 0;
        int covered = 0;
        for (size_t i = 0; i < soft.size(); i++) {
            int a[3], b[3];
            Channels(soft[i], a);
            Channels(hard[i], b);
            const int d = std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
            sum += d;
            covered += hard[i] != kBackground;
            size_t bucket = 0;
            while (d >= kEdges[bucket])
                bucket++;
            histogram[bucket]++;
        }
        const double n = (double)soft.size();
        int within16 = histogram[0] + histogram[1] + histogram[2];
        int within64 = within16 + histogram[3] + histogram[4];
        printf("[ %s ] %s: |d| 0: %d, 1-8: %d, 9-16: %d, 17-32: %d, 33-64: %d, >64: %d; mean %.2f (GL %s)\n",
               "histogram", view.name, histogram[0], histogram[1], histogram[2], histogram[3], histogram[4],
               histogram[5], sum / n, platGL_GetRendererName());
        EXPECT_GT(covered, (int)(n * 0.9)) << "the GL frame covers the screen";
        EXPECT_GE(within16 / n, kWithin16);
        EXPECT_GE(within64 / n, kWithin64);
        EXPECT_LE(sum / n, kMeanLimit);
    }
}

} // namespace
