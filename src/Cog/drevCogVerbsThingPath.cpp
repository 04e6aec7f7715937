// Thing verbs that drive path things along their frames and wait for them,
// play and stop keyframes and puppet submodes, change models, joints and
// lights, and read and set the render modes of a thing.
#include <cstdio>

#include "Cog/drevCogInterp.h"
#include "Cog/drevCogVerbsThing.h"
#include "Engine/drevAnim.h"
#include "Engine/drevPathMove.h"
#include "Engine/drevPuppet.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevPlayer.h"
#include "Net/drevNetMsg.h"
#include "Net/drevNetThing.h"
#include "Render/rendMatrix.h"
#include "Render/rendModel.h"
#include "Render/rendPuppet.h"
#include "World/drevThing.h"

namespace {

// Target passed to every network send in this file, instead of the number of one machine.
constexpr int kToEverybody = -1;
// Mode passed to GoToFrame and sent unchanged in the path-move message, so it must agree with what
// receivers expect.
constexpr int kPathMoveTo = 0;
constexpr int kPathSkipTo = 1;
// Script speeds are scaled down before they reach path movement: a script speed of 8 becomes 0.8.
constexpr float kScriptSpeedScale = 0.1f;
// Used when the scaled speed is exactly zero, so a path move never runs at speed zero.
constexpr float kSpeedForZero = 0.5f;
// Armed modes 0 to 2 are accepted; others are ignored.
constexpr int kMaxArmedMode = 2;

drevThingRec* PopThing(drevCogRec* cog) { return drevCogInterp_PopThing(cog); }

// The frame of a path thing, refused (null) when the thing is not one or
// the number, taken without sign, is past its frames.
const drevPathFrame* PathFrame(const drevThingRec* thing, int32_t frame)
{
    // The cast to unsigned makes a negative frame huge, so one compare rejects it: -1 fails
    // against any frame count.
    if (!drevCogVerbsThing_IsPath(thing) || !thing->path.aFrames || (uint32_t)frame >= thing->path.numFrames)
        return nullptr;
    return &thing->path.aFrames[frame];
}

// ---- Path frames ---------------------------------------------------------------------

void GoToFrame(drevCogRec* cog, int mode)
{
    // Script order is thing, frame, speed, so the values come off in reverse.
    float speed = drevCogInterp_PopFlex(cog);
    int32_t frame = drevCogInterp_PopInt(cog);
    drevThingRec* thing = PopThing(cog);
    if (!PathFrame(thing, frame))
        return;
    // A script speed of 0 becomes 0.5. A script speed of 5 becomes 0.5 too, after scaling.
    float pathSpeed = speed * kScriptSpeedScale;
    if (pathSpeed == 0.0f)
        pathSpeed = kSpeedForZero;
    if (mode == kPathMoveTo)
        drevPathMove_MoveToFrame(thing, frame, pathSpeed);
    else
        drevPathMove_SkipToFrame(thing, frame, pathSpeed);
    // The message carries the same frame, scaled speed and mode, so other machines repeat the same
    // move.
    if (drevCogVerbs_MaySync(cog))
        drevNetThing_SendPathMove(thing, frame, pathSpeed, mode, kToEverybody, DREVNETMSG_OUT_NETWORK);
}

void MoveToFrame(drevCogRec* cog) { GoToFrame(cog, kPathMoveTo); }
void SkipToFrame(drevCogRec* cog) { GoToFrame(cog, kPathSkipTo); }

void JumpToFrame(drevCogRec* cog)
{
    drevSectorRec* sector = drevCogInterp_PopSector(cog);
    int32_t frame = drevCogInterp_PopInt(cog);
    drevThingRec* thing = PopThing(cog);
    const drevPathFrame* to = PathFrame(thing, frame);
    if (!to || !sector)
        return;
    // The thing leaves its old sector only when it differs from the target, so a thing already in
    // the target stays linked and is not relinked below.
    if (thing->sector && thing->sector != sector)
        drevThing_LeaveSector(thing);
    if (thing->attach.flags)
        drevThing_Detach(thing);
    // The orientation is rebuilt from the frame's angles before the position is set. The jump is
    // instant and sends no network message.
    rendMatrix_BuildRotate(&thing->orient, &to->angles);
    thing->position = to->pos;
    if (!thing->sector)
        drevThing_LinkToSector(thing, sector, 0, 0);
}

void RotatePivot(drevCogRec* cog)
{
    float seconds = drevCogInterp_PopFlex(cog);
    int32_t frame = drevCogInterp_PopInt(cog);
    drevThingRec* thing = PopThing(cog);
    const drevPathFrame* pivot = PathFrame(thing, frame);
    if (!pivot)
        return;
    // Zero seconds becomes one. A negative time reverses the rotation: -2 turns the frame's angles
    // the other way over 2 seconds.
    if (seconds == 0.0f)
        seconds = 1.0f;
    rendVector3 angles = pivot->angles;
    if (seconds < 0.0f) {
        rendVector_Neg3InPlace(&angles);
        seconds = -seconds;
    }
    drevPathMove_RotatePivot(thing, &pivot->pos, &angles, seconds);
}

void Rotate(drevCogRec* cog)
{
    rendVector3 speeds;
    drevCogVerbs_PopVec(cog, &speeds);
    drevThingRec* thing = PopThing(cog);
    // Only path things rotate; the vector is popped either way.
    if (drevCogVerbsThing_IsPath(thing))
        drevPathMove_Rotate(thing, &speeds);
}

void WaitForStop(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    // A path thing that is neither moving nor rotating returns at once, and the cog does not wait.
    if (!drevCogVerbsThing_IsPath(thing) || !(thing->path.pathFlags & (DREVPATH_MOVING | DREVPATH_ROTATING)))
        return;
    // The cog is put in the waiting state with the thing's index as what it waits on.
    cog->runState = DREVCOG_WAITING;
    cog->waitArg = (uint32_t)thing->index;
    if (cog->flags & DREVCOG_FLAG_TRACE) {
        char text[96];
        // snprintf cuts the text to the 96-byte buffer, so a long cog name only shortens the trace
        // line.
        snprintf(text, sizeof text, "Cog %s: Waiting for stop on object %d.\n", cog->name, (int)thing->index);
        drevConsole_Print(text);
    }
}

void GetCurFrame(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    // 0 is pushed for a non-path thing, the same value as frame 0.
    drevCogInterp_PushInt(cog, drevCogVerbsThing_IsPath(thing) ? thing->path.curFrame : 0);
}

void GetGoalFrame(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    drevCogInterp_PushInt(cog, drevCogVerbsThing_IsPath(thing) ? thing->path.goalFrame : 0);
}

void PathMovePause(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    // Pushes the thing's index when the pause succeeds, else -1.
    drevCogInterp_PushInt(cog, thing && drevPathMove_Pause(thing) ? thing->index : -1);
}

void PathMoveResume(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    drevCogInterp_PushInt(cog, thing && drevPathMove_Resume(thing) ? thing->index : -1);
}

// ---- Keyframes and submodes -------------------------------------------------------------

// The local player's thing plays nothing once it is dead.
bool IsDeadLocalPlayer(const drevThingRec* thing)
{
    // Any health below 1.0 counts as dead for the local player's thing.
    return thing == drevPlayer_pLocalThing && thing->actor.health < 1.0f;
}

// The track's host id is sent over the network instead of the local track number.
uint32_t TrackId(const rendPuppet* puppet, int track) { return puppet->aTracks[track].hostId; }

void PlayKey(drevCogRec* cog)
{
    uint32_t flags = (uint32_t)drevCogInterp_PopInt(cog);
    // Script order is thing, keyframe, priority, flags. The script priority is mapped first, and
    // the key plays between it and one step above it.
    int32_t priority = drevCogVerbs_KeyPriority(drevCogInterp_PopInt(cog));
    rendKeyframe* keyframe = drevCogInterp_PopKeyframe(cog);
    drevThingRec* thing = PopThing(cog);
    rendPuppet* puppet = thing ? thing->renderObj.puppet : nullptr;
    int track = -1;
    if (thing && !IsDeadLocalPlayer(thing) && puppet && keyframe)
        track = drevPuppet_PlayKey(puppet, keyframe, priority, priority + DREVCOG_KEY_PRIORITY_STEP, flags, nullptr);
    // A failed play, or a track outside the puppet's range, pushes -1 and sends nothing.
    if (track < 0 || track >= RENDPUPPET_MAX_TRACKS) {
        drevCogInterp_PushInt(cog, -1);
        return;
    }
    drevCogInterp_PushInt(cog, track);
    // The key's root motion is measured from where the thing stands now,
    // whether or not it was moving.
    if (drevCogVerbsThing_IsPath(thing)) {
        // The path is stopped only when some path flag is set. The saved position is reset either
        // way.
        if (thing->path.pathFlags)
            drevPathMove_Stop(thing);
        thing->path.savedOrient.pos = thing->position;
    }
    if (drevCogVerbs_MaySync(cog))
        drevNetThing_SendPlayKey(thing, keyframe, flags, priority, (int)TrackId(puppet, track), kToEverybody,
                                 DREVNETMSG_OUT_NETWORK);
}

void StopKey(drevCogRec* cog)
{
    float fade = drevCogInterp_PopFlex(cog);
    int32_t track = drevCogInterp_PopInt(cog);
    drevThingRec* thing = PopThing(cog);
    rendPuppet* puppet = thing ? thing->renderObj.puppet : nullptr;
    // !(fade >= 0) rejects negative fades and NaN alike.
    if (!puppet || track < 0 || track >= RENDPUPPET_MAX_TRACKS || !(fade >= 0.0f))
        return;
    // The track's id is read before StopKey runs, so the message names the track as it was when
    // the stop was asked for.
    uint32_t id = TrackId(puppet, track);
    // A message goes out only when the stop succeeded and the cog may sync.
    if (drevPuppet_StopKey(puppet, track, fade) && drevCogVerbs_MaySync(cog))
        drevNetThing_SendStopKey(thing, (int)id, fade, kToEverybody, DREVNETMSG_OUT_NETWORK);
}

void PlayMode(drevCogRec* cog)
{
    int32_t submode = drevCogInterp_PopInt(cog);
    drevThingRec* thing = PopThing(cog);
    rendPuppet* puppet = thing ? thing->renderObj.puppet : nullptr;
    int track = -1;
    // The unsigned cast rejects negative submodes along with those past the last one.
    if (thing && !IsDeadLocalPlayer(thing) && (uint32_t)submode < DREVPUPPET_NUM_SUBMODES && thing->puppetClass &&
        puppet)
        track = drevPuppet_PlayMode(thing, submode, nullptr);
    if (track < 0 || track >= RENDPUPPET_MAX_TRACKS) {
        drevCogInterp_PushInt(cog, -1);
        return;
    }
    drevCogInterp_PushInt(cog, track);
    if (drevCogVerbs_MaySync(cog))
        drevNetThing_SendPlayMode(thing, submode, (int)TrackId(puppet, track), kToEverybody, DREVNETMSG_OUT_NETWORK);
}

void SetArmedMode(drevCogRec* cog)
{
    int32_t mode = drevCogInterp_PopInt(cog);
    drevThingRec* thing = PopThing(cog);
    if (!thing || mode < 0 || mode > kMaxArmedMode)
        return;
    drevPuppet_SetArmedMode(thing, mode);
    // After an armed-mode change the thing's whole state is sent, not a puppet message.
    if (drevCogVerbs_MaySync(cog))
        drevNetThing_SendState(thing, kToEverybody, DREVNETMSG_OUT_NETWORK);
}

void GetMajorMode(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    // -1 unless the thing has a puppet class, a puppet and a puppet state.
    bool bPuppet = thing && thing->puppetClass && thing->renderObj.puppet && thing->puppetState;
    drevCogInterp_PushInt(cog, bPuppet ? thing->puppetState->modeRow : -1);
}

// ---- Models and joints --------------------------------------------------------------------

rendModel* ModelOf(const drevThingRec* thing)
{
    // Null for any render type other than a model, so non-model things have no model index and no
    // joints.
    return thing->renderObj.type == RENDTHING_MODEL ? thing->renderObj.model : nullptr;
}

void SetThingModel(drevCogRec* cog)
{
    rendModel* model = drevCogInterp_PopModel(cog);
    drevThingRec* thing = PopThing(cog);
    if (!thing || !model) {
        drevCogInterp_PushInt(cog, -1);
        return;
    }
    rendModel* old = ModelOf(thing);
    // The old index is taken before the swap, because after it the thing holds the new model.
    // Scripts get back the old index, or -1 on failure or when there was none.
    int32_t oldIndex = old ? old->index : -1;
    if (!drevThing_SetModel(thing, model)) {
        drevCogInterp_PushInt(cog, -1);
        return;
    }
    if (drevCogVerbs_MaySync(cog))
        drevNetThing_SendModel(thing, kToEverybody);
    drevCogInterp_PushInt(cog, oldIndex);
}

void GetThingModel(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    rendModel* model = thing ? ModelOf(thing) : nullptr;
    drevCogInterp_PushInt(cog, model ? model->index : -1);
}

// The model node a puppet joint names, -1 when there is none or the node is
// not one of the model's (a puppet file may name any number).
int32_t JointNode(const drevThingRec* thing, int32_t joint)
{
    if (joint < 0 || joint >= DREVPUPPET_NUM_JOINTS || !thing->puppetClass)
        return -1;
    const rendModel* model = ModelOf(thing);
    int32_t node = thing->puppetClass->joints[joint];
    return model && node >= 0 && node < model->numNodes ? node : -1;
}

void AmputateJoint(drevCogRec* cog)
{
    int32_t joint = drevCogInterp_PopInt(cog);
    drevThingRec* thing = PopThing(cog);
    int32_t node = thing ? JointNode(thing, joint) : -1;
    // Amputation only hides the node; the node array is left otherwise as it was.
    if (node >= 0 && thing->renderObj.aNodeHidden)
        thing->renderObj.aNodeHidden[node] = 1;
}

void SetThingJointAngle(drevCogRec* cog)
{
    float angle = drevCogInterp_PopFlex(cog);
    int32_t joint = drevCogInterp_PopInt(cog);
    drevThingRec* thing = PopThing(cog);
    int32_t node = thing ? JointNode(thing, joint) : -1;
    if (node >= 0 && thing->renderObj.aNodeExtraAngles)
        thing->renderObj.aNodeExtraAngles[node].x = angle;
}

void GetThingJointAngle(drevCogRec* cog)
{
    int32_t joint = drevCogInterp_PopInt(cog);
    drevThingRec* thing = PopThing(cog);
    if (!thing)
        return;
    int32_t node = JointNode(thing, joint);
    bool bFound = node >= 0 && thing->renderObj.aNodeExtraAngles;
    // -1.0 is pushed when the joint has no node or the thing has no angle array.
    drevCogInterp_PushFlex(cog, bFound ? thing->renderObj.aNodeExtraAngles[node].x : -1.0f);
}

// ---- Lights ---------------------------------------------------------------------------------

void GetThingLight(drevCogRec* cog)
{
    drevThingRec* thing = PopThing(cog);
    // -1.0 marks a missing thing, since real intensities here are never negative.
    drevCogInterp_PushFlex(cog, thing ? thing->lightIntensity : -1.0f);
}

void SetThingLight(drevCogRec* cog)
{
    float seconds = drevCogInterp_PopFlex(cog);
    float light = drevCogInterp_PopFlex(cog);
    drevThingRec* thing = PopThing(cog);
    // !(light >= 0) rejects negative intensities and NaN.
    if (!thing || !(light >= 0.0f))
        return;
    // A nonzero time hands the change to a ramp and returns before the direct set and the flag
    // update below.
    if (seconds != 0.0f) {
        drevAnim_RampThingLight(thing, light, seconds, 0);
        return;
    }
    thing->lightIntensity = light;
    // The light flag is set for a nonzero intensity but never cleared here, even when the light is
    // set to zero.
    if (light != 0.0f)
        thing->flags |= DREVTHING_LIGHT;
}

void ThingLightAnim(drevCogRec* cog)
{
    float period = drevCogInterp_PopFlex(cog);
    float end = drevCogInterp_PopFlex(cog);
    float start = drevCogInterp_PopFlex(cog);
    drevThingRec* thing = PopThing(cog);
    // The animation needs end >= start and a positive period; otherwise -1 is pushed.
    if (!thing || !(end >= start) || !(period > 0.0f)) {
        drevCogInterp_PushInt(cog, -1);
        return;
    }
    thing->lightIntensity = start;
    // The intensity jumps to start, then ramps toward end over half the period: a period of 2
    // ramps over 1 second. The slot id is pushed, or -1 when no slot was given.
    drevAnimSlot* slot = drevAnim_RampThingLight(thing, end, period * 0.5f, 1);
    drevCogInterp_PushInt(cog, slot ? (int32_t)slot->id : -1);
}

// ---- Render modes ---------------------------------------------------------------------------

void PushMode(drevCogRec* cog, int32_t rendThing::*mode)
{
    if (drevThingRec* thing = PopThing(cog))
        drevCogInterp_PushInt(cog, thing->renderObj.*mode);
}

// The mode is a pointer to an int field of the render object, shared by all mode setters. The
// thing is returned so a caller can sync.
drevThingRec* SetMode(drevCogRec* cog, int32_t rendThing::*mode)
{
    int32_t value = drevCogInterp_PopInt(cog);
    drevThingRec* thing = PopThing(cog);
    if (thing)
        thing->renderObj.*mode = value;
    return thing;
}

void GetThingGeoMode(drevCogRec* cog) { PushMode(cog, &rendThing::wantedGeometryMode); }
void SetThingGeoMode(drevCogRec* cog) { SetMode(cog, &rendThing::wantedGeometryMode); }
void GetThingLightMode(drevCogRec* cog) { PushMode(cog, &rendThing::wantedLightingMode); }
void SetThingLightMode(drevCogRec* cog) { SetMode(cog, &rendThing::wantedLightingMode); }
void GetThingTexMode(drevCogRec* cog) { PushMode(cog, &rendThing::wantedTextureMode); }
void SetThingTexMode(drevCogRec* cog) { SetMode(cog, &rendThing::wantedTextureMode); }
void GetThingCurGeoMode(drevCogRec* cog) { PushMode(cog, &rendThing::curGeometryMode); }

void SetThingCurGeoMode(drevCogRec* cog)
{
    // Of the mode setters, only the current geometry mode asks for the thing's state to be synced.
    if (drevThingRec* thing = SetMode(cog, &rendThing::curGeometryMode))
        drevCogVerbsThing_Sync(cog, thing, DREVTHING_SYNC_STATE);
}

void GetThingCurLightMode(drevCogRec* cog) { PushMode(cog, &rendThing::curLightingMode); }
void SetThingCurLightMode(drevCogRec* cog) { SetMode(cog, &rendThing::curLightingMode); }
void GetThingCurTexMode(drevCogRec* cog) { PushMode(cog, &rendThing::curTextureMode); }
void SetThingCurTexMode(drevCogRec* cog) { SetMode(cog, &rendThing::curTextureMode); }

} // namespace

// Maps each lower-case verb name to its handler. "thinglight" is a second name for SetThingLight.
const drevThingVerbEntry drevCogVerbsThing_aPath[] = {
    {"movetoframe", MoveToFrame},
    {"skiptoframe", SkipToFrame},
    {"jumptoframe", JumpToFrame},
    {"rotatepivot", RotatePivot},
    {"rotate", Rotate},
    {"waitforstop", WaitForStop},
    {"getcurframe", GetCurFrame},
    {"getgoalframe", GetGoalFrame},
    {"pathmovepause", PathMovePause},
    {"pathmoveresume", PathMoveResume},
    {"playkey", PlayKey},
    {"stopkey", StopKey},
    {"playmode", PlayMode},
    {"setarmedmode", SetArmedMode},
    {"getmajormode", GetMajorMode},
    {"setthingmodel", SetThingModel},
    {"getthingmodel", GetThingModel},
    {"amputatejoint", AmputateJoint},
    {"setthingjointangle", SetThingJointAngle},
    {"getthingjointangle", GetThingJointAngle},
    {"getthinglight", GetThingLight},
    {"setthinglight", SetThingLight},
    {"thinglight", SetThingLight},
    {"thinglightanim", ThingLightAnim},
    {"getthinggeomode", GetThingGeoMode},
    {"setthinggeomode", SetThingGeoMode},
    {"getthinglightmode", GetThingLightMode},
    {"setthinglightmode", SetThingLightMode},
    {"getthingtexmode", GetThingTexMode},
    {"setthingtexmode", SetThingTexMode},
    {"getthingcurgeomode", GetThingCurGeoMode},
    {"setthingcurgeomode", SetThingCurGeoMode},
    {"getthingcurlightmode", GetThingCurLightMode},
    {"setthingcurlightmode", SetThingCurLightMode},
    {"getthingcurtexmode", GetThingCurTexMode},
    {"setthingcurtexmode", SetThingCurTexMode},
};
// The count is taken from the array size, so it stays right when entries are added or removed.
const int drevCogVerbsThing_numPath = (int)(sizeof drevCogVerbsThing_aPath / sizeof drevCogVerbsThing_aPath[0]);
