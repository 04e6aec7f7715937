// The engine console: its ring's per-frame step and its line output. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

extern void (*drevConsole_CatchUp)();
extern void (*drevConsole_Print)(const char* text);
