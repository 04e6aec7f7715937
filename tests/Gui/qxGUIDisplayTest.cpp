// Display settings at start-up over device lists the tests build: stored
// GUIDs found, the software renderer's GUID, stale and missing GUIDs, the
// low-resolution install, a desktop without an 8-bit mode, both passes of
// the hardware search, stored values out of range, the view-size table, and
// the values written at shut-down.
#include "Gui/qxGUIDisplay.h"
#include "Platform/plat3D.h"
#include "qxGUITestSupport.h"

#include <cstring>

namespace {

using namespace guiTest;

struct ModeSpec {
    int width, height, bpp;
};

// Only the first byte of the display GUID is given; the rest stays zero.
struct DeviceSpec {
    stdDisplayDeviceCaps caps;
    uint8_t guid;
    std::vector<ModeSpec> modes;
    std::vector<qxGUIDisplay3DCaps> devices3D;
};

// BuildList reads this vector, so a test edits it and then calls Restart to have start-up see the
// change.
std::vector<DeviceSpec> g_devices;

// This record meets each requirement the hardware search is tested against below: hardware,
// perspective, a z-buffer, 16-bit rendering and z-compare bit 0x10. Alpha textures are optional,
// to steer the search's first pass.
qxGUIDisplay3DCaps Hardware3D(uint8_t guid, bool alpha)
{
    qxGUIDisplay3DCaps d {};
    d.bHardware = d.bPerspective = d.bZBuffer = 1;
    d.bAlphaTextures = alpha;
    d.renderDepths = 0x10 | 0x8; // 16 and 8 bits per pixel
    d.zCompare = 0x10 | 0x1;
    d.guid[0] = guid;
    return d;
}

// The software record is the hardware one with bHardware cleared; alpha stays on.
qxGUIDisplay3DCaps Software3D(uint8_t guid)
{
    qxGUIDisplay3DCaps d = Hardware3D(guid, true);
    d.bHardware = 0;
    return d;
}

// 0 the windowed device, 1 the primary full-screen driver (a software and a
// hardware 3D device without alpha), 2 an add-on card (hardware with alpha).
std::vector<DeviceSpec> StandardDevices()
{
    // Devices 0 and 1 keep a GUID whose first byte is 0, and device 2 uses 0x22. The 3D GUIDs are
    // 0xA0 and 0xA1 on device 1 and 0xB2 on device 2.
    return {
        {{0, 0, 0, 1, 0}, 0, {{320, 200, 8}, {640, 480, 8}}, {}},
        {{1, 0, 1, 1, 1}, 0, {{320, 200, 8}, {640, 480, 8}, {640, 480, 16}}, {Software3D(0xA0), Hardware3D(0xA1, false)}},
        {{1, 1, 1, 0, 1}, 0x22, {{640, 480, 16}, {640, 480, 8}}, {Hardware3D(0xB2, true)}},
    };
}

void* Alloc(size_t bytes)
{
    // A request for zero bytes becomes one byte, so an empty mode or device list still gets a
    // block. The memory is zeroed so any field not set reads as 0.
    void* p = stdPlatform_pHS->alloc(bytes ? bytes : 1);
    memset(p, 0, bytes ? bytes : 1);
    return p;
}

// The list of g_devices; the display module's own table mirrors it, as the
// real list is taken from it.
stdDisplayDeviceList* BuildList()
{
    auto* list = static_cast<stdDisplayDeviceList*>(Alloc(sizeof(stdDisplayDeviceList)));
    list->numDevices = (int32_t)g_devices.size();
    list->aDevices = static_cast<stdDisplayDeviceEntry*>(Alloc(sizeof(stdDisplayDeviceEntry) * g_devices.size()));
    // The module's own device count and table are kept equal to the list, so both sources describe
    // the same devices.
    stdDisplay_numDevices = list->numDevices;
    for (size_t i = 0; i < g_devices.size(); i++) {
        const DeviceSpec& spec = g_devices[i];
        stdDisplayDeviceEntry& e = list->aDevices[i];
        e.device.caps = spec.caps;
        e.device.guid[0] = spec.guid;
        // This description is what the Advanced screen shows after its tag, as in "[HW:3D] device
        // 1".
        snprintf(e.device.description, sizeof e.device.description, "device %zu", i);
        stdDisplay_aDisplayDevices[i] = e.device;
        e.numModes = (int32_t)spec.modes.size();
        e.aModes = static_cast<stdVideoMode*>(Alloc(sizeof(stdVideoMode) * spec.modes.size()));
        for (size_t m = 0; m < spec.modes.size(); m++) {
            stdVBufferFormat& f = e.aModes[m].format;
            f.width = spec.modes[m].width;
            f.height = spec.modes[m].height;
            f.colorFormat.bpp = spec.modes[m].bpp;
            // Only 8-bit modes get colour mode 0; every other depth gets 1.
            f.colorFormat.colorMode = spec.modes[m].bpp == 8 ? 0 : 1;
        }
        e.num3DDevices = (int32_t)spec.devices3D.size();
        // An entry with no 3D records keeps its zeroed, null a3DDevices pointer.
        if (e.num3DDevices) {
            auto* records = static_cast<qxGUIDisplay3DCaps*>(Alloc(sizeof(qxGUIDisplay3DCaps) * spec.devices3D.size()));
            std::copy(spec.devices3D.begin(), spec.devices3D.end(), records);
            // The caps records are stored behind the std3DDevice pointer type, and Read3D casts
            // them back. Both ends must use the same record type.
            e.a3DDevices = reinterpret_cast<std3DDevice*>(records);
        }
    }
    return list;
}

// It returns 0 for a null entry or an index outside 0 to num3DDevices - 1, and otherwise copies
// that record and returns 1.
int Read3D(const stdDisplayDeviceEntry* entry, int index, qxGUIDisplay3DCaps* out)
{
    if (!entry || index < 0 || index >= entry->num3DDevices)
        return 0;
    *out = reinterpret_cast<const qxGUIDisplay3DCaps*>(entry->a3DDevices)[index];
    return 1;
}

class QxGuiDisplayTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        g_devices = StandardDevices();
        // With both hooks installed, start-up builds its device list from g_devices and reads the
        // test's 3D records.
        qxGUIDisplay_SetListBuilder(BuildList);
        qxGUIDisplay_Set3DReader(Read3D);
    }
    void TearDown() override
    {
        // Shutting down only when a list exists avoids shutting down a module whose start-up never
        // ran or failed.
        if (qxGUIDisplay_state.list)
            qxGUIDisplay_Shutdown();
        qxGUIDisplay_SetListBuilder(nullptr);
        qxGUIDisplay_Set3DReader(nullptr);
        GuiFixture::TearDown();
    }
    // The display GUID gets only its first byte, with the other fifteen zero. guid3D must point to
    // 16 bytes.
    static void StoreGuids(uint8_t display, const uint8_t* guid3D)
    {
        uint8_t guid[16] = {display};
        stdRegistry_SetBinary("displayDeviceGUID", guid, 16);
        stdRegistry_SetBinary("3DDeviceGUID", guid3D, 16);
    }
    // The old list is freed directly instead of through qxGUIDisplay_Shutdown, which writes the
    // settings to the registry and would overwrite the values the test just stored. Defaults are
    // reset so start-up reads only what is stored.
    static void Restart()
    {
        if (qxGUIDisplay_state.list) {
            stdCore_FreeDisplayDeviceList(qxGUIDisplay_state.list);
            qxGUIDisplay_state.list = nullptr;
        }
        qxMain_SetDefaults();
        ASSERT_EQ(qxGUIDisplay_Startup(), 1);
    }
};

TEST_F(QxGuiDisplayTest, StoredGuidsChooseTheDeviceAndThe3DDevice)
{
    // 0xB2 names the add-on card's 3D device, and 0x99 names no device.
    const uint8_t b2[16] = {0xB2};
    const uint8_t stale[16] = {0x99};
    const struct {
        const char* name;
        bool stored;
        uint8_t display;
        const uint8_t* guid3D;
        int device, device3D;
        bool software;
        int accel; // the stored "b3DAccel" is 1: kept when both GUIDs name devices
    } cases[] = {
        {"none stored", false, 0, nullptr, 1, QXGUIDISPLAY_SOFTWARE_3D, true, 0},
        {"both found", true, 0x22, b2, 2, 0, false, 1},
        {"the software renderer", true, 0x22, qxGUIDisplay_aSoftwareGuid, 2, QXGUIDISPLAY_SOFTWARE_3D, true, 1},
        {"a stale display GUID", true, 0x99, b2, 1, QXGUIDISPLAY_SOFTWARE_3D, true, 0},
        {"a stale 3D GUID", true, 0x22, stale, 1, QXGUIDISPLAY_SOFTWARE_3D, true, 0},
        {"the primary driver's null GUID", true, 0, qxGUIDisplay_aSoftwareGuid, 1, QXGUIDISPLAY_SOFTWARE_3D, true, 1},
    };
    for (const auto& c : cases) {
        // Each case gets its own settings file, and the registry is reopened on it, so values
        // stored by an earlier case cannot reach this one.
        platSettings_SetPath((root + "/" + c.name + ".ini").c_str());
        stdRegistry_Close();
        ASSERT_TRUE(stdRegistry_Open(HKEY_LOCAL_MACHINE, "Software\\Test\\Gui", "1"));
        if (c.stored) {
            StoreGuids(c.display, c.guid3D);
            stdRegistry_SetBool("b3DAccel", 1);
        }
        Restart();
        const qxDisplaySettings& s = qxMain_displaySettings;
        EXPECT_EQ(s.displayDevice, c.device) << c.name;
        EXPECT_EQ(s.device3D, c.device3D) << c.name;
        // The stored display GUID must be the chosen device's own GUID, checked by its first byte.
        EXPECT_EQ(s.displayGuid[0], g_devices[c.device].guid) << c.name;
        EXPECT_EQ(memcmp(s.guid3D, qxGUIDisplay_aSoftwareGuid, 16) == 0, c.software) << c.name;
        EXPECT_EQ(s.b3DAccel, c.accel) << c.name;
    }
}

// In the first pass, only the add-on card's 3D device (device 2, record 0) has alpha textures, so
// the search picks it.
TEST_F(QxGuiDisplayTest, TheHardwareSearchTakesAddOnCardsWithAlphaFirstThenAnyDevice)
{
    Restart();
    EXPECT_EQ(qxGUIDisplay_state.bHardware3D, 1);
    EXPECT_EQ(qxGUIDisplay_state.hardwareDevice, 2);
    EXPECT_EQ(qxGUIDisplay_state.hardware3DDevice, 0);

    // Without alpha, the second pass takes device 1's record 1, the first hardware record meeting
    // the other requirements; record 0 there is software.
    g_devices[2].devices3D[0].bAlphaTextures = 0; // the add-on card fails the first pass
    Restart();
    EXPECT_EQ(qxGUIDisplay_state.hardwareDevice, 1) << "second pass: the first device meeting the rest";
    EXPECT_EQ(qxGUIDisplay_state.hardware3DDevice, 1);

    const struct {
        const char* fault;
        void (*spoil)(qxGUIDisplay3DCaps*);
    } faults[] = {
        {"no perspective", [](qxGUIDisplay3DCaps* d) { d->bPerspective = 0; }},
        {"no z-buffer", [](qxGUIDisplay3DCaps* d) { d->bZBuffer = 0; }},
        {"no 16-bit rendering", [](qxGUIDisplay3DCaps* d) { d->renderDepths = 0x8 | 0x4; }},
        {"no z-compare 0x10", [](qxGUIDisplay3DCaps* d) { d->zCompare = 0x1; }},
    };
    // Each fault spoils both hardware records while the software record stays intact. The search
    // then finds no hardware, and the stored acceleration flag of 1 is turned off.
    for (const auto& f : faults) {
        g_devices = StandardDevices();
        f.spoil(&g_devices[1].devices3D[1]);
        f.spoil(&g_devices[2].devices3D[0]);
        stdRegistry_SetBool("b3DAccel", 1);
        Restart();
        EXPECT_EQ(qxGUIDisplay_state.bHardware3D, 0) << f.fault;
        EXPECT_EQ(qxMain_displaySettings.b3DAccel, 0) << f.fault << ": no hardware, no acceleration";
    }
}

TEST_F(QxGuiDisplayTest, TheDefaultModeFollowsTheInstallAndStoredValuesOutOfRangeAreReplaced)
{
    Restart();
    // Device 1's mode list is 320x200x8, 640x480x8 and 640x480x16, so index 1 is the
    // high-resolution 8-bit mode.
    EXPECT_EQ(qxGUIDisplay_state.defaultDevice, 1);
    EXPECT_EQ(qxGUIDisplay_state.defaultMode, 1) << "640 x 480 x 8";
    EXPECT_EQ(qxMain_displaySettings.displayMode, 1);
    stdRegistry_SetInt("bHighResGraphicsInstall", 0);
    Restart();
    EXPECT_EQ(qxGUIDisplay_state.defaultMode, 0) << "320 x 200 x 8";
    // The high-resolution install is restored so the range cases below start from mode 1 as their
    // default.
    stdRegistry_SetInt("bHighResGraphicsInstall", 1);

    // Device 1 has modes 0 to 2 with default 1, view sizes run 0 to 10 with default 5, and gamma
    // runs 0 to 9 with default 0. Values at either end are kept, and anything outside is replaced
    // by its default.
    const struct {
        int mode, viewSize, gamma;
        int wantMode, wantViewSize, wantGamma;
    } cases[] = {
        {2, 2, 4, 2, 2, 4},  // in range: kept
        {3, 11, 10, 1, 5, 0}, // past the ends
        {-1, -1, -1, 1, 5, 0},
        {99, 10, 9, 1, 10, 9},
    };
    for (const auto& c : cases) {
        stdRegistry_SetInt("displayMode", c.mode);
        stdRegistry_SetInt("viewSize", c.viewSize);
        stdRegistry_SetInt("gammaLevel", c.gamma);
        Restart();
        EXPECT_EQ(qxMain_displaySettings.displayMode, c.wantMode) << c.mode;
        EXPECT_EQ(qxMain_displaySettings.viewSize, c.wantViewSize) << c.viewSize;
        EXPECT_EQ(qxMain_displaySettings.gammaLevel, c.wantGamma) << c.gamma;
    }
}

TEST_F(QxGuiDisplayTest, ViewSizesForTheSelectedMode)
{
    Restart();
    const qxViewSize* v = qxMain_displaySettings.aViewSizes;
    // At 640x480 the smallest view is 160x120, centred at x = 320, and the largest view is the
    // full 640 width.
    EXPECT_EQ(v[0].width, 160);
    EXPECT_EQ(v[0].height, 120);
    EXPECT_FLOAT_EQ(v[0].centerX, 320.0f);
    EXPECT_FLOAT_EQ(v[5].centerY, 172.8f);
    EXPECT_FLOAT_EQ(v[6].centerY, 240.0f);
    EXPECT_EQ(v[10].width, 640);
    qxMain_displaySettings.displayMode = 0; // 320 x 200
    // Changing the mode does not recompute the table by itself, so the call is needed before the
    // new heights can be read.
    qxGUIDisplay_UpdateViewSizes();
    EXPECT_EQ(v[2].height, 88) << "87.5 rounds up";
    EXPECT_EQ(v[1].height, 69) << "68.75";
    EXPECT_EQ(v[3].height, 106) << "106.25";
    EXPECT_EQ(v[5].width, 230);
}

TEST_F(QxGuiDisplayTest, ShutDownWritesEveryValue)
{
    Restart();
    qxDisplaySettings& s = qxMain_displaySettings;
    s.displayGuid[0] = 0x22;
    s.guid3D[0] = 0xB2;
    s.displayMode = 2;
    s.b3DAccel = 1;
    s.gammaLevel = 6;
    s.bRGBVertex = 0;
    s.minTextureDimension = 32;
    s.viewSize = 9;
    s.bNoPageFlip = 1;
    s.bSysBackbuffer = 1;
    // Shut-down writes the settings and releases the device list, leaving the pointer null.
    qxGUIDisplay_Shutdown();
    EXPECT_EQ(qxGUIDisplay_state.list, nullptr);
    uint8_t guid[16] = {};
    ASSERT_EQ(stdRegistry_GetBinary("displayDeviceGUID", guid, 16), 1);
    EXPECT_EQ(guid[0], 0x22);
    ASSERT_EQ(stdRegistry_GetBinary("3DDeviceGUID", guid, 16), 1);
    EXPECT_EQ(guid[0], 0xB2);
    EXPECT_EQ(stdRegistry_GetInt("displayMode", -1), 2);
    EXPECT_EQ(stdRegistry_GetBool("b3DAccel", -1), 1);
    EXPECT_EQ(stdRegistry_GetInt("gammaLevel", -1), 6);
    EXPECT_EQ(stdRegistry_GetBool("bRGBVertex", -1), 0);
    EXPECT_EQ(stdRegistry_GetInt("minTextureDimension", -1), 32);
    EXPECT_EQ(stdRegistry_GetInt("viewSize", -1), 9);
    EXPECT_EQ(stdRegistry_GetBool("bNoPageFlip", -1), 1);
    EXPECT_EQ(stdRegistry_GetBool("bSysBackbuffer", -1), 1);
}

TEST_F(QxGuiDisplayTest, ADesktopWithoutAnEightBitModeEndsTheProgram)
{
    // Every device offers only a 16-bit mode, so no device can show the 8-bit menus.
    for (DeviceSpec& d : g_devices)
        d.modes = {{640, 480, 16}};
    // EXPECT_EXIT runs start-up in a child process, which must show the error box and exit with
    // code 1. The brackets and the bar are escaped in the pattern.
    EXPECT_EXIT(qxGUIDisplay_Startup(), ::testing::ExitedWithCode(1), "BOX\\[Error\\|This program needs a desktop");
}

TEST_F(QxGuiDisplayTest, TheStandInsOwnDevicesStartWithoutAFatalBox)
{
    // With both hooks cleared, the module builds its list and reads 3D records without the test's
    // devices. The low-resolution install makes 320x200x8 the default mode.
    qxGUIDisplay_SetListBuilder(nullptr);
    qxGUIDisplay_Set3DReader(nullptr);
    stdRegistry_SetInt("bHighResGraphicsInstall", 0);
    Restart();
    ASSERT_NE(qxGUIDisplay_state.list, nullptr);
    const stdDisplayDeviceEntry& e = qxGUIDisplay_state.list->aDevices[qxGUIDisplay_state.defaultDevice];
    EXPECT_EQ(e.device.caps.bFullScreen, 1);
    const stdVBufferFormat& mode = e.aModes[qxGUIDisplay_state.defaultMode].format;
    EXPECT_EQ(mode.width, 320);
    EXPECT_EQ(mode.height, 200);
    EXPECT_EQ(mode.colorFormat.bpp, 8);
    // The stand-in's 3D device (the recorder when headless) passes the
    // hardware search on the full-screen display.
    EXPECT_EQ(e.num3DDevices, 1);
    EXPECT_EQ(qxGUIDisplay_state.bHardware3D, 1);
    EXPECT_EQ(qxGUIDisplay_state.hardwareDevice, qxGUIDisplay_state.defaultDevice);
}

TEST_F(QxGuiDisplayTest, WhenThe3DLayerCannotListDevicesTheDisplaysAreListedWithoutThem)
{
    qxGUIDisplay_SetListBuilder(nullptr);
    qxGUIDisplay_Set3DReader(nullptr);
    static const plat3DDeviceInfo none[1] = {};
    // An empty device table makes the 3D layer list nothing. The table is reset after start-up so
    // later tests get the layer's usual devices.
    plat3DRecord_SetDevices(none, 0);
    Restart();
    plat3DRecord_Reset();
    ASSERT_NE(qxGUIDisplay_state.list, nullptr);
    EXPECT_TRUE(Logged("No 3D devices could be listed"));
    // The displays are still listed with their modes, only without 3D devices, so no hardware is
    // found.
    EXPECT_GT(qxGUIDisplay_state.list->aDevices[qxGUIDisplay_state.defaultDevice].numModes, 0);
    EXPECT_EQ(qxGUIDisplay_state.bHardware3D, 0);
}

} // namespace

namespace {

using namespace guiTest;

// The Display tab over the standard devices, in menu mode.
class QxGuiDisplayShowTest : public QxGuiDisplayTest {
protected:
    // Restart runs again so start-up uses this fixture's device list, and menu mode must be
    // entered before the tab's menu can run.
    void SetUp() override
    {
        QxGuiDisplayTest::SetUp();
        if (HasFatalFailure())
            return;
        Restart();
        ASSERT_EQ(qxGUI_EnterMenuMode(qxGUI_aBitmaps[QXGUI_BM_MAIN]->palette), 1);
    }
    // Rows are read until an item with null text; an element with no items gives an empty vector.
    static std::vector<std::u16string> Rows(const stdMenuElement& list)
    {
        std::vector<std::u16string> rows;
        for (int i = 0; list.items && list.items[i].text; i++)
            rows.push_back(list.items[i].text);
        return rows;
    }
    static stdMenuElement& El(int index) { return qxGUIDisplay_menu.elements[index]; }
    static stdMenuElement& Adv(int index) { return qxGUIDisplay_advancedMenu.elements[index]; }
};

// These globals let the capture-less step lambdas hand their readings back to the test body.
std::vector<std::u16string> g_rows;
int g_visible;

TEST_F(QxGuiDisplayShowTest, WithoutHardwareTheBoxIsHiddenAndOnly8BitModesAreListed)
{
    // Without any 3D records, no hardware device can be found.
    g_devices[1].devices3D.clear();
    g_devices[2].devices3D.clear();
    Restart();
    ASSERT_EQ(qxGUIDisplay_state.bHardware3D, 0);
    Script({[] {
        g_rows = Rows(El(9));
        // Element 9 is the mode list and element 7 is the acceleration box, which stays hidden
        // when there is no hardware.
        g_visible = El(7).visible;
        Press(SC_ESCAPE);
    }});
    EXPECT_EQ(qxGUIDisplay_Show(), -1);
    EXPECT_EQ(g_visible, 0);
    // Only device 1's two 8-bit modes are listed; its 16-bit mode is left out. Each row keeps its
    // trailing space.
    EXPECT_EQ(g_rows, (std::vector<std::u16string> {u"320x200 8bpp ", u"640x480 8bpp "}));
}

TEST_F(QxGuiDisplayShowTest, SwitchingAccelerationOnListsOnly16BitModesAndTakesTheFirst)
{
    qxMain_displaySettings.displayMode = 1;
    // The first step clicks at (80, 160), which this test expects to switch acceleration on. The
    // second step reads the mode list and the RGB-vertex box, element 21, and then confirms with
    // Return.
    Script({[] { ClickAt(80, 160); },
            [] {
                g_rows = Rows(El(9));
                g_visible = El(21).visible;
                Press(SC_RETURN);
            }});
    EXPECT_EQ(qxGUIDisplay_Show(), 1);
    EXPECT_EQ(g_rows, (std::vector<std::u16string> {u"640x480 16bpp "}));
    EXPECT_EQ(g_visible, 1) << "the RGB-vertex box comes with acceleration";
    const qxDisplaySettings& s = qxMain_displaySettings;
    EXPECT_EQ(s.b3DAccel, 1);
    EXPECT_EQ(s.displayDevice, 2);
    EXPECT_EQ(s.device3D, 0);
    // The add-on card offers a single 16-bit mode, and that mode is index 0 in its own list.
    EXPECT_EQ(s.displayMode, 0) << "the add-on card's 16-bit mode";
    EXPECT_EQ(s.displayGuid[0], 0x22);
    EXPECT_EQ(s.guid3D[0], 0xB2);
}

TEST_F(QxGuiDisplayShowTest, OkStoresTheTabsValues)
{
    Script({[] {
        // Elements 11, 15, 20, 9 and 19 carry gamma, view size, the system back-buffer flag, the
        // mode and the minimum texture size, as the checks below read them back.
        El(11).value = 7;
        El(15).value = 3;
        El(20).value = 1;
        El(9).value = 0; // 320x200
        const std::u16string text = u"64";
        std::copy(text.begin(), text.end() + 1, El(19).buffer);
        Press(SC_RETURN);
    }});
    EXPECT_EQ(qxGUIDisplay_Show(), 1);
    const qxDisplaySettings& s = qxMain_displaySettings;
    EXPECT_EQ(s.gammaLevel, 7);
    EXPECT_EQ(s.viewSize, 3);
    EXPECT_EQ(s.bSysBackbuffer, 1);
    EXPECT_EQ(s.displayMode, 0);
    EXPECT_EQ(s.minTextureDimension, 64);
    // The largest view is 320 wide after OK, so OK recomputed the view table for the new mode.
    EXPECT_EQ(s.aViewSizes[10].width, 320) << "the view sizes follow the mode";
}

// 64 when wrapped to 32 bits: the typed size is no number and the old one stays.
TEST_F(QxGuiDisplayShowTest, AMinimumTextureSizePastThirtyTwoBitsKeepsTheOldOne)
{
    // A starting value of 16 differs from the wrapped 64, so the check can tell the two apart.
    qxMain_displaySettings.minTextureDimension = 16;
    Script({[] {
        const std::u16string text = u"4294967360";
        std::copy(text.begin(), text.end() + 1, El(19).buffer);
        Press(SC_RETURN);
    }});
    EXPECT_EQ(qxGUIDisplay_Show(), 1);
    EXPECT_EQ(qxMain_displaySettings.minTextureDimension, 16);
}

TEST_F(QxGuiDisplayShowTest, CancelRestoresEverySettingEvenTheAdvancedScreens)
{
    // Setting displayConfig makes the Advanced button reachable, and the click at (300, 450) opens
    // the Advanced screen.
    qxMain_devOptions.displayConfig = 1;
    const qxDisplaySettings before = qxMain_displaySettings;
    static std::u16string selected3D;
    Script({[] { ClickAt(300, 450); }, // Advanced
            [] {
                // The value of element 6 is the selected row of the 3D list, so its text names the
                // current 3D device.
                selected3D = Rows(Adv(6)).at(Adv(6).value);
                Adv(12).value = 0; // vertices
                Adv(7).value = 1;  // clear display
                Press(SC_RETURN);
            },
            [] {
                // Back on the tab, the Advanced screen's OK has already applied its values. Only
                // the tab's Escape must undo them.
                EXPECT_EQ(qxMain_displaySettings.geometryMode, 1);
                EXPECT_EQ(qxMain_displaySettings.bClearDisplay, 1);
                Press(SC_ESCAPE);
            }});
    EXPECT_EQ(qxGUIDisplay_Show(), -1);
    EXPECT_EQ(selected3D, u"[SW] Pixolver I") << "the software renderer is the current 3D device";
    // The whole settings record must match the copy byte for byte, including the fields changed on
    // the Advanced screen.
    EXPECT_EQ(memcmp(&qxMain_displaySettings, &before, sizeof before), 0);
    EXPECT_EQ(g_exhausted, 0);
}

TEST_F(QxGuiDisplayShowTest, TheAdvancedScreenListsDevicesAndTheSoftwareRendererFirst)
{
    for (int flag : {0, 1}) {
        qxMain_devOptions = {};
        (flag ? qxMain_devOptions.devMode : qxMain_devOptions.displayConfig) = 1;
        static std::vector<std::u16string> devices, devices3D;
        static int deviceRow, row3D, advancedShown;
        devices.clear();
        Script({[] {
                    advancedShown = El(22).visible;
                    ClickAt(300, 450);
                },
                [] {
                    devices = Rows(Adv(4));
                    devices3D = Rows(Adv(6));
                    deviceRow = Adv(4).value;
                    row3D = Adv(6).value;
                    Press(SC_ESCAPE);
                },
                [] { Press(SC_ESCAPE); }});
        EXPECT_EQ(qxGUIDisplay_Show(), -1);
        EXPECT_EQ(advancedShown, 1) << (flag ? "-devMode" : "-displayConfig");
        // Device 0 has no 3D records and is tagged as non-3D. The 3D list starts with the software
        // renderer, then device 1's two records, whose descriptions are empty because Hardware3D
        // zeroes them.
        EXPECT_EQ(devices, (std::vector<std::u16string> {u"[SW:Non-3D] device 0", u"[HW:3D] device 1",
                                                          u"[HW:3D] device 2"}));
        EXPECT_EQ(devices3D, (std::vector<std::u16string> {u"[SW] Pixolver I", u"[SW] ", u"[HW] "}));
        EXPECT_EQ(deviceRow, qxMain_displaySettings.displayDevice);
        EXPECT_EQ(row3D, 0) << "the software renderer's GUID selects its row";
        // The script is cleared between passes so the next pass starts with only its own steps.
        ResetScript();
    }
}

TEST_F(QxGuiDisplayShowTest, AWindowClosedOnTheAdvancedScreenEndsTheTabWithoutRunningItAgain)
{
    qxMain_devOptions.displayConfig = 1;
    const qxDisplaySettings before = qxMain_displaySettings;
    static int advancedRuns;
    advancedRuns = 0;
    Script({[] { ClickAt(300, 450); },
            [] {
                advancedRuns++;
                // This change on the Advanced screen must not survive the close, because the final
                // check compares the whole settings record with its copy.
                Adv(7).value = 1;
                platWindow_ScriptClose();
            }});
    EXPECT_EQ(qxGUIDisplay_Show(), -1);
    // The close ends the Advanced screen after one run. The program shuts down once, and no menu
    // runs afterwards that could use up the script.
    EXPECT_EQ(advancedRuns, 1);
    EXPECT_EQ(g_gameShutdowns, 1);
    EXPECT_EQ(g_exhausted, 0) << "no menu ran after the close";
    EXPECT_EQ(memcmp(&qxMain_displaySettings, &before, sizeof before), 0);
}

} // namespace
