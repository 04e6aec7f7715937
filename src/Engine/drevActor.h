// Actors and players: health, damage and its feedback, death and the corpse
// that follows, drowning, the head pitch over the neck joints, the health
// scaling by difficulty and the deflection of weapons. The actor part of
// the thing record (drevThingActor) is declared with the record.
#pragma once
#include <cstdint>

#include "Render/rendVector.h"

struct drevThingRec;
struct drevCollideHit;
struct drevSurfaceRec;
struct stdTextFileArg;

// drevThingActor::typeFlags read here.
enum : uint32_t {
    DREVACTOR_HURT_BY_FALLS_ONLY = 0x8,
    DREVACTOR_HEAD_SET = 0x10,
    DREVACTOR_EXPLODES = 0x20,
    DREVACTOR_NO_DROWNING = 0x40,
    DREVACTOR_DEFLECTS = 0x2000,
    DREVACTOR_UNSCALED_DAMAGE = 0x1000000,
    DREVACTOR_PLAYER_NO_ITEMS = 0x8040000,
};

// Damage types (bits).
enum : uint32_t {
    DREVDAMAGE_IMPACT = 0x1,
    DREVDAMAGE_ENERGY = 0x2,
    DREVDAMAGE_FIRE = 0x4,
    DREVDAMAGE_MAGIC = 0x8,
    DREVDAMAGE_SPECIAL = 0x10,
    DREVDAMAGE_DROWNING = 0x20,
    DREVDAMAGE_FALLING = 0x40,
};
// A death of this type is silent.
constexpr uint32_t DREVDAMAGE_SILENT = 12345678;

constexpr uint32_t DREVACTOR_DYING_MS = 1000;
constexpr uint32_t DREVACTOR_CORPSE_MS = 20000;
constexpr uint32_t DREVACTOR_LINGER_MS = 3000;

float drevActor_Damage(drevThingRec* thing, drevThingRec* source, float amount, uint32_t type);
void drevActor_Kill(drevThingRec* thing, drevThingRec* source, uint32_t type);
void drevActor_PlayHurtSound(drevThingRec* thing, float amount, uint32_t type);
void drevActor_TickDrowning(drevThingRec* thing, uint32_t ms);
void drevActor_BecomeCorpse(drevThingRec* thing);
void drevActor_CorpseExpire(drevThingRec* thing);
void drevActor_SetHeadPitch(drevThingRec* thing, const rendVector3* angles);
void drevActor_UpdateHeadJoints(drevThingRec* thing);
void drevActor_ScaleHealthForDifficulty(drevThingRec* thing);
int drevActor_Deflect(drevThingRec* weapon, drevThingRec* actor, drevCollideHit* hit);
// Collision handlers, registered by the collision module's start-up.
int drevActor_CollideThing(drevThingRec* a, drevThingRec* b, drevCollideHit* hit, int bReversed);
int drevActor_CollideSurface(drevThingRec* thing, drevSurfaceRec* surface, drevCollideHit* hit);
int drevActor_ParseParam(const stdTextFileArg* token, drevThingRec* thing, int paramId);
void drevActor_ReapplyTemplate(drevThingRec* thing, const drevThingRec* templ);

// An actor's extra speed, which the actor part does not lay out yet: a slot
// whose default keeps one word per slot index (null when out of range).
float* drevActor_GetExtraSpeed(drevThingRec* thing);
