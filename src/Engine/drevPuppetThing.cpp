// The puppet state of a thing: choosing and playing its submodes, its tick
// and the default marker callback.
#include "Engine/drevPuppet.h"

#include <cmath>

#include "Engine/drevCollide.h"
#include "Engine/drevGameHooks.h"
#include "Engine/drevSoundClass.h"
#include "Engine/drevState.h"
#include "Platform/platRandom.h"
#include "Render/rendModel.h"
#include "Render/rendPuppet.h"
#include "Render/rendThing.h"
#include "Render/rendVector.h"
#include "World/drevSector.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

namespace {

constexpr uint32_t kDebugNoPuppets = 0x2;
constexpr uint32_t kActorAlwaysInWater = 0x40000000;
constexpr uint32_t kActorFallingSound = 0x10000;
constexpr uint32_t kPhysCrouch = 0x210000;
constexpr uint32_t kPhysOnWaterSurface = 0x100000;
constexpr uint32_t kPhysOnGround = 0x2000;
constexpr float kFadeSecs = 0.1f;
constexpr int kSoundFalling = 54;
constexpr uint32_t kFidgetMs = 30000;
constexpr float kWalkFramesPerUnit = 280.0f;

// Every per-thing call reads the state through this. It is null when the thing was never given a
// state or its allocation failed.
drevPuppetState* drevPuppet_State(const drevThingRec* thing) { return thing->puppetState; }

bool drevPuppet_InWater(const drevThingRec* thing)
{
    // True for an actor or player with the always-in-water type flag, or for any thing whose
    // sector is underwater. A thing with no sector and without that flag counts as dry.
    const bool actor = thing->type == DREVTHING_ACTOR || thing->type == DREVTHING_PLAYER;
    return (actor && (thing->actor.typeFlags & kActorAlwaysInWater)) ||
           (thing->sector && (thing->sector->flags & DREVSECTOR_UNDERWATER));
}

bool drevPuppet_IsActor(const drevThingRec* thing)
{
    return thing->type == DREVTHING_ACTOR || thing->type == DREVTHING_PLAYER;
}

// Stops the fidget at once, without a fade, and forgets its track. Nothing is stopped when no
// fidget is playing.
void drevPuppet_StopFidget(drevThingRec* thing, drevPuppetState* s)
{
    if (s->fidgetTrack >= 0)
        drevPuppet_StopKey(thing->renderObj.puppet, s->fidgetTrack, 0.0f);
    s->fidgetTrack = -1;
}

// Plays the class entry for the submode in the thing's current mode row and returns PlayKey's
// track. It returns -1 when the thing has no class or state, when the submode is outside 0..44, or
// when the entry has no keyframe.
int drevPuppet_DoPlayMode(drevThingRec* thing, int submode, void* callback)
{
    drevPuppetState* s = drevPuppet_State(thing);
    if (!thing->puppetClass || !s || submode < 0 || submode >= DREVPUPPET_NUM_SUBMODES)
        return -1;
    const drevPuppetSubmode& e = thing->puppetClass->modes[s->modeRow][submode];
    if (!e.keyframe)
        return -1;
    // Any submode other than the two fidgets cancels a running fidget and restarts the idle count.
    // This stops a fidget from overlapping a deliberately played mode.
    if (submode != DREVPUPPET_FIDGET && submode != DREVPUPPET_FIDGET2) {
        s->fidgetMs = drevClock.totalMs;
        drevPuppet_StopFidget(thing, s);
    }
    return drevPuppet_PlayKey(thing->renderObj.puppet, e.keyframe, e.lowPriority, e.highPriority, e.flags,
                              (drevPuppet_MarkerFn)callback);
}

} // namespace

// If the allocation fails, the class is dropped as well. Every later puppet call then finds no
// class and does nothing for this thing.
void drevPuppet_New(drevThingRec* thing)
{
    drevPuppetState* s = (drevPuppetState*)drevWorld_AllocArray(1, sizeof(drevPuppetState));
    thing->puppetState = s;
    if (!s) {
        thing->puppetClass = nullptr;
        return;
    }
    s->water = drevPuppet_InWater(thing) ? 1 : 0;
    // Row 0 on land and row 3 in water. The armed offset is not added here; it only takes effect
    // after SetArmedMode.
    s->modeRow = 3 * s->water;
    // A track of -1 means no track is held, which StopFidget, SetSubmode and DoTick all test
    // before using it.
    s->mainTrack = s->spareTrack = s->fidgetTrack = s->deathTrack = -1;
}

void drevPuppet_Free(drevThingRec* thing)
{
    if (thing->puppetState)
        drevWorld_FreeBlock(thing->puppetState);
    thing->puppetState = nullptr;
}

void drevPuppet_SetWaterMode(drevThingRec* thing, int water)
{
    drevPuppetState* s = drevPuppet_State(thing);
    if (!thing->puppetClass || !s || s->water == water)
        return;
    s->water = water;
    // The row is armedMode plus 3 for water, so armed mode 2 in water gives row 5, the last of the
    // 6 rows.
    s->modeRow = s->armedMode + 3 * water;
}

namespace {

void drevPuppet_Fidget(drevThingRec* thing, drevPuppetState* s)
{
    // A fidget may start only while no fidget plays, the thing stands, and more than kFidgetMs
    // have passed since the count last restarted.
    if (s->fidgetTrack >= 0 || s->submode != DREVPUPPET_STAND || drevClock.totalMs - s->fidgetMs <= kFidgetMs)
        return;
    // Scales the random value by about 1/32767. Below 0.3 plays the first fidget, 0.3 up to 0.6
    // plays the second, and anything else plays nothing, so the chance is tried again on the next
    // tick.
    const float x = (float)platRandom_Rand() * 0.00003051851f;
    const drevPuppetSubmode* row = thing->puppetClass->modes[s->modeRow];
    if (x < 0.3f) {
        const drevPuppetSubmode& e = row[DREVPUPPET_FIDGET];
        s->fidgetTrack = drevPuppet_PlayKey(thing->renderObj.puppet, e.keyframe, e.lowPriority, e.highPriority,
                                            e.flags, nullptr);
        // Only the first fidget restarts the count. After the second one ends (marker 0 clears the
        // track), the time condition is already met again.
        s->fidgetMs = drevClock.totalMs;
    } else if (x < 0.6f) {
        const drevPuppetSubmode& e = row[DREVPUPPET_FIDGET2];
        s->fidgetTrack = drevPuppet_PlayKey(thing->renderObj.puppet, e.keyframe, e.lowPriority, e.highPriority,
                                            e.flags, nullptr);
    }
}

bool drevPuppet_HasActiveTrack(const rendPuppet* puppet)
{
    // True when any of the puppet's tracks is marked in use.
    for (const rendPuppetTrack& t : puppet->aTracks)
        if (t.flags & RENDPUPPET_TRACK_IN_USE)
            return true;
    return false;
}

// A path thing follows its keyframe's root: the pose is built around the
// thing, the thing moves (with collision) to where the root node stands from
// the spot where the key started, and the pose is hung on the thing where
// it ended up.
void drevPuppet_RootMotion(drevThingRec* thing)
{
    rendThing& r = thing->renderObj;
    if (r.type != RENDTHING_MODEL || !r.model || r.model->numNodes <= 0 || !r.aNodeMatrices)
        return;
    // The pose is built with the thing's orientation position at zero, so node 0's position comes
    // out as the root offset from the thing. The zeroed position is not restored. Frozen is
    // lowered only around the build and is left raised afterwards.
    thing->orient.pos = {0.0f, 0.0f, 0.0f};
    r.frozen = 0;
    rendPuppet_BuildNodeMatrices(&r, &thing->orient);
    r.frozen = 1;
    const rendVector3 root = r.aNodeMatrices[0].pos;
    const rendVector3& anchor = thing->path.savedOrient.pos;
    // This is the move that puts the thing where the root stands relative to the key's starting
    // spot. For example, anchor (10,0,0), root (2,0,0) and position (11,0,0) give d = (1,0,0) and
    // a move of length 1.
    const rendVector3 d = {anchor.x + root.x - thing->position.x, anchor.y + root.y - thing->position.y,
                           anchor.z + root.z - thing->position.z};
    // A zero offset skips the move, so Normalize never receives a zero vector.
    if (d.x != 0.0f || d.y != 0.0f || d.z != 0.0f) {
        rendVector3 dir;
        const float length = rendVector_Normalize3(&dir, &d);
        drevCollide_MoveThing(thing, &dir, length, 0);
    }
    // The nodes were built around the origin. Adding position minus root puts node 0 exactly at
    // the thing's final position, wherever the collision let the thing stop.
    const rendVector3 shift = {thing->position.x - root.x, thing->position.y - root.y, thing->position.z - root.z};
    for (int k = 0; k < r.model->numNodes; k++) {
        r.aNodeMatrices[k].pos.x += shift.x;
        r.aNodeMatrices[k].pos.y += shift.y;
        r.aNodeMatrices[k].pos.z += shift.z;
    }
}

void drevPuppet_DoTick(drevThingRec* thing, float frameSecs)
{
    drevPuppetState* s = drevPuppet_State(thing);
    rendPuppet* puppet = thing->renderObj.puppet;
    // The debug bit turns off every puppet. The renderer's puppet is not updated either, so poses
    // hold still.
    if (!thing->puppetClass || !s || !puppet || (drevGameState[DREVGAME_DEBUG] & kDebugNoPuppets))
        return;
    if (thing->moveType == DREVTHING_MOVE_PHYSICS) {
        // ChooseSubmode returns a speed along the chosen axis (or a turn rate); multiplying by
        // frameSecs gives this tick's distance.
        const float moved = drevPuppet_ChooseSubmode(thing) * frameSecs;
        // Only by-distance entries are driven this way. The absolute value makes walking backwards
        // advance the track forwards too; for example, a speed of -0.5 over 0.02 s advances it by
        // 2.8.
        if (s->current && (s->current->flags & DREVPUPPET_BY_DISTANCE) && s->mainTrack >= 0)
            rendPuppet_AdvanceTrack(puppet, s->mainTrack, fabsf(moved) * kWalkFramesPerUnit);
        drevPuppet_Fidget(thing, s);
    }
    // The update runs after the distance advance, so the advance is shown on this frame.
    rendPuppet_Update(puppet, frameSecs);
    // Only path things get root motion; every other kind of thing is done here.
    if (thing->moveType != DREVTHING_MOVE_PATH)
        return;
    if (drevPuppet_HasActiveTrack(puppet))
        drevPuppet_RootMotion(thing);
    else
        // The last pose of a finished key would otherwise stay where the key
        // left it while the thing moves on.
        thing->renderObj.frozen = 0;
}

int drevPuppet_StepKind(int markerType)
{
    // Maps footstep marker types 1, 2, 8 and 9 to step kinds 0..3. StepMode adds the kind to a
    // base mode, and every other marker type gives -1.
    switch (markerType) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 8:
        return 2;
    case 9:
        return 3;
    default:
        return -1;
    }
}

// The sound-class mode of a footstep on what the thing stands on.
int drevPuppet_StepMode(const drevThingRec* thing, int k)
{
    // On a thing's face, the parent's land flags choose base 10 or 22, otherwise base 6. Step kind
    // 2 on a plain parent gives mode 8.
    if (thing->attach.flags & DREVTHING_ATTACH_FACE) {
        const drevThingRec* parent = thing->attach.parent;
        if (parent && (parent->flags & DREVTHING_LAND_KIND_1))
            return 10 + k;
        if (parent && (parent->flags & DREVTHING_LAND_KIND_2))
            return 22 + k;
        return 6 + k;
    }
    const drevSurfaceRec* surface = thing->attach.surface;
    const uint32_t f = surface ? surface->flags : 0;
    // The first matching surface bit wins, in the order 0x10000, 0x20000, 0x40000, 0x80000. A
    // thing with no surface uses base 6.
    if (f & 0x10000)
        return 10 + k;
    if (f & 0x20000)
        return 14 + k;
    if (f & 0x40000)
        return 18 + k;
    if (f & 0x80000)
        return 22 + k;
    // A surface marked only as deep water has no footsteps of its own: it
    // sounds like the hard floor rather than like entering water.
    return 6 + k;
}

float drevPuppet_TrackWeight(const drevThingRec* thing, int track)
{
    const rendPuppet* p = thing->renderObj.puppet;
    // An invalid track or a missing puppet gives weight 0, so every sound that MarkerCallback
    // gates on weight stays silent.
    return (p && track >= 0 && track < RENDPUPPET_MAX_TRACKS) ? p->aTracks[track].weight : 0.0f;
}

void drevPuppet_PlaySound(drevThingRec* thing, int mode)
{
    if (thing->soundClass)
        drevSoundClass_PlayModeRandom(thing, mode);
}

// The model node a joint slot of the thing's puppet class names, -1 for none.
int drevPuppet_DoGetJointNode(const drevThingRec* thing, int joint)
{
    // A null thing, a thing with no class, or a joint outside 0..9 gives -1 rather than reading
    // the table.
    if (!thing || !thing->puppetClass || joint < 0 || joint >= DREVPUPPET_NUM_JOINTS)
        return -1;
    return thing->puppetClass->joints[joint];
}

} // namespace

// The class loader the table starts with (drevPuppet.cpp).
drevPuppetClass* drevPuppet_DoLoadClass(const char* fileName);

// The entries tests restore. drevPuppet_calls starts as a copy of this table.
constexpr drevPuppetCalls drevPuppet_defaultCalls = {
    .loadClass = drevPuppet_DoLoadClass,
    .playMode = drevPuppet_DoPlayMode,
    .tick = drevPuppet_DoTick,
    .getJointNode = drevPuppet_DoGetJointNode,
};
drevPuppetCalls drevPuppet_calls = drevPuppet_defaultCalls;

// Each public call goes through the mutable table, so a replaced entry takes effect on the next
// call.
drevPuppetClass* drevPuppet_LoadClass(const char* fileName) { return drevPuppet_calls.loadClass(fileName); }
int drevPuppet_PlayMode(drevThingRec* thing, int submode, void* markerCallback)
{
    return drevPuppet_calls.playMode(thing, submode, markerCallback);
}
void drevPuppet_Tick(drevThingRec* thing, float frameSecs) { drevPuppet_calls.tick(thing, frameSecs); }
int drevPuppet_GetJointNode(const drevThingRec* thing, int joint)
{
    return drevPuppet_calls.getJointNode(thing, joint);
}

void drevPuppet_Reset(drevThingRec* thing)
{
    drevPuppetState* s = drevPuppet_State(thing);
    if (!s)
        return;
    // Every track of the puppet stops, not only the ones the state holds. The stop goes straight
    // through rendPuppet without a fade.
    if (rendPuppet* p = thing->renderObj.puppet)
        for (int i = 0; i < RENDPUPPET_MAX_TRACKS; i++)
            rendPuppet_StopTrack(p, i);
    // With current cleared, the next ChooseSubmode always reaches SetSubmode and starts a fresh
    // main track.
    s->current = nullptr;
    s->mainTrack = s->spareTrack = s->fidgetTrack = s->deathTrack = -1;
}

void drevPuppet_SetArmedMode(drevThingRec* thing, int armed)
{
    drevPuppetState* s = drevPuppet_State(thing);
    // Armed modes outside 0..2 are ignored, which keeps modeRow within the 6 rows.
    if (!thing->puppetClass || !s || armed < 0 || armed > 2)
        return;
    s->armedMode = armed;
    s->modeRow = armed + 3 * s->water;
}

float drevPuppet_ChooseSubmode(drevThingRec* thing)
{
    drevPuppetState* s = drevPuppet_State(thing);
    if (!thing->puppetClass || !s)
        return 0.0f;
    int a = 0;
    float r = 0.0f, f = 0.0f;
    const rendVector3& vel = thing->physics.vel;
    // With no sector or no velocity, the axis stays 0 and the speed stays 0, so the stand or turn
    // branch is taken.
    if (thing->sector && (vel.x != 0.0f || vel.y != 0.0f || vel.z != 0.0f)) {
        rendVector3 v;
        // v is the velocity in the thing's own frame: v.x drives strafing and v.y drives walking.
        rendMatrix_InverseRotateVector(&v, &vel, &thing->orient);
        if (thing->attach.flags || (thing->physics.physflags & kPhysOnGround) ||
            (thing->sector->flags & DREVSECTOR_UNDERWATER)) {
            // On ground, attached, or in an underwater sector, the dominant horizontal axis wins.
            // For example, v = (0.1, 0.4) gives axis 1 and r = 0.4.
            a = fabsf(v.y) > fabsf(v.x) ? 1 : 0;
            r = a ? v.y : v.x;
        } else {
            // In the air, axis 2 uses the world vertical speed. f still holds the forward speed,
            // which separates a leap from plain rising.
            a = 2;
            r = vel.z;
        }
        f = v.y;
    }
    int submode = DREVPUPPET_STAND;
    float threshold = 0.5f;
    bool decided = false;
    // The water row is switched before the entry is looked up, so this tick already plays from the
    // right row. Crouching is only considered on land.
    if (drevPuppet_InWater(thing)) {
        if (!s->water) {
            s->water = 1;
            s->modeRow = s->armedMode + 3;
        }
    } else {
        // This threshold splits walk from run. On land a player at forward speed 0.7 walks, while
        // any other thing at that speed runs.
        threshold = thing->type == DREVTHING_PLAYER ? 1.0f : 0.5f;
        if (s->water) {
            s->water = 0;
            s->modeRow = s->armedMode;
        }
        if (thing->moveType == DREVTHING_MOVE_PHYSICS && thing->attach.flags &&
            (thing->physics.physflags & kPhysCrouch)) {
            submode = (a == 1 && r < 0.0f) ? DREVPUPPET_CROUCHBACK : DREVPUPPET_CROUCHFORWARD;
            decided = true;
        }
    }
    float result = r;
    // Speeds of 0.02 or less count as standing still. Falling faster than 3 units per second picks
    // FALL instead of DROP.
    if (!decided && fabsf(r) > 0.02f) {
        if (a == 0)
            submode = r > 0.0f ? DREVPUPPET_STRAFERIGHT : DREVPUPPET_STRAFELEFT;
        else if (a == 1)
            submode = r < 0.0f ? DREVPUPPET_WALKBACK : (r < threshold ? DREVPUPPET_WALK : DREVPUPPET_RUN);
        else if (r > 0.0f)
            submode = f > 0.02f ? DREVPUPPET_LEAP : DREVPUPPET_RISING;
        else
            submode = r > -3.0f ? DREVPUPPET_DROP : DREVPUPPET_FALL;
    } else if (!decided) {
        if (thing->controlType == DREVTHING_CONTROL_AI && thing->aiActor) {
            // The AI turns its actors on the spot without angular velocity:
            // its block says when.
            const auto isTurning = drevThing_ControlCalls(DREVTHING_CONTROL_AI)->isTurning;
            submode = isTurning && isTurning(thing) ? DREVPUPPET_TURNLEFT : DREVPUPPET_STAND;
            // A fixed 0.2 is returned, so a turning or standing AI actor on a by-distance entry
            // still advances its track.
            result = 0.2f;
        } else {
            const float t = thing->physics.angvel.y * 0.0002f;
            // Turns are only re-chosen on every fourth frame, staggered by thing index. On the
            // other frames the submode and track are left untouched. For example, angvel.y = 100
            // gives t = 0.02 and TURNRIGHT.
            if (((uint32_t)thing->index + drevMain_frameCount) % 4 != 0)
                return t;
            submode = t < -0.01f ? DREVPUPPET_TURNLEFT : (t > 0.01f ? DREVPUPPET_TURNRIGHT : DREVPUPPET_STAND);
            result = t;
        }
    }
    // The submode is stored even when the entry does not change, which is what Fidget checks.
    s->submode = submode;
    drevPuppetSubmode* entry = &thing->puppetClass->modes[s->modeRow][submode];
    // An unchanged entry changes neither sound nor tracks.
    if (entry == s->current)
        return result;
    if (drevPuppet_IsActor(thing)) {
        // The falling sound starts once when a living actor enters FALL. It stops on the first
        // other submode, and the type flag records that it is playing.
        if (submode == DREVPUPPET_FALL && !(thing->flags & DREVTHING_DEAD) &&
            !(thing->actor.typeFlags & kActorFallingSound)) {
            drevSoundClass_PlayModeFirst(thing, kSoundFalling);
            thing->actor.typeFlags |= kActorFallingSound;
        } else if (submode != DREVPUPPET_FALL && (thing->actor.typeFlags & kActorFallingSound)) {
            drevSoundClass_StopMode(thing, kSoundFalling);
            thing->actor.typeFlags &= ~kActorFallingSound;
        }
    }
    drevPuppet_SetSubmode(thing, entry);
    return result;
}

void drevPuppet_SetSubmode(drevThingRec* thing, drevPuppetSubmode* entry)
{
    drevPuppetState* s = drevPuppet_State(thing);
    rendPuppet* puppet = thing->renderObj.puppet;
    if (!puppet || !thing->puppetClass || !s)
        return;
    // The track only restarts when the keyframe changes. Swapping between entries that share a
    // keyframe only moves current, so the playing track keeps the flags and priorities it was
    // started with.
    if (!s->current || s->current->keyframe != entry->keyframe) {
        s->fidgetMs = drevClock.totalMs;
        drevPuppet_StopFidget(thing, s);
        // The old main track fades over kFadeSecs, and only while it still holds a keyframe.
        if (s->mainTrack >= 0 && puppet->aTracks[s->mainTrack].keyframe)
            drevPuppet_StopKey(puppet, s->mainTrack, kFadeSecs);
        s->mainTrack = -1;
        // An entry without a keyframe leaves mainTrack at -1, so DoTick stops advancing by
        // distance.
        if (entry->keyframe)
            s->mainTrack = drevPuppet_PlayKey(puppet, entry->keyframe, entry->lowPriority, entry->highPriority,
                                              entry->flags, nullptr);
    }
    s->current = entry;
}

namespace {

// The animation's attack marker completes the attack the AI left pending
// when it started the animation.
void drevPuppet_CompleteAttack(drevThingRec* thing, int markerType)
{
    const auto attackMarker = drevThing_ControlCalls(DREVTHING_CONTROL_AI)->attackMarker;
    // Only an AI-controlled thing with an AI actor and a registered hook passes the marker on.
    if (thing->controlType == DREVTHING_CONTROL_AI && thing->aiActor && attackMarker)
        attackMarker(thing, markerType);
}

} // namespace

void drevPuppet_MarkerCallback(void* owner, int track, int markerType)
{
    drevThingRec* thing = (drevThingRec*)owner;
    // Marker types above 16 are ignored. Footstep markers are handled first and return before the
    // switch.
    if (!thing || markerType > 16)
        return;
    drevPuppetState* s = drevPuppet_State(thing);
    const float weight = drevPuppet_TrackWeight(thing, track);
    const bool surfaceSwim = (thing->physics.physflags & kPhysOnWaterSurface) != 0;
    const int step = drevPuppet_StepKind(markerType);
    if (step >= 0) {
        // A footstep sounds only from a track weighted at least 0.5, on a living thing that is not
        // a corpse, is attached and has a sound class.
        if (weight >= 0.5f && !(thing->flags & DREVTHING_DEAD) && thing->type != DREVTHING_CORPSE &&
            thing->attach.flags && thing->soundClass)
            drevPuppet_PlaySound(thing, drevPuppet_StepMode(thing, step));
        return;
    }
    switch (markerType) {
    case 0:
        // The end marker clears the fidget only when it comes from the fidget's own track, so
        // Fidget may start another.
        if (s && s->fidgetTrack == track)
            s->fidgetTrack = -1;
        break;
    case 4:
        // Markers 4 and 5 set and clear hookWord bit 0x2; marker 14 sets bit 0x40 and nothing here
        // clears it.
        thing->hookWord |= 0x2;
        break;
    case 5:
        thing->hookWord &= ~0x2;
        break;
    case 6:
    case 7:
    case 13:
        if (weight >= 0.5f) {
            // At the water surface, marker 6 plays mode 30, marker 13 plays 31 and marker 7 plays
            // 32. Elsewhere each plays 3 higher: 33, 34 and 35.
            const int surfaceMode = markerType == 6 ? 30 : (markerType == 7 ? 32 : 31);
            drevPuppet_PlaySound(thing, surfaceSwim ? surfaceMode : surfaceMode + 3);
        }
        break;
    case 10:
        if (weight >= 0.5f && thing->attach.flags)
            drevPuppet_PlaySound(thing, 55);
        break;
    case 14:
        thing->hookWord |= 0x40;
        break;
    case 3:
    case 15:
    case 16:
        drevPuppet_CompleteAttack(thing, markerType);
        break;
    case 11:
    case 12:
        if (thing->attach.flags) {
            // Marker 11 jumps with strength 1 and marker 12 with strength 2, only while attached.
            // The AI is told after the jump hook has run.
            drevGameHooks_calls.jump(thing, markerType == 11 ? 1.0f : 2.0f);
            const auto jumped = drevThing_ControlCalls(DREVTHING_CONTROL_AI)->jumped;
            if (thing->controlType == DREVTHING_CONTROL_AI && thing->aiActor && jumped)
                jumped(thing);
        }
        break;
    default:
        break;
    }
}
