// Levels for the map tests and benchmarks: rooms that share their corner
// vertices, a room whose floor and walls are split in coplanar halves, rooms
// stepping up in height and a room that shows only its back to the next.
#pragma once
#include "genLevel.h"

#include <vector>

// Makes every group of vertices at one position a single vertex, so that
// rooms touching along a face share its corners.
void genMapLevel_Weld(genLevel* level);
// Rooms of 2 x 2 x 3 along x joined in a chain, their corners shared.
genLevel genMapLevel_Chain(int rooms);
// One 4 x 2 x 2 room whose floor, ceiling and long walls are each two quads
// meeting at x = 2.
genLevel genMapLevel_SplitFloor();
// Rooms 2 x 2 x 3 along x joined in a chain, room i's floor at heights[i].
genLevel genMapLevel_Steps(const std::vector<float>& heights);
// Three rooms along x; every surface of the middle room but its face towards
// the first is left undrawn (geometry mode 0), so seen from the first room
// the middle room shows only its back.
genLevel genMapLevel_BackFacing();
// cols x rows rooms of a grid, corners shared (cols * rows sectors).
genLevel genMapLevel_Grid(int cols, int rows);
// The same rooms, each row a chain along x and the rows joined only through
// their first rooms, so that every room keeps walls on its long sides.
genLevel genMapLevel_Comb(int cols, int rows);
