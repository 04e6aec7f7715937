// Reading, preparing and freeing a whole level. A level file is text made of
// "section:" lines, each handing the lines that follow to the parser
// registered under that name in drevWorld's section table; the start-up
// registers the engine's seventeen sections, the three of the world record
// itself ("header", "copyright", "georesource") and those of the modules that
// own the rest. The record and what the parsers share stay in drevWorld, so
// the owners' parsers include that and never this: only the conductor and
// the tests load and free whole worlds.
#pragma once
#include "World/drevWorld.h"

int drevWorld_Startup();
void drevWorld_Shutdown();
int drevWorld_Load(drevWorldRec* world, const char* fileName);
int drevWorld_Prepare(drevWorldRec* world);
void drevWorld_Free(drevWorldRec* world);
void drevWorld_FreeCurrent();
int drevWorld_ParseSection(drevWorldRec* world, const char* name, int mode);
int drevWorld_LoadSections(drevWorldRec* world, const char* fileName, int mode);
