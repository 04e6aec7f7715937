// Sector and surface state sent to the other machines. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once
#include <cstdint>

struct drevSectorRec;
struct drevSurfaceRec;

extern void (*drevNetWorld_SendSector)(drevSectorRec* sector, int target, uint32_t outputs);
extern void (*drevNetWorld_SendSectorFlags)(drevSectorRec* sector, int target, uint32_t outputs);
extern void (*drevNetWorld_SendSurface)(drevSurfaceRec* surface, int target, uint32_t outputs);

struct drevAnimSlot;
extern void (*drevNetWorld_SendAnim)(drevAnimSlot* slot, int target, uint32_t outputs);
