// Animations of sectors, surfaces and things: per-level open, close and tick. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

extern void (*drevAnim_Open)();
extern void (*drevAnim_Close)();
extern void (*drevAnim_Tick)(float frameSecs);

struct drevSurfaceRec;
struct rendVector3;
extern void (*drevAnim_GetSurfaceSlide)(const drevSurfaceRec* surface, rendVector3* out);
// What the script verbs start and stop. Starters give the new animation's
// id (local player number + 1 in the high 16 bits), -1 when none started.
struct drevAnimSlot;
struct drevSectorRec;
struct drevSurfaceRec;
struct rendMaterial;
struct rendVector3;
extern int (*drevAnim_StartSurfaceAnim)(drevSurfaceRec* surface, float frameRate, unsigned flags);
extern int (*drevAnim_StartMaterialAnim)(rendMaterial* material, float frameRate, unsigned flags);
extern drevAnimSlot* (*drevAnim_GetById)(int id);
extern void (*drevAnim_Stop)(drevAnimSlot* slot);
extern drevAnimSlot* (*drevAnim_FindSurfaceAnim)(drevSurfaceRec* surface);
// Slot number of the surface's first animation, -1 when it has none.
extern int (*drevAnim_GetSurfaceAnimSlot)(drevSurfaceRec* surface);
extern int (*drevAnim_RampSectorLight)(drevSectorRec* sector, float target, float seconds);
// flags: 0x1 keeps ramping back and forth between the two values.
extern int (*drevAnim_RampSurfaceLight)(drevSurfaceRec* surface, float target, float seconds, unsigned flags);
// kind 512 horizon sky, 1024 ceiling sky.
extern int (*drevAnim_SlideSky)(int kind, float xSpeed, float ySpeed);
extern int (*drevAnim_SlideSurface)(drevSurfaceRec* surface, const rendVector3* velocity);
