// The sound mixer: channels opened per level and advanced every tick. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

extern void (*drevSoundMixer_Open)(int numChannels);
extern void (*drevSoundMixer_Close)();
extern void (*drevSoundMixer_Tick)(float frameSecs);

struct drevThingRec;
extern void (*drevSoundMixer_StopThing)(drevThingRec* thing);
#include <cstdint>
struct drevSoundRec;
struct drevSoundChannel;
struct drevThingRec;
struct drevSectorRec;
struct rendVector3;
// The play calls give the new channel's id, -1 when no channel was free.
extern int (*drevSoundMixer_PlaySound)(drevSoundRec* sound, float volume, float pan, uint32_t flags);
extern int (*drevSoundMixer_PlaySoundThing)(drevSoundRec* sound, drevThingRec* thing, float volume, float minDist,
                                            float maxDist, uint32_t flags);
extern int (*drevSoundMixer_PlaySoundPos)(drevSoundRec* sound, const rendVector3* pos, drevSectorRec* sector,
                                          float volume, float minDist, float maxDist, uint32_t flags);
// The channel of an id; null when there is none or it holds nothing to play.
extern drevSoundChannel* (*drevSoundMixer_GetChannelById)(int id);
extern void (*drevSoundMixer_StopChannel)(drevSoundChannel* channel);
extern void (*drevSoundMixer_ChangeVolume)(drevSoundChannel* channel, float volume, float seconds);
extern void (*drevSoundMixer_ChangePitch)(drevSoundChannel* channel, float pitch, float seconds);
extern int (*drevSoundMixer_GetChannelId)(const drevSoundChannel* channel);
// Sets channel flag 0x2: the channel stops when its fade reaches volume 0.
extern void (*drevSoundMixer_StopAtFadeEnd)(drevSoundChannel* channel);
extern void (*drevSoundMixer_SetSectorAmbient)(drevSectorRec* sector, drevSoundRec* sound, float volume);
