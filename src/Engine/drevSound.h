// Sounds of a world, found or created by name. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

struct drevSoundRec;
struct drevWorldRec;

extern drevSoundRec* (*drevSound_Load)(const char* name, int bPreload);
extern int (*drevSound_LoadSoundsSection)(drevWorldRec* world, int mode);
extern void (*drevSound_FreeWorldSounds)(drevWorldRec* world);

#include <cstdint>
// Index of a loaded sound in its world (bit 15 for the static world).
extern int32_t (*drevSound_GetIndex)(const drevSoundRec* sound);
extern uint32_t (*drevSound_GetLengthMs)(const drevSoundRec* sound);
