// The core verb library: one registrar over four groups of verbs (flow and
// messages, values and world state, animations and cameras, weapons and
// the multiplayer settings), each group a name table of its own file.
#pragma once
#include <cstddef>

#include "Cog/drevCogVerbsShared.h"

void drevCogVerbsCore_RegisterAll(drevCogSymbolTable* table);
// The same for the other libraries of this folder.
void drevCogVerbsPlayer_RegisterAll(drevCogSymbolTable* table);
void drevCogVerbsSector_RegisterAll(drevCogSymbolTable* table);
void drevCogVerbsSound_RegisterAll(drevCogSymbolTable* table);
void drevCogVerbsSurface_RegisterAll(drevCogSymbolTable* table);
void drevCogVerbsAI_RegisterAll(drevCogSymbolTable* table);

extern const drevCogVerbEntry drevCogVerbsCore_aFlow[];
extern const int drevCogVerbsCore_numFlow;
extern const drevCogVerbEntry drevCogVerbsCore_aValues[];
extern const int drevCogVerbsCore_numValues;
extern const drevCogVerbEntry drevCogVerbsCore_aView[];
extern const int drevCogVerbsCore_numView;
extern const drevCogVerbEntry drevCogVerbsCore_aWeapons[];
extern const int drevCogVerbsCore_numWeapons;

// The largest heap a script may ask for, in values.
constexpr int32_t DREVCOG_MAX_HEAP = 4096;

// The firing verbs' shared body.
// data: null for none.
void drevCogVerbsCore_FireProjectile(drevCogRec* cog, const int32_t* data);

// "_QXAUTO_" and the plain file name of the level, extension "qxs".
void drevCogVerbs_AutoSaveName(const char* levelFile, char* out, size_t size);
