// Players: slots, the local player, its screen feedback and its life cycle.
// Slot numbers arrive from the session and from files, so every slot
// operation checks the number before it indexes the table or the thing.
#include "Gameplay/drevPlayer.h"

#include "Cog/drevCog.h"
#include "Cog/drevCogVerbsShared.h"
#include "Engine/drevCamera.h"
#include "Engine/drevGameHooks.h"
#include "Engine/drevMusic.h"
#include "Engine/drevSoundMixer.h"
#include "Engine/drevState.h"
#include "Gameplay/drevControl.h"
#include "Engine/drevActor.h"
#include "Engine/drevCollide.h"
#include "Engine/drevPhysics.h"
#include "Engine/drevPuppet.h"
#include "Gameplay/drevWeapon.h"
#include "General/stdCore.h"
#include "General/stdPalEffects.h"
#include "Platform/platFpu.h"
#include "World/drevSector.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Slots 0 to drevPlayer_numPlayers-1 hold the world's player things in thing order; the rest keep
// a null thing.
drevPlayerRec drevPlayer_aPlayers[DREVPLAYER_MAX];
// Set by MakeLocal and cleared by Close. Feedback, Tick and the dynamic tints do nothing while it
// is null.
drevPlayerRec* drevPlayer_pLocal = nullptr;

namespace {

// Bits of a thing's flags word as used below, except that kSectorPit tests sector flags and
// kDebugDevMode the debug game state.
constexpr uint32_t kRemote = 0x100;
constexpr uint32_t kDead = 0x200;
constexpr uint32_t kRemovePending = 0x2;
constexpr uint32_t kScripted = 0x400;
constexpr uint32_t kVacant = 0x80000;
constexpr uint32_t kSectorPit = 0x40;
constexpr uint32_t kDebugDevMode = 0x100;
// Used as both the sender and the source type of the script messages sent below.
constexpr int kSenderThing = 3;
// Added to the clock when the local player is killed, giving the end of the respawn wait.
constexpr uint32_t kRespawnDelayMs = 3000;
// The z velocity below which a fall into a pit sector becomes a falling death.
constexpr float kFallSpeed = -3.0f;
constexpr char kAutoSavePrefix[] = "_QXAUTO_";

bool IsMultiplayer() { return (drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER) != 0; }
bool IsDevMode() { return (drevGameState[DREVGAME_DEBUG] & kDebugDevMode) != 0; }
// IsSlot checks only the table bounds. IsThingSlot also requires the slot to be below
// drevPlayer_numPlayers, that is, one the world gave a thing.
bool IsSlot(int n) { return n >= 0 && n < DREVPLAYER_MAX; }
bool IsThingSlot(int n) { return n >= 0 && n < drevPlayer_numPlayers && n < DREVPLAYER_MAX; }

int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Copies at most DREVPLAYER_NAME_SIZE-1 characters and always writes the terminator. A null input
// gives an empty name.
void CopyName(char16_t* out, const char16_t* in)
{
    int i = 0;
    for (; in && in[i] && i < DREVPLAYER_NAME_SIZE - 1; i++)
        out[i] = in[i];
    out[i] = 0;
}

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? (char16_t)(c - u'A' + u'a') : c; }

// Folds only ASCII A to Z. Two names are equal when they match up to a shared terminator, or when
// the first DREVPLAYER_NAME_SIZE characters match with no terminator.
bool SameName(const char16_t* a, const char16_t* b)
{
    for (int i = 0; i < DREVPLAYER_NAME_SIZE; i++) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
        if (!a[i])
            return true;
    }
    return true;
}

// Null without a local player; callers also check the effect itself for null.
stdPalEffect* Feedback()
{
    return drevPlayer_pLocal ? stdPalEffects_GetEffect(drevPlayer_pLocal->feedbackEffect) : nullptr;
}

// Only the pitch is zeroed; the head's other angles are kept.
void SetHeadPitchZero(drevThingRec* thing)
{
    rendVector3 angles = thing->actor.headAngles;
    angles.x = 0.0f;
    drevActor_SetHeadPitch(thing, &angles);
}

void FocusCamera(int slot, drevThingRec* thing)
{
    // A camera slot may be empty, in which case nothing is refocused.
    if (drevCameraRec* camera = drevCamera_aCameras[slot])
        drevCamera_SetFocus(camera, thing, thing);
}

// Feedback decay: tints fade by 0.4 a second, additive colours by 256 a second rounded per frame.
void DecayFeedback(float dt)
{
    // With dt = 0.05, a tint of 0.5 becomes 0.48, and the additive step is lround(12.8) = 13, so
    // 100 becomes 87. Components already at 0 are left alone, and the clamps keep them at or above
    // 0.
    stdPalEffect* e = Feedback();
    if (!e)
        return;
    float* tints[3] = {&e->tintRed, &e->tintGreen, &e->tintBlue};
    for (float* t : tints)
        if (*t != 0.0f)
            *t = platFpu_Clamp(*t - 0.4f * dt, 0.0f, 1.0f);
    int step = (int)std::lround(dt * 256.0f);
    int32_t* adds[3] = {&e->addRed, &e->addGreen, &e->addBlue};
    for (int32_t* a : adds)
        if (*a != 0)
            *a = ClampInt(*a - step, 0, 255);
}

bool StartsFallingDeath(const drevThingRec* t)
{
    // Every condition must hold: not attached, not already in a falling death, moving by physics,
    // falling faster than 3 units per second, and inside a pit-flagged sector.
    return t->attach.flags == 0 && !(t->actor.typeFlags & DREVPLAYER_TF_FALLING_DEATH) &&
           t->moveType == DREVTHING_MOVE_PHYSICS && t->physics.vel.z < kFallSpeed && t->sector &&
           (t->sector->flags & kSectorPit);
}

// The automatic save's name: "_QXAUTO_" and the level file name with the extension "qxs".
void AutoSaveName(char* out, size_t size)
{
    // Without a world the level name is empty, which gives "_QXAUTO_.qxs".
    const char* level = drevMain_pCurrentWorld ? drevMain_pCurrentWorld->fileName : "";
    const char* slash = strrchr(level, '\\');
    const char* slash2 = strrchr(level, '/');
    // The later of the last backslash and the last forward slash ends the directory part.
    // "maps/keep.lvl" gives "_QXAUTO_keep.qxs", and snprintf truncates to size.
    if (slash2 > slash)
        slash = slash2;
    if (slash)
        level = slash + 1;
    const char* dot = strrchr(level, '.');
    int stem = dot ? (int)(dot - level) : (int)strlen(level);
    snprintf(out, size, "%s%.*s.qxs", kAutoSavePrefix, stem, level);
}

void MoveToStart(drevThingRec* thing)
{
    // The hook returns a slot number, and only a slot with a world thing and a recorded spawn
    // sector is used. Otherwise the thing stays where it is.
    int n = drevGameHooks_calls.chooseSpawnPoint(thing);
    if (!IsThingSlot(n) || !drevPlayer_aPlayers[n].spawnSector)
        return;
    const drevPlayerRec& start = drevPlayer_aPlayers[n];
    // The thing leaves its sector before its position changes, and is linked into the spawn sector
    // afterwards.
    drevThing_LeaveSector(thing);
    thing->position = start.spawnFrame.pos;
    thing->orient = start.spawnFrame;
    // The position is held separately, so the copied frame's own position is zeroed.
    thing->orient.pos = rendVector3{0.0f, 0.0f, 0.0f};
    drevThing_LinkToSector(thing, start.spawnSector, 1, 0);
    if (drevCamera_pCurrent)
        drevCamera_Update(drevCamera_pCurrent);
    drevPhysics_ResetMotion(thing);
    drevWeapon_DeactivateCurMode(thing);
    // Every script hears of the new player; a network state is sent only when network output is
    // on.
    drevCog_SendToAll(DREVCOG_MSG_NEWPLAYER, kSenderThing, (int)thing->index, kSenderThing, (int)thing->index);
    if (drevNetMsg_outputMask & DREVNETMSG_OUT_NETWORK)
        drevGameHooks_calls.sendState(thing, -1, DREVNETMSG_OUT_NETWORK);
}

// The slot of the player record a player thing carries, for the script
// verbs that act on a player (goals, bin flags, weapons, scores): -1 for
// any other thing.
int CogPlayerSlot(const drevThingRec* thing)
{
    if (!thing || thing->type != DREVTHING_PLAYER || !thing->actor.player)
        return -1;
    const std::ptrdiff_t n = thing->actor.player - drevPlayer_aPlayers;
    return n >= 0 && n < DREVPLAYER_MAX ? (int)n : -1;
}

// The verbs' slots name the world's player things from now on.
void LinkCogSlots(int taken)
{
    // Installs the getter, then fills the script player slots. Slots below taken get their world
    // thing and IN_USE, all others get a null thing with IN_USE cleared, and a slot the script
    // side does not have is passed over.
    drevCogThing_calls.getPlayerSlot = CogPlayerSlot;
    for (int i = 0; i < DREVPLAYER_MAX; i++) {
        drevCogPlayerFields* slot = drevCogPlayer_GetSlot(i);
        if (!slot)
            continue;
        slot->thing = i < taken ? drevPlayer_aPlayers[i].thing : nullptr;
        slot->flags = i < taken ? (slot->flags | DREVCOG_PLAYER_IN_USE) : (slot->flags & ~DREVCOG_PLAYER_IN_USE);
    }
}

} // namespace

// Scans things up to both lastThing and numThings. The first DREVPLAYER_MAX player things in index
// order take slots 0 upward, and any further ones are ignored. A null world leaves no players.
void drevPlayer_InitFromWorld(drevWorldRec* world)
{
    int taken = 0;
    for (int i = 0; world && world->aThings && i <= world->lastThing && i < world->numThings; i++) {
        drevThingRec* thing = &world->aThings[i];
        if (thing->type != DREVTHING_PLAYER || taken >= DREVPLAYER_MAX)
            continue;
        drevPlayerRec& p = drevPlayer_aPlayers[taken++];
        p.thing = thing;
        // Every player thing starts remote; MakeLocal clears the flag on one.
        thing->flags |= kRemote;
        thing->actor.player = &p;
        p.flags |= DREVPLAYER_HAS_START;
        // The spawn frame is the thing's orientation, with the thing's position stored in its pos.
        p.spawnFrame = thing->orient;
        p.spawnFrame.pos = thing->position;
        p.spawnSector = thing->sector;
    }
    drevPlayer_numPlayers = taken;
    // Slots past the last player thing lose their thing and spawn sector, so IsThingSlot callers
    // and MoveToStart cannot reach stale ones.
    for (int i = taken; i < DREVPLAYER_MAX; i++) {
        drevPlayer_aPlayers[i].thing = nullptr;
        drevPlayer_aPlayers[i].spawnSector = nullptr;
    }
    // Runs last, so the script slots see the final table.
    LinkCogSlots(taken);
}

namespace {

void Close()
{
    // Both palette requests of the local player are freed before the pointer is dropped.
    if (drevPlayer_pLocal) {
        stdPalEffects_FreeRequest(drevPlayer_pLocal->feedbackEffect);
        stdPalEffects_FreeRequest(drevPlayer_pLocal->tintEffect);
    }
    drevPlayer_pLocal = nullptr;
    drevPlayer_pLocalThing = nullptr;
    // The level's things are freed with it: a next level without geometry takes no starts and must not find these.
    for (drevPlayerRec& p : drevPlayer_aPlayers) {
        p.thing = nullptr;
        p.spawnSector = nullptr;
    }
    // Flags, names and netIds are kept; only pointers and the count are reset.
    drevPlayer_numPlayers = 0;
}

} // namespace

// Only slots with a world thing are freed. IN_USE is cleared but CONNECTED is kept, and zeroing
// netId takes the slot out of drevPlayer_FindByNetId.
void drevPlayer_FreeSlot(int n)
{
    if (!IsThingSlot(n))
        return;
    drevPlayerRec& p = drevPlayer_aPlayers[n];
    // What the leaving machine told of its player's weapons holds no more for whoever takes the slot next.
    if ((p.flags & DREVPLAYER_IN_USE) && p.thing && drevMain_pCurrentWorld)
        drevInventory_ForgetWeapons(p.thing);
    p.flags &= ~DREVPLAYER_IN_USE;
    p.netId = 0;
    if (p.thing && drevMain_pCurrentWorld) {
        // The thing gets its template's model back and is marked vacant until drevPlayer_JoinSlot
        // clears the mark.
        if (p.thing->templateThing)
            drevThing_SetModel(p.thing, p.thing->templateThing->renderObj.model);
        p.thing->flags |= kVacant;
    }
}

namespace {

void MakeLocal(int n)
{
    if (!IsThingSlot(n))
        return;
    drevPlayerRec& p = drevPlayer_aPlayers[n];
    // The world's view and control thing both become the slot's thing, so the overlay map focuses
    // on it and drevMap_ShowsThing leaves it out.
    drevPlayer_localNum = n;
    drevPlayer_pLocal = &p;
    drevPlayer_pLocalThing = p.thing;
    if (drevMain_pCurrentWorld) {
        drevMain_pCurrentWorld->viewThing = p.thing;
        drevMain_pCurrentWorld->controlThing = p.thing;
    }
    if (p.thing)
        p.thing->flags &= ~kRemote;
    // The name comes through the profile hook, which is empty by default.
    CopyName(p.name, drevPlayer_GetProfileName());
    CopyName(p.sessionName, drevMulti_localName);
    // Every other player thing is marked remote, so exactly one thing lacks the mark after the
    // call.
    for (int i = 0; i < drevPlayer_numPlayers; i++)
        if (i != n && drevPlayer_aPlayers[i].thing)
            drevPlayer_aPlayers[i].thing->flags |= kRemote;
}

} // namespace

void drevPlayer_ResetPaletteEffects()
{
    // All effects are flushed before the two new requests. The handles are stored only when a
    // local record exists at the time of the call.
    stdPalEffects_FlushAllEffects();
    int feedback = stdPalEffects_NewRequest(1);
    int tint = stdPalEffects_NewRequest(2);
    if (drevPlayer_pLocal) {
        drevPlayer_pLocal->feedbackEffect = feedback;
        drevPlayer_pLocal->tintEffect = tint;
    }
}

namespace {

// The death animation a kill started stops when the thing comes back.
void StopDeathTrack(drevThingRec* thing)
{
    drevPuppetState* state = thing->puppetState;
    // A deathTrack of -1 means none is playing; the key stops at once and the track is reset to
    // -1.
    if (!state || state->deathTrack < 0)
        return;
    if (thing->renderObj.puppet)
        drevPuppet_StopKey(thing->renderObj.puppet, state->deathTrack, 0.0f);
    state->deathTrack = -1;
}

void Respawn(drevThingRec* thing)
{
    if (!thing || thing->type != DREVTHING_PLAYER)
        return;
    StopDeathTrack(thing);
    // A remote player in multiplayer gets only its health back here; position and the rest come
    // from its owner.
    if (IsMultiplayer() && (thing->flags & kRemote)) {
        // Its owner puts it back and tells of its state, but no message
        // carries the health its respawn gives it: without it, this
        // machine's record keeps the 0 of the death (a blow here is then
        // not heard, and scripts read a player that plays on without health).
        if (thing->templateThing)
            thing->actor.health = thing->templateThing->actor.health;
        return;
    }
    thing->actor.breathMs = 0;
    // The template's health is restored. The 0x800 physics flag is copied from the template only
    // when the template has it, and then 0x10 and 0x100 are cleared.
    if (thing->templateThing) {
        thing->actor.health = thing->templateThing->actor.health;
        if (thing->templateThing->physics.physflags & 0x800) {
            thing->physics.physflags |= 0x800;
            thing->physics.physflags &= ~(0x10u | 0x100u);
        }
    }
    SetHeadPitchZero(thing);
    bool local = thing == drevPlayer_pLocalThing;
    // Only the local thing gets the eye and chase cameras refocused, the current camera restored
    // and its feedback effect reset.
    if (local) {
        FocusCamera(DREVCAMERA_SLOT_EYE, thing);
        FocusCamera(DREVCAMERA_SLOT_CHASE, thing);
        drevCamera_RestoreCurrent();
        if (stdPalEffect* e = Feedback())
            stdPalEffects_ResetEffect(e);
    }
    thing->flags &= ~(kDead | kRemovePending);
    thing->actor.typeFlags &= ~DREVPLAYER_TF_FALLING_DEATH;
    thing->lifetimeMs = 0;
    // In multiplayer only the local thing is moved to a start; in single player the thing always
    // is.
    if (!IsMultiplayer() || local)
        MoveToStart(thing);
}

} // namespace

void drevPlayer_Tick(drevPlayerRec* player, float dt)
{
    // Runs only for the local player, and the feedback decays even when the record has no thing.
    if (!player || player != drevPlayer_pLocal)
        return;
    DecayFeedback(dt);
    drevThingRec* thing = player->thing;
    if (!thing)
        return;
    drevWeapon_PlayerTick(thing, dt);
    drevInventory_Tick(thing, dt);
    // On entering a falling death the thing is marked dead and the chase camera, when there is
    // one, becomes current.
    if (StartsFallingDeath(thing)) {
        thing->actor.typeFlags |= DREVPLAYER_TF_FALLING_DEATH;
        thing->flags |= kDead;
        if (drevCameraRec* chase = drevCamera_aCameras[DREVCAMERA_SLOT_CHASE]) {
            drevCamera_SetFocus(chase, thing, thing);
            drevCamera_SetCurrent(chase);
        }
    }
    if (thing->actor.typeFlags & DREVPLAYER_TF_FALLING_DEATH) {
        stdPalEffect* e = Feedback();
        // The screen fade drops by 0.7 a second, so a fade of 1 reaches 0 after about 1.43 s.
        // Without a feedback effect the fade counts as 0 and the thing dies on the same tick.
        float fade = e ? e->fade - 0.7f * dt : 0.0f;
        if (e)
            e->fade = fade;
        if (fade <= 0.0f)
            drevPlayer_Die(thing);
    }
}

void drevPlayer_AddDynamicTint(float red, float green, float blue)
{
    stdPalEffect* e = Feedback();
    if (!e)
        return;
    e->tintRed = platFpu_Clamp(e->tintRed + red, 0.0f, 1.0f);
    e->tintGreen = platFpu_Clamp(e->tintGreen + green, 0.0f, 1.0f);
    // Blue is capped at 0.5, red and green at 1.
    e->tintBlue = platFpu_Clamp(e->tintBlue + blue, 0.0f, 0.5f);
}

namespace {

void AddDynamicAdd(int red, int green, int blue)
{
    stdPalEffect* e = Feedback();
    if (!e)
        return;
    // The sum is formed in 64 bits before clamping to 0..255, so no delta can overflow.
    auto add = [](int32_t v, int d) { return (int32_t)std::clamp<int64_t>((int64_t)v + d, 0, 255); };
    e->addRed = add(e->addRed, red);
    e->addGreen = add(e->addGreen, green);
    e->addBlue = add(e->addBlue, blue);
}

// The default profile name is empty.
const char16_t* NoProfileName() { return u""; }

} // namespace

// These forward through drevPlayer_calls, so a replaced entry reaches every caller.
void drevPlayer_Close() { drevPlayer_calls.close(); }
void drevPlayer_MakeLocal(int playerNum) { drevPlayer_calls.makeLocal(playerNum); }
void drevPlayer_Respawn(drevThingRec* playerThing) { drevPlayer_calls.respawn(playerThing); }
void drevPlayer_AddDynamicAdd(int red, int green, int blue) { drevPlayer_calls.addDynamicAdd(red, green, blue); }
const char16_t* drevPlayer_GetProfileName() { return drevPlayer_calls.getProfileName(); }

// Needs a slot with a world thing. It sets IN_USE and CONNECTED, stores netId, clears the vacant
// mark, and returns 1; otherwise it returns 0.
int drevPlayer_JoinSlot(int n, int netId)
{
    if (!IsThingSlot(n) || !drevPlayer_aPlayers[n].thing)
        return 0;
    drevPlayerRec& p = drevPlayer_aPlayers[n];
    p.flags |= DREVPLAYER_IN_USE | DREVPLAYER_CONNECTED;
    p.netId = netId;
    p.thing->flags &= ~kVacant;
    return 1;
}

void drevPlayer_ClearSlot(int n)
{
    // Accepts any table index, even one without a thing.
    if (!IsSlot(n))
        return;
    drevPlayerRec& p = drevPlayer_aPlayers[n];
    p.team = p.kills = p.killed = p.suicides = p.score = 0;
    p.respawnMask = 0;
    p.netId = 0;
    p.name[0] = p.sessionName[0] = 0;
    // The inventory is reset only when there is both a thing and a world.
    if (p.thing && drevMain_pCurrentWorld)
        drevInventory_DeathReset(p.thing);
    if (&p == drevPlayer_pLocal)
        drevPlayer_ResetPaletteEffects();
    // The flags are cleared last, after the palette reset for the local slot.
    p.flags &= ~(DREVPLAYER_IN_USE | DREVPLAYER_CONNECTED);
}

void drevPlayer_SetSectorTint(float red, float green, float blue)
{
    drevWorldRec* world = drevMain_pCurrentWorld;
    // The tint is set only when the world views a player thing, with each component clamped to
    // 0..1.
    if (!drevPlayer_pLocal || !world || !world->viewThing || world->viewThing->type != DREVTHING_PLAYER)
        return;
    stdPalEffects_SetTint(drevPlayer_pLocal->tintEffect, platFpu_Clamp(red, 0.0f, 1.0f),
                          platFpu_Clamp(green, 0.0f, 1.0f), platFpu_Clamp(blue, 0.0f, 1.0f));
}

namespace {

void Killed(drevThingRec* thing, drevThingRec* killer)
{
    if (!thing)
        return;
    // The default for drevPlayer_Killed sets physics bits 0x11 and clears 0x900, marks the thing
    // dead, and stops its motion and weapon.
    thing->physics.physflags |= 0x11;
    thing->physics.physflags &= ~0x900u;
    thing->flags |= kDead;
    thing->actor.typeFlags &= ~DREVPLAYER_TF_CLEARED_ON_DEATH;
    drevPhysics_ResetMotion(thing);
    drevWeapon_DeactivateCurMode(thing);
    drevInventory_SendKilled(thing, killer);
    // The death is counted only in multiplayer and only for things with a player record.
    if (IsMultiplayer() && thing->actor.player)
        drevGameHooks_calls.countDeath(thing->actor.player, thing, killer);
    // Only the local player waits: at a clock of 120000 ms, respawning may follow from 123000 ms.
    if (thing == drevPlayer_pLocalThing)
        drevControl_respawnDelayEnd = drevClock.totalMs + kRespawnDelayMs;
}

} // namespace

void drevPlayer_Die(drevThingRec* thing)
{
    if (!thing)
        return;
    bool local = thing == drevPlayer_pLocalThing;
    // The local thing reports its death to the network first, as its own killer.
    if (local)
        drevGameHooks_calls.sendDeath(thing, thing, 1, -1, DREVNETMSG_OUT_NETWORK);
    // A scripted thing also gets the killed message, naming itself.
    if (thing->flags & kScripted) {
        drevInventory_SendKilled(thing, thing);
        drevCog_SendToThing(thing, thing, DREVCOG_MSG_KILLED);
    }
    drevSoundMixer_StopThing(thing);
    drevThing_DetachChildren(thing);
    SetHeadPitchZero(thing);
    // Unlike Killed, this also clears 0x10000 and does not set the dead flag.
    thing->physics.physflags |= 0x11;
    thing->physics.physflags &= ~0x10900u;
    thing->actor.typeFlags &= ~DREVPLAYER_TF_CLEARED_ON_DEATH;
    drevPhysics_ResetMotion(thing);
    drevWeapon_DeactivateCurMode(thing);
    // The thing counts as its own killer.
    if (IsMultiplayer() && thing->actor.player)
        drevGameHooks_calls.countDeath(thing->actor.player, thing, thing);
    // Only the local thing respawns or reloads here.
    if (local)
        drevPlayer_RespawnOrRestore(thing);
}

void drevPlayer_RespawnOrRestore(drevThingRec* thing)
{
    if (!thing)
        return;
    // Multiplayer and dev mode respawn in place. Otherwise the last save is requested, and when
    // that request returns 0 the level's automatic save is requested instead.
    if (IsMultiplayer() || IsDevMode()) {
        drevPlayer_Respawn(thing);
    } else if (!drevGameHooks_calls.requestLoad(drevSaveGame_lastName, 0, 0)) {
        char autoSave[DREVSAVEGAME_NAME_SIZE];
        AutoSaveName(autoSave, sizeof autoSave);
        drevGameHooks_calls.requestLoad(autoSave, 0, 0);
    }
    drevMusic_Tick(1);
    // The type and lifetime are reset on every path, including a load.
    thing->type = DREVTHING_PLAYER;
    thing->lifetimeMs = 0;
}

namespace {

int SameTeam(const drevThingRec* a, const drevThingRec* b)
{
    // Needs team mode, two distinct player things and both player records; team 0 never counts as
    // a team.
    if (!(drevMulti_modeFlags & 0x1) || !a || !b || a == b || a->type != DREVTHING_PLAYER ||
        b->type != DREVTHING_PLAYER || !a->actor.player || !b->actor.player)
        return 0;
    int ta = a->actor.player->team;
    return ta != 0 && ta == b->actor.player->team ? 1 : 0;
}

int OwnFindByName(const char16_t* name)
{
    if (!name)
        return -1;
    // Gives the first in-use slot with a case-insensitively equal name; a null name gives -1.
    for (int i = 0; i < drevPlayer_numPlayers && i < DREVPLAYER_MAX; i++)
        if ((drevPlayer_aPlayers[i].flags & DREVPLAYER_IN_USE) && SameName(drevPlayer_aPlayers[i].name, name))
            return i;
    return -1;
}

} // namespace

int drevPlayer_FindByName(const char16_t* name) { return drevPlayer_calls.findByName(name); }

namespace {

int OwnGetSlotInfo(int playerNum, const char16_t** name, uint32_t* flags, int* netId)
{
    // Succeeds for any slot below numPlayers, in use or not. Any out pointer may be null.
    if (playerNum < 0 || playerNum >= drevPlayer_numPlayers || playerNum >= DREVPLAYER_MAX)
        return 0;
    const drevPlayerRec& p = drevPlayer_aPlayers[playerNum];
    if (name)
        *name = p.name;
    if (flags)
        *flags = p.flags;
    if (netId)
        *netId = p.netId;
    return 1;
}

} // namespace

int drevPlayer_GetSlotInfo(int playerNum, const char16_t** name, uint32_t* flags, int* netId)
{
    return drevPlayer_calls.getSlotInfo(playerNum, name, flags, netId);
}

int drevPlayer_FindByNetId(int netId)
{
    // netId 0 marks no id, since FreeSlot and ClearSlot write it, so it never matches. IN_USE is
    // not checked.
    if (netId == 0)
        return -1;
    for (int i = 0; i < drevPlayer_numPlayers && i < DREVPLAYER_MAX; i++)
        if (drevPlayer_aPlayers[i].netId == netId)
            return i;
    return -1;
}

int drevPlayer_GetPlayerNum(const drevThingRec* thing)
{
    if (!thing || thing->type != DREVTHING_PLAYER)
        return -1;
    // In single player every player thing is slot 0.
    if (!IsMultiplayer())
        return 0;
    for (int i = 0; i < drevPlayer_numPlayers && i < DREVPLAYER_MAX; i++)
        if ((drevPlayer_aPlayers[i].flags & DREVPLAYER_IN_USE) && drevPlayer_aPlayers[i].thing == thing)
            return i;
    return -1;
}

int drevPlayer_GetNetId(const drevThingRec* thing)
{
    int playerNum = drevPlayer_GetPlayerNum(thing);
    // In single player this is slot 0's netId.
    return playerNum < 0 ? -1 : drevPlayer_aPlayers[playerNum].netId;
}

void drevPlayer_Killed(drevThingRec* playerThing, drevThingRec* killer)
{
    drevPlayer_calls.killed(playerThing, killer);
}
int drevPlayer_SameTeam(const drevThingRec* a, const drevThingRec* b) { return drevPlayer_calls.sameTeam(a, b); }

// Each entry is this file's own; drevPlayer_calls starts as a copy of this table.
constexpr drevPlayerCalls drevPlayer_defaultCalls = {
    .close = Close,
    .makeLocal = MakeLocal,
    .respawn = Respawn,
    .addDynamicAdd = AddDynamicAdd,
    .getProfileName = NoProfileName,
    .killed = Killed,
    .sameTeam = SameTeam,
    .getSlotInfo = OwnGetSlotInfo,
    .findByName = OwnFindByName,
};
drevPlayerCalls drevPlayer_calls = drevPlayer_defaultCalls;

int drevPlayer_FindByThingIndex(int thingIndex)
{
    // In single player any index gives slot 0.
    if (!IsMultiplayer())
        return 0;
    for (int i = 0; i < drevPlayer_numPlayers && i < DREVPLAYER_MAX; i++) {
        const drevPlayerRec& p = drevPlayer_aPlayers[i];
        if ((p.flags & DREVPLAYER_IN_USE) && p.thing && (int)p.thing->index == thingIndex)
            return i;
    }
    return -1;
}

namespace {

// Between levels the local record is forgotten, but the multiplayer screens
// still read and write a character's bins (its rank decides whether a game
// admits it): they use the slot the last level made local.
drevBinState* LocalBin(int bin)
{
    // An out-of-range bin gives null. The current local record wins over the remembered slot
    // number.
    if (bin < 0 || bin >= DREVINVENTORY_NUM_BINS)
        return nullptr;
    if (drevPlayer_pLocal)
        return &drevPlayer_pLocal->aBins[bin];
    if (!IsSlot(drevPlayer_localNum))
        return nullptr;
    return &drevPlayer_aPlayers[drevPlayer_localNum].aBins[bin];
}

} // namespace

float drevPlayer_GetLocalBin(int bin)
{
    drevBinState* s = LocalBin(bin);
    // With no bin available the amount reads as 0, and the setters below do nothing.
    return s ? s->amount : 0.0f;
}

void drevPlayer_SetLocalBin(int bin, float amount)
{
    if (drevBinState* s = LocalBin(bin))
        s->amount = amount;
}

void drevPlayer_SetLocalBinAssigned(int bin, int bOn)
{
    if (drevBinState* s = LocalBin(bin)) {
        if (bOn)
            s->flags |= DREVBINSTATE_ASSIGNED;
        else
            s->flags &= ~DREVBINSTATE_ASSIGNED;
    }
}
