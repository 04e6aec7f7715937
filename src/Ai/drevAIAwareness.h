// AI awareness of sounds and sights, opened per level. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

extern void (*drevAIAwareness_Open)();
extern void (*drevAIAwareness_Close)();
