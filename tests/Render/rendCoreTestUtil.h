// Shared set-up of the renderer core tests: the hook table, a started and
// freshly opened renderer, memory colour and depth buffers, a canvas and a
// current perspective camera looking along +y from the origin.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "General/stdCore.h"
#include "Render/rendCamera.h"
#include "Render/rendCanvas.h"
#include "Render/rendColormap.h"
#include "Render/rendCore.h"
#include "Render/rendDrawList.h"
#include "Render/rendMatrix.h"
#include "Win95/stdDisplay.h"
#include "rendRasterStubsRecord.h"

inline tVBuffer* rendTest_NewBuffer(int width, int height, int bpp)
{
    stdVBufferFormat format = {};
    format.width = width;
    format.height = height;
    format.colorFormat = bpp == 8 ? stdColor_cfIndexed8 : stdColor_cfRGB565;
    return stdDisplay_VBufferNew(&format, 0, 0, nullptr);
}

// Names of the noted calls whose name starts with prefix, in order.
inline std::vector<std::string> rendTest_CallsStartingWith(const char* prefix)
{
    std::vector<std::string> names;
    for (int i = 0; i < rendRasterStubs_NumCalls(); i++) {
        const std::string name = rendRasterStubs_CallHead(i);
        if (name.rfind(prefix, 0) == 0)
            names.push_back(name);
    }
    return names;
}

class rendCoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        static stdPlatformHooks hs;
        stdCore_InitDefaultHooks(&hs);
        stdCore_Startup(&hs);
        rendCore_Startup(&hs);
        rendCore_Close();
        rendCore_Open(0);
        rendCore_frameNumber = 0; // an open keeps the count running; each test counts its own frames
        rendCore_SetZMode(RENDCORE_Z_NONE);
        rendCore_hardwareHooks = {nullptr, nullptr, nullptr};
        rendColormap_pCurrent = nullptr;
        rendDrawList_Reset();
        rendRasterStubs_ClearCalls();
    }

    void TearDown() override
    {
        if (camera) {
            if (rendCamera_pCurrent == camera)
                rendCamera_pCurrent = nullptr;
            rendCamera_Free(camera);
        }
        rendCanvas_Free(canvas);
        if (colorBuffer)
            stdDisplay_VBufferFree(colorBuffer);
        if (zBuffer)
            stdDisplay_VBufferFree(zBuffer);
        rendCore_hardwareHooks = {nullptr, nullptr, nullptr};
        rendDrawList_Reset();
    }

    // A width x height canvas over fresh buffers and a current camera on it.
    void MakeView(int width, int height, int bpp = 8, bool withZ = false)
    {
        colorBuffer = rendTest_NewBuffer(width, height, bpp);
        ASSERT_NE(colorBuffer, nullptr);
        if (withZ) {
            zBuffer = rendTest_NewBuffer(width, height, 16);
            ASSERT_NE(zBuffer, nullptr);
        }
        canvas = rendCanvas_New(0, colorBuffer, zBuffer, 0, 0, 0, 0, 6);
        ASSERT_NE(canvas, nullptr);
        camera = rendCamera_New(90.0f, 0, 1.0f, 1000.0f, 1.0f);
        ASSERT_NE(camera, nullptr);
        rendCamera_SetCanvas(camera, canvas);
        rendCamera_SetCurrent(camera);
        rendCamera_SetEyeMatrix(&rendMatrix_identity34);
    }

    uint8_t Pixel8(int x, int y) const { return colorBuffer->pixels[y * colorBuffer->format.pitch + x]; }

    tVBuffer* colorBuffer = nullptr;
    tVBuffer* zBuffer = nullptr;
    rendCanvas* canvas = nullptr;
    rendCamera* camera = nullptr;
};
