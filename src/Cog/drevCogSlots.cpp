// The script system's engine slots: the calls the engine and the world make
// into the script system, bound to its message and level modules.
#include "Cog/drevCog.h"
#include "Cog/drevCogVerbsThing.h"
#include "Cog/drevCogVerbs.h"
#include "Cog/drevCogVerbsCore.h"
#include "Engine/drevGameHooks.h"
#include "Engine/drevPuppet.h"
#include "Engine/drevSound.h"
#include "Render/rendKeyframe.h"

// These three pass straight to the level module rather than through drevCog_calls, so replacing a
// member of that table never reroutes section reading or the freeing of a world.
int drevCog_ReadScriptsSection(drevWorldRec* world, int mode) { return drevCogLevel_ReadScriptsSection(world, mode); }
int drevCog_ReadCogsSection(drevWorldRec* world, int mode) { return drevCogLevel_ReadCogsSection(world, mode); }
void drevCog_FreeWorld(drevWorldRec* world) { drevCogLevel_FreeWorld(world); }

// The default binding of every engine slot to the message or level module. It is constexpr and
// never written, so it stays intact however drevCog_calls is changed and can be copied back over
// it to restore the defaults.
constexpr drevCogCalls drevCog_defaultCalls = {
    .startLevel = [] { drevCogLevel_Start(); },
    .endLevel = drevCogLevel_End,
    .tickAll = drevCogMessage_TickAll,
    .sendToAll = drevCogMessage_SendToAll,
    .sendMessage = drevCogMessage_Send,
    .sendPlayerAction = drevCogMessage_SendPlayerAction,
    .sendToSurfaceEx = drevCogMessage_SendToSurfaceEx,
    .sendToThing = drevCogMessage_SendToThing,
    .sendToThingEx = drevCogMessage_SendToThingEx,
    .sendToSector = drevCogMessage_SendToSector,
    .sendToSurface = drevCogMessage_SendToSurface,
    .thingTick = drevCogMessage_ThingTick,
    .createFromScript = drevCogLevel_CreateFromScript,
};
// The live table that every drevCog_ wrapper below reads. Replacing one member, for example in a
// test, redirects only that slot, and the new target is used from the next call on.
drevCogCalls drevCog_calls = drevCog_defaultCalls;

// Each entry here points at a drevCog_ wrapper rather than at a module function, so deliveries
// through this table follow any replacement made in drevCog_calls.
constexpr drevScriptMsgCalls drevCog_deliveryCalls = {
    .toThing = drevCog_SendToThing,
    .askThing = drevCog_SendToThingEx,
    .toSector = drevCog_SendToSector,
    .toSurface = drevCog_SendToSurface,
    .askSurface = drevCog_SendToSurfaceEx,
    .toThingScript =
        [](drevCogRec* cog, drevThingRec* thing, int message, int sourceIndex) {
            // Sends the message to the given cog with the thing as sender by its index, no source
            // type, the caller's source index and a link id of 0.
            drevCog_SendMessage(cog, message, DREVCOG_SENDER_THING, (int)thing->index, DREVCOG_SENDER_NONE,
                                sourceIndex, 0);
        },
    .thingPulseAndTimer = drevCog_ThingTick,
};

// Each wrapper looks up its slot at call time instead of caching the pointer, which is what lets a
// changed drevCog_calls take effect at once.
void drevCog_StartLevel() { drevCog_calls.startLevel(); }
void drevCog_EndLevel() { drevCog_calls.endLevel(); }
void drevCog_TickAll() { drevCog_calls.tickAll(); }
void drevCog_SendToAll(int message, int senderType, int senderIndex, int sourceType, int sourceIndex)
{
    drevCog_calls.sendToAll(message, senderType, senderIndex, sourceType, sourceIndex);
}
void drevCog_SendMessage(drevCogRec* cog, int message, int senderType, int senderIndex, int sourceType, int sourceIndex,
                         int linkId)
{
    drevCog_calls.sendMessage(cog, message, senderType, senderIndex, sourceType, sourceIndex, linkId);
}
// The answer of whatever function fills the slot is returned unchanged.
int drevCog_SendPlayerAction(int event, int intArg, float flexArg)
{
    return drevCog_calls.sendPlayerAction(event, intArg, flexArg);
}
float drevCog_SendToSurfaceEx(drevSurfaceRec* surface, drevThingRec* source, int message, float param0, float param1,
                              float param2, float param3)
{
    return drevCog_calls.sendToSurfaceEx(surface, source, message, param0, param1, param2, param3);
}
void drevCog_SendToThing(drevThingRec* thing, drevThingRec* source, int message)
{
    drevCog_calls.sendToThing(thing, source, message);
}
float drevCog_SendToThingEx(drevThingRec* thing, drevThingRec* source, int message, float param0, float param1,
                            float param2, float param3)
{
    return drevCog_calls.sendToThingEx(thing, source, message, param0, param1, param2, param3);
}
void drevCog_SendToSector(drevSectorRec* sector, drevThingRec* source, int message)
{
    drevCog_calls.sendToSector(sector, source, message);
}
void drevCog_SendToSurface(drevSurfaceRec* surface, drevThingRec* source, int message)
{
    drevCog_calls.sendToSurface(surface, source, message);
}
void drevCog_ThingTick(drevThingRec* thing) { drevCog_calls.thingTick(thing); }
drevCogRec* drevCog_CreateFromScript(const char* scriptName) { return drevCog_calls.createFromScript(scriptName); }

// Value texts of the named kinds: the record loaded by that name, -1 for none.
int32_t drevCogLevel_FindKeyframe(const char* name)
{
    // Loading by name doubles as lookup: a load that yields null becomes -1, and any other result
    // gives that keyframe's index.
    const rendKeyframe* keyframe = drevPuppet_LoadKeyframe(name);
    return keyframe ? keyframe->index : -1;
}
int32_t drevCogLevel_FindSound(const char* name)
{
    const drevSoundRec* sound = drevSound_Load(name, 0);
    return sound ? (int32_t)sound->index : -1;
}
int32_t drevCogLevel_FindAIClass(const char* name)
{
    // The game hook decides the index, and its result is passed through as it is, with no -1
    // mapping here.
    return drevGameHooks_calls.aiClassIndex(name);
}

// Each public registrar forwards to its library's RegisterAll, which enters that library's verbs
// into the given table.
void drevCogVerbsCore_Register(drevCogSymbolTable* table) { drevCogVerbsCore_RegisterAll(table); }
void drevCogVerbsThing_Register(drevCogSymbolTable* table) { drevCogVerbsThing_RegisterAll(table); }
void drevCogVerbsAI_Register(drevCogSymbolTable* table) { drevCogVerbsAI_RegisterAll(table); }
void drevCogVerbsSurface_Register(drevCogSymbolTable* table) { drevCogVerbsSurface_RegisterAll(table); }
void drevCogVerbsSound_Register(drevCogSymbolTable* table) { drevCogVerbsSound_RegisterAll(table); }
void drevCogVerbsSector_Register(drevCogSymbolTable* table) { drevCogVerbsSector_RegisterAll(table); }
void drevCogVerbsPlayer_Register(drevCogSymbolTable* table) { drevCogVerbsPlayer_RegisterAll(table); }
