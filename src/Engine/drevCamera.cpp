// The engine's cameras (see drevCamera.h).
#include "Engine/drevCamera.h"

#include <cmath>

#include "Engine/drevState.h"
#include "General/stdMath.h"
#include "Platform/platFpu.h"
#include "Render/rendCanvas.h"
#include "World/drevThing.h"
#include "World/drevWorld.h"

// Holds the engine's seven camera slots: six static records, with slot 3 left null. It also keeps
// the current camera and the state that every camera shares: the orbit and fixed matrices and the
// view shake. Startup fills the slots, and Open builds each slot's render camera on the canvas.
// SetCurrent picks a camera by priority and places it at once. Each Update reads the focus thing
// through drevCamera_ReadFocus, runs the Place function for the camera's type, copies the eye's
// position and angles, and fades the shake by the frame time.
drevCameraRec* drevCamera_aCameras[DREVCAMERA_NUM_SLOTS] = {};
drevCameraRec* drevCamera_pCurrent = nullptr;
int drevCamera_bStarted = 0;
int drevCamera_bOpen = 0;
int drevCamera_cyclePos = 0;
int drevCamera_stateWord = 0;
uint32_t drevCamera_stateFlags = 0;
rendMatrix34 drevCamera_orbitMatrix = rendMatrix_identity34;
rendMatrix34 drevCamera_fixedMatrix = rendMatrix_identity34;
drevCameraShake drevCamera_povShake = {};
// The engine frame in which the orbit last turned; none since it started.
static bool drevCamera_bOrbitTurned = false;
static uint32_t drevCamera_orbitTurnFrame = 0;

namespace {

// Storage behind drevCamera_aCameras, indexed the same way; Startup never initializes the record
// at DREVCAMERA_EMPTY_SLOT or points a slot at it.
drevCameraRec drevCamera_aRecords[DREVCAMERA_NUM_SLOTS];
// The slots CycleCamera steps through, indexed by drevCamera_cyclePos (0 or 1): eye, then chase.
const int kCycle[2] = {DREVCAMERA_SLOT_EYE, DREVCAMERA_SLOT_CHASE};
// Type given to each built-in slot by Startup; the 0 at index 3 is never used, because that slot
// is skipped.
const int kSlotTypes[DREVCAMERA_NUM_SLOTS] = {DREVCAMERA_EYE,   DREVCAMERA_CHASE,    DREVCAMERA_FREE, 0,
                                              DREVCAMERA_ORBIT, DREVCAMERA_EXTERNAL, DREVCAMERA_FIXED};
// Given only to the chase slot; PlaceChase adds it to the eye matrix after the view shake.
const rendVector3 kChaseOffset = {0.0f, -0.2f, 0.06f};

// Returns -1, 0 or 1. StepZoom uses it both for the direction of travel and to notice when a step
// passes the target.
float drevCamera_Sign(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

// Moves v toward 0 by step without crossing it.
float drevCamera_Decay(float v, float step)
{
    // Examples: Decay(0.5, 0.2) gives 0.3; Decay(0.1, 0.2) gives 0 instead of -0.1; Decay(-0.1,
    // 0.2) gives 0.
    if (v > 0.0f)
        return v - step > 0.0f ? v - step : 0.0f;
    if (v < 0.0f)
        return v + step < 0.0f ? v + step : 0.0f;
    return v;
}

void drevCamera_Decay3(rendVector3* v, float step)
{
    v->x = drevCamera_Decay(v->x, step);
    v->y = drevCamera_Decay(v->y, step);
    v->z = drevCamera_Decay(v->z, step);
}

rendVector3 drevCamera_Add(const rendVector3& a, const rendVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// Rebuilds the render camera. It uses the render camera's own fov when that is positive, else the
// record's fov, so a fov set by a zoom stays through Open and SetCanvas. Returns 0 when
// rendCamera_Init fails.
int drevCamera_Init3D(drevCameraRec* camera, rendCanvas* canvas)
{
    rendCamera_FreeContents(&camera->camera3D);
    if (!rendCamera_Init(&camera->camera3D, camera->camera3D.fov > 0.0f ? camera->camera3D.fov : camera->fov, 0,
                         DREVCAMERA_NEAR, DREVCAMERA_FAR, camera->aspect))
        return 0;
    rendCamera_SetAttenuation(&camera->camera3D, DREVCAMERA_ATTENUATION, DREVCAMERA_FAR_ATTENUATION);
    if (canvas)
        rendCamera_SetCanvas(&camera->camera3D, canvas);
    return 1;
}

// Seeds the orbit matrix from the focus orientation, or from identity with no focus, then turns it
// by -45 in the second angle component. Clearing the turned flag lets the first PlaceOrbit turn
// even within the same engine frame.
void drevCamera_StartOrbit(const drevCameraRec* camera)
{
    drevCameraFocus f;
    drevCamera_orbitMatrix = drevCamera_ReadFocus(camera->primaryFocus, &f) ? f.orient : rendMatrix_identity34;
    const rendVector3 turn = {0.0f, -45.0f, 0.0f};
    rendMatrix_PreRotate(&drevCamera_orbitMatrix, &turn);
    drevCamera_bOrbitTurned = false;
}

// Steps an active zoom and sets the mip scale to 1/zoomFactor. A thing on a path with a first node
// takes that node's matrix unchanged. Any other thing takes its orientation, rotated by the head
// angles (actors only) plus the shake angles, then moved to its position and, for actors, by the
// eye offset and the shake offset.
void drevCamera_PlaceEye(drevCameraRec* camera, const drevCameraFocus& t)
{
    if (camera->bZoomActive)
        drevCamera_StepZoom(camera);
    rendCamera_SetMipScale(camera->zoomScale);
    rendMatrix34& eye = camera->eyeMatrix;
    if (t.moveType == DREVTHING_MOVE_PATH && t.firstNode) {
        eye = *t.firstNode;
    } else {
        eye = t.orient;
        eye.pos = {0.0f, 0.0f, 0.0f};
        rendVector3 angles = drevCamera_Add(t.bActor ? t.headAngles : rendVector3{}, drevCamera_povShake.angleOffset);
        if (t.moveType == DREVTHING_MOVE_PHYSICS) {
            // Roll follows sideways speed: a velocity of 1 along the thing's right gives 5, and 2
            // gives 10, clamped to 8. The shake's z angle is added after the clamp and replaces
            // the head's z angle.
            float roll = 5.0f * rendVector_Dot3(&t.orient.right, &t.velocity);
            angles.z = platFpu_Clamp(roll, -8.0f, 8.0f) + drevCamera_povShake.angleOffset.z;
        }
        rendMatrix_PostRotate(&eye, &angles);
        rendMatrix_PreTranslate(&eye, &t.position);
        if (t.bActor) {
            rendMatrix_PostTranslate(&eye, &t.eyeOffset);
            rendMatrix_PostTranslate(&eye, &drevCamera_povShake.posOffset);
        }
        rendMatrix_Normalize(&eye);
    }
    // The sector comes from a trace from the thing's position to where the eye ended up, so it
    // matches the eye and not the thing.
    camera->sector = drevCamera_TraceSector(t.sector, &t.position, &eye.pos);
}

// Builds a head matrix the same way as the eye camera and pulls it in from the thing's position.
// It then adds the shake and the camera's offset, and aims at a point 0.3 ahead of the pulled-in
// head.
void drevCamera_PlaceChase(drevCameraRec* camera, const drevCameraFocus& t)
{
    const rendVector3 angles = drevCamera_Add(t.bActor ? t.headAngles : rendVector3{}, drevCamera_povShake.angleOffset);
    rendMatrix34 m = t.orient;
    m.pos = {0.0f, 0.0f, 0.0f};
    rendMatrix_PostRotate(&m, &angles);
    rendMatrix_PreTranslate(&m, &t.position);
    if (t.bActor)
        rendMatrix_PreTranslate(&m, &t.eyeOffset);
    // PullIn may move m.pos. p0 keeps the pulled point so that the second pull starts from it, in
    // the sector s1 that the first pull returned.
    drevSectorRec* s1 = drevCamera_PullIn(t.sector, &t.position, &m.pos);
    const rendVector3 p0 = m.pos;
    rendMatrix34& eye = camera->eyeMatrix;
    eye = m;
    rendMatrix_PostTranslate(&eye, &drevCamera_povShake.posOffset);
    rendMatrix_PostTranslate(&eye, &camera->offset);
    const rendVector3 ahead = {0.0f, 0.3f, 0.0f};
    rendMatrix_PostTranslate(&m, &ahead);
    const rendVector3 from = eye.pos;
    rendMatrix_BuildLookAt(&eye, &from, &m.pos, 0.0f);
    // A second pull, so that the shifts from the shake and the offset are also kept inside the
    // level.
    camera->sector = drevCamera_PullIn(s1, &p0, &eye.pos);
}

// The eye sits at the end of a 0.2 arm, turned by the orbit matrix, from a target 0.05 above the
// thing, and looks at that target.
void drevCamera_PlaceOrbit(drevCameraRec* camera, const drevCameraFocus& t)
{
    const rendVector3 arm = {0.0f, 0.2f, 0.0f};
    rendVector3 v;
    rendMatrix_RotateVector(&v, &arm, &drevCamera_orbitMatrix);
    const rendVector3 target = {t.position.x, t.position.y, t.position.z + 0.05f};
    const rendVector3 from = drevCamera_Add(target, v);
    rendMatrix_BuildLookAt(&camera->eyeMatrix, &from, &target, 0.0f);
    camera->sector = drevCamera_PullIn(t.sector, &t.position, &camera->eyeMatrix.pos);
    // The orbit keeps to the game's time: it turns once an engine frame, by
    // that frame's time. The game draws a frame at every idle tick, several
    // times between two engine ticks on a fast machine, and turning at each
    // drawing would spin the camera round as fast as frames are drawn.
    if (drevCamera_bOrbitTurned && drevCamera_orbitTurnFrame == drevMain_frameCount)
        return;
    drevCamera_bOrbitTurned = true;
    drevCamera_orbitTurnFrame = drevMain_frameCount;
    // The turn is 8 × frameSecs once per engine frame: a 0.05 s frame turns by 0.4, and one second
    // of game time turns by 8 at any drawing rate.
    const rendVector3 turn = {0.0f, 8.0f * drevClock.frameSecs, 0.0f};
    rendMatrix_PreRotate(&drevCamera_orbitMatrix, &turn);
    rendMatrix_Normalize(&drevCamera_orbitMatrix);
}

void drevCamera_PlaceExternal(drevCameraRec* camera, const drevCameraFocus& t)
{
    // d = (0, 1/√2, 1/√2), so the eye sits about (0, 0.141, 0.141) from the thing and looks back
    // along -d. The right and up axes come from cross products with world z.
    const float k = 1.0f / sqrtf(2.0f);
    const rendVector3 d = {0.0f, k, k};
    rendMatrix34& eye = camera->eyeMatrix;
    const rendVector3 worldUp = {0.0f, 0.0f, 1.0f};
    eye.look = {-d.x, -d.y, -d.z};
    rendVector_Cross3(&eye.right, &eye.look, &worldUp);
    rendVector_Cross3(&eye.up, &eye.right, &eye.look);
    eye.pos = {t.position.x + 0.2f * d.x, t.position.y + 0.2f * d.y, t.position.z + 0.2f * d.z};
    rendMatrix_Normalize(&eye);
    camera->sector = drevCamera_PullIn(t.sector, &t.position, &eye.pos);
}

// Copies the whole fixed matrix, then pre-translates it by the focus position, so the fixed view
// follows the thing's position but not its turning.
void drevCamera_PlaceFixed(drevCameraRec* camera, const drevCameraFocus& t)
{
    camera->eyeMatrix = drevCamera_fixedMatrix;
    rendMatrix_PreTranslate(&camera->eyeMatrix, &t.position);
    camera->sector = drevCamera_TraceSector(t.sector, &t.position, &camera->eyeMatrix.pos);
}

} // namespace

// Each slot except 3 is zeroed and initialized with its type, priority 0, fov 90, aspect 1, no
// canvas and no focus. The result of Init is not checked.
int drevCamera_Startup()
{
    for (int i = 0; i < DREVCAMERA_NUM_SLOTS; i++) {
        drevCamera_aCameras[i] = nullptr;
        if (i == DREVCAMERA_EMPTY_SLOT)
            continue;
        drevCameraRec* camera = &drevCamera_aRecords[i];
        *camera = {};
        drevCamera_Init(camera, 0, kSlotTypes[i], 90.0f, 1.0f, nullptr, nullptr, nullptr);
        drevCamera_aCameras[i] = camera;
    }
    // Must come after Init, which zeroes offset.
    drevCamera_aCameras[DREVCAMERA_SLOT_CHASE]->offset = kChaseOffset;
    drevCamera_cyclePos = 0;
    drevCamera_bStarted = 1;
    return 1;
}

// Releases the render contents of each slot. The records are static and are not freed.
void drevCamera_Shutdown()
{
    for (drevCameraRec*& camera : drevCamera_aCameras) {
        if (camera)
            drevCamera_FreeContents(camera);
        camera = nullptr;
    }
    if (drevCamera_pCurrent && rendCamera_pCurrent == &drevCamera_pCurrent->camera3D)
        rendCamera_pCurrent = nullptr;
    drevCamera_pCurrent = nullptr;
    drevCamera_bStarted = 0;
    drevCamera_bOpen = 0;
}

// Returns 0 when already open. Failures of Init3D are ignored. Because each render camera was
// rebuilt, the current one is made current again and placed.
int drevCamera_Open(rendCanvas* canvas, float aspect)
{
    if (drevCamera_bOpen)
        return 0;
    for (drevCameraRec* camera : drevCamera_aCameras) {
        if (!camera)
            continue;
        camera->aspect = aspect;
        drevCamera_Init3D(camera, canvas);
    }
    if (drevCamera_pCurrent) {
        rendCamera_SetCurrent(&drevCamera_pCurrent->camera3D);
        drevCamera_Update(drevCamera_pCurrent);
    }
    drevCamera_bOpen = 1;
    return 1;
}

// Clears only the flag: render cameras, focus and the current camera stay.
void drevCamera_Close() { drevCamera_bOpen = 0; }

void drevCamera_ForgetLevel()
{
    for (drevCameraRec* camera : drevCamera_aCameras) {
        if (!camera)
            continue;
        camera->primaryFocus = camera->secondaryFocus = nullptr;
        camera->sector = nullptr;
    }
}

// Clears bit 0 of the state flags and points every slot at the world's view thing, or at null with
// no world. Eye and chase get no secondary focus. The eye camera takes over unless the current
// camera has a strictly higher priority.
void drevCamera_ResetForLevel()
{
    drevCamera_stateFlags &= ~1u;
    drevThingRec* focus = drevMain_pCurrentWorld ? drevMain_pCurrentWorld->viewThing : nullptr;
    for (int i = 0; i < DREVCAMERA_NUM_SLOTS; i++) {
        drevCameraRec* camera = drevCamera_aCameras[i];
        if (!camera)
            continue;
        camera->primaryFocus = focus;
        camera->secondaryFocus = (i == DREVCAMERA_SLOT_EYE || i == DREVCAMERA_SLOT_CHASE) ? nullptr : focus;
    }
    drevCamera_stateWord = 0;
    drevCameraRec* eye = drevCamera_aCameras[DREVCAMERA_SLOT_EYE];
    if (eye && !(drevCamera_pCurrent && drevCamera_pCurrent->priority > eye->priority))
        drevCamera_SetCurrent(eye);
    drevCamera_cyclePos = 0;
}

// camera3D is zeroed and given the requested fov before Init3D, which then uses that fov. On a 0
// return, the pose and zoom fields are left as they were.
int drevCamera_Init(drevCameraRec* camera, int priority, int type, float fov, float aspect, rendCanvas* canvas,
                    drevThingRec* primary, drevThingRec* secondary)
{
    rendCamera_FreeContents(&camera->camera3D);
    camera->type = type;
    camera->priority = priority;
    camera->fov = fov;
    camera->aspect = aspect;
    camera->primaryFocus = primary;
    camera->secondaryFocus = secondary;
    camera->sector = nullptr;
    camera->camera3D = {};
    camera->camera3D.fov = fov;
    if (!drevCamera_Init3D(camera, canvas))
        return 0;
    camera->position = {0.0f, 0.0f, 0.0f};
    camera->angles = {0.0f, 0.0f, 0.0f};
    camera->offset = {0.0f, 0.0f, 0.0f};
    camera->eyeMatrix = rendMatrix_identity34;
    camera->bZoomActive = 0;
    camera->zoomFactor = 1.0f;
    camera->zoomScale = 1.0f;
    camera->zoomTargetFov = fov;
    camera->zoomRate = 0.0f;
    return 1;
}

// Allocated from the world's blocks; a failed Init gives the block back.
drevCameraRec* drevCamera_New(int priority, int type, float fov, float aspect, rendCanvas* canvas,
                              drevThingRec* primary, drevThingRec* secondary)
{
    drevCameraRec* camera = (drevCameraRec*)drevWorld_AllocArray(1, sizeof(drevCameraRec));
    if (!camera)
        return nullptr;
    if (!drevCamera_Init(camera, priority, type, fov, aspect, canvas, primary, secondary)) {
        drevWorld_FreeBlock(camera);
        return nullptr;
    }
    return camera;
}

// The counterpart of drevCamera_New. Null is ignored, and a camera that is current stops being
// current.
void drevCamera_Free(drevCameraRec* camera)
{
    if (!camera)
        return;
    drevCamera_FreeContents(camera);
    if (drevCamera_pCurrent == camera)
        drevCamera_pCurrent = nullptr;
    drevWorld_FreeBlock(camera);
}

void drevCamera_FreeContents(drevCameraRec* camera)
{
    if (rendCamera_pCurrent == &camera->camera3D)
        rendCamera_pCurrent = nullptr;
    rendCamera_FreeContents(&camera->camera3D);
}

int drevCamera_SetCanvas(drevCameraRec* camera, rendCanvas* canvas, float aspect)
{
    camera->aspect = aspect;
    return drevCamera_Init3D(camera, canvas);
}

// Refuses null and any camera with lower priority than the current one; an equal priority wins.
// Sets stateWord to 1, seeds the orbit for orbit cameras and places the camera at once.
int drevCamera_SetCurrent(drevCameraRec* camera)
{
    if (!camera)
        return 0;
    if (drevCamera_pCurrent && camera->priority < drevCamera_pCurrent->priority)
        return 0;
    drevCamera_pCurrent = camera;
    drevCamera_stateWord = 1;
    rendCamera_SetCurrent(&camera->camera3D);
    if (camera->type == DREVCAMERA_ORBIT)
        drevCamera_StartOrbit(camera);
    drevCamera_Update(camera);
    return 1;
}

void drevCamera_CycleCamera()
{
    // Alternates cyclePos between 0 and 1. It advances even when SetCurrent then refuses the
    // camera for its priority.
    drevCamera_cyclePos = drevCamera_cyclePos >= 1 ? 0 : drevCamera_cyclePos + 1;
    drevCamera_SetCurrent(drevCamera_aCameras[kCycle[drevCamera_cyclePos]]);
}

void drevCamera_RestoreCurrent() { drevCamera_SetCurrent(drevCamera_aCameras[kCycle[drevCamera_cyclePos]]); }

// Checks only null and priority and sets stateWord to 2; the current camera does not change here.
int drevCamera_RequestCurrent(drevCameraRec* camera)
{
    if (!camera || (drevCamera_pCurrent && camera->priority < drevCamera_pCurrent->priority))
        return 0;
    drevCamera_stateWord = 2;
    return 1;
}

drevCameraRec* drevCamera_SetFocus(drevCameraRec* camera, drevThingRec* primary, drevThingRec* secondary)
{
    if (!camera)
        return nullptr;
    camera->primaryFocus = primary;
    camera->secondaryFocus = secondary;
    return camera;
}

drevThingRec* drevCamera_GetPrimaryFocus(const drevCameraRec* camera) { return camera ? camera->primaryFocus : nullptr; }

drevThingRec* drevCamera_GetSecondaryFocus(const drevCameraRec* camera)
{
    return camera ? camera->secondaryFocus : nullptr;
}

// Null, a missing canvas, and a zoom that is not positive (NaN included) are ignored. h is half
// the clip width, so a 0..639 clip gives 320. When the fov matches the current one, nothing
// changes, not even zoomFactor. A rate of 0 applies at once; otherwise StepZoom moves toward the
// target by rate per second.
void drevCamera_SetZoom(drevCameraRec* camera, float zoomFactor, float rate)
{
    if (!camera || !camera->camera3D.canvas || !(zoomFactor > 0.0f))
        return;
    const rendCanvas* canvas = camera->camera3D.canvas;
    const float h = (float)(canvas->clipX1 - canvas->clipX0 + 1) * 0.5f;
    const float fov = -2.0f * stdMath_ArcTan4(h * zoomFactor, h);
    if (fov == camera->camera3D.fov)
        return;
    camera->zoomFactor = zoomFactor;
    camera->zoomScale = 1.0f / zoomFactor;
    if (rate != 0.0f) {
        camera->bZoomActive = 1;
        camera->zoomTargetFov = fov;
        camera->zoomRate = rate;
    } else {
        rendCamera_SetFOV(&camera->camera3D, fov);
        camera->zoomRate = 0.0f;
        camera->bZoomActive = 0;
    }
}

void drevCamera_StepZoom(drevCameraRec* camera)
{
    rendCamera* camera3D = &camera->camera3D;
    if (!camera3D->canvas || !camera->bZoomActive)
        return;
    const float current = camera3D->fov, target = camera->zoomTargetFov;
    // Example: current 90, target 60, rate 30, frameSecs 0.05 gives 88.5. From 61, the step gives
    // 59.5; the sign of (next - target) flips from 1 to -1, so next snaps to 60.
    float next = current + camera->zoomRate * drevClock.frameSecs * drevCamera_Sign(target - current);
    bool arrived = false;
    if (drevCamera_Sign(next - target) != drevCamera_Sign(current - target)) {
        next = target;
        arrived = true;
    }
    rendCamera_SetFOV(camera3D, next);
    // Also stops when the fov did not move, as with a zero step, so the zoom never stays active
    // without progress.
    if (arrived || camera3D->fov == current) {
        camera->zoomRate = 0.0f;
        camera->bZoomActive = 0;
    }
}

// Without a focus the camera stays where it was, but an eye camera still steps its zoom, which
// PlaceEye would otherwise do. Free cameras and unknown types are not placed either way.
void drevCamera_Update(drevCameraRec* camera)
{
    if (!camera)
        return;
    drevCameraFocus t;
    const bool focus = drevCamera_ReadFocus(camera->primaryFocus, &t);
    if (focus) {
        switch (camera->type) {
        case DREVCAMERA_EYE:
            drevCamera_PlaceEye(camera, t);
            break;
        case DREVCAMERA_CHASE:
            drevCamera_PlaceChase(camera, t);
            break;
        case DREVCAMERA_ORBIT:
            drevCamera_PlaceOrbit(camera, t);
            break;
        case DREVCAMERA_EXTERNAL:
            drevCamera_PlaceExternal(camera, t);
            break;
        case DREVCAMERA_FIXED:
            drevCamera_PlaceFixed(camera, t);
            break;
        default:
            break;
        }
    } else if (camera->type == DREVCAMERA_EYE && camera->bZoomActive) {
        drevCamera_StepZoom(camera);
    }
    camera->position = camera->eyeMatrix.pos;
    rendMatrix_ExtractAngles(&camera->eyeMatrix, &camera->angles);
    const float dt = drevClock.frameSecs;
    // Example: posDecay 2 with a 0.05 s frame moves each shake offset component 0.1 toward zero.
    drevCamera_Decay3(&drevCamera_povShake.posOffset, drevCamera_povShake.posDecay * dt);
    drevCamera_Decay3(&drevCamera_povShake.angleOffset, drevCamera_povShake.angleDecay * dt);
}

// Replaces the current shake rather than adding to it.
void drevCamera_SetPovShake(const rendVector3* posOffset, const rendVector3* angleOffset, float posDecay,
                            float angleDecay)
{
    drevCamera_povShake.posOffset = *posOffset;
    drevCamera_povShake.angleOffset = *angleOffset;
    drevCamera_povShake.posDecay = posDecay;
    drevCamera_povShake.angleDecay = angleDecay;
}

void drevCamera_SetStateFlags(uint32_t flags) { drevCamera_stateFlags = flags; }
uint32_t drevCamera_GetStateFlags() { return drevCamera_stateFlags; }

drevCameraRec* drevCamera_GetSlot(int slot)
{
    if (slot < 0 || slot >= DREVCAMERA_NUM_SLOTS || slot == DREVCAMERA_EMPTY_SLOT)
        return nullptr;
    return drevCamera_aCameras[slot];
}
