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

// The controls' key reads: whether the function's key is down, and the
// presses of this frame; and making a function a key function (hotkeys).
extern int (*drevControl_ReadKey)(int function, int* pressCount);
extern void (*drevControl_SetKeyFunction)(int function);
