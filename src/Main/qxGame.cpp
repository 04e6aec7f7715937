// The game's screen while a level runs.
#include "Main/qxGame.h"

#include "Cog/drevCog.h"
#include "Engine/drevCamera.h"
#include "Engine/drevRender.h"
#include "Engine/drevState.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevControl.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevOverlayMap.h"
#include "Gameplay/drevPlayer.h"
#include "Gameplay/drevWeapon.h"
#include "General/stdBitmap.h"
#include "General/stdBmp.h"
#include "General/stdPalEffects.h"
#include "General/stdPcx.h"
#include "General/stdWFormat.h"
#include "Main/qxConsole.h"
#include "Main/qxHud.h"
#include "Main/qxHudInv.h"
#include "Main/qxHudSight.h"
#include "Main/qxMain.h"
#include "Main/qxPlayer.h"
#include "Main/qxStrings.h"
#include "Main/qxWin.h"
#include "Net/drevSaveGame.h"
#include "Platform/platClock.h"
#include "Platform/platFile.h"
#include "Render/rendCanvas.h"
#include "Render/rendCore.h"
#include "Win95/std3D.h"
#include "Win95/stdDisplay.h"
#include "Win95/stdInput.h"
#include "Win95/stdWinApp.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

qxGameState qxGame_state;

namespace {

// kThingNoCamera covers the dead bit 0x200 plus 0x2, so either bit blocks the camera key.
constexpr uint32_t kThingDead = 0x200;
constexpr uint32_t kThingNoCamera = 0x202;
constexpr uint32_t kTypeSight = 0x20000000;
constexpr uint32_t kTypeFullScreen = 0x80000000;
constexpr uint32_t kTypeHudHidden = 0x800000;
constexpr uint32_t kTypeNoSave = 0x200000;
constexpr uint32_t kNoRgbStates = 0x1b2;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
// Filled by qxGame_OpenMode. Until then its last view size has width 0, which is the test
// qxGame_RestoreDisplaySettings relies on.
qxDisplaySettings qxGame_savedSettings;
qxDisplaySettings& Settings() { return qxMain_displaySettings; }
bool Accel() { return Settings().b3DAccel != 0; }

// The whole back buffer black, the message lines above the view with it:
// they are drawn again, or a view made smaller or larger, the window back in
// front or a frame cleared before it is drawn would take them off the screen.
void FillBack()
{
    if (!qxGame_state.backBuffer)
        return;
    stdDisplay_VBufferFill(qxGame_state.backBuffer, 0, nullptr);
    qxConsole_RedrawLines();
}

// Both pages black: fill, flip, wait for the flip, fill again.
void BlankBothPages()
{
    FillBack();
    stdDisplay_Flip();
    stdDisplay_WaitFlipDone();
    FillBack();
}

// ---- Frame steps ------------------------------------------------------------------

void ClearIfWanted()
{
    // Frames are blanked when the settings ask for it, or when the geometry mode is 2 or lower.
    if (Settings().bClearDisplay || drevRender_geometryMode <= 2)
        FillBack();
}

// The effects work on the current palette, the level's after the gamma step:
// the level's own palette here would hand the screen a palette without the
// player's brightness whenever the effects change or end.
void UpdatePalette()
{
    stdPalEffects_UpdatePalette(stdDisplay_GetPalette());
    if (Accel()) {
        stdPalEffect summary{};
        summary.filterRed = stdPalEffects_state.filterRed;
        summary.filterGreen = stdPalEffects_state.filterGreen;
        summary.filterBlue = stdPalEffects_state.filterBlue;
        summary.tintRed = stdPalEffects_state.tintRed;
        summary.tintGreen = stdPalEffects_state.tintGreen;
        summary.tintBlue = stdPalEffects_state.tintBlue;
        summary.addRed = stdPalEffects_state.addRed;
        summary.addGreen = stdPalEffects_state.addGreen;
        summary.addBlue = stdPalEffects_state.addBlue;
        summary.fade = stdPalEffects_state.fade;
        rendCore_SetColorEffect(&summary);
    }
}

void RenderWorld() { drevMain_RenderFrame(); }

// Without a 3D device the rasteriser writes into the back buffer and the
// depth buffer, which hold their pixels only while locked: the world, the
// first-person view drawn over it and the faces the frame's end flushes all
// need the lock, so it spans the three.
void LockView()
{
    if (Accel() || !qxGame_state.backBuffer)
        return;
    stdDisplay_VBufferLock(qxGame_state.backBuffer);
    if (qxGame_state.zBuffer)
        stdDisplay_VBufferLock(qxGame_state.zBuffer);
}

void UnlockView()
{
    if (Accel() || !qxGame_state.backBuffer)
        return;
    if (qxGame_state.zBuffer)
        stdDisplay_VBufferUnlock(qxGame_state.zBuffer);
    stdDisplay_VBufferUnlock(qxGame_state.backBuffer);
}

// Example: 45 frames over 1500 ms give 30.0 fps. The full line also shows sector counts, the
// camera's sector index (-1 without one) and the index of the last non-empty thing. Two of its
// fields are always 0.
void ShowStats(bool full, uint32_t now, uint32_t elapsed)
{
    qxGameState& s = qxGame_state;
    const uint32_t frames = s.frameCounter - s.statFrames;
    s.lastFps = elapsed ? (float)frames * 1000.0f / (float)elapsed : 0.0f;
    char line[256];
    if (full) {
        int highest = -1;
        drevWorldRec* world = drevMain_pCurrentWorld;
        if (world)
            for (int i = 0; i < world->numThings; i++)
                if (world->aThings[i].type != 0)
                    highest = i;
        int sector = -1;
        if (drevCamera_pCurrent && drevCamera_pCurrent->sector && world)
            sector = (int)(drevCamera_pCurrent->sector - world->aSectors);
        stdUtil_Format(line, sizeof line, "%02.3f (%02d%%)f %3ds %3da %3dz %4dp %3d curSector %3d fo", s.lastFps, 0,
                       drevRender_numVisibleSectors, drevRender_numThingSectors, drevRender_numSprites, 0, sector,
                       highest);
    } else {
        stdUtil_Format(line, sizeof line, "%02.3f", s.lastFps);
    }
    qxConsole_SetLineNarrow(QXCONSOLE_STATS_LINE, line);
    s.statTime = now;
    s.statFrames = s.frameCounter;
}

// The frame counter advances even while stats are off. The line is rebuilt only once more than a
// second has passed.
void Stats()
{
    qxGameState& s = qxGame_state;
    s.frameCounter++;
    if (!qxMain_devOptions.dispStats && !qxMain_devOptions.frameRate)
        return;
    const uint32_t now = platClock_GetTicks();
    const uint32_t elapsed = now - s.statTime;
    if (elapsed > 1000)
        ShowStats(qxMain_devOptions.dispStats != 0, now, elapsed);
}

// The local thing's flags choose the overlays.
uint32_t LocalTypeFlags()
{
    drevThingRec* thing = qxGame_LocalThing();
    return thing ? thing->typeFlags : 0;
}

void ColorOverlay()
{
    if (Accel())
        std3D_DrawColorOverlay();
}

void Record()
{
    if (qxMain_devOptions.record && stdWinApp_TakeRecordedPicture())
        qxGame_Screenshot();
}

// With system-memory rendering, the finished frame is copied onto a display page before the flip.
void Present()
{
    qxGameState& s = qxGame_state;
    if (s.sysBackBuffer) {
        // The frame drawn in system memory goes onto the page shown next:
        // the front one without page flipping, else the one the flip shows.
        tVBuffer* shown = stdDisplay_bPageFlip ? &stdDisplay_backBuffer : s.frontBuffer;
        if (shown)
            stdDisplay_VBufferCopy(shown, s.sysBackBuffer, 0, 0, nullptr, 0);
    }
    stdDisplay_Flip();
}

} // namespace

// The default order of one frame's steps. qxGame_frame starts as a copy, so single steps can be
// replaced and later restored from this table.
const qxGameFrameCalls qxGame_defaultFrame = {
    .clearBack = ClearIfWanted,
    .eraseLines = qxConsole_EraseLines,
    .eraseIcons = qxHudInv_Erase,
    .eraseHud = qxHud_Erase,
    .eraseSight = qxHudSight_Erase,
    .eraseScreen = qxHudScreen_Erase,
    .updatePalette = UpdatePalette,
    .startFrame = rendCore_StartFrame,
    .renderWorld = RenderWorld,
    .drawPov = qxPlayer_DrawPov,
    .endFrame = rendCore_EndFrame,
    .stats = Stats,
    .drawSight = qxHudSight_Draw,
    .drawScreen = qxHudScreen_Draw,
    .drawHud = qxHud_Draw,
    .drawLines = qxConsole_DrawLines,
    .drawIcons = qxHudInv_Draw,
    .colorOverlay = ColorOverlay,
    .screenshot = Record,
    .present = Present,
};
qxGameFrameCalls qxGame_frame = qxGame_defaultFrame;
qxGameMenuCalls qxGame_menuCalls;

drevThingRec* qxGame_LocalThing() { return drevPlayer_pLocalThing; }

// ---- View sizes -------------------------------------------------------------------

void qxGame_ComputeViewSizes(int width, int height, qxGameViewSize* out)
{
    // Example for 640x480: size 0 is 160x120 and size 1 is 220x165; sizes 9 and 10 are full
    // screen. Sizes 0 to 5 are centred at 36% of the height (172.8 for 480), the larger ones at
    // half the height.
    static const double kFractions[QXGAME_NUM_VIEW_SIZES] = {0.25,   0.34375, 0.4375, 0.53125, 0.625, 0.71875,
                                                             0.8125, 0.875,   0.9375, 1.0,     1.0};
    for (int i = 0; i < QXGAME_NUM_VIEW_SIZES; i++) {
        out[i].width = (int)std::floor(width * kFractions[i] + 0.5);
        out[i].height = (int)std::floor(height * kFractions[i] + 0.5);
        out[i].centerX = (float)width / 2.0f;
        out[i].centerY = i <= 5 ? (float)(height * 0.36) : (float)height / 2.0f;
    }
}

// Example, 640x480 at size 0: left 240, top (int)(172.8-60)=112, right 399, bottom 231, not full.
// Size 9 gives 0,0 to 639,479, full. Right and bottom are inclusive and clamped to the screen.
qxGameViewRect qxGame_ViewRectOf(const qxGameViewSize& size, int width, int height)
{
    qxGameViewRect r{};
    r.left = Clamp((int)(size.centerX - (float)size.width / 2.0f), 0, width - 1);
    r.top = Clamp((int)(size.centerY - (float)size.height / 2.0f), 0, height - 1);
    r.right = std::min(width - 1, r.left + size.width - 1);
    r.bottom = std::min(height - 1, r.top + size.height - 1);
    r.full = size.width == width && size.height == height;
    r.centerX = size.centerX;
    r.centerY = size.centerY;
    return r;
}

// ---- Start-up ---------------------------------------------------------------------

int qxGame_Startup()
{
    if (!stdDisplay_Startup())
        return 1;
    // Level 0 uses exponent 1.0; later levels use 1/1.1 through 1/2.3.
    static double gamma[QXGAME_NUM_GAMMA_LEVELS] = {1 / 1.0, 1 / 1.1, 1 / 1.2, 1 / 1.4, 1 / 1.6,
                                                    1 / 1.8, 1 / 1.9, 1 / 2.0, 1 / 2.1, 1 / 2.3};
    stdDisplay_SetGammaTable(QXGAME_NUM_GAMMA_LEVELS, gamma);
    qxHud_Startup();
    qxHudSight_Startup();
    qxHudScreen_Startup();
    // Point at the display pages before any mode opens, so code that fills or shoots the back
    // buffer has a target.
    qxGame_state.frontBuffer = &stdDisplay_frontBuffer;
    qxGame_state.backBuffer = &stdDisplay_backBuffer;
    stdPalEffects_Open(stdDisplay_SetPalette);
    drevCamera_Startup();
    qxGame_state.started = 1;
    return 1;
}

void qxGame_Shutdown()
{
    // An open mode is closed first, so its renderer and buffers go before the display itself.
    if (!qxGame_state.started)
        return;
    if (qxGame_state.modeOpen)
        qxGame_CloseMode();
    drevCamera_Shutdown();
    qxHud_Shutdown();
    qxHudSight_Shutdown();
    qxHudScreen_Shutdown();
    stdPalEffects_Close();
    stdDisplay_Close();
    stdDisplay_Shutdown();
    qxGame_state.started = 0;
}

// ---- Mode -------------------------------------------------------------------------

namespace {

// Sets *kept when the wanted device is already open, so the mode can be reused. A different device
// closes the current one first.
int qxGame_OpenDevice(int* kept)
{
    const int device = Settings().displayDevice;
    *kept = stdDisplay_bOpen && stdDisplay_curDevice == device;
    if (*kept)
        return 1;
    if (stdDisplay_bOpen)
        stdDisplay_Close();
    return stdDisplay_Open(device);
}

// A kept device already in the same mode, with the back buffer in the same kind of memory, keeps
// that mode; in 8 bits only its palette is replaced. Otherwise the mode is set, with page flipping
// unless the settings turn it off.
int qxGame_SetDisplayMode(const uint8_t* palette, int kept, int inVideoMemory)
{
    const int mode = Settings().displayMode;
    if (mode < 0 || mode >= stdDisplay_numVideoModes)
        return 0;
    if (kept && stdDisplay_bModeSet && stdDisplay_curMode == mode &&
        stdDisplay_backBuffer.inVideoMemory == inVideoMemory) {
        if (stdDisplay_curVideoMode.format.colorFormat.bpp == 8)
            stdDisplay_SetMasterPalette(palette);
        return 1;
    }
    return stdDisplay_SetMode(mode, palette, !Settings().bNoPageFlip);
}

// With 3D acceleration the device owns depth, so zBuffer stays null and the renderer clears depth
// each frame. Without it a 16-bit depth buffer the size of the screen is made: 640x480 gives pitch
// 1280 and 614400 bytes.
int qxGame_OpenRenderer()
{
    qxGameState& s = qxGame_state;
    if (Accel()) {
        std3D_Startup();
        if (!std3D_Open(Settings().device3D, 1)) {
            std3D_Shutdown();
            return 0;
        }
        // A software 3D device loses the kNoRgbStates bits of its render state.
        if (std3D_pCurDevice && std3D_pCurDevice->bHardware == 0)
            std3D_SetRenderState(std3D_GetRenderState() & ~kNoRgbStates);
        std3D_SetTextureSizeLimits(Settings().minTextureDimension, Settings().minTextureDimension, 256, 256);
        if (!rendCore_Open(1))
            return 0;
        rendCore_SetFlags(rendCore_GetFlags() | RENDCORE_CLEAR_ZBUFFER);
        s.zBuffer = nullptr;
        return 1;
    }
    if (!rendCore_Open(0))
        return 0;
    rendCore_SetFlags(rendCore_GetFlags() & ~RENDCORE_CLEAR_ZBUFFER);
    stdVBufferFormat z = stdDisplay_curVideoMode.format;
    z.colorFormat = stdColorFormat{};
    z.colorFormat.bpp = 16;
    z.pitch = z.width * 2;
    z.pitchInPixels = z.width;
    z.sizeInBytes = z.pitch * z.height;
    s.zBuffer = stdDisplay_VBufferNew(&z, 0, 0, nullptr);
    return s.zBuffer != nullptr;
}

} // namespace

// A null palette means all black. The old mode's pages are blanked before the switch. Returns 1
// only once every step has succeeded, marking the mode open and copying the settings as the saved
// set.
int qxGame_OpenMode(const uint8_t* palette768)
{
    qxGameState& s = qxGame_state;
    uint8_t black[768] = {};
    const uint8_t* palette = palette768 ? palette768 : black;
    if (stdDisplay_bModeSet)
        BlankBothPages();
    int kept = 0;
    if (!qxGame_OpenDevice(&kept))
        return 0;
    // The back buffer lives in system memory only when asked for and not accelerated.
    const int inVideoMemory = !(Settings().bSysBackbuffer && !Settings().b3DAccel);
    if (!qxGame_SetDisplayMode(palette, kept, inVideoMemory))
        return 0;
    stdDisplay_SetGammaLevel(Settings().gammaLevel);
    memcpy(s.palette, palette, sizeof s.palette);
    s.screenWidth = stdDisplay_curVideoMode.format.width;
    s.screenHeight = stdDisplay_curVideoMode.format.height;
    s.frontBuffer = &stdDisplay_frontBuffer;
    s.backBuffer = &stdDisplay_backBuffer;
    // If this allocation fails, drawing falls back to the display's own back buffer.
    if (Settings().bSysBackbuffer && !Settings().b3DAccel) {
        s.sysBackBuffer = stdDisplay_VBufferNew(&stdDisplay_curVideoMode.format, 0, 0, nullptr);
        if (s.sysBackBuffer)
            s.backBuffer = s.sysBackBuffer;
    }
    // The renderer must open before qxGame_SetupView, because the canvas is built over the depth
    // buffer it makes.
    if (!qxGame_OpenRenderer())
        return 0;
    drevRender_SetDrawHook(qxPlayer_DrawThingHook);
    qxGame_SetupView();
    stdPalEffects_Refresh();
    drevRender_ResetDisplay(stdDisplay_GetPalette());
    qxHudInv_Open();
    qxHud_Open();
    qxHudSight_Open();
    qxHudScreen_Open();
    qxConsole_OpenLines();
    s.statTime = platClock_GetTicks();
    s.statFrames = 0;
    s.lastFps = 0.0f;
    s.modeOpen = 1;
    qxGame_savedSettings = Settings();
    s.frameCounter = 0;
    return 1;
}

namespace {

void qxGame_FreeCanvas()
{
    if (qxGame_state.canvas) {
        rendCanvas_Free(qxGame_state.canvas);
        qxGame_state.canvas = nullptr;
    }
}

} // namespace

// Closes in roughly the reverse order of opening. The pages are blanked while backBuffer still
// points at a live buffer. backBuffer is then pointed back at the display page, so later fills
// never reach freed memory.
void qxGame_CloseMode()
{
    qxGameState& s = qxGame_state;
    if (!s.modeOpen)
        return;
    qxConsole_CloseLines();
    qxHud_Close();
    qxHudSight_Close();
    qxHudScreen_Close();
    qxHudInv_Close();
    drevCamera_Close();
    qxGame_FreeCanvas();
    rendCore_Close();
    if (Accel()) {
        std3D_Close();
        std3D_Shutdown();
    }
    BlankBothPages();
    if (s.sysBackBuffer) {
        stdDisplay_VBufferFree(s.sysBackBuffer);
        s.sysBackBuffer = nullptr;
        s.backBuffer = &stdDisplay_backBuffer;
    }
    if (s.zBuffer) {
        stdDisplay_VBufferFree(s.zBuffer);
        s.zBuffer = nullptr;
    }
    s.modeOpen = 0;
}

int qxGame_SetupView()
{
    qxGameState& s = qxGame_state;
    BlankBothPages();
    const int w = s.screenWidth;
    const int h = s.screenHeight;
    qxGameViewSize sizes[QXGAME_NUM_VIEW_SIZES];
    qxGame_ComputeViewSizes(w, h, sizes);
    // Out-of-range settings are clamped to 0..10 here; the stored value is left unchanged.
    const int size = Clamp(Settings().viewSize, 0, QXGAME_NUM_VIEW_SIZES - 1);
    s.view = qxGame_ViewRectOf(sizes[size], w, h);
    qxGame_FreeCanvas();
    // A full-screen view needs no clip rectangle; a smaller one passes its rectangle.
    const int flags = s.view.full ? RENDCANVAS_CLEAR_Z : RENDCANVAS_HAS_RECT | RENDCANVAS_CLEAR_Z;
    s.canvas = rendCanvas_New(flags, s.backBuffer, s.zBuffer, s.view.left, s.view.top, s.view.right, s.view.bottom,
                              6);
    if (Accel()) {
        stdRect rect{s.view.left, s.view.top, s.view.right - s.view.left + 1, s.view.bottom - s.view.top + 1};
        std3D_SetScreenRect(&rect);
    }
    drevRender_SetFlags(Accel() ? (Settings().bRGBVertex ? 170u : 42u) : 2u);
    drevRender_SetGeometryMode(Settings().geometryMode);
    drevRender_SetLightingMode(Settings().lightingMode);
    drevRender_SetTextureMode(Settings().textureMode);
    // The camera opens only over a canvas that was created. The function returns 1 either way.
    if (s.canvas)
        drevCamera_Open(s.canvas, stdDisplay_curVideoMode.aspect);
    return 1;
}

// Overlays are erased before the world is drawn and drawn after it. The palette is settled before
// the frame starts. The buffer lock spans only the rasterised parts, and the flip comes last.
void qxGame_DrawFrame()
{
    const qxGameFrameCalls& f = qxGame_frame;
    f.clearBack();
    f.eraseLines();
    f.eraseIcons();
    f.eraseHud();
    f.eraseSight();
    f.eraseScreen();
    f.updatePalette();
    f.startFrame();
    LockView();
    f.renderWorld();
    f.drawPov();
    f.endFrame();
    UnlockView();
    f.stats();
    // The local thing's type flags choose the overlays: the sight over the
    // view, then the frame overlay in place of the HUD.
    const uint32_t flags = LocalTypeFlags();
    if (flags & kTypeSight)
        f.drawSight();
    if (flags & kTypeFullScreen)
        f.drawScreen();
    else if (!(flags & kTypeHudHidden))
        f.drawHud();
    f.drawLines();
    f.drawIcons();
    f.colorOverlay();
    f.screenshot();
    f.present();
}

namespace {

// A step past size 0 or 10 does nothing. The sight and frame overlays are reopened around the
// change because the view rectangle moves. Without an open mode the new size only waits in the
// settings.
void qxGame_ChangeViewSize(int step)
{
    const int next = Settings().viewSize + step;
    if (next < 0 || next >= QXGAME_NUM_VIEW_SIZES)
        return;
    qxHudSight_Close();
    qxHudScreen_Close();
    drevCamera_Close();
    qxGame_FreeCanvas();
    Settings().viewSize = next;
    if (qxGame_state.modeOpen)
        qxGame_SetupView();
    qxHudSight_Open();
    qxHudScreen_Open();
}

} // namespace

void qxGame_ViewBigger() { qxGame_ChangeViewSize(1); }
void qxGame_ViewSmaller() { qxGame_ChangeViewSize(-1); }

// Cycles 0 to 9 and back to 0; an out-of-range stored level also restarts at 0. Accelerated
// drawing gets the new palette pushed to it.
void qxGame_NextGamma()
{
    int level = Settings().gammaLevel + 1;
    if (level >= QXGAME_NUM_GAMMA_LEVELS || level < 0)
        level = 0;
    Settings().gammaLevel = level;
    stdDisplay_SetGammaLevel(level);
    stdPalEffects_Refresh();
    if (Accel())
        drevRender_ResetDisplay(stdDisplay_GetPalette());
}

void qxGame_RestoreDisplaySettings()
{
    if (qxGame_savedSettings.aViewSizes[10].width > 0)
        Settings() = qxGame_savedSettings;
}

void qxGame_ClearPages()
{
    if (!qxGame_state.modeOpen)
        return;
    BlankBothPages();
    drevRender_ResetDisplay(stdDisplay_GetPalette());
}

// ---- Screenshots ------------------------------------------------------------------

namespace {

// Uses the hook table's file open when one is set, else the platform's existence test.
bool qxGame_NameTaken(const char* name)
{
    stdPlatformHooks* hooks = qxMain_pHooks;
    if (hooks && hooks->fileOpen) {
        stdFile_t file = hooks->fileOpen(name, "rb");
        if (!file)
            return false;
        hooks->fileClose(file);
        return true;
    }
    return platFile_Exists(name);
}

} // namespace

// The counter moves past every name tried. Example: counter 3 with SHOT0003.PCX present writes
// "SHOT0004.PCX" and leaves 5. Returns 0 once the counter passes QXGAME_MAX_SHOT.
int qxGame_NextShotName(int* counter, const char* extension, char* out, int outSize)
{
    while (*counter <= QXGAME_MAX_SHOT) {
        stdUtil_Format(out, outSize, "SHOT%04d.%s", *counter, extension);
        (*counter)++;
        if (!qxGame_NameTaken(out))
            return 1;
    }
    return 0;
}

namespace {

// The picture writers go through the file hooks: the written file is read
// back the same way.
bool qxGame_ReadBack(const char* path, std::string* out)
{
    stdPlatformHooks* h = stdPlatform_pHS;
    const long size = h->fileSize ? h->fileSize(path) : -1;
    // An unknown or zero size counts as a failed read.
    if (size <= 0)
        return false;
    stdFile_t file = h->fileOpen(path, "rb");
    if (!file)
        return false;
    out->resize((size_t)size);
    const size_t n = h->fileRead(file, out->data(), out->size());
    h->fileClose(file);
    return n == out->size();
}

// A shot appears whole or not at all: it is written beside its name and moved
// over it in one step.
int qxGame_WriteShot(const char* name, const stdBitmap* bitmap, bool pcx)
{
    const std::string temp = std::string(name) + ".part";
    const int written = pcx ? stdPcx_Write(temp.c_str(), bitmap) : stdBmp_Write(temp.c_str(), bitmap);
    std::string bytes;
    const bool ok = written && qxGame_ReadBack(temp.c_str(), &bytes) &&
                    platFile_WriteAtomic(name, bytes.data(), bytes.size());
    // The ".part" file is removed whether or not the move succeeded.
    platFile_Remove(temp.c_str());
    qxWin_NoteUserWrite(name, ok ? 1 : 0);
    return ok ? 1 : 0;
}

void qxGame_SoftwareShot()
{
    // The copy gives the buffer's lock back once it has the pixels.
    tVBuffer* back = qxGame_state.backBuffer;
    if (!stdDisplay_VBufferLock(back))
        return;
    stdBitmap* bitmap = stdBitmap_NewFromVBuffer(back, 0, 0);
    if (!bitmap) {
        stdDisplay_VBufferUnlock(back);
        return;
    }
    char name[32];
    if (!qxGame_NextShotName(&qxGame_state.screenshotCounter, "PCX", name, sizeof name)) {
        qxMain_LogPrint("Every screenshot name up to SHOT%04d is taken; no shot written\n", QXGAME_MAX_SHOT);
    } else {
        // The bitmap briefly carries a copy of the screen's palette, or the mode's own when the
        // screen has none. Its original palette is put back before it is freed.
        uint8_t* own = bitmap->palette;
        uint8_t current[768];
        memcpy(current, stdDisplay_GetPalette() ? stdDisplay_GetPalette() : qxGame_state.palette, sizeof current);
        bitmap->palette = current;
        if (!qxGame_WriteShot(name, bitmap, true))
            qxMain_LogPrint("The screenshot %s could not be written\n", name);
        bitmap->palette = own;
    }
    stdBitmap_Free(bitmap);
}

// The back buffer is copied and converted to 24-bit RGB, red in the low byte. The converted buffer
// may be the copy itself, so it is freed only when it differs.
void qxGame_DeviceShot()
{
    tVBuffer* back = qxGame_state.backBuffer;
    tVBuffer* copy = stdDisplay_VBufferNew(&back->format, 0, 0, nullptr);
    if (!copy)
        return;
    stdDisplay_VBufferCopy(copy, back, 0, 0, nullptr, 0);
    stdColorFormat rgb{};
    rgb.colorMode = 1;
    rgb.bpp = 24;
    rgb.redBits = rgb.greenBits = rgb.blueBits = 8;
    rgb.redShift = 0;
    rgb.greenShift = 8;
    rgb.blueShift = 16;
    tVBuffer* converted = stdDisplay_VBufferConvertColorFormat(&rgb, copy);
    stdBitmap* bitmap = converted ? stdBitmap_NewFromVBuffer(converted, 0, 0) : nullptr;
    char name[32];
    if (bitmap) {
        if (!qxGame_NextShotName(&qxGame_state.screenshotCounter, "BMP", name, sizeof name))
            qxMain_LogPrint("Every screenshot name up to SHOT%04d is taken; no shot written\n", QXGAME_MAX_SHOT);
        else if (!qxGame_WriteShot(name, bitmap, false))
            qxMain_LogPrint("The screenshot %s could not be written\n", name);
        stdBitmap_Free(bitmap);
    }
    if (converted && converted != copy)
        stdDisplay_VBufferFree(converted);
    stdDisplay_VBufferFree(copy);
}

} // namespace

void qxGame_Screenshot()
{
    if (!qxGame_state.backBuffer)
        return;
    if (Accel())
        qxGame_DeviceShot();
    else
        qxGame_SoftwareShot();
}

// ---- Level section and controls ---------------------------------------------------

namespace {

// The "qx" section is accepted in mode 0 only.
int qxGame_ParseSection(drevWorldRec*, int mode) { return mode == 0 ? 1 : 0; }

} // namespace

int qxGame_RegisterSection()
{
    drevWorld_RegisterSection("qx", qxGame_ParseSection);
    qxGame_state.sectionRegistered = 1;
    return 1;
}

void qxGame_UnregisterSection()
{
    drevWorld_UnregisterSection("qx");
    qxGame_state.sectionRegistered = 0;
}

// The handlers are registered in this order, with this screen's keys last.
int qxGame_RegisterControls()
{
    drevControl_Startup();
    drevControl_RegisterHandler(drevControl_PlayerHandler);
    drevControl_RegisterHandler(drevWeapon_InputHandler);
    drevControl_RegisterHandler(drevInventory_InputHandler);
    drevControl_RegisterHandler(qxGame_KeyHandler);
    qxGame_state.controlsRegistered = 1;
    return 1;
}

// ---- Game keys --------------------------------------------------------------------

namespace {

void qxGame_ShowKey(const char* key, int value, bool withValue)
{
    char16_t text[256];
    if (withValue) {
        // When the key takes a value and formatting fails, nothing is printed.
        if (!stdWFormat_Format(text, 256, qxStrings_Get(key), {stdWFormatArg(value)}))
            return;
    } else {
        stdWFormat_Format(text, 256, qxStrings_Get(key), {});
    }
    qxConsole_PrintMessage(text);
}

// The cog can refuse any game key. The value tells which key asks: 0 camera, 1 talk, 2 quick save,
// 3 view size (int +1 or -1), 4 gamma, 5 tally, 6 screenshot.
bool qxGame_Allowed(int intArg, float value)
{
    return drevCog_SendPlayerAction(QXGAME_KEY_EVENT, intArg, value) != 0;
}

// A game key acts once for each press, however long it is held.
bool qxGame_Pressed(int function)
{
    int presses = 0;
    drevControl_ReadKey(function, &presses);
    return presses > 0;
}

void qxGame_QuickSave(drevThingRec* thing)
{
    // Bit 0 of the game flags is the multiplayer session's; the running state's
    // word has it set in every level.
    if ((drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER) || (thing->typeFlags & kTypeNoSave) ||
        (thing->flags & kThingDead))
        return;
    if (!qxGame_Allowed(0, 2.0f))
        return;
    char16_t title[256];
    const char16_t* level = qxGame_menuCalls.levelTitle ? qxGame_menuCalls.levelTitle() : u"";
    // The title is "level~label", or empty if formatting fails.
    if (!stdWFormat_Format(title, 256, u"%ls~%ls", {stdWFormatArg(level),
                                                    stdWFormatArg(qxStrings_Get("GUI_SLQUICKSAVE"))}))
        title[0] = 0;
    // Carried out at once, so the line tells what happened: a save that was
    // refused or failed is never reported as done.
    static const char kQuickSave[] = "quicksave.qxs";
    if (!drevSaveGame_RequestSave(kQuickSave, 1, 0, title) || !drevSaveGame_ProcessPending()) {
        drevConsole_PrintWide(drevSaveGame_NotSavedText(kQuickSave));
        return;
    }
    drevConsole_PrintWide(qxStrings_Get("GUI_SLGAMEQUICKSAVED"));
}

} // namespace

// A null thing does nothing. The view-size keys are ignored while the overlay map is shown. Always
// returns 0.
int qxGame_KeyHandler(drevThingRec* thing, float)
{
    if (!thing)
        return 0;
    if (qxGame_Pressed(DREVCONTROL_TALK) && !qxHud_IsTalkOpen() && qxGame_Allowed(0, 1.0f))
        qxHud_BeginTalk();
    if (qxGame_Pressed(DREVCONTROL_GAMESAVE))
        qxGame_QuickSave(thing);
    if (qxGame_Pressed(DREVCONTROL_CAMERAMODE) && !(thing->flags & kThingNoCamera) && qxGame_Allowed(0, 0.0f)) {
        drevCamera_CycleCamera();
        stdInput_bNoInput = 2;
        const bool inside = drevCamera_pCurrent && drevCamera_pCurrent->type < 4;
        qxGame_ShowKey(inside ? "GAME_INTERNALCAM" : "GAME_EXTERNALCAM", 0, false);
    }
    const bool mapShown = drevOverlayMap_bVisible != 0;
    if (!mapShown && qxGame_Pressed(DREVCONTROL_INCREASE) && qxGame_Allowed(1, 3.0f)) {
        qxGame_ViewBigger();
        qxGame_ShowKey("GAME_SCREENSIZE", Settings().viewSize, true);
    }
    if (!mapShown && qxGame_Pressed(DREVCONTROL_DECREASE) && qxGame_Allowed(-1, 3.0f)) {
        qxGame_ViewSmaller();
        qxGame_ShowKey("GAME_SCREENSIZE", Settings().viewSize, true);
    }
    if (qxGame_Pressed(DREVCONTROL_GAMMA) && qxGame_Allowed(0, 4.0f)) {
        qxGame_NextGamma();
        qxGame_ShowKey("GAME_GAMMA", Settings().gammaLevel, true);
    }
    if (qxGame_Pressed(DREVCONTROL_SCREENSHOT) && qxGame_Allowed(0, 6.0f)) {
        qxGame_Screenshot();
        qxGame_ShowKey("GAME_SCREENSHOT", 0, false);
    }
    if (qxGame_Pressed(DREVCONTROL_TALLY) && qxGame_Allowed(0, 5.0f))
        qxHud_ToggleScores();
    return 0;
}
