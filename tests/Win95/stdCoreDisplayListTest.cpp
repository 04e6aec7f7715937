// The display-device list over the headless display and a Direct3D layer
// the test stands in for: which devices get their 3D devices, copies that
// outlive the devices, and a failed 3D start that leaves nothing open.
#include "General/stdCore.h"
#include "General/stdCoreDisplayList.h"
#include "Platform/platDisplay.h"
#include "Win95/stdDisplay.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Fake3D {
    int startups = 0;
    int shutdowns = 0;
    bool fail = false;
    uint8_t records[3][12];
};
Fake3D g3D;

const stdCoreDisplayList3D kFake = {
    [] { return (g3D.startups++, g3D.fail) ? 0 : 1; },
    [] { g3D.shutdowns++; },
    [] { return 3; },
    []() -> const void* { return g3D.records; },
    12,
};

const platDisplayModeDesc kModes[2] = {
    {640, 480, 640, 8, 1, 0, 0, 0, 0},
    {800, 600, 1600, 16, 0, 0xF800, 0x07E0, 0x001F, 0},
};

class stdCoreDisplayListTest : public ::testing::Test {
protected:
    stdPlatformHooks hooks{};
    platDisplayDriverDesc drivers[2]{};
    void SetUp() override
    {
        stdCore_InitDefaultHooks(&hooks);
        stdCore_Startup(&hooks);
        g3D = Fake3D{};
        for (int i = 0; i < 3; i++)
            memset(g3D.records[i], 0x10 + i, sizeof g3D.records[i]);
        drivers[0].name = drivers[0].description = "full screen";
        drivers[0].modes = kModes;
        drivers[0].modeCount = 2;
        drivers[1].name = drivers[1].description = "no modes";
        drivers[1].hasGuid = 1;
        drivers[1].guid[0] = 7;
        platDisplay_SetDriverList(drivers, 2);
        stdCore_SetDisplayList3D(&kFake);
    }
    void TearDown() override
    {
        stdCore_SetDisplayList3D(nullptr);
        platDisplay_SetDriverList(nullptr, 0);
        platDisplay_Shutdown();
    }
};

TEST_F(stdCoreDisplayListTest, FullScreenDevicesWithModesListTheir3DDevices)
{
    stdDisplayDeviceList* list = stdCore_BuildDisplayDeviceList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->numDevices, 3);
    // The windowed device: its modes, no 3D devices.
    const stdDisplayDeviceEntry& window = list->aDevices[0];
    EXPECT_EQ(window.device.caps.bFullScreen, 0);
    EXPECT_GT(window.numModes, 0);
    EXPECT_EQ(window.num3DDevices, 0);
    EXPECT_EQ(window.a3DDevices, nullptr);
    // The full-screen device with modes: copies of its modes and 3D devices.
    const stdDisplayDeviceEntry& full = list->aDevices[1];
    EXPECT_STREQ(full.device.driverName, "full screen");
    ASSERT_EQ(full.numModes, 2);
    EXPECT_EQ(full.aModes[0].format.width, 640);
    ASSERT_EQ(full.num3DDevices, 3);
    memset(g3D.records, 0, sizeof g3D.records);
    const uint8_t* copied = reinterpret_cast<const uint8_t*>(full.a3DDevices);
    EXPECT_EQ(copied[0], 0x10);
    EXPECT_EQ(copied[35], 0x12);
    // A device without modes: the 3D layer is not started for it.
    const stdDisplayDeviceEntry& none = list->aDevices[2];
    EXPECT_EQ(none.numModes, 0);
    EXPECT_EQ(none.num3DDevices, 0);
    EXPECT_EQ(g3D.startups, 1);
    EXPECT_EQ(g3D.shutdowns, 1);
    // Every device was closed again.
    EXPECT_EQ(stdDisplay_bOpen, 0);
    stdCore_FreeDisplayDeviceList(list);
}

TEST_F(stdCoreDisplayListTest, A3DStartThatFailsLeavesNothingOpen)
{
    g3D.fail = true;
    EXPECT_EQ(stdCore_BuildDisplayDeviceList(), nullptr);
    EXPECT_EQ(stdDisplay_bOpen, 0);
    EXPECT_EQ(g3D.startups, 1);
    // The next build starts cleanly.
    g3D.fail = false;
    stdDisplayDeviceList* list = stdCore_BuildDisplayDeviceList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->numDevices, 3);
    stdCore_FreeDisplayDeviceList(list);
}

} // namespace
