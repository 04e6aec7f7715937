// The sprite registry: each world's sprites, read from one-line files in
// "misc\spr" the first time anything asks and found by name afterwards.
#pragma once

struct rendSprite;
struct drevWorldRec;

constexpr int DREVSPRITE_HASH_SIZE = 128;

int drevSprite_Startup();
void drevSprite_Shutdown();
int drevSprite_LoadSpritesSection(drevWorldRec* world, int mode);
rendSprite* drevSprite_Load(const char* fileName);
void drevSprite_FreeWorldSprites(drevWorldRec* world);
