// The engine's cameras: a fixed set of seven slots (slot 3 stays empty), the
// current camera the world is drawn from, the per-frame placement of each
// camera type relative to its focus thing (pulled in front of walls), the
// field-of-view zoom and the view shake.
#pragma once
#include <cstdint>

#include "Render/rendCamera.h"
#include "Render/rendMatrix.h"

struct drevThingRec;
struct drevSectorRec;
struct rendCanvas;

// drevCameraRec::type
enum : int32_t {
    DREVCAMERA_EYE = 1,
    DREVCAMERA_CHASE = 4,
    DREVCAMERA_FREE = 8,
    DREVCAMERA_ORBIT = 32,
    DREVCAMERA_EXTERNAL = 64,
    DREVCAMERA_FIXED = 128,
};

enum {
    DREVCAMERA_NUM_SLOTS = 7,
    DREVCAMERA_EMPTY_SLOT = 3,
    DREVCAMERA_SLOT_EYE = 0,
    DREVCAMERA_SLOT_CHASE = 1,
    DREVCAMERA_SLOT_FREE = 2,
    DREVCAMERA_SLOT_ORBIT = 4,
    DREVCAMERA_SLOT_EXTERNAL = 5,
    DREVCAMERA_SLOT_FIXED = 6,
};

constexpr float DREVCAMERA_NEAR = 1.0f / 64.0f;
constexpr float DREVCAMERA_FAR = 64.0f;
constexpr float DREVCAMERA_ATTENUATION = 0.4f;
constexpr float DREVCAMERA_FAR_ATTENUATION = 0.8f;

struct drevCameraRec {
    int32_t type;
    int32_t priority;
    float fov;
    float aspect;
    drevThingRec* primaryFocus;
    drevThingRec* secondaryFocus;
    drevSectorRec* sector;
    rendVector3 offset;
    rendMatrix34 eyeMatrix;
    rendVector3 position;
    rendVector3 angles;
    rendCamera camera3D;
    int32_t bZoomActive;
    float zoomFactor;
    float zoomScale;
    float zoomTargetFov;
    float zoomRate;
};

struct drevCameraShake {
    rendVector3 posOffset;
    rendVector3 angleOffset;
    float posDecay;
    float angleDecay;
};

extern drevCameraRec* drevCamera_aCameras[DREVCAMERA_NUM_SLOTS];
extern drevCameraRec* drevCamera_pCurrent;
extern int drevCamera_bStarted;
extern int drevCamera_bOpen;
extern int drevCamera_cyclePos;
extern int drevCamera_stateWord;
extern uint32_t drevCamera_stateFlags;
extern rendMatrix34 drevCamera_orbitMatrix;
extern rendMatrix34 drevCamera_fixedMatrix;
extern drevCameraShake drevCamera_povShake;

int drevCamera_Startup();
void drevCamera_Shutdown();
int drevCamera_Open(rendCanvas* canvas, float aspect);
void drevCamera_Close();
void drevCamera_ResetForLevel();
// The level's things and sectors are freed with it: no camera keeps one.
void drevCamera_ForgetLevel();
int drevCamera_Init(drevCameraRec* camera, int priority, int type, float fov, float aspect, rendCanvas* canvas,
                    drevThingRec* primary, drevThingRec* secondary);
drevCameraRec* drevCamera_New(int priority, int type, float fov, float aspect, rendCanvas* canvas,
                              drevThingRec* primary, drevThingRec* secondary);
void drevCamera_Free(drevCameraRec* camera);
void drevCamera_FreeContents(drevCameraRec* camera);
int drevCamera_SetCanvas(drevCameraRec* camera, rendCanvas* canvas, float aspect);
int drevCamera_SetCurrent(drevCameraRec* camera);
void drevCamera_CycleCamera();
void drevCamera_RestoreCurrent();
int drevCamera_RequestCurrent(drevCameraRec* camera);
drevCameraRec* drevCamera_SetFocus(drevCameraRec* camera, drevThingRec* primary, drevThingRec* secondary);
drevThingRec* drevCamera_GetPrimaryFocus(const drevCameraRec* camera);
drevThingRec* drevCamera_GetSecondaryFocus(const drevCameraRec* camera);
void drevCamera_SetZoom(drevCameraRec* camera, float zoomFactor, float rate);
void drevCamera_StepZoom(drevCameraRec* camera);
void drevCamera_Update(drevCameraRec* camera);
void drevCamera_SetPovShake(const rendVector3* posOffset, const rendVector3* angleOffset, float posDecay,
                            float angleDecay);
void drevCamera_SetStateFlags(uint32_t flags);
uint32_t drevCamera_GetStateFlags();
drevSectorRec* drevCamera_PullIn(drevSectorRec* sector, const rendVector3* from, rendVector3* to);
// The camera of a script's slot number: null for slot 3 (empty) and for
// numbers outside 0..6, which scripts may name but which hold no camera.
drevCameraRec* drevCamera_GetSlot(int slot);

// What the placements read from a focus thing (drevCameraFocus.cpp): false
// for a null thing, which leaves the camera where it was.
struct drevCameraFocus {
    int32_t type;
    int32_t moveType;
    drevSectorRec* sector;
    rendVector3 position;
    rendMatrix34 orient; // position row zero
    rendVector3 velocity;
    int bActor;          // actors and players: head angles and eye offset apply
    rendVector3 headAngles;
    rendVector3 eyeOffset;
    const rendMatrix34* firstNode; // keyframe-animated models: the first node's matrix
};
bool drevCamera_ReadFocus(const drevThingRec* thing, drevCameraFocus* out);
// The sector reached by a straight move of a small sphere from `from` (in
// `sector`) to `to`.
drevSectorRec* drevCamera_TraceSector(drevSectorRec* sector, const rendVector3* from, const rendVector3* to);
