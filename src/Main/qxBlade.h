// Blades: a tapered beam that grows out of a wielder's hand joint, lights the
// wielder, flickers, and damages what it sweeps through between two ticks
// (in sub-steps when a frame took long), leaving sparks where it hits.
#pragma once
#include <cstdint>

#include "Render/rendMatrix.h"
#include "Render/rendVector.h"

struct drevSectorRec;
struct drevSoundChannel;
struct drevThingRec;
struct qxPlayerInfo;
struct rendThing;

constexpr float QXBLADE_GROWTH_RATE = 0.3f;
constexpr float QXBLADE_FULL_LIGHT = 0.6f;
constexpr float QXBLADE_SUBSTEP_SECS = 0.05f;
constexpr uint32_t QXBLADE_SPARK_MS = 200;
constexpr float QXBLADE_SURFACE_PULLBACK = 0.001f;
constexpr uint32_t QXBLADE_DAMAGE_CLASS = 16;
constexpr int QXBLADE_SUBMODE_BLOCK = 29;
constexpr int QXBLADE_SUBMODE_BLOCK2 = 30;
constexpr int QXBLADE_SOUND_DEFLECTED = 49;
constexpr int QXBLADE_MSG_BLOCKED = 5;
// Joint slots of the puppet class: first and second blade hand.
constexpr int QXBLADE_JOINT_FIRST = 3;
constexpr int QXBLADE_JOINT_SECOND = 4;
// The first-person model's node that holds the blade.
constexpr int QXBLADE_POV_NODE = 5;

// The deflected blade's sound (the sound class's random pick of a mode); tests
// may watch it.
extern drevSoundChannel* (*qxBlade_pPlayModeRandom)(drevThingRec* thing, int mode);

void qxBlade_SetupBlade(drevThingRec* thing, const char* edgeMaterial, const char* tipMaterial, float baseRadius,
                        float tipRadius, float fullLength, drevThingRec* wallSparks, drevThingRec* bloodSparks,
                        drevThingRec* blockSparks);
// The per-thing hook's blade step, with the frame time it was given.
void qxBlade_Tick(drevThingRec* thing, float frameSecs);
void qxBlade_Sweep(drevThingRec* thing, qxPlayerInfo* info, int blade, int node, float frameSecs);
void qxBlade_SweepStep(drevThingRec* thing, qxPlayerInfo* info, const rendVector3* base, const rendVector3* dir);
// One spark of a kind at a point; one 200 ms timer serves all kinds.
void qxBlade_SpawnSpark(drevThingRec* thing, qxPlayerInfo* info, drevThingRec* templateThing,
                        drevSectorRec* sector, const rendVector3* point);
void qxBlade_EnableCollision(drevThingRec* thing, float damage, float reach, float spare);
void qxBlade_DisableCollision(drevThingRec* thing);

void qxBlade_Flicker(rendThing* bladeObj);
void qxBlade_DrawPov(const rendMatrix34* view);
