// AI classes: the shared description of a kind of actor (alignment, rank,
// senses, accuracy, step height and its instincts with their arguments),
// read from class files in "misc\ai" once per world and found by name. The
// level's "aiclass" section sizes a world's class array and loads the
// classes it lists.
#pragma once
#include <cstdint>

#include "Ai/drevAI.h"

struct drevWorldRec;

constexpr int DREVAICLASS_NAME_SIZE = 32;
constexpr int DREVAICLASS_NUM_ARGS = 16;
constexpr int DREVAICLASS_HASH_SIZE = 64;
// The most classes one world may list (the section refuses more before
// allocating anything).
constexpr int DREVAICLASS_MAX = 1024;

struct drevAIClassInstinct {
    uint32_t modeMask;
    uint32_t excludedModeMask;
    uint32_t eventMask;
    float aArgs[DREVAICLASS_NUM_ARGS];
    int32_t aIntArgs[DREVAICLASS_NUM_ARGS];
    drevAIInstinctFn handler;
};

struct drevAIClassRec {
    uint32_t index;
    float alignment;
    float rank;
    float maxStep;
    float sightDist;
    float hearDist;
    float fov;
    float wakeupDist;
    float accuracy;
    uint32_t numInstincts;
    drevAIClassInstinct aInstincts[DREVAI_ACTOR_INSTINCTS];
    char name[DREVAICLASS_NAME_SIZE];
};

int drevAIClass_Startup();
void drevAIClass_Shutdown();
int drevAIClass_ParseSection(drevWorldRec* world, int mode);
// The class lookups the thing loader and the actors call, which their tests
// replace; each entry starts as this module's own and each public function of
// the same name forwards to its entry.
struct drevAIClassCalls {
    drevAIClassRec* (*load)(const char* name);
    float (*getAlignment)(const drevAIClassRec* aiClass);
};
extern drevAIClassCalls drevAIClass_calls;
extern const drevAIClassCalls drevAIClass_defaultCalls;

drevAIClassRec* drevAIClass_Load(const char* name);
void drevAIClass_FreeAll(drevWorldRec* world);
// The alignment of a class, 0 for none (actors and weapons read it).
float drevAIClass_GetAlignment(const drevAIClassRec* aiClass);

// Reads one class file (already opened by the caller's name rules) into a
// zeroed record; 1 on success. Exposed for the fuzz target.
int drevAIClass_ReadOpenFile(drevAIClassRec* aiClass);
