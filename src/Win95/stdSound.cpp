// The sound layer over the platform's mixer. There is no vendor 3D-audio
// class on this platform, so the device opens non-positional (3D flag
// cleared) and every sound plays as a plain buffer.
#include "Win95/stdSound.h"

#include "Platform/platAudio.h"
#include "Platform/platFpu.h"

#include <cmath>
#include <cstring>

// Device state shared by every function here; IsOpen reads pDevice from it.
stdSoundState stdSound_state = {nullptr, 0, 0, 0, nullptr, nullptr, 0, nullptr, 0.8f};

namespace {

// Stand-ins for the device and primary-buffer interfaces: non-null while they exist.
int gDeviceToken;
int gPrimaryToken;

// The layer counts as open exactly while pDevice is set: Open sets it only after the mixer has
// opened, and Close clears it last.
bool IsOpen() { return stdSound_state.pDevice != nullptr; }

// Reads at an absolute offset through the hook table's file slots.
struct HookFile {
    stdFile_t file;
};

// Seeks to the absolute offset with origin 0 and reads n bytes. Offsets above 0x7FFFFFFF, which
// the long seek argument may not hold, and failed seeks read 0 bytes.
size_t ReadHookFile(void* ctx, uint64_t offset, void* buffer, size_t n)
{
    auto* f = static_cast<HookFile*>(ctx);
    if (offset > 0x7FFFFFFF || stdPlatform_pHS->fileSeek(f->file, (long)offset, 0) != 0)
        return 0;
    return stdPlatform_pHS->fileRead(f->file, buffer, n);
}

} // namespace

// Squares the distance from full volume and scales it by -5000: v 1 gives 0, v 0.5 gives 0.25 ×
// -5000 = -1250, and v 0 gives -5000.
int32_t stdSound_MasterVolumeToDevice(float v)
{
    float quiet = 1.0f - v;
    return platFpu_TruncateHeld((double)(quiet * quiet) * -5000.0);
}

// Clamps v to 0..1, then scales the squared quiet part by -2500; non-positional buffers go 200
// lower still. v 0.5 gives -625, or -825 when b3D is 0.
int32_t stdSound_BufferVolumeToDevice(float v, int b3D)
{
    float quiet = 1.0f - platFpu_Clamp(v, 0.0f, 1.0f);
    int32_t volume = platFpu_TruncateHeld((double)(quiet * quiet) * -2500.0);
    return b3D ? volume : volume - 200;
}

// A linear scale: pan 0.5 gives 1000 and -1 gives -2000.
int32_t stdSound_PanToDevice(float pan) { return platFpu_TruncateHeld((double)pan * 2000.0); }

// Swaps the second and third axes, so engine (1, 2, 3) becomes device (1, 3, 2).
void stdSound_VectorToDevice(const float* engine, float* device)
{
    float x = engine[0], y = engine[1], z = engine[2];
    device[0] = x;
    device[1] = z;
    device[2] = y;
}

// Returns 0 when already open or when the mixer fails to open. The rate is 11025 with bLowRate
// set, else 22050.
int stdSound_Open()
{
    if (IsOpen())
        return 0;
    // No vendor 3D-audio class here: plain device, non-positional sound.
    stdSound_state.bVendor = 0;
    stdSound_state.pVendorExtension = nullptr;
    stdSound_state.b3D = 0;
    uint32_t rate = stdSound_state.bLowRate ? 11025 : 22050;
    if (!platAudio_Open(PLAT_AUDIO_AUTO, rate))
        return 0;
    stdSound_state.pDevice = &gDeviceToken;
    stdSound_state.pPrimary = &gPrimaryToken;
    // The mixer's volume before this layer changes it; Close puts it back.
    stdSound_state.savedPrimaryVolume = platAudio_GetMasterVolume();
    platAudio_SetFormat(16, rate);
    // Applied only now, because SetMasterVolume reaches the mixer only while pPrimary is set.
    stdSound_SetMasterVolume(stdSound_state.masterVolume);
    return 1;
}

// Tears down in reverse order. The listener is deleted, the saved master volume is restored while
// the mixer is still open, and then the mixer closes and IsOpen turns false.
void stdSound_Close()
{
    stdSound_state.pVendorExtension = nullptr;
    if (stdSound_state.pListener) {
        delete stdSound_state.pListener;
        stdSound_state.pListener = nullptr;
    }
    if (stdSound_state.pPrimary) {
        platAudio_SetMasterVolume(stdSound_state.savedPrimaryVolume);
        stdSound_state.pPrimary = nullptr;
    }
    if (stdSound_state.pDevice) {
        platAudio_Close();
        stdSound_state.pDevice = nullptr;
    }
}

void stdSound_SetMasterVolume(float v)
{
    // Kept even while closed, so the next Open applies it.
    stdSound_state.masterVolume = v;
    if (stdSound_state.pPrimary)
        platAudio_SetMasterVolume(stdSound_MasterVolumeToDevice(v));
}

int stdSound_SetPrimaryFormat(int bitsPerSample, int rate)
{
    if (!IsOpen() || !stdSound_state.pPrimary || rate <= 0)
        return 0;
    return platAudio_SetFormat(bitsPerSample, (uint32_t)rate) ? 1 : 0;
}

stdSoundBuffer* stdSound_BufferCreate(int bStereo, int rate, int bitsPerSample, int size)
{
    if (!IsOpen() || rate <= 0 || size <= 0)
        return nullptr;
    return platAudio_BufferCreate(bStereo ? 2 : 1, (uint32_t)rate, bitsPerSample, (uint32_t)size);
}

stdSoundBuffer* stdSound_BufferDuplicate(stdSoundBuffer* buffer)
{
    if (!IsOpen() || !buffer)
        return nullptr;
    return platAudio_BufferDuplicate(buffer);
}

stdSound3DBuffer* stdSound_BufferQuery3D(stdSoundBuffer* buffer)
{
    // Only buffers made with the 3D flag have a 3D interface.
    if (!IsOpen() || !buffer || !stdSound_state.b3D)
        return nullptr;
    // The caller owns this wrapper until stdSound_3DBufferRelease. Open clears b3D, so none is
    // made unless b3D is set afterwards.
    auto* b3d = new stdSound3DBuffer{};
    b3d->pBuffer = buffer;
    return b3d;
}

int stdSound_BufferPlay(stdSoundBuffer* buffer, int bLoop)
{
    if (!IsOpen() || !buffer)
        return 0;
    // Stopping and rewinding first makes a buffer that is already playing start again from the
    // beginning.
    platAudio_BufferStop(buffer);
    platAudio_BufferSetPosition(buffer, 0);
    return platAudio_BufferPlay(buffer, bLoop != 0) ? 1 : 0;
}

int stdSound_BufferReset(stdSoundBuffer* buffer)
{
    if (!IsOpen() || !buffer)
        return 0;
    platAudio_BufferStop(buffer);
    platAudio_BufferSetPosition(buffer, 0);
    return 1;
}

int stdSound_BufferStop(stdSoundBuffer* buffer)
{
    if (!IsOpen() || !buffer)
        return 0;
    platAudio_BufferStop(buffer);
    return 1;
}

void stdSound_BufferSetPan(stdSoundBuffer* buffer, float pan)
{
    if (IsOpen() && buffer)
        platAudio_BufferSetPan(buffer, stdSound_PanToDevice(pan));
}

void stdSound_BufferSetVolume(stdSoundBuffer* buffer, float v)
{
    if (IsOpen() && buffer)
        platAudio_BufferSetVolume(buffer, stdSound_BufferVolumeToDevice(v, stdSound_state.b3D));
}

void stdSound_BufferSetFrequency(stdSoundBuffer* buffer, int hertz)
{
    // Non-positive frequencies reach the mixer as 0.
    if (IsOpen() && buffer)
        platAudio_BufferSetFrequency(buffer, hertz > 0 ? (uint32_t)hertz : 0);
}

int stdSound_BufferIsPlaying(stdSoundBuffer* buffer, int* playPosition)
{
    // -1 when closed or without a buffer; otherwise the mixer's status. The play position is
    // stored only when that status is 1.
    if (!IsOpen() || !buffer)
        return -1;
    uint32_t position = 0;
    int status = platAudio_BufferStatus(buffer, &position);
    if (status == 1 && playPosition)
        *playPosition = (int)position;
    return status;
}

void* stdSound_BufferLock(stdSoundBuffer* buffer, int bytes, int* lockedLength)
{
    if (lockedLength)
        *lockedLength = 0;
    if (!IsOpen() || !buffer || bytes <= 0)
        return nullptr;
    uint32_t size = 0;
    uint8_t* data = platAudio_BufferData(buffer, &size);
    // The whole range from offset 0 in one block, or nothing.
    if (!data || (uint32_t)bytes > size)
        return nullptr;
    if (lockedLength)
        *lockedLength = bytes;
    return data;
}

int stdSound_BufferUnlock(stdSoundBuffer* buffer, void* data, int bytes)
{
    // Succeeds only for the base pointer that Lock hands out and a byte count within the buffer's
    // size; nothing else is done on unlock.
    if (!IsOpen() || !buffer || !data)
        return 0;
    uint32_t size = 0;
    uint8_t* base = platAudio_BufferData(buffer, &size);
    return data == base && bytes >= 0 && (uint32_t)bytes <= size ? 1 : 0;
}

int stdSound_BufferFill(stdSoundBuffer* buffer, const void* data, int size)
{
    // Copies size bytes into the buffer from offset 0 through Lock and Unlock. It fails without
    // copying when size is not positive or exceeds the buffer.
    int locked = 0;
    void* p = stdSound_BufferLock(buffer, size, &locked);
    if (!p)
        return 0;
    if (locked != size) {
        stdSound_BufferUnlock(buffer, p, locked);
        return 0;
    }
    memcpy(p, data, (size_t)size);
    return stdSound_BufferUnlock(buffer, p, size);
}

void stdSound_BufferRelease(stdSoundBuffer* buffer)
{
    if (IsOpen() && buffer)
        platAudio_BufferRelease(buffer);
}

void stdSound_3DBufferRelease(stdSound3DBuffer* buffer3D)
{
    // Deletes a wrapper made by stdSound_BufferQuery3D; nothing is done while the layer is closed.
    if (IsOpen() && buffer3D)
        delete buffer3D;
}

void stdSound_3DBufferSetPosition(stdSound3DBuffer* buffer3D, const float* position)
{
    if (buffer3D && position)
        stdSound_VectorToDevice(position, buffer3D->position);
}

void stdSound_3DBufferSetVelocity(stdSound3DBuffer* buffer3D, const float* velocity)
{
    if (buffer3D && velocity)
        stdSound_VectorToDevice(velocity, buffer3D->velocity);
}

void stdSound_3DBufferSetMode(stdSound3DBuffer* buffer3D, int mode)
{
    if (buffer3D)
        buffer3D->mode = mode;
}

void stdSound_3DBufferSetMinDistance(stdSound3DBuffer* buffer3D, float, float distance)
{
    // The first argument is ignored, and the distance is scaled by 0.1, so 50 is stored as 5.
    if (buffer3D)
        buffer3D->minDistance = distance * 0.1f;
}

void stdSound_SetListener(const float* position, const float* front, const float* top)
{
    stdSoundListener* l = stdSound_state.pListener;
    // Does nothing without a listener or without all three vectors; each vector is converted to
    // device axes.
    if (!l || !position || !front || !top)
        return;
    stdSound_VectorToDevice(position, l->position);
    stdSound_VectorToDevice(front, l->front);
    stdSound_VectorToDevice(top, l->top);
    // Marked pending and committed at once, so the flag is clear again when this returns.
    l->bDeferredPending = 1;
    stdSound_CommitDeferred();
}

void stdSound_CommitDeferred()
{
    if (stdSound_state.pListener)
        stdSound_state.pListener->bDeferredPending = 0;
}

void stdSound_SetExtensionFloat(float)
{
    // Only the vendor extension takes the value; there is none here.
}

uint32_t stdSound_ParseWav(stdFile_t file, int* rate, int* bits, int* bStereo, int* dataOffset)
{
    if (!file || !stdPlatform_pHS)
        return 0;
    // The current position is kept so a failed parse can put the file back. The size comes from
    // seeking with origin 2 and then telling.
    long start = stdPlatform_pHS->fileTell(file);
    if (stdPlatform_pHS->fileSeek(file, 0, 2) != 0)
        return 0;
    long size = stdPlatform_pHS->fileTell(file);
    if (size < 0)
        return 0;
    HookFile f{file};
    platWavSource src{&f, (uint64_t)size, ReadHookFile};
    platWavInfo info{};
    const char* whyNot = "";
    // A data offset above 0x7FFFFFFF is refused because it is returned through an int and sought
    // to through a long.
    if (!platAudio_ParseWav(&src, &info, &whyNot) || info.dataOffset > 0x7FFFFFFF) {
        STD_WARNING("not a WAV (%s)\n", whyNot);
        stdPlatform_pHS->fileSeek(file, start < 0 ? 0 : start, 0);
        return 0;
    }
    if (rate)
        *rate = (int)info.rate;
    if (bits)
        *bits = info.bits;
    if (bStereo)
        *bStereo = info.channels == 2;
    if (dataOffset)
        *dataOffset = (int)info.dataOffset;
    // The caller reads the data from here on.
    stdPlatform_pHS->fileSeek(file, (long)info.dataOffset, 0);
    // The data size in bytes, as platAudio_ParseWav reported it.
    return info.dataSize;
}
