// CD audio over the platform's disc stand-in. A play range ends at the start
// of the track after the last one; when that track does not exist the range
// runs to the end of the disc instead.
#include "Win95/stdCdAudio.h"

#include "Platform/platCd.h"
#include "Platform/platFpu.h"

int stdCdAudio_bOpen;
uintptr_t stdCdAudio_deviceId;
int stdCdAudio_auxDevice = -1;
uint32_t stdCdAudio_savedVolume;

int stdCdAudio_Open()
{
    if (!platCd_Open())
        return 0;
    stdCdAudio_deviceId = 1;
    // The stand-in has one auxiliary device, of CD technology.
    stdCdAudio_auxDevice = 0;
    stdCdAudio_savedVolume = platCd_GetAuxVolume();
    stdCdAudio_bOpen = 1;
    return 1;
}

void stdCdAudio_Close()
{
    if (!stdCdAudio_deviceId)
        return;
    platCd_Stop();
    platCd_Close();
    stdCdAudio_deviceId = 0;
    if (stdCdAudio_auxDevice != -1)
        platCd_SetAuxVolume(stdCdAudio_savedVolume);
    stdCdAudio_bOpen = 0;
}

int stdCdAudio_PlayTracks(int firstTrack, int lastTrack)
{
    // A disc holds tracks 1 to 99: a range cannot start elsewhere, and a
    // last track past them ends where the disc does (the end track after
    // it is not there, so the play falls back to the end of the disc).
    if (!stdCdAudio_bOpen || firstTrack < 1 || firstTrack > STDCDAUDIO_MAX_TRACK)
        return 0;
    const int last = lastTrack < STDCDAUDIO_MAX_TRACK ? lastTrack : STDCDAUDIO_MAX_TRACK;
    const int to = (last > firstTrack ? last : firstTrack) + 1;
    if (platCd_Play(firstTrack, to))
        return 1;
    return platCd_Play(firstTrack, 0) ? 1 : 0;
}

void stdCdAudio_SetVolume(float v)
{
    if (!stdCdAudio_bOpen || stdCdAudio_auxDevice == -1)
        return;
    // Out-of-range values would spill into the other channel's half.
    uint32_t channel = platFpu_TruncateHeldUnsigned((double)platFpu_Clamp(v, 0.0f, 1.0f) * 65535.0);
    platCd_SetAuxVolume(channel | channel << 16);
}

void stdCdAudio_Stop()
{
    if (stdCdAudio_bOpen)
        platCd_Stop();
}

int stdCdAudio_IsPlaying()
{
    if (!stdCdAudio_bOpen)
        return 0;
    return platCd_IsPlaying() ? 1 : 0;
}

float stdCdAudio_GetTrackLength(int track)
{
    int minutes = 0, seconds = 0, frames = 0;
    if (!stdCdAudio_bOpen || !platCd_TrackLength(track, &minutes, &seconds, &frames))
        return 0.0f;
    return (float)(minutes * 60 + seconds);
}
