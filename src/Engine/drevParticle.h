// Particle clouds of a world. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

struct drevWorldRec;

extern void (*drevParticle_FreeWorld)(drevWorldRec* world);
