// Renderer start-up, open and close with their settings, and the frame
// brackets: counters, frame number, depth clear and the Direct3D hooks.
#include "Render/rendFace.h"
#include "Render/rendModel.h"
#include "rendCoreTestUtil.h"

namespace {

class rendCoreTest : public rendCoreFixture {};

// These counters are reset by rendCoreTest_InstallHooks, so each test that installs the hooks
// starts at zero.
int rendCoreTest_numBegin = 0, rendCoreTest_numEnd = 0, rendCoreTest_numFlush = 0;
int rendCoreTest_BeginScene()
{
    rendCoreTest_numBegin++;
    return 1;
}
int rendCoreTest_EndScene()
{
    rendCoreTest_numEnd++;
    return 1;
}
int rendCoreTest_Flush()
{
    rendCoreTest_numFlush++;
    return 1;
}

void rendCoreTest_InstallHooks()
{
    rendCoreTest_numBegin = rendCoreTest_numEnd = rendCoreTest_numFlush = 0;
    // This replaces the renderer's begin, end and flush hooks in that order.
    rendCore_hardwareHooks = {rendCoreTest_BeginScene, rendCoreTest_EndScene, rendCoreTest_Flush};
}

TEST_F(rendCoreTest, StartupTwiceKeepsTheFirstTable)
{
    stdPlatformHooks* first = rendCore_pPlatform;
    stdPlatformHooks other = *first;
    // A second start-up still returns 1, but the first host table stays in use.
    EXPECT_EQ(rendCore_Startup(&other), 1);
    EXPECT_EQ(rendCore_pPlatform, first);
}

// A host's table may be gone once the renderer is shut down (a level closed
// afterwards still frees its faces): after shut-down the renderer allocates
// and frees through the general library's table, and a new start-up takes
// the new host's table.
int rendCoreTest_hostCalls = 0;
TEST_F(rendCoreTest, ShutdownLetsGoOfTheHostsTable)
{
    stdPlatformHooks* general = stdPlatform_pHS;
    stdPlatformHooks host = *general;
    // The host's alloc and free count their calls and then forward to the general library's table.
    // The lambdas capture nothing, so they convert to plain function pointers.
    host.alloc = [](size_t size) {
        rendCoreTest_hostCalls++;
        return stdPlatform_pHS->alloc(size);
    };
    host.free = [](void* block) {
        rendCoreTest_hostCalls++;
        stdPlatform_pHS->free(block);
    };
    rendCore_Shutdown();
    ASSERT_EQ(rendCore_Startup(&host), 1);
    rendCoreTest_hostCalls = 0;
    rendFace_Free(rendFace_New());
    // A face made and freed while started goes through the host: one alloc and one free.
    EXPECT_EQ(rendCoreTest_hostCalls, 2);

    // After shut-down, neither faces nor canvases may touch the host's table.
    rendCore_Shutdown();
    rendCoreTest_hostCalls = 0;
    rendFace* face = rendFace_New();
    ASSERT_NE(face, nullptr);
    rendFace_Free(face);
    rendCanvas_Free(rendCanvas_New(RENDCANVAS_HAS_RECT, nullptr, nullptr, 0, 0, 0, 0, 0));
    EXPECT_EQ(rendCoreTest_hostCalls, 0);

    // Restarting with the general table shows that a new start-up takes whatever table it is
    // given.
    ASSERT_EQ(rendCore_Startup(general), 1);
    EXPECT_EQ(rendCore_pPlatform, general);
}

TEST_F(rendCoreTest, OpenSetsDefaults)
{
    EXPECT_EQ(rendCore_GetMaxGeometryMode(), 5);
    EXPECT_EQ(rendCore_GetMaxLightingMode(), 5);
    EXPECT_EQ(rendCore_GetMaxTextureMode(), 3);
    EXPECT_EQ(rendCore_GetFlags(), 1);
    EXPECT_EQ(rendCore_GetSortMode(), 0);
    EXPECT_EQ(rendCore_GetSpanBufferMode(), 0);
    EXPECT_EQ(rendCore_GetCullFlags(), 3);
    EXPECT_EQ(rendCore_GetFaceKey(), 0);
    EXPECT_EQ(rendCore_GetRgbLighting(), 0);
    EXPECT_EQ(rendCore_colorEffect.fade, 1.0f);
    EXPECT_EQ(rendCore_colorEffect.tintRed, 0.0f);
}

TEST_F(rendCoreTest, SecondOpenChangesNothing)
{
    rendCore_SetMaxGeometryMode(2);
    rendCore_SetSortMode(2);
    // Opening while already open returns 1 and changes nothing. The hardware switch stays 0 even
    // though 1 was asked for.
    EXPECT_EQ(rendCore_Open(1), 1);
    EXPECT_EQ(rendCore_hardware, 0);
    EXPECT_EQ(rendCore_GetMaxGeometryMode(), 2);
    EXPECT_EQ(rendCore_GetSortMode(), 2);
}

TEST_F(rendCoreTest, OpenAfterCloseResetsAllButZModeAndMipDistances)
{
    const float distances[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    rendCore_SetMipmapDistances(distances);
    rendCore_SetZMode(RENDCORE_Z_TEST_WRITE);
    rendCore_SetMaxGeometryMode(1);
    rendCore_SetMaxLightingMode(0);
    rendCore_SetMaxTextureMode(0);
    rendCore_SetFlags(0x102);
    rendCore_SetCullFlags(0);
    rendCore_SetFaceKey(77);
    rendCore_SetRgbLighting(1);
    rendCore_SetSpanBufferMode(1);
    // The fourth field is the red tint, as the next check shows. The later reset clears it back to
    // fade 1.0 and zero filters.
    stdPalEffect effect = {1, 0, 1, 0.5f, 0.0f, 0.0f, 3, 4, 5, 0.25f};
    rendCore_SetColorEffect(&effect);
    EXPECT_EQ(rendCore_colorEffect.tintRed, 0.5f);
    // One frame is started before closing, so the frame number can be checked after reopening.
    rendCore_StartFrame();
    rendCore_Close();
    EXPECT_EQ(rendCore_GetMaxGeometryMode(), 1); // close resets nothing
    EXPECT_EQ(rendCore_Open(1), 1);
    EXPECT_EQ(rendCore_hardware, 1);
    EXPECT_EQ(rendCore_GetMaxGeometryMode(), 5);
    EXPECT_EQ(rendCore_GetMaxLightingMode(), 5);
    EXPECT_EQ(rendCore_GetMaxTextureMode(), 3);
    EXPECT_EQ(rendCore_GetFlags(), 1);
    EXPECT_EQ(rendCore_GetCullFlags(), 3);
    EXPECT_EQ(rendCore_GetFaceKey(), 0);
    EXPECT_EQ(rendCore_GetRgbLighting(), 0);
    EXPECT_EQ(rendCore_GetSpanBufferMode(), 0);
    EXPECT_EQ(rendCore_colorEffect.fade, 1.0f);
    EXPECT_EQ(rendCore_colorEffect.filterRed, 0);
    EXPECT_EQ(rendCore_GetZMode(), RENDCORE_Z_TEST_WRITE);
    // The Z mode and the mip distances outlive a close/open pair, while every other setting
    // returns to its default.
    EXPECT_EQ(rendCore_mipmapDistances[2], 3.0f);
    EXPECT_EQ(rendCore_frameNumber, 1) << "the frame count runs on, so no thing's stamp is taken for a later frame";
    rendCore_Close();
    // Open(1) switched the hardware flag on, so the renderer is closed and reopened in software
    // mode before the test ends.
    rendCore_Open(0);
}

TEST_F(rendCoreTest, TheFrameCountWrapsPastZero)
{
    // Starting at -1, the next count would be 0. That value is skipped, and the count becomes 1.
    rendCore_frameNumber = -1;
    rendCore_StartFrame();
    EXPECT_EQ(rendCore_frameNumber, 1) << "0 is the stamp of a thing never built";
}

TEST_F(rendCoreTest, StartFrameClearsCountersAndCountsFrames)
{
    rendDrawList_facesDrawn = 12;
    rendModel_numDrawn = 5;
    rendCore_StartFrame();
    rendCore_StartFrame();
    EXPECT_EQ(rendCore_frameNumber, 2);
    EXPECT_EQ(rendDrawList_facesDrawn, 0);
    EXPECT_EQ(rendModel_numDrawn, 0);
    // Each frame start resets the scanline face count once, so two frames record two calls.
    EXPECT_EQ(rendTest_CallsStartingWith("rendScanline_ResetFaceCount").size(), 2u);
}

TEST_F(rendCoreTest, SceneHooksOnlyWithTheHardwareSwitch)
{
    rendCoreTest_InstallHooks();
    rendCore_StartFrame();
    rendCore_EndFrame();
    EXPECT_EQ(rendCoreTest_numBegin, 0);
    EXPECT_EQ(rendCoreTest_numEnd, 0);

    // With hardware on, the frame start calls begin once. Both rendCore_EndFrame and
    // rendDrawList_EndScene call end, which gives two.
    rendCore_hardware = 1;
    rendCore_StartFrame();
    rendCore_EndFrame();
    rendDrawList_EndScene();
    rendCore_hardware = 0;
    EXPECT_EQ(rendCoreTest_numBegin, 1);
    EXPECT_EQ(rendCoreTest_numEnd, 2);
}

TEST_F(rendCoreTest, HardwareSwitchWithoutTheDirect3DSideDrawsNothing)
{
    rendCore_hardware = 1;
    rendCore_StartFrame(); // no hooks installed: nothing to call
    rendDrawFace* face = rendDrawList_NewFace();
    ASSERT_NE(face, nullptr);
    face->aVertices[0] = {0, 0, 1};
    face->aVertices[1] = {10, 0, 1};
    face->aVertices[2] = {0, 10, 1};
    // The face is queued and counted as drawn, but with no Direct3D hooks, nothing reaches the
    // rasteriser. The list is still emptied.
    ASSERT_EQ(rendDrawList_AddFace(0, 3, 1), 1);
    rendCore_EndFrame();
    rendCore_hardware = 0;
    EXPECT_EQ(rendDrawList_numFaces, 0);
    EXPECT_EQ(rendDrawList_facesDrawn, 1);
    EXPECT_TRUE(rendTest_CallsStartingWith("rendRaster").empty());
}

// The depth clear at frame start happens only with render flag 0x100 and the
// canvas's own clear flag, and then only inside a given rectangle.
TEST_F(rendCoreTest, FrameStartDepthClear)
{
    // With canvas flag 0x1 the clear stays inside the canvas rectangle, which is inclusive of 8,4
    // and 39,29. With 0x2 alone the clear covers the whole buffer, and flag 0x2 asks for the clear
    // in the first place.
    MakeView(64, 48, 8, true);
    const struct {
        int renderFlags;
        int canvasFlags;
        bool wantInsideCleared;
        bool wantOutsideCleared;
    } rows[] = {
        {0x001, 0x3, false, false}, // render flag 0x100 clear
        {0x101, 0x1, false, false}, // canvas does not ask
        {0x101, 0x3, true, false},  // its rectangle only
        {0x101, 0x2, true, true},   // no rectangle: the whole buffer
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "flags " << r.renderFlags << " canvas " << r.canvasFlags);
        // The buffer is refilled with 0x1234 before each row, so a 0 can only come from this
        // frame's clear.
        stdDisplay_VBufferFill(zBuffer, 0x1234, nullptr);
        rendCanvas_Init(canvas, r.canvasFlags, colorBuffer, zBuffer, 8, 4, 39, 29, 6);
        rendCore_SetFlags(r.renderFlags);
        rendCore_StartFrame();
        const uint16_t* z = reinterpret_cast<const uint16_t*>(zBuffer->pixels);
        const int pitch = zBuffer->format.pitchInPixels;
        EXPECT_EQ(z[10 * pitch + 20] == 0, r.wantInsideCleared);
        EXPECT_EQ(z[4 * pitch + 8] == 0, r.wantInsideCleared);
        EXPECT_EQ(z[29 * pitch + 39] == 0, r.wantInsideCleared);
        // Points 50,40 and 8,3 lie outside the rectangle: one past its far corner and one row
        // above its top edge.
        EXPECT_EQ(z[40 * pitch + 50] == 0, r.wantOutsideCleared);
        EXPECT_EQ(z[3 * pitch + 8] == 0, r.wantOutsideCleared);
    }
}

} // namespace
