// Actions players and AI actors share: activating what lies in front of a
// thing, jumping, and warping a thing to a player start.
#pragma once

struct drevThingRec;

void drevPlayerAction_Activate(drevThingRec* thing);
// A slot: the script verbs and the puppet markers call it; its default is this module's jump.
extern void (*drevPlayerAction_Jump)(drevThingRec* thing, float factor);
extern void (*drevPlayerAction_WarpToStart)(drevThingRec* thing, int startNumber);
