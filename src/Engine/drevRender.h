// The world renderer: per-level open and close. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

struct drevWorldRec;

extern void (*drevRender_Open)();
extern void (*drevRender_Close)();

#include <cstdint>
// The world renderer's flag word (0x1: outlines).
extern uint32_t drevRender_flags;
