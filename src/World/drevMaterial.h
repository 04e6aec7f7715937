// The material registry: each world's materials, loaded by name from the
// folders "mat" and "3do\mat" the first time anything asks and found by
// name afterwards. One name hash serves the static and the current world.
#pragma once
#include <cstdint>

struct rendMaterial;
struct drevWorldRec;

constexpr int DREVMATERIAL_HASH_SIZE = 1024;
constexpr int DREVMATERIAL_EXTRA = 256;

int drevMaterial_Startup();
void drevMaterial_Shutdown();
int drevMaterial_LoadMaterialsSection(drevWorldRec* world, int mode);
rendMaterial* drevMaterial_Load(const char* fileName, int option1, int option2);
rendMaterial* drevMaterial_GetByIndex(int index);
void drevMaterial_ResetD3DTextures();
void drevMaterial_FreeWorldMaterials(drevWorldRec* world);

// The section's table from its line order to the loaded records, which the
// surfaces of "georesource" index until they are read.
int drevMaterial_NumLoadEntries();
rendMaterial* drevMaterial_GetLoadEntry(int line);
void drevMaterial_ReleaseLoadTable();
