// The demo's look outside the 3-D view (genDemoUi.cpp): what tests of the
// demo data need to know of it.
#pragma once
#include <cstdint>

// The status panels' outer bottom and right edge (8-bit).
uint8_t genDemo_PanelEdge();
