// The verb libraries: each enters its verbs into the global table at the
// script system's start-up. Until a library lands, its entry is a slot that
// registers nothing, which the library or a test may replace.
#pragma once

struct drevCogSymbolTable;

extern void (*drevCogVerbsCore_Register)(drevCogSymbolTable* table);
extern void (*drevCogVerbsThing_Register)(drevCogSymbolTable* table);
extern void (*drevCogVerbsAI_Register)(drevCogSymbolTable* table);
extern void (*drevCogVerbsSurface_Register)(drevCogSymbolTable* table);
extern void (*drevCogVerbsSound_Register)(drevCogSymbolTable* table);
extern void (*drevCogVerbsSector_Register)(drevCogSymbolTable* table);
extern void (*drevCogVerbsPlayer_Register)(drevCogSymbolTable* table);
