// The game layer's record beside a thing: the weapon mesh at its hand, a
// player's first-person model, the blade with its sweep state and spark
// templates, the twinkles of a thing hidden by a power, three script flags,
// the local player's bubble state and the chosen personality. Three fixed
// tables hold them (players, blade-wielding actors, things linked on
// demand); the slot numbers of the first two travel in messages, so they stay
// stable. The first-person view and the thing draw hook live here too.
// The profile a person keeps under "player" lives here as well (the
// difficulty, the player options, taunts, weapon settings, bindings and the
// cutscenes seen so far).
#pragma once
#include <cstdint>

#include "Render/rendMatrix.h"
#include "Render/rendPolyline.h"
#include "Render/rendThing.h"
#include "Render/rendVector.h"

struct drevThingRec;
struct drevSurfaceRec;
struct rendModel;

// The game layer's word of a thing (drevThingRec::hookWord).
enum : uint32_t {
    QXHOOK_BLADE_ON = 0x1,
    QXHOOK_BLADE_COLLIDES = 0x2,
    QXHOOK_EXTENDING = 0x4,
    QXHOOK_RETRACTING = 0x8,
    QXHOOK_SECOND_BLADE = 0x10,
    QXHOOK_HIDDEN = 0x20,
    QXHOOK_RESET_HITS = 0x40,
    QXHOOK_EXTEND_AT_ONCE = 0x80,
    QXHOOK_BUBBLE = 0x100,
    QXHOOK_LOCAL_PLAYER = 0x200,
};

constexpr int QXPLAYER_MAX_PLAYERS = 32;
constexpr int QXPLAYER_MAX_BLADE_ACTORS = 64;
constexpr int QXPLAYER_MAX_DYNAMIC = 64;
constexpr int QXBLADE_MAX_HITS = 6;

// Actor type flags the game layer reads.
enum : uint32_t {
    QXACTOR_UNBLOCKABLE = 0x80,
    QXACTOR_SPARKS_LIKE_WALL = 0x100,
    QXACTOR_BLADE_WIELDER = 0x200,
    QXACTOR_CAN_BLOCK = 0x2000,
};

struct qxBladeCollision {
    int32_t active;
    float damage;
    float reach;
    float spare;
    uint32_t numThingsHit;
    drevThingRec* aThingsHit[QXBLADE_MAX_HITS];
    uint32_t numSurfacesHit;
    drevSurfaceRec* aSurfacesHit[QXBLADE_MAX_HITS];
    uint32_t lastSparkMs;
    // Bit b set once blade b's previous pose is stored (non-zero: some pose is).
    int32_t prevPoseValid;
    rendMatrix34 aPrevPose[2];
};

struct qxPlayerInfo {
    rendThing weaponMesh;
    rendThing povModel;
    float fullBladeLength;
    rendPolyline bladePolyline;
    rendThing bladeObj;
    qxBladeCollision collision;
    drevThingRec* wallSparks;
    drevThingRec* bloodSparks;
    drevThingRec* blockSparks;
    drevThingRec* thing;
    int32_t thingId;
    int32_t twinkleMin;
    int32_t twinkleMax;
    int32_t twinkling;
    uint32_t nextBurstMs;
    uint32_t nextTwinkleMs;
    int32_t twinklesLeft;
    int32_t superFlag1;
    int32_t superFlag2;
    int32_t superFlag4;
    int32_t inBubble;
    int32_t bubbleType;
    float bubbleDistance;
    int32_t personality;
};

extern qxPlayerInfo qxPlayer_aPlayers[QXPLAYER_MAX_PLAYERS];
extern int qxPlayer_numPlayers;
extern qxPlayerInfo qxPlayer_aBladeActors[QXPLAYER_MAX_BLADE_ACTORS];
extern int qxPlayer_numBladeActors;
extern qxPlayerInfo qxPlayer_aDynamic[QXPLAYER_MAX_DYNAMIC];

// The random source and the bin maxima's restore the player code uses, which
// tests replace; the entries start as the platform's random numbers and the
// inventory bar's restore, and each public function of the same name forwards
// to its entry.
struct qxPlayerCalls {
    int (*rand)();
    void (*restoreBinMaxima)();
};
extern qxPlayerCalls qxPlayer_calls;
extern const qxPlayerCalls qxPlayer_defaultCalls;

// The game layer's random draws (0..32767); tests may script them.
int qxPlayer_pRand();
// rand / 32767: both ends included.
float qxPlayer_Rand01();

// ---- Player information -------------------------------------------------------
void qxPlayer_InitLevelPlayers();
void qxPlayer_RelinkInfos();
qxPlayerInfo* qxPlayer_NewDynamicInfo(drevThingRec* thing);
void qxPlayer_FreeStaleInfos();
void qxPlayer_SetPovModel(qxPlayerInfo* info, rendModel* model);
// The local player slot's record (null without players).
qxPlayerInfo* qxPlayer_GetLocalInfo();
// Level close: frees the blade objects of every record in use and zeroes the tables.
void qxPlayer_FreeAllInfos();

// ---- First-person view and the thing draw hook -----------------------------------
extern rendVector3 qxPlayer_waggleVector;
extern float qxPlayer_waggleRate;
extern float qxPlayer_wagglePhase;
extern rendMatrix34 qxPlayer_povMatrix;
extern rendVector3 qxPlayer_waggleAngles;

void qxPlayer_DrawPov();
void qxPlayer_DrawThingHook(drevThingRec* thing);
void qxPlayer_SetWaggle(drevThingRec* thing, const rendVector3* vector, float rate);
// The twinkle scatter over a hidden thing's model (the draw hook's own step).
void qxPlayer_DrawTwinkles(drevThingRec* thing, qxPlayerInfo* info);

// ---- Player profile ----------------------------------------------------------------
enum : int {
    QXPLAYER_NAME_CHARS = 32,
    QXPLAYER_NUM_TAUNTS = 10,
    QXPLAYER_MAX_SEEN = 32,
    QXPLAYER_FILE_SIZE = 32,
    QXPLAYER_PROFILE_VERSION = 2,
    QXPLAYER_PATH_SIZE = 128,
};

struct qxPlayerSeenCutscene {
    char file[QXPLAYER_FILE_SIZE];
    int32_t value;
};

struct qxPlayerProfileState {
    char16_t name[QXPLAYER_NAME_CHARS];
    char* aTaunts[QXPLAYER_NUM_TAUNTS]; // heap texts, null = undefined
    qxPlayerSeenCutscene aSeen[QXPLAYER_MAX_SEEN];
    int32_t numSeen;
};
extern qxPlayerProfileState qxPlayer_profile;

// The modules whose lines a profile carries and whose defaults a new player
// gets (weapons, controls, icon-bar keys, local bins).
struct qxPlayerProfileHooks {
    int (*writeWeaponSettings)();
    int (*readWeaponSettings)();
    int (*writeBindings)();
    int (*readBindings)();
    void (*setDefaultBindings)();
    void (*setDefaultIconKeys)();
    void (*resetWeaponSettings)();
    void (*setLocalBin)(int bin, float value);
    int (*controlIsOpen)();
    void (*controlOpen)();
    void (*controlClose)();
    uint32_t (*controlSettings)(); // 0x40: the Windows keys are suppressed
    void (*setWinKeyHook)(int on);
};
extern qxPlayerProfileHooks qxPlayer_profileHooks;
extern const qxPlayerProfileHooks qxPlayer_defaultProfileHooks;

int qxPlayer_IsValidName(const char16_t* name);
void qxPlayer_CreatePlayer(const char16_t* name);
int qxPlayer_ReadPlayerFile(const char16_t* name);
// 1 when the whole profile was written; on failure the old file stays.
int qxPlayer_WritePlayerFile(const char16_t* name);
int qxPlayer_AddSeenCutscene(int value, const char* file);
// "player\<name>\<name>.plr"; 0 when the name is not valid.
int qxPlayer_ProfilePath(const char16_t* name, char* path, int size);
// Forgets the current player (taunts freed, name empty).
void qxPlayer_ClearProfile();

// ---- Multiplayer characters, personalities and power ranks -------------------------
// A character lives beside its player's profile in "player\<player>\<name>.mpc"
// (scrambled text); a personality is "misc\per\<name>.per" with 256 numbers.
// The powers are bins of the local player: 19 and 21..39 levels, 17 the
// spendable stars, 20 the rank.
enum : int {
    QXPLAYER_NUM_PERSONALITIES = 5,
    QXPLAYER_NUM_PARAMS = 256,
    QXPLAYER_MPC_VERSION = 2,
    QXPLAYER_PER_VERSION = 2,
    QXPLAYER_MAX_RANK = 8,
    QXPLAYER_MPC_FILLERS = 3,
};

enum : int {
    QXBIN_RANK_STARS = 16,
    QXBIN_STARS = 17,
    QXBIN_CHOICE = 18,
    QXBIN_LIMIT_POWER = 19,
    QXBIN_RANK = 20,
    QXBIN_FIRST_POWER = 21,
    QXBIN_LAST_POWER = 39,
    QXBIN_BALANCE_A = 72,
    QXBIN_BALANCE_B = 73,
    QXBIN_BALANCE = 75,
};

struct qxCharacterRec {
    char16_t name[QXPLAYER_NAME_CHARS];
    char model[QXPLAYER_FILE_SIZE];
    char soundClass[QXPLAYER_FILE_SIZE];
    char edgeMaterial[QXPLAYER_FILE_SIZE];
    char tipMaterial[QXPLAYER_FILE_SIZE];
    int32_t rank;
    int32_t personality;
};

// The current character: what the character screens show and edit.
struct qxPlayerCharacter {
    char16_t name[QXPLAYER_NAME_CHARS];
    char model[QXPLAYER_FILE_SIZE];
    char soundClass[QXPLAYER_FILE_SIZE];
    char edgeMaterial[QXPLAYER_FILE_SIZE];
    char tipMaterial[QXPLAYER_FILE_SIZE];
    int32_t personality;
    int32_t bSet;
};
extern qxPlayerCharacter qxPlayer_character;
// The character of the running session (its model, sound class, materials and
// personality are what the character messages carry).
extern qxCharacterRec qxPlayer_sessionCharacter;
// The parameters of the personality loaded last.
extern float qxPlayer_aPersonality[QXPLAYER_NUM_PARAMS];
extern const char* const qxPlayer_aPersonalityNames[QXPLAYER_NUM_PERSONALITIES];
// Puts back every bin maximum the items file gave (the icon bar keeps them).
void qxPlayer_pRestoreBinMaxima();

void qxPlayer_SetMpcInfo(const char16_t* name, const char* model, const char* soundClass, const char* edgeMaterial,
                         const char* tipMaterial);
void qxPlayer_SetMpcName(const char16_t* name);
int qxPlayer_GetMpcInfo(char16_t* name, char* model, char* soundClass, char* edgeMaterial, char* tipMaterial);
int qxPlayer_ReadMpcFile(qxCharacterRec* record, const char16_t* playerName, const char16_t* characterName,
                         int bReadPowers);
// 1 when the whole file was written; on failure the old file stays.
int qxPlayer_WriteMpcFile(const char16_t* playerName, const char16_t* characterName);
// "player\<player>\<character>.mpc"; 0 when either name is not valid.
int qxPlayer_MpcPath(const char16_t* playerName, const char16_t* characterName, char* path, int size);
int qxPlayer_LoadPersonality(int index);
void qxPlayer_LoadLevelCharacter();
void qxPlayer_UpdatePowerAvailability();
int qxPlayer_SyncForcePowers(int rank, int bApplyMinimums);
void qxPlayer_ClearForcePowers();
void qxPlayer_UpdateRank();
int qxPlayer_GetRank();
void qxPlayer_SetRank(int rank);
int qxPlayer_GetChoice();
float qxPlayer_CalcSideBalance(int bNoCounters);
// The level checksum changed by the five personality files.
uint32_t qxPlayer_ChecksumHook(uint32_t checksum);
// The scrambled form of a bin number on line k of the power section.
int qxPlayer_ScrambleBinNumber(int bin, int line);
int qxPlayer_UnscrambleBinNumber(int code, int line);
