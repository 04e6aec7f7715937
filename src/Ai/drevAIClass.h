// AI classes of a world: the "aiclass" section and their release. Until the module lands, each
// operation below is a slot with a harmless default that the module or a
// test may replace.
#pragma once

struct drevAIClassRec;
struct drevWorldRec;

extern int (*drevAIClass_ParseSection)(drevWorldRec* world, int mode);
extern void (*drevAIClass_FreeAll)(drevWorldRec* world);
extern int (*drevAIClass_Startup)();
extern void (*drevAIClass_Shutdown)();
extern drevAIClassRec* (*drevAIClass_Load)(const char* name);
