// The verb libraries: each enters its verbs into the global table at the
// script system's start-up. Until a library lands, its entry is a slot that
// registers nothing, which the library or a test may replace.
#pragma once

struct drevCogSymbolTable;

void drevCogVerbsCore_Register(drevCogSymbolTable* table);
void drevCogVerbsThing_Register(drevCogSymbolTable* table);
void drevCogVerbsAI_Register(drevCogSymbolTable* table);
void drevCogVerbsSurface_Register(drevCogSymbolTable* table);
void drevCogVerbsSound_Register(drevCogSymbolTable* table);
void drevCogVerbsSector_Register(drevCogSymbolTable* table);
void drevCogVerbsPlayer_Register(drevCogSymbolTable* table);
