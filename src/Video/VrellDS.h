// The video player's sound output: copies the audio ring into a 5-second
// looping sound buffer and reports how far playback has come, the clock the
// pictures follow. It waits (silent) until a second of audio is there, falls
// back to waiting when less than half a second is left ahead of the play
// cursor, and its position never goes back.
#pragma once
#include "General/stdCore.h"
#include "Video/VrellAudio.h"
#include "Video/KVTVrellTypes.h"

struct platAudioBuffer;

struct VrellDSState {
    int bInitialised;
    int bStarted;
    void* pDirectSound; // the sound device given by the game; null: the driver opens one
    int bCreatedDevice;
    int volume = 127; // 0..127
    uint32_t bytesPerFrame;
    uint32_t rate;
    uint32_t bytesPerSecond;
    uint32_t bufferSize;
    platAudioBuffer* pBuffer;
    uint64_t written;
    uint32_t wraps;
    uint32_t lastCursor;
    uint64_t played;
    double msPerByte;
    uint32_t position;
    uint32_t largest;
    int bWaiting;
    uint64_t startThreshold;
    int bPaused;
    uint32_t lastTime;
};
extern VrellDSState VrellDS_state;

int VrellDS_Initialize(stdPlatformHooks* hooks, VrellModuleTable* table);
int VrellDS_Shutdown();
int VrellDS_SysStartup();
int VrellDS_SysShutdown();
void VrellDS_SetDirectSound(void* directSound);
const VrellAudioDriver* VrellDS_GetDriver();

int VrellDS_Open(int rate, int channels, int bits, VrellAudioRing* ring);
int VrellDS_Close(VrellAudioRing* ring);
int VrellDS_Pause(VrellAudioRing* ring);
int VrellDS_Resume(VrellAudioRing* ring);
void VrellDS_Update(VrellAudioRing* ring);
uint32_t VrellDS_GetPosition(VrellAudioRing* ring);
