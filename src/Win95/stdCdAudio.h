// Music from the audio tracks of the game disc: open the CD-audio device,
// play a range of tracks, stop, ask whether it still plays, and set the CD
// volume, which is restored at close.
#pragma once
#include <cstdint>

// The highest track number a disc can hold.
constexpr int STDCDAUDIO_MAX_TRACK = 99;

extern int stdCdAudio_bOpen;
extern uintptr_t stdCdAudio_deviceId;  // 0 when closed
extern int stdCdAudio_auxDevice;       // -1 when none was found
extern uint32_t stdCdAudio_savedVolume; // the auxiliary volume found at open

int stdCdAudio_Open();
void stdCdAudio_Close();
int stdCdAudio_PlayTracks(int firstTrack, int lastTrack);
void stdCdAudio_SetVolume(float v);
void stdCdAudio_Stop();
int stdCdAudio_IsPlaying();
float stdCdAudio_GetTrackLength(int track);
