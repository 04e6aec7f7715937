/*
 * Drives the engine's life cycle. Start-up runs the checked module table top to bottom and then
 * the unchecked one, and shut-down walks both tables backwards. Opening a level creates a world
 * record as drevMain_pCurrentWorld, loads it, rejects one with no vertices, and then runs the
 * chosen clock resets, player set-up and multiplayer set-up around opening the per-level modules.
 * drevMain_StartLevel then sends the start-up and created messages, and drevMain_CloseLevel undoes
 * an open level only while drevMain_bLevelOpen is set. Each tick runs either a reduced joining
 * frame or the full frame, and in both the clock update comes before the systems that use the
 * frame time.
 */
#include "Engine/drevMain.h"

#include <cstdio>
#include <cstring>

#include "Ai/drevAI.h"
#include "Ai/drevAIAwareness.h"
#include "Ai/drevAIClass.h"
#include "Cog/drevCog.h"
#include "Engine/drevActor.h"
#include "Engine/drevAnim.h"
#include "Engine/drevCamera.h"
#include "Engine/drevParticle.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevCollide.h"
#include "Engine/drevEvent.h"
#include "Engine/drevMusic.h"
#include "Engine/drevRender.h"
#include "Engine/drevSound.h"
#include "Engine/drevSoundClass.h"
#include "Engine/drevSoundMixer.h"
#include "General/stdPath.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevControl.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Gameplay/drevWeapon.h"
#include "Net/drevMulti.h"
#include "Net/drevNetMsg.h"
#include "Net/drevSaveGame.h"
#include "World/drevMaterial.h"
#include "World/drevModel.h"
#include "World/drevSprite.h"
#include "World/drevStrings.h"
#include "World/drevTemplate.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"
#include "World/drevWorldLoad.h"

namespace {

// The module table takes shut-downs without a result.
void drevSound_ShutdownModule() { drevSound_Shutdown(); }

} // namespace

// Start-up runs these entries top to bottom and shut-down runs them bottom to top, so moving an
// entry changes its place in both orders.
drevMainModule drevMain_aModules[DREVMAIN_NUM_MODULES] = {
    {"drevStrings", drevStrings_Startup, drevStrings_Shutdown},
    {"drevEvent", drevEvent_Startup, drevEvent_Shutdown},
    {"drevWorld", drevWorld_Startup, drevWorld_Shutdown},
    {"drevRender", drevRender_Startup, drevRender_Shutdown},
    {"drevCollide", drevCollide_Startup, drevCollide_Shutdown},
    {"drevThing", drevThing_Startup, drevThing_Shutdown},
    {"drevNetMsg", [] { return drevNetMsg_Startup(); }, [] { drevNetMsg_Shutdown(); }},
    {"drevMulti", [] { return drevMulti_Startup(); }, [] { drevMulti_Shutdown(); }},
    {"drevCog", drevCog_Startup, drevCog_Shutdown},
    {"drevAI", [] { return drevAI_Startup(); }, [] { drevAI_Shutdown(); }},
    {"drevSprite", drevSprite_Startup, drevSprite_Shutdown},
    {"drevParticle", drevParticle_Startup, drevParticle_Shutdown},
    {"drevPuppet", drevPuppet_Startup, drevPuppet_Shutdown},
    {"drevAIClass", [] { return drevAIClass_Startup(); }, [] { drevAIClass_Shutdown(); }},
    {"drevSoundClass", drevSoundClass_Startup, drevSoundClass_Shutdown},
    {"drevMaterial", drevMaterial_Startup, drevMaterial_Shutdown},
    {"drevTemplate", drevTemplate_Startup, drevTemplate_Shutdown},
    {"drevModel", drevModel_Startup, drevModel_Shutdown},
    {"drevAnim", drevAnim_Startup, drevAnim_Shutdown},
};

// Started after the others with their results ignored; the weapons have no
// shut-down.
drevMainModule drevMain_aUncheckedModules[DREVMAIN_NUM_UNCHECKED] = {
    {"drevSound", drevSound_Startup, drevSound_ShutdownModule},
    {"drevMusic", drevMusic_Startup, drevMusic_Shutdown},
    {"drevWeapon", nullptr, nullptr},
};

// Set by drevMain_RequestQuit and never cleared in this code.
int drevMain_bQuitRequested = 0;
// Set only after every checked module reported success, and cleared by drevMain_Shutdown.
int drevMain_bStarted = 0;

// ---- Start-up and shut-down ------------------------------------------------

int drevMain_Startup(stdPlatformHooks* platform)
{
    // The platform hooks and the game hooks are both in place before any module's start-up routine
    // runs.
    drevMain_pPlatform = platform;
    drevMain_RegisterGameHooks();
    // Each module must return exactly 1; all run even after a failure.
    int result = 1;
    // The results are combined with a bitwise and, so any even result fails just as 0 does: 1 & 2
    // is 0. An entry with no start-up routine counts as 1.
    for (const drevMainModule& module : drevMain_aModules)
        result &= module.startup ? module.startup() : 1;
    // These results are discarded, so a sound, music or weapon failure never fails start-up.
    for (const drevMainModule& module : drevMain_aUncheckedModules)
        if (module.startup)
            module.startup();
    // This runs after every start-up, so any game state word that a module set while starting is
    // cleared again.
    memset(drevGameState, 0, sizeof drevGameState);
    // On failure the modules that did start are left running and drevMain_bStarted is not set;
    // undoing them is left to drevMain_Shutdown.
    if (result == 0)
        return 0;
    drevMain_bStarted = 1;
    return 1;
}

void drevMain_Shutdown()
{
    // Runs whether or not start-up succeeded, and skips null routines such as the weapons' entry.
    for (int i = DREVMAIN_NUM_UNCHECKED - 1; i >= 0; i--)
        if (drevMain_aUncheckedModules[i].shutdown)
            drevMain_aUncheckedModules[i].shutdown();
    for (int i = DREVMAIN_NUM_MODULES - 1; i >= 0; i--)
        if (drevMain_aModules[i].shutdown)
            drevMain_aModules[i].shutdown();
    drevMain_pPlatform = nullptr; // the host's table may not outlive the engine
    drevMain_bStarted = 0;
}

// ---- Worlds and levels -------------------------------------------------------

namespace {

// A world record that did not load goes, and nothing may keep pointing at it.
void drevMain_DropUnloadedWorld(drevWorldRec* world)
{
    // If the dropped world is the static one, this clears drevMain_pStaticWorld first, so a
    // loading pointer to it falls back to null rather than to itself.
    if (drevMain_pStaticWorld == world)
        drevMain_pStaticWorld = nullptr;
    if (drevMain_pCurrentWorld == world)
        drevMain_pCurrentWorld = nullptr;
    if (drevWorld_pLoading == world)
        drevWorld_pLoading = drevMain_pStaticWorld;
    // Only the record is released here. The no-geometry path calls drevWorld_Free first, because
    // that world did load.
    drevWorld_FreeBlock(world);
}

} // namespace

int drevMain_LoadStaticWorld(const char* fileName)
{
    drevWorldRec* world = drevWorld_New();
    if (!world)
        return 0;
    world->flags |= DREVWORLD_STATIC;
    // The world is published as static before loading, so the pointer is already set while
    // drevWorld_Load runs. A failed load clears it again.
    drevMain_pStaticWorld = world;
    if (drevWorld_Load(world, fileName))
        return 1;
    drevMain_DropUnloadedWorld(world);
    return 0;
}

// Does nothing when no static world is loaded. Otherwise it frees the contents before the record
// that holds them.
void drevMain_FreeStaticWorld()
{
    if (!drevMain_pStaticWorld)
        return;
    drevWorld_Free(drevMain_pStaticWorld);
    drevWorld_FreeBlock(drevMain_pStaticWorld);
    drevMain_pStaticWorld = nullptr;
}

// These bits choose the optional steps of drevMain_OpenLevelSteps. A normal open passes
// 0x1|0x2|0x4, a save passes 0x2 only, and multiplayer passes 0x4|0x8.
enum : uint32_t {
    OPEN_RESET_CLOCK = 0x1,   // the first clock reset
    OPEN_PLAYERS = 0x2,       // the player set-up
    OPEN_LAST_RESET = 0x4,    // the clock reset before the level runs
    OPEN_MULTIPLAYER = 0x8,   // the multiplayer level set-up
};

namespace {

// drevMain_CloseLevel undoes these, mostly in the opposite order.
void drevMain_OpenLevelModules()
{
    drevEvent_Open();
    drevAnim_Open();
    drevAI_Open();
    drevSoundMixer_Open(8);
    drevCog_StartLevel();
    drevControl_Open();
    drevAIAwareness_Open();
    drevRender_Open();
    drevWeapon_ResetLevel();
}

int drevMain_OpenLevelSteps(const char* fileName, uint32_t steps)
{
    drevWorldRec* world = drevWorld_New();
    if (!world)
        return 0;
    // The world becomes current before loading, just as the static world does.
    drevMain_pCurrentWorld = world;
    if (!drevWorld_Load(world, fileName)) {
        drevMain_DropUnloadedWorld(world);
        return 0;
    }
    // Only the static world comes without geometry: a level without it has
    // no sector to hold a player and skipped the players' set-up.
    if (world->numVertices == 0) {
        STD_ERROR("The level %s has no geometry.\n", fileName);
        drevWorld_Free(world);
        // The world loaded, so its contents are freed and the loaded flag is cleared before the
        // record itself is dropped.
        drevWorld_bLevelLoaded = 0;
        drevMain_DropUnloadedWorld(world);
        return 0;
    }
    if (steps & OPEN_RESET_CLOCK)
        drevMain_ResetClock();
    if (steps & OPEN_PLAYERS)
        drevWorld_SetupPlayers(world);
    // drevItem_Respawn's just-drawn test compares a thing's last drawn frame plus one against this
    // counter, so after the reset only things drawn in the new level's frames pass it.
    drevMain_frameCount = 0;
    drevMain_visitStamp = 1;
    drevWorld_ClearFrameMarks(world);
    drevMain_OpenLevelModules();
    // Set before the last clock reset and the multiplayer set-up; drevMain_CloseLevel acts only
    // while it is set.
    drevMain_bLevelOpen = 1;
    if (steps & OPEN_LAST_RESET)
        drevMain_ResetClock();
    if (steps & OPEN_MULTIPLAYER)
        drevMulti_SetupLevel();
    // This overwrites any state word that the set-up steps left.
    drevGameState[DREVGAME_STATE] = DREVGAME_RUNNING;
    return 1;
}

} // namespace

int drevMain_OpenLevel(const char* fileName)
{
    // Resets the clock both before the player set-up and after the modules open.
    return drevMain_OpenLevelSteps(fileName, OPEN_RESET_CLOCK | OPEN_PLAYERS | OPEN_LAST_RESET);
}

// Runs no clock reset here, only the player set-up.
int drevMain_OpenLevelFromSave(const char* fileName) { return drevMain_OpenLevelSteps(fileName, OPEN_PLAYERS); }

int drevMain_OpenMultiplayerLevel(const char* fileName)
{
    // Skips the player set-up and instead runs the multiplayer level set-up after the last clock
    // reset.
    return drevMain_OpenLevelSteps(fileName, OPEN_LAST_RESET | OPEN_MULTIPLAYER);
}

namespace {

void drevMain_SendCreatedMessages(drevWorldRec* world)
{
    // A thing's index in the world's array is its sender index in the created message. Free slots
    // are skipped.
    for (int i = 0; i < world->numThings; i++) {
        drevThingRec* thing = &world->aThings[i];
        if (thing->type == DREVTHING_FREE)
            continue;
        if (thing->classCog)
            drevCog_SendMessage(thing->classCog, DREVCOG_MSG_CREATED, DREVCOG_SENDER_THING, i, 0, 0, 0);
        // An actor's health is scaled for difficulty only after its class script has had the
        // created message.
        if (thing->type == DREVTHING_ACTOR)
            drevActor_ScaleHealthForDifficulty(thing);
    }
}

void drevMain_RequestAutoSave(const drevWorldRec* world)
{
    char name[128];
    // The name is cut to fit 128 bytes before the extension is changed to qxs.
    snprintf(name, sizeof name, "_QXAUTO_%s", world->fileName);
    stdPath_ChangeExtension(name, sizeof name, "qxs");
    drevSaveGame_RequestSave(name, 1, 0, nullptr);
}

} // namespace

void drevMain_StartLevel()
{
    drevWorldRec* world = drevMain_pCurrentWorld;
    // The clock is reset before and after the messages and the save request, so the first tick's
    // frame time starts after them.
    drevMain_ResetClock();
    drevInventory_LevelReset(drevPlayer_pLocalThing);
    drevCog_SendToAll(DREVCOG_MSG_STARTUP, 0, 0, 0, 0);
    if (world)
        drevMain_SendCreatedMessages(world);
    if (drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER) {
        drevPlayer_Respawn(drevPlayer_pLocalThing);
        // The announcement names this machine's own id: a machine may only speak for itself.
        const int localNum = drevPlayer_localNum;
        // An out-of-range local slot announces id 0 instead of indexing past drevPlayer_aPlayers.
        const int ownId = localNum >= 0 && localNum < DREVPLAYER_MAX ? drevPlayer_aPlayers[localNum].netId : 0;
        drevMulti_SendPlayerInfo(localNum, ownId, -1);
        drevMulti_SendPlayerInfo(localNum, ownId, -1);
    } else if (world) {
        // Only a single-player level requests an auto-save.
        drevMain_RequestAutoSave(world);
    }
    drevMain_ResetClock();
}

void drevMain_CloseLevel()
{
    if (!drevMain_bLevelOpen)
        return;
    drevMusic_Stop();
    drevRender_Close();
    drevAIAwareness_Close();
    drevControl_Close();
    drevCog_EndLevel();
    drevSoundMixer_Close();
    drevWorld_FreeCurrent();
    drevCamera_ForgetLevel();
    drevAI_Close();
    drevAnim_Close();
    drevEvent_Close();
    drevPlayer_Close();
    // Clearing the session word also clears the multiplayer bit, so the item and start-up code
    // treat the next level as single-player until the bit is set again.
    drevGameState[DREVGAME_STATE] = 0;
    drevGameState[DREVGAME_SESSION] = 0;
    drevMain_bLevelOpen = 0;
}

void drevMain_RequestQuit() { drevMain_bQuitRequested = 1; }

// Only marks the state as ended; closing the level is a separate call.
void drevMain_EndLevel() { drevGameState[DREVGAME_STATE] = DREVGAME_ENDED; }

void drevMain_SetEpisodeName(const char* name)
{
    // A null name stores an empty string, and a longer name is cut to fit the buffer.
    snprintf(drevMain_episodeName, sizeof drevMain_episodeName, "%s", name ? name : "");
}

// ---- The tick --------------------------------------------------------------

namespace {

// While joining, only the clock, incoming messages, animation, things and the console run.
// Messages are read even without the session check, and this frame returns 1 where the full tick
// returns 0.
int drevMain_JoiningTick()
{
    drevMain_UpdateClock();
    drevNetMsg_ProcessIncoming();
    drevAnim_Tick(drevClock.frameSecs);
    drevThing_Tick(drevClock.frameSecs, drevClock.frameMs);
    drevConsole_CatchUp();
    return 1;
}

} // namespace

int drevMain_Tick()
{
    // Checked before the frame counter is raised, so frames spent joining are not counted.
    if (drevGameState[DREVGAME_SESSION] & DREVGAME_JOINING)
        return drevMain_JoiningTick();
    drevMain_frameCount++;
    drevMain_NextVisitStamp();
    drevMusic_Tick(0);
    // Music ticks before the clock update; everything after it uses the new frame time.
    drevMain_UpdateClock();
    drevSoundMixer_Tick(drevClock.frameSecs);
    drevEvent_Tick();
    if (drevNetMsg_bSessionOpen)
        drevNetMsg_ProcessIncoming();
    if (!(drevGameState[DREVGAME_DEBUG] & DREVGAME_AI_OFF))
        drevAI_Tick(drevClock.frameSecs);
    drevAnim_Tick(drevClock.frameSecs);
    // The controls stay off only while the state word equals DREVGAME_NO_CONTROLS.
    if (drevGameState[DREVGAME_STATE] != DREVGAME_NO_CONTROLS)
        drevControl_Tick(drevClock.frameSecs, drevClock.frameMs);
    drevThing_Tick(drevClock.frameSecs, drevClock.frameMs);
    drevCog_SendPlayerAction(31, 0, 0.0f);
    drevCog_TickAll();
    drevConsole_CatchUp();
    drevMulti_Tick(drevClock.frameMs);
    // A failed load has ended the level; a failed save is told to the player.
    const bool saving = drevSaveGame_PendingOp() == DREVSAVEGAME_SAVE;
    if (!drevSaveGame_ProcessPending() && saving)
        drevConsole_PrintWide(drevSaveGame_NotSavedText(drevSaveGame_PendingPath()));
    return 0;
}
