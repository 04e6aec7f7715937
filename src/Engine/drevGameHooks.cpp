// The calls the world and the engine make into the game above them, in one
// table the conductor fills at start-up. Until it does (and for any entry it
// leaves out) each call does nothing and gives its neutral answer.
#include "Engine/drevGameHooks.h"

namespace {

constexpr drevGameHooksCalls kNone = {
    .sendSector = [](drevSectorRec*, int, uint32_t) {},
    .sendSectorFlags = [](drevSectorRec*, int, uint32_t) {},
    .sendSurface = [](drevSurfaceRec*, int, uint32_t) {},
    .sendAnim = [](drevAnimSlot*, int, uint32_t) {},
    .sendFullThing = [](drevThingRec*, int, uint32_t) {},
    .sendState = [](drevThingRec*, int, uint32_t) {},
    .sendPos = [](drevThingRec*, int, int) {},
    .sendDeath = [](drevThingRec*, drevThingRec*, int, int, uint32_t) {},
    .sendPlaySound = [](drevThingRec*, const rendVector3*, drevSoundRec*, float, float, uint32_t, int, int,
                        uint32_t) {},
    .requestTakeItem = [](drevThingRec*, drevThingRec*, uint32_t) {},
    .sendPlayMode = [](drevThingRec*, int, int, int, uint32_t) {},
    .sendPlaySoundMode = [](drevThingRec*, int, int, float) {},
    .addRemovedThing = [](uint32_t) {},
    .sendScriptMessage = [](drevCogRec*, int, int, int, int, int, int, float, float, float, float, int) {},
    .aiNoise = [](drevSectorRec*, const rendVector3*, float, drevThingRec*) {},
    .aiBlast = [](drevSectorRec*, const rendVector3*, float, drevThingRec*) {},
    .aiProjectile = [](drevSectorRec*, const rendVector3*, float, drevThingRec*) {},
    .parseAIClasses = [](drevWorldRec*, int) { return 0; },
    .freeAIClasses = [](drevWorldRec*) {},
    .aiClassAt = [](drevWorldRec*, int32_t) -> drevAIClassRec* { return nullptr; },
    .aiClassIndex = [](const char*) { return (int32_t)-1; },
    .initPlayers = [](drevWorldRec*) {},
    .freePlayerSlot = [](int) {},
    .makeLocalPlayer = [](int) {},
    .resetPaletteEffects = [] {},
    .addDynamicTint = [](float, float, float) {},
    .addDynamicAdd = [](int, int, int) {},
    .setSectorTint = [](float, float, float) {},
    .playerKilled = [](drevThingRec*, drevThingRec*) {},
    .sameTeam = [](const drevThingRec*, const drevThingRec*) { return 0; },
    .jump = [](drevThingRec*, float) {},
    .filterDamage = [](drevThingRec*, int, int, int, int, float damage, uint32_t, int, int) { return damage; },
    .chooseSpawnPoint = [](drevThingRec*) { return 0; },
    .countDeath = [](drevPlayerRec*, drevThingRec*, drevThingRec*) {},
    .requestLoad = [](const char*, int, int) { return 0; },
    .print = [](const char*) {},
    .registerDebugCommands = [] {},
    .readScripts = [](drevWorldRec*, int) { return 0; },
    .readCogs = [](drevWorldRec*, int) { return 0; },
    .freeScripts = [](drevWorldRec*) {},
    .checksumScripts = [](const drevWorldRec*, uint32_t sum) { return sum; },
    .scriptMemory = [](const drevWorldRec*, uint64_t* cogBytes,
                       uint64_t* scriptBytes) { *cogBytes = *scriptBytes = 0; },
    .setClassScript = [](drevThingRec*, const char*) { return 0; },
};

template <class Fn>
void drevGameHooks_Take(Fn& slot, Fn given, Fn none)
{
    slot = given ? given : none;
}

} // namespace

drevGameHooksCalls drevGameHooks_calls = kNone;

void drevGameHooks_SetCalls(const drevGameHooksCalls* calls)
{
    const drevGameHooksCalls& c = calls ? *calls : kNone;
    drevGameHooksCalls& t = drevGameHooks_calls;
    drevGameHooks_Take(t.sendSector, c.sendSector, kNone.sendSector);
    drevGameHooks_Take(t.sendSectorFlags, c.sendSectorFlags, kNone.sendSectorFlags);
    drevGameHooks_Take(t.sendSurface, c.sendSurface, kNone.sendSurface);
    drevGameHooks_Take(t.sendAnim, c.sendAnim, kNone.sendAnim);
    drevGameHooks_Take(t.sendFullThing, c.sendFullThing, kNone.sendFullThing);
    drevGameHooks_Take(t.sendState, c.sendState, kNone.sendState);
    drevGameHooks_Take(t.sendPos, c.sendPos, kNone.sendPos);
    drevGameHooks_Take(t.sendDeath, c.sendDeath, kNone.sendDeath);
    drevGameHooks_Take(t.sendPlaySound, c.sendPlaySound, kNone.sendPlaySound);
    drevGameHooks_Take(t.requestTakeItem, c.requestTakeItem, kNone.requestTakeItem);
    drevGameHooks_Take(t.sendPlayMode, c.sendPlayMode, kNone.sendPlayMode);
    drevGameHooks_Take(t.sendPlaySoundMode, c.sendPlaySoundMode, kNone.sendPlaySoundMode);
    drevGameHooks_Take(t.addRemovedThing, c.addRemovedThing, kNone.addRemovedThing);
    drevGameHooks_Take(t.sendScriptMessage, c.sendScriptMessage, kNone.sendScriptMessage);
    drevGameHooks_Take(t.aiNoise, c.aiNoise, kNone.aiNoise);
    drevGameHooks_Take(t.aiBlast, c.aiBlast, kNone.aiBlast);
    drevGameHooks_Take(t.aiProjectile, c.aiProjectile, kNone.aiProjectile);
    drevGameHooks_Take(t.parseAIClasses, c.parseAIClasses, kNone.parseAIClasses);
    drevGameHooks_Take(t.freeAIClasses, c.freeAIClasses, kNone.freeAIClasses);
    drevGameHooks_Take(t.aiClassAt, c.aiClassAt, kNone.aiClassAt);
    drevGameHooks_Take(t.aiClassIndex, c.aiClassIndex, kNone.aiClassIndex);
    drevGameHooks_Take(t.initPlayers, c.initPlayers, kNone.initPlayers);
    drevGameHooks_Take(t.freePlayerSlot, c.freePlayerSlot, kNone.freePlayerSlot);
    drevGameHooks_Take(t.makeLocalPlayer, c.makeLocalPlayer, kNone.makeLocalPlayer);
    drevGameHooks_Take(t.resetPaletteEffects, c.resetPaletteEffects, kNone.resetPaletteEffects);
    drevGameHooks_Take(t.addDynamicTint, c.addDynamicTint, kNone.addDynamicTint);
    drevGameHooks_Take(t.addDynamicAdd, c.addDynamicAdd, kNone.addDynamicAdd);
    drevGameHooks_Take(t.setSectorTint, c.setSectorTint, kNone.setSectorTint);
    drevGameHooks_Take(t.playerKilled, c.playerKilled, kNone.playerKilled);
    drevGameHooks_Take(t.sameTeam, c.sameTeam, kNone.sameTeam);
    drevGameHooks_Take(t.jump, c.jump, kNone.jump);
    drevGameHooks_Take(t.filterDamage, c.filterDamage, kNone.filterDamage);
    drevGameHooks_Take(t.chooseSpawnPoint, c.chooseSpawnPoint, kNone.chooseSpawnPoint);
    drevGameHooks_Take(t.countDeath, c.countDeath, kNone.countDeath);
    drevGameHooks_Take(t.requestLoad, c.requestLoad, kNone.requestLoad);
    drevGameHooks_Take(t.print, c.print, kNone.print);
    drevGameHooks_Take(t.registerDebugCommands, c.registerDebugCommands, kNone.registerDebugCommands);
    drevGameHooks_Take(t.readScripts, c.readScripts, kNone.readScripts);
    drevGameHooks_Take(t.readCogs, c.readCogs, kNone.readCogs);
    drevGameHooks_Take(t.freeScripts, c.freeScripts, kNone.freeScripts);
    drevGameHooks_Take(t.checksumScripts, c.checksumScripts, kNone.checksumScripts);
    drevGameHooks_Take(t.scriptMemory, c.scriptMemory, kNone.scriptMemory);
    drevGameHooks_Take(t.setClassScript, c.setClassScript, kNone.setClassScript);
}
