// Things: every object of a world (actors, players, shots, items,
// explosions, particle clouds, debris, corpses, cameras, script things) and,
// in the same layout, the templates they are made from. This module keeps
// the world's fixed array of slots with its free stack, makes things from
// templates, damages, destroys and removes them, ticks them every frame,
// queues changed things for the other machines, parses the key=value
// parameters of templates and level things, places a level's things, and
// keeps each thing's sector, water state and attachment.
#pragma once
#include <cstdint>

#include "Render/rendMatrix.h"
#include "Render/rendThing.h"
#include "Render/rendVector.h"

struct drevCogRec;
struct drevCollideHit;
struct drevThingRec;
struct rendModel;
struct drevSectorRec;
struct drevSurfaceRec;
struct drevWorldRec;
struct drevSoundClassRec;
struct drevPuppetClass;
struct drevPuppetState;
struct drevAIClassRec;
struct drevAIActor;
struct drevPlayerRec;
struct rendMaterial;
struct rendFace;
struct stdTextFileArg;

constexpr int DREVTHING_MAX = 640;
constexpr int DREVTHING_NAME_SIZE = 32;
constexpr int DREVTHING_SYNC_QUEUE = 16;
// Slots looked at when the pool is full.
constexpr int DREVTHING_COLLECT_SLOTS = 12;
constexpr int DREVTHING_NUM_PARAMS = 74;
constexpr int DREVTHING_NUM_TYPES = 12;

// drevThingRec::type
enum : int32_t {
    DREVTHING_FREE = 0,
    DREVTHING_CAMERA = 1,
    DREVTHING_ACTOR = 2,
    DREVTHING_WEAPON = 3,
    DREVTHING_DEBRIS = 4,
    DREVTHING_ITEM = 5,
    DREVTHING_EXPLOSION = 6,
    DREVTHING_COG = 7,
    DREVTHING_GHOST = 8,
    DREVTHING_CORPSE = 9,
    DREVTHING_PLAYER = 10,
    DREVTHING_PARTICLE = 11,
};

// drevThingRec::moveType
enum : int32_t {
    DREVTHING_MOVE_NONE = 0,
    DREVTHING_MOVE_PHYSICS = 1,
    DREVTHING_MOVE_PATH = 2,
};

// drevThingRec::controlType
enum : int32_t {
    DREVTHING_CONTROL_NONE = 0,
    DREVTHING_CONTROL_AI = 2,
    DREVTHING_CONTROL_EXPLOSION = 6,
    DREVTHING_CONTROL_PARTICLE = 7,
};

// drevThingRec::flags
enum : uint32_t {
    DREVTHING_LIGHT = 0x1,
    DREVTHING_REMOVED = 0x2,
    DREVTHING_SECTOR_PASS = 0x8,
    DREVTHING_HIDDEN = 0x10,
    DREVTHING_IS_FLOOR = 0x40,
    DREVTHING_SEARCHABLE = 0x80,
    DREVTHING_REMOTE = 0x100,
    DREVTHING_DEAD = 0x200,
    DREVTHING_HAS_SCRIPTS = 0x400,
    DREVTHING_NO_CRUSH = 0x800,
    DREVTHING_NOT_EASY = 0x1000,
    DREVTHING_NOT_MEDIUM = 0x2000,
    DREVTHING_NOT_HARD = 0x4000,
    DREVTHING_NOT_MULTIPLAYER = 0x8000,
    DREVTHING_NOT_SINGLE = 0x10000,
    DREVTHING_PULSE = 0x20000,
    DREVTHING_TIMER = 0x40000,
    DREVTHING_DISABLED = 0x80000,
    DREVTHING_SEEN = 0x100000,
    DREVTHING_PLAYER_INFO = 0x200000,
    DREVTHING_LAND_KIND_1 = 0x400000,
    DREVTHING_LAND_KIND_2 = 0x800000,
    DREVTHING_IN_WATER = 0x2000000,
    DREVTHING_GOURAUD = 0x4000000,
    DREVTHING_DIE_IN_WATER = 0x8000000,
    DREVTHING_DIE_OUT_OF_WATER = 0x10000000,
    DREVTHING_SPLASH_MESSAGE = 0x20000000,
    DREVTHING_DRAW_LAST = 0x80000000,
};

// drevThingAttach::flags
enum : uint32_t {
    DREVTHING_ATTACH_SURFACE = 0x1,
    DREVTHING_ATTACH_FACE = 0x2,
    DREVTHING_ATTACH_THING = 0x4,
    DREVTHING_ATTACH_RIGID = 0x8,
};

// drevThingPhysics::physflags the thing module tests.
enum : uint32_t {
    DREVTHING_PHYS_FLOOR_STICK = 0x40 | 0x80,
    DREVTHING_PHYS_AIRBORNE = 0x100,
    DREVTHING_PHYS_NO_LAND_ANIM = 0x10000,
    DREVTHING_PHYS_VEL_IN_WORLD = 0x20000,
    DREVTHING_PHYS_SPLASHED = 0x800000,
};

// drevThing_QueueSync change bits.
enum : uint32_t {
    DREVTHING_SYNC_POS = 0x1,
    DREVTHING_SYNC_STATE = 0x2,
    DREVTHING_SYNC_FULL = 0x4,
};

// Sound-class modes the thing module plays.
enum : int {
    DREVTHING_SOUND_CREATE = 1,
    DREVTHING_SOUND_ENTER_WATER = 26,
    DREVTHING_SOUND_ENTER_WATER_SLOW = 27,
    DREVTHING_SOUND_EXIT_WATER = 28,
    DREVTHING_SOUND_EXIT_WATER_SLOW = 29,
    DREVTHING_SOUND_LAND = 40,
    DREVTHING_SOUND_LAND_KIND_1 = 41,
    DREVTHING_SOUND_LAND_KIND_2 = 42,
    DREVTHING_SOUND_LAND_KIND_3 = 43,
    DREVTHING_SOUND_LAND_OTHER = 44,
    DREVTHING_SOUND_LAND_HARD = 45,
};

struct drevThingAttach {
    uint32_t flags;
    rendVector3 contact;
    rendFace* face;
    float waterDistance;
    rendVector3 offset; // in the parent's frame
    union {
        drevSurfaceRec* surface;
        drevThingRec* parent;
    };
};

struct drevThingPhysics {
    uint32_t physflags;
    rendVector3 vel;
    rendVector3 angvel;
    rendVector3 thrust;
    rendVector3 rotThrust;
    float mass;
    float height;
    float airdrag;
    float surfdrag;
    float staticdrag;
    float maxrotvel;
    float maxvel;
    float orientspeed;
    float buoyancy;
    rendVector3 gravityDelta;
    rendVector3 pendingMove;
    float stepRemainder;
};

struct drevPathFrame {
    rendVector3 pos;
    rendVector3 angles; // pitch, yaw, roll
};

struct drevThingPathMove {
    uint32_t capacity;
    uint32_t numFrames;
    drevPathFrame* aFrames;
    uint32_t pathFlags;
    rendVector3 direction;
    float moveTime;
    float speed;
    rendMatrix34 savedOrient;
    float rotRate;
    rendVector3 pivot;
    rendVector3 rotAngles;
    rendVector3 targetAngles;
    float rotProgress;
    uint32_t blockedCount;
    int32_t curFrame;
    int32_t nextFrame;
    int32_t goalFrame;
    uint32_t syncSequence;
};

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
    drevThingRec* explode;
    rendVector3 headAngles;
    rendVector3 eyeOffset;
    float minHeadPitch;
    float maxHeadPitch;
    rendVector3 fireOffset;
    rendVector3 lightOffset;
    float lightIntensity;
    // Gameplay data; its first word is the game time in ms before which
    // the thing says no further voice sound (the sound mixer's voice rule),
    // then a point light that gameplay code may place in the world (the
    // world renderer lights it while its intensity is above 0).
    uint32_t nextVoiceMs;
    rendVector3 pointLightPos;
    float pointLightIntensity;
    uint8_t gameplayData[4];
    float deflectChance;
    float deflectCone;
    float deflectError;
    drevPlayerRec* player;
    uint8_t playerData[20];
};

struct drevThingWeapon {
    uint32_t typeFlags;
    uint32_t damageClass;
    float reserved;
    float damage;
    drevThingRec* explode;
    drevThingRec* fleshHit;
    uint32_t bounceCount;
    float rate;
    float minDamage;
    drevThingRec* trail;
    float elementSize;
    float trailCylRadius;
    float trailRandAngle;
    float range;
    float force;
    drevThingRec* homingTarget;
    float turnRate;
};

struct drevThingItem {
    uint32_t typeFlags;
    rendVector3 spawnPos;
    drevSectorRec* spawnSector;
    float respawn;
    float respawnFactor;
    uint32_t nextTouchMs;
};

struct drevThingExplosion {
    uint32_t typeFlags;
    uint32_t blastClock;
    float range;
    float force;
    uint32_t blastTime;
    float maxLight;
    uint32_t word;
    float damage;
    uint32_t damageClass;
    int32_t flashRGB[3];
    drevThingRec* aDebris[4];
};

struct drevThingParticle {
    uint32_t typeFlags;
    int32_t count;
    rendMaterial* material;
    float elementSize;
    float growthSpeed;
    float minSize;
    float range;
    float pitchRange;
    float yawRange;
    float rate;
    float scale;
    float age;
};

struct drevThingRec {
    uint32_t flags;
    int32_t index;
    uint32_t netId;
    int32_t bRenderChanged;
    int32_t type;
    int32_t moveType;
    int32_t controlType;
    uint32_t lifetimeMs;
    uint32_t timerDueMs;
    uint32_t pulseDueMs;
    uint32_t pulsePeriodMs;
    int32_t collideType;
    float moveSize;
    float collideSize;
    float treeSize;
    drevThingAttach attach;
    drevSectorRec* sector;
    drevThingRec* nextInSector;
    drevThingRec* prevInSector;
    drevThingRec* firstChild;
    drevThingRec* nextSibling;
    drevThingRec* prevSibling;
    uint32_t serial;
    drevThingRec* templateThing;
    drevThingRec* createThing;
    drevThingRec* creator;
    uint32_t creatorSerial;
    rendMatrix34 orient;
    rendVector3 position;
    rendThing renderObj;
    uint8_t renderWork[12];
    float lightIntensity;
    float curLight;
    int32_t lastDrawnFrame;
    drevSoundClassRec* soundClass;
    drevPuppetClass* puppetClass;
    drevPuppetState* puppetState;
    union {
        uint32_t typeFlags; // the first word of every type part
        drevThingActor actor;
        drevThingWeapon weapon;
        drevThingItem item;
        drevThingExplosion explosion;
        drevThingParticle particle;
    };
    union {
        drevThingPhysics physics;
        drevThingPathMove path;
    };
    float lastMoveDist;
    rendVector3 moveVector;
    drevAIClassRec* aiClass;
    drevAIActor* aiActor;
    char name[DREVTHING_NAME_SIZE];
    drevCogRec* classCog;
    drevCogRec* captureCog;
    void* playerInfo;
    int32_t hookWord;
    uint32_t spareWords[2];
    int32_t archLightIndex;
};

// The game layer's per-thing hook.
typedef void (*drevThingHook)(drevThingRec* thing, float frameSecs);

// A slot's change-queue entry.
struct drevThingSyncEntry {
    drevThingRec* thing;
    uint32_t bits;
};

// What a thing of one type, or under one kind of control, does beyond the
// world's own handling: the conductor registers the weapon, player and AI
// modules' calls at start-up (drevMain_RegisterGameHooks), as the collision
// handlers are registered by type. An empty entry does nothing (a parameter
// stays unknown, an expiry destroys the thing); a registration lasts until it
// is replaced.
struct drevThingTypeCalls {
    void (*tick)(drevThingRec* thing, float frameSecs) = nullptr;
    void (*damaged)(drevThingRec* thing, drevThingRec* source, float amount) = nullptr;
    void (*expire)(drevThingRec* thing) = nullptr;
    int (*parseParam)(const stdTextFileArg* token, drevThingRec* thing, int paramId) = nullptr;
    // Collision handlers of the type (a missing one collides as a plain thing).
    int (*hitThing)(drevThingRec* thing, drevThingRec* other, drevCollideHit* hit, int bReverse) = nullptr;
    int (*hitSurface)(drevThingRec* thing, drevSurfaceRec* surface, drevCollideHit* hit) = nullptr;
};
struct drevThingControlCalls {
    void (*begin)(drevThingRec* thing) = nullptr;
    void (*tick)(drevThingRec* thing, float frameSecs) = nullptr;
    void (*end)(drevThingRec* thing) = nullptr;
    int (*parseParam)(const stdTextFileArg* token, drevThingRec* thing, int paramId) = nullptr;
    // The thing's class named by an "aiclass" parameter.
    void (*setClass)(drevThingRec* thing, const char* name) = nullptr;
    // What the controller hears of the world: damage, a surface or a thing
    // bumped into, the player's first sight of the thing.
    void (*damagedBy)(drevThingRec* thing, drevThingRec* source) = nullptr;
    void (*hitSurface)(drevThingRec* thing, drevSurfaceRec* surface) = nullptr;
    void (*touched)(drevThingRec* thing, drevThingRec* other) = nullptr;
    void (*sighted)(drevThingRec* thing) = nullptr;
    // The class's alignment, -1 to 1 (default 0).
    float (*alignment)(const drevThingRec* thing) = nullptr;
    // Animation markers: an attack left pending completes; a jump starts.
    void (*attackMarker)(drevThingRec* thing, int markerType) = nullptr;
    void (*jumped)(drevThingRec* thing) = nullptr;
    // Set while the controller turns the thing on the spot (default 0).
    int (*isTurning)(const drevThingRec* thing) = nullptr;
};

// What the thing module asks of the engine's parts of a thing: what a new
// thing's type starts, an actor's damage, what a run-out lifetime does by
// type, the tick's controls and moves, the puppet and the sounds, and what a
// freed thing gives back. In one table the conductor fills at start-up
// (drevMain_RegisterGameHooks) with the engine modules' own functions, so the
// world includes none of them. Until it is filled, and for an entry left
// empty, a call does nothing and gives its neutral answer.
struct drevThingCalls {
    // ---- A new thing: its type's parts, its puppet, its creation sound.
    void (*itemInit)(drevThingRec* item);
    void (*explosionInit)(drevThingRec* thing);
    void (*particleCreate)(drevThingRec* thing);
    void (*puppetNew)(drevThingRec* thing);
    void (*playSoundMode)(drevThingRec* thing, int mode);
    // Stands the thing on the floor below it: bAttach 1 when it is placed or
    // teleported, 0 after a move (default 0: no floor found).
    int (*findFloor)(drevThingRec* thing, int bAttach);
    // The sector a straight move reaches, to shortened at a wall (default: the
    // sector it starts in).
    drevSectorRec* (*traceSector)(drevSectorRec* sector, const rendVector3* from, rendVector3* to, float radius);
    // A new path mover takes another's path frames, moved by an offset.
    void (*copyPathFrames)(drevThingRec* thing, const drevThingRec* other, const rendVector3* offset);

    // ---- Damage to an actor or a player: how much of it the actor took (default 0).
    float (*actorDamage)(drevThingRec* thing, drevThingRec* source, float amount, uint32_t damageClass);

    // ---- A lifetime run out: an actor dies into a corpse, an item comes back,
    // a corpse goes, a particle cloud ends.
    void (*becomeCorpse)(drevThingRec* thing);
    void (*itemRespawn)(drevThingRec* item);
    void (*corpseExpire)(drevThingRec* thing);
    void (*particleExpire)(drevThingRec* thing);

    // ---- The tick: the explosion and particle controls, an actor's breath,
    // the physics and path moves, a scrolling surface's slide (default: none),
    // the collision move (default: no distance moved), the puppet.
    void (*explosionTick)(drevThingRec* thing);
    void (*particleTick)(drevThingRec* thing, float frameSecs);
    void (*tickDrowning)(drevThingRec* thing, uint32_t ms);
    void (*physicsTick)(drevThingRec* thing, float frameSecs);
    void (*pathTick)(drevThingRec* thing, float frameSecs);
    void (*surfaceSlide)(const drevSurfaceRec* surface, rendVector3* out);
    float (*moveThing)(drevThingRec* thing, const rendVector3* dir, float dist, int moveFlags);
    void (*puppetTick)(drevThingRec* thing, float frameSecs);

    // ---- A freed thing: its particles, its puppet, its sounds.
    void (*particleFree)(drevThingRec* thing);
    void (*puppetFree)(drevThingRec* thing);
    void (*stopSounds)(drevThingRec* thing);
};
extern drevThingCalls drevThing_calls;
// Takes the table whole; an empty entry, or a null table, gets the defaults.
void drevThing_SetCalls(const drevThingCalls* calls);

extern drevThingHook drevThing_hook;
extern uint32_t drevThing_serialCounter;
extern uint16_t drevThing_sequence;

// Level things keep their slot index as network id; the id of a thing made
// during play carries, above these bits, the number (plus one) of the player
// whose machine made it.
constexpr int DREVTHING_NETID_PLAYER_SHIFT = 16;
constexpr uint32_t DREVTHING_LEVEL_ID_LIMIT = 1u << DREVTHING_NETID_PLAYER_SHIFT;
// The player slot whose machine made the thing of this network id; -1 for a level thing.
inline int drevThing_NetIdMaker(uint32_t netId)
{
    return netId < DREVTHING_LEVEL_ID_LIMIT ? -1 : (int)(netId >> DREVTHING_NETID_PLAYER_SHIFT) - 1;
}

// ---- The pool, creation and removal -----------------------------------------------
int drevThing_Startup();
void drevThing_Shutdown();
void drevThing_SetHook(drevThingHook hook);
void drevThing_RegisterTypeCalls(int type, const drevThingTypeCalls* calls);
void drevThing_RegisterControlCalls(int controlType, const drevThingControlCalls* calls);
const drevThingTypeCalls* drevThing_TypeCalls(int type);
const drevThingControlCalls* drevThing_ControlCalls(int controlType);
void drevThing_Tick(float frameSecs, uint32_t frameMs);
int drevThing_AllocWorldThings(int count);
void drevThing_RemoveAll(drevWorldRec* world);
void drevThing_FreeWorldThings(drevWorldRec* world);
void drevThing_RebuildFreeList();
drevThingRec* drevThing_AllocIndex(int type);
void drevThing_ReleaseIndex(int index);
void drevThing_Reset(drevThingRec* thing);
drevThingRec* drevThing_Create(drevThingRec* templateThing, const rendVector3* pos, const rendMatrix34* orient,
                               drevSectorRec* sector, drevThingRec* creator);
drevThingRec* drevThing_CreateAtThing(drevThingRec* templateThing, drevThingRec* other);
void drevThing_CopyTemplate(drevThingRec* thing, const drevThingRec* templateThing);
void drevThing_SetPosAndOrient(drevThingRec* thing, const rendVector3* pos, const rendMatrix34* orient);
int drevThing_SetModel(drevThingRec* thing, rendModel* model);
void drevThing_InitByType(drevThingRec* thing);
float drevThing_Damage(drevThingRec* thing, drevThingRec* source, float amount, uint32_t damageClass);
void drevThing_Destroy(drevThingRec* thing);
void drevThing_Remove(drevThingRec* thing);
void drevThing_FreeParts(drevThingRec* thing);
void drevThing_CollectExpired(drevWorldRec* world);
drevThingRec* drevThing_GetByIndex(int index);
drevThingRec* drevThing_GetById(uint32_t id);
drevThingRec* drevThing_GetRootParent(drevThingRec* thing);
int drevThing_IsValid(const drevThingRec* thing);
int drevThing_IsSyncable(const drevThingRec* thing);
void drevThing_QueueSync(drevThingRec* thing, uint32_t bits);
void drevThing_FlushSync();
// Empties the queue without sending: a new game starts from what every machine loads.
void drevThing_DiscardSync();
uint32_t drevThing_Checksum(const drevThingRec* templateThing, uint32_t checksum);
// Free stack and queue views for tests and the multiplayer layer.
int drevThing_NumFree();
int drevThing_NumQueued();
const drevThingSyncEntry* drevThing_QueuedEntry(int i);

// ---- Parameters and the "things" section -----------------------------------------
int drevThing_ParseParam(const stdTextFileArg* token, drevThingRec* thing);
int drevThing_ParseGeneralParam(const stdTextFileArg* token, drevThingRec* thing, int paramId);
int drevThing_GetTypeByName(const char* name);
int drevThing_LoadThingsSection(drevWorldRec* world, int mode);
// The id (1..74) of a parameter name, 0 when unknown.
int drevThing_GetParamId(const char* name);
extern const char* const drevThing_aParamNames[DREVTHING_NUM_PARAMS];
extern const char* const drevThing_aTypeNames[DREVTHING_NUM_TYPES];

// Parameter ids the dispatcher and the type parts share.
enum : int {
    DREVPARAM_TYPE = 1,
    DREVPARAM_COLLIDE,
    DREVPARAM_TREESIZE,
    DREVPARAM_MOVE,
    DREVPARAM_SIZE,
    DREVPARAM_THINGFLAGS,
    DREVPARAM_TIMER,
    DREVPARAM_LIGHT,
    DREVPARAM_ATTACH,
    DREVPARAM_SOUNDCLASS,
    DREVPARAM_MODEL3D,
    DREVPARAM_SPRITE,
    DREVPARAM_SURFDRAG,
    DREVPARAM_AIRDRAG,
    DREVPARAM_STATICDRAG,
    DREVPARAM_MASS,
    DREVPARAM_HEIGHT,
    DREVPARAM_PHYSFLAGS,
    DREVPARAM_MAXROTVEL,
    DREVPARAM_MAXVEL,
    DREVPARAM_VEL,
    DREVPARAM_ANGVEL,
    DREVPARAM_TYPEFLAGS,
    DREVPARAM_HEALTH,
    DREVPARAM_MAXTHRUST,
    DREVPARAM_MAXROTTHRUST,
    DREVPARAM_JUMPSPEED,
    DREVPARAM_WEAPON,
    DREVPARAM_WEAPON2,
    DREVPARAM_DAMAGE,
    DREVPARAM_MINDAMAGE,
    DREVPARAM_DAMAGECLASS,
    DREVPARAM_EXPLODE,
    DREVPARAM_FRAME,
    DREVPARAM_NUMFRAMES,
    DREVPARAM_PUPPET,
    DREVPARAM_BLASTTIME,
    DREVPARAM_FORCE,
    DREVPARAM_MAXLIGHT,
    DREVPARAM_RANGE,
    DREVPARAM_FLASHRGB,
    DREVPARAM_AICLASS,
    DREVPARAM_COG,
    DREVPARAM_RESPAWN,
    DREVPARAM_RESPAWNFACTOR,
    DREVPARAM_MATERIAL,
    DREVPARAM_RATE,
    DREVPARAM_COUNT,
    DREVPARAM_ELEMENTSIZE,
    DREVPARAM_PARTICLE,
    DREVPARAM_MAXHEALTH,
    DREVPARAM_MOVESIZE,
    DREVPARAM_ORIENTSPEED,
    DREVPARAM_BUOYANCY,
    DREVPARAM_EYEOFFSET,
    DREVPARAM_MINHEADPITCH,
    DREVPARAM_MAXHEADPITCH,
    DREVPARAM_FIREOFFSET,
    DREVPARAM_LIGHTOFFSET,
    DREVPARAM_LIGHTINTENSITY,
    DREVPARAM_POINTS,
    DREVPARAM_DEBRIS,
    DREVPARAM_CREATETHING,
    DREVPARAM_TRAILTHING,
    DREVPARAM_TRAILCYLRADIUS,
    DREVPARAM_TRAILRANDANGLE,
    DREVPARAM_MINSIZE,
    DREVPARAM_PITCHRANGE,
    DREVPARAM_YAWRANGE,
    DREVPARAM_ERROR,
    DREVPARAM_FOV,
    DREVPARAM_CHANCE,
    DREVPARAM_ORIENT,
    DREVPARAM_FLESHHIT,
};

// Value readers the parameter handlers share: each returns 1 and stores
// the value only when the whole text scans (and, for the non-negative
// reader, is not below 0); a refused value is logged with the reader's line.
int drevThing_ParamFloat(const stdTextFileArg* token, float* out);
// Logs a refused value and returns 0.
int drevThing_ParamRefused(const stdTextFileArg* token);
int drevThing_ParamNonNegative(const stdTextFileArg* token, float* out);
int drevThing_ParamInt(const stdTextFileArg* token, int32_t* out);
int drevThing_ParamHex(const stdTextFileArg* token, uint32_t* out);
int drevThing_ParamVector(const stdTextFileArg* token, rendVector3* out);
int drevThing_ParamTemplate(const stdTextFileArg* token, drevThingRec** out);
// Whole milliseconds of a non-negative time in seconds, refused when it does not fit.
int drevThing_ParamMs(const stdTextFileArg* token, uint32_t* out);

// ---- Sectors, water and attachment -------------------------------------------------
void drevThing_EnterSector(drevThingRec* thing, drevSectorRec* sector, int bNoMessage);
void drevThing_LeaveSector(drevThingRec* thing);
void drevThing_LinkToSector(drevThingRec* thing, drevSectorRec* sector, int bNoSplash, int bNoMessage);
void drevThing_EnterWater(drevThingRec* thing, int bNoSplash);
void drevThing_ExitWater(drevThingRec* thing, int bNoSplash);
void drevThing_AttachToSurface(drevThingRec* thing, drevSurfaceRec* surface, int bNoLanding);
void drevThing_AttachToThingFace(drevThingRec* thing, drevThingRec* parent, rendFace* face,
                                 const rendVector3* aParentVertices, int bNoLanding);
void drevThing_AttachToThing(drevThingRec* thing, drevThingRec* parent);
void drevThing_Detach(drevThingRec* thing);
void drevThing_DetachChildren(drevThingRec* thing);
int drevThing_IsAttached(const drevThingRec* thing);

// The scripts' user data word of a thing, which the record does not lay out
// yet: a slot whose default keeps one word per slot index (null when the
// index is out of range).
float* drevThing_GetUserData(drevThingRec* thing);
