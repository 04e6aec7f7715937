// Path movement: straight legs between frames, turns toward frame angles,
// about a pivot or once around, pausing, arrival and the path parameters.
#include "Engine/drevPathMove.h"

#include "Engine/drevCollide.h"
#include "Engine/drevIntersect.h"
#include "Engine/drevIntersectMath.h"
#include "Engine/drevSoundClass.h"
#include "General/stdCore.h"
#include "General/stdMath.h"
#include "General/stdScan.h"
#include "General/stdTextFile.h"
#include "Render/rendMatrix.h"
#include "World/drevScriptMsg.h"
#include "World/drevThing.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace drevVec;

namespace {

// Sound modes of the thing's sound class that path movement plays or stops.
constexpr int kSoundStartMove = 3;
constexpr int kSoundStopMove = 4;
constexpr int kSoundMoving = 5;
// Parameter ids handled by drevPathMove_ParseParam.
constexpr int kParamFrame = 34;
constexpr int kParamNumFrames = 35;
constexpr uint32_t kMovementFlags = DREVPATH_MOVING | DREVPATH_ROTATING | DREVPATH_TO_GOAL | DREVPATH_PIVOT;
// Collision-move flags used for every path step.
constexpr uint32_t kPathMoveFlags = 0x44;

// Remote copies of a scripted thing send no script messages.
bool ListensToScripts(const drevThingRec* thing)
{
    return (thing->flags & DREVTHING_HAS_SCRIPTS) && !(thing->flags & DREVTHING_REMOTE);
}

// The unsigned cast also rejects negative frames, such as the -1 that marks no current frame.
bool ValidFrame(const drevThingRec* thing, int frame) { return (uint32_t)frame < thing->path.numFrames; }

// Ends all movement and sends the arrival message; it is also the path that stops and failed legs
// take.
void Arrive(drevThingRec* thing)
{
    drevThingPathMove& pm = thing->path;
    // Only the movement bits are cleared; DREVPATH_PAUSED and DREVPATH_SPINNING keep their state.
    pm.pathFlags &= ~kMovementFlags;
    pm.speed = 0.0f;
    pm.goalFrame = 0;
    pm.nextFrame = 0;
    pm.blockedCount = 0;
    drevSoundClass_StopMode(thing, kSoundMoving);
    drevSoundClass_PlayModeFirst(thing, kSoundStopMove);
    if (ListensToScripts(thing))
        drevScriptMsg_ToThing(thing, nullptr, DREVCOG_MSG_ARRIVED);
}

void StartStraightMove(drevThingRec* thing, const rendVector3& target)
{
    drevThingPathMove& pm = thing->path;
    // Sets up a straight leg from the thing's position to target; moveTime is the time the leg
    // takes.
    rendVector3 dir = Sub(target, thing->position);
    float len = Normalize(&dir);
    // A zero length leaves DREVPATH_MOVING clear, which tells drevPathMove_NextLeg that the thing
    // is already at its frame.
    if (len == 0.0f)
        return;
    pm.direction = dir;
    pm.blockedCount = 0;
    pm.pathFlags |= DREVPATH_MOVING;
    // 10 units at speed 4 take 2.5 s; a speed of zero or less gives FLT_MAX, so the leg never ends
    // by time.
    pm.moveTime = pm.speed > 0.0f ? len / pm.speed : FLT_MAX;
}

void StartSounds(drevThingRec* thing)
{
    drevSoundClass_PlayModeFirst(thing, kSoundStartMove);
    drevSoundClass_PlayModeFirst(thing, kSoundMoving);
}

rendVector3 NormalizedAngles(const rendVector3& a)
{
    return {stdMath_NormalizeAngleSigned(a.x), stdMath_NormalizeAngleSigned(a.y), stdMath_NormalizeAngleSigned(a.z)};
}

// The saved orientation turned in its own frame by the share p of the turn.
rendMatrix34 SavedTurned(const drevThingPathMove& pm, float p)
{
    rendMatrix34 o = pm.savedOrient;
    o.pos = {0, 0, 0};
    rendVector3 angles = Scale(pm.rotAngles, p);
    rendMatrix_PostRotate(&o, &angles);
    return o;
}

// For a turn toward a frame, the Euler angles are interpolated from that frame's angles. For pivot
// turns, spins and frameless turns, the saved orientation is turned instead.
rendMatrix34 OrientAt(const drevThingRec* thing, float p)
{
    const drevThingPathMove& pm = thing->path;
    if (pm.curFrame >= 0 && ValidFrame(thing, pm.curFrame) && !(pm.pathFlags & DREVPATH_PIVOT)) {
        rendVector3 angles = NormalizedAngles(AddScaled(pm.aFrames[pm.curFrame].angles, pm.rotAngles, p));
        rendMatrix34 o;
        rendMatrix_BuildRotate(&o, &angles);
        return o;
    }
    return SavedTurned(pm, p);
}

// Where a pivot turn puts the thing at progress p: its starting offset from
// the pivot turned with the thing.
rendVector3 PivotPosition(const drevThingPathMove& pm, float p)
{
    // savedOrient.pos holds the thing's starting offset from the pivot, set by
    // drevPathMove_RotatePivot.
    rendMatrix34 start = pm.savedOrient, turned = SavedTurned(pm, p), inverse, world;
    start.pos = {0, 0, 0};
    rendMatrix_InvertOrtho(&inverse, &start);
    // turned × inverse(start) is the rotation added since the turn began, and it is applied to the
    // starting offset.
    rendMatrix_Multiply(&world, &turned, &inverse);
    rendVector3 off;
    rendMatrix_RotateVector(&off, &pm.savedOrient.pos, &world);
    return Add(pm.pivot, off);
}

// Advances a turn by rotRate × dt of its total, capped at completion.
void TickRotation(drevThingRec* thing, float dt)
{
    drevThingPathMove& pm = thing->path;
    float step = pm.rotRate * dt;
    float p = pm.rotProgress + step;
    if (p > 1.0f) {
        step = 1.0f - pm.rotProgress;
        p = 1.0f;
    }
    rendMatrix34 o = OrientAt(thing, p);
    if (pm.pathFlags & DREVPATH_PIVOT) {
        rendVector3 move = Sub(PivotPosition(pm, p), thing->position);
        float len = drevIntersect_Snap(Normalize(&move));
        if (len != 0.0f) {
            // A pivot turn moves the thing through the collision move to the next point on its
            // arc; a blocked move holds back the turn.
            float g = drevCollide_MoveThing(thing, &move, len, kPathMoveFlags);
            if (g < len) {
                // Progress advances only by the share of the arc actually moved: progress 0.4,
                // step 0.1, len 2 and g 0.5 give 0.4 + 0.1 × 0.25 = 0.425.
                p = pm.rotProgress + step * g / len;
                o = SavedTurned(pm, p);
            }
        }
    }
    pm.rotProgress = p;
    // Position comes from the collision move, so only the rotation part is set.
    o.pos = {0, 0, 0};
    drevCollide_SetThingOrient(thing, &o);
    if (pm.rotProgress < 1.0f)
        return;
    // A completed frame turn ends on the exact target angles, which removes drift from
    // interpolation. A completed pivot turn keeps its last orientation.
    if (!(pm.pathFlags & DREVPATH_PIVOT)) {
        rendMatrix34 last;
        if (pm.curFrame >= 0)
            rendMatrix_BuildRotate(&last, &pm.targetAngles);
        else
            last = SavedTurned(pm, 1.0f);
        drevCollide_SetThingOrient(thing, &last);
    }
    pm.pathFlags &= ~(DREVPATH_ROTATING | DREVPATH_PIVOT);
}

void TickStraight(drevThingRec* thing, float dt)
{
    drevThingPathMove& pm = thing->path;
    // A step never takes more time than the leg has left, so the thing does not pass its frame.
    float t = dt < pm.moveTime ? dt : pm.moveTime;
    float d = drevIntersect_Snap(t * pm.speed);
    if (d != 0.0f) {
        float g = drevCollide_MoveThing(thing, &pm.direction, d, kPathMoveFlags);
        if (g < d) {
            pm.blockedCount++;
            // A blocked step uses only the share of time it moved: d 1.0, g 0.25 and t 0.1 use
            // 0.025 s. A snapped zero uses no time.
            t = drevIntersect_Snap(g) > 0.0f ? g / d * t : 0.0f;
        }
    }
    pm.moveTime -= t;
    // The leg ends when the time left snaps to zero. Otherwise, from the third blocked step of a
    // leg, every further step sends the blocked message, since only a new leg resets the count.
    if (drevIntersect_Snap(pm.moveTime) == 0.0f)
        pm.pathFlags &= ~DREVPATH_MOVING;
    else if (pm.blockedCount > 2)
        drevPathMove_SendBlocked(thing);
}

// Zeroed frame slots, or null when the count is out of range or the
// allocation fails.
drevPathFrame* AllocFrames(uint32_t count)
{
    // The allocation goes through stdPlatform_pHS, so it fails when that is not set.
    if (count == 0 || count > DREVPATH_MAX_FRAMES || !stdPlatform_pHS)
        return nullptr;
    size_t bytes = (size_t)count * sizeof(drevPathFrame);
    auto* frames = (drevPathFrame*)stdPlatform_pHS->alloc(bytes);
    if (frames)
        std::memset(frames, 0, bytes);
    return frames;
}

} // namespace

// Runs the turn before the straight step each tick. Once neither is active it finishes the leg,
// which may start the next.
void drevPathMove_Tick(drevThingRec* thing, float dt)
{
    if (!thing || dt == 0.0f)
        return;
    drevThingPathMove& pm = thing->path;
    // A paused thing keeps its flags and timers, so drevPathMove_Resume continues where it
    // stopped.
    if (pm.pathFlags == 0 || (pm.pathFlags & DREVPATH_PAUSED))
        return;
    if (pm.pathFlags & DREVPATH_ROTATING)
        TickRotation(thing, dt);
    if (pm.pathFlags & DREVPATH_MOVING)
        TickStraight(thing, dt);
    if (!(pm.pathFlags & (DREVPATH_MOVING | DREVPATH_ROTATING)))
        drevPathMove_LegDone(thing);
}

// Travels frame by frame toward frame, turning to each frame's angles on the way.
int drevPathMove_MoveToFrame(drevThingRec* thing, int frame, float speed)
{
    if (!thing || !ValidFrame(thing, frame))
        return 0;
    drevThingPathMove& pm = thing->path;
    pm.pathFlags |= DREVPATH_TO_GOAL;
    pm.speed = speed;
    pm.goalFrame = frame;
    StartSounds(thing);
    drevPathMove_NextLeg(thing);
    return 1;
}

// Goes straight to frame in one leg, with no turn. DREVPATH_TO_GOAL is cleared, so
// drevPathMove_LegDone arrives at the end of the leg.
int drevPathMove_SkipToFrame(drevThingRec* thing, int frame, float speed)
{
    if (!thing || !ValidFrame(thing, frame))
        return 0;
    drevThingPathMove& pm = thing->path;
    pm.goalFrame = frame;
    pm.nextFrame = frame;
    pm.pathFlags &= ~DREVPATH_TO_GOAL;
    pm.speed = speed;
    StartSounds(thing);
    StartStraightMove(thing, pm.aFrames[frame].pos);
    return 1;
}

// Picks the next frame toward goalFrame, starts the straight leg to it and starts a turn to its
// angles.
void drevPathMove_NextLeg(drevThingRec* thing)
{
    drevThingPathMove& pm = thing->path;
    if (!ValidFrame(thing, pm.goalFrame)) {
        Arrive(thing);
        return;
    }
    int leg;
    // At the goal frame the thing is moved back onto the frame's position if it is off it. When it
    // already stands there, it arrives.
    if (pm.curFrame == pm.goalFrame) {
        leg = pm.goalFrame;
        pm.nextFrame = leg;
        StartStraightMove(thing, pm.aFrames[leg].pos);
        if (!(pm.pathFlags & DREVPATH_MOVING) || pm.moveTime == 0.0f) {
            Arrive(thing);
            return;
        }
    } else {
        // After a pivot turn or spin there is no current frame, so the leg goes straight to the
        // goal. Otherwise it steps one frame: current 2 and goal 5 give 3, current 5 and goal 1
        // give 4.
        if (pm.curFrame < 0)
            leg = pm.goalFrame;
        else
            leg = pm.goalFrame - pm.curFrame >= 0 ? pm.curFrame + 1 : pm.curFrame - 1;
        if (!ValidFrame(thing, leg)) {
            Arrive(thing);
            return;
        }
        pm.nextFrame = leg;
        StartStraightMove(thing, pm.aFrames[leg].pos);
    }
    // The turn lasts as long as the leg, but at least 1 s.
    drevPathMove_RotateToFrame(thing, &pm.aFrames[leg].angles, pm.moveTime > 1.0f ? pm.moveTime : 1.0f);
}

void drevPathMove_RotateToFrame(drevThingRec* thing, const rendVector3* target, float duration)
{
    if (!thing || !target)
        return;
    drevThingPathMove& pm = thing->path;
    rendVector3 current;
    rendMatrix_ExtractAngles(&thing->orient, &current);
    // Each angle delta is wrapped to a signed angle, so the turn goes the short way round.
    rendVector3 delta = NormalizedAngles(Sub(*target, current));
    float* c[3] = {&delta.x, &delta.y, &delta.z};
    // Differences under 2.5 degrees on an axis are ignored; when every axis is within that, no
    // turn starts.
    for (float* v : c)
        if (*v < 2.5f && *v > -2.5f)
            *v = 0.0f;
    if (IsZero(delta))
        return;
    pm.savedOrient = thing->orient;
    pm.savedOrient.pos = {0, 0, 0};
    pm.rotRate = 1.0f / duration;
    pm.rotAngles = delta;
    pm.rotProgress = 0.0f;
    pm.targetAngles = *target;
    // Clears DREVPATH_PIVOT, so a leg's turn replaces a pivot turn that is still running.
    pm.pathFlags = (pm.pathFlags & ~DREVPATH_PIVOT) | DREVPATH_ROTATING;
}

void drevPathMove_RotatePivot(drevThingRec* thing, const rendVector3* pivot, const rendVector3* angles, float duration)
{
    if (!thing || !pivot || !angles)
        return;
    drevThingPathMove& pm = thing->path;
    pm.pathFlags |= DREVPATH_ROTATING | DREVPATH_PIVOT;
    StartSounds(thing);
    pm.pivot = *pivot;
    // With no current frame, the next leg goes straight to its goal.
    pm.curFrame = -1;
    pm.savedOrient = thing->orient;
    // The thing's offset from the pivot, which drevPathMove_RotatePivot's position step turns each
    // tick.
    pm.savedOrient.pos = Sub(thing->position, *pivot);
    pm.rotAngles = *angles;
    pm.rotRate = 1.0f / duration;
    pm.rotProgress = 0.0f;
    pm.blockedCount = 0;
}

void drevPathMove_Rotate(drevThingRec* thing, const rendVector3* v)
{
    if (!thing || !v)
        return;
    // b is the longest time any axis with a positive speed takes to turn 360: for speeds (0, 90,
    // 45) it is max(4, 8) = 8 s.
    float b = 0.0f;
    const float speeds[3] = {v->x, v->y, v->z};
    for (float s : speeds)
        if (s > 0.0f && 360.0f / s > b)
            b = 360.0f / s;
    if (b == 0.0f)
        return;
    drevThingPathMove& pm = thing->path;
    pm.pathFlags |= DREVPATH_ROTATING | DREVPATH_SPINNING;
    pm.savedOrient = thing->orient;
    pm.savedOrient.pos = {0, 0, 0};
    // Over b seconds, each axis turns speed × b: here (0, 720, 360), at a rate of 1/8 of the turn
    // per second.
    pm.rotAngles = Scale(*v, b);
    pm.rotRate = 1.0f / b;
    pm.rotProgress = 0.0f;
    pm.blockedCount = 0;
    pm.curFrame = -1;
}

void drevPathMove_LegDone(drevThingRec* thing)
{
    drevThingPathMove& pm = thing->path;
    // The leg's target frame becomes the current frame before any next leg is chosen.
    pm.curFrame = pm.nextFrame;
    if ((pm.pathFlags & DREVPATH_TO_GOAL) && pm.curFrame != pm.goalFrame)
        drevPathMove_NextLeg(thing);
    else
        Arrive(thing);
}

void drevPathMove_Stop(drevThingRec* thing)
{
    if (thing)
        Arrive(thing);
}

// Returns 0 when the thing is neither moving nor turning; only the moving sound is stopped.
int drevPathMove_Pause(drevThingRec* thing)
{
    if (!thing || !(thing->path.pathFlags & (DREVPATH_MOVING | DREVPATH_ROTATING)))
        return 0;
    drevSoundClass_StopMode(thing, kSoundMoving);
    thing->path.pathFlags |= DREVPATH_PAUSED;
    return 1;
}

// Restarts the moving sound and lets Tick continue the leg.
int drevPathMove_Resume(drevThingRec* thing)
{
    if (!thing || !(thing->path.pathFlags & DREVPATH_PAUSED))
        return 0;
    drevSoundClass_PlayModeFirst(thing, kSoundMoving);
    thing->path.pathFlags &= ~DREVPATH_PAUSED;
    return 1;
}

void drevPathMove_SendBlocked(drevThingRec* thing)
{
    if (thing && ListensToScripts(thing))
        drevScriptMsg_ToThing(thing, nullptr, DREVCOG_MSG_BLOCKED);
}

namespace {

// Gives the thing its own copy of the template's frame array. Each filled frame's position is
// moved by offset, rotated by that frame's angles.
void drevPathMove_DoCopyFramesOffset(drevThingRec* thing, const drevThingRec* templateThing,
                                     const rendVector3* offset)
{
    if (!thing || !templateThing || !offset)
        return;
    const drevThingPathMove& from = templateThing->path;
    drevThingPathMove& pm = thing->path;
    // On any failure, the thing's path is left untouched.
    if (!from.aFrames || from.numFrames > from.capacity) {
        STD_WARNING("drevPathMove: template frames out of range; none copied\n");
        return;
    }
    drevPathFrame* frames = AllocFrames(from.capacity);
    if (!frames) {
        STD_WARNING("drevPathMove: no room for %u path frames\n", from.capacity);
        return;
    }
    // The whole capacity is copied, including unfilled slots, so frames that parsing adds later
    // are kept.
    std::memcpy(frames, from.aFrames, (size_t)from.capacity * sizeof(drevPathFrame));
    for (uint32_t i = 0; i < from.numFrames; i++) {
        rendVector3 turned;
        rendVector_Rotate3(&turned, offset, &frames[i].angles);
        frames[i].pos = Add(frames[i].pos, turned);
    }
    pm.capacity = from.capacity;
    pm.numFrames = from.numFrames;
    pm.aFrames = frames;
}

} // namespace

constexpr drevPathMoveCalls drevPathMove_defaultCalls = {
    .copyFramesOffset = drevPathMove_DoCopyFramesOffset,
};
drevPathMoveCalls drevPathMove_calls = drevPathMove_defaultCalls;

void drevPathMove_CopyFramesOffset(drevThingRec* thing, const drevThingRec* templateThing, const rendVector3* offset)
{
    drevPathMove_calls.copyFramesOffset(thing, templateThing, offset);
}

// Returns the travel time of the new straight leg.
float drevPathMove_HeadFor(drevThingRec* thing, const rendVector3* point)
{
    if (!thing || !point)
        return 0.0f;
    StartStraightMove(thing, *point);
    return thing->path.moveTime;
}

int drevPathMove_ParseParam(const stdTextFileArg* token, drevThingRec* thing, int paramId)
{
    if (!token || !thing || !token->value)
        return 0;
    drevThingPathMove& pm = thing->path;
    // numframes is accepted only once per thing, for a count from 1 to DREVPATH_MAX_FRAMES; it
    // must come before any frame.
    if (paramId == kParamNumFrames) {
        int32_t n = 0;
        if (pm.aFrames || !drevThing_ParamInt(token, &n))
            return 0;
        if (n <= 0 || (uint32_t)n > DREVPATH_MAX_FRAMES)
            return drevThing_ParamRefused(token);
        drevPathFrame* frames = AllocFrames((uint32_t)n);
        if (!frames)
            return 0;
        pm.aFrames = frames;
        pm.capacity = (uint32_t)n;
        pm.numFrames = 0;
        return 1;
    }
    if (paramId == kParamFrame) {
        drevPathFrame f;
        int end = -1;
        // A frame must match "(x/y/z:pitch/yaw/roll)" exactly. %n records where parsing stopped,
        // and any text after the closing parenthesis refuses the token.
        if (stdScan_Format(token->value, "(%f/%f/%f:%f/%f/%f)%n", &f.pos.x, &f.pos.y, &f.pos.z, &f.angles.x,
                           &f.angles.y, &f.angles.z, &end) != 6 ||
            end < 0 || token->value[end])
            return drevThing_ParamRefused(token);
        // A frame that comes before numframes or beyond its capacity is accepted but dropped.
        if (pm.aFrames && pm.numFrames < pm.capacity)
            pm.aFrames[pm.numFrames++] = f;
        return 1;
    }
    return 0;
}
