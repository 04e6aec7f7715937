// Items: things that are taken and come back. Until the module lands, each
// operation below is a slot with a default that the module or a test may
// replace (the parameter reader's default fills the item part).
#pragma once

struct drevThingRec;
struct stdTextFileArg;

extern void (*drevItem_Init)(drevThingRec* thing);
extern void (*drevItem_Respawn)(drevThingRec* thing);
extern int (*drevItem_ParseParam)(const stdTextFileArg* token, drevThingRec* thing, int paramId);
