// CD audio stand-in: the disc is a music folder of WAV tracks
// (music/track01.wav, track02.wav ...) played through the sound mixer. No
// folder means no disc. The auxiliary CD volume is kept as two 16-bit halves.
#pragma once
#include <cstdint>

// The folder that holds the tracks (default "music"); tests point it elsewhere.
void platCd_SetMusicFolder(const char* folder);
// False when the folder is missing ("no disc").
bool platCd_Open();
void platCd_Close();
bool platCd_IsOpen();
// Tracks present: 1 ... count, numbered without gaps.
int platCd_TrackCount();
// Plays from the start of track `from` up to the start of track `to`; to = 0
// plays to the end of the disc. False when either track does not exist, the
// sound device is closed or a track cannot be read.
bool platCd_Play(int from, int to);
void platCd_Stop();
// Moves on to the next track of the range when one ended; false once the
// range is done or stopped.
bool platCd_IsPlaying();
// The track now playing, 0 when none.
int platCd_CurrentTrack();
// The track's length as minutes, seconds and frames (75 a second).
bool platCd_TrackLength(int track, int* minutes, int* seconds, int* frames);

// The auxiliary CD-audio device's volume: left in the low 16 bits, right in
// the high 16 bits. It outlives the program's opens and closes, as a system
// setting does.
uint32_t platCd_GetAuxVolume();
void platCd_SetAuxVolume(uint32_t volume);
