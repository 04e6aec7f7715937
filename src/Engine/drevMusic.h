// Music: the keep-alive of the engine tick and the stop at level close. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

extern void (*drevMusic_Stop)();
extern void (*drevMusic_Tick)(int bForce);

// Plays the disc from the start track to the last, then loops first..last.
extern int (*drevMusic_Play)(int firstTrack, int lastTrack, int startTrack, int bLoop);
extern void (*drevMusic_SetScriptVolume)(float factor);
