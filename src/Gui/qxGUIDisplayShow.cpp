// The Display tab and its advanced screen: the mode list of the current
// device, the 3D acceleration box, brightness and view size, and the device,
// 3D device and renderer choices of the advanced screen. Cancel puts every
// setting back as it was when the tab opened.
#include "General/stdCore.h"
#include "General/stdScan.h"
#include "General/stdUtil.h"
#include "Gui/qxGUI.h"
#include "Gui/qxGUIDisplay.h"
#include "Main/qxMain.h"
#include "Main/qxStrings.h"

#include <cstdlib>
#include <cstring>

// Display menu elements.
enum : int {
    // Indexes into qxGUIDisplay_menu.elements, reached through qxGUIDisplay_El, which does no
    // bounds check, so each value must name an existing element of that menu.
    QXGUIDISPLAY_EL_3DACCEL = 7,
    QXGUIDISPLAY_EL_MODES = 9,
    QXGUIDISPLAY_EL_GAMMA = 11,
    QXGUIDISPLAY_EL_VIEWSIZE = 15,
    QXGUIDISPLAY_EL_MINTEX = 19,
    QXGUIDISPLAY_EL_SYSMEM = 20,
    QXGUIDISPLAY_EL_RGBVERTEX = 21,
    QXGUIDISPLAY_EL_ADVANCED = 22,
    QXGUIDISPLAY_EL_OK = 23,
    QXGUIDISPLAY_EL_CANCEL = 24,
};

// Advanced menu elements.
enum : int {
    // Indexes into qxGUIDisplay_advancedMenu.elements through qxGUIDisplay_Adv. As with the tab's
    // elements, nothing checks the range.
    QXGUIDISPLAY_ADV_DEVICES = 4,
    QXGUIDISPLAY_ADV_3DDEVICES = 6,
    QXGUIDISPLAY_ADV_CLEAR = 7,
    QXGUIDISPLAY_ADV_NOFLIP = 8,
    QXGUIDISPLAY_ADV_TEXTURE = 10,
    QXGUIDISPLAY_ADV_GEOMETRY = 12,
    QXGUIDISPLAY_ADV_LIGHTING = 14,
    QXGUIDISPLAY_ADV_OK = 15,
    QXGUIDISPLAY_ADV_CANCEL = 16,
};

enum : int {
    // Size of the buffer that each narrow list row is formatted into before stdMenu_ListAddNarrow
    // copies it.
    QXGUIDISPLAY_ROW_CHARS = 256,
    QXGUIDISPLAY_RENDER_DEPTH_16_BIT = 0x10, // as the hardware search reads the render depths
    // qxGUIDisplay_Fill3DDevices lists a 3D device only when this bit of its zCompare and the
    // 16-bit bit of its renderDepths are both set.
    QXGUIDISPLAY_ZCOMPARE_BIT = 0x10,
};

// File-level lists that start zeroed. items.data stays null until the first
// qxGUIDisplay_ListReset, which lets that function and qxGUIDisplay_FreeLists skip lists that were
// never built.
static stdMenuList qxGUIDisplay_modeList;
static stdMenuList qxGUIDisplay_deviceList;
static stdMenuList qxGUIDisplay_3DList;
static stdMenuList qxGUIDisplay_textureList;
static stdMenuList qxGUIDisplay_geometryList;
static stdMenuList qxGUIDisplay_lightingList;
// Set from the settings by qxGUIDisplay_PrepareAdvanced and changed by qxGUIDisplay_DeviceClick.
// It reaches displayDevice only through qxGUIDisplay_StoreAdvanced.
static int32_t qxGUIDisplay_advDevice; // the advanced screen's choice until OK
// Used only to preselect a row of the 3D list. qxGUIDisplay_StoreAdvanced reads the list's
// selection instead.
static int32_t qxGUIDisplay_adv3DDevice;

namespace {

stdMenuElement* qxGUIDisplay_El(int index) { return &qxGUIDisplay_menu.elements[index]; }
stdMenuElement* qxGUIDisplay_Adv(int index) { return &qxGUIDisplay_advancedMenu.elements[index]; }

// Yields null when no list was built or `device` is out of range, which is why the fill loops test
// `device &&` on every pass.
const stdDisplayDeviceEntry* qxGUIDisplay_Device(int device)
{
    const stdDisplayDeviceList* list = qxGUIDisplay_state.list;
    return list && device >= 0 && device < list->numDevices ? &list->aDevices[device] : nullptr;
}

// Empties a list (made once) and binds it to its element.
void qxGUIDisplay_ListReset(stdMenuList* list)
{
    if (list->items.data)
        stdMenu_ListFree(list);
    stdMenu_ListInit(list, 8, 1);
}

// Appends a terminator row with null text and id 0, binds the list, then selects the row whose id
// equals selectedId. Row 0 is the fallback when nothing matches, and with duplicate ids the last
// match wins. Example: row ids 2, 5, 7 and selectedId 5 select row 1.
void qxGUIDisplay_ListEnd(stdMenuList* list, stdMenuElement* element, int selectedId)
{
    stdMenu_ListAdd(list, nullptr, 0);
    stdMenu_ListBind(element, list);
    element->value = 0;
    // Stops before the terminator, so a selectedId of 0 can never pick that row.
    for (int row = 0; row < list->items.count - 1; row++)
        if (stdMenu_ListGetId(list, row) == selectedId)
            element->value = row;
}

// ---- The mode list ------------------------------------------------------------------

void qxGUIDisplay_FillModes()
{
    // A row's id is the mode's index in the device's mode array, not its row position, so
    // displayMode is a device mode index. Example: modes [8bpp, 16bpp, 16bpp] with 3D on give rows
    // with ids 1 and 2.
    const qxDisplaySettings& s = qxMain_displaySettings;
    qxGUIDisplay_ListReset(&qxGUIDisplay_modeList);
    const stdDisplayDeviceEntry* device = qxGUIDisplay_Device(s.displayDevice);
    // Only 16-bpp modes are offered with 3D acceleration and only 8-bpp modes without.
    const int wantedBpp = s.b3DAccel ? 16 : 8;
    // An unknown device leaves the list with just its terminator.
    for (int i = 0; device && i < device->numModes; i++) {
        const stdVideoMode& mode = device->aModes[i];
        if (mode.format.colorFormat.bpp != wantedBpp)
            continue;
        char row[QXGUIDISPLAY_ROW_CHARS];
        stdUtil_Format(row, sizeof row, "%dx%d %dbpp %s", mode.format.width, mode.format.height,
                       mode.format.colorFormat.bpp, mode.bModeX ? "[ModeX]" : "");
        stdMenu_ListAddNarrow(&qxGUIDisplay_modeList, row, i);
    }
    qxGUIDisplay_ListEnd(&qxGUIDisplay_modeList, qxGUIDisplay_El(QXGUIDISPLAY_EL_MODES), s.displayMode);
}

// Returns the selected row's id. When no item comes back, or the selection is the null-text
// terminator, the fallback is returned, so the caller's old value survives an empty choice.
int qxGUIDisplay_SelectedId(stdMenuList* list, const stdMenuElement* element, int fallback)
{
    const stdMenuListItem* item = stdMenu_ListGetItem(list, element->value);
    return item && item->text ? item->id : fallback;
}

void qxGUIDisplay_StoreMode()
{
    qxDisplaySettings& s = qxMain_displaySettings;
    s.displayMode = qxGUIDisplay_SelectedId(&qxGUIDisplay_modeList, qxGUIDisplay_El(QXGUIDISPLAY_EL_MODES),
                                            s.displayMode);
}

// Copies the GUIDs of the chosen display device and 3D device into the settings. An out-of-range
// display device leaves displayGuid as it was. The software renderer, or a 3D device that cannot
// be read, gives qxGUIDisplay_aSoftwareGuid.
void qxGUIDisplay_TakeGuids()
{
    qxDisplaySettings& s = qxMain_displaySettings;
    const stdDisplayDeviceEntry* device = qxGUIDisplay_Device(s.displayDevice);
    if (device)
        memcpy(s.displayGuid, device->device.guid, 16);
    qxGUIDisplay3DCaps caps;
    if (s.device3D != QXGUIDISPLAY_SOFTWARE_3D && qxGUIDisplay_Read3D(s.displayDevice, s.device3D, &caps))
        memcpy(s.guid3D, caps.guid, 16);
    else
        memcpy(s.guid3D, qxGUIDisplay_aSoftwareGuid, 16);
}

} // namespace

// ---- The 3D acceleration box ------------------------------------------------------

int qxGUIDisplay_3DAccelClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick)
{
    // The box's value as the check-box routine leaves it is forced back to 0 when no hardware 3D
    // device exists, so the box cannot stay ticked.
    stdMenu_CheckBoxClick(element, menu, x, y, doubleClick);
    qxDisplaySettings& s = qxMain_displaySettings;
    if (!qxGUIDisplay_state.bHardware3D)
        element->value = 0;
    // Ticking switches to the hardware device pair found at start-up. Unticking returns to the
    // default device with the software renderer.
    if (element->value) {
        s.displayDevice = qxGUIDisplay_state.hardwareDevice;
        s.device3D = qxGUIDisplay_state.hardware3DDevice;
        s.b3DAccel = 1;
    } else {
        s.displayDevice = qxGUIDisplay_state.defaultDevice;
        s.device3D = QXGUIDISPLAY_SOFTWARE_3D;
        s.b3DAccel = 0;
    }
    stdMenu_DrawElement(element, menu, 1);
    // The RGB vertex box is shown only while acceleration is on, as qxGUIDisplay_ShowSettings also
    // arranges.
    stdMenu_SetVisible(qxGUIDisplay_El(QXGUIDISPLAY_EL_RGBVERTEX), menu, element->value);
    // Mode ids rise with their rows, so mode 0, when listed, is row 0. Otherwise ListEnd falls
    // back to row 0. Either way the first listed mode of the new device is selected.
    s.displayMode = 0;
    qxGUIDisplay_FillModes();
    stdMenu_DrawElement(qxGUIDisplay_El(QXGUIDISPLAY_EL_MODES), menu, 1);
    // Runs after the device pair is set, because it reads displayDevice and device3D.
    qxGUIDisplay_TakeGuids();
    return 0;
}

// ---- The advanced screen ------------------------------------------------------------

namespace {

void qxGUIDisplay_Fill3DDevices()
{
    qxGUIDisplay_ListReset(&qxGUIDisplay_3DList);
    // The software row comes first, so ListEnd's row-0 fallback means the software renderer.
    stdMenu_ListAddNarrow(&qxGUIDisplay_3DList, "[SW] Pixolver I", QXGUIDISPLAY_SOFTWARE_3D);
    const stdDisplayDeviceEntry* device = qxGUIDisplay_Device(qxGUIDisplay_advDevice);
    for (int j = 0; device && j < device->num3DDevices; j++) {
        qxGUIDisplay3DCaps caps;
        // Unreadable 3D devices are skipped, and a listed row's id is its index j on the device.
        if (!qxGUIDisplay_Read3D(qxGUIDisplay_advDevice, j, &caps))
            continue;
        if (!(caps.zCompare & QXGUIDISPLAY_ZCOMPARE_BIT) || !(caps.renderDepths & QXGUIDISPLAY_RENDER_DEPTH_16_BIT))
            continue;
        char row[QXGUIDISPLAY_ROW_CHARS];
        stdUtil_Format(row, sizeof row, "[%s] %s", caps.bHardware ? "HW" : "SW", caps.name);
        stdMenu_ListAddNarrow(&qxGUIDisplay_3DList, row, j);
    }
    qxGUIDisplay_ListEnd(&qxGUIDisplay_3DList, qxGUIDisplay_Adv(QXGUIDISPLAY_ADV_3DDEVICES), qxGUIDisplay_adv3DDevice);
}

} // namespace

// After the list takes the click, the chosen device's id is read, keeping the previous one if the
// terminator is selected. The 3D choice is then reset to index 0, which preselects hardware device
// 0 if it is listed and otherwise the software row. The mode reset goes straight into the settings
// even before OK, and only the tab's Cancel undoes it.
int qxGUIDisplay_DeviceClick(stdMenuElement* element, stdMenuRec* menu, int x, int y, int doubleClick)
{
    stdMenu_ListClick(element, menu, x, y, doubleClick);
    qxGUIDisplay_advDevice = qxGUIDisplay_SelectedId(&qxGUIDisplay_deviceList, element, qxGUIDisplay_advDevice);
    qxGUIDisplay_adv3DDevice = 0;
    qxMain_displaySettings.displayMode = 0;
    qxGUIDisplay_Fill3DDevices();
    stdMenu_DrawElement(qxGUIDisplay_Adv(QXGUIDISPLAY_ADV_3DDEVICES), menu, 1);
    return 0;
}

namespace {

// One row per listed device, with its index as id, tagged from its DirectDraw and 3D hardware
// caps.
void qxGUIDisplay_FillDevices()
{
    qxGUIDisplay_ListReset(&qxGUIDisplay_deviceList);
    const stdDisplayDeviceList* list = qxGUIDisplay_state.list;
    for (int i = 0; list && i < list->numDevices; i++) {
        const stdDisplayDevice& d = list->aDevices[i].device;
        char row[QXGUIDISPLAY_ROW_CHARS];
        stdUtil_Format(row, sizeof row, "[%s:%s] %s", d.caps.bDirectDraw ? "HW" : "SW",
                       d.caps.b3DHardware ? "3D" : "Non-3D", d.description);
        stdMenu_ListAddNarrow(&qxGUIDisplay_deviceList, row, i);
    }
    qxGUIDisplay_ListEnd(&qxGUIDisplay_deviceList, qxGUIDisplay_Adv(QXGUIDISPLAY_ADV_DEVICES), qxGUIDisplay_advDevice);
}

} // namespace

// A string key looked up through qxStrings_Get for the row text, and the setting value that the
// row stores.
struct qxGUIDisplayChoice {
    const char* key;
    int32_t id;
};

namespace {

// `count` must not exceed the length of `choices`.
void qxGUIDisplay_FillChoices(stdMenuList* list, int element, const qxGUIDisplayChoice* choices, int count,
                              int selectedId)
{
    qxGUIDisplay_ListReset(list);
    for (int i = 0; i < count; i++)
        stdMenu_ListAdd(list, qxStrings_Get(choices[i].key), choices[i].id);
    qxGUIDisplay_ListEnd(list, qxGUIDisplay_Adv(element), selectedId);
}

// Copies the current device pair into the advanced state before any list is filled, so the device
// and 3D lists preselect the current choice. The click routine is installed on every opening.
void qxGUIDisplay_PrepareAdvanced()
{
    static const qxGUIDisplayChoice kGeometry[] = {{"GUI_GEOMETRY_VERTEX", 1},
                                                   {"GUI_GEOMETRY_WIREFRAME", 2},
                                                   {"GUI_GEOMETRY_SOLID", 3},
                                                   {"GUI_GEOMETRY_TEXTURE", 4}};
    static const qxGUIDisplayChoice kTexture[] = {{"GUI_TEXTURE_AFFINE", 0}, {"GUI_TEXTURE_PERSPECT", 1}};
    static const qxGUIDisplayChoice kLighting[] = {{"GUI_LIGHTING_FULL", 0},
                                                   {"GUI_LIGHTING_NONE", 1},
                                                   {"GUI_LIGHTING_DIFFUSE", 2},
                                                   {"GUI_LIGHTING_GOURAUD", 3}};
    const qxDisplaySettings& s = qxMain_displaySettings;
    qxGUIDisplay_advDevice = s.displayDevice;
    qxGUIDisplay_adv3DDevice = s.device3D;
    qxGUIDisplay_FillDevices();
    qxGUIDisplay_Adv(QXGUIDISPLAY_ADV_DEVICES)->click = qxGUIDisplay_DeviceClick;
    qxGUIDisplay_Fill3DDevices();
    qxGUIDisplay_FillChoices(&qxGUIDisplay_geometryList, QXGUIDISPLAY_ADV_GEOMETRY, kGeometry, 4, s.geometryMode);
    qxGUIDisplay_FillChoices(&qxGUIDisplay_textureList, QXGUIDISPLAY_ADV_TEXTURE, kTexture, 2, s.textureMode);
    qxGUIDisplay_FillChoices(&qxGUIDisplay_lightingList, QXGUIDISPLAY_ADV_LIGHTING, kLighting, 4, s.lightingMode);
    qxGUIDisplay_Adv(QXGUIDISPLAY_ADV_CLEAR)->value = s.bClearDisplay;
    qxGUIDisplay_Adv(QXGUIDISPLAY_ADV_NOFLIP)->value = s.bNoPageFlip;
}

// Runs only after OK on the advanced screen. displayDevice and device3D are written before
// qxGUIDisplay_TakeGuids, which reads them. An empty 3D selection means the software renderer.
void qxGUIDisplay_StoreAdvanced()
{
    qxDisplaySettings& s = qxMain_displaySettings;
    s.displayDevice = qxGUIDisplay_advDevice;
    s.device3D = qxGUIDisplay_SelectedId(&qxGUIDisplay_3DList, qxGUIDisplay_Adv(QXGUIDISPLAY_ADV_3DDEVICES),
                                         QXGUIDISPLAY_SOFTWARE_3D);
    qxGUIDisplay_TakeGuids();
    s.bClearDisplay = qxGUIDisplay_Adv(QXGUIDISPLAY_ADV_CLEAR)->value;
    s.bNoPageFlip = qxGUIDisplay_Adv(QXGUIDISPLAY_ADV_NOFLIP)->value;
    s.textureMode = qxGUIDisplay_SelectedId(&qxGUIDisplay_textureList, qxGUIDisplay_Adv(QXGUIDISPLAY_ADV_TEXTURE),
                                            s.textureMode);
    s.geometryMode = qxGUIDisplay_SelectedId(&qxGUIDisplay_geometryList,
                                             qxGUIDisplay_Adv(QXGUIDISPLAY_ADV_GEOMETRY), s.geometryMode);
    s.lightingMode = qxGUIDisplay_SelectedId(&qxGUIDisplay_lightingList,
                                             qxGUIDisplay_Adv(QXGUIDISPLAY_ADV_LIGHTING), s.lightingMode);
    // b3DAccel follows the 3D choice, so the tab's next qxGUIDisplay_FillModes filters for 16 bpp
    // when a hardware device was picked.
    s.b3DAccel = s.device3D != QXGUIDISPLAY_SOFTWARE_3D;
}

void qxGUIDisplay_RunAdvanced()
{
    qxGUIDisplay_PrepareAdvanced();
    stdMenuRec* menu = &qxGUIDisplay_advancedMenu;
    stdMenu_SetEnterElement(menu, qxGUIDisplay_Adv(QXGUIDISPLAY_ADV_OK));
    stdMenu_SetEscapeElement(menu, qxGUIDisplay_Adv(QXGUIDISPLAY_ADV_CANCEL));
    // Result 1 is OK. Any other result keeps the advanced choices out of the settings, except the
    // mode reset already done by qxGUIDisplay_DeviceClick.
    if (stdMenu_Run(menu) == 1)
        qxGUIDisplay_StoreAdvanced();
}

// ---- The Display tab ----------------------------------------------------------------

void qxGUIDisplay_ShowSettings()
{
    const qxDisplaySettings& s = qxMain_displaySettings;
    qxGUI_HighlightTab(&qxGUIDisplay_menu, QXGUI_ID_TAB_FIRST, 104, 102);
    qxGUIDisplay_El(QXGUIDISPLAY_EL_3DACCEL)->value = s.b3DAccel;
    qxGUIDisplay_El(QXGUIDISPLAY_EL_SYSMEM)->value = s.bSysBackbuffer;
    qxGUIDisplay_El(QXGUIDISPLAY_EL_RGBVERTEX)->value = s.bRGBVertex;
    char number[32];
    stdUtil_Format(number, sizeof number, "%d", s.minTextureDimension);
    // The edit element's value serves as the length limit of the wide conversion.
    stdUtil_CharToWide(qxGUIDisplay_El(QXGUIDISPLAY_EL_MINTEX)->buffer, number,
                       (size_t)qxGUIDisplay_El(QXGUIDISPLAY_EL_MINTEX)->value);
    qxGUIDisplay_El(QXGUIDISPLAY_EL_RGBVERTEX)->visible = s.b3DAccel != 0;
    // The Advanced button is shown only when the displayConfig or devMode developer option is set.
    qxGUIDisplay_El(QXGUIDISPLAY_EL_ADVANCED)->visible =
        qxMain_devOptions.displayConfig != 0 || qxMain_devOptions.devMode != 0;
    qxGUIDisplay_El(QXGUIDISPLAY_EL_3DACCEL)->click = qxGUIDisplay_3DAccelClick;
}

// Copies every element of the tab into the settings and ends by updating the view sizes.
void qxGUIDisplay_StoreSettings()
{
    qxDisplaySettings& s = qxMain_displaySettings;
    s.b3DAccel = qxGUIDisplay_El(QXGUIDISPLAY_EL_3DACCEL)->value;
    qxGUIDisplay_StoreMode();
    s.bRGBVertex = qxGUIDisplay_El(QXGUIDISPLAY_EL_RGBVERTEX)->value;
    s.viewSize = qxGUIDisplay_El(QXGUIDISPLAY_EL_VIEWSIZE)->value;
    s.gammaLevel = qxGUIDisplay_El(QXGUIDISPLAY_EL_GAMMA)->value;
    s.bSysBackbuffer = qxGUIDisplay_El(QXGUIDISPLAY_EL_SYSMEM)->value;
    char number[32];
    // The conversion is limited to the 32-character buffer.
    stdUtil_WideToChar(number, qxGUIDisplay_El(QXGUIDISPLAY_EL_MINTEX)->buffer, sizeof number);
    // A number that does not fit keeps the old setting rather than wrapping.
    if (!stdScan_LeadingInt(number, &s.minTextureDimension))
        STD_WARNING("The minimum texture size '%s' is no number; %d is kept.\n", number, s.minTextureDimension);
    qxGUIDisplay_UpdateViewSizes();
}

} // namespace

int qxGUIDisplay_Show()
{
    // The copy is taken before anything changes. Every ending other than OK restores it, undoing
    // the changes made by qxGUIDisplay_3DAccelClick, qxGUIDisplay_DeviceClick and an advanced OK.
    const qxDisplaySettings kept = qxMain_displaySettings;
    qxGUIDisplay_ShowSettings();
    stdMenuRec* menu = &qxGUIDisplay_menu;
    // A closed window ends the tab as Cancel does, without running it again.
    while (!qxGUI_IsQuitting()) {
        const qxDisplaySettings& s = qxMain_displaySettings;
        // Refilled on each pass, because the advanced screen may have changed the device or
        // b3DAccel.
        qxGUIDisplay_FillModes();
        qxGUIDisplay_El(QXGUIDISPLAY_EL_3DACCEL)->visible = qxGUIDisplay_state.bHardware3D;
        // Each pass sets the sliders from the stored settings, which change only on OK.
        qxGUIDisplay_El(QXGUIDISPLAY_EL_GAMMA)->value = s.gammaLevel;
        qxGUIDisplay_El(QXGUIDISPLAY_EL_VIEWSIZE)->value = s.viewSize;
        stdMenu_SetEnterElement(menu, qxGUIDisplay_El(QXGUIDISPLAY_EL_OK));
        stdMenu_SetEscapeElement(menu, qxGUIDisplay_El(QXGUIDISPLAY_EL_CANCEL));
        qxGUI_DisableSetupTabs(menu, 0);
        const int result = stdMenu_Run(menu);
        if (result == 1) {
            qxGUIDisplay_StoreSettings();
            return 1;
        }
        // Any result other than OK and Advanced, such as Cancel or another tab, ends the tab with
        // the settings restored.
        if (result != QXGUIDISPLAY_ID_ADVANCED)
            break;
        // Stores the selected mode before the advanced screen, so the refill on return can select
        // it again unless a device click reset it.
        qxGUIDisplay_StoreMode();
        qxGUIDisplay_RunAdvanced();
    }
    qxMain_displaySettings = kept;
    // -1 reports that nothing was kept, while OK returns 1.
    return -1;
}

// Frees only the lists that have been built, since unbuilt ones still have null items.data.
void qxGUIDisplay_FreeLists()
{
    for (stdMenuList* list : {&qxGUIDisplay_modeList, &qxGUIDisplay_deviceList, &qxGUIDisplay_3DList,
                              &qxGUIDisplay_textureList, &qxGUIDisplay_geometryList, &qxGUIDisplay_lightingList})
        if (list->items.data)
            stdMenu_ListFree(list);
}
