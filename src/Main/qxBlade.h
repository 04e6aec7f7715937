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

// The default blade of a player and of a character: radii and full length.
constexpr float QXBLADE_DEFAULT_BASE_RADIUS = 0.0032f;
constexpr float QXBLADE_DEFAULT_TIP_RADIUS = 0.0018f;
constexpr float QXBLADE_DEFAULT_LENGTH = 0.12f;
constexpr float QXBLADE_GROWTH_RATE = 0.3f;
constexpr float QXBLADE_FULL_LIGHT = 0.6f;
constexpr float QXBLADE_SUBSTEP_SECS = 0.05f;
constexpr uint32_t QXBLADE_SPARK_MS = 200;
constexpr float QXBLADE_SURFACE_PULLBACK = 0.001f;
constexpr uint32_t QXBLADE_DAMAGE_CLASS = 16;
constexpr int QXBLADE_SUBMODE_BLOCK = 29;
constexpr int QXBLADE_SUBMODE_BLOCK2 = 30;
constexpr int QXBLADE_SOUND_DEFLECTED = 49;
// Joint slots of the puppet class: first and second blade hand.
constexpr int QXBLADE_JOINT_FIRST = 3;
constexpr int QXBLADE_JOINT_SECOND = 4;
// The first-person model's node that holds the blade.
constexpr int QXBLADE_POV_NODE = 5;

// The deflected blade's sound (the sound class's random pick of a mode); tests
// may watch it.
drevSoundChannel* qxBlade_pPlayModeRandom(drevThingRec* thing, int mode);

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

// ---- Game-layer messages and saved-game hooks --------------------------------------
// Messages 48-60 keep blades, first-person views, bubbles, the target, texts,
// episode ends, characters and teams in step between machines and in saved
// games (ids in Net/drevNetMsgIds.h; 52 has no message). Every payload is
// read whole and checked before anything changes.
struct drevNetMsgRec;

constexpr int QXBLADE_LEN_COLLISION = 14;
constexpr int QXBLADE_LEN_BLADEINFO_NOBLADE = 42;
constexpr int QXBLADE_LEN_BLADEINFO = 114;
constexpr int QXBLADE_LEN_POVKEY = 10;
constexpr int QXBLADE_LEN_TARGET = 10;
constexpr int QXBLADE_LEN_TEXT = 4;
constexpr int QXBLADE_LEN_CHARACTER = 134;
constexpr int QXBLADE_LEN_POVMODEL = 12;
constexpr int QXBLADE_LEN_TEAM = 6;
constexpr int QXBLADE_TIMER_KIND = 5;
constexpr uint32_t QXBLADE_RETRY_MS = 5000;
constexpr uint32_t QXBLADE_END_DELAY_MS = 10000;
constexpr int QXBLADE_SAVE_HEADER_SIZE = 36;
// Session game flags the character answers read.
constexpr uint32_t QXBLADE_GAME_TEAMS = 0x1;
constexpr uint32_t QXBLADE_GAME_DEFAULT_CHARACTER = 0x20;
constexpr uint32_t QXBLADE_GAME_TEAM_MODELS = 0x100;

// The HUD's target marker as the messages carry it.
struct qxBladeTarget {
    int32_t on;
    drevThingRec* thing;
    int32_t aColors[3];
};
// Where the target and the on-screen texts go: the HUD's target marker and
// the console's message lines (slots, so tests may watch them).
qxBladeTarget qxBlade_pGetTarget();
void qxBlade_pSetTarget(const qxBladeTarget* target);
// The multiplayer screens' handler of the join reply.
int qxBlade_pJoinReply(drevNetMsgRec* msg);
// The top-level state, read by the load-begin hook.
int qxBlade_pTopLevelState();
void qxBlade_pFreePlayerInfo();
// Makes an episode current with its entries (the load-header hook's step).
void qxBlade_pOpenEpisode(const char* name);

// Models and sound classes by name, as the character messages load them.
struct rendModel;
struct drevSoundClassRec;
rendModel* qxBlade_pLoadModel(const char* fileName);
drevSoundClassRec* qxBlade_pLoadSoundClass(const char* fileName);

// What the blade and its network messages reach outside the module: the
// multiplayer screens fill the join reply's handler (until then a join reply is
// only checked); tests and the fuzzer replace the rest, whose entries start as
// the sound classes', the top-level state's, the models' and the episodes' own.
// Each public function of the same name forwards to its entry.
struct qxBladeCalls {
    drevSoundChannel* (*playModeRandom)(drevThingRec* thing, int mode);
    int (*joinReply)(drevNetMsgRec* msg);
    int (*topLevelState)();
    void (*freePlayerInfo)();
    void (*openEpisode)(const char* name);
    rendModel* (*loadModel)(const char* fileName);
    drevSoundClassRec* (*loadSoundClass)(const char* fileName);
};
extern qxBladeCalls qxBlade_calls;
extern const qxBladeCalls qxBlade_defaultCalls;

// The pending flag of the local player's character request.
extern int qxBlade_bRequestPending;
// Set while an end of level announced by message 56 counts down.
extern int qxBlade_bEndScheduled;
extern const char* const qxBlade_aTeamModels[5][5];

int qxBlade_Startup();
void qxBlade_Shutdown();
// Points the script verbs' and console commands' calls at the builders and the power rules.
void qxBlade_ConnectVerbs();
const char* qxBlade_TeamModel(int personality, int team);

void qxBlade_SendCollision(drevThingRec* thing);
void qxBlade_SendBladeInfo(drevThingRec* thing);
void qxBlade_SendPovState(int playerRecord);
void qxBlade_SendBubbles();
void qxBlade_SendTarget();
void qxBlade_SendText(int stringNumber, int playerSlot);
void qxBlade_SendEndLevel();
void qxBlade_RequestCharacter(drevThingRec* thing, const char* model, const char* soundClass, const char* edgeMaterial,
                              const char* tipMaterial, int personality);
void qxBlade_SendCharacter(drevThingRec* thing, int value);
void qxBlade_SendWeaponMesh(drevThingRec* thing);
void qxBlade_SendTeam(int team);

int qxBlade_HandleCollision(drevNetMsgRec* msg);
int qxBlade_HandleBladeInfo(drevNetMsgRec* msg);
int qxBlade_HandlePovState(drevNetMsgRec* msg);
int qxBlade_HandlePovKey(drevNetMsgRec* msg);
int qxBlade_HandleTarget(drevNetMsgRec* msg);
int qxBlade_HandleBubbles(drevNetMsgRec* msg);
int qxBlade_HandleText(drevNetMsgRec* msg);
int qxBlade_HandleEpisodeEntry(drevNetMsgRec* msg);
int qxBlade_HandleCharacter(drevNetMsgRec* msg);
int qxBlade_HandlePovModel(drevNetMsgRec* msg);
int qxBlade_HandleTeam(drevNetMsgRec* msg);

// Timer event type 5: the unanswered character request again.
int qxBlade_RetryTimer(uint32_t elapsedMs, uint32_t* params);
void qxBlade_OnJoin(int playerNum);
// The request of the local player's character (level start and retries).
void qxBlade_RequestLocalCharacter();
// A session's level starts: no end counts down yet, and the local character is requested.
void qxBlade_LevelStart();

void qxBlade_SaveExtra();
void qxBlade_LoadBegin();
void qxBlade_LoadEnd();
void qxBlade_SaveHeader();
// Reads and checks the header extension of the saved game being loaded; 0 fails the load.
int qxBlade_LoadHeader();
// The load-header check over the 36 header bytes: 1 and the episode made
// current, or 0 (logged) when the name or the entry index is bad.
int qxBlade_ApplyLoadHeader(const uint8_t* bytes, int size);
