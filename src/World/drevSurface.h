// Surfaces: the faces of sectors, some of them portals to the sector beyond.
// Only the record's name is known here so far; the engine's surface module
// gives it its fields.
#pragma once

struct drevSurfaceRec;
