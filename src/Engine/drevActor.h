// Actors and players: health, damage and its feedback, death and the corpse
// that follows, drowning, the head pitch over the neck joints, the health
// scaling by difficulty and the deflection of weapons.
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

// The actor part of a thing (actors and players).
struct drevThingActor {
    uint32_t typeFlags;
    float health;
    float maxHealth;
    uint32_t breathMs;
    float jumpSpeed;
    uint32_t gameplayWord;
    float maxThrust;
    float maxRotThrust;
    drevThingRec* weapon;
    drevThingRec* weapon2;
    drevThingRec* explodeTemplate;
    rendVector3 headAngles;
    rendVector3 eyeOffset;
    float minHeadPitch;
    float maxHeadPitch;
    rendVector3 fireOffset;
    rendVector3 lightOffset;
    float lightIntensity;
    // Gameplay data; its first word is the game time in ms before which the
    // thing says no further voice sound.
    uint32_t nextVoiceMs;
    uint8_t gameplayData[20];
    float deflectChance;
    float deflectCone;
    float deflectError;
    void* playerData[4]; // the player record pointer and data of the gameplay layer
};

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
int drevActor_CollideThing(drevThingRec* a, drevThingRec* b, drevCollideHit* hit, int bReversed);
int drevActor_CollideSurface(drevThingRec* thing, drevSurfaceRec* surface, drevCollideHit* hit);
int drevActor_ParseParam(const stdTextFileArg* param, drevThingRec* thing, int paramId);
void drevActor_ReapplyTemplate(drevThingRec* thing, const drevThingRec* templ);
