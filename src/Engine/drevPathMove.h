// Path movement: doors, lifts, platforms and moving scenery travel in
// straight lines between the frames of their path and turn between frame
// orientations under the control of scripts, through the collision move, so
// they carry what stands on them and are held back by what they cannot push.
#pragma once
#include <cstdint>

#include "Render/rendVector.h"

struct drevThingRec;
struct stdTextFileArg;

// drevThingPathMove::pathFlags
enum : uint32_t {
    DREVPATH_MOVING = 0x1,
    DREVPATH_ROTATING = 0x2,
    DREVPATH_TO_GOAL = 0x4,
    DREVPATH_PIVOT = 0x10,
    DREVPATH_SPINNING = 0x40,
    DREVPATH_PAUSED = 0x80,
};

// Frame slots one thing may ask for ("numframes").
constexpr uint32_t DREVPATH_MAX_FRAMES = 4096;

// The frame copy the thing module makes for a new thing, in a table so that
// its tests can stand in for it. The entry starts as the real copy; tests
// replace it. drevPathMove_CopyFramesOffset forwards to it.
struct drevPathMoveCalls {
    void (*copyFramesOffset)(drevThingRec* thing, const drevThingRec* templateThing, const rendVector3* offset);
};
extern drevPathMoveCalls drevPathMove_calls;
extern const drevPathMoveCalls drevPathMove_defaultCalls;

void drevPathMove_Tick(drevThingRec* thing, float dt);
int drevPathMove_MoveToFrame(drevThingRec* thing, int frame, float speed);
int drevPathMove_SkipToFrame(drevThingRec* thing, int frame, float speed);
void drevPathMove_RotatePivot(drevThingRec* thing, const rendVector3* pivot, const rendVector3* angles, float duration);
void drevPathMove_Rotate(drevThingRec* thing, const rendVector3* speeds);
void drevPathMove_RotateToFrame(drevThingRec* thing, const rendVector3* target, float duration);
void drevPathMove_NextLeg(drevThingRec* thing);
void drevPathMove_LegDone(drevThingRec* thing);
void drevPathMove_Stop(drevThingRec* thing);
int drevPathMove_Pause(drevThingRec* thing);
int drevPathMove_Resume(drevThingRec* thing);
void drevPathMove_SendBlocked(drevThingRec* thing);
// Gives a new thing its template's frames moved by an offset; when the
// template's sizes are out of range or the allocation fails the thing keeps
// no frames. Through drevPathMove_calls (the thing module's tests may stand
// in for it).
void drevPathMove_CopyFramesOffset(drevThingRec* thing, const drevThingRec* templateThing, const rendVector3* offset);
float drevPathMove_HeadFor(drevThingRec* thing, const rendVector3* point);
int drevPathMove_ParseParam(const stdTextFileArg* token, drevThingRec* thing, int paramId);
