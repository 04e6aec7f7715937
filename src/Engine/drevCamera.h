// Engine cameras: the current camera the world is heard and drawn from.
// Until the camera module lands, the record holds only its leading fields
// (those the sound mixer and the actors read) and the current camera is a
// slot that the module or a test fills.
#pragma once
#include <cstdint>

#include "Render/rendMatrix.h"
#include "Render/rendVector.h"

struct drevSectorRec;
struct drevThingRec;

// drevCameraRec::type
enum : int32_t {
    DREVCAMERA_EYE = 1,
    DREVCAMERA_CHASE = 4,
    DREVCAMERA_FREE = 8,
    DREVCAMERA_ORBIT = 32,
    DREVCAMERA_EXTERNAL = 64,
    DREVCAMERA_FIXED = 128,
};

struct drevCameraRec {
    int32_t type;
    int32_t priority;
    float fov;
    float aspect;
    drevThingRec* primaryFocus;
    drevThingRec* secondaryFocus;
    drevSectorRec* sector;
    rendVector3 offset;
    rendMatrix34 eyeMatrix; // right, look and up axes
    rendVector3 position;
    rendVector3 angles;
};

constexpr int DREVCAMERA_NUM_SLOTS = 7;
// Slot 5: the external camera that watches a dead focus thing.
constexpr int DREVCAMERA_SLOT_EXTERNAL = 5;

extern drevCameraRec drevCamera_aCameras[DREVCAMERA_NUM_SLOTS];
extern drevCameraRec* drevCamera_pCurrent;
extern int (*drevCamera_SetCurrent)(drevCameraRec* camera);
