// Keyframes: one animation of a model's hierarchy read from a ".key" text
// file: per animated node a list of poses with their per-frame changes, the
// frame count and rate, a node-type mask and up to eight markers.
#pragma once
#include <cstdint>

#include "Render/rendVector.h"

enum {
    RENDKEYFRAME_MAX_MARKERS = 8,
};

// rendKeyframeEntry::flags
enum {
    RENDKEYFRAME_MOVE_POSITION = 0x1,
    RENDKEYFRAME_MOVE_ANGLES = 0x2,
};

struct rendKeyframeEntry {
    float frame;
    uint32_t flags;
    rendVector3 position;
    rendVector3 angles;
    rendVector3 dPosition;
    rendVector3 dAngles;
};

struct rendKeyframeNode {
    int32_t nodeNum;
    int32_t numEntries;
    rendKeyframeEntry* aEntries;
};

struct rendKeyframe {
    char name[32];
    int32_t index;
    uint32_t flags;
    int32_t numJoints;
    uint32_t typeMask;
    float fps;
    uint32_t numFrames;
    int32_t numNodes;
    rendKeyframeNode* aNodes;
    int32_t numMarkers;
    float aMarkerFrames[RENDKEYFRAME_MAX_MARKERS];
    int32_t aMarkerTypes[RENDKEYFRAME_MAX_MARKERS];
};

typedef rendKeyframe* (*rendKeyframe_LoadHook)(const char* fileName);
typedef void (*rendKeyframe_FreeHook)(rendKeyframe* keyframe);

rendKeyframe_LoadHook rendKeyframe_SetLoadHook(rendKeyframe_LoadHook hook);
rendKeyframe_FreeHook rendKeyframe_SetFreeHook(rendKeyframe_FreeHook hook);
void rendKeyframe_Init(rendKeyframe* keyframe);
rendKeyframe* rendKeyframe_Load(const char* fileName);
int rendKeyframe_Read(const char* fileName, rendKeyframe* keyframe);
void rendKeyframe_Free(rendKeyframe* keyframe);
void rendKeyframe_FreeContents(rendKeyframe* keyframe);

// The character editor's preview hook: a fresh record read from "3do\key";
// null when the read fails.
rendKeyframe* rendKeyframe_LoadPreview(const char* fileName);
