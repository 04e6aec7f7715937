// Thing templates: the records things are made from, by name (one hash
// shared by the static world and the current world) and by index (bit 15
// for the static world). The "templates" section fills a world's array.
#pragma once

struct drevThingRec;
struct drevWorldRec;

constexpr int DREVTEMPLATE_HASH_SIZE = 1024;
// Template indices share 15 bits with the static-world bit.
constexpr int DREVTEMPLATE_MAX = 0x7fff;

int drevTemplate_Startup();
void drevTemplate_Shutdown();
int drevTemplate_LoadTemplatesSection(drevWorldRec* world, int mode);
drevThingRec* drevTemplate_ParseLine(drevWorldRec* world);
drevThingRec* drevTemplate_LoadByName(const char* name);
drevThingRec* drevTemplate_GetByIndex(int index);
void drevTemplate_FreeWorldTemplates(drevWorldRec* world);
