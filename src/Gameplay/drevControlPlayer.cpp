// The player control handler: control functions become the local player
// thing's thrust, turn rate and head pitch (the physics tick and the actor
// code apply them), each move first offered to the level's action script.
// A dead player waits out the respawn delay and then asks to go on.
#include "Cog/drevCog.h"
#include "Engine/drevActor.h"
#include "Engine/drevCamera.h"
#include "Engine/drevState.h"
#include "Gameplay/drevConsole.h"
#include "Gameplay/drevControl.h"
#include "Gameplay/drevOverlayMap.h"
#include "Gameplay/drevPlayer.h"
#include "Gameplay/drevPlayerAction.h"
#include "Engine/drevActor.h"
#include "Engine/drevCollide.h"
#include "Engine/drevPhysics.h"
#include "Platform/platFpu.h"
#include "Render/rendMatrix.h"
#include "World/drevSector.h"
#include "World/drevStrings.h"
#include "World/drevSurface.h"
#include "World/drevThing.h"

#include <bit>
#include <cmath>
#include <strings.h>

namespace {

// Player type flags the controls read.
constexpr uint32_t kHasHeadPitch = 0x1;
// Set while the view is being brought back to level; PlayerLook clears it once a pitch change is
// accepted or the head reaches zero.
constexpr uint32_t kCentering = 0x2;
// Set by PlayerLook when centering finishes, and it stops WalkForward from starting centering
// again.
constexpr uint32_t kCentered = 0x10;
constexpr uint32_t kSuspended = 0x200000;
constexpr uint32_t kFallingDeath = 0x400000;
// A mask of two bits: any one of them set keeps the DUCK key from crouching while walking.
constexpr uint32_t kCannotCrouch = 0x8040000;
// Physics flags.
constexpr uint32_t kFlying = 0x2000;
constexpr uint32_t kCrouching = 0x10000;
constexpr uint32_t kWaterSurface = 0x100000;
constexpr uint32_t kSlowed = 0x200000;
constexpr uint32_t kSlowGround = 0x120000;
constexpr uint32_t kDead = 0x200;
constexpr uint32_t kDebugDevMode = 0x100;
constexpr uint32_t kMapFlags = 0x42;

// Per-frame state shared by the handler's routines. Each held mark records that a movement's start
// was sent to the action script, so Release sends its stop event once, on the first frame the
// input rests.
struct HandlerState {
    // The current camera's field of view divided by 90, set each live frame: a 45-degree zoom
    // gives 0.5, halving turn and pitch rates.
    float turnScale = 1.0f;
    float dt = 0.0f;
    bool crouchHeld = false;
    bool jumpHeld = false;
    bool slideHeld = false;
    bool turnHeld = false;
    bool forwardHeld = false;
};

// gState, gCamDirection and gCamDistance outlast levels until drevControl_ResetPlayerHandler puts
// them back to these starting values.
HandlerState gState;
// Unit direction from the thing to the developer camera; gCamDistance is how far along it the
// camera sits.
rendVector3 gCamDirection{0.0f, -1.0f, 0.0f};
float gCamDistance = 0.2f;

bool Down(int function) { return drevControl_ReadKey(function, nullptr) != 0; }
// The number of presses ReadKey reports for the function, for actions taken once per press rather
// than while held.
int Presses(int function)
{
    int count = 0;
    drevControl_ReadKey(function, &count);
    return count;
}
// The action script gets the event with its int and float arguments, and a zero reply refuses the
// move.
bool Allowed(int event, int intArg, float value) { return drevCog_SendPlayerAction(event, intArg, value) != 0; }
bool FreeLook() { return (drevControl_settings & DREVCONTROL_FREE_LOOK) != 0; }
// MLOOK turns the forward axis into pitch only when free look is off, so forward thrust is then
// zero.
bool MlookOnly() { return !FreeLook() && Down(DREVCONTROL_MLOOK); }
bool IsActorOrPlayer(const drevThingRec* t) { return t->type == DREVTHING_ACTOR || t->type == DREVTHING_PLAYER; }
// A player's extra speed is kept as a float in the actor part's gameplay word.
float ExtraSpeed(const drevThingRec* t) { return std::bit_cast<float>(t->actor.gameplayWord); }
float MaxThrust(const drevThingRec* t) { return t->actor.maxThrust + ExtraSpeed(t); }

// Only the pitch component changes; the head's other angles are passed back as they were.
void SetPitch(drevThingRec* thing, float pitch)
{
    rendVector3 angles = thing->actor.headAngles;
    angles.x = pitch;
    drevActor_SetHeadPitch(thing, &angles);
}

// Applies the rotation columns to a vector, with x along right, y along look and z along up.
rendVector3 Rotate(const rendMatrix34& m, const rendVector3& v)
{
    return rendVector3{m.right.x * v.x + m.look.x * v.y + m.up.x * v.z,
                       m.right.y * v.x + m.look.y * v.y + m.up.y * v.z,
                       m.right.z * v.x + m.look.z * v.y + m.up.z * v.z};
}

rendVector3 Cross(const rendVector3& a, const rendVector3& b)
{
    return rendVector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A zero-length vector is returned unchanged rather than divided by zero.
rendVector3 Normalized(const rendVector3& v)
{
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return len > 0.0f ? rendVector3{v.x / len, v.y / len, v.z / len} : v;
}

bool IsCurrentCamera(int type)
{
    return drevCamera_pCurrent && drevCamera_pCurrent->type == type;
}

// Developer free camera: the thing stands still while DEBUG is held and the fixed camera orbits it.
int FreeCamera(drevThingRec* thing, float dt)
{
    // The thing's motion is stopped every frame, so it stays put while the camera orbits.
    drevPhysics_ResetMotion(thing);
    // SELECT1..SELECT9 then SELECT0 map to warp start indexes 0..9; only the first pressed
    // function in this order warps.
    for (int f = DREVCONTROL_SELECT1; f <= DREVCONTROL_SELECT0; f++) {
        if (Presses(f)) {
            drevPlayerAction_WarpToStart(thing, f - DREVCONTROL_SELECT1);
            break;
        }
    }
    if (Down(DREVCONTROL_JUMP)) {
        // The thing deals 200 damage to itself, with itself as the source.
        drevActor_Damage(thing, thing, 200.0f, 1);
        return 1;
    }
    // Each press switches between the fixed camera slot and whatever camera was current before it.
    if (Presses(DREVCONTROL_ACTIVATE)) {
        if (IsCurrentCamera(DREVCAMERA_FIXED))
            drevCamera_RestoreCurrent();
        else
            drevCamera_SetCurrent(drevCamera_aCameras[DREVCAMERA_SLOT_FIXED]);
    }
    // Absolute pitch and turn turn the orbit direction at up to 90 degrees per second; at dt 0.02
    // a full deflection is 1.8 degrees a frame.
    rendVector3 angles{drevControl_ReadAbsolute(DREVCONTROL_PITCH) * 90.0f * dt,
                       drevControl_ReadAbsolute(DREVCONTROL_TURN) * 90.0f * dt, 0.0f};
    rendMatrix34 turn;
    rendMatrix_BuildRotate(&turn, &angles);
    gCamDirection = Normalized(Rotate(turn, gCamDirection));
    // Forward input pulls the camera in and backward pushes it out, at 0.1 units per second, held
    // between the thing's move size and 3.
    if (!MlookOnly())
        gCamDistance =
            platFpu_Clamp(gCamDistance - drevControl_ReadAxis(DREVCONTROL_FORWARD) * 0.1f * dt, thing->moveSize, 3.0f);
    rendMatrix34 frame;
    frame.look = rendVector3{-gCamDirection.x, -gCamDirection.y, -gCamDirection.z};
    // Right is the look direction crossed with world up; if the camera looks straight up or down
    // the cross is zero and Normalized leaves it zero.
    frame.right = Normalized(Cross(frame.look, rendVector3{0.0f, 0.0f, 1.0f}));
    frame.up = Cross(frame.right, frame.look);
    // The camera sits gCamDistance along the direction and looks back the other way along it.
    frame.pos = rendVector3{gCamDirection.x * gCamDistance, gCamDirection.y * gCamDistance,
                            gCamDirection.z * gCamDistance};
    drevCamera_fixedMatrix = frame;
    if (Presses(DREVCONTROL_MAP))
        drevGameState[DREVGAME_MAP] ^= kMapFlags;
    return 1;
}

void ShowPrompt()
{
    const char* key = "PRESS_ACTIVATE_TO_RESPAWN";
    // Multiplayer keeps the respawn prompt; in single player a last save name starting with
    // "_QXAUTO_" (case ignored, 8 characters) gets the restart prompt, any other the restore
    // prompt.
    if (!(drevGameState[DREVGAME_SESSION] & DREVGAME_MULTIPLAYER))
        key = strncasecmp(drevSaveGame_lastName, "_QXAUTO_", 8) == 0 ? "PRESS_ACTIVATE_TO_RESTART"
                                                                    : "PRESS_ACTIVATE_TO_RESTORE";
    drevConsole_PrintWide(drevStrings_Get(key));
    drevConsole_PlayMessageSound();
}

void DeadPlayer(drevThingRec* thing)
{
    // A falling death takes no input here.
    if (thing->actor.typeFlags & kFallingDeath)
        return;
    // The prompt is shown once, on the first frame at or after the delay's end, and the end is
    // then cleared, so later frames go straight to the press check.
    if (drevControl_respawnDelayEnd != 0) {
        if (drevClock.totalMs < drevControl_respawnDelayEnd)
            return;
        ShowPrompt();
        drevControl_respawnDelayEnd = 0;
    }
    // A press of ACTIVATE or FIRE1 respawns or restores; FIRE1 is read only when ACTIVATE had no
    // press.
    if (Presses(DREVCONTROL_ACTIVATE) || Presses(DREVCONTROL_FIRE1))
        drevPlayer_RespawnOrRestore(thing);
}

void LivePlayer(drevThingRec* thing, float dt)
{
    gState.turnScale = (drevCamera_pCurrent ? drevCamera_pCurrent->fov : 90.0f) / 90.0f;
    drevControl_PlayerLook(thing, dt);
    // Any attach flag means the thing stands on something and walks; otherwise it flies or swims.
    if (thing->attach.flags != 0)
        drevControl_PlayerWalk(thing);
    else
        drevControl_PlayerFly(thing, dt);
    if (Presses(DREVCONTROL_ACTIVATE) && Allowed(DREVCONTROL_EVENT_ACTIVATE, 0, 1.0f))
        drevPlayerAction_Activate(thing);
    // Only an odd press count toggles the map, so two presses in one frame leave it as it was.
    if (Presses(DREVCONTROL_MAP) & 1)
        drevOverlayMap_Toggle();
    if (Down(DREVCONTROL_INCREASE))
        drevOverlayMap_ZoomIn();
    if (Down(DREVCONTROL_DECREASE))
        drevOverlayMap_ZoomOut();
}

// Sends the stop event of a movement that was on.
void Release(bool* held, int event)
{
    // The stop event carries zero arguments and is sent only if the start was reported.
    if (*held)
        drevCog_SendPlayerAction(event, 0, 0.0f);
    *held = false;
}

// A sideways thrust offered to the script: refused, the thing does not slide this frame.
void Slide(drevThingRec* thing, float side, float speed)
{
    if (side != 0.0f) {
        gState.slideHeld = true;
        // A refused slide zeroes the side thrust but leaves the held mark set, so its stop event
        // is still sent when the input rests.
        thing->physics.thrust.x = Allowed(DREVCONTROL_EVENT_SLIDE, 0, side * speed) ? side : 0.0f;
    } else {
        Release(&gState.slideHeld, DREVCONTROL_EVENT_SLIDE);
        thing->physics.thrust.x = 0.0f;
    }
}

float WalkSpeed(drevThingRec* thing)
{
    // The speed factor, with always-run or FAST at 2 and SLOW halving it. A granted crouch, the
    // slowed flag or slow ground change it: always-run on slow ground gives 1, while always-run
    // crouching on slow ground gives 0.25.
    float s = ((drevControl_settings & DREVCONTROL_ALWAYS_RUN) || Down(DREVCONTROL_FAST)) ? 2.0f : 1.0f;
    if (Down(DREVCONTROL_SLOW))
        s *= 0.5f;
    // Crouching is cleared every frame and set again only while DUCK is held and allowed.
    thing->physics.physflags &= ~kCrouching;
    if (Down(DREVCONTROL_DUCK)) {
        // The crouch event's value is 1 on its first frame and 2 while the key stays held.
        bool allowed = Allowed(DREVCONTROL_EVENT_CROUCH, 0, gState.crouchHeld ? 2.0f : 1.0f);
        gState.crouchHeld = true;
        if (allowed && !(thing->actor.typeFlags & kCannotCrouch)) {
            s = 0.5f;
            thing->physics.physflags |= kCrouching;
        }
    } else {
        Release(&gState.crouchHeld, DREVCONTROL_EVENT_CROUCH);
    }
    if (thing->physics.physflags & kSlowed)
        s = 0.5f;
    const drevSurfaceRec* ground = thing->attach.surface;
    // Halves the speed only when bit 0x1 of the attach flags is set and the attached surface has
    // either slow-ground bit.
    if ((thing->attach.flags & 0x1) && ground && (ground->flags & kSlowGround))
        s *= 0.5f;
    return s;
}

void WalkTurnAndSlide(drevThingRec* thing, float m, float s)
{
    float dt = gState.dt;
    // Relative input is a per-frame amount, so it is divided by dt to become a rate (2 over 0.02 s
    // gives 100). Absolute input scales the thing's max turn rate, slowed by s only when s is
    // below 1.
    float turn = (dt != 0.0f ? drevControl_ReadRelative(DREVCONTROL_TURN) / dt : 0.0f) +
                 drevControl_ReadAbsolute(DREVCONTROL_TURN) * thing->actor.maxRotThrust * (s < 1.0f ? s : 1.0f);
    if (turn != 0.0f) {
        turn *= gState.turnScale;
        gState.turnHeld = true;
        // A refused turn stops turning and side thrust and returns, so this frame does not ask the
        // script about sliding.
        if (!Allowed(DREVCONTROL_EVENT_TURN, 0, turn)) {
            thing->physics.angvel.y = 0.0f;
            thing->physics.thrust.x = 0.0f;
            return;
        }
        thing->physics.angvel.y = turn;
    } else {
        Release(&gState.turnHeld, DREVCONTROL_EVENT_TURN);
        thing->physics.angvel.y = 0.0f;
    }
    // The slide axis reads negative to the thing's positive x, and sideways thrust is 70 percent
    // of the max.
    Slide(thing, m * -drevControl_ReadAxis(DREVCONTROL_SLIDE) * 0.7f, s);
}

void WalkForward(drevThingRec* thing, float m, float s)
{
    float f = MlookOnly() ? 0.0f : drevControl_ReadAxis(DREVCONTROL_FORWARD);
    float fwd = m * f;
    // Backward thrust is halved: with m of 2 and full back input, fwd is -1.
    if (f <= 0.0f)
        fwd *= 0.5f;
    if (fwd != 0.0f) {
        gState.forwardHeld = true;
        // The script sees the thrust already scaled by speed, while thrust.y stays unscaled until
        // PlayerWalk multiplies it by s.
        if (Allowed(DREVCONTROL_EVENT_FORWARD, 0, fwd * s))
            thing->physics.thrust.y = fwd;
    } else {
        thing->physics.thrust.y = 0.0f;
        Release(&gState.forwardHeld, DREVCONTROL_EVENT_FORWARD);
    }
    // Pushing forward past 0.2 starts view centering when that setting is on and the view is not
    // yet centered.
    if (f > 0.2f && (drevControl_settings & DREVCONTROL_VIEW_CENTERING) && !(thing->actor.typeFlags & kCentered))
        thing->actor.typeFlags |= kCentering;
}

void WalkJump(drevThingRec* thing)
{
    if (Down(DREVCONTROL_JUMP))
        gState.jumpHeld = true;
    else
        Release(&gState.jumpHeld, DREVCONTROL_EVENT_JUMP);
    // Holding jump only keeps the held mark; a jump needs a fresh press and the script's consent.
    if (Presses(DREVCONTROL_JUMP) && Allowed(DREVCONTROL_EVENT_JUMP, 0, 1.0f))
        drevPlayerAction_Jump(thing, 1.0f);
}

} // namespace

void drevControl_ResetPlayerHandler()
{
    // Held marks are cleared without sending their stop events.
    gState = HandlerState{};
    gCamDirection = rendVector3{0.0f, -1.0f, 0.0f};
    gCamDistance = 0.2f;
}

int drevControl_PlayerHandler(drevThingRec* thing, float dt)
{
    // Only things moved by physics are controlled; anything else returns 0 at once.
    if (!thing || thing->moveType != DREVTHING_MOVE_PHYSICS)
        return 0;
    gState.dt = dt;
    // In developer mode, holding DEBUG hands the frame to the free camera and skips every other
    // control.
    if ((drevGameState[DREVGAME_DEBUG] & kDebugDevMode) && Down(DREVCONTROL_DEBUG))
        return FreeCamera(thing, dt);
    if (thing->flags & kDead) {
        DeadPlayer(thing);
        return 0;
    }
    // A suspended player gets no control, but the suspended flag is not checked for a thing that
    // is not the player type.
    if (!(thing->type == DREVTHING_PLAYER && (thing->actor.typeFlags & kSuspended)))
        LivePlayer(thing, dt);
    return 0;
}

void drevControl_PlayerLook(drevThingRec* thing, float dt)
{
    if (!thing || !IsActorOrPlayer(thing) || dt == 0.0f)
        return;
    uint32_t& flags = thing->actor.typeFlags;
    // Without head pitch, CENTER (if allowed) only turns the thing's up vector toward world up.
    if (!(flags & kHasHeadPitch)) {
        if (Down(DREVCONTROL_CENTER) && Allowed(DREVCONTROL_EVENT_CENTER, 0, 1.0f)) {
            rendVector3 worldUp{0.0f, 0.0f, 1.0f};
            drevPhysics_AlignUpVector(thing, &worldUp, dt);
        }
        return;
    }
    bool mlook = Down(DREVCONTROL_MLOOK);
    if (FreeLook() || mlook) {
        float before = thing->actor.headAngles.x;
        float pitch = before;
        bool changed = false;
        // PITCH counts downward, as its default bindings show (Page Up, the
        // hat pushed up and the mouse pushed away read negative), while the
        // head pitch counts upward, as the forward keys under MLOOK do.
        float rel = -drevControl_ReadRelative(DREVCONTROL_PITCH);
        if (rel != 0.0f) {
            // Relative pitch adds directly, scaled by field of view; absolute pitch moves at 90
            // degrees per second.
            pitch += rel * gState.turnScale;
            changed = true;
        }
        float abs = -drevControl_ReadAbsolute(DREVCONTROL_PITCH);
        if (mlook && !FreeLook())
            abs += drevControl_ReadAxis(DREVCONTROL_FORWARD);
        if (abs != 0.0f) {
            pitch += abs * gState.turnScale * 90.0f * dt;
            changed = true;
        }
        if (changed) {
            pitch = platFpu_Clamp(pitch, thing->actor.minHeadPitch, thing->actor.maxHeadPitch);
            // The event's int argument is the change in hundredths, truncated: 10 to 12.5 gives
            // 250. A refused change leaves the pitch as it was and still returns.
            if (Allowed(DREVCONTROL_EVENT_PITCH, platFpu_TruncateHeld((pitch - before) * 100.0f), pitch)) {
                SetPitch(thing, pitch);
                flags &= ~kCentering;
            }
            return;
        }
        // Free look is on by default: with the look inputs at rest, CENTER
        // still brings the view level.
    }
    if (!Down(DREVCONTROL_CENTER) && !(flags & kCentering))
        return;
    flags |= kCentering;
    // Centering moves at most 180 degrees per second toward zero: at dt 0.05 a head at 20 moves to
    // 11.
    float limit = 180.0f * dt;
    float step = platFpu_Clamp(-thing->actor.headAngles.x, -limit, limit);
    // Steps of 0.00001 or less count as arrived, which clears centering and marks the view
    // centered.
    if (std::fabs(step) <= 0.00001f)
        step = 0.0f;
    if (step != 0.0f) {
        SetPitch(thing, thing->actor.headAngles.x + step);
    } else {
        flags &= ~kCentering;
        flags |= kCentered;
    }
}

void drevControl_PlayerWalk(drevThingRec* thing)
{
    if (!thing)
        return;
    float s = WalkSpeed(thing);
    if (!IsActorOrPlayer(thing))
        return;
    float m = MaxThrust(thing);
    if (Down(DREVCONTROL_SLIDETOGGLE)) {
        // With the slide toggle held, turn input slides instead of turning: full right turn with m
        // of 1 gives -0.7.
        float side = platFpu_Clamp(-drevControl_ReadAxis(DREVCONTROL_TURN) - drevControl_ReadAxis(DREVCONTROL_SLIDE),
                                   -1.0f, 1.0f) *
                     m * 0.7f;
        if (side != 0.0f)
            thing->physics.angvel.y = 0.0f;
        Slide(thing, side, s);
    } else {
        WalkTurnAndSlide(thing, m, s);
    }
    WalkForward(thing, m, s);
    // Walking never thrusts vertically; jumping is left to the jump action.
    thing->physics.thrust.z = 0.0f;
    // The speed factor applies to both horizontal thrusts after the script has approved them.
    if (s != 1.0f) {
        thing->physics.thrust.x *= s;
        thing->physics.thrust.y *= s;
    }
    WalkJump(thing);
}

void drevControl_PlayerFly(drevThingRec* thing, float dt)
{
    if (!thing)
        return;
    bool swimming = (thing->physics.physflags & kFlying) || (thing->sector && (thing->sector->flags & DREVSECTOR_UNDERWATER));
    if (!IsActorOrPlayer(thing))
        return;
    float m = MaxThrust(thing);
    drevThingPhysics& ph = thing->physics;
    ph.thrust.y = MlookOnly() ? 0.0f : m * drevControl_ReadAxis(DREVCONTROL_FORWARD);
    ph.thrust.z = 0.0f;
    const rendVector3& head = thing->actor.headAngles;
    bool headTurned = head.x != 0.0f || head.y != 0.0f || head.z != 0.0f;
    // Below the surface, a head turned in any way rotates the thrust so swimming follows where the
    // head points; the rotated y and z are kept, while x is written below.
    if (swimming && !(thing->physics.physflags & kWaterSurface) && headTurned && (ph.thrust.x != 0.0f || ph.thrust.y != 0.0f)) {
        rendMatrix34 turn;
        rendMatrix_BuildRotate(&turn, &head);
        ph.thrust = Rotate(turn, ph.thrust);
    }
    if (Down(DREVCONTROL_SLIDETOGGLE)) {
        ph.angvel.y = 0.0f;
        ph.thrust.x = platFpu_Clamp(-drevControl_ReadAxis(DREVCONTROL_TURN) - drevControl_ReadAxis(DREVCONTROL_SLIDE),
                                    -1.0f, 1.0f) *
                      m * 0.7f;
    } else {
        ph.thrust.x = m * -drevControl_ReadAxis(DREVCONTROL_SLIDE) * 0.7f;
        // Flying turns at the full max rate, with no speed factor.
        ph.angvel.y = (dt != 0.0f ? drevControl_ReadRelative(DREVCONTROL_TURN) / dt : 0.0f) +
                      drevControl_ReadAbsolute(DREVCONTROL_TURN) * thing->actor.maxRotThrust;
    }
    if (swimming) {
        if (Down(DREVCONTROL_JUMP)) {
            // Below the surface, held jump rises at half the base max thrust, without the extra
            // speed; at the surface a fresh press jumps out.
            if (!(thing->physics.physflags & kWaterSurface))
                ph.thrust.z += thing->actor.maxThrust * 0.5f;
            else if (Presses(DREVCONTROL_JUMP))
                drevPlayerAction_Jump(thing, 1.0f);
        }
        if (Down(DREVCONTROL_DUCK))
            ph.thrust.z -= thing->actor.maxThrust * 0.5f;
    } else if (Down(DREVCONTROL_DUCK)) {
        thing->physics.physflags |= kCrouching;
    } else {
        thing->physics.physflags &= ~kCrouching;
    }
}
