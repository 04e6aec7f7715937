// The calls the world and the engine make into the game above them, in one
// table the conductor fills at start-up. Until it does (and for any entry it
// leaves out) each call does nothing and gives its neutral answer.
#include "Engine/drevGameHooks.h"

#include "General/stdUtil.h"

namespace {

// Every default is a captureless lambda, which converts to the plain function pointer each member
// holds. The section readers and setClassScript give 0, aiClassAt gives null and aiClassIndex
// gives -1. filterDamage and checksumScripts pass their input through, so damage 12.5 comes back
// as 12.5. scriptMemory writes 0 through both pointers, so its callers must pass two valid ones. A
// member left out of these designated initializers would be zero-initialized, that is a null
// pointer, so a new member of drevGameHooksCalls needs an entry here and a line in
// drevGameHooks_SetCalls.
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

} // namespace

// Starts as a copy of kNone. Since kNone is constexpr, the live table holds the defaults from
// constant initialization, so an entry may be called before drevGameHooks_SetCalls runs, even from
// another file's static initializer.
drevGameHooksCalls drevGameHooks_calls = kNone;

// Writes the live table in place, entry by entry, rather than replacing the object, so code that
// refers to drevGameHooks_calls sees the new calls. Each line hands stdUtil_TakeCall the live
// slot, the caller's entry and the kNone entry for the same member. The member lists here and in
// kNone must stay in step, because a member with no line here keeps whatever it held before.
void drevGameHooks_SetCalls(const drevGameHooksCalls* calls)
{
    // A null table reads every entry from kNone, so drevGameHooks_SetCalls(nullptr) puts the whole
    // table back to its defaults.
    const drevGameHooksCalls& c = calls ? *calls : kNone;
    drevGameHooksCalls& t = drevGameHooks_calls;
    stdUtil_TakeCall(t.sendSector, c.sendSector, kNone.sendSector);
    stdUtil_TakeCall(t.sendSectorFlags, c.sendSectorFlags, kNone.sendSectorFlags);
    stdUtil_TakeCall(t.sendSurface, c.sendSurface, kNone.sendSurface);
    stdUtil_TakeCall(t.sendAnim, c.sendAnim, kNone.sendAnim);
    stdUtil_TakeCall(t.sendFullThing, c.sendFullThing, kNone.sendFullThing);
    stdUtil_TakeCall(t.sendState, c.sendState, kNone.sendState);
    stdUtil_TakeCall(t.sendPos, c.sendPos, kNone.sendPos);
    stdUtil_TakeCall(t.sendDeath, c.sendDeath, kNone.sendDeath);
    stdUtil_TakeCall(t.sendPlaySound, c.sendPlaySound, kNone.sendPlaySound);
    stdUtil_TakeCall(t.requestTakeItem, c.requestTakeItem, kNone.requestTakeItem);
    stdUtil_TakeCall(t.sendPlayMode, c.sendPlayMode, kNone.sendPlayMode);
    stdUtil_TakeCall(t.sendPlaySoundMode, c.sendPlaySoundMode, kNone.sendPlaySoundMode);
    stdUtil_TakeCall(t.addRemovedThing, c.addRemovedThing, kNone.addRemovedThing);
    stdUtil_TakeCall(t.sendScriptMessage, c.sendScriptMessage, kNone.sendScriptMessage);
    stdUtil_TakeCall(t.aiNoise, c.aiNoise, kNone.aiNoise);
    stdUtil_TakeCall(t.aiBlast, c.aiBlast, kNone.aiBlast);
    stdUtil_TakeCall(t.aiProjectile, c.aiProjectile, kNone.aiProjectile);
    stdUtil_TakeCall(t.parseAIClasses, c.parseAIClasses, kNone.parseAIClasses);
    stdUtil_TakeCall(t.freeAIClasses, c.freeAIClasses, kNone.freeAIClasses);
    stdUtil_TakeCall(t.aiClassAt, c.aiClassAt, kNone.aiClassAt);
    stdUtil_TakeCall(t.aiClassIndex, c.aiClassIndex, kNone.aiClassIndex);
    stdUtil_TakeCall(t.initPlayers, c.initPlayers, kNone.initPlayers);
    stdUtil_TakeCall(t.freePlayerSlot, c.freePlayerSlot, kNone.freePlayerSlot);
    stdUtil_TakeCall(t.makeLocalPlayer, c.makeLocalPlayer, kNone.makeLocalPlayer);
    stdUtil_TakeCall(t.resetPaletteEffects, c.resetPaletteEffects, kNone.resetPaletteEffects);
    stdUtil_TakeCall(t.addDynamicTint, c.addDynamicTint, kNone.addDynamicTint);
    stdUtil_TakeCall(t.addDynamicAdd, c.addDynamicAdd, kNone.addDynamicAdd);
    stdUtil_TakeCall(t.setSectorTint, c.setSectorTint, kNone.setSectorTint);
    stdUtil_TakeCall(t.playerKilled, c.playerKilled, kNone.playerKilled);
    stdUtil_TakeCall(t.sameTeam, c.sameTeam, kNone.sameTeam);
    stdUtil_TakeCall(t.jump, c.jump, kNone.jump);
    stdUtil_TakeCall(t.filterDamage, c.filterDamage, kNone.filterDamage);
    stdUtil_TakeCall(t.chooseSpawnPoint, c.chooseSpawnPoint, kNone.chooseSpawnPoint);
    stdUtil_TakeCall(t.countDeath, c.countDeath, kNone.countDeath);
    stdUtil_TakeCall(t.requestLoad, c.requestLoad, kNone.requestLoad);
    stdUtil_TakeCall(t.print, c.print, kNone.print);
    stdUtil_TakeCall(t.registerDebugCommands, c.registerDebugCommands, kNone.registerDebugCommands);
    stdUtil_TakeCall(t.readScripts, c.readScripts, kNone.readScripts);
    stdUtil_TakeCall(t.readCogs, c.readCogs, kNone.readCogs);
    stdUtil_TakeCall(t.freeScripts, c.freeScripts, kNone.freeScripts);
    stdUtil_TakeCall(t.checksumScripts, c.checksumScripts, kNone.checksumScripts);
    stdUtil_TakeCall(t.scriptMemory, c.scriptMemory, kNone.scriptMemory);
    stdUtil_TakeCall(t.setClassScript, c.setClassScript, kNone.setClassScript);
}
