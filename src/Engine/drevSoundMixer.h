// The sound mixer: channels opened per level and advanced every tick. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

extern void (*drevSoundMixer_Open)(int numChannels);
extern void (*drevSoundMixer_Close)();
extern void (*drevSoundMixer_Tick)(float frameSecs);

struct drevThingRec;
extern void (*drevSoundMixer_StopThing)(drevThingRec* thing);
