// Control input: devices taken per level and read every tick. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once
#include <cstdint>

extern void (*drevControl_Open)();
extern void (*drevControl_Close)();
extern void (*drevControl_Tick)(float frameSecs, uint32_t frameMs);
// Milliseconds since the local player last gave control input.
extern uint32_t drevControl_idleMs;
