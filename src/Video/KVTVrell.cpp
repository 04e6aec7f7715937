// The video player core (see KVTVrell.h).
#include "Video/KVTVrell.h"

#include "General/stdByteIO.h"
#include "Platform/platClock.h"
#include "Platform/platFile.h"
#include "Video/VrellCodec47.h"
#include "Video/VrellCodec48.h"
#include "Video/VrellLog.h"
#include "Video/VrellReader.h"
#include "Video/VrellStreamer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// One global player state; Open returns its address, so only one video can be open at a time.
KVTVrellState KVTVrell_state{};

namespace {

KVTVrellState& P = KVTVrell_state;

// Sleep used while waiting for stream data; SetSleep replaces it, and a null argument restores
// platClock_Sleep.
void (*gSleep)(uint32_t) = platClock_Sleep;

constexpr uint32_t kSilenceBlock = VRELLAUDIO_BLOCK_OUT;
// Matches the format Play asks the driver for: 22050 samples × 2 channels × 2 bytes = 88200 bytes
// per second.
constexpr uint32_t kAudioBytesPerSecond = 88200;

// --- reader callbacks ------------------------------------------------------

void OnFrameStart(int, int frameCount) { P.frameCount = frameCount; }

// Records the frame that was just decoded; Clock, FeedAudio, FadeStep and Blit all read
// decodedFrame.
void OnFrameEnd(int frameNumber, int frameCount)
{
    P.frameCount = frameCount;
    P.decodedFrame = frameNumber;
}

// Red goes into the low byte, green into the next, blue into bits 16–23, and the top byte stays 0:
// (0x10,0x20,0x30) gives 0x302010.
uint32_t PackRgb(const uint8_t* rgb) { return (uint32_t)rgb[0] | (uint32_t)rgb[1] << 8 | (uint32_t)rgb[2] << 16; }

// On a palette change, repacks the reader's 256 RGB triplets and records whether the palette must
// be applied before or after drawing. The frame is then marked pending so that Step hands it out.
void OnFrameDone(int bPaletteChanged, int bPaletteBeforeDraw)
{
    if (bPaletteChanged) {
        const uint8_t* pal = VrellReader_GetPalette();
        for (int i = 0; i < 256; i++)
            P.palette[i] = PackRgb(pal + 3 * i);
        P.pendingPaletteMode = bPaletteBeforeDraw ? KVTVRELL_PALETTE_BEFORE : KVTVRELL_PALETTE_AFTER;
    }
    P.bFramePending = 1;
}

void OnFrameRate(int fps) { P.frameRate = fps; }

void OnSubtitle(int id) { P.subtitleId = id; }

// Handles chunk payloads made of a 16-bit code, 4 skipped bytes and a signed 16-bit sub-code, with
// data from byte 18. Only code 8 is used: sub-code 0 carries audio and sub-codes 1–5 start a
// palette fade.
void OnIact(const uint8_t* payload, uint32_t size, uint32_t)
{
    enum { kDataAt = 18 };
    stdByteReader in(payload, size);
    int code = in.U16();
    in.Skip(4);
    int sub = in.S16();
    if (size < kDataAt || code != 8)
        return;
    if (sub == 0) {
        VrellAudio_Decode(&P.ring, payload + kDataAt, size - kDataAt);
        // audioFrame notes the frame that the latest audio arrived with; Clock and FeedAudio
        // compare it with decodedFrame to tell whether audio is still flowing.
        P.audioFrame = P.decodedFrame;
    } else if (sub >= 1 && sub <= 5) {
        if (size < kDataAt + 768) {
            VrellLog_Error("KVTVrell: fade chunk of %lu bytes is too short\n", (unsigned long)size);
            return;
        }
        // Fades from the current palette to the chunk's 256 colours over 5 × sub frames, counted
        // from the frame last shown; sub-code 3 gives 15 frames.
        memcpy(P.fade.from, P.palette, sizeof P.fade.from);
        for (int i = 0; i < 256; i++)
            P.fade.to[i] = PackRgb(payload + kDataAt + 3 * i);
        P.fade.start = P.shownFrame;
        P.fade.length = 5 * sub;
        P.fade.remaining = P.fade.length;
    }
}

// --- clock -----------------------------------------------------------------

uint32_t Clock()
{
    // Returns milliseconds: plain ticks without a driver position, and the audio position while
    // audio has arrived or fewer than 3 frames are decoded.
    uint32_t now = platClock_GetTicks();
    if (!P.driver.GetPosition)
        return now;
    if (P.audioFrame >= 0 || P.decodedFrame < 3)
        return P.driver.GetPosition(&P.ring);
    uint32_t position = P.driver.GetPosition(&P.ring);
    // With no audio by frame 3, a base is fixed once so that time continues from the decoded
    // frame. At 15 fps, frame 3 and tick 10000, the base is 10000 − 200 = 9800, and the clock
    // reads 200 + position, advancing with the ticks.
    if (!P.bClockBase) {
        P.clockBase = now - (uint32_t)(P.decodedFrame * 1000 / P.frameRate);
        P.bClockBase = 1;
    }
    return now + position - P.clockBase;
}

// The idle wait lasts until the next frame is due.
void NoteNextFrame()
{
    if (P.bFirstFrame || P.frameRate <= 0)
        return;
    // The tick difference passes through int32, so a wrapped counter still gives a signed elapsed
    // time.
    const int64_t elapsed = (int32_t)(Clock() - P.startTime);
    // Due time of the next frame, rounded up: with frame 9 shown at 15 fps, (10·1000 + 14)/15 =
    // 667 ms.
    const int64_t next = ((int64_t)(P.shownFrame + 1) * 1000 + P.frameRate - 1) / P.frameRate;
    const int64_t wait = next - elapsed;
    // A wait that is already negative becomes 0, so the wake is requested for now.
    platClock_WakeBy(platClock_GetTicks() + (uint32_t)(wait > 0 ? wait : 0));
}

void FadeStep()
{
    // Per channel, out = (to·(f−s) + from·(s+n−f))/n. With n = 10, f = s+3, from 200 and to 100:
    // (300 + 1400)/10 = 170.
    uint32_t f = (uint32_t)P.decodedFrame, s = (uint32_t)P.fade.start, n = (uint32_t)P.fade.length;
    for (int i = 0; i < 256; i++) {
        uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            uint32_t to = P.fade.to[i] >> shift & 0xFF, from = P.fade.from[i] >> shift & 0xFF;
            out |= ((to * (f - s) + from * (s + n - f)) / n & 0xFF) << shift;
        }
        P.palette[i] = out;
    }
}

// Pads the ring with silence at the end of the audio so the clock runs on.
void FeedAudio()
{
    // Without a driver update, the read offset is kept 1024 bytes behind the write offset, as if
    // output had consumed the rest.
    if (!P.driver.Update) {
        P.ring.readOffset = P.ring.writeOffset > 1024 ? P.ring.writeOffset - 1024 : 0;
        return;
    }
    // Offsets grow without wrapping; unread bytes are their difference, and the buffer position is
    // the offset modulo size.
    uint32_t freeBytes = P.ring.size - (P.ring.writeOffset - P.ring.readOffset);
    // Audio counts as finished once the bytes written, converted to frames, reach the last frame:
    // at 15 fps with 100 frames that is 99·88200/15 = 582120 bytes.
    bool bAudioAtEnd = (uint64_t)P.ring.writeOffset * P.frameRate / kAudioBytesPerSecond >= (uint64_t)(P.frameCount - 1);
    if (P.decodedFrame - P.audioFrame > 5 && bAudioAtEnd && freeBytes > kSilenceBlock && P.ring.buffer &&
        P.frameCount >= 1) {
        // Writes (freeBytes−1)/block whole blocks, which is always less than freeBytes, so the
        // padding never fills the ring completely.
        for (uint32_t blocks = (freeBytes - 1) / kSilenceBlock; blocks > 0; blocks--) {
            memset(P.ring.buffer + P.ring.writeOffset % P.ring.size, 0, kSilenceBlock);
            P.ring.writeOffset += kSilenceBlock;
        }
    }
    P.driver.Update(&P.ring);
}

// Reads the next frame, waiting in short sleeps for data still on its way.
void ReadFrame()
{
    // The decoder advances its own copy of the write offset while audio chunks are decoded inside
    // ReadNext, so it is handed over before the read and taken back after.
    VrellAudio_decoder.writeOffset = P.ring.writeOffset;
    int previousSubtitle = P.subtitleId;
    P.subtitleId = 0;
    // The late flag goes only to the first attempt and only if the previous read did not end in
    // NOT_YET; retries pass 0.
    uint32_t late = P.bLate && P.lastStatus != VRELLREAD_NOT_YET ? VRELLDECODE_LATE : 0;
    int status = VrellReader_ReadNext(late);
    uint32_t waited = 0;
    // Retries in WAIT_STEP sleeps; after WAIT_LIMIT ms the wait is turned into a stream error,
    // whose error bit then stops playback.
    while (status == VRELLREAD_NOT_YET) {
        if (waited >= KVTVRELL_WAIT_LIMIT_MS) {
            VrellLog_Error("KVTVrell: video data did not arrive within %u ms\n", (unsigned)waited);
            status = VRELLREAD_ERROR_STREAM;
            break;
        }
        gSleep(KVTVRELL_WAIT_STEP_MS);
        waited += KVTVRELL_WAIT_STEP_MS;
        status = VrellReader_ReadNext(0);
    }
    P.lastStatus = status;
    if (status & VRELLREAD_ERROR_BIT)
        P.bStopped = 1;
    // When no frame resulted and no subtitle arrived, the previous subtitle is kept instead of the
    // 0 set above.
    if (!P.bFramePending && P.subtitleId == 0)
        P.subtitleId = previousSubtitle;
    P.ring.writeOffset = VrellAudio_decoder.writeOffset;
}

void KeepAudioInStep(int due)
{
    // Pauses audio when more than half a second of frames is due (at 15 fps, due > 7) and resumes
    // it once none are due; a driver result of 0 updates the flag.
    if (due > P.frameRate / 2 && !P.bAudioPaused) {
        if (P.driver.Pause && P.driver.Pause(&P.ring) == 0)
            P.bAudioPaused = 1;
    } else if (due <= 0 && P.bAudioPaused) {
        if (P.driver.Resume && P.driver.Resume(&P.ring) == 0)
            P.bAudioPaused = 0;
    }
}

// --- blit ------------------------------------------------------------------

void Draw(const VrellBlitTarget* target, const VrellBlitRect* rect)
{
    const VrellDisplayRegion& reg = VrellReader_display;
    if (!reg.pixels)
        return;
    // With KVTVRELL_PLAY_DOUBLE, both axes double when the region fits in half the rect width,
    // otherwise only rows double when the region is shorter than the rect. A 320-wide region in a
    // 640-wide rect gives sx = sy = 2.
    int sx = 1, sy = 1;
    if (P.playFlags & KVTVRELL_PLAY_DOUBLE) {
        if (reg.width <= rect->width / 2)
            sx = sy = 2;
        else if (reg.height < rect->height)
            sy = 2;
    }
    // The region origin is scaled too, then clipped against the rect on all four sides.
    int left = reg.x * sx, top = reg.y * sy;
    int x0 = std::max(left, rect->x), y0 = std::max(top, rect->y);
    int x1 = std::min(left + reg.width * sx, rect->x + rect->width);
    int y1 = std::min(top + reg.height * sy, rect->y + rect->height);
    for (int ty = y0; ty < y1; ty++) {
        // The source row is the target row divided by sy, so with sy = 2 each source row is drawn
        // twice.
        const uint8_t* src = reg.pixels + (size_t)((ty - top) / sy) * reg.rowDistance;
        uint8_t* out = target->pixels + (ptrdiff_t)ty * target->pitch;
        if (sx == 1) {
            memcpy(out + x0, src + (x0 - left), (size_t)(x1 - x0));
        } else {
            for (int tx = x0; tx < x1; tx++)
                out[tx] = src[(tx - left) / 2];
        }
    }
}

void FreeRing()
{
    // A driver-opened ring is released by the driver's Close and a calloc ring is freed here; the
    // ring and its flag are then cleared.
    if (P.driver.Close && !P.bHeapRing)
        P.driver.Close(&P.ring);
    else
        free(P.ring.buffer);
    P.ring = VrellAudioRing{};
    P.bHeapRing = 0;
}

void ResetPlayState(uint32_t playFlags)
{
    memset(P.palette, 0, sizeof P.palette);
    P.bPaused = 0;
    P.bStopped = 0;
    P.playFlags = playFlags;
    P.bFramePending = 0;
    P.pendingPaletteMode = 0;
    P.subtitleId = 0;
    P.bAudioPaused = 0;
    P.audioFrame = -1;
    P.bClockBase = 0;
    P.clockBase = 0;
    P.startTime = 0;
    P.lastFrameTime = platClock_GetTicks();
    P.frameRate = KVTVRELL_DEFAULT_FPS;
    P.decodedFrame = P.shownFrame = 0;
    P.frameCount = 1;
    P.skipCount = 0;
    P.bFirstFrame = 1;
    P.bLate = 0;
    P.lastStatus = 0;
    P.fade = KVTVrellFade{};
    // length starts at 1, so FadeStep never divides by zero before a fade chunk sets it.
    P.fade.length = 1;
}

} // namespace

int KVTVrell_Initialize(stdPlatformHooks* hooks, VrellModuleTable* table)
{
    // A non-zero result from VrellModule_Initialize returns 1 without touching the hooks or the
    // table.
    if (VrellModule_Initialize(&P.bInitialised, "KVTVrell_Initialize: Attempt to reinitialize KVTVrell system\n"))
        return 1;
    P.pHooks = hooks;
    if (hooks)
        VrellLog_pHooks = hooks;
    // Fills the caller's table with this module's entry points; the two null slots stay empty.
    if (table)
        *table = VrellModuleTable{KVTVrell_Initialize, KVTVrell_Shutdown, KVTVrell_SysStartup, KVTVrell_SysShutdown,
                                  nullptr, nullptr, KVTVrell_Pause, KVTVrell_Resume};
    return 0;
}

int KVTVrell_Shutdown()
{
    P.bInitialised = 0;
    return 0;
}

int KVTVrell_SysStartup()
{
    return VrellModule_SysStartup(P.bInitialised, &P.bStarted, "KVTVrell_SysStartup: Attempt to restart Text system\n");
}

int KVTVrell_SysShutdown()
{
    P.bStarted = 0;
    return 0;
}

// A null driver clears every hook, so timing falls back to ticks and Play allocates the ring
// itself.
void KVTVrell_SetAudioDriver(const VrellAudioDriver* driver) { P.driver = driver ? *driver : VrellAudioDriver{}; }

void KVTVrell_SetSleep(void (*sleep)(uint32_t ms)) { gSleep = sleep ? sleep : platClock_Sleep; }

KVTVrellState* KVTVrell_Open(uint32_t blockSize, int width, int height)
{
    // The frame area plus the extra must be smaller than blockSize: 320×200 needs blockSize >
    // 64000 + extra.
    if (width <= 0 || height <= 0 || (uint64_t)width * height + KVTVRELL_FRAME_AREA_EXTRA >= blockSize)
        return nullptr;
    if (VrellStreamer_Open((uint32_t)(width * height) + KVTVRELL_FRAME_AREA_EXTRA, blockSize) != 0)
        return nullptr;
    // Each failed stage closes the stages opened before it, in reverse order.
    if (VrellReader_Open(width, height, OnFrameStart, OnFrameEnd) != 0) {
        VrellStreamer_Close();
        return nullptr;
    }
    if (VrellReader_OpenObjects(OnIact, 0, 0) != 0) {
        VrellReader_Close();
        VrellStreamer_Close();
        return nullptr;
    }
    VrellReader_SetFrameDone(OnFrameDone);
    VrellReader_SetHeaderCallbacks(OnFrameRate, OnSubtitle);
    // Codecs are registered by index with their numbers: 48, then 47.
    const VrellCodecFn codecs[] = {VrellCodec48, VrellCodec47};
    const int numbers[] = {48, 47};
    VrellReader_RegisterCodecs(2, codecs, numbers, width, height);
    VrellReader_display = VrellDisplayRegion{};
    P.bOpen = 1;
    // bStopped is set so that Step reads nothing until Play resets the state.
    P.bStopped = 1;
    return &P;
}

int KVTVrell_Play(const char* fileName, uint32_t playFlags)
{
    // The file is only checked for existence and closed again. A null name still starts the reader
    // but skips the streamer reset, fill and thread.
    if (fileName) {
        platFileHandle f = platFile_Open(fileName, "rb");
        if (!f)
            return 1;
        platFile_Close(f);
    }
    // The streamer thread is stopped before the ring and reader are reset, and started again only
    // after ResetPlayState, so it never runs while they are being reset.
    VrellStreamer_StopThread();
    P.ring = VrellAudioRing{};
    P.ring.size = VRELLAUDIO_RING_SIZE;
    P.bHeapRing = 0;
    if (P.driver.Open) {
        if (P.driver.Open(22050, 2, 16, &P.ring) != 0) {
            P.ring = VrellAudioRing{};
            return 1;
        }
    } else {
        // Without a driver, a zeroed heap ring is used; bHeapRing makes FreeRing free it instead
        // of calling the driver's Close.
        P.ring.buffer = static_cast<uint8_t*>(calloc(P.ring.size, 1));
        if (!P.ring.buffer)
            return 1;
        P.bHeapRing = 1;
    }
    VrellAudio_DecoderReset();
    VrellReader_Reset();
    if (fileName)
        VrellStreamer_Reset();
    VrellReader_Start(fileName);
    if (fileName)
        VrellStreamer_FillStep(VRELLSTREAMER_THREAD_STEP);
    ResetPlayState(playFlags);
    if (fileName)
        VrellStreamer_StartThread();
    return 0;
}

int KVTVrell_FramesDue()
{
    // Returns 1 before the first frame and after 200 ms without a frame handed out, so a stalled
    // clock still advances playback one frame at a time.
    if (P.bFirstFrame || platClock_Elapsed(P.lastFrameTime, platClock_GetTicks()) > 200)
        return 1;
    int64_t elapsed = (int32_t)(Clock() - P.startTime);
    // Frames the clock says should be shown minus those shown: at 15 fps, 2000 ms and shownFrame
    // 27, this gives 30 − 27 = 3; zero or less means ahead.
    return (int)(elapsed * P.frameRate / 1000) - P.shownFrame;
}

int KVTVrell_Step(int* frameReady, int* finished, int* subtitleId, int* paletteMode, uint32_t* palette)
{
    *frameReady = 0;
    *finished = 0;
    *paletteMode = 0;
    // While paused nothing is read, the three outputs stay cleared and subtitleId is not written.
    if (P.bPaused)
        return 0;
    // At most one frame is decoded ahead, because a pending frame blocks further reads until it is
    // handed out.
    if (!P.bFramePending && !P.bStopped)
        ReadFrame();
    FeedAudio();
    int due = KVTVrell_FramesDue();
    KeepAudioInStep(due);
    if (due < 1)
        NoteNextFrame();
    if (due >= 1) {
        // An active fade replaces the pending palette mode with AFTER and advances one step per
        // frame handed out.
        if (P.fade.remaining > 0) {
            FadeStep();
            *paletteMode = KVTVRELL_PALETTE_AFTER;
            P.fade.remaining--;
        } else {
            *paletteMode = P.pendingPaletteMode;
        }
        *frameReady = P.bFramePending;
        P.bFramePending = 0;
        P.pendingPaletteMode = 0;
        P.lastFrameTime = platClock_GetTicks();
        if (palette)
            memcpy(palette, P.palette, sizeof P.palette);
        *subtitleId = P.subtitleId;
        if (P.bFirstFrame) {
            P.bFirstFrame = 0;
            // Frame timing counts from the clock at the first frame handed out.
            P.startTime = Clock();
        }
    }
    *finished = P.bStopped || P.shownFrame >= P.frameCount - 1;
    return 0;
}

void KVTVrell_Blit(const VrellBlitTarget* target, const VrellBlitRect* rect)
{
    // Lag is measured before shownFrame advances. When the video is more than one frame behind,
    // drawing is skipped twice in a row and the third is drawn; KVTVRELL_PLAY_ALWAYS_DRAW turns
    // skipping off.
    int behind = KVTVrell_FramesDue();
    // shownFrame advances even when drawing is skipped or no target is given.
    P.shownFrame = P.decodedFrame;
    if (target && rect) {
        if (!(P.playFlags & KVTVRELL_PLAY_ALWAYS_DRAW) && behind > 1 && ++P.skipCount < 3)
            return;
        P.skipCount = 0;
        Draw(target, rect);
    }
    // Lateness is set when more than one frame is due, cleared when none is due, and kept when
    // exactly one is due; ReadFrame passes it on to the reader.
    int due = KVTVrell_FramesDue();
    if (due > 1)
        P.bLate = 1;
    else if (due <= 0)
        P.bLate = 0;
}

int KVTVrell_Pause()
{
    // Pausing needs a ring, so it only takes effect between Play and Stop.
    if (!P.bPaused && P.ring.buffer) {
        P.bPaused = 1;
        if (P.driver.Pause && P.driver.Pause(&P.ring) == 0)
            P.bAudioPaused = 1;
    }
    return 0;
}

int KVTVrell_Resume()
{
    if (P.bPaused && P.ring.buffer) {
        P.bPaused = 0;
        if (P.driver.Resume && P.driver.Resume(&P.ring) == 0)
            P.bAudioPaused = 0;
    }
    return 0;
}

int KVTVrell_Stop()
{
    VrellStreamer_StopThread();
    P.bStopped = 1;
    // Stop frees the ring but leaves the reader and streamer open; Close tears those down.
    FreeRing();
    return 0;
}

int KVTVrell_Close()
{
    if (!P.bOpen)
        return 0;
    VrellStreamer_StopThread();
    // The ring is freed only if one is present, since Stop may already have freed it.
    if (P.ring.buffer)
        FreeRing();
    VrellReader_CloseCodecs();
    VrellReader_CloseObjects();
    VrellReader_Close();
    VrellStreamer_Close();
    VrellReader_display = VrellDisplayRegion{};
    P.bOpen = 0;
    return 0;
}
