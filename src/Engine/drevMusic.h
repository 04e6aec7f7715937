// Music from the audio tracks of the game disc: a script asks for a range
// of tracks; a looping range is restarted when the disc has stopped, by a
// keep-alive check that stays out of the way of active play.
#pragma once
#include <cstdint>

constexpr float DREVMUSIC_CHECK_SECS = 5.0f;
constexpr uint32_t DREVMUSIC_IDLE_MS = 2000;

struct drevMusicState {
    int bOpen;
    int bPlaying;
    int bLooping;
    int bMuted;
    uint32_t firstTrack;
    uint32_t lastTrack;
    float nextCheckSecs;
    float userVolume;
    float scriptFactor;
};
extern drevMusicState drevMusic_state;

int drevMusic_Startup();
void drevMusic_Shutdown();
int drevMusic_Play(uint32_t firstTrack, uint32_t lastTrack, uint32_t startTrack, int bLoop);
void drevMusic_Stop();
void drevMusic_SetUserVolume(float volume);
void drevMusic_SetScriptVolume(float factor);
void drevMusic_Tick(int bForce);
