// The AI: per-level open, close and tick. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

extern void (*drevAI_Open)();
extern void (*drevAI_Close)();
extern void (*drevAI_Tick)(float frameSecs);
