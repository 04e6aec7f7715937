// Intersection tests of spheres with the planes of sectors.
#pragma once
#include "Render/rendVector.h"

struct drevSectorRec;

// Magnitudes this small count as zero before a sign test.
constexpr float DREVINTERSECT_SNAP = 0.00001f;

inline float drevIntersect_Snap(float value) { return (value <= DREVINTERSECT_SNAP && value >= -DREVINTERSECT_SNAP) ? 0.0f : value; }

// 1 when a sphere of radius r at p lies inside the sector's solid and
// passable surfaces (or strictly inside its collide box), else 0.
int drevIntersect_IsSphereInSector(const rendVector3* p, float r, const drevSectorRec* sector);
