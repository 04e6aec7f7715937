// The program's thin layer over the sound device: opening it, the primary
// format, secondary buffers (create, duplicate, play, stop, volume, pan,
// frequency), the 3D interfaces and the WAV header parser. The engine's
// linear volume and pan and its z-up coordinates are converted here.
#pragma once
#include "General/stdCore.h"

#include <cstdint>

struct platAudioBuffer;

// A sound buffer is the device's buffer itself.
typedef platAudioBuffer stdSoundBuffer;
// A 3D buffer: its own interface, obtained and released separately.
struct stdSound3DBuffer {
    stdSoundBuffer* pBuffer;
    float position[3]; // device axes (y up)
    float velocity[3];
    int mode;
    float minDistance;
};
// The 3D listener.
struct stdSoundListener {
    float position[3];
    float front[3];
    float top[3];
    float distanceFactor;
    float rolloffFactor;
    int bDeferredPending;
};

enum {
    STDSOUND_3D_NORMAL = 0,
    STDSOUND_3D_HEADRELATIVE = 1,
    STDSOUND_3D_DISABLED = 2,
};

struct stdSoundState {
    void* pDevice;               // null while closed
    int bLowRate;                // primary at 11025 Hz instead of 22050 Hz
    int b3D;                     // the 3D setting; cleared when 3D cannot be had
    int bVendor;                 // the device came from the vendor 3D-audio class
    void* pVendorExtension;      //
    void* pPrimary;              // null without a primary buffer
    int32_t savedPrimaryVolume;  // restored at close
    stdSoundListener* pListener; //
    float masterVolume;          // 0 ... 1
};
extern stdSoundState stdSound_state;

int stdSound_Open();
void stdSound_Close();
void stdSound_SetMasterVolume(float v);
int stdSound_SetPrimaryFormat(int bitsPerSample, int rate);
stdSoundBuffer* stdSound_BufferCreate(int bStereo, int rate, int bitsPerSample, int size);
stdSoundBuffer* stdSound_BufferDuplicate(stdSoundBuffer* buffer);
stdSound3DBuffer* stdSound_BufferQuery3D(stdSoundBuffer* buffer);
int stdSound_BufferPlay(stdSoundBuffer* buffer, int bLoop);
int stdSound_BufferReset(stdSoundBuffer* buffer);
int stdSound_BufferStop(stdSoundBuffer* buffer);
void stdSound_BufferSetPan(stdSoundBuffer* buffer, float pan);
void stdSound_BufferSetVolume(stdSoundBuffer* buffer, float v);
void stdSound_BufferSetFrequency(stdSoundBuffer* buffer, int hertz);
int stdSound_BufferIsPlaying(stdSoundBuffer* buffer, int* playPosition);
void* stdSound_BufferLock(stdSoundBuffer* buffer, int bytes, int* lockedLength);
int stdSound_BufferUnlock(stdSoundBuffer* buffer, void* data, int bytes);
int stdSound_BufferFill(stdSoundBuffer* buffer, const void* data, int size);
void stdSound_BufferRelease(stdSoundBuffer* buffer);
void stdSound_3DBufferRelease(stdSound3DBuffer* buffer3D);
// Engine vectors are three floats x, y, z (z up).
void stdSound_3DBufferSetPosition(stdSound3DBuffer* buffer3D, const float* position);
void stdSound_3DBufferSetVelocity(stdSound3DBuffer* buffer3D, const float* velocity);
void stdSound_3DBufferSetMode(stdSound3DBuffer* buffer3D, int mode);
void stdSound_3DBufferSetMinDistance(stdSound3DBuffer* buffer3D, float ignored, float distance);
void stdSound_SetListener(const float* position, const float* front, const float* top);
void stdSound_CommitDeferred();
void stdSound_SetExtensionFloat(float value);
// Reads a WAV header through the hook table's file slots; the data size, or
// 0 for anything that is not a playable WAV.
uint32_t stdSound_ParseWav(stdFile_t file, int* rate, int* bits, int* bStereo, int* dataOffset);

// Unit conversions (hundredths of a decibel and pan units of the device).
int32_t stdSound_MasterVolumeToDevice(float v);
int32_t stdSound_BufferVolumeToDevice(float v, int b3D);
int32_t stdSound_PanToDevice(float pan);
// Engine (x, y, z; z up) to device (x, z, y; y up).
void stdSound_VectorToDevice(const float* engine, float* device);
