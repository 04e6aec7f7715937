// Display settings: device and mode choice at start-up, stored values read
// with their ranges checked, and written back at shut-down.
#include "Gui/qxGUIDisplay.h"

#include "General/stdCore.h"
#include "Gui/qxGUI.h"
#include "Main/qxMain.h"
#include "Main/qxWin.h"
#include "Win95/stdRegistry.h"

#include <cmath>
#include <cstring>

#include "Win95/std3D.h"

// The 16 bytes stored as the 3D device GUID when the software renderer is chosen; ResolveGuids
// compares stored values with them.
const uint8_t qxGUIDisplay_aSoftwareGuid[16] = {'V', 'K', '-', 'S', 'O', 'F', 'T', 'W',
                                                'A', 'R', 'E', '-', 'R', 'E', 'N', 'D'};
qxGUIDisplayState qxGUIDisplay_state;

// The view-size slider runs 0 to 10 and the brightness slider 0 to 9; ReadValues applies the same
// bounds to stored values.
enum : int {
    QXGUIDISPLAY_MAX_VIEW_SIZE = 10,
    QXGUIDISPLAY_DEFAULT_VIEW_SIZE = 5,
    QXGUIDISPLAY_MAX_GAMMA = 9,
    // Rendering into 16-bit pixels (the render depths keep 1, 2, 4, 8, 16,
    // 24 and 32 bits per pixel in bits 0-6): the depth of every accelerated mode.
    QXGUIDISPLAY_RENDER_DEPTH_16 = 0x10,
    // The zCompare bit a device must report; it shares the value 0x10 with the depth bit but is
    // tested in a different field.
    QXGUIDISPLAY_ZCOMPARE_NEEDED = 0x10,
};

// ---- Menus ------------------------------------------------------------------------

#define QXGUIDISPLAY_EL(type, id, font, text, value, x, y, w, h, hint) \
    {type, id, font, {text}, value, x, y, w, h, 1, 0, hint, nullptr, nullptr, nullptr, {}, 0}
#define QXGUIDISPLAY_TAB(id, text, hint, x) QXGUIDISPLAY_EL(STDMENU_TEXT_BUTTON, id, QXGUI_FONT_MED0, text, 3, x, 80, 120, 40, hint)
#define QXGUIDISPLAY_END {STDMENU_END, 0, 0, {nullptr}, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, {}, 0}

// Text buffer of the minimum texture dimension box, bound to element 19.
static char16_t qxGUIDisplay_aMinTexText[32];

// Elements 2-10 are the setup screen's tab row, as every setup sub-screen has it.
static stdMenuElement qxGUIDisplay_aElements[] = {
    QXGUIDISPLAY_EL(STDMENU_LABEL, 0, QXGUI_FONT_SMALL0, nullptr, 3, 0, 410, 640, 20, nullptr),
    QXGUIDISPLAY_EL(STDMENU_LABEL, 0, 6, u"GUI_SETUP", 3, 20, 15, 600, 50, nullptr),
    QXGUIDISPLAY_TAB(100, u"GUI_GENERAL", u"GUI_GENERAL_HINT", 20),
    QXGUIDISPLAY_TAB(101, u"GUI_GAMEPLAY", u"GUI_GAMEPLAY_HINT", 140),
    QXGUIDISPLAY_TAB(102, u"GUI_DISPLAY", u"GUI_DISPLAY_HINT", 260),
    QXGUIDISPLAY_TAB(103, u"GUI_SOUND", u"GUI_SOUND_HINT", 380),
    QXGUIDISPLAY_TAB(104, u"GUI_CONTROLS", u"GUI_CONTROLS_HINT", 500),
    QXGUIDISPLAY_EL(STDMENU_CHECK_BOX, 0, QXGUI_FONT_MED0, u"GUI_3DACCEL", 0, 70, 150, 200, 40, u"GUI_3DACCEL_HINT"),
    QXGUIDISPLAY_EL(STDMENU_LABEL, 0, QXGUI_FONT_MED0, u"GUI_VIDEOMODES", 0, 20, 210, 280, 20, nullptr),
    QXGUIDISPLAY_EL(STDMENU_LIST_BOX, 0, QXGUI_FONT_SMALL0, nullptr, 0, 60, 240, 200, 161, u"GUI_VIDEOMODE_HINT"),
    QXGUIDISPLAY_EL(STDMENU_LABEL, 0, QXGUI_FONT_MED0, u"GUI_BRIGHTNESS", 0, 370, 150, 180, 20, nullptr),
    QXGUIDISPLAY_EL(STDMENU_SLIDER, 0, 0, nullptr, 0, 310, 170, 320, 30, u"GUI_BRIGHTNESS_HINT"),
    QXGUIDISPLAY_EL(STDMENU_LABEL, 0, QXGUI_FONT_SMALL0, u"GUI_MIN", 0, 310, 200, 60, 20, nullptr),
    QXGUIDISPLAY_EL(STDMENU_LABEL, 0, QXGUI_FONT_SMALL0, u"GUI_MAX", 0, 570, 200, 60, 20, nullptr),
    QXGUIDISPLAY_EL(STDMENU_LABEL, 0, QXGUI_FONT_MED0, u"GUI_VIEWSIZE", 0, 370, 230, 180, 20, nullptr),
    QXGUIDISPLAY_EL(STDMENU_SLIDER, 0, 0, nullptr, 0, 310, 250, 320, 30, u"GUI_VIEWSIZE_HINT"),
    QXGUIDISPLAY_EL(STDMENU_LABEL, 0, QXGUI_FONT_SMALL0, u"GUI_MIN", 0, 310, 280, 60, 20, nullptr),
    QXGUIDISPLAY_EL(STDMENU_LABEL, 0, QXGUI_FONT_SMALL0, u"GUI_MAX", 0, 570, 280, 60, 20, nullptr),
    QXGUIDISPLAY_EL(STDMENU_LABEL, 0, QXGUI_FONT_MED0, u"GUI_MINTEXDIM", 0, 310, 320, 260, 20, nullptr),
    QXGUIDISPLAY_EL(STDMENU_TEXT_BOX, 0, QXGUI_FONT_SMALL0, nullptr, 32, 570, 320, 50, 20, u"GUI_MINTEXDIM_HINT"),
    QXGUIDISPLAY_EL(STDMENU_CHECK_BOX, 0, QXGUI_FONT_MED0, u"GUI_BACKBUF_IN_SYSMEM", 0, 340, 380, 260, 20, nullptr),
    QXGUIDISPLAY_EL(STDMENU_CHECK_BOX, 0, QXGUI_FONT_MED0, u"GUI_RGBVERTEX", 0, 340, 360, 260, 20, nullptr),
    QXGUIDISPLAY_EL(STDMENU_TEXT_BUTTON, QXGUIDISPLAY_ID_ADVANCED, QXGUI_FONT_MED0, u"GUI_ADVANCED", 3, 220, 430, 200, 40, u"GUI_ADVANCED_HINT"),
    QXGUIDISPLAY_EL(STDMENU_TEXT_BUTTON, 1, QXGUI_FONT_MED0, u"GUI_OK", 3, 440, 430, 200, 40, nullptr),
    QXGUIDISPLAY_EL(STDMENU_TEXT_BUTTON, -1, QXGUI_FONT_MED0, u"GUI_CANCEL", 3, 0, 430, 200, 40, nullptr),
    QXGUIDISPLAY_END,
};

static stdMenuElement qxGUIDisplay_aAdvancedElements[] = {
    QXGUIDISPLAY_EL(STDMENU_LABEL, 0, QXGUI_FONT_SMALL0, nullptr, 3, 0, 410, 640, 20, nullptr),
    QXGUIDISPLAY_EL(STDMENU_LABEL, 0, QXGUI_FONT_LARGE0, u"GUI_ADVANCED_TITLE", 3, 10, 5, 620, 50, nullptr),
    QXGUIDISPLAY_EL(STDMENU_LABEL, 0, QXGUI_FONT_SMALL0, u"GUI_ADVANCED_WARNING", 3, 10, 50, 620, 40, nullptr),
    QXGUIDISPLAY_EL(STDMENU_LABEL, 0, QXGUI_FONT_MED0, u"GUI_DISPLAYDEVICES", 0, 20, 90, 160, 30, nullptr),
    QXGUIDISPLAY_EL(STDMENU_LIST_BOX, 0, QXGUI_FONT_SMALL0, nullptr, 0, 20, 122, 600, 51, u"GUI_DISPLAYDEVICES_HINT"),
    QXGUIDISPLAY_EL(STDMENU_LABEL, 0, QXGUI_FONT_MED0, u"GUI_3DDEVICES", 0, 20, 180, 160, 30, nullptr),
    QXGUIDISPLAY_EL(STDMENU_LIST_BOX, 0, QXGUI_FONT_SMALL0, nullptr, 0, 20, 212, 600, 51, u"GUI_3DDEVICES_HINT"),
    QXGUIDISPLAY_EL(STDMENU_CHECK_BOX, 0, QXGUI_FONT_MED0, u"GUI_CLEAR_DISPLAY", 0, 50, 350, 150, 20, nullptr),
    QXGUIDISPLAY_EL(STDMENU_CHECK_BOX, 0, QXGUI_FONT_MED0, u"GUI_DISABLE_PAGE_FLIP", 0, 50, 370, 150, 20, nullptr),
    QXGUIDISPLAY_EL(STDMENU_LABEL, 0, QXGUI_FONT_MED0, u"GUI_TEXTURE", 0, 70, 270, 110, 30, nullptr),
    QXGUIDISPLAY_EL(STDMENU_LIST_BOX, 0, QXGUI_FONT_SMALL0, nullptr, 0, 70, 300, 110, 36, u"GUI_TEXTURE_HINT"),
    QXGUIDISPLAY_EL(STDMENU_LABEL, 0, QXGUI_FONT_MED0, u"GUI_GEOMETRY", 0, 260, 270, 110, 30, nullptr),
    QXGUIDISPLAY_EL(STDMENU_LIST_BOX, 0, QXGUI_FONT_SMALL0, nullptr, 0, 260, 300, 110, 66, u"GUI_GEOMETRY_HINT"),
    QXGUIDISPLAY_EL(STDMENU_LABEL, 0, QXGUI_FONT_MED0, u"GUI_LIGHTING", 0, 440, 270, 110, 30, nullptr),
    QXGUIDISPLAY_EL(STDMENU_LIST_BOX, 0, QXGUI_FONT_SMALL0, nullptr, 0, 440, 300, 110, 66, u"GUI_LIGHTING_HINT"),
    QXGUIDISPLAY_EL(STDMENU_TEXT_BUTTON, 1, QXGUI_FONT_MED0, u"GUI_OK", 3, 440, 430, 200, 40, nullptr),
    QXGUIDISPLAY_EL(STDMENU_TEXT_BUTTON, -1, QXGUI_FONT_MED0, u"GUI_CANCEL", 3, 0, 430, 200, 40, nullptr),
    QXGUIDISPLAY_END,
};

stdMenuRec qxGUIDisplay_menu;
stdMenuRec qxGUIDisplay_advancedMenu;

namespace {

// The literal indices must follow the arrays' order: 9 is the mode list, 11 the brightness slider,
// 15 the view-size slider and 19 the texture text box; 4, 6, 10, 12 and 14 are the advanced
// screen's list boxes.
void qxGUIDisplay_PrepareMenus()
{
    stdMenuElement* e = qxGUIDisplay_aElements;
    for (int slider : {11, 15}) {
        e[slider].maximum = slider == 11 ? QXGUIDISPLAY_MAX_GAMMA : QXGUIDISPLAY_MAX_VIEW_SIZE;
        e[slider].bitmapPair = qxGUI_aSliderPictures;
    }
    e[9].bitmapPair = qxGUI_aListArrows;
    e[19].buffer = qxGUIDisplay_aMinTexText;
    for (int list : {4, 6, 10, 12, 14})
        qxGUIDisplay_aAdvancedElements[list].bitmapPair = qxGUI_aListArrows;
    qxGUIDisplay_menu = stdMenuRec {};
    qxGUI_MenuDefaults(&qxGUIDisplay_menu, qxGUIDisplay_aElements, 0);
    qxGUI_InitMenu(&qxGUIDisplay_menu, qxGUI_aBitmaps[QXGUI_BM_SETUP]);
    qxGUIDisplay_advancedMenu = stdMenuRec {};
    qxGUI_MenuDefaults(&qxGUIDisplay_advancedMenu, qxGUIDisplay_aAdvancedElements, 0);
    qxGUI_InitMenu(&qxGUIDisplay_advancedMenu, qxGUI_aBitmaps[QXGUI_BM_SETUP]);
}

// ---- 3D devices -------------------------------------------------------------------

int qxGUIDisplay_Read3DDefault(const stdDisplayDeviceEntry* entry, int index, qxGUIDisplay3DCaps* out)
{
    // Returns 0 for a null entry, an index outside its 3D devices or no device array; out is
    // zeroed first so fields not copied stay zero, and the copied name is forced to end in a
    // terminator.
    if (!entry || index < 0 || index >= entry->num3DDevices || !entry->a3DDevices)
        return 0;
    const std3DDevice& d = entry->a3DDevices[index];
    *out = qxGUIDisplay3DCaps {};
    out->bHardware = d.bHardware;
    out->bPerspective = d.bPerspective;
    out->bZBuffer = d.bZBuffer;
    out->bAlphaTextures = d.bAlphaTextures;
    out->bStippledAlpha = d.bStippledAlphaOnly;
    out->bAlphaBlend = d.bVertexAlpha;
    out->renderDepths = d.renderDepths;
    out->zCompare = d.zCompare;
    memcpy(out->guid, d.guid, sizeof out->guid);
    memcpy(out->name, d.name, sizeof out->name);
    out->name[sizeof out->name - 1] = 0;
    return 1;
}

// The reader every 3D lookup goes through; Set3DReader replaces it, and null puts the default
// back.
qxGUIDisplay3DReader qxGUIDisplay_read3D = qxGUIDisplay_Read3DDefault;

// A 3D layer that starts and lists no device: when the Direct3D layer
// cannot list its devices, full-screen devices still list their modes.
int qxGUIDisplay_No3DStartup() { return 1; }
void qxGUIDisplay_No3DShutdown() {}
int qxGUIDisplay_No3DCount() { return 0; }
const void* qxGUIDisplay_No3DDevices() { return nullptr; }
// The hooks report success, do nothing, and list zero devices with a null array.
const stdCoreDisplayList3D kNo3D = {qxGUIDisplay_No3DStartup, qxGUIDisplay_No3DShutdown,
                                           qxGUIDisplay_No3DCount, qxGUIDisplay_No3DDevices, 0};

stdDisplayDeviceList* qxGUIDisplay_BuildListWithout3D()
{
    // The empty layer is installed only for this one build and cleared with null right after it.
    stdCore_SetDisplayList3D(&kNo3D);
    stdDisplayDeviceList* list = stdCore_BuildDisplayDeviceList();
    stdCore_SetDisplayList3D(nullptr);
    return list;
}

stdDisplayDeviceList* qxGUIDisplay_BuildListDefault()
{
    // A null list from the normal build falls back to a build without 3D devices.
    if (stdDisplayDeviceList* list = stdCore_BuildDisplayDeviceList())
        return list;
    STD_WARNING("No 3D devices could be listed; the display devices are listed without them.\n");
    return qxGUIDisplay_BuildListWithout3D();
}

} // namespace

// The device-list builder Startup calls; SetListBuilder replaces it, and null puts the default
// back.
static qxGUIDisplayListBuilder qxGUIDisplay_buildList = qxGUIDisplay_BuildListDefault;

void qxGUIDisplay_SetListBuilder(qxGUIDisplayListBuilder builder)
{
    qxGUIDisplay_buildList = builder ? builder : qxGUIDisplay_BuildListDefault;
}

void qxGUIDisplay_Set3DReader(qxGUIDisplay3DReader reader)
{
    qxGUIDisplay_read3D = reader ? reader : qxGUIDisplay_Read3DDefault;
}

namespace {

const stdDisplayDeviceEntry* qxGUIDisplay_Entry(int device)
{
    const stdDisplayDeviceList* list = qxGUIDisplay_state.list;
    // Null when no list has been built or the index is outside it, so callers may pass any device
    // number.
    if (!list || device < 0 || device >= list->numDevices)
        return nullptr;
    return &list->aDevices[device];
}

int qxGUIDisplay_Num3D(int device)
{
    const stdDisplayDeviceEntry* entry = qxGUIDisplay_Entry(device);
    return entry ? entry->num3DDevices : 0;
}

} // namespace

bool qxGUIDisplay_Read3D(int device, int index, qxGUIDisplay3DCaps* out)
{
    // An invalid device gives a null entry, which the default reader answers with false.
    return qxGUIDisplay_read3D(qxGUIDisplay_Entry(device), index, out) != 0;
}

namespace {

bool qxGUIDisplay_Passes(const qxGUIDisplay3DCaps& d, bool wantAlpha)
{
    // A device passes only with hardware, perspective, a z-buffer, the 16-bit render depth and the
    // needed z-compare bit; alpha support, in any of three forms, is required only when wantAlpha.
    if (!d.bHardware || !d.bPerspective || !d.bZBuffer)
        return false;
    if (!(d.renderDepths & QXGUIDISPLAY_RENDER_DEPTH_16) || !(d.zCompare & QXGUIDISPLAY_ZCOMPARE_NEEDED))
        return false;
    return !wantAlpha || d.bAlphaTextures || d.bStippledAlpha || d.bAlphaBlend;
}

// First pass: add-on 3D cards (3D hardware, a GUID, not the primary
// driver) with alpha; second pass: any device without the alpha condition.
bool qxGUIDisplay_SearchPass(bool firstPass, int* device, int* device3D)
{
    // The first passing pair in list order wins; the outputs are written only when true.
    const stdDisplayDeviceList* list = qxGUIDisplay_state.list;
    for (int i = 0; list && i < list->numDevices; i++) {
        const stdDisplayDeviceCaps& caps = list->aDevices[i].device.caps;
        if (firstPass && (!caps.b3DHardware || !caps.bHasGuid || caps.bPrimaryDriver))
            continue;
        for (int j = 0; j < qxGUIDisplay_Num3D(i); j++) {
            qxGUIDisplay3DCaps d;
            if (qxGUIDisplay_Read3D(i, j, &d) && qxGUIDisplay_Passes(d, firstPass)) {
                *device = i;
                *device3D = j;
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool qxGUIDisplay_FindHardware3D(int* device, int* device3D)
{
    // The second pass runs only when the first finds no add-on card, so a primary driver is chosen
    // only when no add-on card passes.
    return qxGUIDisplay_SearchPass(true, device, device3D) || qxGUIDisplay_SearchPass(false, device, device3D);
}

// ---- Start-up ---------------------------------------------------------------------

namespace {

const stdVideoMode* qxGUIDisplay_Modes(int device, int* count)
{
    const stdDisplayDeviceEntry* entry = qxGUIDisplay_Entry(device);
    *count = entry ? entry->numModes : 0;
    return entry ? entry->aModes : nullptr;
}

void qxGUIDisplay_ChooseDefaults(int highRes)
{
    const stdDisplayDeviceCaps wanted = {1, 1, 1, 1, 1};
    qxGUIDisplay_state.defaultDevice = stdDisplay_FindClosestDevice(&wanted);
    // A closest-device result outside the list falls back to device 0.
    if (!qxGUIDisplay_Entry(qxGUIDisplay_state.defaultDevice))
        qxGUIDisplay_state.defaultDevice = 0;
    stdVideoMode mode {};
    // The wanted mode is 640x480 with a high-res install, otherwise 320x200, at 8 bits per pixel.
    mode.format.width = highRes ? 640 : 320;
    mode.format.height = highRes ? 480 : 200;
    mode.format.colorFormat.colorMode = 0;
    mode.format.colorFormat.bpp = 8;
    int count = 0;
    const stdVideoMode* modes = qxGUIDisplay_Modes(qxGUIDisplay_state.defaultDevice, &count);
    const int chosen = modes ? stdDisplay_FindClosestMode(&mode, modes, count) : 0;
    // A fatal error is raised unless a mode in range with 8 bits per pixel was found.
    if (!modes || chosen < 0 || chosen >= count || modes[chosen].format.colorFormat.bpp != 8)
        qxWin_FatalError("ERR_NEED_256_COLOR");
    qxGUIDisplay_state.defaultMode = chosen;
}

int qxGUIDisplay_InRange(int value, int low, int high, int fallback)
{
    // Both bounds are inclusive; outside them the fallback is used, so a stored gamma of 12
    // becomes 0.
    return value < low || value > high ? fallback : value;
}

void qxGUIDisplay_ReadValues(qxDisplaySettings* s, bool* guidsRead)
{
    // The stored GUIDs count as read only when both reads return 1; otherwise ResolveGuids takes
    // the default device.
    const bool displayGuid = stdRegistry_GetBinary("displayDeviceGUID", s->displayGuid, 16) == 1;
    const bool guid3D = stdRegistry_GetBinary("3DDeviceGUID", s->guid3D, 16) == 1;
    *guidsRead = displayGuid && guid3D;
    // A missing displayMode takes the default mode; the other missing values keep what s already
    // holds.
    s->displayMode = stdRegistry_GetInt("displayMode", qxGUIDisplay_state.defaultMode);
    s->b3DAccel = stdRegistry_GetBool("b3DAccel", s->b3DAccel);
    // An out-of-range gamma becomes 0 rather than the current value, and an out-of-range view size
    // becomes 5.
    s->gammaLevel = qxGUIDisplay_InRange(stdRegistry_GetInt("gammaLevel", s->gammaLevel), 0, QXGUIDISPLAY_MAX_GAMMA, 0);
    s->bRGBVertex = stdRegistry_GetBool("bRGBVertex", s->bRGBVertex);
    // The minimum texture dimension is taken as stored, with no range check.
    s->minTextureDimension = stdRegistry_GetInt("minTextureDimension", s->minTextureDimension);
    s->viewSize = qxGUIDisplay_InRange(stdRegistry_GetInt("viewSize", QXGUIDISPLAY_DEFAULT_VIEW_SIZE), 0,
                                       QXGUIDISPLAY_MAX_VIEW_SIZE, QXGUIDISPLAY_DEFAULT_VIEW_SIZE);
    s->bNoPageFlip = stdRegistry_GetBool("bNoPageFlip", s->bNoPageFlip);
    s->bSysBackbuffer = stdRegistry_GetBool("bSysBackbuffer", s->bSysBackbuffer);
}

// The device with the stored GUID. Devices without a GUID of their own all
// carry the null GUID, so the default device is asked first: a stored null
// GUID then names it and not the windowed device listed before it.
int qxGUIDisplay_FindDevice(const uint8_t* guid)
{
    const stdDisplayDeviceList* list = qxGUIDisplay_state.list;
    const int first = qxGUIDisplay_state.defaultDevice;
    // qxGUIDisplay_Entry is non-null only when the list exists, so list is safe to index here.
    // Returns -1 when no device matches.
    if (qxGUIDisplay_Entry(first) && memcmp(list->aDevices[first].device.guid, guid, 16) == 0)
        return first;
    for (int i = 0; list && i < list->numDevices; i++)
        if (memcmp(list->aDevices[i].device.guid, guid, 16) == 0)
            return i;
    return -1;
}

int qxGUIDisplay_Find3D(int device, const uint8_t* guid)
{
    // Returns -1 when no 3D device of that device has the GUID.
    for (int j = 0; j < qxGUIDisplay_Num3D(device); j++) {
        qxGUIDisplay3DCaps d;
        if (qxGUIDisplay_Read3D(device, j, &d) && memcmp(d.guid, guid, 16) == 0)
            return j;
    }
    return -1;
}

// The default device with the software renderer.
void qxGUIDisplay_UseDefaultDevice(qxDisplaySettings* s)
{
    s->displayDevice = qxGUIDisplay_state.defaultDevice;
    const stdDisplayDeviceEntry* entry = qxGUIDisplay_Entry(s->displayDevice);
    // The display GUID is copied only when the default entry exists; otherwise it keeps the value
    // already in s.
    if (entry)
        memcpy(s->displayGuid, entry->device.guid, 16);
    s->device3D = QXGUIDISPLAY_SOFTWARE_3D;
    memcpy(s->guid3D, qxGUIDisplay_aSoftwareGuid, 16);
    s->b3DAccel = 0;
}

void qxGUIDisplay_ResolveGuids(qxDisplaySettings* s, bool guidsRead)
{
    if (!guidsRead) {
        qxGUIDisplay_UseDefaultDevice(s);
        return;
    }
    const int device = qxGUIDisplay_FindDevice(s->displayGuid);
    int device3D = -1;
    if (device >= 0)
        device3D = memcmp(s->guid3D, qxGUIDisplay_aSoftwareGuid, 16) == 0 ? QXGUIDISPLAY_SOFTWARE_3D
                                                                          : qxGUIDisplay_Find3D(device, s->guid3D);
    // A display device found with a 3D GUID not found still resets both to the defaults, so the
    // pair stays consistent.
    if (device < 0 || device3D < 0) {
        qxGUIDisplay_UseDefaultDevice(s);
        return;
    }
    s->displayDevice = device;
    s->device3D = device3D;
}

// A stored mode outside the device's list takes the default mode (or the
// first when the device is not the default one and has fewer modes).
void qxGUIDisplay_CheckMode(qxDisplaySettings* s)
{
    int count = 0;
    qxGUIDisplay_Modes(s->displayDevice, &count);
    if (s->displayMode >= 0 && s->displayMode < count)
        return;
    // Example: a stored mode 25 on a device with 12 modes and a default mode of 30 becomes 0; with
    // a default of 4 it becomes 4.
    s->displayMode = qxGUIDisplay_state.defaultMode < count ? qxGUIDisplay_state.defaultMode : 0;
}

} // namespace

int qxGUIDisplay_Startup()
{
    qxGUIDisplay_PrepareMenus();
    // The list must exist before ChooseDefaults and the GUID lookups, which read it through
    // qxGUIDisplay_Entry.
    qxGUIDisplay_state.list = qxGUIDisplay_buildList();
    const int highRes = stdRegistry_GetInt("bHighResGraphicsInstall", 1);
    // Defaults come before ReadValues, which uses defaultMode when no mode is stored.
    qxGUIDisplay_ChooseDefaults(highRes);
    qxDisplaySettings* s = &qxMain_displaySettings;
    bool guidsRead = false;
    qxGUIDisplay_ReadValues(s, &guidsRead);
    qxGUIDisplay_ResolveGuids(s, guidsRead);
    // The mode is checked only after the device is resolved, against that device's modes.
    qxGUIDisplay_CheckMode(s);
    int device = 0, device3D = 0;
    qxGUIDisplay_state.bHardware3D = qxGUIDisplay_FindHardware3D(&device, &device3D);
    qxGUIDisplay_state.hardwareDevice = device;
    qxGUIDisplay_state.hardware3DDevice = device3D;
    // Without a passing hardware device 3D acceleration is switched off, whatever was stored.
    if (!qxGUIDisplay_state.bHardware3D)
        s->b3DAccel = 0;
    // View sizes are computed last, from the final device and mode.
    qxGUIDisplay_UpdateViewSizes();
    return 1;
}

void qxGUIDisplay_Shutdown()
{
    const qxDisplaySettings* s = &qxMain_displaySettings;
    // The same keys ReadValues reads, so the next start-up gets these values back.
    stdRegistry_SetBinary("displayDeviceGUID", s->displayGuid, 16);
    stdRegistry_SetBinary("3DDeviceGUID", s->guid3D, 16);
    stdRegistry_SetInt("displayMode", s->displayMode);
    stdRegistry_SetBool("b3DAccel", s->b3DAccel);
    stdRegistry_SetInt("gammaLevel", s->gammaLevel);
    stdRegistry_SetBool("bRGBVertex", s->bRGBVertex);
    stdRegistry_SetInt("minTextureDimension", s->minTextureDimension);
    stdRegistry_SetInt("viewSize", s->viewSize);
    stdRegistry_SetBool("bNoPageFlip", s->bNoPageFlip);
    stdRegistry_SetBool("bSysBackbuffer", s->bSysBackbuffer);
    // The list is freed and its pointer cleared, so later lookups through qxGUIDisplay_Entry
    // return null.
    stdCore_FreeDisplayDeviceList(qxGUIDisplay_state.list);
    qxGUIDisplay_state.list = nullptr;
    qxGUIDisplay_FreeLists();
}

// ---- View sizes ---------------------------------------------------------------------

namespace {

// Halves round up: 200 * 0.34375 = 68.75 gives 69, and 2.5 gives 3.
int32_t qxGUIDisplay_RoundHalfUp(double value) { return (int32_t)std::floor(value + 0.5); }

} // namespace

void qxGUIDisplay_UpdateViewSizes()
{
    static const double kFractions[QXMAIN_NUM_VIEW_SIZES] = {0.25,   0.34375, 0.4375, 0.53125, 0.625, 0.71875,
                                                             0.8125, 0.875,   0.9375, 1.0,     1.0};
    qxDisplaySettings* s = &qxMain_displaySettings;
    int count = 0;
    const stdVideoMode* modes = qxGUIDisplay_Modes(s->displayDevice, &count);
    // With an invalid device or mode the sizes keep their previous values.
    if (!modes || s->displayMode < 0 || s->displayMode >= count)
        return;
    const int width = modes[s->displayMode].format.width;
    const int height = modes[s->displayMode].format.height;
    for (int i = 0; i < QXMAIN_NUM_VIEW_SIZES; i++) {
        qxViewSize& v = s->aViewSizes[i];
        // For 640x480, index 1 gives 220 by 165; indices 9 and 10 are both full screen.
        v.width = qxGUIDisplay_RoundHalfUp(width * kFractions[i]);
        v.height = qxGUIDisplay_RoundHalfUp(height * kFractions[i]);
        v.centerX = (float)width / 2.0f;
        // Indices 0 to 5 centre vertically at 36 percent of the height (172.8 for 480), the rest
        // at half (240).
        v.centerY = i <= 5 ? (float)((double)height * 0.36) : (float)height / 2.0f;
    }
}
