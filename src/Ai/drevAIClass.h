// AI classes of a world: the "aiclass" section and their release. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

struct drevAIClassRec;
struct drevWorldRec;
struct drevThingRec;

extern int (*drevAIClass_ParseSection)(drevWorldRec* world, int mode);
extern void (*drevAIClass_FreeAll)(drevWorldRec* world);

struct drevAIClassRec;
extern drevAIClassRec* (*drevAIClass_Load)(const char* name);
#include <cstdint>

// The fields of an AI class that the script verbs use; the alignment is
// shared by every actor of the class.
struct drevAIClassRec {
    float alignment;
    int32_t numInstincts;
};
extern int (*drevAIClass_Startup)();
extern void (*drevAIClass_Shutdown)();
