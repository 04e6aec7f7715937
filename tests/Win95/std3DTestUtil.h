// Shared set-up of the Direct3D tests: a 640 x 480 16-bit display mode on
// the full-screen device, the recording 3D device with the devices a test
// describes, std3D started and opened, and readers of what the recorder saw.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "General/stdCore.h"
#include "General/stdPalEffects.h"
#include "Platform/plat3D.h"
#include "Platform/platDisplay.h"
#include "Win95/std3D.h"
#include "Win95/stdDisplay.h"

// A device description: hardware caps with the given texture, shade and
// blend capabilities, limits and z-compare bits.
inline plat3DDeviceInfo std3DTest_Device(uint32_t textureCaps, uint32_t shadeCaps, uint32_t blendCaps,
                                         uint32_t maxVertexCount = 0, uint32_t maxBufferSize = 0,
                                         uint32_t zCompare = 0xFF)
{
    plat3DDeviceInfo d = {};
    d.guid[0] = 1;
    d.name = "test device";
    d.description = "a recording device of the tests";
    d.hardware = {PLAT3D_COLOR_RGB, textureCaps, shadeCaps, blendCaps, zCompare,
                  PLAT3D_DEPTH_16, PLAT3D_DEPTH_16, maxBufferSize, maxVertexCount};
    return d;
}

// Alpha textures and vertex alpha (the recorder's default device).
inline plat3DDeviceInfo std3DTest_AlphaDevice(uint32_t maxVertexCount = 0, uint32_t maxBufferSize = 0)
{
    return std3DTest_Device(PLAT3D_TEXCAPS_PERSPECTIVE | PLAT3D_TEXCAPS_ALPHA | PLAT3D_TEXCAPS_TRANSPARENCY,
                            PLAT3D_SHADECAPS_ALPHAFLATBLEND | PLAT3D_SHADECAPS_ALPHAGOURAUDBLEND,
                            PLAT3D_TBLENDCAPS_MODULATEALPHA, maxVertexCount, maxBufferSize);
}

// Alpha textures without vertex alpha: translucency needs the alpha format.
inline plat3DDeviceInfo std3DTest_NoVertexAlphaDevice()
{
    return std3DTest_Device(PLAT3D_TEXCAPS_PERSPECTIVE | PLAT3D_TEXCAPS_ALPHA, PLAT3D_SHADECAPS_ALPHAFLATBLEND, 0);
}

class std3DFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        static stdPlatformHooks hs;
        stdCore_InitDefaultHooks(&hs);
        stdCore_Startup(&hs);
        plat3D_SetBackend(PLAT3D_BACKEND_RECORD);
        plat3DRecord_Reset();
        platDisplay_SetDriverList(nullptr, 0);
        ASSERT_EQ(stdDisplay_Startup(), 1);
        ASSERT_EQ(stdDisplay_Open(1), 1);
        int mode = -1;
        for (int i = 0; i < stdDisplay_numVideoModes && mode < 0; ++i) {
            const stdVBufferFormat& f = stdDisplay_aVideoModes[i].format;
            if (f.width == 640 && f.height == 480 && f.colorFormat.bpp == 16 && f.colorFormat.greenBits == 6)
                mode = i;
        }
        ASSERT_GE(mode, 0);
        ASSERT_EQ(stdDisplay_SetMode(mode, nullptr, 1), 1);
        stdPalEffects_ResetState(&stdPalEffects_state);
    }

    void TearDown() override
    {
        std3D_Close();
        std3D_Shutdown();
        std3D_SetTextureSizeLimits(1, 1, 256, 256);
        stdPalEffects_ResetState(&stdPalEffects_state);
        stdDisplay_ReleaseAll();
        platDisplay_Shutdown();
        plat3DRecord_Reset();
        plat3D_SetBackend(PLAT3D_BACKEND_AUTO);
    }

    // Starts std3D on the given devices and opens the first with a z-buffer;
    // the recorder's log starts empty after it.
    void Open(const std::vector<plat3DDeviceInfo>& list, int index = 0, int wantZ = 1)
    {
        devices = list;
        plat3DRecord_SetDevices(devices.data(), (int)devices.size());
        ASSERT_EQ(std3D_Startup(), 1);
        ASSERT_EQ(std3D_Open(index, wantZ), 1);
        plat3DRecord_ClearEvents();
    }

    // The recorded events of one kind.
    static std::vector<plat3DRecordEvent> EventsOf(plat3DRecordKind kind)
    {
        std::vector<plat3DRecordEvent> out;
        for (const plat3DRecordEvent& e : plat3DRecord_Events())
            if (e.kind == kind)
                out.push_back(e);
        return out;
    }

    // The events after the process instruction of the last execution, as a
    // compact list: state changes as {state, value}, runs as {0, count}.
    static std::vector<std::pair<uint32_t, uint32_t>> StatesAndRuns()
    {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const plat3DRecordEvent& e : plat3DRecord_Events()) {
            if (e.kind == PLAT3D_REC_EXECUTE)
                out.clear();
            else if (e.kind == PLAT3D_REC_STATE)
                out.push_back({e.a, e.b});
            else if (e.kind == PLAT3D_REC_TRIANGLES)
                out.push_back({0u, e.a});
        }
        return out;
    }

    std::vector<plat3DDeviceInfo> devices;
};
