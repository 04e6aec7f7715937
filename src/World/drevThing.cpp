// The thing pool of the current world, creation from templates, damage,
// destruction and removal, the per-thing tick and the change queue.
#include "World/drevThing.h"

#include <cstring>
#include <initializer_list>

#include "Engine/drevGameHooks.h"
#include "Engine/drevState.h"
#include "General/stdCore.h"
#include "General/stdUtil.h"
#include "Render/rendModel.h"
#include "Render/rendPuppet.h"
#include "Render/rendSprite.h"
#include "World/drevScriptMsg.h"
#include "World/drevSurface.h"
#include "World/drevThingInternal.h"
#include "World/drevWorld.h"

// Runs in TickOne for each thing whose hookWord is nonzero.
drevThingHook drevThing_hook = nullptr;
// Starts at 1, and TakeSerial skips 0 on wrap, so a live thing's serial is never 0; FreePartsEx
// writes 0 into freed slots.
uint32_t drevThing_serialCounter = 1;
// The low part of net ids. NextNetId skips 0 when this 16-bit counter wraps.
uint16_t drevThing_sequence = 1;

// A stack of free slot indices in the current world only. AllocIndex pops from the top.
static int drevThing_aFree[DREVTHING_MAX];
static int drevThing_numFree = 0;
// Pending network changes, one entry per thing with OR-ed bits. Once DREVTHING_SYNC_QUEUE things
// are queued, further things are dropped until a flush.
static drevThingSyncEntry drevThing_aSync[DREVTHING_SYNC_QUEUE];
static int drevThing_numSync = 0;
static int drevThing_bStarted = 0;

// Network messages of the change queue go to every player.
static constexpr int DREVTHING_TO_ALL = -1;

// ---- Start-up ---------------------------------------------------------------------

int drevThing_Startup()
{
    // A second Startup returns 0 and resets nothing.
    if (drevThing_bStarted)
        return 0;
    // If the parameter hash cannot be built, startup fails and the counters keep their old values.
    if (!drevThing_BuildParamHash())
        return 0;
    drevThing_serialCounter = 1;
    drevThing_sequence = 1;
    drevThing_numFree = 0;
    drevThing_numSync = 0;
    drevThing_hook = nullptr;
    drevThing_bStarted = 1;
    return 1;
}

void drevThing_Shutdown()
{
    drevThing_FreeParamHash();
    drevThing_numFree = 0;
    drevThing_numSync = 0;
    drevThing_bStarted = 0;
}

// A null hook is ignored, so this call cannot clear the hook; Startup clears it.
void drevThing_SetHook(drevThingHook hook)
{
    if (hook)
        drevThing_hook = hook;
}

// ---- What the game above does with a thing ------------------------------------------

// Control types are small numbers; one past the largest in use.
static constexpr int DREVTHING_NUM_CONTROLS = 8;
// Out-of-range types and control types get these empty tables, so callers test members without
// checking for a null table.
static constexpr drevThingTypeCalls kNoTypeCalls = {};
static constexpr drevThingControlCalls kNoControlCalls = {};
static drevThingTypeCalls drevThing_aTypeCalls[DREVTHING_NUM_TYPES];
static drevThingControlCalls drevThing_aControlCalls[DREVTHING_NUM_CONTROLS];

void drevThing_RegisterTypeCalls(int type, const drevThingTypeCalls* calls)
{
    // A null calls pointer clears the registration back to empty.
    if (type >= 0 && type < DREVTHING_NUM_TYPES)
        drevThing_aTypeCalls[type] = calls ? *calls : kNoTypeCalls;
}

void drevThing_RegisterControlCalls(int controlType, const drevThingControlCalls* calls)
{
    if (controlType >= 0 && controlType < DREVTHING_NUM_CONTROLS)
        drevThing_aControlCalls[controlType] = calls ? *calls : kNoControlCalls;
}

const drevThingTypeCalls* drevThing_TypeCalls(int type)
{
    return type >= 0 && type < DREVTHING_NUM_TYPES ? &drevThing_aTypeCalls[type] : &kNoTypeCalls;
}

const drevThingControlCalls* drevThing_ControlCalls(int controlType)
{
    return controlType >= 0 && controlType < DREVTHING_NUM_CONTROLS ? &drevThing_aControlCalls[controlType]
                                                                     : &kNoControlCalls;
}

namespace {

// Do-nothing defaults so engine calls can be made before a game installs its own: traceSector
// returns the start sector unchanged, and findFloor, actorDamage and moveThing return zero.
constexpr drevThingCalls kNoEngine = {
    .itemInit = [](drevThingRec*) {},
    .explosionInit = [](drevThingRec*) {},
    .particleCreate = [](drevThingRec*) {},
    .puppetNew = [](drevThingRec*) {},
    .playSoundMode = [](drevThingRec*, int) {},
    .findFloor = [](drevThingRec*, int) { return 0; },
    .traceSector = [](drevSectorRec* sector, const rendVector3*, rendVector3*, float) { return sector; },
    .copyPathFrames = [](drevThingRec*, const drevThingRec*, const rendVector3*) {},
    .actorDamage = [](drevThingRec*, drevThingRec*, float, uint32_t) { return 0.0f; },
    .becomeCorpse = [](drevThingRec*) {},
    .itemRespawn = [](drevThingRec*) {},
    .corpseExpire = [](drevThingRec*) {},
    .particleExpire = [](drevThingRec*) {},
    .explosionTick = [](drevThingRec*) {},
    .particleTick = [](drevThingRec*, float) {},
    .tickDrowning = [](drevThingRec*, uint32_t) {},
    .physicsTick = [](drevThingRec*, float) {},
    .pathTick = [](drevThingRec*, float) {},
    .surfaceSlide = [](const drevSurfaceRec*, rendVector3*) {},
    .moveThing = [](drevThingRec*, const rendVector3*, float, int) { return 0.0f; },
    .puppetTick = [](drevThingRec*, float) {},
    .particleFree = [](drevThingRec*) {},
    .puppetFree = [](drevThingRec*) {},
    .stopSounds = [](drevThingRec*) {},
};

} // namespace

drevThingCalls drevThing_calls = kNoEngine;

void drevThing_SetCalls(const drevThingCalls* calls)
{
    // A null pointer resets every call to its default. Otherwise each member goes to
    // stdUtil_TakeCall together with its default.
    const drevThingCalls& c = calls ? *calls : kNoEngine;
    drevThingCalls& t = drevThing_calls;
    stdUtil_TakeCall(t.itemInit, c.itemInit, kNoEngine.itemInit);
    stdUtil_TakeCall(t.explosionInit, c.explosionInit, kNoEngine.explosionInit);
    stdUtil_TakeCall(t.particleCreate, c.particleCreate, kNoEngine.particleCreate);
    stdUtil_TakeCall(t.puppetNew, c.puppetNew, kNoEngine.puppetNew);
    stdUtil_TakeCall(t.playSoundMode, c.playSoundMode, kNoEngine.playSoundMode);
    stdUtil_TakeCall(t.findFloor, c.findFloor, kNoEngine.findFloor);
    stdUtil_TakeCall(t.traceSector, c.traceSector, kNoEngine.traceSector);
    stdUtil_TakeCall(t.copyPathFrames, c.copyPathFrames, kNoEngine.copyPathFrames);
    stdUtil_TakeCall(t.actorDamage, c.actorDamage, kNoEngine.actorDamage);
    stdUtil_TakeCall(t.becomeCorpse, c.becomeCorpse, kNoEngine.becomeCorpse);
    stdUtil_TakeCall(t.itemRespawn, c.itemRespawn, kNoEngine.itemRespawn);
    stdUtil_TakeCall(t.corpseExpire, c.corpseExpire, kNoEngine.corpseExpire);
    stdUtil_TakeCall(t.particleExpire, c.particleExpire, kNoEngine.particleExpire);
    stdUtil_TakeCall(t.explosionTick, c.explosionTick, kNoEngine.explosionTick);
    stdUtil_TakeCall(t.particleTick, c.particleTick, kNoEngine.particleTick);
    stdUtil_TakeCall(t.tickDrowning, c.tickDrowning, kNoEngine.tickDrowning);
    stdUtil_TakeCall(t.physicsTick, c.physicsTick, kNoEngine.physicsTick);
    stdUtil_TakeCall(t.pathTick, c.pathTick, kNoEngine.pathTick);
    stdUtil_TakeCall(t.surfaceSlide, c.surfaceSlide, kNoEngine.surfaceSlide);
    stdUtil_TakeCall(t.moveThing, c.moveThing, kNoEngine.moveThing);
    stdUtil_TakeCall(t.puppetTick, c.puppetTick, kNoEngine.puppetTick);
    stdUtil_TakeCall(t.particleFree, c.particleFree, kNoEngine.particleFree);
    stdUtil_TakeCall(t.puppetFree, c.puppetFree, kNoEngine.puppetFree);
    stdUtil_TakeCall(t.stopSounds, c.stopSounds, kNoEngine.stopSounds);
}

// ---- Slots -------------------------------------------------------------------------

namespace {

// The current world counts only once it has a thing array; every slot function does nothing
// without it.
drevWorldRec* drevThing_World()
{
    drevWorldRec* world = drevMain_pCurrentWorld;
    return world && world->aThings ? world : nullptr;
}

int drevThing_IsFreeSlot(const drevThingRec* thing) { return thing->type == DREVTHING_FREE; }

} // namespace

// Index and serial survive the reset. Everything else is zeroed, the orientation becomes identity,
// the render object is rebound to this thing and archLightIndex becomes -1.
void drevThing_Reset(drevThingRec* thing)
{
    if (!thing)
        return;
    int32_t index = thing->index;
    uint32_t serial = thing->serial;
    memset(thing, 0, sizeof *thing);
    thing->index = index;
    thing->serial = serial;
    rendMatrix_Identity34(&thing->orient);
    rendThing_Init(&thing->renderObj, thing);
    thing->archLightIndex = -1;
}

namespace {

void drevThing_Push(int index)
{
    // Pushes are capped by the current world's slot count and by DREVTHING_MAX, the size of the
    // stack.
    drevWorldRec* world = drevThing_World();
    int capacity = world ? world->numThings : 0;
    if (drevThing_numFree < capacity && drevThing_numFree < DREVTHING_MAX)
        drevThing_aFree[drevThing_numFree++] = index;
}

} // namespace

// lastThing is the highest slot the tick must visit. Releasing it walks down past free slots: with
// lastThing 9, slots 8 and 7 free and 6 in use, lastThing becomes 6. The released slot itself is
// not tested, so callers free it first.
void drevThing_ReleaseIndex(int index)
{
    drevWorldRec* world = drevThing_World();
    if (!world || index < 0 || index >= world->numThings)
        return;
    if (index == world->lastThing) {
        int i = index - 1;
        while (i >= 0 && drevThing_IsFreeSlot(&world->aThings[i]))
            i--;
        world->lastThing = i;
    }
    drevThing_Push(index);
}

// Scanning downward pushes the lowest indices last, so they sit on top and are handed out first.
// The first slot in use met on the way sets lastThing.
void drevThing_RebuildFreeList()
{
    drevThing_numFree = 0;
    drevWorldRec* world = drevThing_World();
    if (!world)
        return;
    world->lastThing = -1;
    for (int i = world->numThings - 1; i >= 0; i--) {
        if (drevThing_IsFreeSlot(&world->aThings[i]))
            drevThing_Push(i);
        else if (world->lastThing < 0)
            world->lastThing = i;
    }
}

int drevThing_NumFree() { return drevThing_numFree; }

uint32_t drevThing_TakeSerial()
{
    uint32_t serial = drevThing_serialCounter;
    // Wraps from 0xFFFFFFFF straight to 1.
    drevThing_serialCounter = serial == 0xFFFFFFFFu ? 1 : serial + 1;
    return serial;
}

namespace {

uint32_t drevThing_NextNetId()
{
    if (drevThing_sequence == 0)
        drevThing_sequence = 1;
    // The id is the local player number plus one, shifted by DREVTHING_NETID_PLAYER_SHIFT, OR-ed
    // with the sequence. For player 0 and sequence 5 this gives (1 << shift) | 5, so the player
    // part is never zero.
    uint32_t id = ((uint32_t)(drevPlayer_localNum + 1) << DREVTHING_NETID_PLAYER_SHIFT) | drevThing_sequence;
    drevThing_sequence = (uint16_t)(drevThing_sequence + 1);
    return id;
}

// Debris, explosions and particles are not made when the pool is full, rather than forcing a
// collection.
int drevThing_GivesUpWhenFull(int type)
{
    return type == DREVTHING_DEBRIS || type == DREVTHING_EXPLOSION || type == DREVTHING_PARTICLE;
}

} // namespace

drevThingRec* drevThing_AllocIndex(int type)
{
    drevWorldRec* world = drevThing_World();
    if (!world)
        return nullptr;
    // Other types run CollectExpired once, which may free slots among the first
    // DREVTHING_COLLECT_SLOTS, and fail only if that frees nothing.
    if (drevThing_numFree == 0) {
        if (drevThing_GivesUpWhenFull(type))
            return nullptr;
        drevThing_CollectExpired(world);
        if (drevThing_numFree == 0)
            return nullptr;
    }
    int index = drevThing_aFree[--drevThing_numFree];
    // The tick stops at lastThing, so a slot above it must raise it or the new thing would never
    // tick.
    if (index > world->lastThing)
        world->lastThing = index;
    drevThingRec* thing = &world->aThings[index];
    // Reset keeps the old serial, and a fresh one is taken afterwards, so stale creator links to
    // this slot no longer match.
    drevThing_Reset(thing);
    thing->index = index;
    thing->type = type;
    thing->netId = drevThing_NextNetId();
    thing->serial = drevThing_TakeSerial();
    return thing;
}

int drevThing_AllocWorldThings(int count)
{
    drevWorldRec* world = drevMain_pCurrentWorld;
    // A count of 0 is allowed: any old things are freed and the world is left with no array.
    if (!world || count < 0 || count > DREVTHING_MAX)
        return 0;
    return drevThing_MakeSlots(world, count);
}

int drevThing_MakeSlots(drevWorldRec* world, int count)
{
    // The old things are freed first, which also drops their queued sync entries.
    if (world->aThings)
        drevThing_FreeWorldThings(world);
    drevThing_numFree = 0;
    world->lastThing = -1;
    if (count == 0)
        return 1;
    world->aThings = (drevThingRec*)drevWorld_AllocArray(count, sizeof(drevThingRec));
    if (!world->aThings)
        return 0;
    world->numThings = count;
    // The index is set before Reset because Reset keeps it. Only the current world gets free-stack
    // entries, since the stack belongs to it. Looping downward pushes 0 last, so slot 0 is
    // allocated first.
    for (int i = count - 1; i >= 0; i--) {
        drevThingRec* thing = &world->aThings[i];
        thing->index = i;
        drevThing_Reset(thing);
        // 0xFFFFFFFF marks a slot with no net id.
        thing->netId = 0xFFFFFFFFu;
        if (world == drevMain_pCurrentWorld)
            drevThing_ReleaseIndex(i);
    }
    return 1;
}

// ---- Removal -----------------------------------------------------------------------

namespace {

void drevThing_FreePathFrames(drevThingRec* thing)
{
    // Only path movers own frames, which come from the stdPlatform_pHS heap.
    if (thing->moveType != DREVTHING_MOVE_PATH || !thing->path.aFrames)
        return;
    stdPlatform_pHS->free(thing->path.aFrames);
    thing->path.aFrames = nullptr;
    thing->path.capacity = 0;
    thing->path.numFrames = 0;
}

} // namespace

// For records outside the pool, such as templates: frees path frames and render contents only,
// with no unhooking or messages.
void drevThing_FreeOwnedParts(drevThingRec* thing)
{
    drevThing_FreePathFrames(thing);
    rendThing_FreeContents(&thing->renderObj);
}

namespace {

// Without messages: the thing leaves its parent's list, its children and
// its sector as they stand.
void drevThing_UnhookQuietly(drevThingRec* thing)
{
    drevThingRec* parent = thing->attach.parent;
    if ((thing->attach.flags & (DREVTHING_ATTACH_FACE | DREVTHING_ATTACH_THING)) && parent)
        drevThing_UnlinkChild(thing, parent);
    // The children keep their own data but lose their attachment and sibling links, so none of
    // them points back at this thing.
    for (drevThingRec* child = thing->firstChild; child;) {
        drevThingRec* next = child->nextSibling;
        memset(&child->attach, 0, sizeof child->attach);
        child->nextSibling = child->prevSibling = nullptr;
        child = next;
    }
    drevThing_ClearLinks(thing);
}

void drevThing_Unhook(drevThingRec* thing, int bQuiet)
{
    if (bQuiet) {
        if (thing->sector)
            drevThing_UnlinkFromSector(thing);
        drevThing_UnhookQuietly(thing);
        return;
    }
    // This path goes through Detach, DetachChildren and LeaveSector, which are where scripts hear
    // about the departure.
    if (thing->attach.flags)
        drevThing_Detach(thing);
    drevThing_DetachChildren(thing);
    if (thing->sector)
        drevThing_LeaveSector(thing);
    // A script may have moved it into another sector on its way out; a
    // removed thing must be in no list at all.
    if (thing->sector)
        drevThing_UnlinkFromSector(thing);
}

void drevThing_FreePartsEx(drevThingRec* thing, int bQuiet)
{
    // Unhooking comes first so the thing leaves every list before its parts go. Only after that is
    // it marked free: a serial of 0 makes any creatorSerial check against this slot fail.
    drevThing_Unhook(thing, bQuiet);
    drevThing_FreePathFrames(thing);
    if (const auto end = drevThing_ControlCalls(thing->controlType)->end)
        end(thing);
    if (thing->type == DREVTHING_PARTICLE)
        drevThing_calls.particleFree(thing);
    drevThing_calls.puppetFree(thing);
    rendThing_FreeContents(&thing->renderObj);
    drevThing_calls.stopSounds(thing);
    thing->type = DREVTHING_FREE;
    thing->serial = 0;
    thing->netId = 0xFFFFFFFFu;
}

} // namespace

void drevThing_FreePartsQuiet(drevThingRec* thing)
{
    if (thing)
        drevThing_FreePartsEx(thing, 1);
}

void drevThing_FreeParts(drevThingRec* thing)
{
    if (thing)
        drevThing_FreePartsEx(thing, 0);
}

void drevThing_Remove(drevThingRec* thing)
{
    if (!thing || thing->type == DREVTHING_FREE)
        return;
    // A multiplayer host reports level things, those with netId below DREVTHING_LEVEL_ID_LIMIT, as
    // removed before the slot is freed.
    if ((drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER) && drevMulti_bHost &&
        thing->netId < DREVTHING_LEVEL_ID_LIMIT)
        drevGameHooks_calls.addRemovedThing(thing->netId);
    drevThing_FreePartsEx(thing, 0);
    // FreePartsEx has already marked the slot free, which ReleaseIndex needs when it walks
    // lastThing down.
    drevThing_ReleaseIndex(thing->index);
}

void drevThing_RemoveAll(drevWorldRec* world)
{
    if (!world || !world->aThings)
        return;
    for (int i = 0; i < world->numThings; i++) {
        if (!drevThing_IsFreeSlot(&world->aThings[i]))
            drevThing_FreePartsEx(&world->aThings[i], 0);
    }
    // For another world the free stack is left alone, because it describes the current world only.
    if (world == drevMain_pCurrentWorld)
        drevThing_RebuildFreeList();
    else
        world->lastThing = -1;
}

namespace {

// Queue entries must not outlive the array they point into.
void drevThing_DropQueued(const drevWorldRec* world)
{
    // Keeps entries that point outside this world's array; a world with no array keeps every
    // entry.
    const drevThingRec* first = world->aThings;
    const drevThingRec* end = first ? first + world->numThings : nullptr;
    int kept = 0;
    for (int i = 0; i < drevThing_numSync; i++) {
        const drevThingRec* thing = drevThing_aSync[i].thing;
        if (!(first && thing >= first && thing < end))
            drevThing_aSync[kept++] = drevThing_aSync[i];
    }
    drevThing_numSync = kept;
}

} // namespace

void drevThing_FreeWorldThings(drevWorldRec* world)
{
    if (!world)
        return;
    // Dropped before the array is freed, so that FlushSync never reads freed records.
    drevThing_DropQueued(world);
    if (world->aThings) {
        // The whole world goes: no script hears its things leave.
        for (int i = 0; i < world->numThings; i++) {
            if (!drevThing_IsFreeSlot(&world->aThings[i]))
                drevThing_FreePartsEx(&world->aThings[i], 1);
        }
        drevWorld_FreeBlock(world->aThings);
    }
    world->aThings = nullptr;
    world->numThings = 0;
    world->lastThing = -1;
    // The free stack is cleared only when it described this world.
    if (world == drevMain_pCurrentWorld)
        drevThing_numFree = 0;
}

namespace {

int drevThing_HasShortLife(const drevThingRec* thing)
{
    // A lifetime of 0 means no timed end, so only debris and particles with a running lifetime
    // count.
    return (thing->type == DREVTHING_DEBRIS || thing->type == DREVTHING_PARTICLE) && thing->lifetimeMs != 0;
}

} // namespace

void drevThing_CollectExpired(drevWorldRec* world)
{
    if (!world || !world->aThings)
        return;
    // Only the first DREVTHING_COLLECT_SLOTS slots are scanned, which bounds the cost of a
    // full-pool allocation. Each removal pushes its slot onto the free stack.
    int n = world->numThings < DREVTHING_COLLECT_SLOTS ? world->numThings : DREVTHING_COLLECT_SLOTS;
    for (int i = 0; i < n; i++) {
        drevThingRec* thing = &world->aThings[i];
        if (drevThing_IsFreeSlot(thing))
            continue;
        if ((thing->flags & DREVTHING_REMOVED) || drevThing_HasShortLife(thing))
            drevThing_Remove(thing);
    }
}

void drevThing_Destroy(drevThingRec* thing)
{
    if (!thing)
        return;
    // Only marks the thing; the slot is freed on its next tick or by CollectExpired. Scripts hear
    // of it unless the thing is remote.
    thing->flags |= DREVTHING_REMOVED;
    if ((thing->flags & (DREVTHING_HAS_SCRIPTS | DREVTHING_REMOTE)) == DREVTHING_HAS_SCRIPTS)
        drevScriptMsg_ToThing(thing, nullptr, DREVCOG_MSG_REMOVED);
}

// ---- Copying templates and creating things ---------------------------------------------

namespace {

void drevThing_DuplicatePathFrames(drevThingRec* thing)
{
    // After the template memcpy, aFrames points at the template's array. This gives the copy its
    // own capacity-sized block; on zero size or a failed alloc, both counts drop to 0.
    if (thing->moveType != DREVTHING_MOVE_PATH || !thing->path.aFrames)
        return;
    const drevPathFrame* from = thing->path.aFrames;
    size_t size = (size_t)thing->path.capacity * sizeof(drevPathFrame);
    thing->path.aFrames = size ? (drevPathFrame*)stdPlatform_pHS->alloc(size) : nullptr;
    if (thing->path.aFrames)
        memcpy(thing->path.aFrames, from, size);
    else
        thing->path.capacity = thing->path.numFrames = 0;
}

// Gives the copy a render object of its own: per-node data and puppet.
void drevThing_RebindRender(drevThingRec* thing, const drevThingRec* templateThing)
{
    rendThing* render = &thing->renderObj;
    render->owner = thing;
    // The pointers copied from the template are cleared before the model or particles are set, so
    // the copy does not share the template's per-node arrays or puppet.
    render->puppet = nullptr;
    render->aNodeMatrices = nullptr;
    render->aNodeExtraAngles = nullptr;
    render->aNodeHidden = nullptr;
    if (render->type == RENDTHING_MODEL)
        rendThing_SetModel(render, templateThing->renderObj.model);
    else if (render->type == RENDTHING_PARTICLES)
        rendThing_SetParticles(render, templateThing->renderObj.particles);
    // A puppet is made only when the template has a puppet class.
    if (templateThing->puppetClass)
        render->puppet = rendPuppet_New(render);
}

} // namespace

void drevThing_CopyTemplate(drevThingRec* thing, const drevThingRec* templateThing)
{
    if (!thing)
        return;
    // The pool slot's identity (index, netId and serial) survives the copy. Links are cleared so
    // the copy starts in no sector and no family. A null template resets the thing instead.
    int32_t index = thing->index;
    uint32_t netId = thing->netId;
    uint32_t serial = thing->serial;
    if (templateThing) {
        memcpy((void*)thing, templateThing, sizeof *thing);
        drevThing_ClearLinks(thing);
        drevThing_RebindRender(thing, templateThing);
        drevThing_DuplicatePathFrames(thing);
    } else {
        drevThing_Reset(thing);
    }
    thing->renderObj.owner = thing;
    thing->index = index;
    thing->netId = netId;
    thing->serial = serial;
    thing->templateThing = (drevThingRec*)templateThing;
}

void drevThing_ClearLinks(drevThingRec* thing)
{
    memset(&thing->attach, 0, sizeof thing->attach);
    thing->sector = nullptr;
    thing->nextInSector = thing->prevInSector = nullptr;
    thing->firstChild = thing->nextSibling = thing->prevSibling = nullptr;
}

void drevThing_SetPosAndOrient(drevThingRec* thing, const rendVector3* pos, const rendMatrix34* orient)
{
    if (!thing)
        return;
    if (pos)
        thing->position = *pos;
    if (orient) {
        thing->orient = *orient;
        // Position is kept in position, so the orientation's translation is zeroed.
        thing->orient.pos = rendVector3{0.0f, 0.0f, 0.0f};
    }
}

int drevThing_SetModel(drevThingRec* thing, rendModel* model)
{
    rendThing* render = &thing->renderObj;
    // Returns 0 and changes nothing when the model is already set.
    if (render->type == RENDTHING_MODEL && render->model == model)
        return 0;
    // The puppet is taken out around FreeContents and Init so it survives the model swap, and is
    // then put back.
    rendPuppet* puppet = render->puppet;
    render->puppet = nullptr;
    rendThing_FreeContents(render);
    rendThing_Init(render, thing);
    rendThing_SetModel(render, model);
    render->puppet = puppet;
    thing->bRenderChanged = 1;
    return 1;
}

namespace {

int drevThing_WorldPrepared()
{
    const drevWorldRec* world = drevMain_pCurrentWorld;
    return world && (world->flags & DREVWORLD_PREPARED);
}

void drevThing_InitParts(drevThingRec* thing)
{
    // Type-specific setup runs before the puppet, the control begin call and the create sound.
    if (thing->type == DREVTHING_ITEM)
        drevThing_calls.itemInit(thing);
    else if (thing->type == DREVTHING_EXPLOSION)
        drevThing_calls.explosionInit(thing);
    else if (thing->type == DREVTHING_PARTICLE)
        drevThing_calls.particleCreate(thing);
    if (thing->renderObj.puppet)
        drevThing_calls.puppetNew(thing);
    if (const auto begin = drevThing_ControlCalls(thing->controlType)->begin)
        begin(thing);
    if (thing->soundClass)
        drevThing_calls.playSoundMode(thing, DREVTHING_SOUND_CREATE);
}

void drevThing_StandOnFloor(drevThingRec* thing)
{
    // Floor sticking happens only once the world is prepared.
    if (drevThing_WorldPrepared() && thing->moveType == DREVTHING_MOVE_PHYSICS &&
        (thing->physics.physflags & DREVTHING_PHYS_FLOOR_STICK))
        drevThing_calls.findFloor(thing, 1);
}

} // namespace

void drevThing_InitByType(drevThingRec* thing)
{
    if (!thing)
        return;
    drevThing_InitParts(thing);
    drevThing_StandOnFloor(thing);
}

drevThingRec* drevThing_Create(drevThingRec* templateThing, const rendVector3* pos, const rendMatrix34* orient,
                               drevSectorRec* sector, drevThingRec* creator)
{
    if (!templateThing || !pos || !orient)
        return nullptr;
    // The template's type chooses whether a full pool gives up or collects first.
    drevThingRec* thing = drevThing_AllocIndex(templateThing->type);
    if (!thing)
        return nullptr;
    drevThing_CopyTemplate(thing, templateThing);
    thing->position = *pos;
    thing->orient = *orient;
    // The given orientation is post-multiplied by the template's orientation, and the translation
    // is zeroed.
    rendMatrix_PostMultiply(&thing->orient, &templateThing->orient);
    thing->orient.pos = rendVector3{0.0f, 0.0f, 0.0f};
    // The thing is linked into its sector before type init and floor finding.
    if (sector)
        drevThing_LinkToSector(thing, sector, 1, 0);
    if (creator) {
        thing->creator = creator;
        // creatorSerial lets GetRootParent notice when the creator's slot has been reused.
        thing->creatorSerial = creator->serial;
    }
    drevThing_InitByType(thing);
    // Physics velocity from the template is taken as local and rotated into world space, unless
    // the template says it is already in world space.
    if (thing->moveType == DREVTHING_MOVE_PHYSICS && !(thing->physics.physflags & DREVTHING_PHYS_VEL_IN_WORLD))
        rendMatrix_RotateVectorInPlace(&thing->physics.vel, &thing->orient);
    if (thing->classCog)
        drevScriptMsg_ToThingScript(thing->classCog, thing, DREVCOG_MSG_CREATED, 0);
    // A template may spawn a second thing at the same place with the same creator; the remote flag
    // is passed on to it.
    if (thing->createThing) {
        drevThingRec* extra = drevThing_Create(thing->createThing, pos, orient, sector, creator);
        if (extra && (thing->flags & DREVTHING_REMOTE))
            extra->flags |= DREVTHING_REMOTE;
    }
    return thing;
}

namespace {

rendVector3 drevThing_InsertOffset(const drevThingRec* thing)
{
    const rendThing* render = &thing->renderObj;
    if (render->type == RENDTHING_MODEL && render->model)
        return render->model->insertOffset;
    if (render->type == RENDTHING_SPRITE && render->sprite)
        return render->sprite->offset;
    return rendVector3{0.0f, 0.0f, 0.0f};
}

} // namespace

drevThingRec* drevThing_CreateAtThing(drevThingRec* templateThing, drevThingRec* other)
{
    if (!templateThing || !other)
        return nullptr;
    rendVector3 mine = drevThing_InsertOffset(templateThing);
    rendVector3 theirs = drevThing_InsertOffset(other);
    // The new thing is placed at the difference between the two insert offsets, rotated by the
    // other's orientation. Offsets (0,0,0.1) and (0,0,0.05) give a local (0,0,0.05) before
    // rotation.
    rendVector3 local{mine.x - theirs.x, mine.y - theirs.y, mine.z - theirs.z};
    rendVector3 offset;
    rendMatrix_RotateVector(&offset, &local, &other->orient);
    rendVector3 pos{other->position.x + offset.x, other->position.y + offset.y, other->position.z + offset.z};
    // The trace gets a copy of the position, so the placement itself is not changed by the trace.
    rendVector3 to = pos;
    drevSectorRec* sector = drevThing_calls.traceSector(other->sector, &other->position, &to, 0.0f);
    drevThingRec* thing = drevThing_Create(templateThing, &pos, &other->orient, sector, nullptr);
    // A path mover made at another path mover with frames takes copies of those frames, moved by
    // the offset, if its template gave it none.
    if (thing && thing->moveType == DREVTHING_MOVE_PATH && other->moveType == DREVTHING_MOVE_PATH &&
        other->path.numFrames && !thing->path.numFrames)
        drevThing_calls.copyPathFrames(thing, other, &offset);
    return thing;
}

// ---- Damage ------------------------------------------------------------------------

float drevThing_Damage(drevThingRec* thing, drevThingRec* source, float amount, uint32_t damageClass)
{
    // Writing !(amount > 0) also rejects NaN.
    if (!thing || !(amount > 0.0f))
        return 0.0f;
    if (thing->flags & (DREVTHING_REMOVED | DREVTHING_DEAD | DREVTHING_DISABLED))
        return 0.0f;
    if ((thing->flags & (DREVTHING_HAS_SCRIPTS | DREVTHING_REMOTE)) == DREVTHING_HAS_SCRIPTS) {
        float answer = drevScriptMsg_AskThing(thing, source, DREVCOG_MSG_DAMAGED, amount, (float)damageClass, 0.0f,
                                              0.0f);
        // A script can replace the amount; DREVCOG_NO_ANSWER keeps the original, and a
        // non-positive answer is returned as it is.
        if (answer != DREVCOG_NO_ANSWER)
            amount = answer;
    }
    if (!(amount > 0.0f))
        return amount;
    if (thing->type == DREVTHING_ACTOR || thing->type == DREVTHING_PLAYER)
        return amount - drevThing_calls.actorDamage(thing, source, amount, damageClass);
    if (const auto damaged = drevThing_TypeCalls(thing->type)->damaged)
        damaged(thing, source, amount);
    return amount;
}

// ---- The tick ----------------------------------------------------------------------

namespace {

void drevThing_Expire(drevThingRec* thing)
{
    // A registered expire call replaces the whole built-in switch.
    if (const auto expire = drevThing_TypeCalls(thing->type)->expire) {
        expire(thing);
        return;
    }
    switch (thing->type) {
    case DREVTHING_ACTOR:
        drevThing_calls.becomeCorpse(thing);
        break;
    case DREVTHING_ITEM:
        drevThing_calls.itemRespawn(thing);
        break;
    case DREVTHING_CORPSE:
        drevThing_calls.corpseExpire(thing);
        break;
    case DREVTHING_PLAYER:
        break;
    case DREVTHING_PARTICLE:
        drevThing_calls.particleExpire(thing);
        break;
    default:
        // Other types are only marked removed here, and are freed on their next tick.
        drevThing_Destroy(thing);
        break;
    }
}

void drevThing_TickControl(drevThingRec* thing, float secs)
{
    // A registered control tick replaces the built-in explosion and particle ticks.
    if (const auto tick = drevThing_ControlCalls(thing->controlType)->tick)
        tick(thing, secs);
    else if (thing->controlType == DREVTHING_CONTROL_EXPLOSION)
        drevThing_calls.explosionTick(thing);
    else if (thing->controlType == DREVTHING_CONTROL_PARTICLE)
        drevThing_calls.particleTick(thing, secs);
}

void drevThing_TickType(drevThingRec* thing, float secs, uint32_t ms)
{
    if (const auto tick = drevThing_TypeCalls(thing->type)->tick)
        tick(thing, secs);
    if (thing->type == DREVTHING_ACTOR || thing->type == DREVTHING_PLAYER)
        drevThing_calls.tickDrowning(thing, ms);
}

void drevThing_FrameMove(drevThingRec* thing, float secs)
{
    // Rigidly attached things do not move on their own here.
    if (thing->attach.flags & DREVTHING_ATTACH_RIGID)
        return;
    bool bPhysics = thing->moveType == DREVTHING_MOVE_PHYSICS;
    rendVector3 move = bPhysics ? thing->physics.pendingMove : rendVector3{0.0f, 0.0f, 0.0f};
    // Physics things move by their pending move; others start from zero and use flag value 4.
    int moveFlags = bPhysics ? 0 : 4;
    if ((thing->attach.flags & DREVTHING_ATTACH_SURFACE) && thing->attach.surface &&
        (thing->attach.surface->flags & DREVSURFACE_SCROLLING)) {
        rendVector3 slide{};
        drevThing_calls.surfaceSlide(thing->attach.surface, &slide);
        move.x += slide.x * secs;
        move.y += slide.y * secs;
        move.z += slide.z * secs;
    }
    float length = rendVector_Len3(&move);
    if (length != 0.0f) {
        rendVector3 dir{move.x / length, move.y / length, move.z / length};
        // The move goes out as a unit direction and a length, and the distance moveThing returns
        // is kept.
        thing->lastMoveDist = drevThing_calls.moveThing(thing, &dir, length, moveFlags);
        return;
    }
    const drevThingRec* parent = thing->attach.parent;
    // A physics thing that did not move but rides a path-moving parent looks for its floor again
    // without sticking.
    if (bPhysics && (thing->attach.flags & (DREVTHING_ATTACH_FACE | DREVTHING_ATTACH_THING)) && parent &&
        parent->moveType == DREVTHING_MOVE_PATH)
        drevThing_calls.findFloor(thing, 0);
}

void drevThing_TickOne(drevThingRec* thing, float secs, uint32_t ms)
{
    // A thing marked removed is freed here and does nothing more this frame.
    if (thing->flags & DREVTHING_REMOVED) {
        drevThing_Remove(thing);
        return;
    }
    if (thing->lifetimeMs != 0) {
        // Lifetime counts down in ms. When at most ms remain, for example 30 left in a 50 ms
        // frame, the thing expires, and the lifetime is left as the expire call sets it.
        if (thing->lifetimeMs > ms)
            thing->lifetimeMs -= ms;
        else
            drevThing_Expire(thing);
    }
    // Disabled things still age and expire, but skip everything after that.
    if (thing->flags & DREVTHING_DISABLED)
        return;
    if (thing->flags & (DREVTHING_PULSE | DREVTHING_TIMER))
        drevScriptMsg_ThingPulseAndTimer(thing);
    drevThing_TickControl(thing, secs);
    drevThing_TickType(thing, secs, ms);
    if (drevThing_hook && thing->hookWord)
        drevThing_hook(thing, secs);
    if (thing->moveType == DREVTHING_MOVE_PHYSICS)
        drevThing_calls.physicsTick(thing, secs);
    else if (thing->moveType == DREVTHING_MOVE_PATH)
        drevThing_calls.pathTick(thing, secs);
    drevThing_FrameMove(thing, secs);
    drevThing_calls.puppetTick(thing, secs);
}

} // namespace

void drevThing_Tick(float frameSecs, uint32_t frameMs)
{
    // The world and lastThing are read again on each step, so things made during the tick at
    // higher slots are ticked this frame too.
    for (int i = 0;; i++) {
        // Scripts run inside the tick and may free the world or grow it.
        drevWorldRec* world = drevThing_World();
        if (!world || i > world->lastThing || i >= world->numThings)
            return;
        drevThingRec* thing = &world->aThings[i];
        if (!drevThing_IsFreeSlot(thing))
            drevThing_TickOne(thing, frameSecs, frameMs);
    }
}

// ---- Lookups -----------------------------------------------------------------------

drevThingRec* drevThing_GetByIndex(int index)
{
    drevWorldRec* world = drevThing_World();
    if (!world || index < 0 || index >= world->numThings)
        return nullptr;
    drevThingRec* thing = &world->aThings[index];
    return drevThing_IsFreeSlot(thing) ? nullptr : thing;
}

drevThingRec* drevThing_GetById(uint32_t id)
{
    drevWorldRec* world = drevThing_World();
    if (!world)
        return nullptr;
    // Level ids below DREVTHING_LEVEL_ID_LIMIT are tried first as slot indices; otherwise, or if
    // that slot is free, net ids are searched up to lastThing.
    if (id < DREVTHING_LEVEL_ID_LIMIT) {
        if (drevThingRec* thing = drevThing_GetByIndex((int)id))
            return thing;
    }
    for (int i = 0; i <= world->lastThing && i < world->numThings; i++) {
        drevThingRec* thing = &world->aThings[i];
        if (!drevThing_IsFreeSlot(thing) && thing->netId == id)
            return thing;
    }
    return nullptr;
}

drevThingRec* drevThing_GetRootParent(drevThingRec* thing)
{
    // Creators are older than what they make, so the chain ends; the bound
    // only guards a corrupted record.
    for (int depth = 0; thing && depth < DREVTHING_MAX; depth++) {
        drevThingRec* creator = thing->creator;
        // The walk stops at a creator whose slot is free or reused, which shows up as a serial
        // mismatch.
        if (!creator || drevThing_IsFreeSlot(creator) || creator->serial != thing->creatorSerial)
            return thing;
        thing = creator;
    }
    return thing;
}

int drevThing_IsValid(const drevThingRec* thing)
{
    const drevWorldRec* world = drevThing_World();
    if (!world || !thing)
        return 0;
    uintptr_t base = (uintptr_t)world->aThings;
    uintptr_t at = (uintptr_t)thing;
    // The pointer must lie inside the array on a record boundary, and the record's own index must
    // match its position.
    if (at < base || at >= base + (uintptr_t)world->numThings * sizeof(drevThingRec))
        return 0;
    if ((at - base) % sizeof(drevThingRec) != 0)
        return 0;
    int32_t index = (int32_t)((at - base) / sizeof(drevThingRec));
    return thing->index == index && index < DREVTHING_MAX;
}

int drevThing_IsSyncable(const drevThingRec* thing)
{
    // Short-lived effects are never synced.
    return thing && !drevThing_IsFreeSlot(thing) && !drevThing_HasShortLife(thing);
}

// ---- The change queue ----------------------------------------------------------------

void drevThing_QueueSync(drevThingRec* thing, uint32_t bits)
{
    // Queues only while network output is on. A thing already queued gets the new bits OR-ed in,
    // so each thing holds at most one entry.
    if (!thing || !(drevNetMsg_outputMask & DREVNETMSG_OUT_NETWORK))
        return;
    for (int i = 0; i < drevThing_numSync; i++) {
        if (drevThing_aSync[i].thing == thing) {
            drevThing_aSync[i].bits |= bits;
            return;
        }
    }
    if (drevThing_numSync < DREVTHING_SYNC_QUEUE)
        drevThing_aSync[drevThing_numSync++] = drevThingSyncEntry{thing, bits};
}

void drevThing_FlushSync()
{
    int n = drevThing_numSync;
    // The queue is emptied before sending.
    drevThing_numSync = 0;
    for (int i = 0; i < n; i++) {
        drevThingRec* thing = drevThing_aSync[i].thing;
        uint32_t bits = drevThing_aSync[i].bits;
        // A thing removed since it was queued is no longer news.
        if (drevThing_IsFreeSlot(thing))
            continue;
        // A full send makes the state and position sends unneeded.
        if (bits & DREVTHING_SYNC_FULL) {
            drevGameHooks_calls.sendFullThing(thing, DREVTHING_TO_ALL, DREVNETMSG_OUT_NETWORK);
            continue;
        }
        if (bits & DREVTHING_SYNC_STATE)
            drevGameHooks_calls.sendState(thing, DREVTHING_TO_ALL, DREVNETMSG_OUT_NETWORK);
        if (bits & DREVTHING_SYNC_POS)
            drevGameHooks_calls.sendPos(thing, DREVTHING_TO_ALL, 0);
    }
}

void drevThing_DiscardSync() { drevThing_numSync = 0; }

int drevThing_NumQueued() { return drevThing_numSync; }

const drevThingSyncEntry* drevThing_QueuedEntry(int i)
{
    return i >= 0 && i < drevThing_numSync ? &drevThing_aSync[i] : nullptr;
}

// ---- The template checksum -----------------------------------------------------------

namespace {

// Mixes the 4 bytes at word into the running sum.
uint32_t drevThing_Sum(uint32_t sum, const void* word) { return stdUtil_Checksum(word, 4, sum); }

} // namespace

// Order matters, and each listed field adds its first 4 bytes. Flags, type, move type and control
// type always count; physics fields count only for physics movers, and actor or weapon fields only
// for those types.
uint32_t drevThing_Checksum(const drevThingRec* t, uint32_t sum)
{
    if (!t)
        return sum;
    sum = drevThing_Sum(sum, &t->flags);
    sum = drevThing_Sum(sum, &t->type);
    sum = drevThing_Sum(sum, &t->moveType);
    sum = drevThing_Sum(sum, &t->controlType);
    if (t->moveType == DREVTHING_MOVE_PHYSICS) {
        const drevThingPhysics* p = &t->physics;
        for (const void* w : {(const void*)&p->physflags, (const void*)&p->airdrag, (const void*)&p->surfdrag,
                              (const void*)&p->staticdrag, (const void*)&p->mass, (const void*)&p->height})
            sum = drevThing_Sum(sum, w);
    }
    if (t->type == DREVTHING_ACTOR) {
        const drevThingActor* a = &t->actor;
        for (const void* w : {(const void*)&a->typeFlags, (const void*)&a->health, (const void*)&a->maxHealth,
                              (const void*)&a->jumpSpeed, (const void*)&a->maxThrust, (const void*)&a->maxRotThrust})
            sum = drevThing_Sum(sum, w);
    } else if (t->type == DREVTHING_WEAPON) {
        const drevThingWeapon* w = &t->weapon;
        for (const void* v : {(const void*)&w->typeFlags, (const void*)&w->damage, (const void*)&w->reserved,
                              (const void*)&w->minDamage, (const void*)&w->range})
            sum = drevThing_Sum(sum, v);
    }
    return sum;
}
