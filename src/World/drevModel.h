// The model registry: each world's models, loaded by name from the folder
// "3do" the first time anything asks and found by name afterwards. One
// name hash serves the static and the current world.
#pragma once
#include <cstdint>

struct rendModel;
struct drevWorldRec;

constexpr int DREVMODEL_HASH_SIZE = 256;
constexpr int DREVMODEL_EXTRA = 16;

int drevModel_Startup();
void drevModel_Shutdown();
int drevModel_LoadModelsSection(drevWorldRec* world, int mode);
rendModel* drevModel_Load(const char* fileName, int bFallback);
rendModel* drevModel_GetByIndex(int index);
void drevModel_FreeWorldModels(drevWorldRec* world);

// Shared by the registry sections: a line of exactly "world", the kind and
// a count within limit; and the next entry line, 0 at "end" or the file's
// end (its tokens are in stdTextFile_args).
int drevModel_ReadWorldCountLine(const char* kind, int32_t limit, int32_t* out);
int drevModel_NextEntryLine();
