// Display devices and modes: the device list (the windowed device first, then
// the full-screen drivers), mode lists, setting a mode with its front and back
// pages, presenting, the palette and gamma of 8-bit modes and GDI text.
#include "Win95/stdDisplay.h"

#include "Win95/stdGdi.h"
#include "Win95/stdWinUtil.h"

#include <cstring>

int stdDisplay_bStartup;
int stdDisplay_bOpen;
int stdDisplay_bModeSet;
int stdDisplay_bPageFlip;
int stdDisplay_numDevices;
stdDisplayDevice stdDisplay_aDisplayDevices[STDDISPLAY_MAX_DEVICES];
int stdDisplay_curDevice;
stdDisplayDevice* stdDisplay_pCurDevice;
int stdDisplay_numVideoModes;
stdVideoMode stdDisplay_aVideoModes[STDDISPLAY_MAX_MODES];
int stdDisplay_curMode;
stdVideoMode stdDisplay_curVideoMode;
tVBuffer stdDisplay_frontBuffer;
tVBuffer stdDisplay_backBuffer;

namespace {

// Windowed device.
platHdc g_windowDc;
platHdc g_memoryDc;
platHbitmap g_dib;
platHbitmap g_previousBitmap;
uint8_t* g_dibPixels;

// Full-screen device.
platDisplayDevice* g_directDraw;
platPalette* g_primaryPalette;
uint32_t g_coopLevel;

// Palettes and gamma.
uint8_t g_masterPalette[768];
uint8_t g_curPalette[768];
int g_gammaCount;
double* g_gammaTable;
int g_gammaLevel;

int g_fontHeight; // 0 while no mode is set

constexpr uint32_t kTextColor = 0xFFFF00; // yellow

// True only while a device is open and that device is a full-screen driver. Most entry points pick
// the full-screen or the windowed path with this test, so it must still hold while a full-screen
// mode is being torn down.
bool IsDirectDrawDevice()
{
    return stdDisplay_bOpen && stdDisplay_pCurDevice && stdDisplay_pCurDevice->caps.bDirectDraw;
}

// An 8-bit mode is the only case where palette and gamma changes reach the screen. Before any mode
// is set this is false, and the palette setters then return 0.
bool IsIndexedMode()
{
    return stdDisplay_bModeSet && stdDisplay_curVideoMode.format.colorFormat.colorMode == STDCOLOR_INDEXED;
}

// Always leaves a terminated string of at most 127 characters in the 128-byte name fields, and an
// empty one for a null source.
void CopyName(char* dest, const char* src)
{
    std::strncpy(dest, src ? src : "", 127);
    dest[127] = 0;
}

// Packed layout with no row padding, e.g. 320x200 at 8 bpp gives a pitch of 320 and 64000 bytes,
// and 640x480 at 16 bpp gives a pitch of 1280 and 614400 bytes.
stdVBufferFormat FormatOf(int width, int height, int bpp, const stdColorFormat& colorFormat)
{
    stdVBufferFormat f = {};
    const int bytes = bpp / 8;
    f.width = width;
    f.height = height;
    f.pitch = width * bytes;
    f.pitchInPixels = width;
    f.sizeInBytes = f.pitch * height;
    f.colorFormat = colorFormat;
    return f;
}

// The ten fixed modes of the windowed device, in listing order.
void ListWindowedModes()
{
    struct Fixed {
        int width, height;
        float aspect;
        const stdColorFormat* format;
    };
    const Fixed fixed[] = {
        {320, 200, 0.75f, &stdColor_cfIndexed8}, {320, 240, 1.0f, &stdColor_cfIndexed8},
        {400, 400, 1.0f, &stdColor_cfIndexed8},  {512, 384, 1.0f, &stdColor_cfIndexed8},
        {640, 480, 1.0f, &stdColor_cfIndexed8},  {1024, 768, 1.0f, &stdColor_cfIndexed8},
        {1280, 1024, 1.0f, &stdColor_cfIndexed8}, {320, 240, 1.0f, &stdColor_cfRGB555},
        {640, 480, 1.0f, &stdColor_cfRGB555},    {640, 480, 1.0f, &stdColor_cfRGB565},
    };
    // The fixed list replaces whatever was listed before. Its ten entries fit well inside
    // STDDISPLAY_MAX_MODES.
    stdDisplay_numVideoModes = 0;
    for (const Fixed& m : fixed) {
        stdVideoMode& mode = stdDisplay_aVideoModes[stdDisplay_numVideoModes++];
        mode.bModeX = 0;
        mode.aspect = m.aspect;
        mode.format = FormatOf(m.width, m.height, m.format->bpp, *m.format);
    }
}

// Returns false only when the list is full. The enumeration callbacks hand that result back
// unchanged.
bool RecordMode(const platDisplayModeDesc* desc, int modeX)
{
    if (stdDisplay_numVideoModes >= STDDISPLAY_MAX_MODES)
        return false;
    stdVideoMode mode = {};
    mode.bModeX = modeX;
    // Only 320x200 is marked 0.75; every other size gets 1.0, matching the fixed windowed list.
    mode.aspect = (desc->width == 320 && desc->height == 200) ? 0.75f : 1.0f;
    stdColorFormat& cf = mode.format.colorFormat;
    if (desc->indexed) {
        cf = stdColor_cfIndexed8;
    } else {
        cf.colorMode = STDCOLOR_RGB;
        cf.bpp = desc->bpp;
        // An RGB mode's channel bits, shifts and losses come from the driver's masks rather than
        // from a fixed format.
        stdColor_ChannelFromMask(desc->redMask, &cf.redBits, &cf.redShift, &cf.redLoss);
        stdColor_ChannelFromMask(desc->greenMask, &cf.greenBits, &cf.greenShift, &cf.greenLoss);
        stdColor_ChannelFromMask(desc->blueMask, &cf.blueBits, &cf.blueShift, &cf.blueLoss);
    }
    const int bytes = cf.bpp / 8;
    // Still returns true, so a sub-byte depth is skipped without ending the enumeration.
    if (bytes <= 0)
        return true; // a depth below a byte cannot be drawn into; not listed
    mode.format.width = desc->width;
    mode.format.height = desc->height;
    mode.format.pitch = desc->pitch;
    // The pitch comes from the driver and may exceed width times bytes, while the size uses the
    // width. For example, 640x480 at 16 bpp with a pitch of 1536 gives 768 pixels per row and
    // 614400 bytes.
    mode.format.pitchInPixels = desc->pitch / bytes;
    mode.format.sizeInBytes = bytes * desc->width * desc->height;
    stdDisplay_aVideoModes[stdDisplay_numVideoModes++] = mode;
    return true;
}

// A quicksort of the mode list by stdDisplay_CompareModes.
void SortModes(stdVideoMode* modes, int count)
{
    if (count < 2)
        return;
    // The pivot is copied by value because the swaps below move elements through its original
    // slot.
    const stdVideoMode pivot = modes[count / 2];
    int i = 0, j = count - 1;
    // Hoare-style partition: i and j meet or cross, then each side is sorted recursively. A side
    // of one element needs no call.
    while (i <= j) {
        while (i < count && stdDisplay_CompareModes(&modes[i], &pivot) < 0)
            ++i;
        while (j >= 0 && stdDisplay_CompareModes(&modes[j], &pivot) > 0)
            --j;
        if (i <= j) {
            const stdVideoMode t = modes[i];
            modes[i] = modes[j];
            modes[j] = t;
            ++i;
            --j;
        }
    }
    if (j > 0)
        SortModes(modes, j + 1);
    if (i < count - 1)
        SortModes(modes + i, count - i);
}

// A display page over pixels the module does not allocate.
void MakeMemoryPage(tVBuffer* buffer, uint8_t* pixels)
{
    // Both windowed pages are built over the same DIB pixels. Drawing to the back page therefore
    // writes straight into the section, and presenting is a blit.
    std::memset(buffer, 0, sizeof *buffer);
    buffer->kind = STDVBUFFER_MEMORY;
    // The page starts with a lock count of 1 because its pixels are a plain pointer that stays
    // mapped for the whole mode.
    buffer->lockCount = 1;
    buffer->format = stdDisplay_curVideoMode.format;
    // Pages point at the master palette itself, so later master changes show through them without
    // a rebuild.
    buffer->palette = g_masterPalette;
    buffer->pixels = pixels;
}

void MakeSurfacePage(tVBuffer* buffer, platSurface* surface)
{
    std::memset(buffer, 0, sizeof *buffer);
    buffer->kind = STDVBUFFER_SURFACE;
    buffer->format = stdDisplay_curVideoMode.format;
    buffer->palette = g_masterPalette;
    buffer->surface = surface;
    // The surface description supplies the real pitch, which replaces the packed pitch copied from
    // the mode. The size is then recomputed from it.
    platDisplay_GetSurfaceDesc(surface, &buffer->surfaceDesc);
    buffer->inVideoMemory = (buffer->surfaceDesc.caps & PLAT_SCAPS_VIDEOMEMORY) ? 1 : 0;
    const int bytes = buffer->format.colorFormat.bpp / 8;
    buffer->format.pitch = buffer->surfaceDesc.pitch;
    // A depth below one byte would divide by zero, so pitchInPixels is left at 0.
    buffer->format.pitchInPixels = bytes ? buffer->surfaceDesc.pitch / bytes : 0;
    buffer->format.sizeInBytes = buffer->format.pitch * buffer->format.height;
}

// Expands 256 RGB triples into 256 four-byte entries, with the flag byte written into the fourth
// byte of each.
void PaletteEntries(uint8_t* entries1024, const uint8_t* palette768, uint8_t flags)
{
    for (int i = 0; i < 256; ++i) {
        entries1024[4 * i] = palette768[3 * i];
        entries1024[4 * i + 1] = palette768[3 * i + 1];
        entries1024[4 * i + 2] = palette768[3 * i + 2];
        entries1024[4 * i + 3] = flags;
    }
}

int PresentWindowed()
{
    // Pending GDI drawing into the section is flushed first, so the blit copies the finished
    // frame.
    platDisplay_GdiFlush();
    const stdVBufferFormat& f = stdDisplay_curVideoMode.format;
    // Copies the whole mode area from the memory DC, which holds the DIB, to the window DC.
    // Returns 1 on success and 0 otherwise.
    return platDisplay_BitBlt(g_windowDc, 0, 0, f.width, f.height, g_memoryDc, 0, 0) ? 1 : 0;
}

// The current palette: the master after the current gamma level.
void RecomputeCurrentPalette()
{
    // An out-of-range level or a missing table copies the master unchanged.
    stdDisplay_GammaCorrectPalette(g_curPalette, g_masterPalette, 0, g_gammaLevel);
}

// The device the video buffers make their surfaces on while one is open.
platDisplayDevice* SurfaceDevice()
{
    // Registered with the video buffers at startup. It yields null whenever no full-screen device
    // is open, including while windowed.
    return IsDirectDrawDevice() ? stdDisplay_GetDirectDraw() : nullptr;
}

bool LevelInRange(int level)
{
    // Level 0 means no correction, and levels 1 to g_gammaCount select table entry level-1. Any
    // level is rejected while no table is set.
    return g_gammaTable && level >= 0 && level <= g_gammaCount;
}

} // namespace

// ---------------------------------------------------------------------------
// Devices

bool stdDisplay_EnumDeviceCallback(const platDisplayDriverDesc* driver, void* context)
{
    (void)context;
    // Called once per full-screen driver. The slot is filled in place but counted only on success,
    // so a driver that is skipped or fails leaves its slot to be overwritten by the next one.
    if (stdDisplay_numDevices >= STDDISPLAY_MAX_DEVICES)
        return false;
    stdDisplayDevice& d = stdDisplay_aDisplayDevices[stdDisplay_numDevices];
    std::memset(&d, 0, sizeof d);
    d.caps.bDirectDraw = 1;
    d.caps.bFullScreen = 1;
    // A driver without a GUID is taken as the primary driver. Later it is opened by passing null
    // instead of a GUID.
    if (driver->hasGuid) {
        std::memcpy(d.guid, driver->guid, sizeof d.guid);
        d.caps.bHasGuid = 1;
    } else {
        d.caps.bPrimaryDriver = 1;
    }
    CopyName(d.description, driver->description);
    CopyName(d.driverName, driver->name);

    platDisplayDevice* dd = platDisplay_CreateDevice(driver->hasGuid ? driver->guid : nullptr);
    if (!dd)
        return true; // skip this driver
    // Exclusive full-screen access is taken only long enough to read the 3D flag and the memory
    // figures. The level is then set back to normal before the device is released.
    if (!platDisplay_SetCooperativeLevel(dd, PLAT_COOP_EXCLUSIVE | PLAT_COOP_FULLSCREEN)) {
        platDisplay_ReleaseDevice(dd);
        // Unlike a device that fails to be created, a refused cooperative level returns false
        // instead of skipping the driver.
        return false;
    }
    const platDisplayDriverDesc* caps = platDisplay_GetDeviceDriver(dd);
    d.caps.b3DHardware = caps->has3D ? 1 : 0;
    d.totalVideoMemory = caps->totalVideoMemory;
    d.freeVideoMemory = caps->freeVideoMemory;
    const bool normal = platDisplay_SetCooperativeLevel(dd, PLAT_COOP_NORMAL);
    platDisplay_ReleaseDevice(dd);
    if (!normal)
        return false;
    ++stdDisplay_numDevices;
    return true;
}

int stdDisplay_Startup()
{
    stdDisplay_bStartup = 1;
    // Must run before any buffer needs a surface. Until a full-screen device opens, the registered
    // function hands out null.
    stdVBuffer_SetSurfaceDevice(SurfaceDevice);
    stdDisplay_numDevices = 0;
    std::memset(stdDisplay_aDisplayDevices, 0, sizeof stdDisplay_aDisplayDevices);

    // Slot 0 is always the windowed device. Its caps are bDirectDraw 0, bHasGuid 0, b3DHardware 0,
    // bPrimaryDriver 1 and bFullScreen 0.
    stdDisplayDevice& window = stdDisplay_aDisplayDevices[0];
    CopyName(window.driverName, "Window Display Device");
    CopyName(window.description, "DIBsection windowed display");
    window.caps = {0, 0, 0, 1, 0};
    window.totalVideoMemory = 2000000;
    window.freeVideoMemory = 2000000;
    stdDisplay_numDevices = 1;

    platDisplay_EnumerateDrivers(stdDisplay_EnumDeviceCallback, nullptr);
    return 1;
}

void stdDisplay_Shutdown()
{
    stdDisplay_bStartup = 0;
    // The desktop mode is restored only when a full-screen device is still open with its device
    // object.
    if (IsDirectDrawDevice() && g_directDraw)
        platDisplay_RestoreDisplayMode(g_directDraw);
}

bool stdDisplay_EnumModeXCallback(const platDisplayModeDesc* mode, void* context)
{
    (void)context;
    if (stdDisplay_numVideoModes >= STDDISPLAY_MAX_MODES)
        return false;
    // The Mode X pass records only 320-pixel-wide modes, each flagged with bModeX = 1.
    if (mode->width != 320)
        return true;
    return RecordMode(mode, 1);
}

bool stdDisplay_EnumModeCallback(const platDisplayModeDesc* mode, void* context)
{
    (void)context;
    return RecordMode(mode, 0);
}

int stdDisplay_EnumModes()
{
    const stdDisplayDevice* d = stdDisplay_pCurDevice;
    // The device object created here stays in g_directDraw until the device is closed. Mode
    // setting, suspend and resume all reuse it.
    g_directDraw = platDisplay_CreateDevice(d->caps.bPrimaryDriver ? nullptr : d->guid);
    if (!g_directDraw)
        return 0;
    stdDisplay_numVideoModes = 0;
    // Runs as two passes: with Mode X allowed, then without it. The chain stops at the first
    // failing call. A 320-wide mode can be recorded in both passes, once with bModeX set. The
    // device is left at the normal cooperative level.
    const bool ok =
        platDisplay_SetCooperativeLevel(g_directDraw,
                                        PLAT_COOP_EXCLUSIVE | PLAT_COOP_FULLSCREEN | PLAT_COOP_ALLOWMODEX) &&
        platDisplay_EnumerateModes(g_directDraw, stdDisplay_EnumModeXCallback, nullptr) &&
        platDisplay_SetCooperativeLevel(g_directDraw, PLAT_COOP_EXCLUSIVE | PLAT_COOP_FULLSCREEN) &&
        platDisplay_EnumerateModes(g_directDraw, stdDisplay_EnumModeCallback, nullptr) &&
        platDisplay_SetCooperativeLevel(g_directDraw, PLAT_COOP_NORMAL);
    if (!ok) {
        stdDisplay_ReleaseDirectDraw();
        return 0;
    }
    return 1;
}

int stdDisplay_CompareModes(const void* a, const void* b)
{
    const stdVideoMode* m1 = (const stdVideoMode*)a;
    const stdVideoMode* m2 = (const stdVideoMode*)b;
    // When only one mode is Mode X, the order depends only on width. With equal widths the Mode X
    // mode sorts after the other, and with different widths it sorts before it.
    if (!m1->bModeX != !m2->bModeX) {
        const bool sameWidth = m1->format.width == m2->format.width;
        if (m1->bModeX)
            return sameWidth ? 1 : -1;
        return sameWidth ? -1 : 1;
    }
    // Otherwise the order is bpp, then width, then height, all ascending. For example, 8-bit
    // 640x480 comes before 16-bit 320x240.
    const int keys1[3] = {m1->format.colorFormat.bpp, m1->format.width, m1->format.height};
    const int keys2[3] = {m2->format.colorFormat.bpp, m2->format.width, m2->format.height};
    for (int i = 0; i < 3; ++i)
        if (keys1[i] != keys2[i])
            return keys1[i] < keys2[i] ? -1 : 1;
    return 0;
}

int stdDisplay_Open(int deviceIndex)
{
    // Opening twice without a close is refused, as is an index outside the enumerated devices.
    if (stdDisplay_bOpen || deviceIndex < 0 || deviceIndex >= stdDisplay_numDevices)
        return 0;
    stdDisplay_curDevice = deviceIndex;
    stdDisplay_pCurDevice = &stdDisplay_aDisplayDevices[deviceIndex];
    if (stdDisplay_pCurDevice->caps.bDirectDraw) {
        if (!stdDisplay_EnumModes()) {
            // A failed enumeration leaves the device unselected and bOpen clear.
            // stdDisplay_curDevice keeps the rejected index.
            stdDisplay_pCurDevice = nullptr;
            return 0;
        }
    } else {
        ListWindowedModes();
    }
    // Both device kinds end up with a sorted list, so mode indices given to stdDisplay_SetMode
    // refer to sorted order.
    SortModes(stdDisplay_aVideoModes, stdDisplay_numVideoModes);
    stdDisplay_bOpen = 1;
    return 1;
}

void stdDisplay_ReleaseDirectDraw()
{
    if (g_directDraw)
        platDisplay_ReleaseDevice(g_directDraw);
    g_directDraw = nullptr;
}

int stdDisplay_Close()
{
    if (!stdDisplay_bOpen)
        return 0;
    // The mode must be cleared while bOpen and the device pointer are still set.
    // stdDisplay_ClearMode uses them to choose the full-screen or the windowed release.
    stdDisplay_ClearMode();
    if (stdDisplay_pCurDevice->caps.bDirectDraw)
        stdDisplay_ReleaseDirectDraw();
    stdDisplay_bOpen = 0;
    stdDisplay_pCurDevice = nullptr;
    stdDisplay_numVideoModes = 0;
    return 1;
}

void stdDisplay_ReleaseAll()
{
    stdDisplay_ClearMode();
    // stdDisplay_Close also clears the mode, and when no device is open it returns without doing
    // anything.
    stdDisplay_Close();
    stdDisplay_bStartup = 0;
}

int stdDisplay_FindClosestDevice(const stdDisplayDeviceCaps* wanted)
{
    // Each device scores by the first capability that differs, in the order full screen,
    // full-screen driver, primary, 3D and GUID. An exact match returns at once. Otherwise the
    // highest score wins, ties keep the earlier device, and an empty list yields 0.
    int bestScore = -1, best = 0;
    for (int i = 0; i < stdDisplay_numDevices; ++i) {
        const stdDisplayDeviceCaps& c = stdDisplay_aDisplayDevices[i].caps;
        int score;
        if (c.bFullScreen != wanted->bFullScreen)
            score = 0;
        else if (c.bDirectDraw != wanted->bDirectDraw)
            score = 1;
        else if (c.bPrimaryDriver != wanted->bPrimaryDriver)
            score = 2;
        else if (c.b3DHardware != wanted->b3DHardware)
            score = 3;
        else if (c.bHasGuid == wanted->bHasGuid)
            return i;
        else
            score = 4;
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

int stdDisplay_FindClosestMode(const stdVideoMode* wanted, const stdVideoMode* modes, int count)
{
    const stdColorFormat& w = wanted->format.colorFormat;
    // Scored like the devices, with colour mode, then bpp, width and height. An indexed mode
    // matches at equal size. An RGB mode also needs equal channel bit counts, so a 555 request
    // facing a 565 mode of the same size scores 4. No modes yields 0.
    int bestScore = -1, best = 0;
    for (int i = 0; i < count; ++i) {
        const stdColorFormat& c = modes[i].format.colorFormat;
        int score;
        if (c.colorMode != w.colorMode)
            score = 0;
        else if (c.bpp != w.bpp)
            score = 1;
        else if (modes[i].format.width != wanted->format.width)
            score = 2;
        else if (modes[i].format.height != wanted->format.height)
            score = 3;
        else if (c.colorMode != STDCOLOR_RGB ||
                 (c.redBits == w.redBits && c.greenBits == w.greenBits && c.blueBits == w.blueBits))
            return i;
        else
            score = 4;
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------
// Modes

int stdDisplay_CreateWindowedDIB(const uint8_t* palette768)
{
    const stdVBufferFormat& f = stdDisplay_curVideoMode.format;
    // The window DC, DIB, memory DC and pixel pointer are the four handles that
    // stdDisplay_GetWindowedGdi hands out.
    g_windowDc = platDisplay_GetWindowDC(stdWinUtil_GetWindow());
    if (!g_windowDc)
        return 0;
    // An 8-bit mode gets a section with a colour table. A 16-bit mode with 6 green bits gets 565
    // masks, and any other 16-bit mode a plain 16-bit section.
    if (f.colorFormat.bpp == 8)
        g_dib = stdGdi_CreateDib8(g_windowDc, f.width, f.height, &g_dibPixels, palette768);
    else if (f.colorFormat.greenBits == 6)
        g_dib = stdGdi_CreateDib565(g_windowDc, f.width, f.height, &g_dibPixels);
    else
        g_dib = stdGdi_CreateDib16(g_windowDc, f.width, f.height, &g_dibPixels);
    if (!g_dib) {
        // The release function skips handles that are still zero, so it can undo a half-built
        // setup.
        stdDisplay_ReleaseWindowedDIB();
        return 0;
    }
    g_memoryDc = platDisplay_CreateCompatibleDC(g_windowDc);
    if (!g_memoryDc) {
        stdDisplay_ReleaseWindowedDIB();
        return 0;
    }
    // The bitmap the DC held before is kept so it can be selected back before the DC is deleted.
    g_previousBitmap = platDisplay_SelectBitmap(g_memoryDc, g_dib);
    MakeMemoryPage(&stdDisplay_frontBuffer, g_dibPixels);
    MakeMemoryPage(&stdDisplay_backBuffer, g_dibPixels);
    return 1;
}

void stdDisplay_ReleaseWindowedDIB()
{
    if (g_memoryDc) {
        // The DIB is selected out of the memory DC before the DC and the DIB are deleted.
        platDisplay_SelectBitmap(g_memoryDc, g_previousBitmap);
        platDisplay_DeleteDC(g_memoryDc);
    }
    if (g_dib)
        platDisplay_DeleteObject(g_dib);
    if (g_windowDc)
        platDisplay_ReleaseDC(stdWinUtil_GetWindow(), g_windowDc);
    g_memoryDc = g_windowDc = 0;
    g_dib = g_previousBitmap = 0;
    g_dibPixels = nullptr;
    std::memset(&stdDisplay_frontBuffer, 0, sizeof stdDisplay_frontBuffer);
    std::memset(&stdDisplay_backBuffer, 0, sizeof stdDisplay_backBuffer);
}

int stdDisplay_SetDDrawMode(const uint8_t* palette768, int pageFlip)
{
    const stdVideoMode& mode = stdDisplay_curVideoMode;
    // The level is saved so that stdDisplay_Resume can take it back after stdDisplay_Suspend drops
    // to the normal level.
    g_coopLevel = PLAT_COOP_EXCLUSIVE | PLAT_COOP_FULLSCREEN;
    // Mode X access is requested only for page flipping on a mode found in the Mode X pass.
    if (pageFlip && mode.bModeX)
        g_coopLevel |= PLAT_COOP_ALLOWMODEX;
    if (!platDisplay_SetCooperativeLevel(g_directDraw, g_coopLevel))
        return 0;
    if (!platDisplay_SetDisplayMode(g_directDraw, mode.format.width, mode.format.height,
                                    mode.format.colorFormat.bpp))
        return 0;

    platSurfaceDesc want = {};
    want.caps = PLAT_SCAPS_PRIMARYSURFACE | PLAT_SCAPS_3DDEVICE;
    if (pageFlip)
        want.caps |= PLAT_SCAPS_FLIP | PLAT_SCAPS_COMPLEX;
    platSurface* primary = platDisplay_CreateSurface(g_directDraw, &want);
    if (!primary)
        return 0;
    MakeSurfacePage(&stdDisplay_frontBuffer, primary);
    if (pageFlip) {
        platSurface* back = platDisplay_GetAttachedBackBuffer(primary);
        if (!back) {
            stdDisplay_ReleaseDDrawBuffers();
            return 0;
        }
        MakeSurfacePage(&stdDisplay_backBuffer, back);
    } else {
        // Without flipping, the back page is a copy of the front record over the same surface, so
        // frames are drawn on the visible page.
        stdDisplay_backBuffer = stdDisplay_frontBuffer;
    }

    if (mode.format.colorFormat.bpp == 8) {
        uint8_t entries[1024];
        // The hardware palette is built from the given palette, or from the master when none is
        // given, and is attached to both flip pages.
        PaletteEntries(entries, palette768 ? palette768 : g_masterPalette, 1);
        g_primaryPalette = platDisplay_CreatePalette(entries);
        platDisplay_SetSurfacePalette(primary, g_primaryPalette);
        if (pageFlip)
            platDisplay_SetSurfacePalette(stdDisplay_backBuffer.surface, g_primaryPalette);
    }
    return 1;
}

void stdDisplay_ReleaseDDrawBuffers()
{
    // The back surface is released separately only when flipping gave it a surface of its own.
    // Otherwise releasing the front covers both.
    if (stdDisplay_bPageFlip && stdDisplay_backBuffer.surface != stdDisplay_frontBuffer.surface)
        stdDisplay_VBufferReleaseSurface(&stdDisplay_backBuffer);
    stdDisplay_VBufferReleaseSurface(&stdDisplay_frontBuffer);
    if (g_primaryPalette)
        platDisplay_ReleasePalette(g_primaryPalette);
    g_primaryPalette = nullptr;
    std::memset(&stdDisplay_frontBuffer, 0, sizeof stdDisplay_frontBuffer);
    std::memset(&stdDisplay_backBuffer, 0, sizeof stdDisplay_backBuffer);
}

int stdDisplay_ClearMode()
{
    if (stdDisplay_bModeSet) {
        if (IsDirectDrawDevice())
            stdDisplay_ReleaseDDrawBuffers();
        else
            stdDisplay_ReleaseWindowedDIB();
    }
    // A font height of 0 signals to text drawing and its callers that no mode is set.
    g_fontHeight = 0;
    stdDisplay_bModeSet = 0;
    return 1;
}

int stdDisplay_SetMode(int modeIndex, const uint8_t* palette768, int pageFlip)
{
    if (!stdDisplay_bOpen || modeIndex < 0 || modeIndex >= stdDisplay_numVideoModes)
        return 0;
    // Setting a mode while another is set releases the old pages first.
    if (stdDisplay_bModeSet)
        stdDisplay_ClearMode();
    stdDisplay_bPageFlip = pageFlip;
    stdDisplay_curMode = modeIndex;
    stdDisplay_curVideoMode = stdDisplay_aVideoModes[modeIndex];
    // A null palette keeps the current master, which the full-screen path then uses for the
    // hardware palette.
    if (palette768)
        std::memcpy(g_masterPalette, palette768, sizeof g_masterPalette);

    const bool directDraw = IsDirectDrawDevice();
    // On failure bModeSet stays 0, so a later stdDisplay_ClearMode will not release pages that
    // were never made.
    if (directDraw ? !stdDisplay_SetDDrawMode(palette768, pageFlip) : !stdDisplay_CreateWindowedDIB(palette768))
        return 0;
    stdDisplay_bModeSet = 1; // the pages exist from here on; ClearMode releases them

    // The screen starts black. With flipping, the page that becomes the back after the flip is
    // cleared as well, so both pages are black.
    stdDisplay_VBufferFill(&stdDisplay_backBuffer, 0, nullptr);
    if (!directDraw) {
        PresentWindowed();
    } else if (pageFlip) {
        stdDisplay_FlipPrimary();
        stdDisplay_VBufferFill(&stdDisplay_backBuffer, 0, nullptr);
    } else {
        platDisplay_PresentSurface(stdDisplay_frontBuffer.surface);
    }

    RecomputeCurrentPalette();
    // Narrow modes use the small font. For example, 320x200 gives 12 and 640x480 gives 24.
    g_fontHeight = stdDisplay_curVideoMode.format.width < 640 ? 12 : 24;
    return 1;
}

void stdDisplay_Suspend()
{
    // Only a full-screen mode is blanked and dropped to the normal cooperative level. A windowed
    // mode is left untouched.
    if (!stdDisplay_bModeSet || !IsDirectDrawDevice())
        return;
    stdDisplay_VBufferFill(&stdDisplay_backBuffer, 0, nullptr);
    if (stdDisplay_bPageFlip) {
        stdDisplay_FlipPrimary();
        stdDisplay_VBufferFill(&stdDisplay_backBuffer, 0, nullptr);
    }
    platDisplay_SetCooperativeLevel(g_directDraw, PLAT_COOP_NORMAL);
}

void stdDisplay_Resume()
{
    // A g_coopLevel of 0 means no full-screen mode was ever set, so there is nothing to restore.
    if (IsDirectDrawDevice() && g_directDraw && g_coopLevel)
        platDisplay_SetCooperativeLevel(g_directDraw, g_coopLevel);
}

// ---------------------------------------------------------------------------
// Presenting

int stdDisplay_FlipPrimary()
{
    return platDisplay_FlipSurface(stdDisplay_frontBuffer.surface) ? 1 : 0;
}

int stdDisplay_Flip()
{
    if (!stdDisplay_bModeSet)
        return 0;
    // The windowed path reports 1 even when the blit fails.
    if (!IsDirectDrawDevice()) {
        PresentWindowed();
        return 1;
    }
    if (!stdDisplay_bPageFlip) {
        // The frame was drawn onto the visible page; the stand-in shows it now.
        platDisplay_PresentSurface(stdDisplay_frontBuffer.surface);
        return 1;
    }
    return stdDisplay_FlipPrimary();
}

int stdDisplay_WaitFlipDone()
{
    // Neither wait function waits. Both return 0 on the full-screen device and -1 otherwise.
    return IsDirectDrawDevice() ? 0 : -1;
}

int stdDisplay_WaitVBlank()
{
    return IsDirectDrawDevice() ? 0 : -1;
}

// ---------------------------------------------------------------------------
// Palettes and gamma

int stdDisplay_SetDDrawPaletteEntries(const uint8_t* palette768)
{
    // A hardware palette exists only after an 8-bit full-screen mode was set, so any other state
    // returns 0.
    if (!g_primaryPalette)
        return 0;
    uint8_t entries[1024];
    // The fourth byte is 0 here, where creating the palette used 1.
    PaletteEntries(entries, palette768, 0);
    if (!platDisplay_SetPaletteEntries(g_primaryPalette, 0, 256, entries))
        return 0;
    platDisplay_PresentSurface(stdDisplay_frontBuffer.surface); // a hardware palette shows at once
    return 1;
}

int stdDisplay_SetPalette(const uint8_t* palette768)
{
    if (!IsIndexedMode() || !palette768)
        return 0;
    if (IsDirectDrawDevice())
        return stdDisplay_SetDDrawPaletteEntries(palette768);
    // On the windowed device the DIB colour table is rewritten and then blitted, so the new
    // colours show at once.
    stdGdi_SetPalette(g_memoryDc, palette768);
    return PresentWindowed();
}

int stdDisplay_SetMasterPalette(const uint8_t* palette768)
{
    // Only the master and current palettes change here. The screen picks up the change on the next
    // stdDisplay_SetPalette, for example stdDisplay_SetPalette(stdDisplay_GetPalette()).
    std::memcpy(g_masterPalette, palette768, sizeof g_masterPalette);
    RecomputeCurrentPalette();
    return 1;
}

int stdDisplay_SetPaletteRange(const uint8_t* entries, int first, int count)
{
    // The range must lie within the 256 entries. For example, first 16 and count 16 writes bytes
    // 48 to 95 of both palettes.
    if (!IsIndexedMode() || !entries || first < 0 || count <= 0 || first + count > 256)
        return 0;
    std::memcpy(g_masterPalette + 3 * first, entries, (size_t)count * 3);
    if (LevelInRange(g_gammaLevel) && g_gammaLevel > 0)
        stdColor_GammaCorrect(g_curPalette + 3 * first, g_masterPalette + 3 * first, count,
                              g_gammaTable[g_gammaLevel - 1]);
    else
        std::memcpy(g_curPalette + 3 * first, g_masterPalette + 3 * first, (size_t)count * 3);
    // On the full-screen device only the stored palettes change. The hardware palette is left as
    // it was.
    if (!IsDirectDrawDevice()) {
        stdGdi_SetPaletteRange(g_memoryDc, g_curPalette + 3 * first, first, count);
        PresentWindowed();
    }
    return 1;
}

void stdDisplay_SetGammaTable(int count, double* table)
{
    // The table pointer is stored, not copied, so it must outlive its use. A null table sets the
    // count to 0.
    g_gammaCount = table ? count : 0;
    g_gammaTable = table;
}

int stdDisplay_GammaCorrectPalette(uint8_t* dest, const uint8_t* src, int ignored, int level)
{
    (void)ignored;
    // With an unusable level the source is still copied to the destination, yet 0 is returned. The
    // memmove allows the two to overlap.
    if (!LevelInRange(level)) {
        if (dest != src)
            std::memmove(dest, src, 768);
        return 0;
    }
    if (level == 0)
        std::memmove(dest, src, 768);
    else
        stdColor_GammaCorrect(dest, src, 256, g_gammaTable[level - 1]);
    return 1;
}

int stdDisplay_SetGammaLevel(int level)
{
    // Without a table the master itself goes to the screen; the level is kept
    // for when a table arrives.
    const bool haveTable = g_gammaTable != nullptr;
    // With a table, a level outside 0 to count is refused. Without one, any level is stored, the
    // master is shown uncorrected and the result is 0.
    if (haveTable && !LevelInRange(level))
        return 0;
    g_gammaLevel = level;
    RecomputeCurrentPalette();
    // In an 8-bit mode the recomputed palette goes straight to the screen.
    if (IsIndexedMode())
        stdDisplay_SetPalette(g_curPalette);
    return haveTable ? 1 : 0;
}

uint8_t* stdDisplay_GetPalette()
{
    return g_curPalette;
}

int stdDisplay_GetShownPalette(uint8_t* palette768)
{
    if (!g_primaryPalette) {
        std::memcpy(palette768, g_curPalette, 768);
        return 1;
    }
    uint8_t entries[1024];
    // The palette is read back from the hardware, and the fourth byte of each entry is dropped.
    platDisplay_GetPaletteEntries(g_primaryPalette, entries);
    for (int i = 0; i < 256; i++)
        std::memcpy(palette768 + 3 * i, entries + 4 * i, 3);
    return 1;
}

int stdDisplay_SetBlackPalette()
{
    static const uint8_t kBlack[768] = {};
    // Only the screen turns black. The master and current palettes are kept, so
    // stdDisplay_SetPalette(stdDisplay_GetPalette()) brings the colours back.
    return stdDisplay_SetPalette(kBlack);
}

// ---------------------------------------------------------------------------
// Text and GDI objects

int stdDisplay_DrawText(const char* text, int x, int y)
{
    if (!stdDisplay_bModeSet || !text)
        return 0;
    const int length = (int)std::strlen(text);
    if (IsDirectDrawDevice()) {
        // With flipping, text goes to the back page and shows after the next flip. Otherwise it
        // goes onto the visible page.
        platSurface* target = stdDisplay_bPageFlip ? stdDisplay_backBuffer.surface : stdDisplay_frontBuffer.surface;
        const platHdc dc = platDisplay_GetSurfaceDC(target);
        if (!dc)
            return 0;
        platDisplay_TextOut(dc, x, y, text, length, kTextColor, g_fontHeight);
        // The surface DC is released right after drawing, so the surface is not held between
        // calls.
        platDisplay_ReleaseSurfaceDC(target, dc);
        return 1;
    }
    // In windowed modes text lands in the DIB and shows at the next present.
    return platDisplay_TextOut(g_memoryDc, x, y, text, length, kTextColor, g_fontHeight) ? 1 : 0;
}

int stdDisplay_GetWindowedGdi(platHdc* windowDc, platHdc* memoryDc, platHbitmap* dib, uint8_t** dibPixels)
{
    // Only the windowed device has these handles. Each null output pointer is skipped.
    if (IsDirectDrawDevice())
        return 0;
    if (windowDc)
        *windowDc = g_windowDc;
    if (memoryDc)
        *memoryDc = g_memoryDc;
    if (dib)
        *dib = g_dib;
    if (dibPixels)
        *dibPixels = g_dibPixels;
    return 1;
}

platDisplayDevice* stdDisplay_GetDirectDraw()
{
    // The device object exists only while a full-screen device is open, and is null in windowed
    // use.
    return g_directDraw;
}

// The font height of the current mode (12 or 24 pixels; 0 without a mode).
int stdDisplay_GetTextFontHeight()
{
    return g_fontHeight;
}
