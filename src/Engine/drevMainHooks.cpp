// The conductor's wiring of the engine and the game into the world, the
// engine and the script system: the engine's parts of a thing that the thing
// module drives, what AI, weapons and players do with a thing of their kind,
// and the game table through which they reach the message layer, the AI, the
// players and the console. drevMain_Startup registers them once; a test registers them
// to run the world with the game above it.
#include "Engine/drevMain.h"

#include "Ai/drevAI.h"
#include "Ai/drevAIAwareness.h"
#include "Ai/drevAIClass.h"
#include "Cog/drevCog.h"
#include "Engine/drevActor.h"
#include "Engine/drevAnim.h"
#include "Engine/drevCollide.h"
#include "Engine/drevExplosion.h"
#include "Engine/drevGameHooks.h"
#include "Engine/drevItem.h"
#include "Engine/drevParticle.h"
#include "Engine/drevPathMove.h"
#include "Engine/drevPhysics.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevSoundClass.h"
#include "Engine/drevSoundMixer.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevDebugCmd.h"
#include "Gameplay/drevInventory.h"
#include "Gameplay/drevPlayer.h"
#include "Gameplay/drevPlayerAction.h"
#include "Gameplay/drevWeapon.h"
#include "General/stdUtil.h"
#include "Net/drevMulti.h"
#include "Net/drevNetCog.h"
#include "Net/drevNetThing.h"
#include "Net/drevNetWorld.h"
#include "Net/drevSaveGame.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

namespace {

// Entries call through the modules' replaceable functions at the time of the
// call, so a test that swaps one in sees the world's calls.
const drevThingCalls kEngineParts = {
    .itemInit = drevItem_Init,
    .explosionInit = drevExplosion_Init,
    .particleCreate = drevParticle_Create,
    .puppetNew = drevPuppet_New,
    .playSoundMode = [](drevThingRec* t, int mode) { drevSoundClass_PlayModeRandom(t, mode); },
    .findFloor = drevPhysics_FindFloor,
    .traceSector = drevCollide_TraceSector,
    .copyPathFrames = drevPathMove_CopyFramesOffset,
    .actorDamage = drevActor_Damage,
    .becomeCorpse = drevActor_BecomeCorpse,
    .itemRespawn = drevItem_Respawn,
    .corpseExpire = drevActor_CorpseExpire,
    .particleExpire = drevParticle_Expire,
    .explosionTick = drevExplosion_Tick,
    .particleTick = drevParticle_Tick,
    .tickDrowning = drevActor_TickDrowning,
    .physicsTick = drevPhysics_Tick,
    .pathTick = drevPathMove_Tick,
    .surfaceSlide = drevAnim_GetSurfaceSlide,
    .moveThing = drevCollide_MoveThing,
    .puppetTick = drevPuppet_Tick,
    .particleFree = drevParticle_Free,
    .puppetFree = drevPuppet_Free,
    .stopSounds = drevSoundMixer_StopThing,
};

// Registered for weapon things. Only the named members are given here.
const drevThingTypeCalls kWeaponCalls = {
    .tick = drevWeapon_Tick,
    .damaged = [](drevThingRec* t, drevThingRec* source, float amount) { drevWeapon_Damaged(t, source, amount); },
    .expire = [](drevThingRec* t) { drevWeapon_Expire(t); },
    .parseParam = drevWeapon_ParseParam,
    .hitThing = drevWeapon_HitThing,
    .hitSurface = drevWeapon_HitSurface,
};

// Player things tick through the player record linked from their actor part, so that link must be
// set before the first tick.
const drevThingTypeCalls kPlayerCalls = {
    .tick = [](drevThingRec* t, float secs) { drevPlayer_Tick(t->actor.player, secs); },
};

// Every entry except the class load reaches the thing's aiActor without checking it, so they rely
// on begin having given the thing an actor.
const drevThingControlCalls kAICalls = {
    .begin = drevAI_NewActor,
    .tick = [](drevThingRec* t, float secs) { drevAI_ControlThing(t, secs); },
    .end = drevAI_FreeActor,
    .parseParam = drevAI_ParseFrameParam,
    .setClass =
        [](drevThingRec* t, const char* name) {
            // The loaded class is stored even when the load gives null, which clears any earlier
            // class. The actor is switched only when both the actor and the class exist.
            t->aiClass = drevAIClass_Load(name);
            if (t->aiActor && t->aiClass)
                drevAI_SetActorClass(t->aiActor, t->aiClass);
        },
    .damagedBy = [](drevThingRec* t, drevThingRec* by) { drevAI_SendEvent(t->aiActor, DREVAI_EVENT_DAMAGED, by); },
    .hitSurface = [](drevThingRec* t, drevSurfaceRec* s) { drevAI_SendEvent(t->aiActor, DREVAI_EVENT_HIT_SURFACE, s); },
    .touched = [](drevThingRec* t, drevThingRec* other) { drevAI_SendEvent(t->aiActor, DREVAI_EVENT_TOUCHED, other); },
    .sighted = [](drevThingRec* t) { t->aiActor->mode &= ~DREVAI_MODE_ASLEEP; },
    .alignment = [](const drevThingRec* t) { return drevAIClass_GetAlignment(t->aiClass); },
    .attackMarker =
        [](drevThingRec* t, int markerType) {
            // The pending amount, weapon and flags are read from the actor. Marker 3 fires and
            // marker 15 leaps, and any other marker charges. The fire call takes the amount before
            // the weapon, while leap and charge take the weapon first.
            drevAIActor* actor = t->aiActor;
            const float amount = actor->pendingAttackAmount;
            const int weapon = (int)actor->pendingAttackWeapon;
            const uint32_t flags = actor->pendingAttackFlags;
            if (markerType == 3)
                drevAI_FireAtTarget(actor, 0.0f, 0.0f, 0.0f, amount, weapon, flags);
            else if (markerType == 15)
                drevAI_LeapAtTarget(actor, 0.0f, 0.0f, 0.0f, weapon, amount, flags);
            else
                drevAI_ChargeAtTarget(actor, 0.0f, 0.0f, 0.0f, weapon, amount, flags);
        },
    .jumped = [](drevThingRec* t) { t->aiActor->mode |= DREVAI_MODE_MOVING; },
    .isTurning = [](const drevThingRec* t) { return (t->aiActor->mode & DREVAI_MODE_TURNING) ? 1 : 0; },
};

// Each entry only forwards to the message layer, AI, player, inventory, save, console or script
// module, so the world and the engine reach those modules through this table alone.
const drevGameHooksCalls kGameHooks = {
    .sendSector = [](drevSectorRec* s, int to, uint32_t out) { drevNetWorld_SendSector(s, to, out); },
    .sendSectorFlags = [](drevSectorRec* s, int to, uint32_t out) { drevNetWorld_SendSectorFlags(s, to, out); },
    .sendSurface = [](drevSurfaceRec* s, int to, uint32_t out) { drevNetWorld_SendSurface(s, to, out); },
    .sendAnim = [](drevAnimSlot* slot, int to, uint32_t out) { drevNetWorld_SendAnim(slot, to, out); },
    .sendFullThing = [](drevThingRec* t, int to, uint32_t out) { drevNetThing_SendFullThing(t, to, out); },
    .sendState = [](drevThingRec* t, int to, uint32_t out) { drevNetThing_SendState(t, to, out); },
    .sendPos = [](drevThingRec* t, int to, int bReliable) { drevNetThing_SendPos(t, to, bReliable); },
    .sendDeath = [](drevThingRec* t, drevThingRec* killer, int code, int to,
                    uint32_t out) { drevNetThing_SendDeath(t, killer, code, to, out); },
    .sendPlaySound =
        [](drevThingRec* t, const rendVector3* pos, drevSoundRec* sound, float minDist, float maxDist, uint32_t flags,
           int channel, int to, uint32_t out) {
            drevNetThing_SendPlaySound(t, pos, sound, minDist, maxDist, flags, channel, to, out);
        },
    .requestTakeItem = [](drevThingRec* item, drevThingRec* taker,
                          uint32_t out) { drevNetThing_RequestTakeItem(item, taker, out); },
    .sendPlayMode = [](drevThingRec* t, int submode, int track, int to,
                       uint32_t out) { drevNetThing_SendPlayMode(t, submode, track, to, out); },
    .sendPlaySoundMode = [](drevThingRec* t, int mode, int channel,
                            float volume) { drevNetThing_SendPlaySoundMode(t, mode, channel, volume); },
    .addRemovedThing = [](uint32_t netId) { drevMulti_AddRemovedThing(netId); },
    .sendScriptMessage =
        [](drevCogRec* cog, int message, int senderType, int senderIndex, int sourceType, int sourceIndex, int linkId,
           float p0, float p1, float p2, float p3, int target) {
            drevNetCog_SendMessage(cog, message, senderType, senderIndex, sourceType, sourceIndex, linkId, p0, p1, p2,
                                   p3, target);
        },
    .aiNoise = [](drevSectorRec* s, const rendVector3* pos, float loudness,
                  drevThingRec* source) { drevAIAwareness_PostEvent(s, pos, DREVAIAWARENESS_NOISE, loudness, source); },
    .aiBlast = [](drevSectorRec* s, const rendVector3* pos, float loudness,
                  drevThingRec* source) { drevAIAwareness_PostEvent(s, pos, DREVAIAWARENESS_BLAST, loudness, source); },
    .aiProjectile =
        [](drevSectorRec* s, const rendVector3* pos, float loudness, drevThingRec* source) {
            // Noise, blast and projectile reports differ only in the event kind passed on; the
            // sector, position, loudness and source go through unchanged.
            drevAIAwareness_PostEvent(s, pos, DREVAIAWARENESS_PROJECTILE, loudness, source);
        },
    .parseAIClasses = drevAIClass_ParseSection,
    .freeAIClasses = drevAIClass_FreeAll,
    .aiClassAt = [](drevWorldRec* world, int32_t index) -> drevAIClassRec* {
        // A missing world, a missing array, or an index below 0 or not below the count gives null.
        // With 3 classes, index 3 gives null.
        if (!world || !world->aAIClasses || index < 0 || index >= world->numAIClasses)
            return nullptr;
        return &world->aAIClasses[index];
    },
    .aiClassIndex =
        [](const char* name) {
            const drevAIClassRec* aiClass = drevAIClass_Load(name);
            // Gives -1 when the load finds no class, and otherwise the class's own index.
            return aiClass ? (int32_t)aiClass->index : -1;
        },
    .initPlayers = drevPlayer_InitFromWorld,
    .freePlayerSlot = drevPlayer_FreeSlot,
    .makeLocalPlayer = [](int n) { drevPlayer_MakeLocal(n); },
    .resetPaletteEffects = drevPlayer_ResetPaletteEffects,
    .addDynamicTint = drevPlayer_AddDynamicTint,
    .addDynamicAdd = [](int r, int g, int b) { drevPlayer_AddDynamicAdd(r, g, b); },
    .setSectorTint = drevPlayer_SetSectorTint,
    .playerKilled = [](drevThingRec* t, drevThingRec* killer) { drevPlayer_Killed(t, killer); },
    .sameTeam = [](const drevThingRec* a, const drevThingRec* b) { return drevPlayer_SameTeam(a, b); },
    .jump = [](drevThingRec* t, float factor) { drevPlayerAction_Jump(t, factor); },
    .filterDamage =
        [](drevThingRec* t, int sourceType, int sourceIndex, int message, int flagMask, float damage, uint32_t type,
           int spare0, int spare1) {
            // The inventory's result is the damage the thing actually takes.
            return drevInventory_FilterDamage(t, sourceType, sourceIndex, message, flagMask, damage, type, spare0,
                                              spare1);
        },
    .chooseSpawnPoint = [](drevThingRec* t) { return drevMulti_ChooseSpawnPoint(t); },
    .countDeath = [](drevPlayerRec* victim, drevThingRec* t,
                     drevThingRec* killer) { drevMulti_CountDeath(victim, t, killer); },
    .requestLoad = drevSaveGame_RequestLoad,
    .print = [](const char* text) { drevConsole_Print(text); },
    .registerDebugCommands = drevDebugCmd_Register,
    .readScripts = drevCog_ReadScriptsSection,
    .readCogs = drevCog_ReadCogsSection,
    .freeScripts = drevCog_FreeWorld,
    .checksumScripts =
        [](const drevWorldRec* world, uint32_t sum) {
            // The array is tested in the loop condition, so a world with no scripts returns the
            // incoming sum unchanged. Scripts without code are skipped, and each one chains into
            // the running sum.
            for (int i = 0; i < world->numScripts && world->aScripts; i++) {
                const drevCogScriptRec* script = &world->aScripts[i];
                // The code length counts 32-bit words, so a 10-word script adds 40 bytes to the
                // checksum.
                if (script->code)
                    sum = stdUtil_Checksum(script->code, (size_t)script->codeLength * sizeof(uint32_t), sum);
            }
            return sum;
        },
    .scriptMemory =
        [](const drevWorldRec* world, uint64_t* cogBytes, uint64_t* scriptBytes) {
            *cogBytes = (uint64_t)world->numCogs * sizeof(drevCogRec);
            *scriptBytes = 0;
            // Both outputs must be non-null. Counting in 64 bits keeps large totals from wrapping.
            // Two scripts of 100 words each give twice the record size plus 800 bytes, and cogs
            // are counted even when there are no scripts.
            for (int i = 0; i < world->numScripts && world->aScripts; i++)
                *scriptBytes += sizeof(drevCogScriptRec) + 4u * (uint64_t)world->aScripts[i].codeLength;
        },
    .setClassScript =
        [](drevThingRec* thing, const char* scriptName) {
            drevCogRec* cog = drevCog_CreateFromScript(scriptName);
            // When no cog is created, the thing is left as it was and 0 is returned.
            if (!cog)
                return 0;
            thing->classCog = cog;
            cog->flags |= DREVCOG_FLAG_CLASS;
            // A class cog runs locally unless its script opts out with
            // DREVCOG_FLAG_NOT_LOCAL_CLASS.
            if (!(cog->flags & DREVCOG_FLAG_NOT_LOCAL_CLASS))
                cog->flags |= DREVCOG_FLAG_LOCAL;
            thing->flags |= DREVTHING_HAS_SCRIPTS;
            return 1;
        },
};

} // namespace

// drevMain_Startup calls this before any module starts. The tables are static, so every pointer
// passed here stays valid for the whole run.
void drevMain_RegisterGameHooks()
{
    drevThing_SetCalls(&kEngineParts);
    drevThing_RegisterTypeCalls(DREVTHING_WEAPON, &kWeaponCalls);
    drevThing_RegisterTypeCalls(DREVTHING_PLAYER, &kPlayerCalls);
    drevThing_RegisterControlCalls(DREVTHING_CONTROL_AI, &kAICalls);
    drevGameHooks_SetCalls(&kGameHooks);
}
