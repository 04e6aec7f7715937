// The model registry: each world's models, loaded by name from the folder
// "3do" the first time anything asks and found by name afterwards. One
// name hash serves the static and the current world.
#pragma once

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

