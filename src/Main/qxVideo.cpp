// Full-screen video glue (see qxVideo.h).
#include "Main/qxVideo.h"
#include "Main/qxMain.h"
#include "Platform/platDisplay.h"
#include "Platform/platWindow.h"
#include "Video/KVTVrell.h"
#include "Video/VrellDS.h"
#include "Win95/stdSound.h"
#include "Win95/stdWinApp.h"

#include <cstring>

// Every function here reads and writes this one record through V, so the open flag, the kind, the
// pause flag, the destination rectangle and the palette are shared by Open, Step, Pause and Close.
qxVideoState qxVideo_state;
static qxVideoState& V = qxVideo_state;

void qxVideo_Startup() { V.bStarted = 1; }
void qxVideo_Shutdown() { V.bStarted = 0; }

void qxVideo_WantedDisplay(stdDisplayDeviceCaps* device, stdVideoMode* mode)
{
    // Two of the device fields follow the windowed-GUI option: with the option set they ask for 0,
    // otherwise 1.
    const int windowed = qxMain_devOptions.windowGUI != 0;
    *device = stdDisplayDeviceCaps{1, !windowed, 0, 1, !windowed};
    *mode = stdVideoMode{};
    mode->aspect = 1.0f;
    mode->format.width = 640;
    mode->format.height = 480;
    mode->format.colorFormat.colorMode = 0;
    mode->format.colorFormat.bpp = 8;
}

namespace {

// Fills the back page with colour index 0, then flips so that the cleared page becomes the visible
// one.
void qxVideo_ClearBackAndFlip()
{
    stdDisplay_VBufferFillSync(&stdDisplay_backBuffer, 0, nullptr);
    stdDisplay_Flip();
}

} // namespace

int qxVideo_OpenDisplay(const stdDisplayDeviceCaps* device, const stdVideoMode* mode)
{
    const int index = stdDisplay_FindClosestDevice(device);
    int openedHere = 0;
    // The display is reopened only when it is closed or is open on a device other than the closest
    // match; openedHere then forces a mode set below, even if the mode index has not changed.
    if (!stdDisplay_bOpen || stdDisplay_curDevice != index) {
        if (stdDisplay_bOpen)
            stdDisplay_Close();
        if (!stdDisplay_Open(index))
            return 0;
        openedHere = 1;
    }
    platWindow_SetFocus(stdWinApp_state.mainWindow);
    // The mode is set with an all-black palette, and V.palette is cleared to match until the
    // player reports its first palette.
    memset(V.palette, 0, sizeof V.palette);
    const int found = stdDisplay_FindClosestMode(mode, stdDisplay_aVideoModes, stdDisplay_numVideoModes);
    if (stdDisplay_bModeSet)
        qxVideo_ClearBackAndFlip();
    // A mode is set when the display was opened here, when no mode is set, when the closest mode
    // differs from the current one, or when the current mode is not page-flipped. For example, the
    // same device and the same flipped mode skip SetMode and are only cleared.
    if (openedHere || !stdDisplay_bModeSet || found != stdDisplay_curMode || !stdDisplay_bPageFlip) {
        static const uint8_t black[768] = {};
        if (!stdDisplay_SetMode(found, black, 1))
            return 0;
    }
    // When a mode was already set, the clear-and-flip above and this one together leave each of
    // the two pages cleared once.
    qxVideo_ClearBackAndFlip();
    return 1;
}

namespace {

int qxVideo_StartPlayer(const char* path)
{
    // In the sound layer's low-rate state the primary format is raised to 16-bit 22050 Hz for the
    // video; RestoreSound puts 11025 Hz back on close or on a failed start.
    if (stdSound_state.bLowRate)
        stdSound_SetPrimaryFormat(16, 22050);
    // The player stays set up between videos; a second start-up only complains.
    if (!KVTVrell_state.bInitialised)
        KVTVrell_Initialize(qxMain_pHooks, nullptr);
    if (!VrellDS_state.bInitialised)
        VrellDS_Initialize(qxMain_pHooks, nullptr);
    if (!KVTVrell_state.bStarted)
        KVTVrell_SysStartup();
    if (!VrellDS_state.bStarted)
        VrellDS_SysStartup();
    // Without a sound device the video plays silent, timed by the clock.
    VrellDS_SetDirectSound(stdSound_state.pDevice);
    KVTVrell_SetAudioDriver(stdSound_state.pDevice ? VrellDS_GetDriver() : nullptr);
    if (!KVTVrell_Open(1000000, 640, 480))
        return 0;
    // A nonzero answer from Play is a failure, and the player is closed again so that the next
    // Open finds it closed.
    if (KVTVrell_Play(path, 0) != 0) {
        KVTVrell_Close();
        return 0;
    }
    return 1;
}

// A failed start puts the sound format back as a close would.
void qxVideo_RestoreSound()
{
    if (stdSound_state.bLowRate)
        stdSound_SetPrimaryFormat(16, 11025);
}

} // namespace

int qxVideo_Open(const char* path, int kind, const stdDisplayDeviceCaps* device, const stdVideoMode* mode,
                 const stdRect* dest)
{
    // The destination and pause flag are written before the display opens, so a failed open still
    // leaves them changed.
    V.dest = *dest;
    V.bPaused = 0;
    if (!qxVideo_OpenDisplay(device, mode))
        return 0;
    // Only QXVIDEO_KIND_VIDEO plays; any other kind returns 0 after the display has already been
    // opened and cleared.
    if (kind != QXVIDEO_KIND_VIDEO)
        return 0;
    if (!qxVideo_StartPlayer(path)) {
        qxVideo_RestoreSound();
        return 0;
    }
    V.bOpen = 1;
    V.kind = kind;
    V.subtitleId = 0;
    return 1;
}

int qxVideo_Close()
{
    // Closing with nothing open counts as success.
    if (!V.bOpen)
        return 1;
    if (V.kind != QXVIDEO_KIND_VIDEO)
        return 0;
    stdDisplay_VBufferFillSync(&stdDisplay_frontBuffer, 0, nullptr);
    KVTVrell_Stop();
    KVTVrell_Close();
    qxVideo_RestoreSound();
    V.bOpen = 0;
    V.kind = 0;
    return 1;
}

namespace {

// The player keeps red, green and blue in the low three bytes of each entry.
void qxVideo_TakePalette(const uint32_t* source)
{
    for (int i = 0; i < 256; i++) {
        // For example, an entry of 0x00332211 gives red 0x11, green 0x22 and blue 0x33; the top
        // byte is ignored.
        V.palette[i * 3 + 0] = (uint8_t)(source[i] & 0xFF);
        V.palette[i * 3 + 1] = (uint8_t)((source[i] >> 8) & 0xFF);
        V.palette[i * 3 + 2] = (uint8_t)((source[i] >> 16) & 0xFF);
    }
}

void qxVideo_BlitToFront()
{
    tVBuffer* front = &stdDisplay_frontBuffer;
    // If the lock fails, this frame's picture is not copied.
    if (!stdDisplay_VBufferLock(front))
        return;
    const int pitch = front->format.pitch;
    const int bytes = front->format.colorFormat.bpp / 8 > 0 ? front->format.colorFormat.bpp / 8 : 1;
    // The copy starts dest.y rows down and dest.x pixels across; with a pitch of 640, one byte per
    // pixel and a destination at (10, 20), that is byte 12810.
    VrellBlitTarget target{front->pixels + (size_t)V.dest.y * pitch + (size_t)V.dest.x * bytes, pitch};
    VrellBlitRect rect{0, 0, V.dest.width, V.dest.height};
    KVTVrell_Blit(&target, &rect);
    stdDisplay_VBufferUnlock(front);
}

} // namespace

void qxVideo_ShowFront()
{
    const tVBuffer& front = stdDisplay_frontBuffer;
    if (front.kind == STDVBUFFER_SURFACE)
        platDisplay_PresentSurface(front.surface);
}

int qxVideo_Step()
{
    // 1 means nothing is playing (closed, paused or finished); 0 means the video is still running,
    // whether or not a frame was shown.
    if (!V.bOpen || V.bPaused)
        return 1;
    int frameReady = 0, finished = 0, paletteMode = 0;
    static uint32_t palette[256];
    KVTVrell_Step(&frameReady, &finished, &V.subtitleId, &paletteMode, palette);
    if (finished)
        return 1;
    if (!frameReady)
        return 0;
    // With the BEFORE mode the destination is blanked and the new palette applied before the frame
    // is copied; with AFTER the frame is copied first and the palette follows. Both wait for the
    // vertical blank after setting it.
    if (paletteMode == KVTVRELL_PALETTE_BEFORE) {
        qxVideo_TakePalette(palette);
        stdDisplay_VBufferFillSync(&stdDisplay_frontBuffer, 0, &V.dest);
        stdDisplay_SetPalette(V.palette);
        stdDisplay_WaitVBlank();
    }
    qxVideo_BlitToFront();
    if (paletteMode == KVTVRELL_PALETTE_AFTER) {
        qxVideo_TakePalette(palette);
        stdDisplay_SetPalette(V.palette);
        stdDisplay_WaitVBlank();
    }
    qxVideo_ShowFront();
    return 0;
}

void qxVideo_Pause(int on)
{
    // The pause flag is stored for any kind, but only a video's player is paused or resumed.
    V.bPaused = on;
    if (V.kind != QXVIDEO_KIND_VIDEO)
        return;
    if (on)
        KVTVrell_Pause();
    else
        KVTVrell_Resume();
}
