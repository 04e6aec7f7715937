// The video player's sound output on the platform's looping sound buffer
// (see VrellDS.h).
#include "Video/VrellDS.h"

#include "Platform/platAudio.h"
#include "Platform/platAudioLoop.h"
#include "Platform/platClock.h"
#include "Video/VrellLog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

VrellDSState VrellDS_state{};

namespace {

VrellDSState& V = VrellDS_state;

constexpr uint32_t kKeepFree = 4096;  // bytes never written ahead of the cursor's loop
constexpr uint32_t kRingHold = 1024;  // bytes of the ring left unread

// The driver's error reporter: sound-device errors are not the video's
// business, so the reports are dropped and playback goes on.
void Report(const char*) {}

// Volume 0..127 in hundredths of a decibel (127 is full volume).
int32_t DeviceVolume(int volume) { return volume * 2000 / 127 - 2000; }

// The table VrellDS_GetDriver hands out: open, close, pause, resume, update and position, in that
// order.
const VrellAudioDriver kDriver = {VrellDS_Open, VrellDS_Close, VrellDS_Pause, VrellDS_Resume, VrellDS_Update,
                                  VrellDS_GetPosition};

// Opens a device only when none is open, and marks it so Close shuts only a device this driver
// opened. A failed format setting leaves the device open.
void OpenOwnDevice()
{
    if (platAudio_IsOpen())
        return;
    if (!platAudio_Open(PLAT_AUDIO_AUTO, 22050)) {
        Report("Error 00000001 while creating DirectSound object\n");
        return;
    }
    V.bCreatedDevice = 1;
    if (!platAudio_SetFormat(16, 22050))
        Report("Error 00000001 while creating primary buffer\n");
}

// Copies n bytes from the ring at its read offset, in pieces that end at the ring's end.
void CopyFromRing(VrellAudioRing* ring, uint8_t* dst, uint32_t n)
{
    while (n) {
        // readOffset counts up without wrapping; the modulo gives the ring position. With size
        // 4096, offset 4000 and n 200, the copy takes 96 bytes, then 104 from the start.
        uint32_t at = ring->readOffset % ring->size;
        uint32_t piece = std::min(n, ring->size - at);
        memcpy(dst, ring->buffer + at, piece);
        ring->readOffset += piece;
        dst += piece;
        n -= piece;
    }
}

} // namespace

// Returns 1 on a second call. It keeps the caller's hooks for the log and fills the module table
// when one is given.
int VrellDS_Initialize(stdPlatformHooks* hooks, VrellModuleTable* table)
{
    if (VrellModule_Initialize(&V.bInitialised, "VrellDS_Initialize: Attempt to reinitialize VrellDS system\n"))
        return 1;
    if (hooks)
        VrellLog_pHooks = hooks;
    if (table)
        *table = VrellModuleTable{VrellDS_Initialize, VrellDS_Shutdown, VrellDS_SysStartup, VrellDS_SysShutdown,
                                  nullptr, nullptr, nullptr, nullptr};
    return 0;
}

int VrellDS_Shutdown()
{
    V.bInitialised = 0;
    return 0;
}

int VrellDS_SysStartup()
{
    // Fails unless VrellDS_Initialize ran first, and logs on a second start.
    return VrellModule_SysStartup(V.bInitialised, &V.bStarted, "VrellDS_SysStartup: Attempt to restart Text system\n");
}

int VrellDS_SysShutdown()
{
    V.bStarted = 0;
    return 0;
}

void VrellDS_SetDirectSound(void* directSound) { V.pDirectSound = directSound; }

const VrellAudioDriver* VrellDS_GetDriver() { return &kDriver; }

int VrellDS_Open(int rate, int channels, int bits, VrellAudioRing* ring)
{
    V.bCreatedDevice = 0;
    if (!V.pDirectSound)
        OpenOwnDevice();
    ring->buffer = static_cast<uint8_t*>(calloc(ring->size, 1));
    if (!ring->buffer)
        return 1;
    V.bytesPerFrame = (uint32_t)(channels * bits / 8);
    V.rate = (uint32_t)rate;
    V.bytesPerSecond = V.rate * V.bytesPerFrame;
    // The loop holds 5 seconds: 22050 Hz stereo 16-bit is 4 bytes per frame, 88200 bytes per
    // second, 441000 bytes.
    V.bufferSize = V.bytesPerSecond * 5000 / 1000;
    V.pBuffer = platAudio_BufferCreate(channels, V.rate, bits, V.bufferSize);
    if (!V.pBuffer) {
        free(ring->buffer);
        ring->buffer = nullptr;
        return 1;
    }
    platAudio_BufferSetVolume(V.pBuffer, DeviceVolume(V.volume));
    ring->driverBuffer = V.pBuffer;
    ring->driverWord = 0;
    platAudioRegions all;
    if (platAudio_BufferLock(V.pBuffer, 0, V.bufferSize, &all)) {
        // Silence is 0x80 for unsigned 8-bit samples and 0 for 16-bit ones.
        memset(all.first, bits == 8 ? 0x80 : 0, all.firstSize);
        platAudio_BufferUnlock(V.pBuffer);
    }
    V.written = 0;
    V.wraps = 0;
    V.lastCursor = 0;
    V.played = 0;
    V.position = 0;
    V.largest = 0;
    // Playback starts silent and waits until more than one second of bytes has been written.
    V.bWaiting = 1;
    V.bPaused = 0;
    V.msPerByte = 1000.0 / V.bytesPerSecond;
    V.startThreshold = V.bytesPerSecond;
    V.lastTime = platClock_GetTicks();
    return 0;
}

int VrellDS_Close(VrellAudioRing* ring)
{
    if (V.pBuffer) {
        platAudio_BufferStop(V.pBuffer);
        platAudio_BufferRelease(V.pBuffer);
        V.pBuffer = nullptr;
    }
    if (ring) {
        free(ring->buffer);
        ring->buffer = nullptr;
        ring->driverBuffer = nullptr;
    }
    if (V.bCreatedDevice) {
        platAudio_Close();
        V.bCreatedDevice = 0;
    }
    return 0;
}

int VrellDS_Pause(VrellAudioRing*)
{
    if (!V.pBuffer)
        return 1;
    platAudio_BufferStop(V.pBuffer);
    V.bPaused = 1;
    return 0;
}

// Playback restarts at the last cursor read. The result is 1 when the play call fails.
int VrellDS_Resume(VrellAudioRing*)
{
    if (!V.pBuffer)
        return 1;
    V.bPaused = 0;
    V.lastTime = platClock_GetTicks();
    bool bPlaying = platAudio_BufferPlay(V.pBuffer, true);
    platAudio_BufferSetPosition(V.pBuffer, V.lastCursor);
    return bPlaying ? 0 : 1;
}

uint32_t VrellDS_GetPosition(VrellAudioRing*)
{
    uint32_t cursor = 0;
    // A failed reading keeps the clock where it was, so it never steps back.
    if (!V.pBuffer || platAudio_BufferStatus(V.pBuffer, &cursor) < 0) {
        Report("Error 00000001 while getting the sound buffer's current position!\n");
        return V.largest;
    }
    uint32_t now = platClock_GetTicks();
    // The count advances only when the cursor moves; a smaller cursor means one more pass around
    // the loop. With a 441000-byte loop, 2 wraps and cursor 1000, played is 883000 bytes, about
    // 10011 ms at 88200 bytes per second.
    if (cursor != V.lastCursor) {
        if (cursor < V.lastCursor)
            V.wraps++;
        V.played = cursor + (uint64_t)V.bufferSize * V.wraps;
        V.position = (uint32_t)((double)V.played * V.msPerByte);
        V.lastTime = now;
        V.lastCursor = cursor;
        // Less than half a second written ahead of the cursor stops the buffer. Playback then
        // waits until half a second beyond the current point has been written.
        if (!V.bWaiting && V.written < V.played + V.bytesPerSecond * 500 / 1000) {
            platAudio_BufferStop(V.pBuffer);
            V.bWaiting = 1;
            V.startThreshold = V.played + V.bytesPerSecond * 500 / 1000;
        }
    }
    // Between cursor movements the clock runs on by the milliseconds since the last move, except
    // while waiting or paused.
    uint32_t result = V.bWaiting || V.bPaused ? V.position : V.position + platClock_Elapsed(V.lastTime, now);
    V.largest = std::max(result, V.largest);
    return V.largest;
}

void VrellDS_Update(VrellAudioRing* ring)
{
    if (!V.pBuffer || !ring->buffer || !ring->size)
        return;
    VrellDS_GetPosition(ring);
    // room is the free part of the loop behind the play cursor less kKeepFree. inRing is the
    // unread ring bytes less kRingHold. With 8000 unread bytes, at most 6976 are taken.
    int64_t room = (int64_t)V.played + V.bufferSize - (int64_t)V.written - kKeepFree;
    int64_t inRing = (int64_t)ring->writeOffset - ring->readOffset - kRingHold;
    int64_t n = std::min(room, inRing);
    platAudioRegions locked;
    if (n > 0 && platAudio_BufferLock(V.pBuffer, (uint32_t)(V.written % V.bufferSize), (uint32_t)n, &locked)) {
        CopyFromRing(ring, locked.first, locked.firstSize);
        if (locked.second)
            CopyFromRing(ring, locked.second, locked.secondSize);
        platAudio_BufferUnlock(V.pBuffer);
        // Advances by what was actually locked, which can be less than n.
        V.written += locked.firstSize + locked.secondSize;
    }
    // Leaves the waiting state once the written bytes pass the threshold set by Open or by an
    // underrun.
    if (V.bWaiting && V.written > V.startThreshold) {
        platAudio_BufferSetPosition(V.pBuffer, V.lastCursor);
        platAudio_BufferPlay(V.pBuffer, true);
        V.bWaiting = 0;
        V.lastTime = platClock_GetTicks();
    }
}
